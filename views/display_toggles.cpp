// Display-flag toggles of the 3D view and the Document's display switches
// (see display_toggles.h).
#include "views/display_toggles.h"

#include <cstdint>

#include "app/command_exec.h"
#include "foundation/grow_array.h"
#include "model/change_notify.h"
#include "model/document.h"
#include "model/part_table.h"
#include "model/services_used.h"
#include "ogl2/materials.h"
#include "ogl2/render_pass_args.h"
#include "views/services_used.h"
#include "views/view_messages.h"
#include "views/view_services.h"

namespace {

// The class of the view commands at the command gate.
constexpr int kViewCommandClass = 4;

// The gate is asked with class 4 and no data; only the low byte of its answer counts, and only the
// value 1 lets a toggle run.
bool gate_open() {
    return (ui2_command_gate(kViewCommandClass, 0, nullptr) & 0xFF) == 1;
}

// The view answers kViewMsgDisplayFlags with the address of its RenderPassArgs, so the toggles
// change that window's flags in place; an answer of 0 gives null.
std::uint32_t* window_word(WindowHandle view) {
    auto* args =
        reinterpret_cast<RenderPassArgs*>(platform_send_message(view, kViewMsgDisplayFlags, 0, 0));
    return args ? &args->flags : nullptr;
}

// The flag word a toggle changes, or null when the gate refuses or no word
// is there.
std::uint32_t* gated_window_word(WindowHandle view) {
    return gate_open() ? window_word(view) : nullptr;
}

// Edges and objects are switched on the main frame's 3D view, whichever
// window asks for the redraw.
std::uint32_t* gated_frame_word() {
    return gate_open() ? ui2_view_display_flags() : nullptr;
}

// With a zero flag no message is sent, and the caller redraws when it wants to.
void redraw(WindowHandle view, int flag) {
    if (flag) platform_send_message(view, kViewMsgRedraw, kViewAllPanes, 0);
}

// The plain rule: the bit flips.
void flip(WindowHandle view, unsigned bit, int redraw_flag) {
    // The gate is asked first, so a refused command sends the view no message at all.
    std::uint32_t* f = gated_window_word(view);
    if (!f) return;
    *f ^= bit;
    redraw(view, redraw_flag);
}

// Derived data that depends on the flag (hatches, reference-point marks) is
// rebuilt: the parts are announced with all masks 0, "everything changed".
void announce_parts(Document* doc, const IntList* parts) {
    // An empty list sends no notification; passing 0 for every mask makes the parts rebuild all
    // their derived data.
    if (doc && parts->count > 0) doc_parts_update_and_notify(doc, parts, 0, 0, 0, 0, 0, 0);
}

void announce_all_parts(Document* doc, uint32_t part_mask) {
    // Hatching passes 0 here, and the edge attribute switches pass kEdgeAttributeMask.
    if (doc) doc_all_parts_update_and_notify(doc, part_mask, 0, 0, 0, 0);
}

}  // namespace

// Each of these nine toggles flips only its own bit through the gated plain rule.
void view_toggle_selection_highlight(WindowHandle v, int r) {
    flip(v, kRenderHighlight, r);
}
void view_toggle_points(WindowHandle v, int r) {
    flip(v, kRenderPoints, r);
}
void view_toggle_solid(WindowHandle v, int r) {
    flip(v, kRenderSolid, r);
}
void view_toggle_hidden_edges(WindowHandle v, int r) {
    flip(v, kRenderHiddenEdges, r);
}
void view_toggle_shadow_plane(WindowHandle v, int r) {
    flip(v, kRenderShadowPlane, r);
}
void view_toggle_antialiasing(WindowHandle v, int r) {
    flip(v, kRenderAntialias, r);
}
void view_toggle_grid(WindowHandle v, int r) {
    flip(v, kRenderGrid, r);
}
void view_toggle_small_axes(WindowHandle v, int r) {
    flip(v, kRenderSmallAxes, r);
}
void view_toggle_checkerboard_grid(WindowHandle v, int r) {
    flip(v, kRenderCheckerboard, r);
}

// The flag word comes from the main frame, but the redraw message goes to the window passed in.
void view_toggle_objects(WindowHandle view, int r) {
    std::uint32_t* f = gated_frame_word();
    if (!f) return;
    *f ^= kRenderObjects;
    redraw(view, r);
}

// With edges off, the bit is set whatever the shaded bit is. With edges and shaded both on, edges
// go off. With edges on and shaded off, nothing changes but the view is still redrawn.
void view_toggle_edges(WindowHandle view, int r) {
    std::uint32_t* f = gated_frame_word();
    if (!f) return;
    // A model is never drawn with neither edges nor shaded faces.
    if (!(*f & kRenderEdges))
        *f |= kRenderEdges;
    else if (*f & kRenderShaded)
        *f &= ~kRenderEdges;
    redraw(view, r);
}

void view_toggle_shaded(WindowHandle view, int r) {
    std::uint32_t* f = gated_window_word(view);
    if (!f) return;
    // If the word has shaded set and edges clear, shaded is cleared and edges is set, so the rule
    // in view_toggle_edges still holds.
    if (*f & kRenderShaded)
        *f = (*f & ~kRenderShaded) | kRenderEdges;
    else
        *f |= kRenderShaded;
    redraw(view, r);
}

void view_toggle_all_axes(WindowHandle view, int r) {
    std::uint32_t* f = gated_window_word(view);
    if (!f) return;
    // The small axes bit follows the all axes bit here, while view_toggle_small_axes flips only
    // its own bit.
    if (*f & kRenderAllAxes)
        *f &= ~(kRenderAllAxes | kRenderSmallAxes);
    else
        *f |= kRenderAllAxes | kRenderSmallAxes;
    redraw(view, r);
}

void view_toggle_reference_points(Document* doc, WindowHandle view, int r) {
    std::uint32_t* f = gated_window_word(view);
    if (!f) return;
    *f ^= kRenderRefPoints;
    // With no Document the flag still flips, but no parts are announced.
    if (doc) {
        IntList parts{};
        // Parts are numbered 1..doc_part_count, and the loop collects them in descending order.
        // The list starts zeroed and is freed after the announcement.
        for (int p = doc_part_count(*doc); p >= 1; --p)
            if (doc_part_ref_point_count(*doc, p) > 0) array_int_append(p, &parts);
        announce_parts(doc, &parts);
        array_free(&parts);
    }
    redraw(view, r);
}

void view_toggle_hatching(Document* doc, WindowHandle view, int r) {
    std::uint32_t* f = gated_window_word(view);
    if (!f) return;
    *f ^= kRenderHatching;
    // The parts are announced after the flip, so their rebuilt hatch data sees the new flag.
    announce_all_parts(doc, 0);
    redraw(view, r);
}

void view_toggle_hatching_islands(Document* doc, WindowHandle view, int r) {
    std::uint32_t* f = gated_window_word(view);
    if (!f) return;
    *f ^= kRenderHatchIslands;
    announce_all_parts(doc, 0);
    redraw(view, r);
}

// Materials may be switched while any command runs: no gate.
void view_toggle_materials(Document* doc, WindowHandle view, int r) {
    // The word is fetched without the gate, unlike every other toggle here.
    std::uint32_t* f = window_word(view);
    if (!f) return;
    // The material links are cleared whether materials are being switched on or off. With no
    // Document nothing is cleared.
    if (doc) ogl2_clear_element_materials(doc);
    if (*f & kRenderMaterials)
        *f &= ~kRenderMaterials;
    else
        *f |= kRenderMaterials | kRenderShaded;
    redraw(view, r);
}

// ---- Document switches ---------------------------------------------------------------------

namespace {

// Change mask of the edge attributes: everything a part draws of them.
constexpr uint32_t kEdgeAttributeMask = 10239;

// A switch holds 0 or 1, and 1 - sw swaps the two.
void flip(int& sw) {
    sw = 1 - sw;
}

// Each step depends on the one before it: the flip, then the parts rebuild their edge data, then
// every view of the Document redraws, then the command states are refreshed so their checks show
// the new value.
void edge_attribute_switch(Document* doc, int& sw) {
    flip(sw);
    announce_all_parts(doc, kEdgeAttributeMask);
    view_redraw_all(doc);
    input_refresh_command_ui();
}

// The ShownNumbers member is picked by pointer, so all nine show commands share this body. It only
// sets the switch to 1, and a null Document does nothing.
void show(Document* doc, int ShownNumbers::*sw) {
    if (!doc) return;
    doc->shown_numbers.*sw = 1;
    view_redraw_all(doc);
}

}  // namespace

void view_toggle_axes_rgb(Document* doc) {
    if (!doc) return;
    flip(doc->settings.AchsenFarbig);
    view_redraw_all(doc);
}

void view_toggle_extended_axis_labels(Document* doc) {
    if (!doc) return;
    flip(doc->settings.achslabel_continuous);
    view_redraw_all(doc);
}

void view_toggle_dimensions(Document* doc) {
    if (!doc) return;
    flip(doc->dimension_switch);
    view_redraw_all(doc);
    // Of the three commands above, only dimensions refreshes the command states, so its check mark
    // follows the switch.
    input_refresh_command_ui();
}

void view_toggle_section_symbols(Document* doc) {
    if (!doc) return;
    flip(doc->display.section_symbols);
    // The switch flips even when there is nothing to redraw, so the state is already right once
    // sections are added.
    if (section_count(doc, -1) > 0) view_redraw_all(doc);
}

void view_toggle_symbols(Document* doc) {
    if (!doc) return;
    flip(doc->display.symbols);
    if (annot_symbol_count(doc, -1) > 0) view_redraw_all(doc);
}

void view_toggle_router_path(Document* doc) {
    // A null Document does nothing, and the switch is passed by reference into the Document
    // itself.
    if (doc) edge_attribute_switch(doc, doc->edge_router_switch);
}

void view_toggle_edge_banding(Document* doc) {
    if (doc) edge_attribute_switch(doc, doc->edge_banding_switch);
}

void view_toggle_text_below_flat(Document* doc) {
    if (!doc) return;
    flip(doc->settings.ansicht_text_unten_zeichnen);
    view_redraw_all(doc);
}

void view_toggle_text_on_flat(Document* doc) {
    if (!doc) return;
    flip(doc->settings.text_zu_label_zeichnen);
    view_redraw_all(doc);
}

void view_show_point_numbers(Document* doc) {
    show(doc, &ShownNumbers::point);
}
void view_show_edge_numbers(Document* doc) {
    show(doc, &ShownNumbers::edge);
}
void view_show_face_numbers(Document* doc) {
    show(doc, &ShownNumbers::face);
}
void view_show_part_numbers(Document* doc) {
    show(doc, &ShownNumbers::part);
}
void view_show_group_numbers(Document* doc) {
    show(doc, &ShownNumbers::group);
}
void view_show_part_names(Document* doc) {
    show(doc, &ShownNumbers::part_name);
}
void view_show_curve_point_numbers(Document* doc) {
    show(doc, &ShownNumbers::curve_point);
}
void view_show_position_numbers(Document* doc) {
    show(doc, &ShownNumbers::position);
}
void view_show_group_boxes(Document* doc) {
    show(doc, &ShownNumbers::group_box);
}
