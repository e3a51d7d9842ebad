// Fresh pane cameras and their completion around the model: the flags of
// each type, the document's axonometry angles for an unset camera, and the
// window around the model's extents with a twelfth of the larger side.
#include "views/view_camera.h"

#include <gtest/gtest.h>

#include "tests/model/mesh_fixture.h"
#include "tests/support/test_document.h"

namespace {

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

TEST(ViewCamera, PerspectiveIsLeftAsItIs) {
    StartedDocument d;
    ViewCamera camera;
    view_camera_init(&camera, kCameraPerspective, 0, 0, nullptr);
    const ViewCamera before = camera;
    view_camera_complete(d.d, &camera, 0);
    EXPECT_EQ(camera.flags, before.flags);
    EXPECT_EQ(camera.x0, before.x0);
}

}  // namespace
