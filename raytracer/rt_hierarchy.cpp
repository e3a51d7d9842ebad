// The scene hierarchy built on all cores. The hierarchy is the one the
// model's single-precision builder makes (binned surface-area heuristic,
// eight bins, nodes numbered depth first with the right subtree first):
// node for node and index entry for index entry the same, only sooner.
// Bin boxes are maxima and bin counts sums, so binning a range in pieces
// and merging the pieces gives the same bins in any order; a split's
// children depend only on which primitives fall left of the plane, not on
// their order. The large ranges near the root are split on the calling
// thread with their binning spread over the cores; the ranges below are
// built as independent subtrees on all cores, each numbered from 1; the
// pieces are then numbered and linked in the builder's order.
#include "raytracer/rt_hierarchy.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>
#include <thread>
#include <vector>

#include "foundation/degree_math.h"
#include "foundation/image_file.h"

namespace {

constexpr int kBins = 8;
constexpr float kLowest = -3.4028234663852886e38f;
constexpr float kShrink = 0.9999f;
// Ranges at least this large are binned on all cores.
constexpr int kParallelBinning = 1 << 16;
// Ranges at most this large (or a share of the whole) become subtrees.
constexpr int kSmallestSubtree = 1 << 12;

// Runs job(0) .. job(jobs - 1), each on a thread of its own where one can
// be started, else on the caller's.
template <typename Job>
void run_jobs(int jobs, const Job& job) {
    if (jobs <= 0) return;
    std::vector<std::thread> pool;
    int inline_from = jobs - 1;
    for (int w = 0; w + 1 < jobs; ++w) {
        try {
            pool.emplace_back(job, w);
        } catch (...) {
            inline_from = w;
            break;
        }
    }
    for (int w = inline_from; w < jobs; ++w) job(w);
    for (std::thread& t : pool) t.join();
}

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
    void take_box(const BvhPrimitiveFloat& p) {
        for (int a = 0; a < 3; ++a) {
            v[a][0] = std::max(v[a][0], p.v[a][0]);
            v[a][1] = std::max(v[a][1], p.v[a][1]);
        }
    }
    void take_centre(const BvhPrimitiveFloat& p) {
        for (int a = 0; a < 3; ++a) {
            v[a][0] = std::max(v[a][0], p.v[a][2]);
            v[a][1] = std::max(v[a][1], p.v[a][3]);
        }
    }
};

struct Bin {
    NegBox box;
    NegBox centres;
    int count;
};

struct Bins {
    Bin bin[kBins];
    void reset() {
        for (Bin& b : bin) {
            b.box.reset();
            b.centres.reset();
            b.count = 0;
        }
    }
    void take(const Bins& o) {
        for (int k = 0; k < kBins; ++k) {
            bin[k].box.take(o.bin[k].box);
            bin[k].centres.take(o.bin[k].centres);
            bin[k].count += o.bin[k].count;
        }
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

void bin_range(Bins* bins, const BvhPrimitiveFloat* prims, const int* index, int first, int last,
               const Range& r) {
    bins->reset();
    for (int i = first; i <= last; ++i) {
        const BvhPrimitiveFloat& p = prims[index[i]];
        Bin& b = bins->bin[bin_of(p, r)];
        b.box.take_box(p);
        b.centres.take_centre(p);
        ++b.count;
    }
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
    float a;
    float root_extra;
    int c;

    // Binned SAH on a range, its bins taken on `workers` threads.
    void decide(Decision* d, const Range& r, int workers) const {
        Bins bins;
        const int size = r.last - r.first + 1;
        if (workers <= 1 || size < kParallelBinning) {
            bin_range(&bins, prims, index, r.first, r.last, r);
        } else {
            std::vector<Bins> part(static_cast<size_t>(workers));
            const int chunk = (size + workers - 1) / workers;
            run_jobs(workers, [&](int w) {
                const int first = r.first + w * chunk;
                const int last = std::min(r.last, first + chunk - 1);
                if (first <= last) {
                    bin_range(&part[w], prims, index, first, last, r);
                } else {
                    part[w].reset();
                }
            });
            bins = part[0];
            for (int w = 1; w < workers; ++w) bins.take(part[w]);
        }
        Bin suffix[kBins];
        Bin* prefix = bins.bin;
        suffix[kBins - 1] = prefix[kBins - 1];
        for (int k = kBins - 2; k >= 0; --k) {
            suffix[k] = prefix[k];
            suffix[k].box.take(suffix[k + 1].box);
            suffix[k].centres.take(suffix[k + 1].centres);
            suffix[k].count += suffix[k + 1].count;
        }
        for (int k = 1; k < kBins; ++k) {
            prefix[k].box.take(prefix[k - 1].box);
            prefix[k].centres.take(prefix[k - 1].centres);
            prefix[k].count += prefix[k - 1].count;
        }
        const int total = suffix[0].count;
        int plane = 0;
        if (total >= c) {
            float best = a * static_cast<float>(total);
            const float range_area = r.cost_area;
            for (int j = 1; j < kBins; ++j) {
                const int nl = prefix[j - 1].count;
                const int nr = suffix[j].count;
                const float al = nl > 0 ? area_of(prefix[j - 1].box) + root_extra : 0.0f;
                const float ar = nr > 0 ? area_of(suffix[j].box) + root_extra : 0.0f;
                const float cost =
                    1.0f +
                    a * (static_cast<float>(nl) * al + static_cast<float>(nr) * ar) / range_area;
                if (cost < best) {
                    best = cost;
                    plane = j;
                }
            }
        }
        d->plane = plane;
        if (plane == 0) return;
        // Entries with a bin below the plane go first.
        int lo = r.first, hi = r.last;
        while (true) {
            while (lo <= hi && bin_of(prims[index[lo]], r) < plane) ++lo;
            while (lo <= hi && bin_of(prims[index[hi]], r) >= plane) --hi;
            if (lo >= hi) break;
            std::swap(index[lo], index[hi]);
        }
        d->left_box = prefix[plane - 1].box;
        d->right_box = suffix[plane].box;
        const int right_count = suffix[plane].count;
        d->left = Range{r.first,
                        r.last - right_count,
                        r.depth + 1,
                        0,
                        0.0f,
                        0.0f,
                        area_of(prefix[plane - 1].box) + root_extra};
        choose_axis(&d->left, prefix[plane - 1].centres);
        d->right = Range{r.last - right_count + 1,
                         r.last,
                         r.depth + 1,
                         0,
                         0.0f,
                         0.0f,
                         area_of(suffix[plane].box) + root_extra};
        choose_axis(&d->right, suffix[plane].centres);
    }

    // A leaf's run: sorted, its last entry negated; the link to it.
    int32_t leaf(const Range& r) const {
        std::sort(index + r.first, index + r.last + 1);
        index[r.last] = -index[r.last];
        return -r.first;
    }
};

// A subtree built on one thread: its nodes numbered from 1 in the builder's
// order, or a leaf.
struct Subtree {
    Range range{};
    int32_t link = 0;                 // the root's link: -first for a leaf, else 1
    std::vector<BvhNodeFloat> nodes;  // 1-based
    int depth = 0;
};

// The builder's loop over one range and everything below it.
void build_subtree(const Builder& b, Subtree* s) {
    struct Pending {
        Range range;
        int parent;  // -n left child of local node n, +n right child, 0 the subtree root
    };
    std::vector<Pending> stack;
    s->nodes.reserve(static_cast<size_t>(s->range.last - s->range.first + 1));
    s->nodes.assign(1, BvhNodeFloat{});
    s->depth = s->range.depth;
    s->link = 0;
    stack.push_back({s->range, 0});
    while (!stack.empty()) {
        const Pending p = stack.back();
        stack.pop_back();
        Decision d;
        b.decide(&d, p.range, 1);
        int32_t link;
        if (d.plane == 0) {
            link = b.leaf(p.range);
        } else {
            link = static_cast<int32_t>(s->nodes.size());
            BvhNodeFloat node{};
            write_child(&node, 0, d.left_box);
            write_child(&node, 1, d.right_box);
            s->nodes.push_back(node);
            s->depth = std::max(s->depth, d.right.depth);
            // The left child waits below the right one, as in the builder.
            stack.push_back({d.left, -link});
            stack.push_back({d.right, link});
        }
        if (p.parent < 0) {
            s->nodes[-p.parent].left = link;
        } else if (p.parent > 0) {
            s->nodes[p.parent].right = link;
        } else {
            s->link = link;
        }
    }
}

// A node of the top of the tree, split on the calling thread. A child is a
// top node (positive: its number in `top`), a subtree (its number in
// `subtrees`, stored as kSubtree + k), or a leaf link (negative).
constexpr int32_t kSubtree = 1 << 30;
struct TopNode {
    BvhNodeFloat boxes;
    int32_t left;
    int32_t right;
};

struct Assembly {
    const std::vector<TopNode>& top;
    const std::vector<Subtree>& subtrees;
    BvhNodeFloat* out;
    int next;

    int32_t place_child(int32_t child) {
        if (child < 0) return child;
        if (child >= kSubtree) {
            const Subtree& s = subtrees[static_cast<size_t>(child - kSubtree)];
            if (s.link < 0) return s.link;
            const int base = next - 1;
            const int count = static_cast<int>(s.nodes.size()) - 1;
            for (int k = 1; k <= count; ++k) {
                BvhNodeFloat n = s.nodes[static_cast<size_t>(k)];
                if (n.left > 0) n.left += base;
                if (n.right > 0) n.right += base;
                out[base + k] = n;
            }
            next += count;
            return base + 1;
        }
        return place(child);
    }
    // Numbers a top node, then its right subtree, then its left one.
    int32_t place(int32_t t) {
        const int number = next++;
        const TopNode& n = top[static_cast<size_t>(t)];
        BvhNodeFloat node = n.boxes;
        node.right = place_child(n.right);
        node.left = place_child(n.left);
        out[number] = node;
        return number;
    }
};

}  // namespace

namespace {

int build(BvhNodeFloat* nodes, int* counter, int* depth, int count,
          const BvhPrimitiveFloat* primitives, int* index, float a, float b, int c, int threads) {
    *counter = 0;
    *depth = 0;
    nodes[0] = BvhNodeFloat{};
    nodes[1] = BvhNodeFloat{};
    if (threads < 1) threads = 1;
    NegBox root_box, root_centres;
    root_box.reset();
    root_centres.reset();
    for (int i = 1; i <= count; ++i) {
        const BvhPrimitiveFloat& p = primitives[std::abs(index[i])];
        root_box.take_box(p);
        root_centres.take_centre(p);
    }
    Builder builder{primitives, index, a, b * area_of(root_box), c};
    Range root{1, count, 1, 0, 0.0f, 0.0f, area_of(root_box) + builder.root_extra};
    choose_axis(&root, root_centres);

    // The top: ranges larger than a subtree's share, split here.
    const int subtree_size = std::max(kSmallestSubtree, count / (8 * threads));
    std::vector<TopNode> top;
    std::vector<Subtree> subtrees;
    struct Pending {
        Range range;
        int parent;  // -t left child of top node t, +t right child, 0 the root
    };
    std::vector<Pending> stack = {{root, 0}};
    int greatest = 1;
    int32_t root_link = 0;
    while (!stack.empty()) {
        const Pending p = stack.back();
        stack.pop_back();
        int32_t link;
        if (threads == 1 || p.range.last - p.range.first + 1 <= subtree_size) {
            link = kSubtree + static_cast<int32_t>(subtrees.size());
            Subtree s;
            s.range = p.range;
            subtrees.push_back(std::move(s));
        } else {
            Decision d;
            builder.decide(&d, p.range, threads);
            if (d.plane == 0) {
                link = builder.leaf(p.range);
            } else {
                link = static_cast<int32_t>(top.size());
                TopNode t{};
                write_child(&t.boxes, 0, d.left_box);
                write_child(&t.boxes, 1, d.right_box);
                top.push_back(t);
                greatest = std::max(greatest, d.right.depth);
                stack.push_back({d.left, -link - 1});
                stack.push_back({d.right, link + 1});
            }
        }
        if (p.parent < 0) {
            top[static_cast<size_t>(-p.parent - 1)].left = link;
        } else if (p.parent > 0) {
            top[static_cast<size_t>(p.parent - 1)].right = link;
        } else {
            root_link = link;
        }
    }

    // The subtrees on all cores, largest first.
    std::vector<int> order(subtrees.size());
    for (size_t k = 0; k < order.size(); ++k) order[k] = static_cast<int>(k);
    std::sort(order.begin(), order.end(), [&](int x, int y) {
        const Range& rx = subtrees[static_cast<size_t>(x)].range;
        const Range& ry = subtrees[static_cast<size_t>(y)].range;
        return rx.last - rx.first > ry.last - ry.first;
    });
    std::atomic<size_t> next_task{0};
    std::atomic<bool> failed{false};
    auto work = [&] {
        try {
            for (size_t k; (k = next_task.fetch_add(1)) < order.size();)
                build_subtree(builder, &subtrees[static_cast<size_t>(order[k])]);
        } catch (const std::bad_alloc&) {
            failed = true;
            next_task = order.size();
        }
    };
    run_jobs(std::min<int>(threads, static_cast<int>(subtrees.size())), [&](int) { work(); });
    if (failed) return -1;
    for (const Subtree& s : subtrees) greatest = std::max(greatest, s.depth);

    // Number everything in the builder's order.
    Assembly assembly{top, subtrees, nodes, 1};
    int32_t link = root_link;
    if (link >= 0 && link < kSubtree) {
        assembly.place(link);
    } else {
        link = assembly.place_child(link);
        if (link < 0) {
            // The root is a leaf: node 1 holds it with the whole box twice.
            nodes[1] = BvhNodeFloat{};
            nodes[1].left = link;
            nodes[1].right = 0;
            write_child(&nodes[1], 0, root_box);
            write_child(&nodes[1], 1, root_box);
        }
    }
    *counter = assembly.next;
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
};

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
        if (b.left != 0) slots[count++] = {b.left, &b, 0};
        if (b.right != 0) slots[count++] = {b.right, &b, 1};
        while (count < kRtWideWidth) {
            int open = -1;
            float largest = -1.0f;
            for (int k = 0; k < count; ++k) {
                if (slots[k].link <= 0) continue;
                const float area = child_area(*slots[k].parent, slots[k].side);
                if (area > largest) {
                    largest = area;
                    open = k;
                }
            }
            if (open < 0) break;
            const BvhNodeFloat& inner = nodes[slots[open].link];
            // The left child takes the opened slot, the right one the end,
            // so that no link is lost for a null right child.
            WideSlot left{inner.left, &inner, 0}, right{inner.right, &inner, 1};
            if (left.link == 0) std::swap(left, right);
            slots[open] = left;
            if (right.link != 0) slots[count++] = right;
        }
        int32_t child[kRtWideWidth];
        int32_t next = *used;
        for (int k = 0; k < count; ++k) child[k] = slots[k].link > 0 ? next++ : slots[k].link;
        *used = next;
        if (wide) {
            RtWideNode& w = wide[p.number];
            for (int a = 0; a < 3; ++a)
                for (int k = 0; k < kRtWideWidth; ++k) {
                    w.lo[a][k] = k < count ? slots[k].parent->box[a][slots[k].side] : INFINITY;
                    w.hi[a][k] = k < count ? slots[k].parent->box[a][2 + slots[k].side] : -INFINITY;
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

int rt_wide_build(RtWideNode** out, const BvhNodeFloat* nodes, int node_count, int threads) {
    *out = nullptr;
    if (!nodes || node_count <= 0) return 0;
    // Node 0 is never used. Every wide node takes up at least one binary
    // node: the block for that many is only touched as far as it is filled.
    const int64_t room = static_cast<int64_t>(node_count) + 2;
    auto* wide =
        static_cast<RtWideNode*>(rt_alloc_aligned(room * static_cast<int64_t>(sizeof(RtWideNode))));
    if (!wide) return -1;
    wide[0] = RtWideNode{};
    try {
        // The top on the caller's thread; the subtrees below it are counted,
        // given their ranges of numbers and made on all cores.
        std::vector<WideItem> jobs;
        int32_t used = 2;
        bool deep = !collapse(nodes, wide, WideItem{1, 1, 1}, &used, 3, &jobs);
        std::vector<int32_t> first(jobs.size() + 1, 0);
        std::atomic<size_t> next_job{0};
        std::atomic<bool> failed{false}, too_deep{false};
        auto run = [&](bool fill) {
            next_job = 0;
            run_jobs(std::min<int>(std::max(threads, 1), static_cast<int>(jobs.size())), [&](int) {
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
        if (!deep) {
            run(false);
            first[0] = used;
            for (size_t j = 0; j < jobs.size(); ++j) first[j + 1] += first[j];
            if (!failed && !too_deep) run(true);
        }
        if (failed) {
            img_free_pixels(wide);
            return -1;
        }
        if (deep || too_deep) {
            img_free_pixels(wide);  // the binary walk serves
            return 0;
        }
        *out = wide;
        return 0;
    } catch (const std::bad_alloc&) {
        img_free_pixels(wide);
        return -1;
    }
}

int rt_build_threads() {
    return static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
}
