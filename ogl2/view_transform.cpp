// View transforms and cameras without GL (see view_transform.h).
#include "ogl2/view_transform.h"

#include "foundation/degree_math.h"
#include "foundation/geometry.h"
#include "model/services_used.h"
#include "ogl2/services_used.h"

#include <cmath>
#include <limits>

namespace {

constexpr double tol = geom_tolerance;

// Element (row r, column c) of a column-order matrix.
inline double& at(Matrix4& m, int r, int c) {
    return m.m[4 * c + r];
}
inline double at(const Matrix4& m, int r, int c) {
    return m.m[4 * c + r];
}

Point3 row3(const Matrix4& m, int r) {
    return {at(m, r, 0), at(m, r, 1), at(m, r, 2)};
}

// R^T v for the model-view's rotation R.
Point3 rotate_back(const Matrix4& m, double x, double y, double z) {
    return {at(m, 0, 0) * x + at(m, 1, 0) * y + at(m, 2, 0) * z,
            at(m, 0, 1) * x + at(m, 1, 1) * y + at(m, 2, 1) * z,
            at(m, 0, 2) * x + at(m, 1, 2) * y + at(m, 2, 2) * z};
}

// A 4x4 with the rotation rows r0, r1, r2 and no translation.
Matrix4 rotation_rows(const Point3& r0, const Point3& r1, const Point3& r2) {
    // Starting from the identity keeps the fourth row and column as 0 0 0 1.
    Matrix4 m = ogl2_matrix_identity();
    const Point3 rows[3] = {r0, r1, r2};
    for (int r = 0; r < 3; ++r) {
        at(m, r, 0) = rows[r].x;
        at(m, r, 1) = rows[r].y;
        at(m, r, 2) = rows[r].z;
    }
    return m;
}

// [R | -R o] for a 0-based 3x3 R given row by row, or the identity.
Matrix4 base_model_view(const Point3* origin, const double* rotation) {
    Matrix4 m = ogl2_matrix_identity();
    if (rotation == nullptr) return m;
    const Point3 o = origin ? *origin : Point3{0, 0, 0};
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c) at(m, r, c) = rotation[3 * r + c];
        at(m, r, 3) =
            -(rotation[3 * r] * o.x + rotation[3 * r + 1] * o.y + rotation[3 * r + 2] * o.z);
    }
    return m;
}

}  // namespace

// ---- matrices and 4-vectors -------------------------------------------------------

Matrix4 ogl2_matrix_identity() {
    Matrix4 m{};
    m.m[0] = m.m[5] = m.m[10] = m.m[15] = 1.0;
    return m;
}

// out = a b. out is written while a and b are still being read, so it must be neither of them; the
// pre- and post-multiply helpers copy first for this reason.
void ogl2_matrix_multiply(Matrix4* out, const Matrix4* a, const Matrix4* b) {
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) {
            double s = 0.0;
            for (int k = 0; k < 4; ++k) s += at(*a, r, k) * at(*b, k, c);
            at(*out, r, c) = s;
        }
    }
}

// m becomes other times m, so other acts on a point after m does.
void ogl2_matrix_premultiply(Matrix4* m, const Matrix4* other) {
    const Matrix4 copy = *m;
    ogl2_matrix_multiply(m, other, &copy);
}

// m becomes m times other, so other acts on a point before m does.
void ogl2_matrix_postmultiply(Matrix4* m, const Matrix4* other) {
    const Matrix4 copy = *m;
    ogl2_matrix_multiply(m, &copy, other);
}

void ogl2_vec4_transform(double* v, const Matrix4* m) {
    // The temporary lets v serve as both input and output.
    double out[4];
    for (int r = 0; r < 4; ++r)
        out[r] =
            at(*m, r, 0) * v[0] + at(*m, r, 1) * v[1] + at(*m, r, 2) * v[2] + at(*m, r, 3) * v[3];
    for (int r = 0; r < 4; ++r) v[r] = out[r];
}

void ogl2_vec4f_transform(float* v, const Matrix4* m) {
    // Computed in double and rounded back to float only at the end.
    double d[4] = {v[0], v[1], v[2], v[3]};
    ogl2_vec4_transform(d, m);
    for (int r = 0; r < 4; ++r) v[r] = static_cast<float>(d[r]);
}

void ogl2_matrix_rotate_pitch_yaw(Matrix4* m, double pitch, double yaw) {
    const double sp = math_sin_deg(pitch), cp = math_cos_deg(pitch);
    const double sy = math_sin_deg(yaw), cy = math_cos_deg(yaw);
    // X = Rx(pitch) Rz(yaw); Y = Rx(-90) maps (x, y, z) to (x, z, -y).
    const Point3 x0{cy, -sy, 0}, x1{cp * sy, cp * cy, -sp}, x2{sp * sy, sp * cy, cp};
    // By Y's mapping, Y X has the rows X0, X2 and -X1. Premultiplying applies it after whatever m
    // already holds, such as the user-frame base.
    const Matrix4 yx = rotation_rows(x0, x2, Point3{-x1.x, -x1.y, -x1.z});
    ogl2_matrix_premultiply(m, &yx);
}

void ogl2_matrix_look_at(Matrix4* m, const Point3* eye, const Point3* target) {
    // b is the back axis, pointing from target to eye; when vec_normalize reports a negative
    // value, +y is used instead.
    Point3 b{eye->x - target->x, eye->y - target->y, eye->z - target->z};
    if (vec_normalize(&b) < 0.0) b = {0, 1, 0};
    // r is b's horizontal perpendicular, normalised by h, so the right axis stays level. Example:
    // eye (0, -1, 0) and target at the origin give b = (0, -1, 0), r = (1, 0, 0) and u = b x r =
    // (0, 0, 1).
    Point3 r{-b.y, b.x, 0};
    const double h = std::hypot(b.x, b.y);
    if (h < tol) {
        r = {1, 0, 0};  // looking straight up or down
    } else {
        r.x /= h;
        r.y /= h;
    }
    Point3 u;
    vec_cross(&u, &b, &r);
    *m = rotation_rows(r, u, b);
    const Point3 rows[3] = {r, u, b};
    for (int i = 0; i < 3; ++i)
        at(*m, i, 3) = -(rows[i].x * eye->x + rows[i].y * eye->y + rows[i].z * eye->z);
}

// ---- set-up ------------------------------------------------------------------------------

ViewTransform ogl2_view_transform_default() {
    // Only the combined matrix is flagged current; the projection is rebuilt from this -1..1
    // window by the first ogl2_camera_update_matrices.
    ViewTransform vt{};
    vt.kind = kViewOrthographic;
    vt.flags = kViewCombinedCurrent;
    vt.model_view = vt.projection = vt.combined = ogl2_matrix_identity();
    vt.near_depth = -1.0;
    vt.far_depth = 1.0;
    vt.near_limit = 0.0;
    vt.x0 = -1.0;
    vt.x1 = 1.0;
    vt.y0 = -1.0;
    vt.y1 = 1.0;
    return vt;
}

void ogl2_camera_set_window(ViewTransform* vt, int kind, double x0, double x1, double y0, double y1,
                            double near_depth, double far_depth) {
    vt->kind = kind;
    vt->x0 = x0;
    vt->x1 = x1;
    vt->y0 = y0;
    vt->y1 = y1;
    vt->near_depth = near_depth;
    // An infinite perspective ignores far_depth and stores infinity.
    vt->far_depth =
        kind == kViewPerspectiveInfinite ? std::numeric_limits<double>::infinity() : far_depth;
    // Both flags are cleared, so the projection and the combined matrix are rebuilt lazily on
    // their next use.
    vt->flags &= ~(kViewProjectionCurrent | kViewCombinedCurrent);
}

void ogl2_camera_set_axonometric_view(ViewTransform* vt, double pitch, double yaw,
                                      const Point3* origin, const double* rotation) {
    vt->model_view = base_model_view(origin, rotation);
    ogl2_matrix_rotate_pitch_yaw(&vt->model_view, pitch, yaw);
    // Only the model-view changed, so only the combined matrix is stale.
    vt->flags &= ~kViewCombinedCurrent;
}

void ogl2_camera_set_look_at(ViewTransform* vt, const Point3* eye, const Point3* target) {
    ogl2_matrix_look_at(&vt->model_view, eye, target);
    vt->flags &= ~kViewCombinedCurrent;
}

void ogl2_camera_set_standard_view(ViewTransform* vt, int type, const Point3* origin,
                                   const double* rotation) {
    vt->model_view = base_model_view(origin, rotation);
    int i = 0, j = 0, n = 0;
    // The view's in-plane axes come from the unsigned type; a negative type mirrors the first
    // axis.
    geom_plane_axes(type < 0 ? -type : type, &i, &j, &n);
    const double s = (type == -1 || type == -2 || type == -3) ? -1.0 : 1.0;
    auto axis = [](int k, double sign) {
        return Point3{k == 1 ? sign : 0.0, k == 2 ? sign : 0.0, k == 3 ? sign : 0.0};
    };
    // Example: if i = 1 and j = 2, a positive type gives ex = (1, 0, 0), ey = (0, 1, 0) and ez =
    // (0, 0, 1); a negative type gives ex = (-1, 0, 0) and ez = (0, 0, -1), which looks from the
    // other side.
    const Point3 ex = axis(i, s), ey = axis(j, 1.0);
    Point3 ez;
    vec_cross(&ez, &ex, &ey);
    const Matrix4 v = rotation_rows(ex, ey, ez);
    ogl2_matrix_premultiply(&vt->model_view, &v);
    vt->flags &= ~kViewCombinedCurrent;
}

void ogl2_camera_set_axonometry(Document* doc, ViewTransform* vt, double pitch, double yaw) {
    // With the user frame enabled, the view is taken relative to the frame's origin and rotation;
    // otherwise it uses the world axes.
    if (input_ucs_enabled(doc, -1) > 0) {
        double origin[3], rotation[9];
        input_get_ucs_frame(*doc, origin, rotation);
        const Point3 o{origin[0], origin[1], origin[2]};
        ogl2_camera_set_axonometric_view(vt, pitch, yaw, &o, rotation);
    } else {
        ogl2_camera_set_axonometric_view(vt, pitch, yaw, nullptr, nullptr);
    }
}

void ogl2_camera_flatten_depth(ViewTransform* vt) {
    // Updating first matters: it sets the projection-current flag, so a later lazy rebuild does
    // not overwrite the zeroed depth row until something clears that flag.
    ogl2_camera_update_matrices(vt);
    // A zero third row sends every point to clip depth 0.
    for (int c = 0; c < 4; ++c) at(vt->projection, 2, c) = 0.0;
    vt->flags &= ~kViewCombinedCurrent;
}

void ogl2_camera_overlay_projection(ViewTransform* vt) {
    if (vt->kind == kViewOrthographic) {
        ogl2_camera_flatten_depth(vt);
        return;
    }
    // A near limit below the tolerance is replaced by the near depth and stored, so later calls
    // keep it.
    if (vt->near_limit < tol) vt->near_limit = vt->near_depth;
    vt->kind = kViewPerspectiveInfinite;
    vt->near_depth = vt->near_limit;
    vt->far_depth = std::numeric_limits<double>::infinity();
    vt->flags &= ~(kViewProjectionCurrent | kViewCombinedCurrent);
    ogl2_camera_update_matrices(vt);
}

// The offsets accumulate and are fractions of the window's width and height;
// ogl2_camera_update_matrices applies them.
void ogl2_camera_add_jitter(ViewTransform* vt, double fx, double fy) {
    vt->jitter_x += fx;
    vt->jitter_y += fy;
    vt->flags &= ~(kViewProjectionCurrent | kViewCombinedCurrent);
}

int ogl2_camera_update_matrices(ViewTransform* vt) {
    if (vt->flags & kViewProjectionCurrent) return 0;
    // The flag is set before the kind check, so an unknown kind is marked current and its
    // projection is left as it was.
    vt->flags |= kViewProjectionCurrent;
    const int kind = vt->kind;
    if (kind != kViewOrthographic && kind != kViewPerspective && kind != kViewPerspectiveInfinite)
        return 0;
    double x0 = vt->x0, x1 = vt->x1, y0 = vt->y0, y1 = vt->y1;
    if (vt->jitter_x != 0.0 && vt->jitter_y != 0.0) {
        // Example: jitter 0.5 by 0.25 on a window 2 wide and 4 high moves the window 1 right and 1
        // up.
        const double dx = vt->jitter_x * (x1 - x0), dy = vt->jitter_y * (y1 - y0);
        x0 += dx, x1 += dx, y0 += dy, y1 += dy;
    }
    const double n = vt->near_depth, f = vt->far_depth;
    Matrix4 p{};
    at(p, 0, 0) = 2.0 / (x1 - x0);
    at(p, 1, 1) = 2.0 / (y1 - y0);
    if (kind == kViewOrthographic) {
        // Example: window -1..1 with near -1 and far 1 gives x and y scales of 1, a z scale of -1
        // and no translation.
        at(p, 2, 2) = -2.0 / (f - n);
        at(p, 0, 3) = -(x1 + x0) / (x1 - x0);
        at(p, 1, 3) = -(y1 + y0) / (y1 - y0);
        at(p, 2, 3) = -(f + n) / (f - n);
        at(p, 3, 3) = 1.0;
    } else {
        // A frustum whose window lies at distance 1 in front of the eye.
        at(p, 0, 2) = (x1 + x0) / (x1 - x0);
        at(p, 1, 2) = (y1 + y0) / (y1 - y0);
        at(p, 3, 2) = -1.0;
        // With the window at distance 1, glFrustum's 2n/(r - l) terms reduce to 2/(x1 - x0), so
        // the x and y scales above are shared with the orthographic case.
        if (kind == kViewPerspective) {
            at(p, 2, 2) = -(f + n) / (f - n);
            at(p, 2, 3) = -2.0 * f * n / (f - n);
        } else {
            // The far depth is taken to infinity: -(f + n)/(f - n) tends to -1 and -2fn/(f - n)
            // tends to -2n.
            at(p, 2, 2) = -1.0;
            at(p, 2, 3) = -2.0 * n;
        }
    }
    vt->projection = p;
    return 0;
}

void ogl2_camera_combined_matrix(ViewTransform* vt) {
    if (vt->flags & kViewCombinedCurrent) return;
    ogl2_camera_update_matrices(vt);
    // Combined is projection times model-view, so points are taken into view space first.
    ogl2_matrix_multiply(&vt->combined, &vt->projection, &vt->model_view);
    vt->flags |= kViewCombinedCurrent;
}

// ---- queries ----------------------------------------------------------------------------

void ogl2_camera_normalised_point(const ViewTransform* vt, double* u, double* v, double x,
                                  double y) {
    *u = (x - vt->x0) / (vt->x1 - vt->x0);
    *v = (y - vt->y0) / (vt->y1 - vt->y0);
}

// Inverse of ogl2_camera_normalised_point; u = 0.5, v = 0.5 gives the window centre.
void ogl2_camera_window_point(const ViewTransform* vt, double u, double v, double* x, double* y) {
    *x = vt->x0 + u * (vt->x1 - vt->x0);
    *y = vt->y0 + v * (vt->y1 - vt->y0);
}

double ogl2_camera_window_diagonal(const ViewTransform* vt) {
    return std::hypot(vt->x1 - vt->x0, vt->y1 - vt->y0);
}

void ogl2_camera_eye_position(const ViewTransform* vt, Point3* out) {
    const Matrix4& m = vt->model_view;
    // The model-view is [R | -R e], so the eye is e = -R^T t, where t is its translation column.
    const Point3 e = rotate_back(m, at(m, 0, 3), at(m, 1, 3), at(m, 2, 3));
    *out = {-e.x, -e.y, -e.z};
}

void ogl2_camera_eye_homogeneous(const ViewTransform* vt, double* out4) {
    // An orthographic eye lies at infinity: the back axis (the third model-view row) with w = 0.
    if (vt->kind == kViewOrthographic) {
        const Point3 back = row3(vt->model_view, 2);
        out4[0] = back.x;
        out4[1] = back.y;
        out4[2] = back.z;
        out4[3] = 0.0;
        return;
    }
    Point3 e;
    ogl2_camera_eye_position(vt, &e);
    out4[0] = e.x;
    out4[1] = e.y;
    out4[2] = e.z;
    out4[3] = 1.0;
}

void ogl2_camera_view_direction(const ViewTransform* vt, Point3* out) {
    // The camera looks down its own -z, so the view direction is minus the third row.
    const Point3 back = row3(vt->model_view, 2);
    *out = {-back.x, -back.y, -back.z};
}

void ogl2_camera_right_axis(const ViewTransform* vt, Point3* out) {
    *out = row3(vt->model_view, 0);
}

void ogl2_camera_up_axis(const ViewTransform* vt, Point3* out) {
    *out = row3(vt->model_view, 1);
}

void ogl2_camera_pick_ray(const ViewTransform* vt, Point3* origin, Point3* direction, double x,
                          double y) {
    Point3 e;
    ogl2_camera_eye_position(vt, &e);
    if (vt->kind == kViewOrthographic) {
        // Orthographic rays are parallel: each starts on the near plane at the window point and
        // runs along the view direction.
        const Point3 d = rotate_back(vt->model_view, x, y, -vt->near_depth);
        *origin = {e.x + d.x, e.y + d.y, e.z + d.z};
        ogl2_camera_view_direction(vt, direction);
        return;
    }
    // A perspective ray leaves the eye through the window point at distance 1. Its origin is moved
    // out to near_limit along that unnormalised vector before d is normalised.
    Point3 d = rotate_back(vt->model_view, x, y, -1.0);
    *origin = {e.x + vt->near_limit * d.x, e.y + vt->near_limit * d.y, e.z + vt->near_limit * d.z};
    vec_normalize(&d);
    *direction = d;
}

void ogl2_camera_pick_ray_normalised(const ViewTransform* vt, Point3* origin, Point3* direction,
                                     double u, double v) {
    double x = 0.0, y = 0.0;
    ogl2_camera_window_point(vt, u, v, &x, &y);
    ogl2_camera_pick_ray(vt, origin, direction, x, y);
}

void ogl2_window_fit_aspect(int flags, double* x0, double* y0, double* x1, double* y1,
                            double aspect) {
    // Flag 8 leaves the window as it is. Flag 1 always refits the height to the width, and flag 4
    // grows whichever side is short. Example: w = 4, h = 2, aspect 1 gives height 4 with flag 4,
    // and width 2 with no flags.
    if (flags & 8) return;
    const double w = *x1 - *x0, h = *y1 - *y0;
    // b is the current width-to-height ratio, 1 for a flat window, and is used only with flag 4.
    const double b = (flags & 4) ? (h > tol ? w / h : 1.0) : 0.0;
    if ((flags & 1) || ((flags & 4) && b > aspect)) {
        // A near-zero aspect makes the height equal to the width.
        const double nh = aspect > tol ? w / aspect : w;
        const double cy = (*y0 + *y1) / 2;
        *y0 = cy - nh / 2;
        *y1 = cy + nh / 2;
    } else {
        const double nw = h * aspect;
        const double cx = (*x0 + *x1) / 2;
        *x0 = cx - nw / 2;
        *x1 = cx + nw / 2;
    }
}

int ogl2_ray_plane_coords(const ViewTransform* vt, const AxisPlane* plane, const Point3* origin,
                          const Point3* direction, double* out2) {
    const Point3& n = plane->normal;
    // s is the ray's rate along the normal; when it is near zero the ray runs parallel and -1 is
    // returned.
    const double s = direction->x * n.x + direction->y * n.y + direction->z * n.z;
    if (std::fabs(s) < tol) return -1;
    const Point3 w{origin->x - plane->origin.x, origin->y - plane->origin.y,
                   origin->z - plane->origin.z};
    // t solves (w + t d) . n = 0, so h is the hit point relative to the plane's origin.
    const double t = -(w.x * n.x + w.y * n.y + w.z * n.z) / s;
    if (vt->kind != kViewOrthographic && t < 0.0) return -2;  // behind the eye
    const Point3 h{w.x + t * direction->x, w.y + t * direction->y, w.z + t * direction->z};
    const Point3& a = plane->first_axis;
    const Point3& b = plane->second_axis;
    // The two plane coordinates are h's dot products with the plane's axes.
    out2[0] = h.x * a.x + h.y * a.y + h.z * a.z;
    out2[1] = h.x * b.x + h.y * b.y + h.z * b.z;
    return 0;
}

int ogl2_camera_point_on_plane(const ViewTransform* vt, const AxisPlane* plane, double u, double v,
                               double* s, double* t) {
    Point3 origin, direction;
    ogl2_camera_pick_ray_normalised(vt, &origin, &direction, u, v);
    double st[2] = {0.0, 0.0};
    // s and t are set to 0 whenever the code is nonzero: -1 for a parallel ray, -2 for a hit
    // behind the eye in perspective.
    const int rc = ogl2_ray_plane_coords(vt, plane, &origin, &direction, st);
    *s = rc == 0 ? st[0] : 0.0;
    *t = rc == 0 ? st[1] : 0.0;
    return rc;
}
