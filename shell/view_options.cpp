// Display flags, start options and view commands (declared in
// app/services_used.h, where the floors below the shell find them).

#include "app/app_settings.h"
#include "app/services_used.h"
#include "shell/frame_access.h"
#include "foundation/command_ids.h"
#include "model/document.h"
#include "model/services_used.h"
#include "views/display_toggles.h"
#include "views/view_commands.h"
#include "views/view_messages.h"

namespace {

// An option getter, called with -1 to read it, and the display bit it turns on.
struct StartOption {
    int (*option)(int);
    uint32_t bit;
};
// The order is free because the bits are only ORed together.
constexpr StartOption kStartOptions[] = {
    {ui2_option_all_axes, kRenderAllAxes},
    {ui2_option_antialiasing, kRenderAntialias},
    {ui2_option_edges, kRenderEdges},
    {ui2_option_small_axes, kRenderSmallAxes},
    {ui2_option_materials, kRenderMaterials},
    {ui2_option_grid, kRenderGrid},
    {ui2_option_checkerboard_grid, kRenderCheckerboard},
    {ui2_option_reference_points, kRenderRefPoints},
    {ui2_option_shadow_plane, kRenderShadowPlane},
    {ui2_option_shaded, kRenderShaded},
    {ui2_option_hatching, kRenderHatching},
    {ui2_option_hatching_islands, kRenderHatchIslands},
    {ui2_option_solid, kRenderSolid},
    {ui2_option_hidden_edges, kRenderHiddenEdges},
};

// The common body of the switches: the toggle runs only when the asked
// value differs from the bit, and the answer is read back from the word,
// so it shows the toggle's couplings (or its refusal).
template <typename Toggle>
int flag_switch(uint32_t bit, int value, Toggle toggle) {
    uint32_t* flags = ui2_view_display_flags();
    // Without a flags word, nothing is toggled and the answer is 0.
    if (!flags) return 0;
    const int now = (*flags & bit) ? 1 : 0;
    // Only the truth of `value` counts. For example, 5 with the bit already set does nothing, and
    // 0 with it set toggles once. -1 only reads.
    if (value != -1 && (value != 0) != (now != 0)) toggle(ui2_active_view_window());
    return (*flags & bit) ? 1 : 0;
}

}  // namespace

uint32_t ui2_view_start_flags() {
    // The objects bit is always on; each listed option adds its bit when its getter reads nonzero.
    uint32_t flags = kRenderObjects;
    for (const StartOption& o : kStartOptions)
        if (o.option(-1)) flags |= o.bit;
    return flags;
}

// Defines `int name(int value, int redraw)`; the lambda captures `redraw` by reference and hands
// it to the toggle.
#define VIEW_SWITCH(name, bit, toggle)                                              \
    int name(int value, int redraw) {                                               \
        return flag_switch(bit, value, [&](WindowHandle v) { toggle(v, redraw); }); \
    }
// The same switch for toggles that also take the document.
#define VIEW_DOC_SWITCH(name, bit, toggle)                                               \
    int name(Document* doc, int value, int redraw) {                                     \
        return flag_switch(bit, value, [&](WindowHandle v) { toggle(doc, v, redraw); }); \
    }
VIEW_SWITCH(ui2_view_objects, kRenderObjects, view_toggle_objects)
VIEW_SWITCH(ui2_view_selection_highlight, kRenderHighlight, view_toggle_selection_highlight)
VIEW_SWITCH(ui2_view_edges, kRenderEdges, view_toggle_edges)
VIEW_SWITCH(ui2_view_points, kRenderPoints, view_toggle_points)
VIEW_DOC_SWITCH(ui2_view_reference_points, kRenderRefPoints, view_toggle_reference_points)
VIEW_SWITCH(ui2_view_solid, kRenderSolid, view_toggle_solid)
VIEW_SWITCH(ui2_view_hidden_edges, kRenderHiddenEdges, view_toggle_hidden_edges)
VIEW_SWITCH(ui2_view_shaded, kRenderShaded, view_toggle_shaded)
VIEW_SWITCH(ui2_view_all_axes, kRenderAllAxes, view_toggle_all_axes)
VIEW_SWITCH(ui2_view_antialiasing, kRenderAntialias, view_toggle_antialiasing)
VIEW_SWITCH(ui2_view_grid, kRenderGrid, view_toggle_grid)
VIEW_DOC_SWITCH(ui2_view_hatching, kRenderHatching, view_toggle_hatching)
VIEW_DOC_SWITCH(ui2_view_hatching_islands, kRenderHatchIslands, view_toggle_hatching_islands)
VIEW_SWITCH(ui2_view_small_axes, kRenderSmallAxes, view_toggle_small_axes)
VIEW_DOC_SWITCH(ui2_view_materials, kRenderMaterials, view_toggle_materials)
VIEW_SWITCH(ui2_view_checkerboard_grid, kRenderCheckerboard, view_toggle_checkerboard_grid)
#undef VIEW_SWITCH
#undef VIEW_DOC_SWITCH

// ---- view commands ----------------------------------------------------------------------

int ui2_set_view_type(Document* doc, int type, int flag) {
    // 0 when no view is active.
    WindowHandle view = ui2_active_view_window();
    return view ? view_set_view_type(doc, view, type, flag) : 0;
}

int ui2_view_four_pane_layout(Document* doc) {
    WindowHandle view = ui2_active_view_window();
    if (!view) return 0;
    // 3, or -3 when the four-pane view uses the opposite side; 5 is passed through as it is.
    return view_set_four_pane_layout(doc, view, ui2_four_view_uses_opposite_side() ? -3 : 3, 5);
}

// The single pane takes the type, as a view-type change does.
int ui2_view_single_pane(Document* doc, int type, int flag) {
    return ui2_set_view_type(doc, type, flag);
}

int ui2_view_set_four_pane_window(int pane, const double window[4]) {
    WindowHandle view = ui2_active_view_window();
    return view ? view_set_four_pane_window(view, pane, window) : 0;
}

// The first argument goes through unchanged: the zoom rectangle passes the
// camera's type there.
int ui2_view_set_single_pane_window(int pane, const double window[4]) {
    WindowHandle view = ui2_active_view_window();
    return view ? view_set_single_pane_window(view, pane, window) : 0;
}

void ui2_cmd_previous_view() {
    // The command id travels as the first parameter of the view's command message to the active
    // view.
    platform_send_message(ui2_active_view_window(), kViewMsgCommand, kCmdPreviousView, 0);
}

void ui2_cmd_next_view() {
    platform_send_message(ui2_active_view_window(), kViewMsgCommand, kCmdNextView, 0);
}

namespace {

// Flips one switch with a redraw.
template <typename Switch>
void flip(Switch s) {
    // Reads with -1, then asks for the opposite. Because the value always differs, flag_switch
    // toggles whenever a flags word exists.
    const int now = s(-1);
    s(!now);
}

}  // namespace

void ui2_cmd_objects() {
    // Nothing happens without an active view. The command UI refresh that follows lets buttons and
    // menus show the new state.
    if (!ui2_active_view_window()) return;
    flip([](int v) { return ui2_view_objects(v, 1); });
    input_refresh_command_ui();
}

void ui2_cmd_points(Document* doc) {
    if (!ui2_active_view_window()) return;
    flip([](int v) { return ui2_view_points(v, 1); });
    // Point numbers need the points.
    if (!ui2_view_points(-1, 0) && doc) doc->display.point_numbers = 0;
    input_refresh_command_ui();
}

int ui2_cmd_reference_points(Document* doc) {
    if (!ui2_active_view_window()) return 0;
    flip([doc](int v) { return ui2_view_reference_points(doc, v, 1); });
    // Answers the state after the flip, read back without a redraw.
    return ui2_view_reference_points(doc, -1, 0);
}

// Defines a flip command; `refresh` decides whether the command UI is refreshed afterwards, and
// the commands built with false skip it.
#define VIEW_CMD(name, sw, refresh)              \
    void name() {                                \
        if (!ui2_active_view_window()) return;   \
        flip([](int v) { return sw(v, 1); });    \
        if (refresh) input_refresh_command_ui(); \
    }
#define VIEW_DOC_CMD(name, sw, refresh)               \
    void name(Document* doc) {                        \
        if (!ui2_active_view_window()) return;        \
        flip([doc](int v) { return sw(doc, v, 1); }); \
        if (refresh) input_refresh_command_ui();      \
    }
VIEW_CMD(ui2_cmd_edges, ui2_view_edges, true)
VIEW_CMD(ui2_cmd_shaded, ui2_view_shaded, true)
VIEW_CMD(ui2_cmd_solid, ui2_view_solid, true)
VIEW_CMD(ui2_cmd_hidden_edges, ui2_view_hidden_edges, false)
VIEW_DOC_CMD(ui2_cmd_hatching, ui2_view_hatching, false)
VIEW_DOC_CMD(ui2_cmd_hatching_islands, ui2_view_hatching_islands, false)
VIEW_DOC_CMD(ui2_cmd_materials, ui2_view_materials, true)
VIEW_CMD(ui2_cmd_all_axes, ui2_view_all_axes, false)
VIEW_CMD(ui2_cmd_antialiasing, ui2_view_antialiasing, true)
VIEW_CMD(ui2_cmd_small_axes, ui2_view_small_axes, false)
VIEW_CMD(ui2_toggle_grid, ui2_view_grid, true)
#undef VIEW_CMD
#undef VIEW_DOC_CMD

// The shadow plane has no switch of its own: the toggle is called directly.
void ui2_cmd_shadow_plane() {
    WindowHandle view = ui2_active_view_window();
    // Needs both an active view and a flags word. The toggle's result is not read back.
    if (!view || !ui2_view_display_flags()) return;
    view_toggle_shadow_plane(view, 1);
    input_refresh_command_ui();
}
