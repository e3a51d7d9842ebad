// Column types and data codes: the sorted table and its lookups, the
// defaults a column takes from its type, the value of every type for a
// part, a group and a non-geometric object, and the data-code captions.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "foundation/ui_texts.h"
#include "model/attribute_columns.h"
#include "model/groups.h"
#include "model/ngo_table.h"
#include "model/part_info_columns.h"
#include "partslist/column_types.h"
#include "partslist/list_defs.h"
#include "test_document.h"
#include "tests/model/solid_fixture.h"

namespace KV_FILE_ID {
using namespace kvtest;

// The UI language for one test.
struct UiLanguage {
    // Passing -1 reads the current language so that the destructor can restore it.
    int before = lang_current_id(-1);
    explicit UiLanguage(int id) { lang_current_id(id); }
    ~UiLanguage() { lang_current_id(before); }
};

TEST(ColumnTypes, TableIsSortedAndEveryRowHasACaption) {
    UiLanguage english(kLangEnglish);
    ASSERT_GT(pl_column_type_count(), 0);
    for (int i = 0; i < pl_column_type_count(); ++i) {
        const PLColumnType* row = pl_column_type_at(i);
        if (i > 0) {
            // The ids must be strictly ascending, so no type id appears twice.
            EXPECT_LT(pl_column_type_at(i - 1)->type_id, row->type_id);
        }
        // A lookup by id returns the very row found by index.
        EXPECT_EQ(pl_column_type_row(row->type_id), row);
        EXPECT_STRNE(pl_column_type_caption(row->type_id), "") << row->type_id;
        // At start-up no row holds an object. ValueSlotsByKind relies on this when it releases the
        // rows.
        EXPECT_EQ(row->held_object, nullptr);
    }
    // The index equal to the count is past the end and gives null.
    EXPECT_EQ(pl_column_type_at(pl_column_type_count()), nullptr);
    // For an id without a row, the caption lookup gives null and every numeric default gives -1.
    for (int missing : {0, 6, 48, 51, 777, 4006, -1}) {
        EXPECT_EQ(pl_column_type_row(missing), nullptr) << missing;
        EXPECT_EQ(pl_column_type_caption(missing), nullptr);
        EXPECT_EQ(pl_column_type_decimals(missing), -1);
        EXPECT_EQ(pl_column_type_value_kind(missing), -1);
        EXPECT_EQ(pl_column_type_aggregate(missing), -1);
        EXPECT_EQ(pl_column_type_cacheable(missing), -1);
    }
}

TEST(ColumnTypes, TheDefaultListsTypesHaveCaptionsAndDefaults) {
    UiLanguage english(kLangEnglish);
    struct Case {
        int type;
        const char* caption;
        int kind, decimals, aggregate, cacheable;
    };
    // Each case lists caption, value kind, decimals, aggregate and cacheable, in the order the
    // loop checks them.
    const Case cases[] = {
        {1, "Count", 1, 0, 1, 0},
        {49, "Name", 0, 0, 0, 0},
        {45, "Construction type", 0, 0, 0, 1},
        {46, "Position", 0, 0, 0, 1},
        {4005, "Length", 2, 1, 0, 1},
        {5005, "Width", 2, 1, 0, 1},
        {6005, "Thickness", 2, 1, 0, 1},
        {9, "Material", 0, 0, 0, 1},
        {11, "Per pc.", 6, 2, 1, 1},
        {50, "Position", 1, 0, 0, 0},
        {35, "Weight", 6, 2, 1, 1},
        {13, "Attri. SL13", 0, 0, 0, 1},  // German only: the fallback shows
    };
    for (const Case& t : cases) {
        EXPECT_STREQ(pl_column_type_caption(t.type), t.caption) << t.type;
        EXPECT_EQ(pl_column_type_value_kind(t.type), t.kind) << t.type;
        EXPECT_EQ(pl_column_type_decimals(t.type), t.decimals) << t.type;
        EXPECT_EQ(pl_column_type_aggregate(t.type), t.aggregate) << t.type;
        EXPECT_EQ(pl_column_type_cacheable(t.type), t.cacheable) << t.type;
    }
    UiLanguage german(kLangGerman);
    // Under German the same id yields the German caption.
    EXPECT_STREQ(pl_column_type_caption(4005), "L\xC3\xA4nge");
    EXPECT_STREQ(pl_column_type_caption(3), "Name");  // no German text: English
}

TEST(ColumnTypes, ColumnsTakeTheirTypesDefaults) {
    UiLanguage english(kLangEnglish);
    TestDocument doc;
    // A new list with one column, addressed below as column 1.
    const int n = pl_add_list(doc.d);
    pl_add_column(doc.d, n);
    // The decimals are set to 4 before the type changes. Setting the type with defaults (last
    // argument 1) replaces them with the type's 0.
    pl_set_column_decimals(doc.d, n, 1, 4);
    // A successful type change returns 0.
    EXPECT_EQ(pl_set_column_type(doc.d, n, 1, 3, 1), 0);
    EXPECT_EQ(pl_column_type(*doc, n, 1), 3);
    EXPECT_STREQ(pl_column_title(*doc, n, 1), "Name");
    EXPECT_EQ(pl_column_value_kind(*doc, n, 1), 0);
    EXPECT_EQ(pl_column_decimals(*doc, n, 1), 0);

    // Type 11 brings kind 6, 2 decimals and aggregate 1, all taken from its row.
    pl_set_column_type(doc.d, n, 1, 11, 1);
    EXPECT_STREQ(pl_column_title(*doc, n, 1), "Per pc.");
    EXPECT_EQ(pl_column_value_kind(*doc, n, 1), 6);
    EXPECT_EQ(pl_column_decimals(*doc, n, 1), 2);
    EXPECT_EQ(pl_column_aggregate(*doc, n, 1), 1);

    // Without defaults only the type changes.
    pl_set_column_type(doc.d, n, 1, 4005, 0);
    EXPECT_STREQ(pl_column_title(*doc, n, 1), "Per pc.");
    EXPECT_EQ(pl_column_value_kind(*doc, n, 1), 6);

    // A type without a row: no title, every default -1.
    pl_set_column_type(doc.d, n, 1, 777, 1);
    // The title becomes an empty string, not null.
    EXPECT_STREQ(pl_column_title(*doc, n, 1), "");
    EXPECT_EQ(pl_column_decimals(*doc, n, 1), -1);
    EXPECT_EQ(pl_column_value_kind(*doc, n, 1), -1);
    EXPECT_EQ(pl_column_aggregate(*doc, n, 1), -1);

    // A column inside a title group keeps its title.
    pl_set_column_title(doc.d, n, 1, "Mine");
    pl_update_column_flags(doc.d, n, 1, 0, 1);
    // Neither a type without a row nor type 2 replaces the title of a column in a title group.
    pl_set_column_type(doc.d, n, 1, 777, 1);
    EXPECT_STREQ(pl_column_title(*doc, n, 1), "Mine");
    pl_set_column_type(doc.d, n, 1, 2, 1);
    EXPECT_STREQ(pl_column_title(*doc, n, 1), "Mine");
}

// A board of 600 x 18 x 400, a group and a non-geometric object, each with
// its own attributes.
struct ValueFixture : ::testing::Test {
    TestDocument doc;
    int part = 0, group = 0, object = 0;
    // Parts and objects are looked up by these ids. Groups are looked up by the key from
    // doc_group_key.
    static constexpr int kPartId = 501, kObjectId = 701;
    int group_key = 0;

    void SetUp() override {
        Document* d = doc.d;
        // The box is 600 x 18 x 400. In the value table below, type 4005 reads 600, 5005 reads 400
        // and 6005 reads 18.
        part = add_solid(d, box_spec(600, 18, 400));
        doc_part_set_id(d, part, kPartId);
        // The blanks at both ends are trimmed when the name is read: type 3 yields "Side".
        doc_part_set_name(d, part, "  Side  ");
        doc_part_set_article_number(d, part, "A-1");
        doc_part_set_designation(d, part, "Left side");
        doc_part_set_dimension_text(d, part, "600x400");
        doc_part_set_price_text(d, part, "12.50");
        doc_part_set_custom_text1(d, part, "c1");
        doc_part_set_custom_text6(d, part, "c6");
        doc_part_set_construction_type(d, part, "Carcass");
        doc_part_set_position_number(d, part, "P7");
        doc_part_set_weight(d, part, 3.25);
        doc_part_set_persistent_number(d, part, 17);
        doc_part_set_smoothing_angle(d, part, 30.0);
        // Type 9 yields only the last path segment, "Oak", while type 99 yields the full path.
        doc_part_set_material(d, part, "C:\\Lib\\Oak", 0);
        doc_part_set_core_material(d, part, "Chipboard", 0);

        group = doc_group_new_empty(d);
        group_key = doc_group_key(*d, group);
        doc_group_set_name(d, group, "Cabinet");
        doc_group_set_article_number(d, group, "G-A");
        doc_group_set_custom_text6(d, group, "g6");
        doc_group_set_position_number(d, group, "G7");

        // Growing by one and setting the count to 1 makes index 1 the only object.
        doc_grow_ngos(d, 1);
        doc_ngo_count(d, 1);
        object = 1;
        doc_ngo_set_id(d, object, kObjectId);
        // Object attributes live in column arrays sized by the object table's capacity, so each
        // setter takes that capacity.
        AttributeColumns* a = &d->ngos.attributes;
        const int cap = d->ngos.capacity;
        doc_attr_set_name(a, cap, object, "Handle", 0);
        doc_attr_set_article_number(a, cap, object, "O-A", 0);
        doc_attr_set_price_text(a, cap, object, "4", 0);
        doc_attr_set_weight(a, cap, object, 0.5, 0);
    }

    // The value of a type as text ("#n" for a number, "" empty); the
    // result code after "|" when it is not 0.
    std::string value(int kind, int key, int type) {
        // Zero-initialised so that flags and text start empty before the call.
        PLCellValue cell{};
        const int rc = pl_column_value(doc.d, kind, key, type, &cell);
        std::string s;
        // A cell can carry text, a number or both. Text comes first, then the number printed with
        // %g, so 3.25 becomes "#3.25".
        if (cell.flags & kPLCellText) s = cell.text;
        if (cell.flags & kPLCellNumber) {
            char buffer[64];
            std::snprintf(buffer, sizeof buffer, "#%g", cell.number);
            s += buffer;
        }
        // A non-zero result code is appended, for example "|-3".
        if (rc != 0) s += "|" + std::to_string(rc);
        // Clearing releases whatever text the cell holds before the next call.
        pl_clear_cell(&cell, nullptr);
        return s;
    }
};

TEST_F(ValueFixture, EveryTypeGivesItsValueByElementKind) {
    struct Case {
        int type;
        const char* part;
        const char* group;
        const char* object;
    };
    // The result is -3 where a type gives no value for that element kind, even for types 1, 49 and
    // 50, which have rows. It is -2 for type 777, which has no row.
    const Case cases[] = {
        {1, "|-3", "|-3", "|-3"},
        {2, "A-1", "G-A", "O-A"},
        {3, "Side", "Cabinet", "Handle"},
        {4, "Left side", "", ""},
        {5, "600x400", "", ""},
        {8, "#17", "|-3", "|-3"},
        {9, "Oak", "|-3", "|-3"},
        {10, "#30", "|-3", "|-3"},
        {11, "12.50", "", "4"},  // the group has no price of its own
        {13, "c1", "", ""},
        {14, "Chipboard", "|-3", "|-3"},
        {29, "c6", "g6", ""},
        {35, "#3.25", "", "#0.5"},  // a group's weight of 0 is no weight
        {45, "Carcass", "", ""},
        {46, "P7", "G7", ""},
        {49, "|-3", "|-3", "|-3"},
        {50, "|-3", "|-3", "|-3"},
        {99, "C:\\Lib\\Oak", "|-3", "|-3"},
        {4005, "#600", "|-3", "|-3"},
        {5005, "#400", "|-3", "|-3"},
        {6005, "#18", "|-3", "|-3"},
        {777, "|-2", "|-2", "|-2"},
    };
    for (const Case& t : cases) {
        // The part and the object are addressed by id, the group by its key.
        EXPECT_EQ(value(kPLKindPart, kPartId, t.type), t.part) << "type " << t.type;
        EXPECT_EQ(value(kPLKindGroup, group_key, t.type), t.group) << "type " << t.type;
        EXPECT_EQ(value(kPLKindObject, kObjectId, t.type), t.object) << "type " << t.type;
    }
}

// A lent name or material name is the getter's text, byte for byte: names
// with blanks at an end are trimmed, material paths without a separator (or
// with one only in front) give no name, and a name too long for the
// getter's buffer is cut as the getter cuts it.
TEST_F(ValueFixture, LentNamesAreTheGettersTexts) {
    // 300 letters exceed the getter's buffer, so this case checks that both paths cut the text at
    // the same byte.
    const std::string long_name(300, 'x');
    const std::string long_path = "C:\\" + long_name;
    const struct {
        const char* name;
        const char* material;
    } cases[] = {
        {"Side", "C:\\Lib\\Oak"},
        {"  Side  ", "/lib/oak/"},
        {"Side\t", "Oak"},
        {"\nSide", "\\Oak"},
        {" ", ""},
        {"A b", "a/b\\c d"},
        {long_name.c_str(), long_path.c_str()},
    };
    for (const auto& c : cases) {
        doc_part_set_name(doc.d, part, c.name);
        doc_part_set_material(doc.d, part, c.material, 0);
        for (const int type : {3, 9}) {
            PLCellValue copied{}, lent{};
            // Both calls take the part's index rather than its id. The copying call and the
            // lending call must agree on result code, text flag and bytes.
            const int rc_copied = pl_column_value_at(doc.d, kPLKindPart, part, type, &copied);
            const int rc_lent = pl_column_value_lent(doc.d, kPLKindPart, part, type, &lent);
            EXPECT_EQ(rc_lent, rc_copied);
            EXPECT_EQ(lent.flags & kPLCellText, copied.flags & kPLCellText)
                << c.name << " / " << c.material << " type " << type;
            // The bytes are compared only when both cells have text, so a mismatch in flags is
            // reported by the check above and not by a null dereference.
            if ((lent.flags & kPLCellText) && (copied.flags & kPLCellText)) {
                EXPECT_STREQ(lent.text, copied.text) << "type " << type;
            }
            // Both cells are cleared, whether their text was copied or lent.
            pl_clear_cell(&copied, nullptr);
            pl_clear_cell(&lent, nullptr);
        }
    }
}

TEST_F(ValueFixture, ElementsThatDoNotExistGiveNoValue) {
    // ValueSlotsByKind shows that kind 5 has no value slot at all.
    EXPECT_EQ(value(5, kPartId, 2), "|-2");             // no such element kind
    EXPECT_EQ(value(kPLKindExtra, kPartId, 2), "|-2");  // kind 18 is never an element
    EXPECT_EQ(value(kPLKindPart, 999, 2), "|-2");       // a deleted part's key
    // Key 0 matches no part either.
    EXPECT_EQ(value(kPLKindPart, 0, 2), "|-2");

    // An empty text is cleared.
    doc_part_set_article_number(doc.d, part, "");
    PLCellValue cell{};
    // The call still succeeds with 0, but the cell carries no flag and no text.
    EXPECT_EQ(pl_column_value(doc.d, kPLKindPart, kPartId, 2, &cell), 0);
    EXPECT_EQ(cell.flags, 0);
    EXPECT_EQ(cell.text, nullptr);
}

TEST(ColumnTypes, ValueSlotsByKind) {
    const PLColumnType* row = pl_column_type_row(2);
    ASSERT_NE(row, nullptr);
    // Kinds 4, 6, 17 and 18 each select their own slot of the row. Any other kind, or a null row,
    // gives null.
    EXPECT_EQ(pl_column_type_callback(row, 4), &row->part);
    EXPECT_EQ(pl_column_type_callback(row, 6), &row->group);
    EXPECT_EQ(pl_column_type_callback(row, 17), &row->object);
    EXPECT_EQ(pl_column_type_callback(row, 18), &row->extra);
    EXPECT_EQ(pl_column_type_callback(row, 5), nullptr);
    EXPECT_EQ(pl_column_type_callback(nullptr, 4), nullptr);
    pl_release_column_types();  // no row holds an object: nothing changes
    // The release keeps the row in place, so a later lookup returns the same pointer.
    EXPECT_EQ(pl_column_type_row(2), row);
}

// ---- data codes ----------------------------------------------------------------------

TEST(DataCodes, CaptionsComeFromTheStringTables) {
    UiLanguage english(kLangEnglish);
    // The table holds 48 entries and is not in code order: it starts with SL008 and ends with
    // SL012.
    ASSERT_EQ(pl_data_code_caption_count(), 48);
    EXPECT_STREQ(pl_data_code_caption_at(0)->code, "SL008");
    EXPECT_STREQ(pl_data_code_caption_at(47)->code, "SL012");
    EXPECT_EQ(pl_data_code_caption_at(48), nullptr);
    for (int i = 0; i < 48; ++i) {
        const PLDataCodeCaption* c = pl_data_code_caption_at(i);
        // Every caption id resolves to a non-empty string in the current language.
        EXPECT_STRNE(string_load_resource(c->caption_id, nullptr, 0), "") << c->code;
    }
    // A known code gives its caption id. An unknown code and a null code both give 0.
    EXPECT_EQ(pl_data_code_caption_id("SL035"), 408);
    EXPECT_EQ(pl_data_code_caption_id("SL047"), 0);
    EXPECT_EQ(pl_data_code_caption_id(nullptr), 0);

    // The caption texts are looked up only after they are loaded for the current language.
    pl_load_data_code_captions();
    EXPECT_STREQ(pl_data_code_caption_text("SL011"), "Per pc.");
    EXPECT_STREQ(pl_data_code_caption_text("SL013"), "Attri. SL13");
    EXPECT_STREQ(pl_data_code_caption_text("SL046"), "Position");
    // Both a code without a buffer and an unknown code give an empty text, not null.
    EXPECT_STREQ(pl_data_code_caption_text("SL036"), "");  // no buffer
    EXPECT_STREQ(pl_data_code_caption_text("SL099"), "");
    // Buffer sizes differ by code: SL023 has 1800 bytes and SL001 has 40. An unknown code gives
    // null and sets the size to 0.
    int size = 0;
    EXPECT_NE(pl_data_code_caption_buffer("SL023", &size), nullptr);
    EXPECT_EQ(size, 1800);
    EXPECT_NE(pl_data_code_caption_buffer("SL001", &size), nullptr);
    EXPECT_EQ(size, 40);
    EXPECT_EQ(pl_data_code_caption_buffer("SL000", &size), nullptr);
    EXPECT_EQ(size, 0);

    UiLanguage german(kLangGerman);
    pl_load_data_code_captions();
    // Reloading under German leaves SL011 in English.
    EXPECT_STREQ(pl_data_code_caption_text("SL011"), "Per pc.");  // no German text yet
    UiLanguage back(kLangEnglish);
    // Reloading under English leaves the loaded captions in English for the tests that follow.
    pl_load_data_code_captions();
}

TEST(DataCodes, ObjectsBuiltAtStart) {
    const auto& a = pl_data_code_list_a();
    // The three lists are built at start: 10 codes, 5 codes and 4 codes, with the ends and samples
    // checked here.
    ASSERT_EQ(a.size(), 10u);
    EXPECT_STREQ(a.front()->code(), "SL002");
    EXPECT_STREQ(a.back()->code(), "SL019");
    ASSERT_EQ(pl_data_code_list_b().size(), 5u);
    EXPECT_STREQ(pl_data_code_list_b()[2]->code(), "SL000");
    const auto& c = pl_data_code_list_c();
    ASSERT_EQ(c.size(), 4u);
    EXPECT_STREQ(c[0]->code(), "SL008");
    // The first entry of the third list reports first() as 1.
    EXPECT_EQ(c[0]->first(), 1);
    EXPECT_STREQ(c[3]->code(), "SL010");

    PLDataCode none(nullptr);
    // A data code built from null keeps null.
    EXPECT_EQ(none.code(), nullptr);
    char text[] = "SL005";
    // The code keeps its own copy: changing the source buffer afterwards leaves "SL005" intact.
    PLDataCode copy(text);
    text[4] = '9';
    EXPECT_STREQ(copy.code(), "SL005");

    // An empty subclass gives the test something to allocate, because the definitions list holds
    // owning pointers to PLColumnDef.
    struct Owned : PLColumnDef {};
    // The shared definitions start empty here. clear() empties both the value map and the owned
    // definitions, destroying the Owned object.
    PLColumnDefs& defs = pl_column_defs();
    EXPECT_TRUE(defs.values().empty());
    EXPECT_TRUE(defs.definitions().empty());
    defs.values()["x"] = 1;
    defs.definitions().push_back(std::make_unique<Owned>());
    defs.clear();
    EXPECT_TRUE(defs.values().empty());
    EXPECT_TRUE(defs.definitions().empty());
}

}  // namespace KV_FILE_ID
