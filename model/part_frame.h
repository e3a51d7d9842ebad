// Measures of single parts: face areas, the signed volume, the largest face
// and the face opposite it, the longest and the reference edge, and the local
// frame of a part (an origin corner, the three corners reached along the
// part's own axes and the three sizes), which is what the program calls a
// part's outer dimensions. The same-shape test, the texture frame and the
// thickness cache call the entry points (doc_face_area, doc_part_volume,
// doc_part_largest_opposite_faces, doc_part_local_box, doc_part_local_axes);
// the rest are the steps of the frame search. Nothing here changes the model.
// Prefixes doc_part_, doc_face_, doc_frame_, doc_polygon_.
//
// Points are read in world coordinates. Plane coordinates (u, v) are those of
// a PlaneFrame (u along the outline's first side). Two-double outputs are
// (u, v) pairs. Face and part numbers are absolute.
#pragma once

#include "foundation/renderer_records.h"
#include "foundation/vec_matrix.h"
#include "model/document.h"

// ---- helpers shared with the queries and the thickness cache ----------------------

// The face's unit normal in world coordinates, as the part's normal cache
// holds it ((0, 0, 1) for face 0).
void doc_face_normal_of_part(Document* doc, int part, int face, Point3* out);
// The part's world box of its points: min x, max x, min y, max y, min z, max z.
void doc_part_world_box(Document* doc, int part, double* box);

// ---- areas, volume, faces and edges ------------------------------------------------

// Area of the face (not negative); a hole running the other way is
// subtracted.
double doc_face_area(Document* doc, int part, int face);
// Signed volume: positive for faces running counter-clockwise seen from
// outside; 0 for a part without faces.
double doc_part_volume(Document* doc, int part);
// 1-based position in the face's list of the first entry equal to the edge's
// start or end point; 0 when none.
int doc_face_edge_point_position(const Document& doc, int face, int edge);
// Start position of the longest side of the outer loop of list[1..count]; 1
// when no side is longer than 0.
int doc_polygon_longest_side(const Document& doc, const int* list, int count);
// 1 with the first edge of line type 20; else 0 with the longest edge
// (edge 0 and length 0 for a part without edges).
int doc_part_reference_edge(const Document& doc, int part, int* edge, double* length);
// Largest face and the face opposite it; 1 when their areas are equal. With
// exact the areas are computed, else read from the part's area cache.
int doc_part_largest_opposite_faces(Document* doc, int part, int* first_face, int* second_face,
                                    int exact);
// Length of the longest edge (the first of equal ones); 0 and the part's
// first edge when none is longer than 0.
double doc_part_longest_edge(const Document& doc, int part, int* edge);
// Largest area of a face other than a and b divided by a's area; 0 for b = 0
// or when a's area does not exceed the tolerance.
double doc_part_max_face_area_ratio(Document* doc, int part, int face_a, int face_b);

// ---- extents in a face plane --------------------------------------------------------

// Extents of the part's points in the already set-up frame, turned by the
// angle: sizes and the turned box's minimum corner and corners along the
// first and second size, in plane coordinates of the unturned frame.
void doc_part_frame_extents(Document* doc, int part, double angle, double* size1, double* size2,
                            double* min_corner, double* corner1, double* corner2,
                            const PlaneFrame* frame);
// The same over the points of the face's first count entries.
void doc_part_frame_extents_oriented(Document* doc, int part, int face, int count, double angle,
                                     double* size1, double* size2, double* min_corner,
                                     double* corner1, double* corner2, const PlaneFrame* frame);
// Sets up the frame of the outline list[1..count] (its outer loop) and takes
// the extents of the part's points in it.
void doc_part_extents_in_face_plane(Document* doc, int part, int count, const int* list,
                                    double* size1, double* size2, double* min_corner,
                                    PlaneFrame* frame);

// ---- box searches -------------------------------------------------------------------

// Minimum-area (mode 1) or maximum-area box of the part's points in the plane
// of the outline list[1..count] (first size not below the second).
void doc_frame_from_longest_side(Document* doc, int part, int count, const int* list, int mode,
                                 double* size1, double* size2, double* min_corner, double* corner1,
                                 double* corner2, PlaneFrame* frame);
// Box of the outline's points with the first size along the edge's direction.
void doc_frame_from_direction(Document* doc, int part, int face, int count, const int* list,
                              int edge, double* size1, double* size2, double* min_corner,
                              double* corner1, double* corner2, PlaneFrame* frame);
// Minimum-area box of the part in the face's plane, searched from the face's
// marked (line type 19, else 20) or longest side.
void doc_frame_from_face_edge(Document* doc, int part, int face, double* size1, double* size2,
                              double* min_corner, PlaneFrame* frame);

// ---- outline steps ------------------------------------------------------------------

// Position of the main side of the outer loop (a side longer than 1.5 times
// the mean with a parallel partner), or 0; its length into *length.
int doc_polygon_main_side(const Document& doc, int count, const int* list, double* length);
// Position of the best right-angled corner, or 0; *count is cut to the outer
// loop.
int doc_polygon_best_right_corner(Document* doc, int* count, const int* list);
// 1 when the corner angle (degrees, reduced into [0, 360)) lies strictly
// within half a degree of 90.
int doc_polygon_corner_is_right(double angle);

// ---- frames -------------------------------------------------------------------------

// Frame built on one face: 1, or 0 when the strict search found none.
int doc_part_axes_from_face(Document* doc, int part, int face, double* sizes, Point3* origin,
                            Point3* corner1, Point3* corner2, Point3* corner3, int strict,
                            int reference_found, int reference_edge, PlaneFrame* frame);
// Frame of a long prismatic part: 1 when the part is a bar and its frame was
// built, else 0. The face numbers become the bar's end faces when exactly two
// faces lie across its length.
int doc_part_axes_bar(Document* doc, int part, int* first_face, int* second_face, double* sizes,
                      Point3* origin, Point3* corner1, Point3* corner2, Point3* corner3,
                      PlaneFrame* frame);
// The local frame of the part (its number taken by absolute value).
void doc_part_local_axes(Document* doc, int part, int use_reference_edge, int strict, double* sizes,
                         Point3* origin, Point3* corner1, Point3* corner2, Point3* corner3,
                         int* first_face, int* second_face, PlaneFrame* frame);
// The three sizes of doc_part_local_axes with both flags off.
void doc_part_local_box(Document* doc, int part, double* sizes);
