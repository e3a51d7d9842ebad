// Merging coincident points, deleting edge ranges, deleting parts and
// points, and clustering coincident points: every element that moves keeps
// its persistent id, and the tables hold together afterwards.
#include <gtest/gtest.h>

#include <string>

#include "foundation/grow_array.h"
#include "geometry_builder.h"
#include "input/prompts.h"
#include "model/deletion.h"
#include "model/geometry_tables.h"
#include "model/groups.h"
#include "model/point_clusters.h"
#include "model/point_merge.h"
#include "model/services_used.h"
#include "model_fixture.h"
#include "part_fixture.h"

namespace KV_FILE_ID {
using namespace kvtest;

// Fixture that resets the record of shown texts before and after each test, so the shown-text
// counts checked below hold only that test's messages.
class Deletion : public ModelTest {
protected:
    void SetUp() override {
        ModelTest::SetUp();
        input_shown_texts_reset();
    }
    void TearDown() override { input_shown_texts_reset(); }
    // Start point of edge e in table 0, read through the signed getter; the end point is
    // discarded.
    int edge_start(int e) {
        int s = 0, t = 0;
        doc_edge_points_signed(*d, 0, e, &s, &t);
        return s;
    }
    // Appends a type-0 dimension whose first reference names point `number` when kind is 1 and
    // part `number` otherwise; returns its index.
    int add_dimension(int kind, int number) {
        const int n = dim_add(d.doc);
        d->dims.records[n].type = 0;
        DimensionRef& ref = d->dims.records[n].ref1;
        ref.kind = kind;
        (kind == 1 ? ref.point : ref.part) = number;
        return n;
    }
};

// ---- merging coincident points ------------------------------------------------------

TEST_F(Deletion, APartWithoutEdgesIsNotMerged) {
    // Three points, two of them coincident, one face and no edges: the merge leaves every point
    // and face entry as it was.
    build_part(d.doc, 1, {{0, 0, 0}, {0, 0, 0}, {1, 0, 0}}, {{1, 2, 3}}, {});
    doc_part_merge_coincident_points(d.doc, 1, 0);
    EXPECT_EQ(doc_point_count(d.doc, -1), 3);
    EXPECT_EQ(face_entries(*d, 1), (std::vector<int>{1, 2, 3}));
}

TEST_F(Deletion, FacesBuiltWithSeparatePointsShareThemAfterTheMerge) {
    // Two squares side by side; the second repeats the shared corners.
    build_part(
        d.doc, 1,
        {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {1, 0, 0}, {2, 0, 0}, {2, 1, 0}, {1, 1, 0}},
        {{1, 2, 3, 4}, {5, 6, 7, -8}},
        {{1, 2, 1, 0},
         {2, 3, 1, 0},
         {3, 4, 1, 0},
         {4, 1, 1, 0},
         {5, 6, 2, 0},
         {6, 7, 2, 0},
         {7, -8, 2, 0},
         {8, 5, 2, 0}});
    build_square(d.doc, 10);
    give_ids(d.doc);
    // The second square's points 5 and 8 repeat points 2 and 3, so part 1 drops to 6 points. Face
    // 2 {5, 6, 7, -8} becomes {2, 5, 6, -3}: 5 goes to 2, 6 and 7 move down one, and 8 goes to 3
    // with its sign kept. Edge 8 (8, 5) therefore starts at 3. The square built after it moves
    // down two, from points 9..12 to 7..10, and keeps the ids set by give_ids (1009 for old point
    // 9).
    doc_part_merge_coincident_points(d.doc, 1, 0);
    EXPECT_EQ(doc_part_point_count(*d, 1), 6);
    EXPECT_EQ(face_entries(*d, 2), (std::vector<int>{2, 5, 6, -3}));
    EXPECT_EQ(edge_start(8), 3);
    // The later part's points are two lower and keep their ids.
    EXPECT_EQ(doc_part_first_point(*d, 2), 7);
    EXPECT_EQ(face_entries(*d, 3), (std::vector<int>{7, 8, 9, 10}));
    EXPECT_EQ(doc_point_id(*d, 0, 7), 1009);
    EXPECT_TRUE(tables_sound(d.doc));
}

TEST_F(Deletion, AnEdgeBetweenCoincidentEndsGoesAndItsFaceLosesTheVertex) {
    build_part(d.doc, 1, {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {1, 1, 0}}, {{1, 2, 3, 4}},
               {{1, 2, 1, 0}, {2, 3, 1, 0}, {3, 4, 1, 0}, {4, 1, 1, 0}});
    give_ids(d.doc);
    // Points 3 and 4 coincide, so edge 3 (3, 4) has equal ends and is removed, and the face loses
    // vertex 4. Old edge 4 (4, 1) becomes edge 3 (3, 1) and keeps its id 2004.
    doc_part_merge_coincident_points(d.doc, 1, 0);
    EXPECT_EQ(doc_point_count(d.doc, -1), 3);
    EXPECT_EQ(doc_edge_count(d.doc, -1), 3);
    EXPECT_EQ(face_entries(*d, 1), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(doc_edge_id(*d, 0, 3), 2004);  // the old edge 4, now (3, 1)
    EXPECT_EQ(edge_start(3), 3);
    EXPECT_TRUE(tables_sound(d.doc));
}

TEST_F(Deletion, ProgressShowsThePointCountAtMultiplesOfFifty) {
    std::vector<Point3> points;
    for (int i = 1; i <= 149; ++i) points.push_back({double(i), 0, 0});
    for (int i = 1; i <= 3; ++i) points.push_back({double(i), 0, 0});
    // Points 150..152 repeat points 1..3, and the edges use them, so the part has edges and is
    // merged down to 149 points. With the last argument 1, one text is recorded and it names 150.
    build_part(d.doc, 1, points, {}, {{150, 4, 0, 0}, {151, 5, 0, 0}, {152, 6, 0, 0}});
    doc_part_merge_coincident_points(d.doc, 1, 1);
    EXPECT_EQ(doc_point_count(d.doc, -1), 149);
    ASSERT_EQ(input_shown_text_count(1), 1);
    EXPECT_STREQ(input_shown_text(1, 1), "Overall number of points: 150");
}

// ---- deleting edge ranges -----------------------------------------------------------

TEST_F(Deletion, EdgeRanges) {
    // Part 1 holds edges 1..2 and part 2 holds edges 3..5.
    build_part(d.doc, 1, {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}}, {{1, 2, 3}},
               {{1, 2, 1, 0}, {2, 3, 1, 0}});
    build_part(d.doc, 1, {{5, 0, 0}, {6, 0, 0}, {6, 1, 0}}, {{1, 2, 3}},
               {{1, 2, 1, 0}, {2, 3, 1, 0}, {3, 1, 1, 0}});
    give_ids(d.doc);
    // A range whose first edge lies past its last, and the range 0..0, both leave all five edges.
    doc_edges_delete_range(d.doc, 5, 4, nullptr);
    doc_edges_delete_range(d.doc, 0, 0, nullptr);
    EXPECT_EQ(doc_edge_count(d.doc, -1), 5);
    // Edge 3 is the second part's first edge: it keeps its two others.
    doc_edges_delete_range(d.doc, 3, 3, nullptr);
    // Old edges 4 and 5 move down to 3 and 4 with their ids, and the emptied slot 5 has its id
    // cleared.
    ASSERT_EQ(doc_edge_count(d.doc, -1), 4);
    EXPECT_EQ(doc_edge_id(*d, 0, 3), 2004);
    EXPECT_EQ(doc_edge_id(*d, 0, 4), 2005);
    EXPECT_EQ(doc_edge_id(*d, 0, 5), 0);  // the freed slot
    EXPECT_EQ(doc_part_first_edge(*d, 2), 3);
    EXPECT_EQ(doc_part_last_edge(*d, 2), 4);
    EXPECT_EQ(doc_part_last_edge(*d, 1), 2);
    EXPECT_TRUE(tables_sound(d.doc));
    // A range ending inside a part and one holding a whole part.
    doc_edges_delete_range(d.doc, 2, 3, nullptr);
    // Range 2..3 takes part 1's last edge and the edge that is now part 2's first, so part 2 keeps
    // one edge, renumbered 2.
    EXPECT_EQ(doc_part_last_edge(*d, 1), 1);
    EXPECT_EQ(doc_part_first_edge(*d, 2), 2);
    EXPECT_EQ(doc_part_last_edge(*d, 2), 2);
    // Removing part 2's only edge leaves the part with no edges.
    doc_edges_delete_range(d.doc, 2, 2, nullptr);
    EXPECT_TRUE(doc_part_has_no_edges(*d, 2));
    EXPECT_TRUE(tables_sound(d.doc));
}

TEST_F(Deletion, AngleDimensionsFollowDeletedEdges) {
    // Two squares, with edges 1..4 and 5..8.
    for (int i = 0; i < 2; ++i) build_square(d.doc, 2.0 * i);
    const int shifted = dim_add(d.doc);
    d->dims.records[shifted].type = 3;
    dim_set_angle_refs(d.doc, shifted, 7, 8, 0);
    const int gone = dim_add(d.doc);
    d->dims.records[gone].type = 3;
    dim_set_angle_refs(d.doc, gone, 1, 2, 0);
    // Removing edges 2 and 3 shifts edges 7 and 8 down to 5 and 6 in the first dimension. The
    // second dimension names edge 2, so it goes; since it is the last record, the count falls
    // below its index.
    doc_edges_delete_range(d.doc, 2, 3, nullptr);
    int a = 0, b = 0;
    dim_get_angle_refs(d.doc, shifted, &a, &b, 0);
    EXPECT_EQ(a, 5);
    EXPECT_EQ(b, 6);
    // The last slot is dropped rather than freed.
    EXPECT_LT(d->dims.count, gone);
}

// ---- deleting parts -----------------------------------------------------------------

TEST_F(Deletion, DeletingTheLastPartsLowersTheCounts) {
    for (int i = 0; i < 4; ++i) build_square(d.doc, 2.0 * i);
    give_ids(d.doc);
    // Four squares of 4 points, 1 face and 4 edges each. Deleting parts 3..4 halves every count,
    // and edge slots 9..16 are zeroed.
    doc_part_range_delete(d.doc, 3, 4, 0, 0, 0, 1);
    EXPECT_EQ(doc_part_count(*d), 2);
    EXPECT_EQ(doc_point_count(d.doc, -1), 8);
    EXPECT_EQ(doc_face_count(d.doc, -1), 2);
    EXPECT_EQ(doc_edge_count(d.doc, -1), 8);
    EXPECT_EQ(doc_face_index_used(d.doc, -1), 8);
    for (int e = 9; e <= 16; ++e) {
        EXPECT_EQ(d->edges.start[e], 0);
        EXPECT_EQ(d->edges.ids[e], 0);
    }
    EXPECT_TRUE(tables_sound(d.doc));
}

TEST_F(Deletion, AListIsDeletedInRunsHighestFirst) {
    for (int i = 0; i < 10; ++i) build_square(d.doc, 2.0 * i);
    give_ids(d.doc);
    IntList list{};
    for (int p : {3, 4, 5, 9}) array_int_append(p, &list);
    // Parts {3, 4, 5, 9} form the runs 3..5 and 9..9. The higher run is deleted first, as the
    // order of the two recorded texts shows.
    EXPECT_EQ(doc_part_list_delete(d.doc, &list, 1, 0, 1), 0);
    array_free(&list);
    ASSERT_EQ(input_shown_text_count(2), 2);
    EXPECT_STREQ(input_shown_text(2, 1), "Delete parts 9 - 9");
    EXPECT_STREQ(input_shown_text(2, 2), "Delete parts 3 - 5");
    EXPECT_STREQ(input_edit_text(), "");
    ASSERT_EQ(doc_part_count(*d), 6);
    // Old parts 1, 2, 6, 7, 8, 10 remain; the old part 6 is now part 3.
    EXPECT_EQ(doc_point_id(*d, 0, doc_part_first_point(*d, 3)), 1000 + 21);
    EXPECT_EQ(d->faces.ids[3], 3006);
    EXPECT_EQ(d->faces.ids[6], 3010);
    EXPECT_EQ(doc_edge_id(*d, 0, 9), 2021);
    EXPECT_TRUE(tables_sound(d.doc));
    IntList none{};
    OwnedDocument empty;
    EXPECT_EQ(doc_part_list_delete(empty.doc, &none, 0, 0, 0), -1);
}

TEST_F(Deletion, APartWithoutFacesEndsARun) {
    build_square(d.doc, 0);
    build_part(d.doc, 1, {{5, 5, 5}, {6, 5, 5}}, {}, {{1, 2, 0, 0}});
    build_square(d.doc, 10);
    build_square(d.doc, 20);
    give_ids(d.doc);
    // Layout: square 1 has points 1..4 and edges 1..4; the faceless part has points 5..6 and edge
    // 5; square 3 has points 7..10, face 2 and edges 6..9; square 4 has points 11..14, face 3 and
    // edges 10..13. Deleting parts 1..3 leaves square 4 renumbered from 1.
    doc_part_range_delete(d.doc, 1, 3, 0, 0, 0, 1);
    ASSERT_EQ(doc_part_count(*d), 1);
    EXPECT_EQ(doc_point_count(d.doc, -1), 4);
    // The remaining part is the old part 4: points 11.., face 3, edges 10...
    EXPECT_EQ(doc_point_id(*d, 0, 1), 1011);
    EXPECT_EQ(d->faces.ids[1], 3003);
    EXPECT_EQ(doc_edge_id(*d, 0, 1), 2010);
    EXPECT_EQ(face_entries(*d, 1), (std::vector<int>{1, 2, 3, 4}));
    EXPECT_TRUE(tables_sound(d.doc));
}

TEST_F(Deletion, KeepGeometryRemovesOnlyThePartEntries) {
    for (int i = 0; i < 3; ++i) build_square(d.doc, 2.0 * i);
    const int third_first_point = doc_part_first_point(*d, 3);
    // This call differs from the others only in its fifth argument: the part entry goes, but its
    // points, face and edges stay, so the old part 3 still starts at point 9.
    doc_part_range_delete(d.doc, 2, 2, 0, 1, 0, 1);
    EXPECT_EQ(doc_part_count(*d), 2);
    EXPECT_EQ(doc_point_count(d.doc, -1), 12);
    EXPECT_EQ(doc_face_count(d.doc, -1), 3);
    EXPECT_EQ(doc_edge_count(d.doc, -1), 12);
    EXPECT_EQ(doc_part_first_point(*d, 2), third_first_point);
}

TEST_F(Deletion, DeletedPartsTakeTheirDimensionsAndShiftTheOthers) {
    for (int i = 0; i < 3; ++i) build_square(d.doc, 2.0 * i);
    const int on_point_above = add_dimension(1, 10);
    const int on_point_inside = add_dimension(1, 6);
    const int on_part_above = add_dimension(2, 3);
    const int on_part_inside = add_dimension(2, 2);
    const int below = add_dimension(1, 2);
    // Part 2 owns points 5..8. Point 10 and part 3 shift down by four and by one; dimensions on
    // point 6 or on part 2 are removed (their type reads -1); point 2 lies below and stays.
    doc_part_range_delete_with_groups(d.doc, 2, 2);
    EXPECT_EQ(d->dims.records[on_point_above].ref1.point, 6);
    EXPECT_EQ(d->dims.records[on_part_above].ref1.part, 2);
    EXPECT_EQ(d->dims.records[below].ref1.point, 2);
    EXPECT_EQ(dim_type(d.doc, on_point_inside, 0), -1);
    EXPECT_EQ(dim_type(d.doc, on_part_inside, 0), -1);
    EXPECT_TRUE(tables_sound(d.doc));
}

TEST_F(Deletion, MovedFacesKeepTheirHatchEntries) {
    for (int i = 0; i < 3; ++i) build_square(d.doc, 2.0 * i);
    ASSERT_EQ(doc_faces_alloc_hatch(d.doc), 0);
    d->faces.hatch[3].hatchKey = 7;
    d->faces.hatch[3].coveringId = 9;
    // Deleting part 1 moves face 3 to slot 2 along with its hatch entry and clears slot 3.
    doc_part_delete(d.doc, 1, 0);
    EXPECT_EQ(d->faces.hatch[2].hatchKey, 7);
    EXPECT_EQ(d->faces.hatch[2].coveringId, 9);
    EXPECT_EQ(d->faces.hatch[3].hatchKey, 0);
}

TEST_F(Deletion, PartsAndGroupsOfDeletedParts) {
    for (int i = 0; i < 3; ++i) build_square(d.doc, 2.0 * i);
    const int first[] = {0, 1};
    const int third[] = {0, 3};
    doc_group_new(d.doc, 1, first);
    doc_group_new(d.doc, 1, third);
    // Slot 0 of each list is unused; the groups hold part 1 and part 3. Deleting part 1 with its
    // groups leaves one group, now number 1, still held by the old part 3.
    doc_part_delete(d.doc, 1, 1);
    EXPECT_EQ(doc_group_count(d.doc, -1), 1);
    EXPECT_EQ(doc_part_group_index(*d, 2), 1);  // the old part 3 kept its group
}

TEST_F(Deletion, EmptiedPointRanges) {
    struct Case {
        int kind, keep, parts_after;
    } cases[] = {{62, 0, 2}, {62, 1, 3}, {1, 0, 3}};
    for (const Case& c : cases) {
        OwnedDocument doc;
        build_square(doc.doc, 0);
        build_part(doc.doc, c.kind, {{5, 5, 5}, {6, 5, 5}}, {}, {});
        build_square(doc.doc, 10);
        // Deletes points 5..6, which are all the points of the middle part. A trace of 620 or 621
        // means kind 62 with keep 0 or 1, and 10 means kind 1. Only kind 62 without keep removes
        // the emptied part.
        doc_point_range_delete(PointRangeDelete{doc.doc, 5, 6, c.keep, 1, 0});
        SCOPED_TRACE(c.kind * 10 + c.keep);
        EXPECT_EQ(doc_part_count(*doc), c.parts_after);
        EXPECT_EQ(doc_point_count(doc.doc, -1), 8);
        // A part kept empty has its first point one past its last (5 and 4).
        if (c.parts_after == 3) {
            EXPECT_EQ(doc_part_first_point(*doc, 2), 5);
            EXPECT_EQ(doc_part_last_point(*doc, 2), 4);
            EXPECT_EQ(doc_part_point_count(*doc, 2), 0);
        }
        EXPECT_EQ(face_entries(*doc, 2), (std::vector<int>{5, 6, 7, 8}));
        EXPECT_TRUE(tables_sound(doc.doc));
    }
}

// ---- clustering ---------------------------------------------------------------------

std::vector<int> cluster(const std::vector<Point3>& points) {
    // The leading 0.0 places point j (from 0) at doubles 3j+1..3j+3.
    std::vector<double> coords{0.0};
    for (const Point3& p : points) coords.insert(coords.end(), {p.x, p.y, p.z});
    std::vector<int> map(points.size(), -1);
    EXPECT_EQ(geom_cluster_points(static_cast<int>(points.size()), coords.data(), map.data(), 1e-5),
              0);
    return map;
}

// Each entry names the smallest index in its cluster, and chains join. In the y case, 0 and
// 0.000018 are 1.8e-5 apart, beyond the 1e-5 tolerance, but each lies 9e-6 from 0.000009, so all
// three join cluster 0.
TEST(PointClusters, ChainsMergeToTheSmallestIndex) {
    EXPECT_EQ(cluster({{0.000008, 0, 0}, {0, 0, 0}, {0.000004, 0, 0}, {1, 0, 0}}),
              (std::vector<int>{0, 0, 0, 3}));
    // The z difference of 0.1 keeps point 1 out of the cluster.
    EXPECT_EQ(cluster({{1, 2, 0}, {1, 2, 0.1}, {1, 2, 0}}), (std::vector<int>{0, 1, 0}));
    EXPECT_EQ(cluster({{3, 0, 0}, {2, 0, 0}, {1, 0, 0}}), (std::vector<int>{0, 1, 2}));
    // Equal x, chain along y.
    EXPECT_EQ(cluster({{5, 0.000009, 0}, {5, 0, 0}, {5, 0.000018, 0}, {5, 0, 1}}),
              (std::vector<int>{0, 0, 0, 3}));
}

TEST_F(Deletion, MergingClusteredPointsOfTheLastPart) {
    build_square(d.doc, 5);
    build_part(d.doc, 1, {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {1, 0, 0.000001}, {0, 1, 0}},
               {{1, 2, 3, 5}, {4, 3, -5}}, {{1, 2, 1, 0}, {4, 3, 2, 0}});
    give_ids(d.doc);
    const int part = 2;
    const int n = doc_part_point_count(*d, part);
    std::vector<int> cmap(static_cast<std::size_t>(n)), pmap(static_cast<std::size_t>(n));
    // The part's point j (from 0) at the doubles 3j+1..3j+3.
    const double* coords = doc_part_points_base(*d, part) + 3;
    ASSERT_EQ(geom_cluster_points(n, coords, cmap.data(), 1e-5), 0);
    // Local points 1 and 3 (from 0) fall in one cluster. pmap gives each local point its new
    // document number: 5, 6, 7, then 6 again, and the last point moves down to 8 while keeping id
    // 1009. Remapping turns face {8, 7, -9} into {6, 7, -8} and edge (8, 7) into one that starts
    // at 6.
    doc_part_merge_points_apply(d.doc, part, cmap.data(), pmap.data());
    doc_part_remap_points(d.doc, part, pmap.data());
    EXPECT_EQ(pmap, (std::vector<int>{5, 6, 7, 6, 8}));
    EXPECT_EQ(doc_point_count(d.doc, -1), 8);
    EXPECT_EQ(doc_point_id(*d, 0, 8), 1009);
    EXPECT_EQ(face_entries(*d, 3), (std::vector<int>{6, 7, -8}));
    EXPECT_EQ(edge_start(6), 6);
    EXPECT_TRUE(tables_sound(d.doc));
}

}  // namespace KV_FILE_ID
