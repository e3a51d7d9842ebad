// Writing a file so that a failed write never costs the old one: the new
// content goes to a temporary file in the same folder, which takes the old
// file's place (a rename) only when everything was written and closed
// without error. The text files of the model (layer files, the names file)
// are written this way. Prefix platform_replace_.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

struct ReplaceFile {
    FILE* stream = nullptr;  // write the new content here (binary)
    std::string temp_path;   // the temporary file beside `path`
    std::string path;        // the file to replace

    ReplaceFile() = default;
    ReplaceFile(const ReplaceFile&) = delete;
    ReplaceFile& operator=(const ReplaceFile&) = delete;
    // A file neither committed nor discarded is discarded.
    ~ReplaceFile();
};

// Creates the temporary file beside `path` and opens it for writing. false
// when it cannot be created (a missing or read-only folder).
bool platform_replace_open(ReplaceFile* file, std::string_view path);
// Flushes, syncs and closes the stream; when no write failed, the temporary
// file replaces `path` (a new file takes the mode new files get, a replaced
// one keeps its mode). false otherwise: the temporary file is removed and
// `path` stays as it was.
bool platform_replace_commit(ReplaceFile* file);
// Closes and removes the temporary file; `path` stays as it was.
void platform_replace_discard(ReplaceFile* file);
