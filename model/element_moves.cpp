// Moving single elements with their ids and association records.
#include "model/element_moves.h"

#include "model/edge_attributes.h"
#include "model/geometry_tables.h"

namespace {
// The bound is the capacity, not the count, so moves may target allocated slots beyond the current
// edge count. The start column must exist.
bool edge_room(const Document& doc, int e) {
    return e >= 1 && e <= doc.edges.capacity && doc.edges.start != nullptr;
}
bool face_room(const Document& doc, int f) {
    return f >= 1 && f <= doc.faces.capacity && doc.faces.records != nullptr;
}
}  // namespace

void doc_edge_carry(Document* doc, int target, int source) {
    // Nothing happens for the same slot or when either slot lies outside the capacity. The
    // optional columns are copied only where they are allocated.
    if (target == source || !edge_room(*doc, target) || !edge_room(*doc, source)) return;
    EdgeTable& t = doc->edges;
    t.start[target] = t.start[source];
    t.end[target] = t.end[source];
    t.face1[target] = t.face1[source];
    t.face2[target] = t.face2[source];
    if (t.pen) t.pen[target] = t.pen[source];
    if (t.linetype) t.linetype[target] = t.linetype[source];
    if (t.ids) t.ids[target] = t.ids[source];
    if (t.attributes) t.attributes[target] = t.attributes[source];
    if (t.assoc) t.assoc[target] = t.assoc[source];
}

void doc_edge_reset_slot(Document* doc, int edge) {
    if (!edge_room(*doc, edge)) return;
    // A freed slot is reset through the default-attribute setter with every value 0.
    doc_set_edge_default_attributes(doc, 0, edge, 0, 0, 0, 0, 0, 0);
}

void doc_face_carry(Document* doc, int target, int source) {
    if (target == source || !face_room(*doc, target) || !face_room(*doc, source)) return;
    FaceTable& t = doc->faces;
    t.records[target] = t.records[source];
    if (t.hatch) t.hatch[target] = t.hatch[source];
    if (t.ids) t.ids[target] = t.ids[source];
    if (t.assoc) t.assoc[target] = t.assoc[source];
}

void doc_point_carry(Document* doc, int target, int source) {
    // Copying a point onto itself is skipped.
    if (target != source) doc_copy_point(doc, target, source, 1);
}
