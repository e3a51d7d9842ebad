// The hierarchy walks give the single-triangle test's own numbers: for rays
// of every octant, axis-parallel ones with a zero or negative-zero
// component among them, the closest hit's t and weights are bit for bit
// those of rt_triangle_test on the hit triangle, no closer triangle is hit,
// and the occlusion walk finds an occluder exactly when the closest walk
// finds a hit.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstring>
#include <random>
#include <vector>

#include "raytracer/rt_scene.h"
#include "raytracer/rt_traverse.h"

namespace KV_FILE_ID {

TEST(RtWalk, HitsAreThoseOfTheTriangleTestInEveryOctant) {
    std::mt19937 rng(99);
    std::uniform_real_distribution<float> place(-40.0f, 40.0f), corner(-4.0f, 4.0f),
        unit(-1.0f, 1.0f);
    // Triangles on a lattice, some of them sharing corners, so that many
    // rays meet several triangles.
    const int n = 3000;
    std::vector<float> soup(9 * n);
    for (int i = 0; i < n; ++i) {
        const float c[3] = {std::round(place(rng)), std::round(place(rng)), std::round(place(rng))};
        for (int k = 0; k < 9; ++k)
            soup[9 * i + k] = c[k % 3] + (i % 5 == 0 ? std::round(corner(rng)) : corner(rng));
    }
    RtScene scene{};
    ASSERT_EQ(
        rt_scene_build_hierarchy(&scene, n, reinterpret_cast<const float(*)[3][3]>(soup.data()),
                                 nullptr, 1, nullptr, nullptr),
        0);
    std::vector<RtStackEntry> stack(scene.node_count + 1);
    int hits = 0;
    for (int r = 0; r < 4000; ++r) {
        RtRay ray{};
        float d[3] = {unit(rng), unit(rng), unit(rng)};
        if (r % 7 == 0) d[r % 3] = (r % 2) ? 0.0f : -0.0f;  // axis-parallel in one plane
        if (r % 11 == 0) d[(r + 1) % 3] = d[(r + 2) % 3] = (r % 3) ? 0.0f : -0.0f;
        const float len = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
        if (len == 0.0f) continue;
        for (int k = 0; k < 3; ++k) {
            ray.origin[k] = place(rng) * 1.5f;
            ray.direction[k] = d[k] / len;
        }
        ray.max_distance = r % 4 ? FLT_MAX : 30.0f;
        RtHit hit{};
        const int got = rt_intersect_closest(&hit, &ray, stack.data(), &scene);
        RtRayFrame frame;
        rt_ray_frame(&frame, &ray);
        // Nothing closer anywhere.
        float best = ray.max_distance;
        for (int k = 1; k <= n; ++k) {
            float t, w[3];
            if (rt_triangle_test(&t, w, &scene.triangles[k], &frame) && t < best) best = t;
        }
        ASSERT_EQ(got != 0, best < ray.max_distance) << "ray " << r;
        EXPECT_EQ(rt_intersect_any(&ray, stack.data(), &scene, nullptr, nullptr) != 0, got != 0)
            << "ray " << r;
        if (!got) continue;
        ++hits;
        float t, w[3];
        ASSERT_EQ(rt_triangle_test(&t, w, &scene.triangles[got], &frame), 1);
        EXPECT_EQ(std::memcmp(&t, &hit.t, sizeof t), 0) << "ray " << r;
        EXPECT_EQ(std::memcmp(w, hit.weights, sizeof w), 0) << "ray " << r;
        EXPECT_EQ(hit.t, best) << "ray " << r;
    }
    EXPECT_GT(hits, 400);
    rt_scene_free(&scene);
}

}  // namespace KV_FILE_ID
