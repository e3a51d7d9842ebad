// Face hatching: the per-face hatch entries of the Document.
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
