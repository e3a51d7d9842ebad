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
    TriangleRay ray;
    geom_triangle_ray_setup(&ray, origin, direction);
    return geom_triangle_ray_hits(ray, p[0], p[1], p[2], t, weight1, weight2);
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
