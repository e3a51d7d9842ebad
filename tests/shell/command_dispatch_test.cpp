// The dispatcher's general path: what a general command resets before and
// after its operation, what a refused one leaves alone, how long shown
// numbers last, and the part visibility commands.
#include <gtest/gtest.h>

#include <QTimer>

#include <vector>

#include "app/command_exec.h"
#include "app/input_context.h"
#include "shell/frame_access.h"
#include "shell/main_frame.h"
#include "app/selection_state.h"
#include "input/prompts.h"
#include "input/selection_set.h"
#include "model/lights.h"
#include "model/services_used.h"
#include "model/part_visibility.h"
#include "tests/model/part_fixture.h"
#include "tests/model/relation_fixture.h"
#include "views/view_menu_commands.h"
#include "views/view_services.h"

namespace KV_FILE_ID {
using namespace kvtest;

// The nine commands that show numbers or names.
constexpr int kShowCommands[] = {40370, 40371, 40372, 40373, 40374, 40375, 40385, 43866, 43916};

// Dereferences the pointer from view_shown_numbers_switch without a check, so it is called only
// with ids from kShowCommands. It returns the current switch value in theDocument for that show
// command.
int shown(int command) {
    return *view_shown_numbers_switch(&theDocument, command);
}

// The guard restores theDocument. The destructor clears the process-wide state these tests touch:
// the deferred command, markers, selection, the four prompts, the abort flag and the current
// command id. This keeps one test's leftovers from changing the next test's results.
class GeneralPath : public testing::Test {
protected:
    TheDocumentGuard guard;
    ~GeneralPath() override {
        ui2_clear_deferred_command();
        view_markers_free();
        pick_selection_free();
        input_prompt1_clear();
        input_prompt2_clear();
        input_prompt3_clear();
        input_prompt4_set(nullptr);
        ui2_abort_flag(0);
        ui2_current_command_id(0);
    }
};

// Each show command runs twice, and the second run must leave the switch at 1 instead of toggling
// it off.
TEST_F(GeneralPath, ShownNumbersLastUntilTheNextGeneralCommand) {
    for (int id : kShowCommands) {
        SCOPED_TRACE(id);
        ui2_execute_command(&theDocument, id, nullptr);
        EXPECT_EQ(shown(id), 1);
        ui2_execute_command(&theDocument, id, nullptr);  // never switches off
        EXPECT_EQ(shown(id), 1);
    }
    // A view command leaves them (the zoom rectangle, cancelled at its first
    // corner); a general command (measure distance) clears all.
    QTimer::singleShot(0, [] { ui2_post_cancel_event(256, 0); });
    // The zero-delay timer fires only once an event loop runs, which here is the zoom rectangle
    // command's own wait for input. So the posted cancel ends that command at its first corner
    // instead of blocking the test.
    ui2_execute_command(&theDocument, 1019, nullptr);
    EXPECT_EQ(shown(40370), 1);
    // Set to a nonzero value first, so the 0 read after the general command proves that command
    // reset it.
    theDocument.thickness_face_part = 3;
    ui2_execute_command(&theDocument, 40329, nullptr);
    for (int id : kShowCommands) EXPECT_EQ(shown(id), 0) << id;
    EXPECT_EQ(theDocument.thickness_face_part, 0);
    // 40376 is not among the nine show commands, yet it also reads 0 after the general command.
    EXPECT_EQ(view_show_numbers(&theDocument, 40376), 0);
}

// Sets every piece of state that a general command resets to a non-default value first. That
// covers selected parts 1 and 3, a selected light, a marker, the prompts and edit texts, temporary
// objects, point input state 2, cursor feedback off, selection state 4 and disarmed undo
// snapshots. Each is then checked for its reset value.
TEST_F(GeneralPath, GeneralCommandResetsDisplayAndInteractionState) {
    for (int i = 1; i <= 3; ++i) add_kind_part(&theDocument, 12, i);
    IntList parts = int_list({1, 3});
    pick_select_list(&theDocument, &parts, 0);
    array_free(&parts);
    const int light = doc_light_add(&theDocument, 1);
    IntList lights = int_list({light});
    doc_lights_set_selected_list(&theDocument, 1, &lights);
    array_free(&lights);
    // Stops the test if the light was not selected, because the later check that it is deselected
    // would then prove nothing.
    ASSERT_EQ(doc_light_is_selected(theDocument, light), 1);
    view_markers_add(theDocument, 1, 0, 0, 0, 1.0);
    input_prompt1_set("first");
    input_prompt2_set("second");
    input_prompt3_set("third");
    input_set_edit_default("menu");
    input_set_selection_prompt("pick parts");
    input_set_edit_text("12");
    doc_temp_objects_shown(&theDocument, 1);
    doc_point_input_state(&theDocument, 2);
    doc_cursor_feedback(&theDocument, 0);
    ui2_set_selection_state(4);
    // Disarmed here so the 1 read afterwards shows that the dispatch re-armed the snapshots.
    projfile_undo_snapshots_armed(0);

    // 4711 stands in neither table: only the gate and the two resets run.
    EXPECT_EQ(ui2_dispatch_command(&theDocument, 4711, nullptr), 1);

    EXPECT_EQ(pick_selection_set()->count, 0);
    EXPECT_EQ(doc_light_is_selected(theDocument, light), 0);
    EXPECT_EQ(view_marker_count(), 0);
    EXPECT_STREQ(input_prompt_text(1), "");
    EXPECT_STREQ(input_prompt_text(2), "");
    EXPECT_STREQ(input_prompt3_text(), "");
    EXPECT_STREQ(input_edit_default(), "");
    EXPECT_STREQ(input_selection_prompt(), "");
    EXPECT_STREQ(input_edit_text(), "");
    // The calls taking -1 read the current value back without setting it.
    EXPECT_EQ(doc_temp_objects_shown(&theDocument, -1), 0);
    EXPECT_EQ(doc_point_input_state(&theDocument, -1), 0);
    // Cursor feedback comes back on (1), the opposite of the 0 set before the dispatch.
    EXPECT_EQ(doc_cursor_feedback(&theDocument, -1), 1);
    EXPECT_EQ(ui2_selection_state(), 0);
    EXPECT_EQ(ui2_abort_flag(-1), 0);
    EXPECT_EQ(projfile_undo_snapshots_armed(-1), 1);
}

// While an input context of kind 0x80 is pushed, general commands are refused and show commands
// are too. The refused dispatch returns 0 and clears prompt three only. It keeps prompt one and
// the shown numbers, and it defers nothing.
TEST_F(GeneralPath, RefusedGeneralCommandOnlyClearsPromptThree) {
    InputContext header_drag;
    ui2_push_input_context(0x80, &header_drag);
    ui2_execute_command(&theDocument, 40370, nullptr);  // refused too
    EXPECT_EQ(shown(40370), 0);
    // Set directly, because executing 40370 was refused above. This gives the refused general
    // command a nonzero value it must leave alone.
    theDocument.shown_numbers.point = 1;
    input_prompt1_set("first");
    input_prompt3_set("third");
    EXPECT_EQ(ui2_dispatch_command(&theDocument, 40329, nullptr), 0);
    EXPECT_STREQ(input_prompt3_text(), "");
    EXPECT_STREQ(input_prompt_text(1), "first");
    EXPECT_EQ(shown(40370), 1);
    EXPECT_EQ(ui2_deferred_command_id(), 0);
    // Popped so the destructor and later tests do not run under the refusing context.
    ui2_pop_input_context();
}

// With a point input context (kind 2) pushed, a show command still runs at once. The general
// command 40342, however, is held back and does its reset only when it later runs.
TEST_F(GeneralPath, DeferredGeneralCommandResetsOnlyWhenItRuns) {
    InputContext point_input;
    ui2_push_input_context(2, &point_input);
    // A view command runs nested; the general one waits for the point input.
    ui2_execute_command(&theDocument, 40373, nullptr);
    EXPECT_EQ(shown(40373), 1);
    ui2_execute_command(&theDocument, 40342, nullptr);
    // The pushed context receives 2048 when the general command is deferred, and the shown numbers
    // stay untouched until then.
    EXPECT_EQ(point_input.value, 2048);
    EXPECT_EQ(shown(40373), 1);
    ui2_pop_input_context();
    // Runs only after the context is popped; it returns 1 and performs the deferred reset.
    EXPECT_EQ(ui2_run_deferred_command(), 1);
    EXPECT_EQ(shown(40373), 0);
}

// Each case starts from four parts with part 1 hidden and parts 2 and 4 selected. Isolate and the
// part tool hide every part outside the list, and hide adds the list to part 1. Show all ignores
// the list and unhides everything, while an unknown id changes nothing. Every case, the unknown id
// included, empties the selection.
TEST_F(GeneralPath, PartVisibilityCommands) {
    struct Case {
        int id;
        std::vector<int> list;
        std::vector<int> hidden;  // the parts hidden afterwards, of 1..4
    } cases[] = {
        {45040, {2, 3}, {1, 4}},     // isolate
        {45041, {2, 3}, {1, 2, 3}},  // hide
        {45069, {4}, {1, 2, 3}},     // the part tool isolates too
        {45039, {2}, {}},            // show all
        {45000, {2}, {1}},           // any other id changes nothing
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        // Clears parts and hidden flags left by the previous case.
        doc_clear(&theDocument);
        for (int i = 1; i <= 4; ++i) add_kind_part(&theDocument, 12, i);
        IntList first = int_list({1});
        doc_hide_parts(&theDocument, &first);
        array_free(&first);
        IntList selected = int_list({2, 4});
        pick_select_list(&theDocument, &selected, 0);
        array_free(&selected);
        IntList parts = int_list(c.list);
        ui2_part_visibility_command(&theDocument, &parts, 0, 0, c.id);
        array_free(&parts);
        std::vector<int> hidden;
        for (int p = 1; p <= 4; ++p)
            if (doc_part_is_hidden(theDocument, p)) hidden.push_back(p);
        EXPECT_EQ(hidden, c.hidden);
        EXPECT_EQ(pick_selection_set()->count, 0);
    }
}

// Part 4 was never selected and is ignored. The remaining parts read back as 1, 5 in ascending
// order, not in the 5, 1 order they were picked.
TEST(SelectionSet, DeselectingAListKeepsTheOthersInOrder) {
    TheDocumentGuard guard;
    for (int i = 1; i <= 5; ++i) add_kind_part(&theDocument, 12, i);
    IntList parts = int_list({5, 1, 3});
    pick_select_list(&theDocument, &parts, 0);
    array_free(&parts);
    IntList some = int_list({3, 4});
    pick_deselect_list(&theDocument, &some);
    array_free(&some);
    EXPECT_EQ(list_values(*pick_selection_set()), (std::vector<int>{1, 5}));
    // Frees the process-wide selection here, since this test has no fixture destructor to do it.
    pick_selection_free();
}

}  // namespace KV_FILE_ID
