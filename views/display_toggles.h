// The display-flag toggles of a 3D view window: each flips its bit of the
// view's flag word (asked with kViewMsgDisplayFlags) by its rule and, when
// asked to, redraws every pane of that window. A view that answers no flag
// word is left alone. Qt-free. Prefix view_toggle_.
#pragma once

#include "ogl2/render_pass_args.h"
#include "platform/window_message.h"

struct Document;


void view_toggle_objects(WindowHandle view, int redraw);
void view_toggle_selection_highlight(WindowHandle view, int redraw);
// Edges go off only while shaded is on.
void view_toggle_edges(WindowHandle view, int redraw);
void view_toggle_points(WindowHandle view, int redraw);
void view_toggle_reference_points(Document* doc, WindowHandle view, int redraw);
void view_toggle_solid(WindowHandle view, int redraw);
void view_toggle_hidden_edges(WindowHandle view, int redraw);
// Shaded off turns the edges on.
void view_toggle_shaded(WindowHandle view, int redraw);
void view_toggle_shadow_plane(WindowHandle view, int redraw);
// All axes take the small axes with them, on and off.
void view_toggle_all_axes(WindowHandle view, int redraw);
void view_toggle_antialiasing(WindowHandle view, int redraw);
void view_toggle_grid(WindowHandle view, int redraw);
void view_toggle_hatching(Document* doc, WindowHandle view, int redraw);
void view_toggle_hatching_islands(Document* doc, WindowHandle view, int redraw);
void view_toggle_small_axes(WindowHandle view, int redraw);
// Materials on also switch shaded on; off clears only the materials bit.
void view_toggle_materials(Document* doc, WindowHandle view, int redraw);
void view_toggle_checkerboard_grid(WindowHandle view, int redraw);
