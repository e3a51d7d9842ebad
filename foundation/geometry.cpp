// 2D and 3D geometric primitives (see geometry.h).
#include "foundation/geometry.h"

#include "foundation/degree_math.h"
#include "foundation/random15.h"
#include "foundation/services_used.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <limits>

namespace {

// Every near-zero decision in this file compares with this one threshold, except where a different
// constant is written at the test (the 1e-12 and 1e-8 checks below).
constexpr double tol = geom_tolerance;

double len3(double x, double y, double z) {
    return std::sqrt(x * x + y * y + z * z);
}
double dot3(const Point3& a, const Point3& b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
Point3 sub3(const Point3& a, const Point3& b) {
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}
double clamp1(double c) {
    return std::clamp(c, -1.0, 1.0);
}
// Differences and quotients smaller than tol become exactly 0. The collinearity test and the
// centre formula in geom_circle_through_3_points then see no rounding residue from nearly equal
// coordinates.
double zero_small(double v) {
    return std::fabs(v) < tol ? 0.0 : v;
}

// Crossings of two circles (the worker of geom_intersect_circles).
int circles_worker(double c1x, double c1y, double r1, double c2x, double c2y, double r2, double* x1,
                   double* y1, double* x2, double* y2) {
    // m is the distance from centre 1 along the centre line to the foot F of the common chord, and
    // h is half the chord. The crossings are F plus and minus h along the perpendicular direction
    // a + 90. Example: centres 6 apart, radii 5 and 5 give m = (36 + 25 - 25) / 12 = 3 and h =
    // sqrt(25 - 9) = 4.
    const double d = std::hypot(c2x - c1x, c2y - c1y);
    // The apart test allows a gap of 100 tol. Circles that miss by a hair still go on, and the max
    // with 0 below turns their slightly negative square into h = 0.
    if (d < tol || d - r1 - r2 > 100.0 * tol) return 0;  // concentric or apart
    const double a = math_atan2_deg(c2x - c1x, c2y - c1y);
    const double m = (d * d + r1 * r1 - r2 * r2) / (2.0 * d);
    const double h = std::sqrt(std::max(r1 * r1 - m * m, 0.0));
    const double fx = c1x + m * math_cos_deg(a);
    const double fy = c1y + m * math_sin_deg(a);
    const double px = math_cos_deg(a + 90.0);
    const double py = math_sin_deg(a + 90.0);
    *x1 = fx + h * px;
    *y1 = fy + h * py;
    *x2 = fx - h * px;
    *y2 = fy - h * py;
    // The chord values are already in the outputs at this point. A circle lying inside the other
    // therefore returns 0 with those values rather than the DBL_MAX set by geom_intersect_circles.
    if (std::max(r1, r2) - 100.0 * tol > d + std::min(r1, r2)) return 0;  // one inside the other
    // Two crossings need a clear overlap (d < r1 + r2 - tol) and a nonzero half chord. Otherwise
    // the result is 1, and both output points are the same point F when h is 0.
    return (d - r1 - r2 < -tol && h != 0.0) ? 2 : 1;
}

}  // namespace

// ---- distances and projections ------------------------------------------------

double geom_point_line_distance(double px, double py, double pz, double ax, double ay, double az,
                                double bx, double by, double bz) {
    // Both A-B and A-P are normalised; the angle between them comes from the clamped dot product,
    // and the result is |P - A| times its sine. Example: A at the origin, B (1,0,0), P (1,1,0)
    // give lv = √2, angle 45 and distance 1.
    double ux = bx - ax, uy = by - ay, uz = bz - az;
    double vx = px - ax, vy = py - ay, vz = pz - az;
    const double lu = len3(ux, uy, uz);
    const double lv = len3(vx, vy, vz);
    // The P test uses the squared length, so any P within sqrt(tol) of A already gives 0.
    if (lu < tol || lv * lv < tol) return 0.0;
    ux /= lu, uy /= lu, uz /= lu;
    vx /= lv, vy /= lv, vz /= lv;
    const double c = clamp1(ux * vx + uy * vy + uz * vz);
    return math_sin_deg(math_acos_deg(c)) * lv;
}

double geom_point_plane_offset(const Point3* p, const Point3* q, const Point3* n) {
    // Example: Q at the origin, N (0,0,1) and P (0,0,2) give -2. The value is scaled by |N| unless
    // N is a unit vector.
    return -dot3(sub3(*p, *q), *n);
}

double geom_point_line_distance_2d(double px, double py, double qx, double qy, double dx,
                                   double dy) {
    // The 2D cross product of P - Q with the unit direction is the signed perpendicular distance.
    // Example: Q at the origin, D (2,0), P (3,4) give |3·0 - 4·1| = 4.
    const double ld = std::hypot(dx, dy);
    if (ld < tol) return std::numeric_limits<double>::infinity();
    return std::fabs((px - qx) * (dy / ld) - (py - qy) * (dx / ld));
}

double geom_point_segment_distance_2d(double px, double py, double ax, double ay, double bx,
                                      double by) {
    // h projects P - A onto the unit direction. Below 0 the nearest point is A, beyond l it is B,
    // and otherwise it is the foot. Example: A (0,0), B (10,0), P (12,3) give h = 12 > 10, so the
    // result is hypot(2, 3).
    const double l = std::hypot(bx - ax, by - ay);
    if (l < tol) return std::hypot(px - ax, py - ay);
    const double dx = (bx - ax) / l, dy = (by - ay) / l;
    const double h = (px - ax) * dx + (py - ay) * dy;
    if (h < 0.0) return std::hypot(px - ax, py - ay);
    if (h > l) return std::hypot(px - bx, py - by);
    return std::hypot(px - (ax + h * dx), py - (ay + h * dy));
}

void geom_project_point_on_plane(double* x, double* y, double* z, const Point3* p, const Point3* q,
                                 const Point3* n) {
    if (len3(n->x, n->y, n->z) < tol) return;
    // A second point 1000 N away from P makes the line through P along N.
    // geom_intersect_line_plane meets the plane of the same normal, so the result is the
    // orthogonal projection. Its code and t are dropped; the parallel case cannot arise once |N| ≥
    // tol, because d·N / |N| = 1000|N|.
    const Point3 p2{p->x + 1000.0 * n->x, p->y + 1000.0 * n->y, p->z + 1000.0 * n->z};
    double t = 0.0;
    geom_intersect_line_plane(x, y, z, &t, n, p, &p2, q);
}

void geom_project_point_on_line_3d(double* x, double* y, double* z, double* t, const Point3* p,
                                   const Point3* a, const Point3* b) {
    // t = (P - A)·d / |d|². Example: A at the origin, B (2,0,0), P (1,5,0) give t = 2/4 = 0.5 and
    // the foot (1,0,0).
    const Point3 d = sub3(*b, *a);
    const double l2 = dot3(d, d);
    if (std::sqrt(l2) < tol) {
        *t = 0.0;
        return;
    }
    *t = dot3(sub3(*p, *a), d) / l2;
    *x = a->x + *t * d.x;
    *y = a->y + *t * d.y;
    *z = a->z + *t * d.z;
}

void geom_project_point_on_line_deg(double px, double py, double* x, double* y, double qx,
                                    double qy, double angle) {
    // Axis-parallel angles are answered directly because their tangent is 0 or infinite, and the
    // slope formula below would divide by an infinite or undefined slope.
    const double a = math_normalize_angle_deg(angle);
    auto near = [a](double v) { return std::fabs(a - v) < tol; };
    // A vertical line keeps Q's x and takes P's y.
    if (near(90.0) || near(270.0)) {
        *x = qx;
        *y = py;
        return;
    }
    // A horizontal line keeps P's x and takes Q's y.
    if (near(0.0) || near(180.0) || near(360.0)) {
        *x = px;
        *y = qy;
        return;
    }
    const double m1 = math_tan_deg(a);
    const double m2 = math_tan_deg(a + 90.0);
    // Intersects the line through Q with slope tan a and the line through P with the perpendicular
    // slope. Example: a = 45, Q at the origin, P (2,0) give m1 = 1, m2 = -1, cx = (0 - 0 + 0 + 2)
    // / 2 = 1, and the foot (1,1).
    const double cx = (py - qy + m1 * qx - m2 * px) / (m1 - m2);
    *x = cx;
    *y = qy + m1 * (cx - qx);
}

// ---- intersections --------------------------------------------------------------

int geom_intersect_lines_deg(double* x, double* y, double ax, double ay, double a, double bx,
                             double by, double b, double* t) {
    if (std::fmod(std::fabs(a - b), 180.0) < tol) {
        *x = 0.0;
        *y = 0.0;
        return -1;
    }
    double dax = math_cos_deg(a), day = math_sin_deg(a);
    // Within 1e-8 of ±90 the direction is set to exactly (0, ±1), and x below is taken straight
    // from A. A vertical first line then yields exactly ax with no cosine residue.
    const bool vertical = std::fabs(std::fabs(a) - 90.0) < 1e-8;
    if (vertical) {
        dax = 0.0;
        day = a > 0.0 ? 1.0 : -1.0;
    }
    const double dbx = math_cos_deg(b), dby = math_sin_deg(b);
    // A + t da = B + s db  ->  t = cross(B - A, db) / cross(da, db)
    const double den = dax * dby - day * dbx;
    if (den == 0.0) {
        // Directions within 1e-8 of a half turn apart come out exactly
        // parallel from the degree functions: no crossing at infinity.
        *x = 0.0;
        *y = 0.0;
        return -1;
    }
    // Example: A at the origin with angle 0, B (5,-3) with angle 90 give den = 1 and tt = 5·1 -
    // (-3)·0 = 5, so the crossing is (5,0).
    const double tt = ((bx - ax) * dby - (by - ay) * dbx) / den;
    *t = tt;
    *x = vertical ? ax : ax + tt * dax;
    *y = ay + tt * day;
    return 0;
}

int geom_intersect_lines_deg2(double a, double b, double p1x, double p1y, double* x, double* y,
                              double p2x, double p2y) {
    const double ca = math_cos_deg(a), sa = math_sin_deg(a);
    const double cb = math_cos_deg(b), sb = math_sin_deg(b);
    // s (cb, sb) + r (ca, sa) = P2 - P1
    const double m[4] = {cb, ca, sb, sa};
    double inv[4];
    if (matrix_invert2(inv, m) != 0) return 0;  // parallel: nothing written
    const double wx = p2x - p1x, wy = p2y - p1y;
    const double s = inv[0] * wx + inv[1] * wy;
    const double r = inv[2] * wx + inv[3] * wy;
    *x = p1x + s * cb;
    *y = p1y + s * sb;
    // Because P1 + s db = P2 - r da, a negative r puts the crossing ahead of P2 along a.
    if (r < 0.0) return 1;
    if (r > 0.0) return -1;
    return 0;
}

int geom_intersect_line_plane(double* x, double* y, double* z, double* t, const Point3* n,
                              const Point3* p1, const Point3* p2, const Point3* q) {
    // t = (Q - P1)·N / (P2 - P1)·N, so t is 0 at P1 and 1 at P2. Example: P1 at the origin, P2
    // (0,0,4), Q (0,0,1), N (0,0,1) give dn = 4, t = 0.25 and the point (0,0,1).
    const double ln = len3(n->x, n->y, n->z);
    if (ln < tol) return 1;
    const Point3 d = sub3(*p2, *p1);
    const double dn = dot3(d, *n);
    // Dividing by |N| makes the parallel test independent of N's length, though still dependent on
    // |P2 - P1|.
    if (std::fabs(dn / ln) < tol) return -1;
    const double tt = dot3(sub3(*q, *p1), *n) / dn;
    *t = tt;
    *x = p1->x + tt * d.x;
    *y = p1->y + tt * d.y;
    *z = p1->z + tt * d.z;
    return 0;
}

int geom_intersect_segments_2d(double* out, const double* a1, const double* a2, const double* b1,
                               const double* b2) {
    // Because out is cleared first, every early 0 leaves (0,0). A non-parallel miss writes the
    // crossing and still returns 0.
    out[0] = 0.0;
    out[1] = 0.0;
    const double dax = a2[0] - a1[0], day = a2[1] - a1[1];
    const double dbx = b2[0] - b1[0], dby = b2[1] - b1[1];
    if ((std::fabs(dax) < tol && std::fabs(day) < tol) ||
        (std::fabs(dbx) < tol && std::fabs(dby) < tol))
        return 0;
    // A1 + s da = B1 + e db
    const double det = dbx * day - dax * dby;
    if (std::fabs(det) < 1e-12) return 0;
    const double wx = b1[0] - a1[0], wy = b1[1] - a1[1];
    // s is the parameter along A and e along B. Example: A (0,0)-(2,0), B (1,-1)-(1,1) give det =
    // -4, w = (1,-1), s = 0.5, e = 0.5, and out = (1,0).
    const double s = (dbx * wy - dby * wx) / det;
    const double e = (dax * wy - day * wx) / det;
    out[0] = b1[0] + e * dbx;
    out[1] = b1[1] + e * dby;
    // The bound s < 1 means a crossing exactly at A2 returns 0, while B's ends are both included.
    return (e >= 0.0 && e <= 1.0 && s >= 0.0 && s < 1.0) ? 1 : 0;
}

int geom_intersect_line_circle_ex(double* t1, double* t2, double* x1, double* y1, double* x2,
                                  double* y2, double px, double py, double angle, double cx,
                                  double cy, double r) {
    // The touching band grows with the radius.
    const double k = std::pow(10.0, std::floor(std::log10(15.0 * r)) - 1.0) * tol;
    const double c = math_cos_deg(angle), s = math_sin_deg(angle);
    // p projects P - C on the direction, and D is the quarter discriminant of the quadratic in t,
    // with t = -p ± sqrt(D). Example: P (-5,0), angle 0, C at the origin, r 3 give p = -5 and D =
    // 9, so t1 = 8 gives (3,0) and t2 = 2 gives (-3,0).
    const double p = (py - cy) * s + (px - cx) * c;
    const double dist2 = (px - cx) * (px - cx) + (py - cy) * (py - cy);
    double d = p * p - dist2 + r * r;
    int result = 2;
    if (d < -10.0 * k) return 0;
    if (d < k) {
        // Touching, also a line that misses by a hair (-10k <= D <= -k): it
        // counts as the foot of the perpendicular, never as two crossings.
        d = 0.0;
        result = 1;
    }
    const double sq = std::sqrt(d);
    *t1 = sq - p;
    *t2 = -p - sq;
    *x1 = px + *t1 * c;
    *y1 = py + *t1 * s;
    *x2 = px + *t2 * c;
    *y2 = py + *t2 * s;
    return result;
}

int geom_intersect_line_circle(double* x1, double* y1, double* x2, double* y2, double px, double py,
                               double angle, double cx, double cy, double r) {
    double t1 = 0.0, t2 = 0.0;
    return geom_intersect_line_circle_ex(&t1, &t2, x1, y1, x2, y2, px, py, angle, cx, cy, r);
}

int geom_intersect_circles(double c1x, double c1y, double r1, double c2x, double c2y, double r2,
                           double* x1, double* y1, double* x2, double* y2) {
    *x1 = *y1 = *x2 = *y2 = DBL_MAX;
    return circles_worker(c1x, c1y, r1, c2x, c2y, r2, x1, y1, x2, y2);
}

double geom_line_rect_intersection(int* side1, int* side2, double x0, double y0, double x1,
                                   double y1, double px, double py, double angle, double* ax,
                                   double* ay, double* bx, double* by) {
    *side1 = 0;
    *side2 = 0;
    // Reduced into [0, 180): the side tests below know only 0 and 90 as
    // axis-parallel, so 180, 270 or -90 must arrive as 0 or 90.
    double a = std::fmod(angle, 180.0);
    // fmod keeps the sign of its argument, so -90 becomes 90 here.
    if (a < 0.0) a += 180.0;
    // A value such as 179.9999999 folds to 0 and is then treated as horizontal.
    if (a >= 180.0 - tol) a = 0.0;
    const double lox = std::min(x0, x1), hix = std::max(x0, x1);
    const double loy = std::min(y0, y1), hiy = std::max(y0, y1);
    // A horizontal line never meets the bottom or top in a single point, so sides 1 and 3 are
    // skipped for it; likewise sides 2 and 4 for a vertical line.
    const bool test_horizontal = std::fabs(a) > tol;
    const bool test_vertical = std::fabs(a - 90.0) > tol;

    double last_t = 0.0;
    // Crossing with side k; *t receives the line parameter when computed.
    auto side = [&](int k, double* x, double* y, double* t) {
        double cx = 0.0, cy = 0.0, tt = 0.0;
        // Sides 1 and 3 are the lines y = y0 and y = y1 (angle 0); sides 2 and 4 are x = x0 and x
        // = x1 (angle 90). *t is written before the span test, so last_t keeps the parameter of
        // the last side computed even when that crossing falls outside the rectangle.
        if (k == 1 || k == 3) {
            if (!test_horizontal) return false;
            if (geom_intersect_lines_deg(&cx, &cy, px, py, a, x0, k == 1 ? y0 : y1, 0.0, &tt) != 0)
                return false;
            *t = tt;
            if (cx < lox || cx > hix) return false;
        } else {
            if (!test_vertical) return false;
            if (geom_intersect_lines_deg(&cx, &cy, px, py, a, k == 2 ? x0 : x1, y0, 90.0, &tt) != 0)
                return false;
            *t = tt;
            if (cy < loy || cy > hiy) return false;
        }
        *x = cx;
        *y = cy;
        return true;
    };

    // Only sides 1 to 3 are tried first. Without any hit, both sides stay 0 and the output points
    // are untouched.
    for (int k = 1; k <= 3; ++k) {
        if (side(k, ax, ay, &last_t)) {
            *side1 = k;
            break;
        }
    }
    if (*side1 == 0) return last_t;
    double unused = 0.0;
    const int order[4] = {1, 2, 3, 4};
    // The remaining sides are tried in order, skipping the first side found; side 4 can be found
    // only here. Example: rectangle 0..10 × 0..10, P (5,5), angle 0 give side1 = 2 at (0,5), side2
    // = 4 at (10,5), and a return of -5.
    for (int k : order) {
        if (k == 1 && *side1 != 2 && *side1 != 3) continue;
        if (k == *side1) continue;
        if (side(k, bx, by, &unused)) {
            *side2 = k;
            break;
        }
    }
    return last_t;
}

// ---- circles ------------------------------------------------------------------------

int geom_circle_through_3_points(double x1, double y1, double x2, double y2, double x3, double y3,
                                 double* r, double* cx, double* cy) {
    *r = 0.0;
    *cx = x1;
    *cy = y1;
    const double dx12 = zero_small(x1 - x2), dx23 = zero_small(x2 - x3);
    const double dy12 = zero_small(y1 - y2), dy23 = zero_small(y2 - y3);
    // d is twice the cross product of P1 - P2 and P2 - P3. Below tol the points count as
    // collinear, and the outputs keep radius 0 with the centre at P1.
    const double d = 2.0 * (dx12 * dy23 - dy12 * dx23);
    if (std::fabs(d) < tol) return 1;  // collinear
    // The squares are divided by d in advance, so the centre comes out directly. Example: (1,0),
    // (0,1), (-1,0) give d = 4, a12 = a23 = 0, centre (0,0) and r = 1.
    const double sx1 = zero_small(x1 * x1 / d), sy1 = zero_small(y1 * y1 / d);
    const double sx2 = zero_small(x2 * x2 / d), sy2 = zero_small(y2 * y2 / d);
    const double sx3 = zero_small(x3 * x3 / d), sy3 = zero_small(y3 * y3 / d);
    const double a12 = sx1 + sy1 - sx2 - sy2;
    const double a23 = sx2 + sy2 - sx3 - sy3;
    *cx = a12 * dy23 - a23 * dy12;
    *cy = a23 * dx12 - a12 * dx23;
    *r = std::hypot(x1 - *cx, y1 - *cy);
    return 0;
}

int geom_circle_through_3_points_3d(double x1, double y1, double z1, double x2, double y2,
                                    double z2, double x3, double y3, double z3, double* r,
                                    double* cx, double* cy, double* cz, PlaneFrame* frame) {
    // Point table and frame coordinates in the 1-based row layout.
    const double points[12] = {0, 0, 0, x1, y1, z1, x2, y2, z2, x3, y3, z3};
    const int numbers[4] = {0, 1, 2, 3};
    double local[12] = {};
    ogl2_plane_frame_from_points(3, numbers, points, local, frame, 0);
    // The plane's 2D coordinates are the frame's x and z.
    const double u1 = local[3], v1 = local[5];
    const double u2 = local[6], v2 = local[8];
    const double u3 = local[9], v3 = local[11];
    double r2 = 0.0, cu = u1, cv = v1;
    // The result code is dropped. Collinear points leave r2 = 0 and the centre at P1's plane
    // coordinates, which are then mapped back into space.
    geom_circle_through_3_points(u1, v1, u2, v2, u3, v3, &r2, &cu, &cv);
    *r = r2;
    ogl2_plane_point_to_world(cu, cv, cx, cy, cz, frame);
    return 0;
}

double geom_arc_sweep_deg(int direction, double sx, double sy, double ex, double ey, double cx,
                          double cy, double* start_angle, double* end_angle) {
    const double s = math_atan2_deg(sx - cx, sy - cy);
    double e = math_atan2_deg(ex - cx, ey - cy);
    // Example: s = 350 and e = 10 with direction +1 give e = 370 and a sweep of 20. With direction
    // -1, e stays 10 and the sweep is -340. Direction 0 leaves e as it is.
    if (direction > 0 && e < s) e += 360.0;
    if (direction < 0 && e > s) e -= 360.0;
    *start_angle = s;
    *end_angle = e;
    return e - s;
}

// ---- angles -----------------------------------------------------------------------

int geom_angle_between_lines_3d(const Point3* a1, const Point3* a2, const Point3* b1,
                                const Point3* b2, double* angle) {
    const Point3 a = sub3(*a2, *a1), b = sub3(*b2, *b1);
    const double la = std::sqrt(dot3(a, a)), lb = std::sqrt(dot3(b, b));
    if (la < tol || lb < tol) {
        *angle = 0.0;
        return 1;
    }
    *angle = math_acos_deg(clamp1(dot3(a, b) / (la * lb)));
    return 0;
}

double geom_face_angle(const double* face1, const double* face2) {
    double n1[3], n2[3];
    geom_triangle_normal(face1, &n1[0], &n1[1], &n1[2]);
    geom_triangle_normal(face2, &n2[0], &n2[1], &n2[2]);
    // Parallel normals give 180 and opposite normals give 0.
    return 180.0 - math_acos_deg(clamp1(n1[0] * n2[0] + n1[1] * n2[1] + n1[2] * n2[2]));
}

double vec_supplement_angle_deg(const double* a, const double* b) {
    return 180.0 - math_acos_deg(clamp1(a[0] * b[0] + a[1] * b[1] + a[2] * b[2]));
}

// ---- point sets and axes ---------------------------------------------------------

int geom_point_in_polygon_2d(double x, double y, const double* vertices, int n, int* on_edge) {
    return geom_point_in_polygon_ray(1, 1, 2, x, y, vertices, n, on_edge);
}

int geom_point_in_polygon_ray(int first, int x_column, int y_column, double x, double y,
                              const double* vertices, int n, int* on_edge) {
    *on_edge = 0;
    // A random target in the square 0..100, away from the point.
    double tx = 0.0, ty = 0.0;
    // The target is redrawn until it differs from the point, so the ray from (x, y) through (tx,
    // ty) always has a direction. Its random direction varies from call to call.
    do {
        tx = math_random15() / 32767.0 * 100.0;
        ty = math_random15() / 32767.0 * 100.0;
    } while (std::fabs(tx - x) < tol && std::fabs(ty - y) < tol);

    // With first 1 and columns 1 and 2, vertex 1 is read at indexes 3 and 4.
    auto vx = [&](int k) { return vertices[2 * k + x_column]; };
    auto vy = [&](int k) { return vertices[2 * k + y_column]; };
    int crossings = 0;
    for (int i = 0; i < n; ++i) {
        const int k = first + i;
        // The last edge closes back to vertex `first`.
        const int k1 = (i + 1 < n) ? k + 1 : first;
        const double xk = vx(k), yk = vy(k), xk1 = vx(k1), yk1 = vy(k1);
        const double den = (yk - yk1) * (tx - x) - (xk - xk1) * (ty - y);
        if (std::fabs(den) < 1e-12) continue;  // edge parallel to the ray
        // s places the crossing on the edge, which counts only within 0..1, and r places it along
        // the ray from the point. The ray is unbounded beyond the target.
        const double s = ((xk1 - x) * (ty - y) - (yk1 - y) * (tx - x)) / den;
        if (s < 0.0 || s > 1.0) continue;
        const double r = ((xk1 - x) * (yk - yk1) - (yk1 - y) * (xk - xk1)) / den;
        // A crossing at r ≈ 0 marks the point as on an edge. This does not change the parity
        // result.
        if (r > -1e-12 && r < tol) *on_edge = 1;
        if (r >= 1e-12) ++crossings;
    }
    // An odd number of crossings means inside.
    return crossings % 2;
}

void geom_bbox_reset(double* min_x, double* min_y, double* min_z, double* max_x, double* max_y,
                     double* max_z) {
    *min_x = *min_y = *min_z = DBL_MAX;
    *max_x = *max_y = *max_z = -DBL_MAX;
}

void geom_points_min_max(int n, const double* points, double* min_x, double* max_x, double* min_y,
                         double* max_y, double* min_z, double* max_z) {
    // In locals, not through the output pointers (which might alias the
    // points and would be read and written at every point), and without
    // branches; a value that is not finite is left out.
    double lo[3] = {DBL_MAX, DBL_MAX, DBL_MAX};
    double hi[3] = {-DBL_MAX, -DBL_MAX, -DBL_MAX};
    // The table is 1-based: point k is at 3k + 1 .. 3k + 3, so point 1 is at indexes 4 to 6. With
    // n ≤ 0 the outputs are DBL_MAX and -DBL_MAX, as after geom_bbox_reset.
    for (int k = 1; k <= n; ++k) {
        for (int a = 0; a < 3; ++a) {
            const double v = points[3 * k + 1 + a];
            const bool finite = std::isfinite(v);
            lo[a] = finite && v < lo[a] ? v : lo[a];
            hi[a] = finite && v > hi[a] ? v : hi[a];
        }
    }
    *min_x = lo[0];
    *min_y = lo[1];
    *min_z = lo[2];
    *max_x = hi[0];
    *max_y = hi[1];
    *max_z = hi[2];
}

void geom_quad_extent_2d(const double* points, double* min_x, double* max_x, double* min_y,
                         double* max_y) {
    *min_x = *max_x = points[0];
    *min_y = *max_y = points[1];
    // Unlike the other tables, these four points are zero-based: point k is at 2k and 2k + 1.
    for (int k = 1; k < 4; ++k) {
        *min_x = std::min(*min_x, points[2 * k]);
        *max_x = std::max(*max_x, points[2 * k]);
        *min_y = std::min(*min_y, points[2 * k + 1]);
        *max_y = std::max(*max_y, points[2 * k + 1]);
    }
}

int geom_flat_extent_axis(int* code, double min_x, double max_x, double min_y, double max_y,
                          double min_z, double max_z) {
    const double ex = std::max(max_x - min_x, 0.0);
    const double ey = std::max(max_y - min_y, 0.0);
    const double ez = std::max(max_z - min_z, 0.0);
    // h is 0.001 of the largest extent, lowered to 0.999 of the smallest when that lies above tol
    // and below h. Example: extents 100, 50, 0 give h = 0.1 and code 1. Extents 100, 50, 0.05 give
    // h = 0.04995, so no axis is flat and the code is 5.
    double h = 0.001 * std::max({ex, ey, ez});
    const double g = 0.999 * std::min({ex, ey, ez});
    if (g > tol && g < h) h = g;
    // x is tested first, then y, then z, so with two flat axes the earlier one decides.
    if (ex < h) {
        *code = 3;
    } else if (ey < h) {
        *code = 2;
    } else if (ez < h) {
        *code = 1;
    } else {
        *code = 5;
        return 0;
    }
    return 1;
}

void geom_plane_axes(int type, int* first, int* second, int* normal) {
    // Types ±2 take x and z, types ±3 take y and z, and every other type takes x and y. The normal
    // is the remaining axis: 6 - 1 - 3 = 2.
    if (type == 2 || type == -2) {
        *first = 1;
        *second = 3;
    } else if (type == 3 || type == -3) {
        *first = 2;
        *second = 3;
    } else {
        *first = 1;
        *second = 2;
    }
    *normal = 6 - *first - *second;
}
