// Per-part bounding boxes and the model extents. See part_boxes.h.
#include "model/part_boxes.h"

namespace {

bool in_room(const Document* doc, int part) {
    return part >= 0 && part <= doc->parts.capacity;
}

}  // namespace

void doc_part_boxes_invalidate(Document* doc, int part) {
    if (in_room(doc, part)) {
        if (doc->box_cache != nullptr) doc->box_cache[part].flags = 0;
        if (doc->box_cache_2 != nullptr) doc->box_cache_2[part].flags = 0;
    }
    doc_model_extents_invalidate(doc);
}

void doc_model_extents_invalidate(Document* doc) { doc->model_extents_valid = 0; }

void doc_part_boxes_copy(Document* doc, int target, int source) {
    if (!in_room(doc, target) || !in_room(doc, source)) return;
    if (doc->box_cache != nullptr) doc->box_cache[target] = doc->box_cache[source];
    if (doc->box_cache_2 != nullptr) doc->box_cache_2[target] = doc->box_cache_2[source];
}

int doc_part_boxes_translate(Document* doc, int part, double dx, double dy, double dz) {
    doc_model_extents_invalidate(doc);
    if (!in_room(doc, part) || doc->box_cache == nullptr || doc->box_cache[part].flags == 0) {
        return 1;
    }
    const double d[3] = {dx, dy, dz};
    for (BoxCacheEntry* cache : {doc->box_cache, doc->box_cache_2}) {
        if (cache == nullptr || cache[part].flags == 0) continue;
        for (int axis = 0; axis < 3; ++axis) {
            cache[part].min[axis] += d[axis];
            cache[part].max[axis] += d[axis];
        }
    }
    return 0;
}
