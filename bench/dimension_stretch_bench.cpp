// Stretching a part of 100 000 points at 10 division positions of a
// dimension, beside moving every point once with doc_point_move.
// Target: within 3x of the plain moves (the points are sorted once and
// walked once against the sections, not tested against every position).
#include <benchmark/benchmark.h>

#include <vector>

#include "app/app_settings.h"
#include "dimensions/dimension_stretch.h"
#include "dimensions/dimension_table.h"
#include "dimensions/dimension_values.h"
#include "foundation/grow_array.h"
#include "model/document.h"
#include "model/geometry_edits.h"
#include "model/geometry_tables.h"
#include "model/part_table.h"

namespace {

constexpr int kPoints = 100000;

struct Fixture {
    Document* doc = new Document{};
    IntList parts{};
    int dimension = 0;
    Fixture() {
        doc_set_defaults(doc);
        ui2_read_settings(nullptr, doc);
        doc_reset(doc);
        // Points scattered over 0..1000 along x.
        uint32_t seed = 4711;
        for (int p = 0; p < kPoints; ++p) {
            seed = seed * 1103515245u + 12345u;
            const double x = 1000.0 * ((seed >> 8) % 100000u) / 100000.0;
            doc_add_point_xyz(doc, 0, x, (p % 7) * 3.0, (p % 5) * 2.0);
        }
        const int far = doc_add_point_xyz(doc, 0, 1000, -50, 0);
        const int near = doc_add_point_xyz(doc, 0, 0, -50, 0);
        doc_add_part_with_entry(doc, 1, 1, 1, kPoints, 1, 0, 0, 0);
        array_int_append(1, &parts);
        dimension = dim_add(doc);
        Dimension& r = doc->dims.records[dimension];
        r.type = 1;
        r.plane = 1;
        r.ref1 = DimensionRef{1, near, 0, 0, 0};
        r.ref2 = DimensionRef{1, far, 0, 0, 0};
        r.layer = 1;
        r.line_distance = 10;
        r.in_object_units = 1;
    }
};

Fixture& fixture() {
    static Fixture* f = new Fixture;
    return *f;
}

void BM_DividedStretch(benchmark::State& state) {
    Fixture& f = fixture();
    const ViewTransform camera = dim_plane_camera(f.doc, f.dimension);
    double sign = 1.0;
    for (auto _ : state) {
        std::vector<double> positions;
        for (int k = 1; k <= 10; ++k) positions.push_back(k * 1000.0 / 11.0);
        // Alternately longer and back, so the model stays the same size.
        dim_stretch_divided(f.doc, f.dimension, &camera, "W", 0, &f.parts, nullptr, 1000.0,
                            1000.0 + sign * 0.5, &positions);
        sign = -sign;
        benchmark::DoNotOptimize(f.doc->points.count);
    }
}
BENCHMARK(BM_DividedStretch)->Unit(benchmark::kMillisecond);

void BM_MoveEveryPointOnce(benchmark::State& state) {
    Fixture& f = fixture();
    double sign = 1.0;
    for (auto _ : state) {
        for (int p = 1; p <= kPoints; ++p) doc_point_move(f.doc, p, sign * 0.25, 0, 0, 1);
        sign = -sign;
        benchmark::DoNotOptimize(f.doc->points.count);
    }
}
BENCHMARK(BM_MoveEveryPointOnce)->Unit(benchmark::kMillisecond);

}  // namespace
