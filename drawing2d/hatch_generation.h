// Hatch lines of faces as model-space line pieces for the vector outputs,
// and the boxes of texts and dimensions that those lines keep clear of. The
// hidden-line extraction cuts these lines like edges. So far the two calls
// produce nothing: no box is collected and no face yields a line, so the
// extraction's hatch phase adds nothing. Prefix hatch_.
#pragma once

#include <cstdint>

#include "foundation/vec_matrix.h"

struct Document;
struct ViewTransform;

// One hatch line piece, in user coordinates.
struct HatchSegment {
    double start[3];
    double end[3];
    int32_t pen;
    int32_t lineType;
    int32_t face;
    int32_t face2;  // the face number again
};

// A growable list of hatch line pieces: items[1..count] (malloc'd).
struct HatchSegmentList {
    int count;
    int capacity;
    HatchSegment* items;
};

// A text or dimension box: four corners in view coordinates.
struct ClearanceBox {
    double x[4];
    double y[4];
};

// The boxes of the shown texts and dimensions of a view: *boxes (0-based,
// entries 0..*last, malloc'd, the caller frees it), *capacity its room.
// *last is -1 without boxes. 0.
int hatch_collect_boxes(Document* doc, int* capacity, int* last, ClearanceBox** boxes,
                        int view_type, const ViewTransform* vt, double pitch, double yaw, int sheet,
                        int viewport);
// Appends the hatch lines of one face to the list. points (1-based, user
// coordinates, room for *point_capacity) may grow when box holes are added.
void hatch_face(Document* doc, int face, int part, Point3** points, int* point_count,
                int* point_capacity, int box_count, ClearanceBox* boxes, int view_type,
                int clear_around_boxes, HatchSegmentList* segments, int sheet, int viewport,
                const ViewTransform* vt, int box_capacity);
