// Per-part normals. See normals.h.
#include "model/normals.h"

#include "foundation/vec_matrix.h"
#include "model/geometry_tables.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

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

// ---- face normals -------------------------------------------------------------------
// Least forms until the cached normals arrive: nothing is stored, each normal
// is worked out from the face's first loop when asked for.

int doc_part_face_normals_build(Document* /*doc*/, int /*part*/) { return 0; }

int doc_part_face_normal(Document* doc, int /*part*/, int face, double* x, double* y, double* z) {
    *x = 0.0;
    *y = 0.0;
    *z = 1.0;
    if (face == 0) return -1;
    int count = 0;
    const int* list = doc_face_index_list_and_count(*doc, 0, face, &count);
    if (list == nullptr || count < 1) return 0;
    std::vector<int> numbers(static_cast<size_t>(count) + 1, 0);
    std::copy(list, list + count, numbers.begin() + 1);
    geom_polygon_normal(count, numbers.data(), doc_point_coordinates(*doc), x, y, z);
    return 0;
}
