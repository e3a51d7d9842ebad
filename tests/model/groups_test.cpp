// Object groups: the forest of groups, its queries, creation, copying and
// deletion, and walks that must end on damaged (cyclic) parent keys.
#include <gtest/gtest.h>

#include "foundation/grow_array.h"
#include "model/attribute_columns.h"
#include "model/groups.h"
#include "model/part_assignments.h"
#include "model/part_table.h"
#include "model_fixture.h"
#include "part_fixture.h"

namespace KV_FILE_ID {
using namespace kvtest;

IntList make_list(std::initializer_list<int> values) {
    IntList l{};
    for (int v : values) array_int_append(v, &l);
    return l;
}

struct ListGuard {
    IntList l;
    explicit ListGuard(std::initializer_list<int> v) : l(make_list(v)) {}
    ~ListGuard() { array_free(&l); }
    ListGuard(const ListGuard&) = delete;
    ListGuard& operator=(const ListGuard&) = delete;
};

// A (parts 1, 2) and B (part 3) under C; G over C and D (part 4); part 5
// has no group.
class Groups : public ModelTest {
protected:
    int A = 0, B = 0, C = 0, D = 0, G = 0;
    void build_forest() {
        for (int i = 0; i < 5; ++i) add_part(d.doc, 1, 0, -1, 1, 0, 0, 0);
        const int ab[] = {0, 1, 2};
        const int b[] = {0, 3};
        const int dd[] = {0, 4};
        A = doc_group_new(d.doc, 2, ab);
        B = doc_group_new(d.doc, 1, b);
        C = doc_group_new_empty(d.doc);
        D = doc_group_new(d.doc, 1, dd);
        G = doc_group_new_empty(d.doc);
        doc_group_set_parent_key(d.doc, A, doc_group_key(*d, C));
        doc_group_set_parent_key(d.doc, B, doc_group_key(*d, C));
        doc_group_set_parent_key(d.doc, C, doc_group_key(*d, G));
        doc_group_set_parent_key(d.doc, D, doc_group_key(*d, G));
    }
    std::vector<int> covered(std::initializer_list<int> parts, bool top) {
        ListGuard p(parts);
        IntList out{};
        const int r = top ? doc_top_groups_covered_by_parts(*d, &out, &p.l)
                          : doc_groups_covered_by_parts(*d, &out, &p.l);
        EXPECT_EQ(r, 0);
        std::vector<int> v = list_values(out);
        std::sort(v.begin(), v.end());
        array_free(&out);
        return v;
    }
    int common(std::initializer_list<int> parts) {
        ListGuard p(parts);
        return doc_common_group_of_parts(*d, &p.l);
    }
};

TEST_F(Groups, TheFirstGroupGrowsTheTableAndTakesKeyOne) {
    EXPECT_EQ(doc_group_new_empty(d.doc), 1);
    EXPECT_EQ(doc_group_capacity(d.doc, -1), 10);
    EXPECT_EQ(doc_group_key(*d, 1), 1);
    EXPECT_EQ(doc_group_key_counter(*d), 1);
    EXPECT_EQ(doc_group_parent_key(*d, 1), 0);
    // Arrays of capacity + 4 items: the last one is usable.
    d->groups.groups[13].flags = 1;
    d->groups.own_coos[6 * 13 + 5] = 1.0;
}

TEST_F(Groups, AnglesAreKeptInOneTurnAndTextsFitTheirColumns) {
    const int g = doc_group_new_empty(d.doc);
    struct {
        double in, out;
    } angles[] = {{370, 10}, {-90, 270}, {360, 0}, {45, 45}};
    for (auto a : angles) {
        doc_group_set_number_value(d.doc, g, a.in);
        EXPECT_NEAR(doc_group_number_value(*d, g), a.out, 1e-9) << a.in;
    }
    const std::string long_text(300, 'x');
    doc_group_set_oft_text(d.doc, g, long_text.c_str());
    doc_group_set_origin_file(d.doc, g, long_text.c_str());
    EXPECT_EQ(std::string(doc_group_oft_text(*d, g)).size(), 31u);
    EXPECT_EQ(std::string(doc_group_origin_file(*d, g)).size(), 259u);
    // "é" is two bytes: cut before it, not through it.
    const std::string accented = std::string(30, 'a') + "\xC3\xA9";
    doc_group_set_lft_text(d.doc, g, accented.c_str());
    EXPECT_EQ(std::string(doc_group_lft_text(*d, g)), std::string(30, 'a'));
    // Texts made before a growth still take texts of the new groups.
    for (int i = 0; i < 25; ++i) doc_group_new_empty(d.doc);
    doc_group_set_oft_text(d.doc, 26, "late");
    EXPECT_STREQ(doc_group_oft_text(*d, 26), "late");
    EXPECT_EQ(doc_group_number_value(*d, 99), 0.0);
}

TEST_F(Groups, CoveredGroupsAndCommonGroup) {
    build_forest();
    EXPECT_EQ(covered({1, 2}, false), (std::vector<int>{A}));
    EXPECT_EQ(covered({1, 2, 3}, false), (std::vector<int>{A, B, C}));
    EXPECT_EQ(covered({1, 2, 3}, true), (std::vector<int>{C}));
    EXPECT_EQ(covered({1, 2, 3, 4}, true), (std::vector<int>{G}));
    EXPECT_EQ(common({1, 3}), C);
    EXPECT_EQ(common({1, 2}), A);
    EXPECT_EQ(common({1, 4}), G);
    EXPECT_EQ(common({2}), A);
    EXPECT_EQ(common({1, 5}), 0);
    EXPECT_EQ(common({5, 1}), 0);
}

TEST_F(Groups, MembersAndEnclosingChains) {
    build_forest();
    IntList out{};
    doc_group_collect_member_parts(d.doc, G, &out);
    EXPECT_EQ(list_values(out), (std::vector<int>{4, 1, 2, 3}));  // direct members first
    ListGuard parts({3, 5});
    out.count = 0;
    EXPECT_EQ(doc_collect_enclosing_groups(*d, &out, &parts.l), 0);
    EXPECT_EQ(list_values(out), (std::vector<int>{B, C, G}));
    array_free(&out);
    EXPECT_EQ(doc_part_group_index(*d, 3), B);
    EXPECT_EQ(doc_part_group_index(*d, 5), 0);
    EXPECT_EQ(doc_part_group_index(*d, 6), 0);
}

TEST_F(Groups, DeletingGroupsCompactsNumbersAndKeepsKeys) {
    for (int i = 0; i < 5; ++i) doc_group_new_empty(d.doc);
    ListGuard del({3, 1, 3});
    doc_groups_delete(d.doc, &del.l);
    ASSERT_EQ(doc_group_count(d.doc, -1), 3);
    EXPECT_EQ(doc_group_key(*d, 1), 2);
    EXPECT_EQ(doc_group_key(*d, 2), 4);
    EXPECT_EQ(doc_group_key(*d, 3), 5);
    EXPECT_EQ(doc_group_index_by_key(*d, 3), 0);
}

TEST_F(Groups, EmptyGroupsGoInPasses) {
    build_forest();
    // C's only content is A and B; once their parts drop out, A and B go in
    // the first pass, C in the second, G stays with D.
    for (int p = 1; p <= 3; ++p) doc_part_set_group_key(d.doc, p, 0);
    doc_groups_remove_empty(d.doc);
    ASSERT_EQ(doc_group_count(d.doc, -1), 2);
    EXPECT_EQ(doc_part_group_index(*d, 4), doc_group_index_by_key(*d, 4));
    EXPECT_NE(doc_group_index_by_key(*d, 5), 0);  // G
    EXPECT_EQ(doc_group_index_by_key(*d, 3), 0);  // C
}

TEST_F(Groups, CopiedPartsGetCopiedGroups) {
    for (int i = 0; i < 11; ++i) add_part(d.doc, 1, 0, -1, 1, 0, 0, 0);
    doc_group_new_empty(d.doc);  // key 1
    const int four[] = {0, 4};
    const int g = doc_group_new(d.doc, 1, four);  // key 2, part 4 only
    doc_group_set_number_value(d.doc, g, 30);
    doc_group_set_parent_key(d.doc, g, 1);
    // Parts 10 and 11 are the copies of 4 and 9.
    ListGuard parts({4, 9});
    ListGuard groups({g});
    IntList made{};
    doc_groups_copy_for_parts(d.doc, 10, &parts.l, &groups.l, &made);
    ASSERT_EQ(made.count, 1);
    const int copy = made.items[1];
    EXPECT_EQ(doc_group_key(*d, copy), 3);
    EXPECT_EQ(doc_group_number_value(*d, copy), 30.0);
    EXPECT_EQ(doc_part_group_key(*d, 10), 3);
    EXPECT_EQ(doc_part_group_key(*d, 11), 0);
    EXPECT_EQ(doc_group_parent_key(*d, copy), 0);  // its parent was not copied
    array_free(&made);
}

TEST_F(Groups, CyclicParentKeysEndEveryWalk) {
    build_forest();
    // G's parent becomes A: A -> C -> G -> A.
    doc_group_set_parent_key(d.doc, G, doc_group_key(*d, A));
    IntList out{};
    ListGuard parts({1, 3});
    EXPECT_EQ(doc_collect_enclosing_groups(*d, &out, &parts.l), 0);
    EXPECT_EQ(list_values(out), (std::vector<int>{A, B, C, G}));
    array_free(&out);
    common({1, 3});
    common({3, 4});
    covered({1, 2, 3, 4}, false);
    covered({1, 2, 3, 4}, true);
    doc_group_collect_member_parts(d.doc, C, &out);
    array_free(&out);
    doc_groups_remove_empty(d.doc);
    SUCCEED();
}

TEST_F(Groups, DisplayNameDropsMarkerSeparatorAndNoflat) {
    const int g = doc_group_new_empty(d.doc);
    doc_group_set_name(d.doc, g, "  Cab$inet NOFLAT_\xC2\xA7_rest ");
    EXPECT_STREQ(doc_group_display_name(*d, g), "Cabinet ");
    EXPECT_STREQ(doc_group_display_name(*d, 0), "");
}

}  // namespace KV_FILE_ID

namespace KV_FILE_ID {

TEST_F(Groups, HandlesKnobsAndNoflatPartsByName) {
    struct Case {
        const char* name;
        int handle_or_knob, noflat;
    } cases[] = {{"Door handle", 1, 0}, {"Tuergriff", 1, 0},     {"Knopf 3", 1, 0},
                 {"round knob", 1, 0},  {"Side (noflat)", 1, 1}, {"Shelf", 0, 0}};
    for (const Case& c : cases) {
        const int p = add_part(d.doc, 1, 0, -1, 1, 0, 0, 0);
        doc_part_set_name(d.doc, p, c.name);
        EXPECT_EQ(doc_part_is_handle_or_knob(*d, p), c.handle_or_knob) << c.name;
        EXPECT_EQ(doc_part_is_noflat(*d, p), c.noflat) << c.name;
    }
}

}  // namespace KV_FILE_ID

#include "geometry_builder.h"

namespace KV_FILE_ID {

TEST_F(Groups, BoxCentreOfMembersWithAndWithoutHandles) {
    build_square(d.doc, 0);   // x 0..1
    build_square(d.doc, 10);  // x 10..11: the handle
    doc_part_set_name(d.doc, 2, "Handle");
    const int parts[] = {0, 1, 2};
    const int g = doc_group_new(d.doc, 2, parts);
    double x, y, z;
    doc_group_box_centre(d.doc, g, &x, &y, &z, 0);
    EXPECT_DOUBLE_EQ(x, 5.5);
    EXPECT_DOUBLE_EQ(y, 0.5);
    doc_group_box_centre(d.doc, g, &x, &y, &z, 1);
    EXPECT_DOUBLE_EQ(x, 0.5);
}

}  // namespace KV_FILE_ID
