// The camera block (see view_params.h).
#include "views/view_params.h"

#include <cmath>
#include <cstring>

#include "foundation/degree_math.h"
#include "foundation/random15.h"
#include "model/document.h"
#include "model/lights.h"
#include "model/part_boxes.h"
#include "ogl2/services_used.h"
#include "projectfile/services_used.h"
#include "views/view_camera.h"
#include "views/view_commands.h"
#include "views/services_used.h"
#include "views/view_menu_commands.h"
#include "views/view_messages.h"
#include "views/view_registry.h"
#include "views/view_services.h"

namespace {

constexpr double tol = geom_tolerance;

double g_global_copy[9] = {0, 0, 0, 0, 0, 0, 0, 0, 0};

void update_global_copy(const ViewParams& b) {
    const double values[9] = {b.eye[0],    b.eye[1],   b.eye[2],   b.target[0], b.target[1],
                              b.target[2], b.aperture, b.distance, b.b_zu_h};
    std::memcpy(g_global_copy, values, sizeof values);
}

double length(const double v[3]) {
    return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
}

// After eye or target moved: the image plane follows by the focus mode.
void follow(ViewParams* b) {
    if (b->typ_von_abstand != 0) {
        double v[3];
        view_params_view_vector(v, b);
        b->distance = view_params_focus_factor(b->typ_von_abstand) * length(v);
    }
    view_params_frame(b);
}

// The coded default of the setting Kamera_Abstand: at this value the eye
// sits at the framing distance; a stored value scales that distance.
constexpr double kCameraDistanceDefault = 0.01;

// Share of the camera's window that the framed model takes in its tighter
// direction: the axonometric view's margin of a twelfth of the model's
// larger extent on either side leaves it 12 / 14 of its window.
constexpr double kFrameShare = 12.0 / 14.0;

// Unit vector from the target towards an eye at the polar angle phix (from
// the vertical) and the azimuth phiz, in degrees.
void eye_direction(double phix, double phiz, double out[3]) {
    out[0] = math_sin_deg(phix) * math_cos_deg(phiz);
    out[1] = math_sin_deg(phix) * math_sin_deg(phiz);
    out[2] = math_cos_deg(phix);
}

// The distance from the box's centre along `direction` (towards the eye) at
// which every corner of the box lies in front of the eye and inside the
// central kFrameShare of a window of half-widths tan_x and tan_y at unit
// depth. A corner at offset o from the centre has the depth D - o.d and the
// sideways offsets o.r and o.u; it fits when |o.r| <= share tan_x (D - o.d)
// and the same for u, so D is the largest of those bounds.
double framing_distance(const double box[6], const double direction[3], double tan_x,
                        double tan_y) {
    ViewParams frame{};
    for (int i = 0; i < 3; ++i) frame.eye[i] = direction[i];
    double r[3], u[3], d[3];
    view_frame_from_direction(r, u, d, &frame);
    double distance = 0.0;
    for (int corner = 0; corner < 8; ++corner) {
        double o[3];
        for (int i = 0; i < 3; ++i) {
            const double centre = (box[i] + box[i + 3]) / 2;
            o[i] = ((corner >> i) & 1 ? box[i + 3] : box[i]) - centre;
        }
        const double along = o[0] * d[0] + o[1] * d[1] + o[2] * d[2];
        const double across = std::fabs(o[0] * r[0] + o[1] * r[1] + o[2] * r[2]);
        const double up = std::fabs(o[0] * u[0] + o[1] * u[1] + o[2] * u[2]);
        distance = std::fmax(distance, along + across / (kFrameShare * tan_x));
        distance = std::fmax(distance, along + up / (kFrameShare * tan_y));
    }
    return distance;
}

}  // namespace

ViewParams* view_camera_block(Document* doc) {
    return doc ? &doc->camera : nullptr;
}

int view_camera_block_flag(ViewParams* block, int value) {
    if (!block) return 0;
    if (value != -1) block->use_switch_inverted = 1 - value;
    return 1 - block->use_switch_inverted;
}

void view_params_eye(const Document& doc, double* x, double* y, double* z) {
    if (x) *x = doc.camera.eye[0];
    if (y) *y = doc.camera.eye[1];
    if (z) *z = doc.camera.eye[2];
}

void view_params_target(const Document& doc, double* x, double* y, double* z) {
    if (x) *x = doc.camera.target[0];
    if (y) *y = doc.camera.target[1];
    if (z) *z = doc.camera.target[2];
}

double view_params_angle(const Document& doc) {
    return doc.camera.aperture;
}
double view_params_distance(const Document& doc) {
    return doc.camera.distance;
}
double view_params_aspect(const Document& doc) {
    return doc.camera.b_zu_h;
}
void view_params_set_angle(Document* doc, double value) {
    doc->camera.aperture = value;
}
void view_params_set_distance(Document* doc, double value) {
    doc->camera.distance = value;
}
void view_params_set_aspect(Document* doc, double value) {
    doc->camera.b_zu_h = value;
}

double view_params_focus_factor(int mode) {
    switch (mode) {
        case 1:
            return 0.25;
        case 2:
            return 0.5;
        case 3:
            return 0.75;
        case 4:
            return 0.1;
        default:
            return 1.0;
    }
}

void view_params_set_eye(Document* doc, double x, double y, double z) {
    doc->camera.eye[0] = x;
    doc->camera.eye[1] = y;
    doc->camera.eye[2] = z;
    follow(&doc->camera);
}

void view_params_set_target(Document* doc, double x, double y, double z) {
    doc->camera.target[0] = x;
    doc->camera.target[1] = y;
    doc->camera.target[2] = z;
    follow(&doc->camera);
}

void view_params_window_size(const ViewParams* b, double out[2]) {
    const double width = std::fabs(2.0 * math_tan_deg(b->aperture / 2.0) * b->distance);
    // A zeroed block has no aspect: count it as square.
    const double aspect = std::fabs(b->b_zu_h) <= tol ? 1.0 : b->b_zu_h;
    out[0] = width;
    out[1] = std::fabs(width / aspect);
}

int view_frame_from_direction(double r[3], double u[3], double d[3], const ViewParams* b) {
    double v[3];
    view_params_view_vector(v, b);
    const double n = length(v);
    if (n <= tol) {
        // Eye on the target: the renderer's look-at takes y.
        d[0] = 0;
        d[1] = 1;
        d[2] = 0;
    } else {
        for (int i = 0; i < 3; ++i) d[i] = v[i] / n;
    }
    if (std::fabs(d[0]) < tol && std::fabs(d[1]) < tol) {
        r[0] = -1;
        r[1] = 0;
        r[2] = 0;
        u[0] = 0;
        u[1] = d[2] > 0 ? -1.0 : 1.0;
        u[2] = 0;
        return d[2] < 0 ? 1 : 0;
    }
    const double h = std::sqrt(1.0 - d[2] * d[2]);
    r[0] = -d[1] / h;
    r[1] = d[0] / h;
    r[2] = 0;
    u[0] = -d[2] * d[0] / h;
    u[1] = -d[2] * d[1] / h;
    u[2] = h;
    return 0;
}

void view_params_frame(ViewParams* b) {
    double size[2];
    view_params_window_size(b, size);
    b->image_width = size[0];
    b->image_height = size[1];
    double r[3], u[3], d[3];
    view_frame_from_direction(r, u, d, b);
    const double hw = size[0] / 2, hh = size[1] / 2;
    const double sr[4] = {-hw, hw, hw, -hw};
    const double su[4] = {-hh, -hh, hh, hh};
    for (int k = 0; k < 4; ++k) {
        for (int i = 0; i < 3; ++i) {
            const double centre = b->eye[i] - b->distance * d[i];
            b->corners[k][i] = centre + r[i] * sr[k] + u[i] * su[k];
        }
    }
}

void view_params_view_vector(double out[3], const ViewParams* b) {
    for (int i = 0; i < 3; ++i) out[i] = b->eye[i] - b->target[i];
}

void view_params_focus_point(const Document& doc, double out[3]) {
    double r[3], u[3], d[3];
    view_frame_from_direction(r, u, d, &doc.camera);
    for (int i = 0; i < 3; ++i) out[i] = doc.camera.eye[i] - doc.camera.distance * d[i];
}

void view_params_copy_from(Document* doc, const Document& source) {
    const ViewParams& s = source.camera;
    if (!(std::fabs(s.aperture) > tol) || !(std::fabs(s.b_zu_h) > tol)) return;
    doc->camera = s;
    view_camera_block_flag(&doc->camera, 0);
    update_global_copy(doc->camera);
    view_params_refresh_panes(doc);
}

void view_params_refresh_panes(Document* doc) {
    WindowHandle view = ui2_active_view_window();
    if (!view) return;
    if (platform_send_message(view, kViewMsgIsFourPane, 0, 0)) {
        for (int pane = 1; pane <= 4; ++pane) {
            if (platform_send_message(view, kViewMsgPaneCameraType, static_cast<uintptr_t>(pane),
                                      0) == kCameraPerspective) {
                view_set_four_pane_type(doc, view, pane, kCameraPerspective);
                break;
            }
        }
        return;
    }
    const ViewCamera* camera = view_msg_get_camera(view, 0);
    if (camera && camera->type == kCameraPerspective)
        view_set_view_type(doc, view, kCameraPerspective, 0);
}

void view_params_refresh(Document* doc) {
    projfile_perspective_zoom_extents(doc);
    view_params_refresh_panes(doc);
    view_redraw_all(doc);
}

double projfile_perspective_fit_box(Document* doc, double box[6], double* size) {
    Point3 lo{0, 0, 0}, hi{0, 0, 0};
    if (doc->points.count > 0 && doc_model_extents(doc, &lo, &hi) >= 0) {
        box[0] = lo.x;
        box[1] = lo.y;
        box[2] = lo.z;
        box[3] = hi.x;
        box[4] = hi.y;
        box[5] = hi.z;
    } else {
        const double s = doc->settings.achsmarken_abstand;
        for (int i = 0; i < 3; ++i) {
            box[i] = -s;
            box[i + 3] = s;
        }
    }
    double largest = 0;
    for (int i = 0; i < 3; ++i) largest = std::fmax(largest, box[i + 3] - box[i]);
    if (size) *size = largest;

    // The eye looks from the default direction with the block's opening
    // angle; the window it gets fits inside any pane (its height follows
    // from the block's aspect), so framing that window frames every pane.
    const ViewParams& b = doc->camera;
    double direction[3];
    eye_direction(doc->settings.Kamera_Phix, doc->settings.Kamera_Phiz, direction);
    const double tan_x = std::fabs(math_tan_deg(b.aperture * 0.5));
    const double aspect = b.b_zu_h > tol ? b.b_zu_h : 1.0;  // as the renderer takes it
    // Without an opening angle nothing can be framed: one box size away.
    const double frame =
        tan_x > tol ? framing_distance(box, direction, tan_x, tan_x / aspect) : largest;
    return frame * (doc->settings.Kamera_Abstand / kCameraDistanceDefault);
}

void projfile_perspective_zoom_extents(Document* doc) {
    double box[6], size = 0;
    const double d = projfile_perspective_fit_box(doc, box, &size);
    view_params_set_target(doc, (box[0] + box[3]) / 2, (box[1] + box[4]) / 2,
                           (box[2] + box[5]) / 2);
    double direction[3];
    eye_direction(doc->settings.Kamera_Phix, doc->settings.Kamera_Phiz, direction);
    const ViewParams& b = doc->camera;
    view_params_set_eye(doc, b.target[0] + d * direction[0], b.target[1] + d * direction[1],
                        b.target[2] + d * direction[2]);
    view_params_frame(&doc->camera);
    update_global_copy(doc->camera);

    // A single sun follows the camera's scale.
    if (doc->lights.count == 1 && doc->lights.lights && doc->lights.lights[1].type == 1) {
        double* v = doc->lights.lights[1].direction;
        const double want = size * doc->settings.Kamera_Abstand;
        const double n = length(v);
        if (n > 0) {
            for (int i = 0; i < 3; ++i) v[i] *= want / n;
        } else {
            for (int i = 0; i < 3; ++i) v[i] = (math_random15() & 1) ? want : -want;
        }
    }
    view_camera_block_flag(&doc->camera, 0);
}

const double* view_params_global_copy() {
    return g_global_copy;
}

void view_apply_camera(ViewTransform* vt, int type, double pitch, double yaw,
                       const double* perspective, ViewCamera* out) {
    ViewCamera camera;
    view_camera_init(&camera, type, pitch, yaw, perspective);
    double box[6] = {-1, -1, -1, 1, 1, 1};
    Point3 lo{0, 0, 0}, hi{0, 0, 0};
    if (theDocument.points.count > 0 && doc_model_extents(&theDocument, &lo, &hi) >= 0) {
        const double b[6] = {lo.x, lo.y, lo.z, hi.x, hi.y, hi.z};
        std::memcpy(box, b, sizeof box);
    }
    ogl2_camera_setup_by_type(vt, &camera, 1.0, box, nullptr, nullptr);
    if (out) *out = camera;
}

void projfile_camera_to_view_matrix(double eye[3], double target[3], double distance,
                                    const double matrix[16]) {
    // Row r of the rotation is matrix[4r .. 4r + 2]; the translation is the
    // fourth column.
    const double t[3] = {matrix[3], matrix[7], matrix[11]};
    for (int c = 0; c < 3; ++c)
        eye[c] = -(matrix[c] * t[0] + matrix[4 + c] * t[1] + matrix[8 + c] * t[2]);
    // The third row is the eye's z axis in world coordinates; the view runs
    // the other way.
    const double reach = 2.0 * std::fabs(distance);
    for (int c = 0; c < 3; ++c) target[c] = eye[c] - reach * matrix[8 + c];
}
