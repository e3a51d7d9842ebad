// Per-part GPU display caches. No GL objects are kept yet; the cached
// dominant line type of a part follows the cache's life cycle.
#include "model/services_used.h"

namespace {

// Part mask bits that drop both edge buffers, and with them the cached
// dominant line type.
constexpr uint32_t kEdgeDataBits = 0x3B;

}  // namespace

void ogl2_element_cache_reset(PartGpuCache* entry) { *entry = PartGpuCache{}; }

void ogl2_element_cache_free(PartGpuCache* entry) { *entry = PartGpuCache{}; }

void ogl2_element_cache_move(PartGpuCache* target, PartGpuCache* source) {
    *target = *source;
    ogl2_element_cache_reset(source);
}

void ogl2_element_caches_free_all(Document* doc) {
    if (doc->gpu_caches == nullptr) return;
    for (int p = 1; p <= doc->parts.count; ++p) ogl2_element_cache_free(&doc->gpu_caches[p]);
}

void ogl2_element_cache_invalidate(Document* doc, int part, uint32_t part_mask,
                                   uint32_t group_mask, uint32_t ngo_mask, uint32_t doc_mask,
                                   uint32_t fifth_mask) {
    (void)group_mask;
    (void)ngo_mask;
    (void)doc_mask;
    (void)fifth_mask;
    if (doc->gpu_caches == nullptr || part < 1 || part > doc->parts.capacity) return;
    if (part_mask & kEdgeDataBits) doc->gpu_caches[part].dominant_linetype = 0;
}

void ogl2_element_cache_translate(Document* doc, int part, double dx, double dy, double dz) {
    // Nothing is cached on the GPU yet, so nothing moves.
    (void)doc;
    (void)part;
    (void)dx;
    (void)dy;
    (void)dz;
}
