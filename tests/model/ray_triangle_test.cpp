// The watertight ray-triangle test and the back-face test on triangles of
// the Document, whose points are made through the model's API.
#include "model/geometry_tables.h"
#include "model/ray_triangle.h"

#include "tests/model/model_fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <array>

namespace KV_FILE_ID {
using namespace kvtest;

// This is the tolerance for t and the weights in the exact cases.
constexpr double kEps = 1e-9;

// add answers the new point's number. hits passes the triangle's point numbers and copies t and
// both weights out only where a pointer is given.
class RayTriangle : public ModelTest {
protected:
    int add(double x, double y, double z) { return doc_add_point_xyz(d.doc, 0, x, y, z); }
    int hits(const int* tri, const double* o, const double* dir, double* t = nullptr,
             double* w1 = nullptr, double* w2 = nullptr) {
        double tt, a, b;
        const int r = geom_ray_hits_triangle(*d, 0, tri, o, dir, &tt, &a, &b);
        if (t) *t = tt;
        if (w1) *w1 = a;
        if (w2) *w2 = b;
        return r;
    }
};

// Both sides of the triangle hit, and t counts in lengths of dir: from z = 2 along (-2, 0, -4) the
// plane is met at t = 0.5, at (0.2, 0.2). An origin in the plane hits at t = 0, a plane behind the
// origin (t = -1) misses, and a zero direction misses.
TEST_F(RayTriangle, HitsFromEitherSideAndMissesBehind) {
    const int tri[3] = {add(0, 0, 0), add(1, 0, 0), add(0, 1, 0)};
    struct Case {
        const char* id;
        double o[3], dir[3];
        int result;
        double t;
    };
    const Case cases[] = {
        {"from above", {0.2, 0.2, 1}, {0, 0, -1}, 1, 1},
        {"from below", {0.2, 0.2, -2}, {0, 0, 1}, 1, 2},
        {"slanted, long direction", {1.2, 0.2, 2}, {-2, 0, -4}, 1, 0.5},
        {"origin inside, in the plane", {0.2, 0.2, 0}, {0, 0, 1}, 1, 0},
        {"triangle behind the origin", {0.2, 0.2, 1}, {0, 0, 1}, 0, 0},
        {"beside the triangle", {0.8, 0.8, 1}, {0, 0, -1}, 0, 0},
        {"parallel to the plane", {-1, 0.2, 0.5}, {1, 0, 0}, 0, 0},
        {"no direction", {0.2, 0.2, 1}, {0, 0, 0}, 0, 0},
    };
    for (const Case& c : cases) {
        double t = -1, w1 = -1, w2 = -1;
        ASSERT_EQ(hits(tri, c.o, c.dir, &t, &w1, &w2), c.result) << c.id;
        if (c.result) {
            EXPECT_NEAR(t, c.t, kEps) << c.id;
        }
    }
    double t, w1, w2;
    const double o[3] = {0.2, 0.3, 1}, dir[3] = {0, 0, -1};
    // At (0.2, 0.3) the weight of (0, 0, 0) is 1 - 0.2 - 0.3 = 0.5, and that of (1, 0, 0) is the x
    // value 0.2. The third point takes the rest.
    ASSERT_EQ(hits(tri, o, dir, &t, &w1, &w2), 1);
    EXPECT_NEAR(w1, 0.5, kEps);  // weight of (0, 0, 0)
    EXPECT_NEAR(w2, 0.2, kEps);  // weight of (1, 0, 0)

    // For this vertex order (1, 0, 0) × (0, 1, 0) is +z. The direction against it counts as behind
    // and answers 1; the one along it answers 0.
    const Point3 down{0, 0, -1}, up{0, 0, 1};
    EXPECT_EQ(geom_direction_behind_triangle(*d, 0, tri, &down), 1);
    EXPECT_EQ(geom_direction_behind_triangle(*d, 0, tri, &up), 0);
}

TEST_F(RayTriangle, SharedEdgesAndVerticesLeakNoRay) {
    // A fan of six triangles about a centre, tilted out of the axis planes so
    // that the rays' dominant axis does not simplify the arithmetic.
    auto tilt = [](double x, double y) {
        // The fan is mapped by a linear map plus a shift of 5 in z, so its vertices and edges lie
        // in a slanted plane.
        return std::array<double, 3>{x * 0.9 + 0.1 * y, y * 0.8 - 0.3 * x, 0.37 * x - 0.21 * y + 5};
    };
    const auto c0 = tilt(0.1234567, -0.7654321);
    const int centre = add(c0[0], c0[1], c0[2]);
    int rim[6];
    for (int k = 0; k < 6; ++k) {
        // The 0.1 offset keeps the rim points off the axes.
        const double a = 2 * M_PI * k / 6 + 0.1;
        const auto p = tilt(0.1234567 + 1.7 * std::cos(a), -0.7654321 + 1.3 * std::sin(a));
        rim[k] = add(p[0], p[1], p[2]);
    }
    int tris[6][3];
    for (int k = 0; k < 6; ++k) {
        tris[k][0] = centre;
        tris[k][1] = rim[k];
        tris[k][2] = rim[(k + 1) % 6];
    }
    // Fixed seeds keep the random rays the same on every run.
    std::mt19937 rng(99);
    std::uniform_real_distribution<double> u(-1, 1);
    auto count_hits = [&](const double* target) {
        // Lowering the z part by 0.5 tilts most rays downward. The origin lies three direction
        // lengths back, so the target is met at t = 3.
        double dir[3] = {u(rng), u(rng), u(rng) - 0.5};
        const double o[3] = {target[0] - 3 * dir[0], target[1] - 3 * dir[1],
                             target[2] - 3 * dir[2]};
        int n = 0;
        for (auto& t : tris) n += hits(t, o, dir);
        return n;
    };
    for (int trial = 0; trial < 200; ++trial) {
        // A ray through a shared vertex or edge may be counted by more than one triangle. It must
        // be counted by at least one, so no ray slips between them.
        ASSERT_GE(count_hits(c0.data()), 1) << "through the shared vertex, trial " << trial;
        // A point on a shared edge centre-rim[k].
        const int k = trial % 6;
        double p[3];
        doc_point(*d, 0, rim[k], &p[0], &p[1], &p[2]);
        // s runs from 1/19 to 17/19, so the point lies strictly between the centre and the rim.
        const double s = (trial % 17 + 1) / 19.0;
        const double on_edge[3] = {c0[0] + s * (p[0] - c0[0]), c0[1] + s * (p[1] - c0[1]),
                                   c0[2] + s * (p[2] - c0[2])};
        ASSERT_GE(count_hits(on_edge), 1) << "through a shared edge, trial " << trial;
    }
}

// Reference: intersection with the plane and barycentric coordinates in
// long double. Returns -1 when the hit lies too close to an edge to judge.
int reference_hit(const long double* a, const long double* b, const long double* c,
                  const long double* o, const long double* dir, long double* t_out) {
    long double e1[3], e2[3], n[3], w[3];
    for (int i = 0; i < 3; ++i) e1[i] = b[i] - a[i], e2[i] = c[i] - a[i];
    n[0] = e1[1] * e2[2] - e1[2] * e2[1];
    n[1] = e1[2] * e2[0] - e1[0] * e2[2];
    n[2] = e1[0] * e2[1] - e1[1] * e2[0];
    // n = e1 × e2 is the normal, and dn is its dot product with the direction.
    const long double dn = n[0] * dir[0] + n[1] * dir[1] + n[2] * dir[2];
    const long double nn = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
    const long double dl = std::sqrt(dir[0] * dir[0] + dir[1] * dir[1] + dir[2] * dir[2]);
    // The ray is skipped when the sine of its angle to the plane is below 1e-6.
    if (std::fabs(dn) < 1e-6L * nn * dl) return -1;  // grazing
    for (int i = 0; i < 3; ++i) w[i] = a[i] - o[i];
    // This t solves n·(o + t·dir - a) = 0.
    const long double t = (n[0] * w[0] + n[1] * w[1] + n[2] * w[2]) / dn;
    long double h[3];
    for (int i = 0; i < 3; ++i) h[i] = o[i] + t * dir[i] - a[i];
    // Barycentric weights of B and C.
    const long double d11 = e1[0] * e1[0] + e1[1] * e1[1] + e1[2] * e1[2];
    const long double d12 = e1[0] * e2[0] + e1[1] * e2[1] + e1[2] * e2[2];
    const long double d22 = e2[0] * e2[0] + e2[1] * e2[1] + e2[2] * e2[2];
    const long double h1 = h[0] * e1[0] + h[1] * e1[1] + h[2] * e1[2];
    const long double h2 = h[0] * e2[0] + h[1] * e2[1] + h[2] * e2[2];
    // The weights of B and C solve the Gram system [d11 d12; d12 d22] [wb wc] = [h1 h2] by
    // Cramer's rule.
    const long double den = d11 * d22 - d12 * d12;
    const long double wb = (d22 * h1 - d12 * h2) / den;
    const long double wc = (d11 * h2 - d12 * h1) / den;
    const long double wa = 1 - wb - wc;
    const long double margin = 1e-7L;
    // Hits within 1e-7 of an edge or of t = 0 are left undecided, since double arithmetic could
    // place them either way.
    if (std::fabs(wa) < margin || std::fabs(wb) < margin || std::fabs(wc) < margin ||
        std::fabs(t) < margin)
        return -1;
    *t_out = t;
    // Only hits strictly inside the triangle and strictly ahead of the origin count.
    return (wa > 0 && wb > 0 && wc > 0 && t > 0) ? 1 : 0;
}

// Each iteration adds three points, so the table ends with 30000 points. Triangles lie in [-1,
// 1]^3 and origins in [-3, 3]^3.
TEST_F(RayTriangle, AgreesWithABruteForceReference) {
    std::mt19937 rng(4242);
    std::uniform_real_distribution<double> u(-1, 1);
    int compared = 0, hit_count = 0;
    for (int i = 0; i < 10000; ++i) {
        double p[3][3];
        int tri[3];
        for (int v = 0; v < 3; ++v) {
            for (double& x : p[v]) x = u(rng);
            tri[v] = add(p[v][0], p[v][1], p[v][2]);
        }
        // Aim near the triangle's centroid so that about half the rays hit.
        const double o[3] = {3 * u(rng), 3 * u(rng), 3 * u(rng)};
        double dir[3];
        for (int k = 0; k < 3; ++k) {
            const double aim = (p[0][k] + p[1][k] + p[2][k]) / 3 + 0.6 * u(rng);
            // Every third ray is reversed to point away from the triangle, so misses behind the
            // origin are compared as well.
            dir[k] = (aim - o[k]) * (i % 3 == 0 ? -1 : 1);  // some point away
        }
        long double la[3], lb[3], lc[3], lo[3], ld[3], t_ref = 0;
        for (int k = 0; k < 3; ++k)
            la[k] = p[0][k], lb[k] = p[1][k], lc[k] = p[2][k], lo[k] = o[k], ld[k] = dir[k];
        const int ref = reference_hit(la, lb, lc, lo, ld, &t_ref);
        // Cases the reference cannot decide are not compared.
        if (ref < 0) continue;
        double t = 0, w1 = 0, w2 = 0;
        const int got = hits(tri, o, dir, &t, &w1, &w2);
        ASSERT_EQ(got, ref) << "ray " << i;
        ++compared;
        if (got == 1) {
            ++hit_count;
            EXPECT_NEAR(t, static_cast<double>(t_ref), 1e-6 * (1 + std::fabs(t)));
            // The weights rebuild the hit point.
            for (int k = 0; k < 3; ++k) {
                // w1 weighs the first point and w2 the second, as in the exact case, and together
                // they must rebuild o + t·dir.
                const double h = w1 * p[0][k] + w2 * p[1][k] + (1 - w1 - w2) * p[2][k];
                EXPECT_NEAR(h, o[k] + t * dir[k], 1e-6);
            }
        }
    }
    // More than 9000 compared means skips stay rare, and more than 1000 hits means both outcomes
    // are exercised.
    EXPECT_GT(compared, 9000);
    EXPECT_GT(hit_count, 1000);
}

}  // namespace KV_FILE_ID
