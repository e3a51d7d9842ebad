// Points of a view mapped back into the model. Prefix ogl2_view_point_.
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
