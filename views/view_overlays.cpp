// The overlays of the 3D view (numbers, markers, temporary lines, axes,
// captions...). None is drawn yet: each is called in its place by the
// render passes and draws nothing.
#include "foundation/call_journal.h"
#include "ogl2/services_used.h"
#include "views/view_overlays.h"

void view_overlay_axis_lines(const OverlayCall&) {}
void view_overlay_auxiliary_lines(const OverlayCall&) {}
void view_overlay_curves(const OverlayCall&) {}
void view_overlay_temp_points(const OverlayCall&) {}
void view_overlay_temp_lines(const OverlayCall&) {}
void view_overlay_pending_points(const OverlayCall&) {}
void view_overlay_section_edit(const OverlayCall&) {}
void view_overlay_sections(const OverlayCall&) {}
void view_overlay_markers(const OverlayCall&) {}
void view_overlay_polyline_buffer(const OverlayCall&) {}
void view_overlay_symbol_table(const OverlayCall&) {}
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
void view_overlay_two_point_handle(const OverlayCall&) {}
void view_overlay_cross_lines(const OverlayCall&) {}

// The cursor overlays of the running input are not drawn yet.
int view_overlay_pane_cursor(Document*, RenderPassArgs*, RenderTargetState*, GlCanvas*,
                             WindowHandle, int, const ViewPaneRect*, ViewCamera*, ViewTransform*,
                             ViewPaneFrame*, ViewDirtyRect*) {
    return 0;
}
int view_pane_needs_overlay_redraw(WindowHandle, int) {
    return 0;
}

// The point markers are not drawn yet, so there is no buffer to drop; the
// drops are noted so that the marker list's changes can be checked.
void view_point_cache_free() {
    call_journal_note("view_point_cache_free");
}
