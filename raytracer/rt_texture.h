// The ray tracer's own textures and its environment: colour and height
// textures read once per job from their files, converted to the job's
// working colour space and kept with box-filtered mip levels in 8 x 8
// tiles, shared by file name through a red-black tree; the environment
// that rays leaving the scene see (a two-colour sky gradient or a
// latitude-longitude image with a sampling distribution for lighting).
// Callers: the scene build (materials, environment), the film (backdrop),
// lights and shading. Qt-free. Prefix rt_.
//
// "The job" here is what these functions read of it: its copy of the
// RtSettings (linear colour) and one of the shading context's two texture
// trees (colour or height), passed as the address of the tree's root.
#pragma once

#include <cstddef>
#include <cstdint>

#include "foundation/rb_tree.h"

struct RtSettings;

// ---- memory ----------------------------------------------------------------------

// A 64-byte aligned block of `bytes` bytes (at least 1), released with
// img_free_pixels; null when out of memory or when bytes is not positive.
void* rt_alloc_aligned(int64_t bytes);

// ---- working colour space ---------------------------------------------------------

// With the job's linear colour on, rt_color_srgb_to_linear; else unchanged.
void rt_color_to_working_space(float* r, float* g, float* b, const RtSettings* job);
// Negative (and NaN) channels become 0; when any channel exceeds 1 all
// three are divided by the largest; then each channel goes from sRGB to
// linear light.
void rt_color_srgb_to_linear(float* r, float* g, float* b);

// ---- textures ------------------------------------------------------------------------

inline constexpr int kRtTextureMaxLevels = 32;

// One mip level. Texels are 4 bytes: red, green, blue, alpha for colour
// textures; the height in the first byte and 0 in the others for height
// textures. Row 0 is the first stored row of the file (v = 0).
struct RtTextureLevel {
    int32_t width;
    int32_t height;
    uint8_t* texels;  // inside the texture's one allocation, 64-byte aligned
};

// A texture, kept in a tree ordered by rt_texture_name_compare.
struct RtTexture {
    TreeNode node;
    int32_t highest_level;  // index of the coarsest level
    RtTextureLevel levels[kRtTextureMaxLevels];
    char* name;  // the file name as given (owned)
};

// Texel offset of (x, y) from its level's start: levels are stored in
// tiles of 8 x 8 texels, row by row of tiles.
inline int64_t rt_texel_offset(int32_t width, int32_t x, int32_t y) {
    const int64_t tiles_across = (static_cast<int64_t>(width) + 7) / 8;
    return 64 * ((y / 8) * tiles_across + x / 8) + 8 * (y % 8) + (x % 8);
}
// Texels a level of w x h occupies, whole tiles.
inline int64_t rt_level_texel_count(int32_t width, int32_t height) {
    return 64 * ((static_cast<int64_t>(width) + 7) / 8) * ((static_cast<int64_t>(height) + 7) / 8);
}

// Looks the file up in the tree (names compared without regard to ASCII
// case); when absent, reads it (the texture search on, so stored Windows
// paths open), builds its levels and inserts it. 1 found, 0 loaded;
// -2 the file cannot be read, -1 out of memory or too large to hold;
// nothing stays allocated on failure, and *out is null then.
int rt_color_texture_get(RtTexture** out, const char* name, TreeNode** tree, const RtSettings* job);
int rt_height_texture_get(RtTexture** out, const char* name, TreeNode** tree,
                          const RtSettings* job);

// A zeroed record holding a copy of the name; null when out of memory.
RtTexture* rt_texture_new(const char* name);
// Frees the levels, the name and the record (which must be in no tree).
void rt_texture_free(RtTexture* texture);
// Orders by name, bytewise after an ASCII case fold (UTF-8 sequences
// compare by their bytes). A tree compare callback; user is ignored.
int rt_texture_name_compare(const TreeNode* a, const TreeNode* b, void* user);
// Frees every texture of a tree and empties it.
void rt_texture_tree_free(TreeNode** root);

// Fills level 0 from the file's pixels (blue, green, red, alpha; the
// level's width x height, rows of 4 x width bytes).
using RtLevel0Fn = void (*)(RtTextureLevel* level0, const uint8_t* file_pixels,
                            const RtSettings* job);
// Fills the next coarser level from a level.
using RtReduceFn = void (*)(RtTextureLevel* coarse, const RtTextureLevel* fine);

// Reads the texture's file and builds its levels. 0; -2 the file cannot be
// read; -1 out of memory or too large.
int rt_texture_load(RtTexture* texture, RtLevel0Fn level0, RtReduceFn reduce,
                    const RtSettings* job);
// Level 0 has the image's size; level i + 1 has ((w + 1) / 2, (h + 1) / 2);
// levels go on as long as the next one would not be 1 x 1. 0; -2 for a size
// that is not positive; -1 out of memory or too large (the texture keeps no
// levels then). Levels a texture had before are freed.
int rt_texture_build_levels(RtTexture* texture, int32_t width, int32_t height,
                            const uint8_t* file_pixels, RtLevel0Fn level0, RtReduceFn reduce,
                            const RtSettings* job);

// Colour level 0: the file's colour in the working space, re-quantised
// with the dither; alpha copied.
void rt_color_level0(RtTextureLevel* level0, const uint8_t* file_pixels, const RtSettings* job);
// Height level 0: the luminance of the working-space colour, no dither.
void rt_height_level0(RtTextureLevel* level0, const uint8_t* file_pixels, const RtSettings* job);
// Colour reduction: each coarse texel is the alpha-weighted mean over the
// exact fractional area it covers; its alpha the area-weighted mean.
void rt_color_reduce(RtTextureLevel* coarse, const RtTextureLevel* fine);
// Height reduction: the area-weighted mean height, rounded.
void rt_height_reduce(RtTextureLevel* coarse, const RtTextureLevel* fine);

// Filtered colour lookup at (u, v) with the footprint (du/dx, dv/dx) and
// (du/dy, dv/dy): trilinear over premultiplied texels; colour and alpha
// in 0..1, the colour divided by the alpha again. An axis with its clamp
// flag set sees transparent black outside the image; without, it wraps.
void rt_texture_sample(float* r, float* g, float* b, float* a, const RtTexture* texture, float u,
                       float v, float du_dx, float dv_dx, float du_dy, float dv_dy, int clamp_u,
                       int clamp_v);
// The gradient of a height texture (heights 0..1) per unit of u and v.
void rt_height_gradient(float* dh_du, float* dh_dv, const RtTexture* texture, float u, float v,
                        float du_dx, float dv_dx, float du_dy, float dv_dy, int clamp_u,
                        int clamp_v);

// ---- environment -----------------------------------------------------------------------

// A node of the sampling distribution's k-d tree. link: bit 0 the axis
// (0 x, 1 y); the other bits the number of nodes to skip forward to the
// upper sub-region (the lower one is the next node).
struct RtDistributionNode {
    float split;   // split fraction of the axis's 0..1 range
    int32_t cell;  // first cell of the upper sub-region
    int32_t link;
};

inline constexpr int32_t kRtEnvironmentSky = 1;
inline constexpr int32_t kRtEnvironmentImage = 2;

struct RtEnvironment {
    int32_t kind;  // kRtEnvironmentSky or kRtEnvironmentImage
    // Sky: in the working colour space.
    float nadir[3];
    float zenith_minus_nadir[3];
    // Image: the texture (owned by the colour-texture tree), its sampling
    // distribution (owned; null for a 1 x 1 image) and its total weight.
    RtTexture* texture;
    RtDistributionNode* distribution;
    float total;
};

// A sky gradient from nadir and zenith colours (converted to the working
// space).
void rt_environment_gradient(RtEnvironment* env, const float nadir[3], const float zenith[3],
                             const RtSettings* job);
// A latitude-longitude environment image with its sampling distribution.
// 0; otherwise the negative code of the load (-2 unreadable, -1 memory),
// and the environment is a black sky gradient.
int rt_environment_image(RtEnvironment* env, const char* name, TreeNode** color_tree,
                         const RtSettings* job);
// Frees the distribution (the texture stays with its tree) and zeroes the
// record.
void rt_environment_free(RtEnvironment* env);

// Colour by elevation for a direction: nadir straight down, zenith straight
// up; alpha 1.
void rt_sky_gradient(float out[4], const float direction[3], const RtEnvironment* env);
// The image's colour (and alpha) in a unit direction, filtered by the
// direction's derivatives along film x and film y.
void rt_environment_map_color(float out[4], const float direction[3], const float d_dx[3],
                              const float d_dy[3], const RtEnvironment* env);

// A texel weight from its centre (u, v) in 0..1; user is the build's value.
using RtWeightFn = float (*)(float u, float v, void* user);
// sin((1 - v) pi): a texel's share of the sphere in a lat-long image.
float rt_environment_weight(float u, float v, void* user);

// Summed-area table of the level-0 weights (luminance x alpha x weight
// function): (W + 1) x (H + 1) doubles, row 0 and column 0 zero, in 8 x 8
// tiles like texels; released with img_free_pixels. 0 or -1.
int rt_summed_weights(double** table, const RtTexture* texture, RtWeightFn weight, void* user);
// The k-d tree over a W x H grid from its summed-area table: W x H - 1
// nodes (none, and a null tree, for a single texel). 0 or -1.
int rt_distribution_tree(RtDistributionNode** tree, const double* table, int32_t width,
                         int32_t height);
// Both steps over a texture's level 0; *total is the summed weight. 0 or -1.
int rt_distribution_build(RtDistributionNode** tree, float* total, const RtTexture* texture,
                          RtWeightFn weight, void* user);
// Maps (u1, u2) in [0, 1)^2 to (s, t) in [0, 1]^2, dense where the weight is.
void rt_distribution_sample(float* s, float* t, float u1, float u2, int32_t width, int32_t height,
                            const RtDistributionNode* tree);
