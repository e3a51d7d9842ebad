// The renderer's global list of temporary highlight segments (measuring
// lines, circles). Drawing them comes with the render passes; the list is
// here so that view fitting can take the segments into the model box.
// 1-based. The record HighlightSegment is declared with the model's view of
// the renderer (model/services_used.h). Prefix ogl2_highlight_.
#pragma once

#include "model/services_used.h"

// Appends a copy; the new count, or -1 when the list cannot grow.
int ogl2_highlight_add(const HighlightSegment* segment);
// Empties the list and frees it.
void ogl2_highlight_clear();
int ogl2_highlight_count();
void ogl2_highlight_get(HighlightSegment* out, int i);
