// Part kinds and workshop flags, label names, the workshop separator and the
// CAM system selection with its menu item.
#include <cstring>
#include <string>

#include "app/app_settings.h"
#include "shell/menu_table.h"
#include "model/part_kinds.h"
#include "tests/model/model_fixture.h"
#include "tests/model/relation_fixture.h"

namespace KV_FILE_ID {
using namespace kvtest;

class PartKinds : public ModelTest {
protected:
    void SetUp() override {
        ModelTest::SetUp();
        // Menus and the two groups of statics are cleared before and after each test, so a CAM
        // selection or menu label from one test does not reach the next.
        ui2_menus_cleanup();
        doc_free_statics_a();
        doc_free_statics_b();
    }
    void TearDown() override {
        ui2_menus_cleanup();
        doc_free_statics_a();
        doc_free_statics_b();
    }
    // A part of the kind with the workshop flags; its number.
    int part(int kind, int flags) {
        // Each part gets the id count + 100, so ids stay distinct as parts are added.
        const int p = add_kind_part(d.doc, kind, d->parts.count + 100);
        doc_part_set_workshop_flags(d.doc, p, flags, 0);
        return p;
    }
};

using Predicate = int (*)(const Document&, int);

TEST_F(PartKinds, PredicatesByKindAndFlags) {
    struct Case {
        const char* name;
        Predicate test;
        int kind;
        int flags;
        int expected;
    };
    // The kind and flag pairs show, for example, that 0x4000 alone makes a board of kind 12 laid
    // flat, while adding 0x8000 (0xC000) makes it nested and no longer laid flat. Flag 8 counts
    // only when no other bit is set.
    const Case cases[] = {
        {"kind 12, laid-flat bit", doc_part_is_laid_flat, 12, 0x4000, 1},
        {"kind 12, laid-flat and nested bits", doc_part_is_laid_flat, 12, 0xC000, 0},
        {"kind 12, laid-flat and nested bits: nested", doc_part_is_nested, 12, 0xC000, 1},
        {"kind 12, laid-flat bit: not nested", doc_part_is_nested, 12, 0x4000, 0},
        {"kind 27 is laid flat", doc_part_is_laid_flat, 27, 0, 1},
        {"kind 31 is nested", doc_part_is_nested, 31, 0, 1},
        {"flat or nested: kind 45", doc_part_is_flat_or_nested, 45, 0, 1},
        {"flat or nested: plain board", doc_part_is_flat_or_nested, 12, 0, 0},
        {"flag 8 alone", doc_part_is_kind33_or_flag8, 12, 0x8, 1},
        {"flag 8 with laid flat", doc_part_is_kind33_or_flag8, 12, 0x4008, 0},
        {"flag 8 with another bit", doc_part_is_kind33_or_flag8, 12, 0x9, 0},
        {"kind 33", doc_part_is_kind33_or_flag8, 33, 0, 1},
        {"flags 2 or 8: 2", doc_part_workshop_flags_2_or_8, 12, 0x2, 1},
        {"flags 2 or 8: 1", doc_part_workshop_flags_2_or_8, 12, 0x1, 0},
        {"flags exactly 1", doc_part_workshop_flags_is_1, 12, 0x1, 1},
        {"flags 1 with nested", doc_part_workshop_flags_is_1, 12, 0x8001, 0},
        {"kind 26", doc_part_is_kind26_or_nested_bit1, 26, 0, 1},
        {"nested with bit 1", doc_part_is_kind26_or_nested_bit1, 12, 0x8001, 1},
        {"nested without bit 1", doc_part_is_kind26_or_nested_bit1, 12, 0x8000, 0},
        {"milling: kind 32", doc_part_is_flat_milling, 32, 0, 1},
        {"milling: laid flat with 0x40", doc_part_is_flat_milling, 12, 0x4040, 1},
        {"milling: nested too", doc_part_is_flat_milling, 12, 0xC040, 0},
        {"bore holes", doc_part_is_kind41, 41, 0, 1},
        {"footprint", doc_part_is_kind42, 42, 0, 1},
        {"bore holes or footprint: 42", doc_part_is_bore_holes_or_footprint, 42, 0, 1},
        {"bore holes or footprint: 40", doc_part_is_bore_holes_or_footprint, 40, 0, 0},
    };
    for (const Case& c : cases) {
        // Each case adds a fresh part, so the predicate sees only that case's kind and flags.
        const int p = part(c.kind, c.flags);
        EXPECT_EQ(c.test(*d, p), c.expected) << c.name;
    }
}

TEST_F(PartKinds, PartNumbersOutsideTheTableAnswerZero) {
    // Every flag bit is set on the one part, so a 0 for parts 0, 2 and -1 comes from the range
    // check and not from the flags.
    const int p = part(24, 0xFFFF);
    ASSERT_EQ(p, 1);
    for (Predicate test :
         {doc_part_is_laid_flat, doc_part_is_nested, doc_part_is_flat_or_nested,
          doc_part_is_flat_milling, doc_part_is_kind33_or_flag8, doc_part_workshop_flags_is_1,
          doc_part_workshop_flags_2_or_8, doc_part_is_kind26_or_nested_bit1, doc_part_is_kind41,
          doc_part_is_kind42, doc_part_is_bore_holes_or_footprint}) {
        EXPECT_EQ(test(*d, 0), 0);
        EXPECT_EQ(test(*d, 2), 0);
        EXPECT_EQ(test(*d, -1), 0);
    }
}

TEST_F(PartKinds, NegativeTypeWordByPersistentId) {
    add_kind_part(d.doc, -12, 7);
    add_kind_part(d.doc, 12, 8);
    // The part is looked up by its id, 7 or 8. An id no part has, 9, answers 0.
    EXPECT_EQ(doc_part_by_id_is_negative(*d, 7), 1);
    EXPECT_EQ(doc_part_by_id_is_negative(*d, 8), 0);
    EXPECT_EQ(doc_part_by_id_is_negative(*d, 9), 0);
}

TEST_F(PartKinds, NestedPartIsLabelledThroughItsLinks) {
    // 3 (kind 26) links to 2 (laid flat), which links to 1.
    const int board = part(12, 0);
    const int flat = part(24, 0);
    const int nested = part(26, 0);
    doc_part_set_name(d.doc, board, "Side left");
    doc_part_set_name(d.doc, flat, "Flat copy");
    doc_part_set_name(d.doc, nested, "Nested copy");
    doc_part_set_linked_id(d.doc, flat, doc_part_id(*d, board));
    doc_part_set_linked_id(d.doc, nested, doc_part_id(*d, flat));
    char label[kPartLabelWidth];
    // The label follows the links from the kind-26 part through the laid-flat part to the board,
    // returns the board's number and copies its name.
    EXPECT_EQ(doc_part_label_name(*d, nested, label), board);
    EXPECT_STREQ(label, "Side left");

    // A link to a part that is not laid flat takes that part's name; an
    // unnamed one leaves the part's own name.
    doc_part_set_workshop_flags(d.doc, flat, 0, 0);
    doc_part_set_type(d.doc, flat, 12);
    // Once the linked part is a plain kind-12 board with no flags, the walk stops there and its
    // name and number are returned.
    EXPECT_EQ(doc_part_label_name(*d, nested, label), flat);
    EXPECT_STREQ(label, "Flat copy");
    doc_part_set_name(d.doc, flat, "");
    // An empty name on the linked part leaves the nested part's own name, and the part's own
    // number is returned.
    EXPECT_EQ(doc_part_label_name(*d, nested, label), nested);
    EXPECT_STREQ(label, "Nested copy");
}

TEST_F(PartKinds, OtherPartsAreLabelledBeforeTheSeparator) {
    for (int i = 0; i < 3; ++i) part(12, 0);
    doc_part_set_name(d.doc, 1, "Door_\xC2\xA7_2");
    doc_part_set_name(d.doc, 2, "Shelf");
    char label[kPartLabelWidth];
    // The name is cut before the default separator "_\xC2\xA7_", and the call answers 2. A name
    // without the separator answers -1 and is copied whole.
    EXPECT_EQ(doc_part_label_name(*d, 1, label), 2);
    EXPECT_STREQ(label, "Door");
    EXPECT_EQ(doc_part_label_name(*d, 2, label), -1);
    EXPECT_STREQ(label, "Shelf");
}

TEST_F(PartKinds, UnnamedPartsLeaveTheList) {
    for (int i = 0; i < 4; ++i) part(12, 0);
    doc_part_set_name(d.doc, 2, "B");
    doc_part_set_name(d.doc, 4, "D");
    IntList list = int_list({1, 2, 3, 4});
    // Parts 1 and 3 have no name and leave the list. The survivors come out as 4 and then 2, not
    // in their first order.
    doc_part_list_drop_unnamed(*d, &list);
    EXPECT_EQ(std::vector<int>(list.items + 1, list.items + 1 + list.count),
              (std::vector<int>{4, 2}));
    array_free(&list);
}

TEST_F(PartKinds, SeparatorLengthsAreBytes) {
    // The default separator is four bytes long, because its middle character takes two bytes.
    EXPECT_EQ(doc_separator_length_in(*d, "Side_\xC2\xA7_12"), 4);
    EXPECT_EQ(doc_separator_length_in(*d, "Side 12"), 0);
    const char* after = doc_set_workshop_separator(d.doc, "##");
    EXPECT_EQ(std::string(doc_workshop_separator(*d)), "##");
    EXPECT_EQ(doc_separator_length_in(*d, "Side##12"), 2);
    // After "##" is set, the default separator is still found in a name with its four-byte length.
    EXPECT_EQ(doc_separator_length_in(*d, "Side_\xC2\xA7_12"), 4);
    const char* given = "abc";
    // The setter returns the pointer just past the given string's terminating zero: for "abc" that
    // is given + 4.
    EXPECT_EQ(doc_set_workshop_separator(d.doc, given), given + 4);
    (void)after;
}

TEST_F(PartKinds, CamSystemFlagsAndTexts) {
    struct Case {
        int number;
        int a, b, c, d, e;
        const char* first;
    };
    // Each CAM number sets the five flags and picks one of two text sets, whose first entry is
    // "LS" or "SF". Numbers 3 and 10 select the SF set, and -1 acts as 0 except for flag a.
    const Case cases[] = {
        {-1, 0, 0, 0, 0, 0, "LS"}, {0, 1, 0, 0, 0, 0, "LS"}, {3, 0, 0, 1, 0, 1, "SF"},
        {4, 0, 1, 1, 0, 1, "LS"},  {5, 0, 0, 0, 0, 1, "LS"}, {6, 1, 0, 1, 0, 1, "LS"},
        {7, 1, 0, 0, 0, 0, "LS"},  {8, 1, 0, 1, 1, 1, "LS"}, {10, 0, 0, 0, 0, 0, "SF"},
    };
    for (const Case& c : cases) {
        CamSystem cam{};
        cam.number = c.number;
        doc_cam_system_flags_update(&cam);
        EXPECT_EQ(cam.flag_a, c.a) << c.number;
        EXPECT_EQ(cam.flag_b, c.b) << c.number;
        EXPECT_EQ(cam.flag_c, c.c) << c.number;
        EXPECT_EQ(cam.flag_d, c.d) << c.number;
        EXPECT_EQ(cam.flag_e, c.e) << c.number;
        doc_cam_system_texts_select(c.number);
        EXPECT_STREQ(doc_cam_system_text(0), c.first) << c.number;
    }
    doc_cam_system_texts_select(10);
    const char* sf[6] = {"SF", "FF", "SFS", "FFF", "SFU", "SFSU"};
    for (int i = 0; i < 6; ++i) EXPECT_STREQ(doc_cam_system_text(i), sf[i]);
    doc_cam_system_texts_select(5);
    const char* ls[6] = {"LS", "SS", "LSL", "SSS", "LSU", "LSLU"};
    for (int i = 0; i < 6; ++i) EXPECT_STREQ(doc_cam_system_text(i), ls[i]);
    // Six texts exist in a set, so index 6 answers an empty string.
    EXPECT_STREQ(doc_cam_system_text(6), "");
}

TEST_F(PartKinds, CamSystemMenuItem) {
    const int position = ui2_menu_item_index(kCamSystemMenu, kCamSystemCommand);
    ASSERT_GT(position, 0);
    const char* names[] = {"System zero", "System one", "A name longer than twenty-two"};
    doc_cam_system_set_names(names, 3);

    // Number -1 labels the menu item "User layer". No current menu is set yet, so no menu is
    // selected again.
    doc_cam_system_select(d.doc, -1);
    EXPECT_EQ(ui2_menu_item_text(kCamSystemMenu, position), "User layer");
    EXPECT_EQ(ui2_menu_reselect_count(), 0);

    // The current menu is selected again so that the new label shows.
    ui2_current_menu(kCamSystemMenu);
    doc_cam_system_select(d.doc, 1);
    EXPECT_EQ(ui2_menu_item_text(kCamSystemMenu, position), "System one");
    // With the CAM menu current, the new label triggers exactly one reselect.
    EXPECT_EQ(ui2_menu_reselect_count(), 1);
    // Selecting a system also updates its flags and text set, here flag a and the text "LS".
    EXPECT_EQ(d->cam_system.flag_a, 1);
    EXPECT_STREQ(doc_cam_system_text(0), "LS");

    doc_cam_system_select(d.doc, 2);
    // The name is cut to its first 22 characters.
    EXPECT_EQ(ui2_menu_item_text(kCamSystemMenu, position), "A name longer than twe");
}

TEST_F(PartKinds, RecordListIsFreed) {
    SettingsRecordList list{};
    list.count = 2;
    list.records = static_cast<SettingsRecord*>(std::calloc(2, sizeof(SettingsRecord)));
    list.records[0].buffer = std::malloc(10);
    list.records[1].buffer = std::malloc(20);
    // The list comes back empty, with count 0 and a null record pointer.
    doc_free_record_list(&list);
    EXPECT_EQ(list.count, 0);
    EXPECT_EQ(list.records, nullptr);
}

}  // namespace KV_FILE_ID

namespace KV_FILE_ID {

TEST_F(PartKinds, ResetSelectsTheConfiguredCamSystem) {
    d->settings.cam_system_global = 5;
    // The start-state reset selects the system in settings.cam_system_global, with its flags and
    // text set. Text 5 of that set is "LSLU".
    ui2_reset_document_start_state(d.doc);
    EXPECT_EQ(d->cam_system.number, 5);
    EXPECT_EQ(d->cam_system.flag_e, 1);
    EXPECT_EQ(d->cam_system.flag_a, 0);
    EXPECT_STREQ(doc_cam_system_text(5), "LSLU");
}

TEST_F(PartKinds, SeparatorIsTheSettingsText) {
    // With a null source the settings give the default separator. A longer separator is kept only
    // up to its first seven bytes, "a long ".
    ui2_read_settings(nullptr, d.doc);
    EXPECT_STREQ(doc_workshop_separator(*d), "_\xC2\xA7_");
    doc_set_workshop_separator(d.doc, "a long separator");
    EXPECT_STREQ(doc_workshop_separator(*d), "a long ");
}

}  // namespace KV_FILE_ID
