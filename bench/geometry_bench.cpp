// Hot paths of the foundation geometry, each beside a plain reference:
//   the intrusive tree against std::set<int> (1M shuffled keys in and out);
//   the watertight ray-triangle test against a plain Moller-Trumbore loop;
//   the per-part triangle cache of a 10 000-quad part against the bare
//   quad splits into a std::vector.
#include "foundation/rb_tree.h"
#include "model/ray_triangle.h"
#include "model/document.h"
#include "model/geometry_tables.h"
#include "model/part_table.h"
#include "ogl2/face_tessellation.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numeric>
#include <random>
#include <set>
#include <vector>

namespace {

// ---- tree --------------------------------------------------------------------------

constexpr int kTreeKeys = 1'000'000;

// The tree links these records in place through `node`, without allocating anything. Because
// `node` is the first member, `by_key` can cast a `TreeNode*` straight back to its `KeyRec`.
struct KeyRec {
    TreeNode node;
    int key;
};

// Returns -1, 0 or 1 by comparing the records' keys; for example, keys 3 and 5 give -1. The
// context pointer is ignored.
int by_key(const TreeNode* a, const TreeNode* b, void*) {
    const int ka = reinterpret_cast<const KeyRec*>(a)->key;
    const int kb = reinterpret_cast<const KeyRec*>(b)->key;
    return ka < kb ? -1 : (ka > kb ? 1 : 0);
}

// Keys 0 to 999 999 are shuffled once with the fixed seed 7. Both tree benchmarks share this list,
// so they insert and erase in the same order.
const std::vector<int>& shuffled_keys() {
    static const std::vector<int> keys = [] {
        std::vector<int> k(kTreeKeys);
        std::iota(k.begin(), k.end(), 0);
        std::shuffle(k.begin(), k.end(), std::mt19937(7));
        return k;
    }();
    return keys;
}

void BM_TreeInsertRemove(benchmark::State& state) {
    const auto& keys = shuffled_keys();
    // The records are made outside the timed loop. They must keep their addresses while linked
    // into the tree, so this vector is never resized after this point.
    std::vector<KeyRec> recs(keys.size());
    for (size_t i = 0; i < keys.size(); ++i) recs[i].key = keys[i];
    for (auto _ : state) {
        // Every record inserted is removed again, so each iteration starts and ends with an empty
        // tree.
        TreeNode* root = nullptr;
        for (auto& r : recs) tree_insert(&root, &r.node, by_key, nullptr, nullptr);
        for (auto& r : recs) tree_remove(&root, &r.node, nullptr);
        benchmark::DoNotOptimize(root);
    }
}
BENCHMARK(BM_TreeInsertRemove)->Unit(benchmark::kMillisecond);

// This is the baseline. Unlike the intrusive tree, `std::set` allocates a node on each insert and
// frees it on each erase.
void BM_StdSetInsertErase(benchmark::State& state) {
    const auto& keys = shuffled_keys();
    for (auto _ : state) {
        std::set<int> s;
        for (int k : keys) s.insert(k);
        for (int k : keys) s.erase(k);
        benchmark::DoNotOptimize(s);
    }
}
BENCHMARK(BM_StdSetInsertErase)->Unit(benchmark::kMillisecond);

// ---- ray-triangle test ------------------------------------------------------------

constexpr int kTriangles = 1'000'000;

// 1M random triangles (absolute point numbers into the Document and the same
// coordinates in a plain array) and one ray per triangle aimed near it.
struct RayScene {
    // The destructor below clears this document and then deletes it.
    Document* doc = new Document{};
    std::vector<double> coords;  // 9 per triangle
    std::vector<int> corners;    // 3 per triangle
    std::vector<double> rays;    // origin and direction, 6 per triangle

    // With seed 11, each triangle gets three corners drawn from [-1, 1] on each axis. The corners
    // go into the document and `coords`, and `c` sums them into the centroid. The ray origin lies
    // in [-3, 3] on each axis. Its direction points at the centroid, shifted by up to 0.5 per
    // axis, and is not normalised. For example, centroid (0,0,0), origin (3,0,0) and zero shifts
    // give direction (-3,0,0).
    RayScene() {
        std::mt19937 rng(11);
        std::uniform_real_distribution<double> u(-1, 1);
        coords.reserve(9 * kTriangles);
        corners.reserve(3 * kTriangles);
        rays.reserve(6 * kTriangles);
        for (int i = 0; i < kTriangles; ++i) {
            double c[3] = {0, 0, 0};
            for (int v = 0; v < 3; ++v) {
                double p[3] = {u(rng), u(rng), u(rng)};
                corners.push_back(doc_add_point_xyz(doc, 0, p[0], p[1], p[2]));
                for (int k = 0; k < 3; ++k) {
                    coords.push_back(p[k]);
                    c[k] += p[k] / 3;
                }
            }
            const double o[3] = {3 * u(rng), 3 * u(rng), 3 * u(rng)};
            rays.insert(rays.end(), {o[0], o[1], o[2], c[0] + 0.5 * u(rng) - o[0],
                                     c[1] + 0.5 * u(rng) - o[1], c[2] + 0.5 * u(rng) - o[2]});
        }
    }
    ~RayScene() {
        doc_clear(doc);
        delete doc;
    }
};

// The scene is a function-local static, built on first use and shared by both ray benchmarks. It
// is built before the timed loop starts, so its cost is not measured.
RayScene& ray_scene() {
    static RayScene scene;
    return scene;
}

void BM_RayHitsTriangle(benchmark::State& state) {
    RayScene& s = ray_scene();
    for (auto _ : state) {
        int hits = 0;
        for (int i = 0; i < kTriangles; ++i) {
            double t, w1, w2;
            const double* r = &s.rays[6 * i];
            // The pointer to the triangle's three corner numbers is passed, with the origin at `r`
            // and the direction at `r + 3`. The `t`, `w1` and `w2` outputs are discarded, and the
            // returned value is added to `hits`.
            hits += geom_ray_hits_triangle(*s.doc, 0, &s.corners[3 * i], r, r + 3, &t, &w1, &w2);
        }
        benchmark::DoNotOptimize(hits);
    }
}
BENCHMARK(BM_RayHitsTriangle)->Unit(benchmark::kMillisecond);

// The textbook Moller-Trumbore test over the same triangles and rays.
void BM_PlainMollerTrumbore(benchmark::State& state) {
    RayScene& s = ray_scene();
    for (auto _ : state) {
        int hits = 0;
        for (int i = 0; i < kTriangles; ++i) {
            const double* a = &s.coords[9 * i];
            const double* b = a + 3;
            const double* c = a + 6;
            const double* o = &s.rays[6 * i];
            const double* d = o + 3;
            const double e1[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
            const double e2[3] = {c[0] - a[0], c[1] - a[1], c[2] - a[2]};
            // `p` is d × e2, and `det` is e1 · p. A `det` whose magnitude is below 1e-12 means the
            // ray runs parallel to the plane, so it is skipped. `u` and `v` are the barycentric
            // weights of `b` and `c`. `t` measures distance along `d` in units of its length, so
            // only hits with `t >= 0`, in front of the origin, count.
            const double p[3] = {d[1] * e2[2] - d[2] * e2[1], d[2] * e2[0] - d[0] * e2[2],
                                 d[0] * e2[1] - d[1] * e2[0]};
            const double det = e1[0] * p[0] + e1[1] * p[1] + e1[2] * p[2];
            if (std::fabs(det) < 1e-12) continue;
            const double inv = 1.0 / det;
            const double tv[3] = {o[0] - a[0], o[1] - a[1], o[2] - a[2]};
            const double u = (tv[0] * p[0] + tv[1] * p[1] + tv[2] * p[2]) * inv;
            if (u < 0.0 || u > 1.0) continue;
            const double q[3] = {tv[1] * e1[2] - tv[2] * e1[1], tv[2] * e1[0] - tv[0] * e1[2],
                                 tv[0] * e1[1] - tv[1] * e1[0]};
            const double v = (d[0] * q[0] + d[1] * q[1] + d[2] * q[2]) * inv;
            if (v < 0.0 || u + v > 1.0) continue;
            const double t = (e2[0] * q[0] + e2[1] * q[1] + e2[2] * q[2]) * inv;
            hits += t >= 0.0;
        }
        benchmark::DoNotOptimize(hits);
    }
}
BENCHMARK(BM_PlainMollerTrumbore)->Unit(benchmark::kMillisecond);

// ---- triangle cache of a 10 000-quad part ---------------------------------------------

constexpr int kGrid = 100;  // 100 x 100 quads

// This is a 101 x 101 grid of points forming 100 x 100 quads. `coords` starts with three padding
// zeros, so point number n sits at `coords[3 * n]`.
struct QuadPart {
    Document* doc = new Document{};
    int part = 0;
    std::vector<double> coords;  // the same points, 3 per point from point 1
    std::vector<int> quads;      // 4 absolute point numbers per quad

    QuadPart() {
        coords.resize(3);
        // Row i and column j are numbered in the order the points are added, counting from 1. For
        // example, `number(0, 0)` is 1 and `number(1, 0)` is 102.
        auto number = [](int i, int j) { return i * (kGrid + 1) + j + 1; };
        for (int i = 0; i <= kGrid; ++i)
            for (int j = 0; j <= kGrid; ++j) {
                // `z` takes steps of 0.01, from 0 to 0.04, following `(7i + 3j) % 5`. This makes
                // most quads non-planar, so the choice of diagonal matters. For example, i = 0 and
                // j = 1 gives z = 0.03.
                const double x = j, y = i, z = 0.01 * ((i * 7 + j * 3) % 5);
                doc_add_point_xyz(doc, 0, x, y, z);
                coords.insert(coords.end(), {x, y, z});
            }
        for (int i = 0; i < kGrid; ++i)
            for (int j = 0; j < kGrid; ++j) {
                // The corners occupy slots 1 to 4 and run counter-clockwise in the xy plane. Slot
                // 0 is passed as 0, and `quads` copies only slots 1 to 4.
                const int q[5] = {0, number(i, j), number(i, j + 1), number(i + 1, j + 1),
                                  number(i + 1, j)};
                doc_add_face(doc, 0, 4, q);
                quads.insert(quads.end(), {q[1], q[2], q[3], q[4]});
            }
        const int points = (kGrid + 1) * (kGrid + 1);
        // The part spans points 1 to 10 201 and faces 1 to 10 000.
        part = doc_add_part_with_entry(doc, 0, 1, 1, points, 1, kGrid * kGrid, 0, -1);
    }
    ~QuadPart() {
        doc_clear(doc);
        delete doc;
    }
};

QuadPart& quad_part() {
    static QuadPart q;
    return q;
}

void BM_PartTrianglesEnsure(benchmark::State& state) {
    QuadPart& q = quad_part();
    for (auto _ : state) {
        // The cache is invalidated inside the timed loop, so each iteration rebuilds it. The
        // invalidation is part of the measured cost.
        ogl2_part_triangles_invalidate(q.doc, q.part);
        benchmark::DoNotOptimize(ogl2_part_triangles_ensure(q.doc, q.part));
    }
}
BENCHMARK(BM_PartTrianglesEnsure)->Unit(benchmark::kMicrosecond);

// The same splits straight into a vector.
void BM_QuadSplitsIntoVector(benchmark::State& state) {
    QuadPart& q = quad_part();
    for (auto _ : state) {
        std::vector<int> tris;
        // For each quad, `a` is the normal at corner 1, (p1 - p0) × (p2 - p1), and `b` is the
        // normal at corner 3, (p3 - p2) × (p0 - p3). `d(a, b, c)` is component c of `p[a] - p[b]`.
        // If the two normals agree (positive dot product), the quad is split along diagonal 0-2;
        // otherwise it is split along 1-3. A flat quad has both normals along +z, so it takes 0-2.
        for (size_t k = 0; k < q.quads.size(); k += 4) {
            const int* n = &q.quads[k];
            const double* p[4];
            // The lookup uses index `3 * n` because `coords` is padded by one point.
            for (int i = 0; i < 4; ++i) p[i] = &q.coords[3 * static_cast<size_t>(n[i])];
            auto d = [&](int a, int b, int c) { return p[a][c] - p[b][c]; };
            const double a[3] = {d(1, 0, 1) * d(2, 1, 2) - d(1, 0, 2) * d(2, 1, 1),
                                 d(1, 0, 2) * d(2, 1, 0) - d(1, 0, 0) * d(2, 1, 2),
                                 d(1, 0, 0) * d(2, 1, 1) - d(1, 0, 1) * d(2, 1, 0)};
            const double b[3] = {d(3, 2, 1) * d(0, 3, 2) - d(3, 2, 2) * d(0, 3, 1),
                                 d(3, 2, 2) * d(0, 3, 0) - d(3, 2, 0) * d(0, 3, 2),
                                 d(3, 2, 0) * d(0, 3, 1) - d(3, 2, 1) * d(0, 3, 0)};
            if (a[0] * b[0] + a[1] * b[1] + a[2] * b[2] > 0.0)
                tris.insert(tris.end(), {n[0], n[1], n[2], n[0], n[2], n[3]});
            else
                tris.insert(tris.end(), {n[0], n[1], n[3], n[1], n[2], n[3]});
        }
        benchmark::DoNotOptimize(tris.data());
    }
}
BENCHMARK(BM_QuadSplitsIntoVector)->Unit(benchmark::kMicrosecond);

}  // namespace
