// Per-part face areas and thickness, built on first use and dropped by
// change masks and the part slot life cycle. Prefix doc_part_thickness_.
#pragma once

#include "model/document.h"

// One part's areas and thickness.
struct PartThicknessCache {
    int areas_valid;
    int pair_searched;
    int thickness_valid;
    int first_face;   // the largest face
    int second_face;  // the opposite face
    double thickness;
    double* areas;    // per face of the part
};

// Clears areas valid, pair searched and thickness valid (arrays kept).
void doc_part_thickness_invalidate(Document* doc, int part);
// Frees the areas and zeroes every field of the entry.
void doc_part_thickness_entry_free(Document* doc, int part);
// Moves every field to the target; the source's flags and areas become 0.
void doc_part_thickness_entry_move(PartThicknessCache* target, PartThicknessCache* source);
// Frees every part's entry (last to first) and the array.
void doc_thickness_caches_free_all(Document* doc);
