// 2D and 3D geometry: intersections, circles, extents, axes, point in polygon,
// distances and projections, with the degenerate inputs beside the good ones.
#include "foundation/geometry.h"

#include "foundation/degree_math.h"
#include "foundation/random15.h"
#include "foundation/renderer_records.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <vector>

namespace KV_FILE_ID {

// tol is the library's own tolerance, so the near-tangent cases scale with it; kEps is a tighter
// bound for answers that should be exact.
constexpr double tol = geom_tolerance;
constexpr double kEps = 1e-9;

// Segment A runs from (0,0) to (2,0), and each case places segment B across it or beside it.
TEST(Geometry, SegmentIntersections) {
    struct Case {
        const char* id;
        double b1[2], b2[2];
        int result;
        double x, y;
    };
    const double a1[2] = {0, 0}, a2[2] = {2, 0};
    // A touch at A's end (2,0) returns 0 but still writes the point, while touches at A's start or
    // B's start return 1; the parallel and degenerate cases write (0,0).
    const Case cases[] = {
        {"crossing in the middle", {1, -1}, {1, 1}, 1, 1, 0},
        {"at the first segment's end", {2, -1}, {2, 1}, 0, 2, 0},
        {"at the second segment's start", {1, 0}, {1, 1}, 1, 1, 0},
        {"at the first segment's start", {0, -1}, {0, 1}, 1, 0, 0},
        {"beyond the second segment", {1, 1}, {1, 2}, 0, 1, 0},
        {"parallel", {0, 1}, {2, 1}, 0, 0, 0},
        {"degenerate second segment", {1, 0}, {1, 0}, 0, 0, 0},
    };
    for (const Case& c : cases) {
        // Starting out at 7 proves the function itself writes the point, including the (0,0)
        // results.
        double out[2] = {7, 7};
        EXPECT_EQ(geom_intersect_segments_2d(out, a1, a2, c.b1, c.b2), c.result) << c.id;
        EXPECT_NEAR(out[0], c.x, kEps) << c.id;
        EXPECT_NEAR(out[1], c.y, kEps) << c.id;
    }
}

TEST(Geometry, LineAndCircle) {
    struct Case {
        const char* id;
        double py;  // horizontal line through (0, py)
        int result;
        double x1, y1, x2, y2;
    };
    const Case cases[] = {
        {"x axis", 0, 2, 1, 0, -1, 0},
        {"tangent y = 1", 1, 1, 0, 1, 0, 1},
        {"missing by 2 tol counts as touching", 1 + 2 * tol, 1, 0, 1 + 2 * tol, 0, 1 + 2 * tol},
        {"missing by 20 tol", 1 + 20 * tol, 0, 0, 0, 0, 0},
        {"far away", 5, 0, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
        // The circle is the unit circle at the origin, and the line passes through (0, py) at
        // angle 0; the tol cases put the function's touching margin at 2 tol or more but under 20
        // tol.
        const int r = geom_intersect_line_circle(&x1, &y1, &x2, &y2, 0, c.py, 0, 0, 0, 1);
        EXPECT_EQ(r, c.result) << c.id;
        // When nothing is hit, the outputs are left unchecked.
        if (r == 0) continue;
        EXPECT_NEAR(x1, c.x1, 1e-6) << c.id;
        EXPECT_NEAR(y1, c.y1, 1e-6) << c.id;
        EXPECT_NEAR(x2, c.x2, 1e-6) << c.id;
        EXPECT_NEAR(y2, c.y2, 1e-6) << c.id;
    }
    // Parameters along the line: P + t (cos, sin) for a line at 90 degrees.
    double t1, t2, x1, y1, x2, y2;
    // The line through (5,-10) at 90 degrees is x = 5 with y = -10 + t, and the circle has centre
    // (5,0) and radius 2: y = 2 gives t = 12 and y = -2 gives t = 8, so the farther crossing is
    // returned first.
    EXPECT_EQ(geom_intersect_line_circle_ex(&t1, &t2, &x1, &y1, &x2, &y2, 5, -10, 90, 5, 0, 2), 2);
    EXPECT_NEAR(t1, 12, kEps);
    EXPECT_NEAR(t2, 8, kEps);
    EXPECT_NEAR(y1, 2, kEps);
    EXPECT_NEAR(y2, -2, kEps);
}

// Two unit circles, the second centred at (dx, 0): distance 2 touches, 1 crosses, 3 misses, and 0
// (the same circle) returns 0.
TEST(Geometry, TwoCircles) {
    struct Case {
        const char* id;
        double dx;
        int result;
    };
    const Case cases[] = {
        {"touching", 2, 1}, {"crossing", 1, 2}, {"apart", 3, 0}, {"concentric", 0, 0}};
    for (const Case& c : cases) {
        double x1, y1, x2, y2;
        EXPECT_EQ(geom_intersect_circles(0, 0, 1, c.dx, 0, 1, &x1, &y1, &x2, &y2), c.result)
            << c.id;
    }
    double x1, y1, x2, y2;
    // With centres 1 apart, the crossings lie at x = 0.5 and y = ±sqrt(1 - 0.25); their order is
    // not fixed, so only |y1| is checked, with y2 its mirror.
    ASSERT_EQ(geom_intersect_circles(0, 0, 1, 1, 0, 1, &x1, &y1, &x2, &y2), 2);
    EXPECT_NEAR(x1, 0.5, kEps);
    EXPECT_NEAR(std::fabs(y1), std::sqrt(0.75), kEps);
    EXPECT_NEAR(y2, -y1, kEps);
    // One inside the other: no crossing; untouched outputs stay the largest double.
    EXPECT_EQ(geom_intersect_circles(0, 0, 5, 1, 0, 1, &x1, &y1, &x2, &y2), 0);
    // x1 held 0.5 from the crossing call above, so finding DBL_MAX afterwards means these
    // no-crossing calls stored it.
    EXPECT_EQ(geom_intersect_circles(0, 0, 1, 0, 0, 1, &x1, &y1, &x2, &y2), 0);
    EXPECT_EQ(x1, DBL_MAX);
}

TEST(Geometry, CircleThroughThreePoints) {
    double r = -1, cx = -1, cy = -1;
    // All three points lie on the unit circle, giving centre (0,0), radius 1 and return 0.
    EXPECT_EQ(geom_circle_through_3_points(1, 0, 0, 1, -1, 0, &r, &cx, &cy), 0);
    EXPECT_NEAR(cx, 0, kEps);
    EXPECT_NEAR(cy, 0, kEps);
    EXPECT_NEAR(r, 1, kEps);
    // (10,7), (11,8) and (12,9) lie on one line, each step being +1, +1; the call returns 1 with
    // radius 0 and the centre set to the first point.
    EXPECT_EQ(geom_circle_through_3_points(10, 7, 11, 8, 12, 9, &r, &cx, &cy), 1);
    EXPECT_EQ(r, 0);
    EXPECT_EQ(cx, 10);
    EXPECT_EQ(cy, 7);
    // Off the origin: centre (3, -2), radius 5.
    EXPECT_EQ(geom_circle_through_3_points(8, -2, 3, 3, -2, -2, &r, &cx, &cy), 0);
    // Each point lies 5 from (3,-2): (8,-2) and (-2,-2) along x, and (3,3) along y.
    EXPECT_NEAR(cx, 3, 1e-6);
    EXPECT_NEAR(cy, -2, 1e-6);
    EXPECT_NEAR(r, 5, 1e-6);
}

TEST(Geometry, CircleThroughThreePointsOfATiltedPlane) {
    // The unit-circle points (1,0), (0,1), (-1,0) turned about x by 30
    // degrees and moved: the radius stays 1, the centre is the moved origin.
    const double c = std::cos(M_PI / 6), s = std::sin(M_PI / 6);
    // put maps a point (x, y) of the flat unit circle into the tilted plane, spreading y over y
    // and z by the cosine and sine of 30 degrees, then shifting by o.
    const double o[3] = {10, -4, 2};
    auto put = [&](double x, double y, double* p) {
        p[0] = o[0] + x;
        p[1] = o[1] + c * y;
        p[2] = o[2] + s * y;
    };
    double p1[3], p2[3], p3[3];
    put(1, 0, p1);
    put(0, 1, p2);
    put(-1, 0, p3);
    // The frame is zero-filled before the call; the call fills it, but this test does not check
    // it.
    PlaneFrame frame{};
    double r = 0, cx = 0, cy = 0, cz = 0;
    EXPECT_EQ(geom_circle_through_3_points_3d(p1[0], p1[1], p1[2], p2[0], p2[1], p2[2], p3[0],
                                              p3[1], p3[2], &r, &cx, &cy, &cz, &frame),
              0);
    EXPECT_NEAR(r, 1, 1e-6);
    EXPECT_NEAR(cx, o[0], 1e-6);
    EXPECT_NEAR(cy, o[1], 1e-6);
    EXPECT_NEAR(cz, o[2], 1e-6);
    // On the plane: no offset along the plane's normal (0, -s, c).
    EXPECT_NEAR(-(cy - o[1]) * s + (cz - o[2]) * c, 0, 1e-9);
}

TEST(Geometry, LinesByAngle) {
    double x = 9, y = 9, t = 9;
    // 10 and 190 degrees give the same direction, so the lines are parallel: the call returns -1
    // and writes (0,0).
    EXPECT_EQ(geom_intersect_lines_deg(&x, &y, 0, 0, 10, 5, 5, 190, &t), -1);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 0);
    // A half turn less a hair: exactly parallel in the degree functions.
    EXPECT_EQ(geom_intersect_lines_deg(&x, &y, 0, 0, 0, 5, 5, 180 - 1e-9, &t), -1);
    EXPECT_EQ(x, 0);
    // Although the directions miss parallel by only 1e-9 degrees, y must still come out finite.
    EXPECT_TRUE(std::isfinite(y));
    // The 45-degree line from the origin meets the vertical line x = 4 at (4,4); t is the distance
    // along the first line, which is 4√2.
    EXPECT_EQ(geom_intersect_lines_deg(&x, &y, 0, 0, 45, 4, 0, 90, &t), 0);
    EXPECT_NEAR(x, 4, kEps);
    EXPECT_NEAR(y, 4, kEps);
    EXPECT_NEAR(t, 4 * std::sqrt(2.0), kEps);
    // A vertical first line keeps its x exactly.
    EXPECT_EQ(geom_intersect_lines_deg(&x, &y, 0.1, 3, -90, 0, 1, 30, &t), 0);
    // The first line runs from (0.1, 3) in direction (0,-1), so a point on it has y = 3 - t; it
    // meets the 30-degree line through (0,1) at y = 1 + 0.1·tan 30°, which gives the t checked
    // below.
    EXPECT_EQ(x, 0.1);
    EXPECT_NEAR(t, -(1 + 0.1 * std::tan(M_PI / 6) - 3), kEps);

    // deg2: P1 + s (cos b, sin b) = P2 - r (cos a, sin a).
    EXPECT_EQ(geom_intersect_lines_deg2(0, 90, 5, -3, &x, &y, 0, 0), 1);  // crossing ahead of P2
    // Moving the third argument from 5 to -5 turns the result from 1 into -1, and 0 gives 0; the
    // crossing of the first call is (5,0).
    EXPECT_NEAR(x, 5, kEps);
    EXPECT_NEAR(y, 0, kEps);
    EXPECT_EQ(geom_intersect_lines_deg2(0, 90, -5, -3, &x, &y, 0, 0), -1);
    EXPECT_EQ(geom_intersect_lines_deg2(0, 90, 0, -3, &x, &y, 0, 0), 0);
    // Both the parallel call and the call above return 0, so x and y are preset to show that the
    // parallel call writes nothing.
    x = y = 42;
    EXPECT_EQ(geom_intersect_lines_deg2(0, 180, 1, 1, &x, &y, 0, 0), 0);  // parallel
    EXPECT_EQ(x, 42);
    EXPECT_EQ(y, 42);
}

TEST(Geometry, LineAndRectangle) {
    struct Case {
        const char* id;
        double px, py, angle;
        int side1, side2;
    };
    // Rectangle 0..4 by 0..2.
    const Case cases[] = {
        {"horizontal", 1, 1, 0, 2, 4},        {"horizontal at 180", 1, 1, 180, 2, 4},
        {"vertical", 1, 1, 90, 1, 3},         {"vertical at 270", 1, 1, 270, 1, 3},
        {"vertical at -90", 1, 1, -90, 1, 3}, {"diagonal", 0, 0.5, 26.565051177077989, 2, 3},
        {"outside", 10, 10, 0, 0, 0},
    };
    // Read from the cases, side 1 is y = 0, side 2 is x = 0, side 3 is y = 2 and side 4 is x = 4.
    // The diagonal at atan(0.5) from (0,0.5) leaves through the top at x = 3, hence sides 2 and 3.
    // Reversed directions (180, 270, -90) give the same order as 0 and 90.
    for (const Case& c : cases) {
        int s1 = -1, s2 = -1;
        double ax = 0, ay = 0, bx = 0, by = 0;
        geom_line_rect_intersection(&s1, &s2, 0, 0, 4, 2, c.px, c.py, c.angle, &ax, &ay, &bx, &by);
        EXPECT_EQ(s1, c.side1) << c.id;
        EXPECT_EQ(s2, c.side2) << c.id;
    }
    int s1, s2;
    double ax, ay, bx, by;
    geom_line_rect_intersection(&s1, &s2, 0, 0, 4, 2, 1, 1, 0, &ax, &ay, &bx, &by);
    EXPECT_NEAR(ax, 0, kEps);
    EXPECT_NEAR(ay, 1, kEps);
    EXPECT_NEAR(bx, 4, kEps);
    EXPECT_NEAR(by, 1, kEps);
}

TEST(Geometry, PlaneAxesAndFlatExtents) {
    struct AxesCase {
        int type, a, b, n;
    };
    // The sign of the type is ignored. 1 gives axes 1 and 2 with normal 3, 2 gives 1 and 3 with
    // normal 2, and 3 gives 2 and 3 with normal 1. 5 and 0 fall back to 1, 2, 3.
    const AxesCase axes[] = {{1, 1, 2, 3}, {-1, 1, 2, 3}, {2, 1, 3, 2}, {-2, 1, 3, 2},
                             {3, 2, 3, 1}, {-3, 2, 3, 1}, {5, 1, 2, 3}, {0, 1, 2, 3}};
    for (const AxesCase& c : axes) {
        int a = 0, b = 0, n = 0;
        geom_plane_axes(c.type, &a, &b, &n);
        EXPECT_EQ(a, c.a) << c.type;
        EXPECT_EQ(b, c.b) << c.type;
        EXPECT_EQ(n, c.n) << c.type;
    }
    struct FlatCase {
        double ex, ey, ez;
        int code, result;
    };
    // The box starts at (1,-2,3) with the given sizes; a zero size along z, x or y gives codes 1,
    // 3 and 2 with result 1, while 0.5 thick against 1000 by 500 is not counted flat and gives
    // code 5 with result 0, like the unit cube.
    const FlatCase flats[] = {{1000, 500, 0.5, 5, 0},
                              {1000, 500, 0, 1, 1},
                              {0, 500, 1000, 3, 1},
                              {500, 0, 1000, 2, 1},
                              {1, 1, 1, 5, 0}};
    for (const FlatCase& c : flats) {
        int code = 0;
        EXPECT_EQ(geom_flat_extent_axis(&code, 1, 1 + c.ex, -2, -2 + c.ey, 3, 3 + c.ez), c.result)
            << c.ex << " x " << c.ey << " x " << c.ez;
        EXPECT_EQ(code, c.code) << c.ex << " x " << c.ey << " x " << c.ez;
    }
}

TEST(Geometry, PointInPolygonDoesNotDependOnTheTargets) {
    // Unit square, vertex k at 2k + 1, 2k + 2.
    const double square[] = {0, 0, 0, 0, 0, 1, 0, 1, 1, 0, 1};
    // The random generator is reseeded ten ways, so the answers and the on-edge flag must not
    // depend on its state.
    for (unsigned seed = 1; seed <= 10; ++seed) {
        math_random15_seed(seed * 7919u);
        int on_edge = -1;
        EXPECT_EQ(geom_point_in_polygon_2d(0.5, 0.5, square, 4, &on_edge), 1) << seed;
        EXPECT_EQ(on_edge, 0) << seed;
        // Points on the bottom and right edges set the flag to 1; the return value for them is not
        // checked.
        geom_point_in_polygon_2d(0.5, 0, square, 4, &on_edge);
        EXPECT_EQ(on_edge, 1) << seed;
        geom_point_in_polygon_2d(1, 0.25, square, 4, &on_edge);
        EXPECT_EQ(on_edge, 1) << seed;
        // The flag goes back to 0 here, so it is written on every call, not only when a point lies
        // on an edge.
        EXPECT_EQ(geom_point_in_polygon_2d(1.5, 0.5, square, 4, &on_edge), 0) << seed;
        EXPECT_EQ(on_edge, 0) << seed;
        EXPECT_EQ(geom_point_in_polygon_2d(-3, -3, square, 4, &on_edge), 0) << seed;
    }
    // An L shape: the notch is outside.
    const double ell[] = {0, 0, 0, 0, 0, 2, 0, 2, 1, 1, 1, 1, 2, 0, 2};
    // Vertices (0,0), (2,0), (2,1), (1,1), (1,2), (0,2): the notch is the square from 1 to 2 in
    // both x and y.
    int on_edge = 0;
    math_random15_seed(3);
    EXPECT_EQ(geom_point_in_polygon_2d(0.5, 1.5, ell, 6, &on_edge), 1);
    EXPECT_EQ(geom_point_in_polygon_2d(1.5, 1.5, ell, 6, &on_edge), 0);
}

TEST(Geometry, RandomGeneratorIsSeededAndFifteenBits) {
    // The same seed must replay the same values, and every value must lie in 0..32767.
    math_random15_seed(1);
    const int a = math_random15();
    const int b = math_random15();
    math_random15_seed(1);
    EXPECT_EQ(math_random15(), a);
    EXPECT_EQ(math_random15(), b);
    for (int i = 0; i < 1000; ++i) {
        const int v = math_random15();
        ASSERT_GE(v, 0);
        ASSERT_LE(v, 32767);
    }
}

TEST(Geometry, DistancesAndProjections) {
    // Point (0,3,0) against the line through (-1,0,0) and (1,0,0) gives 3; when both ends are the
    // same point the call gives 0.
    EXPECT_NEAR(geom_point_line_distance(0, 3, 0, -1, 0, 0, 1, 0, 0), 3, kEps);
    EXPECT_EQ(geom_point_line_distance(0, 3, 0, 1, 0, 0, 1, 0, 0), 0);     // degenerate line
    EXPECT_EQ(geom_point_line_distance(1e-4, 0, 0, 0, 0, 0, 0, 0, 5), 0);  // within 2^-10 of A

    const Point3 p{1, 2, 3}, q{0, 0, 1}, n{0, 0, 1};
    // The result is (q − p)·n: (1 − 3)·1 = −2, so a point on the side the normal points to comes
    // out negative.
    EXPECT_NEAR(geom_point_plane_offset(&p, &q, &n), -2, kEps);

    EXPECT_NEAR(geom_point_line_distance_2d(3, 4, 0, 0, 2, 0), 4, kEps);
    // In 2D a zero-length line gives infinity, unlike the 3D call above, which gives 0.
    EXPECT_TRUE(std::isinf(geom_point_line_distance_2d(3, 4, 0, 0, 0, 0)));

    struct SegCase {
        double px, py, d;
    };
    // For the segment from (0,0) to (4,0): (-3,4) is 5 from (0,0), (1,2) is 2 above it, and (7,4)
    // is 5 from (4,0).
    const SegCase segs[] = {{-3, 4, 5}, {1, 2, 2}, {7, 4, 5}};  // before, beside, beyond
    for (const SegCase& c : segs)
        EXPECT_NEAR(geom_point_segment_distance_2d(c.px, c.py, 0, 0, 4, 0), c.d, kEps);

    double x = 0, y = 0, z = 0, t = 0;
    // Only z changes, moving the point from 3 down to the plane's 1.
    geom_project_point_on_plane(&x, &y, &z, &p, &q, &n);
    EXPECT_NEAR(x, 1, kEps);
    EXPECT_NEAR(y, 2, kEps);
    EXPECT_NEAR(z, 1, kEps);
    const Point3 zero{0, 0, 0};
    x = y = z = 5;
    // With a zero normal the outputs are left as they were.
    geom_project_point_on_plane(&x, &y, &z, &p, &q, &zero);
    EXPECT_EQ(x, 5);

    const Point3 a{0, 0, 0}, b{2, 0, 0};
    // The foot of (1,2,3) on the line from (0,0,0) to (2,0,0) is (1,0,0), and t = 0.5 is its
    // fraction of AB.
    geom_project_point_on_line_3d(&x, &y, &z, &t, &p, &a, &b);
    EXPECT_NEAR(x, 1, kEps);
    EXPECT_NEAR(t, 0.5, kEps);
    x = 9, t = 9;
    // A line from a point to itself gives t = 0 and leaves the point outputs unwritten.
    geom_project_point_on_line_3d(&x, &y, &z, &t, &p, &a, &a);
    EXPECT_EQ(t, 0);
    EXPECT_EQ(x, 9);

    // Exact equality requires no rounding residue at 90 and 180 degrees: the foot on x = 1 is
    // (1,4), and the foot on y = 1 is (3,1).
    geom_project_point_on_line_deg(3, 4, &x, &y, 1, 1, 90);
    EXPECT_EQ(x, 1);
    EXPECT_EQ(y, 4);
    geom_project_point_on_line_deg(3, 4, &x, &y, 1, 1, 180);
    EXPECT_EQ(x, 3);
    EXPECT_EQ(y, 1);
    geom_project_point_on_line_deg(2, 0, &x, &y, 0, 0, 45);
    EXPECT_NEAR(x, 1, kEps);
    EXPECT_NEAR(y, 1, kEps);
}

TEST(Geometry, LineAndPlane) {
    const Point3 n{0, 0, 2}, q{0, 0, 1}, p1{1, 1, 0}, p2{1, 1, 4}, flat{5, 1, 0};
    double x, y, z, t;
    // The plane normal (0,0,2) need not be unit length; going from z = 0 to z = 4, the plane z = 1
    // is reached a quarter of the way, at t = 0.25.
    EXPECT_EQ(geom_intersect_line_plane(&x, &y, &z, &t, &n, &p1, &p2, &q), 0);
    EXPECT_NEAR(z, 1, kEps);
    EXPECT_NEAR(t, 0.25, kEps);
    // A line lying in z = 0 is parallel to the plane and gives -1; a zero normal gives 1.
    EXPECT_EQ(geom_intersect_line_plane(&x, &y, &z, &t, &n, &p1, &flat, &q), -1);
    const Point3 zero{0, 0, 0};
    EXPECT_EQ(geom_intersect_line_plane(&x, &y, &z, &t, &zero, &p1, &p2, &q), 1);
}

TEST(Geometry, AnglesAndExtents) {
    const Point3 o{0, 0, 0}, ex{1, 0, 0}, ey{0, 3, 0};
    double angle = -1;
    // The x and y axes meet at 90 degrees, and the length of ey (3) plays no part; a zero-length
    // first line gives 1 and sets the angle to 0.
    EXPECT_EQ(geom_angle_between_lines_3d(&o, &ex, &o, &ey, &angle), 0);
    EXPECT_NEAR(angle, 90, kEps);
    EXPECT_EQ(geom_angle_between_lines_3d(&o, &o, &o, &ey, &angle), 1);
    EXPECT_EQ(angle, 0);

    // Two faces at right angles: 180 - 90.
    double f1[13] = {}, f2[13] = {};
    // Each face record has 13 doubles, with the three triangle vertices in slots 4 to 12 and slots
    // 0 to 3 left at zero; the faces lie in the xy and yz planes.
    const double tri1[9] = {0, 0, 0, 1, 0, 0, 0, 1, 0}, tri2[9] = {0, 0, 0, 0, 1, 0, 0, 0, 1};
    for (int i = 0; i < 9; ++i) f1[4 + i] = tri1[i], f2[4 + i] = tri2[i];
    EXPECT_NEAR(geom_face_angle(f1, f2), 90, kEps);
    const double u[3] = {1, 0, 0}, v[3] = {-1, 0, 0};
    // Opposite vectors are 180 degrees apart, so the supplement is 0.
    EXPECT_NEAR(vec_supplement_angle_deg(u, v), 0, kEps);

    double s, e;
    // The sign of the result carries the direction of the sweep: 90 for the first arc and -270 for
    // the second.
    EXPECT_NEAR(geom_arc_sweep_deg(1, 0, -1, 1, 0, 0, 0, &s, &e), 90, kEps);  // 270 -> 360
    EXPECT_NEAR(geom_arc_sweep_deg(-1, 1, 0, 0, 1, 0, 0, &s, &e), -270, kEps);

    // Extents skip coordinates that are not finite, also in the first point.
    const double pts[] = {0, 0, 0, 0, NAN, 2, 3, 5, -1, INFINITY};
    // Point k, counted from 1, sits at 3k+1..3k+3: (NaN,2,3) and (5,-1,inf). With the NaN x and
    // the infinite z skipped, x is 5 to 5, y is -1 to 2 and z is 3 to 3.
    double x0, x1, y0, y1, z0, z1;
    geom_points_min_max(2, pts, &x0, &x1, &y0, &y1, &z0, &z1);
    EXPECT_EQ(x0, 5);
    EXPECT_EQ(x1, 5);
    EXPECT_EQ(y0, -1);
    EXPECT_EQ(y1, 2);
    EXPECT_EQ(z0, 3);
    EXPECT_EQ(z1, 3);
    // A large set: the extremes sit in the last points, -0.0 comes before
    // 0.0 as the lowest z (the first one seen stays), and values that are
    // not finite are still left out.
    constexpr int kMany = 1 << 20;
    // x = k % 1000 reaches 0 at k = 1000 and tops out at 999 until the last point is set to 5000;
    // y = -(k % 777) peaks at 0 and bottoms out at -9000; z runs 1 to 3 apart from the two zeros.
    std::vector<double> many(3 * static_cast<std::size_t>(kMany) + 4);
    for (int k = 1; k <= kMany; ++k) {
        many[3 * k + 1] = k % 1000;
        many[3 * k + 2] = -(k % 777);
        many[3 * k + 3] = 1.0 + k % 3;
    }
    many[3 * kMany + 1] = 5000;
    many[3 * (kMany - 1) + 2] = -9000;
    many[3 * (kMany / 2) + 3] = -0.0;
    many[3 * (kMany - 2) + 3] = 0.0;
    many[3 * 7 + 1] = INFINITY;
    many[3 * (kMany - 3) + 2] = NAN;
    geom_points_min_max(kMany, many.data(), &x0, &x1, &y0, &y1, &z0, &z1);
    EXPECT_EQ(x0, 0);
    EXPECT_EQ(x1, 5000);
    EXPECT_EQ(y0, -9000);
    EXPECT_EQ(y1, 0);
    // -0.0 compares equal to 0.0, so signbit shows which zero was kept.
    EXPECT_EQ(z0, 0.0);
    EXPECT_TRUE(std::signbit(z0));
    EXPECT_EQ(z1, 3);
    // Minima start at DBL_MAX and maxima at -DBL_MAX, so the first real point replaces both.
    geom_bbox_reset(&x0, &y0, &z0, &x1, &y1, &z1);
    EXPECT_EQ(x0, DBL_MAX);
    EXPECT_EQ(z1, -DBL_MAX);
    const double quad[8] = {1, 2, -3, 4, 5, -6, 0, 0};
    // The quad is four (x,y) pairs from index 0, unlike the points above: (1,2), (-3,4), (5,-6),
    // (0,0).
    geom_quad_extent_2d(quad, &x0, &x1, &y0, &y1);
    EXPECT_EQ(x0, -3);
    EXPECT_EQ(x1, 5);
    EXPECT_EQ(y0, -6);
    EXPECT_EQ(y1, 4);
}

}  // namespace KV_FILE_ID
