// The plot sink: one million segments drawn through a PlotDrawSink (the
// base's line-to, the sink's transform, the device's dashed-line slot) into
// a device whose slots do nothing, beside the same points and running
// lengths handed to the same device slots directly. Both ways run in every
// iteration and are timed on the thread's processor clock. Target: the sink
// within 1.3x of the direct calls (counter sink_vs_direct).
#include <benchmark/benchmark.h>

#include <cmath>

#include "bench/cpu_clock.h"
#include "drawing2d/draw_sink.h"
#include "plot/plot_device.h"

namespace {

constexpr int kSegments = 1000000;
constexpr double kScale = 2.5;
constexpr double kOffsetX = 1200.0, kOffsetY = 800.0;

struct NullDevice {
    PlotDevice base;
    PlotDeviceOps ops;
};

// Kept out of line so that both ways pay for a real call, as with a device.
__attribute__((noinline)) void null_move_phase(PlotDevice*, double, double, double) {
    benchmark::ClobberMemory();
}
__attribute__((noinline)) void null_line_phase(PlotDevice*, double, double, double) {
    benchmark::ClobberMemory();
}

// The i-th step of a chain that turns every segment (as an outline does).
inline void step(int i, double* x, double* y) {
    *x += (i & 1) ? 7.5 : 4.5;
    *y += (i & 1) ? 0.0 : 6.0;
}

void through_sink(DrawSink* s) {
    double x = 0, y = 0;
    s->ops->move_to(s, x, y);
    for (int i = 0; i < kSegments; ++i) {
        step(i, &x, &y);
        s->ops->line_to(s, x, y);
    }
}

// What a drawer calling the device itself has to do: transform each point
// and keep the running length.
void direct(PlotDevice* dev) {
    double x = 0, y = 0, length = 0;
    dev->ops->move_phase(dev, kScale * x + kOffsetX, kScale * y + kOffsetY, 0.0);
    for (int i = 0; i < kSegments; ++i) {
        const double px = x, py = y;
        step(i, &x, &y);
        const double dx = x - px, dy = y - py;
        length += std::sqrt(dx * dx + dy * dy);
        dev->ops->line_phase(dev, kScale * x + kOffsetX, kScale * y + kOffsetY, kScale * length);
    }
}

void BM_PlotSinkSegments(benchmark::State& state) {
    NullDevice device{};
    plot_device_init(&device.base, nullptr);
    device.ops = PlotDeviceOps{};
    device.ops.move_phase = null_move_phase;
    device.ops.line_phase = null_line_phase;
    device.base.ops = &device.ops;
    PlotDrawSink sink;
    sink_plot_init(&sink, &device.base);
    sink.scale = kScale;
    sink.offset_x = kOffsetX;
    sink.offset_y = kOffsetY;

    double sink_s = 0, direct_s = 0;
    for (auto _ : state) {
        const double t0 = bench_cpu_seconds();
        direct(&device.base);
        const double t1 = bench_cpu_seconds();
        through_sink(&sink.base);
        const double t2 = bench_cpu_seconds();
        direct_s += t1 - t0;
        sink_s += t2 - t1;
        benchmark::DoNotOptimize(sink.base.drawn_length);
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["sink_ms"] = 1000 * sink_s / n;
    state.counters["direct_ms"] = 1000 * direct_s / n;
    state.counters["sink_vs_direct"] = sink_s / direct_s;
    state.SetItemsProcessed(state.iterations() * 2 * kSegments);
    sink_plot_free(&sink);
    plot_device_free(&device.base);
}

}  // namespace

BENCHMARK(BM_PlotSinkSegments)->Unit(benchmark::kMillisecond);
