// The scene hierarchy built on all cores. The hierarchy is the one the
// model's single-precision builder makes (binned surface-area heuristic,
// eight bins, nodes numbered depth first with the right subtree first):
// node for node and index entry for index entry the same, only sooner.
// Bin boxes are maxima and bin counts sums, so binning a range in pieces
// and merging the pieces gives the same bins in any order; a split's
// children depend only on which primitives fall left of the plane, not on
// their order. The tree's top is split level by level while a level holds
// a range large enough to be binned and partitioned on all cores; the rest
// are tasks taken by all cores, largest first: a range is split on one
// thread and its children become tasks, and a range below a subtree's
// size is built whole, numbered from 1 in a private stretch of one
// scratch block. The pieces are then numbered and linked in the builder's
// order and copied into place on all cores.
#include "raytracer/rt_hierarchy.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cfloat>
#include <cmath>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <mutex>
#include <new>
#include <thread>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <sys/mman.h>

#include "foundation/degree_math.h"
#include "foundation/image_file.h"
#include "platform/process.h"
#include "raytracer/rt_texture.h"

namespace {

constexpr int kBins = 8;
constexpr float kLowest = -3.4028234663852886e38f;
constexpr float kShrink = 0.9999f;
// Ranges at least this large may be binned and partitioned on all cores.
constexpr int kParallelBinning = 1 << 16;
// Positions per piece of a range split on all cores.
constexpr int kPiece = 1 << 13;
// Ranges at most this large (or a share of the whole) become subtrees.
constexpr int kSmallestSubtree = 1 << 12;

// Scratch records from the ray tracer's large-block allocator (huge pages
// where the block is large): small pages would fault every 4 KB of a
// block the build fills once. Empty for 0 records; throws std::bad_alloc
// when memory runs out.
template <typename T>
class Block {
public:
    explicit Block(int64_t records) {
        if (records <= 0) return;
        data_ = static_cast<T*>(rt_alloc_aligned(records * static_cast<int64_t>(sizeof(T))));
        if (!data_) throw std::bad_alloc();
    }
    ~Block() { img_free_pixels(data_); }
    Block(const Block&) = delete;
    Block& operator=(const Block&) = delete;
    T* get() const { return data_; }

private:
    T* data_ = nullptr;
};

// The threads of one build: run() hands out jobs to at most `threads`
// threads, the caller's among them, from the process's build threads.
class Pool {
public:
    explicit Pool(int threads) : threads_(std::max(threads, 1)) {}
    int size() const { return threads_; }
    // Calls job(j) for j = 0 .. jobs - 1, in no fixed order.
    template <typename Job>
    void run(int jobs, const Job& job) const {
        rt_run_jobs(jobs, threads_, job);
    }

private:
    int threads_;
};

// Per axis -min, max: unions are maxima.
struct NegBox {
    float v[3][2];
    void reset() {
        for (auto& a : v) a[0] = a[1] = kLowest;
    }
    void take(const NegBox& o) {
        for (int a = 0; a < 3; ++a) {
            v[a][0] = std::max(v[a][0], o.v[a][0]);
            v[a][1] = std::max(v[a][1], o.v[a][1]);
        }
    }
};

// A bin in the primitive's own layout: per axis -min, max of the boxes and
// -min, max of the centres, so that taking a primitive is three vector
// maxima. std::max(v, p) keeps v unless v < p: the vector form takes its
// operands in the order that keeps the same value, also for signed zeros
// and NaN.
struct alignas(16) Bin {
    float v[3][4];
    int count;
    void reset() {
        for (auto& a : v) a[0] = a[1] = a[2] = a[3] = kLowest;
        count = 0;
    }
    void take(const float (*p)[4]) {
#if defined(__SSE2__)
        for (int a = 0; a < 3; ++a)
            _mm_store_ps(v[a], _mm_max_ps(_mm_loadu_ps(p[a]), _mm_load_ps(v[a])));
#else
        for (int a = 0; a < 3; ++a)
            for (int k = 0; k < 4; ++k) v[a][k] = std::max(v[a][k], p[a][k]);
#endif
    }
    void take(const Bin& o) {
        take(o.v);
        count += o.count;
    }
    NegBox box() const {
        NegBox b;
        for (int a = 0; a < 3; ++a) {
            b.v[a][0] = v[a][0];
            b.v[a][1] = v[a][1];
        }
        return b;
    }
    NegBox centres() const {
        NegBox b;
        for (int a = 0; a < 3; ++a) {
            b.v[a][0] = v[a][2];
            b.v[a][1] = v[a][3];
        }
        return b;
    }
};

struct Bins {
    Bin bin[kBins];
    void reset() {
        for (Bin& b : bin) b.reset();
    }
    void take(const Bins& o) {
        for (int k = 0; k < kBins; ++k) bin[k].take(o.bin[k]);
    }
};

float area_of(const NegBox& b) {
    float d[3];
    for (int a = 0; a < 3; ++a) {
        const float e = b.v[a][1] + b.v[a][0];
        d[a] = e > 0.0f ? e : 0.0f;
    }
    return 2.0f * ((d[1] + d[2]) * d[0] + d[1] * d[2]);
}

// A range of index positions with its split axis, -cmin and bin scale.
struct Range {
    int first;
    int last;
    int depth;
    int axis;
    float neg_cmin;
    float scale;
    float cost_area;
    int size() const { return last - first + 1; }
};

void choose_axis(Range* r, const NegBox& centres) {
    int axis = 0;
    float best = -1.0f;
    for (int a = 0; a < 3; ++a) {
        float e = centres.v[a][1] + centres.v[a][0];
        if (!(e > 0.0f)) e = 0.0f;
        if (e > best) {
            best = e;
            axis = a;
        }
    }
    float extent = best;
    if (static_cast<double>(extent) < geom_tolerance) extent = 1.0f;
    r->axis = axis;
    r->neg_cmin = centres.v[axis][0];
    r->scale = (static_cast<float>(kBins) / extent) * kShrink;
}

inline int bin_of(const BvhPrimitiveFloat& p, const Range& r) {
    const float x = (p.v[r.axis][3] + r.neg_cmin) * r.scale;
    const int k = static_cast<int>(x);  // toward zero
    return std::clamp(k, 0, kBins - 1);
}

void write_child(BvhNodeFloat* node, int side, const NegBox& b) {
    for (int a = 0; a < 3; ++a) {
        node->box[a][side] = -b.v[a][0];
        node->box[a][2 + side] = b.v[a][1];
    }
}

// The decision for one range: a leaf (plane 0), or a split whose node
// boxes and child ranges follow.
struct Decision {
    int plane;
    NegBox left_box, right_box;
    Range left, right;
};

struct Builder {
    const BvhPrimitiveFloat* prims;
    int* index;
    int* spare;       // positions 1..count: the other side of a partition on all cores
    uint8_t* bin_at;  // positions 1..count: the bin of the entry there at its last binning
    float a;
    float root_extra;
    int c;
    // While a is well inside float precision, a plane that leaves one side
    // empty costs 1 + a n (the range's own area over itself), more than a
    // leaf's a n, and never wins. So one primitive is a leaf, and two are
    // split between their bins exactly when that cost beats the leaf: both
    // decided without the bins.
    bool small_rules;

    // Bins index positions first..last and notes each entry's bin.
    void bin_range(Bins* bins, int first, int last, const Range& r) const {
        bins->reset();
        for (int i = first; i <= last; ++i) {
            const BvhPrimitiveFloat& p = prims[index[i]];
            const int k = bin_of(p, r);
            bin_at[i] = static_cast<uint8_t>(k);
            bins->bin[k].take(p.v);
            ++bins->bin[k].count;
        }
    }

    // cost[j - 1] for the planes j = 1 .. kBins - 1 of the builder's rule:
    // 1 + a (nl al + nr ar) / range area, the areas of empty sides 0.
    void plane_costs(float* cost, const Bin* prefix, const Bin* suffix, float range_area) const {
        alignas(16) float al[kBins], ar[kBins], nl[kBins], nr[kBins];
        for (int j = 1; j < kBins; ++j) {
            nl[j - 1] = static_cast<float>(prefix[j - 1].count);
            nr[j - 1] = static_cast<float>(suffix[j].count);
        }
        nl[kBins - 1] = nr[kBins - 1] = 0.0f;
#if defined(__SSE2__)
        // Surface areas of four bins' boxes at once.
        auto areas = [](float* out, const Bin* b0, const Bin* b1, const Bin* b2, const Bin* b3) {
            auto extents = [](const Bin* b) {
                const __m128 x = _mm_load_ps(b->v[0]), y = _mm_load_ps(b->v[1]),
                             z = _mm_load_ps(b->v[2]);
                const __m128 xy = _mm_unpacklo_ps(x, y), zz = _mm_unpacklo_ps(z, z);
                // -min + max per axis, as max + -min
                const __m128 e = _mm_add_ps(_mm_movehl_ps(zz, xy), _mm_movelh_ps(xy, zz));
                return _mm_and_ps(e, _mm_cmpgt_ps(e, _mm_setzero_ps()));
            };
            __m128 d0 = extents(b0), d1 = extents(b1), d2 = extents(b2), d3 = extents(b3);
            _MM_TRANSPOSE4_PS(d0, d1, d2, d3);
            const __m128 area =
                _mm_mul_ps(_mm_set1_ps(2.0f),
                           _mm_add_ps(_mm_mul_ps(_mm_add_ps(d1, d2), d0), _mm_mul_ps(d1, d2)));
            _mm_store_ps(out, area);
        };
        areas(al, &prefix[0], &prefix[1], &prefix[2], &prefix[3]);
        areas(al + 4, &prefix[4], &prefix[5], &prefix[6], &prefix[6]);
        areas(ar, &suffix[1], &suffix[2], &suffix[3], &suffix[4]);
        areas(ar + 4, &suffix[5], &suffix[6], &suffix[7], &suffix[7]);
        const __m128 zero = _mm_setzero_ps(), extra = _mm_set1_ps(root_extra);
        for (int q = 0; q < kBins; q += 4) {
            const __m128 nlq = _mm_load_ps(nl + q), nrq = _mm_load_ps(nr + q);
            const __m128 alq =
                _mm_and_ps(_mm_add_ps(_mm_load_ps(al + q), extra), _mm_cmpgt_ps(nlq, zero));
            const __m128 arq =
                _mm_and_ps(_mm_add_ps(_mm_load_ps(ar + q), extra), _mm_cmpgt_ps(nrq, zero));
            const __m128 sum = _mm_add_ps(_mm_mul_ps(nlq, alq), _mm_mul_ps(nrq, arq));
            _mm_store_ps(cost + q,
                         _mm_add_ps(_mm_set1_ps(1.0f), _mm_div_ps(_mm_mul_ps(_mm_set1_ps(a), sum),
                                                                  _mm_set1_ps(range_area))));
        }
#else
        for (int j = 1; j < kBins; ++j) {
            al[j - 1] = nl[j - 1] > 0.0f ? area_of(prefix[j - 1].box()) + root_extra : 0.0f;
            ar[j - 1] = nr[j - 1] > 0.0f ? area_of(suffix[j].box()) + root_extra : 0.0f;
            cost[j - 1] = 1.0f + a * (nl[j - 1] * al[j - 1] + nr[j - 1] * ar[j - 1]) / range_area;
        }
#endif
    }

    // The builder's choice from a range's bins: *plane 0 for a leaf, else
    // the children's boxes and ranges (the partition is the caller's).
    void choose(Decision* d, Bins* bins, const Range& r) const {
        Bin suffix[kBins];
        Bin* prefix = bins->bin;
        suffix[kBins - 1] = prefix[kBins - 1];
        for (int k = kBins - 2; k >= 0; --k) {
            suffix[k] = prefix[k];
            suffix[k].take(suffix[k + 1]);
        }
        for (int k = 1; k < kBins; ++k) prefix[k].take(prefix[k - 1]);
        const int total = suffix[0].count;
        int plane = 0;
        if (total >= c) {
            // The costs of the seven planes side by side: the same operations
            // in the same order as one plane at a time, so the same values.
            alignas(16) float cost[kBins];
            plane_costs(cost, prefix, suffix, r.cost_area);
            float best = a * static_cast<float>(total);
            for (int j = 1; j < kBins; ++j) {
                if (cost[j - 1] < best) {
                    best = cost[j - 1];
                    plane = j;
                }
            }
        }
        d->plane = plane;
        if (plane == 0) return;
        d->left_box = prefix[plane - 1].box();
        d->right_box = suffix[plane].box();
        const int right_count = suffix[plane].count;
        d->left = Range{r.first,
                        r.last - right_count,
                        r.depth + 1,
                        0,
                        0.0f,
                        0.0f,
                        area_of(d->left_box) + root_extra};
        choose_axis(&d->left, prefix[plane - 1].centres());
        d->right = Range{r.last - right_count + 1,          r.last, r.depth + 1, 0, 0.0f, 0.0f,
                         area_of(d->right_box) + root_extra};
        choose_axis(&d->right, suffix[plane].centres());
    }

    // Entries with a bin below the plane go first.
    void partition(const Range& r, int plane) const {
        int lo = r.first, hi = r.last;
        while (true) {
            while (lo <= hi && bin_at[lo] < plane) ++lo;
            while (lo <= hi && bin_at[hi] >= plane) --hi;
            if (lo >= hi) break;
            std::swap(index[lo], index[hi]);
            ++lo;
            --hi;
        }
    }

    // Two entries, as the bins would decide them (see small_rules): a
    // split at the plane above the lower one's bin when it pays.
    void decide_two(Decision* d, const Range& r) const {
        d->plane = 0;
        int lo_bin = bin_of(prims[index[r.first]], r);
        int hi_bin = bin_of(prims[index[r.last]], r);
        if (lo_bin == hi_bin || c > 2) return;
        if (lo_bin > hi_bin) {
            std::swap(index[r.first], index[r.last]);
            std::swap(lo_bin, hi_bin);
        }
        Bin lo, hi;
        lo.reset();
        hi.reset();
        lo.take(prims[index[r.first]].v);
        hi.take(prims[index[r.last]].v);
        const NegBox lo_box = lo.box(), hi_box = hi.box();
        const float al = area_of(lo_box) + root_extra, ar = area_of(hi_box) + root_extra;
        const float cost = 1.0f + a * (1.0f * al + 1.0f * ar) / r.cost_area;
        if (!(cost < a * 2.0f)) return;
        d->plane = lo_bin + 1;
        d->left_box = lo_box;
        d->right_box = hi_box;
        d->left = Range{r.first, r.first, r.depth + 1, 0, 0.0f, 0.0f, al};
        choose_axis(&d->left, lo.centres());
        d->right = Range{r.last, r.last, r.depth + 1, 0, 0.0f, 0.0f, ar};
        choose_axis(&d->right, hi.centres());
    }

    // A range split on one thread; a leaf's run is made at once.
    void decide(Decision* d, const Range& r) const {
        Bins bins;
        bin_range(&bins, r.first, r.last, r);
        choose(d, &bins, r);
        if (d->plane != 0) partition(r, d->plane);
    }

    // A range split on all the pool's threads: binned in pieces, each
    // piece's entries then written to their side in `spare` and copied
    // back. `pieces` is the caller's scratch.
    void decide_on_all(Decision* d, const Range& r, Pool* pool, std::vector<Bins>* pieces) const {
        const int size = r.size();
        const int count = std::max(1, std::min(4 * pool->size(), size / kPiece));
        const int chunk = (size + count - 1) / count;
        pieces->resize(static_cast<size_t>(count));
        Bins* piece = pieces->data();
        auto from = [&](int w) { return r.first + w * chunk; };
        auto to = [&](int w) { return std::min(r.last, r.first + (w + 1) * chunk - 1); };
        pool->run(count, [&](int w) { bin_range(&piece[w], from(w), to(w), r); });
        Bins bins = piece[0];
        for (int w = 1; w < count; ++w) bins.take(piece[w]);
        choose(d, &bins, r);
        if (d->plane == 0) return;
        const int plane = d->plane;
        // Where each piece's left and right entries go.
        std::vector<int> left_at(static_cast<size_t>(count)), right_at(static_cast<size_t>(count));
        int left = r.first, right = d->right.first;
        for (int w = 0; w < count; ++w) {
            int nl = 0;
            for (int k = 0; k < plane; ++k) nl += piece[w].bin[k].count;
            left_at[static_cast<size_t>(w)] = left;
            right_at[static_cast<size_t>(w)] = right;
            left += nl;
            right += (to(w) - from(w) + 1) - nl;
        }
        pool->run(count, [&](int w) {
            int l = left_at[static_cast<size_t>(w)], rr = right_at[static_cast<size_t>(w)];
            for (int i = from(w); i <= to(w); ++i) {
                if (bin_at[i] < plane) {
                    spare[l++] = index[i];
                } else {
                    spare[rr++] = index[i];
                }
            }
        });
        pool->run(count, [&](int w) {
            std::memcpy(index + from(w), spare + from(w),
                        sizeof(int) * static_cast<size_t>(to(w) - from(w) + 1));
        });
    }

    // A leaf's run: sorted, its last entry negated; the link to it.
    int32_t leaf(const Range& r) const {
        std::sort(index + r.first, index + r.last + 1);
        index[r.last] = -index[r.last];
        return -r.first;
    }
};

// A subtree built on one thread: its nodes numbered from 1 in the builder's
// order at out[1..], or a leaf.
struct Subtree {
    Range range{};
    BvhNodeFloat* out = nullptr;  // local node k at out[k]
    int32_t link = 0;             // the root's link: -first for a leaf, else 1
    int count = 0;                // nodes made
    int depth = 0;
    int base = 0;  // the number its node 1 gets
};

struct Pending {
    Range range;
    int parent;  // -n left child of local node n, +n right child, 0 the subtree root
};

// The builder's loop over one range and everything below it. `stack` is
// the thread's work stack; false when it cannot grow.
bool build_subtree(const Builder& b, Subtree* s, std::vector<Pending>* stack) {
    try {
        stack->clear();
        stack->push_back({s->range, 0});
    } catch (const std::bad_alloc&) {
        return false;
    }
    s->depth = s->range.depth;
    s->link = 0;
    int n = 0;
    BvhNodeFloat* out = s->out;
    while (!stack->empty()) {
        const Pending p = stack->back();
        stack->pop_back();
        Decision d;
        if (p.range.first == p.range.last && b.small_rules) {
            d.plane = 0;
        } else if (p.range.first + 1 == p.range.last && b.small_rules) {
            b.decide_two(&d, p.range);
        } else {
            b.decide(&d, p.range);
        }
        int32_t link;
        if (d.plane == 0) {
            link = b.leaf(p.range);
        } else {
            link = ++n;
            BvhNodeFloat& node = out[n];
            write_child(&node, 0, d.left_box);
            write_child(&node, 1, d.right_box);
            node.left = 0;
            node.right = 0;
            s->depth = std::max(s->depth, d.right.depth);
            // The left child waits below the right one, as in the builder.
            try {
                stack->push_back({d.left, -link});
                stack->push_back({d.right, link});
            } catch (const std::bad_alloc&) {
                return false;
            }
        }
        if (p.parent < 0) {
            out[-p.parent].left = link;
        } else if (p.parent > 0) {
            out[p.parent].right = link;
        } else {
            s->link = link;
        }
    }
    s->count = n;
    return true;
}

// A node of the top of the tree. A child is a top node (positive: its
// number in `top`), a subtree (its number in `subtrees`, stored as
// kSubtree + k), or a leaf link (negative).
constexpr int32_t kSubtree = 1 << 30;
struct TopNode {
    BvhNodeFloat boxes;
    int32_t left;
    int32_t right;
};

// Numbers the top nodes and gives every subtree its base, in the builder's
// order: a node, then its right subtree, then its left one.
struct Numbering {
    std::deque<TopNode>& top;
    std::deque<Subtree>& subtrees;
    std::vector<int32_t>& number;  // of each top node
    int next;

    int32_t child(int32_t c) {
        if (c < 0) return c;
        if (c >= kSubtree) {
            Subtree& s = subtrees[static_cast<size_t>(c - kSubtree)];
            if (s.link < 0) return s.link;
            s.base = next;
            next += s.count;
            return s.base;
        }
        return place(c);
    }
    int32_t place(int32_t t) {
        const int own = next++;
        number[static_cast<size_t>(t)] = own;
        TopNode& n = top[static_cast<size_t>(t)];
        n.boxes.right = child(n.right);
        n.boxes.left = child(n.left);
        return own;
    }
};

int build(BvhNodeFloat* nodes, int* counter, int* depth, int count,
          const BvhPrimitiveFloat* primitives, int* index, float a, float b, int c, int threads) {
    *counter = 0;
    *depth = 0;
    nodes[0] = BvhNodeFloat{};
    nodes[1] = BvhNodeFloat{};
    if (threads < 1) threads = 1;
    if (count < 1) return 0;
    const int subtree_size =
        threads == 1 ? count : std::max(kSmallestSubtree, count / (8 * threads));
    Pool pool(count > subtree_size ? threads : 1);

    // The root box over the listed primitives, in pieces.
    Bins root_pieces;
    {
        const int pieces = std::max(1, std::min(kBins, count / kPiece));
        const int chunk = (count + pieces - 1) / pieces;
        root_pieces.reset();
        pool.run(pieces, [&](int w) {
            Bin& piece = root_pieces.bin[w];
            const int last = std::min(count, (w + 1) * chunk);
            for (int i = 1 + w * chunk; i <= last; ++i)
                piece.take(primitives[std::abs(index[i])].v);
        });
    }
    Bin root_bin = root_pieces.bin[0];
    for (int k = 1; k < kBins; ++k) root_bin.take(root_pieces.bin[k]);
    const NegBox root_box = root_bin.box();
    const float root_extra = b * area_of(root_box);
    Range root{1, count, 1, 0, 0.0f, 0.0f, area_of(root_box) + root_extra};
    choose_axis(&root, root_bin.centres());

    const bool split_top = count > subtree_size;
    Block<int> spare(split_top ? count + 1 : 0);
    Block<uint8_t> bin_at(count + 1);
    // Subtree nodes below the top: a range of m entries makes at most
    // m - 1 nodes, so each subtree has its own stretch of one block.
    Block<BvhNodeFloat> scratch(split_top ? count + 1 : 0);
    Builder builder{primitives, index, spare.get(), bin_at.get(), a, root_extra, c, false};
    builder.small_rules = std::fabs(a) < 1048576.0f;

    // The top, level by level while a level holds a range large enough to
    // split on all cores. A child's parent: -(t + 1) left child of top node
    // t, t + 1 right child, 0 the root.
    struct Open {
        Range range;
        int32_t parent;
    };
    std::deque<TopNode> top;
    std::deque<Subtree> subtrees;
    std::vector<Open> level = {{root, 0}}, next;
    std::vector<Decision> decisions;
    std::vector<int> big, narrow;
    std::vector<Bins> pieces;
    int greatest = 1;
    int32_t root_link = 0;
    auto set_link = [&](int32_t parent, int32_t link) {
        if (parent < 0) {
            top[static_cast<size_t>(-parent - 1)].left = link;
        } else if (parent > 0) {
            top[static_cast<size_t>(parent - 1)].right = link;
        } else {
            root_link = link;
        }
    };
    auto add_subtree = [&](const Open& o) {
        Subtree s;
        s.range = o.range;
        s.out =
            o.range.first == 1 && o.range.last == count ? nodes : scratch.get() + o.range.first - 1;
        set_link(o.parent, kSubtree + static_cast<int32_t>(subtrees.size()));
        subtrees.push_back(s);
        return &subtrees.back();
    };
    // A decided range: a leaf, or a top node whose children are returned.
    auto add_decision = [&](const Open& o, const Decision& d, Open* children) {
        if (d.plane == 0) {
            set_link(o.parent, builder.leaf(o.range));
            return false;
        }
        const int32_t t = static_cast<int32_t>(top.size());
        TopNode node{};
        write_child(&node.boxes, 0, d.left_box);
        write_child(&node.boxes, 1, d.right_box);
        top.push_back(node);
        set_link(o.parent, t);
        greatest = std::max(greatest, d.right.depth);
        children[0] = {d.left, -t - 1};
        children[1] = {d.right, t + 1};
        return true;
    };
    while (!level.empty()) {
        big.clear();
        narrow.clear();
        int64_t open = 0;
        for (const Open& o : level)
            if (o.range.size() > subtree_size) open += o.range.size();
        const int64_t share = std::max<int64_t>(kParallelBinning, open / threads);
        for (size_t k = 0; k < level.size(); ++k) {
            const int size = level[k].range.size();
            if (size >= share && size > subtree_size) big.push_back(static_cast<int>(k));
        }
        if (big.empty()) break;
        decisions.assign(level.size(), Decision{});
        for (size_t k = 0; k < level.size(); ++k) {
            const Range& r = level[k].range;
            if (r.size() <= subtree_size) {
                add_subtree(level[k]);
            } else if (r.size() < share) {
                narrow.push_back(static_cast<int>(k));
            }
        }
        for (int k : big)
            builder.decide_on_all(&decisions[static_cast<size_t>(k)],
                                  level[static_cast<size_t>(k)].range, &pool, &pieces);
        std::sort(narrow.begin(), narrow.end(), [&](int x, int y) {
            return level[static_cast<size_t>(x)].range.size() >
                   level[static_cast<size_t>(y)].range.size();
        });
        pool.run(static_cast<int>(narrow.size()), [&](int j) {
            const int k = narrow[static_cast<size_t>(j)];
            builder.decide(&decisions[static_cast<size_t>(k)], level[static_cast<size_t>(k)].range);
        });
        next.clear();
        for (size_t k = 0; k < level.size(); ++k) {
            if (level[k].range.size() <= subtree_size) continue;
            Open children[2];
            if (add_decision(level[k], decisions[k], children)) {
                next.push_back(children[0]);
                next.push_back(children[1]);
            }
        }
        std::swap(level, next);
    }

    // The rest as tasks on all cores, the largest open range first: a
    // range split on one thread hands its children back, a small one
    // becomes a subtree. No thread waits for a level to end.
    auto smaller = [](const Open& x, const Open& y) { return x.range.size() < y.range.size(); };
    std::vector<Open> tasks = level;
    std::make_heap(tasks.begin(), tasks.end(), smaller);
    std::mutex mutex;
    std::condition_variable more;
    int busy = 0;
    std::atomic<bool> failed{false};
    pool.run(pool.size(), [&](int) {
        std::vector<Pending> stack;
        std::unique_lock<std::mutex> lock(mutex);
        while (true) {
            more.wait(lock, [&] { return !tasks.empty() || busy == 0; });
            if (tasks.empty()) return;
            std::pop_heap(tasks.begin(), tasks.end(), smaller);
            const Open o = tasks.back();
            tasks.pop_back();
            ++busy;
            Open children[2];
            bool split = false;
            try {
                if (o.range.size() <= subtree_size) {
                    Subtree* s = add_subtree(o);
                    lock.unlock();
                    if (!build_subtree(builder, s, &stack)) failed = true;
                    lock.lock();
                } else {
                    lock.unlock();
                    Decision d;
                    builder.decide(&d, o.range);
                    lock.lock();
                    split = add_decision(o, d, children);
                    if (split) {
                        tasks.push_back(children[0]);
                        std::push_heap(tasks.begin(), tasks.end(), smaller);
                        tasks.push_back(children[1]);
                        std::push_heap(tasks.begin(), tasks.end(), smaller);
                    }
                }
            } catch (const std::bad_alloc&) {
                if (!lock.owns_lock()) lock.lock();
                failed = true;
                tasks.clear();
            }
            --busy;
            if (split || busy == 0) more.notify_all();
        }
    });
    if (failed) return -1;
    for (const Subtree& s : subtrees) greatest = std::max(greatest, s.depth);

    // Number everything in the builder's order, then copy into place.
    std::vector<int32_t> number(top.size());
    Numbering numbering{top, subtrees, number, 1};
    const int32_t link = numbering.child(root_link);
    if (link < 0) {
        // The root is a leaf: node 1 holds it with the whole box twice.
        nodes[1] = BvhNodeFloat{};
        nodes[1].left = link;
        nodes[1].right = 0;
        write_child(&nodes[1], 0, root_box);
        write_child(&nodes[1], 1, root_box);
    }
    for (size_t t = 0; t < top.size(); ++t) nodes[number[t]] = top[t].boxes;
    pool.run(static_cast<int>(subtrees.size()), [&](int j) {
        const Subtree& s = subtrees[static_cast<size_t>(j)];
        if (s.count == 0 || s.out == nodes) return;
        const int shift = s.base - 1;
        for (int k = 1; k <= s.count; ++k) {
            BvhNodeFloat n = s.out[k];
            if (n.left > 0) n.left += shift;
            if (n.right > 0) n.right += shift;
            nodes[shift + k] = n;
        }
    });
    *counter = numbering.next;
    *depth = greatest;
    return 0;
}

}  // namespace

int rt_hierarchy_build(BvhNodeFloat* nodes, int* counter, int* depth, int count,
                       const BvhPrimitiveFloat* primitives, int* index, float a, float b, int c,
                       int threads) {
    // Only the bookkeeping allocates; running out of memory is a failed
    // build, as in the model's builder.
    try {
        return build(nodes, counter, depth, count, primitives, index, a, b, c, threads);
    } catch (const std::bad_alloc&) {
        *counter = 0;
        *depth = 0;
        return -1;
    }
}

namespace {

float child_area(const BvhNodeFloat& n, int side) {
    float d[3];
    for (int a = 0; a < 3; ++a) d[a] = std::max(0.0f, n.box[a][2 + side] - n.box[a][side]);
    return (d[1] + d[2]) * d[0] + d[1] * d[2];
}

struct WideSlot {
    int32_t link;
    const BvhNodeFloat* parent;  // holds the link's box
    int side;
    float area;  // of an inner child's box, taken once; below -1 for a leaf or none
};

WideSlot wide_slot(int32_t link, const BvhNodeFloat* parent, int side) {
    return {link, parent, side, link > 0 ? child_area(*parent, side) : -INFINITY};
}

// A used slot's planes are finite: an infinite or NaN coordinate (of a
// triangle that no ray hits) would bound the slot's box with a plane whose
// slab distance can be a NaN, which the wide walks need not look out for.
// The finite box holds every finite point of the one it stands for.
float finite_lo(float v) {
    return std::isnan(v) ? -FLT_MAX : std::clamp(v, -FLT_MAX, FLT_MAX);
}
float finite_hi(float v) {
    return std::isnan(v) ? FLT_MAX : std::clamp(v, -FLT_MAX, FLT_MAX);
}

// A binary node whose children become one wide node, that node's number
// and its depth in the wide tree.
struct WideItem {
    int32_t binary;
    int32_t number;
    int depth;
};

// Makes the wide nodes of the subtree at `start`, numbering the inner
// children of each node together from *used on, so that siblings lie side
// by side. Writes them unless `wide` is null (then it only counts). With
// `deferred`, items deeper than stop_depth are handed back there instead.
// false when the tree is deeper than the walk allows.
bool collapse(const BvhNodeFloat* nodes, RtWideNode* wide, WideItem start, int32_t* used,
              int stop_depth, std::vector<WideItem>* deferred) {
    std::vector<WideItem> stack = {start};
    while (!stack.empty()) {
        const WideItem p = stack.back();
        stack.pop_back();
        if (p.depth > kRtWideDepth) return false;
        if (deferred && p.depth > stop_depth) {
            deferred->push_back(p);
            continue;
        }
        const BvhNodeFloat& b = nodes[p.binary];
        WideSlot slots[kRtWideWidth];
        int count = 0;
        if (b.left != 0) slots[count++] = wide_slot(b.left, &b, 0);
        if (b.right != 0) slots[count++] = wide_slot(b.right, &b, 1);
        while (count < kRtWideWidth) {
            int open = -1;
            float largest = -1.0f;
            for (int k = 0; k < count; ++k) {
                if (slots[k].area > largest) {
                    largest = slots[k].area;
                    open = k;
                }
            }
            if (open < 0) break;
            const BvhNodeFloat& inner = nodes[slots[open].link];
            // The left child takes the opened slot, the right one the end,
            // so that no link is lost for a null right child.
            WideSlot left = wide_slot(inner.left, &inner, 0),
                     right = wide_slot(inner.right, &inner, 1);
            if (left.link == 0) std::swap(left, right);
            slots[open] = left;
            if (right.link != 0) slots[count++] = right;
        }
        // Inner children first, in their order, then the leaves: inner
        // child k is then number child[0] + k, which the walk takes
        // without reading its link.
        std::stable_partition(slots, slots + count, [](const WideSlot& w) { return w.link > 0; });
        int32_t child[kRtWideWidth];
        int32_t next = *used;
        for (int k = 0; k < count; ++k) child[k] = slots[k].link > 0 ? next++ : slots[k].link;
        *used = next;
        if (wide) {
            RtWideNode& w = wide[p.number];
            for (int a = 0; a < 3; ++a)
                for (int k = 0; k < kRtWideWidth; ++k) {
                    w.lo[a][k] =
                        k < count ? finite_lo(slots[k].parent->box[a][slots[k].side]) : INFINITY;
                    w.hi[a][k] = k < count ? finite_hi(slots[k].parent->box[a][2 + slots[k].side])
                                           : -INFINITY;
                }
            for (int k = 0; k < kRtWideWidth; ++k) w.child[k] = k < count ? child[k] : 0;
            w.count = count;
        }
        // The first child is taken up next.
        for (int k = count - 1; k >= 0; --k)
            if (slots[k].link > 0) stack.push_back({slots[k].link, child[k], p.depth + 1});
    }
    return true;
}

}  // namespace

int rt_wide_build(RtWideNode** out, const BvhNodeFloat* nodes, int node_count, int threads,
                  void* spare, int64_t spare_bytes) {
    *out = nullptr;
    if (!nodes || node_count <= 0) return 0;
    RtWideNode* wide = nullptr;
    auto release = [&] {
        if (wide != spare) img_free_pixels(wide);
    };
    try {
        // The top is counted on the caller's thread and the subtrees below
        // it on all cores; the block then takes exactly the nodes counted,
        // and the same walks make them, each subtree in its own range of
        // numbers.
        std::vector<WideItem> jobs;
        int32_t used = 2;
        if (!collapse(nodes, nullptr, WideItem{1, 1, 1}, &used, 3, &jobs)) return 0;
        std::vector<int32_t> first(jobs.size() + 1, 0);
        std::atomic<size_t> next_job{0};
        std::atomic<bool> failed{false}, too_deep{false};
        auto run = [&](bool fill) {
            next_job = 0;
            const int loops = std::min<int>(std::max(threads, 1), static_cast<int>(jobs.size()));
            rt_run_jobs(loops, loops, [&](int) {
                try {
                    for (size_t j; (j = next_job.fetch_add(1)) < jobs.size();) {
                        int32_t at = fill ? first[j] : 0;
                        if (!collapse(nodes, fill ? wide : nullptr, jobs[j], &at, 0, nullptr))
                            too_deep = true;
                        if (!fill) first[j + 1] = at;  // the count, summed below
                    }
                } catch (const std::bad_alloc&) {
                    failed = true;
                    next_job = jobs.size();
                }
            });
        };
        run(false);
        if (failed) return -1;
        if (too_deep) return 0;  // the binary walk serves
        first[0] = used;
        for (size_t j = 0; j < jobs.size(); ++j) first[j + 1] += first[j];
        // Node 0 is never used.
        const int64_t bytes =
            static_cast<int64_t>(first[jobs.size()]) * static_cast<int64_t>(sizeof(RtWideNode));
        if (spare && spare_bytes >= bytes) {
            wide = static_cast<RtWideNode*>(spare);
            // The spare block's pages past the nodes go back to the system.
            const uintptr_t page = 4096;
            const uintptr_t from =
                (reinterpret_cast<uintptr_t>(wide) + static_cast<uintptr_t>(bytes) + page - 1) &
                ~(page - 1);
            const uintptr_t to =
                (reinterpret_cast<uintptr_t>(spare) + static_cast<uintptr_t>(spare_bytes)) &
                ~(page - 1);
            if (to > from) madvise(reinterpret_cast<void*>(from), to - from, MADV_DONTNEED);
        } else {
            wide = static_cast<RtWideNode*>(rt_alloc_aligned(bytes));
            if (!wide) return -1;
        }
        wide[0] = RtWideNode{};
        std::vector<WideItem> again;
        used = 2;
        collapse(nodes, wide, WideItem{1, 1, 1}, &used, 3, &again);
        run(true);
        if (failed) {
            release();
            return -1;
        }
        *out = wide;
        return 0;
    } catch (const std::bad_alloc&) {
        release();
        return -1;
    }
}

namespace {

// The process's build threads. One run at a time: its jobs are handed out
// through an atomic counter; a worker whose number is below the run's
// share takes part. Workers spin a little after a run before they sleep,
// since a build's steps follow each other closely.
class BuildThreads {
public:
    ~BuildThreads() {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            stop_ = true;
            generation_.fetch_add(1, std::memory_order_release);
        }
        wake_.notify_all();
        for (std::thread& t : workers_) t.join();
    }

    // false when a run is in progress: the caller then takes the jobs.
    bool run(int jobs, int threads, void (*call)(const void*, int), const void* context) {
        std::unique_lock<std::mutex> running(running_, std::try_to_lock);
        if (!running.owns_lock()) return false;
        int share;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            // More workers when a run asks for more threads than started.
            while (static_cast<int>(workers_.size()) < threads - 1) {
                const int number = static_cast<int>(workers_.size());
                try {
                    workers_.emplace_back([this, number] { serve(number); });
                } catch (...) {
                    break;  // fewer threads: the others take their share
                }
            }
            share = std::min(std::min(threads, jobs) - 1, static_cast<int>(workers_.size()));
            call_ = call;
            context_ = context;
            jobs_ = jobs;
            share_ = share;
            next_.store(0, std::memory_order_relaxed);
            pending_.store(share, std::memory_order_relaxed);
            generation_.fetch_add(1, std::memory_order_release);
        }
        wake_.notify_all();
        take_jobs(call, context, jobs);
        // The last jobs of the others end soon: spin first, then sleep.
        for (int spin = 0; spin < kSpins && pending_.load(std::memory_order_acquire) > 0; ++spin)
            pause();
        if (pending_.load(std::memory_order_acquire) > 0) {
            std::unique_lock<std::mutex> lock(mutex_);
            done_.wait(lock, [this] { return pending_.load(std::memory_order_acquire) == 0; });
        }
        return true;
    }

private:
    static constexpr int kSpins = 1 << 14;

    static void pause() {
#if defined(__SSE2__)
        _mm_pause();
#endif
    }

    void take_jobs(void (*call)(const void*, int), const void* context, int jobs) {
        for (int j; (j = next_.fetch_add(1, std::memory_order_relaxed)) < jobs;) call(context, j);
    }

    void serve(int number) {
        uint64_t seen = 0;
        while (true) {
            for (int spin = 0; spin < kSpins && generation_.load(std::memory_order_acquire) == seen;
                 ++spin)
                pause();
            void (*call)(const void*, int);
            const void* context;
            int jobs;
            bool part;
            {
                std::unique_lock<std::mutex> lock(mutex_);
                wake_.wait(lock, [&] {
                    return stop_ || generation_.load(std::memory_order_relaxed) != seen;
                });
                if (stop_) return;
                seen = generation_.load(std::memory_order_relaxed);
                call = call_;
                context = context_;
                jobs = jobs_;
                part = number < share_;
            }
            if (!part) continue;
            take_jobs(call, context, jobs);
            if (pending_.fetch_sub(1, std::memory_order_acq_rel) == 1) {
                std::lock_guard<std::mutex> lock(mutex_);
                done_.notify_one();
            }
        }
    }

    std::mutex running_;  // held by the run in progress
    std::mutex mutex_;    // guards the run's description and the workers
    std::condition_variable wake_, done_;
    std::vector<std::thread> workers_;
    std::atomic<uint64_t> generation_{0};
    std::atomic<int> next_{0};
    std::atomic<int> pending_{0};
    bool stop_ = false;
    void (*call_)(const void*, int) = nullptr;
    const void* context_ = nullptr;
    int jobs_ = 0;
    int share_ = 0;
};

}  // namespace

void rt_run_calls(int jobs, int threads, void (*call)(const void*, int), const void* context) {
    if (jobs <= 0) return;
    static BuildThreads build_threads;
    if (jobs > 1 && threads > 1 && build_threads.run(jobs, threads, call, context)) return;
    for (int j = 0; j < jobs; ++j) call(context, j);
}

int rt_build_threads() {
    return platform_usable_processors();
}

int rt_space_filling_order(int32_t* sorted, int count, const float (*corners)[3][3], int threads) {
    if (count <= 0) return 0;
    try {
        const int64_t n = count;
        Block<uint32_t> codes(2 * n);
        Block<int32_t> other(n);
        constexpr int kRadix = 1024;
        const int slices =
            static_cast<int>(std::clamp<int64_t>(n / (4 * kPiece), 1, std::max(threads, 1)));
        const int64_t size = (n + slices - 1) / slices;
        auto from = [&](int s) { return s * size; };
        auto to = [&](int s) { return std::min(n, (s + 1) * size); };  // exclusive
        Pool pool(slices > 1 ? threads : 1);
        auto centre = [&](int64_t i, int a) {
            const float* c[3] = {corners[i][0], corners[i][1], corners[i][2]};
            return 0.5f * (std::min(c[0][a], std::min(c[1][a], c[2][a])) +
                           std::max(c[0][a], std::max(c[1][a], c[2][a])));
        };
        // The centres' bounds, in slices.
        std::vector<std::array<float, 6>> bounds(static_cast<size_t>(slices));
        pool.run(slices, [&](int s) {
            float lo[3] = {FLT_MAX, FLT_MAX, FLT_MAX}, hi[3] = {-FLT_MAX, -FLT_MAX, -FLT_MAX};
            for (int64_t i = from(s); i < to(s); ++i)
                for (int a = 0; a < 3; ++a) {
                    const float c = centre(i, a);
                    lo[a] = std::min(lo[a], c);
                    hi[a] = std::max(hi[a], c);
                }
            for (int a = 0; a < 3; ++a) {
                bounds[static_cast<size_t>(s)][static_cast<size_t>(a)] = lo[a];
                bounds[static_cast<size_t>(s)][static_cast<size_t>(3 + a)] = hi[a];
            }
        });
        float lo[3] = {FLT_MAX, FLT_MAX, FLT_MAX}, hi[3] = {-FLT_MAX, -FLT_MAX, -FLT_MAX};
        for (const auto& b : bounds)
            for (int a = 0; a < 3; ++a) {
                lo[a] = std::min(lo[a], b[static_cast<size_t>(a)]);
                hi[a] = std::max(hi[a], b[static_cast<size_t>(3 + a)]);
            }
        // Spreads 10 bits to every third bit.
        auto spread = [](uint32_t v) {
            v = (v | (v << 16)) & 0x030000FFu;
            v = (v | (v << 8)) & 0x0300F00Fu;
            v = (v | (v << 4)) & 0x030C30C3u;
            v = (v | (v << 2)) & 0x09249249u;
            return v;
        };
        uint32_t* key = codes.get();
        uint32_t* key_out = codes.get() + n;
        int32_t* order = sorted;
        int32_t* order_out = other.get();
        pool.run(slices, [&](int s) {
            for (int64_t i = from(s); i < to(s); ++i) {
                uint32_t code = 0;
                for (int a = 0; a < 3; ++a) {
                    const float extent = hi[a] - lo[a];
                    float q = extent > 0.0f ? (centre(i, a) - lo[a]) / extent * 1023.0f : 0.0f;
                    if (!(q >= 0.0f)) q = 0.0f;  // also NaN
                    q = std::min(q, 1023.0f);
                    code |= spread(static_cast<uint32_t>(q)) << a;
                }
                key[i] = code;
                order[i] = static_cast<int32_t>(i);
            }
        });
        // Stable passes of ten bits over the upper twenty: each slice counts
        // its digits, takes its places after the earlier digits and the
        // earlier slices' entries of its own digit, and moves its entries
        // there in order. The lowest ten bits would only order triangles
        // within cells of a 128 x 128 x 64 grid or finer, which leaves the
        // build's memory accesses as local, for a third less sorting.
        std::vector<int64_t> start(static_cast<size_t>(slices) * kRadix);
        for (int shift = 10; shift < 30; shift += 10) {
            const bool last = shift + 10 >= 30;
            pool.run(slices, [&](int s) {
                int64_t* count_of = &start[static_cast<size_t>(s) * kRadix];
                std::fill(count_of, count_of + kRadix, 0);
                for (int64_t i = from(s); i < to(s); ++i) ++count_of[(key[i] >> shift) & 1023u];
            });
            int64_t at = 0;
            for (int d = 0; d < kRadix; ++d)
                for (int s = 0; s < slices; ++s) {
                    int64_t& c = start[static_cast<size_t>(s) * kRadix + static_cast<size_t>(d)];
                    const int64_t here = c;
                    c = at;
                    at += here;
                }
            pool.run(slices, [&](int s) {
                int64_t* place = &start[static_cast<size_t>(s) * kRadix];
                for (int64_t i = from(s); i < to(s); ++i) {
                    const int64_t p = place[(key[i] >> shift) & 1023u]++;
                    if (!last) key_out[p] = key[i];
                    order_out[p] = order[i];
                }
            });
            std::swap(key, key_out);
            std::swap(order, order_out);
        }
        // Two passes: the result is back in `sorted`.
        if (order != sorted) std::memcpy(sorted, order, sizeof(int32_t) * static_cast<size_t>(n));
        return 0;
    } catch (const std::bad_alloc&) {
        return -1;
    }
}
