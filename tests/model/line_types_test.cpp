/*
 * Checks the line-type table: the ten built-in entries, the fallback to Solid for numbers out of
 * range, pattern lengths under the global scale, types added by appending, and the rasterizer that
 * spreads one pattern period over a given pixel count. Each test works on a table rebuilt at scale
 * 0.5. The raster helper collects coverage per pixel through the callback form of the rasterizer.
 * The bit callback writes into a byte row instead.
 */
#include "model/line_types.h"

#include <gtest/gtest.h>

#include <numeric>
#include <vector>

namespace KV_FILE_ID {

// The table, its scale and any appended types are module state, so the fixture frees and rebuilds
// them around every test.
class LineTypes : public ::testing::Test {
protected:
    void SetUp() override {
        // Freeing first drops types appended by an earlier test before the scale is set and the
        // built-ins are rebuilt.
        linetype_table_free();
        linetype_set_scale(0.5);
        linetype_table_init();
    }
    void TearDown() override { linetype_table_free(); }
};

// Every pixel starts at -1, so a pixel the rasterizer never reports stays visibly -1. The callback
// gets the vector back through the opaque pointer and stores coverage c at pixel p.
std::vector<double> raster(int type, int pixels, int minimum) {
    std::vector<double> out(static_cast<size_t>(pixels), -1.0);
    linetype_rasterize(type, pixels, &out, minimum, [](void* t, int p, double c) {
        (*static_cast<std::vector<double>*>(t))[static_cast<size_t>(p)] = c;
    });
    return out;
}

TEST_F(LineTypes, BuiltInTableAndOutOfRangeNumbers) {
    EXPECT_EQ(doc_linetype_count(), 10);
    EXPECT_EQ(linetype_entry(1).name, "Solid");
    EXPECT_EQ(linetype_entry(3).name, "Dash Dot");
    EXPECT_EQ(linetype_entry(10).name, "Lt 10");
    EXPECT_EQ(linetype_entry(10).pattern, "---- . -- . ----");
    // Zero, negative and too-large numbers all fall back to the Solid entry with one dash.
    for (int t : {0, -3, 11, 15, 20}) {
        EXPECT_EQ(linetype_entry(t).name, "Solid") << t;
        EXPECT_EQ(linetype_dash_count(t), 1) << t;
    }
    EXPECT_EQ(linetype_dash_count(5), 6);
    EXPECT_DOUBLE_EQ(linetype_dash_length(2, 0), 8.5);
    // Dashes has only the dashes 8.5 and 4, so an index past them answers 1.0.
    EXPECT_DOUBLE_EQ(linetype_dash_length(2, 7), 1.0);
    EXPECT_DOUBLE_EQ(linetype_texture(4).scale, 1.0);
}

TEST_F(LineTypes, PatternLength) {
    EXPECT_DOUBLE_EQ(doc_linetype_pattern_length(3), 12.5);  // the dot does not count
    EXPECT_DOUBLE_EQ(doc_linetype_pattern_length(1), 0.5);
    // Pattern lengths follow the scale: Dashes sums 8.5 + 4 = 12.5, and at scale 2.0 that gives
    // 25.0.
    linetype_set_scale(2.0);
    EXPECT_DOUBLE_EQ(doc_linetype_pattern_length(2), 25.0);
}

TEST_F(LineTypes, TypeWithoutLengthsAnswersOnePerDash) {
    // A new type is numbered one past the count and has no lengths, so its pattern length is 0 and
    // each dash reads as 1.0.
    const int n = linetype_append();
    ASSERT_EQ(n, 11);
    EXPECT_EQ(doc_linetype_count(), 11);
    EXPECT_DOUBLE_EQ(linetype_dash_length(n, 0), 1.0);
    EXPECT_DOUBLE_EQ(doc_linetype_pattern_length(n), 0.0);
    // Setting the count back to 10 drops the appended type again.
    linetype_set_count(10);
    EXPECT_EQ(doc_linetype_count(), 10);
}

TEST_F(LineTypes, AppendGrowsPast64) {
    // Each append answers the next number in turn, and the built-ins stay readable after the table
    // grows past 64 entries.
    for (int i = 11; i <= 200; ++i) ASSERT_EQ(linetype_append(), i);
    EXPECT_EQ(linetype_entry(3).name, "Dash Dot");
    EXPECT_EQ(linetype_entry(200).dash_count, 0);
}

TEST_F(LineTypes, SolidOrTooFewPixelsIsFullCoverage) {
    struct Case {
        int type, pixels, minimum;
    };
    // Solid, the out-of-range 15, and patterns whose period cannot be shown in so few pixels (type
    // 5 over 11, type 3 over 7) all come out fully covered.
    for (const Case c :
         {Case{1, 50, 2}, Case{1, 1, 2}, Case{5, 11, 2}, Case{3, 7, 2}, Case{15, 30, 2}}) {
        const std::vector<double> r = raster(c.type, c.pixels, c.minimum);
        for (double v : r) EXPECT_EQ(v, 1.0) << c.type << " over " << c.pixels;
    }
}

TEST_F(LineTypes, DotIsWidenedFromTheGapOnBothSides) {
    // With a minimum of 2, the dot of type 6 takes pixels 0 and 1, and the rest of the 100 pixels
    // stays clear.
    const std::vector<double> r = raster(6, 100, 2);
    EXPECT_EQ(r[0], 1.0);
    EXPECT_EQ(r[1], 1.0);
    for (size_t i = 2; i < r.size(); ++i) EXPECT_EQ(r[i], 0.0) << i;
}

TEST_F(LineTypes, DashesCoverTheirShareAndEveryPixelIsSet) {
    // Dashes over 50 pixels: 8.5 / 12.5 of the period drawn.
    const std::vector<double> r = raster(2, 50, 2);
    for (double v : r) {
        EXPECT_GE(v, 0.0);
        EXPECT_LE(v, 1.0);
    }
    // 50 pixels × 8.5 / 12.5 = 34 pixels' worth of coverage.
    EXPECT_NEAR(std::accumulate(r.begin(), r.end(), 0.0), 34.0, 1e-9);
    // Dash Dot Dot: the two dots each get at least two pixels' worth.
    const std::vector<double> d = raster(5, 100, 2);
    const double drawn = std::accumulate(d.begin(), d.end(), 0.0);
    // 17 of 27.5 units drawn over 100 pixels, plus 4 for the two dots raised to two pixels each.
    EXPECT_NEAR(drawn, 17.0 / 27.5 * 100 + 4.0, 1e-6);
}

TEST_F(LineTypes, BitCallbackClearsCoveredPixels) {
    // Every byte starts at 7, so any byte the callback writes shows up: covered pixels become 0
    // and gap pixels become 1.
    std::vector<uint8_t> bits(40, 7);
    linetype_rasterize(2, 40, bits.data(), 2, linetype_bit_callback);
    EXPECT_EQ(bits[0], 0);
    EXPECT_EQ(bits[39], 1);
    EXPECT_EQ(linetype_pattern_brush(2, 0.0, 2), nullptr);  // no width
}

TEST(LineTypeRecords, ClearSixteenBytes) {
    // The fifth word sits past the 16 bytes and must survive the clear.
    uint32_t words[5] = {1, 2, 3, 4, 5};
    doc_clear_16_bytes(words);
    EXPECT_EQ(words[0] + words[1] + words[2] + words[3], 0u);
    EXPECT_EQ(words[4], 5u);
}

}  // namespace KV_FILE_ID
