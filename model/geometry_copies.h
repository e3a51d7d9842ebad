// Copies of runs of points and edges appended at once, as copying a part
// needs them: the same rows as appending them one by one, with one check
// for room and one change mark per run.
#pragma once

#include "model/document.h"

// Appends copies of points from..to in stored coordinates, each moved by
// offset[0..2] (none when null): the points one doc_add_point each with the
// flag 0 would append. KV_OK, or KV_FAIL when the table cannot grow; nothing
// is appended then.
int doc_append_point_copies(Document* doc, int from, int to, const double* offset);

// Appends copies of edges from..to: end points moved by point_delta and
// faces by face_delta (signs kept, a face 0 stays 0), pen, line type and
// attributes read and kept; the edges one doc_add_edge_with_attributes each
// would append. KV_OK, or KV_FAIL when the table cannot grow; the edges
// appended before stay then.
int doc_append_edge_copies(Document* doc, int from, int to, int point_delta, int face_delta);

// Appends copies of faces from..to with every entry moved by point_delta
// (signs kept) and their hatch entries copied: the faces one doc_add_face
// each, followed by hatch_copy_face_entry, would append. KV_OK, or KV_FAIL
// when the tables cannot grow; the faces appended before stay then.
int doc_append_face_copies(Document* doc, int from, int to, int point_delta);
