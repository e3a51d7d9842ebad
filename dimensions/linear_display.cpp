// Display data of linear and radius dimensions: the value text placed on
// the dimension line, the line broken or run on around the text, arrows,
// ticks or dots at its ends, the extension lines from the measured points,
// and for radial dimensions the centre mark and the leader with its arrow.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "dimensions/dimension_accessors.h"
#include "dimensions/dimension_table.h"
#include "dimensions/dimension_text.h"
#include "dimensions/display_builders.h"
#include "dimensions/services_used.h"
#include "foundation/degree_math.h"
#include "foundation/geometry.h"
#include "foundation/number_text.h"
#include "foundation/string_utils.h"
#include "foundation/ui_texts.h"
#include "model/attribute_columns.h"
#include "model/part_table.h"
#include "model/services_used.h"

namespace {

constexpr double tol = geom_tolerance;
constexpr int kDiameterText = 20228;  // "Ø %s"

void set_point(double p[3], const double q[2]) {
    p[0] = q[0];
    p[1] = 0.0;
    p[2] = q[1];
}

void set_line(DimensionSegment* s, int kind, const double a[2], const double b[2]) {
    s->kind = kind;
    set_point(s->p1, a);
    set_point(s->p2, b);
}

double direction(const double from[2], const double to[2]) {
    return math_atan2_deg(to[0] - from[0], to[1] - from[1]);
}

// An angle's sine and cosine, worked out once for every step along it.
struct Direction {
    double sine = 0.0, cosine = 0.0;
    explicit Direction(double angle) { math_sincos_deg(angle, &sine, &cosine); }
    // The point `length` along the direction from p.
    void step(const double p[2], double length, double out[2]) const {
        out[0] = p[0] + length * cosine;
        out[1] = p[1] + length * sine;
    }
};

// The point `length` along `angle` from p.
void step(const double p[2], double angle, double length, double out[2]) {
    Direction(angle).step(p, length, out);
}

// Unit vector from a to b; (0, 0) when they coincide.
void unit(const double a[2], const double b[2], double out[2]) {
    const double dx = b[0] - a[0], dy = b[1] - a[1], l = std::hypot(dx, dy);
    out[0] = l > tol ? dx / l : 0.0;
    out[1] = l > tol ? dy / l : 0.0;
}

// An arrowhead: apex p, wings of length s at +-10 degrees about `angle`,
// into terminator segments first .. first + 2.
void arrow(DimensionDisplayCache* c, int first, const double p[2], double angle, double s) {
    double plus[2], minus[2];
    step(p, angle + 10.0, s, plus);
    step(p, angle - 10.0, s, minus);
    set_line(&c->terminators[first], 4, plus, p);
    set_line(&c->terminators[first + 1], 5, p, minus);
    set_line(&c->terminators[first + 2], 5, minus, plus);
}

struct ValueText {
    std::string value;
    char raised[kLengthDigitBytes] = {};
};

// A length as dimensions show it, with the raised digits of the metric
// architectural notation.
ValueText length_text(Document* doc, const DimensionKey& key, double value) {
    ValueText t;
    t.value = format_length_scaled(*doc, value, dim_decimals(doc, key.index, key.sheet), t.raised,
                                   dim_architectural(doc, key.index, key.sheet));
    return t;
}

// The name rule of model dimensions.
void apply_name(Document* doc, const DimensionKey& key, ValueText* t) {
    if (key.sheet != 0 || !dim_has_name(doc, key.index)) return;
    char text[kDimMainTextSize];
    string_copy_bounded(text, t->value.c_str(), kDimMainTextSize);
    dim_name_value_text(doc, key.index, 1.0, text, kDimMainTextSize, t->raised);
    t->value = text;
}

void plane_of(const AnnotationPoint& p, double out[2]) {
    out[0] = p.u;
    out[1] = p.v;
}

// The sizes and the type an extension line is drawn with, read once for
// both lines.
struct ExtensionSizes {
    double terminator = 0.0;
    double length1 = 0.0, length2 = 0.0;
    int mode = 0;
    int type = 0;

    static ExtensionSizes of(Document* doc, const DimensionKey& key, double terminator) {
        ExtensionSizes e;
        e.terminator = terminator;
        dim_extension_lengths_scaled(doc, key, &e.length1, &e.length2, &e.mode);
        e.type = dim_type(doc, key.index, key.sheet);
        return e;
    }
    static ExtensionSizes of(Document* doc, const DimensionKey& key) {
        return of(doc, key, dim_terminator_size_scaled(doc, key));
    }
};

void extension_line(const ExtensionSizes& sizes, int which, const double d[2], const double m[2],
                    DimensionSegment* out) {
    const double s = sizes.terminator;
    const int mode = sizes.mode;
    const double g = which == 0 ? sizes.length1 : sizes.length2;
    const int type = sizes.type;
    const double dm[2] = {d[0] - m[0], d[1] - m[1]};
    const double a = direction(m, d);

    // The line always overshoots the dimension line by half a terminator.
    double end[2];
    step(d, a, s / 2.0, end);
    double start[2] = {d[0], d[1]};
    const bool fixed = mode == 0 || (mode == 3 && (type == 0 || type == 1));
    if (fixed) {
        start[0] = type == 1 ? m[0] : g;
        start[1] = type == 1 ? g : m[1];
        set_line(out, 1, start, end);
        return;
    }
    const double w = std::hypot(dm[0], dm[1]);
    if (mode == 2 && g <= w) {
        // A gap of g left at the measured point.
        if (w > tol) start[0] = m[0] + dm[0] * (g / w), start[1] = m[1] + dm[1] * (g / w);
    } else {
        // A line of length g back from the dimension line, never past the
        // measured point.
        const double l = std::min(g, w);
        if (l >= tol) start[0] = d[0] - dm[0] * (l / w), start[1] = d[1] - dm[1] * (l / w);
    }
    set_line(out, 1, start, end);
}

double line_terminators(DimensionDisplayCache* c, int kind, double s, const double a[2],
                        const double b[2], double length, int side, double terminator_angle);

}  // namespace

// ---- linear dimensions -------------------------------------------------------------------

int dim_build_linear(Document* doc, const DimensionKey& key, const ViewTransform* view) {
    DimensionDisplayCache* cache = dim_display_cache(doc, key.sheet, key.index);
    if (!cache) return 0;
    // The geometry writes its frame straight into the cache, which the
    // build has just reset: what it does not set (the axes among them) keeps
    // the reset's value, and it leaves the frame alone when it fails.
    const PlaneFrame& frame = cache->frame;
    DimensionGeometry g{};
    if (dim_linear_geometry(doc, key, view, &cache->frame, &g, 0, 0) != 0) return 0;
    const int index = key.index, sheet = key.sheet;
    const int type = dim_type(doc, index, sheet);

    // The measured length: a model dimension measures on the geometry just
    // made; a sheet dimension between the model points, not their images.
    double length = 0.0;
    if (sheet == 0) {
        length = dim_measured_length_of(type, g);
    } else {
        int valid = 0;
        length = dim_measured_length(doc, key, view, &valid);
        if (!valid) return 0;
    }
    if (std::fabs(length) < tol && doc->settings.hide_invisible_masse) return 0;

    ValueText t = length_text(doc, key, length);
    apply_name(doc, key, &t);
    if (dim_diameter_prefix(doc, index, sheet) == 1)
        t.value = string_format_id(kDiameterText, t.value);

    double a[2], b[2], m1[2], m2[2];
    plane_of(g.line_start, a);
    plane_of(g.line_end, b);
    plane_of(g.p1, m1);
    plane_of(g.p2, m2);
    const double ratio = dim_text_ratio(doc, index, sheet);
    const double anchor[3] = {a[0] + ratio * (b[0] - a[0]), 0.0, a[1] + ratio * (b[1] - a[1])};
    const double angle = dim_upright_text_angle(g.line_angle_180);
    int side = 1;
    const int sign = dim_text_axes(doc, key, view, g.line_start, g.line_end, angle, &side);
    dim_text_layout(doc, key, anchor, t.value.c_str(), t.raised, angle, 0.0, 15, sign, side, 0);

    const int terminator_side = dim_terminator_side(frame, dim_plane(doc, index, sheet));
    dim_build_linear_lines(doc, key, a, b, m1, m2, length, terminator_side, g.line_angle_plane, 1);

    if (sheet == 0) {
        int count = 0;
        DimensionRef r1{}, r2{}, r3{}, r4{};
        dim_get_refs(doc, index, &r1, &r2, 0);
        dim_display_add_ref_parts(doc, cache, &count, r1);
        dim_display_add_ref_parts(doc, cache, &count, r2);
        if (type != 0 && type != 1) {
            dim_get_ref3(doc, index, &r3, &r4, 0);
            dim_display_add_ref_parts(doc, cache, &count, r3);
            dim_display_add_ref_parts(doc, cache, &count, r4);
        }
        if (type == 5) {
            int p[2] = {};
            dim_get_index_pair(doc, index, &p[0], &p[1], 0);
            for (int n : p) {
                const DimensionRef point{1, n, 0, 0, 0};
                dim_display_add_ref_parts(doc, cache, &count, point);
            }
        }
    }
    cache->drawable = 1;
    return 1;
}

void dim_build_linear_lines(Document* doc, const DimensionKey& key, const double a[2],
                            const double b[2], const double m1[2], const double m2[2],
                            double length, int side, double terminator_angle, int extension_lines) {
    DimensionDisplayCache* cache = dim_display_cache(doc, key.sheet, key.index);
    if (!cache) return;
    const double s = dim_terminator_size_scaled(doc, key);
    const double shortening =
        line_terminators(cache, dim_terminator_kind(doc, key.index, key.sheet), s, a, b, length,
                         side, terminator_angle);

    // The gap is worked out from left to right and from bottom to top.
    double start[2] = {a[0], a[1]}, end[2] = {b[0], b[1]};
    if ((std::fabs(start[0] - end[0]) <= tol && end[1] < start[1]) ||
        (std::fabs(start[1] - end[1]) <= tol && end[0] < start[0]))
        std::swap_ranges(start, start + 2, end);
    DimensionLineGap gap{};
    dim_line_with_gap(doc, key, start, end, shortening, &gap);
    dim_line_extend_to_text(doc, key, start, end, gap);

    if (extension_lines) {
        const ExtensionSizes sizes = ExtensionSizes::of(doc, key, s);
        extension_line(sizes, 0, b, m2, &cache->extension_lines[0]);
        extension_line(sizes, 1, a, m1, &cache->extension_lines[1]);
    }
}

double dim_line_terminators(Document* doc, const DimensionKey& key, const double a[2],
                            const double b[2], double length, int side, double terminator_angle) {
    DimensionDisplayCache* c = dim_display_cache(doc, key.sheet, key.index);
    if (!c) return 0.0;
    return line_terminators(c, dim_terminator_kind(doc, key.index, key.sheet),
                            dim_terminator_size_scaled(doc, key), a, b, length, side,
                            terminator_angle);
}

namespace {

// The terminators of kind `kind` and size s at both ends of the line a-b;
// answers how far the line is to be shortened at its ends (negative: run
// on through them).
double line_terminators(DimensionDisplayCache* c, int kind, double s, const double a[2],
                        const double b[2], double length, int side, double terminator_angle) {
    switch (kind) {
        case 1: {
            // Arrows go outside when the text leaves no room between them.
            const bool outward = length - 2.0 * s < c->text_width;
            const double turn = outward ? 180.0 : 0.0;
            arrow(c, 0, b, direction(b, a) + turn, s);
            arrow(c, 3, a, direction(a, b) + turn, s);
            static const double wing_cos = math_cos_deg(10.0);
            const double depth = s * wing_cos;
            if (!outward) return depth;
            double ub[2], ua[2], eb[2], ea[2];
            unit(a, b, ub);
            unit(b, a, ua);
            eb[0] = b[0] + 2.0 * s * ub[0], eb[1] = b[1] + 2.0 * s * ub[1];
            ea[0] = a[0] + 2.0 * s * ua[0], ea[1] = a[1] + 2.0 * s * ua[1];
            set_line(&c->dimension_lines[2], 1, b, eb);
            set_line(&c->dimension_lines[3], 1, a, ea);
            return -depth;
        }
        case 2: {
            const double angle = terminator_angle - 45.0 * (side == 0 ? 1 : side);
            // Both ticks lie along the same direction.
            const Direction back(angle + 180.0), ahead(angle);
            const double* ends[2] = {a, b};
            for (int k = 0; k < 2; ++k) {
                double p[2], q[2];
                back.step(ends[k], s / 2.0, p);
                ahead.step(ends[k], s / 2.0, q);
                set_line(&c->terminators[3 * k], 1, p, q);
            }
            // The line runs through the ticks.
            return -s / 2.0;
        }
        case 3: {
            const double* ends[2] = {a, b};
            for (int k = 0; k < 2; ++k) {
                set_line(&c->terminators[3 * k], 2, ends[k], ends[k]);
                c->terminators[3 * k].size = s;
            }
            return 0.0;
        }
        default:
            return 0.0;
    }
}

}  // namespace

void dim_line_with_gap(Document* doc, const DimensionKey& key, const double a[2], const double b[2],
                       double shortening, DimensionLineGap* gap) {
    DimensionDisplayCache* c = dim_display_cache(doc, key.sheet, key.index);
    if (!c) return;
    const double ab[2] = {b[0] - a[0], b[1] - a[1]};
    const double len2 = ab[0] * ab[0] + ab[1] * ab[1];
    // Parameter of the foot of p on the line (0 at a, 1 at b).
    auto param = [&](const double p[2]) {
        return len2 > tol * tol ? ((p[0] - a[0]) * ab[0] + (p[1] - a[1]) * ab[1]) / len2 : 0.0;
    };
    auto at = [&](double t, double out[2]) {
        out[0] = a[0] + t * ab[0];
        out[1] = a[1] + t * ab[1];
    };

    // Which side of the text the line runs on: where the foot of corner 0
    // falls on the box's edge from corner 0 to corner 3.
    double(*box)[2] = c->text_box;
    double foot[2];
    at(param(box[0]), foot);
    double ratio = 0.0;
    if (std::fabs(box[3][0] - box[0][0]) > tol && std::fabs(foot[0] - box[0][0]) > tol)
        ratio = (foot[0] - box[0][0]) / (box[3][0] - box[0][0]);
    else if (std::fabs(box[3][1] - box[0][1]) <= tol)
        ratio = foot[1];
    else
        ratio = (foot[1] - box[0][1]) / (box[3][1] - box[0][1]);
    const int side = ratio < 0.0 ? -1 : ratio > 1.0 ? 1 : 0;

    hatch_scale_box_about_centre(c->text_box, 1.05);
    const double t0 = param(box[0]), t1 = param(box[1]);
    const double far = std::max(t0, t1);
    const double near = side != 0 ? std::min(t0, t1) : far;
    double u[2];
    unit(a, b, u);

    DimensionSegment* slots = c->dimension_lines;
    double start[2] = {a[0], a[1]};
    if (near > 0.0) start[0] += shortening * u[0], start[1] += shortening * u[1];
    set_line(&slots[0], 1, start, b);
    int last = 0;
    if (side == 0 && far >= 0.0 && far <= 1.0) {
        // Two pieces, broken where the text stands.
        const bool first_nearer = std::fabs(t0) <= std::fabs(t1);
        double p[2], q[2];
        at(first_nearer ? t0 : t1, p);
        at(first_nearer ? t1 : t0, q);
        set_point(slots[0].p2, p);
        set_line(&slots[1], 1, q, b);
        last = 1;
    }
    if (far <= 1.0) {
        const double end[2] = {b[0] - shortening * u[0], b[1] - shortening * u[1]};
        set_point(slots[last].p2, end);
    }
    if (gap) *gap = DimensionLineGap{side, near, far, {t0, t1}, last};
}

void dim_line_extend_to_text(Document* doc, const DimensionKey& key, const double a[2],
                             const double b[2], const DimensionLineGap& gap) {
    DimensionDisplayCache* c = dim_display_cache(doc, key.sheet, key.index);
    if (!c || !(gap.near_extent < 0.0 || gap.far_extent > 1.0)) return;
    auto at = [&](double t, double out[3]) {
        out[0] = a[0] + t * (b[0] - a[0]);
        out[1] = 0.0;
        out[2] = a[1] + t * (b[1] - a[1]);
    };
    DimensionSegment* slots = c->dimension_lines;
    if (gap.side != 0) {
        if (gap.near_extent < 0.0)
            at(gap.near_extent, slots[0].p1);
        else
            at(gap.far_extent, slots[gap.last_slot].p2);
        return;
    }
    // Through the text: only up to its edge that faces the line.
    const double nearer =
        std::fabs(gap.foot[0]) <= std::fabs(gap.foot[1]) ? gap.foot[0] : gap.foot[1];
    if (gap.far_extent < 0.0)
        at(nearer, slots[0].p1);
    else if (gap.far_extent > 1.0)
        at(nearer, slots[gap.last_slot].p2);
}

void dim_extension_line(Document* doc, const DimensionKey& key, int which, const double d[2],
                        const double m[2], DimensionSegment* out) {
    extension_line(ExtensionSizes::of(doc, key), which, d, m, out);
}

// ---- radial dimensions -------------------------------------------------------------------

int dim_build_radial(Document* doc, const DimensionKey& key, const ViewTransform* view) {
    DimensionDisplayCache* cache = dim_display_cache(doc, key.sheet, key.index);
    if (!cache) return 0;
    const int index = key.index, sheet = key.sheet;
    if (sheet == 0 && !dim_is_valid(doc, index)) return 0;
    const int result = dim_arc_variant(doc, index, sheet) == 2
                           ? dim_build_arc_length(doc, key, view)
                           : dim_build_radius(doc, key, view);
    if (result < 0) return 0;
    if (!(sheet == 0 && dim_section_key(doc, index) != 0)) {
        int p[3] = {};
        dim_get_radial_points(doc, index, &p[0], &p[1], &p[2], sheet);
        int count = 0;
        for (int n : p) {
            const DimensionRef point{1, n, 0, 0, 0};
            dim_display_add_ref_parts(doc, cache, &count, point);
        }
    }
    cache->drawable = 1;
    return 1;
}

int dim_build_radius(Document* doc, const DimensionKey& key, const ViewTransform* view) {
    DimensionDisplayCache* cache = dim_display_cache(doc, key.sheet, key.index);
    if (!cache) return -1;
    const int index = key.index, sheet = key.sheet;
    PlaneFrame frame{};
    RadialGeometry g{};
    if (dim_radial_geometry(doc, index, view, &frame, &g) != 0) return -1;
    cache->frame = frame;
    const double s = dim_terminator_size_scaled(doc, key);

    // The centre mark: a cross along the plane's first axis and across it.
    const double centre[2] = {g.centre.u, g.centre.v};
    const AnnotationPoint* axes[2] = {&g.axis_u, &g.axis_w};
    for (int k = 0; k < 2; ++k) {
        const double du = axes[k]->u - centre[0], dv = axes[k]->v - centre[1];
        const double p[2] = {centre[0] - s / 2.0 * du, centre[1] - s / 2.0 * dv};
        const double q[2] = {centre[0] + s / 2.0 * du, centre[1] + s / 2.0 * dv};
        set_line(&cache->dimension_lines[4 + k], 1, p, q);
    }
    if (dim_arc_variant(doc, index, sheet) != 0) return 0;

    ValueText t = length_text(doc, key, g.radius);
    t.value = "R " + t.value;
    apply_name(doc, key, &t);
    const double angle = dim_upright_text_angle(g.leader_view_angle);
    // A text turned over to read upright stands on the other side.
    const int code = std::fabs(angle - g.leader_view_angle) > 0.01 ? 12 : 18;
    const int mirror =
        dim_arc_factor(doc, index, sheet) < 1.0 && dim_arc_end_mode(doc, index, sheet) != 3;
    int side = 1;
    const int sign = dim_text_axes(doc, key, view, g.start, g.text_point, angle, &side);
    const double shift = (1.0 - 2.0 * dim_text_ratio(doc, index, sheet)) * g.radius;
    const double anchor[3] = {g.text_point.u + shift * math_cos_deg(g.text_direction), 0.0,
                              g.text_point.v + shift * math_sin_deg(g.text_direction)};
    dim_text_layout(doc, key, anchor, t.value.c_str(), t.raised, angle, 0.0, code, sign, -side,
                    mirror);

    double text_point[2], start[2];
    plane_of(g.text_point, text_point);
    plane_of(g.start, start);
    dim_line_with_gap(doc, key, text_point, start, 0.0);
    arrow(cache, 0, start, direction(start, text_point), s);
    return 0;
}
