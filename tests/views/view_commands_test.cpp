// The view commands against a fake 3D view: which layout and cameras they
// hand over, the common scale of the four panes, the refusals that change
// nothing, the command of a stored view type, and the grid helpers.
#include "views/view_commands.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <utility>

#include "app/command_exec.h"
#include "app/input_context.h"
#include "ogl2/services_used.h"
#include "ogl2/view_transform.h"
#include "tests/model/mesh_fixture.h"
#include "tests/support/fake_view.h"
#include "tests/support/test_document.h"
#include "views/view_camera.h"
#include "views/view_services.h"

namespace KV_FILE_ID {
using namespace kvtest;

// The model box, 200 by 100 by 240, that the fixture adds and model_in_view projects; the expected
// windows follow from these corners.
const Pt kLo{100, 50, 0}, kHi{300, 150, 240};

// Every test gets a started document holding the box and a fake frame whose view records layout
// calls, pane camera calls, history pushes and redraws.
class ViewCommandsTest : public ::testing::Test {
protected:
    ViewCommandsTest() { add_box_part(d.d, kLo, kHi); }
    StartedDocument d;
    FakeFrame f;
    FakeView& view() { return f.view; }
    WindowHandle handle() { return &f.view; }
};

// The eye-space box of the model as a camera of that type sees it.
void model_in_view(const ViewCamera& c, double out[4]) {
    // Builds the renderer's model-view for the camera's type, using pitch and yaw only for the
    // axonometric type; out gets min x, max x, min y, max y of the corners.
    ViewTransform vt = ogl2_view_transform_default();
    if (c.type == kCameraAxonometric)
        ogl2_camera_set_axonometric_view(&vt, c.pitch, c.yaw, nullptr, nullptr);
    else
        ogl2_camera_set_standard_view(&vt, c.type, nullptr, nullptr);
    out[0] = out[2] = 1e300;
    out[1] = out[3] = -1e300;
    // The three low bits of k pick lo or hi per axis: k = 5, binary 101, gives the corner (300,
    // 50, 240).
    for (int k = 0; k < 8; ++k) {
        double p[4] = {k & 1 ? kHi[0] : kLo[0], k & 2 ? kHi[1] : kLo[1], k & 4 ? kHi[2] : kLo[2],
                       1};
        ogl2_vec4_transform(p, &vt.model_view);
        out[0] = std::min(out[0], p[0]);
        out[1] = std::max(out[1], p[0]);
        out[2] = std::min(out[2], p[1]);
        out[3] = std::max(out[3], p[1]);
    }
}

void expect_holds_model(const ViewCamera& c) {
    double m[4];
    model_in_view(c, m);
    EXPECT_LE(c.x0, m[0] + 1e-9) << c.type;
    EXPECT_GE(c.x1, m[1] - 1e-9) << c.type;
    EXPECT_LE(c.y0, m[2] + 1e-9) << c.type;
    EXPECT_GE(c.y1, m[3] - 1e-9) << c.type;
}

// ---- one pane ------------------------------------------------------------------------------

TEST_F(ViewCommandsTest, ViewTypeSetsOnePaneWithTheCompletedCamera) {
    for (const int type : {1, -2, 3, 5, 6}) {
        view().layout_calls.clear();
        const int pushes = view().history_pushes, redraws = view().redraws;
        EXPECT_EQ(view_set_view_type(d.d, handle(), type, 0), 1) << type;
        ASSERT_EQ(view().layout_calls.size(), 1u);
        const auto& call = view().layout_calls[0];
        EXPECT_EQ(call.layout, 1);
        ViewCamera expected = call.cameras[0];
        EXPECT_EQ(expected.type, type);
        EXPECT_EQ(expected.flags, type == 6 ? 0x24 : 4) << type;
        // Completing the handed-over camera once more must leave x0 as it was, so the command
        // hands the view an already completed camera.
        view_camera_complete(d.d, &expected, 0);
        EXPECT_EQ(call.cameras[0].x0, expected.x0) << type;
        // Recorded in the history once and drawn again whole.
        EXPECT_EQ(view().history_pushes, pushes + 1);
        EXPECT_EQ(view().redraws, redraws + 1);
        EXPECT_EQ(view().redraw_panes.back(), kViewAllPanes);
    }
}

TEST_F(ViewCommandsTest, ViewTypeKeepsTheAnglesOfPaneZerosAxonometry) {
    // Pane 0 is already axonometric with set angles 30 and 120; choosing type 5 again must not
    // replace them with the document's angles.
    view_camera_init(&view().cameras[0], kCameraAxonometric, 30, 120, nullptr);
    ASSERT_EQ(view_set_view_type(d.d, handle(), 5, 0), 1);
    EXPECT_EQ(view().cameras[0].pitch, 30);
    EXPECT_EQ(view().cameras[0].yaw, 120);
    // From four panes the defaults: unset angles take AxoAlpha / AxoBeta.
    ASSERT_EQ(view_set_four_pane_layout(d.d, handle(), 3, 5), 1);
    // After the four-pane layout pane 0's angles are not carried over, so the new axonometric
    // camera is unset and completes to 23 and 50.
    ASSERT_EQ(view_set_view_type(d.d, handle(), 5, 0), 1);
    EXPECT_EQ(view().cameras[0].pitch, 23);
    EXPECT_EQ(view().cameras[0].yaw, 50);
}

TEST_F(ViewCommandsTest, RefusedChangesLeaveNoHistoryAndNoRedraw) {
    // A view that refuses the layout with -2 has that result passed back as is, and neither a
    // history entry nor a redraw follows.
    view().layout_answer = -2;
    EXPECT_EQ(view_set_view_type(d.d, handle(), 1, 0), -2);
    EXPECT_EQ(view_set_four_pane_layout(d.d, handle(), 3, 5), -2);
    EXPECT_EQ(view().history_pushes, 0);
    EXPECT_EQ(view().redraws, 0);
    view().layout_answer = 1;

    // Type 0, and a gate that refuses view commands, send nothing.
    EXPECT_EQ(view_set_view_type(d.d, handle(), 0, 0), -1);
    // Pushing an input context with 8 makes the gate refuse view commands; it is popped again so
    // the later checks run with no command in progress.
    InputContext busy;
    ui2_push_input_context(8, &busy);
    EXPECT_EQ(view_set_view_type(d.d, handle(), 1, 0), -1);
    EXPECT_EQ(view_set_four_pane_layout(d.d, handle(), 3, 5), -1);
    ui2_pop_input_context();
    EXPECT_EQ(view().layout_calls.size(), 2u);
}

// ---- four panes ----------------------------------------------------------------------------

TEST_F(ViewCommandsTest, FourPanesShareOneScaleAndEachHoldsTheModel) {
    // panes_in_scale counts the panes that are not perspective: with 6 as the fourth type that
    // pane is only checked for flags 0x24 and skipped, leaving 3.
    struct Case {
        int side, fourth;
        int panes_in_scale;
    } cases[] = {{3, 5, 4}, {-3, 5, 4}, {3, 6, 3}};
    for (const Case& c : cases) {
        ASSERT_EQ(view_set_four_pane_layout(d.d, handle(), c.side, c.fourth), 1);
        const auto& call = view().layout_calls.back();
        ASSERT_EQ(call.layout, 2);
        const int types[4] = {1, 2, c.side, c.fourth};
        double scale = -1;
        int in_scale = 0;
        for (int i = 0; i < 4; ++i) {
            const ViewCamera& cam = call.cameras[static_cast<size_t>(i)];
            EXPECT_EQ(cam.type, types[i]);
            if (cam.type == kCameraPerspective) {
                EXPECT_EQ(cam.flags, 0x24);
                continue;
            }
            // Panes 1 to 4 of the four-pane layout use rects 1 to 4, matching the rects + 1 passed
            // to view_align_four_cameras in the alignment tests.
            const ViewPaneRect& r = view().rects[i + 1];
            // Units per pixel across and down must match, so no pane is stretched, and the first
            // non-perspective pane sets the scale the others must reach.
            const double per_pixel = (cam.x1 - cam.x0) / r.width;
            EXPECT_NEAR((cam.y1 - cam.y0) / r.height, per_pixel, 1e-9);
            if (scale < 0) scale = per_pixel;
            EXPECT_NEAR(per_pixel, scale, 1e-9) << i;
            EXPECT_EQ(cam.flags, 4);
            expect_holds_model(cam);
            ++in_scale;
        }
        EXPECT_EQ(in_scale, c.panes_in_scale);
    }
}

TEST_F(ViewCommandsTest, FourPaneTypeAndResetSetAllFourCameras) {
    // With one pane shown the four-pane type is refused with -1; after the layout, setting pane 2
    // to type 5 leaves pane 1's window as it was.
    EXPECT_EQ(view_set_four_pane_type(d.d, handle(), 2, 6), -1);  // one pane shown
    ASSERT_EQ(view_set_four_pane_layout(d.d, handle(), 3, 5), 1);
    const ViewCamera before = view().cameras[1];
    ASSERT_EQ(view_set_four_pane_type(d.d, handle(), 2, 5), 1);
    EXPECT_EQ(view().pane_types[2], 5);
    EXPECT_EQ(view().cameras[1].x0, before.x0);  // the others as they were

    // The reset keeps the pane types set before it, pane 2 still 5, but rebuilds the cameras, so
    // the pitch of 60 set on pane 4 gives way to 23.
    view().cameras[4].pitch = 60;
    ASSERT_EQ(view_reset_four_cameras(d.d, handle()), 1);
    const int types[4] = {1, 5, 3, 5};
    for (int i = 1; i <= 4; ++i) {
        EXPECT_EQ(view().cameras[i].type, types[i - 1]);
        expect_holds_model(view().cameras[i]);
    }
    EXPECT_EQ(view().cameras[4].pitch, 23);
}

TEST(ViewAlignment, RowsAndColumnsShareTheirExtents) {
    ViewCamera c[4];
    const int types[4] = {1, 2, 3, 5};
    const double windows[4][4] = {{0, 10, 0, 20}, {-5, 5, 0, 4}, {0, 8, -3, 9}, {0, 1, 0, 1}};
    // Worked numbers: the left column joins top x 0..10 and front x -5..5 into -5..10, centre 2.5;
    // the upper row joins front y 0..4 and side y -3..9, centre 3.
    for (int i = 0; i < 4; ++i) {
        view_camera_init(&c[i], types[i], 0, 0, nullptr);
        c[i].x0 = windows[i][0];
        c[i].x1 = windows[i][1];
        c[i].y0 = windows[i][2];
        c[i].y1 = windows[i][3];
    }
    ViewPaneRect rects[5];
    ogl2_pane_layout(203, 203, 3, rects);
    view_align_four_cameras(c, rects + 1);
    // Top and front (left column) share x -5..10; front and side (upper row)
    // share z -3..9: their centres follow.
    EXPECT_NEAR((c[0].x0 + c[0].x1) / 2, 2.5, 1e-9);
    EXPECT_NEAR((c[1].x0 + c[1].x1) / 2, 2.5, 1e-9);
    EXPECT_NEAR((c[1].y0 + c[1].y1) / 2, 3, 1e-9);
    EXPECT_NEAR((c[2].y0 + c[2].y1) / 2, 3, 1e-9);
    // The largest extent per pixel, 20 / 100, sets every pane.
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(c[i].x1 - c[i].x0, 0.2 * rects[i + 1].width, 1e-9);
}

TEST(ViewAlignment, APaneWithoutPixelsIsLeftOut) {
    ViewCamera c[4];
    for (int i = 0; i < 4; ++i) {
        view_camera_init(&c[i], i + 1 == 4 ? 5 : i + 1, 0, 0, nullptr);
        c[i].x0 = c[i].y0 = 0;
        c[i].x1 = c[i].y1 = 10;
    }
    // A window narrower than the separator: the right column has no width.
    ViewPaneRect rects[5];
    // With a width of 2 the right column has no pixels; a units-per-pixel ratio over that width
    // would not be finite, which the checks below rule out.
    ogl2_pane_layout(2, 100, 3, rects);
    view_align_four_cameras(c, rects + 1);
    for (int i = 0; i < 4; ++i) {
        EXPECT_TRUE(std::isfinite(c[i].x0) && std::isfinite(c[i].x1)) << i;
        EXPECT_TRUE(std::isfinite(c[i].y0) && std::isfinite(c[i].y1)) << i;
    }
    EXPECT_EQ(c[3].x1, 10);  // untouched
}

// ---- pane types and windows ----------------------------------------------------------------

TEST_F(ViewCommandsTest, PaneTypeGoesToThatPaneAndIntoTheHistory) {
    // Pane 0 goes through the pane camera call, not the layout call; the redraw then names 1 where
    // the layout commands name kViewAllPanes.
    ASSERT_EQ(view_set_pane_type(d.d, handle(), 0, 2), 1);
    ASSERT_EQ(view().pane_camera_calls.size(), 1u);
    EXPECT_EQ(view().pane_camera_calls[0].first, 0);
    EXPECT_EQ(view().cameras[0].type, 2);
    EXPECT_EQ(view().cameras[0].flags, 4);
    EXPECT_EQ(view().history_pushes, 1);
    EXPECT_EQ(view().redraw_panes.back(), 1u);
    // A pane outside the layout, or a refusal, changes nothing.
    EXPECT_EQ(view_set_pane_type(d.d, handle(), 3, 1), -1);
    view().pane_camera_answer = -1;
    EXPECT_EQ(view_set_pane_type(d.d, handle(), 0, 1), -1);
    EXPECT_EQ(view().cameras[0].type, 2);
    EXPECT_EQ(view().history_pushes, 1);
}

TEST_F(ViewCommandsTest, WindowSettersChangeOnlyTheWindow) {
    const double w[4] = {1, 2, 3, 4};
    // The window arrives as x0, x1, y0, y1, and these setters take no document, so nothing is
    // completed around the model.
    ASSERT_EQ(view_set_single_pane_window(handle(), 2, w), 1);
    EXPECT_EQ(view().cameras[0].type, 2);
    EXPECT_EQ(view().cameras[0].x0, 1);
    EXPECT_EQ(view().cameras[0].x1, 2);
    EXPECT_EQ(view().cameras[0].y0, 3);
    EXPECT_EQ(view().cameras[0].y1, 4);
    EXPECT_EQ(view_set_four_pane_window(handle(), 2, w), -1);  // one pane shown
    ASSERT_EQ(view_set_four_pane_layout(d.d, handle(), 3, 5), 1);
    const ViewCamera other = view().cameras[1];
    ASSERT_EQ(view_set_four_pane_window(handle(), 2, w), 1);
    EXPECT_EQ(view().cameras[2].y1, 4);
    EXPECT_EQ(view().cameras[1].x0, other.x0);
}

// ---- commands and helpers ------------------------------------------------------------------

TEST(ViewCommands, CommandOfAStoredViewType) {
    // Types 4 and 7 share 1014, each negative standard type has its own id, and 9 and 0 have no
    // command, giving 0.
    const std::pair<int, int> rows[] = {{1, 1011},   {2, 1012},   {3, 1013}, {4, 1014},
                                        {7, 1014},   {5, 1015},   {6, 1016}, {-1, 43155},
                                        {-2, 43156}, {-3, 43157}, {9, 0},    {0, 0}};
    for (auto [type, id] : rows) EXPECT_EQ(view_command_for_type(type), id) << type;
}

TEST(ViewCommands, SelectByTypeRunsTheViewCommand) {
    // Creating the FakeFrame routes commands run on theDocument to f.view; type 7 ends in layout
    // 2, and type 9, which has no command, sends no layout call.
    FakeFrame f;
    view_select_by_type(&theDocument, -3);
    ASSERT_FALSE(f.view.layout_calls.empty());
    EXPECT_EQ(f.view.layout_calls.back().cameras[0].type, -3);
    EXPECT_EQ(view_selected_type(-1), -3);
    view_select_by_type(&theDocument, 7);
    EXPECT_EQ(f.view.layout_calls.back().layout, 2);
    const size_t calls = f.view.layout_calls.size();
    view_select_by_type(&theDocument, 9);
    EXPECT_EQ(f.view.layout_calls.size(), calls);
    view_selected_type(0);
}

TEST(ViewHelpers, NiceStepAndRangeFraction) {
    const std::pair<double, double> steps[] = {{100, 100}, {12, 10}, {1, 1},
                                               {0.5, 0.1}, {0, 1},   {-5, 1}};
    // The expected steps are the power of ten at or below x, 12 giving 10 and 0.5 giving 0.1; zero
    // and negative inputs give 1.
    for (auto [x, step] : steps) EXPECT_DOUBLE_EQ(view_nice_step(x), step) << x;
    // Both expectations fit (b - a) / 200: 1000 / 200 = 5 and -20 / 200 = -0.1, so a reversed
    // range gives a negative fraction.
    EXPECT_DOUBLE_EQ(view_range_fraction(0, 1000), 5);
    EXPECT_DOUBLE_EQ(view_range_fraction(10, -10), -0.1);
}

TEST(ViewHelpers, AxisPens) {
    StartedDocument d;
    int pens[3] = {0, 0, 0};
    // With AchsenFarbig set each axis gets its own pen; cleared, all three share 25; with the ucs
    // on, the third pen changes from 33 to 27.
    d->settings.AchsenFarbig = 1;
    view_axis_pens(*d.d, pens);
    EXPECT_EQ(pens[0], 23);
    EXPECT_EQ(pens[1], 24);
    EXPECT_EQ(pens[2], 33);
    d->settings.AchsenFarbig = 0;
    view_axis_pens(*d.d, pens);
    EXPECT_EQ(pens[0], 25);
    EXPECT_EQ(pens[1], 25);
    EXPECT_EQ(pens[2], 25);
    d->settings.AchsenFarbig = 1;
    d->ucs.on = 1;
    view_axis_pens(*d.d, pens);
    EXPECT_EQ(pens[2], 27);
}

}  // namespace KV_FILE_ID
