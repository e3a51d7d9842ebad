// Bounding-volume hierarchies. See bvh.h.
#include "model/bvh.h"

#include <cstdlib>

void doc_model_bvh_free(Document* doc) {
    if (doc->model_bvh == nullptr) return;
    std::free(doc->model_bvh->nodes);
    std::free(doc->model_bvh->index);
    std::free(doc->model_bvh);
    doc->model_bvh = nullptr;
}

void doc_part_bvh_free(Document* doc, int part) {
    if (doc->part_bvhs == nullptr || part < 1 || part > doc->parts.capacity) return;
    doc_part_bvh_entry_free(&doc->part_bvhs[part]);
}

void doc_part_bvh_entry_free(PartBvh* entry) {
    std::free(entry->nodes);
    std::free(entry->index);
    *entry = PartBvh{};
}

void doc_part_bvh_forget(PartBvh* entry) { *entry = PartBvh{}; }

void doc_part_bvhs_free_all(Document* doc) {
    if (doc->part_bvhs == nullptr) return;
    for (int p = 1; p <= doc->parts.count; ++p) doc_part_bvh_entry_free(&doc->part_bvhs[p]);
    std::free(doc->part_bvhs);
    doc->part_bvhs = nullptr;
}
