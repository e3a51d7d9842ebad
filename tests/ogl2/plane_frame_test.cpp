// Plane frames: set-up from points with and without axis snapping, the
// round trip between plane and world coordinates, and the rotation steps.
#include "ogl2/plane_frame.h"

#include "ogl2/view_transform.h"
#include "tests/model/model_fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace KV_FILE_ID {
using namespace kvtest;

constexpr double kEps = 1e-9;

// 1-based point array (point k at 3k) from a list of points.
std::vector<double> point_array(std::initializer_list<Point3> pts) {
    std::vector<double> a(3);
    for (const Point3& p : pts) a.insert(a.end(), {p.x, p.y, p.z});
    return a;
}

TEST(PlaneFrame, ResetValues) {
    PlaneFrame f;
    std::memset(&f, 0x5a, sizeof f);
    ogl2_plane_frame_reset(&f);
    EXPECT_EQ(f.normal.y, -1);
    EXPECT_EQ(f.axis_aligned, 0);
    EXPECT_EQ(f.origin.x, 0);
    for (int i = 1; i <= 3; ++i)
        for (int j = 1; j <= 3; ++j) {
            EXPECT_EQ(f.world_to_frame.m3[3 * i + j], i == j ? 1 : 0);
            EXPECT_EQ(f.frame_to_world.m3[3 * i + j], i == j ? 1 : 0);
            EXPECT_EQ(f.edge_rotation_inverse.m3[3 * i + j], 0);
        }
}

TEST(PlaneFrame, TriangleInTheGroundPlane) {
    const Point3 a{0, 0, 0}, b{1, 0, 0}, c{0, 1, 0};
    PlaneFrame f;
    ogl2_plane_frame_reset(&f);
    double out[12] = {};
    ogl2_plane_frame_from_triangle(&a, &b, &c, out, &f);
    EXPECT_EQ(f.axis_aligned, 0);
    const double rows[3][3] = {{1, 0, 0}, {0, 0, -1}, {0, 1, 0}};
    for (int i = 1; i <= 3; ++i)
        for (int j = 1; j <= 3; ++j)
            EXPECT_NEAR(f.world_to_frame.m3[3 * i + j], rows[i - 1][j - 1], kEps) << i << j;
    const double expected[3][3] = {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}};
    for (int k = 1; k <= 3; ++k)
        for (int a2 = 0; a2 < 3; ++a2) EXPECT_NEAR(out[3 * k + a2], expected[k - 1][a2], kEps);

    // With snapping: axis-aligned on x and y, rotations left at reset.
    PlaneFrame s;
    ogl2_plane_frame_reset(&s);
    const std::vector<double> pts = point_array({a, b, c});
    const int numbers[] = {0, 1, -2, 3};  // signs are ignored
    double snapped[12] = {};
    ogl2_plane_frame_from_points(3, numbers, pts.data(), snapped, &s, 1);
    EXPECT_EQ(s.axis_aligned, 1);
    EXPECT_EQ(s.first_axis, 1);
    EXPECT_EQ(s.second_axis, 2);
    for (int k = 1; k <= 3; ++k) {
        EXPECT_NEAR(snapped[3 * k], expected[k - 1][0], kEps);
        EXPECT_NEAR(snapped[3 * k + 2], expected[k - 1][2], kEps);
    }
    for (int i = 1; i <= 3; ++i)
        for (int j = 1; j <= 3; ++j) EXPECT_EQ(s.world_to_frame.m3[3 * i + j], i == j ? 1 : 0);
}

TEST(PlaneFrame, SnappedVerticalPlaneUsesYAndZ) {
    const std::vector<double> pts = point_array({{5, 0, 0}, {5, 2, 0}, {5, 2, 3}, {5, 0, 3}});
    const int numbers[] = {0, 1, 2, 3, 4};
    PlaneFrame f;
    ogl2_plane_frame_reset(&f);
    double out[15] = {};
    ogl2_plane_frame_from_points(4, numbers, pts.data(), out, &f, 1);
    EXPECT_EQ(f.axis_aligned, 1);
    EXPECT_EQ(f.first_axis, 2);
    EXPECT_EQ(f.second_axis, 3);
    EXPECT_NEAR(out[3 * 3], 2, kEps);
    EXPECT_NEAR(out[3 * 3 + 2], 3, kEps);
    double x, y, z;
    ogl2_plane_point_to_world(2, 3, &x, &y, &z, &f);
    EXPECT_NEAR(x, 5, kEps);
    EXPECT_NEAR(y, 2, kEps);
    EXPECT_NEAR(z, 3, kEps);
}

TEST(PlaneFrame, GeneralPlaneRoundTrip) {
    // A tilted pentagon: every point lies in the plane, the first edge on +u.
    // Points o + a e1 + b e2 of the plane spanned by e1 = (1, 2, 2)/3 and
    // e2 = (2, 1, -2)/3 through o = (1, 2, 3).
    auto in_plane = [](double a, double b) {
        return Point3{1 + (a + 2 * b) / 3, 2 + (2 * a + b) / 3, 3 + (2 * a - 2 * b) / 3};
    };
    const std::vector<double> pts = point_array(
        {in_plane(0, 0), in_plane(4, 1), in_plane(3, 5), in_plane(0, 6), in_plane(-2, 2)});
    const int numbers[] = {0, 1, 2, 3, 4, 5};
    PlaneFrame f;
    ogl2_plane_frame_reset(&f);
    double out[21] = {};
    ogl2_plane_frame_from_points(5, numbers, pts.data(), out, &f, 1);
    EXPECT_EQ(f.axis_aligned, 0);
    EXPECT_NEAR(std::hypot(f.normal.x, f.normal.y, f.normal.z), 1, kEps);
    EXPECT_NEAR(out[3 * 2 + 2], 0, kEps);  // first edge along +x
    EXPECT_GT(out[3 * 2], 0);
    for (int k = 1; k <= 5; ++k) {
        EXPECT_NEAR(out[3 * k + 1], 0, 1e-9) << "height of point " << k;
        double u, v, x, y, z;
        ogl2_plane_project_point(pts[3 * k], pts[3 * k + 1], pts[3 * k + 2], &u, &v, &f);
        EXPECT_NEAR(u, out[3 * k], kEps);
        EXPECT_NEAR(v, out[3 * k + 2], kEps);
        ogl2_plane_point_to_world(u, v, &x, &y, &z, &f);
        EXPECT_NEAR(x, pts[3 * k], kEps);
        EXPECT_NEAR(y, pts[3 * k + 1], kEps);
        EXPECT_NEAR(z, pts[3 * k + 2], kEps);
    }
    for (const auto& uv : {std::pair{0.3, -2.0}, std::pair{17.0, 4.5}}) {
        double x, y, z, u, v;
        ogl2_plane_point_to_world(uv.first, uv.second, &x, &y, &z, &f);
        ogl2_plane_project_point(x, y, z, &u, &v, &f);
        EXPECT_NEAR(u, uv.first, kEps);
        EXPECT_NEAR(v, uv.second, kEps);
    }
    // The frame's 2D coordinates are right-handed about the normal.
    const double cross = out[3 * 2] * out[3 * 3 + 2] - out[3 * 2 + 2] * out[3 * 3];
    EXPECT_GT(cross, 0);
    // The frame point (0, -1, 0) is one unit along the normal.
    double wx, wy, wz;
    ogl2_frame_point_to_world(0, -1, 0, &wx, &wy, &wz, &f);
    EXPECT_NEAR(wx - 1, f.normal.x, kEps);
    EXPECT_NEAR(wy - 2, f.normal.y, kEps);
    EXPECT_NEAR(wz - 3, f.normal.z, kEps);
}

TEST(PlaneFrame, RotationStepsKeepLengths) {
    PlaneFrame f;
    ogl2_plane_frame_reset(&f);
    f.normal = {0.48, 0.6, 0.64};  // unit
    const std::vector<double> in = point_array({{0, 0, 0}, {1, 2, 3}, {-2, 1, 0.5}});
    std::vector<double> a(in.size()), b(in.size()), c(in.size());
    TransformRecord r1, r2, r3;
    double h = 0;
    ogl2_plane_turn_points(&h, 3, a.data(), in.data(), &r1, &f);
    EXPECT_NEAR(h, -std::hypot(0.48, 0.6), kEps);
    ogl2_plane_tilt_points(h, 3, b.data(), a.data(), &r2, &f);
    ogl2_plane_align_to_first_edge(3, c.data(), b.data(), &r3);
    EXPECT_NEAR(c[3 * 2 + 2], 0, kEps);
    for (int k = 1; k <= 2; ++k) {
        const double l0 = std::hypot(in[3 * k], in[3 * k + 1], in[3 * k + 2]);
        EXPECT_NEAR(std::hypot(c[3 * k], c[3 * k + 1], c[3 * k + 2]), l0, kEps);
    }
    // The normal itself becomes -y.
    Point3 n{0.48, 0.6, 0.64}, t1, t2;
    matrix_transform_vec3(&t1, r1.m3 + 4, &n);
    matrix_transform_vec3(&t2, r2.m3 + 4, &t1);
    EXPECT_NEAR(t2.x, 0, kEps);
    EXPECT_NEAR(t2.y, -1, kEps);
    EXPECT_NEAR(t2.z, 0, kEps);

    // A vertical normal: R1 is a plain copy with h = 0.
    f.normal = {0, 0, 1};
    ogl2_plane_turn_points(&h, 3, a.data(), in.data(), &r1, &f);
    EXPECT_EQ(h, 0);
    for (size_t i = 3; i < in.size(); ++i) EXPECT_EQ(a[i], in[i]);
}

TEST(PlaneFrame, PointsToViewThroughATransform) {
    const Point3 a{0, 0, 0}, b{1, 0, 0}, c{0, 1, 0};
    PlaneFrame f;
    ogl2_plane_frame_reset(&f);
    double out[12];
    ogl2_plane_frame_from_triangle(&a, &b, &c, out, &f);
    ViewTransform top = ogl2_view_transform_default();
    double v2[2];
    ogl2_plane_point_to_view(2, 3, v2, &top, f);
    EXPECT_NEAR(v2[0], 2, kEps);
    EXPECT_NEAR(v2[1], 3, kEps);
    ogl2_frame_point_to_view(2, 0, 3, v2, &top, f);
    EXPECT_NEAR(v2[1], 3, kEps);
    ogl2_plane_scratch_free();
}

class PlaneFrameOfVertices : public ModelTest {};

TEST_F(PlaneFrameOfVertices, WorldOrUserCoordinates) {
    // A square face in the plane z = 2, listed with a negative number.
    const int a = doc_add_point_xyz(d.doc, 0, 1, 1, 2);
    const int b = doc_add_point_xyz(d.doc, 0, 3, 1, 2);
    const int c = doc_add_point_xyz(d.doc, 0, 3, 4, 2);
    const int e = doc_add_point_xyz(d.doc, 0, 1, 4, 2);
    const int numbers[] = {0, a, -b, c, e};
    double out[3 * 8] = {};
    PlaneFrame f;
    ogl2_plane_frame_reset(&f);
    ogl2_plane_frame_from_vertices(d.doc, 4, numbers, out, &f, 0);
    EXPECT_EQ(f.axis_aligned, 0);
    EXPECT_NEAR(f.origin.z, 2, kEps);
    EXPECT_NEAR(f.normal.z, 1, kEps);
    const double uv[4][2] = {{0, 0}, {2, 0}, {2, 3}, {0, 3}};
    for (int k = 1; k <= 4; ++k) {
        EXPECT_NEAR(out[3 * k], uv[k - 1][0], kEps) << k;
        EXPECT_NEAR(out[3 * k + 2], uv[k - 1][1], kEps) << k;
    }

    // A user system turned a quarter about z and moved: use_ucs 0 still
    // gives the world frame and leaves the system on afterwards.
    Document& doc = *d;
    const double rot[9] = {0, -1, 0, 1, 0, 0, 0, 0, 1};  // user to world
    const double inv[9] = {0, 1, 0, -1, 0, 0, 0, 0, 1};
    for (int i = 0; i < 9; ++i) doc.ucs.rotation[i] = rot[i], doc.ucs.inverse[i] = inv[i];
    doc.ucs.origin[0] = 10;
    doc.ucs.on = 1;
    PlaneFrame w;
    ogl2_plane_frame_from_vertices(d.doc, 4, numbers, out, &w, 0);
    EXPECT_NEAR(w.origin.x, 1, kEps);
    EXPECT_NEAR(w.origin.y, 1, kEps);
    EXPECT_EQ(doc.ucs.on, 1);
    PlaneFrame u;
    ogl2_plane_frame_from_vertices(d.doc, 4, numbers, out, &u, 1);
    EXPECT_NEAR(u.origin.x, 1, kEps);  // user x of world (1, 1): y of the offset (-9, 1)
    EXPECT_NEAR(u.origin.y, 9, kEps);
    EXPECT_EQ(doc.ucs.on, 1);
    // The square's own shape does not depend on the system.
    for (int k = 1; k <= 4; ++k) {
        EXPECT_NEAR(out[3 * k], uv[k - 1][0], kEps) << k;
        EXPECT_NEAR(out[3 * k + 2], uv[k - 1][1], kEps) << k;
    }
    ogl2_plane_scratch_free();
}

}  // namespace KV_FILE_ID

namespace KV_FILE_ID {

TEST(PlaneFrame, ViewTypeAxesPermute) {
    struct Case {
        int type;
        double x, y, z;
    };
    const Case cases[] = {{1, 2, 3, 7},  {-1, 2, 3, 7}, {5, 2, 3, 7},  {6, 2, 3, 7},   {2, 2, 7, 3},
                          {-2, 2, 7, 3}, {3, 7, 2, 3},  {-3, 7, 2, 3}, {4, -1, -1, -1}};
    for (const Case& c : cases) {
        double x = -1, y = -1, z = -1;
        ogl2_view_type_axes_permute(c.type, 2, 3, 7, &x, &y, &z);
        EXPECT_EQ(x, c.x) << c.type;
        EXPECT_EQ(y, c.y) << c.type;
        EXPECT_EQ(z, c.z) << c.type;
    }
}

}  // namespace KV_FILE_ID

#include "ogl2/view_projection.h"

namespace KV_FILE_ID {

// A general frame and an oblique view of it.
struct AnchorCase {
    const char* id;
    Point3 a, b, c;  // the frame's triangle
    Point3 world;    // the anchor
};

TEST(PlaneFrame, AnchorRoundTripThroughTheView) {
    const AnchorCase cases[] = {
        {"ground", {0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {3, 4, 0}},
        {"tilted", {1, 2, 3}, {2, 4, 5}, {3, 3, 1}, {2, 3, 3}},  // the centroid
        {"off the plane", {0, 0, 0}, {0, 1, 0}, {0, 0, 1}, {7, -2, 5}},
    };
    ViewTransform vt = ogl2_view_transform_default();
    // An oblique orthographic view: a quarter turn about x, then 30 about y.
    double rx[16] = {1, 0, 0, 0, 0, 0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1};
    const double c = std::cos(M_PI / 6), s = std::sin(M_PI / 6);
    double ry[16] = {c, 0, -s, 0, 0, 1, 0, 0, s, 0, c, 0, 0, 0, 0, 1};
    for (int col = 0; col < 4; ++col)
        for (int row = 0; row < 4; ++row) {
            double sum = 0;
            for (int k = 0; k < 4; ++k) sum += ry[4 * k + row] * rx[4 * col + k];
            vt.model_view.m[4 * col + row] = sum;
        }
    for (const AnchorCase& k : cases) {
        PlaneFrame f;
        ogl2_plane_frame_reset(&f);
        double out[12];
        ogl2_plane_frame_from_triangle(&k.a, &k.b, &k.c, out, &f);
        AnnotationPoint p{};
        p.part = 4;
        p.index = 2;
        p.x = k.world.x, p.y = k.world.y, p.z = k.world.z;
        ogl2_plane_anchor_from_world(&p, &vt, &f);
        Point3 view{};
        ogl2_camera_project_point(&vt, &view, &k.world);
        EXPECT_NEAR(p.view_x, view.x, kEps) << k.id;
        EXPECT_NEAR(p.view_y, view.y, kEps) << k.id;
        double u, v;
        ogl2_plane_project_point(k.world.x, k.world.y, k.world.z, &u, &v, &f);
        EXPECT_NEAR(p.u, u, kEps) << k.id;
        EXPECT_NEAR(p.v, v, kEps) << k.id;

        // Back to the world: the plane's own points return exactly; a
        // point off the plane returns its foot on the plane.
        AnnotationPoint q = p;
        q.x = q.y = q.z = q.view_x = q.view_y = -99;
        ogl2_plane_anchor_to_world(&q, &vt, &f);
        double fx, fy, fz;
        ogl2_plane_point_to_world(p.u, p.v, &fx, &fy, &fz, &f);
        EXPECT_NEAR(q.x, fx, kEps) << k.id;
        EXPECT_NEAR(q.y, fy, kEps) << k.id;
        EXPECT_NEAR(q.z, fz, kEps) << k.id;
        if (std::strcmp(k.id, "off the plane") != 0) {
            EXPECT_NEAR(q.x, k.world.x, kEps) << k.id;
            EXPECT_NEAR(q.y, k.world.y, kEps) << k.id;
            EXPECT_NEAR(q.z, k.world.z, kEps) << k.id;
            EXPECT_NEAR(q.view_x, view.x, kEps) << k.id;
            EXPECT_NEAR(q.view_y, view.y, kEps) << k.id;
        }
        EXPECT_EQ(q.part, 4);
        EXPECT_EQ(q.index, 2);
    }
    ogl2_plane_scratch_free();
}

// The 1-based 4x4 of a rotation function, for comparison.
std::vector<double> rotation4(void (*make)(double*, double), double angle) {
    std::vector<double> m(21);
    make(m.data(), angle);
    return m;
}

std::vector<double> identity4() {
    std::vector<double> m(21, 0.0);
    for (int i = 1; i <= 4; ++i) m[5 * i] = 1;
    return m;
}

TEST(PlaneFrame, ViewTypeRotation) {
    const double pitch = 35, yaw = -50;
    // Rx(pitch) Rz(yaw), multiplied here by hand.
    const std::vector<double> rx = rotation4(matrix_rotation_x4, pitch);
    const std::vector<double> rz = rotation4(matrix_rotation_z4, yaw);
    std::vector<double> axo(21, 0.0);
    for (int i = 1; i <= 4; ++i)
        for (int j = 1; j <= 4; ++j)
            for (int k = 1; k <= 4; ++k) axo[4 * i + j] += rx[4 * i + k] * rz[4 * k + j];
    std::vector<double> bottom_front = identity4();
    bottom_front[5] = bottom_front[10] = -1;

    // The perspective camera at eye (10, -20, 5) looking at (0, 0, 5): the
    // back vector is the unit eye - target, right and up are horizontal and
    // vertical; the fourth column carries -row . eye.
    const double block[9] = {10, -20, 5, 0, 0, 5, 45, 1, 1};
    const double l = std::hypot(10.0, 20.0);
    const double b[3] = {10 / l, -20 / l, 0}, r[3] = {20 / l, 10 / l, 0}, u[3] = {0, 0, 1};
    const double e[3] = {10, -20, 5};
    std::vector<double> persp(21, 0.0);
    const double* rows[3] = {r, b, u};
    const double sign[3] = {1, -1, 1};
    for (int i = 0; i < 3; ++i) {
        double dot = 0;
        for (int j = 0; j < 3; ++j) {
            persp[4 * (i + 1) + j + 1] = sign[i] * rows[i][j];
            dot += sign[i] * rows[i][j] * e[j];
        }
        persp[4 * (i + 1) + 4] = -dot;
    }
    persp[20] = 1;

    struct Case {
        int type;
        std::vector<double> expected;
    };
    const Case cases[] = {
        {1, rotation4(matrix_rotation_x4, 90)},
        {-1, rotation4(matrix_rotation_x4, 270)},
        {2, identity4()},
        {-2, bottom_front},
        {3, rotation4(matrix_rotation_z4, -90)},
        {-3, rotation4(matrix_rotation_z4, 90)},
        {5, axo},
        {6, persp},
        {4, std::vector<double>(21, 7.0)},  // not a view type: untouched
    };
    for (const Case& c : cases) {
        TransformRecord t;
        std::fill(std::begin(t.m4), std::end(t.m4), 7.0);
        ogl2_view_type_rotation(c.type, &t, pitch, yaw, block);
        for (int i = 1; i <= 4; ++i)
            for (int j = 1; j <= 4; ++j)
                EXPECT_NEAR(t.m4[4 * i + j], c.expected[4 * i + j], kEps)
                    << "type " << c.type << " row " << i << " column " << j;
    }
    // The perspective rotation takes the eye to the origin and the target
    // straight ahead (+y).
    TransformRecord t;
    ogl2_view_type_rotation(6, &t, 0, 0, block);
    double target[3];
    for (int i = 1; i <= 3; ++i)
        target[i - 1] =
            t.m4[4 * i + 1] * 0 + t.m4[4 * i + 2] * 0 + t.m4[4 * i + 3] * 5 + t.m4[4 * i + 4];
    EXPECT_NEAR(target[0], 0, kEps);
    EXPECT_NEAR(target[1], l, kEps);
    EXPECT_NEAR(target[2], 0, kEps);
}

class ViewTypeProjection : public ModelTest {
protected:
    void SetUp() override {
        ModelTest::SetUp();
        // Something for the depth fit to take in.
        doc_add_point_xyz(d.doc, 0, -50, -40, 0);
        doc_add_point_xyz(d.doc, 0, 60, 30, 25);
    }
};

TEST_F(ViewTypeProjection, ModelPointToPlaneCoordsInTheTopView) {
    ViewTransform ortho{}, persp{};
    ogl2_camera_for_view_type(d.doc, &ortho, 1, 0, 0, nullptr);
    const double block[9] = {20, -150, 120, 5, 0, 10, 45, 1, 1};
    ogl2_camera_for_view_type(d.doc, &persp, 6, 0, 0, block);
    ASSERT_EQ(persp.kind, kViewPerspective);
    const Point3 points[] = {{12, -7, 3}, {-40, 25, 20}, {0, 0, 0}};
    for (const ViewTransform* vt : {&ortho, &persp})
        for (const Point3& p : points) {
            double s = -1, t = -1;
            EXPECT_EQ(ogl2_model_point_to_plane_coords(d.doc, 1, vt, p.x, p.y, p.z, &s, &t), 0);
            EXPECT_NEAR(s, p.x, 1e-6) << vt->kind;
            EXPECT_NEAR(t, p.y, 1e-6) << vt->kind;
        }
    // The front view's plane coordinates are x and z, at the point's y.
    ViewTransform front{};
    ogl2_camera_for_view_type(d.doc, &front, 2, 0, 0, nullptr);
    double s = 0, t = 0;
    ogl2_model_point_to_plane_coords(d.doc, 2, &front, 12, -7, 3, &s, &t);
    EXPECT_NEAR(s, 12, 1e-6);
    EXPECT_NEAR(t, 3, 1e-6);
}

TEST_F(ViewTypeProjection, GivenWindowIsKept) {
    for (int type = 1; type <= 5; ++type) {
        ViewTransform vt{};
        ASSERT_EQ(ogl2_camera_for_view_type_window(d.doc, &vt, type, 30, 40, nullptr, -7, 13, 2, 5),
                  0);
        EXPECT_EQ(vt.x0, -7) << type;
        EXPECT_EQ(vt.x1, 13) << type;
        EXPECT_EQ(vt.y0, 2) << type;
        EXPECT_EQ(vt.y1, 5) << type;
        // The depth range still takes the model in.
        EXPECT_LT(vt.near_depth, vt.far_depth) << type;
    }
}

}  // namespace KV_FILE_ID
