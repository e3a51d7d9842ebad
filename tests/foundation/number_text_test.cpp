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

// Decimal lengths are written as printf's "%.*f" writes the rounded value.
// Values too large for the rounding step (places x value above 1e9) reach
// the writer unrounded, so every digit and every halfway case shows.
TEST(NumberText, DecimalLengthsMatchPrintf) {
    const struct {
        double value;
        int decimals;
        const char* expected;
    } cases[] = {
        // Exact halfway values round to the even digit, as printf does.
        {1000000000.25, 1, "1000000000.2"},
        {1000000000.75, 1, "1000000000.8"},
        {-1000000000.25, 1, "-1000000000.2"},
        {100000000.125, 2, "100000000.12"},
        // Near halfway, on either side.
        {1000000000.2500002, 1, "1000000000.3"},
        {1000000000.2499998, 1, "1000000000.2"},
        // Carries into the whole digits, and beyond the short path's reach.
        {1999999999.96, 1, "2000000000"},
        {123456789012.34, 1, "123456789012.3"},
        {1e15 + 0.5, 3, "1000000000000000.5"},
        {2.5, 0, "3"},
        {-0.0, 2, "0"},
    };
    for (const auto& c : cases)
        EXPECT_STREQ(format_length_decimal(c.value, c.decimals, nullptr, 0, 0), c.expected)
            << c.value << " with " << c.decimals;

    // A sweep over places and magnitudes against printf itself.
    unsigned seed = 12345;
    auto next = [&seed] {
        seed = seed * 1103515245u + 12345u;
        return static_cast<double>((seed >> 8) & 0xFFFFFF) / 16777216.0;
    };
    for (int decimals = 1; decimals <= 9; ++decimals) {
        const double smallest = 1e9 / std::pow(10.0, decimals) * 1.0001;
        for (int i = 0; i < 2000; ++i) {
            const double magnitude = smallest * std::pow(2.0, 36.0 * next()) + next();
            const double value = (i % 2 != 0) ? -magnitude : magnitude;
            char expected[64];
            std::snprintf(expected, sizeof expected, "%.*f", decimals, value);
            std::size_t n = std::strlen(expected);
            while (expected[n - 1] == '0') --n;
            if (expected[n - 1] == '.') --n;
            expected[n] = '\0';
            ASSERT_STREQ(format_length_decimal(value, decimals, nullptr, 0, 0), expected)
                << value << " with " << decimals;
        }
    }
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
