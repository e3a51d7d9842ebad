// Coordinates of viewports on their sheet: the factor from model units to
// plot units, the maps between the two, and the camera through which a
// model viewport shows the model. No GL context is needed. See
// plot_sheets.h.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "foundation/degree_math.h"
#include "model/drawing_units.h"
#include "model/part_boxes.h"
#include "ogl2/camera_setup.h"
#include "plot/plot_sheets.h"

namespace {

// Plot units in a metre: 40 a millimetre.
constexpr double kPlotUnitsPerMetre = 40000.0;

bool near_zero(double v) {
    return std::fabs(v) <= geom_tolerance;
}

}  // namespace

double plot_viewport_factor(const Document& doc, int row, int col) {
    const double scale = plot_viewport_scale(doc, row, col);
    if (near_zero(scale)) return 0.0;
    return kPlotUnitsPerMetre / scale * unit_metres_per_unit(doc);
}

double plot_scale_from_factor(double factor, double metres_per_unit) {
    if (near_zero(factor)) return 0.0;
    return kPlotUnitsPerMetre / factor * metres_per_unit;
}

double plot_viewport_to_sheet_x(const Document& doc, int row, int col, double value) {
    return plot_viewport_origin_x(doc, row, col) + plot_viewport_factor(doc, row, col) * value;
}

double plot_viewport_to_sheet_y(const Document& doc, int row, int col, double value) {
    return plot_viewport_origin_y(doc, row, col) + plot_viewport_factor(doc, row, col) * value;
}

double plot_viewport_to_sheet_x_mirrored(const Document& doc, int row, int col, double value) {
    return plot_viewport_origin_x(doc, row, col) - plot_viewport_factor(doc, row, col) * value;
}

double plot_viewport_from_sheet_x(const Document& doc, int row, int col, double value) {
    const double f = plot_viewport_factor(doc, row, col);
    return near_zero(f) ? value : (value - plot_viewport_origin_x(doc, row, col)) / f;
}

double plot_viewport_from_sheet_y(const Document& doc, int row, int col, double value) {
    const double f = plot_viewport_factor(doc, row, col);
    return near_zero(f) ? value : (value - plot_viewport_origin_y(doc, row, col)) / f;
}

double plot_viewport_offset_x_mm(const Document& doc, int row, int col, double value) {
    return plot_viewport_origin_x(doc, row, col) + value * 40.0;
}

double plot_viewport_offset_y_mm(const Document& doc, int row, int col, double value) {
    return plot_viewport_origin_y(doc, row, col) + value * 40.0;
}

void plot_kind_to_view_type(int* kind) {
    if (*kind > 10) *kind = 10 - *kind;
}

void plot_viewport_perspective_camera(const Document& doc, int row, int col, double block[9]) {
    plot_viewport_eye(doc, row, col, &block[0]);
    plot_viewport_target(doc, row, col, &block[3]);
    block[6] = 1.0;  // view angle
    block[7] = plot_viewport_perspective_param(doc, row, col);
    block[8] = 1.0;  // aspect
}

void plot_viewport_view_transform(Document* doc, ViewCamera* camera, ViewTransform* vt, int kind,
                                  int row, int col) {
    // 1. The camera of the view type, with the viewport's angles or
    // perspective.
    plot_kind_to_view_type(&kind);
    *camera = ViewCamera{};
    ogl2_camera_record_init(camera);
    camera->type = kind;
    if (kind == kPlotKindAxonometric) {
        plot_viewport_angles(*doc, row, col, &camera->pitch, &camera->yaw);
    } else if (kind == kPlotKindPerspective) {
        double block[9];
        plot_viewport_perspective_camera(*doc, row, col, block);
        camera->eye = {block[0], block[1], block[2]};
        camera->target = {block[3], block[4], block[5]};
        camera->view_angle = block[6];
        camera->near_limit = block[7];
        camera->aspect = block[8];
        camera->flags |= kCameraWindowGiven;
    }

    // 2.-3. The sheet's drawing rectangle in model units.
    double x0, x1, y0, y1;
    plot_sheet_drawing_rect(*doc, row, &x0, &x1, &y0, &y1);
    double w[4];  // x0, y0, x1, y1
    plot_viewport_window(*doc, row, col, &w[0], &w[1], &w[2], &w[3]);
    const double s = plot_viewport_factor(*doc, row, col);
    const int fixed = plot_viewport_fixed_window(*doc, row, col);
    if (!near_zero(s)) {
        const double ox = plot_viewport_origin_x(*doc, row, col);
        const double oy = plot_viewport_origin_y(*doc, row, col);
        const double m[4] = {(x0 - ox) / s, (y0 - oy) / s, (x1 - ox) / s, (y1 - oy) / s};
        // 4. A fixed window takes the larger bound per side.
        for (int k = 0; k < 4; ++k) w[k] = fixed ? std::max(w[k], m[k]) : m[k];
    }
    camera->x0 = w[0];
    camera->y0 = w[1];
    camera->x1 = w[2];
    camera->y1 = w[3];

    // 5. The window as it stands, fitted in depth to the model.
    camera->flags |= kCameraExactWindow;
    Point3 lo{0, 0, 0}, hi{0, 0, 0};
    doc_model_extents(doc, &lo, &hi);
    const double box[6] = {lo.x, lo.y, lo.z, hi.x, hi.y, hi.z};
    ogl2_camera_setup_by_type(vt, camera, 0.0, box, nullptr, nullptr);
}
