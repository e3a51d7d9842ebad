// The records shared by whoever starts a ray trace and the job, and the
// job's control interface. The job here is the least one: a single control
// thread that, on each refresh request, paints a fixed gradient into the
// image, counts one more sample per pixel, notes the elapsed seconds and
// posts the progress message. The image record and its reference count
// are the real ones (the records: foundation/raytrace_records.h). Prefix rt_.
#pragma once

#include "foundation/raytrace_records.h"
#include "platform/window_message.h"

#include <cstdint>

struct Document;

// Posted by the job after each refinement: wParam the job's RtImage,
// lParam the value given with the refresh request.
inline constexpr unsigned kRtProgressMessage = 0x8000 + 0x17;

// Count 1, adjustments at their defaults, pixels cleared; null when the
// size is not positive or memory runs out.
RtImage* rt_image_create(int width, int height);
void rt_image_addref(RtImage* image);
// Drops a reference; the last one frees the pixels and the record.
void rt_image_release(RtImage* image);

// Zeroes the handle and *image, then starts the job with its own image
// reference and one for the caller in *image. 0; -1 when the image or the
// job cannot be allocated (or the size is not positive); -2 when the
// thread cannot be started. Nothing is left behind on failure.
int rt_start_job(Document* doc, RtJobHandle* handle, RtImage** image, const RtSettings* settings);
// Asks for the next refinement, answered by the progress message to
// `window` with `value`. Non-zero when queued; 0 without a job.
int rt_request_refresh(RtJobHandle* handle, WindowHandle window, int32_t value);
// Stops the job, waiting at most 500 ms for its thread, and zeroes the
// handle. Safe on a zeroed handle.
void rt_stop_job(RtJobHandle* handle);
