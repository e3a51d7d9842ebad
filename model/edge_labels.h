// Edge banding labels of laid-flat and nested parts: along every banded edge
// a line just outside (nested parts: inside) the part and, for long edges, a
// text with the banding text, value and count, in model coordinates or
// projected into a view. The drawing sinks draw the list. Also the board
// thickness, text height and length format rules the edge-label drawing
// shares. Prefix doc_. UI thread only.
#pragma once

#include <cstdint>

#include "model/document.h"

struct ViewTransform;

struct EdgeLabel {
    double line_start_x, line_start_y, line_end_x, line_end_y;
    int32_t has_text;
    char text[256];
    double text_x, text_y;
    double angle;       // degrees, upright
    int32_t alignment;  // always 5
    double text_height;
    int32_t has_direction;
    double direction_x, direction_y, up_x, up_y;
};

struct EdgeLabelList {
    int32_t count;
    int32_t head_a, head_b;  // both 2
    char font_name[32];
    EdgeLabel* labels;  // 1..count; label 0 stays zero
    int32_t capacity;   // records the block holds
};

struct EdgeLabelSettings {
    double text_factor;
    char font_name[32];
    double fixed_height;
};

// Fills a zero-filled list. Output kind 1: model coordinates; 5: projected
// through `view`. The part selector: 1 or more that part, -1 the part the
// plot viewport (sheet, viewport) shows, else every part. 0, or -1 when
// memory ran out (the labels made so far stay in the list).
int doc_edge_labels_build(Document* doc, EdgeLabelList* list, int output_kind, int fixed_height,
                          const ViewTransform* view, const EdgeLabelSettings* settings,
                          int selector, int sheet, int viewport);
// Frees the records and zero-fills the list.
void doc_edge_labels_free(EdgeLabelList* list);
// Distance between the part's largest face and the face opposite it; 0 for
// part 0 or a part without such faces.
double doc_part_board_thickness(Document* doc, int part);
// length x 0.0198 x factor.
double doc_label_text_height(double length, double factor);
// 4 in inch mode, 1 otherwise.
int doc_length_format_code(const Document& doc);
// 1 when the text holds a comma and what follows the first comma reads as a
// length above 0.
int doc_label_text_has_length(const Document& doc, const char* text);
// The label text of a banding: text, ", " and the formatted value (unless
// the text already holds one), " [count]"; cut on a whole character of the
// banding text so that the value and the count stay whole.
void doc_edge_label_compose(const Document& doc, const EdgeAttributes& banding, char* out,
                            int out_size);
