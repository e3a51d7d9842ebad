// Regeneration of the associative sections from the model: after a change
// of the model, each live section copies the parts on its kept side, draws
// their view from the cut plane as edges (hidden ones too when asked),
// turns the faces lying in the cut plane into hatched cut faces, and makes
// the result the one part (kind 11, 12 frozen) that shows the section,
// turned into its projection plane and moved to its place. The views'
// refresh after a model change calls it. Prefix section_.
#pragma once

#include "drawing2d/hidden_lines.h"
#include "model/document.h"
#include "model/section_record.h"

struct IntList;

// The model-changed flag: every write of a point sets it, regenerating all
// sections clears it. -1 reads; any other value is stored and answered.
int section_model_changed(int value);

// Regenerates (section_regenerate_all) when the Document's live updating is
// on and the model-changed flag is set.
void section_regenerate_if_enabled(Document* doc, int index, int mode);
// Mode 0 does nothing; 1 takes an undo checkpoint first; 2 regenerates
// only sections whose input is all parts or none (inputCount below 1); any
// other mode regenerates without a checkpoint. index 0: every section,
// from the last down; else only that one. Frozen sections and sections of
// a damaged type are skipped. Clears the flag and redraws all views.
void section_regenerate_all(Document* doc, int index, int mode);
// One section made again; its old part replaced (or deleted when nothing
// could be made). A frozen section only has its dimensions marked.
void section_regenerate(Document* doc, int index, int recomputePlacement);
// Makes the drawing of section `index` from the parts list[1..count] (part
// numbers) as the last part of the Document and places it. 0 when a part
// was made, -1 when nothing was generated.
int section_generate(Document* doc, int index, IntList* parts, int recomputePlacement);

// The copies to cut: copies[k] becomes 0 or the number of the copy of
// parts[k]. Parts of a section, parts wholly on the removed side and flat
// parts across the cut are left out. Answers the number of copies.
int section_select_parts(Document* doc, const IntList* parts, int code, double position,
                         IntList* copies);
// Copies the listed parts whole, each with a fresh persistent id, except a
// part without faces or edges and a one-face part that stands across the
// plane or lies on its removed side. plane: three points whose normal
// points to the kept side. The copies' numbers are appended to `copies`
// (0 for one not made). The number made.
int section_copy_part_list(Document* doc, const IntList* parts, const Point3 plane[3],
                           IntList* copies);
// The view of parts first..last from view code `view` as one new part of
// kind 28 (points on the view's axis plane at depth 0, one edge per drawn
// segment). Its number; 0 when no edge came out; -1 on failure.
int section_build_view(Document* doc, int index, int first, int last, int view);
// Pen and line type of the edge a segment of the view becomes: the source
// edge's for a visible segment; for a hidden one the section's hidden line
// type and hidden pen (the source's pen when that is below 1). 0 when the
// segment makes no edge (no first point, pen 0 or line type 0), else 1.
int section_segment_edge_style(const Section& section, const HiddenLineSegment& segment, int hidden,
                               int* pen, int* lineType);
// The faces of the copies that lie in the cut plane (absolute code a at
// `position`) as new parts, flattened to the plane through the origin and
// hatched with alternating angles; then every part after the copies is
// merged into the first of them. The number of cut faces made.
int section_build_cut_faces(Document* doc, int index, const IntList* parts, const IntList* copies,
                            int a, double position);
// The placement of a drawing cut with signed code c into projection plane
// q, turned by k quarter turns: rotation (1-based 3 x 3, m[3i + j]) and
// translation (x, y, z) from the box min..max of the cut parts.
void section_placement_transform(int c, int q, int k, const double min[3], const double max[3],
                                 double rotation[13], double translation[3]);
// Dimensions bound to section `index` learn where their model points now
// lie in the section part (through the points' associations).
void section_update_dimension_offsets(Document* doc, int index);
// The first point of `part` associated with the model point whose
// persistent id is modelPointId; 0 when none.
int section_part_point_by_assoc(Document* doc, int modelPointId, int part);

// Tests: makes the next generation fail after its copies were made (once).
void section_generation_fail_next(bool fail);
