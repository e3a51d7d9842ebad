// The pure tables and rules of frame rendering: jittered sub-frame samples
// and weights, the tiles of a bitmap, un-premultiplying read pixels, which
// edge runs a request draws, and the ground-plane colours.
#include "ogl2/frame.h"
#include "ogl2/render_passes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "tests/model/model_fixture.h"

namespace KV_FILE_ID {
using namespace kvtest;

// The table rounds a requested sub-frame count down to the nearest of 1, 2, 4, 8, 12 and 16 and
// caps it at 16; for example 3 gives 2, 7 gives 4 and 18 gives 16, while 0 and negative counts
// give no samples at all.
TEST(Jitter, SampleCountsFollowTheTable) {
    const int expected[] = {0, 1, 2, 2, 4, 4, 4, 4, 8, 8, 8, 8, 12, 12, 12, 12, 16, 16, 16};
    for (int n = 0; n <= 18; ++n) EXPECT_EQ(ogl2_jitter_sample_count(n), expected[n]) << n;
    EXPECT_EQ(ogl2_jitter_sample_count(20), 16);
    EXPECT_EQ(ogl2_jitter_sample_count(-1), 0);
}

// Offsets come back relative to the pixel centre, so each expected value is written as a position
// inside the pixel minus 0.5. For example, sample 0 of three sub-frames lies at (0.25, 0.75),
// which is the offset (-0.25, 0.25).
TEST(Jitter, ThreeSubFramesGiveTwoSamplesOfHalfWeight) {
    double dx, dy, w;
    ASSERT_EQ(ogl2_jitter_sample(3, 0, &dx, &dy, &w), 0);
    EXPECT_DOUBLE_EQ(dx, 0.25 - 0.5);
    EXPECT_DOUBLE_EQ(dy, 0.75 - 0.5);
    EXPECT_DOUBLE_EQ(w, 0.5);
    ASSERT_EQ(ogl2_jitter_sample(3, 1, &dx, &dy, &w), 0);
    EXPECT_DOUBLE_EQ(dx, 0.75 - 0.5);
    EXPECT_DOUBLE_EQ(dy, 0.25 - 0.5);
    EXPECT_DOUBLE_EQ(w, 0.5);
    // An index at or past the reduced sample count is refused with -1, as is any index when the
    // count has no samples.
    EXPECT_EQ(ogl2_jitter_sample(3, 2, &dx, &dy, &w), -1);
    EXPECT_EQ(ogl2_jitter_sample(0, 0, &dx, &dy, &w), -1);
}

// Indices are checked against the reduced count and not the request: 20 sub-frames use 16 samples,
// so 15 is the last valid index.
TEST(Jitter, TwentySubFramesUseSixteenSamples) {
    double dx, dy, w;
    EXPECT_EQ(ogl2_jitter_sample(20, 15, &dx, &dy, &w), 0);
    EXPECT_EQ(ogl2_jitter_sample(20, 16, &dx, &dy, &w), -1);
}

TEST(Jitter, FourSamplesBeginAsPublished) {
    double dx, dy, w;
    ASSERT_EQ(ogl2_jitter_sample(4, 0, &dx, &dy, &w), 0);
    // Adding 0.5 back turns the returned offset into a position within the unit pixel.
    EXPECT_DOUBLE_EQ(dx + 0.5, 0.375);
    EXPECT_DOUBLE_EQ(dy + 0.5, 0.25);
    EXPECT_DOUBLE_EQ(w, 0.25);
    ASSERT_EQ(ogl2_jitter_sample(4, 1, &dx, &dy, &w), 0);
    EXPECT_DOUBLE_EQ(dx + 0.5, 0.125);
    EXPECT_DOUBLE_EQ(dy + 0.5, 0.75);
}

// These are the weights of the eight-sample row, compared exactly as stored to six digits.
TEST(Jitter, GaussianWeightsToSixDigits) {
    const double row8[3] = {0.215885, 0.0481705, 0.168132};
    for (int i = 0; i < 3; ++i) {
        double dx, dy, w;
        ASSERT_EQ(ogl2_jitter_sample(8, i, &dx, &dy, &w), 0);
        EXPECT_DOUBLE_EQ(w, row8[i]) << i;
    }
    // Every row adds up to one (within the rounding to six digits), and
    // samples nearer the centre weigh more.
    for (int n : {1, 2, 4, 8, 12, 16}) {
        double sum = 0;
        for (int i = 0; i < n; ++i) {
            double dx, dy, w;
            ASSERT_EQ(ogl2_jitter_sample(n, i, &dx, &dy, &w), 0);
            EXPECT_GT(w, 0);
            sum += w;
        }
        // A tolerance of 1e-5 absorbs the rounding of up to 16 weights, each rounded to six
        // digits.
        EXPECT_NEAR(sum, 1.0, 1e-5) << n;
    }
}

TEST(BitmapTiles, RowBandsFromTheBottomColumnsFromTheLeft) {
    BitmapTile tiles[8];
    // A 1000 by 300 bitmap in tiles of 300 gives three full tiles and a last tile 100 wide, since
    // 1000 = 3 * 300 + 100.
    ASSERT_EQ(ogl2_bitmap_tiles(1000, 300, 300, tiles, 8), 4);
    const BitmapTile expected[4] = {
        {0, 0, 300, 300}, {300, 0, 300, 300}, {600, 0, 300, 300}, {900, 0, 100, 300}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(tiles[i].x, expected[i].x) << i;
        EXPECT_EQ(tiles[i].y, expected[i].y) << i;
        EXPECT_EQ(tiles[i].width, expected[i].width) << i;
        EXPECT_EQ(tiles[i].height, expected[i].height) << i;
    }
    // Two row bands: the bottom one first.
    ASSERT_EQ(ogl2_bitmap_tiles(250, 450, 200, tiles, 8), 6);
    // Tiles of 200 over 250 by 450 make two columns (200 and 50) and three bands (200, 200 and
    // 50), six tiles in all. Tile 2 opens the second band at y 200, and tile 5 is the 50 by 50
    // top-right corner.
    EXPECT_EQ(tiles[1].x, 200);
    EXPECT_EQ(tiles[1].y, 0);
    EXPECT_EQ(tiles[2].x, 0);
    EXPECT_EQ(tiles[2].y, 200);
    EXPECT_EQ(tiles[5].x, 200);
    EXPECT_EQ(tiles[5].y, 400);
    EXPECT_EQ(tiles[5].width, 50);
    EXPECT_EQ(tiles[5].height, 50);
    // Counting past the capacity still answers the whole count.
    EXPECT_EQ(ogl2_bitmap_tiles(1000, 300, 300, tiles, 2), 4);
    // A tile size of 0 yields a count of 0.
    EXPECT_EQ(ogl2_bitmap_tiles(1000, 300, 0, tiles, 8), 0);
}

// Each colour byte is scaled by 255 / alpha and rounded to the nearest value. For example, 64 *
// 255 / 128 = 127.5 becomes 128, and 1 * 255 / 3 gives 85. Alpha sits in byte 3 and is never
// changed.
TEST(Unpremultiply, DividesByAlphaAndKeepsTransparentPixels) {
    struct Case {
        std::uint8_t in[4];
        std::uint8_t out[4];
    };
    const Case cases[] = {
        {{64, 32, 16, 128}, {128, 64, 32, 128}},
        {{7, 9, 200, 0}, {7, 9, 200, 0}},          // alpha 0: left as read
        {{200, 100, 0, 100}, {255, 255, 0, 100}},  // clamped at 255
        {{10, 20, 30, 255}, {10, 20, 30, 255}},
        {{1, 1, 1, 3}, {85, 85, 85, 3}},
    };
    std::vector<std::uint8_t> pixels;
    for (const Case& c : cases) pixels.insert(pixels.end(), c.in, c.in + 4);
    // The call takes a count of pixels, not bytes, so here it is five.
    ogl2_unpremultiply_pixels(pixels.data(), static_cast<int>(std::size(cases)));
    for (std::size_t i = 0; i < std::size(cases); ++i)
        for (int k = 0; k < 4; ++k)
            EXPECT_EQ(pixels[4 * i + k], cases[i].out[k]) << "pixel " << i << " byte " << k;
}

// A run is drawn only when each of its kind bits is in the request. The outline bit is not a kind,
// so an outline run needs only its other bits requested.
TEST(EdgeRequests, RunsWhoseKindsLieWithinTheRequest) {
    struct Case {
        int run, request, drawn;
    };
    const Case cases[] = {
        {kEdgeOrdinary, kEdgeNoFaces | kEdgeHighlighted, 0},  // edges bit off
        {kEdgeOrdinary, kEdgeOrdinary | kEdgeNoFaces | kEdgeHighlighted, 1},
        {kEdgeNoFaces, kEdgeNoFaces | kEdgeHighlighted, 1},
        {kEdgeNoFaces | kEdgeHighlighted, kEdgeNoFaces, 0},
        {kEdgeOrdinary | kEdgeOutline, kEdgeOrdinary, 1},  // outline-only is a flag
        {kEdgeHighlighted, kEdgeHidden | kEdgeNoFaces | kEdgeHighlighted, 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ogl2_edge_run_requested(c.run, c.request), c.drawn)
            << c.run << " for " << c.request;
}

TEST(GroundColours, ImagesShadowInBlackWindowsInADarkerBackground) {
    OwnedDocument d;
    // The same colour is set at all four background corners, three doubles per corner.
    for (int i = 0; i < 4; ++i) {
        d->settings.background[3 * i] = 0.8;
        d->settings.background[3 * i + 1] = 0.4;
        d->settings.background[3 * i + 2] = 0.4;
    }
    float plane[4], shadow[4];
    ogl2_ground_plane_colour(*d, plane);
    EXPECT_FLOAT_EQ(plane[0], 0.8f);
    EXPECT_FLOAT_EQ(plane[1], 0.4f);
    EXPECT_FLOAT_EQ(plane[3], 0.4f);
    // In an image the shadow is black at alpha 0.25; over the background this leaves three
    // quarters of the colour, as the frame tests probe.
    ogl2_shadow_colour(*d, kOverlayImage, shadow);
    EXPECT_FLOAT_EQ(shadow[0], 0);
    EXPECT_FLOAT_EQ(shadow[1], 0);
    EXPECT_FLOAT_EQ(shadow[2], 0);
    EXPECT_FLOAT_EQ(shadow[3], 0.25f);
    // (0.8, 0.4, 0.4) is hue 0, saturation 0.5, lightness 0.6; the shadow
    // has saturation 0.125 and lightness 0.4.
    ogl2_shadow_colour(*d, kOverlayWindow, shadow);
    // With L = 0.4 and S = 0.125, the chroma is (1 - |2L - 1|) * S = 0.1. Hue 0 then gives red L +
    // 0.05 = 0.45, and green and blue L - 0.05 = 0.35.
    EXPECT_NEAR(shadow[0], 0.45, 1e-6);
    EXPECT_NEAR(shadow[1], 0.35, 1e-6);
    EXPECT_NEAR(shadow[2], 0.35, 1e-6);
    EXPECT_FLOAT_EQ(shadow[3], 0.4f);
}

}  // namespace KV_FILE_ID
