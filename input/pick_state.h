// Operations on the pick and snap records of foundation/pick_records.h: the
// set-ups of a PickState's snap-mode word from the snap settings, the plane
// constraint, the membership tests of its sorted lists, small accessors and
// the tests on a SnapResult's hit flags. Commands call them before a point
// input or a picking loop; the snap engine reads the word. Prefixes pick_
// and snap_hit_. UI thread only.
#pragma once

#include "model/services_used.h"

// ---- set-ups of the snap-mode word ------------------------------------------------------
// Clears the snap block, then takes the object snaps from the settings
// (only while the objects are shown), the grid and tic fallbacks, the
// auxiliary snaps while the auxiliary lines are shown and the curve control
// points while the curves are; no-grid-first becomes 1 - a.
void pick_snap_from_settings(Document* doc, PickState* state, int a);
// The set-up of a distance measurement: no edges or faces, auxiliary points
// and crossings, and the points on curves.
void pick_snap_for_distance(Document* doc, PickState* state);
// Adds the grid fallback and the axis tics, and the grid while it is shown.
void pick_snap_grid_and_tics(Document* doc, PickState* state);
void pick_snap_points_edges_faces(PickState* state);
void pick_snap_points(PickState* state);
void pick_snap_edges(PickState* state);
void pick_snap_edge_centres(PickState* state);
void pick_snap_faces(PickState* state);
void pick_snap_faces_and_centres(PickState* state);
void pick_snap_group_ref_points(PickState* state);
void pick_snap_face_edges_only(PickState* state);
// These three add their bit only while there is something to snap to.
void pick_snap_aux_circles_if_shown(Document* doc, PickState* state);
void pick_snap_aux_lines_if_shown(Document* doc, PickState* state);
void pick_snap_dimensions_if_any(Document* doc, PickState* state);
void pick_snap_texts_if_any(Document* doc, PickState* state);
void pick_snap_no_edges(PickState* state);
// Clears the grid, tic and fallback bits and sets no-grid-first.
void pick_snap_no_grid(PickState* state);
// Clears the snap block: the plane constraint and the word.
void pick_snap_clear(PickState* state);

// ---- plane constraint ----------------------------------------------------------------------
// Stores the mode; unless it is 0 the plane becomes the axis plane of the
// plane type (1 x-y, 2 x-z, 3 y-z, either sign) at `value` along its normal.
void pick_constraint_set(PickState* state, int mode, int plane_type, double value);
void pick_constraint_clear(PickState* state);
int pick_constraint_mode(const PickState* state);

// ---- membership (non-zero: yes) --------------------------------------------------------
// 1 when the include list is empty, else whether the part is in it.
int pick_part_included(int part, const PickState* state);
int pick_part_excluded(int part, const PickState* state);
int pick_point_excluded(int point, const PickState* state);
int pick_text_excluded(int text, const PickState* state);
// Whether both the group and the reference point index are the stored pair.
int pick_group_ref_excluded(const PickState* state, int group, int index);

// ---- accessors ------------------------------------------------------------------------------
// -1 reads the right-button flag; any other value stores it. Answers the flag.
int pick_state_right_button(PickState* state, int value);
// Frees the four lists.
void pick_state_free(PickState* state);
// Fills the five options from bits 0 to 4.
void pick_point_input_options(PointInputOptions* options, int bits);
void pick_store_int(int* place, int value);
// Frees the context's list of project-tree items.
void pick_free_context_list(PickContext* context);

// ---- tests on a result's hit flags (non-zero: yes) -------------------------------------
int snap_hit_is_not_point(const SnapResult* result);  // none of 0x1, 0x2, 0x8
int snap_hit_is_not_edge(const SnapResult* result);   // neither 0x4 nor 0x8
int snap_hit_is_not_grid(const SnapResult* result);   // none of 0x10, 0x20, 0x40
// The part of a reference-point hit (flag 0x2), else 0.
int snap_hit_ref_point_part(const SnapResult* result);
