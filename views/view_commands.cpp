// View commands of the 3D view (see view_commands.h).
#include "views/view_commands.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "app/command_exec.h"
#include "app/services_used.h"
#include "foundation/call_journal.h"
#include "model/document.h"
#include "ogl2/camera_setup.h"
#include "views/services_used.h"
#include "views/view_camera.h"
#include "views/view_messages.h"
#include "views/view_services.h"

namespace {

constexpr int kLayoutOnePane = 1;
constexpr int kLayoutFourPanes = 2;
constexpr int kViewCommandClass = 4;

bool gate_allows() { return (ui2_command_gate(kViewCommandClass, 0, nullptr) & 0xFF) != 0; }

bool four_panes_shown(WindowHandle view) {
    return platform_send_message(view, kViewMsgIsFourPane, 0, 0) != 0;
}

ViewCamera default_camera(int type) {
    ViewCamera c;
    std::memset(&c, 0, sizeof c);
    ogl2_camera_record_init(&c);
    c.type = type;
    return c;
}

bool is_standard(int type) { return type != 0 && type >= -3 && type <= 3; }

// The pixel rectangles of panes 1..4: they follow pane 0's in the view.
const ViewPaneRect* four_pane_rects(WindowHandle view) {
    const ViewPaneRect* rects = view_msg_get_view_rect(view, 0);
    return rects ? rects + 1 : nullptr;
}

// A change that the view took: it goes into the history and every pane is
// drawn again.
int after_change(WindowHandle view, intptr_t result) {
    if (result == 1) {
        view_msg_push_history(view);
        platform_send_message(view, kViewMsgRedraw, kViewAllPanes, 0);
    }
    return static_cast<int>(result);
}

int set_layout(WindowHandle view, int layout, const ViewCamera* cameras) {
    return after_change(view, platform_send_message(view, kViewMsgSetLayout,
                                                    static_cast<uintptr_t>(layout),
                                                    reinterpret_cast<intptr_t>(cameras)));
}

// The four cameras shown now, or null when four panes are not shown.
bool current_four(WindowHandle view, ViewCamera out[4]) {
    if (!four_panes_shown(view)) return false;
    for (int i = 0; i < 4; ++i) {
        const ViewCamera* c = view_msg_get_camera(view, i + 1);
        if (!c) return false;
        out[i] = *c;
    }
    return true;
}

void align(WindowHandle view, ViewCamera cameras[4]) {
    if (const ViewPaneRect* rects = four_pane_rects(view)) view_align_four_cameras(cameras, rects);
}

}  // namespace

// ---- layouts and pane cameras ------------------------------------------------------------

int view_set_view_type(Document* doc, WindowHandle view, int type, int flag) {
    if (type == 0 || !gate_allows()) return -1;
    ViewCamera camera = default_camera(type);
    if (!four_panes_shown(view)) {
        if (const ViewCamera* current = view_msg_get_camera(view, 0)) camera = *current;
    }
    camera.type = type;
    view_camera_complete(doc, &camera, flag);
    return set_layout(view, kLayoutOnePane, &camera);
}

int view_set_one_pane_camera(WindowHandle view, const ViewCamera* camera) {
    if (!gate_allows()) return -1;
    return set_layout(view, kLayoutOnePane, camera);
}

int view_set_four_pane_layout(Document* doc, WindowHandle view, int side_type, int fourth_type) {
    if (!gate_allows()) return -1;
    const int types[4] = {1, 2, side_type, fourth_type};
    ViewCamera cameras[4];
    const bool shown = current_four(view, cameras);
    for (int i = 0; i < 4; ++i) {
        if (!shown) cameras[i] = default_camera(types[i]);
        cameras[i].type = types[i];
        view_camera_complete(doc, &cameras[i], 0);
    }
    align(view, cameras);
    return set_layout(view, kLayoutFourPanes, cameras);
}

int view_set_four_pane_type(Document* doc, WindowHandle view, int pane, int type) {
    ViewCamera cameras[4];
    if (pane < 1 || pane > 4 || !current_four(view, cameras)) return -1;
    ViewCamera& c = cameras[pane - 1];
    c.type = type;
    view_camera_complete(doc, &c, 0);
    return set_layout(view, kLayoutFourPanes, cameras);
}

int view_reset_four_cameras(Document* doc, WindowHandle view) {
    if (!four_panes_shown(view)) return -1;
    const int defaults[4] = {1, 2, 3, 5};
    ViewCamera cameras[4];
    for (int i = 0; i < 4; ++i) {
        const ViewCamera* c = view_msg_get_camera(view, i + 1);
        cameras[i] = default_camera(c ? c->type : defaults[i]);
        view_camera_complete(doc, &cameras[i], 0);
    }
    align(view, cameras);
    return set_layout(view, kLayoutFourPanes, cameras);
}

int view_set_pane_type(Document* doc, WindowHandle view, int pane, int type) {
    if (!gate_allows()) return 0;
    const ViewCamera* current = view_msg_get_camera(view, pane);
    if (!current) return -1;
    ViewCamera camera = *current;
    camera.type = type;
    view_camera_complete(doc, &camera, 0);
    const intptr_t r = view_msg_set_pane_camera(view, pane, &camera);
    if (r == 1) {
        view_msg_push_history(view);
        view_msg_redraw(view, pane, 1);
    }
    return static_cast<int>(r);
}

int view_set_four_pane_window(WindowHandle view, int pane, const double window[4]) {
    ViewCamera cameras[4];
    if (pane < 1 || pane > 4 || !current_four(view, cameras)) return -1;
    ViewCamera& c = cameras[pane - 1];
    c.x0 = window[0];
    c.x1 = window[1];
    c.y0 = window[2];
    c.y1 = window[3];
    return set_layout(view, kLayoutFourPanes, cameras);
}

int view_set_single_pane_window(WindowHandle view, int type, const double window[4]) {
    const ViewCamera* current = view_msg_get_camera(view, 0);
    if (!current) return -1;
    ViewCamera c = *current;
    c.type = type;
    c.x0 = window[0];
    c.x1 = window[1];
    c.y0 = window[2];
    c.y1 = window[3];
    return set_layout(view, kLayoutOnePane, &c);
}

void view_align_four_cameras(ViewCamera cameras[4], const ViewPaneRect rects[4]) {
    // Rows (1 and 4 below, 2 and 3 above) share their vertical extent,
    // columns (1 and 2 left, 4 and 3 right) their horizontal one.
    auto share = [](double* a0, double* a1, double* b0, double* b1) {
        const double lo = std::min(*a0, *b0), hi = std::max(*a1, *b1);
        *a0 = *b0 = lo;
        *a1 = *b1 = hi;
    };
    const int rows[2][2] = {{0, 3}, {1, 2}};
    for (const auto& r : rows) {
        ViewCamera& a = cameras[r[0]];
        ViewCamera& b = cameras[r[1]];
        if (is_standard(a.type) && is_standard(b.type)) share(&a.y0, &a.y1, &b.y0, &b.y1);
    }
    const int columns[2][2] = {{0, 1}, {3, 2}};
    for (const auto& c : columns) {
        ViewCamera& a = cameras[c[0]];
        ViewCamera& b = cameras[c[1]];
        if (is_standard(a.type) && is_standard(b.type) && (a.type > 0) == (b.type > 0))
            share(&a.x0, &a.x1, &b.x0, &b.x1);
    }
    // A pane without a pixel has no scale of its own.
    auto counts = [&](int i) {
        return cameras[i].type != kCameraPerspective && rects[i].width >= 1 &&
               rects[i].height >= 1;
    };
    double e = 0;
    for (int i = 0; i < 4; ++i) {
        if (!counts(i)) continue;
        const ViewCamera& c = cameras[i];
        e = std::max({e, (c.x1 - c.x0) / rects[i].width, (c.y1 - c.y0) / rects[i].height});
    }
    if (!(e > 0)) return;
    for (int i = 0; i < 4; ++i) {
        if (!counts(i)) continue;
        ViewCamera& c = cameras[i];
        const double cx = (c.x0 + c.x1) / 2, cy = (c.y0 + c.y1) / 2;
        const double hw = rects[i].width * e / 2, hh = rects[i].height * e / 2;
        c.x0 = cx - hw;
        c.x1 = cx + hw;
        c.y0 = cy - hh;
        c.y1 = cy + hh;
        c.flags = kCameraFitInside;
    }
}

// ---- commands ------------------------------------------------------------------------------

int view_command_for_type(int type) {
    switch (type) {
    case 1: return 1011;
    case 2: return 1012;
    case 3: return 1013;
    case 4:
    case 7: return 1014;
    case 5: return 1015;
    case 6: return 1016;
    case -1: return 43155;
    case -2: return 43156;
    case -3: return 43157;
    default: return 0;
    }
}

// ---- grid and axis helpers ----------------------------------------------------------------

double view_nice_step(double x) {
    // A log of 0 would give a step of 0, which tick loops never leave.
    if (!(x > 0)) return 1;
    return std::pow(10.0, std::floor(std::log10(15 * x)) - 1);
}

double view_range_fraction(double a, double b) { return (b - a) * 0.005; }

// The plot view lays out no page yet.
void view_plot_page_extents(Document*, void*) { call_journal_note("view_plot_page_extents"); }
