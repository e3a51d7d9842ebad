// The assignments to lists of parts that go beyond one typed value: the
// material from a library (file dialog, picker, remembered library), the
// material check's two passes, face coatings, core hatching, position
// numbers, names and their display form. Dialogs answer from the scripted
// queue, typed questions from timers inside their own loops.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "app/services_used.h"
#include "drawing2d/hatch_styles.h"
#include "foundation/number_text.h"
#include "model/attribute_checks.h"
#include "model/attribute_columns.h"
#include "model/change_notify.h"
#include "model/drawing_units.h"
#include "model/layers.h"
#include "model/part_assignments.h"
#include "model/part_info_columns.h"
#include "model/part_thickness.h"
#include "input/prompts.h"
#include "picker_library_fixture.h"
#include "platform/file_dialog.h"
#include "platform/message_box.h"
#include "test_env.h"
#include "tests/model/model_fixture.h"
#include "tests/model/part_fixture.h"
#include "tests/model/relation_fixture.h"
#include "tests/model/solid_fixture.h"
#include "typed_answers.h"

namespace KV_FILE_ID {
using namespace kvtest;

using Asked = std::vector<std::pair<std::string, std::string>>;
// An answer that cancels the typed question it is given to.
constexpr const char* kCancel = TypedAnswers::kCancel;

// Tests on theDocument, where announcements reach a recording observer; the
// observer also notes prompt text 2 at each announcement.
class PartAssignments : public ModelTest {
protected:
    // Held for each test, around the global theDocument that the routines under test work on.
    TheDocumentGuard guard;
    Document* doc = &theDocument;
    ObserverLog log;
    // The prompt text 2 seen at each announcement whose first mask is 128.
    std::vector<std::string> prompts_at_material;

    void SetUp() override {
        ModelTest::SetUp();
        // Clears the run's assignment state, such as the remembered library and the
        // position-number options, so each test starts from the defaults.
        doc_part_assignments_cleanup();
        doc_attribute_checks_cleanup();
        platform_file_dialog_set_scripted(true);
        ui2_abort_flag(0);
        // A table of 256 layers with the defaults, and layer 1 current, for the parts added later.
        ASSERT_EQ(doc_layer_table_alloc(&doc->layers, 256), 0);
        doc_layer_table_defaults(&doc->layers);
        doc_set_current_layer_number(doc, 1);
        dir_ = kv_test_fresh_dir("part_assignments");
    }
    void TearDown() override {
        // The clean-up runs again, and the dialogs and the loops' abort flag are put back, so that
        // no state from this test reaches the next one.
        doc_part_assignments_cleanup();
        platform_file_dialog_set_scripted(false);
        ui2_abort_flag(0);
    }
    void watch() {
        // All fourteen bits of the first mask are watched. Tests call this after their set-up, so
        // only the routine's own announcements are recorded.
        ASSERT_EQ(doc_observer_add(0x3FFF, 0, 0, 0, 0, &PartAssignments::record, this), 0);
    }
    static void record(const IntList* elements, uint32_t m1, uint32_t m2, uint32_t m3, uint32_t m4,
                       uint32_t m5, void* user) {
        auto* self = static_cast<PartAssignments*>(user);
        ObserverLog::record(elements, m1, m2, m3, m4, m5, &self->log);
        // First mask 128 is the material announcement, so the prompt showing during the material
        // choice is noted.
        if (m1 == 128) self->prompts_at_material.emplace_back(input_prompt_text(2));
    }
    // The calls with the part mask, each as its list of elements.
    std::vector<std::vector<int>> announced(uint32_t mask) const {
        // Keeps only the calls whose first mask equals mask, in the order they came.
        std::vector<std::vector<int>> out;
        for (const auto& c : log.calls)
            if (c.masks[0] == mask) out.push_back(c.elements);
        return out;
    }
    static std::vector<std::string> boxes() {
        std::vector<std::string> out;
        // The texts of the message boxes shown, in the order shown.
        for (const ShownMessageBox& b : platform_message_box_shown()) out.push_back(b.text);
        return out;
    }
    // A library of four materials, with thumbnails.
    std::string library(const std::string& name = "kitchen.mat") {
        // Material indexes run from 0, so Oak is 0, Beech 1, Walnut 2 and Ash 3.
        return write_picker_library(dir_ + "/" + name, {"Oak", "Beech", "Walnut", "Ash"}, true);
    }
    static void pick(int index) {
        // The first answer confirms the picker and the second chooses an entry. For example,
        // pick(2) chooses Walnut.
        platform_message_box_queue_answer(IDOK);
        platform_message_box_queue_answer(index);
    }

    std::string dir_;
};

// ---- material from a library -----------------------------------------------------------

TEST_F(PartAssignments, MaterialIsTheLibraryPathSlashAndTheNameAnnouncedOnce) {
    for (int i = 1; i <= 3; ++i) add_kind_part(doc, 1, i);
    const std::string lib = library();
    platform_file_dialog_queue_answer(lib);
    pick(2);
    watch();
    // Only parts 1 and 3 are assigned; part 2 must keep its empty material.
    IntList parts = int_list({1, 3});
    doc_assign_material_from_library(doc, &parts);
    EXPECT_EQ(doc_part_material(*doc, 1), lib + "/Walnut");
    EXPECT_EQ(doc_part_material(*doc, 3), lib + "/Walnut");
    EXPECT_STREQ(doc_part_material(*doc, 2), "");
    // One announcement with mask 128 carries both parts together, not one per part.
    EXPECT_EQ(announced(128), (std::vector<std::vector<int>>{{1, 3}}));
    EXPECT_EQ(doc_abort_flag(doc, -1), 0);
    EXPECT_EQ(doc_material_library_remembered(), 1);
    // Exactly one file dialog has been shown, and the library is now remembered for later calls.
    EXPECT_EQ(platform_file_dialog_shown_count(), 1);

    // The second assignment of the run asks for no file.
    pick(0);
    IntList two = int_list({2});
    doc_assign_material_from_library(doc, &two);
    EXPECT_EQ(doc_part_material(*doc, 2), lib + "/Oak");
    EXPECT_EQ(platform_file_dialog_shown_count(), 1);
    array_free(&parts);
    array_free(&two);
}

TEST_F(PartAssignments, CancellingThePickerForgetsTheLibraryAndAsksForAFileAgain) {
    add_kind_part(doc, 1, 1);
    const std::string first = library("first.mat");
    const std::string second = library("second.mat");
    platform_file_dialog_queue_answer(first);
    platform_file_dialog_queue_answer(second);
    // Cancelling the picker forgets the first library, so the file dialog is shown again and takes
    // the second queued path.
    platform_message_box_queue_answer(IDCANCEL);  // the picker on the first library
    pick(1);                                      // on the second
    IntList one = int_list({1});
    doc_assign_material_from_library(doc, &one);
    EXPECT_EQ(platform_file_dialog_shown_count(), 2);
    EXPECT_EQ(doc_part_material(*doc, 1), second + "/Beech");
    EXPECT_EQ(doc_material_library_path(), second);

    // Cancelling the file dialog assigns nothing, forgets the library and
    // leaves the abort flag set.
    platform_message_box_queue_answer(IDCANCEL);
    // Only the picker's cancel is queued, so the third file dialog finds no answer and returns no
    // file.
    doc_assign_material_from_library(doc, &one);  // picker cancelled, then no file
    EXPECT_EQ(platform_file_dialog_shown_count(), 3);
    EXPECT_EQ(doc_material_library_remembered(), 0);
    EXPECT_EQ(doc_part_material(*doc, 1), second + "/Beech");
    EXPECT_EQ(doc_abort_flag(doc, -1), 1);
    array_free(&one);
}

TEST_F(PartAssignments, ALibraryPathTooLongForTheFileDialogAssignsNothing) {
    add_kind_part(doc, 1, 1);
    doc_part_set_material(doc, 1, "old/material", 0);
    // The file dialog hands out paths of at most 259 bytes: a longer one is
    // no choice, so nothing is assigned and nothing is cut.
    std::string deep = dir_;
    while (deep.size() + 6 + 12 < 508) deep += "/abcdefghij";
    // The padding brings deep to 502 bytes. "/l.mat" makes the library path 508, and "/Walnut"
    // would make the material 515, which the two ASSERTs check against 512.
    deep += "/" + std::string(508 - 6 - deep.size() - 1, 'x');
    std::filesystem::create_directories(deep);
    const std::string lib = write_picker_library(deep + "/l.mat", {"Walnut"}, false);
    ASSERT_LT(lib.size(), 512u);
    ASSERT_GE((lib + "/Walnut").size(), 512u);
    platform_file_dialog_queue_answer(lib);
    pick(0);
    IntList one = int_list({1});
    doc_assign_material_from_library(doc, &one);
    EXPECT_STREQ(doc_part_material(*doc, 1), "old/material");
    // The long path is refused without any message box.
    EXPECT_EQ(boxes(), std::vector<std::string>{});
    EXPECT_EQ(std::string(doc_material_library_path()), "");
    EXPECT_EQ(doc_material_library_remembered(), 0);
    EXPECT_EQ(doc_abort_flag(doc, -1), 1);
    array_free(&one);
}

TEST_F(PartAssignments, AnUnreadableLibraryIsForgottenAndAssignsNothing) {
    add_kind_part(doc, 1, 1);
    const std::string junk = dir_ + "/junk.mat";
    // Bytes that do not form a library. No picker answer is queued, since the picker is never
    // reached.
    put_file(junk, {'n', 'o', 't', ' ', 'a', ' ', 'l', 'i', 'b'});
    platform_file_dialog_queue_answer(junk);
    IntList one = int_list({1});
    doc_assign_material_from_library(doc, &one);
    EXPECT_STREQ(doc_part_material(*doc, 1), "");
    EXPECT_EQ(doc_material_library_remembered(), 0);
    EXPECT_EQ(doc_abort_flag(doc, -1), 1);
    array_free(&one);
}

TEST_F(PartAssignments, LibraryNamesAreCountedAndReadIntoABufferLargeEnough) {
    const std::string lib = library();
    char names[4][20] = {};
    // A null buffer with size 0 only counts the names.
    EXPECT_EQ(doc_material_library_read_names(lib.c_str(), nullptr, 0), 4);
    // A buffer of 3 is too small for four names, so the call fails with -1 rather than filling
    // part of it.
    EXPECT_EQ(doc_material_library_read_names(lib.c_str(), names, 3), -1);
    EXPECT_EQ(doc_material_library_read_names(lib.c_str(), names, 4), 4);
    EXPECT_STREQ(names[3], "Ash");
    // A file that does not exist also gives -1.
    EXPECT_EQ(doc_material_library_read_names((dir_ + "/none.mat").c_str(), names, 4), -1);
}

// ---- the material check ------------------------------------------------------------------

TEST_F(PartAssignments, MaterialCheckAsksOnceForANameThenForEachUnnamedPart) {
    for (int i = 1; i <= 5; ++i) add_kind_part(doc, 1, i);
    // Parts 2 and 4 both show as "Door", so the first pass gives them one material together. Parts
    // 1, 3 and 5 have no name and are then asked for one by one.
    doc_part_set_name(doc, 2, "$Door_\xC2\xA7_4");
    doc_part_set_name(doc, 4, "Door");
    platform_file_dialog_queue_answer(library());
    pick(0);  // the doors
    pick(1);  // part 1
    pick(2);  // part 3
    pick(3);  // part 5
    watch();
    // 40301 selects the material check.
    EXPECT_EQ(doc_check_all_parts_have(doc, 40301), 0);
    EXPECT_EQ(announced(128), (std::vector<std::vector<int>>{{2, 4}, {1}, {3}, {5}}));
    // The named pass puts the display name into the prompt. The unnamed pass leaves the name
    // empty.
    EXPECT_EQ(prompts_at_material.at(0), "Select material for parts Door");
    EXPECT_EQ(prompts_at_material.at(1), "Select material for parts ");
    // The prompt text is cleared once the check is done.
    EXPECT_STREQ(input_prompt_text(2), "");
    // Part 5 is the last unnamed part and takes the fourth pick, index 3, which is Ash.
    EXPECT_TRUE(std::string(doc_part_material(*doc, 5)).ends_with("/Ash"));
    EXPECT_EQ(boxes(), std::vector<std::string>{"All parts have a material"});
}

TEST_F(PartAssignments, MaterialCheckEndsAfterTheNamedPassWithoutMessage) {
    for (int i = 1; i <= 3; ++i) add_kind_part(doc, 1, i);
    doc_part_set_name(doc, 1, "Shelf");
    doc_part_set_name(doc, 3, "Side");
    // Part 2 already has a material, so only Shelf and Side are asked for, with pick 0 and pick 1.
    doc_part_set_material(doc, 2, "lib/Oak", 0);
    platform_file_dialog_queue_answer(library());
    pick(0);
    pick(1);
    EXPECT_EQ(doc_check_all_parts_have(doc, 40301), 0);
    // All the missing parts were named, so the check stops after the named pass without showing
    // its message.
    EXPECT_TRUE(boxes().empty());
    EXPECT_TRUE(std::string(doc_part_material(*doc, 3)).ends_with("/Beech"));

    // Nothing missing at all: the message at once.
    EXPECT_EQ(doc_check_all_parts_have(doc, 40301), 0);
    EXPECT_EQ(boxes(), std::vector<std::string>{"All parts have a material"});
}

// ---- face coatings ----------------------------------------------------------------------

class FaceCoatings : public PartAssignments {
protected:
    int board = 0, f1 = 0, f2 = 0;
    void SetUp() override {
        PartAssignments::SetUp();
        board = add_solid(doc, box_spec(600, 400, 19));
        // The thickness is worked out first, then the board's two thickness faces are read into f1
        // and f2.
        doc_part_thickness(doc, board);
        doc_part_thickness_faces(doc, board, &f1, &f2);
        ASSERT_GT(f1, 0);
        ASSERT_GT(f2, 0);
    }
    // A length in the document's unit, as the extra-length question shows its preset.
    std::string length(double v) { return format_length(*doc, v, unit_kind(*doc), 0, 0); }
};

TEST_F(FaceCoatings, FirstFacesTextIsThePresetAndTheSecondTakesTheFirstAnswer) {
    hatch_set_face_covering_text(doc, f1, "CPL white");
    IntList one = int_list({board});
    TypedAnswers answers({"CPL grey", "", "2.5"});
    doc_assign_face_coating(doc, &one);
    // The first face's preset is its current text. The second face's preset is the first answer.
    // The extra length starts at 0.
    EXPECT_EQ(TypedAnswers::asked(), (Asked{{"Face coating", "CPL white"},
                                            {"Face coating", "CPL grey"},
                                            {"Coating: extra length", length(0.0)}}));
    EXPECT_STREQ(hatch_face_pattern_file_by_key(*doc, f1), "CPL grey");
    // The empty second answer leaves f2 without a covering.
    EXPECT_STREQ(hatch_face_pattern_file_by_key(*doc, f2), "");
    EXPECT_DOUBLE_EQ(doc_part_coating_extra_length(*doc, board), 2.5);
    EXPECT_EQ(doc_abort_flag(doc, -1), 0);

    // The next board: the last coating text and extra length are the presets.
    const int next = add_solid(doc, box_spec(500, 300, 19, 0, 1000));
    IntList other = int_list({next});
    TypedAnswers again({"CPL", "", "1"});
    doc_assign_face_coating(doc, &other);
    // Both presets are remembered between calls: the new board's first question shows "CPL grey",
    // and the extra length shows 2.5.
    EXPECT_EQ(TypedAnswers::asked(), (Asked{{"Face coating", "CPL grey"},
                                            {"Face coating", "CPL"},
                                            {"Coating: extra length", length(2.5)}}));
    array_free(&one);
    array_free(&other);
}

TEST_F(FaceCoatings, AnEmptyFirstCoveringStoresExtraLengthZeroWithoutAsking) {
    doc_part_set_coating_extra_length(doc, board, 7.0, 0);
    IntList one = int_list({board});
    TypedAnswers answers({"", "Veneer"});
    doc_assign_face_coating(doc, &one);
    // Only the two face questions are asked. The earlier 7.0 is replaced by 0.
    EXPECT_EQ(TypedAnswers::asked().size(), 2u);
    EXPECT_DOUBLE_EQ(doc_part_coating_extra_length(*doc, board), 0.0);
    EXPECT_STREQ(hatch_face_pattern_file_by_key(*doc, f2), "Veneer");
    array_free(&one);
}

TEST_F(FaceCoatings, ACancelReturnsAtOnceLeavingTheBoardAsItWas) {
    doc_part_set_coating_extra_length(doc, board, 7.0, 0);
    // Sets the document's flag to 0. The argument -1 only reads it.
    doc_abort_flag(doc, 0);
    IntList one = int_list({board});
    TypedAnswers answers({"CPL", "CPL", kCancel});
    doc_assign_face_coating(doc, &one);
    // The cancel on the third question stores nothing, not even the two face answers already
    // given.
    EXPECT_STREQ(hatch_face_pattern_file_by_key(*doc, f1), "");
    EXPECT_DOUBLE_EQ(doc_part_coating_extra_length(*doc, board), 7.0);
    // The routine leaves the Document's flag alone; the loops' flag is set.
    EXPECT_EQ(doc_abort_flag(doc, -1), 0);
    EXPECT_EQ(ui2_abort_flag(-1), 1);
    array_free(&one);
}

// ---- core hatching ------------------------------------------------------------------------

TEST_F(PartAssignments, CoreHatchingStoresTheChosenStyleOrNothingAfterCancel) {
    for (int i = 1; i <= 3; ++i) add_kind_part(doc, 1, i);
    IntList parts = int_list({1, 2});
    // The cancel leaves every part without hatching and sets the document's abort flag.
    platform_message_box_queue_answer(IDCANCEL);
    doc_assign_core_hatching(doc, &parts);
    EXPECT_EQ(doc_part_core_hatch(*doc, 1), 0);
    EXPECT_EQ(doc_abort_flag(doc, -1), 1);
    platform_message_box_queue_answer(IDOK);
    watch();
    doc_assign_core_hatching(doc, &parts);
    const int key = doc_part_core_hatch(*doc, 1);
    EXPECT_NE(key, 0);
    EXPECT_EQ(doc_part_core_hatch(*doc, 2), key);
    EXPECT_EQ(doc_part_core_hatch(*doc, 3), 0);
    // Mask 1024 is announced once per part, and part 3, outside the list, is never announced.
    EXPECT_EQ(announced(1024), (std::vector<std::vector<int>>{{1}, {2}}));
    EXPECT_EQ(doc_abort_flag(doc, -1), 0);
    array_free(&parts);
}

// ---- position numbers ---------------------------------------------------------------------

class PositionNumbers : public PartAssignments {
protected:
    void SetUp() override {
        PartAssignments::SetUp();
        for (int i = 1; i <= 5; ++i) add_kind_part(doc, 1, i);
        PosnumOptions* o = doc_position_number_options();
        // With prefix "A-", start 10 and increment 5, the numbers run A-10, A-15, A-20 and so on.
        std::snprintf(o->prefix, sizeof o->prefix, "A-");
        o->start = 10;
        o->increment = 5;
    }
    std::vector<std::string> numbers() const {
        std::vector<std::string> out;
        for (int p = 1; p <= 5; ++p) out.emplace_back(doc_part_position_number(*doc, p));
        return out;
    }
    using Numbers = std::vector<std::string>;
};

TEST_F(PositionNumbers, OptionsStartAsDefinedForTheRun) {
    // The clean-up puts the options back to their defaults, overriding the values set in SetUp.
    doc_part_assignments_cleanup();
    const PosnumOptions* o = doc_position_number_options();
    EXPECT_EQ(o->mode, 1);
    EXPECT_STREQ(o->prefix, "");
    EXPECT_EQ(o->start, 1);
    EXPECT_EQ(o->increment, 1);
    EXPECT_EQ(o->skip_noflat, 1);
    EXPECT_EQ(o->skip_nameless, 0);
    EXPECT_EQ(o->only_without_number, 1);
}

TEST_F(PositionNumbers, OnlyPartsWithoutANumberAreNumbered) {
    doc_part_set_position_number(doc, 2, "X");
    IntList parts = int_list({1, 2, 3, 4, 5});
    platform_message_box_queue_answer(IDOK);
    doc_assign_position_number(doc, &parts);
    // only_without_number is on by default, so part 2 keeps "X" and takes no number from the
    // sequence. Parts 1, 3, 4 and 5 get 10, 15, 20 and 25.
    EXPECT_EQ(numbers(), (Numbers{"A-10", "X", "A-15", "A-20", "A-25"}));
    EXPECT_EQ(doc->display.position_numbers, 1);
    EXPECT_EQ(doc_abort_flag(doc, -1), 0);
    array_free(&parts);
}

TEST_F(PositionNumbers, SkippingNamelessPartsKeepsTheOrderOfTheList) {
    for (int p : {1, 3, 4, 5}) doc_part_set_name(doc, p, "Board");
    doc_part_set_name(doc, 4, "Plinth NOFLAT");
    doc_position_number_options()->skip_nameless = 1;
    // Part 2 has no name and part 4 carries NOFLAT, so both are skipped. The rest are numbered in
    // list order: 5 gets A-10, 1 gets A-15 and 3 gets A-20.
    IntList parts = int_list({5, 2, 1, 3, 4});
    platform_message_box_queue_answer(IDOK);
    doc_assign_position_number(doc, &parts);
    EXPECT_EQ(numbers(), (Numbers{"A-15", "", "A-20", "", "A-10"}));
    array_free(&parts);
}

TEST_F(PositionNumbers, RemovingAndAnsweringNoChangesNothingButShowsTheNumbers) {
    doc_part_set_position_number(doc, 1, "7");
    // Mode 0 removes numbers. The first OK is for the options dialog, and the second answer is for
    // the confirmation box.
    doc_position_number_options()->mode = 0;
    IntList parts = int_list({1, 2});
    platform_message_box_queue_answer(IDOK);
    platform_message_box_queue_answer(IDNO);
    doc_assign_position_number(doc, &parts);
    EXPECT_EQ(numbers(), (Numbers{"7", "", "", "", ""}));
    // Even when the removal is refused, the display of position numbers is switched on.
    EXPECT_EQ(doc->display.position_numbers, 1);
    EXPECT_EQ(boxes(), std::vector<std::string>{"Realle delete position numbers ?"});
    platform_message_box_queue_answer(IDOK);
    platform_message_box_queue_answer(IDYES);
    doc_assign_position_number(doc, &parts);
    EXPECT_EQ(numbers(), (Numbers{"", "", "", "", ""}));
    array_free(&parts);
}

TEST_F(PositionNumbers, OnePartOrACancelledDialogAsksForTheNumber) {
    doc_part_set_position_number(doc, 3, "old");
    IntList one = int_list({3});
    TypedAnswers answers({"P-3"});
    doc_assign_position_number(doc, &one);
    // A single part skips the options dialog and is asked for its number directly, with its old
    // number as the preset and an empty prompt.
    EXPECT_EQ(TypedAnswers::asked(), (Asked{{"", "old"}}));
    EXPECT_EQ(numbers()[2], "P-3");

    IntList two = int_list({4, 5});
    platform_message_box_queue_answer(IDCANCEL);
    TypedAnswers typed({kCancel});
    doc_assign_position_number(doc, &two);
    // asked() lists only the one question of this second round. A cancelled dialog falls back to
    // it, and cancelling it too leaves part 4 unnumbered.
    EXPECT_EQ(TypedAnswers::asked().size(), 1u);
    EXPECT_EQ(numbers()[3], "");
    EXPECT_EQ(doc_abort_flag(doc, -1), 1);
    array_free(&one);
    array_free(&two);
}

// ---- names ---------------------------------------------------------------------------------

TEST_F(PartAssignments, NameAnswerIsTrimmedAndAnnouncedPerPartThenTogether) {
    for (int i = 1; i <= 3; ++i) add_kind_part(doc, 1, i);
    doc_part_set_name(doc, 2, "Side");
    IntList parts = int_list({2, 3});
    watch();
    TypedAnswers answers({"  Shelf "});
    doc_assign_part_name(doc, 0, &parts);
    // The preset is the first listed part's name. The answer loses its outer blanks before being
    // stored.
    EXPECT_EQ(TypedAnswers::asked(), (Asked{{"Part name (max 255 characters)", "Side"}}));
    EXPECT_STREQ(doc_part_name(*doc, 2), "Shelf");
    EXPECT_STREQ(doc_part_name(*doc, 3), "Shelf");
    // Each part is announced with mask 1024, then both together with mask 512.
    EXPECT_EQ(announced(1024), (std::vector<std::vector<int>>{{2}, {3}}));
    EXPECT_EQ(announced(512), (std::vector<std::vector<int>>{{2, 3}}));
    array_free(&parts);
}

TEST_F(PartAssignments, AnOverLongNameLeavesEveryPartAsItWas) {
    for (int i = 1; i <= 2; ++i) add_kind_part(doc, 1, i);
    doc_part_set_name(doc, 1, "Side");
    IntList parts = int_list({1, 2});
    // An answer of 255 characters is refused: no part changes, and the abort flag is set.
    TypedAnswers answers({std::string(255, 'n')});
    doc_assign_part_name(doc, 0, &parts);
    EXPECT_STREQ(doc_part_name(*doc, 1), "Side");
    EXPECT_STREQ(doc_part_name(*doc, 2), "");
    EXPECT_EQ(doc_abort_flag(doc, -1), 1);
    array_free(&parts);
}

TEST_F(PartAssignments, NameChoicePreselectsTheLastEqualEntry) {
    // "Door" appears at indexes 0 and 2.
    doc_assignment_names_list()->names = {"Door", "Top", "Door", "Side"};
    char chosen[64] = "unchanged";
    platform_message_box_queue_answer(IDOK);  // OK on the preselected entry
    // The last equal entry, index 2, is preselected, so OK returns 2.
    EXPECT_EQ(doc_choose_name_from_list(chosen, "Door"), 2);
    EXPECT_STREQ(chosen, "Door");
    platform_message_box_queue_answer(IDOK);
    // A name that is not in the list leaves entry 0 preselected.
    EXPECT_EQ(doc_choose_name_from_list(chosen, "Plinth"), 0);
    platform_message_box_queue_answer(IDCANCEL);
    // A cancel returns -1 and empties the buffer.
    EXPECT_EQ(doc_choose_name_from_list(chosen, "Side"), -1);
    EXPECT_STREQ(chosen, "");
}

struct DisplayCase {
    const char* name;
    const char* shown;
};

TEST_F(PartAssignments, DisplayNamesDropMarkerWorkshopSuffixAndNoflatTag) {
    const DisplayCase cases[] = {
        {"$Door_\xC2\xA7_12 (NOFLAT)", "Door"},
        {"  Shelf  ", "Shelf"},
        {"Top_\xC2\xA7_3", "Top"},
        // Trimmed before the markers go: blanks inside the markers stay.
        {"$ Door $", " Door "},
        {"\t $Side$ \n", "Side"},
        {"Shelf (Noflat) NOFLAT", "Shelf  NOFLAT"},
        {"", ""},
    };
    add_kind_part(doc, 1, 1);
    for (const DisplayCase& c : cases) {
        doc_part_set_name(doc, 1, c.name);
        EXPECT_STREQ(doc_part_display_name(*doc, 1), c.shown) << c.name;
    }
    // Part 0 has no name to show, so the result is empty.
    EXPECT_STREQ(doc_part_display_name(*doc, 0), "");
}

}  // namespace KV_FILE_ID
