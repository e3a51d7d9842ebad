// The memory of a list's items. A full evaluation makes one item per shown
// part and drops them all again at the next one: allocating and freeing
// each item and its cells apart costs more than the evaluation's own work
// on a long list, scatters the items over the heap and leaves the heap in
// a different state for every evaluation. The pool keeps large blocks of
// slots for the list's lifetime: the items of a build lie together in the
// order they were made, and once every item is gone the slots are handed
// out again from the first. A block holds its items side by side and their
// cells after them, so that the walks over the items' links read dense
// memory.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#include "foundation/large_blocks.h"
#include "partslist/list_internal.h"

struct PLItemPool {
    struct Block {
        char* data;
        std::size_t slots;
        std::size_t used;
        // The slots [used, zeroed) have all their cells zero: a new item
        // there needs no clearing of its cells, and they are not fetched.
        std::size_t zeroed = 0;
    };
    std::size_t cells = 0;  // cells of a slot
    std::vector<Block> blocks;
    std::size_t current = 0;  // the first block with unused slots
    std::vector<PLItemNode*> free_slots;
    std::size_t live = 0;
    // True while every live item lies in its block's used slots with the
    // slot's own cells: no slot freed, no cells elsewhere. Dropping all
    // items then reads their cells alone.
    bool plain = true;
    // Items of the pool that the evaluation linked into the list's index.
    std::size_t indexed = 0;
};

namespace {

static_assert(sizeof(PLItemNode) % alignof(PLCellValue) == 0);
static_assert(sizeof(PLItemNode) % alignof(PLItemNode) == 0);

constexpr std::size_t kMinBlockSlots = 64;

std::size_t wanted_cells(const PLList* list) {
    return list->columns ? static_cast<std::size_t>(list->column_capacity) + 1 : 0;
}

const PLItemPool::Block* block_of(const PLItemPool* pool, const PLItemNode* item) {
    if (!pool) return nullptr;
    const auto* p = reinterpret_cast<const char*>(item);
    for (const PLItemPool::Block& b : pool->blocks) {
        if (p >= b.data && p < b.data + b.slots * sizeof(PLItemNode)) return &b;
    }
    return nullptr;
}

bool owned(const PLItemPool* pool, const PLItemNode* item) {
    return block_of(pool, item) != nullptr;
}

PLItemNode* item_at(const PLItemPool::Block& b, std::size_t i) {
    return reinterpret_cast<PLItemNode*>(b.data + i * sizeof(PLItemNode));
}

// The cells of slot i of a block.
PLCellValue* cells_at(const PLItemPool* pool, const PLItemPool::Block& b, std::size_t i) {
    return reinterpret_cast<PLCellValue*>(b.data + b.slots * sizeof(PLItemNode)) + i * pool->cells;
}

// Asks for the lines of [p, p + bytes) ahead of their use: a long list's
// slots are walked in memory order, but with strides and in two streams
// (items, cells) that the processor follows too slowly by itself.
template <int Write>
void fetch_ahead(const void* p, std::size_t bytes) {
    if (bytes == 0) return;
    const auto* at = static_cast<const char*>(p);
    for (std::size_t off = 0; off < bytes; off += 64) __builtin_prefetch(at + off, Write);
    __builtin_prefetch(at + bytes - 1, Write);
}

constexpr std::size_t kSlotsAhead = 4;

// The cells of a pooled item's slot.
PLCellValue* slot_cells(const PLItemPool* pool, const PLItemPool::Block& b,
                        const PLItemNode* item) {
    const auto i =
        static_cast<std::size_t>(reinterpret_cast<const char*>(item) - b.data) / sizeof(PLItemNode);
    return cells_at(pool, b, i);
}

void free_blocks(PLItemPool* pool) {
    for (PLItemPool::Block& b : pool->blocks) std::free(b.data);
    pool->blocks.clear();
    pool->current = 0;
    pool->free_slots.clear();
}

// With no item left, the slots are handed out again from the first; slots
// too small for the list's cells now are given up.
void restart(PLItemPool* pool, std::size_t cells) {
    pool->free_slots.clear();
    pool->plain = true;
    pool->indexed = 0;
    pool->current = 0;
    for (PLItemPool::Block& b : pool->blocks) {
        if (b.used > 0) b.zeroed = 0;  // the slots used since hold what was left in them
        b.used = 0;
    }
    if (pool->cells < cells || pool->blocks.empty()) {
        free_blocks(pool);
        pool->cells = cells;
    }
}

PLItemPool* pool_of(PLList* list) {
    if (!list->item_pool) {
        list->item_pool = new (std::nothrow) PLItemPool{};
        if (list->item_pool) restart(list->item_pool, wanted_cells(list));
    }
    return list->item_pool;
}

std::size_t room(const PLItemPool* pool) {
    std::size_t n = pool->free_slots.size();
    for (std::size_t b = pool->current; b < pool->blocks.size(); ++b)
        n += pool->blocks[b].slots - pool->blocks[b].used;
    return n;
}

bool add_block(PLItemPool* pool, std::size_t slots) {
    std::size_t total = 0;
    for (const PLItemPool::Block& b : pool->blocks) total += b.slots;
    slots = std::max({slots, total, kMinBlockSlots});
    // A large block lies in huge pages: a long list's first build then
    // faults in a few pages instead of one per 4 kB of items.
    auto* data = static_cast<char*>(
        block_realloc(nullptr, slots * (sizeof(PLItemNode) + pool->cells * sizeof(PLCellValue))));
    if (!data) return false;
    pool->blocks.push_back(PLItemPool::Block{data, slots, 0, 0});
    return true;
}

// A free slot: its item, its block in *block, and in *zeroed whether its
// cells are all zero.
PLItemNode* take_slot(PLItemPool* pool, const PLItemPool::Block** block, bool* zeroed) {
    *zeroed = false;
    if (!pool->free_slots.empty()) {
        PLItemNode* item = pool->free_slots.back();
        pool->free_slots.pop_back();
        *block = block_of(pool, item);
        return item;
    }
    for (; pool->current < pool->blocks.size(); ++pool->current) {
        PLItemPool::Block& b = pool->blocks[pool->current];
        if (b.used < b.slots) {
            *block = &b;
            if (b.used + kSlotsAhead < b.slots) {
                const std::size_t ahead = b.used + kSlotsAhead;
                fetch_ahead<1>(item_at(b, ahead), sizeof(PLItemNode));
                if (ahead >= b.zeroed)
                    fetch_ahead<1>(cells_at(pool, b, ahead), pool->cells * sizeof(PLCellValue));
            }
            *zeroed = b.used < b.zeroed;
            return item_at(b, b.used++);
        }
    }
    if (!add_block(pool, 0)) return nullptr;
    PLItemPool::Block& b = pool->blocks.back();
    *block = &b;
    return item_at(b, b.used++);
}

}  // namespace

void pl_pool_reserve(PLList* list, std::size_t count) {
    PLItemPool* pool = pool_of(list);
    if (!pool) return;
    if (pool->live == 0) restart(pool, wanted_cells(list));
    const std::size_t have = room(pool);
    if (have < count) add_block(pool, count - have);
}

PLItemNode* pl_pool_new_item(PLList* list) {
    PLItemPool* pool = pool_of(list);
    if (!pool) return nullptr;
    const std::size_t cells = wanted_cells(list);
    if (pool->live == 0) restart(pool, cells);
    const PLItemPool::Block* block = nullptr;
    bool zeroed = false;
    PLItemNode* item = take_slot(pool, &block, &zeroed);
    if (!item) return nullptr;
    // A copy of a zeroed item, which the compiler writes as a few vector
    // stores (a memset of this size became a slow string store).
    static constexpr PLItemNode kZeroItem{};
    std::memcpy(static_cast<void*>(item), &kZeroItem, sizeof(PLItemNode));
    if (cells == 0) pool->plain = false;
    if (cells > 0) {
        if (cells <= pool->cells) {
            item->cells = slot_cells(pool, *block, item);
            if (!zeroed)
                std::memset(static_cast<void*>(item->cells), 0, cells * sizeof(PLCellValue));
        } else {
            // Columns were added while items of the old width live.
            pool->plain = false;
            item->cells = static_cast<PLCellValue*>(std::calloc(cells, sizeof(PLCellValue)));
            if (!item->cells) {
                pool->free_slots.push_back(item);
                return nullptr;
            }
        }
    }
    ++pool->live;
    return item;
}

void pl_pool_free_item(PLList* list, PLItemNode* item) {
    if (!item) return;
    PLItemPool* pool = list->item_pool;
    const PLItemPool::Block* block = block_of(pool, item);
    if (!block) {
        std::free(item->cells);
        std::free(item);
        return;
    }
    if (item->cells != slot_cells(pool, *block, item)) std::free(item->cells);
    item->cells = nullptr;
    item->element_kind = kPLKindRoot;  // marks a free slot for pl_pool_drop_all
    if (--pool->live == 0) {
        restart(pool, pool->cells);
    } else {
        pool->free_slots.push_back(item);
        pool->plain = false;
    }
}

void pl_pool_drop_all(PLList* list) {
    PLItemPool* pool = list->item_pool;
    if (!pool || pool->live == 0) return;
    const int capacity = list->column_capacity;
    // The cells in use of a slot's own cells.
    const std::size_t slot_cells_used =
        std::min(static_cast<std::size_t>(capacity + 1), pool->cells);
    const std::size_t slot_bytes = slot_cells_used * sizeof(PLCellValue);
    auto release_texts = [list](PLCellValue* cells, std::size_t count) {
        for (std::size_t c = 0; c < count; ++c) {
            PLCellValue& cell = cells[c];
            if (!cell.text || !(cell.flags & (kPLCellOwned | kPLCellInterned))) continue;
            // Most uses of an interned text are not its last: one less is
            // counted here without the calls (the cell goes with its slot).
            if (cell.flags & kPLCellInterned) {
                auto* entry = reinterpret_cast<PLInternedText*>(cell.text) - 1;
                if (entry->uses > 1) {
                    --entry->uses;
                    continue;
                }
            }
            pl_clear_cell_text(&cell, &list->interned);
        }
    };
    // Slot by slot, in memory order.
    for (PLItemPool::Block& b : pool->blocks) {
        if (pool->plain) {
            // Every used slot is live with its own cells: the items
            // themselves need not be read. The cells, in the nearest cache
            // now, are cleared for the next items of their slots, which
            // then need not fetch them again to clear them.
            const std::size_t all_cells = pool->cells * sizeof(PLCellValue);
            for (std::size_t i = 0; i < b.used; ++i) {
                if (i + kSlotsAhead < b.used)
                    fetch_ahead<1>(cells_at(pool, b, i + kSlotsAhead), all_cells);
                PLCellValue* cells = cells_at(pool, b, i);
                release_texts(cells, slot_cells_used);
                std::memset(static_cast<void*>(cells), 0, all_cells);
            }
            b.zeroed = std::max(b.zeroed, b.used);
            b.used = 0;
            continue;
        }
        for (std::size_t i = 0; i < b.used; ++i) {
            if (i + kSlotsAhead < b.used) {
                const PLItemNode* ahead = item_at(b, i + kSlotsAhead);
                __builtin_prefetch(&ahead->element_kind);
                __builtin_prefetch(&ahead->cells);
                fetch_ahead<0>(cells_at(pool, b, i + kSlotsAhead), slot_bytes);
            }
            PLItemNode* item = item_at(b, i);
            if (item->element_kind == kPLKindRoot) continue;  // a free slot
            if (PLCellValue* cells = item->cells) {
                release_texts(cells, static_cast<std::size_t>(capacity) + 1);
                if (cells != cells_at(pool, b, i)) std::free(cells);
            }
        }
    }
    pool->live = 0;
    restart(pool, pool->cells);
}

// Cells of the list's items may have moved out of their slots or gone.
void pl_pool_cells_moved(PLList* list) {
    if (list->item_pool) list->item_pool->plain = false;
}

void pl_pool_count_indexed(PLList* list, std::ptrdiff_t delta) {
    if (PLItemPool* pool = list->item_pool) pool->indexed += static_cast<std::size_t>(delta);
}

bool pl_pool_holds_index(const PLList* list) {
    const PLItemPool* pool = list->item_pool;
    return pool && pool->live > 0 && pool->indexed == pool->live;
}

bool pl_pool_holds(const PLList* list, const PLItemNode* item) {
    return owned(list->item_pool, item);
}

int pl_pool_slot_cells(const PLList* list, const PLItemNode* item) {
    const PLItemPool* pool = list->item_pool;
    const PLItemPool::Block* block = block_of(pool, item);
    if (!item->cells || !block || item->cells != slot_cells(pool, *block, item)) return 0;
    return static_cast<int>(pool->cells);
}

void pl_free_item_pool(PLList* list) {
    if (!list->item_pool) return;
    free_blocks(list->item_pool);
    delete list->item_pool;
    list->item_pool = nullptr;
}
