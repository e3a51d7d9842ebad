// The view window base classes (see view_window.h).
#include "views/view_window.h"

#include <QExposeEvent>
#include <QFocusEvent>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QResizeEvent>
#include <QStyleHints>
#include <QSurfaceFormat>
#include <QWheelEvent>
#include <QWidget>

#include <algorithm>
#include <cstdlib>

#include "app/input_context.h"
#include "app/services_used.h"
#include "model/document.h"
#include "ogl2/glsl_programs.h"
#include "ogl2/shared_context.h"
#include "platform/window_handle.h"
#include "platform/window_message_qt.h"
#include "views/view_messages.h"
#include "views/view_services.h"

namespace {

// The shell numbers buttons 1 left, 2 right, 4 middle.
int shell_button(int button) {
    switch (button) {
        case 2:
            return 4;
        case 4:
            return 2;
        default:
            return button;
    }
}

int modifier_bits(Qt::KeyboardModifiers m) {
    return ((m & Qt::ControlModifier) ? 1 : 0) | ((m & Qt::ShiftModifier) ? 2 : 0) |
           ((m & Qt::AltModifier) ? 4 : 0);
}

int view_button(Qt::MouseButton b) {
    switch (b) {
        case Qt::LeftButton:
            return 1;
        case Qt::MiddleButton:
            return 2;
        case Qt::RightButton:
            return 4;
        default:
            return 0;
    }
}

unsigned event_time(const QInputEvent* e) {
    return static_cast<unsigned>(e->timestamp());
}

constexpr int kMaxClickArea = 20;     // pixels
constexpr unsigned kClickTime = 100;  // ms a press stays a click

// The surface format of one pixel-format attempt.
QSurfaceFormat attempt_format(const ViewFormatAttempt& a) {
    QSurfaceFormat f = ogl2_context_format();
    f.setSamples(a.samples);
    f.setDepthBufferSize(a.depth);
    f.setStencilBufferSize(a.stencil);
    return f;
}

}  // namespace

// =============================================================================
// Pure helpers
// =============================================================================

int view_format_attempts(int samples, ViewFormatAttempt out[8]) {
    int n = 0;
    int s = samples;
    // Halve the samples until a multisampled format is found; below 3
    // samples the next step is none.
    while (s > 0 && n < 6) {
        out[n++] = {s, 24, 8};
        s = s < 3 ? 0 : s / 2;
    }
    out[n++] = {0, 24, 8};
    out[n++] = {0, 16, 0};  // the classic fallback without stencil
    return n;
}

ViewFormatChoice view_choose_format(int samples,
                                    const std::function<int(const ViewFormatAttempt&)>& try_format,
                                    std::vector<ViewFormatAttempt>* tried) {
    ViewFormatAttempt attempts[8];
    const int n = view_format_attempts(samples, attempts);
    for (int i = 0; i < n; ++i) {
        if (tried) tried->push_back(attempts[i]);
        const int got = try_format(attempts[i]);
        if (got >= 0) return {i, got, got > 1};
    }
    return {-1, 0, false};
}

void PixelToViewPoint(int x, int y, int client_height, const ViewRect* rect, double* vx,
                      double* vy) {
    double px = 0, py = 0;
    if (rect && rect->width != 0 && rect->height != 0) {
        px = (x + 0.5 - rect->x) / rect->width;
        py = (client_height - y - 1 + 0.5 - rect->y) / rect->height;
    }
    if (vx) *vx = px;
    if (vy) *vy = py;
}

int view_map_global_point(WindowHandle view, int pane, int global_x, int global_y, double* x,
                          double* y) {
    int px = 0, py = 0, width = 0, height = 0;
    if (!platform_window_map_global(view, global_x, global_y, &px, &py, &width, &height)) return 0;
    const ViewRect whole{0, 0, width, height, static_cast<double>(width) / height};
    const ViewRect* rect = &whole;
    if (auto* display = dynamic_cast<Ogl2DisplayBase*>(platform_window_object(view))) {
        rect = display->GetViewRect(pane);
        if (!rect || rect->width <= 0 || rect->height <= 0) return 0;
    }
    PixelToViewPoint(px, py, height, rect, x, y);
    return 1;
}

double view_wheel_amount(int delta) {
    const int magnitude = std::min(std::abs(delta), 120);
    return (delta < 0 ? -magnitude : magnitude) / 120.0;
}

bool view_left_click_area(int dx, int dy, unsigned elapsed, int drag_distance) {
    const int limit = std::min(std::abs(drag_distance), kMaxClickArea);
    return (std::abs(dx) > limit || std::abs(dy) > limit) && elapsed > kClickTime;
}

// =============================================================================
// Ogl2RenderingContext
// =============================================================================

Ogl2RenderingContext::Ogl2RenderingContext(QWindow* parent) : QWindow(parent) {
    setSurfaceType(QSurface::OpenGLSurface);
    // The native window takes its pixel format when it is made, and a window
    // container or winId() may make it before Create(): from the start it
    // asks for the format of the first attempt, which Create() then finds.
    ViewFormatAttempt attempts[8];
    view_format_attempts(kViewMultisampleCount, attempts);
    setFormat(attempt_format(attempts[0]));
    setCursor(Qt::ArrowCursor);
    platform_window_track(msg_handle());
}

Ogl2RenderingContext::~Ogl2RenderingContext() {
    destroy_context();
}

int Ogl2RenderingContext::Create() {
    Ogl2DummyContext* shared = ogl2_shared_context();
    if (shared == nullptr || shared->context() == nullptr) return -3;

    // A native window that exists already keeps the pixel format it was made
    // with: the context is made for that one format, since a context of
    // another format draws into buffers the window never shows.
    const bool native = handle() != nullptr;
    bool native_tried = false;
    std::unique_ptr<QOpenGLContext> made;
    QSurfaceFormat chosen;
    const ViewFormatChoice choice = view_choose_format(
        GetMultisampleCount(),
        [&](const ViewFormatAttempt& a) {
            if (native && native_tried) return -1;
            native_tried = true;
            const QSurfaceFormat f = native ? requestedFormat() : attempt_format(a);
            auto context = std::make_unique<QOpenGLContext>();
            context->setFormat(f);
            context->setShareContext(shared->context());
            if (!context->create() || !shared->ShareLists(context.get())) return -1;
            const int samples = context->format().samples();
            made = std::move(context);
            chosen = f;
            return samples < 0 ? 0 : samples;
        },
        nullptr);
    if (choice.attempt < 0 || !made) return -1;

    if (!native) {
        setFormat(chosen);
        create();
    }
    context_ = std::move(made);
    target_state_ = RenderTargetState{};
    if (choice.multisampled) target_state_.flags |= kWindowMultisampled;

    if (context_->makeCurrent(this)) {
        ogl2_select_line_path(&theDocument);
        glDrawBuffer(GL_BACK);
    }
    ogl2_make_shared_context_current();
    return 0;
}

int Ogl2RenderingContext::MakeCurrent() {
    if (context_ && QOpenGLContext::currentContext() != context_.get()) context_->makeCurrent(this);
    return 0;
}

int Ogl2RenderingContext::SwapBuffers() {
    if (!context_) return -1;
    update_pending_ = false;
    if (!isExposed()) {
        // Left invalid: the expose that shows the window paints it. Asking
        // for an update now would repaint a hidden window without end.
        update_pending_ = true;
        return -2;
    }
    context_->swapBuffers(this);
    return 0;
}

void Ogl2RenderingContext::Invalidate() {
    update_pending_ = true;
    requestUpdate();
}

void Ogl2RenderingContext::destroy_context() {
    if (!context_) return;
    MakeCurrent();
    ogl2_delete_programs();
    if (QOpenGLContext::currentContext() == context_.get()) context_->doneCurrent();
    context_.reset();
    ogl2_make_shared_context_current();
}

intptr_t Ogl2RenderingContext::OnViewMessage(unsigned, uintptr_t, intptr_t) {
    return 0;
}

bool Ogl2RenderingContext::event(QEvent* e) {
    if (e->type() == PlatformMessageEvent::event_type()) {
        auto* m = static_cast<PlatformMessageEvent*>(e);
        m->result = OnViewMessage(m->message, m->wparam, m->lparam);
        return true;
    }
    if (e->type() == QEvent::UpdateRequest) {
        // Also sent synchronously by view_update_window: paint only when
        // something asked for it.
        if (update_pending_) {
            update_pending_ = false;
            OnPaint();
        }
        return true;
    }
    // Qt's own context-menu events are not used: a right release opens it.
    if (e->type() == QEvent::ContextMenu) return true;
    return QWindow::event(e);
}

void Ogl2RenderingContext::resizeEvent(QResizeEvent* e) {
    QWindow::resizeEvent(e);
    const qreal ratio = devicePixelRatio();
    client_width_ = static_cast<int>(e->size().width() * ratio);
    client_height_ = static_cast<int>(e->size().height() * ratio);
}

void Ogl2RenderingContext::exposeEvent(QExposeEvent* e) {
    QWindow::exposeEvent(e);
    if (isExposed()) {
        update_pending_ = false;
        OnPaint();
    }
}

// =============================================================================
// Ogl2DisplayBase
// =============================================================================

Ogl2DisplayBase::Ogl2DisplayBase(QWindow* parent) : Ogl2RenderingContext(parent) {
    // A view never keeps the keyboard focus.
    setFlag(Qt::WindowDoesNotAcceptFocus, true);
}

Ogl2DisplayBase::~Ogl2DisplayBase() {
    void* self = msg_handle();
    void* mouse_view = nullptr;
    InputContext* current = ui2_current_input_context();
    // ui2_mouse_view answers the bound view while a drag is bound.
    if (!(current && current->drag_kind != 0)) ui2_mouse_view(&mouse_view);
    if (mouse_view == self) ui2_forget_mouse_view();
    if (ui2_mouse_capture_window() == self) ui2_set_mouse_capture_window(nullptr);
    // Loops that still point at this window end: the current one when it is
    // bound here, and every older one with a drag bound here.
    for (InputContext* c = current; c; c = c->previous) {
        if (c->drag_kind != 0 && c->bound_view == self) ui2_post_cancel_event_to(c, 8192, 0);
    }
}

int Ogl2DisplayBase::OnViewDrag(WindowHandle, int, int, int, double, double) {
    return 0;
}
void Ogl2DisplayBase::RedrawIfNeeded(int) {}
int Ogl2DisplayBase::OnViewWheel(WindowHandle, int, double, double, double) {
    return 0;
}
int Ogl2DisplayBase::OnViewClick(WindowHandle, int, int, double, double) {
    return 0;
}
void Ogl2DisplayBase::OnContextMenu(QPoint) {}

intptr_t Ogl2DisplayBase::OnViewMessage(unsigned message, uintptr_t wparam, intptr_t lparam) {
    switch (message) {
        case kViewMsgTakesMouse:
            return 1;
        case kViewMsgViewRect:
            return reinterpret_cast<intptr_t>(GetViewRect(static_cast<int>(wparam)));
        default:
            return Ogl2RenderingContext::OnViewMessage(message, wparam, lparam);
    }
}

QPoint Ogl2DisplayBase::device_point(const QPointF& logical) const {
    const qreal ratio = devicePixelRatio();
    return QPoint(static_cast<int>(logical.x() * ratio), static_cast<int>(logical.y() * ratio));
}

int Ogl2DisplayBase::hit_and_capture(QPoint pixel, WindowHandle* window, int* view) {
    auto [w, v] = HitTestView(pixel.x(), pixel.y());
    const int state = ui2_input_capture_state(w, &v);
    *window = w;
    *view = v;
    // A view that the running input does not own takes no mouse input.
    if (state == 0) {
        setCursor(Qt::ForbiddenCursor);
    } else {
        setCursor(Qt::ArrowCursor);
        if (state == 3)
            ui2_apply_cursor(1);
        else
            ui2_reapply_cursor();
    }
    return state;
}

void Ogl2DisplayBase::view_point(QPoint pixel, int view_index, double* x, double* y) {
    const int height = client_height() > 0 ? client_height()
                                           : static_cast<int>(this->height() * devicePixelRatio());
    PixelToViewPoint(pixel.x(), pixel.y(), height, GetViewRect(view_index), x, y);
}

void Ogl2DisplayBase::capture_mouse() {
    setMouseGrabEnabled(true);
    grabbed_ = true;
    ui2_set_mouse_capture_window(msg_handle());
}

void Ogl2DisplayBase::release_capture() {
    releasing_ = true;
    setMouseGrabEnabled(false);
    releasing_ = false;
    grabbed_ = false;
    if (ui2_mouse_capture_window() == msg_handle()) ui2_set_mouse_capture_window(nullptr);
}

void Ogl2DisplayBase::mousePressEvent(QMouseEvent* e) {
    const int button = view_button(e->button());
    if (button != 0) press(e, button);
    e->accept();
}

void Ogl2DisplayBase::press(QMouseEvent* e, int button) {
    // The running input context's own window (a semi-modal dialog) stays on
    // top without being activated.
    if (QGuiApplication::focusWindow() != nullptr) {
        if (QWidget* w = platform_window_widget(ui2_input_context_window())) w->raise();
    }
    const QPoint pixel = device_point(e->position());
    WindowHandle window = nullptr;
    int view = -2;
    const int state = hit_and_capture(pixel, &window, &view);
    if (button == 1 ? state != 1 : state == 0) return;
    if (view < 0 || pressed_button_ != 0) return;

    const int modifiers = modifier_bits(e->modifiers());
    const unsigned time = event_time(e);
    pressed_button_ = button;
    press_window_ = window;
    press_view_ = view;
    press_x_ = pixel.x();
    press_y_ = pixel.y();
    press_modifiers_ = modifiers;
    press_time_ = time;
    capture_mouse();

    double x = 0, y = 0;
    view_point(pixel, view, &x, &y);
    const int taken =
        ui2_post_button_down(window, view, x, y, shell_button(button), modifiers, time);
    if (button != 1 || taken) return;
    // The window's click action is a double click: a press soon after a
    // plain click.
    const auto interval =
        static_cast<unsigned>(QGuiApplication::styleHints()->mouseDoubleClickInterval());
    if (have_click_ && time - last_click_time_ < interval) {
        if (OnViewClick(window, view, modifiers, x, y)) {
            pressed_button_ = 0;
            release_capture();
        }
    }
}

void Ogl2DisplayBase::mouseMoveEvent(QMouseEvent* e) {
    e->accept();
    const QPoint pixel = device_point(e->position());
    WindowHandle window = nullptr;
    int view = -2;
    const int state = hit_and_capture(pixel, &window, &view);
    if (state == 0 || view < 0) return;
    if (QGuiApplication::focusWindow() != nullptr) ui2_mouse_tracking(1);
    // The window system repeats the pointer's position, after an expose or
    // a repaint among others. Such a move changes nothing that follows the
    // mouse, and repainting for it would bring about the next one without
    // end; what does change without a move (the cursor feedback) asks for
    // its own repaint.
    const bool moved = pixel != last_move_ || view != last_move_view_;
    last_move_ = pixel;
    last_move_view_ = view;

    const int modifiers = modifier_bits(e->modifiers());
    const unsigned time = event_time(e);
    double x = 0, y = 0;
    view_point(pixel, view, &x, &y);
    if (ui2_bound_drag_kind() != 0) {
        // Outside its pane a bound drag pans the pane.
        view_edge_pan(window, view, x, y, ui2_seconds_since_last_poll());
        ui2_post_drag_move(window, view, x, y, modifiers, time);
    } else if (pressed_button_ != 0) {
        const int drag = QGuiApplication::styleHints()->startDragDistance();
        if (!view_left_click_area(pixel.x() - press_x_, pixel.y() - press_y_, time - press_time_,
                                  drag)) {
            ui2_post_mouse_move(window, view, x, y, modifiers, time);
        } else {
            double px = 0, py = 0;
            view_point(QPoint(press_x_, press_y_), press_view_, &px, &py);
            if (!ui2_post_drag_event(press_window_, press_view_, px, py,
                                     shell_button(pressed_button_), press_modifiers_,
                                     press_time_) &&
                !OnViewDrag(press_window_, press_view_, pressed_button_, press_modifiers_, px, py))
                ui2_post_mouse_move(window, view, x, y, modifiers, time);
        }
    } else {
        ui2_post_mouse_move(window, view, x, y, modifiers, time);
    }
    if (moved) RedrawIfNeeded(view);
}

void Ogl2DisplayBase::mouseReleaseEvent(QMouseEvent* e) {
    const int button = view_button(e->button());
    if (button != 0) release(e, button);
    e->accept();
}

void Ogl2DisplayBase::release(QMouseEvent* e, int button) {
    if (button != pressed_button_) return;
    pressed_button_ = 0;
    const QPoint pixel = device_point(e->position());
    WindowHandle window = nullptr;
    int view = -2;
    const int state = hit_and_capture(pixel, &window, &view);
    const bool usable = state != 0 && view >= 0;
    const int modifiers = modifier_bits(e->modifiers());
    const unsigned time = event_time(e);
    double x = 0, y = 0;
    view_point(pixel, view, &x, &y);
    // A release is posted for the press window and view.
    double rx = 0, ry = 0;
    view_point(pixel, press_view_, &rx, &ry);
    const int bound = ui2_bound_drag_kind();

    switch (button) {
        case 1:
            if (bound == 1) {
                release_capture();
                if (usable) ui2_end_view_drag(window, view, x, y, 1, modifiers, time);
            } else if (bound == 0) {
                release_capture();
                if (usable && !ui2_post_button_up(press_window_, press_view_, rx, ry,
                                                  shell_button(1), press_modifiers_, time)) {
                    last_click_time_ = press_time_;
                    have_click_ = true;
                }
            }
            break;
        case 2:
            release_capture();
            if (bound != 0) {
                if (usable) ui2_end_view_drag(window, view, x, y, 2, modifiers, time);
            } else if (usable && !ui2_post_button_up(press_window_, press_view_, rx, ry,
                                                     shell_button(2), press_modifiers_, time)) {
                // A middle click confirms the running input.
                ui2_post_accept_event(1, modifiers);
            }
            break;
        case 4: {
            release_capture();
            if (bound == 4) {
                if (usable) ui2_end_view_drag(window, view, x, y, 4, modifiers, time);
                break;
            }
            if (bound != 0) {
                ui2_post_cancel_event(256, modifiers);
                break;
            }
            if (!usable) break;
            const bool ctrl = (press_modifiers_ & 1) != 0;
            if (!ctrl && ui2_post_button_up(press_window_, press_view_, rx, ry, shell_button(4),
                                            press_modifiers_, time))
                break;
            if (ui2_current_input_context() == nullptr || ctrl)
                OnContextMenu(pixel);
            else
                ui2_post_cancel_event(256, modifiers);
            break;
        }
        default:
            break;
    }
}

void Ogl2DisplayBase::wheelEvent(QWheelEvent* e) {
    e->accept();
    if (pressed_button_ != 0 || ui2_bound_drag_kind() == 2) return;
    const QPoint pixel = device_point(e->position());
    WindowHandle window = nullptr;
    int view = -2;
    if (hit_and_capture(pixel, &window, &view) == 0 || view < 0) return;
    double x = 0, y = 0;
    view_point(pixel, view, &x, &y);
    OnViewWheel(window, view, x, y, view_wheel_amount(e->angleDelta().y()));
}

void Ogl2DisplayBase::focusInEvent(QFocusEvent* e) {
    QWindow::focusInEvent(e);
    // The keyboard belongs to the main frame.
    if (QWidget* frame = ui2_main_window()) frame->setFocus(Qt::OtherFocusReason);
}

bool Ogl2DisplayBase::event(QEvent* e) {
    switch (e->type()) {
        case QEvent::Leave:
            // The window system reports a leave when the grab starts or ends;
            // while the mouse is held the window keeps it.
            if (grabbed_) return true;
            pressed_button_ = 0;
            ui2_forget_mouse_view();
            // The cursor overlays go.
            platform_send_message(msg_handle(), kViewMsgRedraw, kViewAllPanes, 0);
            return true;
        case QEvent::UngrabMouse:
            // Another window took the mouse.
            if (!releasing_) {
                pressed_button_ = 0;
                grabbed_ = false;
            }
            if (ui2_mouse_capture_window() == msg_handle()) ui2_set_mouse_capture_window(nullptr);
            break;
        default:
            break;
    }
    return Ogl2RenderingContext::event(e);
}
