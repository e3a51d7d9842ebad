// Shading of the ray tracer: for every hit of a primary or secondary ray,
// the light that leaves the surface towards the ray's origin (ambient light
// with optional ambient occlusion, direct light with shadow rays), then one
// mirror and one transmitted ray traced recursively. Two surface kinds: a
// material surface shaded from its RtMaterial (a diffuse term and a
// tabulated highlight curve) and the ground plane, a shadow catcher that
// shows the environment darkened where it is shadowed. Runs in the job's
// workers; reads the shared scene and shading context and draws from the
// calling worker's own generator. Emission is never asked for by the
// tracer, so emissive materials do not glow here. Qt-free. Prefix rt_.
#pragma once

#include <cstdint>
#include <random>

#include "raytracer/rt_scene.h"
#include "raytracer/rt_traverse.h"

// Surface kinds of RtSurface.
inline constexpr int32_t kRtSurfaceNone = 0;
// (kRtSurfaceMaterial 1 and kRtSurfaceGround 2: raytracer/rt_scene.h.)

// Evaluation flags.
inline constexpr int kRtEvalDiffuse = 1;
inline constexpr int kRtEvalHighlight = 2;
inline constexpr int kRtEvalAmbient = 0x100;
inline constexpr int kRtEvalEmission = 0x200;

// Sampling flags.
inline constexpr int kRtSampleUniform = 1;
inline constexpr int kRtSampleCosine = 0x10;
inline constexpr int kRtSampleMirror = 0x20;
inline constexpr int kRtSampleTransmit = 0x80;

// Recursion ends at this depth or below this summed throughput.
inline constexpr int kRtMaxDepth = 128;
inline constexpr float kRtMinThroughput = 0.001f;

// What shading knows about one hit; made per hit on the worker's stack.
struct RtSurface {
    int32_t kind;  // kRtSurfaceNone, kRtSurfaceMaterial or kRtSurfaceGround
    // ---- material surface ----
    float normal[3];          // interpolated, unit, facing the incoming ray
    float normal_dx[3];       // its derivatives along film x and y (only when the
    float normal_dy[3];       // material reflects or transmits; else zero)
    float shading_normal[3];  // the normal bent by the bump texture
    float colour[3];
    float index_ratio;  // index of refraction on a front hit, its inverse on a back hit
    const RtMaterial* material;
    // ---- ground plane ----
    float inverse_irradiance[3];  // 1 / unshadowed irradiance, capped at the largest float
    float background[4];          // the environment seen in view_direction
    float view_direction[3];
    float plane_normal[3];
    const RtEnvironment* environment;
};

// What a shadow ray's occlusion filter reads and writes.
struct RtShadowPass {
    const RtShadeContext* context;
    float attenuation[3];  // (1, 1, 1) at the start of each shadow ray
};

// Adds the light that leaves the hit surface along the ray, times the
// ray's throughput, to colour; traces the mirror and transmitted rays
// (recursion up to kRtMaxDepth). The hit is complete (rt_hit_complete).
// 0.
int rt_shade_and_trace(float colour[3], const RtRay* ray, const RtHit* hit, int depth,
                       const RtScene* scene, RtStackEntry* stack, const RtShadeContext* context,
                       std::mt19937* rng);

// Surface set-up of a material hit from its shading record.
void rt_surface_material(RtSurface* surface, const RtHit* hit, const RtShadingRecord* record);
// Surface set-up of a ground-plane hit: inverse unshadowed irradiance and
// the background behind the plane in the ray's direction.
void rt_surface_ground(RtSurface* surface, const RtRay* ray, const RtHit* hit,
                       const RtShadeContext* context, std::mt19937* rng);

// Adds the light of colour light_colour coming along light_direction
// (towards the surface) and leaving towards the viewer (view_direction is
// the incoming ray's direction), for the evaluation flags.
void rt_eval_material(const RtSurface* surface, float colour[3], int flags,
                      const float view_direction[3], const float light_direction[3],
                      const float light_colour[3]);
void rt_eval_ground(const RtSurface* surface, float colour[3], int flags,
                    const float view_direction[3], const float light_direction[3],
                    const float light_colour[3]);

// A new direction leaving the surface for the sampling flag, with its
// derivatives along film x and y and its weight. 1 when a direction was
// made, 0 when none (the flag does not apply, or total internal
// reflection).
int rt_sample_material(const RtSurface* surface, float direction[3], float direction_dx[3],
                       float direction_dy[3], float weight[3], int flags, const float incoming[3],
                       const float incoming_dx[3], const float incoming_dy[3], std::mt19937* rng);
int rt_sample_ground(const RtSurface* surface, float direction[3], float direction_dx[3],
                     float direction_dy[3], float weight[3], int flags, const float incoming[3],
                     const float incoming_dx[3], const float incoming_dy[3], std::mt19937* rng);

// Ambient light (with occlusion rays when the context asks for them) and
// direct light (with shadow rays), added into L.
void rt_shade_ambient(float L[3], const RtRay* ray, const RtHit* hit, const RtSurface* surface,
                      const RtScene* scene, RtStackEntry* stack, const RtShadeContext* context,
                      std::mt19937* rng);
void rt_shade_direct(float L[3], const RtRay* ray, const RtHit* hit, const RtSurface* surface,
                     const RtScene* scene, RtStackEntry* stack, const RtShadeContext* context,
                     std::mt19937* rng);

// Adds the irradiance of every light at the point on a surface with the
// given normal, without shadows.
void rt_unshadowed_irradiance(float sum[3], const float point[3], const float normal[3],
                              const RtShadeContext* context, std::mt19937* rng);
// Adds ambient colour x pi.
void rt_add_ambient_irradiance(float sum[3], const RtShadeContext* context);
// Adds throughput x the environment's colour in the ray's direction.
void rt_add_environment(float colour[3], const RtRay* ray, const RtEnvironment* environment);

// Occlusion filter of shadow rays (data: an RtShadowPass): a transparent
// material lets the ray pass (1) and dims the attenuation by its
// transparency; everything else blocks (0).
int rt_shadow_filter(int32_t primitive, void* data);
// 1 with (t, t, t) for a transparent material, else 0.
int rt_transparency(float attenuation[3], const RtShadingRecord* record);

// The highlight curve at the angle whose cosine is given, interpolated
// linearly between its tabulated angles.
float rt_highlight_curve(const float values[kRtHighlightValues], float cosine);
// Maps the unit square onto the unit disk, keeping areas.
void rt_concentric_disk(float* x, float* y, float u1, float u2);
uint32_t rt_random_u32(std::mt19937* rng);
