// The first corner of a zoom rectangle (see zoom_pick.h).
#include "input/zoom_pick.h"

#include "app/frame_access.h"
#include "app/input_context.h"
#include "model/services_used.h"

namespace {

constexpr int kMarkerCrossWithFrame = 5;
constexpr int kZoomContextKind = 4;
constexpr int kLeft = 1, kRight = 2;  // the shell's button bits
constexpr int64_t kLeftRelease = 128, kRightRelease = 256, kLeftPress = 1024;

}  // namespace

int input_pick_zoom_rectangle(Document* doc, PickContext* pick, int view_kind, int* pane) {
    ui2_abort_flag(0);
    if (pane) *pane = 0;
    if (view_kind != 1) return -1;
    InputContext context;
    ui2_push_input_context(kZoomContextKind, &context);
    ui2_apply_marker(kMarkerCrossWithFrame);
    ui2_accept_mouse_move(1);
    ui2_accept_button_up(kLeft | kRight);
    ui2_accept_button_down_or_drag(kLeft, 1);
    ui2_accept_option_command_events();
    bool option = false;
    for (;;) {
        InputEvent event;
        ui2_wait_input_event(&event);
        const int64_t k = event.kind;
        if (k == kInputEventMouseMove || k == kLeftRelease || k == kRightRelease ||
            k == kLeftPress) {
            ui2_pick_from_event(doc, &event, pick, nullptr);
            if (pane) *pane = event.pane;
        }
        if (k == kInputEventOption) {
            option = true;
            if (pick) pick->option_index = event.command;
        }
        if (k == kLeftRelease || k == kRightRelease || k == kLeftPress || k == kInputEventOption ||
            k == kInputEventCancel || k == kInputEventAccept)
            break;
    }
    ui2_pop_input_context();
    if (option) return -1;
    return ui2_abort_flag(-1) ? -1 : 0;
}
