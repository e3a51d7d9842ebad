// View commands of the central dispatcher: the plot view's fit and the
// Document's display switches of numbers, names and annotations.
#include "views/view_menu_commands.h"

#include <cstddef>

#include "app/frame_access.h"
#include "app/input_context.h"
#include "model/document.h"
#include "views/display_toggles.h"
#include "views/plot_navigation.h"
#include "views/view_messages.h"
#include "views/view_services.h"

// The main frame's plot view shows its sheet, centred, at the percentage.
void view_plot_fit_command(Document* doc, double percent) {
    const WindowHandle view = ui2_plot_view_window();
    if (!doc || !view || !ui2_view_input_allowed(view, kViewIndexPlot, 8)) return;
    auto* state = static_cast<PlotViewState*>(view_msg_get_plot_view(view, kViewIndexPlot));
    const ViewPaneRect* rect = view_msg_get_view_rect(view, kViewIndexPlot);
    if (!state || !rect) return;
    view_plot_fit(doc, state, view, rect, percent, 1);
    view_msg_push_history(view);
    view_redraw_all(doc);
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
