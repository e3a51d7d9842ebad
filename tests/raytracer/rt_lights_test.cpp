// Lights of a ray-trace job: the light-name parser (a table of names, and
// names built to run off their end), the records made from the Document's
// light table, part lights and the environment, and the three samplers.
#include "raytracer/rt_lights.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>

#include "foundation/raytrace_records.h"
#include "model/attribute_columns.h"
#include "model/lights.h"
#include "ogl2/materials.h"
#include "raytracer/rt_scene.h"
#include "raytracer/rt_traverse.h"
#include "tests/model/solid_fixture.h"
#include "tests/support/material_library_fixture.h"
#include "tests/support/test_document.h"
#include "tests/support/test_env.h"
#include "tools/make_sample/kitchen_model.h"

namespace KV_FILE_ID {
using namespace kvtest;

// Checks the ray tracer's light setup from three sides. First, the name parser rt_parse_light_name
// is run on a table of part names and on escaped and nested brace blocks. Its step functions are
// also fed names held in buffers with no terminating NUL, so any read past the end would be
// caught. A fixture then adds lights to a started document, builds the scene with rt_build_scene,
// and compares the RtLight records in the shade context with hand-derived colours, flags, cones
// and spreads. Last, the document, part and environment samplers are called with seeded
// generators, and their rays, colours and spatial spread are checked.
constexpr float kPi = 3.14159265358979f;

// Each row gives the kind the parser must return, with 0 meaning no light, plus the power and, for
// kind 3, the angle. The rows cover prefixed names with a number after the underscore and brace
// blocks of "key: value" entries split by ';'. In a block, a key that is only the bare prefix
// ("Licht", "Spot45") does not count, while "Spot45a" and "PLightA" do. "Light_inf" is refused, so
// the power must be finite.
TEST(RtLightName, Table) {
    const struct {
        const char* name;
        int kind;
        float angle;
        float power;
    } cases[] = {
        {"Light_500", 1, 0, 500},
        {"light_500", 1, 0, 500},
        {"LICHT_2.5e2", 1, 0, 250},
        {"PLight_500", 2, 0, 500},
        {"plicht_7", 2, 0, 7},
        {"Spot30_500", 3, 30, 500},
        {"Tisch {Licht1: 250; x: 3}", 1, 0, 250},
        {"Tisch {x: 3; Light2: 40, 7}", 1, 0, 40},
        {"{Licht: 5}", 0, 0, 0},
        {"{Spot45: 100}", 0, 0, 0},
        {"Licht_abc", 0, 0, 0},
        {"{Spot45a: 100}", 3, 45, 100},
        {"{PLightA: 9}", 2, 0, 9},
        {"Licht_abc {Light1: 12}", 1, 0, 12},
        {"{Licht1 : x}", 0, 0, 0},
        {"{Licht1}", 0, 0, 0},
        {"{Licht1; Licht2: 6}", 1, 0, 6},
        {"{a: 1} {Light9: 3}", 1, 0, 3},
        {"{ \t\nLight9: 3}", 1, 0, 3},
        {"Lampe", 0, 0, 0},
        {"", 0, 0, 0},
        {"Light_inf", 0, 0, 0},
        // An ü in the key's tail counts as text, and is not split.
        {"{Licht\xc3\xbc: 8}", 1, 0, 8},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Both outputs start at -1, so a parser that returns a kind without writing the power
        // fails the check below.
        float power = -1.0f, angle = -1.0f;
        EXPECT_EQ(rt_parse_light_name(c.name, &power, &angle), c.kind);
        // For a name that is not a light, the outputs are not looked at, so the parser may leave
        // them untouched.
        if (c.kind == 0) continue;
        EXPECT_FLOAT_EQ(power, c.power);
        // Only spots carry an angle; for kinds 1 and 2 the angle output is never checked.
        if (c.kind == 3) {
            EXPECT_FLOAT_EQ(angle, c.angle);
        }
    }
}

// Every call passes nullptr for the angle, which the parser must accept for these non-spot names.
// In "{Light1: {1}7}" the nested block inside the value is skipped, leaving 7 as the power.
TEST(RtLightName, EscapesAndNestedBlocks) {
    const struct {
        const char* name;
        int kind;
        float power;
    } cases[] = {
        // "\}" inside a key does not end the block; the key is "Licht}x".
        {"{Licht\\}x: 4}", 1, 4},
        {"{x\\}: 1; Light1: 2}", 1, 2},
        // A nested block is skipped whole, braces and separators in it too.
        {"{a{b: 1; }: 1; Light1: 5}", 1, 5},
        // The block ends before the entry.
        {"{a{b: 1; }: 1}; Light1: 5}", 0, 0},
        {"{Lic{;}ht1: 6}", 1, 6},
        {"{Light1: {1}7}", 1, 7},
        // An escaped ':' is part of the key, so the key has no value.
        {"{Light1\\: 5}", 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        float power = 0.0f;
        EXPECT_EQ(rt_parse_light_name(c.name, &power, nullptr), c.kind);
        if (c.kind) {
            EXPECT_FLOAT_EQ(power, c.power);
        }
    }
}

TEST(RtLightName, NamesThatEndTooEarlyAreReadWithinTheirEnd) {
    // Each name is copied into a block of exactly its length (no NUL after
    // it) and parsed through the steps, so a read past the end is caught.
    const char* names[] = {"{Light1: 5",  "{Light1",  "{",      "x {a: 1; {", "Light_5\\",
                           "{Licht1: \\", "{\\",      "{a{b{c", "Spot",       "Spot30_",
                           "{Light1: 5,", "{Light1:", "{Spot4", "\xc3",       "{Light\xe2\x82"};
    for (const char* name : names) {
        SCOPED_TRACE(name);
        const size_t n = std::strlen(name);
        // Asking for at least one byte keeps the empty name from a zero-size malloc. Only n bytes
        // are copied, so no terminator follows the name.
        char* block = static_cast<char*>(std::malloc(n ? n : 1));
        std::memcpy(block, name, n);
        const char* end = block + n;
        // A result equal to end is treated as "no block". The later steps run only when the
        // opening lies inside the buffer, and each must return a pointer no further than end.
        const char* open = rt_name_block_open(block, end);
        EXPECT_LE(open, end);
        if (open < end) {
            EXPECT_LE(rt_name_skip_braces(open, end), end);
            // The key search starts just past the opening found above; the key end and value end
            // both work from that key pointer.
            const char* key = rt_name_next_key(open + 1, end);
            EXPECT_LE(key, end);
            EXPECT_LE(rt_name_key_end(key, end), end);
            EXPECT_LE(rt_name_value_end(key, end), end);
        }
        // For a real buffer the answer is 0 or more; below, a null range gives -1 and whitespace
        // alone gives 0.
        EXPECT_GE(rt_name_has_text(block, end), 0);
        // None of the names begins with the whole of "Lightning", so the answer must be 0, reached
        // without reading past end.
        EXPECT_EQ(rt_name_prefix(block, end, "Lightning"), 0);
        std::free(block);
        // The whole parser on the terminated name.
        float power = 0.0f;
        // The full parser runs on the NUL-terminated original after the copy is freed; only that
        // it returns is tested here.
        rt_parse_light_name(name, &power, nullptr);
    }
    EXPECT_EQ(rt_name_has_text(nullptr, nullptr), -1);
    const char blank[] = " \t\n";
    EXPECT_EQ(rt_name_has_text(blank, blank + 3), 0);
    float power = 0.0f;
    // Unterminated input can still be a light: an unclosed block and a trailing backslash after
    // "Light_5" both parse as kind 1.
    EXPECT_EQ(rt_parse_light_name("{Light1: 5", &power, nullptr), 1);
    EXPECT_EQ(rt_parse_light_name("Light_5\\", &power, nullptr), 1);
}

// SetUp empties the document's light table, so each test sees only the lights it adds. TearDown
// frees the scene and shade context that build() filled.
class RtLightsBuild : public ::testing::Test {
protected:
    void SetUp() override { doc_lights_free(doc_.d); }
    void TearDown() override {
        rt_scene_free(&scene_);
        rt_shade_context_free(&context_);
        ogl2_materials_unwatch(doc_.d);
    }
    // Builds into the fixture's scene and context from the job settings; tests that build more
    // than once free both between builds.
    int build() { return rt_build_scene(doc_.d, &scene_, &context_, 1, &job_); }
    // Every light sits at (0,0,10), aims along (0,0,-2), has a 60 degree cone and intensity 2, and
    // only the colour varies. Expected records follow from these values, such as direction
    // (0,0,-1) and cos_half_cone = cos 30°.
    int light(int type, double r, double g, double b) {
        const int i = doc_light_add(doc_.d, type);
        doc_light_set_colour(doc_.d, i, r, g, b);
        doc_light_set_position(doc_.d, i, 0, 0, 10);
        doc_light_set_direction(doc_.d, i, 0, 0, -2);
        doc_light_set_cone_angle(doc_.d, i, 60);
        doc_light_set_intensity(doc_.d, i, 2);
        return i;
    }
    StartedDocument doc_;
    RtSettings job_{};
    RtScene scene_{};
    RtShadeContext context_{};
};

// Most types scale the colour by pi, so (1,0.5,0.5) becomes (pi, pi/2, pi/2). Types 3 and 4 take
// 3·I² = 12 over the colour sum instead: a sum of 3 gives 4 per unit, and (2,1,1) sums to 4,
// giving (6,3,3). For (-1,0,0), the sum of absolute values is 1, so it gives (12,0,0). In the
// flags, 0x02 marks types 2 and 4, 0x08 types 3 and 4, and 0x04 type 5. Bit 0x20 is dropped when a
// component is negative.
TEST_F(RtLightsBuild, DocumentLightRecords) {
    kitchen::add_board(doc_.d, 0, 0, 0, 100, 50, 20, kitchen::kCarcassPen);
    const struct {
        int type;
        double r, g, b;
        int flags;
        float colour[3];
    } cases[] = {
        {1, 1, 0.5, 0.5, 0x30, {kPi, kPi / 2, kPi / 2}},
        {2, 1, 1, 1, 0x32, {kPi, kPi, kPi}},
        // Inverse-square lights are rescaled to 3 I^2 over the colour sum.
        {3, 1, 1, 1, 0x38, {4, 4, 4}},
        {4, 2, 1, 1, 0x3A, {6, 3, 3}},
        {5, 1, 1, 1, 0x34, {kPi, kPi, kPi}},
        {7, 1, 1, 1, 0x30, {kPi, kPi, kPi}},
        // A negative component: absolute colour, no shadows.
        {1, -1, 0.5, 0.5, 0x10, {kPi, kPi / 2, kPi / 2}},
        {4, -1, 0, 0, 0x1A, {12, 0, 0}},
        // Black stays black, also when rescaled.
        {3, 0, 0, 0, 0x38, {0, 0, 0}},
        {4, 0, 0, 0, 0x3A, {0, 0, 0}},
    };
    for (const auto& c : cases) light(c.type, c.r, c.g, c.b);
    ASSERT_EQ(build(), 0);
    // One record per document light, in the order added, so table row i is lights[i].
    ASSERT_EQ(context_.light_count, static_cast<int>(std::size(cases)));
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(i);
        const RtLight& L = context_.lights[i];
        EXPECT_EQ(L.kind, kRtLightDocument);
        EXPECT_EQ(L.flags, cases[i].flags);
        for (int k = 0; k < 3; ++k) EXPECT_NEAR(L.colour[k], cases[i].colour[k], 1e-5);
        EXPECT_FLOAT_EQ(L.position[2], 10.0f);
    }
    // Row 1 is a type-2 spot: half its 60 degree cone gives cos 30°, and its (0,0,-2) direction is
    // normalised. Row 4, type 5, carries spread 2.
    EXPECT_NEAR(context_.lights[1].cos_half_cone, std::cos(kPi / 6), 1e-6);
    EXPECT_FLOAT_EQ(context_.lights[1].direction[2], -1.0f);
    EXPECT_FLOAT_EQ(context_.lights[4].spread, 2.0f);
}

// A zero direction cannot be normalised, so the build must give the spot exactly (0,0,-1) instead.
TEST_F(RtLightsBuild, ASpotWithoutDirectionPointsDown) {
    kitchen::add_board(doc_.d, 0, 0, 0, 100, 50, 20, kitchen::kCarcassPen);
    const int i = light(2, 1, 1, 1);
    doc_light_set_direction(doc_.d, i, 0, 0, 0);
    ASSERT_EQ(build(), 0);
    const RtLight& L = context_.lights[0];
    EXPECT_EQ(L.direction[0], 0.0f);
    EXPECT_EQ(L.direction[1], 0.0f);
    EXPECT_EQ(L.direction[2], -1.0f);
}

TEST_F(RtLightsBuild, SpotConeAndFalloff) {
    kitchen::add_board(doc_.d, 0, 0, 0, 100, 50, 20, kitchen::kCarcassPen);
    light(2, 1, 1, 1);  // at (0, 0, 10) aiming down, cone 60 degrees
    light(4, 1, 1, 1);  // the same with falloff: colour 4 at distance 1
    ASSERT_EQ(build(), 0);
    std::mt19937 rng(1);
    RtRay sample;
    float colour[3];
    int highlight = 0, shadows = 0;
    // 10 below the light, just inside and just outside 30 degrees.
    const float h = 10.0f;
    // Height times the tangent puts each point 29.9° or 30.1° off the axis, on either side of the
    // 30° half cone.
    const float inside[3] = {h * std::tan(29.9f * kPi / 180), 0, 0};
    const float outside[3] = {h * std::tan(30.1f * kPi / 180), 0, 0};
    EXPECT_EQ(rt_sample_document_light(&sample, colour, &highlight, &shadows, inside, &rng,
                                       &context_.lights[0]),
              0);
    // Inside the cone a type-2 spot gives its full record colour pi, with no falloff, and sets
    // both highlight and shadows to 1.
    EXPECT_FLOAT_EQ(colour[0], kPi);
    EXPECT_EQ(highlight, 1);
    EXPECT_EQ(shadows, 1);
    // The ray starts at the light, 10 up, and runs toward the point. Its length is therefore the
    // hypotenuse, and its direction is the unit vector from light to point.
    const float len = std::hypot(inside[0], h);
    EXPECT_NEAR(sample.max_distance, len, 1e-4);
    EXPECT_NEAR(sample.direction[0], inside[0] / len, 1e-6);
    EXPECT_NEAR(sample.direction[2], -h / len, 1e-6);
    EXPECT_FLOAT_EQ(sample.origin[2], 10.0f);
    EXPECT_EQ(rt_sample_document_light(&sample, colour, &highlight, &shadows, outside, &rng,
                                       &context_.lights[0]),
              0);
    // Outside the cone the answer is still 0, but the colour is zero.
    EXPECT_EQ(colour[0], 0.0f);
    EXPECT_EQ(colour[2], 0.0f);
    // below5 is 5 below the light and below1 is 1 below. The type-4 colour 4 falls as 1/d², giving
    // 4/25 and 4.
    const float below5[3] = {0, 0, 5}, below1[3] = {0, 0, 9};
    rt_sample_document_light(&sample, colour, &highlight, &shadows, below5, &rng,
                             &context_.lights[1]);
    EXPECT_NEAR(colour[1], 4.0f / 25.0f, 1e-6);
    rt_sample_document_light(&sample, colour, &highlight, &shadows, below1, &rng,
                             &context_.lights[1]);
    EXPECT_NEAR(colour[1], 4.0f, 1e-5);
}

TEST_F(RtLightsBuild, SpreadLightsScatterTheirPoint) {
    kitchen::add_board(doc_.d, 0, 0, 0, 100, 50, 20, kitchen::kCarcassPen);
    light(5, 1, 1, 1);  // spread 2
    ASSERT_EQ(build(), 0);
    std::mt19937 rng(3);
    RtRay sample;
    float colour[3];
    int highlight = 0, shadows = 0;
    const float p[3] = {0, 0, 0};
    double far = 0.0;
    for (int i = 0; i < 1000; ++i) {
        ASSERT_EQ(rt_sample_document_light(&sample, colour, &highlight, &shadows, p, &rng,
                                           &context_.lights[0]),
                  1);
        const double dx = sample.origin[0], dy = sample.origin[1], dz = sample.origin[2] - 10.0;
        far = std::fmax(far, std::sqrt(dx * dx + dy * dy + dz * dz));
    }
    // Deviates of squared length at most 2, times spread / 2.
    EXPECT_GT(far, 0.5);
    EXPECT_LE(far, std::sqrt(2.0) + 1e-5);
}

TEST_F(RtLightsBuild, PartLightsAndTheEnvironmentFollowTheDocumentLights) {
    // A lamp of two triangles with areas 1 and 3, facing up.
    SolidSpec lamp;
    // Faces index points from 1. Triangle 1 has legs 2 and 1 (area 1) and triangle 2 has legs 6
    // and 1 (area 3), both in z = 0 with normals up.
    lamp.points = {{0, 0, 0}, {2, 0, 0}, {0, 1, 0}, {10, 0, 0}, {16, 0, 0}, {10, 1, 0}};
    lamp.faces = {{1, 2, 3}, {4, 5, 6}};
    // The board is also named as a light, yet only one part light results, so only the lamp part
    // becomes a part light here.
    const int board = kitchen::add_board(doc_.d, 0, 0, -50, 100, 50, 20, kitchen::kCarcassPen);
    const int part = add_solid(doc_.d, lamp);
    doc_part_set_name(doc_.d, part, "Light_500");
    doc_part_set_name(doc_.d, board, "PLight_500");
    light(1, 1, 1, 1);
    const std::string dir = kv_test_fresh_dir("rt_lights_env");
    const std::string sky = write_plain_png(dir + "/sky.png", 8, 4, 100, 150, 250);
    // The image path lives in the job settings, while the switch and strength live in the
    // document's raytrace background.
    std::snprintf(job_.environment_image, sizeof(job_.environment_image), "%s", sky.c_str());
    RaytraceBackground& bg = doc_->settings.raytrace_background;
    bg.use_as_ls = 1;
    bg.ls_intensity = 1.5;
    ASSERT_EQ(build(), 0);
    // Records come in order: document lights, then part lights, then the environment.
    ASSERT_EQ(context_.light_count, 3);
    EXPECT_EQ(context_.lights[0].kind, kRtLightDocument);
    const RtLight& L = context_.lights[1];
    ASSERT_EQ(L.kind, kRtLightPart);
    EXPECT_EQ(context_.lights[2].kind, kRtLightEnvironment);
    // Strength is ls_intensity times 2 pi, here 1.5 · 2 pi.
    EXPECT_NEAR(context_.lights[2].strength, 1.5 * 2 * kPi, 1e-5);
    // Each radiance channel is the name's power 500 over 1257.
    for (float r : L.radiance) EXPECT_FLOAT_EQ(r, 500.0f / 1257.0f);
    ASSERT_EQ(L.triangle_count, 2);
    for (int j = 0; j < 2; ++j) EXPECT_EQ(scene_.infos[L.triangles[j]].part, part);
    // areas runs from 0 to 1 over the two triangles. With areas 1 and 3, the larger triangle's
    // share is 3/4, which the sample count below checks.
    EXPECT_FLOAT_EQ(L.areas[0], 0.0f);
    EXPECT_FLOAT_EQ(L.areas[2], 1.0f);

    // Samples lie on the triangles, three quarters on the larger one.
    std::mt19937 rng(11);
    const float above[3] = {5, 0.5f, 10};
    int larger = 0;
    const int n = 100000;
    for (int i = 0; i < n; ++i) {
        RtRay s;
        float colour[3];
        ASSERT_EQ(rt_sample_part_light(&s, colour, above, &rng, &L, &context_), 1);
        float q[3];
        // Stepping back 0.1 along the ray from its origin must land on the lamp plane z = 0.
        for (int k = 0; k < 3; ++k) q[k] = s.origin[k] - 0.1f * s.direction[k];
        ASSERT_NEAR(q[2], 0.0f, 1e-4);
        // Triangle 2 spans x 10..16 and triangle 1 spans x 0..2, so x ≥ 10 tells which triangle
        // was hit.
        const bool big = q[0] >= 10.0f;
        // Inside its triangle: x/w + y/h <= 1 from its right-angle corner.
        const float x = big ? q[0] - 10.0f : q[0];
        const float w = big ? 6.0f : 2.0f;
        ASSERT_GE(x, -1e-4f);
        ASSERT_GE(q[1], -1e-4f);
        // Both triangles have height 1, so the test reduces to x/w + y ≤ 1.
        ASSERT_LE(x / w + q[1], 1.0f + 1e-4f);
        larger += big;
        // d2 is the squared distance from the point, 10 above the lamp plane, to the sample. The
        // first 100 colours must equal radiance · 10 / d2.
        const double d2 =
            (above[0] - q[0]) * (above[0] - q[0]) + (above[1] - q[1]) * (above[1] - q[1]) + 100.0;
        if (i < 100) {
            EXPECT_NEAR(colour[0], 500.0 / 1257.0 * 10.0 / d2, 1e-5);
        }
    }
    EXPECT_NEAR(static_cast<double>(larger) / n, 0.75, 0.01);
    // Behind the lamp there is no light.
    const float below[3] = {5, 0.5f, -10};
    RtRay s;
    float colour[3];
    // From below, the lamp faces away, so the colour is zero.
    rt_sample_part_light(&s, colour, below, &rng, &L, &context_);
    EXPECT_EQ(colour[0], 0.0f);
}

// The fixture adds no document lights. Only the row with an image, the switch on and a nonzero
// strength yields a light; dropping any one of the three leaves the context with none.
TEST_F(RtLightsBuild, TheEnvironmentLightNeedsAnImageTheSwitchAndStrength) {
    kitchen::add_board(doc_.d, 0, 0, 0, 100, 50, 20, kitchen::kCarcassPen);
    const std::string dir = kv_test_fresh_dir("rt_lights_env_cases");
    const std::string sky = write_plain_png(dir + "/sky.png", 8, 4, 100, 150, 250);
    const struct {
        const char* name;
        bool image;
        int on;
        double strength;
        int lights;
    } cases[] = {
        {"image, on, strength", true, 1, 2.0, 1},
        {"sky gradient", false, 1, 2.0, 0},
        {"switch off", true, 0, 2.0, 0},
        {"strength 0", true, 1, 0.0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::snprintf(job_.environment_image, sizeof(job_.environment_image), "%s",
                      c.image ? sky.c_str() : "");
        doc_->settings.raytrace_background.use_as_ls = c.on;
        doc_->settings.raytrace_background.ls_intensity = c.strength;
        ASSERT_EQ(build(), 0);
        ASSERT_EQ(context_.light_count, c.lights);
        if (c.lights) {
            // Samples come from far away in the image's colour, scaled to
            // the light's luminance.
            std::mt19937 rng(5);
            const float p[3] = {1, 2, 3};
            RtRay s;
            float colour[3];
            ASSERT_EQ(rt_sample_environment_light(&s, colour, p, &rng, &context_.lights[0]), 1);
            // With Rec. 709 luminance weights, the colour is scaled so its luminance is strength ·
            // 2 pi, here 4 pi, while keeping blue above red.
            const float lum = 0.2126f * colour[0] + 0.7152f * colour[1] + 0.0722f * colour[2];
            EXPECT_NEAR(lum, 2.0 * 2 * kPi, 1e-3);
            EXPECT_GT(colour[2], colour[0]);
            const double dx = s.origin[0] - p[0], dy = s.origin[1] - p[1], dz = s.origin[2] - p[2];
            // The origin lies 10000 from the point, and the direction points from there back
            // toward the point.
            EXPECT_NEAR(std::sqrt(dx * dx + dy * dy + dz * dz), 10000.0, 0.5);
            EXPECT_NEAR(s.direction[0], -dx / 10000.0, 1e-4);
        }
        // Freed here because the next row builds again.
        rt_scene_free(&scene_);
        rt_shade_context_free(&context_);
    }
}

}  // namespace KV_FILE_ID
