#include "raytracer/rt_job.h"

#include "foundation/image_file.h"
#include "views/services_used.h"

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <deque>
#include <memory>
#include <mutex>
#include <new>
#include <thread>

// One request of the queue: a refresh for a window, or the stop.
struct RtRequest {
    bool stop;
    WindowHandle window;
    int32_t value;
};

// Shared by the caller's handle and the control thread; the last of the
// two to let go frees it, so a thread that outlives the 500 ms wait still
// finds its queue.
struct RtJob {
    std::mutex lock;
    std::condition_variable wake;
    std::deque<RtRequest> queue;
    bool finished = false;
    std::condition_variable done;
    std::atomic<int> refs{2};
    RtImage* image = nullptr;  // the job's own reference
    RtSettings settings{};
};

namespace {

void job_release(RtJob* job) {
    if (job->refs.fetch_sub(1) == 1) delete job;
}

// A fixed gradient: red across, green upwards, a blue that rises with the
// samples so each refinement differs.
void paint_gradient(RtImage* img) {
    const int w = img->width;
    const int h = img->height;
    const auto blue = static_cast<uint8_t>((img->samples_per_pixel * 16) & 0xFF);
    for (int y = 0; y < h; ++y) {
        uint8_t* row = img->pixels + static_cast<size_t>(y) * w * 4;
        for (int x = 0; x < w; ++x) {
            row[x * 4 + 0] = blue;
            row[x * 4 + 1] = static_cast<uint8_t>(h > 1 ? y * 255 / (h - 1) : 0);
            row[x * 4 + 2] = static_cast<uint8_t>(w > 1 ? x * 255 / (w - 1) : 0);
            row[x * 4 + 3] = 255;
        }
    }
}

void control_thread(RtJob* job) {
    const auto t0 = std::chrono::steady_clock::now();
    for (;;) {
        RtRequest r;
        {
            std::unique_lock<std::mutex> g(job->lock);
            job->wake.wait(g, [job] { return !job->queue.empty(); });
            r = job->queue.front();
            job->queue.pop_front();
        }
        if (r.stop) break;
        RtImage* img = job->image;
        img->samples_per_pixel += 1;
        img->elapsed_seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        paint_gradient(img);
        // Receivers only compare the pointer with the image they hold a
        // reference to, so a message that outlives the job reads nothing.
        platform_post_message(r.window, kRtProgressMessage, reinterpret_cast<uintptr_t>(img),
                              r.value);
    }
    rt_image_release(job->image);
    job->image = nullptr;
    {
        std::lock_guard<std::mutex> g(job->lock);
        job->finished = true;
    }
    job->done.notify_all();
    job_release(job);
}

void push(RtJob* job, const RtRequest& r) {
    {
        std::lock_guard<std::mutex> g(job->lock);
        job->queue.push_back(r);
    }
    job->wake.notify_one();
}

}  // namespace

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

int rt_start_job(Document*, RtJobHandle* handle, RtImage** image, const RtSettings* settings) {
    *handle = RtJobHandle{};
    *image = nullptr;
    if (!settings) return -1;
    auto* job = new (std::nothrow) RtJob;
    if (!job) return -1;
    job->settings = *settings;
    job->image = rt_image_create(settings->width, settings->height);
    if (!job->image) {
        delete job;
        return -1;
    }
    rt_image_addref(job->image);
    RtImage* mine = job->image;
    try {
        std::thread(control_thread, job).detach();
    } catch (...) {
        rt_image_release(mine);
        rt_image_release(mine);
        delete job;
        return -2;
    }
    handle->thread = job;
    handle->port = job;
    *image = mine;
    return 0;
}

int rt_request_refresh(RtJobHandle* handle, WindowHandle window, int32_t value) {
    if (!handle || !handle->port) return 0;
    push(handle->port, RtRequest{false, window, value});
    return 1;
}

void rt_stop_job(RtJobHandle* handle) {
    if (!handle) return;
    RtJob* job = handle->port ? handle->port : handle->thread;
    if (job) {
        push(job, RtRequest{true, nullptr, 0});
        std::unique_lock<std::mutex> g(job->lock);
        job->done.wait_for(g, std::chrono::milliseconds(500), [job] { return job->finished; });
        g.unlock();
        job_release(job);
    }
    *handle = RtJobHandle{};
}
