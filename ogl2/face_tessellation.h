// Face tessellation and the per-part triangle cache. The faces of the
// boundary representation (outer contour, holes after a negative entry) are
// cut into triangles once per part and cached in the Document's TriangleCache
// array (model/services_used.h) until the part's geometry changes. Triangles
// of 3 and 4 entries are made directly; other faces go through GLU's
// tessellator, which needs no GL context. Corners are point numbers relative
// to the part, so a moved or copied part keeps a valid cache. Face buffers,
// textured faces, the ray tracer, picking, hidden lines and vertex normals
// ask for them. Prefix ogl2_.
#pragma once

#include "model/services_used.h"

// 1 when the part's cache is valid; otherwise frees the entry and tessellates
// the part: 0 done, -1 the arrays cannot be allocated, -2 no tessellator.
int ogl2_part_triangles_ensure(Document* doc, int part);
// 0 with the count and the corner table (triangle t at 3t .. 3t + 2) when the
// cache is valid; otherwise -1 with 0 and null.
int ogl2_part_triangles_get(const Document& doc, int part, int* count, const int** corners);
// The triangles of one (absolute) face as a view: triangle k = 1..count of
// the face at 3k .. 3k + 2. -1 with 0 and null when the cache is not valid.
int ogl2_face_triangles(const Document& doc, int part, int face, int* count, const int** corners);
// The face's triangle count and first triangle (the caller has ensured the cache).
int ogl2_face_triangle_count(const Document& doc, int part, int face);
int ogl2_face_triangle_start(const Document& doc, int part, int face);
// The triangle runs of all the part's faces, for builders that walk every
// face: face i (1..face count of the part) has its triangles first = runs[2i],
// count = runs[2i + 1]. null when the cache is not valid.
const int* ogl2_part_face_runs(const Document& doc, int part);
// The absolute face of triangle 1..count of the part; 0 for a number outside
// the part's triangles or a cache that is not valid.
int ogl2_face_of_triangle(const Document& doc, int part, int triangle);
// A copy of part from's cache for part to (same structure): 0; -1 when an
// allocation fails (the target's entry is then empty). An invalid source
// empties the target.
int ogl2_part_triangles_copy(Document* doc, int to, int from);
// (free, clear, move, free-all and invalidate: see model/services_used.h.)
