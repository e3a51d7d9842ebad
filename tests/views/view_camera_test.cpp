// Fresh pane cameras and their completion around the model: the flags of
// each type, the document's axonometry angles for an unset camera, and the
// window around the model's extents with a twelfth of the larger side.
#include "views/view_camera.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "ogl2/view_transform.h"
#include "views/view_params.h"
#include "views/view_services.h"

#include "tests/model/mesh_fixture.h"
#include "tests/support/test_document.h"

namespace KV_FILE_ID {
using namespace kvtest;

TEST(ViewCamera, FreshCamerasCarryTheFlagsOfTheirType) {
    struct Case {
        int type, flags;
    };
    const Case cases[] = {{1, 4 | 8}, {-2, 4 | 8}, {5, 4 | 8}, {6, 4 | 0x28}};
    for (const Case& c : cases) {
        ViewCamera camera;
        view_camera_init(&camera, c.type, 30, 40, nullptr);
        EXPECT_EQ(camera.type, c.type);
        EXPECT_EQ(camera.flags, c.flags) << c.type;
    }
    ViewCamera axo;
    view_camera_init(&axo, kCameraAxonometric, 30, 40, nullptr);
    EXPECT_EQ(axo.pitch, 30);
    EXPECT_EQ(axo.yaw, 40);
    const double block[9] = {1, 2, 3, 4, 5, 6, 45, 0.5, 1.5};
    ViewCamera persp;
    view_camera_init(&persp, kCameraPerspective, 0, 0, block);
    EXPECT_EQ(persp.eye.x, 1);
    EXPECT_EQ(persp.target.z, 6);
    EXPECT_EQ(persp.near_limit, 0.5);
    EXPECT_EQ(persp.aspect, 1.5);
}

TEST(ViewCamera, TopViewWindowIsTheModelPlusATwelfthOfTheLargerSide) {
    StartedDocument d;
    add_box_part(d.d, {0, 0, 0}, {24, 12, 5});
    ViewCamera camera;
    view_camera_init(&camera, kCameraTop, 0, 0, nullptr);
    view_camera_complete(d.d, &camera, 0);
    EXPECT_EQ(camera.flags, kCameraFitInside);
    EXPECT_NEAR(camera.x0, -2, 1e-9);
    EXPECT_NEAR(camera.x1, 26, 1e-9);
    EXPECT_NEAR(camera.y0, -2, 1e-9);
    EXPECT_NEAR(camera.y1, 14, 1e-9);
}

TEST(ViewCamera, UnsetAxonometryTakesTheDocumentsAngles) {
    StartedDocument d;
    add_box_part(d.d, {0, 0, 0}, {10, 10, 10});
    ViewCamera camera;
    view_camera_init(&camera, kCameraAxonometric, -360, -360, nullptr);
    view_camera_complete(d.d, &camera, 0);
    EXPECT_EQ(camera.pitch, 23);
    EXPECT_EQ(camera.yaw, 50);
    EXPECT_EQ(camera.flags, kCameraFitInside);
    EXPECT_LT(camera.x0, camera.x1);
    EXPECT_LT(camera.y0, camera.y1);
    // A set camera keeps its angles.
    view_camera_init(&camera, kCameraAxonometric, 10, 20, nullptr);
    view_camera_complete(d.d, &camera, 0);
    EXPECT_EQ(camera.pitch, 10);
    EXPECT_EQ(camera.yaw, 20);
}

// The corners of a box as a transform sees them lie inside the window.
void expect_window_holds(const ViewTransform& vt, const ViewCamera& c, Pt lo, Pt hi, int type) {
    for (int k = 0; k < 8; ++k) {
        double p[4] = {k & 1 ? hi[0] : lo[0], k & 2 ? hi[1] : lo[1], k & 4 ? hi[2] : lo[2], 1};
        ogl2_vec4_transform(p, &vt.model_view);
        EXPECT_GE(p[0], c.x0 - 1e-9) << type;
        EXPECT_LE(p[0], c.x1 + 1e-9) << type;
        EXPECT_GE(p[1], c.y0 - 1e-9) << type;
        EXPECT_LE(p[1], c.y1 + 1e-9) << type;
    }
}

TEST(ViewCamera, StandardViewsSeeTheModelAlongTheirAxesWithAMargin) {
    StartedDocument d;
    const Pt lo{100, 50, 0}, hi{300, 150, 240};
    add_box_part(d.d, lo, hi);
    struct Case {
        int type;
        double x0, x1, y0, y1;
    };
    const double t = 200.0 / 12;  // the top views' margin: a twelfth of the x extent
    const Case cases[] = {
        {1, 100 - t, 300 + t, 50 - t, 150 + t},
        {-1, -300 - t, -100 + t, 50 - t, 150 + t},
        {2, 80, 320, -20, 260},
        {-2, -320, -80, -20, 260},
        {3, 30, 170, -20, 260},
        {-3, -170, -30, -20, 260},
    };
    for (const Case& c : cases) {
        ViewCamera camera;
        view_camera_init(&camera, c.type, 0, 0, nullptr);
        view_camera_complete(d.d, &camera, 0);
        EXPECT_EQ(camera.flags, kCameraFitInside) << c.type;
        EXPECT_NEAR(camera.x0, c.x0, 1e-9) << c.type;
        EXPECT_NEAR(camera.x1, c.x1, 1e-9) << c.type;
        EXPECT_NEAR(camera.y0, c.y0, 1e-9) << c.type;
        EXPECT_NEAR(camera.y1, c.y1, 1e-9) << c.type;
        // The renderer's view of that type puts the model inside the window.
        ViewTransform vt = ogl2_view_transform_default();
        ogl2_camera_set_standard_view(&vt, c.type, nullptr, nullptr);
        expect_window_holds(vt, camera, lo, hi, c.type);
    }
}

TEST(ViewCamera, UnsetAxonometryStoresTheDefaultAnglesAndHoldsTheModel) {
    StartedDocument d;
    const Pt lo{100, 50, 0}, hi{300, 150, 240};
    add_box_part(d.d, lo, hi);
    doc_set_axo_angles(d.d, 40, 70);  // current angles that an unset camera does not take
    for (const double pitch : {-360.0, -92.0}) {
        ViewCamera camera;
        view_camera_init(&camera, kCameraAxonometric, pitch, 10, nullptr);
        view_camera_complete(d.d, &camera, 0);
        EXPECT_EQ(camera.pitch, 23) << pitch;
        EXPECT_EQ(camera.yaw, 50) << pitch;
        double alpha = 0, beta = 0;
        doc_axo_angles(*d.d, &alpha, &beta);
        EXPECT_EQ(alpha, 23);
        EXPECT_EQ(beta, 50);
        ViewTransform vt = ogl2_view_transform_default();
        ogl2_camera_set_axonometric_view(&vt, 23, 50, nullptr, nullptr);
        expect_window_holds(vt, camera, lo, hi, 5);
        // The margin: a twelfth of the larger side on every side.
        const double w = camera.x1 - camera.x0, h = camera.y1 - camera.y0;
        const double e = std::max(w, h) / 14;
        double x0 = 1e300, x1 = -1e300, y0 = 1e300, y1 = -1e300;
        for (int k = 0; k < 8; ++k) {
            double p[4] = {k & 1 ? hi[0] : lo[0], k & 2 ? hi[1] : lo[1], k & 4 ? hi[2] : lo[2], 1};
            ogl2_vec4_transform(p, &vt.model_view);
            x0 = std::min(x0, p[0]);
            x1 = std::max(x1, p[0]);
            y0 = std::min(y0, p[1]);
            y1 = std::max(y1, p[1]);
        }
        EXPECT_NEAR(camera.x0, x0 - e, 1e-9);
        EXPECT_NEAR(camera.y1, y1 + e, 1e-9);
    }
    // A yaw below -1 counts as unset too.
    ViewCamera camera;
    view_camera_init(&camera, kCameraAxonometric, 10, -2, nullptr);
    view_camera_complete(d.d, &camera, 0);
    EXPECT_EQ(camera.pitch, 23);
    EXPECT_EQ(camera.yaw, 50);
}

TEST(ViewCamera, PerspectiveTakesTheCameraBlockFittedWhenItAsks) {
    StartedDocument d;
    add_box_part(d.d, {0, 0, 0}, {100, 100, 100});
    // A block that asks to be fitted is fitted to the model first.
    view_camera_block_flag(&d->camera, 1);
    ViewCamera camera;
    view_camera_init(&camera, kCameraPerspective, 0, 0, nullptr);
    view_camera_complete(d.d, &camera, 0);
    EXPECT_EQ(view_camera_block_flag(&d->camera, -1), 0);
    EXPECT_EQ(camera.flags, kCameraFitInside | kCameraAspectGiven);
    EXPECT_NEAR(camera.target.x, 50, 1e-9);
    EXPECT_NEAR(camera.target.z, 50, 1e-9);
    EXPECT_EQ(camera.eye.x, d->camera.eye[0]);

    // A fitted block is copied as it stands; its image-plane distance is the near limit.
    const ViewParams before = d->camera;
    d->camera.eye[0] = 7;
    d->camera.target[1] = 8;
    d->camera.aperture = 33;
    d->camera.distance = 0.25;
    d->camera.b_zu_h = 1.5;
    view_camera_init(&camera, kCameraPerspective, 0, 0, nullptr);
    view_camera_complete(d.d, &camera, 0);
    EXPECT_EQ(camera.eye.x, 7);
    EXPECT_EQ(camera.target.y, 8);
    EXPECT_EQ(camera.view_angle, 33);
    EXPECT_EQ(camera.near_limit, 0.25);
    EXPECT_EQ(camera.aspect, 1.5);
    EXPECT_EQ(camera.flags, 0x24);
    EXPECT_EQ(d->camera.eye[1], before.eye[1]);

    // A block without an image plane (no camera in the project) still gives
    // the perspective a near limit above 0.
    d->camera.distance = 0;
    view_camera_complete(d.d, &camera, 0);
    EXPECT_EQ(camera.near_limit, 0.01);
}

TEST(ViewCamera, OtherTypesAreLeftAsTheyAre) {
    StartedDocument d;
    for (const int type : {0, 4, 7}) {
        ViewCamera camera;
        view_camera_init(&camera, type, 0, 0, nullptr);
        const ViewCamera before = camera;
        view_camera_complete(d.d, &camera, 0);
        EXPECT_EQ(camera.flags, before.flags) << type;
        EXPECT_EQ(camera.x0, before.x0) << type;
    }
}

// A pane's camera fitted to a narrower pane and then to the first shape
// again shows the same window; a window changed between two paints (a pan
// or a zoom of the window the pane shows) is what the later fits start
// from.
TEST(ViewCamera, AFitAndItsReverseGiveBackTheSameWindow) {
    const auto paint = [](ViewWindowFit* fit, ViewCamera* c, double aspect) {
        view_window_fit_begin(fit, c);
        ogl2_window_fit_aspect(c->flags, &c->x0, &c->y0, &c->x1, &c->y1, aspect);
        view_window_fit_end(fit, c);
    };
    ViewCamera c{};
    view_camera_init(&c, kCameraTop, 0, 0, nullptr);
    c.flags = kCameraFitInside;
    c.x0 = -300, c.x1 = 500, c.y0 = -100, c.y1 = 300;  // 2:1
    ViewWindowFit fit{};
    paint(&fit, &c, 1.6);
    const ViewCamera wide = c;
    EXPECT_DOUBLE_EQ(c.x1 - c.x0, 800);
    EXPECT_DOUBLE_EQ(c.y1 - c.y0, 500);
    for (int cycle = 0; cycle < 3; ++cycle) {
        SCOPED_TRACE(cycle);
        paint(&fit, &c, 1.1);  // a side panel opens
        EXPECT_DOUBLE_EQ(c.x1 - c.x0, 800) << "the whole window stays in sight";
        EXPECT_NEAR(c.y1 - c.y0, 800 / 1.1, 1e-9);
        paint(&fit, &c, 1.6);  // and closes
        EXPECT_DOUBLE_EQ(c.x0, wide.x0);
        EXPECT_DOUBLE_EQ(c.x1, wide.x1);
        EXPECT_DOUBLE_EQ(c.y0, wide.y0);
        EXPECT_DOUBLE_EQ(c.y1, wide.y1);
    }
    // A pan of what the pane shows: the fits start from the panned window.
    c.x0 += 50, c.x1 += 50;
    const ViewCamera panned = c;
    paint(&fit, &c, 1.1);
    paint(&fit, &c, 1.6);
    EXPECT_DOUBLE_EQ(c.x0, panned.x0);
    EXPECT_DOUBLE_EQ(c.y1, panned.y1);
    // The same shape again changes nothing.
    paint(&fit, &c, 1.6);
    EXPECT_DOUBLE_EQ(c.x1, panned.x1);
    EXPECT_DOUBLE_EQ(c.y0, panned.y0);
}

}  // namespace KV_FILE_ID
