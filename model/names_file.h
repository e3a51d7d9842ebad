// The names file: the list of names that the names dialog offers and lets
// the user edit, saved per user and per UI language as
// "kavro_names_<language code>.txt", one name a line in the UI language's
// code page, each line ending in "\r\n". Written when the dialog ends with
// OK after the list changed; nothing reads it back. The dialog keeps the
// NamesList. Prefixes names_file_, names_list_. UI thread only.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

struct NamesList {
    std::vector<std::string> names;  // UTF-8, in the dialog's order
    int changed = 0;                 // 1: edited since the last successful save
};

// The path in the per-user folder (a missing file is first copied there
// from the documents version folder): the result of file_in_user_folder,
// 0 present or copied, 2 missing, -1 no folder or no room.
int names_file_path(char* buffer, int size);
// Writes every name as one line. 1 when every line was written; 0 when the
// path, the file or a line failed, and then an old file stays as it was.
int names_file_write(const NamesList& list);
// Writes the text and CR LF: with wide 0 in the UI language's code page,
// with wide 1 as UTF-16LE units. 1; a write error stays in the stream's
// error flag.
int names_file_write_line(FILE* file, std::string_view text, int wide);
// names_file_write; clears the changed flag on success. The result.
int names_list_save(NamesList* list);
// No names, flag off.
void names_list_clear(NamesList* list);
