// Read-only questions about points, edges, faces and parts: sorted and unique
// number lists, distances and angles, face normals, circles through three
// points, projections into a view, the part diagonal, the same-shape test of
// sample-part selection, the facing test, the axes of a view's plane and the
// fitting of an extent to an aspect ratio. Callers: commands, picking, the
// 2D drawing code, sections and the plot views. Nothing here changes the
// model. Prefixes doc_ and geom_.
//
// Element numbers are absolute. Coordinates are stored world coordinates
// unless a function says that the user coordinate system is involved.
// "Sorted and unique" means sorted in descending order with repeats removed.
// A 1-based double vector holds x, y, z in elements 1..3.
#pragma once

#include "foundation/grow_array.h"
#include "foundation/renderer_records.h"
#include "foundation/vec_matrix.h"
#include "model/document.h"

// ---- number lists ----------------------------------------------------------------

// Sorts descending and removes repeated values in place.
void doc_list_sort_unique(IntList* list);
// Removes repeated values keeping the first occurrence of each, in their
// order; the new count, or 0 (nothing changed) for lists under 2 entries.
int doc_list_unique(IntList* list);
// Appends to array[*count + 1 ..] (raising *count) every face in first..last
// whose list holds the point (entries by absolute value), each face once.
// The array has room for `capacity` entries after slot 0; a face that does
// not fit is not stored and the result is -1, else 0.
int doc_faces_with_point(const Document& doc, int point, int* count, int* array, int capacity,
                         int first_face, int last_face);
// Out emptied; for each positive face number its entries: all by absolute
// value with all_entries, else only the positive entries; repeats kept.
void doc_faces_collect_points(const Document& doc, const IntList* faces, IntList* out,
                              int all_entries);
// Out emptied; the edges / faces / points of each listed part in order.
void doc_parts_collect_edges(const Document& doc, const IntList* parts, IntList* out);
void doc_parts_collect_faces(const Document& doc, const IntList* parts, IntList* out);
void doc_parts_collect_points(const Document& doc, const IntList* parts, IntList* out);
// Appends the edges along the loops of faces[1..count] (faces outside the
// table or without an owning part skipped), then sorts the whole out list
// descending and removes repeats; the out list is not emptied first.
void doc_faces_collect_edges(Document* doc, int count, const int* faces, IntList* out);
// Out emptied; the positive entries of faces[1..count], sorted and unique.
void doc_faces_collect_points_unique(const Document& doc, int count, const int* faces,
                                     IntList* out);

// ---- measures ------------------------------------------------------------------------

double doc_point_distance(const Document& doc, int a, int b);
double doc_edge_length(const Document& doc, int edge);
// (end - start) / length into v[1..3]; unnormalised when the length is below tol.
void doc_edge_direction(const Document& doc, int edge, double* v);
// Distance of a from the line b-c (0 when the line or the offset is below tol).
double doc_point_line_distance(const Document& doc, int a, int b, int c);
double doc_point_edge_distance(const Document& doc, int point, int edge);
// (P - P0) . N with P0 the face's first point and N the given normal or,
// when normal is null, the face's normal; 0 for face numbers below 1.
double doc_xyz_face_plane_distance(Document* doc, double x, double y, double z, int face,
                                   const Point3* normal);
double doc_point_face_plane_distance(Document* doc, int point, int face, const Point3* normal);
// 1 (angle 0) when a-b or c-d is shorter than tol; else 0 with the angle of
// the directed lines in [0, 180], reduced modulo 180 unless keep_full.
int doc_points_line_angle(const Document& doc, int a, int b, int c, int d, double* angle,
                          int keep_full);
// The same for two edges, always reduced modulo 180.
int doc_edges_angle(const Document& doc, int edge1, int edge2, double* angle);
// 180 minus the angle between the faces' normals (180 parallel, 0 opposite).
double doc_faces_normal_angle(Document* doc, int face_a, int face_b);
// Start of the edge in the two coordinates of the plane type (user
// coordinates) and its direction angle in that plane, [0, 180).
void doc_edge_angle_in_plane(const Document& doc, int edge, double* u, double* v, double* angle,
                             int plane_type);
// Diagonal of the part's box; 0 for a part outside 1..count.
double doc_part_diagonal(Document* doc, int part);
// 1 when the part matches the sample: equal element counts, the volume
// ratio within the tolerance (skipped for a sample volume of 0) and the
// descending box sizes each within the tolerance; else 0.
int doc_parts_same_shape(Document* doc, int part, int sample, double size1, double size2,
                         double size3, double sample_volume, double tolerance);
// 1 when the face's normal points toward the camera's eye, else 0.
int doc_face_faces_eye(Document* doc, int part, int face, const ViewTransform* camera);

// ---- normals and circles ---------------------------------------------------------------

// geom_polygon_normal over list[1..count] (signs passed on as loop marks),
// the points read with the user coordinate system set to `mode` while it is
// on (0: world coordinates).
int doc_points_normal(Document* doc, int count, const int* list, double* nx, double* ny, double* nz,
                      int mode);
// (0, 0, 1) for face 0, else doc_points_normal over the face's entries.
int doc_face_normal(Document* doc, int face, double* nx, double* ny, double* nz, int mode);
int doc_face_normal_vec(Document* doc, int face, Point3* out, int mode);
// Normal of the triangle of three points in user coordinates, in user
// coordinates. The point table is not touched.
int doc_triangle_normal(Document* doc, double* nx, double* ny, double* nz, double x1, double y1,
                        double z1, double x2, double y2, double z2, double x3, double y3,
                        double z3);
// Circle through the points list[1..3]: 0, or 1 when collinear (radius 0,
// centre at the first point); the centre in the frame's plane coordinates /
// as a world point.
int doc_circle_through_face_points(Document* doc, const int* list, double* radius, double* u,
                                   double* v, PlaneFrame* frame);
int doc_circle_through_points_world(Document* doc, const int* list, double* radius, double* x,
                                    double* y, double* z, PlaneFrame* frame);

// ---- views and planes ---------------------------------------------------------------

void doc_point_to_view(const Document& doc, const ViewTransform* camera, int point, double* x,
                       double* y);
// Projects reference point `index` of the part / group, read in user
// coordinates; the outputs stay as they were when the point does not exist.
void doc_part_ref_point_to_view(Document* doc, const ViewTransform* camera, int part, int index,
                                double* x, double* y);
void doc_group_ref_point_to_view(Document* doc, const ViewTransform* camera, int group, int index,
                                 double* x, double* y);
// Projects the listed points (signs ignored) of points (a 1-based Point3
// array) into the view and answers geom_point_in_polygon_2d for (x, y).
int doc_view_point_in_projected_polygon(double x, double y, int count, const int* list,
                                        const ViewTransform* camera, const Point3* points);
// View direction angles [0, 360) of the user x and y axes (from the projected
// user origin to the projected user point (100, 0, 0) / (0, 100, 0)).
double doc_ucs_x_axis_view_angle(const Document& doc, const ViewTransform* camera);
double doc_ucs_y_axis_view_angle(const Document& doc, const ViewTransform* camera);
// +90 when the projected user point (0, 0, 100) lies above the projected
// origin, -90 below, 0 level.
double doc_ucs_z_axis_view_sign(const Document& doc, const ViewTransform* camera);
// The three user-coordinate vectors as world points (origin added).
void doc_ucs_vectors_to_world(const Document& doc, const Point3* a, const Point3* b,
                              const Point3* c, Point3* out_a, Point3* out_b, Point3* out_c);
// Three points of the axis plane of the view type at the depth; outputs
// untouched for other types.
void geom_view_plane_points(int view_type, double depth, Point3* p1, Point3* p2, Point3* p3);
// Unit vectors of the plane type's two axes and their cross product (1-based).
void geom_plane_type_unit_axes(int plane_type, double* first, double* second, double* normal);
// The window fitted around the extent x0..x1, y0..y1 for the aspect (width /
// height) with a margin of the larger extent / divisor on every side;
// divisor 0: no margin and the fallback aspect for the widening.
void geom_fit_extent_to_aspect(double aspect, double x0, double x1, double y0, double y1,
                               double* out_x0, double* out_x1, double* out_y0, double* out_y1,
                               double divisor, double fallback_aspect);
// 250 millimetres in the document's unit.
double doc_units_250mm(const Document& doc);

// ---- module clean-up -------------------------------------------------------------------

void doc_free_normal_buffers();
void doc_free_view_polygon_buffer();
