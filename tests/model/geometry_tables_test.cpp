// Geometry tables: growth of points, edges and faces, coordinates through
// the user coordinate system, edge columns and their read rules, face index
// runs and buffers.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <vector>

#include "drawing2d/hatch_styles.h"
#include "foundation/grow_array.h"
#include "model/edge_attributes.h"
#include "tests/model/model_fixture.h"
#include "model/geometry_tables.h"
#include "model/part_table.h"
#include "model/pens.h"

namespace KV_FILE_ID {
using namespace kvtest;

using GeometryTables = ModelTest;

// ---- points ------------------------------------------------------------------------

TEST_F(GeometryTables, PointGrowthKeepsSixFreeNumbersAndGrowsEveryColumn) {
    // Fill to capacity - 6: the next add must not grow.
    ASSERT_EQ(doc_add_point_xyz(d.doc, 0, 1, 2, 3), 1);
    // After the first add the point table has room for 10000, which sets the baseline the growth
    // steps below measure against.
    ASSERT_EQ(d->points.capacity, 10000);
    // Both optional columns (ids and association records) are made here so the test can check that
    // growth carries them along; 0 means success.
    ASSERT_EQ(doc_points_alloc_ids(d.doc), 0);
    ASSERT_EQ(doc_points_alloc_values(d.doc), 0);
    doc_point_set_id(d.doc, 0, 1, 77);
    doc_point_set_assoc_key(d.doc, 0, 1, 5u);
    doc_point_count(d.doc, 10000 - 6);
    // With six free numbers one more point fits without growing, so the need check answers 0.
    EXPECT_EQ(doc_points_need_growth(*d, 1), 0);
    // The add returns the new point's number, 9995, and the capacity stays 10000.
    EXPECT_EQ(doc_add_point_xyz(d.doc, 0, 4, 5, 6), 10000 - 5);
    EXPECT_EQ(d->points.capacity, 10000);
    // Now exactly 5 are free: the table grows by 10000, ids and associations too.
    EXPECT_EQ(doc_points_need_growth(*d, 1), 1);
    // Only five numbers were free, so this add grows the table by 10000 to 20000 before storing
    // point 9996.
    EXPECT_EQ(doc_add_point_xyz(d.doc, 0, 7, 8, 9), 10000 - 4);
    EXPECT_EQ(d->points.capacity, 20000);
    // Values written before the growth must survive the move to the larger block.
    EXPECT_EQ(doc_point_id(*d, 0, 1), 77);
    EXPECT_EQ(doc_point_assoc_key(*d, 0, 1), 5u);
    // Every slot of the new room, 10001..20000, must start as zero in both optional columns, never
    // as leftover heap contents.
    for (int n = 10001; n <= 20000; ++n) {
        ASSERT_EQ(d->points.ids[n], 0) << n;
        ASSERT_EQ(d->points.assoc[n].key, 0u) << n;
        ASSERT_EQ(d->points.assoc[n].type, 0) << n;
    }
    // The new point's optional columns are cleared.
    EXPECT_EQ(doc_point_id(*d, 0, 10000 - 4), 0);
}

// Coordinates are one flat array with point n's axis a at index 3*n + a, so point 2 fills c[7],
// c[8] and c[9].
TEST_F(GeometryTables, PointCoordinatesLayoutAndAxes) {
    doc_add_point_xyz(d.doc, 0, 1, 2, 3);
    doc_add_point_xyz(d.doc, 0, 4, 5, 6);
    const double* c = doc_point_coordinates(*d);
    EXPECT_EQ(c[3 * 2 + 1], 4);
    EXPECT_EQ(c[3 * 2 + 2], 5);
    EXPECT_EQ(c[3 * 2 + 3], 6);
    // Axes 1..3 are x, y and z; the cases with 0, 4 and -1 check that any other axis reads 0 and
    // does not index outside the point.
    struct Case {
        int axis;
        double want;
    } cases[] = {{1, 4}, {2, 5}, {3, 6}, {0, 0}, {4, 0}, {-1, 0}};
    for (const Case& k : cases) EXPECT_EQ(doc_point_coordinate(*d, 0, 2, k.axis), k.want) << k.axis;
    // The write to axis 4 is ignored, and the checks on axes 2 and 3 below show its neighbours
    // were not overwritten.
    doc_set_point_coordinate(d.doc, 0, 2, 4, 99);  // no such axis: nothing changes
    doc_set_point_coordinate(d.doc, 0, 2, 2, 50);
    EXPECT_EQ(doc_point_coordinate(*d, 0, 2, 2), 50);
    EXPECT_EQ(doc_point_coordinate(*d, 0, 2, 3), 6);
}

// Point numbers must lie from 1 up to the capacity; each case here lies outside that range.
TEST_F(GeometryTables, PointNumbersOutsideTheRoomReadZeroAndWriteNothing) {
    doc_add_point_xyz(d.doc, 0, 1, 2, 3);
    double x = 9, y = 9, z = 9;
    for (int n : {0, -1, d->points.capacity + 1, 1 << 30}) {
        // x, y and z start at 9, so their sum of 0 proves that the read wrote zeros into them
        // rather than leaving them untouched.
        doc_point(*d, 0, n, &x, &y, &z);
        EXPECT_EQ(x + y + z, 0) << n;
        doc_set_point_raw(d.doc, 0, n, 1, 1, 1);  // must not write outside
        EXPECT_EQ(doc_point_coordinate(*d, 0, n, 1), 0) << n;
        EXPECT_EQ(doc_point_id(*d, 0, n), 0);
    }
}

// The fixture's quarter turn maps (1, 2, 3) to (-2, 1, 3). Adding an origin of (10, 20, 30) gives
// the world point (8, 21, 33) checked below.
TEST_F(GeometryTables, UserCoordinatesGoInAsWorldAndComeBack) {
    set_ucs_quarter_turn(d.doc);
    // The last argument 1 marks the input as user coordinates, so the point is converted to world
    // coordinates before it is stored.
    const int n = doc_add_point(d.doc, 0, 1, 2, 3, 1);
    // Stored in world coordinates: rotation (1, 2, 3) -> (-2, 1, 3), plus origin.
    double x, y, z;
    doc_point(*d, 0, n, &x, &y, &z);
    EXPECT_DOUBLE_EQ(x, 8);
    EXPECT_DOUBLE_EQ(y, 21);
    EXPECT_DOUBLE_EQ(z, 33);
    // doc_point_ucs applies the inverse transform and gives back the original (1, 2, 3).
    doc_point_ucs(*d, 0, -n, &x, &y, &z);  // sign ignored
    EXPECT_DOUBLE_EQ(x, 1);
    EXPECT_DOUBLE_EQ(y, 2);
    EXPECT_DOUBLE_EQ(z, 3);
    EXPECT_DOUBLE_EQ(doc_point_coordinate_ucs(*d, 0, n, 2), 2);
    // An axis outside 1..3 reads 0 in user coordinates too.
    EXPECT_EQ(doc_point_coordinate_ucs(*d, 0, n, 4), 0);
    // Without the flag the values are stored as they are.
    doc_set_point(d.doc, 0, n, 1, 2, 3, 0);
    EXPECT_EQ(doc_point_coordinate(*d, 0, n, 1), 1);
    // Off again: user coordinates are world coordinates.
    input_ucs_enabled(d.doc, 0);
    // With user input switched off, the point reads back as stored, with no transform applied.
    doc_point_ucs(*d, 0, n, &x, &y, &z);
    EXPECT_EQ(x, 1);
    // The list is 1-based with a count of 2, so list[0] is never read and -n names the same point
    // as n.
    int list[3] = {0, n, -n};
    double out[10] = {};
    // The output uses the coordinate layout, 3*i + axis, so entry 1 fills out[4..6] and entry 2
    // fills out[7..9].
    doc_points_ucs(*d, 2, list, out);
    EXPECT_EQ(out[4], 1);
    EXPECT_EQ(out[9], 3);
}

// section_model_changed(0) clears the flag and -1 only reads it. Every coordinate write and every
// appended edge must set the flag again.
TEST_F(GeometryTables, EveryCoordinateWriteAndAppendedEdgeMarksTheSectionGenerator) {
    struct Step {
        const char* what;
        // A plain function pointer works here because none of the lambdas capture anything.
        void (*run)(Document*);
    } steps[] = {
        {"add point", [](Document* doc) { doc_add_point_xyz(doc, 0, 1, 1, 1); }},
        {"set point", [](Document* doc) { doc_set_point(doc, 0, 1, 2, 2, 2, 0); }},
        {"set raw", [](Document* doc) { doc_set_point_raw(doc, 0, 1, 3, 3, 3); }},
        {"set coordinate", [](Document* doc) { doc_set_point_coordinate(doc, 0, 1, 1, 4); }},
        {"copy point", [](Document* doc) { doc_copy_point(doc, 1, 1, 0); }},
        {"add edge", [](Document* doc) { doc_add_edge_simple(doc, 0, 1, 1, 0, 0); }},
    };
    // The flag is cleared before each step, so each expectation is charged to that one step alone.
    for (const Step& s : steps) {
        section_model_changed(0);
        s.run(d.doc);
        EXPECT_EQ(section_model_changed(-1), 1) << s.what;
    }
}

// Points 2 and 3 exist only as copy targets. The call's arguments are target, source and the flag
// that also copies the id and association.
TEST_F(GeometryTables, CopyPointTakesIdAndAssociationOnlyWithTheFlag) {
    doc_add_point_xyz(d.doc, 0, 1, 2, 3);
    doc_add_point_xyz(d.doc, 0, 0, 0, 0);
    doc_add_point_xyz(d.doc, 0, 0, 0, 0);
    doc_points_alloc_ids(d.doc);
    doc_points_alloc_values(d.doc);
    doc_point_set_id(d.doc, 0, 1, 42);
    doc_point_set_assoc_key(d.doc, 0, 1, 7u);
    doc_point_set_assoc_type(d.doc, 0, 1, 2);
    // Flag 0 copies only the coordinates, so point 2 keeps id 0.
    doc_copy_point(d.doc, 2, 1, 0);
    // Flag 1 also copies id 42 and the association key and type.
    doc_copy_point(d.doc, 3, 1, 1);
    EXPECT_EQ(doc_point_coordinate(*d, 0, 2, 3), 3);
    EXPECT_EQ(doc_point_id(*d, 0, 2), 0);
    EXPECT_EQ(doc_point_id(*d, 0, 3), 42);
    EXPECT_EQ(doc_point_assoc_key(*d, 0, 3), 7u);
    EXPECT_EQ(doc_point_assoc_type(*d, 0, 3), 2);
}

// No id or association column was made, so the setters store nothing and the getters read 0.
TEST_F(GeometryTables, OptionalPointColumnsAbsentReadZero) {
    doc_add_point_xyz(d.doc, 0, 1, 2, 3);
    doc_point_set_id(d.doc, 0, 1, 5);
    doc_point_set_assoc_key(d.doc, 0, 1, 5u);
    EXPECT_EQ(doc_point_id(*d, 0, 1), 0);
    EXPECT_EQ(doc_point_assoc_key(*d, 0, 1), 0u);
    EXPECT_EQ(doc_point_assoc_type(*d, 0, 1), 0);
}

// doc_alloc_points sizes the table to the stored count, 7, in the way a table is sized for
// reading.
TEST_F(GeometryTables, AllocPointsForAStoredCount) {
    d->points.count = 7;
    ASSERT_EQ(doc_alloc_points(d.doc), 0);
    EXPECT_EQ(d->points.capacity, 7);
    // Room for capacity + 5 numbers, zeroed.
    for (int i = 0; i <= 3 * 12 + 3; ++i) ASSERT_EQ(d->points.coords[i], 0.0);
    // Edges are sized the same way. start[5], one past the count, must also read 0.
    d->edges.count = 4;
    ASSERT_EQ(doc_alloc_edges(d.doc), 0);
    EXPECT_EQ(d->edges.capacity, 4);
    EXPECT_EQ(d->edges.start[5], 0);
    // Appending after a read grows the reader's blocks.
    EXPECT_EQ(doc_add_edge_simple(d.doc, 0, 1, 2, 0, 0), 5);
    EXPECT_EQ(d->edges.capacity, 10004);
}

// Count 0 checks an empty table, and 300000 checks a block large enough to come straight from the
// heap.
TEST_F(GeometryTables, TablesForAReaderHaveZeroWhereTheReadDoesNotWrite) {
    // A reader writes points and edges 1..count, then has entry 0 and the
    // room beyond the count set: they read as zero, as in a table made by
    // doc_alloc_points, and the values read stay.
    for (const int count : {0, 1, 7, 300000}) {
        SCOPED_TRACE(count);
        Document doc{};
        doc.points.count = count;
        // A local Document is used, without the fixture, so its tables are freed by hand at the
        // end of each loop pass.
        ASSERT_EQ(doc_alloc_points_for_reading(&doc), 0);
        EXPECT_EQ(doc.points.capacity, count);
        // What the heap left there, as a block used before may hold it.
        std::fill_n(doc.points.coords, 3 * (count + 6) + 1, -7.0);
        // Indices 4..3*count + 3 are exactly points 1..count, the part a reader writes.
        for (int i = 4; i < 3 * count + 4; ++i) doc.points.coords[i] = 1.0;
        // set_unread zeroes indices 0..3 and everything past the last read point, and it leaves
        // the read values as they are.
        doc_points_set_unread(&doc);
        for (int i = 0; i < 4; ++i) EXPECT_EQ(doc.points.coords[i], 0.0);
        for (int i = 4; i < 3 * count + 4; ++i) ASSERT_EQ(doc.points.coords[i], 1.0) << i;
        for (int i = 3 * count + 4; i < 3 * (count + 6) + 1; ++i)
            ASSERT_EQ(doc.points.coords[i], 0.0) << i;
        doc.edges.count = count;
        ASSERT_EQ(doc_alloc_edges_for_reading(&doc), 0);
        EXPECT_EQ(doc.edges.capacity, count);
        // Each of the six edge columns has at least count + 2 ints, so slot 0 and slot count + 1
        // exist to be cleared.
        for (int* column : {doc.edges.start, doc.edges.end, doc.edges.face1, doc.edges.face2,
                            doc.edges.pen, doc.edges.linetype}) {
            std::fill_n(column, count + 2, -7);
            for (int e = 1; e <= count; ++e) column[e] = e;
        }
        doc_edges_set_unread(&doc);
        for (int* column : {doc.edges.start, doc.edges.end, doc.edges.face1, doc.edges.face2,
                            doc.edges.pen, doc.edges.linetype}) {
            EXPECT_EQ(column[0], 0);
            EXPECT_EQ(column[count + 1], 0);
            for (int e = 1; e <= count; ++e) ASSERT_EQ(column[e], e);
        }
        // The table-level free functions are used because this Document is not owned by the
        // fixture.
        doc_free_points(&doc.points);
        doc_free_edges(&doc.edges);
    }
    Document doc{};
    // 3 * 2.1e9 coordinates is beyond the int range, so the allocation must fail with -1 and leave
    // the pointer null.
    doc.points.count = 2'100'000'000;
    EXPECT_EQ(doc_alloc_points_for_reading(&doc), -1);
    EXPECT_EQ(doc.points.coords, nullptr);
    // A negative count is refused the same way.
    doc.edges.count = -1;
    EXPECT_EQ(doc_alloc_edges_for_reading(&doc), -1);
    EXPECT_EQ(doc.edges.start, nullptr);
}

// ---- edges -------------------------------------------------------------------------

TEST_F(GeometryTables, HalfSetFacePairShowsTheInternalErrorBoxOnce) {
    const int e = doc_add_edge_simple(d.doc, 0, 1, 2, 0, 0);
    // The test platform records message boxes instead of showing them. The list is cleared so only
    // this test's boxes are counted.
    platform_message_box_clear_shown();
    // face1 0 with face2 5 is half of a face pair. This is the case that raises the internal error
    // box.
    doc_set_edge_default_attributes(d.doc, 0, e, 1, 2, 0, 5, 1, 1);
    ASSERT_EQ(platform_message_box_shown().size(), 1u);
    EXPECT_NE(platform_message_box_shown()[0].text.find("Fehlerquelle"), std::string::npos);
    EXPECT_EQ(platform_message_box_shown()[0].title, "KAVRO");
    // A second half-set pair on the same edge, and doc_edge_set_faces with the same pattern, add
    // no second box.
    doc_set_edge_default_attributes(d.doc, 0, e, 1, 2, 0, 6, 1, 1);
    doc_edge_set_faces(d.doc, 0, e, 0, 7);
    EXPECT_EQ(platform_message_box_shown().size(), 1u);
    int f1, f2;
    // The faces are still stored exactly as given, 0 and 7, despite the error.
    doc_edge_faces(*d, 0, e, &f1, &f2);
    EXPECT_EQ(f1, 0);
    EXPECT_EQ(f2, 7);
}

// A full edge set through doc_set_edge_default_attributes must not keep the old edge's id or
// association record.
TEST_F(GeometryTables, SetEdgeClearsIdAndAssociation) {
    const int e = doc_add_edge_simple(d.doc, 0, 1, 2, 1, 0);
    doc_edges_alloc_ids(d.doc);
    doc_edges_alloc_values(d.doc);
    // The columns are written directly so that the setter is the only thing that could clear them.
    d->edges.ids[e] = 99;
    d->edges.assoc[e] = AssocRecord{3, 1};
    EXPECT_EQ(doc_edge_id(*d, 0, e), 99);
    doc_set_edge_default_attributes(d.doc, 0, e, 1, 2, 1, 0, 1, 1);
    EXPECT_EQ(doc_edge_id(*d, 0, e), 0);
    EXPECT_EQ(d->edges.assoc[e].key, 0u);
}

TEST_F(GeometryTables, LineTypeAndPenRules) {
    // The current line type and pen are taken by any add or set that does not give a usable value.
    doc_set_current_linetype(d.doc, 7);
    doc_set_current_pen(d.doc, 4);
    const int e = doc_add_edge_simple(d.doc, 0, 1, 2, 1, 0);
    int lt, pen;
    doc_edge_pen_linetype(*d, 0, e, &lt, &pen);
    EXPECT_EQ(lt, 7);  // 0 means the current ones
    EXPECT_EQ(pen, 4);
    struct Case {
        int given, want;
    } cases[] = {{0, 7}, {25, 7}, {3, 3}, {20, 20}, {21, 7}};
    for (const Case& k : cases) {
        doc_edge_set_linetype(d.doc, 0, e, k.given);
        EXPECT_EQ(doc_edge_linetype(*d, 0, e), k.want) << k.given;
    }
    // Stored values outside the ranges read as 1.
    d->edges.pen[e] = 12;
    d->edges.linetype[e] = -3;
    doc_edge_pen_linetype(*d, 0, e, &lt, &pen);
    EXPECT_EQ(pen, 1);
    EXPECT_EQ(lt, 1);
    EXPECT_EQ(doc_edge_linetype(*d, 0, e), 1);
    // Edges below 1 read 1, 1.
    doc_edge_pen_linetype(*d, 0, 0, &lt, &pen);
    EXPECT_EQ(lt + pen, 2);
    // Beyond the count nothing is stored.
    EXPECT_EQ(doc_edge_set_linetype_pen(d.doc, 0, e + 1, 5, 0), 4);
    EXPECT_EQ(d->edges.linetype[e + 1], 0);
    EXPECT_EQ(d->edges.pen[e + 1], 0);
}

// Edges appended as a run take what edge-by-edge adds give them: points
// moved away from 0 with their signs, faces other than 0 moved, line types
// and pens of 0 (line types above 20) the current ones, ids cleared. A run
// with an edge that needs more, or a Document keeping edge attributes or
// short of room, appends nothing.
TEST_F(GeometryTables, EdgeRunsAppendAsEdgeByEdgeAddsDo) {
    // The source table builds the three edges that become the run. The per-edge adds apply their
    // usual rules to them first.
    OwnedDocument source;
    struct Edge {
        int start, end, face1, face2, linetype, pen;
    } const edges[] = {{1, -2, 1, 2, 3, 5}, {-3, 4, 2, 0, 0, 0}, {5, 6, 0, 0, 25, 20}};
    for (const Edge& e : edges)
        doc_add_edge(source.doc, 0, e.start, e.end, e.face1, e.face2, e.linetype, e.pen);
    // Stored as read, past the adder's rules.
    source->edges.linetype[3] = 25;
    // Both targets start with current line type 7 and pen 4, and one edge whose id is 9.
    auto make = [](OwnedDocument& t) {
        doc_set_current_linetype(t.doc, 7);
        doc_set_current_pen(t.doc, 4);
        doc_add_edge(t.doc, 0, 1, 2, 1, 0, 1, 1);
        ASSERT_EQ(doc_edges_alloc_ids(t.doc), 0);
        t->edges.ids[1] = 9;
        // The growth gives the run free slots. The stale ids written next land exactly in slots 2
        // and 3, where the run's edges will go.
        ASSERT_EQ(doc_grow_edges(t.doc, 20), 0);
        t->edges.ids[2] = t->edges.ids[3] = 77;  // stale words the run must clear
    };
    OwnedDocument one_by_one, run;
    make(one_by_one);
    make(run);
    for (int i = 1; i <= 3; ++i) {
        const EdgeTable& s = source->edges;
        // Zero stays zero, and any other value moves away from zero keeping its sign. With a shift
        // of 10, -3 becomes -13 and 4 becomes 14.
        auto shifted = [](int v, int by) { return v == 0 ? 0 : v > 0 ? v + by : v - by; };
        doc_add_edge_with_attributes(one_by_one.doc, shifted(s.start[i], 10), shifted(s.end[i], 10),
                                     s.face1[i] ? s.face1[i] + 5 : 0,
                                     s.face2[i] ? s.face2[i] + 5 : 0, s.linetype[i], s.pen[i],
                                     nullptr);
    }
    // The arguments are the target, the source table, 3 edges, a point shift of 10 and a face
    // shift of 5. The call returns the number of edges appended.
    ASSERT_EQ(doc_append_edges_shifted(run.doc, source->edges, 3, 10, 5), 3);
    ASSERT_EQ(run->edges.count, one_by_one->edges.count);
    // Edges 1..4 are compared, including edge 1, which keeps id 9, and the run's ids, which must
    // be cleared.
    for (int e = 1; e <= 4; ++e) {
        SCOPED_TRACE(e);
        const EdgeTable &a = run->edges, &b = one_by_one->edges;
        EXPECT_EQ(a.start[e], b.start[e]);
        EXPECT_EQ(a.end[e], b.end[e]);
        EXPECT_EQ(a.face1[e], b.face1[e]);
        EXPECT_EQ(a.face2[e], b.face2[e]);
        EXPECT_EQ(a.linetype[e], b.linetype[e]);
        EXPECT_EQ(a.pen[e], b.pen[e]);
        EXPECT_EQ(a.ids[e], b.ids[e]);
    }
    // Source edge 1 (1, -2) lands as edge 2: 1 + 10 = 11 and -2 - 10 = -12.
    EXPECT_EQ(run->edges.start[2], 11);
    EXPECT_EQ(run->edges.end[2], -12);
    // Source edge 3 had line type 25, which lands as the target's current line type, 7.
    EXPECT_EQ(run->edges.linetype[4], 7);

    struct Refusal {
        const char* name;
        std::function<void(OwnedDocument&, OwnedDocument&)> make;
    } const refusals[] = {
        {"line type 20", [](OwnedDocument& s, OwnedDocument&) { s->edges.linetype[2] = 20; }},
        {"a second face alone",
         [](OwnedDocument& s, OwnedDocument&) {
             // face1 0 with face2 3 is the half-set pair that the per-edge setter reports as an
             // error.
             s->edges.face1[1] = 0;
             s->edges.face2[1] = 3;
         }},
        {"edge attributes kept",
         [](OwnedDocument&, OwnedDocument& t) { ASSERT_EQ(doc_edges_alloc_attributes(t.doc), 0); }},
        {"no room without growing",
         [](OwnedDocument&, OwnedDocument& t) {
             while (t->edges.count + 8 < t->edges.capacity) doc_append_edge(t.doc);
         }},
    };
    // Each refusal starts from fresh documents, so only the one change made by that case differs
    // from the successful run.
    for (const Refusal& k : refusals) {
        SCOPED_TRACE(k.name);
        OwnedDocument s, t;
        for (const Edge& e : edges)
            doc_add_edge(s.doc, 0, e.start, e.end, e.face1, e.face2, e.linetype, e.pen);
        // make also grows the target, so any refusal comes from the case's change and not from a
        // lack of room.
        make(t);
        k.make(s, t);
        const int count = t->edges.count;
        // A refused run appends nothing at all, and it reports 0 rather than a partial count.
        EXPECT_EQ(doc_append_edges_shifted(t.doc, s->edges, 3, 10, 5), 0);
        EXPECT_EQ(t->edges.count, count);
    }
}

// The draw class depends on the signs of the two ends and on whether face2 is set.
// doc_edge_is_hard depends only on the start being positive.
TEST_F(GeometryTables, DrawClassFromTheSignsOfTheEnds) {
    struct Case {
        int start, end, face2, want;
    } cases[] = {
        {-5, 7, 0, 2}, {-5, 7, 3, 1}, {-5, -7, 0, 0}, {5, -7, 3, 2}, {5, 7, 3, 2},
    };
    for (const Case& k : cases) {
        const int e = doc_add_edge_simple(d.doc, 0, k.start, k.end, 1, k.face2);
        EXPECT_EQ(doc_edge_draw_class(*d, 0, e), k.want) << k.start << " " << k.end;
        EXPECT_EQ(doc_edge_is_hard(*d, 0, e), k.start > 0 ? 1 : 0);
    }
    // Edge numbers 0 and -1 read draw class 0.
    EXPECT_EQ(doc_edge_draw_class(*d, 0, 0), 0);
    EXPECT_EQ(doc_edge_draw_class(*d, 0, -1), 0);
}

TEST_F(GeometryTables, EdgeGettersMagnitudesSignsAndAbsentRecords) {
    // The add stores the signed ends -3 and 4, with faces 1 and 2, line type 5 and pen 6.
    const int e = doc_add_edge(d.doc, 0, -3, 4, 1, 2, 5, 6);
    int s = 11, t = 11, f1 = 11, f2 = 11, lt = 11, pen = 11;
    EdgeAttributes a;
    // The 0x5A fill makes any field the getter leaves unwritten visible in the checks.
    std::memset(&a, 0x5A, sizeof a);
    // doc_edge_get_all reports the ends as magnitudes, so -3 comes back as 3.
    doc_edge_get_all(*d, 0, e, &s, &t, &f1, &f2, &lt, &pen, &a);
    EXPECT_EQ(s, 3);
    EXPECT_EQ(t, 4);
    EXPECT_EQ(f1, 1);
    EXPECT_EQ(f2, 2);
    EXPECT_EQ(lt, 5);
    EXPECT_EQ(pen, 6);
    EXPECT_EQ(a.banding_present, 0);  // cleared: no attribute column
    EXPECT_EQ(a.router_int2, 0);
    // doc_edge_get_all_signed returns the ends with their stored signs.
    doc_edge_get_all_signed(*d, 0, e, &s, &t, &f1, &f2, &lt, &pen, &a);
    EXPECT_EQ(s, -3);
    // Below 1: signed ends untouched, magnitudes and faces 0.
    s = t = 11;
    // For edge 0 the signed getter leaves its outputs alone, while the unsigned getter below
    // writes zeros.
    doc_edge_points_signed(*d, 0, 0, &s, &t);
    EXPECT_EQ(s, 11);
    doc_edge_points(*d, 0, 0, &s, &t);
    EXPECT_EQ(s + t, 0);
    // With the column: new edges carry the empty record.
    ASSERT_EQ(doc_edges_alloc_attributes(d.doc), 0);
    const int e2 = doc_add_edge_simple(d.doc, 0, 1, 2, 1, 0);
    doc_edge_attributes(*d, 0, e2, &a);
    EXPECT_EQ(a.router_int2, -1);
    EdgeAttributes banded = doc_edge_attributes_empty();
    banded.banding_present = 1;
    std::strcpy(banded.banding_text, "ABS 2mm");
    // This add takes no part argument. The attribute record passed in is stored with the edge.
    const int e3 = doc_add_edge_with_attributes(d.doc, 2, 3, 1, 0, 1, 1, &banded);
    doc_edge_attributes(*d, 0, e3, &a);
    EXPECT_STREQ(a.banding_text, "ABS 2mm");
}

TEST_F(GeometryTables, DisplayPenLineTypeForRoutedAndBandedEdges) {
    // Defaults are set first so that every display setting starts from a known state.
    doc_set_defaults(d.doc);
    ASSERT_EQ(doc_edges_alloc_attributes(d.doc), 0);
    EdgeAttributes routed = doc_edge_attributes_empty();
    routed.router_value = 3.5;
    EdgeAttributes banded = doc_edge_attributes_empty();
    banded.banding_present = 1;
    const int plain = doc_add_edge(d.doc, 0, 1, 2, 1, 0, 4, 2);
    const int er = doc_add_edge_with_attributes(d.doc, 1, 2, 1, 0, 4, 2, &routed);
    const int eb = doc_add_edge_with_attributes(d.doc, 1, 2, 1, 0, 4, 2, &banded);

    // Each case sets the two attribute settings and the display switch, then reads the display
    // line type and the special flag for one edge.
    struct Case {
        const char* what;
        int mill, band, display, edge, want_lt, want_special;
    } cases[] = {
        {"switches off", 0, 0, 1, er, 4, 0}, {"display off", 1, 1, 0, er, 4, 0},
        {"routed", 1, 1, 1, er, 25, 1},      {"banded", 1, 1, 1, eb, 37, 1},
        {"plain", 1, 1, 1, plain, 4, 0},     {"routed, milling setting off", 0, 1, 1, er, 4, 0},
    };
    for (const Case& k : cases) {
        d->settings.Zeige_fraesattribute = k.mill;
        d->settings.Zeige_kantenattribute = k.band;
        doc_edge_attributes_display(d.doc, k.display);
        int lt = 0, pen = 0, copy = 0, special = -1;
        doc_edge_display_pen_linetype(*d, 0, k.edge, &lt, &pen, &copy, &special);
        EXPECT_EQ(lt, k.want_lt) << k.what;
        EXPECT_EQ(special, k.want_special) << k.what;
        // copy is the stored line type, 4, in every case, and the pen stays 2 whatever is shown.
        EXPECT_EQ(copy, 4) << k.what;  // the copy keeps the stored line type
        EXPECT_EQ(pen, 2) << k.what;
    }
    // Null outputs are allowed.
    int lt, pen;
    // copy and special may be null, and the display line type is still returned.
    doc_edge_display_pen_linetype(*d, 0, eb, &lt, &pen, nullptr, nullptr);
    EXPECT_EQ(lt, 37);
}

TEST_F(GeometryTables, EdgeGrowthKeepsSixFreeAndZeroesOptionalColumns) {
    doc_add_edge_simple(d.doc, 0, 1, 2, 1, 0);
    ASSERT_EQ(doc_edges_alloc_ids(d.doc), 0);
    ASSERT_EQ(d->edges.capacity, 10000);
    // Edges follow the same rule as points. With 10000 - 6 edges, one more add fits, and the add
    // after that grows by 10000.
    doc_edge_count(d.doc, 10000 - 6);
    doc_add_edge_simple(d.doc, 0, 1, 2, 1, 0);
    EXPECT_EQ(doc_edge_capacity(d.doc, -1), 10000);
    doc_add_edge_simple(d.doc, 0, 1, 2, 1, 0);
    EXPECT_EQ(doc_edge_capacity(d.doc, -1), 20000);
    // The ids column grows with the table, and its new room is zeroed.
    for (int e = 10001; e <= 20000; ++e) ASSERT_EQ(d->edges.ids[e], 0);
}

// Growth for a run of appends leaves the run's slots to the appends: the rest
// of the new room is zero at once, and what the appends left of the run is
// zero once the room is cleared.
TEST_F(GeometryTables, EdgeGrowthForARunLeavesNoStaleSlotsOnceCleared) {
    doc_add_edge_simple(d.doc, 0, 1, 2, 1, 0);
    ASSERT_EQ(doc_edges_alloc_ids(d.doc), 0);
    // The same capacity-minus-six start as above means a run of 5000 appends will need growth.
    const int capacity = d->edges.capacity;
    doc_edge_count(d.doc, capacity - 6);
    const int count = d->edges.count;
    // The arguments are the current capacity and the run length, 5000. The table doubles, and the
    // run's slots, count + 1 .. count + 5000, are not written.
    ASSERT_EQ(doc_grow_edges_unwritten(d.doc, capacity, 5000), 0);
    ASSERT_EQ(d->edges.capacity, 2 * capacity);
    EdgeTable& t = d->edges;
    int stale = 0;
    for (int* column : {t.start, t.end, t.face1, t.face2, t.pen, t.linetype}) {
        // The run's slots beyond the old room hold whatever the heap held.
        for (int e = capacity + 2; e <= count + 5000; ++e) column[e] = -9;
        // Past the run, slots up to capacity + 3 must already be zero.
        for (int e = count + 5001; e <= t.capacity + 3; ++e) stale += column[e] != 0;
    }
    // The ids column is zeroed across the whole new room, including the run's slots.
    for (int e = capacity + 1; e <= t.capacity; ++e) stale += t.ids[e] != 0;
    EXPECT_EQ(stale, 0);
    // Fewer appends than the run's room, then the room cleared.
    for (int k = 0; k < 3; ++k) doc_add_edge_simple(d.doc, 0, 2, 3, 1, 0);
    doc_edges_set_unread(d.doc);
    EXPECT_EQ(t.count, count + 3);
    EXPECT_EQ(t.start[count + 3], 2);
    for (int* column : {t.start, t.end, t.face1, t.face2, t.pen, t.linetype})
        for (int e = t.count + 1; e <= t.capacity + 1; ++e) stale += column[e] != 0;
    EXPECT_EQ(stale, 0);
}

// ---- faces -------------------------------------------------------------------------

TEST_F(GeometryTables, AddFaceGrowsFullTablesFirst) {
    const int quad[5] = {0, 1, 2, 3, 4};
    // After the first face, the face table holds 10000 and the index array 80000.
    ASSERT_EQ(doc_add_face(d.doc, 0, 4, quad), 1);
    EXPECT_EQ(doc_face_capacity(d.doc, -1), 10000);
    EXPECT_EQ(doc_face_index_capacity(d.doc, -1), 80000);
    // Count 94, capacity 99: the face table grows by 10000 before adding.
    doc_face_capacity(d.doc, -1);
    // Count 94 with capacity 99 leaves five free slots. That triggers growth, 99 + 10000 = 10099,
    // before face 95 is stored.
    d->faces.count = 94;
    d->faces.capacity = 99;
    ASSERT_EQ(doc_add_face(d.doc, 0, 4, quad), 95);
    EXPECT_EQ(d->faces.capacity, 10099);
    // The index array grows by 8 x max(10000, its capacity).
    d->faces.index_used = d->faces.index_capacity - 4;
    ASSERT_EQ(doc_add_face(d.doc, 0, 4, quad), 96);
    EXPECT_EQ(d->faces.index_capacity, 80000 + 8 * 80000);
    EXPECT_EQ(doc_face_index_count(*d, 0, 96), 4);
    // Face 96's run starts at 80000 - 4 + 1 = 79997 and ends at 80000, which is the new used
    // count.
    EXPECT_EQ(doc_face_index_start(*d, 0, 96), 80000 - 4 + 1);
    EXPECT_EQ(doc_face_index_used(d.doc, -1), 80000);
}

TEST_F(GeometryTables, LongRunsOfAddsKeepEveryElementAcrossLargeGrowths) {
    // Enough faces and points that the tables move to fresh large blocks
    // several times (the index array past 720000 entries): every face and
    // point added before a move reads back unchanged after it.
    constexpr int kFaces = 200000;
    for (int f = 1; f <= kFaces; ++f) {
        // Every fifth face has three indices and the rest have four: 160000 * 4 + 40000 * 3 =
        // 760000 entries in all.
        const int n = f % 5 == 0 ? 3 : 4;
        // The list is 1-based. Entry 4, 7, is only used by faces with four indices.
        const int list[5] = {0, f, -f, 2 * f, 7};
        ASSERT_EQ(doc_add_face(d.doc, 0, n, list), f);
        ASSERT_EQ(doc_add_point_xyz(d.doc, 0, f, -f, 0.5 * f), f);
    }
    // 760000 entries pass 80000 and then 720000, so the array grows twice: 80000 + 640000 +
    // 5760000.
    EXPECT_EQ(d->faces.index_capacity, 80000 + 8 * 80000 + 8 * 720000);
    int at = 1;
    for (int f = 1; f <= kFaces; ++f) {
        const int n = f % 5 == 0 ? 3 : 4;
        ASSERT_EQ(doc_face_index_count(*d, 0, f), n) << f;
        // Runs lie back to back in the order the faces were added, so each start is the previous
        // start plus the previous count.
        ASSERT_EQ(doc_face_index_start(*d, 0, f), at) << f;
        const int* run = doc_face_index_list(*d, 0, f);
        const int want[4] = {f, -f, 2 * f, 7};
        ASSERT_TRUE(std::equal(run, run + n, want)) << f;
        at += n;
        Point3 p{};
        doc_point_xyz(*d, 0, f, &p);
        ASSERT_TRUE(p.x == f && p.y == -f && p.z == 0.5 * f) << f;
    }
}

TEST_F(GeometryTables, FaceRunsAndNewFacesClearTheirHatchEntry) {
    const int tri[4] = {0, 5, 6, -7};
    const int quad[5] = {0, 1, 2, 3, 4};
    doc_add_face(d.doc, 0, 3, tri);
    // The hatch column is made after face 1, and slot 2, which is still free, is dirtied to stand
    // in for leftover data.
    ASSERT_EQ(doc_faces_alloc_hatch(d.doc), 0);
    d->faces.hatch[2].hatchKey = 9;  // left over in a free slot
    // Adding face 2 must zero its hatch entry before use.
    doc_add_face(d.doc, 0, 4, quad);
    EXPECT_EQ(d->faces.hatch[2].hatchKey, 0);
    int count = 0;
    const int* run = doc_face_index_list_and_count(*d, 0, 2, &count);
    ASSERT_NE(run, nullptr);
    // Face 2's run reads back as the quad's entries 1..4.
    EXPECT_EQ(std::vector<int>(run, run + count), (std::vector<int>{1, 2, 3, 4}));
    int buf[6] = {};
    // The copy is 1-based, so the triangle's third index, -7, lands in buf[3].
    doc_face_copy_indices(*d, 0, 1, &count, buf);
    EXPECT_EQ(count, 3);
    EXPECT_EQ(buf[3], -7);
    doc_face_copy_indices(*d, 0, 1, &count, nullptr);  // count only
    EXPECT_EQ(count, 3);
    // Face 1 takes index entries 1..3, so entry 4 is the first entry of face 2, which is 1.
    EXPECT_EQ(doc_face_index_entry(*d, 4), 1);
    doc_face_set_index_entry(d.doc, 4, 11);
    EXPECT_EQ(doc_face_index_entry(*d, 4), 11);
    EXPECT_EQ(doc_face_index_entry(*d, 0), 0);
    // Face 0 and faces past the capacity give no run.
    EXPECT_EQ(doc_face_index_list(*d, 0, 0), nullptr);
    EXPECT_EQ(doc_face_index_list(*d, 0, d->faces.capacity + 1), nullptr);
}

// Unhatched faces never make the hatch entries; the first key or covering
// makes them zeroed for every face, and they grow with the table after that.
TEST_F(GeometryTables, HatchEntriesAreMadeOnTheFirstKey) {
    const int quad[5] = {0, 1, 2, 3, 4};
    for (int f = 0; f < 3; ++f) doc_add_face(d.doc, 0, 4, quad);
    // A covering id of 0 is what an unhatched face already has, so no hatch column is made for it.
    hatch_set_face_covering_id(d.doc, 2, 0);
    EXPECT_EQ(d->faces.hatch, nullptr);
    EXPECT_EQ(hatch_face_covering_id(*d, 2), 0);

    // Face 4 is past the count of 3, so the call is refused and still makes no column.
    hatch_set_face_covering_id(d.doc, 4, 5);  // beyond the count: refused
    EXPECT_EQ(d->faces.hatch, nullptr);
    // The first nonzero id makes the column for every face, with all other entries zeroed.
    hatch_set_face_covering_id(d.doc, 2, 5);
    ASSERT_NE(d->faces.hatch, nullptr);
    EXPECT_EQ(hatch_face_covering_id(*d, 2), 5);
    EXPECT_EQ(hatch_face_covering_id(*d, 1), 0);
    EXPECT_EQ(hatch_face_covering_id(*d, 3), 0);

    const int capacity = d->faces.capacity;
    while (d->faces.capacity == capacity) doc_add_face(d.doc, 0, 4, quad);
    EXPECT_EQ(hatch_face_covering_id(*d, 2), 5);
    hatch_set_face_covering_id(d.doc, d->faces.count, 6);
    EXPECT_EQ(hatch_face_covering_id(*d, d->faces.count), 6);
    EXPECT_EQ(hatch_face_covering_id(*d, d->faces.count - 1), 0);
    // The hatch column holds at least capacity + 2 entries, and the last one is zero after growth.
    EXPECT_EQ(d->faces.hatch[d->faces.capacity + 1].coveringId, 0);  // last slot zeroed
}

TEST_F(GeometryTables, FaceIndicesReuseOrReallocateTheCallersBuffer) {
    const int quad[5] = {0, 1, 2, 3, 4};
    doc_add_face(d.doc, 0, 4, quad);
    struct Case {
        const char* what;
        // The buffer is 1-based, so a run of four needs count + 2 = 6 ints.
        int start_capacity;  // -1: no buffer
        bool pass_capacity;
        bool reused;
        int want_capacity;
    } cases[] = {
        {"no buffer", -1, true, false, 14},
        {"too small", 5, true, false, 14},
        {"count + 2", 6, true, true, 6},
        {"no capacity given", 50, false, false, -1},
    };
    for (const Case& k : cases) {
        int* buffer = k.start_capacity < 0
                          ? nullptr
                          : static_cast<int*>(std::calloc(k.start_capacity, sizeof(int)));
        int* before = buffer;
        int capacity = k.start_capacity;
        int count = 0;
        // When the capacity pointer is null the call cannot know the buffer's size, yet it still
        // returns the run in buffer.
        ASSERT_EQ(
            doc_face_indices(*d, 0, 1, &count, &buffer, k.pass_capacity ? &capacity : nullptr), 0)
            << k.what;
        EXPECT_EQ(count, 4);
        EXPECT_EQ(buffer[1], 1) << k.what;
        EXPECT_EQ(buffer[4], 4) << k.what;
        if (k.reused) {
            EXPECT_EQ(buffer, before) << k.what;
        }
        if (k.pass_capacity) {
            EXPECT_EQ(capacity, k.want_capacity) << k.what;
        }
        // Only the buffer the call hands back is freed here.
        std::free(buffer);
    }
    int* buffer = nullptr;
    int count = 0;
    // Face 0 gives -1.
    EXPECT_EQ(doc_face_indices(*d, 0, 0, &count, &buffer, nullptr), -1);
}

TEST_F(GeometryTables, StoreIndicesGrowsTheArrayForLongRuns) {
    std::vector<int> list(5001);
    for (int i = 1; i <= 5000; ++i) list[i] = i;
    // Storing 5000 entries from position 1 on a fresh table sizes the index array to 8 * 5000.
    ASSERT_EQ(doc_face_store_indices(d.doc, 0, 1, 5000, list.data()), 0);
    EXPECT_EQ(d->faces.index_capacity, 8 * 5000);
    EXPECT_EQ(doc_face_index_entry(*d, 5000), 5000);
    // A start of 0 is refused with a negative result.
    EXPECT_LT(doc_face_store_indices(d.doc, 0, 0, 1, list.data()), 0);
}

TEST_F(GeometryTables, AddFaceRejectsANegativeCount) {
    // A negative index count is refused before anything is added, so the face count stays 0.
    EXPECT_LT(doc_add_face(d.doc, 0, -1, nullptr), 0);
    EXPECT_EQ(d->faces.count, 0);
}

TEST_F(GeometryTables, FreeTablesZeroTheirHeads) {
    const int quad[5] = {0, 1, 2, 3, 4};
    doc_add_point_xyz(d.doc, 0, 1, 2, 3);
    doc_add_edge_simple(d.doc, 0, 1, 2, 1, 0);
    doc_add_face(d.doc, 0, 4, quad);
    // The optional face columns are made too, so the free must release and null them as well.
    doc_faces_alloc_ids(d.doc);
    doc_faces_alloc_values(d.doc);
    doc_free_points(&d->points);
    doc_free_edges(&d->edges);
    doc_free_faces(&d->faces);
    EXPECT_EQ(d->points.coords, nullptr);
    EXPECT_EQ(d->edges.capacity, 0);
    EXPECT_EQ(d->faces.index_capacity, 0);
    EXPECT_EQ(d->faces.ids, nullptr);
    // After freeing, every count reads 0 through the -1 read form.
    EXPECT_EQ(doc_point_count(d.doc, -1) + doc_edge_count(d.doc, -1) + doc_face_count(d.doc, -1),
              0);
}

}  // namespace KV_FILE_ID

namespace KV_FILE_ID {

// ---- part-relative paths (on a hand-made part table) ------------------------------

// Parts 1..3 over the given runs; the entries are freed with the document.
void make_parts(Document* doc, std::initializer_list<PartEntry> parts) {
    // The five extra entries leave slot 0 and the slots past the last part zeroed by calloc.
    doc->parts.capacity = static_cast<int>(parts.size());
    doc->parts.entries = static_cast<PartEntry*>(std::calloc(parts.size() + 5, sizeof(PartEntry)));
    int p = 0;
    // Parts are numbered from 1, so the first entry goes into slot 1.
    for (const PartEntry& e : parts) doc->parts.entries[++p] = e;
    doc->parts.count = p;
}

TEST_F(GeometryTables, PartRelativeFacesPointsAndAssociations) {
    for (int i = 1; i <= 20; ++i) doc_add_point_xyz(d.doc, 0, i, 0, 0);
    // Part 3's run starts at point 11, so part-relative point k is point 10 + k.
    make_parts(d.doc, {{1, 1, 5, 1, 0, 0, 0}, {1, 6, 10, 1, 0, 0, 0}, {1, 11, 20, 1, 1, 0, 0}});
    const int list[5] = {0, 1, 2, -3, 4};
    // Part 3's indices 1, 2, -3 and 4 are stored as global numbers, with their signs kept.
    ASSERT_EQ(doc_add_face(d.doc, 3, 4, list), 1);
    int count = 0;
    const int* run = doc_face_index_list_and_count(*d, 0, 1, &count);
    EXPECT_EQ(std::vector<int>(run, run + count), (std::vector<int>{11, 12, -13, 14}));
    double x, y, z;
    // Part 3's point 2 is global point 12.
    doc_point(*d, 3, 2, &x, &y, &z);
    EXPECT_EQ(x, 12);
    // Part 2 starts at point 6, so its point 1 is global point 6.
    doc_set_point_raw(d.doc, 2, 1, 60, 0, 0);
    EXPECT_EQ(doc_point_coordinate(*d, 0, 6, 1), 60);

    ASSERT_EQ(doc_points_alloc_values(d.doc), 0);
    doc_point_set_assoc_key(d.doc, 0, 4, 9u);  // part 1
    doc_point_set_assoc_type(d.doc, 0, 4, 1);
    doc_point_set_assoc_key(d.doc, 0, 15, 9u);  // part 3
    doc_point_set_assoc_type(d.doc, 0, 15, 1);
    doc_point_set_assoc_key(d.doc, 0, 16, 9u);
    doc_point_set_assoc_type(d.doc, 0, 16, 3);  // type 3 is not searched
    // The search looks only within the given part's points, so key 9 with type 1 finds point 15 in
    // part 3 and point 4 in part 1.
    EXPECT_EQ(doc_part_point_by_assoc(*d, 3, 9u, 1), 15);
    EXPECT_EQ(doc_part_point_by_assoc(*d, 1, 9u, 1), 4);
    // Part 2 holds no matching record, and a type-3 query or key 0 also finds nothing.
    EXPECT_EQ(doc_part_point_by_assoc(*d, 2, 9u, 1), 0);
    EXPECT_EQ(doc_part_point_by_assoc(*d, 3, 9u, 3), 0);
    EXPECT_EQ(doc_part_point_by_assoc(*d, 3, 0u, 1), 0);
}

TEST_F(GeometryTables, FaceLoopEdgesInLoopOrderEachOnce) {
    for (int i = 1; i <= 4; ++i) doc_add_point_xyz(d.doc, 0, i, 0, 0);
    const int quad[5] = {0, 1, 2, 3, 4};
    doc_add_face(d.doc, 0, 4, quad);
    // Edges out of loop order, one pair joined twice, one edge of another face.
    doc_add_edge_simple(d.doc, 0, 3, 4, 1, 0);   // 1
    doc_add_edge_simple(d.doc, 0, -2, 1, 1, 0);  // 2: 1-2
    doc_add_edge_simple(d.doc, 0, 2, 1, 1, 0);   // 3: 1-2 again
    doc_add_edge_simple(d.doc, 0, 2, 3, 1, 0);   // 4
    doc_add_edge_simple(d.doc, 0, 1, 4, 1, 0);   // 5: 4-1
    make_parts(d.doc, {{1, 1, 4, 1, 1, 1, 5}});
    IntList adjacent{};
    // Per the existing note, the list stops at the face's entry count of 4, so edge 5 is not
    // included.
    doc_face_adjacent_edges(*d, 1, &adjacent);
    EXPECT_EQ(adjacent.count, 4);  // stops at the face's entry count
    array_free(&adjacent);
    IntList loop{};
    // The loop starts from edge 2 (points 1-2), goes to edge 4 (2-3), then edge 1 (3-4). Edge 3
    // joins the same pair again and is taken only once.
    ASSERT_EQ(doc_face_loop_edges(*d, 1, &loop), 0);
    ASSERT_EQ(loop.count, 3);  // the adjacent list holds edges 1..4 only
    EXPECT_EQ(loop.items[1], 2);
    EXPECT_EQ(loop.items[2], 4);
    EXPECT_EQ(loop.items[3], 1);
    array_free(&loop);
}

TEST_F(GeometryTables, LineType20AnnouncesTheOwningPart) {
    // The announcement drops the preview images.
    d->thumbnails[0].png = static_cast<uint8_t*>(std::malloc(16));
    d->thumbnails[0].png_bytes = 16;
    const int e = doc_add_edge_simple(d.doc, 0, 1, 2, 1, 0);
    // Line type 3 leaves the preview images alone.
    doc_edge_set_linetype(d.doc, 0, e, 3);
    EXPECT_NE(d->thumbnails[0].png, nullptr);
    // Line type 20 drops the images and zeroes their byte count, and the line type is still
    // stored.
    doc_edge_set_linetype(d.doc, 0, e, 20);
    EXPECT_EQ(d->thumbnails[0].png, nullptr);
    EXPECT_EQ(d->thumbnails[0].png_bytes, 0);
    EXPECT_EQ(doc_edge_linetype(*d, 0, e), 20);
}

}  // namespace KV_FILE_ID

namespace KV_FILE_ID {

TEST_F(GeometryTables, StoredCountsNearTheIntRangeFailCleanly) {
    struct Case {
        const char* what;
        // The function pointer type lets each captureless lambda return the allocator's result.
        int (*run)(Document*);
    } cases[] = {
        {"points",
         [](Document* doc) {
             doc->points.count = 2'100'000'000;
             return doc_alloc_points(doc);
         }},
        {"edges",
         [](Document* doc) {
             doc->edges.count = 2'147'483'647;
             return doc_alloc_edges(doc);
         }},
        {"negative",
         [](Document* doc) {
             doc->points.count = -4;
             return doc_alloc_points(doc);
         }},
        {"grow points",
         [](Document* doc) {
             // Adding 10000 to 2147480000 passes INT_MAX, 2147483647, so the growth must fail.
             doc->points.capacity = 2'147'480'000;
             return doc_grow_points(doc, 10000);
         }},
        {"grow faces",
         [](Document* doc) {
             doc->faces.capacity = 2'147'480'000;
             return doc_grow_faces(doc, 0, 10000);
         }},
    };
    // Each case uses a fresh Document, and a failure must leave every table pointer null.
    for (const Case& k : cases) {
        Document doc{};
        EXPECT_EQ(k.run(&doc), -1) << k.what;
        EXPECT_EQ(doc.points.coords, nullptr) << k.what;
        EXPECT_EQ(doc.edges.start, nullptr) << k.what;
        EXPECT_EQ(doc.faces.records, nullptr) << k.what;
    }
}

TEST_F(GeometryTables, StoreIndicesFarBeyondTheArrayGrowsToFit) {
    const int list[3] = {0, 7, 8};
    // Entries 900000 and 900001 get 7 and 8. The array grows to at least 900001 to fit them, even
    // though it starts empty.
    ASSERT_EQ(doc_face_store_indices(d.doc, 0, 900'000, 2, list), 0);
    EXPECT_GE(d->faces.index_capacity, 900'001);
    EXPECT_EQ(doc_face_index_entry(*d, 900'001), 8);
}

}  // namespace KV_FILE_ID
