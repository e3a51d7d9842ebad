// Per-part face centres. See face_centres.h.
#include "model/face_centres.h"

#include <cstdlib>

void doc_part_face_centres_free(Document* doc, int part) {
    if (doc->face_centres == nullptr || part < 1 || part > doc->parts.capacity) return;
    doc_part_face_centres_free_entry(&doc->face_centres[part]);
}

void doc_part_face_centres_free_entry(FaceCentreCache* entry) {
    std::free(entry->centres);
    *entry = FaceCentreCache{};
}

void doc_part_face_centres_forget(FaceCentreCache* entry) { *entry = FaceCentreCache{}; }

void doc_part_face_centres_move(FaceCentreCache* target, FaceCentreCache* source) {
    *target = *source;
    *source = FaceCentreCache{};
}

void doc_face_centre_caches_free_all(Document* doc) {
    if (doc->face_centres == nullptr) return;
    for (int p = 1; p <= doc->parts.count; ++p) {
        doc_part_face_centres_free_entry(&doc->face_centres[p]);
    }
}
