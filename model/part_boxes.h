// Per-part bounding boxes (of the points with reference points, and of the
// points only) and the whole-model extents, built on first use and dropped by
// change masks and the part slot life cycle. Prefix doc_part_boxes_ /
// doc_model_extents_.
#pragma once

#include "model/document.h"

// One cached box of a part.
struct BoxCacheEntry {
    int flags;       // non-zero while the box is valid
    double min[3];
    double max[3];
};

// Clears the flags of both of the part's entries and the model extents' flag.
void doc_part_boxes_invalidate(Document* doc, int part);
// Clears the model extents' valid flag.
void doc_model_extents_invalidate(Document* doc);
// Copies both entries of the source part onto the target part (flags included).
void doc_part_boxes_copy(Document* doc, int target, int source);
// Moves both cached boxes by the vector; 1 when the part's reference box was
// not computed (nothing changed), else 0.
int doc_part_boxes_translate(Document* doc, int part, double dx, double dy, double dz);
