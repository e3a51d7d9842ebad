// Operations over the whole dimension table: the extents of the dimensions
// a view shows, their conversion when the unit or scale changes, the copy
// of one record into another slot with its references renumbered, and the
// copies that follow copied parts. Prefix dim_.
#pragma once

struct Document;
struct Dimension;
struct DimensionMergeOffsets;
struct DimensionRemap;
struct IntList;
struct PartEntry;

// Widens box3 (xmin, xmax, ymin, ymax, zmin, zmax) and box2 (xmin, xmax,
// ymin, ymax), which the caller initialised, by the visible dimensions of
// a view of that type seen at the two angles, each with a margin of its
// text height: standard planes widen box3 on their two axes, the
// axonometric plane box2. Dimensions whose geometry fails are left out.
void dim_extents(Document* doc, int view_type, double angle1, double angle2, double box3[6],
                 double box2[4]);
// The 1-based min and max vectors (x, y, z) of one dimension from two of
// its view points, widened by 1.6 times its text height (scaled to paper
// unless in object units) on the two axes of its plane; the third axis
// gets the largest and smallest doubles.
void dim_extents_widen(Document* doc, int index, int sheet, double min[4], double max[4], double x1,
                       double y1, double x2, double y2);

// The unit or the scale changed: line distances of linear dimensions times
// factor; with convert_text the text heights go into the new unit (inch
// or millimetre, by the Document's inch mode now).
void dim_rescale(Document* doc, double factor, int convert_text);

// One point or edge number by the mode (see DimensionRemap): `first` and
// `last` pick the point or edge range of a part entry. List entries
// outside 1..part count of the part table are ignored.
int dim_map_number(int number, const IntList* parts, int PartEntry::*first, int PartEntry::*last,
                   const PartEntry* part_table, int part_count, int mode);

// (dim_copy_from: model/services_used.h.)

// After copies of the listed parts were appended (their points after
// point_before, their edges after edge_before), copies the dimensions that
// depend only on those parts so that they measure the copies. 0, or -1 when
// the table cannot grow (the copies made so far stay).
int dim_copy_with_parts(Document* doc, int point_before, int edge_before, const IntList* parts);
