// Parts-list definitions in the Document: creation and ids, growth of the
// list and column arrays with the root item's cells, the accessors and
// their failure values, sorting, title groups under column moves, the
// values for parts-list viewports, and freeing.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "partslist/list_defs.h"
#include "plot/plot_sheets.h"
#include "test_document.h"

namespace KV_FILE_ID {
using namespace kvtest;

// A Document with one list of `columns` columns.
struct ListFixture : ::testing::Test {
    // Each test gets a fresh Document: the setters and growth calls take `doc.d`, while the
    // getters take `*doc` as a const Document, so a test can read back exactly what a call stored.
    TestDocument doc;
    // Returns the new list's index. The columns are added one after another, but their ids come
    // from a counter shared by all lists, so they run 1..columns only for the first list.
    int add_list_with(int columns) {
        const int n = pl_add_list(doc.d);
        for (int c = 0; c < columns; ++c) pl_add_column(doc.d, n);
        return n;
    }
    // Columns are numbered from 1, so each helper walks 1..count and returns one entry per column,
    // in display order.
    std::vector<int> sort_orders(int n) {
        std::vector<int> v;
        for (int c = 1; c <= pl_list_column_count(*doc, n); ++c)
            v.push_back(pl_column_sort_order(*doc, n, c));
        return v;
    }
    std::vector<std::string> titles(int n) {
        std::vector<std::string> v;
        for (int c = 1; c <= pl_list_column_count(*doc, n); ++c)
            v.push_back(pl_column_title(*doc, n, c));
        return v;
    }
    // Mask 1 picks out the flag bit that makes a column continue the title group of the column
    // before it. In the move test, columns 3 and 4 carry it and join column 2's group "Size".
    std::vector<int> group_bits(int n) {
        std::vector<int> v;
        for (int c = 1; c <= pl_list_column_count(*doc, n); ++c)
            v.push_back(pl_column_flags(*doc, n, c, 1));
        return v;
    }
    // Each column keeps its id through moves, so the id order shows where every column ended up.
    std::vector<int> ids(int n) {
        std::vector<int> v;
        for (int c = 1; c <= pl_list_column_count(*doc, n); ++c)
            v.push_back(pl_column_id(*doc, n, c));
        return v;
    }
};

// ---- creation ----------------------------------------------------------------------

TEST_F(ListFixture, FirstListAndColumnTakeIdOneAndTheirDefaults) {
    EXPECT_EQ(pl_list_count(*doc), 0);
    EXPECT_EQ(pl_add_list(doc.d), 1);
    EXPECT_EQ(pl_list_id(*doc, 1), 1);
    EXPECT_EQ(pl_add_column(doc.d, 1), 1);
    EXPECT_EQ(pl_column_id(*doc, 1, 1), 1);
    // The mask -1 returns the whole title format word. The default word is 17.
    EXPECT_EQ(pl_column_title_format(*doc, 1, 1, -1), 17);
    EXPECT_DOUBLE_EQ(pl_column_width(*doc, 1, 1), 40.0);
    EXPECT_EQ(pl_column_sort_order(*doc, 1, 1), 1);
    EXPECT_EQ(pl_column_type(*doc, 1, 1), 0);
    EXPECT_EQ(pl_column_value_kind(*doc, 1, 1), 0);
    EXPECT_STREQ(pl_column_title(*doc, 1, 1), "");

    // Column ids count over all lists; sort orders follow the index.
    EXPECT_EQ(pl_add_column(doc.d, 1), 2);
    EXPECT_EQ(pl_add_list(doc.d), 2);
    EXPECT_EQ(pl_list_id(*doc, 2), 2);
    EXPECT_EQ(pl_add_column(doc.d, 2), 1);
    EXPECT_EQ(pl_column_id(*doc, 2, 1), 3);
    EXPECT_EQ(sort_orders(1), (std::vector<int>{1, 2}));
    // Lists are numbered from 1, and only two exist, so list 3 and list 0 are both refused.
    EXPECT_EQ(pl_add_column(doc.d, 3), KV_BAD_ARG);
    EXPECT_EQ(pl_add_column(doc.d, 0), KV_BAD_ARG);
}

TEST_F(ListFixture, IdsAreFoundAndRecountedAfterTheyWereReplaced) {
    add_list_with(2);
    add_list_with(1);
    // Replacing the ids by hand means list 1 no longer has id 1. The lookup goes by id, so asking
    // for id 1 gives 0, meaning no list.
    pl_set_list_id(doc.d, 1, 40);
    pl_set_column_id(doc.d, 2, 1, 77);
    EXPECT_EQ(pl_find_list_by_id(*doc, 40), 1);
    EXPECT_EQ(pl_find_list_by_id(*doc, 2), 2);
    EXPECT_EQ(pl_find_list_by_id(*doc, 1), 0);
    // The maxima are read from the ids that exist now. New ids continue from them: the next list
    // gets 40 + 1 = 41 and its column gets 77 + 1 = 78.
    EXPECT_EQ(pl_max_list_id(doc.d), 40);
    EXPECT_EQ(pl_max_column_id(doc.d), 77);
    EXPECT_EQ(pl_add_list(doc.d), 3);
    EXPECT_EQ(pl_list_id(*doc, 3), 41);
    EXPECT_EQ(pl_column_id(*doc, 3, pl_add_column(doc.d, 3)), 78);
    // A bad index is refused by the id setters too.
    EXPECT_EQ(pl_set_list_id(doc.d, 9, 5), KV_BAD_ARG);
    EXPECT_EQ(pl_set_column_id(doc.d, 1, 9, 5), KV_BAD_ARG);
    EXPECT_EQ(pl_set_column_id(doc.d, 9, 1, 5), KV_BAD_ARG);
}

// ---- growth ----------------------------------------------------------------------------

TEST_F(ListFixture, ColumnArrayGrowsAndShrinksWithTheRootCells) {
    // The capacity counts column slots after slot 0, so the root's cells hold capacity + 1
    // entries. Capacities grow 7, 15, 31: 8 columns need 9 slots, more than the 8 of capacity 7,
    // so 16 slots are allocated (capacity 15).
    const int n = pl_add_list(doc.d);
    struct Case {
        int k;         // columns wanted
        int capacity;  // capacity afterwards
        int result;    // 1 changed, 0 not
    };
    // Grown by adding columns one by one, then sized down through the resize.
    const Case grow[] = {{1, 7, 1}, {7, 7, 0}, {8, 15, 1}, {15, 15, 0}, {16, 31, 1}, {17, 31, 0}};
    int made = 0;
    for (const Case& t : grow) {
        while (made < t.k) {
            ASSERT_EQ(pl_add_column(doc.d, n), made + 1);
            ++made;
        }
        const PLList* l = pl_list_ptr(*doc, n);
        EXPECT_EQ(l->column_capacity, t.capacity) << "k " << t.k;
        // Every cell of the root up to the capacity exists (AddressSanitizer
        // checks the writes) and the new ones start empty.
        ASSERT_NE(l->root.cells, nullptr);
        // Every slot from 0 to the capacity is written, so a cells array shorter than capacity + 1
        // would be caught. The numbers are set back to zero afterwards, leaving the root cells as
        // they were found.
        for (int c = 0; c <= l->column_capacity; ++c) {
            EXPECT_EQ(l->root.cells[c].flags, 0) << c;
            l->root.cells[c].number = c;
        }
        for (int c = 0; c <= l->column_capacity; ++c) l->root.cells[c].number = 0;
    }
    // Capacity 31 already holds the 18 slots that 17 columns need, and 18 is more than a quarter
    // of 32, so neither growth nor shrinking happens and the result is 0.
    EXPECT_EQ(pl_resize_column_array(doc.d, n, 17), 0);

    // A list with few columns and many slots halves back.
    TestDocument other;
    const int m = pl_add_list(other.d);
    pl_add_column(other.d, m);
    pl_add_column(other.d, m);
    pl_add_column(other.d, m);
    // Resizing can grow the capacity beyond the column count: 20 columns need 21 slots, giving 32
    // slots (capacity 31), while only 3 columns exist.
    EXPECT_EQ(pl_resize_column_array(other.d, m, 20), 1);
    EXPECT_EQ(pl_list_ptr(*other, m)->column_capacity, 31);
    const Case shrink[] = {{8, 31, 0},  // 9 slots needed: more than a quarter of 32
                           {7, 15, 1},  // 8 needed: one halving
                           {3, 7, 1},   // down to the smallest array
                           {0, 7, 0}};  // never below the count of 3
    for (const Case& t : shrink) {
        EXPECT_EQ(pl_resize_column_array(other.d, m, t.k), t.result) << "k " << t.k;
        const PLList* l = pl_list_ptr(*other, m);
        EXPECT_EQ(l->column_capacity, t.capacity) << "k " << t.k;
        for (int c = 0; c <= l->column_capacity; ++c) EXPECT_EQ(l->root.cells[c].flags, 0);
    }
    // Shrinking frees only empty slots: the three columns and their ids are untouched.
    EXPECT_EQ(pl_list_column_count(*other, m), 3);
    EXPECT_EQ(pl_column_id(*other, m, 3), 3);
    // `other` has only one list.
    EXPECT_EQ(pl_resize_column_array(other.d, 2, 3), KV_BAD_ARG);
}

// The eighth list takes the capacity from 7 to 15 and the sixteenth takes it to 31, the same steps
// the column array follows.
TEST_F(ListFixture, ListArrayGrowsSevenFifteenThirtyOne) {
    const int expected[] = {7, 7, 7, 7, 7, 7, 7, 15, 15, 15, 15, 15, 15, 15, 15, 31};
    for (int i = 0; i < 16; ++i) {
        ASSERT_EQ(pl_add_list(doc.d), i + 1);
        EXPECT_EQ(doc->parts_list_capacity, expected[i]) << i;
    }
    // With 16 lists stored, a wish for 0 cannot shrink the array, so it stays at 31.
    EXPECT_EQ(pl_resize_list_array(doc.d, 0), 0);  // never below the count
    EXPECT_EQ(doc->parts_list_capacity, 31);
}

// The argument to the failure hook is the number of allocations let through before one fails.
TEST_F(ListFixture, FailedGrowthKeepsTheOldArrays) {
    const int n = add_list_with(7);
    const PLColumn* before = pl_list_ptr(*doc, n)->columns;
    pl_fail_allocation_after(0);  // the column array
    EXPECT_EQ(pl_add_column(doc.d, n), KV_FAIL);
    // A failed add leaves the same column pointer, capacity and count, so the list stays usable.
    EXPECT_EQ(pl_list_ptr(*doc, n)->columns, before);
    EXPECT_EQ(pl_list_ptr(*doc, n)->column_capacity, 7);
    EXPECT_EQ(pl_list_column_count(*doc, n), 7);

    // The column array grows, the root's cells do not: the capacity stays
    // what the cells hold.
    pl_fail_allocation_after(1);
    EXPECT_EQ(pl_add_column(doc.d, n), KV_FAIL);
    // The column array was replaced, but the capacity reads 7 because it follows the root cells,
    // which failed to grow.
    EXPECT_EQ(pl_list_ptr(*doc, n)->column_capacity, 7);
    EXPECT_EQ(pl_list_column_count(*doc, n), 7);
    // The armed failure has already struck, so this add grows both arrays.
    EXPECT_EQ(pl_add_column(doc.d, n), 8);  // works again
    EXPECT_EQ(pl_list_ptr(*doc, n)->column_capacity, 15);

    // Seven lists fill capacity 7, so the next add has to grow the list array.
    for (int i = 2; i <= 7; ++i) pl_add_list(doc.d);
    const PLList* lists = doc->parts_lists;
    pl_fail_allocation_after(0);
    EXPECT_EQ(pl_add_list(doc.d), KV_FAIL);
    EXPECT_EQ(doc->parts_lists, lists);
    EXPECT_EQ(pl_list_count(*doc), 7);
    EXPECT_EQ(doc->parts_list_capacity, 7);
    // The failed add used up no id: the counter stays at the seven lists made.
    EXPECT_EQ(doc->parts_list_id_counter, 7);

    // A text that cannot be copied leaves its field empty.
    pl_set_list_name(doc.d, 1, "Kitchen");
    pl_fail_allocation_after(0);
    EXPECT_EQ(pl_set_list_name(doc.d, 1, "Bath"), KV_FAIL);
    // The old "Kitchen" is not kept: the field reads empty after the failed copy.
    EXPECT_STREQ(pl_list_name(*doc, 1), "");
    // -1 lets every allocation through again, so later tests are not affected.
    pl_fail_allocation_after(-1);
}

TEST_F(ListFixture, MovingTheListArrayDropsBuiltItems) {
    const int n = add_list_with(2);
    // An evaluated list: one item under the root, a cell text of its own.
    PLList* l = pl_list_ptr(doc.d, n);
    // Builds by hand the state of an evaluated list: one calloc'd item under the root, with cells
    // for slots 0..capacity and a text cell flagged as owned.
    auto* item = static_cast<PLItemNode*>(std::calloc(1, sizeof(PLItemNode)));
    item->element_kind = kPLKindPart;
    item->element_key = 5;
    item->parent = &l->root;
    item->cells =
        static_cast<PLCellValue*>(std::calloc(l->column_capacity + 1, sizeof(PLCellValue)));
    item->cells[1].text = strdup("shelf");
    item->cells[1].flags = kPLCellText | kPLCellOwned;
    // The item index is ordered by node address, which is enough for a single item.
    tree_insert(
        &l->item_index, &item->index_link,
        [](const TreeNode* a, const TreeNode* b, void*) { return a < b   ? -1
                                                                 : a > b ? 1
                                                                         : 0; },
        nullptr, nullptr);
    // The ring of changed items is circular: one item links to itself both ways.
    l->changed_ring = item;
    item->changed_next = item->changed_prev = item;
    l->items_built = 1;
    l->root.visible_rows = 1;

    const PLList* before = doc->parts_lists;
    while (doc->parts_lists == before) ASSERT_GT(pl_add_list(doc.d), 0);
    // The old pointer refers to the moved-from array, so the list is looked up again.
    l = pl_list_ptr(doc.d, n);
    // After the move the built items are gone: no index, no changed ring, no visible rows. The
    // root's own row count reads 1.
    EXPECT_EQ(l->items_built, 0);
    EXPECT_EQ(l->item_index, nullptr);
    EXPECT_EQ(l->changed_ring, nullptr);
    EXPECT_EQ(l->root.visible_rows, 0);
    EXPECT_EQ(l->root.own_rows, 1);
}

// ---- accessors ------------------------------------------------------------------------

TEST_F(ListFixture, GettersGiveTheirFailureValuesOutOfRange) {
    // Each case holds the getter's name, its result widened to double, and the value expected when
    // the indexes are out of range.
    add_list_with(2);
    struct Case {
        const char* name;
        double value;
        double failure;
    };
    const Document& d = *doc;
    // Only list 1, with two columns, exists. The pairs therefore try list 0, list 2, column 0 and
    // column 3, each out of range once.
    for (const auto& [n, c] : std::vector<std::pair<int, int>>{{0, 1}, {2, 1}, {1, 0}, {1, 3}}) {
        const bool bad_list = n != 1;
        // Ids fail with 0 and the other calls, setters included, with -2. Column texts fail with a
        // null pointer.
        const Case cases[] = {
            {"pl_column_id", double(pl_column_id(d, n, c)), 0},
            {"pl_column_flags", double(pl_column_flags(d, n, c, -1)), -2},
            {"pl_column_type", double(pl_column_type(d, n, c)), -2},
            {"pl_column_value_kind", double(pl_column_value_kind(d, n, c)), -2},
            {"pl_column_decimals", double(pl_column_decimals(d, n, c)), -2},
            {"pl_column_aggregate", double(pl_column_aggregate(d, n, c)), -2},
            {"pl_column_sort_order", double(pl_column_sort_order(d, n, c)), -2},
            {"pl_column_filter_flag", double(pl_column_filter_flag(d, n, c)), -2},
            {"pl_column_filter_low", pl_column_filter_low(d, n, c), -2.0},
            {"pl_column_filter_high", pl_column_filter_high(d, n, c), -2.0},
            {"pl_column_title_format", double(pl_column_title_format(d, n, c, -1)), -2},
            {"pl_column_title2_format", double(pl_column_title2_format(d, n, c, -1)), -2},
            {"pl_column_cell_format", double(pl_column_cell_format(d, n, c, -1)), -2},
            {"pl_column_extra_format", double(pl_column_extra_format(d, n, c, -1)), -2},
            {"pl_column_width", pl_column_width(d, n, c), -2.0},
            {"pl_set_column_width", double(pl_set_column_width(doc.d, n, c, 1)), -2},
            {"pl_set_column_type", double(pl_set_column_type(doc.d, n, c, 3, 1)), -2},
            {"pl_update_column_flags", double(pl_update_column_flags(doc.d, n, c, 0, 1)), -2},
        };
        for (const Case& t : cases) EXPECT_EQ(t.value, t.failure) << t.name << " " << n << "," << c;
        EXPECT_EQ(pl_column_title(d, n, c), nullptr);
        EXPECT_EQ(pl_column_title2(d, n, c), nullptr);
        EXPECT_EQ(pl_column_filter_text(d, n, c), nullptr);
        // The list-level calls are checked only when the list itself is bad. For list 1 with a bad
        // column they would return real values.
        if (!bad_list) continue;
        const Case list_cases[] = {
            {"pl_list_id", double(pl_list_id(d, n)), 0},
            {"pl_list_column_count", double(pl_list_column_count(d, n)), -2},
            {"pl_list_flags", double(pl_list_flags(d, n, -1)), -2},
            {"pl_list_head_format", double(pl_list_head_format(d, n, -1)), -2},
            {"pl_list_foot_format", double(pl_list_foot_format(d, n, -1)), -2},
            {"pl_list_text_pen", double(pl_list_text_pen(d, n)), -2},
            {"pl_list_frame_pen", double(pl_list_frame_pen(d, n)), -2},
            {"pl_list_row_line_pen", double(pl_list_row_line_pen(d, n)), -2},
            {"pl_list_totals_line_pen", double(pl_list_totals_line_pen(d, n)), -2},
            {"pl_list_font_height", pl_list_font_height(d, n), -2.0},
            {"pl_list_cell_padding", pl_list_cell_padding(d, n), -2.0},
            {"pl_list_has_layer_string", double(pl_list_has_layer_string(d, n)), -2},
            {"pl_list_has_aggregates", double(pl_list_has_aggregates(d, n)), -2},
            {"pl_list_text_pen_for_viewport", double(pl_list_text_pen_for_viewport(d, n, 0, 0)),
             -2},
            {"pl_list_font_height_for_viewport", pl_list_font_height_for_viewport(d, n, 0, 0),
             -2.0},
            {"pl_set_list_flags", double(pl_set_list_flags(doc.d, n, 1)), -2},
            {"pl_update_list_flags", double(pl_update_list_flags(doc.d, n, 0, 1)), -2},
            {"pl_set_list_font_name", double(pl_set_list_font_name(doc.d, n, "Arial")), -2},
        };
        for (const Case& t : list_cases) EXPECT_EQ(t.value, t.failure) << t.name << " " << n;
        // Out of range, the name gives a null pointer while the head and foot texts give empty
        // strings.
        EXPECT_EQ(pl_list_name(d, n), nullptr);
        EXPECT_STREQ(pl_list_head_text(d, n), "");
        EXPECT_STREQ(pl_list_foot_text(d, n), "");
        EXPECT_EQ(pl_list_layer_string(d, n), nullptr);
    }
}

TEST_F(ListFixture, SettersStoreWhatGettersRead) {
    const int n = add_list_with(1);
    const Document& d = *doc;
    EXPECT_STREQ(pl_list_name(d, n), "");
    EXPECT_EQ(pl_set_list_name(doc.d, n, "Kitchen"), 0);
    EXPECT_STREQ(pl_list_name(d, n), "Kitchen");
    // A null name is refused and the old name stays.
    EXPECT_EQ(pl_set_list_name(doc.d, n, nullptr), KV_BAD_ARG);
    EXPECT_STREQ(pl_list_name(d, n), "Kitchen");
    EXPECT_EQ(pl_set_list_name(doc.d, n, ""), 0);
    // Setting "" frees the stored text instead of keeping an empty copy. The getter still reads ""
    // for it.
    EXPECT_EQ(pl_list_ptr(d, n)->name, nullptr);  // an empty text stores none

    pl_set_list_head_text(doc.d, n, "Head");
    pl_set_list_foot_text(doc.d, n, "Foot");
    EXPECT_STREQ(pl_list_head_text(d, n), "Head");
    EXPECT_STREQ(pl_list_foot_text(d, n), "Foot");
    pl_set_list_text_pen(doc.d, n, 3);
    pl_set_list_frame_pen(doc.d, n, 4);
    pl_set_list_row_line_pen(doc.d, n, 5);
    pl_set_list_totals_line_pen(doc.d, n, 6);
    // The four pens are packed into one decimal number, one digit each, so a single check covers
    // all four: 3,4,5,6 gives 3456.
    EXPECT_EQ(pl_list_text_pen(d, n) * 1000 + pl_list_frame_pen(d, n) * 100 +
                  pl_list_row_line_pen(d, n) * 10 + pl_list_totals_line_pen(d, n),
              3456);
    pl_set_list_font_height(doc.d, n, 3.5);
    pl_set_list_cell_padding(doc.d, n, 0.75);
    EXPECT_DOUBLE_EQ(pl_list_font_height(d, n), 3.5);
    EXPECT_DOUBLE_EQ(pl_list_cell_padding(d, n), 0.75);

    pl_set_column_filter_text(doc.d, n, 1, "oak*");
    pl_set_column_title2(doc.d, n, 1, "mm");
    pl_set_column_filter_low(doc.d, n, 1, 1.5);
    pl_set_column_filter_high(doc.d, n, 1, 9.5);
    pl_set_column_filter_flag(doc.d, n, 1, 1);
    pl_set_column_extra_format(doc.d, n, 1, 0x55);
    pl_set_column_aggregate(doc.d, n, 1, 4);
    EXPECT_STREQ(pl_column_filter_text(d, n, 1), "oak*");
    EXPECT_STREQ(pl_column_title2(d, n, 1), "mm");
    // 1.5 + 9.5 = 11.0 checks both bounds at once.
    EXPECT_DOUBLE_EQ(pl_column_filter_low(d, n, 1) + pl_column_filter_high(d, n, 1), 11.0);
    EXPECT_EQ(pl_column_filter_flag(d, n, 1), 1);
    // 0x55 masked with 0xF leaves 5: getters that take a mask return only the masked bits.
    EXPECT_EQ(pl_column_extra_format(d, n, 1, 0xF), 5);
    // The aggregate set on column 1 makes the list report that it has aggregates.
    EXPECT_EQ(pl_list_has_aggregates(d, n), 1);

    // An equal text leaves the record as it is: the same allocation.
    pl_set_column_title(doc.d, n, 1, "Length");
    const char* stored = pl_column_title(d, n, 1);
    EXPECT_EQ(pl_set_column_title(doc.d, n, 1, "Length"), 0);
    EXPECT_EQ(pl_column_title(d, n, 1), stored);
    // Unlike the list name, a null column title is accepted and clears the title.
    EXPECT_EQ(pl_set_column_title(doc.d, n, 1, nullptr), 0);
    EXPECT_STREQ(pl_column_title(d, n, 1), "");
}

TEST_F(ListFixture, DecimalsFontNamesFormatsAndUpdates) {
    const int n = add_list_with(1);
    const Document& d = *doc;
    // The decimals are limited to -9..9 in both directions: a stored 12 reads as 9, and the setter
    // itself stores -20 as -9.
    pl_list_ptr(doc.d, n)->columns[1].decimals = 12;
    EXPECT_EQ(pl_column_decimals(d, n, 1), 9);
    EXPECT_EQ(pl_set_column_decimals(doc.d, n, 1, -20), 0);
    EXPECT_EQ(pl_list_ptr(d, n)->columns[1].decimals, -9);
    EXPECT_EQ(pl_column_decimals(d, n, 1), -9);

    // A font name of 31 characters fits. One of 32 fails with KV_FAIL and leaves the name empty
    // instead of keeping the old one.
    const std::string longest(31, 'x');
    EXPECT_EQ(pl_set_list_font_name(doc.d, n, longest.c_str()), 0);
    EXPECT_EQ(pl_list_font_name_for_viewport(d, n, 0, 0), longest);
    EXPECT_EQ(pl_set_list_font_name(doc.d, n, std::string(32, 'y').c_str()), KV_FAIL);
    EXPECT_STREQ(pl_list_ptr(d, n)->font_name, "");
    EXPECT_EQ(pl_set_list_font_name(doc.d, n, nullptr), KV_BAD_ARG);

    struct OffsetCase {
        int format;
        double offset;
    };
    // Each expected offset is the format's second-lowest byte as a signed number, halved. 0xFE11
    // gives -2/2 = -1.0, 0x8000 gives -128/2 = -64.0, 0x7F00 gives 127/2 = 63.5, and 0x10011,
    // whose second byte is zero, gives 0.0.
    for (const OffsetCase& t :
         {OffsetCase{0xFE11, -1.0}, OffsetCase{0x0311, 1.5}, OffsetCase{0x8000, -64.0},
          OffsetCase{0x7F00, 63.5}, OffsetCase{0x10011, 0.0}})
        EXPECT_DOUBLE_EQ(pl_format_height_offset(t.format), t.offset) << std::hex << t.format;

    // Updates: clear, then set without its top bit; the old word comes back.
    struct UpdateFn {
        int (*update)(Document*, int, int, int, int);
        int (*get)(const Document&, int, int, int);
    };
    const UpdateFn column_words[] = {
        {pl_update_column_flags, pl_column_flags},
        {pl_update_column_title_format, pl_column_title_format},
        {pl_update_column_title2_format, pl_column_title2_format},
        {pl_update_column_cell_format, pl_column_cell_format},
    };
    for (const UpdateFn& u : column_words) {
        u.update(doc.d, n, 1, -1, 0x0F0F);
        // 0x0F0F with 0x000F cleared is 0x0F00. Adding 0x30 (bit 31 is dropped) gives 0x0F30, and
        // the call returns the old 0x0F0F.
        EXPECT_EQ(u.update(doc.d, n, 1, 0x000F, static_cast<int>(0x80000030u)), 0x0F0F);
        EXPECT_EQ(u.get(d, n, 1, -1), 0x0F30);
        EXPECT_EQ(u.get(d, n, 1, 0x00F0), 0x0030);
    }
    int (*const list_updates[])(Document*, int, int, int) = {
        pl_update_list_flags, pl_update_list_head_format, pl_update_list_foot_format};
    int (*const list_gets[])(const Document&, int, int) = {pl_list_flags, pl_list_head_format,
                                                           pl_list_foot_format};
    for (int i = 0; i < 3; ++i) {
        list_updates[i](doc.d, n, -1, 0x1);
        // Only bit 31 is dropped: 0xC0000002 is stored as 0x40000002, and bit 30 stays.
        EXPECT_EQ(list_updates[i](doc.d, n, 0x1, static_cast<int>(0xC0000002u)), 0x1);
        EXPECT_EQ(list_gets[i](d, n, -1), 0x40000002);
    }
}

TEST_F(ListFixture, LayerStringsAreCopiedWhole) {
    const int n = add_list_with(0);
    EXPECT_EQ(pl_list_has_layer_string(*doc, n), 0);
    EXPECT_EQ(pl_set_list_layer_string(doc.d, n, nullptr), 0);
    EXPECT_EQ(pl_list_has_layer_string(*doc, n), 0);
    // 257 bytes with no terminator, read by length and not as a C string.
    char bytes[257];
    for (int i = 0; i < 257; ++i) bytes[i] = static_cast<char>(i & 1 ? '1' : '0');
    EXPECT_EQ(pl_set_list_layer_string(doc.d, n, bytes), 0);
    const char* s = pl_list_layer_string(*doc, n);
    ASSERT_NE(s, nullptr);
    // The first stored byte reads zero although '0' was passed. The next 256 bytes match the
    // input.
    EXPECT_EQ(s[0], '\0');
    EXPECT_EQ(std::memcmp(s + 1, bytes + 1, 256), 0);
    bytes[256] = 'x';
    pl_set_list_layer_string(doc.d, n, bytes);
    // A second set writes into the same buffer instead of allocating a new one.
    EXPECT_EQ(pl_list_layer_string(*doc, n), s);  // the same string, rewritten
    EXPECT_EQ(s[256], 'x');
}

// ---- column operations ------------------------------------------------------------------

TEST_F(ListFixture, DefaultsFollowTheValueKind) {
    const int n = add_list_with(1);
    // The unit decimals are set here, before the cases run.
    doc->unit_decimals = 2;  // a millimetre Document
    struct Case {
        int kind;
        int decimals;
        int align;
        double width;
    };
    const Case cases[] = {{0, 7, 0, 40.0}, {1, 0, 2, 15.0}, {2, 1, 2, 25.0}, {3, 2, 2, 25.0},
                          {4, 3, 2, 25.0}, {5, 3, 2, 25.0}, {6, 2, 2, 25.0}, {-1, 2, 2, 25.0}};
    for (const Case& t : cases) {
        // Each round starts from decimals 7 and cell format 0x101, so every case shows what its
        // defaults change. Kind 0 keeps the 7.
        pl_set_column_decimals(doc.d, n, 1, 7);
        pl_set_column_cell_format(doc.d, n, 1, 0x101);
        pl_set_column_value_kind(doc.d, n, 1, t.kind);
        pl_default_column_decimals(doc.d, n, 1);
        pl_default_column_alignment(doc.d, n, 1);
        pl_default_column_width(doc.d, n, 1);
        EXPECT_EQ(pl_column_decimals(*doc, n, 1), t.decimals) << t.kind;
        // The alignment default replaces only the low alignment value and keeps the 0x100 bit:
        // 0x101 with alignment 2 becomes 0x102.
        EXPECT_EQ(pl_column_cell_format(*doc, n, 1, -1), 0x100 | t.align) << t.kind;
        EXPECT_DOUBLE_EQ(pl_column_width(*doc, n, 1), t.width) << t.kind;
    }
}

TEST_F(ListFixture, PrimarySortMovesTheOthersAwayFromZero) {
    const int n = add_list_with(4);
    const int start[] = {1, 2, -3, 0};
    for (int c = 1; c <= 4; ++c) pl_set_column_sort_order(doc.d, n, c, start[c - 1]);
    // The new primary gets order 1 with the sign asked for, so -5 becomes -1. Each other non-zero
    // order moves one step away from zero: 1 to 2, 2 to 3, -3 to -4.
    EXPECT_EQ(pl_set_primary_sort(doc.d, n, 4, -5), 0);
    EXPECT_EQ(sort_orders(n), (std::vector<int>{2, 3, -4, -1}));

    int primary = 0;
    // The result is the asked column's direction if it is the primary column, else 0. The primary
    // column's index is written through the pointer.
    EXPECT_EQ(pl_primary_sort_direction(*doc, n, 4, &primary), -1);
    EXPECT_EQ(primary, 4);
    EXPECT_EQ(pl_primary_sort_direction(*doc, n, 1, &primary), 0);
    EXPECT_EQ(pl_primary_sort_direction(*doc, n, 5, &primary), KV_BAD_ARG);

    // Ties: the first column with the smallest non-zero order.
    pl_set_column_sort_order(doc.d, n, 2, -1);
    EXPECT_EQ(pl_primary_sort_direction(*doc, n, 2, nullptr), -1);
    EXPECT_EQ(pl_primary_sort_direction(*doc, n, 4, &primary), 0);
    EXPECT_EQ(primary, 2);

    // A row-number column and a zero direction are refused, changing nothing.
    pl_set_column_type(doc.d, n, 3, 50, 0);
    const std::vector<int> before = sort_orders(n);
    EXPECT_EQ(pl_set_primary_sort(doc.d, n, 3, 1), KV_NO_CALLBACK);
    EXPECT_EQ(pl_set_primary_sort(doc.d, n, 1, 0), KV_BAD_ARG);
    EXPECT_EQ(pl_set_primary_sort(doc.d, n, 9, 1), KV_BAD_ARG);
    EXPECT_EQ(sort_orders(n), before);

    // No column sorted: no primary column.
    for (int c = 1; c <= 4; ++c) pl_set_column_sort_order(doc.d, n, c, 0);
    // The 7 is overwritten with 0 when no column sorts at all.
    primary = 7;
    EXPECT_EQ(pl_primary_sort_direction(*doc, n, 1, &primary), 0);
    EXPECT_EQ(primary, 0);
}

TEST_F(ListFixture, MovingColumnsKeepsTitleGroupsWhole) {
    // Columns A | B C D (one group titled "Size") | E.
    const int n = add_list_with(5);
    pl_set_column_title(doc.d, n, 1, "A");
    pl_set_column_title(doc.d, n, 2, "Size");
    pl_update_column_flags(doc.d, n, 3, 0, 1);
    pl_update_column_flags(doc.d, n, 4, 0, 1);
    pl_set_column_title(doc.d, n, 5, "E");
    int first = 0, last = 0;
    pl_column_title_group(*doc, n, 3, &first, &last);
    // first * 10 + last packs the group bounds into one number: column 3 lies in the group 2..4. A
    // column out of range, such as 9, is reported as a group of itself.
    EXPECT_EQ(first * 10 + last, 24);
    pl_column_title_group(*doc, n, 9, &first, &last);
    EXPECT_EQ(first * 10 + last, 99);

    // The head of the group to the far right: the second column heads the
    // rest with the same title, the moved one stands alone.
    pl_move_column(doc.d, n, 2, 5);
    // Column id 3, the old second member, takes over the head's title and loses its flag bit. Id 4
    // stays its member, and the moved id 2 keeps "Size" alone.
    EXPECT_EQ(ids(n), (std::vector<int>{1, 3, 4, 5, 2}));
    EXPECT_EQ(titles(n), (std::vector<std::string>{"A", "Size", "", "E", "Size"}));
    EXPECT_EQ(group_bits(n), (std::vector<int>{0, 0, 1, 0, 0}));
    pl_column_title_group(*doc, n, 3, &first, &last);
    EXPECT_EQ(first * 10 + last, 23);

    // A column moved into the middle of a group splits it there.
    pl_move_column(doc.d, n, 1, 2);  // d = 3: inside the group 2..3
    // Moving a column into the group splits it there. The piece after the moved column gets its
    // own copy of the title "Size", and no column keeps the flag bit.
    EXPECT_EQ(ids(n), (std::vector<int>{3, 1, 4, 5, 2}));
    EXPECT_EQ(titles(n), (std::vector<std::string>{"Size", "A", "Size", "E", "Size"}));
    EXPECT_EQ(group_bits(n), (std::vector<int>{0, 0, 0, 0, 0}));

    // A member of a group moved to its head's place becomes the head.
    TestDocument other;
    const int m = pl_add_list(other.d);
    for (int c = 0; c < 3; ++c) pl_add_column(other.d, m);
    pl_set_column_title(other.d, m, 1, "Group");
    pl_update_column_flags(other.d, m, 2, 0, 1);
    pl_update_column_flags(other.d, m, 3, 0, 1);
    // The last member is moved to the head's place. It takes the title, and the old head becomes a
    // member with flag bit 1.
    pl_move_column(other.d, m, 3, 1);
    int bits[3], colids[3];
    for (int c = 1; c <= 3; ++c) {
        bits[c - 1] = pl_column_flags(*other, m, c, 1);
        colids[c - 1] = pl_column_id(*other, m, c);
    }
    EXPECT_EQ(std::vector<int>(colids, colids + 3), (std::vector<int>{3, 1, 2}));
    EXPECT_EQ(std::vector<int>(bits, bits + 3), (std::vector<int>{0, 1, 1}));
    EXPECT_STREQ(pl_column_title(*other, m, 1), "Group");

    // Bad indexes and a move onto itself change nothing.
    const std::vector<int> before = ids(n);
    pl_move_column(doc.d, n, 2, 2);
    pl_move_column(doc.d, n, 0, 2);
    pl_move_column(doc.d, n, 2, 6);
    pl_move_column(doc.d, 4, 1, 2);
    EXPECT_EQ(ids(n), before);
}

TEST_F(ListFixture, MovingAColumnMovesTheRootCells) {
    const int n = add_list_with(4);
    PLList* l = pl_list_ptr(doc.d, n);
    for (int c = 1; c <= 4; ++c) l->root.cells[c] = PLCellValue{kPLCellNumber, nullptr, c * 1.0};
    pl_move_column(doc.d, n, 1, 3);
    // The root cells follow their column: numbers 1,2,3 become 2,3,1, packed as 231. Column 4 is
    // outside the move.
    EXPECT_EQ(
        l->root.cells[1].number * 100 + l->root.cells[2].number * 10 + l->root.cells[3].number,
        231);
    EXPECT_EQ(l->root.cells[4].number, 4);
}

// ---- viewports and the remembered list ----------------------------------------------------

TEST_F(ListFixture, ViewportValuesFallBackToTheListAndTheScreenFont) {
    const int n = add_list_with(1);
    // Creates sheet 1 with viewport 1, so the viewport-level values can be set apart from the
    // list's own.
    doc_set_screen_font_name(doc.d, "Screen Sans");
    ASSERT_EQ(plot_create_sheet(doc.d, "", 0), 1);
    ASSERT_EQ(plot_append_viewport(doc.d, 1), 1);
    const Document& d = *doc;

    // The font name is looked up in order: the viewport's font, then the list's font, then the
    // Document's screen font. Even a list that does not exist gets the screen font.
    EXPECT_STREQ(pl_list_font_name_for_viewport(d, n, 1, 1), "Screen Sans");
    EXPECT_STREQ(pl_list_font_name_for_viewport(d, 9, 1, 1), "Screen Sans");
    pl_set_list_font_name(doc.d, n, "List Serif");
    EXPECT_STREQ(pl_list_font_name_for_viewport(d, n, 1, 1), "List Serif");
    plot_viewport_set_partslist_font(doc.d, 1, 1, "Viewport Mono");
    EXPECT_STREQ(pl_list_font_name_for_viewport(d, n, 1, 1), "Viewport Mono");
    // Viewport (0, 0) and viewport 1 of sheet 0 match no viewport, so the list's own font is used.
    EXPECT_STREQ(pl_list_font_name_for_viewport(d, n, 0, 0), "List Serif");
    EXPECT_STREQ(pl_list_font_name_for_viewport(d, n, 0, 1), "List Serif");

    pl_set_list_font_height(doc.d, n, 2.5);
    EXPECT_DOUBLE_EQ(pl_list_font_height_for_viewport(d, n, 1, 1), 2.5);  // viewport height 0
    // A viewport font height of 0 counts as unset. Once set, it overrides the list's 2.5.
    plot_viewport_ptr(doc.d, 1, 1)->asl_font_height = 4.0;
    EXPECT_DOUBLE_EQ(pl_list_font_height_for_viewport(d, n, 1, 1), 4.0);
    EXPECT_DOUBLE_EQ(pl_list_font_height_for_viewport(d, n, 0, 0), 2.5);

    pl_set_list_text_pen(doc.d, n, 7);
    EXPECT_EQ(pl_list_text_pen_for_viewport(d, n, 1, 1), 7);
    plot_viewport_set_partslist_text_pen(doc.d, 1, 1, 3);
    EXPECT_EQ(pl_list_text_pen_for_viewport(d, n, 1, 1), 3);
    // Sheet 2 does not exist, so the list's pen 7 is used.
    EXPECT_EQ(pl_list_text_pen_for_viewport(d, n, 2, 1), 7);
}

TEST_F(ListFixture, RememberedListAnswersBeforeItRemembers) {
    // The call first answers, then remembers: the answer is the index of the list whose id was
    // remembered before, or 1 when no list has it, and 0 when there are no lists. -1 only asks.
    EXPECT_EQ(pl_remembered_list(doc.d, -1), 0);  // no lists
    add_list_with(0);
    add_list_with(0);
    add_list_with(0);
    EXPECT_EQ(pl_remembered_list(doc.d, -1), 1);  // none matches
    EXPECT_EQ(pl_remembered_list(doc.d, 3), 1);   // answers, then remembers list 3
    EXPECT_EQ(pl_remembered_list(doc.d, -1), 3);
    // The list at index 3 now has id 30, so the id 3 remembered earlier matches no list.
    pl_set_list_id(doc.d, 3, 30);
    EXPECT_EQ(pl_remembered_list(doc.d, 9), 1);  // id 3 is gone; 9 is no list
    EXPECT_EQ(pl_remembered_list(doc.d, 3), 1);
    // Remembering list 3 again stores its new id 30, so the next question finds it at index 3.
    EXPECT_EQ(pl_remembered_list(doc.d, -1), 3);
}

// ---- freeing ------------------------------------------------------------------------------

TEST_F(ListFixture, ClearingTheDocumentFreesListsWithEverythingTheyOwn) {
    // Every list owns texts of every kind, plus a root cell with an owned string, so clearing the
    // Document has to free each of them.
    char bytes[257] = {};
    for (int n = 1; n <= 3; ++n) {
        add_list_with(9);
        pl_set_list_name(doc.d, n, "List");
        pl_set_list_head_text(doc.d, n, "Head");
        pl_set_list_foot_text(doc.d, n, "Foot");
        pl_set_list_layer_string(doc.d, n, bytes);
        for (int c = 1; c <= 9; ++c) {
            pl_set_column_title(doc.d, n, c, "Title");
            pl_set_column_title2(doc.d, n, c, "Second");
            pl_set_column_filter_text(doc.d, n, c, "Filter");
        }
        // A cell that owns its text.
        PLList* l = pl_list_ptr(doc.d, n);
        l->root.cells[2].text = strdup("total");
        l->root.cells[2].flags = kPLCellText | kPLCellOwned;
    }
    doc_clear(doc.d);  // AddressSanitizer reports whatever stays
    EXPECT_EQ(doc->parts_lists, nullptr);
    EXPECT_EQ(pl_list_count(*doc), 0);

    pl_add_list(doc.d);
    // Freeing the lists also resets the capacity and both id counters, so the next list gets id 1
    // again.
    pl_free_lists(doc.d);
    EXPECT_EQ(doc->parts_list_capacity, 0);
    EXPECT_EQ(doc->parts_list_id_counter, 0);
    EXPECT_EQ(doc->parts_list_column_id_counter, 0);
    EXPECT_EQ(pl_add_list(doc.d), 1);
    EXPECT_EQ(pl_list_id(*doc, 1), 1);
}

TEST(PartTreeIndex, ClearingFreesItsNodes) {
    PartTreeIndex index{};
    TreeNode* root = nullptr;
    for (int i = 0; i < 5; ++i) {
        // Each node has room for an int after the tree node and is ordered by its address.
        auto* node = static_cast<TreeNode*>(std::calloc(1, sizeof(TreeNode) + sizeof(int)));
        tree_insert(
            &root, node,
            [](const TreeNode* a, const TreeNode* b, void*) { return a < b   ? -1
                                                                     : a > b ? 1
                                                                             : 0; },
            nullptr, nullptr);
    }
    index.root = reinterpret_cast<PlTreeNode*>(root);
    index.count = 5;
    // Clearing frees the five nodes (the sanitizer reports any that stay) and resets the root and
    // the count.
    pl_clear_tree_index(&index);
    EXPECT_EQ(index.root, nullptr);
    EXPECT_EQ(index.count, 0);
}

}  // namespace KV_FILE_ID
