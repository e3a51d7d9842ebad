// Auxiliary construction geometry of the Document (hints): infinite lines,
// circles and points in the x-y plane of the user coordinate system.
// Prefix snap_aux_.
#pragma once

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
