// Pane cameras (see view_camera.h).
#include "views/view_camera.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "foundation/degree_math.h"
#include "foundation/geometry.h"
#include "model/document.h"
#include "projectfile/services_used.h"
#include "views/services_used.h"
#include "views/view_params.h"
#include "views/view_services.h"

namespace {
// The image-plane distance of a camera block read from a project file.
constexpr double kReadImagePlaneDistance = 0.01;
}  // namespace

void view_camera_init(ViewCamera* camera, int type, double pitch, double yaw,
                      const double* perspective_block) {
    std::memset(camera, 0, sizeof *camera);
    ogl2_camera_record_init(camera);
    camera->type = type;
    if (type == kCameraAxonometric) {
        camera->pitch = pitch;
        camera->yaw = yaw;
        camera->flags |= kCameraExactWindow;
    } else if (type == kCameraPerspective) {
        if (perspective_block) std::memcpy(&camera->eye, perspective_block, 9 * sizeof(double));
        camera->flags |= kCameraAspectGiven | kCameraExactWindow;
    } else {
        camera->flags |= kCameraExactWindow;
    }
}

void view_camera_complete(Document* doc, ViewCamera* camera, int flag) {
    const int type = camera->type;
    if (type == kCameraPerspective) {
        if (view_camera_block_flag(&doc->camera, -1) == 1) projfile_perspective_zoom_extents(doc);
        // The block's nine values in the camera's order: eye, target, view
        // angle, image-plane distance as the near limit, aspect.
        const ViewParams& b = doc->camera;
        camera->eye = Point3{b.eye[0], b.eye[1], b.eye[2]};
        camera->target = Point3{b.target[0], b.target[1], b.target[2]};
        camera->view_angle = b.aperture;
        // A block that never came from a project file has no image plane
        // yet; a near limit of 0 would leave the projection without depth,
        // so it takes the distance a project's camera is read with.
        camera->near_limit = b.distance > geom_tolerance ? b.distance : kReadImagePlaneDistance;
        camera->aspect = b.b_zu_h;
        camera->flags = kCameraFitInside | kCameraAspectGiven;
        return;
    }
    double x0 = 0, x1 = 0, y0 = 0, y1 = 0;
    if (type == kCameraAxonometric) {
        if (camera->pitch < -91 || camera->yaw < -1) {
            camera->pitch = doc->settings.AxoAlpha;
            camera->yaw = doc->settings.AxoBeta;
        }
        doc_set_axo_angles(doc, camera->pitch, camera->yaw);
        double box[4];
        plot_drawing_extents_2d(doc, camera->pitch, camera->yaw, box, flag, nullptr);
        x0 = box[0];
        x1 = box[1];
        y0 = box[2];
        y1 = box[3];
    } else if (type != 0 && std::abs(type) <= 3) {
        // The extents along the view's horizontal and vertical axes; the
        // opposite side sees the horizontal axis mirrored.
        double ext[6];
        plot_drawing_extents_3d(doc, type, ext, flag, nullptr);
        int h = 0, v = 0, n = 0;
        geom_plane_axes(type, &h, &v, &n);
        const double h_min = ext[2 * (h - 1)], h_max = ext[2 * (h - 1) + 1];
        if (type > 0) {
            x0 = h_min;
            x1 = h_max;
        } else {
            x0 = -h_max;
            x1 = -h_min;
        }
        y0 = ext[2 * (v - 1)];
        y1 = ext[2 * (v - 1) + 1];
    } else {
        return;
    }
    const double e = std::max(std::fabs(x1 - x0), std::fabs(y1 - y0)) / 12;
    camera->x0 = x0 - e;
    camera->x1 = x1 + e;
    camera->y0 = y0 - e;
    camera->y1 = y1 + e;
    camera->flags = kCameraFitInside;
}

void view_window_fit_begin(ViewWindowFit* fit, ViewCamera* camera) {
    double* w[4] = {&camera->x0, &camera->y0, &camera->x1, &camera->y1};
    bool kept = fit->valid != 0;
    for (int k = 0; k < 4 && kept; ++k) kept = *w[k] == fit->after[k];
    for (int k = 0; k < 4; ++k) {
        if (kept)
            *w[k] = fit->before[k];
        else
            fit->before[k] = *w[k];
    }
}

void view_window_fit_end(ViewWindowFit* fit, const ViewCamera* camera) {
    const double w[4] = {camera->x0, camera->y0, camera->x1, camera->y1};
    std::copy(w, w + 4, fit->after);
    fit->valid = 1;
}
