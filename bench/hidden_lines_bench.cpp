// The hidden-line extraction of 200 grid parts (bench/grid_model.h) in an
// axonometry, beside its baseline in the same run: one ray cast to the
// middle of every drawn edge. Target: the extraction, with its silhouette
// index, pierce searches and one cast per piece, within 4x the baseline.
#include <benchmark/benchmark.h>

#include <cstdlib>

#include "bench/grid_model.h"
#include "drawing2d/hidden_lines.h"
#include "ogl2/view_transform.h"

namespace {

constexpr int kParts = 200;

struct Scene {
    Document* doc = nullptr;
    ViewTransform vt{};
    Scene() {
        doc = new Document{};
        doc_set_defaults(doc);
        doc_reset(doc);  // the layer table: every layer shown
        for (int p = 0; p < kParts; ++p)
            grid_model::add_grid_part(doc, 30.0 * (p % 50), 10.0 * (p / 50));
        for (int p = 1; p <= doc->parts.count; ++p) ogl2_part_triangles_ensure(doc, p);
        vt = ogl2_view_transform_default();
        ogl2_camera_set_window(&vt, kViewOrthographic, -2000, 2000, -2000, 2000, -5000, 5000);
        ogl2_camera_set_axonometric_view(&vt, 35, 30, nullptr, nullptr);
        // The derived data both sides use (hierarchies, normals, chains) is
        // built before the clocks run.
        HiddenLineSegment* visible = nullptr;
        HiddenLineSegment* hidden = nullptr;
        HiddenPoint* points = nullptr;
        int point_count = 0, visible_count = 0, hidden_count = 0;
        hidden_visible_edges(doc, nullptr, 0, 0, &visible, &hidden, &point_count, &visible_count,
                             &hidden_count, &points, 5, 35, 30, &vt, 0, 0);
        std::free(visible);
        std::free(hidden);
        std::free(points);
    }
};

Scene& scene() {
    static Scene s;
    return s;
}

void BM_HiddenVisibleEdges(benchmark::State& state) {
    Scene& s = scene();
    int pieces = 0, result = 0;
    for (auto _ : state) {
        HiddenLineSegment* visible = nullptr;
        HiddenLineSegment* hidden = nullptr;
        HiddenPoint* points = nullptr;
        int point_count = 0, visible_count = 0, hidden_count = 0;
        result =
            hidden_visible_edges(s.doc, nullptr, 0, 0, &visible, &hidden, &point_count,
                                 &visible_count, &hidden_count, &points, 5, 35, 30, &s.vt, 0, 0);
        pieces = visible_count + hidden_count;
        std::free(visible);
        std::free(hidden);
        std::free(points);
    }
    state.counters["pieces"] = pieces;
    state.counters["result"] = result;
}
BENCHMARK(BM_HiddenVisibleEdges)->Unit(benchmark::kMillisecond);

// The baseline: one cast to the middle of every edge.
void BM_CastToEveryEdgeMiddle(benchmark::State& state) {
    Scene& s = scene();
    TraversalStacks stacks;
    hidden_alloc_stacks(s.doc, &stacks, nullptr);
    int seen = 0;
    for (auto _ : state) {
        seen = 0;
        for (int e = 1; e <= s.doc->edges.count; ++e) {
            int a = 0, b = 0;
            doc_edge_points(*s.doc, 0, e, &a, &b);
            Point3 pa{}, pb{};
            doc_point_xyz(*s.doc, 0, a, &pa);
            doc_point_xyz(*s.doc, 0, b, &pb);
            const Point3 m{(pa.x + pb.x) / 2, (pa.y + pb.y) / 2, (pa.z + pb.z) / 2};
            seen += hidden_cast_ray(s.doc, &m, &s.vt, &stacks, nullptr, nullptr, nullptr);
        }
        benchmark::DoNotOptimize(seen);
    }
    hidden_free_stacks(&stacks);
    state.counters["seen"] = seen;
}
BENCHMARK(BM_CastToEveryEdgeMiddle)->Unit(benchmark::kMillisecond);

}  // namespace
