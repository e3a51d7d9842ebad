// Textures, sky, environment image and its sampling distribution of the
// ray tracer, on small images with known answers.
#include "raytracer/rt_texture.h"

#include "foundation/image_file.h"
#include "foundation/raytrace_records.h"
#include "test_env.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace KV_FILE_ID {
using namespace kvtest;

// Every other setting stays zero, so tests built with this differ only in whether colours are
// converted to linear light.
RtSettings job(int linear) {
    RtSettings s{};
    s.linear_colour_on = linear;
    return s;
}

// A file-layout image (blue, green, red, alpha; row 0 first) of w x h.
struct Pixels {
    int w, h;
    std::vector<uint8_t> bytes;
    // The size is widened to size_t before multiplying, and every byte starts at zero, so an unset
    // pixel is transparent black.
    Pixels(int w_, int h_) : w(w_), h(h_), bytes(static_cast<size_t>(w_) * h_ * 4, 0) {}
    void set(int x, int y, uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
        // Rows are packed with no padding, so for example pixel (2, 1) of a 3-wide image starts at
        // byte (1 * 3 + 2) * 4 = 20.
        uint8_t* p = &bytes[(static_cast<size_t>(y) * w + x) * 4];
        // Bytes go in blue first, the reverse of the argument order; the texture's texels come out
        // red first, which is why tests compare texel byte 0 with file byte 2.
        p[0] = b;
        p[1] = g;
        p[2] = r;
        p[3] = a;
    }
    void fill(uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) set(x, y, r, g, b, a);
    }
};

// A texture built from pixels in memory, freed at the end of the scope.
struct Built {
    RtTexture* tex;
    // The pixels go straight into level building without any file, using either the height or the
    // colour pair of level-0 and reduce functions.
    Built(const Pixels& px, bool height = false, int linear = 0) : tex(rt_texture_new("mem")) {
        const RtSettings s = job(linear);
        const int rc = rt_texture_build_levels(tex, px.w, px.h, px.bytes.data(),
                                               height ? rt_height_level0 : rt_color_level0,
                                               height ? rt_height_reduce : rt_color_reduce, &s);
        EXPECT_EQ(rc, 0);
    }
    // The copy operations are deleted so that only one Built ever owns tex and it is freed once.
    ~Built() { rt_texture_free(tex); }
    Built(const Built&) = delete;
    Built& operator=(const Built&) = delete;
};

// Texels are stored in 8 x 8 tiles rather than plain rows, so their address comes from
// rt_texel_offset; each texel is 4 bytes.
const uint8_t* texel_at(const RtTexture* t, int level, int x, int y) {
    const RtTextureLevel& l = t->levels[level];
    return l.texels + 4 * rt_texel_offset(l.width, x, y);
}

// Writes the test pixels as a PNG so that tests can load them through the normal path. A failed
// write is recorded, but the path is still returned.
std::string write_png(const std::string& dir, const std::string& name, const Pixels& px) {
    const std::string path = dir + "/" + name;
    ImageInfo info;
    info.width = px.w;
    info.height = px.h;
    EXPECT_EQ(img_write_png(path.c_str(), info, px.bytes.data(), true), 0);
    return path;
}

// ---- working colour space ---------------------------------------------------------

TEST(RtColour, SrgbToLinearKnownValues) {
    struct Case {
        float in[3];
        float out[3];
    };
    // The first case includes the two ends of the curve's linear segment, and a negative input is
    // clamped to 0.
    const Case cases[] = {
        {{0.0f, 0.04045f, 0.5f}, {0.0f, 0.0031308f, 0.21404f}},
        {{1.0f, -0.2f, 0.0f}, {1.0f, 0.0f, 0.0f}},
        // Over 1: all three divided by the largest first.
        {{2.0f, 1.0f, 0.5f}, {1.0f, 0.21404f, 0.050876f}},
    };
    for (const Case& c : cases) {
        float v[3] = {c.in[0], c.in[1], c.in[2]};
        // The conversion works in place on the three channels.
        rt_color_srgb_to_linear(&v[0], &v[1], &v[2]);
        for (int k = 0; k < 3; ++k) EXPECT_NEAR(v[k], c.out[k], 1e-5) << c.in[k];
    }
}

TEST(RtColour, WorkingSpaceConvertsOnlyWithLinearColourOn) {
    const RtSettings off = job(0), on = job(1);
    float r = 2.0f, g = -1.0f, b = 0.5f;
    rt_color_to_working_space(&r, &g, &b, &off);
    EXPECT_EQ(r, 2.0f);
    EXPECT_EQ(g, -1.0f);
    EXPECT_EQ(b, 0.5f);
    // The 'on' conversion traced: (2, -1, 0.5) is first divided by its largest value, 2, giving
    // (1, -0.5, 0.25). The negative value becomes 0, and 0.25 maps to about 0.050876.
    rt_color_to_working_space(&r, &g, &b, &on);
    EXPECT_NEAR(r, 1.0f, 1e-6);
    EXPECT_EQ(g, 0.0f);
    EXPECT_NEAR(b, 0.050876f, 1e-5);
}

// ---- layout and levels ------------------------------------------------------------

TEST(RtTexture, TexelsLieInTilesOfEightByEight) {
    struct Case {
        int w, x, y;
        int64_t offset;
    };
    // Tiles hold 64 texels, and a width of 20 needs 3 tiles per tile row. So (9, 10) lies in tile
    // 1 * 3 + 1 = 4 at 4 * 64 = 256, plus 2 * 8 + 1 = 17 inside it, giving 273. With width 1, (0,
    // 9) is 64 + 8 = 72.
    const Case cases[] = {
        {20, 0, 0, 0},   {20, 7, 7, 63},   {20, 8, 0, 64},
        {20, 0, 8, 192}, {20, 9, 10, 273}, {1, 0, 9, 72},
    };
    for (const Case& c : cases)
        EXPECT_EQ(rt_texel_offset(c.w, c.x, c.y), c.offset) << c.x << "," << c.y;
}

TEST(RtTexture, LevelsHalveUntilTheNextWouldBeOneByOne) {
    struct Case {
        int w, h;
        std::vector<std::pair<int, int>> levels;
    };
    // Each level halves with rounding up, so 5x3 becomes 3x2 and then 2x1. Building stops before a
    // level would be 1x1, which leaves 2x1 and 1x1 images with a single level.
    const Case cases[] = {
        {8, 8, {{8, 8}, {4, 4}, {2, 2}}},
        {5, 3, {{5, 3}, {3, 2}, {2, 1}}},
        {2, 1, {{2, 1}}},
        {1, 1, {{1, 1}}},
        {1, 5, {{1, 5}, {1, 3}, {1, 2}}},
    };
    for (const Case& c : cases) {
        Pixels px(c.w, c.h);
        Built b(px);
        ASSERT_EQ(b.tex->highest_level + 1, static_cast<int>(c.levels.size())) << c.w << "x" << c.h;
        for (size_t i = 0; i < c.levels.size(); ++i) {
            EXPECT_EQ(b.tex->levels[i].width, c.levels[i].first);
            EXPECT_EQ(b.tex->levels[i].height, c.levels[i].second);
            // Each level starts at a whole tile of the one allocation.
            EXPECT_EQ((b.tex->levels[i].texels - b.tex->levels[0].texels) % 256, 0);
        }
        // A tile is 64 texels of 4 bytes, which is 256 bytes. Level 0 is also expected to start on
        // a 64-byte boundary.
        EXPECT_EQ(reinterpret_cast<uintptr_t>(b.tex->levels[0].texels) % 64, 0u);
    }
}

TEST(RtTexture, BadSizesAnswerTheirCodesAndAllocateNothing) {
    RtTexture* t = rt_texture_new("x");
    const RtSettings s = job(0);
    // A zero or negative side answers -2, and these calls pass no pixel data at all.
    EXPECT_EQ(rt_texture_build_levels(t, 0, 4, nullptr, rt_color_level0, rt_color_reduce, &s), -2);
    EXPECT_EQ(rt_texture_build_levels(t, 4, -1, nullptr, rt_color_level0, rt_color_reduce, &s), -2);
    // Too large to hold: refused before anything is allocated or read.
    EXPECT_EQ(
        rt_texture_build_levels(t, 1 << 30, 1 << 30, nullptr, rt_color_level0, rt_color_reduce, &s),
        -1);
    // After all three refusals, level 0 still has no texel block.
    EXPECT_EQ(t->levels[0].texels, nullptr);
    rt_texture_free(t);
}

TEST(RtTexture, LinearColourOffKeepsTheFileBytes) {
    Pixels px(37, 21);
    std::mt19937 rng(7);
    // The bytes are random (seed 7), and 37 x 21 leaves partial tiles at the right and bottom
    // edges.
    for (auto& b : px.bytes) b = static_cast<uint8_t>(rng());
    Built b(px);
    for (int y = 0; y < px.h; ++y) {
        for (int x = 0; x < px.w; ++x) {
            const uint8_t* f = &px.bytes[(static_cast<size_t>(y) * px.w + x) * 4];
            const uint8_t* t = texel_at(b.tex, 0, x, y);
            // The colour channels may differ by one step, but alpha is compared exactly.
            EXPECT_NEAR(t[0], f[2], 1);
            EXPECT_NEAR(t[1], f[1], 1);
            EXPECT_NEAR(t[2], f[0], 1);
            EXPECT_EQ(t[3], f[3]);
        }
    }
}

TEST(RtTexture, LinearColourOnConvertsTheTexels) {
    Pixels px(2, 2);
    // With linear colour on, 255 and 0 stay unchanged, and alpha 200 is kept as it is.
    px.fill(255, 128, 0, 200);
    Built b(px, false, 1);
    const uint8_t* t = texel_at(b.tex, 0, 1, 1);
    EXPECT_EQ(t[0], 255);
    // 128 / 255 becomes about 0.21586 in linear light, which is about 55 as a byte.
    EXPECT_NEAR(t[1], 0.21586f * 255, 1);  // 128 / 255 in linear light
    EXPECT_EQ(t[2], 0);
    EXPECT_EQ(t[3], 200);
}

// ---- lookups ----------------------------------------------------------------------

TEST(RtTexture, OneByOneTextureAnswersItsTexelEverywhere) {
    Pixels px(1, 1);
    px.set(0, 0, 200, 100, 50, 255);
    Built b(px);
    // The coordinates include values far outside [0, 1], and the footprints range from none to
    // many times the image. A single-level 1x1 texture must give its one texel in every case.
    const float uv[][2] = {{0.0f, 0.0f}, {0.5f, 0.5f}, {0.99f, 0.01f}, {-3.7f, 12.25f}};
    const float footprints[] = {0.0f, 0.3f, 50.0f};
    for (const auto& p : uv) {
        for (float f : footprints) {
            float r, g, bl, a;
            // The same f is passed in two of the four footprint slots. The last two arguments are
            // the per-axis clamp flags (0, 0 wraps).
            rt_texture_sample(&r, &g, &bl, &a, b.tex, p[0], p[1], f, 0.0f, 0.0f, f, 0, 0);
            EXPECT_NEAR(r, 200 / 255.0f, 1e-5);
            EXPECT_NEAR(g, 100 / 255.0f, 1e-5);
            EXPECT_NEAR(bl, 50 / 255.0f, 1e-5);
            EXPECT_NEAR(a, 1.0f, 1e-6);
        }
    }
}

TEST(RtTexture, TransparentTexelsGiveNoColour) {
    // Opaque red at (0, 0), green with alpha 0 everywhere else.
    Pixels px(4, 4);
    px.fill(0, 255, 0, 0);
    px.set(0, 0, 255, 0, 0, 255);
    Built b(px);
    // Level 1 texel (0, 0) reduces the 2x2 block made of one opaque red texel and three
    // transparent green ones.
    const uint8_t* t = texel_at(b.tex, 1, 0, 0);
    EXPECT_EQ(t[0], 255);
    EXPECT_EQ(t[1], 0);
    EXPECT_EQ(t[2], 0);
    // Alpha is the plain average, 255 / 4, about 64. The colour stays pure red because texels with
    // zero alpha add no colour.
    EXPECT_NEAR(t[3], 64, 1);

    // Halfway between texel (0, 0) and its transparent neighbour.
    float r, g, bl, a;
    // In the 4x4 texture, u = 0.25 is x = 1.0, midway between the centres of texels 0 and 1, and v
    // = 0.125 lies on row 0's centre.
    rt_texture_sample(&r, &g, &bl, &a, b.tex, 0.25f, 0.125f, 0, 0, 0, 0, 0, 0);
    EXPECT_NEAR(r, 1.0f, 1e-5);
    EXPECT_NEAR(g, 0.0f, 1e-5);
    // Alpha halves while red stays 1, so the returned colour is not scaled down by coverage.
    EXPECT_NEAR(a, 0.5f, 1e-5);
}

TEST(RtTexture, ClampedAxesSeeTransparentBlackOutside) {
    Pixels px(2, 2);
    px.fill(0, 0, 255, 255);
    Built b(px);
    float r, g, bl, a;
    // At the left edge, half the bilinear footprint lies outside.
    rt_texture_sample(&r, &g, &bl, &a, b.tex, 0.0f, 0.5f, 0, 0, 0, 0, 1, 1);
    // Half the filter reads transparent black outside the image. Alpha drops to 0.5, but blue
    // stays 1, as in the transparent-texel test.
    EXPECT_NEAR(a, 0.5f, 1e-5);
    EXPECT_NEAR(bl, 1.0f, 1e-5);
    // Wrapping the same axis finds the image again.
    rt_texture_sample(&r, &g, &bl, &a, b.tex, 0.0f, 0.5f, 0, 0, 0, 0, 0, 0);
    // Wrapping the axis brings the right column in as the left neighbour, so coverage is full.
    EXPECT_NEAR(a, 1.0f, 1e-5);
    // Far outside a clamped image, and coordinates that are not numbers.
    rt_texture_sample(&r, &g, &bl, &a, b.tex, 5.0f, 0.5f, 0, 0, 0, 0, 1, 1);
    // At u = 5 the whole footprint lies outside the clamped image.
    EXPECT_EQ(a, 0.0f);
    // A NaN coordinate gives zero alpha even with wrapping.
    rt_texture_sample(&r, &g, &bl, &a, b.tex, NAN, 0.5f, 0, 0, 0, 0, 0, 0);
    EXPECT_EQ(a, 0.0f);
}

TEST(RtTexture, WideFootprintsReadCoarserLevels) {
    // Columns alternate black and white: level 0 shows them, level 2 is grey.
    Pixels px(8, 8);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) {
            const uint8_t v = x % 2 ? 255 : 0;
            px.set(x, y, v, v, v, 255);
        }
    Built b(px);
    float r, g, bl, a;
    // Texel 1 spans x in [1, 2) with its centre at 1.5, so u = 1.5 / 8 reads one white texel
    // exactly.
    rt_texture_sample(&r, &g, &bl, &a, b.tex, 1.5f / 8, 0.5f, 0, 0, 0, 0, 0, 0);
    EXPECT_NEAR(r, 1.0f, 1e-5);
    // A footprint of one whole texture width moves the read to coarser levels. Every texel of
    // levels 1 and 2 averages as many black columns as white ones, so any blend of them gives 0.5.
    rt_texture_sample(&r, &g, &bl, &a, b.tex, 1.5f / 8, 0.5f, 1.0f, 0, 0, 1.0f, 0, 0);
    EXPECT_NEAR(r, 0.5f, 0.01f);
}

TEST(RtTexture, HeightGradientOfARamp) {
    Pixels px(16, 16);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            // Height rises by 16 per texel across x and is constant down each column.
            const auto v = static_cast<uint8_t>(16 * x);
            px.set(x, y, v, v, v, 255);
        }
    Built b(px, true);
    // The height texture keeps the raw byte, 16 * 5 = 80, in channel 0.
    EXPECT_EQ(texel_at(b.tex, 0, 5, 3)[0], 80);
    const float points[][2] = {{4.3f, 7.6f}, {2.0f, 2.0f}, {12.9f, 13.1f}, {8.5f, 1.2f}};
    for (const auto& p : points) {
        float du, dv;
        rt_height_gradient(&du, &dv, b.tex, p[0] / 16, p[1] / 16, 0, 0, 0, 0, 0, 0);
        // 16 / 255 per texel across 16 texels per unit of u gives 256 / 255 per unit u.
        EXPECT_NEAR(du, 256.0f / 255.0f, 1e-4) << p[0] << "," << p[1];
        EXPECT_NEAR(dv, 0.0f, 1e-5);
    }
}

// ---- loading through files ---------------------------------------------------------

TEST(RtTexture, NamesDifferingInCaseShareOneTexture) {
    const std::string dir = kv_test_fresh_dir("rt_textures");
    Pixels px(3, 2);
    px.fill(10, 20, 30, 255);
    // The file name has upper-case letters, and the lookup below uses its lower-case form.
    const std::string path = write_png(dir, "Wood.PNG", px);
    std::string lower = dir + "/wood.png";
    const RtSettings s = job(0);
    TreeNode* tree = nullptr;
    RtTexture* a = nullptr;
    RtTexture* b = nullptr;
    ASSERT_EQ(rt_color_texture_get(&a, path.c_str(), &tree, &s), 0);
    // The first get answers 0 and loads the texture; the second finds it in the tree and answers
    // 1, giving the same record.
    ASSERT_EQ(rt_color_texture_get(&b, lower.c_str(), &tree, &s), 1);
    EXPECT_EQ(a, b);
    EXPECT_EQ(std::string(a->name), path);  // kept as given
    // The fill was blue 30, and texels are red first, so byte 2 holds 30 with linear colour off.
    EXPECT_EQ(texel_at(a, 0, 2, 1)[2], 30);

    // A height texture of the same file is its own record in its own tree.
    TreeNode* heights = nullptr;
    RtTexture* h = nullptr;
    ASSERT_EQ(rt_height_texture_get(&h, path.c_str(), &heights, &s), 0);
    EXPECT_NE(h, a);
    // Colour and height textures are kept in separate trees, each freed on its own.
    rt_texture_tree_free(&heights);
    rt_texture_tree_free(&tree);
    // Freeing the tree also resets its root pointer to null.
    EXPECT_EQ(tree, nullptr);
}

TEST(RtTexture, MissingOrUnreadableFilesAnswerNegativeAndKeepNothing) {
    const std::string dir = kv_test_fresh_dir("rt_bad_textures");
    const std::string junk = dir + "/junk.png";
    FILE* f = std::fopen(junk.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fputs("not an image", f);
    std::fclose(f);
    const RtSettings s = job(0);
    const std::string names[] = {dir + "/missing.png", junk, ""};
    for (const std::string& n : names) {
        TreeNode* tree = nullptr;
        // The pointer starts non-null so the test can see each failing get overwrite it with null.
        RtTexture* t = reinterpret_cast<RtTexture*>(1);
        EXPECT_LT(rt_color_texture_get(&t, n.c_str(), &tree, &s), 0) << n;
        EXPECT_EQ(t, nullptr);
        // A failed load leaves nothing in the tree.
        EXPECT_EQ(tree, nullptr);
    }
}

// ---- sky and environment --------------------------------------------------------------

TEST(RtEnvironment, SkyGradientByElevation) {
    const RtSettings s = job(0);
    const float nadir[3] = {0.2f, 0.4f, 0.0f}, zenith[3] = {0.6f, 0.0f, 1.0f};
    RtEnvironment env{};
    rt_environment_gradient(&env, nadir, zenith, &s);
    EXPECT_EQ(env.kind, kRtEnvironmentSky);
    struct Case {
        float dir[3];
        float rgb[3];
    };
    // A horizontal direction gets the midpoint of nadir and zenith, for example red (0.2 + 0.6) /
    // 2 = 0.4.
    const Case cases[] = {
        {{0, 0, -1}, {0.2f, 0.4f, 0.0f}},
        {{0, 0, 1}, {0.6f, 0.0f, 1.0f}},
        {{0.6f, -0.8f, 0}, {0.4f, 0.2f, 0.5f}},
    };
    for (const Case& c : cases) {
        float out[4];
        rt_sky_gradient(out, c.dir, &env);
        for (int k = 0; k < 3; ++k) EXPECT_NEAR(out[k], c.rgb[k], 1e-6);
        // Gradient colours are always opaque.
        EXPECT_EQ(out[3], 1.0f);
    }
    rt_environment_free(&env);
}

TEST(RtEnvironment, ImageDirectionReadsItsTexel) {
    const std::string dir = kv_test_fresh_dir("rt_env");
    Pixels px(4, 2);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 4; ++x) px.set(x, y, static_cast<uint8_t>(40 * x), 0, 0, 255);
    px.set(1, 1, 0, 255, 0, 255);
    const std::string path = write_png(dir, "env.png", px);
    const RtSettings s = job(0);
    TreeNode* tree = nullptr;
    RtEnvironment env{};
    ASSERT_EQ(rt_environment_image(&env, path.c_str(), &tree, &s), 0);
    EXPECT_EQ(env.kind, kRtEnvironmentImage);
    EXPECT_GT(env.total, 0.0f);
    // This unit direction maps to texel (1, 1), the only green one. Green 1 with red 0 shows that
    // no neighbouring red texel was blended in.
    const float d[3] = {0.5f, -0.5f, std::sqrt(0.5f)}, zero[3] = {0, 0, 0};
    float out[4];
    // The two zero vectors give no footprint, so the finest level is read.
    rt_environment_map_color(out, d, zero, zero, &env);
    EXPECT_NEAR(out[0], 0.0f, 1e-3);
    EXPECT_NEAR(out[1], 1.0f, 1e-3);
    EXPECT_NEAR(out[3], 1.0f, 1e-6);
    // Straight up: no NaN from the pole.
    const float up[3] = {0, 0, 1}, dx[3] = {0.01f, 0, 0};
    rt_environment_map_color(out, up, dx, dx, &env);
    for (float v : out) EXPECT_FALSE(std::isnan(v));
    rt_environment_free(&env);
    rt_texture_tree_free(&tree);
}

TEST(RtEnvironment, UnreadableImageLeavesABlackSky) {
    const RtSettings s = job(0);
    TreeNode* tree = nullptr;
    RtEnvironment env{};
    EXPECT_LT(rt_environment_image(&env, "/nowhere/sky.png", &tree, &s), 0);
    // A failed image load leaves a sky gradient, and it is black.
    EXPECT_EQ(env.kind, kRtEnvironmentSky);
    float out[4];
    const float up[3] = {0, 0, 1};
    rt_sky_gradient(out, up, &env);
    // Checking the sum makes any non-zero channel fail.
    EXPECT_EQ(out[0] + out[1] + out[2], 0.0f);
    EXPECT_EQ(tree, nullptr);
}

// ---- sampling distribution -------------------------------------------------------------

float constant_weight(float, float, void*) {
    // This gives every position the same weight, so the texel values alone shape the distribution.
    return 1.0f;
}

struct Distribution {
    RtDistributionNode* tree = nullptr;
    float total = 0.0f;
    int w, h;
    // The distribution covers level 0 only, so its width and height are kept for sampling.
    Distribution(const RtTexture* t, RtWeightFn fn)
        : w(t->levels[0].width), h(t->levels[0].height) {
        EXPECT_EQ(rt_distribution_build(&tree, &total, t, fn, nullptr), 0);
    }
    // The tree is released with the image library's pixel free.
    ~Distribution() { img_free_pixels(tree); }
    Distribution(const Distribution&) = delete;
    Distribution& operator=(const Distribution&) = delete;
    void sample(float u1, float u2, float* s, float* t) const {
        // The sample maps two uniform numbers to a texture position (s, t) using the tree.
        rt_distribution_sample(s, t, u1, u2, w, h, tree);
    }
};

TEST(RtDistribution, SamplesFollowLuminance) {
    Pixels px(2, 1);
    px.set(0, 0, 60, 60, 60, 255);
    px.set(1, 0, 180, 180, 180, 255);
    Built b(px);
    Distribution d(b.tex, rt_environment_weight);
    // The weights add up to 60 / 255 + 180 / 255 = 240 / 255.
    EXPECT_NEAR(d.total, 240.0f / 255.0f, 1e-5);
    std::mt19937 rng(1);
    std::uniform_real_distribution<float> uni(0.0f, 1.0f);
    int right = 0;
    const int n = 100000;
    for (int i = 0; i < n; ++i) {
        float s, t;
        d.sample(uni(rng), uni(rng), &s, &t);
        // The right texel should take 180 / 240 = 0.75 of the samples. The tolerance of 0.01 is
        // about seven standard deviations at this count.
        if (s >= 0.5f) ++right;
    }
    EXPECT_NEAR(right / double(n), 0.75, 0.01);
}

TEST(RtDistribution, OneLitTexelTakesEverySample) {
    Pixels px(5, 4);
    px.fill(0, 0, 0, 255);
    px.set(3, 1, 255, 255, 255, 255);
    Built b(px);
    Distribution d(b.tex, constant_weight);
    std::mt19937 rng(2);
    std::uniform_real_distribution<float> uni(0.0f, 1.0f);
    for (int i = 0; i < 2000; ++i) {
        float s, t;
        d.sample(uni(rng), uni(rng), &s, &t);
        // Every sample must fall inside texel (3, 1) of the 5 x 4 image: s in [3/5, 4/5] and t in
        // [1/4, 2/4].
        ASSERT_GE(s * 5, 3.0f - 1e-5f);
        ASSERT_LE(s * 5, 4.0f + 1e-5f);
        ASSERT_GE(t * 4, 1.0f - 1e-5f);
        ASSERT_LE(t * 4, 2.0f + 1e-5f);
    }
}

TEST(RtDistribution, BlackImageGivesNoNaN) {
    Pixels px(7, 3);
    px.fill(0, 0, 0, 255);
    Built b(px);
    Distribution d(b.tex, rt_environment_weight);
    // An all-black image has zero total weight.
    EXPECT_EQ(d.total, 0.0f);
    const float us[] = {0.0f, 0.3f, 0.999f, 1.0f};
    for (float u1 : us)
        for (float u2 : us) {
            float s, t;
            d.sample(u1, u2, &s, &t);
            // The u values include the ends 0 and 1. A NaN fails both comparisons, so it is caught
            // here.
            EXPECT_TRUE(s >= 0.0f && s <= 1.0f) << s;
            EXPECT_TRUE(t >= 0.0f && t <= 1.0f) << t;
        }
}

TEST(RtDistribution, SingleTexelNeedsNoTree) {
    Pixels px(1, 1);
    px.fill(9, 9, 9, 255);
    Built b(px);
    Distribution d(b.tex, constant_weight);
    // A 1x1 texture builds no tree at all.
    EXPECT_EQ(d.tree, nullptr);
    float s, t;
    d.sample(0.25f, 0.75f, &s, &t);
    // With no tree, sampling returns the uniform numbers unchanged.
    EXPECT_FLOAT_EQ(s, 0.25f);
    EXPECT_FLOAT_EQ(t, 0.75f);
}

}  // namespace KV_FILE_ID
