// The plot view's overlays (see plot_overlays.h): at the mouse the cursor
// feedback text, the crosshair and the pick circle; the frames of the
// selected sheet, viewports, sheet texts and 2D items; the drag frame; and
// the frames the OpenGL plot device lays over a sheet it renders.
#include "platform/gl_headers.h"

#include "views/plot_overlays.h"

#include <algorithm>

#include "app/services_used.h"
#include "app/input_context.h"
#include "foundation/degree_math.h"
#include "model/document.h"
#include "model/hatch_records.h"
#include "model/pens.h"
#include "ogl2/camera_setup.h"
#include "ogl2/gl_text.h"
#include "ogl2/line_batch.h"
#include "views/overlay_common.h"
#include "views/overlay_state.h"
#include "views/plot_navigation.h"
#include "views/plot_view_state.h"
#include "views/services_used.h"
#include "views/tool_overlays.h"
#include "views/view_messages.h"

namespace {

// Bits of ui2_shown_marker_kind; the two marks may be shown together.
constexpr int kMarkPickCircle = 1;
constexpr int kMarkCrosshair = 4;
// The pick circle's radius in sheet units (4 mm), whatever the zoom.
constexpr double kPickCircleRadius = 160.0;

const PlotViewState* plot_state(WindowHandle window, int view) {
    return static_cast<const PlotViewState*>(view_msg_get_plot_view(window, view));
}

// True only when the pane under the mouse is this very window and view index.
bool mouse_over(WindowHandle window, int view) {
    void* under = nullptr;
    const int pane = ui2_mouse_view(&under);
    return under == window && pane == view;
}

// Row 0 for a null state or a sheet id of 0; callers treat rows up to 0 as no sheet.
int sheet_row(const Document& doc, const PlotViewState* state) {
    return state && state->sheet_id != 0 ? plot_sheet_index_by_id(doc, state->sheet_id) : 0;
}

// The 2D items of the 2D viewports of a sheet, each with its viewport.
template <typename F>
void for_each_item(const Document& doc, int sheet, F&& f) {
    // Viewport columns run 1..n and items 1..itemCount; viewports of other kinds, or with no
    // content or item array, are skipped.
    const int n = plot_viewport_count(doc, sheet);
    for (int col = 1; col <= n; ++col) {
        if (!plot_is_2d_kind(plot_viewport_kind(doc, sheet, col))) continue;
        const Drawing2D* content = plot_viewport_content(doc, sheet, col);
        if (!content || !content->items) continue;
        for (int i = 1; i <= content->itemCount; ++i) f(content->items[i]);
    }
}

// The box is inclusive while the dirty rectangle's upper edges are exclusive, hence + 1: a box
// 10,20..30,40 makes x1 at least 31. An inverted box, such as the untouched start value, changes
// nothing.
void widen(ViewDirtyRect* dirty, const int box[4]) {
    if (!dirty || box[0] > box[2] || box[1] > box[3]) return;
    dirty->x0 = std::min(dirty->x0, box[0]);
    dirty->y0 = std::min(dirty->y0, box[1]);
    dirty->x1 = std::max(dirty->x1, box[2] + 1);
    dirty->y1 = std::max(dirty->y1, box[3] + 1);
}

}  // namespace

void view_plot_frame_polygon(const double corners[4][2], LineBatch* batch) {
    ogl2_batch_move_to(batch, corners[0][0], corners[0][1]);
    // k runs 1..4 and k % 4 brings the last line back to corner 0, closing the outline.
    for (int k = 1; k <= 4; ++k) ogl2_batch_line_to(batch, corners[k % 4][0], corners[k % 4][1]);
}

// Both lines cross the whole window of the state, so the crosshair reaches every edge of the view.
void view_plot_crosshair(LineBatch* batch, double x, double y, const PlotViewState* w) {
    ogl2_batch_line(batch, w->x0, y, w->x1, y);
    ogl2_batch_line(batch, x, w->y0, x, w->y1);
}

void view_plot_text_frame(Document* doc, int sheet, int viewport, int state, LineBatch* batch) {
    // A sheet text's outline is its text box moved to its place on the sheet.
    double c[4][2];
    plot_viewport_rect(doc, sheet, viewport, c);
    double height = 0, ratio = 0;
    plot_viewport_text_height_ratio(*doc, sheet, viewport, &height, &ratio);
    // Handle circles scale with the text's ratio; at ratio 1 they have radius 4, and the rotation
    // handle sits 40 from the centre.
    const double r = 4.0 * ratio;
    ogl2_batch_set_line_width(batch, 0, 2.0f);
    ogl2_batch_set_pen(batch, doc_overlay_pen(*doc, 37), 0);
    view_plot_frame_polygon(c, batch);
    ogl2_batch_circle(batch, c[0][0], c[0][1], r, 0);
    ogl2_batch_circle(batch, c[2][0], c[2][1], r, 0);
    // State 3 adds the rotation handle, a line from the box centre at the text's angle plus 90
    // degrees.
    if (state == 3) {
        const double cx = (c[0][0] + c[2][0]) / 2, cy = (c[0][1] + c[2][1]) / 2;
        const double a = plot_viewport_text_angle(*doc, sheet, viewport) + 90.0;
        const double hx = cx + 10 * r * math_cos_deg(a), hy = cy + 10 * r * math_sin_deg(a);
        ogl2_batch_line(batch, cx, cy, hx, hy);
        ogl2_batch_circle(batch, hx, hy, r, 0);
    }
}

int view_overlay_plot(Document* doc, RenderTargetState*, GlCanvas* canvas, WindowHandle window,
                      int view, const ViewPaneRect* rect, ViewTransform* transform,
                      ViewDirtyRect* dirty) {
    // 1.
    const PlotViewState* state = plot_state(window, view);
    if (!doc || !state || !rect || !transform) return 0;
    const bool multisample = ui2_view_antialiasing(-1, 0) != 0;
    // The earlier state is kept so that only multisampling this call turned on is turned off
    // again, on both exits.
    const GLboolean had_multisample = glIsEnabled(GL_MULTISAMPLE);
    if (multisample) glEnable(GL_MULTISAMPLE);
    int drew = 0;
    const bool at_mouse = mouse_over(window, view);
    double u = 0, v = 0;
    ui2_mouse_view_position(&u, &v);
    double mx = 0, my = 0;
    // The mouse point in sheet units, through the state's window, serves the feedback text and the
    // marks.
    view_map_normalised_point(&mx, &my, u, v, state->x0, state->x1, state->y0, state->y1);

    // 2. The cursor feedback text.
    if (at_mouse && ui2_cursor_feedback_mode(-1) == 1) {
        GlTextParams text{};
        ogl2_text_params_from_view(&text, canvas, rect, transform);
        // The box starts inverted, so widen leaves the dirty rectangle alone when the text writes
        // no box.
        int box[4] = {0x7FFFFFFF, 0x7FFFFFFF, -0x7FFFFFFF, -0x7FFFFFFF};
        drew |= overlay_cursor_feedback_text(*doc, &text, transform, rect, mx, my, box);
        widen(dirty, box);
    }

    // 3.
    LineBatch b;
    // A non-zero answer means no batch: the feedback text's result stands and GL state is
    // restored.
    if (ogl2_batch_begin_fixed_scale(&b, transform) != 0) {
        if (multisample && !had_multisample) glDisable(GL_MULTISAMPLE);
        return drew;
    }
    ogl2_batch_set_line_width(&b, 0, 1.0f);
    ogl2_batch_set_linetype(&b, 1);
    const int pen37 = doc_overlay_pen(*doc, 37);
    ogl2_batch_set_pen(&b, pen37, 0);

    // 4. The marks at the mouse.
    const int marks = at_mouse ? ui2_shown_marker_kind() : 0;
    if (marks & kMarkCrosshair) {
        view_plot_crosshair(&b, mx, my, state);
        drew = 1;
    }
    if (marks & kMarkPickCircle) {
        ogl2_batch_set_pen(&b, doc_overlay_pen(*doc, 39), 0);
        ogl2_batch_circle(&b, mx, my, kPickCircleRadius, 0);
        // The pick circle's own pen is dropped again, so the frames below draw with pen 37.
        ogl2_batch_set_pen(&b, pen37, 0);
        drew = 1;
    }

    // 5. The sheet's drawing area while the sheet is selected.
    ogl2_batch_set_line_width(&b, 0, 3.0f);
    const int sheet = sheet_row(*doc, state);
    if (sheet > 0 && plot_sheet_frame_selection(*doc, sheet) > 0) {
        double x0 = 0, x1 = 0, y0 = 0, y1 = 0;
        plot_sheet_drawing_rect(*doc, sheet, &x0, &x1, &y0, &y1);
        const double c[4][2] = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
        view_plot_frame_polygon(c, &b);
        drew = 1;
    }
    // 6, 7. Selected viewports, sheet texts being edited.
    const int n = sheet > 0 ? plot_viewport_count(*doc, sheet) : 0;
    for (int col = 1; col <= n; ++col) {
        // Selection 1 marks a selected viewport; higher values are the sheet texts handled by the
        // next loop.
        if (plot_viewport_selection(*doc, sheet, col) != 1) continue;
        double c[4][2];
        plot_viewport_rect(doc, sheet, col, c);
        view_plot_frame_polygon(c, &b);
        drew = 1;
    }
    for (int col = 1; col <= n; ++col) {
        const int s = plot_viewport_selection(*doc, sheet, col);
        if (s <= 1) continue;
        view_plot_text_frame(doc, sheet, col, s, &b);
        drew = 1;
    }
    // 8. The 2D items picked with the alternative highlight.
    ogl2_batch_set_line_width(&b, 0, 3.0f);
    ogl2_batch_set_pen(&b, pen37, 0);
    if (sheet > 0)
        for_each_item(*doc, sheet, [&](const Drawing2DItem& item) {
            // Only items in state 2 are framed here; state 1 items are framed by
            // view_overlay_sheet_item_frames.
            if (item.state != 2) return;
            view_plot_frame_polygon(item.frame, &b);
            drew = 1;
        });

    // 9. The drag frame, in the sheet's units.
    ogl2_batch_set_line_width(&b, 0, 1.0f);
    drew |= view_overlay_drag_frame(*doc, view_overlay_pixels_per_unit(rect, transform), &b);
    ogl2_batch_end(&b);
    // 10. The two further frame records are never set here.

    if (multisample && !had_multisample) glDisable(GL_MULTISAMPLE);
    // Any non-zero drew is folded to 1.
    return drew ? 1 : 0;
}

int view_plot_needs_overlay_redraw(Document* doc, WindowHandle window, int view) {
    const PlotViewState* state = plot_state(window, view);
    if (!doc || !state) return 0;
    // These transient marks ask for a redraw wherever the mouse is, even though view_overlay_plot
    // draws them only at the mouse.
    if (ui2_cursor_feedback_mode(-1) == 1 || view_drag_frame_is_on() ||
        ui2_shown_marker_kind() != 0)
        return 1;
    const int sheet = sheet_row(*doc, state);
    if (sheet <= 0) return 0;
    if (plot_sheet_frame_selection(*doc, sheet) >= 1) return 1;
    const int n = plot_viewport_count(*doc, sheet);
    for (int col = 1; col <= n; ++col)
        if (plot_viewport_selection(*doc, sheet, col) > 0) return 1;
    bool item = false;
    // An item in any state above 0 counts, including the state 1 items this view does not draw.
    for_each_item(*doc, sheet, [&](const Drawing2DItem& i) { item = item || i.state > 0; });
    return item ? 1 : 0;
}

void view_overlay_sheet_item_frames(Document* doc, int sheet, const ViewTransform* transform) {
    if (!doc || !transform || sheet < 1) return;
    const int n = plot_viewport_count(*doc, sheet);
    bool any = false;
    // The first scan stops at the first candidate viewport; without one, the items decide.
    for (int col = 1; col <= n && !any; ++col) {
        const int s = plot_viewport_candidate(*doc, sheet, col);
        any = s == 1 || s == 2;
    }
    for_each_item(*doc, sheet, [&](const Drawing2DItem& i) { any = any || i.state == 1; });
    // Nothing is begun when there is no candidate, so no empty batch reaches GL.
    if (!any) return;
    LineBatch b;
    if (ogl2_batch_begin_fixed_scale(&b, transform) != 0) return;
    ogl2_batch_set_linetype(&b, 1);
    for (int col = 1; col <= n; ++col) {
        const int s = plot_viewport_candidate(*doc, sheet, col);
        if (s != 1 && s != 2) continue;
        // Candidate 1 draws thin in pen 37, candidate 2 thick in pen 27.
        ogl2_batch_set_line_width(&b, 0, s == 1 ? 1.0f : 3.0f);
        ogl2_batch_set_pen(&b, doc_overlay_pen(*doc, s == 1 ? 37 : 27), 0);
        double c[4][2];
        plot_viewport_rect(doc, sheet, col, c);
        view_plot_frame_polygon(c, &b);
    }
    ogl2_batch_set_line_width(&b, 0, 1.0f);
    ogl2_batch_set_pen(&b, doc_overlay_pen(*doc, 37), 0);
    for_each_item(*doc, sheet, [&](const Drawing2DItem& i) {
        if (i.state == 1) view_plot_frame_polygon(i.frame, &b);
    });
    ogl2_batch_end(&b);
}
