// Per-group GPU display caches of the object groups. No GL objects are made
// for groups yet: a record only holds its built flag.
#include "model/services_used.h"

namespace {
GpuVertexBuffer* cache(Document* doc, int group) {
    if (doc->groups.gpu_caches == nullptr || group < 0 || group > doc->groups.capacity + 3)
        return nullptr;
    return &doc->groups.gpu_caches[group];
}
}  // namespace

void ogl2_group_caches_free_all(Document* doc) {
    for (int g = 0; g <= doc->groups.count; ++g) ogl2_group_cache_free(doc, g);
}

void ogl2_group_cache_reset(Document* doc, int group) {
    if (GpuVertexBuffer* c = cache(doc, group)) *c = GpuVertexBuffer{};
}

void ogl2_group_cache_free(Document* doc, int group) { ogl2_group_cache_reset(doc, group); }

void ogl2_group_cache_move(Document* doc, int target, int source) {
    GpuVertexBuffer* t = cache(doc, target);
    GpuVertexBuffer* s = cache(doc, source);
    if (t == nullptr || s == nullptr || t == s) return;
    *t = *s;
    *s = GpuVertexBuffer{};
}
