// Per-part face normals and smoothed corner normals of the part's triangles,
// built on first use in one cache record per part slot and dropped by change
// masks and the part slot life cycle; the normal of one triangle of three
// point numbers; a face's normal shown as an arrow marker. Callers: the
// renderer's vertex buffers, the ray tracer, measuring, snapping, hatching,
// hidden lines, the face centres and part geometry. Prefixes
// doc_part_face_normal, doc_part_vertex_normal, doc_part_normal_cache_.
#pragma once

#include "model/document.h"

// Bits of PartNormalCache::flags.
inline constexpr int kFaceNormalsValid = 1;
inline constexpr int kCornerNormalsValid = 2;

// One part's normals. An entry whose bit is clear is rebuilt before use; its
// arrays may still be allocated.
struct PartNormalCache {
    int flags;
    int face_count;          // faces the face normals were built for
    int triangle_count;      // triangles the corner normals were built for
    double* face_normals;    // face k of the part (from 1) at 3k..3k+2; entries 0..face count
    double* corner_normals;  // triangle t (from 1) at 9t..9t+8, corners 0..2; entries 0..count
    double extra[9];
};

// Builds the face normals unless valid (a rebuild drops the corner normals):
// 1 already valid, 0 built, -1 out of memory.
int doc_part_face_normals_build(Document* doc, int part);
// Unit normal of an absolute face of the part, from the cache: outputs
// (0, 0, 1) first; 0; -1 for face 0 or a face outside the part; a negative
// build result.
int doc_part_face_normal(Document* doc, int part, int face, double* x, double* y, double* z);
// The same turned into the user coordinate system (rotation only).
int doc_part_face_normal_ucs(Document* doc, int part, int face, double* x, double* y, double* z);
// Builds the corner normals unless valid (averaged over the triangles at a
// point whose normals lie within the part's smoothing angle, weighted by
// their corner angles): 1 already valid, 0 built, -1 when the triangles
// cannot be made or memory runs out.
int doc_part_vertex_normals_ensure(Document* doc, int part);
// The computation of doc_part_vertex_normals_ensure into an entry; 0 or -1.
int doc_part_vertex_normals_compute(Document* doc, int part, PartNormalCache* entry,
                                    const TriangleCache* triangles);
// Corner normal (corner 0..2) of the face's k-th triangle (k from 1) / of
// the part's triangle t: -2 when the part's triangle list is not valid, a
// negative build result, else 0.
int doc_part_face_vertex_normal(Document* doc, int part, int face, int k, int corner, double* x,
                                double* y, double* z);
int doc_part_triangle_vertex_normal(Document* doc, int part, int t, int corner, double* x,
                                    double* y, double* z);
// The part's corner normals as one block, built unless valid, for readers
// that walk all triangles: triangle t (1..count) has its corners at 9t..9t+8;
// null (count 0) when they cannot be built. Valid until the part's normals
// change.
const double* doc_part_corner_normals(Document* doc, int part, int* count);
// The same for a reader that needs them once (a face buffer's build): the
// cached block when it is made, else a block made for the reader alone into
// *own (the caller frees it with doc_part_normal_cache_free), the part's face
// normals made first as doc_part_vertex_normals_ensure makes them. A large
// project then keeps no corner block for every part that only its face
// buffer read. Null (count 0) when the triangles are not valid or the
// normals cannot be made.
const double* doc_part_corner_normals_once(Document* doc, int part, PartNormalCache* own,
                                           int* count);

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

// (P2 - P1) x (P3 - P1) of three absolute point numbers (world), divided by
// its length unless that is below the tolerance.
void doc_points_triangle_normal(const Document& doc, const int* points, double* x, double* y,
                                double* z);
// Adds a marker arrow from the face's box centre along its normal, 0.07 x
// the model size long (colour 0: the default).
void view_face_normal_arrow(Document* doc, int part, int face, int colour);
