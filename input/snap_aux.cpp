// Auxiliary construction geometry (see snap_aux.h): the Document's hint
// tables, their side-file block and extents, their snap tests, the
// reference the angle measuring takes from a snap, and the transient lists.
#include "input/snap_aux.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "app/services_used.h"
#include "input/services_used.h"
#include "foundation/degree_math.h"
#include "foundation/geometry.h"
#include "input/selection_set.h"
#include "input/snap_engine.h"
#include "input/snap_model.h"
#include "input/ucs.h"
#include "model/geometry_tables.h"
#include "model/pens.h"
#include "model/services_used.h"
#include "ogl2/view_projection.h"
#include "ogl2/view_transform.h"
#include "projectfile/services_used.h"
#include "views/overlay_state.h"
#include "views/view_services.h"

namespace {

constexpr double tol = geom_tolerance;
constexpr int kLineCapacity = 1000;
// Pen number given to doc_overlay_pen for a hint that stores pen 0 and for every line but the
// first after a reset.
constexpr int kDefaultHintPen = 38;
// Pen number tried for the first line after a reset; it is used only when doc_overlay_pen maps it
// into 1..50.
constexpr int kFirstLinePen = 37;

// The kind goes into result->kind and the number into result->caption for each hint snap; a point
// snap and both crossing snaps report as an auxiliary point.
constexpr int kKindAuxPoint = 7, kCaptionAuxPoint = 19606;
constexpr int kKindAuxLine = 9, kCaptionAuxLine = 19608;
constexpr int kKindAuxCircle = 10, kCaptionAuxCircle = 19609;

// Pending points of a taken reference.
constexpr int kPendingKind = 3;
// Size passed with kPendingKind to view_pending_points_add for the point-like references
// snap_aux_take_reference takes.
constexpr double kPendingSize = 1.5;
constexpr int kPendingPen = 37;

// ---- transient lists ----
constexpr int kTempRoom = 5;
// Held 0-based and read 1-based through snap_aux_temp_line_get; the count never exceeds kTempRoom.
AuxTempLine g_temp_lines[kTempRoom];
int g_temp_line_count = 0;
double g_temp_points[kTempRoom][2];
int g_temp_point_count = 0;
// The auxiliary lines (positive numbers) and circles (negative numbers) that
// snap_aux_take_reference marked, in the order taken; items are read 1-based.
IntList g_marked{};
const AuxPathElement* g_path = nullptr;  // no command of the viewer builds a hint path
int g_path_count = 0;

// Used for the point and int list counts, whose tables have fixed room; for example n = 7 with
// room 5 stores 5, and n = -3 stores 0.
int clamp_count(int n, int room) {
    return std::clamp(n, 0, room);
}

// ---- placing hints in a pane ----

// The pane's two in-plane axes (1 x, 2 y, 3 z).
void pane_axes(const PickContext* c, int* first, int* second) {
    // The third stored axis is read but not used; only the first two leave this function.
    int a = c->plane_axes[0], b = c->plane_axes[1], n = c->plane_axes[2];
    // An out-of-range or repeated stored axis falls back to the axes geom_plane_axes gives for the
    // pane's view type.
    if (a < 1 || a > 3 || b < 1 || b > 3 || a == b) geom_plane_axes(c->view_type, &a, &b, &n);
    *first = a;
    *second = b;
}

double& axis_of(Point3& p, int axis) {
    // Any axis other than 1 or 2 selects z.
    return axis == 1 ? p.x : (axis == 2 ? p.y : p.z);
}

// A point of the hints' plane in world coordinates.
Point3 hint_world(const Document& doc, const PickContext* c, double x, double y) {
    // The third user coordinate stays 0, so the hints lie in the pane's plane through the user
    // origin.
    int a = 1, b = 2;
    pane_axes(c, &a, &b);
    Point3 u{0, 0, 0}, w{};
    axis_of(u, a) = x;
    axis_of(u, b) = y;
    input_ucs_to_world(doc, &w, &u, 1);
    return w;
}

// Its view position.
Point3 hint_view(const Document& doc, const PickContext* c, double x, double y) {
    const Point3 w = hint_world(doc, c, x, y);
    Point3 v{};
    // Only x and y of the projected point are compared with the cursor (see view_distance), so the
    // view depth plays no part in the snaps.
    ogl2_camera_project_point(snap_context_transform(c), &v, &w);
    return v;
}

double view_distance(const PickContext* c, const Point3& v) {
    // Distance in view units between a projected point and the cursor; every hint snap compares
    // this against pick_radius.
    return std::hypot(v.x - c->cursor_x, v.y - c->cursor_y);
}

// A model point in the hints' plane: its in-plane user coordinates.
void plane_of_world(const Document& doc, const PickContext* c, const Point3& w, double* s,
                    double* t) {
    // The reverse of hint_world: the world point goes to user coordinates and the coordinate off
    // the pane's plane is dropped.
    int a = 1, b = 2;
    pane_axes(c, &a, &b);
    Point3 u{};
    input_world_to_ucs(doc, &u, &w, 1);
    *s = axis_of(u, a);
    *t = axis_of(u, b);
}

// The nearest model edge under the cursor (the edge snap, whatever the
// command's word says about edges); its ends in the hints' plane.
bool edge_under_cursor(Document* doc, const PickContext* c, const PickState* state, double a[2],
                       double b[2], int* edge, int* part) {
    // With the model objects switched off in the view, there is no edge to cross and the crossing
    // snaps fail.
    if (!ui2_view_objects(-1, 0)) return false;
    PickContext probe = *c;
    // When the camera pointed at the context's own view, the copy is re-aimed at its own view, so
    // the edge snap sees the same camera without referring back into the caller's context.
    probe.camera = c->camera == &c->view ? &probe.view : c->camera;
    // The probe starts with an empty item list so the edge snap does not add to or see the
    // caller's items.
    probe.item_list.clear();
    SnapResult found{};
    // A shallow copy: the lists stay the caller's and are not freed here.
    PickState edges = state != nullptr ? *state : PickState{};
    // The edge snap is forced on and the edge-centre snap off, so the result is a point on an edge
    // rather than its centre.
    edges.snap_mode = (edges.snap_mode & ~kSnapEdgeCentres) | kSnapEdges;
    // Only a snap that returns 1 and names an edge counts.
    if (snap_edges_all_parts(doc, &probe, &found, nullptr, &edges) != 1 || found.edge < 1)
        return false;
    int p = 0, q = 0;
    // Both ends are taken in user plane coordinates, so the crossing tests below work wholly in
    // the hints' plane.
    doc_edge_points(*doc, 0, found.edge, &p, &q);
    Point3 pa{}, pb{};
    doc_point(*doc, 0, p, &pa.x, &pa.y, &pa.z);
    doc_point(*doc, 0, q, &pb.x, &pb.y, &pb.z);
    plane_of_world(*doc, c, pa, &a[0], &a[1]);
    plane_of_world(*doc, c, pb, &b[0], &b[1]);
    *edge = found.edge;
    *part = found.part;
    return true;
}

// ---- the hint block ----

void put_int(FILE* f, int32_t v) {
    // Little-endian byte order, independent of the host; for example 258 is written as 02 01 00
    // 00.
    const auto u = static_cast<uint32_t>(v);
    const unsigned char b[4] = {static_cast<unsigned char>(u), static_cast<unsigned char>(u >> 8),
                                static_cast<unsigned char>(u >> 16),
                                static_cast<unsigned char>(u >> 24)};
    std::fwrite(b, 1, 4, f);
}

void put_real(FILE* f, double v) {
    uint64_t u = 0;
    // The raw IEEE bits are written little-endian, so reading them back restores the value
    // exactly.
    std::memcpy(&u, &v, 8);
    unsigned char b[8];
    for (int k = 0; k < 8; ++k) b[k] = static_cast<unsigned char>(u >> (8 * k));
    std::fwrite(b, 1, 8, f);
}

void widen(double v, double* lo, double* hi, bool first) {
    // The first value sets both bounds; later values only widen them.
    if (first || v < *lo) *lo = v;
    if (first || v > *hi) *hi = v;
}

}  // namespace

// =============================================================================
// Tables of the Document
// =============================================================================

void snap_aux_free(Document* doc) {
    // circle_capacity is kept, so snap_aux_reset allocates the same room again.
    AuxHintTables& h = doc->hints;
    std::free(h.lines);
    std::free(h.circles);
    h.lines = nullptr;
    h.circles = nullptr;
    h.line_count = h.line_capacity = 0;
    h.circle_count = 0;
    h.point_count = 0;
    h.int_list_count = 0;
}

void snap_aux_reset(Document* doc) {
    AuxHintTables& h = doc->hints;
    // Frees the old tables first, so a reset of a loaded Document does not leak them.
    snap_aux_free(doc);
    std::memset(h.points, 0, sizeof h.points);
    std::memset(h.point_pairs, 0, sizeof h.point_pairs);
    std::memset(h.int_list, 0, sizeof h.int_list);
    // Guards a negative capacity before it is used in the allocation size.
    h.circle_capacity = std::max(h.circle_capacity, 0);
    h.circles = static_cast<AuxCircle*>(
        std::calloc(static_cast<size_t>(h.circle_capacity) + 1, sizeof(AuxCircle)));
    // A failed allocation leaves the circle table empty with capacity 0, and the getters then read
    // zeros.
    if (h.circles == nullptr) h.circle_capacity = 0;

    // A new project holds one auxiliary point at the origin; snap_aux_extents skips it.
    h.point_count = 1;
    h.points[1] = AuxPoint{0.0, 0.0};
    h.point_pairs[1][0] = 2;
    h.point_pairs[1][1] = 1;
    h.int_list_count = 2;
    h.int_list[1] = 1;
    h.int_list[2] = 2;

    // As with circles, kLineCapacity + 1 slots for 1-based access; on failure the line table stays
    // empty, while the points and int list set above remain.
    h.lines = static_cast<AuxLine*>(std::calloc(kLineCapacity + 1, sizeof(AuxLine)));
    if (h.lines == nullptr) return;
    h.line_capacity = kLineCapacity;
    const int first_pen = doc_overlay_pen(*doc, kFirstLinePen);
    const int other_pen = doc_overlay_pen(*doc, kDefaultHintPen);
    // The two default lines pass through the origin at 0 and 90 degrees; the first takes the
    // mapped first-line pen only when it is a valid pen (1..50).
    h.lines[1] = AuxLine{0.0, 0.0, 0.0, first_pen >= 1 && first_pen <= 50 ? first_pen : other_pen};
    h.lines[2] = AuxLine{0.0, 0.0, 90.0, other_pen};
    h.line_count = 2;
}

int snap_aux_line_count(Document* doc, int n) {
    // Line and circle counts are stored unclamped; the getters then return zeros for entries
    // beyond the capacity.
    if (n != -1) doc->hints.line_count = n;
    return doc->hints.line_count;
}

int snap_aux_circle_count(Document* doc, int n) {
    if (n != -1) doc->hints.circle_count = n;
    return doc->hints.circle_count;
}

int snap_aux_point_count(Document* doc, int n) {
    // Point and int list counts are clamped to their fixed tables, so the getters and the block
    // writer never index past them.
    if (n != -1) doc->hints.point_count = clamp_count(n, kAuxPointCapacity);
    return doc->hints.point_count;
}

int snap_aux_int_list_count(Document* doc, int n) {
    if (n != -1) doc->hints.int_list_count = clamp_count(n, kAuxIntListCapacity);
    return doc->hints.int_list_count;
}

int snap_aux_default_pen(const Document& doc) {
    return doc_overlay_pen(doc, kDefaultHintPen);
}

// Counts may be set beyond the arrays' room: what lies outside reads as
// zeros with the default pen.
void snap_aux_line_get(const Document& doc, int i, double* x, double* y, double* angle, int* pen) {
    const AuxHintTables& h = doc.hints;
    AuxLine l{0, 0, 0, 0};
    // Guarded by count, capacity and allocation alike; an entry outside them reads as zeros.
    if (i >= 1 && i <= h.line_count && i <= h.line_capacity && h.lines != nullptr) l = h.lines[i];
    *x = l.x;
    *y = l.y;
    *angle = l.angle;
    *pen = l.pen != 0 ? l.pen : snap_aux_default_pen(doc);
}

void snap_aux_circle_get(const Document& doc, int i, double* x, double* y, double* radius,
                         int* pen) {
    const AuxHintTables& h = doc.hints;
    AuxCircle c{0, 0, 0, 0};
    if (i >= 1 && i <= h.circle_count && i <= h.circle_capacity && h.circles != nullptr)
        c = h.circles[i];
    *x = c.x;
    *y = c.y;
    *radius = c.radius;
    *pen = c.pen != 0 ? c.pen : snap_aux_default_pen(doc);
}

void snap_aux_point_get(const Document& doc, int i, double* x, double* y) {
    const AuxHintTables& h = doc.hints;
    // The point count is already clamped, but the bound is applied again here.
    const bool inside = i >= 1 && i <= std::min(h.point_count, kAuxPointCapacity);
    *x = inside ? h.points[i].x : 0.0;
    *y = inside ? h.points[i].y : 0.0;
}

// The origin of a new project is the first auxiliary point and counts for
// nothing; every output starts from the first hint that counts, so a model
// far from the origin is not widened to take the origin in.
int snap_aux_extents(Document* doc, double* x_min, double* x_max, double* y_min, double* y_max,
                     double* view_x_min, double* view_x_max, double* view_y_min,
                     double* view_y_max) {
    *x_min = *x_max = *y_min = *y_max = 0.0;
    *view_x_min = *view_x_max = *view_y_min = *view_y_max = 0.0;
    // The camera is built lazily inside add, so a Document without hints never builds one.
    ViewTransform vt{};
    double a = 0, b = 0;
    doc_axo_angles(*doc, &a, &b);
    bool have_camera = false;
    bool first = true;
    auto add = [&](double x, double y) {
        if (!have_camera) {
            // The extents use view type 5 with the Document's axonometric angles, whatever pane is
            // active.
            ogl2_camera_for_view_type(doc, &vt, 5, a, b, nullptr);
            have_camera = true;
        }
        const Point3 u{x, y, 0}, w = [&] {
            Point3 r{};
            input_ucs_to_world(*doc, &r, &u, 1);
            return r;
        }();
        Point3 v{};
        ogl2_camera_project_point(&vt, &v, &w);
        widen(x, x_min, x_max, first);
        widen(y, y_min, y_max, first);
        widen(v.x, view_x_min, view_x_max, first);
        widen(v.y, view_y_min, view_y_max, first);
        first = false;
    };
    const int points = snap_aux_point_count(doc, -1);
    // Starts at 2: point 1 is the origin placed by snap_aux_reset.
    for (int i = 2; i <= points; ++i) {
        double x = 0, y = 0;
        snap_aux_point_get(*doc, i, &x, &y);
        add(x, y);
    }
    const int circles = snap_aux_circle_count(doc, -1);
    for (int i = 1; i <= circles; ++i) {
        double x = 0, y = 0, r = 0;
        int pen = 0;
        snap_aux_circle_get(*doc, i, &x, &y, &r, &pen);
        // A circle adds the four corners of its bounding square in the plane; for example centre
        // (10, 0) with radius 2 widens x to 8..12 and y to -2..2.
        add(x - r, y - r);
        add(x + r, y - r);
        add(x + r, y + r);
        add(x - r, y + r);
    }
    // 0 when no hint counted, with all eight outputs left at 0; otherwise 1.
    return first ? 0 : 1;
}

int snap_aux_write_hint_block(Document* doc, FILE* file) {
    // A null file writes nothing and still returns 0.
    if (file == nullptr) return 0;
    // Negative line and circle counts are written as 0; the point and int list counts are already
    // clamped.
    const int lines = std::max(snap_aux_line_count(doc, -1), 0);
    const int circles = std::max(snap_aux_circle_count(doc, -1), 0);
    const int points = snap_aux_point_count(doc, -1);
    const int ints = snap_aux_int_list_count(doc, -1);
    const AuxHintTables& h = doc->hints;

    std::fwrite("Hint", 1, 5, file);  // with its terminating zero
    // The four counts come first and fix the length of every section that follows.
    put_int(file, lines);
    put_int(file, circles);
    put_int(file, points);
    put_int(file, ints);
    // Points are read straight from the fixed table, which the clamped count keeps in range.
    for (int i = 1; i <= points; ++i) {
        put_real(file, h.points[i].x);
        put_real(file, h.points[i].y);
    }
    for (int i = 1; i <= points; ++i) {
        put_int(file, h.point_pairs[i][0]);
        put_int(file, h.point_pairs[i][1]);
    }
    for (int i = 1; i <= ints; ++i) put_int(file, h.int_list[i]);
    // Lines and circles go through the getters, so entries counted beyond the capacity are written
    // as zeros.
    for (int i = 1; i <= lines; ++i) {
        double x = 0, y = 0, angle = 0;
        int pen = 0;
        snap_aux_line_get(*doc, i, &x, &y, &angle, &pen);
        put_real(file, x);
        put_real(file, y);
        put_real(file, angle);
    }
    for (int i = 1; i <= circles; ++i) {
        double x = 0, y = 0, r = 0;
        int pen = 0;
        snap_aux_circle_get(*doc, i, &x, &y, &r, &pen);
        put_real(file, x);
        put_real(file, y);
        put_real(file, r);
    }
    // A fixed trailer between the geometry and the pens; none of it depends on the Document.
    put_int(file, 1);
    for (int k = 0; k < 6; ++k) put_real(file, 0.0);
    for (int k = 0; k < 8; ++k) put_real(file, (k & 1) ? 1.0 : 0.0);
    // Pens come last, in line order and then circle order; a stored 0 is written as the default
    // hint pen.
    for (int i = 1; i <= lines; ++i) {
        double x = 0, y = 0, angle = 0;
        int pen = 0;
        snap_aux_line_get(*doc, i, &x, &y, &angle, &pen);
        put_int(file, pen);
    }
    for (int i = 1; i <= circles; ++i) {
        double x = 0, y = 0, r = 0;
        int pen = 0;
        snap_aux_circle_get(*doc, i, &x, &y, &r, &pen);
        put_int(file, pen);
    }
    // The block closes the file, so the caller must neither write to it nor close it afterwards.
    std::fclose(file);
    return 0;
}

// =============================================================================
// Snap tests
// =============================================================================

int snap_aux_points(Document* doc, PickContext* context, PickState* state, SnapResult* result) {
    const uint64_t mode = state != nullptr ? state->snap_mode : 0;
    const uint64_t asks =
        kSnapAuxPoints | kSnapAuxCircleCentres | kSnapAuxLines | kSnapAuxCircles | kSnapObjectTests;
    // The test runs when the Document's setting is on or the mode asks for any hint snap.
    if (doc->settings.snap_hilfspunkt == 0 && (mode & asks) == 0) return 0;
    double best = std::numeric_limits<double>::infinity();
    int found = 0, kind = 0;
    double fx = 0, fy = 0;
    const int points = snap_aux_point_count(doc, -1);
    // Every point is projected and measured, including the origin point 1, unlike in
    // snap_aux_extents.
    for (int i = 1; i <= points; ++i) {
        double x = 0, y = 0;
        snap_aux_point_get(*doc, i, &x, &y);
        const double d = view_distance(context, hint_view(*doc, context, x, y));
        if (d < best) {
            best = d;
            found = i;
            kind = 1;
            fx = x;
            fy = y;
        }
    }
    const int circles = snap_aux_circle_count(doc, -1);
    for (int i = 1; i <= circles; ++i) {
        double x = 0, y = 0, r = 0;
        int pen = 0;
        snap_aux_circle_get(*doc, i, &x, &y, &r, &pen);
        const double d = view_distance(context, hint_view(*doc, context, x, y));
        // Circle centres are measured by their view distance just as the points are.
        if (d < best) {  // a centre only when strictly nearer than every point
            best = d;
            found = i;
            kind = 2;
            fx = x;
            fy = y;
        }
    }
    // The nearest hit counts only when it is strictly inside pick_radius.
    if (found == 0 || !(best < context->pick_radius)) return 0;
    result->kind = kKindAuxPoint;
    result->caption = kCaptionAuxPoint;
    // Only the bit of the kind found stays set; the other of the two bits is cleared.
    result->flags = (result->flags & ~(kSnapAuxPoints | kSnapAuxCircleCentres)) |
                    (kind == 1 ? kSnapAuxPoints : kSnapAuxCircleCentres);
    if (kind == 1) {
        result->aux_point = found;
    } else {
        result->aux_circle = found;
    }
    snap_set_result_point(doc, context, snap_context_transform(context), fx, fy);
    // 1 for an auxiliary point, 2 for a circle centre, 0 for no hit.
    return kind;
}

int snap_aux_nearest_line(Document* doc, PickContext* context, PickState* /*state*/,
                          SnapResult* result, int first) {
    // Starting at the radius admits only lines strictly closer than pick_radius.
    double best = context->pick_radius;
    int found = 0;
    const int lines = snap_aux_line_count(doc, -1);
    for (int i = std::max(first, 1); i <= lines; ++i) {
        double p[2] = {0, 0}, angle = 0;
        int pen = 0;
        snap_aux_line_get(*doc, i, &p[0], &p[1], &angle, &pen);
        double d = 0;
        // A line whose view distance cannot be computed is left out.
        if (snap_aux_line_view_distance(doc, context, p, angle, &d) != 0) continue;
        if (d < best) {
            best = d;
            found = i;
        }
    }
    // 1 for no line, 0 for a hit, the reverse of snap_aux_points.
    if (found == 0) return 1;
    double x = 0, y = 0, angle = 0;
    int pen = 0;
    snap_aux_line_get(*doc, found, &x, &y, &angle, &pen);
    // The point moves to the foot of the cursor's plane point on the line.
    const double c = math_cos_deg(angle), s = math_sin_deg(angle);
    // u projects the cursor's plane point onto the line direction; for a line through (0, 0) at 0
    // degrees and a cursor at (3, 4), u = 3 and the snap point is (3, 0).
    const double u = (context->cursor_plane_s - x) * c + (context->cursor_plane_t - y) * s;
    result->flags |= kSnapAuxLines;
    result->aux_line = found;
    result->kind = kKindAuxLine;
    result->caption = kCaptionAuxLine;
    snap_set_result_point(doc, context, snap_context_transform(context), x + u * c, y + u * s);
    return 0;
}

int snap_aux_nearest_circle(Document* doc, PickContext* context, PickState* /*state*/,
                            SnapResult* result) {
    // Unlike the line test, the limit is inclusive: a distance equal to pick_radius still counts.
    const double limit = context->pick_radius;
    double best = std::numeric_limits<double>::infinity();
    int found = 0;
    bool centre = false;
    double fx = 0, fy = 0;
    const int circles = snap_aux_circle_count(doc, -1);
    for (int i = 1; i <= circles; ++i) {
        double x = 0, y = 0, r = 0;
        int pen = 0;
        snap_aux_circle_get(*doc, i, &x, &y, &r, &pen);
        // The outline point towards the cursor's plane point; a cursor on
        // the centre looks along the first axis.
        double dx = context->cursor_plane_s - x, dy = context->cursor_plane_t - y;
        const double len = std::hypot(dx, dy);
        if (len > tol) {
            dx /= len;
            dy /= len;
        } else {
            dx = 1;
            dy = 0;
        }
        const double ox = x + r * dx, oy = y + r * dy;
        const double d_outline = view_distance(context, hint_view(*doc, context, ox, oy));
        const double d_centre = view_distance(context, hint_view(*doc, context, x, y));
        // Each circle offers either its centre or its outline point, whichever projects nearer; on
        // a tie the outline is taken.
        const bool take_centre = d_centre < d_outline;
        const double d = take_centre ? d_centre : d_outline;
        if (d < best) {
            best = d;
            found = i;
            centre = take_centre;
            fx = take_centre ? x : ox;
            fy = take_centre ? y : oy;
        }
    }
    if (found == 0 || !(best <= limit)) return 1;
    result->kind = kKindAuxCircle;
    result->caption = kCaptionAuxCircle;
    // A centre hit also sets kSnapObjectTests, which snap_aux_take_reference treats as a
    // point-like reference.
    result->flags |= centre ? (kSnapAuxCircles | kSnapObjectTests) : kSnapAuxCircles;
    result->aux_circle = found;
    snap_set_result_point(doc, context, snap_context_transform(context), fx, fy);
    return 0;
}

int snap_aux_line_edge_crossing(Document* doc, PickContext* context, PickState* state,
                                SnapResult* result) {
    // Needs the line found by an earlier line snap in the same result.
    if (result->aux_line < 1) return 1;
    double a[2], b[2];
    int edge = 0, part = 0;
    if (!edge_under_cursor(doc, context, state, a, b, &edge, &part)) return 1;
    double x = 0, y = 0, angle = 0;
    int pen = 0;
    snap_aux_line_get(*doc, result->aux_line, &x, &y, &angle, &pen);
    const double c = math_cos_deg(angle), s = math_sin_deg(angle);
    const double ex = b[0] - a[0], ey = b[1] - a[1];
    // The cross product of the two directions; near zero, relative to the edge length, the line
    // and edge are taken as parallel and nothing is snapped.
    const double den = c * ey - s * ex;
    if (std::fabs(den) <= tol * std::max(1.0, std::hypot(ex, ey))) return 1;  // parallel
    // x + u (c, s) = a + v (ex, ey)
    const double u = ((a[0] - x) * ey - (a[1] - y) * ex) / den;
    result->kind = kKindAuxPoint;
    result->caption = kCaptionAuxPoint;
    result->flags |= kSnapAuxLineCrossing;
    result->edge = edge;
    result->part = part;
    snap_set_result_point(doc, context, snap_context_transform(context), x + u * c, y + u * s);
    return 0;
}

int snap_aux_circle_edge_crossing(Document* doc, PickContext* context, PickState* state,
                                  SnapResult* result) {
    // Needs the circle found by an earlier circle snap in the same result.
    if (result->aux_circle < 1) return 1;
    double a[2], b[2];
    int edge = 0, part = 0;
    if (!edge_under_cursor(doc, context, state, a, b, &edge, &part)) return 1;
    double cx = 0, cy = 0, r = 0;
    int pen = 0;
    snap_aux_circle_get(*doc, result->aux_circle, &cx, &cy, &r, &pen);
    // a + v e on the circle: |a - c + v e|^2 = r^2
    const double ex = b[0] - a[0], ey = b[1] - a[1];
    const double fx = a[0] - cx, fy = a[1] - cy;
    const double qa = ex * ex + ey * ey;
    // An edge with no length in the plane, such as one seen end-on, has no direction to cross
    // with.
    if (qa <= tol * tol) return 1;
    const double qb = 2 * (fx * ex + fy * ey), qc = fx * fx + fy * fy - r * r;
    const double disc = qb * qb - 4 * qa * qc;
    if (disc < 0) return 1;
    const double root = std::sqrt(disc);
    // Example: centre (0, 0), r = 5, a = (-10, 3), b = (10, 3) give qa = 400, qb = -400, qc = 84,
    // root 160, so v1 = 0.3 and v2 = 0.7, the points (-4, 3) and (4, 3).
    const double v1 = (-qb - root) / (2 * qa), v2 = (-qb + root) / (2 * qa);
    const double p1[2] = {a[0] + v1 * ex, a[1] + v1 * ey}, p2[2] = {a[0] + v2 * ex, a[1] + v2 * ey};
    const double sx = context->snapped_plane_s, sy = context->snapped_plane_t;
    // Of the two crossings, the one nearer the point already snapped is taken; on a tie, the first
    // root.
    const bool second = std::hypot(p2[0] - sx, p2[1] - sy) < std::hypot(p1[0] - sx, p1[1] - sy);
    const double* p = second ? p2 : p1;
    result->kind = kKindAuxPoint;
    result->caption = kCaptionAuxPoint;
    result->flags |= kSnapAuxCircleCrossing;
    result->edge = edge;
    result->part = part;
    snap_set_result_point(doc, context, snap_context_transform(context), p[0], p[1]);
    return 0;
}

// =============================================================================
// Reference of the angle measuring
// =============================================================================

int snap_aux_take_reference(Document* doc, const PickContext* context, const SnapResult* result,
                            double* x, double* y, double line[3], int* element) {
    *x = context->snapped_plane_s;
    *y = context->snapped_plane_t;
    *element = 0;
    // The point-like flags are tried in table order and the first set one wins, so a point flag
    // wins over every line and circle flag.
    const uint64_t f = result->flags;
    struct PointLike {
        uint64_t flag;
        int answer;
    };
    static constexpr PointLike kPointLike[] = {
        {kSnapPoints, 6},
        {kSnapRefPoints, 7},
        {kSnapAuxPoints | kSnapAuxCircleCentres, 4},
        {kSnapEdgeCentres, 8},
        {kSnapObjectTests, 5},
        {kSnapAxisTics, 10},
        {kSnapAuxCircleCrossing, 11},
        {kSnapAuxLineCrossing, 12},
        {kSnapGrid, 9},
    };
    for (const PointLike& k : kPointLike) {
        if ((f & k.flag) == 0) continue;
        // Only a model point snap (answer 6) passes its point number out; the other point-like
        // answers leave *element at 0.
        if (k.answer == 6) *element = result->point;
        // A point-like reference is shown as a pending point at the snapped plane point, and every
        // view is redrawn.
        view_pending_points_add(*x, *y, kPendingKind, kPendingSize,
                                doc_overlay_pen(*doc, kPendingPen));
        view_redraw_all(doc);
        return k.answer;
    }

    // A line: an auxiliary line, or the line of an edge in the plane.
    bool have_line = false;
    double lx = 0, ly = 0, angle = 0;
    // An auxiliary line comes before an edge when both flags are set.
    if ((f & kSnapAuxLines) && result->aux_line >= 1) {
        int pen = 0;
        snap_aux_line_get(*doc, result->aux_line, &lx, &ly, &angle, &pen);
        *element = result->aux_line;
        have_line = true;
    } else if ((f & (kSnapEdges | kSnapEdgeCentres)) && result->edge >= 1 &&
               ui2_view_objects(-1, 0)) {
        int p = 0, q = 0;
        doc_edge_points(*doc, 0, result->edge, &p, &q);
        Point3 pa{}, pb{};
        doc_point(*doc, 0, p, &pa.x, &pa.y, &pa.z);
        doc_point(*doc, 0, q, &pb.x, &pb.y, &pb.z);
        double a[2], b[2];
        plane_of_world(*doc, context, pa, &a[0], &a[1]);
        plane_of_world(*doc, context, pb, &b[0], &b[1]);
        lx = a[0];
        ly = a[1];
        angle = math_atan2_deg(b[0] - a[0], b[1] - a[1]);
        *element = -result->edge;
        have_line = true;
    }
    if (have_line) {
        const double c = math_cos_deg(angle), s = math_sin_deg(angle);
        // The returned line passes through the foot of the cursor's plane point, as in
        // snap_aux_nearest_line, and carries the line's angle.
        const double u = (context->cursor_plane_s - lx) * c + (context->cursor_plane_t - ly) * s;
        line[0] = lx + u * c;
        line[1] = ly + u * s;
        line[2] = angle;
        // An auxiliary line is marked in the transient list; an edge is added to the model's edge
        // selection instead.
        if (*element > 0) {
            snap_aux_mark(*element);
        } else {
            pick_select_edge(doc, -*element);
        }
        view_redraw_all(doc);
        return *element > 0 ? 1 : 2;
    }
    if ((f & kSnapAuxCircles) && result->aux_circle >= 1) {
        int pen = 0;
        // For a circle, line[] holds centre x, centre y and radius rather than a point and an
        // angle.
        snap_aux_circle_get(*doc, result->aux_circle, &line[0], &line[1], &line[2], &pen);
        *element = -result->aux_circle;
        // The circle is marked by its negated number, so the marked list can hold lines and
        // circles together.
        snap_aux_mark(-result->aux_circle);
        view_redraw_all(doc);
        return 3;
    }
    // -1 when the result holds nothing that can serve as a reference; the outputs then hold only
    // the snapped plane point.
    return -1;
}

// =============================================================================
// Transient lists
// =============================================================================

void snap_aux_temp_lines_clear() {
    g_temp_line_count = 0;
}
void snap_aux_temp_points_clear() {
    g_temp_point_count = 0;
}
int snap_aux_temp_line_count() {
    return g_temp_line_count;
}
int snap_aux_temp_point_count() {
    return g_temp_point_count;
}

int snap_aux_temp_line_get(int i, AuxTempLine* out) {
    // Returns -1 for an index outside 1..count, leaving *out untouched.
    if (i < 1 || i > g_temp_line_count) return -1;
    *out = g_temp_lines[i - 1];
    return 0;
}

int snap_aux_temp_point_get(int i, double* x, double* y) {
    if (i < 1 || i > g_temp_point_count) return -1;
    *x = g_temp_points[i - 1][0];
    *y = g_temp_points[i - 1][1];
    return 0;
}

void snap_aux_mark(int n) {
    array_int_append(n, &g_marked);
}

int snap_aux_marked_circle_count() {
    return g_marked.count;
}

int snap_aux_marked_circle(int i) {
    // Returns 0 outside 1..count; an entry is a positive line number or a negated circle number.
    return i >= 1 && i <= g_marked.count ? g_marked.items[i] : 0;
}

void snap_aux_marked_circles_free() {
    array_free(&g_marked);
}

const AuxPathElement* snap_aux_hint_path() {
    return g_path;
}

int snap_aux_hint_path_count(int n) {
    // Without a path the count is forced to 0, so the element reader always fails.
    if (n != -1) g_path_count = g_path != nullptr ? std::max(n, 0) : 0;
    return g_path_count;
}

int snap_aux_hint_path_element(int i, double* x1, double* y1, double* x2, double* y2,
                               double previous_circle[3]) {
    if (g_path == nullptr || i < 1 || i > g_path_count) return -1;
    const AuxPathElement& e = g_path[i - 1];
    *x1 = e.x1;
    *y1 = e.y1;
    *x2 = e.x2;
    *y2 = e.y2;
    // The first element has no predecessor, and its previous circle reads as zeros.
    const AuxPathElement* before = i >= 2 ? &g_path[i - 2] : nullptr;
    previous_circle[0] = before != nullptr ? before->cx : 0.0;
    previous_circle[1] = before != nullptr ? before->cy : 0.0;
    previous_circle[2] = before != nullptr ? before->radius : 0.0;
    return 0;
}

void snap_aux_cleanup() {
    // Frees the marks and zeroes the counts; the fixed arrays themselves keep their storage.
    snap_aux_marked_circles_free();
    g_temp_line_count = g_temp_point_count = 0;
    g_path_count = 0;
}
