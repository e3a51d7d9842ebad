// Value texts of dimensions: tolerance texts and the room the main text
// leaves for them, and the layout of the six text items with their box,
// checked against the text engine's own measurements.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "dimensions/dimension_accessors.h"
#include "dimensions/dimension_display.h"
#include "dimensions/dimension_table.h"
#include "dimensions/dimension_text.h"
#include "model/drawing_units.h"
#include "ogl2/services_used.h"
#include "test_document.h"

namespace KV_FILE_ID {
using namespace kvtest;

// Checks how a dimension's value text is composed and laid out, against the 2D text engine's own
// measurements. measure asks text2d_measure for the extent of a string in Arial at a given height
// and alignment code. The fixture builds one dimension in a millimetre document with a fixed text
// height, distance and tolerance factors. compose runs dim_value_text for the tolerance mode and
// the upper, lower, main and unpadded texts. layout runs dim_text_layout at a fixed anchor and
// angle and returns the display cache it fills, and the expected offsets are rebuilt from
// measurements and those factors.
struct Extent {
    double left, right, bottom, top;
};

// The code is passed straight through. The tests use 15 for the main text's left edge and height,
// 12 for the value's right edge and top, and 1 for tolerance extents.
Extent measure(const std::string& text, double height, int code) {
    DrawTextSpec spec{};
    spec.text = text.c_str();
    spec.font = "Arial";
    spec.height = height;
    spec.alignment = code;
    spec.pen = 1;
    TextExtent e{};
    text2d_measure(&spec, &e);
    return {e.left, e.right, e.bottom, e.top};
}

class DimensionText : public ::testing::Test {
protected:
    StartedDocument d;
    int n = 0;
    const double h = 3.5;
    // Text position 1 with distance 1.0 is why an unstacked value sits at offset_v 1.0. Factors
    // 0.8 and 0.7 set the heights of the single and stacked tolerance texts relative to 3.5.
    void SetUp() override {
        d->unit_decimals = 2;  // a millimetre document
        n = dim_add(d.d);
        dim_set_type(d.d, n, 1, 0);
        dim_set_plane(d.d, n, 1, 0);
        dim_set_font_name(d.d, n, "Arial", 0);
        dim_set_text_height(d.d, n, h, 0);
        dim_set_text_width_ratio(d.d, n, 0.0, 0);
        dim_set_in_object_units(d.d, n, 0, 0);
        dim_set_text_position(d.d, n, 1.0, 1, 0, 0);
        dim_set_tolerance_factor1(d.d, n, 0.8, 0);
        dim_set_tolerance_factor2(d.d, n, 0.7, 0);
        dim_set_architectural_factor(d.d, n, 0.8, 0);
    }
    struct Texts {
        int mode;
        std::string upper, lower, main, unpadded;
    };
    // Buffers are sized by the library's constants. raised may be null, meaning no raised digits.
    Texts compose(const char* value, const char* raised = nullptr) {
        Texts t{};
        char upper[kDimToleranceTextSize], lower[kDimToleranceTextSize];
        char main[kDimMainTextSize], unpadded[kDimMainTextSize];
        dim_value_text(d.d, n, value, &t.mode, upper, lower, main, unpadded, raised, 0);
        t.upper = upper, t.lower = lower, t.main = main, t.unpadded = unpadded;
        return t;
    }
    const DimensionDisplayCache& layout(const char* value, const char* raised = nullptr,
                                        int code = 15) {
        const double anchor[3] = {10.0, 0.0, 20.0};
        EXPECT_EQ(dim_text_layout(d.d, DimensionKey{0, 0, n, 0}, anchor, value, raised, 30.0, 0.0,
                                  code, 1, 1, 0),
                  0);
        return *dim_display_cache(d.d, 0, n);
    }
    // Scale for sheet 0 from layout measures to drawing units. Width, height and box are
    // multiplied by it; item offsets are not.
    double factor() { return unit_viewport_scale_factor(*d.d, 0, 0, 0); }
};

TEST_F(DimensionText, TolerancesAndTheRoomLeftForThem) {
    // Equal plus and minus give mode 1 with ± in the upper text; the minus is kept as a magnitude,
    // so -0.1 equals 0.1. Unequal ones give mode 2 with +plus and -minus, where a zero shows as +0
    // or -0, and 0.12345 rounds to 0.1235. The unpadded text keeps the text before but drops the
    // padding and the text after.
    const struct Case {
        double plus, minus;
        const char *before, *after, *raised;
        int mode;
        const char *upper, *lower, *main, *unpadded;
    } cases[] = {
        {0.1, 0.1, "", "", nullptr, 1,
         "\xC2\xB1"
         "0.1",
         "", "100", "100"},
        // 4 characters (not 5 bytes) of tolerance give int(4.8) = 4 blanks,
        // one more, and the one before the text after.
        {0.1, -0.1, "", "mm", nullptr, 1,
         "\xC2\xB1"
         "0.1",
         "", "100      mm", "100"},
        {0.2, 0, "", "", nullptr, 2, "+0.2", "-0", "100", "100"},
        {0, 0.25, "A", "B", nullptr, 2, "+0", "-0.25", "A 100        B", "A 100"},
        {0.12345, 0, "", "", nullptr, 2, "+0.1235", "-0", "100", "100"},
        {0, 0, "", "mm", nullptr, 0, "", "", "100 mm", "100"},
        {0, 0, "\xC3\x98", "", nullptr, 0, "", "", "\xC3\x98 100", "\xC3\x98 100"},
        {0, 0, "", "x", "12", 0, "", "", "100   x", "100"},
    };
    // In the A/B case, the five characters of -0.25 give int(1.2 × 5) = 6 blanks, plus one more
    // and one before B: eight in all. The raised 12 adds one blank per character, then one before
    // x.
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.plus << "/" << c.minus << " " << c.after);
        dim_set_tolerance_plus(d.d, n, c.plus, 0);
        dim_set_tolerance_minus(d.d, n, c.minus, 0);
        dim_set_text_before(d.d, n, c.before, 0);
        dim_set_text_after(d.d, n, c.after, 0);
        const Texts t = compose("100", c.raised);
        EXPECT_EQ(t.mode, c.mode);
        EXPECT_EQ(t.upper, c.upper);
        EXPECT_EQ(t.lower, c.lower);
        EXPECT_EQ(t.main, c.main);
        EXPECT_EQ(t.unpadded, c.unpadded);
    }
}

TEST_F(DimensionText, APlusMinusToleranceFollowsTheValue) {
    dim_set_tolerance_plus(d.d, n, 0.1, 0);
    dim_set_tolerance_minus(d.d, n, 0.1, 0);
    const DimensionDisplayCache& c = layout("100");
    // Code 15 gives the left edge the value is shifted by; code 12 below gives its right edge and
    // top.
    const Extent main = measure("100", h, 15);
    ASSERT_GT(main.right - main.left, 0.0);
    const DimensionTextItem& value = c.texts[0];
    EXPECT_EQ(value.present, 1);
    EXPECT_EQ(std::string(value.text), "100");
    EXPECT_DOUBLE_EQ(value.offset_u, main.left);
    EXPECT_DOUBLE_EQ(value.offset_v, 1.0);  // the text distance
    // The value is drawn with alignment 12 after that shift.
    EXPECT_EQ(value.alignment, 12);
    EXPECT_DOUBLE_EQ(value.anchor[0], 10.0);
    EXPECT_DOUBLE_EQ(value.anchor[2], 20.0);
    // Every item carries the layout angle, even the absent text below at index 5.
    EXPECT_DOUBLE_EQ(c.texts[5].angle, 30.0);
    // Width and height are the layout's measures of the main text times factor().
    EXPECT_NEAR(c.text_width, (main.right - main.left) * factor(), 1e-9);
    EXPECT_NEAR(c.text_height, main.top * factor(), 1e-9);

    const DimensionTextItem& tolerance = c.texts[2];
    EXPECT_EQ(tolerance.present, 1);
    EXPECT_EQ(std::string(tolerance.text),
              "\xC2\xB1"
              "0.1");
    EXPECT_DOUBLE_EQ(tolerance.height, 0.8 * h);
    const Extent value12 = measure("100", h, 12);
    // The ± text starts at the value's right edge. Its top sits 0.6 of its own height (0.6 × 0.8 ×
    // 3.5) below the value's top.
    EXPECT_DOUBLE_EQ(tolerance.offset_u, main.left + value12.right);
    EXPECT_DOUBLE_EQ(tolerance.offset_v, 1.0 + value12.top - 0.6 * 0.8 * h);
    // With no raised digits, stacked tolerances or text below, items 1, 3, 4 and 5 stay absent.
    for (int i : {1, 3, 4, 5}) EXPECT_EQ(c.texts[i].present, 0) << i;

    // The box: every item's extent at its offsets, 5 % of the main text
    // beyond on every side, rotated by nothing and moved to the anchor.
    const double f = factor();
    const Extent tol = measure(tolerance.text, 0.8 * h, 1);
    const double min_u = std::min(value12.left + main.left, tol.left + tolerance.offset_u) * f;
    const double max_u = std::max(value12.right + main.left, tol.right + tolerance.offset_u) * f;
    const double min_v = std::min(1.0 + value12.bottom, tol.bottom + tolerance.offset_v) * f;
    const double max_v = std::max(1.0 + value12.top, tol.top + tolerance.offset_v) * f;
    EXPECT_NEAR(c.text_box[0][0], 10.0 + min_u - 0.05 * c.text_width, 1e-9);
    EXPECT_NEAR(c.text_box[0][1], 20.0 + min_v - 0.05 * c.text_height, 1e-9);
    EXPECT_NEAR(c.text_box[2][0], 10.0 + max_u + 0.05 * c.text_width, 1e-9);
    EXPECT_NEAR(c.text_box[2][1], 20.0 + max_v + 0.05 * c.text_height, 1e-9);
    // Corners run lower-left, lower-right, upper-right, upper-left, so 1 and 3 share the extremes
    // found at 0 and 2.
    EXPECT_DOUBLE_EQ(c.text_box[1][0], c.text_box[2][0]);
    EXPECT_DOUBLE_EQ(c.text_box[3][1], c.text_box[2][1]);
}

TEST_F(DimensionText, StackedTolerancesRaiseTheValue) {
    dim_set_tolerance_plus(d.d, n, 0.2, 0);
    dim_set_tolerance_minus(d.d, n, 0.0, 0);
    dim_set_text_below(d.d, n, "below", 0);
    const DimensionDisplayCache& c = layout("100");
    const Extent main = measure("100", h, 15);
    const Extent value12 = measure("100", h, 12);
    const double dist = 0.7 * main.top * 0.2;  // 0.14 of its measured height
    // With stacked tolerances, the value rises by that distance instead of sitting at the text
    // distance 1.0.
    EXPECT_DOUBLE_EQ(c.texts[0].offset_v, dist);
    // Mode 2 uses items 3 and 4 and leaves item 2, the single tolerance, absent.
    EXPECT_EQ(c.texts[2].present, 0);
    EXPECT_EQ(std::string(c.texts[3].text), "+0.2");
    EXPECT_EQ(std::string(c.texts[4].text), "-0");
    for (int i : {3, 4}) {
        EXPECT_DOUBLE_EQ(c.texts[i].height, 0.7 * h);
        EXPECT_DOUBLE_EQ(c.texts[i].offset_u, main.left + value12.right);
        EXPECT_EQ(c.texts[i].alignment, 1);
    }
    // The upper line is placed like a single tolerance but from the raised value. The lower line
    // sits 0.5 × 3.5 below the raised origin.
    EXPECT_DOUBLE_EQ(c.texts[3].offset_v, dist + value12.top - 0.6 * 0.8 * h);
    EXPECT_DOUBLE_EQ(c.texts[4].offset_v, dist - 0.5 * h);
    // The text below is centred under the main text.
    EXPECT_EQ(std::string(c.texts[5].text), "below");
    EXPECT_EQ(c.texts[5].alignment, 6);
    EXPECT_DOUBLE_EQ(c.texts[5].offset_u, (main.left + main.right) / 2.0);
    // Its offset drops 0.6 × 0.8 × 3.5 below the raised origin.
    EXPECT_DOUBLE_EQ(c.texts[5].offset_v, dist - 0.6 * 0.8 * h);
}

TEST_F(DimensionText, RaisedDigitsStandAfterTheValueAndBeforeTheTolerances) {
    dim_set_tolerance_plus(d.d, n, 0.5, 0);
    dim_set_tolerance_minus(d.d, n, 0.5, 0);
    const DimensionDisplayCache& c = layout("3'4", "1/2");
    // The main text carries three blanks, one per raised character, so its extent includes them.
    // The raised text is placed after the unpadded 3'4.
    const Extent main = measure("3'4   ", h, 15);
    const Extent value12 = measure("3'4", h, 12);
    const Extent raised = measure("1/2", 0.8 * h, 12);
    EXPECT_EQ(std::string(c.texts[0].text), "3'4   ");
    EXPECT_EQ(std::string(c.texts[1].text), "1/2");
    EXPECT_DOUBLE_EQ(c.texts[1].height, 0.8 * h);
    EXPECT_DOUBLE_EQ(c.texts[1].offset_u, main.left + value12.right);
    // Raised digits sit lower than a tolerance: 0.7 rather than 0.6 of 0.8 × 3.5 below the value's
    // top.
    EXPECT_DOUBLE_EQ(c.texts[1].offset_v, 1.0 + value12.top - 0.7 * 0.8 * h);
    // The tolerance moves right by the width of the raised text.
    EXPECT_DOUBLE_EQ(c.texts[2].offset_u, main.left + value12.right + (raised.right - raised.left));
}

TEST_F(DimensionText, MirroredBoxesAndNoCache) {
    const DimensionDisplayCache& plain = layout("100");
    double box[4][2];
    // The box is copied because the next layout refills the same cache.
    std::copy(&plain.text_box[0][0], &plain.text_box[0][0] + 8, &box[0][0]);
    const double anchor[3] = {10.0, 0.0, 20.0};
    // Mirrored in u and v about the anchor.
    ASSERT_EQ(dim_text_layout(d.d, DimensionKey{0, 0, n, 0}, anchor, "100", nullptr, 0.0, 0.0, 15,
                              1, 1, 1),
              0);
    const DimensionDisplayCache& c = *dim_display_cache(d.d, 0, n);
    // After mirroring, the lower-left corner is the upper-right corner from before, negated about
    // (10, 20).
    EXPECT_NEAR(c.text_box[0][0] - 10.0, -(box[2][0] - 10.0), 1e-9);
    EXPECT_NEAR(c.text_box[0][1] - 20.0, -(box[2][1] - 20.0), 1e-9);
    // A key that names no dimension has no cache to fill.
    EXPECT_EQ(dim_text_layout(d.d, DimensionKey{0, 0, n + 1, 0}, anchor, "1", nullptr, 0.0, 0.0, 15,
                              1, 1, 0),
              -1);
}

}  // namespace KV_FILE_ID
