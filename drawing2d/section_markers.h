// Where a section is marked: its label text, anchor and box, the marker line
// of a section in another standard view (ends, line angle, the direction its
// arrows point) and the box the marker and label add to a plot viewport. All
// positions are in-plane coordinates (u, v) of a view code: 1 xy, 2 xz, 3 yz.
// Lengths come in model units through the section's accessors for the given
// sheet and viewport (sheet 0: the model). Drawing them: annotation_drawing.cpp.
// Prefix section_.
#pragma once

#include "model/document.h"

// Room a label text needs: title, blank, name, "-", name and the terminator.
inline constexpr int kSectionLabelSize = 96;

// The label into `text` (kSectionLabelSize bytes), answered: "title name-name",
// or in mode 1 for a frozen section "*title*".
const char* section_label_text(const Document& doc, int i, char* text, int mode);
// The label's anchor: the corner of the section part's box the projection
// plane puts at the top left, plus the label offsets; (0, 0) without a
// section part.
void section_label_anchor(Document* doc, int i, double* x, double* y);
// The label's box hanging from the anchor to the right and down; nothing
// written without a section part.
void section_label_box(Document* doc, int i, double* x1, double* y1, double* x2, double* y2,
                       int sheet, int viewport);
// 1 when the marker line runs vertically in the view (times 90 its angle),
// else 0; 2 for a rotated section.
int section_marker_angle_code(const Document& doc, int i, int view_code);
// The signed view code that looks along the vector: +-x 3, +-y 2, -z -1,
// anything else 1.
int section_view_code_of_vector(const double v[3]);
// The marker line's ends over the parts the section cuts, widened by the
// overhangs: 0, -1 when it cuts no parts.
int section_marker_line(Document* doc, int i, int view_code, double start[2], double end[2],
                        int sheet, int viewport);
// The marker in the view: its start (x1, y1), end, length, line angle and
// the direction of its end symbols (degrees). 0; -1 when the section is not
// marked in that view (the cut's own view, a rotated section seen across
// its axis, no parts to cut).
int section_marker_in_view(Document* doc, int i, int view_code, int sheet, int viewport, double* x1,
                           double* y1, double* x2, double* y2, double* length, double* line_angle,
                           double* arrow_angle);
// The 3D box of the marker: the parts' box widened by the overhangs. 0, -1
// without parts to cut.
int section_marker_box(Document* doc, int i, double min[3], double max[3], int sheet, int viewport);
// Widens the 3D box (min, max per axis) by the markers and labels of every
// section on a layer visible in the viewport that has a section part.
void section_extents_in_viewport(Document* doc, int sheet, int viewport, double min[3],
                                 double max[3]);
