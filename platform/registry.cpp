// Typed registry store: one ".reg"-style text file per hive, read on first
// use and written back whole (through a temporary file and rename) after
// every change.
#include "platform/registry.h"
#include "platform/regular_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <map>
#include <memory>

namespace {

// One named value of a key; only the field its type selects is meaningful: text for String, dword
// for Dword. An empty name stands for the key's default value, written as "@" in the file.
struct Value {
    std::string name;  // as spelt when written
    RegType type = RegType::None;
    std::string text;
    uint32_t dword = 0;
};

// Values are found case-insensitively, because the map is keyed by the lower-cased name, but they
// are written back with the spelling of their last write, which Value::name keeps.
struct Key {
    std::string path;                     // full path as spelt when created
    std::map<std::string, Value> values;  // by lower-cased name
};

// loaded stays true after a missing or unreadable file, so such a hive starts empty and is not
// read again until platform_reg_set_file or platform_reg_reload clears it.
struct Hive {
    bool loaded = false;
    std::string file;                 // empty: the default file
    std::map<std::string, Key> keys;  // by lower-cased full path
};

// Indexed by the RegHive value cast to int; each entry has its own file override and its own keys.
Hive g_hives[2];

// Lower-cases each byte on its own through tolower on an unsigned char, so folding works per byte
// and not per character.
std::string lower(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// "SOFTWARE/Velmora\\x\\" -> "SOFTWARE\\Velmora\\x": one separator, no ends.
std::string normalize_key(std::string_view key) {
    // Trace for "/a//b\\": each slash becomes a backslash, the leading separator is skipped
    // because out is empty, the second of the pair is skipped because out already ends in one, and
    // the trailing one is popped, giving "a\\b". A key made only of separators gives empty, which
    // the writers refuse.
    std::string out;
    for (char c : key) {
        if (c == '/') c = '\\';
        if (c == '\\' && (out.empty() || out.back() == '\\')) continue;
        out.push_back(c);
    }
    while (!out.empty() && out.back() == '\\') out.pop_back();
    return out;
}

const char* hive_root(RegHive hive) {
    return hive == RegHive::CurrentUser ? "HKEY_CURRENT_USER" : "HKEY_LOCAL_MACHINE";
}

// The current user's file lives under the user's config folder from QStandardPaths; the machine
// hive uses a fixed system path.
std::string default_file(RegHive hive) {
    if (hive == RegHive::CurrentUser) {
        QString base = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
        return (base + "/Velmora/registry.reg").toStdString();
    }
    return "/etc/xdg/Velmora/registry.reg";
}

// An override set by platform_reg_set_file wins; an empty one falls back to the hive's default
// file.
std::string file_of(RegHive hive) {
    Hive& h = g_hives[static_cast<int>(hive)];
    return h.file.empty() ? default_file(hive) : h.file;
}

// Parse a quoted ".reg" string starting at s[pos] == '"'; pos ends after it.
bool parse_quoted(const std::string& s, size_t& pos, std::string& out) {
    // A backslash before n or r gives a newline or carriage return, and before any other character
    // gives that character, so "a\"b" yields a"b. The answer is false when the closing quote is
    // missing.
    if (pos >= s.size() || s[pos] != '"') return false;
    ++pos;
    out.clear();
    while (pos < s.size()) {
        char c = s[pos++];
        if (c == '\\' && pos < s.size()) {
            char e = s[pos++];
            out.push_back(e == 'n' ? '\n' : e == 'r' ? '\r' : e);
        } else if (c == '"') {
            return true;
        } else {
            out.push_back(c);
        }
    }
    return false;
}

// The inverse of parse_quoted: only backslash, quote, newline and carriage return are escaped, so
// any text reads back unchanged.
std::string quote(std::string_view s) {
    std::string out = "\"";
    for (char c : s) {
        if (c == '\\' || c == '"') {
            out.push_back('\\');
            out.push_back(c);
        } else if (c == '\n') {
            out += "\\n";
        } else if (c == '\r') {
            out += "\\r";
        } else {
            out.push_back(c);
        }
    }
    out.push_back('"');
    return out;
}

// Recurses on the part before the last separator first, so "A\\B\\C" creates "A", then "A\\B",
// then "A\\B\\C". try_emplace leaves an existing key alone, so it keeps its first spelling.
Key& ensure_key(Hive& h, const std::string& path) {
    // Parents exist whenever a child does, as in the system registry.
    size_t sep = path.rfind('\\');
    if (sep != std::string::npos) ensure_key(h, path.substr(0, sep));
    auto [it, inserted] = h.keys.try_emplace(lower(path));
    if (inserted) it->second.path = path;
    return it->second;
}

// loaded is set before the file is opened, so a missing file counts as an empty hive and is not
// tried again on every call.
void load(RegHive hive) {
    Hive& h = g_hives[static_cast<int>(hive)];
    if (h.loaded) return;
    h.loaded = true;
    h.keys.clear();
    FILE* handle = platform_open_regular(file_of(hive));
    if (!handle) return;
    QFile f;
    // On success QFile owns the handle and closes it; when open fails, the handle is closed here.
    if (!f.open(handle, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        std::fclose(handle);
        return;
    }
    // A section counts only when it starts with this hive's root, ignoring case:
    // "[HKEY_CURRENT_USER\\Soft\\A]" read for the current user gives "Soft\\A", and the second
    // normalize_key drops the separator after the root.
    const std::string root = lower(hive_root(hive));
    Key* current = nullptr;
    while (!f.atEnd()) {
        std::string line = f.readLine().toStdString();
        while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
        if (line.empty() || line[0] == ';') continue;
        if (line[0] == '[') {
            // Reset first, so value lines after a malformed or foreign section are dropped instead
            // of joining the previous key.
            current = nullptr;
            size_t end = line.rfind(']');
            if (end == std::string::npos) continue;
            std::string path = normalize_key(line.substr(1, end - 1));
            // Only sections of this hive's root count.
            if (lower(path).rfind(root, 0) != 0) continue;
            path = normalize_key(path.substr(root.size()));
            if (path.empty()) continue;
            current = &ensure_key(h, path);
            continue;
        }
        if (!current) continue;
        size_t pos = 0;
        std::string name;
        // "@" names the default value: name stays empty and parsing goes on at the '='.
        if (line[0] == '@') {
            pos = 1;
        } else if (!parse_quoted(line, pos, name)) {
            continue;
        }
        if (pos >= line.size() || line[pos] != '=') continue;
        ++pos;
        Value v;
        v.name = name;
        if (pos < line.size() && line[pos] == '"') {
            if (!parse_quoted(line, pos, v.text)) continue;
            v.type = RegType::String;
        } else if (line.compare(pos, 6, "dword:") == 0) {
            std::string hex = line.substr(pos + 6);
            // At most eight hex digits keeps the number within 32 bits, so the cast after stoul
            // loses nothing; "dword:0000001f" gives 31.
            if (hex.empty() || hex.size() > 8 ||
                !std::all_of(hex.begin(), hex.end(),
                             [](unsigned char c) { return std::isxdigit(c) != 0; }))
                continue;
            v.dword = static_cast<uint32_t>(std::stoul(hex, nullptr, 16));
            v.type = RegType::Dword;
        } else {
            continue;  // other value kinds are not used by the program
        }
        // A name repeated within a section replaces the earlier value, so the last one wins.
        current->values[lower(name)] = std::move(v);
    }
}

// QSaveFile writes to a temporary file and renames it on commit, so a failed write leaves the old
// file whole. The folder is made first because it may not exist yet.
bool save(RegHive hive) {
    Hive& h = g_hives[static_cast<int>(hive)];
    const QString path = QString::fromStdString(file_of(hive));
    QDir().mkpath(QFileInfo(path).absolutePath());
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly)) return false;
    std::string out = "Windows Registry Editor Version 5.00\n";
    // Keys come out in order of their lower-cased paths, so each parent comes before its children.
    // A key without values still gets its section line and so survives a reload.
    for (const auto& [lkey, key] : h.keys) {
        out += "\n[";
        out += hive_root(hive);
        out += "\\" + key.path + "]\n";
        for (const auto& [lname, v] : key.values) {
            out += v.name.empty() ? std::string("@") : quote(v.name);
            out += "=";
            if (v.type == RegType::String) {
                out += quote(v.text);
            } else {
                char buf[16];
                // Eight hex digits, the form that load accepts back.
                std::snprintf(buf, sizeof buf, "dword:%08x", v.dword);
                out += buf;
            }
            out += "\n";
        }
    }
    f.write(out.data(), static_cast<qint64>(out.size()));
    return f.commit();
}

const Value* find_value(RegHive hive, std::string_view key, std::string_view name) {
    load(hive);
    Hive& h = g_hives[static_cast<int>(hive)];
    auto k = h.keys.find(lower(normalize_key(key)));
    if (k == h.keys.end()) return nullptr;
    auto v = k->second.values.find(lower(name));
    return v == k->second.values.end() ? nullptr : &v->second;
}

// Apply a change to a copy of the hive and keep it only when the file took it.
template <typename F>
bool change(RegHive hive, F&& f) {
    // The whole key map is copied first. When the lambda refuses or the save fails, the copy is
    // put back, so memory never holds what the file does not.
    load(hive);
    Hive& h = g_hives[static_cast<int>(hive)];
    auto before = h.keys;
    if (!f(h)) return false;
    if (save(hive)) return true;
    h.keys = std::move(before);
    return false;
}

}  // namespace

// Lookup ignores case and extra separators: "software/x/" finds the key stored as "SOFTWARE\\X".
bool platform_reg_key_exists(RegHive hive, std::string_view key) {
    load(hive);
    const Hive& h = g_hives[static_cast<int>(hive)];
    return h.keys.count(lower(normalize_key(key))) != 0;
}

RegType platform_reg_value_type(RegHive hive, std::string_view key, std::string_view name) {
    const Value* v = find_value(hive, key, name);
    return v ? v->type : RegType::None;
}

std::optional<std::string> platform_reg_read_string(RegHive hive, std::string_view key,
                                                    std::string_view name) {
    const Value* v = find_value(hive, key, name);
    // A value of the other type answers nullopt just as a missing one does;
    // platform_reg_value_type tells the two apart.
    if (!v || v->type != RegType::String) return std::nullopt;
    return v->text;
}

std::optional<uint32_t> platform_reg_read_dword(RegHive hive, std::string_view key,
                                                std::string_view name) {
    const Value* v = find_value(hive, key, name);
    if (!v || v->type != RegType::Dword) return std::nullopt;
    return v->dword;
}

bool platform_reg_write_string(RegHive hive, std::string_view key, std::string_view name,
                               std::string_view value) {
    const std::string path = normalize_key(key);
    // An empty key is refused before load or change, so the file is not touched.
    if (path.empty()) return false;
    return change(hive, [&](Hive& h) {
        Value v;
        v.name = std::string(name);
        v.type = RegType::String;
        v.text = std::string(value);
        ensure_key(h, path).values[lower(name)] = std::move(v);
        return true;
    });
}

bool platform_reg_write_dword(RegHive hive, std::string_view key, std::string_view name,
                              uint32_t value) {
    const std::string path = normalize_key(key);
    if (path.empty()) return false;
    return change(hive, [&](Hive& h) {
        Value v;
        v.name = std::string(name);
        v.type = RegType::Dword;
        v.dword = value;
        ensure_key(h, path).values[lower(name)] = std::move(v);
        return true;
    });
}

bool platform_reg_create_key(RegHive hive, std::string_view key) {
    const std::string path = normalize_key(key);
    if (path.empty()) return false;
    // A key that already exists answers true at once, without rewriting the file.
    if (platform_reg_key_exists(hive, path)) return true;
    return change(hive, [&](Hive& h) {
        ensure_key(h, path);
        return true;
    });
}

bool platform_reg_delete_value(RegHive hive, std::string_view key, std::string_view name) {
    // A missing value answers false and leaves the file alone. A found value means its key exists,
    // so the operator[] in the lambda finds that key and does not create one.
    if (!find_value(hive, key, name)) return false;
    return change(hive, [&](Hive& h) {
        h.keys[lower(normalize_key(key))].values.erase(lower(name));
        return true;
    });
}

bool platform_reg_delete_key_tree(RegHive hive, std::string_view key) {
    const std::string path = lower(normalize_key(key));
    if (path.empty()) return false;
    // Deleting a missing key counts as success and writes nothing.
    if (!platform_reg_key_exists(hive, path)) return true;
    return change(hive, [&](Hive& h) {
        // Matching the path plus a separator removes "a\\b" and "a\\b\\c" but keeps the sibling
        // "a\\bc".
        const std::string prefix = path + "\\";
        for (auto it = h.keys.begin(); it != h.keys.end();) {
            if (it->first == path || it->first.rfind(prefix, 0) == 0)
                it = h.keys.erase(it);
            else
                ++it;
        }
        return true;
    });
}

std::vector<std::string> platform_reg_subkeys(RegHive hive, std::string_view key) {
    load(hive);
    const Hive& h = g_hives[static_cast<int>(hive)];
    const std::string path = lower(normalize_key(key));
    // With an empty key the prefix is empty and every path without a separator is a top-level key.
    // Otherwise the children of "a" start with "a\\" and hold no further separator, and each is
    // answered in its stored spelling with the parent part cut off.
    const std::string prefix = path.empty() ? std::string() : path + "\\";
    std::vector<std::string> out;
    for (const auto& [lkey, k] : h.keys) {
        if (lkey.size() <= prefix.size() || lkey.rfind(prefix, 0) != 0) continue;
        if (lkey.find('\\', prefix.size()) != std::string::npos) continue;
        out.push_back(k.path.substr(prefix.size()));
    }
    return out;
}

std::vector<std::string> platform_reg_value_names(RegHive hive, std::string_view key) {
    load(hive);
    const Hive& h = g_hives[static_cast<int>(hive)];
    std::vector<std::string> out;
    auto k = h.keys.find(lower(normalize_key(key)));
    if (k == h.keys.end()) return out;
    // Names come in order of their lower-cased form, each with its written spelling; the default
    // value appears as an empty string.
    for (const auto& [lname, v] : k->second.values) out.push_back(v.name);
    return out;
}

// Unloads the hive so that the next access reads the new file; nothing is written here.
void platform_reg_set_file(RegHive hive, std::string_view path) {
    Hive& h = g_hives[static_cast<int>(hive)];
    h.file = std::string(path);
    h.loaded = false;
    h.keys.clear();
}

// Each hive is read again from its file on next access; nothing is lost, since change keeps in
// memory only what its file took.
void platform_reg_reload() {
    for (Hive& h : g_hives) {
        h.loaded = false;
        h.keys.clear();
    }
}
