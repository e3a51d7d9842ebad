// The edge and face picks that the measuring commands call. Prefix pick_.
#pragma once

#include "foundation/pick_records.h"

struct Document;

// One edge picked with a fresh snap state for edges and edge centres: the
// point input's result (-1 cancelled), the edge through *edge (0 none).
int pick_edge_for_measure(Document* doc, PickContext* context, SnapResult* result,
                          PointInputSettings* settings, const PointInputOptions& options, int* edge,
                          int live, int first_pick);
// One face: its number, with its part through *part; -1 when cancelled, 0
// when the user finished without a face.
int pick_face(Document* doc, PickContext* context, int* part, const char* prompt);

// Whether (x, y) lies in the box, edges included: the x bounds in either
// order, y from y0 up to y1.
int pick_point_in_box_2d(double x, double y, double x0, double y0, double x1, double y1);
