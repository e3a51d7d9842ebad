// Plot lines: 1M segments of a four-dash line type drawn through the base
// device's dashed line into a device that only counts its primitives, beside
// the same segments drawn solid. Target: within 4x of the solid lines.
#include <benchmark/benchmark.h>

#include "model/line_types.h"
#include "plot/plot_device.h"

namespace {

constexpr int kSegments = 1000000;
constexpr int kFourDashes = 7;  // 17, 2.75, 5, 2.75

struct CountingDevice {
    PlotDevice base;
    PlotDeviceOps ops;
    long moves = 0;
    long lines = 0;
};

CountingDevice* counting(PlotDevice* dev) {
    return reinterpret_cast<CountingDevice*>(dev);
}

void make_device(CountingDevice* c, int line_type) {
    static const bool table = [] {
        linetype_set_scale(0.5);
        return linetype_table_init() == 0;
    }();
    (void)table;
    plot_device_init(&c->base, nullptr);
    c->ops = *plot_device_base_ops();
    c->ops.raw_move = [](PlotDevice* dev, double, double) { ++counting(dev)->moves; };
    c->ops.raw_line = [](PlotDevice* dev, double, double) {
        ++counting(dev)->lines;
        return 0;
    };
    c->base.ops = &c->ops;
    c->ops.line_type(&c->base, line_type);
}

// A chain of 1M segments of 300 plot units (7.5 mm), turning every step.
void draw_chain(PlotDevice* dev) {
    double x = 0, y = 0, length = 0;
    dev->ops->move_phase(dev, x, y, length);
    for (int i = 0; i < kSegments; ++i) {
        const double dx = (i & 1) ? 300.0 : 180.0, dy = (i & 1) ? 0.0 : 240.0;
        x += dx;
        y += dy;
        length += 300.0;
        dev->ops->line_phase(dev, x, y, length);
    }
}

void run(benchmark::State& state, int line_type) {
    CountingDevice c;
    make_device(&c, line_type);
    for (auto _ : state) {
        draw_chain(&c.base);
        benchmark::DoNotOptimize(c.lines);
    }
    state.counters["lines_per_segment"] =
        static_cast<double>(c.lines) / (static_cast<double>(state.iterations()) * kSegments);
    state.SetItemsProcessed(state.iterations() * kSegments);
    plot_device_free(&c.base);
}

void BM_DashedSegments(benchmark::State& state) {
    run(state, kFourDashes);
}
void BM_SolidSegments(benchmark::State& state) {
    run(state, 1);
}

}  // namespace

BENCHMARK(BM_DashedSegments)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SolidSegments)->Unit(benchmark::kMillisecond);
