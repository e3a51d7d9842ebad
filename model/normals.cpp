// Per-part normals. See normals.h.
#include "model/normals.h"

#include <cstdlib>

namespace {

PartNormalCache* entry_of(Document* doc, int part) {
    if (doc->normals == nullptr || part < 1 || part > doc->parts.capacity) return nullptr;
    return &doc->normals[part];
}

}  // namespace

void doc_part_face_normals_invalidate(Document* doc, int part) {
    if (PartNormalCache* e = entry_of(doc, part)) e->flags &= ~1;
}

void doc_part_vertex_normals_invalidate(Document* doc, int part) {
    if (PartNormalCache* e = entry_of(doc, part)) e->flags &= ~2;
}

void doc_part_normal_cache_free(PartNormalCache* entry) {
    std::free(entry->face_normals);
    std::free(entry->corner_normals);
    *entry = PartNormalCache{};
}

void doc_part_normal_cache_forget(PartNormalCache* entry) { *entry = PartNormalCache{}; }

void doc_part_normal_cache_move(PartNormalCache* target, PartNormalCache* source) {
    *target = *source;
    *source = PartNormalCache{};
}

void doc_normal_caches_free_all(Document* doc) {
    if (doc->normals == nullptr) return;
    for (int p = 1; p <= doc->parts.count; ++p) doc_part_normal_cache_free(&doc->normals[p]);
}
