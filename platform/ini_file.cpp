// INI files read whole, changed in memory and written back whole.
#include "platform/ini_file.h"

#include <cstdio>
#include <cstdlib>
#include <optional>

#include "platform/file_replace.h"
#include "platform/regular_file.h"

namespace {

// Strips spaces and tabs only; a carriage return is removed at load time instead.
std::string_view trim(std::string_view s) {
    const auto blank = [](char c) { return c == ' ' || c == '\t'; };
    while (!s.empty() && blank(s.front())) s.remove_prefix(1);
    while (!s.empty() && blank(s.back())) s.remove_suffix(1);
    return s;
}

// Only A to Z are lowered, so section names match case-insensitively only for ASCII letters.
std::string lower(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

bool equal_nocase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
        if (x != y) return false;
    }
    return true;
}

// The section name of a header line, or nullopt for any other line.
std::optional<std::string_view> header_name(std::string_view line) {
    // A line starting with '[' counts as a header even without ']': "[Main" and " [ Main ] x" both
    // give "Main".
    line = trim(line);
    if (line.empty() || line.front() != '[') return std::nullopt;
    line.remove_prefix(1);
    const std::size_t close = line.find(']');
    if (close != std::string_view::npos) line = line.substr(0, close);
    return trim(line);
}

// Splits a setting line into key and value; false for comments and lines
// without '='.
bool split_setting(std::string_view line, std::string_view* key, std::string_view* value) {
    const std::string_view t = trim(line);
    // Only ';' starts a comment; a line with an empty key, such as "=1", still counts as a
    // setting.
    if (t.empty() || t.front() == ';') return false;
    const std::size_t eq = t.find('=');
    if (eq == std::string_view::npos) return false;
    *key = trim(t.substr(0, eq));
    *value = trim(t.substr(eq + 1));
    return true;
}

void index_header(IniFile* ini, std::size_t line) {
    // Section names are stored lower-cased with the header's line index, which find_section looks
    // up.
    if (const auto name = header_name(ini->lines[line])) ini->sections.emplace(lower(*name), line);
}

// The line after the section's last one (the next header or the end).
std::size_t section_end(const IniFile& ini, std::size_t header) {
    // For the last section the result is lines.size(), so loops bounded by it never read past the
    // end.
    std::size_t i = header + 1;
    while (i < ini.lines.size() && !header_name(ini.lines[i])) ++i;
    return i;
}

// The line of a key in a section, if any.
std::optional<std::size_t> find_key(const IniFile& ini, std::size_t header, std::string_view key,
                                    std::string_view* value) {
    const std::size_t end = section_end(ini, header);
    // The first line whose key matches without regard to case wins; a later duplicate in the same
    // section is never read.
    for (std::size_t i = header + 1; i < end; ++i) {
        std::string_view k, v;
        if (split_setting(ini.lines[i], &k, &v) && equal_nocase(k, key)) {
            if (value) *value = v;
            return i;
        }
    }
    return std::nullopt;
}

std::optional<std::size_t> find_section(const IniFile& ini, std::string_view section) {
    // The caller's name is trimmed and lowered the same way, so " Main " finds "[main]".
    const auto it = ini.sections.find(lower(trim(section)));
    if (it == ini.sections.end()) return std::nullopt;
    return it->second;
}

std::optional<std::string_view> find_value(const IniFile& ini, std::string_view section,
                                           std::string_view key) {
    const auto header = find_section(ini, section);
    if (!header) return std::nullopt;
    std::string_view value;
    if (!find_key(ini, *header, trim(key), &value)) return std::nullopt;
    return value;
}

// Written as key=value with no spaces and the key as given, whatever spacing or case the replaced
// line had.
std::string setting_line(std::string_view key, std::string_view value) {
    std::string line(key);
    line += '=';
    line += value;
    return line;
}

}  // namespace

bool platform_ini_load(IniFile* ini, std::string_view path) {
    // Cleared first, so a file that cannot be opened or read leaves an empty IniFile.
    ini->lines.clear();
    ini->sections.clear();
    FILE* f = platform_open_regular(path);
    if (!f) return false;
    std::string text;
    char buffer[8192];
    std::size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) text.append(buffer, n);
    const bool failed = std::ferror(f) != 0;
    std::fclose(f);
    if (failed) return false;
    std::size_t start = 0;
    // A final newline adds no empty line, and each line loses one trailing carriage return:
    // "a\r\nb\n" gives the lines "a" and "b"; an empty file gives none and succeeds.
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string_view line(text.data() + start, end - start);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        ini->lines.emplace_back(line);
        index_header(ini, ini->lines.size() - 1);
        start = end + 1;
    }
    return true;
}

bool platform_ini_save(const IniFile& ini, std::string_view path) {
    ReplaceFile file;
    if (!platform_replace_open(&file, path)) return false;
    for (const std::string& line : ini.lines) {
        std::fwrite(line.data(), 1, line.size(), file.stream);
        std::fwrite("\r\n", 1, 2, file.stream);
        // Stopping at the first write error leaves the error set on the stream, so the commit
        // below fails and the old file stays.
        if (std::ferror(file.stream)) break;
    }
    return platform_replace_commit(&file);
}

std::string platform_ini_get_string(const IniFile& ini, std::string_view section,
                                    std::string_view key, std::string_view fallback) {
    const auto value = find_value(ini, section, key);
    return std::string(value ? *value : fallback);
}

int platform_ini_get_int(const IniFile& ini, std::string_view section, std::string_view key,
                         int fallback) {
    const auto value = find_value(ini, section, key);
    // An empty value takes the fallback, but text without leading digits, such as "abc", reads as
    // 0.
    if (!value || value->empty()) return fallback;
    const std::string text(*value);
    // The leading digits only, as the desktop systems read them; a number
    // beyond int is cut to its limit rather than wrapped.
    const long long v = std::strtoll(text.c_str(), nullptr, 10);
    // For example, "3000000000" gives 2147483647; strtoll's own overflow result is clamped the
    // same way.
    if (v > 2147483647LL) return 2147483647;
    if (v < -2147483647LL - 1) return -2147483647 - 1;
    return static_cast<int>(v);
}

void platform_ini_set_string(IniFile* ini, std::string_view section, std::string_view key,
                             std::string_view value) {
    const auto header = find_section(*ini, section);
    // A missing section is appended at the end as a header followed by the one setting.
    if (!header) {
        // Built by appends: GCC 12 at -O3 warns falsely (-Wrestrict) on
        // "[" + std::string(...).
        std::string line;
        const std::string_view name = trim(section);
        line.reserve(name.size() + 2);
        line.append("[").append(name).append("]");
        ini->lines.push_back(std::move(line));
        index_header(ini, ini->lines.size() - 1);
        ini->lines.push_back(setting_line(key, value));
        return;
    }
    if (const auto line = find_key(*ini, *header, trim(key), nullptr)) {
        // An existing key is replaced where it stands.
        ini->lines[*line] = setting_line(key, value);
        return;
    }
    std::size_t at = section_end(*ini, *header);
    while (at > *header + 1 && trim(ini->lines[at - 1]).empty()) --at;
    ini->lines.insert(ini->lines.begin() + static_cast<std::ptrdiff_t>(at),
                      setting_line(key, value));
    // Headers at or after the inserted line have moved down one, so [b] in that example goes from
    // 3 to 4.
    for (auto& [name, line] : ini->sections)
        if (line >= at) ++line;
}

void platform_ini_append_line(IniFile* ini, std::string_view text) {
    // A header text appended here becomes a section that later lookups find.
    ini->lines.emplace_back(text);
    index_header(ini, ini->lines.size() - 1);
}

int platform_ini_section_count(const IniFile& ini) {
    return static_cast<int>(ini.sections.size());
}
