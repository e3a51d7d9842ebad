// The pick context menu (see pick_menu.h).
#include "input/pick_menu.h"

#include "app/command_exec.h"
#include "app/services_used.h"
#include "foundation/command_ids.h"
#include "foundation/ui_texts.h"
#include "input/pick_loops.h"
#include "input/selection_set.h"
#include "input/services_used.h"
#include "model/document.h"
#include "model/services_used.h"
#include "platform/popup_menu.h"

namespace {

// g_parts holds the part picked when the menu was built. pick_menu_execute reads it to choose
// between the part-visibility path and the normal command path, so it has to survive from building
// the menu to the choice.
IntList g_parts{};

// A missing resource text is appended as an empty string, so the item still carries its command
// id.
void append(PopupMenu* menu, int id, int text) {
    const char* t = string_load_resource(text, nullptr, 0);
    platform_popup_menu_append(menu, id, t ? t : "", false, false);
}

}  // namespace

void pick_menu_add_items(Document* doc, PopupMenu* menu) {
    // The list is emptied first, so a menu built with nothing under the pointer never acts on the
    // part from an earlier menu; the early return keeps it empty too.
    g_parts.count = 0;
    if (!doc || !menu || doc->parts.count == 0) return;
    PickContext pick{};
    const int part = pick_part_under_cursor(doc, &pick);
    // Only a positive part number counts as a pick; otherwise the list stays empty and the two
    // items for one part are left out.
    if (part > 0) {
        pick_select_one(doc, part);
        array_int_append(part, &g_parts);
    }
    // A one-part model gets no visibility items, only the separator below.
    if (doc->parts.count > 1) {
        if (g_parts.count == 1) {
            append(menu, kCmdOnlyThisVisible, 25709);
            append(menu, kCmdThisInvisible, 25710);
        }
        append(menu, kCmdSelectedVisible, 25713);
        append(menu, kCmdAllVisible, 25711);
    }
    platform_popup_menu_append_separator(menu);
}

void pick_menu_execute(Document* doc, int id) {
    // The menu active before the command runs is handed back to ui2_switch_menu at the end, on
    // both paths.
    const int menu = ui2_current_menu(-1);
    if (g_parts.count == 0) {
        ui2_execute_command(doc, id, nullptr);
    } else {
        ui2_abort_flag(0);
        ui2_part_visibility_command(doc, &g_parts, 0, 0, id);
        ui2_reset_interaction_state(doc);
    }
    // Emptied on both paths, so the next menu starts with no part.
    g_parts.count = 0;
    ui2_switch_menu(doc, menu);
}

void pick_menu_clear() {
    g_parts.count = 0;
}

const IntList* pick_menu_parts() {
    return &g_parts;
}

void pick_menu_free_lists() {
    array_free(&g_parts);
}
