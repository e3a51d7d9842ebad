// The watertight ray-triangle test and the back-face test on the
// Document's triangles (snapping, picking, hidden lines and the bounding
// volume hierarchy). Prefix geom_.
#pragma once

#include <cmath>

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

// A ray made ready for many triangle tests: what the test derives from the
// ray alone is worked out once. kz is the axis of the largest direction
// component (x wins ties, then y), -1 for a ray whose direction there is 0,
// which hits nothing; (kx, ky) = (1, 2), (2, 0) or (0, 1) keeps the axes'
// turn, and (sx, sy, sz) shear the vertices so that the ray runs along kz.
// No swap for a negative direction, so both windings count.
struct TriangleRay {
    int kx, ky, kz;
    double sx, sy, sz;
    double origin[3];
};

inline void geom_triangle_ray_setup(TriangleRay* ray, const double* origin,
                                    const double* direction) {
    const double ax = std::fabs(direction[0]), ay = std::fabs(direction[1]),
                 az = std::fabs(direction[2]);
    const int kz = (ax >= ay && ax >= az) ? 0 : (ay >= az ? 1 : 2);
    ray->kx = kz == 0 ? 1 : (kz == 1 ? 2 : 0);
    ray->ky = kz == 0 ? 2 : (kz == 1 ? 0 : 1);
    for (int a = 0; a < 3; ++a) ray->origin[a] = origin[a];
    ray->kz = direction[kz] == 0.0 ? -1 : kz;
    ray->sz = direction[kz] == 0.0 ? 0.0 : 1.0 / direction[kz];
    ray->sx = direction[ray->kx] * ray->sz;
    ray->sy = direction[ray->ky] * ray->sz;
}

// The watertight test for a prepared ray on the three vertices'
// coordinates: 1 with t (hit = origin + t direction, t >= 0) and, when
// asked for (non-null), the weights of the first and second vertex; 0 for a
// miss. Small enough to inline into a walk that tests many triangles.
inline int geom_triangle_ray_hits(const TriangleRay& ray, const double* a, const double* b,
                                  const double* c, double* t, double* weight1 = nullptr,
                                  double* weight2 = nullptr) {
    const int kx = ray.kx, ky = ray.ky, kz = ray.kz;
    if (kz < 0) return 0;  // a zero direction hits nothing
    const double* p[3] = {a, b, c};
    // Vertices relative to the origin, sheared so that the ray runs along kz.
    double vx[3], vy[3], vz[3];
    for (int i = 0; i < 3; ++i) {
        vz[i] = p[i][kz] - ray.origin[kz];
        vx[i] = (p[i][kx] - ray.origin[kx]) - ray.sx * vz[i];
        vy[i] = (p[i][ky] - ray.origin[ky]) - ray.sy * vz[i];
    }
    // Edge functions; both windings count, zeros count as either sign.
    const double u = vx[2] * vy[1] - vy[2] * vx[1];
    const double v = vx[0] * vy[2] - vy[0] * vx[2];
    if ((u < 0.0 && v > 0.0) || (u > 0.0 && v < 0.0)) return 0;  // most misses end here
    const double w = vx[1] * vy[0] - vy[1] * vx[0];
    if ((u < 0.0 || v < 0.0 || w < 0.0) && (u > 0.0 || v > 0.0 || w > 0.0)) return 0;
    const double det = u + v + w;
    if (det == 0.0) return 0;
    const double tt = ray.sz * (u * vz[0] + v * vz[1] + w * vz[2]);
    if ((tt < 0.0 && det > 0.0) || (tt > 0.0 && det < 0.0)) return 0;  // behind the origin
    *t = tt / det;
    if (weight1 != nullptr) *weight1 = u / det;
    if (weight2 != nullptr) *weight2 = v / det;
    return 1;
}
