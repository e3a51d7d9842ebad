// Camera, Halton sampling and the film of the ray tracer: stratification
// by construction, the filter table, resolve over each backdrop kind, and
// primary rays against the 3D view's own pick rays.
#include "raytracer/rt_film.h"

#include "foundation/image_file.h"
#include "foundation/raytrace_records.h"
#include "ogl2/view_transform.h"
#include "test_env.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <set>
#include <string>
#include <vector>

namespace KV_FILE_ID {
using namespace kvtest;

// Settings of a W x H job whose window is 0..W by 0..H (pixels of 1).
RtSettings settings(int w, int h) {
    // Settings for a w x h orthographic job whose window runs from 0 to w and from 0 to h, so
    // window units are pixels.
    RtSettings s{};
    s.width = w;
    s.height = h;
    s.view = ogl2_view_transform_default();
    ogl2_camera_set_window(&s.view, kViewOrthographic, 0, w, 0, h, -1, 1);
    return s;
}

// Holds a film and its texture tree for one test. rc keeps the result of rt_film_init, and the
// destructor frees both whether or not init succeeded.
struct Film {
    RtFilm film{};
    TreeNode* textures = nullptr;
    int rc;
    explicit Film(RtSettings* s) : rc(rt_film_init(&film, 1, s, &textures)) {}
    ~Film() {
        rt_film_free(&film);
        rt_texture_tree_free(&textures);
    }
    // Copying is not allowed: a copy would free the same film and textures a second time.
    Film(const Film&) = delete;
    Film& operator=(const Film&) = delete;
    // Resolves the film into 4 floats per pixel with rows w floats apart, so pixel (k, j) starts
    // at out + 4 * (j * w + k).
    const float* resolved() {
        float* out = nullptr;
        int32_t w = 0, h = 0, stride = 0;
        EXPECT_EQ(rt_film_resolve(&out, &w, &h, &stride, &film), 0);
        EXPECT_EQ(stride, w);
        return out;
    }
};

// A sample of weight 1 at window point (x, y), opaque unless alpha is given.
RtSample sample_at(float x, float y, float r, float g, float b, float a = 1.0f) {
    RtSample s{};
    s.x = x;
    s.y = y;
    s.red = r;
    s.green = g;
    s.blue = b;
    s.alpha = a;
    s.weight = 1.0f;
    return s;
}

// ---- Halton sampling ---------------------------------------------------------------------

TEST(RtHalton, RadicalInverseAndItsInverse) {
    struct Case {
        uint64_t index;
        int base;
        float value;
    };
    // Radical inverse mirrors the digits of index about the point. Index 6 in base 2 is 110 and
    // gives 0.011 = 0.375; index 5 in base 3 is 12 and gives 0.21 = 2/3 + 1/9 = 7/9.
    const Case cases[] = {
        {0, 2, 0.0f}, {1, 2, 0.5f}, {6, 2, 0.375f}, {5, 3, 7.0f / 9.0f}, {1, 3, 1.0f / 3.0f}};
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(rt_radical_inverse(c.index, c.base), c.value) << c.index;
    // Mirroring the lowest digits twice gives them back.
    for (uint64_t v = 0; v < 81; ++v) {
        EXPECT_EQ(rt_inverse_radical_inverse(rt_inverse_radical_inverse(v, 3, 4), 3, 4), v);
        EXPECT_FLOAT_EQ(rt_radical_inverse(rt_inverse_radical_inverse(v, 3, 4), 3) * 81.0f,
                        static_cast<float>(v));
    }
    EXPECT_EQ(rt_inverse_radical_inverse(6, 2, 3), 3u);  // 110 -> 011
    // Even the largest index here must stay below 1.0 after float rounding.
    EXPECT_LT(rt_radical_inverse(~uint64_t(0) >> 1, 2), 1.0f);
}

TEST(RtHalton, EveryPassGivesEveryEnlargedPixelOneSample) {
    // A 3 x 2 film is sampled over 7 x 6 pixels, which includes a margin of two pixels on each
    // side. scale2 (8) and scale3 (9) are the powers of 2 and 3 that cover 7 and 6, and each pass
    // spans 8 * 9 = 72 indices.
    RtSettings s = settings(3, 2);
    Film f(&s);
    ASSERT_EQ(f.rc, 0);
    EXPECT_EQ(f.film.sampler.scale2, 8);
    EXPECT_EQ(f.film.sampler.scale3, 9);
    EXPECT_EQ(f.film.sampler.stride, 72);

    const int per_pass = (3 + 4) * (2 + 4);
    ASSERT_EQ(per_pass, 42);
    RtSample* block = nullptr;
    // Three passes of 42 samples; only 42 of each pass's 72 indices fall inside the enlarged area.
    ASSERT_EQ(rt_film_generate(&block, 3 * per_pass, 0, &f.film), 0);
    // The block is 64-byte aligned and is freed with img_free_pixels.
    ASSERT_EQ(reinterpret_cast<uintptr_t>(block) % 64, 0u);
    std::set<uint64_t> indices;
    for (int pass = 0; pass < 3; ++pass) {
        std::vector<int> hits(per_pass, 0);
        for (int i = 0; i < per_pass; ++i) {
            const RtSample& smp = block[pass * per_pass + i];
            // Shifting by the two-pixel margin gives a cell from 0 to 6 in x and from 0 to 5 in y.
            const int cx = static_cast<int>(std::floor(smp.x)) + 2;
            const int cy = static_cast<int>(std::floor(smp.y)) + 2;
            ASSERT_TRUE(cx >= 0 && cx < 7 && cy >= 0 && cy < 6) << smp.x << "," << smp.y;
            ++hits[cy * 7 + cx];
            const uint64_t index = rt_sample_index(&smp);
            // Each sample's index lies within its own pass's 72 indices.
            EXPECT_GE(index, 72u * pass);
            EXPECT_LT(index, 72u * (pass + 1));
            indices.insert(index);
            EXPECT_EQ(smp.weight, 1.0f);
        }
        // Each of the 42 cells is hit exactly once in each pass.
        for (int h : hits) EXPECT_EQ(h, 1);
        // Each pass starts in the top row.
        EXPECT_EQ(static_cast<int>(std::floor(block[pass * per_pass].y)) + 2, 5);
    }
    // No index repeats across the three passes.
    EXPECT_EQ(indices.size(), 3u * per_pass);
    img_free_pixels(block);

    // A block from the middle continues the same sequence.
    RtSample* tail = nullptr;
    // The third argument is the number of samples to skip, so 5 samples from 50 equal samples 50
    // to 54 of a block that starts at 0.
    ASSERT_EQ(rt_film_generate(&tail, 5, 50, &f.film), 0);
    RtSample* all = nullptr;
    ASSERT_EQ(rt_film_generate(&all, 55, 0, &f.film), 0);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(rt_sample_index(&tail[i]), rt_sample_index(&all[50 + i]));
    img_free_pixels(tail);
    img_free_pixels(all);
}

TEST(RtHalton, SamplesUseTheWindow) {
    RtSettings s = settings(4, 4);
    // The window is 8 wide and 2 high for 4 x 4 pixels, so a pixel is 2 units wide and 0.5 high.
    // With the margin of two pixels, x lies in [-6, 10] and y in [9, 13].
    ogl2_camera_set_window(&s.view, kViewOrthographic, -2, 6, 10, 12, -1, 1);
    Film f(&s);
    ASSERT_EQ(f.rc, 0);
    RtSample* block = nullptr;
    ASSERT_EQ(rt_film_generate(&block, 64, 0, &f.film), 0);
    for (int i = 0; i < 64; ++i) {
        EXPECT_GE(block[i].x, -2.0f - 2 * 2.0f);
        EXPECT_LE(block[i].x, 6.0f + 2 * 2.0f);
        EXPECT_GE(block[i].y, 10.0f - 2 * 0.5f);
        EXPECT_LE(block[i].y, 12.0f + 2 * 0.5f);
    }
    img_free_pixels(block);
}

// ---- filter --------------------------------------------------------------------------------

TEST(RtFilter, LanczosTable) {
    // Entries lie 1/15 pixel apart: entry 15 is the zero one pixel out, 30 the zero two pixels
    // out, and 31 lies past the radius.
    float t[kRtFilterTableSize];
    rt_lanczos_table(t);
    EXPECT_EQ(t[0], 1.0f);
    EXPECT_NEAR(t[15], 0.0f, 1e-7);
    EXPECT_NEAR(t[30], 0.0f, 1e-7);
    EXPECT_NEAR(t[31], 0.0f, 1e-7);
    EXPECT_LT(t[20], 0.0f);  // the negative lobe
    // A distance of 0.5 falls at entry 7.5, so the weight interpolates linearly between t[7] and
    // t[8]. The weight is symmetric in sign and 0 beyond two pixels.
    EXPECT_NEAR(rt_filter_weight(t, 0.5f), 0.5f * (t[7] + t[8]), 1e-6);
    EXPECT_EQ(rt_filter_weight(t, 0.0f), 1.0f);
    EXPECT_NEAR(rt_filter_weight(t, -0.5f), rt_filter_weight(t, 0.5f), 1e-7);
    EXPECT_EQ(rt_filter_weight(t, 2.5f), 0.0f);
}

// ---- film ------------------------------------------------------------------------------

TEST(RtFilm, InitRefusesEmptySizes) {
    // Any width or height of 0 or less is refused with -2 before the accumulation buffer is
    // allocated.
    const int sizes[][2] = {{0, 4}, {4, 0}, {-1, 3}, {3, -7}};
    for (const auto& sz : sizes) {
        RtSettings s = settings(1, 1);
        s.width = sz[0];
        s.height = sz[1];
        Film f(&s);
        EXPECT_EQ(f.rc, -2) << sz[0] << "x" << sz[1];
        EXPECT_EQ(f.film.accumulation, nullptr);
    }
}

TEST(RtFilm, OneSampleAtAPixelCentreResolvesToItsColour) {
    RtSettings s = settings(5, 4);
    s.backdrop_kind = 1;
    // All four backdrop corners are equal, so the backdrop is uniform.
    for (auto& c : s.backdrop_colours) {
        c[0] = 0.1f;
        c[1] = 0.7f;
        c[2] = 0.3f;
        c[3] = 1.0f;
    }
    Film f(&s);
    ASSERT_EQ(f.rc, 0);
    // (2.5, 1.5) is the centre of pixel (2, 1), where the filter weight is 1.
    const RtSample smp = sample_at(2.5f, 1.5f, 0.2f, 0.4f, 0.6f);
    ASSERT_EQ(rt_film_accumulate(&smp, 1, &f.film), 0);
    const float* out = f.resolved();
    for (int j = 0; j < 4; ++j) {
        for (int k = 0; k < 5; ++k) {
            const float* p = out + 4 * (j * 5 + k);
            if (j == 1 && k == 2) {
                EXPECT_NEAR(p[0], 0.2f, 1e-6);
                EXPECT_NEAR(p[1], 0.4f, 1e-6);
                EXPECT_NEAR(p[2], 0.6f, 1e-6);
                EXPECT_EQ(p[3], 1.0f);
            } else {
                // The filter is zero one and two pixels away: the backdrop.
                EXPECT_NEAR(p[0], 0.1f, 1e-6) << k << "," << j;
                EXPECT_NEAR(p[1], 0.7f, 1e-6);
                EXPECT_NEAR(p[3], 1.0f, 1e-6);
            }
        }
    }
}

TEST(RtFilm, EdgePixelsTakeSamplesFromTheMargin) {
    RtSettings s = settings(3, 3);
    Film f(&s);
    ASSERT_EQ(f.rc, 0);
    // A sample in the margin, a quarter pixel left of the picture.
    const RtSample smp = sample_at(-0.25f, 1.5f, 1.0f, 0.0f, 0.0f);
    ASSERT_EQ(rt_film_accumulate(&smp, 1, &f.film), 0);
    EXPECT_GT(f.film.weights[1 * 3 + 0], 0.0f);
    const float* out = f.resolved();
    // The one sample, divided by its own weight, gives that pixel full red and alpha 1. With no
    // backdrop, nothing else is mixed in.
    EXPECT_NEAR(out[4 * 3 + 0], 1.0f, 1e-5);
    EXPECT_NEAR(out[4 * 3 + 3], 1.0f, 1e-5);
    // Samples far outside or not numbers touch nothing.
    const std::vector<float> before(f.film.weights, f.film.weights + 9);
    // x = -40 lies far beyond the two-pixel margin, and the others are NaN and infinity.
    // Accumulate still returns 0 but adds no weight.
    const RtSample stray[] = {sample_at(-40.0f, 1.0f, 1, 1, 1), sample_at(NAN, 1.0f, 1, 1, 1),
                              sample_at(1.0f, INFINITY, 1, 1, 1)};
    ASSERT_EQ(rt_film_accumulate(stray, 3, &f.film), 0);
    EXPECT_EQ(std::vector<float>(f.film.weights, f.film.weights + 9), before);
}

TEST(RtFilm, BackdropKinds) {
    struct Case {
        int kind;
        float corners[4][4];
        float alpha;  // of the one sample at pixel (0, 0); 0 = no sample
        float expect[4];
    };
    const Case cases[] = {
        // Bilinear over the corners at the pixel centre (0.25, 0.25).
        {1, {{1, 0, 0, 1}, {0, 0, 0, 1}, {0, 0, 0, 1}, {0, 0, 0, 1}}, 0, {0.5625f, 0, 0, 1}},
        // No backdrop: transparent black.
        {0, {{1, 0, 0, 1}, {1, 0, 0, 1}, {1, 0, 0, 1}, {1, 0, 0, 1}}, 0, {0, 0, 0, 0}},
        // Transparent corners keep the picture's own alpha.
        {1, {{0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}}, 0.5f, {0.25f, 0, 0, 0.5f}},
    };
    for (const Case& c : cases) {
        RtSettings s = settings(2, 2);
        s.backdrop_kind = c.kind;
        std::memcpy(s.backdrop_colours, c.corners, sizeof c.corners);
        Film f(&s);
        ASSERT_EQ(f.rc, 0);
        // Cases with alpha 0 add no sample, so they show the backdrop alone.
        if (c.alpha > 0) {
            const RtSample smp = sample_at(0.5f, 0.5f, 0.5f, 0.0f, 0.0f, c.alpha);
            rt_film_accumulate(&smp, 1, &f.film);
        }
        const float* p = f.resolved();
        for (int k = 0; k < 4; ++k) EXPECT_NEAR(p[k], c.expect[k], 1e-6) << c.kind << " " << k;
    }
}

TEST(RtFilm, UnloadableBackdropImageTurnsTheKindToNone) {
    RtSettings s = settings(2, 2);
    s.backdrop_kind = 2;
    // An image that cannot be loaded still lets init succeed. The kind is set back to 0 in both
    // the settings passed in and the film, no texture is made, and the picture is transparent.
    std::strcpy(s.backdrop_image, "/nowhere/backdrop.png");
    Film f(&s);
    ASSERT_EQ(f.rc, 0);
    EXPECT_EQ(s.backdrop_kind, 0);
    EXPECT_EQ(f.film.backdrop_kind, 0);
    EXPECT_EQ(f.textures, nullptr);
    EXPECT_EQ(f.resolved()[3], 0.0f);
}

TEST(RtFilm, BackdropImageStretchesOverThePicture) {
    // A 2 x 1 image, red left and blue right, behind a 4 x 2 picture.
    const std::string path = kv_test_fresh_dir("rt_backdrop") + "/backdrop.png";
    uint8_t px[] = {0, 0, 255, 255, 255, 0, 0, 255};
    ImageInfo info;
    info.width = 2;
    info.height = 1;
    ASSERT_EQ(img_write_png(path.c_str(), info, px, true), 0);
    RtSettings s = settings(4, 2);
    s.backdrop_kind = 2;
    std::strcpy(s.backdrop_image, path.c_str());
    // The two texels stretch over four pixels: pixel 0 takes the left texel's colour fully and
    // pixel 3 the right one's.
    Film f(&s);
    ASSERT_EQ(f.rc, 0);
    EXPECT_EQ(f.film.backdrop_kind, 2);
    const float* out = f.resolved();
    EXPECT_NEAR(out[0], 1.0f, 1e-5);  // pixel (0, 0)
    EXPECT_NEAR(out[2], 0.0f, 1e-5);
    const float* right = out + 4 * 3;  // pixel (3, 0)
    EXPECT_NEAR(right[0], 0.0f, 1e-5);
    EXPECT_NEAR(right[2], 1.0f, 1e-5);
}

// ---- camera --------------------------------------------------------------------------

RtSettings perspective_settings() {
    RtSettings s{};
    s.width = 64;
    s.height = 48;
    s.view = ogl2_view_transform_default();
    // A wide view: the corners' rays are far from the axis.
    ogl2_camera_set_window(&s.view, kViewPerspective, -1.2, 0.8, -0.6, 0.9, 0.5, 100);
    const Point3 eye{3, -4, 2}, target{0, 1, 0.5};
    ogl2_camera_set_look_at(&s.view, &eye, &target);
    return s;
}

TEST(RtCamera, PerspectiveCentreRayIsThePickRay) {
    const RtSettings s = perspective_settings();
    RtCamera cam;
    ASSERT_EQ(rt_camera_setup_perspective(&cam, &s), 0);
    const ViewTransform& vt = s.view;
    // The window's centre should give the same ray as the view's pick ray at normalised (0.5,
    // 0.5).
    const RtSample smp = sample_at(static_cast<float>((vt.x0 + vt.x1) / 2),
                                   static_cast<float>((vt.y0 + vt.y1) / 2), 0, 0, 0);
    RtRay ray;
    ASSERT_EQ(cam.generate(&ray, &smp, 1, &cam), 0);
    Point3 o, d;
    ogl2_camera_pick_ray_normalised(&vt, &o, &d, 0.5, 0.5);
    EXPECT_NEAR(ray.direction[0], d.x, 1e-6);
    EXPECT_NEAR(ray.direction[1], d.y, 1e-6);
    EXPECT_NEAR(ray.direction[2], d.z, 1e-6);
    // A fresh primary ray starts at distance 0, ignores no part, has full throughput and no
    // distance limit.
    EXPECT_EQ(ray.start, 0.0f);
    EXPECT_EQ(ray.ignore_part, 0);
    EXPECT_EQ(ray.throughput[0], 1.0f);
    EXPECT_GT(ray.max_distance, 1e38f);
    // It starts on the near plane.
    Point3 eye, dir;
    ogl2_camera_eye_position(&vt, &eye);
    ogl2_camera_view_direction(&vt, &dir);
    // The ray's origin, measured along the view direction from the eye, lies at the near distance
    // of 0.5.
    const double depth = (ray.origin[0] - eye.x) * dir.x + (ray.origin[1] - eye.y) * dir.y +
                         (ray.origin[2] - eye.z) * dir.z;
    EXPECT_NEAR(depth, 0.5, 1e-5);
}

// The ray differentials agree with rays one small step along film x and y,
// also at the picture's corner, where the ray is far from the view axis.
TEST(RtCamera, DifferentialsMatchNeighbouringRays) {
    const RtSettings s = perspective_settings();
    RtCamera cam;
    ASSERT_EQ(rt_camera_setup_perspective(&cam, &s), 0);
    // Finite steps of 1/100 pixel along film x and y. The points tested are the window's two
    // opposite corners and one inner point.
    const float h = 1e-2f;
    const float points[][2] = {{-1.2f, -0.6f}, {0.1f, 0.2f}, {0.8f, 0.9f}};
    for (const auto& p : points) {
        const RtSample smp[3] = {sample_at(p[0], p[1], 0, 0, 0),
                                 sample_at(p[0] + h * cam.pixel_width, p[1], 0, 0, 0),
                                 sample_at(p[0], p[1] + h * cam.pixel_height, 0, 0, 0)};
        RtRay r[3];
        cam.generate(r, smp, 3, &cam);
        for (int k = 0; k < 3; ++k) {
            const float tol = 1e-3f * cam.pixel_width;
            EXPECT_NEAR((r[1].direction[k] - r[0].direction[k]) / h, r[0].direction_dx[k], tol);
            EXPECT_NEAR((r[2].direction[k] - r[0].direction[k]) / h, r[0].direction_dy[k], tol);
            // The origins lie far from 0: float steps limit the check there.
            EXPECT_NEAR((r[1].origin[k] - r[0].origin[k]) / h, r[0].origin_dx[k], 2e-4f);
            EXPECT_NEAR((r[2].origin[k] - r[0].origin[k]) / h, r[0].origin_dy[k], 2e-4f);
        }
    }
}

TEST(RtCamera, OrthographicRaysAllLookAlongTheView) {
    RtSettings s{};
    s.width = 8;
    s.height = 6;
    s.view = ogl2_view_transform_default();
    ogl2_camera_set_window(&s.view, kViewOrthographic, -4, 4, -3, 3, -50, 50);
    // Standard view 2 looks along +y. The 8 x 6 window over 8 x 6 pixels makes each pixel 1 unit
    // wide.
    ogl2_camera_set_standard_view(&s.view, 2, nullptr, nullptr);  // front: along +y
    RtCamera cam;
    ASSERT_EQ(rt_camera_setup_orthographic(&cam, &s), 0);
    EXPECT_FLOAT_EQ(cam.pixel_width, 1.0f);
    const RtSample smp[] = {sample_at(-4, -3, 0, 0, 0), sample_at(1.5f, 2, 0, 0, 0),
                            sample_at(4, 3, 0, 0, 0)};
    RtRay rays[3];
    ASSERT_EQ(cam.generate(rays, smp, 3, &cam), 0);
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(rays[i].direction[0], 0.0f, 1e-7);
        EXPECT_NEAR(rays[i].direction[1], 1.0f, 1e-7);
        EXPECT_NEAR(rays[i].direction[2], 0.0f, 1e-7);
        // Window x is world x, window y world z; the ray starts on the
        // near plane (near -50, so 50 behind the eye).
        EXPECT_NEAR(rays[i].origin[0], smp[i].x, 1e-6);
        EXPECT_NEAR(rays[i].origin[2], smp[i].y, 1e-6);
        Point3 o, d;
        double u, v;
        ogl2_camera_normalised_point(&s.view, &u, &v, smp[i].x, smp[i].y);
        ogl2_camera_pick_ray_normalised(&s.view, &o, &d, u, v);
        EXPECT_NEAR(rays[i].origin[1], o.y, 1e-5);
        // Parallel rays have no direction differential.
        for (int k = 0; k < 3; ++k) EXPECT_EQ(rays[i].direction_dx[k], 0.0f);
    }
}

TEST(RtCamera, KindsAreChecked) {
    RtSettings persp = perspective_settings();
    RtSettings ortho = settings(4, 4);
    RtCamera cam;
    // Each setup refuses the other projection kind with -2. An infinite perspective is accepted,
    // but a width of 0 is refused.
    EXPECT_EQ(rt_camera_setup_perspective(&cam, &ortho), -2);
    EXPECT_EQ(rt_camera_setup_orthographic(&cam, &persp), -2);
    persp.view.kind = kViewPerspectiveInfinite;
    EXPECT_EQ(rt_camera_setup_perspective(&cam, &persp), 0);
    persp.width = 0;
    EXPECT_EQ(rt_camera_setup_perspective(&cam, &persp), -2);
}

TEST(RtCamera, ProjectFindsTheWindowPointOfAModelPoint) {
    const RtSettings s = perspective_settings();
    RtCamera cam;
    ASSERT_EQ(rt_camera_setup_perspective(&cam, &s), 0);
    const RtSample smp = sample_at(0.3f, -0.2f, 0, 0, 0);
    RtRay ray;
    cam.generate(&ray, &smp, 1, &cam);
    float point[3];
    // A model point 7 units along a generated ray.
    for (int k = 0; k < 3; ++k) point[k] = ray.origin[k] + 7.0f * ray.direction[k];
    RtRay back;
    float window[2];
    ASSERT_EQ(cam.project(&back, window, point, &cam), 0);
    EXPECT_NEAR(window[0], 0.3f, 1e-5);
    EXPECT_NEAR(window[1], -0.2f, 1e-5);
    // Projecting the point back gives the sample's window point and a ray of distance 7 to it.
    EXPECT_NEAR(back.max_distance, 7.0f, 1e-4);
    // A point behind the eye.
    for (int k = 0; k < 3; ++k) point[k] = cam.origin[k] - cam.direction[k];
    EXPECT_EQ(cam.project(&back, window, point, &cam), 1);
}

}  // namespace KV_FILE_ID
