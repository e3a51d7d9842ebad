// The part selection of the part tools (typed names and numbers, group mode
// and the group-level keys, the option bar, the filters), the part-tool
// front end with its repeat loop, and the part items of the pick context
// menu. Loops are fed by scripted events on flat parts in a top view.
#include "app/input_context.h"
#include "app/services_used.h"
#include "foundation/command_ids.h"
#include "input/part_selection.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "dialogs/value_entry.h"
#include "foundation/ui_texts.h"
#include "input/part_tool.h"
#include "input/pick_menu.h"
#include "input/prompts.h"
#include "model/attribute_columns.h"
#include "model/groups.h"
#include "model/part_info_columns.h"
#include "model/part_table.h"
#include "pick_fixture.h"
#include "platform/popup_menu.h"
#include "shell/menu_table.h"
#include "views/view_commands.h"

namespace KV_FILE_ID {
using namespace kvtest;

// Compares selections without regard to the order in which the loop stored them.
std::vector<int> sorted(const IntList& l) {
    std::vector<int> v = list_items(l);
    std::sort(v.begin(), v.end());
    return v;
}

// Four flat squares side by side, 20 wide with gaps of 5: part k has its
// lower left corner at (25 (k - 1), 0).
class PartSelection : public ::testing::Test, public PickPane {
protected:
    // square(25k) for k = 0..3 gives parts 1 to 4, each at the corner that on_part clicks.
    void SetUp() override {
        for (int k = 0; k < 4; ++k) square(25.0 * k);
    }
    // Restores global pick settings that tests change: group mode 0, box selection 1, thickness
    // default 19, and empty dialog and menu queues. Without this, a setting changed by one test,
    // such as the thickness default set to 30, would leak into later tests.
    void TearDown() override {
        array_free(&parts);
        array_free(&texts);
        array_free(&text_points);
        dlg_value_entry_clear();
        pick_group_mode(0);
        pick_select_in_box(1);
        pick_thickness_default(19.0);
        pick_menu_clear();
    }
    // A flat 20 by 20 square at z = 0 whose lower left corner is at (x, 0).
    int square(double x) { return flat({{x, 0, 0}, {x + 20, 0, 0}, {x + 20, 20, 0}, {x, 20, 0}}); }
    // A click on the lower left corner of part k.
    LoopScript& on_part(int k) { return click(25.0 * (k - 1), 0); }
    // doc_group_new reads members from index 1, so a placeholder 0 goes in front and the count
    // leaves it out: {1, 2} becomes {0, 1, 2} with count 2.
    int group(std::vector<int> members) {
        members.insert(members.begin(), 0);  // 1-based
        return doc_group_new(doc.d, static_cast<int>(members.size()) - 1, members.data());
    }
    // Starts the scripted events, then runs the selection loop. The flag before the empty text is
    // 1 only when the document already holds groups.
    int loop(int group_mode, int question = 0, int command = 0) {
        script.start();
        PickContext context{};
        return pick_parts_loop(doc.d, &context, group_mode, &parts, &texts, &text_points, 0,
                               question, 0, command, doc_group_count(doc.d, -1) > 0 ? 1 : 0, "");
    }

    // Filled by the loop and reused across loops in one test, which is why tests reset count or
    // free them between runs.
    IntList parts{};
    IntList texts{};
    IntList text_points{};
};

TEST_F(PartSelection, ClicksToggleAndEnterConfirms) {
    // Clicking part 1 twice takes it in and then out again, so only parts 3 and 4 remain at Enter.
    on_part(1);
    on_part(3);
    on_part(1);  // picked again: out
    on_part(4);
    enter();
    EXPECT_EQ(loop(0), 0);
    EXPECT_TRUE(script.finished());
    EXPECT_EQ(list_items(parts), (std::vector<int>{3, 4}));
    EXPECT_TRUE(pick_is_selected(3));
    EXPECT_FALSE(pick_is_selected(1));
}

TEST_F(PartSelection, TypedNamesMatchWithAStarWithoutRegardToCase) {
    doc_part_set_name(doc.d, 1, "Side left");
    doc_part_set_name(doc.d, 2, "Side right");
    doc_part_set_name(doc.d, 3, "Shelf");
    doc_part_set_name(doc.d, 4, "Back");
    struct Case {
        const char* text;
        int result;
        std::vector<int> taken;
    };
    // Matching trims blanks and ignores case. "  *E*  " takes both Sides and Shelf but not Back.
    // Digits name part numbers. A failed match or empty text returns 1 with nothing taken.
    const Case cases[] = {
        {"side*", 0, {1, 2}}, {"  *E*  ", 0, {1, 2, 3}},
        {"sh*", 0, {3}},      {"2;4", 0, {2, 4}},  // digits are part numbers
        {"door*", 1, {}},     {"", 1, {}},
    };
    for (const Case& c : cases) {
        IntList list{};
        EXPECT_EQ(pick_parts_by_typed_text(doc.d, nullptr, c.text, &list, 4), c.result) << c.text;
        EXPECT_EQ(list_items(list), c.taken) << c.text;
        array_free(&list);
    }
}

// Typed while the selection runs: the text selects, and a click on part 4
// afterwards still toggles it.
TEST_F(PartSelection, TextTypedDuringTheSelectionSelectsThenAClickToggles) {
    doc_part_set_name(doc.d, 1, "Side left");
    doc_part_set_name(doc.d, 2, "Side right");
    doc_part_set_name(doc.d, 3, "Shelf");
    doc_part_set_name(doc.d, 4, "Back");
    struct Case {
        const char* typed;
        std::vector<int> taken;
    };
    const Case cases[] = {
        {"side*", {1, 2, 4}},
        {"  sHeLf ", {3, 4}},
        {"2;4", {2}},  // typed in, then clicked out again
        {"door*", {4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        // Resets the out list and the selection sets, because every case runs its own loop on the
        // same fixture.
        parts.count = 0;
        pick_free_selection_sets();
        // The text selects first; the click on part 4 then toggles it. It adds 4 for "side*" and
        // "door*", and removes it again for "2;4".
        type(c.typed);
        on_part(4);
        enter();
        EXPECT_EQ(loop(0), 0);
        EXPECT_TRUE(script.finished());
        EXPECT_EQ(sorted(parts), c.taken);
        for (int p = 1; p <= 4; ++p)
            EXPECT_EQ(pick_is_selected(p),
                      std::find(c.taken.begin(), c.taken.end(), p) != c.taken.end())
                << p;
    }
}

// "?" asks the command's check for the parts that lack its attribute (here
// the price text of part 2) in place of selecting, but only with the
// question flag; without it "?" is a name that matches nothing.
TEST_F(PartSelection, AQuestionMarkRunsTheCommandsCheckOnlyWithTheQuestionFlag) {
    constexpr int kPriceText = 40290;
    // Runs with the question flag first and then without. The price texts are reset each round
    // because the question round writes 9.90 into part 2.
    for (const int question : {1, 0}) {
        SCOPED_TRACE(question);
        for (int p : {1, 3, 4}) doc_part_set_price_text(doc.d, p, "12.50");
        doc_part_set_price_text(doc.d, 2, "");
        parts.count = 0;
        platform_message_box_clear_shown();
        type("?");
        // With the flag, the check asks for part 2's text and the script answers 9.90. No part is
        // selected and one message starting "All parts have" follows. Without the flag, "?"
        // matches no name, so a click and Enter select part 1.
        if (question) {
            // The check's own question for part 2, a line of its own.
            script.then([] { ui2_post_text_event("9.90"); },
                        [] {
                            const InputContext* c = ui2_current_input_context();
                            return c && c->waiting && (c->accept_mask & kAcceptText);
                        });
        } else {
            on_part(1);
            enter();
        }
        EXPECT_EQ(loop(0, question, kPriceText), 0);
        EXPECT_TRUE(script.finished());
        const auto& shown = platform_message_box_shown();
        if (question) {
            EXPECT_EQ(list_items(parts), std::vector<int>{});
            EXPECT_STREQ(doc_part_price_text(*doc.d, 2), "9.90");
            ASSERT_EQ(shown.size(), 1u);
            EXPECT_EQ(shown[0].text.rfind("All parts have", 0), 0u) << shown[0].text;
        } else {
            EXPECT_EQ(list_items(parts), std::vector<int>{1});
            EXPECT_STREQ(doc_part_price_text(*doc.d, 2), "");
            EXPECT_TRUE(shown.empty());
        }
        ui2_abort_flag(0);
    }
}

TEST_F(PartSelection, InGroupModeAClickTogglesTheWholeGroup) {
    group({1, 2});
    // Part 1 is in group {1, 2}, so the click brings in both parts.
    on_part(1);  // the group comes in
    on_part(3);  // a part of no group: alone
    enter();
    loop(1);
    EXPECT_EQ(sorted(parts), (std::vector<int>{1, 2, 3}));

    // A second loop starts from the {1, 2, 3} left in parts. The button-up at pane fraction 0.25
    // lands on part 2, and Enter follows.
    LoopScript again;
    again.then([this] { ui2_post_button_up(win(), 0, .25, 0, 1, 0, 1); }, waiting)
        .then([] { ui2_post_accept_event(2, 0); }, waiting);
    again.start();
    PickContext context{};
    // Part 2 belongs to the fully selected group: the whole group goes.
    pick_parts_loop(doc.d, &context, 1, &parts, &texts, &text_points, 0, 0, 0, 0, 1, "");
    EXPECT_EQ(sorted(parts), (std::vector<int>{3}));
}

TEST_F(PartSelection, GroupLevelKeysWidenToEnclosingGroups) {
    // inner gets outer's key as its parent. Each level-up from part 1 widens the pick to the next
    // enclosing group, ending with {1, 2, 3}.
    const int inner = group({1, 2});
    const int outer = group({3});
    doc_group_set_parent_key(doc.d, inner, doc_group_key(*doc.d, outer));
    on_part(1);
    key(kCmdGroupLevelUp);
    key(kCmdGroupLevelUp);
    enter();
    loop(0);
    EXPECT_EQ(sorted(parts), (std::vector<int>{1, 2, 3}));

    // Down at level 0 changes nothing; down after up goes back.
    array_free(&parts);
    LoopScript down;
    // The click at the pane origin picks part 1. Down at level 0 changes nothing, and the up and
    // down after it cancel out, so only part 1 is left.
    down.then([this] { ui2_post_button_up(win(), 0, 0, 0, 1, 0, 1); }, waiting)
        .then([] { ui2_post_accelerator_event(kCmdGroupLevelDown); }, waiting)
        .then([] { ui2_post_accelerator_event(kCmdGroupLevelUp); }, waiting)
        .then([] { ui2_post_accelerator_event(kCmdGroupLevelDown); }, waiting)
        .then([] { ui2_post_accept_event(2, 0); }, waiting);
    down.start();
    PickContext context{};
    pick_parts_loop(doc.d, &context, 0, &parts, &texts, &text_points, 0, 0, 0, 0, 1, "");
    EXPECT_TRUE(down.finished());
    EXPECT_EQ(sorted(parts), (std::vector<int>{1}));
}

TEST_F(PartSelection, ACancelClearsTheSelection) {
    on_part(2);
    // Escape empties both the out list and the part's selected mark.
    escape();
    loop(0);
    EXPECT_EQ(parts.count, 0);
    EXPECT_FALSE(pick_is_selected(2));
}

TEST_F(PartSelection, OptionBarOffersGroupsAndTextBoxOnlyWhenThereAreAny) {
    // With no groups and no 2D texts, the bar has 11 items, and box selection and group mode read
    // back as 0. Passing -1 only reads the setting.
    pick_option_menu_setup(doc.d, 1, 1, 40027);
    EXPECT_EQ(ui2_menu_item_count(kMenuPartOptions), 11);
    EXPECT_EQ(pick_select_in_box(-1), 0);  // no 2D texts
    EXPECT_EQ(pick_group_mode(-1), 0);     // no groups
    EXPECT_EQ(ui2_current_menu(-1), kMenuPartOptions);

    group({1, 2});
    pick_option_menu_setup(doc.d, 0, 1, 40027);
    // A group adds two items at the end, "*" and "Groups +", for 13 in all.
    EXPECT_EQ(ui2_menu_item_count(kMenuPartOptions), 13);
    EXPECT_EQ(ui2_menu_item_text(kMenuPartOptions, 11), "*");
    EXPECT_EQ(ui2_menu_item_text(kMenuPartOptions, 12), "Groups +");
}

TEST_F(PartSelection, ThicknessFilterWithItsDefaultAndACancel) {
    // Parts 5 and 6: boards 19 and 30 thick.
    add_box_part(doc.d, {0, 50, 0}, {60, 90, 19});
    add_box_part(doc.d, {65, 50, 0}, {99, 95, 30});
    // Answer 1 accepts the default of 19, so only part 5 matches.
    platform_message_box_queue_answer(1);  // OK with the default 19
    EXPECT_EQ(pick_parts_by_thickness(doc.d, &parts), 0);
    EXPECT_EQ(list_items(parts), (std::vector<int>{5}));
    EXPECT_EQ(dlg_value_entry_prompts().back(), "Thickness");

    // Answer 2 cancels: the result is -1 and the earlier list is left untouched.
    platform_message_box_queue_answer(2);  // cancelled: the list stays
    EXPECT_EQ(pick_parts_by_thickness(doc.d, &parts), -1);
    EXPECT_EQ(list_items(parts), (std::vector<int>{5}));

    platform_message_box_queue_answer(1);
    // Entering 30 takes part 6 and makes 30 the new default, which TearDown resets to 19.
    dlg_value_entry_queue_number(30);
    array_free(&parts);
    EXPECT_EQ(pick_parts_by_thickness(doc.d, &parts), 0);
    EXPECT_EQ(list_items(parts), (std::vector<int>{6}));
    EXPECT_DOUBLE_EQ(pick_thickness_default(-1), 30);
}

TEST_F(PartSelection, AllPartsAndTheNewestThroughTheOptionBar) {
    doc_part_set_hidden(doc.d, 4, 1, 0);
    // Option command 2 takes all parts and sets all_taken, but the hidden part 4 is left out.
    script.then([] { ui2_post_option_command_event(2); }, waiting);
    script.start();
    int all_taken = 0;
    EXPECT_EQ(pick_selection_for_command(doc.d, 0, &parts, &texts, &text_points, 0, 0, 45069,
                                         &all_taken, "VISIBLE"),
              0);
    EXPECT_EQ(all_taken, 1);
    EXPECT_EQ(list_items(parts), (std::vector<int>{1, 2, 3}));  // the hidden part may not change
}

// ---------------------------------------------------------------------------
// The part-tool front end
// ---------------------------------------------------------------------------

class PartTool : public ::testing::Test, public PickPane {
protected:
    void TearDown() override { array_free(&parts); }
    bool visible(int part) { return doc_part_is_hidden(*doc.d, part) == 0; }
    IntList parts{};
};

// With no parts, the tool shows one message and leaves the list empty.
TEST_F(PartTool, VisibleWithoutPartsSaysSoAndSelectsNothing) {
    pick_run_part_tool(doc.d, 45069, &parts, 0);
    ASSERT_EQ(platform_message_box_shown().size(), 1u);
    EXPECT_EQ(platform_message_box_shown()[0].text, "Part tools require at least 1 part");
    EXPECT_EQ(parts.count, 0);
}

TEST_F(PartTool, AOnePartModelTakesThePartWithoutAsking) {
    flat({{0, 0, 0}, {20, 0, 0}, {20, 20, 0}});
    // With a single part there is no question, so no input context is left waiting, and the bar
    // and prompt show the tool's name.
    pick_run_part_tool(doc.d, 45069, &parts, 0);  // no script: it must not wait
    EXPECT_TRUE(visible(1));
    EXPECT_EQ(ui2_current_input_context(), nullptr);
    EXPECT_EQ(ui2_menu_item_text(kMenuPartOptions, 0), "VISIBLE");
    EXPECT_STREQ(input_selection_prompt(), "Visible");
}

TEST_F(PartTool, SelectedPartsStayVisibleUntilACancelEndsTheRepeat) {
    for (int k = 0; k < 3; ++k) flat({{25.0 * k, 0, 0}, {25.0 * k + 20, 0, 0}, {25.0 * k, 20, 0}});
    // Parts 1 and 2 are clicked and confirmed. The tool repeats its question, and Escape ends it
    // with part 3 hidden.
    click(0, 0);
    click(25, 0);
    enter();
    escape();  // the tool asks again: a cancel ends it
    script.start();
    pick_run_part_tool(doc.d, 45069, &parts, 0);
    EXPECT_TRUE(script.finished());
    EXPECT_TRUE(visible(1));
    EXPECT_TRUE(visible(2));
    EXPECT_FALSE(visible(3));
}

TEST_F(PartTool, TheCommandTable) {
    struct Case {
        int command;
        int title, prompt, question, undo;
        const char* code;
    };
    // Rows with a text code have title and prompt 0 in this table.
    const Case cases[] = {
        {45069, 25714, 25715, 0, 0, nullptr}, {40028, 16622, 16623, 0, 0, nullptr},
        {40746, 16652, 16653, 0, 0, nullptr}, {40357, 16696, 16697, 0, 0, nullptr},
        {40294, 16660, 16661, 1, 1, nullptr}, {40388, 25082, 25083, 1, 1, nullptr},
        {40290, 0, 0, 1, 0, "SL011"},         {40391, 0, 0, 0, 0, "SL035"},
        {40301, 0, 0, 1, 1, "SL009"},
    };
    for (const Case& c : cases) {
        PartToolCommand row{};
        ASSERT_TRUE(pick_part_tool_command(c.command, &row)) << c.command;
        EXPECT_EQ(row.title, c.title) << c.command;
        EXPECT_EQ(row.prompt, c.prompt) << c.command;
        EXPECT_EQ(row.question, c.question) << c.command;
        EXPECT_EQ(row.undo, c.undo) << c.command;
        EXPECT_STREQ(row.code ? row.code : "", c.code ? c.code : "") << c.command;
    }
    // An unknown command returns false even with a null row.
    EXPECT_FALSE(pick_part_tool_command(12345, nullptr));
}

// ---------------------------------------------------------------------------
// The part items of the context menu
// ---------------------------------------------------------------------------

class PickMenu : public ::testing::Test, public PickPane {
protected:
    void TearDown() override {
        pick_menu_clear();
        platform_popup_menus_clear_shown();
    }
    std::vector<int> ids(const PopupMenu& m) {
        std::vector<int> v;
        // Records each separator as 0 so that the item order can be compared as one vector.
        for (const PopupMenuItem& i : m.items) v.push_back(i.separator ? 0 : i.id);
        return v;
    }
    bool visible(int part) { return doc_part_is_hidden(*doc.d, part) == 0; }
};

TEST_F(PickMenu, ItemsByWhatLiesUnderThePointer) {
    flat({{0, 0, 0}, {20, 0, 0}, {20, 20, 0}});
    PopupMenu none;
    // With one part only, the menu gets nothing but the separator.
    ui2_note_mouse_view_position(win(), 0, .5, .5);
    pick_menu_add_items(doc.d, &none);
    EXPECT_EQ(ids(none), (std::vector<int>{0}));  // one part: the separator only

    flat({{60, 0, 0}, {80, 0, 0}, {80, 20, 0}});
    PopupMenu empty;
    // The pointer at the pane centre is over no part: only 45069 and 45039 come before the
    // separator.
    pick_menu_add_items(doc.d, &empty);
    EXPECT_EQ(ids(empty), (std::vector<int>{45069, 45039, 0}));
    EXPECT_EQ(empty.items[0].text, "Selected parts visible");
    EXPECT_EQ(empty.items[1].text, "All parts visible");

    PopupMenu over;
    ui2_note_mouse_view_position(win(), 0, .8, .2);
    // Over part 2 the two part items 45040 and 45041 come first, and part 2 is selected and held
    // in the menu parts while the menu is open.
    pick_menu_add_items(doc.d, &over);
    EXPECT_EQ(ids(over), (std::vector<int>{45040, 45041, 45069, 45039, 0}));
    EXPECT_TRUE(pick_is_selected(2));  // while the menu is open
    EXPECT_EQ(list_items(*pick_menu_parts()), (std::vector<int>{2}));

    // 45040 leaves only part 2 visible and empties the menu parts.
    pick_menu_execute(doc.d, 45040);
    EXPECT_FALSE(visible(1));
    EXPECT_TRUE(visible(2));
    EXPECT_EQ(pick_menu_parts()->count, 0);
}

TEST_F(PickMenu, APartCommandHidesAndAViewItemLeavesThePartsAlone) {
    flat({{0, 0, 0}, {20, 0, 0}, {20, 20, 0}});
    flat({{60, 0, 0}, {80, 0, 0}, {80, 20, 0}});
    ui2_note_mouse_view_position(win(), 0, .2, .2);
    // The queued answer is the item chosen from the shown menu; view_context_menu returns it after
    // it has run.
    platform_message_box_queue_answer(45041);
    EXPECT_EQ(view_context_menu(doc.d, win(), 0, 10, 10), 45041);
    EXPECT_FALSE(visible(1));
    EXPECT_TRUE(visible(2));
    EXPECT_EQ(pick_menu_parts()->count, 0);

    ui2_note_mouse_view_position(win(), 0, .8, .2);
    // A view item leaves visibility as it was and drops both the menu parts and the selection
    // mark.
    platform_message_box_queue_answer(41812);  // a display toggle of the view
    EXPECT_EQ(view_context_menu(doc.d, win(), 0, 10, 10), 41812);
    EXPECT_TRUE(visible(2));
    EXPECT_EQ(pick_menu_parts()->count, 0);
    EXPECT_FALSE(pick_is_selected(2));
}

}  // namespace KV_FILE_ID
