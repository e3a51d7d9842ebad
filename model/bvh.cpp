// Bounding-volume hierarchies. See bvh.h.
#include "model/bvh.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "foundation/degree_math.h"
#include "foundation/grow_array.h"
#include "foundation/large_blocks.h"
#include "model/geometry_tables.h"
#include "model/ray_triangle.h"
#include "model/part_boxes.h"
#include "model/part_table.h"
#include "model/services_used.h"

namespace {

// Eight bins along the split axis give seven candidate planes, j = 1..7, each with bins 0..j-1 on
// the left.
constexpr int kBins = 8;
// The range stack starts with this many records; geom_bvh_stack_push also never grows it to fewer.
constexpr int kFirstStackRecords = 32;
// Entries of the part walks' stack made with the model hierarchy: room for
// part hierarchies up to 63 levels deep (a million triangles in a balanced
// tree need 21).
constexpr int kFirstPartWalk = 64;

// Constants of one scalar type: the bin factor and the value every empty
// box component starts from (a union is a maximum of negated minima and of
// maxima).
template <typename T>
struct Scalar;
template <>
struct Scalar<double> {
    // The most negative finite double, so the first take() into a reset box replaces it.
    static constexpr double lowest = -1.7976931348623157e308;
    // Scales the bin factor slightly below kBins, so the highest centroid maps to bin 7 rather
    // than 8.
    static constexpr double shrink = 0.9999;
};
template <>
struct Scalar<float> {
    static constexpr float lowest = -3.4028234663852886e38f;
    static constexpr float shrink = 0.9999f;
};

// A box in negated-minimum form: per axis -min, max.
template <typename T, int D>
struct NegBox {
    // v[a][0] holds -min and v[a][1] holds max, so the union of two boxes is a per-component
    // maximum.
    T v[D][2];
    void reset() {
        // A reset box has extent lowest + lowest on each axis; area_of clamps that negative extent
        // to 0.
        for (int a = 0; a < D; ++a) v[a][0] = v[a][1] = Scalar<T>::lowest;
    }
    void take(const NegBox& o) {
        for (int a = 0; a < D; ++a) {
            v[a][0] = std::max(v[a][0], o.v[a][0]);
            v[a][1] = std::max(v[a][1], o.v[a][1]);
        }
    }
};

// A bin keeps the union of its primitives' boxes, the union of their centroids, and how many fall
// in it.
template <typename T, int D>
struct Bin {
    NegBox<T, D> box;
    NegBox<T, D> centres;
    int count;
};

// Surface area in 3D, perimeter in 2D; extents that are not positive count 0.
template <typename T, int D>
T area_of(const NegBox<T, D>& b) {
    T d[D];
    for (int a = 0; a < D; ++a) {
        // -min + max gives max - min.
        const T e = b.v[a][1] + b.v[a][0];
        d[a] = e > T(0) ? e : T(0);
    }
    if constexpr (D == 3) {
        // 2(xy + xz + yz) rearranged; a 1 x 2 x 3 box gives 2 * ((2 + 3) * 1 + 2 * 3) = 22.
        return T(2) * ((d[1] + d[2]) * d[0] + d[1] * d[2]);
    } else {
        return T(2) * (d[0] + d[1]);
    }
}

// Split axis, -cmin and bin scale of a range from its centroid box.
template <typename T, int D>
void choose_axis(BvhRange* r, const NegBox<T, D>& centres) {
    // The axis with the widest centroid spread wins; on a tie the lower axis stays, and best
    // starting at -1 makes axis 0 the answer when every extent is 0.
    int axis = 0;
    T best = T(-1);
    for (int a = 0; a < D; ++a) {
        T e = centres.v[a][1] + centres.v[a][0];
        if (!(e > T(0))) e = T(0);
        if (e > best) {
            best = e;
            axis = a;
        }
    }
    T extent = best;
    // When all centroids coincide the extent becomes 1, so scale stays finite and every primitive
    // lands in bin 0; every split then costs more than a leaf, so the range becomes a leaf.
    if (static_cast<double>(extent) < geom_tolerance) extent = T(1);
    r->axis = axis;
    r->neg_cmin = static_cast<double>(centres.v[axis][0]);
    // Example: a centroid extent of 4 gives scale 8 / 4 * 0.9999 = 1.9998, and the centroid at
    // cmax maps to 4 * 1.9998 = 7.9992, which is bin 7.
    r->scale = static_cast<double>((T(kBins) / extent) * Scalar<T>::shrink);
}

template <typename T, int D>
NegBox<T, D> box_of(const BvhPrimitiveT<T, D>& p) {
    NegBox<T, D> b;
    for (int a = 0; a < D; ++a) {
        b.v[a][0] = p.v[a][0];
        b.v[a][1] = p.v[a][1];
    }
    return b;
}
template <typename T, int D>
NegBox<T, D> centre_of(const BvhPrimitiveT<T, D>& p) {
    NegBox<T, D> b;
    for (int a = 0; a < D; ++a) {
        b.v[a][0] = p.v[a][2];
        b.v[a][1] = p.v[a][3];
    }
    return b;
}

template <typename T, int D>
int bin_of(const BvhPrimitiveT<T, D>& p, const BvhRange& r) {
    const T c = p.v[r.axis][3];
    // (centre - cmin) * scale, measured along the range's split axis.
    const T x = (c + static_cast<T>(r.neg_cmin)) * static_cast<T>(r.scale);
    int k = static_cast<int>(x);  // toward zero
    // The clamp catches centroids that rounding puts just outside 0..kBins.
    return std::clamp(k, 0, kBins - 1);
}

// Writes a child box (minima no longer negated) into slot side (0 left,
// 1 right) of the node.
template <typename T, int D>
void write_child(BvhNodeT<T, D>* node, int side, const NegBox<T, D>& b) {
    // Per axis the node stores min left, min right, max left, max right.
    for (int a = 0; a < D; ++a) {
        node->box[a][side] = -b.v[a][0];
        node->box[a][2 + side] = b.v[a][1];
    }
}

// Builds a hierarchy top-down with binned area costs. It reorders index[1..count] (primitive
// numbers) in place; a leaf is stored in its parent as -first, and the last entry of each leaf run
// is negated to end it. a weighs primitive tests against a node step (cost 1), b adds b * root
// area to every box area, and ranges with fewer than c primitives become leaves.
template <typename T, int D>
int build(BvhNodeT<T, D>* nodes, int* counter, int* depth, int count,
          const BvhPrimitiveT<T, D>* prims, int* index, T a, T b, int c, bool prealloc) {
    *counter = 0;
    *depth = 0;
    nodes[0] = BvhNodeT<T, D>{};
    nodes[1] = BvhNodeT<T, D>{};
    // The node number the next split fills; the root is node 1.
    int n = 1;
    // The root range has depth 1; a tree that is a single leaf reports 1.
    int greatest = 1;

    BvhRange* base = nullptr;
    BvhRange* top = nullptr;
    BvhRange* end = nullptr;
    // The float build reserves its stack here; the others leave base null, and their first push
    // grows it through realloc of null.
    if (prealloc) {
        base = static_cast<BvhRange*>(std::malloc(sizeof(BvhRange) * kFirstStackRecords));
        if (base == nullptr) return -1;
        top = base;
        end = base + kFirstStackRecords;
    }

    // Root: the union over the listed primitives.
    NegBox<T, D> root_box, root_centres;
    root_box.reset();
    root_centres.reset();
    for (int i = 1; i <= count; ++i) {
        const auto& p = prims[std::abs(index[i])];
        root_box.take(box_of(p));
        root_centres.take(centre_of(p));
    }
    // With b = 0, as both Document builds pass, no area is added.
    const T root_extra = b * area_of(root_box);

    if (geom_bvh_stack_push(&top, &base, &end) != 0) {
        std::free(base);
        return -1;
    }
    {
        // After a push the new record is top[-1].
        BvhRange& r = top[-1];
        r.first = 1;
        r.last = count;
        r.parent = 0;
        r.depth = 1;
        r.cost_area = static_cast<double>(area_of(root_box) + root_extra);
        choose_axis(&r, root_centres);
    }

    Bin<T, D> bins[kBins];
    Bin<T, D> suffix[kBins];
    // Each pass either turns the top range into a leaf and pops it, or rewrites it in place as the
    // left half and pushes the right half, so the right half is handled next.
    while (top != base) {
        BvhRange& r = top[-1];
        for (auto& bin : bins) {
            bin.box.reset();
            bin.centres.reset();
            bin.count = 0;
        }
        for (int i = r.first; i <= r.last; ++i) {
            const auto& p = prims[index[i]];
            Bin<T, D>& bin = bins[bin_of(p, r)];
            bin.box.take(box_of(p));
            bin.centres.take(centre_of(p));
            ++bin.count;
        }
        // suffix[k] becomes the union of bins k..7.
        suffix[kBins - 1] = bins[kBins - 1];
        for (int k = kBins - 2; k >= 0; --k) {
            suffix[k] = bins[k];
            suffix[k].box.take(suffix[k + 1].box);
            suffix[k].centres.take(suffix[k + 1].centres);
            suffix[k].count += suffix[k + 1].count;
        }
        // bins[k] becomes the union of bins 0..k in place, so bins[j - 1] is the left side of
        // plane j.
        for (int k = 1; k < kBins; ++k) {
            bins[k].box.take(bins[k - 1].box);
            bins[k].centres.take(bins[k - 1].centres);
            bins[k].count += bins[k - 1].count;
        }
        const int total = suffix[0].count;
        int plane = 0;
        if (total >= c) {
            // The leaf cost is the start, so plane stays 0 unless a split is cheaper. Example: a =
            // 1000 and two primitives, each with 0.3 of the range's area, gives 1 + 1000 * 0.6 =
            // 601, below 2000, so the range splits.
            T best = a * static_cast<T>(total);
            const T range_area = static_cast<T>(r.cost_area);
            for (int j = 1; j < kBins; ++j) {
                const int nl = bins[j - 1].count;
                const int nr = suffix[j].count;
                // An empty side adds nothing to the cost.
                const T al = nl > 0 ? area_of(bins[j - 1].box) + root_extra : T(0);
                const T ar = nr > 0 ? area_of(suffix[j].box) + root_extra : T(0);
                const T cost =
                    T(1) + a * (static_cast<T>(nl) * al + static_cast<T>(nr) * ar) / range_area;
                if (cost < best) {
                    best = cost;
                    plane = j;
                }
            }
        }
        if (plane == 0) {
            // Leaf.
            if (r.parent < 0) {
                nodes[-r.parent].left = -r.first;
            } else if (r.parent > 0) {
                nodes[r.parent].right = -r.first;
            } else {
                // A root that is a leaf becomes node 1, with its run on the left, 0 on the right,
                // and the root box in both slots.
                nodes[1].left = -r.first;
                nodes[1].right = 0;
                write_child(&nodes[n], 0, root_box);
                write_child(&nodes[n], 1, root_box);
            }
            // The run is sorted by primitive number, then its last entry is negated to mark where
            // the leaf ends.
            std::sort(index + r.first, index + r.last + 1);
            index[r.last] = -index[r.last];
            --top;
            continue;
        }
        // Split: entries with a bin below the plane go first.
        const BvhRange whole = r;
        int lo = whole.first;
        int hi = whole.last;
        // Partitions the run so entries with a bin below the plane come first; the left part then
        // holds exactly bins[plane - 1].count entries.
        while (true) {
            while (lo <= hi && bin_of(prims[index[lo]], whole) < plane) ++lo;
            while (lo <= hi && bin_of(prims[index[hi]], whole) >= plane) --hi;
            if (lo >= hi) break;
            std::swap(index[lo], index[hi]);
        }
        BvhNodeT<T, D>& node = nodes[n];
        if (whole.parent < 0) {
            nodes[-whole.parent].left = n;
        } else if (whole.parent > 0) {
            nodes[whole.parent].right = n;
        }
        write_child(&node, 0, bins[plane - 1].box);
        write_child(&node, 1, suffix[plane].box);
        const int right_count = suffix[plane].count;
        // The left half reuses this record, ending right_count entries before the old end.
        r.last = whole.last - right_count;
        r.parent = -n;
        r.depth = whole.depth + 1;
        r.cost_area = static_cast<double>(area_of(bins[plane - 1].box) + root_extra);
        choose_axis(&r, bins[plane - 1].centres);
        // Saved before the push, which may reallocate the stack and leave r dangling.
        const int left_last = r.last;
        if (geom_bvh_stack_push(&top, &base, &end) != 0) {
            std::free(base);
            return -1;
        }
        BvhRange& right = top[-1];
        right.first = left_last + 1;
        right.last = whole.last;
        right.parent = n;
        right.depth = whole.depth + 1;
        right.cost_area = static_cast<double>(area_of(suffix[plane].box) + root_extra);
        choose_axis(&right, suffix[plane].centres);
        // Both halves share one depth, so the right one alone keeps the maximum.
        greatest = std::max(greatest, right.depth);
        ++n;
    }
    std::free(base);
    *counter = n;
    *depth = greatest;
    return 0;
}

PartBvh* part_entry(Document* doc, int part) {
    // Null when no hierarchy table exists or the part lies outside 1..part count.
    if (doc->part_bvhs == nullptr || part < 1 || part > doc->parts.count) return nullptr;
    return &doc->part_bvhs[part];
}

// Writes -lo, hi, -centre, centre per axis, the layout that box_of and centre_of read.
void set_primitive(BvhPrimitive* p, const double* lo, const double* hi) {
    for (int a = 0; a < 3; ++a) {
        p->v[a][0] = -lo[a];
        p->v[a][1] = hi[a];
        const double c = (lo[a] + hi[a]) / 2;
        p->v[a][2] = -c;
        p->v[a][3] = c;
    }
}

}  // namespace

// A full stack doubles, to at least 32 records, and top keeps its offset; on failure nothing
// changes and -1 is returned. Example: 32 records in use grow to 64.
int geom_bvh_stack_push(BvhRange** top, BvhRange** base, BvhRange** end) {
    if (*top == *end) {
        const ptrdiff_t used = *top - *base;
        const ptrdiff_t records = std::max<ptrdiff_t>(2 * (*end - *base), kFirstStackRecords);
        void* grown = std::realloc(*base, sizeof(BvhRange) * static_cast<size_t>(records));
        if (grown == nullptr) return -1;
        *base = static_cast<BvhRange*>(grown);
        *top = *base + used;
        *end = *base + records;
    }
    ++*top;
    return 0;
}

int geom_bvh_build(BvhNode* nodes, int* counter, int* depth, int count,
                   const BvhPrimitive* primitives, int* index, double a, double b, int c) {
    // The double builds leave the first stack allocation to geom_bvh_stack_push; the float build
    // preallocates.
    return build<double, 3>(nodes, counter, depth, count, primitives, index, a, b, c, false);
}

int geom_bvh_build_float(BvhNodeFloat* nodes, int* counter, int* depth, int count,
                         const BvhPrimitiveFloat* primitives, int* index, float a, float b, int c) {
    return build<float, 3>(nodes, counter, depth, count, primitives, index, a, b, c, true);
}

int geom_bvh_build_2d(BvhNode2d* nodes, int* counter, int* depth, int count,
                      const BvhPrimitive2d* primitives, int* index, double a, double b, int c) {
    return build<double, 2>(nodes, counter, depth, count, primitives, index, a, b, c, false);
}

// ---- rays ----------------------------------------------------------------------------

int geom_ray_setup(BvhRay* ray, const Point3* origin, const Point3* direction, double max_distance,
                   int robust) {
    const double o[3] = {origin->x, origin->y, origin->z};
    const double d[3] = {direction->x, direction->y, direction->z};
    constexpr double inf = std::numeric_limits<double>::infinity();
    for (int a = 0; a < 3; ++a) {
        BvhRayAxis& ax = ray->axis[a];
        ax.neg_origin = -o[a];
        // A zero component gives an infinity carrying the zero's sign, so -0.0 gives -inf.
        ax.inv = d[a] == 0.0 ? std::copysign(inf, d[a]) : 1.0 / d[a];
        ax.neg_inv = -ax.inv;
        ax.sign = ax.inv < 0 ? -1 : 0;
    }
    ray->max_distance = max_distance;
    // Without robust, only the z axis's sign (-1 or 0) is answered.
    if (!robust) return ray->axis[2].sign;

    int dom = 0;
    for (int a = 1; a < 3; ++a) {
        // The dominant axis has the largest |d|, ties keeping the lower axis; its reciprocals stay
        // exact.
        if (std::fabs(d[a]) > std::fabs(d[dom])) dom = a;
    }
    // |x| rounded to single precision, plus 1 in single precision.
    auto r = [](double x) { return static_cast<double>(static_cast<float>(std::fabs(x)) + 1.0f); };
    constexpr double ulp = 8.881784197001252e-16;  // 2^-50
    for (int a = 0; a < 3; ++a) {
        BvhRayAxis& ax = ray->axis[a];
        if (a == dom || !std::isfinite(ax.inv)) continue;
        // On the other finite axes inv shrinks and neg_inv grows by a few units of 2^-50 relative.
        // Example: d = (1, 0.5, 0) makes axis 0 dominant; axis 1 has inv 2 and r(2) = 3, so inv
        // becomes 2 * (1 - 3 * 2^-50); axis 2 is infinite and skipped.
        ax.inv *= std::max(0.0, 1.0 - r(ax.inv * d[dom]) * ulp);
        ax.neg_inv *= 1.0 + r(d[dom] * ax.inv) * ulp;
    }
    return dom;
}

// ---- the Document's hierarchies ------------------------------------------------------

int doc_model_bvh_build(Document* doc) {
    // Any previous hierarchy goes first; with no parts, model_bvh stays null and 0 is returned.
    doc_model_bvh_free(doc);
    const int count = doc->parts.count;
    if (count < 1) return 0;
    // One extra item in each array, because parts, nodes and index entries count from 1.
    auto* nodes = static_cast<BvhNode*>(std::malloc(sizeof(BvhNode) * (count + 1)));
    auto* index = static_cast<int*>(std::malloc(sizeof(int) * (count + 1)));
    auto* prims = static_cast<BvhPrimitive*>(std::malloc(sizeof(BvhPrimitive) * (count + 1)));
    auto* record = static_cast<ModelBvh*>(std::malloc(sizeof(ModelBvh)));
    auto fail = [&] {
        std::free(nodes);
        std::free(index);
        std::free(prims);
        std::free(record);
        return -1;
    };
    if (nodes == nullptr || index == nullptr || prims == nullptr || record == nullptr)
        return fail();
    // Primitive records stay at their part's number; the index lists the
    // parts that have a box.
    int listed = 0;
    for (int p = 1; p <= count; ++p) {
        double lo[3], hi[3];
        // Parts whose bounding-box call fails are left out of the index.
        if (doc_part_bounding_box_with_refs(doc, p, &lo[0], &hi[0], &lo[1], &hi[1], &lo[2],
                                            &hi[2]) != 0) {
            continue;
        }
        set_primitive(&prims[p], lo, hi);
        index[++listed] = p;
    }
    // When no part has a box, -1 is returned and model_bvh stays null.
    if (listed == 0) return fail();
    int counter = 0, depth = 0;
    if (geom_bvh_build(nodes, &counter, &depth, listed, prims, index, 1000.0, 0.0, 1) != 0) {
        return fail();
    }
    // The primitives are dropped once the boxes are in the nodes; nodes and index are kept in the
    // record.
    std::free(prims);
    prims = nullptr;
    // The walk stacks are made with the hierarchy: a query allocates nothing.
    auto* walk = static_cast<BvhWalkEntry*>(std::malloc(sizeof(BvhWalkEntry) * (depth + 1)));
    auto* part_walk =
        static_cast<BvhWalkEntry*>(std::malloc(sizeof(BvhWalkEntry) * kFirstPartWalk));
    if (walk == nullptr || part_walk == nullptr) {
        std::free(walk);
        std::free(part_walk);
        return fail();
    }
    *record = ModelBvh{counter, nodes, index, depth, walk, part_walk, kFirstPartWalk};
    doc->model_bvh = record;
    return 0;
}

// Builds on first use; a failed build is handed on, and a document without parts answers an empty
// hierarchy.
int doc_model_bvh(Document* doc, int* counter, BvhNode** nodes, int** index) {
    if (doc->model_bvh == nullptr) {
        const int r = doc_model_bvh_build(doc);
        if (r < 0) return r;
    }
    if (doc->model_bvh == nullptr) {  // a document without parts
        *counter = 0;
        *nodes = nullptr;
        *index = nullptr;
        return 0;
    }
    *counter = doc->model_bvh->node_count;
    *nodes = doc->model_bvh->nodes;
    *index = doc->model_bvh->index;
    return 0;
}

int doc_part_bvh_build(Document* doc, int part) {
    PartBvh* e = part_entry(doc, part);
    if (e == nullptr) return -1;
    // Set before anything else, so that later frees scan the table.
    doc->part_bvhs_built = 1;
    doc_part_bvh_entry_free(e);
    const int ensured = ogl2_part_triangles_ensure(doc, part);
    // A positive ensure result is passed on when the part has no triangles.
    if (ensured < 0) return ensured;
    int t = 0;
    const int* corners = nullptr;
    if (ogl2_part_triangles_get(*doc, part, &t, &corners) != 0) return -1;
    if (t == 0) {
        // State 1 with no nodes: built but empty, which doc_part_bvh answers as -2.
        e->state = 1;
        return ensured;
    }
    const double* base = doc_part_points_base(*doc, part);
    if (base == nullptr) return -1;
    auto* nodes = static_cast<BvhNode*>(std::malloc(sizeof(BvhNode) * (t + 1)));
    auto* index = static_cast<int*>(std::malloc(sizeof(int) * (t + 1)));
    auto* prims = static_cast<BvhPrimitive*>(std::malloc(sizeof(BvhPrimitive) * (t + 1)));
    if (nodes == nullptr || index == nullptr || prims == nullptr) {
        std::free(nodes);
        std::free(index);
        std::free(prims);
        return -1;
    }
    const int points = doc_part_point_count(*doc, part);
    for (int k = 1; k <= t; ++k) {
        // Corners that name no point of the part (negative ones) stay out
        // of the box; a triangle without any gets the part's first point.
        double lo[3], hi[3];
        bool any = false;
        for (int c = 0; c < 3; ++c) {
            // Triangle k's corners sit at corners[3k..3k+2]; point j's coordinates start at base +
            // 3j + 1.
            const int corner = corners[3 * k + c];
            if (corner < 1 || corner > points) continue;
            const double* q = base + 3 * corner + 1;
            for (int a = 0; a < 3; ++a) {
                if (!any || q[a] < lo[a]) lo[a] = q[a];
                if (!any || q[a] > hi[a]) hi[a] = q[a];
            }
            any = true;
        }
        if (!any) {
            for (int a = 0; a < 3; ++a) lo[a] = hi[a] = base[3 + 1 + a];
        }
        set_primitive(&prims[k], lo, hi);
        index[k] = k;
    }
    int counter = 0, depth = 0;
    // a = 10 here against 1000 for the part hierarchy, so triangle ranges split more readily.
    const int r = geom_bvh_build(nodes, &counter, &depth, t, prims, index, 10.0, 0.0, 1);
    std::free(prims);
    if (r != 0) {
        std::free(nodes);
        std::free(index);
        return r;
    }
    *e = PartBvh{counter, nodes, index, 1, depth};
    return 0;
}

// -1 for a bad part, a build error passed on, -2 for a part without triangles, 0 with the outputs
// filled.
int doc_part_bvh(Document* doc, int part, int* counter, BvhNode** nodes, int** index) {
    *counter = 0;
    *nodes = nullptr;
    *index = nullptr;
    PartBvh* e = part_entry(doc, part);
    if (e == nullptr) return -1;
    if (e->state != 1) {
        const int r = doc_part_bvh_build(doc, part);
        if (r < 0) return r;
    }
    if (e->nodes == nullptr) return -2;
    *counter = e->node_count;
    *nodes = e->nodes;
    *index = e->index;
    return 0;
}

int doc_model_bvh_depth(const Document* doc) {
    return doc->model_bvh == nullptr ? 0 : doc->model_bvh->depth;
}

int doc_part_bvh_depth(const Document* doc, int part) {
    // Checked against the capacity, not the part count.
    if (doc->part_bvhs == nullptr || part < 1 || part > doc->parts.capacity) return 0;
    const PartBvh& e = doc->part_bvhs[part];
    return e.state == 1 && e.nodes != nullptr ? e.depth : 0;
}

BvhWalkEntry* doc_model_bvh_walk_stack(Document* doc) {
    return doc->model_bvh == nullptr ? nullptr : doc->model_bvh->walk;
}

BvhWalkEntry* doc_part_bvh_walk_stack(Document* doc, int part_depth) {
    ModelBvh* m = doc->model_bvh;
    if (m == nullptr) return nullptr;
    if (part_depth + 1 > m->part_walk_capacity) {
        // Doubled, so that a model of ever deeper parts grows it rarely.
        const int room = std::max(part_depth + 1, 2 * m->part_walk_capacity);
        void* grown = std::realloc(m->part_walk, sizeof(BvhWalkEntry) * static_cast<size_t>(room));
        if (grown == nullptr) return nullptr;
        m->part_walk = static_cast<BvhWalkEntry*>(grown);
        m->part_walk_capacity = room;
    }
    return m->part_walk;
}

void doc_model_bvh_free(Document* doc) {
    if (doc->model_bvh == nullptr) return;
    std::free(doc->model_bvh->nodes);
    std::free(doc->model_bvh->index);
    std::free(doc->model_bvh->walk);
    std::free(doc->model_bvh->part_walk);
    std::free(doc->model_bvh);
    doc->model_bvh = nullptr;
}

// Nothing is freed until a part hierarchy has been built.
void doc_part_bvh_free(Document* doc, int part) {
    if (doc->part_bvhs == nullptr || !doc->part_bvhs_built || part < 1 ||
        part > doc->parts.capacity)
        return;
    doc_part_bvh_entry_free(&doc->part_bvhs[part]);
}

void doc_part_bvh_entry_free(PartBvh* entry) {
    // Nothing built: leave the page alone.
    if (!entry->nodes && !entry->index && entry->node_count == 0 && entry->state == 0) return;
    std::free(entry->nodes);
    std::free(entry->index);
    *entry = PartBvh{};
}

// Resets the entry without freeing its arrays, which are then no longer reached through it.
void doc_part_bvh_forget(PartBvh* entry) {
    *entry = PartBvh{};
}

void doc_part_bvhs_free_all(Document* doc) {
    if (doc->part_bvhs == nullptr) return;
    // While no hierarchy was built every entry is empty: a large project that
    // was only looked at is closed without reading its untouched array.
    if (doc->part_bvhs_built)
        for (int p = 1; p <= doc->parts.count; ++p) doc_part_bvh_entry_free(&doc->part_bvhs[p]);
    // The table is released with block_mapped_free; per-part arrays are freed first only when any
    // were built.
    block_mapped_free(doc->part_bvhs);
    doc->part_bvhs = nullptr;
    doc->part_bvhs_built = 0;
}

// ---- the closest-hit walk ------------------------------------------------------------

namespace {

// Walks one hierarchy; visit(primitive) tests a primitive and may shorten
// ray->max_distance. The stack needs the hierarchy's depth + 1 entries.
template <typename Visit>
void walk(const BvhNode* nodes, const int* index, BvhWalkEntry* stack, BvhRay* ray, Visit visit) {
    bvh_walk_front_to_back(nodes, index, stack, ray, [&](int primitive) {
        visit(primitive);
        return false;
    });
}

}  // namespace

// Walks the parts' hierarchy, and for each part reached, that part's triangle hierarchy; each
// closer hit lowers ray.max_distance. It answers 1 with the part, triangle, face and distance, 0
// with zeros when nothing is hit or there are no parts, or a negative build error.
int doc_ray_closest_hit(Document* doc, const Point3* origin, const Point3* direction,
                        double max_distance, int* part, int* triangle, int* face, double* t) {
    *part = 0;
    *triangle = 0;
    *face = 0;
    *t = 0;
    int counter = 0;
    BvhNode* nodes = nullptr;
    int* index = nullptr;
    const int r = doc_model_bvh(doc, &counter, &nodes, &index);
    if (r < 0) return r;
    if (nodes == nullptr) return 0;
    BvhRay ray;
    // The robust setup is used here.
    geom_ray_setup(&ray, origin, direction, max_distance, 1);
    const double o[3] = {origin->x, origin->y, origin->z};
    const double d[3] = {direction->x, direction->y, direction->z};
    // What the triangle test derives from the ray and the point table is
    // read once for all the triangles the walk meets.
    TriangleRay triangle_ray;
    geom_triangle_ray_setup(&triangle_ray, o, d);
    const double* coords = doc_point_coordinates(*doc);
    const int point_count = doc->points.count;
    static constexpr double kOrigin[3] = {0.0, 0.0, 0.0};
    // A point number outside the table reads as the origin.
    auto point = [&](int n) {
        return n >= 1 && n <= point_count && coords != nullptr ? coords + 3 * n + 1 : kOrigin;
    };

    // Both stacks belong to the model hierarchy and serve every query.
    BvhWalkEntry* model_stack = doc_model_bvh_walk_stack(doc);
    int best_part = 0, best_triangle = 0;
    walk(nodes, index, model_stack, &ray, [&](int p) {
        int pc = 0;
        BvhNode* pn = nullptr;
        int* pi = nullptr;
        // Parts whose hierarchy cannot be made or that have no triangles (-2) are skipped.
        if (doc_part_bvh(doc, p, &pc, &pn, &pi) != 0) return;
        // Fetched again for each part, because a deeper part may reallocate the shared stack.
        BvhWalkEntry* part_stack = doc_part_bvh_walk_stack(doc, doc_part_bvh_depth(doc, p));
        if (part_stack == nullptr) return;
        // The triangle list and the part's point range are read when the
        // walk first reaches a leaf: many walks through a part's box meet
        // none of its triangles' boxes.
        const int* corners = nullptr;
        int offset = 0, points = 0;
        walk(pn, pi, part_stack, &ray, [&](int k) {
            if (corners == nullptr) {
                int tcount = 0;
                ogl2_part_triangles_get(*doc, p, &tcount, &corners);
                // Turns part-local corner numbers into document point numbers: local point 1
                // becomes the part's first point.
                offset = doc_part_first_point(*doc, p) - 1;
                points = doc_part_point_count(*doc, p);
                if (corners == nullptr) return;  // no valid triangle list: nothing to test
            }
            const int* c = &corners[3 * k];
            // A triangle with any corner outside 1..points of the part is not tested.
            if (std::min({c[0], c[1], c[2]}) < 1 || std::max({c[0], c[1], c[2]}) > points) return;
            double hit_t = 0;
            if (geom_triangle_ray_hits(triangle_ray, point(c[0] + offset), point(c[1] + offset),
                                       point(c[2] + offset), &hit_t) != 0 &&
                hit_t <= ray.max_distance) {
                ray.max_distance = hit_t;
                best_part = p;
                best_triangle = k;
            }
        });
    });
    // Without a hit the outputs keep the zeros set at entry.
    if (best_part == 0) return 0;
    *part = best_part;
    *triangle = best_triangle;
    *face = ogl2_face_of_triangle(*doc, best_part, best_triangle);
    *t = ray.max_distance;
    return 1;
}
