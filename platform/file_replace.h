// Writing a file so that a failed write never costs the old one: the new
// content goes to a new file in the same folder, which takes the old file's
// place (a rename) only when everything was written and closed without
// error. The text files of the model (layer files, the names file) and the
// project files are written this way.
//
// A process that dies while writing leaves nothing behind: the new file
// has no name while it is written (O_TMPFILE) and is given one only just
// before the rename. Where the file system cannot make a file without a
// name, it is written under a hidden name that says which process writes
// it (".NAME.kvsave-PID-XXXXXX"); the next write of the same file removes
// such files of processes that have ended, as it does one left by a death
// between the naming and the rename. Prefix platform_replace_.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

struct ReplaceFile {
    FILE* stream = nullptr;  // write the new content here (binary)
    std::string temp_path;   // the new file's name beside `path` ("" while it has none)
    std::string path;        // the file to replace

    ReplaceFile() = default;
    ReplaceFile(const ReplaceFile&) = delete;
    ReplaceFile& operator=(const ReplaceFile&) = delete;
    // A file neither committed nor discarded is discarded.
    ~ReplaceFile();
};

// Creates the new file beside `path` and opens it for writing. false when
// it cannot be created (a missing or read-only folder).
bool platform_replace_open(ReplaceFile* file, std::string_view path);
// Flushes, syncs and closes the stream; when no write failed, the new file
// replaces `path` (a new file takes the mode new files get, a replaced one
// keeps its mode). false otherwise: the new file is removed and `path`
// stays as it was.
bool platform_replace_commit(ReplaceFile* file);
// Closes and removes the new file; `path` stays as it was.
void platform_replace_discard(ReplaceFile* file);

// The steps underneath, for a writer that manages its stream itself.
// Creates the new file for `path` (mode 0600 until it is put in place),
// after removing the files that ended processes left for it. The open
// descriptor, or -1 with errno set; `temp_path` receives its name, "" while
// it has none.
int platform_replace_create(const std::string& path, std::string* temp_path);
// Gives the new file of descriptor `fd` a name beside `path` when it has
// none yet (in `temp_path`). Call it while `fd` is open, after the last
// write; false with errno set when it cannot be named.
bool platform_replace_name(int fd, const std::string& path, std::string* temp_path);
// Whether a file can be made beside `path`: one is made and removed again,
// `path` itself is not touched.
bool platform_replace_folder_takes_file(const std::string& path);
// The start of the names that new files for `path` get while they have one:
// its folder, "." and its name (at most 200 bytes of it), ".kvsave-".
std::string platform_replace_temp_prefix(const std::string& path);
