// The hierarchy builder in its three variants, ray set-up and the two-box
// test, and the Document's model and part hierarchies with the closest-hit
// walk against brute force.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <limits>
#include <random>
#include <type_traits>
#include <vector>

#include "allocation_counter.h"
#include "foundation/grow_array.h"
#include "model/geometry_tables.h"
#include "model/ray_triangle.h"
#include "model/attribute_columns.h"
#include "model/bvh.h"
#include "model/change_notify.h"
#include "model/part_boxes.h"
#include "model/part_slots.h"
#include "model/part_table.h"
#include "model/part_visibility.h"
#include "model/services_used.h"
#include "mesh_fixture.h"
#include "model_fixture.h"

namespace KV_FILE_ID {
using namespace kvtest;

// ---- the builder, run over its three variants ------------------------------------------

template <typename T, int D>
struct Variant {
    using Node = BvhNodeT<T, D>;
    using Prim = BvhPrimitiveT<T, D>;
    // The element type and dimension select which builder runs; all three get the same trailing
    // arguments, so the typed tests compare the variants on equal terms.
    static constexpr int dims = D;
    static int build(std::vector<Node>& nodes, int* counter, int* depth, std::vector<Prim>& prims,
                     std::vector<int>& index) {
        // Item 0 of the primitive and index arrays is unused, so the count is one less than the
        // vector size.
        const int n = static_cast<int>(prims.size()) - 1;
        if constexpr (std::is_same_v<T, float>) {
            return geom_bvh_build_float(nodes.data(), counter, depth, n, prims.data(), index.data(),
                                        10.0f, 0.0f, 1);
        } else if constexpr (D == 2) {
            return geom_bvh_build_2d(nodes.data(), counter, depth, n, prims.data(), index.data(),
                                     10.0, 0.0, 1);
        } else {
            return geom_bvh_build(nodes.data(), counter, depth, n, prims.data(), index.data(), 10.0,
                                  0.0, 1);
        }
    }
};

template <typename V>
class BvhBuilder : public ::testing::Test {};
using Variants = ::testing::Types<Variant<double, 3>, Variant<float, 3>, Variant<double, 2>>;
// Every TYPED_TEST below runs three times: double in 3D, float in 3D and double in 2D.
TYPED_TEST_SUITE(BvhBuilder, Variants);

// Each axis of a primitive stores the negated lower bound, the upper bound, the negated centre and
// the centre; bounds 1 and 4 give {-1, 4, -2.5, 2.5}. The 2D variant reads only x and y.
template <typename V>
typename V::Prim prim(const double* lo, const double* hi) {
    typename V::Prim p{};
    for (int a = 0; a < V::dims; ++a) {
        // The cast goes to the primitive's own element type, so the float variant rounds here.
        p.v[a][0] = static_cast<std::remove_reference_t<decltype(p.v[a][0])>>(-lo[a]);
        p.v[a][1] = static_cast<std::remove_reference_t<decltype(p.v[a][0])>>(hi[a]);
        const double c = (lo[a] + hi[a]) / 2;
        p.v[a][2] = static_cast<std::remove_reference_t<decltype(p.v[a][0])>>(-c);
        p.v[a][3] = static_cast<std::remove_reference_t<decltype(p.v[a][0])>>(c);
    }
    return p;
}

template <typename V>
struct Built {
    std::vector<typename V::Node> nodes;
    std::vector<typename V::Prim> prims;
    std::vector<int> index;
    // Both start at -1, so a builder that fails to write them is noticed.
    int counter = -1, depth = -1;
};

template <typename V>
Built<V> build_boxes(const std::vector<std::array<double, 6>>& boxes) {
    Built<V> b;
    // All three arrays are 1-based with item 0 unused.
    b.prims.resize(boxes.size() + 1);
    b.index.resize(boxes.size() + 1);
    b.nodes.resize(boxes.size() + 1);
    for (size_t i = 0; i < boxes.size(); ++i) {
        b.prims[i + 1] = prim<V>(&boxes[i][0], &boxes[i][3]);
        // The index starts as the identity; the builder reorders it into runs and negates each
        // run's last entry.
        b.index[i + 1] = static_cast<int>(i + 1);
    }
    EXPECT_EQ(V::build(b.nodes, &b.counter, &b.depth, b.prims, b.index), 0);
    return b;
}

TYPED_TEST(BvhBuilder, OnePrimitiveMakesARootLeaf) {
    auto b = build_boxes<TypeParam>({{1, 2, 3, 4, 6, 8}});
    EXPECT_EQ(b.counter, 1);
    EXPECT_EQ(b.depth, 1);
    // A negative link names a leaf run that starts at index position -link, and 0 an empty child;
    // here the root's left child is the run at position 1 and its right is empty.
    EXPECT_EQ(b.nodes[1].left, -1);
    EXPECT_EQ(b.nodes[1].right, 0);
    // The only entry is also the last of its run, hence -1.
    EXPECT_EQ(b.index[1], -1);
    for (int a = 0; a < TypeParam::dims; ++a) {
        for (int side = 0; side < 2; ++side) {
            // Box {1,2,3,4,6,8} has minima 1+a and maxima 4+2a; both halves of the node box hold
            // it, the empty right child's too.
            EXPECT_EQ(b.nodes[1].box[a][side], 1 + a) << "min, child " << side;
            EXPECT_EQ(b.nodes[1].box[a][2 + side], 4 + 2 * a) << "max, child " << side;
        }
    }
}

TYPED_TEST(BvhBuilder, CoincidentCentresFormOneLeaf) {
    std::vector<std::array<double, 6>> boxes;
    // Boxes k by k around the origin all have their centre at 0, so no split can separate them.
    for (int k = 1; k <= 20; ++k)
        boxes.push_back({-double(k), -double(k), -1, double(k), double(k), 1});
    auto b = build_boxes<TypeParam>(boxes);
    EXPECT_EQ(b.counter, 1);
    EXPECT_EQ(b.nodes[1].left, -1);
    // The single run keeps its entries in ascending order, with only the twentieth negated.
    for (int i = 1; i < 20; ++i) EXPECT_EQ(b.index[i], i);
    EXPECT_EQ(b.index[20], -20);
}

TYPED_TEST(BvhBuilder, TwoPrimitivesApartAlongYSplitOnY) {
    // The larger centre first, so that the split has to reorder them.
    auto b = build_boxes<TypeParam>({{0, 100, 0, 10, 101, 10}, {0, 0, 0, 10, 1, 10}});
    ASSERT_EQ(b.counter, 2);
    EXPECT_EQ(b.depth, 2);
    const auto& root = b.nodes[1];
    ASSERT_LT(root.left, 0);
    ASSERT_LT(root.right, 0);
    // box[1][0] is the left child's lower y, 0 from the second box, and box[1][1] the right
    // child's, 100.
    EXPECT_EQ(root.box[1][0], 0) << "left child: the smaller centre";
    EXPECT_EQ(root.box[1][1], 100);
    // Each leaf holds one primitive, so its run is one negated entry: primitive 2 on the left,
    // primitive 1 on the right.
    EXPECT_EQ(b.index[-root.left], -2);
    EXPECT_EQ(b.index[-root.right], -1);
}

// Every node box bounds the primitives of the runs below it; runs are
// ascending with the last negated; each primitive lies in exactly one leaf.
template <typename V>
void check_tree(const Built<V>& b, int node, std::vector<int>* seen, double* lo, double* hi) {
    // For each child the bounds of everything below it are gathered into clo and chi, checked
    // against the node's box, then merged into the caller's lo and hi.
    const auto& n = b.nodes[node];
    for (int side = 0; side < 2; ++side) {
        const int link = side == 0 ? n.left : n.right;
        // Link 0 is an empty child and adds nothing.
        if (link == 0) continue;
        double clo[3], chi[3];
        for (int a = 0; a < V::dims; ++a) {
            clo[a] = std::numeric_limits<double>::max();
            chi[a] = -std::numeric_limits<double>::max();
        }
        if (link > 0) {
            check_tree(b, link, seen, clo, chi);
        } else {
            int previous = 0;
            // A run goes on from position -link up to the first negative entry, and its absolute
            // values must rise.
            for (int pos = -link;; ++pos) {
                const int v = b.index[pos];
                const int p = std::abs(v);
                EXPECT_GT(p, previous) << "runs ascend";
                previous = p;
                ++(*seen)[p];
                for (int a = 0; a < V::dims; ++a) {
                    // The stored lower bound is negated, so it is negated back before the
                    // comparison.
                    clo[a] = std::min(clo[a], -double(b.prims[p].v[a][0]));
                    chi[a] = std::max(chi[a], double(b.prims[p].v[a][1]));
                }
                if (v < 0) break;
            }
        }
        for (int a = 0; a < V::dims; ++a) {
            // The checks are LE and GE, so a node box may exceed its children's bounds but never
            // fall short of them.
            EXPECT_LE(double(n.box[a][side]), clo[a]);
            EXPECT_GE(double(n.box[a][2 + side]), chi[a]);
            lo[a] = std::min(lo[a], clo[a]);
            hi[a] = std::max(hi[a], chi[a]);
        }
    }
}

TYPED_TEST(BvhBuilder, RandomSetsGiveSoundTrees) {
    // A fixed seed makes every run draw the same boxes.
    std::mt19937 rng(12345);
    std::uniform_real_distribution<double> pos(-100, 100), size(0, 5);
    for (int n : {2, 7, 100, 1000}) {
        std::vector<std::array<double, 6>> boxes;
        for (int i = 0; i < n; ++i) {
            std::array<double, 6> box{};
            for (int a = 0; a < 3; ++a) {
                box[a] = pos(rng);
                // Sizes from 0 to 5 include very thin boxes.
                box[3 + a] = box[a] + size(rng);
            }
            boxes.push_back(box);
        }
        auto b = build_boxes<TypeParam>(boxes);
        ASSERT_GE(b.counter, 1);
        if (n >= 100) {
            // At 100 and 1000 primitives the tree must go beyond a single split.
            EXPECT_GT(b.counter, 2) << "large sets are split";
        }
        std::vector<int> seen(static_cast<size_t>(n) + 1, 0);
        double lo[3], hi[3];
        check_tree(b, 1, &seen, lo, hi);
        // Every primitive must lie in exactly one leaf: none lost and none repeated.
        for (int p = 1; p <= n; ++p) EXPECT_EQ(seen[p], 1) << "primitive " << p;
        // Node numbers 1..counter - 1 are exactly the inner nodes reached.
        EXPECT_LE(b.depth, b.counter);
    }
}

// ---- rays ---------------------------------------------------------------------------

struct TwoBoxes {
    // Per axis: the left child's minimum, the right child's minimum, the left's maximum and the
    // right's maximum, the same layout as a node's box.
    double box[3][4];
};
TwoBoxes boxes_of(const double* l_lo, const double* l_hi, const double* r_lo, const double* r_hi) {
    TwoBoxes t{};
    for (int a = 0; a < 3; ++a) {
        t.box[a][0] = l_lo[a];
        t.box[a][1] = r_lo[a];
        t.box[a][2] = l_hi[a];
        t.box[a][3] = r_hi[a];
    }
    return t;
}

TEST(BvhRays, SetUpGivesInfiniteInversesOnParallelAxesWithoutPadding) {
    BvhRay ray{};
    const Point3 o{1, 2, 3}, dir{0, -2, 0.5};
    // In the direction (0, -2, 0.5) y has the largest magnitude.
    EXPECT_EQ(geom_ray_setup(&ray, &o, &dir, 50, 1), 1) << "y dominates";
    // The x component is 0, so both of its inverses are infinite.
    EXPECT_TRUE(std::isinf(ray.axis[0].inv));
    EXPECT_TRUE(std::isinf(ray.axis[0].neg_inv));
    // -0.5 is exactly 1 / -2, left unwidened on the dominant axis.
    EXPECT_EQ(ray.axis[1].inv, -0.5) << "the dominant axis is not widened";
    EXPECT_EQ(ray.axis[1].sign, -1);
    // Along z the exact inverse 2 is made a little smaller for entry and the exit inverse a little
    // larger, widening the slab by less than one part in 1e14.
    EXPECT_LT(ray.axis[2].inv, 2.0) << "entry inverse shrunk";
    EXPECT_GT(ray.axis[2].inv, 2.0 * (1 - 1e-14));
    EXPECT_LT(ray.axis[2].neg_inv, -2.0) << "exit inverse enlarged";
    // The origin is stored negated: x = 1 gives -1.
    EXPECT_EQ(ray.axis[0].neg_origin, -1.0);
    EXPECT_EQ(ray.max_distance, 50.0);
    // Without the last flag nothing is widened, so the z inverse is exactly 2.
    EXPECT_EQ(geom_ray_setup(&ray, &o, &dir, 50, 0), 0) << "plain: the z sign mask";
    EXPECT_EQ(ray.axis[2].inv, 2.0);
}

TEST(BvhRays, PairTestCases) {
    struct Case {
        const char* what;
        Point3 origin, dir;
        double max;
        double lo[3], hi[3];
        bool hit;
        double entry;  // checked when hit
    };
    // Entries are in units of the direction's length: the diagonal ray from (10,10,10) along
    // (-1,-1,-1) reaches the corner (1,1,1) at t = 9. A ray on the slab plane y = 1 counts as a
    // hit, one that starts inside the box enters at 0, and a box entered at 5 misses when the
    // limit is 4.
    const Case cases[] = {
        {"ahead along x", {0, 0, 0}, {1, 0, 0}, 100, {5, -1, -1}, {6, 1, 1}, true, 5},
        {"parallel ray inside the slabs",
         {0, 0.5, 0.5},
         {1, 0, 0},
         100,
         {2, 0, 0},
         {3, 1, 1},
         true,
         2},
        {"parallel ray outside a slab",
         {0, 1.5, 0.5},
         {1, 0, 0},
         100,
         {2, 0, 0},
         {3, 1, 1},
         false,
         0},
        {"parallel ray on a slab plane",
         {0, 1, 0.5},
         {1, 0, 0},
         100,
         {2, 0, 0},
         {3, 1, 1},
         true,
         2},
        {"behind the origin", {0, 0, 0}, {1, 0, 0}, 100, {-6, -1, -1}, {-5, 1, 1}, false, 0},
        {"around the origin", {0, 0, 0}, {0.3, -0.2, 1}, 100, {-1, -1, -1}, {1, 1, 1}, true, 0},
        {"beyond the maximum", {0, 0, 0}, {1, 0, 0}, 4, {5, -1, -1}, {6, 1, 1}, false, 0},
        {"diagonal, negative direction",
         {10, 10, 10},
         {-1, -1, -1},
         100,
         {0, 0, 0},
         {1, 1, 1},
         true,
         9},
    };
    // No case's ray meets the far box at 1e6, so the other child must always report 0.
    const double far_lo[3] = {1e6, 1e6, 1e6}, far_hi[3] = {1e6 + 1, 1e6 + 1, 1e6 + 1};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Every case must hold both with and without the widening.
        for (int robust : {0, 1}) {
            BvhRay ray{};
            geom_ray_setup(&ray, &c.origin, &c.dir, c.max, robust);
            // The case's box as the left child, then as the right child.
            for (int side = 0; side < 2; ++side) {
                const TwoBoxes t = side == 0 ? boxes_of(c.lo, c.hi, far_lo, far_hi)
                                             : boxes_of(far_lo, far_hi, c.lo, c.hi);
                BvhPairHit h{};
                geom_ray_box_test(&h, t.box, &ray);
                const int hit = side == 0 ? h.left_hit : h.right_hit;
                const int other = side == 0 ? h.right_hit : h.left_hit;
                // A hit is reported as -1, all bits set, and a miss as 0.
                EXPECT_EQ(hit, c.hit ? -1 : 0) << "side " << side << " robust " << robust;
                EXPECT_EQ(other, 0);
                if (c.hit) {
                    EXPECT_NEAR(side == 0 ? h.left_entry : h.right_entry, c.entry, 1e-9);
                }
            }
        }
    }
}

// The walk's order: of two children the nearer comes first (the left one on
// equal distances), a leaf's run is visited at once, and a node the ray
// enters beyond the limit is dropped, also after a run shortened it.
TEST(BvhWalk, VisitsInItsOrderAndHonoursTheShortenedLimit) {
    // Boxes along x in the slab 0 <= y, z <= 1. Row: {1, 2} form a node, 3 a
    // leaf beside it. Tie: two boxes entered at the same distance, split
    // on y, the second given box the lower one and so the left child.
    const std::vector<std::array<double, 6>> row = {
        {0, 0, 0, 1, 1, 1}, {2, 0, 0, 3, 1, 1}, {10, 0, 0, 11, 1, 1}};
    // Box 1 spans y 0 to 3 with centre 1.5 and box 2 spans y 0 to 1 with centre 0.5; the ray at y
    // = 0.5 enters both at the same x.
    const std::vector<std::array<double, 6>> tie = {{0, 0, 0, 1, 3, 1}, {0, 0, 0, 1, 1, 1}};
    struct Case {
        const char* what;
        const std::vector<std::array<double, 6>>* boxes;
        double ox, dx;
        bool shorten;    // a visit shortens the ray to the box's entry
        int stop_after;  // the visit that ends the walk (0: none)
        std::vector<int> order;
    };
    // When shortening, box 3 comes first: for +x from -1 the limit becomes 11, box 1 then sets it
    // to 1, and box 2, entered at 3, is dropped; for -x from 12 box 3 sets it to 1, and the node,
    // entered at 9, is dropped.
    const Case cases[] = {
        {"+x: the far leaf at once, then the near node", &row, -1, 1, false, 0, {3, 1, 2}},
        {"-x: the near leaf, then the node far side first", &row, 12, -1, false, 0, {3, 2, 1}},
        {"+x shortened: box 2 lies beyond box 1's entry", &row, -1, 1, true, 0, {3, 1}},
        {"-x shortened: the node lies beyond the leaf's entry", &row, 12, -1, true, 0, {3}},
        {"ended by the visit", &row, -1, 1, false, 2, {3, 1}},
        {"equal entries, +x: the left child first", &tie, -1, 1, false, 0, {2, 1}},
        {"equal entries, -x: the left child first", &tie, 2, -1, false, 0, {2, 1}},
    };
    for (const Case& c : cases) {
        auto b = build_boxes<Variant<double, 3>>(*c.boxes);
        BvhRay ray{};
        const Point3 o{c.ox, 0.5, 0.5}, dir{c.dx, 0, 0};
        // The ray is unlimited, so only the callback's shortening drops nodes.
        geom_ray_setup(&ray, &o, &dir, std::numeric_limits<double>::max(), 1);
        // The walk is given counter + 1 stack entries.
        std::vector<BvhWalkEntry> stack(static_cast<size_t>(b.counter) + 1);
        std::vector<int> order;
        const bool ended = bvh_walk_front_to_back(
            b.nodes.data(), b.index.data(), stack.data(), &ray, [&](int primitive) {
                order.push_back(primitive);
                const auto& box = (*c.boxes)[primitive - 1];
                // With a unit direction the entry distance is the x gap: box[0] - ox going +x, ox
                // - box[3] going -x.
                if (c.shorten) ray.max_distance = c.dx > 0 ? box[0] - c.ox : c.ox - box[3];
                // Returning true ends the walk, which then answers true itself.
                return static_cast<int>(order.size()) == c.stop_after;
            });
        EXPECT_EQ(order, c.order) << c.what;
        EXPECT_EQ(ended, c.stop_after != 0) << c.what;
    }
}

// ---- the Document's hierarchies ---------------------------------------------------------

class DocBvh : public ModelTest {};

// A model of several boxes, one turned about z, and a part without points.
void build_model(Document* doc) {
    // Parts 1, 2, 4, 5 and 6 are boxes; part 3 has no points.
    add_box_part(doc, {0, 0, 0}, {1, 1, 1});
    add_box_part(doc, {3, 0, 0}, {5, 2, 1});
    add_mesh_part(doc, {}, {});  // empty box: in no leaf
    add_box_part(doc, {0, 4, -1}, {2, 5, 3});
    const int turned = add_box_part(doc, {-1, -1, 4}, {1, 1, 6});
    // A box part has eight points, numbered on from its first.
    const int first = doc_part_first_point(*doc, turned);
    const double c = std::cos(0.5), s = std::sin(0.5);
    for (int n = first; n < first + 8; ++n) {
        double x, y, z;
        doc_point(*doc, 0, n, &x, &y, &z);
        // Each point is turned by 0.5 radians about z and shifted by (2, 2), so the part is no
        // longer aligned with the axes.
        doc_set_point_raw(doc, 0, n, c * x - s * y + 2, s * x + c * y + 2, z);
    }
    add_box_part(doc, {6, 6, 6}, {6.5, 7, 9});
}

// The closest hit over every triangle of every part.
bool brute_force(Document* doc, const double* o, const double* dir, int* part, double* t) {
    // Every triangle of every part is tested, with no hierarchy, to give the reference answer.
    bool any = false;
    for (int p = 1; p <= doc->parts.count; ++p) {
        // A part whose triangles cannot be made or read is skipped.
        if (ogl2_part_triangles_ensure(doc, p) < 0) continue;
        int count = 0;
        const int* corners = nullptr;
        if (ogl2_part_triangles_get(*doc, p, &count, &corners) != 0) continue;
        // Triangle corners count from the part's first point, so first point - 1 turns them into
        // document point numbers; triangle k uses corners 3k to 3k+2.
        const int offset = doc_part_first_point(*doc, p) - 1;
        for (int k = 1; k <= count; ++k) {
            const int tri[3] = {corners[3 * k] + offset, corners[3 * k + 1] + offset,
                                corners[3 * k + 2] + offset};
            double tt, w1, w2;
            // Only a strictly smaller t replaces the best, so on a tie the part found first stays.
            if (geom_ray_hits_triangle(*doc, 0, tri, o, dir, &tt, &w1, &w2) && (!any || tt < *t)) {
                any = true;
                *t = tt;
                *part = p;
            }
        }
    }
    return any;
}

TEST_F(DocBvh, ClosestHitMatchesBruteForce) {
    build_model(d.doc);
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> u(-1, 1);
    // Targets are the document's points jittered by up to 0.4 per axis, so most rays hit and some
    // graze or miss.
    std::uniform_int_distribution<int> vertex(1, d->points.count);
    int hits = 0;
    for (int i = 0; i < 400; ++i) {
        // From outside towards a random spot in the model.
        const double o[3] = {20 * u(rng), 20 * u(rng), 20 * u(rng)};
        double target[3];
        doc_point(*d.doc, 0, vertex(rng), &target[0], &target[1], &target[2]);
        for (double& c : target) c += 0.4 * u(rng);
        const double dir[3] = {target[0] - o[0], target[1] - o[1], target[2] - o[2]};
        int bp = 0, bpart = 0, btri = 0, bface = 0;
        double bt = 0, ht = 0;
        const bool expect = brute_force(d.doc, o, dir, &bp, &bt);
        const Point3 po{o[0], o[1], o[2]}, pd{dir[0], dir[1], dir[2]};
        const int r = doc_ray_closest_hit(d.doc, &po, &pd, std::numeric_limits<double>::max(),
                                          &bpart, &btri, &bface, &ht);
        // The hit flag must agree for every ray, so a miss or a false hit stops the test.
        ASSERT_EQ(r, expect ? 1 : 0) << "ray " << i;
        if (!expect) continue;
        ++hits;
        EXPECT_DOUBLE_EQ(ht, bt) << "ray " << i;
        EXPECT_EQ(bpart, bp) << "ray " << i;
        // The face that was hit must belong to the part that was reported.
        EXPECT_EQ(doc_part_of_face(*d.doc, bface), bpart);
    }
    // At least 100 of the 400 rays must hit.
    EXPECT_GT(hits, 100) << "the rays must mostly hit for the test to mean anything";
}

// Parts of loose random triangles (each its own face), some large, some
// tiny, overlapping in space: every ray meets several part boxes, and no two
// triangles share an edge, so the closest hit is one triangle.
void build_triangle_soup(Document* doc, std::mt19937& rng) {
    std::uniform_real_distribution<double> u(0, 1);
    std::uniform_int_distribution<int> count(1, 24);
    for (int p = 0; p < 40; ++p) {
        const double centre[3] = {10 * u(rng), 10 * u(rng), 10 * u(rng)};
        // Every fifth part is small, 0.2 across, the rest 3.0, all in the cube 0..10.
        const double size = p % 5 == 0 ? 0.2 : 3.0;
        std::vector<Pt> points;
        std::vector<std::vector<int>> faces;
        for (int k = count(rng); k > 0; --k) {
            for (int c = 0; c < 3; ++c) {
                points.push_back(Pt{centre[0] + size * (u(rng) - 0.5),
                                    centre[1] + size * (u(rng) - 0.5),
                                    centre[2] + size * (u(rng) - 0.5)});
            }
            const int n = static_cast<int>(points.size());
            // Each triangle uses three new points of its own, numbered from 1, so no two triangles
            // share an edge.
            faces.push_back({n - 2, n - 1, n});
        }
        add_mesh_part(doc, points, faces, false);
    }
}

struct SoupHit {
    int result = 0, part = 0, triangle = 0, face = 0;
    double t = 0;
};

// The nearest triangle within max_distance over every triangle of every part.
SoupHit soup_brute_force(Document* doc, const double* o, const double* dir, double max_distance) {
    SoupHit best;
    for (int p = 1; p <= doc->parts.count; ++p) {
        int count = 0;
        const int* corners = nullptr;
        if (ogl2_part_triangles_ensure(doc, p) < 0 ||
            ogl2_part_triangles_get(*doc, p, &count, &corners) != 0)
            continue;
        const int offset = doc_part_first_point(*doc, p) - 1;
        for (int k = 1; k <= count; ++k) {
            const int tri[3] = {corners[3 * k] + offset, corners[3 * k + 1] + offset,
                                corners[3 * k + 2] + offset};
            double tt, w1, w2;
            // The limit is inclusive, and a later triangle replaces the best only when strictly
            // nearer, so ties go to the lowest part and then the lowest triangle, which is what
            // the hierarchy must answer too.
            if (geom_ray_hits_triangle(*doc, 0, tri, o, dir, &tt, &w1, &w2) && tt <= max_distance &&
                (best.result == 0 || tt < best.t)) {
                // The face is looked up from the part's triangle number, so part, triangle and
                // face are all compared.
                best = SoupHit{1, p, k, ogl2_face_of_triangle(*doc, p, k), tt};
            }
        }
    }
    return best;
}

TEST_F(DocBvh, ClosestHitNamesTheSameTriangleAsBruteForce) {
    std::mt19937 rng(31);
    build_triangle_soup(d.doc, rng);
    std::uniform_real_distribution<double> u(0, 1);
    // inside draws points in the soup's cube; far_out draws from -25..35, mostly outside it.
    auto inside = [&] { return Pt{10 * u(rng), 10 * u(rng), 10 * u(rng)}; };
    auto far_out = [&] { return Pt{60 * u(rng) - 25, 60 * u(rng) - 25, 60 * u(rng) - 25}; };
    struct Case {
        const char* name;
        std::function<Pt()> origin;
        // The direction from the origin; the ray's limit.
        std::function<Pt(const Pt&)> direction;
        double max_distance;
    };
    const double unlimited = std::numeric_limits<double>::max();
    auto towards_inside = [&](const Pt& o) {
        const Pt t = inside();
        return Pt{t[0] - o[0], t[1] - o[1], t[2] - o[2]};
    };
    // Short rays stop at t = 1, the target itself, since the direction reaches it; along +x the
    // direction is 2 long, so t is half the distance; in the yz plane the x component is 0 and its
    // inverse infinite.
    const Case cases[] = {
        {"from outside", far_out, towards_inside, unlimited},
        {"from inside", inside, towards_inside, unlimited},
        {"short rays", far_out, towards_inside, 1.0},  // the direction's length is the unit
        {"along -z",
         [&] {
             return Pt{10 * u(rng), 10 * u(rng), 20};
         },
         [](const Pt&) {
             return Pt{0, 0, -1};
         },
         unlimited},
        {"along +x",
         [&] {
             return Pt{-5, 10 * u(rng), 10 * u(rng)};
         },
         [](const Pt&) {
             return Pt{2, 0, 0};
         },
         unlimited},
        {"in the yz plane", far_out,
         [&](const Pt& o) {
             return Pt{0, 10 * u(rng) - o[1], 10 * u(rng) - o[2]};
         },
         unlimited},
    };
    for (const Case& c : cases) {
        int hits = 0, misses = 0;
        for (int i = 0; i < 300; ++i) {
            const Pt o = c.origin();
            const Pt dir = c.direction(o);
            const SoupHit expect = soup_brute_force(d.doc, o.data(), dir.data(), c.max_distance);
            SoupHit got;
            const Point3 po{o[0], o[1], o[2]}, pd{dir[0], dir[1], dir[2]};
            got.result = doc_ray_closest_hit(d.doc, &po, &pd, c.max_distance, &got.part,
                                             &got.triangle, &got.face, &got.t);
            ASSERT_EQ(got.result, expect.result) << c.name << ", ray " << i;
            EXPECT_EQ(got.part, expect.part) << c.name << ", ray " << i;
            EXPECT_EQ(got.triangle, expect.triangle) << c.name << ", ray " << i;
            EXPECT_EQ(got.face, expect.face) << c.name << ", ray " << i;
            EXPECT_EQ(got.t, expect.t) << c.name << ", ray " << i;  // the same test, bit for bit
            (expect.result ? hits : misses) += 1;
        }
        // Each case must both hit and miss, so both answers are exercised.
        EXPECT_GT(hits, 30) << c.name << ": too few hits to mean anything";
        EXPECT_GT(misses, 0) << c.name << ": a miss must also be seen";
    }
}

TEST_F(DocBvh, ClosestHitQueriesAllocateNothingOnceTheHierarchiesExist) {
    // Enough parts for a model hierarchy several levels deep.
    for (int i = 0; i < 20; ++i)
        for (int j = 0; j < 20; ++j)
            add_box_part(d.doc, {3.0 * i, 3.0 * j, 0},
                         {3.0 * i + 1 + 0.1 * j, 3.0 * j + 2, 1.0 + i});
    // Origins at z = 40 aim at points on z = 0 across the grid of 400 boxes, so most rays hit a
    // box top.
    std::mt19937 rng(11);
    std::uniform_real_distribution<double> u(0, 60);
    std::vector<Point3> origins, directions;
    for (int i = 0; i < 1000; ++i) {
        const Point3 o{u(rng) - 10, u(rng) - 10, 40};
        origins.push_back(o);
        directions.push_back(Point3{u(rng) - o.x, u(rng) - o.y, -o.z});
    }
    auto run = [&] {
        int hits = 0;
        for (size_t i = 0; i < origins.size(); ++i) {
            int part = 0, triangle = 0, face = 0;
            double t = 0;
            hits += doc_ray_closest_hit(d.doc, &origins[i], &directions[i],
                                        std::numeric_limits<double>::max(), &part, &triangle, &face,
                                        &t);
        }
        return hits;
    };
    // The first run builds every hierarchy a ray meets; only the second run is measured.
    const int first_hits = run();  // builds the hierarchies the rays meet
    ASSERT_GT(first_hits, 300) << "the rays must mostly hit for the test to mean anything";
    // The counter sees the allocations it is meant to catch.
    allocation_count_start();
    // The volatile pointer keeps the compiler from removing the malloc and free pair, so the
    // counter must report exactly one.
    void* volatile block = std::malloc(16);
    std::free(block);
    ASSERT_EQ(allocation_count_stop(), 1);
    allocation_count_start();
    const int hits = run();
    const long allocations = allocation_count_stop();
    // Once the hierarchies are built, queries allocate nothing, and the hits must not change.
    EXPECT_EQ(allocations, 0);
    EXPECT_EQ(hits, first_hits);
}

TEST_F(DocBvh, ModelHierarchyListsOnlyPartsWithABox) {
    build_model(d.doc);
    int counter = 0;
    BvhNode* nodes = nullptr;
    int* index = nullptr;
    ASSERT_EQ(doc_model_bvh(d.doc, &counter, &nodes, &index), 0);
    ASSERT_NE(nodes, nullptr);
    std::vector<int> parts;
    // Node numbers run up to counter - 1, but a one-node hierarchy with counter 1 must still visit
    // node 1, hence max(counter, 2).
    for (int node = 1; node < std::max(counter, 2); ++node) {
        for (int link : {nodes[node].left, nodes[node].right}) {
            // Only negative links are leaf runs; inner nodes are reached through the loop over
            // node numbers.
            if (link >= 0) continue;
            for (int pos = -link;; ++pos) {
                parts.push_back(std::abs(index[pos]));
                if (index[pos] < 0) break;
            }
        }
    }
    std::sort(parts.begin(), parts.end());
    // Part 3 has no points and so no box, so it appears in no leaf.
    EXPECT_EQ(parts, (std::vector<int>{1, 2, 4, 5, 6}));
}

TEST_F(DocBvh, EmptyDocumentsAndEmptyBoxes) {
    int counter = 5;
    BvhNode* nodes = nullptr;
    int* index = nullptr;
    // With no parts the build answers 0 and builds nothing.
    EXPECT_EQ(doc_model_bvh_build(d.doc), 0) << "no parts: nothing to build";
    add_mesh_part(d.doc, {}, {});
    // A model of only an empty part answers -1, and again on the next call, and no hierarchy is
    // kept.
    EXPECT_EQ(doc_model_bvh(d.doc, &counter, &nodes, &index), -1);
    EXPECT_EQ(doc_model_bvh(d.doc, &counter, &nodes, &index), -1) << "every call";
    EXPECT_EQ(d->model_bvh, nullptr);
}

TEST_F(DocBvh, PartWithoutTrianglesIsBuiltOnceAndAnswersMinusTwo) {
    // Two points and no faces give no triangles.
    const int p = add_mesh_part(d.doc, {{0, 0, 0}, {1, 0, 0}}, {});
    int counter = 0;
    BvhNode* nodes = nullptr;
    int* index = nullptr;
    EXPECT_EQ(doc_part_bvh(d.doc, p, &counter, &nodes, &index), -2);
    // State 1 records that the build was done, though it gave nothing.
    EXPECT_EQ(d->part_bvhs[p].state, 1);
    d->triangles[p].valid = 0;  // a rebuild would make it valid again
    // Clearing the triangles' valid flag would force a new triangulation if the part were built
    // again; the flag stays 0, so the -2 is answered without a rebuild.
    EXPECT_EQ(doc_part_bvh(d.doc, p, &counter, &nodes, &index), -2);
    EXPECT_EQ(d->triangles[p].valid, 0) << "not built again";
}

TEST_F(DocBvh, MaskOneFreesTheModelHierarchyAndThatPartsOnly) {
    build_model(d.doc);
    int counter = 0;
    BvhNode* nodes = nullptr;
    int* index = nullptr;
    ASSERT_EQ(doc_model_bvh(d.doc, &counter, &nodes, &index), 0);
    ASSERT_EQ(doc_part_bvh(d.doc, 1, &counter, &nodes, &index), 0);
    ASSERT_EQ(doc_part_bvh(d.doc, 2, &counter, &nodes, &index), 0);
    // Mask 1 on part 2 drops the model hierarchy and part 2's own, resetting its state to 0.
    doc_part_update_and_notify(d.doc, 2, 1, 0, 0, 0, 0, 0, 0);
    EXPECT_EQ(d->model_bvh, nullptr);
    EXPECT_EQ(d->part_bvhs[2].state, 0);
    EXPECT_EQ(d->part_bvhs[2].nodes, nullptr);
    EXPECT_EQ(d->part_bvhs[1].state, 1) << "another part keeps its hierarchy";
    EXPECT_NE(d->part_bvhs[1].nodes, nullptr);
}

// Renumbering on a Document whose announcements nobody hears drops what
// they would: the hierarchies of the parts whose id changes, the model's,
// and the preview images; parts that keep their id keep their hierarchy.
TEST_F(DocBvh, RenumberedPartsLoseTheirHierarchiesAsAnnouncedOnes) {
    build_model(d.doc);
    // Sorted, the ids 1, 2, 3, 4, 6, 9 take ranks 1 to 6, so id 9 becomes 6 and id 6 becomes 5;
    // parts 3 and 6 change id, the others keep theirs.
    const int ids[] = {1, 2, 9, 4, 3, 6};  // new ids 1, 2, 6, 4, 3, 5
    for (int p = 1; p <= 6; ++p) ASSERT_EQ(doc_part_set_id(d.doc, p, ids[p - 1]), 0);
    int counter = 0;
    BvhNode* nodes = nullptr;
    int* index = nullptr;
    ASSERT_EQ(doc_model_bvh(d.doc, &counter, &nodes, &index), 0);
    // Part 3 has no points, so it gets no hierarchy of its own.
    for (int p : {1, 2, 4, 5, 6}) ASSERT_EQ(doc_part_bvh(d.doc, p, &counter, &nodes, &index), 0);
    // The preview image is a malloc block, and the renumbering must release it and leave the
    // pointer null.
    d->thumbnails[0].png = static_cast<uint8_t*>(std::malloc(16));
    d->thumbnails[0].png_bytes = 16;

    doc_renumber_part_ids(d.doc);

    const int new_ids[] = {1, 2, 6, 4, 3, 5};
    for (int p = 1; p <= 6; ++p) EXPECT_EQ(doc_part_id(*d, p), new_ids[p - 1]) << p;
    EXPECT_EQ(d->model_bvh, nullptr);
    for (int p : {1, 2, 4, 5}) EXPECT_NE(d->part_bvhs[p].nodes, nullptr) << p;
    // Part 6 changed its id, so its hierarchy is dropped and its state reset.
    EXPECT_EQ(d->part_bvhs[6].nodes, nullptr);
    EXPECT_EQ(d->part_bvhs[6].state, 0);
    EXPECT_EQ(d->thumbnails[0].png, nullptr);

    // Ids that stay as they are drop nothing.
    ASSERT_EQ(doc_model_bvh(d.doc, &counter, &nodes, &index), 0);
    // The ids are already 1 to 6, so nothing changes and the model hierarchy stays.
    doc_renumber_part_ids(d.doc);
    EXPECT_NE(d->model_bvh, nullptr);
}

TEST_F(DocBvh, AHierarchyBuiltBeforeTheTableGrewIsStillDropped) {
    build_model(d.doc);
    int counter = 0;
    BvhNode* nodes = nullptr;
    int* index = nullptr;
    // Part 1's hierarchy is built before the table grows.
    ASSERT_EQ(doc_part_bvh(d.doc, 1, &counter, &nodes, &index), 0);
    // The growth keeps the array's entries: the built one must still be
    // found and dropped.
    const int capacity = d->parts.capacity;
    while (d->parts.capacity == capacity) ASSERT_GT(doc_add_part(d.doc, 0), 0);
    // Parts are added until the capacity changes; the 0x800 announcement on part 1 must then still
    // reach the entry built before the growth.
    doc_part_update_and_notify(d.doc, 1, 0x800, 0, 0, 0, 0, 0, 0);
    EXPECT_EQ(d->part_bvhs[1].nodes, nullptr);
    EXPECT_EQ(d->part_bvhs[1].state, 0);
}

TEST_F(DocBvh, HierarchiesMoveWithTheirSlots) {
    build_model(d.doc);
    int counter = 0;
    BvhNode* nodes = nullptr;
    int* index = nullptr;
    ASSERT_EQ(doc_part_bvh(d.doc, 4, &counter, &nodes, &index), 0);
    BvhNode* const built = d->part_bvhs[4].nodes;
    // Moving slot 4 to slot 6 carries the built hierarchy with it and leaves slot 4 with none.
    doc_part_move(d.doc, 6, 4);
    EXPECT_EQ(d->part_bvhs[6].nodes, built);
    EXPECT_EQ(d->part_bvhs[4].nodes, nullptr);
}

}  // namespace KV_FILE_ID
