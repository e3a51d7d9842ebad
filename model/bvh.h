// Bounding-volume hierarchies: one over the parts of the model and one per
// part over its triangles, built on first use and dropped by change masks
// and the part slot life cycle. Prefixes doc_model_bvh_, doc_part_bvh_.
#pragma once

#include "model/document.h"

// The whole-model hierarchy: node counter, nodes, index array.
struct ModelBvh {
    int node_count;
    void* nodes;
    int* index;
};

// One part's hierarchy (four words): node counter, nodes, index array and
// its build state.
struct PartBvh {
    int node_count;
    void* nodes;
    int* index;
    int state;
};

// Frees the model hierarchy.
void doc_model_bvh_free(Document* doc);
// Frees the part's hierarchy arrays and zeroes its entry.
void doc_part_bvh_free(Document* doc, int part);
// The same for an entry given directly.
void doc_part_bvh_entry_free(PartBvh* entry);
// Zeroes the entry without freeing anything.
void doc_part_bvh_forget(PartBvh* entry);
// Frees every part's hierarchy and then the array itself.
void doc_part_bvhs_free_all(Document* doc);
