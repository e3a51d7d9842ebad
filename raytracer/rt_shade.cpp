/*
 * Shades one ray hit and follows the light it leads to. rt_shade_and_trace turns the hit's shading
 * record into an RtSurface: either a material surface, with an interpolated and possibly bump-bent
 * normal and a textured colour, or a ground surface that shows the environment. It then adds
 * ambient light, flat or from occlusion probes, and direct light from each light's samples, whose
 * shadow rays pass through transparent triangles. Last it traces the mirror and the transmitted
 * ray, each of which calls rt_shade_and_trace again one level deeper. Every ray carries its
 * derivatives along film x and y, which set texture footprints and follow mirror and refracted
 * directions.
 */
#include "raytracer/rt_shade.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "raytracer/rt_lights.h"
#include "raytracer/rt_texture.h"

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr float kPiF = 3.14159265358979f;
// kInvPiF divides the diffuse and highlight terms; a cosine-weighted diffuse sample's factor of π
// cancels against it, so its weight comes out as diffuse_factor times colour.
constexpr float kInvPiF = 0.318309886183791f;

// Highlight curve angles in degrees.
constexpr float kHighlightAngles[kRtHighlightValues] = {0,  2,  4,  6,  8,   10, 15,
                                                        20, 30, 50, 80, 120, 180};

// 1 / (1 - e^-4)^2, e^-4 and e^-8: the occlusion visibility.
constexpr float kOcclusionScale = 1.0376627f;
// std::exp is not constexpr, so these two are computed during static initialisation rather than at
// compile time.
const float kExpMinus4 = std::exp(-4.0f);
const float kExpMinus8 = std::exp(-8.0f);

// Light samples a light gives at most per shaded point, and their weight.
constexpr int kLightSamples = 8;
// Equal to 1 / kLightSamples: sample_light scales each colour of a multi-sample light by it, so
// eight samples add up to one full contribution.
constexpr float kLightSampleWeight = 0.125f;

float dot3(const float a[3], const float b[3]) {
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

void cross3(float out[3], const float a[3], const float b[3]) {
    out[0] = a[1] * b[2] - a[2] * b[1];
    out[1] = a[2] * b[0] - a[0] * b[2];
    out[2] = a[0] * b[1] - a[1] * b[0];
}

// Leaves v untouched and returns false when its length is zero, NaN or infinite, so callers can
// keep the vector they had.
bool normalise3(float v[3]) {
    const float len = std::sqrt(dot3(v, v));
    if (!(len > 0.0f) || !std::isfinite(len)) return false;
    for (int k = 0; k < 3; ++k) v[k] /= len;
    return true;
}

// A product of non-negative factors that may not overflow into infinity,
// so that a later factor of 0 still gives 0 and never NaN.
float capped(double v) {
    // For example, the inverse of an irradiance of 1e-40 becomes FLT_MAX instead of infinity, and
    // FLT_MAX times 0 is still 0.
    return v > FLT_MAX ? FLT_MAX : static_cast<float>(v);
}

// An orthonormal frame (t, b) around the unit n.
void frame_around(float t[3], float b[3], const float n[3]) {
    // Branch-free: taking the sign of n[2] keeps sign + n[2] at magnitude 1 or more, so the
    // division never blows up. For n = (0, 0, -1): sign -1, a = 0.5, c = 0, giving t = (1, 0, 0)
    // and b = (0, -1, 0).
    const float sign = std::copysign(1.0f, n[2]);
    const float a = -1.0f / (sign + n[2]);
    const float c = n[0] * n[1] * a;
    t[0] = 1.0f + sign * n[0] * n[0] * a;
    t[1] = sign * c;
    t[2] = -sign * n[0];
    b[0] = c;
    b[1] = sign + n[1] * n[1] * a;
    b[2] = -n[1];
}

// Brings a direction that is nearly unit back to unit length (one Newton
// step of the inverse square root around 1).
float renormalise_factor(const float v[3]) {
    // At s = 1 the factor is exactly 1; at s = 1.02 it is (0.3825 - 1.25) * 1.02 + 1.875 ≈
    // 0.99015, matching 1 / sqrt(1.02). Far from unit length the approximation no longer holds.
    const float s = dot3(v, v);
    return (0.375f * s - 1.25f) * s + 1.875f;
}

// v := v - 2 (v . n) n.
void mirror_about(float v[3], const float n[3]) {
    const float d = 2.0f * dot3(v, n);
    for (int k = 0; k < 3; ++k) v[k] -= d * n[k];
}

// The environment's colour in a unit direction, alpha multiplied in.
void environment_colour(float out[3], const float direction[3], const float d_dx[3],
                        const float d_dy[3], const RtEnvironment* env) {
    // The image map is used only when the environment is of image kind and has a texture; anything
    // else falls back to the sky gradient, which is not given the differentials.
    float c[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    if (env->kind == kRtEnvironmentImage && env->texture)
        rt_environment_map_color(c, direction, d_dx, d_dy, env);
    else
        rt_sky_gradient(c, direction, env);
    for (int k = 0; k < 3; ++k) out[k] = c[k] * c[3];
}

// One sample of a light towards the point: -1 skip the light, 0 the only
// sample, 1 one of eight (the colour is already weighted 1/8 then).
int sample_light(RtRay* sample, float colour[3], int* highlight, int* shadows, const float point[3],
                 const RtLight* light, const RtShadeContext* context, std::mt19937* rng) {
    *highlight = 1;
    *shadows = 1;
    // Kinds without a case leave answer at -1, so callers skip the light. Only document lights can
    // clear the highlight and shadow flags; the other kinds leave both at 1.
    int answer = -1;
    switch (light->kind) {
        case kRtLightDocument:
            answer =
                rt_sample_document_light(sample, colour, highlight, shadows, point, rng, light);
            break;
        case kRtLightPart:
            answer = rt_sample_part_light(sample, colour, point, rng, light, context);
            break;
        case kRtLightEnvironment:
            answer = rt_sample_environment_light(sample, colour, point, rng, light);
            break;
        default:
            break;
    }
    if (answer == 1)
        for (int k = 0; k < 3; ++k) colour[k] *= kLightSampleWeight;
    return answer;
}

// (u, v) of a texture-space point by mapping kind, and the rows of its
// Jacobian d(u, v) / d(s1, s2, s3).
void map_texture(float uv[2], float ju[3], float jv[3], const float s[3], int mapping) {
    // Its one caller passes only nonzero mappings: 1 planar, 2 spherical, any other cylindrical.
    // Planar takes (s1, s2) directly. The others take u = atan2(s2, s1) / 2π, in (-0.5, 0.5], with
    // Jacobian row (-s2, s1, 0) / (2π ρ²), left zero on the axis where ρ is 0. Spherical v =
    // atan2(s3, ρ) / π + 0.5, so s = (1, 0, 0) gives (0, 0.5) and s = (0, 0, 1) gives v = 1.
    // Cylindrical v is s3 itself.
    if (mapping == 1) {
        uv[0] = s[0];
        uv[1] = s[1];
        ju[0] = 1.0f, ju[1] = 0.0f, ju[2] = 0.0f;
        jv[0] = 0.0f, jv[1] = 1.0f, jv[2] = 0.0f;
        return;
    }
    const double rho2 = static_cast<double>(s[0]) * s[0] + static_cast<double>(s[1]) * s[1];
    const double rho = std::sqrt(rho2);
    uv[0] = static_cast<float>(std::atan2(s[1], s[0]) / (2.0 * kPi));
    ju[0] = ju[1] = ju[2] = 0.0f;
    jv[0] = jv[1] = jv[2] = 0.0f;
    if (rho2 > 0.0) {
        ju[0] = static_cast<float>(-s[1] / (2.0 * kPi * rho2));
        ju[1] = static_cast<float>(s[0] / (2.0 * kPi * rho2));
    }
    if (mapping == 2) {
        uv[1] = static_cast<float>(std::atan2(s[2], rho) / kPi + 0.5);
        const double q = rho2 + static_cast<double>(s[2]) * s[2];
        if (rho > 0.0 && q > 0.0) {
            jv[0] = static_cast<float>(-s[2] * s[0] / (kPi * rho * q));
            jv[1] = static_cast<float>(-s[2] * s[1] / (kPi * rho * q));
            jv[2] = static_cast<float>(rho / (kPi * q));
        }
    } else {
        uv[1] = s[2];
        jv[2] = 1.0f;
    }
}

// Evaluation and sampling by surface kind.
void eval_surface(const RtSurface* s, float colour[3], int flags, const float view[3],
                  const float light[3], const float light_colour[3]) {
    // A surface of kind 0 (no material) adds nothing.
    if (s->kind == kRtSurfaceMaterial)
        rt_eval_material(s, colour, flags, view, light, light_colour);
    else if (s->kind == kRtSurfaceGround)
        rt_eval_ground(s, colour, flags, view, light, light_colour);
}

// Returns 0 for kind 0 and whenever the surface declines the requested flag, which ends secondary
// rays and occlusion probes there.
int sample_surface(const RtSurface* s, float dir[3], float dir_dx[3], float dir_dy[3],
                   float weight[3], int flags, const float in[3], const float in_dx[3],
                   const float in_dy[3], std::mt19937* rng) {
    if (s->kind == kRtSurfaceMaterial)
        return rt_sample_material(s, dir, dir_dx, dir_dy, weight, flags, in, in_dx, in_dy, rng);
    if (s->kind == kRtSurfaceGround)
        return rt_sample_ground(s, dir, dir_dx, dir_dy, weight, flags, in, in_dx, in_dy, rng);
    return 0;
}

// A diffuse direction around the unit normal n: cosine-weighted (flag
// 0x10) or uniform (flag 1), with its factor.
void diffuse_direction(float dir[3], float* factor, int flags, const float n[3],
                       const float shading_normal[3], const float incoming[3], std::mt19937* rng) {
    // The direction is built in a frame whose z axis is n. Cosine mode lifts a concentric-disk
    // point up onto the hemisphere, and its factor π, divided by π in rt_sample_material, leaves
    // the weight at the surface's reflectance. Uniform mode takes z = u2 directly, which spreads
    // directions evenly over the hemisphere, and its factor is the cosine between the shading
    // normal and the reversed incoming direction.
    float t[3], b[3];
    frame_around(t, b, n);
    const auto u1 = static_cast<float>(rt_uniform(rng));
    const auto u2 = static_cast<float>(rt_uniform(rng));
    float x, y, z;
    if (flags & kRtSampleCosine) {
        rt_concentric_disk(&x, &y, u1, u2);
        z = std::sqrt(std::max(0.0f, 1.0f - x * x - y * y));
        *factor = kPiF;
    } else {
        const float phi = 2.0f * kPiF * u1;
        const float r = std::sqrt(std::max(0.0f, 1.0f - u2 * u2));
        x = r * std::cos(phi);
        y = r * std::sin(phi);
        z = u2;
        *factor = -dot3(shading_normal, incoming);
    }
    for (int k = 0; k < 3; ++k) dir[k] = x * t[k] + y * b[k] + z * n[k];
}

// The mirror or transmitted ray of a surface, traced and shaded.
void trace_secondary(float colour[3], const RtRay* ray, const RtHit* hit, int depth,
                     const RtSurface* surface, int flag, int side, const RtScene* scene,
                     RtStackEntry* stack, const RtShadeContext* context, std::mt19937* rng) {
    // The new ray starts at the hit point with the point's film derivatives and no distance limit.
    // Nothing is added when the surface will not give this kind of ray (not reflective, not
    // transparent, total internal reflection, kind 0), when the throughput summed over the
    // channels has fallen to kRtMinThroughput or below, or when depth has reached kRtMaxDepth.
    RtRay next{};
    for (int k = 0; k < 3; ++k) {
        next.origin[k] = hit->point[k];
        next.origin_dx[k] = hit->point_dx[k];
        next.origin_dy[k] = hit->point_dy[k];
    }
    next.max_distance = FLT_MAX;
    float weight[3];
    if (!sample_surface(surface, next.direction, next.direction_dx, next.direction_dy, weight, flag,
                        ray->direction, ray->direction_dx, ray->direction_dy, rng))
        return;
    for (int k = 0; k < 3; ++k) next.throughput[k] = weight[k] * ray->throughput[k];
    if (!(next.throughput[0] + next.throughput[1] + next.throughput[2] > kRtMinThroughput) ||
        depth >= kRtMaxDepth)
        return;
    // side is 1 for the mirror ray and -1 for the transmitted one, as rt_shade_and_trace passes
    // them.
    rt_spawn_ray(&next, hit, side, scene);
    RtHit h{};
    // A hit recurses through rt_shade_and_trace at depth + 1 with the same stack; a miss adds the
    // environment in the ray's direction, weighted by its throughput.
    if (rt_intersect_closest(&h, &next, stack, scene)) {
        rt_hit_complete(&h, &next, scene);
        rt_shade_and_trace(colour, &next, &h, depth + 1, scene, stack, context, rng);
    } else {
        rt_add_environment(colour, &next, &context->environment);
    }
}

}  // namespace

// =============================================================================
// Small helpers
// =============================================================================

uint32_t rt_random_u32(std::mt19937* rng) {
    // One raw draw of the generator, cast to 32 bits.
    return static_cast<uint32_t>((*rng)());
}

// The cosine is clamped so acos stays defined, then turned into degrees. Example: cosine 0.9 gives
// about 25.84 degrees, the search stops at index 7 (20 degrees), t = 0.584, and the result lies
// 58.4 % of the way from values[7] to values[8]. Cosine -1 gives 180 degrees, index 11 and t = 1,
// so values[12].
float rt_highlight_curve(const float values[kRtHighlightValues], float cosine) {
    const double x = std::clamp(static_cast<double>(cosine), -1.0, 1.0);
    const double angle = std::acos(x) * (180.0 / kPi);
    // The last tabulated angle at or below the angle, short of the end.
    int lo = 0, hi = kRtHighlightValues - 2;
    // hi starts at kRtHighlightValues - 2 so that lo + 1 is always a valid index; mid rounds up so
    // that setting lo = mid always makes progress.
    while (lo < hi) {
        const int mid = (lo + hi + 1) / 2;
        if (kHighlightAngles[mid] <= angle)
            lo = mid;
        else
            hi = mid - 1;
    }
    const double a0 = kHighlightAngles[lo], a1 = kHighlightAngles[lo + 1];
    // The clamp holds t in [0, 1] against rounding at the ends of a segment.
    const double t = std::clamp((angle - a0) / (a1 - a0), 0.0, 1.0);
    return static_cast<float>(values[lo] + t * (static_cast<double>(values[lo + 1]) - values[lo]));
}

// Maps the unit square onto the unit disk: a and b span [-1, 1], the larger magnitude is the
// radius, and the angle within the first quadrant comes from the ratio of the two before the signs
// of a and b are put back. u1 = 1, u2 = 0.5 gives a = 1, b = 0, r = 1, phi = 0, so (1, 0); the
// centre (0.5, 0.5) gives r = 0 and (0, 0).
void rt_concentric_disk(float* x, float* y, float u1, float u2) {
    const float a = 2.0f * u1 - 1.0f, b = 2.0f * u2 - 1.0f;
    const float fa = std::fabs(a), fb = std::fabs(b);
    // Quotients capped at the largest float: 0 / 0 counts as 0.
    const auto ratio = [](float p, float q) {
        if (q == 0.0f) return p == 0.0f ? 0.0f : FLT_MAX;
        return std::min(p / q, FLT_MAX);
    };
    float r, phi;
    if (fa > fb) {
        r = fa;
        phi = static_cast<float>(kPi / 4.0) * ratio(fb, fa);
    } else {
        r = fb;
        phi = static_cast<float>(kPi / 4.0) * (2.0f - ratio(fa, fb));
    }
    *x = std::copysign(std::fabs(r * std::cos(phi)), a);
    *y = std::copysign(std::fabs(r * std::sin(phi)), b);
}

// The attenuation is grey, each channel equal to the material's transparency. Null records, ground
// records, records without a material and materials not marked transparent return 0, meaning
// opaque.
int rt_transparency(float attenuation[3], const RtShadingRecord* record) {
    if (!record || record->surface != kRtSurfaceMaterial || !record->material ||
        !record->material->transparent)
        return 0;
    const float t = record->material->transparency;
    attenuation[0] = attenuation[1] = attenuation[2] = t;
    return 1;
}

// The any-hit filter for shadow rays; primitive indexes the records in hierarchy order. Returning
// 1 lets the ray pass a transparent triangle while its transparency is multiplied into the pass's
// attenuation, and returning 0 makes the triangle block. Two triangles of transparency 0.5 leave
// 0.25.
int rt_shadow_filter(int32_t primitive, void* data) {
    auto* pass = static_cast<RtShadowPass*>(data);
    float t[3];
    if (!rt_transparency(t, &pass->context->records[primitive])) return 0;
    for (int k = 0; k < 3; ++k) pass->attenuation[k] *= t[k];
    return 1;
}

// A uniform ambient radiance over the hemisphere gives an irradiance of π times that radiance.
void rt_add_ambient_irradiance(float sum[3], const RtShadeContext* context) {
    for (int k = 0; k < 3; ++k) sum[k] += context->ambient[k] * kPiF;
}

void rt_add_environment(float colour[3], const RtRay* ray, const RtEnvironment* environment) {
    float c[3];
    environment_colour(c, ray->direction, ray->direction_dx, ray->direction_dy, environment);
    for (int k = 0; k < 3; ++k) colour[k] += ray->throughput[k] * c[k];
}

// Like rt_shade_direct but without shadow rays: the light a point with this normal would get if
// nothing stood in the way. Each light gives up to kLightSamples samples, stopping at a refusal
// (-1) or a single sample (0). A sample counts only when its direction opposes the normal, and one
// from straight above a normal facing it adds its colour times 1.
void rt_unshadowed_irradiance(float sum[3], const float point[3], const float normal[3],
                              const RtShadeContext* context, std::mt19937* rng) {
    for (int i = 0; i < context->light_count; ++i) {
        const RtLight* light = &context->lights[i];
        for (int n = 0; n < kLightSamples; ++n) {
            RtRay sample{};
            float c[3] = {0.0f, 0.0f, 0.0f};
            int highlight, shadows;
            const int answer =
                sample_light(&sample, c, &highlight, &shadows, point, light, context, rng);
            if (answer < 0) break;
            const float cosine = -dot3(normal, sample.direction);
            if (cosine >= 0.0f)
                for (int k = 0; k < 3; ++k) sum[k] += c[k] * cosine;
            if (answer == 0) break;
        }
    }
}

// =============================================================================
// Surfaces
// =============================================================================

void rt_surface_material(RtSurface* s, const RtHit* hit, const RtShadingRecord* record) {
    *s = RtSurface{};
    // The surface stays of kind 0 when the record has no material, so it adds no light and spawns
    // no rays. A negative incidence marks a back-side hit: the normal is flipped to face the
    // incoming ray and the index ratio becomes 1 / index. An index of 0 or less counts as 1.
    const RtMaterial* m = record->material;
    if (!m) return;  // kind 0: nothing to shade
    s->kind = kRtSurfaceMaterial;
    s->material = m;
    const bool back = hit->incidence < 0.0f;
    const float sign = back ? -1.0f : 1.0f;

    // 1. Interpolated normal, facing the incoming ray.
    float n[3];
    for (int k = 0; k < 3; ++k)
        n[k] = hit->weights[0] * record->normals[0][k] + hit->weights[1] * record->normals[1][k] +
               hit->weights[2] * record->normals[2][k];
    float len = std::sqrt(dot3(n, n));
    if (!(len > 0.0f) || !std::isfinite(len)) {
        // Opposed vertex normals: the triangle's own normal.
        cross3(n, record->edge1, record->edge2);
        len = std::sqrt(dot3(n, n));
        // When the edges are degenerate too, the normal falls back to +z with length 1.
        if (!(len > 0.0f) || !std::isfinite(len)) {
            n[0] = n[1] = 0.0f;
            n[2] = len = 1.0f;
        }
    }
    float unit[3];
    for (int k = 0; k < 3; ++k) {
        unit[k] = n[k] / len;
        s->normal[k] = sign * unit[k];
    }
    const float ior = m->refraction_index > 0.0f ? m->refraction_index : 1.0f;
    s->index_ratio = back ? 1.0f / ior : ior;

    // 2. The normal's change along film x and y, for mirror and
    // transmitted rays.
    if (m->reflective || m->transparent) {
        // The derivative of the normalised normal n / |n| is (dn - (dn . u) u) / |n|. Only the
        // mirror and transmission samplers read it, so other materials keep the zeros from the
        // reset.
        const float* wd[2] = {hit->weights_dx, hit->weights_dy};
        float* nd[2] = {s->normal_dx, s->normal_dy};
        for (int a = 0; a < 2; ++a) {
            float dn[3];
            for (int k = 0; k < 3; ++k)
                dn[k] = wd[a][0] * record->normals[0][k] + wd[a][1] * record->normals[1][k] +
                        wd[a][2] * record->normals[2][k];
            const float along = dot3(dn, unit);
            for (int k = 0; k < 3; ++k) nd[a][k] = sign * (dn[k] - along * unit[k]) / len;
        }
    }

    // 3. Colour.
    for (int k = 0; k < 3; ++k) {
        s->colour[k] = m->diffuse[k];
        s->shading_normal[k] = s->normal[k];
    }
    // Without a mapping or a texture, shading_normal stays the interpolated normal and colour the
    // plain diffuse colour; the bump and texture steps below only replace them.
    if (record->mapping == 0 || (!m->color_texture && !m->height_texture)) return;

    // 4. Texture coordinates and their change along film x and y.
    float p[3], dpx[3], dpy[3], e1[3], e2[3];
    // The texture-space point and its film derivatives come from the same barycentric weights as
    // the hit; e1 and e2 are the triangle's edges in texture space.
    for (int k = 0; k < 3; ++k) {
        p[k] = dpx[k] = dpy[k] = 0.0f;
        for (int c = 0; c < 3; ++c) {
            p[k] += hit->weights[c] * record->texture[c][k];
            dpx[k] += hit->weights_dx[c] * record->texture[c][k];
            dpy[k] += hit->weights_dy[c] * record->texture[c][k];
        }
        e1[k] = record->texture[1][k] - record->texture[0][k];
        e2[k] = record->texture[2][k] - record->texture[0][k];
    }
    float uv[2], ju[3], jv[3];
    map_texture(uv, ju, jv, p, record->mapping);
    // Chain rule through map_texture's Jacobian: how far u and v move per pixel along film x and
    // y, which sets the texture filter footprint.
    const float du_dx = dot3(ju, dpx), dv_dx = dot3(jv, dpx);
    const float du_dy = dot3(ju, dpy), dv_dy = dot3(jv, dpy);

    // 5. Bump: tangents along u and v, bent by the height gradient.
    if (m->height_texture) {
        const float du1 = dot3(ju, e1), dv1 = dot3(jv, e1);
        const float du2 = dot3(ju, e2), dv2 = dot3(jv, e2);
        const float* N = s->normal;
        // With du1, dv1 the change of (u, v) along edge1 and du2, dv2 along edge2, tu changes v by
        // dv2 dv1 - dv1 dv2 = 0 and u by D = du1 dv2 - du2 dv1, while tv changes only v, by D.
        // Both are thus D times the surface directions of u and v, which is why orientation takes
        // the sign of D. They are then projected into the plane of N.
        float tu[3], tv[3];
        for (int k = 0; k < 3; ++k) {
            tu[k] = dv2 * record->edge1[k] - dv1 * record->edge2[k];
            tv[k] = du1 * record->edge2[k] - du2 * record->edge1[k];
        }
        const float au = dot3(tu, N), av = dot3(tv, N);
        for (int k = 0; k < 3; ++k) {
            tu[k] -= au * N[k];
            tv[k] -= av * N[k];
        }
        const float orientation = du1 * dv2 - du2 * dv1 >= 0.0f ? 1.0f : -1.0f;
        const RtTextureLevel& level0 = m->height_texture->levels[0];
        // Zero texture sizes are taken as 1 so the scale stays finite.
        const double w = level0.width > 0 ? level0.width : 1;
        const double h = level0.height > 0 ? level0.height : 1;
        // The smaller singular value of (tu, tv x W / H), per texel.
        double b[3];
        // Multiplying tv by W / H makes both columns per texel. The result is the square root of
        // the smaller eigenvalue of the Gram matrix [[aa, ab], [ab, bb]], (trace - sqrt(trace² - 4
        // det)) / 2, with max(0, ·) against rounding; dividing by W gives the factor that turns
        // the height gradient into a tilt.
        for (int k = 0; k < 3; ++k) b[k] = tv[k] * w / h;
        const double aa = static_cast<double>(dot3(tu, tu));
        const double ab = tu[0] * b[0] + tu[1] * b[1] + tu[2] * b[2];
        const double bb = b[0] * b[0] + b[1] * b[1] + b[2] * b[2];
        const double trace = aa + bb, det = aa * bb - ab * ab;
        const double smallest = std::sqrt(
            std::max(0.0, 0.5 * (trace - std::sqrt(std::max(0.0, trace * trace - 4 * det)))));
        const auto scale = static_cast<float>(smallest / w);
        float gu = 0.0f, gv = 0.0f;
        // The height gradient in u and v, filtered over the same footprint as the colour texture,
        // pushes each tangent along N. The bent normal is their cross product turned to N's side,
        // and a degenerate cross product leaves shading_normal unchanged.
        rt_height_gradient(&gu, &gv, m->height_texture, uv[0], uv[1], du_dx, dv_dx, du_dy, dv_dy, 0,
                           0);
        const float k_u = scale * orientation * m->bump_strength * gu;
        const float k_v = scale * orientation * m->bump_strength * gv;
        for (int k = 0; k < 3; ++k) {
            tu[k] += N[k] * k_u;
            tv[k] += N[k] * k_v;
        }
        float bent[3];
        cross3(bent, tu, tv);
        if (normalise3(bent)) {
            if (dot3(bent, N) < 0.0f)
                for (float& c : bent) c = -c;
            for (int k = 0; k < 3; ++k) s->shading_normal[k] = bent[k];
        }
    }

    // 6. Colour texture, wrapping on both axes.
    if (m->color_texture) {
        float r, g, b, a;
        // With modulates the diffuse colour is multiplied by the texel, else the texel replaces
        // it; the sample's alpha is not used.
        rt_texture_sample(&r, &g, &b, &a, m->color_texture, uv[0], uv[1], du_dx, dv_dx, du_dy,
                          dv_dy, 0, 0);
        const float texel[3] = {r, g, b};
        for (int k = 0; k < 3; ++k)
            s->colour[k] = m->modulates ? s->colour[k] * texel[k] : texel[k];
    }
}

void rt_surface_ground(RtSurface* s, const RtRay* ray, const RtHit* hit,
                       const RtShadeContext* context, std::mt19937* rng) {
    *s = RtSurface{};
    // The ground shows the environment rather than a colour of its own: every light term it gets
    // is multiplied by the background and divided by the irradiance an unshadowed point would
    // receive, so an unshadowed ground comes out close to the background and shadows darken it.
    // The record's first vertex normal is the plane normal. The light sampling here draws from rng
    // before the hit's other shading.
    s->kind = kRtSurfaceGround;
    s->environment = &context->environment;
    const RtShadingRecord& record = context->records[hit->primitive];
    for (int k = 0; k < 3; ++k) s->plane_normal[k] = record.normals[0][k];
    float e[3] = {0.0f, 0.0f, 0.0f};
    rt_add_ambient_irradiance(e, context);
    rt_unshadowed_irradiance(e, hit->point, s->plane_normal, context, rng);
    // An irradiance of zero gives FLT_MAX rather than a division by zero.
    for (int k = 0; k < 3; ++k)
        s->inverse_irradiance[k] = e[k] > 0.0f ? capped(1.0 / static_cast<double>(e[k])) : FLT_MAX;
    // The background along the incoming ray is stored with its direction so that evaluation and
    // sampling reuse it when asked about that same direction.
    environment_colour(s->background, ray->direction, ray->direction_dx, ray->direction_dy,
                       s->environment);
    s->background[3] = 1.0f;
    for (int k = 0; k < 3; ++k) s->view_direction[k] = ray->direction[k];
}

// =============================================================================
// Evaluation and sampling
// =============================================================================

void rt_eval_material(const RtSurface* s, float colour[3], int flags, const float view[3],
                      const float light[3], const float C[3]) {
    // Flags choose the terms added into colour. Emission and ambient do not depend on the light
    // direction and come before the cosine test. Diffuse is Lambertian, C K kd c / π. The
    // highlight mirrors the light direction about the shading normal (r) and reads the curve at
    // the cosine between r and the reversed view, untinted by the surface colour. Example: light
    // (0, 0, -1) on N = (0, 0, 1) gives c = 1 and r = (0, 0, 1); view (0, 0, -1) gives cosine 1,
    // so highlight[0].
    const RtMaterial* m = s->material;
    if (s->kind != kRtSurfaceMaterial || !m) return;
    const float* K = s->colour;
    const float kd = m->diffuse_factor;
    if ((flags & kRtEvalEmission) && m->emissive)
        for (int k = 0; k < 3; ++k) colour[k] += m->emission * K[k];
    if (flags & kRtEvalAmbient)
        for (int k = 0; k < 3; ++k) colour[k] += C[k] * K[k] * kd;
    if (!(flags & (kRtEvalDiffuse | kRtEvalHighlight))) return;
    const float* N = s->shading_normal;
    const float c = -dot3(N, light);
    // A NaN cosine fails this test too, so it adds nothing.
    if (!(c >= 0.0f)) return;
    if (flags & kRtEvalDiffuse)
        for (int k = 0; k < 3; ++k) colour[k] += C[k] * K[k] * kd * c * kInvPiF;
    if (flags & kRtEvalHighlight) {
        float r[3];
        for (int k = 0; k < 3; ++k) r[k] = light[k] + 2.0f * c * N[k];
        const float x = std::clamp(-dot3(view, r), -1.0f, 1.0f);
        const float h = rt_highlight_curve(m->highlight, x) * kInvPiF;
        for (int k = 0; k < 3; ++k) colour[k] += C[k] * h;
    }
}

void rt_eval_ground(const RtSurface* s, float colour[3], int flags, const float view[3],
                    const float light[3], const float C[3]) {
    if (s->kind != kRtSurfaceGround) return;
    float q[3];
    // Diffuse wins over ambient when both flags are set. A highlight-only request adds nothing,
    // and a light from behind the plane returns before anything is added.
    if (flags & kRtEvalDiffuse) {
        const float c = -dot3(s->plane_normal, light);
        if (!(c >= 0.0f)) return;
        for (int k = 0; k < 3; ++k) q[k] = C[k] * c;
    } else if (flags & kRtEvalAmbient) {
        for (int k = 0; k < 3; ++k) q[k] = C[k] * kPiF;
    } else {
        return;
    }
    // A view other than the stored one looks the environment up again without differentials.
    float b[3] = {s->background[0], s->background[1], s->background[2]};
    if (view[0] != s->view_direction[0] || view[1] != s->view_direction[1] ||
        view[2] != s->view_direction[2]) {
        const float zero[3] = {0.0f, 0.0f, 0.0f};
        environment_colour(b, view, zero, zero, s->environment);
    }
    // With ambient 0.2 and no lights, the irradiance is 0.2π, so the ambient term adds (1 / 0.2π)
    // · 0.2π · b = b.
    for (int k = 0; k < 3; ++k)
        colour[k] += capped(static_cast<double>(s->inverse_irradiance[k]) * q[k] * b[k]);
}

// Mirror, transmission and diffuse are tried in that order, so only the first requested flag
// counts. Mirror and transmission weights are grey: reflectivity and transparency.
int rt_sample_material(const RtSurface* s, float dir[3], float dir_dx[3], float dir_dy[3],
                       float weight[3], int flags, const float a[3], const float a_dx[3],
                       const float a_dy[3], std::mt19937* rng) {
    const RtMaterial* m = s->material;
    if (s->kind != kRtSurfaceMaterial || !m) return 0;
    const float* Ns = s->shading_normal;
    const float* N = s->normal;
    const float* da[2] = {a_dx, a_dy};
    const float* dN[2] = {s->normal_dx, s->normal_dy};
    float* dd[2] = {dir_dx, dir_dy};

    if (flags & kRtSampleMirror) {
        if (!m->reflective) return 0;
        const float an = dot3(a, Ns);
        // The direction's derivatives follow the product rule on a - 2 (a . Ns) Ns, using the
        // normal's derivatives from rt_surface_material.
        for (int k = 0; k < 3; ++k) dir[k] = a[k] - 2.0f * an * Ns[k];
        const float f = renormalise_factor(dir);
        for (int k = 0; k < 3; ++k) dir[k] *= f;
        for (int x = 0; x < 2; ++x) {
            const float dan = dot3(da[x], Ns) + dot3(a, dN[x]);
            for (int k = 0; k < 3; ++k) dd[x][k] = da[x][k] - 2.0f * (dan * Ns[k] + an * dN[x][k]);
        }
        // A bent normal must not send the ray into the surface.
        if (dot3(dir, N) < 0.0f) {
            mirror_about(dir, N);
            mirror_about(dir_dx, N);
            mirror_about(dir_dy, N);
        }
        weight[0] = weight[1] = weight[2] = m->reflectivity;
        return 1;
    }

    if (flags & kRtSampleTransmit) {
        if (!m->transparent) return 0;
        // eta is the incident over the transmitted index: 1 / index from the front, the index from
        // the back. Index 1.5 hit from the back at c = 0.5 gives k2 = 1 - 2.25 · 0.75 < 0, so no
        // ray; from the front at c = 1, along = 1/1.5 - 1 and dir = -Ns, straight through.
        const float eta = 1.0f / s->index_ratio;
        const float c = -dot3(Ns, a);
        const float k2 = 1.0f - eta * eta * (1.0f - c * c);
        if (k2 <= 0.0f) return 0;  // total internal reflection
        const float root = std::sqrt(k2);
        const float along = eta * c - root;
        for (int k = 0; k < 3; ++k) dir[k] = eta * a[k] + along * Ns[k];
        const float f = renormalise_factor(dir);
        for (int k = 0; k < 3; ++k) dir[k] *= f;
        for (int x = 0; x < 2; ++x) {
            const float dc = -(dot3(dN[x], a) + dot3(Ns, da[x]));
            // d sqrt(k2) = eta² c dc / root, since dk2 = 2 eta² c dc.
            const float droot = eta * eta * c * dc / root;
            const float dalong = eta * dc - droot;
            for (int k = 0; k < 3; ++k)
                dd[x][k] = eta * da[x][k] + dalong * Ns[k] + along * dN[x][k];
        }
        // A bent normal that would leave the transmitted ray on the front side of the geometric
        // normal has it mirrored back below, derivatives included.
        if (dot3(dir, N) > 0.0f) {
            mirror_about(dir, N);
            mirror_about(dir_dx, N);
            mirror_about(dir_dy, N);
        }
        weight[0] = weight[1] = weight[2] = m->transparency;
        return 1;
    }

    if (flags & (kRtSampleCosine | kRtSampleUniform)) {
        for (int k = 0; k < 3; ++k) weight[k] = m->diffuse_factor * s->colour[k];
        // A surface that reflects almost nothing diffusely gives no ray, which also ends
        // rt_shade_ambient's probe loop. Diffuse rays carry zero derivatives.
        if (weight[0] + weight[1] + weight[2] < 5e-4f) return 0;
        float factor;
        diffuse_direction(dir, &factor, flags, N, Ns, a, rng);
        for (int k = 0; k < 3; ++k) {
            dir_dx[k] = dir_dy[k] = 0.0f;
            weight[k] *= factor * kInvPiF;
        }
        return 1;
    }
    return 0;
}

int rt_sample_ground(const RtSurface* s, float dir[3], float dir_dx[3], float dir_dy[3],
                     float weight[3], int flags, const float a[3], const float* /*a_dx*/,
                     const float* /*a_dy*/, std::mt19937* rng) {
    // Only diffuse requests are served; the weight depends on the sampled direction only in
    // uniform mode. Cosine mode weights with π times the background along a (the stored one when a
    // is the view direction); uniform mode uses the cosine of a against the normal and the
    // background opposite the new direction. Both are divided by the unshadowed irradiance, as in
    // rt_eval_ground.
    if (s->kind != kRtSurfaceGround || !(flags & (kRtSampleCosine | kRtSampleUniform))) return 0;
    const float* N = s->plane_normal;
    float factor;
    diffuse_direction(dir, &factor, flags, N, N, a, rng);
    const float zero[3] = {0.0f, 0.0f, 0.0f};
    float b[3] = {s->background[0], s->background[1], s->background[2]};
    double h = kPi;
    if (flags & kRtSampleCosine) {
        if (a[0] != s->view_direction[0] || a[1] != s->view_direction[1] ||
            a[2] != s->view_direction[2])
            environment_colour(b, a, zero, zero, s->environment);
    } else {
        h = -dot3(N, a);
        const float back[3] = {-dir[0], -dir[1], -dir[2]};
        environment_colour(b, back, zero, zero, s->environment);
    }
    for (int k = 0; k < 3; ++k) {
        dir_dx[k] = dir_dy[k] = 0.0f;
        weight[k] = capped(static_cast<double>(s->inverse_irradiance[k]) * h * b[k]);
    }
    return 1;
}

// =============================================================================
// Light at a hit
// =============================================================================

void rt_shade_ambient(float L[3], const RtRay* ray, const RtHit* hit, const RtSurface* surface,
                      const RtScene* scene, RtStackEntry* stack, const RtShadeContext* context,
                      std::mt19937* rng) {
    // Without occlusion samples the ambient colour is evaluated once as the ambient term's light;
    // the ray direction fills both direction slots, which only the ground reads, for its
    // background.
    const int n = context->occlusion_samples;
    if (n <= 0) {
        eval_surface(surface, L, kRtEvalAmbient, ray->direction, ray->direction, context->ambient);
        return;
    }
    const float reach = 4.0f * context->occlusion_distance;
    // Each probe is a cosine-weighted ray limited to four occlusion distances; the loop stops at
    // the first surface that declines to give one.
    for (int i = 0; i < n; ++i) {
        RtRay probe{};
        float dx[3], dy[3], weight[3];
        if (!sample_surface(surface, probe.direction, dx, dy, weight, kRtSampleCosine,
                            ray->direction, ray->direction_dx, ray->direction_dy, rng))
            break;
        for (int k = 0; k < 3; ++k) weight[k] *= context->ambient[k];
        probe.max_distance = reach;
        rt_spawn_ray(&probe, hit, 1, scene);
        // Visibility rises smoothly from 0 at the surface to 1 at the
        // occlusion reach.
        float u = 1.0f;
        RtHit h{};
        if (rt_intersect_closest(&h, &probe, stack, scene)) {
            // With w = e^(-t · occlusion_inverse), u = 1 - (w - e^-4)² / (w (1 - e^-4)²). When
            // occlusion_inverse is 1 / occlusion_distance, a hit at t = 0 gives w = 1 and u = 0,
            // and one at the reach gives w = e^-4 and u = 1; a miss keeps u = 1. The clamp holds
            // rounding inside [0, 1].
            const float w = std::exp(-h.t * context->occlusion_inverse);
            u = 1.0f - (kExpMinus8 / w + w - 2.0f * kExpMinus4) * kOcclusionScale;
            u = std::clamp(u, 0.0f, 1.0f);
        }
        for (int k = 0; k < 3; ++k) L[k] += weight[k] * context->sample_weight * u;
    }
}

// side_normal is the shading normal for materials and the plane normal for the ground; kind 0 gets
// no direct light. Samples per light stop as in rt_unshadowed_irradiance.
void rt_shade_direct(float L[3], const RtRay* ray, const RtHit* hit, const RtSurface* surface,
                     const RtScene* scene, RtStackEntry* stack, const RtShadeContext* context,
                     std::mt19937* rng) {
    const float* side_normal = nullptr;
    if (surface->kind == kRtSurfaceMaterial)
        side_normal = surface->shading_normal;
    else if (surface->kind == kRtSurfaceGround)
        side_normal = surface->plane_normal;
    else
        return;
    for (int i = 0; i < context->light_count; ++i) {
        const RtLight* light = &context->lights[i];
        for (int n = 0; n < kLightSamples; ++n) {
            RtRay sample{};
            float c[3] = {0.0f, 0.0f, 0.0f};
            int highlight = 1, shadows = 1;
            const int answer =
                sample_light(&sample, c, &highlight, &shadows, hit->point, light, context, rng);
            if (answer < 0) break;
            // Only light arriving in front of the surface counts.
            if (dot3(sample.direction, side_normal) < 0.0f) {
                bool free = true;
                // Lights that clear shadows skip the shadow ray. Otherwise an opaque blocker drops
                // the sample, while transparent triangles in between scale its colour by the
                // product of their transparencies, gathered by rt_shadow_filter.
                if (shadows) {
                    rt_shadow_ray_setup(&sample, hit, scene);
                    RtShadowPass pass{context, {1.0f, 1.0f, 1.0f}};
                    if (rt_intersect_any(&sample, stack, scene, rt_shadow_filter, &pass))
                        free = false;
                    else
                        for (int k = 0; k < 3; ++k) c[k] *= pass.attenuation[k];
                }
                // Highlights are evaluated only for lights that allow them; the ground reads only
                // the diffuse flag of the pair.
                if (free)
                    eval_surface(surface, L,
                                 highlight ? kRtEvalDiffuse | kRtEvalHighlight : kRtEvalDiffuse,
                                 ray->direction, sample.direction, c);
            }
            if (answer == 0) break;
        }
    }
}

int rt_shade_and_trace(float colour[3], const RtRay* ray, const RtHit* hit, int depth,
                       const RtScene* scene, RtStackEntry* stack, const RtShadeContext* context,
                       std::mt19937* rng) {
    // 1. The surface.
    RtSurface surface{};
    // Records of any other kind leave the surface at kind 0: no light is added and no further rays
    // are traced.
    const RtShadingRecord* record = &context->records[hit->primitive];
    if (record->surface == kRtSurfaceMaterial)
        rt_surface_material(&surface, hit, record);
    else if (record->surface == kRtSurfaceGround)
        rt_surface_ground(&surface, ray, hit, context, rng);

    // 2. Ambient and direct light.
    float L[3] = {0.0f, 0.0f, 0.0f};
    rt_shade_ambient(L, ray, hit, &surface, scene, stack, context, rng);
    rt_shade_direct(L, ray, hit, &surface, scene, stack, context, rng);
    // Ambient and direct light are gathered first, then scaled by the throughput the ray carried
    // to this hit.
    for (int k = 0; k < 3; ++k) colour[k] += L[k] * ray->throughput[k];

    // 3. and 4. The mirror and the transmitted ray.
    trace_secondary(colour, ray, hit, depth, &surface, kRtSampleMirror, 1, scene, stack, context,
                    rng);
    // The mirror ray takes side 1 and the transmitted one side -1; each adds its own recursive
    // result into colour. The return value is always 0.
    trace_secondary(colour, ray, hit, depth, &surface, kRtSampleTransmit, -1, scene, stack, context,
                    rng);
    return 0;
}
