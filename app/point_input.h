// Point input and the rubber-band rectangle: the two ready-made input loops
// that interactive commands build on. Prefix ui2_.
#pragma once

#include <cstddef>

#include "app/input_context.h"
#include "model/services_used.h"
#include "app/services_used.h"

// The caller's records (foundation/pick_records.h): PointInputSettings
// (marker flag: marker 5 at the mouse instead of 3; gizmo mode 1: G gives
// command 41908, and is set to 2 when it did) and PointInputOptions.

// Results: 0 accept, -1 cancel, 1 left release, 2 a left press that picks,
// 3 a left press that starts a rectangle, 4 right release or Alt+left, 7
// typed text, 8 option, 9 accelerator, 10/11 tree items, 100 command 41908.
// `feedback` (`coordinates`) makes the snap feedback of pointer moves show
// the coordinates of the snapped point.
int ui2_point_input_loop(Document* doc, PickContext* pick, SnapResult* result,
                         PointInputSettings* settings, PickState* state, int flags, int feedback,
                         int accel_count, const InputAccelerator* accels);
int ui2_point_input(Document* doc, PickContext* pick, SnapResult* result,
                    PointInputSettings* settings, PickState* state,
                    const PointInputOptions& options, int accel_count = 0,
                    const InputAccelerator* accels = nullptr, int coordinates = 0);

// The rubber band from (x0, y0); mode 2 works in the plot view's sheet.
void ui2_rubber_band_loop(Document* doc, PickContext* pick, int mode, double x0, double y0,
                          double* dx, double* dy, int allow_reverse, int* reversed, int* shift);
// Runs the band in mode 1; unless it was cancelled, the normalised corners.
// 1 when corners were given, 0 after a cancel.
int ui2_drag_rectangle(Document* doc, double x0, double y0, double corner1[2], double corner2[2],
                       int allow_reverse, int* reversed);
