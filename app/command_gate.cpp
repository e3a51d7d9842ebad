// The command gate: while interactive commands wait, a new command runs
// nested, is refused, or cancels the innermost waiting command and waits as
// the deferred command until the main loop is back at the top.
#include "app/command_exec.h"
#include "app/input_context.h"
#include "app/services_used.h"
#include "model/document.h"

namespace {

int g_deferred_id = 0;
CommandArgs* g_deferred_args = nullptr;

// ORs the kind bits of every context on the chain, from the innermost one out to the outermost.
int active_kinds() {
    int bits = 0;
    for (InputContext* c = ui2_current_input_context(); c; c = c->previous) bits |= c->kind;
    return bits;
}

enum class Decision { Run, Refuse, Defer };

// The first rule that matches wins. Class 4 with bits 0x08 is refused by the third test. Class 1
// with any bits except 0x80 is deferred.
Decision decide(int cls, int bits) {
    if (bits == 0) return Decision::Run;
    if ((bits & 0x80) && cls != 2) return Decision::Refuse;
    if (cls & 0xE9) return Decision::Defer;
    if ((cls & 0x04) && (bits & 0xE8)) return Decision::Refuse;
    if ((cls & 0x10) && (bits & 0xE1)) return Decision::Refuse;
    if ((cls & 0x14) && (bits & 0x14)) return Decision::Defer;
    return Decision::Run;
}

}  // namespace

int ui2_command_gate(int command_class, int id, CommandArgs* args) {
    switch (decide(command_class, active_kinds())) {
        case Decision::Refuse:
            return 0;
        case Decision::Defer:
            // After a cancel is posted, a non-zero id waits as the deferred command. Returning 0
            // stops the caller from running it now.
            ui2_post_cancel_event(2048, 0);
            if (id != 0) ui2_set_deferred_command(id, args, 0);
            return 0;
        case Decision::Run:
            break;
    }
    const int mode = ui2_main_view_mode(ui2_main_frame());
    if ((command_class & 0x85) && mode != 1) {
        ui2_switch_main_view(&theDocument, 1, 0);
        ui2_restore_menu_after_command(0);
    }
    if ((command_class & 0x18) && mode != 2) plot_open_sheet_view(&theDocument, 1, 0);
    if ((command_class & 0x20) && mode != 3) pl_show_parts_list_view(&theDocument);
    return 1;
}

// With flag 0 the store takes its own reference; any other flag takes over the caller's reference.
// The new block is retained before the old one is released, so passing the stored block again with
// flag 0 keeps it alive.
int ui2_set_deferred_command(int id, CommandArgs* args, int flag) {
    if (args && flag == 0) ui2_retain_shared_blob(args);
    CommandArgs* old = g_deferred_args;
    g_deferred_id = id;
    g_deferred_args = args;
    if (old) ui2_release_shared_blob(old);
    return id;
}

int ui2_deferred_command_pending() {
    return g_deferred_id != 0 ? 1 : 0;
}
int ui2_deferred_command_id() {
    return g_deferred_id;
}
CommandArgs* ui2_deferred_command_args() {
    return g_deferred_args;
}

// The store is emptied before execution because ui2_execute_command consumes the reference. A
// command deferred during that run can then be stored without touching this one.
int ui2_run_deferred_command() {
    if (g_deferred_id == 0) return 0;
    const int id = g_deferred_id;
    CommandArgs* args = g_deferred_args;
    g_deferred_id = 0;
    g_deferred_args = nullptr;
    ui2_execute_command(&theDocument, id, args);
    return 1;
}

void ui2_clear_deferred_command() {
    CommandArgs* old = g_deferred_args;
    g_deferred_id = 0;
    g_deferred_args = nullptr;
    if (old) ui2_release_shared_blob(old);
}
