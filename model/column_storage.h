// Storage helpers shared by the sparse per-item columns (attribute and part
// info columns): a column is one malloc'ed array of items, made on first
// need and zero-filled then; growing keeps the contents and leaves added
// items as the allocator gives them. Texts are fixed-width UTF-8 fields.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "foundation/string_utils.h"

namespace column_storage {

// Reallocates the column to n items (at least one); 0, or -1 with the old
// array kept. A column made here is zero-filled.
template <class T>
int grow_column(T*& column, int n) {
    if (n < 0) return -1;
    const std::size_t items = n < 1 ? 1 : static_cast<std::size_t>(n);
    const bool fresh = column == nullptr;
    void* grown = std::realloc(static_cast<void*>(column), items * sizeof(T));
    if (!grown) return -1;
    column = static_cast<T*>(grown);
    if (fresh) std::memset(grown, 0, items * sizeof(T));
    return 0;
}

// Copies one column's item from source index si to target index ti, making
// the target column when allowed (never with fewer items than grow_to or the
// target index needs). Absent source columns are skipped.
template <class T>
void copy_column(T*& target, int ti, T* const& source, int si, int no_create, int grow_to) {
    if (!source) return;
    if (!target) {
        if (no_create) return;
        if (grow_column(target, grow_to > ti ? grow_to : ti + 1) < 0) return;
    }
    std::memmove(&target[ti], &source[si], sizeof(T));
}

// copy_column for `count` items from ti and si on, in one move: the target
// column, when made here, holds at least the last target item.
template <class T>
void copy_run(T*& target, int ti, T* const& source, int si, int count, int no_create, int grow_to) {
    if (!source || count < 1) return;
    const int last = ti + count - 1;
    if (!target) {
        if (no_create) return;
        if (grow_column(target, grow_to > last ? grow_to : last + 1) < 0) return;
    }
    std::memmove(&target[ti], &source[si], sizeof(T) * static_cast<std::size_t>(count));
}

// Makes a block of `room` items, malloc'ed with items 1..n set, the
// column when there is none and the n items are all the items in use
// (n >= 1): item 0 and those above n are zeroed, as in a column made here.
// True when the column took the block, which then belongs to it.
template <class T>
bool take_block(T*& column, T* block, int room, int n, int in_use) {
    if (column || !block || n < 1 || n != in_use || n + 1 > room) return false;
    block[0] = T{};
    for (int i = n + 1; i < room; ++i) block[i] = T{};
    column = block;
    return true;
}

// Makes each of the record's named columns that is missing, zero-filled
// with n items; a column made is also set in *made when given. 0, or -1
// when a column could not be made (the others are still tried).
template <class Record, class... Members>
int make_missing(Record* record, int n, Record* made, Members... members) {
    int rc = 0;
    auto make = [&](auto member) {
        if (record->*member) return;
        if (grow_column(record->*member, n) < 0)
            rc = -1;
        else if (made)
            made->*member = record->*member;
    };
    (make(members), ...);
    return rc;
}

// Whether storing the value writes only zeros (a column made here already
// holds it).
inline bool zero_value(const char* text) {
    return text == nullptr || text[0] == '\0';
}
template <class V>
bool zero_value(V value) {
    return value == V{};
}

inline void put(int32_t& slot, int value) {
    slot = value;
}
inline void put(int16_t& slot, int value) {
    slot = static_cast<int16_t>(value);
}
inline void put(double& slot, double value) {
    slot = value;
}
// A bounded copy cut at a whole character; a null text stores "".
template <std::size_t W>
void put(char (&slot)[W], const char* text) {
    string_copy_bounded(slot, text ? text : "", static_cast<int>(W));
}

}  // namespace column_storage
