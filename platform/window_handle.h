// The way back from a window handle (platform/window_message.h: the pointer
// of the target QObject, passed on as void*) to the Qt object behind it.
// Views are QWindows placed in containers, dialogs and bars are widgets: a
// handle is read through these functions only, never cast to a Qt type, so
// that each kind answers for itself. The pointer's screen position and its
// mapping into a window of either kind. Prefix platform_.
#pragma once

#include "platform/window_message.h"

class QObject;
class QWidget;
class QWindow;

// The handle of an object (null for null).
WindowHandle platform_window_handle(QObject* object);
// The object behind a handle; null for a null handle or a tracked window
// that has been destroyed.
QObject* platform_window_object(WindowHandle window);
// The widget behind a handle; null when the object is no widget.
QWidget* platform_window_widget(WindowHandle window);
// The QWindow behind a handle; null when the object is no QWindow.
QWindow* platform_window_qwindow(WindowHandle window);

// The pointer's position on the screen (logical pixels, as the window system
// reports it).
void platform_pointer_position(int* x, int* y);
// A screen point (logical pixels) in a window's own device pixels (x to the
// right, y downwards from its top left corner), with the window's size in
// device pixels. 1 when mapped; 0 for a handle that is neither a widget nor
// a QWindow, or a window without size (the outputs untouched).
int platform_window_map_global(WindowHandle window, int global_x, int global_y, int* x, int* y,
                               int* width, int* height);
