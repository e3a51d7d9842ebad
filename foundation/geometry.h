// 2D and 3D geometric primitives: distances of points from lines and
// segments, projections onto lines and planes, intersections of lines,
// segments, circles and planes, circles through three points, angles, the
// point-in-polygon test, extents of point sets and the plane axes of a view
// type. Used by dimensioning, snapping, hatching, measuring, drawing and the
// part axes. Every near-zero decision compares with geom_tolerance (tol)
// unless another threshold is named. Lines in the plane are a point and a
// direction angle in degrees. Prefix geom_ (and vec_ for one angle helper).
#pragma once

#include "foundation/vec_matrix.h"

struct PlaneFrame;  // plane frame record (foundation/renderer_records.h)

// ---- distances and projections ------------------------------------------------

// Distance of P from the line A-B; 0 when |B - A| < tol or |P - A|^2 < tol.
double geom_point_line_distance(double px, double py, double pz, double ax, double ay, double az,
                                double bx, double by, double bz);
// -(P - Q) . N: positive on the side opposite to N.
double geom_point_plane_offset(const Point3* p, const Point3* q, const Point3* n);
// Distance of P from the line through Q with direction D; +infinity for |D| < tol.
double geom_point_line_distance_2d(double px, double py, double qx, double qy, double dx,
                                   double dy);
// Distance of P from the segment A-B.
double geom_point_segment_distance_2d(double px, double py, double ax, double ay, double bx,
                                      double by);
// Where the line through P along N meets the plane through Q with normal N;
// outputs unchanged when |N| < tol.
void geom_project_point_on_plane(double* x, double* y, double* z, const Point3* p, const Point3* q,
                                 const Point3* n);
// Foot of the perpendicular from P on the line A-B and its parameter (0 at A,
// 1 at B); *t = 0 and the point unchanged when |B - A| < tol.
void geom_project_point_on_line_3d(double* x, double* y, double* z, double* t, const Point3* p,
                                   const Point3* a, const Point3* b);
// Foot of the perpendicular from P on the line through Q with the angle.
void geom_project_point_on_line_deg(double px, double py, double* x, double* y, double qx,
                                    double qy, double angle);

// ---- intersections --------------------------------------------------------------

// Crossing of the line through A with angle a and the line through B with
// angle b, and its parameter t along the first (A + t (cos a, sin a)).
// -1 and (0, 0) when the lines are parallel (|a - b| mod 180 < tol), else 0.
int geom_intersect_lines_deg(double* x, double* y, double ax, double ay, double a, double bx,
                             double by, double b, double* t);
// Solves P1 + s (cos b, sin b) = P2 - r (cos a, sin a); the crossing is
// written; +1 when it lies ahead of P2 along a (r < 0), -1 behind, 0 at P2.
// Parallel lines (no inverse): outputs untouched, 0.
int geom_intersect_lines_deg2(double a, double b, double p1x, double p1y, double* x, double* y,
                              double p2x, double p2y);
// Line P1-P2 and the plane through Q with normal N: 0 with the point and t;
// -1 parallel; 1 for |N| < tol (outputs untouched on failure).
int geom_intersect_line_plane(double* x, double* y, double* z, double* t, const Point3* n,
                              const Point3* p1, const Point3* p2, const Point3* q);
// Segments A1-A2 and B1-B2 (2D points): out is first set to (0, 0); 0 for a
// too short segment or parallel segments; else the crossing is written and
// the result is 1 when it lies on B (ends included) and on A (A2 excluded).
int geom_intersect_segments_2d(double* out, const double* a1, const double* a2, const double* b1,
                               const double* b2);
// Line through P with the angle and the circle: 0 none, 1 touching (both
// points the foot of the perpendicular), 2 two crossings.
int geom_intersect_line_circle(double* x1, double* y1, double* x2, double* y2, double px, double py,
                               double angle, double cx, double cy, double r);
// The same with the parameters along the line (P + t (cos, sin)).
int geom_intersect_line_circle_ex(double* t1, double* t2, double* x1, double* y1, double* x2,
                                  double* y2, double px, double py, double angle, double cx,
                                  double cy, double r);
// Two circles: the outputs start as the largest double; 0 none, 1 touching,
// 2 two crossings.
int geom_intersect_circles(double c1x, double c1y, double r1, double c2x, double c2y, double r2,
                           double* x1, double* y1, double* x2, double* y2);
// Sides (1 bottom, 2 left, 3 top, 4 right; 0 none) where the line through P
// with the angle crosses the rectangle x0..x1, y0..y1, and the two points.
// Returns the line parameter of the last crossing of the first search.
double geom_line_rect_intersection(int* side1, int* side2, double x0, double y0, double x1,
                                   double y1, double px, double py, double angle, double* ax,
                                   double* ay, double* bx, double* by);

// ---- circles ------------------------------------------------------------------------

// Circle through three points: 0 with centre and radius; 1 when collinear
// (radius 0, centre P1).
int geom_circle_through_3_points(double x1, double y1, double x2, double y2, double x3, double y3,
                                 double* r, double* cx, double* cy);
// The same for three points in space, worked out in their plane frame (which
// the caller's record receives). Always 0.
int geom_circle_through_3_points_3d(double x1, double y1, double z1, double x2, double y2,
                                    double z2, double x3, double y3, double z3, double* r,
                                    double* cx, double* cy, double* cz, PlaneFrame* frame);
// Start and end angles of an arc about the centre; the end is moved by 360 so
// that it lies on the side of the direction's sign. Returns end - start.
double geom_arc_sweep_deg(int direction, double sx, double sy, double ex, double ey, double cx,
                          double cy, double* start_angle, double* end_angle);

// ---- angles -----------------------------------------------------------------------

// Angle (0..180) between A1-A2 and B1-B2; 1 and 0 when either is shorter than tol.
int geom_angle_between_lines_3d(const Point3* a1, const Point3* a2, const Point3* b1,
                                const Point3* b2, double* angle);
// 180 - the angle between the normals of two faces, each given by three points
// as the rows of a 1-based 3x3 (13 doubles).
double geom_face_angle(const double* face1, const double* face2);
// 180 - acos of the clamped dot product of two unit vectors (three doubles each).
double vec_supplement_angle_deg(const double* a, const double* b);

// ---- point sets and axes ---------------------------------------------------------

// Point in polygon: vertex k at indexes 2k + 1 (x) and 2k + 2 (y), k = 1..n.
// 1 inside, 0 outside; *on_edge = 1 when the point lies on an edge.
int geom_point_in_polygon_2d(double x, double y, const double* vertices, int n, int* on_edge);
// The worker: vertices first..first + n - 1, coordinates at 2k + x_column
// and 2k + y_column.
int geom_point_in_polygon_ray(int first, int x_column, int y_column, double x, double y,
                              const double* vertices, int n, int* on_edge);
// Minimums := largest double, maximums := its negative.
void geom_bbox_reset(double* min_x, double* min_y, double* min_z, double* max_x, double* max_y,
                     double* max_z);
// Extent of points 1..n of a point table; coordinates that are not finite are skipped.
void geom_points_min_max(int n, const double* points, double* min_x, double* max_x, double* min_y,
                         double* max_y, double* min_z, double* max_z);
// Extent of four 2D points (eight doubles).
void geom_quad_extent_2d(const double* points, double* min_x, double* max_x, double* min_y,
                         double* max_y);
// 1 when one axis of the extent is flat, with *code the plane type whose
// normal is that axis (3 x, 2 y, 1 z); else 0 and code 5.
int geom_flat_extent_axis(int* code, double min_x, double max_x, double min_y, double max_y,
                          double min_z, double max_z);
// In-plane axes (1 x, 2 y, 3 z) and normal axis of a plane or view type.
void geom_plane_axes(int type, int* first, int* second, int* normal);
