// Rays of the ray tracer and their way through the scene: the record every
// primary, secondary and shadow ray is carried in, closest hits and
// occlusion answers through the hierarchy, the ground plane, the completion
// of a hit for shading and the placement of new rays off the surface they
// leave. Triangles are tested watertight in a sheared ray frame and boxes
// with a widened slab test, so rays neither slip through shared edges nor
// lose hits to rounding. The camera (raytracer/rt_film.h) makes primary
// rays; the workers and shading call the rest. Re-entrant: everything
// reads the shared scene and writes only the caller's records. Prefix rt_.
#pragma once

#include <cstdint>

#include "raytracer/rt_scene.h"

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

struct RtScene;

// A hit. Weights of corners 0, 1, 2 sum to 1.
struct RtHit {
    float t;
    float weights[3];
    int32_t primitive;  // hierarchy position, or the plane slot
    float point[3];
    float incidence;  // -(geometric normal . direction): positive on the front
    float weights_dx[3];
    float weights_dy[3];
    float point_dx[3];
    float point_dy[3];
};

// The watertight set-up of a ray: the axis permutation that puts the
// largest direction component last, the shear that aligns the direction
// with it, and the permuted origin.
struct RtRayFrame {
    int32_t kx, ky, kz;
    float sx, sy, sz;
    float origin[3];  // unpermuted
};

// One entry of a traversal stack: the entry distance and a node reference.
// A worker's stack holds node_count + 1 entries.
struct RtStackEntry {
    float entry;
    int32_t node;
};

// Answers 1 or more to let an occlusion search pass the primitive, below 1
// to make it the occluder.
using RtOcclusionFilter = int (*)(int32_t primitive, void* data);

void rt_ray_frame(RtRayFrame* frame, const RtRay* ray);
// The watertight test of one triangle: 1 with t and the weights when the
// ray's line meets it at t >= 0 (either side), else 0.
int rt_triangle_test(float* t, float weights[3], const RtTriangle* triangle,
                     const RtRayFrame* frame);

// The closest hit within the ray's maximum distance, ground plane included:
// its primitive with t, weights and primitive filled; 0 for none.
int rt_intersect_closest(RtHit* hit, const RtRay* ray, RtStackEntry* stack, const RtScene* scene);
// Whether anything lies before the maximum distance: the occluding
// primitive, 0 when the segment is free. filter (may be null: everything
// occludes) is asked for every triangle hit; the plane occludes unasked.
int rt_intersect_any(const RtRay* ray, RtStackEntry* stack, const RtScene* scene,
                     RtOcclusionFilter filter, void* filter_data);
// The ground plane below `max_distance`: the plane slot (and, with a hit
// record, its t, weights and primitive), else 0.
int rt_intersect_ground(const RtRay* ray, RtHit* hit, float max_distance, const RtScene* scene);
// Point, incidence and the derivatives of weights and point along film x
// and film y, from the ray's differentials.
void rt_hit_complete(RtHit* hit, const RtRay* ray, const RtScene* scene);
// The derivatives of the three weights along one film axis, given that
// axis's derivatives of the ray's origin and direction.
void rt_hit_weight_derivatives(float derivative[3], const RtTriangle* triangle,
                               const RtRayFrame* frame, const float direction[3],
                               const float origin_d[3], const float direction_d[3]);
// The wide closest-hit walk tests sixteen boxes at a time where the
// processor has AVX-512, eight where it has AVX2 and fused multiply-add,
// and four at a time otherwise; all find the same hits. 4 makes every walk
// take the four-lane form and 8 the eight-lane form where the processor
// has it (so that each is checked on machines with wider vectors as well),
// 0 leaves the choice to the processor again. Returns the setting before
// (0, 4 or 8).
int rt_wide_walk_lanes(int lanes);
// Moves a new ray's origin (the hit point) off the hit surface, to the side
// its direction leaves on (side +1 reflection, -1 transmission), and sets
// its ignore rule.
void rt_spawn_ray(RtRay* ray, const RtHit* hit, int side, const RtScene* scene);
// A light sample (a ray from the light point towards the shaded point):
// sets its ignore rule and ends it exactly on the shaded surface.
void rt_shadow_ray_setup(RtRay* ray, const RtHit* hit, const RtScene* scene);
