// Shading on small analytic scenes with known answers: diffuse light from
// point, falloff and spot lights, ambient light, shadows through opaque and
// transparent boards, a mirror, a transmitting sheet, the ground plane as
// shadow catcher, emission; then the samplers, the occlusion visibility,
// the highlight curve and the disk mapping on their own.
#include "raytracer/rt_shade.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <random>
#include <vector>

#include "foundation/raytrace_records.h"
#include "raytracer/rt_lights.h"
#include "raytracer/rt_scene.h"
#include "raytracer/rt_texture.h"
#include "raytracer/rt_traverse.h"

namespace KV_FILE_ID {

// Float pi, used as the light colour so a white surface lit head-on returns exactly 1.
constexpr float kPi = 3.14159265358979f;
constexpr double kDeg = 3.14159265358979323846 / 180.0;

struct Colour {
    float r, g, b;
};

// Builds a material record with flags derived from the values. Reflectivity, transparency and
// emission must reach 0.001, and the index must differ from 1 by at least 0.001, matching the
// thresholds the display conversion is tested against.
RtMaterial material(Colour c, float kd, float reflectivity = 0, float transparency = 0,
                    float ior = 1, float emission = 0) {
    RtMaterial m{};
    m.type = kRtMaterialRecord;
    m.diffuse[0] = c.r;
    m.diffuse[1] = c.g;
    m.diffuse[2] = c.b;
    m.diffuse_factor = kd;
    m.reflectivity = reflectivity;
    m.transparency = transparency;
    m.refraction_index = ior;
    m.emission = emission;
    m.emissive = emission >= 0.001f;
    m.reflective = reflectivity >= 0.001f;
    m.transparent = transparency >= 0.001f;
    m.refracting = std::fabs(ior - 1) >= 0.001f;
    return m;
}

// A quad c0 c1 c2 c3 (its normal (c1 - c0) x (c2 - c0)) of one material.
struct Sheet {
    float c[4][3];
    const RtMaterial* material;
};

// A Document light as the light collection makes it: colour times pi,
// flags by type (shadows on: the colour has no negative component).
RtLight point_light(float x, float y, float z, int flags = kRtLightHighlight | kRtLightShadows) {
    RtLight L{};
    L.kind = kRtLightDocument;
    L.flags = flags;
    L.position[0] = x, L.position[1] = y, L.position[2] = z;
    // With colour pi, a white surface of kd 1 lit straight from above shades to 1, as the first
    // analytic case expects. So the pi cancels a 1/pi in the diffuse term.
    L.colour[0] = L.colour[1] = L.colour[2] = kPi;
    // Points straight down. Spot lights measure their cone from this axis.
    L.direction[2] = -1.0f;
    return L;
}

RtLight spot_light(float x, float y, float z, float cone_degrees) {
    RtLight L = point_light(x, y, z, kRtLightHighlight | kRtLightCone | kRtLightShadows);
    // The cone is given as a full angle, so 60 degrees stores cos 30.
    L.cos_half_cone = static_cast<float>(std::cos(cone_degrees * kDeg / 2));
    return L;
}

// Describes one analytic scene. By default it has no ambient light, a black uniform sky, no ground
// plane and no occlusion rays.
struct SceneSpec {
    std::vector<Sheet> sheets;
    std::vector<RtLight> lights;
    Colour ambient{0, 0, 0};
    Colour sky{0, 0, 0};  // a uniform environment
    bool ground = false;
    int occlusion_samples = 0;
    float occlusion_distance = 1;
};

// The scene and shading context of a spec, as the job would hold them.
class ShadeScene {
public:
    // Each sheet becomes two triangles with a flat-shaded record. The hierarchy is built over the
    // triangles, and the records are reordered to the positions the hierarchy chose.
    explicit ShadeScene(const SceneSpec& spec) : lights_(spec.lights) {
        std::vector<float> corners;
        std::vector<int32_t> parts;
        // Entry 0 is a placeholder, so input is indexed by the same 1-based source numbers that
        // order returns.
        std::vector<RtShadingRecord> input(1);
        int part = 0;
        for (const Sheet& s : spec.sheets) {
            ++part;
            // A planar quad split as (0, 1, 2) and (0, 2, 3) gives two triangles with the same
            // normal direction as the quad.
            for (const int* tri : {kFirst, kSecond}) {
                RtShadingRecord r{};
                float e1[3], e2[3], n[3];
                for (int k = 0; k < 3; ++k) {
                    e1[k] = s.c[tri[1]][k] - s.c[tri[0]][k];
                    e2[k] = s.c[tri[2]][k] - s.c[tri[0]][k];
                }
                n[0] = e1[1] * e2[2] - e1[2] * e2[1];
                n[1] = e1[2] * e2[0] - e1[0] * e2[2];
                n[2] = e1[0] * e2[1] - e1[1] * e2[0];
                const float len = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
                for (int k = 0; k < 3; ++k) {
                    r.corner0[k] = s.c[tri[0]][k];
                    r.edge1[k] = e1[k];
                    r.edge2[k] = e2[k];
                    // All three vertex normals take the face normal, so the shading is flat.
                    for (auto& vn : r.normals) vn[k] = n[k] / len;
                }
                r.surface = kRtSurfaceMaterial;
                r.material = s.material;
                input.push_back(r);
                for (int c = 0; c < 3; ++c)
                    for (int k = 0; k < 3; ++k) corners.push_back(s.c[tri[c]][k]);
                parts.push_back(part);
            }
        }
        const int n = static_cast<int>(parts.size());
        std::vector<int32_t> order(n + 1);
        // No inverse order is needed here, so a null pointer is passed for it.
        EXPECT_EQ(rt_scene_build_hierarchy(&scene_, n,
                                           reinterpret_cast<const float(*)[3][3]>(corners.data()),
                                           parts.data(), 1, order.data(), nullptr),
                  0);
        // Positions 1..n hold the triangles, and position n + 1 is where rt_scene_add_ground_plane
        // writes the ground record.
        records_.resize(n + 2);
        // Reorders the records to match the hierarchy order.
        for (int k = 1; k <= n; ++k) records_[k] = input[order[k]];
        context_.records = records_.data();
        context_.light_count = static_cast<int32_t>(lights_.size());
        context_.lights = lights_.data();
        context_.ambient[0] = spec.ambient.r;
        context_.ambient[1] = spec.ambient.g;
        context_.ambient[2] = spec.ambient.b;
        context_.occlusion_samples = spec.occlusion_samples;
        // With no occlusion samples the weight stays 1, so nothing divides by zero.
        context_.sample_weight = spec.occlusion_samples > 0 ? 1.0f / spec.occlusion_samples : 1.0f;
        context_.occlusion_distance = spec.occlusion_distance;
        context_.occlusion_inverse = 1.0f / spec.occlusion_distance;
        const RtSettings plain{};
        const float sky[3] = {spec.sky.r, spec.sky.g, spec.sky.b};
        // The same colour at both ends of the gradient makes the environment uniform.
        rt_environment_gradient(&context_.environment, sky, sky, &plain);
        // The ground is added only after context_.records points at records_, because it fills the
        // record at n + 1.
        if (spec.ground) rt_scene_add_ground_plane(&scene_, &context_);
        // One traversal stack entry per node, plus one more.
        stack_.resize(scene_.node_count + 1);
    }
    ~ShadeScene() { rt_scene_free(&scene_); }
    ShadeScene(const ShadeScene&) = delete;
    ShadeScene& operator=(const ShadeScene&) = delete;

    // The colour a primary ray from `from` towards `to` brings back, as a
    // worker computes it.
    Colour trace(const float from[3], const float to[3], uint32_t seed = 1) {
        // One seeded generator per trace, so random occlusion rays repeat for the same seed.
        RtRay ray = make_ray(from, to);
        std::mt19937 rng(seed);
        float colour[3] = {0, 0, 0};
        RtHit hit{};
        // A hit is completed and then shaded with 1 as the depth argument, and shading must report
        // 0. A miss brings back the environment colour instead.
        if (rt_intersect_closest(&hit, &ray, stack_.data(), &scene_)) {
            rt_hit_complete(&hit, &ray, &scene_);
            EXPECT_EQ(
                rt_shade_and_trace(colour, &ray, &hit, 1, &scene_, stack_.data(), &context_, &rng),
                0);
        } else {
            rt_add_environment(colour, &ray, &context_.environment);
        }
        return {colour[0], colour[1], colour[2]};
    }
    // The direction is normalised, the throughput starts at 1 on every channel, and the ray has no
    // distance limit.
    static RtRay make_ray(const float from[3], const float to[3]) {
        RtRay ray{};
        float d[3], len = 0;
        for (int k = 0; k < 3; ++k) {
            d[k] = to[k] - from[k];
            len += d[k] * d[k];
        }
        len = std::sqrt(len);
        for (int k = 0; k < 3; ++k) {
            ray.origin[k] = from[k];
            ray.direction[k] = d[k] / len;
            ray.throughput[k] = 1.0f;
        }
        ray.max_distance = FLT_MAX;
        return ray;
    }
    const RtScene& scene() const { return scene_; }
    const RtShadeContext& context() const { return context_; }
    RtStackEntry* stack() { return stack_.data(); }

private:
    static constexpr int kFirst[3] = {0, 1, 2};
    static constexpr int kSecond[3] = {0, 2, 3};
    std::vector<RtLight> lights_;
    std::vector<RtShadingRecord> records_;
    std::vector<RtStackEntry> stack_;
    RtScene scene_{};
    RtShadeContext context_{};
};

// Horizontal sheets facing up, and a vertical one facing -x.
Sheet floor_sheet(const RtMaterial* m, float z = 0, float half = 100) {
    return {{{-half, -half, z}, {half, -half, z}, {half, half, z}, {-half, half, z}}, m};
}
// Here (c1 - c0) x (c2 - c0) = (0, 0, 10) x (0, 10, 10) = (-100, 0, 0), so the normal points along
// -x.
Sheet wall_facing_minus_x(const RtMaterial* m, float x) {
    return {{{x, -5, -5}, {x, -5, 5}, {x, 5, 5}, {x, 5, -5}}, m};
}
// Through the origin, facing (1, 0, 1) / sqrt 2: a 45 degree mirror.
Sheet tilted_sheet(const RtMaterial* m) {
    return {{{-1, -1, 1}, {1, -1, -1}, {1, 1, -1}, {-1, 1, 1}}, m};
}

TEST(RtShade, AnalyticScenes) {
    const RtMaterial white = material({1, 1, 1}, 1);
    const RtMaterial tinted = material({0.5f, 1, 0.25f}, 0.8f);
    const RtMaterial opaque = material({1, 1, 1}, 1);
    // Red glass: the light through it is dimmed, not tinted.
    const RtMaterial glass = material({1, 0, 0}, 1, 0, 0.5f);
    const RtMaterial clear = material({1, 1, 1}, 0, 0, 1.0f, 1.0f);
    const RtMaterial mirror = material({1, 1, 1}, 0, 1.0f);
    const RtMaterial matt_black = material({1, 1, 1}, 0);
    const RtMaterial blue_wall = material({0.2f, 0.6f, 0.9f}, 1);
    const RtMaterial glowing = material({1, 1, 1}, 0, 0, 0, 1, 5.0f);
    RtMaterial shiny = material({1, 1, 1}, 0);
    // Highlight value = angle / 180 at the tabulated angles.
    const float angles[kRtHighlightValues] = {0, 2, 4, 6, 8, 10, 15, 20, 30, 50, 80, 120, 180};
    // These are the same 13 tabulated angles that HighlightCurveAndDisk interpolates between.
    for (int i = 0; i < kRtHighlightValues; ++i) shiny.highlight[i] = angles[i] / 180.0f;

    // The spot at height 10 has a 60 degree cone, so the floor points 29.9 and 30.1 degrees off
    // its axis sit just inside and just outside the edge. The inside case expects cos 29.9 =
    // 0.866897.
    const float inside = 10 * static_cast<float>(std::tan(29.9 * kDeg));
    const float outside = 10 * static_cast<float>(std::tan(30.1 * kDeg));
    // The ambient light 0.1 is measured against the light's pi: 0.1 pi / 1.1 pi, about 0.0909.
    const float sky_share = 0.1f * kPi / (0.1f * kPi + kPi);  // ambient of all irradiance

    const struct {
        const char* name;
        SceneSpec spec;
        float from[3];
        float to[3];
        Colour want;
    } cases[] = {
        {"point light straight above adds cos 0",
         {{floor_sheet(&white)}, {point_light(0, 0, 10)}},
         {0, 0, 1},
         {0, 0, 0},
         {1, 1, 1}},
        {"point light at 45 degrees adds cos 45",
         {{floor_sheet(&white)}, {point_light(0, 0, 10)}},
         {10, 0, 1},
         {10, 0, 0},
         {0.707107f, 0.707107f, 0.707107f}},
        {"falloff divides by the squared distance",
         {{floor_sheet(&white)},
          {point_light(0, 0, 10, kRtLightHighlight | kRtLightFalloff | kRtLightShadows)}},
         {10, 0, 1},
         {10, 0, 0},
         {0.707107f / 200, 0.707107f / 200, 0.707107f / 200}},
        {"spot: just inside its cone",
         {{floor_sheet(&white)}, {spot_light(0, 0, 10, 60)}},
         {inside, 0, 1},
         {inside, 0, 0},
         {0.866897f, 0.866897f, 0.866897f}},
        {"spot: just outside its cone adds nothing",
         {{floor_sheet(&white)}, {spot_light(0, 0, 10, 60)}},
         {outside, 0, 1},
         {outside, 0, 0},
         {0, 0, 0}},
        {"a light below the surface adds nothing",
         {{floor_sheet(&white)}, {point_light(0, 0, -10)}},
         {0, 0, 1},
         {0, 0, 0},
         {0, 0, 0}},
        {"ambient only: ambient x colour x kd",
         {{floor_sheet(&tinted)}, {}, {0.2f, 0.3f, 0.4f}},
         {0, 0, 1},
         {0, 0, 0},
         {0.08f, 0.24f, 0.08f}},
        // Shadow rays aim off the boards' diagonals: a ray through the edge
        // two triangles share meets both.
        {"an opaque board shadows the plane",
         {{floor_sheet(&white), floor_sheet(&opaque, 5, 1)}, {point_light(0.2f, 0.1f, 10)}},
         {3, 0, 1},
         {0.2f, 0.1f, 0},
         {0, 0, 0}},
        {"a board of transparency 0.5 passes half, untinted",
         {{floor_sheet(&white), floor_sheet(&glass, 5, 1)}, {point_light(0.2f, 0.1f, 10)}},
         {3, 0, 1},
         {0.2f, 0.1f, 0},
         {0.5f, 0.5f, 0.5f}},
        {"an opaque board behind the transparent one still blocks",
         {{floor_sheet(&white), floor_sheet(&glass, 5, 1), floor_sheet(&opaque, 7, 1)},
          {point_light(0.2f, 0.1f, 10)}},
         {3, 0, 1},
         {0.2f, 0.1f, 0},
         {0, 0, 0}},
        {"highlight at 45 degrees off the mirrored light",
         {{floor_sheet(&shiny)}, {point_light(0, 0, 10)}},
         {-1, 0, 1},
         {0, 0, 0},
         {0.25f, 0.25f, 0.25f}},
        {"a 45 degree mirror shows the board it faces",
         {{tilted_sheet(&mirror), wall_facing_minus_x(&blue_wall, 10)}, {}, {1, 1, 1}},
         {0, 0, 10},
         {0, 0, 0},
         {0.2f, 0.6f, 0.9f}},
        {"a surface neither reflective nor transparent spawns no ray",
         {{tilted_sheet(&matt_black), wall_facing_minus_x(&blue_wall, 10)},
          {},
          {1, 1, 1},
          {1, 1, 1}},
         {0, 0, 10},
         {0, 0, 0},
         {0, 0, 0}},
        {"a clear sheet shows what lies behind it",
         {{floor_sheet(&clear)}, {}, {0, 0, 0}, {0.3f, 0.5f, 0.7f}},
         {0, 0, 1},
         {0, 0, 0},
         {0.3f, 0.5f, 0.7f}},
        {"a miss shows the environment",
         {{floor_sheet(&white)}, {}, {0, 0, 0}, {0.3f, 0.5f, 0.7f}},
         {0, 0, 1},
         {0, 0, 2},
         {0.3f, 0.5f, 0.7f}},
        {"the lit ground plane shows the environment",
         {{floor_sheet(&opaque, 5, 1)},
          {point_light(0, 0, 10)},
          {0.1f, 0.1f, 0.1f},
          {0.3f, 0.5f, 0.7f},
          true},
         {20, 0, 1},
         {20, 0, 0},
         {0.3f, 0.5f, 0.7f}},
        {"shadow on the ground keeps the ambient share of the environment",
         {{floor_sheet(&opaque, 5, 1)},
          {point_light(0, 0, 10)},
          {0.1f, 0.1f, 0.1f},
          {0.3f, 0.5f, 0.7f},
          true},
         {3, 0, 1},
         {0, 0, 0},
         {0.3f * sky_share, 0.5f * sky_share, 0.7f * sky_share}},
        {"an emissive material does not glow",
         {{floor_sheet(&glowing)}, {}},
         {0, 0, 1},
         {0, 0, 0},
         {0, 0, 0}},
    };
    // Each case builds a fresh scene and traces one primary ray with seed 1.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ShadeScene scene(c.spec);
        const Colour got = scene.trace(c.from, c.to);
        EXPECT_NEAR(got.r, c.want.r, 1e-4);
        EXPECT_NEAR(got.g, c.want.g, 1e-4);
        EXPECT_NEAR(got.b, c.want.b, 1e-4);
    }
}

// The ground plane with no light and no ambient colour: its irradiance is
// 0, the inverse is capped, and the sample stays finite, with and without
// occlusion rays.
TEST(RtShade, UnlitGroundPlaneStaysFinite) {
    for (int occlusion : {0, 4}) {
        SCOPED_TRACE(occlusion);
        SceneSpec spec;
        spec.sky = {0.3f, 0.5f, 0.7f};
        spec.ground = true;
        spec.occlusion_samples = occlusion;
        spec.occlusion_distance = 10;
        const RtMaterial white = material({1, 1, 1}, 1);
        spec.sheets = {floor_sheet(&white, 5, 1)};
        ShadeScene scene(spec);
        const float from[3] = {20, 0, 1}, to[3] = {20, 0, 0};
        RtRay ray = ShadeScene::make_ray(from, to);
        RtHit hit{};
        ASSERT_EQ(rt_intersect_closest(&hit, &ray, scene.stack(), &scene.scene()),
                  scene.scene().plane_slot);
        rt_hit_complete(&hit, &ray, &scene.scene());
        std::mt19937 rng(5);
        RtSurface surface;
        rt_surface_ground(&surface, &ray, &hit, &scene.context(), &rng);
        for (float inv : surface.inverse_irradiance) EXPECT_EQ(inv, FLT_MAX);
        const Colour got = scene.trace(from, to);
        for (float v : {got.r, got.g, got.b}) {
            EXPECT_TRUE(std::isfinite(v));
            EXPECT_EQ(v, 0.0f);
        }
    }
}

// Occlusion: the visibility of an occluder at distance t is 0 at t = 0 and
// rises smoothly to 1 at 4 x the occlusion distance. Occlusion rays are
// random, so the middle case compares a mean over many samples with the
// integral over the cosine-weighted directions.
TEST(RtShade, AmbientOcclusionVisibility) {
    // The far side of the lambda's curve is scaled by 1.0376627, which is 1 / (1 - e^-4)^2. That
    // makes visibility(0) = 0 exactly, while at t = 4 d the bracket is e^-4 + e^-4 - 2 e^-4 = 0,
    // so it gives 1.
    const RtMaterial white = material({1, 1, 1}, 1);
    const float d = 1000;
    const auto visibility = [d](double t) {
        const double w = std::exp(-t / d);
        return 1 - (std::exp(-8.0) / w + w - 2 * std::exp(-4.0)) * 1.0376627;
    };
    const auto shade = [&](float ceiling, int runs) {
        SceneSpec spec;
        spec.ambient = {1, 1, 1};
        spec.occlusion_samples = 4;
        spec.occlusion_distance = d;
        // A floor small enough for tiny ray offsets, under a vast ceiling.
        spec.sheets = {floor_sheet(&white, 0, 1), floor_sheet(&white, ceiling, 1e5f)};
        ShadeScene scene(spec);
        // The shaded point (0.1, 0, 0) is off the floor's diagonal, and all ambient light is
        // white, so the green channel equals the visibility.
        const float from[3] = {0.1f, 0, 0.001f}, to[3] = {0.1f, 0, 0};
        double sum = 0;
        for (int i = 0; i < runs; ++i) sum += scene.trace(from, to, 100 + i).g;
        return sum / runs;
    };
    EXPECT_NEAR(visibility(0), 0.0, 1e-6);
    EXPECT_NEAR(visibility(4 * d), 1.0, 1e-6);
    // Occluder at the surface: nothing of the ambient light.
    EXPECT_NEAR(shade(0.01f, 20), 0.0, 1e-4);
    // Occluder at the reach: all of it.
    EXPECT_NEAR(shade(4 * d, 20), 1.0, 1e-4);
    // At 2 d: rays with cos < 0.5 leave unoccluded, the others see the
    // ceiling at 2 d / cos.
    double want = 0.25;  // the share of cos < 0.5 under cosine weighting
    const int steps = 20000;
    for (int i = 0; i < steps; ++i) {
        const double mu = 0.5 + (i + 0.5) / steps * 0.5;
        want += visibility(2 * d / mu) * 2 * mu * (0.5 / steps);
    }
    EXPECT_NEAR(shade(2 * d, 20000), want, 5e-3);
    EXPECT_GT(want, 0.3) << "a hard visibility would give 0.25";
}

TEST(RtShade, MirrorAndTransmissionSamplers) {
    const RtMaterial opaque = material({1, 1, 1}, 1);
    const RtMaterial glass = material({1, 1, 1}, 0, 0, 0.8f, 1.5f);
    const RtMaterial mirror = material({1, 1, 1}, 0, 0.6f);
    const auto surface = [](const RtMaterial* m, float index_ratio) {
        RtSurface s{};
        s.kind = kRtSurfaceMaterial;
        s.material = m;
        s.normal[2] = s.shading_normal[2] = 1;
        s.index_ratio = index_ratio;
        return s;
    };
    const float zero[3] = {0, 0, 0};
    std::mt19937 rng(1);
    float dir[3], dx[3], dy[3], w[3];
    const auto incoming = [](double degrees) {
        return std::vector<float>{static_cast<float>(std::sin(degrees * kDeg)), 0,
                                  static_cast<float>(-std::cos(degrees * kDeg))};
    };
    const std::vector<float> a30 = incoming(30), a60 = incoming(60);

    // A material that is neither reflective nor transparent makes no mirror or transmitted sample,
    // and returns 0.
    const RtSurface matt = surface(&opaque, 1);
    EXPECT_EQ(
        rt_sample_material(&matt, dir, dx, dy, w, kRtSampleMirror, a30.data(), zero, zero, &rng),
        0);
    EXPECT_EQ(
        rt_sample_material(&matt, dir, dx, dy, w, kRtSampleTransmit, a30.data(), zero, zero, &rng),
        0);

    const RtSurface m = surface(&mirror, 1);
    ASSERT_EQ(rt_sample_material(&m, dir, dx, dy, w, kRtSampleMirror, a30.data(), zero, zero, &rng),
              1);
    // The mirror keeps the tangential x and flips z about the +z normal. The weight is the
    // reflectivity, 0.6.
    EXPECT_NEAR(dir[0], a30[0], 1e-5);
    EXPECT_NEAR(dir[2], -a30[2], 1e-5);
    EXPECT_FLOAT_EQ(w[0], 0.6f);

    // From inside the glass (index ratio 1 / 1.5) at 30 degrees the ray
    // leaves at asin(0.75); at 60 degrees it is totally reflected and no
    // transmitted ray is made.
    const RtSurface inside = surface(&glass, 1 / 1.5f);
    // The transmitted sine is the incoming sine divided by the index ratio: 0.5 / (1 / 1.5) =
    // 0.75. The weight is the transparency, 0.8.
    ASSERT_EQ(rt_sample_material(&inside, dir, dx, dy, w, kRtSampleTransmit, a30.data(), zero, zero,
                                 &rng),
              1);
    EXPECT_NEAR(dir[0], 0.75, 1e-5);
    EXPECT_NEAR(dir[2], -std::sqrt(1 - 0.5625), 1e-5);
    EXPECT_FLOAT_EQ(w[1], 0.8f);
    // At 60 degrees the sine would be 0.866 x 1.5 = 1.3, above 1, so the sample returns 0.
    EXPECT_EQ(rt_sample_material(&inside, dir, dx, dy, w, kRtSampleTransmit, a60.data(), zero, zero,
                                 &rng),
              0);
    // Entering (index ratio 1.5) it bends towards the normal.
    const RtSurface entering = surface(&glass, 1.5f);
    ASSERT_EQ(rt_sample_material(&entering, dir, dx, dy, w, kRtSampleTransmit, a60.data(), zero,
                                 zero, &rng),
              1);
    EXPECT_NEAR(dir[0], std::sin(60 * kDeg) / 1.5, 1e-5);
}

TEST(RtShade, EmissionIsOnlyAddedWhenAskedFor) {
    const RtMaterial glowing = material({0.5f, 1, 1}, 0, 0, 0, 1, 5.0f);
    RtSurface s{};
    s.kind = kRtSurfaceMaterial;
    s.material = &glowing;
    s.colour[0] = 0.5f, s.colour[1] = s.colour[2] = 1;
    s.shading_normal[2] = 1;
    const float view[3] = {0, 0, -1}, light[3] = {0, 0, -1}, black[3] = {0, 0, 0};
    float colour[3] = {0, 0, 0};
    rt_eval_material(&s, colour, kRtEvalDiffuse | kRtEvalHighlight | kRtEvalAmbient, view, light,
                     black);
    // Diffuse, highlight and ambient from a black light and a kd of 0 add nothing, and emission is
    // not among the requested terms.
    EXPECT_EQ(colour[0], 0.0f);
    rt_eval_material(&s, colour, kRtEvalEmission, view, light, black);
    // Emission is emission times the surface colour: 5 x 0.5 = 2.5, and 5 x 1 = 5.
    EXPECT_FLOAT_EQ(colour[0], 2.5f);
    EXPECT_FLOAT_EQ(colour[1], 5.0f);
}

TEST(RtShade, HighlightCurveAndDisk) {
    float values[kRtHighlightValues];
    // Values i squared + 0.5 are distinct, so a wrong interval or a wrong interpolation weight
    // changes the result.
    for (int i = 0; i < kRtHighlightValues; ++i) values[i] = static_cast<float>(i * i) + 0.5f;
    const struct {
        double degrees;
        float want;
    } curve[] = {
        {0, values[0]},
        {5, (values[2] + values[3]) / 2},
        {12.5, (values[5] + values[6]) / 2},
        {150, values[11] + (values[12] - values[11]) * 0.5f},
        {180, values[12]},
    };
    for (const auto& c : curve) {
        SCOPED_TRACE(c.degrees);
        EXPECT_NEAR(rt_highlight_curve(values, static_cast<float>(std::cos(c.degrees * kDeg))),
                    c.want, 1e-4);
    }
    // Cosines a hair outside -1..1 count as the ends.
    EXPECT_NEAR(rt_highlight_curve(values, 1.0000001f), values[0], 1e-6);
    EXPECT_NEAR(rt_highlight_curve(values, -1.0000001f), values[12], 1e-6);

    const struct {
        float u1, u2, x, y;
    } disk[] = {
        {0.5f, 0.5f, 0, 0}, {1, 0.5f, 1, 0}, {0.5f, 1, 0, 1}, {0, 0.5f, -1, 0}, {0.5f, 0, 0, -1},
    };
    for (const auto& c : disk) {
        // Starts at 9 so that any output left unwritten fails the check.
        float x = 9, y = 9;
        rt_concentric_disk(&x, &y, c.u1, c.u2);
        EXPECT_NEAR(x, c.x, 1e-6) << c.u1 << ", " << c.u2;
        EXPECT_NEAR(y, c.y, 1e-6) << c.u1 << ", " << c.u2;
    }
    // Inside the disk, everywhere.
    std::mt19937 rng(9);
    for (int i = 0; i < 1000; ++i) {
        float x, y;
        rt_concentric_disk(&x, &y, static_cast<float>(rt_uniform(&rng)),
                           static_cast<float>(rt_uniform(&rng)));
        ASSERT_LE(x * x + y * y, 1.0f + 1e-6f);
    }
}

}  // namespace KV_FILE_ID
