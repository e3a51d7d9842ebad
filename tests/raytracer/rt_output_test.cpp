// The output chain of the ray tracer: clamp, brightness, gamma, contrast,
// saturation and the dithered encodings, on small pictures with known
// answers, and the whole chain from a film into an RtImage.
#include "raytracer/rt_output.h"

#include "foundation/colour.h"
#include "foundation/raytrace_records.h"
#include "ogl2/view_transform.h"
#include "raytracer/rt_dither.h"
#include "raytracer/rt_film.h"
#include "raytracer/rt_job.h"
#include "raytracer/rt_texture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace KV_FILE_ID {

// A picture of n pixels, all of one colour.
std::vector<float> uniform(int n, float r, float g, float b, float a = 1.0f) {
    // Four floats per pixel in RGBA order, the layout every stage below reads.
    std::vector<float> p;
    for (int i = 0; i < n; ++i) p.insert(p.end(), {r, g, b, a});
    return p;
}

// Owns an RtImage for one test. px addresses its 4-byte pixels row by row, which the encoders
// write as blue, green, red, alpha.
struct Image {
    RtImage* img;
    Image(int w, int h) : img(rt_image_create(w, h)) {}
    ~Image() { rt_image_release(img); }
    Image(const Image&) = delete;
    Image& operator=(const Image&) = delete;
    const uint8_t* px(int x, int y) const { return img->pixels + 4 * (y * img->width + x); }
};

TEST(RtOutput, ClampKeepsTheHue) {
    std::vector<float> p = {2.0f, 1.0f, 0.5f, 1.5f, -1.0f, NAN, 0.5f, NAN};
    // The three counts are width, height and a third count that equals the width in every call
    // here. A colour over 1 is divided by its largest component, so (2,1,0.5) becomes
    // (1,0.5,0.25). Alpha 1.5 goes to 1, while negatives and NaN go to 0.
    rt_clamp_colours(p.data(), 2, 1, 2);
    const float expect[] = {1.0f, 0.5f, 0.25f, 1.0f, 0.0f, 0.0f, 0.5f, 0.0f};
    for (int i = 0; i < 8; ++i) EXPECT_FLOAT_EQ(p[i], expect[i]) << i;
}

TEST(RtOutput, Brightness) {
    struct Case {
        float b;
        float factor;
    };
    // A value of 0.5 doubles the colour and -1 halves it. Values within 0.001 of zero, and 1
    // itself, leave it unchanged.
    const Case cases[] = {{0.5f, 2.0f},    {-1.0f, 0.5f},    {1.0f, 1.0f},
                          {0.0009f, 1.0f}, {-0.0009f, 1.0f}, {0.0f, 1.0f}};
    for (const Case& c : cases) {
        std::vector<float> p = uniform(3, 0.1f, 0.2f, 0.4f, 0.7f);
        EXPECT_EQ(rt_stage_brightness(p.data(), 3, 1, 3, c.b), 0);
        for (int i = 0; i < 3; ++i) {
            EXPECT_FLOAT_EQ(p[4 * i + 0], 0.1f * c.factor) << c.b;
            EXPECT_FLOAT_EQ(p[4 * i + 2], 0.4f * c.factor) << c.b;
            // Alpha is never scaled.
            EXPECT_EQ(p[4 * i + 3], 0.7f);
        }
    }
    // Doubling happens before the clamp, so the hue survives.
    std::vector<float> p = uniform(1, 0.8f, 0.4f, 0.2f);
    // 0.8 doubled is 1.6, and the clamp then divides all three components by 1.6, giving (1, 0.5,
    // 0.25).
    rt_stage_brightness(p.data(), 1, 1, 1, 0.5f);
    EXPECT_FLOAT_EQ(p[0], 1.0f);
    EXPECT_FLOAT_EQ(p[1], 0.5f);
    EXPECT_FLOAT_EQ(p[2], 0.25f);
}

TEST(RtOutput, Gamma) {
    struct Case {
        float gamma;
        float power;
    };
    // Colours are raised to 1/gamma, so gamma 2 takes square roots. Gammas within 0.0005 of 1
    // change nothing.
    const Case cases[] = {{2.0f, 0.5f}, {0.5f, 2.0f}, {1.0005f, 1.0f}, {0.9995f, 1.0f}};
    for (const Case& c : cases) {
        std::vector<float> p = uniform(2, 0.25f, 0.5f, 0.81f, 0.3f);
        rt_adjust_pixels(p.data(), 2, 1, 2, 0.0f, c.gamma, 0.0f, 0.0f);
        EXPECT_FLOAT_EQ(p[0], std::pow(0.25f, c.power)) << c.gamma;
        EXPECT_FLOAT_EQ(p[2], std::pow(0.81f, c.power)) << c.gamma;
        EXPECT_EQ(p[3], 0.3f);
    }
}

// Saturation -1 (last argument) makes each pixel grey. Contrast -1 (the one before) pulls
// lightness to 0.5, except that black and white keep 0 and 1. Saturation 1 on grey must not
// produce NaN.
TEST(RtOutput, SaturationAndContrastAtTheirLimits) {
    const float colours[][3] = {{0.9f, 0.2f, 0.1f}, {0.1f, 0.5f, 0.3f}, {0.2f, 0.2f, 0.8f},
                                {0.0f, 0.0f, 0.0f}, {1.0f, 1.0f, 1.0f}, {0.6f, 0.6f, 0.6f}};
    for (const auto& c : colours) {
        std::vector<float> p = uniform(1, c[0], c[1], c[2]);
        rt_adjust_pixels(p.data(), 1, 1, 1, 0.0f, 1.0f, 0.0f, -1.0f);
        EXPECT_NEAR(p[0], p[1], 1e-6);
        EXPECT_NEAR(p[1], p[2], 1e-6);

        p = uniform(1, c[0], c[1], c[2]);
        rt_adjust_pixels(p.data(), 1, 1, 1, 0.0f, 1.0f, -1.0f, 0.0f);
        float h, s, l, h0, s0, l0;
        color_rgb_to_hsl_f(&h0, &s0, &l0, c[0], c[1], c[2]);
        color_rgb_to_hsl_f(&h, &s, &l, p[0], p[1], p[2]);
        EXPECT_NEAR(l, (l0 == 0.0f || l0 == 1.0f) ? l0 : 0.5f, 1e-6) << c[0];

        // Full saturation on a grey pixel keeps it grey (no NaN).
        p = uniform(1, c[0], c[1], c[2]);
        rt_adjust_pixels(p.data(), 1, 1, 1, 0.0f, 1.0f, 0.0f, 1.0f);
        for (int i = 0; i < 3; ++i) EXPECT_FALSE(std::isnan(p[i]));
    }
    // Contrast 1 sends lightness to 0 or 1.
    std::vector<float> p = uniform(2, 0.7f, 0.6f, 0.5f);
    p[4] = p[5] = p[6] = 0.2f;
    rt_adjust_pixels(p.data(), 2, 1, 2, 0.0f, 1.0f, 1.0f, 0.0f);
    // Contrast 1 turns the pixel of lightness 0.6 white and the 0.2 grey black.
    EXPECT_NEAR(p[0] + p[1] + p[2], 3.0f, 1e-5);
    EXPECT_NEAR(p[4] + p[5] + p[6], 0.0f, 1e-5);
}

TEST(RtOutput, PlainEncodingDithers) {
    Image im(2, 1);
    RtStage st;
    rt_stage_encode_plain_setup(&st, 1.0f);
    const std::vector<float> p = uniform(2, 0.5f, 0.5f, 0.5f);
    ASSERT_EQ(rt_encode_plain(im.img, im.img->pixels, p.data(), 2, 1, 2, &st), 0);
    const uint8_t* a = im.px(0, 0);
    // 0.5·255 = 127.5 falls between two bytes, and the pattern rounds neighbouring pixels and
    // channels in opposite directions.
    EXPECT_EQ(a[0], 128);  // blue
    EXPECT_EQ(a[1], 127);  // green
    EXPECT_EQ(a[2], 128);  // red
    EXPECT_EQ(a[3], 255);
    const uint8_t* b = im.px(1, 0);
    EXPECT_EQ(b[0], 127);
    EXPECT_EQ(b[1], 128);
    EXPECT_EQ(b[2], 127);
}

TEST(RtOutput, DitherMatrixAveragesToTheValue) {
    // Each rank 0..255 appears exactly once, so across a 16x16 tile the mean byte lands within
    // 1/256 of 255·v.
    std::vector<int> ranks(kRtDitherRanks.begin(), kRtDitherRanks.end());
    std::sort(ranks.begin(), ranks.end());
    for (int k = 0; k < 256; ++k) ASSERT_EQ(ranks[k], k);

    Image im(16, 16);
    RtStage st;
    rt_stage_encode_plain_setup(&st, 1.0f);
    for (float v : {0.0f, 0.001f, 0.2f, 0.33f, 0.5f, 0.777f, 0.999f, 1.0f}) {
        const std::vector<float> p = uniform(256, v, v, v, v);
        ASSERT_EQ(rt_encode_plain(im.img, im.img->pixels, p.data(), 16, 16, 16, &st), 0);
        for (int ch = 0; ch < 4; ++ch) {
            double sum = 0;
            for (int i = 0; i < 256; ++i) sum += im.img->pixels[4 * i + ch];
            EXPECT_NEAR(sum / 256.0, 255.0 * v, 1.0 / 256.0 + 1e-6) << v << " channel " << ch;
        }
    }
}

TEST(RtOutput, SrgbEncodingUndoesTheLinearConversion) {
    Image im(256, 1);
    RtStage st;
    rt_stage_encode_srgb_setup(&st, 1.0f);
    std::vector<float> p;
    // Each byte value is turned into linear light, and the sRGB encoder must bring it back to the
    // same byte within 1.
    for (int b = 0; b < 256; ++b) {
        float r = b / 255.0f, g = r, bl = r;
        rt_color_srgb_to_linear(&r, &g, &bl);
        p.insert(p.end(), {r, g, bl, 1.0f});
    }
    ASSERT_EQ(rt_encode_srgb(im.img, im.img->pixels, p.data(), 256, 1, 256, &st), 0);
    for (int b = 0; b < 256; ++b)
        for (int ch = 0; ch < 3; ++ch) EXPECT_NEAR(im.px(b, 0)[ch], b, 1) << b;
}

TEST(RtOutput, EncodingRefusesAPictureTheImageCannotHold) {
    Image im(2, 2);
    RtStage st;
    rt_stage_encode_plain_setup(&st, 1.0f);
    const std::vector<float> p = uniform(9, 1, 1, 1);
    // A 3x3 picture does not fit the 2x2 image, so the encoder answers -2 and leaves the image
    // size unchanged.
    EXPECT_EQ(rt_encode_plain(im.img, im.img->pixels, p.data(), 3, 3, 3, &st), -2);
    EXPECT_EQ(im.img->width, 2);
}

// ---- the whole chain ------------------------------------------------------------------

struct Chain {
    RtSettings s{};
    RtFilm film{};
    RtStage pass{}, bright{}, adjust{}, enc{};
    // Builds a 3x2 film viewed orthographically over x 0..3 and y 0..2, plus the four resolve
    // stages: passthrough, brightness, adjust and encode. The encoder is sRGB when linear colour
    // is on and plain otherwise.
    explicit Chain(int linear) {
        s.width = 3;
        s.height = 2;
        s.linear_colour_on = linear;
        s.view = ogl2_view_transform_default();
        ogl2_camera_set_window(&s.view, kViewOrthographic, 0, 3, 0, 2, -1, 1);
        EXPECT_EQ(rt_film_init(&film, 1, &s, nullptr), 0);
        rt_stage_passthrough_setup(&pass);
        rt_stage_brightness_setup(&bright);
        rt_stage_adjust_setup(&adjust);
        if (linear)
            rt_stage_encode_srgb_setup(&enc, 1.0f);
        else
            rt_stage_encode_plain_setup(&enc, 1.0f);
    }
    ~Chain() { rt_film_free(&film); }
    Chain(const Chain&) = delete;
    Chain& operator=(const Chain&) = delete;
};

TEST(RtResolve, FilmThroughTheStagesIntoTheImage) {
    Chain c(0);
    RtSample smp{};
    smp.x = 1.5f;
    smp.y = 0.5f;
    smp.red = 0.8f;
    smp.green = 0.4f;
    smp.blue = 0.2f;
    smp.alpha = 1.0f;
    smp.weight = 1.0f;
    // The sample at (1.5, 0.5) lands in pixel (1, 0), the second pixel of the first row.
    rt_film_accumulate(&smp, 1, &c.film);
    Image im(3, 2);
    // (0.8, 0.4, 0.2) doubled is (1.6, 0.8, 0.4), which clamps to (1, 0.5, 0.25) and encodes as
    // about 255, 128, 64 in the red, green and blue bytes.
    im.img->brightness = 0.5f;  // doubles, then the clamp keeps the hue
    ASSERT_EQ(rt_resolve_image(&c.film, &c.pass, &c.bright, &c.adjust, &c.enc, im.img), 0);
    const uint8_t* p = im.px(1, 0);
    EXPECT_NEAR(p[2], 255, 1);
    EXPECT_NEAR(p[1], 128, 1);
    EXPECT_NEAR(p[0], 64, 1);
    EXPECT_EQ(p[3], 255);
    // No sample and no backdrop: transparent black.
    EXPECT_EQ(im.px(0, 1)[3], 0);
    // The film itself is unchanged: the adjustments act on each refresh.
    EXPECT_FLOAT_EQ(c.film.accumulation[4 * 1 + 0], 0.8f);
}

// Counts the stage ops that ran; failing_op counts too, then answers -7.
int g_calls;
int counting_op(const RtStage*, RtImage*, float*, int32_t, int32_t, int32_t) {
    ++g_calls;
    return 0;
}
int failing_op(const RtStage*, RtImage*, float*, int32_t, int32_t, int32_t) {
    ++g_calls;
    return -7;
}

TEST(RtResolve, StopsAtTheFirstNegativeAnswer) {
    Chain c(1);
    Image im(3, 2);
    RtStage count{}, fail{};
    count.op = counting_op;
    fail.op = failing_op;
    g_calls = 0;
    // Stages run in order pass, brightness, adjust, encode. A failing second stage stops after two
    // calls, a failing last stage after four, and the negative answer is passed back.
    EXPECT_EQ(rt_resolve_image(&c.film, &count, &fail, &count, &count, im.img), -7);
    EXPECT_EQ(g_calls, 2);
    g_calls = 0;
    EXPECT_EQ(rt_resolve_image(&c.film, &count, &count, &count, &fail, im.img), -7);
    EXPECT_EQ(g_calls, 4);
    // A film without buffers answers before any stage runs.
    RtFilm empty{};
    g_calls = 0;
    EXPECT_LT(rt_resolve_image(&empty, &count, &count, &count, &count, im.img), 0);
    EXPECT_EQ(g_calls, 0);
}

}  // namespace KV_FILE_ID
