// Measuring commands. They pick points and elements through the snap engine
// and the picking loops; until those exist the commands end at once.
#include "input/measure_commands.h"

void measure_distance(Document*) {}
void measure_angle_between_edges(Document*) {}
void measure_angle_edge_face(Document*) {}
void measure_angle_between_faces(Document*) {}
void measure_angle_between_planes(Document*) {}
void measure_angle_edge_axis(Document*) {}
void measure_edge_plane_intersection(Document*) {}
void measure_point_info(Document*) {}
