// Plot view navigation: the fit, page and camera maths as tables, and the
// fit command, pan loop and wheel zoom against a fake plot view on the
// shell's real input contexts, at a fixed screen resolution of 96 dpi.
#include <gtest/gtest.h>

#include <vector>

#include "fake_view.h"
#include "loop_script.h"
#include "test_document.h"
#include "app/command_exec.h"
#include "app/input_context.h"
#include "model/document.h"
#include "plot/plot_sheets.h"
#include "app/services_used.h"
#include "views/plot_navigation.h"
#include "views/view_menu_commands.h"
#include "views/view_services.h"

namespace KV_FILE_ID {
using namespace kvtest;

// Checks the plot view's navigation maths (fit, page window, camera, point mapping, pan and zoom
// steps) against worked tables, then drives the fit command, wheel zoom and drag dispatch on a
// fake frame's plot view. The fixture owns a started document with one 11880 x 8400 sheet and a
// plot view record whose window starts at 0..4000 on both axes. Resolution is process-wide, so
// SetUp sets 96 dpi and TearDown resets it and pops every input context a test left pushed. Drag
// tests script the event loop with LoopScript before the modal call they exercise. Every window
// comparison allows an error of kEps.
constexpr double kEps = 1e-6;

struct Window {
    double x0, x1, y0, y1;
};

// Compares the four edges separately so a failure names the edge that is off.
void expect_window(const PlotViewState& s, const Window& w) {
    EXPECT_NEAR(s.x0, w.x0, kEps);
    EXPECT_NEAR(s.x1, w.x1, kEps);
    EXPECT_NEAR(s.y0, w.y0, kEps);
    EXPECT_NEAR(s.y1, w.y1, kEps);
}

// The default flags value 2 is the one the fit and camera tables treat as the initial window; the
// page and camera tables pass their own bits.
PlotViewState with_window(int sheet_id, Window w, int flags = 2) {
    return PlotViewState{sheet_id, flags, w.x0, w.x1, w.y0, w.y1};
}

// An A4 landscape sheet (11880 x 8400 plot units) shown in a fake plot view
// of 960 x 480 pixels.
class PlotNavigation : public ::testing::Test {
protected:
    // The order matters: resolution and the remembered mouse view are reset first, the sheet must
    // exist at index 1 before its id can be read, and the fake view must answer the plot message
    // before any test asks it for its record.
    void SetUp() override {
        view_plot_set_dpi(96);
        ui2_forget_mouse_view();
        // Wheel direction 1: with it a positive wheel amount zooms out, as the wheel table shows.
        doc->settings.scroll_richtung = 1;
        ASSERT_EQ(plot_create_sheet(doc.d, "A4", 0), 1);
        plot_sheet_set_size(doc.d, 1, 11880, 8400);
        sheet_id = plot_sheet_id(*doc, 1);
        ASSERT_NE(sheet_id, 0);
        plot().answers_plot = true;
        state() = with_window(sheet_id, {0, 4000, 0, 4000});
    }
    // Undoes the global state that SetUp and the tests change, so no input context, mouse capture
    // or dpi setting reaches the next test.
    void TearDown() override {
        view_plot_set_dpi(0);
        while (ui2_current_input_context()) ui2_pop_input_context();
        ui2_set_mouse_capture_window(nullptr);
        ui2_forget_mouse_view();
    }

    FakeView& plot() { return frame.plot; }
    WindowHandle win() { return &frame.plot; }
    // The record the navigation code reads and writes through the fake view; tests assert on it
    // directly.
    PlotViewState& state() { return frame.plot.plot_record; }
    // Binds a running input to the plot view that allows no window change.
    void bind_refusing_context(InputContext* ctx) {
        ui2_push_input_context(4, ctx);
        // The push comes first and the binding then attaches the running input to this window's
        // plot index, the state under which the fit command and wheel zoom return without moving
        // anything.
        ui2_bind_input_view(win(), kViewIndexPlot, 1, 0, -1, -1);
    }

    StartedDocument doc;
    FakeFrame frame{2};
    int sheet_id = 0;
};

// ---------------------------------------------------------------------------
// Maths
// ---------------------------------------------------------------------------

TEST_F(PlotNavigation, FitShowsTheSheetAtAPercentageOfItsRealSize) {
    // At 96 dpi a 960 x 480 view is 10 x 5 inches: 10160 x 5080 plot units.
    struct Case {
        const char* what;
        Window start;
        double percent;
        int force;
        double dpi;
        Window expected;
    };
    // Worked numbers: the sheet's centre is (5940, 4200), so 100 % gives 5940 ± 5080 and 4200 ±
    // 2540. At 50 % the seen extent is 20320 x 10160, giving 5940 ± 10160; at 192 dpi it is 5080 x
    // 2540, giving 3400..8480. In the unforced case the seen part of the sheet is 0..1000 on both
    // axes, middle (500, 500), which sat 0.75 across and 0.5 up the start window and keeps those
    // fractions: x0 = 500 - 0.75 * 10160.
    const Case cases[] = {
        {"100 % forced about the sheet's centre",
         {0, 4000, 0, 4000},
         100,
         1,
         96,
         {860, 11020, 1660, 6740}},
        {"50 % doubles each extent", {0, 4000, 0, 4000}, 50, 1, 96, {-4220, 16100, -880, 9280}},
        {"25 % quadruples each extent",
         {0, 4000, 0, 4000},
         25,
         1,
         96,
         {-14380, 26260, -5960, 14360}},
        {"a screen of twice the resolution shows half",
         {0, 4000, 0, 4000},
         100,
         1,
         192,
         {3400, 8480, 2930, 5470}},
        {"a window off the sheet is centred without force",
         {20000, 21000, 0, 1000},
         100,
         0,
         96,
         {860, 11020, 1660, 6740}},
        {"a window below the sheet too",
         {0, 1000, -3000, -2000},
         100,
         0,
         96,
         {860, 11020, 1660, 6740}},
        {"without force the seen middle keeps its place",
         {-1000, 1000, 0, 1000},
         100,
         0,
         96,
         {500 - 0.75 * 10160, 500 + 0.25 * 10160, 500 - 2540, 500 + 2540}},
        {"a percentage of 0 changes nothing", {1, 2, 3, 4}, 0, 1, 96, {1, 2, 3, 4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PlotViewState s = with_window(sheet_id, c.start);
        // Set per case; TearDown resets it, so the 192 dpi case cannot leak into later tests.
        view_plot_set_dpi(c.dpi);
        // The last field is the aspect 960 / 480; the pane's pixel size, not the start window,
        // fixes the fitted extent.
        const ViewPaneRect rect{0, 0, 960, 480, 2.0};
        // Fit returns 0 in every case, including the 0 % one that leaves the window alone, and
        // never changes the sheet id or flags.
        EXPECT_EQ(view_plot_fit(doc.d, &s, win(), &rect, c.percent, c.force), 0);
        expect_window(s, c.expected);
        EXPECT_EQ(s.sheet_id, sheet_id);
        EXPECT_EQ(s.flags, 2);
    }
}

// 700 x 300 pixels at 96 dpi cover about 7408 x 3175 units; only the ratio between the two fits is
// checked, and the 50 % fit must stay centred on the sheet at (5940, 4200).
TEST_F(PlotNavigation, HalfThePercentageDoublesEachExtentSoFourTimesTheArea) {
    const ViewPaneRect rect{0, 0, 700, 300, 7.0 / 3};
    PlotViewState full = state(), half = state();
    view_plot_fit(doc.d, &full, win(), &rect, 100, 1);
    view_plot_fit(doc.d, &half, win(), &rect, 50, 1);
    const double w = full.x1 - full.x0, h = full.y1 - full.y0;
    EXPECT_NEAR(half.x1 - half.x0, 2 * w, kEps);
    EXPECT_NEAR(half.y1 - half.y0, 2 * h, kEps);
    EXPECT_NEAR((half.x1 - half.x0) * (half.y1 - half.y0), 4 * w * h, kEps);
    EXPECT_NEAR((half.x0 + half.x1) / 2, 5940, kEps);
    EXPECT_NEAR((half.y0 + half.y1) / 2, 4200, kEps);
}

TEST_F(PlotNavigation, PageWindowHasAMarginOfAFiftiethOfTheLongerSide) {
    struct Case {
        const char* what;
        int sheet_id;
        int flags, expected_flags;
        Window expected;
    };
    // The margin comes out at 475.2 on every side for the 11880-long sheet (0.04 of that side) and
    // 160 for the 4000 x 4000 fallback, equal on both axes. The flag rows show 0x1, 0x2 and 0x8
    // cleared and 0x4 set: 0xB becomes 0x4, 0x12 becomes 0x14.
    const Case cases[] = {
        {"A4 landscape", sheet_id, 0xB, 0x4, {-475.2, 12355.2, -475.2, 8875.2}},
        {"other flag bits stay", sheet_id, 0x12, 0x14, {-475.2, 12355.2, -475.2, 8875.2}},
        {"no sheet of that id: 4000 x 4000", sheet_id + 99, 2, 4, {-160, 4160, -160, 4160}},
        {"no sheet at all", 0, 8, 4, {-160, 4160, -160, 4160}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The start window {1, 2, 3, 4} is discarded; only the sheet size, or its absence, sets
        // the result.
        PlotViewState s = with_window(c.sheet_id, {1, 2, 3, 4}, c.flags);
        view_plot_page_extents(doc.d, &s);
        expect_window(s, c.expected);
        EXPECT_EQ(s.flags, c.expected_flags);
    }
    // A null record must be accepted without a crash.
    view_plot_page_extents(doc.d, nullptr);  // nothing to lay out
}

TEST_F(PlotNavigation, CameraWidensTheWindowToTheViewUnlessKept) {
    struct Case {
        const char* what;
        int flags;
        double aspect;
        Window expected;
    };
    // The window grows about its centre along one axis until its ratio matches the view: 4000 wide
    // in a 2:1 view becomes 8000, so x runs -2000..6000; in a 0.5 view y grows to -2000..6000
    // instead. Flag 8 skips the widening.
    const Case cases[] = {
        {"the initial window in a 2:1 view keeps its height", 2, 2.0, {-2000, 6000, 0, 4000}},
        {"flag 8 keeps the window", 2 | 8, 2.0, {0, 4000, 0, 4000}},
        {"a set window stays whole in a tall view", 4, 0.5, {0, 4000, -2000, 6000}},
        {"a set window stays whole in a wide view", 4, 2.0, {-2000, 6000, 0, 4000}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PlotViewState s = with_window(sheet_id, {0, 4000, 0, 4000}, c.flags);
        // Zeroed so the checks see only what camera setup writes.
        ViewTransform vt{};
        view_plot_camera_setup(&vt, &s, c.aspect);
        expect_window(s, c.expected);
        // The transform is orthographic over exactly the adjusted window, with depth -1..1.
        EXPECT_EQ(vt.kind, kViewOrthographic);
        EXPECT_EQ(vt.x0, s.x0);
        EXPECT_EQ(vt.x1, s.x1);
        EXPECT_EQ(vt.y0, s.y0);
        EXPECT_EQ(vt.y1, s.y1);
        EXPECT_EQ(vt.near_depth, -1);
        EXPECT_EQ(vt.far_depth, 1);
    }
}

TEST_F(PlotNavigation, PointsMapIntoTheWindow) {
    double x = 0, y = 0;
    // The mapping is linear: x = 100 + 0.25 * 400 = 200, y = -200 + 0.75 * 400 = 100.
    view_map_normalised_point(&x, &y, 0.25, 0.75, 100, 500, -200, 200);
    EXPECT_DOUBLE_EQ(x, 200);
    EXPECT_DOUBLE_EQ(y, 100);
    // The record form goes through the record's window, or passes the point.
    PlotViewState s = with_window(sheet_id, {100, 500, -200, 200});
    view_map_normalised_point(&s, 1.0, 0.0, &x, &y);
    EXPECT_DOUBLE_EQ(x, 500);
    EXPECT_DOUBLE_EQ(y, -200);
    // With a null record the normalised values come back unchanged.
    view_map_normalised_point(nullptr, 0.3, 0.4, &x, &y);
    EXPECT_DOUBLE_EQ(x, 0.3);
    EXPECT_DOUBLE_EQ(y, 0.4);
}

TEST_F(PlotNavigation, PanAndZoomSteps) {
    PlotViewState s = with_window(sheet_id, {0, 1000, 0, 500});
    // Pan moves the window against the step times its extent: x by -0.1 * 1000, y by +0.2 * 500.
    view_plot_pan_step(&s, 0.1, -0.2);
    expect_window(s, {-100, 900, 100, 600});
    // Zoom by 1.2 about the point a quarter in: that point stays.
    s = with_window(sheet_id, {0, 1000, 0, 500});
    view_plot_zoom_window(&s, 0.25, 0.5, 1.2);
    // The pivot (250, 250) keeps its place while its distances to the edges scale by 1.2: left 250
    // becomes 300, right 750 becomes 900, so a factor above 1 widens the window.
    expect_window(s, {250 - 300, 250 + 900, 250 - 300, 250 + 300});
}

// ---------------------------------------------------------------------------
// On the plot view
// ---------------------------------------------------------------------------

TEST_F(PlotNavigation, ActiveSheetIsTheOneTheFramesPlotViewShows) {
    // A second sheet lets the test tell which sheet, by 1-based index, the active view resolves
    // to.
    ASSERT_EQ(plot_create_sheet(doc.d, "Second", 0), 1);
    EXPECT_EQ(plot_sheet_of_active_view(doc.d), 1);
    state().sheet_id = plot_sheet_id(*doc, 2);
    EXPECT_EQ(plot_sheet_of_active_view(doc.d), 2);
    // An id of 0 resolves to no sheet, yet the record itself is still returned.
    state().sheet_id = 0;
    EXPECT_EQ(plot_sheet_of_active_view(doc.d), 0);
    EXPECT_EQ(view_msg_get_plot_view(doc.d), &state());
    // Once the view stops answering the plot message, both lookups fail.
    plot().answers_plot = false;
    EXPECT_EQ(plot_sheet_of_active_view(doc.d), 0);
    EXPECT_EQ(view_msg_get_plot_view(doc.d), nullptr);
}

TEST_F(PlotNavigation, FitCommandFitsTheFramesPlotViewAndRecordsIt) {
    // The command fits the frame's plot view; its results match the forced rows of the fit table,
    // and each accepted fit adds one history entry.
    view_plot_fit_command(doc.d, 100);
    expect_window(state(), {860, 11020, 1660, 6740});
    EXPECT_EQ(plot().history_pushes, 1);
    view_plot_fit_command(doc.d, 50);
    expect_window(state(), {-4220, 16100, -880, 9280});
    EXPECT_EQ(plot().history_pushes, 2);

    // A running input that allows no window change keeps the window.
    InputContext ctx;
    bind_refusing_context(&ctx);
    view_plot_fit_command(doc.d, 100);
    ui2_pop_input_context();
    // Refused: the window stays at the 50 % fit and no history entry is added.
    expect_window(state(), {-4220, 16100, -880, 9280});
    EXPECT_EQ(plot().history_pushes, 2);
}

TEST_F(PlotNavigation, WheelZoomsAboutThePointerByAFifthANotch) {
    struct Case {
        int direction;
        double amount;
        double factor;
    };
    // The factor is 1 + 0.2 * direction * amount: 1 gives 1.2, -1 gives 0.8, 0.5 gives 1.1, and a
    // reversed direction flips the sign.
    for (const Case& c : {Case{1, 1, 1.2}, Case{1, -1, 0.8}, Case{-1, 1, 0.8}, Case{1, 0.5, 1.1}}) {
        SCOPED_TRACE(c.direction * c.amount);
        doc->settings.scroll_richtung = c.direction;
        state() = with_window(sheet_id, {0, 1000, 0, 500});
        const int redraws = plot().redraws, pushes = plot().history_pushes;
        view_plot_wheel_zoom(doc.d, win(), kViewIndexPlot, 0.5, 0.2, c.amount);
        // The pointer (0.5, 0.2) lies at (500, 100) in the 1000 x 500 window; its distances to the
        // edges (500, 500, 100, 400) scale by the factor.
        const double cx = 500, cy = 100;
        expect_window(state(), {cx - cx * c.factor, cx + 500 * c.factor, cy - cy * c.factor,
                                cy + 400 * c.factor});
        // Each zoom redraws once and records one history entry.
        EXPECT_EQ(plot().redraws, redraws + 1);
        EXPECT_EQ(plot().history_pushes, pushes + 1);
    }
    // Refused by the running input, or for another view index: nothing moves.
    state() = with_window(sheet_id, {0, 1000, 0, 500});
    InputContext ctx;
    bind_refusing_context(&ctx);
    EXPECT_EQ(view_plot_wheel_zoom(doc.d, win(), kViewIndexPlot, 0.5, 0.5, 1), 0);
    ui2_pop_input_context();
    // Index 0 is not the plot view, so the wheel is ignored there too.
    EXPECT_EQ(view_plot_wheel_zoom(doc.d, win(), 0, 0.5, 0.5, 1), 0);
    expect_window(state(), {0, 1000, 0, 500});
}

TEST_F(PlotNavigation, MiddleDragPansTheSheetWithThePointer) {
    state() = with_window(sheet_id, {0, 1000, 0, 500});
    // Gives the posted moves strictly rising timestamps.
    unsigned clock = 100;
    const auto move = [&](double x, double y) {
        ui2_post_drag_move(win(), kViewIndexPlot, x, y, 0, ++clock);
    };
    int redraws = 0;
    // Each step runs once its condition holds inside the loop that the dispatch starts: the first
    // move waits for nothing, the second waits for the first redraw, and the release waits for a
    // redraw after the second move, so no event is posted before the previous one was handled.
    LoopScript script;
    script.then([&] { move(0.6, 0.5); })
        .then(
            [&] {
                redraws = plot().redraws;
                ui2_post_accept_event(1, 0);  // a middle release's accept does not end it
                move(0.6, 0.3);
            },
            [&] { return plot().redraws >= 1; })
        .then([&] { ui2_end_view_drag(win(), kViewIndexPlot, 0.6, 0.3, 2, 0, ++clock); },
              [&] { return plot().redraws > redraws; });
    script.start();
    // Runs the modal pan loop from (0.5, 0.5) with button 2 and returns 1 after the release.
    EXPECT_EQ(view_plot_drag_dispatch(doc.d, win(), kViewIndexPlot, 2, 0, 0.5, 0.5), 1);
    EXPECT_TRUE(script.finished());
    // 0.1 of a 1000-wide window to the right, 0.2 of 500 down.
    expect_window(state(), {-100, 900, 100, 600});
    // The whole drag records a single history entry, and the loop pops its input context on exit.
    EXPECT_EQ(plot().history_pushes, 1);
    EXPECT_EQ(ui2_current_input_context(), nullptr);
}

TEST_F(PlotNavigation, DragDispatchByButtonAndModifiers) {
    struct Case {
        const char* what;
        int button, modifiers, ran;
    };
    // Alt + left pans as the middle button does; other buttons are no drag.
    // (Any other left drag runs the detail viewport's rectangle loop.)
    const Case cases[] = {
        {"Alt + left pans", 1, 4, 1},
        {"right", 4, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LoopScript script;
        // Started only for the case that enters a loop; the right button returns 0 without running
        // one.
        script.then([&] { ui2_end_view_drag(win(), kViewIndexPlot, 0.5, 0.5, 1, 0, 1); });
        if (c.ran) script.start();
        EXPECT_EQ(
            view_plot_drag_dispatch(doc.d, win(), kViewIndexPlot, c.button, c.modifiers, 0.5, 0.5),
            c.ran);
    }
    // Another view index has no plot state.
    EXPECT_EQ(view_plot_drag_dispatch(doc.d, win(), 0, 2, 0, 0.5, 0.5), 0);
    // Only the Alt + left pan records history, though it moved nothing; the right button and index
    // 0 add none.
    EXPECT_EQ(plot().history_pushes, 1);
}

}  // namespace KV_FILE_ID
