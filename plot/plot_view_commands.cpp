// Plot view commands (see plot_view_commands.h).
#include "plot/plot_view_commands.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <vector>

#include "app/command_exec.h"
#include "app/input_context.h"
#include "app/message_boxes.h"
#include "app/point_input.h"
#include "app/services_used.h"
#include "dimensions/dimension_display.h"
#include "foundation/degree_math.h"
#include "foundation/grow_array.h"
#include "foundation/pick_records.h"
#include "input/pick_loops.h"
#include "input/prompts.h"
#include "input/zoom_pick.h"
#include "model/document.h"
#include "plot/plot_sheets.h"
#include "plot/services_used.h"
#include "plot/viewport_fit.h"
#include "plot/viewport_picking.h"
#include "views/plot_view_state.h"
#include "views/view_commands.h"
#include "views/view_messages.h"
#include "views/view_services.h"

namespace {

constexpr int kZoomRectanglePrompt = 17825;
// Input kind a change of the plot view's window needs.
constexpr int kWindowInputKind = 8;
// Flag bits a fit replaces by kPlotViewWindowSet.
constexpr std::int32_t kFitClearedFlags = 0x1 | 0x2 | 0x8;

PlotViewState* plot_record(WindowHandle view) {
    return view ? static_cast<PlotViewState*>(view_msg_get_plot_view(view, kViewIndexPlot))
                : nullptr;
}

// Sends the record to the plot view; records the view when it changed.
void send_window(WindowHandle view, const PlotViewState& state) {
    if (view_msg_set_plot_view(view, &state) == 1) view_msg_push_history(view);
}

}  // namespace

// =============================================================================
// Sheets
// =============================================================================

void plot_command_sheets(Document* doc) {
    if (!doc) return;
    if (!ui2_is_plot_mode()) {
        plot_open_sheet_view(doc, 1, 0);
        return;
    }
    ui2_switch_main_view(doc, 1, 1);
    dim_reset_display_all(doc);
    ui2_restore_menu_after_command(0);
    view_redraw_all(doc);
    view_update_all();
}

// Does nothing for a missing document or a row of zero or less. It starts from the shown record,
// or kPlotViewInitialState, so fields other than the sheet id, window and flags are kept. A sheet
// without a positive size is treated as 4000 by 4000.
void plot_show_sheet_fitted(Document* doc, int row) {
    if (!doc || row <= 0) return;
    const WindowHandle view = ui2_plot_view_window();
    PlotViewState state = kPlotViewInitialState;
    if (const PlotViewState* shown = plot_record(view)) state = *shown;
    double w = 0, h = 0;
    plot_sheet_size(*doc, row, &w, &h);
    if (w <= 0 || h <= 0) w = h = 4000;
    // The margin is 1/25 of the larger side. For a 2000 by 1000 sheet, m = 80, so the window runs
    // from -80 to 2080 and from -80 to 1080.
    const double m = std::max(w, h) / 25;
    state.sheet_id = plot_sheet_id(*doc, row);
    state.x0 = -m;
    state.x1 = w + m;
    state.y0 = -m;
    state.y1 = h + m;
    state.flags = (state.flags & ~kFitClearedFlags) | kPlotViewWindowSet;
    // Without a plot view window the record is not sent, but the sheet is still shown and redrawn.
    if (view) send_window(view, state);
    plot_show_sheet(doc, row);
    view_redraw_all(doc);
}

void plot_refresh_active_sheet(Document* doc) {
    // A row below 1 from the lookup makes plot_show_sheet_fitted return at once.
    if (doc) plot_show_sheet_fitted(doc, plot_sheet_of_active_view(doc));
}

void plot_refresh_current_sheet(Document* doc) {
    if (doc) plot_show_sheet_fitted(doc, plot_current_sheet(doc, 0));
}

// =============================================================================
// Zooms
// =============================================================================

void plot_fit_viewports_command(Document* doc) {
    plot_zoom_all_viewports(doc);
}

// Needs an active sheet row of at least 1, a plot view record, and permission for a window change.
// Otherwise nothing happens.
void plot_zoom_all_viewports(Document* doc) {
    if (!doc) return;
    const WindowHandle view = ui2_plot_view_window();
    const int row = plot_sheet_of_active_view(doc);
    const PlotViewState* shown = plot_record(view);
    if (row < 1 || !shown || !ui2_view_input_allowed(view, kViewIndexPlot, kWindowInputKind))
        return;
    double w = 0, h = 0;
    plot_sheet_size(*doc, row, &w, &h);
    double x0 = 0, x1 = w, y0 = 0, y1 = h;
    if (plot_viewport_count(*doc, row) > 0) {
        double vx0 = 0, vx1 = 0, vy0 = 0, vy1 = 0;
        // An inverted extent (min above max) is ignored, so the fit falls back to the sheet alone.
        plot_viewports_extent(doc, row, 0, &vx0, &vx1, &vy0, &vy1);
        if (vx0 <= vx1 && vy0 <= vy1) {
            x0 = std::min(x0, vx0);
            x1 = std::max(x1, vx1);
            y0 = std::min(y0, vy0);
            y1 = std::max(y1, vy1);
        }
    }
    // The margin comes from the sheet size, not from the union. For a 3000 by 2000 sheet with
    // viewports reaching x = 3500, m = 300 and x1 = 3800.
    const double m = std::max(w, h) / 10;
    PlotViewState state = *shown;
    state.x0 = x0 - m;
    state.x1 = x1 + m;
    state.y0 = y0 - m;
    state.y1 = y1 + m;
    state.flags = (state.flags & ~kFitClearedFlags) | kPlotViewWindowSet;
    send_window(view, state);
    view_redraw_all(doc);
}

void plot_zoom_rectangle_command(Document* doc) {
    if (!doc) return;
    const WindowHandle view = ui2_plot_view_window();
    if (!plot_record(view) || !ui2_view_input_allowed(view, kViewIndexPlot, kWindowInputKind))
        return;
    // Every exit after this point clears the prompt again.
    input_prompt1_set_id(kZoomRectanglePrompt);
    PickContext pick{};
    int pane = 0;
    // A return of -1 means the first corner was cancelled.
    if (input_pick_zoom_rectangle(doc, &pick, 2, &pane) == -1) {
        input_prompt1_clear();
        return;
    }
    const int shift_at_first = pick.shift;
    const double x0 = pick.cursor_x, y0 = pick.cursor_y;
    double dx = 0, dy = 0;
    int shift_at_second = 0;
    // The abort flag is reset with 0 and read back with -1 after the drag, so only an abort during
    // this drag stops the zoom.
    ui2_abort_flag(0);
    ui2_rubber_band_loop(doc, &pick, 2, x0, y0, &dx, &dy, 0, nullptr, &shift_at_second);
    PlotViewState* state = plot_record(view);
    // A rectangle whose width or height is within geom_tolerance changes nothing.
    if (state && !ui2_abort_flag(-1) && std::fabs(dx) > geom_tolerance &&
        std::fabs(dy) > geom_tolerance) {
        // The corners are ordered min/max, so the rectangle can be dragged in any direction.
        const double target[4] = {std::min(x0, x0 + dx), std::max(x0, x0 + dx),
                                  std::min(y0, y0 + dy), std::max(y0, y0 + dy)};
        int steps = 1;
        // Shift held at either corner skips the animation: one jump to the target, without the
        // timing redraw.
        if (!shift_at_first && !shift_at_second) {
            // One redraw of the present window tells how long a step takes.
            const unsigned t0 = ui2_tick_count();
            view_redraw_all(doc);
            view_update_window(view);
            const double ms = static_cast<double>(ui2_tick_count() - t0);
            steps = view_zoom_steps(1, doc->settings.lupen_einsteller_lupe_zehntel, 0, ms);
        }
        for (int k = steps; k >= 1; --k) {
            // Each step covers 1/k of what is left, so the last one lands.
            double* w[4] = {&state->x0, &state->x1, &state->y0, &state->y1};
            // With 3 steps from 0 to 90, the value goes to 30, then 30 + 60/2 = 60, then 90. The
            // values are written straight into the record that plot_record returns.
            for (int i = 0; i < 4; ++i) *w[i] += (target[i] - *w[i]) / k;
            view_redraw_all(doc);
            view_update_window(view);
        }
        // History gets one entry for the whole animation, not one per step.
        view_msg_push_history(view);
    }
    input_prompt1_clear();
}

// =============================================================================
// Messages and properties
// =============================================================================

void plot_no_more_sheets_message() {
    ui2_message_box_id(25969);
}

void plot_clicked_viewport_properties(Document* doc) {
    // The clicked viewport's column goes to plot_viewport_properties. A column of -1 there means
    // the user picks one.
    if (doc) plot_viewport_properties(doc, plot_clicked_viewport(doc, -1));
}

// A col of -1 picks interactively and repeats. A col of 0 edits all viewports, with the first
// one's values shown. Any other col edits that viewport. Returns 0 when there is nothing to edit,
// on cancelled picks, or after OK. Returns -1 after Cancel has restored the saved values.
int plot_viewport_properties(Document* doc, int col) {
    if (!doc) return 0;
    const int row = plot_sheet_of_active_view(doc);
    for (;;) {
        const int n = plot_viewport_count(*doc, row);
        bool any_view = false;
        for (int c = 1; c <= n && !any_view; ++c) any_view = plot_viewport_is_view(*doc, row, c);
        // The sheet must have at least one viewport that is a view, or nothing is edited.
        if (row < 1 || n < 1 || !any_view) return 0;

        // What Cancel puts back: scales (a perspective view's as the factor
        // plot_set_viewport_scale takes) and display flags.
        std::vector<double> scales(static_cast<std::size_t>(n) + 1);
        std::vector<int> flags(static_cast<std::size_t>(n) + 1);
        for (int c = 1; c <= n; ++c) {
            const double s = plot_viewport_scale(*doc, row, c);
            const bool perspective = plot_viewport_kind(*doc, row, c) == kPlotKindPerspective;
            // A zero scale is stored as is, since its reciprocal cannot be taken.
            scales[c] = perspective && s != 0 ? 1.0 / s : s;
            flags[c] = plot_viewport_flags(*doc, row, c);
        }

        int target = col;
        if (col == -1) {
            target = plot_pick_viewport_command(doc, row, 1, 1, 1, 1);
            if (target < 0) return 0;
        }
        if (target > n) return 0;
        const int shown = target == 0 ? 1 : target;
        // Picking a viewport that is not a view clears the selection. The pick is repeated only
        // when it was interactive and the sheet has more than one viewport.
        if (target > 0 && !plot_viewport_is_view(*doc, row, target)) {
            plot_select_all_viewports(doc, row, 0);
            if (n == 1 || col != -1) return 0;
            continue;
        }
        const int kind = plot_viewport_kind(*doc, row, shown);
        const bool factor = kind == kPlotKindPerspective;
        double scale = plot_viewport_scale(*doc, row, shown);
        if (factor && scale != 0) scale = 1.0 / scale;

        IntPairTable pairs{};
        // The table holds a (row, column) pair for every viewport when target is 0, else only for
        // the target.
        for (int c = target == 0 ? 1 : target; c <= (target == 0 ? n : target); ++c)
            array_int_pair_append(row, c, &pairs);
        const int answer = dlg_plot_section_prop(doc, &pairs, factor ? 1 : 0, scale,
                                                 plot_viewport_flags(*doc, row, shown), kind);
        int result = 0;
        if (answer == 2) {
            // Cancel puts back the scale and flags of every viewport on the sheet, not only the
            // edited ones.
            for (int c = 1; c <= n; ++c) {
                plot_set_viewport_scale(doc, row, c, scales[c]);
                plot_viewport_set_flags(doc, row, c, flags[c]);
            }
            result = -1;
        }
        array_pair_free(&pairs);
        view_redraw_all(doc);
        // After OK, after a given column, or on a sheet with one viewport, the selection is
        // cleared and the call ends. Any other answer from an interactive pick loops to a new
        // pick.
        if (n == 1 || answer == 1 || col != -1) {
            plot_select_all_viewports(doc, row, 0);
            return result;
        }
    }
}
