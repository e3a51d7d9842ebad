// Per-part face centres: the centre of the smallest rectangle in the face's
// plane around the convex hull of its outer loop, found with rotating
// calipers over the hull's side directions. Cached per part slot, current
// while the part's face count matches, dropped by change masks and the part
// slot life cycle. Callers: snapping to face centres, labels. Prefixes
// doc_part_face_centre, geom_polygon_min_area_rect, geom_calipers_.
#pragma once

#include "foundation/vec_matrix.h"
#include "model/document.h"

// One part's face centres: the number of faces they were built for (0 when
// none) and face k's centre (k from 1) at 3k..3k+2 (face count + 1 entries).
struct FaceCentreCache {
    int count;
    double* centres;
};

// The rectangle of geom_polygon_min_area_rect, in the frame u, v = n x u.
struct MinAreaRect {
    double min_u, min_v, max_u, max_v;
};

// The four calipers for the directions u, n x u, -u and -(n x u): 1-based
// positions in the loop and their projections.
struct CaliperState {
    int position[4];
    double projection[4];
};

// Builds the centres unless current: 1 current, 0 built, -1 out of memory or
// no face normals, -2 when the last face's rectangle cannot be found (then
// nothing is kept). A face whose rectangle is not found while the last one
// is gets the centre of its box.
int doc_part_face_centres_build(Document* doc, int part);
// The centre of an absolute face of the part, rebuilding first when the
// part's face count changed; 0, a negative build result, or -1 for a face
// outside the part.
int doc_part_face_centre(Document* doc, int part, int face, double* x, double* y, double* z);

// Frees the part's centres and zeroes its entry.
void doc_part_face_centres_free(Document* doc, int part);
// The same for an entry given directly.
void doc_part_face_centres_free_entry(FaceCentreCache* entry);
// Zeroes the entry without freeing.
void doc_part_face_centres_forget(FaceCentreCache* entry);
// Moves the entry and zeroes the source.
void doc_part_face_centres_move(FaceCentreCache* target, FaceCentreCache* source);
// Frees the centres of every part and zeroes the entries (the array stays).
void doc_face_centre_caches_free_all(Document* doc);

// Smallest rectangle about the closed convex loop list[1..count] (numbers
// into points, counter-clockwise about the unit normal n) over the
// directions of its sides: 0 with u and the rectangle; -2 when count <= 0
// or no side is long enough.
int geom_polygon_min_area_rect(Point3* u, MinAreaRect* rect, int count, const int* list,
                               const Point3* n, const Point3* points);
// Places the calipers for the direction u.
void geom_calipers_init(CaliperState* state, const Point3* u, int count, const int* list,
                        const Point3* n, const Point3* points);
// Moves the calipers forward for a new direction u.
void geom_calipers_advance(CaliperState* state, const Point3* u, int count, const int* list,
                           const Point3* n, const Point3* points);
