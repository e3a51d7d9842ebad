// Plain records of the ray tracer that the lower layers read field by
// field: the job description, the shared result image and the caller's job
// handle. The 3D view fills a description for a pane, keeps the handle and
// shows the image; the operations belong to the ray tracer
// (raytracer/rt_job.h), whose header includes this one.
#pragma once

#include <atomic>
#include <cstdint>

#include "foundation/renderer_records.h"

// What to render; copied whole into the job at start.
struct RtSettings {
    int32_t width;
    int32_t height;
    ViewTransform view;
    float ambient[3];
    int32_t ambient_occlusion_on;
    float ambient_occlusion_distance;
    char environment_image[260];
    float zenith[3];
    float nadir[3];
    int32_t ground_plane_on;
    int32_t backdrop_kind;
    float backdrop_colours[4][4];
    char backdrop_image[260];
    int32_t linear_colour_on;
};

// The result image, shared by the job and the caller. Row 0 is the bottom
// row of the view; each pixel is blue, green, red, alpha.
struct alignas(64) RtImage {
    int32_t width;
    int32_t height;
    uint8_t* pixels;
    float brightness;
    float gamma;
    float contrast;
    float saturation;
    int32_t samples_per_pixel;
    double elapsed_seconds;
    std::atomic<int32_t> refs;
};

struct RtJob;
// The caller's handle of a running job; zeroed when no job runs.
struct RtJobHandle {
    RtJob* thread;  // the control thread's state, shared with the thread
    RtJob* port;    // the request queue; the caller's reference to it
};
