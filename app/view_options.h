// The display flags of the main frame's 3D view as the shell sees them: the
// start flags from the fourteen options, one switch per flag bit (value -1
// reads; another value toggles the bit when it differs; each answers the
// bit afterwards, 0 without frame, view or flag word), and the view
// commands of the dispatcher. Declared here for the floors below the shell,
// which defines them. Prefix ui2_. UI thread only.
#pragma once

#include <cstdint>

struct Document;

// 0x1 (objects) plus the bit of every start option that is on.
uint32_t ui2_view_start_flags();

int ui2_view_objects(int value, int redraw);
int ui2_view_selection_highlight(int value, int redraw);
int ui2_view_edges(int value, int redraw);
int ui2_view_points(int value, int redraw);
int ui2_view_reference_points(Document* doc, int value, int redraw);
int ui2_view_solid(int value, int redraw);
int ui2_view_hidden_edges(int value, int redraw);
int ui2_view_shaded(int value, int redraw);
int ui2_view_all_axes(int value, int redraw);
int ui2_view_antialiasing(int value, int redraw);
int ui2_view_grid(int value, int redraw);
int ui2_view_hatching(Document* doc, int value, int redraw);
int ui2_view_hatching_islands(Document* doc, int value, int redraw);
int ui2_view_small_axes(int value, int redraw);
int ui2_view_materials(Document* doc, int value, int redraw);
int ui2_view_checkerboard_grid(int value, int redraw);

// ---- view commands (each does nothing without the 3D view) ----
int ui2_set_view_type(Document* doc, int type, int flag);
int ui2_view_four_pane_layout(Document* doc);
int ui2_view_single_pane(Document* doc, int type, int flag);
int ui2_view_set_four_pane_window(int pane, const double window[4]);
int ui2_view_set_single_pane_window(int pane, const double window[4]);
void ui2_cmd_previous_view();
void ui2_cmd_next_view();
void ui2_cmd_objects();
void ui2_cmd_points(Document* doc);
int ui2_cmd_reference_points(Document* doc);
void ui2_cmd_edges();
void ui2_cmd_shaded();
void ui2_cmd_solid();
void ui2_cmd_shadow_plane();
void ui2_cmd_hidden_edges();
void ui2_cmd_hatching(Document* doc);
void ui2_cmd_hatching_islands(Document* doc);
void ui2_cmd_materials(Document* doc);
void ui2_cmd_all_axes();
void ui2_cmd_antialiasing();
void ui2_cmd_small_axes();
void ui2_toggle_grid();
