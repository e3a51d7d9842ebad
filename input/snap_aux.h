// Auxiliary construction geometry of the Document (hints): infinite lines,
// circles and points in the x-y plane of the user coordinate system. This
// module owns the Document's hint tables (reset, counts, getters, the ".hil"
// block, extents), their snap tests for the object snap, and the transient
// lists the overlays draw while a command runs. Prefix snap_aux_. UI thread
// only.
#pragma once

#include <cstdio>

#include "foundation/grow_array.h"
#include "foundation/pick_records.h"
#include "model/document.h"

struct AuxLine {
    double x;
    double y;
    double angle;  // degrees
    int pen;       // 0: the default hint pen
};

struct AuxCircle {
    double x;
    double y;
    double radius;
    int pen;  // 0: the default hint pen
};

// A transient line of the overlays: two end points, a pen and a width.
struct AuxTempLine {
    double x1, y1, x2, y2;
    int pen;
    double width;
};

// One element of the hint path: a line from (x1, y1) to (x2, y2) or an arc
// of the circle (cx, cy, radius) when `arc` is set.
struct AuxPathElement {
    double x1, y1, x2, y2;
    int arc;
    double cx, cy, radius;
};

// ---- tables of the Document ---------------------------------------------------------------

// The state of a new or emptied project: two lines through the origin at 0
// and 90 degrees (pens: overlay pen 37 when it is one of 1..50, else 38;
// then 38), no circle (room for the stored circle capacity), one point at
// the origin with the pair (2, 1), the int list (1, 2). Zeroes the fixed
// arrays first.
void snap_aux_reset(Document* doc);
// Frees the line and circle arrays; every count becomes 0.
void snap_aux_free(Document* doc);

// Counts: -1 only reads, another value is stored (the point count is kept
// in 0..3000, the int-list count in 0..32000). Answer the count.
int snap_aux_line_count(Document* doc, int n);
int snap_aux_circle_count(Document* doc, int n);
int snap_aux_point_count(Document* doc, int n);
int snap_aux_int_list_count(Document* doc, int n);

// The default hint pen: overlay pen 38.
int snap_aux_default_pen(const Document& doc);
// Entry i (1..count); a stored pen 0 answers the default hint pen. Outside
// the table: zeros and the default pen.
void snap_aux_line_get(const Document& doc, int i, double* x, double* y, double* angle, int* pen);
void snap_aux_circle_get(const Document& doc, int i, double* x, double* y, double* radius,
                         int* pen);
void snap_aux_point_get(const Document& doc, int i, double* x, double* y);

// Extents of the hints for the plot extents: plane x min, x max, y min,
// y max, then the same of the hints projected by the Document's
// axonometric camera. The auxiliary points from the second on and the
// circles (centre +- radius) count. 1 with the extents of what counts; 0
// with all eight outputs 0 when nothing counts.
int snap_aux_extents(Document* doc, double* x_min, double* x_max, double* y_min, double* y_max,
                     double* view_x_min, double* view_x_max, double* view_y_min,
                     double* view_y_max);

// Writes the block tagged "Hint" of the ".hil" side file into an open file
// and closes it; 0. The layout (32-bit ints, 64-bit reals, little-endian,
// packed):
//   0      5      "Hint" and a zero byte
//   5      4      line count L
//   9      4      circle count C
//   13     4      point count P
//   17     4      int-list count N
//   21     16 P   points 1..P: x, y
//          8 P    their pairs
//          4 N    the int list
//          24 L   lines 1..L: x, y, angle
//          24 C   circles 1..C: x, y, radius
//          4      the integer 1
//          48     six reals 0
//          64     the reals 0, 1, 0, 1, 0, 1, 0, 1
//          4 L    pens of the lines (0 written as the default hint pen)
//          4 C    pens of the circles (likewise)
int snap_aux_write_hint_block(Document* doc, FILE* file);

// ---- snap tests --------------------------------------------------------------------------
// Each measures in view coordinates against the context's aperture; a hint
// is placed in a pane on the pane's two in-plane axes of the user
// coordinates (third coordinate 0).

// The nearest auxiliary point or circle centre (a centre only when strictly
// nearer) below the aperture: kind 7, hit flags 0x80 (point) or 0x100
// (centre) in place of 0x180, the index. Runs while the hint snap is on or
// the word has one of 0x180, 0x200, 0x400, 0x800. 0 none, 1 point, 2 centre.
int snap_aux_points(Document* doc, PickContext* context, PickState* state, SnapResult* result);
// The nearest auxiliary line from `first` (1, or 3 to skip the reset
// lines) below the aperture: kind 9, hit flag 0x200, the line in
// result->aux_line, the point moved onto the line. 0 on a hit, else 1.
int snap_aux_nearest_line(Document* doc, PickContext* context, PickState* state, SnapResult* result,
                          int first);
// The nearest circle outline point (towards the cursor) or centre (only
// when strictly nearer) at or below the aperture: kind 10, hit flag 0x400
// (0xC00 for the centre), the circle. 0 on a hit, else 1.
int snap_aux_nearest_circle(Document* doc, PickContext* context, PickState* state,
                            SnapResult* result);
// After a line (circle) hit: with the objects shown, the crossing of the
// hint with the line of the nearest model edge (for a circle, of its two
// crossings the one nearer the snapped point) becomes the point: kind 7,
// hit flag 0x1000 (0x2000). 0 when it moved the point, else 1.
int snap_aux_line_edge_crossing(Document* doc, PickContext* context, PickState* state,
                                SnapResult* result);
int snap_aux_circle_edge_crossing(Document* doc, PickContext* context, PickState* state,
                                  SnapResult* result);

// Turns a snapped result into a reference of the angle measuring. Copies
// the snapped plane point to (x, y) first. A point-like hit answers by its
// flag (0x1: 6, 0x2: 7, 0x180: 4, 0x8: 8, 0x800: 5, 0x20: 10, 0x2000: 11,
// 0x1000: 12, 0x40: 9) and adds a pending point. Else a line: an
// auxiliary line hit is marked (1), an edge hit selects the edge (2); *line
// is the line (x, y, angle; the foot of the cursor in x, y) and *element
// the line, or minus the edge. Else a circle hit is marked (3) with its
// values in line (x, y, radius). Anything else: -1.
int snap_aux_take_reference(Document* doc, const PickContext* context, const SnapResult* result,
                            double* x, double* y, double line[3], int* element);

// ---- transient lists ----------------------------------------------------------------------

// The transient lines and points (room for five each); the reset after a
// general command empties them.
void snap_aux_temp_lines_clear();
void snap_aux_temp_points_clear();
int snap_aux_temp_line_count();
int snap_aux_temp_point_count();
// Entry i; nothing when i is outside 1..count. 0 when written, else -1.
int snap_aux_temp_line_get(int i, AuxTempLine* out);
int snap_aux_temp_point_get(int i, double* x, double* y);

// The marked hints: +n auxiliary line n, -n auxiliary circle n.
void snap_aux_mark(int n);
int snap_aux_marked_circle_count();
// Entry i (1-based); 0 outside the list.
int snap_aux_marked_circle(int i);
void snap_aux_marked_circles_free();

// The hint path: no command fills it, so it stays empty.
const AuxPathElement* snap_aux_hint_path();
// -1 only reads; another value is stored (kept within the path's room).
int snap_aux_hint_path_count(int n);
// Element i's two end points and the circle of the element before it. 0
// when written, -1 outside 1..count.
int snap_aux_hint_path_element(int i, double* x1, double* y1, double* x2, double* y2,
                               double previous_circle[3]);

// Frees the module's lists (application exit).
void snap_aux_cleanup();
