// The view message wrappers (see view_messages.h).
#include "views/view_messages.h"
#include "platform/window_handle.h"

#include <QCoreApplication>
#include <QEvent>
#include <QObject>

namespace {

// Panes are compared unsigned, so a negative pane counts as above 4.
bool pane_out_of_range(int pane) {
    // Panes 0 through 4 pass (the single pane and the four-pane layout). Example: -1 becomes
    // 0xFFFFFFFF and is refused.
    return static_cast<unsigned>(pane) > 4u;
}

// Reads the window's integer answer as a pointer, so an answer of 0 gives null.
template <typename T>
T* send_for_pointer(WindowHandle window, unsigned message, uintptr_t wparam, intptr_t lparam = 0) {
    return reinterpret_cast<T*>(platform_send_message(window, message, wparam, lparam));
}

}  // namespace

// The window is not used. Indices 0 through 0x3FFFFFFF, including those above 4, give 1;
// 0x40000000 and above give 2.
int view_index_kind(WindowHandle /*window*/, int view_index) {
    if (view_index < 0) return 0;
    return view_index < kViewIndexPlot ? 1 : 2;
}

intptr_t view_msg_redraw(WindowHandle window, int view_index, int force) {
    if (window == nullptr) return 0;
    uintptr_t mask = 0;
    if (force != 0) {
        // Example: index 3 gives mask 8. Both -1 (0xFFFFFFFF) and the plot index 0x40000000 exceed
        // the limit and give every pane. The % 32 keeps the shift inside the word, so index 33
        // gives bit 1.
        const auto index = static_cast<unsigned>(view_index);
        mask = index > 0x3FFFFFFFu ? kViewAllPanes : (uintptr_t{1} << (index % 32));
    }
    return platform_send_message(window, kViewMsgRedraw, mask, 0);
}

// A refused pane returns 0 without sending, and the point is left unchanged.
intptr_t view_msg_screen_to_pane(WindowHandle window, int pane, double* point) {
    if (pane_out_of_range(pane)) return 0;
    return platform_send_message(window, kViewMsgScreenToPane, static_cast<uintptr_t>(pane),
                                 reinterpret_cast<intptr_t>(point));
}

void view_update_window(WindowHandle window) {
    QObject* object = platform_window_object(window);
    if (!object) return;
    // A synchronous update request paints now when the window waits for one.
    QEvent update(QEvent::UpdateRequest);
    // sendEvent delivers the event synchronously, so the stack event outlives its delivery.
    QCoreApplication::sendEvent(object, &update);
}

intptr_t view_msg_set_plot_view(WindowHandle window, const void* state) {
    return platform_send_message(window, kViewMsgSetPlotView, 0, reinterpret_cast<intptr_t>(state));
}

intptr_t view_msg_set_pane_camera(WindowHandle window, int pane, const ViewCamera* camera) {
    if (pane_out_of_range(pane)) return 0;
    return platform_send_message(window, kViewMsgSetPaneCamera, static_cast<uintptr_t>(pane),
                                 reinterpret_cast<intptr_t>(camera));
}

ViewPaneFrame* view_msg_get_pane_record(WindowHandle window, int pane) {
    if (pane_out_of_range(pane)) return nullptr;
    return send_for_pointer<ViewPaneFrame>(window, kViewMsgPaneFrame, static_cast<uintptr_t>(pane));
}

void* view_msg_get_plot_view(WindowHandle window, int view_index) {
    // Any index other than the plot view returns null without sending.
    if (view_index != kViewIndexPlot) return nullptr;
    return send_for_pointer<void>(window, kViewMsgPlotView, static_cast<uintptr_t>(view_index));
}

ViewPaneRect* view_msg_get_view_rect(WindowHandle window, int view_index) {
    // Only negative indices are refused; every other index goes to the window unchanged.
    if (view_index < 0) return nullptr;
    return send_for_pointer<ViewPaneRect>(window, kViewMsgViewRect,
                                          static_cast<uintptr_t>(view_index));
}

ViewTransform* view_msg_get_view_transform(WindowHandle window, int pane) {
    // This is the only getter that also checks for a null window before sending.
    if (window == nullptr || pane_out_of_range(pane)) return nullptr;
    return send_for_pointer<ViewTransform>(window, kViewMsgPaneTransform,
                                           static_cast<uintptr_t>(pane));
}

ViewCamera* view_msg_get_camera(WindowHandle window, int pane) {
    if (pane_out_of_range(pane)) return nullptr;
    return send_for_pointer<ViewCamera>(window, kViewMsgPaneCamera, static_cast<uintptr_t>(pane));
}

intptr_t view_msg_push_history(WindowHandle window) {
    // The window records its current view. A push within 500 ms of the last entry replaces it.
    return platform_send_message(window, kViewMsgPushHistory, 0, 0);
}
