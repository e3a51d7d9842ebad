// New geometry from existing faces: profiles extruded into solid parts of
// kind 5, faces turned into slabs, and faces copied once or many times
// along an offset, a turn or a grid, as loose faces or as parts of kind 10.
// Points are read in the user coordinate system and written with
// conversion, so profiles, offsets and turns are in user coordinates while
// that system is on. Prefix doc_. UI thread only.
//
// A profile is an IntList of point numbers in the face format: one plain
// loop, or several loops each closed by a negative entry that repeats the
// loop's first point. Its positive entries are its vertices.
#pragma once

#include "foundation/vec_matrix.h"
#include "model/document.h"

struct IntList;

// The loops of a profile: loop q runs from vertex first[q] to vertex last[q]
// (vertices counted over the positive entries from 1); rows 1..count.
struct ExtrusionLoops {
    int count = 0;
    const int* first = nullptr;  // 1-based
    const int* last = nullptr;   // 1-based
};

// Makes a part of kind 5 by extruding the profile along its normal by the
// distance in `steps` equal steps: layer k (0..steps) holds a copy of every
// profile entry, the side faces of layer 0 come first, then the bottom and
// the top face. The faces are turned outward at the end. 0; nothing for an
// empty profile or fewer than one step.
int doc_extrude_profile(Document* doc, int steps, double distance, const IntList* profile);
// Adds the faces and edges of the part just made by doc_extrude_profile:
// m profile entries entries[1..m], `steps` steps, the profile's loops.
void doc_extrude_build_faces_edges(Document* doc, int m, int steps, const int* entries,
                                   const ExtrusionLoops& loops);

// Every face of the listed parts becomes a part of kind 5, 50 thick, whose
// bottom face keeps the face's hatch entry; the listed parts are deleted and
// the list then names the new parts. 1.
int doc_parts_faces_to_slabs(Document* doc, IntList* parts);
// flags[i] = 0 when part parts[i] has exactly one face, else 1 (i = 1..count).
// 0 when all parts have one face, 1 when none has, -1 when mixed, -2 for
// count 0.
int doc_parts_face_kind(Document* doc, int count, const int* parts, int* flags);
// -1 when the first face of the first part is not perpendicular to a
// coordinate axis; 0 when the parts do not lie in that axis plane; 1 when
// they do, with the axis (1..3), the plane's coordinate and the first
// face's normal (user coordinates). Faces turned the other way are flipped.
int doc_parts_axis_plane_test(Document* doc, const IntList* parts, int* axis, double* coordinate,
                              Point3* normal);

// The copy engine. Without grid counts: `copy_count` copies, copy r moved by
// r (dx, dy, dz) and, with `turn`, turned about the centre (1-based vector)
// by r * angle about the axis (0 none, 1 x, 2 y, 3 z). With a grid count:
// copies at (i dx, j dy, k dz) for i = 0..|copy_count|, j = 0..|grid2|,
// k = 0..|grid3| but (0, 0, 0). `points` holds the positive entries of the
// listed faces, face after face (doc_faces_collect_points). Part mode 0
// leaves loose faces; 1 makes one part of all new faces when the source
// faces belong to one part, else one part per new face; 2 one part per new
// face.
void doc_faces_copy_multiple(Document* doc, int turn, int copy_count, const IntList* points,
                             const IntList* faces, double dx, double dy, double dz, double angle,
                             const double* centre, int axis, int part_mode, int grid2, int grid3);
// The engine without turning, on a copy of the face list; then arms the undo
// snapshots, highlights the new faces, takes the source faces out of the face
// selection and refreshes the command interface.
void doc_faces_copy_and_select(Document* doc, int copy_count, const IntList* points,
                               const IntList* faces, double dx, double dy, double dz, int part_mode,
                               int grid2, int grid3);
// One copy of the face at zero offset in the part mode; the new face has no
// hatch entry.
void doc_face_copy_as_part(Document* doc, int face, int part_mode);
// Adds a copy of each listed face on the points after `point_base`, one new
// point per positive entry in order, each copy with its own edges (line
// type, pen and attributes of the source's loop edges) and the source's
// hatch entry. A face without loop edges is not copied, its points are
// passed over.
void doc_faces_copy_onto_points(Document* doc, const IntList* faces, const IntList* points,
                                int point_base);
// Makes one part of kind 10 of the faces first..last (nothing when
// last < first); with `merge` its coincident points and duplicate edges are
// merged, a merged edge keeping both faces.
void doc_faces_make_part(Document* doc, int first, int last, int merge);
// Takes an undo checkpoint and makes one part of kind 10 per face of
// first..last; highlights the last part.
void doc_faces_make_part_each(Document* doc, int first, int last);
