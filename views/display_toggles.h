// The display-flag toggles of a 3D view window and the Document's display
// switches of annotations.
//
// A flag toggle flips its bit of the view's flag word (asked with
// kViewMsgDisplayFlags; the edges and objects toggles take the word of the
// main frame's 3D view) by its rule and, when asked to, redraws every pane
// of that window. Each first asks the command gate for a view command; only
// the materials toggle runs whatever the gate says. A view that answers no
// flag word is left alone.
//
// The Document switches are ints of its display-switch block (1 shown); their
// commands flip them, or switch them on, and redraw every view. Prefix view_.
#pragma once

#include "ogl2/render_pass_args.h"
#include "platform/window_message.h"

struct Document;

void view_toggle_objects(WindowHandle view, int redraw);
void view_toggle_selection_highlight(WindowHandle view, int redraw);
// Edges go off only while shaded is on.
void view_toggle_edges(WindowHandle view, int redraw);
void view_toggle_points(WindowHandle view, int redraw);
// Then every part with reference points is updated and announced.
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
// Then every part is updated and announced (its hatch data changes).
void view_toggle_hatching(Document* doc, WindowHandle view, int redraw);
void view_toggle_hatching_islands(Document* doc, WindowHandle view, int redraw);
void view_toggle_small_axes(WindowHandle view, int redraw);
// No gate. The parts' material links are dropped first, so the next frame
// assigns them again; materials on also switch shaded on, off clears only
// the materials bit.
void view_toggle_materials(Document* doc, WindowHandle view, int redraw);
void view_toggle_checkerboard_grid(WindowHandle view, int redraw);

// ---- Document switches ----------------------------------------------------------------

// Commands 40842, 40851 and 40466 (the dimensions also refresh the command states).
void view_toggle_axes_rgb(Document* doc);
void view_toggle_extended_axis_labels(Document* doc);
void view_toggle_dimensions(Document* doc);
// 40462 and 40468 redraw only when there are sections or symbol objects to show.
void view_toggle_section_symbols(Document* doc);
void view_toggle_symbols(Document* doc);
// 41790 and 40537: the parts' edge attributes are drawn anew (every part is
// updated and announced), then the views and the command states follow.
void view_toggle_router_path(Document* doc);
void view_toggle_edge_banding(Document* doc);
// 40538 and 41567: the texts of parts laid flat.
void view_toggle_text_below_flat(Document* doc);
void view_toggle_text_on_flat(Document* doc);

// Numbers and names: set the switch to 1 (never off) and redraw every view.
// They stay until the shell resets the display state before the next
// general command.
void view_show_point_numbers(Document* doc);
void view_show_edge_numbers(Document* doc);
void view_show_face_numbers(Document* doc);
void view_show_part_numbers(Document* doc);
void view_show_group_numbers(Document* doc);
void view_show_part_names(Document* doc);
void view_show_curve_point_numbers(Document* doc);
void view_show_position_numbers(Document* doc);
void view_show_group_boxes(Document* doc);
