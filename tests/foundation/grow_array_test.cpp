// Growable 1-based tables: the three growth rules, copies, sorted sets,
// rearranging, row sorts and the byte hash.
#include "foundation/grow_array.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace KV_FILE_ID {

// ---- fixtures -----------------------------------------------------------------------

// An IntList owned by the test, released on scope exit.
struct List {
    // Elements live in items[1..count]; slot 0 is never an element.
    IntList l{};
    List() = default;
    List(std::initializer_list<int> values) {
        // Building through array_int_append means setup already follows the table's growth rules.
        for (int v : values) array_int_append(v, &l);
    }
    ~List() { array_free(&l); }
    // No copying, so two wrappers never free the same block.
    List(const List&) = delete;
    List& operator=(const List&) = delete;
    std::vector<int> values() const {
        // A count of 0 gives an empty vector without reading items, which may be null.
        return l.count > 0 ? std::vector<int>(l.items + 1, l.items + 1 + l.count)
                           : std::vector<int>{};
    }
};

struct Pairs {
    // Same wrapper for pair tables: first[i] and second[i] form pair i, with i from 1.
    IntPairTable t{};
    Pairs() = default;
    Pairs(std::initializer_list<std::pair<int, int>> values) {
        for (auto [a, b] : values) array_int_pair_append(a, b, &t);
    }
    ~Pairs() { array_pair_free(&t); }
    Pairs(const Pairs&) = delete;
    Pairs& operator=(const Pairs&) = delete;
    std::vector<std::pair<int, int>> values() const {
        std::vector<std::pair<int, int>> v;
        for (int i = 1; i <= t.count; ++i) v.emplace_back(t.first[i], t.second[i]);
        return v;
    }
};

// Fills an IntList to `count` elements while keeping a wanted capacity, by
// appending until the capacity is reached and then setting the count.
void fill_to(IntList* l, int count, int capacity) {
    while (l->capacity < capacity) array_int_append(7, l);
    // The growth rules must land on exactly this capacity, or the case would not test what it
    // names.
    ASSERT_EQ(l->capacity, capacity);
    ASSERT_LE(count, capacity);
    // Extra elements are written directly instead of appended, so the append rule cannot grow the
    // block before the wanted count is reached.
    for (int i = l->count + 1; i <= count; ++i) l->items[i] = 7;
    l->count = count;
}

int cmp_values(int a, int b) {
    // (a > b) - (a < b) gives -1, 0 or 1 without the overflow a - b would have at the int
    // extremes.
    return (a > b) - (a < b);
}
int cmp_pairs(int fa, int sa, int fb, int sb) {
    // Pairs are ordered by first value, then by second.
    if (fa != fb) return (fa > fb) - (fa < fb);
    return (sa > sb) - (sa < sb);
}

// ---- growth rules -------------------------------------------------------------------

TEST(GrowArrayTest, FirstAppendAllocatesSixtyFourZeroedSlots) {
    List l;
    l.l.count = 0;
    // The first append returns index 1 and leaves capacity 63: 64 slots counting the unused slot
    // 0, and all slots apart from the new element read zero.
    EXPECT_EQ(array_int_append(42, &l.l), 1);
    EXPECT_EQ(l.l.capacity, 63);
    EXPECT_EQ(l.l.items[1], 42);
    EXPECT_EQ(l.l.items[0], 0);
    for (int i = 2; i <= 63; ++i) ASSERT_EQ(l.l.items[i], 0) << i;
}

TEST(GrowArrayTest, GrowthRulesTable) {
    struct Case {
        const char* id;
        int count, capacity;  // table before the append
        int want_capacity;
    };
    // ten-free (array_int_append) and when-full (array_int_pair_append).
    const Case int_cases[] = {
        {"append 53/63 stays", 53, 63, 63},
        {"append 54/63 grows", 54, 63, 127},
        {"append 117/127 stays", 117, 127, 127},
        {"append 118/127 grows", 118, 127, 255},
    };
    // array_int_append grows when count + 10 exceeds capacity (53 + 10 = 63 stays, 54 + 10 = 64
    // grows), and each growth takes the capacity from c to 2(c + 1) - 1: 63 to 127 to 255.
    for (const Case& c : int_cases) {
        List l;
        fill_to(&l.l, c.count, c.capacity);
        EXPECT_EQ(array_int_append(-5, &l.l), c.count + 1) << c.id;
        EXPECT_EQ(l.l.capacity, c.want_capacity) << c.id;
        EXPECT_EQ(l.l.items[c.count + 1], -5) << c.id;
        // Slots past the new element read zero, so the grown part of the block is zeroed.
        for (int i = c.count + 2; i <= l.l.capacity; ++i) ASSERT_EQ(l.l.items[i], 0) << c.id;
    }
    const Case pair_cases[] = {
        {"pair 62/63 stays", 62, 63, 63},
        {"pair 63/63 grows", 63, 63, 127},
        {"pair 0/0 first", 0, 0, 63},
    };
    // The pair append grows only when full, at 63/63; an empty table starts at 63, and the append
    // returns its second value.
    for (const Case& c : pair_cases) {
        Pairs p;
        for (int i = 1; i <= c.count; ++i) array_int_pair_append(i, -i, &p.t);
        ASSERT_EQ(p.t.capacity, c.capacity) << c.id;
        EXPECT_EQ(array_int_pair_append(100, 200, &p.t), 200) << c.id;
        EXPECT_EQ(p.t.capacity, c.want_capacity) << c.id;
        EXPECT_EQ(p.t.count, c.count + 1) << c.id;
        for (int i = 1; i <= c.count; ++i) ASSERT_EQ(p.t.second[i], -i) << c.id;
        EXPECT_EQ(p.t.first[c.count + 1], 100) << c.id;
    }
    // Power-of-two buffer of 16-byte elements.
    struct Grow16 {
        // In each case the resulting capacity is one less than a power of two and at least the
        // need: 0→7 for 5, 7→15 for 8, 15→127 for 100, and 31 stays for 3.
        int capacity, needed, want;
    };
    for (const Grow16& g :
         {Grow16{0, 5, 7}, Grow16{7, 8, 15}, Grow16{15, 100, 127}, Grow16{31, 3, 31}}) {
        int capacity = 0;
        void* data = nullptr;
        if (g.capacity > 0) {
            ASSERT_EQ(pl_grow_16byte_array(&capacity, &data, g.capacity), 0);
        }
        ASSERT_EQ(capacity, g.capacity == 0 ? 0 : g.capacity);
        EXPECT_EQ(pl_grow_16byte_array(&capacity, &data, g.needed), 0);
        EXPECT_EQ(capacity, g.want) << g.capacity << " " << g.needed;
        // The whole block is usable: capacity + 1 elements of 16 bytes.
        std::memset(data, 0xAB, static_cast<std::size_t>(capacity + 1) * 16);
        std::free(data);
    }
    // Assignment: the smallest power of two >= count + 1, from 16.
    struct Assign {
        // Traced: 15 elements need 16 slots and get 16; 16 elements need 17 and get 32.
        int n, want;
    };
    for (const Assign& a :
         {Assign{0, 16}, Assign{15, 16}, Assign{16, 32}, Assign{31, 32}, Assign{32, 64}}) {
        List src, dst;
        array_int_fill_range(1, a.n, &src.l);
        array_int_assign(&dst.l, src.l);
        EXPECT_EQ(dst.l.capacity, a.want) << a.n;
        EXPECT_EQ(dst.values(), src.values()) << a.n;
    }
}

TEST(GrowArrayTest, Grow16RefusesASizeBeyondIntRangeAndKeepsTheBuffer) {
    int capacity = 0;
    void* data = nullptr;
    // A need of 10 gives capacity 15; the INT_MAX request then fails with -1 and leaves both the
    // capacity and the pointer as they were.
    ASSERT_EQ(pl_grow_16byte_array(&capacity, &data, 10), 0);
    void* before = data;
    EXPECT_EQ(pl_grow_16byte_array(&capacity, &data, INT_MAX), -1);
    EXPECT_EQ(capacity, 15);
    EXPECT_EQ(data, before);
    std::free(data);
}

TEST(GrowArrayTest, GrowthThatCannotBeHadLeavesTheTableAsItWas) {
    // A capacity whose next doubling would pass the int range: the growth
    // fails before any allocation, as an out-of-memory would.
    int block[4] = {11, 12, 13, 14};
    // The fields are count, capacity and items. count + 10 exceeds capacity, so the append must
    // grow, and doubling cannot fit in an int; the 4-int block is never written because growth
    // fails first.
    IntList l{INT_MAX - 5, INT_MAX - 3, block};
    EXPECT_EQ(array_int_append(99, &l), -1);
    // push returns its argument here as well, so its return value does not show the failure.
    EXPECT_EQ(array_int_push(98, &l), 98);
    EXPECT_EQ(l.count, INT_MAX - 5);
    EXPECT_EQ(l.capacity, INT_MAX - 3);
    EXPECT_EQ(l.items, block);
    IntPairTable p{INT_MAX - 3, INT_MAX - 3, block, block};
    // A full pair table cannot grow either; the append still returns its second value, 2, and the
    // block keeps its contents.
    EXPECT_EQ(array_int_pair_append(1, 2, &p), 2);
    EXPECT_EQ(p.count, INT_MAX - 3);
    EXPECT_EQ(p.first, block);
    EXPECT_EQ(block[0], 11);
    EXPECT_EQ(block[3], 14);
}

TEST(GrowArrayTest, OtherAppendsKeepTheirRules) {
    PointIntTable pts{};
    // The point table follows the ten-free rule; the y of point 54 sits at 3·54 + 1, so point i
    // uses slots 3i to 3i + 2.
    for (int i = 1; i <= 54; ++i)
        ASSERT_EQ(array_point_int_append(i, 2.0 * i, -i, i * 10, &pts), i);
    EXPECT_EQ(pts.capacity, 63);
    EXPECT_EQ(array_point_int_append(0, 0, 0, 0, &pts), 55);
    EXPECT_EQ(pts.capacity, 127);  // 54 + 10 > 63
    EXPECT_EQ(pts.points[3 * 54 + 1], 108.0);
    EXPECT_EQ(pts.ints[54], 540);
    std::free(pts.points);
    std::free(pts.ints);

    Point2QuadTable q{};
    // The quad table grows differently, to 10 at the first append and 20 at the second; point i
    // uses slots 2i and 2i + 1.
    for (int i = 1; i <= 11; ++i) array_quad_append(i, -i, i, 0.5 * i, -i, &q);
    EXPECT_EQ(q.count, 11);
    EXPECT_EQ(q.capacity, 20);  // 10 at count 0, 20 at count 1
    EXPECT_EQ(q.points[2 * 11], 11.0);
    EXPECT_EQ(q.points[2 * 11 + 1], -11.0);
    EXPECT_EQ(q.values[11], 5.5);
    EXPECT_EQ(q.second[11], -11);
    array_quad_free(&q);
    EXPECT_EQ(q.capacity, 0);
    EXPECT_EQ(q.points, nullptr);

    List l;
    // Pushing onto an empty list appends the value and returns it.
    EXPECT_EQ(array_int_push(-9, &l.l), -9);
    EXPECT_EQ(l.values(), std::vector<int>{-9});

    WideRecordTable w{};
    for (int i = 1; i <= 3; ++i) {
        // Each call returns the block base before count is raised; record n uses doubles 8n to
        // 8n+7. At the third call count is 2, so growing by 5 gives capacity 7.
        auto* rec = static_cast<double*>(array_grow64(&w, 5));
        ASSERT_NE(rec, nullptr);
        EXPECT_LE(w.count + 1, w.capacity);
        ++w.count;
        for (int k = 0; k < 8; ++k) rec[8 * w.count + k] = i;  // whole record writable
    }
    EXPECT_EQ(w.capacity, 2 + 5);  // sized from the count: never beyond the block
    std::free(w.items);

    SixArrayTable six{};
    for (void*& a : six.arrays) a = std::malloc(8);
    six.count = 1;
    // All six arrays are freed and set to null, and the count goes back to 0.
    array_six_free(&six);
    for (void* a : six.arrays) EXPECT_EQ(a, nullptr);
    EXPECT_EQ(six.count, 0);

    int slot = 5;
    // The slot is zeroed and its own pointer is returned.
    EXPECT_EQ(math_zero_int(&slot), &slot);
    EXPECT_EQ(slot, 0);
}

TEST(GrowArrayTest, ReleaseLeavesAnEmptyTableReadyForReuse) {
    List l{1, 2, 3};
    // After release the table is empty with a null block, and the next append starts again from
    // capacity 63.
    array_release(&l.l);
    EXPECT_EQ(l.l.count, 0);
    EXPECT_EQ(l.l.capacity, 0);
    EXPECT_EQ(l.l.items, nullptr);
    EXPECT_EQ(array_int_append(4, &l.l), 1);
    EXPECT_EQ(l.l.capacity, 63);

    Pairs p{{1, 2}};
    array_pair_release(&p.t);
    EXPECT_EQ(p.t.first, nullptr);
    EXPECT_EQ(p.t.second, nullptr);
    EXPECT_EQ(p.t.capacity, 0);
}

// ---- copies and building --------------------------------------------------------------

TEST(GrowArrayTest, CopiesAndRanges) {
    List src{5, -6, 7}, dst{9, 9, 9, 9};
    // The copy returns the source and shrinks the destination from 4 elements to 3; copying a list
    // onto itself changes nothing.
    EXPECT_EQ(array_int_copy(&dst.l, &src.l), &src.l);
    EXPECT_EQ(dst.values(), (std::vector<int>{5, -6, 7}));
    EXPECT_EQ(array_int_copy(&src.l, &src.l), &src.l);  // onto itself: unchanged
    EXPECT_EQ(src.values(), (std::vector<int>{5, -6, 7}));

    // The range is inclusive; lo > hi gives count 0, and a range ending at INT_MAX does not wrap.
    array_int_fill_range(-2, 2, &dst.l);
    EXPECT_EQ(dst.values(), (std::vector<int>{-2, -1, 0, 1, 2}));
    array_int_fill_range(3, 2, &dst.l);
    EXPECT_EQ(dst.l.count, 0);
    array_int_fill_range(INT_MAX - 1, INT_MAX, &dst.l);  // no overflow at the top
    EXPECT_EQ(dst.values(), (std::vector<int>{INT_MAX - 1, INT_MAX}));

    int count = -1;
    int* items = nullptr;
    // An empty range leaves items null and allocates nothing. 4..7 gives count 4 in a zero-filled
    // block of count + 2 slots, so items[0] and items[5] are 0.
    array_int_make_range(&count, &items, 4, 3);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(items, nullptr);
    array_int_make_range(&count, &items, 4, 7);
    ASSERT_NE(items, nullptr);
    EXPECT_EQ(count, 4);
    EXPECT_EQ(items[0], 0);
    EXPECT_EQ(items[1], 4);
    EXPECT_EQ(items[4], 7);
    EXPECT_EQ(items[5], 0);                        // count + 2 slots, zero-filled
    array_int_make_range(&count, &items, 10, 11);  // an existing block is reused
    EXPECT_EQ(count, 2);
    EXPECT_EQ(items[1], 10);
    EXPECT_EQ(items[2], 11);
    std::free(items);
}

TEST(GrowArrayTest, AssignReplacesATooSmallBlockAndKeepsALargeOne) {
    List big, dst;
    array_int_fill_range(1, 40, &big.l);
    List small{1, 2};
    // Two elements take 16 slots, forty need 41 slots and take 64, and a later small assign keeps
    // the 64-slot block.
    array_int_assign(&dst.l, small.l);
    EXPECT_EQ(dst.l.capacity, 16);
    array_int_assign(&dst.l, big.l);
    EXPECT_EQ(dst.l.capacity, 64);
    EXPECT_EQ(dst.values(), big.values());
    array_int_assign(&dst.l, small.l);  // room enough: the block stays
    EXPECT_EQ(dst.l.capacity, 64);
    EXPECT_EQ(dst.values(), (std::vector<int>{1, 2}));
    array_int_assign(&dst.l, dst.l);  // onto itself
    EXPECT_EQ(dst.values(), (std::vector<int>{1, 2}));

    Pairs ps{{1, 10}, {2, 20}}, pd;
    array_pair_assign(&pd.t, ps.t);
    EXPECT_EQ(pd.t.capacity, 16);
    EXPECT_EQ(pd.values(), ps.values());
}

TEST(GrowArrayTest, PairFromTwoListsRecordsOnlyWhatItAllocated) {
    List a{1, 2, 3}, b{4, 5, 6}, c{7};
    Pairs p{{9, 9}};
    // Unequal counts, or two empty lists, give -1 and leave the existing pair table untouched.
    EXPECT_EQ(array_pair_from_two(&p.t, &a.l, &c.l), -1);  // counts differ
    EXPECT_EQ(p.values(), (std::vector<std::pair<int, int>>{{9, 9}}));
    List empty1, empty2;
    EXPECT_EQ(array_pair_from_two(&p.t, &empty1.l, &empty2.l), -1);
    EXPECT_EQ(p.t.count, 1);

    EXPECT_EQ(array_pair_from_two(&p.t, &a.l, &b.l), 0);
    EXPECT_EQ(p.values(), (std::vector<std::pair<int, int>>{{1, 4}, {2, 5}, {3, 6}}));
    // Capacity 4 for count 3: the append to count 4 fits, and the next one finds the table full
    // and grows it to 2(4 + 1) - 1 = 9.
    EXPECT_EQ(p.t.capacity, 4);  // count + 2 slots: 0..4
    // Appending up to the recorded capacity stays inside the blocks.
    array_int_pair_append(8, 8, &p.t);
    EXPECT_EQ(p.t.count, 4);
    array_int_pair_append(9, 9, &p.t);
    EXPECT_EQ(p.t.count, 5);
    EXPECT_EQ(p.t.capacity, 9);
}

// ---- queries ----------------------------------------------------------------------------

TEST(GrowArrayTest, Queries) {
    List l{4, -2, 9, 4}, empty;
    // find gives the 1-based index of the first match (4 is found at 1, not at 4) and 0 when the
    // value is absent, which is unambiguous because slot 0 holds no element.
    EXPECT_EQ(array_int_find(4, &l.l), 1);
    EXPECT_EQ(array_int_find(9, &l.l), 3);
    EXPECT_EQ(array_int_find(5, &l.l), 0);
    EXPECT_EQ(array_int_find(0, &empty.l), 0);  // slot 0 is never an element
    // The comparison is strict: 9 is not greater than 9.
    EXPECT_EQ(array_int_any_greater(8, l.l), 1);
    EXPECT_EQ(array_int_any_greater(9, l.l), 0);
    EXPECT_EQ(array_int_any_greater(-100, empty.l), 0);

    List sorted{-7, -1, 0, 3, 3, 12};
    // Repeated values are allowed, and values below, between and above the elements, as well as
    // the int extremes, are not found.
    for (int v : {-7, -1, 0, 3, 12}) EXPECT_EQ(array_int_bsearch(v, &sorted.l), 1) << v;
    for (int v : {-8, 1, 4, 13, INT_MIN, INT_MAX})
        EXPECT_EQ(array_int_bsearch(v, &sorted.l), 0) << v;
    EXPECT_EQ(array_int_bsearch(0, &empty.l), 0);

    const int a = -3, b = 2, m = INT_MIN, x = INT_MAX;
    // The results are -1 and 1 even for INT_MIN against INT_MAX, where a subtraction would
    // overflow; compare_abs ranks |INT_MIN| above INT_MAX.
    EXPECT_EQ(array_int_compare(&a, &b), -1);
    EXPECT_EQ(array_int_compare(&b, &a), 1);
    EXPECT_EQ(array_int_compare(&m, &x), -1);
    EXPECT_EQ(array_int_compare_abs(&a, &b), 1);
    EXPECT_EQ(array_int_compare_abs(&m, &x), 1);  // |INT_MIN| > INT_MAX
    EXPECT_EQ(array_int_compare_abs(&a, &a), 0);
}

// ---- sorted sets and rearranging ----------------------------------------------------------

TEST(GrowArrayTest, SortedSetsAndRearrangingTable) {
    struct SetCase {
        const char* id;
        std::vector<int> a, b, want;
        bool union_op;
    };
    const SetCase cases[] = {
        {"union with repeats", {1, 3, 3, 5}, {3, 4}, {1, 3, 4, 5}, true},
        {"union, one empty", {}, {2, 2, 8}, {2, 8}, true},
        {"union, both empty", {}, {}, {}, true},
        {"difference removes all repeats", {1, 3, 3, 5}, {3}, {1, 5}, false},
        {"difference with nothing in common", {1, 5}, {2, 3, 4}, {1, 5}, false},
        {"difference of everything", {2, 2}, {1, 2, 3}, {}, false},
        {"difference of an empty list", {}, {1}, {}, false},
    };
    // Union keeps one copy of each value from either list; difference works in place on a, removes
    // every copy of a value that b holds, and returns a.
    for (const SetCase& c : cases) {
        List a, b;
        for (int v : c.a) array_int_append(v, &a.l);
        for (int v : c.b) array_int_append(v, &b.l);
        if (c.union_op) {
            List out;
            array_int_union_sorted(&out.l, &a.l, &b.l, cmp_values);
            EXPECT_EQ(out.values(), c.want) << c.id;
        } else {
            EXPECT_EQ(array_int_difference_sorted(&a.l, &b.l, cmp_values), &a.l);
            EXPECT_EQ(a.values(), c.want) << c.id;
        }
    }

    // On a tie the element of a is taken: the comparator sees only the
    // absolute value, so which sign survives shows which list won.
    List a{-3, 5}, b{3, 4}, out;
    // The lambda turns the values into pointers for array_int_compare_abs.
    array_int_union_sorted(&out.l, &a.l, &b.l,
                           [](int x, int y) { return array_int_compare_abs(&x, &y); });
    EXPECT_EQ(out.values(), (std::vector<int>{-3, 4, 5}));

    // remove_all_of: keeps the last element the other lacks, and sorts the other.
    struct RemoveCase {
        // In these cases the kept elements keep their order, and other comes back sorted
        // ascending.
        std::vector<int> list, other, want, other_after;
    };
    for (const RemoveCase& c :
         {RemoveCase{{5, 1, 9, 4}, {9, 1, 7}, {5, 4}, {1, 7, 9}},
          RemoveCase{{5, 1, 8}, {9, 1}, {5, 8}, {1, 9}}, RemoveCase{{2, 2}, {}, {2, 2}, {}}}) {
        List l, o;
        for (int v : c.list) array_int_append(v, &l.l);
        for (int v : c.other) array_int_append(v, &o.l);
        array_int_remove_all_of(&l.l, &o.l);
        EXPECT_EQ(l.values(), c.want);
        EXPECT_EQ(o.values(), c.other_after);
    }

    // array_int_rotate: element n becomes element 1, cut at the first negative.
    struct RotateCase {
        // The companion array gets the same moves as items. Only elements before the first
        // negative take part: with the cut after 20, n = 2 swaps 10 and 20, and an n past the cut
        // changes nothing.
        const char* id;
        std::vector<int> items;
        int n;
        std::vector<int> want;
    };
    const RotateCase rotations[] = {
        {"count 5 n 3", {10, 20, 30, 40, 50}, 3, {30, 40, 50, 10, 20}},
        {"cut at -1, n 2", {10, 20, -1, 40, 50}, 2, {20, 10, -1, 40, 50}},
        {"n 1 does nothing", {10, 20, 30}, 1, {10, 20, 30}},
        {"n beyond the cut does nothing", {10, -20, 30}, 3, {10, -20, 30}},
        {"n = count", {1, 2, 3}, 3, {3, 1, 2}},
    };
    for (const RotateCase& r : rotations) {
        std::vector<int> items{0}, companion{0};
        for (int v : r.items) {
            items.push_back(v);
            companion.push_back(v * 100);
        }
        array_int_rotate(static_cast<int>(r.items.size()), r.n, items.data(), companion.data());
        EXPECT_EQ(std::vector<int>(items.begin() + 1, items.end()), r.want) << r.id;
        for (std::size_t i = 1; i < items.size(); ++i)
            EXPECT_EQ(companion[i], items[i] * 100) << r.id << " companion " << i;
    }
}

TEST(GrowArrayTest, PairSetsMergeAndSubtract) {
    Pairs a{{1, 1}, {1, 2}, {2, 0}}, b{{1, 2}, {3, 3}}, out;
    // The union drops the shared {1,2}; the difference removes it from a in place and returns a.
    array_pair_union(&out.t, a.t, b.t, cmp_pairs);
    EXPECT_EQ(out.values(), (std::vector<std::pair<int, int>>{{1, 1}, {1, 2}, {2, 0}, {3, 3}}));
    EXPECT_EQ(array_pair_difference(&a.t, &b.t, cmp_pairs), &a.t);
    EXPECT_EQ(a.values(), (std::vector<std::pair<int, int>>{{1, 1}, {2, 0}}));
}

TEST(GrowArrayTest, RotateLeftAndReverse) {
    struct Case {
        int n, k;
        std::vector<int> want;
    };
    // k is taken modulo n: 7 acts as 2, 5 and 0 change nothing, and -1 acts as 4, a right turn by
    // one.
    for (const Case& c :
         {Case{5, 2, {3, 4, 5, 1, 2}}, Case{5, 7, {3, 4, 5, 1, 2}}, Case{5, 5, {1, 2, 3, 4, 5}},
          Case{5, 0, {1, 2, 3, 4, 5}}, Case{5, -1, {5, 1, 2, 3, 4}}, Case{1, 3, {1}}}) {
        std::vector<int> v(static_cast<std::size_t>(c.n));
        for (int i = 0; i < c.n; ++i) v[i] = i + 1;
        array_rotate_left(v.data(), c.n, sizeof(int), c.k);
        EXPECT_EQ(v, c.want) << "n " << c.n << " k " << c.k;
    }
    std::vector<int> v{1, 2, 3};
    array_rotate_left(v.data(), 3, 0, 1);  // element size 0: nothing
    EXPECT_EQ(v, (std::vector<int>{1, 2, 3}));

    // Multi-byte elements move whole.
    struct Rec {
        double a;
        int b;
    };
    Rec recs[3] = {{1, 1}, {2, 2}, {3, 3}};
    // The return value counts the swaps, n/2 rounded down: 1 for three elements, 2 for four and 0
    // for one.
    EXPECT_EQ(array_reverse(recs, 3, sizeof(Rec)), 1);
    EXPECT_EQ(recs[0].a, 3.0);
    EXPECT_EQ(recs[0].b, 3);
    EXPECT_EQ(recs[2].b, 1);
    std::vector<short> s{1, 2, 3, 4};
    EXPECT_EQ(array_reverse(s.data(), 4, sizeof(short)), 2);
    EXPECT_EQ(s, (std::vector<short>{4, 3, 2, 1}));
    EXPECT_EQ(array_reverse(s.data(), 1, sizeof(short)), 0);
}

TEST(GrowArrayTest, UniqueAdjacentComparesWithTheInputPredecessor) {
    auto differs = [](const void* e, const void* p) {
        return static_cast<int>(*static_cast<const int*>(e) != *static_cast<const int*>(p));
    };
    std::vector<int> v{1, 1, 2, 2, 2, 3, 1};
    // The first element is always kept, and each later one is kept when the predicate on it and
    // the previous input element is nonzero; kept elements are packed to the front and their count
    // is returned.
    const int kept = array_unique_adjacent(v.data(), 7, sizeof(int), differs);
    EXPECT_EQ(kept, 4);
    EXPECT_EQ(std::vector<int>(v.begin(), v.begin() + kept), (std::vector<int>{1, 2, 3, 1}));
    EXPECT_EQ(array_unique_adjacent(v.data(), 0, sizeof(int), differs), 0);

    // "Keep when greater than the previous input element": 5 4 6 keeps 6,
    // because 6 is compared with 4 (dropped), not with 5.
    auto rises = [](const void* e, const void* p) {
        return static_cast<int>(*static_cast<const int*>(e) > *static_cast<const int*>(p));
    };
    std::vector<int> w{5, 4, 6, 6, 7};
    const int k2 = array_unique_adjacent(w.data(), 5, sizeof(int), rises);
    EXPECT_EQ(std::vector<int>(w.begin(), w.begin() + k2), (std::vector<int>{5, 6, 7}));
}

// ---- row sorts ----------------------------------------------------------------------------

TEST(GrowArrayTest, RowSortsRefuseBadShapesAndSortByColumn) {
    // Columns are 1-based. Width 0 or below, column 0, or a column past the width gives -1 from
    // all three sorts and leaves the data untouched.
    const std::vector<int> rows{3, 30, 1, 10, -2, 20};  // three rows of two
    struct Refusal {
        int width, column;
    };
    for (const Refusal& r : {Refusal{0, 1}, Refusal{2, 0}, Refusal{2, 3}, Refusal{-1, 1}}) {
        std::vector<int> v = rows;
        std::vector<double> d(rows.begin(), rows.end());
        EXPECT_EQ(array_sort_rows_int(v.data(), 3, r.width, r.column, 0), -1);
        EXPECT_EQ(array_sort_rows_int_by_column(v.data(), 3, r.width, r.column, 0), -1);
        EXPECT_EQ(array_sort_rows_double(d.data(), 3, r.width, r.column, 0), -1);
        EXPECT_EQ(v, rows);
        EXPECT_EQ(d, std::vector<double>(rows.begin(), rows.end()));
    }

    struct Sort {
        const char* id;
        int column, descending;
        bool unsigned_keys;
        std::vector<int> want;
    };
    const Sort sorts[] = {
        {"signed col 1 asc", 1, 0, false, {-2, 20, 1, 10, 3, 30}},
        {"signed col 1 desc", 1, 1, false, {3, 30, 1, 10, -2, 20}},
        {"signed col 2 asc", 2, 0, false, {1, 10, -2, 20, 3, 30}},
        {"unsigned col 1 asc", 1, 0, true, {1, 10, 3, 30, -2, 20}},  // -2 is 0xFFFFFFFE
    };
    for (const Sort& s : sorts) {
        std::vector<int> v = rows;
        // In the unsigned sort, -2 is read as a large key, so its row goes last.
        const int rc = s.unsigned_keys
                           ? array_sort_rows_int_by_column(v.data(), 3, 2, s.column, s.descending)
                           : array_sort_rows_int(v.data(), 3, 2, s.column, s.descending);
        EXPECT_EQ(rc, 0) << s.id;
        EXPECT_EQ(v, s.want) << s.id;
    }

    std::vector<double> d{2.5, 1, -1.0, 2, 7.0, 3};
    // Sorting descending on column 1 carries each partner value along with its key.
    EXPECT_EQ(array_sort_rows_double(d.data(), 3, 2, 1, 1), 0);
    EXPECT_EQ(d, (std::vector<double>{7.0, 3, 2.5, 1, -1.0, 2}));

    // A NaN key neither breaks the sort nor loses a row.
    std::vector<double> n{1.0, NAN, -3.0, 2.0, NAN, 0.5};
    // Six rows of width 1: the numbers come first in ascending order, and both NaN rows end up
    // last.
    EXPECT_EQ(array_sort_rows_double(n.data(), 6, 1, 1, 0), 0);
    EXPECT_EQ(n[0], -3.0);
    EXPECT_EQ(n[1], 0.5);
    EXPECT_EQ(n[2], 1.0);
    EXPECT_EQ(n[3], 2.0);
    EXPECT_TRUE(std::isnan(n[4]) && std::isnan(n[5]));

    std::vector<int> one{5};
    // One row, or no rows, is already sorted and gives 0.
    EXPECT_EQ(array_sort_rows_int(one.data(), 1, 1, 1, 0), 0);
    EXPECT_EQ(array_sort_rows_int(one.data(), 0, 1, 1, 0), 0);
}

// ---- bytes ----------------------------------------------------------------------------------

TEST(GrowArrayTest, HashSuperFast) {
    // An empty length, a null pointer and a negative length all give 0.
    EXPECT_EQ(hash_super_fast("", 0), 0u);
    EXPECT_EQ(hash_super_fast(nullptr, 4), 0u);
    EXPECT_EQ(hash_super_fast("abc", -1), 0u);
    // Known answers, worked out step by step from the algorithm; one for each
    // tail length, and tails with bytes >= 0x80 (read unsigned).
    struct Known {
        const char* bytes;
        int length;
        std::uint32_t want;
    };
    const Known known[] = {
        {"\x00", 1, 0xD553595Au},    {"a", 1, 0x915EA782u},
        {"\xff", 1, 0xA9E99665u},    {"abcd", 4, 0xDAD8B8DBu},
        {"abcde", 5, 0xD1ED072Eu},   {"abcdef", 6, 0x963B9DDAu},
        {"abcdefg", 7, 0xF071C3EDu}, {"\xfe\xff\x80", 3, 0xD7066EB5u},
    };
    for (const Known& k : known) EXPECT_EQ(hash_super_fast(k.bytes, k.length), k.want) << k.bytes;
    // Every non-empty buffer has its top bit set, also from unaligned starts.
    std::vector<unsigned char> buf(64);
    // Multiplying by 37 spreads the bytes, so many of them are 0x80 or higher.
    for (std::size_t i = 0; i < buf.size(); ++i) buf[i] = static_cast<unsigned char>(i * 37);
    for (int off = 0; off < 4; ++off)
        for (int len = 1; len < 40; ++len)
            EXPECT_GE(hash_super_fast(buf.data() + off, len), 0x80000000u);
}

TEST(GrowArrayTest, ReverseBytes) {
    unsigned char b[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    // Only the first n bytes are reversed in place; the rest keep their order, and lengths 1 and 0
    // change nothing.
    file_reverse_bytes(b, 4);
    EXPECT_EQ(std::vector<unsigned char>(b, b + 8),
              (std::vector<unsigned char>{4, 3, 2, 1, 5, 6, 7, 8}));
    file_reverse_bytes(b, 1);
    file_reverse_bytes(b, 0);
    EXPECT_EQ(b[0], 4);
    file_reverse_bytes(b, 8);
    EXPECT_EQ(b[0], 8);
    EXPECT_EQ(b[7], 4);
}

}  // namespace KV_FILE_ID
