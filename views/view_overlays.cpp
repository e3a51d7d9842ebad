// The overlays of the 3D view (numbers, axes, captions...) and its cursor
// pass. The feedback of running commands is drawn by views/tool_overlays.cpp;
// the other overlays are called in their place by the render passes and
// draw nothing yet.
#include "platform/gl_headers.h"

#include "views/view_overlays.h"

#include <algorithm>

#include "app/input_context.h"
#include "foundation/call_journal.h"
#include "model/document.h"
#include "ogl2/gl_text.h"
#include "ogl2/line_batch.h"
#include "ogl2/services_used.h"
#include "views/overlay_state.h"
#include "views/tool_overlays.h"

namespace {

// The pane the mouse is over, or the one the running input is bound to.
bool pane_under_mouse(WindowHandle window, int pane) {
    void* view = nullptr;
    const int under = ui2_mouse_view(&view);
    return view == window && under == pane;
}

}  // namespace

void view_overlay_axis_lines(const OverlayCall&) {}
void view_overlay_auxiliary_lines(const OverlayCall&) {}
void view_overlay_curves(const OverlayCall&) {}
void view_overlay_temp_points(const OverlayCall&) {}
void view_overlay_point_numbers(const OverlayCall&) {}
void view_overlay_edge_numbers(const OverlayCall&) {}
void view_overlay_face_numbers(const OverlayCall&) {}
void view_overlay_part_numbers(const OverlayCall&) {}
void view_overlay_group_numbers(const OverlayCall&) {}
void view_overlay_part_names(const OverlayCall&) {}
void view_overlay_position_numbers(const OverlayCall&) {}
void view_overlay_part_point_numbers(const OverlayCall&) {}
void view_overlay_edge_end_numbers(const OverlayCall&) {}
void view_overlay_group_boxes(const OverlayCall&) {}
void view_overlay_curve_point_numbers(const OverlayCall&) {}
void view_overlay_camera(const OverlayCall&) {}
void view_overlay_view_frame_corners(const OverlayCall&) {}
void view_overlay_light_sources(const OverlayCall&) {}
void view_overlay_image_pane_border(const OverlayCall&) {}
void view_overlay_caption(const OverlayCall&) {}
void view_overlay_small_axes(const OverlayCall&) {}
void view_overlay_axes(const OverlayCall&) {}

// The cursor pass draws only in the pane under the mouse (or the one the
// running input is bound to): the drag frame in eye coordinates and the
// point input's rubber line.
int view_overlay_pane_cursor(Document* doc, RenderPassArgs* args, RenderTargetState*,
                             GlCanvas* canvas, WindowHandle window, int pane,
                             const ViewPaneRect* rect, ViewCamera* camera, ViewTransform* view,
                             ViewPaneFrame*, ViewDirtyRect* dirty) {
    if (!doc || !rect || !view || !pane_under_mouse(window, pane)) return 0;
    int drew = 0;
    const double p = view_overlay_pixels_per_unit(rect, view);
    if (view_drag_frame_is_on()) {
        LineBatch b;
        if (ogl2_batch_begin_untransformed(&b, view, args) == 0) {
            drew |= view_overlay_drag_frame(*doc, p, &b);
            ogl2_batch_end(&b);
        }
    }
    GlTextParams text{};
    ogl2_text_params_from_view(&text, canvas, rect, view);
    int box[4] = {0x7FFFFFFF, 0x7FFFFFFF, -0x7FFFFFFF, -0x7FFFFFFF};
    drew |= view_overlay_point_input(doc, rect, camera, view, args, canvas ? &text : nullptr, box);
    if (dirty && box[0] <= box[2] && box[1] <= box[3]) {
        dirty->x0 = std::min(dirty->x0, box[0]);
        dirty->y0 = std::min(dirty->y0, box[1]);
        dirty->x1 = std::max(dirty->x1, box[2] + 1);
        dirty->y1 = std::max(dirty->y1, box[3] + 1);
    }
    return drew;
}

int view_pane_needs_overlay_redraw(Document* doc, WindowHandle window, int pane) {
    if (!pane_under_mouse(window, pane)) return 0;
    if (view_drag_frame_is_on()) return 1;
    return doc && (doc->point_input_state == 1 || doc->point_input_state == 2) ? 1 : 0;
}

// The point markers are not drawn yet, so there is no buffer to drop; the
// drops are noted so that the marker list's changes can be checked.
void view_point_cache_free() {
    call_journal_note("view_point_cache_free");
}
