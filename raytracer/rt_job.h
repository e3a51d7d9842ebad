// A ray-trace job: renders one view of the Document progressively on one
// control thread and one worker per processor (1 to 64). The scene is the
// job's own copy, built on the caller's thread before any thread starts.
// Workers trace blocks of samples and post them to the job's port; the
// control thread accumulates them into the film and, on request, resolves
// the film into the shared RtImage and posts the progress message. The
// caller talks to the job only through its RtJobHandle, the image and that
// message; at most one refresh in flight is the caller's rule. The image's
// reference count lets the job and the caller let go in either order.
// Prefix rt_. (The records: foundation/raytrace_records.h.)
#pragma once

#include "foundation/raytrace_records.h"
#include "platform/window_message.h"

#include <cstdint>

struct Document;

// Posted by the job after each refresh: wParam the job's RtImage, lParam
// the value given with the refresh request.
inline constexpr unsigned kRtProgressMessage = 0x8000 + 0x17;

// Keys of the job's port: what a packet asks of the control thread.
inline constexpr uint32_t kRtKeyBlock = 1;      // a traced block: bytes 32 x samples
inline constexpr uint32_t kRtKeyStop = 257;     // shut the workers down and end
inline constexpr uint32_t kRtKeyRefresh = 258;  // bytes: the caller's value; pointer: the window
inline constexpr uint32_t kRtKeyPause = 259;
inline constexpr uint32_t kRtKeyResume = 260;

// Blocks in flight per worker thread.
inline constexpr int kRtSlotsPerThread = 8;
inline constexpr int kRtMaxThreads = 64;

// Count 1, adjustments at their defaults, pixels cleared; null when the
// size is not positive or memory runs out.
RtImage* rt_image_create(int width, int height);
void rt_image_addref(RtImage* image);
// Drops a reference; the last one frees the pixels and the record.
void rt_image_release(RtImage* image);

// Zeroes the handle and *image, builds the scene and starts the job with
// its own image reference and one for the caller in *image. Returns once
// the control thread has set up the film, the camera and the workers: the
// scene build's result (0 or more); -1 when the Document gives nothing to
// trace (an empty view), memory runs out, or the film, camera or workers
// cannot be set up; -2 when a thread cannot be started. On failure
// nothing is left running, *image is null and the handle zeroed.
int rt_start_job(Document* doc, RtJobHandle* handle, RtImage** image, const RtSettings* settings);
// Asks for the current picture, answered by the progress message to
// `window` with `value`. Non-zero when queued; 0 without a job.
int rt_request_refresh(RtJobHandle* handle, WindowHandle window, int32_t value);
// Pause: every worker posts its current block and waits; refreshes are
// still answered. Resume lets them go on. Nothing without a job.
void rt_pause_job(RtJobHandle* handle);
void rt_resume_job(RtJobHandle* handle);
// Stops the job, waiting at most 500 ms for its control thread (which
// otherwise finishes in the background), and zeroes the handle. Refreshes
// asked for before the stop are still answered. Safe on a zeroed handle.
void rt_stop_job(RtJobHandle* handle);
// Posts the progress message for the job's latest refresh request.
// Non-zero when posted.
int rt_post_progress(RtImage* image, RtJob* job);

// Samples in one block for an image `width` pixels wide: always more than
// 16384 and at most 16384 + width.
int32_t rt_block_size(int32_t width);

// ---- test hooks -------------------------------------------------------------------
// Kept apart from RtSettings, whose layout callers fill. Read by
// rt_start_job when a job starts; the defaults change nothing.
struct RtJobTestHooks {
    int processors = 0;  // > 0: taken for the processor count (still clamped to 1..64)
    int seeded = 0;      // 1: worker i seeds its generator with seed + i
    uint32_t seed = 0;
    int block_limit = -1;   // >= 0: after this many blocks the workers wait as if paused
    int hold_control = 0;   // 1: the control thread reads no packet until every slot is taken
                            // and every worker waits for one
    int keep_priority = 0;  // 1: the threads keep the caller's priority, so that tests on a
                            // busy machine are not starved
};
void rt_job_set_test_hooks(const RtJobTestHooks& hooks);

// What a test can see of a running job.
struct RtJobProbe {
    int threads;  // the clamped processor count
    int started_workers;
    int slot_count;  // kRtSlotsPerThread x threads
    int free_slots;
    int blocks_fetched;
    int idle_workers;  // waiting for a slot, at the block limit or while paused
};
RtJobProbe rt_job_probe(const RtJobHandle* handle);
// Jobs whose records are still alive (a job ends in the background when it
// outlives its caller's wait).
int rt_job_live_count();
