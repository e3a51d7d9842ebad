// The hand-written decimal scanner.
#include "foundation/number_text.h"

#include <gtest/gtest.h>

namespace KV_FILE_ID {

// parse_decimal reads an optional sign, spaces after it, digits and one point or comma, then stops
// at the first other character. A second point, a slash or an exponent ends the number; a leading
// tab or letters give 0.
TEST(ParseDecimal, Table) {
    struct Case {
        const char* text;
        double expected;
    } cases[] = {
        {" - 12,75x", -12.75},
        {"+ 3.5", 3.5},
        {"24.12.2015", 24.12},
        {"12/24", 12.0},
        {"abc", 0.0},
        {"", 0.0},
        {"-", 0.0},
        {".5", 0.5},
        {"7.", 7.0},
        {"1e3", 1.0},
        {"\t5", 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_DOUBLE_EQ(parse_decimal(c.text), c.expected);
    }
    EXPECT_EQ(parse_decimal(nullptr), 0.0);
    // The tenth decimal still weighs 1e-10.
    EXPECT_NEAR(parse_decimal("1.1234567891") - parse_decimal("1.123456789"), 1e-10, 1e-15);
}

}  // namespace KV_FILE_ID
