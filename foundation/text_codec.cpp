// Text code conversion: UTF-8 <-> UTF-16 into shared buffers, and the
// Windows code pages of fixed-length file fields (see text_codec.h).
#include "foundation/text_codec.h"

#include <iconv.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <unordered_map>

namespace {

// Every sequence that decode_utf8 rejects becomes this one character in utf8_to_utf16, so a bad
// byte still takes up a UTF-16 unit.
constexpr char32_t kReplacement = 0xFFFD;

// ---- UTF-8 and UTF-16 coding ---------------------------------------------------------------

// Decodes one character at s[i] (i < n) and advances i; a malformed or
// truncated sequence, an overlong form or a surrogate yields -1 and advances
// by one byte.
long decode_utf8(const unsigned char* s, std::size_t n, std::size_t& i) {
    const unsigned char b = s[i];
    if (b < 0x80) {
        ++i;
        return b;
    }
    int extra;
    long cp;
    long min;
    // min is the smallest code point each length may carry; it rejects overlong forms below, e.g.
    // C0 80 decodes to 0, which is below 0x80.
    if ((b & 0xE0) == 0xC0) {
        extra = 1, cp = b & 0x1F, min = 0x80;
    } else if ((b & 0xF0) == 0xE0) {
        extra = 2, cp = b & 0x0F, min = 0x800;
    } else if ((b & 0xF8) == 0xF0) {
        extra = 3, cp = b & 0x07, min = 0x10000;
    } else {
        ++i;
        return -1;
    }
    // The last continuation byte would sit at i + extra, so it must be below n: a three-byte lead
    // at i = 0 with n = 2 gives 2 >= 2 and is refused.
    if (i + extra >= n) {  // truncated
        ++i;
        return -1;
    }
    for (int k = 1; k <= extra; ++k) {
        const unsigned char c = s[i + k];
        if ((c & 0xC0) != 0x80) {
            ++i;
            return -1;
        }
        cp = (cp << 6) | (c & 0x3F);
    }
    // Values above 0x10FFFF and UTF-16 surrogate values are not characters, so a
    // well-formed-looking sequence that decodes to one is still rejected.
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
        ++i;
        return -1;
    }
    i += static_cast<std::size_t>(extra) + 1;
    return cp;
}

// Code points from 0x10000 go out as a surrogate pair: U+1F600 less 0x10000 is 0xF600, giving high
// 0xD800 + 0x3D = 0xD83D and low 0xDC00 + 0x200 = 0xDE00.
void append_utf16(std::u16string& out, char32_t cp) {
    if (cp < 0x10000) {
        out += static_cast<char16_t>(cp);
    } else {
        cp -= 0x10000;
        out += static_cast<char16_t>(0xD800 + (cp >> 10));
        out += static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
    }
}

std::u16string utf8_to_utf16(std::string_view s) {
    std::u16string out;
    // No character takes more UTF-16 units than UTF-8 bytes, and a rejected byte yields one unit,
    // so the byte count is an upper bound.
    out.reserve(s.size());
    const auto* p = reinterpret_cast<const unsigned char*>(s.data());
    for (std::size_t i = 0; i < s.size();) {
        const long cp = decode_utf8(p, s.size(), i);
        append_utf16(out, cp < 0 ? kReplacement : static_cast<char32_t>(cp));
    }
    return out;
}

// UTF-16 to UTF-8; an unpaired surrogate becomes `lone`.
std::string utf16_to_utf8(std::u16string_view w, std::string_view lone) {
    std::string out;
    out.reserve(w.size());
    for (std::size_t i = 0; i < w.size(); ++i) {
        const char16_t u = w[i];
        // A high half is joined only when a low half follows: D83D DE00 gives 0x10000 + (0x3D <<
        // 10) + 0x200 = 0x1F600.
        if (u >= 0xD800 && u <= 0xDBFF && i + 1 < w.size() && w[i + 1] >= 0xDC00 &&
            w[i + 1] <= 0xDFFF) {
            text_append_utf8(out, 0x10000 + ((static_cast<char32_t>(u) - 0xD800) << 10) +
                                      (static_cast<char32_t>(w[i + 1]) - 0xDC00));
            ++i;
        } else if (u >= 0xD800 && u <= 0xDFFF) {
            out += lone;
        } else {
            text_append_utf8(out, u);
        }
    }
    return out;
}

// Counts units up to the terminator, which the text must have.
std::size_t wide_length(const char16_t* w) {
    std::size_t n = 0;
    while (w[n]) ++n;
    return n;
}

// ---- shared conversion buffers -----------------------------------------------------------------

char16_t g_wide_static[256];
// Holds a conversion longer than the static buffer; each wide conversion frees it first, so only
// the latest result stays valid.
char16_t* g_wide_heap = nullptr;
const char16_t g_wide_empty[1] = {0};
char g_narrow_static[256];
char* g_narrow_heap = nullptr;
const char g_narrow_empty[1] = {0};
// Kept between calls and resized with realloc by the *_static conversions;
// string_free_conversion_buffers or a null argument releases it.
char16_t* g_wide_growing = nullptr;
char* g_narrow_growing = nullptr;

void free_wide_heap() {
    std::free(g_wide_heap);
    g_wide_heap = nullptr;
}

void free_narrow_heap() {
    std::free(g_narrow_heap);
    g_narrow_heap = nullptr;
}

// Places a converted wide text in the static buffer or a new heap buffer of
// `units` units (the caller's size, at least the text and its terminator).
const char16_t* store_wide(const std::u16string& w, std::size_t units) {
    // The heap is chosen by the size the caller allots, not by the text: length 300 gives 301
    // units and a heap buffer even for a short text. A failed allocation answers the empty text.
    char16_t* dst = g_wide_static;
    if (units > 256) {
        g_wide_heap = static_cast<char16_t*>(std::malloc(units * sizeof(char16_t)));
        if (!g_wide_heap) return g_wide_empty;
        dst = g_wide_heap;
    }
    std::memcpy(dst, w.data(), w.size() * sizeof(char16_t));
    dst[w.size()] = 0;
    return dst;
}

// The static buffer takes up to 255 bytes plus the terminator; longer texts go to the heap.
const char* store_narrow(const std::string& s) {
    char* dst = g_narrow_static;
    if (s.size() + 1 > sizeof g_narrow_static) {
        g_narrow_heap = static_cast<char*>(std::malloc(s.size() + 1));
        if (!g_narrow_heap) return g_narrow_empty;
        dst = g_narrow_heap;
    }
    std::memcpy(dst, s.data(), s.size());
    dst[s.size()] = 0;
    return dst;
}

// ---- code page tables ------------------------------------------------------------------------

// One single-byte Windows code page: the character of each byte (0 where the
// code page defines none, byte 0 aside) and the way back.
struct CodePage {
    // Bytes iconv cannot map keep 0 here and have no entry in from_unicode, so both directions
    // turn them into '_'.
    std::array<char32_t, 256> to_unicode{};
    std::unordered_map<char32_t, unsigned char> from_unicode;
};

// Built once per code page from the system's iconv tables. The project
// read ahead converts part attribute texts on a thread of its own while the
// UI thread may convert texts too: the cache is filled under a lock. A page,
// once built, is never changed and its map entry never moves, so the
// reference stays good without the lock.
const CodePage& code_page(int codepage) {
    static std::mutex lock;
    static std::map<int, CodePage> pages;
    // Any code page outside the six supported ones is served with the 1252 table.
    if (!text_codepage_supported(codepage)) codepage = 1252;
    const std::lock_guard<std::mutex> held(lock);
    auto it = pages.find(codepage);
    if (it != pages.end()) return it->second;
    // The entry is inserted under the lock before it is filled, so no other thread can see it half
    // built.
    CodePage& page = pages[codepage];
    for (int b = 0; b < 0x80; ++b) page.to_unicode[b] = static_cast<char32_t>(b);
    const std::string name = "CP" + std::to_string(codepage);
    // When iconv lacks the code page, only the ASCII half maps.
    iconv_t cd = iconv_open("UTF-32LE", name.c_str());
    if (cd != reinterpret_cast<iconv_t>(-1)) {
        for (int b = 0x80; b < 0x100; ++b) {
            char in = static_cast<char>(b);
            unsigned char out[8] = {};
            char* pin = &in;
            char* pout = reinterpret_cast<char*>(out);
            std::size_t in_left = 1, out_left = sizeof out;
            // Resets the converter's shift state so that each byte converts on its own.
            iconv(cd, nullptr, nullptr, nullptr, nullptr);
            // A byte counts only when it yields exactly one four-byte UTF-32 character.
            if (iconv(cd, &pin, &in_left, &pout, &out_left) != static_cast<std::size_t>(-1) &&
                out_left == sizeof out - 4)
                page.to_unicode[b] = static_cast<char32_t>(
                    out[0] | out[1] << 8 | out[2] << 16 | static_cast<std::uint32_t>(out[3]) << 24);
        }
        iconv_close(cd);
    }
    // Byte 0 is left out so that no character maps back to the terminator; emplace keeps the first
    // entry, so when two bytes give the same character the lower byte is the one written back.
    for (int b = 1; b < 0x100; ++b)
        if (page.to_unicode[b])
            page.from_unicode.emplace(page.to_unicode[b], static_cast<unsigned char>(b));
    return page;
}

}  // namespace

// ---- UTF-8 <-> UTF-16 into shared buffers -------------------------------------------------------

const char16_t* string_to_wide_acp(const char* text, int length) {
    // Frees the previous heap result, so the pointer any earlier call returned may no longer be
    // valid.
    free_wide_heap();
    const std::size_t len = text ? std::strlen(text) : 0;
    // A negative length means the text's own length, capped so that length + 1 still fits in an
    // int.
    if (length < 0) length = static_cast<int>(std::min<std::size_t>(len, 0x7FFFFFFE));
    // A length below the text's byte count answers the empty text: "abc" with length 2 gives "".
    if (len > static_cast<std::size_t>(length)) return g_wide_empty;  // given too small
    return store_wide(utf8_to_utf16(std::string_view(text ? text : "", len)),
                      static_cast<std::size_t>(length) + 1);
}

const char16_t* string_utf8_to_wide(const char* text) {
    return string_to_wide_acp(text, -1);
}

const char* string_from_wide_acp(const char16_t* wide) {
    free_narrow_heap();
    if (!wide) return g_narrow_empty;
    // An unpaired surrogate becomes '_' here, where string_wide_to_utf8 writes U+FFFD.
    return store_narrow(utf16_to_utf8(std::u16string_view(wide, wide_length(wide)), "_"));
}

const char* string_wide_to_utf8(const char16_t* wide) {
    free_narrow_heap();
    if (!wide) return g_narrow_empty;
    return store_narrow(
        utf16_to_utf8(std::u16string_view(wide, wide_length(wide)), "\xEF\xBF\xBD"));
}

// The count is in UTF-16 units: "é" followed by U+1F600 gives 1 + 2 = 3.
int string_wide_length(const char* text) {
    if (!text) return 0;
    return static_cast<int>(utf8_to_utf16(text).size());
}

// Every pointer returned by the conversions in this file that use heap or growing buffers is
// invalid after this.
void string_free_conversion_buffers() {
    free_wide_heap();
    free_narrow_heap();
    std::free(g_wide_growing);
    g_wide_growing = nullptr;
    std::free(g_narrow_growing);
    g_narrow_growing = nullptr;
}

const char16_t* string_to_wide_static(const char* text, int length) {
    if (!text) {
        std::free(g_wide_growing);
        g_wide_growing = nullptr;
        return nullptr;
    }
    // A cut inside a character is seen by looking at the bytes that follow
    // (at most three continuation bytes, never beyond the terminator).
    const std::size_t len = length < 0 ? std::strlen(text) : static_cast<std::size_t>(length);
    // The view reaches up to three bytes past len, stopping at the terminator, so text_cut_utf8
    // can tell a cut inside a character: "é" (C3 A9) with length 1 sees A9 after the cut and
    // converts the empty text.
    const std::string_view whole(text, length < 0 ? len : strnlen(text, len + 3));
    const std::u16string w = utf8_to_utf16(text_cut_utf8(whole, len));
    void* p = std::realloc(g_wide_growing, (w.size() + 1) * sizeof(char16_t));
    // On failure the previous buffer is kept and stays owned by g_wide_growing.
    if (!p) return nullptr;
    g_wide_growing = static_cast<char16_t*>(p);
    std::memcpy(g_wide_growing, w.data(), w.size() * sizeof(char16_t));
    g_wide_growing[w.size()] = 0;
    return g_wide_growing;
}

const char* string_from_wide_static(const char16_t* wide, int length) {
    if (!wide) {
        std::free(g_narrow_growing);
        g_narrow_growing = nullptr;
        return nullptr;
    }
    std::size_t n = 0;
    while ((length < 0 || n < static_cast<std::size_t>(length)) && wide[n]) ++n;
    // A cut between the two halves of a pair drops the first half.
    if (n > 0 && wide[n - 1] >= 0xD800 && wide[n - 1] <= 0xDBFF && wide[n]) --n;
    const std::string s = utf16_to_utf8(std::u16string_view(wide, n), "\xEF\xBF\xBD");
    void* p = std::realloc(g_narrow_growing, s.size() + 1);
    if (!p) return nullptr;
    g_narrow_growing = static_cast<char*>(p);
    std::memcpy(g_narrow_growing, s.data(), s.size());
    g_narrow_growing[s.size()] = 0;
    return g_narrow_growing;
}

// ---- file boundary ---------------------------------------------------------------------------

int text_codepage_for_language(int language_id) {
    // Five language ids have code pages of their own; every other id, including unknown ones, maps
    // to 1252.
    switch (language_id) {
        case 1045:
            return 1250;
        case 1049:
            return 1251;
        case 1032:
            return 1253;
        case 1037:
            return 1255;
        case 1025:
            return 1256;
        default:
            return 1252;
    }
}

// These six are the pages code_page builds; text_to_codepage_field and text_from_codepage_field
// use 1252 for any other.
bool text_codepage_supported(int codepage) {
    switch (codepage) {
        case 1250:
        case 1251:
        case 1252:
        case 1253:
        case 1255:
        case 1256:
            return true;
        default:
            return false;
    }
}

// At most width - 1 bytes are written and the rest zero-filled, so the field is always terminated:
// "abcd" with width 4 gives "abc" and returns 3. Characters the page lacks and malformed bytes
// become '_'; a U+0000 ends the text.
int text_to_codepage_field(std::string_view utf8, int codepage, char* field, int width) {
    if (!field || width <= 0) return 0;
    const CodePage& page = code_page(codepage);
    const auto* p = reinterpret_cast<const unsigned char*>(utf8.data());
    int written = 0;
    // Single-byte code pages: every character is one byte, so the cut is
    // always at a whole character.
    for (std::size_t i = 0; i < utf8.size() && written < width - 1;) {
        const long cp = decode_utf8(p, utf8.size(), i);
        if (cp == 0) break;
        char byte = '_';
        if (cp > 0) {
            auto it = page.from_unicode.find(static_cast<char32_t>(cp));
            if (it != page.from_unicode.end()) byte = static_cast<char>(it->second);
        }
        field[written++] = byte;
    }
    std::memset(field + written, 0, static_cast<std::size_t>(width - written));
    return written;
}

// Reads up to width bytes or the first zero, so the field need not be terminated when it is full.
std::string text_from_codepage_field(const char* field, int width, int codepage) {
    std::string out;
    if (!field || width <= 0) return out;
    const CodePage& page = code_page(codepage);
    for (int i = 0; i < width && field[i]; ++i) {
        const char32_t cp = page.to_unicode[static_cast<unsigned char>(field[i])];
        if (cp)
            text_append_utf8(out, cp);
        else
            out += '_';
    }
    return out;
}

// The field must hold 2 * width_units bytes; at most width_units - 1 units are written, and the
// rest of the field is zero-filled.
int text_to_utf16le_field(std::string_view utf8, char* field, int width_units) {
    if (!field || width_units <= 0) return 0;
    const std::u16string w = utf8_to_utf16(utf8);
    std::size_t n = 0;
    while (n < w.size() && w[n] != 0) ++n;
    if (n > static_cast<std::size_t>(width_units - 1)) {
        n = static_cast<std::size_t>(width_units - 1);
        // "a" plus U+1F600 is a, D83D, DE00; width 3 keeps 2 units, and the second is a high half,
        // so only "a" is written.
        if (n > 0 && w[n - 1] >= 0xD800 && w[n - 1] <= 0xDBFF) --n;  // keep pairs whole
    }
    for (std::size_t i = 0; i < n; ++i) {
        // Low byte first: UTF-16LE.
        field[2 * i] = static_cast<char>(w[i] & 0xFF);
        field[2 * i + 1] = static_cast<char>(w[i] >> 8);
    }
    std::memset(field + 2 * n, 0, 2 * (static_cast<std::size_t>(width_units) - n));
    return static_cast<int>(n);
}

std::string text_from_utf16le_field(const char* field, int width_units) {
    if (!field || width_units <= 0) return {};
    std::u16string w;
    // Stops at width_units or at the first zero unit; unpaired halves become '_' on the way to
    // UTF-8.
    for (int i = 0; i < width_units; ++i) {
        const char16_t u = static_cast<char16_t>(static_cast<unsigned char>(field[2 * i]) |
                                                 static_cast<unsigned char>(field[2 * i + 1]) << 8);
        if (!u) break;
        w += u;
    }
    return utf16_to_utf8(w, "_");
}

// Steps back over continuation bytes so the cut lands on a character start: "aé" (61 C3 A9) with
// max_bytes 2 finds A9 at offset 2 and keeps "a". When max_bytes is below the size, the byte at
// offset max_bytes exists.
std::string_view text_cut_utf8(std::string_view utf8, std::size_t max_bytes) {
    if (utf8.size() <= max_bytes) return utf8;
    std::size_t cut = max_bytes;
    while (cut > 0 && (static_cast<unsigned char>(utf8[cut]) & 0xC0) == 0x80) --cut;
    return utf8.substr(0, cut);
}

std::u16string text_utf8_to_utf16(std::string_view utf8) {
    return utf8_to_utf16(utf8);
}

std::string text_utf16_to_utf8(std::u16string_view utf16) {
    return utf16_to_utf8(utf16, "_");
}

// The byte count follows the code point's range: U+00E9 takes two bytes, 0xC0 | 0x03 = C3 and 0x80
// | 0x29 = A9.
void text_append_utf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}
