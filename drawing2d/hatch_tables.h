// The operations on one 2D drawing record (Drawing2D, model/hatch_records.h)
// that the hatch pattern table and the plot viewports' content share:
// initialise, allocate the arrays, append a text item, deep copy and free.
// Callers: the hatch tables, the plot album. Prefix hatch_pattern_.
#pragma once

#include "model/hatch_records.h"

// Zeroes the record and resets its display buffer.
void hatch_pattern_init(Drawing2D* pattern);
// Gives the record zeroed arrays: points for point_count + 4 pairs, the four
// segment arrays for segment_count + 1 entries, file names and boxes for
// file_count + 2, items for item_count + 2 (arrays it held are freed first).
// The counts are the caller's to set. 0, or -1 when out of memory (the
// arrays allocated so far stay).
int hatch_pattern_alloc(int point_count, int segment_count, int file_count, int item_count,
                        Drawing2D* pattern);
// Deep copy of one item (its text copied); the target's old text is freed.
// 0, or -1 when out of memory (the target without text).
int hatch_pattern_item_copy(Drawing2DItem* target, const Drawing2DItem* source);
// Appends one text item (text copied, font cut to 31 bytes of whole
// characters). The new item count, or -1 when out of memory (nothing added).
int hatch_pattern_add_item(Drawing2D* pattern, int pen, double x, double y, const char* text,
                           int code, double width, double height, double width_ratio, double angle,
                           const char* font, int bold, int italic);
// Makes target a deep copy of source: kind, key, value, the counts, points,
// segments, files (where the source has them) and items; the target's own
// arrays are freed and its display buffer reset. 0, or -1 when out of memory
// (the target unchanged).
int hatch_pattern_copy(Drawing2D* target, const Drawing2D* source);
// Frees all arrays, item texts and the display buffer, then zeroes the record.
void hatch_pattern_free(Drawing2D* pattern);
