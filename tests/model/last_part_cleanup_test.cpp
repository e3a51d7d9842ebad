// Clean-up of a generated last part: repeated loop points.
#include <gtest/gtest.h>

#include <vector>

#include "geometry_builder.h"
#include "model/geometry_tables.h"
#include "model/last_part_cleanup.h"
#include "model_fixture.h"

namespace KV_FILE_ID {
using namespace kvtest;

using LastPartCleanup = ModelTest;

TEST_F(LastPartCleanup, RepeatedLoopPointsAreDroppedAndListsPacked) {
    build_square(d.doc, 0);
    const int part = build_part(d.doc, 1, {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}},
                                {{1, 2, 2, 3}, {1, 2, 3, 1}, {4, 4, 1, 2}}, {});
    const int f = doc_part_first_face(*d, part);
    const int p1 = doc_part_first_point(*d, part);
    EXPECT_EQ(doc_part_remove_repeated_face_points(d.doc, part), 0);
    const std::vector<int> expected{p1, p1 + 1, p1 + 2};
    EXPECT_EQ(face_entries(*d, f), expected);
    EXPECT_EQ(face_entries(*d, f + 1), expected);
    EXPECT_EQ(face_entries(*d, f + 2), (std::vector<int>{p1 + 3, p1, p1 + 1}));
    // The lists follow one another from the first list's start.
    EXPECT_EQ(d->faces.records[f + 1].start, d->faces.records[f].start + 3);
    EXPECT_EQ(d->faces.records[f + 2].start, d->faces.records[f + 1].start + 3);
    // The other part's face is untouched.
    EXPECT_EQ(face_entries(*d, 1).size(), 4u);
    EXPECT_TRUE(tables_sound(d.doc));
}

}  // namespace KV_FILE_ID

namespace KV_FILE_ID {

// A last part of 10 points on a line and the given edges (absolute point
// numbers of the part: 1..10; faces as given, absolute).
std::vector<std::vector<int>> merged(Document* doc, const std::vector<std::vector<int>>& edges,
                                     int flag, int* part_out = nullptr) {
    std::vector<Point3> pts;
    for (int i = 0; i < 10; ++i) pts.push_back(Point3{static_cast<double>(i), 0, 0});
    std::vector<std::vector<int>> rel;
    for (const auto& e : edges) rel.push_back({e[0], e[1], 0, 0});
    // Seven faces on the part's points, so that the faces the edges name exist.
    const std::vector<std::vector<int>> faces(7, std::vector<int>{1, 2, 3});
    const int part = build_part(doc, 28, pts, faces, rel);
    const int e0 = doc_part_first_edge(*doc, part);
    for (size_t i = 0; i < edges.size(); ++i) {
        doc_edge_set_faces(doc, 0, e0 + static_cast<int>(i), edges[i][2], edges[i][3]);
        if (edges[i][0] == edges[i][1])
            doc_edge_set_points(doc, 0, e0 + static_cast<int>(i), edges[i][0], edges[i][1]);
    }
    give_ids(doc);
    doc_part_merge_duplicate_edges(doc, part, doc_part_first_point(*doc, part), flag);
    EXPECT_TRUE(tables_sound(doc));
    if (part_out) *part_out = part;
    std::vector<std::vector<int>> out;
    for (int e = e0; e <= doc_part_last_edge(*doc, part); ++e) {
        int a, b, f1, f2;
        doc_edge_points(*doc, 0, e, &a, &b);
        doc_edge_faces(*doc, 0, e, &f1, &f2);
        out.push_back({a, b, f1, f2, doc_edge_id(*doc, 0, e)});
    }
    return out;
}

TEST_F(LastPartCleanup, OpenEdgePairsMergeAndDegenerateEdgesGo) {
    int part = 0;
    // Points 5 and 9 are absolute numbers 5 and 9 (the part starts at 1).
    auto out = merged(d.doc, {{5, 9, 3, 0}, {1, 2, 1, 0}, {9, 5, 7, 0}, {2, 3, 1, 0}}, 1, &part);
    ASSERT_EQ(out.size(), 3u);
    EXPECT_EQ(out[0], (std::vector<int>{5, 9, 3, 7, 2001}));
    EXPECT_EQ(out[1], (std::vector<int>{1, 2, 1, 0, 2002}));
    EXPECT_EQ(out[2], (std::vector<int>{2, 3, 1, 0, 2004}));  // moved down with its id
    EXPECT_EQ(doc_edge_count(d.doc, -1), 3);
    EXPECT_EQ(doc_part_last_edge(*d, part), 3);
}

TEST_F(LastPartCleanup, SameFaceTwiceFacelessEdgesAndLoops) {
    struct Case {
        std::vector<std::vector<int>> edges;
        int flag;
        size_t kept;
        std::vector<int> first;  // ends and faces of the first edge kept
    } cases[] = {
        {{{5, 9, 3, 0}, {5, 9, 3, 0}}, 0, 1, {5, 9, 3, 0}},
        {{{5, 9, 0, 0}, {5, 9, 0, 0}}, 0, 2, {5, 9, 0, 0}},
        {{{5, 9, 0, 0}, {5, 9, 0, 0}}, 1, 1, {5, 9, 0, 0}},
        {{{4, 4, 1, 0}, {1, 2, 1, 0}}, 0, 1, {1, 2, 1, 0}},
    };
    for (const auto& c : cases) {
        OwnedDocument doc;
        const auto out = merged(doc.doc, c.edges, c.flag);
        EXPECT_EQ(out.size(), c.kept);
        if (!out.empty()) {
            EXPECT_EQ(std::vector<int>(out[0].begin(), out[0].begin() + 4), c.first);
        }
    }
}

}  // namespace KV_FILE_ID

namespace KV_FILE_ID {

TEST_F(LastPartCleanup, UnusedPointsGoAndFaceUsedPointsStay) {
    build_square(d.doc, 0);  // points 1..4
    // Points 5..10: 6 and 9 unused; 10 only used by the face.
    const int part =
        build_part(d.doc, 28, {{0, 0, 0}, {9, 9, 9}, {1, 0, 0}, {1, 1, 0}, {8, 8, 8}, {0, 1, 0}},
                   {{1, 3, 4, 6}}, {{1, 3, 1, 0}, {3, 4, 1, 0}});
    give_ids(d.doc);
    EXPECT_EQ(doc_last_part_drop_unused_points(d.doc), 0);
    EXPECT_EQ(doc_part_last_point(*d, part), 8);
    EXPECT_EQ(doc_point_count(d.doc, -1), 8);
    EXPECT_EQ(face_entries(*d, doc_part_first_face(*d, part)), (std::vector<int>{5, 6, 7, 8}));
    EXPECT_EQ(doc_point_id(*d, 0, 6), 1007);  // point 7 moved down with its id
    EXPECT_EQ(doc_point_id(*d, 0, 8), 1010);
    int a, b;
    doc_edge_points(*d, 0, doc_part_first_edge(*d, part) + 1, &a, &b);
    EXPECT_EQ(a, 6);
    EXPECT_EQ(b, 7);
    EXPECT_TRUE(tables_sound(d.doc));
}

TEST_F(LastPartCleanup, CleanUpMergesCoincidentPoints) {
    // Two triangles sharing a side, each with its own copies of the side's points.
    const int part = build_part(
        d.doc, 28, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}},
        {{1, 2, 3}, {4, 5, 6}},
        {{1, 2, 1, 0}, {2, 3, 1, 0}, {3, 1, 1, 0}, {4, 5, 2, 0}, {5, 6, 2, 0}, {6, 4, 2, 0}});
    EXPECT_EQ(doc_last_part_clean_up(d.doc, 1), 0);
    EXPECT_EQ(doc_last_part_drop_unused_points(d.doc), 0);
    EXPECT_EQ(doc_part_last_point(*d, part), 4);
    // The shared side is one edge with both faces.
    EXPECT_EQ(doc_part_last_edge(*d, part), 5);
    EXPECT_TRUE(tables_sound(d.doc));
}

}  // namespace KV_FILE_ID
