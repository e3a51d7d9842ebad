// The views' services to the lower layers: the drawing scale of the model
// or of a plot viewport, the marker list, and requests that no window
// answers yet.
#include "views/view_services.h"

#include "app/command_exec.h"
#include "foundation/call_journal.h"
#include "model/document.h"
#include "model/layers.h"
#include "model/part_kinds.h"
#include "model/scales_images.h"
#include "projectfile/services_used.h"
#include "model/unit_change_services.h"
#include "views/services_used.h"
#include "views/view_commands.h"

#include <cstdlib>
#include <new>
#include <vector>

namespace {

struct Marker {
    int kind = 0;
    int colour = 0;
    int a = 0;
    int b = 0;
    double size = 0;
    double start[3] = {0, 0, 0};
    double end[3] = {0, 0, 0};
};

// 1-based: slot 0 holds no marker.
std::vector<Marker> g_markers(1);

Marker* newest() {
    return g_markers.size() > 1 ? &g_markers.back() : nullptr;
}

void read_point(int marker, bool start, double* x, double* y, double* z) {
    double p[3] = {0, 0, 0};
    if (marker >= 1 && static_cast<size_t>(marker) < g_markers.size()) {
        const Marker& m = g_markers[static_cast<size_t>(marker)];
        for (int i = 0; i < 3; ++i) p[i] = start ? m.start[i] : m.end[i];
    }
    if (x) *x = p[0];
    if (y) *y = p[1];
    if (z) *z = p[2];
}

}  // namespace

double view_drawing_scale(const Document& doc, int sheet, int viewport) {
    if (sheet == 0) return doc_drawing_scale(doc);
    return plot_viewport_scale(doc, sheet, viewport);
}

int view_markers_add(const Document& doc, int kind, int colour, int a, int b, double size) {
    (void)doc;
    Marker m;
    m.kind = kind;
    m.colour = colour == 0 ? kViewMarkerDefaultPen : colour;
    m.a = a;
    m.b = b;
    m.size = size;
    try {
        if (g_markers.empty()) g_markers.resize(1);
        g_markers.push_back(m);
    } catch (const std::bad_alloc&) {
        return -1;
    }
    return static_cast<int>(g_markers.size()) - 1;
}

void view_marker_set_start(double x, double y, double z) {
    if (Marker* m = newest()) {
        m->start[0] = x;
        m->start[1] = y;
        m->start[2] = z;
    }
}

void view_marker_set_end(double x, double y, double z) {
    if (Marker* m = newest()) {
        m->end[0] = x;
        m->end[1] = y;
        m->end[2] = z;
    }
}

void view_marker_start(int marker, double* x, double* y, double* z) {
    read_point(marker, true, x, y, z);
}

void view_marker_end(int marker, double* x, double* y, double* z) {
    read_point(marker, false, x, y, z);
}

int view_marker_count() {
    return g_markers.empty() ? 0 : static_cast<int>(g_markers.size()) - 1;
}

void view_markers_free() {
    std::vector<Marker>().swap(g_markers);
    g_markers.resize(1);
}

int view_markers_reset() {
    const int old = view_marker_count();
    g_markers.resize(1);
    return old;
}

void view_number_list_free() {}
void view_temp_lines_clear() {}
void view_pending_points_clear() {}
void view_temp_lines_free() {
    call_journal_note("view_temp_lines_free");
}
void view_pending_points_free() {
    call_journal_note("view_pending_points_free");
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

void view_marker_changed(void*, int) {}
void view_overlay_set_corner(Document*) {}
void view_drag_frame_set(Document*, double, double, double, double, int) {}
void view_drag_frame_off(Document*) {}
// The plot view keeps no view record yet, so plot-mode rubber bands end at
// their first plot event.
void* view_msg_get_plot_view(Document*) {
    return nullptr;
}
void view_map_normalised_point(void*, double x, double y, double* sx, double* sy) {
    if (sx) *sx = x;
    if (sy) *sy = y;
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
