// Covering ids of the faces' hatch records: the key of the coating style a
// face carries, 0 for none.
#include "model/geometry_tables.h"
#include "model/services_used.h"

int hatch_face_covering_id(const Document& doc, int face) {
    if (!doc.faces.hatch || face < 1 || face > doc.faces.count) return 0;
    return doc.faces.hatch[face].coveringId;
}

void hatch_set_face_covering_id(Document* doc, int face, int id) {
    if (face < 1 || face > doc->faces.count) return;
    // Faces without hatch entries carry no covering: 0 needs no entry.
    if (!doc->faces.hatch && (id == 0 || doc_faces_alloc_hatch(doc) != 0)) return;
    doc->faces.hatch[face].coveringId = id;
}
