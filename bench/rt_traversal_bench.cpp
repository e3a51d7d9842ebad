// The ray tracer's hierarchy against Embree 3 on the same triangles: 100,000
// axis-aligned boxes (1.2M triangles) of random sizes and places, made
// through the model API and turned into a scene by rt_build_scene; the same
// vertex and index buffers go to Embree as one triangle geometry.
//   Closest hit: the same 1M primary rays (one per pixel of a 1000 x 1000
//   perspective camera that sees the whole scene) through
//   rt_intersect_closest and rtcIntersect1, on one thread and on all cores,
//   split the same way over std::threads, in the ray tracer's blocks.
//   Target: at least 1x Embree's rays per second.
//   Build: boxes, geom_bvh_build_float and the copy into hierarchy order
//   (rt_scene_build_hierarchy), which runs on every core, against
//   rtcCommitScene (default quality) on a device with every core. Target:
//   at most 1.3x Embree's time. The commit on a device with one thread is
//   reported beside it.
// BM_Ratios reports the three figures with targets as counters, the ray
// tracer and Embree taking turns in the same run; the benchmarks after it
// time each on its own.
// Both must agree on hit or miss for all but 0.01 % of the rays, with t
// within 1e-4 relative, and the closest-hit walk must find the binary
// walk's distance for every ray; otherwise every benchmark reports an
// error.
#include <benchmark/benchmark.h>
#include <embree3/rtcore.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "bench/cpu_clock.h"
#include "bench/embree_mesh.h"
#include "foundation/raytrace_records.h"
#include "model/document.h"
#include "model/geometry_tables.h"
#include "model/part_table.h"
#include "ogl2/face_tessellation.h"
#include "platform/process.h"
#include "raytracer/rt_job.h"
#include "raytracer/rt_scene.h"
#include "raytracer/rt_traverse.h"

namespace {

constexpr int kBoxes = 100000;
constexpr int kWidth = 1000;
constexpr int kHeight = 1000;

void add_box(Document* doc, double x, double y, double z, double dx, double dy, double dz) {
    const int first_point = doc->points.count + 1;
    const double px[8] = {x, x + dx, x + dx, x, x, x + dx, x + dx, x};
    const double py[8] = {y, y, y + dy, y + dy, y, y, y + dy, y + dy};
    const double pz[8] = {z, z, z, z, z + dz, z + dz, z + dz, z + dz};
    for (int i = 0; i < 8; ++i) doc_add_point_xyz(doc, 0, px[i], py[i], pz[i]);
    static constexpr int kFaces[6][4] = {{1, 4, 3, 2}, {5, 6, 7, 8}, {1, 2, 6, 5},
                                         {2, 3, 7, 6}, {3, 4, 8, 7}, {4, 1, 5, 8}};
    const int first_face = doc->faces.count + 1;
    for (const auto& f : kFaces) {
        const int list[5] = {0, first_point + f[0] - 1, first_point + f[1] - 1,
                             first_point + f[2] - 1, first_point + f[3] - 1};
        doc_add_face(doc, 0, 4, list);
    }
    doc_add_part_with_entry(doc, 0, 1, first_point, doc->points.count, first_face, doc->faces.count,
                            0, 0);
}

struct World {
    Document* doc = new Document{};
    RtSettings job{};
    RtScene scene{};
    RtShadeContext context{};
    EmbreeMesh mesh;  // Embree's copy of the triangles
    std::vector<RtRay> rays;
    RTCDevice device = nullptr;
    RTCScene embree = nullptr;
    std::string error;

    World() {
        doc_set_defaults(doc);
        doc_reset(doc);
        std::mt19937 rng(20240611);
        std::uniform_real_distribution<double> place(0.0, 1000.0), height(0.0, 60.0),
            size(0.5, 12.0);
        for (int i = 0; i < kBoxes; ++i)
            add_box(doc, place(rng), place(rng), height(rng), size(rng), size(rng), size(rng));
        if (rt_build_scene(doc, &scene, &context, 1, &job) < 0) {
            error = "rt_build_scene failed";
            return;
        }
        mesh.take(*doc);
        make_rays();
        device = rtcNewDevice("threads=1");
        embree = commit_embree(device);
        check_binary_walk();
        check_agreement();
    }

    RTCScene commit_embree(RTCDevice dev) const {
        RTCScene s = embree_scene(dev);
        rtcCommitScene(s);
        return s;
    }

    // The scene with its geometry, not yet built.
    RTCScene embree_scene(RTCDevice dev) const { return mesh.scene(dev); }

    // A perspective camera above the near edge of the field looking at its
    // middle, wide enough to see all of it.
    void make_rays() {
        const double eye[3] = {500.0, 200.0, 1800.0}, at[3] = {500.0, 500.0, 30.0};
        double f[3] = {at[0] - eye[0], at[1] - eye[1], at[2] - eye[2]};
        auto normalise = [](double v[3]) {
            const double l = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
            for (int k = 0; k < 3; ++k) v[k] /= l;
        };
        normalise(f);
        double r[3] = {f[1], -f[0], 0.0};
        normalise(r);
        const double u[3] = {r[1] * f[2] - r[2] * f[1], r[2] * f[0] - r[0] * f[2],
                             r[0] * f[1] - r[1] * f[0]};
        const double half = std::tan(19.0 * 3.14159265358979 / 180.0);
        rays.resize(static_cast<size_t>(kWidth) * kHeight);
        for (int y = 0; y < kHeight; ++y) {
            for (int x = 0; x < kWidth; ++x) {
                const double sx = ((x + 0.5) / kWidth * 2.0 - 1.0) * half;
                const double sy = ((y + 0.5) / kHeight * 2.0 - 1.0) * half;
                double d[3];
                for (int k = 0; k < 3; ++k) d[k] = f[k] + sx * r[k] + sy * u[k];
                normalise(d);
                RtRay& ray = rays[static_cast<size_t>(y) * kWidth + x];
                ray = RtRay{};
                for (int k = 0; k < 3; ++k) {
                    ray.origin[k] = static_cast<float>(eye[k]);
                    ray.direction[k] = static_cast<float>(d[k]);
                    ray.throughput[k] = 1.0f;
                }
                ray.max_distance = FLT_MAX;
            }
        }
    }

    static void embree_ray(RTCRayHit* rh, const RtRay& ray) {
        rh->ray.org_x = ray.origin[0];
        rh->ray.org_y = ray.origin[1];
        rh->ray.org_z = ray.origin[2];
        rh->ray.dir_x = ray.direction[0];
        rh->ray.dir_y = ray.direction[1];
        rh->ray.dir_z = ray.direction[2];
        rh->ray.tnear = 0.0f;
        rh->ray.tfar = INFINITY;
        rh->ray.mask = ~0u;
        rh->ray.flags = 0;
        rh->ray.time = 0.0f;
        rh->hit.geomID = RTC_INVALID_GEOMETRY_ID;
        rh->hit.primID = RTC_INVALID_GEOMETRY_ID;
    }

    // The closest-hit walk against the binary walk through the same
    // hierarchy, which keeps the nodes' order: the same distance bit for
    // bit, and the same primitive or another at exactly that distance.
    void check_binary_walk() {
        std::vector<RtStackEntry> stack(scene.node_count + 1);
        RtScene binary = scene;
        binary.wide = nullptr;
        size_t differ = 0;
        for (const RtRay& ray : rays) {
            RtHit got{}, want{};
            const int g = rt_intersect_closest(&got, &ray, stack.data(), &scene);
            const int b = rt_intersect_closest(&want, &ray, stack.data(), &binary);
            if ((g != 0) != (b != 0) || (g != 0 && std::memcmp(&got.t, &want.t, sizeof got.t) != 0))
                ++differ;
        }
        if (differ != 0) {
            char text[160];
            std::snprintf(text, sizeof(text), "%zu of %zu rays leave the binary walk's hits",
                          differ, rays.size());
            std::fprintf(stderr, "rt_traversal_bench: %s\n", text);
            error = text;
        }
    }

    void check_agreement() {
        std::vector<RtStackEntry> stack(scene.node_count + 1);
        RTCIntersectContext ctx;
        rtcInitIntersectContext(&ctx);
        size_t differ = 0, hits = 0;
        for (const RtRay& ray : rays) {
            RtHit hit{};
            const int ours = rt_intersect_closest(&hit, &ray, stack.data(), &scene);
            RTCRayHit rh;
            embree_ray(&rh, ray);
            rtcIntersect1(embree, &ctx, &rh);
            const bool theirs = rh.hit.geomID != RTC_INVALID_GEOMETRY_ID;
            if ((ours != 0) != theirs) {
                ++differ;
            } else if (theirs) {
                ++hits;
                if (std::fabs(hit.t - rh.ray.tfar) > 1e-4f * rh.ray.tfar) ++differ;
            }
        }
        char text[160];
        std::snprintf(text, sizeof(text), "%zu of %zu rays differ (%zu hits)", differ, rays.size(),
                      hits);
        std::fprintf(stderr, "rt_traversal_bench: %s\n", text);
        if (differ * 10000 > rays.size()) error = text;
    }
};

World& world() {
    static World w;
    return w;
}

// 0: one thread per processor the process may run on, as the hierarchy
// build and Embree's own thread pool count them; more would only queue.
int thread_count(int arg) {
    return arg > 0 ? arg : platform_usable_processors();
}

// The rays go to the threads as the ray tracer's job hands out its sample
// blocks: bands of whole rows, rt_block_size samples each (17 rows), taken
// in increasing order from one shared counter by whichever thread is free.
// The same split for both. A thread keeps to neighbouring rays, as a worker
// does, and one that other programs hold up does not leave its share to
// the end. Returns the processor seconds of all threads, which other
// programs on a shared machine disturb far less than the wall clock.
// trace(thread, row) traces one row; thread is 0 .. threads - 1.
template <typename Trace>
double run_split(int threads, Trace trace) {
    const int band_rows = std::max(1, rt_block_size(kWidth) / kWidth);
    std::atomic<int> next_row{0};
    std::vector<double> cpu(threads);
    auto work = [=, &cpu, &next_row](int i) {
        const double c0 = bench_cpu_seconds();
        for (;;) {
            const int first = next_row.fetch_add(band_rows, std::memory_order_relaxed);
            if (first >= kHeight) break;
            for (int y = first; y < std::min(kHeight, first + band_rows); ++y) trace(i, y);
        }
        cpu[i] = bench_cpu_seconds() - c0;
    };
    // One thread is the calling one: a thread of its own for every pass
    // would be placed anew each time, on a virtual processor of either
    // speed, where the caller mostly stays where it is.
    std::vector<std::thread> pool;
    for (int i = 1; i < threads; ++i) pool.emplace_back(work, i);
    work(0);
    for (std::thread& t : pool) t.join();
    double sum = 0;
    for (double c : cpu) sum += c;
    return sum;
}

// The rays through the ray tracer's hierarchy on `threads` threads, each
// with its stack; the processor seconds of all threads.
double trace_ours(World& w, int threads, std::vector<std::vector<RtStackEntry>>& stacks,
                  std::vector<int>& found) {
    return run_split(threads, [&](int i, int y) {
        RtStackEntry* stack = stacks[i].data();
        int n = 0;
        for (int x = 0; x < kWidth; ++x) {
            RtHit hit;
            n += rt_intersect_closest(&hit, &w.rays[static_cast<size_t>(y) * kWidth + x], stack,
                                      &w.scene) != 0;
        }
        found[i] += n;
    });
}

// The same rays through Embree's scene.
double trace_embree(World& w, int threads, std::vector<int>& found) {
    return run_split(threads, [&](int i, int y) {
        RTCIntersectContext ctx;
        rtcInitIntersectContext(&ctx);
        int n = 0;
        for (int x = 0; x < kWidth; ++x) {
            RTCRayHit rh;
            World::embree_ray(&rh, w.rays[static_cast<size_t>(y) * kWidth + x]);
            rtcIntersect1(w.embree, &ctx, &rh);
            n += rh.hit.geomID != RTC_INVALID_GEOMETRY_ID;
        }
        found[i] += n;
    });
}

// A stack for each of `threads` threads, deep enough for the hierarchy.
std::vector<std::vector<RtStackEntry>> stacks_for(const World& w, int threads) {
    return std::vector<std::vector<RtStackEntry>>(
        static_cast<size_t>(threads), std::vector<RtStackEntry>(w.scene.node_count + 1));
}

void BM_RtClosest(benchmark::State& state) {
    World& w = world();
    if (!w.error.empty()) {
        state.SkipWithError(w.error.c_str());
        return;
    }
    const int threads = thread_count(static_cast<int>(state.range(0)));
    auto stacks = stacks_for(w, threads);
    std::vector<int> found(threads);
    double cpu = 0;
    for (auto _ : state) cpu += trace_ours(w, threads, stacks, found);
    benchmark::DoNotOptimize(found.data());
    state.counters["threads"] = threads;
    state.counters["rays/s"] = benchmark::Counter(
        static_cast<double>(w.rays.size()) * state.iterations(), benchmark::Counter::kIsRate);
    // Rays per processor second of one thread.
    state.counters["rays/cpu_s"] = static_cast<double>(w.rays.size()) * state.iterations() / cpu;
}

void BM_EmbreeClosest(benchmark::State& state) {
    World& w = world();
    if (!w.error.empty()) {
        state.SkipWithError(w.error.c_str());
        return;
    }
    const int threads = thread_count(static_cast<int>(state.range(0)));
    std::vector<int> found(threads);
    double cpu = 0;
    for (auto _ : state) cpu += trace_embree(w, threads, found);
    benchmark::DoNotOptimize(found.data());
    state.counters["threads"] = threads;
    state.counters["rays/s"] = benchmark::Counter(
        static_cast<double>(w.rays.size()) * state.iterations(), benchmark::Counter::kIsRate);
    // Rays per processor second of one thread.
    state.counters["rays/cpu_s"] = static_cast<double>(w.rays.size()) * state.iterations() / cpu;
}

// The triangles' corners one after the other (nine floats a triangle), as
// the hierarchy build takes them.
std::vector<float> corner_soup(const World& w) {
    const size_t n = w.mesh.indices.size() / 3;
    std::vector<float> soup(9 * n);
    for (size_t t = 0; t < n; ++t)
        for (int c = 0; c < 3; ++c)
            for (int k = 0; k < 3; ++k)
                soup[9 * t + 3 * c + k] =
                    w.mesh.vertices[3 * static_cast<size_t>(w.mesh.indices[3 * t + c]) + k];
    return soup;
}

using Clock = std::chrono::steady_clock;

double seconds_since(Clock::time_point t0) {
    return std::chrono::duration<double>(Clock::now() - t0).count();
}

// One hierarchy build of the soup, freed after; the seconds of the build,
// or -1 when it fails.
double build_seconds(const std::vector<float>& soup) {
    const auto* corners = reinterpret_cast<const float(*)[3][3]>(soup.data());
    RtScene s{};
    const auto t0 = Clock::now();
    const int rc = rt_scene_build_hierarchy(&s, static_cast<int>(soup.size() / 9), corners, nullptr,
                                            1, nullptr, nullptr);
    const double t = seconds_since(t0);
    benchmark::DoNotOptimize(s.nodes);
    rt_scene_free(&s);
    return rc < 0 ? -1.0 : t;
}

// One commit of a fresh scene of the same triangles on `device`; the
// seconds of the commit alone.
double commit_seconds(const World& w, RTCDevice device) {
    RTCScene s = w.embree_scene(device);
    const auto t0 = Clock::now();
    rtcCommitScene(s);
    const double t = seconds_since(t0);
    rtcReleaseScene(s);
    return t;
}

// The times of the builds and commits alone (the scenes are made and freed
// outside them).
void BM_RtHierarchyBuild(benchmark::State& state) {
    World& w = world();
    if (!w.error.empty()) {
        state.SkipWithError(w.error.c_str());
        return;
    }
    const std::vector<float> soup = corner_soup(w);
    for (auto _ : state) {
        const double t = build_seconds(soup);
        if (t < 0) {
            state.SkipWithError("hierarchy build failed");
            break;
        }
        state.SetIterationTime(t);
    }
    state.counters["triangles"] = static_cast<double>(soup.size() / 9);
}

void BM_EmbreeCommit(benchmark::State& state) {
    World& w = world();
    if (!w.error.empty()) {
        state.SkipWithError(w.error.c_str());
        return;
    }
    for (auto _ : state) state.SetIterationTime(commit_seconds(w, w.device));
}

// The same commit on a device with Embree's default thread count (one per
// core), as the ray tracer's build uses every core: the like-for-like
// figure beside the one-thread commit above.
void BM_EmbreeCommitAllCores(benchmark::State& state) {
    World& w = world();
    if (!w.error.empty()) {
        state.SkipWithError(w.error.c_str());
        return;
    }
    RTCDevice device = rtcNewDevice(nullptr);
    for (auto _ : state) state.SetIterationTime(commit_seconds(w, device));
    rtcReleaseDevice(device);
}

// The wall seconds of one call of `work`.
template <typename Work>
double wall_seconds(Work work) {
    const auto t0 = Clock::now();
    work();
    return seconds_since(t0);
}

// The three figures with targets, the ray tracer and Embree taking turns
// round by round, each from the median of its rounds' wall times: on a
// virtual machine a processor's speed can change for seconds at a time,
// and timed one after the other the two would each meet a different one.
//   rays_vs_embree_1_thread, rays_vs_embree_all_threads: the ray tracer's
//     rays per second over Embree's (Embree's time over ours);
//   build_vs_embree_all_cores: the hierarchy build's time over Embree's
//     commit on a device with every core.
void BM_Ratios(benchmark::State& state) {
    World& w = world();
    if (!w.error.empty()) {
        state.SkipWithError(w.error.c_str());
        return;
    }
    const int all = thread_count(0);
    auto stacks = stacks_for(w, all);
    std::vector<int> found(all);
    const std::vector<float> soup = corner_soup(w);
    RTCDevice every_core = rtcNewDevice(nullptr);
    // Rounds a side: the one-thread pass takes about 0.2 s, the others a
    // tenth of that or less.
    struct Pair {
        int threads;
        int rounds;
        std::vector<double> ours, theirs;
    };
    Pair one{1, 7, {}, {}}, every{all, 21, {}, {}};
    std::vector<double> builds, commits;
    bool failed = false;
    for (auto _ : state) {
        // Untimed, once each: the heap and Embree's threads take their shape.
        trace_ours(w, all, stacks, found);
        trace_embree(w, all, found);
        failed = build_seconds(soup) < 0;
        commit_seconds(w, every_core);
        for (Pair* p : {&one, &every})
            for (int i = 0; i < p->rounds; ++i) {
                p->ours.push_back(
                    wall_seconds([&] { return trace_ours(w, p->threads, stacks, found); }));
                p->theirs.push_back(
                    wall_seconds([&] { return trace_embree(w, p->threads, found); }));
            }
        for (int i = 0; i < 11 && !failed; ++i) {
            const double b = build_seconds(soup);
            failed = b < 0;
            builds.push_back(b);
            commits.push_back(commit_seconds(w, every_core));
        }
    }
    rtcReleaseDevice(every_core);
    benchmark::DoNotOptimize(found.data());
    if (failed) {
        state.SkipWithError("hierarchy build failed");
        return;
    }
    state.counters["rays_vs_embree_1_thread"] = bench_median(one.theirs) / bench_median(one.ours);
    state.counters["rays_vs_embree_all_threads"] =
        bench_median(every.theirs) / bench_median(every.ours);
    state.counters["build_vs_embree_all_cores"] = bench_median(builds) / bench_median(commits);
    state.counters["build_ms"] = 1e3 * bench_median(builds);
    state.counters["commit_ms"] = 1e3 * bench_median(commits);
    state.counters["threads"] = all;
}

}  // namespace

BENCHMARK(BM_Ratios)->Iterations(1)->Unit(benchmark::kMillisecond);
// 1: one thread; 0: one per processor the process may run on.
BENCHMARK(BM_RtClosest)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_EmbreeClosest)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_RtHierarchyBuild)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(BM_EmbreeCommit)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(BM_EmbreeCommitAllCores)->Unit(benchmark::kMillisecond)->UseManualTime();
