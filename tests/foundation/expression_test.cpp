// The evaluator of typed values: values, error codes, the rewritten text and
// long inputs.
#include "foundation/expression.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "foundation/degree_math.h"
#include "foundation/return_codes.h"

namespace KV_FILE_ID {

struct ValueCase {
    const char* text;
    double expected;
};

// Copies the text into a writable, terminated buffer, because expr_evaluate can rewrite its
// argument in place.
double evaluate(const std::string& text, int* error) {
    std::vector<char> buffer(text.begin(), text.end());
    buffer.push_back('\0');
    return expr_evaluate(buffer.data(), error);
}

TEST(ExprEvaluate, Values) {
    // ^ groups from the right (2^3^2 = 2^9 = 64), and a leading minus binds tighter than ^ (-2^2 =
    // 4), while a binary minus does not (3-2^2 = -1). Function names work in any case, with or
    // without parentheses, and trig is in degrees. Results below about 1e-14 come out as 0, a
    // trailing E is ignored, and a double quote ends the input, so 1/2"+1 gives 0.5.
    const ValueCase cases[] = {
        {"1200/3+2*18", 436},
        {"2^3^2", 64},
        {"-2^2", 4},
        {"3-2^2", -1},
        {"2*-3", -6},
        {"2^-1", 0.5},
        {"8-2+1", 7},
        {"2*3/4", 1.5},
        {"SIN30*2", 1},
        {"SIN(30)*2", 1},
        {"SQRT(16)", 4},
        {"sqr16", 4},
        {"SIN-30", -0.5},
        {"SIN(COS(0))", math_sin_deg(1.0)},
        {"ACS(-0.5)", 120},
        {"ACS(0)", 90},
        {"ACS(1)", 0},
        {"ACS(-1)", 180},
        {"ASN(1)", 90},
        {"ASN(-1)", -90},
        {"ATN(1)", 45},
        {"TAN45", 1},
        {"LGT1000", 3},
        {"LNE(2.71828182846)", 1},
        {"1.5E3", 1500},
        {"1.5e-3*2", 0.003},
        {"1E-14*1", 0},
        {"1/3", 0.3333333333333},
        {"1E+5", 100000},
        {"2E+3+1", 2001},
        {"1E-5-2", -1.99999},
        {"-5", -5},
        {"-1E-14", 0},
        {" - 2.5 ", -2.5},
        {"1E", 1},
        {".5*4", 2},
        {"4*-(2-5)", 12},
        {"-(2-5)", 3},
        {"2-(2-5)", 5},
        {"2--5", 7},
        {"2+-(2-5)", 5},
        {"1-(0-3)^2", -8},
        {"(0-3)^2", 9},
        {"(-8)^(1/1)", -8},
        {"2  +  3", 5},
        {"12\"", 12},
        {"1/2\"+1", 0.5},
        {"((((7))))", 7},
        {"1E200/1E199", 10},
    };
    for (const ValueCase& c : cases) {
        int error = -1;
        const double v = evaluate(c.text, &error);
        EXPECT_EQ(error, EXPR_OK) << c.text;
        EXPECT_NEAR(v, c.expected, 1e-12 * std::max(1.0, std::fabs(c.expected))) << c.text;
    }
}

TEST(ExprEvaluate, IntermediatesKeepThirteenPlaces) {
    int error = -1;
    // 1/3 is written back as 0.3333333333333 before the multiplication.
    EXPECT_NEAR(evaluate("(1/3)*3", &error), 0.9999999999999, 1e-15);
    EXPECT_EQ(error, EXPR_OK);
    // A top-level result keeps the same thirteen places.
    EXPECT_NEAR(evaluate("1/3", &error), 0.3333333333333, 1e-15);
}

struct ErrorCase {
    const char* text;
    int code;
};

TEST(ExprEvaluate, Errors) {
    // Every failure returns KV_PARSE_FAILED along with its code. A divisor as small as 1e-7 counts
    // as zero. Overflow beyond double range, from a literal or from a computed result, is reported
    // as a bad number. A doubled sign is rejected at the start (--5) but accepted after an operand
    // (2--5 in the value table).
    const ErrorCase cases[] = {
        {"5/0", EXPR_DIVISION_BY_ZERO},
        {"1/0.0000001", EXPR_DIVISION_BY_ZERO},
        {"SQR(-4)", EXPR_ROOT_OF_NEGATIVE},
        {"ASN(2)", EXPR_ARCSINE_RANGE},
        {"ACS(2)", EXPR_ARCCOSINE_RANGE},
        {"(-8)^(1/3)", EXPR_NEGATIVE_BASE},
        {"LGT0", EXPR_LOG_NOT_POSITIVE},
        {"LNE(-1)", EXPR_LOG_NOT_POSITIVE},
        {"1.2.3", EXPR_BAD_NUMBER},
        {".", EXPR_BAD_NUMBER},
        {"1E5E3", EXPR_BAD_NUMBER},
        {"1E5.3", EXPR_BAD_NUMBER},
        {"1E400", EXPR_BAD_NUMBER},
        {"10^400", EXPR_BAD_NUMBER},
        {"1E200*1E200", EXPR_BAD_NUMBER},
        {"-1E400", EXPR_BAD_NUMBER},
        {"-.", EXPR_BAD_NUMBER},
        {"-", EXPR_SYNTAX},
        {"0^-1", EXPR_BAD_NUMBER},
        {"2+3)", EXPR_UNBALANCED},
        {"(2+3", EXPR_UNBALANCED},
        {"((2)", EXPR_UNBALANCED},
        {"2+", EXPR_SYNTAX},
        {"", EXPR_SYNTAX},
        {"   ", EXPR_SYNTAX},
        {"--5", EXPR_SYNTAX},
        {"2SIN30", EXPR_SYNTAX},
        {"SINCOS0", EXPR_SYNTAX},
        {"()", EXPR_SYNTAX},
        {"2(3)", EXPR_SYNTAX},
        {"*2", EXPR_SYNTAX},
        {"2,5", EXPR_SYNTAX},
        {"abc", EXPR_SYNTAX},
    };
    for (const ErrorCase& c : cases) {
        int error = -1;
        const double v = evaluate(c.text, &error);
        EXPECT_EQ(error, c.code) << c.text;
        EXPECT_EQ(v, KV_PARSE_FAILED) << c.text;
    }
}

TEST(ExprEvaluate, CallerTextIsNormalisedInPlace) {
    // The lower-case name, the space before the parenthesis and everything after the double quote
    // are all accepted, and the result is 4.
    char text[] = "sqrt (16) \" rest";
    int error = -1;
    EXPECT_EQ(expr_evaluate(text, &error), 4);
    // The last work text fits in place: the value's text.
    EXPECT_STREQ(text, "4");

    // A result longer than the input leaves the caller's buffer alone.
    char grow[] = "1/3";
    EXPECT_NEAR(expr_evaluate(grow, &error), 0.3333333333333, 1e-15);
    EXPECT_STREQ(grow, "1/3");
}

TEST(ExprEvaluate, LongTextsAreHandledWhole) {
    // 2500 terms: a 5000-character input.
    std::string text;
    // "1" and then 2499 copies of "+1" make 1 + 4998 = 4999 characters, and the two spaces bring
    // that to 5001.
    for (int i = 0; i < 2500; ++i) text += i == 0 ? "1" : "+1";
    text += "  ";
    ASSERT_GE(text.size(), 5000u);
    int error = -1;
    EXPECT_EQ(evaluate(text, &error), 2500);
    EXPECT_EQ(error, EXPR_OK);

    // 1E200 has a 201-digit intermediate text.
    EXPECT_DOUBLE_EQ(evaluate("1E200+1", &error), 1e200);
    EXPECT_EQ(error, EXPR_OK);
}

TEST(ExprEvaluate, GroupLimit) {
    // Joins n copies of (1) with +, so n = 3 gives (1)+(1)+(1) and the value equals the number of
    // groups. One group more than kExprMaxGroups is reported as unbalanced.
    auto groups = [](int n) {
        std::string text = "(1)";
        for (int i = 1; i < n; ++i) text += "+(1)";
        return text;
    };
    int error = -1;
    EXPECT_EQ(evaluate(groups(kExprMaxGroups), &error), kExprMaxGroups);
    EXPECT_EQ(error, EXPR_OK);
    EXPECT_EQ(evaluate(groups(kExprMaxGroups + 1), &error), KV_PARSE_FAILED);
    EXPECT_EQ(error, EXPR_UNBALANCED);
}

TEST(ExprSteps, NormalizeAndNumbers) {
    // Normalising upper-cases the text, drops the spaces and shortens SQRT to SQR.
    std::string t = "sqrt( 2 ) * Sqrt 3";
    expr_normalize(t);
    EXPECT_EQ(t, "SQR(2)*SQR3");

    EXPECT_DOUBLE_EQ(expr_number_value("1.5E-3"), 0.0015);
    EXPECT_DOUBLE_EQ(expr_number_value("2E"), 2);
    EXPECT_DOUBLE_EQ(expr_number_value("7"), 7);

    int error = EXPR_OK;
    // expr_scan_number returns how many characters make up the number, 6 for 1.5E-3, or 0 when no
    // number starts there. A lone dot consumes 1 character and sets the bad-number code.
    EXPECT_EQ(expr_scan_number("1.5E-3*2", &error), 6u);
    EXPECT_EQ(error, EXPR_OK);
    EXPECT_EQ(expr_scan_number("SIN", &error), 0u);
    EXPECT_EQ(expr_scan_number(".", &error), 1u);
    EXPECT_EQ(error, EXPR_BAD_NUMBER);
}

TEST(ExprSteps, FlatEvaluationWritesTrimmedText) {
    int error = -1;
    // expr_evaluate_flat returns the value as text with no trailing zeros, or an empty string with
    // the error code set.
    EXPECT_EQ(expr_evaluate_flat("1/4+2", &error), "2.25");
    EXPECT_EQ(error, EXPR_OK);
    EXPECT_EQ(expr_evaluate_flat("7", &error), "7");
    EXPECT_EQ(expr_evaluate_flat("-0.5+1", &error), "0.5");
    EXPECT_EQ(expr_evaluate_flat("*2", &error), "");
    EXPECT_EQ(error, EXPR_SYNTAX);
}

}  // namespace KV_FILE_ID
