// Display-flag toggles of the 3D view (see display_toggles.h).
#include "views/display_toggles.h"

#include <cstdint>

#include "ogl2/render_pass_args.h"
#include "views/view_messages.h"

namespace {

std::uint32_t* flag_word(WindowHandle view) {
    auto* args = reinterpret_cast<RenderPassArgs*>(
        platform_send_message(view, kViewMsgDisplayFlags, 0, 0));
    return args ? &args->flags : nullptr;
}

void redraw(WindowHandle view, int flag) {
    if (flag) platform_send_message(view, kViewMsgRedraw, kViewAllPanes, 0);
}

// The plain rule: the bit flips.
void flip(WindowHandle view, unsigned bit, int redraw_flag) {
    std::uint32_t* f = flag_word(view);
    if (!f) return;
    *f ^= bit;
    redraw(view, redraw_flag);
}

}  // namespace

void view_toggle_objects(WindowHandle v, int r) { flip(v, kRenderObjects, r); }
void view_toggle_selection_highlight(WindowHandle v, int r) { flip(v, kRenderHighlight, r); }
void view_toggle_points(WindowHandle v, int r) { flip(v, kRenderPoints, r); }
void view_toggle_reference_points(Document*, WindowHandle v, int r) { flip(v, kRenderRefPoints, r); }
void view_toggle_solid(WindowHandle v, int r) { flip(v, kRenderSolid, r); }
void view_toggle_hidden_edges(WindowHandle v, int r) { flip(v, kRenderHiddenEdges, r); }
void view_toggle_shadow_plane(WindowHandle v, int r) { flip(v, kRenderShadowPlane, r); }
void view_toggle_antialiasing(WindowHandle v, int r) { flip(v, kRenderAntialias, r); }
void view_toggle_grid(WindowHandle v, int r) { flip(v, kRenderGrid, r); }
void view_toggle_hatching(Document*, WindowHandle v, int r) { flip(v, kRenderHatching, r); }
void view_toggle_hatching_islands(Document*, WindowHandle v, int r) { flip(v, kRenderHatchIslands, r); }
void view_toggle_small_axes(WindowHandle v, int r) { flip(v, kRenderSmallAxes, r); }
void view_toggle_checkerboard_grid(WindowHandle v, int r) { flip(v, kRenderCheckerboard, r); }

void view_toggle_edges(WindowHandle view, int r) {
    std::uint32_t* f = flag_word(view);
    if (!f) return;
    // A model is never drawn with neither edges nor shaded faces.
    if (!(*f & kRenderEdges)) *f |= kRenderEdges;
    else if (*f & kRenderShaded) *f &= ~kRenderEdges;
    redraw(view, r);
}

void view_toggle_shaded(WindowHandle view, int r) {
    std::uint32_t* f = flag_word(view);
    if (!f) return;
    if (*f & kRenderShaded) *f = (*f & ~kRenderShaded) | kRenderEdges;
    else *f |= kRenderShaded;
    redraw(view, r);
}

void view_toggle_all_axes(WindowHandle view, int r) {
    std::uint32_t* f = flag_word(view);
    if (!f) return;
    if (*f & kRenderAllAxes) *f &= ~(kRenderAllAxes | kRenderSmallAxes);
    else *f |= kRenderAllAxes | kRenderSmallAxes;
    redraw(view, r);
}

void view_toggle_materials(Document*, WindowHandle view, int r) {
    std::uint32_t* f = flag_word(view);
    if (!f) return;
    if (*f & kRenderMaterials) *f &= ~kRenderMaterials;
    else *f |= kRenderMaterials | kRenderShaded;
    redraw(view, r);
}
