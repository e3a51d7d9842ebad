#include "views/rt2_view_math.h"

#include <gtest/gtest.h>

namespace KV_FILE_ID {

Rt2ViewState state(int iw, int ih, int cw, int ch, double zoom, double cx = 0.5, double cy = 0.5) {
    Rt2ViewState s;
    s.image_width = iw;
    s.image_height = ih;
    s.client_width = cw;
    s.client_height = ch;
    s.zoom = zoom;
    s.centre_x = cx;
    s.centre_y = cy;
    return s;
}

// The image x pixel shown at the 0..1 window point u.
double image_x_at(const Rt2ViewState& s, double u) {
    return s.centre_x * s.image_width + (u - 0.5) * s.client_width / s.zoom;
}
double image_y_at(const Rt2ViewState& s, double v) {
    return s.centre_y * s.image_height + (v - 0.5) * s.client_height / s.zoom;
}

TEST(Rt2ViewMath, FitIsTheTighterAxisAndNeverAboveOne) {
    struct Case {
        int iw, ih, cw, ch;
        double fit;
    };
    const Case cases[] = {
        {1600, 1200, 800, 600, 0.5}, {1600, 600, 800, 600, 0.5},  // width decides
        {400, 1200, 800, 600, 0.5},                               // height decides
        {100, 100, 800, 600, 1.0},  // a small image is never blown up by the fit
        {0, 0, 0, 0, 1.0},          // sizes below 1 count as 1
        {1000, 1000, 0, 500, 0.001},
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(rt2_fit_zoom(state(c.iw, c.ih, c.cw, c.ch, 1)), c.fit)
            << c.iw << "x" << c.ih << " in " << c.cw << "x" << c.ch;
}

TEST(Rt2ViewMath, ClampZoomStopsAtTheFitAndAtSixteen) {
    const double cases[][2] = {{0.3, 0.5}, {20, 16}, {2, 2}, {0.5, 0.5}, {16, 16}};
    for (const auto& c : cases) {
        Rt2ViewState s = state(1600, 1200, 800, 600, c[0]);
        rt2_clamp_zoom(&s);
        EXPECT_DOUBLE_EQ(s.zoom, c[1]) << c[0];
    }
}

TEST(Rt2ViewMath, ClampCentreKeepsEachAxisInsideItsMargin) {
    // Image 1600 x 1200 at 1:1 in 800 x 600: margins 0.25 .. 0.75 on both axes.
    struct Case {
        double zoom, cx, cy, want_x, want_y;
    };
    const Case cases[] = {
        {1, 0.1, 0.9, 0.25, 0.75},   {1, 0.6, 0.4, 0.6, 0.4},
        {1, -3, 7, 0.25, 0.75},      {0.5, 0.1, 0.9, 0.5, 0.5},  // the whole image fits: centred
        {2, 0.0, 1.0, 0.125, 0.875},                             // margins shrink with the zoom
    };
    for (const Case& c : cases) {
        Rt2ViewState s = state(1600, 1200, 800, 600, c.zoom, c.cx, c.cy);
        rt2_clamp_centre(&s);
        EXPECT_DOUBLE_EQ(s.centre_x, c.want_x) << c.zoom << " " << c.cx;
        EXPECT_DOUBLE_EQ(s.centre_y, c.want_y) << c.zoom << " " << c.cy;
    }
    // Per axis: a wide image in a tall window is centred vertically only.
    Rt2ViewState s = state(2000, 100, 500, 800, 1, 0.1, 0.9);
    rt2_clamp_centre(&s);
    EXPECT_DOUBLE_EQ(s.centre_x, 0.125);
    EXPECT_DOUBLE_EQ(s.centre_y, 0.5);
}

TEST(Rt2ViewMath, TilesOfAnImageLargerThanTheTextureLimit) {
    const Rt2TileLayout t = rt2_tile_layout(5000, 3000, 2048);
    EXPECT_EQ(t.columns, 3);
    EXPECT_EQ(t.rows, 2);
    EXPECT_EQ(t.tile_width, 2048);
    EXPECT_EQ(t.tile_height, 2048);
    int x0, y0, x1, y1;
    rt2_tile_rect(t, 5000, 3000, 2, 1, &x0, &y0, &x1, &y1);
    EXPECT_EQ(x0, 4096);
    EXPECT_EQ(x1 - x0, 904);
    EXPECT_EQ(y0, 2048);
    EXPECT_EQ(y1 - y0, 952);
    rt2_tile_rect(t, 5000, 3000, 0, 0, &x0, &y0, &x1, &y1);
    EXPECT_EQ(x1 - x0, 2048);
    EXPECT_EQ(y1 - y0, 2048);

    const Rt2TileLayout small = rt2_tile_layout(640, 480, 2048);
    EXPECT_EQ(small.columns, 1);
    EXPECT_EQ(small.rows, 1);
    EXPECT_EQ(small.tile_width, 640);
    EXPECT_EQ(small.tile_height, 480);
    // An exact multiple makes no empty last tile.
    const Rt2TileLayout exact = rt2_tile_layout(4096, 2048, 2048);
    EXPECT_EQ(exact.columns, 2);
    EXPECT_EQ(exact.rows, 1);
}

TEST(Rt2ViewMath, DoubleClickSwitchesBetweenFitAndOneToOne) {
    Rt2ViewState s = state(1600, 1200, 800, 600, 1, 0.3, 0.7);
    rt2_double_click(&s, 0.9, 0.1);
    EXPECT_DOUBLE_EQ(s.zoom, 0.5);
    EXPECT_DOUBLE_EQ(s.centre_x, 0.5);
    EXPECT_DOUBLE_EQ(s.centre_y, 0.5);

    // On the fitted view: 1:1 with the clicked image point still under the pointer.
    const double u = 0.75, v = 0.4;
    const double px = image_x_at(s, u), py = image_y_at(s, v);
    rt2_double_click(&s, u, v);
    EXPECT_DOUBLE_EQ(s.zoom, 1.0);
    EXPECT_DOUBLE_EQ(s.centre_x, 0.625);
    EXPECT_NEAR(image_x_at(s, u), px, 1e-9);
    EXPECT_NEAR(image_y_at(s, v), py, 1e-9);

    // Near an edge the centre is clamped afterwards.
    Rt2ViewState e = state(1600, 1200, 800, 600, 0.5);
    rt2_double_click(&e, 1.0, 1.0);
    EXPECT_DOUBLE_EQ(e.centre_x, 0.75);
    EXPECT_DOUBLE_EQ(e.centre_y, 0.75);
}

TEST(Rt2ViewMath, WheelScalesTheZoomByTheTurnAndDirection) {
    struct Case {
        double zoom, amount;
        int direction;
        double want;
    };
    const Case cases[] = {
        {1, 1, 1, 1.2},    {1, 1, -1, 0.8},
        {1, -0.5, 1, 0.9}, {0.5, -1, 1, 0.5},  // below the fit: stopped at the fit
        {15, 1, 1, 16},                        // beyond 16: stopped at 16
    };
    for (const Case& c : cases) {
        Rt2ViewState s = state(1600, 1200, 800, 600, c.zoom);
        rt2_wheel(&s, 0.5, 0.5, c.amount, c.direction);
        EXPECT_DOUBLE_EQ(s.zoom, c.want) << c.zoom << " " << c.amount << " " << c.direction;
    }
    // Zooming in keeps the image point under the pointer where it was.
    Rt2ViewState s = state(1600, 1200, 800, 600, 1);
    const double px = image_x_at(s, 0.7), py = image_y_at(s, 0.35);
    rt2_wheel(&s, 0.7, 0.35, 1, 1);
    EXPECT_NEAR(image_x_at(s, 0.7), px, 1e-9);
    EXPECT_NEAR(image_y_at(s, 0.35), py, 1e-9);
}

TEST(Rt2ViewMath, DragMovesTheImageWithThePointerWithinTheMargins) {
    Rt2ViewState s = state(1600, 1200, 800, 600, 1);
    rt2_drag(&s, 0.1, -0.1);  // right and down by 80 x 60 screen pixels
    EXPECT_DOUBLE_EQ(s.centre_x, 0.5 - 80.0 / 1600);
    EXPECT_DOUBLE_EQ(s.centre_y, 0.5 + 60.0 / 1200);
    rt2_drag(&s, 5, 5);
    EXPECT_DOUBLE_EQ(s.centre_x, 0.25);
    EXPECT_DOUBLE_EQ(s.centre_y, 0.25);

    Rt2ViewState fitted = state(1600, 1200, 800, 600, 0.5);
    rt2_drag(&fitted, 0.3, 0.3);
    EXPECT_DOUBLE_EQ(fitted.centre_x, 0.5);
    EXPECT_DOUBLE_EQ(fitted.centre_y, 0.5);
}

TEST(Rt2ViewMath, ResizeClampsZoomAndCentreAgain) {
    Rt2ViewState s = state(1600, 1200, 400, 300, 0.25, 0.9, 0.1);
    rt2_resize(&s, 800, 600);
    EXPECT_DOUBLE_EQ(s.zoom, 0.5);
    EXPECT_DOUBLE_EQ(s.centre_x, 0.5);
    EXPECT_DOUBLE_EQ(s.centre_y, 0.5);
}

TEST(Rt2ViewMath, AnImageShownWholeStaysWholeWhenTheViewShrinks) {
    struct Case {
        double zoom;  // before: at 800 x 600 the fit is 0.5
        int cw, ch;
        double expected;
    };
    const Case cases[] = {
        {0.5, 400, 300, 0.25},   // fitted: follows the view down
        {0.5, 400, 600, 0.25},   // the tighter axis decides
        {0.5, 1600, 1200, 1.0},  // and up, never above one
        {2.0, 400, 300, 2.0},    // zoomed in by the user: kept
        {0.75, 400, 300, 0.75},
    };
    for (const Case& c : cases) {
        Rt2ViewState s = state(1600, 1200, 800, 600, c.zoom);
        rt2_resize(&s, c.cw, c.ch);
        EXPECT_DOUBLE_EQ(s.zoom, c.expected) << c.zoom << " at " << c.cw << " x " << c.ch;
    }
}

TEST(Rt2ViewMath, ProjectionShowsTheClientAroundTheCentre) {
    const Rt2ViewState s = state(1600, 1200, 800, 600, 2, 0.5, 0.25);
    double l, r, b, t;
    rt2_projection(s, &l, &r, &b, &t);
    EXPECT_DOUBLE_EQ(l, 600);
    EXPECT_DOUBLE_EQ(r, 1000);
    EXPECT_DOUBLE_EQ(b, 150);
    EXPECT_DOUBLE_EQ(t, 450);
}

}  // namespace KV_FILE_ID
