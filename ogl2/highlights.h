// The renderer's global list of temporary highlight segments (the circle the
// radius measurement marks), drawn with the model at step 12 of the render
// passes: a visible copy, and a thinner hidden copy where the segments pass
// behind the model. The list also widens the views' depth range. 1-based;
// UI thread only. The record HighlightSegment is declared with the model's
// view of the renderer (model/services_used.h). Prefix ogl2_highlight_.
#pragma once

#include "model/services_used.h"

struct Document;
struct EdgeVertexBuffer;
struct Point3;
struct ViewTransform;

// Appends a copy; the new count, or -1 when the list cannot grow (the list
// is then unchanged).
int ogl2_highlight_add(const HighlightSegment* segment);
// n copies of the template approximating the circle of the radius around
// the centre in the plane of the normal; then both buffers are rebuilt and
// highlighting is switched on (also for n <= 0). The second rebuild's result.
int ogl2_highlight_add_circle(Document* doc, const Point3* centre, const Point3* normal,
                              double radius, const HighlightSegment* segment_template, int n);
// Switch off, list and both buffers freed.
void ogl2_highlight_clear();
int ogl2_highlight_count();
void ogl2_highlight_get(HighlightSegment* out, int i);

// The highlight switch: a negative value only reads; another value stores
// it. Answers the stored value; the render passes draw while it is 1.
int ogl2_highlight_switch(int value);

// The visible and the hidden buffer.
EdgeVertexBuffer* ogl2_highlight_visible_buffer();
EdgeVertexBuffer* ogl2_highlight_hidden_buffer();
// Rebuilds one buffer from the whole list, in the pen-line layout when the
// Document's line path is the program, else in the fixed-function layout.
// 0; -1 when the buffer could not be built (it is then empty).
int ogl2_highlight_rebuild(Document* doc, EdgeVertexBuffer* buffer, int hidden);

// Draw one buffer (kinds with 0x10: the hidden buffer, only where it lies
// behind what is drawn) on the fixed-function edge path, or on the pen-line
// path. An empty buffer draws nothing and changes no GL state.
void ogl2_highlight_draw(double scale, int kinds);
void ogl2_highlight_draw_shaded(ViewTransform* view, double scale, int kinds);
