// The measuring commands driven by clicks posted from timers inside their
// point inputs, in a fake 3D view whose window is -100..100 on both axes.
#include <gtest/gtest.h>

#include <QTimer>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "app/services_used.h"
#include "app/input_context.h"
#include "fake_view.h"
#include "foundation/geometry.h"
#include "input/input_history.h"
#include "input/measure_commands.h"
#include "input/point_pick.h"
#include "input/prompts.h"
#include "input/selection_set.h"
#include "loop_script.h"
#include "model/document.h"
#include "model/geometry_tables.h"
#include "model/part_table.h"
#include "model/services_used.h"
#include "ogl2/camera_setup.h"
#include "ogl2/highlights.h"
#include "ogl2/view_transform.h"
#include "platform/message_box.h"
#include "test_document.h"
#include "tests/model/geometry_builder.h"
#include "views/overlay_state.h"

namespace KV_FILE_ID {
using namespace kvtest;

// Each test queues script steps first, then calls script.start() and the measuring command; the
// steps run while the command's point input waits, and the command returns only after an Esc step
// ends it.
class Measuring : public ::testing::Test {
protected:
    // Each test starts in a top view with prompt 1 and the view markers empty, so it reads only
    // its own texts and markers.
    void SetUp() override {
        ui2_forget_mouse_view();
        look(1);
        input_prompt1_clear();
        view_markers_reset();
    }
    // Pops every input context a failed test left waiting, so the next test does not start inside
    // an old command.
    void TearDown() override {
        while (ui2_current_input_context()) ui2_pop_input_context();
        ui2_abort_flag(0);
        ui2_forget_mouse_view();
        ui2_cursor_feedback_mode(0);
        view_markers_reset();
        pick_clear_markers();
        ogl2_highlight_clear();
        input_prompt1_clear();
    }
    // A standard view (1 top, 2 front) or an axonometry (5).
    void look(int type) {
        // The window and depth range are set before the view direction; type 5 turns to an
        // axonometry of 30 and 30, any other type to that standard view.
        ViewTransform& vt = frame.view.transforms[0];
        vt = ogl2_view_transform_default();
        ogl2_camera_set_window(&vt, kViewOrthographic, -100, 100, -100, 100, -1000, 1000);
        if (type == 5)
            ogl2_camera_set_axonometric_view(&vt, 30, 30, nullptr, nullptr);
        else
            ogl2_camera_set_standard_view(&vt, type, nullptr, nullptr);
        // The pane, the camera and the frame's plane axes get the same type, so every reader of
        // the view sees one kind of view.
        frame.view.pane_types[0] = type;
        frame.view.cameras[0].type = type;
        int* axes = frame.view.frames[0].plane_axes;
        geom_plane_axes(type, &axes[0], &axes[1], &axes[2]);
    }
    void add_points(const std::vector<Point3>& points) {
        // All given points go into one new part, from the first added point to the last; in an
        // empty document three points give a part over points 1..3.
        const int first = doc->points.count + 1;
        for (const Point3& p : points) doc_add_point_xyz(doc.d, 0, p.x, p.y, p.z);
        ASSERT_GT(doc_add_part_with_entry(doc.d, 0, 1, first, doc->points.count, 1, 0, 0, 0), 0);
    }
    // The pane fractions of a model point.
    void fractions(Point3 p, double* fx, double* fy) {
        // The point is projected and scaled into 0..1 of the pane window: a projected x of 30 in
        // -100..100 gives (30+100)/200 = 0.65.
        const ViewTransform& vt = frame.view.transforms[0];
        Point3 v{};
        ogl2_camera_project_point(&vt, &v, &p);
        *fx = (v.x - vt.x0) / (vt.x1 - vt.x0);
        *fy = (v.y - vt.y0) / (vt.y1 - vt.y0);
    }
    WindowHandle win() { return &frame.view; }
    // Ready while a point input waits unbound (the first point, a radius or
    // plane point), or bound (the second point of a distance).
    static bool picking() {
        return ui2_current_input_context() != nullptr && ui2_bound_drag_kind() == 0;
    }
    // Drag kind 1: the second point of a distance follows the mouse until the button is released.
    static bool bound() { return ui2_bound_drag_kind() == 1; }
    // Script steps: a click at a model point in a point input, and the
    // second point of a distance moved to and released at a model point.
    void click(Point3 p) {
        // The click is posted only once a point input waits unbound; clock_ rises with each event,
        // so no two events share a time.
        script.then(
            [this, p] {
                double x = 0, y = 0;
                fractions(p, &x, &y);
                ui2_post_button_up(win(), 0, x, y, 1, 0, ++clock_);
            },
            picking);
    }
    void second_point(Point3 p) {
        // The move waits for the bound drag; the release follows as the next step, with no
        // condition, at the same place.
        script
            .then(
                [this, p] {
                    double x = 0, y = 0;
                    fractions(p, &x, &y);
                    ui2_post_drag_move(win(), 0, x, y, 0, ++clock_);
                },
                bound)
            .then([this, p] {
                double x = 0, y = 0;
                fractions(p, &x, &y);
                ui2_end_view_drag(win(), 0, x, y, 1, 0, ++clock_);
            });
    }
    void then(std::function<void()> act) { script.then(std::move(act), picking); }
    // The cancel is posted at the next unbound wait and ends the command.
    void esc() {
        then([] { ui2_post_cancel_event(512, 0); });
    }

    StartedDocument doc;
    FakeFrame frame;
    LoopScript script;
    // Time stamp of the last posted event; each posted event takes the next value.
    unsigned clock_ = 100;
};

// kB - kA is (30, 40, 10): plane distance 50 and space distance sqrt(2600) = 50.9901951359; kHalf
// halves each of them.
const Point3 kA{0, 0, 0}, kB{30, 40, 10}, kHalf{15, 20, 5};

TEST_F(Measuring, DistanceInATopViewShowsThePlaneDistanceAndTheRatios) {
    add_points({kA, kB, kHalf});
    std::string first, second, third, live;
    int markers = -1;
    click(kA);
    second_point(kB);
    then([&] {
        first = input_prompt_text(1);
        markers = view_marker_count();
    });
    click(kA);
    second_point(kHalf);
    then([&] { second = input_prompt_text(1); });
    // A distance of 0, then one that has no ratio after it.
    click(kA);
    second_point(kA);
    click(kA);
    second_point(kB);
    then([&] { third = input_prompt_text(1); });
    esc();
    script.start();
    // The command returns 1 after measuring and an Esc; the history holds the last distance as dx,
    // dy, dz and the space distance.
    EXPECT_EQ(measure_distance(doc.d), 1);
    ASSERT_TRUE(script.finished()) << script.taken();
    EXPECT_EQ(first, "dx= 30 dy= 40 dr_2d= 50");
    EXPECT_EQ(markers, 1);
    EXPECT_EQ(view_marker_kind(1), 0);  // emptied by the Esc
    // The ratio compares the new distance with the previous one: 25 / 50 = 0.5.
    EXPECT_EQ(second, "dx= 15 dy= 20 dr_2d= 25; a/b= 0.5");
    EXPECT_EQ(third, "dx= 30 dy= 40 dr_2d= 50");
    EXPECT_EQ(std::string(input_history_entry(0)), "30,40,10,50.9901951359");
    // Esc empties the markers and prompt 1.
    EXPECT_EQ(view_marker_count(), 0);
    EXPECT_EQ(std::string(input_prompt_text(1)), "");
    EXPECT_EQ(ui2_current_input_context(), nullptr);
}

// In an axonometry the prompt also shows dz, and the space distance is rounded to two decimals,
// while the history keeps ten.
TEST_F(Measuring, DistanceInAnAxonometryShowsAllThreeDifferences) {
    look(5);
    add_points({kA, kB});
    std::string shown, marker;
    click(kA);
    second_point(kB);
    then([&] {
        shown = input_prompt_text(1);
        marker = view_marker_text(1);
    });
    esc();
    script.start();
    measure_distance(doc.d);
    EXPECT_EQ(shown, "dx= 30 dy= 40 dz= 10 dr= 50.99");
    EXPECT_EQ(marker, "50.99");
    EXPECT_EQ(std::string(input_history_entry(0)), "30,40,10,50.9901951359");
}

// The overlay text is read during the drag, before any release: at kB (height 10) it shows the
// space distance with the plane distance below it; in empty space the point keeps the first
// point's height 0, so the plane part is left out.
TEST_F(Measuring, TheLiveTextShowsThePlaneDistanceOnlyForDifferentHeights) {
    add_points({kA, kB, {30, 40, 0}});
    std::string other_height, same_height;
    click(kA);
    script
        .then(
            [this] {
                double x = 0, y = 0;
                fractions(kB, &x, &y);
                ui2_post_drag_move(win(), 0, x, y, 0, ++clock_);
            },
            bound)
        .then([&] {
            other_height = view_overlay_text();
            // Empty space: the point stays at the first point's height.
            ui2_post_drag_move(win(), 0, .9, .1, 0, ++clock_);
        })
        .then([&] {
            same_height = view_overlay_text();
            ui2_post_cancel_event(512, 0);
        });
    esc();
    script.start();
    measure_distance(doc.d);
    ASSERT_TRUE(script.finished());
    EXPECT_EQ(other_height, "50.99\n(2d=50)");
    EXPECT_EQ(same_height.find("(2d="), std::string::npos) << same_height;
    EXPECT_FALSE(same_height.empty());
}

// In an empty document the command returns 0 and opens no point input.
TEST_F(Measuring, DistanceNeedsPoints) {
    EXPECT_EQ(measure_distance(doc.d), 0);
    EXPECT_EQ(ui2_current_input_context(), nullptr);
}

// The circle through p1, p2 and p3 has its centre at (5, 5) and radius 10, since each point lies
// 10 from the centre along one axis.
TEST_F(Measuring, RadiusOfThreePointsAsksAgainForARepeatedPoint) {
    const Point3 p1{15, 5, 0}, p2{5, 15, 0}, p3{-5, 5, 0};
    add_points({p1, p2, p3, {50, 50, 0}});
    const int points = doc->points.count;
    // Set to 0 so that the read at the end shows whether the command marked the model changed.
    section_model_changed(0);
    std::string shown;
    int markers_after_repeat = -1, highlights = -1;
    click(p1);
    // The repeated point is refused and one marker stays; the input waits for another point.
    click(p1);  // again: not taken
    then([&] { markers_after_repeat = pick_markers()->count; });
    click(p2);
    click(p3);
    then([&] {
        shown = input_prompt_text(1);
        highlights = ogl2_highlight_count();
    });
    esc();
    script.start();
    measure_point_info(doc.d);
    ASSERT_TRUE(script.finished()) << script.taken();
    EXPECT_EQ(markers_after_repeat, 1);
    EXPECT_EQ(shown, " r = 10;    x = 5, y = 5, z = 0");
    EXPECT_EQ(highlights, 128);
    EXPECT_EQ(std::string(input_history_entry(0)), "5,5,0,10");
    // Nothing of the model changed.
    EXPECT_EQ(doc->points.count, points);
    EXPECT_EQ(section_model_changed(-1), 0);
    EXPECT_EQ(ogl2_highlight_count(), 0);
    EXPECT_EQ(std::string(input_prompt_text(1)), "");
}

// The planes o, x, y (z = 0) and o, x, z (y = 0) meet at 90 degrees.
TEST_F(Measuring, AngleBetweenTwoPlanesOfThreePointsEach) {
    look(5);
    const Point3 o{0, 0, 0}, x{50, 0, 0}, y{0, 50, 0}, z{0, 0, 50};
    add_points({o, x, y, z});
    std::string shown;
    for (const Point3& p : {o, x, y, o, x, z}) click(p);
    then([&] { shown = input_prompt_text(1); });
    esc();
    script.start();
    measure_angle_between_planes(doc.d);
    ASSERT_TRUE(script.finished()) << script.taken();
    EXPECT_EQ(shown, "Phi = 90");
    EXPECT_EQ(std::string(input_history_entry(0)), "90");
}

TEST_F(Measuring, TwoFacesAreMeasuredWithoutAPick) {
    // An L of two unit squares, one flat, one standing.
    build_part(doc.d, 1, {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {1, 0, 1}, {1, 1, 1}},
               {{1, 2, 3, 4}, {2, 5, 6, 3}}, {});
    ASSERT_EQ(doc->faces.count, 2);
    input_history_push("before");
    measure_angle_between_faces(doc.d);
    EXPECT_EQ(std::string(input_prompt_text(1)), "Phi = 90");
    EXPECT_EQ(std::string(input_history_entry(0)), "90");
    EXPECT_EQ(std::string(input_history_entry(1)), "before");  // one result
    EXPECT_EQ(ui2_current_input_context(), nullptr);
}

TEST_F(Measuring, EdgeCommandsWithoutEdgesSayWhyAndEnd) {
    add_points({kA, kB, kHalf, {1, 2, 3}});
    // With auxiliary lines off, the points alone give the commands no edges.
    doc->display.auxiliary_lines = 0;
    // Scripted message boxes are recorded instead of waiting for an answer; only three are
    // expected, because the angle between edges shows none.
    platform_message_box_set_scripted(true);
    measure_edge_plane_intersection(doc.d);
    measure_angle_edge_axis(doc.d);
    measure_angle_edge_face(doc.d);
    measure_angle_between_edges(doc.d);  // nothing: no edges to pick
    EXPECT_EQ(ui2_current_input_context(), nullptr);
    const auto& shown = platform_message_box_shown();
    ASSERT_EQ(shown.size(), 3u);
    EXPECT_EQ(shown[0].text, "There is no edge in the data structure");
    EXPECT_EQ(shown[1].text, "There is no edge in the data structure");
    EXPECT_EQ(shown[2].text, "There is no face in the data structure");
    platform_message_box_set_scripted(false);
}

}  // namespace KV_FILE_ID
