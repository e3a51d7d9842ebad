// Drawing sinks: the small table of operations through which the 2D
// annotation (dimensions, section markers, symbols, texts, edge labels) is
// drawn, so that one drawing code serves the screen and the plot output. A
// sink is a plain record whose first word points to its table of ten
// operations in static data; drawers see only that table. The base record,
// the table and the screen sink are in ogl2/draw_sink_records.h, because the
// render pass builds the screen sink on its stack; the screen sink's init and
// free are declared in ogl2/services_used.h. This header adds the base's
// operations and the plot sink that forwards to a plot device.
// Prefix sink_.
#pragma once

#include "ogl2/draw_sink_records.h"

struct PlotDevice;

// Installs the base table (only the move-to and line-to slots) and zeroes
// the pen position and the drawn length. An implementation replaces the
// table before the sink is used.
void sink_init(DrawSink* sink);
// Table pointer null, position and length zero.
void sink_base_clear(DrawSink* sink);
// Slot 3: slot 5 with (x, y, 0); then the pen is at (x, y) with nothing drawn.
void sink_move_to(DrawSink* sink, double x, double y);
// Slot 4: slot 6 with (x, y) and the running length up to it; then the pen
// is at (x, y) and the drawn length is that running length.
void sink_line_to(DrawSink* sink, double x, double y);

// The plot sink: every point becomes (scale x + offset_x, scale y + offset_y)
// on the device and every length scale x length; text specs pass unscaled.
// The caller sets scale and offsets after sink_plot_init.
struct PlotDrawSink {
    DrawSink base;
    PlotDevice* device;
    int pen;        // last selected through the sink
    int line_type;  // last selected through the sink
    double scale;
    double offset_x, offset_y;
};

// Makes a plot sink on the device: the plot table, scale 1.0, offsets 0.
void sink_plot_init(PlotDrawSink* sink, PlotDevice* device);
// Releases the sink: device, scale, offsets and the base fields cleared.
void sink_plot_free(PlotDrawSink* sink);
