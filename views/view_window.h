// The two base classes of every window that shows OpenGL drawing.
//
// Ogl2RenderingContext is a QWindow of surface type OpenGL with its own
// QOpenGLContext, made multisampled where the driver offers it and sharing
// its GPU objects with the renderer's shared context (ogl2/shared_context.h).
// Create() makes the context: -3 while the shared context does not exist.
// When the native window exists before Create() (a window container made
// it), the context is made for the format the window was made with.
// Handlers that make the window's context current make the shared one
// current again before they return.
//
// Ogl2DisplayBase adds the mouse: it maps a pixel to a view (pane) and to a
// 0..1 point of that view (x to the right, y upwards), hands presses,
// releases, drags, moves and wheel turns to the input contexts of the shell
// first, and gives what they leave to its virtual operations, which the
// concrete windows (3D view, plot view, ray-trace image) override. Buttons
// are numbered 1 left, 2 middle, 4 right here; the shell's events number
// them 1 left, 2 right, 4 middle, and the conversion happens only in the
// calls that post presses, releases and drags. Pixel maths is in device
// pixels.
//
// Each window class has one handler over the private messages
// (views/view_messages.h): OnViewMessage; numbers it does not know answer 0.
#pragma once

#include "platform/gl_headers.h"

#include <QPoint>
#include <QWindow>

#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "ogl2/camera_setup.h"
#include "ogl2/offscreen.h"
#include "platform/window_message.h"

class QMouseEvent;
class QOpenGLContext;
class QWheelEvent;

// A view's pixel rectangle is the renderer's pane rectangle.
using ViewRect = ViewPaneRect;

// The samples every view window asks for.
inline constexpr int kViewMultisampleCount = 4;

// One pixel-format attempt: samples (0 none), depth and stencil bits.
struct ViewFormatAttempt {
    int samples;
    int depth;
    int stencil;
};
// The outcome of the format choice: the index of the accepted attempt (-1
// none), the samples of the context made with it, and whether the target is
// multisampled (more than one sample).
struct ViewFormatChoice {
    int attempt;
    int samples;
    bool multisampled;
};
// Tries the attempts for a sample count in order until `try_format` makes a
// context: it answers that context's sample count, or -1 when none could be
// made with the attempt. `tried` (optional) receives every attempt made.
ViewFormatChoice view_choose_format(int samples,
                                    const std::function<int(const ViewFormatAttempt&)>& try_format,
                                    std::vector<ViewFormatAttempt>* tried);
// The attempts for a sample count, in order; answers their number (at most 8).
int view_format_attempts(int samples, ViewFormatAttempt out[8]);

// The 0..1 point of a client pixel in a view's rectangle (y upwards; client
// y counts downwards from the top). Both 0 for a null rectangle.
void PixelToViewPoint(int x, int y, int client_height, const ViewRect* rect, double* vx,
                      double* vy);
// A screen point (logical pixels, as the pointer reports it) as the 0..1
// point of a pane of a bound view (x to the right, y upwards): through the
// pane's rectangle for a view window, through the whole window for any other
// widget or QWindow. Points outside give values below 0 or above 1. 1 when
// mapped; 0 for a handle of neither kind, a pane the view does not have or
// a window without size.
int view_map_global_point(WindowHandle view, int pane, int global_x, int global_y, double* x,
                          double* y);
// The wheel amount of a delta (120 a notch): sign × min(|delta|, 120) / 120.
double view_wheel_amount(int delta);
// Whether a pointer moved (dx, dy) from the press, `elapsed` ms after it,
// has left the click area: beyond min(|drag distance|, 20) px in x or y and
// more than 100 ms after the press.
bool view_left_click_area(int dx, int dy, unsigned elapsed, int drag_distance);

class Ogl2RenderingContext : public QWindow {
public:
    explicit Ogl2RenderingContext(QWindow* parent = nullptr);
    ~Ogl2RenderingContext() override;
    Ogl2RenderingContext(const Ogl2RenderingContext&) = delete;
    Ogl2RenderingContext& operator=(const Ogl2RenderingContext&) = delete;

    // Creates the native window and its context: 0; -3 without the shared
    // context, -1 when no context could be made.
    int Create();
    // Makes the window's context current unless it is. 0.
    int MakeCurrent();
    // Swaps the buffers: 0; -1 without a context; -2 when the window cannot
    // be swapped now (not exposed); it then stays invalid, and the expose
    // that shows it paints it again.
    int SwapBuffers();
    // Requests a paint.
    void Invalidate();

    virtual int GetMultisampleCount() const { return kViewMultisampleCount; }

    // The window as a message target.
    WindowHandle msg_handle() { return static_cast<QObject*>(this); }
    QOpenGLContext* gl_context() const { return context_.get(); }
    RenderTargetState* render_target_state() { return &target_state_; }
    int client_width() const { return client_width_; }
    int client_height() const { return client_height_; }

protected:
    bool event(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void exposeEvent(QExposeEvent* event) override;

    // The window's private messages; the base knows none (0).
    virtual intptr_t OnViewMessage(unsigned message, uintptr_t wparam, intptr_t lparam);
    // Paint (update request or expose); the window's context is not made current.
    virtual void OnPaint() {}

private:
    void destroy_context();

    std::unique_ptr<QOpenGLContext> context_;
    RenderTargetState target_state_{};
    int client_width_ = 0;
    int client_height_ = 0;
    bool update_pending_ = false;
};

class Ogl2DisplayBase : public Ogl2RenderingContext {
public:
    explicit Ogl2DisplayBase(QWindow* parent = nullptr);
    ~Ogl2DisplayBase() override;

    // The window and view index of a client pixel (device pixels).
    virtual std::pair<WindowHandle, int> HitTestView(int x, int y) = 0;
    // The rectangle of a view, or null.
    virtual ViewRect* GetViewRect(int view_index) = 0;
    // A drag that no input context took; non-zero when the window ran it.
    virtual int OnViewDrag(WindowHandle window, int view_index, int button, int modifiers, double x,
                           double y);
    // After a mouse move: repaint when an overlay needs it.
    virtual void RedrawIfNeeded(int view_index);
    // A wheel turn (amount -1..1); non-zero when handled.
    virtual int OnViewWheel(WindowHandle window, int view_index, double x, double y, double amount);
    // The double-click action; non-zero when the window took the click.
    virtual int OnViewClick(WindowHandle window, int view_index, int modifiers, double x, double y);
    // The window's context menu at a client point (device pixels).
    virtual void OnContextMenu(QPoint client_point);

    // The button held down (1 left, 2 middle, 4 right; 0 none).
    int pressed_button() const { return pressed_button_; }

protected:
    bool event(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    intptr_t OnViewMessage(unsigned message, uintptr_t wparam, intptr_t lparam) override;

private:
    // The device-pixel position of a mouse event.
    QPoint device_point(const QPointF& logical) const;
    // Hit test and capture test of a pixel: the capture state (0..3) with
    // the window and the view, rewritten to the bound pane for state 3.
    int hit_and_capture(QPoint pixel, WindowHandle* window, int* view);
    void view_point(QPoint pixel, int view_index, double* x, double* y);
    void capture_mouse();
    void release_capture();
    void press(QMouseEvent* event, int button);
    void release(QMouseEvent* event, int button);

    int pressed_button_ = 0;
    WindowHandle press_window_ = nullptr;
    int press_view_ = 0;
    int press_x_ = 0;
    int press_y_ = 0;
    int press_modifiers_ = 0;
    unsigned press_time_ = 0;
    unsigned last_click_time_ = 0;
    bool have_click_ = false;  // a plain click happened (its time is valid)
    bool releasing_ = false;   // our own release of the grab is not a capture loss
    bool grabbed_ = false;     // the window holds the mouse
    // Where the last mouse move was, in device pixels, and its view.
    QPoint last_move_{-1, -1};
    int last_move_view_ = -3;
};
