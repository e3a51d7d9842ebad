// Frame and view access for the C-style code (declared in app/services_used.h).

#include <algorithm>
#include <cstring>
#include <string>

#include "app/input_context.h"
#include "shell/main_frame.h"
#include "shell/menu_table.h"
#include "app/services_used.h"
#include "dialogs/about_dialog.h"
#include "partslist/list_window.h"
#include "partslist/list_defs.h"
#include "plot/plot_sheets.h"
#include "input/point_services.h"
#include "views/plot_navigation.h"
#include "shell/frame_access.h"
#include "app/app_settings.h"
#include "model/document.h"
#include "model/pens.h"
#include "model/services_used.h"
#include "ogl2/camera_setup.h"
#include "ogl2/pane_frame.h"
#include "ogl2/render_pass_args.h"
#include "ogl2/view_projection.h"
#include "projectfile/services_used.h"
#include "views/plot_view_state.h"
#include "platform/window_handle.h"
#include "views/view_messages.h"

namespace {

// When set, the link is the only source of the views, the list window and the mode; while null,
// each helper asks ui2_main_frame() instead.
Ui2FrameLink* g_link = nullptr;
int g_feedback_mode = 0;
// The feedback text holds at most 255 bytes plus the terminator; copy_whole_chars cuts longer
// text.
char g_feedback_text[256] = "";

bool frame_exists() {
    return g_link || ui2_main_frame();
}

WindowHandle proj_view() {
    if (g_link) return g_link->proj_view;
    return ui2_main_frame() ? ui2_main_frame()->proj_view_hwnd() : nullptr;
}

WindowHandle plot_view() {
    if (g_link) return g_link->plot_view;
    return ui2_main_frame() ? ui2_main_frame()->plot_view_hwnd() : nullptr;
}

QWidget* list_window() {
    if (g_link) return platform_window_widget(g_link->list_window);
    return ui2_main_frame() ? ui2_main_frame()->parts_list() : nullptr;
}

int frame_mode() {
    if (g_link) return g_link->mode;
    return ui2_main_frame() ? ui2_main_frame()->mode() : 0;
}

// Through a link only the stored mode changes; no view is actually shown.
void show_main_view(int mode) {
    if (g_link) {
        g_link->mode = mode;
        return;
    }
    if (Ui2MainFrame* f = ui2_main_frame()) f->ShowMainView(mode);
}

// Sends `message` to the view and reads the answer as a pointer, so an answer of 0 gives null.
template <typename T>
T* ask(WindowHandle view, unsigned message, uintptr_t wparam) {
    return reinterpret_cast<T*>(platform_send_message(view, message, wparam, 0));
}

// Copies text into a buffer of size bytes, cut at a whole UTF-8 character.
void copy_whole_chars(char* out, size_t size, const char* text) {
    if (!out || size == 0) return;
    size_t n = std::min(std::strlen(text), size - 1);
    while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80) --n;
    std::memcpy(out, text, n);
    out[n] = '\0';
}

// The view under the mouse (the bound one while a drag is bound) redraws
// that pane.
void redraw_mouse_pane() {
    void* view = nullptr;
    // Pane indices 0 to 4 become single bits, for example pane 2 gives 4; any other index asks for
    // all panes.
    const int pane = ui2_mouse_view(&view);
    // The plot view's index (0x40000000) is no pane bit: it redraws whole.
    if (view)
        platform_send_message(view, kViewMsgRedraw,
                              pane >= 0 && pane <= 4 ? 1u << pane : kViewAllPanes, 0);
}

}  // namespace

void ui2_set_frame_link(Ui2FrameLink* link) {
    g_link = link;
}

// ---- modes -----------------------------------------------------------------------------------

int ui2_is_model_mode() {
    // Mode 1 is tested here, 2 in ui2_is_plot_mode and 3 in ui2_is_list_mode; without a frame all
    // three answer 0.
    return frame_exists() && frame_mode() == 1;
}
int ui2_is_plot_mode() {
    return frame_exists() && frame_mode() == 2;
}
int ui2_is_list_mode() {
    return frame_exists() && frame_mode() == 3;
}

void ui2_switch_main_view(Document* doc, int mode, int index) {
    // Nothing happens without a frame or when the mode is already current; an unknown mode falls
    // to the default case and does nothing.
    if (!frame_exists() || frame_mode() == mode) return;
    switch (mode) {
        case 1:
            // The plot view's sheet stays current, and the screen pens return.
            plot_current_sheet(doc, plot_sheet_of_active_view(doc));
            plot_show_sheet(doc, 0);
            if (doc) doc_pen_colours_copy(doc);
            show_main_view(1);
            ui2_switch_menu(doc, 1);
            break;
        case 2: {
            // A plot view without its record keeps its sheet.
            if (auto* record = ask<PlotViewState>(plot_view(), kViewMsgPlotView, kViewIndexPlot)) {
                // Without a document the record gets sheet id 0.
                record->sheet_id = doc ? plot_sheet_id(*doc, index) : 0;
                view_plot_page_extents(doc, record);
            }
            show_main_view(2);
            ui2_switch_menu(doc, 45);
            break;
        }
        case 3:
            show_main_view(3);
            // This case dereferences doc, so a list switch needs a non-null document.
            pl_show_list(list_window(), pl_list_id(*doc, index));
            ui2_switch_menu(doc, 66);
            break;
        default:
            break;
    }
}

// ---- the plot view ------------------------------------------------------------------------------

WindowHandle ui2_plot_view_window() {
    return frame_exists() ? plot_view() : nullptr;
}

// ---- the 3D view ------------------------------------------------------------------------------

WindowHandle ui2_active_view_window() {
    return frame_exists() ? proj_view() : nullptr;
}

uint32_t* ui2_view_display_flags() {
    auto* args = ask<RenderPassArgs>(ui2_active_view_window(), kViewMsgDisplayFlags, 0);
    // Points into the view's own record, so changes through it reach that view; null when the view
    // answers nothing.
    return args ? &args->flags : nullptr;
}

int ui2_view_is_four_pane() {
    return static_cast<int>(
        platform_send_message(ui2_active_view_window(), kViewMsgIsFourPane, 0, 0));
}

ViewCamera* ui2_view_camera() {
    return ui2_view_pane_camera(0);
}

ViewCamera* ui2_view_pane_camera(int pane) {
    return ask<ViewCamera>(ui2_active_view_window(), kViewMsgPaneCamera,
                           static_cast<uintptr_t>(pane));
}

int ui2_view_pane_camera_type_msg(int pane) {
    return static_cast<int>(platform_send_message(ui2_active_view_window(), kViewMsgPaneCameraType,
                                                  static_cast<uintptr_t>(pane), 0));
}

// Both outputs are zeroed first; a four-pane view sets only `four`, and `type` stays 0.
void ui2_view_camera_type(int* type, int* four) {
    if (type) *type = 0;
    if (four) *four = 0;
    if (!ui2_active_view_window()) return;
    if (ui2_view_is_four_pane()) {
        if (four) *four = 1;
        return;
    }
    if (type) *type = ui2_single_view_camera_type();
}

int ui2_single_view_camera_type() {
    const ViewCamera* camera = ui2_view_camera();
    return camera ? camera->type : 0;
}

int ui2_pane_camera_type(const InputEvent* event) {
    // A four-pane view answers the camera type of the event's pane (pane 0 without an event); a
    // single view answers the type of pane 0's camera.
    if (ui2_view_is_four_pane()) return ui2_view_pane_camera_type_msg(event ? event->pane : 0);
    return ui2_single_view_camera_type();
}

int ui2_four_view_uses_opposite_side() {
    return ui2_start_view_type(0, 0) == 7 ? 1 : 0;
}

// Always binds pane 0, even when the active view has four panes.
int ui2_bind_active_view(Ui2ViewPane* record) {
    WindowHandle view = ui2_active_view_window();
    if (!view || !record) return 0;
    record->view = view;
    record->pane = 0;
    return 1;
}

// ---- cursor feedback --------------------------------------------------------------------------

int ui2_cursor_feedback_mode(int mode) {
    const int previous = g_feedback_mode;
    // A negative mode only reports the current mode, with no change and no redraw.
    if (mode < 0) return previous;
    g_feedback_mode = mode;
    redraw_mouse_pane();
    return previous;
}

int ui2_cursor_feedback_text(int op, char* text, size_t size) {
    // op -1 copies the text out, 0 clears it, 1 sets it; any other positive op only redraws, and
    // ops below -1 do nothing and answer 0.
    if (op == -1) {
        if (!text) return -1;
        copy_whole_chars(text, size, g_feedback_text);
        return 0;
    }
    if (op == 0) {
        g_feedback_text[0] = '\0';
        redraw_mouse_pane();
        return 0;
    }
    if (op == 1) {
        ui2_cursor_feedback_mode(1);
        copy_whole_chars(g_feedback_text, sizeof g_feedback_text, text ? text : "");
    }
    if (op > 0) redraw_mouse_pane();
    return 0;
}

const char* ui2_cursor_feedback_current() {
    return g_feedback_text;
}

// ---- pick records ------------------------------------------------------------------------------

void ui2_event_modifier_flags(const InputEvent* event, PickContext* pick) {
    if (!event || !pick) return;
    // Modifier bits: 1 is Ctrl, 2 is Shift, 4 is Alt.
    pick->ctrl = (event->modifiers & 1) ? 1 : 0;
    pick->shift = (event->modifiers & 2) ? 1 : 0;
    pick->alt = (event->modifiers & 4) ? 1 : 0;
}

void ui2_pick_from_event(Document* doc, const InputEvent* event, PickContext* pick,
                         const PointInputSettings* settings) {
    if (!event || !pick) return;
    ui2_pick_from_view_point(doc, event->window, event->pane, ui2_pane_camera_type(event), event->x,
                             event->y, pick, settings);
    ui2_event_modifier_flags(event, pick);
}

void ui2_pick_from_view_point(Document* doc, WindowHandle view, int pane, int camera_type, double x,
                              double y, PickContext* pick, const PointInputSettings* settings) {
    if (!pick) return;
    if (!view) {
        view = ui2_active_view_window();
        // Without an explicit view, the active view is used: pane 1 when it has four panes, else
        // pane 0.
        pane = ui2_view_is_four_pane() ? 1 : 0;
    }
    const auto* camera = ask<ViewCamera>(view, kViewMsgPaneCamera, static_cast<uintptr_t>(pane));
    const auto* transform =
        ask<ViewTransform>(view, kViewMsgPaneTransform, static_cast<uintptr_t>(pane));
    // Without a transform the pick record is left exactly as it was; a missing camera only skips
    // the camera fields.
    if (!transform) return;

    *pick = PickContext{};
    pick->view = *transform;
    pick->camera = &pick->view;
    ogl2_camera_window_point(transform, x, y, &pick->cursor_x, &pick->cursor_y);
    // The snapped coordinates start equal to the cursor coordinates; snapping code can then move
    // them.
    pick->snapped_x = pick->cursor_x;
    pick->snapped_y = pick->cursor_y;

    const double depth = snap_depth(settings);
    if (const auto* frame =
            ask<ViewPaneFrame>(view, kViewMsgPaneFrame, static_cast<uintptr_t>(pane))) {
        std::copy(frame->plane_axes, frame->plane_axes + 3, pick->plane_axes);
        if (doc) {
            AxisPlane plane{};
            ogl2_axis_plane_at_depth(*doc, &plane, frame->plane_axes[0], frame->plane_axes[1],
                                     frame->plane_axes[2], depth);
            ogl2_camera_point_on_plane(transform, &plane, x, y, &pick->cursor_plane_s,
                                       &pick->cursor_plane_t);
            pick->snapped_plane_s = pick->cursor_plane_s;
            pick->snapped_plane_t = pick->cursor_plane_t;
        }
    }

    pick->view_type = camera_type;
    // The aperture factor is a share of the window's width.
    const double aperture = doc ? doc->settings.GenauRadius : 0.0;
    // For example, a window 800 wide with a GenauRadius of 0.01 gives 800 × 0.01 × 0.5 = 4;
    // without a document the radius is 0.
    pick->pick_radius = (transform->x1 - transform->x0) * aperture * 0.5;
    if (camera) {
        pick->pitch = camera->pitch;
        pick->yaw = camera->yaw;
        // Nine values in order: the eye position, the target position, then view angle, near limit
        // and aspect.
        const double block[9] = {camera->eye.x,      camera->eye.y,      camera->eye.z,
                                 camera->target.x,   camera->target.y,   camera->target.z,
                                 camera->view_angle, camera->near_limit, camera->aspect};
        std::copy(block, block + 9, pick->perspective);
    }
    if (doc) {
        // The cursor becomes a model point at the snap depth, which is then also stored in UCS
        // coordinates.
        ogl2_view_point_to_model_at_depth(*doc, camera_type, transform, pick->cursor_x,
                                          pick->cursor_y, depth, &pick->snapped);
        input_world_to_ucs_safe(*doc, &pick->snapped_ucs, &pick->snapped, 1);
    }
}

// ---- keys and questions ---------------------------------------------------------------------

int ui2_app_command_event(int command) {
    // Command 1 posts a cancel event and command 2 an accept event; any other command answers 0
    // without posting.
    if (command == 1) return ui2_post_cancel_event(512, 0);
    if (command == 2) return ui2_post_accept_event(2, 0);
    return 0;
}

int ui2_ask_axis(const char* title, int default_axis) {
    static constexpr int kAxisTexts[3] = {20205, 20206, 20207};
    // A default above 3 falls back to 1; values of 3 or below, including 0 or negatives, pass
    // through unchanged.
    if (default_axis > 3) default_axis = 1;
    return dlg_three_button_question(title, default_axis, kAxisTexts);
}
