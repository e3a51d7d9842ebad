// Dimension names taken apart: variables, queries with counts, names shown
// with or in place of the value, value lists, fixed and arc markers; and
// whether a project asks for values.
#include <gtest/gtest.h>

#include <string>

#include "dimensions/dimension_names.h"
#include "dimensions/dimension_accessors.h"
#include "dimensions/dimension_geometry.h"
#include "dimensions/dimension_text.h"
#include "dimensions/dimension_table.h"
#include "foundation/number_text.h"
#include "model/drawing_units.h"
#include "model/services_used.h"
#include "test_document.h"

namespace KV_FILE_ID {
using namespace kvtest;

// Every output is preset to -1 or "x" so a test can tell a written value from one the parser left
// untouched.
struct Parsed {
    int asks = -1, kind = -1, has_variable = -1, count = -1, value_count = -1;
    char name[kDimNameSize] = "x";
    char variable[kDimNameSize] = "x";
    char expression[kDimNameSize] = "x";
    char values[49][25] = {};
};

// One type-1 dimension per test; each case overwrites its formula text and reparses it.
class DimensionNames : public ::testing::Test {
protected:
    StartedDocument d;
    int dim = 0;
    void SetUp() override {
        dim = dim_add(d.d);
        dim_set_type(d.d, dim, 1, 0);
        dim_set_plane(d.d, dim, 1, 0);
    }
    // factor scales the values of a bracketed list before they are formatted; the parser is
    // expected to return 1 for every text here.
    Parsed parse(const char* text, double factor = 1.0) {
        dim_set_formula_text(d.d, dim, text, 0);
        Parsed p;
        EXPECT_EQ(projfile_parse_dimension_name(d.d, dim, factor, &p.asks, &p.kind, &p.has_variable,
                                                p.name, p.variable, &p.count, &p.value_count,
                                                p.values, p.expression),
                  1);
        return p;
    }
};

TEST_F(DimensionNames, EachFormOfNameIsTakenApart) {
    struct Case {
        const char* text;
        int asks, kind, count;
        const char* name;
        const char* variable;
        int fixed, arc;
    } cases[] = {
        {"", 0, 0, 1, "", "", 0, 0},
        {"?Width/3", 1, 0, 3, "Width", "", 0, 0},
        {"?Depth/0", 1, 0, 1, "Depth", "", 0, 0},
        {"Width?", 0, 2, 1, "Width?", "", 0, 0},
        {"!Height", 0, 1, 1, "Height", "", 0, 0},
        {"*Depth", 0, 2, 1, "*Depth", "", 0, 0},
        {"!*Depth", 0, 1, 1, "*Depth", "", 0, 0},
        {"fixA", 0, 0, 1, "fixA", "", 1, 0},
        {"Arc1", 0, 0, 1, "Arc1", "", 0, 1},
        {"$W$", 0, 0, 1, "", "W", 0, 0},
        {"  Door$Wd$ ", 0, 2, 1, "Door", "Wd", 0, 0},
        {"??Len", 1, 1, 1, "Len", "", 0, 0},
        {"?{a}", 1, 0, 1, "?a}", "", 0, 0},
        {"A(", 0, 2, 1, "A", "", 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const Parsed p = parse(c.text);
        EXPECT_EQ(p.asks, c.asks);
        EXPECT_EQ(p.kind, c.kind);
        EXPECT_EQ(p.count, c.count);
        EXPECT_STREQ(p.name, c.name);
        EXPECT_STREQ(p.variable, c.variable);
        // has_variable must be 1 exactly when the expected variable text is non-empty.
        EXPECT_EQ(p.has_variable, c.variable[0] ? 1 : 0);
        EXPECT_EQ(p.value_count, 0);
        EXPECT_EQ(projfile_dimension_name_is_fixed(d.d, dim), c.fixed);
        EXPECT_EQ(projfile_dimension_name_is_arc(d.d, dim), c.arc);
        EXPECT_EQ(projfile_dimension_name_asks_value(d.d, dim), c.asks);
    }
}

TEST_F(DimensionNames, AListOfValuesIsEvaluatedInTheDocumentUnit) {
    // With factor 2 the list 10,20,30 comes back as 20, 40 and 60 formatted in the document unit;
    // slot 0 holds the name, so the three values sit in slots 1 to 3.
    Parsed p = parse("Holes(10,20,30)", 2.0);
    EXPECT_EQ(p.kind, 2);
    EXPECT_STREQ(p.name, "Holes");
    EXPECT_STREQ(p.expression, "10,20,30");
    ASSERT_EQ(p.value_count, 3);
    EXPECT_STREQ(p.values[0], "Holes");
    const int decimals = unit_kind(*d.d);
    EXPECT_STREQ(p.values[1], format_length(*d.d, 20.0, decimals, 0, 0));
    EXPECT_STREQ(p.values[2], format_length(*d.d, 40.0, decimals, 0, 0));
    EXPECT_STREQ(p.values[3], format_length(*d.d, 60.0, decimals, 0, 0));

    // A bracket that ends the name holds no values; an unreadable list
    // none either; a list without its ")" runs to the end.
    for (const char* text : {"A(", "B(abc)", "C(5"}) {
        SCOPED_TRACE(text);
        p = parse(text);
        EXPECT_EQ(p.kind, 2);
        // Only "C(5" yields a value, and since it is the last text the expression checked after
        // the loop is its "5".
        EXPECT_EQ(p.value_count, std::string(text) == "C(5" ? 1 : 0);
    }
    EXPECT_STREQ(p.expression, "5");

    // Outputs that are not wanted may be left out.
    dim_set_formula_text(d.d, dim, "?Q(1,2)", 0);
    int asks = 0;
    // Every output except asks is null, and the call must still succeed and fill asks.
    EXPECT_EQ(projfile_parse_dimension_name(d.d, dim, 1.0, &asks, nullptr, nullptr, nullptr,
                                            nullptr, nullptr, nullptr, nullptr, nullptr),
              1);
    EXPECT_EQ(asks, 1);
}

TEST_F(DimensionNames, PartsOfTheName) {
    char out[kDimNameSize];
    struct Case {
        const char* text;
        int variable;
        const char* variable_text;
        int query;
        const char* query_text;
        int bang;
        const char* bang_text;
    } cases[] = {
        {"", 0, "", 0, "", 0, ""},       {"ab$cd$ef", 3, "cd", 0, "ab$cd$ef", 0, "ab$cd$ef"},
        {"$$", 0, "", 0, "$$", 0, "$$"}, {"!x?y?z", 0, "", 2, "z", 1, "x?y?z"},
        {"y?", 0, "", 0, "y?", 0, "y?"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        dim_set_formula_text(d.d, dim, c.text, 0);
        // Where a text lacks the part asked for, the call returns 0 and out holds the whole text,
        // except for the variable, which comes back empty.
        EXPECT_EQ(projfile_dimension_name_variable(d.d, dim, out), c.variable);
        EXPECT_STREQ(out, c.variable_text);
        EXPECT_EQ(projfile_dimension_name_query(d.d, dim, out), c.query);
        EXPECT_STREQ(out, c.query_text);
        EXPECT_EQ(projfile_dimension_name_bang(d.d, dim, out), c.bang);
        EXPECT_STREQ(out, c.bang_text);
    }
}

// The value text a name leaves: blank names (empty or only white space)
// keep the value and its raised digits, a name shown with the value comes
// before it, a name of its own replaces both.
TEST_F(DimensionNames, ANameKeepsPrefixesOrReplacesTheValueText) {
    struct Case {
        const char* name;
        int answer;
        const char* text;
        const char* raised;
    } cases[] = {
        {"", 0, "1250", "5"},
        {" \t ", 0, "1250", "5"},
        {"!Height", 0, "Height=1250", "5"},
        {"!*Depth", 0, "Depth=1250", "5"},
        {"Width", 1, "Width", ""},
        {"  Side  ", 1, "Side", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        dim_set_formula_text(d.d, dim, c.name, 0);
        // Each case starts from the value text "1250" with raised digits "5", so the result shows
        // whether the name kept, prefixed or replaced them.
        char text[kDimMainTextSize] = "1250";
        char raised[kLengthDigitBytes] = "5";
        // The call returns 1 only when the name replaces the value, which also clears the raised
        // digits.
        EXPECT_EQ(dim_name_value_text(d.d, dim, 1.0, text, kDimMainTextSize, raised), c.answer);
        EXPECT_STREQ(text, c.text);
        EXPECT_STREQ(raised, c.raised);
    }
}

}  // namespace KV_FILE_ID
