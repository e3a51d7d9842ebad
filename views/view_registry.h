// The view windows that exist, so that any module can redraw or update all
// of them at once; the refresh of the 3D view's cameras after the document
// changed, and the common refresh after a change of the model. The
// registration order is kept. UI thread only. Prefix view_.
#pragma once

#include "platform/window_message.h"

struct Document;

// Adds a window (the GL views register once created). 0, -1 when the list
// cannot grow.
int view_register_window(WindowHandle window);
// Removes every entry of the window; the list is freed when none remains.
void view_unregister_window(WindowHandle window);
// Frees the list (program exit).
void view_registry_free();
// The registered windows, in registration order, and the room reserved
// (0 while the list does not exist).
int view_registry_count();
WindowHandle view_registry_window(int index);
int view_registry_capacity();

// (In views/view_services.h: view_redraw_all, view_update_all,
// view_refresh_cameras, view_select_by_type, view_refresh_after_change.)
