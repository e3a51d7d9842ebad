// String utilities over UTF-8 texts (see string_utils.h).
#include "foundation/string_utils.h"

#include "foundation/text_codec.h"

#include <clocale>
#include <cstring>
#include <locale.h>
#include <string>
#include <string_view>
#include <wctype.h>

namespace {

// Bytes of the character starting at p: the lead byte's length when its
// continuation bytes are all present, else 1 (a stray byte is a character).
std::size_t char_len(const char* p) {
    const auto b = static_cast<unsigned char>(*p);
    std::size_t n = b < 0x80             ? 1
                    : (b & 0xE0) == 0xC0 ? 2
                    : (b & 0xF0) == 0xE0 ? 3
                    : (b & 0xF8) == 0xF0 ? 4
                                         : 1;
    for (std::size_t k = 1; k < n; ++k)
        if ((static_cast<unsigned char>(p[k]) & 0xC0) != 0x80) return 1;
    return n;
}

// Locale for Unicode case mapping, independent of the program's locale
// (which stays "C"); null when the system has none, then ASCII only.
locale_t utf8_ctype() {
    static locale_t loc = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(0));
    return loc;
}

// Decodes the well-formed character of n bytes at p.
char32_t decode(const char* p, std::size_t n) {
    const auto b = static_cast<unsigned char>(p[0]);
    char32_t cp = n == 2 ? b & 0x1F : n == 3 ? b & 0x0F : b & 0x07;
    for (std::size_t k = 1; k < n; ++k) cp = (cp << 6) | (static_cast<unsigned char>(p[k]) & 0x3F);
    return cp;
}

bool is_separator(char c) {
    return c == '/' || c == '\\';
}

}  // namespace

int string_copy_bounded(char* buffer, const char* text, int size) {
    if (!text || !buffer || size <= 0) return size;
    const std::size_t limit = static_cast<std::size_t>(size) - 1;
    // A text that fits is copied whole: every character ends before its
    // terminator (a lead byte without its continuation bytes counts as one).
    std::size_t used = strnlen(text, limit + 1);
    if (used <= limit) {
        std::memmove(buffer, text, used);
        buffer[used] = '\0';
        buffer[limit] = '\0';
        return size;
    }
    used = 0;
    while (text[used]) {
        const std::size_t n = char_len(text + used);
        if (used + n > limit) break;
        used += n;
    }
    std::memmove(buffer, text, used);
    buffer[used] = '\0';
    buffer[limit] = '\0';
    return size;
}

char* string_copy_chars(char* buffer, const char* text, int count) {
    std::size_t used = 0;
    if (text)
        for (int c = 0; c < count && text[used]; ++c) used += char_len(text + used);
    if (used) std::memmove(buffer, text, used);
    buffer[used] = '\0';
    return buffer + used;
}

int string_find_pos(const char* text, const char* part) {
    if (!text || !part || !*part) return 0;
    const char* hit = std::strstr(text, part);
    return hit ? static_cast<int>(hit - text) + 1 : 0;
}

const char* string_passthrough(const char* text) {
    return text;
}

const char* string_upper_static(const char* text) {
    static std::string out;
    out.clear();
    if (!text) return out.c_str();
    locale_t loc = utf8_ctype();
    for (const char* p = text; *p;) {
        const auto b = static_cast<unsigned char>(*p);
        if (b < 0x80) {  // ASCII: the fast path
            out += static_cast<char>(b >= 'a' && b <= 'z' ? b - 'a' + 'A' : b);
            ++p;
            continue;
        }
        const std::size_t n = char_len(p);
        if (n == 1 || !loc) {  // a stray byte, or no Unicode tables: kept as is
            out.append(p, n);
        } else {
            const char32_t cp = decode(p, n);
            text_append_utf8(out, static_cast<char32_t>(towupper_l(static_cast<wint_t>(cp), loc)));
        }
        p += n;
    }
    return out.c_str();
}

const char* string_trim_static(const char* text) {
    static std::string out;
    static const char* const empty = "";
    if (!text || !*text) return empty;
    std::string_view v(text);
    const char* ws = " \t\r\n\v\f";
    const std::size_t first = v.find_first_not_of(ws);
    if (first == std::string_view::npos) {
        out.clear();
    } else {
        const std::size_t last = v.find_last_not_of(ws);
        out.assign(v.substr(first, last - first + 1));
    }
    return out.c_str();
}

const char* string_font_name_or_default(const char* name) {
    static char face[32];
    string_copy_bounded(face, name && *name ? name : "Arial", sizeof face);
    return face;
}

void string_strip_leading_blanks(char* text) {
    if (!text) return;
    std::size_t n = 0;
    while (text[n] == ' ') ++n;
    if (n) std::memmove(text, text + n, std::strlen(text + n) + 1);
}

const char* string_remove_marker_char(const char* text) {
    static std::string out;
    out.clear();
    if (text)
        for (const char* p = text; *p; ++p)
            if (*p != kStringMarkerChar) out += *p;
    return out.c_str();
}

void string_strip_noflat(char* name) {
    // Every marker holds an 'F' or an 'f': most names hold neither.
    if (!name || !std::strpbrk(name, "Ff")) return;
    static const char* const markers[] = {"(NOFLAT)", "(Noflat)", "(noflat)",
                                          "NOFLAT",   "Noflat",   "noflat"};
    for (const char* m : markers) {
        char* hit = std::strstr(name, m);
        if (!hit) continue;
        const std::size_t n = std::strlen(m);
        std::memmove(hit, hit + n, std::strlen(hit + n) + 1);
        return;
    }
}

int string_find_separator_in(const char* separator, const char* text) {
    const int pos = string_find_pos(text, separator);
    return pos ? pos : string_find_pos(text, kStringDefaultSeparator);
}

int string_match_wildcard(const char* pattern, const char* name) {
    const std::string_view pat(pattern ? pattern : "");
    std::string_view rest(name ? name : "");
    const std::size_t star = pat.find('*');
    if (star == std::string_view::npos) return pat == rest ? 0 : 1;

    // The part before the first '*' must begin the name.
    const std::string_view head = pat.substr(0, star);
    if (rest.substr(0, head.size()) != head) return 1;
    rest.remove_prefix(head.size());

    // Each part between two '*' is taken at its first occurrence; several
    // '*' in a row give empty parts, which match anywhere.
    std::size_t pos = star + 1;
    std::size_t next;
    while ((next = pat.find('*', pos)) != std::string_view::npos) {
        const std::string_view part = pat.substr(pos, next - pos);
        const std::size_t at = rest.find(part);
        if (at == std::string_view::npos) return 1;
        rest.remove_prefix(at + part.size());
        pos = next + 1;
    }
    // The part after the last '*' must end the rest of the name.
    const std::string_view tail = pat.substr(pos);
    if (tail.empty()) return 0;
    if (rest.size() < tail.size()) return 1;
    return rest.substr(rest.size() - tail.size()) == tail ? 0 : 1;
}

const char* path_last_component_in(const char* path) {
    if (!path || !*path) return nullptr;
    for (std::size_t i = std::strlen(path); i-- > 1;) {
        if (is_separator(path[i])) return path + i + 1;
    }
    return nullptr;
}

int path_last_components(const char* path, char* buffer, int count, int buffer_size) {
    if (!buffer || buffer_size <= 0) return -1;
    buffer[0] = '\0';
    if (!path || !*path) return 0;
    if (count != 0 && count != 1) return -1;
    // Separators from the second character on, last first.
    const std::size_t len = std::strlen(path);
    int wanted = count == 1 ? 1 : 2;
    std::size_t at = 0;
    for (std::size_t i = len; i-- > 1;) {
        if (is_separator(path[i]) && --wanted == 0) {
            at = i;
            break;
        }
    }
    if (wanted > 0) return -1;
    string_copy_bounded(buffer, path + at + 1, buffer_size);
    return 0;
}
