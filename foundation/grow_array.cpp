// Growable 1-based tables, sorted integer sets, row sorts, rotations and the
// byte helpers (see grow_array.h for the conventions and growth rules).
#include "foundation/grow_array.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <numeric>
#include <utility>
#include <vector>

namespace {

// ---- growth helpers -------------------------------------------------------------------

// Capacity after a doubling growth (63 first, then 2c + 1), or -1 when the
// next size would not fit an int.
int doubled_capacity(int capacity) {
    // The sequence runs 0 → 63 → 127 → 255. The bound keeps 2c + 1 within INT_MAX.
    if (capacity <= 0) return 63;
    if (capacity > (INT_MAX - 1) / 2) return -1;
    return 2 * capacity + 1;
}

// The doubling growth, repeated while fewer than `room` slots above the count
// would remain (only a table whose count exceeds its capacity needs more than
// one step).
int doubled_capacity_for(int capacity, int count, int room) {
    // At least one step is always taken, even when the capacity already suffices. Example:
    // capacity 0, count 100, room 10 go 63 → 127.
    int c = doubled_capacity(capacity);
    while (c >= 0 && static_cast<long long>(count) + room > c) c = doubled_capacity(c);
    return c;
}

// Reallocates *block to `slots` elements of T. On failure the old block
// stays and false is answered; on success the new block is stored.
template <typename T>
bool realloc_slots(T** block, long long slots) {
    if (slots <= 0) return false;
    // std::realloc with a null block allocates a fresh one.
    void* p = std::realloc(*block, static_cast<std::size_t>(slots) * sizeof(T));
    if (!p) return false;
    *block = static_cast<T*>(p);
    return true;
}

// The ten-free growth of an IntList's block; zero-fills new slots (slot 0
// too when the list had no block yet) when asked. Null items when memory
// failed, the old block kept.
IntListBlock int_list_grown(int* items, int count, int capacity, bool zero_fill) {
    // The capacity is ignored when there is no block, so such a list always starts at 63.
    const int old_capacity = items ? capacity : 0;
    const int new_capacity = doubled_capacity_for(old_capacity, count, 10);
    if (new_capacity < 0) return {nullptr, 0};
    // The block holds capacity + 1 ints because elements live in slots 1..capacity above slot 0.
    if (!realloc_slots(&items, static_cast<long long>(new_capacity) + 1)) return {nullptr, 0};
    if (zero_fill) {
        // The first growth clears slot 0 too; elements already held stay.
        int from = old_capacity + 1;
        if (old_capacity == 0) {
            items[0] = 0;
            // A list with no block but a positive count keeps slots 1..count as they come from
            // realloc, and only the slots above are cleared.
            from = std::max(count, 0) + 1;
        }
        std::memset(items + from, 0,
                    static_cast<std::size_t>(new_capacity + 1 - from) * sizeof(int));
    }
    return {items, new_capacity};
}

// Grows an IntList by the ten-free rule when needed. False when memory
// failed, the list unchanged.
bool int_list_make_room(IntList* list, bool zero_fill) {
    // After growth at least 10 slots are free above the count. A list without a block always
    // grows.
    if (list->count + 10LL <= list->capacity && list->items) return true;
    const IntListBlock grown = int_list_grown(list->items, list->count, list->capacity, zero_fill);
    if (!grown.items) return false;
    list->items = grown.items;
    list->capacity = grown.capacity;
    return true;
}

// Smallest power of two >= needed, starting from 16; -1 beyond int range.
int power_of_two_capacity(int needed) {
    long long c = 16;
    while (c < needed) c *= 2;
    return c > INT_MAX - 1 ? -1 : static_cast<int>(c);
}

// Byte-wise reversal of the n elements of `size` bytes starting at p.
void reverse_elements(unsigned char* p, int n, std::size_t size) {
    for (int i = 0, j = n - 1; i < j; ++i, --j)
        std::swap_ranges(p + static_cast<std::size_t>(i) * size,
                         p + static_cast<std::size_t>(i + 1) * size,
                         p + static_cast<std::size_t>(j) * size);
}

// Copies rows (width elements each) into the order of `order` (row indexes).
template <typename T>
void permute_rows(T* rows, int width, const std::vector<int>& order) {
    const std::size_t w = static_cast<std::size_t>(width);
    // The rows go through a buffer because the source and the target are the same rows.
    std::vector<T> sorted(order.size() * w);
    for (std::size_t r = 0; r < order.size(); ++r)
        std::copy_n(rows + static_cast<std::size_t>(order[r]) * w, w, sorted.begin() + r * w);
    std::copy(sorted.begin(), sorted.end(), rows);
}

// Row order of `row_count` rows, sorted by the key at `column` (1-based) with
// less(a, b); descending swaps the arguments.
template <typename T, typename Less>
std::vector<int> row_order(const T* rows, int row_count, int width, int column, int descending,
                           Less less) {
    std::vector<int> order(static_cast<std::size_t>(row_count));
    std::iota(order.begin(), order.end(), 0);
    const std::size_t w = static_cast<std::size_t>(width);
    const std::size_t c = static_cast<std::size_t>(column - 1);
    // std::sort is not stable, so rows with equal keys may change their relative order.
    auto key = [&](int r) { return rows[static_cast<std::size_t>(r) * w + c]; };
    std::sort(order.begin(), order.end(), [&](int a, int b) {
        return descending ? less(key(b), key(a)) : less(key(a), key(b));
    });
    return order;
}

// The column is 1-based and must lie within the row width.
bool rows_refused(int width, int column) {
    return width < 1 || column < 1 || column > width;
}

// Working copy of an IntList's elements (slots 1..count).
std::vector<int> elements(const IntList* list) {
    if (!list || list->count <= 0 || !list->items) return {};
    return std::vector<int>(list->items + 1, list->items + 1 + list->count);
}

std::uint32_t le16(const unsigned char* p) {
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8);
}

}  // namespace

// ---- appends ----------------------------------------------------------------------------

IntListBlock array_int_grown_block(int* items, int count, int capacity) {
    return int_list_grown(items, count, capacity, true);
}

int array_int_push(int value, IntList* list) {
    // On failed memory the count is not advanced, yet the value is still returned.
    if (int_list_make_room(list, false)) list->items[++list->count] = value;
    return value;
}

int array_int_pair_append(int first, int second, IntPairTable* table) {
    const bool have = table->first && table->second;
    if (!have || table->count + 1LL > table->capacity) {
        const int capacity = doubled_capacity_for(have ? table->capacity : 0, table->count, 1);
        // The new capacity counts only once both columns grew; a column
        // that grew alone is merely larger than needed.
        if (capacity < 0 || !realloc_slots(&table->first, capacity + 1LL) ||
            !realloc_slots(&table->second, capacity + 1LL))
            return second;
        table->capacity = capacity;
    }
    ++table->count;
    table->first[table->count] = first;
    table->second[table->count] = second;
    return second;
}

int array_point_int_append(double x, double y, double z, int value, PointIntTable* table) {
    const bool have = table->points && table->ints;
    // The result is the new element's 1-based index, or the unchanged count when memory failed.
    if (!have || table->count + 10LL > table->capacity) {
        const int capacity = doubled_capacity_for(have ? table->capacity : 0, table->count, 10);
        if (capacity < 0 || !realloc_slots(&table->points, 3 * (capacity + 1LL)) ||
            !realloc_slots(&table->ints, capacity + 1LL))
            return table->count;
        table->capacity = capacity;
    }
    const int n = ++table->count;
    double* p = table->points + 3 * static_cast<std::size_t>(n);
    p[0] = x;
    p[1] = y;
    p[2] = z;
    table->ints[n] = value;
    return n;
}

void array_quad_append(double x, double y, int first, double value, int second,
                       Point2QuadTable* table) {
    const bool have = table->points && table->first && table->values && table->second;
    if (!have || table->count + 10LL > table->capacity) {
        // This table grows linearly by 10. Example: capacity 20, count 15 give 30, since 15 + 10 ≤
        // 30.
        long long capacity = (have ? table->capacity : 0) + 10LL;
        while (table->count + 10LL > capacity) capacity += 10;
        if (capacity > INT_MAX - 1) return;
        // One slot beyond the capacity keeps the 1-based element at
        // `capacity` inside its block.
        if (!realloc_slots(&table->points, 2 * (capacity + 1)) ||
            !realloc_slots(&table->first, capacity + 1) ||
            !realloc_slots(&table->values, capacity + 1) ||
            !realloc_slots(&table->second, capacity + 1))
            return;
        table->capacity = static_cast<int>(capacity);
    }
    const int n = ++table->count;
    table->points[2 * static_cast<std::size_t>(n)] = x;
    table->points[2 * static_cast<std::size_t>(n) + 1] = y;
    table->first[n] = first;
    table->values[n] = value;
    table->second[n] = second;
}

// ---- releases ---------------------------------------------------------------------------

void array_free(IntList* list) {
    // Value-initialising the record leaves an empty list, so a later append starts a fresh block.
    std::free(list->items);
    *list = IntList{};
}

void array_release(IntList* list) {
    array_free(list);
}

void array_pair_free(IntPairTable* table) {
    std::free(table->first);
    std::free(table->second);
    *table = IntPairTable{};
}

void array_pair_release(IntPairTable* table) {
    array_pair_free(table);
}

void array_quad_free(Point2QuadTable* table) {
    std::free(table->points);
    std::free(table->first);
    std::free(table->values);
    std::free(table->second);
    *table = Point2QuadTable{};
}

void array_six_free(SixArrayTable* table) {
    // Each block in arrays is freed before the record is value-initialised.
    for (void* a : table->arrays) std::free(a);
    *table = SixArrayTable{};
}

// ---- other growth -----------------------------------------------------------------------

void* array_grow64(WideRecordTable* table, int n) {
    const long long records = static_cast<long long>(table->count) + n + 1;
    // A negative n is refused. The long long sum keeps the INT_MAX check from overflowing.
    if (n < 0 || records > INT_MAX) return nullptr;
    void* p = std::realloc(table->items, static_cast<std::size_t>(records) * kWideRecordSize);
    if (!p) return nullptr;
    table->items = p;
    // The block is sized from the count, so the capacity says what it holds:
    // count + n records above slot 0, never more than was allocated.
    table->capacity = static_cast<int>(records - 1);
    return p;
}

int pl_grow_16byte_array(int* capacity, void** data, int needed) {
    // At least 7, then 2c + 1 until `needed` fits, with c + 1 sixteen-byte slots allocated.
    // Example: needed 20 goes 7 → 15 → 31, a block of 512 bytes.
    long long c = std::max(*capacity, 7);
    while (needed > c) c = 2 * c + 1;
    if (c > INT_MAX - 1) return -1;
    void* p = std::realloc(*data, static_cast<std::size_t>(c + 1) * 16);
    if (!p) return -1;
    *data = p;
    *capacity = static_cast<int>(c);
    return 0;
}

int* math_zero_int(int* slot) {
    *slot = 0;
    return slot;
}

// ---- copies and building ----------------------------------------------------------------

const IntList* array_int_copy(IntList* destination, const IntList* source) {
    if (destination == source) return source;  // a list is already its own copy
    // The destination is rebuilt from slot 1 by appends, so its old elements are dropped but its
    // block is reused.
    destination->count = 0;
    for (int i = 1; i <= source->count; ++i) array_int_append(source->items[i], destination);
    return source;
}

void array_int_fill_range(int first, int last, IntList* list) {
    list->count = 0;
    // The long long counter keeps last = INT_MAX from wrapping. The list is empty when last <
    // first.
    for (long long v = first; v <= last; ++v) array_int_append(static_cast<int>(v), list);
}

void array_int_make_range(int* count_out, int** items, int first, int last) {
    if (last < first) {
        *count_out = 0;
        return;
    }
    const long long count = static_cast<long long>(last) - first + 1;
    // This bound keeps count + 2 slots inside int range.
    if (count > INT_MAX - 2) {
        *count_out = 0;
        return;
    }
    if (!*items) {
        *items = static_cast<int*>(std::calloc(static_cast<std::size_t>(count) + 2, sizeof(int)));
        if (!*items) {
            *count_out = 0;
            return;
        }
    }
    *count_out = static_cast<int>(count);
    for (long long i = 1; i <= count; ++i) (*items)[i] = static_cast<int>(first + i - 1);
}

void array_int_assign(IntList* destination, IntList source) {
    // A source without a block counts as empty.
    const int n = source.items ? std::max(source.count, 0) : 0;
    if (destination->items && destination->items == source.items) {
        destination->count = n;  // assigned to itself
        return;
    }
    // One spare slot above the elements is required. The old block is freed before allocating, so
    // a failed allocation leaves the destination empty. Example: n = 20 gives a capacity of 32.
    if (!destination->items || destination->capacity < n + 1) {
        std::free(destination->items);
        *destination = IntList{};
        const int capacity = power_of_two_capacity(n + 1);
        if (capacity < 0) return;
        destination->items = static_cast<int*>(std::malloc((capacity + 1LL) * sizeof(int)));
        if (!destination->items) return;
        destination->capacity = capacity;
    }
    if (n > 0) std::memcpy(destination->items + 1, source.items + 1, n * sizeof(int));
    destination->count = n;
}

void array_pair_assign(IntPairTable* destination, IntPairTable source) {
    // The same rule applies as in array_int_assign, with both columns needing blocks.
    const int n = source.first && source.second ? std::max(source.count, 0) : 0;
    if (destination->first && destination->first == source.first) {
        destination->count = n;
        return;
    }
    if (!destination->first || !destination->second || destination->capacity < n + 1) {
        std::free(destination->first);
        std::free(destination->second);
        *destination = IntPairTable{};
        const int capacity = power_of_two_capacity(n + 1);
        if (capacity < 0) return;
        int* first = static_cast<int*>(std::malloc((capacity + 1LL) * sizeof(int)));
        int* second = static_cast<int*>(std::malloc((capacity + 1LL) * sizeof(int)));
        if (!first || !second) {
            std::free(first);
            std::free(second);
            return;
        }
        *destination = IntPairTable{0, capacity, first, second};
    }
    if (n > 0) {
        std::memcpy(destination->first + 1, source.first + 1, n * sizeof(int));
        std::memcpy(destination->second + 1, source.second + 1, n * sizeof(int));
    }
    destination->count = n;
}

int array_pair_from_two(IntPairTable* destination, const IntList* first, const IntList* second) {
    const int n = first->count;
    if (n != second->count || n <= 0 || n > INT_MAX - 2 || !first->items || !second->items)
        return -1;
    // New blocks first, so a failure leaves the destination as it was.
    const std::size_t bytes = (static_cast<std::size_t>(n) + 2) * sizeof(int);
    int* a = static_cast<int*>(std::malloc(bytes));
    int* b = static_cast<int*>(std::malloc(bytes));
    if (!a || !b) {
        std::free(a);
        std::free(b);
        return -1;
    }
    // Slot 0 is copied too, and slot n + 1 is zeroed below. The capacity n + 1 counts that spare
    // slot.
    std::memcpy(a, first->items, (n + 1) * sizeof(int));
    std::memcpy(b, second->items, (n + 1) * sizeof(int));
    a[n + 1] = 0;
    b[n + 1] = 0;
    std::free(destination->first);
    std::free(destination->second);
    // count + 2 slots allocated: slots 0..count + 1.
    *destination = IntPairTable{n, n + 1, a, b};
    return 0;
}

// ---- queries ----------------------------------------------------------------------------

int array_int_find(int key, const IntList* list) {
    // The first matching 1-based position is returned, or 0 when absent.
    if (!list || !list->items) return 0;
    for (int i = 1; i <= list->count; ++i)
        if (list->items[i] == key) return i;
    return 0;
}

int array_int_any_greater(int value, IntList list) {
    if (!list.items) return 0;
    for (int i = 1; i <= list.count; ++i)
        if (list.items[i] > value) return 1;
    return 0;
}

// The elements must be ascending under array_int_compare. The answer is 1 or 0, not a position.
int array_int_bsearch(int value, const IntList* list) {
    if (!list || list->count <= 0 || !list->items) return 0;
    int lo = 1, hi = list->count;
    while (lo <= hi) {
        const int mid = lo + (hi - lo) / 2;
        const int c = array_int_compare(&value, &list->items[mid]);
        if (c == 0) return 1;
        if (c < 0)
            hi = mid - 1;
        else
            lo = mid + 1;
    }
    return 0;
}

// ---- sorted sets ------------------------------------------------------------------------

IntList* array_int_difference_sorted(IntList* list, const IntList* other, IntValueCompare cmp) {
    // A two-pointer sweep over two lists that are both ascending under cmp. Example: list 1,3,5,7
    // minus 3,4,7 leaves 1,5. Since j stays on an equal entry, repeated equal values in the list
    // are all removed.
    if (!list->items || list->count <= 0) return list;
    const std::vector<int> drop = elements(other);  // other may be the list itself
    std::size_t j = 0;
    int kept = 0;
    for (int i = 1; i <= list->count; ++i) {
        const int v = list->items[i];
        while (j < drop.size() && cmp(v, drop[j]) > 0) ++j;
        if (j < drop.size() && cmp(v, drop[j]) == 0) continue;
        list->items[++kept] = v;
    }
    list->count = kept;
    return list;
}

IntPairTable* array_pair_difference(IntPairTable* table, const IntPairTable* other,
                                    IntPairCompare cmp) {
    if (!table->first || !table->second || table->count <= 0) return table;
    // Pairs are copied so the sweep reads a stable snapshot even when other is the table itself.
    std::vector<std::pair<int, int>> drop;
    if (other->first && other->second)
        for (int i = 1; i <= other->count; ++i)
            drop.emplace_back(other->first[i], other->second[i]);
    std::size_t j = 0;
    int kept = 0;
    for (int i = 1; i <= table->count; ++i) {
        const int f = table->first[i], s = table->second[i];
        while (j < drop.size() && cmp(f, s, drop[j].first, drop[j].second) > 0) ++j;
        if (j < drop.size() && cmp(f, s, drop[j].first, drop[j].second) == 0) continue;
        ++kept;
        table->first[kept] = f;
        table->second[kept] = s;
    }
    table->count = kept;
    return table;
}

void array_int_union_sorted(IntList* output, const IntList* a, const IntList* b,
                            IntValueCompare cmp) {
    // Working copies: the output may share a block with an input.
    const std::vector<int> va = elements(a), vb = elements(b);
    // The output is appended to, not cleared. A value equal to the current last element is
    // skipped, so equal values met in order appear once. Example: 1,3 with 2,3 gives 1,2,3.
    auto take = [&](int v) {
        if (output->count > 0 && output->items && cmp(v, output->items[output->count]) == 0) return;
        array_int_append(v, output);
    };
    std::size_t i = 0, j = 0;
    while (i < va.size() && j < vb.size()) {
        if (cmp(va[i], vb[j]) <= 0)
            take(va[i++]);
        else
            take(vb[j++]);
    }
    while (i < va.size()) take(va[i++]);
    while (j < vb.size()) take(vb[j++]);
}

void array_pair_union(IntPairTable* output, IntPairTable a, IntPairTable b, IntPairCompare cmp) {
    using Pair = std::pair<int, int>;
    auto pairs = [](const IntPairTable& t) {
        std::vector<Pair> v;
        if (t.first && t.second)
            for (int i = 1; i <= t.count; ++i) v.emplace_back(t.first[i], t.second[i]);
        return v;
    };
    // a and b are passed by value but still share their blocks with the output, hence these
    // copies.
    const std::vector<Pair> va = pairs(a), vb = pairs(b);
    auto take = [&](const Pair& p) {
        if (output->count > 0 && output->first && output->second &&
            cmp(p.first, p.second, output->first[output->count], output->second[output->count]) ==
                0)
            return;
        array_int_pair_append(p.first, p.second, output);
    };
    std::size_t i = 0, j = 0;
    while (i < va.size() && j < vb.size()) {
        if (cmp(va[i].first, va[i].second, vb[j].first, vb[j].second) <= 0)
            take(va[i++]);
        else
            take(vb[j++]);
    }
    while (i < va.size()) take(va[i++]);
    while (j < vb.size()) take(vb[j++]);
}

void array_int_remove_all_of(IntList* list, IntList* other) {
    // other is sorted ascending in place, which is what array_int_bsearch needs. Elements of list
    // not found keep their order.
    if (other->items && other->count > 1)
        std::sort(other->items + 1, other->items + 1 + other->count);
    if (!list->items || list->count <= 0) return;
    int kept = 0;
    for (int i = 1; i <= list->count; ++i) {
        const int v = list->items[i];
        if (!array_int_bsearch(v, other)) list->items[++kept] = v;
    }
    list->count = kept;
}

int array_int_compare(const int* a, const int* b) {
    // The comparison yields -1, 0 or 1 without the overflow that subtraction could cause.
    return (*a > *b) - (*a < *b);
}

int array_int_compare_abs(const int* a, const int* b) {
    // In long long, the absolute value of INT_MIN fits.
    const long long x = std::llabs(*a), y = std::llabs(*b);
    return (x > y) - (x < y);
}

// ---- row sorts --------------------------------------------------------------------------

int array_sort_rows_int(int* rows, int row_count, int width, int column, int descending) {
    if (rows_refused(width, column)) return -1;
    if (row_count < 2 || !rows) return 0;
    permute_rows(
        rows, width,
        row_order(rows, row_count, width, column, descending, [](int a, int b) { return a < b; }));
    return 0;
}

int array_sort_rows_int_by_column(int* rows, int row_count, int width, int column, int descending) {
    if (rows_refused(width, column)) return -1;
    if (row_count < 2 || !rows) return 0;
    permute_rows(rows, width,
                 row_order(rows, row_count, width, column, descending, [](int a, int b) {
                     // Compared as unsigned, negative keys sort after every non-negative one; for
                     // example, -1 becomes 4294967295.
                     return static_cast<std::uint32_t>(a) < static_cast<std::uint32_t>(b);
                 }));
    return 0;
}

int array_sort_rows_double(double* rows, int row_count, int width, int column, int descending) {
    if (rows_refused(width, column)) return -1;
    if (row_count < 2 || !rows) return 0;
    // A NaN key sorts after every number: the sort needs a consistent order
    // and a NaN must not make it read outside the rows.
    permute_rows(rows, width,
                 row_order(rows, row_count, width, column, descending, [](double a, double b) {
                     // a != a holds only for NaN.
                     if (a != a) return false;
                     if (b != b) return true;
                     return a < b;
                 }));
    return 0;
}

// ---- rearranging ------------------------------------------------------------------------

int array_reverse(void* data, int n, std::size_t elem_size) {
    if (n < 2) return 0;
    if (elem_size > 0 && data) reverse_elements(static_cast<unsigned char*>(data), n, elem_size);
    // Returns the number of swaps, n / 2 (2 for n = 5), even when data is null or elem_size is 0.
    return n / 2;
}

void array_rotate_left(void* data, int n, std::size_t elem_size, int k) {
    if (elem_size == 0 || n < 2 || !data) return;
    // k is brought into 0..n-1, so -1 with n = 5 becomes 4.
    k %= n;
    if (k < 0) k += n;
    if (k == 0) return;
    auto* p = static_cast<unsigned char*>(data);
    // Three reversals rotate left by k. Example: 1,2,3,4,5 with k = 2 becomes 2,1 | 5,4,3, then
    // 3,4,5,1,2.
    reverse_elements(p, k, elem_size);
    reverse_elements(p + static_cast<std::size_t>(k) * elem_size, n - k, elem_size);
    reverse_elements(p, n, elem_size);
}

void array_int_rotate(int count, int n, int* items, int* companion) {
    if (n < 2 || !items) return;
    int cut = 0;
    while (cut < count && items[cut + 1] >= 0) ++cut;
    // With n beyond the elements that take part there is nothing to move.
    if (n > cut) return;
    // Element n becomes first. Example: 10,20,30,40,50 with n = 3 becomes 30,40,50,10,20, and the
    // companion moves the same way.
    std::rotate(items + 1, items + n, items + cut + 1);
    if (companion) std::rotate(companion + 1, companion + n, companion + cut + 1);
}

int array_unique_adjacent(void* base, int count, std::size_t elem_size, AdjacentKeep keep) {
    if (count <= 0 || !base) return 0;
    auto* p = static_cast<unsigned char*>(base);
    // The first element is always kept. Each later element stays when keep answers nonzero for it
    // and its input predecessor, and the kept count is returned.
    int kept = 1;
    for (int i = 1; i < count; ++i) {
        unsigned char* element = p + static_cast<std::size_t>(i) * elem_size;
        // The predecessor in the input: slot i - 1 is written only by later steps.
        if (!keep(element, element - elem_size)) continue;
        if (kept != i && elem_size > 0)
            std::memcpy(p + static_cast<std::size_t>(kept) * elem_size, element, elem_size);
        ++kept;
    }
    return kept;
}

// ---- bytes ------------------------------------------------------------------------------

std::uint32_t hash_super_fast(const void* bytes, int length) {
    if (!bytes || length < 1) return 0;
    const auto* data = static_cast<const unsigned char*>(bytes);
    // Data without bytes returns 0. The top bit set at the end makes every other result nonzero,
    // so no input hashes to that value.
    std::uint32_t hash = static_cast<std::uint32_t>(length);
    const int rem = length & 3;
    // Each 4-byte block mixes two 16-bit halves read little-endian through le16, so the hash does
    // not depend on the host's byte order.
    for (int blocks = length >> 2; blocks > 0; --blocks, data += 4) {
        hash += le16(data);
        const std::uint32_t tmp = (le16(data + 2) << 11) ^ hash;
        hash = (hash << 16) ^ tmp;
        hash += hash >> 11;
    }
    // The 1 to 3 trailing bytes are folded in, each count with its own shifts.
    switch (rem) {
        case 3:
            hash += le16(data);
            hash ^= hash << 16;
            hash ^= static_cast<std::uint32_t>(data[2]) << 18;
            hash += hash >> 11;
            break;
        case 2:
            hash += le16(data);
            hash ^= hash << 11;
            hash += hash >> 17;
            break;
        case 1:
            hash += data[0];
            hash ^= hash << 10;
            hash += hash >> 1;
            break;
        default:
            break;
    }
    // The final shifts spread every input bit across the whole word.
    hash ^= hash << 3;
    hash += hash >> 5;
    hash ^= hash << 4;
    hash += hash >> 17;
    hash ^= hash << 25;
    hash += hash >> 6;
    return hash | 0x80000000u;
}

void file_reverse_bytes(void* buffer, int n) {
    // The first n bytes are reversed in place, for example to swap the byte order of an n-byte
    // value.
    if (n < 2 || !buffer) return;
    auto* p = static_cast<unsigned char*>(buffer);
    std::reverse(p, p + n);
}
