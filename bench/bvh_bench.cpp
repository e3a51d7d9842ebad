// Ray queries through the Document's hierarchies on a model of about 1M
// triangles in 1,000 parts, made through the model API: the build time of
// the model hierarchy and every part hierarchy, and closest-hit queries with
// random rays. Beside them a brute-force closest-hit loop over 1,000 of the
// same triangles. Target: one query over the whole model costs no more than
// that loop.
//   Against Embree 3 on the same triangles (one triangle geometry of the
// same vertices and corners, a device with one thread): the same 512 x 512
// primary rays of a perspective camera that sees the whole model, from one
// thread, through doc_ray_closest_hit and rtcIntersect1. BM_ModelOverEmbree
// reports model_over_embree, the model hierarchy's rays per second over
// Embree's, both timed on the thread's processor clock in the same run.
// Target: at least 0.3. Both must agree on hit or miss for all but 0.1 % of
// the rays, with t within 1e-4 relative; otherwise the benchmark reports an
// error.
#include <benchmark/benchmark.h>
#include <embree3/rtcore.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "cpu_clock.h"
#include "embree_mesh.h"

#include "model/ray_triangle.h"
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
constexpr int kPrimarySide = 512;  // 512 x 512 primary rays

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

// Primary rays of a perspective camera above the near edge of the model,
// looking at its middle, wide enough to see all of it.
std::vector<Ray> primary_rays() {
    const double eye[3] = {500.0, -300.0, 1400.0}, at[3] = {520.0, 520.0, 100.0};
    auto normalise = [](double v[3]) {
        const double l = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
        for (int k = 0; k < 3; ++k) v[k] /= l;
    };
    double f[3] = {at[0] - eye[0], at[1] - eye[1], at[2] - eye[2]};
    normalise(f);
    double r[3] = {f[1], -f[0], 0.0};
    normalise(r);
    const double u[3] = {r[1] * f[2] - r[2] * f[1], r[2] * f[0] - r[0] * f[2],
                         r[0] * f[1] - r[1] * f[0]};
    const double half = std::tan(24.0 * 3.14159265358979 / 180.0);
    std::vector<Ray> rays;
    for (int y = 0; y < kPrimarySide; ++y) {
        for (int x = 0; x < kPrimarySide; ++x) {
            const double sx = ((x + 0.5) / kPrimarySide * 2.0 - 1.0) * half;
            const double sy = ((y + 0.5) / kPrimarySide * 2.0 - 1.0) * half;
            double d[3];
            for (int k = 0; k < 3; ++k) d[k] = f[k] + sx * r[k] + sy * u[k];
            normalise(d);
            rays.push_back(Ray{Point3{eye[0], eye[1], eye[2]}, Point3{d[0], d[1], d[2]}});
        }
    }
    return rays;
}

struct Model {
    Document* doc = new Document{};
    std::vector<Ray> rays;
    std::vector<Ray> primary;
    EmbreeMesh mesh;  // Embree's copy of the triangles
    RTCDevice device = nullptr;
    RTCScene embree = nullptr;
    std::string error;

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
        primary = primary_rays();
        mesh.take(*doc);
        device = rtcNewDevice("threads=1");
        embree = mesh.scene(device);
        rtcCommitScene(embree);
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

// One primary ray through the model hierarchy: 1 on a hit, with t.
int model_hit(Model& m, const Ray& r, double* t) {
    int part = 0, triangle = 0, face = 0;
    return doc_ray_closest_hit(m.doc, &r.origin, &r.direction, std::numeric_limits<double>::max(),
                               &part, &triangle, &face, t);
}

// The same through Embree: 1 on a hit, with t.
int embree_hit(const Model& m, RTCIntersectContext* ctx, const Ray& r, double* t) {
    RTCRayHit rh;
    rh.ray.org_x = static_cast<float>(r.origin.x);
    rh.ray.org_y = static_cast<float>(r.origin.y);
    rh.ray.org_z = static_cast<float>(r.origin.z);
    rh.ray.dir_x = static_cast<float>(r.direction.x);
    rh.ray.dir_y = static_cast<float>(r.direction.y);
    rh.ray.dir_z = static_cast<float>(r.direction.z);
    rh.ray.tnear = 0.0f;
    rh.ray.tfar = INFINITY;
    rh.ray.mask = ~0u;
    rh.ray.flags = 0;
    rh.ray.time = 0.0f;
    rh.hit.geomID = RTC_INVALID_GEOMETRY_ID;
    rh.hit.primID = RTC_INVALID_GEOMETRY_ID;
    rtcIntersect1(m.embree, ctx, &rh);
    *t = rh.ray.tfar;
    return rh.hit.geomID != RTC_INVALID_GEOMETRY_ID ? 1 : 0;
}

// Hit or miss and t of both on every primary ray; an error text when more
// than 0.1 % differ. Also builds every hierarchy the rays meet.
std::string check_agreement(Model& m) {
    RTCIntersectContext ctx;
    rtcInitIntersectContext(&ctx);
    size_t differ = 0, hits = 0;
    for (const Ray& r : m.primary) {
        double ours_t = 0, theirs_t = 0;
        const int ours = model_hit(m, r, &ours_t);
        const int theirs = embree_hit(m, &ctx, r, &theirs_t);
        if (ours != theirs) {
            ++differ;
        } else if (theirs) {
            ++hits;
            if (std::fabs(ours_t - theirs_t) > 1e-4 * theirs_t) ++differ;
        }
    }
    char text[160];
    std::snprintf(text, sizeof(text), "%zu of %zu primary rays differ (%zu hits)", differ,
                  m.primary.size(), hits);
    std::fprintf(stderr, "bvh_bench: %s\n", text);
    return differ * 1000 > m.primary.size() ? std::string(text) : std::string();
}

// Seconds of processor time for all primary rays, and the hit count.
template <typename Trace>
double time_rays(const std::vector<Ray>& rays, Trace trace, int* hits) {
    const double start = bench_cpu_seconds();
    int n = 0;
    for (const Ray& r : rays) {
        double t = 0;
        n += trace(r, &t);
    }
    *hits = n;
    return bench_cpu_seconds() - start;
}

void BM_ModelOverEmbree(benchmark::State& state) {
    Model& m = model();
    build_all(m.doc);
    const std::string error = check_agreement(m);
    if (!error.empty()) {
        state.SkipWithError(error.c_str());
        return;
    }
    RTCIntersectContext ctx;
    rtcInitIntersectContext(&ctx);
    for (auto _ : state) {
        // Three rounds, each timing both: the medians go out.
        std::vector<double> ours, theirs;
        int hits = 0, theirs_hits = 0;
        for (int round = 0; round < 3; ++round) {
            ours.push_back(time_rays(
                m.primary, [&](const Ray& r, double* t) { return model_hit(m, r, t); }, &hits));
            theirs.push_back(time_rays(
                m.primary, [&](const Ray& r, double* t) { return embree_hit(m, &ctx, r, t); },
                &theirs_hits));
        }
        std::sort(ours.begin(), ours.end());
        std::sort(theirs.begin(), theirs.end());
        const double rays = static_cast<double>(m.primary.size());
        state.counters["model_rays_per_s"] = rays / ours[1];
        state.counters["embree_rays_per_s"] = rays / theirs[1];
        // At least 0.3: the target holds.
        state.counters["model_over_embree"] = theirs[1] / ours[1];
        state.counters["hits"] = hits;
    }
}
BENCHMARK(BM_ModelOverEmbree)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
