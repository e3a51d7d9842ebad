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
