// Point input and the rubber band: input contexts with ready-made
// acceptance, waiting until an event the caller understands arrives.
#include "app/point_input.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "app/input_context.h"
#include "app/services_used.h"
#include "foundation/command_ids.h"
#include "model/pens.h"

namespace {

// Together with the 32-bit check in is_mouse, decides which events update the snap and its
// feedback.
constexpr int64_t kMouseKinds = 0x7FFC0;  // kinds in bits 6-18
// Overlay pens of the rubber band's frame: dragged rightwards, leftwards.
constexpr int kRubberBandPen = 37;
constexpr int kRubberBandCrossingPen = 38;

bool is_mouse(int64_t kind) {
    return (kind & kMouseKinds) != 0 && kind <= 0xFFFFFFFFLL;
}

}  // namespace

int ui2_point_input_loop(Document* doc, PickContext* pick, SnapResult* snap,
                         PointInputSettings* settings, PickState* state, int flags, int feedback,
                         int accel_count, const InputAccelerator* accels) {
    InputContext ctx;
    // Context kind 2; marker 5 when the settings ask for it, else 3.
    ui2_push_input_context(2, &ctx);
    ui2_input_marker(settings && settings->marker_flag ? 5 : 3);
    void* under = nullptr;
    ui2_mouse_view(&under);
    // With no view under the mouse the overlay is set on the document's corner.
    if (!under) view_overlay_set_corner(doc);

    // Mouse moves and button-up are accepted in every mode; the flags add the rest.
    ui2_accept_mouse_move(1);
    ui2_accept_button_up(1);
    if (flags & 3) ui2_accept_button_down_or_drag(1, 0);
    if (flags & 8) ui2_accept_button_up(2);
    if (flags & 4) ui2_accept_typed_input(static_cast<int>(kAcceptTypedInput));
    if (flags & 0x10) {
        ui2_accept_option_command_events();
        if (pick) pick->option_index = 0;
    }
    std::vector<InputAccelerator> table;
    // The caller's accelerators are copied so the grid toggle keys can be appended without
    // touching its array.
    if (accels && accel_count > 0) table.assign(accels, accels + accel_count);
    if (flags & 0x1000) {
        // G and Ctrl+G both send kCmdToggleGrid, which the loop turns into result 100.
        table.push_back({0, 'G', kCmdToggleGrid});
        table.push_back({kAccelControl, 'G', kCmdToggleGrid});
    }
    if (!table.empty()) ui2_set_input_accelerators(table.data(), static_cast<int>(table.size()));
    // 0x20 wins when both tree flags are set.
    if (flags & 0x20)
        ui2_accept_tree_events(static_cast<int>(kAcceptTreeKind4), 0);
    else if (flags & 0x40)
        ui2_accept_tree_events(static_cast<int>(kAcceptTreeKind6), 0);

    int result = 0;
    for (;;) {
        InputEvent event;
        ui2_wait_input_event(&event);
        ui2_pick_from_event(doc, &event, pick, settings);
        // Each mouse event is snapped and shown at once, so the feedback follows the pointer
        // before the loop knows the event's meaning.
        if (is_mouse(event.kind)) {
            snap_find(doc, pick, snap, settings, state);
            snap_show_feedback(doc, pick, snap, settings, feedback);
        }
        const int64_t k = event.kind;
        // Kinds not listed leave done false: the event is freed and the loop waits again.
        bool done = true;
        if (k == kInputEventAccept) {
            result = 0;
        } else if (k == kInputEventCancel) {
            result = -1;
        } else if (k == kInputEventTypedText) {
            result = 7;
            // At most 256 bytes of the typed text are kept.
            if (pick) pick->typed_text = event.typed_text.substr(0, 256);
        } else if (k == kInputEventAccelerator) {
            // The grid toggle ends the loop with 100 whatever other accelerators exist.
            if (event.command == kCmdToggleGrid) {
                result = 100;
            } else {
                result = 9;
                if (pick) pick->accelerator_command = event.command;
            }
        } else if (k == kInputEventOption) {
            result = 8;
            if (pick) pick->option_index = event.command;
        } else if (k == 128) {
            // Modifier bit 4 turns result 1 into 4.
            result = (event.modifiers & 4) ? 4 : 1;
        } else if (k == 256) {
            result = 4;
        } else if (k == 1024) {
            // With flag 1 (a left press picks) this is a press, 2; otherwise a rectangle request,
            // 3.
            result = (flags & 1) ? 2 : 3;
        } else if (k == kInputEventTreeKind4 || k == kInputEventTreeKind6) {
            result = k == kInputEventTreeKind4 ? 10 : 11;
            if (pick) {
                pick->item_list = std::move(event.item_list);
                pick->item_value = event.item_value;
            }
        } else {
            done = false;
        }
        ui2_free_input_event(&event);
        if (!done) continue;
        // Results 1 to 4 take a point, so the snap is found once more from the final event.
        if (result >= 1 && result <= 4) snap_find(doc, pick, snap, settings, state);
        break;
    }
    // Runs on every exit of the loop, before the context is dropped.
    ui2_cursor_feedback_mode(0);
    ui2_pop_input_context();
    return result;
}

int ui2_point_input(Document* doc, PickContext* pick, SnapResult* snap,
                    PointInputSettings* settings, PickState* state,
                    const PointInputOptions& options, int accel_count,
                    const InputAccelerator* accels, int coordinates) {
    pick_free_context_list(pick);
    input_confirm_kind(0);
    // 0x10 is always set, so option command events are always accepted and option_index starts at
    // 0.
    int flags = 0x10;
    if (options.left_press_picks) flags |= 1;
    if (options.left_drag) flags |= 2;
    if (options.typed_values) flags |= 4;
    if (options.tree_items) flags |= 0x20;
    if (options.tree_items_second) flags |= 0x40;
    if (state && state->right_button_picks) flags |= 8;
    if (settings && settings->gizmo_mode == 1) flags |= 0x1000;
    if (pick) {
        pick->item_list.clear();
        // Reset before the loop so a pick carried over from an earlier call cannot be read as this
        // one's.
        pick->rectangle_requested = pick->press = pick->text_typed = 0;
        pick->tree_item = pick->tree_item_second = 0;
    }
    const int r = ui2_point_input_loop(doc, pick, snap, settings, state, flags, coordinates,
                                       accel_count, accels);
    if (pick) {
        // Typed text survives only when the result is 7.
        if (r != 7) pick->typed_text.clear();
        pick->press = r == 2;
        pick->rectangle_requested = r == 3;
        pick->text_typed = r == 7;
        pick->tree_item = r == 10;
        pick->tree_item_second = r == 11;
    }
    // A cancel (-1) and an option command (8) both raise the abort flag.
    ui2_abort_flag(r == -1 || r == 8 ? 1 : 0);
    // Results 1 to 3 give confirm kind 1, 0 and 4 give 2, all others 0.
    input_confirm_kind(r >= 1 && r <= 3 ? 1 : (r == 0 || r == 4) ? 2 : 0);
    // After a grid toggle the settings' gizmo mode moves from 1 to 2.
    if (r == 100 && settings) settings->gizmo_mode = 2;
    return r;
}

void ui2_rubber_band_loop(Document* doc, PickContext* pick, int mode, double x0, double y0,
                          double* dx, double* dy, int allow_reverse, int* reversed, int* shift) {
    // A camera with window diagonal 500 starts the band as a 5 by 5 frame; without a camera it
    // starts at size 0.
    const double size = pick && pick->camera ? ogl2_camera_window_diagonal(pick->camera) / 100 : 0;
    // A solid outline with edge ticks and centre cross, no handles; a band
    // dragged leftwards (crossing) shows in a colour of its own.
    const int frame_pen = doc_overlay_pen(*doc, kRubberBandPen);
    const auto show_frame = [&](double w, double h, int pen) {
        view_drag_frame_set(x0, y0, w, h, 1, 1, 1, 1, 0, 0, pen);
    };
    show_frame(size, size, frame_pen);
    if (shift) *shift = 0;
    InputContext ctx;
    // The context is pushed after the first frame is drawn; the mouse view found here is bound to
    // it for the drag.
    ui2_push_input_context(1, &ctx);
    void* view = nullptr;
    const int pane = ui2_mouse_view(&view);
    ui2_bind_input_view(view, pane, 1, 9, -1, -1);
    ui2_accept_typed_input(static_cast<int>(kAcceptTypedInput));
    for (;;) {
        InputEvent event;
        ui2_wait_input_event(&event);
        const int64_t k = event.kind;
        bool leave = false;
        bool typed = false;
        // In mode 2 events with these kind bits are mapped into the plot view's sheet coordinates;
        // with no plot view the loop ends at once.
        if (mode == 2 && k <= 0xFFFFFFFFLL && (k & 0x7FFE000)) {
            void* plot = view_msg_get_plot_view(doc);
            if (!plot) break;
            if (pick) {
                view_map_normalised_point(plot, event.x, event.y, &pick->sheet_x, &pick->sheet_y);
                pick->cursor_x = pick->sheet_x;
                pick->cursor_y = pick->sheet_y;
                ui2_event_modifier_flags(&event, pick);
            }
        } else {
            ui2_pick_from_event(doc, &event, pick, nullptr);
        }
        // Shift is sticky: once held on any event it stays 1 until the loop ends.
        if (pick && pick->shift && shift) *shift = 1;
        if (k == 0x2000) {
            // The offset comes from the picked cursor when there is a pick, else from the raw
            // event point.
            const double ddx = (pick ? pick->cursor_x : event.x) - x0;
            const double ddy = (pick ? pick->cursor_y : event.y) - y0;
            if (dx) *dx = ddx;
            if (dy) *dy = ddy;
            int pen = frame_pen;
            // Only a leftward drag counts as reversed, and once set the flag stays 1 even if the
            // drag comes back rightwards.
            if (allow_reverse && ddx < 0) {
                if (reversed) *reversed = 1;
                pen = doc_overlay_pen(*doc, kRubberBandCrossingPen);
            }
            show_frame(ddx, ddy, pen);
        } else if (k == kInputEventAccept) {
            // An accept clears the context's value and keeps waiting; only typed text, kind
            // 0x10000 or a cancel end the loop.
            ctx.value = 0;
        } else if (k == kInputEventTypedText || k == 0x10000) {
            leave = true;
            typed = k == kInputEventTypedText;
        } else if (k == kInputEventCancel) {
            ui2_abort_flag(1);
            leave = true;
        }
        if (typed) {
            double values[2] = {0, 0};
            // Width and height; a single value is taken for both.
            if (input_parse_values(doc, event.typed_text.c_str(), values, 2, 0, 1) != 0) continue;
            if (dx) *dx = values[0];
            if (dy) *dy = values[1];
        }
        if (leave) break;
    }
    ui2_pop_input_context();
    // The frame is removed only after the context is gone, then every view is redrawn without it.
    view_drag_frame_off(doc);
    view_redraw_all(doc);
    ui2_cursor_feedback_mode(0);
}

int ui2_drag_rectangle(Document* doc, double x0, double y0, double corner1[2], double corner2[2],
                       int allow_reverse, int* reversed) {
    PickContext pick{};
    double dx = 0, dy = 0;
    int shift = 0;
    // Cleared first, since the loop only ever sets it to 1.
    if (reversed) *reversed = 0;
    ui2_abort_flag(0);
    ui2_rubber_band_loop(doc, &pick, 1, x0, y0, &dx, &dy, allow_reverse, reversed, &shift);
    // The abort flag, cleared above and raised by a cancel in the loop, ends with the corners left
    // unwritten and 0.
    if (ui2_abort_flag(-1)) return 0;
    // Corners are ordered whatever the drag direction: x0 10 with dx -4 gives corner1 x 6 and
    // corner2 x 10.
    corner1[0] = std::min(x0, x0 + dx);
    corner1[1] = std::min(y0, y0 + dy);
    corner2[0] = corner1[0] + std::fabs(dx);
    corner2[1] = corner1[1] + std::fabs(dy);
    return 1;
}
