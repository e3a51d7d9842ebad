// Bounding-volume hierarchies built with a binned surface-area heuristic,
// and the ray set-up and two-box test that walk them. One builder serves
// three variants: 3D double (the Document's model and part hierarchies), 3D
// float (the ray tracer's scene) and 2D double (hidden-line segments). The
// Document keeps a model hierarchy over the parts' reference boxes and one
// hierarchy per part over its triangles, built on first use and dropped by
// change masks and the part slot life cycle. Callers: snapping, hidden
// lines, the ray tracer. Prefixes geom_bvh_, geom_ray_, doc_model_bvh,
// doc_part_bvh.
#pragma once

#include <cstdint>
#include <limits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "foundation/vec_matrix.h"
#include "model/document.h"

// A node holds the boxes of both children. Per axis: min of the left child,
// min of the right child, max of the left child, max of the right child;
// then the links. A positive link is a child node, -p a leaf whose run
// starts at index position p, 0 no child (only the right link of a root
// leaf). Other subsystems read this layout as it stands.
template <typename T, int D>
struct BvhNodeT {
    T box[D][4];
    int32_t left;
    int32_t right;
};
using BvhNode = BvhNodeT<double, 3>;
using BvhNodeFloat = BvhNodeT<float, 3>;
using BvhNode2d = BvhNodeT<double, 2>;

// A primitive record: per axis -min, max, -c, c (c the centre of its box);
// the negations make every union a maximum.
template <typename T, int D>
struct BvhPrimitiveT {
    T v[D][4];
};
using BvhPrimitive = BvhPrimitiveT<double, 3>;
using BvhPrimitiveFloat = BvhPrimitiveT<float, 3>;
using BvhPrimitive2d = BvhPrimitiveT<double, 2>;

// One range of the builder's work stack.
struct BvhRange {
    int first;        // first index position
    int last;         // last index position
    int parent;       // -n: left child of node n; +n: right child; 0: the root
    int axis;         // split axis
    double neg_cmin;  // -(smallest centroid) on that axis
    double scale;     // bin scale
    int depth;
    double cost_area;
};

// An entry of a front-to-back walk's stack: the distance at which the ray
// enters the node, and the node.
struct BvhWalkEntry {
    double distance;
    int32_t node;
};

// The model hierarchy: node counter, nodes, index array (part numbers) and
// the greatest range depth (a walk's stack needs depth + 1 entries). Beside
// them the stacks that queries on the UI thread reuse, so that a query
// allocates nothing: the model walk's (depth + 1 entries, made with the
// hierarchy) and the part walks' (grown to the deepest part walked so far).
struct ModelBvh {
    int node_count;
    BvhNode* nodes;
    int* index;
    int depth;
    BvhWalkEntry* walk;
    BvhWalkEntry* part_walk;
    int part_walk_capacity;
};

// One part's hierarchy: node counter, nodes, index array (triangle numbers
// of the part's triangle list), state (1 built, also without triangles) and
// the greatest range depth.
struct PartBvh {
    int node_count;
    BvhNode* nodes;
    int* index;
    int state;
    int depth;
};

// A ray prepared for box tests.
struct BvhRayAxis {
    int32_t sign;       // -1 when the inverse direction is negative, else 0
    double neg_origin;  // -origin
    double inv;         // 1 / d (infinite for d = 0)
    double neg_inv;     // -1 / d
};
struct BvhRay {
    BvhRayAxis axis[3];
    double max_distance;
};

// Result of the two-box test.
struct BvhPairHit {
    double left_entry;
    double right_entry;
    int32_t left_hit;  // -1 hit, 0 miss
    int32_t right_hit;
};

// Builders. nodes: count + 1 records (the caller's); index: positions
// 1..count holding the primitive numbers, left as leaf runs (ascending, the
// last entry negated). The root box is taken over the primitives the index
// names. a: cost of a primitive test, b: share of the root area added to
// every area, c: smallest range that may split (1). 0, or -1 when the work
// stack cannot grow. *counter: the number the next node would get; *depth:
// the greatest range depth (root 1).
int geom_bvh_build(BvhNode* nodes, int* counter, int* depth, int count,
                   const BvhPrimitive* primitives, int* index, double a, double b, int c);
int geom_bvh_build_float(BvhNodeFloat* nodes, int* counter, int* depth, int count,
                         const BvhPrimitiveFloat* primitives, int* index, float a, float b, int c);
int geom_bvh_build_2d(BvhNode2d* nodes, int* counter, int* depth, int count,
                      const BvhPrimitive2d* primitives, int* index, double a, double b, int c);
// Work stack: *top is one past the top record. Advances it, growing the
// block (to twice its records, at least 32) first when full; 0 or -1.
int geom_bvh_stack_push(BvhRange** top, BvhRange** base, BvhRange** end);

// Fills the ray. Robust: widens the inverses of the non-dominant axes and
// returns the dominant axis (0, 1, 2); else returns the z sign mask.
int geom_ray_setup(BvhRay* ray, const Point3* origin, const Point3* direction, double max_distance,
                   int robust);
// Tests the ray against both child boxes of a node. Inline: every step of
// a walk makes one, and a call per step costs a query a quarter of its time.
// Both children go through the same lanes of one vector per value: the
// record holds (left, right) pairs, so each axis is two loads, and the
// operations are those of the scalar form, in its order, bit for bit.
inline void geom_ray_box_test(BvhPairHit* out, const double (*box)[4], const BvhRay* ray) {
#if defined(__SSE2__)
    __m128d entry = _mm_setzero_pd();
    __m128d neg_exit = _mm_set1_pd(-ray->max_distance);
    for (int a = 0; a < 3; ++a) {
        const BvhRayAxis& ax = ray->axis[a];
        // A set sign mask makes the maxima (positions 2, 3) the near planes.
        const int near = ax.sign & 2;
        const __m128d o = _mm_set1_pd(ax.neg_origin);
        const __m128d tn =
            _mm_mul_pd(_mm_add_pd(_mm_loadu_pd(&box[a][near]), o), _mm_set1_pd(ax.inv));
        const __m128d tf =
            _mm_mul_pd(_mm_add_pd(_mm_loadu_pd(&box[a][2 - near]), o), _mm_set1_pd(ax.neg_inv));
        entry = _mm_max_pd(tn, entry);  // the second operand wins over a NaN and on ties
        neg_exit = _mm_max_pd(tf, neg_exit);
    }
    _mm_storel_pd(&out->left_entry, entry);
    _mm_storeh_pd(&out->right_entry, entry);
    const int hit = _mm_movemask_pd(_mm_cmple_pd(_mm_add_pd(entry, neg_exit), _mm_setzero_pd()));
    out->left_hit = -(hit & 1);
    out->right_hit = -((hit >> 1) & 1);
#else
    double entry[2] = {0.0, 0.0};
    double neg_exit[2] = {-ray->max_distance, -ray->max_distance};
    for (int a = 0; a < 3; ++a) {
        const BvhRayAxis& ax = ray->axis[a];
        const double* near = ax.sign ? &box[a][2] : &box[a][0];
        const double* far = ax.sign ? &box[a][0] : &box[a][2];
        for (int s = 0; s < 2; ++s) {
            const double tn = (near[s] + ax.neg_origin) * ax.inv;
            const double tf = (far[s] + ax.neg_origin) * ax.neg_inv;
            if (tn > entry[s]) entry[s] = tn;  // NaN never wins
            if (tf > neg_exit[s]) neg_exit[s] = tf;
        }
    }
    out->left_entry = entry[0];
    out->right_entry = entry[1];
    out->left_hit = (entry[0] + neg_exit[0] <= 0.0) ? -1 : 0;
    out->right_hit = (entry[1] + neg_exit[1] <= 0.0) ? -1 : 0;
#endif
}

// Asks for a node record's cache lines ahead of its use (a 104-byte record
// spans at most three): the walk knows both children while it still tests
// their parent's boxes, and a walk over a large model waits mostly on these
// loads.
inline void bvh_prefetch(const void* p) {
#if defined(__GNUC__)
    __builtin_prefetch(p);
#else
    (void)p;
#endif
}
inline void bvh_prefetch_node(const BvhNode* node) {
#if defined(__GNUC__)
    const char* p = reinterpret_cast<const char*>(node);
    __builtin_prefetch(p);
    __builtin_prefetch(p + 64);
    __builtin_prefetch(p + sizeof(BvhNode) - 1);
#else
    (void)node;
#endif
}

// Visits a leaf's run of primitives: absolute values up to and including
// the first negative entry. True when visit ended the walk.
template <typename Visit>
inline bool bvh_visit_run(const int* index, int first, Visit& visit) {
    for (int pos = first;; ++pos) {
        const int v = index[pos];
        if (visit(v < 0 ? -v : v)) return true;
        if (v < 0) return false;
    }
}

// Walks a hierarchy front to back along the ray up to ray->max_distance,
// which visit may shorten meanwhile; a node the ray enters beyond the limit
// is dropped. visit(primitive) returns true to end the walk. Entry is a
// {distance, node} record; the stack needs the hierarchy's depth + 1
// entries (every entry above the bottom one lies a level deeper than the
// one below it), which the node count + 1 always covers.
// Of two children the nearer one comes first (the left one on equal
// distances): a leaf's run is visited at once, a node is walked next, and
// when both are nodes the farther one waits on the stack.
// Answers true when visit ended the walk.
template <typename Entry, typename Visit>
bool bvh_walk_front_to_back(const BvhNode* nodes, const int* index, Entry* stack, const BvhRay* ray,
                            Visit&& visit) {
    int sp = 1;
    stack[0] = {std::numeric_limits<double>::lowest(), 0};
    stack[1] = {0.0, 1};
    while (stack[sp].node != 0) {
        const Entry top = stack[sp--];
        if (top.distance > ray->max_distance) continue;
        int node = top.node;
        do {
            const BvhNode& n = nodes[node];
            const int32_t left = n.left;
            const int32_t right = n.right;
            // A leaf's run is read at once, a node's record one step later.
            if (left > 0)
                bvh_prefetch_node(&nodes[left]);
            else
                bvh_prefetch(&index[-left]);
            if (right > 0)
                bvh_prefetch_node(&nodes[right]);
            else if (right < 0)
                bvh_prefetch(&index[-right]);
            BvhPairHit hit;
            geom_ray_box_test(&hit, n.box, ray);
            // The children taken in order, as plain values: a walk step
            // costs a few compares, not a loop over arrays kept in memory.
            const int hits = (hit.left_hit & 1) | (hit.right_hit & 2);
            if (hits == 0) break;
            int32_t first, second = 0;
            double second_entry = 0.0;
            if (hits == 3) {
                const bool right_first = hit.right_entry < hit.left_entry;
                first = right_first ? right : left;
                second = right_first ? left : right;
                second_entry = right_first ? hit.left_entry : hit.right_entry;
            } else {
                first = hits == 1 ? left : right;
            }
            // A hit child lies within the limit the box test used, so only
            // the second child needs the limit again: the first child's run
            // may have shortened it.
            node = 0;
            if (first < 0) {
                if (bvh_visit_run(index, -first, visit)) return true;
            } else {
                node = first;
            }
            if (second != 0 && !(second_entry > ray->max_distance)) {
                if (second < 0) {
                    if (bvh_visit_run(index, -second, visit)) return true;
                } else if (node == 0) {
                    node = second;
                } else {
                    stack[++sp] = {second_entry, second};
                }
            }
        } while (node != 0);
    }
    return false;
}

// The model hierarchy, built on first use; 0 or the build's negative result.
int doc_model_bvh(Document* doc, int* counter, BvhNode** nodes, int** index);
// 0 (also without parts: nothing built), -1 when no part has a non-empty
// box or memory runs out.
int doc_model_bvh_build(Document* doc);
// The part's hierarchy, built on first use; 0, -2 without triangles, or a
// negative build result.
int doc_part_bvh(Document* doc, int part, int* counter, BvhNode** nodes, int** index);
// Frees the old hierarchy and builds anew; 0, -1 out of memory, or the
// triangle list's negative result.
int doc_part_bvh_build(Document* doc, int part);

// The greatest range depth of the model hierarchy, 0 while none is built.
int doc_model_bvh_depth(const Document* doc);
// The same of a part's hierarchy (0 while it is not built or the part has
// no triangles).
int doc_part_bvh_depth(const Document* doc, int part);
// The stacks kept with the model hierarchy for walks on the UI thread: the
// model walk's, with depth + 1 entries, and the part walks', grown here to
// part_depth + 1 entries when it is smaller. Null when the model hierarchy
// is not built or the part stack cannot grow. A walk through them
// allocates nothing once the deepest part has been walked.
BvhWalkEntry* doc_model_bvh_walk_stack(Document* doc);
BvhWalkEntry* doc_part_bvh_walk_stack(Document* doc, int part_depth);

// Frees the model hierarchy.
void doc_model_bvh_free(Document* doc);
// Frees the part's hierarchy arrays and zeroes its entry.
void doc_part_bvh_free(Document* doc, int part);
// The same for an entry given directly.
void doc_part_bvh_entry_free(PartBvh* entry);
// Zeroes the entry without freeing anything.
void doc_part_bvh_forget(PartBvh* entry);
// Frees every part's hierarchy and then the array itself.
void doc_part_bvhs_free_all(Document* doc);

// The closest triangle that the ray origin + t direction (0 <= t <=
// max_distance) hits, found through the model hierarchy and then each
// candidate part's hierarchy. 1 with the part, the part's triangle number,
// the absolute face number and t; 0 when nothing is hit; a negative result
// when the model hierarchy cannot be built.
int doc_ray_closest_hit(Document* doc, const Point3* origin, const Point3* direction,
                        double max_distance, int* part, int* triangle, int* face, double* t);
