// Navigation of the 3D view's panes: the maths of every mode as tables, and
// the loops against a fake view on the shell's real input contexts, fed from
// timers that run inside the loops' own waits, on an injected clock.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "fake_view.h"
#include "loop_script.h"
#include "test_document.h"
#include "app/command_exec.h"
#include "app/services_used.h"
#include "ogl2/view_transform.h"
#include "shell/frame_access.h"
#include "app/input_context.h"
#include "foundation/degree_math.h"
#include "foundation/view_clip.h"
#include "input/prompts.h"
#include "model/document.h"
#include "model/geometry_tables.h"
#include "model/part_table.h"
#include "views/view_menu_commands.h"
#include "views/view_navigation.h"
#include "views/view_services.h"

namespace KV_FILE_ID {
using namespace kvtest;

// Tolerance for results that should match up to rounding.
constexpr double kEps = 1e-9;

ViewCamera window_camera(int type, double x0, double y0, double x1, double y1) {
    // Zero-filled, then given the record defaults, so only type and the window corners differ
    // between cameras built here.
    ViewCamera c{};
    ogl2_camera_record_init(&c);
    c.type = type;
    c.x0 = x0;
    c.y0 = y0;
    c.x1 = x1;
    c.y1 = y1;
    return c;
}

ViewCamera axo_camera(double pitch, double yaw) {
    // Axonometric with the window 0..100 in both axes; pitch and yaw are the angles the orbit
    // changes.
    ViewCamera c = window_camera(kCameraAxonometric, 0, 0, 100, 100);
    c.pitch = pitch;
    c.yaw = yaw;
    return c;
}

ViewCamera perspective_camera(Point3 eye, Point3 target, double angle = 40) {
    ViewCamera c{};
    ogl2_camera_record_init(&c);
    c.type = kCameraPerspective;
    // No window is set; the perspective steps work from eye, target and view_angle.
    c.flags = 0x24;
    c.eye = eye;
    c.target = target;
    c.view_angle = angle;
    return c;
}

// A part of loose points.
void add_point_part(Document* doc, const std::vector<Point3>& points) {
    // Point numbers start at 1 here: the part's range runs from the old count plus 1 to the new
    // count.
    const int first = doc->points.count + 1;
    for (const Point3& p : points) doc_add_point_xyz(doc, 0, p.x, p.y, p.z);
    // An ASSERT in a helper returns only from the helper, so the calling test runs on after a
    // failure.
    ASSERT_GT(doc_add_part_with_entry(doc, 0, 1, first, doc->points.count, 1, 0, 0, 0), 0);
}

// A top view of the window 0..100 x 0..100: eye x and y are world x and y.
ViewTransform top_view_0_100() {
    ViewTransform vt = ogl2_view_transform_default();
    // Orthographic window 0..100 in x and y with depth -1000..1000, so a point's screen fraction
    // is its coordinate divided by 100.
    ogl2_camera_set_window(&vt, kViewOrthographic, 0, 100, 0, 100, -1000, 1000);
    return vt;
}

class Navigation : public ::testing::Test {
protected:
    void SetUp() override {
        ui2_forget_mouse_view();
        // The loops read time through clock_, which the tests advance by hand to set each frame's
        // length.
        ui2_set_tick_source([this] { return clock_; });
        // Wheel direction 1 by default; the wheel test changes it per row.
        doc->settings.scroll_richtung = 1;
    }
    void TearDown() override {
        ui2_set_tick_source(nullptr);
        while (ui2_current_input_context()) ui2_pop_input_context();
        ui2_set_mouse_capture_window(nullptr);
        ui2_forget_mouse_view();
    }

    FakeView& view() { return frame.view; }
    WindowHandle win() { return &frame.view; }
    ViewCamera& camera() { return frame.view.cameras[0]; }
    // Posts a drag move to pane 0, stamped with the current clock.
    void move(double x, double y) { ui2_post_drag_move(win(), 0, x, y, 0, clock_); }
    void end(double x, double y, int button) {
        ui2_end_view_drag(win(), 0, x, y, button, 0, clock_);
    }
    // Ready once the view was redrawn more often than `n`.
    LoopScript::Ready redrawn_after(const int* n) {
        // Takes a pointer so the count is read when the step waits, after an earlier step has
        // stored it.
        return [this, n] { return view().redraws > *n; };
    }

    StartedDocument doc;
    FakeFrame frame;
    unsigned clock_ = 5000;
};

// ---------------------------------------------------------------------------
// Maths
// ---------------------------------------------------------------------------

TEST_F(Navigation, OrbitStepTurnsClampsWrapsAndKeepsThePivotInPlace) {
    const struct {
        double pitch, yaw, dx, dy;
        double want_pitch, want_yaw;
    } cases[] = {
        {80, 359, 0.01, -0.05, 90, 2.6},   // past straight down; yaw over 360
        {-80, 10, -0.05, 0.05, -90, 352},  // past the other pole; yaw below 0
        {23, 50, 0.25, 0.125, -22, 140},
    };
    // The model point (120, -40, 300) is seen at 0.3 of the width and 0.8 of the height.
    const OrbitPivot pivot{120, -40, 300, 0.3, 0.8};
    // The rows fit pitch - 360 x dy and yaw + 360 x dx. So 80 + 18 = 98 is held at 90, 359 + 3.6
    // wraps to 2.6, -80 - 18 is held at -90, 10 - 18 wraps to 352, 23 - 45 = -22 and 50 + 90 =
    // 140.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.want_yaw);
        ViewCamera cam = axo_camera(c.pitch, c.yaw);
        cam.x0 = -40;
        cam.x1 = 160;  // 200 wide, 100 high
        view_orbit_step(doc.d, &cam, c.dx, c.dy, &pivot);
        EXPECT_NEAR(cam.pitch, c.want_pitch, kEps);
        EXPECT_NEAR(cam.yaw, c.want_yaw, kEps);
        // The document's axonometry angles follow the camera.
        EXPECT_NEAR(doc->axo_alpha, c.want_pitch, kEps);
        EXPECT_NEAR(doc->axo_beta, c.want_yaw, kEps);
        // Only the window's place changes, not its size.
        EXPECT_NEAR(cam.x1 - cam.x0, 200, kEps);
        EXPECT_NEAR(cam.y1 - cam.y0, 100, kEps);
        // The pivot, seen through the new camera, lies where it lay before.
        ViewTransform vt = ogl2_view_transform_default();
        ogl2_camera_set_axonometric_view(&vt, cam.pitch, cam.yaw, nullptr, nullptr);
        const Point3 p{pivot.x, pivot.y, pivot.z};
        Point3 q;
        ogl2_camera_project_point(&vt, &q, &p);
        EXPECT_NEAR((q.x - cam.x0) / 200, 0.3, kEps);
        EXPECT_NEAR((q.y - cam.y0) / 100, 0.8, kEps);
    }
}

TEST_F(Navigation, OrbitStepWritesTheAnglesWhileTheyAreBeingSelected) {
    // Starts empty, so any write shows.
    input_set_edit_text("");
    ViewCamera cam = axo_camera(80, 359);
    const OrbitPivot pivot{0, 0, 0, 0.5, 0.5};
    view_orbit_step(doc.d, &cam, 0.01, -0.05, &pivot);
    // No command selecting the angles is running, so nothing is written.
    EXPECT_STREQ(input_edit_text(), "");
    // Marks 40464 as running; the returned old value is put back afterwards.
    const int before = ui2_running_command(40464);
    view_orbit_step(doc.d, &cam, 0, 0, &pivot);
    ui2_running_command(before);
    // A step of 0, 0 keeps the angles of the first step, written as yaw,pitch with two decimals.
    EXPECT_STREQ(input_edit_text(), "2.60,90.00");
    input_set_edit_text("");
}

TEST_F(Navigation, BoxOutsidePlanes) {
    // x >= 0 and y <= 10, in the box-test form.
    const double planes4[8] = {1, 0, 0, 0, 0, -1, 0, 10};
    double planes[14];
    // The 4-number planes are turned into the form the box test reads; planes has room for two.
    geom_frustum_planes_prepare(2, planes, planes4);
    const struct {
        double box[6];
        int n;
        int outside;
    } cases[] = {
        {{1, 0, 0, 2, 5, 5}, 2, 0},    // inside both
        {{-3, 0, 0, -1, 5, 5}, 2, 1},  // wholly at negative x
        {{-1, 0, 0, 1, 5, 5}, 2, 0},   // across the plane
        {{1, 11, 0, 2, 12, 0}, 2, 1},  // above y = 10
        {{1, 11, 0, 2, 12, 0}, 1, 0},  // ... tested against the first plane only
        {{-3, 0, 0, -1, 5, 5}, 0, 0},  // no planes
    };
    // A box is outside only when it lies wholly on the outer side of one of the first n planes. A
    // box across a plane is not outside, and with n 0 nothing is.
    for (const auto& c : cases) EXPECT_EQ(view_box_outside_planes(c.n, planes, c.box), c.outside);
}

TEST_F(Navigation, PivotOfAnEmptyDocument) {
    ViewTransform vt = top_view_0_100();
    OrbitPivot pivot{};
    view_orbit_pivot(doc.d, &vt, &pivot);
    // With no points the pivot falls back to (500, 500, 500); in the 0..100 window that is a
    // screen fraction of 500 / 100 = 5.
    EXPECT_EQ(pivot.x, 500);
    EXPECT_EQ(pivot.y, 500);
    EXPECT_EQ(pivot.z, 500);
    EXPECT_NEAR(pivot.sx, 5, kEps);  // far outside the window 0..100
    EXPECT_NEAR(pivot.sy, 5, kEps);
}

TEST_F(Navigation, PivotWeighsThePointsSeenTowardsTheCentre) {
    // Centre (weight 1), half way to the edge (exp(-0.5)), on the edge and
    // beyond it (none); a part beside the window adds nothing; a part across
    // its edge adds its points inside.
    add_point_part(doc.d, {{50, 50, 0}, {75, 50, 10}, {100, 50, 99}, {0, 50, 99}, {130, 50, 99}});
    add_point_part(doc.d, {{-50, 10, 77}, {-20, 90, 77}});
    add_point_part(doc.d, {{50, 75, -20}, {50, 150, 99}});
    ViewTransform vt = top_view_0_100();
    OrbitPivot pivot{};
    view_orbit_pivot(doc.d, &vt, &pivot);
    // Three points count: (50,50,0) at weight 1, and (75,50,10) and (50,75,-20) at exp(-0.5). The
    // z of 99 or 77 on every left-out point would move pivot.z if any of them counted.
    const double h = std::exp(-0.5);
    const double sum = 1 + h + h;
    EXPECT_NEAR(pivot.x, (50 + 75 * h + 50 * h) / sum, 1e-9);
    EXPECT_NEAR(pivot.y, (50 + 50 * h + 75 * h) / sum, 1e-9);
    EXPECT_NEAR(pivot.z, (0 + 10 * h - 20 * h) / sum, 1e-9);
    // The screen fractions are the pivot divided by 100 in this window.
    EXPECT_NEAR(pivot.sx, pivot.x / 100, 1e-9);
    EXPECT_NEAR(pivot.sy, pivot.y / 100, 1e-9);

    // No point inside the window: the default pivot.
    ogl2_camera_set_window(&vt, kViewOrthographic, 1000, 1100, 0, 100, -1000, 1000);
    view_orbit_pivot(doc.d, &vt, &pivot);
    EXPECT_EQ(pivot.x, 500);
    EXPECT_EQ(pivot.z, 500);
}

TEST_F(Navigation, PanStepFollowsThePointer) {
    ViewCamera cam = window_camera(1, 0, 0, 100, 50);
    // The window moves against the pointer: 0.25 of the width 100 shifts x by -25, and -0.5 of the
    // height 50 shifts y by +25.
    view_pan_step(&cam, 0.25, 0);
    EXPECT_NEAR(cam.x0, -25, kEps);
    EXPECT_NEAR(cam.x1, 75, kEps);
    view_pan_step(&cam, 0, -0.5);
    EXPECT_NEAR(cam.y0, 25, kEps);
    EXPECT_NEAR(cam.y1, 75, kEps);
}

TEST_F(Navigation, PerspectivePanAxes) {
    const struct {
        const char* what;
        Point3 eye, target;
        Point3 right, up;
        double distance;
    } cases[] = {
        {"level along +y", {0, -100, 0}, {0, 0, 0}, {1, 0, 0}, {0, 0, 1}, 100},
        {"level along +x", {0, 0, 5}, {30, 0, 5}, {0, -1, 0}, {0, 0, 1}, 30},
        {"down at 45",
         {0, -10, 10},
         {0, 0, 0},
         {1, 0, 0},
         {0, std::sqrt(0.5), std::sqrt(0.5)},
         std::sqrt(200.0)},
        {"straight down", {3, 4, 100}, {3, 4, 0}, {1, 0, 0}, {0, 1, 0}, 100},
        {"straight up", {3, 4, 0}, {3, 4, 50}, {1, 0, 0}, {0, 1, 0}, 50},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Point3 r, u;
        double b = 0;
        // Level views get right across the view and up as +z. Looking straight down or up, the
        // rows expect right +x and up +y. b is the distance from eye to target.
        view_perspective_axes(c.eye, c.target, &r, &u, &b);
        EXPECT_NEAR(r.x, c.right.x, kEps);
        EXPECT_NEAR(r.y, c.right.y, kEps);
        EXPECT_NEAR(r.z, c.right.z, kEps);
        EXPECT_NEAR(u.x, c.up.x, kEps);
        EXPECT_NEAR(u.y, c.up.y, kEps);
        EXPECT_NEAR(u.z, c.up.z, kEps);
        EXPECT_NEAR(b, c.distance, kEps);
    }
    // Looking straight down the pan moves along x and y, never to NaN.
    ViewCamera cam = perspective_camera({0, 0, 100}, {0, 0, 0});
    // The results equal a shift along right (+x) of -2 x 0.1 x 100 = -20 and along up (+y) of -1 x
    // 0.05 x 100 = -5, 100 being the eye's distance. The target moves with the eye.
    view_pan_perspective_step(&cam, 2, 1, 0.1, 0.05);
    EXPECT_NEAR(cam.eye.x, -20, kEps);
    EXPECT_NEAR(cam.eye.y, -5, kEps);
    EXPECT_NEAR(cam.eye.z, 100, kEps);
    EXPECT_NEAR(cam.target.x, -20, kEps);
    EXPECT_NEAR(cam.target.z, 0, kEps);
}

TEST_F(Navigation, WheelZoomsTheWindowAboutThePointer) {
    const struct {
        int direction;
        double amount, x, y;
        double x0, x1, y0, y1;
    } cases[] = {
        {1, 1, 0.5, 0.5, -10, 110, -10, 110},  // away from the user: 20 % wider
        {-1, 1, 0.5, 0.5, 10, 90, 10, 90},     // reversed wheel
        {1, -1, 0.5, 0.5, 10, 90, 10, 90},
        {1, 1, 0.25, 1, -5, 115, -20, 100},    // about the pointer
        {1, 0.5, 0.5, 0.5, -5, 105, -5, 105},  // a part of a notch
    };
    // One notch away gives width 120, a reversed wheel or negative amount gives 80, and half a
    // notch gives 110. The pointer's fraction stays fixed: at (0.25, 1), x0 = 25 - 0.25 x 120 = -5
    // and y0 = 100 - 120 = -20.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.x0);
        doc->settings.scroll_richtung = c.direction;
        camera() = window_camera(1, 0, 0, 100, 100);
        const int pushes = view().history_pushes, redraws = view().redraws;
        view_wheel_zoom(doc.d, win(), 0, c.x, c.y, c.amount);
        EXPECT_NEAR(camera().x0, c.x0, kEps);
        EXPECT_NEAR(camera().x1, c.x1, kEps);
        EXPECT_NEAR(camera().y0, c.y0, kEps);
        EXPECT_NEAR(camera().y1, c.y1, kEps);
        // Each zoom pushes one history entry and redraws once.
        EXPECT_EQ(view().history_pushes, pushes + 1);
        EXPECT_EQ(view().redraws, redraws + 1);
    }
}

TEST_F(Navigation, WheelChangesThePerspectiveAngleWithinItsLimits) {
    const struct {
        double angle, amount, want, tolerance;
    } cases[] = {
        {4, -1, 3.2005, 1e-4},  // 2 atan(tan 2 x 0.8) is not below 3
        {3.5, -1, 3, kEps},     // would drop below 3: stops there
        {2, -1, 2, kEps},       // already below: stays
        {176.5, 1, 177, kEps},  // would pass 177: stops there
        {178, 1, 178, kEps},    // already above: stays
        {40, 1, 2 * math_atan_deg(math_tan_deg(20) * 1.2), kEps},
    };
    // The factor applies to tan of half the angle (0.8 in, 1.2 out). The result is held to 3..177,
    // and an angle already outside that range stays where it is.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.angle);
        camera() = perspective_camera({0, -100, 0}, {0, 0, 0}, c.angle);
        view_wheel_zoom(doc.d, win(), 0, 0.1, 0.9, c.amount);
        EXPECT_NEAR(camera().view_angle, c.want, c.tolerance);
        EXPECT_EQ(camera().eye.y, -100);  // the eye stays
    }
}

TEST_F(Navigation, EdgePanPastThePanesBorder) {
    const struct {
        const char* what;
        int type;
        double x, y, dt;
        int moved;
        double dx, dy;
    } cases[] = {
        {"right of the pane", 1, 1.5, 0.5, 0.1, 1, 22.5, 0},
        {"twice as far, half the time", 5, 2.0, 0.5, 0.05, 1, 21.25, 0},
        {"below, left of the centre", -2, 0, -0.5, 0.1, 1, -22.5 / std::sqrt(5.0),
         -45 / std::sqrt(5.0)},
        {"on the border", 1, 1.0, 0.5, 0.1, 1, 2.5, 0},
        {"inside", 1, 0.99, 0.01, 0.1, 0, 0, 0},
        {"perspective", 6, 1.5, 0.5, 0.1, 0, 0, 0},
    };
    // The rows fit a speed of 25 + 400 x d window units a second, d being how far past the border
    // the pointer is, in pane fractions. So d 0.5 for 0.1 s gives 22.5, d 1 for 0.05 s gives
    // 21.25, and d 0 gives 2.5. The direction runs from the pane's centre to the pointer, so (0,
    // -0.5) splits 22.5 as 1 : 2 over x and y. Inside the pane, or in a perspective pane, nothing
    // moves.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        camera() = window_camera(c.type, 0, 0, 100, 100);
        const int pushes = view().history_pushes;
        EXPECT_EQ(view_edge_pan(win(), 0, c.x, c.y, c.dt), c.moved);
        EXPECT_NEAR(camera().x0, c.dx, kEps);
        EXPECT_NEAR(camera().x1, 100 + c.dx, kEps);
        EXPECT_NEAR(camera().y0, c.dy, kEps);
        // One history push per move.
        EXPECT_EQ(view().history_pushes, pushes + c.moved);
    }
}

TEST_F(Navigation, EdgePanUnderARubberBandFollowsItsRights) {
    // A command's rubber band binds the pane with the pan right (flags 9);
    // without it (flags 8) the pane stays.
    const struct {
        int flags;
        int moved;
    } cases[] = {{9, 1}, {8, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.flags);
        camera() = window_camera(1, 0, 0, 100, 100);
        InputContext band;
        ui2_push_input_context(1, &band);
        // Binds pane 0 of the view to the context just pushed; only the flags differ between rows.
        ui2_bind_input_view(win(), 0, 1, c.flags, -1, -1);
        EXPECT_EQ(view_edge_pan(win(), 0, 1.5, 0.5, 0.1), c.moved);
        // Popped so the next row starts without the band.
        ui2_pop_input_context();
        EXPECT_NEAR(camera().x0, c.moved * 22.5, kEps);
    }
}

TEST_F(Navigation, LookAroundTurnsTheTargetAboutTheEye) {
    const struct {
        const char* what;
        double dx, dy;
        Point3 target;
    } cases[] = {
        {"a quarter turn left", 0.25, 0, {2, 10, 3}},
        {"up to the limit", 0, 2, {2 + 10 * math_sin_deg(179), 0, 3 + 10 * math_cos_deg(179)}},
        {"down to the limit", 0, -2, {2 + 10 * math_sin_deg(1), 0, 3 + 10 * math_cos_deg(1)}},
        {"half way up", 0, -0.5, {2 + 10 * math_sin_deg(45), 0, 3 + 10 * math_cos_deg(45)}},
    };
    // The rows fit a target kept 10 from the eye. dx 0.25 turns it 90 degrees about the vertical,
    // and dy changes its angle from +z by 180 degrees a unit (-0.5 takes 90 to 45), held to 1..179
    // degrees.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ViewCamera cam = perspective_camera({2, 0, 3}, {12, 0, 3});
        view_look_around_step(&cam, c.dx, c.dy);
        EXPECT_NEAR(cam.target.x, c.target.x, 1e-9);
        EXPECT_NEAR(cam.target.y, c.target.y, 1e-9);
        EXPECT_NEAR(cam.target.z, c.target.z, 1e-9);
        EXPECT_EQ(cam.eye.x, 2);
        EXPECT_EQ(cam.eye.z, 3);
    }
}

TEST_F(Navigation, TurnAboutTheTargetByOffsetAndTime) {
    const struct {
        double offset, dt, degrees;
    } cases[] = {
        {0.125, 0.1, -9},                    // offset x -720 x dt
        {-0.25, 0.05, 9}, {0.125, 0.5, -9},  // a stalled frame counts as 0.1 s
        {0.125, 0, 0},    {0.125, -0.1, 0},
    };
    // Degrees = offset x -720 x dt, with dt above 0.1 counted as 0.1: 0.125 x -720 x 0.1 = -9 and
    // -0.25 x -720 x 0.05 = 9. The eye circles the target at radius 10 at its own height, and a dt
    // of 0 or below turns nothing.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.dt);
        ViewCamera cam = perspective_camera({10, 5, 7}, {0, 5, 1});
        view_turn_step(&cam, c.offset, c.dt);
        EXPECT_NEAR(cam.eye.x, 10 * math_cos_deg(c.degrees), 1e-9);
        EXPECT_NEAR(cam.eye.y, 5 + 10 * math_sin_deg(c.degrees), 1e-9);
        EXPECT_EQ(cam.eye.z, 7);
        EXPECT_EQ(cam.target.x, 0);
        EXPECT_EQ(cam.target.y, 5);
    }
}

TEST_F(Navigation, FlyTurnsAndMovesAtLevel) {
    const struct {
        const char* what;
        double ox, oy, dt;
        Point3 eye, target;
    } cases[] = {
        {"forward", 0, 0.1, 0.1, {1, 0, 2}, {11, 0, 2}},
        {"forward, stalled frame", 0, 0.1, 1.0, {1, 0, 2}, {11, 0, 2}},
        {"backward", 0, -0.2, 0.05, {-1, 0, 2}, {9, 0, 2}},
        {"turn right", 0.125, 0, 0.1, {0, 0, 2}, {10 * math_cos_deg(-9), 10 * math_sin_deg(-9), 2}},
        {"no time", 0.125, 0.1, 0, {0, 0, 2}, {10, 0, 2}},
    };
    // A forward offset of 0.1 for 0.1 s moves eye and target 1 along the level view direction, and
    // -0.2 for 0.05 s moves them back 1; dt over 0.1 counts as 0.1. A sideways offset turns the
    // target about the eye by -720 x offset x dt degrees, as in the turn step.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ViewCamera cam = perspective_camera({0, 0, 2}, {10, 0, 2});
        view_fly_step(&cam, c.ox, c.oy, c.dt);
        EXPECT_NEAR(cam.eye.x, c.eye.x, 1e-9);
        EXPECT_NEAR(cam.eye.y, c.eye.y, 1e-9);
        EXPECT_EQ(cam.eye.z, 2);
        EXPECT_NEAR(cam.target.x, c.target.x, 1e-9);
        EXPECT_NEAR(cam.target.y, c.target.y, 1e-9);
        EXPECT_EQ(cam.target.z, 2);
    }
}

TEST_F(Navigation, TickRingsAndTheAutomaticRotationStep) {
    ViewTickRing<4> ring;
    // An empty ring averages to 0.
    EXPECT_EQ(ring.mean(), 0);
    ring.add(100);
    EXPECT_EQ(ring.mean(), 100);  // empty entries do not count
    ring.add(200);
    EXPECT_EQ(ring.mean(), 150);
    // Four entries of 40 push out the 100 and the 200.
    for (int i = 0; i < 4; ++i) ring.add(40);
    EXPECT_EQ(ring.mean(), 40);  // the older entries are gone

    // The results equal speed x min(ms, 100) / 1000 of a turn: 0.1 at 100 ms is 0.01 turn, or 3.6
    // degrees. 250 ms counts as 100, and 20 ms gives 0.72 degrees.
    EXPECT_NEAR(view_auto_rotate_step(100, 0.1) * 360, 3.6, kEps);
    EXPECT_NEAR(view_auto_rotate_step(100, 0.11) * 360, 3.96, kEps);
    EXPECT_NEAR(view_auto_rotate_step(250, 0.1) * 360, 3.6, kEps);  // at most 100 ms
    EXPECT_NEAR(view_auto_rotate_step(20, 0.1) * 360, 0.72, kEps);
}

// ---------------------------------------------------------------------------
// Loops
// ---------------------------------------------------------------------------

enum class Mode { None, Pan, PerspectivePan, Orbit, LookAround, Turn, Fly };

// Exact comparison, so any change at all to a point counts.
bool same(const Point3& a, const Point3& b) {
    return a.x == b.x && a.y == b.y && a.z == b.z;
}

// Which mode changed the camera, from what it changed.
Mode changed_by(const ViewCamera& a, const ViewCamera& b) {
    // In perspective, a change of the target only is look-around and of the eye only is a turn. A
    // change of both with the same eye-to-target vector is a pan, otherwise fly. Other cameras
    // count as orbit when the angles change and as pan when the window moves.
    if (a.type == kCameraPerspective) {
        const bool eye = !same(a.eye, b.eye), target = !same(a.target, b.target);
        if (!eye && !target) return Mode::None;
        if (!eye) return Mode::LookAround;
        if (!target) return Mode::Turn;
        const Point3 da{a.target.x - a.eye.x, a.target.y - a.eye.y, a.target.z - a.eye.z};
        const Point3 db{b.target.x - b.eye.x, b.target.y - b.eye.y, b.target.z - b.eye.z};
        // 1e-9 absorbs rounding when both points move by the same offset.
        return std::fabs(da.x - db.x) + std::fabs(da.y - db.y) + std::fabs(da.z - db.z) < 1e-9
                   ? Mode::PerspectivePan
                   : Mode::Fly;
    }
    if (a.yaw != b.yaw || a.pitch != b.pitch) return Mode::Orbit;
    if (a.x0 != b.x0 || a.y0 != b.y0) return Mode::Pan;
    return Mode::None;
}

TEST_F(Navigation, DragDispatch) {
    // Button and modifier numbers follow the row names: button 1 is left, 2 middle and 4 right;
    // modifier 1 is Ctrl, 2 Shift and 4 Alt. A right drag orbits only in axonometry (5), not in
    // the top (1) or back (-2) view.
    const struct {
        const char* what;
        int type, button, modifiers;
        Mode mode;
    } cases[] = {
        {"middle", 5, 2, 0, Mode::Pan},
        {"middle with Shift, top view", 1, 2, 2, Mode::Pan},
        {"left with Alt", 5, 1, 4, Mode::Pan},
        {"left alone", 5, 1, 0, Mode::None},
        {"left with Ctrl+Alt", 5, 1, 5, Mode::None},
        {"left with Shift", 5, 1, 2, Mode::None},
        {"right in axonometry", 5, 4, 0, Mode::Orbit},
        {"right with Ctrl in axonometry", 5, 4, 1, Mode::Orbit},
        {"right in the top view", 1, 4, 0, Mode::None},
        {"right in the back view", -2, 4, 0, Mode::None},
        {"perspective: middle", 6, 2, 0, Mode::PerspectivePan},
        {"perspective: left with Alt", 6, 1, 4, Mode::PerspectivePan},
        {"perspective: right with Shift", 6, 4, 2, Mode::LookAround},
        {"perspective: right with Ctrl+Shift", 6, 4, 3, Mode::LookAround},
        {"perspective: right with Ctrl", 6, 4, 1, Mode::Turn},
        {"perspective: right", 6, 4, 0, Mode::Fly},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ViewCamera before = c.type == kCameraPerspective
                                ? perspective_camera({0, -100, 20}, {10, 0, 0})
                                : window_camera(c.type, 0, 0, 100, 100);
        // The angles are set on every camera, so an orbit would show in changed_by.
        before.pitch = 30;
        before.yaw = 40;
        camera() = before;
        const int pushes = view().history_pushes;
        // Set to 1 so that its restoring after the drag can be checked.
        ui2_cursor_feedback_mode(1);
        int bound_kind = -1, context_kind = -1, redraws = 0;
        LoopScript script;
        // Inside the loop, the steps record the bound kind and context before moving, then advance
        // the clock 100 ms, then end once the move was redrawn.
        script
            .then([&] {
                bound_kind = ui2_bound_drag_kind();
                context_kind = ui2_current_input_context()->kind;
                redraws = view().redraws;
                move(0.6, 0.6);
            })
            .then([&] { clock_ += 100; })
            .then([&] { end(0.6, 0.6, c.button); }, redrawn_after(&redraws));
        const bool runs = c.mode != Mode::None;
        // With no mode the dispatch returns 0 without a loop, so no step would run.
        if (runs) script.start();
        EXPECT_EQ(view_drag_dispatch(doc.d, win(), 0, c.button, c.modifiers, 0.5, 0.5),
                  runs ? 1 : 0);
        EXPECT_EQ(changed_by(before, camera()), c.mode);
        EXPECT_EQ(view().history_pushes, pushes + (runs ? 1 : 0));
        EXPECT_EQ(ui2_current_input_context(), nullptr);
        EXPECT_EQ(ui2_cursor_feedback_mode(-1), 1);  // restored
        if (runs) {
            EXPECT_TRUE(script.finished());
            EXPECT_EQ(bound_kind, c.button);
            // The bound drag kind equals the button, and the loop's context is of kind 4 in every
            // mode.
            EXPECT_EQ(context_kind, 4);
        }
    }
    ui2_cursor_feedback_mode(0);
}

TEST_F(Navigation, NothingMovesWhileTheGateRefusesViewCommands) {
    camera() = axo_camera(30, 40);
    const ViewCamera before = camera();
    InputContext modal;
    // A context of kind 0x80 on top makes the gate refuse view commands. The drags, wheel and edge
    // pan below return 0 and leave camera, history and redraws as they were.
    ui2_push_input_context(0x80, &modal);
    EXPECT_EQ(view_drag_dispatch(doc.d, win(), 0, 4, 0, 0.5, 0.5), 0);
    EXPECT_EQ(view_drag_dispatch(doc.d, win(), 0, 2, 0, 0.5, 0.5), 0);
    EXPECT_EQ(view_wheel_zoom(doc.d, win(), 0, 0.5, 0.5, 1), 0);
    EXPECT_EQ(view_edge_pan(win(), 0, 1.5, 0.5, 0.1), 0);
    ui2_pop_input_context();
    EXPECT_TRUE(ogl2_camera_records_equal(&before, &camera()));
    EXPECT_EQ(view().history_pushes, 0);
    EXPECT_EQ(view().redraws, 0);
}

TEST_F(Navigation, PanLoopFollowsEveryMoveAndIgnoresAccepts) {
    camera() = window_camera(1, 0, 0, 100, 100);
    int redraws = 0, edge_pan = -1;
    LoopScript script;
    script.then([&] { move(0.75, 0.5); })
        .then(
            [&] {
                // Redraws so far, so the last step waits for the redraw of the next move.
                redraws = view().redraws;
                // The filter's accept of a middle release does not end the drag.
                ui2_post_accept_event(1, 0);
            },
            [&] { return view().redraws >= 1; })
        .then([&] {
            // Past the edge the pan itself follows; no edge pan under it.
            edge_pan = view_edge_pan(win(), 0, 1.5, 0.5, 0.1);
            // A total offset of (0.25, 0.25) from the press at (0.5, 0.5): the window ends 25
            // lower in both x and y.
            move(0.75, 0.75);
        })
        .then([&] { end(0.75, 0.75, 2); }, [&] { return view().redraws > redraws; });
    script.start();
    EXPECT_EQ(view_drag_dispatch(doc.d, win(), 0, 2, 0, 0.5, 0.5), 1);
    EXPECT_TRUE(script.finished());
    EXPECT_EQ(edge_pan, 0);
    EXPECT_NEAR(camera().x0, -25, kEps);
    EXPECT_NEAR(camera().x1, 75, kEps);
    EXPECT_NEAR(camera().y0, -25, kEps);
    EXPECT_NEAR(camera().y1, 75, kEps);
    // One history push when the drag ends, none per move.
    EXPECT_EQ(view().history_pushes, 1);
}

TEST_F(Navigation, ACancelledLoopLeavesTheWindowAlone) {
    camera() = window_camera(1, 0, 0, 100, 100);
    int redraws_at_cancel = -1;
    LoopScript script;
    script.then([&] { move(0.75, 0.5); })
        .then(
            [&] {
                // The pointer's pane is the shell's to redraw, not the loop's.
                ui2_forget_mouse_view();
                redraws_at_cancel = view().redraws;
                // A cancel with nothing redrawn after it: the camera keeps the first move, with no
                // history push.
                ui2_post_cancel_event(512, 0);
            },
            [&] { return view().redraws >= 1; });
    script.start();
    EXPECT_EQ(view_drag_dispatch(doc.d, win(), 0, 2, 0, 0.5, 0.5), 1);
    EXPECT_NEAR(camera().x0, -25, kEps);  // as it stood
    EXPECT_EQ(view().redraws, redraws_at_cancel);
    EXPECT_EQ(view().history_pushes, 0);
    EXPECT_EQ(ui2_current_input_context(), nullptr);
}

TEST_F(Navigation, OrbitLoopTurnsAboutThePivotOfTheModel) {
    add_point_part(doc.d, {{10, 20, 30}});
    // A window of 100 x 100 about the point, which lies off its centre.
    ViewTransform axo = ogl2_view_transform_default();
    ogl2_camera_set_axonometric_view(&axo, 30, 40, nullptr, nullptr);
    const Point3 model_point{10, 20, 30};
    Point3 seen;
    ogl2_camera_project_point(&axo, &seen, &model_point);
    camera() = axo_camera(30, 40);
    // The point sits 30 from the left and 60 from the bottom of a 100 x 100 window, so its screen
    // fractions are 0.3 and 0.6.
    camera().x0 = seen.x - 30;
    camera().x1 = seen.x + 70;
    camera().y0 = seen.y - 60;
    camera().y1 = seen.y + 40;
    const double box[6] = {0, 0, 0, 100, 100, 100};
    // The transform is built from this camera, so the pivot is found in the window the drag starts
    // from.
    ogl2_camera_setup_axonometric(&view().transforms[0], &camera(), 1.0, box, nullptr, nullptr);
    OrbitPivot pivot{};
    view_orbit_pivot(doc.d, &view().transforms[0], &pivot);
    ASSERT_NEAR(pivot.x, 10, kEps);
    ASSERT_NEAR(pivot.sx, 0.3, kEps);
    ASSERT_NEAR(pivot.sy, 0.6, kEps);
    int redraws = 0;
    LoopScript script;
    script.then([&] { move(0.6, 0.45); }).then([&] { end(0.6, 0.45, 4); }, redrawn_after(&redraws));
    script.start();
    EXPECT_EQ(view_drag_dispatch(doc.d, win(), 0, 4, 0, 0.5, 0.5), 1);
    // The move of (0.1, -0.05) gives yaw 40 + 36 = 76 and pitch 30 + 18 = 48.
    EXPECT_NEAR(camera().yaw, 76, kEps);
    EXPECT_NEAR(camera().pitch, 48, kEps);
    EXPECT_NEAR(doc->axo_beta, 76, kEps);
    // The model's point stays where it was in the pane.
    ViewTransform vt = ogl2_view_transform_default();
    ogl2_camera_set_axonometric_view(&vt, 48, 76, nullptr, nullptr);
    const Point3 p{10, 20, 30};
    Point3 q;
    ogl2_camera_project_point(&vt, &q, &p);
    EXPECT_NEAR((q.x - camera().x0) / (camera().x1 - camera().x0), pivot.sx, 1e-9);
    EXPECT_NEAR((q.y - camera().y0) / (camera().y1 - camera().y0), pivot.sy, 1e-9);
    EXPECT_EQ(view().history_pushes, 1);
}

TEST_F(Navigation, PerspectivePanShowsTheEyeHeight) {
    camera() = perspective_camera({0, -100, 0}, {0, 0, 0});  // window extents 2 x 2
    std::string during;
    int redraws = 0;
    LoopScript script;
    script.then([&] { move(0.6, 0.55); })
        .then([&] { during = ui2_cursor_feedback_current(); }, redrawn_after(&redraws))
        .then([&] { end(0.6, 0.55, 2); });
    script.start();
    ui2_cursor_feedback_mode(0);
    EXPECT_EQ(view_drag_dispatch(doc.d, win(), 0, 2, 0, 0.5, 0.5), 1);
    // A move of (0.1, 0.05) with a window of 2 at distance 100 shifts eye and target by -0.1 x 2 x
    // 100 = -20 in x and by -0.05 x 2 x 100 = -10 in z.
    EXPECT_NEAR(camera().eye.x, -20, 1e-9);
    EXPECT_NEAR(camera().eye.z, -10, 1e-9);
    EXPECT_NEAR(camera().target.x, -20, 1e-9);
    EXPECT_NEAR(camera().target.z, -10, 1e-9);
    // The eye's height is shown while the pan runs.
    EXPECT_EQ(during, "Height: -10");
    EXPECT_EQ(ui2_cursor_feedback_mode(-1), 0);
    // Clears the feedback text so later tests do not see it.
    ui2_cursor_feedback_text(0, nullptr, 0);
}

TEST_F(Navigation, TurnGoesOnAfterAReleaseBesideThePane) {
    camera() = perspective_camera({10, 0, 3}, {0, 0, 3});
    int redraws = 0, kind_after = -1;
    void* capture = nullptr;
    LoopScript script;
    script
        .then([&] { move(0.6, 0.5); })  // offset 0.1: -72 degrees a second
        .then([&] {
            redraws = view().redraws;
            // 0.1 s at -72 degrees a second gives -7.2 degrees.
            clock_ += 100;
        })
        .then([&] { end(1.5, 0.5, 4); }, redrawn_after(&redraws))
        .then(
            [&] {
                // After a release beside the pane the turn goes on: the bound kind becomes 2 and
                // the view keeps the mouse capture.
                kind_after = ui2_bound_drag_kind();
                capture = ui2_mouse_capture_window();
                redraws = view().redraws;
                // A further 0.05 s adds -3.6 degrees, -10.8 in all, before the button-2 end stops
                // it.
                clock_ += 50;
            },
            [] { return ui2_bound_drag_kind() == 2; })
        .then([&] { end(0.5, 0.5, 2); }, redrawn_after(&redraws));
    script.start();
    EXPECT_EQ(view_drag_dispatch(doc.d, win(), 0, 4, 1, 0.5, 0.5), 1);
    EXPECT_TRUE(script.finished());
    EXPECT_EQ(kind_after, 2);
    EXPECT_EQ(capture, win());
    // The capture is released once the turn ends.
    EXPECT_EQ(ui2_mouse_capture_window(), nullptr);
    EXPECT_NEAR(camera().eye.x, 10 * math_cos_deg(-10.8), 1e-9);
    EXPECT_NEAR(camera().eye.y, 10 * math_sin_deg(-10.8), 1e-9);
    EXPECT_EQ(camera().target.x, 0);
    EXPECT_EQ(view().history_pushes, 1);
}

TEST_F(Navigation, FlyTakesTheMeanOfItsRecentFrames) {
    camera() = perspective_camera({0, 0, 2}, {10, 0, 2});
    int redraws = 0;
    LoopScript script;
    script
        .then([&] { move(0.5, 0.6); })  // straight ahead
        .then([&] {
            redraws = view().redraws;
            // The first frame takes 40 ms, and the ring's mean is then 40, giving a step of 0.4.
            clock_ += 40;
        })
        .then(
            [&] {
                redraws = view().redraws;
                clock_ += 80;  // the mean of 40 and 80
            },
            redrawn_after(&redraws))
        .then([&] { end(0.5, 0.6, 4); }, redrawn_after(&redraws));
    script.start();
    EXPECT_EQ(view_drag_dispatch(doc.d, win(), 0, 4, 0, 0.5, 0.5), 1);
    // Steps of 0.04 s and 0.06 s: 0.1 x 10 x dt x 0.5 x 2H each.
    EXPECT_NEAR(camera().eye.x, 0.4 + 0.6, 1e-9);
    // The target moves with the eye.
    EXPECT_NEAR(camera().target.x, 11, 1e-9);
    EXPECT_EQ(view().history_pushes, 1);
}

TEST_F(Navigation, AutomaticRotationTurnsUntilEnterOrEsc) {
    const struct {
        const char* what;
        std::function<void()> stop;
    } cases[] = {
        {"Enter", [] { ui2_post_accept_event(2, 0); }},
        {"Esc", [] { ui2_post_cancel_event(512, 0); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        camera() = axo_camera(30, 40);
        // Counters are reset per row because both rows share the fixture's view.
        view().redraws = 0;
        view().history_pushes = 0;
        std::string prompt;
        double yaw1 = 0;
        int redraws = 0;
        LoopScript script;
        script
            .then([&] {
                prompt = input_prompt_text(1);
                clock_ += 100;
            })
            .then(
                [&] {
                    yaw1 = camera().yaw;
                    // '+' raises the speed from 0.1 to 0.11, so the next 100 ms turns 3.96
                    // degrees.
                    ui2_post_accelerator_event(1);  // '+'
                    redraws = view().redraws;
                },
                [&] { return view().redraws >= 1; })
            .then([&] { clock_ += 100; })
            .then(c.stop, redrawn_after(&redraws));
        script.start();
        view_rotate_axonometry_auto(doc.d);
        EXPECT_TRUE(script.finished());
        EXPECT_EQ(prompt, "Rotate faster: '+', slower: '-'");
        EXPECT_NEAR(yaw1, 43.6, 1e-9);  // 36 degrees a second at 0.1
        EXPECT_NEAR(camera().yaw, 43.6 + 3.96, 1e-9);
        // Two steps give two redraws. The stop adds none, keeps the turned yaw and makes one
        // history push.
        EXPECT_EQ(view().redraws, 2);
        EXPECT_EQ(view().history_pushes, 1);
        // The prompt is cleared on the way out.
        EXPECT_STREQ(input_prompt_text(1), "");
        EXPECT_EQ(ui2_current_input_context(), nullptr);
    }
}

TEST_F(Navigation, AutomaticRotationSwitchesToOneAxonometricPaneFirst) {
    // A top view (type 1), not axonometric, so the command must switch first.
    camera() = window_camera(1, 0, 0, 100, 100);
    int redraws = 0;
    LoopScript script;
    script
        .then([&] {
            redraws = view().redraws;
            clock_ += 100;
        })
        .then([&] { ui2_post_accept_event(2, 0); }, redrawn_after(&redraws));
    script.start();
    view_rotate_axonometry_auto(doc.d);
    EXPECT_TRUE(script.finished());
    ASSERT_EQ(view().layout_calls.size(), 1u);
    // The switch is one layout call with a single axonometric pane; the first step then turns 3.6
    // degrees from its yaw.
    ASSERT_EQ(view().layout_calls[0].layout, 1);
    const ViewCamera& switched = view().layout_calls[0].cameras[0];
    EXPECT_EQ(switched.type, kCameraAxonometric);
    EXPECT_EQ(camera().type, kCameraAxonometric);
    EXPECT_NEAR(camera().yaw, switched.yaw + 3.6, 1e-9);
    EXPECT_EQ(ui2_current_input_context(), nullptr);
}

}  // namespace KV_FILE_ID
