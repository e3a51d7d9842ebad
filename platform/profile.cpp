// The application profile: reads answer the caller's default, writes are dropped.
#include "platform/profile.h"

namespace {
// Kept only so that platform_profile_company and platform_profile_name can answer what the last
// bind set; no other function here reads them.
std::string g_company;
std::string g_profile;
}  // namespace

// A later bind replaces both names; empty views are stored as they are.
void platform_profile_bind(std::string_view company, std::string_view profile) {
    g_company = std::string(company);
    g_profile = std::string(profile);
}
std::string platform_profile_company() {
    return g_company;
}
std::string platform_profile_name() {
    return g_profile;
}

// Each getter ignores section and key and returns the caller's default, so the value a caller sees
// is always the one coded at its own call.
int platform_profile_get_int(std::string_view, std::string_view, int default_value) {
    return default_value;
}
std::string platform_profile_get_string(std::string_view, std::string_view,
                                        std::string_view default_value) {
    return std::string(default_value);
}
double platform_profile_get_double(std::string_view, std::string_view, double default_value) {
    return default_value;
}
bool platform_profile_get_binary(std::string_view, std::string_view, std::string*) {
    return false;
}
// Writes store nothing yet answer true, so callers that check the answer go on as they would after
// a real write.
bool platform_profile_write_int(std::string_view, std::string_view, int) {
    return true;
}
bool platform_profile_write_string(std::string_view, std::string_view, std::string_view) {
    return true;
}
bool platform_profile_write_binary(std::string_view, std::string_view, const void*, size_t) {
    return true;
}
