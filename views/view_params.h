// The Document's camera block (ViewParams): the project's perspective camera
// (eye, target, view angle), the image rectangle that the camera symbol
// shows, and how it follows edits. Perspective panes take their camera from
// it; it is fitted to the model on first use and by "Default camera".
// Prefix view_params_ / view_camera_.
#pragma once

#include "ogl2/camera_setup.h"

struct Document;
struct ViewParams;
struct ViewTransform;

ViewParams* view_camera_block(Document* doc);
// (In views/view_services.h: view_camera_block_flag, the fit switch.)

void view_params_eye(const Document& doc, double* x, double* y, double* z);
void view_params_target(const Document& doc, double* x, double* y, double* z);
double view_params_angle(const Document& doc);
double view_params_distance(const Document& doc);
double view_params_aspect(const Document& doc);
void view_params_set_angle(Document* doc, double value);
void view_params_set_distance(Document* doc, double value);
void view_params_set_aspect(Document* doc, double value);
// Store the eye (target); with a focus mode other than 0 the image plane
// moves to factor(mode) × |eye - target| from the eye; then the image size
// and the corners are recomputed.
void view_params_set_eye(Document* doc, double x, double y, double z);
void view_params_set_target(Document* doc, double x, double y, double z);
// 0.25, 0.5, 0.75, 0.1 for the modes 1..4, 1 for any other.
double view_params_focus_factor(int mode);

// The image width |2 tan(angle / 2) × distance| and height |width / aspect|
// (an aspect within the tolerance of 0 counts as 1).
void view_params_window_size(const ViewParams* block, double out[2]);
// Recomputes the image size and the four corners.
void view_params_frame(ViewParams* block);
// The view frame: d the normalised eye - target ((0, 1, 0) when they
// coincide), r and u the right and up vectors. Returns 1 when the view looks
// straight up, else 0.
int view_frame_from_direction(double right[3], double up[3], double direction[3],
                              const ViewParams* block);
void view_params_view_vector(double out[3], const ViewParams* block);
// The centre of the image rectangle: eye - distance × d.
void view_params_focus_point(const Document& doc, double out[3]);

// Takes over the other document's block when its view angle and aspect are
// both above the tolerance in magnitude; the block then needs no fit.
void view_params_copy_from(Document* doc, const Document& source);
// Perspective panes of the 3D view take their camera from the block again.
void view_params_refresh_panes(Document* doc);
// (view_params_refresh, "Default camera": fit, refresh the perspective
// panes, redraw all views; in views/view_menu_commands.h.)
// Fits the block to the model (an empty model to ± achsmarken_abstand).
void projfile_perspective_zoom_extents(Document* doc);
// The box (min x, y, z, max x, y, z) and its largest extent that the fit
// uses; answers the eye's distance from the target: the distance at which
// the box, seen from the default direction with the block's angle and
// aspect, fills its window as tightly as the axonometric view frames the
// model, times Kamera_Abstand over its coded default 0.01.
double projfile_perspective_fit_box(Document* doc, double box[6], double* size);
// The nine values (eye, target, angle, distance, aspect) of the last fit or
// copy, handed to the plot code's extents functions.
const double* view_params_global_copy();

// A camera of a view type (view_camera_init, views/view_camera.h) applied
// to a view transform (aspect 1, the model's box).
void view_apply_camera(ViewTransform* vt, int type, double pitch, double yaw,
                       const double* perspective, ViewCamera* out);

// The eye and a target of a camera stored by older files as a row-major
// 4 x 4 model-view matrix (world to eye, the eye looking along its -z):
// eye := -R^T t (R the 3 x 3 rotation, t the translation), target := the
// eye moved 2 |distance| along the viewing direction, in front of it.
void projfile_camera_to_view_matrix(double eye[3], double target[3], double distance,
                                    const double matrix[16]);
