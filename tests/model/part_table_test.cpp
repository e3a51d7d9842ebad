// Part table: growth of the table and every per-part array, the range
// accessors, owner lookups with their cache, the dominant line type, kind
// names and the part-relative paths of the geometry tables.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "foundation/grow_array.h"
#include "model/bvh.h"
#include "model/change_notify.h"
#include "model/edge_chains.h"
#include "model/face_centres.h"
#include "model/normals.h"
#include "model/part_boxes.h"
#include "model/part_info_columns.h"
#include "model/part_slots.h"
#include "model/part_table.h"
#include "model/part_thickness.h"
#include "model/scales_images.h"
#include "tests/model/model_fixture.h"
#include "tests/model/part_fixture.h"

namespace KV_FILE_ID {
using namespace kvtest;

using PartTable = ModelTest;

// ---- growth ------------------------------------------------------------------------

// Writes the last entry every per-part array must have room for; AddressSanitizer
// reports any array that is shorter.
void touch_last_entries(Document* doc) {
    // Every per-part array holds capacity + 4 entries, so index capacity + 3 is the last one each
    // must reach. With a capacity of 5059 that is index 5062.
    const int last = doc->parts.capacity + 3;
    doc->parts.entries[last] = PartEntry{};
    doc->part_refpts.counts[last] = 0;
    doc->part_refpts.coords[last] = nullptr;
    doc->part_refpts.types[last] = nullptr;
    doc->part_refpts.ids[last] = nullptr;
    // own_coos keeps six doubles per part, so the last part's block starts at 6 * last.
    std::memset(doc->own_coos + 6 * last, 0, 6 * sizeof(double));
    doc->box_cache[last] = BoxCacheEntry{};
    doc->box_cache_2[last] = BoxCacheEntry{};
    doc->triangles[last] = TriangleCache{};
    doc->normals[last] = PartNormalCache{};
    doc->face_centres[last] = FaceCentreCache{};
    doc->edge_lengths[last] = EdgeLengthCache{};
    doc->adjacency[last] = EdgeAdjacencyTable{};
    // Made on first use, then grown with the others.
    ASSERT_EQ(doc_part_gpu_caches_make(doc), 0);
    doc->gpu_caches[last] = PartGpuCache{};
    doc->part_bvhs[last] = PartBvh{};
}

// Growth is decided as the eleventh part is added. At capacity 59 with ten parts, 49 slots are
// free, which is under fifty, so the table grows by 5000 to 5059. At capacity 60, 50 slots are
// free and the capacity stays 60.
TEST_F(PartTable, AddPartGrowsWhenFewerThanFiftySlotsAreFree) {
    struct Case {
        int capacity;
        int expected_capacity;
    };
    for (const Case c : {Case{59, 5059}, Case{60, 60}}) {
        OwnedDocument doc;
        // From an empty document the table takes exactly the requested capacity.
        ASSERT_EQ(doc_grow_parts(doc.doc, c.capacity, 0), 0);
        ASSERT_EQ(doc->parts.capacity, c.capacity);
        // Part numbers start at 1, and each add answers the new count.
        for (int i = 1; i <= 10; ++i) ASSERT_EQ(doc_add_part(doc.doc, 0), i);
        ASSERT_EQ(doc->parts.capacity, c.capacity) << "ten parts fit without growth";
        EXPECT_EQ(doc_add_part(doc.doc, 0), 11) << c.capacity;
        EXPECT_EQ(doc->parts.capacity, c.expected_capacity) << c.capacity;
        EXPECT_EQ(doc_part_count(*doc), 11);
        // Run inside the loop, so both the grown table and the ungrown one are checked at their
        // own last index.
        touch_last_entries(doc.doc);
    }
}

// The pair-link and thickness arrays are supplied by hand here, with the same capacity + 4 entries
// as the table. The add must then grow them along with the rest.
TEST_F(PartTable, PairLinksAndThicknessGrowWhenInUse) {
    ASSERT_EQ(doc_grow_parts(d.doc, 59, 0), 0);
    const size_t room = static_cast<size_t>(d->parts.capacity) + 4;
    doc_part_pair_count(d.doc, 1);
    // Four ints per part, so part last uses pair_part_links[4 * last] through [4 * last + 3].
    d->part_pair_links = static_cast<int*>(std::calloc(4 * room, sizeof(int)));
    d->thickness = static_cast<PartThicknessCache*>(std::calloc(room, sizeof(PartThicknessCache)));
    for (int i = 1; i <= 11; ++i) ASSERT_EQ(doc_add_part(d.doc, 0), i);
    // Eleven adds at capacity 59 cross the fifty-free threshold, exactly as in the growth test
    // above.
    ASSERT_EQ(d->parts.capacity, 5059);
    const int last = d->parts.capacity + 3;
    // Writing the last part's four links and thickness entry shows both arrays followed the growth
    // to 5059 + 4 entries.
    std::memset(&d->part_pair_links[4 * last], 0, 4 * sizeof(int));
    d->thickness[last] = PartThicknessCache{};
    touch_last_entries(d.doc);
}

TEST_F(PartTable, FirstAddOnAnEmptyTableMakesEveryArray) {
    ASSERT_EQ(doc_add_part(d.doc, 0), 1);
    // With no table yet, the first add allocates 5000 slots.
    EXPECT_EQ(d->parts.capacity, 5000);
    touch_last_entries(d.doc);
}

TEST_F(PartTable, AddWithEntrySetsTheSevenFieldsAndAnswersTheCount) {
    // The arguments after the document and 0 are the type, then the first and last point, face and
    // edge. The first call answers 1 and fills entries[1].
    EXPECT_EQ(doc_add_part_with_entry(d.doc, 0, -8, 1, 4, 1, 2, 3, 7), 1);
    EXPECT_EQ(doc_add_part_with_entry(d.doc, 0, 2, 5, 9, 3, 3, 8, 9), 2);
    const PartEntry& e = d->parts.entries[1];
    EXPECT_EQ(e.type, -8);
    EXPECT_EQ(e.first_point, 1);
    EXPECT_EQ(e.last_point, 4);
    EXPECT_EQ(e.first_face, 1);
    EXPECT_EQ(e.last_face, 2);
    EXPECT_EQ(e.first_edge, 3);
    EXPECT_EQ(e.last_edge, 7);
}

// An add with defaults (second argument 1) announces the new part with mask 0x1000. An add with 0
// stays silent.
TEST_F(PartTable, PartsAddedWithDefaultsAreAnnouncedAsAdded) {
    ObserverLog log;
    Document* doc = &theDocument;
    // The guard protects theDocument, the document whose announcements reach observers.
    TheDocumentGuard guard;
    // The observer subscribes to mask 0x1000. ObserverLog::record keeps each call's elements and
    // masks.
    ASSERT_EQ(doc_observer_add(0x1000, 0, 0, 0, 0, ObserverLog::record, &log), 0);
    EXPECT_EQ(doc_add_part(doc, 1), 1);
    EXPECT_EQ(doc_add_part(doc, 0), 2);  // no defaults, no announcement
    EXPECT_EQ(doc_add_part(doc, 1), 3);
    ASSERT_EQ(log.calls.size(), 2u);
    EXPECT_EQ(log.calls[0].elements, std::vector<int>{1});
    EXPECT_EQ(log.calls[0].masks[0], 4096u);
    EXPECT_EQ(log.calls[1].elements, std::vector<int>{3});
    EXPECT_EQ(log.calls[1].masks[0], 4096u);
}

// ---- range accessors ------------------------------------------------------------------

TEST_F(PartTable, RangeAccessors) {
    // add_part takes the type, then the first and last point, face and edge, and returns the new
    // part's number.
    add_part(d.doc, 1, 1, 4, 1, 0, 0, 0);    // part 1: edge run (0, 0), face run (1, 0)
    add_part(d.doc, -8, 5, 9, 1, 3, 5, 5);   // part 2: one edge, three faces, flagged sphere
    add_part(d.doc, 2, 10, 12, 4, 4, 6, 4);  // part 3: edge run (6, 4) empty
    struct Case {
        const char* what;
        int (*accessor)(const Document&, int);
        int part;
        int expected;
    };
    // Point and face counts are last - first + 1, so face run (1, 3) gives 3 and point run (5, 9)
    // gives 5. Edges count as none when first is 0, or when the run runs backwards. Part 0 and
    // parts above the count answer -1 for faces but 0 for points and edges. doc_part_type drops
    // the sign of the stored type; doc_part_type_signed keeps it.
    const Case cases[] = {
        {"edge run (0, 0)", doc_part_edge_count, 1, 0},
        {"edge run (5, 5)", doc_part_edge_count, 2, 1},
        {"edge run (6, 4)", doc_part_edge_count, 3, 0},
        {"no edges (0, 0)", doc_part_has_no_edges, 1, 1},
        {"no edges (5, 5)", doc_part_has_no_edges, 2, 0},
        {"face count of part 0", doc_part_face_count, 0, -1},
        {"point count of part 0", doc_part_point_count, 0, 0},
        {"face run (1, 0) is empty", doc_part_has_no_faces, 1, 1},
        {"face run (1, 0) counts 0", doc_part_face_count, 1, 0},
        {"face run (1, 3)", doc_part_face_count, 2, 3},
        {"point run (5, 9)", doc_part_point_count, 2, 5},
        {"type of -8", doc_part_type, 2, 8},
        {"signed type of -8", doc_part_type_signed, 2, -8},
        // A part above the count answers each accessor's fixed value.
        {"first point above count", doc_part_first_point, 4, 0},
        {"last point above count", doc_part_last_point, 4, 0},
        {"first face above count", doc_part_first_face, 4, 0},
        {"last face above count", doc_part_last_face, 4, 0},
        {"first edge above count", doc_part_first_edge, 4, 0},
        {"last edge above count", doc_part_last_edge, 4, 0},
        {"point count above count", doc_part_point_count, 4, 0},
        {"face count above count", doc_part_face_count, 4, -1},
        {"edge count above count", doc_part_edge_count, 4, 0},
        {"no faces above count", doc_part_has_no_faces, 4, 1},
        {"no edges above count", doc_part_has_no_edges, 4, 1},
        {"type above count", doc_part_type, 4, 0},
        {"signed type above count", doc_part_type_signed, 4, 0},
        {"negative part", doc_part_first_point, -1, 0},
    };
    // The message names the failing case, since one loop runs all of them.
    for (const Case& c : cases) EXPECT_EQ(c.accessor(*d, c.part), c.expected) << c.what;
}

TEST_F(PartTable, SettersWriteOnlyInsideTheAllocatedRoom) {
    add_part(d.doc, 1, 1, 4, 1, 1, 1, 4);
    // Setters accept indices up to capacity, one past the usual range, so a new slot can be filled
    // before the count is raised.
    const int room = d->parts.capacity;
    // Ahead of the count but inside the room: stored (callers fill new slots).
    doc_part_set_entry(d.doc, room, 5, 1, 2, 3, 4, 5, 6);
    EXPECT_EQ(d->parts.entries[room].last_edge, 6);
    // Beyond the room and below 1: nothing is written (AddressSanitizer
    // would report the write).
    doc_part_set_entry(d.doc, room + 5000, 5, 1, 2, 3, 4, 5, 6);
    doc_part_set_type(d.doc, room + 5000, 3);
    // Part 0 is read first, so the next check shows the setter refused index 0 rather than writing
    // the same value.
    const int entry_zero = d->parts.entries[0].last_edge;
    doc_part_set_last_edge(d.doc, 0, entry_zero + 1);
    EXPECT_EQ(d->parts.entries[0].last_edge, entry_zero);
    // The ref-point setter answers 0 for a refused part or a negative count. An accepted call
    // answers the count it stored, as ReferencePointTotals shows.
    EXPECT_EQ(doc_part_set_ref_point_count(d.doc, room + 5000, 3), 0);
    EXPECT_EQ(doc_part_set_ref_point_count(d.doc, 1, -4), 0);
    EXPECT_EQ(doc_part_ref_point_count(*d, room + 5000), 0);
}

TEST_F(PartTable, PointsBaseAddressesThePartsPoints) {
    for (int i = 1; i <= 6; ++i) doc_add_point_xyz(d.doc, 0, i, 10 * i, 100 * i);
    add_part(d.doc, 1, 1, 3, 1, 0, 0, 0);
    add_part(d.doc, 1, 4, 6, 1, 0, 0, 0);
    // The base is offset so that relative point k of the part has its x, y and z at base[3k+1],
    // base[3k+2] and base[3k+3].
    const double* base = doc_part_points_base(*d, 2);
    ASSERT_NE(base, nullptr);
    // Point 2 of part 2 is absolute point 5.
    EXPECT_EQ(base[3 * 2 + 1], 5.0);
    EXPECT_EQ(base[3 * 2 + 2], 50.0);
    EXPECT_EQ(base[3 * 2 + 3], 500.0);
    // Part 3 does not exist, so there is no base.
    EXPECT_EQ(doc_part_points_base(*d, 3), nullptr);
}

// ---- owners ------------------------------------------------------------------------------

TEST_F(PartTable, PointZeroIsOwnedByNobodyWithoutAScan) {
    // A damaged run that holds 0 would be found by a scan.
    add_part(d.doc, 1, -2, 3, 1, 0, 0, 0);
    // Point 0 and negative points answer 0 even though part 1's run (-2, 3) covers them.
    EXPECT_EQ(doc_part_of_point(*d, 0), 0);
    EXPECT_EQ(doc_part_of_point(*d, -1), 0);
    EXPECT_EQ(doc_part_of_point(*d, 2), 1);
}

TEST_F(PartTable, AMissLeavesTheOwnerCacheAsItWas) {
    add_part(d.doc, 1, 1, 4, 1, 0, 0, 0);
    add_part(d.doc, 1, 5, 8, 1, 0, 0, 0);
    // A hit stores the owning part, and the next lookup tests that part first.
    ASSERT_EQ(doc_part_of_point(*d, 6), 2);  // the cache now names part 2
    // Widen part 1 over part 2's points: a scan would now answer 1, the cache 2.
    doc_part_set_last_point(d.doc, 1, 8);
    // Point 7 is in part 1's widened run (1, 8) and in the cached part 2's run (5, 8). The cached
    // part wins.
    EXPECT_EQ(doc_part_of_point(*d, 7), 2) << "the cached part is tried first";
    // A point no part holds answers 0.
    EXPECT_EQ(doc_part_of_point(*d, 100), 0);
    EXPECT_EQ(doc_part_of_point(*d, 7), 2) << "a miss keeps the cache";
}

// The owner cache is not tied to one document. A cached part is tried first in whatever document
// is asked, and is used only if its runs hold the number there. Otherwise a scan decides.
TEST_F(PartTable, AnOwnerCachedForAnotherDocumentIsTestedFirst) {
    OwnedDocument other;
    add_part(other.doc, 1, 1, 4, 1, 1, 1, 4);
    add_part(other.doc, 1, 5, 8, 2, 2, 5, 8);
    ASSERT_EQ(doc_part_of_point(*other, 6), 2);
    // In the other document, part 2 owns face 2 (run 2..2) and edge 6 (run 5..8). This leaves part
    // 2 cached for faces and edges as well.
    ASSERT_EQ(doc_part_of_face(*other, 2), 2);
    ASSERT_EQ(doc_part_of_edge(*other, 6), 2);
    // Here part 2's runs do not hold those numbers; part 1's do.
    add_part(d.doc, 1, 1, 10, 1, 3, 1, 10);
    add_part(d.doc, 1, 11, 20, 4, 6, 11, 20);
    EXPECT_EQ(doc_part_of_point(*d, 6), 1);
    EXPECT_EQ(doc_part_of_face(*d, 2), 1);
    EXPECT_EQ(doc_part_of_edge(*d, 6), 1);
    // A cache above this document's count is not used either.
    OwnedDocument one;
    add_part(one.doc, 1, 1, 30, 1, 9, 1, 30);
    // This lookup caches part 2. Document one has a single part, so the next lookup must ignore
    // that cache and scan.
    EXPECT_EQ(doc_part_of_point(*d, 15), 2);
    EXPECT_EQ(doc_part_of_point(*one, 15), 1);
}

TEST_F(PartTable, OwnersOfSortedLists) {
    add_part(d.doc, 1, 1, 5, 1, 2, 1, 5);
    add_part(d.doc, 1, 6, 10, 3, 4, 6, 10);
    IntList in{};
    IntList out{};
    for (int e : {3, 4, 9}) array_int_append(e, &in);
    // Each input element maps, in order, to its owning part.
    doc_parts_of_edges(*d, &in, &out);
    EXPECT_EQ(list_values(out), (std::vector<int>{1, 1, 2}));
    // Setting count to 0 reuses the list's storage for the next input.
    in.count = 0;
    for (int f : {1, 2, 3, 7}) array_int_append(f, &in);
    doc_parts_of_faces(*d, &in, &out);
    // Face 7 lies outside every part's run and maps to 0.
    EXPECT_EQ(list_values(out), (std::vector<int>{1, 1, 2, 0})) << "out list emptied first";
    in.count = 0;
    for (int p : {5, 6, 10}) array_int_append(p, &in);
    doc_parts_of_points(*d, &in, &out);
    EXPECT_EQ(list_values(out), (std::vector<int>{1, 2, 2}));
    // Arguments are the element number and then the part. Part 3 does not exist, so point 5 is not
    // in it.
    EXPECT_EQ(doc_part_has_edge(*d, 6, 2), 1);
    EXPECT_EQ(doc_part_has_edge(*d, 6, 1), 0);
    EXPECT_EQ(doc_part_has_point(*d, 5, 1), 1);
    EXPECT_EQ(doc_part_has_point(*d, 5, 3), 0);
    array_free(&in);
    array_free(&out);
}

TEST_F(PartTable, CollectPointsAndKeepChangeableElements) {
    add_part(d.doc, 1, 1, 2, 1, 1, 1, 2);
    add_part(d.doc, 1, 3, 5, 2, 2, 3, 5);
    IntList parts{};
    IntList out{};
    for (int p : {2, 1, 2}) array_int_append(p, &parts);
    // The parts are taken in ascending order: {2, 1, 2} yields part 1's points 1..2, then part 2's
    // points 3..5 twice. Repeated parts are not merged.
    doc_parts_collect_points_unique(*d, &parts, &out);
    EXPECT_EQ(list_values(out), (std::vector<int>{1, 2, 3, 4, 5, 3, 4, 5}));
    EXPECT_EQ(list_values(parts), (std::vector<int>{2, 1, 2})) << "the caller's list stays";
    // Every layer is changeable: only the zeros go, in order.
    ASSERT_EQ(doc_reset_layer_table(&d->layers), 0);
    doc_set_current_layer_number(d.doc, 1);
    for (int p = 1; p <= 2; ++p) doc_part_set_layer(d.doc, p, 1);
    IntList faces{};
    for (int f : {2, 0, 1, 0}) array_int_append(f, &faces);
    doc_keep_faces_on_changeable_layers(*d, &faces);
    EXPECT_EQ(list_values(faces), (std::vector<int>{2, 1}));
    IntList points{};
    // Point 99 belongs to no part and is still kept.
    for (int p : {0, 4, 99}) array_int_append(p, &points);
    doc_keep_points_on_changeable_layers(*d, &points);
    EXPECT_EQ(list_values(points), (std::vector<int>{4, 99}));
    array_free(&parts);
    array_free(&out);
    array_free(&faces);
    array_free(&points);
}

TEST_F(PartTable, ReferencePointTotals) {
    add_part(d.doc, 1, 1, 2, 1, 1, 1, 2);
    add_part(d.doc, 1, 3, 5, 2, 2, 3, 5);
    EXPECT_EQ(doc_part_set_ref_point_count(d.doc, 1, 2), 2);
    EXPECT_EQ(doc_part_set_ref_point_count(d.doc, 2, 3), 3);
    // The document total sums each part's count: 2 + 3 = 5.
    EXPECT_EQ(doc_ref_point_total(*d), 5);
    IntList parts{};
    array_int_append(2, &parts);
    // Only part 2 is listed, so only its 3 ref points count.
    EXPECT_EQ(doc_parts_ref_point_total(*d, &parts), 3);
    array_free(&parts);
    doc_part_set_ref_point_count(d.doc, 1, 0);
    doc_part_set_ref_point_count(d.doc, 2, 0);
}

// ---- kind names -----------------------------------------------------------------------------

TEST_F(PartTable, KindNames) {
    struct Case {
        int type;
        const char* expected;
    };
    // The name depends on the type's absolute value, so -8 and 8 both read Sphere. Types 36, 0, 74
    // and 78 give empty text.
    const Case cases[] = {
        {1, "Block"}, {-8, "Sphere"}, {8, "Sphere"}, {36, ""}, {0, ""}, {74, ""}, {78, ""},
    };
    for (const Case& c : cases) {
        OwnedDocument doc;
        add_part(doc.doc, c.type, 1, 1, 1, 0, 0, 0);
        // The buffer starts as "stale", so an empty answer proves the function wrote into it.
        char name[64] = "stale";
        // The function returns the buffer it was given, which EXPECT_STREQ compares.
        EXPECT_STREQ(doc_part_type_name(*doc, 1, name, sizeof name), c.expected) << c.type;
    }
    // Kinds that share one text.
    EXPECT_EQ(doc_part_kind_name_id(26), doc_part_kind_name_id(31));
    EXPECT_EQ(doc_part_kind_name_id(26), doc_part_kind_name_id(45));
    EXPECT_EQ(doc_part_kind_name_id(47), doc_part_kind_name_id(57));
    EXPECT_EQ(doc_part_kind_name_id(65), doc_part_kind_name_id(68));
    char small[4];
    add_part(d.doc, 1, 1, 1, 1, 0, 0, 0);
    // A four-byte buffer holds three characters plus the terminator.
    EXPECT_STREQ(doc_part_type_name(*d, 1, small, sizeof small), "Blo") << "cut to the buffer";
}

// ---- dominant line type ----------------------------------------------------------------------

// A part of four edges with the given line types; drawn edges are hard.
int add_edged_part(Document* doc, const std::vector<int>& linetypes, bool drawn) {
    // New points and edges go after any already in the document, so several such parts can be
    // added in a row.
    const int first_point = doc->points.count + 1;
    for (int i = 0; i < 4; ++i) doc_add_point_xyz(doc, 0, i, 0, 0);
    const int first_edge = doc->edges.count + 1;
    // Edge i joins point i % 4 to point (i + 1) % 4 around the four points. A fifth edge repeats
    // the first edge's pair.
    for (size_t i = 0; i < linetypes.size(); ++i) {
        const int a = first_point + static_cast<int>(i % 4);
        const int b = first_point + static_cast<int>((i + 1) % 4);
        // Negated point numbers make the edge undrawn. Every edge gets pen 2.
        doc_add_edge(doc, 0, drawn ? a : -a, drawn ? b : -b, 0, 0, linetypes[i], 2);
    }
    // The part covers its four points, has the empty face run (1, 0) and owns exactly the new
    // edges.
    return add_part(doc, 1, first_point, first_point + 3, 1, 0, first_edge,
                    first_edge + static_cast<int>(linetypes.size()) - 1);
}

TEST_F(PartTable, DominantLinetypeCountsDrawnEdgesAndPrefersTheLowerOnATie) {
    // Linetypes 3 and 5 each appear twice; the tie goes to 3.
    const int part = add_edged_part(d.doc, {3, 3, 5, 5}, true);
    EXPECT_EQ(doc_part_dominant_linetype(d.doc, part), 3);
    // Linetype 4 appears three times against 7's two.
    const int other = add_edged_part(d.doc, {7, 4, 7, 4, 4}, true);
    EXPECT_EQ(doc_part_dominant_linetype(d.doc, other), 4);
}

TEST_F(PartTable, UndrawnEdgesGiveZeroRecomputedAtEveryCall) {
    const int part = add_edged_part(d.doc, {3, 3, 5, 5}, false);
    EXPECT_EQ(doc_part_dominant_linetype(d.doc, part), 0);
    // Drawing one edge needs no announcement: a result of 0 is never kept.
    const int edge = doc_part_first_edge(*d, part) + 2;
    // Positive point numbers make the third edge, linetype 5, the only drawn one.
    doc_edge_set_points(d.doc, 0, edge, 3, 4);
    EXPECT_EQ(doc_part_dominant_linetype(d.doc, part), 5);
}

TEST_F(PartTable, DominantLinetypeIsCachedUntilTheEdgeDataIsDropped) {
    const int part = add_edged_part(d.doc, {3, 3, 5, 5}, true);
    ASSERT_EQ(doc_part_dominant_linetype(d.doc, part), 3);
    const int first = doc_part_first_edge(*d, part);
    // The first edge becomes 5, giving {5, 3, 5, 5}. This only shows after the cached value is
    // dropped.
    doc_edge_set_linetype(d.doc, part, first, 5);
    EXPECT_EQ(doc_part_dominant_linetype(d.doc, part), 3) << "still the cached value";
    // Mask 0x8 drops the part's edge data, so the next call recomputes.
    doc_part_update_and_notify(d.doc, part, 0x8, 0, 0, 0, 0, 0, 0);
    EXPECT_EQ(doc_part_dominant_linetype(d.doc, part), 5);
}

TEST_F(PartTable, APartWithoutEdgesTakesItsLayersLinetype) {
    ASSERT_EQ(doc_reset_layer_table(&d->layers), 0);
    // Layer 3 gets linetype 7 and pen 4. The expected 7 shows the linetype column is the one read.
    d->layers.linetypes[3] = 7;
    d->layers.pens[3] = 4;  // the pen column is not the line type
    add_part(d.doc, 1, 1, 1, 1, 0, 0, 0);
    doc_part_set_layer(d.doc, 1, 3);
    EXPECT_EQ(doc_part_dominant_linetype(d.doc, 1), 7);
    // Part 7 does not exist. Layer 1's linetype after a reset is 1, per this expectation.
    EXPECT_EQ(doc_part_dominant_linetype(d.doc, 7), 1) << "a bad part reads layer 1";
}

// ---- dominant pen ----------------------------------------------------------------------------

// A part of drawn edges with the given pens.
int add_pen_part(Document* doc, const std::vector<int>& pens) {
    const int first_point = doc->points.count + 1;
    for (int i = 0; i < 4; ++i) doc_add_point_xyz(doc, 0, i, 0, 0);
    const int first_edge = doc->edges.count + 1;
    // All edges are drawn with linetype 1; only the pens differ. The points wrap as in
    // add_edged_part.
    for (size_t i = 0; i < pens.size(); ++i)
        doc_add_edge(doc, 0, first_point + static_cast<int>(i % 4),
                     first_point + static_cast<int>((i + 1) % 4), 0, 0, 1, pens[i]);
    return add_part(doc, 1, first_point, first_point + 3, 1, 0, first_edge,
                    first_edge + static_cast<int>(pens.size()) - 1);
}

TEST_F(PartTable, DominantPenCountsPensOneToTwentyAndPrefersTheLowerOnATie) {
    const struct {
        const char* name;
        std::vector<int> pens;
        int dominant;
    } cases[] = {
        {"most often", {4, 9, 9, 4, 9}, 9},
        {"tie", {7, 3, 7, 3}, 3},
        {"one edge", {10}, 10},
    };
    for (const auto& c : cases) {
        const int part = add_pen_part(d.doc, c.pens);
        EXPECT_EQ(doc_part_dominant_pen(d.doc, part), c.dominant) << c.name;
    }
    // Edges that are not drawn count for nothing.
    const int hidden = add_edged_part(d.doc, {1, 1}, false);
    EXPECT_EQ(doc_part_dominant_pen(d.doc, hidden), 0);
}

TEST_F(PartTable, DominantPenIsCachedUntilTheEdgeDataIsDroppedAndALonePartTakesItsLayersPen) {
    const int part = add_pen_part(d.doc, {5, 5, 8});
    ASSERT_EQ(doc_part_dominant_pen(d.doc, part), 5);
    // The computed pen is kept in the part's GPU cache entry.
    EXPECT_EQ(d->gpu_caches[part].dominant_pen, 5);
    const int first = doc_part_first_edge(*d, part);
    // The first edge's pen becomes 8, giving {8, 5, 8}. This only shows once the cache is dropped.
    doc_edge_set_linetype_pen(d.doc, part, first, 1, 8);
    EXPECT_EQ(doc_part_dominant_pen(d.doc, part), 5) << "still the cached value";
    doc_part_update_and_notify(d.doc, part, 0x8, 0, 0, 0, 0, 0, 0);
    EXPECT_EQ(doc_part_dominant_pen(d.doc, part), 8);

    ASSERT_EQ(doc_reset_layer_table(&d->layers), 0);
    d->layers.pens[3] = 12;
    // The part has no edges, so its pen comes from layer 3.
    const int lone = add_part(d.doc, 1, 1, 1, 1, 0, 0, 0);
    doc_part_set_layer(d.doc, lone, 3);
    EXPECT_EQ(doc_part_dominant_pen(d.doc, lone), 12);
}

TEST_F(PartTable, SetEdgesLinetypeAndPenOverThePartsRun) {
    const int part = add_edged_part(d.doc, {3, 3, 5, 5}, true);
    const int lonely = add_edged_part(d.doc, {2}, true);
    // Linetype 6 and pen 4 go to every edge in the part's run.
    doc_part_set_edges_linetype_pen(d.doc, part, 6, 4);
    for (int e = doc_part_first_edge(*d, part); e <= doc_part_last_edge(*d, part); ++e) {
        int linetype = 0;
        int pen = 0;
        doc_edge_pen_linetype(*d, 0, e, &linetype, &pen);
        EXPECT_EQ(linetype, 6);
        EXPECT_EQ(pen, 4);
    }
    // The other part's single edge, outside that run, keeps linetype 2.
    EXPECT_EQ(doc_edge_linetype(*d, 0, doc_part_first_edge(*d, lonely)), 2);
}

// ---- part-relative paths of the geometry tables ---------------------------------------------

TEST_F(PartTable, AddFaceToAPartStoresAbsolutePointsAndAnswersTheRelativeFace) {
    for (int i = 0; i < 20; ++i) doc_add_point_xyz(d.doc, 0, i, 0, 0);
    // Entry 0 is not part of a face. Entries 1..3 are the points.
    const int tri[] = {0, 1, 2, 3};
    for (int f = 0; f < 5; ++f) doc_add_face(d.doc, 0, 3, tri);
    add_part(d.doc, 1, 1, 5, 1, 2, 0, 0);
    add_part(d.doc, 1, 6, 10, 3, 3, 0, 0);
    // Part 3 owns points 11..20 and faces 4..5.
    add_part(d.doc, 1, 11, 20, 4, 5, 0, 0);
    // The entries are relative to part 3's points, and a sign is kept. Relative 1, 2, -3, 4 become
    // absolute 11, 12, -13, 14.
    const int list[] = {0, 1, 2, -3, 4};
    EXPECT_EQ(doc_add_face(d.doc, 3, 4, list), 3) << "face 6 is the part's third face";
    int count = 0;
    // Part 0 makes 6 an absolute face number.
    const int* entries = doc_face_index_list_and_count(*d, 0, 6, &count);
    ASSERT_EQ(count, 4);
    EXPECT_EQ(std::vector<int>(entries, entries + 4), (std::vector<int>{11, 12, -13, 14}));
}

TEST_F(PartTable, FaceLoopTakesTheFirstOfTwoEdgesJoiningTheSamePoints) {
    for (int i = 0; i < 3; ++i) doc_add_point_xyz(d.doc, 0, i, i * i, 0);
    // One loop of three points closed by a negative entry.
    const int loop[] = {0, 1, 2, 3, -1};
    ASSERT_EQ(doc_add_face(d.doc, 0, 4, loop), 1);
    ASSERT_EQ(doc_add_edge(d.doc, 0, 1, 2, 1, 0, 1, 1), 1);
    // Edges 1 and 2 both join points 1 and 2. The loop takes edge 1, the first in the part's run.
    ASSERT_EQ(doc_add_edge(d.doc, 0, 2, 1, 1, 0, 1, 1), 2);  // joins the same points
    ASSERT_EQ(doc_add_edge(d.doc, 0, 2, 3, 1, 0, 1, 1), 3);
    ASSERT_EQ(doc_add_edge(d.doc, 0, 3, 1, 1, 0, 1, 1), 4);
    add_part(d.doc, 1, 1, 3, 1, 1, 1, 4);
    IntList edges{};
    // Returns 0 on success and fills the list with one edge per loop side.
    EXPECT_EQ(doc_face_loop_edges(*d, 1, &edges), 0);
    EXPECT_EQ(list_values(edges), (std::vector<int>{1, 3, 4}));
    array_free(&edges);
}

TEST_F(PartTable, LinetypeTwentyAnnouncesTheOwningPart) {
    ObserverLog log;
    Document* doc = &theDocument;
    TheDocumentGuard guard;
    add_edged_part(doc, {1, 1, 1, 1}, true);
    const int part = add_edged_part(doc, {1, 1, 1, 1}, true);
    // Mask 0x3 is registered only after both parts exist, so their creation is not logged.
    ASSERT_EQ(doc_observer_add(0x3, 0, 0, 0, 0, ObserverLog::record, &log), 0);
    const int edge = doc_part_first_edge(*doc, part) + 1;
    doc_edge_set_linetype(doc, 0, edge, 20);     // owner found through the edge
    // Linetypes other than 20 do not announce. Each announcement carries mask 3 and the owning
    // part.
    doc_edge_set_linetype(doc, part, edge, 7);   // no announcement
    doc_edge_set_linetype(doc, part, edge, 20);  // owner given
    ASSERT_EQ(log.calls.size(), 2u);
    for (const ObserverLog::Call& call : log.calls) {
        EXPECT_EQ(call.elements, std::vector<int>{part});
        EXPECT_EQ(call.masks[0], 3u);
    }
}

}  // namespace KV_FILE_ID
