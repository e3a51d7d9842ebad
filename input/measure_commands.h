// The measuring and info commands of the viewer's menu: distance (40329),
// the angles between edges, faces, planes and axes (40336-40340), where an
// edge meets a plane (40341) and the radius and centre of a circle (40342).
// Prefix measure_.
#pragma once

#include "foundation/pick_records.h"

struct Document;

// 0 when the document has no points, else 1.
int measure_distance(Document* doc);
// The second point of a distance from (x, y, z) (world): a loop of its own
// bound to the view under the pointer that snaps on every move, ends the
// rubber line at the point and shows the running distance beside it (with
// the distance in the view's plane on a second line when that differs).
// The last distance; a cancel leaves the abort flag set. `options` is not
// used.
double measure_distance_with_2d(Document* doc, PickContext* pick, SnapResult* result,
                                PickState* state, PointInputOptions* options, double x, double y,
                                double z);
void measure_angle_between_edges(Document* doc);
void measure_angle_edge_face(Document* doc);
void measure_angle_between_faces(Document* doc);
void measure_angle_between_planes(Document* doc);
void measure_angle_edge_axis(Document* doc);
void measure_edge_plane_intersection(Document* doc);
void measure_point_info(Document* doc);
