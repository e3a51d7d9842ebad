// Dimensions refer to the model by number: points, edges, parts, other
// dimensions. When the model removes a range [first, last] of old numbers
// and closes the gap, every number above the range drops by `shift`, and a
// dimension that referred into the range is deleted. Dimensions bound to a
// section are left to their section, which makes them again. Also the
// questions asked about a dimension's dependencies on parts.
// Prefix dim_.
#pragma once

struct Document;
struct IntList;

// Points first..last were removed: point references of model dimensions
// (references 1 to 4, direction points, the arc points of radial ones) and
// the point references of the sheets' own dimensions follow; a sheet
// dimension that referred into the range loses its viewport. Dimensions
// bound to a section are skipped.
void dim_renumber_references(Document* doc, int first, int last, int shift, int section_key);
// The same for the three arc points of one radial dimension. 0.
int dim_radial_points_removed(Document* doc, int index, int first, int last, int shift);
// Edges first..last were removed: the edges of angular dimensions that
// are not bound to a section.
void dim_angle_refs_removed(Document* doc, int first, int last, int shift, int section_key);
// Parts first..last were removed: part references 1 and 2 of linear
// dimensions.
void dim_parts_removed(Document* doc, int first, int last);

// 1 when everything the dimension measures lies in the listed parts: its
// section's part, the edges of an angular one, the arc points of a radial
// one, the part and point references 1 and 2 of a linear one; else 0.
int dim_depends_only_on_parts(Document* doc, int index, const IntList* parts);
// The same for a list of the one part.
int dim_depends_on_parts(Document* doc, int part, int index);
// Reference 1 (which 0) or 2 (which 1): 0 when it is no part reference, 1
// when its part is listed, -1 when not.
int dim_ref_depends_on_parts(Document* doc, int index, const IntList* parts, int which);
// 1 when the point (edge) lies in the range of a listed part, else 0.
int dim_point_in_parts(Document* doc, int point, const IntList* parts);
int dim_edge_in_parts(Document* doc, int edge, const IntList* parts);

// From dimension `start` on, the first linear dimension depending on the
// part that measures between its reference points a and b (either order)
// and whose name asks for a value: into *index with 0; -1 when none.
int dim_find_asking_dimension(Document* doc, int part, int* index, int start, int a, int b);
