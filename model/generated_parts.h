// Parts that generators make from others: copies of chosen faces with their
// points, the merge of the parts just appended into one, the layer a new
// drawing goes on, and the three points of an axis plane. Callers: the
// section regeneration. Prefix doc_ (plane_points_ for the plane).
#pragma once

#include <span>

#include "foundation/vec_matrix.h"
#include "model/document.h"

struct IntList;

// The kind of a part made of copied faces.
inline constexpr int kPartKindCutFaces = 40;

// Appends `copies` parts of kind 40, each holding a copy of the listed
// faces (absolute numbers, signs ignored) and of the points they use, copy
// k displaced by k times (dx, dy, dz). Loops and hole marks are kept; no
// edges are made. The number of the last new part; 0 when the list holds
// no face of the table (nothing made); -1 when a table cannot grow (what
// the failing copy added is removed).
int doc_copy_faces_multiple(Document* doc, const IntList* faces, int copies, double dx, double dy,
                            double dz);

// Makes parts first..count one part: first's point, face and edge ranges
// are widened to cover what the later parts hold (they must be the trailing
// parts, their elements at the ends of the tables), the later parts are
// released and the part count shrinks. The geometry stays where it is.
// Nothing when first is not a part or is the last one.
void doc_parts_merge_trailing(Document* doc, int first);

// A layer for a new drawing: one above the highest layer any part is on
// when that is a layer of the table, else the lowest layer no part is on,
// else the current layer. The parts in `skip` do not count (a drawing about
// to replace another).
int doc_next_free_layer(const Document& doc, std::span<const int> skip = {});

// Three points of the axis plane of a view code at `depth` on its normal
// axis, in an order whose normal (p2 - p1) x (p3 - p1) runs along the
// code's normal axis, negated for a negative code: +-1 (0, 0, d), (s, 0,
// d), (0, 1, d); +-2 (s, d, 0), (0, d, 0), (0, d, 1); +-3 (d, 0, 0),
// (d, 1, 0), (d, 0, s); s is the code's sign. 0; -2 for another code.
int plane_points_for_view_type(int code, double depth, Point3 out[3]);
