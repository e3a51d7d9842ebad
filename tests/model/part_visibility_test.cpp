// Part visibility (show all, hide, isolate) with their announcements, and the
// renumbering of persistent part ids with every stored reference.
#include <vector>

#include "drawing2d/sections.h"
#include "drawing2d/texts.h"
#include "model/change_notify.h"
#include "model/part_info_columns.h"
#include "model/part_visibility.h"
#include "model/relations.h"
#include "tests/model/model_fixture.h"
#include "tests/model/part_fixture.h"
#include "tests/model/relation_fixture.h"

namespace KV_FILE_ID {
using namespace kvtest;

// A free text in the top plane owned by the part of that id.
void add_text(Document* doc, int owner_id) {
    // The owner is stored as a part id, not a part number, so renumbering must rewrite it.
    text2d_create(doc, "", 1, 1, 0, owner_id, 0, 0, 0, 0, 1, 1, 0, 400, 0, 10, 0, "Arial");
}

// Tests on theDocument, where announcements reach the observers.
class PartVisibility : public ModelTest {
protected:
    TheDocumentGuard guard;
    ObserverLog log;
    Document* doc = &theDocument;

    // Mask 0x3FFF includes every mask these tests expect: 0x800, 0x1000 and 0x2000.
    void watch() { ASSERT_EQ(doc_observer_add(0x3FFF, 0, 0, 0, 0, &ObserverLog::record, &log), 0); }
    // (part, part mask) of every call.
    std::vector<std::pair<int, uint32_t>> calls() const {
        std::vector<std::pair<int, uint32_t>> out;
        for (const auto& c : log.calls)
            out.emplace_back(c.elements.empty() ? 0 : c.elements[0], c.masks[0]);
        return out;
    }
};

using Calls = std::vector<std::pair<int, uint32_t>>;

TEST_F(PartVisibility, IsolateHidesAndAnnouncesAllThenShowsTheList) {
    for (int i = 1; i <= 5; ++i) add_kind_part(doc, 12, i);
    watch();
    IntList keep = int_list({2, 4});
    doc_isolate_parts(doc, &keep);
    for (int p = 1; p <= 5; ++p)
        EXPECT_EQ(doc_part_is_hidden(*doc, p), p == 2 || p == 4 ? 0 : 1) << p;
    // Each part is announced once, from the last part down, including parts 2 and 4, which end up
    // shown.
    EXPECT_EQ(calls(), (Calls{{5, 0x2000}, {4, 0x2000}, {3, 0x2000}, {2, 0x2000}, {1, 0x2000}}));
    array_free(&keep);
}

TEST_F(PartVisibility, HidingARepeatedPartAnnouncesItTwice) {
    for (int i = 1; i <= 3; ++i) add_kind_part(doc, 12, i);
    watch();
    // Part 9 is above the count: it is skipped and not announced. The repeated 3 is announced each
    // time.
    IntList parts = int_list({3, 1, 3, 9});
    doc_hide_parts(doc, &parts);
    EXPECT_EQ(calls(), (Calls{{3, 0x2000}, {1, 0x2000}, {3, 0x2000}}));
    EXPECT_EQ(doc_part_is_hidden(*doc, 1), 1);
    EXPECT_EQ(doc_part_is_hidden(*doc, 2), 0);
    EXPECT_EQ(doc_part_is_hidden(*doc, 3), 1);
    array_free(&parts);
}

TEST_F(PartVisibility, ShowingAllPartsMakesTheHiddenColumn) {
    for (int i = 1; i <= 3; ++i) add_kind_part(doc, 12, i);
    // The hidden column is absent until the first show-all creates it. Every part is still
    // announced, last first.
    ASSERT_EQ(doc->part_info.hidden, nullptr);
    watch();
    doc_show_all_parts(doc);
    ASSERT_NE(doc->part_info.hidden, nullptr);
    EXPECT_EQ(calls(), (Calls{{3, 0x2000}, {2, 0x2000}, {1, 0x2000}}));
    IntList parts = int_list({1, 2, 3});
    doc_hide_parts(doc, &parts);
    doc_show_all_parts(doc);
    for (int p = 1; p <= 3; ++p) EXPECT_EQ(doc_part_is_hidden(*doc, p), 0);
    array_free(&parts);
}

TEST_F(PartVisibility, RenumberingRewritesEveryReference) {
    add_kind_part(doc, 12, 7);
    add_kind_part(doc, 12, 3);
    add_kind_part(doc, 12, 12);
    // Old ids 3, 7 and 12 sort to new ids 1, 2 and 3. Part 1 goes from 7 to 2, part 2 from 3 to 1,
    // and part 3 from 12 to 3.
    doc_set_part_id_max(doc, 12);
    const int s = section_add(doc, 12);
    section_add_part_ref(doc, s, 7);
    section_add_part_ref(doc, s, 0);
    // References to 0 and to 99, an id no part holds, both become 0 after renumbering.
    section_add_part_ref(doc, s, 99);
    section_add(doc, 0);
    add_text(doc, 5);  // no part has id 5
    add_text(doc, 3);
    add_text(doc, 0);
    // The 12 here is a part id, and the renumbering turns it into 3.
    text2d_point_add(doc, text2d_serial(*doc, 1), 1, 12, 0, 0, 1, nullptr);
    FoopRecord r = foop(5, 3, 7, 12);
    // A third part of 0 stays 0. The other id fields follow the 3 → 1, 7 → 2, 12 → 3 mapping.
    r.third_part = 0;
    add_foop(doc, r);
    watch();

    doc_renumber_part_ids(doc);

    EXPECT_EQ(doc_part_id(*doc, 1), 2);
    EXPECT_EQ(doc_part_id(*doc, 2), 1);
    EXPECT_EQ(doc_part_id(*doc, 3), 3);
    EXPECT_EQ(doc_part_id_max(*doc), 3);
    EXPECT_EQ(section_part_id(*doc, 1), 3);
    EXPECT_EQ(section_input_id(*doc, 1, 1), 2);
    EXPECT_EQ(section_input_id(*doc, 1, 2), 0);
    EXPECT_EQ(section_input_id(*doc, 1, 3), 0);
    EXPECT_EQ(section_part_id(*doc, 2), 0);
    EXPECT_EQ(text2d_owner_key(*doc, 1), 0);
    EXPECT_EQ(text2d_owner_key(*doc, 2), 1);
    EXPECT_EQ(text2d_owner_key(*doc, 3), 0);
    EXPECT_EQ(text2d_point_text(*doc, 1), 3);
    const FoopRecord& f = doc->foop_records[1];
    EXPECT_EQ(f.first_part, 1);
    EXPECT_EQ(f.second_part, 2);
    EXPECT_EQ(f.third_part, 0);
    EXPECT_EQ(f.owner_part, 3);
    // Parts whose id changed, from the last: 2048 before, 4096 after.
    EXPECT_EQ(calls(),
              (Calls{{3, 0x800}, {3, 0x1000}, {2, 0x800}, {2, 0x1000}, {1, 0x800}, {1, 0x1000}}));
}

TEST_F(PartVisibility, SharedOldIdsGoToTheLowestPartNumber) {
    add_kind_part(doc, 12, 9);
    add_kind_part(doc, 12, 4);
    add_kind_part(doc, 12, 9);
    add_text(doc, 9);
    PartIdRenumbering table;
    ASSERT_TRUE(doc_part_id_renumbering_build(*doc, &table));
    // new_ids is indexed by part number, with entry 0 unused. Old id 4 → 1. Old id 9 → 2 for part
    // 1, while part 3, sharing 9, gets 3.
    EXPECT_EQ(table.new_ids, (std::vector<int32_t>{0, 2, 1, 3}));
    doc_renumber_part_ids(doc);
    EXPECT_EQ(text2d_owner_key(*doc, 1), 2);
    EXPECT_EQ(doc_part_id(*doc, 3), 3);
}

// Ids that already ascend (in unsigned order) are taken in part order
// without sorting; the table must be the one the sorted rows give.
TEST_F(PartVisibility, RenumberingTableWhetherIdsAscendOrNot) {
    using Row = std::pair<int32_t, int32_t>;
    struct Case {
        std::vector<int> ids;
        std::vector<int32_t> new_ids;
        // Rows of (old id, new id) have one row per distinct old id, carrying the new id of the
        // first part with that id. New ids follow unsigned order, while rows are listed in signed
        // order: -3 sorts before 5 here.
        std::vector<Row> by_old_id;
    } cases[] = {
        {{4, 4, 9}, {0, 1, 2, 3}, {{4, 1}, {9, 3}}},
        {{5, -3}, {0, 1, 2}, {{-3, 2}, {5, 1}}},  // -3 is above 5 unsigned
        {{9, 4, 9}, {0, 2, 1, 3}, {{4, 1}, {9, 2}}},
        {{-3, 5}, {0, 2, 1}, {{-3, 2}, {5, 1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.ids));
        OwnedDocument d;
        for (int id : c.ids) add_kind_part(d.doc, 12, id);
        PartIdRenumbering table;
        ASSERT_TRUE(doc_part_id_renumbering_build(*d, &table));
        EXPECT_EQ(table.new_ids, c.new_ids);
        EXPECT_EQ(table.by_old_id, c.by_old_id);
    }
}

// Ids in part order become 1..n whether anything refers to them or not; a
// part linked to another follows it to its new id.
TEST_F(PartVisibility, AscendingIdsBecomePartNumbersAndLinksFollow) {
    struct Case {
        std::vector<int> ids;
        std::vector<int> linked;  // per part, 0 none
        std::vector<int> linked_after;
    } cases[] = {
        {{4, 4, 9}, {0, 0, 0}, {0, 0, 0}},
        {{5, -3}, {0, 0}, {0, 0}},
        {{4, 9, 20}, {0, 4, 0}, {0, 1, 0}},
        {{4, 9, 20}, {20, 0, 7}, {3, 0, 0}},  // no part has id 7
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.ids) + " linked " +
                     ::testing::PrintToString(c.linked));
        OwnedDocument d;
        for (int id : c.ids) add_kind_part(d.doc, 12, id);
        for (size_t k = 0; k < c.linked.size(); ++k) {
            if (c.linked[k] == 0) continue;
            // The setter answers 0 on success. The linked column may stay null when nothing is
            // linked, and is then read as 0.
            ASSERT_EQ(doc_part_set_linked_id(d.doc, static_cast<int>(k) + 1, c.linked[k]), 0);
        }
        doc_renumber_part_ids(d.doc);
        const int n = static_cast<int>(c.ids.size());
        EXPECT_EQ(doc_part_id_max(*d), n);
        for (int p = 1; p <= n; ++p) {
            EXPECT_EQ(doc_part_id(*d, p), p);
            const int32_t* linked = d->part_info.linked_id;
            // Links follow their target: 4 → 1 and 20 → 3. A link to 7, which no part holds,
            // becomes 0.
            EXPECT_EQ(linked ? linked[p] : 0, c.linked_after[static_cast<size_t>(p - 1)]) << p;
        }
    }
}

TEST_F(PartVisibility, PartsKeepingTheirIdsAreNotAnnounced) {
    add_kind_part(doc, 12, 1);
    add_kind_part(doc, 12, 5);
    watch();
    doc_renumber_part_ids(doc);
    // Part 1 already has id 1 and is not announced. Part 2 goes from 5 to 2.
    EXPECT_EQ(calls(), (Calls{{2, 0x800}, {2, 0x1000}}));
}

TEST_F(PartVisibility, NoPartsNoChange) {
    add_text(doc, 5);
    doc_set_part_id_max(doc, 8);
    // With no parts, neither the text owner nor the stored maximum id is touched.
    doc_renumber_part_ids(doc);
    EXPECT_EQ(text2d_owner_key(*doc, 1), 5);
    EXPECT_EQ(doc_part_id_max(*doc), 8);
}

}  // namespace KV_FILE_ID
