// The scene hierarchy built on several threads against the model's
// single-precision builder on the same boxes: nodes, links, index runs,
// node counter and depth must be the same, whatever the thread count, for
// soups large enough to bin on all cores and small enough to be one leaf,
// and for primitives that all share one centre.
#include "raytracer/rt_hierarchy.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstring>
#include <random>
#include <thread>
#include <vector>

#include "raytracer/rt_scene.h"

namespace KV_FILE_ID {

struct Case {
    const char* name;
    int count;
    int clusters;  // 0: spread evenly; else centres drawn around this many points
    bool same_centre;
    bool pairs = false;  // every second box a copy of the one before, as a quad's two triangles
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
        if (c.pairs && i % 2 == 0) p[i] = p[i - 1];
    }
    return p;
}

TEST(RtHierarchy, EqualsTheModelBuilderOnAnyNumberOfThreads) {
    const Case cases[] = {
        {"one primitive: the root is a leaf", 1, 0, false},
        {"two", 2, 0, false},
        {"small soup", 300, 0, false},
        {"all on one centre: one leaf", 40, 0, true},
        {"all on one centre, too many for one subtree: still one leaf", 30000, 0, true},
        {"clustered, above the subtree size", 30000, 12, false},
        {"large enough to bin on all cores", 70000, 0, false},
        {"several levels split on all cores, then side by side", 150000, 40, false},
        {"pairs of equal boxes", 20001, 0, false, true},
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

namespace KV_FILE_ID {

// The wide nodes hold every leaf of the binary nodes exactly once, with
// the box its binary parent gives it, and every wide node once; a node's
// inner children come before its leaves and are numbered in a run.
TEST(RtHierarchy, WideNodesHoldEveryBinaryLeafOnce) {
    std::mt19937 rng(5);
    std::uniform_real_distribution<float> u(-100.0f, 100.0f), small(-3.0f, 3.0f);
    for (int n : {1, 2, 5, 900, 20000}) {
        SCOPED_TRACE(n);
        std::vector<float> soup(9 * static_cast<size_t>(n));
        for (int i = 0; i < n; ++i) {
            const float c[3] = {u(rng), u(rng), u(rng)};
            for (int k = 0; k < 9; ++k)
                soup[9 * static_cast<size_t>(i) + k] = c[k % 3] + small(rng);
        }
        RtScene scene{};
        ASSERT_EQ(
            rt_scene_build_hierarchy(&scene, n, reinterpret_cast<const float(*)[3][3]>(soup.data()),
                                     nullptr, 1, nullptr, nullptr),
            0);
        ASSERT_NE(scene.wide, nullptr);
        // Leaf start -> its box from the binary parent.
        std::vector<std::array<float, 6>> want(static_cast<size_t>(n) + 1);
        std::vector<int> binary_leaves(static_cast<size_t>(n) + 1, 0);
        std::vector<int> todo = {1};
        while (!todo.empty()) {
            const BvhNodeFloat& b = scene.nodes[todo.back()];
            todo.pop_back();
            for (int side = 0; side < 2; ++side) {
                const int32_t link = side ? b.right : b.left;
                if (link > 0) todo.push_back(link);
                if (link >= 0) continue;
                ++binary_leaves[static_cast<size_t>(-link)];
                for (int a = 0; a < 3; ++a) {
                    want[static_cast<size_t>(-link)][a] = b.box[a][side];
                    want[static_cast<size_t>(-link)][3 + a] = b.box[a][2 + side];
                }
            }
        }
        std::vector<int> wide_leaves(static_cast<size_t>(n) + 1, 0);
        todo = {1};
        int wide_nodes = 0;
        while (!todo.empty()) {
            const RtWideNode& w = scene.wide[todo.back()];
            todo.pop_back();
            ++wide_nodes;
            ASSERT_GE(w.count, 1);
            ASSERT_LE(w.count, kRtWideWidth);
            // Inner children first, numbered on from the first link: the
            // walk takes inner child k as number child[0] + k.
            for (int k = 0; k < w.count; ++k) {
                if (w.child[k] > 0) {
                    EXPECT_EQ(w.child[k], w.child[0] + k) << "slot " << k;
                } else {
                    for (int j = k + 1; j < w.count; ++j) EXPECT_LE(w.child[j], 0) << "slot " << j;
                }
            }
            for (int k = 0; k < kRtWideWidth; ++k) {
                if (k >= w.count) {
                    EXPECT_EQ(w.child[k], 0);
                    EXPECT_GT(w.lo[0][k], w.hi[0][k]);  // empty: never entered
                    continue;
                }
                if (w.child[k] > 0) {
                    todo.push_back(w.child[k]);
                    continue;
                }
                const size_t first = static_cast<size_t>(-w.child[k]);
                ++wide_leaves[first];
                for (int a = 0; a < 3; ++a) {
                    EXPECT_EQ(w.lo[a][k], want[first][a]);
                    EXPECT_EQ(w.hi[a][k], want[first][3 + a]);
                }
            }
        }
        EXPECT_EQ(wide_leaves, binary_leaves);
        EXPECT_LE(wide_nodes, scene.node_count);
        rt_scene_free(&scene);
    }
}

}  // namespace KV_FILE_ID

namespace KV_FILE_ID {

// The curve order is a stable sort: the same permutation on any number of
// threads, and the input order among triangles of one centre.
TEST(RtHierarchy, SpaceFillingOrderIsTheSameOnAnyNumberOfThreads) {
    std::mt19937 rng(77);
    std::uniform_real_distribution<float> u(-100.0f, 100.0f), small(-2.0f, 2.0f);
    for (bool one_centre : {false, true}) {
        SCOPED_TRACE(one_centre);
        const int n = 200000;
        std::vector<float> soup(9 * static_cast<size_t>(n));
        for (int i = 0; i < n; ++i) {
            const float c[3] = {u(rng), u(rng), u(rng)};
            for (int k = 0; k < 9; ++k)
                soup[9 * static_cast<size_t>(i) + k] = one_centre ? 1.0f : c[k % 3] + small(rng);
        }
        const auto* corners = reinterpret_cast<const float(*)[3][3]>(soup.data());
        std::vector<int32_t> want(static_cast<size_t>(n));
        ASSERT_EQ(rt_space_filling_order(want.data(), n, corners, 1), 0);
        std::vector<int32_t> seen(want);
        std::sort(seen.begin(), seen.end());
        for (int i = 0; i < n; ++i) ASSERT_EQ(seen[static_cast<size_t>(i)], i);
        if (one_centre) {
            for (int i = 0; i < n; ++i) ASSERT_EQ(want[static_cast<size_t>(i)], i);
        }
        for (int threads : {3, 8}) {
            std::vector<int32_t> got(static_cast<size_t>(n));
            ASSERT_EQ(rt_space_filling_order(got.data(), n, corners, threads), 0);
            EXPECT_EQ(got, want) << threads << " threads";
        }
    }
}

// The build threads are kept between runs: every job must run exactly once
// and every run must wait for all its jobs, also when runs follow each
// other closely, ask for more threads than started so far, nest, or come
// from two threads at once (the later ones then run on their caller).
TEST(RtHierarchy, BuildThreadsRunEveryJobOnceBeforeTheRunReturns) {
    auto run_counted = [](int jobs, int threads) {
        std::vector<std::atomic<int>> done(static_cast<size_t>(jobs));
        rt_run_jobs(jobs, threads, [&](int j) { done[static_cast<size_t>(j)] += 1; });
        int wrong = 0;
        for (const std::atomic<int>& d : done) wrong += d.load() != 1;
        return wrong;
    };
    struct Runs {
        int jobs;
        int threads;
    };
    for (const Runs& r : {Runs{1, 8}, Runs{5, 1}, Runs{7, 3}, Runs{100, 8}, Runs{3, 16}}) {
        for (int repeat = 0; repeat < 200; ++repeat)
            ASSERT_EQ(run_counted(r.jobs, r.threads), 0) << r.jobs << " jobs, " << r.threads;
    }

    // A job that runs jobs of its own.
    std::vector<std::atomic<int>> inner(6 * 10);
    rt_run_jobs(6, 4, [&](int outer) {
        rt_run_jobs(10, 4, [&](int j) { inner[static_cast<size_t>(outer * 10 + j)] += 1; });
    });
    for (const std::atomic<int>& d : inner) EXPECT_EQ(d.load(), 1);

    // Two callers at once.
    std::atomic<int> wrong{0};
    auto caller = [&] {
        for (int repeat = 0; repeat < 100; ++repeat) wrong += run_counted(50, 4);
    };
    std::thread other(caller);
    caller();
    other.join();
    EXPECT_EQ(wrong.load(), 0);

    // Slices cover the range once.
    std::vector<std::atomic<int>> covered(100003);
    rt_parallel_for(static_cast<int64_t>(covered.size()), 6, [&](int64_t first, int64_t last) {
        for (int64_t i = first; i < last; ++i) covered[static_cast<size_t>(i)] += 1;
    });
    EXPECT_EQ(std::count_if(covered.begin(), covered.end(),
                            [](const std::atomic<int>& c) { return c.load() != 1; }),
              0);
}

}  // namespace KV_FILE_ID
