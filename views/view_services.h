// What the views offer the model and the foundation: the drawing scale of a
// viewport, the overlay state of the running commands (overlay_state.h),
// view-type tests, the camera block's use switch, and the redraw and refresh
// requests. Qt-free. Prefix view_.
#pragma once

#include <cstdint>

#include "foundation/services_used.h"
#include "views/overlay_state.h"

struct Document;
struct ViewParams;

// The drawing scale of a viewport of a plot sheet; sheet 0 gives the
// document's scale, a sheet or viewport out of range 1.0.
double view_drawing_scale(const Document& doc, int sheet, int viewport);

// The list of parts whose point numbers are shown, emptied by the reset
// before a general command. No command of the viewer fills it yet.
void view_number_list_free();

// True for the standard view types: |type| below 4 (top, front, side, their
// reverses, and 0).
int view_is_standard_type(int type);

// 1 when part n exists, is shown, is neither bore holes (kind 41) nor a
// separated footprint (kind 42), has neither workshop flag 2 nor 8 and is
// none of the parts the display leaves out (kind 33, or workshop flags 8
// without 0xC000); else 0. The parts lists and the group tree list only
// such parts.
int view_element_is_visible_part(const Document& doc, int n);

// The camera block's use switch (kept inverted in the block): -1 only reads.
int view_camera_block_flag(ViewParams* block, int value);

// Redraw requests to every registered view (views/view_registry.h):
// WM_APP+0x04 for all panes (the last answer), and paint what is pending.
intptr_t view_redraw_all(Document* doc);
void view_update_all();
// The marker drawn at the mouse changed: the view redraws that pane.
void view_marker_changed(void* view, int pane);
// The overlay frame of point input, set up from the 3D view's camera.
void view_overlay_set_corner(Document* doc);
// The plot view's record (null when there is none), and a pointer position
// mapped through it into sheet coordinates.
void* view_msg_get_plot_view(Document* doc);
void view_map_normalised_point(void* plot_view, double x, double y, double* sx, double* sy);
// Pans a pane while a drag holds the pointer outside it (x, y: fractions of
// the pane; dt: seconds since the previous poll), the faster the further
// out; views/view_navigation.cpp. 0 when the point is inside the pane or
// the pan is not allowed.
int view_edge_pan(void* view, int pane, double x, double y, double dt);
// The 3D view's current view applied again after the document changed.
void view_refresh_cameras(Document* doc);
// Runs the view command of a stored view type (view_command_for_type,
// views/view_commands.h; nothing for another type) and remembers the type.
void view_select_by_type(Document* doc, int type);
// The view type chosen last (value -1 only reads; another value sets it).
int view_selected_type(int value);
// Takes over the source's camera block when its view angle and aspect are
// usable (views/view_params.h).
void view_params_copy_from(Document* doc, const Document& source);
void view_overlay_position_numbers(const Document& doc);
