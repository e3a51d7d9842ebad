// The first corner of a zoom rectangle in the plot view: the events of the
// plot view are mapped through the window of the frame's plot view (a fake
// one here); without a plot view the pick ends at once.
#include <gtest/gtest.h>

#include "fake_view.h"
#include "loop_script.h"
#include "test_document.h"
#include "app/services_used.h"
#include "app/input_context.h"
#include "foundation/pick_records.h"
#include "input/zoom_pick.h"

namespace KV_FILE_ID {
using namespace kvtest;

class PlotZoomPick : public ::testing::Test {
protected:
    void SetUp() override {
        ui2_forget_mouse_view();
        frame.plot.answers_plot = true;
        frame.plot.plot_record = PlotViewState{0, 2, 1000, 3000, -500, 500};
    }
    void TearDown() override {
        while (ui2_current_input_context()) ui2_pop_input_context();
        ui2_forget_mouse_view();
    }
    WindowHandle plot() { return &frame.plot; }

    StartedDocument doc;
    FakeFrame frame{2};
};

TEST_F(PlotZoomPick, ThePressIsMappedThroughThePlotViewsWindow) {
    PickContext pick{};
    double moved_x = 0;
    int pane = -7;
    LoopScript script;
    // A 3D pane's events are not the plot view's: they are not taken.
    script.then([&] { EXPECT_EQ(ui2_post_button_down(&frame.view, 0, 0.5, 0.5, 1, 0, 1), 0); })
        .then([&] { ui2_post_mouse_move(plot(), kViewIndexPlot, 0.5, 0.5, 0, 2); })
        .then(
            [&] {
                moved_x = pick.cursor_x;
                ui2_post_button_down(plot(), kViewIndexPlot, 0.25, 0.75, 1, 2 | 4, 3);
            },
            [&] { return pick.cursor_x != 0; });
    script.start();
    EXPECT_EQ(input_pick_zoom_rectangle(doc.d, &pick, 2, &pane), 0);
    EXPECT_TRUE(script.finished());
    EXPECT_DOUBLE_EQ(moved_x, 2000);
    EXPECT_DOUBLE_EQ(pick.cursor_x, 1500);
    EXPECT_DOUBLE_EQ(pick.cursor_y, 250);
    EXPECT_DOUBLE_EQ(pick.sheet_x, 1500);
    EXPECT_DOUBLE_EQ(pick.sheet_y, 250);
    EXPECT_EQ(pick.shift, 1);
    EXPECT_EQ(pick.alt, 1);
    EXPECT_EQ(pick.ctrl, 0);
    EXPECT_EQ(pane, 0);
    EXPECT_EQ(ui2_current_input_context(), nullptr);
}

TEST_F(PlotZoomPick, ARightReleaseEndsItAndACancelGivesMinusOne) {
    PickContext pick{};
    LoopScript release;
    release.then([&] { ui2_post_button_up(plot(), kViewIndexPlot, 1.0, 0.0, 2, 0, 1); });
    release.start();
    EXPECT_EQ(input_pick_zoom_rectangle(doc.d, &pick, 2, nullptr), 0);
    EXPECT_DOUBLE_EQ(pick.cursor_x, 3000);
    EXPECT_DOUBLE_EQ(pick.cursor_y, -500);

    LoopScript cancel;
    cancel.then([&] { ui2_post_cancel_event(256, 0); });
    cancel.start();
    EXPECT_EQ(input_pick_zoom_rectangle(doc.d, &pick, 2, nullptr), -1);
}

TEST_F(PlotZoomPick, WithoutAPlotViewItAnswersMinusOneAtOnce) {
    frame.plot.answers_plot = false;
    PickContext pick{};
    // Nothing is waited for: no event is ever posted.
    EXPECT_EQ(input_pick_zoom_rectangle(doc.d, &pick, 2, nullptr), -1);
    EXPECT_EQ(ui2_current_input_context(), nullptr);
    EXPECT_EQ(pick.cursor_x, 0);
    // Nor for a view kind that is neither the 3D view nor the plot view.
    frame.plot.answers_plot = true;
    EXPECT_EQ(input_pick_zoom_rectangle(doc.d, &pick, 3, nullptr), -1);
}

}  // namespace KV_FILE_ID
