// The object snap: turns a pointer position of a pane into a point of the
// model, the grid, the axes, the hints, the camera or a direction gizmo.
// The command's snap-mode word (PickState) says what it wants; snap_find
// (declared in input/point_services.h for the point input) chooses the
// tests, snap_run_tests runs them in their fixed order and stops at the
// first hit. Results land in the PickContext's snapped fields and the
// SnapResult. All distances are view distances against the context's
// aperture. Prefix snap_. UI thread only.
#pragma once

#include "foundation/pick_records.h"

struct Document;
struct PlotViewport;

// The transform that projects model points into the context's pane.
inline const ViewTransform* snap_context_transform(const PickContext* context) {
    return context->camera != nullptr ? context->camera : &context->view;
}

// The fixed sequence with the choices snap_find made. The user coordinate
// system is switched off while the transform of the tests is built and is
// on again whichever way the call ends. Answers the grid test's answer in
// grid-only mode, else 0.
int snap_run_tests(Document* doc, PickContext* context, SnapResult* result,
                   PointInputSettings* settings, PickState* state, int ucs_on, int grid_only,
                   int grid_first, int directions, int edges, int edge_centres, int face_centres,
                   int faces, int grid_fallback, const PlotViewport* viewport, int viewport_flags);
// The object tests in their order, each while nothing was found: hint
// points, curves, texts, text leaders, lights, dimensions (a hit there sets
// only its flag and number), part points, hint lines, hint circles.
void snap_objects(Document* doc, PickContext* context, const ViewTransform* transform,
                  SnapResult* result, PointInputSettings* settings, PickState* state,
                  const PlotViewport* viewport, int flags);
// Grid, axes and tics. mode -1 grid first, 0 grid only, 1 fallback (no
// grid). 0 when it moved the point (with or without a kind), 1 when not.
int snap_grid_axes(Document* doc, PickContext* context, SnapResult* result,
                   PointInputSettings* settings, PickState* state, const ViewTransform* transform,
                   int mode, int tic_flag);
// Gizmo directions and planes, then (0x400000) the viewing ray and the
// screen corners.
void snap_directions(Document* doc, PickContext* context, SnapResult* result,
                     PointInputSettings* settings, PickState* state);
// The camera block's main viewing ray (kind 20) and the corners of its
// image rectangle (kind 21). 0 on a hit, else 1.
int snap_viewing_ray(Document* doc, PickContext* context, SnapResult* result, PickState* state);
int snap_screen(Document* doc, PickContext* context, SnapResult* result);

// View distance from the cursor to the infinite line through point (x, y)
// at `angle` degrees of the hints' plane: 0 with the distance, -1 when the
// line lies behind the viewer of a perspective pane.
int snap_aux_line_view_distance(Document* doc, const PickContext* context, const double point[2],
                                double angle, double* distance);

// Stores a snapped point given in plane coordinates: the plane coordinates,
// the user-coordinate point (the view type's axes at depth 0), the world
// point and the view position through `transform`. Nothing for view type 0.
void snap_set_result_point(Document* doc, PickContext* context, const ViewTransform* transform,
                           double s, double t);

// ---- gizmo items ---------------------------------------------------------------------------
// The direction gizmos the overlays draw and the direction snap tests.
struct SnapGizmoItem {
    Point3 position;         // world
    double arrow_length[5];  // per view kind 1..4, view units (0: no arrows there)
    int on_plane;            // 1: tested as in the top view on the pane's plane coordinates
    int marker;              // given back as the result's sub-kind
};
// The table (empty until something fills it); items are copied.
void snap_gizmo_items_set(const SnapGizmoItem* items, int count);
// Distance from (x, y) to the arrow of `item` in the view kind starting at
// base (view coordinates) at `angle` degrees: the perpendicular distance,
// with the foot; -1 when the foot lies off the arrow or the arrow has no
// length.
double snap_gizmo_arrow_distance(const SnapGizmoItem* item, int view_kind, const double base[2],
                                 double angle, double x, double y, double foot[2]);
