// The hash table of names (see name_hash_table.h).
#include "ogl2/name_hash_table.h"

#include <cstdlib>

#include "foundation/grow_array.h"

namespace {

// Allocations still allowed before the injected failure; -1 means no injection.
// ogl2_hash_table_fail_allocation_after sets it and table_calloc counts it down.
int g_fail_after = -1;

void* table_calloc(std::size_t n, std::size_t size) {
    // The injected failure happens once: the counter returns to -1 before null is handed back.
    if (g_fail_after == 0) {
        g_fail_after = -1;
        return nullptr;
    }
    if (g_fail_after > 0) --g_fail_after;
    return std::calloc(n, size);
}

// First free slot of the key's probe chain: one never used or emptied. The
// odd step reaches every slot of the power-of-two table.
int place(std::uint32_t* keys, void** entries, int mask, std::uint32_t key, void* entry) {
    const std::uint32_t m = static_cast<std::uint32_t>(mask);
    // Example with mask 31 and key 0x00050023: the start is 35 & 31 = 3 and the step is (5 & 31) |
    // 1 = 5, so the probes visit 3, 8, 13, 18 and so on.
    const std::uint32_t step = ((key >> 16) & m) | 1;
    std::uint32_t i = key & m;
    while (keys[i] != 0 && entries[i] != nullptr) i = (i + step) & m;
    keys[i] = key;
    entries[i] = entry;
    return static_cast<int>(i);
}

}  // namespace

std::uint32_t ogl2_name_key(const void* bytes, int length) {
    const std::uint32_t key = hash_super_fast(bytes, length);
    // Names that hash to 0 and names that hash to 1 end up with the same key, and the caller's
    // `same` tells them apart.
    return key != 0 ? key : 1;
}

int ogl2_hash_table_insert(NameHashTable* t, std::uint32_t key, void* entry) {
    const int capacity = t->mask + 1;
    // Grows when this insertion would pass half full; count includes removed entries. Example:
    // capacity 32 with count 15 gives 32 < 32, so no growth; count 16 gives 32 < 34, so it grows
    // to 64.
    if (capacity < 2 * t->count + 2) {
        int grown = capacity * 2 > 32 ? capacity * 2 : 32;
        while (2 * t->count >= grown) grown *= 2;
        auto* keys = static_cast<std::uint32_t*>(table_calloc(grown, sizeof(std::uint32_t)));
        auto* entries = keys ? static_cast<void**>(table_calloc(grown, sizeof(void*))) : nullptr;
        // On failure the old arrays stay in place; std::free of a null keys pointer does nothing.
        if (keys == nullptr || entries == nullptr) {
            std::free(keys);
            return -1;
        }
        // Only live entries are copied, so removed slots disappear from the new arrays and their
        // chains get shorter.
        for (int i = 0; i < capacity; ++i)
            if (t->keys[i] != 0 && t->entries[i] != nullptr)
                place(keys, entries, grown - 1, t->keys[i], t->entries[i]);
        std::free(t->keys);
        std::free(t->entries);
        t->keys = keys;
        t->entries = entries;
        t->mask = grown - 1;
    }
    const int slot = place(t->keys, t->entries, t->mask, key, entry);
    ++t->count;
    return slot;
}

int ogl2_hash_table_find(const NameHashTable* t, std::uint32_t key,
                         bool (*same)(const void* entry, const void* wanted), const void* wanted) {
    // A table that has never stored anything has no arrays, so every lookup answers -1.
    if (t->mask < 0 || t->keys == nullptr) return -1;
    const std::uint32_t m = static_cast<std::uint32_t>(t->mask);
    const std::uint32_t step = ((key >> 16) & m) | 1;
    std::uint32_t i = key & m;
    // The table is never more than half full, so an unused slot ends every chain.
    while (t->keys[i] != 0) {
        // Different names can share a key, so `same` makes the final match; a removed slot keeps
        // its key, but its null entry is skipped.
        if (t->keys[i] == key && t->entries[i] != nullptr && same(t->entries[i], wanted))
            return static_cast<int>(i);
        i = (i + step) & m;
    }
    return -1;
}

void ogl2_hash_table_remove(NameHashTable* t, int slot) {
    // Slots out of range, including -1 from a failed find, are ignored.
    if (slot >= 0 && slot <= t->mask) t->entries[slot] = nullptr;
}

void ogl2_hash_table_free(NameHashTable* t) {
    std::free(t->keys);
    std::free(t->entries);
    *t = NameHashTable{};
}

void ogl2_hash_table_fail_allocation_after(int allocations) {
    g_fail_after = allocations;
}
