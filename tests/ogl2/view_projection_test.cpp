// A view's projection of model points and the clip planes of its pick
// window.
#include "ogl2/view_projection.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "foundation/services_used.h"
#include "foundation/vec_matrix.h"
#include "foundation/view_clip.h"
#include "ogl2/view_transform.h"

namespace KV_FILE_ID {

constexpr double kEps = 1e-9;

TEST(ViewProjection, PickWindowPlanes) {
    ViewTransform vt = ogl2_view_transform_default();
    ogl2_camera_set_window(&vt, kViewOrthographic, 0, 10, 0, 4, -100, 100);
    const Point3 eye{5, -20, 3}, target{5, 0, 3};
    ogl2_camera_set_look_at(&vt, &eye, &target);

    // A half size larger than the window: the whole window.
    double big[24], whole[24];
    geom_view_box_clip_planes(&vt, 5, 2, 1000, big);
    geom_unit_box_clip_planes(whole);
    ogl2_camera_combined_matrix(&vt);
    matrix_transform_points4_inplace(6, whole, vt.combined.m);
    for (int i = 0; i < 24; ++i) EXPECT_NEAR(big[i], whole[i], kEps) << i;

    // A small square around view point (2, 1): its model points are inside,
    // a point beside it is outside one plane.
    double box[24];
    geom_view_box_clip_planes(&vt, 2, 1, 0.5, box);
    auto inside = [&](const Point3& p) {
        for (int i = 0; i < 6; ++i) {
            const double* pl = box + 4 * i;
            if (pl[0] * p.x + pl[1] * p.y + pl[2] * p.z + pl[3] < -kEps) return false;
        }
        return true;
    };
    auto model_of_view = [&](double vx, double vy, double depth) {
        // The look-at view: eye x = world x - 5, eye y = world z - 3, depth along +y.
        return Point3{vx + 5, depth - 20, vy + 3};
    };
    Point3 check;
    const Point3 centre = model_of_view(2, 1, 30);
    ogl2_camera_project_point(&vt, &check, &centre);
    ASSERT_NEAR(check.x, 2, kEps);
    ASSERT_NEAR(check.y, 1, kEps);
    EXPECT_TRUE(inside(centre));
    EXPECT_TRUE(inside(model_of_view(2.4, 0.6, 10)));
    EXPECT_FALSE(inside(model_of_view(2.6, 1, 10)));
    EXPECT_FALSE(inside(model_of_view(2, 0.4, 10)));

    // The box-test form gives the largest value over a box.
    double prepared[42];
    geom_frustum_planes_prepare(6, prepared, box);
    const double* p0 = box;
    const double* b0 = prepared;
    const double lo[3] = {-1, -2, -3}, hi[3] = {4, 5, 6};
    double best = -1e300;
    for (int corner = 0; corner < 8; ++corner) {
        const double c[3] = {corner & 1 ? hi[0] : lo[0], corner & 2 ? hi[1] : lo[1],
                             corner & 4 ? hi[2] : lo[2]};
        best = std::max(best, p0[0] * c[0] + p0[1] * c[1] + p0[2] * c[2] + p0[3]);
    }
    const double fast = b0[3] * hi[0] + b0[4] * hi[1] + b0[5] * hi[2] + b0[0] * lo[0] +
                        b0[1] * lo[1] + b0[2] * lo[2] + b0[6];
    EXPECT_NEAR(fast, best, kEps);
}

TEST(ViewProjection, PerspectiveDividesByTheDepth) {
    double vx = 0, vy = 0;
    ViewTransform persp = ogl2_view_transform_default();
    ogl2_camera_set_window(&persp, kViewPerspective, -1, 1, -1, 1, 1, 100);
    geom_project_point_to_view(&persp, 3, 4, -2, &vx, &vy);  // depth 2
    EXPECT_NEAR(vx, 1.5, kEps);
    EXPECT_NEAR(vy, 2, kEps);
}

}  // namespace KV_FILE_ID
