// Showing sheets in the plot view: opening it on a sheet, what a shown
// sheet rebuilds, which menus belong to the plot view, and the sheet the
// plot view shows.
#include "app/message_boxes.h"
#include "app/command_exec.h"
#include "app/services_used.h"
#include "plot/services_used.h"
#include "dimensions/dimension_display.h"
#include "drawing2d/hatch_styles.h"
#include "drawing2d/texts.h"
#include "model/change_notify.h"
#include "model/document.h"
#include "ogl2/shell_services.h"
#include "plot/plot_sheets.h"
#include "plot/viewport_fit.h"
#include "views/plot_view_state.h"
#include "views/services_used.h"
#include "views/view_messages.h"
#include "views/view_services.h"

namespace {

constexpr int kNoSheetsText = 25968;
// Parts are redrawn for the sheet's pens and layers.
constexpr uint32_t kPartsRedrawMask = 32;

}  // namespace

// The plot view's own menus.
int plot_is_plot_command(int number) {
    return number == 44 || number == 45 || number == 56 || number == 57 ? 1 : 0;
}

int plot_sheet_of_active_view(Document* doc) {
    if (!doc) return 0;
    const auto* state = static_cast<const PlotViewState*>(
        view_msg_get_plot_view(ui2_plot_view_window(), kViewIndexPlot));
    return state ? plot_sheet_index_by_id(*doc, state->sheet_id) : 0;
}

void plot_open_sheet_view(Document* doc, int /*show*/, int sheet) {
    const int n = doc->plot_sheets ? doc->plot_sheet_count : 0;
    if (n < 1) {
        ui2_message_box_id(kNoSheetsText);
        return;
    }
    text2d_update_boxes(doc);
    const int index = sheet >= 1 && sheet <= n ? sheet : plot_current_sheet(doc, 0);
    plot_show_sheet(doc, index);
    ui2_switch_main_view(doc, 2, index);
    plot_current_sheet(doc, index);
    ui2_restore_menu_after_command(0);
    view_redraw_all(doc);
    view_update_all();
}

int plot_show_sheet(Document* doc, int n) {
    if (!doc) return 0;
    doc_all_parts_update_and_notify(doc, kPartsRedrawMask, 0, 0, 0, 0);
    ogl2_refresh_default_materials(doc);
    hatch_release_pattern_displays(doc);
    dim_reset_display_all(doc);
    if (n > 0 && n <= plot_sheet_count(doc, -1)) {
        plot_sheet_pens_to_document(doc, n);
        plot_refit_sheet_dimensions(doc, n);
    }
    return 0;
}

// The state flags are the selection marks the plot view leaves on a sheet:
// the highlight of its drawing frame, and the selection and candidate mark
// of each viewport; the callers pass 0. A sheet outside 0..count is left
// alone.
int plot_sheet_reset_states(Document* doc, int sheet, int value) {
    if (!doc || sheet < 0 || sheet > plot_sheet_count(doc, -1)) return 0;
    plot_sheet_set_frame_selection(doc, sheet, value);
    view_redraw_all(doc);
    return 0;
}

int plot_sheet_reset_viewport_states(Document* doc, int sheet, int value) {
    if (!doc || sheet < 1 || sheet > plot_sheet_count(doc, -1)) return 0;
    const int n = plot_viewport_count(*doc, sheet);
    for (int col = 1; col <= n; ++col) {
        plot_viewport_set_selection(doc, sheet, col, value);
        plot_viewport_set_candidate(doc, sheet, col, value);
    }
    view_redraw_all(doc);
    return 0;
}
