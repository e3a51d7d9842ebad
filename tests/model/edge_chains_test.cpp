// Edge-length chains of parts and of 2D drawings, and the edge adjacency
// table of a part.
#include <vector>

#include "model/change_notify.h"
#include "model/edge_chains.h"
#include "model/part_info_columns.h"
#include "model/part_slots.h"
#include "model/part_table.h"
#include "model/services_used.h"
#include "mesh_fixture.h"
#include "model_fixture.h"

namespace KV_FILE_ID {
using namespace kvtest;

class EdgeChains : public ModelTest {
protected:
    // Points are numbered from 1 within the part; pen and line type both take part in chaining.
    struct E {
        int from, to, pen, linetype;
    };
    // A part of loose edges (part-relative point numbers).
    int add_edges_part(const std::vector<Pt>& pts, const std::vector<E>& edges, double smoothing) {
        // The next point added gets number count + 1, so this is the first point of the new part;
        // first_edge is found the same way.
        const int first_point = d->points.count + 1;
        for (const Pt& p : pts) doc_add_point_xyz(d.doc, 0, p[0], p[1], p[2]);
        const int first_edge = d->edges.count + 1;
        for (const E& e : edges) {
            doc_add_edge(d.doc, 0, first_point + e.from - 1, first_point + e.to - 1, 0, 0,
                         e.linetype, e.pen);
        }
        const int p = doc_add_part_with_entry(d.doc, 0, 1, first_point, d->points.count, 1, 0,
                                              first_edge, d->edges.count);
        // The smoothing angle decides whether two collinear edges may continue one chain.
        doc_part_set_smoothing_angle(d.doc, p, smoothing);
        return p;
    }
    // Makes sure the part's lengths exist, then reads, for each edge in the part's range, its
    // start and end distance along its chain.
    std::vector<std::pair<double, double>> chains(int part) {
        EXPECT_EQ(doc_part_edge_lengths_ensure(d.doc, part), 0);
        std::vector<std::pair<double, double>> out;
        for (int e = doc_part_first_edge(*d.doc, part); e <= doc_part_last_edge(*d.doc, part);
             ++e) {
            double s = -1, t = -1;
            EXPECT_EQ(doc_part_edge_length_entry(d.doc, part, e, &s, &t), 0);
            out.emplace_back(s, t);
        }
        return out;
    }
    using Chain = std::vector<std::pair<double, double>>;
};

TEST_F(EdgeChains, RectangleCornersRestartTheChain) {
    const int p = add_edges_part({{0, 0, 0}, {4, 0, 0}, {4, 2, 0}, {0, 2, 0}},
                                 {{1, 2, 1, 2}, {2, 3, 1, 2}, {3, 4, 1, 2}, {4, 1, 1, 2}}, 0);
    // On a 4 × 2 rectangle every corner is a right angle, so each edge starts its own chain at 0.
    EXPECT_EQ(chains(p), (Chain{{0, 4}, {0, 2}, {0, 4}, {0, 2}}));
}

TEST_F(EdgeChains, CollinearEdgesRunOnOnlyWhenEverythingMatches) {
    struct Case {
        const char* what;
        double smoothing;
        E second;
        Chain want;
    };
    const Case cases[] = {
        {"smoothing 10", 10, {2, 3, 1, 2}, {{0, 3}, {3, 5}}},
        {"smoothing 0: cosine 1 is not above 1", 0, {2, 3, 1, 2}, {{0, 3}, {0, 2}}},
        {"another pen", 10, {2, 3, 4, 2}, {{0, 3}, {0, 2}}},
        {"another line type", 10, {2, 3, 1, 3}, {{0, 3}, {0, 2}}},
        {"stored reversed", 10, {3, 2, 1, 2}, {{0, 3}, {0, 2}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The points lie at x = 0, 3 and 5: a continuing second edge reads (3, 5), while one that
        // starts anew reads (0, 2).
        const int p = add_edges_part({{0, 0, 0}, {3, 0, 0}, {5, 0, 0}}, {{1, 2, 1, 2}, c.second},
                                     c.smoothing);
        EXPECT_EQ(chains(p), c.want);
    }
}

TEST_F(EdgeChains, ChainsAreDroppedByTheirMaskBitsAndMissingWithoutEdges) {
    const int p = add_edges_part({{0, 0, 0}, {3, 0, 0}}, {{1, 2, 1, 1}}, 0);
    ASSERT_EQ(doc_part_edge_lengths_ensure(d.doc, p), 0);
    // Mask 8 leaves the lengths; mask 0x20 drops them.
    doc_part_update_derived(d.doc, p, 8, 0, 0, 0, 0, 0, 0);
    EXPECT_NE(d->edge_lengths[p].lengths, nullptr) << "bit 3 is not theirs";
    doc_part_update_derived(d.doc, p, 0x20, 0, 0, 0, 0, 0, 0);
    EXPECT_EQ(d->edge_lengths[p].lengths, nullptr);
    const int bare = add_mesh_part(d.doc, {{0, 0, 0}}, {}, false);
    // A part without edges has no lengths: both ensuring and reading them return -1.
    EXPECT_EQ(doc_part_edge_lengths_ensure(d.doc, bare), -1);
    double s, t;
    EXPECT_EQ(doc_part_edge_length_entry(d.doc, bare, 1, &s, &t), -1);
}

TEST_F(EdgeChains, DrawingSegmentsContinueWithinTheTolerance) {
    // Points and segments are numbered from 1; row 0 and segment 0 are unused.
    double points[6][2] = {{0, 0}, {0, 0}, {3, 0}, {3 + 1e-7, 0}, {5, 0}, {5, 4}};
    int start[5] = {0, 1, 3, 0, 4};
    int end[5] = {0, 2, 4, 5, 5};
    int pens[5] = {0, 1, 1, 1, 1};
    int lts[5] = {0, 2, 2, 2, 2};
    double s[5] = {}, t[5] = {};
    // Segment 3 is no segment (start 0): skipped, the chain runs past it.
    Drawing2D drawing{};
    drawing.pointCount = 5;
    drawing.points = points;
    drawing.segmentCount = 4;
    drawing.segmentStart = start;
    drawing.segmentEnd = end;
    drawing.segmentPen = pens;
    drawing.segmentLineType = lts;
    drawing.startLengths = s;
    drawing.endLengths = t;
    d->settings.DF_RundungsWinkel = 22;
    ASSERT_EQ(drawing2d_segment_lengths_build(d.doc, &drawing), 0);
    EXPECT_EQ(s[1], 0.0);
    EXPECT_EQ(t[1], 3.0);
    // Segment 2 starts 1e-7 from the end of segment 1 yet continues at 3, and runs to 3 + (5 − (3
    // + 1e-7)) = 5 − 1e-7.
    EXPECT_DOUBLE_EQ(s[2], 3.0) << "1e-7 away still continues";
    EXPECT_DOUBLE_EQ(t[2], 5.0 - 1e-7);
    EXPECT_EQ(s[3], 0.0);
    EXPECT_EQ(t[3], 0.0) << "no segment: nothing written";
    // Segment 4 turns from (5, 0) to (5, 4), a right angle, so its chain restarts.
    EXPECT_EQ(s[4], 0.0) << "a right angle is above the rounding angle";
    drawing.endLengths = nullptr;
    // Without an end-length array the build refuses with -1.
    EXPECT_EQ(drawing2d_segment_lengths_build(d.doc, &drawing), -1);
}

TEST_F(EdgeChains, AdjacencyTableSizes) {
    const int three = add_mesh_part(d.doc, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{1, 2, 3}});
    const int nine =
        add_mesh_part(d.doc, {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {2, 0, 0}, {2, 1, 0}},
                      {{1, 2, 3, 4}, {2, 5, 6, 3}, {1, 4, 6, 5}});
    ASSERT_EQ(doc_part_edge_count(*d.doc, three), 3);
    ASSERT_EQ(doc_part_edge_count(*d.doc, nine), 9);
    // A triangle has 3 edges and three quads sharing sides have 9; the mask is 31 for the first
    // and 63 for the second.
    EXPECT_EQ(doc_part_adjacency_build(d.doc, three), 0);
    EXPECT_EQ(d->adjacency[three].mask, 31);
    EXPECT_EQ(doc_part_adjacency_build(d.doc, nine), 0);
    EXPECT_EQ(d->adjacency[nine].mask, 63);
    // A second build does nothing and returns 1 instead of 0.
    EXPECT_EQ(doc_part_adjacency_build(d.doc, nine), 1) << "built once";
    doc_part_update_derived(d.doc, nine, 8, 0, 0, 0, 0, 0, 0);
    // Mask 8 drops the adjacency hash, though it leaves edge lengths in place.
    EXPECT_EQ(d->adjacency[nine].hash, nullptr);
}

TEST_F(EdgeChains, BothFacesOfASharedEdgeFindIt) {
    // Two squares side by side: the middle edge is traversed 2 -> 3 by the
    // first face and 3 -> 2 by the second.
    const int p = add_mesh_part(
        d.doc, {{9, 9, 9}, {0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {2, 0, 0}, {2, 1, 0}},
        {{2, 3, 4, 5}, {3, 6, 7, 4}});
    ASSERT_EQ(doc_part_adjacency_build(d.doc, p), 0);
    const int fp = doc_part_first_point(*d.doc, p);
    const int ff = doc_part_first_face(*d.doc, p);
    auto side = [&](int face, int a, int b) {
        // Turns a face number and the part-relative numbers of a side's two points into document
        // numbers; the end point is passed negated.
        return doc_part_edge_of_face_side(d.doc, p, ff + face - 1, fp + a - 1, -(fp + b - 1));
    };
    const int shared = side(1, 3, 4);
    ASSERT_NE(shared, 0);
    EXPECT_EQ(side(2, 4, 3), shared);
    int f1 = 0, f2 = 0;
    doc_edge_faces(*d.doc, 0, shared, &f1, &f2);
    // The shared edge lists the first face as its first face and the second face as its second.
    EXPECT_EQ(f1, ff);
    EXPECT_EQ(f2, ff + 1);
    EXPECT_EQ(side(1, 4, 3), 0) << "the first face never runs 4 -> 3";
    // Every side of both faces finds an edge of the part that joins its points.
    const std::vector<std::vector<int>> faces{{2, 3, 4, 5}, {3, 6, 7, 4}};
    for (int f = 0; f < 2; ++f) {
        for (int i = 0; i < 4; ++i) {
            const int a = faces[f][i], b = faces[f][(i + 1) % 4];
            const int e = side(f + 1, a, b);
            ASSERT_NE(e, 0) << "face " << f + 1 << " side " << a << "-" << b;
            int s = 0, t = 0;
            doc_edge_points(*d.doc, 0, e, &s, &t);
            EXPECT_TRUE((s == fp + a - 1 && t == fp + b - 1) ||
                        (s == fp + b - 1 && t == fp + a - 1));
        }
    }
    // A number past the last part finds no edge and returns 0.
    EXPECT_EQ(doc_part_edge_of_face_side(d.doc, p + 1, ff, fp, fp + 1), 0) << "no such part";
}

TEST_F(EdgeChains, CachesFollowSlotMoves) {
    const int a = add_mesh_part(d.doc, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{1, 2, 3}});
    const int b = add_mesh_part(d.doc, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{1, 2, 3}});
    ASSERT_EQ(doc_part_adjacency_build(d.doc, a), 0);
    ASSERT_EQ(doc_part_edge_lengths_ensure(d.doc, a), 0);
    uint32_t* const hash = d->adjacency[a].hash;
    double* const lengths = d->edge_lengths[a].lengths;
    doc_part_release(d.doc, b);
    // After b's slot is released and part a is moved into it, b's slot holds the very same hash
    // and lengths pointers and a's slot is left null, so the caches follow the part without being
    // rebuilt.
    doc_part_move(d.doc, b, a);
    EXPECT_EQ(d->adjacency[b].hash, hash);
    EXPECT_EQ(d->edge_lengths[b].lengths, lengths);
    EXPECT_EQ(d->adjacency[a].hash, nullptr);
    EXPECT_EQ(d->edge_lengths[a].lengths, nullptr);
}

}  // namespace KV_FILE_ID
