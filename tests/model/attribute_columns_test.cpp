// Attribute columns: sparse columns made on first need, resets, item copies
// by mode, bounded texts, the project item, persistent part ids and their
// announcements, trimmed names.
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "model/attribute_columns.h"
#include "model/part_info_columns.h"
#include "model/part_table.h"
#include "tests/model/model_fixture.h"
#include "tests/model/part_fixture.h"

namespace KV_FILE_ID {
using namespace kvtest;

using AttributeColumnsTest = ModelTest;

// Pointers of the 19 columns in record order, to tell which exist.
std::vector<const void*> columns_of(const AttributeColumns& c) {
    // A column missing from this list is never counted, so the expectations of 19 present columns
    // after a full resize check exactly these pointers; the order follows the record and does not
    // change the count.
    return {c.ids,
            c.group_keys,
            c.multiplier,
            c.weight,
            c.name,
            c.article_number,
            c.designation,
            c.price_text,
            c.dimension_text,
            c.custom_text1,
            c.custom_text2,
            c.custom_text3,
            c.custom_text4,
            c.custom_text5,
            c.custom_text6,
            c.position_number,
            c.construction_type,
            c.action_string,
            c.tags};
}

int present_count(const AttributeColumns& c) {
    int n = 0;
    // The comparison gives a bool that converts to 0 or 1, so each non-null column adds one.
    for (const void* p : columns_of(c)) n += p != nullptr;
    return n;
}

// A document whose part table says count parts and capacity room.
void set_parts(Document* doc, int count, int capacity) {
    // Only the table's sizes are written and no attribute column is made, so every getter and
    // setter below starts from a document whose columns are all null.
    doc->parts.count = count;
    doc->parts.capacity = capacity;
}

// Reading must not make columns: after thirteen text getters and three numeric ones on item 1,
// present_count still answers 0.
TEST_F(AttributeColumnsTest, ANewDocumentAnswersEmptyValuesAndHasNoColumn) {
    set_parts(d.doc, 1, 5);
    using Getter = const char* (*)(const Document&, int);
    for (Getter g :
         {doc_part_name, doc_part_article_number, doc_part_designation, doc_part_price_text,
          doc_part_dimension_text, doc_part_custom_text1, doc_part_custom_text2,
          doc_part_custom_text3, doc_part_custom_text4, doc_part_custom_text5,
          doc_part_custom_text6, doc_part_position_number, doc_part_construction_type}) {
        EXPECT_STREQ(g(*d, 1), "");
    }
    EXPECT_EQ(doc_part_weight(*d, 1), 0.0);
    EXPECT_EQ(doc_part_id(*d, 1), 0);
    EXPECT_EQ(doc_part_group_key(*d, 1), 0);
    EXPECT_EQ(present_count(d->part_attributes), 0);
}

// With capacity 10 the made column holds capacity + 2 = 12 items, indices 0 through 11; the loop
// reads every one, so AddressSanitizer reports a shorter allocation.
TEST_F(AttributeColumnsTest, ASetterMakesOnlyItsColumnWithCapacityPlusTwoZeroedItems) {
    set_parts(d.doc, 3, 10);
    EXPECT_EQ(doc_part_set_designation(d.doc, 3, "Door"), 0);
    EXPECT_EQ(present_count(d->part_attributes), 1);
    ASSERT_NE(d->part_attributes.designation, nullptr);
    // Items 0..11 exist (AddressSanitizer checks the room) and read empty.
    for (int i = 0; i <= 11; ++i) {
        if (i != 3) {
            EXPECT_STREQ(d->part_attributes.designation[i], "") << i;
        }
    }
    EXPECT_STREQ(doc_part_designation(*d, 3), "Door");
    // Above the capacity nothing is stored, still 0; no column appears.
    EXPECT_EQ(doc_part_set_article_number(d.doc, 11, "A-1"), 0);
    EXPECT_EQ(d->part_attributes.article_number, nullptr);
    // On a column that already exists, items 11 and 0 likewise answer 0 instead of an error.
    EXPECT_EQ(doc_part_set_designation(d.doc, 11, "x"), 0);
    EXPECT_EQ(doc_part_set_designation(d.doc, 0, "x"), 0);
    // Getters answer the empty value above the part count.
    EXPECT_STREQ(doc_part_designation(*d, 4), "");
}

TEST_F(AttributeColumnsTest, ResettingAnItemMakesTheKeyColumnsAndClearsOnlyPresentTexts) {
    AttributeColumns c{};
    // Before the reset only the name column exists in this four-item set.
    ASSERT_EQ(doc_attr_set_name(&c, 4, 2, "Shelf", 0), 0);
    // Resetting item 2 makes ids, group keys and multiplier and sets them to 0, 0 and 1.0; of the
    // texts only the present name is emptied, while weight and designation stay absent, which
    // gives the four present columns counted below.
    doc_attr_defaults(2, 4, &c);
    ASSERT_NE(c.ids, nullptr);
    ASSERT_NE(c.group_keys, nullptr);
    ASSERT_NE(c.multiplier, nullptr);
    EXPECT_EQ(c.ids[2], 0);
    EXPECT_EQ(c.group_keys[2], 0);
    EXPECT_EQ(c.multiplier[2], 1.0);
    EXPECT_STREQ(c.name[2], "");
    EXPECT_EQ(c.weight, nullptr);
    EXPECT_EQ(c.designation, nullptr);
    EXPECT_EQ(present_count(c), 4);
    // Freeing releases every column and leaves each pointer null, so the same set can be filled
    // again, as the resize test does.
    doc_attr_free(&c);
    EXPECT_EQ(present_count(c), 0);
}

TEST_F(AttributeColumnsTest, CopyModesDecideKeysAndPositionNumber) {
    struct Case {
        const char* what;
        int mode;
        bool source_multiplier;
        int want_id;
        const char* want_position;
        double want_multiplier;
    };
    // Source item 1 carries id 7, key 70, position P-src, name Source and, when asked, multiplier
    // 2.5; target item 3 carries id 9, key 90, P-tgt and multiplier 4.0. The multiplier always
    // comes from the source, and a source without that column yields 1.0, overwriting the target's
    // 4.0.
    const Case cases[] = {
        {"mode 0 copies everything", 0, true, 7, "P-src", 2.5},
        {"mode 1 keeps ids, key and position number", 1, true, 9, "P-tgt", 2.5},
        {"mode 1 from a set without multiplier", 1, false, 9, "P-tgt", 1.0},
        {"mode 2 keeps ids and key, copies the position number", 2, true, 9, "P-src", 2.5},
    };
    for (const Case& c : cases) {
        AttributeColumns src{}, tgt{};
        doc_attr_set_id(&src, 4, 1, 7);
        doc_attr_set_group_key(&src, 4, 1, 70);
        doc_attr_set_position_number(&src, 4, 1, "P-src", 0);
        doc_attr_set_name(&src, 4, 1, "Source", 0);
        if (c.source_multiplier) doc_attr_set_multiplier(&src, 4, 1, 2.5);
        doc_attr_set_id(&tgt, 4, 3, 9);
        doc_attr_set_group_key(&tgt, 4, 3, 90);
        doc_attr_set_position_number(&tgt, 4, 3, "P-tgt", 0);
        doc_attr_set_multiplier(&tgt, 4, 3, 4.0);

        // The leading 0 lets the copy make target columns that only the source has, which is why
        // the name column exists afterwards.
        doc_attr_copy_item(0, 6, &tgt, 3, &src, 1, c.mode);
        EXPECT_EQ(tgt.ids[3], c.want_id) << c.what;
        // Both sets store the key as ten times the id (70 and 90), so this checks that key and id
        // travel together under each mode.
        EXPECT_EQ(tgt.group_keys[3], c.want_id * 10) << c.what;
        EXPECT_STREQ(tgt.position_number[3], c.want_position) << c.what;
        EXPECT_EQ(tgt.multiplier[3], c.want_multiplier) << c.what;
        ASSERT_NE(tgt.name, nullptr) << c.what << ": made with no create 0";
        EXPECT_STREQ(tgt.name[3], "Source") << c.what;
        doc_attr_free(&src);
        doc_attr_free(&tgt);
    }
}

TEST_F(AttributeColumnsTest, CopyWithNoCreateLeavesMissingTargetColumnsMissing) {
    AttributeColumns src{}, tgt{};
    doc_attr_set_name(&src, 4, 1, "Source", 0);
    doc_attr_set_weight(&src, 4, 1, 3.0, 0);
    // With the leading 1 the copy makes nothing: the target had no columns and still has none,
    // although the source holds a name and a weight.
    doc_attr_copy_item(1, 0, &tgt, 2, &src, 1, 0);
    EXPECT_EQ(present_count(tgt), 0);
    // Copying within one set onto the same item changes nothing.
    doc_attr_copy_item(1, 0, &src, 1, &src, 1, 0);
    EXPECT_STREQ(src.name[1], "Source");
    doc_attr_free(&src);
}

TEST_F(AttributeColumnsTest, LongNamesAreCutAtAWholeCharacterAndTheCallersTextStays) {
    set_parts(d.doc, 1, 2);
    std::string name(300, 'a');
    const std::string before = name;
    // The 300-byte name keeps 255 bytes plus the terminator.
    ASSERT_EQ(doc_part_set_name(d.doc, 1, name.c_str()), 0);
    EXPECT_EQ(std::strlen(d->part_attributes.name[1]), 255u);
    // The setter writes only into the column; the caller's buffer stays untouched.
    EXPECT_EQ(name, before);
    // A two-byte character across byte 255 is left out whole.
    std::string umlauts = std::string(254, 'b') + "\xC3\xA4" + "c";
    doc_part_set_name(d.doc, 1, umlauts.c_str());
    // The character would fill bytes 254 and 255, but only bytes 0 to 254 fit, so it is dropped
    // whole, and the trailing c with it, rather than leaving half a sequence.
    EXPECT_EQ(std::string(d->part_attributes.name[1]), std::string(254, 'b'));
    // Every text column keeps its width: a 300-byte text in a 40-byte column.
    doc_part_set_price_text(d.doc, 1, name.c_str());
    // A width of 40 keeps 39 bytes and the terminator.
    EXPECT_EQ(std::strlen(doc_part_price_text(*d, 1)), 39u);
}

TEST_F(AttributeColumnsTest, ProjectSettersStoreOnlyItemOneInAColumnOfThreeItems) {
    // Only item 1 of the project set is stored: item 2 answers 0 yet makes no weight column.
    EXPECT_EQ(doc_project_set_weight(d.doc, 2, 5.0), 0);
    EXPECT_EQ(d->project_attributes.weight, nullptr);
    EXPECT_EQ(doc_project_set_weight(d.doc, 1, 5.0), 0);
    ASSERT_NE(d->project_attributes.weight, nullptr);
    EXPECT_EQ(d->project_attributes.weight[1], 5.0);
    // The column is made three items long, so item 2 can be read and is zero.
    EXPECT_EQ(d->project_attributes.weight[2], 0.0);  // item 2 exists, zero-filled
    EXPECT_EQ(doc_project_set_multiplier(d.doc, 1, 3.0), 0);
    EXPECT_EQ(d->project_attributes.multiplier[1], 3.0);
}

TEST_F(AttributeColumnsTest, IdsAreFoundByTheLowestPartAndZeroFindsNothing) {
    // Each added part gets the next index, 1 to 4, which the asserts pin so that the ids below
    // land on known parts.
    for (int k = 1; k <= 4; ++k) ASSERT_EQ(doc_add_part(d.doc, 0), k);
    doc_part_set_id(d.doc, 2, 40);
    doc_part_set_id(d.doc, 4, 40);
    // Parts 2 and 4 share id 40, and the lookup answers the lower index.
    EXPECT_EQ(doc_part_index_by_id(*d, 40), 2);
    // Id 0 is what parts without an id carry, so looking it up answers 0, the not-found value,
    // rather than part 1.
    EXPECT_EQ(doc_part_index_by_id(*d, 0), 0) << "parts 1 and 3 carry id 0";
    EXPECT_EQ(doc_part_index_by_id(*d, 41), 0);
    // Part 5 does not exist and part 0 is never valid; both setters answer -1 instead of 0.
    EXPECT_EQ(doc_part_set_id(d.doc, 5, 1), -1);
    EXPECT_EQ(doc_part_set_group_key(d.doc, 0, 1), -1);
    // The highest id is compared unsigned: -1 is above every other id.
    doc_part_set_id(d.doc, 3, -1);
    // Held as int but compared unsigned, -1 becomes the largest id and beats 40; the update
    // returns it, and doc_part_id_max then answers the same.
    EXPECT_EQ(doc_part_id_max_update(d.doc), -1);
    EXPECT_EQ(doc_part_id_max(*d), -1);
}

TEST_F(AttributeColumnsTest, ChangingAnIdAnnouncesRemovalThenAdditionAndTheSameIdNothing) {
    TheDocumentGuard guard;
    Document* doc = &theDocument;
    ASSERT_EQ(doc_add_part(doc, 0), 1);
    doc_part_set_id(doc, 1, 5);
    ObserverLog log;
    // The mask 0x1800 is the union of 0x800 and 0x1000, the two bits checked below, so the
    // observer hears both announcements of an id change.
    ASSERT_EQ(doc_observer_add(0x1800, 0, 0, 0, 0, ObserverLog::record, &log), 0);
    // Setting the id that part 1 already carries answers 0 and announces nothing.
    EXPECT_EQ(doc_part_change_id(doc, 1, 5), 0);
    EXPECT_TRUE(log.calls.empty());
    // A new id gives two calls in order: first 0x800, the removal of the old id, then 0x1000, the
    // addition, naming part 1.
    EXPECT_EQ(doc_part_change_id(doc, 1, 6), 0);
    ASSERT_EQ(log.calls.size(), 2u);
    EXPECT_EQ(log.calls[0].masks[0], 0x800u);
    EXPECT_EQ(log.calls[1].masks[0], 0x1000u);
    EXPECT_EQ(log.calls[1].elements, std::vector<int>{1});
    EXPECT_EQ(doc_part_id(*doc, 1), 6);
    // Part 2 does not exist, so the change answers -1.
    EXPECT_EQ(doc_part_change_id(doc, 2, 1), -1);
}

TEST_F(AttributeColumnsTest, NamesAreTrimmedCopiesInOneSharedBuffer) {
    set_parts(d.doc, 1, 3);
    // The group table is sized by hand, as set_parts does for parts, with no columns made.
    d->groups.count = 1;
    d->groups.capacity = 3;
    doc_part_set_name(d.doc, 1, "  Side panel \t");
    doc_group_set_name(d.doc, 1, " Cabinet ");
    // The getter hands back a trimmed copy, without the leading blanks and the trailing blank and
    // tab, held in a buffer of its own.
    const char* part_name = doc_part_name(*d, 1);
    EXPECT_STREQ(part_name, "Side panel");
    EXPECT_STREQ(doc_group_name(*d, 1), "Cabinet");
    // Group and part names share that buffer, so the next name call overwrites a text obtained
    // earlier; a caller that needs it longer must copy it first.
    EXPECT_STREQ(part_name, "Cabinet") << "the group name replaced the part name";
    // Trimming never touches the stored text.
    EXPECT_STREQ(d->part_attributes.name[1], "  Side panel \t") << "the column keeps the text";
}

TEST_F(AttributeColumnsTest, ResizingKeepsAbsentColumnsAbsentUnlessAllAreAsked) {
    AttributeColumns c{};
    doc_attr_set_designation(&c, 2, 1, "kept", 0);
    // With the flag 0 the present designation grows to 20 items and keeps its text; ids and group
    // keys are made as well, but no other column.
    doc_attr_resize_present(&c, 20, 0);
    EXPECT_EQ(present_count(c), 3);  // ids, group keys, designation
    EXPECT_STREQ(c.designation[1], "kept");
    // The flag 1 makes all 19 columns and still keeps the designation.
    doc_attr_resize_present(&c, 20, 1);
    EXPECT_EQ(present_count(c), 19);
    EXPECT_STREQ(c.designation[1], "kept");
    // Item 19 is readable, so a resize to 20 gives at least indices 0 through 19.
    EXPECT_STREQ(c.tags[19], "") << "made columns are zero-filled";
    doc_attr_free(&c);
    // After a free, doc_attr_resize_all makes every column at once.
    doc_attr_resize_all(&c, 4);
    EXPECT_EQ(present_count(c), 19);
    doc_attr_free(&c);
}

// ---- the column growers --------------------------------------------------------------------

// One grower and the column it grows: a missing column is made with n
// zeroed items, a grown one keeps what it held.
template <typename Columns>
struct Grower {
    // name labels failures through SCOPED_TRACE; column hands back the field as raw bytes and
    // item_bytes is one item's size, so check_growers can compare any element type bytewise.
    const char* name;
    int (*grow)(Columns*, int);
    void* (*column)(Columns&);
    size_t item_bytes;
};

template <typename Columns>
void check_growers(const std::vector<Grower<Columns>>& growers, void (*free_columns)(Columns*)) {
    for (const Grower<Columns>& g : growers) {
        SCOPED_TRACE(g.name);
        Columns c{};
        // Growing an absent column to 4 must make it and zero all four items.
        ASSERT_EQ(g.grow(&c, 4), 0);
        auto* bytes = static_cast<unsigned char*>(g.column(c));
        ASSERT_NE(bytes, nullptr);
        const std::vector<unsigned char> zeros(4 * g.item_bytes, 0);
        EXPECT_EQ(std::memcmp(bytes, zeros.data(), zeros.size()), 0) << "a new column is zeroed";
        // Item 1 gets a pattern that no zero-filled column has, so an item lost on growth is
        // caught.
        std::memset(bytes + g.item_bytes, 0x5A, g.item_bytes);
        ASSERT_EQ(g.grow(&c, 9), 0);
        // The pointer is fetched again, since growing from 4 to 9 may move the column.
        bytes = static_cast<unsigned char*>(g.column(c));
        const std::vector<unsigned char> kept(g.item_bytes, 0x5A);
        EXPECT_EQ(std::memcmp(bytes + g.item_bytes, kept.data(), kept.size()), 0)
            << "a grown column keeps its items";
        free_columns(&c);
    }
}

// The macro stringises fn for the trace label, pastes prefix and fn into the grower's name, and
// takes the item size from the field's pointee type through std::declval, so no object is needed.
#define KV_GROWER(Columns, prefix, fn, field)                                                      \
    Grower<Columns> {                                                                              \
#fn, prefix##fn,                                                                           \
            [](Columns & c) -> void* { return c.field; }, sizeof(*std::declval <Columns&>().field) \
    }

TEST(ColumnGrowers, EachAttributeGrowerMakesAndKeepsItsColumn) {
#define A(fn, field) KV_GROWER(AttributeColumns, doc_attr_grow_, fn, field)
    // Every one of the 19 attribute columns has a grower; the one named any_tags grows the tags
    // field, the only entry whose grower and field names differ.
    check_growers<AttributeColumns>(
        {A(ids, ids), A(group_keys, group_keys), A(multiplier, multiplier), A(weight, weight),
         A(name, name), A(article_number, article_number), A(designation, designation),
         A(price_text, price_text), A(dimension_text, dimension_text),
         A(custom_text1, custom_text1), A(custom_text2, custom_text2),
         A(custom_text3, custom_text3), A(custom_text4, custom_text4),
         A(custom_text5, custom_text5), A(custom_text6, custom_text6),
         A(position_number, position_number), A(construction_type, construction_type),
         A(action_string, action_string), A(any_tags, tags)},
        doc_attr_free);
#undef A
}

TEST(ColumnGrowers, EachPartInfoGrowerMakesAndKeepsItsColumn) {
// Each part info grower is named after its field, so one argument serves both.
#define I(field) KV_GROWER(PartInfoColumns, doc_info_grow_, field, field)
    check_growers<PartInfoColumns>({I(material),
                                    I(core_material),
                                    I(core_hatch),
                                    I(layer),
                                    I(coating_extra_length),
                                    I(extra_length),
                                    I(gamma),
                                    I(persistent_number),
                                    I(hidden),
                                    I(cabinet_number),
                                    I(new_material_id),
                                    I(fb1_id),
                                    I(fb2_id),
                                    I(history),
                                    I(attr2i3),
                                    I(attr2i4),
                                    I(workshop_flags),
                                    I(linked_id),
                                    I(persistent_id2),
                                    I(cam_depth),
                                    I(link_slot)},
                                   doc_info_free);
#undef I
}

#undef KV_GROWER

}  // namespace KV_FILE_ID
