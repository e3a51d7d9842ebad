// The view registry and the redraw of all views (see view_registry.h).
#include "views/view_registry.h"

#include <algorithm>
#include <new>
#include <vector>

#include "app/services_used.h"
#include "model/document.h"
#include "model/services_used.h"
#include "ogl2/camera_setup.h"
#include "views/services_used.h"
#include "views/view_messages.h"
#include "views/view_services.h"

namespace {

// Starts without an array; the first registration reserves 16 handles and
// growth doubles the room.
std::vector<WindowHandle> g_views;

constexpr std::size_t kFirstCapacity = 16;

}  // namespace

int view_register_window(WindowHandle window) {
    try {
        if (g_views.size() == g_views.capacity())
            g_views.reserve(g_views.empty() ? kFirstCapacity : g_views.capacity() * 2);
        g_views.push_back(window);
    } catch (const std::bad_alloc&) {
        return -1;
    }
    return 0;
}

void view_unregister_window(WindowHandle window) {
    g_views.erase(std::remove(g_views.begin(), g_views.end(), window), g_views.end());
    if (g_views.empty()) view_registry_free();
}

void view_registry_free() {
    std::vector<WindowHandle>().swap(g_views);
}

int view_registry_count() {
    return static_cast<int>(g_views.size());
}

WindowHandle view_registry_window(int index) {
    return index >= 0 && index < view_registry_count() ? g_views[static_cast<std::size_t>(index)]
                                                       : nullptr;
}

int view_registry_capacity() {
    return static_cast<int>(g_views.capacity());
}

intptr_t view_redraw_all(Document* doc) {
    // A model of bare points is shown with its points, unless the auxiliary
    // lines or the curve are what it is drawn for.
    if (doc && doc->points.count > 0 && doc->edges.count == 0 &&
        doc->display.auxiliary_lines == 0 && doc->curves_shown == 0 && ui2_view_points(-1, 0) == 0)
        ui2_view_points(1, 0);
    intptr_t result = 0;
    // A window may unregister while it handles the message: walk a copy.
    const std::vector<WindowHandle> views = g_views;
    for (WindowHandle w : views)
        result = platform_send_message(w, kViewMsgRedraw, kViewAllPanes, 0);
    return result;
}

void view_update_all() {
    const std::vector<WindowHandle> views = g_views;
    for (WindowHandle w : views) view_update_window(w);
}

void view_refresh_cameras(Document* doc) {
    WindowHandle view = ui2_active_view_window();
    if (!view) return;
    if (platform_send_message(view, kViewMsgIsFourPane, 0, 0)) {
        ui2_view_four_pane_layout(doc);
        return;
    }
    // A negative type keeps its camera; the others are fitted to the new model.
    const ViewCamera* camera = view_msg_get_camera(view, 0);
    if (camera && camera->type >= 1) ui2_set_view_type(doc, camera->type, 0);
}

int view_refresh_after_change(Document* doc, int flag) {
    pick_clear_selection_sets(doc);
    if (doc) doc->abort_flag = 0;
    ui2_abort_flag(0);
    section_regenerate_if_enabled(doc, 0, flag);
    input_refresh_command_ui();
    view_redraw_all(doc);
    return 0;
}
