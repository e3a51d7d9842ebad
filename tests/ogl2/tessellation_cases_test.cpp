// The tessellation cases as one table: each row is a flat part built through
// the model's API (points in the plane z = 0, holes after a negative entry)
// with the triangles each face must get, the area they must cover, the
// diagonal a lone quadrilateral must be split on, and triangles that must
// map back to a given face. Every row also checks that an invalidated cache
// answers nothing until the next ensure, which rebuilds the same triangles.
#include "ogl2/face_tessellation.h"

#include "model/part_table.h"
#include "tests/model/model_fixture.h"
#include "tests/model/solid_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace KV_FILE_ID {
using namespace kvtest;

constexpr int kAnyPositive = -1;  // a face that must get some triangles

struct TessCase {
    std::string name;
    std::vector<std::pair<double, double>> points;
    std::vector<std::vector<int>> faces;       // relative point numbers
    std::vector<int> face_counts;              // per face; kAnyPositive allowed
    double area;                               // signed about +z, of all triangles
    std::pair<int, int> diagonal;              // lone quadrilateral only; {0, 0} = unchecked
    std::vector<std::pair<int, int>> in_face;  // (triangle, 1-based face of the part)
};

// Point lists of regular polygons about (cx, 0), counter-clockwise.
std::vector<std::pair<double, double>> ngon(int n, double cx) {
    std::vector<std::pair<double, double>> out;
    for (int k = 0; k < n; ++k)
        out.push_back({cx + std::cos(2 * M_PI * k / n), std::sin(2 * M_PI * k / n)});
    return out;
}

double ngon_area(int n) {
    return 0.5 * n * std::sin(2 * M_PI / n);
}

std::vector<std::pair<double, double>> join(std::vector<std::pair<double, double>> a,
                                            const std::vector<std::pair<double, double>>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// A dart (re-entrant corner at P3 when shift is 0) rotated so that the
// re-entrant corner sits at P(corner).
std::vector<std::pair<double, double>> dart(int corner) {
    const std::vector<std::pair<double, double>> base = {{0, 0}, {2, 1}, {0, 2}, {0.7, 1}};
    std::vector<std::pair<double, double>> out;
    const int shift = (3 - corner + 4) % 4;
    for (int i = 0; i < 4; ++i) out.push_back(base[static_cast<size_t>((i + shift) % 4)]);
    return out;
}

// A bow-tie of six points whose two crossing sides meet at (0.75, 0.75);
// its lobes differ in size so that the face still has a normal.
const std::vector<std::pair<double, double>> kBowTie = {{0, 0}, {3, 3}, {3, 1.5},
                                                        {3, 0}, {0, 1}, {0, 0.5}};

const std::vector<TessCase> kCases = {
    {"convex quad is split along P0-P2",
     {{0, 0}, {2, 0}, {2, 1}, {0, 1}},
     {{1, 2, 3, 4}},
     {2},
     2.0,
     {1, 3},
     {}},
    {"re-entrant corner at P0: split along P0-P2", dart(0), {{1, 2, 3, 4}}, {2}, 1.3, {1, 3}, {}},
    {"re-entrant corner at P1: split along P1-P3", dart(1), {{1, 2, 3, 4}}, {2}, 1.3, {2, 4}, {}},
    {"re-entrant corner at P2: split along P0-P2", dart(2), {{1, 2, 3, 4}}, {2}, 1.3, {1, 3}, {}},
    {"re-entrant corner at P3: split along P1-P3", dart(3), {{1, 2, 3, 4}}, {2}, 1.3, {2, 4}, {}},
    // Capacity 8 + 2 * 1 - 2 = 8: the tessellator gets no slack beyond the
    // estimate, so all 8 triangles arriving shows the estimate holds them.
    {"square with a square hole",
     {{0, 0}, {4, 0}, {4, 4}, {0, 4}, {1, 1}, {1, 3}, {3, 3}, {3, 1}},
     {{1, 2, 3, 4, -1, 5, 6, 7, 8, -5}},
     {8},
     12.0,
     {0, 0},
     {}},
    {"hole touching the outer contour at a shared point",
     {{0, 0}, {4, 0}, {4, 4}, {0, 4}, {1, 3}, {3, 1}},
     {{1, 2, 3, 4, -1, 1, 5, 6, -1}},
     {kAnyPositive},
     12.0,
     {0, 0},
     {}},
    {"bow-tie gets nothing, the faces after it are cut",
     join(join(kBowTie, ngon(6, 10)), {{20, 0}, {21, 0}, {20, 1}}),
     {{1, 2, 3, 4, 5, 6}, {7, 8, 9, 10, 11, 12}, {13, 14, 15}},
     {0, 4, 1},
     ngon_area(6) + 0.5,
     {0, 0},
     {{1, 2}, {4, 2}, {5, 3}}},
    // The first loop (counter-clockwise) gives the face its normal +z; the
    // outer loop runs clockwise about it, so no region winds positively.
    {"outer contour clockwise about the normal is not filled",
     {{1, 1}, {2, 1}, {2, 2}, {1, 2}, {0, 0}, {0, 4}, {4, 4}, {4, 0}},
     {{1, 2, 3, 4, -1, 5, 6, 7, 8, -5}},
     {0},
     0.0,
     {0, 0},
     {}},
    {"face counts 2, 0, 3: triangle 3 lies in the third face",
     join({{0, 0}, {1, 0}, {1, 1}, {0, 1}}, ngon(5, 3)),
     {{1, 2, 3, 4}, {1, 2}, {5, 6, 7, 8, 9}},
     {2, 0, 3},
     1.0 + ngon_area(5),
     {0, 0},
     {{1, 1}, {2, 1}, {3, 3}, {5, 3}}},
};

class TessellationCases : public ModelTest {};

std::vector<std::vector<int>> triangles_of(const Document& doc, int part) {
    int count = 0;
    const int* corners = nullptr;
    EXPECT_EQ(ogl2_part_triangles_get(doc, part, &count, &corners), 0);
    std::vector<std::vector<int>> out;
    for (int t = 1; t <= count; ++t)
        out.push_back({corners[3 * t], corners[3 * t + 1], corners[3 * t + 2]});
    return out;
}

TEST_F(TessellationCases, Table) {
    for (const TessCase& c : kCases) {
        SCOPED_TRACE(c.name);
        SolidSpec spec;
        for (const auto& [x, y] : c.points) spec.points.push_back({x, y, 0.0});
        spec.faces = c.faces;
        const int part = add_solid(d.doc, spec);
        ASSERT_GE(part, 1);
        const int first_face = doc_part_first_face(*d, part);

        ASSERT_EQ(ogl2_part_triangles_ensure(d.doc, part), 0);
        EXPECT_EQ(ogl2_part_triangles_ensure(d.doc, part), 1);
        const auto tris = triangles_of(*d, part);

        // Per-face counts, with runs that follow one another.
        int next = 1;
        for (size_t f = 0; f < c.face_counts.size(); ++f) {
            const int face = first_face + static_cast<int>(f);
            const int got = ogl2_face_triangle_count(*d, part, face);
            if (c.face_counts[f] == kAnyPositive) {
                EXPECT_GT(got, 0) << "face " << f + 1;
            } else {
                EXPECT_EQ(got, c.face_counts[f]) << "face " << f + 1;
            }
            EXPECT_EQ(ogl2_face_triangle_start(*d, part, face), next) << "face " << f + 1;
            next += got;
        }
        EXPECT_EQ(static_cast<int>(tris.size()), next - 1);

        // Corners are the part's own points; the triangles cover the face
        // with the face's turn.
        double area = 0;
        for (const auto& t : tris) {
            for (int k : t) {
                ASSERT_GE(k, 1);
                ASSERT_LE(k, static_cast<int>(c.points.size()));
            }
            const auto &p = c.points[static_cast<size_t>(t[0] - 1)],
                       &q = c.points[static_cast<size_t>(t[1] - 1)],
                       &r = c.points[static_cast<size_t>(t[2] - 1)];
            area += 0.5 * ((q.first - p.first) * (r.second - p.second) -
                           (q.second - p.second) * (r.first - p.first));
        }
        EXPECT_NEAR(area, c.area, 1e-9);

        if (c.diagonal.first != 0) {
            ASSERT_EQ(tris.size(), 2u);
            std::set<std::pair<int, int>> a, shared;
            for (const auto& t : tris)
                for (int i = 0; i < 3; ++i) {
                    const auto e =
                        std::minmax(t[static_cast<size_t>(i)], t[static_cast<size_t>((i + 1) % 3)]);
                    if (!a.insert(e).second) shared.insert(e);
                }
            EXPECT_EQ(shared, (std::set<std::pair<int, int>>{c.diagonal}));
        }

        for (const auto& [t, f] : c.in_face)
            EXPECT_EQ(ogl2_face_of_triangle(*d, part, t), first_face + f - 1) << "triangle " << t;
        EXPECT_EQ(ogl2_face_of_triangle(*d, part, static_cast<int>(tris.size()) + 1), 0);

        // Invalidated: nothing until the next ensure, which cuts the same.
        ogl2_part_triangles_invalidate(d.doc, part);
        int count = -1;
        const int* corners = &count;  // anything but null
        EXPECT_EQ(ogl2_part_triangles_get(*d, part, &count, &corners), -1);
        EXPECT_EQ(count, 0);
        EXPECT_EQ(corners, nullptr);
        EXPECT_EQ(ogl2_part_triangles_get(*d, part, &count, &corners), -1);
        ASSERT_EQ(ogl2_part_triangles_ensure(d.doc, part), 0);
        EXPECT_EQ(triangles_of(*d, part), tris);
    }
}

}  // namespace KV_FILE_ID
