// Left-leaning red-black tree (2-3 variant) on intrusive three-word heads
// (see rb_tree.h). Insertion and deletion are the top-down recursive forms
// with the fix-up on the way back; deletion of a given node steers by the
// node's path from the root, encoded as one 64-bit word, so it needs no
// compare callback. Recursion depth is bounded by the tree's height.
#include "foundation/rb_tree.h"

#include <algorithm>
#include <cstddef>
#include <cstdlib>

namespace {

constexpr std::uintptr_t kBlack = 1;

// ---- node words -------------------------------------------------------------

inline TreeNode* parent_of(const TreeNode* n) {
    return reinterpret_cast<TreeNode*>(n->parent_colour & ~kBlack);
}
inline bool is_red(const TreeNode* n) {
    return n != nullptr && (n->parent_colour & kBlack) == 0;
}
inline void set_parent(TreeNode* n, TreeNode* p) {
    n->parent_colour = reinterpret_cast<std::uintptr_t>(p) | (n->parent_colour & kBlack);
}
inline void set_red(TreeNode* n) {
    n->parent_colour &= ~kBlack;
}
inline void copy_colour(TreeNode* to, const TreeNode* from) {
    to->parent_colour = (to->parent_colour & ~kBlack) | (from->parent_colour & kBlack);
}
inline void release(TreeNode* n) {
    n->left = nullptr;
    n->right = nullptr;
    n->parent_colour = 0;
}
inline void link_left(TreeNode* h, TreeNode* child) {
    h->left = child;
    if (child) set_parent(child, h);
}
inline void link_right(TreeNode* h, TreeNode* child) {
    h->right = child;
    if (child) set_parent(child, h);
}

// ---- augmentation -------------------------------------------------------------
// The tree never asks the callback about a null node: a missing node weighs 0.

struct Aug {
    TreeAugmentFn fn;

    TreeWeight weight(TreeNode* n) const {
        return (fn && n) ? *fn(n, TREE_AUG_WEIGHT, nullptr) : 0;
    }
    TreeWeight left_sum(TreeNode* n) const {
        return (fn && n) ? *fn(n, TREE_AUG_LEFT_SUM, nullptr) : 0;
    }
    void set(TreeNode* n, TreeWeight v) const {
        if (fn && n) fn(n, TREE_AUG_SET, &v);
    }
    void add(TreeNode* n, TreeWeight v) const {
        if (fn && n) fn(n, TREE_AUG_ADD, &v);
    }
    void sub(TreeNode* n, TreeWeight v) const {
        if (fn && n) fn(n, TREE_AUG_SUB, &v);
    }
};

// ---- rotations and colour flips -----------------------------------------------
// Each returns the new subtree root, which takes over h's parent word (parent
// and colour); the caller relinks it into the parent.

TreeNode* rotate_left(TreeNode* h, const Aug& aug) {
    TreeNode* x = h->right;
    link_right(h, x->left);
    x->left = h;
    x->parent_colour = h->parent_colour;
    h->parent_colour = reinterpret_cast<std::uintptr_t>(x);  // red, below x
    aug.add(x, aug.left_sum(h));
    aug.add(x, aug.weight(h));
    return x;
}

TreeNode* rotate_right(TreeNode* h, const Aug& aug) {
    TreeNode* x = h->left;
    link_left(h, x->right);
    x->right = h;
    x->parent_colour = h->parent_colour;
    h->parent_colour = reinterpret_cast<std::uintptr_t>(x);
    aug.sub(h, aug.left_sum(x));
    aug.sub(h, aug.weight(x));
    return x;
}

void flip_colours(TreeNode* h) {
    h->parent_colour ^= kBlack;
    if (h->left) h->left->parent_colour ^= kBlack;
    if (h->right) h->right->parent_colour ^= kBlack;
}

TreeNode* fix_up(TreeNode* h, const Aug& aug) {
    if (is_red(h->right) && !is_red(h->left)) h = rotate_left(h, aug);
    if (is_red(h->left) && is_red(h->left->left)) h = rotate_right(h, aug);
    if (is_red(h->left) && is_red(h->right)) flip_colours(h);
    return h;
}

// *rotated tells whether h moved one level down (to the left of the result).
TreeNode* move_red_left(TreeNode* h, const Aug& aug, bool* rotated) {
    flip_colours(h);
    *rotated = false;
    if (h->right && is_red(h->right->left)) {
        link_right(h, rotate_right(h->right, aug));
        h = rotate_left(h, aug);
        flip_colours(h);
        *rotated = true;
    }
    return h;
}

// *rotated tells whether h moved one level down (to the right of the result).
TreeNode* move_red_right(TreeNode* h, const Aug& aug, bool* rotated) {
    flip_colours(h);
    *rotated = false;
    if (h->left && is_red(h->left->left)) {
        h = rotate_right(h, aug);
        flip_colours(h);
        *rotated = true;
    }
    return h;
}

// ---- insertion ------------------------------------------------------------------

struct InsertCtx {
    TreeNode* node;
    TreeCompareFn compare;
    void* user;
    Aug aug;
    TreeNode* displaced;
};

TreeNode* insert_node(TreeNode* h, InsertCtx& c) {
    if (h == nullptr) {
        c.aug.set(c.node, 0);
        return c.node;
    }
    const int cmp = c.compare(c.node, h, c.user);
    if (cmp == 0) {
        // The new record takes the old one's place in the shape.
        TreeNode* n = c.node;
        link_left(n, h->left);
        link_right(n, h->right);
        copy_colour(n, h);
        c.aug.set(n, c.aug.left_sum(h));
        c.displaced = h;
        return n;
    }
    if (cmp < 0) {
        link_left(h, insert_node(h->left, c));
        c.aug.add(h, c.aug.weight(c.node));
        c.aug.sub(h, c.aug.weight(c.displaced));
    } else {
        // Keep the new node's running position relative to the right subtree.
        c.aug.sub(c.node, c.aug.weight(h));
        c.aug.sub(c.node, c.aug.left_sum(h));
        link_right(h, insert_node(h->right, c));
    }
    return fix_up(h, c.aug);
}

// ---- deletion -------------------------------------------------------------------

// Removes the minimum of the subtree h, reported in *min; returns the subtree.
TreeNode* delete_min(TreeNode* h, const Aug& aug, TreeNode** min) {
    if (h->left == nullptr) {
        *min = h;
        return nullptr;
    }
    if (!is_red(h->left) && !is_red(h->left->left)) {
        bool rotated = false;
        h = move_red_left(h, aug, &rotated);
    }
    link_left(h, delete_min(h->left, aug, min));
    aug.sub(h, aug.weight(*min));
    return fix_up(h, aug);
}

struct DeleteCtx {
    TreeNode* target;
    Aug aug;
    bool removed;
};

// path: lowest bit is the step at this level (0 left, 1 right); a path of
// exactly 1 means h is the target.
TreeNode* delete_path(TreeNode* h, std::uint64_t path, DeleteCtx& c) {
    if ((path & 1) == 0) {
        if (h->left == nullptr) return fix_up(h, c.aug);
        if (!is_red(h->left) && !is_red(h->left->left)) {
            bool rotated = false;
            h = move_red_left(h, c.aug, &rotated);
            if (rotated) path <<= 1;
        }
        link_left(h, delete_path(h->left, path >> 1, c));
        if (c.removed) c.aug.sub(h, c.aug.weight(c.target));
        return fix_up(h, c.aug);
    }
    if (is_red(h->left)) {
        h = rotate_right(h, c.aug);
        path = (path << 1) | 1;
    }
    if (h->right == nullptr) {
        if (path == 1 && h == c.target) {
            c.removed = true;
            return nullptr;  // a target without a right child has no left one either
        }
        return fix_up(h, c.aug);
    }
    if (!is_red(h->right) && !is_red(h->right->left)) {
        bool rotated = false;
        h = move_red_right(h, c.aug, &rotated);
        if (rotated) path = (path << 1) | 1;
    }
    if (path == 1 && h == c.target) {
        TreeNode* min = nullptr;
        TreeNode* right = delete_min(h->right, c.aug, &min);
        link_left(min, h->left);
        link_right(min, right);
        min->parent_colour = h->parent_colour;
        c.aug.set(min, c.aug.left_sum(h));
        c.removed = true;
        return fix_up(min, c.aug);
    }
    link_right(h, delete_path(h->right, path >> 1, c));
    return fix_up(h, c.aug);
}

void finish_root(TreeNode** root) {
    if (*root) (*root)->parent_colour = kBlack;
}

void release_removed(TreeNode* n, const Aug& aug) {
    release(n);
    aug.set(n, 0);
}

// ---- copy and destroy ------------------------------------------------------------

struct CopyCtx {
    TreeCopyFn copy;
    void* user;
    Aug aug;
};

TreeNode* copy_one(const TreeNode* src, CopyCtx& c) {
    TreeNode* k = c.copy(src, c.user);
    if (k == nullptr) return nullptr;
    k->left = nullptr;
    k->right = nullptr;
    k->parent_colour = src->parent_colour & kBlack;
    c.aug.set(k, c.aug.left_sum(const_cast<TreeNode*>(src)));
    return k;
}

// Copies the subtrees of src below its copy k, linking each copy at once so
// that a failure leaves everything made so far reachable from the root copy.
bool copy_children(TreeNode* k, const TreeNode* src, CopyCtx& c) {
    if (src->left) {
        TreeNode* l = copy_one(src->left, c);
        if (l == nullptr) return false;
        link_left(k, l);
        if (!copy_children(l, src->left, c)) return false;
    }
    if (src->right) {
        TreeNode* r = copy_one(src->right, c);
        if (r == nullptr) return false;
        link_right(k, r);
        if (!copy_children(r, src->right, c)) return false;
    }
    return true;
}

int destroy_nodes(TreeNode* n, TreeFreeFn free_fn, void* user) {
    TreeNode* l = n->left;
    TreeNode* r = n->right;
    if (l) destroy_nodes(l, free_fn, user);
    if (r) destroy_nodes(r, free_fn, user);
    release(n);
    return free_fn(n, user);
}

// ---- building from sorted nodes ----------------------------------------------------
// A 2-3 tree of black height h holds between 2^h - 1 and 3^h - 1 nodes. Each
// subtree is made a 2-node (one black node) when its nodes fit two subtrees
// of the height below, else a 3-node (a black node with a red left child).

std::size_t max_nodes(int black_height) {
    std::size_t n = 1;
    for (int i = 0; i < black_height; ++i) {
        if (n > static_cast<std::size_t>(-1) / 3) return static_cast<std::size_t>(-1);
        n *= 3;
    }
    return n - 1;
}

// Fetches the nodes a sorted build is about to link. The nodes of a long
// build lie anywhere in memory (sorted by key, not by address), and each
// link would otherwise wait for its node's cache line; the build visits
// small subtrees from left to right, so the nodes a little ahead of the
// current one are fetched while it works.
struct Prefetch {
    TreeNode* const* end;
    TreeNode* const* next;  // the first node not yet fetched

    static constexpr std::size_t kAhead = 24;  // nodes
    // Subtrees of at most this many nodes are visited in order.
    static constexpr std::size_t kSmall = 16;

    void ahead_of(TreeNode* const* nodes, std::size_t n) {
        TreeNode* const* from = nodes + n;
        TreeNode* const* want =
            nodes + n + std::min<std::size_t>(kAhead, static_cast<std::size_t>(end - from));
        for (; next < want; ++next) {
            const char* p = reinterpret_cast<const char*>(*next);
            __builtin_prefetch(p, 1);
            __builtin_prefetch(p + sizeof(TreeNode) - 1, 1);
        }
    }
};

// Links nodes[0, n) as a subtree of the given black height; its root, with
// the subtree's total weight in *total.
TreeNode* build_subtree(TreeNode* const* nodes, std::size_t n, int black_height, const Aug& aug,
                        TreeWeight* total, Prefetch* prefetch) {
    *total = 0;
    if (n == 0) return nullptr;
    if (prefetch && n <= Prefetch::kSmall) {
        prefetch->ahead_of(nodes, n);
        prefetch = nullptr;  // the subtree's own calls need no more
    }
    const std::size_t below = max_nodes(black_height - 1);
    TreeWeight wa = 0, wb = 0, wc = 0;
    if (n - 1 <= 2 * below) {
        const std::size_t left = (n - 1) / 2;
        TreeNode* h = nodes[left];
        h->parent_colour = kBlack;
        link_left(h, build_subtree(nodes, left, black_height - 1, aug, &wa, prefetch));
        link_right(
            h, build_subtree(nodes + left + 1, n - 1 - left, black_height - 1, aug, &wb, prefetch));
        aug.set(h, wa);
        *total = wa + aug.weight(h) + wb;
        return h;
    }
    const std::size_t a = (n - 2) / 3;
    const std::size_t b = (n - 2 - a) / 2;
    TreeNode* red = nodes[a];
    TreeNode* h = nodes[a + 1 + b];
    red->parent_colour = 0;
    h->parent_colour = kBlack;
    link_left(red, build_subtree(nodes, a, black_height - 1, aug, &wa, prefetch));
    link_right(red, build_subtree(nodes + a + 1, b, black_height - 1, aug, &wb, prefetch));
    link_left(h, red);
    link_right(
        h, build_subtree(nodes + a + 2 + b, n - 2 - a - b, black_height - 1, aug, &wc, prefetch));
    aug.set(red, wa);
    const TreeWeight left_total = wa + aug.weight(red) + wb;
    aug.set(h, left_total);
    *total = left_total + aug.weight(h) + wc;
    return h;
}

}  // namespace

// ---- public interface ---------------------------------------------------------------

int tree_free_node(TreeNode* node, void* /*user*/) {
    std::free(node);
    return 0;
}

TreeNode* tree_insert(TreeNode** root, TreeNode* node, TreeCompareFn compare, void* user,
                      TreeAugmentFn augment) {
    node->left = nullptr;
    node->right = nullptr;
    node->parent_colour = 0;  // red; the parent is set when linked
    InsertCtx c{node, compare, user, Aug{augment}, nullptr};
    *root = insert_node(*root, c);
    finish_root(root);
    if (c.displaced) release_removed(c.displaced, c.aug);
    return c.displaced;
}

TreeNode* tree_find(TreeNode* root, TreeNode* key, TreeCompareFn compare, void* user,
                    TreeAugmentFn augment) {
    const Aug aug{augment};
    TreeNode* h = root;
    while (h) {
        const int cmp = compare(key, h, user);
        if (cmp < 0) {
            h = h->left;
        } else if (cmp > 0) {
            aug.sub(key, aug.left_sum(h));
            aug.sub(key, aug.weight(h));
            h = h->right;
        } else {
            aug.sub(key, aug.left_sum(h));
            return h;
        }
    }
    return nullptr;
}

TreeNode* tree_remove(TreeNode** root, TreeNode* node, TreeAugmentFn augment) {
    if (*root == nullptr || node == nullptr || node->parent_colour == 0) return nullptr;
    // The path from the root, lowest bit first; at most 63 steps fit.
    std::uint64_t path = 1;
    int depth = 0;
    const TreeNode* n = node;
    for (TreeNode* p = parent_of(n); p != nullptr; n = p, p = parent_of(p)) {
        if (++depth > 63) return nullptr;
        path = (path << 1) | (p->right == n ? 1u : 0u);
    }
    if (n != *root) return nullptr;

    const Aug aug{augment};
    TreeNode* top = *root;
    if (top->left && !is_red(top->left)) set_red(top);
    DeleteCtx c{node, aug, false};
    *root = delete_path(top, path, c);
    finish_root(root);
    if (!c.removed) return nullptr;  // cannot happen for a verified path
    release_removed(node, aug);
    return node;
}

TreeNode* tree_remove_first(TreeNode** root, TreeAugmentFn augment) {
    if (*root == nullptr) return nullptr;
    const Aug aug{augment};
    TreeNode* top = *root;
    if (top->left && !is_red(top->left)) set_red(top);
    TreeNode* min = nullptr;
    *root = delete_min(top, aug, &min);
    finish_root(root);
    release_removed(min, aug);
    return min;
}

TreeNode* tree_first(TreeNode* node) {
    if (node == nullptr) return nullptr;
    while (node->left) node = node->left;
    return node;
}

TreeNode* tree_next(TreeNode* node) {
    if (node->right) return tree_first(node->right);
    TreeNode* p = parent_of(node);
    while (p && p->right == node) {
        node = p;
        p = parent_of(p);
    }
    return p;
}

TreeNode* tree_prev(TreeNode* node) {
    if (node->left) {
        node = node->left;
        while (node->right) node = node->right;
        return node;
    }
    TreeNode* p = parent_of(node);
    while (p && p->left == node) {
        node = p;
        p = parent_of(p);
    }
    return p;
}

TreeNode* tree_parent(const TreeNode* node) {
    return parent_of(node);
}

int tree_node_linked(const TreeNode* node) {
    return node->parent_colour != 0 ? 1 : 0;
}

TreeNode* tree_find_first_match(TreeNode* node, TreePredicateFn predicate, void* user) {
    // 1. Climb: ancestors reached from their right child come before the node.
    TreeNode* start = node;
    TreeNode* cur = node;
    for (TreeNode* p = parent_of(cur); p != nullptr; cur = p, p = parent_of(p)) {
        if (p->right != cur) continue;
        if (predicate(node, p, user) != 0) break;
        start = p;
    }
    // 2. Descend into the part of the run that lies in start's left subtree.
    for (;;) {
        while (start->left && predicate(node, start->left, user) == 0) start = start->left;
        TreeNode* next = nullptr;
        for (TreeNode* r = start->left ? start->left->right : nullptr; r; r = r->right) {
            if (predicate(node, r, user) == 0) {
                next = r;
                break;
            }
        }
        if (next == nullptr) return start;
        start = next;
    }
}

void tree_propagate_augment(TreeNode* node, TreeNode* accumulator, TreeAugmentFn augment) {
    const Aug aug{augment};
    aug.set(accumulator, aug.left_sum(node));
    TreeNode* cur = node;
    for (TreeNode* p = parent_of(cur); p != nullptr; cur = p, p = parent_of(p)) {
        if (p->right != cur) continue;
        aug.add(accumulator, aug.left_sum(p));
        aug.add(accumulator, aug.weight(p));
    }
}

int tree_copy(TreeNode** out, TreeNode* const* source, TreeCopyFn copy, TreeFreeFn free_fn,
              void* user, TreeAugmentFn augment) {
    *out = nullptr;
    if (*source == nullptr) return 0;
    CopyCtx c{copy, user, Aug{augment}};
    TreeNode* root = copy_one(*source, c);
    if (root == nullptr) return -1;
    if (!copy_children(root, *source, c)) {
        destroy_nodes(root, free_fn, user);
        return -1;
    }
    *out = root;
    return 0;
}

int tree_build_sorted(TreeNode** root, TreeNode* const* nodes, std::size_t count,
                      TreeAugmentFn augment) {
    if (*root != nullptr) return -1;
    if (count == 0) return 0;
    int black_height = 0;
    while (black_height < 63 && (std::size_t{2} << black_height) - 1 <= count) ++black_height;
    TreeWeight total = 0;
    // A short build's nodes are in the nearest caches as a rule.
    Prefetch prefetch{nodes + count, nodes};
    *root = build_subtree(nodes, count, black_height, Aug{augment}, &total,
                          count > 4096 ? &prefetch : nullptr);
    finish_root(root);
    return 0;
}

int tree_destroy(TreeNode** root, TreeFreeFn free_fn, void* user) {
    if (*root == nullptr) return 0;
    TreeNode* top = *root;
    *root = nullptr;
    return destroy_nodes(top, free_fn, user);
}
