// Auxiliary construction geometry of the Document (hints): infinite lines,
// circles and points in the x-y plane of the user coordinate system.
// Prefix snap_aux_.
#pragma once

#include <cstdio>

#include "model/document.h"

struct AuxLine {
    double x;
    double y;
    double angle;  // degrees
    int pen;       // 0: the default hint pen
};

struct AuxCircle {
    double x;
    double y;
    double radius;
    int pen;  // 0: the default hint pen
};

// The transient lists drawn while a command runs: temporary lines and points,
// and the marked circles. The reset after a general command empties them.
void snap_aux_temp_lines_clear();
void snap_aux_temp_points_clear();
void snap_aux_marked_circles_free();

// The numbers of auxiliary lines and circles: -1 only reads, another value
// is stored as the count. Answers the count.
int snap_aux_line_count(Document* doc, int n);
int snap_aux_circle_count(Document* doc, int n);
// Writes the ".hil" block tagged "Hint" into an open file and closes it; 0.
int snap_aux_write_hint_block(Document* doc, FILE* file);
