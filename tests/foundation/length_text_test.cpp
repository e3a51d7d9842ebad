// Length texts in the document's unit: metric decimals, the metre/centimetre
// notation, inch and feet-and-inch fractions, and typed lengths.
#include <gtest/gtest.h>

#include <clocale>
#include <climits>
#include <cstring>
#include <memory>
#include <string>

#include "model/drawing_units.h"
#include "foundation/number_text.h"
#include "foundation/return_codes.h"
#include "input/input_history.h"
#include "model/document.h"

namespace KV_FILE_ID {

// A document in the given unit; inch documents get the imperial style and
// fraction exponent set on the record, as the settings reader would.
std::unique_ptr<Document> make_doc(const char* unit, int style = 1, int exponent = 6) {
    // Both imperial fields are written after unit_set_drawing_unit, so the formatters see the
    // values given here, whatever the unit call left in them; metric documents carry them too.
    auto doc = std::make_unique<Document>();
    unit_set_drawing_unit(doc.get(), unit, 0);
    doc->settings.imperial_style = style;
    doc->settings.imperial_potenz = exponent;
    return doc;
}

// One formatting expectation: the value, the number of places asked for, and the exact text that
// must come back.
struct FormatCase {
    double value;
    int decimals;
    const char* expected;
};

TEST(LengthText, MetricDecimals) {
    const auto doc = make_doc("mm");
    const FormatCase cases[] = {
        {12.5, 2, "12.5"}, {12.0, 2, "12"},     {0.004, 2, "0"}, {-0.004, 2, "0"},
        {100.0, 2, "100"}, {-3.25, 2, "-3.25"}, {0.5, 2, "0.5"}, {1.25, -1, "1.3"},
        {12.5, 0, "13"},   {-2.5, 0, "-3"},     {0.4, 0, "0"},   {-0.6, 0, "-1"},
        {0.5, 0, "1"},     {1234.4, 0, "1234"},
    };
    // The last two arguments stay 0: the decimal-only switch is off and no inch sign is asked for.
    for (const FormatCase& c : cases)
        EXPECT_STREQ(format_length(*doc, c.value, c.decimals, 0, 0), c.expected)
            << c.value << " with " << c.decimals;
    // The inch sign is for inch texts only.
    EXPECT_STREQ(format_length(*doc, 12.5, 2, 0, 1), "12.5");
}

// With the switch on (the 1 after the digit buffer), metres below one are written as whole
// centimetres and from one metre up as metres with two places. The value is rounded to one place
// more, and that last digit goes to the separate buffer: 12.3456 rounds to 12.346, giving "12.34"
// and "6". The buffer is emptied when that digit is zero, as for 1.25 and 0.05.
TEST(LengthText, MetreCentimetreNotation) {
    const auto doc = make_doc("mm");
    const struct {
        double metres;
        const char* text;
        const char* digit;
    } cases[] = {
        {0.765, "76", "5"}, {1.25, "1.25", ""},      {1.2554, "1.25", "5"},
        {0.05, "5", ""},    {12.3456, "12.34", "6"},
    };
    for (const auto& c : cases) {
        // The buffer is seeded with a non-empty text, so an expected empty digit proves the call
        // overwrote it.
        char digit[kLengthDigitBytes] = "x";
        EXPECT_STREQ(format_length_units(*doc, c.metres, 2, digit, 1, 0, 0), c.text) << c.metres;
        EXPECT_STREQ(digit, c.digit) << c.metres;
    }
    // Dimension texts of a millimetre document: 765 mm are 76 cm and 5 mm.
    char digit[kLengthDigitBytes] = "x";
    // format_length_scaled takes the document's millimetres: 765 mm is 0.765 m, the first row of
    // the table above.
    EXPECT_STREQ(format_length_scaled(*doc, 765.0, 2, digit, 1), "76");
    EXPECT_STREQ(digit, "5");
    // Without the switch the plain decimal, and the digit is emptied.
    EXPECT_STREQ(format_length_scaled(*doc, 765.25, 2, digit, 0), "765.25");
    EXPECT_STREQ(digit, "");
}

// format_length_units returns the full text of 1e40, more than 40 digits. format_length returns
// only its leading 29 bytes, so the check compares a prefix of the same text.
TEST(LengthText, FormatLengthCutsAt29Bytes) {
    const auto doc = make_doc("mm");
    const std::string whole = format_length_units(*doc, 1e40, 2, nullptr, 0, 0, 0);
    ASSERT_GT(whole.size(), 29u);
    EXPECT_EQ(std::string(format_length(*doc, 1e40, 2, 0, 0)), whole.substr(0, 29));
}

// Exponent 6 gives a finest step of 1/2^6 = 1/64 inch, and fractions are reduced: 12.375 is 12
// 24/64, written "12 3/8". 11.99999 rounds to the whole 12. Values below 1/64 fall back to a
// decimal.
TEST(LengthText, InchFractions) {
    const auto doc = make_doc("inch", 1, 6);
    const FormatCase cases[] = {
        {12.375, 6, "12 3/8\""},
        {0.5, 6, "1/2\""},
        {-0.25, 6, "-1/4\""},
        {-12.375, 6, "-12 3/8\""},
        {11.99999, 6, "12\""},
        {3.0, 6, "3\""},
        {0.015625, 6, "1/64\""},
        {0.01, 1, "0.01\""},  // below 1/64: a decimal with one more
                              // place
        {0.0, 2, "0\""},
    };
    for (const FormatCase& c : cases)
        EXPECT_STREQ(format_length(*doc, c.value, c.decimals, 0, 1), c.expected) << c.value;
    // With the inch sign off, the same fraction comes without the trailing quote.
    EXPECT_STREQ(format_length(*doc, 12.375, 6, 0, 0), "12 3/8");
    // The decimal-only switch writes a decimal without the inch sign.
    EXPECT_STREQ(format_length(*doc, 12.375, 2, 1, 1), "12.38");
    // A coarser exponent: quarters only.
    doc->settings.imperial_potenz = 2;
    EXPECT_STREQ(format_length(*doc, 12.375, 6, 0, 1), "12 1/2\"");
}

// Style 3 splits at 12 inches: 63.5 is 5 feet and 3.5 inches. An exact foot count leaves "5' "
// with its space and no inch part. 71.995 rounds to 64/64 and so to 72 inches, which is 6 feet.
// Below one foot only inches are written.
TEST(LengthText, FeetAndInchesAndDecimalStyles) {
    const auto doc = make_doc("inch", 3, 6);
    const FormatCase feet_cases[] = {
        {63.5, 6, "5' 3 1/2\""}, {-63.5, 6, "-5' 3 1/2\""}, {60.25, 6, "5' 1/4\""},
        {60.0, 6, "5' "},        {71.995, 6, "6' "},        {6.0, 6, "6\""},
        {0.75, 6, "3/4\""},
    };
    for (const FormatCase& c : feet_cases)
        EXPECT_STREQ(format_length(*doc, c.value, c.decimals, 0, 1), c.expected) << c.value;

    // Style 4 writes decimal feet (66 inches are 5.5 feet), with the foot sign whether or not the
    // inch sign is asked for.
    doc->settings.imperial_style = 4;
    EXPECT_STREQ(format_length(*doc, 66.0, 6, 0, 1), "5.5'");
    EXPECT_STREQ(format_length(*doc, 66.0, 6, 0, 0), "5.5'");
    // Style 2 writes decimal inches. Zero places still keep one, so 12.54 gives "12.5".
    doc->settings.imperial_style = 2;
    EXPECT_STREQ(format_length(*doc, 12.5, 2, 0, 1), "12.5\"");
    EXPECT_STREQ(format_length(*doc, 12.54, 0, 0, 0), "12.5");  // at least one place
    // Styles outside those shown, here 0 and 5, give an empty text.
    for (int style : {0, 5}) {
        doc->settings.imperial_style = style;
        EXPECT_STREQ(format_length(*doc, 12.5, 2, 0, 1), "") << style;
    }
}

// format_fraction_parts works on the 1/64 grid and reports the whole part, the numerator and the
// reduced denominator. A whole value gives 0 over 0. 7.0078125 lies exactly half a sixty-fourth
// above 7 and comes out with no fraction. The 0.99999 row pins the parts reported once rounding
// reaches the next whole.
TEST(LengthText, FractionParts) {
    const auto doc = make_doc("inch", 1, 6);
    const struct {
        double value;
        int whole, numerator, denominator;
    } cases[] = {
        {0.375, 0, 3, 8}, {2.0, 2, 0, 0}, {5.5, 5, 1, 2}, {0.99999, 1, 0, 2}, {7.0078125, 7, 0, 0},
    };
    for (const auto& c : cases) {
        // Every output starts at -1, so each is seen to be written.
        int w = -1, n = -1, d = -1;
        format_fraction_parts(*doc, c.value, &w, &n, &d);
        EXPECT_EQ(w, c.whole) << c.value;
        EXPECT_EQ(n, c.numerator) << c.value;
        EXPECT_EQ(d, c.denominator) << c.value;
    }
}

TEST(LengthText, HugeAndInvalidValuesStayTexts) {
    const auto doc = make_doc("inch", 1, 6);
    // Too long for whole inches: a decimal text, never an overflow.
    EXPECT_STREQ(format_length(*doc, 1e12, 2, 0, 1), "1000000000000\"");
    // Feet style at the same magnitude is still one plain decimal, with no feet split and no inch
    // sign, since that sign is off.
    doc->settings.imperial_style = 3;
    EXPECT_STREQ(format_length(*doc, -1e12, 2, 0, 0), "-1000000000000");
    const auto mm = make_doc("mm");
    // 3e9 lies above the int range and is still written whole.
    EXPECT_STREQ(format_length(*mm, 3e9, 0, 0, 0), "3000000000");
    // Any number of places is safe; beyond a double's digits they are zeros.
    for (int places : {INT_MAX, INT_MIN, 1000})
        EXPECT_STREQ(format_length(*mm, 0.5, places, 0, 0), "0.5") << places;
    // Below the finest fraction one more place is asked: still bounded.
    const std::string tiny = format_length_units(*doc, 0.001, INT_MAX, nullptr, 0, 0, 1);
    // INT_MAX places plus the extra place below 1/64 still give a text that starts with the value,
    // stays within 110 bytes and ends with the inch sign.
    EXPECT_EQ(tiny.substr(0, 5), "0.001");
    EXPECT_LE(tiny.size(), 110u);
    EXPECT_EQ(tiny.back(), '"');
}

// format_length_dialog takes millimetres: 25.4 * 3.5 mm is 3.5 inches, written as a fraction. With
// the second argument 1, the inch document writes the value as a three-place decimal without
// converting it. A millimetre document writes two places.
TEST(LengthText, DialogTexts) {
    const auto inch = make_doc("inch", 1, 6);
    // Millimetres in, the drawing unit out.
    EXPECT_STREQ(format_length_dialog(*inch, 25.4 * 3.5, 0), "3 1/2\"");
    EXPECT_STREQ(format_length_dialog(*inch, 12.3456, 1), "12.346");
    const auto mm = make_doc("mm");
    EXPECT_STREQ(format_length_dialog(*mm, 12.3456, 0), "12.35");
}

// The literal is copied into a writable string because parse_length_text rewrites the text it is
// given, as the history test shows.
double parse(const Document& doc, const char* typed) {
    std::string text = typed;
    return parse_length_text(doc, text.data());
}

// Inch input accepts feet marked with ', whole and fractional inches, an optional inch sign,
// leading or trailing spaces, a decimal comma and arithmetic; 5'3 needs no space. Trailing words
// or plain letters give KV_PARSE_FAILED.
TEST(LengthInput, InchForms) {
    const auto doc = make_doc("inch", 1, 6);
    const struct {
        const char* text;
        double value;
    } cases[] = {
        {"5' 3 1/2", 63.5}, {"-5' 3", -63}, {"3/4", 0.75},    {"5'", 60},
        {"2,5", 2.5},       {"  5' 3", 63}, {"3 1/2\"", 3.5}, {"-3 1/2", -3.5},
        {"5' 3 ", 63},      {"12\"", 12},   {"2*3", 6},       {"5'3", 63},
    };
    for (const auto& c : cases) EXPECT_DOUBLE_EQ(parse(*doc, c.text), c.value) << c.text;
    EXPECT_EQ(parse(*doc, "5' 3 x"), KV_PARSE_FAILED);
    EXPECT_EQ(parse(*doc, "abc"), KV_PARSE_FAILED);
}

// Metric input evaluates expressions with the usual precedence (1200/3 + 2*18 = 400 + 36 = 436)
// and accepts a decimal comma. A feet mark, letters or a second comma fail.
TEST(LengthInput, MetricExpressions) {
    const auto doc = make_doc("mm");
    EXPECT_DOUBLE_EQ(parse(*doc, "2,5*4"), 10);
    EXPECT_DOUBLE_EQ(parse(*doc, "1200/3+2*18"), 436);
    EXPECT_DOUBLE_EQ(parse(*doc, "5' 3"), KV_PARSE_FAILED);  // no feet in a metric document
    EXPECT_EQ(parse(*doc, "abc"), KV_PARSE_FAILED);
    EXPECT_EQ(parse(*doc, "1,5,5"), KV_PARSE_FAILED);
}

// parse_length_text rewrites the caller's buffer: decimal commas become points and leading spaces
// are removed. The rewritten text is what becomes the newest history entry.
TEST(LengthInput, TextReachesTheHistoryAsChanged) {
    const auto mm = make_doc("mm");
    char metric[] = "2,5*4";
    EXPECT_DOUBLE_EQ(parse_length_text(*mm, metric), 10);
    EXPECT_STREQ(metric, "2.5*4");
    EXPECT_STREQ(input_history_entry(0), "2.5*4");

    const auto inch = make_doc("inch", 1, 6);
    char feet[] = "   5' 3 1/2";
    EXPECT_DOUBLE_EQ(parse_length_text(*inch, feet), 63.5);
    EXPECT_STREQ(feet, "5' 3 1/2");
    EXPECT_STREQ(input_history_entry(0), "5' 3 1/2");

    // A fraction that cannot be evaluated fails before the history.
    char bad[] = "5' 3 1/0";
    // The zero denominator fails, and the newest entry is still the one from the previous
    // successful call.
    EXPECT_EQ(parse_length_text(*inch, bad), KV_PARSE_FAILED);
    EXPECT_STREQ(input_history_entry(0), "5' 3 1/2");
}

// parse_length_field returns 1 and stores the fallback 7.5 when the text does not parse, or 0 and
// the parsed value otherwise. parse_length_dialog converts inch input to millimetres (1.5 * 25.4 =
// 38.1) unless its last argument is 1, and it converts the fallback too: 2 inches give 50.8.
TEST(LengthInput, FieldAndDialog) {
    const auto mm = make_doc("mm");
    double out = 0;
    char letters[] = "abc";
    EXPECT_EQ(parse_length_field(*mm, 7.5, &out, letters), 1);
    EXPECT_EQ(out, 7.5);
    char number[] = "12,5";
    EXPECT_EQ(parse_length_field(*mm, 7.5, &out, number), 0);
    EXPECT_EQ(out, 12.5);

    const auto inch = make_doc("inch", 1, 6);
    EXPECT_DOUBLE_EQ(parse_length_dialog(*inch, "1 1/2", 0, 0), 38.1);
    EXPECT_DOUBLE_EQ(parse_length_dialog(*inch, "1 1/2", 0, 1), 1.5);
    EXPECT_DOUBLE_EQ(parse_length_dialog(*inch, "abc", 2, 0), 50.8);  // the fallback too
    EXPECT_DOUBLE_EQ(parse_length_dialog(*mm, "abc", 2, 0), 2);
}

// Number texts ignore the process locale: a desktop with a decimal comma must
// still read and write points.
TEST(LengthText, IndependentOfProcessLocale) {
    // Several spellings are tried because which locales are installed differs between machines;
    // the first one that reports a comma as its decimal point is used.
    const char* candidates[] = {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "de_DE", "nl_NL.UTF-8"};
    // The name is copied into a std::string because the pointer setlocale returns may be
    // overwritten by its next call.
    const std::string saved = std::setlocale(LC_NUMERIC, nullptr);
    bool switched = false;
    for (const char* name : candidates) {
        if (std::setlocale(LC_NUMERIC, name) != nullptr &&
            std::strcmp(std::localeconv()->decimal_point, ",") == 0) {
            switched = true;
            break;
        }
    }
    if (!switched) {
        // The locale is restored before skipping, so later tests run with the one they started
        // with.
        std::setlocale(LC_NUMERIC, saved.c_str());
        GTEST_SKIP() << "no locale with a decimal comma on this machine";
    }
    const auto doc = make_doc("mm");
    const auto inch = make_doc("inch", 2, 6);
    // Every result is taken while the comma locale is active, and the locale is restored before
    // any expectation is checked.
    const std::string trimmed = format_double_trimmed(2.5);
    const std::string length = format_length(*doc, 2.5, 2, 0, 0);
    const std::string inches = format_length(*inch, 12.5, 2, 0, 1);
    double parsed = 0;
    const bool ok = parse_double_or_default("2.5", &parsed, -1);
    const double typed = parse(*doc, "2.5*2");
    const double expression = parse(*doc, "SQRT(6.25)");
    std::setlocale(LC_NUMERIC, saved.c_str());
    EXPECT_EQ(trimmed, "2.5");
    EXPECT_EQ(length, "2.5");
    EXPECT_EQ(inches, "12.5\"");
    EXPECT_TRUE(ok);
    EXPECT_EQ(parsed, 2.5);
    EXPECT_EQ(typed, 5);
    EXPECT_EQ(expression, 2.5);
}

}  // namespace KV_FILE_ID
