// The plot view's sheet as the shell switches to it: the sheet its state
// names. Showing a sheet is noted and answers 0.
#include "app/frame_access.h"
#include "app/services_used.h"
#include "foundation/call_journal.h"
#include "model/document.h"
#include "plot/plot_sheets.h"
#include "views/plot_view_state.h"
#include "views/services_used.h"
#include "views/view_messages.h"

// Menu 45 is the plot view's own menu.
int plot_is_plot_command(int number) {
    return number == 45 ? 1 : 0;
}

int plot_sheet_of_active_view(Document* doc) {
    if (!doc) return 0;
    const auto* state = static_cast<const PlotViewState*>(
        view_msg_get_plot_view(ui2_plot_view_window(), kViewIndexPlot));
    return state ? plot_sheet_index_by_id(*doc, state->sheet_id) : 0;
}

// Viewports are not picked in the plot view yet: the point hits none.
int plot_viewport_at_point(Document*, int, double, double) {
    return -1;
}

int plot_show_sheet(Document*, int n) {
    call_journal_note("plot_show_sheet", n);
    return 0;
}

// Sheets carry no state flags yet: the calls are noted.
int plot_sheet_reset_states(Document*, int sheet, int) {
    call_journal_note("plot_sheet_reset_states", sheet);
    return 0;
}

int plot_sheet_reset_viewport_states(Document*, int sheet, int) {
    call_journal_note("plot_sheet_reset_viewport_states", sheet);
    return 0;
}
