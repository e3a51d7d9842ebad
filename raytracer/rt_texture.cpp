// Textures, sky and environment of the ray tracer (see rt_texture.h).
#include "raytracer/rt_texture.h"

#include "foundation/image_file.h"
#include "foundation/raytrace_records.h"
#include "foundation/return_codes.h"
#include "raytracer/rt_dither.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <sys/mman.h>

namespace {

constexpr float kPi = 3.14159265358979323846f;
// The largest block a texture or a distribution may take.
constexpr int64_t kMaxTextureBytes = int64_t(1) << 32;
// The largest float below 1.
constexpr float kOneMinusEpsilon = 0x1.fffffep-1f;

// Inverse of the sRGB transfer curve for a value in [0, 1]: a straight segment up to 0.04045 and a
// 2.4 power above it. For example, 0.5 gives ((0.5 + 0.055) / 1.055)^2.4, which is about 0.214.
float srgb_to_linear(float c) {
    return c <= 0.04045f ? c / 12.92f : std::pow((c + 0.055f) / 1.055f, 2.4f);
}

// Only A to Z change, whatever the locale. The texture-name comparison therefore treats names that
// differ only in ASCII case as equal and leaves every other byte as it is.
char ascii_lower(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// Rec. 709 luminance weights. They sum to 1, so equal channels give that same value back, as with
// the grey bytes in rt_summed_weights.
float luminance(float r, float g, float b) {
    return 0.2126f * r + 0.7152f * g + 0.0722f * b;
}

// The working-space value of each byte of a file (channels of at most 1
// convert one by one).
struct ByteTable {
    // Indexed directly by a file byte, 0 to 255.
    float v[256];
};
// Each byte is fed as a grey colour (i / 255 on all three channels) through the working-space
// conversion, and red is kept; for grey input all three channels come out the same. With linear
// colour on, byte 128 maps to about 0.216; otherwise it stays 128 / 255.
void byte_table(ByteTable* t, const RtSettings* job) {
    for (int i = 0; i < 256; ++i) {
        float r = static_cast<float>(i) / 255.0f, g = r, b = r;
        rt_color_to_working_space(&r, &g, &b, job);
        t->v[i] = r;
    }
}

// Texel access; (x, y) inside the level.
uint8_t* texel(const RtTextureLevel* level, int32_t x, int32_t y) {
    // Each texel is four bytes. In stored levels, bytes 0 to 2 hold red, green and blue and byte 3
    // holds alpha; height levels use byte 0 only.
    return level->texels + 4 * rt_texel_offset(level->width, x, y);
}

// A coordinate mapped onto a level of n texels: the texel index, or -1
// when it lies outside and the axis clamps.
int32_t wrap_or_outside(int64_t i, int32_t n, bool clamp) {
    // Example with n = 4: i = 5 wraps to 1 and i = -1 wraps to 3. C++ % keeps the sign of i, hence
    // the fix-up below. With clamp, both give -1, which callers treat as a texel of weight or
    // height zero.
    if (i >= 0 && i < n) return static_cast<int32_t>(i);
    if (clamp) return -1;
    const int64_t m = i % n;
    return static_cast<int32_t>(m < 0 ? m + n : m);
}

// A texture coordinate made safe to scale: wrapped into [0, 1) for a
// wrapping axis, kept within a texel of the image for a clamping one.
// False when it is not a finite number.
bool prepare_coord(float* t, bool clamp) {
    // Wrapping keeps only the fraction: 2.3 becomes 0.3 and -0.25 becomes 0.75. Clamping to [-1,
    // 2] only bounds the value, so that scaling by a level's size and casting to int64 stays in
    // range. Coordinates past the image then land on outside texels.
    if (!std::isfinite(*t)) return false;
    if (clamp)
        *t = std::clamp(*t, -1.0f, 2.0f);
    else
        *t -= std::floor(*t);
    return true;
}

// The mip level (l, blend f) for a footprint scaled to level-0 texels.
void choose_level(const RtTexture* tex, float du_dx, float dv_dx, float du_dy, float dv_dy, int* l,
                  float* f) {
    // The footprint's two edge vectors are measured in level-0 texels, and lambda is log2 of the
    // longer edge. An edge of 5 texels gives m = 25 and lambda = 0.5 log2 25 ≈ 2.32, so level 2 is
    // blended 0.32 towards level 3. Footprints of at most one texel, and NaN ones, use level 0.
    // The cap just below highest_level keeps l + 1 a valid level.
    const float w = static_cast<float>(tex->levels[0].width);
    const float h = static_cast<float>(tex->levels[0].height);
    const float ax = du_dx * w, ay = dv_dx * h, bx = du_dy * w, by = dv_dy * h;
    float lx = ax * ax + ay * ay, ly = bx * bx + by * by;
    if (std::isnan(lx)) lx = 0.0f;
    if (std::isnan(ly)) ly = 0.0f;
    const float m = std::max(lx, ly);
    float lambda = m > 1.0f ? 0.5f * std::log2(m) : 0.0f;
    lambda = std::min(lambda, static_cast<float>(tex->highest_level) * 0.9999999f);
    const float fl = std::floor(lambda);
    *l = static_cast<int>(fl);
    *f = lambda - fl;
}

// Bilinear, premultiplied lookup at one level: out = (r a, g a, b a, a).
void sample_level(const RtTextureLevel* level, float u, float v, bool clamp_u, bool clamp_v,
                  float out[4]) {
    // Texel centres lie at half-integers, so subtracting 0.5 makes x0 the texel left of the sample
    // point. With width 4 and u = 0.5, x = 1.5, so texels 1 and 2 each get weight 0.5.
    const float x = u * static_cast<float>(level->width) - 0.5f;
    const float y = v * static_cast<float>(level->height) - 0.5f;
    const float fx = std::floor(x), fy = std::floor(y);
    const float tx = x - fx, ty = y - fy;
    const auto x0 = static_cast<int64_t>(fx), y0 = static_cast<int64_t>(fy);
    for (int k = 0; k < 4; ++k) out[k] = 0.0f;
    for (int j = 0; j < 2; ++j) {
        const int32_t yy = wrap_or_outside(y0 + j, level->height, clamp_v);
        if (yy < 0) continue;
        const float wy = j ? ty : 1.0f - ty;
        for (int i = 0; i < 2; ++i) {
            const int32_t xx = wrap_or_outside(x0 + i, level->width, clamp_u);
            if (xx < 0) continue;
            const float w = (i ? tx : 1.0f - tx) * wy;
            const uint8_t* t = texel(level, xx, yy);
            // Colour is premultiplied by texel alpha here and divided back out by
            // rt_texture_sample after level blending, so fully transparent texels add nothing to
            // the colour. Outside texels of a clamping axis also add nothing, so near such an edge
            // only alpha fades once that division is done.
            const float a = static_cast<float>(t[3]) / 255.0f;
            const float wa = w * a / 255.0f;
            out[0] += wa * static_cast<float>(t[0]);
            out[1] += wa * static_cast<float>(t[1]);
            out[2] += wa * static_cast<float>(t[2]);
            out[3] += w * a;
        }
    }
}

// The height gradient at one level, per unit of u and v.
void gradient_level(const RtTextureLevel* level, float u, float v, bool clamp_u, bool clamp_v,
                    float* dh_du, float* dh_dv) {
    // Unlike sample_level, there is no half-texel shift: x and y name the texel the point lies in,
    // and fx, fy give its position inside it. Heights come from byte 0 of a 3 x 3 neighbourhood,
    // with outside texels of a clamping axis read as 0.
    const float xs = u * static_cast<float>(level->width);
    const float ys = v * static_cast<float>(level->height);
    const float flx = std::floor(xs), fly = std::floor(ys);
    const float fx = xs - flx, fy = ys - fly;
    const auto x = static_cast<int64_t>(flx), y = static_cast<int64_t>(fly);
    float h[3][3];  // h[row][column], rows y - 1..y + 1, columns x - 1..x + 1
    for (int j = 0; j < 3; ++j) {
        const int32_t yy = wrap_or_outside(y + j - 1, level->height, clamp_v);
        for (int i = 0; i < 3; ++i) {
            const int32_t xx = wrap_or_outside(x + i - 1, level->width, clamp_u);
            h[j][i] =
                (xx < 0 || yy < 0) ? 0.0f : static_cast<float>(texel(level, xx, yy)[0]) / 255.0f;
        }
    }
    // Per column, dv blends the differences to the rows above and below by fy; per row, du does
    // the same along x by fx. These are then averaged over neighbouring columns or rows, blended
    // by the other fraction, and scaled from per texel to per unit of v or u. For example, heights
    // rising 0.1 per texel across a 256-wide level give dh_du = 0.1 x 256 = 25.6.
    float dv[3], du[3];
    for (int k = 0; k < 3; ++k) {
        dv[k] = (1.0f - fy) * (h[1][k] - h[0][k]) + fy * (h[2][k] - h[1][k]);
        du[k] = (1.0f - fx) * (h[k][1] - h[k][0]) + fx * (h[k][2] - h[k][1]);
    }
    *dh_dv = ((1.0f - fx) * 0.5f * (dv[0] + dv[1]) + fx * 0.5f * (dv[1] + dv[2])) *
             static_cast<float>(level->height);
    *dh_du = ((1.0f - fy) * 0.5f * (du[0] + du[1]) + fy * 0.5f * (du[1] + du[2])) *
             static_cast<float>(level->width);
}

// The fine texels a coarse texel covers along one axis, with the fraction
// of the coarse texel's extent that each contributes (at most three, as a
// coarse texel spans at most two fine ones).
struct Cover {
    // First fine texel covered.
    int32_t first;
    // How many fine texels follow from first; at most 3.
    int count;
    // Each fine texel's overlap divided by the coarse texel's extent in fine texels; the shares of
    // one cover sum to 1.
    float share[3];
};
// Worked case with fine_n 5 and coarse_n 3, scale 5 / 3: coarse 0 spans [0, 1.67) and takes fine 0
// and 1 with shares 0.6 and 0.4. Coarse 1 spans [1.67, 3.33) and takes fine 1, 2 and 3 with 0.2,
// 0.6 and 0.2. Coarse 2 takes fine 3 and 4 with 0.4 and 0.6. An even size halves exactly: two fine
// texels at 0.5 each.
Cover cover(int32_t coarse_index, int32_t coarse_n, int32_t fine_n) {
    const double scale = static_cast<double>(fine_n) / coarse_n;
    const double lo = coarse_index * scale, hi = (coarse_index + 1) * scale;
    Cover c{};
    c.first = static_cast<int32_t>(std::floor(lo));
    const auto last = std::min<int32_t>(static_cast<int32_t>(std::ceil(hi)) - 1, fine_n - 1);
    for (int32_t i = c.first; i <= last && c.count < 3; ++i) {
        const double a = std::max<double>(lo, i), b = std::min<double>(hi, i + 1.0);
        c.share[c.count++] = static_cast<float>((b - a) / scale);
    }
    return c;
}

// Callback for tree_destroy. The cast back from the node, as in texture_get, relies on the node
// sitting at the start of RtTexture.
int free_texture_node(TreeNode* node, void*) {
    rt_texture_free(reinterpret_cast<RtTexture*>(node));
    return 0;
}

// A name already in the tree returns that texture with 1 and is not reloaded, so level0 and reduce
// then go unused. A new name is loaded and inserted, returning 0. A failed load frees the texture,
// inserts nothing and passes its negative code on. The key on the stack only needs a name, since
// the comparison reads nothing else.
int texture_get(RtTexture** out, const char* name, TreeNode** tree, const RtSettings* job,
                RtLevel0Fn level0, RtReduceFn reduce) {
    *out = nullptr;
    if (!name || !*name || !tree) return KV_BAD_ARG;
    RtTexture key{};
    key.name = const_cast<char*>(name);
    if (TreeNode* found = tree_find(*tree, &key.node, rt_texture_name_compare, nullptr, nullptr)) {
        *out = reinterpret_cast<RtTexture*>(found);
        return 1;
    }
    RtTexture* tex = rt_texture_new(name);
    if (!tex) return KV_FAIL;
    const int rc = rt_texture_load(tex, level0, reduce, job);
    if (rc < 0) {
        rt_texture_free(tex);
        return rc;
    }
    tree_insert(tree, &tex->node, rt_texture_name_compare, nullptr, nullptr);
    *out = tex;
    return 0;
}

// The summed-area table, (W + 1) wide, in tiles.
double sat(const double* table, int32_t table_width, int32_t x, int32_t y) {
    return table[rt_texel_offset(table_width, x, y)];
}

}  // namespace

// ---- memory ----------------------------------------------------------------------

void* rt_alloc_aligned(int64_t bytes) {
    // Non-positive sizes, and sizes that do not fit size_t, give nullptr before any allocation.
    if (bytes <= 0 || static_cast<uint64_t>(bytes) > std::numeric_limits<size_t>::max())
        return nullptr;
    void* p = nullptr;
    // Large blocks (a scene's triangles and hierarchy, big textures) start
    // on a 2 MB boundary and ask for huge pages: far fewer page faults while
    // they are filled and fewer TLB misses while rays walk them.
    constexpr int64_t kHugePage = int64_t{2} << 20;
    // The threshold is two huge pages, 4 MB. madvise is only advice; its result does not change
    // what is returned.
    if (bytes >= 2 * kHugePage) {
        if (posix_memalign(&p, kHugePage, static_cast<size_t>(bytes)) != 0) return nullptr;
        madvise(p, static_cast<size_t>(bytes), MADV_HUGEPAGE);
        return p;
    }
    // Smaller blocks are aligned to 64 bytes.
    if (posix_memalign(&p, 64, static_cast<size_t>(bytes)) != 0) return nullptr;
    return p;
}

// ---- working colour space ---------------------------------------------------------

void rt_color_to_working_space(float* r, float* g, float* b, const RtSettings* job) {
    // Without a job, or with linear colour off, the values pass through unchanged, not even
    // clamped.
    if (job && job->linear_colour_on) rt_color_srgb_to_linear(r, g, b);
}

// Negative and NaN channels become 0; the !(x >= 0) test catches NaN. A colour brighter than 1 is
// divided by its largest channel, keeping its hue: (2, 1, 0) becomes (1, 0.5, 0) and then about
// (1, 0.214, 0). If any channel is infinite, infinite channels become 1 and the rest 0.
void rt_color_srgb_to_linear(float* r, float* g, float* b) {
    float* c[3] = {r, g, b};
    float largest = 0.0f;
    for (float* p : c) {
        if (!(*p >= 0.0f)) *p = 0.0f;
        largest = std::max(largest, *p);
    }
    if (largest > 1.0f) {
        for (float* p : c) *p = std::isinf(largest) ? (std::isinf(*p) ? 1.0f : 0.0f) : *p / largest;
    }
    for (float* p : c) *p = srgb_to_linear(*p);
}

// ---- textures ------------------------------------------------------------------------

RtTexture* rt_texture_new(const char* name) {
    // calloc leaves every level pointer null and highest_level 0 until rt_texture_build_levels
    // runs. A null name becomes an empty string.
    auto* tex = static_cast<RtTexture*>(std::calloc(1, sizeof(RtTexture)));
    if (!tex) return nullptr;
    const size_t n = name ? std::strlen(name) : 0;
    tex->name = static_cast<char*>(std::malloc(n + 1));
    if (!tex->name) {
        std::free(tex);
        return nullptr;
    }
    if (n) std::memcpy(tex->name, name, n);
    tex->name[n] = '\0';
    return tex;
}

// All levels share one block that begins at level 0's texels, so freeing that pointer releases
// every level.
void rt_texture_free(RtTexture* texture) {
    if (!texture) return;
    img_free_pixels(texture->levels[0].texels);
    std::free(texture->name);
    std::free(texture);
}

// Case-insensitive byte order: "Sky.PNG" and "sky.png" compare equal. A name that is a prefix of
// another sorts first, because its terminating 0 is the smallest byte.
int rt_texture_name_compare(const TreeNode* a, const TreeNode* b, void*) {
    const char* p = reinterpret_cast<const RtTexture*>(a)->name;
    const char* q = reinterpret_cast<const RtTexture*>(b)->name;
    for (;; ++p, ++q) {
        const auto x = static_cast<unsigned char>(ascii_lower(*p));
        const auto y = static_cast<unsigned char>(ascii_lower(*q));
        if (x != y) return x < y ? -1 : 1;
        if (!x) return 0;
    }
}

// Calls free_texture_node for every texture in the tree.
void rt_texture_tree_free(TreeNode** root) {
    tree_destroy(root, free_texture_node, nullptr);
}

// Colour and height textures differ only in how level 0 is filled and how coarser levels are
// reduced.
int rt_color_texture_get(RtTexture** out, const char* name, TreeNode** tree,
                         const RtSettings* job) {
    return texture_get(out, name, tree, job, rt_color_level0, rt_color_reduce);
}

int rt_height_texture_get(RtTexture** out, const char* name, TreeNode** tree,
                          const RtSettings* job) {
    return texture_get(out, name, tree, job, rt_height_level0, rt_height_reduce);
}

// Any read failure, or a read that yields no pixels, is reported as KV_BAD_ARG. The file pixels
// are freed once the levels are built, since the levels hold converted copies.
int rt_texture_load(RtTexture* texture, RtLevel0Fn level0, RtReduceFn reduce,
                    const RtSettings* job) {
    ImageInfo info;
    uint8_t* pixels = nullptr;
    if (img_read_file(texture->name, true, &info, &pixels) < 0 || !pixels) return KV_BAD_ARG;
    const int rc =
        rt_texture_build_levels(texture, info.width, info.height, pixels, level0, reduce, job);
    img_free_pixels(pixels);
    return rc;
}

int rt_texture_build_levels(RtTexture* texture, int32_t width, int32_t height,
                            const uint8_t* file_pixels, RtLevel0Fn level0, RtReduceFn reduce,
                            const RtSettings* job) {
    // Earlier levels are dropped first. A failure below then leaves the texture with no texels and
    // highest_level 0, which the samplers treat as an empty texture.
    img_free_pixels(texture->levels[0].texels);
    std::memset(texture->levels, 0, sizeof(texture->levels));
    texture->highest_level = 0;
    if (width <= 0 || height <= 0) return KV_BAD_ARG;

    // Sizes first, all in 64 bits, so nothing is allocated for a chain too
    // long or too large.
    RtTextureLevel sizes[kRtTextureMaxLevels] = {};
    int64_t offsets[kRtTextureMaxLevels] = {};
    int count = 0;
    int64_t total = 0;
    int32_t w = width, h = height;
    // Each step halves both sizes, rounding up (5 x 3 becomes 3 x 2), and records the level's
    // texel offset in the shared block. Counting is done in int64 and stops with KV_FAIL when
    // kRtTextureMaxLevels levels are exceeded or beyond 2^30 texels, that is, 4-byte texels
    // filling kMaxTextureBytes.
    for (;;) {
        if (count == kRtTextureMaxLevels) return KV_FAIL;
        sizes[count] = {w, h, nullptr};
        offsets[count] = total;
        total += rt_level_texel_count(w, h);
        if (total > kMaxTextureBytes / 4) return KV_FAIL;
        ++count;
        const int32_t nw = w / 2 + w % 2, nh = h / 2 + h % 2;
        if (nw == 1 && nh == 1) break;
        w = nw;
        h = nh;
    }
    // One zeroed block holds all levels back to back, which rt_texture_free relies on.
    auto* block = static_cast<uint8_t*>(rt_alloc_aligned(total * 4));
    if (!block) return KV_FAIL;
    std::memset(block, 0, static_cast<size_t>(total) * 4);
    for (int i = 0; i < count; ++i) {
        texture->levels[i] = sizes[i];
        texture->levels[i].texels = block + 4 * offsets[i];
    }
    texture->highest_level = count - 1;
    // Level 0 must be filled before the reductions, and each reduction reads the level made just
    // before it, so this order is required.
    level0(&texture->levels[0], file_pixels, job);
    for (int i = 1; i < count; ++i) reduce(&texture->levels[i], &texture->levels[i - 1]);
    return 0;
}

// File rows are w x 4 bytes, and file bytes 2, 1 and 0 become texel red, green and blue through
// the byte table. Each colour channel is dithered with a different arrangement of the same 16 x 16
// table, indexed by x and y modulo 16. Alpha is copied unconverted and undithered.
void rt_color_level0(RtTextureLevel* level0, const uint8_t* file_pixels, const RtSettings* job) {
    ByteTable t;
    byte_table(&t, job);
    const int32_t w = level0->width;
    for (int32_t y = 0; y < level0->height; ++y) {
        const uint8_t* src = file_pixels + static_cast<int64_t>(y) * w * 4;
        const int r = y % 16;
        for (int32_t x = 0; x < w; ++x, src += 4) {
            const int c = x % 16;
            uint8_t* d = texel(level0, x, y);
            d[0] = rt_dither_byte(t.v[src[2]], kRtDither[255 - 16 * r - c]);
            d[1] = rt_dither_byte(t.v[src[1]], kRtDither[16 * c + 15 - r]);
            d[2] = rt_dither_byte(t.v[src[0]], kRtDither[16 * r + c]);
            d[3] = src[3];
        }
    }
}

// Stores the luminance of the converted file colour in byte 0 and zeroes the other three bytes; no
// dither pattern is applied here.
void rt_height_level0(RtTextureLevel* level0, const uint8_t* file_pixels, const RtSettings* job) {
    ByteTable t;
    byte_table(&t, job);
    const int32_t w = level0->width;
    for (int32_t y = 0; y < level0->height; ++y) {
        const uint8_t* src = file_pixels + static_cast<int64_t>(y) * w * 4;
        for (int32_t x = 0; x < w; ++x, src += 4) {
            const float l = luminance(t.v[src[2]], t.v[src[1]], t.v[src[0]]);
            uint8_t* d = texel(level0, x, y);
            d[0] = rt_dither_byte(l, 0.0f);
            d[1] = d[2] = d[3] = 0;
        }
    }
}

// Each coarse texel averages the fine texels it covers, each weighted by its x share times its y
// share times its alpha. Colour is divided by the summed alpha so transparent texels do not darken
// it. Alpha is already an area mean, because the shares sum to 1, and is stored as is. Half an
// opaque red texel and half a transparent one give red 1 with alpha 0.5.
void rt_color_reduce(RtTextureLevel* coarse, const RtTextureLevel* fine) {
    for (int32_t y = 0; y < coarse->height; ++y) {
        const Cover cy = cover(y, coarse->height, fine->height);
        const int r = y % 16;
        for (int32_t x = 0; x < coarse->width; ++x) {
            const Cover cx = cover(x, coarse->width, fine->width);
            float sum[3] = {}, alpha = 0.0f;
            for (int j = 0; j < cy.count; ++j) {
                for (int i = 0; i < cx.count; ++i) {
                    const uint8_t* t = texel(fine, cx.first + i, cy.first + j);
                    const float a = cx.share[i] * cy.share[j] * static_cast<float>(t[3]) / 255.0f;
                    alpha += a;
                    for (int k = 0; k < 3; ++k) sum[k] += a * static_cast<float>(t[k]) / 255.0f;
                }
            }
            // When the covered texels are all but transparent, the colour is stored as black.
            const float inv = alpha > 1e-4f ? 1.0f / alpha : 0.0f;
            const int c = x % 16;
            uint8_t* d = texel(coarse, x, y);
            d[0] = rt_dither_byte(sum[0] * inv, kRtDither[255 - 16 * r - c]);
            d[1] = rt_dither_byte(sum[1] * inv, kRtDither[16 * c + 15 - r]);
            d[2] = rt_dither_byte(sum[2] * inv, kRtDither[16 * r + c]);
            d[3] = rt_dither_byte(alpha, kRtDither[16 * (15 - c) + r]);
        }
    }
}

// Area-weighted mean of the fine heights in byte 0, using the same cover shares as colour; alpha
// plays no part.
void rt_height_reduce(RtTextureLevel* coarse, const RtTextureLevel* fine) {
    for (int32_t y = 0; y < coarse->height; ++y) {
        const Cover cy = cover(y, coarse->height, fine->height);
        for (int32_t x = 0; x < coarse->width; ++x) {
            const Cover cx = cover(x, coarse->width, fine->width);
            float sum = 0.0f;
            for (int j = 0; j < cy.count; ++j)
                for (int i = 0; i < cx.count; ++i)
                    sum += cx.share[i] * cy.share[j] *
                           static_cast<float>(texel(fine, cx.first + i, cy.first + j)[0]);
            uint8_t* d = texel(coarse, x, y);
            d[0] = rt_dither_byte(sum / 255.0f, 0.0f);
            d[1] = d[2] = d[3] = 0;
        }
    }
}

// Outputs stay zero for a missing or unbuilt texture and for a non-finite coordinate. Level l is
// blended towards l + 1 by f while still premultiplied, then colour is divided by alpha. With
// alpha 0 the colour sums are already 0, so dividing by 1 keeps them 0.
void rt_texture_sample(float* r, float* g, float* b, float* a, const RtTexture* texture, float u,
                       float v, float du_dx, float dv_dx, float du_dy, float dv_dy, int clamp_u,
                       int clamp_v) {
    *r = *g = *b = *a = 0.0f;
    if (!texture || !texture->levels[0].texels || !prepare_coord(&u, clamp_u) ||
        !prepare_coord(&v, clamp_v))
        return;
    int l = 0;
    float f = 0.0f;
    choose_level(texture, du_dx, dv_dx, du_dy, dv_dy, &l, &f);
    float s[4];
    sample_level(&texture->levels[l], u, v, clamp_u, clamp_v, s);
    if (f > 0.0f && l < texture->highest_level) {
        float s1[4];
        sample_level(&texture->levels[l + 1], u, v, clamp_u, clamp_v, s1);
        for (int k = 0; k < 4; ++k) s[k] += f * (s1[k] - s[k]);
    }
    const float inv = s[3] > 0.0f ? 1.0f / s[3] : 1.0f;
    *r = s[0] * inv;
    *g = s[1] * inv;
    *b = s[2] * inv;
    *a = s[3];
}

// Uses the same level choice as rt_texture_sample, but the blend towards the next level is skipped
// for fractions of at most 1e-4. The result is zero for a missing or unbuilt texture and for a
// non-finite coordinate.
void rt_height_gradient(float* dh_du, float* dh_dv, const RtTexture* texture, float u, float v,
                        float du_dx, float dv_dx, float du_dy, float dv_dy, int clamp_u,
                        int clamp_v) {
    *dh_du = *dh_dv = 0.0f;
    if (!texture || !texture->levels[0].texels || !prepare_coord(&u, clamp_u) ||
        !prepare_coord(&v, clamp_v))
        return;
    int l = 0;
    float f = 0.0f;
    choose_level(texture, du_dx, dv_dx, du_dy, dv_dy, &l, &f);
    gradient_level(&texture->levels[l], u, v, clamp_u, clamp_v, dh_du, dh_dv);
    if (texture->highest_level > 0 && f > 1e-4f && l < texture->highest_level) {
        float gu = 0.0f, gv = 0.0f;
        gradient_level(&texture->levels[l + 1], u, v, clamp_u, clamp_v, &gu, &gv);
        *dh_du += f * (gu - *dh_du);
        *dh_dv += f * (gv - *dh_dv);
    }
}

// ---- environment -----------------------------------------------------------------------

void rt_environment_gradient(RtEnvironment* env, const float nadir[3], const float zenith[3],
                             const RtSettings* job) {
    // Both colours go to the working space first. Storing zenith minus nadir lets rt_sky_gradient
    // make each channel with one multiply-add.
    float n[3] = {nadir[0], nadir[1], nadir[2]};
    float z[3] = {zenith[0], zenith[1], zenith[2]};
    rt_color_to_working_space(&n[0], &n[1], &n[2], job);
    rt_color_to_working_space(&z[0], &z[1], &z[2], job);
    *env = RtEnvironment{};
    env->kind = kRtEnvironmentSky;
    for (int k = 0; k < 3; ++k) {
        env->nadir[k] = n[k];
        env->zenith_minus_nadir[k] = z[k] - n[k];
    }
}

// The environment starts as a sky with zero colours, so on any failure lookups return black. A
// texture already in color_tree (code 1) is reused. The texture stays in the tree;
// rt_environment_free releases only the distribution.
int rt_environment_image(RtEnvironment* env, const char* name, TreeNode** color_tree,
                         const RtSettings* job) {
    *env = RtEnvironment{};
    env->kind = kRtEnvironmentSky;  // black until the image is ready
    RtTexture* tex = nullptr;
    const int rc = rt_color_texture_get(&tex, name, color_tree, job);
    if (rc < 0) return rc;
    RtDistributionNode* tree = nullptr;
    float total = 0.0f;
    if (rt_distribution_build(&tree, &total, tex, rt_environment_weight, nullptr) < 0)
        return KV_FAIL;
    env->kind = kRtEnvironmentImage;
    env->texture = tex;
    env->distribution = tree;
    env->total = total;
    return 0;
}

// After freeing the distribution, every field is reset to its zero value.
void rt_environment_free(RtEnvironment* env) {
    if (!env) return;
    img_free_pixels(env->distribution);
    *env = RtEnvironment{};
}

// e runs from 0 straight down (nadir), through 0.5 at the horizon, to 1 straight up (zenith). For
// example, 45 degrees up gives atan2(1, 1) / pi + 0.5 = 0.75. The direction need not be unit
// length, and alpha is always 1.
void rt_sky_gradient(float out[4], const float direction[3], const RtEnvironment* env) {
    const float x = direction[0], y = direction[1], z = direction[2];
    const float e = std::atan2(z, std::sqrt(x * x + y * y)) / kPi + 0.5f;
    for (int k = 0; k < 3; ++k) out[k] = env->nadir[k] + env->zenith_minus_nadir[k] * e;
    out[3] = 1.0f;
}

// Latitude-longitude mapping: u follows the azimuth around z, with u = 0.5 along +x, and v follows
// the elevation, 0 down and 1 up. The footprint uses the derivatives of atan2: du = (x dy - y dx)
// / (2 pi rho^2) and dv = (rho dz - z drho) / (pi (z^2 + rho^2)), with drho = (x dx + y dy) / rho.
// Both axes wrap.
void rt_environment_map_color(float out[4], const float direction[3], const float d_dx[3],
                              const float d_dy[3], const RtEnvironment* env) {
    const float x = direction[0], y = direction[1], z = direction[2];
    const float rho2 = x * x + y * y, rho = std::sqrt(rho2);
    const float u = std::atan2(y, x) / (2.0f * kPi) + 0.5f;
    const float v = std::atan2(z, rho) / kPi + 0.5f;
    // The change of (u, v) along a direction derivative; straight up or
    // down u has no derivative and the footprint counts as 0 there.
    auto footprint = [&](const float* dw, float* du, float* dv) {
        *du = (x * dw[1] - y * dw[0]) / (2.0f * kPi * rho2);
        *dv = (dw[2] * rho - (x * dw[0] + y * dw[1]) * z / rho) / (kPi * (z * z + rho2));
        if (!std::isfinite(*du)) *du = 0.0f;
        if (!std::isfinite(*dv)) *dv = 0.0f;
    };
    float dudx, dvdx, dudy, dvdy;
    footprint(d_dx, &dudx, &dvdx);
    footprint(d_dy, &dudy, &dvdy);
    rt_texture_sample(&out[0], &out[1], &out[2], &out[3], env->texture, u, v, dudx, dvdx, dudy,
                      dvdy, 0, 0);
}

// An image row at elevation (v - 0.5) pi covers a solid angle proportional to the cosine of that
// elevation, which equals sin((1 - v) pi). This is 1 at the horizon row and falls to 0 at the
// poles; u is unused.
float rt_environment_weight(float, float v, void*) {
    return std::sin((1.0f - v) * kPi);
}

// Cell weight is luminance times alpha times weight at the cell centre; negative, NaN and infinite
// values count as 0. Each entry is the entry above plus the running sum of its row, so weights 3
// and 5 in a one-row image give row 1 = 0, 3, 8. The double table takes 8 x (w + 1) x (h + 1)
// bytes, capped at kMaxTextureBytes.
int rt_summed_weights(double** table, const RtTexture* texture, RtWeightFn weight, void* user) {
    *table = nullptr;
    const RtTextureLevel* l0 = &texture->levels[0];
    const int32_t w = l0->width, h = l0->height, tw = w + 1;
    const int64_t bytes = 8 * rt_level_texel_count(tw, h + 1);
    if (bytes > kMaxTextureBytes) return KV_FAIL;
    auto* t = static_cast<double*>(rt_alloc_aligned(bytes));
    if (!t) return KV_FAIL;
    for (int32_t x = 0; x <= w; ++x) t[rt_texel_offset(tw, x, 0)] = 0.0;
    for (int32_t y = 0; y < h; ++y) {
        const float v = (static_cast<float>(y) + 0.5f) / static_cast<float>(h);
        double row = 0.0;
        t[rt_texel_offset(tw, 0, y + 1)] = 0.0;
        for (int32_t x = 0; x < w; ++x) {
            const uint8_t* p = texel(l0, x, y);
            const float u = (static_cast<float>(x) + 0.5f) / static_cast<float>(w);
            float wt = luminance(p[0], p[1], p[2]) / 255.0f * static_cast<float>(p[3]) / 255.0f *
                       weight(u, v, user);
            if (!(wt > 0.0f) || std::isinf(wt)) wt = 0.0f;
            row += wt;
            t[rt_texel_offset(tw, x + 1, y + 1)] = t[rt_texel_offset(tw, x + 1, y)] + row;
        }
    }
    *table = t;
    return 0;
}

// Builds a k-d tree over the cells that splits each region at the median of its weight. A binary
// tree with one leaf per cell has cells - 1 inner nodes. With one cell or none, no tree is made,
// *tree stays null and 0 is returned.
int rt_distribution_tree(RtDistributionNode** tree, const double* table, int32_t width,
                         int32_t height) {
    *tree = nullptr;
    const int64_t cells = static_cast<int64_t>(width) * height;
    if (cells <= 1) return 0;
    const int64_t bytes = static_cast<int64_t>(sizeof(RtDistributionNode)) * (cells - 1);
    if (bytes > kMaxTextureBytes) return KV_FAIL;
    auto* nodes = static_cast<RtDistributionNode*>(rt_alloc_aligned(bytes));
    if (!nodes) return KV_FAIL;

    const int32_t tw = width + 1;
    // A region: cells [lo, hi) and fraction bracket per axis (0 x, 1 y),
    // its node's index in pre-order, and the axis its parent split.
    struct Region {
        int32_t lo[2], hi[2];
        float blo[2], bhi[2];
        int64_t node;
        int parent_axis;
    };
    // Regions still to split. Uneven weights make the tree deep, so the
    // walk keeps its own growing stack rather than recursing.
    Region* stack = static_cast<Region*>(std::malloc(sizeof(Region) * 64));
    size_t cap = 64, top = 0;
    if (!stack) {
        img_free_pixels(nodes);
        return KV_FAIL;
    }
    // The root region covers the whole image and the unit square of sample fractions; parent_axis
    // -1 marks it as the root.
    stack[top++] = Region{{0, 0}, {width, height}, {0.0f, 0.0f}, {1.0f, 1.0f}, 0, -1};
    while (top) {
        const Region g = stack[--top];
        const int64_t nx = g.hi[0] - g.lo[0], ny = g.hi[1] - g.lo[1];
        if (nx * ny <= 1) continue;
        int axis;
        // The root splits along y when there is more than one row. Below it, axes alternate,
        // except that an axis with a single cell is never split.
        if (g.parent_axis < 0)
            axis = ny > 1 ? 1 : 0;
        else {
            axis = 1 - g.parent_axis;
            if ((axis ? ny : nx) < 2) axis = g.parent_axis;
        }
        // Weight of the region's cells with axis coordinate below c.
        auto below = [&](int32_t c) {
            const int32_t x0 = g.lo[0], y0 = g.lo[1];
            const int32_t x1 = axis ? g.hi[0] : c, y1 = axis ? c : g.hi[1];
            return sat(table, tw, x1, y1) - sat(table, tw, x0, y1) - sat(table, tw, x1, y0) +
                   sat(table, tw, x0, y0);
        };
        const int32_t lo = g.lo[axis], hi = g.hi[axis];
        const double whole = below(hi);
        int32_t c;
        double e;
        if (!(whole > 0.0)) {
            // With no weight, the region is cut at its middle cell and its fraction bracket at its
            // midpoint.
            c = lo + (hi - lo) / 2;
            e = 0.5;
        } else {
            // Smallest c with at least half the weight below it, then the
            // nearer of c and c - 1 (a tie goes to the lower cell).
            const double half = 0.5 * whole;
            // The search runs over lo + 1 to hi - 1, so c always leaves at least one cell on each
            // side. Example, one row with weights 1, 1, 1, 5: half is 4 and no c below 3 reaches
            // it, so c = 3 and e = 3 / 8. Cell 3 then gets sample fractions from 0.375 to 1, which
            // is 5 / 8 of them.
            int32_t a = lo + 1, b = hi - 1;
            while (a < b) {
                const int32_t m = a + (b - a) / 2;
                if (below(m) >= half)
                    b = m;
                else
                    a = m + 1;
            }
            c = a;
            if (c - 1 > lo && std::abs(below(c - 1) - half) <= std::abs(below(c) - half)) --c;
            e = std::clamp(below(c) / whole, 0.0, 1.0);
        }
        // split maps the weight fraction into the region's bracket, so sample fractions below it
        // fall into the lower cells in proportion to their weight.
        const float split = g.blo[axis] + (g.bhi[axis] - g.blo[axis]) * static_cast<float>(e);
        const int64_t lower_cells = (c - lo) * (axis ? nx : ny);
        // Nodes are laid out in pre-order. The lower subtree (lower_cells cells, so lower_cells -
        // 1 nodes) follows at node + 1, and the upper one starts at node + lower_cells. link packs
        // that offset shifted left by one, with the axis in bit 0; rt_distribution_sample unpacks
        // it.
        nodes[g.node] = {split, c, static_cast<int32_t>((lower_cells << 1) | axis)};

        Region lower = g, upper = g;
        lower.hi[axis] = c;
        lower.bhi[axis] = split;
        lower.node = g.node + 1;
        lower.parent_axis = axis;
        upper.lo[axis] = c;
        upper.blo[axis] = split;
        upper.node = g.node + lower_cells;
        upper.parent_axis = axis;
        // Node indices are fixed above, so popping order does not change the layout. The stack
        // doubles when full; if growing fails, both blocks are freed and *tree stays null.
        if (top + 2 > cap) {
            auto* grown = static_cast<Region*>(std::realloc(stack, sizeof(Region) * cap * 2));
            if (!grown) {
                std::free(stack);
                img_free_pixels(nodes);
                return KV_FAIL;
            }
            stack = grown;
            cap *= 2;
        }
        stack[top++] = upper;
        stack[top++] = lower;
    }
    std::free(stack);
    *tree = nodes;
    return 0;
}

// The table is needed only to build the tree and is freed before returning. total is the whole
// image's weight, the table's last entry. On failure, total stays 0 and *tree stays null.
int rt_distribution_build(RtDistributionNode** tree, float* total, const RtTexture* texture,
                          RtWeightFn weight, void* user) {
    *tree = nullptr;
    *total = 0.0f;
    double* table = nullptr;
    if (rt_summed_weights(&table, texture, weight, user) < 0) return KV_FAIL;
    const int32_t w = texture->levels[0].width, h = texture->levels[0].height;
    const int rc = rt_distribution_tree(tree, table, w, h);
    if (rc == 0) *total = static_cast<float>(sat(table, w + 1, w, h));
    img_free_pixels(table);
    return rc;
}

void rt_distribution_sample(float* s, float* t, float u1, float u2, int32_t width, int32_t height,
                            const RtDistributionNode* tree) {
    float u[2] = {u1, u2};
    // Clamping to just below 1 keeps a sample of exactly 1 inside the last cell; NaN becomes 0.
    for (float& x : u) x = std::isnan(x) ? 0.0f : std::clamp(x, 0.0f, kOneMinusEpsilon);
    int32_t lo[2] = {0, 0}, hi[2] = {width, height};
    float blo[2] = {0.0f, 0.0f}, bhi[2] = {1.0f, 1.0f};
    int64_t i = 0;
    // At each node, the coordinate on the node's axis is compared with split. At or above it, the
    // upper cells and bracket are kept and the walk jumps link >> 1 nodes ahead; otherwise it
    // moves to the next node. The walk ends once a single cell remains.
    while (tree && static_cast<int64_t>(hi[0] - lo[0]) * (hi[1] - lo[1]) > 1) {
        const RtDistributionNode& n = tree[i];
        const int a = n.link & 1;
        if (n.split <= u[a]) {
            lo[a] = n.cell;
            blo[a] = n.split;
            i += n.link >> 1;
        } else {
            hi[a] = n.cell;
            bhi[a] = n.split;
            i += 1;
        }
    }
    float out[2];
    const int32_t size[2] = {width, height};
    // The sample's place inside the final bracket becomes its place inside the cell. With bracket
    // [0.375, 1) on cell 3 of 4, u1 = 0.8 gives q = 0.68 and s = (3 + 0.68) / 4 = 0.92. A zero
    // offset skips the division, which also avoids 0 / 0 on an empty bracket.
    for (int a = 0; a < 2; ++a) {
        const float d = u[a] - blo[a];
        const float q = d > 0.0f ? d / (bhi[a] - blo[a]) : d;
        out[a] = (static_cast<float>(lo[a]) + q) / static_cast<float>(size[a]);
    }
    *s = out[0];
    *t = out[1];
}
