// Picking and window selection of dimensions, and their highlight.
#include "dimensions/dimension_picking.h"

#include <algorithm>
#include <cmath>

#include "dimensions/dimension_accessors.h"
#include "dimensions/dimension_display.h"
#include "dimensions/dimension_geometry.h"
#include "dimensions/dimension_table.h"
#include "dimensions/display_builders.h"
#include "foundation/degree_math.h"
#include "foundation/geometry.h"
#include "foundation/grow_array.h"
#include "foundation/pick_records.h"
#include "input/pick_loops.h"
#include "input/services_used.h"
#include "model/layers.h"
#include "views/view_services.h"

namespace {

// The camera wins when the context has one; otherwise the context's own view is used.
const ViewTransform* transform_of(const PickContext* c) {
    return c->camera != nullptr ? c->camera : &c->view;
}

// Only types 0 to 18 are tested by picking, window selection and dim_first_pickable; records of
// any other type are skipped.
bool used_type(int type) {
    return type >= 0 && type <= 18;
}

// The key with only the index set. Every pick and window test here computes a dimension's geometry
// through it.
DimensionKey model_key(int index) {
    return DimensionKey{0, 0, index, 0};
}

// The pick's point carried onto the plane of the frame.
AnnotationPoint on_plane(Document* doc, const PickContext* c, const PlaneFrame& frame) {
    AnnotationPoint p{};
    dim_view_point_on_plane(doc, &p, c, &frame);
    return p;
}

bool both_or_any(double ax, double ay, double bx, double by, double x1, double y1, double x2,
                 double y2, int any) {
    const bool a = pick_point_in_box_2d(ax, ay, x1, y1, x2, y2) != 0;
    const bool b = pick_point_in_box_2d(bx, by, x1, y1, x2, y2) != 0;
    // any not 0 takes a dimension with one tested point inside; otherwise both must be inside.
    return any != 0 ? (a || b) : (a && b);
}

}  // namespace

// =============================================================================
// Pick
// =============================================================================

int dim_text_box_hit(Document* doc, int index, const PickContext* context,
                     const PlaneFrame* frame) {
    const DimensionDisplayCache* cache = dim_display_cache(doc, 0, index);
    // Without a display cache there is no text box to hit.
    if (cache == nullptr) return 0;
    // The bounds start from the first corner, so no sentinel values are needed. The strict
    // comparisons below make a point on an edge miss.
    double lo_u = cache->text_box[0][0], hi_u = lo_u;
    double lo_v = cache->text_box[0][1], hi_v = lo_v;
    for (const auto& c : cache->text_box) {
        lo_u = std::min(lo_u, c[0]);
        hi_u = std::max(hi_u, c[0]);
        lo_v = std::min(lo_v, c[1]);
        hi_v = std::max(hi_v, c[1]);
    }
    const AnnotationPoint p = on_plane(doc, context, *frame);
    return p.u > lo_u && p.u < hi_u && p.v > lo_v && p.v < hi_v ? 1 : 0;
}

int dim_pick_segment(const PickContext* context, double ax, double ay, double bx, double by) {
    const double x = context->snapped_x, y = context->snapped_y;
    const double d = geom_point_line_distance(x, y, 0.0, ax, ay, 0.0, bx, by, 0.0);
    if (d > context->pick_radius) return 0;
    const double length = std::hypot(bx - ax, by - ay);
    // The aperture test alone would accept the whole infinite line. With a = (0,0) and b = (10,0),
    // a pick at (12,0.1) is 12 from a, more than the length 10, so it misses.
    if (std::hypot(x - ax, y - ay) > length || std::hypot(x - bx, y - by) > length) return 0;
    return 1;
}

int dim_pick_linear(Document* doc, PickContext* context, int index) {
    PlaneFrame frame{};
    DimensionGeometry g{};
    // A non-zero result means the geometry could not be built, so the dimension cannot be hit.
    if (dim_linear_geometry(doc, model_key(index), transform_of(context), &frame, &g, 0, 0) != 0)
        return 0;
    if (dim_text_box_hit(doc, index, context, &frame)) return 1;
    return dim_pick_segment(context, g.line_start.view_x, g.line_start.view_y, g.line_end.view_x,
                            g.line_end.view_y);
}

int dim_pick_radial(Document* doc, PickContext* context, int index) {
    const ViewTransform* view = transform_of(context);
    PlaneFrame frame{};
    RadialGeometry g{};
    if (dim_radial_geometry(doc, index, view, &frame, &g) != 0) return 0;
    if (dim_text_box_hit(doc, index, context, &frame)) return 1;
    const double aperture = context->pick_radius;
    // Variants other than 2 hit near the centre or along the line from the start to the text
    // point.
    if (dim_arc_variant(doc, index, 0) != 2) {
        const double to_centre =
            std::hypot(context->snapped_x - g.centre.view_x, context->snapped_y - g.centre.view_y);
        if (to_centre < aperture) return 1;
        return dim_pick_segment(context, g.start.view_x, g.start.view_y, g.text_point.view_x,
                                g.text_point.view_y);
    }

    // An arc length: near the dimension's arc and within its sweep.
    double sweep = 0, s = 0, e = 0, text_angle = 0;
    const int r = dim_radial_arc(doc, index, view, &frame, &g, &sweep, &s, &e, &text_angle, 0);
    if (r < 0) return 0;
    const AnnotationPoint p = on_plane(doc, context, frame);
    const double du = p.u - g.centre.u, dv = p.v - g.centre.v;
    const double dist = std::hypot(du, dv);
    const double k = dim_arc_factor(doc, index, 0), radius = g.radius;
    const double h = std::fabs(dist - k * radius);
    // With h = |dist − k·radius|, this hits within the aperture of k·radius and also of
    // (k±1)·radius. For k = 1 and radius 10, distances 0, 10 and 20 all hit.
    if (!(aperture > h || aperture > std::fabs(h - radius))) return 0;
    const double alpha = math_atan2_deg(du, dv);
    // Unless r is 1, the arc runs from e to s, so the ends swap and the sweep is still measured
    // from its start.
    if (r != 1) std::swap(s, e);
    const double x = math_normalize_angle_deg(alpha - s);
    // The pick's angle from the start must lie within the sweep, widened by kDimPickArcSlack at
    // both ends.
    return x > -kDimPickArcSlack && math_normalize_angle_deg(e - s) + kDimPickArcSlack > x ? 1 : 0;
}

int dim_pick_angular(Document* doc, PickContext* context, int index) {
    PlaneFrame frame{};
    AngularGeometry g{};
    if (dim_angular_geometry(doc, index, transform_of(context), &frame, &g, 0) != 0) return 0;
    if (dim_text_box_hit(doc, index, context, &frame)) return 1;
    const double aperture = context->pick_radius;
    const AnnotationPoint p = on_plane(doc, context, frame);
    if (dim_angle_variant(doc, index, 0) == 10) {
        // The distance of two parallel edges: its line between the arc ends.
        const double d = geom_point_line_distance(context->snapped_x, context->snapped_y, 0.0,
                                                  g.arc_end1.view_x, g.arc_end1.view_y, 0.0,
                                                  g.arc_end2.view_x, g.arc_end2.view_y, 0.0);
        return d < aperture ? 1 : 0;
    }
    const double du = p.u - g.vertex.u, dv = p.v - g.vertex.v;
    // Outside the variant 10 case, the pick must lie within the aperture of the arc's circle
    // around the vertex.
    if (!(std::fabs(std::hypot(du, dv) - dim_arc_radius(doc, index, 0)) < aperture)) return 0;
    const double alpha = math_atan2_deg(du, dv);
    const double a1 = g.ray_angle1, a2 = g.ray_angle2, w = g.sweep;
    // Unswapped, the angle counted from the first ray must fall inside the sweep plus slack.
    if (!g.swapped) {
        const double x = math_normalize_angle_deg(alpha - a1);
        return x > -kDimPickArcSlack && x < w + kDimPickArcSlack ? 1 : 0;
    }
    // Swapped, the angle must not pass the first ray by more than the slack and must lie within
    // the sweep counted from the second ray.
    if (alpha > a1 + kDimPickArcSlack) return 0;
    return math_normalize_angle_deg(alpha - a2) < w + kDimPickArcSlack ? 1 : 0;
}

void dim_pick(Document* doc, PickContext* context, SnapResult* result) {
    // The loop counts down and each hit overwrites result->dimension, so the lowest-numbered hit
    // is what remains.
    for (int n = dim_count(doc, -1); n >= 1; --n) {
        if (!used_type(dim_type(doc, n, 0))) continue;
        if (!doc_layer_is_visible(*doc, dim_layer(doc, n, 0), 0, 0)) continue;
        // Only dimensions whose plane code equals the pane's view type can be hit.
        if (dim_plane(doc, n, 0) != context->view_type) continue;
        const int type = dim_type(doc, n, 0);
        const int hit = type == kDimAngular  ? dim_pick_angular(doc, context, n)
                        : type == kDimRadial ? dim_pick_radial(doc, context, n)
                                             : dim_pick_linear(doc, context, n);
        if (!hit) continue;
        result->flags |= kSnapDimensions;
        result->dimension = n;
    }
}

// =============================================================================
// Window selection
// =============================================================================

int dim_window_test_linear(Document* doc, int index, const ViewTransform* view, double x1,
                           double y1, double x2, double y2, int any) {
    PlaneFrame frame{};
    DimensionGeometry g{};
    if (dim_linear_geometry(doc, model_key(index), view, &frame, &g, 0, 0) != 0) return 0;
    return both_or_any(g.line_start.view_x, g.line_start.view_y, g.line_end.view_x,
                       g.line_end.view_y, x1, y1, x2, y2, any)
               ? 1
               : 0;
}

int dim_window_test_radial(Document* doc, int index, const ViewTransform* view, double x1,
                           double y1, double x2, double y2, int any) {
    PlaneFrame frame{};
    RadialGeometry g{};
    if (dim_radial_geometry(doc, index, view, &frame, &g) != 0) return 0;
    return both_or_any(g.start.view_x, g.start.view_y, g.text_point.view_x, g.text_point.view_y, x1,
                       y1, x2, y2, any)
               ? 1
               : 0;
}

int dim_window_test_angular(Document* doc, int index, const ViewTransform* view, double x1,
                            double y1, double x2, double y2, int any) {
    PlaneFrame frame{};
    AngularGeometry g{};
    if (dim_angular_geometry(doc, index, view, &frame, &g, 0) != 0) return 0;
    return both_or_any(g.arc_end1.view_x, g.arc_end1.view_y, g.arc_end2.view_x, g.arc_end2.view_y,
                       x1, y1, x2, y2, any)
               ? 1
               : 0;
}

int dim_window_select(Document* doc, const PickContext* context, IntList* list, double x1,
                      double y1, double x2, double y2, int any) {
    // With no dimension in use, nothing is redrawn and the result is 0.
    if (dim_used_count(doc) == 0) return 0;
    // The corners are ordered so the per-kind tests can take x1 ≤ x2 and y1 ≤ y2.
    if (x1 > x2) std::swap(x1, x2);
    if (y1 > y2) std::swap(y1, y2);
    const ViewTransform* view = transform_of(context);
    for (int n = 1; n <= dim_count(doc, -1); ++n) {
        const int type = dim_type(doc, n, 0);
        if (!used_type(type)) continue;
        if (!doc_layer_is_selectable(*doc, dim_layer(doc, n, 0))) continue;
        if (dim_plane(doc, n, 0) != context->view_type) continue;
        const int taken =
            type == kDimAngular  ? dim_window_test_angular(doc, n, view, x1, y1, x2, y2, any)
            : type == kDimRadial ? dim_window_test_radial(doc, n, view, x1, y1, x2, y2, any)
                                 : dim_window_test_linear(doc, n, view, x1, y1, x2, y2, any);
        // A dimension already in the list is neither added again nor re-highlighted.
        if (!taken || array_int_find(n, list) != 0) continue;
        // If the list cannot grow, selection stops; the views are still redrawn.
        if (array_int_append(n, list) < 0) break;
        dim_set_highlight(doc, n, 1);
    }
    return static_cast<int>(view_redraw_all(doc));
}

// =============================================================================
// Highlight
// =============================================================================

int dim_first_pickable(Document* doc) {
    for (int n = 1; n <= dim_count(doc, -1); ++n) {
        if (!used_type(dim_type(doc, n, 0))) continue;
        // Only the layer's changeability counts here, not its visibility.
        if (doc_layer_is_changeable(*doc, dim_layer(doc, n, 0))) return n;
    }
    return 0;
}

void dim_clear_highlight_all(Document* doc) {
    // Every record is cleared, including those of unused types.
    for (int n = dim_count(doc, -1); n >= 1; --n) dim_set_highlight(doc, n, 0);
}

void dim_deselect_list(Document* doc, const IntList* list) {
    // Lists are 1-based (items[1..count]). A null list or item array only redraws.
    for (int k = 1; list != nullptr && list->items != nullptr && k <= list->count; ++k)
        dim_set_highlight(doc, list->items[k], 0);
    view_redraw_all(doc);
    view_update_all();
}
