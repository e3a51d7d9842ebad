// Parts-list definitions held by the Document. See list_defs.h.
#include "partslist/list_defs.h"

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "foundation/degree_math.h"
#include "model/drawing_units.h"
#include "model/groups.h"
#include "model/attribute_columns.h"
#include "model/ngo_table.h"
#include "model/services_used.h"
#include "partslist/column_types.h"
#include "partslist/list_internal.h"
#include "plot/plot_sheets.h"

namespace {

// =============================================================================
// Allocation (one place, so that tests can make it fail)
// =============================================================================

int g_fail_after = -1;

// Counts down g_fail_after and reports exactly one failure when it reaches zero, then disarms
// itself to -1. Set to 2, for example: the first call lowers it to 1, the second to 0, and the
// third returns true and resets it. A negative value never fails.
bool injected_failure() {
    if (g_fail_after < 0) return false;
    if (g_fail_after == 0) {
        g_fail_after = -1;
        return true;
    }
    --g_fail_after;
    return false;
}

// Every allocation in this file goes through here, so an injected failure looks like realloc
// returning null. In that case realloc is not called, so `block` stays valid and owned by the
// caller.
void* reallocate(void* block, std::size_t bytes) {
    if (injected_failure()) return nullptr;
    return std::realloc(block, bytes);
}

// A single-allocation copy of a non-empty text; null for an empty text or
// when memory is exhausted.
char* copy_text(const char* text) {
    // `text` must not be null, since strlen reads it. The copy takes n + 1 bytes so that the
    // terminator comes along.
    const std::size_t n = std::strlen(text);
    auto* copy = static_cast<char*>(reallocate(nullptr, n + 1));
    if (copy) std::memcpy(copy, text, n + 1);
    return copy;
}

// Replaces an owned text: an empty or null text stores none. 0, or -1 with
// the field left empty when the copy cannot be made.
int replace_text(char** field, const char* text) {
    // Null and empty are treated alike. The field ends null, and the getters turn that back into
    // "".
    if (!text || !*text) {
        std::free(*field);
        *field = nullptr;
        return 0;
    }
    // The copy is made before the old text is freed, so `text` may point into `*field` itself.
    char* copy = copy_text(text);
    // If the copy failed, the old text is still freed, so the field ends null and the call answers
    // -1.
    std::free(*field);
    *field = copy;
    return copy ? 0 : -1;
}

// The same for column texts, which stay untouched when the text is the
// stored one.
int replace_column_text(char** field, const char* text) {
    // Null and "" compare equal here. Setting an empty text on an empty column therefore allocates
    // nothing and answers 0, and so does setting a text to the one already stored.
    const char* now = *field ? *field : "";
    if (std::strcmp(now, text ? text : "") == 0) return 0;
    return replace_text(field, text);
}

// =============================================================================
// Growth of the 1-based arrays
// =============================================================================

// Sizes a 1-based array of `size`-byte records for k records: 1 changed, 0
// unchanged, -1 when memory is exhausted (the old array stays).
int resize_slots(void** array, int32_t* capacity, int k, std::size_t size) {
    // `s` is the slot count including the unused slot 0, so it is capacity + 1. With no array
    // there are no slots.
    const int s = *array ? *capacity + 1 : 0;
    // Asking for no records releases the array entirely and sets capacity to 0. It answers 0 if
    // there was nothing to release.
    if (k <= 0) {
        if (!*array) {
            *capacity = 0;
            return 0;
        }
        std::free(*array);
        *array = nullptr;
        *capacity = 0;
        return 1;
    }
    int slots;
    // The array grows from at least 8 slots and doubles until k + 1 slots fit. Starting from no
    // array with k = 10, slots go 8 → 16, giving capacity 15.
    if (s < k + 1) {
        slots = s >= 9 ? s : 8;
        while (slots < k + 1) {
            // This guard stops the doubling before it overflows int. The old array is kept and -1
            // is answered.
            if (slots > std::numeric_limits<int>::max() / 2) return -1;
            slots *= 2;
        }
    } else if (s >= 9 && k + 1 <= s / 4) {
        slots = s;
        while (slots > 8) {
            // The halving stops one step after slots / 8 drops below k + 1, which leaves slack.
            // With s = 64 and k = 14, 64/8 = 8 < 15, so slots end at 32. With s = 64 and k = 3,
            // the halving continues down to 8.
            const bool last = slots / 8 < k + 1;
            slots /= 2;
            if (last) break;
        }
    } else {
        // The size fits already, somewhere between a quarter full and full, so nothing changes.
        return 0;
    }
    // The byte count is computed in size_t so that the multiplication is not done in int.
    void* grown = reallocate(*array, static_cast<std::size_t>(slots) * size);
    if (!grown) return -1;
    // Only slots gained by this call are zeroed. On a first allocation s is 0, so slot 0 is zeroed
    // too.
    if (slots > s) {
        std::memset(static_cast<char*>(grown) + static_cast<std::size_t>(s) * size, 0,
                    static_cast<std::size_t>(slots - s) * size);
    }
    *array = grown;
    *capacity = slots - 1;
    return 1;
}

// =============================================================================
// Records
// =============================================================================

PLList* list_at(Document* doc, int n) {
    // Lists are 1-based, and slot 0 is never handed out. Null comes back when there is no array or
    // n is out of range.
    if (!doc->parts_lists || n < 1 || n > doc->parts_list_count) return nullptr;
    return &doc->parts_lists[n];
}

const PLList* list_at(const Document& doc, int n) {
    if (!doc.parts_lists || n < 1 || n > doc.parts_list_count) return nullptr;
    return &doc.parts_lists[n];
}

// A column needs a valid list, a columns array and 1 ≤ c ≤ column_count. Any other case yields
// null.
PLColumn* column_at(Document* doc, int n, int c) {
    PLList* l = list_at(doc, n);
    if (!l || !l->columns || c < 1 || c > l->column_count) return nullptr;
    return &l->columns[c];
}

const PLColumn* column_at(const Document& doc, int n, int c) {
    const PLList* l = list_at(doc, n);
    if (!l || !l->columns || c < 1 || c > l->column_count) return nullptr;
    return &l->columns[c];
}

// Decimals are kept within -9..9, both when stored and when read.
int clamp_decimals(int d) {
    return std::clamp(d, -9, 9);
}

// (old AND NOT clear) OR (set without its top bit); answers the old word.
int update_word(int32_t* word, int clear, int set) {
    // Example: old 0x0F, clear 0x03, set 0x80000010 gives (0x0C) | 0x10 = 0x1C. The top bit of
    // `set` is always dropped, but a top bit already in the word stays unless `clear` removes it.
    const int old = *word;
    const auto bits = (static_cast<uint32_t>(old) & ~static_cast<uint32_t>(clear)) |
                      (static_cast<uint32_t>(set) & 0x7FFFFFFFu);
    *word = static_cast<int32_t>(bits);
    return old;
}

// The null check on `columns` sits inside the loop condition, so a list without a columns array
// skips straight to the reset.
void free_columns(PLList* l) {
    for (int c = 1; l->columns && c <= l->column_count; ++c) {
        PLColumn& col = l->columns[c];
        std::free(col.filter_text);
        std::free(col.title);
        std::free(col.title2);
    }
    std::free(l->columns);
    l->columns = nullptr;
    l->column_count = 0;
    l->column_capacity = 0;
}

// Items go first and root cells next. Both clear their cells against `interned`, so the interned
// table is freed only after every cell is gone. The list is then reset to a default record.
void free_list(PLList* l) {
    pl_drop_items(l);
    if (l->root.cells) {
        // Root cells span indices 0..column_capacity, slot 0 included, so the loop starts at 0.
        for (int c = 0; c <= l->column_capacity; ++c)
            pl_clear_cell(&l->root.cells[c], &l->interned);
        std::free(l->root.cells);
        l->root.cells = nullptr;
    }
    free_columns(l);
    std::free(l->name);
    std::free(l->head_text);
    std::free(l->foot_text);
    std::free(l->layer_string);
    pl_free_interned_table(&l->interned);
    pl_free_item_pool(l);
    *l = PLList{};
}

// Resizes one cell array from `old_capacity` + 1 to `capacity` + 1 cells.
int resize_cells(PLCellValue** cells, int old_capacity, int capacity, TreeNode** interned) {
    // Cells past the new capacity are cleared before the reallocation cuts them off, so their
    // texts go back to the interned table or are freed.
    if (*cells) {
        for (int c = capacity + 1; c <= old_capacity; ++c) pl_clear_cell(&(*cells)[c], interned);
    }
    void* grown = reallocate(*cells, static_cast<std::size_t>(capacity + 1) * sizeof(PLCellValue));
    if (!grown) return -1;
    auto* cells_now = static_cast<PLCellValue*>(grown);
    // With no array, every cell from 0 up is new. Otherwise growing from old 7 to new 15 zeroes
    // cells 8..15.
    const int first_new = *cells ? old_capacity + 1 : 0;
    for (int c = first_new; c <= capacity; ++c) cells_now[c] = PLCellValue{};
    *cells = cells_now;
    return 0;
}

// Resizes cells that lie in their item's pool slot of `slot_cells` cells:
// in place while they fit, else into an array of their own.
int resize_slot_cells(PLCellValue** cells, int old_capacity, int capacity, int slot_cells,
                      TreeNode** interned) {
    // The cells stay in the pool slot while capacity + 1 cells fit. With slot_cells = 8, capacity
    // 7 stays in place, while capacity 9 moves to an array of 10 cells.
    if (capacity + 1 <= slot_cells) {
        for (int c = capacity + 1; c <= old_capacity; ++c) pl_clear_cell(&(*cells)[c], interned);
        for (int c = old_capacity + 1; c <= capacity; ++c) (*cells)[c] = PLCellValue{};
        return 0;
    }
    void* grown = reallocate(nullptr, static_cast<std::size_t>(capacity + 1) * sizeof(PLCellValue));
    if (!grown) return -1;
    auto* cells_now = static_cast<PLCellValue*>(grown);
    // The old cells are copied bitwise, so their texts pass to the new array without being
    // duplicated. The pool slot is not freed here.
    for (int c = 0; c <= capacity; ++c)
        cells_now[c] = c <= old_capacity ? (*cells)[c] : PLCellValue{};
    *cells = cells_now;
    return 0;
}

// This cast is only valid while index_link stays the first member of PLItemNode.
PLItemNode* item_of(TreeNode* node) {
    // index_link is the first member: the node's address is the item's.
    return reinterpret_cast<PLItemNode*>(node);
}

// Frees an item that is not the pool's (the pool's went at once).
int free_item(TreeNode* node, void* user) {
    // This is the tree_destroy callback. Pooled items answer 0 without being touched, because the
    // pool frees them in bulk.
    auto* list = static_cast<PLList*>(user);
    PLItemNode* item = item_of(node);
    if (pl_pool_holds(list, item)) return 0;
    if (item->cells) {
        // The cells go with the item: only their texts need handing back.
        for (int c = 0; c <= list->column_capacity; ++c) {
            PLCellValue& cell = item->cells[c];
            // Only texts flagged owned or interned are handed back. Other texts are not freed
            // here.
            if (cell.text && (cell.flags & (kPLCellOwned | kPLCellInterned)))
                pl_clear_cell_text(&cell, &list->interned);
        }
    }
    pl_pool_free_item(list, item);
    return 0;
}

// Rotates the records from..to by one place: the record at `from` ends at
// `to`, the ones between move one step towards `from`.
template <typename T>
void rotate_one(T* records, int from, int to) {
    // With records A B C D E at 1..5, from = 2 and to = 5 gives A C D E B. from = 5 and to = 2
    // gives A E B C D.
    if (from < to)
        std::rotate(records + from, records + from + 1, records + to + 1);
    else
        std::rotate(records + to, records + from, records + from + 1);
}

}  // namespace

// =============================================================================
// Element lookups
// =============================================================================

int pl_element_index(const Document& doc, int kind, int id) {
    // Maps an element kind to the Document's own lookup. An unknown kind answers -1.
    switch (kind) {
        case kPLKindPart:
            return doc_part_index_by_id(doc, id);
        case kPLKindGroup:
            return doc_group_index_by_key(doc, id);
        case kPLKindObject:
            return doc_ngo_index_by_id(doc, id);
        default:
            return -1;
    }
}

// The reverse of pl_element_index. An unknown kind answers 0.
int pl_element_id(const Document& doc, int kind, int index) {
    switch (kind) {
        case kPLKindPart:
            return doc_part_id(doc, index);
        case kPLKindGroup:
            return doc_group_key(doc, index);
        case kPLKindObject:
            return doc_ngo_id(doc, index);
        default:
            return 0;
    }
}

// For a group, its own group is its parent group.
int pl_element_group_key(const Document& doc, int kind, int index) {
    switch (kind) {
        case kPLKindPart:
            return doc_part_group_key(doc, index);
        case kPLKindGroup:
            return doc_group_parent_key(doc, index);
        case kPLKindObject:
            return doc_ngo_group_key(doc, index);
        default:
            return 0;
    }
}

// =============================================================================
// Table and creation
// =============================================================================

int pl_resize_list_array(Document* doc, int k) {
    // The array never shrinks below the lists already present, whatever `k` asks for.
    const int count = doc->parts_lists ? doc->parts_list_count : 0;
    PLList* before = doc->parts_lists;
    void* array = doc->parts_lists;
    int32_t capacity = doc->parts_list_capacity;
    const int r = resize_slots(&array, &capacity, std::max(k, count), sizeof(PLList));
    if (r < 0) return r;
    doc->parts_lists = static_cast<PLList*>(array);
    doc->parts_list_capacity = capacity;
    // A moved array is detected by comparing against the pointer held before the resize.
    if (doc->parts_lists && doc->parts_lists != before) {
        // Items point at their list's root item, which moved with the array:
        // the lists with items rebuild them at their next evaluation.
        for (int n = 1; n <= count; ++n) {
            PLList& l = doc->parts_lists[n];
            // Lists with nothing built have nothing to drop and are skipped.
            if (!l.items_built && !l.item_index && !l.changed_ring) continue;
            pl_drop_items(&l);
            l.items_built = 0;
        }
    }
    // Answers 1 if resized, 0 if unchanged, or -1 with the old array kept.
    return r;
}

// The column capacity also sets the size of every cell array in the list, root and items alike,
// with cells at 0..capacity.
int pl_resize_column_array(Document* doc, int n, int k) {
    PLList* l = list_at(doc, n);
    if (!l) return KV_BAD_ARG;
    const int old_capacity = l->column_capacity;
    const bool had_array = l->columns != nullptr;
    void* array = l->columns;
    int32_t capacity = l->column_capacity;
    const int r = resize_slots(&array, &capacity, std::max(k, l->column_count), sizeof(PLColumn));
    if (r < 0) return r;
    l->columns = static_cast<PLColumn*>(array);
    const bool has_array = l->columns != nullptr;
    // The cells are resized whenever the capacity changed or the columns array appeared or
    // vanished. A capacity of -1 frees all cells.
    if (capacity != old_capacity || had_array != has_array) {
        // The cells still have the old capacity while they are resized.
        if (pl_resize_item_values(l, has_array ? capacity : -1) < 0) {
            // After a failure, some cell arrays may have the new size and others the old.
            // Recording the smaller of the two keeps the capacity within every array.
            l->column_capacity = std::min(old_capacity, static_cast<int>(capacity));
            return KV_FAIL;
        }
    }
    l->column_capacity = capacity;
    return r;
}

// The caller must not have updated column_capacity yet, because it still serves as the old size of
// every cell array.
int pl_resize_item_values(PLList* list, int capacity) {
    const int old_capacity = list->root.cells ? list->column_capacity : -1;
    int rc = 0;
    if (capacity < 0) {
        // No columns: no cells.
        if (list->root.cells) {
            for (int c = 0; c <= old_capacity; ++c)
                pl_clear_cell(&list->root.cells[c], &list->interned);
            std::free(list->root.cells);
            list->root.cells = nullptr;
        }
    } else if (resize_cells(&list->root.cells, old_capacity, capacity, &list->interned) < 0) {
        rc = KV_FAIL;
    }
    pl_pool_cells_moved(list);
    // A failure on one item does not stop the walk. The remaining items are still resized, and
    // KV_FAIL is answered at the end.
    for (TreeNode* node = tree_first(list->item_index); node; node = tree_next(node)) {
        PLItemNode* item = item_of(node);
        // An item without cells counts as capacity -1, so all of its cells from 0 up are new.
        const int item_old = item->cells ? old_capacity : -1;
        if (capacity < 0) {
            if (item->cells) {
                for (int c = 0; c <= item_old; ++c) pl_clear_cell(&item->cells[c], &list->interned);
                std::free(item->cells);
                item->cells = nullptr;
            }
        } else if (const int in_slot = pl_pool_slot_cells(list, item); in_slot > 0) {
            if (resize_slot_cells(&item->cells, item_old, capacity, in_slot, &list->interned) < 0)
                rc = KV_FAIL;
        } else if (resize_cells(&item->cells, item_old, capacity, &list->interned) < 0) {
            rc = KV_FAIL;
        }
    }
    return rc;
}

// Growing the array can drop the items of other lists, which then rebuild later. On a resize
// failure nothing changes and KV_FAIL is answered.
int pl_add_list(Document* doc) {
    const int count = doc->parts_lists ? doc->parts_list_count : 0;
    if (pl_resize_list_array(doc, count + 1) < 0) return KV_FAIL;
    const int n = count + 1;
    doc->parts_lists[n] = PLList{};
    // Ids come from a pre-incremented counter, so a fresh Document's first list gets id 1.
    doc->parts_lists[n].id = ++doc->parts_list_id_counter;
    doc->parts_list_count = n;
    return n;
}

// Answers the new 1-based column index, KV_BAD_ARG for a bad list, or KV_FAIL.
int pl_add_column(Document* doc, int n) {
    PLList* l = list_at(doc, n);
    if (!l) return KV_BAD_ARG;
    const int c = l->column_count + 1;
    if (pl_resize_column_array(doc, n, c) < 0) return KV_FAIL;
    // The column reference is taken only after the resize, because the columns array may have
    // moved.
    PLColumn& col = l->columns[c];
    col = PLColumn{};
    col.id = ++doc->parts_list_column_id_counter;
    // A new column sorts after all existing ones, in position c, and gets width 40 and
    // title_format 17.
    col.title_format = 17;
    col.sort_order = c;
    col.width = 40.0;
    l->column_count = c;
    return c;
}

int pl_list_count(const Document& doc) {
    return doc.parts_lists ? doc.parts_list_count : 0;
}

// A bad n answers KV_BAD_ARG rather than 0, which keeps an invalid list apart from a list without
// columns.
int pl_list_column_count(const Document& doc, int n) {
    const PLList* l = list_at(doc, n);
    return l ? l->column_count : KV_BAD_ARG;
}

PLList* pl_list_ptr(Document* doc, int n) {
    return list_at(doc, n);
}

const PLList* pl_list_ptr(const Document& doc, int n) {
    return list_at(doc, n);
}

// This is a linear search. It answers 0 when no list has the id, and 0 is never a valid list
// index.
int pl_find_list_by_id(const Document& doc, int id) {
    for (int n = 1; n <= pl_list_count(doc); ++n) {
        if (doc.parts_lists[n].id == id) return n;
    }
    return 0;
}

// Resets the counter to the highest id present, so the next list gets the next id. With ids 3 and
// 7, the counter becomes 7 and the next list gets 8.
int pl_max_list_id(Document* doc) {
    int max_id = 0;
    for (int n = 1; n <= pl_list_count(*doc); ++n)
        max_id = std::max(max_id, doc->parts_lists[n].id);
    doc->parts_list_id_counter = max_id;
    return max_id;
}

// Column ids are counted across all lists, not per list.
int pl_max_column_id(Document* doc) {
    int max_id = 0;
    for (int n = 1; n <= pl_list_count(*doc); ++n) {
        const PLList& l = doc->parts_lists[n];
        for (int c = 1; l.columns && c <= l.column_count; ++c) {
            max_id = std::max(max_id, l.columns[c].id);
        }
    }
    doc->parts_list_column_id_counter = max_id;
    return max_id;
}

// The lookup happens before `n` is stored. The caller gets the previously remembered list, or 1
// when it is gone and any list exists, or else 0. A valid `n` then becomes the remembered one.
int pl_remembered_list(Document* doc, int n) {
    int found = pl_find_list_by_id(*doc, doc->settings.parts_list_remembered_id);
    if (found == 0) found = pl_list_count(*doc) > 0 ? 1 : 0;
    if (const PLList* l = list_at(doc, n)) doc->settings.parts_list_remembered_id = l->id;
    return found;
}

// Also resets both id counters, so ids restart from 1 afterwards.
void pl_free_lists(Document* doc) {
    for (int n = 1; doc->parts_lists && n <= doc->parts_list_count; ++n) {
        free_list(&doc->parts_lists[n]);
    }
    std::free(doc->parts_lists);
    doc->parts_lists = nullptr;
    doc->parts_list_count = 0;
    doc->parts_list_capacity = 0;
    doc->parts_list_id_counter = 0;
    doc->parts_list_column_id_counter = 0;
}

// tree_free_node frees each node as a single block.
void pl_clear_tree_index(PartTreeIndex* index) {
    // The index's nodes are single allocations that begin with their link.
    auto* root = reinterpret_cast<TreeNode*>(index->root);
    tree_destroy(&root, tree_free_node, nullptr);
    *index = PartTreeIndex{};
}

// =============================================================================
// List accessors
// =============================================================================

// Bodies of the plain field accessors.
#define KV_LIST_GETTER(fn, field, failure) \
    int fn(const Document& doc, int n) {   \
        const PLList* l = list_at(doc, n); \
        return l ? l->field : failure;     \
    }
// The value is stored unchecked.
#define KV_LIST_SETTER(fn, field)             \
    int fn(Document* doc, int n, int value) { \
        PLList* l = list_at(doc, n);          \
        if (!l) return KV_BAD_ARG;            \
        l->field = value;                     \
        return 0;                             \
    }
// A mask of -1 answers the whole word.
#define KV_LIST_MASKED(fn, field)                  \
    int fn(const Document& doc, int n, int mask) { \
        const PLList* l = list_at(doc, n);         \
        return l ? (l->field & mask) : KV_BAD_ARG; \
    }
// Answers the word as it was before the update, or KV_BAD_ARG.
#define KV_LIST_UPDATE(fn, field)                                   \
    int fn(Document* doc, int n, int clear, int set) {              \
        PLList* l = list_at(doc, n);                                \
        return l ? update_word(&l->field, clear, set) : KV_BAD_ARG; \
    }

// A bad list answers id 0, which no counter-made id takes.
KV_LIST_GETTER(pl_list_id, id, 0)
KV_LIST_SETTER(pl_set_list_id, id)

const char* pl_list_name(const Document& doc, int n) {
    // A bad list gives null, while a list without a name gives "". The two cases stay apart.
    const PLList* l = list_at(doc, n);
    if (!l) return nullptr;
    return l->name ? l->name : "";
}

int pl_set_list_name(Document* doc, int n, const char* name) {
    PLList* l = list_at(doc, n);
    // A null name is rejected, while an empty name clears the stored one.
    if (!l || !name) return KV_BAD_ARG;
    return replace_text(&l->name, name);
}

KV_LIST_MASKED(pl_list_flags, flags)
KV_LIST_SETTER(pl_set_list_flags, flags)
KV_LIST_UPDATE(pl_update_list_flags, flags)

const char* pl_list_head_text(const Document& doc, int n) {
    const PLList* l = list_at(doc, n);
    // Here "" serves both for a bad list and for no text.
    return l && l->head_text ? l->head_text : "";
}

int pl_set_list_head_text(Document* doc, int n, const char* text) {
    PLList* l = list_at(doc, n);
    // A null or empty text clears the stored one.
    return l ? replace_text(&l->head_text, text) : KV_BAD_ARG;
}

const char* pl_list_foot_text(const Document& doc, int n) {
    const PLList* l = list_at(doc, n);
    return l && l->foot_text ? l->foot_text : "";
}

int pl_set_list_foot_text(Document* doc, int n, const char* text) {
    PLList* l = list_at(doc, n);
    return l ? replace_text(&l->foot_text, text) : KV_BAD_ARG;
}

KV_LIST_MASKED(pl_list_head_format, head_format)
KV_LIST_SETTER(pl_set_list_head_format, head_format)
KV_LIST_UPDATE(pl_update_list_head_format, head_format)
KV_LIST_MASKED(pl_list_foot_format, foot_format)
KV_LIST_SETTER(pl_set_list_foot_format, foot_format)
KV_LIST_UPDATE(pl_update_list_foot_format, foot_format)
KV_LIST_GETTER(pl_list_text_pen, text_pen, KV_BAD_ARG)
KV_LIST_SETTER(pl_set_list_text_pen, text_pen)
KV_LIST_GETTER(pl_list_frame_pen, frame_pen, KV_BAD_ARG)
KV_LIST_SETTER(pl_set_list_frame_pen, frame_pen)
KV_LIST_GETTER(pl_list_row_line_pen, row_line_pen, KV_BAD_ARG)
KV_LIST_SETTER(pl_set_list_row_line_pen, row_line_pen)
KV_LIST_GETTER(pl_list_totals_line_pen, totals_line_pen, KV_BAD_ARG)
KV_LIST_SETTER(pl_set_list_totals_line_pen, totals_line_pen)

#undef KV_LIST_GETTER
#undef KV_LIST_SETTER
#undef KV_LIST_MASKED
#undef KV_LIST_UPDATE

int pl_set_list_font_name(Document* doc, int n, const char* name) {
    PLList* l = list_at(doc, n);
    if (!l || !name) return KV_BAD_ARG;
    const std::size_t length = std::strlen(name);
    // The name is stored in a fixed array. A name that does not fit empties the field and fails
    // rather than being truncated.
    if (length >= sizeof l->font_name) {
        l->font_name[0] = '\0';
        return KV_FAIL;
    }
    std::memcpy(l->font_name, name, length + 1);
    return 0;
}

double pl_list_font_height(const Document& doc, int n) {
    const PLList* l = list_at(doc, n);
    // -2.0 marks a bad list.
    return l ? l->font_height : -2.0;
}

int pl_set_list_font_height(Document* doc, int n, double height) {
    PLList* l = list_at(doc, n);
    if (!l) return KV_BAD_ARG;
    l->font_height = height;
    return 0;
}

double pl_list_cell_padding(const Document& doc, int n) {
    const PLList* l = list_at(doc, n);
    return l ? l->cell_padding : -2.0;
}

int pl_set_list_cell_padding(Document* doc, int n, double padding) {
    PLList* l = list_at(doc, n);
    if (!l) return KV_BAD_ARG;
    l->cell_padding = padding;
    return 0;
}

const char* pl_list_layer_string(const Document& doc, int n) {
    const PLList* l = list_at(doc, n);
    // Null here means either a bad list or no layer string. pl_list_has_layer_string tells the two
    // apart.
    return l ? l->layer_string : nullptr;
}

int pl_list_has_layer_string(const Document& doc, int n) {
    const PLList* l = list_at(doc, n);
    if (!l) return KV_BAD_ARG;
    return l->layer_string ? 1 : 0;
}

int pl_set_list_layer_string(Document* doc, int n, const char* bytes) {
    PLList* l = list_at(doc, n);
    if (!l) return KV_BAD_ARG;
    // A null `bytes` leaves any stored string as it is.
    if (!bytes) return 0;
    constexpr int kLayers = 256;
    if (!l->layer_string) {
        // The buffer holds 257 bytes, and byte 0 is set only when the buffer is first made.
        l->layer_string = static_cast<char*>(reallocate(nullptr, kLayers + 1));
        if (!l->layer_string) return KV_FAIL;
        l->layer_string[0] = '\0';
    }
    // Bytes 1..256 are copied and bytes[0] is ignored, so `bytes` must have at least 257 readable
    // bytes.
    std::memcpy(l->layer_string + 1, bytes + 1, kLayers);
    return 0;
}

// =============================================================================
// Column accessors
// =============================================================================

#define KV_COLUMN_GETTER(fn, field, failure)        \
    int fn(const Document& doc, int n, int c) {     \
        const PLColumn* col = column_at(doc, n, c); \
        return col ? col->field : failure;          \
    }
#define KV_COLUMN_SETTER(fn, field)                  \
    int fn(Document* doc, int n, int c, int value) { \
        PLColumn* col = column_at(doc, n, c);        \
        if (!col) return KV_BAD_ARG;                 \
        col->field = value;                          \
        return 0;                                    \
    }
#define KV_COLUMN_MASKED(fn, field)                       \
    int fn(const Document& doc, int n, int c, int mask) { \
        const PLColumn* col = column_at(doc, n, c);       \
        return col ? (col->field & mask) : KV_BAD_ARG;    \
    }
#define KV_COLUMN_UPDATE(fn, field)                                     \
    int fn(Document* doc, int n, int c, int clear, int set) {           \
        PLColumn* col = column_at(doc, n, c);                           \
        return col ? update_word(&col->field, clear, set) : KV_BAD_ARG; \
    }
#define KV_COLUMN_DOUBLE(getter, setter, field)             \
    double getter(const Document& doc, int n, int c) {      \
        const PLColumn* col = column_at(doc, n, c);         \
        return col ? col->field : -2.0;                     \
    }                                                       \
    int setter(Document* doc, int n, int c, double value) { \
        PLColumn* col = column_at(doc, n, c);               \
        if (!col) return KV_BAD_ARG;                        \
        col->field = value;                                 \
        return 0;                                           \
    }
// The getter gives null for a bad column and "" for no text. The setter skips the copy when the
// text is unchanged.
#define KV_COLUMN_TEXT(getter, setter, field)                             \
    const char* getter(const Document& doc, int n, int c) {               \
        const PLColumn* col = column_at(doc, n, c);                       \
        if (!col) return nullptr;                                         \
        return col->field ? col->field : "";                              \
    }                                                                     \
    int setter(Document* doc, int n, int c, const char* text) {           \
        PLColumn* col = column_at(doc, n, c);                             \
        return col ? replace_column_text(&col->field, text) : KV_BAD_ARG; \
    }

// column_type has no plain setter here. pl_set_column_type sets it and can apply the type's
// defaults.
KV_COLUMN_GETTER(pl_column_id, id, 0)
KV_COLUMN_SETTER(pl_set_column_id, id)
KV_COLUMN_MASKED(pl_column_flags, flags)
KV_COLUMN_SETTER(pl_set_column_flags, flags)
KV_COLUMN_UPDATE(pl_update_column_flags, flags)
KV_COLUMN_GETTER(pl_column_type, column_type, KV_BAD_ARG)
KV_COLUMN_GETTER(pl_column_value_kind, value_kind, KV_BAD_ARG)
KV_COLUMN_SETTER(pl_set_column_value_kind, value_kind)
KV_COLUMN_GETTER(pl_column_aggregate, aggregate, KV_BAD_ARG)
KV_COLUMN_SETTER(pl_set_column_aggregate, aggregate)
KV_COLUMN_GETTER(pl_column_sort_order, sort_order, KV_BAD_ARG)
KV_COLUMN_SETTER(pl_set_column_sort_order, sort_order)
KV_COLUMN_GETTER(pl_column_filter_flag, filter_flag, KV_BAD_ARG)
KV_COLUMN_SETTER(pl_set_column_filter_flag, filter_flag)
KV_COLUMN_DOUBLE(pl_column_filter_low, pl_set_column_filter_low, filter_low)
KV_COLUMN_DOUBLE(pl_column_filter_high, pl_set_column_filter_high, filter_high)
KV_COLUMN_TEXT(pl_column_filter_text, pl_set_column_filter_text, filter_text)
KV_COLUMN_TEXT(pl_column_title, pl_set_column_title, title)
KV_COLUMN_TEXT(pl_column_title2, pl_set_column_title2, title2)
KV_COLUMN_MASKED(pl_column_title_format, title_format)
KV_COLUMN_SETTER(pl_set_column_title_format, title_format)
KV_COLUMN_UPDATE(pl_update_column_title_format, title_format)
KV_COLUMN_MASKED(pl_column_title2_format, title2_format)
KV_COLUMN_SETTER(pl_set_column_title2_format, title2_format)
KV_COLUMN_UPDATE(pl_update_column_title2_format, title2_format)
KV_COLUMN_MASKED(pl_column_cell_format, cell_format)
KV_COLUMN_SETTER(pl_set_column_cell_format, cell_format)
KV_COLUMN_UPDATE(pl_update_column_cell_format, cell_format)
KV_COLUMN_MASKED(pl_column_extra_format, extra_format)
KV_COLUMN_SETTER(pl_set_column_extra_format, extra_format)
KV_COLUMN_DOUBLE(pl_column_width, pl_set_column_width, width)

#undef KV_COLUMN_GETTER
#undef KV_COLUMN_SETTER
#undef KV_COLUMN_MASKED
#undef KV_COLUMN_UPDATE
#undef KV_COLUMN_DOUBLE
#undef KV_COLUMN_TEXT

int pl_column_decimals(const Document& doc, int n, int c) {
    // The value is clamped on read as well, so a raw value outside -9..9 never reaches the caller.
    const PLColumn* col = column_at(doc, n, c);
    return col ? clamp_decimals(col->decimals) : KV_BAD_ARG;
}

int pl_set_column_decimals(Document* doc, int n, int c, int decimals) {
    PLColumn* col = column_at(doc, n, c);
    if (!col) return KV_BAD_ARG;
    col->decimals = clamp_decimals(decimals);
    return 0;
}

// =============================================================================
// Values for a parts-list viewport
// =============================================================================

const char* pl_list_font_name_for_viewport(const Document& doc, int n, int sheet, int viewport) {
    // The viewport's own font wins only when sheet and viewport are both positive and the font is
    // non-empty. The list's font comes next, then the screen font. This applies even when `n` is
    // invalid.
    if (sheet > 0 && viewport > 0) {
        const char* own = plot_viewport_partslist_font(doc, sheet, viewport);
        if (own && *own) return own;
    }
    const PLList* l = list_at(doc, n);
    if (l && l->font_name[0]) return l->font_name;
    return doc_screen_font_name(doc);
}

double pl_list_font_height_for_viewport(const Document& doc, int n, int sheet, int viewport) {
    const PLList* l = list_at(doc, n);
    // Unlike the font name, a bad list fails here before the viewport is consulted.
    if (!l) return -2.0;
    const double own = plot_viewport_partslist_font_height(doc, sheet, viewport);
    // A viewport height at or below geom_tolerance counts as unset.
    return own > geom_tolerance ? own : l->font_height;
}

int pl_list_text_pen_for_viewport(const Document& doc, int n, int sheet, int viewport) {
    const PLList* l = list_at(doc, n);
    if (!l) return KV_BAD_ARG;
    const int own = plot_viewport_partslist_text_pen(doc, sheet, viewport);
    // A viewport pen counts only when it is positive.
    return own > 0 ? own : l->text_pen;
}

double pl_format_height_offset(int format) {
    // Bits 8–15 are read as a signed byte in half units. 0x0300 gives 1.5, and 0xFE00 gives -1.0.
    const auto byte = static_cast<int8_t>((static_cast<uint32_t>(format) >> 8) & 0xFFu);
    return byte * 0.5;
}

// Answers 1 as soon as any column has a non-zero aggregate.
int pl_list_has_aggregates(const Document& doc, int n) {
    const PLList* l = list_at(doc, n);
    if (!l) return KV_BAD_ARG;
    for (int c = 1; l->columns && c <= l->column_count; ++c) {
        if (l->columns[c].aggregate != 0) return 1;
    }
    return 0;
}

// =============================================================================
// Column operations
// =============================================================================

int pl_set_column_type(Document* doc, int n, int c, int type, int defaults) {
    PLColumn* col = column_at(doc, n, c);
    if (!col) return KV_BAD_ARG;
    col->column_type = type;
    if (!defaults) return 0;
    int rc = 0;
    // A column with flag bit 0 set continues the title of the column before it, as
    // pl_column_title_group shows, so its title is kept.
    if (!(col->flags & 1)) rc = replace_column_text(&col->title, pl_column_type_caption(type));
    // The remaining defaults are applied even if the title copy failed. The copy's result is what
    // gets answered.
    col->decimals = clamp_decimals(pl_column_type_decimals(type));
    col->value_kind = pl_column_type_value_kind(type);
    col->aggregate = pl_column_type_aggregate(type);
    return rc;
}

int pl_default_column_decimals(Document* doc, int n, int c) {
    PLColumn* col = column_at(doc, n, c);
    if (!col) return KV_BAD_ARG;
    // Example with unit 2: value kind 1 gives 0 decimals, kind 2 gives 1, kind 3 gives 2, and
    // kinds 4 and 5 give 3. Kind 0 keeps the decimals as they are, and any other kind gets 2.
    const int unit = unit_kind(*doc);
    switch (col->value_kind) {
        case 0:
            break;
        case 1:
            col->decimals = 0;
            break;
        case 2:
            col->decimals = clamp_decimals(unit - 1);
            break;
        case 3:
            col->decimals = clamp_decimals(unit);
            break;
        case 4:
        case 5:
            col->decimals = clamp_decimals(unit + 1);
            break;
        default:
            col->decimals = 2;
            break;
    }
    return 0;
}

int pl_default_column_alignment(Document* doc, int n, int c) {
    PLColumn* col = column_at(doc, n, c);
    if (!col) return KV_BAD_ARG;
    // Only bits 0–1 change. Non-zero value kinds get 2, kind 0 gets 0, and all other bits are
    // kept.
    col->cell_format = (col->cell_format & ~3) | (col->value_kind != 0 ? 2 : 0);
    return 0;
}

int pl_default_column_width(Document* doc, int n, int c) {
    PLColumn* col = column_at(doc, n, c);
    if (!col) return KV_BAD_ARG;
    // Widths are 40 for kind 0, 15 for kind 1 and 25 for any other kind.
    col->width = col->value_kind == 0 ? 40.0 : col->value_kind == 1 ? 15.0 : 25.0;
    return 0;
}

int pl_set_primary_sort(Document* doc, int n, int c, int direction) {
    PLColumn* target = column_at(doc, n, c);
    if (!target || direction == 0) return KV_BAD_ARG;
    // Column type 50 cannot be the primary sort and answers KV_NO_CALLBACK.
    if (target->column_type == 50) return KV_NO_CALLBACK;
    PLList* l = list_at(doc, n);
    // Every non-zero order moves one step away from zero, saturating at the int32 limits, and the
    // target then takes ±1. With orders 1, -2, 0 and column 3 made ascending, the result is 2, -3,
    // 1. The other columns keep their relative order.
    for (int k = 1; k <= l->column_count; ++k) {
        int32_t& order = l->columns[k].sort_order;
        if (order > 0 && order < std::numeric_limits<int32_t>::max()) ++order;
        if (order < 0 && order > std::numeric_limits<int32_t>::min()) --order;
    }
    target->sort_order = direction > 0 ? 1 : -1;
    return 0;
}

int pl_primary_sort_direction(const Document& doc, int n, int c, int* primary) {
    const PLList* l = list_at(doc, n);
    if (!l || c < 1 || c > l->column_count) return KV_BAD_ARG;
    int best = 0;
    int64_t best_order = 0;
    for (int k = 1; k <= l->column_count; ++k) {
        // The absolute value is taken in int64, because abs of INT32_MIN does not fit in int32.
        const int64_t order = std::abs(static_cast<int64_t>(l->columns[k].sort_order));
        // The smallest non-zero |order| wins, and a tie goes to the lower column. With no sorted
        // column, `best` stays 0.
        if (order != 0 && (best == 0 || order < best_order)) {
            best = k;
            best_order = order;
        }
    }
    if (primary) *primary = best;
    // Answers 0 when `c` is not the primary column. Otherwise it answers the primary's direction,
    // 1 or -1.
    if (best != c) return 0;
    return l->columns[c].sort_order > 0 ? 1 : -1;
}

void pl_column_title_group(const Document& doc, int n, int c, int* first, int* last) {
    int f = c;
    int e = c;
    const PLList* l = list_at(doc, n);
    // With bit-0 flags 0, 1, 1, 0, 1 on columns 1..5, c = 3 gives the group 1..3 and c = 5 gives
    // 4..5. An out-of-range `c` gives first = last = c.
    if (l && c >= 1 && c <= l->column_count) {
        while (f > 1 && (l->columns[f].flags & 1)) --f;
        while (e < l->column_count && (l->columns[e + 1].flags & 1)) ++e;
    }
    if (first) *first = f;
    if (last) *last = e;
}

void pl_move_column(Document* doc, int n, int from, int to) {
    PLList* l = list_at(doc, n);
    if (!l || from == to || from < 1 || to < 1 || from > l->column_count || to > l->column_count)
        return;
    PLColumn* cols = l->columns;
    int first1 = 0, last1 = 0, first2 = 0, last2 = 0;
    pl_column_title_group(*doc, n, from, &first1, &last1);
    // `d` is the column that will follow the moved one. When moving right it is to + 1, which can
    // be column_count + 1. That value yields first2 == d, so no split happens.
    const int d = to > from ? to + 1 : to;
    pl_column_title_group(*doc, n, d, &first2, &last2);

    // The moved column hands its group's title on and leaves or joins it.
    if (last1 > first1) {
        // When `from` is the head, first1 equals `from`, and replace_column_text sees equal texts
        // and does nothing.
        replace_column_text(&cols[from].title, cols[first1].title);
        // When the head leaves, the next column becomes the new head and takes the title.
        if (from == first1) {
            replace_column_text(&cols[from + 1].title, cols[first1].title);
            cols[from + 1].flags &= ~1;
        }
        if (to == first1) {
            cols[from].flags &= ~1;
            cols[first1].flags |= 1;
        } else if (first1 < to && to <= last1) {
            cols[from].flags |= 1;
        } else {
            cols[from].flags &= ~1;
        }
    }
    // A group entered in its middle splits at the insertion point.
    if (first2 != d) {
        replace_column_text(&cols[d].title, cols[first2].title);
        cols[d].flags &= ~1;
    }

    // The columns and every cell array are rotated the same way, so cell index c keeps belonging
    // to column c. Slot 0 is never moved.
    rotate_one(cols, from, to);
    if (l->root.cells) rotate_one(l->root.cells, from, to);
    for (TreeNode* node = tree_first(l->item_index); node; node = tree_next(node)) {
        PLItemNode* item = item_of(node);
        if (item->cells) rotate_one(item->cells, from, to);
    }
}

// =============================================================================
// Cells of items
// =============================================================================

void pl_drop_items(PLList* list) {
    // Items that the pool did not make are freed through a walk of the
    // index; the pool's go with it at once.
    const bool pooled = pl_pool_holds_index(list);
    // When the pool holds the index, its nodes went with the pool and the pointer is just cleared.
    // Otherwise each item is freed through free_item, which skips any pooled ones.
    pl_pool_drop_all(list);
    if (pooled)
        list->item_index = nullptr;
    else
        tree_destroy(&list->item_index, free_item, list);
    list->changed_ring = nullptr;
    PLItemNode& root = list->root;
    root.child_order = nullptr;
    root.row_order = nullptr;
    root.visible_rows = 0;
    root.own_rows = 1;
    root.changed_next = nullptr;
    root.changed_prev = nullptr;
    // The totals were computed over the dropped items.
    if (root.cells) {
        // The totals computed over the dropped items would no longer match, so the root's cells
        // are cleared.
        for (int c = 0; c <= list->column_capacity; ++c)
            pl_clear_cell(&root.cells[c], &list->interned);
    }
}

// A value of n makes allocation n + 1 fail once. A negative value disarms the failure.
void pl_fail_allocation_after(int after) {
    g_fail_after = after;
}
