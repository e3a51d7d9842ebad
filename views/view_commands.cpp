// Layout and camera commands of the 3D view (see view_commands.h).
#include "views/view_commands.h"

#include "app/services_used.h"
#include "foundation/call_journal.h"
#include "views/services_used.h"

namespace {

ViewCommandCall g_last;

int record(int op, WindowHandle view, int a, int b, const double* window) {
    const int count = g_last.count + 1;
    g_last = ViewCommandCall{};
    g_last.op = op;
    g_last.view = view;
    g_last.a = a;
    g_last.b = b;
    if (window)
        for (int i = 0; i < 4; ++i) g_last.window[i] = window[i];
    g_last.count = count;
    return -1;
}

}  // namespace

int view_set_view_type(Document*, WindowHandle view, int type, int flag) {
    return record(1, view, type, flag, nullptr);
}

// One pane of the four-pane layout takes a camera type: the four-pane view
// does not exist yet, so nothing changes.
int view_set_four_pane_type(Document*, WindowHandle, int, int) { return -1; }

int view_set_four_pane_layout(Document*, WindowHandle view, int side_type, int fourth_type) {
    return record(2, view, side_type, fourth_type, nullptr);
}

int view_set_four_pane_window(WindowHandle view, int pane, const double window[4]) {
    return record(3, view, pane, 0, window);
}

int view_set_single_pane_window(WindowHandle view, int pane, const double window[4]) {
    return record(4, view, pane, 0, window);
}

const ViewCommandCall& view_commands_last_call() { return g_last; }
void view_commands_reset_record() { g_last = ViewCommandCall{}; }

// The plot view lays out no page yet.
void view_plot_page_extents(Document*, void*) { call_journal_note("view_plot_page_extents"); }
