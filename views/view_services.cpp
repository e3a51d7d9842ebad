// The views' services to the lower layers: the drawing scale of the model
// or of a plot viewport, the marker list, and requests that no window
// answers yet.
#include "views/view_services.h"

#include "app/command_exec.h"
#include "app/services_used.h"
#include "model/document.h"
#include "model/layers.h"
#include "model/part_kinds.h"
#include "model/scales_images.h"
#include "projectfile/services_used.h"
#include "model/services_used.h"
#include "views/services_used.h"
#include "views/view_commands.h"
#include "views/view_messages.h"

#include <cstdlib>
#include <new>
#include <vector>

double view_drawing_scale(const Document& doc, int sheet, int viewport) {
    if (sheet == 0) return doc_drawing_scale(doc);
    return plot_viewport_scale(doc, sheet, viewport);
}

int view_is_standard_type(int type) {
    return type > -4 && type < 4 ? 1 : 0;
}

int view_element_is_visible_part(const Document& doc, int n) {
    if (n < 1 || n > doc.parts.count) return 0;
    if (!doc_part_is_visible(doc, n, 0, 0)) return 0;
    if (doc_part_is_bore_holes_or_footprint(doc, n)) return 0;
    if (doc_part_workshop_flags_2_or_8(doc, n)) return 0;
    return doc_part_is_kind33_or_flag8(doc, n) ? 0 : 1;
}

// The mouse mark of the view under the mouse (or the bound view) changed
// kind: that pane shows it anew (the plot view's index redraws it whole).
void view_marker_changed(void* view, int pane) {
    view_msg_redraw(view, pane, 1);
}
void view_overlay_set_corner(Document*) {}
// The main frame's plot view (the record form of the point mapping is in
// plot_navigation.cpp).
void* view_msg_get_plot_view(Document*) {
    return view_msg_get_plot_view(ui2_plot_view_window(), kViewIndexPlot);
}
namespace {
int g_selected_view_type = 0;
}

// The type is remembered and its view command runs as the user's would.
void view_select_by_type(Document* doc, int type) {
    g_selected_view_type = type;
    const int id = view_command_for_type(type);
    if (id != 0) ui2_execute_command(doc, id, nullptr);
}

int view_selected_type(int value) {
    if (value != -1) g_selected_view_type = value;
    return g_selected_view_type;
}

void view_overlay_position_numbers(const Document& doc) {
    (void)doc;
}
