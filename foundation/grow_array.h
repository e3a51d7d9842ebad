// The lowest container layer: 1-based growable tables with a count and a
// capacity (IntList and the GrowArray family of parallel tables), sorted
// integer sets, row sorts of flat int and double matrices, rotations and
// reversals, and two byte helpers (hash_super_fast, file_reverse_bytes).
// Used by every subsystem; prefixes array_, pl_, hash_, file_, math_.
//
// Conventions of every table here:
//   - a value-initialised (zero-filled) record is an empty table;
//   - slot 0 is never an element: elements live in slots 1..count;
//   - after a growth each array holds capacity + 1 slots (0..capacity);
//   - arrays are malloc/realloc blocks owned by the table; the release
//     functions free them and leave an empty table, ready for reuse.
//
// Growth rules (each append keeps its own):
//   ten-free   grows when count + 10 > capacity, to 63 when the capacity is 0,
//              else 2 * capacity + 1
//   when-full  grows when count + 1 > capacity, same sizes
//   plus-ten   grows when count + 10 > capacity, to capacity + 10
// A growth that cannot get its memory leaves the table exactly as it was.
#pragma once

#include <cstddef>
#include <cstdint>

struct Document;

// ---- tables ---------------------------------------------------------------------

// One-array table of 32-bit ints. Values are opaque to the list; many users
// store signed ids whose sign carries a second state (a reversed edge, a
// deselected part).
struct IntList {
    int count;     // elements in slots 1..count
    int capacity;  // usable slots; items holds capacity + 1 ints
    int* items;
};

// The one-array GrowArray is the IntList.
using GrowArray = IntList;

// Two parallel int arrays.
struct IntPairTable {
    int count;
    int capacity;
    int* first;
    int* second;
};

// Points (three doubles each) with one parallel int.
struct PointIntTable {
    int count;
    int capacity;
    double* points;  // point i at points[3 * i .. 3 * i + 2]
    int* ints;
};

// The overlay's pending-point list: 2D points with two ints and a double.
struct Point2QuadTable {
    int count;
    int capacity;
    double* points;  // point i at points[2 * i], points[2 * i + 1]
    int* first;
    double* values;
    int* second;
};

// Six parallel arrays of the owner's choosing (the overlay's temporary
// lines); only their release lives here.
struct SixArrayTable {
    int count;
    int capacity;
    void* arrays[6];
};

// Records the size of eight doubles, of the caller's element type.
inline constexpr std::size_t kWideRecordSize = 8 * sizeof(double);
struct WideRecordTable {
    int count;
    int capacity;
    void* items;  // record i at (char*)items + i * kWideRecordSize
};

// Comparators: negative, 0 or positive as the first argument orders before,
// equal to or after the second.
using IntValueCompare = int (*)(int a, int b);
using IntPairCompare = int (*)(int first_a, int second_a, int first_b, int second_b);
// Predicate of array_unique_adjacent: non-zero keeps the element.
using AdjacentKeep = int (*)(const void* element, const void* predecessor);

// ---- appends ----------------------------------------------------------------------

// ten-free. Stores value at count + 1; answers the new count, or -1 with the
// list unchanged when memory cannot be obtained. New slots are zero-filled,
// slot 0 too on the first growth.
inline int array_int_append(int value, IntList* list);
// array_int_append's growth, given the list's items, count and capacity:
// answers the grown block (new slots zero-filled, slot 0 too on the first
// growth) and its capacity, or null items with the old block kept when
// memory cannot be obtained. It answers the block rather than growing the
// list, so that the append stores every field of the list itself.
struct IntListBlock {
    int* items;
    int capacity;
};
IntListBlock array_int_grown_block(int* items, int count, int capacity);
// ten-free, no zero-fill. Answers the value; when memory cannot be obtained
// nothing is appended.
int array_int_push(int value, IntList* list);
// when-full. Answers the second value; when memory cannot be obtained nothing
// is appended.
int array_int_pair_append(int first, int second, IntPairTable* table);
// ten-free. Answers the new count (the old one when memory failed).
int array_point_int_append(double x, double y, double z, int value, PointIntTable* table);
// plus-ten.
void array_quad_append(double x, double y, int first, double value, int second,
                       Point2QuadTable* table);

// ---- releases ---------------------------------------------------------------------

void array_free(IntList* list);
void array_release(IntList* list);  // the same as array_free
void array_pair_free(IntPairTable* table);
void array_pair_release(IntPairTable* table);  // the same as array_pair_free
void array_quad_free(Point2QuadTable* table);
void array_six_free(SixArrayTable* table);

// ---- other growth -------------------------------------------------------------------

// Reallocates the records to count + n + 1 (from the count, not the
// capacity), adds n to the capacity and answers the records. When memory
// cannot be obtained the table is unchanged and null is answered.
void* array_grow64(WideRecordTable* table, int n);
// Power-of-two buffer of 16-byte elements, capacity always 2^k - 1: from
// max(*capacity, 7) doubles to 2c + 1 until needed fits, then reallocates the
// data to capacity + 1 elements (also when the capacity did not change).
// 0 on success; -1 with nothing changed when memory cannot be obtained.
int pl_grow_16byte_array(int* capacity, void** data, int needed);
// Stores 0 into the slot and answers its address.
int* math_zero_int(int* slot);

// ---- copies and building ----------------------------------------------------------

// Count 0, then appends every source element (ten-free); an element whose
// growth fails is skipped. Answers the source.
const IntList* array_int_copy(IntList* destination, const IntList* source);
// Count 0, then appends first..last (nothing when last < first).
void array_int_fill_range(int first, int last, IntList* list);
// When last < first: *count_out = 0 and nothing else. Otherwise
// *count_out = last - first + 1; allocates a zero-filled block of count + 2
// ints when *items is null (an existing block must be large enough) and
// stores first..last into slots 1..count. A failed allocation stores
// count 0.
void array_int_make_range(int* count_out, int** items, int first, int last);
// Copies the source's slots 1..count. When the destination's capacity is
// below count + 1, its arrays are freed (not kept) and replaced by ones of
// the smallest power of two >= count + 1, from 16. When that memory cannot
// be obtained the destination is left an empty table.
void array_int_assign(IntList* destination, IntList source);
void array_pair_assign(IntPairTable* destination, IntPairTable source);
// Pairs slots 0..count of two lists of equal, non-zero count. -1 with
// nothing changed when the counts differ, are 0, or memory fails; else 0.
int array_pair_from_two(IntPairTable* destination, const IntList* first, const IntList* second);

// ---- queries ------------------------------------------------------------------------

// 1-based index of the first element equal to key, 0 when absent.
int array_int_find(int key, const IntList* list);
// 1 when any element is greater (signed) than value, else 0.
int array_int_any_greater(int value, IntList list);
// Binary search of an ascending list with array_int_compare: 1 found, else 0.
int array_int_bsearch(int value, const IntList* list);
// 1 when parts holds at least one part and the history text of its first
// part is not empty.
int doc_part_history_not_empty(const Document& doc, const IntList* parts);

// ---- sorted sets --------------------------------------------------------------------
// Both inputs sorted by the same comparator.

// Removes in place every element equal to some element of other; kept
// elements keep their order. Answers the list.
IntList* array_int_difference_sorted(IntList* list, const IntList* other, IntValueCompare cmp);
IntPairTable* array_pair_difference(IntPairTable* table, const IntPairTable* other,
                                    IntPairCompare cmp);
// Merges a and b in order into output (which callers pass empty), skipping an
// element equal to the output's last one; on a tie a's element comes first.
void array_int_union_sorted(IntList* output, const IntList* a, const IntList* b,
                            IntValueCompare cmp);
// The same on pairs; the output grows when full.
void array_pair_union(IntPairTable* output, IntPairTable a, IntPairTable b, IntPairCompare cmp);
// Sorts other ascending in place (callers see that), then keeps in list the
// elements that other does not hold.
void array_int_remove_all_of(IntList* list, IntList* other);
// -1, 0 or 1 in signed ascending order.
int array_int_compare(const int* a, const int* b);
// The same on absolute values.
int array_int_compare_abs(const int* a, const int* b);

// ---- row sorts of flat matrices -------------------------------------------------------
// Rows of width values stored one after another, sorted by the 1-based column;
// descending non-zero reverses the order; equal keys keep no particular order.
// -1 with the data untouched when width < 1 or column is outside 1..width,
// else 0.

int array_sort_rows_int(int* rows, int row_count, int width, int column, int descending);
// Keys compared as unsigned 32-bit values.
int array_sort_rows_int_by_column(int* rows, int row_count, int width, int column, int descending);
int array_sort_rows_double(double* rows, int row_count, int width, int column, int descending);

// ---- rearranging ----------------------------------------------------------------------

// Reverses n elements of elem_size bytes; answers the number of swaps.
int array_reverse(void* data, int n, std::size_t elem_size);
// Rotates left by k (mod n) places; nothing for elem_size 0 or n < 2.
void array_rotate_left(void* data, int n, std::size_t elem_size, int k);
// 1-based items: the count is cut at the first negative element, then
// elements n..count move to the front followed by 1..n-1 (element n becomes
// element 1); a companion array (or null) is rotated the same way. Nothing
// when n < 2 or n lies beyond the cut count.
void array_int_rotate(int count, int n, int* items, int* companion);
// 0-based: keeps element 0 and every later element for which
// keep(element, its predecessor in the input) is non-zero, moving kept
// elements down in order; answers the number kept.
int array_unique_adjacent(void* base, int count, std::size_t elem_size, AdjacentKeep keep);

// ---- bytes ----------------------------------------------------------------------------

// SuperFastHash of the bytes with the top bit set: 0 for a null pointer or a
// length below 1, otherwise at least 0x80000000.
std::uint32_t hash_super_fast(const void* bytes, int length);
// Reverses n bytes in place (byte-order swap); nothing for n < 2.
void file_reverse_bytes(void* buffer, int n);

// The common case, room for the element, stays in the caller: appends run in
// the model's inner loops. Every way out stores the count last, from a
// register (the failed growth stores the count the list holds), so that in a
// loop of appends the compiler carries the count in a register instead of
// reading back what the last append stored: that read waits for the store
// each time and bounds the loop. The ten-free test is reckoned in 32-bit
// unsigned arithmetic: for a count and a capacity of at least 0 it answers
// as count + 10 > capacity does without widening either to 64 bits, and the
// loop is two instructions shorter.
inline int array_int_append(int value, IntList* list) {
    int* items = list->items;
    int count = list->count;
    if (!items || static_cast<unsigned>(count) + 10u > static_cast<unsigned>(list->capacity))
        [[unlikely]] {
        const IntListBlock grown = array_int_grown_block(items, count, list->capacity);
        if (!grown.items) {
            list->count = count;
            return -1;
        }
        items = grown.items;
        list->items = items;
        list->capacity = grown.capacity;
    }
    items[++count] = value;
    list->count = count;
    return count;
}
