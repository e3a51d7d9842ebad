#include "raytracer/rt_job.h"

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>
#include <new>
#include <random>
#include <thread>

#include "foundation/image_file.h"
#include "foundation/return_codes.h"
#include "raytracer/rt_film.h"
#include "raytracer/rt_output.h"
#include "raytracer/rt_scene.h"
#include "raytracer/rt_shade.h"
#include "raytracer/rt_texture.h"
#include "raytracer/rt_traverse.h"

// =============================================================================
// The job's records
// =============================================================================

namespace {

// One packet of the port: a key, a byte count and a pointer.
struct RtPacket {
    uint32_t key;
    int64_t bytes;
    void* pointer;
};

using Clock = std::chrono::steady_clock;

std::atomic<int> g_live_jobs{0};

std::mutex g_hooks_lock;
RtJobTestHooks g_hooks;

}  // namespace

// Shared by the caller's handle and the control thread; the last of the two
// to let go frees it, so requests after the job's end go to a port nobody
// reads and a control thread that outlives the caller's wait still finds
// its records.
struct RtJob {
    std::atomic<int> refs{2};

    RtSettings settings{};
    int32_t thread_count = 1;
    RtJobTestHooks hooks{};

    // The port: packets in the order they were posted.
    std::mutex port_lock;
    std::condition_variable port_wake;
    std::deque<RtPacket> packets;

    // The gate: slot count, pause event and who waits at them. Workers
    // wait here for a slot, at the block limit and while paused; each of
    // these waits also ends on the stop flag, so a stop never hangs.
    std::mutex gate_lock;
    std::condition_variable gate_wake;
    int free_slots = 0;
    bool pause_event = true;  // signalled: workers run
    int idle_workers = 0;
    int blocks_fetched = 0;
    std::atomic<int> stop{0};    // written by the control thread
    std::atomic<int> paused{0};  // likewise

    // Set-up result and end, for rt_start_job and rt_stop_job.
    std::mutex state_lock;
    std::condition_variable state_wake;
    bool setup_done = false;
    int setup_result = 0;
    bool finished = false;

    // Written by the control thread only.
    WindowHandle refresh_window = nullptr;
    int32_t refresh_value = 0;
    int32_t started_workers = 0;
    std::thread workers[kRtMaxThreads];
    void* worker_records[kRtMaxThreads] = {};  // their RtWorker records
    RtImage* image = nullptr;                  // the job's own reference
    RtScene scene{};
    RtShadeContext context{};
    RtFilm film{};
    RtCamera camera{};
    RtStage stages[4]{};  // pass-through, brightness, adjustments, encoding
    Clock::time_point t0{};
    int64_t sample_total = 0;

    RtJob() { ++g_live_jobs; }
    ~RtJob() { --g_live_jobs; }
};

namespace {

// What one worker thread works with; made before its thread starts and
// freed after it ends, by the control thread.
struct RtWorker {
    RtJob* job;
    std::mt19937 rng;
    int32_t block_size;
    RtRay* rays;
    RtStackEntry* stack;
};

void job_release(RtJob* job) {
    if (job->refs.fetch_sub(1) == 1) delete job;
}

// Lower the calling thread's priority; a refusal leaves it as it is.
void lower_priority(int nice_value) {
    const auto tid = static_cast<id_t>(::syscall(SYS_gettid));
    (void)::setpriority(PRIO_PROCESS, tid, nice_value);
}

int post_packet(RtJob* job, uint32_t key, int64_t bytes, void* pointer) {
    try {
        std::lock_guard<std::mutex> g(job->port_lock);
        job->packets.push_back(RtPacket{key, bytes, pointer});
    } catch (...) {
        return 0;
    }
    job->port_wake.notify_one();
    return 1;
}

// ---- the gate --------------------------------------------------------------------

// A slot for the next block and its number; false on the stop. A paused
// job hands out no slot, so a worker that waited for one while the job was
// paused makes no further block; with a block limit, workers past it wait
// here as if paused.
bool fetch_slot(RtJob* job, int64_t* block) {
    std::unique_lock<std::mutex> g(job->gate_lock);
    const int limit = job->hooks.block_limit;
    const auto ready = [&] {
        return job->stop.load() != 0 || (job->pause_event && job->free_slots > 0 &&
                                         (limit < 0 || job->blocks_fetched < limit));
    };
    if (!ready()) {
        ++job->idle_workers;
        job->gate_wake.notify_all();  // a held control thread watches this
        job->gate_wake.wait(g, ready);
        --job->idle_workers;
    }
    if (job->stop.load()) return false;
    --job->free_slots;
    *block = job->blocks_fetched++;
    return true;
}

void release_slot(RtJob* job) {
    {
        std::lock_guard<std::mutex> g(job->gate_lock);
        ++job->free_slots;
    }
    job->gate_wake.notify_all();
}

// After a post: wait while paused (the pause event is reset).
void wait_while_paused(RtJob* job) {
    if (!job->paused.load()) return;
    std::unique_lock<std::mutex> g(job->gate_lock);
    if (job->pause_event || job->stop.load()) return;
    ++job->idle_workers;
    job->gate_wake.notify_all();
    job->gate_wake.wait(g, [job] { return job->pause_event || job->stop.load() != 0; });
    --job->idle_workers;
}

void set_paused(RtJob* job, bool paused) {
    {
        std::lock_guard<std::mutex> g(job->gate_lock);
        job->paused.store(paused ? 1 : 0);
        job->pause_event = !paused;
    }
    job->gate_wake.notify_all();
}

// ---- workers -----------------------------------------------------------------------

// Primary rays are made and traced in runs of this many samples: the rays
// of a run stay in the cache, and a stop waits for one run rather than a
// whole block.
constexpr int32_t kRayRun = 512;

// Traces the samples of a block in place; false when the job stopped
// meanwhile (the block is then of no use).
bool trace_block(RtWorker* w, RtSample* block, int32_t count) {
    RtJob* job = w->job;
    const RtScene* scene = &job->scene;
    const RtShadeContext* context = &job->context;
    const bool backdrop = job->settings.backdrop_kind != 0;
    for (int32_t first = 0; first < count; first += kRayRun) {
        if (job->stop.load(std::memory_order_relaxed)) return false;
        const int32_t n = std::min(kRayRun, count - first);
        RtSample* run = block + first;
        job->camera.generate(w->rays, run, n, &job->camera);
        for (int32_t i = 0; i < n; ++i) {
            const RtRay& ray = w->rays[i];
            float colour[3] = {0.0f, 0.0f, 0.0f};
            float alpha = 0.0f;
            RtHit hit{};
            if (rt_intersect_closest(&hit, &ray, w->stack, scene)) {
                rt_hit_complete(&hit, &ray, scene);
                alpha = 1.0f;
                rt_shade_and_trace(colour, &ray, &hit, 1, scene, w->stack, context, &w->rng);
            } else if (!backdrop) {
                alpha = 1.0f;
                rt_add_environment(colour, &ray, &context->environment);
            }
            RtSample& s = run[i];
            s.red = colour[0];
            s.green = colour[1];
            s.blue = colour[2];
            s.alpha = alpha;
        }
    }
    return true;
}

void rt_worker_loop(RtWorker* w) {
    RtJob* job = w->job;
    const int32_t B = w->block_size;
    for (;;) {
        int64_t k = 0;
        if (!fetch_slot(job, &k)) return;
        RtSample* block = nullptr;
        if (job->film.generate(&block, B, static_cast<uint64_t>(k) * static_cast<uint64_t>(B),
                               &job->film) < 0) {
            release_slot(job);
            return;
        }
        if (!trace_block(w, block, B)) {
            img_free_pixels(block);
            return;
        }
        if (!post_packet(job, kRtKeyBlock, static_cast<int64_t>(B) * sizeof(RtSample), block)) {
            img_free_pixels(block);
            release_slot(job);
            return;
        }
        wait_while_paused(job);
        if (job->stop.load()) return;
    }
}

void rt_worker_thread(RtWorker* w) {
    if (!w->job->hooks.keep_priority) lower_priority(19);
    rt_worker_loop(w);
}

// A worker's record with its ray buffer and traversal stack, or null when
// memory runs out. They are made and freed by the control thread, so that
// starting and ending a worker costs its thread little more than the thread.
RtWorker* worker_new(RtJob* job) {
    auto* w = new (std::nothrow) RtWorker{};
    if (!w) return nullptr;
    w->job = job;
    w->rays = static_cast<RtRay*>(rt_alloc_aligned(static_cast<int64_t>(kRayRun) * sizeof(RtRay)));
    w->stack = static_cast<RtStackEntry*>(
        rt_alloc_aligned(static_cast<int64_t>(job->scene.node_count + 1) * sizeof(RtStackEntry)));
    if (!w->rays || !w->stack) {
        img_free_pixels(w->rays);
        img_free_pixels(w->stack);
        delete w;
        return nullptr;
    }
    return w;
}

void worker_free(RtWorker* w) {
    if (!w) return;
    img_free_pixels(w->rays);
    img_free_pixels(w->stack);
    delete w;
}

// ---- control thread ---------------------------------------------------------------

// The next packet; pause and resume are handled here and waited past.
RtPacket rt_wait_packet(RtJob* job) {
    for (;;) {
        RtPacket p;
        {
            std::unique_lock<std::mutex> g(job->port_lock);
            job->port_wake.wait(g, [job] { return !job->packets.empty(); });
            p = job->packets.front();
            job->packets.pop_front();
        }
        if (p.key == kRtKeyPause) {
            set_paused(job, true);
        } else if (p.key == kRtKeyResume) {
            set_paused(job, false);
        } else {
            return p;
        }
    }
}

// Stops and joins every worker, then frees the blocks still queued unread.
void rt_shutdown_workers(RtJob* job) {
    {
        std::lock_guard<std::mutex> g(job->gate_lock);
        job->stop.store(1);
        job->paused.store(0);
        job->pause_event = true;
    }
    job->gate_wake.notify_all();
    for (int i = 0; i < job->started_workers; ++i) {
        if (job->workers[i].joinable()) job->workers[i].join();
        worker_free(static_cast<RtWorker*>(job->worker_records[i]));
        job->worker_records[i] = nullptr;
    }
    std::deque<RtPacket> rest;
    {
        std::lock_guard<std::mutex> g(job->port_lock);
        rest.swap(job->packets);
    }
    for (const RtPacket& p : rest)
        if (p.key == kRtKeyBlock) img_free_pixels(p.pointer);
}

void report_setup(RtJob* job, int result) {
    {
        std::lock_guard<std::mutex> g(job->state_lock);
        job->setup_done = true;
        job->setup_result = result;
    }
    job->state_wake.notify_all();
}

// Starts the workers: the number started.
int start_workers(RtJob* job) {
    const uint32_t base =
        job->hooks.seeded
            ? job->hooks.seed
            : static_cast<uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                        Clock::now().time_since_epoch())
                                        .count());
    const int32_t B = rt_block_size(job->settings.width);
    for (int i = 0; i < job->thread_count; ++i) {
        RtWorker* w = worker_new(job);
        if (!w) continue;
        w->rng.seed(base + static_cast<uint32_t>(i));
        w->block_size = B;
        try {
            job->workers[job->started_workers] = std::thread(rt_worker_thread, w);
        } catch (...) {
            worker_free(w);
            continue;
        }
        job->worker_records[job->started_workers] = w;
        std::lock_guard<std::mutex> g(job->gate_lock);
        ++job->started_workers;
    }
    std::lock_guard<std::mutex> g(job->gate_lock);
    return job->started_workers;
}

// With the hold hook: wait until every slot is taken and every worker
// waits for one.
void hold_until_slots_taken(RtJob* job) {
    std::unique_lock<std::mutex> g(job->gate_lock);
    job->gate_wake.wait(
        g, [job] { return job->free_slots == 0 && job->idle_workers == job->started_workers; });
}

void rt_control_thread(RtJob* job) {
    if (!job->hooks.keep_priority) lower_priority(5);
    RtShadeContext& ctx = job->context;
    int result = 0;

    // 1. Ambient light and occlusion.
    for (int k = 0; k < 3; ++k) ctx.ambient[k] = job->settings.ambient[k];
    if (job->settings.ambient_occlusion_on) {
        ctx.occlusion_samples = 4;
        ctx.sample_weight = 0.25f;
        ctx.occlusion_distance = job->settings.ambient_occlusion_distance;
        ctx.occlusion_inverse = 1.0f / job->settings.ambient_occlusion_distance;
    } else {
        ctx.occlusion_samples = 0;
        ctx.sample_weight = 1.0f;
        ctx.occlusion_distance = 1.0f;
        ctx.occlusion_inverse = 1.0f;
    }
    // 2. Ground plane.
    if (job->settings.ground_plane_on) rt_scene_add_ground_plane(&job->scene, &ctx);
    // 3. and 4. Film and camera.
    if (rt_film_init(&job->film, 1, &job->settings, &ctx.color_textures) < 0) result = KV_FAIL;
    if (result == 0) {
        const int rc = job->settings.view.kind == 1
                           ? rt_camera_setup_orthographic(&job->camera, &job->settings)
                           : rt_camera_setup_perspective(&job->camera, &job->settings);
        if (rc < 0) result = KV_FAIL;
    }
    // 5. Output chain.
    if (result == 0) {
        rt_stage_passthrough_setup(&job->stages[0]);
        rt_stage_brightness_setup(&job->stages[1]);
        rt_stage_adjust_setup(&job->stages[2]);
        if (job->settings.linear_colour_on)
            rt_stage_encode_srgb_setup(&job->stages[3], 1.0f);
        else
            rt_stage_encode_plain_setup(&job->stages[3], 1.0f);
    }
    // 6. Workers.
    if (result == 0) {
        job->free_slots = kRtSlotsPerThread * job->thread_count;
        if (start_workers(job) == 0) result = KV_FAIL;
    }
    report_setup(job, result);

    // 7. Serve the port until the stop.
    if (result == 0) {
        if (job->hooks.hold_control) hold_until_slots_taken(job);
        job->t0 = Clock::now();
        job->sample_total = 0;
        const int64_t per_pass =
            static_cast<int64_t>(job->settings.width + 4) * (job->settings.height + 4);
        for (;;) {
            const RtPacket p = rt_wait_packet(job);
            if (p.key == kRtKeyBlock) {
                auto* block = static_cast<RtSample*>(p.pointer);
                const auto count = static_cast<int32_t>(p.bytes / sizeof(RtSample));
                job->film.accumulate(block, count, &job->film);
                img_free_pixels(block);
                release_slot(job);
                job->sample_total += count;
            } else if (p.key == kRtKeyRefresh) {
                job->refresh_window = p.pointer;
                job->refresh_value = static_cast<int32_t>(p.bytes);
                RtImage* img = job->image;
                // Whole passes: each pass gives every pixel of the film and
                // its two-pixel margin one sample.
                img->samples_per_pixel = static_cast<int32_t>(job->sample_total / per_pass);
                const auto ms =
                    std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - job->t0)
                        .count();
                img->elapsed_seconds = static_cast<double>(ms) / 1000.0;
                rt_resolve_image(&job->film, &job->stages[0], &job->stages[1], &job->stages[2],
                                 &job->stages[3], img);
                rt_post_progress(img, job);
            } else if (p.key == kRtKeyStop) {
                rt_shutdown_workers(job);
                break;
            }
        }
    }

    // 8. Tear down.
    rt_film_free(&job->film);
    rt_scene_free(&job->scene);
    rt_shade_context_free(&job->context);
    rt_image_release(job->image);
    job->image = nullptr;
    {
        std::lock_guard<std::mutex> g(job->state_lock);
        job->finished = true;
    }
    job->state_wake.notify_all();
    job_release(job);
}

}  // namespace

// =============================================================================
// Image
// =============================================================================

RtImage* rt_image_create(int width, int height) {
    if (width < 1 || height < 1 || !img_size_ok(width, height)) return nullptr;
    auto* img = new (std::nothrow) RtImage{};
    if (!img) return nullptr;
    img->pixels = img_alloc_pixels(width, height);
    if (!img->pixels) {
        delete img;
        return nullptr;
    }
    std::memset(img->pixels, 0, static_cast<size_t>(width) * height * 4);
    img->width = width;
    img->height = height;
    img->gamma = 1.0f;
    img->refs.store(1);
    return img;
}

void rt_image_addref(RtImage* image) {
    if (image) image->refs.fetch_add(1);
}

void rt_image_release(RtImage* image) {
    if (!image) return;
    if (image->refs.fetch_sub(1) == 1) {
        img_free_pixels(image->pixels);
        delete image;
    }
}

// =============================================================================
// Job interface
// =============================================================================

int32_t rt_block_size(int32_t width) {
    const int32_t w = std::max(width, 1);
    return w * (16384 / w + 1);
}

int rt_start_job(Document* doc, RtJobHandle* handle, RtImage** image, const RtSettings* settings) {
    if (handle) *handle = RtJobHandle{};
    if (image) *image = nullptr;
    if (!doc || !handle || !image || !settings) return KV_FAIL;

    auto* job = new (std::nothrow) RtJob;
    if (!job) return KV_FAIL;
    {
        std::lock_guard<std::mutex> g(g_hooks_lock);
        job->hooks = g_hooks;
    }
    const int processors = job->hooks.processors > 0
                               ? job->hooks.processors
                               : static_cast<int>(std::thread::hardware_concurrency());
    job->thread_count = std::clamp(processors, 1, kRtMaxThreads);
    job->settings = *settings;
    job->image = rt_image_create(settings->width, settings->height);
    if (!job->image) {
        delete job;
        return KV_FAIL;
    }
    rt_image_addref(job->image);
    RtImage* mine = job->image;
    const auto fail = [&](int rc) {
        rt_image_release(mine);
        rt_image_release(mine);
        delete job;
        return rc;
    };

    const int built = rt_build_scene(doc, &job->scene, &job->context, 1, &job->settings);
    if (built < 0) return fail(built);

    try {
        std::thread(rt_control_thread, job).detach();
    } catch (...) {
        rt_scene_free(&job->scene);
        rt_shade_context_free(&job->context);
        return fail(KV_BAD_ARG);
    }

    // The film, camera and workers are the control thread's to set up; a
    // start that cannot trace says so now rather than never posting.
    int result;
    {
        std::unique_lock<std::mutex> g(job->state_lock);
        job->state_wake.wait(g, [job] { return job->setup_done; });
        result = job->setup_result;
    }
    if (result < 0) {
        // The control thread has released the job's image reference and
        // ends by itself.
        rt_image_release(mine);
        job_release(job);
        return result;
    }
    handle->thread = job;
    handle->port = job;
    *image = mine;
    return built;
}

int rt_request_refresh(RtJobHandle* handle, WindowHandle window, int32_t value) {
    if (!handle || !handle->port) return 0;
    return post_packet(handle->port, kRtKeyRefresh, value, window);
}

void rt_pause_job(RtJobHandle* handle) {
    if (handle && handle->port) post_packet(handle->port, kRtKeyPause, 0, nullptr);
}

void rt_resume_job(RtJobHandle* handle) {
    if (handle && handle->port) post_packet(handle->port, kRtKeyResume, 0, nullptr);
}

void rt_stop_job(RtJobHandle* handle) {
    if (!handle) return;
    RtJob* job = handle->port ? handle->port : handle->thread;
    if (job) {
        if (handle->port) post_packet(job, kRtKeyStop, 0, nullptr);
        if (handle->thread) {
            std::unique_lock<std::mutex> g(job->state_lock);
            job->state_wake.wait_for(g, std::chrono::milliseconds(500),
                                     [job] { return job->finished; });
        }
        job_release(job);
    }
    *handle = RtJobHandle{};
}

int rt_post_progress(RtImage* image, RtJob* job) {
    // Receivers only compare the pointer with the image they hold, so a
    // message that outlives the job reads nothing.
    return platform_post_message(job->refresh_window, kRtProgressMessage,
                                 reinterpret_cast<uintptr_t>(image), job->refresh_value);
}

// =============================================================================
// Test hooks
// =============================================================================

void rt_job_set_test_hooks(const RtJobTestHooks& hooks) {
    std::lock_guard<std::mutex> g(g_hooks_lock);
    g_hooks = hooks;
}

RtJobProbe rt_job_probe(const RtJobHandle* handle) {
    RtJobProbe p{};
    RtJob* job = handle ? handle->port : nullptr;
    if (!job) return p;
    std::lock_guard<std::mutex> g(job->gate_lock);
    p.threads = job->thread_count;
    p.started_workers = job->started_workers;
    p.slot_count = kRtSlotsPerThread * job->thread_count;
    p.free_slots = job->free_slots;
    p.blocks_fetched = job->blocks_fetched;
    p.idle_workers = job->idle_workers;
    return p;
}

int rt_job_live_count() {
    return g_live_jobs.load();
}
