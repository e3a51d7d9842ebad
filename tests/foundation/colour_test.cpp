/*
 * Checks the RGB/HSL conversions with known values for pure red and a near grey, with round trips
 * of twelve colours through both the double and the float versions, and with HSL inputs that land
 * on blue and on grey. Every channel lies in 0 to 1, and the hue is a fraction of a turn, so 2/3
 * is blue.
 */
#include "foundation/colour.h"

#include <gtest/gtest.h>

TEST(Colour, RgbToHslOfPureRedAndNearGrey) {
    double h, s, l;
    color_rgb_to_hsl(&h, &s, &l, 1, 0, 0);
    EXPECT_DOUBLE_EQ(h, 0);
    EXPECT_DOUBLE_EQ(s, 1);
    EXPECT_DOUBLE_EQ(l, 0.5);
    // Blue exceeds the other channels by only 0.0005, yet hue and saturation must come out exactly
    // zero, while lightness is still the mean of the largest and smallest channel: (0.5 + 0.5005)
    // / 2 = 0.50025.
    color_rgb_to_hsl(&h, &s, &l, 0.5, 0.5, 0.5005);
    EXPECT_EQ(h, 0);
    EXPECT_EQ(s, 0);
    EXPECT_NEAR(l, 0.50025, 1e-12);
}

TEST(Colour, RoundTripsThroughHslInBothPrecisions) {
    struct Case {
        double r, g, b;
    };
    const Case cases[] = {{1, 0, 0},       {0, 1, 0},        {0, 0, 1},       {1, 1, 0},
                          {0, 1, 1},       {1, 0, 1},        {0.2, 0.4, 0.6}, {0.9, 0.1, 0.3},
                          {0.75, 0.25, 0}, {0.1, 0.8, 0.75}, {0.3, 0.3, 0.9}, {0.95, 0.9, 0.2}};
    for (const Case& c : cases) {
        double h, s, l, r, g, b;
        color_rgb_to_hsl(&h, &s, &l, c.r, c.g, c.b);
        color_hsl_to_rgb(&r, &g, &b, h, s, l);
        EXPECT_NEAR(r, c.r, 1e-9) << c.r << " " << c.g << " " << c.b;
        EXPECT_NEAR(g, c.g, 1e-9);
        EXPECT_NEAR(b, c.b, 1e-9);
        float hf, sf, lf, rf, gf, bf;
        // The float pair is held only to 1e-5 instead of 1e-9, since single precision keeps about
        // seven digits.
        color_rgb_to_hsl_f(&hf, &sf, &lf, float(c.r), float(c.g), float(c.b));
        color_hsl_to_rgb_f(&rf, &gf, &bf, hf, sf, lf);
        EXPECT_NEAR(rf, c.r, 1e-5);
        EXPECT_NEAR(gf, c.g, 1e-5);
        EXPECT_NEAR(bf, c.b, 1e-5);
    }
}

TEST(Colour, HslSectorsGiveTheTextbookColours) {
    double r, g, b;
    color_hsl_to_rgb(&r, &g, &b, 2.0 / 3.0, 1, 0.5);  // blue
    EXPECT_NEAR(r, 0, 1e-12);
    EXPECT_NEAR(g, 0, 1e-12);
    EXPECT_NEAR(b, 1, 1e-12);
    // With saturation 0 the hue of 0.5 has no effect, and each channel equals the lightness.
    color_hsl_to_rgb(&r, &g, &b, 0.5, 0, 0.25);  // grey keeps its lightness
    EXPECT_DOUBLE_EQ(r, 0.25);
    EXPECT_DOUBLE_EQ(g, 0.25);
    EXPECT_DOUBLE_EQ(b, 0.25);
}
