// Making dimensions from two point references and a style block, and the
// overall dimensions of a group of parts: for every axis along which the
// parts extend, their extreme points dimensioned in each standard plane that
// shows the axis, set off beyond the parts' lower side. The section
// regeneration calls the latter for the part it makes. Prefix dim_.
#pragma once

#include "dimensions/dimension_table.h"
#include "model/document.h"

// Appends a dimension of this type, plane and line distance (value) between
// ref1 and ref2, styled by `style` (its layer aside: new dimensions go on
// the Document's dimension layer, else the current one). pos1 and pos2 are
// the coordinates on `axis` (1 x, 2 y, 3 z) of the two measured points: when
// a dimension numbered above `start` of the same plane and type already
// measures points at these positions, nothing is made. 0 (made or already
// there), or -1 when the table cannot grow.
int dim_create(Document* doc, int type, double value, int plane, int axis, DimensionRef ref1,
               DimensionRef ref2, double pos1, double pos2, int start, int in_object_units,
               DimensionStyle style);

// The overall dimensions of the n parts in parts[1..n] (1-based, parts[0]
// unused), whose box xmin..zmax the caller gives: x in planes 1 and 2, y in
// 1, 3 and -3, z in 2, 3 and -3, each where the parts extend along both of
// the plane's axes, the dimension line auto_mass_distance times the largest
// extent beyond the box's lower side. Dimensions numbered up to `start`
// never count as duplicates. Parts without points add nothing; an axis
// along which no extent exists gets no dimension. 0, or -1 when the table
// could not grow (what was made before stays).
int dim_auto_overall(Document* doc, int n, const int* parts, double xmin, double xmax, double ymin,
                     double ymax, double zmin, double zmax, int start, int in_object_units,
                     const DimensionStyle& style);
