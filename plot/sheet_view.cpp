// The plot view's sheet as the shell switches to it. The plot view shows no
// sheets yet: asking for its sheet or showing one is noted and answers 0.
#include "app/services_used.h"
#include "foundation/call_journal.h"
#include "model/document.h"
#include "plot/plot_sheets.h"

// Menu 45 is the plot view's own menu.
int plot_is_plot_command(int number) {
    return number == 45 ? 1 : 0;
}

int plot_sheet_of_active_view(Document*) {
    call_journal_note("plot_sheet_of_active_view");
    return 0;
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

// No label records are kept yet.
void plot_label_records_free() {
    call_journal_note("plot_label_records_free");
}
