// Relation records: classes, set collection, deletion of the records of
// deleted parts, duplication for copied parts; relation sets in selections
// and part numbers behind the workshop separator.
#include <cstring>
#include <string>
#include <vector>

#include "model/deletion.h"
#include "model/part_kinds.h"
#include "model/relation_sets.h"
#include "model/relations.h"
#include "tests/model/model_fixture.h"
#include "tests/model/relation_fixture.h"

namespace KV_FILE_ID {
using namespace kvtest;

using Relations = ModelTest;

// IntList storage is read from index 1, so the elements are items[1..count]. A list with no
// storage reads as empty.
std::vector<int> values(const IntList& l) {
    return l.items ? std::vector<int>(l.items + 1, l.items + 1 + l.count) : std::vector<int>{};
}

// A four-part set: boards A (id 1), B (id 2), C (id 3), owners 11..14.
void add_four_set(Document* doc) {
    // All seven parts are kind 12 and take part numbers 1..7 in this order. Because of that order,
    // the boards' part numbers equal their ids 1, 2 and 3.
    for (int id : {1, 2, 3, 11, 12, 13, 14}) add_kind_part(doc, 12, id);
    // Records hold persistent ids, not part numbers. Types 29 to 32 together make a four-part set,
    // one record per position, each with its own owner.
    add_foop(doc, foop(30, 2, 1, 11));  // position 0: B, A
    add_foop(doc, foop(31, 2, 1, 12));  // position 1: B, A
    add_foop(doc, foop(32, 1, 2, 13));  // position 2: A, B
    add_foop(doc, foop(29, 1, 3, 14));  // position 3: A, C
}

// Type 6 counts as a four-part set only when its record has sub_kind 2; with sub_kind 0 it is a
// plain set type. The other types are classed with no record at all.
TEST_F(Relations, ClassTests) {
    FoopRecord sub2{};
    sub2.sub_kind = 2;
    FoopRecord sub0{};
    EXPECT_TRUE(doc_foop_is_four_set_type(29, nullptr));
    EXPECT_TRUE(doc_foop_is_four_set_type(6, &sub2));
    EXPECT_FALSE(doc_foop_is_four_set_type(6, &sub0));
    EXPECT_TRUE(doc_foop_is_set_type(6, &sub0));
    EXPECT_TRUE(doc_foop_is_set_type(22, nullptr));
    EXPECT_FALSE(doc_foop_is_set_type(33, nullptr));
    EXPECT_TRUE(doc_foop_is_six_set_type(9));
    EXPECT_TRUE(doc_foop_is_six_set_type(45));
    EXPECT_FALSE(doc_foop_is_six_set_type(35));
    EXPECT_TRUE(doc_foop_is_pair_kind(-8, nullptr));
    EXPECT_TRUE(doc_foop_is_pair_kind(38, nullptr));
    EXPECT_FALSE(doc_foop_is_pair_kind(6, &sub0));
    // Type -1 marks a deleted record. The deletion and purge tests below check for this value.
    EXPECT_TRUE(doc_foop_is_deleted(-1));
    int position = 0;
    int flags[6] = {};
    // The flags array has one entry per position of a six-part set. Type 42 answers slot 1 at
    // position 2, and type 45 answers slot 2 at position 5.
    EXPECT_EQ(doc_foop_six_set_slot(42, &position, flags), 1);
    EXPECT_EQ(position, 2);
    EXPECT_EQ(doc_foop_six_set_slot(45, &position, flags), 2);
    EXPECT_EQ(position, 5);
}

TEST_F(Relations, FourPartSetIsCollectedForEachOwner) {
    add_four_set(d.doc);
    FoopSetBlock block{};
    // Asking from the position-2 owner (id 13) still gathers all four records. The call answers 0
    // here, while the pair collections below answer 1.
    EXPECT_EQ(doc_foop_collect_for_owner(*d, doc_part_index_by_id(*d, 13), &block), 0);
    EXPECT_EQ(block_records(block), (std::vector<int>{1, 2, 3, 4}));
    EXPECT_EQ(block_part_ids(block), (std::vector<int>{1, 2, 3}));
    // The parts area holds part numbers and the part-ids area holds ids. The owners area is
    // indexed by position, so entry 3 is the owner id 14 of the type-29 record.
    EXPECT_EQ(block.v[kFoopBlockParts], doc_part_index_by_id(*d, 1));
    EXPECT_EQ(block.v[kFoopBlockOwners + 3], 14);
}

TEST_F(Relations, DeletingATiedPartDeletesTheWholeFourPartSet) {
    add_four_set(d.doc);
    add_kind_part(d.doc, 12, 20);
    add_foop(d.doc, foop(5, 20, 3, 12));  // a pair on C, not part of the set
    // Part with id 3 (C) is deleted: all four records of its set go, and the
    // lone pair that ties C as well.
    const int c = doc_part_index_by_id(*d, 3);
    // The two arguments are the first and last part numbers of the deleted range, here the single
    // part C. Record 5 is not in the set but goes as well, because its second part is C.
    doc_foop_parts_deleted(d.doc, c, c);
    // Records are numbered from 1. Record 5 is the lone pair added above.
    for (int i = 1; i <= 5; ++i) EXPECT_EQ(d->foop_records[i].type, -1) << i;
}

TEST_F(Relations, KeepFlagAndUntouchedRecordsSurvive) {
    for (int id : {1, 2, 3, 4, 11, 12, 13}) add_kind_part(d.doc, 12, id);
    FoopRecord kept = foop(5, 1, 2, 11);
    kept.keep_flag = 1;
    add_foop(d.doc, kept);
    // This record goes because its second part is the deleted one, so either tied end counts.
    // Record 1 ties the same part but survives through its keep_flag.
    add_foop(d.doc, foop(5, 2, 1, 12));   // second tied part is the deleted one
    add_foop(d.doc, foop(5, 3, 4, 13));   // does not tie it
    doc_foop_parts_deleted(d.doc, 1, 1);  // part 1 has id 1
    EXPECT_EQ(d->foop_records[1].type, 5);
    EXPECT_EQ(d->foop_records[2].type, -1);
    EXPECT_EQ(d->foop_records[3].type, 5);
}

TEST_F(Relations, IncompleteFourPartSetIsLeftAlone) {
    for (int id : {1, 2, 3, 11, 12}) add_kind_part(d.doc, 12, id);
    add_foop(d.doc, foop(30, 2, 1, 11));
    add_foop(d.doc, foop(29, 1, 3, 12));
    // Parts 1..3 are all deleted, yet both records stay. Types 30 and 29 alone do not make a
    // complete four-part set.
    doc_foop_parts_deleted(d.doc, 1, 3);
    EXPECT_EQ(d->foop_records[1].type, 30);
    EXPECT_EQ(d->foop_records[2].type, 29);
}

TEST_F(Relations, ThreePartSetFollowsItsKey) {
    for (int id : {1, 2, 3, 4, 11, 12, 13}) add_kind_part(d.doc, 12, id);
    add_foop(d.doc, foop(21, 1, 2, 11));  // key (1, 2)
    add_foop(d.doc, foop(23, 5, 4, 13));  // first part 5: does not join
    add_foop(d.doc, foop(22, 3, 2, 12));  // second part 2 joins: key (3, 2)
    FoopSetBlock block{};
    // The arguments are the starting record and the record count. With no type-23 record joining,
    // the call answers 0 and leaves the part count at 0, even though records 1 and 3 were
    // gathered.
    EXPECT_EQ(doc_foop_collect_three_set(*d, 1, d->foop_count, &block), 0);
    EXPECT_EQ(block_records(block), (std::vector<int>{1, 3}));
    EXPECT_EQ(block.v[kFoopBlockPartCount], 0);

    // A type-23 record whose first part is the key's second completes the
    // set; the key is taken from each joining record in walk order, so the
    // last one (record 3) gives the parts: its second id, then its first.
    d->foop_records[2] = foop(23, 2, 4, 13);
    EXPECT_EQ(doc_foop_collect_three_set(*d, 1, d->foop_count, &block), 1);
    EXPECT_EQ(block_records(block), (std::vector<int>{1, 3, 2}));
    EXPECT_EQ(block_part_ids(block), (std::vector<int>{2, 3}));
    // Parts entry 1 is the part number of id 3, the first part of the last joining record.
    EXPECT_EQ(block.v[kFoopBlockParts + 1], doc_part_index_by_id(*d, 3));
}

TEST_F(Relations, SixPartSetIsCompleteByItsSizes) {
    for (int id : {1, 2, 3, 11, 12, 13}) add_kind_part(d.doc, 12, id);
    FoopRecord s = foop(33, 1, 2, 11);  // key 1, B 2
    add_foop(d.doc, s);
    add_foop(d.doc, foop(34, 1, 3, 12));  // key 1, C 3
    FoopSetBlock block{};
    // Double 83 zero: two positions complete the set.
    EXPECT_EQ(doc_foop_collect_six_set(*d, 1, d->foop_count, &block), 1);
    EXPECT_EQ(block_part_ids(block), (std::vector<int>{1, 2, 3}));
    // With double 83 and 86 set, one more position is wanted.
    d->foop_records[1].doubles[83] = 10.0;
    d->foop_records[1].doubles[86] = 5.0;
    // With doubles 83 and 86 set, the extra count rises to 2 and the set needs one more position.
    // The same collection then fails.
    EXPECT_EQ(doc_foop_six_set_extra_count(*d, &d->foop_records[1]), 2);
    EXPECT_EQ(doc_foop_collect_six_set(*d, 1, d->foop_count, &block), 0);
    // A failed collection leaves the block with no parts.
    EXPECT_EQ(block.v[kFoopBlockPartCount], 0);
    // By the class tests, type 42 fills position 2. Even so, the set is still not complete, and
    // the call keeps answering 0.
    add_foop(d.doc, foop(42, 3, 1, 13));  // D 3, key 1
    EXPECT_EQ(doc_foop_collect_six_set(*d, 1, d->foop_count, &block), 0);
    d->foop_records[1].doubles[90] = 0.0;
    // The extra flag is 0 once double 90 is 0.
    EXPECT_EQ(doc_foop_six_set_extra_flag(*d, &d->foop_records[1]), 0);
}

TEST_F(Relations, PairInExchangedOrderCollectsBoth) {
    for (int id : {1, 2, 11, 12, 13}) add_kind_part(d.doc, 12, id);
    add_foop(d.doc, foop(5, 1, 2, 11));
    add_foop(d.doc, foop(5, 1, 2, 13));  // same order, kind 0: no pair rule
    add_foop(d.doc, foop(5, 2, 1, 12));
    FoopSetBlock block{};
    // Records 1 and 3 tie ids 1 and 2 in exchanged order and are collected as a pair. Record 2 has
    // the same order as record 1 and stays out.
    EXPECT_EQ(doc_foop_collect_for_owner(*d, doc_part_index_by_id(*d, 11), &block), 1);
    EXPECT_EQ(block_records(block), (std::vector<int>{1, 3}));
    EXPECT_EQ(block_part_ids(block), (std::vector<int>{1, 2}));
}

TEST_F(Relations, PairKindsCollectUpToThreeAndSwap) {
    for (int id : {1, 2, 11, 12, 13, 14}) add_kind_part(d.doc, 12, id);
    add_foop(d.doc, foop(5, 1, 2, 11, 8));
    add_foop(d.doc, foop(5, 1, 2, 12, 0));
    FoopRecord swapped = foop(5, 2, 1, 13, 0);
    swapped.swap_flag = 1;
    add_foop(d.doc, swapped);
    add_foop(d.doc, foop(5, 1, 2, 14, 0));
    FoopSetBlock block{};
    // Record 1 is kind 8, a pair kind. It takes the swapped record 3 first and then record 2.
    // Record 4 would match like record 2 but is not taken, so the block holds three records.
    EXPECT_EQ(doc_foop_collect_for_owner(*d, doc_part_index_by_id(*d, 11), &block), 1);
    EXPECT_EQ(block_records(block), (std::vector<int>{1, 3, 2}));
    EXPECT_EQ(block.v[kFoopBlockOwners + 1], 13);
    // The owners area follows record order, giving 13 for record 3 and then 12 for record 2.
    EXPECT_EQ(block.v[kFoopBlockOwners + 2], 12);
}

TEST_F(Relations, TypeSixAndNineRecordsAreCollectedAsPairs) {
    for (int id : {1, 2, 11, 12}) add_kind_part(d.doc, 12, id);
    FoopRecord six = foop(6, 1, 2, 11);
    six.sub_kind = 2;
    add_foop(d.doc, six);
    add_foop(d.doc, foop(9, 2, 1, 12));
    FoopSetBlock block{};
    // The type-6 record with sub_kind 2 and the type-9 record, in exchanged order, form one pair.
    // Deleting part 1 then marks both records deleted.
    doc_foop_collect_for_owner(*d, doc_part_index_by_id(*d, 11), &block);
    EXPECT_EQ(block_records(block), (std::vector<int>{1, 2}));
    doc_foop_parts_deleted(d.doc, 1, 1);
    EXPECT_EQ(d->foop_records[1].type, -1);
    EXPECT_EQ(d->foop_records[2].type, -1);
}

TEST_F(Relations, FindForPart) {
    for (int id : {1, 2, 3, 11, 12}) add_kind_part(d.doc, 12, id);
    add_foop(d.doc, foop(-1, 3, 1, 11));  // deleted
    add_foop(d.doc, foop(5, 1, 2, 12));
    add_foop(d.doc, foop(5, 3, 2, 12, 24));
    // Flag 0 matches a part as a record's second part. Id 2 is the second part of record 2, so
    // record 2 is answered.
    EXPECT_EQ(doc_foop_find_for_part(*d, 2, 0), 2);
    EXPECT_EQ(doc_foop_find_for_part(*d, 1, 0), 0);
    // Flag 1 also matches the first part, so id 1 finds record 2. With flag 0 the same search
    // answers 0 for not found.
    EXPECT_EQ(doc_foop_find_for_part(*d, 1, 1), 2);
    EXPECT_EQ(doc_foop_find_for_part(*d, 3, 0), 3);  // kind 24 by its first part
    EXPECT_EQ(doc_foop_find_for_part(*d, 4, 1), 0);
}

TEST_F(Relations, DuplicatesMoveIdsToTheCopies) {
    // Boards 1, 2 (ids 1, 2), owner 3 (id 11); copies 4, 5, 6 (ids 21, 22, 31).
    for (int id : {1, 2, 11, 21, 22, 31}) add_kind_part(d.doc, 12, id);
    // The owner and first/second parts have copies. The third id 9 belongs to no copied part.
    FoopRecord r = foop(5, 1, 2, 11);
    r.third_part = 9;  // not copied: becomes 0
    r.doubles[5] = 1.5;
    add_foop(d.doc, r);
    FoopRecord lone = foop(5, 2, 0, 7);  // owner not copied, second 0 stays 0
    add_foop(d.doc, lone);
    // Blocks are used from index 1, one per set, and blocks[0] stays unused. Each block here names
    // a single record.
    FoopSetBlock blocks[3]{};
    blocks[1].v[kFoopBlockRecordCount] = 1;
    blocks[1].v[kFoopBlockRecords] = 1;
    blocks[2].v[kFoopBlockRecordCount] = 1;
    blocks[2].v[kFoopBlockRecords] = 2;
    // The lists pair up by position. A record id of the copied part at position k becomes the id
    // of the part at position k in copies, so 1 becomes 21, 2 becomes 22 and 11 becomes 31.
    IntList copied = int_list({1, 2, 3});
    IntList copies = int_list({4, 5, 6});
    // One record is appended per set, after the existing two. That makes record 3 the copy of set
    // 1 and record 4 the copy of set 2.
    ASSERT_EQ(doc_foop_duplicate_for_copies(d.doc, &copied, &copies, 2, blocks), 0);
    ASSERT_EQ(d->foop_count, 4);
    const FoopRecord& c = d->foop_records[3];
    EXPECT_EQ(c.owner_part, 31);
    EXPECT_EQ(c.first_part, 21);
    EXPECT_EQ(c.second_part, 22);
    EXPECT_EQ(c.third_part, 0);
    EXPECT_EQ(c.doubles[5], 1.5);
    // An owner id 7 with no copied part becomes 0. A second id of 0 is left at 0.
    const FoopRecord& l = d->foop_records[4];
    EXPECT_EQ(l.owner_part, 0);
    EXPECT_EQ(l.first_part, 22);
    EXPECT_EQ(l.second_part, 0);
    // Nothing for no sets.
    EXPECT_EQ(doc_foop_duplicate_for_copies(d.doc, &copied, &copies, 0, blocks), 0);
    EXPECT_EQ(d->foop_count, 4);
    array_free(&copied);
    array_free(&copies);
}

// ---- selections ----------------------------------------------------------------

TEST_F(Relations, BorePartsAloneAreDroppedOnlyWithRelations) {
    // Parts 1 and 2 are kind 41, part 3 is kind 42 and part 4 is a board.
    add_kind_part(d.doc, 41, 1);
    add_kind_part(d.doc, 41, 2);
    add_kind_part(d.doc, 42, 3);
    add_kind_part(d.doc, 12, 4);
    IntList only_bores = int_list({1, 2});
    doc_part_list_drop_bore_parts(*d, &only_bores);
    // The document has no relation records, so the list is left as it was.
    EXPECT_EQ(values(only_bores), (std::vector<int>{1, 2}));  // no records: kept
    // This record ties only id 4, yet its presence is enough: from now on the kind 41 and 42 parts
    // are dropped from any list.
    add_foop(d.doc, foop(5, 4, 0, 9));
    doc_part_list_drop_bore_parts(*d, &only_bores);
    EXPECT_TRUE(values(only_bores).empty());
    IntList mixed = int_list({1, 4, 3, 2});
    doc_part_list_drop_bore_parts(*d, &mixed);
    EXPECT_EQ(values(mixed), (std::vector<int>{4}));
    array_free(&only_bores);
    array_free(&mixed);
}

TEST_F(Relations, Kind33PartsAreDropped) {
    add_kind_part(d.doc, 33, 1);
    add_kind_part(d.doc, 12, 2);
    // Part 2 is a board, but the workshop flags value 8 makes it drop along with the kind-33 part.
    doc_part_set_workshop_flags(d.doc, 2, 8, 0);
    add_kind_part(d.doc, 12, 3);
    IntList all = int_list({1, 2});
    doc_part_list_drop_kind33_parts(*d, &all);
    EXPECT_TRUE(values(all).empty());
    IntList mixed = int_list({1, 3, 2});
    doc_part_list_drop_kind33_parts(*d, &mixed);
    // Only part 3 remains, and the kept part stays in its place in the list.
    EXPECT_EQ(values(mixed), (std::vector<int>{3}));
    array_free(&all);
    array_free(&mixed);
}

// Two boards (parts 1, 2) joined by a connector (part 3, the owner).
class ConnectedBoards : public Relations {
protected:
    // The boards get part numbers 1 and 2 and the connector part number 3. Their ids 101 to 103
    // appear only in the record.
    void SetUp() override {
        Relations::SetUp();
        add_kind_part(d.doc, 12, 101);
        add_kind_part(d.doc, 12, 102);
        add_kind_part(d.doc, 50, 103);
        add_foop(d.doc, foop(5, 101, 102, 103));
    }
    // The copy command's order: collect, keep covered, append.
    std::vector<int> extended(const std::vector<int>& selection) {
        IntList list = int_list(selection);
        doc_part_list_drop_bore_parts(*d, &list);
        FoopSetArray sets{};
        // Mode 4 collects through the listed part numbers.
        EXPECT_EQ(doc_related_groups_collect(*d, 4, &list, &sets, 0), 0);
        // Only sets whose tied parts are all in the list stay. That is why selecting board 2 alone
        // adds nothing.
        doc_related_groups_keep_covered(&list, &sets);
        // The owners of the remaining sets are appended after the selection, which is how part 3
        // comes in behind parts 1 and 2.
        doc_related_groups_append_parts(*d, &list, &sets);
        const std::vector<int> out = values(list);
        doc_related_groups_free(&sets);
        array_free(&list);
        return out;
    }
};

TEST_F(ConnectedBoards, BothBoardsTakeTheConnectorAlong) {
    EXPECT_EQ(extended({1, 2}), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(extended({2}), (std::vector<int>{2}));
}

TEST_F(ConnectedBoards, ARecordReachedFromBothBoardsIsCollectedOnce) {
    IntList list = int_list({1, 2});
    FoopSetArray sets{};
    // Both boards reach the same record, but it gives a single set.
    doc_related_groups_collect(*d, 4, &list, &sets, 0);
    EXPECT_EQ(sets.count, 1);
    // The same through the boards' faces (mode 3) and points (mode 1).
    doc_part_set_entry(d.doc, 1, 12, 1, 2, 1, 1, 0, 0);
    doc_part_set_entry(d.doc, 2, 12, 3, 4, 2, 2, 0, 0);
    doc_part_set_entry(d.doc, 3, 50, 5, 4, 3, 2, 0, 0);
    IntList points = int_list({1, 4});
    doc_related_groups_collect(*d, 1, &points, &sets, 0);
    EXPECT_EQ(sets.count, 1);
    doc_related_groups_free(&sets);
    array_free(&list);
    array_free(&points);
}

TEST_F(ConnectedBoards, RelatedPartAddSkipsUntiedAndRepeated) {
    add_kind_part(d.doc, 41, 104);
    add_kind_part(d.doc, 12, 105);
    IntList list{};
    // The following are skipped: part 0; the repeated 1; part 4, a kind-41 part with no record;
    // and board 5, which no record ties. Parts are added in call order.
    for (int p : {0, 1, 1, 4, 5, 2}) doc_related_part_add(*d, p, &list);
    EXPECT_EQ(values(list), (std::vector<int>{1, 2}));
    array_free(&list);
}

TEST_F(Relations, PartNumberFromWorkshopName) {
    for (int i = 0; i < 11; ++i) add_kind_part(d.doc, 12, i + 1);
    char text[64];
    std::strcpy(text, "Side_\xC2\xA7_12");
    // The text ends in 12, but only 11 parts exist, so the answer is -1 and the text is left
    // unchanged.
    EXPECT_EQ(doc_part_number_from_workshop_name(*d, text), -1);
    EXPECT_STREQ(text, "Side_\xC2\xA7_12");
    add_kind_part(d.doc, 12, 12);
    // On success the text is cut at the separator, leaving only the name in front of it.
    EXPECT_EQ(doc_part_number_from_workshop_name(*d, text), 12);
    EXPECT_STREQ(text, "Side");

    struct Case {
        const char* text;
        int expected;
    };
    // Zero, negative, non-numeric and overflowing numbers all answer -1. A text without the
    // separator answers -1 as well. Leading digits are read, so 3.9 gives 3. An empty name in
    // front of the separator is allowed.
    const Case cases[] = {
        {"Side 12", -1},
        {"Side_\xC2\xA7_0", -1},
        {"Side_\xC2\xA7_-3", -1},
        {"Side_\xC2\xA7_abc", -1},
        {"Side_\xC2\xA7_3.9", 3},
        {"_\xC2\xA7_1", 1},
        {"Side_\xC2\xA7_99999999999999", -1},
    };
    for (const Case& c : cases) {
        std::strcpy(text, c.text);
        EXPECT_EQ(doc_part_number_from_workshop_name(*d, text), c.expected) << c.text;
    }
    // The Document's own separator.
    doc_set_workshop_separator(d.doc, "#");
    std::strcpy(text, "Back#7");
    EXPECT_EQ(doc_part_number_from_workshop_name(*d, text), 7);
    EXPECT_STREQ(text, "Back");
}

}  // namespace KV_FILE_ID

// ---- purging, with the part deletion ------------------------------------------------

namespace KV_FILE_ID {

using RelationPurge = Relations;

std::vector<int> part_ids(const Document& doc) {
    std::vector<int> ids;
    // Parts are numbered from 1, and the ids come back in part order.
    for (int p = 1; p <= doc.parts.count; ++p) ids.push_back(doc_part_id(doc, p));
    return ids;
}

TEST_F(RelationPurge, PurgeDeletesEachOwnerOnceAndEmptiesTheSet) {
    add_four_set(d.doc);  // boards 1, 2, 3; owners 11..14
    const int c = doc_part_index_by_id(*d, 3);
    // Marking the records deleted leaves every part in place.
    doc_foop_parts_deleted(d.doc, c, c);
    // The purge removes each deleted record and deletes the owner parts 11..14 once each. Board C
    // (id 3) stays because only its records were marked.
    doc_foop_purge_deleted(d.doc);
    EXPECT_EQ(d->foop_count, 0);
    EXPECT_EQ(part_ids(*d), (std::vector<int>{1, 2, 3}));
}

TEST_F(RelationPurge, PartDeletionsTakeTheOwnersAlongButKeepKeptRecords) {
    add_four_set(d.doc);
    add_kind_part(d.doc, 12, 20);
    FoopRecord kept = foop(5, 3, 1, 20);
    kept.keep_flag = 1;
    add_foop(d.doc, kept);
    // Deleting one part sets the records deleted; the list deletion purges.
    doc_part_delete(d.doc, doc_part_index_by_id(*d, 3), 1);
    EXPECT_EQ(d->foop_count, 5);
    for (int i = 1; i <= 4; ++i) EXPECT_EQ(d->foop_records[i].type, -1) << i;
    IntList list = int_list({doc_part_index_by_id(*d, 2)});
    // The list deletion purges. Parts 2 and 3, and owners 11..14, are gone, and part 20 survives
    // as the kept record's owner.
    doc_part_list_delete(d.doc, &list, 0, 1, 1);
    EXPECT_EQ(part_ids(*d), (std::vector<int>{1, 20}));
    array_free(&list);

    ASSERT_EQ(d->foop_count, 1);
    // The survivor is renumbered to record 1.
    EXPECT_EQ(d->foop_records[1].owner_part, 20);
    EXPECT_EQ(d->foop_records[1].type, 5);
}

TEST_F(RelationPurge, AllDeletedRecordsEndWithCountZero) {
    for (int id : {1, 2, 11, 12}) add_kind_part(d.doc, 12, id);
    add_foop(d.doc, foop(-1, 1, 2, 11));
    add_foop(d.doc, foop(-1, 1, 2, 12));
    // No part has id 99. The purge still deletes owners 11 and 12 and empties the record list.
    add_foop(d.doc, foop(-1, 1, 2, 99));  // its owner is gone already
    doc_foop_purge_deleted(d.doc);
    EXPECT_EQ(d->foop_count, 0);
    EXPECT_EQ(part_ids(*d), (std::vector<int>{1, 2}));
}

}  // namespace KV_FILE_ID
