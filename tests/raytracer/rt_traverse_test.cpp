// Rays through the scene: the hierarchy against brute force on random
// soups, watertightness on the shared edges of a grid far from the origin,
// both sides of a triangle, axis-parallel rays, the ground plane, occlusion
// with a filter, new rays leaving their surface, shadow rays ending on it,
// and hit derivatives against neighbouring rays.
#include "raytracer/rt_traverse.h"

#include <gtest/gtest.h>

#include <array>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "raytracer/rt_scene.h"

namespace KV_FILE_ID {

using Tri = std::array<std::array<float, 3>, 3>;

// A scene made straight from a soup, with a stack sized for it.
struct Soup {
    RtScene scene{};
    std::vector<RtStackEntry> stack;
    std::vector<int32_t> order;
    explicit Soup(const std::vector<Tri>& tris, bool ground = false,
                  const std::vector<int>& parts = {}) {
        std::vector<int32_t> p(tris.size());
        for (size_t i = 0; i < tris.size(); ++i) p[i] = parts.empty() ? 1 : parts[i];
        order.resize(tris.size() + 1);
        const auto* corners = reinterpret_cast<const float(*)[3][3]>(tris.data());
        EXPECT_EQ(rt_scene_build_hierarchy(&scene, static_cast<int>(tris.size()), corners, p.data(),
                                           1, order.data(), nullptr),
                  0);
        if (ground) rt_scene_add_ground_plane(&scene, nullptr);
        stack.resize(scene.node_count + 1);
    }
    ~Soup() { rt_scene_free(&scene); }
    // Hierarchy position of input triangle i (0-based).
    int position(int i) const {
        for (size_t k = 1; k < order.size(); ++k)
            if (order[k] == i + 1) return static_cast<int>(k);
        return 0;
    }
};

RtRay make_ray(const double o[3], const double d[3], float max_distance = FLT_MAX) {
    RtRay r{};
    const double len = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
    for (int k = 0; k < 3; ++k) {
        r.origin[k] = static_cast<float>(o[k]);
        r.direction[k] = static_cast<float>(d[k] / len);
        r.throughput[k] = 1.0f;
    }
    r.max_distance = max_distance;
    return r;
}

RtRay ray_towards(const double o[3], const double target[3], float max_distance = FLT_MAX) {
    const double d[3] = {target[0] - o[0], target[1] - o[1], target[2] - o[2]};
    return make_ray(o, d, max_distance);
}

// Closest hit by testing every triangle.
int brute_force(const RtScene& s, const RtRay& ray, float* t_out) {
    RtRayFrame f;
    rt_ray_frame(&f, &ray);
    float best = ray.max_distance;
    int prim = 0;
    for (int k = 1; k <= s.triangle_count; ++k) {
        float t, w[3];
        if (rt_triangle_test(&t, w, &s.triangles[k], &f) && t < best) {
            best = t;
            prim = k;
        }
    }
    *t_out = best;
    return prim;
}

TEST(RtTraverse, ClosestHitEqualsBruteForce) {
    std::mt19937 rng(42);
    std::uniform_real_distribution<double> u(-100.0, 100.0), small(-6.0, 6.0), unit(-1.0, 1.0);
    for (int n : {1, 2, 3, 17, 100, 1000, 10000}) {
        SCOPED_TRACE(n);
        std::vector<Tri> tris(n);
        for (Tri& t : tris) {
            const double c[3] = {u(rng), u(rng), u(rng)};
            for (auto& corner : t)
                for (int k = 0; k < 3; ++k) corner[k] = static_cast<float>(c[k] + small(rng));
        }
        Soup soup(tris);
        int hits = 0;
        for (int r = 0; r < 400; ++r) {
            const double o[3] = {u(rng) * 1.5, u(rng) * 1.5, u(rng) * 1.5};
            RtRay ray;
            if (r % 2) {
                // Aimed at a triangle's centre, so that most rays hit.
                const Tri& t = tris[rng() % n];
                const double c[3] = {(t[0][0] + t[1][0] + t[2][0]) / 3.0,
                                     (t[0][1] + t[1][1] + t[2][1]) / 3.0,
                                     (t[0][2] + t[1][2] + t[2][2]) / 3.0};
                ray = ray_towards(o, c);
            } else {
                const double d[3] = {unit(rng), unit(rng), unit(rng)};
                ray = make_ray(o, d, r % 3 ? FLT_MAX : 80.0f);
            }
            RtHit hit{};
            const int got = rt_intersect_closest(&hit, &ray, soup.stack.data(), &soup.scene);
            float t_ref;
            const int want = brute_force(soup.scene, ray, &t_ref);
            ASSERT_EQ(got != 0, want != 0) << "ray " << r;
            if (!want) continue;
            ++hits;
            ASSERT_NEAR(hit.t, t_ref, 1e-5 * std::fabs(t_ref)) << "ray " << r;
            if (got != want) {
                // Another primitive only at the same distance.
                float t_got, w[3];
                RtRayFrame f;
                rt_ray_frame(&f, &ray);
                ASSERT_TRUE(rt_triangle_test(&t_got, w, &soup.scene.triangles[got], &f));
                ASSERT_EQ(t_got, t_ref);
            }
            EXPECT_NEAR(hit.weights[0] + hit.weights[1] + hit.weights[2], 1.0f, 1e-5);
        }
        EXPECT_GT(hits, 100);
    }
}

TEST(RtTraverse, SharedEdgesAndVerticesNeverLeak) {
    // A tilted grid of 8 x 8 quads cut into triangles, near the origin and
    // 10^4 away; rays aimed exactly at its vertices and at points of its
    // edges, from all around.
    for (double offset : {0.0, 1e4}) {
        SCOPED_TRACE(offset);
        const int n = 8;
        auto vertex = [&](double i, double j) {
            return std::array<double, 3>{offset + i, offset + j, 0.3 * i + 0.2 * j};
        };
        auto corner = [&](int i, int j) {
            const auto v = vertex(i, j);
            return std::array<float, 3>{static_cast<float>(v[0]), static_cast<float>(v[1]),
                                        static_cast<float>(v[2])};
        };
        std::vector<Tri> tris;
        for (int j = 0; j < n; ++j)
            for (int i = 0; i < n; ++i) {
                tris.push_back({corner(i, j), corner(i + 1, j), corner(i + 1, j + 1)});
                tris.push_back({corner(i, j), corner(i + 1, j + 1), corner(i, j + 1)});
            }
        Soup soup(tris);
        std::mt19937 rng(9);
        std::uniform_real_distribution<double> unit(-1.0, 1.0), dist(5.0, 60.0);
        int rays = 0;
        for (int j = 1; j < n; ++j) {
            for (int i = 1; i < n; ++i) {
                // The vertex, and points on the edges around it: along x,
                // along y and along the diagonal.
                const double targets[][2] = {{0, 0},       {0.5, 0}, {0, 0.5}, {0.5, 0.5},
                                             {0.25, 0.25}, {0.3, 0}, {0, 0.7}};
                for (const auto& t : targets) {
                    const auto p = vertex(i + t[0], j + t[1]);
                    for (int k = 0; k < 6; ++k) {
                        double d[3] = {unit(rng), unit(rng), unit(rng)};
                        const double len = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
                        const double r = dist(rng);
                        const double o[3] = {p[0] + d[0] / len * r, p[1] + d[1] / len * r,
                                             p[2] + d[2] / len * r};
                        const RtRay ray = ray_towards(o, p.data());
                        RtHit hit{};
                        ASSERT_NE(rt_intersect_closest(&hit, &ray, soup.stack.data(), &soup.scene),
                                  0)
                            << i << "," << j << " target " << t[0] << "," << t[1];
                        ASSERT_NE(rt_intersect_any(&ray, soup.stack.data(), &soup.scene, nullptr,
                                                   nullptr),
                                  0);
                        ++rays;
                    }
                }
            }
        }
        EXPECT_EQ(rays, 49 * 7 * 6);
    }
}

TEST(RtTraverse, BothSidesHitWithTheSameDistance) {
    const std::vector<Tri> tris = {{{{0, 0, 0}, {4, 0, 0}, {0, 4, 0}}}};
    Soup soup(tris);
    const double target[3] = {1, 1, 0};
    const double above[3] = {1.5, 0.5, 3}, below[3] = {0.5, 1.5, -3};
    RtHit front{}, back{};
    RtRay down = ray_towards(above, target), up = ray_towards(below, target);
    ASSERT_EQ(rt_intersect_closest(&front, &down, soup.stack.data(), &soup.scene), 1);
    ASSERT_EQ(rt_intersect_closest(&back, &up, soup.stack.data(), &soup.scene), 1);
    EXPECT_FLOAT_EQ(front.t, back.t);
    rt_hit_complete(&front, &down, &soup.scene);
    rt_hit_complete(&back, &up, &soup.scene);
    EXPECT_GT(front.incidence, 0.0f);
    EXPECT_LT(back.incidence, 0.0f);
    EXPECT_NEAR(front.incidence, -back.incidence, 1e-6);
    for (int k = 0; k < 3; ++k) {
        EXPECT_NEAR(front.point[k], target[k], 1e-5);
        EXPECT_NEAR(back.point[k], target[k], 1e-5);
    }
    // Weights of corners 0, 1, 2 at (1, 1).
    EXPECT_NEAR(front.weights[0], 0.5f, 1e-6);
    EXPECT_NEAR(front.weights[1], 0.25f, 1e-6);
    EXPECT_NEAR(front.weights[2], 0.25f, 1e-6);
}

TEST(RtTraverse, AxisParallelRaysHitWithoutNaN) {
    // A box of 12 triangles around (0, 0, 0) and size 2, as a board is
    // triangulated.
    const float a = -1, b = 1;
    const std::array<float, 3> p[8] = {{a, a, a}, {b, a, a}, {b, b, a}, {a, b, a},
                                       {a, a, b}, {b, a, b}, {b, b, b}, {a, b, b}};
    const int faces[6][4] = {{0, 3, 2, 1}, {4, 5, 6, 7}, {0, 1, 5, 4},
                             {1, 2, 6, 5}, {2, 3, 7, 6}, {3, 0, 4, 7}};
    std::vector<Tri> tris;
    for (const auto& f : faces) {
        tris.push_back({p[f[0]], p[f[1]], p[f[2]]});
        tris.push_back({p[f[0]], p[f[2]], p[f[3]]});
    }
    Soup soup(tris);
    // Along each axis both ways, through the middle, an edge and a corner.
    const double hits_at[][2] = {{0, 0}, {1, 0}, {1, 1}, {0.3, -0.6}};
    for (int axis = 0; axis < 3; ++axis) {
        for (double sign : {-1.0, 1.0}) {
            for (const auto& h : hits_at) {
                double o[3], d[3] = {0, 0, 0};
                o[axis] = -5 * sign;
                o[(axis + 1) % 3] = h[0];
                o[(axis + 2) % 3] = h[1];
                d[axis] = sign;
                RtRay ray = make_ray(o, d);
                ray.direction_dx[(axis + 1) % 3] = 0.01f;
                RtHit hit{};
                ASSERT_NE(rt_intersect_closest(&hit, &ray, soup.stack.data(), &soup.scene), 0)
                    << axis << " " << sign << " " << h[0] << "," << h[1];
                EXPECT_FLOAT_EQ(hit.t, 4.0f);
                rt_hit_complete(&hit, &ray, &soup.scene);
                const float* values[] = {hit.weights,    hit.point,    hit.weights_dx,
                                         hit.weights_dy, hit.point_dx, hit.point_dy};
                for (const float* v : values)
                    for (int k = 0; k < 3; ++k) ASSERT_TRUE(std::isfinite(v[k]));
                EXPECT_TRUE(std::isfinite(hit.incidence));
            }
        }
    }
}

TEST(RtTraverse, GroundPlane) {
    // One triangle far off to the side, and the ground plane.
    const std::vector<Tri> tris = {{{{100, 100, 5}, {101, 100, 5}, {100, 101, 5}}}};
    Soup soup(tris, true);
    const RtScene& s = soup.scene;
    ASSERT_EQ(s.plane_slot, 2);
    const struct {
        const char* name;
        double o[3];
        double d[3];
        float t;  // 0: no hit
    } cases[] = {
        {"on the plane, down", {1, 2, 0}, {0, 0, -1}, 0},
        {"on the plane, up", {1, 2, 0}, {0.3, 0, 1}, 0},
        {"on the plane, along", {1, 2, 0}, {1, 0, 0}, 0},
        {"above, away", {1, 2, 5}, {0, 0.6, 0.8}, 0},
        {"above, level", {1, 2, 5}, {1, 0, 0}, 0},
        {"above, down", {1, 2, 5}, {0, 0, -1}, 5},
        {"above, slanted", {1, 2, 6}, {0, 0.6, -0.8}, 7.5},
        {"below, up", {1, 2, -2}, {0, 0, 1}, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const RtRay ray = make_ray(c.o, c.d);
        RtHit hit{};
        const int got = rt_intersect_closest(&hit, &ray, soup.stack.data(), &s);
        if (c.t == 0) {
            EXPECT_EQ(got, 0);
            continue;
        }
        ASSERT_EQ(got, s.plane_slot);
        EXPECT_FLOAT_EQ(hit.t, c.t);
        rt_hit_complete(&hit, &ray, &s);
        for (int k = 0; k < 3; ++k)
            EXPECT_NEAR(hit.point[k], c.o[k] + c.t * ray.direction[k], 1e-5);
        // A shorter ray stops before it.
        RtRay shorter = ray;
        shorter.max_distance = c.t * 0.99f;
        EXPECT_EQ(rt_intersect_ground(&shorter, nullptr, shorter.max_distance, &s), 0);
    }
    // A shadow ray that ends on the plane is not occluded by it.
    const double light[3] = {3, -2, 10}, on_plane[3] = {0.5, 0.25, 0};
    RtRay shadow = ray_towards(light, on_plane);
    RtHit hit{};
    ASSERT_EQ(rt_intersect_closest(&hit, &shadow, soup.stack.data(), &s), s.plane_slot);
    rt_hit_complete(&hit, &shadow, &s);
    RtRay again = shadow;
    rt_shadow_ray_setup(&again, &hit, &s);
    EXPECT_NEAR(again.max_distance, hit.t, 1e-5);
    EXPECT_EQ(rt_intersect_any(&again, soup.stack.data(), &s, nullptr, nullptr), 0);
    again.max_distance *= 1.01f;
    EXPECT_EQ(rt_intersect_any(&again, soup.stack.data(), &s, nullptr, nullptr), s.plane_slot);
}

struct FilterData {
    int transparent;
    int asked;
};

int let_glass_pass(int32_t primitive, void* data) {
    auto* f = static_cast<FilterData*>(data);
    ++f->asked;
    return primitive == f->transparent ? 1 : 0;
}

TEST(RtTraverse, OcclusionFilterLetsTransparentOccludersPass) {
    // Glass at z = 5 and a wall at z = 2 between a light at z = 10 and the
    // point at z = 0.
    const std::vector<Tri> tris = {{{{-5, -5, 5}, {5, -5, 5}, {0, 5, 5}}},
                                   {{{-5, -5, 2}, {5, -5, 2}, {0, 5, 2}}}};
    Soup soup(tris, false, {7, 8});
    const int glass = soup.position(0), wall = soup.position(1);
    FilterData data{glass, 0};
    const double light[3] = {0, 0, 10}, point[3] = {0, 0, 0};
    RtRay past_wall = ray_towards(light, point, 10.0f);
    EXPECT_EQ(rt_intersect_any(&past_wall, soup.stack.data(), &soup.scene, let_glass_pass, &data),
              wall);
    RtRay before_wall = ray_towards(light, point, 6.0f);
    data.asked = 0;
    EXPECT_EQ(rt_intersect_any(&before_wall, soup.stack.data(), &soup.scene, let_glass_pass, &data),
              0);
    EXPECT_EQ(data.asked, 1);
    EXPECT_EQ(rt_intersect_any(&before_wall, soup.stack.data(), &soup.scene, nullptr, nullptr),
              glass);
    // The ignore rule skips the first triangle of the part met from the
    // ignored side, once.
    RtRay ignoring = past_wall;
    ignoring.ignore_part = 8;
    ignoring.ignore_cosine = 1.0f;  // skip triangles facing against the ray
    EXPECT_EQ(rt_intersect_any(&ignoring, soup.stack.data(), &soup.scene, let_glass_pass, &data),
              0);
    RtHit hit{};
    EXPECT_EQ(rt_intersect_closest(&hit, &ignoring, soup.stack.data(), &soup.scene), glass);
}

TEST(RtTraverse, SpawnedRaysLeaveTheirTriangleFarFromTheOrigin) {
    const double base = 1e5;
    const std::vector<Tri> tris = {{{{float(base), float(base), float(base)},
                                     {float(base + 40), float(base + 3), float(base + 1)},
                                     {float(base + 5), float(base + 30), float(base - 2)}}}};
    Soup soup(tris);
    std::mt19937 rng(3);
    std::uniform_real_distribution<double> u(0.05, 0.45), unit(-1.0, 1.0);
    const RtTriangleInfo& info = soup.scene.infos[1];
    int rays = 0;
    for (int i = 0; i < 300; ++i) {
        // A point inside the triangle, seen from the front or the back.
        const double s = u(rng), t = u(rng);
        double p[3];
        for (int k = 0; k < 3; ++k)
            p[k] = tris[0][0][k] + s * (tris[0][1][k] - tris[0][0][k]) +
                   t * (tris[0][2][k] - tris[0][0][k]);
        const double side = i % 2 ? 1.0 : -1.0;
        const double o[3] = {p[0] + side * info.normal[0] * 50 + unit(rng) * 20,
                             p[1] + side * info.normal[1] * 50 + unit(rng) * 20,
                             p[2] + side * info.normal[2] * 50 + unit(rng) * 20};
        const RtRay ray = ray_towards(o, p);
        RtHit hit{};
        ASSERT_EQ(rt_intersect_closest(&hit, &ray, soup.stack.data(), &soup.scene), 1);
        rt_hit_complete(&hit, &ray, &soup.scene);
        // Mirror and straight through.
        for (int spawn_side : {1, -1}) {
            RtRay next = ray;
            const float dn = ray.direction[0] * info.normal[0] + ray.direction[1] * info.normal[1] +
                             ray.direction[2] * info.normal[2];
            for (int k = 0; k < 3; ++k) {
                next.origin[k] = hit.point[k];
                if (spawn_side > 0) next.direction[k] = ray.direction[k] - 2 * dn * info.normal[k];
            }
            next.max_distance = FLT_MAX;
            rt_spawn_ray(&next, &hit, spawn_side, &soup.scene);
            RtHit again{};
            ASSERT_EQ(rt_intersect_closest(&again, &next, soup.stack.data(), &soup.scene), 0)
                << "ray " << i << " side " << spawn_side << " t " << again.t;
            ++rays;
        }
        // A shadow ray from a light on the ray's side ends on the triangle.
        const double light[3] = {o[0] + unit(rng) * 5, o[1] + unit(rng) * 5, o[2]};
        const double d[3] = {hit.point[0] - light[0], hit.point[1] - light[1],
                             hit.point[2] - light[2]};
        RtRay shadow = make_ray(
            light, d, static_cast<float>(std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2])));
        rt_shadow_ray_setup(&shadow, &hit, &soup.scene);
        EXPECT_NEAR(shadow.max_distance, std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]), 0.05);
        ASSERT_EQ(rt_intersect_any(&shadow, soup.stack.data(), &soup.scene, nullptr, nullptr), 0)
            << "shadow " << i;
    }
    EXPECT_EQ(rays, 600);
}

// The weights of the ray's line through the triangle's plane, in doubles.
void exact_weights(const Tri& tri, const double o[3], const double d[3], double w[3]) {
    double a[3], b[3], c[3];
    for (int k = 0; k < 3; ++k) {
        a[k] = tri[0][k];
        b[k] = tri[1][k] - a[k];
        c[k] = tri[2][k] - a[k];
    }
    const double n[3] = {b[1] * c[2] - b[2] * c[1], b[2] * c[0] - b[0] * c[2],
                         b[0] * c[1] - b[1] * c[0]};
    const double t = ((a[0] - o[0]) * n[0] + (a[1] - o[1]) * n[1] + (a[2] - o[2]) * n[2]) /
                     (d[0] * n[0] + d[1] * n[1] + d[2] * n[2]);
    double q[3];
    for (int k = 0; k < 3; ++k) q[k] = o[k] + t * d[k] - a[k];
    const double bb = b[0] * b[0] + b[1] * b[1] + b[2] * b[2];
    const double cc = c[0] * c[0] + c[1] * c[1] + c[2] * c[2];
    const double bc = b[0] * c[0] + b[1] * c[1] + b[2] * c[2];
    const double qb = q[0] * b[0] + q[1] * b[1] + q[2] * b[2];
    const double qc = q[0] * c[0] + q[1] * c[1] + q[2] * c[2];
    const double det = bb * cc - bc * bc;
    w[1] = (qb * cc - qc * bc) / det;
    w[2] = (qc * bb - qb * bc) / det;
    w[0] = 1.0 - w[1] - w[2];
}

TEST(RtTraverse, WeightDerivativesMatchNeighbouringRays) {
    std::mt19937 rng(21);
    std::uniform_real_distribution<double> u(-1.0, 1.0);
    const Tri tri = {{{-3, -2, 1}, {4, -1, 0.5f}, {0.5f, 3.5f, -1}}};
    Soup soup({tri});
    int hits = 0;
    for (int i = 0; i < 200; ++i) {
        const double o[3] = {u(rng) * 2, u(rng) * 2, 8 + u(rng)};
        const double target[3] = {u(rng) * 0.8, u(rng) * 0.8, 0};
        RtRay ray = ray_towards(o, target);
        for (int k = 0; k < 3; ++k) {
            ray.origin_dx[k] = static_cast<float>(u(rng) * 0.1);
            ray.origin_dy[k] = static_cast<float>(u(rng) * 0.1);
            ray.direction_dx[k] = static_cast<float>(u(rng) * 0.05);
            ray.direction_dy[k] = static_cast<float>(u(rng) * 0.05);
        }
        RtHit hit{};
        if (!rt_intersect_closest(&hit, &ray, soup.stack.data(), &soup.scene)) continue;
        ++hits;
        rt_hit_complete(&hit, &ray, &soup.scene);
        const float* od[2] = {ray.origin_dx, ray.origin_dy};
        const float* dd[2] = {ray.direction_dx, ray.direction_dy};
        const float* wd[2] = {hit.weights_dx, hit.weights_dy};
        const float* pd[2] = {hit.point_dx, hit.point_dy};
        for (int a = 0; a < 2; ++a) {
            const double h = 1e-4;
            double wp[3], wm[3];
            double op[3], dp[3], om[3], dm[3];
            for (int k = 0; k < 3; ++k) {
                op[k] = ray.origin[k] + h * od[a][k];
                dp[k] = ray.direction[k] + h * dd[a][k];
                om[k] = ray.origin[k] - h * od[a][k];
                dm[k] = ray.direction[k] - h * dd[a][k];
            }
            exact_weights(tri, op, dp, wp);
            exact_weights(tri, om, dm, wm);
            double point_d[3] = {0, 0, 0};
            for (int c = 0; c < 3; ++c) {
                const double fd = (wp[c] - wm[c]) / (2 * h);
                ASSERT_NEAR(wd[a][c], fd, 1e-3) << "ray " << i << " axis " << a << " corner " << c;
                for (int k = 0; k < 3; ++k) point_d[k] += fd * tri[c][k];
            }
            for (int k = 0; k < 3; ++k) EXPECT_NEAR(pd[a][k], point_d[k], 1e-3);
        }
    }
    EXPECT_GT(hits, 150);
}

}  // namespace KV_FILE_ID

namespace KV_FILE_ID {

// The wide walk reads the record after a leaf's last triangle: a scene
// made without a spare slot after its triangles has no wide nodes, and its
// rays (towards every triangle, the last one included) find the hits of
// brute force through the binary nodes without reading past the block.
TEST(RtTraverse, SceneWithoutSpareSlotWalksTheBinaryNodes) {
    std::mt19937 rng(11);
    std::uniform_real_distribution<float> u(-30.0f, 30.0f), small(-2.0f, 2.0f);
    std::vector<Tri> tris(500);
    for (Tri& t : tris) {
        const float centre[3] = {u(rng), u(rng), u(rng)};
        for (auto& corner : t)
            for (int k = 0; k < 3; ++k) corner[k] = centre[k] + small(rng);
    }
    RtScene scene{};
    ASSERT_EQ(rt_scene_build_hierarchy(&scene, static_cast<int>(tris.size()),
                                       reinterpret_cast<const float(*)[3][3]>(tris.data()), nullptr,
                                       0, nullptr, nullptr),
              0);
    EXPECT_EQ(scene.wide, nullptr);
    std::vector<RtStackEntry> stack(static_cast<size_t>(scene.node_count) + 1);
    const double o[3] = {0.0, 0.0, 90.0};
    for (int k = 1; k <= scene.triangle_count; ++k) {
        const RtTriangle& t = scene.triangles[k];
        const double at[3] = {(t.x[0] + t.x[1] + t.x[2]) / 3.0, (t.y[0] + t.y[1] + t.y[2]) / 3.0,
                              (t.z[0] + t.z[1] + t.z[2]) / 3.0};
        const RtRay ray = ray_towards(o, at);
        RtHit hit{};
        float t_ref;
        const int want = brute_force(scene, ray, &t_ref);
        ASSERT_EQ(rt_intersect_closest(&hit, &ray, stack.data(), &scene), want) << k;
        ASSERT_NE(want, 0);
        EXPECT_EQ(hit.t, t_ref);
    }
    rt_scene_free(&scene);
}

// The wide walk against brute force and against the binary walk on the
// same scene: the same t bit for bit, the primitive of brute force (of hits
// at one distance the lowest position), and the binary walk's primitive
// unless another lies at exactly its distance. Scenes with exact ties
// (duplicated triangles), shared corners, one big leaf, a root leaf, and
// one far from the origin, where the box distances are small beside the
// coordinates they are taken from.
TEST(RtTraverse, WideWalkGivesTheBinaryWalksHits) {
    struct Case {
        const char* name;
        int count;
        // 0 spread, 1 every triangle twice, 2 on a lattice, 3 all the same,
        // 4 spread with every third one degenerate (a line or a point),
        // 5 spread around (30000, -20000, 25000), the rays starting there too,
        // 6 on a lattice with the rays starting on its planes, so that
        // slab distances of +0 and -0 come up, 7 spread with a few corners
        // infinite or NaN (triangles no ray hits, in boxes with others)
        int kind;
    };
    const Case cases[] = {
        {"root leaf", 1, 0},
        {"three", 3, 0},
        {"spread", 3000, 0},
        {"every triangle twice", 2000, 1},
        {"lattice corners", 3000, 2},
        {"one triangle many times: one big leaf", 300, 3},
        {"degenerate triangles among them", 3000, 4},
        {"far from the origin", 3000, 5},
        {"rays from the lattice planes", 3000, 6},
        {"infinite and NaN corners among them", 3000, 7},
    };
    const float kFar[3] = {30000.0f, -20000.0f, 25000.0f};
    // Each case with the processor's widest walk, then with at most eight
    // lanes, then with the four-lane one.
    struct Lanes {
        explicit Lanes(int lanes) : before(rt_wide_walk_lanes(lanes)) {}
        ~Lanes() { rt_wide_walk_lanes(before); }
        int before;
    };
    for (const int lanes : {0, 8, 4})
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + ", lanes " + std::to_string(lanes));
            const Lanes chosen(lanes);
            std::mt19937 rng(7);
            std::uniform_real_distribution<float> u(-60.0f, 60.0f), small(-4.0f, 4.0f),
                unit(-1.0f, 1.0f);
            std::vector<Tri> tris(static_cast<size_t>(c.count));
            for (int i = 0; i < c.count; ++i) {
                Tri& t = tris[static_cast<size_t>(i)];
                if ((c.kind == 1 && i % 2) || (c.kind == 3 && i > 0)) {
                    t = tris[static_cast<size_t>(c.kind == 1 ? i - 1 : 0)];
                    continue;
                }
                float centre[3] = {u(rng), u(rng), u(rng)};
                if (c.kind == 5)
                    for (int k = 0; k < 3; ++k) centre[k] += kFar[k];
                for (auto& corner : t)
                    for (int k = 0; k < 3; ++k)
                        corner[k] =
                            c.kind == 2 || c.kind == 6
                                ? std::round(centre[k] / 8.0f) * 8.0f + std::round(small(rng))
                                : centre[k] + small(rng);
                if (c.kind == 7 && i % 300 == 7) {
                    const float odd[3] = {INFINITY, -INFINITY, std::nanf("")};
                    t[i % 3][(i / 3) % 3] = odd[(i / 9) % 3];
                }
                if (c.kind == 4 && i % 3 == 0) {
                    // Corner 2 on the line through the others, or all three
                    // on one point.
                    for (int k = 0; k < 3; ++k)
                        t[2][k] = i % 2 ? 2.0f * t[1][k] - t[0][k] : t[0][k];
                    if (i % 2 == 0) t[1] = t[0];
                }
            }
            Soup soup(tris);
            ASSERT_NE(soup.scene.wide, nullptr);
            RtScene binary = soup.scene;
            binary.wide = nullptr;
            int hits = 0, ties = 0;
            for (int r = 0; r < 3000; ++r) {
                double o[3] = {u(rng) * 1.5, u(rng) * 1.5, u(rng) * 1.5};
                if (c.kind == 5)
                    for (int k = 0; k < 3; ++k) o[k] += kFar[k];
                if (c.kind == 6)
                    for (int k = 0; k < 3; ++k) o[k] = std::round(o[k]);
                RtRay ray;
                if (r % 2) {
                    const Tri& t = tris[rng() % tris.size()];
                    const double at[3] = {(t[0][0] + t[1][0] + t[2][0]) / 3.0,
                                          (t[0][1] + t[1][1] + t[2][1]) / 3.0,
                                          (t[0][2] + t[1][2] + t[2][2]) / 3.0};
                    ray = ray_towards(o, at, r % 3 ? FLT_MAX : 70.0f);
                } else {
                    double d[3] = {unit(rng), unit(rng), unit(rng)};
                    if (r % 10 == 0) d[r % 3] = 0.0;  // an infinite inverse
                    if (r % 10 == 5) d[r % 3] = -0.0;
                    // Near an axis: components tiny against the largest,
                    // one below the smallest normal float.
                    if (r % 10 == 7) {
                        d[r % 3] = 1e-7 * unit(rng);
                        d[(r + 1) % 3] = 1e-20 * unit(rng);
                    }
                    if (r % 10 == 9) d[r % 3] = 0.5 * FLT_MIN;
                    ray = make_ray(o, d);
                }
                RtHit wide{}, bin{};
                const int got = rt_intersect_closest(&wide, &ray, soup.stack.data(), &soup.scene);
                const int before = rt_intersect_closest(&bin, &ray, soup.stack.data(), &binary);
                float t_ref;
                const int want = brute_force(soup.scene, ray, &t_ref);
                ASSERT_EQ(got, want) << "ray " << r;
                ASSERT_EQ(before != 0, want != 0) << "ray " << r;
                if (!want) continue;
                ++hits;
                EXPECT_EQ(std::memcmp(&wide.t, &t_ref, sizeof t_ref), 0) << "ray " << r;
                EXPECT_EQ(std::memcmp(&wide.t, &bin.t, sizeof bin.t), 0) << "ray " << r;
                if (c.kind == 1 || c.kind == 3) {
                    RtRayFrame f;
                    rt_ray_frame(&f, &ray);
                    for (int k = want + 1; k <= soup.scene.triangle_count; ++k) {
                        float t, w[3];
                        if (rt_triangle_test(&t, w, &soup.scene.triangles[k], &f) && t == t_ref) {
                            ++ties;
                            break;
                        }
                    }
                }
                if (before == got) {
                    EXPECT_EQ(std::memcmp(wide.weights, bin.weights, sizeof bin.weights), 0);
                } else {
                    float t_before, w[3];
                    RtRayFrame f;
                    rt_ray_frame(&f, &ray);
                    ASSERT_TRUE(rt_triangle_test(&t_before, w, &soup.scene.triangles[before], &f));
                    EXPECT_EQ(t_before, t_ref) << "ray " << r;
                }
            }
            EXPECT_GT(hits, 300);
            if (c.kind == 1 || c.kind == 3) {
                EXPECT_GT(ties, 100);  // the tie rule was exercised
            }
        }
}

}  // namespace KV_FILE_ID
