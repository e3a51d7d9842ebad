// View transforms without GL: projection matrices, jitter, model-view set-ups,
// point projection, eye and axes, pick rays and their hits on axis planes.
#include "ogl2/view_transform.h"
#include "tests/model/model_fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace KV_FILE_ID {
using namespace kvtest;

// Absolute tolerance for every near-equality check in this file.
constexpr double kEps = 1e-9;

void expect_point(const Point3& p, double x, double y, double z, const char* what = "") {
    EXPECT_NEAR(p.x, x, kEps) << what;
    EXPECT_NEAR(p.y, y, kEps) << what;
    EXPECT_NEAR(p.z, z, kEps) << what;
}

// glOrtho's matrix as its reference page gives it, column by column.
Matrix4 gl_ortho(double l, double r, double b, double t, double n, double f) {
    // The matrix is column-major, so entries 12 to 14 are the translation column. For l = -3 and r
    // = 5, m[0] = 0.25 and m[12] = -0.25.
    Matrix4 m{};
    m.m[0] = 2 / (r - l);
    m.m[5] = 2 / (t - b);
    m.m[10] = -2 / (f - n);
    m.m[12] = -(r + l) / (r - l);
    m.m[13] = -(t + b) / (t - b);
    m.m[14] = -(f + n) / (f - n);
    m.m[15] = 1;
    return m;
}

TEST(ViewTransform, DefaultIsConsistent) {
    ViewTransform vt = ogl2_view_transform_default();
    EXPECT_EQ(vt.kind, kViewOrthographic);
    // Only the combined bit is set, although the combined matrix already equals the identity
    // projection times the identity model-view.
    EXPECT_EQ(vt.flags, kViewCombinedCurrent);
    const Matrix4 id = ogl2_matrix_identity();
    for (int i = 0; i < 16; ++i) {
        EXPECT_EQ(vt.model_view.m[i], id.m[i]) << i;
        EXPECT_EQ(vt.combined.m[i], id.m[i]) << i;
    }
    // Built from its window and depth range the projection is glOrtho's
    // (-1..1 in depth flips z); the unit box is the same either way.
    vt.flags = 0;
    ogl2_camera_update_matrices(&vt);
    const Matrix4 ortho = gl_ortho(-1, 1, -1, 1, -1, 1);
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(vt.projection.m[i], ortho.m[i], kEps) << i;
}

TEST(ViewTransform, ProjectionMatrices) {
    ViewTransform vt = ogl2_view_transform_default();
    ogl2_camera_set_window(&vt, kViewOrthographic, -3, 5, -1, 2, 0.5, 40);
    // The low two bits are the projection and combined bits; setting a window clears both.
    EXPECT_EQ(vt.flags & 3u, 0u);
    EXPECT_EQ(ogl2_camera_update_matrices(&vt), 0);
    EXPECT_EQ(vt.flags & kViewProjectionCurrent, kViewProjectionCurrent);
    const Matrix4 ortho = gl_ortho(-3, 5, -1, 2, 0.5, 40);
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(vt.projection.m[i], ortho.m[i], kEps) << i;

    // Perspective: window at distance 1; a point at the window's corner
    // and depth d maps to the clip-space corner.
    ogl2_camera_set_window(&vt, kViewPerspective, -0.5, 0.5, -0.25, 0.25, 1, 100);
    ogl2_camera_update_matrices(&vt);
    // This point lies on the ray through the window corner (0.5, 0.25) at distance 1. At depth 10
    // its w is 10, so dividing gives the clip-space corner (1, 1).
    double p[4] = {0.5 * 10, 0.25 * 10, -10, 1};
    ogl2_vec4_transform(p, &vt.projection);
    EXPECT_NEAR(p[0] / p[3], 1, kEps);
    EXPECT_NEAR(p[1] / p[3], 1, kEps);
    // Near depth 1 maps to -1 and far depth 100 to +1, as in a GL frustum.
    double nearp[4] = {0, 0, -1, 1}, farp[4] = {0, 0, -100, 1};
    ogl2_vec4_transform(nearp, &vt.projection);
    ogl2_vec4_transform(farp, &vt.projection);
    EXPECT_NEAR(nearp[2] / nearp[3], -1, kEps);
    EXPECT_NEAR(farp[2] / farp[3], 1, 1e-9);

    // Kind 3 stores an infinite far plane whatever is passed.
    ogl2_camera_set_window(&vt, kViewPerspectiveInfinite, -1, 1, -1, 1, 2, 50);
    EXPECT_TRUE(std::isinf(vt.far_depth));
    ogl2_camera_update_matrices(&vt);
    // With an infinite far plane the depth row becomes -1 and -2 * near = -4.
    EXPECT_EQ(vt.projection.m[10], -1);
    EXPECT_EQ(vt.projection.m[14], -4);

    // A kind that builds nothing leaves the projection and marks it current.
    const Matrix4 before = vt.projection;
    // Kind 9 builds nothing, yet the projection is marked current, so a later update will not
    // rebuild it.
    ogl2_camera_set_window(&vt, 9, -1, 1, -1, 1, 1, 2);
    ogl2_camera_update_matrices(&vt);
    EXPECT_EQ(vt.flags & kViewProjectionCurrent, kViewProjectionCurrent);
    for (int i = 0; i < 16; ++i) EXPECT_EQ(vt.projection.m[i], before.m[i]);
}

TEST(ViewTransform, JitterShiftsOnlyWithBothValues) {
    ViewTransform plain = ogl2_view_transform_default();
    ogl2_camera_set_window(&plain, kViewOrthographic, 0, 8, 0, 4, -1, 1);
    ViewTransform one = plain, both = plain, shifted = plain;
    ogl2_camera_update_matrices(&plain);

    // A jitter with one component zero leaves the projection exactly as it was.
    ogl2_camera_add_jitter(&one, 0.25, 0);
    ogl2_camera_update_matrices(&one);
    for (int i = 0; i < 16; ++i) EXPECT_EQ(one.projection.m[i], plain.projection.m[i]) << i;

    // Jitter is a fraction of the window size: 0.25 of width 8 is 2 and 0.25 of height 4 is 1, so
    // the result equals the window moved to 2..10 by 1..5.
    ogl2_camera_add_jitter(&both, 0.25, 0.25);
    EXPECT_EQ(both.flags & 3u, 0u);
    ogl2_camera_update_matrices(&both);
    ogl2_camera_set_window(&shifted, kViewOrthographic, 2, 10, 1, 5, -1, 1);
    ogl2_camera_update_matrices(&shifted);
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(both.projection.m[i], shifted.projection.m[i], kEps) << i;
    // The shift is built into the matrix only; the stored window keeps its bounds.
    EXPECT_EQ(both.x0, 0);  // the stored window is not moved
}

TEST(ViewTransform, CombinedMatrixIsBuiltOnce) {
    ViewTransform vt = ogl2_view_transform_default();
    ogl2_camera_set_window(&vt, kViewOrthographic, -2, 2, -2, 2, -10, 10);
    const Point3 eye{0, -5, 0}, target{0, 0, 0};
    ogl2_camera_set_look_at(&vt, &eye, &target);
    ogl2_camera_combined_matrix(&vt);
    EXPECT_EQ(vt.flags, kViewProjectionCurrent | kViewCombinedCurrent);
    Matrix4 expected;
    ogl2_matrix_multiply(&expected, &vt.projection, &vt.model_view);
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(vt.combined.m[i], expected.m[i], kEps);
    // A direct edit with the bit still set is not overwritten.
    vt.combined.m[0] = 99;
    ogl2_camera_combined_matrix(&vt);
    EXPECT_EQ(vt.combined.m[0], 99);
}

TEST(ViewTransform, MatrixProducts) {
    Matrix4 a = ogl2_matrix_identity(), b = ogl2_matrix_identity();
    // The product a * b applies b first: 1 is scaled to 2 and then moved to 5.
    a.m[12] = 3;  // translate x by 3
    b.m[0] = 2;   // scale x by 2
    Matrix4 ab;
    ogl2_matrix_multiply(&ab, &a, &b);  // scale first, then translate
    double v[4] = {1, 0, 0, 1};
    ogl2_vec4_transform(v, &ab);
    EXPECT_EQ(v[0], 5);
    Matrix4 m = b;
    // Premultiply puts its argument on the left and postmultiply puts it on the right; both
    // therefore give a * b here.
    ogl2_matrix_premultiply(&m, &a);
    for (int i = 0; i < 16; ++i) EXPECT_EQ(m.m[i], ab.m[i]);
    m = a;
    ogl2_matrix_postmultiply(&m, &b);
    for (int i = 0; i < 16; ++i) EXPECT_EQ(m.m[i], ab.m[i]);
    float f[4] = {1, 0, 0, 1};
    ogl2_vec4f_transform(f, &ab);
    EXPECT_EQ(f[0], 5.0f);
}

TEST(ViewTransform, LookAtAndStandardViews) {
    ViewTransform vt = ogl2_view_transform_default();
    Point3 axis;
    const Point3 above{3, 4, 10}, below_it{3, 4, 0};
    ogl2_camera_set_look_at(&vt, &above, &below_it);
    ogl2_camera_right_axis(&vt, &axis);
    expect_point(axis, 1, 0, 0, "right axis looking down");
    ogl2_camera_view_direction(&vt, &axis);
    expect_point(axis, 0, 0, -1, "looking down");
    Point3 eye;
    ogl2_camera_eye_position(&vt, &eye);
    expect_point(eye, 3, 4, 10, "eye");

    // When eye and target coincide there is no direction, and the view falls back to looking along
    // -y.
    ogl2_camera_set_look_at(&vt, &above, &above);
    ogl2_camera_view_direction(&vt, &axis);
    expect_point(axis, 0, -1, 0, "eye equal to target");

    struct Case {
        int type;
        Point3 ex, ey, look;
    };
    // Each negative type looks the opposite way to its positive type, with the right axis flipped
    // and up kept. For example, type 1 looks down -z with x to the right, and type -1 looks up +z
    // with -x to the right.
    const Case cases[] = {
        {1, {1, 0, 0}, {0, 1, 0}, {0, 0, -1}}, {-1, {-1, 0, 0}, {0, 1, 0}, {0, 0, 1}},
        {2, {1, 0, 0}, {0, 0, 1}, {0, 1, 0}},  {-2, {-1, 0, 0}, {0, 0, 1}, {0, -1, 0}},
        {3, {0, 1, 0}, {0, 0, 1}, {-1, 0, 0}}, {-3, {0, -1, 0}, {0, 0, 1}, {1, 0, 0}},
    };
    for (const Case& c : cases) {
        ogl2_camera_set_standard_view(&vt, c.type, nullptr, nullptr);
        Point3 r, u, d;
        ogl2_camera_right_axis(&vt, &r);
        ogl2_camera_up_axis(&vt, &u);
        ogl2_camera_view_direction(&vt, &d);
        const std::string id = "type " + std::to_string(c.type);
        expect_point(r, c.ex.x, c.ex.y, c.ex.z, id.c_str());
        expect_point(u, c.ey.x, c.ey.y, c.ey.z, id.c_str());
        expect_point(d, c.look.x, c.look.y, c.look.z, id.c_str());
    }

    // Pitch 0 and yaw 0 give the front view; pitch 90 the top view.
    ViewTransform front = ogl2_view_transform_default();
    ogl2_camera_set_standard_view(&front, 2, nullptr, nullptr);
    ogl2_camera_set_axonometric_view(&vt, 0, 0, nullptr, nullptr);
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(vt.model_view.m[i], front.model_view.m[i], kEps) << i;
    ogl2_camera_set_axonometric_view(&vt, 90, 0, nullptr, nullptr);
    ogl2_camera_view_direction(&vt, &axis);
    expect_point(axis, 0, 0, -1, "pitch 90");

    // With a user frame: origin and rotation come first.
    const Point3 origin{10, 20, 30};
    // Relative to the origin, p is (1, 2, 3). The rotation exchanges x and y and negates z, giving
    // (2, 1, -3), and the top view reports eye z = -3 as depth 3.
    const double swap_xy[9] = {0, 1, 0, 1, 0, 0, 0, 0, -1};
    ogl2_camera_set_standard_view(&vt, 1, &origin, swap_xy);
    Point3 out;
    const Point3 p{11, 22, 33};
    ogl2_camera_project_point(&vt, &out, &p);
    expect_point(out, 2, 1, 3, "through the user frame");
}

TEST(ViewTransform, ProjectingPoints) {
    ViewTransform vt = ogl2_view_transform_default();
    ogl2_camera_set_window(&vt, kViewPerspective, -1, 1, -1, 1, 1, 100);
    Point3 out;
    // A point at depth 0 is left undivided rather than divided by zero.
    const Point3 eye_plane{3, 4, 0};  // depth 0: undivided
    ogl2_camera_project_point(&vt, &out, &eye_plane);
    expect_point(out, 3, 4, 0, "eye plane");
    const Point3 ahead{3, 4, -2};
    ogl2_camera_project_point(&vt, &out, &ahead);
    // At depth 2 the coordinates 3 and 4 are halved. The orthographic kind below skips the
    // division and keeps the same depth.
    expect_point(out, 1.5, 2, 2, "divided by the depth");
    vt.kind = kViewOrthographic;
    ogl2_camera_project_point(&vt, &out, &ahead);
    expect_point(out, 3, 4, 2, "orthographic");
}

TEST(ViewTransform, PickRays) {
    ViewTransform ortho = ogl2_view_transform_default();
    ogl2_camera_set_window(&ortho, kViewOrthographic, -5, 5, -5, 5, 2, 50);
    const Point3 eye{0, -10, 0}, target{0, 0, 0};
    ogl2_camera_set_look_at(&ortho, &eye, &target);
    Point3 o, d;
    ogl2_camera_pick_ray(&ortho, &o, &d, 1, 2);
    // The eye is at y = -10 looking along +y with z up. Window point (1, 2) gives x = 1 and z = 2,
    // and the near depth 2 puts the origin at y = -8.
    expect_point(o, 1, -8, 2, "orthographic: on the near plane");
    expect_point(d, 0, 1, 0, "orthographic direction");
    Point3 back;
    ogl2_camera_project_point(&ortho, &back, &o);
    expect_point(back, 1, 2, 2, "the origin projects to the window point at depth near");

    ViewTransform persp = ortho;
    ogl2_camera_set_window(&persp, kViewPerspective, -1, 1, -1, 1, 1, 100);
    // Through window point (0.3, -0.4) the unnormalised ray is (0.3, -0.4, 1) in view terms. The
    // origin lies near_limit times its length sqrt(1.25) from the eye, so a limit of 0 starts the
    // ray at the eye itself.
    for (double limit : {0.0, 0.5}) {
        persp.near_limit = limit;
        ogl2_camera_pick_ray(&persp, &o, &d, 0.3, -0.4);
        EXPECT_NEAR(std::hypot(d.x, d.y, d.z), 1, kEps);
        EXPECT_NEAR(std::hypot(o.x - eye.x, o.y - eye.y, o.z - eye.z),
                    limit * std::sqrt(1 + 0.09 + 0.16), kEps);
        // The ray runs through the window point.
        const Point3 far_point{o.x + 7 * d.x, o.y + 7 * d.y, o.z + 7 * d.z};
        ogl2_camera_project_point(&persp, &back, &far_point);
        EXPECT_NEAR(back.x, 0.3, kEps);
        EXPECT_NEAR(back.y, -0.4, kEps);
    }
    // The normalised form: (0.5, 0.5) is the window's centre.
    ogl2_camera_pick_ray_normalised(&persp, &o, &d, 0.5, 0.5);
    expect_point(d, 0, 1, 0, "centre");
    double u, v, x, y;
    // Over the window -5..5, x = 0 gives u = 0.5 and y = 2.5 gives v = (2.5 + 5) / 10 = 0.75;
    // window_point inverts this. The diagonal of the 10 x 10 window is sqrt(200).
    ogl2_camera_normalised_point(&ortho, &u, &v, 0, 2.5);
    EXPECT_NEAR(u, 0.5, kEps);
    EXPECT_NEAR(v, 0.75, kEps);
    ogl2_camera_window_point(&ortho, u, v, &x, &y);
    EXPECT_NEAR(x, 0, kEps);
    EXPECT_NEAR(y, 2.5, kEps);
    EXPECT_NEAR(ogl2_camera_window_diagonal(&ortho), std::sqrt(200.0), kEps);

    double eh[4];
    // Orthographic gives a direction towards the viewer with w = 0; perspective gives the eye
    // position (0, -10, 0) with w = 1.
    ogl2_camera_eye_homogeneous(&ortho, eh);
    EXPECT_NEAR(eh[1], -1, kEps);  // towards the viewer
    EXPECT_EQ(eh[3], 0);
    ogl2_camera_eye_homogeneous(&persp, eh);
    EXPECT_NEAR(eh[1], -10, kEps);
    EXPECT_EQ(eh[3], 1);
}

TEST(ViewTransform, RayAndAxisPlane) {
    // The plane y = 5 with axes x and z, origin (1, 5, 2).
    const AxisPlane plane{{1, 5, 2}, {1, 0, 0}, {0, 0, 1}, {0, 1, 0}, 5};
    ViewTransform persp = ogl2_view_transform_default();
    ogl2_camera_set_window(&persp, kViewPerspective, -1, 1, -1, 1, 1, 100);
    ViewTransform ortho = ogl2_view_transform_default();
    double st[2] = {-7, -7};

    const Point3 origin{3, 0, 4}, along{0, 1, 0}, parallel{1, 0, 0}, away{0, -1, 0};
    // The ray from (3,0,4) along +y meets y = 5 at (3,5,4), which is (2, 2) along the plane's axes
    // from its origin (1,5,2).
    EXPECT_EQ(ogl2_ray_plane_coords(&persp, &plane, &origin, &along, st), 0);
    EXPECT_NEAR(st[0], 2, kEps);
    EXPECT_NEAR(st[1], 2, kEps);
    st[0] = st[1] = -7;
    EXPECT_EQ(ogl2_ray_plane_coords(&persp, &plane, &origin, &parallel, st), -1);
    // A parallel ray gives -1 and a ray pointing away gives -2 under perspective. The orthographic
    // transform below accepts the ray pointing away and still finds the crossing.
    EXPECT_EQ(ogl2_ray_plane_coords(&persp, &plane, &origin, &away, st), -2);
    EXPECT_EQ(st[0], -7);  // not written on failure
    EXPECT_EQ(ogl2_ray_plane_coords(&ortho, &plane, &origin, &away, st), 0);
    EXPECT_NEAR(st[0], 2, kEps);

    double s = 9, t = 9;
    const AxisPlane xy{{0, 0, -3}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, -3};
    ogl2_camera_set_window(&ortho, kViewOrthographic, 0, 10, 0, 10, -1, 1);
    // Over the window 0..10 the normalised point (0.25, 0.5) is (2.5, 5), which lands on the z =
    // -3 plane at s = 2.5 and t = 5.
    EXPECT_EQ(ogl2_camera_point_on_plane(&ortho, &xy, 0.25, 0.5, &s, &t), 0);
    EXPECT_NEAR(s, 2.5, kEps);
    EXPECT_NEAR(t, 5, kEps);
    const AxisPlane side{{0, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 0, 0}, 0};
    // The plane x = 0 is seen edge-on, so the call fails with -1 and sets both outputs to 0.
    EXPECT_EQ(ogl2_camera_point_on_plane(&ortho, &side, 0.25, 0.5, &s, &t), -1);
    EXPECT_EQ(s, 0);
    EXPECT_EQ(t, 0);
}

TEST(ViewTransform, PerspectiveWindowLiesAtUnitDistance) {
    // With a near plane far from 1 the frustum entries must not carry it.
    const double x0 = -0.5, x1 = 1.5, y0 = -1, y1 = 0.5, n = 5, f = 80;
    // Reads row r, column c of the column-major projection.
    auto p = [](const ViewTransform& vt, int r, int c) { return vt.projection.m[4 * c + r]; };
    for (int kind : {kViewPerspective, kViewPerspectiveInfinite}) {
        ViewTransform vt = ogl2_view_transform_default();
        ogl2_camera_set_window(&vt, kind, x0, x1, y0, y1, n, f);
        ogl2_camera_update_matrices(&vt);
        // The entries use the window as given at distance 1, with no factor of the near depth:
        // here x1 - x0 = 2 gives 1, where a near-scaled frustum would give 5.
        EXPECT_DOUBLE_EQ(p(vt, 0, 0), 2 / (x1 - x0)) << kind;
        EXPECT_DOUBLE_EQ(p(vt, 1, 1), 2 / (y1 - y0)) << kind;
        EXPECT_DOUBLE_EQ(p(vt, 0, 2), (x1 + x0) / (x1 - x0)) << kind;
        EXPECT_DOUBLE_EQ(p(vt, 1, 2), (y1 + y0) / (y1 - y0)) << kind;
        EXPECT_EQ(p(vt, 3, 2), -1) << kind;
        EXPECT_EQ(p(vt, 0, 3), 0) << kind;
        EXPECT_EQ(p(vt, 3, 3), 0) << kind;
        if (kind == kViewPerspective) {
            EXPECT_DOUBLE_EQ(p(vt, 2, 2), -(f + n) / (f - n));
            EXPECT_DOUBLE_EQ(p(vt, 2, 3), -2 * f * n / (f - n));
        } else {
            // The infinite kind gives -1 and -2 * 5 = -10.
            EXPECT_EQ(p(vt, 2, 2), -1);
            EXPECT_EQ(p(vt, 2, 3), -2 * n);
        }
    }
}

TEST(ViewTransform, EachOperationClearsItsFlagBits) {
    const Point3 eye{1, 2, 3}, target{0, 0, 0};
    // Each case runs one operation on a transform whose projection and combined bits are both set,
    // then compares the bits that remain.
    struct Case {
        const char* id;
        void (*op)(ViewTransform*, const Point3*, const Point3*);
        std::uint32_t left;  // bits still set afterwards
    };
    const Case cases[] = {
        {"set window",
         [](ViewTransform* vt, const Point3*, const Point3*) {
             ogl2_camera_set_window(vt, 1, -1, 1, -1, 1, 0, 1);
         },
         0},
        {"jitter",
         [](ViewTransform* vt, const Point3*, const Point3*) {
             ogl2_camera_add_jitter(vt, 0.1, 0);
         },
         0},
        {"look-at",
         [](ViewTransform* vt, const Point3* e, const Point3* t) {
             ogl2_camera_set_look_at(vt, e, t);
         },
         kViewProjectionCurrent},
        {"standard view",
         [](ViewTransform* vt, const Point3*, const Point3*) {
             ogl2_camera_set_standard_view(vt, -3, nullptr, nullptr);
         },
         kViewProjectionCurrent},
        {"axonometric view",
         [](ViewTransform* vt, const Point3*, const Point3*) {
             ogl2_camera_set_axonometric_view(vt, 30, 40, nullptr, nullptr);
         },
         kViewProjectionCurrent},
        {"flatten depth",
         [](ViewTransform* vt, const Point3*, const Point3*) { ogl2_camera_flatten_depth(vt); },
         kViewProjectionCurrent},
    };
    for (const Case& c : cases) {
        ViewTransform vt = ogl2_view_transform_default();
        ogl2_camera_set_window(&vt, kViewOrthographic, -2, 2, -1, 1, 1, 9);
        ogl2_camera_combined_matrix(&vt);
        // 3 is both bits, set once the window is built and combined.
        ASSERT_EQ(vt.flags, 3u);
        c.op(&vt, &eye, &target);
        EXPECT_EQ(vt.flags, c.left) << c.id;
    }
}

}  // namespace KV_FILE_ID

namespace KV_FILE_ID {

TEST(ViewTransform, FlatDepthAndOverlayProjections) {
    ViewTransform vt = ogl2_view_transform_default();
    ogl2_camera_set_window(&vt, kViewOrthographic, -2, 2, -1, 1, 1, 9);
    // Flattening zeroes the depth row, so every depth maps to 0, the middle of the depth range. It
    // also clears the combined bit.
    ogl2_camera_flatten_depth(&vt);
    EXPECT_EQ(vt.flags & kViewCombinedCurrent, 0u);
    double p[4] = {0.5, 0.5, -7, 1};
    ogl2_vec4_transform(p, &vt.projection);
    EXPECT_EQ(p[2], 0);  // mid-depth whatever the depth
    // The edited projection stays: it is marked current.
    ogl2_camera_update_matrices(&vt);
    EXPECT_EQ(vt.projection.m[10], 0);

    ViewTransform persp = ogl2_view_transform_default();
    ogl2_camera_set_window(&persp, kViewPerspective, -1, 1, -1, 1, 5, 50);
    // With near_limit at 0 the overlay keeps the near depth of 5. The finite far plane becomes
    // infinite, giving -2 * 5 = -10 in the depth column.
    persp.near_limit = 0;  // below the tolerance: the near value is taken
    ogl2_camera_overlay_projection(&persp);
    EXPECT_EQ(persp.kind, kViewPerspectiveInfinite);
    EXPECT_EQ(persp.near_depth, 5);
    EXPECT_TRUE(std::isinf(persp.far_depth));
    EXPECT_EQ(persp.projection.m[14], -10);  // -2 near
    persp.kind = kViewPerspective;
    persp.near_limit = 0.5;
    ogl2_camera_overlay_projection(&persp);
    // A near_limit of 0.5 becomes the near depth instead.
    EXPECT_EQ(persp.near_depth, 0.5);
}

TEST(ViewTransform, AspectFitting) {
    struct Case {
        const char* id;
        int flags;
        double aspect;
        double x0, y0, x1, y1;
    };
    // Starting from the window 0..2 by 0..1: flag 4 grows it to the aspect around its centre
    // (height 2 for aspect 1, width 4 for aspect 4); flag 1 keeps the width, so height 2 / 4 = 0.5
    // centred on 0.5; flag 0 keeps the height, so width 1 centred on 1; flag 8 changes nothing.
    const Case cases[] = {
        {"whole window, square viewport", 4, 1, 0, -0.5, 2, 1.5},
        {"whole window, wide viewport", 4, 4, -1, 0, 3, 1},
        {"keep the width", 1, 4, 0, 0.25, 2, 0.75},
        {"keep the height", 0, 1, 0.5, 0, 1.5, 1},
        {"left alone", 8, 5, 0, 0, 2, 1},
    };
    for (const Case& c : cases) {
        double x0 = 0, y0 = 0, x1 = 2, y1 = 1;  // a 2 x 1 window
        ogl2_window_fit_aspect(c.flags, &x0, &y0, &x1, &y1, c.aspect);
        EXPECT_NEAR(x0, c.x0, kEps) << c.id;
        EXPECT_NEAR(y0, c.y0, kEps) << c.id;
        EXPECT_NEAR(x1, c.x1, kEps) << c.id;
        EXPECT_NEAR(y1, c.y1, kEps) << c.id;
    }
}

class Axonometry : public ModelTest {};

TEST_F(Axonometry, FollowsTheUserCoordinateSystem) {
    ViewTransform plain = ogl2_view_transform_default(), ucs = plain;
    // With no user system switched on, the axonometry equals the plain axonometric view with no
    // frame.
    ogl2_camera_set_axonometry(d.doc, &plain, 30, 40);
    ViewTransform expected = ogl2_view_transform_default();
    ogl2_camera_set_axonometric_view(&expected, 30, 40, nullptr, nullptr);
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(plain.model_view.m[i], expected.model_view.m[i], kEps);

    // A user system a quarter turn about z, at (1, 2, 3).
    Document& doc = *d;
    // inv is the transpose of rot, a quarter turn about z.
    const double rot[9] = {0, -1, 0, 1, 0, 0, 0, 0, 1}, inv[9] = {0, 1, 0, -1, 0, 0, 0, 0, 1};
    for (int i = 0; i < 9; ++i) doc.ucs.rotation[i] = rot[i], doc.ucs.inverse[i] = inv[i];
    doc.ucs.origin[0] = 1, doc.ucs.origin[1] = 2, doc.ucs.origin[2] = 3;
    doc.ucs.on = 1;
    ogl2_camera_set_axonometry(d.doc, &ucs, 90, 0);  // the user system's top view
    Point3 out;
    // Less the origin (1, 2, 3), p is (0, 1, 0), which the inverse turns into user (1, 0, 0). The
    // top view of the user system then shows it at x = 1, depth 0.
    const Point3 p{1, 3, 3};  // user (1, 0, 0)
    ogl2_camera_project_point(&ucs, &out, &p);
    expect_point(out, 1, 0, 0, "user x is the view's x");
}

}  // namespace KV_FILE_ID
