// The pick context menu (see pick_menu.h).
#include "input/pick_menu.h"

#include "app/command_exec.h"
#include "foundation/call_journal.h"

void pick_menu_add_items(Document*, PopupMenu*) {}

void pick_menu_execute(Document* doc, int id) {
    ui2_execute_command(doc, id, nullptr);
}

// The menu keeps no lists yet.
void pick_menu_free_lists() {
    call_journal_note("pick_menu_free_lists");
}
