// The open-addressing hash table shared by the loaded display materials
// (keyed by library and material name) and the texture cache (keyed by file
// name). Keys are 32-bit hashes of the names; the entries are the owners'
// records, which the owners compare and free. A removed slot keeps its key,
// so probe chains that ran past it stay whole. Prefix ogl2_.
#pragma once

#include <cstdint>

struct NameHashTable {
    std::uint32_t* keys = nullptr;  // 0 = slot never used
    void** entries = nullptr;       // null = empty or removed
    int mask = -1;                  // capacity - 1; -1 while no arrays exist
    int count = 0;                  // insertions since the table was made; removals keep it
};

// The key of a name of `length` bytes (its NUL included by the caller):
// hash_super_fast, with 0, which marks an unused slot, turned into 1.
std::uint32_t ogl2_name_key(const void* bytes, int length);

// Stores the entry under the key: the slot, or -1 when the table had to grow
// and the memory could not be had (the table is then unchanged).
int ogl2_hash_table_insert(NameHashTable* table, std::uint32_t key, void* entry);
// The slot of the first entry under the key for which `same` answers true,
// or -1.
int ogl2_hash_table_find(const NameHashTable* table, std::uint32_t key,
                         bool (*same)(const void* entry, const void* wanted), const void* wanted);
// Empties a slot; its key stays for the probes that pass it.
void ogl2_hash_table_remove(NameHashTable* table, int slot);
// Frees both arrays (the entries are the owner's); mask -1, count 0.
void ogl2_hash_table_free(NameHashTable* table);

// Test hook: the allocation after `allocations` further successful ones
// fails (once); -1 switches the injection off.
void ogl2_hash_table_fail_allocation_after(int allocations);
