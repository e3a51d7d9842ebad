// Clearance of hatching around texts and dimensions: the boxes of the shown
// texts and dimension texts of a view, and the holes they cut into a face
// before its hatch lines are made. The screen hatch gets the boxes through
// a callback and keeps clear of them itself.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "dimensions/dimension_accessors.h"
#include "dimensions/dimension_display.h"
#include "dimensions/dimension_table.h"
#include "drawing2d/hatch_generation.h"
#include "drawing2d/text_measure.h"
#include "drawing2d/texts.h"
#include "foundation/degree_math.h"
#include "foundation/renderer_records.h"
#include "ogl2/view_projection.h"
#include "input/ucs.h"
#include "model/document.h"
#include "model/hatch_records.h"
#include "model/layers.h"
#include "ogl2/services_used.h"
#include "ogl2/view_transform.h"

namespace {

// The corners as (x, y) pairs, as the renderer takes them.
void box_pairs(const ClearanceBox& b, double out[8]) {
    // Corner k goes to out[2k] and out[2k + 1], so corner 2 lands in out[4] and out[5].
    for (int k = 0; k < 4; ++k) {
        out[2 * k] = b.x[k];
        out[2 * k + 1] = b.y[k];
    }
}

// World point of plane coordinates (a, b) of a plane code.
Point3 plane_point(int plane, double a, double b) {
    // The sign of the plane code is dropped here: 2 and -2 both give the x-z plane, 3 and -3 the
    // y-z plane, and any other code the x-y plane. For example, plane -2 with (a, b) = (3, 4)
    // gives (3, 0, 4).
    switch (std::abs(plane)) {
        case 2:
            return {a, 0.0, b};
        case 3:
            return {0.0, a, b};
        default:
            return {a, b, 0.0};
    }
}

// Box of text i in view coordinates; false when it has none.
bool text_box(Document* doc, int i, const ViewTransform* vt, int sheet, int viewport,
              ClearanceBox* out) {
    double corners[4][2];
    // A non-zero answer from text2d_corner_box means the text has no box, and out is left
    // untouched.
    if (text2d_corner_box(doc, i, corners, sheet, viewport, sheet) != 0) return false;
    const int plane = text2d_plane(*doc, i);
    // Each corner is lifted from the text's plane into world space before it is projected, so the
    // box goes through the same view transform as the face points in
    // hatch_clip_lines_around_boxes.
    for (int k = 0; k < 4; ++k) {
        const Point3 p = plane_point(plane, corners[k][0], corners[k][1]);
        geom_project_point_to_view(vt, p.x, p.y, p.z, &out->x[k], &out->y[k]);
    }
    return true;
}

bool text_wanted(Document* doc, int i, int view_type, int sheet, int viewport) {
    // A text counts only when it is non-null and non-empty, its plane code equals view_type
    // exactly (here, unlike in plane_point, the sign matters) and it is visible on the sheet and
    // viewport.
    const char* text = text2d_text(*doc, i);
    return text && *text && text2d_plane(*doc, i) == view_type &&
           text2d_is_visible(*doc, i, sheet, viewport);
}

bool dimension_wanted(Document* doc, int i, int view_type, int sheet, int viewport) {
    // A type of -1 marks a dimension with no type, and it is skipped like one in another plane or
    // on a hidden layer.
    return dim_type(doc, i, 0) != -1 && dim_plane(doc, i, 0) == view_type &&
           doc_layer_is_visible(*doc, dim_layer(doc, i, 0), sheet, viewport);
}

bool dimension_box(Document* doc, int i, const ViewTransform* vt, ClearanceBox* out) {
    double pairs[8];
    // The box is read from the dimension's display record, so that record must already be built
    // for this view. The answer is always true.
    dim_display_box(doc, i, vt, pairs, 0);
    for (int k = 0; k < 4; ++k) {
        out->x[k] = pairs[2 * k];
        out->y[k] = pairs[2 * k + 1];
    }
    return true;
}

}  // namespace

// The centre is the mean of the four corners, and each corner moves along its line from the centre
// by the factor. Corners (0,0), (10,0), (10,4), (0,4) have centre (5,2); with factor 1.2 they
// become (-1,-0.4), (11,-0.4), (11,4.4), (-1,4.4).
void hatch_scale_box_about_centre(double box[4][2], double factor) {
    double cu = 0.0, cv = 0.0;
    for (int k = 0; k < 4; ++k) {
        cu += box[k][0];
        cv += box[k][1];
    }
    cu /= 4.0;
    cv /= 4.0;
    for (int k = 0; k < 4; ++k) {
        box[k][0] = cu + factor * (box[k][0] - cu);
        box[k][1] = cv + factor * (box[k][1] - cv);
    }
}

// Boxes go to the callback as eight numbers each, texts first and then dimensions. The answer is
// always 0, also when doc or callback is null.
int hatch_visible_text_dim_boxes(Document* doc, int view_type, double pitch, double yaw,
                                 const ViewTransform* view, HatchBoxCallback callback, void* user,
                                 int sheet, int viewport) {
    if (!doc || !callback) return 0;
    // One pairs buffer is reused for every call, so a callback that keeps a box must copy the
    // eight values.
    double pairs[8];
    ClearanceBox box;
    if (doc->text2d_switch) {
        const int n = text2d_count(doc, -1);
        for (int i = 1; i <= n; ++i)
            if (text_wanted(doc, i, view_type, sheet, viewport) &&
                text_box(doc, i, view, sheet, viewport, &box)) {
                box_pairs(box, pairs);
                callback(pairs, user);
            }
    }
    if (!doc->dimension_switch) return 0;
    const int n = dim_count(doc, -1);
    for (int i = 1; i <= n; ++i) {
        if (!dimension_wanted(doc, i, view_type, 0, 0)) continue;
        // A display is built only when the existing one is not valid. A build answering 0 or less
        // skips the dimension, and a built display is left in place afterwards.
        if (!dim_display_valid(doc, i, 0) &&
            dim_build_display(doc, DimensionKey{0, sheet, i, viewport}, view, pitch, yaw) <= 0)
            continue;
        if (dimension_box(doc, i, view, &box)) {
            box_pairs(box, pairs);
            callback(pairs, user);
        }
    }
    return 0;
}

int hatch_collect_text_boxes(Document* doc, int text_count, int* last, ClearanceBox* boxes,
                             int view_type, const ViewTransform* vt, int sheet, int viewport) {
    // Boxes are written at ++*last, so with *last at -1 the first one goes to boxes[0]. The caller
    // must have room for one box per text.
    for (int i = 1; i <= text_count; ++i) {
        ClearanceBox box;
        if (text_wanted(doc, i, view_type, sheet, viewport) &&
            text_box(doc, i, vt, sheet, viewport, &box))
            boxes[++*last] = box;
    }
    return 0;
}

int hatch_collect_dimension_boxes(Document* doc, int dimension_count, int* last,
                                  ClearanceBox* boxes, int view_type, const ViewTransform* vt,
                                  double pitch, double yaw, int sheet, int viewport) {
    for (int i = 1; i <= dimension_count; ++i) {
        if (!dimension_wanted(doc, i, view_type, sheet, viewport)) continue;
        ClearanceBox box;
        // Each dimension's display is rebuilt for this view before its box is read. A build
        // answering 0 or less adds no box.
        if (dim_build_display(doc, DimensionKey{0, sheet, i, viewport}, vt, pitch, yaw) > 0 &&
            dimension_box(doc, i, vt, &box))
            boxes[++*last] = box;
        // Built for this view only: the next drawing builds them for its own.
        dim_display_invalidate(doc, i, 0);
    }
    return 0;
}

int hatch_collect_boxes(Document* doc, int* capacity, int* last, ClearanceBox** boxes,
                        int view_type, const ViewTransform* vt, double pitch, double yaw, int sheet,
                        int viewport) {
    *last = -1;
    *boxes = nullptr;
    // The switch is used below both as a multiplier and as a flag, so any value other than 0 or 1
    // is forced to 1.
    if (doc->text2d_switch != 0 && doc->text2d_switch != 1) doc->text2d_switch = 1;
    // Negative counts from the tables are treated as 0.
    const int texts = std::max(text2d_count(doc, -1), 0);
    const int dims = std::max(dim_count(doc, -1), 0);
    const int used = std::max(dim_used_count(doc), 0);
    *capacity = std::max(texts * doc->text2d_switch + used, 2);
    // room counts every text and dimension that a switch lets in, plus 12. Each collector adds at
    // most one box per item, so the array holds them all: with 5 texts, 3 dimensions and both
    // switches on, room is 20.
    const int room = (doc->dimension_switch ? dims : 0) + (doc->text2d_switch ? texts : 0) + 12;
    *boxes = static_cast<ClearanceBox*>(
        std::calloc(static_cast<std::size_t>(room), sizeof(ClearanceBox)));
    // A failed allocation still answers 0, with *boxes null and *last -1, so callers tell failure
    // by the null array.
    if (!*boxes) return 0;
    if (doc->text2d_switch)
        hatch_collect_text_boxes(doc, texts, last, *boxes, view_type, vt, sheet, viewport);
    if (doc->dimension_switch)
        hatch_collect_dimension_boxes(doc, dims, last, *boxes, view_type, vt, pitch, yaw, sheet,
                                      viewport);
    return 0;
}

int hatch_collect_drawing_text_boxes(int text_count, int* last, ClearanceBox** boxes,
                                     const Drawing2D* drawing) {
    // A null drawing or item array changes nothing, and *last and *boxes keep their values.
    if (!drawing || !drawing->items) return 0;
    // Items are read 1-based, from items[1] to items[n], with n capped by the drawing's item
    // count.
    const int n = std::min(text_count, drawing->itemCount);
    if (n < 1) return 0;
    // The array grows to the *last + 1 boxes it already holds plus n, one per item. On failure
    // realloc leaves the old array in *boxes and the answer is -1.
    auto* grown = static_cast<ClearanceBox*>(
        std::realloc(*boxes, sizeof(ClearanceBox) * (static_cast<std::size_t>(*last + 1) + n)));
    if (!grown) return -1;
    *boxes = grown;
    for (int i = 1; i <= n; ++i) {
        const Drawing2DItem& item = drawing->items[i];
        // Items with a null or empty text get no box, and their slot in the grown array stays
        // unused.
        if (!item.text || !*item.text) continue;
        // The box the sheet's text layout gives the item: its measured
        // width, turned about its anchor.
        char font[sizeof item.font + 1] = {};
        // The font field is copied into a zeroed buffer one byte longer, so the name passed on
        // always ends in a zero byte, even when the field is full.
        std::memcpy(font, item.font, sizeof item.font);
        double corners[4][2];
        // The item's x and y are the anchor the box is turned about, and the scale is fixed at
        // 1.0.
        text2d_text_box(corners, item.angle, item.code, item.width, item.text, font, item.height,
                        item.widthRatio, item.bold, item.italic, 1.0, item.x, item.y);
        ClearanceBox& box = (*boxes)[++*last];
        for (int k = 0; k < 4; ++k) {
            box.x[k] = corners[k][0];
            box.y[k] = corners[k][1];
        }
    }
    return 0;
}

namespace {

// Even-odd test of (x, y) against every contour of the projected face.
bool inside_face(double x, double y, const int* list, int count, const double* px,
                 const double* py) {
    // A negative list entry closes a contour by repeating its first point with the sign flipped,
    // so it starts no edge; the edge from the point before it runs to its absolute value. Each
    // edge crossing the line through y to the right of x flips the answer, so points in holes
    // count as outside.
    bool in = false;
    for (int i = 0; i < count; ++i) {
        if (list[i] <= 0) continue;
        const int a = list[i], b = std::abs(list[(i + 1) % count]);
        const double ax = px[a], ay = py[a], bx = px[b], by = py[b];
        // The test (ay > y) != (by > y) excludes horizontal edges, so the division never has a
        // zero denominator.
        if ((ay > y) != (by > y) && x < ax + (y - ay) * (bx - ax) / (by - ay)) in = !in;
    }
    return in;
}

bool overlaps(const ClearanceBox& a, const ClearanceBox& b) {
    auto corner_in = [](const ClearanceBox& box, double x, double y) {
        // Inside the convex quadrilateral: same side of all four edges.
        int sign = 0;
        for (int k = 0; k < 4; ++k) {
            const int j = (k + 1) % 4;
            const double c =
                (box.x[j] - box.x[k]) * (y - box.y[k]) - (box.y[j] - box.y[k]) * (x - box.x[k]);
            // A point on an edge's line gives 0 and is skipped, so boundary points count as
            // inside. For box (0,0),(2,0),(2,2),(0,2) and point (1,1), every edge gives +2, so the
            // point is inside.
            const int s = c > 0 ? 1 : (c < 0 ? -1 : 0);
            if (s == 0) continue;
            if (sign == 0)
                sign = s;
            else if (s != sign)
                return false;
        }
        return true;
    };
    // Two boxes count as overlapping when a corner of either one lies inside the other.
    for (int k = 0; k < 4; ++k)
        if (corner_in(b, a.x[k], a.y[k]) || corner_in(a, b.x[k], b.y[k])) return true;
    return false;
}

ClearanceBox bounding(const ClearanceBox& a, const ClearanceBox& b) {
    // The result is the axis-aligned rectangle around all eight corners, with corners in the order
    // (x0,y0), (x1,y0), (x1,y1), (x0,y1).
    double x0 = a.x[0], x1 = a.x[0], y0 = a.y[0], y1 = a.y[0];
    for (const ClearanceBox* box : {&a, &b})
        for (int k = 0; k < 4; ++k) {
            x0 = std::min(x0, box->x[k]);
            x1 = std::max(x1, box->x[k]);
            y0 = std::min(y0, box->y[k]);
            y1 = std::max(y1, box->y[k]);
        }
    return ClearanceBox{{x0, x1, x1, x0}, {y0, y0, y1, y1}};
}

}  // namespace

int hatch_clip_lines_around_boxes(Document* doc, int* list, int count, int* count_out,
                                  Point3** points, int* point_count, int* point_capacity, int last,
                                  const ClearanceBox* boxes, const ViewTransform* vt) {
    *count_out = count;
    // *count_out is set first, so every early return leaves the face list as it came. Nothing is
    // done without boxes or with fewer than three list entries.
    if (last < 0 || count < 3 || !boxes) return 0;
    // The boxes that lie on the face, grown by a fifth.
    std::unique_ptr<ClearanceBox, decltype(&std::free)> kept(
        static_cast<ClearanceBox*>(
            std::malloc(static_cast<std::size_t>(last + 1) * sizeof(ClearanceBox))),
        &std::free);
    if (!kept) return -1;
    // The face as the view sees it.
    const int n = *point_count;
    // One allocation holds both coordinate arrays: px is indexed by point number 1 to n, and py
    // starts at px + n + 1.
    auto* px = static_cast<double*>(std::malloc(sizeof(double) * (n + 1) * 2));
    if (!px) return -1;
    double* py = px + n + 1;
    for (int i = 0; i < count; ++i) {
        const int k = std::abs(list[i]);
        // Any point number outside 1..n makes the whole call give up with 0, adding no holes.
        if (k < 1 || k > n) {
            std::free(px);
            return 0;
        }
        Point3 w{};
        input_ucs_to_world_safe(*doc, &w, &(*points)[k], 1);
        geom_project_point_to_view(vt, w.x, w.y, w.z, &px[k], &py[k]);
    }
    int used = 0;
    for (int b = 0; b <= last; ++b) {
        double corners[4][2];
        for (int k = 0; k < 4; ++k) {
            corners[k][0] = boxes[b].x[k];
            corners[k][1] = boxes[b].y[k];
        }
        hatch_scale_box_about_centre(corners, 1.2);
        ClearanceBox grown;
        bool inside = true;
        // A grown box is kept only if all four grown corners lie inside the face, and the loop
        // stops at the first corner outside.
        for (int k = 0; k < 4 && inside; ++k) {
            grown.x[k] = corners[k][0];
            grown.y[k] = corners[k][1];
            inside = inside_face(corners[k][0], corners[k][1], list, count, px, py);
        }
        // Kept boxes are packed at the front of kept, and used counts them.
        if (inside) kept.get()[used++] = grown;
    }
    std::free(px);
    // Overlapping boxes become their common bounding rectangle.
    for (bool merged = true; merged;) {
        merged = false;
        for (int i = 0; i < used && !merged; ++i)
            for (int j = i + 1; j < used && !merged; ++j)
                if (overlaps(kept.get()[i], kept.get()[j])) {
                    kept.get()[i] = bounding(kept.get()[i], kept.get()[j]);
                    kept.get()[j] = kept.get()[--used];
                    merged = true;
                }
    }
    if (used == 0) return 0;
    // The face's plane, for the corners' model points, in world coordinates.
    auto world = [&](int number) {
        Point3 w{};
        input_ucs_to_world_safe(*doc, &w, &(*points)[number], 1);
        return w;
    };
    Point3 wn{0, 0, 0};
    // This is Newell's method over the first contour only: the loop stops at the first
    // non-positive entry, and the last edge wraps to list[0]. For the square
    // (0,0,0),(1,0,0),(1,1,0),(0,1,0) it gives wn = (0,0,2).
    for (int i = 0; i < count && list[i] > 0; ++i) {
        const int next = i + 1 < count && list[i + 1] > 0 ? list[i + 1] : list[0];
        const Point3 a = world(list[i]), b = world(std::abs(next));
        wn.x += (a.y - b.y) * (a.z + b.z);
        wn.y += (a.z - b.z) * (a.x + b.x);
        wn.z += (a.x - b.x) * (a.y + b.y);
    }
    // The plane passes through the first point of the list.
    const Point3 first = world(std::abs(list[0]));
    // Close the outer contour, unless the list already ends one.
    int c = count;
    // The caller's list must have room for this closing entry plus five entries per kept box: four
    // corners and the negated closing number.
    if (list[c - 1] > 0) list[c++] = -list[0];
    for (int b = 0; b < used; ++b) {
        int first_number = 0;
        for (int k = 0; k < 4; ++k) {
            Point3 o{}, d{};
            // Each corner of a kept box is cast back from the view along the pick ray and met with
            // the face's plane.
            ogl2_camera_pick_ray(vt, &o, &d, kept.get()[b].x[k], kept.get()[b].y[k]);
            const double den = wn.x * d.x + wn.y * d.y + wn.z * d.z;
            double t = 0;
            // When the ray runs along the plane (den within geom_tolerance), t stays 0 and the
            // corner lands on the ray's origin.
            if (std::fabs(den) > geom_tolerance)
                t = (wn.x * (first.x - o.x) + wn.y * (first.y - o.y) + wn.z * (first.z - o.z)) /
                    den;
            const Point3 w{o.x + t * d.x, o.y + t * d.y, o.z + t * d.z};
            // The points array grows by 100 whenever fewer than 100 free slots are left, with one
            // extra slot allocated because points are numbered from 1.
            if (*point_capacity - *point_count < 100) {
                const int grown_capacity = *point_capacity + 100;
                auto* grown = static_cast<Point3*>(std::realloc(
                    *points, sizeof(Point3) * (static_cast<std::size_t>(grown_capacity) + 1)));
                if (!grown) return -1;
                *points = grown;
                *point_capacity = grown_capacity;
            }
            const int number = ++*point_count;
            // New points are stored in UCS like the face's own points and numbered on from
            // *point_count.
            input_world_to_ucs_safe(*doc, &(*points)[number], &w, 1);
            list[c++] = number;
            if (k == 0) first_number = number;
        }
        // Each box becomes its own contour, closed with its first point negated, the same way the
        // outer contour is closed above.
        list[c++] = -first_number;
    }
    *count_out = c;
    return 0;
}
