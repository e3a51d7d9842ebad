// Paths, files and the per-user folders: the version folders ("KAVRO22.0",
// then the previous "KAVRO21.0") below the known folders, the installation
// and temporary folders, path splitting, trimmed text lines and opening a
// file for writing after asking before it is replaced. Paths built here use
// '/' and folders carry a trailing '/'. Prefixes path_, file_.
#pragma once

#include "platform/known_folders.h"

#include <cstdio>
#include <string>
#include <string_view>

// ---- user folders ----------------------------------------------------------------
// The version folder of a known folder (roaming, local, documents or program
// data; the temporary folder is not accepted) with a trailing '/', or null.
// "HOME22" replaces every per-user folder (not program data) and is used as
// it stands, never made. A missing current version folder of the roaming or
// local data folder is made, with any missing folder above it, for the user
// alone; only one that cannot be made falls back to the documents version
// folder, then "./", as a missing program data version folder does. The
// documents and the previous version's folders are never made: null when
// missing. The text lives in one work buffer shared by all folders until the
// next call. `create` is accepted and not used.
const char* HeimatVerzeichnis(bool create, bool previous_version, KnownFolder folder);
const char* path_home_folder(KnownFolder folder, bool previous_version);
// Builds folder + name into `out`. -1 no buffer, no folder or no room; 0 the
// file exists (or was copied in from the documents version folder of this
// or the previous version when `copy_if_missing`); 2 missing.
int file_in_user_folder(char* out, int out_size, const char* name, bool copy_if_missing,
                        KnownFolder folder);
// The installation folder with a trailing '/', or "".
const char* path_install_folder();
// The temporary folder with a trailing '/'; also copied into `copy` (of
// `copy_size` bytes, cut when short) when given.
const char* path_temp_folder(char* copy = nullptr, size_t copy_size = 0);
bool guid_differs(KnownFolder a, KnownFolder b);
// Module clean-up: forgets every cached folder.
void paths_cleanup();

// ---- paths ---------------------------------------------------------------------------
// The path without its last component, with a trailing '/'.
std::string path_folder_of(std::string_view path);
// Appends '/' when the path does not end in '/' or '\'; answers whether it did.
bool path_add_backslash(std::string& path);
// Splits after the last '/', else after the last '\'; the folder keeps its separator.
void path_split(std::string_view path, std::string& folder, std::string& name);
// The text after the last '\' or '/'.
std::string path_file_name(std::string_view path);
// The full path of a file: made absolute against the current folder, its "."
// and ".." components, doubled separators and a trailing separator removed.
// Only the name is worked on: the file system is not asked (a symbolic link
// stays as named), so one file reached by different spellings of its path
// gets one name. Stays relative when there is no current folder; "" stays "".
std::string path_full(std::string_view path);
// Cuts at the last '.' of the last component: 1 cut, 0 none (`out` = path).
int path_strip_extension(std::string_view path, std::string& out);
// Lower-cases ASCII letters and turns '/' into '\' (a comparison key, never
// opened); in place, in a string or a NUL-terminated buffer.
void path_lower_backslash(std::string& path);
void path_lower_backslash(char* path);
// Shows the path in a label or line edit (its window handle), shortened in
// the middle to fit.
void path_show_compact(void* control, std::string_view path);
// Opens a stored (Windows) path here: '\' becomes '/', a drive letter is
// dropped, then each missing component is matched without regard to case.
// True with `out` holding an existing file's path.
bool path_find_stored(std::string_view stored, std::string& out);

// ---- files -------------------------------------------------------------------------------
// True when a regular file of that name opens for reading.
bool file_exists(std::string_view name);
// Next line, at most 2047 characters a piece, without its "\n" or "\r\n",
// leading and trailing blanks and tabs removed; empty lines skipped unless
// `keep_empty`. 0, or -1 at the end or on error (`out` empty then).
int file_read_line(FILE* file, char* out, int out_size, bool keep_empty);
// Copies every file directly in `source` into `destination` (subfolders are
// never copied); answers the number copied, 0 when the source is missing.
int file_copy_folder(std::string_view source, std::string_view destination, bool subfolders);
// Opens `name` with `mode` for writing. An existing file is replaced only
// after the question says so, and stays as it is until the new one is open.
// 0 after a plain open; otherwise the answer: 1 Yes, 42 All, 2 Yes (without
// offer-all), -1 Cancel or No (without offer-all), 7 No or write protected.
// `*out` receives the open file or null.
int file_open_for_write_checked(const char* name, const char* mode, FILE** out, int previous_answer,
                                bool offer_all);
// The overwrite question; deletes nothing. Answers as above.
int file_confirm_overwrite(bool offer_all, const char* name, int previous_answer);
