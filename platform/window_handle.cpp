// Window handles over Qt (see window_handle.h).
#include "platform/window_handle.h"

#include <QCursor>
#include <QWidget>
#include <QWindow>

#include <cmath>

WindowHandle platform_window_handle(QObject* object) {
    return object;
}

QObject* platform_window_object(WindowHandle window) {
    // Handles of destroyed tracked windows fail here, so the casts below never reach a freed
    // object.
    if (!platform_window_alive(window)) return nullptr;
    return static_cast<QObject*>(window);
}

QWidget* platform_window_widget(WindowHandle window) {
    return qobject_cast<QWidget*>(platform_window_object(window));
}

QWindow* platform_window_qwindow(WindowHandle window) {
    return qobject_cast<QWindow*>(platform_window_object(window));
}

void platform_pointer_position(int* x, int* y) {
    const QPoint p = QCursor::pos();
    if (x) *x = p.x();
    if (y) *y = p.y();
}

int platform_window_map_global(WindowHandle window, int global_x, int global_y, int* x, int* y,
                               int* width, int* height) {
    QPointF local;
    QSizeF size;
    qreal ratio = 1;
    const QPointF global(global_x, global_y);
    // A QWindow is tried first, then a widget. Each reports its own global mapping, size and
    // device pixel ratio.
    if (QWindow* w = platform_window_qwindow(window)) {
        local = w->mapFromGlobal(global);
        size = w->size();
        ratio = w->devicePixelRatio();
    } else if (QWidget* w = platform_window_widget(window)) {
        local = w->mapFromGlobal(global);
        size = w->size();
        ratio = w->devicePixelRatioF();
    } else {
        return 0;
    }
    // A window of zero width or height fails before any output is written.
    if (size.width() <= 0 || size.height() <= 0) return 0;
    // Example at ratio 2: local (10.5, 3) maps to (21, 6), and a 400 by 300 window reports 800 by
    // 600. floor keeps points left of or above the window negative: local -0.25 at ratio 1 gives
    // -1, where a plain cast would give 0.
    if (x) *x = static_cast<int>(std::floor(local.x() * ratio));
    if (y) *y = static_cast<int>(std::floor(local.y() * ratio));
    // The sizes are truncated by the cast, not rounded.
    if (width) *width = static_cast<int>(size.width() * ratio);
    if (height) *height = static_cast<int>(size.height() * ratio);
    return 1;
}
