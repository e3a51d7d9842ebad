#include "raytracer/rt_traverse.h"

#include <algorithm>
#include <atomic>
#include <cfloat>
#include <cmath>
#include <cstddef>
#include <type_traits>

#if defined(__SSE2__)
#include <emmintrin.h>
#include <xmmintrin.h>
#endif
#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#endif

namespace {

// 4: the wide walk takes its four-lane form even where AVX2 is there; 8:
// at most eight lanes even where AVX-512 is there.
std::atomic<int> g_wide_lanes_forced{0};

// 2^-21: the relative widening of the box slabs, and 2^-23 for offsets.
constexpr float kWiden = 0x1p-21f;
constexpr float kOffsetScale = 3.0f * 0x1p-23f;
// Doubling an offset more often than this means the surface cannot be left
// (a degenerate triangle whose normal is almost zero).
constexpr int kMaxOffsetDoublings = 64;

// The ray prepared for the two-box test of a node. Per axis the four box
// values (min left, min right, max left, max right) are put in near-far
// order and scaled so that one maximum over the axes gives the entry
// distances of both children and the negated exit distances.
struct BoxRay {
    float origin[3];
    float scale[3][4];  // near inverse (twice), negated far inverse (twice)
    bool swap[3];       // the direction is negative: max planes are near
};

float dot3(const float a[3], const float b[3]) {
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

#if defined(__SSE2__)
// The ray set-up of the box tests in vectors, the same numbers as the
// scalar set-up below with 1 / d the signed infinity for a zero component:
// per axis (lanes 0 to 2) the origin, the near inverse and the far inverse, and
// the sign bits of the inverse (1: the direction is negative).
struct BoxInverse {
    __m128 origin;
    __m128 near_inv;
    __m128 far_inv;
    int sign;
};

[[gnu::always_inline]] inline BoxInverse box_inverse(const RtRay* ray) {
    const float* d = ray->direction;
    int dom = 0;
    for (int a = 1; a < 3; ++a)
        if (std::fabs(d[a]) > std::fabs(d[dom])) dom = a;
    const __m128 one = _mm_set1_ps(1.0f);
    const __m128 widen = _mm_set1_ps(kWiden);
    const __m128 abs_mask = _mm_castsi128_ps(_mm_set1_epi32(0x7fffffff));
    const __m128 dv = _mm_setr_ps(d[0], d[1], d[2], 1.0f);
    const __m128 dd = _mm_set1_ps(d[dom]);
    const __m128 inv = _mm_div_ps(one, dv);
    // Both widenings take the margin of the unwidened inverse: for the far
    // one that is at least the margin of the narrowed near inverse, so the
    // far slab is no narrower, and it does not wait on the near inverse
    // (every ray's walk starts at the end of this chain).
    const __m128 margin =
        _mm_mul_ps(_mm_add_ps(_mm_and_ps(_mm_mul_ps(inv, dd), abs_mask), one), widen);
    // max(0, x) as std::max(0, x): zero for a NaN.
    const __m128 near_inv = _mm_mul_ps(inv, _mm_max_ps(_mm_sub_ps(one, margin), _mm_setzero_ps()));
    const __m128 far_inv = _mm_mul_ps(inv, _mm_add_ps(one, margin));
    // Only the finite inverses of the other axes are widened.
    alignas(16) static const int32_t kDomLane[3][4] = {{-1, 0, 0, 0}, {0, -1, 0, 0}, {0, 0, -1, 0}};
    const __m128 keep = _mm_or_ps(_mm_load_ps(reinterpret_cast<const float*>(kDomLane[dom])),
                                  _mm_cmpnlt_ps(_mm_and_ps(inv, abs_mask), _mm_set1_ps(INFINITY)));
    return BoxInverse{_mm_setr_ps(ray->origin[0], ray->origin[1], ray->origin[2], 0.0f),
                      _mm_or_ps(_mm_and_ps(keep, inv), _mm_andnot_ps(keep, near_inv)),
                      _mm_or_ps(_mm_and_ps(keep, inv), _mm_andnot_ps(keep, far_inv)),
                      _mm_movemask_ps(inv)};
}

void box_ray_setup(BoxRay* br, const RtRay* ray) {
    const BoxInverse b = box_inverse(ray);
    alignas(16) float n[4], f[4];
    _mm_store_ps(n, b.near_inv);
    _mm_store_ps(f, b.far_inv);
    for (int a = 0; a < 3; ++a) {
        br->origin[a] = ray->origin[a];
        br->swap[a] = (b.sign >> a) & 1;
        br->scale[a][0] = br->scale[a][1] = n[a];
        br->scale[a][2] = br->scale[a][3] = -f[a];
    }
}
#else
void box_ray_setup(BoxRay* br, const RtRay* ray) {
    const float* d = ray->direction;
    float inv[3], near_inv[3], far_inv[3];
    for (int a = 0; a < 3; ++a) {
        inv[a] = d[a] == 0.0f ? std::copysign(INFINITY, d[a]) : 1.0f / d[a];
        near_inv[a] = inv[a];
        far_inv[a] = inv[a];
    }
    int dom = 0;
    for (int a = 1; a < 3; ++a)
        if (std::fabs(d[a]) > std::fabs(d[dom])) dom = a;
    // Widen the slabs of the other axes so that rounding never loses a box
    // that the exact ray enters; both by the margin of the unwidened
    // inverse, as above.
    for (int a = 0; a < 3; ++a) {
        if (a == dom || !std::isfinite(inv[a])) continue;
        const float margin = (std::fabs(inv[a] * d[dom]) + 1.0f) * kWiden;
        near_inv[a] = inv[a] * std::max(0.0f, 1.0f - margin);
        far_inv[a] = inv[a] * (1.0f + margin);
    }
    for (int a = 0; a < 3; ++a) {
        br->origin[a] = ray->origin[a];
        br->swap[a] = std::signbit(inv[a]);
        br->scale[a][0] = br->scale[a][1] = near_inv[a];
        br->scale[a][2] = br->scale[a][3] = -far_inv[a];
    }
}
#endif

// Entry distances of both children; a child is entered when its entry is
// at most its exit. A NaN (a plane through the origin of an axis-parallel
// ray) never replaces a bound.
inline void box_test(const BvhNodeFloat& node, const BoxRay& br, float max_distance, float* entry_l,
                     float* entry_r, bool* hit_l, bool* hit_r) {
#if defined(__SSE2__)
    __m128 acc = _mm_setr_ps(0.0f, 0.0f, -max_distance, -max_distance);
    for (int a = 0; a < 3; ++a) {
        __m128 b = _mm_loadu_ps(node.box[a]);
        if (br.swap[a]) b = _mm_shuffle_ps(b, b, _MM_SHUFFLE(1, 0, 3, 2));
        const __m128 t =
            _mm_mul_ps(_mm_sub_ps(b, _mm_set1_ps(br.origin[a])), _mm_loadu_ps(br.scale[a]));
        acc = _mm_max_ps(t, acc);  // the second operand wins over a NaN
    }
    alignas(16) float v[4];
    _mm_store_ps(v, acc);
#else
    float v[4] = {0.0f, 0.0f, -max_distance, -max_distance};
    for (int a = 0; a < 3; ++a) {
        const float* b = node.box[a];
        const float o = br.origin[a];
        const int s = br.swap[a] ? 2 : 0;
        const float t[4] = {(b[s] - o) * br.scale[a][0], (b[s + 1] - o) * br.scale[a][1],
                            (b[2 - s] - o) * br.scale[a][2], (b[3 - s] - o) * br.scale[a][3]};
        for (int k = 0; k < 4; ++k)
            if (t[k] > v[k]) v[k] = t[k];
    }
#endif
    *entry_l = v[0];
    *entry_r = v[1];
    *hit_l = v[0] + v[2] <= 0.0f;
    *hit_r = v[1] + v[3] <= 0.0f;
}

// The ignore rule: the first triangle of the ignored part met with a
// normal on the ignored side is skipped, once.
inline bool ignored(bool* active, const RtRay* ray, const RtTriangleInfo& info) {
    if (!*active || info.part != ray->ignore_part) return false;
    if (dot3(info.normal, ray->direction) * ray->ignore_cosine > 0.0f) return false;
    *active = false;
    return true;
}

inline void prefetch_child(int32_t link, const BvhNodeFloat* nodes, const RtTriangle* tris) {
    const void* at =
        link > 0 ? static_cast<const void*>(&nodes[link]) : static_cast<const void*>(&tris[-link]);
    _mm_prefetch(static_cast<const char*>(at), _MM_HINT_T0);
}

bool is_plane(const RtScene* scene, int primitive) {
    return scene->plane_slot != 0 && primitive == scene->plane_slot;
}

// The ray frame as offsets of the permuted rows inside a triangle record.
struct RowFrame {
    int rx, ry, rz;  // 4 × kx, 4 × ky, 4 × kz
    float ox, oy, oz;
    float sx, sy, sz;
};

RowFrame row_frame(const RtRayFrame* f) {
    return RowFrame{
        4 * f->kx, 4 * f->ky, 4 * f->kz, f->origin[f->kx], f->origin[f->ky], f->origin[f->kz],
        f->sx,     f->sy,     f->sz};
}

// The axes of a ray's frame: z along the direction's largest component,
// x and y the two after it in cyclic order.
struct RayAxes {
    int x, y, z;
};
inline RayAxes ray_axes(const float* d) {
    const float ax = std::fabs(d[0]), ay = std::fabs(d[1]), az = std::fabs(d[2]);
    if (ax >= ay && ax >= az) return {1, 2, 0};
    if (ay > ax && ay >= az) return {2, 0, 1};
    return {0, 1, 2};
}

// The row frame of a ray straight from it: the numbers of rt_ray_frame,
// with its three divisions in one.
[[gnu::always_inline]] inline RowFrame ray_row_frame(const RtRay* ray) {
#if defined(__SSE2__)
    const float* d = ray->direction;
    const RayAxes k = ray_axes(d);
    const int kx = k.x, ky = k.y, kz = k.z;
    alignas(16) float q[4];
    _mm_store_ps(q, _mm_div_ps(_mm_setr_ps(-d[kx], -d[ky], 1.0f, 1.0f), _mm_set1_ps(d[kz])));
    const float* o = ray->origin;
    return RowFrame{4 * kx, 4 * ky, 4 * kz, o[kx], o[ky], o[kz], q[0], q[1], q[2]};
#else
    RtRayFrame frame;
    rt_ray_frame(&frame, ray);
    return row_frame(&frame);
#endif
}

// The watertight test: every walk and every single test goes through here,
// so that all of them give the same numbers for the same triangle.
inline int triangle_test(float* t, float weights[3], const RtTriangle* tri, const RowFrame& f) {
    const float* rx = tri->x + f.rx;
    const float* ry = tri->x + f.ry;
    const float* rz = tri->x + f.rz;
    const float az = rz[0] - f.oz, bz = rz[1] - f.oz, cz = rz[2] - f.oz;
    const float ax = (rx[0] - f.ox) + f.sx * az, ay = (ry[0] - f.oy) + f.sy * az;
    const float bx = (rx[1] - f.ox) + f.sx * bz, by = (ry[1] - f.oy) + f.sy * bz;
    const float cx = (rx[2] - f.ox) + f.sx * cz, cy = (ry[2] - f.oy) + f.sy * cz;
    const float u = cx * by - cy * bx;
    const float v = ax * cy - ay * cx;
    const float w = bx * ay - by * ax;
    if ((u < 0.0f || v < 0.0f || w < 0.0f) && (u > 0.0f || v > 0.0f || w > 0.0f)) return 0;
    const float det = u + v + w;
    if (det == 0.0f) return 0;
    const float T = (u * az + v * bz + w * cz) * f.sz;
    if (!(T * det >= 0.0f)) return 0;
    const float inv = 1.0f / det;
    *t = T * inv;
    weights[0] = u * inv;
    weights[1] = v * inv;
    weights[2] = w * inv;
    return 1;
}

#if defined(__SSE2__)

// Fetches a wide node's child into the cache: the seven lines of a node
// (its boxes and links, not the count), or the lines of a leaf's first two
// triangles (96 bytes from anywhere in a line). Without a branch, which
// would guess wrong on every few children: the address is selected, and
// for a leaf the node's further lines fall on its last triangle line.
[[gnu::always_inline]] inline void prefetch_wide_child(int32_t link, const RtWideNode* wide,
                                                       const RtTriangle* tris) {
    static_assert(offsetof(RtWideNode, count) == 7 * 64);
    const uintptr_t node_at = reinterpret_cast<uintptr_t>(wide) +
                              static_cast<uintptr_t>(static_cast<int64_t>(link) * 512);
    const uintptr_t leaf_at = reinterpret_cast<uintptr_t>(tris) -
                              static_cast<uintptr_t>(static_cast<int64_t>(link) *
                                                     static_cast<int64_t>(sizeof(RtTriangle)));
    // All ones for a node. Hidden from the compiler, which otherwise turns
    // the selections below back into a branch.
    uintptr_t node = -static_cast<uintptr_t>(link > 0);
    asm("" : "+r"(node));
    const char* at = reinterpret_cast<const char*>(leaf_at ^ ((node_at ^ leaf_at) & node));
    const uintptr_t step = node & 64;
    constexpr uintptr_t kLeafFar = 2 * sizeof(RtTriangle) - 1;
    const char* far = at + kLeafFar + (node & (128 - kLeafFar));
    _mm_prefetch(at, _MM_HINT_T0);
    _mm_prefetch(at + 64, _MM_HINT_T0);
    _mm_prefetch(far, _MM_HINT_T0);
    for (int line = 1; line <= 4; ++line) _mm_prefetch(far + line * step, _MM_HINT_T0);
}

// The ray prepared for the box test of a wide node, four lanes at a time:
// per axis the origin, the near inverse and the negated far inverse in
// every lane, and where the near and far planes of that axis lie in the
// node (the minima, or the maxima for a negative direction).
struct WideRay4 {
    static constexpr bool kNeedsFinite = false;
    __m128 origin[3];
    __m128 near_scale[3];
    __m128 far_scale[3];
    int near_row[3];  // floats from lo[0][0]
    int far_row[3];

    void setup(const BoxInverse& b) {
        const __m128 far = _mm_xor_ps(b.far_inv, _mm_set1_ps(-0.0f));
        origin[0] = _mm_shuffle_ps(b.origin, b.origin, 0x00);
        origin[1] = _mm_shuffle_ps(b.origin, b.origin, 0x55);
        origin[2] = _mm_shuffle_ps(b.origin, b.origin, 0xaa);
        near_scale[0] = _mm_shuffle_ps(b.near_inv, b.near_inv, 0x00);
        near_scale[1] = _mm_shuffle_ps(b.near_inv, b.near_inv, 0x55);
        near_scale[2] = _mm_shuffle_ps(b.near_inv, b.near_inv, 0xaa);
        far_scale[0] = _mm_shuffle_ps(far, far, 0x00);
        far_scale[1] = _mm_shuffle_ps(far, far, 0x55);
        far_scale[2] = _mm_shuffle_ps(far, far, 0xaa);
        for (int a = 0; a < 3; ++a) {
            constexpr int W = kRtWideWidth;
            const bool swap = (b.sign >> a) & 1;
            near_row[a] = swap ? 3 * W + W * a : W * a;
            far_row[a] = swap ? W * a : 3 * W + W * a;
        }
    }

    // The entry distances of the children and the mask of those entered:
    // the same numbers, lane by lane, as the two-box test gives for the
    // same boxes.
    int test(const RtWideNode& n, float best, float* entry) const {
        const __m128 neg_best = _mm_set1_ps(-best);
        int mask = 0;
        for (int h = 0; h < kRtWideWidth; h += 4) {
            const float* base = &n.lo[0][0] + h;
            __m128 en = _mm_setzero_ps();
            __m128 ex = neg_best;
            for (int a = 0; a < 3; ++a) {
                const __m128 tn = _mm_mul_ps(_mm_sub_ps(_mm_load_ps(base + near_row[a]), origin[a]),
                                             near_scale[a]);
                en = _mm_max_ps(tn, en);  // the second operand wins over a NaN
                const __m128 tf =
                    _mm_mul_ps(_mm_sub_ps(_mm_load_ps(base + far_row[a]), origin[a]), far_scale[a]);
                ex = _mm_max_ps(tf, ex);
            }
            _mm_store_ps(entry + h, en);
            mask |= _mm_movemask_ps(_mm_cmple_ps(_mm_add_ps(en, ex), _mm_setzero_ps())) << h;
        }
        return mask;
    }

    void setup_triangles(const RowFrame& f) { frame = f; }

    // The triangles of the leaf at hierarchy position `first`, one at a time.
    void leaf(const RtTriangle* tris, int first, float* best, int* primitive,
              float weights[3]) const {
        for (int k = first;; ++k) {
            float t, w[3];
            if (triangle_test(&t, w, &tris[k], frame) &&
                (t < *best || (t == *best && k < *primitive))) {
                *best = t;
                *primitive = k;
                weights[0] = w[0];
                weights[1] = w[1];
                weights[2] = w[2];
            }
            if (rt_triangle_ends_leaf(tris[k])) break;
        }
    }

    RowFrame frame;

    // Writes the c entered children (mask) to out[0 .. c - 1] by falling
    // entry, equal entries in falling slot order: popped from the end, the
    // nearest comes first, and of equal ones the first slot. All but the
    // nearest are fetched into the cache; returns the nearest.
    static int32_t order(RtStackEntry* out, const float* entry, unsigned mask, int c,
                         const int32_t* child, const RtWideNode* wide, const RtTriangle* tris) {
        int sorted[kRtWideWidth];
        int n = 0;
        for (unsigned m = mask; m != 0; m &= m - 1) {
            const int k = __builtin_ctz(m);
            int j = n++;
            while (j > 0 && entry[sorted[j - 1]] > entry[k]) {
                sorted[j] = sorted[j - 1];
                --j;
            }
            sorted[j] = k;
        }
        for (int j = 0; j < c; ++j)
            out[c - 1 - j] = RtStackEntry{entry[sorted[j]], child[sorted[j]]};
        for (int j = 0; j < c - 1; ++j) prefetch_wide_child(out[j].node, wide, tris);
        return out[c - 1].node;
    }
};

#if defined(__x86_64__) && defined(__GNUC__)
#define RT_WIDE_AVX2 1

// The same test eight lanes at a time, for processors with AVX2 and fused
// multiply-add, which takes each slab distance in one operation (see
// setup): it enters every box the four-lane test enters, and the walk finds
// the same hits. The triangles are tested with the operations of the
// one-triangle test in its order, so they give the same bits (this file is
// compiled without fusing operations on its own). Sign: the direction's
// sign bits (bit a set: axis a negative), fixed per instance so that where
// the near and far planes lie in a node is known when the walk is compiled.
template <int Sign>
struct WideRay8 {
    static constexpr bool kNeedsFinite = false;
    static constexpr int W = kRtWideWidth;
    static constexpr int near_row[3] = {Sign & 1 ? 3 * W : 0, Sign & 2 ? 4 * W : W,
                                        Sign & 4 ? 5 * W : 2 * W};
    static constexpr int far_row[3] = {Sign & 1 ? 0 : 3 * W, Sign & 2 ? W : 4 * W,
                                       Sign & 4 ? 2 * W : 5 * W};
    __m256 near_scale[3];
    __m256 far_scale[3];
    // The box test's offsets: -origin x scale, moved down by 2^-22 of its
    // size (see setup).
    __m256 near_bias[3];
    __m256 far_bias[3];
    // No slab distance can be a NaN (see setup).
    bool finite;
    // The triangle frame: origin and shear of the permuted x and y, and z,
    // in every lane; the rows of the permuted axes in a triangle record.
    __m256 frame_origin[3];
    __m256 shear[2];
    float shear_z;
    int row[3];

    [[gnu::target("avx2")]] void setup_triangles(const RowFrame& f) {
        frame_origin[0] = _mm256_set1_ps(f.ox);
        frame_origin[1] = _mm256_set1_ps(f.oy);
        frame_origin[2] = _mm256_set1_ps(f.oz);
        shear[0] = _mm256_set1_ps(f.sx);
        shear[1] = _mm256_set1_ps(f.sy);
        shear_z = f.sz;
        row[0] = f.rx;
        row[1] = f.ry;
        row[2] = f.rz;
    }

    // Rows r of two triangle records, one in each half.
    [[gnu::target("avx2")]] static __m256 rows(const RtTriangle& a, const RtTriangle& b, int r) {
        return _mm256_insertf128_ps(_mm256_castps128_ps256(_mm_load_ps(a.x + r)),
                                    _mm_load_ps(b.x + r), 1);
    }

    // The triangles of the leaf at hierarchy position `first`, two at a
    // time, one in each half: corners A, B, C in lanes 0, 1, 2 of a half.
    // Every value comes from the operations of the one-triangle test in its
    // order (no fused multiply-add), so the same bits; only a triangle whose
    // edge values agree in sign goes on, one at a time.
    [[gnu::target("avx2")]] void leaf(const RtTriangle* tris, int first, float* best,
                                      int* primitive, float weights[3]) const {
        const __m256 zero = _mm256_setzero_ps();
        for (int k = first;; k += 2) {
            const RtTriangle& t0 = tris[k];
            const bool single = rt_triangle_ends_leaf(t0);
            // The next record is read even when this triangle ends the
            // leaf (the scene keeps a spare slot after the last), so that
            // its load does not wait for this one's marker; its lanes are
            // then left out.
            const RtTriangle& t1 = tris[k + 1];
            const __m256 z = _mm256_sub_ps(rows(t0, t1, row[2]), frame_origin[2]);
            const __m256 x = _mm256_add_ps(_mm256_sub_ps(rows(t0, t1, row[0]), frame_origin[0]),
                                           _mm256_mul_ps(shear[0], z));
            const __m256 y = _mm256_add_ps(_mm256_sub_ps(rows(t0, t1, row[1]), frame_origin[1]),
                                           _mm256_mul_ps(shear[1], z));
            // Lanes 0, 1, 2: U = Cx By - Cy Bx, V = Ax Cy - Ay Cx, W = Bx Ay - By Ax.
            const __m256 x201 = _mm256_permute_ps(x, _MM_SHUFFLE(3, 1, 0, 2));
            const __m256 y120 = _mm256_permute_ps(y, _MM_SHUFFLE(3, 0, 2, 1));
            const __m256 y201 = _mm256_permute_ps(y, _MM_SHUFFLE(3, 1, 0, 2));
            const __m256 x120 = _mm256_permute_ps(x, _MM_SHUFFLE(3, 0, 2, 1));
            const __m256 uvw = _mm256_sub_ps(_mm256_mul_ps(x201, y120), _mm256_mul_ps(y201, x120));
            const unsigned negative =
                static_cast<unsigned>(_mm256_movemask_ps(_mm256_cmp_ps(uvw, zero, _CMP_LT_OQ)));
            const unsigned positive =
                static_cast<unsigned>(_mm256_movemask_ps(_mm256_cmp_ps(uvw, zero, _CMP_GT_OQ)));
            unsigned candidates = 0;
            if (!((negative & 0x07u) && (positive & 0x07u))) candidates |= 1;
            if (!single && !((negative & 0x70u) && (positive & 0x70u))) candidates |= 2;
            if (candidates != 0) {
                // det = (U + V) + W and T = ((U Az + V Bz) + W Cz) Sz in
                // lane 0 of each half.
                const __m256 p = _mm256_mul_ps(uvw, z);
                const __m256 det = _mm256_add_ps(
                    _mm256_add_ps(uvw, _mm256_permute_ps(uvw, _MM_SHUFFLE(3, 3, 3, 1))),
                    _mm256_permute_ps(uvw, _MM_SHUFFLE(3, 3, 3, 2)));
                const __m256 sum =
                    _mm256_add_ps(_mm256_add_ps(p, _mm256_permute_ps(p, _MM_SHUFFLE(3, 3, 3, 1))),
                                  _mm256_permute_ps(p, _MM_SHUFFLE(3, 3, 3, 2)));
                alignas(32) float e[8], d[8], s[8];
                _mm256_store_ps(e, uvw);
                _mm256_store_ps(d, det);
                _mm256_store_ps(s, sum);
                for (int i = 0; i < 2; ++i) {
                    if (!((candidates >> i) & 1)) continue;
                    const float dt = d[4 * i];
                    if (dt == 0.0f) continue;
                    const float T = s[4 * i] * shear_z;
                    if (!(T * dt >= 0.0f)) continue;
                    const float inv = 1.0f / dt;
                    const float t = T * inv;
                    const int at = k + i;
                    if (t < *best || (t == *best && at < *primitive)) {
                        *best = t;
                        *primitive = at;
                        weights[0] = e[4 * i] * inv;
                        weights[1] = e[4 * i + 1] * inv;
                        weights[2] = e[4 * i + 2] * inv;
                    }
                }
            }
            if (single || rt_triangle_ends_leaf(t1)) break;
        }
    }

    // A slab distance is taken as plane x scale + bias in one fused
    // operation instead of (plane - origin) x scale in two. The rounding of
    // origin x scale (at most 2^-24 of it) and of the bias itself are
    // covered by moving the bias down by 2^-22 of origin x scale, so the
    // fused value never exceeds the exact (plane - origin) x scale; its one
    // rounding is that of the product in the two-step form, which the
    // widened inverses cover. Near distances thus never come out larger
    // nor the negated far ones, and every box the two-step test enters is
    // entered (an infinite inverse gives no bound on its axis). The walk
    // may enter a few more boxes: the hits are the same.
    [[gnu::target("avx2")]] void setup(const BoxInverse& b) {
        const __m128 far = _mm_xor_ps(b.far_inv, _mm_set1_ps(-0.0f));
        const __m128 abs_mask = _mm_castsi128_ps(_mm_set1_epi32(0x7fffffff));
        const __m128 margin = _mm_set1_ps(0x1p-22f);
        auto bias = [&](__m128 scale) {
            const __m128 a = _mm_mul_ps(b.origin, scale);
            return _mm_sub_ps(_mm_xor_ps(a, _mm_set1_ps(-0.0f)),
                              _mm_mul_ps(_mm_and_ps(a, abs_mask), margin));
        };
        const __m128 nb = bias(b.near_inv), fb = bias(far);
        // Lane a of each, in every lane. The far distances are taken as
        // they are, each exactly the negation of the negated far distance
        // above (fma(p, s, -c) = -fma(p, -s, c)), so that a child is
        // entered when its entry is at most the smallest of them: the
        // comparison that entry + negated exit <= 0 makes, one addition
        // fewer on the way to the next node.
        const __m128 v[4] = {b.near_inv, b.far_inv, nb, _mm_xor_ps(fb, _mm_set1_ps(-0.0f))};
        // Lanes 0 to 2 of every scale and offset finite, and the scales
        // not zero: then no slab distance is a NaN (a finite non-zero
        // scale times a plane, an empty slot's infinite one included, plus
        // a finite offset is a number or an infinity).
        const __m128 inf = _mm_set1_ps(INFINITY);
        __m128 ok = _mm_and_ps(_mm_cmpgt_ps(_mm_and_ps(b.near_inv, abs_mask), _mm_setzero_ps()),
                               _mm_cmpgt_ps(_mm_and_ps(b.far_inv, abs_mask), _mm_setzero_ps()));
        for (int k = 0; k < 4; ++k)
            ok = _mm_and_ps(ok, _mm_cmplt_ps(_mm_and_ps(v[k], abs_mask), inf));
        finite = (_mm_movemask_ps(ok) & 7) == 7;
        __m256* out[4] = {near_scale, far_scale, near_bias, far_bias};
        for (int k = 0; k < 4; ++k) {
            out[k][0] = _mm256_broadcastss_ps(v[k]);
            out[k][1] = _mm256_broadcastss_ps(_mm_shuffle_ps(v[k], v[k], 0x55));
            out[k][2] = _mm256_broadcastss_ps(_mm_shuffle_ps(v[k], v[k], 0xaa));
        }
    }

    [[gnu::target("avx2,fma")]] unsigned test(const RtWideNode& n, float best, float* entry) const {
        static_assert(kRtWideWidth % 8 == 0);
        unsigned mask = 0;
        for (int h = 0; h < kRtWideWidth; h += 8) {
            const float* base = &n.lo[0][0] + h;
            __m256 en = _mm256_setzero_ps();
            __m256 ex = _mm256_set1_ps(best);
            for (int a = 0; a < 3; ++a) {
                const __m256 tn = _mm256_fmadd_ps(_mm256_load_ps(base + near_row[a]), near_scale[a],
                                                  near_bias[a]);
                en = _mm256_max_ps(tn, en);  // the second operand wins over a NaN
                const __m256 tf =
                    _mm256_fmadd_ps(_mm256_load_ps(base + far_row[a]), far_scale[a], far_bias[a]);
                ex = _mm256_min_ps(tf, ex);
            }
            _mm256_store_ps(entry + h, en);
            mask |= static_cast<unsigned>(_mm256_movemask_ps(_mm256_cmp_ps(en, ex, _CMP_LE_OS)))
                    << h;
        }
        return mask;
    }

    static int32_t order(RtStackEntry* out, const float* entry, unsigned mask, int c,
                         const int32_t* child, const RtWideNode* wide, const RtTriangle* tris) {
        return WideRay4::order(out, entry, mask, c, child, wide, tris);
    }
};

// The same test over all sixteen lanes at once, for processors with
// AVX-512: the same fused operations as the eight-lane test, so the same
// entries; the same boxes entered and at most a few more. Only for rays
// whose set-up is finite (see WideRay8::setup).
template <int Sign>
struct WideRay16 : WideRay8<Sign> {
    using Base = WideRay8<Sign>;
    static constexpr bool kNeedsFinite = true;
    __m512 near_scale16[3];
    __m512 far_scale16[3];
    __m512 near_bias16[3];
    __m512 far_bias16[3];

    [[gnu::target("avx512f,avx512vl,avx2,fma")]] void setup(const BoxInverse& b) {
        Base::setup(b);
        for (int a = 0; a < 3; ++a) {
            near_scale16[a] = _mm512_set1_ps(_mm256_cvtss_f32(Base::near_scale[a]));
            far_scale16[a] = _mm512_set1_ps(_mm256_cvtss_f32(Base::far_scale[a]));
            near_bias16[a] = _mm512_set1_ps(_mm256_cvtss_f32(Base::near_bias[a]));
            far_bias16[a] = _mm512_set1_ps(_mm256_cvtss_f32(Base::far_bias[a]));
        }
    }

    [[gnu::target("avx512f,avx512vl,avx2,fma")]] unsigned test(const RtWideNode& n, float best,
                                                               float* entry) const {
        static_assert(kRtWideWidth == 16);
        const float* base = &n.lo[0][0];
        __m512i tn[3], tf[3];
        for (int a = 0; a < 3; ++a) {
            tn[a] = _mm512_castps_si512(_mm512_fmadd_ps(_mm512_load_ps(base + Base::near_row[a]),
                                                        near_scale16[a], near_bias16[a]));
            tf[a] = _mm512_castps_si512(_mm512_fmadd_ps(_mm512_load_ps(base + Base::far_row[a]),
                                                        far_scale16[a], far_bias16[a]));
        }
        // The largest entry and the smallest exit are taken on the bits as
        // integers, in pairs: a step of one cycle instead of four on the
        // way to the next node, and two steps instead of three. No
        // distance is a NaN (the ray's set-up is finite, and the wide
        // build keeps every used slot's planes finite), and for two
        // floats of which at least one is not negative the integer order
        // is the floating one, with +0 above -0: the entry, the largest
        // with +0, has the bits of the floating maximum. The exit is the
        // floating minimum unless a distance is negative or -0; then it is
        // one of those, so a child the floating test leaves out because it
        // lies behind the origin may be entered, which no hit sees, and
        // none it enters is left out.
        // (The forms with a mask name every lane's source, which this
        // compiler's unmasked forms leave undefined.)
        const __m512i zero = _mm512_setzero_si512();
        const __m512i en =
            _mm512_mask_max_epi32(zero, 0xffff, _mm512_mask_max_epi32(zero, 0xffff, tn[0], zero),
                                  _mm512_mask_max_epi32(zero, 0xffff, tn[1], tn[2]));
        const __m512i far = _mm512_castps_si512(_mm512_set1_ps(best));
        const __m512i ex =
            _mm512_mask_min_epi32(far, 0xffff, _mm512_mask_min_epi32(far, 0xffff, tf[0], far),
                                  _mm512_mask_min_epi32(far, 0xffff, tf[1], tf[2]));
        _mm512_store_si512(entry, en);
        return _mm512_cmp_ps_mask(_mm512_castsi512_ps(en), _mm512_castsi512_ps(ex), _CMP_LE_OS);
    }

    // The order of WideRay4::order, each child fetched into the cache as it
    // is put in place. The order compares keys made of an entry's bits
    // (entries are never negative, so their bits order as they do) with
    // the lowest four replaced by the slot: every key differs, and children
    // whose entries differ only within those bits keep slot order, which
    // only the walk's order notices, never its hits. Three or four
    // children are sorted by a network of five exchanges in one vector,
    // without a branch, and waiting entries carry their key's entry bits,
    // never above the entry, so the walk drops none that it would keep.
    // More are put in place by their rank, one compare a child.
    [[gnu::target("avx512f,avx512vl,avx2,popcnt,fma")]] static int32_t order(
        RtStackEntry* out, const float* entry, unsigned mask, int c, const int32_t* child,
        const RtWideNode* wide, const RtTriangle* tris) {
        const __m512i lanes =
            _mm512_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
        const __m512i keys = _mm512_or_si512(
            _mm512_and_si512(_mm512_load_si512(entry), _mm512_set1_epi32(~15)), lanes);
        if (c <= 4) {
            // The keys in slot order, then the largest key: sorted, the
            // nearest comes first and the padding last.
            __m128i x = _mm512_maskz_extracti32x4_epi32(
                0xf,
                _mm512_mask_compress_epi32(_mm512_set1_epi32(-1), static_cast<__mmask16>(mask),
                                           keys),
                0);
            __m128i t = _mm_shuffle_epi32(x, _MM_SHUFFLE(2, 3, 0, 1));
            x = _mm_mask_blend_epi32(0xa, _mm_min_epu32(x, t), _mm_max_epu32(x, t));
            t = _mm_shuffle_epi32(x, _MM_SHUFFLE(1, 0, 3, 2));
            x = _mm_mask_blend_epi32(0xc, _mm_min_epu32(x, t), _mm_max_epu32(x, t));
            t = _mm_shuffle_epi32(x, _MM_SHUFFLE(3, 1, 2, 0));
            x = _mm_mask_blend_epi32(0x4, _mm_min_epu32(x, t), _mm_max_epu32(x, t));
            const __m128i nodes = _mm512_maskz_extracti32x4_epi32(
                0xf,
                _mm512_maskz_permutexvar_epi32(
                    0xffff, _mm512_zextsi128_si512(_mm_and_si128(x, _mm_set1_epi32(15))),
                    _mm512_loadu_si512(child)),
                0);
            // out[j] takes sorted entry c - 1 - j: the farthest at the
            // bottom, the nearest at c - 1, and past it (c = 3) the padding,
            // above the top. Lanes' indices wrap within the four.
            const __m128i at = _mm_sub_epi32(_mm_set1_epi32(c - 1), _mm_setr_epi32(0, 1, 2, 3));
            const __m128i e = _mm_castps_si128(
                _mm_permutevar_ps(_mm_castsi128_ps(_mm_andnot_si128(_mm_set1_epi32(15), x)), at));
            const __m128i n = _mm_castps_si128(_mm_permutevar_ps(_mm_castsi128_ps(nodes), at));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_unpacklo_epi32(e, n));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 2), _mm_unpackhi_epi32(e, n));
            // The waiting ones, and for three the nearest again.
            prefetch_wide_child(_mm_cvtsi128_si32(n), wide, tris);
            prefetch_wide_child(_mm_extract_epi32(n, 1), wide, tris);
            prefetch_wide_child(_mm_extract_epi32(n, 2), wide, tris);
            return _mm_cvtsi128_si32(nodes);
        }
        alignas(64) uint32_t key[kRtWideWidth];
        _mm512_store_si512(key, keys);
        for (unsigned m = mask; m != 0; m &= m - 1) {
            const int k = __builtin_ctz(m);
            const unsigned nearer = _mm512_mask_cmplt_epu32_mask(
                static_cast<__mmask16>(mask), keys, _mm512_set1_epi32(static_cast<int>(key[k])));
            out[c - 1 - __builtin_popcount(nearer)] = RtStackEntry{entry[k], child[k]};
            prefetch_wide_child(child[k], wide, tris);
        }
        return out[c - 1].node;
    }
};
#endif

// The closest hit through the wide nodes for a ray without an ignore rule:
// children nearest first, entries behind the closest hit so far dropped.
// Of hits at the same distance the lowest hierarchy position wins, so the
// answer does not depend on the order of the walk.
// A template over the lane width, inlined into each processor's entry.
template <typename WideRay>
[[gnu::always_inline]] inline int wide_walk(float* best_io, float weights[3], const RtScene* scene,
                                            const RtRay* ray, const BoxInverse& inverse) {
    const RowFrame frame = ray_row_frame(ray);
    // At most all but one child of each wide node on the way down wait.
    // One more for the nearest child, written there before it is taken up,
    // and room for an ordering that writes up to four entries at once.
    RtStackEntry stack[(kRtWideWidth - 1) * kRtWideDepth + 6];
    WideRay wr;
    wr.setup(inverse);
    // A walk whose box test needs a finite set-up leaves the other rays
    // to its caller.
    if constexpr (WideRay::kNeedsFinite)
        if (!wr.finite) [[unlikely]]
            return -1;
    wr.setup_triangles(frame);
    float best = *best_io;
    int primitive = 0;
    const RtWideNode* wide = scene->wide;
    const RtTriangle* tris = scene->triangles;
    int sp = 0;
    stack[sp++] = RtStackEntry{-FLT_MAX, 0};
    int32_t ref = 1;
    for (;;) {
        if (ref > 0) {
            const RtWideNode& n = wide[ref];
            // The links are read only after the test: their line is asked
            // for now, together with the boxes' lines, not after them.
            _mm_prefetch(reinterpret_cast<const char*>(n.child), _MM_HINT_T0);
            alignas(64) float e[kRtWideWidth];
            // An unused slot's empty box is never entered.
            const unsigned mask = static_cast<unsigned>(wr.test(n, best, e));
            if (mask != 0) {
                const int k0 = __builtin_ctz(mask);
                const unsigned rest = mask & (mask - 1);
                if (rest == 0) {
                    // An inner child's number comes from the first link,
                    // read with the boxes, not from its own, which the
                    // next node's address would wait for; its own only
                    // decides the guessed branch.
                    const int32_t link = n.child[k0];
                    if (__builtin_expect(link > 0, 1)) {
                        ref = n.child[0] + k0;
                        continue;
                    }
                    ref = link;
                    continue;
                }
                const int k1 = __builtin_ctz(rest);
                // Of two or more children, all but the nearest wait on the
                // stack: their nodes or triangles are fetched meanwhile,
                // so that the walk does not stall on them when it comes
                // back (the nearest is read at once anyway).
                if ((rest & (rest - 1)) == 0) {
                    // Two: the nearer first, equal entries in slot order.
                    // Without a branch, which would guess wrong half the
                    // time: entries are never NaN, so the farther entry is
                    // the larger.
                    const float e0 = e[k0], e1 = e[k1];
                    const int32_t c0 = n.child[k0], c1 = n.child[k1];
                    const int32_t swap = -static_cast<int32_t>(e1 < e0);
                    const int32_t flip = (c0 ^ c1) & swap;
                    stack[sp++] = RtStackEntry{std::max(e0, e1), c1 ^ flip};
                    prefetch_wide_child(c1 ^ flip, wide, tris);
                    ref = c0 ^ flip;
                    continue;
                }
                // More: all of them nearest last, the nearest taken up.
                const int c = __builtin_popcount(mask);
                ref = wr.order(stack + sp, e, mask, c, n.child, wide, tris);
                sp += c - 1;
                continue;
            }
        } else {
            // While the leaf is tested, the entry that is popped next
            // (unless the leaf's hit drops it) comes back into the cache.
            prefetch_wide_child(stack[sp - 1].node, wide, tris);
            wr.leaf(tris, -ref, &best, &primitive, weights);
        }
        RtStackEntry e;
        do e = stack[--sp];
        while (e.entry > best);
        if (e.node == 0) break;
        ref = e.node;
    }
    *best_io = best;
    return primitive;
}

int wide_closest_sse(float* best, float weights[3], const RtScene* scene, const RtRay* ray) {
    return wide_walk<WideRay4>(best, weights, scene, ray, box_inverse(ray));
}

#if defined(RT_WIDE_AVX2)
// walk(sign) for the octant of the direction's signs (the low three bits
// of `sign`), each octant's walk compiled for its signs.
template <typename Walk>
[[gnu::always_inline]] inline int by_octant(int sign, Walk walk) {
    switch (sign & 7) {
        case 0:
            return walk(std::integral_constant<int, 0>{});
        case 1:
            return walk(std::integral_constant<int, 1>{});
        case 2:
            return walk(std::integral_constant<int, 2>{});
        case 3:
            return walk(std::integral_constant<int, 3>{});
        case 4:
            return walk(std::integral_constant<int, 4>{});
        case 5:
            return walk(std::integral_constant<int, 5>{});
        case 6:
            return walk(std::integral_constant<int, 6>{});
        default:
            return walk(std::integral_constant<int, 7>{});
    }
}

template <int Sign>
[[gnu::target("avx2,popcnt,fma")]] int wide_closest_avx2_octant(float* best, float weights[3],
                                                                const RtScene* scene,
                                                                const RtRay* ray,
                                                                const BoxInverse& inverse) {
    return wide_walk<WideRay8<Sign>>(best, weights, scene, ray, inverse);
}

// One walk per octant of directions.
[[gnu::target("avx2,popcnt,fma")]] int wide_closest_avx2(float* best, float weights[3],
                                                         const RtScene* scene, const RtRay* ray) {
    const BoxInverse inverse = box_inverse(ray);
    return by_octant(inverse.sign, [&](auto sign) {
        return wide_closest_avx2_octant<sign()>(best, weights, scene, ray, inverse);
    });
}

template <int Sign>
[[gnu::target("avx512f,avx512vl,avx2,popcnt,fma")]] int wide_closest_avx512_octant(
    float* best, float weights[3], const RtScene* scene, const RtRay* ray,
    const BoxInverse& inverse) {
    // Rays with a zero scale (a direction component tiny against the
    // largest) or an infinite offset (an origin far out) take the eight-
    // lane walk: the same hits.
    const int primitive = wide_walk<WideRay16<Sign>>(best, weights, scene, ray, inverse);
    if (primitive >= 0) [[likely]]
        return primitive;
    return wide_closest_avx2_octant<Sign>(best, weights, scene, ray, inverse);
}

// One walk per octant of directions.
[[gnu::target("avx512f,avx512vl,avx2,popcnt,fma")]] int wide_closest_avx512(float* best,
                                                                            float weights[3],
                                                                            const RtScene* scene,
                                                                            const RtRay* ray) {
    const BoxInverse inverse = box_inverse(ray);
    return by_octant(inverse.sign, [&](auto sign) {
        return wide_closest_avx512_octant<sign()>(best, weights, scene, ray, inverse);
    });
}

const bool g_avx2 = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("popcnt") &&
                    __builtin_cpu_supports("fma");
const bool g_avx512 =
    g_avx2 && __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512vl");
#endif

int wide_closest(float* best, float weights[3], const RtScene* scene, const RtRay* ray) {
#if defined(RT_WIDE_AVX2)
    // A direction component of zero (or too small to invert) makes the
    // fused slab distances of its axis NaNs, which never bound a box: the
    // eight- and sixteen-lane walks would enter every box the other axes
    // allow, which for a ray along an axis (an orthographic view straight
    // along it) is nearly the whole tree. The four-lane test takes those
    // distances as plus or minus infinity and culls on that axis.
    const float* d = ray->direction;
    const bool flat =
        std::fabs(d[0]) < FLT_MIN || std::fabs(d[1]) < FLT_MIN || std::fabs(d[2]) < FLT_MIN;
    const int lanes = g_wide_lanes_forced.load(std::memory_order_relaxed);
    if (!flat) {
        if (g_avx512 && lanes == 0) return wide_closest_avx512(best, weights, scene, ray);
        if (g_avx2 && lanes != 4) return wide_closest_avx2(best, weights, scene, ray);
    }
#endif
    return wide_closest_sse(best, weights, scene, ray);
}

#endif

}  // namespace

int rt_wide_walk_lanes(int lanes) {
    return g_wide_lanes_forced.exchange(lanes == 4 || lanes == 8 ? lanes : 0,
                                        std::memory_order_relaxed);
}

void rt_ray_frame(RtRayFrame* frame, const RtRay* ray) {
    const float* d = ray->direction;
    const RayAxes k = ray_axes(d);
    const int kx = k.x, ky = k.y, kz = k.z;
    frame->kx = kx;
    frame->ky = ky;
    frame->kz = kz;
    frame->sx = -d[kx] / d[kz];
    frame->sy = -d[ky] / d[kz];
    frame->sz = 1.0f / d[kz];
    for (int k = 0; k < 3; ++k) frame->origin[k] = ray->origin[k];
}

int rt_triangle_test(float* t, float weights[3], const RtTriangle* tri, const RtRayFrame* f) {
    return triangle_test(t, weights, tri, row_frame(f));
}

int rt_intersect_ground(const RtRay* ray, RtHit* hit, float max_distance, const RtScene* scene) {
    if (scene->plane_slot == 0) return 0;
    const float g = dot3(scene->plane_normal, ray->direction);
    const float h = dot3(scene->plane_normal, ray->origin) + scene->plane_offset;
    if (!(g * h < 0.0f)) return 0;
    const float t = -h / g;
    if (!(t < max_distance)) return 0;
    if (hit) {
        const RtTriangle& tri = scene->triangles[scene->plane_slot];
        float p[3], e1[3], e2[3];
        for (int k = 0; k < 3; ++k) p[k] = ray->origin[k] + t * ray->direction[k];
        const float* rows[3] = {tri.x, tri.y, tri.z};
        for (int k = 0; k < 3; ++k) {
            p[k] -= rows[k][0];
            e1[k] = rows[k][1] - rows[k][0];
            e2[k] = rows[k][2] - rows[k][0];
        }
        hit->t = t;
        hit->weights[1] = dot3(p, e1);
        hit->weights[2] = dot3(p, e2);
        hit->weights[0] = 1.0f - hit->weights[1] - hit->weights[2];
        hit->primitive = scene->plane_slot;
    }
    return scene->plane_slot;
}

namespace {

// The closest hit through the binary nodes, in the order that defines the
// ignore rule: the nearer child first, ties to the first child.
int binary_closest(float* best_io, float weights[3], const RtRay* ray, RtStackEntry* stack,
                   const RtScene* scene, const RowFrame& frame, const BoxRay& br) {
    float best = *best_io;
    int primitive = 0;
    bool ignore = ray->ignore_part != 0;
    const BvhNodeFloat* nodes = scene->nodes;
    const RtTriangle* tris = scene->triangles;
    int sp = 0;
    stack[sp++] = RtStackEntry{-FLT_MAX, 0};
    int32_t ref = 1;
    for (;;) {
        if (ref > 0) {
            const BvhNodeFloat& n = nodes[ref];
            // Both children are fetched while their boxes are tested: the
            // walk goes on into one of them at once and may pop the other.
            prefetch_child(n.left, nodes, tris);
            prefetch_child(n.right, nodes, tris);
            float el, er;
            bool hl, hr;
            box_test(n, br, best, &el, &er, &hl, &hr);
            hl = hl && n.left != 0;
            hr = hr && n.right != 0;
            if (hl && hr) {
                // The nearer first; ties to the left child.
                if (er < el) {
                    stack[sp++] = RtStackEntry{el, n.left};
                    ref = n.right;
                } else {
                    stack[sp++] = RtStackEntry{er, n.right};
                    ref = n.left;
                }
                continue;
            }
            if (hl || hr) {
                ref = hl ? n.left : n.right;
                continue;
            }
        } else {
            for (int k = -ref;; ++k) {
                float t, w[3];
                if (triangle_test(&t, w, &tris[k], frame) && t < best &&
                    !ignored(&ignore, ray, scene->infos[k])) {
                    best = t;
                    primitive = k;
                    weights[0] = w[0];
                    weights[1] = w[1];
                    weights[2] = w[2];
                }
                if (std::signbit(tris[k].x[3])) break;
            }
        }
        // Pop, dropping entries behind the closest hit so far.
        RtStackEntry e;
        do e = stack[--sp];
        while (e.entry > best);
        if (e.node == 0) break;
        ref = e.node;
    }
    *best_io = best;
    return primitive;
}

}  // namespace

int rt_intersect_closest(RtHit* hit, const RtRay* ray, RtStackEntry* stack, const RtScene* scene) {
    float best = ray->max_distance;
    int primitive = 0;
    float weights[3] = {0.0f, 0.0f, 0.0f};
    if (scene->triangle_count > 0 && scene->nodes) {
#if defined(__SSE2__)
        // The ignore rule skips the first triangle met: those rays keep the
        // binary walk, whose order defines the rule.
        if (scene->wide && ray->ignore_part == 0) {
            primitive = wide_closest(&best, weights, scene, ray);
        } else
#endif
        {
            const RowFrame frame = ray_row_frame(ray);
            BoxRay br;
            box_ray_setup(&br, ray);
            primitive = binary_closest(&best, weights, ray, stack, scene, frame, br);
        }
    }
    if (scene->plane_slot != 0) {
        RtHit plane;
        if (rt_intersect_ground(ray, &plane, best, scene)) {
            *hit = plane;
            return plane.primitive;
        }
    }
    if (primitive) {
        hit->t = best;
        hit->weights[0] = weights[0];
        hit->weights[1] = weights[1];
        hit->weights[2] = weights[2];
        hit->primitive = primitive;
    }
    return primitive;
}

int rt_intersect_any(const RtRay* ray, RtStackEntry* stack, const RtScene* scene,
                     RtOcclusionFilter filter, void* filter_data) {
    const float max_distance = ray->max_distance;
    if (scene->triangle_count > 0 && scene->nodes) {
        const RowFrame frame = ray_row_frame(ray);
        BoxRay br;
        box_ray_setup(&br, ray);
        bool ignore = ray->ignore_part != 0;
        const BvhNodeFloat* nodes = scene->nodes;
        const RtTriangle* tris = scene->triangles;
        int sp = 0;
        stack[sp++] = RtStackEntry{-FLT_MAX, 0};
        int32_t ref = 1;
        for (;;) {
            if (ref > 0) {
                const BvhNodeFloat& n = nodes[ref];
                float el, er;
                bool hl, hr;
                box_test(n, br, max_distance, &el, &er, &hl, &hr);
                hl = hl && n.left != 0;
                hr = hr && n.right != 0;
                if (hl && hr) {
                    stack[sp++] = RtStackEntry{er, n.right};
                    ref = n.left;
                    continue;
                }
                if (hl || hr) {
                    ref = hl ? n.left : n.right;
                    continue;
                }
            } else {
                for (int k = -ref;; ++k) {
                    float t, w[3];
                    if (triangle_test(&t, w, &tris[k], frame) && t < max_distance &&
                        !ignored(&ignore, ray, scene->infos[k])) {
                        if (!filter || filter(k, filter_data) < 1) return k;
                    }
                    if (std::signbit(tris[k].x[3])) break;
                }
            }
            const RtStackEntry e = stack[--sp];
            if (e.node == 0) break;
            ref = e.node;
        }
    }
    // The plane occludes only strictly between the origin and the end.
    return rt_intersect_ground(ray, nullptr, max_distance, scene);
}

void rt_hit_weight_derivatives(float derivative[3], const RtTriangle* tri, const RtRayFrame* f,
                               const float direction[3], const float origin_d[3],
                               const float direction_d[3]) {
    const int kx = f->kx, ky = f->ky, kz = f->kz;
    const double dkz = direction[kz];
    const double sx = -direction[kx] / dkz, sy = -direction[ky] / dkz;
    // d Sx and d Sy along the film axis.
    const double dsx = -(direction_d[kx] * dkz - direction[kx] * direction_d[kz]) / (dkz * dkz);
    const double dsy = -(direction_d[ky] * dkz - direction[ky] * direction_d[kz]) / (dkz * dkz);
    const float* rows[3] = {tri->x, tri->y, tri->z};
    double x[3], y[3], dx[3], dy[3];
    for (int c = 0; c < 3; ++c) {
        const double px = rows[kx][c] - static_cast<double>(f->origin[kx]);
        const double py = rows[ky][c] - static_cast<double>(f->origin[ky]);
        const double pz = rows[kz][c] - static_cast<double>(f->origin[kz]);
        x[c] = px + sx * pz;
        y[c] = py + sy * pz;
        // Every corner moves by minus the origin's change.
        dx[c] = -origin_d[kx] + dsx * pz - sx * origin_d[kz];
        dy[c] = -origin_d[ky] + dsy * pz - sy * origin_d[kz];
    }
    // U, V, W opposite corners 0, 1, 2 and their derivatives.
    const double u = x[2] * y[1] - y[2] * x[1];
    const double v = x[0] * y[2] - y[0] * x[2];
    const double w = x[1] * y[0] - y[1] * x[0];
    const double du = dx[2] * y[1] + x[2] * dy[1] - dy[2] * x[1] - y[2] * dx[1];
    const double dv = dx[0] * y[2] + x[0] * dy[2] - dy[0] * x[2] - y[0] * dx[2];
    const double dw = dx[1] * y[0] + x[1] * dy[0] - dy[1] * x[0] - y[1] * dx[0];
    const double det = u + v + w;
    if (det == 0.0) {
        derivative[0] = derivative[1] = derivative[2] = 0.0f;
        return;
    }
    const double ddet = du + dv + dw;
    const double d0 = (du - u / det * ddet) / det;
    const double d1 = (dv - v / det * ddet) / det;
    derivative[0] = static_cast<float>(d0);
    derivative[1] = static_cast<float>(d1);
    derivative[2] = static_cast<float>(-d0 - d1);
}

void rt_hit_complete(RtHit* hit, const RtRay* ray, const RtScene* scene) {
    const RtTriangle& tri = scene->triangles[hit->primitive];
    const float* rows[3] = {tri.x, tri.y, tri.z};
    for (int k = 0; k < 3; ++k)
        hit->point[k] = hit->weights[0] * rows[k][0] + hit->weights[1] * rows[k][1] +
                        hit->weights[2] * rows[k][2];
    if (is_plane(scene, hit->primitive)) {
        // Point on the plane P = o + t d with t = -h / g: its change along
        // a film axis, and the weights follow the point (w1 = x, w2 = y of
        // the plane's unit triangle).
        hit->incidence = -dot3(scene->plane_normal, ray->direction);
        const float* n = scene->plane_normal;
        const double g = dot3(n, ray->direction);
        const double h = dot3(n, ray->origin) + scene->plane_offset;
        const float* od[2] = {ray->origin_dx, ray->origin_dy};
        const float* dd[2] = {ray->direction_dx, ray->direction_dy};
        float* wd[2] = {hit->weights_dx, hit->weights_dy};
        float* pd[2] = {hit->point_dx, hit->point_dy};
        for (int a = 0; a < 2; ++a) {
            const double dg = dot3(n, dd[a]);
            const double dh = dot3(n, od[a]);
            const double dt = g != 0.0 ? -(dh * g - h * dg) / (g * g) : 0.0;
            for (int k = 0; k < 3; ++k)
                pd[a][k] =
                    static_cast<float>(od[a][k] + dt * ray->direction[k] + hit->t * dd[a][k]);
            float rel_e1[3], rel_e2[3];
            for (int k = 0; k < 3; ++k) {
                rel_e1[k] = rows[k][1] - rows[k][0];
                rel_e2[k] = rows[k][2] - rows[k][0];
            }
            wd[a][1] = dot3(pd[a], rel_e1);
            wd[a][2] = dot3(pd[a], rel_e2);
            wd[a][0] = -wd[a][1] - wd[a][2];
        }
        return;
    }
    hit->incidence = -dot3(scene->infos[hit->primitive].normal, ray->direction);
    RtRayFrame frame;
    rt_ray_frame(&frame, ray);
    rt_hit_weight_derivatives(hit->weights_dx, &tri, &frame, ray->direction, ray->origin_dx,
                              ray->direction_dx);
    rt_hit_weight_derivatives(hit->weights_dy, &tri, &frame, ray->direction, ray->origin_dy,
                              ray->direction_dy);
    for (int k = 0; k < 3; ++k) {
        hit->point_dx[k] = hit->weights_dx[0] * rows[k][0] + hit->weights_dx[1] * rows[k][1] +
                           hit->weights_dx[2] * rows[k][2];
        hit->point_dy[k] = hit->weights_dy[0] * rows[k][0] + hit->weights_dy[1] * rows[k][1] +
                           hit->weights_dy[2] * rows[k][2];
    }
}

void rt_spawn_ray(RtRay* ray, const RtHit* hit, int side, const RtScene* scene) {
    const bool plane = is_plane(scene, hit->primitive);
    const RtTriangleInfo& info = scene->infos[hit->primitive];
    const float* normal = plane ? scene->plane_normal : info.normal;
    const float a = dot3(ray->direction, normal);
    if (hit->incidence * static_cast<float>(side) * a < 0.0f) {
        ray->ignore_part = info.part;
        ray->ignore_cosine = a;
    } else {
        ray->ignore_part = 0;
        ray->ignore_cosine = 0.0f;
    }
    for (int k = 0; k < 3; ++k) ray->origin[k] = hit->point[k];
    if (a == 0.0f) return;
    float eps = std::copysign(std::fabs(info.magnitude * kOffsetScale), a);
    float o[3];
    for (int i = 0; i < kMaxOffsetDoublings; ++i, eps *= 2.0f) {
        for (int k = 0; k < 3; ++k) o[k] = hit->point[k] + eps * normal[k];
        if (plane) {
            if ((dot3(normal, o) + scene->plane_offset) * a > 0.0f) break;
        } else {
            RtRay probe = *ray;
            for (int k = 0; k < 3; ++k) probe.origin[k] = o[k];
            RtRayFrame frame;
            rt_ray_frame(&frame, &probe);
            float t, w[3];
            if (!rt_triangle_test(&t, w, &scene->triangles[hit->primitive], &frame)) break;
        }
    }
    for (int k = 0; k < 3; ++k) ray->origin[k] = o[k];
}

void rt_shadow_ray_setup(RtRay* ray, const RtHit* hit, const RtScene* scene) {
    const bool plane = is_plane(scene, hit->primitive);
    const RtTriangleInfo& info = scene->infos[hit->primitive];
    const float* normal = plane ? scene->plane_normal : info.normal;
    const float d = dot3(ray->direction, normal);
    if (hit->incidence * -d < 0.0f) {
        ray->ignore_part = info.part;
        ray->ignore_cosine = d;
    } else {
        ray->ignore_part = 0;
        ray->ignore_cosine = 0.0f;
    }
    if (plane) {
        const float g = dot3(normal, ray->direction);
        const float h = dot3(normal, ray->origin) + scene->plane_offset;
        if (g * h < 0.0f) ray->max_distance = -h / g;
        return;
    }
    // End exactly on the shaded triangle: it does not occlude itself and no
    // offset is needed.
    RtRayFrame frame;
    rt_ray_frame(&frame, ray);
    float t, w[3];
    if (rt_triangle_test(&t, w, &scene->triangles[hit->primitive], &frame)) ray->max_distance = t;
}
