// Projections between the model and a view (see view_projection.h).
#include "ogl2/view_projection.h"

#include "foundation/geometry.h"
#include "foundation/vec_matrix.h"
#include "model/document.h"
#include "model/services_used.h"
#include "ogl2/camera_setup.h"
#include "ogl2/services_used.h"
#include "ogl2/view_transform.h"

int ogl2_view_point_to_model_on_plane(const Document& doc, const ViewTransform* vt, double vx,
                                      double vy, const Point3* point, const Point3* normal,
                                      Point3* out) {
    Point3 origin{}, direction{};
    // The ray's origin and direction are in world space, so the plane's point and normal are
    // converted from user coordinates before the intersection.
    ogl2_camera_pick_ray(vt, &origin, &direction, vx, vy);
    Point3 q{}, n{};
    input_ucs_to_world(doc, &q, point, 1);
    input_ucs_to_world(doc, &n, normal, 0);
    // A second point ten direction lengths along the ray gives the line its two points. The
    // intersection routine's code is passed back unchanged.
    const Point3 far{origin.x + 10 * direction.x, origin.y + 10 * direction.y,
                     origin.z + 10 * direction.z};
    double x = 0, y = 0, z = 0, t = 0;
    const int rc = geom_intersect_line_plane(&x, &y, &z, &t, &n, &origin, &far, &q);
    if (rc == 0 && out) *out = Point3{x, y, z};
    return rc;
}

int ogl2_view_point_to_model_at_depth(const Document& doc, int type, const ViewTransform* vt,
                                      double vx, double vy, double depth, Point3* out) {
    int first = 0, second = 0, axis = 0;
    // Builds the axis plane at depth along the view type's normal axis. Example: if axis comes
    // back 3 and depth is 5, the plane passes through (0, 0, 5) with normal (0, 0, 1); both then
    // go through the user-coordinate conversion in ogl2_view_point_to_model_on_plane.
    geom_plane_axes(type, &first, &second, &axis);
    double p[3] = {0, 0, 0}, n[3] = {0, 0, 0};
    p[axis - 1] = depth;
    n[axis - 1] = 1;
    const Point3 point{p[0], p[1], p[2]}, normal{n[0], n[1], n[2]};
    return ogl2_view_point_to_model_on_plane(doc, vt, vx, vy, &point, &normal, out);
}

int ogl2_camera_for_view_type(Document* doc, ViewTransform* vt, int type, double pitch, double yaw,
                              const double* block) {
    ViewCamera camera;
    view_camera_init(&camera, type, pitch, yaw, block);
    *vt = ogl2_view_transform_default();
    // The transform is reset before fitting, so nothing from the caller's earlier view reaches the
    // fit.
    return ogl2_camera_fit_model(doc, vt, &camera, 1.0);
}

int ogl2_camera_for_view_type_window(Document* doc, ViewTransform* vt, int type, double pitch,
                                     double yaw, const double* block, double x0, double x1,
                                     double y0, double y1) {
    ViewCamera camera;
    view_camera_init(&camera, type, pitch, yaw, block);
    camera.x0 = x0;
    camera.x1 = x1;
    camera.y0 = y0;
    camera.y1 = y1;
    // The exact-window flag and aspect 0 make the fit keep the window set just above.
    camera.flags |= kCameraExactWindow;
    *vt = ogl2_view_transform_default();
    return ogl2_camera_fit_model(doc, vt, &camera, 0.0);
}

void ogl2_view_type_rotation(int type, TransformRecord* record, double pitch, double yaw,
                             const double* block) {
    // With 1-based indexing, m[5] is row 1 column 1 and m[20] is row 4 column 4, which is why the
    // scratch matrices below hold 21 doubles.
    double* m = record->m4;  // 1-based: row i, column j at 4i + j
    switch (type) {
        case 1:
            matrix_rotation_x4(m, 90.0);
            return;
        case -1:
            matrix_rotation_x4(m, 270.0);
            return;
        case 2:
        case -2:
            matrix_rotation_x4(m, 0.0);
            // The zero rotation is the identity; setting the first two diagonal entries to -1
            // turns x and y around, a half turn about z.
            if (type == -2) m[5] = m[10] = -1.0;
            return;
        case 3:
            matrix_rotation_z4(m, -90.0);
            return;
        case -3:
            matrix_rotation_z4(m, 90.0);
            return;
        case 5: {
            double rx[21], rz[21];
            matrix_rotation_x4(rx, pitch);
            matrix_rotation_z4(rz, yaw);
            // The rows of Rx, each times Rz: Rx Rz.
            matrix_transform_points4(m + 5, rx + 5, rz + 5, 4);
            return;
        }
        case 6: {
            ViewParams params{};
            if (block) {
                for (int i = 0; i < 3; ++i) {
                    // The block holds the eye in its first three doubles and the target in the
                    // next three; with a null block both stay zero.
                    params.eye[i] = block[i];
                    params.target[i] = block[3 + i];
                }
            }
            double r[3], u[3], b[3];
            view_frame_from_direction(r, u, b, &params);
            const double* e = params.eye;
            // The rows are right, minus back (into the view) and up, which matches y into the view
            // and z up. Each translation entry is minus the row dotted with the eye, so the eye
            // maps to the origin.
            const double rows[3][3] = {
                {r[0], r[1], r[2]}, {-b[0], -b[1], -b[2]}, {u[0], u[1], u[2]}};
            for (int i = 0; i < 3; ++i) {
                double* row = m + 4 * (i + 1);
                row[1] = rows[i][0];
                row[2] = rows[i][1];
                row[3] = rows[i][2];
                row[4] = -(rows[i][0] * e[0] + rows[i][1] * e[1] + rows[i][2] * e[2]);
            }
            // The bottom row is set to 0 0 0 1 explicitly, whatever the record held before.
            m[17] = m[18] = m[19] = 0.0;
            m[20] = 1.0;
            return;
        }
        default:
            return;
    }
}

int ogl2_model_point_to_plane_coords(Document* doc, int type, const ViewTransform* vt, double x,
                                     double y, double z, double* s, double* t) {
    double depth = z;
    // Depth is the coordinate along the view type's normal axis. Example: type 2 and the point (1,
    // 4, 7) give depth 4.
    if (type == 2 || type == -2) depth = y;
    if (type == 3 || type == -3) depth = x;
    const Point3 world{x, y, z};
    Point3 view{};
    ogl2_camera_project_point(vt, &view, &world);
    return ogl2_view_point_to_plane_coords(doc, type, vt, view.x, view.y, depth, s, t);
}

void geom_project_point_to_view(const ViewTransform* vt, double x, double y, double z,
                                double* view_x, double* view_y) {
    const Point3 p{x, y, z};
    Point3 v;
    ogl2_camera_project_point(vt, &v, &p);
    *view_x = v.x;
    *view_y = v.y;
}

double* geom_view_box_clip_planes(ViewTransform* vt, double x, double y, double half,
                                  double* planes) {
    // Centre and half extent of the view window; the square's edges are mapped into -1..1 across
    // the window. Example: window -1..1, x = 0.5, half = 0.25 gives l = 0.25 and r = 0.75.
    const double cx = (vt->x0 + vt->x1) / 2, wx = (vt->x1 - vt->x0) / 2;
    const double cy = (vt->y0 + vt->y1) / 2, wy = (vt->y1 - vt->y0) / 2;
    const double l = (x - half - cx) / wx, r = (x + half - cx) / wx;
    const double b = (y - half - cy) / wy, t = (y + half - cy) / wy;
    // Each edge plane is clamped to the window edge (constant 1) when the square reaches past it;
    // the last two planes span the whole depth range -1..1.
    const double p[24] = {1,  0,  0,  l > -1 ? -l : 1,
                          -1, 0,  0,  r < 1 ? r : 1,
                          0,  1,  0,  b > -1 ? -b : 1,
                          0,  -1, 0,  t < 1 ? t : 1,
                          0,  0,  1,  1,
                          0,  0,  -1, 1};
    for (int i = 0; i < 24; ++i) planes[i] = p[i];
    // Into model space: each plane times the transpose of the combined matrix.
    ogl2_camera_combined_matrix(vt);
    matrix_transform_points4_inplace(6, planes, vt->combined.m);
    return planes;
}
