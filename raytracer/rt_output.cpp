// The output chain of the ray tracer (see rt_output.h).
#include "raytracer/rt_output.h"

#include "foundation/colour.h"
#include "foundation/raytrace_records.h"
#include "foundation/return_codes.h"
#include "raytracer/rt_dither.h"
#include "raytracer/rt_film.h"

#include <algorithm>
#include <cmath>

namespace {

// Row y starts y*stride pixels in, at 4 floats a pixel, and the product is taken in 64 bits. With
// stride 640, x 3 and y 2 the offset is 4*(1280+3) = 5132 floats.
float* pixel(float* picture, int32_t stride, int32_t x, int32_t y) {
    return picture + 4 * (static_cast<int64_t>(y) * stride + x);
}

// sRGB transfer curve: linear below 0.0031308 and a 1/2.4 power above it. For 0.5 the result is
// 1.055*0.749-0.055, about 0.735.
float srgb_encode(float v) {
    return v <= 0.0031308f ? 12.92f * v : 1.055f * std::pow(v, 1.0f / 2.4f) - 0.055f;
}

// Only the pixel counts are compared, not the two sizes, so a 200x100 image accepts a 100x200
// picture and then takes its size. Output rows are packed at width*4 bytes, while input rows are
// stride pixels apart.
int encode(RtImage* image, uint8_t* pixels, const float* picture, int32_t width, int32_t height,
           int32_t stride, const RtStage* stage, bool srgb) {
    if (!image || !pixels || width <= 0 || height <= 0 ||
        static_cast<int64_t>(width) * height != static_cast<int64_t>(image->width) * image->height)
        return KV_BAD_ARG;
    const float* d = stage->dither;
    for (int32_t y = 0; y < height; ++y) {
        const float* src = picture + 4 * static_cast<int64_t>(y) * stride;
        uint8_t* out = pixels + 4 * static_cast<int64_t>(y) * width;
        // Row of the 16x16 dither matrix. Each channel reads the same 256 offsets at a differently
        // mirrored or transposed position, so the channels do not share one pattern.
        const int r = y % 16;
        for (int32_t x = 0; x < width; ++x, src += 4, out += 4) {
            const int c = x % 16;
            float v[3] = {src[0], src[1], src[2]};
            if (srgb)
                for (float& t : v) t = srgb_encode(t);
            // Alpha skips the sRGB curve; a not-a-number alpha becomes 0 before the clamp.
            const float a = std::isnan(src[3]) ? 0.0f : std::clamp(src[3], 0.0f, 1.0f);
            // Written in blue, green, red, alpha order. At pixel (0,0) blue reads d[255], green
            // d[240], red d[0] and alpha d[15].
            out[0] = rt_dither_byte(v[2], d[255 - 16 * r - c]);
            out[1] = rt_dither_byte(v[1], d[16 * (15 - c) + r]);
            out[2] = rt_dither_byte(v[0], d[16 * r + c]);
            out[3] = rt_dither_byte(a, d[16 * c + 15 - r]);
        }
    }
    image->width = width;
    image->height = height;
    return 0;
}

// Fills the chain's first slot and leaves the picture unchanged.
int op_passthrough(const RtStage*, RtImage*, float*, int32_t, int32_t, int32_t) {
    return 0;
}

// The brightness is read from the image at each refresh, so a value changed by the user interface
// applies the next time the film is resolved.
int op_brightness(const RtStage*, RtImage* image, float* picture, int32_t width, int32_t height,
                  int32_t stride) {
    return rt_stage_brightness(picture, width, height, stride, image->brightness);
}

int op_adjust(const RtStage*, RtImage* image, float* picture, int32_t width, int32_t height,
              int32_t stride) {
    return rt_adjust_pixels(picture, width, height, stride, image->brightness, image->gamma,
                            image->contrast, image->saturation);
}

int op_encode_srgb(const RtStage* stage, RtImage* image, float* picture, int32_t width,
                   int32_t height, int32_t stride) {
    return rt_encode_srgb(image, image->pixels, picture, width, height, stride, stage);
}

int op_encode_plain(const RtStage* stage, RtImage* image, float* picture, int32_t width,
                    int32_t height, int32_t stride) {
    return rt_encode_plain(image, image->pixels, picture, width, height, stride, stage);
}

// With scale 0, the non-encoding stages get an all-zero dither table.
void setup(RtStage* stage, RtStageFn op, float scale) {
    stage->op = op;
    for (int k = 0; k < 256; ++k) stage->dither[k] = kRtDither[k] * scale;
}

}  // namespace

// The stages run in the fixed order passthrough, brightness, adjust, encoding. A null stage or a
// stage without an op answers KV_BAD_ARG, even when earlier stages have already changed the
// picture.
int rt_resolve_image(RtFilm* film, const RtStage* passthrough, const RtStage* brightness,
                     const RtStage* adjust, const RtStage* encode_stage, RtImage* image) {
    if (!film || !image) return KV_BAD_ARG;
    float* picture = nullptr;
    int32_t w = 0, h = 0, stride = 0;
    int rc = rt_film_resolve(&picture, &w, &h, &stride, film);
    if (rc < 0) return rc;
    // The brightness stage's clamp puts the colours into 0..1 before the gamma, HSL and byte
    // encoding that follow it.
    for (const RtStage* s : {passthrough, brightness, adjust, encode_stage}) {
        if (!s || !s->op) return KV_BAD_ARG;
        rc = s->op(s, image, picture, w, h, stride);
        if (rc < 0) return rc;
    }
    return 0;
}

int rt_stage_passthrough_setup(RtStage* stage) {
    setup(stage, op_passthrough, 0.0f);
    return 0;
}

int rt_stage_brightness_setup(RtStage* stage) {
    setup(stage, op_brightness, 0.0f);
    return 0;
}

int rt_stage_adjust_setup(RtStage* stage) {
    setup(stage, op_adjust, 0.0f);
    return 0;
}

int rt_stage_encode_srgb_setup(RtStage* stage, float scale) {
    setup(stage, op_encode_srgb, scale);
    return 0;
}

int rt_stage_encode_plain_setup(RtStage* stage, float scale) {
    setup(stage, op_encode_plain, scale);
    return 0;
}

// The divisor is 1 - b: b 0.5 doubles the colours and b -1 halves them. For b 1 the divisor is 0,
// which rt_scale_colours ignores. The clamp runs in every case.
int rt_stage_brightness(float* picture, int32_t width, int32_t height, int32_t stride,
                        float brightness) {
    if (std::abs(brightness) > 0.001f)
        rt_scale_colours(picture, width, height, stride, 1.0f - brightness);
    rt_clamp_colours(picture, width, height, stride);
    return 0;
}

int rt_adjust_pixels(float* picture, int32_t width, int32_t height, int32_t stride,
                     float /*brightness*/, float gamma, float contrast, float saturation) {
    // e is the gamma exponent: gamma 2 gives e 0.5, so a channel of 0.25 becomes 0.5. Values
    // within 0.001 of neutral count as neutral.
    const float e = std::abs(gamma - 1.0f) >= 0.001f ? 1.0f / gamma : 1.0f;
    const float k = std::abs(contrast) < 0.001f ? 0.0f : contrast;
    const float s = std::abs(saturation) < 0.001f ? 0.0f : saturation;
    // When all three settings are neutral, the pixels are left untouched.
    if (e == 1.0f && k == 0.0f && s == 0.0f) return 0;
    // Positive contrast k gives c = 1-k and negative k gives 1/(k+1). The floor at the smallest
    // normal float keeps k = -1 from dividing by zero.
    const float c = k >= 0.0f ? 1.0f - k : 1.0f / std::max(k + 1.0f, 0x1p-126f);
    const float q = 1.0f - s;
    for (int32_t y = 0; y < height; ++y) {
        for (int32_t x = 0; x < width; ++x) {
            float* p = pixel(picture, stride, x, y);
            if (e != 1.0f)
                for (int i = 0; i < 3; ++i) p[i] = std::pow(p[i], e);
            // A pixel with only a gamma change skips the round trip through HSL.
            if (k == 0.0f && s == 0.0f) continue;
            float hue = 0.0f, sat = 0.0f, light = 0.0f;
            color_rgb_to_hsl_f(&hue, &sat, &light, p[0], p[1], p[2]);
            if (k != 0.0f) {
                // Lightness is mapped to -1..1 and pushed away from mid grey. With k 0.5 (c 0.5)
                // and lightness 0.75: xl 0.5, then (2-1)*0.5+1 = 1.5, so yl is 0.667 and lightness
                // becomes 0.833. Mid grey and the ends ±1 stay fixed, and a not-a-number result
                // leaves the lightness as it was.
                const float xl = 2.0f * light - 1.0f;
                if (xl != 0.0f) {
                    const float yl =
                        std::copysign(1.0f, xl) / ((1.0f / std::abs(xl) - 1.0f) * c + 1.0f);
                    if (!std::isnan(yl)) light = (yl + 1.0f) * 0.5f;
                }
            }
            // Positive s uses the same curve: sat 0.5 with s 0.5 becomes 1/1.5 = 0.667, and s 1
            // drives any nonzero saturation to 1. A saturation of 0 stays 0, which avoids 1/0.
            // Negative s scales the saturation down, and s -1 gives grey.
            if (s > 0.0f && sat > 0.0f)
                sat = 1.0f / ((1.0f / sat - 1.0f) * q + 1.0f);
            else if (s < 0.0f)
                sat *= 1.0f + s;
            color_hsl_to_rgb_f(&p[0], &p[1], &p[2], hue, sat, light);
        }
    }
    return 0;
}

int rt_encode_srgb(RtImage* image, uint8_t* pixels, const float* picture, int32_t width,
                   int32_t height, int32_t stride, const RtStage* stage) {
    return encode(image, pixels, picture, width, height, stride, stage, true);
}

int rt_encode_plain(RtImage* image, uint8_t* pixels, const float* picture, int32_t width,
                    int32_t height, int32_t stride, const RtStage* stage) {
    return encode(image, pixels, picture, width, height, stride, stage, false);
}

void rt_scale_colours(float* picture, int32_t width, int32_t height, int32_t stride,
                      float divisor) {
    if (divisor == 0.0f) return;
    // A single reciprocal is multiplied in, instead of dividing each channel.
    const float m = 1.0f / divisor;
    for (int32_t y = 0; y < height; ++y) {
        for (int32_t x = 0; x < width; ++x) {
            float* p = pixel(picture, stride, x, y);
            p[0] *= m;
            p[1] *= m;
            p[2] *= m;
        }
    }
}

void rt_clamp_colours(float* picture, int32_t width, int32_t height, int32_t stride) {
    for (int32_t y = 0; y < height; ++y) {
        for (int32_t x = 0; x < width; ++x) {
            float* p = pixel(picture, stride, x, y);
            float largest = 0.0f;
            for (int i = 0; i < 3; ++i) {
                // The test !(p >= 0) also catches not-a-number values.
                if (!(p[i] >= 0.0f)) p[i] = 0.0f;
                largest = std::max(largest, p[i]);
            }
            p[3] = std::isnan(p[3]) ? 0.0f : std::clamp(p[3], 0.0f, 1.0f);
            // Dividing by the largest channel keeps the hue: (2, 1, 0.5) becomes (1, 0.5, 0.25).
            if (largest > 1.0f) {
                // An infinite channel stays at full strength, the finite
                // ones at none.
                for (int i = 0; i < 3; ++i)
                    p[i] = std::isinf(largest) ? (std::isinf(p[i]) ? 1.0f : 0.0f) : p[i] / largest;
            }
        }
    }
}
