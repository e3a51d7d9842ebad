// The items of an evaluated parts list and their trees. See list_eval.h.
//
// Every item sits in up to three trees: the list's item index (by element
// kind and key), its parent's child order (by the comparison columns, so
// that equal items lie together and form runs) and, when it heads a row,
// its parent's row order (by the sort columns). The row orders keep for
// every node the rows of its left subtree, so a row number is found in
// logarithmic time per level.
//
// Changes are handled in two halves. When an element changes, its item
// leaves its run and its parent's orders at once and joins the list's ring
// of changed items (the row counts stay right all the time). The next
// evaluation gives parents to the items in the ring, adds their ancestors
// (whose aggregates change), then places the items again level by level
// from the deepest up: first into the child orders, where an item equal to
// its predecessor joins its run, then the run heads into the row orders.
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <deque>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "model/change_notify.h"
#include "model/groups.h"
#include "model/ngo_table.h"
#include "model/part_table.h"
#include "partslist/column_types.h"
#include "partslist/list_eval.h"
#include "partslist/list_internal.h"
#include "views/view_services.h"

namespace {

// =============================================================================
// Links
// =============================================================================

PLItemNode* from_index(TreeNode* node) {
    return reinterpret_cast<PLItemNode*>(node);  // index_link is the first member
}

bool linked(const TreeNode& node) {
    return tree_node_linked(&node) != 0;
}

bool expanded(const PLItemNode* item) {
    return pl_item_is_expanded_group(item) != 0;
}

// ---- item index: by kind, then key ----

struct ElementProbe {
    int kind;
    int key;
};

int compare_elements(int ka, int a, int kb, int b) {
    if (ka != kb) return ka < kb ? -1 : 1;
    return a < b ? -1 : a > b ? 1 : 0;
}

// With a probe as user data the first node is ignored (lookups).
int compare_index(const TreeNode* a, const TreeNode* b, void* user) {
    const PLItemNode* ib = from_index(const_cast<TreeNode*>(b));
    if (user) {
        const auto* p = static_cast<const ElementProbe*>(user);
        return compare_elements(p->kind, p->key, ib->element_kind, ib->element_key);
    }
    const PLItemNode* ia = from_index(const_cast<TreeNode*>(a));
    return compare_elements(ia->element_kind, ia->element_key, ib->element_kind, ib->element_key);
}

PLItemNode* find_item(PLList* list, int kind, int key) {
    ElementProbe probe{kind, key};
    TreeNode dummy{};
    return from_index(tree_find(list->item_index, &dummy, compare_index, &probe, nullptr));
}

// ---- the changed ring ----

bool in_ring(const PLItemNode* item) {
    return item->changed_next != nullptr;
}

void ring_append(PLList* list, PLItemNode* item) {
    if (in_ring(item)) return;
    PLItemNode* last = list->changed_ring;
    if (!last) {
        item->changed_next = item->changed_prev = item;
    } else {
        PLItemNode* first = last->changed_next;
        item->changed_prev = last;
        item->changed_next = first;
        last->changed_next = item;
        first->changed_prev = item;
    }
    list->changed_ring = item;
}

void ring_remove(PLList* list, PLItemNode* item) {
    if (!in_ring(item)) return;
    if (item->changed_next == item) {
        list->changed_ring = nullptr;
    } else {
        item->changed_prev->changed_next = item->changed_next;
        item->changed_next->changed_prev = item->changed_prev;
        if (list->changed_ring == item) list->changed_ring = item->changed_prev;
    }
    item->changed_next = item->changed_prev = nullptr;
}

// Scratch vectors of an evaluation keep their memory for the next one: for a
// long list, handing large blocks back to the system and faulting them in
// again costs more than the work done in them. A vector is borrowed from a
// free list for the scope and given back with its capacity; it comes as it
// was left, so users clear it.
template <typename T>
class Scratch {
public:
    Scratch() {
        auto& pool = free_list();
        if (!pool.empty()) {
            v_ = std::move(pool.back());
            pool.pop_back();
        }
    }
    ~Scratch() { free_list().push_back(std::move(v_)); }
    Scratch(const Scratch&) = delete;
    Scratch& operator=(const Scratch&) = delete;

    std::vector<T>& operator*() { return v_; }
    std::vector<T>* operator->() { return &v_; }

private:
    static std::vector<std::vector<T>>& free_list() {
        thread_local std::vector<std::vector<T>> pool;
        return pool;
    }
    std::vector<T> v_;
};

// The ring's members from first to last into `items`; the ring is left empty.
void take_ring(PLList* list, std::vector<PLItemNode*>& items) {
    items.clear();
    PLItemNode* last = list->changed_ring;
    if (!last) return;
    PLItemNode* it = last->changed_next;
    for (;;) {
        items.push_back(it);
        PLItemNode* next = it->changed_next;
        it->changed_next = it->changed_prev = nullptr;
        if (it == last) break;
        it = next;
    }
    list->changed_ring = nullptr;
}

// ---- row orders: the weights ----

TreeWeight* row_augment(TreeNode* node, int op, const TreeWeight* value) {
    static TreeWeight zero;
    if (!node) {
        zero = 0;
        return &zero;
    }
    PLItemNode* item = pl_item_from_row_link(node);
    switch (op) {
        case TREE_AUG_WEIGHT:
            return &item->own_rows;
        case TREE_AUG_SET:
            item->rows_left = *value;
            break;
        case TREE_AUG_ADD:
            item->rows_left += *value;
            break;
        case TREE_AUG_SUB:
            item->rows_left -= *value;
            break;
        default:
            break;
    }
    return &item->rows_left;
}

// The rows under `parent` changed by delta: its visible rows, and while the
// change shows in an expanded ancestor placed in a row order, that
// ancestor's own rows and the left counts above it.
void adjust_rows(PLItemNode* parent, TreeWeight delta) {
    for (PLItemNode* p = parent; p && delta != 0;) {
        p->visible_rows += static_cast<int32_t>(delta);
        if (!expanded(p) || !p->parent || !linked(p->row_link)) break;
        p->own_rows += delta;
        TreeNode* cur = &p->row_link;
        for (TreeNode* t = tree_parent(cur); t; cur = t, t = tree_parent(t)) {
            if (t->left == cur) pl_item_from_row_link(t)->rows_left += delta;
        }
        p = p->parent;
    }
}

void remove_row(PLItemNode* item) {
    if (!item->parent || !linked(item->row_link)) return;
    tree_remove(&item->parent->row_order, &item->row_link, row_augment);
    item->rows_left = 0;
    adjust_rows(item->parent, -item->own_rows);
}

bool is_head_or_single(const PLItemNode* item) {
    return item->run_id == 0 || item->run_count > 0;
}

int same_run(const TreeNode* reference, const TreeNode* candidate, void*) {
    const PLItemNode* a = pl_item_from_child_link(const_cast<TreeNode*>(reference));
    const PLItemNode* b = pl_item_from_child_link(const_cast<TreeNode*>(candidate));
    return a->run_id == b->run_id ? 0 : 1;
}

// =============================================================================
// Cells of items
// =============================================================================

void clear_cells(PLList* list, PLItemNode* item) {
    if (!item->cells) return;
    for (int c = 0; c <= list->column_capacity; ++c)
        pl_clear_cell(&item->cells[c], &list->interned);
}

// The cells that depend on the item's children: aggregates and counts.
void clear_aggregate_cells(PLList* list, PLItemNode* item) {
    if (!item->cells) return;
    for (int c = 1; c <= list->column_count; ++c) {
        const PLColumn& col = list->columns[c];
        if (col.aggregate != 0 || col.column_type == kPLTypeCount)
            pl_clear_cell(&item->cells[c], &list->interned);
    }
}

// =============================================================================
// Leaving
// =============================================================================

// The item leaves its run; the run's remaining head is marked changed (it
// needs a row with its new count). The item must still be in its child
// order.
void leave_run(PLList* list, PLItemNode* item) {
    if (item->run_id == 0) return;
    if (item->run_count > 0) {
        PLItemNode* next = pl_item_from_child_link(tree_next(&item->child_link));
        if (next && next->run_id == item->run_id) {
            if (item->run_count - 1 <= 1) {
                next->run_id = 0;
                next->run_count = 0;
            } else {
                next->run_count = item->run_count - 1;
            }
            ring_append(list, next);
        }
    } else {
        PLItemNode* head = pl_run_head(item);
        if (head && head != item) {
            if (--head->run_count <= 1) {
                head->run_id = 0;
                head->run_count = 0;
            }
            remove_row(head);
            ring_append(list, head);
        }
    }
    item->run_id = 0;
    item->run_count = 0;
}

// Out of its run and its parent's orders; the parent stays.
void detach(PLList* list, PLItemNode* item) {
    if (!item->parent) return;
    if (linked(item->child_link)) leave_run(list, item);
    remove_row(item);
    if (linked(item->child_link))
        tree_remove(&item->parent->child_order, &item->child_link, nullptr);
    item->own_rows = 0;
}

void free_item(PLList* list, PLItemNode* item) {
    clear_cells(list, item);
    pl_pool_free_item(list, item);
}

// Takes the item out of every tree and the ring and frees it; its children
// lose their places and join the ring, its parent joins it too.
void remove_item(PLList* list, PLItemNode* item) {
    PLItemNode* parent = item->parent;
    detach(list, item);
    while (item->child_order) {
        PLItemNode* child = pl_item_from_child_link(tree_first(item->child_order));
        tree_remove(&item->child_order, &child->child_link, nullptr);
        if (linked(child->row_link)) tree_remove(&item->row_order, &child->row_link, row_augment);
        child->run_id = 0;
        child->run_count = 0;
        child->own_rows = 0;
        child->rows_left = 0;
        child->parent = nullptr;
        clear_cells(list, child);
        ring_append(list, child);
    }
    item->row_order = nullptr;
    item->visible_rows = 0;
    if (parent) {
        clear_aggregate_cells(list, parent);
        ring_append(list, parent);
    }
    ring_remove(list, item);
    tree_remove(&list->item_index, &item->index_link, nullptr);
    if (pl_pool_holds(list, item)) pl_pool_count_indexed(list, -1);
    free_item(list, item);
}

// =============================================================================
// Comparing items
// =============================================================================

struct SortColumn {
    int column;
    int direction;  // +1 ascending, -1 descending
};

// What the first build of a flat list knows of its items while it makes
// them, by item: a part's element index (0 for any other item) and its
// cells (null for any other item). Their class is then found without
// reading the items again.
struct MadeItems {
    std::vector<int>* part_index = nullptr;
    std::vector<PLCellValue*>* part_cells = nullptr;
};

struct EvalContext {
    Document* doc;
    PLList* list;
    std::vector<int> compared;                    // every column but counts and row numbers
    std::vector<SortColumn> sorted;               // every column but row numbers, by priority
    std::vector<PLItemNode*>* pending = nullptr;  // run heads to be given rows
    // Set while the items of a flat list built just now are placed: they
    // all lie under the root, none is a group, and these are their facts.
    const MadeItems* made = nullptr;

    EvalContext(Document* d, PLList* l) : doc(d), list(l) {
        for (int c = 1; c <= l->column_count; ++c) {
            const int type = l->columns[c].column_type;
            if (type != kPLTypeCount && type != kPLTypeRowNumber) compared.push_back(c);
        }
        // Priority rows (priority, column): equal priorities keep column order.
        std::vector<int> rows;
        for (int c = 1; c <= l->column_count; ++c) {
            if (l->columns[c].column_type == kPLTypeRowNumber) continue;
            const int64_t order = l->columns[c].sort_order;
            const int64_t priority = order == 0 ? 2147483647 : std::abs(order);
            rows.push_back(static_cast<int>(std::min<int64_t>(priority, 2147483647)));
            rows.push_back(c);
        }
        std::vector<std::pair<int, int>> by_priority;
        for (std::size_t i = 0; i + 1 < rows.size(); i += 2)
            by_priority.emplace_back(rows[i], rows[i + 1]);
        std::stable_sort(by_priority.begin(), by_priority.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
        for (const auto& [priority, c] : by_priority)
            sorted.push_back(SortColumn{c, l->columns[c].sort_order < 0 ? -1 : 1});
    }
};

unsigned key_bits(int key) {
    return static_cast<unsigned>(key);
}

int compare_kind_key(const PLItemNode* a, const PLItemNode* b) {
    if (a->element_kind != b->element_kind) return a->element_kind < b->element_kind ? -1 : 1;
    if (key_bits(a->element_key) != key_bits(b->element_key))
        return key_bits(a->element_key) < key_bits(b->element_key) ? -1 : 1;
    return 0;
}

// The value of column c of the item as the run comparison sees it (without
// runs, names plain): the cached cell itself when there is one (a number
// rounded into `scratch`), else computed into `scratch`, which the caller
// clears. Null on an evaluation error.
const PLCellValue* compare_value(EvalContext& ctx, PLItemNode* item, int c, PLCellValue* scratch) {
    const PLCellValue& cell = item->cells[c];
    if (!(cell.flags & kPLCellCached)) {
        if (pl_cell_value(ctx.doc, scratch, ctx.list, c, item, 0, 1, 0) < 0) return nullptr;
        return scratch;
    }
    const PLColumn& col = ctx.list->columns[c];
    if (col.value_kind == 0 || !(cell.flags & kPLCellNumber)) return &cell;
    *scratch = cell;
    scratch->flags &= ~(kPLCellCached | kPLCellInterned | kPLCellOwned);
    pl_round_cell(scratch, col.decimals);
    return scratch;
}

// 0 when the two items may share one row.
int compare_items_for_runs(EvalContext& ctx, PLItemNode* a, PLItemNode* b) {
    for (int c : ctx.compared) {
        PLCellValue sa{}, sb{};
        const PLCellValue* va = compare_value(ctx, a, c, &sa);
        const PLCellValue* vb = va ? compare_value(ctx, b, c, &sb) : nullptr;
        const int r = va && vb ? pl_compare_cells(va, vb) : 0;
        pl_clear_cell(&sa, nullptr);
        pl_clear_cell(&sb, nullptr);
        if (!va || !vb) break;  // an evaluation error: the tie-breaks decide
        if (r != 0) return r;
    }
    const bool ga = a->element_kind == kPLKindGroup, gb = b->element_kind == kPLKindGroup;
    if (ga != gb) return ga ? -1 : 1;
    if (!(a->flags & 2) && !(b->flags & 2)) {
        const bool ea = expanded(a), eb = expanded(b);
        if (ea != eb) return ea ? -1 : 1;
        if (!ea) return 0;
    }
    return compare_kind_key(a, b);
}

// The locale sort key of a cell lent from the item's cache.
const void* cached_key(const PLItemNode* item, int c, const PLCellValue& value) {
    const PLCellValue& cell = item->cells[c];
    if ((cell.flags & kPLCellInterned) && cell.text && cell.text == value.text)
        return pl_interned_sort_key(cell.text);
    return nullptr;
}

int compare_items_for_rows(EvalContext& ctx, PLItemNode* a, PLItemNode* b) {
    for (const SortColumn& s : ctx.sorted) {
        PLCellValue va{}, vb{};
        if (pl_cell_value(ctx.doc, &va, ctx.list, s.column, a, 1, 1, 0) < 0) break;
        if (pl_cell_value(ctx.doc, &vb, ctx.list, s.column, b, 1, 1, 0) < 0) {
            pl_clear_cell(&va, nullptr);
            break;
        }
        const int r = pl_compare_cells_keyed(&va, cached_key(a, s.column, va), &vb,
                                             cached_key(b, s.column, vb),
                                             ctx.list->columns[s.column].decimals);
        pl_clear_cell(&va, nullptr);
        pl_clear_cell(&vb, nullptr);
        if (r != 0) return r * s.direction;
    }
    const bool ga = a->element_kind == kPLKindGroup, gb = b->element_kind == kPLKindGroup;
    if (ga != gb) return ga ? -1 : 1;
    return compare_kind_key(a, b);
}

// Insertion: an equal item goes after the ones already there.
int insert_by_runs(const TreeNode* a, const TreeNode* b, void* user) {
    const int r = compare_items_for_runs(*static_cast<EvalContext*>(user),
                                         pl_item_from_child_link(const_cast<TreeNode*>(a)),
                                         pl_item_from_child_link(const_cast<TreeNode*>(b)));
    return r == 0 ? 1 : r;
}

int insert_by_rows(const TreeNode* a, const TreeNode* b, void* user) {
    const int r = compare_items_for_rows(*static_cast<EvalContext*>(user),
                                         pl_item_from_row_link(const_cast<TreeNode*>(a)),
                                         pl_item_from_row_link(const_cast<TreeNode*>(b)));
    return r == 0 ? 1 : r;
}

// =============================================================================
// Placing
// =============================================================================

// Into the parent's child order; an item equal to its predecessor joins the
// predecessor's run, whose head then needs its row again.
void insert_child(EvalContext& ctx, PLItemNode* item) {
    PLItemNode* parent = item->parent;
    item->run_id = 0;
    item->run_count = 0;
    tree_insert(&parent->child_order, &item->child_link, insert_by_runs, &ctx, nullptr);
    if (expanded(item)) return;
    PLItemNode* prev = pl_item_from_child_link(tree_prev(&item->child_link));
    if (!prev || compare_items_for_runs(ctx, prev, item) != 0) return;
    PLItemNode* head = nullptr;
    if (prev->run_id != 0) {
        head = pl_run_head(prev);
        item->run_id = prev->run_id;
        ++head->run_count;
    } else {
        head = prev;
        prev->run_id = item->run_id = ++ctx.list->run_id_counter;
        prev->run_count = 2;
    }
    item->own_rows = 0;
    remove_row(head);
    ctx.pending->push_back(head);
}

// Into the parent's row order with its own rows.
void insert_row(EvalContext& ctx, PLItemNode* item) {
    item->own_rows = expanded(item) ? 1 + item->visible_rows : 1;
    item->rows_left = 0;
    tree_insert(&item->parent->row_order, &item->row_link, insert_by_rows, &ctx, row_augment);
    adjust_rows(item->parent, item->own_rows);
}

// The number of ancestors, or -1 when the parents form a loop.
int depth_of(const PLItemNode* item) {
    int depth = 0;
    for (const PLItemNode* p = item->parent; p; p = p->parent) {
        if (++depth > 100000) return -1;
    }
    return depth;
}

// True when `ancestor` is `item` or one of its ancestors.
bool is_ancestor(const PLItemNode* ancestor, const PLItemNode* item) {
    int steps = 0;
    for (const PLItemNode* p = item; p; p = p->parent) {
        if (p == ancestor) return true;
        if (++steps > 100000) return true;
    }
    return false;
}

// Every item of the ring without a parent gets one: its group's item in a
// tree list (made when missing), else the root.
void assign_parents(EvalContext& ctx) {
    PLList* list = ctx.list;
    if (!list->changed_ring) return;
    PLItemNode* it = list->changed_ring->changed_next;
    for (;;) {
        if (it != &list->root && !it->parent) {
            PLItemNode* parent = &list->root;
            if (list->flags & 1) {
                const int index = pl_item_element_index(*ctx.doc, it);
                const int group =
                    index > 0 ? pl_element_group_key(*ctx.doc, it->element_kind, index) : 0;
                if (group != 0) {
                    PLItemNode* g = find_item(list, kPLKindGroup, group);
                    if (!g) {
                        const int gi = pl_element_index(*ctx.doc, kPLKindGroup, group);
                        if (gi > 0) g = pl_add_item(ctx.doc, list, kPLKindGroup, gi);
                    }
                    // A group that cannot be made, or that would hold itself,
                    // leaves the item at the top.
                    if (g && !is_ancestor(it, g)) parent = g;
                }
            }
            it->parent = parent;
        }
        if (it == list->changed_ring) break;
        it = it->changed_next;
    }
}

// The parents of the ring's members join the ring, and theirs in turn.
void flag_ancestors_changed(PLList* list) {
    if (!list->changed_ring) return;
    PLItemNode* it = list->changed_ring->changed_next;
    for (;;) {
        if (it->parent && !in_ring(it->parent)) ring_append(list, it->parent);
        if (it == list->changed_ring) break;
        it = it->changed_next;
    }
}

// With aggregate columns the values of the ancestors change: they leave
// their places, to be placed again with their new values.
void detach_changed_items(PLList* list) {
    if (!list->changed_ring) return;
    PLItemNode* it = list->changed_ring->changed_next;
    for (;;) {
        if (PLItemNode* parent = it->parent) {
            clear_aggregate_cells(list, parent);
            if (parent->parent && linked(parent->child_link)) detach(list, parent);
        }
        if (it->element_kind == kPLKindGroup && it->parent && linked(it->child_link)) {
            clear_aggregate_cells(list, it);
            detach(list, it);
        }
        if (it == list->changed_ring) break;
        it = it->changed_next;
    }
}

// Items whose element no longer exists leave the list.
void drop_vanished_items(EvalContext& ctx) {
    std::vector<PLItemNode*> members;
    if (PLItemNode* last = ctx.list->changed_ring) {
        for (PLItemNode* it = last->changed_next;; it = it->changed_next) {
            members.push_back(it);
            if (it == last) break;
        }
    }
    for (PLItemNode* item : members) {
        if (item != &ctx.list->root && pl_item_element_index(*ctx.doc, item) <= 0)
            remove_item(ctx.list, item);
    }
}

// =============================================================================
// Placing many items at once
// =============================================================================
//
// When the items of a level go to parents that have no children placed yet
// (the first evaluation of a list, or groups filled anew), inserting them one
// by one would compare whole rows about log2(n) times per item. Instead the
// values that the run comparison sees are reduced once per item to small
// keys (a text to its rank among the distinct texts), items with equal keys
// are found by hashing, only the distinct keys are sorted, and each child
// order is linked from its sorted items at once. The outcome is the one the
// one-by-one insertion in ring order gives: equal items lie together in ring
// order, the first of them heads the run, and run ids follow the order in
// which the runs' second items come.

// What the run comparison sees of one cell: its class in the comparison's
// order (a number before a text before an empty cell), the number, and for
// a text its id (later its rank among the batch's texts).
struct CellKey {
    uint32_t klass;
    uint32_t text;
    double number;
};

constexpr uint32_t kKeyNumber = 0, kKeyText = 1, kKeyEmpty = 2;

uint64_t mix(uint64_t h, uint64_t v) {
    h ^= v + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2);
    return h * 0xff51afd7ed558ccdull;
}

uint64_t pointer_hash(const void* p) {
    return (reinterpret_cast<uintptr_t>(p) >> 3) * 0x9e3779b97f4a7c15ull;
}

// The distinct texts of a batch with an id each. Interned texts are known by
// their address (the table holds one copy of each text); other texts, and
// an interned text met for the first time, by their content.
class TextIds {
public:
    uint32_t id(const char* text, bool interned) {
        if (!interned) return by_content(text, false);
        if (2 * (used_ + 1) > slots_.size()) grow();
        const std::size_t mask = slots_.size() - 1;
        for (std::size_t i = pointer_hash(text) >> shift_;; i = (i + 1) & mask) {
            if (slots_[i].first == text) return slots_[i].second;
            if (!slots_[i].first) {
                const uint32_t id = by_content(text, true);
                slots_[i] = {text, id};
                ++used_;
                return id;
            }
        }
    }

    // The id of a text that the memo numbered `number` (its interned copy).
    uint32_t memo_text(uint32_t number, const char* text) {
        if (number >= by_number_.size())
            by_number_.resize(std::max<std::size_t>(2 * by_number_.size(), number + 1), UINT32_MAX);
        uint32_t& id = by_number_[number];
        if (id == UINT32_MAX) id = by_content(text, true);
        return id;
    }

    // Rank of every id in byte-wise order (as strcmp orders).
    std::vector<uint32_t> ranks() const {
        std::vector<uint32_t> order(texts_.size());
        for (uint32_t i = 0; i < order.size(); ++i) order[i] = i;
        std::sort(order.begin(), order.end(),
                  [this](uint32_t a, uint32_t b) { return texts_[a] < texts_[b]; });
        std::vector<uint32_t> rank(texts_.size());
        for (uint32_t r = 0; r < order.size(); ++r) rank[order[r]] = r;
        return rank;
    }

private:
    uint32_t by_content(const char* text, bool stable) {
        const std::string_view view(text);
        if (auto it = content_.find(view); it != content_.end()) return it->second;
        std::string_view kept = view;
        if (!stable) kept = copies_.emplace_back(view);
        const auto id = static_cast<uint32_t>(texts_.size());
        texts_.push_back(kept);
        content_.emplace(kept, id);
        return id;
    }

    void grow() {
        std::vector<std::pair<const char*, uint32_t>> old(
            std::max<std::size_t>(64, 2 * slots_.size()));
        old.swap(slots_);
        shift_ = 64 - std::countr_zero(slots_.size());
        const std::size_t mask = slots_.size() - 1;
        for (const auto& slot : old) {
            if (!slot.first) continue;
            std::size_t i = pointer_hash(slot.first) >> shift_;
            while (slots_[i].first) i = (i + 1) & mask;
            slots_[i] = slot;
        }
    }

    std::vector<std::pair<const char*, uint32_t>> slots_;
    std::vector<uint32_t> by_number_;  // by the memo's numbers of texts
    int shift_ = 64;
    std::size_t used_ = 0;
    std::unordered_map<std::string_view, uint32_t> content_;
    std::deque<std::string> copies_;
    std::vector<std::string_view> texts_;
};

// The classes of equal items of one batch. Each class keeps the keys of its
// first item: `width` cell keys, then what decides between equal cells
// (groups first, expanded groups first and by kind and key; other items
// tie), and its parent.
struct Classes {
    std::size_t width = 0;
    std::vector<CellKey> keys;  // width per class
    std::vector<uint64_t> ties;
    std::vector<PLItemNode*> parents;
    std::vector<uint32_t> first, second, size;  // items by batch position
    std::vector<uint32_t> table;                // open addressing over class ids
    int shift = 64;

    std::size_t count() const { return first.size(); }

    const CellKey* key(uint32_t k) const { return keys.data() + k * width; }

    static uint64_t hash(const PLItemNode* parent, uint64_t tie, const CellKey* key,
                         std::size_t width) {
        uint64_t h = mix(pointer_hash(parent), tie);
        for (std::size_t c = 0; c < width; ++c) {
            uint64_t v = key[c].klass;
            if (key[c].klass == kKeyText) v |= uint64_t{key[c].text} << 8;
            if (key[c].klass == kKeyNumber && key[c].number != 0.0)  // -0 and 0 are equal
                v = std::bit_cast<uint64_t>(key[c].number);
            h = mix(h, v);
        }
        return h;
    }

    bool equal(uint32_t k, const PLItemNode* parent, uint64_t tie, const CellKey* key) const {
        if (parents[k] != parent || ties[k] != tie) return false;
        const CellKey* kk = this->key(k);
        for (std::size_t c = 0; c < width; ++c) {
            if (kk[c].klass != key[c].klass) return false;
            if (key[c].klass == kKeyNumber && kk[c].number != key[c].number) return false;
            if (key[c].klass == kKeyText && kk[c].text != key[c].text) return false;
        }
        return true;
    }

    // The class of the item at batch position i with these keys, made when new.
    uint32_t add(uint32_t i, PLItemNode* parent, uint64_t tie, const CellKey* key) {
        if (2 * (count() + 1) > table.size()) grow();
        const std::size_t mask = table.size() - 1;
        for (std::size_t s = hash(parent, tie, key, width) >> shift;; s = (s + 1) & mask) {
            const uint32_t k = table[s];
            if (k == UINT32_MAX) {
                table[s] = static_cast<uint32_t>(count());
                keys.insert(keys.end(), key, key + width);
                ties.push_back(tie);
                parents.push_back(parent);
                first.push_back(i);
                second.push_back(UINT32_MAX);
                size.push_back(1);
                return table[s];
            }
            if (equal(k, parent, tie, key)) {
                if (size[k]++ == 1) second[k] = i;
                return k;
            }
        }
    }

    void grow() {
        table.assign(std::max<std::size_t>(64, 2 * table.size()), UINT32_MAX);
        shift = 64 - std::countr_zero(table.size());
        const std::size_t mask = table.size() - 1;
        for (uint32_t k = 0; k < count(); ++k) {
            std::size_t s = hash(parents[k], ties[k], key(k), width) >> shift;
            while (table[s] != UINT32_MAX) s = (s + 1) & mask;
            table[s] = k;
        }
    }

    // The comparison order of two classes; text keys must be ranks by now.
    bool less(uint32_t a, uint32_t b) const {
        if (parents[a] != parents[b]) return std::less<const PLItemNode*>()(parents[a], parents[b]);
        const CellKey* ka = key(a);
        const CellKey* kb = key(b);
        for (std::size_t c = 0; c < width; ++c) {
            if (ka[c].klass != kb[c].klass) return ka[c].klass < kb[c].klass;
            if (ka[c].klass == kKeyNumber && ka[c].number != kb[c].number)
                return ka[c].number < kb[c].number;
            if (ka[c].klass == kKeyText && ka[c].text != kb[c].text) return ka[c].text < kb[c].text;
        }
        return ties[a] < ties[b];
    }
};

// The class of every item of the batch; false when a value cannot be
// evaluated or is no number, where only the one-by-one comparison decides.
bool classify(EvalContext& ctx, std::span<PLItemNode* const> items, Classes& classes,
              std::vector<uint32_t>& class_of) {
    const std::size_t width = ctx.compared.size();
    const std::size_t n = items.size();
    classes.width = width;
    class_of.resize(n);
    TextIds texts;
    PLInternMemo memo(&ctx.list->interned);
    std::vector<PLColumnPlan> plans(width);
    for (std::size_t k = 0; k < width; ++k) plans[k] = pl_column_plan(ctx.list, ctx.compared[k]);
    // What the columns and the classes need of each item, read in one pass
    // over the items: the element's index, the cells of a part that its
    // value slots fill (null for any other item), its parent and what
    // decides between equal cells (groups first, expanded groups first and
    // by kind and key; other items tie).
    Scratch<int> indices;
    Scratch<PLCellValue*> part_cells_of;
    Scratch<PLItemNode*> parents_of;
    std::vector<PLItemNode*>& parents = *parents_of;
    Scratch<uint64_t> ties_of;
    std::vector<uint64_t>& ties = *ties_of;
    const MadeItems* made = ctx.made;
    if (made && (made->part_index->size() != n || made->part_cells->size() != n)) made = nullptr;
    // Made just now under the root, none of them a group: their facts are
    // known, and the items need not be read for them.
    std::vector<int>& part_index = made ? *made->part_index : *indices;
    std::vector<PLCellValue*>& part_cells = made ? *made->part_cells : *part_cells_of;
    if (made) {
        parents.assign(n, &ctx.list->root);
        ties.assign(n, (uint64_t{1} << 63) | (uint64_t{1} << 62));
    } else {
        part_index.resize(n);
        part_cells.resize(n);
        parents.resize(n);
        ties.resize(n);
    }
    for (std::size_t i = 0; i < n && !made; ++i) {
        if (i + 8 < n) {
            __builtin_prefetch(&items[i + 8]->element_kind);
            __builtin_prefetch(&items[i + 8]->cells);
        }
        PLItemNode* item = items[i];
        const bool part = item->element_kind == kPLKindPart;
        part_index[i] = part ? pl_item_element_index(*ctx.doc, item) : 0;
        part_cells[i] = part && part_index[i] > 0 && !item->child_order ? item->cells : nullptr;
        parents[i] = item->parent;
        const bool group = item->element_kind == kPLKindGroup;
        const bool open = expanded(item);
        uint64_t tie = (uint64_t{!group} << 63) | (uint64_t{!open} << 62);
        if (open)
            tie |= (uint64_t{static_cast<uint32_t>(item->element_kind)} << 32) |
                   key_bits(item->element_key);
        ties[i] = tie;
    }
    // Item by item, every compared column of an item at once, so that its
    // cells are read once. The Document keeps each text in a fixed-width
    // column; a long one (a name takes 256 bytes a part, a material path
    // 512) is read too sparsely for the processor to fetch ahead by itself,
    // and so are the items' cells: those of a few items ahead are asked for
    // while an item is read.
    constexpr std::size_t kFetchAhead = 8;
    std::vector<PLPartTextColumn> sources(width);
    for (std::size_t k = 0; k < width; ++k) {
        if (plans[k].part_slot) sources[k] = pl_slot_part_text_column(*ctx.doc, plans[k].part_slot);
    }
    std::vector<CellKey> row(width);
    for (std::size_t i = 0; i < n && width > 0; ++i) {
        if (i + kFetchAhead < n) {
            if (PLCellValue* ahead_cells = part_cells[i + kFetchAhead]) {
                for (std::size_t k = 0; k < width; ++k)
                    __builtin_prefetch(&ahead_cells[ctx.compared[k]], 1);
            }
            const int ahead = part_index[i + kFetchAhead];
            for (const PLPartTextColumn& source : sources) {
                if (source.base && ahead >= 1 && ahead <= source.count)
                    __builtin_prefetch(source.base +
                                       static_cast<std::size_t>(ahead) * source.width);
            }
        }
        PLCellValue* cells = part_cells[i];
        for (std::size_t k = 0; k < width; ++k) {
            const int c = ctx.compared[k];
            const PLColumnPlan& plan = plans[k];
            PLCellValue value{};
            uint32_t number = UINT32_MAX;
            const int rc = cells && plan.part_slot
                               ? pl_part_cell_value(ctx.doc, &value, ctx.list, c, cells, plan,
                                                    part_index[i], &memo, &number)
                               : pl_cell_value_memo(ctx.doc, &value, ctx.list, c, items[i], 0, 1,
                                                    &memo, &plan, part_index[i]);
            if (rc < 0) return false;
            CellKey& key = row[k];
            if (value.flags & kPLCellNumber) {
                key = CellKey{kKeyNumber, 0, value.number};
                if (std::isnan(value.number)) {
                    pl_clear_cell(&value, nullptr);
                    return false;
                }
            } else if ((value.flags & kPLCellText) && value.text) {
                // A cached text is interned (also when lent to the value).
                if (number != UINT32_MAX) {
                    key = CellKey{kKeyText, texts.memo_text(number, value.text), 0.0};
                } else {
                    const PLCellValue& cell = cells ? cells[c] : items[i]->cells[c];
                    const bool interned = (cell.flags & kPLCellInterned) && cell.text == value.text;
                    key = CellKey{kKeyText, texts.id(value.text, interned), 0.0};
                }
            } else {
                key = CellKey{kKeyEmpty, 0, 0.0};
            }
            if (value.flags & kPLCellOwned) pl_clear_cell(&value, nullptr);
        }
        class_of[i] = classes.add(static_cast<uint32_t>(i), parents[i], ties[i], row.data());
    }
    if (width == 0) {  // counts and row numbers only: the tie-breaks alone
        for (std::size_t i = 0; i < n; ++i)
            class_of[i] = classes.add(static_cast<uint32_t>(i), parents[i], ties[i], nullptr);
    }
    const std::vector<uint32_t> rank = texts.ranks();
    for (CellKey& k : classes.keys) {
        if (k.klass == kKeyText) k.text = rank[k.text];
    }
    return true;
}

// Places the level's items into the child orders of their parents at once
// when every one of those parents has none yet; false when it does not
// apply, and nothing was placed.
bool place_children_at_once(EvalContext& ctx, std::span<PLItemNode* const> level, bool fresh) {
    Scratch<PLItemNode*> batch;
    std::vector<PLItemNode*>& batch_items = *batch;
    Scratch<PLItemNode*> linked_already;
    std::vector<PLItemNode*>& placed_before = *linked_already;
    placed_before.clear();
    std::span<PLItemNode* const> items = level;
    if (!fresh) {
        batch_items.clear();
        batch_items.reserve(level.size());
        for (PLItemNode* item : level) {
            if (linked(item->child_link)) {
                placed_before.push_back(item);
                continue;
            }
            // The tie-breaks of items never merged are no ordering of keys.
            if ((item->flags & 2) || item->parent->child_order || item->parent->row_order)
                return false;
            batch_items.push_back(item);
        }
        items = batch_items;
    }
    const std::size_t n = items.size();
    Classes classes;
    Scratch<uint32_t> classes_of;
    std::vector<uint32_t>& class_of = *classes_of;
    if (n == 0 || !classify(ctx, items, classes, class_of)) return false;
    const std::size_t count = classes.count();
    std::vector<uint32_t> order(count);
    for (uint32_t k = 0; k < count; ++k) order[k] = k;
    std::sort(order.begin(), order.end(),
              [&](uint32_t a, uint32_t b) { return classes.less(a, b); });

    // Runs, numbered in the order their second items come.
    std::vector<uint32_t> runs;
    for (uint32_t k = 0; k < count; ++k) {
        if (classes.size[k] > 1 && !expanded(items[classes.first[k]])) runs.push_back(k);
    }
    std::sort(runs.begin(), runs.end(),
              [&](uint32_t a, uint32_t b) { return classes.second[a] < classes.second[b]; });
    std::vector<int32_t> run_of(count, 0);
    for (uint32_t k : runs) run_of[k] = ++ctx.list->run_id_counter;

    // Items in child order: the classes sorted, each in ring order. Each
    // item takes its run on the way (the head its count; the other members
    // add no rows).
    std::vector<uint32_t> start(count);
    for (uint32_t at = 0, r = 0; r < count; ++r) {
        start[order[r]] = at;
        at += classes.size[order[r]];
    }
    Scratch<TreeNode*> in_order;
    std::vector<TreeNode*>& sorted = *in_order;
    sorted.resize(n);
    for (std::size_t i = 0; i < n; ++i) {
        // The items lie apart in memory: their run fields are asked for ahead.
        if (i + 8 < n) __builtin_prefetch(&items[i + 8]->run_id, 1);
        PLItemNode* item = items[i];
        const uint32_t k = class_of[i];
        const int32_t run = run_of[k];
        const bool head = i == classes.first[k];
        item->run_id = run;
        item->run_count = run != 0 && head ? static_cast<int32_t>(classes.size[k]) : 0;
        if (run != 0 && !head) item->own_rows = 0;
        sorted[start[k]++] = &item->child_link;
    }
    // The classes are sorted by parent first: each parent's children lie
    // together.
    for (uint32_t r = 0, b = 0; r < count;) {
        PLItemNode* parent = classes.parents[order[r]];
        uint32_t e = b;
        for (; r < count && classes.parents[order[r]] == parent; ++r) e += classes.size[order[r]];
        tree_build_sorted(&parent->child_order, sorted.data() + b, e - b, nullptr);
        b = e;
    }

    // Rows go to the items of the level that were placed before (they may
    // have lost theirs) and to the first item of every class: the run heads
    // and the items in no run. The other items of the batch need none.
    std::vector<PLItemNode*>& pending = *ctx.pending;
    pending.clear();
    pending.assign(placed_before.begin(), placed_before.end());
    for (uint32_t r = 0; r < count; ++r) pending.push_back(items[classes.first[order[r]]]);

    // The parents' kept aggregates, over the run heads while they are at hand
    // in child order: a walk of the child order would meet every item.
    std::vector<PLItemNode*> heads;
    for (uint32_t r = 0; r < count;) {
        PLItemNode* parent = classes.parents[order[r]];
        heads.clear();
        for (; r < count && classes.parents[order[r]] == parent; ++r)
            heads.push_back(items[classes.first[order[r]]]);
        pl_cache_aggregate_cells(ctx.doc, ctx.list, parent, heads);
    }
    return true;
}

// Places the items of one level (children of parents at one depth) into
// their child orders, then the run heads and the single items into the
// row orders. `fresh`: the items are new, none is placed or never merged,
// and their parents have no children placed yet.
void place_level(EvalContext& ctx, std::span<PLItemNode* const> level, bool fresh) {
    Scratch<PLItemNode*> heads;
    std::vector<PLItemNode*>& pending = *heads;
    ctx.pending = &pending;
    if (!place_children_at_once(ctx, level, fresh)) {
        pending.assign(level.begin(), level.end());
        for (PLItemNode* item : level) {
            if (!linked(item->child_link)) insert_child(ctx, item);
        }
    }
    for (PLItemNode* item : pending) {
        if (is_head_or_single(item) && !linked(item->row_link)) insert_row(ctx, item);
    }
    ctx.pending = nullptr;
}

// Places the items level by level, the deepest first, so that every parent
// is placed with its children's final values.
void place_items(EvalContext& ctx, const std::vector<PLItemNode*>& items) {
    Scratch<std::vector<PLItemNode*>> by_depth;
    std::vector<std::vector<PLItemNode*>>& levels = *by_depth;
    for (auto& level : levels) level.clear();
    for (PLItemNode* item : items) {
        if (!item->parent) continue;  // the root
        int depth = depth_of(item);
        if (depth < 0) {
            // A loop of groups: the item goes to the top.
            detach(ctx.list, item);
            item->parent = &ctx.list->root;
            depth = 1;
        }
        if (static_cast<int>(levels.size()) <= depth) levels.resize(depth + 1);
        levels[depth].push_back(item);
    }
    for (int d = static_cast<int>(levels.size()) - 1; d >= 1; --d)
        place_level(ctx, levels[d], false);
}

enum class Made { kItem, kRefused, kNoMemory };

// Marks, for a moment while the items are built, an item that repeats the
// key of an earlier one.
constexpr int32_t kDuplicate = 0x10000;

// A new item for element `index` of that kind, in no tree and not in the
// ring; refused for an element that does not belong in the list.
Made new_item(Document* doc, PLList* list, int kind, int index, PLItemNode** out) {
    *out = nullptr;
    if (kind == kPLKindPart) {
        if (!view_element_is_visible_part(*doc, index)) return Made::kRefused;
    } else if (kind == kPLKindGroup) {
        if (!(list->flags & 1)) return Made::kRefused;
    } else if (kind != kPLKindObject) {
        return Made::kRefused;
    }
    const int key = pl_element_id(*doc, kind, index);
    if (key == 0) return Made::kRefused;
    PLItemNode* item = pl_pool_new_item(list);
    if (!item) return Made::kNoMemory;
    item->element_kind = kind;
    item->element_key = key;
    item->element_index = index;
    item->flags = kind == kPLKindGroup ? 1 : 0;
    *out = item;
    return Made::kItem;
}

Made make_item(Document* doc, PLList* list, int kind, int index, PLItemNode** out) {
    *out = nullptr;
    PLItemNode* item = nullptr;
    const Made made = new_item(doc, list, kind, index, &item);
    if (made != Made::kItem) return made;
    if (find_item(list, item->element_kind, item->element_key)) {
        free_item(list, item);
        return Made::kRefused;
    }
    tree_insert(&list->item_index, &item->index_link, compare_index, nullptr, nullptr);
    pl_pool_count_indexed(list, 1);
    ring_append(list, item);
    *out = item;
    return Made::kItem;
}

// One item per shown part, per non-geometric object and, in a tree list,
// per group, into `items` in that order (not yet in the ring; in a flat
// list under the root already); of elements sharing a key only the first.
// The index is linked at once from the items sorted by kind and key. 0, or
// -1 when memory ran out.
int build_list_items(Document* doc, PLList* list, std::vector<PLItemNode*>& items,
                     const MadeItems& facts) {
    items.clear();
    std::vector<int>& part_index = *facts.part_index;
    std::vector<PLCellValue*>& part_cells = *facts.part_cells;
    part_index.clear();
    part_cells.clear();
    Scratch<PLItemNode*> all;
    std::vector<PLItemNode*>& made = *all;
    made.clear();
    const int parts = doc_part_count(*doc);
    const int objects = doc_ngo_count(doc, -1);
    const int groups = list->flags & 1 ? doc_group_count(doc, -1) : 0;
    pl_pool_reserve(list, static_cast<std::size_t>(std::max(parts, 0)) +
                              static_cast<std::size_t>(std::max(objects, 0)) +
                              static_cast<std::size_t>(std::max(groups, 0)));
    // Whether the items come in index order (by kind, then key, no key
    // twice), as a project's parts usually do: the index is then linked
    // from them as they are, without sorting or looking for repeated keys.
    bool in_order = true;
    int last_kind = 0, last_key = 0;
    // A flat list's items all go under the root: they get it while at hand.
    const bool flat = !(list->flags & 1);
    auto make_all = [&](int kind, int count) {
        for (int i = 1; i <= count; ++i) {
            PLItemNode* item = nullptr;
            const Made m = new_item(doc, list, kind, i, &item);
            if (m == Made::kNoMemory) return false;
            if (!item) continue;
            if (flat) item->parent = &list->root;
            if (!made.empty() &&
                compare_elements(last_kind, last_key, kind, item->element_key) >= 0)
                in_order = false;
            last_kind = kind;
            last_key = item->element_key;
            made.push_back(item);
            const bool part = kind == kPLKindPart;
            part_index.push_back(part ? i : 0);
            part_cells.push_back(part ? item->cells : nullptr);
        }
        return true;
    };
    bool ok = make_all(kPLKindPart, parts) && make_all(kPLKindObject, objects);
    if (ok && (list->flags & 1)) ok = make_all(kPLKindGroup, groups);
    if (!ok) {
        for (PLItemNode* item : made) free_item(list, item);
        part_index.clear();
        part_cells.clear();
        return KV_FAIL;
    }
    Scratch<TreeNode*> links;
    std::vector<TreeNode*>& index = *links;
    index.clear();
    if (in_order) {
        index.reserve(made.size());
        for (PLItemNode* item : made) index.push_back(&item->index_link);
        tree_build_sorted(&list->item_index, index.data(), index.size(), nullptr);
        pl_pool_count_indexed(list, static_cast<std::ptrdiff_t>(index.size()));
        items.swap(made);
        return 0;
    }
    auto before = [](const PLItemNode* a, const PLItemNode* b) {
        return compare_elements(a->element_kind, a->element_key, b->element_kind, b->element_key) <
               0;
    };
    Scratch<PLItemNode*> keyed;
    std::vector<PLItemNode*>& by_key = *keyed;
    by_key = made;
    if (!std::is_sorted(by_key.begin(), by_key.end(), before))
        std::stable_sort(by_key.begin(), by_key.end(), before);
    index.reserve(by_key.size());
    for (std::size_t i = 0; i < by_key.size(); ++i) {
        if (i > 0 && !before(by_key[i - 1], by_key[i])) {
            by_key[i]->flags |= kDuplicate;  // a later element with the same key
            continue;
        }
        index.push_back(&by_key[i]->index_link);
    }
    tree_build_sorted(&list->item_index, index.data(), index.size(), nullptr);
    pl_pool_count_indexed(list, static_cast<std::ptrdiff_t>(index.size()));
    std::size_t kept = 0;
    for (std::size_t i = 0; i < made.size(); ++i) {
        PLItemNode* item = made[i];
        if (item->flags & kDuplicate) {
            free_item(list, item);
            continue;
        }
        items.push_back(item);
        part_index[kept] = part_index[i];
        part_cells[kept] = part_cells[i];
        ++kept;
    }
    part_index.resize(kept);
    part_cells.resize(kept);
    return 0;
}

bool is_removal(uint32_t m1, uint32_t m2, uint32_t m3, uint32_t m4, uint32_t m5) {
    // "Everything changed" (every part bit, nothing else) is no removal,
    // although its bits hold the removal bit.
    if (m1 == kPartMaskAll && m2 == 0 && m3 == 0 && m4 == 0 && m5 == 0) return false;
    return (m1 & 0x800) != 0 || (m2 & 0x10) != 0 || (m3 & 0x8) != 0;
}

bool is_regroup(uint32_t m1, uint32_t m2, uint32_t m3) {
    return (m1 & 0x100) != 0 || (m2 & 0x2) != 0 || (m3 & 0x1) != 0;
}

}  // namespace

// =============================================================================
// Evaluation
// =============================================================================

PLItemNode* pl_add_item(Document* doc, PLList* list, int kind, int index) {
    if (!doc || !list) return nullptr;
    PLItemNode* item = nullptr;
    make_item(doc, list, kind, index, &item);
    return item;
}

int pl_evaluate_list(Document* doc, int n) {
    PLList* list = doc ? pl_list_ptr(doc, n) : nullptr;
    if (!list) return KV_BAD_ARG;
    bool fresh = false;
    if (!list->items_built) {
        pl_drop_items(list);
        Scratch<PLItemNode*> built;
        std::vector<PLItemNode*>& items = *built;
        Scratch<int> indices;
        Scratch<PLCellValue*> cells;
        const MadeItems made{&*indices, &*cells};
        const int rc = build_list_items(doc, list, items, made);
        if (rc < 0) {
            pl_drop_items(list);
            return rc;
        }
        list->root.flags = 1;
        list->items_built = 1;
        fresh = true;
        if (!(list->flags & 1)) {
            // A flat list built anew: every item goes under the root, which
            // comes last as their only ancestor. The walks of the changed
            // ring below would find just that.
            if (items.empty()) return 0;
            EvalContext ctx(doc, list);
            ctx.made = &made;
            if (pl_list_has_aggregates(*doc, n) == 1) clear_aggregate_cells(list, &list->root);
            place_level(ctx, items, true);
            return 0;
        }
        for (PLItemNode* item : items) ring_append(list, item);
    }
    if (!list->changed_ring) return 0;
    EvalContext ctx(doc, list);
    if (!fresh) drop_vanished_items(ctx);
    assign_parents(ctx);
    flag_ancestors_changed(list);
    if (pl_list_has_aggregates(*doc, n) == 1) detach_changed_items(list);
    Scratch<PLItemNode*> ring;
    take_ring(list, *ring);
    place_items(ctx, *ring);
    return 0;
}

int pl_update_item(Document* doc, PLList* list, int kind, int index, int key, uint32_t m1,
                   uint32_t m2, uint32_t m3, uint32_t m4, uint32_t m5) {
    const bool removal = is_removal(m1, m2, m3, m4, m5);
    if (PLItemNode* item = find_item(list, kind, key)) {
        // A part that is no longer shown leaves the list as a removed one does.
        if (removal || (kind == kPLKindPart && !view_element_is_visible_part(*doc, index))) {
            remove_item(list, item);
            return 0;
        }
        item->element_index = index;
        PLItemNode* parent = item->parent;
        detach(list, item);
        clear_cells(list, item);
        ring_append(list, item);
        if (parent && is_regroup(m1, m2, m3)) {
            clear_aggregate_cells(list, parent);
            ring_append(list, parent);
            item->parent = nullptr;
        }
        return 0;
    }
    if (removal) return 0;
    // A flat list has no group items and nothing of it depends on groups.
    if (kind == kPLKindGroup && !(list->flags & 1)) return 0;
    if (!pl_add_item(doc, list, kind, index)) {
        // Rebuilt at the next evaluation.
        pl_drop_items(list);
        list->items_built = 0;
        return KV_FAIL;
    }
    return 0;
}

// =============================================================================
// Rows
// =============================================================================

int pl_visible_row_count(const Document& doc, int n) {
    const PLList* list = pl_list_ptr(doc, n);
    return list ? list->root.visible_rows : KV_BAD_ARG;
}

PLItemNode* pl_list_root_item(Document* doc, int n) {
    PLList* list = doc ? pl_list_ptr(doc, n) : nullptr;
    return list ? &list->root : nullptr;
}

namespace {

// A row offset (0-based) sought in a row order: the node holding it.
int compare_row_offset(const TreeNode* key, const TreeNode* node, void*) {
    const TreeWeight offset = pl_item_from_row_link(const_cast<TreeNode*>(key))->rows_left;
    const PLItemNode* item = pl_item_from_row_link(const_cast<TreeNode*>(node));
    if (offset < item->rows_left) return -1;
    if (offset >= item->rows_left + item->own_rows) return 1;
    return 0;
}

}  // namespace

PLItemNode* pl_item_at_row(Document* doc, int n, int r) {
    PLList* list = doc ? pl_list_ptr(doc, n) : nullptr;
    if (!list || r < 1) return nullptr;
    const int rows = list->root.visible_rows;
    if (r > rows + 1) return nullptr;
    if (r == rows + 1) return &list->root;
    PLItemNode* parent = &list->root;
    TreeWeight offset = r - 1;
    for (;;) {
        PLItemNode probe{};
        probe.rows_left = offset;
        TreeNode* node =
            tree_find(parent->row_order, &probe.row_link, compare_row_offset, nullptr, row_augment);
        if (!node) return nullptr;
        PLItemNode* item = pl_item_from_row_link(node);
        offset = probe.rows_left;
        if (offset == 0) return item;
        parent = item;
        offset -= 1;
    }
}

int pl_item_row_number(const PLItemNode* item) {
    if (!item) return 0;
    if (!item->parent) return item->element_kind == kPLKindRoot ? item->visible_rows + 1 : 0;
    int row = 0;
    for (const PLItemNode* x = pl_run_head(item); x->parent; x = x->parent) {
        if (!linked(x->row_link)) return 0;
        PLItemNode acc{};
        tree_propagate_augment(const_cast<TreeNode*>(&x->row_link), &acc.row_link, row_augment);
        row += static_cast<int>(acc.rows_left) + 1;
    }
    return row;
}

PLItemNode* pl_next_row_item(const PLItemNode* item) {
    if (!item || !item->parent) return nullptr;
    const PLItemNode* x = pl_run_head(item);
    if (expanded(x) && x->visible_rows > 0 && x->row_order)
        return pl_item_from_row_link(tree_first(x->row_order));
    for (; x->parent; x = x->parent) {
        if (!linked(x->row_link)) return nullptr;
        if (TreeNode* next = tree_next(const_cast<TreeNode*>(&x->row_link)))
            return pl_item_from_row_link(next);
    }
    return const_cast<PLItemNode*>(x);
}

PLItemNode* pl_next_sibling_item(const PLItemNode* item) {
    if (!item || !linked(item->row_link)) return nullptr;
    return pl_item_from_row_link(tree_next(const_cast<TreeNode*>(&item->row_link)));
}

// =============================================================================
// Items
// =============================================================================

PLItemNode* pl_item_parent(const PLItemNode* item) {
    return item ? item->parent : nullptr;
}

int pl_item_depth(const PLItemNode* item) {
    if (!item) return 0;
    const int depth = depth_of(item);
    return depth < 0 ? 0 : depth;
}

int pl_item_element(const PLItemNode* item, int* kind) {
    if (kind) *kind = item ? item->element_kind : 0;
    return item ? item->element_key : 0;
}

int pl_item_is_expanded_group(const PLItemNode* item) {
    if (!item) return 0;
    const bool group = item->element_kind == kPLKindGroup || item->element_kind == kPLKindRoot;
    return group && (item->flags & 1) ? 1 : 0;
}

PLItemNode* pl_run_head(const PLItemNode* item) {
    if (!item) return nullptr;
    auto* self = const_cast<PLItemNode*>(item);
    if (item->run_id == 0 || item->run_count > 0 || !linked(item->child_link)) return self;
    return pl_item_from_child_link(tree_find_first_match(&self->child_link, same_run, nullptr));
}

int pl_run_count(const PLItemNode* item) {
    if (!item) return KV_BAD_ARG;
    const PLItemNode* head = pl_run_head(item);
    return head->run_id != 0 && head->run_count > 0 ? head->run_count : 1;
}

PLItemNode* pl_find_item(Document* doc, int n, int kind, int key) {
    PLList* list = doc ? pl_list_ptr(doc, n) : nullptr;
    return list ? find_item(list, kind, key) : nullptr;
}

int pl_item_element_index(const Document& doc, PLItemNode* item) {
    if (!item || item->element_kind == kPLKindRoot) return 0;
    const int hint = item->element_index;
    if (hint > 0 && pl_element_id(doc, item->element_kind, hint) == item->element_key) return hint;
    const int index = pl_element_index(doc, item->element_kind, item->element_key);
    item->element_index = index > 0 ? index : 0;
    return item->element_index;
}

int pl_item_column_value(Document* doc, PLItemNode* item, int type, PLCellValue* out) {
    const int index = pl_item_element_index(*doc, item);
    if (index <= 0) return KV_BAD_ARG;
    return pl_column_value_lent(doc, item->element_kind, index, type, out);
}
