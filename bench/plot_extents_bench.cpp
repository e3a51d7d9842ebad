// The 3D drawing extents of the grid model (500 000 triangles, 2 000 parts)
// as a front view fits to them, beside the plain reference: a min/max loop
// over the points of the same visible parts. The first should stay within
// three times the second.
#include "bench/grid_model.h"
#include "model/layers.h"
#include "plot/drawing_extents.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cfloat>

namespace {

// The grid model with its layer table, so that every part is visible.
Document* model() {
    static Document* doc = [] {
        Document* d = grid_model_build();
        doc_reset_layer_table(&d->layers);
        d->current_layer = 1;  // parts without a layer are on the current one
        return d;
    }();
    return doc;
}

void BM_DrawingExtents3d(benchmark::State& state) {
    Document* doc = model();
    if (!doc_part_is_visible(*doc, 1, 0, 0)) state.SkipWithError("the model's parts are hidden");
    double out[6];
    for (auto _ : state) {
        plot_drawing_extents_3d(doc, 2, out, 0, nullptr);
        benchmark::DoNotOptimize(out);
    }
}
BENCHMARK(BM_DrawingExtents3d)->Unit(benchmark::kMillisecond);

void BM_PlainMinMaxOfVisiblePoints(benchmark::State& state) {
    Document* doc = model();
    for (auto _ : state) {
        double lo[3] = {DBL_MAX, DBL_MAX, DBL_MAX}, hi[3] = {-DBL_MAX, -DBL_MAX, -DBL_MAX};
        for (int part = 1; part <= doc_part_count(*doc); ++part) {
            if (!doc_part_is_visible(*doc, part, 0, 0)) continue;
            const int last = doc_part_last_point(*doc, part);
            for (int p = doc_part_first_point(*doc, part); p >= 1 && p <= last; ++p)
                for (int k = 0; k < 3; ++k) {
                    const double v = doc->points.coords[3 * p + 1 + k];
                    lo[k] = std::min(lo[k], v);
                    hi[k] = std::max(hi[k], v);
                }
        }
        benchmark::DoNotOptimize(lo);
        benchmark::DoNotOptimize(hi);
    }
}
BENCHMARK(BM_PlainMinMaxOfVisiblePoints)->Unit(benchmark::kMillisecond);

}  // namespace
