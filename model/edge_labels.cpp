// Edge banding labels (see edge_labels.h).
#include "model/edge_labels.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "foundation/degree_math.h"
#include "model/drawing_units.h"
#include "foundation/expression.h"
#include "foundation/number_text.h"
#include "foundation/string_utils.h"
#include "model/model_queries.h"
#include "model/part_boxes.h"
#include "model/part_frame.h"
#include "model/part_info_columns.h"
#include "model/part_kinds.h"
#include "model/part_table.h"
#include "model/services_used.h"

namespace {

// Matches the size of EdgeLabel::text, so the composed label text written through
// doc_edge_label_compose never runs past the record's text field.
constexpr int kTextBytes = 256;

// Point numbers may carry a sign, which is dropped. The coordinates sit three to a point with an
// offset of one, so point 4 or -4 reads c[13], c[14] and c[15]. A null array or a point outside
// 1..count gives the origin instead of failing.
void point_of(const Document& doc, int point, double* x, double* y, double* z) {
    const int p = point < 0 ? -point : point;
    const double* c = doc.points.coords;
    if (c == nullptr || p < 1 || p > doc.points.count) {
        *x = *y = *z = 0.0;
        return;
    }
    *x = c[3 * p + 1];
    *y = c[3 * p + 2];
    *z = c[3 * p + 3];
}

// Appends a zeroed record; null when memory runs out.
EdgeLabel* append(EdgeLabelList* list) {
    // Records are 1-based and slot 0 stays zero, so the new record at index count + 1 needs a
    // block of count + 2. For example, count 0 needs 2, and the first block gets 3.
    const int need = list->count + 2;
    if (list->labels == nullptr || need > list->capacity) {
        // The block starts at 3 records and doubles until the need fits, so a capacity of 3 with a
        // need of 4 grows to 6.
        int grown = list->capacity < 3 ? 3 : list->capacity;
        while (grown < need) grown *= 2;
        // On failure realloc leaves the old block in place, so returning null keeps every label
        // made so far in the list.
        void* p = std::realloc(static_cast<void*>(list->labels), sizeof(EdgeLabel) * grown);
        if (p == nullptr) return nullptr;
        list->labels = static_cast<EdgeLabel*>(p);
        // The new tail from the old capacity on is zeroed. On the first allocation the capacity is
        // 0, so this also zeroes slot 0.
        std::memset(static_cast<void*>(list->labels + list->capacity), 0,
                    sizeof(EdgeLabel) * (grown - list->capacity));
        list->capacity = grown;
    }
    // Pre-increment, so the first label lands at index 1.
    EdgeLabel* label = &list->labels[++list->count];
    *label = EdgeLabel{};
    return label;
}

// Without a view the model x and y pass through unchanged. With one, the point is projected at z
// 0.
void project(const ViewTransform* view, double x, double y, double* out_x, double* out_y) {
    if (view == nullptr) {
        *out_x = x;
        *out_y = y;
        return;
    }
    geom_project_point_to_view(view, x, y, 0.0, out_x, out_y);
}

// A direction through the view: the difference of the projected ends.
void project_direction(const ViewTransform* view, double dx, double dy, double* out_x,
                       double* out_y) {
    // A direction is the difference of two projected points, so any translation in the view
    // cancels. Without a view the result is dx and dy themselves.
    double ox = 0, oy = 0, ex = 0, ey = 0;
    project(view, 0.0, 0.0, &ox, &oy);
    project(view, dx, dy, &ex, &ey);
    *out_x = ex - ox;
    *out_y = ey - oy;
}

// The default first 0 and last -1 is an empty range, which callers detect through first < 1.
struct Range {
    int first = 0, last = -1;
};

// A selector of 1 or more takes that part only if it exists (selector 7 with 5 parts gives the
// empty range). A selector of -1 takes the viewport's part with its sign dropped. Any other value,
// 0 or below -1, takes parts 1..count.
Range part_range(const Document& doc, int selector, int sheet, int viewport) {
    Range r;
    if (selector >= 1) {
        if (selector <= doc.parts.count) r = {selector, selector};
    } else if (selector == -1) {
        int p = plot_viewport_part(doc, sheet, viewport);
        p = p < 0 ? -p : p;
        if (p >= 1 && p <= doc.parts.count) r = {p, p};
    } else {
        r = {1, doc.parts.count};
    }
    return r;
}

}  // namespace

// For example, a length of 1000 with factor 1 gives a height of 19.8.
double doc_label_text_height(double length, double factor) {
    return length * 0.0198 * factor;
}

int doc_length_format_code(const Document& doc) {
    return doc.inch_mode ? 4 : 1;
}

// Only the text after the first comma counts; it is trimmed and evaluated as an expression. "ABS,
// 2" gives 1, "ABS," gives 0 (empty rest), and a rest that fails to evaluate or is 0 or less gives
// 0. The document is not used.
int doc_label_text_has_length(const Document& /*doc*/, const char* text) {
    if (text == nullptr) return 0;
    const char* comma = std::strchr(text, ',');
    if (comma == nullptr) return 0;
    std::string rest = string_trim_static(comma + 1);
    if (rest.empty()) return 0;
    int error = 0;
    const double v = expr_evaluate(rest, &error);
    return error == EXPR_OK && v > 0.0 ? 1 : 0;
}

// The thickness is the gap between the first points of the two opposite faces measured along the
// first face's normal, taken as an absolute value. For example, normal (0,0,1) with points at z 0
// and z 18 gives 18.
double doc_part_board_thickness(Document* doc, int part) {
    if (doc == nullptr || part < 1 || part > doc->parts.count) return 0.0;
    int first = 0, second = 0;
    doc_part_largest_opposite_faces(doc, part, &first, &second, 1);
    const FaceTable& f = doc->faces;
    // Both faces must exist and own at least one index entry before their first index is read.
    if (first < 1 || second < 1 || first > f.count || second > f.count || f.records == nullptr ||
        f.records[first].count < 1 || f.records[second].count < 1)
        return 0.0;
    double nx = 0, ny = 0, nz = 0;
    doc_face_normal(doc, first, &nx, &ny, &nz, 0);
    double ax, ay, az, bx, by, bz;
    point_of(*doc, f.indices[f.records[first].start], &ax, &ay, &az);
    point_of(*doc, f.indices[f.records[second].start], &bx, &by, &bz);
    return std::fabs(nx * (bx - ax) + ny * (by - ay) + nz * (bz - az));
}

void doc_edge_label_compose(const Document& doc, const EdgeAttributes& banding, char* out,
                            int out_size) {
    if (out == nullptr || out_size < 1) return;
    // banding_text need not end in a terminator; strnlen bounds the read to the array.
    std::string text(banding.banding_text,
                     strnlen(banding.banding_text, sizeof banding.banding_text));
    std::string tail;  // the value and the count, kept whole
    // The value is appended only when it is not zero within tolerance and the text does not
    // already carry a length after a comma, so a length is never shown twice.
    if (std::fabs(banding.banding_value) > geom_tolerance &&
        !doc_label_text_has_length(doc, text.c_str())) {
        const char* value =
            format_length(doc, banding.banding_value, doc_length_format_code(doc), 0, 0);
        // The ", " separator is added only when there is text before it.
        tail = text.empty() ? std::string(value) : std::string(", ") + value;
    }
    if (banding.banding_count > 0) tail += " [" + std::to_string(banding.banding_count) + "]";
    // Room is the number of bytes left for the banding text once the tail and the terminator are
    // reserved. For example, out_size 256 with a 10-character tail leaves 245.
    const int room = out_size - 1 - static_cast<int>(tail.size());
    // When the tail alone fills the buffer, the banding text is dropped and only the tail is
    // copied.
    if (room < 1) {
        string_copy_bounded(out, tail.c_str(), out_size);
        return;
    }
    string_copy_bounded(out, text.c_str(), room + 1);  // whole characters only
    // strncat is limited to the bytes still free after the copied text.
    std::strncat(out, tail.c_str(), static_cast<std::size_t>(out_size) - 1 - std::strlen(out));
}

// Zero-filling after the free leaves a null labels pointer and a zero count, so the list can be
// filled again or freed again.
void doc_edge_labels_free(EdgeLabelList* list) {
    if (list == nullptr) return;
    std::free(list->labels);
    *list = EdgeLabelList{};
}

int doc_edge_labels_build(Document* doc, EdgeLabelList* list, int output_kind, int fixed_height,
                          const ViewTransform* view, const EdgeLabelSettings* settings,
                          int selector, int sheet, int viewport) {
    // With nothing to work on the call returns 0 and leaves the list untouched.
    if (doc == nullptr || list == nullptr || settings == nullptr || doc->parts.count < 1) return 0;
    const Range range = part_range(*doc, selector, sheet, viewport);
    if (range.first < 1) return 0;
    // Only output kind 5 projects; every other kind, kind 1 included, yields model coordinates.
    const ViewTransform* projection = output_kind == 5 ? view : nullptr;

    // First pass: which parts are taken, their boxes and the largest extent.
    std::vector<char> nested(static_cast<std::size_t>(range.last) + 1, 0);
    double largest = 0.0;
    // First pass. Unless a fixed height is given, only nested or laid-flat parts count. The nested
    // flag is recorded by part number for the second pass, and the largest x or y extent over the
    // counted parts sets the label size.
    for (int p = range.first; p <= range.last; ++p) {
        const bool is_nested = doc_part_is_nested(*doc, p) != 0;
        if (!fixed_height && !is_nested && !doc_part_is_laid_flat(*doc, p)) continue;
        nested[p] = is_nested ? 1 : 0;
        double x0, x1, y0, y1, z0, z1;
        if (doc_part_bounding_box(doc, p, &x0, &x1, &y0, &y1, &z0, &z1) < 0) continue;
        if (!fixed_height) largest = std::fmax(largest, std::fmax(x1 - x0, y1 - y0));
    }

    // For example, a largest extent of 2000 gives h = 1600.
    const double h = 0.8 * (fixed_height ? settings->fixed_height : largest);
    // A scale factor of zero within tolerance, or one that is not a number, falls back to 1 (the
    // negated comparison catches NaN).
    double f = unit_viewport_scale_factor(*doc, sheet, viewport, 0);
    if (!(std::fabs(f) > geom_tolerance)) f = 1.0;
    double w = 0.0, stored_height = 0.0;
    // w is both the offset of the label lines and the drawn text size. With a fixed height, w is h
    // scaled by f and h is stored. Otherwise w is the text height of h and the stored height is w
    // / f. For example, h 1600 with factor 1 gives w 31.68, and with f 2 a stored height of 15.84.
    if (fixed_height) {
        w = h * f;
        stored_height = h;
    } else {
        w = doc_label_text_height(h, settings->text_factor);
        stored_height = w / f;
    }
    list->head_a = 2;
    list->head_b = 2;
    string_copy_bounded(list->font_name, string_font_name_or_default(settings->font_name),
                        sizeof list->font_name);

    const EdgeTable& edges = doc->edges;
    // Second pass. A part is labelled when it has edges and is laid flat or nested, or, with a
    // fixed height, also when doc_part_is_kind26_or_nested_bit1 holds.
    for (int p = range.first; p <= range.last; ++p) {
        if (doc_part_has_no_edges(*doc, p)) continue;
        const bool taken = doc_part_is_laid_flat(*doc, p) || nested[p] ||
                           (fixed_height && doc_part_is_kind26_or_nested_bit1(*doc, p));
        if (!taken) continue;
        double x0, x1, y0, y1, z0, z1;
        if (doc_part_bounding_box(doc, p, &x0, &x1, &y0, &y1, &z0, &z1) < 0) continue;
        // Labels are placed along the line from the part box's centre in x and y through each
        // edge's midpoint.
        const double cx = (x0 + x1) / 2, cy = (y0 + y1) / 2;
        // s = -1 for nested parts turns every offset inward.
        const double s = nested[p] ? -1.0 : 1.0;
        // The board thickness is taken from the linked part and sets the minimum length for edges
        // after the first to get text.
        const double board = doc_part_board_thickness(doc, doc_part_linked_part(*doc, p));
        // The first banded edge of each part always gets text; later edges get it only when long
        // enough.
        bool text_placed = false;
        const int first = doc_part_first_edge(*doc, p), last = doc_part_last_edge(*doc, p);
        for (int e = first; e <= last && edges.attributes != nullptr; ++e) {
            if (e < 1 || e > edges.count) continue;
            const EdgeAttributes& a = edges.attributes[e];
            if (a.banding_present == 0) continue;
            double sx, sy, sz, ex, ey, ez;
            point_of(*doc, edges.start[e], &sx, &sy, &sz);
            point_of(*doc, edges.end[e], &ex, &ey, &ez);
            // dx, dy runs from the box centre to the edge midpoint, and g is its length.
            const double dx = (sx + ex) / 2 - cx, dy = (sy + ey) / 2 - cy;
            const double g = std::hypot(dx, dy);
            // An edge whose midpoint sits on the centre has no direction to offset along and gets
            // no label.
            if (!(g > geom_tolerance)) continue;
            // k moves the midpoint by s·w/2 along the radial line, since g·k = g + s·w/2. For
            // example, g 500 and w 30 give k 1.03, a shift of 15 outward; for a nested part k is
            // 0.97, a shift inward.
            const double k = 1 + s * w / (2 * g);
            const double mx = cx + dx * k, my = cy + dy * k;
            // The label line is the edge itself shifted to the moved midpoint, so it keeps the
            // edge's direction and its length in x and y.
            const double hx = (ex - sx) / 2, hy = (ey - sy) / 2;
            EdgeLabel* label = append(list);
            // The labels appended so far stay in the list.
            if (label == nullptr) return -1;
            project(projection, mx - hx, my - hy, &label->line_start_x, &label->line_start_y);
            project(projection, mx + hx, my + hy, &label->line_end_x, &label->line_end_y);

            const double length = std::hypot(ex - sx, ey - sy);
            // With board 18, edges shorter than 90 get a line but no text once a text has been
            // placed in the part. With board 0, every banded edge gets text.
            if (!(length >= 5 * board) && text_placed) continue;
            text_placed = true;
            doc_edge_label_compose(*doc, a, label->text, kTextBytes);
            // The edge's direction in degrees, turned by dim_upright_text_angle so the text reads
            // upright.
            const double angle = dim_upright_text_angle(math_atan2_deg(ex - sx, ey - sy));
            // For angles in (45, 135], the y offset of the text gets an extra -1.1·s·w/g times dy.
            // t places the text at 2·s·w beyond the midpoint's distance g, outside the label line,
            // which sits at w/2.
            const double c = angle > 45 && angle <= 135 ? s * -1.1 * w / g : 0.0;
            const double t = 1 + 2 * s * w / g;
            project(projection, cx + dx * t, cy + dy * (t + c), &label->text_x, &label->text_y);
            label->has_text = 1;
            label->angle = angle;
            label->alignment = 5;
            label->text_height = stored_height;
            // Direction and up vectors are filled for every output kind except 1. The up vector is
            // the direction turned by -90 degrees, (sin, -cos).
            if (output_kind != 1) {
                label->has_direction = 1;
                project_direction(projection, math_cos_deg(angle), math_sin_deg(angle),
                                  &label->direction_x, &label->direction_y);
                project_direction(projection, math_sin_deg(angle), -math_cos_deg(angle),
                                  &label->up_x, &label->up_y);
            }
        }
    }
    return 0;
}
