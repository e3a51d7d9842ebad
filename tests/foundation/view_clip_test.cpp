// View clipping: segment clipping by planes, triangle cuts, the convex hull.
#include "foundation/view_clip.h"

#include "foundation/renderer_records.h"
#include "foundation/services_used.h"
#include "model/document.h"
#include "ogl2/view_transform.h"
#include "views/view_services.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <cmath>
#include <vector>

namespace KV_FILE_ID {

// Tolerance for clipped coordinates, which come from divisions.
constexpr double kEps = 1e-9;

void expect_point(const Point3& p, double x, double y, double z, const char* what) {
    EXPECT_NEAR(p.x, x, kEps) << what;
    EXPECT_NEAR(p.y, y, kEps) << what;
    EXPECT_NEAR(p.z, z, kEps) << what;
}

TEST(ViewClip, UnitBoxPlanesInOrder) {
    double planes[24];
    // Writes six planes of four numbers each, in the order x, -x, y, -y, z, -z, all with constant
    // 1, and returns its argument.
    EXPECT_EQ(geom_unit_box_clip_planes(planes), planes);
    const double expected[24] = {1, 0,  0, 1, -1, 0, 0, 1, 0, 1, 0,  1,
                                 0, -1, 0, 1, 0,  0, 1, 1, 0, 0, -1, 1};
    for (int i = 0; i < 24; ++i) EXPECT_EQ(planes[i], expected[i]) << i;
}

TEST(ViewClip, SegmentsAgainstTheUnitBox) {
    double planes[24];
    geom_unit_box_clip_planes(planes);
    struct Case {
        const char* id;
        Point3 p1, p2;
        int result;
        Point3 q1, q2;
    };
    // A result of 1 keeps the segment, moving any outside end onto the box while keeping the order
    // of the ends ("reversed"). A result of 0 rejects it. A segment that only touches the box from
    // outside is rejected, but one lying in a face is kept whole. The diagonal is cut by both x =
    // 1 and y = 1, ending at (1, 1, 0).
    const Case cases[] = {
        {"through the box", {-2, 0, 0}, {2, 0, 0}, 1, {-1, 0, 0}, {1, 0, 0}},
        {"reversed", {2, 0.5, 0}, {-2, 0.5, 0}, 1, {1, 0.5, 0}, {-1, 0.5, 0}},
        {"outside", {2, 0, 0}, {3, 0, 0}, 0, {}, {}},
        {"in the plane x = 1", {1, -0.5, 0}, {1, 0.5, 0}, 1, {1, -0.5, 0}, {1, 0.5, 0}},
        {"inside", {0, 0, 0}, {0.5, 0.5, 0.5}, 1, {0, 0, 0}, {0.5, 0.5, 0.5}},
        {"touching from outside only", {1, 0, 0}, {3, 0, 0}, 0, {}, {}},
        {"diagonal corner cut", {0, 0, 0}, {2, 2, 0}, 1, {0, 0, 0}, {1, 1, 0}},
    };
    for (const Case& c : cases) {
        Point3 p1 = c.p1, p2 = c.p2;
        ASSERT_EQ(geom_clip_segment_planes(6, planes, &p1, &p2, nullptr, nullptr), c.result)
            << c.id;
        if (c.result == 0) continue;
        expect_point(p1, c.q1.x, c.q1.y, c.q1.z, c.id);
        expect_point(p2, c.q2.x, c.q2.y, c.q2.z, c.id);
    }
    // Values at the ends follow the points.
    Point3 p1{-3, 0, 0}, p2{1, 0, 0};
    double a1 = 0, a2 = 40;
    // The end values are interpolated linearly along the segment. p1 moves from x = -3 to x = -1,
    // half of the way to x = 1, so a1 goes from 0 to 20.
    ASSERT_EQ(geom_clip_segment_planes(6, planes, &p1, &p2, &a1, &a2), 1);
    EXPECT_NEAR(p1.x, -1, kEps);
    EXPECT_NEAR(a1, 20, kEps);
    EXPECT_NEAR(a2, 40, kEps);
    // Here p2 moves from z = 3 to z = 1, one third of the way from z = 0, so a2 becomes 10 + 30/3
    // = 20.
    p1 = {0, 0, 0}, p2 = {0, 0, 3}, a1 = 10, a2 = 40;
    ASSERT_EQ(geom_clip_segment_planes(6, planes, &p1, &p2, &a1, &a2), 1);
    EXPECT_NEAR(p2.z, 1, kEps);
    EXPECT_NEAR(a1, 10, kEps);
    EXPECT_NEAR(a2, 20, kEps);
}

TEST(ViewClip, TriangleCutByAPlane) {
    const Point3 v0{0, 0, 0}, v1{1, 0, 0}, v2{0, 1, 0};
    Point3 p{}, q{};
    // A plane a·x + d = 0 given as (a, d), here x = 0.5.
    const double x_half[4] = {1, 0, 0, -0.5};
    ASSERT_EQ(geom_triangle_plane_cut(&p, &q, &v0, &v1, &v2, x_half), 1);
    // Vertex 1 is the lonely one: P on edge 1-2, Q on edge 1-0.
    const bool pq = std::fabs(p.y) < kEps;
    const Point3& on_base = pq ? p : q;
    const Point3& on_slant = pq ? q : p;
    expect_point(on_base, 0.5, 0, 0, "x = 0.5 on the base");
    expect_point(on_slant, 0.5, 0.5, 0, "x = 0.5 on the slant");

    const double z0[4] = {0, 0, 1, 0};
    // The triangle lies in the plane z = 0, and the call returns 0.
    EXPECT_EQ(geom_triangle_plane_cut(&p, &q, &v0, &v1, &v2, z0), 0);

    // Vertices 0 and 1 below (y < 0.5), vertex 2 above: vertex 2 is lonely,
    // so P lies on edge 2-0 and Q on edge 2-1.
    const double y_half[4] = {0, 1, 0, -0.5};
    ASSERT_EQ(geom_triangle_plane_cut(&p, &q, &v0, &v1, &v2, y_half), 1);
    expect_point(p, 0, 0.5, 0, "P on edge 2-0");
    expect_point(q, 0.5, 0.5, 0, "Q on edge 2-1");
}

TEST(ViewClip, ConvexHullOfFacePolygons) {
    // Points indexed by vertex number (entry 0 unused).
    std::vector<Point3> pts = {{0, 0, 0}, {0, 0, 0},     {1, 0, 0},
                               {1, 1, 0}, {0.5, 0.5, 0}, {0, 1, 0}};
    const Point3 up{0, 0, 1};
    int out[8] = {};
    int count = 0;
    const int square_with_notch[] = {0, 1, 2, 3, 4, 5};
    // The vertex list and the hull output are 1-based, and points are indexed by vertex number.
    // Seen along +z the hull drops the notch vertex 4 and keeps the corners in their order. The
    // call returns 0 for a hull of four points and 1 for the cases below with three.
    EXPECT_EQ(geom_convex_hull(&count, out, 5, square_with_notch, &up, pts.data()), 0);
    ASSERT_EQ(count, 4);
    EXPECT_EQ((std::vector<int>(out + 1, out + 5)), (std::vector<int>{1, 2, 3, 5}));

    // Seen from below, the same polygon runs clockwise: the hull turns round.
    const Point3 down{0, 0, -1};
    EXPECT_EQ(geom_convex_hull(&count, out, 5, square_with_notch, &down, pts.data()), 0);
    ASSERT_EQ(count, 4);
    // Counter-clockwise about -z means clockwise in x-y.
    for (int k = 1; k <= 4; ++k) {
        const Point3& a = pts[out[k]];
        const Point3& b = pts[out[k % 4 + 1]];
        const Point3& c = pts[out[(k + 1) % 4 + 1]];
        const double z = (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
        EXPECT_LT(z, 0) << k;
    }

    std::vector<Point3> line = {{0, 0, 0}, {0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}, {4, 0, 0}};
    const int five[] = {0, 1, 2, 3, 4, 5};
    // For collinear points only the two ends remain.
    EXPECT_EQ(geom_convex_hull(&count, out, 5, five, &up, line.data()), 0);
    EXPECT_EQ(count, 2);
    EXPECT_EQ(out[1], 1);
    EXPECT_EQ(out[2], 5);

    const int three[] = {0, 3, 1, 2};
    EXPECT_EQ(geom_convex_hull(&count, out, 3, three, &up, pts.data()), 1);
    EXPECT_EQ(count, 3);
    // Three points keep their given order, starting at vertex 3.
    EXPECT_EQ((std::vector<int>(out + 1, out + 4)), (std::vector<int>{3, 1, 2}));

    // A negative number ends the outline (a hole follows).
    const int with_hole[] = {0, 1, 2, 3, -1, 4, 5};
    // Although six entries are passed, reading stops at the -1, so only vertices 1, 2 and 3 form
    // the hull.
    EXPECT_EQ(geom_convex_hull(&count, out, 6, with_hole, &up, pts.data()), 1);
    EXPECT_EQ(count, 3);
}

TEST(ViewClip, ConvexHullOfAStarMatchesTheCorners) {
    // A star-shaped simple polygon: the hull is its outer tips, in order.
    std::vector<Point3> pts(1);
    std::vector<int> numbers = {0};
    const int tips = 7;
    // Fourteen points alternate between radius 10 (the tips, at even k and so with odd vertex
    // numbers) and radius 4.
    for (int k = 0; k < 2 * tips; ++k) {
        const double a = 2 * M_PI * k / (2 * tips);
        const double r = k % 2 == 0 ? 10.0 : 4.0;
        pts.push_back({r * std::cos(a), r * std::sin(a), 0});
        numbers.push_back(k + 1);
    }
    const Point3 up{0, 0, 1};
    // One extra entry leaves room for the 1-based output.
    std::vector<int> out(numbers.size() + 1);
    int count = 0;
    EXPECT_EQ(geom_convex_hull(&count, out.data(), 2 * tips, numbers.data(), &up, pts.data()), 0);
    ASSERT_EQ(count, tips);
    for (int k = 1; k <= count; ++k) {
        EXPECT_EQ(out[k] % 2, 1) << "only the tips";
        const int next = out[k % count + 1];
        // Hull vertices are successive tips, two numbers apart, wrapping from 13 back to 1.
        EXPECT_EQ(next, out[k] + 2 > 2 * tips ? out[k] + 2 - 2 * tips : out[k] + 2);
    }
}

}  // namespace KV_FILE_ID
