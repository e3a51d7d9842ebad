// Dates in the user's short format, read back by parse_date; the pause that
// ends on its timer or on the user's accept or cancel.
#include "foundation/clock.h"
#include "foundation/date_utils.h"
#include "platform/locale.h"

#include <gtest/gtest.h>

#include <cstring>
#include <ctime>
#include <string>

namespace KV_FILE_ID {

// Builds noon local time on the given date. tm_isdst = -1 lets mktime decide on daylight saving,
// and noon keeps a one-hour shift from moving the day.
std::time_t local_time(int year, int month, int day) {
    std::tm t{};
    t.tm_year = year - 1900;
    t.tm_mon = month - 1;
    t.tm_mday = day;
    t.tm_hour = 12;
    t.tm_isdst = -1;
    return std::mktime(&t);
}

// Dots read as day.month.year and slashes as month/day/year. A two-digit year comes back as
// written (99). A missing field, ISO order, a day or month out of range, a sign or an overflowing
// number all give 0.
TEST(ParseDate, Table) {
    struct Case {
        const char* text;
        int result;
        int day, month, year;
    } cases[] = {
        {"24.12.2015", 1, 24, 12, 2015}, {"12/24/2015", 1, 24, 12, 2015},
        {" 1. 2. 2003", 1, 1, 2, 2003},  {"31.12.99", 1, 31, 12, 99},
        {"32.1.2015", 0, 0, 0, 0},       {"0.5.2015", 0, 0, 0, 0},
        {"5.0.2015", 0, 0, 0, 0},        {"5.13.2015", 0, 0, 0, 0},
        {"24.12", 0, 0, 0, 0},           {"12/24", 0, 0, 0, 0},
        {"2015-12-24", 0, 0, 0, 0},      {"", 0, 0, 0, 0},
        {"-3.4.2015", 0, 0, 0, 0},       {"99999999999.1.1", 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        char text[64];
        std::strcpy(text, c.text);
        // The -7 values show that nothing was written, so the failing rows can check that
        // parse_date leaves its outputs alone when it returns 0.
        int y = -7, m = -7, d = -7;
        EXPECT_EQ(parse_date(text, &y, &m, &d), c.result);
        EXPECT_STREQ(text, c.text);  // never replaced
        if (c.result) {
            EXPECT_EQ(d, c.day);
            EXPECT_EQ(m, c.month);
            EXPECT_EQ(y, c.year);
        } else {
            EXPECT_EQ(y, -7);
            EXPECT_EQ(m, -7);
            EXPECT_EQ(d, -7);
        }
    }
}

TEST(FormatDateShort, ReadsBackWithDotsAndSlashes) {
    // Fixing the clock makes format_date_short print this date on any day the test runs. The final
    // check confirms that time_now reads the fixed value.
    clock_set_fixed(local_time(2015, 12, 24));
    struct Case {
        const char* locale;
        const char* text;
    } cases[] = {
        {"de_DE", "24.12.2015"},
        {"en_US", "12/24/2015"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.locale);
        platform_set_system_locale_for_test(c.locale);
        char buffer[128];
        const int n = format_date_short(buffer, sizeof buffer);
        EXPECT_STREQ(buffer, c.text);
        EXPECT_EQ(n, static_cast<int>(std::strlen(c.text)));
        int y = 0, m = 0, d = 0;
        ASSERT_EQ(parse_date(buffer, &y, &m, &d), 1);
        EXPECT_EQ(y, 2015);
        EXPECT_EQ(m, 12);
        EXPECT_EQ(d, 24);
        // A buffer one byte short gets an empty text.
        char small[10];
        // Passing the text's own length as the size leaves no room for the terminator: for
        // "24.12.2015" that is 10 bytes against the 11 needed, so the call returns 0 and writes an
        // empty string.
        EXPECT_EQ(format_date_short(small, static_cast<int>(std::strlen(c.text))), 0);
        EXPECT_STREQ(small, "");
    }
    EXPECT_DOUBLE_EQ(time_now(), static_cast<double>(local_time(2015, 12, 24)));
    // Restores the system locale and the real clock so that later tests see live values.
    platform_set_system_locale_for_test("");
    clock_use_system();
}

}  // namespace KV_FILE_ID
