// The object snap (see snap_engine.h): the choice of tests from the
// snap-mode word, their fixed sequence, the grid and axis test, the
// direction gizmos and the two camera snaps.
#include "input/snap_engine.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "app/services_used.h"
#include "foundation/degree_math.h"
#include "foundation/geometry.h"
#include "input/point_services.h"
#include "input/services_used.h"
#include "input/snap_aux.h"
#include "input/snap_model.h"
#include "input/ucs.h"
#include "model/curves.h"
#include "model/document.h"
#include "model/lights.h"
#include "ogl2/plane_frame.h"
#include "ogl2/view_projection.h"
#include "ogl2/view_transform.h"
#include "views/view_commands.h"
#include "views/view_params.h"

namespace {

// Lengths, steps and squared lengths at or below this value count as zero throughout the file.
constexpr double tol = geom_tolerance;

// The bits whose tests look at objects; without any of them only the grid
// and axis test can apply.
constexpr uint64_t kObjectBits =
    kSnapPoints | kSnapEdges | kSnapEdgeCentres | kSnapAuxPoints | kSnapAuxCircleCentres |
    kSnapAuxLines | kSnapAuxCircles | kSnapObjectTests | kSnapAuxLineCrossing |
    kSnapAuxCircleCrossing | kSnapCurveControlPoints | kSnapDimensions | kSnapTexts | kSnapLeaders |
    kSnapLeaderEnds | kSnapGizmo | kSnapLights | kSnapLightFilter | kSnapViewingRay |
    kSnapScreenCorner | kSnapParallelEdges | kSnapCurveTangents | kSnapCurvePoints;
// The flags a grid, axis or tic hit sets. The grid fallback uses them to tell whether its first
// pass hit before it tries the second.
constexpr uint64_t kGridHitFlags = kSnapGridFallback | kSnapAxisTics | kSnapGrid;

// Result kinds and caption numbers the tests here write. kKindAuxCircle also decides whether the
// grid fallback may replace a hit that was already found.
constexpr int kKindGrid = 1, kCaptionGrid = 19600;
constexpr int kKindAxis = 6, kCaptionAxis = 19605;
constexpr int kKindTic = 8, kCaptionTic = 19607;
constexpr int kKindAuxLine = 9;
constexpr int kKindAuxCircle = 10;
constexpr int kKindGizmo = 17;
constexpr int kKindViewingRay = 20, kCaptionViewingRay = 24154, kCaptionEyeRay = 24157;
constexpr int kKindScreen = 21, kCaptionScreen = 24155;

// Filled by snap_gizmo_items_set and scanned in order by snap_directions. A hit reports its index
// plus one as gizmo_item.
std::vector<SnapGizmoItem> g_gizmos;

// The snapped fields of a context, to undo a hit that is thrown away.
struct Snapped {
    // The grid test resets these fields to the cursor before it measures, so a rejected attempt
    // needs this copy to put the earlier snap back.
    double x, y, s, t;
    Point3 world, ucs;
    explicit Snapped(const PickContext* c)
        : x(c->snapped_x),
          y(c->snapped_y),
          s(c->snapped_plane_s),
          t(c->snapped_plane_t),
          world(c->snapped),
          ucs(c->snapped_ucs) {}
    // Writes back all six fields together, so the view, plane, world and user-coordinate copies of
    // the point stay consistent.
    void restore(PickContext* c) const {
        c->snapped_x = x;
        c->snapped_y = y;
        c->snapped_plane_s = s;
        c->snapped_plane_t = t;
        c->snapped = world;
        c->snapped_ucs = ucs;
    }
};

// Switches the user coordinate system back on when the scope ends.
struct UcsOffWhileBuilding {
    // Switches the user coordinate system off only when it was on. The destructor then switches it
    // back on, so a system that was off stays off.
    Document* doc;
    bool was_on;
    UcsOffWhileBuilding(Document* d, bool on) : doc(d), was_on(on) {
        if (was_on) input_ucs_enabled(doc, 0);
    }
    ~UcsOffWhileBuilding() {
        if (was_on) input_ucs_enabled(doc, 1);
    }
    // Not copyable, so the system is switched back on exactly once.
    UcsOffWhileBuilding(const UcsOffWhileBuilding&) = delete;
    UcsOffWhileBuilding& operator=(const UcsOffWhileBuilding&) = delete;
};

// The context's own axes are used only when the first two are distinct values in 1..3; otherwise
// the view type supplies all three. For example, {1, 3, 2} is kept as it is, while {0, 0, 0} is
// replaced by geom_plane_axes.
void pane_axes(const PickContext* c, int* first, int* second, int* normal) {
    int a = c->plane_axes[0], b = c->plane_axes[1], n = c->plane_axes[2];
    if (a < 1 || a > 3 || b < 1 || b > 3 || a == b) geom_plane_axes(c->view_type, &a, &b, &n);
    *first = a;
    *second = b;
    *normal = n;
}

// Axis 1 answers x and 2 answers y; any other value answers z.
double component(const Point3& p, int axis) {
    return axis == 1 ? p.x : (axis == 2 ? p.y : p.z);
}

Point3 project(const ViewTransform* vt, const Point3& p) {
    Point3 v{};
    ogl2_camera_project_point(vt, &v, &p);
    return v;
}

// Stores a snapped world point: its user-coordinate copy, its view
// position, and the plane coordinates of the pane at the point's own depth.
void store_world(Document* doc, PickContext* c, const Point3& world) {
    // Sets all four copies of the point: world, user coordinates, view position, and the pane's
    // plane coordinates. The plane coordinates are computed at the depth the point has on the
    // pane's normal axis.
    const ViewTransform* vt = snap_context_transform(c);
    c->snapped = world;
    input_world_to_ucs_safe(*doc, &c->snapped_ucs, &world, 1);
    const Point3 v = project(vt, world);
    c->snapped_x = v.x;
    c->snapped_y = v.y;
    int a = 1, b = 2, n = 3;
    pane_axes(c, &a, &b, &n);
    ogl2_view_point_to_plane_coords(doc, c->view_type, vt, v.x, v.y, component(c->snapped_ucs, n),
                                    &c->snapped_plane_s, &c->snapped_plane_t);
}

// Rounds to the nearest multiple of step; a step at or below tol leaves v unchanged. For example,
// v = 7.4 with step 2 gives round(3.7) * 2 = 8.
double round_to(double v, double step) {
    return step > tol ? std::round(v / step) * step : v;
}

// The foot of (x, y) on the line a-b (parameter u) and the distance.
double line_distance(double ax, double ay, double bx, double by, double x, double y, double* u) {
    // Sets u to the projection parameter (0 at a, 1 at b) and returns the perpendicular distance,
    // cross product over length. For example, a = (0, 0), b = (2, 0) and the point (1, 3) give u =
    // 0.5 and a distance of 3. A degenerate line gives u = 0 and the distance to a.
    const double dx = bx - ax, dy = by - ay;
    const double len2 = dx * dx + dy * dy;
    if (len2 <= tol * tol) {
        *u = 0;
        return std::hypot(x - ax, y - ay);
    }
    *u = ((x - ax) * dx + (y - ay) * dy) / len2;
    return std::fabs((x - ax) * dy - (y - ay) * dx) / std::sqrt(len2);
}

// The distance to the segment itself: a foot before a or past b is replaced by the distance to
// that end point.
double segment_distance(double ax, double ay, double bx, double by, double x, double y) {
    double u = 0;
    const double d = line_distance(ax, ay, bx, by, x, y, &u);
    if (u < 0) return std::hypot(x - ax, y - ay);
    if (u > 1) return std::hypot(x - bx, y - by);
    return d;
}

// Eye coordinates (x, y, depth along the view) of a world point, and of a
// world direction.
Point3 to_eye(const ViewTransform* vt, const Point3& p, bool point) {
    // Uses the model-view matrix with its translation in m[12..14]. A direction (w = 0) drops the
    // translation. The depth is negated, so points in front of the camera get a positive third
    // value; the near-depth test in snap_aux_line_view_distance relies on that sign.
    const double* m = vt->model_view.m;
    const double w = point ? 1.0 : 0.0;
    return {m[0] * p.x + m[4] * p.y + m[8] * p.z + w * m[12],
            m[1] * p.x + m[5] * p.y + m[9] * p.z + w * m[13],
            -(m[2] * p.x + m[6] * p.y + m[10] * p.z + w * m[14])};
}

}  // namespace

// =============================================================================
// Choice and sequence
// =============================================================================

void snap_find(Document* doc, PickContext* context, SnapResult* result,
               PointInputSettings* settings, PickState* state) {
    // Without a document, context or result nothing runs, and the result is left untouched.
    if (doc == nullptr || context == nullptr || result == nullptr) return;
    const int ucs_on = input_ucs_enabled(doc, -1) == 1 ? 1 : 0;
    const uint64_t mode = state != nullptr ? state->snap_mode : 0;
    // An include list with entries restricts the snap to some parts. In that case every grid,
    // gizmo and fallback switch below stays off.
    const bool all_parts = state == nullptr || state->include.count < 1;
    const bool grid_shown = ui2_view_grid(-1, 0) != 0;
    // The grid bit counts only while the grid is shown; the fallback bit counts on its own.
    const bool grid_word = ((mode & kSnapGrid) && grid_shown) || (mode & kSnapGridFallback);

    // With no object bit, a run with all parts is grid-only. With restricted parts every switch is
    // 0, so of the sequence only snap_objects, which runs on any miss, is left.
    if ((mode & kObjectBits) == 0 && grid_word) {
        snap_run_tests(doc, context, result, settings, state, ucs_on, all_parts ? 1 : 0, 0, 0, 0, 0,
                       0, 0, 0, nullptr, 0);
        return;
    }
    const bool no_grid_first = state != nullptr && state->no_grid_first != 0;
    // The grid or tics are tried before the objects unless the state asks for no grid first. Tics
    // count only while the document's axis-tic setting is on.
    const int grid_first = all_parts && !no_grid_first &&
                           (((mode & kSnapGrid) && grid_shown) ||
                            ((mode & kSnapAxisTics) && doc->settings.snap_axtic != 0));
    const int directions = all_parts && (mode & kSnapGizmo) && doc_gizmo_enabled(doc, -1) != 0;
    const int edges = (mode & (kSnapEdges | kSnapParallelEdges)) != 0;
    const int edge_centres = (mode & kSnapEdgeCentres) != 0;
    // What the solid display hides Alt shows, and the other way round.
    const bool faces_seen =
        doc->faces.count >= 1 && ((ui2_view_solid(-1, 0) != 0) != (context->alt != 0));
    const int face_centres = faces_seen && (mode & kSnapFaceCentres);
    const int faces = faces_seen && (mode & kSnapFaces);
    const int grid_fallback = all_parts && grid_word;
    snap_run_tests(doc, context, result, settings, state, ucs_on, 0, grid_first, directions, edges,
                   edge_centres, face_centres, faces, grid_fallback, nullptr, 0);
}

int snap_run_tests(Document* doc, PickContext* context, SnapResult* result,
                   PointInputSettings* settings, PickState* state, int ucs_on, int grid_only,
                   int grid_first, int directions, int edges, int edge_centres, int face_centres,
                   int faces, int grid_fallback, const PlotViewport* viewport, int viewport_flags) {
    // 1. The transform of the tests: with the user coordinate system on, one
    // of the world's axes for the pane's camera and window.
    ViewTransform built{};
    // The transform the tests measure with. It starts as the context's transform and is replaced
    // below when the user coordinate system is on.
    const ViewTransform* vt = snap_context_transform(context);
    // Rebuilds the pane's camera with the user coordinate system off, keeping the same pitch, yaw,
    // perspective and window. The guard switches the system back on when this block ends, and
    // `built` stays alive for the tests.
    if (ucs_on) {
        const UcsOffWhileBuilding off(doc, true);
        ogl2_camera_for_view_type_window(doc, &built, context->view_type, context->pitch,
                                         context->yaw, context->perspective, vt->x0, vt->x1, vt->y0,
                                         vt->y1);
        vt = &built;
    }

    // 2. Nothing to look for.
    *result = SnapResult{};
    const uint64_t mode = state != nullptr ? state->snap_mode : 0;
    // Runs only if some low 32-bit mode bit or the group-reference bit is set.
    if ((mode & 0xFFFFFFFFu) == 0 && (mode & kSnapGroupRefPoints) == 0) return 0;
    const int tic_flag = (mode & kSnapAxisTics) != 0 ? 1 : 0;

    // 3. Grid only.
    if (grid_only) return snap_grid_axes(doc, context, result, settings, state, vt, 0, tic_flag);

    // 4 to 10, each while nothing was found.
    if (grid_first) snap_grid_axes(doc, context, result, settings, state, vt, -1, tic_flag);
    // Each following test runs only while no earlier one set a kind, so this order is the order of
    // precedence.
    if (directions && result->kind == 0) snap_directions(doc, context, result, settings, state);
    if (result->kind == 0)
        snap_objects(doc, context, vt, result, settings, state, viewport, viewport_flags);
    if ((edges || edge_centres) && result->kind == 0)
        snap_body_edges(doc, context, result, settings, state, viewport, viewport_flags);
    if (face_centres && result->kind == 0)
        snap_face_centre(doc, context, result, settings, state, viewport, viewport_flags);
    if (faces && result->kind == 0)
        snap_face(doc, context, result, settings, state, viewport, viewport_flags);
    // (0x20000000 asks a hook of the main frame that never snaps.)

    // 11. The grid fallback, after nothing or after an auxiliary circle.
    if (!grid_fallback || (result->kind != 0 && result->kind != kKindAuxCircle)) return 0;
    const bool over_circle = result->kind == kKindAuxCircle;
    const Snapped before(context);
    SnapResult grid = *result;
    // Starts from the circle's result with its kind, caption, circle flags and index cleared, so
    // the grid test can hit on its own. Other flags carry over.
    if (over_circle) {
        grid.kind = 0;
        grid.caption = 0;
        grid.flags &= ~(kSnapAuxCircles | kSnapObjectTests);
        grid.aux_circle = 0;
    }
    const bool no_grid_first = state != nullptr && state->no_grid_first != 0;
    // Mode 1 leaves out the raster grid but accepts a plain axis point. With no_grid_first, a mode
    // -1 pass runs first, and mode 1 runs only if that pass set none of the grid flags.
    if (!no_grid_first) {
        snap_grid_axes(doc, context, &grid, settings, state, vt, 1, tic_flag);
    } else {
        snap_grid_axes(doc, context, &grid, settings, state, vt, -1, tic_flag);
        if ((grid.flags & kGridHitFlags) == 0)
            snap_grid_axes(doc, context, &grid, settings, state, vt, 1, tic_flag);
    }
    // The grid test moved the snapped fields to the cursor, so a kept circle hit needs its point
    // restored.
    if (over_circle && grid.kind == 0) {
        // Only a grid, axis or tic hit replaces the circle.
        before.restore(context);
        return 0;
    }
    *result = grid;
    return 0;
}

void snap_objects(Document* doc, PickContext* context, const ViewTransform* /*transform*/,
                  SnapResult* result, PointInputSettings* settings, PickState* state,
                  const PlotViewport* viewport, int flags) {
    const uint64_t m = state != nullptr ? state->snap_mode : 0;
    const uint64_t hint_points = kSnapAuxPoints | kSnapAuxCircleCentres;
    // The hint points run first, while either hint-point bit is set.
    if (m & hint_points) snap_aux_points(doc, context, state, result);
    if (result->kind == 0 &&
        (m & (kSnapCurveControlPoints | kSnapCurveTangents | kSnapCurvePoints)) &&
        doc->curves_shown != 0 && doc->curves.count >= 1)
        doc_curves_snap(doc, context, state, result, nullptr);
    if (result->kind == 0 && (m & kSnapTexts)) text2d_snap(doc, context, result, state);
    if (result->kind == 0 && (m & (kSnapLeaders | kSnapLeaderEnds)))
        text2d_snap_points(doc, context, result, state);
    if (result->kind == 0 && (m & (kSnapLights | kSnapLightFilter)))
        doc_lights_snap(doc, context, result, state);
    // A dimension under the cursor is noted, not snapped to.
    if (result->kind == 0 && (m & kSnapDimensions)) dim_pick(doc, context, result);
    if (result->kind == 0)
        snap_points_of_parts(doc, context, result, settings, state, viewport, flags);

    if (result->kind == 0 && (m & (hint_points | kSnapAuxLines))) {
        const Snapped before(context);
        snap_aux_nearest_line(doc, context, state, result, 1);
        // Under the hint-point bits, a line hit may move on to its crossing with the nearest model
        // edge. That changes the kind to 7, so the undo below no longer applies.
        if ((m & hint_points) && (result->flags & kSnapAuxLines))
            snap_aux_line_edge_crossing(doc, context, state, result);
        // A bare line hit found only because of the hint-point bits is undone, and the context
        // gets its earlier point back.
        if ((m & kSnapAuxLines) == 0 && result->kind == kKindAuxLine) {
            // A line alone is no result unless the command asked for lines.
            result->kind = 0;
            result->caption = 0;
            result->flags &= ~kSnapAuxLines;
            result->aux_line = 0;
            before.restore(context);
        }
    }
    if (result->kind == 0 && (m & (hint_points | kSnapAuxCircles | kSnapAuxCircleCrossing)))
        snap_aux_nearest_circle(doc, context, state, result);
    // Tests the circle flag rather than the kind, so it acts on a circle hit from the line above.
    if ((m & hint_points) && (result->flags & kSnapAuxCircles))
        snap_aux_circle_edge_crossing(doc, context, state, result);
    // With the line bit set, lines from 3 on, past the two reset lines, get one more try after the
    // circles.
    if (result->kind == 0 && (m & kSnapAuxLines))
        snap_aux_nearest_line(doc, context, state, result, 3);
}

// =============================================================================
// Grid, axes and tics
// =============================================================================

int snap_grid_axes(Document* doc, PickContext* c, SnapResult* result, PointInputSettings* settings,
                   PickState* state, const ViewTransform* vt, int mode, int tic_flag) {
    // The tic step is a nice value for one twelfth of the larger window span.
    const double step =
        view_nice_step(std::max(std::fabs(vt->x1 - vt->x0) / 12, std::fabs(vt->y1 - vt->y0) / 12));
    double aperture = c->pick_radius;
    // From here on a miss leaves the cursor as the snapped point. That is why callers that keep an
    // earlier hit must restore it.
    c->snapped_x = c->cursor_x;
    c->snapped_y = c->cursor_y;
    c->snapped_plane_s = c->cursor_plane_s;
    c->snapped_plane_t = c->cursor_plane_t;

    const int type = c->view_type;
    const double depth = snap_depth(settings);
    // Standard views (-3..3) take the cursor's view coordinates as plane coordinates. Other views
    // turn the cursor into user x and y at the snap depth.
    double e = c->cursor_x, s = c->cursor_y;
    if (type < -3 || type > 3) {
        Point3 w{}, u{};
        ogl2_view_point_to_model_at_depth(*doc, type, vt, c->cursor_x, c->cursor_y, depth, &w);
        input_world_to_ucs(*doc, &u, &w, 1);
        e = u.x;
        s = u.y;
    }
    // When the state works on a plane and the depth is off it by more than the aperture, no grid,
    // axis or tic is offered.
    if (state != nullptr && state->plane_mode != 0 && std::fabs(depth) > aperture) return 1;
    int a1 = 1, a2 = 2, n = 3;
    pane_axes(c, &a1, &a2, &n);
    // Grid spacing of the pane's two in-plane axes, taken from the 1-based axes.
    const double gx = doc->grid_spacing[a1 - 1], gy = doc->grid_spacing[a2 - 1];
    const bool grid_shown = ui2_view_grid(-1, 0) != 0;

    // Negative view types mirror the first plane coordinate before the point is stored.
    auto store = [&](double p, double q) {
        if (type >= -3 && type <= -1) p = -p;
        snap_set_result_point(doc, c, vt, p, q);
    };
    auto mark = [&](int kind, int caption, uint64_t flags) {
        result->kind = kind;
        result->caption = caption;
        result->flags |= flags;
    };

    // In perspective only the four corners of the grid cell around the cursor are candidates. Each
    // must lie within the aperture on both view axes (a square, not a circle). For example, e =
    // 7.3 with gx = 2 gives the corners at x = 6 and x = 8.
    if (vt->kind != kViewOrthographic) {
        // Perspective: the grid corners around the pointer, while the grid is shown.
        if (!grid_shown || !(gx > tol) || !(gy > tol)) return 1;
        const double lo_x = std::floor(e / gx) * gx, hi_x = std::ceil(e / gx) * gx;
        const double lo_y = std::floor(s / gy) * gy, hi_y = std::ceil(s / gy) * gy;
        const double corners[4][2] = {{lo_x, lo_y}, {hi_x, lo_y}, {hi_x, hi_y}, {lo_x, hi_y}};
        for (const auto& k : corners) {
            Point3 u{}, w{};
            ogl2_view_type_axes_permute(type, k[0], k[1], 0.0, &u.x, &u.y, &u.z);
            input_ucs_to_world(*doc, &w, &u, 1);
            const Point3 v = project(vt, w);
            if (std::fabs(v.x - c->cursor_x) < aperture &&
                std::fabs(v.y - c->cursor_y) < aperture) {
                mark(kKindGrid, kCaptionGrid, kSnapGrid);
                snap_set_result_point(doc, c, vt, k[0], k[1]);
                return 0;
            }
        }
        return 1;
    }

    // The factor reduces to sin(pitch), because cos² + sin² of the yaw is 1. For example, a pitch
    // of 30 degrees gives 0.5 and doubles the aperture; near zero the aperture stays as it is.
    if (type == 5) {
        // The axonometry foreshortens the plane by the sine of its pitch.
        const double a = c->pitch, b = c->yaw;
        const double f = math_sin_deg(a) * math_cos_deg(b) * math_cos_deg(b) +
                         math_sin_deg(a) * math_sin_deg(b) * math_sin_deg(b);
        if (std::fabs(f) > 1e-8) aperture /= std::fabs(f);
    }

    // The raster grid applies unless the mode is 1, and it needs the document setting, the grid
    // shown and a nonzero first spacing. It rounds to the nearest grid point. For example, (7.3,
    // 4.9) with spacing 2 becomes (8, 4), about 1.14 away. With an aperture of 1 that is a miss,
    // and no axis is tried.
    if (mode != 1 && doc->settings.snap_raster != 0 && grid_shown && doc->grid_spacing[0] != 0.0) {
        const double ge = round_to(e, gx), gs = round_to(s, gy);
        if (std::hypot(ge - e, gs - s) > aperture) return 1;
        mark(kKindGrid, kCaptionGrid, kSnapGrid);
        store(ge, gs);
        return 0;
    }

    // Tic hits need both the caller's tic flag and the document's axis-tic setting.
    const bool tics = tic_flag != 0 && doc->settings.snap_axtic != 0;
    // The cursor near the line where one coordinate is 0 (`along` is the
    // other): the origin, a tic, or a point on the axis.
    auto near_axis = [&](double across, double along, bool first_is_zero) {
        auto put = [&](double v) {
            if (first_is_zero) {
                store(0.0, v);
            } else {
                store(v, 0.0);
            }
        };
        if (std::fabs(along) < aperture && tics) {
            mark(kKindTic, kCaptionTic, kSnapAxisTics | kSnapGridFallback);
            store(0.0, 0.0);
            return 0;
        }
        // For example, step 10, along 23 and across 0.5 give t = 20 and a distance of hypot(0.5,
        // -3), about 3.04.
        const double t = round_to(along, step);
        if (std::hypot(across, t - along) <= aperture) {
            // Without tics the point still moves onto the tic, but no kind or flag is set.
            if (tics) mark(kKindTic, kCaptionTic, kSnapAxisTics | kSnapGridFallback);
            put(t);
            return 0;
        }
        if (mode == -1) return 1;
        if (tics) mark(kKindAxis, kCaptionAxis, kSnapGridFallback);
        put(along);
        return 0;
    };
    // The line where e is 0 is checked first, so near the origin it wins.
    if (std::fabs(e) < aperture) return near_axis(e, s, true);
    if (std::fabs(s) < aperture) return near_axis(s, e, false);
    return 1;
}

void snap_set_result_point(Document* doc, PickContext* context, const ViewTransform* transform,
                           double s, double t) {
    // Without a camera under the pointer the context keeps its snapped fields.
    if (context->view_type == 0) return;
    context->snapped_plane_s = s;
    context->snapped_plane_t = t;
    Point3 u{};
    // s and t are plane coordinates with a third coordinate of 0. They are permuted into user
    // coordinates, then turned into world coordinates and the view position.
    ogl2_view_type_axes_permute(context->view_type, s, t, 0.0, &u.x, &u.y, &u.z);
    context->snapped_ucs = u;
    input_ucs_to_world(*doc, &context->snapped, &u, 1);
    const Point3 v = project(transform, context->snapped);
    context->snapped_x = v.x;
    context->snapped_y = v.y;
}

// =============================================================================
// Auxiliary-line distance
// =============================================================================

int snap_aux_line_view_distance(Document* doc, const PickContext* context, const double point[2],
                                double angle, double* distance) {
    const ViewTransform* vt = snap_context_transform(context);
    int a = 1, b = 2, n = 3;
    pane_axes(context, &a, &b, &n);
    // Builds the line's point and unit direction on the pane's two in-plane axes of the user
    // coordinates, with the normal component 0.
    Point3 pu{0, 0, 0}, du{0, 0, 0};
    auto set = [](Point3& p, int axis, double v) {
        (axis == 1 ? p.x : (axis == 2 ? p.y : p.z)) = v;
    };
    set(pu, a, point[0]);
    set(pu, b, point[1]);
    set(du, a, math_cos_deg(angle));
    set(du, b, math_sin_deg(angle));
    Point3 pw{}, dw{};
    input_ucs_to_world(*doc, &pw, &pu, 1);
    input_ucs_to_world(*doc, &dw, &du, 0);
    const Point3 p = to_eye(vt, pw, true);
    Point3 d = to_eye(vt, dw, false);
    const double x = context->cursor_x, y = context->cursor_y;
    double u = 0;

    // Orthographic: the distance from the cursor to the infinite image line through p along d.
    if (vt->kind == kViewOrthographic) {
        *distance = line_distance(p.x, p.y, p.x + d.x, p.y + d.y, x, y, &u);
        return 0;
    }
    const double near_depth = vt->near_depth;
    // A line parallel to the view plane keeps one depth: it is scaled by 1/depth, and it is
    // rejected with -1 when it lies nearer than the near depth.
    if (std::fabs(d.z) <= tol) {
        // Parallel to the view plane: a line at one depth.
        if (p.z < near_depth) return -1;
        *distance =
            line_distance(p.x / p.z, p.y / p.z, (p.x + d.x) / p.z, (p.y + d.y) / p.z, x, y, &u);
        return 0;
    }
    // After this flip the direction points to larger depth, so the vanishing point lies ahead.
    if (d.z < 0) d = {-d.x, -d.y, -d.z};  // away from the viewer
    // From its projection at the near distance to its vanishing point.
    const double k = (near_depth - p.z) / d.z;
    const Point3 q{p.x + k * d.x, p.y + k * d.y, near_depth};
    const double qx = q.x / near_depth, qy = q.y / near_depth;
    const double vx = d.x / d.z, vy = d.y / d.z;
    *distance = segment_distance(qx, qy, vx, vy, x, y);
    return 0;
}

// =============================================================================
// Directions and camera snaps
// =============================================================================

void snap_gizmo_items_set(const SnapGizmoItem* items, int count) {
    // Copies the items; a negative count gives an empty list.
    g_gizmos.assign(items, items + std::max(count, 0));
}

// The arrow length is indexed by the view kind 1..4. A kind outside that range, a zero length, or
// a foot before the base or past the tip gives -1. For example, base (0, 0), angle 0, length 10
// and cursor (4, 1) give the foot (4, 0) and a distance of 1.
double snap_gizmo_arrow_distance(const SnapGizmoItem* item, int view_kind, const double base[2],
                                 double angle, double x, double y, double foot[2]) {
    if (view_kind < 1 || view_kind > 4) return -1;
    const double length = item->arrow_length[view_kind];
    if (!(length > tol)) return -1;
    const double c = math_cos_deg(angle), s = math_sin_deg(angle);
    const double along = (x - base[0]) * c + (y - base[1]) * s;
    if (along < 0 || along > length) return -1;
    foot[0] = base[0] + along * c;
    foot[1] = base[1] + along * s;
    return std::fabs(-(x - base[0]) * s + (y - base[1]) * c);
}

void snap_directions(Document* doc, PickContext* context, SnapResult* result,
                     PointInputSettings* settings, PickState* state) {
    const int type = context->view_type;
    if (type == 0) return;  // no camera under the pointer
    // Standard views use their own number; every other view is kind 4.
    const int kind = std::abs(type) <= 3 ? std::abs(type) : 4;
    const ViewTransform* vt = snap_context_transform(context);
    const double x = context->cursor_x, y = context->cursor_y;
    int a1 = 1, a2 = 2, n = 3;
    pane_axes(context, &a1, &a2, &n);

    // The first item with any hit wins, and the function returns at once.
    for (int i = 0; i < static_cast<int>(g_gizmos.size()); ++i) {
        const SnapGizmoItem& item = g_gizmos[static_cast<size_t>(i)];
        const double t = item.arrow_length[kind];
        // Both limits scale with the arrow length of the view kind. For example, an arrow length
        // of 10 gives 1.5 around the centre and 2 across an arrow.
        const double centre_limit = 0.15 * t, arrow_limit = 0.2 * t;
        double base[2];
        int element = 0, caption = 0;
        Point3 snapped = item.position;
        double foot[2] = {0, 0};
        auto near_arrow = [&](double angle) {
            const double d = snap_gizmo_arrow_distance(&item, kind, base, angle, x, y, foot);
            return d >= 0 && d <= arrow_limit;
        };
        // The projected direction of a world axis from the item.
        auto axis_angle = [&](int axis) {
            Point3 tip = item.position;
            (axis == 1 ? tip.x : (axis == 2 ? tip.y : tip.z)) += 1.0;
            const Point3 p0 = project(vt, item.position), p1 = project(vt, tip);
            return math_atan2_deg(p1.x - p0.x, p1.y - p0.y);
        };
        // Items on the plane are measured in the pane's plane coordinates (mirrored for negative
        // types). The centre is tried first, then the arrows at 0 and 90 degrees.
        if (item.on_plane) {
            const bool standard = std::abs(type) <= 3;
            base[0] = standard ? component(item.position, a1) : item.position.x;
            base[1] = standard ? component(item.position, a2) : item.position.y;
            if (type < 0) base[0] = -base[0];
            if (std::hypot(x - base[0], y - base[1]) <= centre_limit) {
                element = 5, caption = 14617;
            } else if (near_arrow(0.0)) {
                element = 2, caption = 11852;
            } else if (near_arrow(90.0)) {
                element = 3, caption = 11853;
            }
        } else {
            const Point3 v = project(vt, item.position);
            base[0] = v.x;
            base[1] = v.y;
            const bool at_centre = std::hypot(x - base[0], y - base[1]) <= centre_limit;
            // Centre element, then the arrows of the view kind (axis, element, caption).
            struct Arrow {
                int axis, element, caption;
            };
            int centre = 5, centre_caption = 18654;
            std::vector<Arrow> arrows;
            // Each standard kind offers its own centre element and the arrows of two world axes;
            // kind 4 offers all three arrows.
            switch (kind) {
                case 1:
                    arrows = {{1, 2, 18651}, {2, 3, 18652}};
                    break;
                case 2:
                    centre = 6, centre_caption = 18656;
                    arrows = {{1, 2, 18651}, {3, 4, 18653}};
                    break;
                case 3:
                    centre = 7, centre_caption = 18657;
                    arrows = {{2, 3, 18652}, {3, 4, 18653}};
                    break;
                default:
                    arrows = {{1, 2, 18651}, {2, 3, 18652}, {3, 4, 18653}};
                    break;
            }
            if (at_centre) {
                element = centre, caption = centre_caption;
            } else {
                for (const Arrow& arrow : arrows) {
                    if (!near_arrow(axis_angle(arrow.axis))) continue;
                    element = arrow.element, caption = arrow.caption;
                    // Only the z arrow of kind 4 moves the point. It rises by the view length from
                    // base to foot over the view length of one world unit; for example, 30 over 15
                    // raises z by 2. Other arrows snap to the item's position.
                    if (kind == 4 && arrow.axis == 3) {
                        // Along the z arrow to the cursor's height.
                        Point3 tip = item.position;
                        tip.z += 1.0;
                        const Point3 p0 = project(vt, item.position), p1 = project(vt, tip);
                        const double unit = std::hypot(p1.x - p0.x, p1.y - p0.y);
                        if (unit > tol)
                            snapped.z += std::hypot(foot[0] - base[0], foot[1] - base[1]) / unit;
                    }
                    break;
                }
            }
        }
        if (element == 0) continue;
        result->kind = kKindGizmo;
        result->caption = caption;
        result->flags |= kSnapGizmo;
        result->element_code = element;
        result->gizmo_item = i + 1;
        result->sub_kind = item.marker;
        store_world(doc, context, snapped);
        // The depth of a later input becomes the snapped point's coordinate on the pane's normal
        // axis.
        if (settings != nullptr) settings->depth = component(context->snapped_ucs, n);
        return;
    }
    const uint64_t mode = state != nullptr ? state->snap_mode : 0;
    // The viewing ray is tried only when no gizmo item hit and its bit is set; the screen corners
    // only when the ray misses.
    if ((mode & kSnapViewingRay) == 0) return;
    if (snap_viewing_ray(doc, context, result, state) != 0) snap_screen(doc, context, result);
}

int snap_viewing_ray(Document* doc, PickContext* context, SnapResult* result, PickState*) {
    const ViewTransform* vt = snap_context_transform(context);
    Point3 eye{}, target{};
    view_params_eye(*doc, &eye.x, &eye.y, &eye.z);
    view_params_target(*doc, &target.x, &target.y, &target.z);
    const Point3 ve = project(vt, eye), vtg = project(vt, target);
    const double dx = vtg.x - ve.x, dy = vtg.y - ve.y;
    const double span = std::hypot(dx, dy);
    // When the eye and target project onto one spot, the ray has no direction on screen, so it is
    // a miss.
    if (span <= tol) return 1;
    double u = 0;
    const double d =
        line_distance(ve.x, ve.y, vtg.x, vtg.y, context->cursor_x, context->cursor_y, &u);
    // Written as a negated comparison, so a NaN distance also misses.
    if (!(d < context->pick_radius)) return 1;
    // Along the ray from the eye (within 5 degrees of its direction; with
    // the foot on the line that means ahead of the eye), at most 1.05 times
    // as far as the target.
    const double fx = u * dx, fy = u * dy;
    if (std::hypot(fx, fy) > tol) {
        double diff = std::fabs(math_atan2_deg(fx, fy) - math_atan2_deg(dx, dy));
        diff = std::fmod(diff, 360.0);
        if (std::min(diff, 360.0 - diff) > 5.0) return 1;
    }
    if (u > 1.05) return 1;
    // The screen parameter u is applied to the 3D segment from the eye to the target.
    const Point3 world{eye.x + u * (target.x - eye.x), eye.y + u * (target.y - eye.y),
                       eye.z + u * (target.z - eye.z)};
    const double reach =
        std::sqrt((world.x - eye.x) * (world.x - eye.x) + (world.y - eye.y) * (world.y - eye.y) +
                  (world.z - eye.z) * (world.z - eye.z));
    // A point no farther from the eye than the view distance gets the eye-ray caption and element
    // 14; otherwise it gets element 12.
    const bool eye_side = view_params_distance(*doc) >= reach;
    result->kind = kKindViewingRay;
    result->caption = eye_side ? kCaptionEyeRay : kCaptionViewingRay;
    result->element_code = eye_side ? 14 : 12;
    result->flags |= kSnapViewingRay;
    store_world(doc, context, world);
    return 0;
}

int snap_screen(Document* doc, PickContext* context, SnapResult* result) {
    const ViewTransform* vt = snap_context_transform(context);
    const ViewParams* block = view_camera_block(doc);
    // Without a camera block there are no corners to test.
    if (block == nullptr) return 1;
    // Of the four corners, the nearest one strictly inside the pick radius wins.
    double best = context->pick_radius;
    int found = -1;
    Point3 at{};
    for (int k = 0; k < 4; ++k) {
        const Point3 corner{block->corners[k][0], block->corners[k][1], block->corners[k][2]};
        const Point3 v = project(vt, corner);
        const double d = std::hypot(v.x - context->cursor_x, v.y - context->cursor_y);
        if (d < best) {
            best = d;
            found = k;
            at = v;
        }
    }
    if (found < 0) return 1;
    double focus[3];
    view_params_focus_point(*doc, focus);
    // The world point is the camera's focus point, but the view position is overwritten with the
    // corner's projection, so the marker sits on the corner.
    store_world(doc, context, {focus[0], focus[1], focus[2]});
    context->snapped_x = at.x;
    context->snapped_y = at.y;
    result->kind = kKindScreen;
    result->caption = kCaptionScreen;
    result->flags |= kSnapScreenCorner;
    result->element_code = 13;
    result->screen_corner = found;
    return 0;
}
