// The perspective view's framing: after the perspective command, "Default
// camera" and "Reset", the eye looks at the model's box from outside and
// every corner of the box lies inside the pane, as tightly framed as the
// axonometric view frames it; the setting Kamera_Abstand still moves the
// eye nearer or farther; no perspective navigation brings the eye nearer the
// target than the fit put it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>

#include "fake_view.h"
#include "foundation/degree_math.h"
#include "model/document.h"
#include "model/part_boxes.h"
#include "tests/model/mesh_fixture.h"
#include "tests/support/test_document.h"
#include "ogl2/view_transform.h"
#include "tools/make_sample/kitchen_model.h"
#include "views/view_camera.h"
#include "views/view_commands.h"
#include "views/view_menu_commands.h"
#include "views/view_navigation.h"
#include "views/view_params.h"
#include "views/view_services.h"

namespace KV_FILE_ID {
using namespace kvtest;

// Share of the window the axonometric view gives the model: a twelfth of
// its extent as margin on either side.
constexpr double kAxoShare = 12.0 / 14.0;

struct Model {
    const char* name;
    std::function<void(Document*)> build;
};

const Model kModels[] = {
    {"sample kitchen", [](Document* d) { ASSERT_TRUE(kitchen::build_kitchen(d)); }},
    {"one board",
     [](Document* d) {
         add_box_part(d, {0, 0, 0}, {600, 19, 720});
     }},
    {"1000 boards in a row",
     [](Document* d) {
         for (int i = 0; i < 1000; ++i)
             add_box_part(d, {i * 20.0, 0, 0}, {i * 20.0 + 19, 560, 720});
     }},
    {"empty model", [](Document*) {}},
};

// The box the fit frames: the model's extents, or the empty model's cube.
void model_box(Document* doc, double box[6]) {
    Point3 lo{0, 0, 0}, hi{0, 0, 0};
    if (doc->points.count > 0 && doc_model_extents(doc, &lo, &hi) >= 0) {
        const double b[6] = {lo.x, lo.y, lo.z, hi.x, hi.y, hi.z};
        std::copy(b, b + 6, box);
        return;
    }
    const double s = doc->settings.achsmarken_abstand;
    const double b[6] = {-s, -s, -s, s, s, s};
    std::copy(b, b + 6, box);
}

struct Seen {
    bool eye_outside = false;
    bool all_in_front = true;
    double reach = 0;  // largest |2u - 1| or |2v - 1| of a corner; <= 1 inside the pane
};

// What a pane of the given aspect shows of the box with the camera, set up
// as the 3D view sets up its panes.
Seen look(Document* doc, ViewCamera camera, double aspect) {
    ViewTransform vt = ogl2_view_transform_default();
    ogl2_camera_fit_model(doc, &vt, &camera, aspect);
    double box[6];
    model_box(doc, box);
    Seen seen;
    const double eye[3] = {camera.eye.x, camera.eye.y, camera.eye.z};
    for (int i = 0; i < 3; ++i)
        if (eye[i] < box[i] || eye[i] > box[i + 3]) seen.eye_outside = true;
    for (int corner = 0; corner < 8; ++corner) {
        const Point3 p{box[corner & 1 ? 3 : 0], box[corner & 2 ? 4 : 1], box[corner & 4 ? 5 : 2]};
        Point3 q;
        ogl2_camera_project_point(&vt, &q, &p);
        if (!(q.z > vt.near_depth)) seen.all_in_front = false;
        double u = 0, v = 0;
        ogl2_camera_normalised_point(&vt, &u, &v, q.x, q.y);
        seen.reach = std::max({seen.reach, std::fabs(2 * u - 1), std::fabs(2 * v - 1)});
    }
    return seen;
}

class PerspectiveFit : public ::testing::Test {
protected:
    FakeFrame f;
    FakeView& view() { return f.view; }
    WindowHandle handle() { return &f.view; }
};

TEST_F(PerspectiveFit, EveryCornerOfTheModelInThePaneSeenFromOutside) {
    // The pane the block's aspect is made for, a tall one and a wide one.
    const double aspects[] = {1.33, 0.45, 4.0};
    const struct {
        const char* name;
        std::function<void(Document*, FakeView&)> run;
    } commands[] = {
        {"Perspective",
         [](Document* d, FakeView& v) { ASSERT_EQ(view_set_view_type(d, &v, 6, 0), 1); }},
        {"Default camera",
         [](Document* d, FakeView&) {
             // The block as the old fit left it: the eye inside the box.
             double t[3];
             view_params_target(*d, &t[0], &t[1], &t[2]);
             view_params_set_eye(d, t[0], t[1] - 34, t[2]);
             view_params_refresh(d);
         }},
        {"Reset",
         [](Document* d, FakeView& v) {
             v.cameras[0].view_angle = 150;  // zoomed out with the wheel
             v.cameras[0].eye = v.cameras[0].target;
             view_reset_axonometry(d);
         }},
    };
    for (const Model& m : kModels) {
        StartedDocument d;
        m.build(d.d);
        for (const auto& c : commands) {
            SCOPED_TRACE(std::string(m.name) + ", " + c.name);
            c.run(d.d, view());
            const ViewCamera& camera = view().cameras[0];
            ASSERT_EQ(camera.type, kCameraPerspective);
            for (const double aspect : aspects) {
                const Seen seen = look(d.d, camera, aspect);
                EXPECT_TRUE(seen.eye_outside) << aspect;
                EXPECT_TRUE(seen.all_in_front) << aspect;
                EXPECT_LE(seen.reach, kAxoShare + 1e-9) << aspect;
            }
            // As tight as the axonometric view in the pane the block is made for.
            EXPECT_NEAR(look(d.d, camera, 1.33).reach, kAxoShare, 1e-9);
        }
    }
}

TEST_F(PerspectiveFit, TheFourPanePerspectiveShowsTheWholeModel) {
    StartedDocument d;
    ASSERT_TRUE(kitchen::build_kitchen(d.d));
    ASSERT_EQ(view_set_four_pane_layout(d.d, handle(), 3, 6), 1);
    const ViewCamera& camera = view().cameras[4];
    ASSERT_EQ(camera.type, kCameraPerspective);
    const ViewPaneRect& r = view().rects[4];
    const Seen seen = look(d.d, camera, double(r.width) / r.height);
    EXPECT_TRUE(seen.eye_outside);
    EXPECT_TRUE(seen.all_in_front);
    EXPECT_LE(seen.reach, kAxoShare + 1e-9);
}

TEST(PerspectiveFitDistance, TheStoredSettingScalesTheFramingDistance) {
    const struct {
        double setting, factor;
    } cases[] = {{0.01, 1}, {0.02, 2}, {0.005, 0.5}, {0.1, 10}};
    double framing = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.setting);
        StartedDocument d;
        ASSERT_TRUE(kitchen::build_kitchen(d.d));
        d->settings.Kamera_Abstand = c.setting;
        projfile_perspective_zoom_extents(d.d);
        const ViewParams& b = d->camera;
        const double dist =
            std::hypot(b.eye[0] - b.target[0], b.eye[1] - b.target[1], b.eye[2] - b.target[2]);
        if (c.factor == 1) framing = dist;
        EXPECT_NEAR(dist, framing * c.factor, 1e-9 * framing);
        // Always from the default direction (60 degrees from the vertical,
        // azimuth 250 degrees).
        EXPECT_NEAR((b.eye[2] - b.target[2]) / dist, math_cos_deg(60), 1e-12);
        EXPECT_NEAR(math_atan2_deg(b.eye[0] - b.target[0], b.eye[1] - b.target[1]), 250, 1e-9);
    }
}

// Pan, turn, look around, fly and the wheel keep the eye's distance to the
// target: none of them can reach the target or pass through it.
TEST_F(PerspectiveFit, NavigationKeepsTheEyeAwayFromTheTarget) {
    StartedDocument d;
    ASSERT_TRUE(kitchen::build_kitchen(d.d));
    ASSERT_EQ(view_set_view_type(d.d, handle(), 6, 0), 1);
    ViewCamera camera = view().cameras[0];
    const auto distance = [&] {
        return std::hypot(camera.eye.x - camera.target.x, camera.eye.y - camera.target.y,
                          camera.eye.z - camera.target.z);
    };
    const double start = distance();
    const Point3 eye = camera.eye;
    const struct {
        const char* what;
        std::function<void()> step;
    } steps[] = {
        {"pan", [&] { view_pan_perspective_step(&camera, 0.8, 0.6, 0.3, -0.2); }},
        {"turn", [&] { view_turn_step(&camera, 0.4, 0.1); }},
        {"look around", [&] { view_look_around_step(&camera, 0.1, 0.3); }},
        {"fly", [&] { view_fly_step(&camera, 0.2, 0.5, 0.1); }},
        {"fly backwards", [&] { view_fly_step(&camera, -0.1, -0.5, 0.1); }},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.what);
        for (int i = 0; i < 50; ++i) s.step();
        EXPECT_NEAR(distance(), start, 1e-9 * start);
    }

    // The wheel widens and narrows the angle; the eye stays.
    for (const double amount : {1.0, 1.0, 1.0, -1.0, -1.0, -1.0, -1.0, -1.0, -1.0, -1.0}) {
        view_wheel_zoom(d.d, handle(), 0, 0.3, 0.7, amount);
        const ViewCamera& c = view().cameras[0];
        EXPECT_EQ(c.eye.x, eye.x);
        EXPECT_EQ(c.eye.y, eye.y);
        EXPECT_EQ(c.eye.z, eye.z);
        EXPECT_GT(c.view_angle, 0);
        EXPECT_LT(c.view_angle, 180);
    }
}

}  // namespace KV_FILE_ID
