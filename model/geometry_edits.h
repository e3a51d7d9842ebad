// In-place edits of existing geometry: moving and scaling points and
// reference points, turning faces over, resizing a face's index list and
// filling in missing edge pens and line types. Offsets and centres are in
// user coordinates while the user coordinate system is on. Prefix doc_.
#pragma once

#include "foundation/vec_matrix.h"
#include "model/document.h"

struct IntList;

// Adds the offset to the point when a component exceeds geom_tolerance;
// `ucs_mode` (0 world, 1 user coordinates) holds for the call while the
// user coordinate system is on. Answers 0.
int doc_point_move(Document* doc, int point, double dx, double dy, double dz, int ucs_mode);
// Adds delta to one coordinate (axis 1..3) when |delta| exceeds geom_tolerance.
void doc_point_move_axis(Document* doc, int point, int axis, double delta);
// Points first..last: M (p - centre) + centre (centre 1-based, matrix
// 1-based 3 x 3).
void doc_points_rotate_range(Document* doc, const double* matrix, const double* centre, int first,
                             int last);
// Points first..last: coordinate a about cx, b about cy, c about cz, scaled
// by the factor (the unit change passes 1, 2, 3).
void doc_points_scale_range(Document* doc, int first, int last, double cx, double cy, double cz,
                            double factor, int axis_a, int axis_b, int axis_c);
// The same for the reference points of parts first..last.
void doc_parts_scale_ref_points(Document* doc, int first, int last, double cx, double cy, double cz,
                                double factor, int axis_a, int axis_b, int axis_c);

// Reverses the face (each loop of a face with several loops between its
// first and its closing entry) and announces change mask 8 for its part.
void doc_face_flip(Document* doc, int face);
// Flips every face of the part and announces everything for it.
void doc_part_flip_faces(Document* doc, int part);
// 1 after flipping a closed part (every edge with two faces) whose signed
// volume is negative; else 0 and no change.
int doc_part_orient_outward(Document* doc, int part);
// Flips the face when its normal does not face the viewer of the view type.
void doc_face_orient_to_view_type(Document* doc, int face, int view_type);
// Changes the number of entries of the face's list in place, moving the
// lists of later faces. 0, or -1 (nothing changed) when the index array
// cannot grow or the face does not exist. New entries are the caller's.
int doc_face_resize_index_list(Document* doc, int face, int new_count);
// doc_edges_fill_default_pen_linetype (declared with the geometry tables) is
// defined here: pen 0 and line type 0 become the current ones; other values
// outside 1..10 (pens) and 1..20 (line types) become 1.

// ---- group membership through a save and reload ------------------------------------------
// For every group: (*counts)[g] its number of parts (subgroups included) and
// (*lists)[g] a 1-based array of them. Both arrays are freed (with the part
// arrays, which end at a null entry) and reallocated for group count + 2
// entries; nothing without groups; both empty when allocation fails.
void doc_groups_member_lists(Document* doc, int** counts, int*** lists);
// Frees what doc_groups_member_lists made.
void doc_groups_member_lists_free(int** counts, int*** lists);
// Gives the groups fresh keys above the largest in use (parent keys follow)
// and every listed part the key of the smallest group that lists it.
void doc_groups_restore_membership(Document* doc, const int* counts, int* const* lists);

// ---- further moves, transforms and rotations -----------------------------------------------
// Offsets, centres and matrices in user coordinates while that system is on;
// centres and offsets 1-based (elements 1..3), matrices 1-based 3 x 3.
void doc_point_move_two_axes(Document* doc, int point, int axis_a, int axis_b, double delta_a,
                             double delta_b);
void doc_points_move_list(Document* doc, const IntList* points, double dx, double dy, double dz);
void doc_part_move_ref_point(Document* doc, int part, int index, double dx, double dy, double dz);
void doc_group_move_ref_point(Document* doc, int group, int index, double dx, double dy, double dz);
void doc_part_move_ref_point_axis(Document* doc, int part, int index, int axis, double delta);
void doc_part_move_ref_point_two_axes(Document* doc, int part, int index, int axis_a, int axis_b,
                                      double delta_a, double delta_b);
void doc_parts_move_ref_points(Document* doc, const IntList* parts, double dx, double dy,
                               double dz);
void doc_groups_move_ref_points(Document* doc, const IntList* groups, double dx, double dy,
                                double dz);
// Points start + 1 .. start + count of the 1-based array: M (p - centre) + offset.
void doc_transform_point_range(int count, int start, Point3* points, const double* offset,
                               double cx, double cy, double cz, const double* matrix);
void doc_part_transform_ref_points(Document* doc, int part, const double* offset, double cx,
                                   double cy, double cz, const double* matrix);
void doc_group_transform_ref_points(Document* doc, int group, const double* offset, double cx,
                                    double cy, double cz, const double* matrix);
// All points of the part: M (p - centre) + centre; with the flag change mask 1.
void doc_part_rotate_points(Document* doc, int part, const double* centre, const double* matrix,
                            int notify);
void doc_parts_rotate_points(Document* doc, const IntList* parts, const double* centre,
                             const double* matrix, int notify);
void doc_parts_rotate_ref_points(Document* doc, const IntList* parts, const double* matrix,
                                 const double* centre);
void doc_groups_rotate_ref_points(Document* doc, const IntList* groups, const double* matrix,
                                  const double* centre);
