// Making dimensions from a style block and the automatic overall dimensions
// of parts: which dimensions a box, a flat board or an empty part get, where
// their lines lie, the duplicate test against dimensions made before, ties
// between extreme points, and a table that cannot grow midway.
#include "dimensions/dimension_create.h"

#include <gtest/gtest.h>

#include <cstring>
#include <tuple>
#include <vector>

#include "dimensions/dimension_accessors.h"
#include "dimensions/dimension_geometry.h"
#include "dimensions/dimension_table.h"
#include "model/drawing_units.h"
#include "model/geometry_tables.h"
#include "model/part_table.h"
#include "ogl2/view_projection.h"
#include "tests/model/mesh_fixture.h"
#include "tests/support/test_document.h"

namespace KV_FILE_ID {
using namespace kvtest;

// Each test gets a fresh started document, which the helpers read and write through doc().
class DimensionCreate : public ::testing::Test {
protected:
    StartedDocument d;
    Document* doc() { return d.d; }
    // Returns a copy of the document's dimension style. Changing the copy leaves the document
    // alone, which is why the style test sets d->dim_model.layer separately.
    DimensionStyle style() { return d->dim_model; }
    int count() { return dim_count(doc(), -1); }
    // Overall dimensions of the listed parts with the box of their points.
    int overall(std::vector<int> parts, int start) {
        // The bounds start at ±1e300 so that the first point sets both. For the box from (100, 50,
        // 20) to (700, 450, 740), the loop ends with lo (100, 50, 20) and hi (700, 450, 740).
        double lo[3] = {1e300, 1e300, 1e300}, hi[3] = {-1e300, -1e300, -1e300};
        for (int part : parts) {
            // A part's points are numbered without gaps from its first to its last, both ends
            // included.
            for (int p = doc_part_first_point(*doc(), part); p <= doc_part_last_point(*doc(), part);
                 ++p) {
                double c[3];
                doc_point(*doc(), 0, p, &c[0], &c[1], &c[2]);
                for (int a = 0; a < 3; ++a)
                    lo[a] = std::min(lo[a], c[a]), hi[a] = std::max(hi[a], c[a]);
            }
        }
        parts.insert(parts.begin(), 0);  // the list is 1-based
        // The count passed leaves out the leading 0, so the list {1} goes out as {0, 1} with count
        // 1.
        return dim_auto_overall(doc(), static_cast<int>(parts.size()) - 1, parts.data(), lo[0],
                                hi[0], lo[1], hi[1], lo[2], hi[2], start, 0, style());
    }
    // The camera is placed for the dimension's own plane, so the line and point coordinates come
    // out in the view the dimension is drawn in. A failing geometry is reported as a test failure,
    // and the zeroed geometry is still returned.
    DimensionGeometry geometry(int n) {
        ViewTransform vt{};
        ogl2_camera_for_view_type(doc(), &vt, dim_plane(doc(), n, 0), 0.0, 0.0, nullptr);
        PlaneFrame frame{};
        DimensionGeometry g{};
        EXPECT_EQ(dim_linear_geometry(doc(), DimensionKey{0, 0, n, 0}, &vt, &frame, &g, 1, 1), 0);
        return g;
    }
    // Axis 0 gives x, axis 1 gives y, and any other value gives z.
    double coordinate(const AnnotationPoint& p, int axis) {
        return axis == 0 ? p.x : axis == 1 ? p.y : p.z;
    }
};

TEST_F(DimensionCreate, ABoxGetsEightDimensionsWithTheirLinesBeyondItsLowerSides) {
    // 600 x 400 x 720: every line 0.15 x 720 = 108 below the box.
    const Pt lo{100, 50, 20};
    add_box_part(doc(), lo, {700, 450, 740});
    ASSERT_EQ(overall({1}, 0), 0);

    struct Want {
        int type, plane, axis, offset_axis;
        double length;
    };
    // One row per dimension, in the order the run makes them: type, plane, measured axis, the axis
    // the line is offset along, and the measured length. Row 1, for example, measures x in plane 1
    // as 600, and its line lies at y = 50 - 108 = -58.
    const Want want[] = {
        {1, 1, 0, 1, 600}, {1, 2, 0, 2, 600},                      // x
        {0, 1, 1, 0, 400}, {1, 3, 1, 2, 400}, {1, -3, 1, 2, 400},  // y
        {0, 2, 2, 0, 720}, {0, 3, 2, 1, 720}, {0, -3, 2, 1, 720},  // z
    };
    ASSERT_EQ(count(), 8);
    for (int n = 1; n <= 8; ++n) {
        const Want& w = want[n - 1];
        SCOPED_TRACE(n);
        EXPECT_EQ(dim_type(doc(), n, 0), w.type);
        EXPECT_EQ(dim_plane(doc(), n, 0), w.plane);
        const DimensionGeometry g = geometry(n);
        // Both ends of the line share the offset coordinate, so the line runs parallel to the
        // measured axis.
        EXPECT_NEAR(coordinate(g.line_start, w.offset_axis), lo[w.offset_axis] - 108, 1e-9);
        EXPECT_NEAR(coordinate(g.line_end, w.offset_axis), lo[w.offset_axis] - 108, 1e-9);
        // The difference is positive and equals the box size, so p1 lies on the low side and p2 on
        // the high side of the measured axis.
        EXPECT_NEAR(coordinate(g.p2, w.axis) - coordinate(g.p1, w.axis), w.length, 1e-9);
        EXPECT_NEAR(coordinate(g.line_end, w.axis) - coordinate(g.line_start, w.axis), w.length,
                    1e-9);
    }
}

TEST_F(DimensionCreate, AFlatPartGetsOnlyTheDimensionsOfThePlaneItLiesIn) {
    // All four corners lie at z = 5, so the z extent is zero. Only plane 1's x and y dimensions
    // remain, matching rows 1 and 3 of the box table.
    add_mesh_part(doc(), {{0, 0, 5}, {300, 0, 5}, {300, 200, 5}, {0, 200, 5}}, {{1, 2, 3, 4}});
    ASSERT_EQ(overall({1}, 0), 0);
    ASSERT_EQ(count(), 2);
    EXPECT_EQ(std::make_tuple(dim_type(doc(), 1, 0), dim_plane(doc(), 1, 0)),
              std::make_tuple(1, 1));
    EXPECT_EQ(std::make_tuple(dim_type(doc(), 2, 0), dim_plane(doc(), 2, 0)),
              std::make_tuple(0, 1));
}

TEST_F(DimensionCreate, OnlyDimensionsAboveStartBlockANewOne) {
    add_box_part(doc(), {0, 0, 0}, {600, 400, 720});
    ASSERT_EQ(overall({1}, 0), 0);
    ASSERT_EQ(count(), 8);
    // Everything is there already.
    ASSERT_EQ(overall({1}, 0), 0);
    // With start 0, every earlier dimension takes part in the duplicate test, so all eight are
    // found and the count stays the same.
    EXPECT_EQ(count(), 8);
    // With start at the count, what existed before the run blocks nothing.
    ASSERT_EQ(overall({1}, 8), 0);
    // The eight old dimensions plus eight new ones.
    EXPECT_EQ(count(), 16);
    // The test compares positions along the measured axis only: a lower box
    // repeats the x and y dimensions and adds its three of z.
    add_box_part(doc(), {0, 0, 0}, {600, 400, 700});
    // Only the z extent differs, 700 against 720, so the new dimensions are the box table's rows
    // that measure z, in planes 2, 3 and -3: 16 + 3 = 19.
    ASSERT_EQ(overall({2}, 0), 0);
    EXPECT_EQ(count(), 16 + 3);
}

TEST_F(DimensionCreate, EqualExtremesTakeTheFirstPartListedAndItsLowestPoint) {
    const int a = add_box_part(doc(), {0, 0, 0}, {600, 400, 720});
    const int b = add_box_part(doc(), {0, 0, 0}, {600, 400, 720});
    // Two identical boxes, listed in both orders. Their extremes tie, and in each round the part
    // listed first must supply the points.
    for (const auto& [order, first] :
         {std::make_tuple(std::vector{a, b}, a), std::make_tuple(std::vector{b, a}, b)}) {
        // Each round expects exactly eight dimensions afterwards, so this call must leave the
        // table empty before the round starts.
        dim_count(doc(), 0);
        ASSERT_EQ(overall(order, 0), 0);
        ASSERT_EQ(count(), 8);
        DimensionRef r1{}, r2{};
        dim_get_refs(doc(), 1, &r1, &r2, 0);  // x in plane 1
        // The expected point numbers count on from this first point, in the order add_box_part
        // writes its corners.
        const int base = doc_part_first_point(*doc(), first);
        EXPECT_EQ(r1.kind, 1);
        EXPECT_EQ(r1.point, base) << "corner 1 is the first of the four at x = 0";
        EXPECT_EQ(r2.point, base + 1) << "corner 2 is the first of the four at x = 600";
        // The third and fourth references of the same dimension name the same two points.
        dim_get_ref3(doc(), 1, &r1, &r2, 0);
        EXPECT_EQ(r1.point, base);
        EXPECT_EQ(r2.point, base + 1);
    }
}

TEST_F(DimensionCreate, PartsWithoutPointsMakeNothing) {
    // A part entry added with no points; only its number is used below.
    const int empty = doc_add_part_with_entry(doc(), 0, 1, 1, 0, 1, 0, 0, 0);
    ASSERT_GT(empty, 0);
    const int list[] = {0, empty, 99};  // an empty part and one that does not exist
    // The count of 2 covers the empty part and part 99. With no points to measure, the call
    // succeeds and makes nothing.
    EXPECT_EQ(dim_auto_overall(doc(), 2, list, 0, 1, 0, 1, 0, 1, 0, 0, style()), 0);
    // A count of 0 reads no entry of the list.
    EXPECT_EQ(dim_auto_overall(doc(), 0, list, 0, 1, 0, 1, 0, 1, 0, 0, style()), 0);
    EXPECT_EQ(count(), 0);
}

TEST_F(DimensionCreate, ATableThatCannotGrowStopsTheRunAndKeepsWhatWasMade) {
    add_box_part(doc(), {0, 0, 0}, {600, 400, 720});
    // The table grows by 50 when fewer than 10 slots are free: the fourth
    // dimension of the run needs the second growth.
    for (int i = 0; i < 37; ++i) ASSERT_GT(dim_add(doc()), 0);
    // One allocation is let through. With 37 dimensions and the run starting at 37, the run's
    // first growth succeeds and its second fails, so the run returns -1 after making three: 37 + 3
    // = 40.
    dim_fail_allocation_after(1);
    EXPECT_EQ(overall({1}, 37), -1);
    dim_fail_allocation_after(0);
    EXPECT_EQ(count(), 40);
    EXPECT_EQ(dim_plane(doc(), 40, 0), 1) << "the y dimension of the top view was made";
}

TEST_F(DimensionCreate, TheStyleBlockGivesTheLooksAndTheDocumentStyleTheLayer) {
    // Two points 100 apart along x, measured by every creation below.
    const int a = doc_add_point(doc(), 0, 0, 0, 0, 0), b = doc_add_point(doc(), 0, 100, 0, 0, 0);
    d->dim_model.layer = 7;
    // s differs from the document style in its layer (12 against 7) and in every look it sets.
    DimensionStyle s = style();
    s.layer = 12;
    s.text_height = 2.54;
    s.text_pen = 4;
    s.line_pen = 5;
    s.length_offset = 3.5;
    s.length_offset_kind = 3;
    std::strcpy(s.font_name, "Liberation Sans");
    const DimensionRef r1{1, a, 0, 0, 0}, r2{1, b, 0, 0, 0};

    struct Case {
        const char* unit;
        int in_object_units;
        double height;
    };
    // In a mm document the height of 2.54 stays as given. In an inch document, a height in drawing
    // units becomes 2.54 / 25.4 = 0.1, while one kept in object units stays 2.54.
    for (const Case& c : {Case{"mm", 0, 2.54}, Case{"inch", 0, 0.1}, Case{"inch", 1, 2.54}}) {
        SCOPED_TRACE(c.unit);
        unit_set_drawing_unit(doc(), c.unit, 0);
        // Starting at the current count means only later dimensions could count as duplicates, so
        // each call makes one.
        ASSERT_EQ(dim_create(doc(), 1, -20, 1, 1, r1, r2, 0, 100, count(), c.in_object_units, s),
                  0);
        const int n = count();
        EXPECT_NEAR(dim_text_height(doc(), n, 0), c.height, 1e-12);
        EXPECT_EQ(dim_in_object_units(doc(), n, 0), c.in_object_units);
    }
    const int n = count();
    // The layer comes from the document style (7), not from s (12).
    EXPECT_EQ(dim_layer(doc(), n, 0), 7);
    EXPECT_EQ(dim_text_pen(doc(), n, 0), 4);
    EXPECT_EQ(dim_line_pen(doc(), n, 0), 5);
    EXPECT_DOUBLE_EQ(dim_line_distance(doc(), n, 0), -20);
    EXPECT_DOUBLE_EQ(dim_text_ratio(doc(), n, 0), 0.5);
    EXPECT_STREQ(dim_font_name(doc(), n, 0), "Liberation Sans");
    double l1 = 0, l2 = 0;
    int kind = 0;
    dim_extension_lengths(doc(), n, &l1, &l2, &kind, 0);
    // Both extension lengths take the style's length_offset, and the kind takes its
    // length_offset_kind.
    EXPECT_EQ(std::make_tuple(l1, l2, kind), std::make_tuple(3.5, 3.5, 3));
}

TEST_F(DimensionCreate, TheDuplicateTestIsLenientAtTheFirstPointOnly) {
    const int a = doc_add_point(doc(), 0, 0, 0, 0, 0), b = doc_add_point(doc(), 0, 100, 0, 0, 0);
    const DimensionRef r1{1, a, 0, 0, 0}, r2{1, b, 0, 0, 0};
    // The first dimension, from 0 to 100 in plane 1, against which every case is tested.
    ASSERT_EQ(dim_create(doc(), 1, -20, 1, 1, r1, r2, 0, 100, 0, 0, style()), 0);
    // t = 2^-20, about 9.5e-7.
    const double t = 0x1p-20;
    struct Case {
        int type, plane;
        double pos1, pos2;
        int made;
    };
    const Case cases[] = {
        {1, 1, 0, 100, 0},     {1, 1, t, 100, 0},  // first point: <= tolerance
        {1, 1, 0, 100 + t, 1},                     // second point: < tolerance
        {1, 2, 0, 100, 1},     {0, 1, 0, 100, 1},  // another plane or type
    };
    for (const Case& c : cases) {
        const int before = count();
        // Start 0, so the first dimension always takes part in the duplicate test.
        ASSERT_EQ(dim_create(doc(), c.type, -20, c.plane, 1, r1, r2, c.pos1, c.pos2, 0, 0, style()),
                  0);
        EXPECT_EQ(count() - before, c.made)
            << c.type << " " << c.plane << " " << c.pos1 << " " << c.pos2;
        // Any dimension a case makes is deleted again, so every case is tested against the first
        // dimension only.
        if (count() > before) dim_delete(doc(), count());
    }
}

}  // namespace KV_FILE_ID
