// Typed key/value store standing in for the system registry.
// Two hives, each one text file in the ".reg" style: strings are written
// "Name"="text", numbers "Name"=dword:0000002a, so a string and a DWORD of the
// same name read differently, as callers rely on. Keys are backslash paths
// such as "SOFTWARE\\Velmora\\KAVRO22.0" and, like value names, are matched
// without regard to case. Used from the UI thread; prefix platform_reg_.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

enum class RegHive {
    CurrentUser,   // $XDG_CONFIG_HOME/Velmora/registry.reg
    LocalMachine,  // /etc/xdg/Velmora/registry.reg
};

enum class RegType { None, String, Dword };

// True when the key exists (it was written, or holds values or subkeys).
bool platform_reg_key_exists(RegHive hive, std::string_view key);

// Type of a value, RegType::None when the key or the value is missing.
RegType platform_reg_value_type(RegHive hive, std::string_view key, std::string_view name);

// A string value; nullopt when missing or stored as a DWORD.
std::optional<std::string> platform_reg_read_string(RegHive hive, std::string_view key,
                                                    std::string_view name);
// A DWORD value; nullopt when missing or stored as a string.
std::optional<uint32_t> platform_reg_read_dword(RegHive hive, std::string_view key,
                                                std::string_view name);

// Writes create the key and its parents. Answer false when the hive's file
// cannot be written (the machine hive is normally read-only for users); the
// value is then not stored.
bool platform_reg_write_string(RegHive hive, std::string_view key, std::string_view name,
                               std::string_view value);
bool platform_reg_write_dword(RegHive hive, std::string_view key, std::string_view name,
                              uint32_t value);
bool platform_reg_create_key(RegHive hive, std::string_view key);

// Delete one value; false when it did not exist or could not be saved.
bool platform_reg_delete_value(RegHive hive, std::string_view key, std::string_view name);
// Delete a key with all its subkeys and values; true when the key is gone
// afterwards (also when it never existed).
bool platform_reg_delete_key_tree(RegHive hive, std::string_view key);

// Names of the direct subkeys of a key, as spelt when they were created.
std::vector<std::string> platform_reg_subkeys(RegHive hive, std::string_view key);
// Names of the values of a key.
std::vector<std::string> platform_reg_value_names(RegHive hive, std::string_view key);

// Point a hive at another file (tests); an empty path restores the default.
// The hive is read again from the new file on next use.
void platform_reg_set_file(RegHive hive, std::string_view path);
// Forget what was read, so the next access reads the files again.
void platform_reg_reload();
