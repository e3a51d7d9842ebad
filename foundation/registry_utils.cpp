// Registry helpers.
#include "foundation/registry_utils.h"

#include "platform/process.h"

#include <cctype>
#include <cstdlib>
#include <cstring>

namespace {

// Version suffixes of the product, newest first.
const char* const kVersions[] = {"22.0", "21.0"};

// Room of the product value buffer, terminator included.
constexpr size_t kProductValueSize = 259;
// Shared by every call of reg_product_value, which overwrites it, so a pointer returned earlier
// sees the newer text.
char g_product_value[kProductValueSize];

// Longest text a number value may have (a buffer of ten bytes).
constexpr size_t kIntTextMax = 9;

// Compares byte by byte after tolower; each byte is cast to unsigned char first so that bytes
// above 127 are valid tolower arguments. Texts of different lengths never match.
bool equal_no_case(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) !=
            std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

// An empty result from the PATH search means xdg-open was not found: -1, and out is left as it
// was. A null out only checks that the opener exists.
int desktop_opener(std::string* out) {
    std::string opener = platform_find_on_path("xdg-open");
    if (opener.empty()) return -1;
    if (out) *out = opener;
    return 0;
}

}  // namespace

std::string reg_product_key(std::string_view version) {
    std::string key = kRegCompanyKey;
    key += "\\KAVRO";
    key += version;
    return key;
}

// Texts longer than nine characters give -1 without parsing. Text that atoi cannot parse, such as
// "abc", gives 0.
int reg_read_int(RegHive root, std::string_view subkey, std::string_view value_name) {
    std::optional<std::string> text = platform_reg_read_string(root, subkey, value_name);
    if (!text || text->size() > kIntTextMax) return -1;
    return std::atoi(text->c_str());
}

// The first version key that exists is the only one asked: if that key lacks the value, the result
// is null and older keys are not tried.
const char* reg_product_value(std::string_view value_name) {
    for (const char* version : kVersions) {
        const std::string key = reg_product_key(version);
        if (!platform_reg_key_exists(RegHive::LocalMachine, key)) continue;
        std::string value;
        switch (platform_reg_value_type(RegHive::LocalMachine, key, value_name)) {
            case RegType::String:
                value = *platform_reg_read_string(RegHive::LocalMachine, key, value_name);
                break;
            case RegType::Dword:
                value = std::to_string(
                    *platform_reg_read_dword(RegHive::LocalMachine, key, value_name));
                break;
            case RegType::None:
                return nullptr;
        }
        // A value that does not fit is not read at all, never cut.
        if (value.size() >= kProductValueSize) return nullptr;
        std::memcpy(g_product_value, value.c_str(), value.size() + 1);
        return g_product_value;
    }
    return nullptr;
}

std::optional<RegKey> reg_find_subkey(const RegKey& key, std::string_view name) {
    for (const std::string& sub : platform_reg_subkeys(key.hive, key.path)) {
        // The returned path uses the subkey's stored spelling, not name's.
        if (equal_no_case(sub, name)) return RegKey{key.hive, key.path + "\\" + sub};
    }
    return std::nullopt;
}

int reg_shell_open_command(std::string_view extension, std::string* out) {
    (void)extension;
    return desktop_opener(out);
}

int reg_open_with_command(std::string_view extension, std::string* out, std::string_view verb) {
    (void)extension;
    (void)verb;
    return desktop_opener(out);
}

// The tries run in this order; the result is that of the first try giving 0, else that of the
// "Read" try.
int reg_find_open_command(std::string_view extension, std::string* out) {
    if (reg_shell_open_command(extension, out) == 0) return 0;
    if (reg_open_with_command(extension, out, "Open") == 0) return 0;
    return reg_open_with_command(extension, out, "Read");
}

bool reg_delete_key_tree(RegHive root, std::string_view subkey) {
    return platform_reg_delete_key_tree(root, subkey);
}
