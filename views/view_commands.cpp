// View commands of the 3D view (see view_commands.h).
#include "views/view_commands.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <iterator>

#include "app/command_exec.h"
#include "app/input_context.h"
#include "app/message_boxes.h"
#include "app/point_input.h"
#include "app/selection_state.h"
#include "app/services_used.h"
#include "foundation/command_ids.h"
#include "foundation/degree_math.h"
#include "foundation/ui_texts.h"
#include "model/document.h"
#include "ogl2/camera_setup.h"
#include "platform/popup_menu.h"
#include "views/display_toggles.h"
#include "views/services_used.h"
#include "views/view_camera.h"
#include "views/view_menu_commands.h"
#include "views/view_messages.h"
#include "views/view_params.h"
#include "views/view_services.h"

namespace {

// The layout codes sent with kViewMsgSetLayout: the one-pane layout takes a pointer to one camera,
// the four-pane layout a pointer to an array of four.
constexpr int kLayoutOnePane = 1;
constexpr int kLayoutFourPanes = 2;
constexpr int kViewCommandClass = 4;

// Only the low byte of the gate's answer decides; a refusal makes the callers return -1, except
// view_set_pane_type, which returns 0.
bool gate_allows() {
    return (ui2_command_gate(kViewCommandClass, 0, nullptr) & 0xFF) != 0;
}

bool four_panes_shown(WindowHandle view) {
    return platform_send_message(view, kViewMsgIsFourPane, 0, 0) != 0;
}

// A camera holding only the record defaults and the type; view_camera_complete then gives it a
// window around the drawing, or for a perspective the document's camera block.
ViewCamera default_camera(int type) {
    ViewCamera c;
    std::memset(&c, 0, sizeof c);
    ogl2_camera_record_init(&c);
    c.type = type;
    return c;
}

// Top, front and side views and their opposites (±1 to ±3, as view_command_for_type maps them);
// only these take part in the row and column sharing of view_align_four_cameras.
bool is_standard(int type) {
    return type != 0 && type >= -3 && type <= 3;
}

// The pixel rectangles of panes 1..4: they follow pane 0's in the view.
const ViewPaneRect* four_pane_rects(WindowHandle view) {
    const ViewPaneRect* rects = view_msg_get_view_rect(view, 0);
    return rects ? rects + 1 : nullptr;
}

// A change that the view took: it goes into the history and every pane is
// drawn again.
int after_change(WindowHandle view, intptr_t result) {
    // Only a result of 1 counts as taken; any other value is passed back unchanged, so callers see
    // the view's own answer.
    if (result == 1) {
        view_msg_push_history(view);
        platform_send_message(view, kViewMsgRedraw, kViewAllPanes, 0);
    }
    return static_cast<int>(result);
}

int set_layout(WindowHandle view, int layout, const ViewCamera* cameras) {
    return after_change(
        view, platform_send_message(view, kViewMsgSetLayout, static_cast<uintptr_t>(layout),
                                    reinterpret_cast<intptr_t>(cameras)));
}

// The four cameras shown now, or null when four panes are not shown.
bool current_four(WindowHandle view, ViewCamera out[4]) {
    // A pane without a camera ends the copy with false, leaving out partly filled;
    // view_set_four_pane_layout then starts from default cameras, the other callers return -1.
    if (!four_panes_shown(view)) return false;
    for (int i = 0; i < 4; ++i) {
        const ViewCamera* c = view_msg_get_camera(view, i + 1);
        if (!c) return false;
        out[i] = *c;
    }
    return true;
}

void align(WindowHandle view, ViewCamera cameras[4]) {
    // Without pane rectangles the cameras go to the view unaligned.
    if (const ViewPaneRect* rects = four_pane_rects(view)) view_align_four_cameras(cameras, rects);
}

}  // namespace

// ---- layouts and pane cameras ------------------------------------------------------------

int view_set_view_type(Document* doc, WindowHandle view, int type, int flag) {
    // Type 0 is refused before the gate is asked.
    if (type == 0 || !gate_allows()) return -1;
    ViewCamera camera = default_camera(type);
    // In the one-pane layout the current camera is the starting point, so its fields carry over,
    // axonometric angles included unless they are out of range; from four panes a default camera
    // is used.
    if (!four_panes_shown(view)) {
        if (const ViewCamera* current = view_msg_get_camera(view, 0)) camera = *current;
    }
    camera.type = type;
    // view_camera_complete is called after the type is set because it chooses its branch by type
    // and recomputes the window for it.
    view_camera_complete(doc, &camera, flag);
    return set_layout(view, kLayoutOnePane, &camera);
}

int view_set_one_pane_camera(WindowHandle view, const ViewCamera* camera) {
    if (!gate_allows()) return -1;
    return set_layout(view, kLayoutOnePane, camera);
}

int view_set_four_pane_layout(Document* doc, WindowHandle view, int side_type, int fourth_type) {
    if (!gate_allows()) return -1;
    // Panes 1 and 2 are always top and front; pane 3 is the side view (3 or -3 as side_type
    // chooses) and pane 4 the requested type.
    const int types[4] = {1, 2, side_type, fourth_type};
    ViewCamera cameras[4];
    const bool shown = current_four(view, cameras);
    for (int i = 0; i < 4; ++i) {
        // When four panes are already shown, each camera keeps its other fields and only gets the
        // new type and a new fitted window.
        if (!shown) cameras[i] = default_camera(types[i]);
        cameras[i].type = types[i];
        view_camera_complete(doc, &cameras[i], 0);
    }
    // Alignment comes after every camera is completed, so that the shared extents and the common
    // scale are taken from the fresh windows.
    align(view, cameras);
    return set_layout(view, kLayoutFourPanes, cameras);
}

int view_set_four_pane_type(Document* doc, WindowHandle view, int pane, int type) {
    ViewCamera cameras[4];
    // Neither the gate nor the alignment is applied here; only the one pane's camera is retyped
    // and refitted.
    if (pane < 1 || pane > 4 || !current_four(view, cameras)) return -1;
    ViewCamera& c = cameras[pane - 1];
    c.type = type;
    view_camera_complete(doc, &c, 0);
    return set_layout(view, kLayoutFourPanes, cameras);
}

int view_reset_four_cameras(Document* doc, WindowHandle view) {
    if (!four_panes_shown(view)) return -1;
    const int defaults[4] = {1, 2, 3, 5};
    ViewCamera cameras[4];
    for (int i = 0; i < 4; ++i) {
        const ViewCamera* c = view_msg_get_camera(view, i + 1);
        // Each pane keeps its present type and falls back to top, front, side, axonometry only
        // when its camera is missing; a fresh default camera discards the old window.
        cameras[i] = default_camera(c ? c->type : defaults[i]);
        view_camera_complete(doc, &cameras[i], 0);
    }
    align(view, cameras);
    return set_layout(view, kLayoutFourPanes, cameras);
}

int view_set_pane_type(Document* doc, WindowHandle view, int pane, int type) {
    if (!gate_allows()) return 0;
    // Returns 0 when the gate refuses, -1 for a pane without a camera, otherwise the view's
    // answer; on success only this pane is redrawn, unlike after_change, which redraws all panes.
    const ViewCamera* current = view_msg_get_camera(view, pane);
    if (!current) return -1;
    ViewCamera camera = *current;
    camera.type = type;
    view_camera_complete(doc, &camera, 0);
    const intptr_t r = view_msg_set_pane_camera(view, pane, &camera);
    if (r == 1) {
        view_msg_push_history(view);
        view_msg_redraw(view, pane, 1);
    }
    return static_cast<int>(r);
}

int view_set_four_pane_window(WindowHandle view, int pane, const double window[4]) {
    ViewCamera cameras[4];
    if (pane < 1 || pane > 4 || !current_four(view, cameras)) return -1;
    ViewCamera& c = cameras[pane - 1];
    // window is in the order x0, x1, y0, y1, not the x0, y0, x1, y1 order of ViewWindowFit.
    c.x0 = window[0];
    c.x1 = window[1];
    c.y0 = window[2];
    c.y1 = window[3];
    return set_layout(view, kLayoutFourPanes, cameras);
}

int view_set_single_pane_window(WindowHandle view, int type, const double window[4]) {
    const ViewCamera* current = view_msg_get_camera(view, 0);
    if (!current) return -1;
    ViewCamera c = *current;
    // The type is written without view_camera_complete, so the given window is shown exactly as
    // passed.
    c.type = type;
    c.x0 = window[0];
    c.x1 = window[1];
    c.y0 = window[2];
    c.y1 = window[3];
    return set_layout(view, kLayoutOnePane, &c);
}

void view_align_four_cameras(ViewCamera cameras[4], const ViewPaneRect rects[4]) {
    // Rows (1 and 4 below, 2 and 3 above) share their vertical extent,
    // columns (1 and 2 left, 4 and 3 right) their horizontal one.
    auto share = [](double* a0, double* a1, double* b0, double* b1) {
        // The union of both ranges: a lower side of 0 and -5 gives -5, an upper side of 10 and 8
        // gives 10.
        const double lo = std::min(*a0, *b0), hi = std::max(*a1, *b1);
        *a0 = *b0 = lo;
        *a1 = *b1 = hi;
    };
    const int rows[2][2] = {{0, 3}, {1, 2}};
    for (const auto& r : rows) {
        ViewCamera& a = cameras[r[0]];
        ViewCamera& b = cameras[r[1]];
        if (is_standard(a.type) && is_standard(b.type)) share(&a.y0, &a.y1, &b.y0, &b.y1);
    }
    const int columns[2][2] = {{0, 1}, {3, 2}};
    for (const auto& c : columns) {
        ViewCamera& a = cameras[c[0]];
        ViewCamera& b = cameras[c[1]];
        // Columns also need the same sign, because an opposite view mirrors its horizontal axis
        // (view_camera_complete negates it), so a standard view and its opposite have no common x
        // range.
        if (is_standard(a.type) && is_standard(b.type) && (a.type > 0) == (b.type > 0))
            share(&a.x0, &a.x1, &b.x0, &b.x1);
    }
    // A pane without a pixel has no scale of its own.
    auto counts = [&](int i) {
        // Perspective panes neither set nor take the common scale, and neither does a pane
        // narrower or lower than one pixel, which would divide by zero.
        return cameras[i].type != kCameraPerspective && rects[i].width >= 1 && rects[i].height >= 1;
    };
    double e = 0;
    for (int i = 0; i < 4; ++i) {
        if (!counts(i)) continue;
        const ViewCamera& c = cameras[i];
        // e is the largest number of units per pixel over the counted panes: a 200-unit window in
        // a 400-pixel pane gives 0.5, and the scale that fits every window wins.
        e = std::max({e, (c.x1 - c.x0) / rects[i].width, (c.y1 - c.y0) / rects[i].height});
    }
    // Also catches NaN: with no pane counted, or only empty windows, the cameras keep their
    // windows.
    if (!(e > 0)) return;
    for (int i = 0; i < 4; ++i) {
        if (!counts(i)) continue;
        ViewCamera& c = cameras[i];
        const double cx = (c.x0 + c.x1) / 2, cy = (c.y0 + c.y1) / 2;
        // Each window is recentred at the common scale: a 300 by 200 pixel pane with e = 0.5 gets
        // a 150 by 100 window around its old centre.
        const double hw = rects[i].width * e / 2, hh = rects[i].height * e / 2;
        c.x0 = cx - hw;
        c.x1 = cx + hw;
        c.y0 = cy - hh;
        c.y1 = cy + hh;
        c.flags = kCameraFitInside;
    }
}

// ---- zoom rectangle ------------------------------------------------------------------------

int view_zoom_steps(int smooth, int tenths, int shift, double frame_ms) {
    // Shift or smoothing switched off jumps in one step; a frame time near zero gives 40 steps.
    if (shift || smooth == 0) return 1;
    if (std::fabs(frame_ms) < geom_tolerance) return 40;
    // tenths are tenths of a second, so tenths * 100 is the total time in ms: 5 tenths at 25 ms a
    // frame gives 20 steps, at 600 ms a frame floor gives 0 and max makes it 1.
    return std::max(1, static_cast<int>(std::floor(tenths * 100.0 / frame_ms)));
}

namespace {

constexpr int kZoomRectanglePrompt = 17825;

// One window of the animation, painted at once: 1 when the view took it.
int show_window(WindowHandle view, bool four, int pane, int type, const double w[4]) {
    // The four-pane path picks the pane, the single-pane path passes the type; view_update_window
    // paints at once so each step of the animation is seen.
    const int r =
        four ? ui2_view_set_four_pane_window(pane, w) : ui2_view_set_single_pane_window(type, w);
    view_update_window(view);
    return r;
}

void zoom_rectangle(Document* doc) {
    PickContext pick;
    int pane = 0;
    // -1 means the pick was abandoned; pane receives the pane the pick started in.
    if (input_pick_zoom_rectangle(doc, &pick, 1, &pane) == -1) return;
    WindowHandle view = ui2_active_view_window();
    if (!view) return;
    const bool four = four_panes_shown(view);
    if (!four)
        pane = 0;
    else if (pane < 1 || pane > 4)
        return;
    const ViewCamera* camera = view_msg_get_camera(view, pane);
    // A perspective has no window to zoom into.
    if (!camera || camera->type == kCameraPerspective) return;
    const int type = camera->type;
    // Kept in the x0, x1, y0, y1 order the window setters take.
    const double start[4] = {camera->x0, camera->x1, camera->y0, camera->y1};

    const int shift_at_first = pick.shift;
    const double x0 = pick.cursor_x, y0 = pick.cursor_y;
    double dx = 0, dy = 0;
    int shift_at_second = 0;
    ui2_rubber_band_loop(doc, &pick, 1, x0, y0, &dx, &dy, 0, nullptr, &shift_at_second);
    // An aborted drag, or one with no width or no height, leaves the window as it is.
    if (ui2_abort_flag(-1) || std::fabs(dx) < geom_tolerance || std::fabs(dy) < geom_tolerance)
        return;
    // Sorted so a drag in any direction works: starting at (10, 20) with dx = -4 and dy = 6 gives
    // x 6 to 10 and y 20 to 26.
    const double target[4] = {std::min(x0, x0 + dx), std::max(x0, x0 + dx), std::min(y0, y0 + dy),
                              std::max(y0, y0 + dy)};

    const AppSettings& s = doc->settings;
    const bool shift = shift_at_first || shift_at_second;
    double frame_ms = 0;
    if (!shift && s.lupen_einsteller_lupe_smooth != 0) {
        // One frame of the current window tells how long a step takes.
        const unsigned t0 = ui2_tick_count();
        // Showing the current window again costs nothing visible and measures one frame; a refusal
        // ends the zoom.
        if (show_window(view, four, pane, type, start) != 1) return;
        frame_ms = static_cast<double>(ui2_tick_count() - t0);
    }
    const int steps = view_zoom_steps(s.lupen_einsteller_lupe_smooth,
                                      s.lupen_einsteller_lupe_zehntel, shift ? 1 : 0, frame_ms);
    for (int k = 1; k <= steps; ++k) {
        double w[4];
        for (int i = 0; i < 4; ++i)
            w[i] = k == steps ? target[i] : start[i] + (target[i] - start[i]) * k / steps;
        if (show_window(view, four, pane, type, w) != 1) return;
    }
}

}  // namespace

void view_zoom_rectangle_command(Document* doc) {
    // The prompt is cleared after every way zoom_rectangle can return, since it always returns
    // normally.
    input_prompt1_set_id(kZoomRectanglePrompt);
    zoom_rectangle(doc);
    input_prompt1_clear();
}

// ---- grid ----------------------------------------------------------------------------------

void view_grid_command(Document* doc) {
    // A grid that is on is simply switched off, without the dialog.
    if (ui2_view_grid(-1, 0)) {
        ui2_toggle_grid();
        return;
    }
    const int checkerboard = ui2_view_checkerboard_grid(-1, 0);
    double spacing[3];
    std::copy(doc->grid_spacing, doc->grid_spacing + 3, spacing);
    // The grid is switched on before the dialog so the parameters can be seen while edited;
    // spacing and checkerboard state were saved first for a cancel.
    ui2_toggle_grid();
    const int answer = dlg_grid_params(doc);
    // A cancelled dialog or a zero spacing restores the former spacing and checkerboard mode,
    // turns snapping off and switches the grid off again.
    if (answer != 1 || std::fabs(doc->grid_spacing[0]) < geom_tolerance) {
        std::copy(spacing, spacing + 3, doc->grid_spacing);
        doc->settings.snap_raster = 0;
        ui2_view_checkerboard_grid(checkerboard, 1);
        if (ui2_view_grid(-1, 0)) ui2_toggle_grid();
    } else {
        // An accepted spacing becomes the saved one and snapping is turned on.
        std::copy(doc->grid_spacing, doc->grid_spacing + 3, doc->settings.grid_spacing_saved);
        doc->settings.snap_raster = 1;
    }
}

// ---- reset -----------------------------------------------------------------------------------

namespace {

// Back to the camera defaults in place, drawn, then the former type again.
int reset_pane(Document* doc, WindowHandle view, int pane) {
    // The camera is overwritten through the view's own pointer with a top-view default, drawn, and
    // then view_set_pane_type completes it again as its former type.
    ViewCamera* c = view_msg_get_camera(view, pane);
    if (!c) return -1;
    const int type = c->type;
    *c = default_camera(1);
    view_redraw_all(doc);
    return view_set_pane_type(doc, view, pane, type);
}

}  // namespace

void view_reset_axonometry(Document* doc) {
    WindowHandle view = ui2_active_view_window();
    if (!view) return;
    if (four_panes_shown(view))
        view_reset_four_cameras(doc, view);
    else
        reset_pane(doc, view, 0);
}

// ---- the view of a stored type ---------------------------------------------------------------

int view_command_for_type(int type) {
    // Types 4 and 7 both map to the four-pane command; any other unknown type gives 0.
    switch (type) {
        case 1:
            return kCmdTopView;
        case 2:
            return kCmdFrontView;
        case 3:
            return kCmdSideView;
        case 4:
        case 7:
            return kCmdFourPanes;
        case 5:
            return kCmdAxonometry;
        case 6:
            return kCmdPerspective;
        case -1:
            return kCmdOppositeTopView;
        case -2:
            return kCmdOppositeFrontView;
        case -3:
            return kCmdOppositeSideView;
        default:
            return 0;
    }
}

// ---- the 3D view's context menu -----------------------------------------------------------

namespace {

struct MenuItem {
    int id;
    int text;  // string-table id
};
// kViewTypeItems and kViewTypeItemTypes are parallel arrays: an item added to one needs its type
// at the same index in the other.
constexpr MenuItem kViewTypeItems[] = {
    {kCmdPaneTopView, 13713},     {kCmdPaneFrontView, 13714},     {kCmdPaneSideView, 13715},
    {kCmdOppositeTopView, 13724}, {kCmdOppositeFrontView, 13725}, {kCmdOppositeSideView, 13726},
    {kCmdPaneAxonometry, 13716},  {kCmdPanePerspective, 13717},
};
// The pane types of the view-type items, in the same order.
constexpr int kViewTypeItemTypes[] = {1, 2, 3, -1, -2, -3, 5, 6};
struct DisplayItem {
    int id;
    int text;
    uint32_t flag;
};
// Each flag is a bit of the view's display flags and decides whether the item is shown checked.
constexpr DisplayItem kDisplayItems[] = {{kCmdPaneEdges, 16971, 0x4},
                                         {kCmdPaneSolid, 16975, 0x40},
                                         {kCmdPaneShaded, 16972, 0x100},
                                         {kCmdPaneShadowPlane, 24060, 0x200}};

void append(PopupMenu* menu, int id, int text, bool checkable, bool checked) {
    platform_popup_menu_append(menu, id, string_load_resource(text, nullptr, 0), checkable,
                               checked);
}

uint32_t display_flags(WindowHandle view) {
    // The view answers with a pointer to its flags; without one every display item is shown
    // unchecked.
    const auto* flags =
        reinterpret_cast<const uint32_t*>(platform_send_message(view, kViewMsgDisplayFlags, 0, 0));
    return flags ? *flags : 0;
}

int side_type() {
    return ui2_four_view_uses_opposite_side() ? -3 : 3;
}

// The camera block takes the pane's perspective (command 42077).
void camera_block_from_pane(Document* doc, WindowHandle view, int pane) {
    const ViewCamera* c = view_msg_get_camera(view, pane);
    // Nothing is copied unless the yes/no question is answered with 1.
    if (!c || ui2_yes_no_question(string_load_resource(24150, nullptr, 0)) != 1) return;
    ViewParams& b = doc->camera;
    const double eye[3] = {c->eye.x, c->eye.y, c->eye.z};
    const double target[3] = {c->target.x, c->target.y, c->target.z};
    // The reverse of the perspective branch of view_camera_complete: eye, target, view angle,
    // aspect and near limit go back into the document's camera block.
    std::memcpy(b.eye, eye, sizeof eye);
    std::memcpy(b.target, target, sizeof target);
    b.aperture = c->view_angle;
    b.b_zu_h = c->aspect;
    b.distance = c->near_limit;
    view_params_frame(&b);
    view_redraw_all(doc);
}

}  // namespace

void view_context_menu_build(Document* doc, WindowHandle view, int pane, PopupMenu* menu) {
    // The items of the pick menu come first, the view's own items follow.
    pick_menu_add_items(doc, menu);
    const ViewCamera* camera = view_msg_get_camera(view, pane);
    const int type = camera ? camera->type : 0;
    // The item of the pane's current type is checked; with no camera (type 0) none is.
    for (size_t i = 0; i < std::size(kViewTypeItems); ++i)
        append(menu, kViewTypeItems[i].id, kViewTypeItems[i].text, true,
               type == kViewTypeItemTypes[i]);
    // One text, 16961, serves both states: checked it leaves the four views, unchecked it opens
    // them.
    if (four_panes_shown(view))
        append(menu, kCmdPaneAlone, 16961, true, true);
    else
        append(menu, kCmdPaneFourViews, 16961, true, false);
    append(menu, kCmdPaneFourViewsPersp, 16993, true, false);
    // A reset item only for an axonometry, a default-camera item only for a perspective.
    if (type == kCameraAxonometric) {
        platform_popup_menu_append_separator(menu);
        append(menu, kCmdPaneReset, 24091, false, false);
    } else if (type == kCameraPerspective) {
        platform_popup_menu_append_separator(menu);
        append(menu, kCmdDefaultCamera, 23876, false, false);
    }
    platform_popup_menu_append_separator(menu);
    const uint32_t flags = display_flags(view);
    for (const DisplayItem& d : kDisplayItems)
        append(menu, d.id, d.text, true, (flags & d.flag) != 0);
    platform_popup_menu_append_separator(menu);
    append(menu, kCmdSaveView, 25020, false, false);
}

int view_context_menu(Document* doc, WindowHandle view, int pane, int client_x, int client_y) {
    // A negative pane shows no menu and returns -1.
    if (pane < 0) return -1;
    PopupMenu menu;
    view_context_menu_build(doc, view, pane, &menu);
    const int id = platform_popup_menu_track(view, menu, client_x, client_y);
    // When no item is chosen (0) or the pane commands handle it, the pick state is cleared; any
    // other id goes to the pick menu.
    if (id == 0 || view_pane_menu_command(doc, view, pane, id)) {
        // The part picked for the menu is no longer the subject.
        pick_menu_clear();
        pick_clear_selection_sets(doc);
        dim_clear_highlight_all(doc);
        ui2_set_selection_state(0);
    } else {
        pick_menu_execute(doc, id);
    }
    return id;
}

int view_pane_menu_command(Document* doc, WindowHandle view, int pane, int id) {
    for (size_t i = 0; i < std::size(kViewTypeItems); ++i) {
        if (kViewTypeItems[i].id == id) {
            // Returns 1 whatever view_set_pane_type answered; the id counts as handled.
            view_set_pane_type(doc, view, pane, kViewTypeItemTypes[i]);
            return 1;
        }
    }
    switch (id) {
        case kCmdPaneAlone:
            // The pane's camera, window included, becomes the single pane's camera.
            if (const ViewCamera* c = view_msg_get_camera(view, pane)) {
                const ViewCamera camera = *c;
                view_set_one_pane_camera(view, &camera);
            }
            return 1;
        case kCmdPaneFourViews:
            view_set_four_pane_layout(doc, view, side_type(), kCameraAxonometric);
            return 1;
        case kCmdPaneFourViewsPersp:
            view_set_four_pane_layout(doc, view, side_type(), kCameraPerspective);
            return 1;
        case kCmdPaneReset:
            reset_pane(doc, view, pane);
            return 1;
        case kCmdPaneToCameraBlock:
            camera_block_from_pane(doc, view, pane);
            return 1;
        case kCmdSaveView:
            plot_save_view_image(doc, view);
            return 1;
        case kCmdPaneEdges:
            view_toggle_edges(view, 1);
            return 1;
        case kCmdPaneSolid:
            view_toggle_solid(view, 1);
            return 1;
        case kCmdPaneShaded:
            view_toggle_shaded(view, 1);
            return 1;
        case kCmdPaneShadowPlane:
            view_toggle_shadow_plane(view, 1);
            return 1;
        case kCmdRayTrace:
        case kCmdTraceWindow:
            // wParam carries the pane; lParam is 1 for the trace-window command and 0 for a full
            // ray trace.
            platform_send_message(view, kViewMsgRtStart, static_cast<uintptr_t>(pane),
                                  id == kCmdTraceWindow);
            return 1;
        default:
            // 0 tells view_context_menu to pass the id on to the pick menu.
            return 0;
    }
}

// ---- grid and axis helpers ----------------------------------------------------------------

double view_nice_step(double x) {
    // A log of 0 would give a step of 0, which tick loops never leave.
    if (!(x > 0)) return 1;
    // The power of ten at most 1.5 x: x = 3 gives 15x = 45, floor(log10) 1, step 10^0 = 1; x = 7
    // gives 105, step 10; x = 0.02 gives 0.3, step 0.01.
    return std::pow(10.0, std::floor(std::log10(15 * x)) - 1);
}

double view_range_fraction(double a, double b) {
    // Half a percent of the signed range: a = 0, b = 200 gives 1, and a reversed range gives a
    // negative value.
    return (b - a) * 0.005;
}
