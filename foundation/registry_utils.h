// Registry helpers over the platform's typed store: numbers kept as texts,
// values of the installed product under its newest version key, subkeys
// found without regard to case, key trees deleted, and the program that
// opens a file type. Callers: UI language, manuals, dialog placements.
// Prefix reg_.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/registry.h"

// An open key: its hive and full path.
struct RegKey {
    RegHive hive;
    std::string path;
};

// The company key under which the program keeps its values.
inline constexpr const char* kRegCompanyKey = "SOFTWARE\\Velmora";

// The product key of a version suffix: "SOFTWARE\Velmora\KAVRO22.0".
std::string reg_product_key(std::string_view version);

// A number stored as a string value of at most nine characters, read with
// atoi. A missing key or value, a DWORD or a longer text give -1 (so a
// stored "-1" reads as no value; callers treat -1 as "none").
int reg_read_int(RegHive root, std::string_view subkey, std::string_view value_name);

// The value `value_name` of the local machine's product key: the first of
// the "22.0" and "21.0" keys that exists is asked, and only that one.
// Returns a static buffer valid until the next call, or null when that key
// lacks the value (or a string does not fit 258 bytes), or no key exists.
const char* reg_product_value(std::string_view value_name);

// The first subkey of `key` whose name equals `name` without regard to case.
std::optional<RegKey> reg_find_subkey(const RegKey& key, std::string_view name);

// The program that opens files of `extension`. There is no file-type
// registry here: every file type opens through the desktop's opener, so all
// three answer 0 with the absolute path of xdg-open when it is on $PATH,
// -1 (and `out` untouched) when it is not. `verb` is accepted for its
// callers and changes nothing.
int reg_shell_open_command(std::string_view extension, std::string* out);
int reg_open_with_command(std::string_view extension, std::string* out, std::string_view verb);
int reg_find_open_command(std::string_view extension, std::string* out);

// Delete `subkey` of `root` with all its subkeys; true when it is gone
// afterwards (also when it never existed).
bool reg_delete_key_tree(RegHive root, std::string_view subkey);
