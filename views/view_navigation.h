// Mouse navigation of the 3D view's panes: pan, orbit about a weighted
// pivot, wheel zoom, the turn, look-around and fly modes of a perspective
// pane, panning past the pane's edge during a drag, and the automatic
// rotation of an axonometric view.
//
// Each interactive mode is a loop on the UI thread: it pushes an input
// context of kind 4, binds it to the pane with the dragging button as drag
// kind (1 left, 2 middle, 4 right), changes the pane's live camera in place
// on every event, redraws, and records the view in the history when the
// drag ends. A cancel ends a loop without touching the window again (it may
// be gone). The animated modes (turn, fly, automatic rotation) measure time
// with the shell's millisecond clock (ui2_tick_count), which tests set.
//
// The maths of every mode is a pure function below, so it can be checked on
// its own. Positions are 0..1 of the pane, x to the right, y upwards.
// Prefix view_.
#pragma once

#include <cstdint>

#include "ogl2/camera_setup.h"
#include "platform/window_message.h"

struct Document;

// The point an orbit turns about and where it lies in the pane (0..1).
struct OrbitPivot {
    double x, y, z;
    double sx, sy;
};

// A ring of the last elapsed times (milliseconds) of an animated loop; its
// mean over the entries that are not 0 smooths the step.
template <int N>
struct ViewTickRing {
    unsigned entries[N] = {};
    int next = 0;
    void add(unsigned ms) {
        entries[next] = ms;
        next = (next + 1) % N;
    }
    double mean() const {
        double sum = 0;
        int n = 0;
        for (unsigned e : entries) {
            if (e == 0) continue;
            sum += e;
            ++n;
        }
        return n ? sum / n : 0.0;
    }
};

// ---- entry points -----------------------------------------------------------------------

// A drag that no input context took, from the press point (x, y). Buttons
// 1 left, 2 middle, 4 right; modifier bits 1 Ctrl, 2 Shift, 4 Alt. 1 when a
// navigation loop ran, 0 when the drag is not navigation, the pane has no
// camera or the command gate refuses view commands.
int view_drag_dispatch(Document* doc, WindowHandle window, int pane, int button, int modifiers,
                       double x, double y);
// The loops of the modes; each answers 1 when it ran, 0 when the input
// contexts refused it (or the pane lacks a camera or a view transform).
int view_pan(Document* doc, WindowHandle window, int pane, int button, double x, double y);
int view_pan_perspective(Document* doc, WindowHandle window, int pane, int button, double x,
                         double y);
int view_orbit(Document* doc, WindowHandle window, int pane, int button, double x, double y);
int view_turn_about_target(Document* doc, WindowHandle window, int pane, int button, double x,
                           double y);
int view_look_around(Document* doc, WindowHandle window, int pane, int button, double x, double y);
int view_fly(Document* doc, WindowHandle window, int pane, int button, double x, double y);
// One wheel turn (amount -1..1, positive away from the user) at the pane
// point (x, y): the redraw's answer, 0 when refused.
intptr_t view_wheel_zoom(Document* doc, WindowHandle window, int pane, double x, double y,
                         double amount);
// (view_edge_pan: views/view_services.h; view_rotate_axonometry_auto:
// views/view_menu_commands.h)

// ---- orbit ------------------------------------------------------------------------------

// 1 when the box (min x, y, z, max x, y, z) lies wholly on the negative side
// of at least one of n planes in the box-test form (seven values each,
// foundation/view_clip.h); 0 otherwise and for n = 0.
int view_box_outside_planes(int n, const double* planes, const double* box);
// The pivot of an orbit in the view vt: the mean of the model's points seen
// in the window, weighted towards its centre; (s/2, s/2, s/2) with s the
// setting achsmarken_abstand when no point is seen. Its 0..1 position in
// the window is filled too.
void view_orbit_pivot(Document* doc, ViewTransform* vt, OrbitPivot* pivot);
// One orbit step by the pointer's move (dx, dy): pitch and yaw change by 360
// a pane (pitch clamped to -90..90, yaw kept in 0..360) and become the
// document's axonometry angles; the window moves so that the pivot keeps
// its position in the pane.
void view_orbit_step(Document* doc, ViewCamera* camera, double dx, double dy,
                     const OrbitPivot* pivot);
// The orbit of the shell's view services: the same step.
inline void view_orbit_axonometry(Document* doc, ViewCamera* camera, double dx, double dy,
                                  const OrbitPivot* pivot) {
    view_orbit_step(doc, camera, dx, dy, pivot);
}
// Where the pivot lies in an axonometric view of pitch and yaw (eye x and y).
void view_project_pivot(Document* doc, double pitch, double yaw, const OrbitPivot* pivot, double* x,
                        double* y);

// ---- steps of the other modes (pure) -------------------------------------------------------

// Pan of a standard or axonometric window by a pointer move: the model
// follows the pointer.
void view_pan_step(ViewCamera* camera, double dx, double dy);
// The right and up vectors of a perspective view from eye to target, and
// the distance between them. Looking straight up or down, right is
// (1, 0, 0) and up (0, 1, 0).
void view_perspective_axes(const Point3& eye, const Point3& target, Point3* right, Point3* up,
                           double* distance);
// Pan of a perspective camera by a pointer move; wx and wy are the window
// extents of its view transform at unit distance.
void view_pan_perspective_step(ViewCamera* camera, double wx, double wy, double dx, double dy);
// The wheel's factor for an amount and the setting scroll_richtung.
double view_wheel_factor(double amount, int direction);
// The new view angle of a perspective for a wheel factor; the angle does not
// cross 3 or 177 degrees by the wheel.
double view_wheel_perspective_angle(double angle, double factor);
// The window grown by the factor about the pane point (x, y).
void view_wheel_zoom_window(ViewCamera* camera, double x, double y, double factor);
// The pan of the window for a pointer at (x, y) outside the pane, dt
// seconds after the last poll; 0 (nothing moved) inside the pane.
int view_edge_pan_step(ViewCamera* camera, double x, double y, double dt);
// Look around from the eye by a pointer move: the target turns about the eye
// (polar angle kept within 1..179 degrees).
void view_look_around_step(ViewCamera* camera, double dx, double dy);
// The turn about the target for a pointer offset and dt seconds (capped at
// 0.1, nothing when not positive): the eye turns about the vertical through
// the target by offset x -720 x dt degrees.
void view_turn_step(ViewCamera* camera, double offset, double dt);
// One fly step for the pointer offset from the press point and dt seconds
// (capped at 0.1, nothing when negative): turn by offset.x and move forward
// by offset.y; heights stay.
void view_fly_step(ViewCamera* camera, double offset_x, double offset_y, double dt);
// The yaw step of the automatic rotation for the mean elapsed milliseconds
// of a turn (at most 100) and the speed: as a pointer move in x.
double view_auto_rotate_step(double mean_ms, double speed);
