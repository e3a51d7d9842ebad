// The central dispatcher: two tables of command rows. Commands of the first
// table ask the gate with their own class (none: they run in every state);
// every other id takes the general path, which asks the gate with class 1
// and resets the display and interaction state around its operation.
#include <array>

#include "app/command_exec.h"
#include "app/cursors.h"
#include "app/main_frame.h"
#include "app/shell_services.h"
#include "model/document.h"
#include "projectfile/open_project.h"
#include "views/view_services.h"

namespace {

constexpr int kNoGate = 0;

using Handler = void (*)(Document*, int, CommandArgs*);

struct CommandRow {
    int first;
    int last;
    int gate_class;  // kNoGate: runs without asking the gate
    Handler handler;  // null: nothing beyond the gate
};

int g_reference_points = 0;

void cmd_reference_points(Document* doc, int, CommandArgs*) { ui2_cmd_reference_points(doc); }

void cmd_redraw(Document* doc, int, CommandArgs*) { view_redraw_all(doc); }

// A project path travels as the data bytes of the args, NUL-terminated.
void cmd_open_given(Document* doc, int, CommandArgs* args) {
    if (!args || args->length == 0) return;
    const char* path = static_cast<const char*>(ui2_shared_blob_data(args));
    if (path[args->length - 1] != '\0') return;  // not a text: refused
    if (projfile_open_project(doc, path, 0) != 0) ui2_restore_menu_after_command(0);
}

// The open commands answer non-zero after showing a project of plot sheets;
// the menu then stays as that command left it.
void cmd_open_dialog(Document* doc, int, CommandArgs*) {
    if (projfile_open_dialog_command(doc) != 0) ui2_restore_menu_after_command(0);
}

void cmd_open_recent(Document* doc, int id, CommandArgs*) {
    if (projfile_open_recent_command(doc, id - 57616) != 0) ui2_restore_menu_after_command(0);
}

// Rows of the view, plot and parts-list commands. Operations of the views
// and the plot layout that are not offered yet are rows without a handler:
// the gate still switches the main window for them.
constexpr std::array kGatedCommands = {
    CommandRow{1011, 1016, 4, nullptr},
    CommandRow{43155, 43157, 4, nullptr},
    CommandRow{1018, 1019, 4, nullptr},
    CommandRow{1023, 1023, 4, nullptr},
    CommandRow{1025, 1025, 4, cmd_redraw},
    CommandRow{1026, 1026, 4, nullptr},
    CommandRow{1027, 1027, kNoGate, cmd_reference_points},
    CommandRow{40584, 40584, kNoGate, cmd_reference_points},
    CommandRow{1028, 1030, 4, nullptr},
    CommandRow{40412, 40412, 4, nullptr},
    CommandRow{40465, 40465, 4, nullptr},
    CommandRow{40467, 40467, 4, nullptr},
    CommandRow{40476, 40476, 4, nullptr},
    CommandRow{40512, 40512, 4, nullptr},
    CommandRow{40559, 40559, 4, nullptr},
    CommandRow{40565, 40565, 4, nullptr},
    CommandRow{40580, 40580, 4, nullptr},
    CommandRow{41916, 41917, 4, nullptr},
    CommandRow{42169, 42169, 4, nullptr},
    CommandRow{43117, 43117, 4, nullptr},
    CommandRow{40370, 40375, 4, nullptr},
    CommandRow{40385, 40385, 4, nullptr},
    CommandRow{43866, 43866, 4, nullptr},
    CommandRow{43916, 43916, 4, nullptr},
    CommandRow{40842, 40842, 4, nullptr},
    CommandRow{40851, 40851, 4, nullptr},
    CommandRow{40462, 40462, 4, nullptr},
    CommandRow{40466, 40466, 4, nullptr},
    CommandRow{40468, 40468, 4, nullptr},
    CommandRow{40537, 40538, 4, nullptr},
    CommandRow{41567, 41567, 4, nullptr},
    CommandRow{41790, 41790, 4, nullptr},
    CommandRow{40398, 40398, 4, [](Document* d, int, CommandArgs*) { ui2_reset_dialog_placements(d); }},
    CommandRow{40406, 40407, 4, nullptr},
    CommandRow{40458, 40458, 4, nullptr},
    CommandRow{40460, 40461, 4, nullptr},
    CommandRow{40463, 40463, 4, nullptr},
    CommandRow{40484, 40484, 4, nullptr},
    CommandRow{40520, 40520, 4, nullptr},
    CommandRow{40608, 40608, 4, nullptr},
    CommandRow{40651, 40651, 4, nullptr},
    CommandRow{40000, 40000, kNoGate, nullptr},
    CommandRow{47282, 47282, kNoGate, nullptr},
    CommandRow{40025, 40025, kNoGate, nullptr},
    CommandRow{40415, 40415, 8, nullptr},
    CommandRow{47283, 47283, 8, nullptr},
    CommandRow{40417, 40417, 32, nullptr},
    CommandRow{40718, 40718, 16, nullptr},
    CommandRow{40720, 40720, 16, nullptr},
    CommandRow{40724, 40724, 16, nullptr},
    CommandRow{40725, 40725, 8, nullptr},
    CommandRow{40734, 40734, 8, nullptr},
    CommandRow{42146, 42146, 16, nullptr},
};

// Rows of the general commands (gate class 1).
constexpr std::array kGeneralCommands = {
    CommandRow{43595, 43595, 1, cmd_open_given},
    // A dropped project opens like a given one.
    CommandRow{43438, 43438, 1, cmd_open_given},
    CommandRow{57601, 57601, 1, cmd_open_dialog},
    CommandRow{57616, 57631, 1, cmd_open_recent},
};

template <size_t N>
const CommandRow* find_row(const std::array<CommandRow, N>& table, int id) {
    for (const CommandRow& r : table)
        if (id >= r.first && id <= r.last) return &r;
    return nullptr;
}

}  // namespace

int ui2_cmd_reference_points(Document* doc) {
    g_reference_points = !g_reference_points;
    view_redraw_all(doc);
    return g_reference_points;
}

int ui2_reference_points_shown() { return g_reference_points; }

int ui2_dispatch_command(Document* doc, int id, CommandArgs* args) {
    ui2_restore_menu_after_command(1);
    if (id == 0) return 0;
    if (const CommandRow* row = find_row(kGatedCommands, id)) {
        if (row->gate_class != kNoGate && (ui2_command_gate(row->gate_class, id, args) & 0xFF) != 1)
            return 0;
        if (row->handler) row->handler(doc, id, args);
        return 1;
    }
    if ((ui2_command_gate(1, id, args) & 0xFF) != 1) return 0;
    ui2_reset_display_state(doc);
    if (const CommandRow* row = find_row(kGeneralCommands, id); row && row->handler)
        row->handler(doc, id, args);
    ui2_reset_interaction_state(doc);
    return 1;
}

void ui2_reset_display_state(Document* doc) { view_redraw_all(doc); }

void ui2_reset_interaction_state(Document* doc) {
    ui2_push_arrow_cursor(doc);
    ui2_abort_flag(0);
    view_redraw_all(doc);
}
