// Merging a whole loaded project (a scratch Document filled by the project
// reader) behind the contents of the open Document: every number one table
// uses to point into another is shifted by what the Document held before,
// or remapped where equal records are shared (coatings, hatch styles and
// patterns). The placeholder replacement is the caller; the project load
// uses only the per-table steps of merge_steps.h. Prefix projfile_merge_.
#pragma once

#include "model/document.h"

// Adds the scratch behind the Document. Out: the numbers of loaded parts and
// groups, and the unit factor f (metres per scratch unit / metres per
// Document unit) by which points, reference points and texts were scaled.
// merge_layers 1 matches the loaded layers to the Document's by name; the
// version value has no effect. 0, or 2 when the point, edge, face-index or
// part table cannot grow (nothing is added then). The change is announced
// either way. The scratch is only read, apart from the pattern references
// of its hatch styles.
int projfile_merge_document(Document* doc, Document* src, int* loaded_parts, int* loaded_groups,
                            int merge_layers, double version, double* unit_factor);

// The geometry steps, each appending the scratch's whole table; the tables
// must already have room (projfile_merge_document makes it).
// Points scaled by f and taken as user coordinates; persistent ids and
// association values (when both Documents keep them) shifted by the id
// offsets. Answers the number of points added.
int projfile_merge_points(Document* doc, const Document& src, double f, int point_id_offset,
                          int edge_id_offset);
// Edges with their end points shifted by point_offset (signs kept), faces
// by face_offset (0 stays 0), ids by edge_id_offset; coatings shared with
// equal Document coatings. Answers the number added, -1 when the table fails.
int projfile_merge_edges(Document* doc, const Document& src, int point_offset, int face_offset,
                         int edge_id_offset);
// Faces with every point index shifted by point_offset, its sign kept.
int projfile_merge_faces(Document* doc, const Document& src, int point_offset);
// One part per loaded part, its ranges shifted; a part without faces gets
// the face range 1..0, one without edges the edge range 0..0.
int projfile_merge_parts(Document* doc, const Document& src, int point_offset, int face_offset,
                         int edge_offset);
// The reference points of loaded part i onto part part_offset + i, scaled by
// f and taken as user coordinates, with type 0 and id 0.
int projfile_merge_ref_points(Document* doc, const Document& src, int part_offset, double f);
// Scales the texts after the first `texts` and the text points after the
// first `text_points` by f, unless f is 1 within the shared tolerance.
void projfile_merge_scale_texts(Document* doc, int texts, int text_points, double f);
