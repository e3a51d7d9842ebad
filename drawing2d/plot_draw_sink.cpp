// The plot sink (see draw_sink.h): scales and offsets every point and
// length and forwards to the device's slots, each tested for null, since a
// device fills only the slots it supports.
#include "drawing2d/draw_sink.h"

#include <type_traits>

#include "foundation/plot_device_records.h"

// plot() casts each slot's DrawSink pointer back to its PlotDrawSink. That cast holds only while
// PlotDrawSink is standard layout and base is its first member, so adding a virtual member or a
// base class breaks every slot.
static_assert(std::is_standard_layout_v<PlotDrawSink>, "the slots cast the base back");

namespace {

PlotDrawSink* plot(DrawSink* sink) {
    return reinterpret_cast<PlotDrawSink*>(sink);
}

const PlotDeviceOps& device_ops(const PlotDrawSink* s) {
    return *s->device->ops;
}

// Points get both scale and offset, for example scale 2 and offset_x 10 turn x = 3 into 16.
// Lengths in move and line get the scale only.
double sheet_x(const PlotDrawSink* s, double x) {
    return s->scale * x + s->offset_x;
}
double sheet_y(const PlotDrawSink* s, double y) {
    return s->scale * y + s->offset_y;
}

// A device fills only the slots it supports, so each call goes through a null test and a missing
// slot is skipped silently.
void device_pen(PlotDrawSink* s, int pen) {
    if (device_ops(s).pen) device_ops(s).pen(s->device, pen);
}
void device_line_type(PlotDrawSink* s, int line_type) {
    if (device_ops(s).line_type) device_ops(s).line_type(s->device, line_type);
}

// The pen is remembered in the sink so that sink_plot_triangle can set the device back to it after
// drawing an outline in a fill's pen.
void sink_plot_pen(DrawSink* sink, int pen) {
    PlotDrawSink* s = plot(sink);
    s->pen = pen;
    device_pen(s, pen);
}

void sink_plot_linetype(DrawSink* sink, int line_type) {
    PlotDrawSink* s = plot(sink);
    s->line_type = line_type;
    device_line_type(s, line_type);
}

// Widths are the plot pens' own.
void sink_plot_width(DrawSink*, double) {}

// The running dash length is scaled with the geometry so the dash phase stays continuous on the
// sheet; length 5 at scale 0.5 reaches the device as 2.5.
void sink_plot_move(DrawSink* sink, double x, double y, double length) {
    PlotDrawSink* s = plot(sink);
    if (device_ops(s).move_phase)
        device_ops(s).move_phase(s->device, sheet_x(s, x), sheet_y(s, y), s->scale * length);
}

void sink_plot_line(DrawSink* sink, double x, double y, double length) {
    PlotDrawSink* s = plot(sink);
    if (device_ops(s).line_phase)
        device_ops(s).line_phase(s->device, sheet_x(s, x), sheet_y(s, y), s->scale * length);
}

// A device that cannot fill gets the outlined edges of the triangle, solid,
// in the fill's pen; the sink's own pen and line type are put back after.
void outline_triangle(PlotDrawSink* s, const double px[3], const double py[3], int edges) {
    const PlotDeviceOps& ops = device_ops(s);
    const auto move = [&](int i) {
        if (ops.move) ops.move(s->device, px[i], py[i]);
    };
    const auto line = [&](int i) {
        if (ops.line) ops.line(s->device, px[i], py[i]);
    };
    if (edges & 1) {
        move(0);
        line(1);
    } else if (edges & 2) {
        move(1);
    }
    if (edges & 2) {
        line(2);
    } else if (edges & 4) {
        move(2);
    }
    if (edges & 4) line(0);
}

void sink_plot_triangle(DrawSink* sink, double x0, double y0, double x1, double y1, double x2,
                        double y2, const TriangleFill* fill) {
    PlotDrawSink* s = plot(sink);
    const double px[3] = {sheet_x(s, x0), sheet_x(s, x1), sheet_x(s, x2)};
    const double py[3] = {sheet_y(s, y0), sheet_y(s, y1), sheet_y(s, y2)};
    // A device that can fill receives the fill pointer unchanged, including a null one.
    if (device_ops(s).filled_triangle) {
        device_ops(s).filled_triangle(s->device, px[0], py[0], px[1], py[1], px[2], py[2], fill);
        return;
    }
    // Without a fill there is no pen to outline with, so nothing is drawn.
    if (fill == nullptr) return;
    device_pen(s, fill->pen);
    // The outline pen and line type are sent to the device only. The sink's own fields stay
    // untouched so the two calls after the outline can restore them.
    device_line_type(s, 1);
    outline_triangle(s, px, py, fill->outline_edges);
    device_pen(s, s->pen);
    device_line_type(s, s->line_type);
}

int sink_plot_text(DrawSink* sink, double x, double y, const DrawTextSpec* spec) {
    PlotDrawSink* s = plot(sink);
    // With no text slot the result is 0, the same value a caller sees when nothing was drawn.
    if (!device_ops(s).text) return 0;
    return device_ops(s).text(s->device, sheet_x(s, x), sheet_y(s, y), spec);
}

int sink_plot_text_spec(DrawSink* sink, double x, double y, const TextItemSpec* spec) {
    PlotDrawSink* s = plot(sink);
    if (!device_ops(s).text_spec) return 0;
    return device_ops(s).text_spec(s->device, sheet_x(s, x), sheet_y(s, y), spec);
}

// The entries follow DrawSinkOps' field order. The fourth and fifth are the base sink's
// sink_move_to and sink_line_to, not plot versions, so those two slots bypass this file's scaling.
const DrawSinkOps kPlotOps{sink_plot_pen,  sink_plot_linetype, sink_plot_width, sink_move_to,
                           sink_line_to,   sink_plot_move,     sink_plot_line,  sink_plot_triangle,
                           sink_plot_text, sink_plot_text_spec};

}  // namespace

// Scale 1 and zero offsets pass points through unchanged until the caller sets its own mapping.
void sink_plot_init(PlotDrawSink* sink, PlotDevice* device) {
    sink_init(&sink->base);
    sink->base.ops = &kPlotOps;
    sink->device = device;
    sink->pen = 0;
    sink->line_type = 0;
    sink->scale = 1.0;
    sink->offset_x = sink->offset_y = 0.0;
}

// Clearing device cuts the sink off from the device. The base is cleared last, after the plot
// fields.
void sink_plot_free(PlotDrawSink* sink) {
    sink->device = nullptr;
    sink->scale = 0.0;
    sink->offset_x = sink->offset_y = 0.0;
    sink_base_clear(&sink->base);
}
