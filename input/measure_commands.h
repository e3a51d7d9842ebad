// The measuring and info commands of the viewer's menu: distance (40329),
// the angles between edges, faces, planes and axes (40336-40340), where an
// edge meets a plane (40341) and the radius and centre of a circle (40342).
// Prefix measure_.
#pragma once

struct Document;

void measure_distance(Document* doc);
void measure_angle_between_edges(Document* doc);
void measure_angle_edge_face(Document* doc);
void measure_angle_between_faces(Document* doc);
void measure_angle_between_planes(Document* doc);
void measure_angle_edge_axis(Document* doc);
void measure_edge_plane_intersection(Document* doc);
void measure_point_info(Document* doc);
