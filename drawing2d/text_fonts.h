// Fonts of the 2D text engine: the metrics of a face and style read once
// and kept in a process-wide hash table, and the fonts texts are measured
// and drawn with. Measuring and drawing are in text_measure.h. Prefix
// text2d_.
#pragma once

#include "foundation/text_records.h"
#include "platform/text_paint.h"

// Reads the metrics of a face and style from its outline. 0; -1 without
// fonts (metrics zeroed).
int text2d_font_metrics(const char* face, int bold, int italic, FontMetrics* out);

// The metrics of a face and style from the cache, read and kept on a miss.
// The pointer holds until the next lookup that adds a face; null when the
// cache cannot grow.
const FontMetrics* text2d_font_lookup(const char* face, int bold, int italic);
// Frees the cache (at exit).
void text2d_font_cache_free();
// For tests: the cache's slot capacity and entry count.
void text2d_font_cache_stats(int* capacity, int* count);

// A font of the face at an em size; style 1 bold plus 2 italic. An unknown
// face gives the generic sans-serif face.
PlatformFont text2d_make_font(const char* face, double size, int style);
