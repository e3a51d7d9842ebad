// Camera set-up by view type, fitting and pane rectangles (see camera_setup.h).
#include "ogl2/camera_setup.h"

#include "foundation/degree_math.h"
#include "foundation/geometry.h"
#include "model/document.h"
#include "model/part_boxes.h"
#include "model/services_used.h"
#include "ogl2/pane_frame.h"
#include "ogl2/services_used.h"
#include "ogl2/view_transform.h"

#include <algorithm>
#include <cmath>

namespace {

// The threshold below which a depth range counts as flat and a view direction counts as having no
// length.
constexpr double tol = geom_tolerance;

double dot(const Point3& a, const Point3& b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

// Distances along d from e to the box corner nearer to the eye and to the
// one farther away: per axis the minimum is the nearer one when d points
// along the axis (or across it), the maximum otherwise.
void box_depths(const double box[6], const Point3& e, const Point3& d, double* tn, double* tf) {
    // Picking the box's minimum or maximum per axis by the sign of d gives the smallest and
    // largest dot product over all eight corners. Example: box z from 0 to 10, eye z 20, d (0, 0,
    // -1): the nearer corner takes z 10 for a depth of 10, the farther takes z 0 for 20. Axes
    // where d is 0 add nothing either way.
    const double dv[3] = {d.x, d.y, d.z};
    double nearer[3], farther[3];
    for (int k = 0; k < 3; ++k) {
        const bool forward = dv[k] >= 0.0;
        nearer[k] = forward ? box[k] : box[k + 3];
        farther[k] = forward ? box[k + 3] : box[k];
    }
    *tn = dot({nearer[0] - e.x, nearer[1] - e.y, nearer[2] - e.z}, d);
    *tf = dot({farther[0] - e.x, farther[1] - e.y, farther[2] - e.z}, d);
}

// Widens a depth range by one part in 65535 of itself, at least 1/65535.
// false when the range is degenerate (the caller widens it its own way).
bool widen_range(double tn, double tf, double* near_depth, double* far_depth) {
    const double r = tf - tn;
    // Written as a negated test so that a NaN range also counts as degenerate. A flat box, such as
    // the all-zero extents of an empty document, lands here.
    if (!(r > tol)) return false;
    // Example: a range of 10 widens by 10/65535 at each end; a range of 0.5 widens by 1/65535.
    const double m = std::max(r, 1.0) / 65535.0;
    *near_depth = tn - m;
    *far_depth = tf + m;
    return true;
}

void fit_camera_window(ViewCamera* c, double aspect) {
    ogl2_window_fit_aspect(c->flags, &c->x0, &c->y0, &c->x1, &c->y1, aspect);
}

// Steps shared by the standard and axonometric set-ups, once the
// model-view is in place.
int finish_orthographic(ViewTransform* vt, ViewCamera* camera, double aspect, const double box[6]) {
    // Without the exact-window flag the camera's window is refitted in place, so the fitted window
    // is written back into the record.
    if (!(camera->flags & kCameraExactWindow)) fit_camera_window(camera, aspect);
    Point3 e, d;
    ogl2_camera_eye_position(vt, &e);
    ogl2_camera_view_direction(vt, &d);
    double tn = 0.0, tf = 0.0, near_depth = 0.0, far_depth = 0.0;
    box_depths(box, e, d, &tn, &tf);
    if (!widen_range(tn, tf, &near_depth, &far_depth)) {
        // A flat model gets one unit either side: depth 5 becomes 4..6. Orthographic depths are
        // never clamped, so the near depth may be negative when the eye is inside the box.
        near_depth = tn - 1.0;
        far_depth = tf + 1.0;
    }
    ogl2_camera_set_window(vt, kViewOrthographic, camera->x0, camera->x1, camera->y0, camera->y1,
                           near_depth, far_depth);
    vt->near_limit = 0.0;
    return 0;
}

}  // namespace

void ogl2_camera_record_init(ViewCamera* camera) {
    camera->type = kCameraTop;
    camera->flags = kCameraFitInside;
    camera->x0 = -1.0;
    camera->y0 = -1.0;
    camera->x1 = 1.0;
    camera->y1 = 1.0;
    camera->pitch = -360.0;
    camera->yaw = -360.0;
    camera->eye = {0.0, 0.0, 0.0};
    camera->target.x = 0.0;
    camera->view_angle = -315.0;
    camera->near_limit = 0.1;
}

int ogl2_camera_records_equal(const ViewCamera* a, const ViewCamera* b) {
    if (a->type != b->type || a->flags != b->flags) return 0;
    // Types beyond 5 in magnitude, negative ones included, are compared by eye, target, view angle
    // and near limit only; their window is not compared.
    if (std::abs(a->type) > 5) {
        return a->eye.x == b->eye.x && a->eye.y == b->eye.y && a->eye.z == b->eye.z &&
               a->target.x == b->target.x && a->target.y == b->target.y &&
               a->target.z == b->target.z && a->view_angle == b->view_angle &&
               a->near_limit == b->near_limit;
    }
    if (a->x0 != b->x0 || a->y0 != b->y0 || a->x1 != b->x1 || a->y1 != b->y1) return 0;
    // Pitch and yaw matter only for the axonometric type; other standard views are equal once
    // their windows match.
    if (a->type == kCameraAxonometric) return a->pitch == b->pitch && a->yaw == b->yaw;
    return 1;
}

int ogl2_camera_setup_standard(ViewTransform* vt, ViewCamera* camera, double aspect,
                               const double box[6], const Point3* origin, const double* rotation) {
    ogl2_camera_set_standard_view(vt, camera->type, origin, rotation);
    return finish_orthographic(vt, camera, aspect, box);
}

int ogl2_camera_setup_axonometric(ViewTransform* vt, ViewCamera* camera, double aspect,
                                  const double box[6], const Point3* origin,
                                  const double* rotation) {
    ogl2_camera_set_axonometric_view(vt, camera->pitch, camera->yaw, origin, rotation);
    return finish_orthographic(vt, camera, aspect, box);
}

int ogl2_camera_setup_perspective(ViewTransform* vt, ViewCamera* camera, double aspect,
                                  const double box[6]) {
    ogl2_camera_set_look_at(vt, &camera->eye, &camera->target);
    Point3 d{camera->target.x - camera->eye.x, camera->target.y - camera->eye.y,
             camera->target.z - camera->eye.z};
    // When eye and target coincide, d stays zero, both depths are 0 and the range is degenerate.
    const double len = std::sqrt(dot(d, d));
    if (len > tol) d = {d.x / len, d.y / len, d.z / len};
    double tn = 0.0, tf = 0.0, near_depth = 0.0, far_depth = 0.0;
    box_depths(box, camera->eye, d, &tn, &tf);
    if (!widen_range(tn, tf, &near_depth, &far_depth)) {
        // The perspective fallback halves and doubles instead: a flat face 10 units away gets
        // 5..20. With a zero direction both stay 0, and the clamp below turns them into
        // limit..2*limit, e.g. 0.1..0.2.
        near_depth = tn / 2.0;
        far_depth = 2.0 * tf;
    }
    const double limit = camera->near_limit;
    // A perspective near plane must stay in front of the eye: with the eye inside the box, tn = -3
    // becomes the limit, and the far depth is raised only if it too is below the limit.
    if (near_depth < limit) {
        near_depth = limit;
        if (far_depth < limit) far_depth = 2.0 * limit;
    }
    if (!(camera->flags & kCameraWindowGiven)) {
        // b is the window's half-width at unit distance, from half the view angle; the half-height
        // divides it by the aspect. Example: b = 1, aspect 2 gives y from -0.5 to 0.5.
        const double b = math_tan_deg(camera->view_angle / 2.0);
        const double c = (camera->flags & kCameraAspectGiven) ? camera->aspect : aspect;
        // An aspect at or below the tolerance gives a square window instead of dividing by it.
        const double h = c > tol ? b / c : b;
        camera->x0 = -b;
        camera->x1 = b;
        camera->y0 = -h;
        camera->y1 = h;
    }
    // A window built from the target aspect already fits it. Only a given aspect or a given window
    // can disagree with the pane, so only then is it refitted, unless the window must be kept
    // exact.
    if ((camera->flags & (kCameraAspectGiven | kCameraWindowGiven)) &&
        !(camera->flags & kCameraExactWindow))
        fit_camera_window(camera, aspect);
    ogl2_camera_set_window(vt, kViewPerspective, camera->x0, camera->x1, camera->y0, camera->y1,
                           near_depth, far_depth);
    vt->near_limit = limit;
    return 0;
}

int ogl2_camera_setup_by_type(ViewTransform* vt, ViewCamera* camera, double aspect,
                              const double box[6], const Point3* origin, const double* rotation) {
    switch (camera->type) {
        case kCameraAxonometric:
            return ogl2_camera_setup_axonometric(vt, camera, aspect, box, origin, rotation);
        case kCameraPerspective:
            return ogl2_camera_setup_perspective(vt, camera, aspect, box);
        default:
            return ogl2_camera_setup_standard(vt, camera, aspect, box, origin, rotation);
    }
}

int ogl2_camera_fit_model(Document* doc, ViewTransform* vt, ViewCamera* camera, double aspect) {
    Point3 lo{0, 0, 0}, hi{0, 0, 0};
    doc_model_extents(doc, &lo, &hi);  // all zero for an empty document
    double box[6] = {lo.x, lo.y, lo.z, hi.x, hi.y, hi.z};
    Point3 hl_lo, hl_hi;
    if (ogl2_highlights_bounding_box(&hl_lo, &hl_hi) == 1) {
        const double l[3] = {hl_lo.x, hl_lo.y, hl_lo.z}, h[3] = {hl_hi.x, hl_hi.y, hl_hi.z};
        for (int k = 0; k < 3; ++k) {
            box[k] = std::min(box[k], l[k]);
            box[k + 3] = std::max(box[k + 3], h[k]);
        }
    }
    // The UCS frame is passed to every set-up, but only the standard and axonometric ones use it.
    if (input_ucs_enabled(doc, -1) == 1) {
        double origin[3], rotation[9];
        input_get_ucs_frame(*doc, origin, rotation);
        const Point3 o{origin[0], origin[1], origin[2]};
        return ogl2_camera_setup_by_type(vt, camera, aspect, box, &o, rotation);
    }
    return ogl2_camera_setup_by_type(vt, camera, aspect, box, nullptr, nullptr);
}

void ogl2_camera_pixel_align(const Document& doc, const ViewPaneRect* rect, ViewCamera* camera,
                             ViewTransform* vt, const Point3* point) {
    // Also keeps the divisions by width and height below away from an empty pane.
    if (vt->kind != kViewOrthographic || rect->width < 1 || rect->height < 1) return;
    const double w = rect->width, h = rect->height;
    const double lw = ogl2_axis_cross_line_width(doc);
    Point3 p;
    ogl2_camera_project_point(vt, &p, point);
    double u = 0.0, v = 0.0;
    ogl2_camera_normalised_point(vt, &u, &v, p.x, p.y);
    // Pixel position of the point, shifted by half the line width, so that a whole result puts an
    // odd-width line on pixel centres.
    const double sx = w * u - lw / 2.0, sy = h * v - lw / 2.0;
    // The offset from the nearest whole pixel, turned into view units. Example: w = 100 and a
    // window from -1 to 1 give 0.02 per pixel; sx = 40.3 yields dx = 0.006, and moving the window
    // right by that moves the point left to 40.0.
    const double dx = (sx - std::floor(sx + 0.5)) * (vt->x1 - vt->x0) / w;
    const double dy = (sy - std::floor(sy + 0.5)) * (vt->y1 - vt->y0) / h;
    vt->x0 += dx;
    vt->x1 += dx;
    vt->y0 += dy;
    vt->y1 += dy;
    camera->x0 += dx;
    camera->x1 += dx;
    camera->y0 += dy;
    camera->y1 += dy;
    // The window moved, so the projection and combined matrices are no longer current and must be
    // rebuilt before use.
    vt->flags &= ~(kViewProjectionCurrent | kViewCombinedCurrent);
}

int ogl2_pane_layout(int width, int height, int gap, ViewPaneRect rects[5]) {
    // Odd leftovers go to the lower and right panes. Example: 100 by 100 with gap 3 gives a = 48,
    // b = 49, right = 49, upper = 48.
    const int a = static_cast<int>(std::floor((width - gap) / 2.0));
    const int b = static_cast<int>(std::ceil((height - gap) / 2.0));
    const int right = width - gap - a, upper = height - gap - b;
    const ViewPaneRect layout[5] = {
        {0, 0, width, height, 0.0},  {0, 0, a, b, 0.0},
        {0, b + gap, a, upper, 0.0}, {a + gap, b + gap, right, upper, 0.0},
        {a + gap, 0, right, b, 0.0},
    };
    for (int i = 0; i < 5; ++i) {
        rects[i] = layout[i];
        rects[i].aspect =
            rects[i].height < 1 ? 1.0 : static_cast<double>(rects[i].width) / rects[i].height;
    }
    return b;
}
