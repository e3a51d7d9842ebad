// Per-part face areas and thickness (the distance between the largest face
// and the face of equal area opposite it), built on first use, dropped by
// mask bit 1 (value 2) and the part slot life cycle. The board test, the
// local frames, picking, the face-coating code and the CAM depth of workshop
// parts read them. Prefixes doc_part_thickness_, doc_part_face_area,
// doc_thickness_caches_.
#pragma once

#include "model/document.h"

// One part's areas and thickness (entry = part number).
struct PartThicknessCache {
    int areas_valid;      // 1 while areas holds the current face areas
    double* areas;        // entry k (from 1) the area of the part's k-th face
    int pair_searched;    // 1 once the largest-face search has run
    int first_face;       // the largest face (absolute number, 0 none)
    int second_face;      // the face of equal area opposite it (0 none)
    int thickness_valid;  // 1 while thickness is current
    double thickness;
};

// Creates the zeroed cache array (part capacity + 1 entries) unless it
// exists; 0, or -1 when memory fails.
int doc_alloc_thickness_cache(Document* doc);
// Builds the part's face areas unless valid; 0, or -1 when memory fails.
int doc_part_face_areas_build(Document* doc, int part);
// The face's area from the cache, built on demand (computed directly when the
// cache cannot be built); 0.0 for part or face 0 and for a face outside the
// part's run.
double doc_part_face_area_cached(Document* doc, int part, int face);
// Finds and caches the thickness unless valid; 0, or -1 when the cache array
// cannot be created. Workshop parts (flags exactly 1) take it as CAM depth.
int doc_part_thickness(Document* doc, int part);
// The two faces of the thickness (both 0 when there is no opposite pair).
int doc_part_thickness_faces(Document* doc, int part, int* first_face, int* second_face);
// The cached thickness when valid, else 0.0; never computes.
double doc_part_thickness_cached(const Document& doc, int part);

// Clears areas valid, pair searched and thickness valid (arrays kept).
void doc_part_thickness_invalidate(Document* doc, int part);
// Frees the areas and zeroes every field of the entry.
void doc_part_thickness_entry_free(Document* doc, int part);
// Moves every field to the target; the source's flags and areas become 0.
void doc_part_thickness_entry_move(PartThicknessCache* target, PartThicknessCache* source);
// Frees every part's entry (last to first) and the array.
void doc_thickness_caches_free_all(Document* doc);
