// The renderer's global list of temporary highlight segments (measuring
// lines, circles). Drawing them comes with the render passes; the list is
// here so that view fitting can take the segments into the model box.
// 1-based. The record HighlightSegment is declared with the model's view of
// the renderer (model/services_used.h). Prefix ogl2_highlight_.
#pragma once

#include "model/services_used.h"

struct ViewTransform;

// Appends a copy; the new count, or -1 when the list cannot grow.
int ogl2_highlight_add(const HighlightSegment* segment);
// Empties the list and frees it.
void ogl2_highlight_clear();
int ogl2_highlight_count();
void ogl2_highlight_get(HighlightSegment* out, int i);

// The highlight switch: -1 only reads; another value stores it. Answers the
// stored value; the render passes draw the segments while it is 1.
int ogl2_highlight_switch(int value);
// Draw the segments' buffers on the fixed-function edge path, or on the
// pen-line path; kinds as the edge kinds of the render passes. The
// segments are not uploaded into buffers yet, so nothing is drawn.
void ogl2_highlight_draw(double scale, int kinds);
void ogl2_highlight_draw_shaded(ViewTransform* view, double scale, int kinds);
