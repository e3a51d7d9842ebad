// The lights of a ray-trace job: the Document's light table, parts whose
// names declare them lights (area lights over their own triangles), and the
// environment image when the Document asks for it. Collected once while the
// scene is built; during shading each light is asked for samples towards a
// shaded point. Part names are user data: the name parser reads UTF-8 with
// an ASCII case fold and never reads past the name's end. Qt-free. Prefix
// rt_.
#pragma once

#include <cstdint>
#include <random>

struct Document;
struct RtEnvironment;
struct RtRay;
struct RtScene;
struct RtShadeContext;

// Kinds of RtLight.
inline constexpr int32_t kRtLightDocument = 1;
inline constexpr int32_t kRtLightEnvironment = 2;
inline constexpr int32_t kRtLightPart = 3;

// Flags of a Document light.
inline constexpr int32_t kRtLightCone = 2;
inline constexpr int32_t kRtLightSpread = 4;
inline constexpr int32_t kRtLightFalloff = 8;
inline constexpr int32_t kRtLightHighlight = 0x10;
inline constexpr int32_t kRtLightShadows = 0x20;

// The divisor that turns a part light's power into its radiance.
inline constexpr float kRtPartLightDivisor = 1257.0f;

// One light: the kind, then that kind's fields.
struct RtLight {
    int32_t kind;
    // Document light.
    int32_t flags;
    float position[3];
    float colour[3];     // times pi
    float direction[3];  // unit, from the light along its axis
    float cos_half_cone;
    float spread;
    // Environment light.
    const RtEnvironment* environment;
    float strength;
    // Part light.
    float radiance[3];
    int32_t triangle_count;
    int32_t* triangles;  // hierarchy positions (owned)
    float* areas;  // count + 1: entry j the summed area of triangles 0..j-1 over the total (owned)
};

// Fills the context's lights: Document lights, then part lights, then the
// environment light (only for an environment image, with the Document's
// switch on and a strength above 0). inverse maps a triangle's running
// number over the visible parts to its hierarchy position. 0, or -1 when
// the array cannot be allocated (the context then has no lights).
int rt_collect_lights(Document* doc, RtShadeContext* context, const int32_t* inverse);
// Counts the part lights (lights null) or fills them from lights[0]. The
// parts are walked with the scene build's test (visible, triangles, display
// material); a part whose area table cannot be made, or whose triangles
// have no area, keeps a count of 0 and gives no light. The number of part
// lights.
int rt_part_light(Document* doc, RtLight* lights, const int32_t* inverse,
                  const RtShadeContext* context);
// Frees a light's triangle list and area table.
void rt_light_free(RtLight* light);

// ---- light names ------------------------------------------------------------------------

// 0 no light; 1 a light with *power; 2 a point light "PLight" (recognised,
// not traced); 3 a spot with *angle and *power (recognised, not traced).
// Prefix forms "Light_500", "PLight_500", "Spot30_500" (any case, also the
// German "Licht"), then blocks "{key: value, ...; key: value}" anywhere in
// the name whose key begins with one of those words and goes on with at
// least one more character. Numbers are read in the "C" locale.
int rt_parse_light_name(const char* name, float* power, float* angle);

// Steps of the parser over [p, end). Each answers a position in [p, end].
// 1 when [p, end) begins with the ASCII word, compared without case.
int rt_name_prefix(const char* p, const char* end, const char* word);
// The first '{' at or after p (end when none).
const char* rt_name_block_open(const char* p, const char* end);
// Past the blanks before the next key (end when the block ends first).
const char* rt_name_next_key(const char* p, const char* end);
// The ':', ';' or '}' that ends the key starting at p, passing escapes and
// nested blocks (end when none).
const char* rt_name_key_end(const char* p, const char* end);
// The ',', ';' or '}' that ends the value starting at p, likewise.
const char* rt_name_value_end(const char* p, const char* end);
// p at a '{': past its matching '}' (end when unmatched).
const char* rt_name_skip_braces(const char* p, const char* end);
// 1 when a non-blank lies in [p, end), 0 when only blanks, -1 for no range.
int rt_name_has_text(const char* p, const char* end);

// ---- sampling ---------------------------------------------------------------------------
// Each sampler fills the sample ray (the light point as origin, the unit
// direction from there towards the point, the maximum distance) and the
// colour. -1 skip this light; 0 this is the only sample; 1 take 8 samples
// weighted 1/8 each.

// A uniform number in [0, 1) from the worker's generator.
inline double rt_uniform(std::mt19937* rng) {
    return static_cast<double>((*rng)()) * 0x1p-32;
}

int rt_sample_document_light(RtRay* sample, float colour[3], int* highlight, int* shadows,
                             const float point[3], std::mt19937* rng, const RtLight* light);
int rt_sample_environment_light(RtRay* sample, float colour[3], const float point[3],
                                std::mt19937* rng, const RtLight* light);
int rt_sample_part_light(RtRay* sample, float colour[3], const float point[3], std::mt19937* rng,
                         const RtLight* light, const RtShadeContext* context);
