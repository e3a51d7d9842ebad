// Camera, Halton sampling and the film of the ray tracer (see rt_film.h).
#include "raytracer/rt_film.h"

#include "foundation/degree_math.h"
#include "foundation/image_file.h"
#include "foundation/raytrace_records.h"
#include "foundation/return_codes.h"
#include "ogl2/view_transform.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace {

// The largest float: a primary ray has no far limit until a projection sets one.
constexpr float kLargest = std::numeric_limits<float>::max();
constexpr double kPi = 3.14159265358979323846;

float dot(const float* a, const float* b) {
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

// Narrows each coordinate of a Point3 to float.
void to_float(float* out, const Point3& p) {
    out[0] = static_cast<float>(p.x);
    out[1] = static_cast<float>(p.y);
    out[2] = static_cast<float>(p.z);
}

// What both camera kinds share: axes and pixel size from the view and the
// image size. -2 when the size or the window is unusable.
int camera_common(RtCamera* cam, const RtSettings* job) {
    *cam = RtCamera{};
    // Checked before the divisions below, so a width or height of 0 never divides.
    if (job->width <= 0 || job->height <= 0) return KV_BAD_ARG;
    const ViewTransform& vt = job->view;
    // Window units per pixel; a window from -2 to 2 over 800 pixels gives 0.005.
    const float pw = static_cast<float>((vt.x1 - vt.x0) / job->width);
    const float ph = static_cast<float>((vt.y1 - vt.y0) / job->height);
    // NaN or infinite extents and zero-sized windows are refused, because the film later divides
    // by these sizes.
    if (!std::isfinite(pw) || !std::isfinite(ph) || pw == 0.0f || ph == 0.0f) return KV_BAD_ARG;
    Point3 p;
    // Each ogl2 query overwrites p, so its result is copied out before the next call.
    ogl2_camera_eye_position(&vt, &p);
    to_float(cam->origin, p);
    ogl2_camera_view_direction(&vt, &p);
    to_float(cam->direction, p);
    ogl2_camera_right_axis(&vt, &p);
    to_float(cam->right, p);
    ogl2_camera_up_axis(&vt, &p);
    to_float(cam->up, p);
    cam->pixel_width = pw;
    cam->pixel_height = ph;
    return 0;
}

// The fields every primary ray starts with.
void ray_defaults(RtRay* r) {
    *r = RtRay{};
    r->max_distance = kLargest;
    // A primary ray starts at full weight in each channel.
    r->throughput[0] = r->throughput[1] = r->throughput[2] = 1.0f;
}

// The perspective ray through window point (x, y).
void perspective_ray(RtRay* r, float x, float y, const RtCamera* c) {
    ray_defaults(r);
    float d[3];
    // The unnormalised ray direction: window point (x, y) lies on the plane one unit along the
    // viewing direction, offset by x along right and y along up.
    for (int k = 0; k < 3; ++k) d[k] = c->direction[k] + x * c->right[k] + y * c->up[k];
    const float len = std::sqrt(dot(d, d));
    const float inv = 1.0f / len;
    float n[3];
    for (int k = 0; k < 3; ++k) {
        n[k] = d[k] * inv;
        // The origin moves along the unnormalised d, so near_distance scales the whole offset;
        // origin_dx and origin_dy are how far the origin moves for a one-pixel step.
        r->origin[k] = c->origin[k] + c->near_distance * d[k];
        r->direction[k] = n[k];
        r->origin_dx[k] = c->near_distance * c->pixel_width * c->right[k];
        r->origin_dy[k] = c->near_distance * c->pixel_height * c->up[k];
    }
    // The derivative of d / |d| along e is (e - (n . e) n) / |d|.
    float ex[3], ey[3];
    // ex and ey are the changes of d for a one-pixel step in x and in y.
    for (int k = 0; k < 3; ++k) {
        ex[k] = c->pixel_width * c->right[k];
        ey[k] = c->pixel_height * c->up[k];
    }
    const float nx = dot(n, ex), ny = dot(n, ey);
    for (int k = 0; k < 3; ++k) {
        r->direction_dx[k] = (ex[k] - nx * n[k]) * inv;
        r->direction_dy[k] = (ey[k] - ny * n[k]) * inv;
    }
}

// All rays share one direction, so direction_dx and direction_dy keep the zeros from ray_defaults;
// only the origin moves a pixel step per pixel.
void orthographic_ray(RtRay* r, float x, float y, const RtCamera* c) {
    ray_defaults(r);
    for (int k = 0; k < 3; ++k) {
        r->origin[k] = c->origin[k] + x * c->right[k] + y * c->up[k];
        r->direction[k] = c->direction[k];
        r->origin_dx[k] = c->pixel_width * c->right[k];
        r->origin_dy[k] = c->pixel_height * c->up[k];
    }
}

// The number of times base multiplies into 1 before reaching scale; for the exact powers used here
// it is the exponent, e.g. ilog(729, 3) = 6.
int ilog(int64_t scale, int base) {
    int e = 0;
    for (int64_t s = 1; s < scale; s *= base) ++e;
    return e;
}

// For example n = 804, base 2 gives 1024; n = 1 gives 1.
int64_t smallest_power_at_least(int64_t n, int base) {
    int64_t s = 1;
    while (s < n) s *= base;
    return s;
}

}  // namespace

// ---- camera ---------------------------------------------------------------------------

int rt_camera_setup_perspective(RtCamera* camera, const RtSettings* job) {
    // The camera is zeroed, so a caller that ignores the -2 finds null generate and project
    // pointers, not stale ones.
    if (job->view.kind == kViewOrthographic) {
        *camera = RtCamera{};
        return KV_BAD_ARG;
    }
    // camera_common zeroes the camera before its own checks, so a failure leaves it zeroed here
    // too.
    const int rc = camera_common(camera, job);
    if (rc < 0) return rc;
    camera->near_distance = static_cast<float>(job->view.near_depth);
    camera->generate = rt_perspective_rays;
    camera->project = rt_perspective_project;
    return 0;
}

int rt_camera_setup_orthographic(RtCamera* camera, const RtSettings* job) {
    if (job->view.kind != kViewOrthographic) {
        *camera = RtCamera{};
        return KV_BAD_ARG;
    }
    const int rc = camera_common(camera, job);
    if (rc < 0) return rc;
    // Rays start on the near plane, where the 3D view's picture starts.
    const auto offset = static_cast<float>(job->view.near_depth);
    // The origin moves along the unit viewing direction by near_depth.
    for (int k = 0; k < 3; ++k) camera->origin[k] += offset * camera->direction[k];
    camera->generate = rt_orthographic_rays;
    camera->project = rt_orthographic_project;
    return 0;
}

int rt_perspective_rays(RtRay* rays, const RtSample* samples, int32_t count,
                        const RtCamera* camera) {
    // One ray per sample, written at the same index; the result is always 0.
    for (int32_t i = 0; i < count; ++i)
        perspective_ray(&rays[i], samples[i].x, samples[i].y, camera);
    return 0;
}

int rt_orthographic_rays(RtRay* rays, const RtSample* samples, int32_t count,
                         const RtCamera* camera) {
    for (int32_t i = 0; i < count; ++i)
        orthographic_ray(&rays[i], samples[i].x, samples[i].y, camera);
    return 0;
}

int rt_perspective_project(RtRay* ray, float window[2], const float point[3],
                           const RtCamera* camera) {
    float q[3];
    for (int k = 0; k < 3; ++k) q[k] = point[k] - camera->origin[k];
    // Depth along the viewing direction; dividing the right and up components by it inverts d =
    // direction + x right + y up. A point 4 ahead and 2 to the right gives window (0.5, 0).
    const float depth = dot(q, camera->direction);
    // Written as a negation so NaN is also refused; a depth of 0 would divide by zero.
    if (!(depth > 0.0f)) return 1;
    window[0] = dot(q, camera->right) / depth;
    window[1] = dot(q, camera->up) / depth;
    perspective_ray(ray, window[0], window[1], camera);
    float rest[3];
    for (int k = 0; k < 3; ++k) rest[k] = point[k] - ray->origin[k];
    // The ray starts on the near plane, not at the eye, so its limit is measured from that start
    // to the point.
    ray->max_distance = std::sqrt(dot(rest, rest));
    return 0;
}

int rt_orthographic_project(RtRay* ray, float window[2], const float point[3],
                            const RtCamera* camera) {
    float q[3];
    for (int k = 0; k < 3; ++k) q[k] = point[k] - camera->origin[k];
    const float depth = dot(q, camera->direction);
    // Depth 0 is accepted because nothing divides by it; points behind the shifted origin are
    // refused.
    if (!(depth >= 0.0f)) return 1;
    window[0] = dot(q, camera->right);
    window[1] = dot(q, camera->up);
    orthographic_ray(ray, window[0], window[1], camera);
    ray->max_distance = depth;
    return 0;
}

// ---- Halton sampling ---------------------------------------------------------------------

void rt_halton_init(RtHaltonSampler* sampler, int32_t width, int32_t height) {
    *sampler = RtHaltonSampler{};
    // Film sizes arrive enlarged by 4; for 800 x 600 that is 804 x 604, giving scale2 1024
    // (exponent 10) and scale3 729 (exponent 6).
    const int64_t s2 = smallest_power_at_least(std::max<int32_t>(width, 1), 2);
    const int64_t s3 = smallest_power_at_least(std::max<int32_t>(height, 1), 3);
    sampler->scale2 = static_cast<int32_t>(s2);
    sampler->exponent2 = ilog(s2, 2);
    sampler->scale3 = static_cast<int32_t>(s3);
    sampler->exponent3 = ilog(s3, 3);
    // s x scale2 + t x scale3 = 1, so t is scale3's inverse modulo scale2
    // and s is scale2's inverse modulo scale3.
    int s = 0, t = 0;
    // Powers of 2 and 3 are coprime, so the gcd is 1 and its coefficients are inverses.
    math_ext_gcd(sampler->scale2, sampler->scale3, &s, &t);
    // C++ keeps the sign of % for negative operands, so adding the modulus brings the result into
    // 0..scale2-1. With scales 4 and 3 and coefficients s = 1, t = -1, inverse2 is 3 (3 x 3 = 9,
    // which is 1 mod 4).
    sampler->inverse2 = ((t % sampler->scale2) + sampler->scale2) % sampler->scale2;
    sampler->inverse3 = ((s % sampler->scale3) + sampler->scale3) % sampler->scale3;
    sampler->stride = s2 * s3;
}

// The lowest exponent2 base-2 digits of an index fix its column, and the lowest exponent3 base-3
// digits fix its row. a and b are those required residues, and the Chinese remainder theorem joins
// them. With scales 4 and 3, column 1 and row 2 give a = 2 and b = 2; base is 6 + 8 = 14, and 14
// mod 12 is index 2.
uint64_t rt_halton_index(int32_t column, int32_t row, int64_t pass,
                         const RtHaltonSampler* sampler) {
    const auto s2 = static_cast<uint64_t>(sampler->scale2);
    const auto s3 = static_cast<uint64_t>(sampler->scale3);
    const uint64_t a =
        rt_inverse_radical_inverse(static_cast<uint64_t>(column), 2, sampler->exponent2);
    const uint64_t b =
        rt_inverse_radical_inverse(static_cast<uint64_t>(row), 3, sampler->exponent3);
    // Reduced per factor first, so no product leaves 64 bits; the sum is
    // the same residue modulo the stride.
    const uint64_t base = (a * static_cast<uint64_t>(sampler->inverse2) % s2) * s3 +
                          (b * static_cast<uint64_t>(sampler->inverse3) % s3) * s2;
    const auto stride = static_cast<uint64_t>(sampler->stride);
    // Adding whole strides keeps both residues, so pass p lands in the same pixel; pass must be at
    // least 1.
    return base % stride + static_cast<uint64_t>(pass - 1) * stride;
}

// Index 6 in base 2 is 110; its reversed digits are 011, and 3 / 8 gives 0.375. Index 0 gives 0.
float rt_radical_inverse(uint64_t index, int base) {
    const auto b = static_cast<uint64_t>(base);
    uint64_t reversed = 0, denominator = 1;
    while (index) {
        const uint64_t next = index / b;
        reversed = reversed * b + (index - next * b);
        denominator *= b;
        index = next;
    }
    const double v = static_cast<double>(reversed) / static_cast<double>(denominator);
    // Rounding to float must not reach 1.
    return std::min(static_cast<float>(v), 0x1.fffffep-1f);
}

// Digits of value beyond `digits` are dropped. Value 1 in base 2 with 2 digits gives 2, the index
// whose radical inverse is 0.25.
uint64_t rt_inverse_radical_inverse(uint64_t value, int base, int digits) {
    const auto b = static_cast<uint64_t>(base);
    uint64_t index = 0;
    for (int i = 0; i < digits; ++i) {
        const uint64_t next = value / b;
        index = index * b + (value - next * b);
        value = next;
    }
    return index;
}

// ---- film ------------------------------------------------------------------------------

void rt_lanczos_table(float table[kRtFilterTableSize]) {
    table[0] = 1.0f;
    // The product sinc(x) sinc(x / 2) at x = i / 15; at i = 30, x is 2, and the sine is zero only
    // up to rounding.
    for (int i = 1; i <= 30; ++i) {
        const double a = i / 15.0 * kPi;
        table[i] = static_cast<float>((std::sin(a) / a) * (std::sin(a / 2) / (a / 2)));
    }
    // A padding entry: when 15 d rounds up to 30 just below d = 2, the interpolation reads
    // table[31] and stays in the table.
    table[31] = 0.0f;
}

float rt_filter_weight(const float table[kRtFilterTableSize], float d) {
    d = std::abs(d);
    // NaN fails d < 2 and is not 2, so it weighs 0.
    if (!(d < 2.0f)) return d == 2.0f ? table[30] : 0.0f;
    const float p = 15.0f * d;
    // For d = 0.5, p = 7.5, and the result lies halfway between table[7] and table[8].
    const int i = static_cast<int>(p);
    return table[i] + (p - static_cast<float>(i)) * (table[i + 1] - table[i]);
}

int rt_film_init(RtFilm* film, int /*kind*/, RtSettings* job, TreeNode** color_tree) {
    *film = RtFilm{};
    const int32_t w = job->width, h = job->height;
    if (w <= 0 || h <= 0) return KV_BAD_ARG;
    const ViewTransform& vt = job->view;
    const float pw = static_cast<float>((vt.x1 - vt.x0) / w);
    const float ph = static_cast<float>((vt.y1 - vt.y0) / h);
    if (!std::isfinite(pw) || !std::isfinite(ph) || pw == 0.0f || ph == 0.0f) return KV_BAD_ARG;
    // Refused when img_size_ok rejects the size; that case returns -1, not -2.
    if (!img_size_ok(w, h)) return KV_FAIL;

    film->generate = rt_film_generate;
    film->accumulate = rt_film_accumulate;
    film->resolve = rt_film_resolve;
    // The sampler covers the film plus a two-pixel margin on every side, so edge pixels get the
    // full filter support.
    rt_halton_init(&film->sampler, w + 4, h + 4);
    rt_lanczos_table(film->filter);
    film->width = w;
    film->height = h;
    film->x0 = static_cast<float>(vt.x0);
    film->y0 = static_cast<float>(vt.y0);
    film->pixel_width = pw;
    film->pixel_height = ph;
    // Stored inverses let accumulate multiply instead of divide.
    film->inv_pixel_width = 1.0f / pw;
    film->inv_pixel_height = 1.0f / ph;

    film->backdrop_kind = job->backdrop_kind;
    if (film->backdrop_kind == 1) {
        for (int i = 0; i < 4; ++i) {
            float* c = film->backdrop[i];
            std::memcpy(c, job->backdrop_colours[i], sizeof(float) * 4);
            // All four channels are copied, but only red, green and blue pass through the
            // working-space conversion.
            rt_color_to_working_space(&c[0], &c[1], &c[2], job);
        }
    } else if (film->backdrop_kind == 2) {
        RtTexture* tex = nullptr;
        // The job's kind is reset as well, so everything reading the settings sees no backdrop.
        if (rt_color_texture_get(&tex, job->backdrop_image, color_tree, job) < 0) {
            // Without its image the backdrop is gone: misses show the
            // environment.
            job->backdrop_kind = 0;
            film->backdrop_kind = 0;
        } else {
            film->backdrop_texture = tex;
        }
    }

    // The count is formed in 64 bits before the byte sizes: 16 bytes hold four floats for a pixel,
    // and 4 bytes hold one weight.
    const int64_t n = static_cast<int64_t>(w) * h;
    film->accumulation = static_cast<float*>(rt_alloc_aligned(n * 16));
    film->weights = static_cast<float*>(rt_alloc_aligned(n * 4));
    film->output = static_cast<float*>(rt_alloc_aligned(n * 16));
    if (!film->accumulation || !film->weights || !film->output) {
        // Whatever was allocated is freed, and the film is zeroed.
        rt_film_free(film);
        return KV_FAIL;
    }
    std::memset(film->accumulation, 0, static_cast<size_t>(n) * 16);
    std::memset(film->weights, 0, static_cast<size_t>(n) * 4);
    std::memset(film->output, 0, static_cast<size_t>(n) * 16);
    return 0;
}

void rt_film_free(RtFilm* film) {
    // A null film is ignored.
    if (!film) return;
    img_free_pixels(film->accumulation);
    img_free_pixels(film->weights);
    img_free_pixels(film->output);
    *film = RtFilm{};
}

int rt_film_generate(RtSample** block, int32_t count, uint64_t first, const RtFilm* film) {
    *block = nullptr;
    if (count <= 0) return KV_FAIL;
    // 32 bytes per sample, matching the RtSample size assertion.
    auto* out = static_cast<RtSample*>(rt_alloc_aligned(static_cast<int64_t>(count) * 32));
    if (!out) return KV_FAIL;
    const auto e = static_cast<uint64_t>(film->width) + 4;
    const auto f = static_cast<uint64_t>(film->height) + 4;
    const RtHaltonSampler& hs = film->sampler;
    const auto scale2 = static_cast<float>(hs.scale2), scale3 = static_cast<float>(hs.scale3);
    for (int32_t i = 0; i < count; ++i) {
        const uint64_t s = first + static_cast<uint64_t>(i);
        // Sequence number s walks the enlarged film column-fastest, then row, then pass. For 800 x
        // 600 (e = 804, f = 604), s = 804 x 604 + 805 is pass 2, q = 1, column 1, so row 602.
        const auto c = static_cast<int32_t>(s % e);
        const auto q = static_cast<int32_t>((s / e) % f);
        const auto pass = static_cast<int64_t>(s / (e * f)) + 1;
        // Each pass fills the picture from the top row down.
        const int32_t r = film->height + 3 - q;
        const uint64_t index = rt_halton_index(c, r, pass, &hs);
        // The radical inverse times scale2 lands in [c, c + 1); subtracting 2 removes the margin,
        // so fx covers -2 up to W + 2 in pixel units.
        const float fx = rt_radical_inverse(index, 2) * scale2 - 2.0f;
        const float fy = rt_radical_inverse(index, 3) * scale3 - 2.0f;
        RtSample& smp = out[i];
        smp.x = fx * film->pixel_width + film->x0;
        smp.y = fy * film->pixel_height + film->y0;
        // The index goes into red and green until the trace overwrites them with colour.
        rt_sample_set_index(&smp, index);
        smp.blue = 0.0f;
        smp.alpha = 0.0f;
        smp.weight = 1.0f;
        smp.reserved = 0.0f;
    }
    *block = out;
    return 0;
}

int rt_film_accumulate(const RtSample* block, int32_t count, RtFilm* film) {
    const int32_t w = film->width, h = film->height;
    if (!film->accumulation) return 0;
    for (int32_t i = 0; i < count; ++i) {
        const RtSample& s = block[i];
        // Back from window units to film pixel units.
        const float fx = (s.x - film->x0) * film->inv_pixel_width;
        const float fy = (s.y - film->y0) * film->inv_pixel_height;
        // Samples lie within the two-pixel margin; anything else (or not a
        // number) reaches no pixel.
        if (!(fx > -3.0f && fx < static_cast<float>(w) + 3.0f && fy > -3.0f &&
              fy < static_cast<float>(h) + 3.0f))
            continue;
        // Truncation spans every pixel whose centre lies within 2. For fy = 10.2 that is rows 8 to
        // 11; rows 7 and 12 have centres more than 2 away. A sample below the film yields j1 < j0
        // and touches nothing.
        const auto j0 = static_cast<int32_t>(std::max(0.0f, fy - 1.5f));
        const auto j1 = static_cast<int32_t>(std::min(static_cast<float>(h - 1), fy + 1.5f));
        const auto k0 = static_cast<int32_t>(std::max(0.0f, fx - 1.5f));
        const auto k1 = static_cast<int32_t>(std::min(static_cast<float>(w - 1), fx + 1.5f));
        float wx[4] = {}, wy[4] = {};
        // k - k0 < 4 keeps the index inside the four-entry weight arrays.
        for (int32_t k = k0; k <= k1 && k - k0 < 4; ++k)
            wx[k - k0] = rt_filter_weight(film->filter, static_cast<float>(k) + 0.5f - fx);
        for (int32_t j = j0; j <= j1 && j - j0 < 4; ++j)
            wy[j - j0] = rt_filter_weight(film->filter, static_cast<float>(j) + 0.5f - fy);
        // Colour is premultiplied by alpha, so uncovered samples add no colour.
        const float ar = s.alpha * s.red, ag = s.alpha * s.green, ab = s.alpha * s.blue;
        for (int32_t j = j0; j <= j1 && j - j0 < 4; ++j) {
            for (int32_t k = k0; k <= k1 && k - k0 < 4; ++k) {
                const float v = wy[j - j0] * wx[k - k0];
                const int64_t p = static_cast<int64_t>(j) * w + k;
                float* acc = film->accumulation + 4 * p;
                acc[0] += ar * v;
                acc[1] += ag * v;
                acc[2] += ab * v;
                acc[3] += s.alpha * v;
                // Weights carry no alpha, so weights against the alpha sum give the filtered
                // coverage.
                film->weights[p] += s.weight * v;
            }
        }
    }
    return 0;
}

int rt_film_resolve(float** out, int32_t* width, int32_t* height, int32_t* stride, RtFilm* film) {
    if (!film->output) return KV_BAD_ARG;
    const int32_t w = film->width, h = film->height;
    for (int32_t j = 0; j < h; ++j) {
        for (int32_t k = 0; k < w; ++k) {
            const int64_t p = static_cast<int64_t>(j) * w + k;
            const float* acc = film->accumulation + 4 * p;
            float* o = film->output + 4 * p;
            const float a = acc[3];
            // Dividing the premultiplied sum by the alpha sum yields the filtered colour;
            // near-zero coverage gives black.
            const float inv_a = a > 1e-4f ? 1.0f / a : 0.0f;
            float col[3];
            for (int c = 0; c < 3; ++c) col[c] = std::max(acc[c], 0.0f) * inv_a;
            const float wt = film->weights[p];
            // Negative Lanczos lobes can make the sums negative, so coverage is clamped at 0.
            float alpha = std::max(a * (std::abs(wt) > 1e-4f ? 1.0f / wt : 0.0f), 0.0f);
            if (alpha < 0.9995f) {
                // u and v are pixel centres in 0..1, with v = 0 at the bottom row.
                const float u = (static_cast<float>(k) + 0.5f) / static_cast<float>(w);
                const float v = (static_cast<float>(j) + 0.5f) / static_cast<float>(h);
                float bd[4] = {0.0f, 0.0f, 0.0f, 0.0f};
                if (film->backdrop_kind == 1) {
                    const float(*c)[4] = film->backdrop;
                    for (int i = 0; i < 4; ++i) {
                        // Bilinear interpolation between the corners: bottom-left to bottom-right
                        // along u for the lower edge, top-left to top-right for the upper, then
                        // between them along v.
                        const float lower = c[0][i] + (c[1][i] - c[0][i]) * u;
                        const float upper = c[3][i] + (c[2][i] - c[3][i]) * u;
                        bd[i] = lower + (upper - lower) * v;
                    }
                } else if (film->backdrop_kind == 2 && film->backdrop_texture) {
                    // Sampled at the pixel centre, with a footprint of one pixel in u and in v.
                    rt_texture_sample(&bd[0], &bd[1], &bd[2], &bd[3], film->backdrop_texture, u, v,
                                      1.0f / static_cast<float>(w), 0.0f, 0.0f,
                                      1.0f / static_cast<float>(h), 1, 1);
                }
                // The picture is laid over the backdrop. With alpha 0.25, colour 1, backdrop 0.2
                // and backdrop alpha 1, this gives 0.4 and alpha 1.
                for (int c = 0; c < 3; ++c) col[c] = col[c] * alpha + (1.0f - alpha) * bd[c];
                alpha = 1.0f - (1.0f - bd[3]) * (1.0f - alpha);
            } else {
                // Nearly full coverage snaps to opaque, and the colour stays unblended.
                alpha = 1.0f;
            }
            o[0] = col[0];
            o[1] = col[1];
            o[2] = col[2];
            o[3] = alpha;
        }
    }
    *out = film->output;
    *width = w;
    *height = h;
    *stride = w;
    return 0;
}
