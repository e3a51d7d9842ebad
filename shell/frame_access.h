// The main frame and its 3D view as the shell defines them for the floors
// below it and for its own files: the frame's windows, the three main-window
// modes, the title, the view's flag word, pane cameras and types, cursor
// feedback beside the mouse, pick records from view points, the axis
// question, the display switches of the view (value -1 reads; another value
// toggles the bit when it differs; each answers the bit afterwards, 0
// without frame, view or flag word), the view commands and what the
// dispatcher clears between commands. A lower floor that calls one of these
// declares it in its own services_used.h. Everything degrades to 0, null or
// nothing without a frame or a view. UI thread only. Prefix ui2_.
#pragma once

#include <cstddef>
#include <cstdint>

#include "app/services_used.h"

// The frame's windows:
WindowHandle ui2_proj_view_hwnd(Ui2MainFrame* frame);
QWidget* ui2_plot_view_hwnd(Ui2MainFrame* frame);
QWidget* ui2_parts_list_window(Ui2MainFrame* frame);
// The frame's prompt line (a read-only label that shows the prompt texts);
// null without a frame.
WindowHandle ui2_prompt_window();
void ui2_refresh_command_ui(Ui2MainFrame* frame);
int ui2_is_model_mode();
int ui2_is_plot_mode();
int ui2_is_list_mode();
// The frame's title: the file name, " - " when there is one, "KAVRO Viewer".
void ui2_update_main_title(Document* doc);

// A stand-in for the frame (tests):
void ui2_set_frame_link(Ui2FrameLink* link);  // null: the real frame again
// Runs the command-UI pass when a frame (or its stand-in) exists.
void ui2_refresh_main_frame_command_ui();

// The plot view:
// The main frame's plot view window (the target of its private messages), or null.
WindowHandle ui2_plot_view_window();

// The 3D view:
WindowHandle ui2_active_view_window();
uint32_t* ui2_view_display_flags();
int ui2_view_is_four_pane();
ViewCamera* ui2_view_camera();
ViewCamera* ui2_view_pane_camera(int pane);
int ui2_view_pane_camera_type_msg(int pane);
void ui2_view_camera_type(int* type, int* four);
int ui2_single_view_camera_type();
int ui2_pane_camera_type(const InputEvent* event);
int ui2_four_view_uses_opposite_side();
int ui2_bind_active_view(Ui2ViewPane* record);

// Cursor feedback:
// op -1 copies the text into text (size bytes, cut at a whole character);
// op 0 clears it; op 1 switches the feedback on and stores text; any other
// positive op only redraws. 0, or -1 for a null text where one is needed.
int ui2_cursor_feedback_text(int op, char* text, size_t size);
// The stored text (the views draw it).
const char* ui2_cursor_feedback_current();

// The pick record of a view point; the settings (may be null) give the
// working depth.
void ui2_pick_from_view_point(Document* doc, WindowHandle view, int pane, int camera_type, double x,
                              double y, PickContext* pick, const PointInputSettings* settings);

// Keys and questions:
int ui2_app_command_event(int command);
// 1..3 for X, Y, Z; 0 for cancel. A default above 3 asks with X.
int ui2_ask_axis(const char* title, int default_axis);

// The display switches:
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

// View commands (each does nothing without the 3D view):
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

// What the last general command showed (numbers, markers, selection,
// prompts) and its interaction state (cursor, feedback, abort flag, snap
// helpers) cleared before and after the next general command.
void ui2_reset_display_state(Document* doc);
void ui2_reset_interaction_state(Document* doc);
// Part visibility commands on a list of parts: 45039 shows all parts, 45040
// isolates the listed ones, 45041 hides them, 45069 isolates them too; then
// the selection is cleared and the views redrawn. The two values are unused.
void ui2_part_visibility_command(Document* doc, IntList* parts, int a, int b, int id);
// Whether the 3D view shows reference points.
int ui2_reference_points_shown();
