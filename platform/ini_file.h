// INI files as the desktop systems' private-profile functions read and
// write them: a "[Section]" line opens a section, "key=value" lines hold its
// settings, lines beginning with ';' are comments. Sections and keys are
// found without regard to case (ASCII) and the first of two equal names
// wins; keys and values are read trimmed of blanks and tabs. A file is read
// whole into an IniFile, changed in memory and written back whole: a key set
// for the first time goes after the last line of its section that is not
// empty, a section set for the first time goes at the end. Lines are written
// with "\r\n"; "\n" and "\r\n" are read. Texts are bytes: callers convert
// code pages. Used by the layer files of the model. Prefix platform_ini_.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

struct IniFile {
    std::vector<std::string> lines;  // the file's lines without their ends
    // Lower-case section name -> line of its first "[...]" header.
    std::unordered_map<std::string, std::size_t> sections;
};

// Reads a file whole. false (and an empty IniFile) when it cannot be read.
bool platform_ini_load(IniFile* ini, std::string_view path);
// Writes every line ending in "\r\n" to a temporary file beside `path` that
// replaces the old file only when all of it was written; false otherwise,
// the old file then stays as it was.
bool platform_ini_save(const IniFile& ini, std::string_view path);

// The trimmed value of a key; `fallback` when the section or the key is
// missing.
std::string platform_ini_get_string(const IniFile& ini, std::string_view section,
                                    std::string_view key, std::string_view fallback);
// The decimal integer a value begins with (optional sign), 0 when it begins
// with none; `fallback` when the key is missing or its value empty.
int platform_ini_get_int(const IniFile& ini, std::string_view section, std::string_view key,
                         int fallback);
// Sets a key: an existing "key=value" line is rewritten in place, a new key
// goes after its section's last line that is not empty, a new section goes
// at the end of the file.
void platform_ini_set_string(IniFile* ini, std::string_view section, std::string_view key,
                             std::string_view value);
// Appends a line as it stands (the banners and empty lines of the writers).
void platform_ini_append_line(IniFile* ini, std::string_view text);
// The number of distinct sections.
int platform_ini_section_count(const IniFile& ini);
