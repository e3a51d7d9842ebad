// Geometry against a view or the model's triangles: projecting a model point
// into a pane's view, the clip planes of the view volume or of a square pick
// window, clipping segments by planes, the segment in which a plane cuts a
// triangle, the watertight ray-triangle test and the back-face test on the
// Document's triangles, and the convex hull of a planar polygon. Overlays,
// snapping, picking, hidden lines and the per-face caches call these.
// Prefix geom_.
//
// A plane is four doubles (nx, ny, nz, d); p is inside when n . p + d >= 0.
// A box-test plane is seven: the negative parts of nx, ny, nz, their
// positive parts, then d, so that the largest n . p + d over a box [min, max]
// is positive . max + negative . min + d.
#pragma once

#include "foundation/vec_matrix.h"

struct Document;
struct ViewTransform;

// View x and y of a model point (divided by the depth for a perspective
// transform when the depth exceeds the tolerance).
void geom_project_point_to_view(const ViewTransform* vt, double x, double y, double z,
                                double* view_x, double* view_y);
// 1 when the marker (its start to its end) points back towards the viewer:
// the pick ray through its projected start runs against it.
int geom_item_faces_away(int marker, const ViewTransform* vt);
// The six planes of the cube -1..1 (24 doubles); returns planes.
double* geom_unit_box_clip_planes(double* planes);
// The square window of the given centre and half size (view coordinates),
// clamped to the view window, with the whole depth range, as six planes in
// model space (24 doubles); returns planes.
double* geom_view_box_clip_planes(ViewTransform* vt, double x, double y, double half,
                                  double* planes);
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
// Watertight ray-triangle test on three absolute point numbers of the
// Document (part ignored): 1 with t (hit = origin + t dir, t >= 0) and the
// barycentric weights of the first and second vertex; 0 for a miss.
int geom_ray_hits_triangle(const Document& doc, int part, const int* triangle, const double* origin,
                           const double* direction, double* t, double* weight1, double* weight2);
// 1 when direction . ((B - A) x (C - A)) < 0 for the triangle's vertices.
int geom_direction_behind_triangle(const Document& doc, int part, const int* triangle,
                                   const Point3* direction);
// Convex hull (counter-clockwise about the normal) of a simple planar polygon
// whose 1-based vertex numbers index points; the numbers are cut at the first
// negative one. out needs n + 1 slots. 1 when the input had at most three
// vertices (copied unchanged), else 0.
int geom_convex_hull(int* out_count, int* out, int n, const int* numbers, const Point3* normal,
                     const Point3* points);
