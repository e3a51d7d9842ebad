// Red-black tree: shape invariants, ordering, replacement, refused removals,
// the left-sum augmentation as a positional index, run search, copy and destroy.
#include "foundation/rb_tree.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <random>
#include <vector>

namespace KV_FILE_ID {

struct Rec {
    TreeNode node;  // first: the tree works on the head
    int key = 0;
    // What the node counts for in positions. Left sums add up these weights.
    TreeWeight weight = 1;
    // Kept by `augment`. It holds the total weight of the node's left subtree, which
    // `check_subtree` verifies for unit weights.
    TreeWeight left_sum = 0;
};

// The cast is valid only because the node is the first member of Rec.
Rec* rec(TreeNode* n) {
    return reinterpret_cast<Rec*>(n);
}
const Rec* rec(const TreeNode* n) {
    return reinterpret_cast<const Rec*>(n);
}

int by_key(const TreeNode* a, const TreeNode* b, void*) {
    return rec(a)->key < rec(b)->key ? -1 : (rec(a)->key > rec(b)->key ? 1 : 0);
}

// Finds by position: the key's left sum is the 0-based position still to go.
int by_position(const TreeNode* key, const TreeNode* node, void*) {
    // p is compared with the node's own range [left_sum, left_sum + weight). For example, with
    // left_sum 3 and weight 2, p 3 or 4 matches, 2 goes left and 5 goes right.
    const TreeWeight p = rec(key)->left_sum;
    if (p < rec(node)->left_sum) return -1;
    if (p >= rec(node)->left_sum + rec(node)->weight) return 1;
    return 0;
}

// The tree calls this to read a node's weight or to set, add to, subtract from or read its left
// sum. It always returns a pointer into the node, or into a zero for a missing node.
TreeWeight* augment(TreeNode* n, int op, const TreeWeight* v) {
    // A null node stands for an empty subtree of weight and sum zero. The static is reset each
    // time in case a caller changed it through the pointer.
    static TreeWeight zero;
    if (n == nullptr) {
        zero = 0;
        return &zero;
    }
    Rec* r = rec(n);
    switch (op) {
        case TREE_AUG_WEIGHT:
            return &r->weight;
        case TREE_AUG_SET:
            r->left_sum = *v;
            break;
        case TREE_AUG_ADD:
            r->left_sum += *v;
            break;
        case TREE_AUG_SUB:
            r->left_sum -= *v;
            break;
        default:
            break;
    }
    return &r->left_sum;
}

bool red(const TreeNode* n) {
    // The low bit of `parent_colour` is the colour, 0 meaning red. The remaining bits hold the
    // parent, and a null child counts as black.
    return n && (n->parent_colour & 1) == 0;
}

// Checks every invariant below n; returns the subtree size, fills the black
// height. With check_sums the left sums must equal the left subtree sizes.
int check_subtree(const TreeNode* n, const TreeNode* parent, int* black_height, bool check_sums) {
    // A missing child counts as one black level, so two children can be compared even when both
    // are absent.
    if (n == nullptr) {
        *black_height = 1;
        return 0;
    }
    EXPECT_EQ(tree_parent(n), parent);
    // The tree leans left: a red link may only be a left child.
    EXPECT_FALSE(red(n->right)) << "red right link at key " << rec(n)->key;
    EXPECT_FALSE(red(n) && red(n->left)) << "two reds in a row at key " << rec(n)->key;
    int bl = 0, br = 0;
    const int nl = check_subtree(n->left, n, &bl, check_sums);
    const int nr = check_subtree(n->right, n, &br, check_sums);
    EXPECT_EQ(bl, br) << "unequal black heights at key " << rec(n)->key;
    if (check_sums) {
        EXPECT_EQ(rec(n)->left_sum, nl);
    }
    *black_height = bl + (red(n) ? 0 : 1);
    return nl + nr + 1;
}

int check_tree(const TreeNode* root, bool check_sums = false) {
    if (root == nullptr) return 0;
    // A value of exactly 1 means a null parent pointer with the black bit set.
    EXPECT_EQ(root->parent_colour, 1u) << "root must be black without a parent";
    int bh = 0;
    return check_subtree(root, nullptr, &bh, check_sums);
}

int height(const TreeNode* n) {
    return n == nullptr ? 0 : 1 + std::max(height(n->left), height(n->right));
}

std::vector<int> keys_in_order(TreeNode* root) {
    std::vector<int> out;
    for (TreeNode* n = tree_first(root); n; n = tree_next(n)) out.push_back(rec(n)->key);
    return out;
}

TEST(RbTree, AscendingInsertsStayBalancedAndWalkInOrder) {
    std::vector<Rec> recs(7);
    TreeNode* root = nullptr;
    for (int k = 1; k <= 7; ++k) {
        recs[k - 1].key = k;
        EXPECT_EQ(tree_insert(&root, &recs[k - 1].node, by_key, nullptr, nullptr), nullptr);
    }
    EXPECT_EQ(check_tree(root), 7);
    // Seven nodes in a balanced tree allow at most four levels. A chain built from ascending
    // inserts would have seven.
    EXPECT_LE(height(root), 4);
    EXPECT_EQ(rec(tree_first(root))->key, 1);
    EXPECT_EQ(keys_in_order(root), (std::vector<int>{1, 2, 3, 4, 5, 6, 7}));
    // There is no `tree_last`, so the last node is reached by following right links from the root.
    TreeNode* last = root;
    while (last->right) last = last->right;
    std::vector<int> back;
    for (TreeNode* n = last; n; n = tree_prev(n)) back.push_back(rec(n)->key);
    EXPECT_EQ(back, (std::vector<int>{7, 6, 5, 4, 3, 2, 1}));
    for (auto& r : recs) EXPECT_EQ(tree_node_linked(&r.node), 1);
    EXPECT_EQ(tree_first(nullptr), nullptr);
}

TEST(RbTree, EqualKeyReplacesAndReleasesTheOldRecord) {
    std::vector<Rec> recs(9);
    TreeNode* root = nullptr;
    for (int k = 0; k < 8; ++k) {
        recs[k].key = k * 10;
        tree_insert(&root, &recs[k].node, by_key, nullptr, augment);
    }
    // Each victim's record is replaced by a stack record with the same key, checked, and then put
    // back.
    for (int victim : {0, 3, 7}) {  // a leaf, an inner node, the root's side
        Rec fresh;
        fresh.key = victim * 10;
        Rec* old = &recs[victim];
        TreeNode* out = tree_insert(&root, &fresh.node, by_key, nullptr, augment);
        // Inserting an equal key returns the record it displaced. The old record comes back with
        // all its words and its left sum cleared and is no longer linked.
        ASSERT_EQ(out, &old->node);
        EXPECT_EQ(old->node.left, nullptr);
        EXPECT_EQ(old->node.right, nullptr);
        EXPECT_EQ(old->node.parent_colour, 0u);
        EXPECT_EQ(old->left_sum, 0);
        EXPECT_EQ(tree_node_linked(&old->node), 0);
        EXPECT_EQ(check_tree(root, true), 8);
        Rec key;
        key.key = victim * 10;
        EXPECT_EQ(tree_find(root, &key.node, by_key, nullptr, nullptr), &fresh.node);
        // Put the original back so the tree never holds a stack record later.
        EXPECT_EQ(tree_insert(&root, &old->node, by_key, nullptr, augment), &fresh.node);
    }
    EXPECT_EQ(check_tree(root, true), 8);
}

TEST(RbTree, RemovalOfForeignOrUnlinkedRecordIsRefused) {
    std::vector<Rec> a(6), b(6);
    TreeNode* ra = nullptr;
    TreeNode* rb = nullptr;
    for (int k = 0; k < 6; ++k) {
        // Both trees hold the same keys, so only the node's identity, not its key, can tell that a
        // record belongs to the other tree.
        a[k].key = b[k].key = k;
        tree_insert(&ra, &a[k].node, by_key, nullptr, nullptr);
        tree_insert(&rb, &b[k].node, by_key, nullptr, nullptr);
    }
    const TreeNode* root_a = ra;
    const TreeNode* root_b = rb;
    for (auto& r : b) EXPECT_EQ(tree_remove(&ra, &r.node, nullptr), nullptr);
    Rec loose;
    // A zeroed node is not linked to any tree.
    loose.node = TreeNode{nullptr, nullptr, 0};
    EXPECT_EQ(tree_remove(&ra, &loose.node, nullptr), nullptr);
    TreeNode* empty = nullptr;
    EXPECT_EQ(tree_remove(&empty, &a[0].node, nullptr), nullptr);
    // The refused removals left both roots unchanged.
    EXPECT_EQ(ra, root_a);
    EXPECT_EQ(rb, root_b);
    EXPECT_EQ(keys_in_order(ra), (std::vector<int>{0, 1, 2, 3, 4, 5}));
    EXPECT_EQ(keys_in_order(rb), (std::vector<int>{0, 1, 2, 3, 4, 5}));
    check_tree(ra);
    check_tree(rb);
    // A removed record is released and cannot be removed twice.
    EXPECT_EQ(tree_remove(&ra, &a[2].node, nullptr), &a[2].node);
    EXPECT_EQ(tree_node_linked(&a[2].node), 0);
    EXPECT_EQ(tree_remove(&ra, &a[2].node, nullptr), nullptr);
    EXPECT_EQ(keys_in_order(ra), (std::vector<int>{0, 1, 3, 4, 5}));
}

TEST(RbTree, RandomInsertsAndRemovalsKeepInvariantsAndLeftSums) {
    constexpr int kKeys = 2000;
    std::vector<Rec> recs(kKeys);
    for (int i = 0; i < kKeys; ++i) recs[i].key = i;
    std::vector<bool> in(kKeys, false);
    // A fixed seed makes the sequence of operations, and any failure, repeatable.
    std::mt19937 rng(12345);
    TreeNode* root = nullptr;
    int size = 0;
    for (int step = 1; step <= 10000; ++step) {
        const int k = static_cast<int>(rng() % kKeys);
        if (!in[k]) {
            ASSERT_EQ(tree_insert(&root, &recs[k].node, by_key, nullptr, augment), nullptr);
            in[k] = true;
            ++size;
        } else if (rng() % 8 == 0) {
            // In about one in eight of the steps that hit a present key, the smallest node is
            // removed instead of key k.
            TreeNode* first = tree_first(root);
            ASSERT_EQ(tree_remove_first(&root, augment), first);
            in[rec(first)->key] = false;
            --size;
        } else {
            ASSERT_EQ(tree_remove(&root, &recs[k].node, augment), &recs[k].node);
            // A removed record's left sum is cleared as well.
            EXPECT_EQ(recs[k].left_sum, 0);
            in[k] = false;
            --size;
        }
        // The full check walks the whole tree, so it runs only every 500 steps and once at the
        // end.
        if (step % 500 == 0) {
            ASSERT_EQ(check_tree(root, true), size);
        }
    }
    ASSERT_EQ(check_tree(root, true), size);
    // Ensures the position checks below run on a tree of real size.
    ASSERT_GT(size, 100);

    // Position of every node, and finding the k-th node by position.
    int k = 0;
    for (TreeNode* n = tree_first(root); n; n = tree_next(n), ++k) {
        Rec acc;
        // Fills acc's left sum with the total weight before n, which with unit weights is n's
        // position.
        tree_propagate_augment(n, &acc.node, augment);
        ASSERT_EQ(acc.left_sum, k);
        Rec key;
        key.left_sum = k;
        ASSERT_EQ(tree_find(root, &key.node, by_position, nullptr, augment), n);
        // The search subtracts what lies to the left as it descends. What remains is the offset
        // inside the found node, 0 for unit weights.
        EXPECT_EQ(key.left_sum, 0);  // the offset within the found node
    }
    Rec beyond;
    beyond.left_sum = size;
    // Position size lies one past the last node, so nothing is found.
    EXPECT_EQ(tree_find(root, &beyond.node, by_position, nullptr, augment), nullptr);

    while (root) tree_remove_first(&root, augment);
    // Removing the first node of an empty tree yields null.
    EXPECT_EQ(tree_remove_first(&root, augment), nullptr);
}

// A tree built at once from sorted records must be a valid tree of the same
// order, with the left sums of the records' weights, that later inserts,
// finds and removals keep working on. The sizes cover every shape of small
// trees (2-nodes and 3-nodes at each level) and a few large ones.
TEST(RbTree, BuiltFromSortedRecordsIsAValidTree) {
    std::vector<int> sizes;
    for (int n = 0; n <= 130; ++n) sizes.push_back(n);
    for (int n : {242, 243, 255, 256, 728, 1000, 4095, 6561}) sizes.push_back(n);
    for (int n : sizes) {
        SCOPED_TRACE(n);
        // Two spare records follow the n sorted ones, for the inserts at both ends further down.
        std::vector<Rec> recs(static_cast<std::size_t>(n) + 2);
        std::vector<TreeNode*> nodes;
        for (int i = 0; i < n; ++i) {
            recs[i].key = 2 * i;
            // Weights cycle 1, 2, 3, so left sums differ from subtree sizes. Hence the check below
            // skips the sums.
            recs[i].weight = 1 + i % 3;
            recs[i].node.parent_colour = 7;  // stale words are overwritten
            nodes.push_back(&recs[i].node);
        }
        TreeNode* root = nullptr;
        // A return of 0 means the tree was built.
        ASSERT_EQ(tree_build_sorted(&root, nodes.data(), nodes.size(), augment), 0);
        int bh = 0;
        if (root) {
            EXPECT_EQ(root->parent_colour, 1u);
            EXPECT_EQ(check_subtree(root, nullptr, &bh, false), n);
        }
        std::vector<int> want;
        for (int i = 0; i < n; ++i) want.push_back(2 * i);
        ASSERT_EQ(keys_in_order(root), want);
        // Left sums: the weights before each node, and finding by them.
        TreeWeight before = 0;
        for (TreeNode* x = tree_first(root); x; x = tree_next(x)) {
            Rec acc;
            tree_propagate_augment(x, &acc.node, augment);
            ASSERT_EQ(acc.left_sum, before);
            Rec key;
            key.left_sum = before;
            ASSERT_EQ(tree_find(root, &key.node, by_position, nullptr, augment), x);
            before += rec(x)->weight;
        }
        // Unit weights from here on, so that check_tree can verify the sums.
        for (Rec& r : recs) r.weight = 1;
        root = nullptr;
        // Clears the links of the first build before the records are built into a tree again.
        for (Rec& r : recs) r.node = TreeNode{};
        ASSERT_EQ(tree_build_sorted(&root, nodes.data(), nodes.size(), augment), 0);
        ASSERT_EQ(check_tree(root, true), n);
        // Sorted keys are 0, 2, …, 2n−2, so -1 goes before all of them and 2n+1 after all of them.
        recs[n].key = -1;
        recs[n + 1].key = 2 * n + 1;
        ASSERT_EQ(tree_insert(&root, &recs[n].node, by_key, nullptr, augment), nullptr);
        ASSERT_EQ(tree_insert(&root, &recs[n + 1].node, by_key, nullptr, augment), nullptr);
        if (n > 0) {
            ASSERT_EQ(tree_remove(&root, &recs[n / 2].node, augment), &recs[n / 2].node);
        }
        // n records plus the two inserts, less the one removal when n > 0. For example, n = 5
        // gives 6 and n = 0 gives 2.
        ASSERT_EQ(check_tree(root, true), n + 1 - (n > 0 ? 1 : 0) + 1);
    }
    // Only an empty tree is filled.
    Rec a{}, b{};
    a.key = 1;
    b.key = 2;
    TreeNode* root = nullptr;
    tree_insert(&root, &a.node, by_key, nullptr, nullptr);
    TreeNode* more[] = {&b.node};
    // Building into a non-empty tree is refused with -1. The tree and the offered record are left
    // as they were.
    EXPECT_EQ(tree_build_sorted(&root, more, 1, nullptr), -1);
    EXPECT_EQ(keys_in_order(root), (std::vector<int>{1}));
    EXPECT_EQ(tree_node_linked(&b.node), 0);
}

// Matches keys whose tens digit equals the reference's.
int same_decade(const TreeNode* ref, const TreeNode* cand, void*) {
    // Returns only 0 (match) or 1, never -1. `tree_find_first_match` only needs to know whether a
    // node matches.
    return rec(ref)->key / 10 == rec(cand)->key / 10 ? 0 : 1;
}

TEST(RbTree, FirstMatchOfARunFromAnyOfItsNodes) {
    // Runs of five (10..14, 20..24, ...) separated by a gap, in trees of
    // several sizes so that runs sit at every kind of place in the shape.
    for (int decades : {1, 2, 5, 17}) {
        std::vector<Rec> recs;
        // Keys d*10 to d*10+4 form one run. No keys exist from d*10+5 to d*10+9, so runs are
        // separated.
        for (int d = 1; d <= decades; ++d)
            for (int j = 0; j < 5; ++j) recs.push_back(Rec{{}, d * 10 + j});
        std::vector<int> order(recs.size());
        for (size_t i = 0; i < order.size(); ++i) order[i] = static_cast<int>(i);
        // Seeded by the size, so each tree's insert order is shuffled but repeatable.
        std::shuffle(order.begin(), order.end(), std::mt19937(decades));
        TreeNode* root = nullptr;
        for (int i : order) tree_insert(&root, &recs[i].node, by_key, nullptr, nullptr);
        for (auto& r : recs) {
            TreeNode* first = tree_find_first_match(&r.node, same_decade, nullptr);
            // From any node of a run, the first match is the run's smallest key, d*10.
            EXPECT_EQ(rec(first)->key, r.key / 10 * 10) << "from key " << r.key;
        }
    }
    // From a node whose predecessor does not match: the node itself.
    std::vector<Rec> recs(5);
    TreeNode* root = nullptr;
    const int keys[] = {5, 10, 11, 12, 13};
    for (int i = 0; i < 5; ++i) {
        recs[i].key = keys[i];
        tree_insert(&root, &recs[i].node, by_key, nullptr, nullptr);
    }
    // Key 5 precedes 10 but is in another decade, so the run starts at 10 itself.
    EXPECT_EQ(tree_find_first_match(&recs[1].node, same_decade, nullptr), &recs[1].node);
    EXPECT_EQ(tree_find_first_match(&recs[3].node, same_decade, nullptr), &recs[1].node);
    // The smallest key has no predecessor at all.
    EXPECT_EQ(tree_find_first_match(&recs[0].node, same_decade, nullptr), &recs[0].node);
}

struct CopyCounter {
    int copies = 0;
    // Copies are counted from 1, so a `fail_at` of 0 is never reached.
    int fail_at = 0;  // 0: never
    int frees = 0;
    // Cleared by `counting_free` if any node arrives with links or colour still set.
    bool words_zero_on_free = true;
};

TreeNode* heap_copy(const TreeNode* src, void* user) {
    auto* c = static_cast<CopyCounter*>(user);
    // The copy numbered `fail_at` fails by returning null.
    if (++c->copies == c->fail_at) return nullptr;
    Rec* r = static_cast<Rec*>(std::malloc(sizeof(Rec)));
    *r = *rec(src);  // words copied too: the tree must clear them
    return &r->node;
}

int counting_free(TreeNode* n, void* user) {
    auto* c = static_cast<CopyCounter*>(user);
    // The tree is expected to clear every node's words before handing it to the free callback.
    if (n->left || n->right || n->parent_colour) c->words_zero_on_free = false;
    ++c->frees;
    const int key = rec(n)->key;
    std::free(n);
    // The key is returned so the test can see which free result `tree_destroy` passes on.
    return key;
}

TEST(RbTree, CopyKeepsShapeAndFailsCleanly) {
    std::vector<Rec> recs(12);
    TreeNode* root = nullptr;
    for (int i = 0; i < 12; ++i) {
        // Multiplying by 7 mod 12 gives each key 0 to 11 once, in a mixed order.
        recs[i].key = (i * 7) % 12;
        tree_insert(&root, &recs[i].node, by_key, nullptr, augment);
    }
    CopyCounter ok;
    TreeNode* copy = nullptr;
    ASSERT_EQ(tree_copy(&copy, &root, heap_copy, counting_free, &ok, augment), 0);
    EXPECT_EQ(check_tree(copy, true), 12);
    EXPECT_EQ(keys_in_order(copy), keys_in_order(root));
    for (TreeNode *a = tree_first(root), *b = tree_first(copy); a;
         a = tree_next(a), b = tree_next(b)) {
        // The copy keeps each node's colour, not only the order of the keys.
        EXPECT_EQ(a->parent_colour & 1, b->parent_colour & 1);
    }
    const int root_key = rec(copy)->key;
    // The destroy returns the value the free callback gave for the root.
    EXPECT_EQ(tree_destroy(&copy, counting_free, &ok), root_key);
    EXPECT_EQ(copy, nullptr);
    EXPECT_EQ(ok.frees, 12);
    EXPECT_TRUE(ok.words_zero_on_free);

    // The copy fails at its first call, at a middle call, and at its last call.
    for (int fail_at : {1, 5, 12}) {
        CopyCounter failing;
        failing.fail_at = fail_at;
        TreeNode* out = nullptr;
        EXPECT_EQ(tree_copy(&out, &root, heap_copy, counting_free, &failing, augment), -1);
        EXPECT_EQ(out, nullptr);
        EXPECT_EQ(failing.copies, fail_at);     // nothing copied after the failure
        EXPECT_EQ(failing.frees, fail_at - 1);  // every made copy freed (ASan checks)
    }

    TreeNode* empty = nullptr;
    // A non-null start value shows that copying an empty tree sets the output to null.
    TreeNode* out = &recs[0].node;
    CopyCounter none;
    EXPECT_EQ(tree_copy(&out, &empty, heap_copy, counting_free, &none, augment), 0);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(tree_destroy(&empty, counting_free, &none), 0);
    // An empty tree calls neither the copy nor the free callback.
    EXPECT_EQ(none.copies + none.frees, 0);
}

TEST(RbTree, DestroyWithTheReadyMadeFree) {
    TreeNode* root = nullptr;
    for (int k = 0; k < 50; ++k) {
        // malloc leaves the memory uninitialised, so the record, and with it the node's words, is
        // zeroed before insertion.
        Rec* r = static_cast<Rec*>(std::malloc(sizeof(Rec)));
        *r = Rec{};
        r->key = k;
        tree_insert(&root, &r->node, by_key, nullptr, nullptr);
    }
    // Every node was allocated with malloc. `tree_free_node` releases them, and the destroy
    // returns 0.
    EXPECT_EQ(tree_destroy(&root, tree_free_node, nullptr), 0);
    EXPECT_EQ(root, nullptr);
}

}  // namespace KV_FILE_ID
