// Face hatching: the per-face hatch entries of the Document.
#include "model/face_copy_services.h"
#include "model/services_used.h"

void hatch_clear_face_entry(Document* doc, int face) {
    if (face >= 1 && face <= doc->faces.capacity && doc->faces.hatch)
        doc->faces.hatch[face] = FaceHatchEntry{};
}

void hatch_clear_part_face_cache(Document* doc, int part) {
    // No hatch positions are cached yet.
    (void)doc;
    (void)part;
}

void hatch_copy_face_entry(Document* doc, int target, int source) {
    FaceTable& t = doc->faces;
    if (!t.hatch || target < 1 || target > t.capacity || source < 1 || source > t.capacity) return;
    t.hatch[target] = t.hatch[source];
}
