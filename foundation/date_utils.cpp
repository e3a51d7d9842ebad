// Time and dates.
#include "foundation/date_utils.h"

#include "foundation/clock.h"
#include "foundation/number_text.h"
#include "platform/locale.h"

#include <cstring>
#include <ctime>
#include <string>

double time_now() {
    return static_cast<double>(clock_now());
}

// The text and its terminator must fit: a 10-character date needs a size of at least 11, and
// anything less leaves an empty buffer and returns 0.
int format_date_short(char* buffer, int size) {
    if (!buffer || size <= 0) return 0;
    const std::time_t now = clock_now();
    std::tm local{};
    // tm_year counts from 1900 and tm_mon from 0, hence the offsets passed to the platform
    // formatter.
    localtime_r(&now, &local);
    const std::string text =
        platform_format_date_short(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
    if (text.empty() || text.size() >= static_cast<size_t>(size)) {
        buffer[0] = '\0';
        return 0;
    }
    std::memcpy(buffer, text.c_str(), text.size() + 1);
    return static_cast<int>(text.size());
}

int parse_date(const char* text, int* year, int* month, int* day) {
    if (!text) return 0;
    char sep = 0;
    // A '.' is looked for first, so a text holding both separators is read as day.month.year.
    if (std::strchr(text, '.'))
        sep = '.';
    else if (std::strchr(text, '/'))
        sep = '/';
    else
        return 0;
    // second begins after the first separator and third after the next one; a text with only one
    // separator returns 0.
    const char* second = std::strchr(text, sep) + 1;
    const char* third = std::strchr(second, sep);
    if (!third) return 0;
    ++third;
    const double a = parse_decimal(text);
    const double b = parse_decimal(second);
    const double c = parse_decimal(third);
    // With '/' the first number is the month, so "4/3/10" and "3.4.10" both give day 3, month 4,
    // year 10.
    const double d = sep == '.' ? a : b;
    const double m = sep == '.' ? b : a;
    // Checked as doubles, so no out-of-range value is turned into an int.
    if (d < 1 || d >= 32 || m < 1 || m >= 13 || c < -1e9 || c > 1e9) return 0;
    // The casts truncate fractions: 31.9 passes the range check and stores day 31.
    if (day) *day = static_cast<int>(d);
    if (month) *month = static_cast<int>(m);
    if (year) *year = static_cast<int>(c);
    return 1;
}
