// Dimension creation from two point references and a style block, and the
// automatic overall dimensions of a group of parts.
#include "dimensions/dimension_create.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "dimensions/dimension_accessors.h"
#include "foundation/degree_math.h"
#include "foundation/return_codes.h"
#include "model/drawing_units.h"
#include "model/geometry_tables.h"
#include "model/layers.h"
#include "model/part_table.h"

namespace {

double axis_coordinate(const Document& doc, const DimensionRef& ref, int axis) {
    double c[3] = {};
    doc_point(doc, 0, ref.point, &c[0], &c[1], &c[2]);
    return c[std::clamp(axis, 1, 3) - 1];
}

// Whether a dimension numbered above `start` of this plane and type already
// measures points at pos1 and pos2 along the axis. The two ends compare
// differently (<= and <) as they always have: a position exactly one
// tolerance off counts as equal for the first point only.
bool already_made(Document* doc, int type, int plane, int axis, double pos1, double pos2,
                  int start) {
    const int count = dim_count(doc, -1);
    for (int d = std::max(start, 0) + 1; d <= count; ++d) {
        if (dim_type(doc, d, 0) != type || dim_plane(doc, d, 0) != plane) continue;
        DimensionRef r1{}, r2{};
        dim_get_refs(doc, d, &r1, &r2, 0);
        if (std::fabs(pos1 - axis_coordinate(*doc, r1, axis)) <= geom_tolerance &&
            std::fabs(pos2 - axis_coordinate(*doc, r2, axis)) < geom_tolerance)
            return true;
    }
    return false;
}

// One extreme of the points seen along one axis: where, and the point.
struct Extreme {
    double at[3];   // the point's coordinates
    int point = 0;  // absolute point number; 0 until a point was seen
};

}  // namespace

int dim_create(Document* doc, int type, double value, int plane, int axis, DimensionRef ref1,
               DimensionRef ref2, double pos1, double pos2, int start, int in_object_units,
               DimensionStyle style) {
    if (already_made(doc, type, plane, axis, pos1, pos2, start)) return KV_OK;
    const int e = dim_add(doc);
    if (e < 1) return KV_FAIL;

    dim_set_ref3(doc, e, &ref1, &ref2, 0);
    dim_set_type(doc, e, type, 0);
    dim_set_plane(doc, e, plane, 0);
    dim_set_text_ratio(doc, e, 0.5, 0);
    // New dimensions go on the layer of the Document's dimension style, not
    // on the one of the style block the caller passes.
    const int layer = doc->dim_model.layer > 0 ? doc->dim_model.layer : doc_current_layer(*doc);
    dim_set_layer(doc, e, layer, 0);
    dim_set_refs(doc, e, &ref1, &ref2, 0);
    dim_set_line_distance(doc, e, value, 0);
    dim_set_decimals(doc, e, style.decimals, 0);
    dim_set_architectural(doc, e, style.architectural, 0);
    dim_set_text_pen(doc, e, style.text_pen, 0);
    dim_set_line_pen(doc, e, style.line_pen, 0);
    dim_set_extension_pen(doc, e, style.extension_pen, 0);
    dim_set_terminator_pen(doc, e, style.terminator_pen, 0);
    dim_set_text_height(
        doc, e, in_object_units ? style.text_height : unit_from_mm(*doc, style.text_height), 0);
    dim_set_text_width_ratio(doc, e, style.text_bzuh, 0);
    dim_set_text_position(doc, e, style.text_distance, style.position, in_object_units, 0);
    dim_set_extension_linetype(doc, e, style.extension_kind, 0);
    dim_set_terminator_kind(doc, e, style.terminator_kind, 0);
    dim_set_terminator_size(doc, e, style.terminator_size, 0);
    dim_set_font_name(doc, e, style.font_name, 0);
    dim_set_extension_lengths(doc, e, style.length_offset, style.length_offset,
                              style.length_offset_kind, 0);
    dim_set_in_object_units(doc, e, in_object_units, 0);
    return KV_OK;
}

int dim_auto_overall(Document* doc, int n, const int* parts, double xmin, double xmax, double ymin,
                     double ymax, double zmin, double zmax, int start, int in_object_units,
                     const DimensionStyle& style) {
    const double extent = std::max({xmax - xmin, ymax - ymin, zmax - zmin});
    const double offset = doc->settings.auto_mass_distance * extent;

    // The lowest and highest point along each axis; a later point replaces
    // the one kept only when strictly beyond it, so ties keep the first met.
    Extreme lo[3], hi[3];
    const int part_count = doc_part_count(*doc);
    for (int k = 1; parts && k <= n; ++k) {
        const int part = parts[k];
        if (part < 1 || part > part_count) continue;
        const int first = doc_part_first_point(*doc, part);
        const int last = doc_part_last_point(*doc, part);
        for (int p = std::max(first, 1); p <= last && p <= doc->points.count; ++p) {
            double c[3];
            doc_point(*doc, 0, p, &c[0], &c[1], &c[2]);
            for (int a = 0; a < 3; ++a) {
                if (lo[a].point == 0 || c[a] < lo[a].at[a]) lo[a] = Extreme{{c[0], c[1], c[2]}, p};
                if (hi[a].point == 0 || c[a] > hi[a].at[a]) hi[a] = Extreme{{c[0], c[1], c[2]}, p};
            }
        }
    }
    // Without a point there is nothing to measure between.
    if (lo[0].point == 0) return KV_OK;

    const double t = geom_tolerance;
    const bool has[3] = {hi[0].at[0] - lo[0].at[0] > t, hi[1].at[1] - lo[1].at[1] > t,
                         hi[2].at[2] - lo[2].at[2] > t};
    const double box_lo[3] = {xmin, ymin, zmin};

    // One dimension along `axis` (0-based) between its extremes.
    auto make = [&](int type, int plane, int axis, double value) {
        const DimensionRef r1{1, lo[axis].point, 0, 0, 0};
        const DimensionRef r2{1, hi[axis].point, 0, 0, 0};
        return dim_create(doc, type, value, plane, axis + 1, r1, r2, lo[axis].at[axis],
                          hi[axis].at[axis], start, in_object_units, style);
    };
    // Type 1 sets its line off along the plane's second axis, type 0 along
    // the first one backwards: both values put the line `offset` below the
    // box on the offset axis.
    auto below = [&](int axis, int off_axis) {
        return (box_lo[off_axis] - lo[axis].at[off_axis]) - offset;
    };
    struct Planned {
        int axis, off_axis, type, plane;
    };
    static constexpr Planned kPlan[] = {
        {0, 1, 1, 1}, {0, 2, 1, 2},                 // x
        {1, 0, 0, 1}, {1, 2, 1, 3}, {1, 2, 1, -3},  // y
        {2, 0, 0, 2}, {2, 1, 0, 3}, {2, 1, 0, -3},  // z
    };
    for (const Planned& p : kPlan) {
        if (!has[p.axis] || !has[p.off_axis]) continue;
        const double value = p.type == 1 ? below(p.axis, p.off_axis) : -below(p.axis, p.off_axis);
        if (make(p.type, p.plane, p.axis, value) == KV_FAIL) return KV_FAIL;
    }
    return KV_OK;
}
