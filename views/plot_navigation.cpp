// Plot view navigation (see plot_navigation.h).
#include "views/plot_navigation.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWindow>

#include <algorithm>

#include "app/command_exec.h"
#include "app/services_used.h"
#include "app/input_context.h"
#include "model/document.h"
#include "ogl2/view_transform.h"
#include "views/services_used.h"
#include "views/view_messages.h"
#include "views/view_navigation.h"
#include "platform/window_handle.h"

namespace {

// The bits match only the low 32 bits of an event's kind (masked in the pan loop); any of them
// there makes the event a move.
constexpr int kKindWindow = 8;   // the input kind of a window change
constexpr int kContextKind = 4;  // the pan loop's own context
constexpr int kGateClassPlot = 16;
constexpr int64_t kDragMoves = 0x2000 | 0x4000 | 0x8000;
// Checked before the move bits: an event carrying both an end bit and a move bit ends the pan
// without applying its move.
constexpr int64_t kDragEnds = 0x10000 | 0x20000 | 0x40000;
constexpr double kDefaultSheetSide = 4000;
constexpr double kScreenlessDpi = 96;

double g_dpi = 0;  // set by tests; 0: the screen's

bool gate_allows(int command_class) {
    return (ui2_command_gate(command_class, 0, nullptr) & 0xFF) != 0;
}

// The sheet's size by its id; 4000 x 4000 when there is none.
void sheet_size_by_id(const Document& doc, int id, double* w, double* h) {
    *w = *h = kDefaultSheetSide;
    // An id of 0, or one whose lookup gives no row above 0, keeps the 4000 x 4000 default.
    const int row = id != 0 ? plot_sheet_index_by_id(doc, id) : 0;
    if (row > 0) plot_sheet_size(doc, row, w, h);
}

PlotViewState* plot_state(WindowHandle window, int view) {
    return static_cast<PlotViewState*>(view_msg_get_plot_view(window, view));
}

}  // namespace

// =============================================================================
// Pure
// =============================================================================

void view_map_normalised_point(double* x, double* y, double u, double v, double x0, double x1,
                               double y0, double y1) {
    // Plain interpolation of each output that is not null: u = 0.25 in the window 100..500 gives x
    // = 100 + 400 * 0.25 = 200.
    if (x) *x = x0 + (x1 - x0) * u;
    if (y) *y = y0 + (y1 - y0) * v;
}

void view_map_normalised_point(void* plot_view, double u, double v, double* x, double* y) {
    const auto* s = static_cast<const PlotViewState*>(plot_view);
    if (!s) {
        if (x) *x = u;
        if (y) *y = v;
        return;
    }
    view_map_normalised_point(x, y, u, v, s->x0, s->x1, s->y0, s->y1);
}

void view_plot_fit_window(PlotViewState* state, double w, double h, int pixel_w, int pixel_h,
                          double dpi, double percent, int force) {
    // The negated comparisons also reject NaN for percent and dpi, so no division below can
    // produce NaN or infinity.
    if (!state || !(percent > 0) || !(dpi > 0)) return;
    double cx = w / 2, cy = h / 2, fx = 0.5, fy = 0.5;
    // True when the window lies wholly to one side of the sheet's 0..w, 0..h rectangle.
    const bool off_sheet = w < state->x0 || state->x1 < 0 || h < state->y0 || state->y1 < 0;
    // The keep-the-middle branch also needs a window with non-zero extents, since fx and fy divide
    // by them.
    if (!force && !off_sheet && state->x1 != state->x0 && state->y1 != state->y0) {
        // The middle of what is seen of the sheet keeps its place on screen.
        cx = (std::min(w, state->x1) + std::max(state->x0, 0.0)) / 2;
        cy = (std::min(h, state->y1) + std::max(state->y0, 0.0)) / 2;
        // fx is the fraction of the window's width at which cx sits. With window 0..2000 on a
        // sheet 4000 wide, cx = (2000 + 0) / 2 = 1000 and fx = 0.5, so the new window keeps 1000
        // at half its width.
        fx = (cx - state->x0) / (state->x1 - state->x0);
        fy = (cy - state->y0) / (state->y1 - state->y0);
    }
    // The horizontal resolution serves both axes.
    const double uw = pixel_w / dpi * kPlotFitUnitsPerInch;
    const double uh = pixel_h / dpi * kPlotFitUnitsPerInch;
    // For example, 960 pixels at 96 dpi is 10 inches, about 10160 units; percent 50 gives k = 2,
    // so a forced fit of a 4000-wide sheet spans 2000 - 10160 = -8160 to 12160.
    const double k = 100.0 / percent;
    state->x0 = cx - uw * fx * k;
    state->x1 = cx + (1 - fx) * uw * k;
    state->y0 = cy - uh * fy * k;
    state->y1 = cy + (1 - fy) * uh * k;
}

void view_plot_page_window(PlotViewState* state, double w, double h) {
    if (!state) return;
    // The margin follows the longer side: a 4000 x 2000 sheet gets 160 on every side, giving
    // -160..4160 by -160..2160.
    const double c = std::max(w / 25, h / 25);
    state->x0 = -c;
    state->x1 = w + c;
    state->y0 = -c;
    state->y1 = h + c;
    // Clears bits 1, 2 and kPlotViewKeepWindow and sets kPlotViewWindowSet; other flag bits stay.
    state->flags = (state->flags & ~(0x1 | 0x2 | kPlotViewKeepWindow)) | kPlotViewWindowSet;
}

void view_plot_pan_step(PlotViewState* state, double dx, double dy) {
    // The fraction is scaled by the current window size and subtracted, so the sheet moves with
    // the pointer. Window 0..1000 with dx 0.1 becomes -100..900.
    const double sx = (state->x1 - state->x0) * dx;
    state->x0 -= sx;
    state->x1 -= sx;
    const double sy = (state->y1 - state->y0) * dy;
    state->y0 -= sy;
    state->y1 -= sy;
}

void view_plot_zoom_window(PlotViewState* state, double u, double v, double factor) {
    // The point under (u, v) stays fixed. Window 0..1000, u 0.5, factor 2: cx 500, window
    // -500..1500, so a factor above 1 shows more of the sheet.
    const double cx = state->x0 + (state->x1 - state->x0) * u;
    const double cy = state->y0 + (state->y1 - state->y0) * v;
    state->x1 = cx + (state->x1 - cx) * factor;
    state->x0 = cx - (cx - state->x0) * factor;
    state->y1 = cy + (state->y1 - cy) * factor;
    state->y0 = cy - (cy - state->y0) * factor;
}

void view_plot_camera_setup(ViewTransform* vt, PlotViewState* state, double aspect) {
    if (!vt || !state) return;
    // Fits the state's own window to the aspect in place, so the stored window keeps any widening
    // this makes.
    ogl2_window_fit_aspect(state->flags, &state->x0, &state->y0, &state->x1, &state->y1, aspect);
    *vt = ogl2_view_transform_default();
    ogl2_camera_set_window(vt, kViewOrthographic, state->x0, state->x1, state->y0, state->y1, -1,
                           1);
}

// =============================================================================
// Resolution
// =============================================================================

double view_plot_logical_dpi(WindowHandle window) {
    // A value set through view_plot_set_dpi wins over any screen.
    if (g_dpi > 0) return g_dpi;
    const QScreen* screen = nullptr;
    qreal ratio = 1;
    if (QWindow* w = platform_window_qwindow(window)) {
        screen = w->screen();
        ratio = w->devicePixelRatio();
    }
    // The primary screen is asked only when a QGuiApplication exists; a non-GUI application falls
    // through to 96.
    if (!screen && qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        screen = QGuiApplication::primaryScreen();
    if (!screen) return kScreenlessDpi;
    // Logical dpi times the device-pixel ratio gives device pixels: 96 at ratio 2 yields 192.
    const double dpi = screen->logicalDotsPerInchX() * ratio;
    return dpi > 0 ? dpi : kScreenlessDpi;
}

void view_plot_set_dpi(double dpi) {
    // Zero or a negative value turns the override off.
    g_dpi = dpi > 0 ? dpi : 0;
}

// =============================================================================
// On the plot view
// =============================================================================

int view_plot_fit(Document* doc, PlotViewState* state, WindowHandle window,
                  const ViewPaneRect* rect, double percent, int force) {
    // The answer is 0 whether or not a fit happened.
    if (!doc || !state || !rect) return 0;
    double w = 0, h = 0;
    sheet_size_by_id(*doc, state->sheet_id, &w, &h);
    view_plot_fit_window(state, w, h, rect->width, rect->height, view_plot_logical_dpi(window),
                         percent, force);
    return 0;
}

void view_plot_page_extents(Document* doc, void* record) {
    auto* state = static_cast<PlotViewState*>(record);
    if (!doc || !state) return;
    double w = 0, h = 0;
    sheet_size_by_id(*doc, state->sheet_id, &w, &h);
    view_plot_page_window(state, w, h);
}

int view_plot_drag_dispatch(Document* doc, WindowHandle window, int view, int button, int modifiers,
                            double x, double y) {
    PlotViewState* state = plot_state(window, view);
    if (!state || !gate_allows(kGateClassPlot)) return 0;
    // The value ui2_cursor_feedback_mode returns for 0 is handed back to it at the end, whichever
    // branch ran.
    const int feedback = ui2_cursor_feedback_mode(0);
    int ran = 0;
    // The pressed button becomes the pan loop's drag kind. A right button, or a middle button with
    // any modifiers, never reaches the left-button branch; a right drag answers 0.
    if (button == 2 || (button == 1 && modifiers == 4)) {
        ran = view_plot_pan(doc, state, window, view, x, y, button);
    } else if (button == 1) {
        const double press[2] = {x, y};
        ran = plot_viewport_from_view(doc, state, press);
    }
    ui2_cursor_feedback_mode(feedback);
    return ran ? 1 : 0;
}

int view_plot_pan(Document*, PlotViewState* state, WindowHandle window, int view, double x,
                  double y, int drag_kind) {
    if (!state || !ui2_view_input_allowed(window, view, kKindWindow)) return 0;
    InputContext context;
    // The context pushed here is popped right after the loop; the loop only leaves through a
    // break.
    ui2_push_input_context(kContextKind, &context);
    ui2_bind_input_view(window, view, drag_kind, 0, -1, -1);
    double last_x = x, last_y = y;
    bool cancelled = false;
    for (;;) {
        InputEvent event{};
        ui2_wait_input_event(&event);
        // Only the low 32 bits of the kind are compared with the event constants and bit masks.
        const int64_t kind = event.kind & 0xFFFFFFFF;
        if (kind == kInputEventCancel) {
            cancelled = true;
            break;
        }
        if (kind == kInputEventAccept) {
            // An accept (the filter's middle release, Enter) does not end a drag.
            ui2_input_context_value(&context, 0);
            continue;
        }
        if (kind & kDragEnds) break;
        if (!(kind & kDragMoves)) continue;
        // Each step uses the move since the previous event, not since the press, so the window
        // shift adds up across events.
        view_plot_pan_step(state, event.x - last_x, event.y - last_y);
        last_x = event.x;
        last_y = event.y;
        // wparam 1 asks for the sheet to be rendered again at every move, not only the overlays
        // recomposed.
        view_msg_redraw(window, view, 1);
    }
    ui2_pop_input_context();
    // A cancelled loop leaves the window alone: it may be gone.
    if (!cancelled) view_msg_push_history(window);
    // A cancelled pan still answers 1.
    return 1;
}

intptr_t view_plot_wheel_zoom(Document* doc, WindowHandle window, int view, double x, double y,
                              double amount) {
    if (!doc || !gate_allows(kGateClassPlot)) return 0;
    PlotViewState* state = plot_state(window, view);
    if (!state || !ui2_view_input_allowed(window, view, kKindWindow)) return 0;
    // The factor comes from the wheel amount and the document's scroll_richtung setting; the point
    // under the pointer stays in place.
    view_plot_zoom_window(state, x, y, view_wheel_factor(amount, doc->settings.scroll_richtung));
    // History is recorded before the redraw, whose answer becomes the result.
    view_msg_push_history(window);
    return view_msg_redraw(window, view, 1);
}
