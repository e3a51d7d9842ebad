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
