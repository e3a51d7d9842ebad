// Points of a view mapped back into the model (see view_projection.h).
#include "ogl2/view_projection.h"

#include "foundation/geometry.h"
#include "model/services_used.h"
#include "ogl2/camera_setup.h"
#include "ogl2/services_used.h"

int ogl2_view_point_to_model_on_plane(const Document& doc, const ViewTransform* vt, double vx,
                                      double vy, const Point3* point, const Point3* normal,
                                      Point3* out) {
    Point3 origin{}, direction{};
    ogl2_camera_pick_ray(vt, &origin, &direction, vx, vy);
    Point3 q{}, n{};
    input_ucs_to_world(doc, &q, point, 1);
    input_ucs_to_world(doc, &n, normal, 0);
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
    return ogl2_camera_fit_model(doc, vt, &camera, 1.0);
}
