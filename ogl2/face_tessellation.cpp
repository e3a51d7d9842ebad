// The per-part triangle caches of the faces. Tessellation itself comes
// later; the entries already follow the part slot life cycle.
#include <cstdlib>

#include "model/normals.h"
#include "model/services_used.h"

void ogl2_part_triangles_free(TriangleCache* entry) {
    std::free(entry->face_triangles);
    std::free(entry->corners);
    *entry = TriangleCache{};
}

void ogl2_triangle_cache_clear(TriangleCache* entry) { *entry = TriangleCache{}; }

void ogl2_triangle_cache_move(TriangleCache* target, TriangleCache* source) {
    *target = *source;
    *source = TriangleCache{};
}

void ogl2_all_triangles_free(Document* doc) {
    if (doc->triangles == nullptr) return;
    for (int p = 1; p <= doc->parts.count; ++p) ogl2_part_triangles_free(&doc->triangles[p]);
}

void ogl2_part_triangles_invalidate(Document* doc, int part) {
    if (part < 1 || part > doc->parts.capacity) return;
    if (doc->triangles != nullptr) doc->triangles[part].valid = 0;
    doc_part_vertex_normals_invalidate(doc, part);
}
