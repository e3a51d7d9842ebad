// Hatch lines of faces as model-space line pieces for the vector outputs,
// and the boxes of texts and dimensions that those lines keep clear of. The
// hidden-line extraction cuts these lines like edges. Prefix hatch_.
#pragma once

#include <cstdint>
#include <vector>

#include "foundation/vec_matrix.h"

struct Document;
struct Drawing2D;
struct ViewTransform;
struct Point3;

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

// ---- clearance ---------------------------------------------------------------------------

// The boxes of the shown texts and dimensions of a view: *boxes (0-based,
// entries 0..*last, malloc'd, the caller frees it), *capacity the number of
// boxes a face may get as holes (at least 2). *last is -1 without boxes.
// Dimension display data built here are left invalid. 0.
int hatch_collect_boxes(Document* doc, int* capacity, int* last, ClearanceBox** boxes,
                        int view_type, const ViewTransform* vt, double pitch, double yaw, int sheet,
                        int viewport);
// Append the boxes of the visible texts (dimensions) lying in the view type
// at boxes[++*last]. 0.
int hatch_collect_text_boxes(Document* doc, int text_count, int* last, ClearanceBox* boxes,
                             int view_type, const ViewTransform* vt, int sheet, int viewport);
int hatch_collect_dimension_boxes(Document* doc, int dimension_count, int* last,
                                  ClearanceBox* boxes, int view_type, const ViewTransform* vt,
                                  double pitch, double yaw, int sheet, int viewport);
// Cuts the boxes 0..last, enlarged by 1.2 about their centres, as holes into
// the face's index list (0-based, *count_out entries afterwards; room for
// 6 more entries per box): boxes reaching outside the face as the view sees
// it are left out, overlapping ones become their common rectangle. The
// holes' corners are appended to the points (1-based, user coordinates,
// grown by 100 at a time). 0, or -1 when out of memory.
int hatch_clip_lines_around_boxes(Document* doc, int* list, int count, int* count_out,
                                  Point3** points, int* point_count, int* point_capacity, int last,
                                  const ClearanceBox* boxes, const ViewTransform* vt);
// Appends the boxes of the first `text_count` text items of a 2D drawing
// with a text, in the drawing's own coordinates, at (*boxes)[++*last]; the
// list (0-based, malloc'd, the caller frees it) grows to hold them. 0, or
// -1 when out of memory (the boxes so far stay).
int hatch_collect_drawing_text_boxes(int text_count, int* last, ClearanceBox** boxes,
                                     const Drawing2D* drawing);
// Moves the four corners away from their average by the factor.
void hatch_scale_box_about_centre(double box[4][2], double factor);

// ---- hatch lines ---------------------------------------------------------------------------

// The hatch frame of a type for a face with the unit normal and a point:
// origin, line direction, step direction (unit vectors) and step length.
// doc and face (0: none) supply the longest edge of styles measured from it.
void hatch_line_setup(const Document* doc, int type, int face, double spacing, double angle,
                      const double normal[3], const double face_point[3], double origin[3],
                      double line[3], double step[3], double* step_length);
// One set of parallel lines over the face whose index list (0-based,
// `index_count` entries, loops closed by negative entries) indexes the
// points (1-based). 0, or -1 when out of memory.
int hatch_line_fill(Document* doc, int face, int second_pass, double angle, int type,
                    double spacing, const Point3* points, double scale, int index_count,
                    const int* list, int pen, int line_type, HatchSegmentList* segments);
// The pattern tiled over the face; pen and line type 0 take the segments'
// own. 0, or -1 when cancelled (the abort flag set) or out of memory.
int hatch_pattern_fill(Document* doc, int face, int pattern, const Point3* points, int relative,
                       double scale, int index_count, const int* list, HatchSegmentList* segments,
                       int pen, int line_type);
// The crossings of one line with the face outline, paired into pieces along
// the line direction; touching points drop out. 0, or -1 out of memory.
int hatch_emit_segments(int face, std::vector<Point3>& points, int pen, int line_type,
                        HatchSegmentList* segments, const double line[3]);
// Appends the hatch lines of one face to the list. points (1-based, user
// coordinates, room for *point_capacity) may grow when box holes are added.
void hatch_face(Document* doc, int face, int part, Point3** points, int* point_count,
                int* point_capacity, int box_count, ClearanceBox* boxes, int view_type,
                int clear_around_boxes, HatchSegmentList* segments, int sheet, int viewport,
                const ViewTransform* vt, int box_capacity);
// 1 when a face of first..last has a hatch key.
int hatch_range_has_hatch(const Document& doc, int first, int last);
// Appends the hatch of the faces first..last as the view shows them: faces
// without a hatch or with only a coating text, faces of parts whose layer
// the sheet viewport hides and, in a standard view, faces seen edge-on are
// left out; with clear_around_boxes the lines keep clear of the view's
// shown texts and dimensions. Stops at the next face once the abort flag is
// set (a cancelled pattern sets it). 0, or -1 when out of memory.
int hatch_draw_part_range(Document* doc, int first, int last, int view_type, double pitch,
                          double yaw, const ViewTransform* vt, HatchSegmentList* segments,
                          int clear_around_boxes, int sheet, int viewport);
