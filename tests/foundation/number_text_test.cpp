// Plain number texts and the two number scanners.
#include "foundation/number_text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

namespace KV_FILE_ID {

TEST(NumberText, FormatDoubleTrimmed) {
    const struct {
        double value;
        const char* expected;
    } cases[] = {
        {2.50, "2.5"},      {3.0, "3"},     {0.0, "0"},
        {-0.125, "-0.125"}, {100.0, "100"}, {1.0 / 3.0, "0.3333333333333"},
        {4e-14, "0"},       {-4e-14, "0"},  {6e-14, "0.0000000000001"},
    };
    for (const auto& c : cases) EXPECT_STREQ(format_double_trimmed(c.value), c.expected) << c.value;

    // 1e200 is written whole, every digit of the double, nothing cut: the
    // same text as "%.13f" without its point and zeros.
    char expected[400];
    std::snprintf(expected, sizeof expected, "%.13f", 1e200);
    expected[std::strlen(expected) - 14] = '\0';
    EXPECT_EQ(std::strlen(expected), 200u);
    EXPECT_STREQ(format_double_trimmed(1e200), expected);
}

TEST(NumberText, RingsHoldNineTexts) {
    const char* first = format_double_trimmed(1.5);
    for (int i = 2; i <= 8; ++i) format_double_trimmed(i);
    EXPECT_STREQ(first, "1.5");  // still intact after eight further calls
    const char* a = format_int(-42);
    EXPECT_STREQ(a, "-42");
    EXPECT_STREQ(format_int(2147483647), "2147483647");
}

TEST(NumberText, FlagChars) {
    EXPECT_EQ(format_flag_char(1), '1');
    EXPECT_EQ(format_flag_char(257), '1');
    EXPECT_EQ(format_flag_char(2), '0');
    EXPECT_EQ(format_flag_char(0), '0');
    EXPECT_TRUE(parse_flag_char('1'));
    EXPECT_FALSE(parse_flag_char('0'));
    EXPECT_FALSE(parse_flag_char('x'));
}

TEST(NumberText, ParseDoubleOrDefault) {
    const struct {
        const char* text;
        bool ok;
        double value;
    } cases[] = {
        {"12 ", false, -1}, {"1e3", true, 1000}, {"  -2.5", true, -2.5}, {"+4", true, 4},
        {"", false, -1},    {"abc", false, -1},  {"2,5", false, -1},     {"0x10", true, 16},
    };
    for (const auto& c : cases) {
        double out = 99;
        EXPECT_EQ(parse_double_or_default(c.text, &out, -1), c.ok) << c.text;
        EXPECT_EQ(out, c.value) << c.text;
    }
    double out = 99;
    EXPECT_FALSE(parse_double_or_default(nullptr, &out, 7));
    EXPECT_EQ(out, 7);
}

TEST(NumberText, ParseFirstPositiveNumber) {
    const struct {
        const char* text;
        int value;
        const char* copy;
    } cases[] = {
        {"Unit 12", 12, "Unit"}, {"a 0.5", 5, "a 0."},  {"no digits", 0, "no digits"},
        {"-5", 5, "-"},          {"Box 0", 0, "Box 0"}, {"x 99999999999", 2147483647, "x"},
    };
    for (const auto& c : cases) {
        char copy[64];
        std::memset(copy, 'Z', sizeof copy);
        EXPECT_EQ(parse_first_positive_number(c.text, copy, sizeof copy), c.value) << c.text;
        EXPECT_STREQ(copy, c.copy) << c.text;
    }
    // A short copy buffer is filled, never overrun.
    char small[5];
    EXPECT_EQ(parse_first_positive_number("Cabinet 7", small, sizeof small), 7);
    EXPECT_STREQ(small, "Cabi");
}

}  // namespace KV_FILE_ID
