// The text of a window: what SetWindowText and GetWindowText do for a
// label, an edit or a top-level window, on a window handle (the QObject).
// Prefix platform_window_. UI thread only.
#pragma once

#include "platform/window_message.h"

// Sets the UTF-8 text of the window: a label's or an edit's text, else the
// window title. 0, or -1 for a null or destroyed window or a null text.
int platform_window_set_text(WindowHandle window, const char* text);
// Copies the window's text into out (size bytes with the terminator, cut at
// a whole character): the number of bytes copied, or -1 (out is then "").
int platform_window_get_text(WindowHandle window, char* out, int size);
// Selects the whole text of an edit; 0, or -1 when the window is no edit.
int platform_window_select_all(WindowHandle window);
