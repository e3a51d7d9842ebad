// Rays of the ray tracer: the record every primary, secondary and shadow
// ray is carried in. The camera (raytracer/rt_film.h) makes primary rays;
// the hierarchy traversal and shading read and spawn them. Prefix rt_.
#pragma once

#include <cstdint>

// One ray with its differentials along film x and film y. Buffers of rays
// are 64-byte aligned.
struct RtRay {
    float origin[3];
    float start;         // distance at which the ray begins, 0
    float direction[3];  // unit
    float spare0;
    float max_distance;   // the largest float when unbounded
    int32_t ignore_part;  // 0 = none
    float ignore_cosine;
    float origin_dx[3];     // d origin / d film x
    float origin_dy[3];     // d origin / d film y
    float direction_dx[3];  // d direction / d film x
    float direction_dy[3];  // d direction / d film y
    float throughput[3];    // (1, 1, 1) for primary rays
    float spare1;
};
