// Evaluation of parts lists: the incremental path against a fresh build
// over a small model, runs with their counts and sums, aggregates, rows and
// their walk, change handling, and the cells with their interned texts.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "foundation/grow_array.h"
#include "foundation/rb_tree.h"
#include "input/input_history.h"
#include "model/attribute_columns.h"
#include "model/change_notify.h"
#include "model/deletion.h"
#include "model/groups.h"
#include "model/layers.h"
#include "model/ngo_table.h"
#include "model/part_info_columns.h"
#include "model/part_kinds.h"
#include "model/part_slots.h"
#include "partslist/list_eval.h"
#include "test_document.h"
#include "tests/model/solid_fixture.h"

namespace KV_FILE_ID {
using namespace kvtest;

struct Col {
    int type;
    int sort_order;
    int aggregate = -1;  // -1: the type's default
};

// A started Document with parts made through the model API and lists over
// them.
struct EvalFixture : ::testing::Test {
    StartedDocument doc;
    int next_id = 100;

    int add_part(const char* name, const char* material, double weight, int group_key = 0,
                 const char* price = "") {
        Document* d = doc.d;
        const int p = add_solid(d, box_spec(600, 18, 400));
        if (doc_part_id(*d, p) == 0) doc_part_set_id(d, p, ++next_id);
        doc_part_set_name(d, p, name);
        std::string path = std::string("C:\\Lib\\") + material;
        doc_part_set_material(d, p, path.c_str(), 0);
        doc_part_set_weight(d, p, weight);
        doc_part_set_price_text(d, p, price);
        if (group_key) doc_part_set_group_key(d, p, group_key);
        return p;
    }
    int add_group(const char* name, int parent_key = 0) {
        const int g = doc_group_new_empty(doc.d);
        doc_group_set_name(doc.d, g, name);
        if (parent_key) doc_group_set_parent_key(doc.d, g, parent_key);
        return doc_group_key(*doc, g);
    }
    void part_changed(int p, uint32_t m1 = 0x200) {
        doc_part_update_and_notify(doc.d, p, m1, 0, 0, 0, 0, 0, 1);
    }
    int part_index(int key) { return doc_part_index_by_id(*doc, key); }

    int add_list(const std::vector<Col>& cols, int flags) {
        const int n = pl_add_list(doc.d);
        pl_set_list_flags(doc.d, n, flags);
        for (const Col& col : cols) {
            const int c = pl_add_column(doc.d, n);
            pl_set_column_type(doc.d, n, c, col.type, 1);
            pl_set_column_sort_order(doc.d, n, c, col.sort_order);
            if (col.aggregate >= 0) pl_set_column_aggregate(doc.d, n, c, col.aggregate);
        }
        return n;
    }

    // The text of a cell as the list shows it.
    std::string cell_text(int n, int c, PLItemNode* item) {
        PLCellValue v{};
        EXPECT_GE(pl_list_cell_value(doc.d, &v, n, c, item, 1, 0, 0), 0);
        char buffer[8];  // small: long numbers take the grown buffer
        pl_cell_text(doc.d, &v, n, c, buffer, sizeof buffer);
        std::string s = v.text ? v.text : "";
        pl_clear_cell(&v, nullptr);
        return s;
    }

    // Every row (the totals row last) as its cells joined by '|'; checks on
    // the way that rows, row numbers and the display walk agree.
    std::vector<std::string> rows(int n) {
        EXPECT_EQ(pl_evaluate_list(doc.d, n), 0);
        std::vector<std::string> out;
        const int count = pl_visible_row_count(*doc, n);
        PLItemNode* walk = count > 0 ? pl_item_at_row(doc.d, n, 1) : pl_list_root_item(doc.d, n);
        for (int r = 1; r <= count + 1; ++r) {
            PLItemNode* item = pl_item_at_row(doc.d, n, r);
            EXPECT_NE(item, nullptr) << r;
            if (!item) break;
            EXPECT_EQ(item, walk) << "row " << r;
            EXPECT_EQ(pl_item_row_number(item), r);
            walk = pl_next_row_item(item);
            std::string line;
            for (int c = 1; c <= pl_list_column_count(*doc, n); ++c) {
                if (c > 1) line += "|";
                line += cell_text(n, c, item);
            }
            out.push_back(line);
        }
        EXPECT_EQ(walk, nullptr);
        return out;
    }

    // The rows of list n built anew in list m, which has the same columns.
    std::vector<std::string> fresh_rows(int m) {
        PLList* l = pl_list_ptr(doc.d, m);
        pl_drop_items(l);
        l->items_built = 0;
        return rows(m);
    }
};

// ---- the incremental path against a fresh build ------------------------------------

const std::vector<Col> kOracleColumns = {
    {1, 0},       // count
    {49, 2},      // name, indented by depth
    {9, 3},       // material
    {35, -1, 1},  // weight: summed, the primary sort, descending
    {11, 0, 1},   // price: summed
};

struct OracleTest : EvalFixture, ::testing::WithParamInterface<int> {};

TEST_P(OracleTest, IncrementalRowsMatchAFreshBuildAfterEveryStep) {
    {
        const int flags = GetParam();
        const int g1 = add_group("Carcass");
        const int g2 = add_group("Front");
        const int g3 = add_group("Drawer", g2);
        const int side = add_part("Side", "Oak", 7, g1, "10");
        add_part("Side", "Oak", 7, g1, "10");
        const int shelf = add_part("Shelf", "Oak", 7, g1, "10");
        const int door = add_part("Door", "Pine", 5, g2, "20");
        const int front = add_part("Door", "Pine", 5, g3, "20");
        add_part("Back", "Beech", 2, 0, "abc");
        add_part("Bottom", "Oak", 4, g3);
        doc_grow_ngos(doc.d, 1);
        doc_ngo_count(doc.d, 1);
        doc_ngo_set_id(doc.d, 1, 9001);
        doc_attr_set_name(&doc->ngos.attributes, doc->ngos.capacity, 1, "Handle", 0);
        doc_attr_set_weight(&doc->ngos.attributes, doc->ngos.capacity, 1, 0.5, 0);

        const int n = add_list(kOracleColumns, flags);
        const int m = add_list(kOracleColumns, flags);
        const int side_key = doc_part_id(*doc, side);
        const int shelf_key = doc_part_id(*doc, shelf);
        const int door_key = doc_part_id(*doc, door);
        const int front_key = doc_part_id(*doc, front);

        struct Step {
            const char* name;
            std::function<void()> apply;
        };
        const Step steps[] = {
            {"build", [] {}},
            {"rename into a run",
             [&] {
                 const int p = part_index(shelf_key);
                 doc_part_set_name(doc.d, p, "Side");
                 part_changed(p);
             }},
            {"change a size",
             [&] {
                 const int p = part_index(door_key);
                 doc_part_set_weight(doc.d, p, 9);
                 part_changed(p);
             }},
            {"move to another group",
             [&] {
                 const int p = part_index(front_key);
                 doc_part_set_group_key(doc.d, p, g1);
                 part_changed(p, 0x100);
             }},
            {"change a run member",
             [&] {
                 PLItemNode* head = pl_run_head(pl_find_item(doc.d, n, 4, side_key));
                 ASSERT_NE(head, nullptr);
                 int member = 0;
                 for (int key : {side_key, side_key + 1, shelf_key}) {
                     PLItemNode* item = pl_find_item(doc.d, n, 4, key);
                     if (item && item != head) member = key;
                 }
                 ASSERT_NE(member, 0);
                 const int p = part_index(member);
                 doc_part_set_material(doc.d, p, "C:\\Lib\\Ash", 0);
                 part_changed(p);
                 doc_part_set_material(doc.d, p, "C:\\Lib\\Oak", 0);
                 part_changed(p);
             }},
            {"rename and move a group",
             [&] {
                 const int g = doc_group_index_by_key(*doc, g3);
                 doc_group_set_name(doc.d, g, "Box");
                 doc_group_changed(doc.d, g, 0, 0x20, 0, 0, 0);
                 doc_group_set_parent_key(doc.d, g, g1);
                 doc_group_changed(doc.d, g, 0, 0x2, 0, 0, 0);
             }},
            {"delete a run head",
             [&] {
                 PLItemNode* head = pl_run_head(pl_find_item(doc.d, n, 4, side_key));
                 ASSERT_NE(head, nullptr);
                 doc_part_delete(doc.d, part_index(pl_item_element(head, nullptr)), 0);
             }},
            {"delete a group",
             [&] {
                 IntList groups{};
                 array_int_append(doc_group_index_by_key(*doc, g3), &groups);
                 doc_groups_delete(doc.d, &groups);
                 array_free(&groups);
             }},
            {"add parts",
             [&] {
                 part_changed(add_part("Side", "Oak", 7, g1, "10"), 0x1);
                 part_changed(add_part("Plinth", "Pine", 3, g2), 0x1);
                 part_changed(add_part("Top", "Oak", 8), 0x1);
             }},
            {"hide a part's layer",
             [&] {
                 const int p = part_index(door_key);
                 doc_part_set_layer(doc.d, p, 5);
                 part_changed(p);
                 doc_layer_set_visible(doc.d, 5, 0);
                 doc_layer_parts_changed(doc.d, 5);
             }},
            {"show it again",
             [&] {
                 doc_layer_set_visible(doc.d, 5, 1);
                 doc_layer_parts_changed(doc.d, 5);
             }},
        };
        for (const Step& step : steps) {
            SCOPED_TRACE(step.name);
            step.apply();
            const std::vector<std::string> incremental = rows(n);
            const std::vector<std::string> fresh = fresh_rows(m);
            EXPECT_EQ(incremental, fresh);
            EXPECT_GT(incremental.size(), 3u);
        }
    }
}

// Flat lists and lists that show the groups as a tree.
INSTANTIATE_TEST_SUITE_P(Lists, OracleTest, ::testing::Values(0, 1));

// Every parent's child order as "parent: child child ...", a run head marked
// with its count ("*3") and its members with "+", parents by kind and key.
std::vector<std::string> child_orders(Document* d, int n) {
    std::vector<std::string> out;
    PLList* l = pl_list_ptr(d, n);
    std::vector<PLItemNode*> parents{&l->root};
    for (TreeNode* x = tree_first(l->item_index); x; x = tree_next(x))
        parents.push_back(reinterpret_cast<PLItemNode*>(x));  // the index link comes first
    for (PLItemNode* parent : parents) {
        std::string line =
            std::to_string(parent->element_kind) + "/" + std::to_string(parent->element_key) + ":";
        for (TreeNode* x = tree_first(parent->child_order); x; x = tree_next(x)) {
            const auto* child = reinterpret_cast<const PLItemNode*>(
                reinterpret_cast<const char*>(x) - offsetof(PLItemNode, child_link));
            line += " " + std::to_string(child->element_kind) + "/" +
                    std::to_string(child->element_key);
            if (child->run_id != 0)
                line += child->run_count > 0 ? "*" + std::to_string(child->run_count) : "+";
        }
        out.push_back(line);
    }
    return out;
}

// A list built at once (all items placed together) against the same list
// filled one part at a time (each part inserted among those placed). Equal
// parts come in an interleaved order, so the runs' heads and members show
// whether the equal items keep the order in which they came; texts differ
// only in case, numbers only in their written form, and numbers, texts and
// empty cells meet in one column.
TEST_F(EvalFixture, AListBuiltAtOnceMatchesOneFilledPartByPart) {
    const int g1 = add_group("Carcass");
    const int g2 = add_group("Front");
    const int g3 = add_group("Drawer", g2);
    add_group("Empty");
    const std::vector<Col> columns = {
        {1, 0}, {49, 2}, {3, 0}, {9, 3}, {35, -1, 1}, {11, 0, 1},
    };
    std::vector<int> filled, built;
    for (int flags : {0, 1}) {
        filled.push_back(add_list(columns, flags));
        built.push_back(add_list(columns, flags));
        ASSERT_EQ(pl_evaluate_list(doc.d, filled.back()), 0);  // built before the parts come
    }
    struct PartRow {
        const char* name;
        const char* material;
        double weight;
        int group;
        const char* price;
    };
    const PartRow parts[] = {
        {"Side", "Oak", 7, g1, "10"},    {"Shelf", "Oak", 7, g1, "10"},
        {"Side", "Oak", 7, g1, "10.00"}, {"side", "Oak", 7, g1, "10"},
        {"Shelf", "Oak", 7, g1, "10"},   {"Side", "oak", 7, g1, "10"},
        {"Side", "Oak", 7, g1, "10"},    {"Side", "Oak", 7, g1, "abc"},
        {"Side", "Oak", 7, g1, ""},      {"Side", "Oak", 7, g1, "abc"},
        {"Door", "Pine", 0.0, g2, "5"},  {"Door", "Pine", -0.0, g2, "5"},
        {"Door", "Pine", 0.0, g3, "5"},  {"Door", "Pine", 0.0, g3, "5"},
        {"Back", "Beech", 2, 0, "3"},    {"Back", "Beech", 2, 0, ""},
        {"Back", "Beech", 2, 0, "3"},    {"Back", "Beech", 2, 0, "-3"},
    };
    for (const PartRow& p : parts) {
        part_changed(add_part(p.name, p.material, p.weight, p.group, p.price), 0x1);
        for (int n : filled) ASSERT_EQ(pl_evaluate_list(doc.d, n), 0);
    }
    for (std::size_t i = 0; i < filled.size(); ++i) {
        SCOPED_TRACE(i == 0 ? "flat" : "tree");
        const std::vector<std::string> one_by_one = rows(filled[i]);
        EXPECT_EQ(one_by_one, fresh_rows(built[i]));
        EXPECT_EQ(child_orders(doc.d, filled[i]), child_orders(doc.d, built[i]));
        // The runs that must form: three "Side|Oak|10", two "Shelf", two
        // "Door" of weight 0 under Front (flat: four), two "Back|3".
        const std::vector<std::string> orders = child_orders(doc.d, built[i]);
        std::string all;
        for (const std::string& line : orders) all += line + "\n";
        EXPECT_NE(all.find("*3"), std::string::npos) << all;
        EXPECT_NE(all.find(i == 0 ? "*4" : "*2"), std::string::npos) << all;
    }
}

// Parts whose keys come out of order, one key twice: the first part with a
// key is listed and the later one is not, a flat list built at once shows
// each listed part's own values, as a tree list (which places its items
// another way) does.
TEST_F(EvalFixture, AFlatBuildListsEachKeyOnceWithItsOwnValues) {
    const struct {
        int id;
        const char* name;
        const char* price;
    } parts[] = {{300, "Side", "2"}, {200, "Top", "5"}, {300, "Back", "9"}, {100, "Side", "2"}};
    for (const auto& p : parts) {
        const int i = add_part(p.name, "Oak", 1, 0, p.price);
        doc_part_set_id(doc.d, i, p.id);
    }
    const std::vector<Col> columns = {{1, 0}, {3, 1}, {11, 0, 1}};
    const std::vector<std::string> expected = {"2|Side|4.00", "1|Top|5.00", "3||9.00"};
    EXPECT_EQ(rows(add_list(columns, 0)), expected);
    EXPECT_EQ(rows(add_list(columns, 1)), expected);
}

// Lists whose items the cells cannot tell apart: a column without a type
// cannot be evaluated, and comparing two items stops at it; a list of counts
// alone has no cell to compare. The tie-breaks decide the rest, and a list
// built at once places its items as the same list filled part by part does.
TEST_F(EvalFixture, ItemsTheCellsCannotTellApartFollowTheTieBreaks) {
    struct Case {
        const char* what;
        std::vector<Col> columns;
        int rows;
    };
    const Case cases[] = {
        {"no type", {{1, 0}, {3, 1}, {0, 0}}, 3},  // the two parts named "Side" share a row
        {"counts only", {{1, 0}}, 1},              // every part in one row
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const int filled = add_list(c.columns, 0);
        ASSERT_EQ(pl_evaluate_list(doc.d, filled), 0);
        std::vector<int> parts;
        for (const char* name : {"Side", "Shelf", "Side", "Back"}) {
            parts.push_back(add_part(name, "Oak", 1));
            part_changed(parts.back(), 0x1);
            ASSERT_EQ(pl_evaluate_list(doc.d, filled), 0);
        }
        const int built = add_list(c.columns, 0);
        ASSERT_EQ(pl_evaluate_list(doc.d, built), 0);
        EXPECT_EQ(pl_visible_row_count(*doc, built), c.rows);
        EXPECT_EQ(child_orders(doc.d, built), child_orders(doc.d, filled));
        for (auto p = parts.rbegin(); p != parts.rend(); ++p) {
            part_changed(*p, 0x800);
            doc_remove_last_part(doc.d);
        }
    }
}

// Columns added to an evaluated list widen the cells of items that live
// while they come (past the room the items were made with), and a moved
// column takes its cells along: the list then placed again shows what a
// list made with those columns shows, also after a deletion and when it is
// built anew over the widened items.
TEST_F(EvalFixture, ColumnsAddedToAnEvaluatedListWidenTheLivingItems) {
    std::vector<int> parts;
    for (int i = 0; i < 3; ++i) parts.push_back(add_part("Side", "Oak", 7, 0, "10"));
    parts.push_back(add_part("Top", "Pine", 3, 0, "5"));
    parts.push_back(add_part("Back", "Beech", 2, 0, "abc"));
    const int n = add_list({{1, 0}, {3, 1}}, 0);
    ASSERT_EQ(rows(n), (std::vector<std::string>{"1|Back", "3|Side", "1|Top", "5|"}));

    const std::vector<Col> added = {{9, 2}, {35, 0, 1}, {11, 0, 1}, {3, 0},
                                    {9, 0}, {35, 0, 3}, {11, 0, 4}};
    for (const Col& col : added) {
        const int c = pl_add_column(doc.d, n);
        ASSERT_GT(c, 0);
        pl_set_column_type(doc.d, n, c, col.type, 1);
        pl_set_column_sort_order(doc.d, n, c, col.sort_order);
        if (col.aggregate >= 0) pl_set_column_aggregate(doc.d, n, c, col.aggregate);
    }
    pl_move_column(doc.d, n, 1, pl_list_column_count(*doc, n));
    for (int p : parts) part_changed(p);
    const int m = add_list(
        {{3, 1}, {9, 2}, {35, 0, 1}, {11, 0, 1}, {3, 0}, {9, 0}, {35, 0, 3}, {11, 0, 4}, {1, 0}},
        0);
    const std::vector<std::string> widened = rows(n);
    EXPECT_EQ(widened, fresh_rows(m));
    ASSERT_EQ(widened.size(), 4u);
    EXPECT_EQ(widened[1], "Side|Oak|21.00|30.00|Side|Oak|7.00|10.00|3");

    doc_part_delete(doc.d, parts[0], 0);
    EXPECT_EQ(rows(n), fresh_rows(m));
    EXPECT_EQ(fresh_rows(n), fresh_rows(m));
}

// ---- values and runs ---------------------------------------------------------------

TEST_F(EvalFixture, EqualPartsShareARowWithTheirCountAndSums) {
    add_part("Side", "Oak", 7);
    add_part("Side", "Oak", 7);
    add_part("Top", "Oak", 1);
    const int n = add_list({{1, 0}, {3, 1}, {35, 0, 1}}, 0);
    EXPECT_EQ(rows(n), (std::vector<std::string>{"2|Side|14.00", "1|Top|1.00", "3||15.00"}));
}

TEST_F(EvalFixture, AggregatesOverAGroupCountEachRunOnce) {
    const int g = add_group("Cabinet");
    for (int i = 0; i < 3; ++i) add_part("Shelf", "Oak", 10, g);
    add_part("Door", "Oak", 20, g);
    const int avg = add_list({{49, 1}, {35, 0, 2}}, 1);
    EXPECT_EQ(rows(avg)[0], "Cabinet|15.00");

    // Minimum and maximum over children without numbers stay empty.
    const int none = add_group("Empty");
    add_part("Knob", "Steel", 0, none);
    const int mm = add_list({{49, 1}, {11, 0, 3}, {11, 0, 4}, {11, 0, 2}}, 1);
    std::vector<std::string> r = rows(mm);
    EXPECT_NE(std::find(r.begin(), r.end(), "Empty|||"), r.end());
}

TEST_F(EvalFixture, DeletingRunMembersShrinksAndDissolvesRuns) {
    std::vector<int> keys;
    for (int i = 0; i < 3; ++i) keys.push_back(doc_part_id(*doc, add_part("Side", "Oak", 1)));
    const int pair1 = doc_part_id(*doc, add_part("Top", "Oak", 1));
    add_part("Top", "Oak", 1);
    const int n = add_list({{1, 0}, {3, 1}}, 0);
    ASSERT_EQ(rows(n), (std::vector<std::string>{"3|Side", "2|Top", "5|"}));

    PLItemNode* head = pl_run_head(pl_find_item(doc.d, n, 4, keys[0]));
    int head_key = pl_item_element(head, nullptr);
    doc_part_delete(doc.d, part_index(head_key), 0);
    EXPECT_EQ(pl_evaluate_list(doc.d, n), 0);
    for (int key : keys) {
        if (key == head_key) continue;
        PLItemNode* rest = pl_find_item(doc.d, n, 4, key);
        ASSERT_NE(rest, nullptr);
        EXPECT_EQ(pl_run_count(rest), 2);
        EXPECT_NE(pl_run_head(rest), nullptr);
        EXPECT_NE(pl_run_head(rest), head);
    }
    doc_part_delete(doc.d, part_index(pair1), 0);
    EXPECT_EQ(rows(n), (std::vector<std::string>{"2|Side", "1|Top", "3|"}));
    for (int r = 1; r <= 2; ++r) {
        PLItemNode* item = pl_item_at_row(doc.d, n, r);
        EXPECT_EQ(item->run_id != 0, r == 1);
    }
}

TEST_F(EvalFixture, NumericTextsBecomeNumbersWithoutEnteringTheHistory) {
    add_part("A", "Oak", 1, 0, "12.5");
    add_part("B", "Oak", 1, 0, "abc");
    add_part("C", "Oak", 1, 0, "2*3");
    const int n = add_list({{3, 1}, {11, 0, 0}}, 0);
    pl_set_column_decimals(doc.d, n, 2, 3);
    const int history = input_history_count();
    EXPECT_EQ(rows(n), (std::vector<std::string>{"A|12.500", "B|abc", "C|6.000", "|"}));
    EXPECT_EQ(input_history_count(), history);
}

// Numeric cell texts are read exactly as the C library reads them, to the
// last bit, also in the short forms read without it.
TEST(CellTextNumbers, ReadToTheLastBit) {
    const char* const texts[] = {
        "12.50",
        "0.1",
        "-0",
        "-0.00",
        "+7.25",
        ".5",
        "5.",
        "0.000000000000001",
        "123456789012345",
        "1234567890123456",
        "3.14159265358979",
        "999999999999999.9",
        "9007199254740993",
        "-2.675",
        "1e3",
        " 42 ",
    };
    for (const char* text : texts) {
        SCOPED_TRACE(text);
        PLCellValue cell{};
        cell.flags = kPLCellText;
        cell.text = const_cast<char*>(text);
        ASSERT_EQ(pl_cell_text_to_number(nullptr, &cell), 0);
        const double expected = std::strtod(text, nullptr);
        EXPECT_EQ(std::memcmp(&cell.number, &expected, sizeof expected), 0)
            << cell.number << " != " << expected;
    }
}

// ---- rows ------------------------------------------------------------------------------

TEST_F(EvalFixture, RowsEndWithTheTotalsRowAndFollowTheTree) {
    const int outer = add_group("Outer");
    const int inner = add_group("Inner", outer);
    add_part("A", "Oak", 1, inner);
    add_part("B", "Oak", 1, outer);
    add_part("C", "Oak", 1);
    const int tree = add_list({{49, 1}}, 1);
    EXPECT_EQ(rows(tree), (std::vector<std::string>{"C", "Outer", "  B", "  Inner", "    A", ""}));
    const int count = pl_visible_row_count(*doc, tree);
    PLItemNode* root = pl_list_root_item(doc.d, tree);
    EXPECT_EQ(pl_item_at_row(doc.d, tree, count + 1), root);
    EXPECT_EQ(pl_item_at_row(doc.d, tree, count + 2), nullptr);
    EXPECT_EQ(pl_item_at_row(doc.d, tree, 0), nullptr);
    EXPECT_EQ(pl_item_row_number(root), count + 1);
    EXPECT_EQ(pl_item_depth(pl_item_at_row(doc.d, tree, 5)), 3);

    // A flat list holds no group items.
    const int flat = add_list({{49, 1}}, 0);
    EXPECT_EQ(rows(flat), (std::vector<std::string>{"A", "B", "C", ""}));
    for (int r = 1; r <= 3; ++r) {
        int kind = 0;
        pl_item_element(pl_item_at_row(doc.d, flat, r), &kind);
        EXPECT_EQ(kind, 4);
    }

    // A collapsed group adds one row, an expanded one 1 + its visible rows.
    PLItemNode* group = pl_find_item(doc.d, tree, 6, outer);
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->own_rows, 1 + group->visible_rows);
    EXPECT_EQ(group->visible_rows, 3);
    group->flags &= ~1;
    doc_group_changed(doc.d, doc_group_index_by_key(*doc, outer), 0, 0x20, 0, 0, 0);
    EXPECT_EQ(rows(tree), (std::vector<std::string>{"C", "Outer", ""}));
    EXPECT_EQ(group->own_rows, 1);
}

TEST_F(EvalFixture, TextsSortWithoutRegardToCaseButFormSeparateRuns) {
    for (const char* m : {"Pine", "oak", "beech", "Oak", "oak"}) add_part("Side", m, 1);
    const int n = add_list({{1, 0}, {9, 1}}, 0);
    const std::vector<std::string> r = rows(n);
    ASSERT_EQ(r.size(), 5u);
    EXPECT_EQ(r[0], "1|beech");
    EXPECT_TRUE((r[1] == "2|oak" && r[2] == "1|Oak") || (r[1] == "1|Oak" && r[2] == "2|oak"));
    EXPECT_EQ(r[3], "1|Pine");
    EXPECT_EQ(pl_compare_text_locale("Oak", "oak"), 0);
    EXPECT_EQ(pl_compare_text_locale("beech", "Oak"), -1);
}

// ---- changes ---------------------------------------------------------------------------

TEST_F(EvalFixture, AChangedHiddenPartWithoutItemRebuildsTheList) {
    const int hidden = add_part("Side", "Oak", 1);
    add_part("Top", "Oak", 1);
    doc_part_set_layer(doc.d, hidden, 7);
    doc_layer_set_visible(doc.d, 7, 0);
    const int n = add_list({{3, 1}}, 0);
    EXPECT_EQ(rows(n), (std::vector<std::string>{"Top", ""}));
    part_changed(hidden);
    EXPECT_EQ(pl_list_ptr(doc.d, n)->items_built, 0);
    EXPECT_EQ(rows(n), (std::vector<std::string>{"Top", ""}));
    EXPECT_EQ(pl_list_ptr(doc.d, n)->items_built, 1);

    // Removing an element frees its item (AddressSanitizer checks the rest).
    const int top = doc_part_id(*doc, 2);
    part_changed(2, 0x800);
    EXPECT_EQ(pl_find_item(doc.d, n, 4, top), nullptr);
    EXPECT_EQ(rows(n), (std::vector<std::string>{""}));
}

// A new part reaches the lists with its own kind, not with what an earlier
// part left in the reused slot: a hidden kind (33) in a slot that last held
// a board gets no item, and a board in a slot that last held a hidden part
// gets one.
TEST_F(EvalFixture, ANewPartIsListedByItsOwnEntry) {
    add_part("Side", "Oak", 1);
    const int n = add_list({{3, 1}}, 0);
    ASSERT_EQ(pl_evaluate_list(doc.d, n), 0);
    struct Case {
        int stale_type, new_type;
        bool listed;
    };
    for (const Case& c : {Case{1, kPartKindHidden33, false}, Case{kPartKindHidden33, 1, true}}) {
        SCOPED_TRACE(c.new_type);
        const int slot = add_part("Gone", "Oak", 1);
        doc_part_set_type(doc.d, slot, c.stale_type);
        doc_remove_last_part(doc.d);
        ASSERT_EQ(pl_evaluate_list(doc.d, n), 0);  // the items are built when the part comes
        const int count = doc_add_part_with_entry(doc.d, 1, c.new_type, 1, 8, 1, 6, 1, 12);
        ASSERT_EQ(count, slot);
        EXPECT_EQ(pl_find_item(doc.d, n, 4, doc_part_id(*doc, slot)) != nullptr, c.listed);
        doc_remove_last_part(doc.d);
    }
}

// ---- cells -----------------------------------------------------------------------------

TEST_F(EvalFixture, EqualTextsShareOneInternedCopy) {
    for (int i = 0; i < 1000; ++i) add_part(("P" + std::to_string(i)).c_str(), "Oak", 1);
    const int n = add_list({{3, 1}, {9, 2}}, 0);
    rows(n);
    PLList* l = pl_list_ptr(doc.d, n);
    const char* oak = nullptr;
    int cached = 0;
    for (int r = 1; r <= 1000; ++r) {
        const PLCellValue& cell = pl_item_at_row(doc.d, n, r)->cells[2];
        ASSERT_TRUE(cell.flags & kPLCellInterned);
        if (!oak) oak = cell.text;
        EXPECT_EQ(cell.text, oak);
        ++cached;
    }
    EXPECT_STREQ(oak, "Oak");
    EXPECT_EQ(pl_interned_uses(oak), cached);
    EXPECT_EQ(pl_interned_count(&l->interned), 1001);  // 1000 names and "Oak"
}

// Dropping a list's items lets go of every text their cells hold, whatever
// happened to the items since they were built: nothing, a part removed (its
// slot freed), a part added, columns added past the width the items were
// made with (their cells moved). A build afterwards lists what a new list
// of the same columns lists. The items are built twice before, so that the
// second build's items take the slots that the first one's left.
enum class SinceBuilt { kNothing, kPartRemoved, kPartAdded, kColumnsWidened };

struct DropTest : EvalFixture, ::testing::WithParamInterface<SinceBuilt> {};

TEST_P(DropTest, DroppingItemsReleasesEveryCachedText) {
    std::vector<int> parts;
    for (int i = 0; i < 40; ++i) {
        const std::string name = "Part " + std::to_string(i % 7);
        parts.push_back(
            add_part(name.c_str(), i % 2 ? "Oak" : "Pine", 1, 0, i % 3 ? "2.50" : "abc"));
    }
    std::vector<Col> columns = {{1, 0}, {3, 1}, {9, 2}, {11, 0, 1}};
    const int n = add_list(columns, 0);
    rows(n);
    PLList* l = pl_list_ptr(doc.d, n);
    ASSERT_GT(pl_interned_count(&l->interned), 0);
    pl_drop_items(l);
    l->items_built = 0;
    rows(n);
    switch (GetParam()) {
        case SinceBuilt::kNothing:
            break;
        case SinceBuilt::kPartRemoved:
            doc_part_delete(doc.d, parts[5], 0);
            break;
        case SinceBuilt::kPartAdded:
            part_changed(add_part("Extra", "Ash", 1, 0, "1"), 0x1);
            break;
        case SinceBuilt::kColumnsWidened:
            for (int k = 0; k < 12; ++k) {
                const Col col{k % 2 ? 3 : 9, 0};
                const int c = pl_add_column(doc.d, n);
                ASSERT_GT(c, 0);
                pl_set_column_type(doc.d, n, c, col.type, 1);
                pl_set_column_sort_order(doc.d, n, c, col.sort_order);
                columns.push_back(col);
            }
            break;
    }
    const std::vector<std::string> before = rows(n);
    pl_drop_items(l);
    l->items_built = 0;
    EXPECT_EQ(pl_interned_count(&l->interned), 0);
    EXPECT_EQ(rows(n), before);
    EXPECT_EQ(rows(add_list(columns, 0)), before);
}

INSTANTIATE_TEST_SUITE_P(Changes, DropTest,
                         ::testing::Values(SinceBuilt::kNothing, SinceBuilt::kPartRemoved,
                                           SinceBuilt::kPartAdded, SinceBuilt::kColumnsWidened));

// Texts of every length up to past two words, and texts that differ from
// them in one byte only (first, middle, last): each distinct text is one
// interned copy and forms its own run of the two parts that carry it.
TEST_F(EvalFixture, TextsThatDifferInOneByteStayApart) {
    std::set<std::string> texts;
    for (std::size_t length = 1; length <= 24; ++length) {
        const std::string base(length, 'a');
        texts.insert(base);
        for (std::size_t at : {std::size_t{0}, length / 2, length - 1}) {
            std::string other = base;
            other[at] = 'b';
            texts.insert(other);
        }
    }
    for (const std::string& t : texts) {
        add_part("Side", t.c_str(), 1);
        add_part("Side", t.c_str(), 1);
    }
    const int n = add_list({{1, 0}, {9, 1}}, 0);
    std::vector<std::string> expected;
    for (const std::string& t : texts) expected.push_back("2|" + t);
    std::vector<std::string> got = rows(n);
    ASSERT_FALSE(got.empty());
    got.pop_back();  // the totals row
    std::sort(got.begin(), got.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(got, expected);
    EXPECT_EQ(pl_interned_count(&pl_list_ptr(doc.d, n)->interned), static_cast<int>(texts.size()));
}

TEST_F(EvalFixture, NumbersFormatIntoGrownBuffersAndTextsStay) {
    PLCellValue cell{};
    cell.flags = kPLCellNumber;
    cell.number = 1234.5;
    char small[4];
    EXPECT_EQ(pl_format_number_cell(&cell, -1, small, sizeof small), 11);
    EXPECT_STREQ(cell.text, "1234.500000");
    EXPECT_TRUE(cell.flags & kPLCellOwned);
    pl_clear_cell(&cell, nullptr);

    PLCellValue none{};
    EXPECT_EQ(pl_format_number_cell(&none, 2, small, sizeof small), 1);
    EXPECT_STREQ(none.text, "0");

    add_part("A", "Oak", 1);
    const int n = add_list({{11, 1}}, 0);
    PLCellValue text{};
    text.flags = kPLCellText;
    text.text = const_cast<char*>("abc");
    char buffer[32];
    EXPECT_EQ(pl_cell_text(doc.d, &text, n, 1, buffer, sizeof buffer), 1);
    EXPECT_STREQ(text.text, "abc");
    text.text = const_cast<char*>("2.125");
    EXPECT_EQ(pl_cell_text(doc.d, &text, n, 1, buffer, sizeof buffer), 4);
    EXPECT_STREQ(text.text, "2.13");
}

}  // namespace KV_FILE_ID
