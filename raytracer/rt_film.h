// Where the samples of a ray-trace job go and how they become pixels: the
// camera that makes primary rays from a pane's ViewTransform, the Halton
// sampler that gives every pixel of a film enlarged by two pixels on each
// side exactly one well-stratified sample per pass, and the film that
// accumulates traced samples with a separable Lanczos filter of radius 2
// and resolves them over the backdrop. Workers generate samples and rays;
// only the job's control thread accumulates and resolves. Qt-free.
// Prefix rt_.
#pragma once

#include <cstdint>
#include <cstring>

#include "foundation/rb_tree.h"
#include "raytracer/rt_texture.h"
#include "raytracer/rt_traverse.h"

struct RtSettings;

// ---- samples -------------------------------------------------------------------------

// One sample, 32 bytes; blocks of them are 64-byte aligned and released
// with img_free_pixels.
struct RtSample {
    float x, y;              // window coordinates on the image plane
    float red, green, blue;  // traced colour; while generated, red and green
                             // hold the sample's 64-bit pattern index
    float alpha;             // 1 where a surface or the environment was seen
    float weight;            // 1.0
    float reserved;
};
static_assert(sizeof(RtSample) == 32, "a posted block counts 32 bytes a sample");

inline uint64_t rt_sample_index(const RtSample* s) {
    uint64_t i;
    std::memcpy(&i, &s->red, sizeof i);
    return i;
}
inline void rt_sample_set_index(RtSample* s, uint64_t i) {
    std::memcpy(&s->red, &i, sizeof i);
}

// ---- camera ---------------------------------------------------------------------------

struct RtCamera;
// Primary rays for `count` samples. 0.
using RtCameraRaysFn = int (*)(RtRay* rays, const RtSample* samples, int32_t count,
                               const RtCamera* camera);
// The window position of a model point and the camera ray from the image
// plane to it (its maximum distance ends at the point). 0; 1 when the point
// lies behind the camera (nothing is written then).
using RtCameraProjectFn = int (*)(RtRay* ray, float window[2], const float point[3],
                                  const RtCamera* camera);

struct RtCamera {
    RtCameraRaysFn generate;
    RtCameraProjectFn project;
    float origin[3];     // the eye (perspective) or eye + offset x direction
    float direction[3];  // unit viewing direction
    float right[3];
    float up[3];
    float pixel_width;  // window units a pixel
    float pixel_height;
    float near_distance;  // perspective: rays start on the plane at this depth
};

// From the job's settings (view, width, height): 0; -2 when the view is
// orthographic (kind 1), the size is not positive or the window is empty.
int rt_camera_setup_perspective(RtCamera* camera, const RtSettings* job);
// 0; -2 when the view is not orthographic, the size is not positive or the
// window is empty.
int rt_camera_setup_orthographic(RtCamera* camera, const RtSettings* job);
int rt_perspective_rays(RtRay* rays, const RtSample* samples, int32_t count,
                        const RtCamera* camera);
int rt_orthographic_rays(RtRay* rays, const RtSample* samples, int32_t count,
                         const RtCamera* camera);
int rt_perspective_project(RtRay* ray, float window[2], const float point[3],
                           const RtCamera* camera);
int rt_orthographic_project(RtRay* ray, float window[2], const float point[3],
                            const RtCamera* camera);

// ---- Halton sampling ---------------------------------------------------------------------

struct RtHaltonSampler {
    int32_t scale2;  // smallest power of 2 at least the enlarged width
    int32_t exponent2;
    int32_t scale3;  // smallest power of 3 at least the enlarged height
    int32_t exponent3;
    int32_t inverse2;  // of scale3 modulo scale2
    int32_t inverse3;  // of scale2 modulo scale3
    int64_t stride;    // scale2 x scale3: the indices of one pass
};

// For an enlarged film of width x height (W + 4, H + 4; sizes below 1
// count as 1).
void rt_halton_init(RtHaltonSampler* sampler, int32_t width, int32_t height);
// The pattern index of pass p >= 1 whose sample falls into pixel (column,
// row) of the enlarged film.
uint64_t rt_halton_index(int32_t column, int32_t row, int64_t pass, const RtHaltonSampler* sampler);
// The base-b digits of the index mirrored at the radix point, in [0, 1).
float rt_radical_inverse(uint64_t index, int base);
// Mirrors the lowest `digits` base-b digits of value into an integer.
uint64_t rt_inverse_radical_inverse(uint64_t value, int base, int digits);

// ---- film ------------------------------------------------------------------------------

struct RtFilm;
// A new block of `count` samples from index `first` on. 0; -1 when the
// block cannot be allocated.
using RtFilmGenerateFn = int (*)(RtSample** block, int32_t count, uint64_t first,
                                 const RtFilm* film);
using RtFilmAccumulateFn = int (*)(const RtSample* block, int32_t count, RtFilm* film);
using RtFilmResolveFn = int (*)(float** out, int32_t* width, int32_t* height, int32_t* stride,
                                RtFilm* film);

inline constexpr int kRtFilterTableSize = 32;

struct RtFilm {
    RtFilmGenerateFn generate;
    RtFilmAccumulateFn accumulate;
    RtFilmResolveFn resolve;
    RtHaltonSampler sampler;
    int32_t width;
    int32_t height;
    float x0;  // window left
    float y0;  // window bottom
    float pixel_width;
    float pixel_height;
    float inv_pixel_width;
    float inv_pixel_height;
    float filter[kRtFilterTableSize];  // rt_lanczos_table
    int32_t backdrop_kind;             // 0 none, 1 corner colours, 2 image
    float backdrop[4][4];              // corners bottom-left, bottom-right, top-right,
                                       // top-left; colour in the working space
    RtTexture* backdrop_texture;       // owned by the colour-texture tree
    // W x H pixels each, row 0 the bottom row of the view, 64-byte aligned:
    float* accumulation;  // premultiplied colour and alpha, times filter weight
    float* weights;       // sample weight times filter weight
    float* output;        // the resolved picture: red, green, blue, alpha
};

// Sets the film up for the job's size, window and backdrop; the backdrop
// image is loaded into the colour-texture tree, and when it cannot be the
// job's backdrop kind becomes 0. `kind` is the kind of film: 1, the only
// one. 0; -2 for a width or height of 0 or less or an empty window; -1 when
// a buffer cannot be allocated (nothing stays allocated then).
int rt_film_init(RtFilm* film, int kind, RtSettings* job, TreeNode** color_tree);
// Frees the buffers and zeroes the film.
void rt_film_free(RtFilm* film);
int rt_film_generate(RtSample** block, int32_t count, uint64_t first, const RtFilm* film);
// Adds each sample to the pixels within two pixels of it. 0.
int rt_film_accumulate(const RtSample* block, int32_t count, RtFilm* film);
// Resolves into the film's output buffer and answers it with W, H and a
// row stride of W pixels. 0; -2 for a film without buffers.
int rt_film_resolve(float** out, int32_t* width, int32_t* height, int32_t* stride, RtFilm* film);

// The Lanczos window of radius 2 at distances i / 15 pixel, i = 0..30;
// entry 31 is 0.
void rt_lanczos_table(float table[kRtFilterTableSize]);
// The filter weight at a distance d in pixels, interpolated in the table;
// 0 from 2 on.
float rt_filter_weight(const float table[kRtFilterTableSize], float d);
