// The watertight ray-triangle test and the back-face test on the
// Document's triangles (snapping, picking, hidden lines and the bounding
// volume hierarchy). Prefix geom_.
#pragma once

#include "foundation/vec_matrix.h"

struct Document;

// Watertight ray-triangle test on three absolute point numbers of the
// Document (part ignored): 1 with t (hit = origin + t dir, t >= 0) and the
// barycentric weights of the first and second vertex; 0 for a miss.
int geom_ray_hits_triangle(const Document& doc, int part, const int* triangle, const double* origin,
                           const double* direction, double* t, double* weight1, double* weight2);
// 1 when direction . ((B - A) x (C - A)) < 0 for the triangle's vertices.
int geom_direction_behind_triangle(const Document& doc, int part, const int* triangle,
                                   const Point3* direction);
