// The camera block: the image plane following eye and target, the view
// frame (also looking straight down and with eye on target), the fit to the
// model or to the empty box, and taking over another document's block.
#include <gtest/gtest.h>

#include <array>
#include <cmath>

#include "foundation/degree_math.h"
#include "foundation/random15.h"
#include "model/lights.h"
#include "tests/model/mesh_fixture.h"
#include "tests/support/test_document.h"
#include "views/view_params.h"
#include "views/view_services.h"

namespace KV_FILE_ID {
using namespace kvtest;

bool finite3(const double v[3]) {
    return std::isfinite(v[0]) && std::isfinite(v[1]) && std::isfinite(v[2]);
}

// Mode 2 sets the distance to half of |eye - target| = 10, so 5. The width is 2 * 5 * tan(30°) =
// 5.7735, and b_zu_h = 2 halves it to 2.8868 for the height. The focus point lies 5 from the eye
// on the way to the target, at z = 5.
TEST(CameraBlock, FocusModeTwoPutsTheImagePlaneHalfway) {
    TestDocument d;
    d->camera.aperture = 60;
    d->camera.b_zu_h = 2;
    d->camera.typ_von_abstand = 2;
    view_params_set_target(d.d, 0, 0, 0);
    view_params_set_eye(d.d, 0, 0, 10);
    EXPECT_DOUBLE_EQ(view_params_distance(*d), 5);
    EXPECT_NEAR(d->camera.image_width, 5.7735, 1e-4);
    EXPECT_NEAR(d->camera.image_height, 2.8868, 1e-4);
    double focus[3];
    view_params_focus_point(*d, focus);
    EXPECT_DOUBLE_EQ(focus[2], 5);
}

// Each mode scales |eye - target| = 8 by its own factor: 1 gives 0.25, 2 gives 0.5, 3 gives 0.75,
// 4 gives 0.1 and 7 gives the full length. Mode 0 leaves the preset distance of 3 untouched.
TEST(CameraBlock, FocusModesScaleTheEyeDistance) {
    struct Case {
        int mode;
        double distance;
    } cases[] = {{1, 0.25 * 8}, {2, 0.5 * 8}, {3, 0.75 * 8}, {4, 0.1 * 8}, {7, 8}, {0, 3}};
    for (const Case& c : cases) {
        TestDocument d;
        d->camera.aperture = 45;
        d->camera.b_zu_h = 1;
        d->camera.distance = 3;
        d->camera.typ_von_abstand = c.mode;
        view_params_set_target(d.d, 1, 1, 1);
        view_params_set_eye(d.d, 1, 1, 9);  // |eye - target| = 8
        EXPECT_DOUBLE_EQ(d->camera.distance, c.distance) << c.mode;
    }
}

// With the target at the origin, the return value tells which vertical case was taken: 0 for an
// eye above and 1 for an eye below. Looking up flips u from -y to +y.
TEST(CameraBlock, FramesLookingDownAndAtAnAngle) {
    ViewParams b{};
    b.eye[2] = 10;  // straight above the target
    double r[3], u[3], dir[3];
    EXPECT_EQ(view_frame_from_direction(r, u, dir, &b), 0);
    EXPECT_EQ(r[0], -1);
    EXPECT_EQ(r[1], 0);
    EXPECT_EQ(u[0], 0);
    EXPECT_EQ(u[1], -1);  // the right-handed frame: r x u = d
    EXPECT_EQ(u[2], 0);
    b.eye[2] = -10;  // straight below: looking up
    EXPECT_EQ(view_frame_from_direction(r, u, dir, &b), 1);
    EXPECT_EQ(u[1], 1);

    // Eye on the target: the direction is y, nothing becomes NaN.
    ViewParams same{};
    same.aperture = 60;
    same.distance = 1;
    same.b_zu_h = 1;
    // Eye and target are both the origin here, so the direction has zero length and must fall back
    // to y instead of being divided by zero.
    view_params_frame(&same);
    view_frame_from_direction(r, u, dir, &same);
    EXPECT_EQ(dir[1], 1);
    for (const auto& corner : same.corners) EXPECT_TRUE(finite3(corner));

    // From the side: r x u = d.
    ViewParams side{};
    side.eye[0] = 3;
    side.eye[1] = 4;
    side.eye[2] = 5;
    view_frame_from_direction(r, u, dir, &side);
    // The explicit cross product of r and u must reproduce dir for an eye off every axis, not just
    // in the vertical special cases.
    const double cross[3] = {r[1] * u[2] - r[2] * u[1], r[2] * u[0] - r[0] * u[2],
                             r[0] * u[1] - r[1] * u[0]};
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(cross[i], dir[i], 1e-12) << i;
}

// Aperture 90 and distance 2 give a width of 2 * 2 * tan(45°) = 4, and aspect 2 gives a height of
// 2. The focus point C is 2 below the eye at z = 10, so it is (0, 0, 8).
TEST(CameraBlock, CornersSpanTheImageAroundTheFocusPoint) {
    ViewParams b{};
    b.eye[2] = 10;
    b.aperture = 90;
    b.distance = 2;
    b.b_zu_h = 2;
    view_params_frame(&b);
    EXPECT_NEAR(b.image_width, 4, 1e-12);
    EXPECT_NEAR(b.image_height, 2, 1e-12);
    // Lower left = C - r W/2 - u H/2 with C (0, 0, 8), r (-1, 0, 0), u (0, -1, 0).
    EXPECT_NEAR(b.corners[0][0], 2, 1e-12);
    EXPECT_NEAR(b.corners[0][1], 1, 1e-12);
    EXPECT_NEAR(b.corners[0][2], 8, 1e-12);
    // Corner 2 is the opposite corner, C + r W/2 + u H/2 = (-2, -1, 8).
    EXPECT_NEAR(b.corners[2][0], -2, 1e-12);
    EXPECT_NEAR(b.corners[2][1], -1, 1e-12);
}

// b_zu_h stays 0 from value initialisation. The frame treats it as 1, so the height equals the
// width instead of coming from a division by zero.
TEST(CameraBlock, AZeroAspectCountsAsSquare) {
    ViewParams b{};
    b.eye[0] = 5;
    b.aperture = 60;
    b.distance = 1;
    view_params_frame(&b);
    EXPECT_TRUE(std::isfinite(b.image_height));
    EXPECT_DOUBLE_EQ(b.image_height, b.image_width);
    for (const auto& corner : b.corners) EXPECT_TRUE(finite3(corner));
}

// Passing -1 to view_camera_block_flag only reads the flag. A zeroed block reads 1, meaning it
// still waits for a fit. The box spans 24 x 12 x 5, so its largest extent of 24 is reported as the
// size.
TEST(CameraBlock, AZeroedBlockIsFittedToTheModel) {
    StartedDocument d;
    d->camera = ViewParams{};
    d->camera.aperture = 54;
    EXPECT_EQ(view_camera_block_flag(&d->camera, -1), 1);
    add_box_part(d.d, {0, 0, 0}, {24, 12, 5});
    double box[6], size = 0;
    const double dist = projfile_perspective_fit_box(d.d, box, &size);
    EXPECT_DOUBLE_EQ(size, 24);
    // Outside the box: farther than any corner is from the centre.
    EXPECT_GT(dist, std::hypot(12, 6, 2.5));

    // The fit clears the flag, puts the target on the box centre and places the eye dist away at
    // 60° from vertical and 250° around z. The global copy then mirrors the new eye.
    projfile_perspective_zoom_extents(d.d);
    EXPECT_EQ(view_camera_block_flag(&d->camera, -1), 0);
    const double centre[3] = {12, 6, 2.5};
    const double s60 = std::sin(60 * math_deg_to_rad);
    const double dir[3] = {s60 * std::cos(250 * math_deg_to_rad),
                           s60 * std::sin(250 * math_deg_to_rad), std::cos(60 * math_deg_to_rad)};
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(d->camera.target[i], centre[i], 1e-9) << i;
        EXPECT_NEAR(d->camera.eye[i], centre[i] + dist * dir[i], 1e-9) << i;
        EXPECT_DOUBLE_EQ(view_params_global_copy()[i], d->camera.eye[i]);
    }
}

// With no parts the fit falls back to a ±1000 box, size 2000, whose centre puts the target at the
// origin.
TEST(CameraBlock, AnEmptyDocumentFitsTheAxisMarkBox) {
    StartedDocument d;
    double box[6], size = 0;
    projfile_perspective_fit_box(d.d, box, &size);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(box[i], -1000);
        EXPECT_EQ(box[i + 3], 1000);
    }
    EXPECT_EQ(size, 2000);
    projfile_perspective_zoom_extents(d.d);
    for (double t : d->camera.target) EXPECT_EQ(t, 0);
}

TEST(CameraBlock, TheSunFollowsTheFit) {
    StartedDocument d;
    add_box_part(d.d, {0, 0, 0}, {100, 10, 10});
    // A started project has one light, the default sun.
    ASSERT_EQ(d->lights.count, 1);
    ASSERT_EQ(d->lights.lights[1].type, 1);
    double* v = d->lights.lights[1].direction;
    v[0] = 3;
    v[1] = 4;
    projfile_perspective_zoom_extents(d.d);
    EXPECT_NEAR(std::hypot(v[0], v[1], v[2]), 100 * 0.01, 1e-12);

    // A zero vector gets a seeded random sign in each component.
    auto signs_after_fit = [&] {
        v[0] = v[1] = v[2] = 0;
        math_random15_seed(7);
        projfile_perspective_zoom_extents(d.d);
        for (int i = 0; i < 3; ++i) EXPECT_EQ(std::fabs(v[i]), 1.0) << i;
        return std::array<double, 3>{v[0], v[1], v[2]};
    };
    EXPECT_EQ(signs_after_fit(), signs_after_fit());
}

// Only a zero aperture or a zero aspect is refused; negative values are taken. The target is
// flagged first, so a taken copy shows as eye[0] = 42 with the flag cleared, and a refused one
// leaves both unchanged.
TEST(CameraBlock, CopyTakesOnlyAUsableBlock) {
    struct Case {
        double aperture, aspect;
        bool taken;
    } cases[] = {{45, 1.5, true}, {0, 1.5, false}, {45, 0, false}, {-45, -1.5, true}};
    for (const Case& c : cases) {
        TestDocument source, target;
        source->camera.aperture = c.aperture;
        source->camera.b_zu_h = c.aspect;
        source->camera.eye[0] = 42;
        view_camera_block_flag(&target->camera, 1);
        view_params_copy_from(target.d, *source);
        EXPECT_EQ(target->camera.eye[0] == 42, c.taken) << c.aperture << " " << c.aspect;
        EXPECT_EQ(view_camera_block_flag(&target->camera, -1), c.taken ? 0 : 1);
    }
}

}  // namespace KV_FILE_ID
