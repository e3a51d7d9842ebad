// Viewports in the plot view: picking with the scale beside the cursor,
// dragging with snapping to the frame and to other viewports, and the plot
// view commands that fit, zoom and open sheets, all through the shell's
// input contexts against a fake plot view whose window is 0..10000 on both
// axes, so a pane point (u, v) is the sheet point (10000 u, 10000 v).
#include <gtest/gtest.h>

#include <QTimer>

#include <string>
#include <vector>

#include "app/input_context.h"
#include "app/services_used.h"
#include "shell/frame_access.h"
#include "fake_view.h"
#include "loop_script.h"
#include "model/document.h"
#include "platform/message_box.h"
#include "plot/plot_sheets.h"
#include "plot/plot_view_commands.h"
#include "plot/viewport_fit.h"
#include "plot/viewport_picking.h"
#include "test_document.h"
#include "views/plot_view_state.h"
#include "views/view_registry.h"

namespace KV_FILE_ID {
using namespace kvtest;

constexpr double kEps = 1e-6;

// An A4 landscape sheet (11880 x 8400) without margins or frame.
class ViewportPicking : public ::testing::Test {
protected:
    void SetUp() override {
        ui2_forget_mouse_view();
        ui2_abort_flag(0);
        ASSERT_EQ(plot_create_sheet(doc.d, "A4", 0), 1);
        plot_sheet_set_size(doc.d, 1, 11880, 8400);
        plot_sheet_set_offsets(doc.d, 1, 0, 0, 0, 0);
        plot_sheet_set_frame_mode(doc.d, 1, 0);
        frame.plot.answers_plot = true;
        frame.plot.plot_record = PlotViewState{plot_sheet_id(*doc, 1), 2, 0, 10000, 0, 10000};
    }
    void TearDown() override {
        while (ui2_current_input_context()) ui2_pop_input_context();
        ui2_forget_mouse_view();
        ui2_cursor_feedback_text(0, nullptr, 0);
        ui2_cursor_feedback_mode(0);
    }

    // A model view of the kind whose outline is its window (millimetres
    // from the origin) at the scale: 40 / scale plot units a millimetre.
    int add_view(int kind, double ox, double oy, double scale, double wx0, double wy0, double wx1,
                 double wy1) {
        const int col = plot_append_viewport(doc.d, 1);
        EXPECT_GT(col, 0);
        plot_viewport_set_kind(doc.d, 1, col, kind);
        plot_viewport_set_scale(doc.d, 1, col, scale);
        plot_viewport_set_fixed_window(doc.d, 1, col, 1);
        plot_viewport_set_window(doc.d, 1, col, wx0, wy0, wx1, wy1);
        plot_viewport_set_origin_x(doc.d, 1, col, ox);
        plot_viewport_set_origin_y(doc.d, 1, col, oy);
        return col;
    }
    // A square model view of `side` plot units at scale 1 with its origin
    // at its lower left corner.
    int add_square(int kind, double x, double y, double side) {
        return add_view(kind, x, y, 1, 0, 0, side / 40, side / 40);
    }
    double left(int col) {
        double c[4][2];
        plot_viewport_rect(doc.d, 1, col, c);
        return std::min(c[0][0], c[2][0]);
    }
    WindowHandle win() { return &frame.plot; }
    PlotViewState& state() { return frame.plot.plot_record; }
    int selection(int col) { return plot_viewport_selection(*doc, 1, col); }

    // Pane points from sheet points.
    static double u(double x) { return x / 10000; }

    void move(double x, double y) { ui2_post_mouse_move(win(), kViewIndexPlot, u(x), u(y), 0, 1); }
    void drag_to(double x, double y) {
        ui2_post_drag_move(win(), kViewIndexPlot, u(x), u(y), 0, 2);
    }
    void drag_end(double x, double y, int modifiers = 0) {
        ui2_end_view_drag(win(), kViewIndexPlot, u(x), u(y), 1, modifiers, 3);
    }

    StartedDocument doc;
    FakeFrame frame{2};
};

// ---- picking ---------------------------------------------------------------------------------

TEST_F(ViewportPicking, ASheetWithOneViewportIsPickedWithoutWaiting) {
    add_square(1, 1000, 1000, 2000);
    EXPECT_EQ(plot_pick_viewport_command(doc.d, 1, 1, 1, 1, 1), 1);
    EXPECT_EQ(ui2_current_input_context(), nullptr);
}

TEST_F(ViewportPicking, AcceptInModeOnePicksAllThatPassTheFilter) {
    const int a = add_square(1, 1000, 1000, 2000);
    const int b = add_square(2, 5000, 1000, 2000);
    const int text = plot_append_viewport(doc.d, 1);
    plot_viewport_set_kind(doc.d, 1, text, kPlotKindSheetText);
    LoopScript script;
    script.then([] { ui2_post_accept_event(1, 0); });
    script.start();
    EXPECT_EQ(plot_pick_viewport_command(doc.d, 1, 1, 1, 1, 0), 0);
    EXPECT_EQ(selection(a), 1);
    EXPECT_EQ(selection(b), 1);
    EXPECT_EQ(selection(text), 0) << "a sheet text is no view";
    EXPECT_EQ(plot_viewport_candidate(*doc, 1, a), 0) << "candidates are cleared after";
    EXPECT_EQ(ui2_current_input_context(), nullptr);
}

TEST_F(ViewportPicking, HoveringShowsTheScaleAndCancelUnselects) {
    // Scale 50: 0.8 plot units a millimetre; a perspective view of scale 4.
    const int plane = add_view(1, 1000, 1000, 50, 0, 0, 2500, 2500);
    const int perspective = add_view(6, 5000, 1000, 4, 0, 0, 200, 200);
    std::vector<std::string> texts;
    std::vector<int> modes, selected;
    const auto note = [&] {
        texts.emplace_back(ui2_cursor_feedback_current());
        modes.push_back(ui2_cursor_feedback_mode(-1));
        selected.push_back(selection(plane) * 10 + selection(perspective));
    };
    LoopScript script;
    script.then([&] { move(2000, 2000); })
        .then([&] { note(), move(5400, 1400); }, [&] { return selection(plane) == 1; })
        .then([&] { note(), move(9000, 9000); }, [&] { return selection(perspective) == 1; })
        .then([&] { note(), move(5400, 1400); }, [&] { return selection(perspective) == 0; })
        .then([&] { ui2_post_cancel_event(1, 0); }, [&] { return selection(perspective) == 1; });
    script.start();
    EXPECT_EQ(plot_pick_viewport_command(doc.d, 1, 0, 1, 0, 0), -1);
    EXPECT_TRUE(script.finished());
    EXPECT_EQ(texts, (std::vector<std::string>{"Current scale 1: 50.000",
                                               "Current scale factor  0.250", ""}));
    EXPECT_EQ(modes, (std::vector<int>{1, 1, 0}));
    EXPECT_EQ(selected, (std::vector<int>{10, 1, 0}));
    EXPECT_EQ(selection(perspective), 0) << "cancel unselects the hovered viewport";
    EXPECT_EQ(ui2_abort_flag(-1), 1);
    EXPECT_EQ(ui2_cursor_feedback_mode(-1), 0);
}

TEST_F(ViewportPicking, ALeftClickPicksTheSmallestViewportUnderIt) {
    const int big = add_square(1, 1000, 1000, 6000);
    const int small = add_square(2, 2000, 2000, 1000);
    LoopScript script;
    script.then([&] { ui2_post_button_up(win(), kViewIndexPlot, u(2500), u(2500), 1, 0, 1); });
    script.start();
    EXPECT_EQ(plot_pick_viewport_command(doc.d, 1, 0, 0, 0, 0), small);
    LoopScript again;
    again.then([&] { ui2_post_button_up(win(), kViewIndexPlot, u(1500), u(1500), 1, 0, 1); });
    again.start();
    EXPECT_EQ(plot_pick_viewport_command(doc.d, 1, 0, 0, 0, 0), big);
    // The plot view's click pick: no filter, the point remembered.
    EXPECT_EQ(plot_viewport_at_point(doc.d, 1, 2000, 2000), small) << "bounds included";
    EXPECT_EQ(plot_viewport_at_point(doc.d, 1, 9000, 9000), -1);
    double x = 0, y = 0;
    doc_plot_view_centre(doc.d, 0, &x, &y);
    EXPECT_EQ(x, 9000);
}

// ---- dragging and snapping -----------------------------------------------------------------

// Viewport A (2000 wide) starts at x 1000, B spans 5000..7000; their y edges
// lie 100 apart. A is dragged right with follow-y off: its left edge ends
// `gap` plot units right of B's right edge, or on it when that is below 160.
TEST_F(ViewportPicking, DraggedEdgesSnapWithinTheTolerance) {
    struct Case {
        double gap;
        bool snaps;
    } cases[] = {{159, true}, {160, false}, {-120, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.gap);
        while (plot_viewport_count(*doc, 1) > 0) plot_delete_viewport(doc.d, 1, 1);
        const int a = add_square(1, 1000, 3100, 2000);
        const int b = add_square(5, 5000, 3000, 2000);
        const double start = 1500, target = 1500 + (7000 + c.gap - 1000);
        LoopScript script;
        script.then([&] { drag_to(target, 3900); })
            .then([&] { drag_end(target, 3900); },
                  [&] { return plot_viewport_origin_x(*doc, 1, a) != 1000; });
        script.start();
        int selected_during = -1;
        QTimer probe;
        QObject::connect(&probe, &QTimer::timeout,
                         [&] { selected_during = std::max(selected_during, selection(b)); });
        probe.start(1);
        EXPECT_EQ(plot_drag_viewport(doc.d, 1, a, start, 4000, 1, 0), 1);
        EXPECT_NEAR(left(a), c.snaps ? 7000 : 7000 + c.gap, kEps);
        EXPECT_EQ(plot_viewport_origin_y(*doc, 1, a), 3100) << "y follows nothing";
        EXPECT_EQ(selected_during, c.snaps ? 1 : 0);
        EXPECT_EQ(selection(b), 0) << "selections are cleared at the end";
    }
}

TEST_F(ViewportPicking, ShiftDragDoesNotSnap) {
    const int a = add_square(1, 1000, 3100, 2000);
    add_square(5, 5000, 3000, 2000);
    LoopScript script;
    script.then([&] { drag_end(1500 + 6100, 4000, 2); });
    script.start();
    EXPECT_EQ(plot_drag_viewport(doc.d, 1, a, 1500, 4000, 1, 1), 1);
    EXPECT_NEAR(left(a), 7100, kEps);
    EXPECT_NEAR(plot_viewport_origin_y(*doc, 1, a), 3100, kEps);
}

// Origins of model views line up when their kinds agree and their scales
// are equal; A's outline lies 400 right of its origin, so its edges stay
// clear of B's while its origin comes 100 short of B's.
TEST_F(ViewportPicking, OriginsSnapForCompatibleKindsOfEqualScale) {
    struct Case {
        int kind_a, kind_b;
        double scale_b;
        bool snaps;
    } cases[] = {{1, 11, 1, true}, {2, 12, 1, true},  {1, 2, 1, true},  {3, 13, 1, false},
                 {3, 3, 1, true},  {1, 11, 2, false}, {1, 3, 1, false}, {5, 5, 1, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.kind_a) + " " + std::to_string(c.kind_b));
        while (plot_viewport_count(*doc, 1) > 0) plot_delete_viewport(doc.d, 1, 1);
        const int a = add_view(c.kind_a, 1000, 6000, 1, 10, 0, 35, 25);
        add_view(c.kind_b, 5000, 1000, c.scale_b, 0, 0, 25 * c.scale_b, 25 * c.scale_b);
        LoopScript script;
        script.then([&] { drag_end(1500 + 3900, 6500); });
        script.start();
        EXPECT_EQ(plot_drag_viewport(doc.d, 1, a, 1500, 6500, 1, 0), 1);
        EXPECT_NEAR(plot_viewport_origin_x(*doc, 1, a), c.snaps ? 5000 : 4900, kEps);
    }
}

TEST_F(ViewportPicking, FrameEdgesComeFirst) {
    const int a = add_square(1, 1000, 3000, 2000);
    LoopScript script;
    script.then([&] { drag_end(1500 - 900, 4000 + 3300); });  // left 100, top 8300
    script.start();
    EXPECT_EQ(plot_drag_viewport(doc.d, 1, a, 1500, 4000, 1, 1), 1);
    EXPECT_NEAR(left(a), 0, kEps);
    EXPECT_NEAR(plot_viewport_origin_y(*doc, 1, a), 8400 - 2000, kEps);
}

TEST_F(ViewportPicking, CancelPutsTheViewportBack) {
    const int a = add_square(1, 1000, 1000, 2000);
    const int b = add_square(1, 5000, 1000, 2000);
    plot_viewport_set_selection(doc.d, 1, b, 1);
    LoopScript script;
    script.then([&] { drag_to(3000, 3000); })
        .then([] { ui2_post_cancel_event(1, 0); },
              [&] { return plot_viewport_origin_x(*doc, 1, a) != 1000; });
    script.start();
    EXPECT_EQ(plot_drag_viewport(doc.d, 1, a, 1500, 1500, 1, 1), 2);
    EXPECT_EQ(plot_viewport_origin_x(*doc, 1, a), 1000);
    EXPECT_EQ(plot_viewport_origin_y(*doc, 1, a), 1000);
    EXPECT_EQ(selection(b), 0);
    EXPECT_EQ(plot_viewport_selection(*doc, 1, -1), 0);

    // Every viewport moves without one given, and goes back together.
    LoopScript all;
    all.then([&] { drag_to(1600, 1700); })
        .then([] { ui2_post_cancel_event(1, 0); },
              [&] { return plot_viewport_origin_x(*doc, 1, b) != 5000; });
    all.start();
    EXPECT_EQ(plot_drag_viewport(doc.d, 1, 0, 1500, 1500, 1, 1), 2);
    EXPECT_EQ(plot_viewport_origin_x(*doc, 1, b), 5000);
    // Without a plot view there is nothing to drag in.
    frame.plot.answers_plot = false;
    LoopScript gone;
    gone.then([&] { drag_to(3000, 3000); });
    gone.start();
    EXPECT_EQ(plot_drag_viewport(doc.d, 1, a, 1500, 1500, 1, 1), -1);
    EXPECT_EQ(ui2_current_input_context(), nullptr);
}

// ---- commands ---------------------------------------------------------------------------------

TEST(PlotMenus, PlotCommandsAreThoseOfThePlotMenus) {
    for (int menu : {43, 44, 45, 46, 55, 56, 57, 58, 1})
        EXPECT_EQ(plot_is_plot_command(menu), menu == 44 || menu == 45 || menu == 56 || menu == 57)
            << menu;
}

TEST_F(ViewportPicking, FitOfAllViewportsFramesPaperAndViewports) {
    add_square(1, 1000, 1000, 2000);
    state().flags = 0xB;
    plot_fit_viewports_command(doc.d);
    EXPECT_NEAR(state().x0, -1188, kEps);
    EXPECT_NEAR(state().x1, 13068, kEps);
    EXPECT_NEAR(state().y0, -1188, kEps);
    EXPECT_NEAR(state().y1, 9588, kEps);
    EXPECT_EQ(state().flags, 4);
    EXPECT_EQ(frame.plot.history_pushes, 1);
    // Unchanged: no second history entry. A viewport beyond the paper widens it.
    plot_fit_viewports_command(doc.d);
    EXPECT_EQ(frame.plot.history_pushes, 1);
    add_square(1, 12000, 1000, 1000);
    plot_zoom_all_viewports(doc.d);
    EXPECT_NEAR(state().x1, 13000 + 1188, kEps);
}

TEST_F(ViewportPicking, RefreshFitsTheSheetWithATwentyFifthAround) {
    state() = PlotViewState{0, 0xB, 0, 1, 0, 1};
    frame.plot.plot_record.sheet_id = plot_sheet_id(*doc, 1);
    plot_refresh_active_sheet(doc.d);
    EXPECT_NEAR(state().x0, -475.2, kEps);
    EXPECT_NEAR(state().x1, 12355.2, kEps);
    EXPECT_NEAR(state().y0, -475.2, kEps);
    EXPECT_NEAR(state().y1, 8875.2, kEps);
    EXPECT_EQ(state().flags, 4);
    EXPECT_EQ(frame.plot.history_pushes, 1);
    // The current sheet, a portrait one.
    ASSERT_EQ(plot_create_sheet(doc.d, "A4 portrait", 0), 1);
    plot_sheet_set_size(doc.d, 2, 8400, 11880);
    plot_refresh_current_sheet(doc.d);
    EXPECT_EQ(state().sheet_id, plot_sheet_id(*doc, 2));
    EXPECT_NEAR(state().x1, 8400 + 475.2, kEps);
    EXPECT_EQ(frame.plot.history_pushes, 2);
}

TEST(PlotSheetsCommand, AnEmptyAlbumSaysSoAndStaysInThe3dView) {
    StartedDocument doc;
    FakeFrame frame{1};
    platform_message_box_set_scripted(true);
    plot_command_sheets(doc.d);
    ASSERT_EQ(platform_message_box_shown().size(), 1u);
    EXPECT_EQ(platform_message_box_shown()[0].text, "There are no plot sheets!");
    EXPECT_EQ(frame.link.mode, 1);
    platform_message_box_set_scripted(false);
}

TEST_F(ViewportPicking, ZoomRectangleStepsToThePickedWindow) {
    struct Case {
        int modifiers;
        int steps;
    } cases[] = {{2, 1}, {0, 40}};
    std::vector<int> counts;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.modifiers);
        // No view is under the mouse at the start of either case, so the
        // mouse marks redraw alike in both.
        ui2_forget_mouse_view();
        state() = PlotViewState{plot_sheet_id(*doc, 1), 2, 0, 10000, 0, 10000};
        ui2_set_tick_source([] { return 100u; });  // a redraw takes no time
        view_register_window(win());
        const int redraws = frame.plot.redraws;
        QTimer::singleShot(0, [&] {
            ui2_post_button_down(win(), kViewIndexPlot, 0.25, 0.5, 1, c.modifiers, 1);
            QTimer::singleShot(0, [&] {
                ui2_post_drag_move(win(), kViewIndexPlot, 0.75, 0.25, c.modifiers, 2);
                QTimer::singleShot(0, [] { ui2_finish_view_drag(0, 0, 1, 0, 3); });
            });
        });
        plot_zoom_rectangle_command(doc.d);
        ui2_set_tick_source({});
        view_unregister_window(win());
        EXPECT_NEAR(state().x0, 2500, kEps);
        EXPECT_NEAR(state().x1, 7500, kEps);
        EXPECT_NEAR(state().y0, 2500, kEps);
        EXPECT_NEAR(state().y1, 5000, kEps);
        counts.push_back(frame.plot.redraws - redraws);
        EXPECT_EQ(ui2_current_input_context(), nullptr);
    }
    // Each step redraws once; without Shift one redraw more is timed first.
    ASSERT_EQ(counts.size(), 2u);
    EXPECT_EQ(counts[1] - counts[0], cases[1].steps + 1 - cases[0].steps);
}

// ---- properties -----------------------------------------------------------------------------

TEST_F(ViewportPicking, PropertiesAnswerAsTheDialogEnded) {
    const int a = add_square(1, 1000, 1000, 2000);
    platform_message_box_set_scripted(true);
    platform_message_box_queue_answer(2);
    EXPECT_EQ(plot_viewport_properties(doc.d, a), -1);
    platform_message_box_queue_answer(1);
    EXPECT_EQ(plot_viewport_properties(doc.d, a), 0);
    // A cancelled pick ends the command.
    add_square(2, 5000, 1000, 2000);
    LoopScript script;
    script.then([] { ui2_post_cancel_event(1, 0); });
    script.start();
    EXPECT_EQ(plot_viewport_properties(doc.d, -1), 0);
    // A sheet without a view has nothing to edit.
    while (plot_viewport_count(*doc, 1) > 0) plot_delete_viewport(doc.d, 1, 1);
    const int text = plot_append_viewport(doc.d, 1);
    plot_viewport_set_kind(doc.d, 1, text, kPlotKindSheetText);
    platform_message_box_queue_answer(2);
    EXPECT_EQ(plot_viewport_properties(doc.d, text), 0);
    platform_message_box_set_scripted(false);
}

}  // namespace KV_FILE_ID
