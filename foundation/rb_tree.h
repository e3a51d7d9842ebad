// Intrusive left-leaning red-black tree over the callers' own records.
// A record kept in a tree begins with a TreeNode (three words); the tree never
// allocates: callers link and unlink records and pass plain-function callbacks
// for ordering, copying and freeing. An optional augment callback keeps in each
// node the summed weight of its left subtree, so one tree serves both as an
// ordered index and as a positional sequence. Users: parts-list evaluation,
// the ray tracer's texture index, the Document's per-part record trees.
// Prefix tree_.
#pragma once

#include <cstddef>
#include <cstdint>

// The head of every record kept in a tree. Records must be at least 2-byte
// aligned: bit 0 of parent_colour holds the colour (1 black, 0 red).
//   left, right     children, null when none
//   parent_colour   parent address | colour; the root holds only the colour (1).
// A node whose parent_colour is 0 is in no tree; the tree zeroes all three
// words of every node it releases (removed, displaced, freed).
struct TreeNode {
    TreeNode* left;
    TreeNode* right;
    std::uintptr_t parent_colour;
};

// The weights that augmentation sums.
using TreeWeight = std::int64_t;

// Operations of the augment callback.
enum TreeAugmentOp : int {
    TREE_AUG_WEIGHT = 0,    // return a pointer to the node's own weight
    TREE_AUG_LEFT_SUM = 1,  // return a pointer to the node's left sum
    TREE_AUG_SET = 2,       // left sum := *value
    TREE_AUG_ADD = 3,       // left sum += *value
    TREE_AUG_SUB = 4,       // left sum -= *value
};

// Negative when a orders before b, 0 when equal, positive after.
using TreeCompareFn = int (*)(const TreeNode* a, const TreeNode* b, void* user);
// See TreeAugmentOp. For a null node every op returns a pointer to a 0 weight;
// value is ignored (the tree passes null) by ops 0 and 1.
using TreeAugmentFn = TreeWeight* (*)(TreeNode* node, int op, const TreeWeight* value);
// A new, unlinked record equal to source, or null when it cannot be made.
using TreeCopyFn = TreeNode* (*)(const TreeNode* source, void* user);
// Releases one record; tree_destroy passes the root's result back.
using TreeFreeFn = int (*)(TreeNode* node, void* user);
// 0 when candidate matches reference, non-zero when it does not.
using TreePredicateFn = int (*)(const TreeNode* reference, const TreeNode* candidate, void* user);

// Ready-made free callback: std::free of the record; user is ignored; 0.
int tree_free_node(TreeNode* node, void* user);

// Inserts node. When a node comparing equal is already there, node takes its
// place (children and colour) and the old node is returned released (and,
// with augment, with a left sum of 0); otherwise null.
TreeNode* tree_insert(TreeNode** root, TreeNode* node, TreeCompareFn compare, void* user,
                      TreeAugmentFn augment);
// Finds the node equal to key (compare(key, node)). With augment, key's left
// sum is the running position: each step right subtracts that node's left sum
// and weight, a match subtracts the match's left sum (leaving the offset
// within the found node).
TreeNode* tree_find(TreeNode* root, TreeNode* key, TreeCompareFn compare, void* user,
                    TreeAugmentFn augment);
// Removes node; null (nothing changed) when the tree is empty, the node is in
// no tree, or it belongs to another tree. Otherwise the node, released.
TreeNode* tree_remove(TreeNode** root, TreeNode* node, TreeAugmentFn augment);
// Removes and returns the first node in order (null for an empty tree).
TreeNode* tree_remove_first(TreeNode** root, TreeAugmentFn augment);

TreeNode* tree_first(TreeNode* node);         // leftmost node of the subtree; null for null
TreeNode* tree_next(TreeNode* node);          // in-order successor, null after the last
TreeNode* tree_prev(TreeNode* node);          // in-order predecessor, null before the first
TreeNode* tree_parent(const TreeNode* node);  // null for the root
int tree_node_linked(const TreeNode* node);   // 1 when in a tree, else 0

// The first node in order of the run of matching nodes containing node
// (matches must lie together in the tree's order).
TreeNode* tree_find_first_match(TreeNode* node, TreePredicateFn predicate, void* user);
// accumulator's left sum := total weight of all nodes before node in order.
void tree_propagate_augment(TreeNode* node, TreeNode* accumulator, TreeAugmentFn augment);
// Copies the tree (colours and, with augment, left sums). 0 with the copy in
// *out (null for an empty source); -1 when a copy fails: everything copied so
// far is freed through free_fn and *out stays null.
int tree_copy(TreeNode** out, TreeNode* const* source, TreeCopyFn copy, TreeFreeFn free_fn,
              void* user, TreeAugmentFn augment);
// Links count unlinked nodes, given in tree order, as the whole of an empty
// tree without calling any compare: linear time, for filling a tree at once.
// With augment the left sums are set from the nodes' weights. 0, or -1 (and
// nothing done) when the tree is not empty.
int tree_build_sorted(TreeNode** root, TreeNode* const* nodes, std::size_t count,
                      TreeAugmentFn augment);
// Frees every node post-order (words zeroed before each callback), empties the
// slot and returns the root's free result (0 for an empty tree).
int tree_destroy(TreeNode** root, TreeFreeFn free_fn, void* user);
