// The small containment tests of the rectangle selections.
#include "input/pick_loops.h"

int pick_point_in_box_2d(double x, double y, double x0, double y0, double x1, double y1) {
    const double left = x0 < x1 ? x0 : x1, right = x0 < x1 ? x1 : x0;
    return x >= left && x <= right && y >= y0 && y <= y1 ? 1 : 0;
}
