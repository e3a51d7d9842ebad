// What the evaluation's files share inside the parts list: the fixed column
// types, the way from a tree link back to its item, the element lookup of
// an item and the keyed cell comparison. Not for callers outside
// partslist/.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "partslist/list_eval.h"

struct PLValueSlot;

// Column types with a fixed meaning in the evaluation.
inline constexpr int kPLTypeCount = 1;
inline constexpr int kPLTypeName = 3;
inline constexpr int kPLTypeTreeName = 49;  // the name, indented by tree depth
inline constexpr int kPLTypeRowNumber = 50;

inline PLItemNode* pl_item_from_child_link(TreeNode* node) {
    return node ? reinterpret_cast<PLItemNode*>(reinterpret_cast<char*>(node) -
                                                offsetof(PLItemNode, child_link))
                : nullptr;
}

inline PLItemNode* pl_item_from_row_link(TreeNode* node) {
    return node ? reinterpret_cast<PLItemNode*>(reinterpret_cast<char*>(node) -
                                                offsetof(PLItemNode, row_link))
                : nullptr;
}

// The index of the item's element now (0 when it no longer exists); the
// item remembers it, so that a lookup by key runs only after the tables
// were renumbered.
int pl_item_element_index(const Document& doc, PLItemNode* item);
// The value of a column type for the item's element (pl_column_value); a
// text may be lent (pl_column_value_lent).
int pl_item_column_value(Document* doc, PLItemNode* item, int type, PLCellValue* out);
// pl_compare_cells_locale with the locale sort keys of the two texts when
// both are known (null otherwise).
int pl_compare_cells_keyed(const PLCellValue* a, const void* key_a, const PLCellValue* b,
                           const void* key_b, int decimals);

// Interns many texts into one list's table quickly (a hash table in front
// of the table's tree), for the first evaluation of a long list. It holds a
// use of every text it met until it is destroyed.
class PLInternMemo {
public:
    explicit PLInternMemo(TreeNode** table) : table_(table) {}
    ~PLInternMemo();
    PLInternMemo(const PLInternMemo&) = delete;
    PLInternMemo& operator=(const PLInternMemo&) = delete;
    // pl_intern_text into the table; *id (when given) the memo's number of
    // the text: 0, 1, 2 ... in the order the memo first met each text.
    const char* intern(const char* text, uint32_t* id = nullptr);

private:
    // A slot of the hash table: eight bytes, so that the table of a few
    // thousand texts stays in the nearest cache.
    struct Slot {
        uint32_t hash;     // the memo's own hash of the text, quicker than the table's
        uint32_t id_next;  // the text's number + 1; 0 for an empty slot
    };
    TreeNode** table_;
    std::vector<Slot> slots_;
    std::vector<PLInternedText*> entries_;  // by number
    std::vector<uint32_t> lengths_;         // by number
    int shift_ = 64;
};

// What the cells of one column share while many items are evaluated at
// once: the column's cache mode and, for a column of the column-type table,
// the value slot of parts.
struct PLColumnPlan {
    int cache_mode = 0;
    const PLValueSlot* part_slot = nullptr;
};
PLColumnPlan pl_column_plan(const PLList* list, int c);

// pl_cell_value (not cached only), interning a cached text through the memo;
// with the column's plan and, for a part, its element index when known
// (pl_item_element_index; 0 otherwise).
int pl_cell_value_memo(Document* doc, PLCellValue* out, PLList* list, int c, PLItemNode* item,
                       int with_runs, int plain_name, PLInternMemo* memo,
                       const PLColumnPlan* plan = nullptr, int part_index = 0);

// pl_cell_value_memo without runs and with plain names for a part item
// without children, whose element index is `part_index` and whose cells are
// `cells`, in a column whose plan has a value slot for parts: quicker, with
// fewer calls. *text_id the memo's number of the value's text when the
// value was cached just now, else UINT32_MAX.
int pl_part_cell_value(Document* doc, PLCellValue* out, PLList* list, int c, PLCellValue* cells,
                       const PLColumnPlan& plan, int part_index, PLInternMemo* memo,
                       uint32_t* text_id);

// Computes and caches the item's aggregate cells that are kept, over its
// children `heads`: the first of each run and every child in none, in child
// order (as a walk of the child order meets them).
void pl_cache_aggregate_cells(Document* doc, PLList* list, PLItemNode* item,
                              std::span<PLItemNode* const> heads);

// Brings the element's item in one built list up to the change: a removed
// element's item goes, a changed one leaves its places and joins the ring,
// a new element gets an item. When no item can be made the list's items
// are dropped, to be built anew at the next evaluation (-1).
int pl_update_item(Document* doc, PLList* list, int kind, int index, int key, uint32_t m1,
                   uint32_t m2, uint32_t m3, uint32_t m4, uint32_t m5);

// ---- the item pool -----------------------------------------------------------------

// A zeroed item from the list's pool, with zeroed cells for the list's
// column capacity (none when the list has no columns); null when memory is
// exhausted.
PLItemNode* pl_pool_new_item(PLList* list);
// Makes room for `count` more items in as few blocks as possible.
void pl_pool_reserve(PLList* list, std::size_t count);
// Frees the item and its cell array, whose texts must be released already.
// An item or a cell array that is not the pool's is freed with std::free.
void pl_pool_free_item(PLList* list, PLItemNode* item);
// Frees every item of the pool at once, with the texts of their cells;
// the items stay linked wherever they were (the caller forgets them).
void pl_pool_drop_all(PLList* list);
// Tells the pool that the cells of its items may have been reallocated or
// freed (their column capacity changed).
void pl_pool_cells_moved(PLList* list);
// The evaluation counts the pool's items that it links into the list's
// index (delta +n) or takes out of it (-n).
void pl_pool_count_indexed(PLList* list, std::ptrdiff_t delta);
// True when every item of the list's index is the pool's, counted so: the
// index then goes with the pool's items, without a walk over its nodes.
bool pl_pool_holds_index(const PLList* list);
// True when the item's memory is the pool's.
bool pl_pool_holds(const PLList* list, const PLItemNode* item);
// The cells that the item's pool slot holds when its cells lie there (they
// are then not reallocated), else 0.
int pl_pool_slot_cells(const PLList* list, const PLItemNode* item);
// Frees the pool's memory; the list must hold no item.
void pl_free_item_pool(PLList* list);
