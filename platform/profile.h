// The application profile: settings sections read by key with a coded default.
// No setting outlives a run: every read answers the caller's default and every
// write is dropped, so the defaults written at the reading calls are the
// configuration. Prefix platform_profile_.
#pragma once

#include <string>
#include <string_view>

// Bind the profile to a company and profile name (kept for the record only).
void platform_profile_bind(std::string_view company, std::string_view profile);
std::string platform_profile_company();
std::string platform_profile_name();

int platform_profile_get_int(std::string_view section, std::string_view key, int default_value);
std::string platform_profile_get_string(std::string_view section, std::string_view key,
                                        std::string_view default_value);
double platform_profile_get_double(std::string_view section, std::string_view key,
                                   double default_value);
// Binary reads never find data: answer false and leave the output alone.
bool platform_profile_get_binary(std::string_view section, std::string_view key, std::string* out);

// Writes are accepted and dropped; they answer true as a successful write would.
bool platform_profile_write_int(std::string_view section, std::string_view key, int value);
bool platform_profile_write_string(std::string_view section, std::string_view key,
                                   std::string_view value);
bool platform_profile_write_binary(std::string_view section, std::string_view key, const void* data,
                                   size_t size);
