// The cursor pass of a 3D pane: in the pane under the mouse (or the one the
// running input is bound to) the cursor feedback text beside the pointer,
// the marks of the running input at the pointer (axis directions,
// crosshair, pick circle), the drag frame and the point input's rubber
// line; and the test whether a mouse move must repaint the pane.
#include "platform/gl_headers.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "app/services_used.h"
#include "views/services_used.h"
#include "app/input_context.h"
#include "model/document.h"
#include "model/pens.h"
#include "ogl2/camera_setup.h"
#include "ogl2/gl_text.h"
#include "ogl2/line_batch.h"
#include "ogl2/pane_frame.h"
#include "ogl2/render_pass_args.h"
#include "ogl2/services_used.h"
#include "platform/screen_metrics.h"
#include "views/overlay_common.h"
#include "views/overlay_state.h"
#include "views/tool_overlays.h"
#include "views/view_overlays.h"

namespace {

constexpr double kTolerance = 1.0 / (1 << 20);
constexpr int kMarkPickCircle = 1;
constexpr int kMarkAxisDirections = 2;
constexpr int kMarkCrosshair = 4;
constexpr int kCircleSegments = 360;

// The pane the mouse is over, or the one the running input is bound to.
bool pane_under_mouse(WindowHandle window, int pane) {
    void* view = nullptr;
    const int under = ui2_mouse_view(&view);
    return view == window && under == pane;
}

// The unit circle of the pick circle, one point per whole degree.
const std::array<std::array<double, 2>, kCircleSegments + 1>& unit_circle() {
    static const auto table = [] {
        std::array<std::array<double, 2>, kCircleSegments + 1> t{};
        for (int i = 0; i <= kCircleSegments; ++i) {
            const double a = (i % kCircleSegments) * M_PI / 180.0;
            t[static_cast<size_t>(i)] = {std::cos(a), std::sin(a)};
        }
        return t;
    }();
    return table;
}

// The pick aperture in pixels: the pane's width times GenauRadius / 2.
double pick_radius_pixels(const Document& doc, const ViewPaneRect* rect) {
    return doc.settings.GenauRadius * 0.5 * rect->width;
}

// A line from a to b units off the centre along (dx, dy), opaque or, with
// `faded`, at half the alpha over what is there.
struct Stroke {
    double dx, dy, a, b;
};

void strokes(LineBatch* batch, double mx, double my, double unit, const Stroke* s, int n) {
    for (int i = 0; i < n; ++i)
        ogl2_batch_line(batch, mx + s[i].dx * s[i].a * unit, my + s[i].dy * s[i].a * unit,
                        mx + s[i].dx * s[i].b * unit, my + s[i].dy * s[i].b * unit);
}

// Draws what has been collected, then blends what follows at half alpha.
void half_alpha(LineBatch* batch, bool on) {
    ogl2_batch_flush(batch);
    if (on) {
        glEnable(GL_BLEND);
        glBlendColor(0, 0, 0, 127 / 255.0f);
        glBlendFunc(GL_CONSTANT_ALPHA, GL_ONE_MINUS_CONSTANT_ALPHA);
    } else {
        glDisable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    }
}

// The marks of the running input at the mouse (mx, my in view-window units).
int mouse_marks(const Document& doc, const OverlayCall& c, double mx, double my, int kind) {
    if (!(kind & (kMarkPickCircle | kMarkAxisDirections | kMarkCrosshair))) return 0;
    const double unit = view_pixels_to_model(c.view, c.rect, pick_radius_pixels(doc, c.rect));
    if (!(std::fabs(unit) > 0.0)) return 0;
    const float cursor_width = overlay_width(doc.settings.globale_zeichendicken_cursor);
    LineBatch b;
    if (ogl2_batch_begin_untransformed(&b, c.view, c.args) != 0) return 0;
    ogl2_batch_set_linetype(&b, 1);
    glPushAttrib(GL_COLOR_BUFFER_BIT | GL_ENABLE_BIT);
    if (kind & kMarkAxisDirections) {
        int pens[3];
        view_axis_pens(doc, pens);
        const Point3 axes[3] = {c.frame ? c.frame->ucs_x : Point3{1, 0, 0},
                                c.frame ? c.frame->ucs_y : Point3{0, 1, 0},
                                c.frame ? c.frame->ucs_z : Point3{0, 0, 1}};
        ogl2_batch_set_line_width(&b, 0, cursor_width);
        for (int k = 0; k < 3; ++k) {
            const double* m = c.view->model_view.m;
            const Point3& a = axes[k];
            const double dx = m[0] * a.x + m[4] * a.y + m[8] * a.z;
            const double dy = m[1] * a.x + m[5] * a.y + m[9] * a.z;
            if (std::hypot(dx, dy) <= kTolerance) continue;  // seen end-on
            ogl2_batch_set_pen(&b, doc_overlay_pen(doc, pens[k]), 0);
            // Lengths shrink with the projected direction.
            const Stroke solid[2] = {{dx, dy, 1, 4}, {-dx, -dy, 1, 4}};
            const Stroke faded[2] = {{dx, dy, 4, 7}, {-dx, -dy, 4, 7}};
            strokes(&b, mx, my, unit, solid, 2);
            half_alpha(&b, true);
            strokes(&b, mx, my, unit, faded, 2);
            half_alpha(&b, false);
        }
    } else if (kind & kMarkCrosshair) {
        ogl2_batch_set_line_width(&b, 0, cursor_width);
        ogl2_batch_set_pen(&b, doc_overlay_pen(doc, 37), 0);
        const Stroke solid[4] = {{1, 0, 1, 4}, {-1, 0, 1, 4}, {0, 1, 1, 4}, {0, -1, 1, 4}};
        const Stroke faded[4] = {{1, 0, 4, 7}, {-1, 0, 4, 7}, {0, 1, 4, 7}, {0, -1, 4, 7}};
        strokes(&b, mx, my, unit, solid, 4);
        half_alpha(&b, true);
        strokes(&b, mx, my, unit, faded, 4);
        half_alpha(&b, false);
    }
    if (kind & kMarkPickCircle) {
        ogl2_batch_set_line_width(&b, 0, 1.0f);
        ogl2_batch_set_pen(&b, doc_overlay_pen(doc, 25), 0);
        const auto& circle = unit_circle();
        ogl2_batch_move_to(&b, mx + unit * circle[0][0], my + unit * circle[0][1]);
        for (int i = 1; i <= kCircleSegments; ++i)
            ogl2_batch_line_to(&b, mx + unit * circle[static_cast<size_t>(i)][0],
                               my + unit * circle[static_cast<size_t>(i)][1]);
        ogl2_batch_set_line_width(&b, 0, cursor_width);
        ogl2_batch_set_pen(&b, doc_overlay_pen(doc, 37), 0);
        const double h = 0.35 * unit;
        ogl2_batch_line(&b, mx - h, my, mx + h, my);
        ogl2_batch_line(&b, mx, my - h, mx, my + h);
    }
    ogl2_batch_end(&b);
    glPopAttrib();
    return 1;
}

}  // namespace

// The text hangs right of and below the cursor's tip so that neither the
// pick circle nor the cursor covers it.
int overlay_cursor_feedback_text(const Document& doc, const GlTextParams* text,
                                 const ViewTransform* view, const ViewPaneRect* rect, double mx,
                                 double my, int box[4]) {
    const char* s = ui2_cursor_feedback_current();
    if (!text || !s || !*s) return 0;
    const double r =
        std::max(pick_radius_pixels(doc, rect), platform_screen_cursor_height() * 0.7071068);
    const double line = static_cast<int>(platform_screen_dpi_y() * 0.1527778);
    const double dx = r * 0.5, dy = 0.2 * line - r * 0.8660254;
    ogl2_draw_text(doc, text, mx + view_pixels_to_model(view, rect, dx),
                   my + view_pixels_to_model(view, rect, dy), s,
                   overlay_text_height(text, kOverlayText11Pt), doc_overlay_pen(doc, 27), 3, 0, 0.0,
                   box);
    return 1;
}

int view_overlay_pane_cursor(Document* doc, RenderPassArgs* args, RenderTargetState*,
                             GlCanvas* canvas, WindowHandle window, int pane,
                             const ViewPaneRect* rect, ViewCamera* camera, ViewTransform* view,
                             ViewPaneFrame* frame, ViewDirtyRect* dirty) {
    if (!doc || !rect || !view || !pane_under_mouse(window, pane)) return 0;
    const bool multisample = args && (args->flags & kRenderAntialias);
    const GLboolean had_multisample = glIsEnabled(GL_MULTISAMPLE);
    if (multisample) glEnable(GL_MULTISAMPLE);
    int drew = 0;
    int box[4] = {0x7FFFFFFF, 0x7FFFFFFF, -0x7FFFFFFF, -0x7FFFFFFF};
    // Without a canvas the texts have nothing to draw on; they are still
    // laid out, so that what they would show can be followed.
    GlTextParams text{};
    ogl2_text_params_from_view(&text, canvas, rect, view);
    GlTextParams* text_ptr = &text;

    // The mouse in view-window units.
    double u = 0, v = 0;
    ui2_mouse_view_position(&u, &v);
    const double mx = view->x0 + u * (view->x1 - view->x0);
    const double my = view->y0 + v * (view->y1 - view->y0);
    const OverlayCall call{doc, camera, view, args, canvas, text_ptr, rect, frame};

    // 1. The cursor feedback text.
    if (ui2_cursor_feedback_mode(-1) == 1)
        drew |= overlay_cursor_feedback_text(*doc, text_ptr, view, rect, mx, my, box);
    // 2. The marks at the mouse.
    drew |= mouse_marks(*doc, call, mx, my, ui2_shown_marker_kind());
    // 3. The drag frame and the point input.
    if (view_drag_frame_is_on()) {
        LineBatch b;
        if (ogl2_batch_begin_untransformed(&b, view, args) == 0) {
            drew |= view_overlay_drag_frame(*doc, view_overlay_pixels_per_unit(rect, view), &b);
            ogl2_batch_end(&b);
        }
    }
    drew |= view_overlay_point_input(doc, rect, camera, view, args, text_ptr, box);
    if (dirty && box[0] <= box[2] && box[1] <= box[3]) {
        dirty->x0 = std::min(dirty->x0, box[0]);
        dirty->y0 = std::min(dirty->y0, box[1]);
        dirty->x1 = std::max(dirty->x1, box[2] + 1);
        dirty->y1 = std::max(dirty->y1, box[3] + 1);
    }
    if (multisample && !had_multisample) glDisable(GL_MULTISAMPLE);
    return drew;
}

int view_pane_needs_overlay_redraw(Document* doc, WindowHandle window, int pane) {
    if (!pane_under_mouse(window, pane)) return 0;
    if (ui2_cursor_feedback_mode(-1) == 1 || ui2_shown_marker_kind() != 0) return 1;
    if (view_drag_frame_is_on()) return 1;
    return doc && (doc->point_input_state == 1 || doc->point_input_state == 2) ? 1 : 0;
}
