// Pane working plane and axis cross (see pane_frame.h).
#include "ogl2/pane_frame.h"

#include "foundation/degree_math.h"
#include "foundation/geometry.h"
#include "model/document.h"
#include "model/pens.h"
#include "model/services_used.h"
#include "ogl2/services_used.h"
#include "ogl2/view_transform.h"

#include <cmath>
#include <cstring>

namespace {

// One tolerance serves every test here: the plane-side bands in clipping, the end-on test and the
// facing test for the seen-axis flags.
constexpr double tol = geom_tolerance;

double dot(const Point3& a, const Point3& b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

// k of 1, 2 or 3 gives the x, y or z unit vector; any other k gives the zero vector.
Point3 unit_axis(int k) {
    return {k == 1 ? 1.0 : 0.0, k == 2 ? 1.0 : 0.0, k == 3 ? 1.0 : 0.0};
}

double plane_value(const double plane[4], const double p[4]) {
    return plane[0] * p[0] + plane[1] * p[1] + plane[2] * p[2] + plane[3] * p[3];
}

void copy4(double* out, const double* in) {
    std::memcpy(out, in, 4 * sizeof(double));
}

// The point where the plane values change sign: (s1 P0 - s0 P1) / (s1 - s0).
void crossing(double* out, const double* p0, const double* p1, double s0, double s1) {
    // Only called when s0 and s1 lie on opposite sides of the ±tol band, so s1 - s0 is never zero.
    // Example: s0 = -1, s1 = 3 gives (3 P0 + P1) / 4, a quarter of the way from P0, interpolated
    // in homogeneous space so a point at infinity (w 0) works too.
    for (int i = 0; i < 4; ++i) out[i] = (s1 * p0[i] - s0 * p1[i]) / (s1 - s0);
}

void set_segment(AxisSegment* s, int axis, const double* start, const double* end) {
    s->axis = axis;
    copy4(s->start, start);
    copy4(s->end, end);
}

// An axis part seen end-on (or of no length) in eye space is not drawn.
bool seen_end_on(const AxisSegment& s) {
    const double* p0 = s.start;
    const double* p1 = s.end;
    // The direction between two homogeneous points, each end weighted by the other's w. With p0 at
    // w 1 and p1 at w 0 this is just p1's xyz, the axis direction.
    const double dx = p1[0] * p0[3] - p0[0] * p1[3];
    const double dy = p1[1] * p0[3] - p0[1] * p1[3];
    const double dz = p1[2] * p0[3] - p0[2] * p1[3];
    const double len = std::sqrt(dx * dx + dy * dy + dz * dz);
    // hypot(dx, dy) / len is the sine of the angle to the eye z axis; below tol the part projects
    // to a dot.
    return len < tol || std::hypot(dx, dy) / len < tol;
}

}  // namespace

void ogl2_pane_frame_init(ViewPaneFrame* frame) {
    *frame = ViewPaneFrame{};
    // Defaults 1, 2, 3: the XY plane with the z axis as its normal.
    frame->plane_axes[0] = 1;
    frame->plane_axes[1] = 2;
    frame->plane_axes[2] = 3;
    frame->ucs_x = unit_axis(1);
    frame->ucs_y = unit_axis(2);
    frame->ucs_z = unit_axis(3);
    for (double& v : frame->reserved_a) v = 1.0;
    for (double& v : frame->reserved_b) v = 1.0;
    // Both planes start as the world XY plane at depth 0.
    for (AxisPlane* p : {&frame->working_plane, &frame->ucs_xy_plane}) {
        *p = AxisPlane{{0, 0, 0}, unit_axis(1), unit_axis(2), unit_axis(3), 0.0};
    }
}

void ogl2_pane_frame_ucs(Document* doc, ViewPaneFrame* frame, const ViewCamera* /*camera*/,
                         const ViewTransform* view, const RenderPassArgs* args) {
    // Without kRenderAllAxes the UCS frame and seen flags are left as they are; setup calls init
    // first, so there they stay origin 0, world axes and no flags.
    if (!(args->flags & kRenderAllAxes)) return;
    Point3 v;
    ogl2_camera_view_direction(view, &v);
    const Point3 zero{0, 0, 0};
    // The origin is converted with a last argument of 1, the axis directions with 0, the same
    // pattern ogl2_axis_plane_at_depth uses.
    input_ucs_to_world(*doc, &frame->ucs_origin, &zero, 1);
    Point3* axes[3] = {&frame->ucs_x, &frame->ucs_y, &frame->ucs_z};
    const std::int32_t bits[3] = {kPaneFrameXAxisSeen, kPaneFrameYAxisSeen, kPaneFrameZAxisSeen};
    for (int k = 0; k < 3; ++k) {
        const Point3 e = unit_axis(k + 1);
        input_ucs_to_world(*doc, axes[k], &e, 0);
        const double c = dot(*axes[k], v);
        // For unit vectors 1 - c*c is the squared sine between axis and view direction; an axis
        // along the view (c = ±1) gives 0 and is not flagged. Flags are only ever added here.
        if (1.0 - c * c > tol) frame->flags |= bits[k];
    }
}

void ogl2_pane_frame_setup(Document* doc, ViewPaneFrame* frame, const ViewCamera* camera,
                           const ViewTransform* view, const RenderPassArgs* args) {
    // Resetting first clears the seen-axis flags of the previous frame before ogl2_pane_frame_ucs
    // adds new ones.
    ogl2_pane_frame_init(frame);
    int a1 = 1, a2 = 2, n = 3;
    // The sign of the camera type is ignored when choosing the plane axes.
    geom_plane_axes(std::abs(camera->type), &a1, &a2, &n);
    frame->plane_axes[0] = a1;
    frame->plane_axes[1] = a2;
    frame->plane_axes[2] = n;
    ogl2_pane_frame_ucs(doc, frame, camera, view, args);
    ogl2_axis_plane_at_depth(*doc, &frame->working_plane, a1, a2, n, 0.0);
    // A perspective pane works on the world XY plane.
    const bool world_xy = camera->type == kCameraPerspective;
    // The UCS state is switched off and its previous value, returned here, is passed back
    // afterwards; only the UCS XY plane is built in between, so the working plane at the line
    // above still uses the UCS.
    const int was_on = world_xy ? input_ucs_enabled(doc, 0) : 0;
    ogl2_axis_plane_at_depth(*doc, &frame->ucs_xy_plane, 1, 2, 3, 0.0);
    if (world_xy) input_ucs_enabled(doc, was_on);

    Point3 w;
    // The viewing vector: the fixed view direction for orthographic views, otherwise eye to
    // working-plane origin, which is used for both facing values.
    if (view->kind == kViewOrthographic) {
        ogl2_camera_view_direction(view, &w);
    } else {
        Point3 eye;
        ogl2_camera_eye_position(view, &eye);
        const Point3& o = frame->working_plane.origin;
        w = {o.x - eye.x, o.y - eye.y, o.z - eye.z};
    }
    // Example: normal (0, 0, 1), eye at z = 10 over the origin, w = (0, 0, -10), facing = 10 > 0.
    frame->working_facing = -dot(frame->working_plane.normal, w);
    frame->xy_facing = -dot(frame->ucs_xy_plane.normal, w);
}

void ogl2_axis_plane_at_depth(const Document& doc, AxisPlane* plane, int a1, int a2, int n,
                              double depth) {
    // The depth goes on the normal axis's coordinate: n = 2, depth 5 gives (0, 5, 0).
    const Point3 at{n == 1 ? depth : 0.0, n == 2 ? depth : 0.0, n == 3 ? depth : 0.0};
    input_ucs_to_world(doc, &plane->origin, &at, 1);
    const Point3 e1 = unit_axis(a1), e2 = unit_axis(a2), en = unit_axis(n);
    input_ucs_to_world(doc, &plane->first_axis, &e1, 0);
    input_ucs_to_world(doc, &plane->second_axis, &e2, 0);
    input_ucs_to_world(doc, &plane->normal, &en, 0);
    plane->depth = depth;
}

int ogl2_view_point_to_plane_coords(Document* doc, int view_type, const ViewTransform* vt, double x,
                                    double y, double depth, double* u, double* v) {
    int a1 = 1, a2 = 2, n = 3;
    geom_plane_axes(view_type, &a1, &a2, &n);
    AxisPlane plane{};
    ogl2_axis_plane_at_depth(*doc, &plane, a1, a2, n, depth);
    Point3 origin{}, direction{};
    ogl2_camera_pick_ray(vt, &origin, &direction, x, y);
    double st[2] = {0.0, 0.0};
    const int rc = ogl2_ray_plane_coords(vt, &plane, &origin, &direction, st);
    *u = rc == 0 ? st[0] : 0.0;
    *v = rc == 0 ? st[1] : 0.0;
    return rc;
}

void ogl2_clip_segment_by_plane(AxisSegment* negative, AxisSegment* positive, const double plane[4],
                                const AxisSegment* segment, double bias) {
    // Copied first because the outputs may alias the input.
    const AxisSegment s = *segment;  // the outputs may alias the input
    *negative = s;
    *positive = s;
    if (s.axis == 0) return;
    const double s0 = plane_value(plane, s.start), s1 = plane_value(plane, s.end);
    double x[4];
    // Values within ±tol count as on the plane, so a segment touching the plane at one end goes
    // wholly to the other end's side: s0 = -2, s1 = 0 is all negative.
    if (s0 < -tol) {
        if (s1 > tol) {
            crossing(x, s.start, s.end, s0, s1);
            set_segment(negative, s.axis, s.start, x);
            set_segment(positive, s.axis, x, s.end);
        } else {
            positive->axis = 0;
        }
    } else if (s0 > tol) {
        if (s1 < -tol) {
            crossing(x, s.start, s.end, s0, s1);
            set_segment(positive, s.axis, s.start, x);
            set_segment(negative, s.axis, x, s.end);
        } else {
            negative->axis = 0;
        }
    } else if (s1 < -tol) {
        positive->axis = 0;
    } else if (s1 > tol || bias >= 0.0) {
        negative->axis = 0;
    } else {
        positive->axis = 0;
    }
}

void ogl2_axis_cross_build(const Document& doc, AxisCross* cross, const ViewTransform* view,
                           const ViewPaneFrame* frame) {
    *cross = AxisCross{};
    const Point3& o = frame->ucs_origin;
    const Point3* dirs[3] = {&frame->ucs_x, &frame->ucs_y, &frame->ucs_z};

    // Q is positive on the viewer's side.
    const AxisPlane& xy = frame->ucs_xy_plane;
    // A facing of exactly 0 counts as turned away and flips the normal.
    const double sign = frame->xy_facing > 0.0 ? 1.0 : -1.0;
    const Point3 n{sign * xy.normal.x, sign * xy.normal.y, sign * xy.normal.z};
    const double q[4] = {n.x, n.y, n.z, -dot(n, xy.origin)};
    // Eye space looks down -z: far_plane is zero at z = -far_depth and positive nearer the eye, so
    // its positive part is inside; near_plane is positive beyond the near depth, so its negative
    // part is nearer.
    const double far_plane[4] = {0.0, 0.0, 1.0, view->far_depth};
    const double near_plane[4] = {0.0, 0.0, -1.0, -view->near_depth};

    for (int k = 0; k < 3; ++k) {
        // A half line from the UCS origin (w 1) to the point at infinity (w 0) along the positive
        // axis.
        AxisSegment ray{k + 1, {o.x, o.y, o.z, 1.0}, {dirs[k]->x, dirs[k]->y, dirs[k]->z, 0.0}};
        AxisSegment sides[2];  // 0 behind, 1 in front
        // Bias 1: the x and y axes lie in the XY plane, so both land wholly in front (side 1).
        ogl2_clip_segment_by_plane(&sides[0], &sides[1], q, &ray, 1.0);
        for (int side = 0; side < 2; ++side) {
            AxisSegment& part = sides[side];
            if (part.axis == 0) continue;
            // Into eye coordinates, where the near and far planes are defined.
            ogl2_vec4_transform(part.start, &view->model_view);
            ogl2_vec4_transform(part.end, &view->model_view);
            if (seen_end_on(part)) continue;
            // When the far depth is infinite, beyond stays empty (axis 0) and the whole part
            // counts as inside.
            AxisSegment beyond{}, inside = part;
            // An infinite far plane has nothing beyond it (and its plane
            // value would be undefined for points at infinity).
            if (std::isfinite(view->far_depth))
                ogl2_clip_segment_by_plane(&beyond, &inside, far_plane, &part, -1.0);
            AxisSegment nearer{}, between{};
            ogl2_clip_segment_by_plane(&nearer, &between, near_plane, &inside, -1.0);
            // Index 3 * group + k, with k one less than the segment's axis number.
            cross->segments[3 * (kAxisBehindBeyondFar + side) + k] = beyond;
            cross->segments[3 * (kAxisBehindInside + side) + k] = between;
            cross->segments[3 * (kAxisBehindNearer + side) + k] = nearer;
        }
    }

    int pens[3] = {0, 0, 0};
    view_axis_pens(doc, pens);
    for (int k = 0; k < 3; ++k) {
        double r = 0.0, g = 0.0, b = 0.0;
        doc_pen_colour(doc, pens[k], 1, &r, &g, &b);
        const std::uint32_t packed = ogl2_pack_colour_rgba8(r, g, b);
        // The packed bytes are copied bitwise into the float, not converted to a number.
        std::memcpy(&cross->colours[k], &packed, sizeof packed);
    }
}

float ogl2_axis_cross_line_width(const Document& doc) {
    // A setting of 0 gives 1 pixel; any other value, negative included, is used as is.
    const int w = doc.settings.globale_zeichendicken_achsenkreuz;
    return w == 0 ? 1.0f : static_cast<float>(w);
}

std::uint32_t ogl2_pack_colour_rgba8(double red, double green, double blue) {
    // Out-of-range channels are clamped rather than wrapped.
    auto byte = [](double c) {
        // NaN becomes 0 and channels are clamped to 0..1; 0.5 gives 127.5 + 0.5, truncated to 128.
        const double v = std::isnan(c) ? 0.0 : std::fmin(std::fmax(c, 0.0), 1.0);
        return static_cast<unsigned char>(v * 255.0 + 0.5);
    };
    const unsigned char bytes[4] = {byte(red), byte(green), byte(blue), 255};
    std::uint32_t packed = 0;
    // The bytes land red first in memory whatever the machine's byte order.
    std::memcpy(&packed, bytes, sizeof packed);
    return packed;
}
