// Local frames of parts: a board (right-corner search, no angle search), a
// prism bar (the cross-section's box search) and a round disc of 500 points
// (no main side and no right corner: the full angle search of 72 coarse and
// about 5000 fine angles over every point), beside the face normal of a
// 1000-point outline through the reused scratch buffers. Target: the disc
// within 20 ms, so that outer dimensions stay interactive for any part the
// search accepts.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "model/document.h"
#include "model/model_queries.h"
#include "model/part_frame.h"
#include "tests/model/solid_fixture.h"

namespace {

using namespace kvtest;

struct Fixture {
    Document* doc = new Document{};
    int board = 0, bar = 0, disc = 0;
    std::vector<int> outline;
    Fixture() {
        board = add_solid(doc, box_spec(1000, 600, 19));
        bar = add_solid(
            doc, prism_spec({{0, 0}, {100, 0}, {120, 20}, {100, 40}, {0, 40}, {-20, 20}}, 1000, 2));
        std::vector<std::pair<double, double>> round;
        for (int k = 0; k < 250; ++k)
            round.push_back({300 * std::cos(k * 0.025132741228718345),
                             300 * std::sin(k * 0.025132741228718345)});
        disc = add_solid(doc, prism_spec(round, 19));
        outline.push_back(0);
        const int first = doc->points.count + 1;
        for (int k = 0; k < 1000; ++k) {
            const double a = k * 0.006283185307179587;
            doc_add_point_xyz(doc, 0, 500 * std::cos(a), 500 * std::sin(a), 0.001 * k);
            outline.push_back(first + k);
        }
    }
};

Fixture& fixture() {
    static Fixture f;
    return f;
}

void local_axes(benchmark::State& state, int part) {
    Fixture& f = fixture();
    double sizes[3];
    Point3 origin, c1, c2, c3;
    int f1 = 0, f2 = 0;
    PlaneFrame frame{};
    for (auto _ : state) {
        doc_part_local_axes(f.doc, part, 0, 0, sizes, &origin, &c1, &c2, &c3, &f1, &f2, &frame);
        benchmark::DoNotOptimize(sizes[0]);
    }
}

void BM_LocalAxesBoard(benchmark::State& state) {
    local_axes(state, fixture().board);
}
BENCHMARK(BM_LocalAxesBoard);

void BM_LocalAxesPrismBar(benchmark::State& state) {
    local_axes(state, fixture().bar);
}
BENCHMARK(BM_LocalAxesPrismBar)->Unit(benchmark::kMillisecond);

void BM_LocalAxesDisc500(benchmark::State& state) {
    local_axes(state, fixture().disc);
}
BENCHMARK(BM_LocalAxesDisc500)->Unit(benchmark::kMillisecond);

void BM_PointsNormal1000(benchmark::State& state) {
    Fixture& f = fixture();
    double nx, ny, nz;
    for (auto _ : state) {
        doc_points_normal(f.doc, 1000, f.outline.data(), &nx, &ny, &nz, 0);
        benchmark::DoNotOptimize(nz);
    }
    state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_PointsNormal1000);

}  // namespace
