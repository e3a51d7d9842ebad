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
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <locale.h>
#include <string>
#include <system_error>

#include "foundation/degree_math.h"
#include "foundation/expression.h"
#include "foundation/return_codes.h"
#include "foundation/services_used.h"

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

// The common case of append_fixed: a few places of a value of moderate size,
// whose scaled value is not within reach of a halfway point. There the
// rounded product of the double multiplication rounds to the same integer
// as the exact value would, so its digits are those printf writes. Answers
// false, writing nothing, where the general conversion must decide.
bool append_fixed_short(std::string& out, double value, int places) {
    static constexpr double kScale[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9};
    if (places > 9) return false;
    const double scaled = std::fabs(value) * kScale[places];
    // Below 2^40 the product is off by at most 2^-13 (NaN fails here too).
    if (!(scaled < 0x1p40)) return false;
    const double whole = std::floor(scaled);
    const double fraction = scaled - whole;  // exact
    if (std::fabs(fraction - 0.5) < 0x1p-10) return false;
    std::uint64_t n = static_cast<std::uint64_t>(whole) + (fraction > 0.5 ? 1 : 0);
    // Sign, 13 integer digits at most, point and places, written from the
    // last digit on.
    char buf[32];
    char* p = buf + sizeof buf;
    for (int i = 0; i < places; ++i, n /= 10) *--p = static_cast<char>('0' + n % 10);
    if (places > 0) *--p = '.';
    do {
        *--p = static_cast<char>('0' + n % 10);
        n /= 10;
    } while (n != 0);
    if (std::signbit(value)) *--p = '-';
    out.append(p, buf + sizeof buf);
    return true;
}

// Appends the value with `places` decimals, as printf's "%.*f" in the "C"
// locale would.
void append_fixed(std::string& out, double value, int places) {
    if (places < 0) places = 0;
    if (append_fixed_short(out, value, places)) return;
    char buf[400];
    if (places <= 64) {
        const auto r =
            std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, places);
        if (r.ec == std::errc()) {
            out.append(buf, r.ptr);
            return;
        }
    }
    // 309 digits of the largest double, sign, point and the places.
    std::string big(static_cast<std::size_t>(places) + 330, '\0');
    const auto r =
        std::to_chars(big.data(), big.data() + big.size(), value, std::chars_format::fixed, places);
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

char format_flag_char(int flag) {
    return (flag & 0xFF) == 1 ? '1' : '0';
}

bool parse_flag_char(char c) {
    return c == '1';
}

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

// ---- length texts -------------------------------------------------------------------

namespace {

TextRing g_decimal_ring;
TextRing g_fraction_ring;
TextRing g_units_ring;
TextRing g_length_ring;
std::string g_dialog_text;

// The document's settings, read in one place through the drawing units.
// unit_inch_mode writes for any value but -1; with -1 it only reads, so the
// const document stays unchanged.
bool inch_mode(const Document& doc) {
    return unit_inch_mode(const_cast<Document*>(&doc), -1) != 0;
}
int imperial_style(const Document& doc) {
    return unit_imperial_style(doc);
}
// The fraction exponent n, kept where 2^n fits an int.
int fraction_exponent(const Document& doc) {
    const int n = unit_imperial_potenz(doc);
    return n < 0 ? 0 : (n > 30 ? 30 : n);
}

// Whole values written with "%d" must fit an int; larger ones (and NaN) are
// written as decimals instead.
constexpr double kIntLimit = 2147483647.0;

// Places beyond any double's precision only add zeros (which are trimmed):
// the number of places is kept within this bound, so no request can ask for
// a text of gigabytes or overflow decimals + 1.
constexpr int kMaxPlaces = 100;
int clamp_places(int decimals) {
    return decimals > kMaxPlaces ? kMaxPlaces : (decimals < -kMaxPlaces ? -kMaxPlaces : decimals);
}

void set_digit(char* digit, const char* text) {
    if (digit == nullptr) return;
    std::size_t n = std::strlen(text);
    if (n > static_cast<std::size_t>(kLengthDigitBytes) - 1) n = kLengthDigitBytes - 1;
    std::memcpy(digit, text, n);
    digit[n] = '\0';
}

// Removes trailing zeros (never the first two characters), then a final
// point.
void trim_decimal_zeros(std::string& s) {
    std::size_t n = s.size();
    while (n > 2 && s[n - 1] == '0') --n;
    if (n > 0 && (s[n - 1] == '.' || s[n - 1] == ',')) --n;
    s.resize(n);
}

// "%d %d/%d", "%d/%d" or "%d" of the parts, as the fraction styles write them.
void append_inches(std::string& s, int whole, int numerator, int denominator, bool with_whole) {
    if (with_whole) {
        append_int(s, whole);
        if (numerator == 0) return;
        s += ' ';
    }
    append_int(s, numerator);
    s += '/';
    append_int(s, denominator);
}

}  // namespace

const char* format_length_decimal(double value, int decimals, char* digit, int metric_notation,
                                  int inch_sign) {
    std::string& s = g_decimal_ring.take();
    set_digit(digit, "");
    decimals = clamp_places(decimals);
    const double sign = value < 0.0 ? -1.0 : 1.0;
    const double magnitude = std::fabs(value);
    if (decimals > 0 && !metric_notation) {
        double rounded = math_round_decimals(magnitude, decimals) * sign;
        if (rounded == 0.0) rounded = 0.0;  // no "-0" for a tiny negative length
        append_fixed(s, rounded, decimals);
        trim_decimal_zeros(s);
    } else if (decimals == 0 || !metric_notation) {
        // A whole number, halves away from zero.
        if (magnitude >= 1.0) {
            append_fixed(s, (magnitude + 0.5) * sign, 6);
            const std::size_t point = s.find('.', 1);
            if (point != std::string::npos) s.resize(point);
        } else {
            append_int(s, magnitude >= 0.5 ? static_cast<int>(sign) : 0);
        }
    } else {
        // Metre/centimetre notation: c is the value in centimetres with one
        // place; its place is the millimetre digit, handed back apart.
        const double c = std::trunc((value + 0.0005) * 1000.0) / 10.0;
        if (digit != nullptr) {
            const double d = std::trunc(math_frac(c + 0.05) * 10.0);
            if (d != 0.0 && std::isfinite(d)) {
                std::string text;
                append_int(text, static_cast<int>(d));
                set_digit(digit, text.c_str());
            }
        }
        const double w = std::trunc(c);
        if (w < 100.0)
            append_fixed(s, w, 0);
        else
            append_fixed(s, w * 0.01, 2);
    }
    if (inch_sign) s += '"';
    return s.c_str();
}

void format_fraction_parts(const Document& doc, double value, int* whole, int* numerator,
                           int* denominator) {
    int w = 0;
    int num = 0;
    int den = 0;
    if (std::fabs(value) < kIntLimit) {
        const int n = fraction_exponent(doc);
        const double finest = std::ldexp(1.0, -n);
        w = static_cast<int>(std::trunc(value));
        const double f = math_frac(value);
        if (!(std::fabs(f) < finest)) {
            for (int i = 1; i <= n; ++i) {
                den = 1 << i;
                const double scaled = std::ldexp(f, i);
                num = static_cast<int>(std::trunc(scaled + 0.5));
                if (math_frac(scaled) < finest) break;
            }
            while (den > 2 && num % 2 == 0) {
                num /= 2;
                den /= 2;
            }
            if (num == den) {
                ++w;
                num = 0;
            }
        }
    }
    if (whole) *whole = w;
    if (numerator) *numerator = num;
    if (denominator) *denominator = den;
}

const char* format_length_fraction(const Document& doc, double value, int decimals, int inch_sign) {
    std::string& s = g_fraction_ring.take();
    const int style = imperial_style(doc);
    if (style != 1 && style != 3) return s.c_str();
    const double sign = value < 0.0 ? -1.0 : 1.0;
    double magnitude = std::fabs(value);
    if (!(magnitude < kIntLimit)) {
        // Too long for whole inches (or not a number): a decimal text.
        s = format_length_decimal(value, decimals, nullptr, 0, inch_sign);
        return s.c_str();
    }
    const int isign = static_cast<int>(sign);
    // Within the tolerance below the next whole inch: that inch.
    const double w = std::trunc(magnitude);
    if (std::fabs((magnitude - w) - 1.0) < unit_to_mm(doc, geom_tolerance)) magnitude = w + 1.0;

    int feet = 0;
    double inches = magnitude;
    if (style == 3) {
        feet = static_cast<int>(std::trunc(magnitude / 12.0));
        inches = magnitude - 12.0 * feet;
    }
    int whole = 0;
    int numerator = 0;
    int denominator = 0;
    format_fraction_parts(doc, inches, &whole, &numerator, &denominator);
    if (style == 3 && whole == 12) {
        ++feet;
        whole = 0;
    }
    if (feet > 0) {
        append_int(s, feet * isign);
        s += "' ";
        if (numerator > 0)
            append_inches(s, whole, numerator, denominator, whole > 0);
        else if (whole > 0)
            append_int(s, whole);
        if (inch_sign && (whole > 0 || numerator > 0)) s += '"';
        return s.c_str();
    }
    if (numerator == 0)
        append_int(s, whole * isign);
    else if (whole > 0)
        append_inches(s, whole * isign, numerator, denominator, true);
    else
        append_inches(s, 0, numerator * isign, denominator, false);
    if (inch_sign) s += '"';
    return s.c_str();
}

const char* format_length_units(const Document& doc, double value, int decimals, char* digit,
                                int metric_notation, int decimal_only, int inch_sign) {
    std::string& s = g_units_ring.take();
    set_digit(digit, "");
    decimals = clamp_places(decimals);
    if (!inch_mode(doc) || decimal_only) {
        s = format_length_decimal(value, decimals, digit, metric_notation, 0);
        return s.c_str();
    }
    const int n = fraction_exponent(doc);
    if (std::fabs(value) < std::ldexp(1.0, -n)) {
        // Below the finest fraction (zero too): a decimal with one more place.
        s = format_length_decimal(value, decimals + 1, digit, metric_notation, inch_sign);
        return s.c_str();
    }
    const int style = imperial_style(doc);
    if (style == 4) {
        // Decimal feet, always with the feet sign.
        std::string feet = format_length_units(doc, value / 12.0, 4, nullptr, 0, 1, 0);
        s = std::move(feet);
        s += '\'';
        return s.c_str();
    }
    if (style == 2) {
        std::string inches =
            format_length_units(doc, value, decimals > 1 ? decimals : 1, nullptr, 0, 1, 0);
        s = std::move(inches);
        if (inch_sign) s += '"';
        return s.c_str();
    }
    s = format_length_fraction(doc, value, decimals + 1, inch_sign);
    return s.c_str();
}

const char* format_length(const Document& doc, double value, int decimals, int decimal_only,
                          int inch_sign) {
    std::string& s = g_length_ring.take();
    const int places =
        clamp_places(decimals) < 0 ? -clamp_places(decimals) : clamp_places(decimals);
    const char* text = format_length_units(doc, value, places, nullptr, 0, decimal_only, inch_sign);
    std::size_t n = std::strlen(text);
    if (n > static_cast<std::size_t>(kFormatLengthMaxBytes)) {
        n = kFormatLengthMaxBytes;
        while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80) --n;
    }
    s.assign(text, n);
    return s.c_str();
}

const char* format_length_scaled(const Document& doc, double value, int decimals, char* digit,
                                 int metric_notation) {
    if (metric_notation && !inch_mode(doc))
        return format_length_units(doc, value * unit_metres_per_unit(doc), 2, digit, 1, 0, 1);
    return format_length_units(doc, value, decimals, digit, 0, 0, 1);
}

const char* format_length_dialog(const Document& doc, double value, int decimal_only) {
    if (decimal_only)
        g_dialog_text = format_length(doc, value, 3, 1, 1);
    else
        g_dialog_text =
            format_length_units(doc, unit_from_mm(doc, value), unit_kind(doc), nullptr, 0, 0, 1);
    return g_dialog_text.c_str();
}

// ---- length input -----------------------------------------------------------------

namespace {

double evaluate_copy(std::string_view text, int* error) {
    std::string work(text);
    return expr_evaluate(work, error);
}

// +1 or -1 by the sign of the truncated value (+1 for 0).
double sign_of_whole(double v) {
    return std::trunc(v) < 0.0 ? -1.0 : 1.0;
}

}  // namespace

double parse_length_text(const Document& doc, char* text) {
    if (text == nullptr) return KV_PARSE_FAILED;
    // A decimal comma, when the text has no point.
    if (std::strchr(text, '.') == nullptr) {
        if (char* comma = std::strchr(text, ',')) *comma = '.';
    }

    double result = 0.0;
    int error = EXPR_OK;
    if (!inch_mode(doc) ||
        (std::strchr(text, ' ') == nullptr && std::strchr(text, '\'') == nullptr)) {
        result = evaluate_copy(text, &error);
        if (error != EXPR_OK) result = KV_PARSE_FAILED;
    } else {
        // Feet and inches: 5' 3 1/2. Leading blanks go from the caller's text.
        std::size_t lead = 0;
        while (text[lead] == ' ') ++lead;
        if (lead > 0) std::memmove(text, text + lead, std::strlen(text + lead) + 1);

        double sign = 1.0;
        double feet_inches = 0.0;
        double inches = 0.0;
        double fraction = 0.0;
        bool has_feet = false;
        const char* rest = text;
        if (const char* feet_sign = std::strchr(text, '\'')) {
            const double feet = parse_decimal(text);  // stops at the feet sign
            sign = sign_of_whole(feet);
            feet_inches = std::fabs(feet) * 12.0;
            has_feet = true;
            rest = feet_sign + 1;
        }
        while (*rest == ' ') ++rest;
        if (const char* blank = std::strchr(rest, ' ')) {
            inches = parse_decimal(rest);  // stops at the blank
            if (!has_feet) sign = sign_of_whole(inches);
            inches = std::fabs(inches);
            if (blank[1] != '\0') {
                fraction = evaluate_copy(blank + 1, &error);
                if (error != EXPR_OK) return KV_PARSE_FAILED;
            }
        } else if (std::strchr(rest, '/') != nullptr) {
            fraction = evaluate_copy(rest, &error);
            if (error != EXPR_OK) return KV_PARSE_FAILED;
        } else {
            inches = parse_decimal(rest);
        }
        result = (inches + feet_inches + fraction) * sign;
    }
    input_history_commit(text);
    return result;
}

int parse_length_field(const Document& doc, double fallback, double* out, char* text) {
    if (out) *out = fallback;
    const double v = parse_length_text(doc, text);
    if (v < KV_PARSE_FAILED_BELOW) return 1;
    if (out) *out = v;
    return 0;
}

double parse_length_dialog(const Document& doc, const char* text, double fallback, int keep_unit) {
    std::string copy = text ? text : "";
    double v = parse_length_text(doc, copy.data());
    if (v < KV_PARSE_FAILED_BELOW) v = fallback;
    return keep_unit ? v : unit_to_mm(doc, v);
}
