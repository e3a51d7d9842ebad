// Part measures and local frames: volume and areas, the largest and opposite
// faces, the frame of boards, bars, single faces and point clouds, the
// boundaries of the search steps, and the same-shape test built on them.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "foundation/degree_math.h"
#include "model/geometry_tables.h"
#include "model/model_queries.h"
#include "model/part_frame.h"
#include "model/part_table.h"
#include "tests/model/model_fixture.h"
#include "tests/model/solid_fixture.h"

namespace KV_FILE_ID {
using namespace kvtest;

constexpr double kEps = 1e-6;

using PartFrameTest = ModelTest;

// The hexagonal cross-section of the bar fixtures (counter-clockwise seen
// from +x): a wide bottom and top, two slanted sides on each end.
const std::vector<std::pair<double, double>> kHexagon = {{0, 0},    {100, 0}, {120, 20},
                                                         {100, 40}, {0, 40},  {-20, 20}};

// ---- volume and areas ----------------------------------------------------------------

TEST_F(PartFrameTest, VolumeSignFollowsTheFaceOrientation) {
    const int outward = add_solid(d.doc, box_spec(30, 20, 10, 5, -7, 3));
    const int inward = add_solid(d.doc, flipped(box_spec(30, 20, 10, 5, -7, 3)));
    // Triangles take their own formula: a tetrahedron with outward faces.
    SolidSpec tet;
    tet.points = {{0, 0, 0}, {6, 0, 0}, {0, 6, 0}, {0, 0, 6}};
    tet.faces = {{1, 3, 2}, {1, 2, 4}, {2, 3, 4}, {3, 1, 4}};
    const int tetra = add_solid(d.doc, tet);
    const int empty = doc_add_part_with_entry(d.doc, 0, 1, 1, 0, 1, 0, 0, 0);
    EXPECT_NEAR(doc_part_volume(d.doc, outward), 6000.0, kEps);
    EXPECT_NEAR(doc_part_volume(d.doc, inward), -6000.0, kEps);
    EXPECT_NEAR(doc_part_volume(d.doc, tetra), 36.0, kEps);
    EXPECT_EQ(doc_part_volume(d.doc, empty), 0.0);
}

TEST_F(PartFrameTest, AreaOfAFaceWithAHole) {
    SolidSpec s;
    // Outer 10 x 10 square in the plane x + z = 10 (tilted), hole 4 x 4.
    s.points = {{0, 0, 10}, {10, 0, 0}, {10, 10, 0}, {0, 10, 10},
                {3, 3, 7},  {3, 7, 7},  {7, 7, 3},   {7, 3, 3}};
    s.faces = {{1, 2, 3, 4, -1, 5, 6, 7, 8, -5}, {1, 2, 3, 4}};
    const int part = add_solid(d.doc, s);
    const double outer = 10.0 * std::sqrt(200.0), hole = 4.0 * std::sqrt(32.0);
    EXPECT_NEAR(doc_face_area(d.doc, part, 2), outer, kEps);
    EXPECT_NEAR(doc_face_area(d.doc, part, 1), outer - hole, kEps);
}

// ---- largest and opposite faces --------------------------------------------------------

TEST_F(PartFrameTest, LargestFaceLookingUpComesFirst) {
    const int part = add_solid(d.doc, box_spec(1000, 600, 19));
    int first = -1, second = -1;
    for (int exact : {0, 1}) {
        EXPECT_EQ(doc_part_largest_opposite_faces(d.doc, part, &first, &second, exact), 1);
        EXPECT_EQ(first, 2) << "the top face";
        EXPECT_EQ(second, 1) << "the bottom face";
    }
    // A wedge: the largest face has no face of equal area opposite it.
    SolidSpec w;
    w.points = {{0, 0, 0}, {10, 0, 0}, {10, 5, 0}, {0, 5, 0}, {0, 0, 5}, {10, 0, 5}};
    w.faces = {{1, 4, 3, 2}, {1, 2, 6, 5}, {2, 3, 6}, {5, 4, 1}, {4, 5, 6, 3}};
    const int wedge = add_solid(d.doc, w);
    EXPECT_EQ(doc_part_largest_opposite_faces(d.doc, wedge, &first, &second, 1), 0);
    EXPECT_EQ(first, doc_part_first_face(*d, wedge) + 4);  // the slanted face
}

// ---- local frames -----------------------------------------------------------------------

struct Frame {
    double sizes[3] = {0, 0, 0};
    Point3 origin{}, c1{}, c2{}, c3{};
    int f1 = -1, f2 = -1;
    PlaneFrame plane{};
};

Frame local_axes(Document* doc, int part) {
    Frame f;
    doc_part_local_axes(doc, part, 0, 0, f.sizes, &f.origin, &f.c1, &f.c2, &f.c3, &f.f1, &f.f2,
                        &f.plane);
    return f;
}

double dist(const Point3& a, const Point3& b) {
    return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) +
                     (a.z - b.z) * (a.z - b.z));
}

// Each corner lies at its size from the origin.
void expect_corners_match_sizes(const Frame& f, const std::string& name) {
    EXPECT_NEAR(dist(f.origin, f.c1), f.sizes[0], kEps) << name;
    EXPECT_NEAR(dist(f.origin, f.c2), f.sizes[1], kEps) << name;
    EXPECT_NEAR(dist(f.origin, f.c3), f.sizes[2], kEps) << name;
}

TEST_F(PartFrameTest, LocalFramesOfTheFixtures) {
    // A board lying flat: the top face first, no bar (face ratio below
    // 0.25), the right-corner search; the third corner on the bottom face.
    const int board = add_solid(d.doc, box_spec(1000, 600, 19, 10, 20, 30));
    // A square bar: refused at the longest-edge test, framed on its largest
    // face's main side.
    const int square = add_solid(d.doc, box_spec(1000, 50, 50));
    // A part of 501 points: the box frame.
    SolidSpec cloud;
    for (int i = 0; i < 501; ++i)
        cloud.points.push_back({(i % 7) * 10.0 / 6.0, (i % 11) * 3.0, (i % 5) * 5.0});
    cloud.faces = {{1, 2, 3}};
    const int many = add_solid(d.doc, cloud);
    // A part with one face.
    SolidSpec plate;
    plate.points = {{0, 0, 0}, {400, 0, 0}, {400, 100, 0}, {0, 100, 0}};
    plate.faces = {{1, 2, 3, 4}};
    const int single = add_solid(d.doc, plate);

    struct Case {
        const char* name;
        int part;
        double sizes[3];
        int f1, f2;
    } cases[] = {
        {"board",
         board,
         {1000, 600, 19},
         doc_part_first_face(*d, board) + 1,
         doc_part_first_face(*d, board)},
        {"square bar", square, {1000, 50, 50}, -1, -1},
        {"501 points", many, {30, 20, 10}, 0, 0},
        {"one face", single, {400, 100, 0}, doc_part_first_face(*d, single), 0},
    };
    for (const Case& c : cases) {
        const Frame f = local_axes(d.doc, c.part);
        for (int k = 0; k < 3; ++k) EXPECT_NEAR(f.sizes[k], c.sizes[k], kEps) << c.name << k;
        if (c.f1 >= 0) {
            EXPECT_EQ(f.f1, c.f1) << c.name;
        }
        if (c.f2 >= 0) {
            EXPECT_EQ(f.f2, c.f2) << c.name;
        }
        expect_corners_match_sizes(f, c.name);
    }

    const Frame b = local_axes(d.doc, board);
    EXPECT_NEAR(b.origin.z, 49.0, kEps);  // on the top face
    EXPECT_NEAR(b.c3.z, 30.0, kEps);      // on the bottom face
    EXPECT_NEAR(std::fabs(b.c1.x - b.origin.x), 1000.0, kEps);

    // The box frame: corners along the world axes sorted by extent (y, z, x).
    const Frame m = local_axes(d.doc, many);
    EXPECT_NEAR(m.c1.y - m.origin.y, 30.0, kEps);
    EXPECT_NEAR(m.c2.z - m.origin.z, 20.0, kEps);
    EXPECT_NEAR(m.c3.x - m.origin.x, 10.0, kEps);
    double sizes[3];
    doc_part_local_box(d.doc, -many, sizes);  // the sign of the part is dropped
    EXPECT_NEAR(sizes[0], 30.0, kEps);
}

struct Snapshot {
    int points, edges, faces, parts, index_used;
    std::vector<double> coords;
    std::vector<int> indices;
    static Snapshot of(Document* doc) {
        Snapshot s{doc_point_count(doc, -1),
                   doc_edge_count(doc, -1),
                   doc_face_count(doc, -1),
                   doc_part_count(doc, -1),
                   doc_face_index_used(doc, -1),
                   {},
                   {}};
        s.coords.assign(doc->points.coords, doc->points.coords + 3 * s.points + 4);
        s.indices.assign(doc->faces.indices, doc->faces.indices + s.index_used);
        return s;
    }
    bool operator==(const Snapshot&) const = default;
};

TEST_F(PartFrameTest, PrismBarGetsTheBarFrameWithoutTouchingTheModel) {
    // Sides first, starting with the lower right slanted side, so that the
    // first long edge lies between two slanted sides.
    const int bar = add_solid(d.doc, prism_spec(kHexagon, 1000, 2));
    const Snapshot before = Snapshot::of(d.doc);
    const Frame f = local_axes(d.doc, bar);
    EXPECT_TRUE(Snapshot::of(d.doc) == before);
    EXPECT_NEAR(f.sizes[0], 1000.0, kEps);
    EXPECT_NEAR(f.sizes[1], 140.0, kEps);
    EXPECT_NEAR(f.sizes[2], 40.0, kEps);
    // The end faces replace the found faces: the two caps.
    const int caps = doc_part_first_face(*d, bar) + 6;
    EXPECT_EQ(f.f1, caps);
    EXPECT_EQ(f.f2, caps + 1);
    expect_corners_match_sizes(f, "prism");
    EXPECT_NEAR(std::fabs(f.c1.x - f.origin.x), 1000.0, kEps);
}

// ---- boundaries of the search steps -----------------------------------------------------

TEST_F(PartFrameTest, MainSideNeedsMoreThanOneAndAHalfMeans) {
    struct Case {
        double length;
        int main_side;
    } cases[] = {{300, 0}, {301, 1}, {1000, 1}};
    for (const Case& c : cases) {
        const int first = doc_point_count(d.doc, -1);
        doc_add_point_xyz(d.doc, 0, 0, 0, 0);
        doc_add_point_xyz(d.doc, 0, c.length, 0, 0);
        doc_add_point_xyz(d.doc, 0, c.length, 100, 0);
        doc_add_point_xyz(d.doc, 0, 0, 100, 0);
        const int list[5] = {0, first + 1, first + 2, first + 3, first + 4};
        double length = -1;
        EXPECT_EQ(doc_polygon_main_side(*d, 4, list, &length), c.main_side) << c.length;
        if (c.main_side) {
            EXPECT_NEAR(length, c.length, kEps);
        }
    }
}

TEST(PartFrameSteps, RightCornerWindowIsOpen) {
    struct Case {
        double angle;
        int right;
    } cases[] = {{89.5, 0}, {90.5, 0}, {89.5001, 1}, {90.4999, 1}, {90, 1}, {270, 0}};
    for (const Case& c : cases) EXPECT_EQ(doc_polygon_corner_is_right(c.angle), c.right) << c.angle;
}

TEST_F(PartFrameTest, BestRightCornerPrefersALongOutgoingSide) {
    // A rectangle 1000 x 600 and a rhombus without right corners.
    for (double x : {0.0, 2000.0}) {
        doc_add_point_xyz(d.doc, 0, x, 0, 0);
        doc_add_point_xyz(d.doc, 0, x + 1000, 0, 0);
        doc_add_point_xyz(d.doc, 0, x + 1000 + (x > 0 ? 300 : 0), 600, 0);
        doc_add_point_xyz(d.doc, 0, x + (x > 0 ? 300 : 0), 600, 0);
    }
    // Starting with the short side: the scan begins at the last vertex.
    int rect[6] = {0, 2, 3, 4, 1, -9};
    int count = 5;
    EXPECT_EQ(doc_polygon_best_right_corner(d.doc, &count, rect), 4);  // point 1, towards 2
    EXPECT_EQ(count, 4);                                               // cut to the outer loop
    int rhombus[5] = {0, 5, 6, 7, 8};
    count = 4;
    EXPECT_EQ(doc_polygon_best_right_corner(d.doc, &count, rhombus), 0);
}

TEST_F(PartFrameTest, BarSpanBoundsAreIncluded) {
    // The prism bar with one loose point that stretches its box along the
    // length: a span of 1.1 still makes a bar, beyond it none.
    struct Case {
        double far_x;
        bool bar;
    } cases[] = {{1100, true}, {1100.5, false}};
    for (const Case& c : cases) {
        SolidSpec s = prism_spec(kHexagon, 1000, 2);
        s.points.insert(s.points.begin() + 6, Point3{c.far_x, 0, 0});
        // Shift the far cap's point numbers past the inserted point.
        for (auto& face : s.faces)
            for (int& n : face)
                if (n > 6) ++n;
        const int part = add_solid(d.doc, s);
        const int ff = doc_part_first_face(*d, part);
        const Frame f = local_axes(d.doc, part);
        EXPECT_NEAR(f.sizes[0], c.far_x, kEps);
        // The bar frame takes the caps as its faces; the face frame keeps
        // the top face (the fourth side) and the bottom.
        EXPECT_EQ(f.f1, c.bar ? ff + 6 : ff + 2) << c.far_x;
        EXPECT_EQ(f.f2, c.bar ? ff + 7 : ff + 5) << c.far_x;
    }
}

TEST_F(PartFrameTest, BarSpanOfNineTenthsStillMakesABar) {
    // A prism 900 long with a loose edge that is longer than the prism and
    // runs across it: its length 1000 against the box's 900 is a span of
    // exactly 0.9, a hair longer one falls below.
    for (double end_x : {700.0, 700.06}) {
        SolidSpec s = prism_spec(kHexagon, 900, 2);
        s.points.push_back({100, 0, 0});
        s.points.push_back({end_x, 800 + (end_x - 700) * 4 / 3, 0});
        s.loose_edges = {{13, 14}};
        const int part = add_solid(d.doc, s);
        const Frame f = local_axes(d.doc, part);
        if (end_x == 700.0) {
            EXPECT_GT(f.sizes[0], 1000.0) << "the bar frame: the length along the loose edge";
        } else {
            EXPECT_NEAR(f.sizes[0], 900.0, kEps) << "the face frame on the top face";
        }
    }
}

TEST_F(PartFrameTest, FaceRatioOfAQuarterStillMakesABar) {
    // A stepped section 100 wide at the bottom and the top whose other sides
    // are at most w long: the face ratio is w / 100.
    for (double w : {25.0, 24.9}) {
        const std::vector<std::pair<double, double>> section = {
            {0, 0},       {100, 0},     {100, w},          {110, w},
            {110, 2 * w}, {100, 2 * w}, {100, 2 * w + 10}, {0, 2 * w + 10},
            {0, 2 * w},   {-10, 2 * w}, {-10, w},          {0, w}};
        const int part = add_solid(d.doc, prism_spec(section, 1000, 2));
        const int ff = doc_part_first_face(*d, part);
        const Frame f = local_axes(d.doc, part);
        const bool bar = w >= 25.0;
        EXPECT_EQ(f.f1, bar ? ff + 12 : ff + 5) << w;  // the near cap, or the top side
        EXPECT_NEAR(f.sizes[0], 1000.0, kEps) << w;
        EXPECT_NEAR(f.sizes[1], 120.0, kEps) << w;
        EXPECT_NEAR(f.sizes[2], 2 * w + 10, kEps) << w;
    }
}

TEST_F(PartFrameTest, FaceRatioAndEdgeHelpers) {
    const int part = add_solid(d.doc, box_spec(100, 50, 25));
    const int ff = doc_part_first_face(*d, part);
    // Bottom 100 x 50 against the largest other face (the top, also 5000).
    EXPECT_NEAR(doc_part_max_face_area_ratio(d.doc, part, ff, ff + 4), 1.0, kEps);
    // Without the top: the front 100 x 25 gives half the bottom.
    EXPECT_NEAR(doc_part_max_face_area_ratio(d.doc, part, ff, ff + 1), 0.5, kEps);
    EXPECT_EQ(doc_part_max_face_area_ratio(d.doc, part, ff, 0), 0.0);
    int edge = 0;
    EXPECT_NEAR(doc_part_longest_edge(*d, part, &edge), 100.0, kEps);
    EXPECT_NEAR(doc_edge_length(*d, edge), 100.0, kEps);
    double length = 0;
    EXPECT_EQ(doc_part_reference_edge(*d, part, &edge, &length), 0);
    doc_edge_set_linetype(d.doc, 0, doc_part_first_edge(*d, part) + 2, 20);
    EXPECT_EQ(doc_part_reference_edge(*d, part, &edge, &length), 1);
    EXPECT_EQ(edge, doc_part_first_edge(*d, part) + 2);
    // The longest side of a rectangle outline, and the position of an edge's
    // point in a face.
    const int list[5] = {0, 4, 1, 2, 3};
    EXPECT_EQ(doc_polygon_longest_side(*d, list, 4), 2);
    EXPECT_EQ(doc_face_edge_point_position(*d, ff, doc_part_first_edge(*d, part)), 1);
}

// ---- same shape ------------------------------------------------------------------------

TEST_F(PartFrameTest, SameShapeOfMovedAndRotatedCopies) {
    const int sample = add_solid(d.doc, box_spec(600, 400, 19));
    // The same board turned on its side and moved.
    SolidSpec turned = box_spec(19, 600, 400, 1000, 2000, 3000);
    const int copy = add_solid(d.doc, turned);
    const int longer = add_solid(d.doc, box_spec(600.5, 400, 19));
    SolidSpec extra = box_spec(600, 400, 19);
    extra.points.push_back({5, 5, 5});
    const int more_points = add_solid(d.doc, extra);

    double s[3];
    doc_part_local_box(d.doc, sample, s);
    const double volume = doc_part_volume(d.doc, sample);
    EXPECT_EQ(doc_parts_same_shape(d.doc, copy, sample, s[0], s[1], s[2], volume, 0.01), 1);
    EXPECT_EQ(doc_parts_same_shape(d.doc, longer, sample, s[0], s[1], s[2], volume, 0.01), 0);
    EXPECT_EQ(doc_parts_same_shape(d.doc, more_points, sample, s[0], s[1], s[2], volume, 1e6), 0);
    // A flipped copy, whose volume is negative, matches (the ratio's sign is
    // dropped); a wrong sample volume fails, a sample volume of 0 skips the
    // volume test.
    const int flat = add_solid(d.doc, flipped(box_spec(600, 400, 19)));
    EXPECT_EQ(doc_parts_same_shape(d.doc, flat, sample, s[0], s[1], s[2], volume, 0.01), 1);
    EXPECT_EQ(doc_parts_same_shape(d.doc, copy, sample, s[0], s[1], s[2], 2 * volume, 0.01), 0);
    EXPECT_EQ(doc_parts_same_shape(d.doc, copy, sample, s[0], s[1], s[2], 0.0, 0.01), 1);
}

}  // namespace KV_FILE_ID
