// Number and length texts (see number_text.h).
//
// Every number is written with std::to_chars and read with std::from_chars or
// strtod_l under the "C" locale: Qt sets the process locale from the
// environment, and a German desktop must still see "2.5", never "2,5".
#include "foundation/number_text.h"

#include <array>
#include <charconv>
#include <climits>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <locale.h>
#include <string>
#include <system_error>

namespace {

// ---- text rings -----------------------------------------------------------------

// Nine slots taken cyclically; each slot grows to hold its whole text.
struct TextRing {
    std::array<std::string, 9> slots;
    std::size_t next = 0;

    std::string& take() {
        std::string& s = slots[next];
        next = (next + 1) % slots.size();
        s.clear();
        return s;
    }
};

TextRing g_double_ring;
TextRing g_int_ring;


// Appends the value with `places` decimals, as printf's "%.*f" in the "C"
// locale would.
void append_fixed(std::string& out, double value, int places) {
    if (places < 0) places = 0;
    char buf[400];
    if (places <= 64) {
        const auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, places);
        if (r.ec == std::errc()) {
            out.append(buf, r.ptr);
            return;
        }
    }
    // 309 digits of the largest double, sign, point and the places.
    std::string big(static_cast<std::size_t>(places) + 330, '\0');
    const auto r = std::to_chars(big.data(), big.data() + big.size(), value,
                                 std::chars_format::fixed, places);
    out.append(big.data(), r.ec == std::errc() ? r.ptr : big.data());
}

void append_int(std::string& out, long long value) {
    char buf[24];
    const auto r = std::to_chars(buf, buf + sizeof buf, value);
    out.append(buf, r.ptr);
}

// The "C" locale for strtod_l; glibc hands back its built-in object for "C",
// so nothing is allocated and nothing needs freeing.
locale_t c_locale() {
    static const locale_t loc = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return loc;
}

}  // namespace

// ---- plain number texts ---------------------------------------------------------

const char* format_double_trimmed(double value) {
    std::string& s = g_double_ring.take();
    append_fixed(s, value, 13);
    if (s.find('.') != std::string::npos) {
        std::size_t n = s.size();
        while (n > 0 && s[n - 1] == '0') --n;
        if (n > 0 && s[n - 1] == '.') --n;
        s.resize(n);
    }
    // A value that rounds to zero from below would read "-0".
    if (s.size() == 2 && s[0] == '-' && s[1] == '0') s.erase(0, 1);
    return s.c_str();
}

const char* format_int(int value) {
    std::string& s = g_int_ring.take();
    append_int(s, value);
    return s.c_str();
}

char format_flag_char(int flag) { return (flag & 0xFF) == 1 ? '1' : '0'; }

bool parse_flag_char(char c) { return c == '1'; }

bool parse_double_or_default(const char* text, double* out, double fallback) {
    if (text == nullptr) {
        if (out) *out = fallback;
        return false;
    }
    char* end = nullptr;
    const locale_t loc = c_locale();
    const double v = loc ? strtod_l(text, &end, loc) : std::strtod(text, &end);
    const bool ok = end != text && *end == '\0';
    if (out) *out = ok ? v : fallback;
    return ok;
}

double parse_decimal(const char* text) {
    if (!text) return 0.0;
    const char* p = text;
    while (*p == ' ') ++p;
    double sign = 1.0;
    if (*p == '+' || *p == '-') {
        if (*p == '-') sign = -1.0;
        ++p;
    }
    while (*p == ' ') ++p;
    double value = 0.0;
    while (*p >= '0' && *p <= '9') value = value * 10.0 + (*p++ - '0');
    if (*p == '.' || *p == ',') {
        ++p;
        double weight = 0.1;
        while (*p >= '0' && *p <= '9') {
            value += (*p++ - '0') * weight;
            weight *= 0.1;
        }
    }
    return sign * value;
}

int parse_first_positive_number(const char* text, char* copy, std::size_t copy_size) {
    if (text == nullptr) text = "";
    std::size_t len = std::strlen(text);
    if (copy != nullptr && copy_size > 0) {
        std::size_t n = len < copy_size - 1 ? len : copy_size - 1;
        // Never split a UTF-8 sequence when the buffer is too short.
        while (n > 0 && n < len && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80) --n;
        std::memcpy(copy, text, n);
        copy[n] = '\0';
    }
    for (std::size_t i = 0; i < len; ++i) {
        const double v = std::trunc(parse_decimal(text + i));
        if (v >= 1.0) {
            if (copy != nullptr && i < copy_size) copy[i] = '\0';
            return v >= static_cast<double>(INT_MAX) ? INT_MAX : static_cast<int>(v);
        }
    }
    return 0;
}
