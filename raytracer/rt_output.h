// The output chain of a ray-trace job: at every refresh the control thread
// resolves the film into a float picture and passes it through a fixed row
// of stages into the shared RtImage's 8-bit pixels: pass-through,
// brightness with a hue-keeping clamp, gamma/contrast/saturation, and the
// encoding with ordered dithering (sRGB when the job renders in linear
// light, plain otherwise). The adjustments are read from the image, where
// the user interface writes them; they never change the film. Qt-free.
// Prefix rt_.
#pragma once

#include <cstdint>

struct RtFilm;
struct RtImage;

// A picture is 4 floats a pixel (red, green, blue, alpha), `width` x
// `height` pixels, rows `stride` pixels apart, row 0 the bottom row.

struct RtStage;
// A stage applied to the picture (the encoding stages write the image). 0
// or a negative code.
using RtStageFn = int (*)(const RtStage* stage, RtImage* image, float* picture, int32_t width,
                          int32_t height, int32_t stride);

struct RtStage {
    RtStageFn op;
    float dither[256];  // encoding stages: the dither offsets times the set-up's scale
};

// Resolves the film and runs the four stages into the image. 0, or the
// first negative answer (the chain stops there).
int rt_resolve_image(RtFilm* film, const RtStage* passthrough, const RtStage* brightness,
                     const RtStage* adjust, const RtStage* encode, RtImage* image);

// Stage set-ups, each 0. `scale` multiplies the dither offsets (1: the
// matrix as it is).
int rt_stage_passthrough_setup(RtStage* stage);
int rt_stage_brightness_setup(RtStage* stage);
int rt_stage_adjust_setup(RtStage* stage);
int rt_stage_encode_srgb_setup(RtStage* stage, float scale);
int rt_stage_encode_plain_setup(RtStage* stage, float scale);

// Brightness b: colours divided by 1 - b when |b| > 0.001 (b = 1 leaves
// them), then rt_clamp_colours. 0.
int rt_stage_brightness(float* picture, int32_t width, int32_t height, int32_t stride,
                        float brightness);
// Gamma, contrast and saturation (brightness is the brightness stage's);
// neutral values are skipped. 0.
int rt_adjust_pixels(float* picture, int32_t width, int32_t height, int32_t stride,
                     float brightness, float gamma, float contrast, float saturation);
// Encode the picture into `pixels` (blue, green, red, alpha; row 0 first)
// and give the image the picture's size. 0; -2 when the picture's pixel
// count differs from the image's, whose pixels would not hold it.
int rt_encode_srgb(RtImage* image, uint8_t* pixels, const float* picture, int32_t width,
                   int32_t height, int32_t stride, const RtStage* stage);
int rt_encode_plain(RtImage* image, uint8_t* pixels, const float* picture, int32_t width,
                    int32_t height, int32_t stride, const RtStage* stage);

// Red, green and blue multiplied by 1 / divisor (a divisor of 0 changes
// nothing); alpha untouched.
void rt_scale_colours(float* picture, int32_t width, int32_t height, int32_t stride, float divisor);
// Red, green, blue below 0 or not a number become 0; alpha into 0..1;
// when a colour channel exceeds 1, all three are divided by the largest.
void rt_clamp_colours(float* picture, int32_t width, int32_t height, int32_t stride);
