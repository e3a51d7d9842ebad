// Pane cameras (see view_camera.h).
#include "views/view_camera.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "model/document.h"
#include "model/part_boxes.h"
#include "ogl2/view_transform.h"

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

void view_camera_complete(Document* doc, ViewCamera* camera, int /*flag*/) {
    const int type = camera->type;
    if (type != kCameraAxonometric && std::abs(type) > 3) return;
    ViewTransform vt = ogl2_view_transform_default();
    if (type == kCameraAxonometric) {
        if (camera->pitch < -91 || camera->yaw < -1) {
            double alpha = 0, beta = 0;
            doc_axo_angles(*doc, &alpha, &beta);
            camera->pitch = alpha;
            camera->yaw = beta;
        }
        ogl2_camera_set_axonometry(doc, &vt, camera->pitch, camera->yaw);
    } else {
        ogl2_camera_set_standard_view(&vt, type, nullptr, nullptr);
    }
    // The model's box seen in the view: its corners in eye coordinates.
    Point3 lo{}, hi{};
    doc_model_extents(doc, &lo, &hi);
    double x0 = HUGE_VAL, x1 = -HUGE_VAL, y0 = HUGE_VAL, y1 = -HUGE_VAL;
    for (int c = 0; c < 8; ++c) {
        double p[4] = {c & 1 ? hi.x : lo.x, c & 2 ? hi.y : lo.y, c & 4 ? hi.z : lo.z, 1};
        ogl2_vec4_transform(p, &vt.model_view);
        x0 = std::min(x0, p[0]);
        x1 = std::max(x1, p[0]);
        y0 = std::min(y0, p[1]);
        y1 = std::max(y1, p[1]);
    }
    double e = std::max(std::fabs(x1 - x0), std::fabs(y1 - y0)) / 12;
    if (e <= 0) e = 1;
    camera->x0 = x0 - e;
    camera->x1 = x1 + e;
    camera->y0 = y0 - e;
    camera->y1 = y1 + e;
    camera->flags = kCameraFitInside;
}
