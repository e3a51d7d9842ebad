// Clip planes, clipping and the convex hull (see view_clip.h).
#include "foundation/view_clip.h"

#include "foundation/degree_math.h"
#include "foundation/grow_array.h"
#include "foundation/renderer_records.h"

#include <cmath>

namespace {

// Cutoff for degenerate pieces: a clipped segment whose remaining fraction falls under it is
// rejected, and the hull's coincidence and orientation tests treat values within it (squared for
// distances) as zero.
constexpr double tol = geom_tolerance;

Point3 sub(const Point3& a, const Point3& b) {
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}
double dot(const Point3& a, const Point3& b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
Point3 cross(const Point3& a, const Point3& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
Point3 mix(const Point3& a, const Point3& b, double ta, double tb) {
    return {ta * a.x + tb * b.x, ta * a.y + tb * b.y, ta * a.z + tb * b.z};
}
// Signed value n . p + d: zero on the plane, at least 0 inside; nothing is normalised, so it
// scales with the normal's length.
double plane_value(const double* plane, const Point3& p) {
    return plane[0] * p.x + plane[1] * p.y + plane[2] * p.z + plane[3];
}

}  // namespace

double* geom_unit_box_clip_planes(double* planes) {
    // Rows (nx, ny, nz, d) with d = 1: (1, 0, 0, 1) keeps x + 1 >= 0, (-1, 0, 0, 1) keeps 1 - x >=
    // 0, and likewise for y and z.
    static const double unit[24] = {1, 0,  0, 1, -1, 0, 0, 1, 0, 1, 0,  1,
                                    0, -1, 0, 1, 0,  0, 1, 1, 0, 0, -1, 1};
    for (int i = 0; i < 24; ++i) planes[i] = unit[i];
    return planes;
}

void geom_frustum_planes_prepare(int n, double* box_planes, const double* planes) {
    for (int i = 0; i < n; ++i) {
        // The plane (2, -3, 0, 5) becomes (0, -3, 0, 2, 0, 0, 5): -3 pairs with the box minimum in
        // y, 2 with the maximum in x.
        const double* p = planes + 4 * i;
        double* b = box_planes + 7 * i;
        for (int a = 0; a < 3; ++a) {
            b[a] = p[a] < 0.0 ? p[a] : 0.0;
            b[3 + a] = p[a] < 0.0 ? 0.0 : p[a];
        }
        b[6] = p[3];
    }
}

int geom_clip_segment_planes(int n, const double* planes, Point3* p1, Point3* p2, double* a1,
                             double* a2) {
    for (int i = 0; i < n; ++i) {
        const double* pl = planes + 4 * i;
        // Later planes see the ends as earlier planes moved them, and a rejection skips the
        // remaining planes.
        const double m = plane_value(pl, *p1);
        const double e = plane_value(pl, *p2);
        if (m < 0.0) {
            if (e < 0.0) return 0;
            // o is the fraction from P1 to the crossing and t the part left inside: m = -1, e = 3
            // gives o = 0.25, t = 0.75, so P1 moves to 0.75 P1 + 0.25 P2. A remainder under tol
            // counts as outside.
            const double o = m / (m - e), t = 1.0 - o;
            if (t < tol) return 0;
            *p1 = mix(*p1, *p2, t, o);
            // a2 is read whenever a1 is given, so both must be non-null together; the value moves
            // with the same weights as the end.
            if (a1) *a1 = t * *a1 + o * *a2;
        } else if (e < 0.0) {
            const double o = m / (m - e), t = 1.0 - o;
            // Here o is the inside fraction measured from P1, and P2 moves back to the crossing.
            if (o < tol) return 0;
            *p2 = mix(*p1, *p2, t, o);
            if (a1) *a2 = t * *a1 + o * *a2;
        }
    }
    return 1;
}

int geom_triangle_plane_cut(Point3* p, Point3* q, const Point3* v0, const Point3* v1,
                            const Point3* v2, const double* plane) {
    const Point3* v[3] = {v0, v1, v2};
    double d[3];
    bool below[3];
    // A vertex exactly on the plane counts as not below.
    for (int i = 0; i < 3; ++i) {
        d[i] = plane_value(plane, *v[i]);
        below[i] = d[i] < 0.0;
    }
    for (int i = 0; i < 3; ++i) {
        const int j = (i + 1) % 3, k = (i + 2) % 3;
        // Vertex i is the one alone on its side: it differs from j while j and k agree. When all
        // three are on one side, every i is skipped and 0 is returned.
        if (below[i] == below[j] || below[j] != below[k]) continue;
        // d = (-1, 1, 3) picks i = 0, with e = -1 / -2 = 0.5 along v0-v1 and u = -1 / -4 = 0.25
        // along v0-v2.
        const double e = d[i] / (d[i] - d[j]);
        const double u = d[i] / (d[i] - d[k]);
        *p = mix(*v[i], *v[j], 1.0 - e, e);
        *q = mix(*v[i], *v[k], 1.0 - u, u);
        return 1;
    }
    return 0;
}

int geom_convex_hull(int* out_count, int* out, int n, const int* numbers, const Point3* normal,
                     const Point3* points) {
    // n shrinks to the count before the first negative number. Numbers index points directly, as
    // points[numbers[i]].
    for (int i = 1; i <= n; ++i) {
        if (numbers[i] < 0) {
            n = i - 1;
            break;
        }
    }
    // An n of 0 or less gives out_count 0.
    if (n <= 3) {
        for (int i = 1; i <= n; ++i) out[i] = numbers[i];
        *out_count = n < 0 ? 0 : n;
        return 1;
    }
    const Point3& nv = *normal;
    auto pt = [&](int number) -> const Point3& { return points[number]; };
    auto orient = [&](const Point3& p, const Point3& q, const Point3& r) {
        return dot(nv, cross(sub(q, p), sub(r, p)));
    };
    auto dist2 = [](const Point3& a, const Point3& b) {
        const Point3 d = sub(a, b);
        return dot(d, d);
    };

    // Opening: the first vertex, then the first one away from it.
    const int first = numbers[1];
    // Vertices coinciding with the first are skipped; if all coincide, the hull is that one vertex
    // and 0 is returned.
    int i = 2;
    while (i <= n && dist2(pt(numbers[i]), pt(first)) <= tol * tol) ++i;
    if (i > n) {
        out[1] = first;
        *out_count = 1;
        return 0;
    }
    int second = numbers[i++];
    // Until a vertex leaves the line first-second.
    for (; i <= n; ++i) {
        const int cand = numbers[i];
        if (dist2(pt(cand), pt(second)) <= tol * tol) continue;
        const double o = 0.5 * orient(pt(first), pt(second), pt(cand));
        if (o > tol) {
            out[1] = first, out[2] = second, out[3] = cand;
            break;
        }
        if (o < -tol) {
            out[1] = second, out[2] = first, out[3] = cand;
            break;
        }
        if (dist2(pt(cand), pt(first)) > dist2(pt(second), pt(first))) second = cand;
    }
    if (i > n) {
        out[1] = first;
        out[2] = second;
        *out_count = 2;
        return 0;
    }
    // The break left i on the third vertex, so step past it.
    ++i;

    // The hull as a circular deque in slots 1..n: bottom c, top d.
    auto up = [n](int k) { return k == n ? 1 : k + 1; };
    auto down = [n](int k) { return k == 1 ? n : k - 1; };
    auto size = [n](int c, int d) { return d >= c ? d - c + 1 : n + d - c + 1; };
    int c = 1, d = 3;
    for (; i <= n; ++i) {
        const int pn = numbers[i];
        const Point3& p = pt(pn);
        bool marked = false;
        // Across the closing edge (top to bottom)?
        {
            const Point3& top = pt(out[d]);
            const Point3& bottom = pt(out[c]);
            // s > 0 when p lies right of the closing edge top -> bottom, which is outside the
            // counter-clockwise hull. When s is near zero, p counts as outside only if it lies
            // beyond an end of that edge (negative dot product).
            const double s = dot(nv, cross(sub(p, top), sub(bottom, p)));
            if (s > tol || (std::fabs(s) <= tol && dot(sub(bottom, p), sub(p, top)) < -tol)) {
                while (size(c, d) > 1 && orient(pt(out[c]), pt(out[up(c)]), p) <= tol) c = up(c);
                marked = true;
            }
        }
        // Across the top edge (below top to top)?
        if (size(c, d) >= 2) {
            const Point3& top = pt(out[d]);
            const Point3& prev = pt(out[down(d)]);
            const double s = dot(nv, cross(sub(p, prev), sub(top, p)));
            if (s > tol || (std::fabs(s) <= tol && dot(sub(top, p), sub(p, prev)) < -tol)) {
                if (!marked) {
                    // The top stays in the hull: it moves below the bottom.
                    c = down(c);
                    out[c] = out[d];
                    marked = true;
                }
                // Top vertices hidden by p are dropped from the top end; p is then pushed as the
                // new top.
                d = down(d);
                while (d != c && orient(pt(out[down(d)]), pt(out[d]), p) <= tol) d = down(d);
            }
        }
        if (marked) {
            d = up(d);
            out[d] = pn;
        }
    }
    *out_count = size(c, d);
    // Rotating the n slots left by c - 1 brings the bottom to out[1], so the hull reads in order
    // from there.
    array_rotate_left(out + 1, n, sizeof(int), c - 1);
    return 0;
}
