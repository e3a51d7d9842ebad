// The records of the drawing sinks (drawing2d/draw_sink.h) that the render
// pass needs whole, because it builds the screen sink on its own stack: the
// base record every sink begins with, its table of ten operations, the
// filled-triangle record and the screen sink, which embeds a line batch.
// Qt-free; the operations live in drawing2d.
#pragma once

#include "foundation/text_records.h"
#include "ogl2/line_batch.h"

class QPainter;

// A filled triangle of the 2D drawing: colour or texture, and which of its
// edges are outlined. A sink never keeps the record beyond the call.
struct TriangleFill {
    int pen;
    const char* image_name;    // a texture by name, or null
    const int* image_size;     // width and height of image_pixels
    const void* image_pixels;  // uploaded when there is no name
    double corner_uvw[3][3];   // texture coordinates u, v and weight w per corner
    int outline_edges;         // bit 0: corner 0-1, bit 1: 1-2, bit 2: 2-0
};

struct DrawSink;

// The ten operations of a sink, in slot order; every one takes the sink
// first. Slots 3 and 4 are the base's own move-to and line-to in every
// table (sink_move_to, sink_line_to): drawers draw lines through them, and
// they hand the running length of the path to slots 5 and 6. The text
// slots answer what the output answered (0 when a text was dropped).
struct DrawSinkOps {
    void (*pen)(DrawSink* sink, int pen);                   // 0
    void (*line_type)(DrawSink* sink, int line_type);       // 1: 1 is solid
    void (*line_width)(DrawSink* sink, double width);       // 2: pixels
    void (*move_to)(DrawSink* sink, double x, double y);    // 3
    void (*line_to)(DrawSink* sink, double x, double y);    // 4
    void (*move_phase)(DrawSink* sink, double x, double y,  // 5: starts a chain whose
                       double length);                      //    running length is `length`
    void (*line_phase)(DrawSink* sink, double x, double y,  // 6: `length` is the running
                       double length);                      //    length at (x, y)
    void (*triangle)(DrawSink* sink, double x0, double y0,  // 7
                     double x1, double y1, double x2, double y2, const TriangleFill* fill);
    int (*text)(DrawSink* sink, double x, double y, const DrawTextSpec* spec);       // 8
    int (*text_item)(DrawSink* sink, double x, double y, const TextItemSpec* spec);  // 9
};

// The base every sink begins with. Coordinates handed to a sink are 2D
// view coordinates.
struct DrawSink {
    const DrawSinkOps* ops;
    double pen_x, pen_y;  // set by move-to and line-to
    double drawn_length;  // path length since the last move-to (the dash phase)
};

// The screen sink of one pane and one frame: lines into the line batch,
// texts onto the pane's canvas.
struct GlDrawSink {
    DrawSink base;
    LineBatch batch;                 // begun for this sink
    QPainter* text_surface;          // the canvas's painter; null: texts draw nothing
    GlTextTransform text_transform;  // view coordinates to canvas pixels
    int texts_off;                   // slots 8 and 9 draw nothing
    int lines_off;                   // slots 1, 2, 5, 6 and 7 draw nothing (0 still selects)
};
