// The scene hierarchy built on several threads against the model's
// single-precision builder on the same boxes: nodes, links, index runs,
// node counter and depth must be the same, whatever the thread count, for
// soups large enough to bin on all cores and small enough to be one leaf,
// and for primitives that all share one centre.
#include "raytracer/rt_hierarchy.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "raytracer/rt_scene.h"

namespace KV_FILE_ID {

struct Case {
    const char* name;
    int count;
    int clusters;  // 0: spread evenly; else centres drawn around this many points
    bool same_centre;
};

std::vector<BvhPrimitiveFloat> boxes(const Case& c, std::mt19937& rng) {
    std::uniform_real_distribution<float> place(-500.0f, 500.0f), size(0.01f, 8.0f),
        jitter(-3.0f, 3.0f);
    std::vector<float> centre_pool;
    for (int k = 0; k < 3 * c.clusters; ++k) centre_pool.push_back(place(rng));
    std::vector<BvhPrimitiveFloat> p(static_cast<size_t>(c.count) + 1);
    std::memset(static_cast<void*>(&p[0]), 0, sizeof(BvhPrimitiveFloat));
    for (int i = 1; i <= c.count; ++i) {
        const int cluster = c.clusters ? static_cast<int>(rng() % c.clusters) : 0;
        for (int a = 0; a < 3; ++a) {
            float centre = 7.0f;
            if (!c.same_centre)
                centre = c.clusters ? centre_pool[3 * cluster + a] + jitter(rng) : place(rng);
            const float half = size(rng);
            const float lo = centre - half, hi = centre + half;
            const float mid = 0.5f * (lo + hi);
            p[i].v[a][0] = -lo;
            p[i].v[a][1] = hi;
            p[i].v[a][2] = -mid;
            p[i].v[a][3] = mid;
        }
    }
    return p;
}

TEST(RtHierarchy, EqualsTheModelBuilderOnAnyNumberOfThreads) {
    const Case cases[] = {
        {"one primitive: the root is a leaf", 1, 0, false},
        {"two", 2, 0, false},
        {"small soup", 300, 0, false},
        {"all on one centre: one leaf", 40, 0, true},
        {"clustered, above the subtree size", 30000, 12, false},
        {"large enough to bin on all cores", 70000, 0, false},
    };
    std::mt19937 rng(1234);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<BvhPrimitiveFloat> prims = boxes(c, rng);
        std::vector<int> want_index(static_cast<size_t>(c.count) + 1);
        for (int i = 0; i <= c.count; ++i) want_index[static_cast<size_t>(i)] = i;
        std::vector<BvhNodeFloat> want(static_cast<size_t>(c.count) + 1);
        int want_counter = 0, want_depth = 0;
        ASSERT_EQ(geom_bvh_build_float(want.data(), &want_counter, &want_depth, c.count,
                                       prims.data(), want_index.data(), 10.0f, 0.0f, 1),
                  0);
        for (int threads : {1, 3, 8}) {
            SCOPED_TRACE(threads);
            std::vector<int> index(static_cast<size_t>(c.count) + 1);
            for (int i = 0; i <= c.count; ++i) index[static_cast<size_t>(i)] = i;
            std::vector<BvhNodeFloat> nodes(static_cast<size_t>(c.count) + 1);
            int counter = -1, depth = -1;
            ASSERT_EQ(rt_hierarchy_build(nodes.data(), &counter, &depth, c.count, prims.data(),
                                         index.data(), 10.0f, 0.0f, 1, threads),
                      0);
            ASSERT_EQ(counter, want_counter);
            EXPECT_EQ(depth, want_depth);
            ASSERT_EQ(index, want_index);
            for (int k = 0; k <= std::max(counter - 1, 1); ++k) {
                const BvhNodeFloat& got = nodes[static_cast<size_t>(k)];
                const BvhNodeFloat& ref = want[static_cast<size_t>(k)];
                ASSERT_EQ(got.left, ref.left) << "node " << k;
                ASSERT_EQ(got.right, ref.right) << "node " << k;
                ASSERT_EQ(std::memcmp(got.box, ref.box, sizeof ref.box), 0) << "node " << k;
            }
        }
    }
}

}  // namespace KV_FILE_ID
