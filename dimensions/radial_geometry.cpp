// Geometry of radial dimensions: the circle through three arc points, a
// plane frame turned so that the text direction counts from the arc's
// middle point, the text point and the start of the dimension line, the
// centre mark's axes, and the sweep of the arc.
#include <cmath>

#include "dimensions/dimension_accessors.h"
#include "dimensions/dimension_geometry.h"
#include "dimensions/services_used.h"
#include "foundation/degree_math.h"
#include "foundation/geometry.h"
#include "model/geometry_tables.h"
#include "ogl2/plane_frame.h"

namespace {

constexpr double tol = geom_tolerance;

// Planes ±1, ±2 and ±3 count as standard; 0 and any plane whose magnitude is 4 or more do not, so
// their points keep all three coordinates.
bool is_standard_plane(int plane) {
    return plane != 0 && std::abs(plane) < 4;
}

// Axis 1 selects x, 2 selects y, and any other number falls to z; the reference lets callers write
// through it.
double& coord(AnnotationPoint* p, int axis) {
    return axis == 1 ? p->x : axis == 2 ? p->y : p->z;
}

// Only the third axis number, the normal, is kept; the two in-plane axes are discarded.
int normal_axis(int plane) {
    int u = 0, v = 0, n = 0;
    geom_plane_axes(plane, &u, &v, &n);
    return n;
}

// The sign of the point number is ignored, so -7 reads point 7; numbers outside 1..count fail and
// leave p unchanged.
bool point_from_table(const Document& doc, int number, AnnotationPoint* p) {
    const int n = std::abs(number);
    if (n < 1 || n > doc.points.count) return false;
    doc_point_ucs(doc, 0, n, &p->x, &p->y, &p->z);
    return true;
}

// The circle through three points: false when they lie on one line (or
// two of them coincide), which has no circle.
bool circle(const AnnotationPoint& a, const AnnotationPoint& b, const AnnotationPoint& c,
            double* radius, AnnotationPoint* centre) {
    const double ab[3] = {b.x - a.x, b.y - a.y, b.z - a.z};
    const double ac[3] = {c.x - a.x, c.y - a.y, c.z - a.z};
    const double cr[3] = {ab[1] * ac[2] - ab[2] * ac[1], ab[2] * ac[0] - ab[0] * ac[2],
                          ab[0] * ac[1] - ab[1] * ac[0]};
    const double lab = std::sqrt(ab[0] * ab[0] + ab[1] * ab[1] + ab[2] * ab[2]);
    const double lac = std::sqrt(ac[0] * ac[0] + ac[1] * ac[1] + ac[2] * ac[2]);
    const double lcr = std::sqrt(cr[0] * cr[0] + cr[1] * cr[1] + cr[2] * cr[2]);
    // Rejects a chord shorter than tol and three points whose cross product is at most
    // tol·|ab|·|ac|, so the sine of their angle must exceed tol. For example, (0,0,0), (1,0,0),
    // (2,0,0) give a zero cross product and fail before the library is asked.
    if (lab <= tol || lac <= tol || lcr <= tol * lab * lac) return false;
    // The library also fills a frame, which is not needed here and is discarded.
    PlaneFrame scratch{};
    geom_circle_through_3_points_3d(a.x, a.y, a.z, b.x, b.y, b.z, c.x, c.y, c.z, radius, &centre->x,
                                    &centre->y, &centre->z, &scratch);
    return std::isfinite(*radius) && *radius > tol;
}

double direction_from(const AnnotationPoint& centre, const AnnotationPoint& p) {
    return math_atan2_deg(p.u - centre.u, p.v - centre.v);
}

void plane_point(AnnotationPoint* p, double angle, double distance) {
    p->u = math_cos_deg(angle) * distance;
    p->v = math_sin_deg(angle) * distance;
}

}  // namespace

int dim_arc_points(Document* doc, int index, AnnotationPoint* arc1, AnnotationPoint* arc2,
                   AnnotationPoint* arc3, int sheet) {
    AnnotationPoint* arcs[3] = {arc1, arc2, arc3};
    // All three points are cleared first, so a failure part way leaves zeros rather than the
    // previous values.
    for (AnnotationPoint* p : arcs) *p = AnnotationPoint{};
    if (!dim_record(doc, index, sheet)) return -1;
    const int key = sheet == 0 ? dim_section_key(doc, index) : 0;
    // A section key is only looked up for model dimensions; sheet dimensions read their point
    // numbers directly.
    if (key != 0) {
        const int section = section_find_by_key(*doc, key);
        if (section <= 0) return -1;
        if (dim_cut_ref_count(doc, index) == 0) {
            int u = 0, v = 0, n = 0;
            geom_plane_axes(dim_plane(doc, index, 0), &u, &v, &n);
            double o[3];
            section_placement_offset(*doc, section, &o[0], &o[1], &o[2]);
            // Without cut references, each point is its stored in-plane offset plus the section's
            // placement along the plane's u and v axes, which are 1-based, hence the -1 index; the
            // normal coordinate stays 0.
            for (int i = 0; i < 3; ++i) {
                double a = 0, b = 0;
                dim_section_ref_offset(doc, index, i, &a, &b);
                coord(arcs[i], u) = a + o[u - 1];
                coord(arcs[i], v) = b + o[v - 1];
            }
            return 0;
        }
        const int part = section_part(*doc, section);
        // Each cut reference is mapped through its association into the section's part; any point
        // that fails to resolve fails the whole call.
        for (int i = 0; i < 3; ++i) {
            int kind = 0;
            const int cut = dim_cut_ref(doc, index, i, &kind);
            DimensionRef ref{};
            if (dim_ref_from_assoc(doc, cut, kind, part, &ref) != 0 ||
                !point_from_table(*doc, ref.point, arcs[i]))
                return -1;
        }
        return 0;
    }
    int n[3] = {};
    dim_get_radial_points(doc, index, &n[0], &n[1], &n[2], sheet);
    for (int i = 0; i < 3; ++i)
        if (!point_from_table(*doc, n[i], arcs[i])) return -1;
    return 0;
}

int dim_radial_geometry(Document* doc, int index, const ViewTransform* view, PlaneFrame* frame,
                        RadialGeometry* g) {
    *g = RadialGeometry{};
    if (!dim_is_valid(doc, index)) return -1;
    if (dim_arc_points(doc, index, &g->arc1, &g->arc2, &g->arc3, 0) != 0) return -1;
    const int plane = dim_plane(doc, index, 0);
    // On a standard plane the normal coordinate of the three points is zeroed, so the circle lies
    // in that plane.
    if (is_standard_plane(plane)) {
        const int n = normal_axis(plane);
        for (AnnotationPoint* p : {&g->arc1, &g->arc2, &g->arc3}) coord(p, n) = 0.0;
    }
    if (!circle(g->arc1, g->arc2, g->arc3, &g->radius, &g->centre)) return -1;
    // For an arc length the circle has already been found from the real middle point; from here
    // on, arc2 is the chord midpoint, which steers the frame and the text direction.
    if (dim_arc_variant(doc, index, 0) == 2) {
        g->arc2.x = 0.5 * (g->arc1.x + g->arc3.x);
        g->arc2.y = 0.5 * (g->arc1.y + g->arc3.y);
        g->arc2.z = 0.5 * (g->arc1.z + g->arc3.z);
    }

    // The frame spans the centre, the first arc point and the middle one;
    // when those three lie on one line the third arc point stands in.
    const AnnotationPoint& c = g->centre;
    const double a[3] = {g->arc1.x - c.x, g->arc1.y - c.y, g->arc1.z - c.z};
    const double m[3] = {g->arc2.x - c.x, g->arc2.y - c.y, g->arc2.z - c.z};
    const double la = std::sqrt(a[0] * a[0] + a[1] * a[1] + a[2] * a[2]);
    const double lm = std::sqrt(m[0] * m[0] + m[1] * m[1] + m[2] * m[2]);
    const double cosine =
        la > tol && lm > tol ? (a[0] * m[0] + a[1] * m[1] + a[2] * m[2]) / (la * lm) : 1.0;
    // When centre, arc1 and arc2 are collinear (arc2 opposite arc1 gives a cosine of -1), the
    // plane frame would be undefined, so arc3 spans it instead.
    const AnnotationPoint& third = std::fabs(std::fabs(cosine) - 1.0) < tol ? g->arc3 : g->arc2;
    dim_plane_frame_from_points(&g->centre, &g->arc1, &third, frame);

    // The middle point's direction is measured in the unturned frame to find the turn; after
    // dim_plane_frame_turn every point must be projected again, or its u and v would still belong
    // to the old frame.
    ogl2_plane_anchor_from_world(&g->centre, view, frame);
    ogl2_plane_anchor_from_world(&g->arc2, view, frame);
    const double leader = dim_leader_angle(doc, index, 0);
    const double phi =
        math_normalize_angle_deg(leader + direction_from(g->centre, g->arc2) + 180.0);
    dim_plane_frame_turn(frame, phi);
    for (AnnotationPoint* p : {&g->centre, &g->arc1, &g->arc2, &g->arc3})
        ogl2_plane_anchor_from_world(p, view, frame);

    g->middle_direction = direction_from(g->centre, g->arc2);
    g->text_direction = math_normalize_angle_deg(leader + g->middle_direction);
    // text_point lies arc_factor radii from the centre along the text direction, for example 1.5 ×
    // 10 = 15 units out.
    plane_point(&g->text_point, g->text_direction, dim_arc_factor(doc, index, 0) * g->radius);
    const int mode = dim_arc_end_mode(doc, index, 0);
    // End mode 3 starts the line on the far side of the circle; mode 2 leaves start at the reset's
    // (0, 0), so it becomes the centre after the shift below.
    if (mode != 2) plane_point(&g->start, g->text_direction + (mode == 3 ? 180.0 : 0.0), g->radius);
    for (AnnotationPoint* p : {&g->text_point, &g->start}) {
        p->u += g->centre.u;
        p->v += g->centre.v;
        ogl2_plane_anchor_to_world(p, view, frame);
    }
    // The leader's angle is taken between view positions, from start to text_point, so
    // dim_build_radius can test whether upright text was turned over.
    g->leader_view_angle = math_atan2_deg(g->text_point.view_x - g->start.view_x,
                                          g->text_point.view_y - g->start.view_y);

    // The centre mark's axes: the plane's first axis and the one across it.
    int u = 0, v = 0, n = 0;
    geom_plane_axes(plane, &u, &v, &n);
    // e is the unit vector of the plane's first axis, and w = N × e lies across it in the frame;
    // both are added to the centre as offset points, and their plane differences from the centre
    // size the centre mark's arms.
    const double e[3] = {u == 1 ? 1.0 : 0.0, u == 2 ? 1.0 : 0.0, u == 3 ? 1.0 : 0.0};
    const Point3& N = frame->normal;
    const double w[3] = {N.y * e[2] - N.z * e[1], N.z * e[0] - N.x * e[2], N.x * e[1] - N.y * e[0]};
    g->axis_u = g->centre;
    g->axis_u.x += e[0], g->axis_u.y += e[1], g->axis_u.z += e[2];
    g->axis_w = g->centre;
    g->axis_w.x += w[0], g->axis_w.y += w[1], g->axis_w.z += w[2];
    ogl2_plane_anchor_from_world(&g->axis_u, view, frame);
    ogl2_plane_anchor_from_world(&g->axis_w, view, frame);
    return 0;
}

double dim_arc_sweep(Document* doc, int index, const ViewTransform* view, int sheet) {
    AnnotationPoint a1, a2, a3, centre{};
    // A failure is reported as a sweep of -1.
    if (dim_arc_points(doc, index, &a1, &a2, &a3, sheet) != 0) return -1.0;
    const int plane = dim_plane(doc, index, sheet);
    if (is_standard_plane(plane)) {
        const int n = normal_axis(plane);
        for (AnnotationPoint* p : {&a1, &a2, &a3}) coord(p, n) = 0.0;
    }
    double radius = 0;
    if (!circle(a1, a2, a3, &radius, &centre)) return -1.0;
    PlaneFrame frame{};
    // This frame is built without the turn or the collinear fallback of dim_radial_geometry.
    dim_plane_frame_from_points(&centre, &a1, &a2, &frame);
    for (AnnotationPoint* p : {&centre, &a1, &a2, &a3})
        ogl2_plane_anchor_from_world(p, view, &frame);
    // The turning sense is +1 when the middle point's direction lies within 0..180 degrees in this
    // frame and -1 otherwise, so the sweep is measured from a1 to a3 through a2.
    const int turning = math_normalize_angle_deg(direction_from(centre, a2)) <= 180.0 ? 1 : -1;
    double start = 0, end = 0;
    return geom_arc_sweep_deg(turning, a1.u, a1.v, a3.u, a3.v, centre.u, centre.v, &start, &end);
}

int dim_radial_arc(Document* doc, int index, const ViewTransform* view, PlaneFrame* frame,
                   RadialGeometry* g, double* sweep, double* start_angle, double* end_angle,
                   double* text_angle, int sheet) {
    if (sheet == 0 && !dim_is_valid(doc, index)) return -1;
    AnnotationPoint a1, a2, a3, centre{};
    double radius = 0;
    // This circle only checks that the points form an arc; the geometry is rebuilt by
    // dim_radial_geometry, which always reads the model sheet.
    if (dim_arc_points(doc, index, &a1, &a2, &a3, sheet) != 0 ||
        !circle(a1, a2, a3, &radius, &centre))
        return -1;
    *sweep = dim_arc_sweep(doc, index, view, sheet);
    if (dim_radial_geometry(doc, index, view, frame, g) != 0) return -1;
    *start_angle = direction_from(g->centre, g->arc1);
    *end_angle = direction_from(g->centre, g->arc3);
    *text_angle = dim_text_ratio(doc, index, sheet) * 360.0;
    int result = 1;
    // Answers 2 for an arc over 180 degrees and turns the text angle by half a turn. For example,
    // a text ratio of 0.25 gives 90 degrees, and a sweep of 200 moves it to 90 - 180, normalised.
    if (*sweep > 180.0) {
        *text_angle = math_normalize_angle_deg(*text_angle - 180.0);
        result = 2;
    }
    // Halfway along the arc from its first point.
    g->arc_middle = AnnotationPoint{};
    // The middle is start_angle plus half the sweep; a start of 30 and a sweep of 120 put it at 90
    // degrees, on the circle.
    plane_point(&g->arc_middle, *start_angle + *sweep / 2.0, g->radius);
    g->arc_middle.u += g->centre.u;
    g->arc_middle.v += g->centre.v;
    ogl2_plane_anchor_to_world(&g->arc_middle, view, frame);
    return result;
}

void dim_point_on_circle(Document* doc, int index, AnnotationPoint centre, double angle, double* x,
                         double* y, int sheet) {
    // The point lies on a circle of the dimension's line distance about the centre's view
    // position, not its plane coordinates.
    const double r = dim_line_distance(doc, index, sheet);
    *x = math_cos_deg(angle) * r + centre.view_x;
    *y = math_sin_deg(angle) * r + centre.view_y;
}
