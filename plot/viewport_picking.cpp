// Picking, dragging and snapping viewports (see viewport_picking.h).
#include "plot/viewport_picking.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "app/services_used.h"
#include "app/input_context.h"
#include "foundation/degree_math.h"
#include "foundation/ui_texts.h"
#include "input/point_services.h"
#include "input/prompts.h"
#include "model/document.h"
#include "plot/plot_sheets.h"
#include "plot/services_used.h"
#include "plot/viewport_fit.h"
#include "views/plot_navigation.h"
#include "views/plot_view_state.h"
#include "views/view_messages.h"
#include "views/view_services.h"

namespace {

// Event kinds of the plot view's panes.
constexpr int64_t kPositionEvents = 0x7FFE000;
// Each of these kinds lies inside kPositionEvents, which spans bits 13 to 26, so a button-up or
// drag event is first mapped to a sheet point before its own branch runs; a right-up that cannot
// be mapped ends a loop just as a move would.
constexpr int64_t kLeftUp = 1LL << 21;
constexpr int64_t kRightUp = 2LL << 21;
constexpr int64_t kLeftDown = 1LL << 24;
constexpr int64_t kDragMove = 1LL << 13;  // drag kind 1
constexpr int64_t kDragEnd = 1LL << 16;
// The key data of a drag event that moves without snapping.
constexpr int kNoSnapKeys = 2;

// Text resource ids: the prompt for picking in mode 1 and for any other mode, then the format
// strings for a scale and for a perspective factor.
constexpr int kPromptPickAll = 19453;
constexpr int kPromptPick = 19454;
constexpr int kScaleText = 19121;
constexpr int kFactorText = 19122;

// With tables set, views and tables both pass and views is not looked at; with only views set,
// only views pass; with neither, every viewport passes.
bool passes_filter(const Document& doc, int row, int col, int views, int tables) {
    if (views || tables)
        return tables ? plot_viewport_is_view_or_table(doc, row, col) != 0
                      : plot_viewport_is_view(doc, row, col) != 0;
    return true;
}

// Between corners 0 and 2 on both axes, bounds included.
bool inside(const double outline[4][2], double x, double y) {
    // Taking the min and max lets corners 0 and 2 lie in either order.
    const auto between = [](double v, double a, double b) {
        return v >= std::min(a, b) && v <= std::max(a, b);
    };
    return between(x, outline[0][0], outline[2][0]) && between(y, outline[0][1], outline[2][1]);
}

// The plot view's record and the point (u, v) of its pane on the sheet;
// false without plot view or record.
bool sheet_point(const InputEvent& event, double* x, double* y) {
    // The plot view's window is used for every event, whichever pane the event came from; the
    // normalised event point is spread over the record's x0..x1 and y0..y1 bounds.
    const WindowHandle view = ui2_plot_view_window();
    auto* state =
        view ? static_cast<const PlotViewState*>(view_msg_get_plot_view(view, kViewIndexPlot))
             : nullptr;
    if (!state) return false;
    view_map_normalised_point(x, y, event.x, event.y, state->x0, state->x1, state->y0, state->y1);
    return true;
}

// The hovered viewport's scale beside the cursor, or nothing.
void show_scale(const Document& doc, int row, int col) {
    // Nothing hovered (col -1) clears the text and turns the feedback mode off, so no scale
    // lingers beside the cursor.
    if (col < 1) {
        ui2_cursor_feedback_text(0, nullptr, 0);
        ui2_cursor_feedback_mode(0);
        return;
    }
    // A perspective view shows the reciprocal of its stored value, for example 0.5 shown as 2; a
    // stored 0 is shown as 0 rather than dividing by it.
    const double scale = plot_viewport_scale(doc, row, col);
    const bool perspective = plot_viewport_kind(doc, row, col) == kPlotKindPerspective;
    char text[128];
    // The numbers are formatted in the "C" locale that the program keeps.
    std::snprintf(text, sizeof text,
                  string_load_resource(perspective ? kFactorText : kScaleText, nullptr, 0),
                  perspective ? (scale != 0 ? 1.0 / scale : 0.0) : scale);
    ui2_cursor_feedback_text(1, text, sizeof text);
}

// Origins of model views that line up in x, and in y, with each other.
bool compatible_x(int a, int b) {
    // Kinds 1, 2, 11 and 12 line up in x with one another; kinds 3 and 13 line up only with a view
    // of the same kind.
    const auto plane = [](int k) { return k == 1 || k == 2 || k == 11 || k == 12; };
    if (plane(a)) return plane(b);
    return (a == 3 || a == 13) && a == b;
}
bool compatible_y(int a, int b) {
    // Kinds 1 and 11 line up in y with each other, and kinds 2, 3, 12 and 13 with one another.
    const auto top = [](int k) { return k == 1 || k == 11; };
    const auto side = [](int k) { return k == 2 || k == 3 || k == 12 || k == 13; };
    return (top(a) && top(b)) || (side(a) && side(b));
}

struct Outline {
    double x0, x1, y0, y1;
};
Outline outline_of(Document* doc, int row, int col) {
    double c[4][2];
    plot_viewport_rect(doc, row, col, c);
    // The extent starts empty (minima DBL_MAX, maxima -DBL_MAX) and grows by each of the four
    // corners.
    Outline o{DBL_MAX, -DBL_MAX, DBL_MAX, -DBL_MAX};
    for (const auto& p : c) {
        o.x0 = std::min(o.x0, p[0]);
        o.x1 = std::max(o.x1, p[0]);
        o.y0 = std::min(o.y0, p[1]);
        o.y1 = std::max(o.y1, p[1]);
    }
    return o;
}

// One axis of the snap: frame edges, then origins of compatible model
// views of the same scale, then the other outlines' edges. The viewport
// (or -1 for the frame) snapped to, 0 when none.
int snap_axis(Document* doc, int row, int col, bool x_axis, double candidate, double origin,
              const double* offsets, int count, double* displacement) {
    // best is shared by all three stages and every plot_snap_test call, so an edge counts only
    // when it is nearer than the tolerance and nearer than every edge tested before it.
    double best = kPlotSnapTolerance;
    double fx0 = 0, fx1 = 0, fy0 = 0, fy1 = 0;
    plot_sheet_drawing_rect(*doc, row, &fx0, &fx1, &fy0, &fy1);
    int hit = 0;
    const double frame[2] = {x_axis ? fx0 : fy0, x_axis ? fx1 : fy1};
    // A frame hit returns at once, so a frame edge wins even when a viewport edge would lie
    // nearer.
    for (double edge : frame)
        if (plot_snap_test(candidate, origin, offsets, count, edge, &best, displacement)) hit = -1;
    if (hit) return hit;

    const int n = plot_viewport_count(*doc, row);
    const int kind = plot_viewport_kind(*doc, row, col);
    // Origin snapping is for model views only, and only against compatible model views whose scale
    // is equal within geom_tolerance; the single zero offset means the dragged origin itself must
    // reach the other origin.
    if (plot_is_model_view_kind(kind)) {
        const double scale = plot_viewport_scale(*doc, row, col);
        const double zero = 0.0;
        for (int c = 1; c <= n; ++c) {
            if (c == col) continue;
            const int other = plot_viewport_kind(*doc, row, c);
            if (!plot_is_model_view_kind(other)) continue;
            if (!(x_axis ? compatible_x(kind, other) : compatible_y(kind, other))) continue;
            if (std::fabs(plot_viewport_scale(*doc, row, c) - scale) > geom_tolerance) continue;
            const double edge = x_axis ? plot_viewport_origin_x(*doc, row, c)
                                       : plot_viewport_origin_y(*doc, row, c);
            if (plot_snap_test(candidate, origin, &zero, 1, edge, &best, displacement)) hit = c;
        }
        if (hit) return hit;
    }

    // This stage runs only when nothing snapped before, so best is still the tolerance; the last
    // outline edge that improves best is the one reported.
    for (int c = 1; c <= n; ++c) {
        if (c == col) continue;
        const Outline o = outline_of(doc, row, c);
        // An outline whose extent stayed at its empty start values is skipped.
        if (o.x0 > o.x1) continue;
        const double a = x_axis ? o.x0 : o.y0, b = x_axis ? o.x1 : o.y1;
        for (double edge : {a, b})
            if (plot_snap_test(candidate, origin, offsets, count, edge, &best, displacement))
                hit = c;
    }
    return hit;
}

// Clearing outline_valid makes the moved viewport's outline be rebuilt; a missing viewport is
// ignored.
void move_viewport(Document* doc, int row, int col, double dx, double dy) {
    PlotViewport* v = plot_viewport_ptr(doc, row, col);
    if (!v) return;
    v->origin_x += dx;
    v->origin_y += dy;
    v->outline_valid = 0;
}

// Selects col, or the sheet's frame for -1.
void select_target(Document* doc, int row, int target) {
    // 0, meaning nothing snapped on that axis, selects nothing.
    if (target == -1)
        plot_viewport_set_selection(doc, row, -1, 1);
    else if (target > 0)
        plot_viewport_set_selection(doc, row, target, 1);
}

}  // namespace

// =============================================================================
// Selection and candidates
// =============================================================================

void plot_select_all_viewports(Document* doc, int row, int value) {
    const int n = plot_viewport_count(*doc, row);
    for (int c = 1; c <= n; ++c) plot_viewport_set_selection(doc, row, c, value);
    // Clearing also clears the frame's selection (index -1); setting leaves the frame as it was.
    if (value == 0) plot_viewport_set_selection(doc, row, -1, 0);
    view_redraw_all(doc);
}

void plot_candidate_all_viewports(Document* doc, int row, int value) {
    const int n = plot_viewport_count(*doc, row);
    for (int c = 1; c <= n; ++c) plot_viewport_set_candidate(doc, row, c, value);
    view_redraw_all(doc);
}

void plot_flag_candidates(Document* doc, int row, int filter) {
    const int n = plot_viewport_count(*doc, row);
    // Filter 2 flags sheet texts only; no other filter value narrows anything, and no candidate is
    // ever cleared here.
    for (int c = 1; c <= n; ++c)
        if (filter != 2 || plot_viewport_kind(*doc, row, c) == kPlotKindSheetText)
            plot_viewport_set_candidate(doc, row, c, 1);
    view_redraw_all(doc);
}

// =============================================================================
// Hit tests
// =============================================================================

int plot_viewport_hit(Document* doc, double x, double y, const double (*outlines)[4][2], int count,
                      const double* rows, int row, int views, int tables) {
    // rows holds count pairs of (viewport index, area) in ascending area, so the first outline
    // containing the point is the smallest: a text lying on a larger view is found before the
    // view. A smaller outline that fails the filter does not stop the search.
    if (!outlines || !rows) return -1;
    const int n = plot_viewport_count(*doc, row);
    for (int i = 0; i < count; ++i) {
        const int col = static_cast<int>(rows[2 * i]);
        if (col < 1 || col > n) continue;
        if (!inside(outlines[col], x, y)) continue;
        if (passes_filter(*doc, row, col, views, tables)) return col;
    }
    return -1;
}

int plot_viewport_at_point(Document* doc, int row, double x, double y) {
    const int n = plot_viewport_count(*doc, row);
    // Without viewports nothing is touched and -1 returns.
    if (n < 1) return -1;
    // One outline per viewport index plus the unused index 0, as plot_sort_viewports_by_area fills
    // them.
    std::vector<double[4][2]> outlines(static_cast<std::size_t>(n) + 1);
    int count = 0;
    double* rows = nullptr;
    if (plot_sort_viewports_by_area(doc, row, &count, &rows, 0, outlines.data()) != 0) return -1;
    const int col = plot_viewport_hit(doc, x, y, outlines.data(), count, rows, row, 0, 0);
    std::free(rows);
    if (col > 0) plot_viewport_set_selection(doc, row, col, 1);
    // This runs whether or not a viewport was hit.
    doc_plot_view_centre(doc, 1, &x, &y);
    doc_plot_view_centre_valid(doc, 1);
    view_redraw_all(doc);
    view_update_all();
    return col;
}

// =============================================================================
// The pick loop
// =============================================================================

int plot_pick_viewport(Document* doc, PlotPickState* pick, int row, int count, const double* rows,
                       int mode, int show_scale_switch, int views, int tables) {
    if (show_scale_switch) ui2_cursor_feedback_mode(1);
    input_set_edit_text_id(mode == 1 ? kPromptPickAll : kPromptPick);
    InputContext context;
    ui2_push_input_context(1, &context);
    ui2_accept_button_up_high_panes(1 | 2);
    ui2_accept_button_down_or_drag_high_panes(1, 1);
    ui2_accept_button_down_or_drag_high_panes(1, 0);
    ui2_accept_mouse_move_high_panes(1);
    ui2_accept_option_command_events();
    if (pick) pick->clear = 0;
    // Cleared here so that only a cancel in this loop leaves the abort flag set.
    ui2_abort_flag(0);

    const int n = plot_viewport_count(*doc, row);
    std::vector<double[4][2]> outlines(static_cast<std::size_t>(n) + 1);
    // Outlines are taken once, before the loop, so viewports changed while picking are hit where
    // they were at the start.
    for (int c = 1; c <= n; ++c) plot_viewport_rect(doc, row, c, outlines[c]);

    int hovered = -1;
    int result = -1;
    const auto hover = [&](double x, double y) {
        // The previous hover is deselected before the new one is selected, so the loop keeps at
        // most one hover selection of its own.
        if (hovered > 0) plot_viewport_set_selection(doc, row, hovered, 0);
        hovered = plot_viewport_hit(doc, x, y, outlines.data(), count, rows, row, views, tables);
        if (hovered > 0) plot_viewport_set_selection(doc, row, hovered, 1);
        if (show_scale_switch) show_scale(*doc, row, hovered);
        view_redraw_all(doc);
    };
    for (;;) {
        InputEvent event{};
        ui2_wait_input_event(&event);
        // Only the low 32 bits of the event kind are compared.
        const int64_t kind = event.kind & 0xFFFFFFFF;
        if (kind & kPositionEvents) {
            double x = 0, y = 0;
            if (!sheet_point(event, &x, &y)) {
                result = -1;
                break;
            }
            if (pick) {
                pick->x = pick->copy_x = x;
                pick->y = pick->copy_y = y;
            }
            if (kind == kInputEventPlotMouseMove) {
                hover(x, y);
                continue;
            }
            // A click picks what lies under it even when no move came before it.
            if (kind == kLeftUp || kind == kLeftDown) {
                // A click without a move before it picks what lies under it.
                hover(x, y);
                result = hovered;
                break;
            }
        }
        // In mode 1, accepting selects every viewport that passes the filter and returns 0; in any
        // other mode it returns the hovered viewport, which is -1 when none is.
        if (kind == kInputEventAccept || kind == kRightUp) {
            input_confirm_kind(2);
            if (mode == 1) {
                for (int c = 1; c <= n; ++c)
                    if (passes_filter(*doc, row, c, views, tables))
                        plot_viewport_set_selection(doc, row, c, 1);
                result = 0;
            } else {
                result = hovered;
            }
            break;
        }
        if (kind == kInputEventOption) {
            if (pick) pick->option = event.command;
            result = hovered;
            break;
        }
        // Cancelling deselects the hovered viewport and sets the abort flag, so a caller can tell
        // it from an accept over empty sheet.
        if (kind == kInputEventCancel) {
            if (hovered > 0) plot_viewport_set_selection(doc, row, hovered, 0);
            ui2_abort_flag(1);
            result = -1;
            break;
        }
    }
    // Feedback and the input context are undone on every way out of the loop.
    input_clear_edit_text();
    ui2_cursor_feedback_text(0, nullptr, 0);
    ui2_cursor_feedback_mode(0);
    ui2_pop_input_context();
    return result;
}

int plot_pick_viewport_command(Document* doc, int row, int mode, int show_scale_switch, int views,
                               int tables) {
    const int n = plot_viewport_count(*doc, row);
    // A sheet with exactly one viewport returns it without any pick loop; with none the loop still
    // runs.
    if (n == 1) return 1;
    plot_flag_candidates(doc, row, mode == 2 ? 2 : 0);
    for (int c = 1; c <= n; ++c) {
        // Here views is tested before tables, so with both set only views stay candidates.
        const bool keep = views    ? plot_viewport_is_view(*doc, row, c) != 0
                          : tables ? plot_viewport_is_view_or_table(*doc, row, c) != 0
                                   : true;
        if (keep) continue;
        plot_viewport_set_candidate(doc, row, c, 0);
        // With views set, a dropped viewport also loses its selection.
        if (views) plot_viewport_set_selection(doc, row, c, 0);
    }
    int count = 0;
    double* rows = nullptr;
    // When the sort fails, candidates are cleared again before -1 returns, so no flags stay on the
    // sheet.
    if (plot_sort_viewports_by_area(doc, row, &count, &rows, mode == 2 ? 2 : 0, nullptr) != 0) {
        plot_candidate_all_viewports(doc, row, 0);
        return -1;
    }
    PlotPickState pick;
    const int result =
        plot_pick_viewport(doc, &pick, row, count, rows, mode, show_scale_switch, views, tables);
    std::free(rows);
    plot_candidate_all_viewports(doc, row, 0);
    input_prompt1_clear();
    return result;
}

// =============================================================================
// Snapping
// =============================================================================

int plot_snap_test(double candidate, double origin, const double* offsets, int count, double edge,
                   double* best, double* displacement) {
    int hit = 0;
    for (int i = 0; i < count; ++i) {
        const double e = std::fabs(edge - (offsets[i] + candidate));
        if (e < *best) {
            *best = e;
            *displacement = edge - (offsets[i] + origin);
            hit = 1;
        }
    }
    return hit;
}

int plot_snap_viewport(Document* doc, int row, int col, int snap_x, int snap_y, double candidate_x,
                       double candidate_y, const double* x_offsets, int x_count,
                       const double* y_offsets, int y_count, double* dx, double* dy) {
    if (!snap_x) *dx = 0;
    if (!snap_y) *dy = 0;
    const double ox = plot_viewport_origin_x(*doc, row, col);
    const double oy = plot_viewport_origin_y(*doc, row, col);
    const int hit_x =
        snap_x ? snap_axis(doc, row, col, true, candidate_x, ox, x_offsets, x_count, dx) : 0;
    const int hit_y =
        snap_y ? snap_axis(doc, row, col, false, candidate_y, oy, y_offsets, y_count, dy) : 0;
    plot_select_all_viewports(doc, row, 0);
    select_target(doc, row, hit_x);
    select_target(doc, row, hit_y);
    return hit_x != 0 || hit_y != 0 ? 1 : 0;
}

// =============================================================================
// The drag loop
// =============================================================================

int plot_drag_viewport(Document* doc, int row, int col, double x, double y, int follow_x,
                       int follow_y) {
    const WindowHandle plot_view = ui2_plot_view_window();
    // Without a plot view nothing moves and -1 returns.
    if (!plot_view) return -1;
    // The start origin is kept to build the snap candidate and to put a single viewport back on
    // cancel.
    const double ox = plot_viewport_origin_x(*doc, row, col);
    const double oy = plot_viewport_origin_y(*doc, row, col);
    std::vector<double> x_offsets, y_offsets;
    // Offsets exist only for a single viewport; with col 0 every viewport moves and no snapping is
    // done.
    if (col > 0) {
        // A sheet text snaps by its text box's corner 3, converted from millimetres by the offset
        // functions and taken relative to the origin.
        if (plot_viewport_kind(*doc, row, col) == kPlotKindSheetText) {
            double c[4][2];
            plot_viewport_text_box(doc, row, col, c);
            x_offsets.push_back(plot_viewport_offset_x_mm(*doc, row, col, c[3][0]) - ox);
            y_offsets.push_back(plot_viewport_offset_y_mm(*doc, row, col, c[3][1]) - oy);
        } else {
            const Outline o = outline_of(doc, row, col);
            x_offsets = {o.x0 - ox, o.x1 - ox};
            // Other viewports snap by both edges of their outline on each axis, the top edge
            // listed first in y.
            y_offsets = {o.y1 - oy, o.y0 - oy};
        }
    }

    InputContext context;
    ui2_push_input_context(2, &context);
    void* view = nullptr;
    int pane = ui2_mouse_view(&view);
    // Input binds to the pane under the mouse, or to the plot pane when no view is there.
    if (!view) view = plot_view, pane = kViewIndexPlot;
    ui2_bind_input_view(view, pane, 1, 0, -1, -1);

    double last_x = x, last_y = y;
    double moved_x = 0, moved_y = 0;  // all viewports: to put them back
    int result = 2;
    for (;;) {
        InputEvent event{};
        ui2_wait_input_event(&event);
        const int64_t kind = event.kind & 0xFFFFFFFF;
        // Events without a position keep the last point, so they never move anything by
        // themselves.
        double mx = last_x, my = last_y;
        if ((kind & kPositionEvents) && !sheet_point(event, &mx, &my)) {
            result = -1;
            break;
        }
        if (kind == kDragMove || kind == kDragEnd) {
            // An axis that does not follow stays at its last value, so its delta is 0.
            const double nx = follow_x ? mx : last_x;
            const double ny = follow_y ? my : last_y;
            double dx = nx - last_x, dy = ny - last_y;
            // The candidate is where the origin would be if it followed the cursor: starting at x
            // 50 with origin 40, a cursor at 53 gives 43. Snapping is skipped when the modifiers
            // equal kNoSnapKeys.
            if (col > 0 && event.modifiers != kNoSnapKeys)
                plot_snap_viewport(doc, row, col, follow_x, follow_y, nx + (ox - x), ny + (oy - y),
                                   x_offsets.data(), static_cast<int>(x_offsets.size()),
                                   y_offsets.data(), static_cast<int>(y_offsets.size()), &dx, &dy);
            const int n = plot_viewport_count(*doc, row);
            // The range is col alone, or 1 to n with col 0.
            for (int c = col > 0 ? col : 1; c <= (col > 0 ? col : n); ++c)
                move_viewport(doc, row, c, dx, dy);
            // The totals let a cancel move every viewport back when all were dragged.
            moved_x += dx;
            moved_y += dy;
            double x0 = 0, x1 = 0, y0 = 0, y1 = 0;
            plot_viewports_extent(doc, row, col, &x0, &x1, &y0, &y1);
            // The drag frame is set only for a non-empty extent; an empty one has its minimum
            // above its maximum.
            if (x0 <= x1) view_drag_frame_set_rect(x0, y0, x1 - x0, y1 - y0);
            // The last point moves by the applied delta, snapped or not, not to the cursor, so the
            // next delta is measured from where the viewport now lies.
            last_x += dx;
            last_y += dy;
            view_redraw_all(doc);
            if (kind == kDragEnd) {
                result = 1;
                break;
            }
        } else if (kind == kInputEventAccept) {
            // Accept only stores 0 in the context; the drag goes on until it ends or is cancelled.
            ui2_input_context_value(&context, 0);
        } else if (kind == kInputEventCancel) {
            // A single viewport returns to its start origin directly; all viewports are moved back
            // by the summed deltas.
            if (col > 0) {
                PlotViewport* v = plot_viewport_ptr(doc, row, col);
                if (v) {
                    v->origin_x = ox;
                    v->origin_y = oy;
                    v->outline_valid = 0;
                }
            } else {
                const int n = plot_viewport_count(*doc, row);
                for (int c = 1; c <= n; ++c) move_viewport(doc, row, c, -moved_x, -moved_y);
            }
            result = 2;
            break;
        }
    }
    view_drag_frame_off(doc);
    // Clearing every selection also removes the highlight of the last snap target.
    plot_select_all_viewports(doc, row, 0);
    ui2_pop_input_context();
    view_redraw_all(doc);
    return result;
}
