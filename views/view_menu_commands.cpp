// View commands of the central dispatcher: the plot view's fit and the
// Document's display switches of numbers, names and annotations.
#include "views/view_menu_commands.h"

#include <cstddef>

#include "app/services_used.h"
#include "views/services_used.h"
#include "app/input_context.h"
#include "foundation/command_ids.h"
#include "model/document.h"
#include "views/display_toggles.h"
#include "views/plot_navigation.h"
#include "views/view_messages.h"
#include "views/view_services.h"

// The main frame's plot view shows its sheet, centred, at the percentage.
void view_plot_fit_command(Document* doc, double percent) {
    const WindowHandle view = ui2_plot_view_window();
    // Returns without doing anything for a null document, no plot view, or when the view refuses
    // input.
    if (!doc || !view || !ui2_view_input_allowed(view, kViewIndexPlot, 8)) return;
    // Both pointers refer to the window's live records, so the fit changes the shown view in
    // place; the history push then records the fitted view before everything is redrawn.
    auto* state = static_cast<PlotViewState*>(view_msg_get_plot_view(view, kViewIndexPlot));
    const ViewPaneRect* rect = view_msg_get_view_rect(view, kViewIndexPlot);
    if (!state || !rect) return;
    view_plot_fit(doc, state, view, rect, percent, 1);
    view_msg_push_history(view);
    view_redraw_all(doc);
}

// Maps each command to the Document field it reads or writes. Null for a null document or for any
// command not listed.
int* view_shown_numbers_switch(Document* doc, int command) {
    if (!doc) return nullptr;
    ShownNumbers& s = doc->shown_numbers;
    switch (command) {
        case kCmdShowPointNumbers:
            return &s.point;
        case kCmdShowEdgeNumbers:
            return &s.edge;
        case kCmdShowFaceNumbers:
            return &s.face;
        case kCmdShowPartNumbers:
            return &s.part;
        case kCmdShowGroupNumbers:
            return &s.group;
        case kCmdShowPartNames:
            return &s.part_name;
        case kCmdShowCurvePointNumbers:
            return &s.curve_point;
        case kCmdShowPositionNumbers:
            return &s.position;
        case kCmdShowGroupBoxes:
            return &s.group_box;
        default:
            return nullptr;
    }
}

namespace {

// One table row: a command id and the function run with the document when that id matches.
struct SwitchCommand {
    int id;
    void (*run)(Document*);
};

// Lists the same nine commands as view_shown_numbers_switch; adding a command to one of the two
// means adding it to the other as well.
constexpr SwitchCommand kShowCommands[] = {
    {kCmdShowPointNumbers, view_show_point_numbers},
    {kCmdShowEdgeNumbers, view_show_edge_numbers},
    {kCmdShowFaceNumbers, view_show_face_numbers},
    {kCmdShowPartNumbers, view_show_part_numbers},
    {kCmdShowGroupNumbers, view_show_group_numbers},
    {kCmdShowPartNames, view_show_part_names},
    {kCmdShowCurvePointNumbers, view_show_curve_point_numbers},
    {kCmdShowPositionNumbers, view_show_position_numbers},
    {kCmdShowGroupBoxes, view_show_group_boxes},
};

constexpr SwitchCommand kDocSwitchCommands[] = {
    {kCmdAxesRgb, view_toggle_axes_rgb},
    {kCmdExtendedAxisLabels, view_toggle_extended_axis_labels},
    {kCmdSectionSymbols, view_toggle_section_symbols},
    {kCmdDimensions, view_toggle_dimensions},
    {kCmdSymbols, view_toggle_symbols},
    {kCmdEdgeBanding, view_toggle_edge_banding},
    {kCmdTextBelowFlat, view_toggle_text_below_flat},
    {kCmdTextOnFlat, view_toggle_text_on_flat},
    {kCmdRouterPath, view_toggle_router_path},
};

// Scans the table in order and runs only the first row whose id matches, returning 1. Returns 0,
// with nothing run, when no row matches. The document is passed on unchecked.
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
