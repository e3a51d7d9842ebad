// View transforms and cameras without GL: the 4x4 matrices, the model-view
// set-ups (look-at, axonometric angles, the six standard views), the
// projection and combined matrices built on demand, the projection of points
// into a view, eye and view axes, pick rays and their hits on axis planes.
// Every pane, viewport, pick and overlay works through a ViewTransform
// (foundation/renderer_records.h). Angles in degrees. Prefix ogl2_.
// No GL header here: loading into GL comes with the renderer's GL half.
#pragma once

#include "foundation/degree_math.h"
#include "foundation/renderer_records.h"
#include "foundation/services_used.h"
#include "foundation/vec_matrix.h"

struct Document;

// A plane for ray hits: it passes through origin with the normal; hits are
// reported along the two in-plane axes relative to the origin. depth is the
// coordinate along the normal axis at which the plane was built.
struct AxisPlane {
    Point3 origin;
    Point3 first_axis;
    Point3 second_axis;
    Point3 normal;
    double depth;
};

// ---- matrices and 4-vectors -------------------------------------------------------

Matrix4 ogl2_matrix_identity();
// out := a x b (b applied first); out must not be a or b.
void ogl2_matrix_multiply(Matrix4* out, const Matrix4* a, const Matrix4* b);
void ogl2_matrix_premultiply(Matrix4* m, const Matrix4* other);   // m := other x m
void ogl2_matrix_postmultiply(Matrix4* m, const Matrix4* other);  // m := m x other
void ogl2_vec4_transform(double* v, const Matrix4* m);            // v := m v
void ogl2_vec4f_transform(float* v, const Matrix4* m);            // the same, in double
// m := Rx(pitch - 90) x Rz(yaw) x m: pitch 90 looks down -z, pitch 0 along +y.
void ogl2_matrix_rotate_pitch_yaw(Matrix4* m, double pitch, double yaw);
// m := the look-at matrix; the world's z is always up.
void ogl2_matrix_look_at(Matrix4* m, const Point3* eye, const Point3* target);

// ---- set-up ------------------------------------------------------------------------------

// The template every user copies before a set-up: orthographic, window
// -1..1 by -1..1, depth -1..1, all matrices identity, combined current.
ViewTransform ogl2_view_transform_default();
// Stores kind, window and depth range (far := +infinity for kind 3).
void ogl2_camera_set_window(ViewTransform* vt, int kind, double x0, double x1, double y0, double y1,
                            double near_depth, double far_depth);
// Model-view := [R | -R o] (rotation rows as passed, 0-based 3x3; identity
// when null), then the pitch-and-yaw rotation.
void ogl2_camera_set_axonometric_view(ViewTransform* vt, double pitch, double yaw,
                                      const Point3* origin, const double* rotation);
void ogl2_camera_set_look_at(ViewTransform* vt, const Point3* eye, const Point3* target);
// Model-view := [R | -R o] (or identity), then the rotation of the view type
// (1 top, 2 front, 3 side; negative: seen from the other side).
void ogl2_camera_set_standard_view(ViewTransform* vt, int type, const Point3* origin,
                                   const double* rotation);
// set_axonometric_view with the user coordinate system's origin and
// world-to-user rotation while that system is on, else with none.
void ogl2_camera_set_axonometry(Document* doc, ViewTransform* vt, double pitch, double yaw);
void ogl2_camera_add_jitter(ViewTransform* vt, double fx, double fy);
// projection := diag(1, 1, 0, 1) x projection: everything lands mid-depth.
void ogl2_camera_flatten_depth(ViewTransform* vt);
// The projection of the overlays: kind 1 flattens the depth; the others
// become kind 3 (far at infinity) with the near limit as near.
void ogl2_camera_overlay_projection(ViewTransform* vt);
// Builds the projection unless it is current. Result 0.
int ogl2_camera_update_matrices(ViewTransform* vt);
// Makes the combined matrix current.
void ogl2_camera_combined_matrix(ViewTransform* vt);

// ---- queries ----------------------------------------------------------------------------

// Eye x, y (divided by the depth for perspective kinds when it exceeds the
// tolerance) and the depth of p. Inline: drawings map every point through it.
inline void ogl2_camera_project_point(const ViewTransform* vt, Point3* out, const Point3* p) {
    const double* m = vt->model_view.m;
    double x = m[0] * p->x + m[4] * p->y + m[8] * p->z + m[12];
    double y = m[1] * p->x + m[5] * p->y + m[9] * p->z + m[13];
    const double depth = -(m[2] * p->x + m[6] * p->y + m[10] * p->z + m[14]);
    if (vt->kind != kViewOrthographic && depth > geom_tolerance) {
        x /= depth;
        y /= depth;
    }
    *out = {x, y, depth};
}
// The pick ray through the window point (x, y): origin and unit direction.
void ogl2_camera_pick_ray(const ViewTransform* vt, Point3* origin, Point3* direction, double x,
                          double y);
void ogl2_camera_normalised_point(const ViewTransform* vt, double* u, double* v, double x,
                                  double y);
void ogl2_camera_window_point(const ViewTransform* vt, double u, double v, double* x, double* y);
double ogl2_camera_window_diagonal(const ViewTransform* vt);
void ogl2_camera_eye_position(const ViewTransform* vt, Point3* out);
// Kind 1: the direction towards the viewer with w = 0; else the eye with w = 1.
void ogl2_camera_eye_homogeneous(const ViewTransform* vt, double* out4);
void ogl2_camera_view_direction(const ViewTransform* vt, Point3* out);
void ogl2_camera_right_axis(const ViewTransform* vt, Point3* out);
void ogl2_camera_up_axis(const ViewTransform* vt, Point3* out);
// The pick ray through the window point given as 0..1 of the window.
void ogl2_camera_pick_ray_normalised(const ViewTransform* vt, Point3* origin, Point3* direction,
                                     double u, double v);
// Ray and axis plane: 0 with the two in-plane coordinates; -1 parallel; -2
// for a perspective view when the hit lies behind the origin. out2 is not
// written on failure.
int ogl2_ray_plane_coords(const ViewTransform* vt, const AxisPlane* plane, const Point3* origin,
                          const Point3* direction, double* out2);
// Fits a window to the viewport's aspect (width / height). flags as in the
// camera records: 8 leaves it; 1 keeps the width; 4 keeps the whole window
// visible; neither keeps the height. Centred on the old centre.
void ogl2_window_fit_aspect(int flags, double* x0, double* y0, double* x1, double* y1,
                            double aspect);
// The pick ray through the normalised point (u, v) on the plane: the code of
// ogl2_ray_plane_coords; *s and *t are 0 on failure.
int ogl2_camera_point_on_plane(const ViewTransform* vt, const AxisPlane* plane, double u, double v,
                               double* s, double* t);
