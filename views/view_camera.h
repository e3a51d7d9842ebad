// Cameras of the 3D view's panes: a fresh camera of a view type and its
// completion before the set-up, which gives it a window around the model
// as seen in that view plus a margin of a twelfth of the larger side.
// Prefix view_camera_.
#pragma once

#include "ogl2/camera_setup.h"

struct Document;

// A zeroed default camera of the type: type 5 takes pitch and yaw and flag
// 8; type 6 copies the nine-double perspective block (eye, target, view
// angle, near limit, aspect; may be null) and adds flags 0x28; other types
// add flag 8.
void view_camera_init(ViewCamera* camera, int type, double pitch, double yaw,
                      const double* perspective_block);
// Completes a camera for its type. Standard views and axonometry get a
// window around the drawing's extents in that view plus the margin, and
// flags 4; an axonometry whose pitch is below -91 or yaw below -1 takes
// the default angles AxoAlpha / AxoBeta, and its angles become the
// document's current ones. A perspective takes the document's camera block
// (fitted first when the block still asks for it; the image-plane distance
// becomes the near limit, 0.01 when the block has none) and flags 0x24.
// Other types are left as they are. flag goes on to the extents functions
// (callers here pass 0).
void view_camera_complete(Document* doc, ViewCamera* camera, int flag);

// What a pane's camera window was before a paint fitted it to the pane's
// shape, and what the fit (and the pixel alignment after it) made of it.
// The fitted window stays written into the camera, so that navigation, the
// zoom rectangle and the view history work on the window the pane shows;
// but fitting a fitted window to another shape only ever widens it, so a
// pane made narrower and then as wide again would show the model smaller
// each time. As long as nobody has changed the camera's window since the
// last paint, the next fit starts again from the window before it.
struct ViewWindowFit {
    int valid;
    double before[4];  // x0, y0, x1, y1 as the pane was given them
    double after[4];   // the same after the last fit
};
// Before the fit: the camera gets back the window it was given when it
// still holds what the last fit made of it; otherwise its window is what
// the next fits start from.
void view_window_fit_begin(ViewWindowFit* fit, ViewCamera* camera);
// After the fit (and the pixel alignment): remembers what they made of it.
void view_window_fit_end(ViewWindowFit* fit, const ViewCamera* camera);
