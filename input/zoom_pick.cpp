// The first corner of a zoom rectangle (see zoom_pick.h).
#include "input/zoom_pick.h"

#include "app/services_used.h"
#include "app/input_context.h"
#include "model/services_used.h"
#include "views/plot_navigation.h"
#include "views/view_services.h"

namespace {

constexpr int kMarkerCrossWithFrame = 5;
constexpr int kZoomContextKind = 4;
constexpr int kLeft = 1, kRight = 2;  // the shell's button bits
// The events of the 3D panes and those of the plot view.
constexpr int64_t kLeftRelease = 128, kRightRelease = 256, kLeftPress = 1024;
constexpr int64_t kPlotLeftRelease = 0x200000, kPlotRightRelease = 0x400000,
                  kPlotLeftPress = 0x1000000;

bool is_plot_event(int64_t k) {
    return k == kInputEventPlotMouseMove || k == kPlotLeftRelease || k == kPlotRightRelease ||
           k == kPlotLeftPress;
}
bool is_3d_event(int64_t k) {
    return k == kInputEventMouseMove || k == kLeftRelease || k == kRightRelease || k == kLeftPress;
}

}  // namespace

int input_pick_zoom_rectangle(Document* doc, PickContext* pick, int view_kind, int* pane) {
    // Passing 0 resets the abort flag, so the read with -1 at the end only sees an abort raised
    // during this pick.
    ui2_abort_flag(0);
    // *pane stays 0 when the pick ends in the plot view or no 3D event arrived.
    if (pane) *pane = 0;
    const bool plot = view_kind == 2;
    if (view_kind != 1 && !plot) return -1;
    // Without a plot view there is no window to map a point through.
    if (plot && !view_msg_get_plot_view(doc)) return -1;
    InputContext context;
    ui2_push_input_context(kZoomContextKind, &context);
    ui2_apply_marker(kMarkerCrossWithFrame);
    // Both branches accept the same events: moves, left or right releases, and a left press or
    // drag. The plot view uses the high-pane variants of these calls.
    if (plot) {
        ui2_accept_mouse_move_high_panes(1);
        ui2_accept_button_up_high_panes(kLeft | kRight);
        ui2_accept_button_down_or_drag_high_panes(kLeft, 1);
    } else {
        ui2_accept_mouse_move(1);
        ui2_accept_button_up(kLeft | kRight);
        ui2_accept_button_down_or_drag(kLeft, 1);
    }
    ui2_accept_option_command_events();
    bool option = false;
    bool lost_view = false;
    for (;;) {
        InputEvent event;
        ui2_wait_input_event(&event);
        const int64_t k = event.kind;
        // The plot record is fetched again at each plot event because the view can close while the
        // loop waits. A missing record ends the pick with -1.
        if (is_plot_event(k)) {
            void* record = view_msg_get_plot_view(doc);
            if (!record) {
                lost_view = true;
                break;
            }
            if (pick) {
                view_map_normalised_point(record, event.x, event.y, &pick->cursor_x,
                                          &pick->cursor_y);
                // The cursor point and the sheet point are set to the same mapped value.
                pick->sheet_x = pick->cursor_x;
                pick->sheet_y = pick->cursor_y;
                ui2_event_modifier_flags(&event, pick);
            }
        } else if (is_3d_event(k)) {
            ui2_pick_from_event(doc, &event, pick, nullptr);
            if (pane) *pane = event.pane;
        }
        // An option command is remembered so that the function returns -1, even though its index
        // has already been stored in the context.
        if (k == kInputEventOption) {
            option = true;
            if (pick) pick->option_index = event.command;
        }
        // Moves keep the loop running. A button event, an option command, cancel or accept ends
        // it, and the pushed context is then popped.
        if (k == kLeftRelease || k == kRightRelease || k == kLeftPress || k == kPlotLeftRelease ||
            k == kPlotRightRelease || k == kPlotLeftPress || k == kInputEventOption ||
            k == kInputEventCancel || k == kInputEventAccept)
            break;
    }
    ui2_pop_input_context();
    if (option || lost_view) return -1;
    // With no option and no lost view, the abort flag alone decides between -1 and 0.
    return ui2_abort_flag(-1) ? -1 : 0;
}
