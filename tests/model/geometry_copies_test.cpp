// Runs of copied points and edges: each run must leave the tables exactly as
// appending its rows one by one does, through growth, the read rules of the
// edge columns and the rows that take the general way.
#include <cmath>
#include <cstring>
#include <vector>

#include "model/edge_attributes.h"
#include "model/geometry_tables.h"
#include "model/services_used.h"
#include "model/geometry_copies.h"
#include "tests/model/model_fixture.h"

namespace KV_FILE_ID {
using namespace kvtest;

using GeometryCopies = ModelTest;

// Six source edges with what the read rules and the general way care about:
// signed ends, a face 0, line type 20, stored line type and pen 0 (read as
// 1), a pen above 10, a half-set face pair, and an attribute code -5 (read as
// 10) where the Document keeps attributes.
void add_source_edges(Document* doc, bool attributes) {
    for (int i = 1; i <= 8; ++i) doc_add_point_xyz(doc, 0, i, 0, 0);
    if (attributes) {
        ASSERT_EQ(doc_edges_alloc_attributes(doc), 0);
    }
    doc_add_edge(doc, 0, 1, 2, 1, 2, 3, 4);
    doc_add_edge(doc, 0, -2, 3, 2, 0, 5, 6);
    doc_add_edge(doc, 0, 3, -4, 1, 3, 20, 2);
    const int e4 = doc_add_edge(doc, 0, 4, 5, 1, 2, 1, 1);
    doc->edges.linetype[e4] = 0;
    doc->edges.pen[e4] = 0;
    const int e5 = doc_add_edge(doc, 0, -5, -6, 3, 1, 7, 1);
    doc->edges.pen[e5] = 12;
    doc_edge_set_faces(doc, 0, doc_add_edge(doc, 0, 6, 7, 1, 1, 2, 3), 0, 2);
    if (attributes) {
        EdgeAttributes a = doc_edge_attributes_empty();
        a.code = -5;
        a.banding_present = 1;
        std::strcpy(a.banding_text, "ABS 2 mm");
        doc->edges.attributes[2] = a;
    }
}

// The rows one by one, as copies were appended before there were runs.
void append_one_by_one(Document* doc, int from, int to, int point_delta, int face_delta) {
    auto moved = [point_delta](int n) { return n < 0 ? n - point_delta : n + point_delta; };
    EdgeAttributes attributes{};
    for (int e = from; e <= to; ++e) {
        int start = 0, end = 0, face1 = 0, face2 = 0, linetype = 0, pen = 0;
        doc_edge_points_signed(*doc, 0, e, &start, &end);
        doc_edge_faces(*doc, 0, e, &face1, &face2);
        doc_edge_pen_linetype(*doc, 0, e, &linetype, &pen);
        const EdgeAttributes* copied = nullptr;
        if (doc->edges.attributes != nullptr) {
            doc_edge_attributes(*doc, 0, e, &attributes);
            copied = &attributes;
        }
        if (face1 != 0) face1 += face_delta;
        if (face2 != 0) face2 += face_delta;
        ASSERT_GE(doc_add_edge_with_attributes(doc, moved(start), moved(end), face1, face2,
                                               linetype, pen, copied),
                  0);
    }
}

// The rows from `first` on.
void expect_same_edges(const Document& want, const Document& got, int first) {
    ASSERT_EQ(got.edges.count, want.edges.count);
    EXPECT_EQ(got.edges.capacity, want.edges.capacity);
    for (int e = first; e <= want.edges.count; ++e) {
        EXPECT_EQ(got.edges.start[e], want.edges.start[e]) << e;
        EXPECT_EQ(got.edges.end[e], want.edges.end[e]) << e;
        EXPECT_EQ(got.edges.face1[e], want.edges.face1[e]) << e;
        EXPECT_EQ(got.edges.face2[e], want.edges.face2[e]) << e;
        EXPECT_EQ(got.edges.linetype[e], want.edges.linetype[e]) << e;
        EXPECT_EQ(got.edges.pen[e], want.edges.pen[e]) << e;
        ASSERT_EQ(got.edges.attributes != nullptr, want.edges.attributes != nullptr);
        if (want.edges.attributes) {
            EXPECT_EQ(std::memcmp(&got.edges.attributes[e], &want.edges.attributes[e],
                                  sizeof(EdgeAttributes)),
                      0)
                << e;
        }
    }
}

TEST_F(GeometryCopies, EdgeRunsMatchAppendingOneByOne) {
    struct Case {
        const char* what;
        bool attributes;
        int point_delta, face_delta;
        int fill_to_free;  // > 0: the run starts with this many free rows
        int from = 1, to = 6;
    } cases[] = {
        {"plain", false, 8, 3, 0},
        {"with attributes", true, 8, 3, 0},
        {"backwards", true, -1, -1, 0},
        {"across a growth step", true, 8, 3, 9},
        // Runs without a row that takes the general way.
        {"plain rows", false, 8, 3, 0, 1, 2},
        {"plain rows read by the rules", false, -2, 5, 0, 4, 5},
        {"plain rows across a growth step", false, 8, 3, 3, 1, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        OwnedDocument run, one;
        for (Document* doc : {run.doc, one.doc}) {
            add_source_edges(doc, c.attributes);
            if (c.fill_to_free > 0) doc_edge_count(doc, doc->edges.capacity - c.fill_to_free);
        }
        const int first_new = run->edges.count + 1;
        section_model_changed(0);
        ASSERT_EQ(doc_append_edge_copies(run.doc, c.from, c.to, c.point_delta, c.face_delta),
                  KV_OK);
        EXPECT_EQ(section_model_changed(-1), 1);
        append_one_by_one(one.doc, c.from, c.to, c.point_delta, c.face_delta);
        expect_same_edges(*one, *run, first_new);
    }
}

TEST_F(GeometryCopies, FaceRunsMatchAppendingOneByOne) {
    // Signed entries, an empty face; with hatch entries (copied) and across a
    // growth of the face table (the general way).
    struct Case {
        const char* what;
        bool hatch;
        int free_faces;  // > 0: the run starts with this many free face slots
    } cases[] = {{"plain", false, 0}, {"hatched", true, 0}, {"across growth", false, 7}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        OwnedDocument run, one;
        for (Document* doc : {run.doc, one.doc}) {
            const int a[5] = {0, 1, -2, 3, 4}, b[4] = {0, -4, 3, 2}, none[1] = {0};
            doc_add_face(doc, 0, 4, a);
            doc_add_face(doc, 0, 3, b);
            doc_add_face(doc, 0, 0, none);
            if (c.hatch) {
                ASSERT_EQ(doc_faces_alloc_hatch(doc), 0);
                doc->faces.hatch[2].hatchKey = 7;
            }
            if (c.free_faces > 0) doc_face_count(doc, doc->faces.capacity - c.free_faces);
        }
        const int first_new = run->faces.count + 1;
        ASSERT_EQ(doc_append_face_copies(run.doc, 1, 3, 5), KV_OK);
        std::vector<int> list;
        for (int f = 1; f <= 3; ++f) {
            int n = 0;
            const int* entries = doc_face_index_list_and_count(*one, 0, f, &n);
            list.assign(static_cast<size_t>(n) + 1, 0);
            for (int k = 0; k < n; ++k)
                list[k + 1] = entries[k] < 0 ? entries[k] - 5 : entries[k] + 5;
            ASSERT_GE(doc_add_face(one.doc, 0, n, list.data()), 0);
            hatch_copy_face_entry(one.doc, one->faces.count, f);
        }
        ASSERT_EQ(run->faces.count, one->faces.count);
        EXPECT_EQ(run->faces.capacity, one->faces.capacity);
        EXPECT_EQ(run->faces.index_used, one->faces.index_used);
        for (int f = first_new; f <= one->faces.count; ++f) {
            int n = 0, m = 0;
            const int* want = doc_face_index_list_and_count(*one, 0, f, &n);
            const int* got = doc_face_index_list_and_count(*run, 0, f, &m);
            ASSERT_EQ(m, n) << f;
            for (int k = 0; k < n; ++k) EXPECT_EQ(got[k], want[k]) << f << " " << k;
            if (c.hatch) {
                EXPECT_EQ(run->faces.hatch[f].hatchKey, one->faces.hatch[f].hatchKey) << f;
            }
        }
    }
}

TEST_F(GeometryCopies, PointRunsMoveByTheOffsetOrKeepTheStoredBits) {
    doc_add_point_xyz(d.doc, 0, -0.0, 1.5, 2);
    doc_add_point_xyz(d.doc, 0, 3, -0.0, 4);
    ASSERT_EQ(doc_points_alloc_ids(d.doc), 0);
    doc_point_set_id(d.doc, 0, 1, 41);
    const double offset[3] = {10, 0, -1};
    ASSERT_EQ(doc_append_point_copies(d.doc, 1, 2, nullptr), KV_OK);
    ASSERT_EQ(doc_append_point_copies(d.doc, 1, 2, offset), KV_OK);
    ASSERT_EQ(d->points.count, 6);
    const double* c = doc_point_coordinates(*d);
    // Without an offset a -0 stays -0.
    EXPECT_TRUE(std::signbit(c[3 * 3 + 1]));
    EXPECT_TRUE(std::signbit(c[3 * 4 + 2]));
    EXPECT_EQ(c[3 * 5 + 1], 10);
    EXPECT_EQ(c[3 * 5 + 2], 1.5);
    EXPECT_EQ(c[3 * 6 + 3], 3);
    // Copies are new points: no persistent id.
    EXPECT_EQ(doc_point_id(*d, 0, 3), 0);
    EXPECT_EQ(doc_point_id(*d, 0, 5), 0);
    // Across a growth step: the same room as one by one, the source kept.
    OwnedDocument one;
    doc_add_point_xyz(one.doc, 0, 0, 0, 0);
    for (Document* doc : {d.doc, one.doc}) doc_point_count(doc, doc->points.capacity - 6);
    ASSERT_EQ(doc_append_point_copies(d.doc, 1, 2, offset), KV_OK);
    for (int p = 1; p <= 2; ++p) doc_add_point(one.doc, 0, 0, 0, 0, 0);
    ASSERT_EQ(d->points.count, one->points.count);
    EXPECT_EQ(d->points.capacity, one->points.capacity);
    const int last = d->points.count;
    EXPECT_EQ(doc_point_coordinate(*d, 0, last, 1), 13);
    EXPECT_EQ(doc_point_coordinate(*d, 0, last, 3), 3);
}

}  // namespace KV_FILE_ID
