// Clipping geometry: the clip planes of the unit view volume, clipping
// segments by planes, the segment in which a plane cuts a triangle, and the
// convex hull of a planar polygon. Overlays, snapping, picking, hidden lines
// and the per-face caches call these; the planes of a view's pick window
// are the renderer's (ogl2/view_projection.h), the ray tests on the
// Document's triangles the model's (model/ray_triangle.h). Prefix geom_.
//
// A plane is four doubles (nx, ny, nz, d); p is inside when n . p + d >= 0.
// A box-test plane is seven: the negative parts of nx, ny, nz, their
// positive parts, then d, so that the largest n . p + d over a box [min, max]
// is positive . max + negative . min + d.
#pragma once

#include "foundation/vec_matrix.h"

// The six planes of the cube -1..1 (24 doubles); returns planes.
double* geom_unit_box_clip_planes(double* planes);
// n planes into the box-test form (7 doubles each).
void geom_frustum_planes_prepare(int n, double* box_planes, const double* planes);
// Clips P1-P2 by every plane in turn: 0 when it lies outside one, else 1 with
// the ends moved onto the cutting planes; with a1 (and a2) the values at the
// ends are interpolated with them.
int geom_clip_segment_planes(int n, const double* planes, Point3* p1, Point3* p2, double* a1,
                             double* a2);
// 1 and the points where the plane cuts the triangle's edges; 0 when it does
// not separate the vertices.
int geom_triangle_plane_cut(Point3* p, Point3* q, const Point3* v0, const Point3* v1,
                            const Point3* v2, const double* plane);
// Convex hull (counter-clockwise about the normal) of a simple planar polygon
// whose 1-based vertex numbers index points; the numbers are cut at the first
// negative one. out needs n + 1 slots. 1 when the input had at most three
// vertices (copied unchanged), else 0.
int geom_convex_hull(int* out_count, int* out, int n, const int* numbers, const Point3* normal,
                     const Point3* points);
