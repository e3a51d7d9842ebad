// The SVG device writing an A3 sheet whose model viewport shows a grid
// model of about 200 000 edges, beside a loop that projects the same edges'
// end points with doc_point_to_view and writes them with fprintf
// "%.1f %.1f", in the same run, both into /dev/null. The whole grid lies
// on the sheet, so the device writes every edge.
// Target: svg_vs_loop at most 2.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>

#include "bench/grid_model.h"
#include "model/document.h"
#include "model/geometry_tables.h"
#include "model/model_queries.h"
#include "ogl2/camera_setup.h"
#include "plot/plot_sheets.h"
#include "plot/sheet_render.h"
#include "plot/svg_device.h"

namespace {

constexpr int kParts = 720;  // 280 edges each: 201 600 edges

// The grid, 715 x 295 model units, at 1:2 is 14300 x 5900 plot units: the
// viewport puts it in the middle of the A3 sheet, so that every edge is
// written and none is clipped away.
constexpr double kScale = 2.0;

Document* build() {
    auto* d = new Document{};
    doc_set_defaults(d);
    for (int p = 0; p < kParts; ++p) grid_model::add_grid_part(d, 30.0 * (p % 24), 10.0 * (p / 24));
    plot_create_sheet(d, "A3", 0);
    plot_sheet_set_size(d, 1, 16800, 11880);
    const int col = plot_append_viewport(d, 1);
    plot_viewport_set_kind(d, 1, col, kPlotKindTop);
    plot_viewport_set_scale(d, 1, col, kScale);
    plot_viewport_set_origin_x(d, 1, col, 1250);
    plot_viewport_set_origin_y(d, 1, col, 2990);
    plot_viewport_set_flags(d, 1, col, kPlotFlagEdges);
    return d;
}

// Whether every model point lands inside the sheet's drawing rectangle.
bool model_on_sheet(Document* d) {
    ViewCamera camera{};
    ViewTransform view{};
    plot_viewport_view_transform(d, &camera, &view, kPlotKindTop, 1, 1);
    double x0, x1, y0, y1;
    plot_sheet_drawing_rect(*d, 1, &x0, &x1, &y0, &y1);
    for (int p = 1; p <= d->points.count; ++p) {
        double x = 0, y = 0;
        doc_point_to_view(*d, &view, p, &x, &y);
        const double sx = plot_viewport_to_sheet_x(*d, 1, 1, x);
        const double sy = plot_viewport_to_sheet_y(*d, 1, 1, y);
        if (sx < x0 || sx > x1 || sy < y0 || sy > y1) return false;
    }
    return true;
}

Document* model() {
    static Document* d = build();
    return d;
}

using Clock = std::chrono::steady_clock;

double svg_seconds(Document* d, std::FILE* out) {
    const auto t0 = Clock::now();
    SvgPlotDevice device;
    plot_svg_device_init(&device, d, out);
    plot_render_sheet(&device.base, 1, 1);
    plot_svg_device_free(&device);
    std::fflush(out);
    return std::chrono::duration<double>(Clock::now() - t0).count();
}

double loop_seconds(Document* d, std::FILE* out) {
    const auto t0 = Clock::now();
    ViewCamera camera{};
    ViewTransform view{};
    plot_viewport_view_transform(d, &camera, &view, kPlotKindTop, 1, 1);
    for (int e = 1; e <= d->edges.count; ++e) {
        int s = 0, t = 0;
        doc_edge_points(*d, 0, e, &s, &t);
        double x = 0, y = 0;
        doc_point_to_view(*d, &view, s, &x, &y);
        std::fprintf(out, "%.1f %.1f", x, y);
        doc_point_to_view(*d, &view, t, &x, &y);
        std::fprintf(out, "%.1f %.1f", x, y);
    }
    std::fflush(out);
    return std::chrono::duration<double>(Clock::now() - t0).count();
}

void BM_SvgSheetVsLoop(benchmark::State& state) {
    Document* d = model();
    if (!model_on_sheet(d)) {
        state.SkipWithError("part of the grid lies outside the drawing area");
        return;
    }
    std::FILE* out = std::fopen("/dev/null", "w");
    if (out == nullptr) {
        state.SkipWithError("no /dev/null");
        return;
    }
    double svg = 0, loop = 0;
    for (auto _ : state) {
        svg += svg_seconds(d, out);
        loop += loop_seconds(d, out);
    }
    std::fclose(out);
    state.counters["edges"] = d->edges.count;
    state.counters["svg_ms"] = 1000.0 * svg / state.iterations();
    state.counters["loop_ms"] = 1000.0 * loop / state.iterations();
    state.counters["svg_vs_loop"] = loop > 0 ? svg / loop : 0;
}
BENCHMARK(BM_SvgSheetVsLoop)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
