// Point input and the rubber-band rectangle: the two ready-made input loops
// that interactive commands build on. Prefix ui2_.
#pragma once

#include <cstddef>

#include "foundation/services_used.h"
#include "model/services_used.h"
#include "app/frame_access.h"

// The caller's settings record: the marker switch (marker 5 at the mouse
// instead of 3) and the mode word (1: G gives command 41908; set to 2 when it did).
struct PointInputSettings {
    int marker_switch = 0;
    int mode_word = 0;
};

// The five point options in this order.
struct PointOptions {
    int drag_start = 0;
    int drag = 0;
    int typed_values = 0;
    int tree_kind4 = 0;
    int tree_kind6 = 0;
};

// Snap state of the object snap (owned by the input code).
struct SnapState;

// Results: 0 accept, -1 cancel, 1 left release, 2 drag, 3 drag start, 4 right
// release or Alt+left, 7 typed text, 8 option, 9 accelerator, 10/11 tree
// items, 100 command 41908.
int ui2_point_input_loop(Document* doc, PickContext* pick, SnapState* snap,
                         PointInputSettings* settings, PickState* state, int flags, int feedback,
                         int accel_count, const InputAccelerator* accels);
int ui2_point_input(Document* doc, PickContext* pick, SnapState* snap, PointInputSettings* settings,
                    PickState* state, const PointOptions& options, int accel_count = 0,
                    const InputAccelerator* accels = nullptr);

// The rubber band from (x0, y0); mode 2 works in the plot view's sheet.
void ui2_rubber_band_loop(Document* doc, PickContext* pick, int mode, double x0, double y0,
                          double* dx, double* dy, int allow_reverse, int* reversed, int* shift);
// Runs the band in mode 1; unless it was cancelled, the normalised corners.
// 1 when corners were given, 0 after a cancel.
int ui2_drag_rectangle(Document* doc, double x0, double y0, double corner1[2], double corner2[2],
                       int allow_reverse, int* reversed);
