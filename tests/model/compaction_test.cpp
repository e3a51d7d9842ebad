// Compaction and repair of the geometry tables: dense tables stay as they
// are, invalid parts, faces and edges drop out, leftovers gather in one
// kind-67 part, loops are normalised, and every element keeps its
// persistent id and association record.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <climits>
#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "dimensions/dimension_accessors.h"
#include "geometry_builder.h"
#include "model/compaction.h"
#include "model/geometry_tables.h"
#include "model/part_boxes.h"
#include "model/services_used.h"
#include "model_fixture.h"
#include "part_fixture.h"

namespace KV_FILE_ID {
using namespace kvtest;

using Key = std::tuple<double, double, double>;

Key point_key(const Document& doc, int n) {
    double x, y, z;
    doc_point(doc, 0, std::abs(n), &x, &y, &z);
    return {x, y, z};
}

// What each element is, told by its coordinates, with its id and association.
struct Snapshot {
    std::map<Key, std::pair<int, unsigned>> points;
    std::map<std::pair<Key, Key>, std::pair<int, unsigned>> edges;
    std::map<std::vector<Key>, std::pair<int, unsigned>> faces;
};

std::vector<Key> face_key(const Document& doc, int f) {
    std::vector<Key> k;
    for (int v : face_entries(doc, f))
        if (v > 0) k.push_back(point_key(doc, v));
    std::sort(k.begin(), k.end());
    return k;
}

Snapshot snapshot(const Document& doc) {
    Snapshot s;
    for (int i = 1; i <= doc.points.count; ++i)
        s.points[point_key(doc, i)] = {doc.points.ids[i], doc.points.assoc[i].key};
    for (int e = 1; e <= doc.edges.count; ++e) {
        int a = 0, b = 0;
        doc_edge_points_signed(doc, 0, e, &a, &b);
        s.edges[{point_key(doc, a), point_key(doc, b)}] = {doc.edges.ids[e],
                                                           doc.edges.assoc[e].key};
    }
    for (int f = 1; f <= doc.faces.count; ++f)
        s.faces[face_key(doc, f)] = {doc.faces.ids[f], doc.faces.assoc[f].key};
    return s;
}

// Every element after compaction is one of before, with its id and record.
void expect_ids_kept(const Snapshot& before, const Document& doc) {
    const Snapshot after = snapshot(doc);
    for (const auto& [k, v] : after.points) EXPECT_EQ(before.points.at(k), v);
    for (const auto& [k, v] : after.edges) EXPECT_EQ(before.edges.at(k), v);
    for (const auto& [k, v] : after.faces) EXPECT_EQ(before.faces.at(k), v);
}

class Compaction : public ModelTest {};

TEST_F(Compaction, EmptyAndDenseDocumentsStayAsTheyAre) {
    EXPECT_EQ(doc_compact(d.doc), 0);
    EXPECT_EQ(doc_part_count(*d), 0);
    for (int i = 0; i < 3; ++i) build_square(d.doc, 2.0 * i);
    give_ids(d.doc);
    const std::vector<double> coords(d->points.coords, d->points.coords + 3 * 12 + 4);
    const std::vector<int> indices(d->faces.indices + 1, d->faces.indices + 13);
    const std::vector<int> starts(d->edges.start + 1, d->edges.start + 13);
    EXPECT_EQ(doc_compact(d.doc), 0);
    EXPECT_EQ(std::vector<double>(d->points.coords, d->points.coords + 3 * 12 + 4), coords);
    EXPECT_EQ(std::vector<int>(d->faces.indices + 1, d->faces.indices + 13), indices);
    EXPECT_EQ(std::vector<int>(d->edges.start + 1, d->edges.start + 13), starts);
    EXPECT_EQ(doc_part_count(*d), 3);
    EXPECT_EQ(d->edges.ids[12], 2012);
    EXPECT_TRUE(tables_sound(d.doc));
}

// A face run whose count is out of range makes the tables not compact, as
// far from the range as a count can be: the face is dropped and the others
// stay.
TEST_F(Compaction, AFaceRunCountOutOfRangeIsNotCompact) {
    for (const int count : {INT_MIN + 1, INT_MIN, -1, 0, 2, 5, INT_MAX}) {
        SCOPED_TRACE(count);
        OwnedDocument doc;
        for (int i = 0; i < 3; ++i) build_square(doc.doc, 2.0 * i);
        give_ids(doc.doc);
        doc->faces.records[2].count = count;
        EXPECT_EQ(doc_compact(doc.doc), 0);
        EXPECT_EQ(doc_face_count(doc.doc, -1), 2);
        EXPECT_EQ(doc_part_count(*doc), 3);
        EXPECT_TRUE(tables_sound(doc.doc));
    }
}

// The part checks a reader makes a slice at a time, over part of a part's
// elements: a fault counts only inside the range asked for. Three squares;
// the second holds points, entries and edges 5..8 and face 2.
TEST_F(Compaction, PartChecksOverARangeSeeOnlyThatRange) {
    struct Case {
        const char* what;
        void (*damage)(Document*);
        bool edges;  // the edges' check, else the entries'
        int lo, hi;
        bool compact;
    };
    const auto none = [](Document*) {};
    const auto end_outside = [](Document* d) { d->edges.end[8] = 9; };
    const auto face_of_other_part = [](Document* d) { d->edges.face2[6] = 1; };
    const auto lone_second = [](Document* d) {
        d->edges.face1[7] = 0;
        d->edges.face2[7] = 2;
    };
    const auto no_faces = [](Document* d) { d->edges.face1[5] = 0; };
    const auto negative_end = [](Document* d) { d->edges.start[6] = -6; };
    const auto negative_entry = [](Document* d) { d->faces.indices[6] = -6; };
    const auto entry_outside = [](Document* d) { d->faces.indices[8] = 9; };
    const Case cases[] = {
        {"edges sound", none, true, 5, 8, true},
        {"entries sound", none, false, 5, 8, true},
        {"edge end outside, in range", end_outside, true, 5, 8, false},
        {"edge end outside, alone", end_outside, true, 8, 8, false},
        {"edge end outside, past the range", end_outside, true, 5, 7, true},
        {"face of another part", face_of_other_part, true, 5, 8, false},
        {"face of another part, before the range", face_of_other_part, true, 7, 8, true},
        {"second face alone", lone_second, true, 6, 7, false},
        {"no face", no_faces, true, 5, 8, true},
        {"negative edge end", negative_end, true, 5, 8, true},
        {"negative entry", negative_entry, false, 5, 8, false},
        {"entry outside", entry_outside, false, 5, 8, false},
        {"entry outside, past the range", entry_outside, false, 5, 7, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        OwnedDocument doc;
        for (int i = 0; i < 3; ++i) build_square(doc.doc, 2.0 * i);
        c.damage(doc.doc);
        const PartEntry& pe = doc->parts.entries[2];
        EXPECT_EQ(c.edges ? doc_part_edges_compact(pe, doc->edges, c.lo, c.hi)
                          : doc_part_entries_compact(pe, doc->faces.indices, c.lo, c.hi),
                  c.compact);
    }
    // The runs of the three faces: 1..4, 5..8, 9..12.
    OwnedDocument doc;
    for (int i = 0; i < 3; ++i) build_square(doc.doc, 2.0 * i);
    const FaceRecord* records = doc->faces.records;
    EXPECT_TRUE(doc_face_runs_follow_on(records, 1, 3, 12));
    EXPECT_FALSE(doc_face_runs_follow_on(records, 1, 3, 11));
    EXPECT_FALSE(doc_face_runs_follow_on(records, 1, 3, INT32_MAX));
    doc->faces.records[3].start = 10;
    EXPECT_FALSE(doc_face_runs_follow_on(records, 1, 3, 13));
    EXPECT_TRUE(doc_face_runs_follow_on(records, 1, 2, 13));
    EXPECT_TRUE(doc_face_runs_follow_on(records, 3, 3, 13));
    doc->faces.records[2].count = INT_MIN + 1;
    EXPECT_FALSE(doc_face_runs_follow_on(records, 2, 2, 13));
}

// A triangle, twelve squares and a triangle: 14 parts with 54 edges and 54
// face entries, so that parts straddle every sixteenth element.
void build_strip(Document* doc) {
    const auto triangle = [doc](double x0) {
        build_part(doc, 1, {{x0, 0, 0}, {x0 + 1, 0, 0}, {x0, 1, 0}}, {{1, 2, 3}},
                   {{1, 2, 1, 0}, {2, 3, 1, 0}, {3, 1, 1, 0}});
    };
    triangle(0);
    for (int i = 1; i <= 12; ++i) build_square(doc, 2.0 * i);
    triangle(26);
}

// Over many parts at once, a slice at a time, the part checks find what
// each part's own check finds over all its elements, wherever the fault
// lies against the slices and the parts; the faces' runs likewise.
TEST_F(Compaction, PartChecksAcrossManyPartsAgreeWithThoseOfEachPart) {
    struct Case {
        const char* what;
        bool edges;  // an edge's fault, else an entry's
        int at;      // the edge or entry
        void (*damage)(Document*, int);
        bool compact;
    };
    const auto end_outside = [](Document* d, int e) { d->edges.end[e] = e < 4 ? 50 : 1; };
    const auto face_elsewhere = [](Document* d, int e) { d->edges.face2[e] = e < 4 ? 5 : 1; };
    const auto lone_second = [](Document* d, int e) {
        d->edges.face2[e] = std::exchange(d->edges.face1[e], 0);
    };
    const auto negative_end = [](Document* d, int e) { d->edges.start[e] = -d->edges.start[e]; };
    const auto entry_outside = [](Document* d, int k) { d->faces.indices[k] = k < 4 ? 50 : 1; };
    const auto negative_entry = [](Document* d, int k) {
        d->faces.indices[k] = -d->faces.indices[k];
    };
    const auto none = [](Document*, int) {};
    const Case cases[] = {
        {"sound edges", true, 1, none, true},
        {"sound entries", false, 1, none, true},
        {"end outside, first", true, 1, end_outside, false},
        {"end outside, 16th", true, 16, end_outside, false},
        {"end outside, 17th", true, 17, end_outside, false},
        {"end outside, last", true, 54, end_outside, false},
        {"face elsewhere, 32nd", true, 32, face_elsewhere, false},
        {"face elsewhere, 33rd", true, 33, face_elsewhere, false},
        {"second face alone, 49th", true, 49, lone_second, false},
        {"negative end", true, 20, negative_end, true},
        {"entry outside, 3rd", false, 3, entry_outside, false},
        {"entry outside, 16th", false, 16, entry_outside, false},
        {"entry outside, 48th", false, 48, entry_outside, false},
        {"entry outside, last", false, 54, entry_outside, false},
        {"negative entry, 17th", false, 17, negative_entry, false},
    };
    for (const Case& c : cases) {
        OwnedDocument doc;
        build_strip(doc.doc);
        ASSERT_EQ(doc->edges.count, 54);
        ASSERT_EQ(doc->faces.index_used, 54);
        c.damage(doc.doc, c.at);
        const int M = doc->parts.count;
        const PartEntry* parts = doc->parts.entries;
        const FaceRecord* records = doc->faces.records;
        bool each = true;
        for (int p = 1; p <= M; ++p) {
            const PartEntry& pe = parts[p];
            const FaceRecord last = records[pe.last_face];
            each = each &&
                   (c.edges ? doc_part_edges_compact(pe, doc->edges, pe.first_edge, pe.last_edge)
                            : doc_part_entries_compact(pe, doc->faces.indices,
                                                       records[pe.first_face].start,
                                                       last.start + last.count - 1));
        }
        EXPECT_EQ(each, c.compact) << c.what;
        for (int slice : {1, 7, 16, 17, 54}) {
            SCOPED_TRACE(std::string(c.what) + ", slices of " + std::to_string(slice));
            int part = 1;
            bool all = true;
            for (int lo = 1; lo <= 54; lo += slice) {
                const int hi = std::min(54, lo + slice - 1);
                all = (c.edges ? doc_parts_edges_compact(parts, M, &part, doc->edges, lo, hi)
                               : doc_parts_entries_compact(parts, M, &part, records,
                                                           doc->faces.indices, lo, hi)) &&
                      all;
                // Left at the part holding the next element.
                if (hi == 54) continue;
                const PartEntry& next = parts[part];
                const FaceRecord last = records[next.last_face];
                EXPECT_TRUE(c.edges ? next.first_edge <= hi + 1 && hi + 1 <= next.last_edge
                                    : records[next.first_face].start <= hi + 1 &&
                                          hi + 1 <= last.start + last.count - 1)
                    << hi;
            }
            EXPECT_EQ(all, each);
            EXPECT_EQ(part, M + 1);
        }
    }
    // The runs: 3, then 4 twelve times, then 3 entries, back to back.
    const struct {
        const char* what;
        int face, count, start;  // a record changed (face 0: none)
        int first, last;
        bool follow;
    } runs[] = {
        {"all", 0, 0, 0, 1, 14, true},
        {"a short run in the first step", 2, 2, 4, 1, 14, false},
        {"the ninth run one entry late", 9, 4, 33, 1, 14, false},
        {"the ninth run one entry late, up to it", 9, 4, 33, 1, 9, false},
        {"the ninth run one entry late, up to the eighth", 9, 4, 33, 1, 8, true},
        {"the ninth run one entry too long, up to it", 9, 5, 32, 1, 9, true},
        {"the ninth run one entry too long, on to the tenth", 9, 5, 32, 9, 10, false},
        {"the last run past the entries", 14, 4, 52, 1, 14, false},
        {"the last run past the entries, before it", 14, 4, 52, 1, 13, true},
    };
    for (const auto& c : runs) {
        OwnedDocument doc;
        build_strip(doc.doc);
        if (c.face != 0) doc->faces.records[c.face] = FaceRecord{c.count, c.start};
        EXPECT_EQ(doc_face_runs_follow_on(doc->faces.records, c.first, c.last, 54), c.follow)
            << c.what;
    }
}

// Square A (points 1-4) with a single-loop face closed by a negative entry,
// a face of two entries and three edges (the last one leaves the part);
// square B (points 5-8) with a two-loop face; a part overlapping B's point
// 8 and holding point 9; a triangle (points 10-12) with a face and an edge
// that no part holds.
class MessyDocument : public Compaction {
protected:
    void build() {
        const double pts[12][3] = {{0, 0, 0},  {1, 0, 0},  {1, 1, 0},  {0, 1, 0},
                                   {10, 0, 0}, {11, 0, 0}, {11, 1, 0}, {10, 1, 0},
                                   {30, 0, 0}, {20, 0, 0}, {21, 0, 0}, {20, 1, 0}};
        for (const auto& p : pts) doc_add_point(d.doc, 0, p[0], p[1], p[2], 0);
        const std::vector<std::vector<int>> faces = {
            {1, 2, 3, 4, -1}, {1, 2}, {5, 6, 7, -7, 8, 7, 6, -5}, {10, 11, 12}};
        for (const auto& f : faces) {
            std::vector<int> list{0};
            list.insert(list.end(), f.begin(), f.end());
            doc_add_face(d.doc, 0, static_cast<int>(f.size()), list.data());
        }
        doc_add_edge(d.doc, 0, 1, 2, 2, 1, 0, 0);  // first face invalid
        doc_add_edge(d.doc, 0, -2, 3, 1, 0, 0, 0);
        doc_add_edge(d.doc, 0, 1, 9, 0, 0, 0, 0);  // reaches outside A
        doc_add_edge(d.doc, 0, 5, 6, 3, 0, 0, 0);
        doc_add_edge(d.doc, 0, 10, 11, 4, 0, 0, 0);  // of no part
        doc_add_part_with_entry(d.doc, 0, 1, 1, 4, 1, 2, 1, 3);
        doc_add_part_with_entry(d.doc, 0, 1, 5, 8, 3, 3, 4, 4);
        doc_add_part_with_entry(d.doc, 0, 1, 8, 9, 1, 0, 0, 0);  // overlaps B
        give_ids(d.doc);
    }
};

TEST_F(MessyDocument, LeftoversGatherInOneNewPartAndIdsStay) {
    build();
    const Snapshot before = snapshot(*d);
    const int refpts_before = doc_ref_point_total(*d);
    EXPECT_EQ(doc_compact(d.doc), 0);
    ASSERT_EQ(doc_part_count(*d), 3);
    EXPECT_EQ(doc_point_count(d.doc, -1), 12);
    EXPECT_EQ(doc_face_count(d.doc, -1), 3);
    EXPECT_EQ(doc_edge_count(d.doc, -1), 4);
    EXPECT_EQ(doc_face_index_used(d.doc, -1), 4 + 8 + 3);
    // A: the closing entry of its one loop is gone; the invalid face too.
    EXPECT_EQ(face_entries(*d, 1), (std::vector<int>{1, 2, 3, 4}));
    EXPECT_EQ(doc_part_last_face(*d, 1), 1);
    // B: both closing entries stay, each minus its loop's first point.
    EXPECT_EQ(face_entries(*d, 2), (std::vector<int>{5, 6, 7, -5, 8, 7, 6, -8}));
    // The edge whose first face was dropped keeps the other in the first slot.
    int f1 = 0, f2 = 0;
    doc_edge_faces(*d, 0, 1, &f1, &f2);
    EXPECT_EQ(f1, 1);
    EXPECT_EQ(f2, 0);
    int s = 0, t = 0;
    doc_edge_points_signed(*d, 0, 2, &s, &t);
    EXPECT_EQ(s, -2);  // signs survive
    // The new part holds point 9 and the triangle with its face and edge.
    EXPECT_EQ(doc_part_type(*d, 3), 67);
    EXPECT_EQ(doc_part_first_point(*d, 3), 9);
    EXPECT_EQ(doc_part_last_point(*d, 3), 12);
    EXPECT_EQ(doc_part_first_face(*d, 3), 3);
    EXPECT_EQ(doc_part_first_edge(*d, 3), 4);
    EXPECT_EQ(doc_part_ref_point_count(*d, 3), 0);
    EXPECT_EQ(doc_ref_point_total(*d), refpts_before);
    expect_ids_kept(before, *d);
    EXPECT_TRUE(tables_sound(d.doc));
}

TEST_F(MessyDocument, DimensionsFollowTheRenumbering) {
    build();
    auto add = [&](int type, int kind, int number) {
        const int n = dim_add(d.doc);
        d->dims.records[n].type = type;
        DimensionRef& ref = d->dims.records[n].ref1;
        ref.kind = kind;
        if (kind == 1) ref.point = number;
        if (kind == 2) ref.part = number;
        return n;
    };
    const int on_dropped_part = add(0, 2, 3);
    const int on_point = add(0, 1, 9);
    const int angle = add(3, 0, 0);
    dim_set_angle_refs(d.doc, angle, 4, 5, 0);
    const int angle_on_dropped = add(3, 0, 0);
    dim_set_angle_refs(d.doc, angle_on_dropped, 3, 4, 0);
    doc_compact(d.doc);
    EXPECT_EQ(dim_type(d.doc, on_dropped_part, 0), -1);
    EXPECT_EQ(d->dims.records[on_point].ref1.point, 9);
    int a = 0, b = 0;
    dim_get_angle_refs(d.doc, angle, &a, &b, 0);
    EXPECT_EQ(a, 3);
    EXPECT_EQ(b, 4);
    // The last slot is dropped rather than freed.
    EXPECT_LT(d->dims.count, angle_on_dropped);
}

// With A and B stored in each other's order every point of both moves: a
// radial dimension's three points, the measured and the direction pair of an
// aligned dimension and the index pair of a type-5 dimension follow their
// points; a dimension of a section names the section's points and stays.
TEST_F(MessyDocument, EveryPointADimensionNamesIsRenumbered) {
    build();
    std::swap(d->parts.entries[1], d->parts.entries[2]);
    auto point_ref = [](int point) {
        DimensionRef r{};
        r.kind = 1;
        r.point = point;
        return r;
    };
    auto add = [&](int type) {
        const int n = dim_add(d.doc);
        d->dims.records[n].type = type;
        return n;
    };
    const int radial = add(4);
    dim_set_radial_points(d.doc, radial, 1, 2, 3, 0);
    const int aligned = add(2);
    DimensionRef r1 = point_ref(2), r2 = point_ref(6), r3 = point_ref(3), r4 = point_ref(7);
    dim_set_refs(d.doc, aligned, &r1, &r2, 0);
    dim_set_ref3(d.doc, aligned, &r3, &r4, 0);
    const int indexed = add(5);
    dim_set_index_pair(d.doc, indexed, 4, 8, 0);
    const int of_section = add(2);
    dim_set_refs(d.doc, of_section, &r1, &r2, 0);
    dim_set_ref3(d.doc, of_section, &r3, &r4, 0);
    dim_set_section_key(d.doc, of_section, 9);
    const Key k[13] = {{},
                       point_key(*d, 1),
                       point_key(*d, 2),
                       point_key(*d, 3),
                       point_key(*d, 4),
                       point_key(*d, 5),
                       point_key(*d, 6),
                       point_key(*d, 7),
                       point_key(*d, 8)};

    ASSERT_EQ(doc_compact(d.doc), 0);
    ASSERT_EQ(doc_part_first_point(*d, 1), 1);
    EXPECT_NE(point_key(*d, 1), k[1]) << "the fixture moves the points";
    int a = 0, b = 0, c = 0;
    dim_get_radial_points(d.doc, radial, &a, &b, &c, 0);
    EXPECT_EQ(point_key(*d, a), k[1]);
    EXPECT_EQ(point_key(*d, b), k[2]);
    EXPECT_EQ(point_key(*d, c), k[3]);
    DimensionRef g1, g2, g3, g4;
    dim_get_refs(d.doc, aligned, &g1, &g2, 0);
    dim_get_ref3(d.doc, aligned, &g3, &g4, 0);
    EXPECT_EQ(point_key(*d, g1.point), k[2]);
    EXPECT_EQ(point_key(*d, g2.point), k[6]);
    EXPECT_EQ(point_key(*d, g3.point), k[3]);
    EXPECT_EQ(point_key(*d, g4.point), k[7]);
    dim_get_index_pair(d.doc, indexed, &a, &b, 0);
    EXPECT_EQ(point_key(*d, a), k[4]);
    EXPECT_EQ(point_key(*d, b), k[8]);
    dim_get_refs(d.doc, of_section, &g1, &g2, 0);
    dim_get_ref3(d.doc, of_section, &g3, &g4, 0);
    EXPECT_EQ(std::vector<int>({g1.point, g2.point, g3.point, g4.point}),
              (std::vector<int>{2, 6, 3, 7}));
    EXPECT_TRUE(tables_sound(d.doc));
}

TEST_F(MessyDocument, PartsOutOfOrderAreRenumberedInPartOrder) {
    // A second document whose parts hold their points in reverse order.
    build_square(d.doc, 0);
    build_square(d.doc, 5);
    give_ids(d.doc);
    std::swap(d->parts.entries[1], d->parts.entries[2]);
    const Snapshot before = snapshot(*d);
    EXPECT_EQ(doc_compact(d.doc), 0);
    double x, y, z;
    doc_point(*d, 0, 1, &x, &y, &z);
    EXPECT_EQ(x, 5.0);
    EXPECT_EQ(face_entries(*d, 1), (std::vector<int>{1, 2, 3, 4}));
    expect_ids_kept(before, *d);
    EXPECT_TRUE(tables_sound(d.doc));
}

TEST_F(Compaction, APartReachingPastThePointsIsDroppedAndItsElementsGathered) {
    build_square(d.doc, 0);
    build_square(d.doc, 5);
    build_square(d.doc, 10);
    give_ids(d.doc);
    d->parts.entries[2].last_point = 40;
    const Snapshot before = snapshot(*d);
    EXPECT_EQ(doc_compact(d.doc), 0);
    ASSERT_EQ(doc_part_count(*d), 3);
    EXPECT_EQ(doc_part_type(*d, 3), 67);
    EXPECT_EQ(doc_part_first_point(*d, 2), 5);
    EXPECT_EQ(doc_point_id(*d, 0, 5), 1009);  // the third square moved up
    EXPECT_EQ(doc_point_id(*d, 0, 9), 1005);  // the dropped part's points at the end
    EXPECT_EQ(doc_part_last_edge(*d, 3), 12);
    EXPECT_EQ(d->faces.ids[3], 3002);
    expect_ids_kept(before, *d);
    EXPECT_TRUE(tables_sound(d.doc));
}

// A compact document keeps every element in place. What compaction writes
// all the same is written: closing entries of a face of two loops name their
// loop's first point, an edge loses a face of another part, a part without
// faces or edges holds the runs (1, 0). Only a part so rewritten has its
// derived data dropped.
TEST_F(Compaction, ACompactDocumentIsOnlyNormalisedInPlace) {
    build_part(d.doc, 1,
               {{0, 0, 0},
                {10, 0, 0},
                {10, 10, 0},
                {0, 10, 0},
                {2, 2, 0},
                {8, 2, 0},
                {8, 8, 0},
                {2, 8, 0}},
               {{1, 2, 3, 4, -2, 5, 6, 7, 8, -6}}, {{1, 2, 1, 0}});
    build_square(d.doc, 20);
    build_square(d.doc, 40);
    build_part(d.doc, 1, {{60, 0, 0}, {61, 0, 0}}, {}, {});
    give_ids(d.doc);
    d->edges.face2[2] = 1;  // the second square's first edge names the first part's face
    ASSERT_EQ(d->parts.entries[4].first_edge, 0);
    double box[6];
    for (int p = 1; p <= 3; ++p)
        doc_part_bounding_box(d.doc, p, &box[0], &box[1], &box[2], &box[3], &box[4], &box[5]);
    const std::vector<double> coords(d->points.coords, d->points.coords + 3 * d->points.count + 4);
    const Snapshot before = snapshot(*d);

    EXPECT_EQ(doc_compact(d.doc), 0);
    EXPECT_EQ(doc_part_count(*d), 4);
    EXPECT_EQ(std::vector<double>(d->points.coords, d->points.coords + 3 * d->points.count + 4),
              coords);
    EXPECT_EQ(face_entries(*d, 1), (std::vector<int>{1, 2, 3, 4, -1, 5, 6, 7, 8, -5}));
    EXPECT_EQ(d->edges.face1[2], 2);
    EXPECT_EQ(d->edges.face2[2], 0);
    EXPECT_EQ(d->parts.entries[4].first_edge, 1);
    EXPECT_EQ(d->parts.entries[4].last_edge, 0);
    EXPECT_EQ(d->parts.entries[4].first_face, 1);
    EXPECT_EQ(d->parts.entries[4].last_face, 0);
    EXPECT_EQ(d->box_cache_2[1].flags | d->box_cache[1].flags, 0) << "rewritten face";
    EXPECT_EQ(d->box_cache_2[2].flags | d->box_cache[2].flags, 0) << "rewritten edge";
    EXPECT_NE(d->box_cache_2[3].flags | d->box_cache[3].flags, 0) << "untouched part";
    expect_ids_kept(before, *d);
    EXPECT_TRUE(tables_sound(d.doc));
}

TEST_F(Compaction, RepairKeepsAPartsGoodFace) {
    build_part(d.doc, 1, {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, {{1, 2, 3}, {1, 3, 4}},
               {{1, 2, 1, 0}, {3, 4, 2, 0}});
    build_square(d.doc, 5);
    give_ids(d.doc);
    // The second face and its edge reach into the next part.
    d->faces.indices[d->faces.records[2].start + 2] = 6;
    doc_repair_part_ranges(d.doc);
    EXPECT_EQ(doc_face_count(d.doc, -1), 2);
    EXPECT_EQ(doc_part_first_face(*d, 1), 1);
    EXPECT_EQ(doc_part_last_face(*d, 1), 1);
    EXPECT_EQ(doc_part_first_face(*d, 2), 2);
    EXPECT_EQ(d->faces.ids[2], 3003);
    EXPECT_EQ(doc_edge_count(d.doc, -1), 5);
    EXPECT_EQ(doc_part_last_edge(*d, 1), 1);
    EXPECT_EQ(doc_part_first_edge(*d, 2), 2);
    int f1 = 0, f2 = 0;
    doc_edge_faces(*d, 0, 2, &f1, &f2);
    EXPECT_EQ(f1, 2);
    EXPECT_EQ(d->edges.ids[2], 2003);
    EXPECT_EQ(doc_compact(d.doc), 0);
    EXPECT_TRUE(tables_sound(d.doc));
}

// The geometry tables and part runs, as the repair and compaction leave them.
struct Tables {
    std::vector<double> coords;
    std::vector<int> indices, face_runs, edges, parts, ids;
};

Tables tables(const Document& doc) {
    Tables t;
    t.coords.assign(doc.points.coords + 4, doc.points.coords + 4 + 3 * doc.points.count);
    t.indices.assign(doc.faces.indices + 1, doc.faces.indices + 1 + doc.faces.index_used);
    for (int f = 1; f <= doc.faces.count; ++f) {
        t.face_runs.insert(t.face_runs.end(),
                           {doc.faces.records[f].start, doc.faces.records[f].count});
        t.ids.push_back(doc.faces.ids[f]);
    }
    for (int e = 1; e <= doc.edges.count; ++e) {
        t.edges.insert(t.edges.end(), {doc.edges.start[e], doc.edges.end[e], doc.edges.face1[e],
                                       doc.edges.face2[e]});
        t.ids.push_back(doc.edges.ids[e]);
    }
    for (int p = 1; p <= doc.parts.count; ++p) {
        const PartEntry& e = doc.parts.entries[p];
        t.parts.insert(t.parts.end(), {e.first_point, e.last_point, e.first_face, e.last_face,
                                       e.first_edge, e.last_edge});
    }
    return t;
}

// The combined step reads tables that need neither repair nor moves only
// once; every other document must come out exactly as the repair followed
// by the compaction leaves it.
TEST_F(Compaction, RepairAndCompactLeaveWhatTheTwoStepsLeave) {
    struct Case {
        const char* name;
        void (*build)(Document*);
    } cases[] = {
        {"dense squares",
         [](Document* doc) {
             for (int i = 0; i < 3; ++i) build_square(doc, 2.0 * i);
         }},
        {"compact, to be normalised",
         [](Document* doc) {
             build_part(doc, 1,
                        {{0, 0, 0},
                         {10, 0, 0},
                         {10, 10, 0},
                         {0, 10, 0},
                         {2, 2, 0},
                         {8, 2, 0},
                         {8, 8, 0},
                         {2, 8, 0}},
                        {{1, 2, 3, 4, -2, 5, 6, 7, 8, -6}}, {{1, 2, 1, 0}, {2, 3, 0, 1}});
             build_square(doc, 20);
             build_part(doc, 1, {{60, 0, 0}, {61, 0, 0}}, {}, {});
         }},
        {"compact, an edge names another part's face",
         [](Document* doc) {
             build_square(doc, 0);
             build_square(doc, 20);
             doc->edges.face2[5] = 1;
         }},
        {"compact, a face reaches into the next part",
         [](Document* doc) {
             build_part(doc, 1, {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}},
                        {{1, 2, 3}, {1, 3, 4}}, {{1, 2, 1, 0}, {3, 4, 2, 0}});
             build_square(doc, 5);
             doc->faces.indices[doc->faces.records[2].start + 2] = 6;
         }},
        {"parts out of order",
         [](Document* doc) {
             build_square(doc, 0);
             build_square(doc, 5);
             std::swap(doc->parts.entries[1], doc->parts.entries[2]);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OwnedDocument two_steps, combined;
        for (Document* doc : {two_steps.doc, combined.doc}) {
            c.build(doc);
            give_ids(doc);
        }
        doc_repair_part_ranges(two_steps.doc);
        EXPECT_EQ(doc_compact(two_steps.doc), 0);
        doc_repair_and_compact(combined.doc);
        const Tables got = tables(*combined), want = tables(*two_steps);
        EXPECT_EQ(got.coords, want.coords);
        EXPECT_EQ(got.indices, want.indices);
        EXPECT_EQ(got.face_runs, want.face_runs);
        EXPECT_EQ(got.edges, want.edges);
        EXPECT_EQ(got.parts, want.parts);
        EXPECT_EQ(got.ids, want.ids);
        EXPECT_TRUE(tables_sound(combined.doc));
    }
}

// Parts of one-loop faces are checked in whole runs: an edge whose only
// face sits in its second slot is still found and turned round in place by
// both entry points, and only its part has its derived data dropped.
TEST_F(Compaction, ALoneSecondFaceMovesToTheFirstSlotInPlace) {
    for (void (*compact)(Document*) :
         {+[](Document* doc) { EXPECT_EQ(doc_compact(doc), 0); }, &doc_repair_and_compact}) {
        OwnedDocument doc;
        build_square(doc.doc, 0);
        build_square(doc.doc, 20);
        give_ids(doc.doc);
        const int e = doc->parts.entries[2].first_edge + 1;
        const int f = doc->parts.entries[2].first_face;
        doc->edges.face1[e] = 0;
        doc->edges.face2[e] = f;
        double box[6];
        for (int p = 1; p <= 2; ++p)
            doc_part_bounding_box(doc.doc, p, &box[0], &box[1], &box[2], &box[3], &box[4], &box[5]);
        const Tables before = tables(*doc);
        compact(doc.doc);
        EXPECT_EQ(doc->edges.face1[e], f);
        EXPECT_EQ(doc->edges.face2[e], 0);
        Tables after = tables(*doc);
        EXPECT_EQ(after.indices, before.indices);
        EXPECT_EQ(after.face_runs, before.face_runs);
        EXPECT_EQ(after.parts, before.parts);
        EXPECT_EQ(after.ids, before.ids);
        EXPECT_NE(doc->box_cache_2[1].flags | doc->box_cache[1].flags, 0) << "untouched part";
        EXPECT_EQ(doc->box_cache_2[2].flags | doc->box_cache[2].flags, 0) << "rewritten edge";
    }
}

// A large document whose parts are each sound but whose second half is
// stored first: the check must see the order across the whole table.
TEST_F(Compaction, RunsOfPartsAreJoinedInOrder) {
    constexpr int kHalf = 8192;
    for (int i = 0; i < 2 * kHalf; ++i) build_square(d.doc, 2.0 * i);
    give_ids(d.doc);
    double x0 = 0, y0 = 0, z0 = 0;
    doc_point(*d, 0, d->parts.entries[kHalf + 1].first_point, &x0, &y0, &z0);
    std::rotate(d->parts.entries + 1, d->parts.entries + kHalf + 1,
                d->parts.entries + 2 * kHalf + 1);
    EXPECT_EQ(doc_compact(d.doc), 0);
    ASSERT_EQ(doc_part_count(*d), 2 * kHalf);
    EXPECT_EQ(d->parts.entries[1].first_point, 1);
    double x = 0, y = 0, z = 0;
    doc_point(*d, 0, 1, &x, &y, &z);
    EXPECT_EQ(x, x0);
    EXPECT_TRUE(tables_sound(d.doc));
    // Now compact: nothing moves.
    const Tables before = tables(*d);
    EXPECT_EQ(doc_compact(d.doc), 0);
    const Tables after = tables(*d);
    EXPECT_EQ(after.coords, before.coords);
    EXPECT_EQ(after.parts, before.parts);
}

// A fan of 40 points: 38 triangles (114 entries) and 40 rim edges without
// faces, then a square. The check takes a part's entries and edges many at
// a time; one fault at any place of such a run, first, last or across a
// step, must still be found, and the repair then drops just the element
// that holds it.
void build_fan(Document* doc) {
    constexpr int kRim = 40;
    std::vector<Point3> rim;
    std::vector<std::vector<int>> faces, edges;
    for (int i = 0; i < kRim; ++i) {
        const double a = 6.283185307179586 * i / kRim;
        rim.push_back({10 * std::cos(a), 10 * std::sin(a), 0});
        edges.push_back({i + 1, i + 2 <= kRim ? i + 2 : 1, 0, 0});
    }
    for (int i = 2; i < kRim; ++i) faces.push_back({1, i, i + 1});
    build_part(doc, 1, rim, faces, edges);
    build_square(doc, 40);
}

TEST_F(Compaction, AFaultAnywhereInALongRunIsFound) {
    struct Case {
        const char* what;
        int at;     // entry or edge of the fan, from 1
        int faces;  // faces and edges left after the repair
        int edges;
    };
    // The fan holds faces 1..38 and edges 1..40; the square face 39, edges
    // 41..44. An edge naming the square's face takes that face, and the
    // square's edges on it, out with it.
    const Case cases[] = {
        {"nothing", 0, 39, 44},    {"entry", 1, 38, 44},      {"entry", 16, 38, 44},
        {"entry", 17, 38, 44},     {"entry", 48, 38, 44},     {"entry", 49, 38, 44},
        {"entry", 114, 38, 44},    {"edge end", 1, 39, 43},   {"edge end", 16, 39, 43},
        {"edge end", 17, 39, 43},  {"edge end", 33, 39, 43},  {"edge end", 40, 39, 43},
        {"edge face", 16, 38, 39}, {"edge face", 40, 38, 39},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.what) + " " + std::to_string(c.at));
        OwnedDocument doc;
        build_fan(doc.doc);
        give_ids(doc.doc);
        const int square_point = doc->parts.entries[2].first_point;
        const int square_face = doc->parts.entries[2].first_face;
        if (std::string(c.what) == "entry") doc->faces.indices[c.at] = square_point;
        if (std::string(c.what) == "edge end") doc->edges.end[c.at] = -square_point;
        if (std::string(c.what) == "edge face") doc->edges.face1[c.at] = square_face;
        const Tables before = tables(*doc);
        doc_repair_and_compact(doc.doc);
        EXPECT_EQ(doc_face_count(doc.doc, -1), c.faces);
        EXPECT_EQ(doc_edge_count(doc.doc, -1), c.edges);
        if (c.at == 0) {
            const Tables after = tables(*doc);
            EXPECT_EQ(after.indices, before.indices);
            EXPECT_EQ(after.edges, before.edges);
            EXPECT_EQ(after.parts, before.parts);
        }
        EXPECT_TRUE(tables_sound(doc.doc));
    }
}

}  // namespace KV_FILE_ID

namespace KV_FILE_ID {

// The table moves against the plain definition: after a move, slot map[i]
// holds what slot i held, in every column. The maps give new numbers
// 1..k without holes, as compaction makes them; some shapes move elements
// up (parts stored out of order, leftovers gathered at the end), which the
// in-place runs cannot take from their old slots.
struct MapShape {
    const char* name;
    std::vector<int> (*make)(int n);  // index 0 unused; -1 dropped, 0 unassigned
};

std::vector<int> map_from_order(int n, const std::vector<int>& order) {
    std::vector<int> map(static_cast<std::size_t>(n) + 1, -1);
    int next = 1;
    for (int old : order) map[static_cast<std::size_t>(old)] = next++;
    return map;
}

const MapShape kShapes[] = {
    {"identity",
     [](int n) {
         std::vector<int> o;
         for (int i = 1; i <= n; ++i) o.push_back(i);
         return map_from_order(n, o);
     }},
    {"every seventh dropped",
     [](int n) {
         std::vector<int> o;
         for (int i = 1; i <= n; ++i)
             if (i % 7 != 3) o.push_back(i);
         auto m = map_from_order(n, o);
         // An unassigned element stays out like a dropped one.
         for (int i = 3; i <= n; i += 14) m[static_cast<std::size_t>(i)] = 0;
         return m;
     }},
    {"runs of ten swapped in pairs",
     [](int n) {
         std::vector<int> o;
         for (int b = 0; b * 20 < n; ++b)
             for (int half : {1, 0})
                 for (int k = 1; k <= 10; ++k)
                     if (b * 20 + half * 10 + k <= n) o.push_back(b * 20 + half * 10 + k);
         return map_from_order(n, o);
     }},
    {"every tenth gathered at the end, a few dropped",
     [](int n) {
         std::vector<int> o, tail;
         for (int i = 1; i <= n; ++i) {
             if (i % 13 == 0) continue;
             (i % 10 == 4 ? tail : o).push_back(i);
         }
         o.insert(o.end(), tail.begin(), tail.end());
         return map_from_order(n, o);
     }},
    {"reversed",
     [](int n) {
         std::vector<int> o;
         for (int i = n; i >= 1; --i) o.push_back(i);
         return map_from_order(n, o);
     }},
};

class TableMoves : public Compaction, public ::testing::WithParamInterface<MapShape> {
protected:
    static constexpr int kN = 300;
};

TEST_P(TableMoves, EveryColumnLandsAtItsNewNumber) {
    const std::vector<int> map = GetParam().make(kN);
    ASSERT_EQ(doc_grow_points(d.doc, kN + 4), 0);
    ASSERT_EQ(doc_grow_edges(d.doc, kN + 4), 0);
    ASSERT_EQ(doc_grow_faces(d.doc, 0, kN + 4), 0);
    ASSERT_EQ(doc_grow_face_indices(d.doc, 3 * kN + 8), 0);
    for (int i = 1; i <= kN; ++i) {
        doc_add_point(d.doc, 0, i, 2.0 * i, 3.0 * i, 0);
        doc_add_edge(d.doc, 0, i, -i, i + 1, i + 2, 3, 4);
        const int list[4] = {0, i, i, i};
        doc_add_face(d.doc, 0, 3, list);
    }
    give_ids(d.doc);
    ASSERT_EQ(doc_edges_alloc_attributes(d.doc), 0);
    ASSERT_EQ(doc_faces_alloc_hatch(d.doc), 0);
    for (int i = 1; i <= kN; ++i) {
        d->edges.attributes[i].banding_value = i;
        std::snprintf(d->edges.attributes[i].banding_text, 16, "band %d", i);
        d->faces.hatch[i] = FaceHatchEntry{10 + i, 20 + i, 1, 2, 3};
        d->faces.indices[3 * i - 2] = 7 * i;
    }
    const int used = d->faces.index_used;
    std::vector<int> index_map(static_cast<std::size_t>(used) + 1, -1);
    for (int k = 1; k <= kN; ++k) index_map[3 * k - 2] = map[k] > 0 ? map[k] : -1;

    std::vector<int> m = map;
    doc_compact_apply_point_perm(d.doc, m.data());
    m = map;
    doc_compact_apply_edge_perm(d.doc, m.data());
    m = map;
    doc_compact_apply_face_perm(d.doc, m.data());
    doc_compact_apply_index_perm(d.doc, index_map.data());

    for (int i = 1; i <= kN; ++i) {
        const int j = map[i];
        if (j < 1) continue;
        SCOPED_TRACE(::testing::Message() << GetParam().name << ": " << i << " -> " << j);
        double x, y, z;
        doc_point(*d, 0, j, &x, &y, &z);
        EXPECT_EQ(Key(x, y, z), Key(i, 2.0 * i, 3.0 * i));
        EXPECT_EQ(d->points.ids[j], 1000 + i);
        EXPECT_EQ(d->points.assoc[j].key, 5000u + i);
        EXPECT_EQ(d->edges.ids[j], 2000 + i);
        EXPECT_EQ(d->edges.assoc[j].key, 6000u + i);
        EXPECT_EQ(d->faces.assoc[j].key, 7000u + i);
        EXPECT_EQ(d->edges.start[j], i);
        EXPECT_EQ(d->edges.end[j], -i);
        EXPECT_EQ(d->edges.face1[j], i + 1);
        EXPECT_EQ(d->edges.face2[j], i + 2);
        EXPECT_EQ(d->edges.attributes[j].banding_value, i);
        EXPECT_STREQ(d->edges.attributes[j].banding_text, ("band " + std::to_string(i)).c_str());
        EXPECT_EQ(d->faces.records[j].start, 3 * i - 2);
        EXPECT_EQ(d->faces.ids[j], 3000 + i);
        // The hatch follows its face; the looked-up slots are dropped.
        const FaceHatchEntry& h = d->faces.hatch[j];
        EXPECT_EQ(std::tie(h.hatchKey, h.coveringId, h.styleSlot, h.patternSlot, h.edgeSlot),
                  std::make_tuple(10 + i, 20 + i, 0, 0, 0));
        EXPECT_EQ(d->faces.indices[j], 7 * i);
    }
}

INSTANTIATE_TEST_SUITE_P(Shapes, TableMoves, ::testing::ValuesIn(kShapes), [](const auto& info) {
    std::string s = info.param.name;
    for (char& c : s)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    return s;
});

}  // namespace KV_FILE_ID
