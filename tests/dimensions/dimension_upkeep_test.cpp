// Dimensions kept in step with the model: references shifted or their
// dimensions deleted when points, edges and parts are removed, the own
// dimensions of plot sheets with them; validity; and which parts a
// dimension depends on.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "dimensions/dimension_accessors.h"
#include "dimensions/dimension_geometry.h"
#include "dimensions/dimension_references.h"
#include "dimensions/dimension_table.h"
#include "foundation/grow_array.h"
#include "model/geometry_tables.h"
#include "model/layers.h"
#include "model/part_table.h"
#include "model/ref_points.h"
#include "plot/plot_sheets.h"
#include "test_document.h"

namespace KV_FILE_ID {
using namespace kvtest;

// Checks that dimensions stay consistent when points, edges or parts are removed, and how validity
// and part dependencies are judged. point_ref and part_ref build kind 1 and kind 2 references. The
// fixture writes records straight into the table, as a read file would, bypassing the accessors.
// Removal calls take a range and a count: references above the range shift down, and those inside
// free their dimension or remove a sheet's viewport. Section-bound dimensions are untouched by
// point and edge removals. DimensionDependencies builds three parts of known points and edges, so
// dependency answers trace to exact numbers.
DimensionRef point_ref(int p) {
    return DimensionRef{1, p, 0, 0, 0};
}
DimensionRef part_ref(int part, int ref_point = 1) {
    return DimensionRef{2, 0, part, ref_point, 0};
}

class DimensionUpkeep : public ::testing::Test {
protected:
    StartedDocument d;
    Document* doc() { return d.d; }
    // A used dimension written field by field, as a file would leave it.
    Dimension& add(int type, DimensionRef r1 = {}, DimensionRef r2 = {}) {
        const int n = dim_add(doc());
        EXPECT_GT(n, 0);
        Dimension& r = d->dims.records[n];
        r.type = type;
        r.plane = 1;
        r.ref1 = r1;
        r.ref2 = r2;
        return r;
    }
    Dimension& at(int n) { return d->dims.records[n]; }
    // Numbers past the count read as free, since deleting the last slot lowers the count.
    int type(int n) { return n <= d->dims.count ? at(n).type : kDimFree; }
};

// ---- points removed --------------------------------------------------------------------------

TEST_F(DimensionUpkeep, RemovingPointsShiftsTheNumbersAboveAndDeletesWhatReferredIntoTheRange) {
    // Points 11..20 go (c = 10).
    add(1, point_ref(5), point_ref(25));                      // 1: 25 -> 15, 5 stays
    add(1, point_ref(12), point_ref(30));                     // 2: deleted
    Dimension& aligned = add(2, point_ref(1), point_ref(2));  // 3: direction refs shift
    aligned.ref3 = point_ref(25);
    aligned.ref4 = point_ref(40);
    Dimension& direction = add(5, point_ref(1), point_ref(2));  // 4: direction point in range
    direction.direction_points[0] = 3;
    direction.direction_points[1] = 15;
    Dimension& kept = add(15, point_ref(1), point_ref(2));  // 5: direction points shift
    kept.direction_points[0] = 21;
    kept.direction_points[1] = 4;
    Dimension& section = add(1, point_ref(12), point_ref(25));  // 6: its section's business
    section.section_owner_key = 3;
    Dimension& radial = add(kDimRadial);  // 7: arc points shift
    radial.arc_points[0] = 21, radial.arc_points[1] = 8, radial.arc_points[2] = 30;
    Dimension& lost_arc = add(kDimRadial);  // 8: an arc point in range
    lost_arc.arc_points[0] = 1, lost_arc.arc_points[1] = 20, lost_arc.arc_points[2] = 30;
    add(1, point_ref(1), point_ref(50));  // 9: the last one stays last

    // Removes points 11 to 20, a count of 10.
    dim_renumber_references(doc(), 11, 20, 10, 0);

    EXPECT_EQ(at(1).ref1.point, 5);
    EXPECT_EQ(at(1).ref2.point, 15);
    EXPECT_EQ(type(2), kDimFree);
    EXPECT_EQ(at(3).ref3.point, 15);
    EXPECT_EQ(at(3).ref4.point, 30);
    EXPECT_EQ(type(4), kDimFree) << "both measured points survive, its direction point does not";
    EXPECT_EQ(at(5).direction_points[0], 11);
    EXPECT_EQ(at(5).direction_points[1], 4);
    // Dimension 6 belongs to section 3, so neither its 12 inside the range nor its 25 is touched.
    EXPECT_EQ(at(6).ref1.point, 12);
    EXPECT_EQ(at(6).ref2.point, 25);
    // Arc points shift like references: 21 becomes 11 and 30 becomes 20, while 8, below the range,
    // stays.
    EXPECT_EQ(at(7).arc_points[0], 11);
    EXPECT_EQ(at(7).arc_points[1], 8);
    EXPECT_EQ(at(7).arc_points[2], 20);
    EXPECT_EQ(type(8), kDimFree);
    EXPECT_EQ(at(9).ref2.point, 40);
    // Dimension 9 is still used, so the freed slots 2, 4 and 8 leave the count at 9.
    EXPECT_EQ(dim_count(doc(), -1), 9);
}

TEST_F(DimensionUpkeep, ASheetDimensionFollowsThePointsOrLosesItsViewport) {
    ASSERT_EQ(plot_create_sheet(doc(), "Sheet", 0), 1);
    // Each call adds a viewport of kind -23 owning a dimension between points a and b. It returns
    // the viewport's id, since indices move when a viewport is removed.
    auto sheet_dimension = [&](int a, int b) {
        const int col = plot_append_viewport(doc(), 1);
        EXPECT_GT(col, 0);
        PlotViewport& vp = d->plot_sheets[1].viewports[col];
        vp.kind = -23;
        EXPECT_EQ(plot_viewport_alloc_dimension(&vp), 0);
        vp.dimension->type = 1;
        vp.dimension->ref1 = point_ref(a);
        vp.dimension->ref2 = point_ref(b);
        return plot_viewport_id(*doc(), 1, col);
    };
    const int shifted = sheet_dimension(5, 25);
    // Point 15 lies in the range, so this viewport is removed.
    sheet_dimension(15, 25);  // into the range
    // Stored with an old kind that reads as a sheet dimension.
    const int old_kind = sheet_dimension(30, 2);
    d->plot_sheets[1].viewports[3].kind = -19;

    dim_renumber_references(doc(), 11, 20, 10, 0);

    // Two of the three viewports remain, and they are looked up by id.
    ASSERT_EQ(plot_viewport_count(*doc(), 1), 2);
    const Dimension* a =
        d->plot_sheets[1].viewports[plot_viewport_index_by_id(*doc(), 1, shifted)].dimension;
    EXPECT_EQ(a->ref1.point, 5);
    EXPECT_EQ(a->ref2.point, 15);
    const Dimension* b =
        d->plot_sheets[1].viewports[plot_viewport_index_by_id(*doc(), 1, old_kind)].dimension;
    // Kind -19 is renumbered too: 30 becomes 20.
    EXPECT_EQ(b->ref1.point, 20);
}

// ---- edges and parts removed -----------------------------------------------------------------

TEST_F(DimensionUpkeep, RemovingEdgesShiftsAngularDimensionsNotBoundToASection) {
    Dimension& a = add(kDimAngular);
    a.angle_edges[0] = 2, a.angle_edges[1] = 9;
    Dimension& b = add(kDimAngular);
    b.angle_edges[0] = 4, b.angle_edges[1] = 1;
    Dimension& c = add(kDimAngular);
    c.angle_edges[0] = 9, c.angle_edges[1] = 4;
    c.section_owner_key = 1;
    add(1, point_ref(9), point_ref(4));

    // Removes edges 3 to 5 (c = 3). Edge 9 becomes 6, edge 4 inside the range frees dimension 2,
    // and the section-bound dimension 3 keeps its 9.
    dim_angle_refs_removed(doc(), 3, 5, 3, 0);

    EXPECT_EQ(at(1).angle_edges[0], 2);
    EXPECT_EQ(at(1).angle_edges[1], 6);
    EXPECT_EQ(type(2), kDimFree);
    EXPECT_EQ(at(3).angle_edges[0], 9);
    EXPECT_EQ(at(4).ref1.point, 9) << "point references are not edges";
}

TEST_F(DimensionUpkeep, RemovingPartsShiftsPartReferencesOnly) {
    add(1, part_ref(7, 2), point_ref(40));  // 7 -> 5, the point is the point removal's
    add(1, part_ref(1), part_ref(3));       // deleted
    add(1, part_ref(2), part_ref(4));       // deleted
    Dimension& direction = add(2, part_ref(1), part_ref(2));
    direction.ref3 = part_ref(8);  // references 3 and 4 stay

    // Removes parts 3 and 4. Part 7 becomes 5, and a reference to part 3 or 4 frees its dimension.
    // The point reference, and dimension 4's third reference to part 8, are left unshifted.
    dim_parts_removed(doc(), 3, 4);

    EXPECT_EQ(at(1).ref1.part, 5);
    EXPECT_EQ(at(1).ref1.ref_point, 2);
    EXPECT_EQ(at(1).ref2.point, 40);
    EXPECT_EQ(type(2), kDimFree);
    EXPECT_EQ(type(3), kDimFree);
    EXPECT_EQ(at(4).ref3.part, 8);
}

// ---- validity and dependencies ---------------------------------------------------------------

class DimensionDependencies : public DimensionUpkeep {
protected:
    // Parts 1 and 2 of four points and two edges each, part 3 of two points.
    int first[4] = {};
    int edge[4] = {};
    // first[p] and edge[p] record the first point and edge numbers of part p as the tables grow.
    // Part 3 has no edges, so its edge range is passed as 0 and 0.
    void SetUp() override {
        for (int p = 1; p <= 3; ++p) {
            first[p] = d->points.count + 1;
            const int n = p == 3 ? 2 : 4;
            for (int k = 0; k < n; ++k) doc_add_point_xyz(doc(), 0, 10.0 * p + k, k, 0);
            edge[p] = d->edges.count + 1;
            if (p < 3) {
                // Each of parts 1 and 2 has two edges, joining its points 1–2 and 3–4.
                doc_add_edge_simple(doc(), 0, first[p], first[p] + 1, 0, 0);
                doc_add_edge_simple(doc(), 0, first[p] + 2, first[p] + 3, 0, 0);
            }
            const int last_edge = d->edges.count;
            doc_add_part_with_entry(doc(), 1, 1, first[p], d->points.count, 1, 0,
                                    p < 3 ? edge[p] : 0, p < 3 ? last_edge : 0);
        }
    }
};

TEST_F(DimensionDependencies, EachKindOfReferenceMustLieInTheListedParts) {
    // The measured points lie in parts 1 and 2.
    add(1, point_ref(first[1]), point_ref(first[2] + 1));
    const int n_points = 1;
    add(1, part_ref(1), point_ref(first[1] + 3));
    const int n_part = 2;
    Dimension& angular = add(kDimAngular);
    angular.angle_edges[0] = edge[1], angular.angle_edges[1] = edge[2] + 1;
    const int n_angular = 3;
    Dimension& radial = add(kDimRadial);
    radial.arc_points[0] = first[1], radial.arc_points[1] = first[1] + 1,
    radial.arc_points[2] = first[3];
    const int n_radial = 4;
    add(1, DimensionRef{3, 0, 0, 0, n_radial}, point_ref(first[1]));
    const int n_centre = 5;  // a reference to another dimension passes
    Dimension& gone = add(1, point_ref(first[1]), point_ref(first[1] + 1));
    gone.section_owner_key = 99;  // its section does not exist
    const int n_section = 6;
    const int n_unknown = dim_add(doc());
    // Type 19 lies outside 0..18, so no part list satisfies it.
    at(n_unknown).type = 19;

    struct Row {
        const char* name;
        int index;
        std::vector<int> list;
        int expected;
    };
    const Row rows[] = {
        {"points in two parts, both listed", n_points, {2, 1}, 1},
        {"points in two parts, one listed", n_points, {1}, 0},
        {"part and point of part 1", n_part, {1}, 1},
        {"part reference not listed", n_part, {2, 3}, 0},
        {"edges of parts 1 and 2", n_angular, {1, 2}, 1},
        {"one edge outside", n_angular, {1}, 0},
        {"arc points in parts 1 and 3", n_radial, {3, 1}, 1},
        {"an arc point outside", n_radial, {1, 2}, 0},
        {"centre reference and a listed point", n_centre, {1}, 1},
        {"missing section", n_section, {1}, 0},
        {"type outside 0..18", n_unknown, {1, 2, 3}, 0},
    };
    // dim_depends_only_on_parts answers 1 only when every reference lies in a listed part. For
    // one-part lists, dim_depends_on_parts, which takes the part before the dimension, must agree.
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        IntList list{};
        for (int p : r.list) array_int_append(p, &list);
        EXPECT_EQ(dim_depends_only_on_parts(doc(), r.index, &list), r.expected);
        if (r.list.size() == 1) {
            EXPECT_EQ(dim_depends_on_parts(doc(), r.list[0], r.index), r.expected);
        }
        array_free(&list);
    }

    IntList one{};
    array_int_append(1, &one);
    // The last argument picks the reference. 0 is ref1, the part reference to part 1, answered 1;
    // 1 is ref2, a point reference, answered 0.
    EXPECT_EQ(dim_ref_depends_on_parts(doc(), n_part, &one, 0), 1);
    EXPECT_EQ(dim_ref_depends_on_parts(doc(), n_part, &one, 1), 0) << "a point reference";
    one.items[1] = 2;
    // With the list naming part 2 instead, the reference to part 1 is answered -1 rather than 0.
    EXPECT_EQ(dim_ref_depends_on_parts(doc(), n_part, &one, 0), -1);
    array_free(&one);
}

TEST_F(DimensionDependencies, ADimensionOnAHiddenLayerIsNotValid) {
    add(1, point_ref(first[1]), point_ref(first[1] + 1));
    at(1).layer = 4;
    at(1).line_distance = 10.0;
    // With layer 4 visible the dimension is valid; hiding that layer alone makes it invalid.
    EXPECT_EQ(dim_is_valid(doc(), 1), 1);
    doc_layer_set_visible(doc(), 4, 0);
    EXPECT_EQ(dim_is_valid(doc(), 1), 0);
}

TEST_F(DimensionDependencies, TheAskingDimensionMeasuresBetweenTheTwoReferencePoints) {
    // Reference points 1 and 2 of part 1; names that ask for a value
    // begin with "?".
    doc_part_add_ref_point(doc(), 1, 0, 0, 0, 0);
    doc_part_add_ref_point(doc(), 1, 50, 0, 0, 0);
    doc_part_add_ref_point(doc(), 1, 50, 30, 0, 0);
    // Dimension 1 asks, but between reference points 1 and 3. Dimension 2 has the right points but
    // no question mark.
    Dimension& other = add(1, part_ref(1, 1), part_ref(1, 3));
    std::snprintf(other.name, sizeof other.name, "?width");
    add(1, part_ref(1, 2), part_ref(1, 1));  // asks nothing
    Dimension& asking = add(1, part_ref(1, 2), part_ref(1, 1));
    std::snprintf(asking.name, sizeof asking.name, "?width");
    int found = 0;
    // Dimension 3 matches even though it names the points as 2 then 1, the reverse of the query's
    // 1 and 2.
    ASSERT_EQ(dim_find_asking_dimension(doc(), 1, &found, 1, 1, 2), 0);
    EXPECT_EQ(found, 3);
    // With 4 as the fourth argument, the same query finds nothing.
    EXPECT_EQ(dim_find_asking_dimension(doc(), 1, &found, 4, 1, 2), -1);
    EXPECT_EQ(dim_find_asking_dimension(doc(), 2, &found, 1, 1, 2), -1) << "another part";
}

}  // namespace KV_FILE_ID
