// Ray queries through the Document's hierarchies on a model of about 1M
// triangles in 1,000 parts, made through the model API: the build time of
// the model hierarchy and every part hierarchy, and closest-hit queries with
// random rays. Beside them a brute-force closest-hit loop over 1,000 of the
// same triangles. Target: one query over the whole model costs no more than
// that loop.
#include <benchmark/benchmark.h>

#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include "foundation/view_clip.h"
#include "model/bvh.h"
#include "model/document.h"
#include "model/geometry_tables.h"
#include "model/part_table.h"
#include "model/services_used.h"

namespace {

constexpr int kParts = 1000;
constexpr int kCellsU = 25;  // 25 x 20 quads = 1,000 triangles a part
constexpr int kCellsV = 20;
constexpr int kRays = 4096;

// A wavy sheet of quads at a random place and height.
void add_sheet(Document* doc, std::mt19937& rng) {
    std::uniform_real_distribution<double> place(0, 1000), tilt(-0.3, 0.3);
    const double ox = place(rng), oy = place(rng), oz = place(rng) * 0.2;
    const double tx = tilt(rng), ty = tilt(rng);
    const int first_point = doc->points.count + 1;
    for (int j = 0; j <= kCellsV; ++j) {
        for (int i = 0; i <= kCellsU; ++i) {
            const double x = i * 2.0, y = j * 2.0;
            doc_add_point_xyz(doc, 0, ox + x, oy + y, oz + tx * x + ty * y + std::sin(x + y));
        }
    }
    const int first_face = doc->faces.count + 1;
    int quad[5] = {0, 0, 0, 0, 0};
    for (int j = 0; j < kCellsV; ++j) {
        for (int i = 0; i < kCellsU; ++i) {
            const int a = first_point + j * (kCellsU + 1) + i;
            quad[1] = a;
            quad[2] = a + 1;
            quad[3] = a + kCellsU + 2;
            quad[4] = a + kCellsU + 1;
            doc_add_face(doc, 0, 4, quad);
        }
    }
    doc_add_part_with_entry(doc, 0, 1, first_point, doc->points.count, first_face, doc->faces.count,
                            0, 0);
}

struct Ray {
    Point3 origin, direction;
};

struct Model {
    Document* doc = new Document{};
    std::vector<Ray> rays;
    Model() {
        std::mt19937 rng(2024);
        for (int p = 0; p < kParts; ++p) add_sheet(doc, rng);
        for (int p = 1; p <= kParts; ++p) ogl2_part_triangles_ensure(doc, p);
        // From above and around the model towards random points inside it.
        std::uniform_real_distribution<double> u(0, 1000), h(0, 200);
        for (int i = 0; i < kRays; ++i) {
            const Point3 o{u(rng) * 1.5 - 250, u(rng) * 1.5 - 250, 600 + h(rng)};
            const Point3 t{u(rng), u(rng), h(rng)};
            rays.push_back(Ray{o, Point3{t.x - o.x, t.y - o.y, t.z - o.z}});
        }
    }
};

Model& model() {
    static Model m;
    return m;
}

void build_all(Document* doc) {
    doc_model_bvh_build(doc);
    for (int p = 1; p <= doc->parts.count; ++p) doc_part_bvh_build(doc, p);
}

void BM_BuildModelAndPartHierarchies(benchmark::State& state) {
    Document* doc = model().doc;
    int triangles = 0;
    for (int p = 1; p <= doc->parts.count; ++p) triangles += doc->triangles[p].count;
    for (auto _ : state) {
        build_all(doc);
        benchmark::ClobberMemory();
    }
    state.counters["triangles"] = triangles;
    state.SetItemsProcessed(state.iterations() * triangles);
}
BENCHMARK(BM_BuildModelAndPartHierarchies)->Unit(benchmark::kMillisecond);

void BM_ClosestHitWholeModel(benchmark::State& state) {
    Model& m = model();
    build_all(m.doc);
    size_t i = 0;
    int hits = 0;
    for (auto _ : state) {
        const Ray& r = m.rays[i++ % m.rays.size()];
        int part = 0, triangle = 0, face = 0;
        double t = 0;
        hits +=
            doc_ray_closest_hit(m.doc, &r.origin, &r.direction, std::numeric_limits<double>::max(),
                                &part, &triangle, &face, &t);
    }
    state.counters["hit share"] = double(hits) / double(state.iterations());
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ClosestHitWholeModel);

void BM_BruteForce1000Triangles(benchmark::State& state) {
    Model& m = model();
    const int part = 1;
    int count = 0;
    const int* corners = nullptr;
    ogl2_part_triangles_get(*m.doc, part, &count, &corners);
    const int offset = doc_part_first_point(*m.doc, part) - 1;
    std::vector<int> tris;
    for (int k = 1; k <= count && k <= 1000; ++k) {
        for (int c = 0; c < 3; ++c) tris.push_back(corners[3 * k + c] + offset);
    }
    size_t i = 0;
    for (auto _ : state) {
        const Ray& r = m.rays[i++ % m.rays.size()];
        const double o[3] = {r.origin.x, r.origin.y, r.origin.z};
        const double d[3] = {r.direction.x, r.direction.y, r.direction.z};
        double best = std::numeric_limits<double>::max();
        for (size_t k = 0; k < tris.size(); k += 3) {
            double t, w1, w2;
            if (geom_ray_hits_triangle(*m.doc, 0, &tris[k], o, d, &t, &w1, &w2) && t < best) {
                best = t;
            }
        }
        benchmark::DoNotOptimize(best);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_BruteForce1000Triangles);

}  // namespace
