// Model points projected into a view and points of a view mapped back into
// the model, and the square pick window of a view as clip planes in model
// space (the planes' form: see foundation/view_clip.h). Prefixes
// ogl2_view_point_, ogl2_camera_, geom_.
#pragma once

#include "ogl2/view_transform.h"

struct Document;

// The pick ray through the window point (vx, vy) meets the plane through
// `point` with `normal` (both in user coordinates); 0 with the model point,
// -1 when the ray runs parallel, 1 for a zero normal (out untouched).
int ogl2_view_point_to_model_on_plane(const Document& doc, const ViewTransform* vt, double vx,
                                      double vy, const Point3* point, const Point3* normal,
                                      Point3* out);
// The same on the axis plane of the view type at `depth` along its normal axis.
int ogl2_view_point_to_model_at_depth(const Document& doc, int type, const ViewTransform* vt,
                                      double vx, double vy, double depth, Point3* out);

// The transform of a view type with the depth range fitted to the model:
// a default camera of the type (pitch and yaw for type 5, the nine-double
// perspective block for type 6, may be null) set up by the model fit with
// aspect 1. Its window plays no part for callers that only project points.
// Returns the set-up's result (0).
int ogl2_camera_for_view_type(Document* doc, ViewTransform* vt, int type, double pitch, double yaw,
                              const double* block);
// The same with the window x0..x1, y0..y1 kept (exact window, fitted with
// aspect 0). For type 6 the window still comes from the view angle.
int ogl2_camera_for_view_type_window(Document* doc, ViewTransform* vt, int type, double pitch,
                                     double yaw, const double* block, double x0, double x1,
                                     double y0, double y1);

// The rotation of a view type as the 1-based 4x4 of record->m4 (row by row,
// translation in the fourth column): x right, y into the view, z up, as in
// the front view. Types other than 1, -1, 2, -2, 3, -3, 5, 6 leave the
// record unchanged. block: the nine-double perspective block of type 6.
void ogl2_view_type_rotation(int type, TransformRecord* record, double pitch, double yaw,
                             const double* block);

// A model point's two in-plane coordinates on the axis plane of the view
// type through the point: projected into the view, then back through
// ogl2_view_point_to_plane_coords at the point's own depth (z for types 1,
// -1, 5, 6; y for 2, -2; x for 3, -3). Its result code.
int ogl2_model_point_to_plane_coords(Document* doc, int type, const ViewTransform* vt, double x,
                                     double y, double z, double* s, double* t);

// View x and y of a model point (divided by the depth for a perspective
// transform when the depth exceeds the tolerance).
void geom_project_point_to_view(const ViewTransform* vt, double x, double y, double z,
                                double* view_x, double* view_y);
// The square window of the given centre and half size (view coordinates),
// clamped to the view window, with the whole depth range, as six planes in
// model space (24 doubles); returns planes.
double* geom_view_box_clip_planes(ViewTransform* vt, double x, double y, double half,
                                  double* planes);
