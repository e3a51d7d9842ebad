// Per-part face and corner normals, built on first use and dropped by change
// masks and the part slot life cycle. Prefix doc_part_normal_ / doc_part_*_normals_.
#pragma once

#include "model/document.h"

// One part's normals: bit 0 of flags marks the face normals valid, bit 1 the
// corner normals.
struct PartNormalCache {
    int flags;
    int face_count;
    int triangle_count;
    double* face_normals;    // face k of the part at 3k..3k+2
    double* corner_normals;  // triangle t at 9t..9t+8
    double extra[9];
};

// Builds the part's face normals unless valid: 1 already valid, 0 built,
// -1 out of memory. (For now nothing is cached: answers 0.)
int doc_part_face_normals_build(Document* doc, int part);
// The unit normal of an absolute face: (0, 0, 1) first; -1 for face 0;
// otherwise 0. (For now the polygon normal of the face's first loop.)
int doc_part_face_normal(Document* doc, int part, int face, double* x, double* y, double* z);
// Clears bit 0 / bit 1 of the part's flags.
void doc_part_face_normals_invalidate(Document* doc, int part);
void doc_part_vertex_normals_invalidate(Document* doc, int part);
// Frees both arrays and clears flags and counts.
void doc_part_normal_cache_free(PartNormalCache* entry);
// Clears flags, counts and both pointers without freeing.
void doc_part_normal_cache_forget(PartNormalCache* entry);
// Moves every field to the target; the source is left forgotten.
void doc_part_normal_cache_move(PartNormalCache* target, PartNormalCache* source);
// doc_part_normal_cache_free for every part (the array stays).
void doc_normal_caches_free_all(Document* doc);
