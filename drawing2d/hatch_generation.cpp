// Hatch line generation for the vector outputs (see hatch_generation.h).
// No face yields lines yet and no box is collected.
#include "drawing2d/hatch_generation.h"

int hatch_collect_boxes(Document*, int* capacity, int* last, ClearanceBox** boxes, int,
                        const ViewTransform*, double, double, int, int) {
    *capacity = 2;
    *last = -1;
    *boxes = nullptr;
    return 0;
}

void hatch_face(Document*, int, int, Point3**, int*, int*, int, ClearanceBox*, int, int,
                HatchSegmentList*, int, int, const ViewTransform*, int) {}
