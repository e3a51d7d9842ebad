// Cameras of panes, viewports and thumbnails: the defaults and comparison
// of the ViewCamera record (foundation/renderer_records.h), its set-up into
// a ViewTransform with the depth range fitted to the model's extents, the
// pixel alignment of an orthographic view, and the pane rectangles of the
// 3D view window. No GL here: viewports and dividers are in ogl2/viewport.h.
// Prefix ogl2_camera_ / ogl2_pane_.
#pragma once

#include <cstdint>

#include "foundation/renderer_records.h"
#include "ogl2/view_transform.h"

struct Document;

// A pane's pixel rectangle, y counted upwards from the window's bottom.
struct ViewPaneRect {
    std::int32_t x, y, width, height;
    double aspect;  // width / height; 1 when the height is below 1
};

// Writes the defaults: type 1, flags 4, window -1..1, pitch and yaw -360,
// eye 0, target x 0, view angle -315 (acts as 45), near limit 0.1. The
// target's y and z and the aspect are left alone: records are zeroed first.
void ogl2_camera_record_init(ViewCamera* camera);
// 1 when both records ask for the same view: type and flags, then for
// perspective types eye, target, view angle and near limit (not the
// aspect), for the others the window and, for type 5, pitch and yaw. Exact.
int ogl2_camera_records_equal(const ViewCamera* a, const ViewCamera* b);

// Set-ups into vt for the target aspect (width / height) and the model box
// (min x, y, z, max x, y, z). origin and rotation: the user coordinate
// system's origin and world-to-UCS rotation (row-major), or null. Each
// writes the fitted window back into the camera, leaves both flag bits of
// vt clear and returns 0.
int ogl2_camera_setup_standard(ViewTransform* vt, ViewCamera* camera, double aspect,
                               const double box[6], const Point3* origin, const double* rotation);
int ogl2_camera_setup_axonometric(ViewTransform* vt, ViewCamera* camera, double aspect,
                                  const double box[6], const Point3* origin,
                                  const double* rotation);
// The user coordinate system plays no part in a perspective.
int ogl2_camera_setup_perspective(ViewTransform* vt, ViewCamera* camera, double aspect,
                                  const double box[6]);
// Type 5 axonometric, type 6 perspective, any other the standard set-up
// (unknown types as the top view).
int ogl2_camera_setup_by_type(ViewTransform* vt, ViewCamera* camera, double aspect,
                              const double box[6], const Point3* origin, const double* rotation);
// The set-up every view, viewport and thumbnail uses: the depth range is
// fitted to the model's extents (with the highlight segments) in the user
// coordinate system when it is on. The window comes from the camera.
int ogl2_camera_fit_model(Document* doc, ViewTransform* vt, ViewCamera* camera, double aspect);

// Shifts an orthographic view (and the camera's window) by less than a
// pixel so that `point` lands on a whole pixel plus half the axis-cross
// line width: lines through it are drawn sharp. Nothing for other kinds.
void ogl2_camera_pixel_align(const Document& doc, const ViewPaneRect* rect, ViewCamera* camera,
                             ViewTransform* vt, const Point3* point);

// The five pane rectangles of a window of the client size: 0 the whole
// window, 1 lower left, 2 upper left, 3 upper right, 4 lower right, with
// `gap` pixels between them. Returns the height of the lower panes.
int ogl2_pane_layout(int width, int height, int gap, ViewPaneRect rects[5]);
