// Moving single elements of the geometry tables with everything that
// belongs to them. Deletion, compaction and point merging renumber elements
// by moving them; a moved element is the same element, so it keeps its
// persistent id and association record (setting an edge anew through
// doc_set_edge would clear them). Prefix doc_.
#pragma once

#include "model/document.h"

// Every column of the edge (ends, faces, pen, line type, attributes, id,
// association) from source to target; the source stays as it was.
void doc_edge_carry(Document* doc, int target, int source);
// A freed edge slot: no ends, no faces, default attributes, no id.
void doc_edge_reset_slot(Document* doc, int edge);
// Index run, hatch entry, id and association of a face.
void doc_face_carry(Document* doc, int target, int source);
// Coordinates, id and association of a point.
void doc_point_carry(Document* doc, int target, int source);
