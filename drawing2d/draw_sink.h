// Drawing sinks: the small table of operations through which the 2D
// annotation (dimensions, section markers, symbols, texts) is drawn, so that
// one drawing code serves the screen and the plot output. A sink is a plain
// record whose first word points to its table. This header holds the base
// record, the plot sink that forwards to a plot device, and the text and
// fill records the sinks and the plot devices pass on.
// Prefix sink_.
#pragma once

#include <cstdint>

#include "foundation/text_records.h"

struct PlotDevice;

// A filled triangle: colour or texture and which of its edges are outlined.
struct TriangleFill {
    int pen;
    const char* image_name;    // a texture by name, or null
    const int* image_size;     // width and height of image_pixels
    const void* image_pixels;  // uploaded when there is no name
    double corner_uvw[3][3];   // texture coordinates u, v and weight w per corner
    int outline_edges;         // bit 0: corner 0-1, bit 1: 1-2, bit 2: 2-0
};

struct DrawSink;

// The ten operations of a sink, in slot order. Slots 3 and 4 are the base's
// own move-to and line-to in every table.
struct DrawSinkOps {
    void (*pen)(DrawSink* sink, int pen);
    void (*line_type)(DrawSink* sink, int line_type);
    void (*line_width)(DrawSink* sink, double width);
    void (*move_to)(DrawSink* sink, double x, double y);
    void (*line_to)(DrawSink* sink, double x, double y);
    void (*move_phase)(DrawSink* sink, double x, double y, double length);
    void (*line_phase)(DrawSink* sink, double x, double y, double length);
    void (*triangle)(DrawSink* sink, double x0, double y0, double x1, double y1, double x2,
                     double y2, const TriangleFill* fill);
    void (*text)(DrawSink* sink, double x, double y, const DrawTextSpec* spec);
    void (*text_item)(DrawSink* sink, double x, double y, const TextItemSpec* spec);
};

// The base every sink begins with.
struct DrawSink {
    const DrawSinkOps* ops;
    double pen_x, pen_y;  // set by move-to and line-to
    double drawn_length;  // path length since the last move-to (the dash phase)
};

// The plot sink: every point becomes (scale x + offset_x, scale y + offset_y)
// on the device. The caller sets scale and offsets after sink_plot_init.
struct PlotDrawSink {
    DrawSink base;
    PlotDevice* device;
    int pen;        // last selected through the sink
    int line_type;  // last selected through the sink
    double scale;
    double offset_x, offset_y;
};

// Makes a plot sink on the device: scale 1.0, offsets 0.
void sink_plot_init(PlotDrawSink* sink, PlotDevice* device);
// Releases the sink: device, scale, offsets and the base fields cleared.
void sink_plot_free(PlotDrawSink* sink);
