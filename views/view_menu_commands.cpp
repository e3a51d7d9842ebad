// View commands of the central dispatcher: the Document's display switches
// of numbers, names and annotations. The plot view's fit waits for the plot
// view; until then it changes nothing.
#include "views/view_menu_commands.h"

#include <cstddef>

#include "foundation/call_journal.h"
#include "model/document.h"
#include "views/display_toggles.h"
#include "views/view_services.h"

// The percentage is noted until the plot view fits its page.
void view_plot_fit_command(Document*, double percent) {
    call_journal_note("view_plot_fit_command", static_cast<int>(percent));
}

int* view_shown_numbers_switch(Document* doc, int command) {
    if (!doc) return nullptr;
    ShownNumbers& s = doc->shown_numbers;
    switch (command) {
        case 40370:
            return &s.point;
        case 40371:
            return &s.edge;
        case 40372:
            return &s.face;
        case 40373:
            return &s.part;
        case 40374:
            return &s.group;
        case 40375:
            return &s.part_name;
        case 40385:
            return &s.curve_point;
        case 43866:
            return &s.position;
        case 43916:
            return &s.group_box;
        default:
            return nullptr;
    }
}

namespace {

struct SwitchCommand {
    int id;
    void (*run)(Document*);
};

constexpr SwitchCommand kShowCommands[] = {
    {40370, view_show_point_numbers},       {40371, view_show_edge_numbers},
    {40372, view_show_face_numbers},        {40373, view_show_part_numbers},
    {40374, view_show_group_numbers},       {40375, view_show_part_names},
    {40385, view_show_curve_point_numbers}, {43866, view_show_position_numbers},
    {43916, view_show_group_boxes},
};

constexpr SwitchCommand kDocSwitchCommands[] = {
    {40842, view_toggle_axes_rgb},        {40851, view_toggle_extended_axis_labels},
    {40462, view_toggle_section_symbols}, {40466, view_toggle_dimensions},
    {40468, view_toggle_symbols},         {40537, view_toggle_edge_banding},
    {40538, view_toggle_text_below_flat}, {41567, view_toggle_text_on_flat},
    {41790, view_toggle_router_path},
};

template <size_t N>
int run(const SwitchCommand (&table)[N], Document* doc, int command) {
    for (const SwitchCommand& c : table) {
        if (c.id != command) continue;
        c.run(doc);
        return 1;
    }
    return 0;
}

}  // namespace

int view_show_numbers(Document* doc, int command) {
    return run(kShowCommands, doc, command);
}

int view_toggle_doc_switch(Document* doc, int command) {
    return run(kDocSwitchCommands, doc, command);
}
