// Placing the replacement of a placeholder part: the chosen project is
// merged behind the Document and moved onto the placeholder by the
// reference points of two parts, the placeholder (target) and the last
// merged part (source). The placement mode (0..5) says how much is matched:
// box centres, one point, a point and the plan angle, or a three-point
// frame; modes 4 and 5 also stretch the replacement to the placeholder's
// distances. Reference points are read and points written in user
// coordinates. Caller: the placeholder replacement. Prefix projfile_place.
#pragma once

#include "foundation/renderer_records.h"
#include "foundation/vec_matrix.h"
#include "model/document.h"

struct IntList;

// Lowers *mode to what a part with its number of reference points n
// supports and answers n:
//   mode | n=0  1  2  3  >=4
//     0  |   0  0  0  0  0
//     1  |   0  1  1  1  1
//     2  |   0  1  2  1  1
//     3  |   0  1  2  3  3
//     4  |   0  1  4  4  4
//     5  |   0  1  4  5  5
// A mode outside 0..5 becomes 0.
int projfile_adjust_placement_mode(Document* doc, int* mode, int part);

// One side's frame for a mode: mode 0 the centre of the listed parts' box;
// otherwise reference point 1 of the part, with the plan angle of reference
// point 2 seen from it (modes 2, 4; degrees in [0, 360)) or the plane frame
// through reference points 1, 2, 3 (modes 3, 5).
void projfile_placement_frame(Document* doc, int mode, int part, const IntList* parts,
                              Point3* point, double* angle, PlaneFrame* frame);

// Moves the points from first_point on and the reference points of the
// listed parts and groups by target - source; with turn_degrees not 0 they
// are then turned about the z axis through the target by that angle.
void projfile_place_translate_rotate(Document* doc, int first_point, const IntList* parts,
                                     const IntList* groups, const Point3& source,
                                     const Point3& target, double turn_degrees);

// Every point from first_point on and the reference points of the listed
// parts and groups become R (p - source) + target, where R turns the source
// frame onto the target frame.
void projfile_place_align_frames(Document* doc, int first_point, const IntList* parts,
                                 const IntList* groups, const Point3& source,
                                 const PlaneFrame& source_frame, const Point3& target,
                                 const PlaneFrame& target_frame);

// Modes 4 and 5: for reference point i = 2 (and 3 in mode 5) of the last
// part, the distance to reference point 1 is made that of the placeholder:
// through a parametric dimension between the two points added after
// `dimensions_before`, else by stretching the listed parts.
void projfile_place_fit_distances(Document* doc, int mode, int placeholder, const IntList* parts,
                                  int dimensions_before);

// Lengthens or shortens the listed parts in their far half so that
// reference points 1 and i of the Document's last part lie `distance`
// apart; nothing when they coincide or the distance already holds.
void projfile_stretch_parts_along(Document* doc, const IntList* parts, int i, double distance);

// Merges the scratch behind the Document (layers merged by name) and places
// it onto the placeholder list with *mode, which is lowered to what the
// placeholder's first part and the last merged part support. Out: the
// numbers of merged parts and groups, and the group enclosing all merged
// parts (0 none). 0, or 2 when the merge failed (nothing placed).
int projfile_place_replacement(Document* doc, int* mode, Document* scratch,
                               const IntList* placeholders, int* merged_parts, int* merged_groups,
                               int* enclosing_group);
