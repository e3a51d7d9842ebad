// The drag-and-drop libraries: named collections of folders whose project
// files the libraries panel shows. Each library is a ".library-ms" file (the
// XML of a desktop library: its folders are the `url` of each
// `simpleLocation`) in a library folder below the per-user roaming data
// folder of this version. A library's name is its file name without the
// extension. Names come from the user: a name that could leave the library
// folder or is no valid file name is refused. Prefix library_.
#pragma once

#include <string>
#include <vector>

class QWidget;

// The one library folder the panel uses.
inline constexpr const char* kLibraryFolder = "drag-drop_libraries";
inline constexpr const char* kLibraryExtension = ".library-ms";

// Called with each name or path; return 0 to stop.
using LibraryNameCallback = int (*)(const char* name, void* user);

// The full path of the library folder ("" for a refused folder name).
std::string library_folder_path(const char* folder);
// Whether a name may name a library: not empty, no "/", not "." or "..",
// and a file name of at most 255 bytes with the extension.
bool library_name_valid(const char* name);

// 1 when the library's file exists, else 0. A missing library folder is
// first made from the previous version's library folder when that exists
// (below its documents folder when that exists, else below its roaming
// data folder).
int library_exists(const char* folder, const char* name);
// Makes a new, empty library named `base_name`, or "base_name (2)",
// "base_name (3)" ... when taken, making the folder when missing. 0 and the
// name in `name_out` (of `size` bytes); -1 (`name_out` empty) on failure.
int library_create(const char* folder, const char* base_name, char* name_out, int size);
// Deletes the library file (never the folders or projects it names); 0 or -1.
int library_delete(const char* folder, const char* name);
// Renames the library file; 0, or -1 (a refused name, a missing library or
// a taken new name).
int library_rename(const char* folder, const char* old_name, const char* new_name);
// Hands every library name (files of the folder with the extension,
// directories skipped, the extension removed; sorted) to the callback until
// it returns 0; the number of names handed out.
int library_list(const char* folder, LibraryNameCallback callback, void* user);
// Hands the full path of every file matching `pattern` (case ignored)
// directly in each folder of the library to the callback, each folder once;
// folders that do not exist or whose path is longer than 257 characters
// are skipped, as are subfolders. 0, or -1 when the library cannot be read.
int library_members(const char* folder, const char* name, const char* pattern,
                    LibraryNameCallback callback, void* user);
// Lets the user change the library's folders: 0 after OK (saved), 1 after
// Cancel, -1 when the library cannot be read or saved. In the message boxes'
// scripted mode nothing is shown: the next queued answer 1 saves the
// library as it is, anything else (or none) cancels.
int library_manage(const char* folder, const char* name, QWidget* owner);
// 1: libraries are always supported here.
int library_support_check();

// The library file's folders as stored (in order, duplicates kept); false
// when the file cannot be read or is no library.
bool library_read_folders(const std::string& path, std::vector<std::string>* folders);
// Writes a library file naming the folders; false on failure (the old file
// is kept then).
bool library_write_folders(const std::string& path, const std::vector<std::string>& folders);
