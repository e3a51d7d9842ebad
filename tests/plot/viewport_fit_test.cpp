// Viewports fitted to their content: the window and scale of a fit on an A4
// sheet, the fit factor's choice of side, scales applied to views, rescaling
// about the window centre, the refit question, the outline of a mirrored
// sheet dimension, the removal of sheet dimensions that lost a view, and
// the detail rectangle that finds no view to cut from.
#include "plot/viewport_fit.h"

#include <gtest/gtest.h>

#include <array>

#include "app/input_context.h"
#include "app/services_used.h"
#include "dimensions/dimension_table.h"
#include "model/document.h"
#include "platform/message_box.h"
#include "plot/plot_sheets.h"
#include "tests/plot/plot_fixture.h"
#include "tests/support/fake_view.h"
#include "tests/support/loop_script.h"

namespace KV_FILE_ID {
using namespace kvtest;

// An A4 landscape sheet: 11880 x 8400, offsets and frame margins 200, so
// the inner frame is 11080 x 7600 from (400, 400).
struct A4Sheet : PlotFixture {
    A4Sheet() {
        plot_sheet_set_size(d, 1, 11880, 8400);
        plot_sheet_set_offsets(d, 1, 200, 200, 200, 200);
        plot_sheet_set_frame_margins(d, 1, 200, 200, 200, 200);
    }
    int add_window(int kind, double x0, double y0, double x1, double y1) {
        const int col = add(kind);
        plot_viewport_set_window(d, 1, col, x0, y0, x1, y1);
        return col;
    }
    void expect_window(int col, double x0, double y0, double x1, double y1, double eps = 1e-3) {
        double w[4];
        plot_viewport_window(*d, 1, col, &w[0], &w[1], &w[2], &w[3]);
        EXPECT_NEAR(w[0], x0, eps);
        EXPECT_NEAR(w[1], y0, eps);
        EXPECT_NEAR(w[2], x1, eps);
        EXPECT_NEAR(w[3], y1, eps);
    }
};

TEST(ViewportFitSheet, TheA4FrameIsAsTheFitsExpect) {
    A4Sheet s;
    double W = 0, H = 0;
    plot_sheet_frame_size(*s.d, 1, &W, &H);
    EXPECT_DOUBLE_EQ(W, 11080);
    EXPECT_DOUBLE_EQ(H, 7600);
}

TEST(ViewportFitSheet, AFitWithMarginsWidensToTheFrameAndSetsTheScale) {
    A4Sheet s;
    // A picture shows its stored window, so the fit starts from 0..100 x 0..50.
    const int col = s.add_window(kPlotKindPicture, 0, 0, 100, 50);
    int status = 0;
    plot_fit_viewport_scale(s.d, 1, col, 0, 0, 2, &status);
    EXPECT_EQ(status, 1);
    // 2.5 % margin: -1.25..101.25 x -0.625..50.625; a tenth of 102.5 on each
    // side: x -11.5..111.5; the height widened to 123 / (11080 / 7600).
    s.expect_window(col, -11.5, -17.184, 111.5, 67.184);
    EXPECT_NEAR(plot_viewport_scale(*s.d, 1, col), 0.44404, 1e-5);
    EXPECT_NEAR(plot_viewport_fit_factor(s.d, 1, col), 11080 / 123.0, 1e-9);
}

TEST(ViewportFitSheet, KeepingTheWindowChangesOnlyTheScale) {
    A4Sheet s;
    const int col = s.add_window(kPlotKindPicture, 0, 0, 100, 50);
    int status = 0;
    plot_fit_viewport_scale(s.d, 1, col, 0, 1, 3, &status);
    EXPECT_EQ(status, 1);
    s.expect_window(col, 0, 0, 100, 50);
    // Wider than the frame: the width fits, 11080 / 100 plot units a unit.
    EXPECT_NEAR(plot_viewport_scale(*s.d, 1, col), 40000 / 110.8 * 0.001, 1e-9);
}

TEST(ViewportFitSheet, FitFactorTakesTheSideThatLimits) {
    A4Sheet s;
    struct Case {
        double w, h, factor;
    } cases[] = {
        {200, 10, 11080 / 200.0},  // relatively wider: frame width / window width
        {10, 200, 7600 / 200.0},   // relatively taller: frame height / window height
        {11080, 7600, 1.0},        // the frame's own shape
    };
    for (const Case& c : cases) {
        const int col = s.add_window(kPlotKindPicture, 0, 0, c.w, c.h);
        EXPECT_NEAR(plot_viewport_fit_factor(s.d, 1, col), c.factor, 1e-9) << c.w << "x" << c.h;
    }
}

TEST(ViewportFitSheet, ScalesGoToViewsAndPerspectivesTakeTheReciprocal) {
    A4Sheet s;
    const int p1 = s.add(kPlotKindPerspective);
    const int front = s.add(kPlotKindFront);
    const int p2 = s.add(kPlotKindPerspective);
    const int picture = s.add(kPlotKindPicture);
    plot_viewport_set_scale(s.d, 1, picture, 7);
    plot_set_viewport_scale(s.d, 1, 0, 4);
    EXPECT_DOUBLE_EQ(plot_viewport_scale(*s.d, 1, p1), 0.25);
    EXPECT_DOUBLE_EQ(plot_viewport_scale(*s.d, 1, p2), 0.25);
    EXPECT_DOUBLE_EQ(plot_viewport_scale(*s.d, 1, front), 4);
    EXPECT_DOUBLE_EQ(plot_viewport_scale(*s.d, 1, picture), 7);  // no view
    // One column: only that view.
    plot_set_viewport_scale(s.d, 1, front, 20);
    EXPECT_DOUBLE_EQ(plot_viewport_scale(*s.d, 1, front), 20);
    EXPECT_DOUBLE_EQ(plot_viewport_scale(*s.d, 1, p1), 0.25);
}

TEST(ViewportFitSheet, RescalingKeepsTheCentresPlaceOrPutsItOnTheFrameCorner) {
    A4Sheet s;
    const int col = s.add_window(kPlotKindFront, 0, 0, 100, 50);
    plot_viewport_set_scale(s.d, 1, col, 1);
    // Window centre (50, 25) at (3000, 2000) on the sheet: inside the frame.
    double f = plot_viewport_factor(*s.d, 1, col);
    plot_viewport_set_origin_x(s.d, 1, col, 3000 - f * 50);
    plot_viewport_set_origin_y(s.d, 1, col, 2000 - f * 25);
    plot_viewport_rescale(s.d, 1, col, 2);
    EXPECT_NEAR(plot_viewport_to_sheet_x(*s.d, 1, col, 50), 3000, 1e-9);
    EXPECT_NEAR(plot_viewport_to_sheet_y(*s.d, 1, col, 25), 2000, 1e-9);

    // Outside the frame: the centre lands on its lower left corner.
    f = plot_viewport_factor(*s.d, 1, col);
    plot_viewport_set_origin_x(s.d, 1, col, 20000 - f * 50);
    plot_viewport_rescale(s.d, 1, col, 5);
    EXPECT_NEAR(plot_viewport_to_sheet_x(*s.d, 1, col, 50), 400, 1e-9);
    EXPECT_NEAR(plot_viewport_to_sheet_y(*s.d, 1, col, 25), 400, 1e-9);
    EXPECT_DOUBLE_EQ(plot_viewport_scale(*s.d, 1, col), 5);
}

struct ScriptedBoxes {
    ScriptedBoxes() { platform_message_box_set_scripted(true); }
    ~ScriptedBoxes() { platform_message_box_set_scripted(false); }
};

TEST(ViewportFitSheet, RefitIsOfferedOnlyWhenAPlaneViewLeavesTheFrame) {
    A4Sheet s;
    ScriptedBoxes boxes;
    // At scale 1:1 a mm window is 40 plot units a unit: 277 x 190 fills the
    // 11080 x 7600 frame; 1.1 x frame is the limit.
    const int fits = s.add_window(kPlotKindTop, 0, 0, 300, 200);
    const int wide = s.add_window(kPlotKindSide, 0, 0, 400, 10);
    const int reverse = s.add_window(12, 0, 0, 10, 400);
    for (int col : {fits, wide, reverse}) plot_viewport_set_scale(s.d, 1, col, 1);

    EXPECT_EQ(plot_confirm_refit(s.d, 1, fits, kPlotKindTop), 0);
    EXPECT_TRUE(platform_message_box_shown().empty());

    platform_message_box_queue_answer(IDYES);
    EXPECT_EQ(plot_confirm_refit(s.d, 1, wide, kPlotKindSide), 1);
    ASSERT_EQ(platform_message_box_shown().size(), 1u);
    EXPECT_EQ(platform_message_box_shown()[0].text,
              "With this scale the detail doesn't fit to sheet. Fit automatically ?");
    platform_message_box_queue_answer(IDNO);
    EXPECT_EQ(plot_confirm_refit(s.d, 1, reverse, 12), 0);
    EXPECT_EQ(platform_message_box_shown().size(), 2u);

    platform_message_box_clear_shown();
    EXPECT_EQ(plot_confirm_refit(s.d, 1, fits, kPlotKindAxonometric), 1);
    EXPECT_EQ(plot_confirm_refit(s.d, 1, fits, kPlotKindPerspective), 1);
    EXPECT_EQ(plot_confirm_refit(s.d, 1, fits, kPlotKindSheetText), 0);
    EXPECT_EQ(plot_confirm_refit(s.d, 1, fits, kPlotKindPartsList), 0);
    EXPECT_TRUE(platform_message_box_shown().empty());
}

TEST(ViewportFitSheet, OutlinesFollowTheKind) {
    A4Sheet s;
    // 2D content: millimetres from the origin.
    const int content = s.add_window(-6, 1, 2, 11, 12);
    s.vp(1, content).origin_x = 1000;
    s.vp(1, content).origin_y = 500;
    double r[4][2];
    plot_viewport_rect(s.d, 1, content, r);
    EXPECT_DOUBLE_EQ(r[0][0], 1040);
    EXPECT_DOUBLE_EQ(r[0][1], 580);
    EXPECT_DOUBLE_EQ(r[2][0], 1440);
    EXPECT_DOUBLE_EQ(r[2][1], 980);

    // A sheet dimension whose plane is a back side runs mirrored in x.
    const int dim = s.add_window(kPlotKindSheetDimension, 0, 0, 10, 5);
    ASSERT_EQ(plot_viewport_alloc_dimension(&s.vp(1, dim)), 0);
    s.vp(1, dim).fixed_window = 0;
    s.vp(1, dim).origin_x = 2000;
    plot_viewport_set_scale(s.d, 1, dim, 1);
    s.vp(1, dim).dimension->plane = 1;
    plot_viewport_set_outline_valid(s.d, 1, dim, 0);
    plot_viewport_rect(s.d, 1, dim, r);
    EXPECT_DOUBLE_EQ(r[1][0], 2400);
    s.vp(1, dim).dimension->plane = -1;
    plot_viewport_set_outline_valid(s.d, 1, dim, 0);
    plot_viewport_rect(s.d, 1, dim, r);
    EXPECT_DOUBLE_EQ(r[0][0], 2000);
    EXPECT_DOUBLE_EQ(r[1][0], 1600);

    // The extent of all outlines takes both.
    double x0, x1, y0, y1;
    plot_viewports_extent(s.d, 1, 0, &x0, &x1, &y0, &y1);
    EXPECT_DOUBLE_EQ(x0, 1040);
    EXPECT_DOUBLE_EQ(x1, 2000);
}

TEST(ViewportFitSheet, ViewportsSortByOutlineArea) {
    A4Sheet s;
    s.add_window(-6, 0, 0, 10, 10);
    s.add_window(-6, 0, 0, 1, 1);
    s.add_window(-6, 0, 0, 5, 5);
    int count = 0;
    double* rows = nullptr;
    ASSERT_EQ(plot_sort_viewports_by_area(s.d, 1, &count, &rows, 0, nullptr), 0);
    ASSERT_EQ(count, 3);
    EXPECT_EQ(rows[0], 2);
    EXPECT_EQ(rows[2], 3);
    EXPECT_EQ(rows[4], 1);
    std::free(rows);
    // Sheet texts only: none here.
    EXPECT_EQ(plot_sort_viewports_by_area(s.d, 1, &count, &rows, 2, nullptr), -1);
    EXPECT_EQ(rows, nullptr);
}

TEST(ViewportFitSheet, SheetDimensionsThatLostAViewAreRemoved) {
    A4Sheet s;
    const int a = s.add(kPlotKindFront);
    const int b = s.add(kPlotKindTop);
    auto sheet_dimension = [&](int first, int second) {
        const int col = s.add(kPlotKindSheetDimension);
        EXPECT_EQ(plot_viewport_alloc_dimension(&s.vp(1, col)), 0);
        s.vp(1, col).dim_ref_a = plot_viewport_id(*s.d, 1, first);
        s.vp(1, col).dim_ref_b = plot_viewport_id(*s.d, 1, second);
        return plot_viewport_id(*s.d, 1, col);
    };
    const int kept = sheet_dimension(a, b);
    sheet_dimension(a, b);
    s.vp(1, 4).dim_ref_b = 999;  // its second view was deleted
    plot_refit_sheet_dimensions(s.d, 1);
    ASSERT_EQ(plot_viewport_count(*s.d, 1), 3);
    EXPECT_EQ(plot_viewport_id(*s.d, 1, 3), kept);
}

TEST(ViewportFitSheet, ADetailRectangleCutsOnlyFromAViewOrPictureHoldingOneOfItsCorners) {
    A4Sheet s;
    // The plot view shows the whole sheet: a normalised point is a fraction
    // of the paper.
    FakeFrame frame(2);
    frame.plot.answers_plot = true;
    frame.plot.plot_record = PlotViewState{plot_sheet_id(*s.d, 1), 0, 0, 11880, 0, 8400};
    // A top view, a picture and some 2D content side by side.
    const int view = s.add_window(kPlotKindTop, 0, 0, 50, 50);
    plot_viewport_set_fixed_window(s.d, 1, view, 1);
    plot_viewport_set_scale(s.d, 1, view, 1);
    s.vp(1, view).origin_x = 1000;
    s.vp(1, view).origin_y = 1000;
    const int picture = s.add_window(kPlotKindPicture, 0, 0, 50, 50);
    plot_viewport_set_scale(s.d, 1, picture, 1);
    s.vp(1, picture).origin_x = 5000;
    s.vp(1, picture).origin_y = 1000;
    const int content = s.add_window(-6, 0, 0, 50, 50);
    s.vp(1, content).origin_x = 8000;
    s.vp(1, content).origin_y = 5000;
    auto box = [&](int col) {
        double r[4][2];
        plot_viewport_rect(s.d, 1, col, r);
        return std::array<double, 4>{r[0][0], r[0][1], r[2][0], r[2][1]};
    };
    const auto v = box(view), p = box(picture), c = box(content);
    ASSERT_LT(v[0], v[2]);
    ASSERT_LT(p[0], p[2]);
    ASSERT_LT(c[0], c[2]);

    struct Case {
        const char* what;
        double x0, y0, x1, y1;  // the band, sheet units, from the press to the release
        bool cut;
    } cases[] = {
        {"empty paper", 9000, 1000, 10000, 2000, false},
        {"over 2D content only", c[0] + 10, c[1] + 10, c[2] - 10, c[3] - 10, false},
        {"around the whole view: no corner inside it", v[0] - 100, v[1] - 100, v[2] + 100,
         v[3] + 100, false},
        {"a corner on the view's border only", v[2], v[3], v[2] + 500, v[3] + 500, false},
        {"a corner inside the view", v[2] - 10, v[3] - 10, v[2] + 500, v[3] + 500, true},
        {"dragged backwards into the picture", p[0] + 10, p[1] + 10, p[0] - 500, p[1] - 500, true},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        const int count = plot_viewport_count(*s.d, 1);
        const int ids = s->plot_viewport_id_max;
        bool released = false;
        LoopScript script;
        // The band takes the mouse to the far corner and is released there;
        // should the cut viewport then follow the mouse, that is cancelled.
        script
            .then([&] { ui2_post_drag_move(nullptr, 0, k.x1 / 11880, k.y1 / 8400, 0, 1); },
                  [] { return ui2_current_input_context() != nullptr; })
            .then([&] {
                released = true;
                ui2_end_view_drag(nullptr, 0, k.x1 / 11880, k.y1 / 8400, 1, 0, 2);
            })
            .then([] { ui2_post_cancel_event(512, 0); },
                  [&] { return released && ui2_current_input_context() != nullptr; });
        script.start();
        const double press[2] = {k.x0 / 11880, k.y0 / 8400};
        EXPECT_EQ(plot_viewport_from_view(s.d, &frame.plot.plot_record, press), 1);
        EXPECT_TRUE(released);
        EXPECT_EQ(ui2_current_input_context(), nullptr);
        // A cut viewport was appended (and, not placed, deleted again).
        EXPECT_EQ(s->plot_viewport_id_max != ids, k.cut);
        EXPECT_EQ(plot_viewport_count(*s.d, 1), count);
        ui2_abort_flag(0);
    }
}

}  // namespace KV_FILE_ID
