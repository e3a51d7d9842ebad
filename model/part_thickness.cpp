// Per-part face areas and thickness. See part_thickness.h.
#include "model/part_thickness.h"

#include <cstdlib>

namespace {

PartThicknessCache* entry_of(Document* doc, int part) {
    if (doc->thickness == nullptr || part < 1 || part > doc->parts.capacity) return nullptr;
    return &doc->thickness[part];
}

}  // namespace

void doc_part_thickness_invalidate(Document* doc, int part) {
    if (PartThicknessCache* e = entry_of(doc, part)) {
        e->areas_valid = 0;
        e->pair_searched = 0;
        e->thickness_valid = 0;
    }
}

void doc_part_thickness_entry_free(Document* doc, int part) {
    if (PartThicknessCache* e = entry_of(doc, part)) {
        std::free(e->areas);
        *e = PartThicknessCache{};
    }
}

void doc_part_thickness_entry_move(PartThicknessCache* target, PartThicknessCache* source) {
    *target = *source;
    source->areas_valid = 0;
    source->pair_searched = 0;
    source->thickness_valid = 0;
    source->areas = nullptr;
}

void doc_thickness_caches_free_all(Document* doc) {
    if (doc->thickness == nullptr) return;
    for (int p = doc->parts.count; p >= 1; --p) doc_part_thickness_entry_free(doc, p);
    std::free(doc->thickness);
    doc->thickness = nullptr;
}
