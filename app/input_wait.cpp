// Waiting for input: the nested loops an interactive command waits in, the
// quit that unwinds them, the mouse poll during a bound drag, the cancel poll
// of long loops and the no-focus buttons.
#include <QCoreApplication>
#include <QEventLoop>
#include <QKeyEvent>
#include <QSocketNotifier>
#include <QWidget>
#include <QWindow>

#include <memory>
#include <vector>

#include "app/input_context.h"
#include "app/services_used.h"
#include "model/services_used.h"
#include "platform/wait_timer.h"
#include "platform/window_handle.h"

namespace {

int g_wait_depth = 0;
bool g_quit_seen = false;
int g_quit_code = 0;

// After one pass of the event loop: -1 on a quit, 1 when an event became
// pending or no context is left, else 0.
int after_pass() {
    if (g_quit_seen) {
        g_quit_seen = false;
        // The waiting command sees a cancel; the quit goes on to the next
        // wait out, and finally to the main loop.
        ui2_post_cancel_event(4096, 0);
        ui2_post_quit(g_quit_code);
        return -1;
    }
    InputContext* ctx = ui2_current_input_context();
    if (!ctx) return 1;
    if (ctx->pending) {
        ctx->pending = 0;
        return 1;
    }
    // A wait-handle event does not set the pending flag.
    if (ctx->waiting && ctx->waiting->kind != 0) return 1;
    return 0;
}

struct WaitScope {
    WaitScope() { ++g_wait_depth; }
    ~WaitScope() { --g_wait_depth; }
};

int signalled_handle(const WaitHandle* handles, int count) {
    for (int i = 0; i < count; ++i)
        if (platform_wait_handle_signalled(handles[i])) return i;
    return -1;
}

}  // namespace

int ui2_input_wait_depth() {
    return g_wait_depth;
}

void ui2_quit_during_wait(int exit_code) {
    g_quit_seen = true;
    g_quit_code = exit_code;
}

int ui2_pump_pending_messages() {
    WaitScope scope;
    // The queue first: a pending flag may be left from the event the
    // previous pass delivered (a bound drag's poll writes one every pass),
    // and a pass that stopped at it would never take a click or a key.
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    return after_pass();
}

int ui2_wait_for_input_event() {
    WaitScope scope;
    for (;;) {
        if (int r = after_pass(); r != 0) return r;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
}

int ui2_wait_for_input_or_handles(const WaitHandle* handles, int count) {
    WaitScope scope;
    // A handle that becomes readable wakes the blocked loop, also when another
    // thread signals it. The notifier only wakes the loop: the check after
    // each pass decides. It switches itself off, since a signalled handle
    // stays readable and would otherwise wake the loop without end.
    std::vector<std::unique_ptr<QSocketNotifier>> notifiers;
    for (int i = 0; i < count; ++i) {
        if (handles[i] < 0) continue;
        auto n = std::make_unique<QSocketNotifier>(handles[i], QSocketNotifier::Read);
        QSocketNotifier* raw = n.get();
        QObject::connect(raw, &QSocketNotifier::activated, raw, [raw] { raw->setEnabled(false); });
        notifiers.push_back(std::move(n));
    }
    for (;;) {
        if (int r = after_pass(); r != 0) return r;
        if (int i = signalled_handle(handles, count); i >= 0) {
            ui2_post_wait_handle_event(i);
            return 1;
        }
        // None is signalled now (one may have been reset since it woke us).
        for (auto& n : notifiers) n->setEnabled(true);
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
}

int ui2_wait_input_event(InputEvent* event) {
    InputContext* ctx = ui2_current_input_context();
    if (!event) return -1;
    *event = InputEvent{};
    if (!ctx) return 0;
    // An accept or cancel that came while nobody waited is taken at once.
    if (ctx->pending && ctx->pending_event.kind != 0) {
        *event = std::move(ctx->pending_event);
        ctx->pending_event = InputEvent{};
        ctx->pending = 0;
    } else {
        view_update_all();
        ctx->waiting = event;
        const bool drag_poll = ctx->drag_kind != 0 && ui2_mouse_tracking(-1) != 0;
        const int n = static_cast<int>(ctx->handles.size());
        if (ctx->nesting != 0 || drag_poll) {
            const int r = ui2_pump_pending_messages();
            if (n > 0 && r != 1 && r != -1 && ui2_current_input_context() == ctx) {
                if (int i = signalled_handle(ctx->handles.data(), n); i >= 0)
                    ui2_post_wait_handle_event(i);
            }
            if (drag_poll && event->kind == 0 && ui2_current_input_context() == ctx)
                ui2_poll_mouse_position(ctx->bound_view, ctx->bound_pane);
        } else if (n > 0) {
            ui2_wait_for_input_or_handles(ctx->handles.data(), n);
        } else {
            ui2_wait_for_input_event();
        }
        ctx->waiting = nullptr;
    }
    ui2_abort_flag((ctx->value & 0x3F00) ? 1 : 0);
    return 0;
}

void ui2_poll_mouse_position(void* view, int pane) {
    const double dt = ui2_seconds_since_last_poll();
    double x = 0, y = 0;
    if (ui2_mouse_capture_window()) {
        ui2_mouse_view_position(&x, &y);
    } else {
        int gx = 0, gy = 0;
        platform_pointer_position(&gx, &gy);
        if (ui2_point_in_input_window(gx, gy)) return;
        if (!view_map_global_point(view, pane, gx, gy, &x, &y)) return;
    }
    view_edge_pan(view, pane, x, y, dt);
    if (x >= 0 && x <= 1 && y >= 0 && y <= 1) return;
    ui2_post_drag_move(view, pane, x, y, 0, ui2_tick_count());
    if (!ui2_mouse_capture_window()) ui2_note_mouse_view_position(nullptr, -2, x, y);
}

int ui2_poll_for_cancel() {
    InputContext ctx;
    ui2_push_input_context(1, &ctx);
    ui2_input_nesting_add(1);
    InputEvent event;
    ui2_wait_input_event(&event);
    ui2_input_nesting_add(-1);
    const bool cancelled = event.kind == kInputEventCancel;
    ui2_free_input_event(&event);
    ui2_pop_input_context();
    ui2_abort_flag(cancelled ? 1 : 0);
    return cancelled ? 1 : 0;
}

namespace {

// Takes key events meant for the main frame off their way while it is
// installed: at most `most` of them, noting an Esc among them.
class EscapeKeyFilter : public QObject {
public:
    EscapeKeyFilter(QWidget* frame, int most) : frame_(frame), most_(most) {}
    bool escape() const { return escape_; }

protected:
    bool eventFilter(QObject* watched, QEvent* e) override {
        const bool key = e->type() == QEvent::KeyPress || e->type() == QEvent::KeyRelease;
        if (!key || taken_ >= most_ || !for_frame(watched)) return false;
        ++taken_;
        if (static_cast<QKeyEvent*>(e)->key() == Qt::Key_Escape) escape_ = true;
        return true;
    }

private:
    // A widget of the frame, or a window of its own inside it (the views);
    // the frame's own window hands its keys on to a widget, so that is where
    // they are counted.
    bool for_frame(QObject* watched) const {
        if (auto* w = qobject_cast<QWidget*>(watched)) return w->window() == frame_;
        auto* window = qobject_cast<QWindow*>(watched);
        QWindow* top = frame_->windowHandle();
        if (!window || !top || window == top) return false;
        while (window->parent()) window = window->parent();
        return window == top;
    }

    QWidget* frame_;
    int most_;
    int taken_ = 0;
    bool escape_ = false;
};

}  // namespace

int ui2_poll_escape_key(int most) {
    QWidget* frame = ui2_main_window();
    QCoreApplication* app = QCoreApplication::instance();
    if (!frame || !app || most < 1) return 0;
    EscapeKeyFilter filter(frame, most);
    app->installEventFilter(&filter);
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    app->removeEventFilter(&filter);
    return filter.escape() ? 1 : 0;
}

int ui2_subclass_no_focus(void* window) {
    QWidget* w = platform_window_widget(window);
    if (!w) return -1;
    // A click on the window or its buttons never takes the keyboard focus.
    w->setAttribute(Qt::WA_ShowWithoutActivating);
    w->setFocusPolicy(Qt::NoFocus);
    for (QWidget* child : w->findChildren<QWidget*>()) child->setFocusPolicy(Qt::NoFocus);
    return 0;
}
