// The command gate, the deferred command, the executor and the input
// contexts, driven through contexts pushed on records.
#include <gtest/gtest.h>
#include <QObject>

#include <cstdint>
#include <cstring>
#include <vector>

#include "app/command_exec.h"
#include "app/input_context.h"
#include "shell/frame_access.h"
#include "shell/main_frame.h"
#include "shell/menu_table.h"
#include "fake_view.h"
#include "model/document.h"
#include "model/services_used.h"

namespace KV_FILE_ID {
using namespace kvtest;

// Pushes contexts of the given kinds, innermost last; pops them at the end.
struct ContextStack {
    // The vector is sized once, before any push, and never resized, so the context addresses
    // handed to ui2_push_input_context stay valid.
    std::vector<InputContext> contexts;
    // Pushes in list order, so the last kind is the innermost context.
    explicit ContextStack(std::vector<int> kinds) : contexts(kinds.size()) {
        for (size_t i = 0; i < kinds.size(); ++i) ui2_push_input_context(kinds[i], &contexts[i]);
    }
    // Pops every context, not just its own, and empties the deferred store, so the next test
    // starts with no stack and no pending command.
    ~ContextStack() {
        while (ui2_current_input_context()) ui2_pop_input_context();
        ui2_clear_deferred_command();
    }
    // Needs at least one kind; the table test checks for an empty list before calling this.
    InputContext& innermost() { return contexts.back(); }
};

// Outcomes of the gate. Run returns 1. Refuse returns 0 and stores nothing. Defer returns 0,
// cancels the innermost context and stores the command id.
constexpr int kRun = 1, kRefuse = 0, kDefer = 2;

TEST(CommandGate, DecisionTable) {
    struct Row {
        const char* what;
        std::vector<int> kinds;
        // Each row lists its kinds innermost last, so {2, 1} means kind 1 sits over kind 2.
        int general, view, plot, any;  // classes 0x01/0x08/0x20/0x40, 0x04, 0x10, 0x02
    } rows[] = {
        {"none", {}, kRun, kRun, kRun, kRun},
        {"1", {1}, kDefer, kRun, kRefuse, kRun},
        {"1 over 2", {2, 1}, kDefer, kRun, kRefuse, kRun},
        {"2", {2}, kDefer, kRun, kRun, kRun},
        {"4", {4}, kDefer, kDefer, kDefer, kRun},
        {"4 over 2", {2, 4}, kDefer, kDefer, kDefer, kRun},
        {"1 and 4", {4, 1}, kDefer, kDefer, kRefuse, kRun},
        {"0x80", {0x80}, kRefuse, kRefuse, kRefuse, kRun},
        {"0x80 over 2", {2, 0x80}, kRefuse, kRefuse, kRefuse, kRun},
    };
    // Each row is checked against seven classes, and the four general classes share one
    // expectation. For example, row "1" with class 0x10 expects kRefuse: result 0, no cancel, and
    // no deferred id.
    for (const Row& r : rows) {
        const struct {
            int cls;
            int expected;
        } columns[] = {{0x01, r.general}, {0x08, r.general}, {0x20, r.general}, {0x40, r.general},
                       {0x04, r.view},    {0x10, r.plot},    {0x02, r.any}};
        for (const auto& c : columns) {
            SCOPED_TRACE(testing::Message() << r.what << " class " << c.cls);
            // A fresh stack per cell keeps one cell's cancel or deferred id out of the next.
            ContextStack stack(r.kinds);
            // Only the low byte of the gate's result is checked. 4711 lets the test see which id
            // was deferred.
            const int result = ui2_command_gate(c.cls, 4711, nullptr) & 0xFF;
            // The innermost context's value turning to 2048 is how a cancel shows.
            const bool cancelled = !r.kinds.empty() && stack.innermost().value == 2048;
            if (c.expected == kRun) {
                EXPECT_EQ(result, 1);
                EXPECT_FALSE(cancelled);
                EXPECT_EQ(ui2_deferred_command_id(), 0);
            } else if (c.expected == kRefuse) {
                EXPECT_EQ(result, 0);
                EXPECT_FALSE(cancelled);
                EXPECT_EQ(ui2_deferred_command_id(), 0);
            } else {
                EXPECT_EQ(result, 0);
                EXPECT_TRUE(cancelled);
                EXPECT_EQ(stack.innermost().pending_event.kind, kInputEventCancel);
                EXPECT_EQ(ui2_deferred_command_id(), 4711);
                // Only the innermost context is cancelled.
                if (stack.contexts.size() > 1) {
                    // The outer context's value stays 0.
                    EXPECT_EQ(stack.contexts.front().value, 0);
                }
            }
        }
    }
}

// With id 0 the gate still cancels the innermost context, but it leaves the store empty.
TEST(CommandGate, IdZeroCancelsAndStoresNothing) {
    ContextStack stack({2});
    EXPECT_EQ(ui2_command_gate(1, 0, nullptr) & 0xFF, 0);
    EXPECT_EQ(stack.innermost().value, 2048);
    EXPECT_EQ(ui2_deferred_command_pending(), 0);
}

// The first deferral adds one live blob: the store's reference remains after the executor drops
// the caller's. The second deferral replaces it and releases the first blob, so the count stays at
// live + 1.
TEST(CommandGate, SecondGatedCommandReplacesTheFirstAndReleasesItsArgs) {
    const int live = ui2_shared_blob_live_count();
    {
        ContextStack stack({2});
        // The executor consumes the callers' references; the store keeps its own.
        ui2_execute_command(&theDocument, 40329, ui2_new_shared_blob(8, nullptr));
        EXPECT_EQ(ui2_shared_blob_live_count(), live + 1);
        EXPECT_EQ(stack.innermost().value, 2048);
        ui2_execute_command(&theDocument, 40342, ui2_new_shared_blob(8, nullptr));
        EXPECT_EQ(ui2_shared_blob_live_count(), live + 1);
        EXPECT_EQ(ui2_deferred_command_id(), 40342);
        while (ui2_current_input_context()) ui2_pop_input_context();
        // Back at the top: only the second runs, and its args go with it.
        const int count = ui2_command_history_count();
        // Running the deferred command adds one history entry, 40342. A second run finds the store
        // empty and returns 0.
        EXPECT_EQ(ui2_run_deferred_command(), 1);
        EXPECT_EQ(ui2_command_history_count(), count + 1);
        EXPECT_EQ(ui2_command_history_at(ui2_command_history_index()), 40342);
        EXPECT_EQ(ui2_run_deferred_command(), 0);
    }
    // Leaving the scope has freed the second blob as well.
    EXPECT_EQ(ui2_shared_blob_live_count(), live);
}

// With the last argument 1 the store adopts the caller's reference instead of adding its own, so
// refs stays 1 and clearing frees the blob.
TEST(CommandGate, StoreTakesTheOnlyReferenceWhenFlagged) {
    const int live = ui2_shared_blob_live_count();
    CommandArgs* args = ui2_new_shared_blob(4, "abc");
    ui2_set_deferred_command(43438, args, 1);
    EXPECT_EQ(args->refs, 1);
    ui2_clear_deferred_command();
    EXPECT_EQ(ui2_shared_blob_live_count(), live);
}

// The payload starts 16 bytes aligned, both as an offset from the header and as an address. The
// value is copied in, so 2.5 is read back. Retain returns the same pointer, and each release
// returns the references left: 1, then 0.
TEST(CommandArgs, AlignedCountedAndCopied) {
    const double value = 2.5;
    CommandArgs* b = ui2_new_shared_blob(sizeof value, &value);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->refs, 1);
    auto* data = static_cast<unsigned char*>(ui2_shared_blob_data(b));
    EXPECT_EQ((data - reinterpret_cast<unsigned char*>(b)) % 16, 0);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(data) % 16, 0u);
    double read = 0;
    std::memcpy(&read, data, sizeof read);
    EXPECT_EQ(read, 2.5);
    EXPECT_EQ(ui2_retain_shared_blob(b), b);
    EXPECT_EQ(ui2_release_shared_blob(b), 1);
    EXPECT_EQ(ui2_release_shared_blob(b), 0);
    EXPECT_EQ(ui2_shared_blob_data(nullptr), nullptr);
}

// Id 0 is not recorded. Writes fill slots 1 and up and wrap, so after kCommandHistorySize writes
// the index is back at 0.
TEST(Executor, HistoryRingWrapsAndSkipsZero) {
    ui2_command_history_reset();
    ui2_execute_command(&theDocument, 0, nullptr);
    EXPECT_EQ(ui2_command_history_count(), 0);
    // 40256 is a general command without visible effect here.
    for (int i = 0; i < kCommandHistorySize; ++i) ui2_execute_command(&theDocument, 40256, nullptr);
    EXPECT_EQ(ui2_command_history_count(), kCommandHistorySize);
    EXPECT_EQ(ui2_command_history_index(), 0);  // the last write went to slot 0
    EXPECT_EQ(ui2_command_history_at(1), 40256);
    // The next write overwrites slot 1, the oldest. The count keeps counting past the ring size
    // instead of stopping there.
    ui2_execute_command(&theDocument, 45039, nullptr);
    EXPECT_EQ(ui2_command_history_index(), 1);
    EXPECT_EQ(ui2_command_history_at(1), 45039);  // the oldest slot
    EXPECT_EQ(ui2_command_history_count(), kCommandHistorySize + 1);
    ui2_command_history_reset();
}

TEST(Executor, MenuItemKindDecidesWhetherTheCommandRuns) {
    // The table is filled as at start: a count per menu, then its items.
    // 1027 (reference points) runs without asking the gate, so its effect
    // shows whether it was dispatched.
    struct Row {
        const char* what;
        int kind;
        int earlier_kind;  // kind of an item in an earlier menu; 0: none
        bool runs;
    } rows[] = {
        {"kind 1", 1, 0, true},
        {"kind 2", 2, 0, true},
        {"kind 4", 4, 0, false},
        {"kind 4, but an earlier menu holds it as kind 1", 4, 1, true},
        {"kind 1, but an earlier menu holds it as kind 4", 1, 4, false},
    };
    FakeFrame frame;
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        // Clears the menu table so that each row builds its own.
        ui2_menus_cleanup();
        ui2_set_menu_item_count(12, 3);
        ui2_set_menu_item(12, 0, 57601, 1, 0);
        ui2_set_menu_item(12, 1, 40329, 1, 0);
        ui2_set_menu_item(12, 2, 1027, r.kind, 0);
        // Menu 3 comes before menu 12. The last two rows show that the kind stored there decides,
        // whatever menu 12 says.
        if (r.earlier_kind) {
            ui2_set_menu_item_count(3, 1);
            ui2_set_menu_item(3, 0, 1027, r.earlier_kind, 0);
        }
        // The current id 77, menu 12 and abort flag 1 are set so the test can check what execution
        // restores and what it changes.
        ui2_current_command_id(77);
        ui2_current_menu(12);
        ui2_abort_flag(1);
        const int shown = ui2_reference_points_shown();
        const int count = ui2_command_history_count();
        const int live = ui2_shared_blob_live_count();

        ui2_execute_command(&theDocument, 1027, ui2_new_shared_blob(4, nullptr));

        EXPECT_EQ(ui2_reference_points_shown() != shown, r.runs);
        EXPECT_EQ(ui2_command_history_count(), count + (r.runs ? 1 : 0));
        if (r.runs) {
            EXPECT_EQ(ui2_command_history_at(ui2_command_history_index()), 1027);
        }
        // Calls with -1 read the value back. A dispatched command leaves the abort flag at 0, and
        // a blocked one leaves it at 1.
        EXPECT_EQ(ui2_abort_flag(-1), r.runs ? 0 : 1);
        EXPECT_EQ(ui2_current_command_id(-1), 77);
        EXPECT_EQ(ui2_current_menu(-1), 12);
        EXPECT_EQ(ui2_shared_blob_live_count(), live);  // the args are released either way
        // Running 1027 again flips the shown state back for the next row.
        if (r.runs) ui2_execute_command(&theDocument, 1027, nullptr);  // toggles back
    }
    ui2_menus_cleanup();
    ui2_abort_flag(0);
    ui2_current_command_id(0);
}

// Under a 0x80 context both commands are refused without being deferred. After the pop, 40256
// runs. Every blob is released exactly once either way.
TEST(Executor, ArgsReleasedOnceAlsoWhenRefused) {
    const int live = ui2_shared_blob_live_count();
    {
        ContextStack stack({0x80});
        ui2_execute_command(&theDocument, 40329, ui2_new_shared_blob(16, nullptr));
        EXPECT_EQ(ui2_deferred_command_pending(), 0);
        ui2_execute_command(&theDocument, 1011, ui2_new_shared_blob(16, nullptr));
    }
    ui2_execute_command(&theDocument, 40256, ui2_new_shared_blob(16, nullptr));
    EXPECT_EQ(ui2_shared_blob_live_count(), live);
}

// After execution the current command id is back to 5 and no command is marked running.
TEST(Executor, CurrentAndRunningCommandRestored) {
    ui2_current_command_id(5);
    ui2_execute_command(&theDocument, 40256, nullptr);
    EXPECT_EQ(ui2_current_command_id(-1), 5);
    EXPECT_EQ(ui2_running_command(-1), 0);
    ui2_current_command_id(0);
}

// 1027 and 40584 both flip the same shown state, here and back. Neither cancels the waiting kind-2
// context.
TEST(Executor, ReferencePointsToggleWhileAPointInputWaits) {
    FakeFrame frame;
    ContextStack stack({2});
    const int before = ui2_reference_points_shown();
    ui2_execute_command(&theDocument, 1027, nullptr);
    EXPECT_NE(ui2_reference_points_shown(), before);
    ui2_execute_command(&theDocument, 40584, nullptr);
    EXPECT_EQ(ui2_reference_points_shown(), before);
    EXPECT_EQ(stack.innermost().value, 0);  // the point input was not cancelled
}

TEST(Executor, ToggleStatusTexts) {
    // The long form puts a space before the sign; the short form does not.
    EXPECT_STREQ(ui2_toggle_status_text("X", 1), "X +");
    EXPECT_STREQ(ui2_toggle_status_text("X", 0), "X -");
    EXPECT_STREQ(ui2_toggle_status_text_short("X", 1), "X+");
    EXPECT_STREQ(ui2_toggle_status_text_short("X", 0), "X-");
}

// ---- contexts -----------------------------------------------------------------

TEST(InputContexts, CursorAndMarkerInheritedOnlyByKindTwo) {
    // The kind-2 context takes on the outer cursor 7 and marker 3. A kind-1 context starts at
    // cursor 1 and marker 0. Popping brings back the outer context's marker. With no context left,
    // the shown cursor is 1 and the marker 0.
    InputContext outer, inner;
    ui2_push_input_context(1, &outer);
    ui2_input_cursor(7);
    ui2_input_marker(3);
    ui2_push_input_context(2, &inner);
    EXPECT_EQ(ui2_input_cursor(-1), 7);
    EXPECT_EQ(ui2_input_marker(-1), 3);
    EXPECT_EQ(ui2_shown_cursor_kind(), 7);
    EXPECT_EQ(ui2_shown_marker_kind(), 3);
    ui2_pop_input_context();
    ui2_push_input_context(1, &inner);
    EXPECT_EQ(ui2_input_cursor(-1), 1);
    EXPECT_EQ(ui2_input_marker(-1), 0);
    EXPECT_EQ(ui2_shown_cursor_kind(), 1);
    EXPECT_EQ(ui2_shown_marker_kind(), 0);
    ui2_pop_input_context();
    EXPECT_EQ(ui2_shown_marker_kind(), 3);
    ui2_pop_input_context();
    EXPECT_EQ(ui2_shown_cursor_kind(), 1);
    EXPECT_EQ(ui2_shown_marker_kind(), 0);
}

// A context whose caller "waits" on a record, so the posters write into it.
struct Waiting {
    InputContext ctx;
    InputEvent event;
    // The default kind is 2. Pointing `waiting` at `event` after the push makes the posters write
    // into this record.
    explicit Waiting(int kind = 2) {
        ui2_push_input_context(kind, &ctx);
        ctx.waiting = &event;
    }
    // Pops the innermost context, so no other context may still be pushed over this one.
    ~Waiting() { ui2_pop_input_context(); }
};

// A view handle that no window stands behind: a plain object, as the
// handles the input contexts hand to the views are objects.
QObject dummy_view;

TEST(InputContexts, MouseAcceptance) {
    void* view = &dummy_view;
    {
        Waiting w;
        ui2_accept_button_up(1);
        // The post with 2 in its fifth argument is refused and writes nothing.
        EXPECT_EQ(ui2_post_button_up(view, 0, 0.5, 0.5, 2, 0, 1), 0);
        EXPECT_EQ(w.event.kind, 0);
        // A cancel goes through without any accept call and carries its code, 256.
        EXPECT_EQ(ui2_post_cancel_event(256, 0), 1);
        EXPECT_EQ(w.event.kind, kInputEventCancel);
        EXPECT_EQ(w.event.code, 256);
    }
    {
        Waiting w;
        ui2_accept_button_down_or_drag(1, 0);
        // After ui2_accept_button_down_or_drag the button-up is accepted as kind 1024, with its
        // pane, x, modifiers and time copied into the event.
        EXPECT_EQ(ui2_post_button_up(view, 3, 0.25, 0.75, 1, 4, 99), 1);
        EXPECT_EQ(w.event.kind, 1024);
        EXPECT_EQ(w.event.pane, 3);
        EXPECT_EQ(w.event.x, 0.25);
        EXPECT_EQ(w.event.modifiers, 4);
        EXPECT_EQ(w.event.time, 99u);
    }
    {
        Waiting w;
        ui2_accept_button_up(1);
        // Pane 0x40000000 is refused by the plain button-up accept and taken only after the
        // high-pane accept, as kind 1 << 21. Mouse moves are refused until accepted, and pane -1
        // is always refused.
        EXPECT_EQ(ui2_post_button_up(view, 0x40000000, 0.1, 0.1, 1, 0, 1), 0);  // plot view
        ui2_accept_button_up_high_panes(1);
        EXPECT_EQ(ui2_post_button_up(view, 0x40000000, 0.1, 0.1, 1, 0, 1), 1);
        EXPECT_EQ(w.event.kind, 1 << 21);
        EXPECT_EQ(ui2_post_mouse_move(view, 0, 0.1, 0.1, 0, 1), 0);
        ui2_accept_mouse_move(1);
        EXPECT_EQ(ui2_post_mouse_move(view, 0, 0.1, 0.1, 0, 1), 1);
        EXPECT_EQ(w.event.kind, kInputEventMouseMove);
        EXPECT_EQ(ui2_post_button_down(view, -1, 0.1, 0.1, 1, 0, 1), 0);  // no pane
    }
}

TEST(InputContexts, TreeOptionAndListEvents) {
    Waiting w;
    // Only tree kind 4 is accepted. Kind 6 is refused and leaves the list untouched.
    ui2_accept_tree_events(static_cast<int>(kAcceptTreeKind4), 0);
    std::vector<int> items = {4, 5};
    EXPECT_EQ(ui2_post_tree_event(6, &items, 9), 0);
    EXPECT_EQ(w.event.kind, 0);
    EXPECT_EQ(items.size(), 2u);
    // An accepted tree event moves the list into the event and leaves the caller's vector empty.
    EXPECT_EQ(ui2_post_tree_event(4, &items, 9), 1);
    EXPECT_EQ(w.event.kind, kInputEventTreeKind4);
    EXPECT_EQ(w.event.item_list, (std::vector<int>{4, 5}));
    EXPECT_TRUE(items.empty());

    EXPECT_EQ(ui2_post_option_command_event(1040), 0);  // not accepted yet
    ui2_accept_option_command_events();
    // Option ids map to commands: 1040 → 8, 1032 → 0, 1072 → 40, while 1031 and 1073 keep their
    // own ids.
    const struct {
        int id, command;
    } options[] = {{1040, 8}, {1032, 0}, {1072, 40}, {1031, 1031}, {1073, 1073}};
    for (const auto& o : options) {
        EXPECT_EQ(ui2_post_option_command_event(o.id), 1);
        EXPECT_EQ(w.event.kind, kInputEventOption);
        EXPECT_EQ(w.event.command, o.command) << o.id;
    }
    // List events were never accepted, so this post is refused.
    EXPECT_EQ(ui2_post_list_event(1, 2, 3), 0);
}

// With no context every post returns 0, the pending query returns -1 and the nesting counter stays
// at 0.
TEST(InputContexts, PostingWithoutContext) {
    ASSERT_EQ(ui2_current_input_context(), nullptr);
    EXPECT_EQ(ui2_post_accept_event(2, 0), 0);
    EXPECT_EQ(ui2_post_cancel_event(512, 0), 0);
    EXPECT_EQ(ui2_post_accelerator_event(5), 0);
    EXPECT_EQ(ui2_post_option_command_event(1040), 0);
    EXPECT_EQ(ui2_post_wait_handle_event(0), 0);
    EXPECT_EQ(ui2_post_mouse_move(&dummy_view, 0, 0, 0, 0, 0), 0);
    EXPECT_EQ(ui2_input_event_pending(-1), -1);
    EXPECT_EQ(ui2_input_nesting_add(1), 0);
}

TEST(InputContexts, AcceleratorsNormalised) {
    Waiting w;
    const InputAccelerator table[] = {
        {0, 'g', 41908},
        {kAccelControl, 'g', 41909},
        {0, '+', 50},
        {kAccelVirtKey, 0x01000030 /* F1 */, 51},
    };
    // Setting the table normalises it: the letter 'g' is stored as 'G' with the virtual-key flag,
    // while '+' keeps its character without the flag.
    ui2_set_input_accelerators(table, 4);
    ASSERT_EQ(w.ctx.accelerators.size(), 4u);
    EXPECT_EQ(w.ctx.accelerators[0].key, 'G');
    EXPECT_TRUE(w.ctx.accelerators[0].flags & kAccelVirtKey);
    EXPECT_FALSE(w.ctx.accelerators[2].flags & kAccelVirtKey);
    EXPECT_EQ(ui2_match_input_accelerator('G', 'g', 0), 41908);
    // Ctrl+G arrives as character 7 (the control code of G) and still matches the Control entry.
    EXPECT_EQ(ui2_match_input_accelerator('G', 7, 1), 41909);
    EXPECT_EQ(ui2_match_input_accelerator('G', 'G', 2), 0);  // Shift+G is no entry
    // The '+' entry is matched on its character, so it is found even with the third argument set
    // to 2.
    EXPECT_EQ(ui2_match_input_accelerator('+', '+', 2), 50);
    EXPECT_EQ(ui2_match_input_accelerator(0x01000030, 0, 0), 51);
}

TEST(InputContexts, BindingAndViewOperations) {
    void* view = &dummy_view;
    Waiting w(4);
    // Binding gives drag kind 3 and sets the cursor to 5.
    EXPECT_EQ(ui2_bind_input_view(view, 1, 3, 1, 5, -1), 1);
    EXPECT_EQ(ui2_bound_drag_kind(), 3);
    EXPECT_EQ(ui2_input_cursor(-1), 5);
    // For the bound view and pane 1 only 8 is let through. Pane 0 and a null view are not
    // restricted here.
    EXPECT_EQ(ui2_view_input_allowed(view, 1, 1), 0);
    EXPECT_EQ(ui2_view_input_allowed(view, 1, 8), 1);
    EXPECT_EQ(ui2_view_input_allowed(view, 1, 2), 0);
    EXPECT_EQ(ui2_view_input_allowed(view, 0, 2), 1);
    EXPECT_EQ(ui2_view_input_allowed(nullptr, 1, 1), 1);
    int pane = 1;
    // The capture state reads 1 before the view holds the mouse and 3 after. With the capture it
    // also writes the bound pane 1 back through the pointer. A null view gives 0.
    EXPECT_EQ(ui2_input_capture_state(view, &pane), 1);
    ui2_set_mouse_capture_window(view);
    pane = 0;
    EXPECT_EQ(ui2_input_capture_state(view, &pane), 3);
    EXPECT_EQ(pane, 1);
    EXPECT_EQ(ui2_input_capture_state(nullptr, &pane), 0);
    ui2_set_mouse_capture_window(nullptr);
    // A drag move posts the bound drag kind shifted left by 13, with buttons 3. Finishing the drag
    // posts the kind shifted left by 16, unbinds the view and brings the cursor back to 1.
    EXPECT_EQ(ui2_post_drag_move(view, 1, 1.5, 0.5, 0, 7), 1);
    EXPECT_EQ(w.event.kind, 3 << 13);
    EXPECT_EQ(w.event.buttons, 3);
    EXPECT_EQ(ui2_finish_view_drag(0.5, 0.5, 0, 0, 8), 1);
    EXPECT_EQ(w.event.kind, 3 << 16);
    EXPECT_EQ(ui2_bound_drag_kind(), 0);
    EXPECT_EQ(ui2_input_cursor(-1), 1);
    // A cancel unbinds a drag too.
    ui2_bind_input_view(view, 1, 1, 9, -1, -1);
    // A cancel also clears the bound drag.
    ui2_post_cancel_event(8192, 0);
    EXPECT_EQ(ui2_bound_drag_kind(), 0);
}

}  // namespace KV_FILE_ID
