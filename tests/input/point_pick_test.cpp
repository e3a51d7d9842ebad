// Point input with snap: the feedback text beside the pointer (captions,
// part names, coordinates by view type and depth) and the loops fed by
// events posted from timers that run inside their waits.
#include <gtest/gtest.h>

#include <QTimer>

#include <string>

#include "app/services_used.h"
#include "shell/frame_access.h"
#include "app/input_context.h"
#include "fake_view.h"
#include "foundation/geometry.h"
#include "input/pick_state.h"
#include "input/point_pick.h"
#include "input/point_services.h"
#include "loop_script.h"
#include "model/attribute_columns.h"
#include "model/document.h"
#include "model/geometry_tables.h"
#include "model/part_table.h"
#include "ogl2/camera_setup.h"
#include "test_document.h"

namespace KV_FILE_ID {
using namespace kvtest;

constexpr int kCaptionPoint = 19602;  // "Point"
constexpr int kCaptionGrid = 19600;

// ---------------------------------------------------------------------------
// Feedback texts
// ---------------------------------------------------------------------------

TEST(SnapCoords, TwoCoordinatesByViewType) {
    StartedDocument doc;  // millimetres
    const struct {
        double a, b;
        int type, labels;
        const char* want;
    } cases[] = {
        {10, 0, 2, 0, "x=10"},
        {0, 5, 2, 0, "z=5"},
        {10, 5, 2, 0, "x=10\nz=5"},
        {0, 0, 1, 0, ""},
        {10, 5, 1, 0, "x=10\ny=5"},
        {0, -5, -1, 0, "y=-5"},
        {2.5, 7, 3, 0, "y=2.5\nz=7"},
        {12.345, 0, -3, 0, "y=12.35"},
        {10, 5, 5, 1, "x=10\ny=5"},  // an axonometry with labels counts as the top view
        {10, 5, 5, 0, ""},           // without labels it has none
        {1e-9, 4, 1, 0, "y=4"},      // below the tolerance is zero
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.want);
        std::string out = "old";
        snap_format_2d_coords(*doc.d, c.a, c.b, c.type, &out, c.labels);
        EXPECT_EQ(out, c.want);
    }
}

// A point typed during point input: three values, two in the pane's plane
// at the depth of the base point, one a distance toward the pointer; a
// line that gives no point leaves the outputs alone.
TEST(SnapTypedPoint, CoordinatesOrADistanceTowardThePointer) {
    StartedDocument doc;  // millimetres, no user coordinate system
    PickContext front{};
    front.view_type = 2;  // front view: x to the right, z upwards, y the depth
    front.plane_axes[0] = 1;
    front.plane_axes[1] = 3;
    front.plane_axes[2] = 2;
    PickContext axo{};
    axo.view_type = 5;
    const Point3 base{10, 20, 30}, toward{10, 20, 130};
    const Point3 none{-1, -1, -1};
    const struct {
        const char* text;
        const PickContext* pick;
        bool with_toward;
        int answer;
        Point3 want;
    } cases[] = {
        {"1,2,3", &front, true, 1, {1, 2, 3}},
        {"100,50", &front, true, 1, {100, 20, 50}},  // x and z, y of the base
        {"100,50", &axo, true, 1, {100, 50, 30}},    // no standard view: x and y
        {"25", &front, true, 1, {10, 20, 55}},       // 25 toward the pointer
        {"25", &front, false, 0, none},              // no pointer yet
        {"abc", &front, true, 0, none},
        {"", &front, true, 0, none},
        {"1,2,3,4", &front, true, 0, none},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        Point3 world = none, ucs = none;
        EXPECT_EQ(snap_typed_point(doc.d, c.text, c.pick, &base, c.with_toward ? &toward : nullptr,
                                   &world, &ucs),
                  c.answer);
        EXPECT_DOUBLE_EQ(world.x, c.want.x);
        EXPECT_DOUBLE_EQ(world.y, c.want.y);
        EXPECT_DOUBLE_EQ(world.z, c.want.z);
        EXPECT_DOUBLE_EQ(ucs.x, c.want.x);
        EXPECT_DOUBLE_EQ(ucs.z, c.want.z);
    }
}

TEST(SnapCoords, ThreeCoordinatesLeaveOutZeros) {
    StartedDocument doc;
    std::string out = "old";
    snap_format_3d_coords(*doc.d, 0, 0, 0, &out);
    EXPECT_EQ(out, "");
    snap_format_3d_coords(*doc.d, 1, 0, -2.5, &out);
    EXPECT_EQ(out, "x=1\nz=-2.5");
    snap_format_3d_coords(*doc.d, 0, 5, 0, &out);
    EXPECT_EQ(out, "y=5");
}

TEST(SnapCoords, ThreeDimensionalKinds) {
    PointInputSettings flat{}, deep{};
    deep.depth = 100;
    for (int kind : {0, 1, 6, 7, 8, 10, 12, 14, 16}) {
        SCOPED_TRACE(kind);
        EXPECT_EQ(snap_feedback_is_3d(kind, &flat), 0);
        EXPECT_EQ(snap_feedback_is_3d(kind, &deep), 1);
    }
    for (int kind : {2, 3, 4, 5, 9, 15, 17, 22}) {
        SCOPED_TRACE(kind);
        EXPECT_EQ(snap_feedback_is_3d(kind, &flat), 1);
    }
}

class Feedback : public ::testing::Test {
protected:
    void SetUp() override {
        doc->settings.snap_koordinaten_anzeigen = 1;
        pick.view_type = 2;  // front
    }
    void TearDown() override {
        ui2_cursor_feedback_text(0, nullptr, 0);
        ui2_cursor_feedback_mode(0);
    }
    std::string shown(int coordinates = 1) {
        snap_show_feedback(doc.d, &pick, &result, &settings, coordinates);
        return ui2_cursor_feedback_current();
    }
    StartedDocument doc;
    PickContext pick{};
    SnapResult result{};
    PointInputSettings settings{};
};

TEST_F(Feedback, APointShowsItsCaptionAndTheNonZeroUserCoordinates) {
    result.kind = 3;
    result.caption = kCaptionPoint;
    pick.snapped_ucs = {0, 5, 0};
    pick.snapped_plane_s = 99;  // not used: a point shows three coordinates
    EXPECT_EQ(shown(), "Point\ny=5");
    EXPECT_EQ(ui2_cursor_feedback_mode(-1), 1);
}

TEST_F(Feedback, AGridHitAtDepthZeroShowsThePlaneCoordinatesOfItsView) {
    result.kind = 1;
    result.caption = kCaptionGrid;
    pick.snapped_plane_s = 40;
    pick.snapped_plane_t = 20;
    pick.snapped_ucs = {40, 0, 20};
    EXPECT_EQ(shown(), "Grid\nx=40\nz=20");
    // Away from depth 0 it is three-dimensional.
    settings.depth = 7;
    pick.snapped_ucs = {40, 7, 20};
    EXPECT_EQ(shown(), "Grid\nx=40\ny=7\nz=20");
}

TEST_F(Feedback, CaptionOnlyCases) {
    result.kind = 3;
    result.caption = kCaptionPoint;
    pick.snapped_ucs = {1, 2, 3};
    EXPECT_EQ(shown(0), "Point");  // coordinates not asked for
    doc->settings.snap_koordinaten_anzeigen = 0;
    EXPECT_EQ(shown(), "Point");
    doc->settings.snap_koordinaten_anzeigen = 1;
    result.kind = 17;
    EXPECT_EQ(shown(), "Point");  // kind 17 never shows coordinates
}

TEST_F(Feedback, PartNameLightsAndNoHit) {
    ASSERT_GT(doc_add_point_xyz(doc.d, 0, 0, 0, 0), 0);
    const int part = doc_add_part_with_entry(doc.d, 0, 1, 1, 1, 1, 0, 0, 0);
    ASSERT_GT(part, 0);
    ASSERT_EQ(doc_part_set_name(doc.d, part, "Door left"), 0);
    result.kind = 3;
    result.caption = kCaptionPoint;
    result.part = part;
    settings.part_name = 1;
    EXPECT_EQ(shown(0), "Door left");
    settings.part_name = 0;
    EXPECT_EQ(shown(0), "Point");
    result.sub_kind = 10;
    EXPECT_EQ(shown(0), "Point\nLight source");
    result.sub_kind = 11;
    EXPECT_EQ(shown(0), "Point\nLight spot");

    // Nothing snapped: a line break, then the cursor's plane coordinates.
    result = SnapResult{};
    pick.snapped_plane_s = 0;
    pick.snapped_plane_t = 12.5;
    EXPECT_EQ(shown(), "\nz=12.5");
}

// ---------------------------------------------------------------------------
// Point input with scripted events
// ---------------------------------------------------------------------------

// A top view whose window is 0..100 x 0..100: a pane fraction f is the
// world coordinate 100 f.
class PointLoops : public ::testing::Test {
protected:
    void SetUp() override {
        ui2_forget_mouse_view();
        ViewTransform& vt = frame.view.transforms[0];
        vt = ogl2_view_transform_default();
        ogl2_camera_set_window(&vt, kViewOrthographic, 0, 100, 0, 100, -1000, 1000);
        frame.view.pane_types[0] = 1;
        int* axes = frame.view.frames[0].plane_axes;
        geom_plane_axes(1, &axes[0], &axes[1], &axes[2]);
    }
    void TearDown() override {
        while (ui2_current_input_context()) ui2_pop_input_context();
        ui2_abort_flag(0);
        snap_finish_flag(0);
        pick_state_free(&state);
        ui2_forget_mouse_view();
        ui2_cursor_feedback_mode(0);
    }
    WindowHandle win() { return &frame.view; }
    int pick_point(PointInputOptions options, double* c1 = nullptr, double* c2 = nullptr,
                   int* crossing = nullptr) {
        script.start();
        return snap_pick_point(doc.d, &pick, &result, &settings, &state, options, 0, c1, c2,
                               crossing, 1);
    }
    static bool waiting() { return ui2_current_input_context() != nullptr; }

    StartedDocument doc;
    FakeFrame frame;
    PickContext pick{};
    SnapResult result{};
    PointInputSettings settings{};
    PickState state{};
    LoopScript script;
};

TEST_F(PointLoops, TheAlternativeConfirmationFinishesUnlessTheRightButtonPicks) {
    PointInputOptions typed{};
    typed.typed_values = 1;
    // The right-button flag 0: Enter (or what the view makes of a right
    // click) ends the selection.
    script.then([] { ui2_post_accept_event(2, 0); }, waiting);
    EXPECT_EQ(pick_point(typed), 0);
    EXPECT_EQ(input_confirm_kind(-1), 2);
    EXPECT_EQ(snap_finish_flag(-1), 1);

    // With the flag 1 a right release is a pick, not the end.
    state.right_button_picks = 1;
    LoopScript right;
    right.then([this] { ui2_post_button_up(win(), 0, .3, .4, 2, 0, 1); }, waiting);
    right.start();
    EXPECT_EQ(snap_pick_point(doc.d, &pick, &result, &settings, &state, typed, 0, nullptr, nullptr,
                              nullptr, 0),
              4);
    EXPECT_EQ(input_confirm_kind(-1), 2);
    EXPECT_EQ(snap_finish_flag(-1), 0);
    EXPECT_NEAR(pick.snapped.x, 30, 1e-9);
    EXPECT_NEAR(pick.snapped.y, 40, 1e-9);
}

TEST_F(PointLoops, WithoutPressDragOrTypingAnEmptySnapFinishes) {
    script.then([] { ui2_post_accept_event(2, 0); }, waiting);
    EXPECT_EQ(pick_point({}), 0);
    EXPECT_EQ(snap_finish_flag(-1), 1);
    // A plain left click confirms plainly: no finish.
    LoopScript click;
    click.then([this] { ui2_post_button_up(win(), 0, .5, .5, 1, 0, 1); }, waiting);
    click.start();
    EXPECT_EQ(snap_pick_point(doc.d, &pick, &result, &settings, &state, {}, 0, nullptr, nullptr,
                              nullptr, 0),
              1);
    EXPECT_EQ(snap_finish_flag(-1), 0);
}

TEST_F(PointLoops, APressThatStartsARectangleGivesItsNormalisedCorners) {
    PointInputOptions drag{};
    drag.left_drag = 1;
    double c1[2] = {-1, -1}, c2[2] = {-1, -1};
    int crossing = -1;
    // The press at (60, 70), then the band dragged back to (20, 30) and
    // left there by a drag end.
    script.then([this] { ui2_post_drag_event(win(), 0, .6, .7, 1, 0, 1); }, waiting)
        .then([this] { ui2_post_drag_move(win(), 0, .2, .3, 0, 2); },
              [] { return ui2_bound_drag_kind() == 1; })
        .then([this] { ui2_end_view_drag(win(), 0, .2, .3, 1, 0, 3); });
    EXPECT_EQ(pick_point(drag, c1, c2, &crossing), 3);
    EXPECT_TRUE(script.finished());
    EXPECT_EQ(pick.rectangle_requested, 1);
    EXPECT_NEAR(c1[0], 20, 1e-9);
    EXPECT_NEAR(c1[1], 30, 1e-9);
    EXPECT_NEAR(c2[0], 60, 1e-9);
    EXPECT_NEAR(c2[1], 70, 1e-9);
    EXPECT_EQ(crossing, 1);  // dragged leftwards
    EXPECT_EQ(result.kind, 0);
}

TEST_F(PointLoops, ACancelledRectangleWithdrawsTheRequest) {
    PointInputOptions drag{};
    drag.left_drag = 1;
    double c1[2] = {-1, -1}, c2[2] = {-1, -1};
    script.then([this] { ui2_post_drag_event(win(), 0, .6, .7, 1, 0, 1); }, waiting)
        .then([] { ui2_post_cancel_event(512, 0); }, [] { return ui2_bound_drag_kind() == 1; });
    EXPECT_EQ(pick_point(drag, c1, c2), 3);
    EXPECT_EQ(pick.rectangle_requested, 0);
    EXPECT_EQ(c1[0], -1);  // untouched
    EXPECT_EQ(ui2_abort_flag(-1), 1);
}

TEST_F(PointLoops, MeasurePointsNeverStartARectangle) {
    PointInputOptions drag{};
    drag.left_drag = 1;
    drag.typed_values = 1;
    int posted = -1;
    script.then([&] { posted = ui2_post_drag_event(win(), 0, .6, .7, 1, 0, 1); }, waiting)
        .then([this] { ui2_post_button_up(win(), 0, .6, .7, 1, 0, 1); });
    script.start();
    EXPECT_EQ(snap_pick_measure_point(doc.d, &pick, &result, &settings, &state, 0, drag), 1);
    EXPECT_EQ(posted, 0);  // the drag was not accepted
    EXPECT_EQ(pick.rectangle_requested, 0);
}

TEST_F(PointLoops, TheLiveLoopShowsFeedbackOnEveryMoveAndTakesTheRelease) {
    doc->settings.snap_koordinaten_anzeigen = 1;
    std::string seen;
    // Known view under the pointer: the loop binds to it with drag kind 1.
    ui2_post_mouse_move(win(), 0, .1, .1, 0, 1);
    script
        .then([this] { ui2_post_drag_move(win(), 0, .25, .5, 0, 2); },
              [] { return ui2_bound_drag_kind() == 1; })
        .then(
            [&, this] {
                seen = ui2_cursor_feedback_current();
                ui2_end_view_drag(win(), 0, .25, .5, 1, 0, 3);
            },
            [] { return std::string(ui2_cursor_feedback_current()) != ""; });
    script.start();
    EXPECT_EQ(snap_pick_point_live(doc.d, &pick, 3, &result, &settings, &state, 1, 0), 0);
    EXPECT_EQ(seen, "\nx=25\ny=50");
    EXPECT_EQ(input_confirm_kind(-1), 1);
    EXPECT_EQ(doc_point_input_state(doc.d, -1), 1);
    EXPECT_EQ(ui2_cursor_feedback_mode(-1), 0);
    EXPECT_EQ(snap_finish_flag(-1), 0);

    // A cancel answers -1 and leaves the abort flag set.
    LoopScript cancel;
    cancel.then([] { ui2_post_cancel_event(512, 0); }, waiting);
    cancel.start();
    EXPECT_EQ(snap_pick_point_live(doc.d, &pick, 3, &result, &settings, &state, 1, 1), -1);
    EXPECT_EQ(ui2_abort_flag(-1), 1);
}

}  // namespace KV_FILE_ID
