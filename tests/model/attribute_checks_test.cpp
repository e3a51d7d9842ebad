// The attribute checks ("?" in a part-attribute command): which parts are
// asked, in which order, with which title and preset, what a cancel stops,
// and the closing message; and the typed assignments they call. The
// questions are answered from timers inside their own input loops.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include <unistd.h>

#include "foundation/number_text.h"
#include "model/attribute_checks.h"
#include "model/attribute_columns.h"
#include "model/drawing_units.h"
#include "model/layers.h"
#include "model/part_assignments.h"
#include "model/part_info_columns.h"
#include "model/services_used.h"
#include "platform/message_box.h"
#include "projectfile/undo.h"
#include "tests/model/model_fixture.h"
#include "tests/model/part_fixture.h"
#include "tests/model/relation_fixture.h"
#include "test_env.h"
#include "typed_answers.h"

namespace KV_FILE_ID {
using namespace kvtest;

using Asked = std::vector<std::pair<std::string, std::string>>;
// An answer that cancels the question instead of typing text.
constexpr const char* kCancel = TypedAnswers::kCancel;

// Ten parts without geometry: parts 4 and 7 hidden, part 9 on layer 5,
// which is locked.
class AttributeChecks : public ModelTest {
protected:
    // Initialised after the ModelTest base, whose document it points into.
    Document* doc = d.doc;

    void SetUp() override {
        ModelTest::SetUp();
        // The check and assignment modules are cleaned up at both ends of every test, and the
        // abort flag zeroed, because several tests read that flag as their result.
        doc_attribute_checks_cleanup();
        doc_part_assignments_cleanup();
        ui2_abort_flag(0);
        // The layer table must exist before parts are put on layers. All ten parts start on the
        // current layer 1.
        ASSERT_EQ(doc_layer_table_alloc(&doc->layers, 256), 0);
        doc_layer_table_defaults(&doc->layers);
        doc_set_current_layer_number(doc, 1);
        for (int i = 1; i <= 10; ++i) add_kind_part(doc, 1, i);
        doc_part_set_hidden(doc, 4, 1, 0);
        doc_part_set_hidden(doc, 7, 1, 0);
        doc_part_set_layer(doc, 9, 5);
        // A '0' in changeable marks layer 5 as locked, so part 9 is passed over by the checks,
        // like the hidden parts 4 and 7.
        doc->layers.flags.changeable[5] = '0';
    }
    void TearDown() override {
        doc_attribute_checks_cleanup();
        doc_part_assignments_cleanup();
        ui2_abort_flag(0);
    }

    // Texts of the message boxes shown so far, in order; tests clear them before a second check.
    static std::vector<std::string> boxes() {
        std::vector<std::string> out;
        for (const ShownMessageBox& b : platform_message_box_shown()) out.push_back(b.text);
        return out;
    }
    // Every part but `except` gets the text.
    void fill_all(int (*setter)(Document*, int, const char*), int except) {
        for (int p = 1; p <= 10; ++p)
            if (p != except) setter(doc, p, "x");
    }
};

// ---- text checks ---------------------------------------------------------------------

struct TextCheck {
    // Menu command id passed to doc_check_all_parts_have.
    int command;
    int (*setter)(Document*, int, const char*);
    const char* (*getter)(const Document&, int);
    // Every entry expects the same text, since these columns have empty titles.
    const char* closing;  // the message, the column title being empty so far
};

// Ten text checks that must behave alike. Ids just beside them are used in
// AnIdWithoutCheckAsksNothing.
const TextCheck kTextChecks[] = {
    {40290, doc_part_set_price_text, doc_part_price_text, "All parts have "},
    {40291, doc_part_set_article_number, doc_part_article_number, "All parts have "},
    {40292, doc_part_set_designation, doc_part_designation, "All parts have "},
    {40293, doc_part_set_dimension_text, doc_part_dimension_text, "All parts have "},
    {40295, doc_part_set_custom_text1, doc_part_custom_text1, "All parts have "},
    {40306, doc_part_set_construction_type, doc_part_construction_type, "All parts have "},
    {40307, doc_part_set_position_number, doc_part_position_number, "All parts have "},
    {40760, doc_part_set_custom_text2, doc_part_custom_text2, "All parts have "},
    {40762, doc_part_set_custom_text4, doc_part_custom_text4, "All parts have "},
    {40764, doc_part_set_custom_text6, doc_part_custom_text6, "All parts have "},
};

// Each round refills all parts first, which overwrites the previous round's answer in part 2.
TEST_F(AttributeChecks, EachTextCheckAsksOnlyTheChangeablePartThatLacksItsValue) {
    for (const TextCheck& c : kTextChecks) {
        SCOPED_TRACE(c.command);
        platform_message_box_clear_shown();
        fill_all(c.setter, 0);
        // Blanks alone count as missing, but the answer with its leading blanks is stored as
        // typed, with no trimming.
        c.setter(doc, 2, "   ");  // blanks count as missing
        c.setter(doc, 4, "");     // hidden
        c.setter(doc, 9, "");     // locked layer
        TypedAnswers answers({"  val 2"});
        // Only part 2 is asked: part 4 is hidden and part 9 lies on the locked layer, so both keep
        // their empty text.
        EXPECT_EQ(doc_check_all_parts_have(doc, c.command), 0);
        EXPECT_EQ(TypedAnswers::asked().size(), 1u);
        EXPECT_TRUE(answers.all_used());
        EXPECT_STREQ(c.getter(*doc, 2), "  val 2");
        EXPECT_STREQ(c.getter(*doc, 4), "");
        EXPECT_STREQ(c.getter(*doc, 9), "");
        EXPECT_EQ(boxes(), std::vector<std::string>{c.closing});
        EXPECT_EQ(doc_abort_flag(doc, -1), 0);
    }
}

// Nothing is asked, yet the closing message is still shown.
TEST_F(AttributeChecks, PriceCheckWithEveryPartPricedAsksNothing) {
    fill_all(doc_part_set_price_text, 0);
    doc_part_set_price_text(doc, 7, "");  // hidden: never asked
    TypedAnswers answers({});
    EXPECT_EQ(doc_check_all_parts_have(doc, 40290), 0);
    EXPECT_TRUE(TypedAnswers::asked().empty());
    EXPECT_EQ(boxes(), std::vector<std::string>{"All parts have "});
}

TEST_F(AttributeChecks, PriceAssignmentTakesAnUndoCheckpoint) {
    // Snapshots go into a work folder of the test's own.
    const std::string work = kv_test_fresh_dir("attribute_checks") + "/";
    // Undo on with depth 100, snapshots armed and the fresh-document flag cleared, so the
    // assignment below writes its checkpoint into this folder.
    std::snprintf(doc->settings.Undo_pfad_20, sizeof doc->settings.Undo_pfad_20, "%s",
                  work.c_str());
    doc->settings.Undo_flag = 1;
    doc->settings.Undo_tiefe = 100;
    doc->undo_ring.first = 1;
    projfile_undo_snapshots_armed(1);
    projfile_fresh_document_flag(0);
    IntList one = int_list({3});
    TypedAnswers answers({"9.90"});
    // One answer is asked for the whole list and stored into part 3.
    doc_assign_price_text(doc, &one);
    // The parts have no geometry, so the snapshot is its list entry alone.
    EXPECT_EQ(doc->undo_ring.current, 1) << "one checkpoint";
    EXPECT_EQ(access((work + "undo.lst").c_str(), F_OK), 0);
    EXPECT_STREQ(doc_part_price_text(*doc, 3), "9.90");
    array_free(&one);
    // The assignment leaves the project marked modified; the flag is cleared here.
    projfile_modified_flag(0);
}

TEST_F(AttributeChecks, CancelAtTheThirdPartStopsTheWalkWithoutMessage) {
    TypedAnswers answers({"A1", "A2", kCancel, "never"});
    // Parts are asked in ascending order. The cancel at part 3 returns 1, so "never" is not used
    // and part 5 stays empty. No closing message appears, and the abort flag is set.
    EXPECT_EQ(doc_check_all_parts_have(doc, 40291), 1);
    EXPECT_EQ(TypedAnswers::asked().size(), 3u);
    EXPECT_STREQ(doc_part_article_number(*doc, 1), "A1");
    EXPECT_STREQ(doc_part_article_number(*doc, 2), "A2");
    EXPECT_STREQ(doc_part_article_number(*doc, 3), "");
    EXPECT_STREQ(doc_part_article_number(*doc, 5), "");
    EXPECT_TRUE(boxes().empty());
    EXPECT_EQ(doc_abort_flag(doc, -1), 1);
}

TEST_F(AttributeChecks, AnIdWithoutCheckAsksNothing) {
    TypedAnswers answers({});
    // Ids without a check return 0, ask nothing and show no message.
    for (int id : {0, 40289, 40296, 40308, 40765}) {
        EXPECT_EQ(doc_check_all_parts_have(doc, id), 0) << id;
    }
    EXPECT_TRUE(TypedAnswers::asked().empty());
    EXPECT_TRUE(boxes().empty());
}

// ---- numbers ---------------------------------------------------------------------------

TEST_F(AttributeChecks, GammaCheckPresetsTheLastGammaEnteredFormattedAsALength) {
    for (int p = 1; p <= 10; ++p) doc_part_set_gamma(doc, p, 1.0, 0);
    // A gamma of 1e-7 is treated like 0, so both parts 2 and 5 are asked.
    doc_part_set_gamma(doc, 2, 1e-7, 0);  // below the tolerance: missing
    doc_part_set_gamma(doc, 5, 0.0, 0);
    TypedAnswers answers({"3.5", "4.25"});
    EXPECT_EQ(doc_check_all_parts_have(doc, 40386), 0);
    const std::string zero = format_length(*doc, 0.0, unit_kind(*doc), 0, 0);
    const std::string last = format_length(*doc, 3.5, unit_kind(*doc), 0, 0);
    // The first preset is zero as a length; the second is 3.5, the answer just given, so each
    // answer becomes the next preset and ends as doc_last_gamma. This closing message carries the
    // title Gamma.
    EXPECT_EQ(TypedAnswers::asked(), (Asked{{"Gamma", zero}, {"Gamma", last}}));
    EXPECT_DOUBLE_EQ(doc_part_gamma(*doc, 2), 3.5);
    EXPECT_DOUBLE_EQ(doc_part_gamma(*doc, 5), 4.25);
    EXPECT_DOUBLE_EQ(doc_last_gamma(), 4.25);
    EXPECT_EQ(boxes(), std::vector<std::string>{"All parts have Gamma"});
}

TEST_F(AttributeChecks, ExtraLengthPresetIsThePartsOwnValueWhenItHasOne) {
    IntList two = int_list({6, 8});
    doc_part_set_extra_length(doc, 6, 12.0, 0);
    TypedAnswers answers({"0", kCancel});
    // A single question covers both parts. Its preset is part 6's own 12, and the answer 0 goes
    // into both. The abort flag stays 0, which shows the kCancel answer was not used here.
    doc_assign_extra_length(doc, &two);
    EXPECT_EQ(TypedAnswers::asked().at(0).second, format_length(*doc, 12.0, unit_kind(*doc), 0, 0));
    EXPECT_DOUBLE_EQ(doc_part_extra_length(*doc, 6), 0.0);
    EXPECT_DOUBLE_EQ(doc_part_extra_length(*doc, 8), 0.0);
    EXPECT_EQ(doc_abort_flag(doc, -1), 0);
    doc_part_set_extra_length(doc, 6, 12.0, 0);
    // The cancel leaves part 6's restored 12 and sets the abort flag.
    doc_assign_extra_length(doc, &two);  // cancelled: nothing stored
    EXPECT_DOUBLE_EQ(doc_part_extra_length(*doc, 6), 12.0);
    EXPECT_EQ(doc_abort_flag(doc, -1), 1);
    array_free(&two);
}

// ---- texts over their limit ----------------------------------------------------------------

TEST_F(AttributeChecks, ATextOverTheLimitLeavesEveryPartAsItWasAndCountsAsCancel) {
    IntList parts = int_list({1, 2, 3});
    for (int p : {1, 2, 3}) doc_part_set_price_text(doc, p, "old");
    // 39 characters fit; 40 do not, also when each is two bytes.
    const std::string fits(39, 'a');
    std::string over;
    for (int i = 0; i < 40; ++i) over += "\xC3\xA4";  // 'ä'
    // Each assignment asks once for the whole list. The over-long answer leaves all three parts at
    // "old" and sets the abort flag; the 39-character answer is stored into all three.
    TypedAnswers answers({over, fits});
    doc_assign_price_text(doc, &parts);
    for (int p : {1, 2, 3}) EXPECT_STREQ(doc_part_price_text(*doc, p), "old") << p;
    EXPECT_EQ(doc_abort_flag(doc, -1), 1);
    doc_assign_price_text(doc, &parts);
    for (int p : {1, 2, 3}) EXPECT_EQ(doc_part_price_text(*doc, p), fits) << p;
    EXPECT_EQ(doc_abort_flag(doc, -1), 0);
    array_free(&parts);
}

// ---- custom texts and the generic assignment ------------------------------------------------

TEST_F(AttributeChecks, CustomTextAnnouncesEveryPartAlsoAfterACancel) {
    // This test works on the global document, with the guard around it.
    TheDocumentGuard guard;
    Document* td = &theDocument;
    for (int i = 1; i <= 3; ++i) add_kind_part(td, 1, i);
    ObserverLog log;
    // The observer is registered for mask 0x3FFF and records every call into the log.
    ASSERT_EQ(doc_observer_add(0x3FFF, 0, 0, 0, 0, &ObserverLog::record, &log), 0);
    IntList parts = int_list({1, 3});
    TypedAnswers answers({kCancel});
    doc_assign_custom_text(td, 3, &parts);
    std::vector<int> announced;
    for (const auto& c : log.calls)
        if (c.masks[0] == 1024 && !c.elements.empty()) announced.push_back(c.elements[0]);
    EXPECT_EQ(announced, (std::vector<int>{1, 3}));
    EXPECT_EQ(doc_abort_flag(td, -1), 1);
    EXPECT_STREQ(doc_part_custom_text3(*td, 1), "");
    array_free(&parts);
}

// ---- names -------------------------------------------------------------------------------

TEST_F(AttributeChecks, NameChecksTypeOrChooseFromTheNamesList) {
    for (int p = 1; p <= 10; ++p) doc_part_set_name(doc, p, "Side");
    doc_part_set_name(doc, 3, "");
    doc_part_set_name(doc, 6, "");
    // Entry numbers count from 0 in this list: 1 picks Shelf and 2 picks Top.
    doc_assignment_names_list()->names = {"Door", "Shelf", "Top"};
    // 40294: the names dialog, OK with the entry 1, then OK with entry 2.
    platform_message_box_queue_answer(IDOK);
    platform_message_box_queue_answer(1);
    platform_message_box_queue_answer(IDOK);
    platform_message_box_queue_answer(2);
    {
        TypedAnswers none({});
        EXPECT_EQ(doc_check_all_parts_have(doc, 40294), 0);
        EXPECT_TRUE(TypedAnswers::asked().empty());
    }
    EXPECT_STREQ(doc_part_name(*doc, 3), "Shelf");
    EXPECT_STREQ(doc_part_name(*doc, 6), "Top");
    EXPECT_EQ(boxes(), std::vector<std::string>{"All parts have a name"});

    // 40299: typed, trimmed.
    platform_message_box_clear_shown();
    doc_part_set_name(doc, 8, "");
    TypedAnswers typed({"  Back wall  "});
    EXPECT_EQ(doc_check_all_parts_have(doc, 40299), 0);
    // Parts 3 and 6 were named above, so only part 8 is asked. The title states the limit, the
    // preset is empty, and the answer is trimmed on both sides.
    EXPECT_EQ(TypedAnswers::asked(), (Asked{{"Part name (max 255 characters)", ""}}));
    EXPECT_STREQ(doc_part_name(*doc, 8), "Back wall");
    EXPECT_EQ(boxes(), std::vector<std::string>{"All parts have a name"});
}

TEST_F(AttributeChecks, NameFromTheListCancelledStopsTheCheck) {
    doc_assignment_names_list()->names = {"Door"};
    // A cancel in the names dialog for the first part stops the whole check with 1, without
    // storing a name or showing a message.
    platform_message_box_queue_answer(IDCANCEL);
    EXPECT_EQ(doc_check_all_parts_have(doc, 40294), 1);
    EXPECT_STREQ(doc_part_name(*doc, 1), "");
    EXPECT_TRUE(boxes().empty());
}

// ---- placeholder variants ----------------------------------------------------------------

TEST_F(AttributeChecks, FromVariantsStoreIntoEveryPartFromTheFirstGiven) {
    TypedAnswers answers({"ART-7", "Carcass"});
    // Each call asks once and stores the answer into every part from the given one to 10: parts 8
    // to 10 for the article number, only part 10 for the designation.
    doc_assign_article_number_from(doc, 8);
    doc_assign_designation_from(doc, 10);
    for (int p = 1; p <= 10; ++p) {
        EXPECT_STREQ(doc_part_article_number(*doc, p), p >= 8 ? "ART-7" : "") << p;
        EXPECT_STREQ(doc_part_designation(*doc, p), p == 10 ? "Carcass" : "") << p;
    }
}

}  // namespace KV_FILE_ID
