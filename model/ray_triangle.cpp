// The ray-triangle and back-face tests on the Document's triangles (see
// ray_triangle.h).
#include "model/ray_triangle.h"

#include <cmath>

#include "foundation/vec_matrix.h"
#include "model/document.h"
#include "model/geometry_tables.h"

namespace {

Point3 doc_point3(const Document& doc, int number) {
    Point3 p{};
    doc_point(doc, 0, number, &p.x, &p.y, &p.z);
    return p;
}

// The watertight test for a ray whose largest direction component is on
// axis kz; (kx, ky) = (1, 2), (2, 0) or (0, 1) keeps the axes' turn.
template <int kz>
int ray_triangle(const double (&p)[3][3], const double* origin, const double* direction, double* t,
                 double* weight1, double* weight2) {
    constexpr int kx = kz == 0 ? 1 : (kz == 1 ? 2 : 0);
    constexpr int ky = kz == 0 ? 2 : (kz == 1 ? 0 : 1);
    if (direction[kz] == 0.0) return 0;  // a zero direction hits nothing
    const double sz = 1.0 / direction[kz];
    const double sx = direction[kx] * sz;
    const double sy = direction[ky] * sz;
    // Vertices relative to the origin, sheared so that the ray runs along kz.
    double vx[3], vy[3], vz[3];
    for (int i = 0; i < 3; ++i) {
        vz[i] = p[i][kz] - origin[kz];
        vx[i] = (p[i][kx] - origin[kx]) - sx * vz[i];
        vy[i] = (p[i][ky] - origin[ky]) - sy * vz[i];
    }
    // Edge functions; both windings count, zeros count as either sign.
    const double u = vx[2] * vy[1] - vy[2] * vx[1];
    const double v = vx[0] * vy[2] - vy[0] * vx[2];
    if ((u < 0.0 && v > 0.0) || (u > 0.0 && v < 0.0)) return 0;  // most misses end here
    const double w = vx[1] * vy[0] - vy[1] * vx[0];
    if ((u < 0.0 || v < 0.0 || w < 0.0) && (u > 0.0 || v > 0.0 || w > 0.0)) return 0;
    const double det = u + v + w;
    if (det == 0.0) return 0;
    const double tt = sz * (u * vz[0] + v * vz[1] + w * vz[2]);
    if ((tt < 0.0 && det > 0.0) || (tt > 0.0 && det < 0.0)) return 0;  // behind the origin
    *t = tt / det;
    *weight1 = u / det;
    *weight2 = v / det;
    return 1;
}

}  // namespace

int geom_ray_hits_triangle(const Document& doc, int /*part*/, const int* triangle,
                           const double* origin, const double* direction, double* t,
                           double* weight1, double* weight2) {
    // Straight from the point table (the snap, pick and hidden-line paths
    // test many triangles); numbers outside the table read as the origin.
    const double* coords = doc_point_coordinates(doc);
    const int count = doc_point_count(const_cast<Document*>(&doc), -1);
    double p[3][3];
    for (int i = 0; i < 3; ++i) {
        const int n = triangle[i];
        if (n >= 1 && n <= count && coords) {
            const double* c = coords + 3 * n + 1;
            p[i][0] = c[0], p[i][1] = c[1], p[i][2] = c[2];
        } else {
            p[i][0] = p[i][1] = p[i][2] = 0.0;
        }
    }
    // Ray record: kz is the axis of the largest direction component (x wins
    // ties, then y); no swap for a negative direction, so both windings count.
    const double ax = std::fabs(direction[0]), ay = std::fabs(direction[1]),
                 az = std::fabs(direction[2]);
    if (ax >= ay && ax >= az) return ray_triangle<0>(p, origin, direction, t, weight1, weight2);
    if (ay >= az) return ray_triangle<1>(p, origin, direction, t, weight1, weight2);
    return ray_triangle<2>(p, origin, direction, t, weight1, weight2);
}

int geom_direction_behind_triangle(const Document& doc, int /*part*/, const int* triangle,
                                   const Point3* direction) {
    const Point3 a = doc_point3(doc, triangle[0]);
    const Point3 b = doc_point3(doc, triangle[1]);
    const Point3 c = doc_point3(doc, triangle[2]);
    const Point3 ab{b.x - a.x, b.y - a.y, b.z - a.z}, ac{c.x - a.x, c.y - a.y, c.z - a.z};
    Point3 normal{};
    vec_cross(&normal, &ab, &ac);
    const double along =
        direction->x * normal.x + direction->y * normal.y + direction->z * normal.z;
    return along < 0.0 ? 1 : 0;
}
