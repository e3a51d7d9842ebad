// Point input with object snap: the loops commands call when they need a
// point from the user, the feedback text beside the pointer that names what
// snapped and where, and the finish flag that tells a picking loop the user
// ended the selection. Prefix snap_. UI thread only.
#pragma once

#include <string>

#include "foundation/pick_records.h"
#include "app/input_context.h"

struct Document;

// One point input with snap (app/point_input.h gives the result codes: 0
// accept, 1 left click, 2 or 3 left press, 4 right click or Alt + left
// click, 7 typed text, 8 option, 9 accelerator, 10 or 11 tree items, -1
// cancel). A press that asks for a rectangle lets the user drag one from
// the cursor: its normalised corners go to corner1 and corner2 (two
// doubles each, may be null) and whether it was dragged leftwards to
// *crossing; a cancelled rectangle clears the context's request.
// `coordinates` makes the live feedback show coordinates.
int snap_pick_point(Document* doc, PickContext* context, SnapResult* result,
                    PointInputSettings* settings, PickState* state,
                    const PointInputOptions& options, int unused, double* corner1, double* corner2,
                    int* crossing, int coordinates, int accel_count = 0,
                    const InputAccelerator* accels = nullptr);
// snap_pick_point for the measuring commands: no left drag, so no rectangle.
int snap_pick_measure_point(Document* doc, PickContext* context, SnapResult* result,
                            PointInputSettings* settings, PickState* state, int coordinates,
                            PointInputOptions options);
// A point loop of its own that snaps and shows the feedback on every
// pointer move, bound to the view under the pointer unless `unbound`.
// 0 when a point was taken, -1 when cancelled.
int snap_pick_point_live(Document* doc, PickContext* context, int marker, SnapResult* result,
                         PointInputSettings* settings, PickState* state, int coordinates,
                         int unbound);

// A point typed as a line during point input, in the user coordinate
// system: three values are x, y and z; two are the pane's horizontal and
// vertical axes in a standard view (x and y in any other) with the third
// coordinate taken from `base`; one is a distance from `base` toward
// `toward` (the point under the pointer). `base` and `toward` are world
// points and may be null. The line goes into the input history. 1 with the
// point in world and user coordinates; 0 when the line gives no point (the
// outputs untouched).
int snap_typed_point(Document* doc, const char* text, const PickContext* pick, const Point3* base,
                     const Point3* toward, Point3* world, Point3* ucs);

// The feedback text of a snap as snap_show_feedback shows it (the caption or
// part name, then with `coordinates` the coordinates).
std::string snap_feedback_text(Document* doc, const PickContext* context, const SnapResult* result,
                               const PointInputSettings* settings, int coordinates);
// Two coordinates by view type (1 x-y, 2 x-z, 3 y-z, either sign); with
// plane_labels a view that is not a standard view counts as the top view.
// Zero values are left out; nothing when both are zero or for other types.
void snap_format_2d_coords(const Document& doc, double a, double b, int view_type, std::string* out,
                           int plane_labels);
// The non-zero ones of three coordinates, one a line.
void snap_format_3d_coords(const Document& doc, double x, double y, double z, std::string* out);
// Whether the feedback of a snap kind shows three coordinates: for the
// kinds that lie on the working plane only away from depth 0.
int snap_feedback_is_3d(int kind, const PointInputSettings* settings);
// -1 reads the finish flag; any other value stores it. Answers the flag.
int snap_finish_flag(int value);
