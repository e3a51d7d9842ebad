// The pure rules of sheet bitmaps: which sheet window a buffer rectangle
// shows under each quarter turn, and straight alpha.
#include "plot/sheet_bitmap.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "views/plot_view_state.h"

TEST(SheetBitmap, TileWindowsFollowTheOrientationMapping) {
    // A landscape window 0..1600 x 0..800 in a 100 x 200 buffer (portrait for
    // the odd codes, which run the buffer's width along the window's height).
    const PlotViewState w{1, 0, 0.0, 1600.0, 0.0, 800.0};
    struct Case {
        int code;
        int px, py, pw, ph;
        double want[4];  // x0, x1, y0, y1
    } cases[] = {
        // Code 0: u along x, the first row at the bottom.
        {0, 0, 0, 50, 100, {0, 800, 0, 400}},
        {0, 50, 100, 50, 100, {800, 1600, 400, 800}},
        // Code 1: rows run along x; u runs down y from the top.
        {1, 0, 0, 25, 50, {0, 400, 600, 800}},
        {1, 75, 150, 25, 50, {1200, 1600, 0, 200}},
        // Code 2: both reversed.
        {2, 0, 0, 50, 100, {800, 1600, 400, 800}},
        // Code 3: rows run back along x; u runs up y.
        {3, 0, 0, 25, 50, {1200, 1600, 0, 200}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        double out[4];
        plot_tile_window(w, c.code, 100, 200, c.px, c.py, c.pw, c.ph, out);
        for (int k = 0; k < 4; ++k) EXPECT_DOUBLE_EQ(out[k], c.want[k]) << k;
    }
}

TEST(SheetBitmap, StraightAlpha) {
    // Two rows of three pixels in rows of four: the fourth pixel of each row
    // lies outside the rectangle and stays.
    std::vector<std::uint8_t> px = {
        128, 128, 128, 128, 0, 0, 0, 0, 10, 20, 30, 255, 9, 9, 9, 9,
        200, 100, 50,  200, 1, 2, 3, 0, 64, 64, 64, 64,  9, 9, 9, 9,
    };
    plot_unpremultiply(px.data(), 3, 2, 4);
    const std::vector<std::uint8_t> want = {
        255, 255, 255, 128, 0, 0, 0, 0, 10,  20,  30,  255, 9, 9, 9, 9,
        255, 128, 64,  200, 1, 2, 3, 0, 255, 255, 255, 64,  9, 9, 9, 9,
    };
    EXPECT_EQ(px, want);
}
