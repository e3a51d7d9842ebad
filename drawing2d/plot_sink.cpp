// The plot sink. The 2D annotation does not draw through sinks yet, so the
// sink's table is empty: a sink made here draws nothing.
#include "drawing2d/draw_sink.h"

namespace {

const DrawSinkOps kEmptyOps{};

}  // namespace

void sink_plot_init(PlotDrawSink* sink, PlotDevice* device) {
    *sink = PlotDrawSink{};
    sink->base.ops = &kEmptyOps;
    sink->device = device;
    sink->scale = 1.0;
}

void sink_plot_free(PlotDrawSink* sink) {
    sink->device = nullptr;
    sink->scale = 0.0;
    sink->offset_x = sink->offset_y = 0.0;
    sink->base = DrawSink{};
}
