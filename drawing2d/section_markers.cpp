// Section marker and label geometry.
#include "drawing2d/section_markers.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>

#include "drawing2d/sections.h"
#include "foundation/degree_math.h"
#include "foundation/grow_array.h"
#include "model/drawing_units.h"
#include "model/layers.h"
#include "model/part_boxes.h"

namespace {

// Starts inverted, with min at +infinity and max at -infinity, so the first merged box sets both
// ends; it stays empty() until something is merged.
struct Box {
    double min[3] = {std::numeric_limits<double>::infinity(),
                     std::numeric_limits<double>::infinity(),
                     std::numeric_limits<double>::infinity()};
    double max[3] = {-std::numeric_limits<double>::infinity(),
                     -std::numeric_limits<double>::infinity(),
                     -std::numeric_limits<double>::infinity()};
    // Only axis x is tested. The negated comparison is also true when min[0] is NaN.
    bool empty() const { return !(min[0] <= max[0]); }
    double centre(int k) const { return 0.5 * (min[k] + max[k]); }
};

// The box of one part; false when it has no points.
bool part_box(Document* doc, int part, Box* box) {
    // The six values are read as one (min, max) pair per axis, in the order x, y, z. A nonzero
    // answer from the call means the part has no box.
    double b[6];
    if (doc_part_bounding_box(doc, part, &b[0], &b[1], &b[2], &b[3], &b[4], &b[5]) != 0)
        return false;
    for (int k = 0; k < 3; ++k) {
        box->min[k] = b[2 * k];
        box->max[k] = b[2 * k + 1];
    }
    return true;
}

// The box of the parts the section cuts; false when it cuts none.
bool input_box(Document* doc, int i, Box* box) {
    IntList parts{};
    section_collect_input_parts(doc, i, &parts);
    *box = Box{};
    // The list is 1-based. Parts without points are skipped, so if every listed part is empty the
    // box stays empty and false is answered.
    for (int k = 1; k <= parts.count; ++k) {
        Box one;
        if (!part_box(doc, parts.items[k], &one)) continue;
        for (int a = 0; a < 3; ++a) {
            box->min[a] = std::min(box->min[a], one.min[a]);
            box->max[a] = std::max(box->max[a], one.max[a]);
        }
    }
    array_free(&parts);
    return parts.count >= 0 && !box->empty();
}

// The two in-plane axes (0 x, 1 y, 2 z) of a view code; false outside 1..3.
bool plane_axes(int code, int* u, int* v) {
    // Takes an unsigned code, so callers pass std::abs of a signed view code.
    switch (code) {
        case 1:
            *u = 0, *v = 1;
            return true;
        case 2:
            *u = 0, *v = 2;
            return true;
        case 3:
            *u = 1, *v = 2;
            return true;
        default:
            return false;
    }
}

using Vec = std::array<double, 3>;

// axis is 0..2, as plane_axes gives it.
Vec axis_vector(int axis) {
    Vec e{0, 0, 0};
    e[static_cast<size_t>(axis)] = 1.0;
    return e;
}

// U and V along the in-plane axes of a code, N = U x V.
Vec normal_of(int code) {
    // For code 2, x cross z is -y, hence the negative entry. The default covers code 3 and any
    // other value.
    switch (code) {
        case 1:
            return {0, 0, 1};
        case 2:
            return {0, -1, 0};
        default:
            return {1, 0, 0};
    }
}

Vec cross(const Vec& a, const Vec& b) {
    return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}

double dot(const Vec& a, const Vec& b) {
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

// Counts the bytes that are not UTF-8 continuation bytes (10xxxxxx), which gives the number of
// code points. A two-byte "é" counts once.
int utf8_length(const char* text) {
    int n = 0;
    for (const char* c = text; *c; ++c)
        if ((static_cast<unsigned char>(*c) & 0xC0) != 0x80) ++n;
    return n;
}

}  // namespace

// text is cleared first, so a bad index or a document without sections answers "". The two fields
// are printed with %.*s at their strnlen length. For title "SECTION" and name "A" the label is
// "SECTION A-A"; in mode 1, if frozen, it is "*SECTION*". snprintf truncates the result to
// kSectionLabelSize.
const char* section_label_text(const Document& doc, int i, char* text, int mode) {
    text[0] = '\0';
    if (!doc.sections || i < 1 || i > doc.section_count) return text;
    const Section* s = &doc.sections[i];
    // The fields are NUL-terminated by the reader; bounded all the same.
    const int title = static_cast<int>(strnlen(s->title, sizeof s->title));
    const int name = static_cast<int>(strnlen(s->name, sizeof s->name));
    if (mode == 1 && section_is_frozen(doc, i) != 0)
        std::snprintf(text, kSectionLabelSize, "*%.*s*", title, s->title);
    else
        std::snprintf(text, kSectionLabelSize, "%.*s %.*s-%.*s", title, s->title, name, s->name,
                      name, s->name);
    return text;
}

// Without a section part the anchor is (0, 0), with no offsets added. A projection plane outside
// ±1, 2, 3 gives the offsets alone.
void section_label_anchor(Document* doc, int i, double* x, double* y) {
    *x = 0.0;
    *y = 0.0;
    const int part = section_part(*doc, i);
    Box box;
    if (part < 1 || !part_box(doc, part, &box)) return;
    const Section& s = doc->sections[i];
    switch (s.projectionPlane) {
        case 1:
        case -1:
            *x = box.min[0], *y = box.max[1];
            break;
        case 2:
            *x = box.min[0], *y = box.max[2];
            break;
        case 3:
            *x = box.min[1], *y = box.max[2];
            break;
        default:
            break;
    }
    *x += s.labelOffsetX;
    *y += s.labelOffsetY;
}

// The model viewport scale applies only when the section has no own object units and the document
// is not in inch mode. The label is sized at 0.6 of its height per character: 11 characters at h 5
// and scale 1 span 33 to the right and 5 down from the anchor.
void section_label_box(Document* doc, int i, double* x1, double* y1, double* x2, double* y2,
                       int sheet, int viewport) {
    if (section_part(*doc, i) < 1) return;
    const Section& s = doc->sections[i];
    double scale = 1.0;
    if (s.objectUnits == 0 && doc->inch_mode == 0)
        scale = unit_viewport_scale_factor(*doc, sheet, viewport, 0);
    char text[kSectionLabelSize];
    const int n = utf8_length(section_label_text(*doc, i, text, 1));
    const double h = s.labelHeight;
    section_label_anchor(doc, i, x1, y1);
    *x2 = *x1 + n * 0.6 * scale * h;
    *y2 = *y1 - h * scale;
}

// In views 1 and 2 the first in-plane axis is x, so a cut at constant x (code 3) shows as a
// vertical line. In view 3 that axis is y, so a cut at constant y (code 2) is vertical. Everything
// else counts as horizontal.
int section_marker_angle_code(const Document& doc, int i, int view_code) {
    const int type = section_type(doc, i);
    if (type == 7) return 2;
    const int b = section_abs_cut_code(type);
    switch (view_code) {
        case 1:
        case -1:
        case 2:
        case -2:
            return b == 3 ? 1 : 0;
        case 3:
        case -3:
            return b == 2 ? 1 : 0;
        default:
            return 0;
    }
}

// Components are tested in order x, y, then z, each within geom_tolerance. (0.7, 0.7, 0) and (0,
// 0, 1) both answer 1.
int section_view_code_of_vector(const double v[3]) {
    auto is = [](double a, double b) { return std::fabs(a - b) <= geom_tolerance; };
    if (is(v[0], 1.0)) return 3;
    if (is(v[0], -1.0)) return -3;
    if (is(v[1], 1.0)) return 2;
    if (is(v[1], -1.0)) return -2;
    if (is(v[2], -1.0)) return -1;
    return 1;
}

// lo and hi start as the in-plane corners of the box of the cut parts.
int section_marker_line(Document* doc, int i, int view_code, double start[2], double end[2],
                        int sheet, int viewport) {
    int u = 0, v = 1;
    if (!plane_axes(std::abs(view_code), &u, &v)) return -1;
    Box box;
    if (!input_box(doc, i, &box)) return -1;
    const double e1 = section_overhang_start(*doc, i, sheet, viewport);
    const double e2 = section_overhang_end(*doc, i, sheet, viewport);
    double lo[2] = {box.min[u], box.min[v]};
    double hi[2] = {box.max[u], box.max[v]};
    double angle = 0.0;
    if (section_type(*doc, i) == 7) {
        // A line through the centre at the rotation angle, long enough to
        // cross the parts in any direction.
        const double h = 0.75 * std::hypot(hi[0] - lo[0], hi[1] - lo[1]);
        angle = section_rotation_angle(*doc, i);
        const double cu = box.centre(u), cv = box.centre(v);
        const double c = math_cos_deg(angle), s = math_sin_deg(angle);
        lo[0] = cu - h * c, hi[0] = cu + h * c;
        lo[1] = cv - h * s, hi[1] = cv + h * s;
    } else {
        // At 0 degrees only u is widened by the overhangs and at 90 only v. The other coordinate
        // of start and end stays at the box corners.
        angle = 90.0 * section_marker_angle_code(*doc, i, view_code);
    }
    const double c = math_cos_deg(angle), s = math_sin_deg(angle);
    start[0] = lo[0] - e1 * c;
    start[1] = lo[1] - e1 * s;
    end[0] = hi[0] + e2 * c;
    end[1] = hi[1] + e2 * s;
    return 0;
}

// Answers -1 before any output is written, so outputs keep their old values on failure.
int section_marker_in_view(Document* doc, int i, int view_code, int sheet, int viewport, double* x1,
                           double* y1, double* x2, double* y2, double* length, double* line_angle,
                           double* arrow_angle) {
    const int m = std::abs(view_code);
    if (m < 1 || m > 3 || !section_type_valid(*doc, i)) return -1;
    const int type = section_type(*doc, i);
    if (type == 7) {
        // Marked only in the view that looks along the rotation axis, in
        // either sense of the axis.
        double axis[3];
        section_rotation_axis(*doc, i, axis);
        // The absolute value accepts either sense of the rotation axis.
        if (std::abs(section_view_code_of_vector(axis)) != m) return -1;
    } else if (section_abs_cut_code(type) == m) {
        return -1;  // the cut plane is parallel to this view
    }
    double start[2], end[2];
    if (section_marker_line(doc, i, m, start, end, sheet, viewport) != 0) return -1;
    if (type == 7) {
        *line_angle = section_rotation_angle(*doc, i);
        *arrow_angle = *line_angle - 90.0;
        *length = std::hypot(end[0] - start[0], end[1] - start[1]);
        *x1 = start[0], *y1 = start[1];
        *x2 = end[0], *y2 = end[1];
        return 0;
    }
    const int f = section_abs_cut_code(type);
    // L is the direction of the cut line within the view, the cross of the view normal and the cut
    // normal. For view 1 with cut code 3, L = z × x = (0, 1, 0). along_u is then 0, so the
    // vertical branch runs with line angle 90, x1 at the cut position and sigma 1.
    const Vec L = cross(normal_of(m), normal_of(f));
    int u = 0, v = 1;
    plane_axes(m, &u, &v);
    const double along_u = dot(L, axis_vector(u));
    double sigma = 0.0;
    // When L lies along u the line is horizontal at the cut position; otherwise it is vertical.
    // sigma keeps the sign of L along the line.
    if (std::fabs(std::fabs(along_u) - 1.0) <= geom_tolerance) {
        *line_angle = 0.0;
        *x1 = start[0];
        *y1 = section_cut_position(*doc, i);
        sigma = along_u;
    } else {
        *line_angle = 90.0;
        *x1 = section_cut_position(*doc, i);
        *y1 = start[1];
        sigma = dot(L, axis_vector(v));
    }
    // For a cut at constant y the sign is flipped, matching the -y normal that normal_of gives
    // code 2.
    if (f == 2) sigma = -sigma;
    // The length keeps only the extent of start..end along the line's direction. Types up to 3
    // turn the arrows +90 sigma from the line and the others -90 sigma; for the example above with
    // a type up to 3, the arrow angle is 180.
    const double c = math_cos_deg(*line_angle), s = math_sin_deg(*line_angle);
    *length = std::hypot((end[0] - start[0]) * c, (end[1] - start[1]) * s);
    *arrow_angle = type <= 3 ? *line_angle + 90.0 * sigma : *line_angle - 90.0 * sigma;
    *x2 = *x1 + *length * c;
    *y2 = *y1 + *length * s;
    return 0;
}

int section_marker_box(Document* doc, int i, double min[3], double max[3], int sheet,
                       int viewport) {
    Box box;
    if (!input_box(doc, i, &box)) return -1;
    const double e1 = section_overhang_start(*doc, i, sheet, viewport);
    const double e2 = section_overhang_end(*doc, i, sheet, viewport);
    // A 30 x 40 x 0 box becomes a cube of half-side 25 around its centre.
    if (section_type(*doc, i) == 7) {
        // Turned, the marker may cross the box anywhere within its diagonal.
        const double half = 0.5 * std::sqrt(std::pow(box.max[0] - box.min[0], 2) +
                                            std::pow(box.max[1] - box.min[1], 2) +
                                            std::pow(box.max[2] - box.min[2], 2));
        for (int k = 0; k < 3; ++k) {
            const double c = box.centre(k);
            box.min[k] = c - half;
            box.max[k] = c + half;
        }
    }
    // Every min moves down by the start overhang and every max up by the end overhang, on all
    // three axes.
    for (int k = 0; k < 3; ++k) {
        min[k] = box.min[k] - e1;
        max[k] = box.max[k] + e2;
    }
    return 0;
}

// Only widens min and max, so the caller seeds them, for example with an empty box.
void section_extents_in_viewport(Document* doc, int sheet, int viewport, double min[3],
                                 double max[3]) {
    const int n = section_count(doc, -1);
    for (int i = 1; i <= n; ++i) {
        if (!section_type_valid(*doc, i)) continue;
        if (!doc_layer_is_visible(*doc, section_layer(*doc, i), sheet, viewport)) continue;
        if (section_part(*doc, i) < 1) continue;
        double lo[3], hi[3];
        if (section_marker_box(doc, i, lo, hi, sheet, viewport) == 0) {
            for (int k = 0; k < 3; ++k) {
                // Non-finite bounds are skipped so they cannot spread into the result.
                if (std::isfinite(lo[k])) min[k] = std::min(min[k], lo[k]);
                if (std::isfinite(hi[k])) max[k] = std::max(max[k], hi[k]);
            }
        }
        int u = 0, v = 1;
        // The label box is merged even when the marker box failed, but only when section_axis
        // gives a code in 1..3. Its x range folds into axis u and its y range into axis v.
        if (!plane_axes(section_axis(*doc, i), &u, &v)) continue;
        double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
        section_label_box(doc, i, &x1, &y1, &x2, &y2, sheet, viewport);
        for (double x : {x1, x2}) {
            min[u] = std::min(min[u], x);
            max[u] = std::max(max[u], x);
        }
        for (double y : {y1, y2}) {
            min[v] = std::min(min[v], y);
            max[v] = std::max(max[v], y);
        }
    }
}
