// Face tessellation on parts made through the model's API, headless: the
// quadrilateral splits, faces with holes through GLU's tessellator, faces
// that cannot be cut, and the cache's life (invalidate, face lookup, copy).
#include "ogl2/face_tessellation.h"

#include "model/geometry_tables.h"
#include "model/part_table.h"
#include "tests/model/model_fixture.h"
#include "tests/model/part_fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <vector>

namespace KV_FILE_ID {
using namespace kvtest;

struct P2 {
    double x, y;
};

class Tessellation : public ModelTest {
protected:
    // A part of the points (in the plane z = 0) and the faces, whose lists
    // hold point numbers relative to the part (0 separates contours).
    int make_part(const std::vector<P2>& pts, const std::vector<std::vector<int>>& faces) {
        const int first_point = doc_point_count(d.doc, -1) + 1;
        for (const P2& p : pts) doc_add_point_xyz(d.doc, 0, p.x, p.y, 0);
        const int first_face = doc_face_count(d.doc, -1) + 1;
        for (const auto& f : faces) {
            std::vector<int> list = {0};
            for (int v : f) list.push_back(v > 0 ? v + first_point - 1 : -1);
            doc_add_face(d.doc, 0, static_cast<int>(f.size()), list.data());
        }
        return add_part(d.doc, 1, first_point, first_point + static_cast<int>(pts.size()) - 1,
                        first_face, first_face + static_cast<int>(faces.size()) - 1, 0, -1);
    }

    std::vector<std::vector<int>> triangles(int part) {
        int count = 0;
        const int* corners = nullptr;
        EXPECT_EQ(ogl2_part_triangles_get(*d, part, &count, &corners), 0);
        std::vector<std::vector<int>> out;
        for (int t = 1; t <= count; ++t)
            out.push_back({corners[3 * t], corners[3 * t + 1], corners[3 * t + 2]});
        return out;
    }

    // Signed area (about +z) of the part's triangles.
    double area(int part, const std::vector<P2>& pts) {
        double a = 0;
        for (const auto& t : triangles(part)) {
            for (int c : t) {
                EXPECT_GE(c, 1);
                EXPECT_LE(c, static_cast<int>(pts.size()));
            }
            const P2 &p = pts[t[0] - 1], &q = pts[t[1] - 1], &r = pts[t[2] - 1];
            a += 0.5 * ((q.x - p.x) * (r.y - p.y) - (q.y - p.y) * (r.x - p.x));
        }
        return a;
    }
};

// The set of diagonals used by a quadrilateral's two triangles.
std::set<std::pair<int, int>> diagonal(const std::vector<std::vector<int>>& tris) {
    std::set<std::pair<int, int>> seen, twice;
    for (const auto& t : tris)
        for (int i = 0; i < 3; ++i) {
            const auto e = std::minmax(t[i], t[(i + 1) % 3]);
            if (!seen.insert(e).second) twice.insert(e);
        }
    return twice;
}

TEST_F(Tessellation, QuadrilateralsSplitOnTheInnerDiagonal) {
    const int convex = make_part({{0, 0}, {2, 0}, {2, 1}, {0, 1}}, {{1, 2, 3, 4}});
    ASSERT_EQ(ogl2_part_triangles_ensure(d.doc, convex), 0);
    EXPECT_EQ(ogl2_part_triangles_ensure(d.doc, convex), 1);
    EXPECT_EQ(triangles(convex), (std::vector<std::vector<int>>{{1, 2, 3}, {1, 3, 4}}));

    // A dart whose re-entrant corner sits at each position in turn: the split
    // always runs from that corner (P1-P3 for P1 or P3, else P0-P2).
    const std::vector<P2> dart = {{0, 0}, {2, 1}, {0, 2}, {0.7, 1}};  // corner at index 3
    for (int shift = 0; shift < 4; ++shift) {
        std::vector<P2> pts;
        for (int i = 0; i < 4; ++i) pts.push_back(dart[(i + shift) % 4]);
        const int part = make_part(pts, {{1, 2, 3, 4}});
        ASSERT_EQ(ogl2_part_triangles_ensure(d.doc, part), 0);
        const int corner = (3 - shift + 4) % 4;  // 0-based position of the corner
        const auto expected = (corner == 1 || corner == 3) ? std::pair{2, 4} : std::pair{1, 3};
        EXPECT_EQ(diagonal(triangles(part)), (std::set<std::pair<int, int>>{expected}))
            << "re-entrant corner P" << corner;
        EXPECT_NEAR(area(part, pts), 1.3, 1e-12) << "re-entrant corner P" << corner;
    }
}

TEST_F(Tessellation, FacesWithHolesThroughTheTessellator) {
    // Square 0..4 with a clockwise square hole 1..3: 4 + 4 entries.
    const std::vector<P2> pts = {{0, 0}, {4, 0}, {4, 4}, {0, 4}, {1, 1}, {1, 3}, {3, 3}, {3, 1}};
    const int part = make_part(pts, {{1, 2, 3, 4, 0, 5, 6, 7, 8}});
    ASSERT_EQ(ogl2_part_triangles_ensure(d.doc, part), 0);
    EXPECT_EQ(triangles(part).size(), 8u);
    EXPECT_NEAR(area(part, pts), 12, 1e-9);

    // A hole touching the outer contour at a shared point number.
    const std::vector<P2> touch = {{0, 0}, {4, 0}, {4, 4}, {0, 4}, {1, 3}, {3, 1}};
    const int touching = make_part(touch, {{1, 2, 3, 4, 0, 1, 5, 6}});
    ASSERT_EQ(ogl2_part_triangles_ensure(d.doc, touching), 0);
    EXPECT_GT(triangles(touching).size(), 0u);
    EXPECT_NEAR(area(touching, touch), 16 - 4, 1e-9);

    // A convex hexagon goes through the tessellator too.
    std::vector<P2> hex;
    for (int k = 0; k < 6; ++k) hex.push_back({std::cos(k * M_PI / 3), std::sin(k * M_PI / 3)});
    const int six = make_part(hex, {{1, 2, 3, 4, 5, 6}});
    ASSERT_EQ(ogl2_part_triangles_ensure(d.doc, six), 0);
    EXPECT_EQ(triangles(six).size(), 4u);
    EXPECT_NEAR(area(six, hex), 1.5 * std::sqrt(3.0), 1e-9);
}

TEST_F(Tessellation, FacesThatCannotBeCutContributeNothing) {
    // A pentagram (its edges cross) before a pentagon and a triangle.
    std::vector<P2> pts;
    for (int k = 0; k < 5; ++k) {
        const double a = M_PI / 2 + k * 4 * M_PI / 5;
        pts.push_back({std::cos(a), std::sin(a)});
    }
    for (int k = 0; k < 5; ++k) {
        const double a = M_PI / 2 + k * 2 * M_PI / 5;
        pts.push_back({5 + std::cos(a), std::sin(a)});
    }
    pts.push_back({10, 0});
    pts.push_back({11, 0});
    pts.push_back({10, 1});
    const int part = make_part(pts, {{1, 2, 3, 4, 5}, {6, 7, 8, 9, 10}, {11, 12, 13}});
    ASSERT_EQ(ogl2_part_triangles_ensure(d.doc, part), 0);
    const int first_face = doc_part_first_face(*d, part);
    EXPECT_EQ(ogl2_face_triangle_count(*d, part, first_face), 0);
    EXPECT_EQ(ogl2_face_triangle_count(*d, part, first_face + 1), 3);
    EXPECT_EQ(ogl2_face_triangle_count(*d, part, first_face + 2), 1);
    EXPECT_EQ(ogl2_face_triangle_start(*d, part, first_face + 1), 1);
    EXPECT_EQ(ogl2_face_triangle_start(*d, part, first_face + 2), 4);
    EXPECT_EQ(triangles(part).size(), 4u);

    // An outer contour that runs clockwise about the face normal is not
    // filled: here the normal comes from a counter-clockwise first loop
    // inside it, so no region has a positive winding.
    const std::vector<P2> cw = {{1, 1}, {2, 1}, {2, 2}, {1, 2}, {0, 0}, {0, 4}, {4, 4}, {4, 0}};
    const int reversed = make_part(cw, {{1, 2, 3, 4, 0, 5, 6, 7, 8}});
    ASSERT_EQ(ogl2_part_triangles_ensure(d.doc, reversed), 0);
    EXPECT_EQ(triangles(reversed).size(), 0u);
}

TEST_F(Tessellation, CacheLifeAndFaceLookup) {
    // Faces with 2, 0 and 3 triangles.
    std::vector<P2> pts = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    for (int k = 0; k < 5; ++k) pts.push_back({3 + std::cos(k * 1.2566), std::sin(k * 1.2566)});
    const int part = make_part(pts, {{1, 2, 3, 4}, {1, 2}, {5, 6, 7, 8, 9}});
    ASSERT_EQ(ogl2_part_triangles_ensure(d.doc, part), 0);
    const int f1 = doc_part_first_face(*d, part);
    const int expected_face[] = {0, f1, f1, f1 + 2, f1 + 2, f1 + 2, 0};
    for (int t = 0; t <= 6; ++t)
        EXPECT_EQ(ogl2_face_of_triangle(*d, part, t), expected_face[t]) << "triangle " << t;

    int count = -1;
    const int* view = nullptr;
    ASSERT_EQ(ogl2_face_triangles(*d, part, f1 + 2, &count, &view), 0);
    ASSERT_EQ(count, 3);
    const auto all = triangles(part);
    for (int k = 1; k <= 3; ++k) EXPECT_EQ(view[3 * k], all[2 + k - 1][0]) << k;

    // Invalidated: no triangles until the next ensure; the memory is kept.
    ogl2_part_triangles_invalidate(d.doc, part);
    const int* corners = reinterpret_cast<const int*>(1);
    EXPECT_EQ(ogl2_part_triangles_get(*d, part, &count, &corners), -1);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(corners, nullptr);
    EXPECT_EQ(ogl2_face_triangles(*d, part, f1, &count, &view), -1);
    EXPECT_EQ(ogl2_face_of_triangle(*d, part, 1), 0);
    ASSERT_EQ(ogl2_part_triangles_ensure(d.doc, part), 0);
    EXPECT_EQ(triangles(part), all);

    // Copies: a valid cache is copied whole; an invalid one empties the target.
    const int other = make_part(pts, {{1, 2, 3, 4}, {1, 2}, {5, 6, 7, 8, 9}});
    ASSERT_EQ(ogl2_part_triangles_copy(d.doc, other, part), 0);
    EXPECT_EQ(triangles(other), all);
    EXPECT_NE(d->triangles[other].corners, d->triangles[part].corners);
    EXPECT_EQ(ogl2_face_of_triangle(*d, other, 4), doc_part_first_face(*d, other) + 2);
    ogl2_part_triangles_invalidate(d.doc, part);
    EXPECT_EQ(ogl2_part_triangles_copy(d.doc, other, part), 0);
    EXPECT_EQ(d->triangles[other].valid, 0);
    EXPECT_EQ(d->triangles[other].corners, nullptr);
    EXPECT_EQ(d->triangles[other].face_triangles, nullptr);

    // Move and clear hand the arrays over without freeing them.
    TriangleCache moved{};
    ogl2_triangle_cache_move(&moved, &d->triangles[part]);
    EXPECT_EQ(d->triangles[part].corners, nullptr);
    EXPECT_NE(moved.corners, nullptr);
    ogl2_part_triangles_free(&moved);
    EXPECT_EQ(moved.face_triangles, nullptr);
}

TEST_F(Tessellation, FaceLookupOverUnevenFaces) {
    // Faces with 3, 1, 1, 1, 0 and 2 triangles: a lookup that starts where
    // even faces would put the triangle lands before, on and after its face.
    std::vector<P2> pts;
    for (int k = 0; k < 5; ++k) pts.push_back({std::cos(k * 1.2566), std::sin(k * 1.2566)});
    for (const P2& p : {P2{3, 0}, P2{4, 0}, P2{4, 1}, P2{3, 1}}) pts.push_back(p);
    const int part =
        make_part(pts, {{1, 2, 3, 4, 5}, {1, 2, 3}, {1, 3, 4}, {1, 4, 5}, {1, 2}, {6, 7, 8, 9}});
    ASSERT_EQ(ogl2_part_triangles_ensure(d.doc, part), 0);
    ASSERT_EQ(triangles(part).size(), 8u);
    const int f1 = doc_part_first_face(*d, part);
    const int expected_face[] = {0, f1, f1, f1, f1 + 1, f1 + 2, f1 + 3, f1 + 5, f1 + 5, 0};
    for (int t = 0; t <= 9; ++t)
        EXPECT_EQ(ogl2_face_of_triangle(*d, part, t), expected_face[t]) << "triangle " << t;
}

}  // namespace KV_FILE_ID
