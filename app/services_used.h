// What the command core uses from the subsystems above it, grouped by the
// floor that defines each. The program's shell defines the most: how the
// C-style code reaches the main frame and its 3D view (the frame itself and
// its windows, the three main-window modes and their switch, the title and
// the abort flag, the view's flag word, pane cameras and types, cursor
// feedback beside the mouse, pick records from events, the axis question),
// the display switches of that view (value -1 reads; another value toggles
// the bit when it differs; each answers the bit afterwards, 0 without frame,
// view or flag word) with the view commands, and the command dispatcher.
// Everything degrades to 0, null or nothing without a frame or a view. UI
// thread only.
#pragma once

#include <cstdint>
#include <cstddef>
#include "platform/window_message.h"

struct CommandArgs;
struct Document;
struct InputEvent;
struct IntList;
struct PickContext;
struct PickState;
struct PointInputSettings;
class QWidget;
struct SnapResult;
class Ui2MainFrame;
class Ui2SemiModalDialog;
struct ViewCamera;
struct ViewTransform;

// A stand-in for the main frame (tests): while one is installed
// (ui2_set_frame_link) the frame access functions take its windows and mode
// in place of the main frame's, and a mode switch is recorded in it.
struct Ui2FrameLink {
    WindowHandle proj_view = nullptr;
    WindowHandle plot_view = nullptr;
    WindowHandle list_window = nullptr;
    int mode = 1;
    int show_calls = 0;  // ShowMainView calls that changed the mode
};

// A view and pane pair as the views bind them.
struct Ui2ViewPane {
    WindowHandle view;
    int pane;
};

// ---- the renderer (ogl2/) -----------------------------------------------------------------------
// The length of the camera window's diagonal.
double ogl2_camera_window_diagonal(const ViewTransform* vt);

// ---- 3D views (views/) --------------------------------------------------------------------------
void view_plot_page_extents(Document* doc, void* plot_view);
// Makes every registered view window paint at once.
void view_update_all();
// Redraws every registered view window, all panes.
intptr_t view_redraw_all(Document* doc);
// The marker drawn at the mouse changed: the view redraws that pane.
void view_marker_changed(void* view, int pane);
// The overlay frame of point input, set up from the 3D view's camera.
void view_overlay_set_corner(Document* doc);
// The drag frame over the views: its rectangle (x, y, width, height) with
// its options and pen switched on; switched off.
void view_drag_frame_set(double x, double y, double width, double height, int keep_pen,
                         int no_handles, int solid_outline, int mid_edge_mode, int rotation_handle,
                         int anchor_corner, int pen);
void view_drag_frame_off(Document* doc);
// The plot view's record (null when there is none), and a pointer position
// mapped through it into sheet coordinates.
void* view_msg_get_plot_view(Document* doc);
void view_map_normalised_point(void* plot_view, double x, double y, double* sx, double* sy);
// Pans a pane while a drag holds the pointer outside it (x, y: fractions of
// the pane; dt: seconds since the previous poll); 0 when the point is inside
// the pane or the pan is not allowed.
int view_edge_pan(void* view, int pane, double x, double y, double dt);
// A screen point (logical pixels) as the 0..1 point of a pane of a bound
// view (y upwards), whatever kind of window the view is; 1 when mapped.
int view_map_global_point(void* view, int pane, int global_x, int global_y, double* x, double* y);

// ---- interactive input (input/) -----------------------------------------------------------------
// The working depth of point-input settings; 0 for null.
double snap_depth(const PointInputSettings* settings);
// Object snap for the picked point of the pick record, and its feedback text.
void snap_find(Document* doc, PickContext* pick, SnapResult* result, PointInputSettings* settings,
               PickState* state);
void snap_show_feedback(Document* doc, PickContext* pick, SnapResult* result,
                        PointInputSettings* settings, int flags);
// The menu title text and the selection prompt (the input module's
// buffers); setting the menu title text.
const char* input_edit_default();
const char* input_selection_prompt();
void input_set_edit_default(const char* text);
// How the last point input ended, for the confirmation prompt; -1 only reads.
int input_confirm_kind(int kind);
// Frees the pick record's list of picked objects.
void pick_free_context_list(PickContext* pick);
// Parses up to n comma-separated lengths of a typed line into out[0..n-1]:
// 0 on success, 1 on failure (out untouched). Empty and missing fields are 0
// with empty_is_zero 1, else they repeat the value before; a non-zero
// commit puts the line into the input history.
int input_parse_values(Document* doc, const char* text, double* out, int n, int empty_is_zero,
                       int commit);

// ---- plot layout (plot/) ------------------------------------------------------------------------
// Shows the plot view in the main window on sheet `sheet` (1..count), or
// else on the current sheet.
void plot_open_sheet_view(Document* doc, int show, int sheet);
int plot_is_plot_command(int number);
int plot_sheet_of_active_view(Document* doc);
int plot_current_sheet(Document* doc, int index);
int plot_show_sheet(Document* doc, int n);
// The id of sheet index (0..count); 0 out of range.
int plot_sheet_id(const Document& doc, int index);

// ---- parts lists (partslist/) -------------------------------------------------------------------
// The parts-list view command: the main window shows the parts list (a
// Document without lists gets the default lists first). The menu-restore
// setting, set to 0.
int pl_show_parts_list_view(Document* doc);
// The id of list n; 0 for a bad n.
int pl_list_id(const Document& doc, int n);
int pl_show_list(QWidget* window, int list_id);

// ---- dialogs (dialogs/) -------------------------------------------------------------------------
// The three-button question: buttons with the texts of the three ids and
// Cancel, the default (1..3) preselected; 1..3, or 0 for cancel.
int dlg_three_button_question(const char* title, int default_button, const int text_ids[3]);
// The Yes / No / "Yes, all" / Cancel question with the message: 1, 7, 42 or 2.
int dlg_yes_no_all_question(const char* message);
// The message of a string id with a "Don't show this message again!" box:
// 1 OK, 2 cancelled; *dont_show gets the box's state (0 or 1) either way.
int dlg_message_dont_show_again(int text_id, int* dont_show);
// A new About dialog with its owner (the caller runs and deletes it).
Ui2SemiModalDialog* dlg_create_about_dialog(QWidget* owner);

// ---- the program's shell (shell/) ---------------------------------------------------------------
// Posts the quit event; the main loop ends when it takes it.
void ui2_post_quit(int exit_code);
// The numbered text-menu table: searches menus 1..69 in order for the
// command; 1 with the first menu and item that hold it, else 0.
int ui2_find_menu_item(int command, int* menu, int* item);
// The kind of an item of the menu table (0 outside it).
int ui2_menu_item_kind(int menu, int item);
// The current menu (-1 only reads) and the command of item `item` of menu
// `menu` (0 when there is none).
int ui2_current_menu(int menu);
int ui2_menu_item_command(int menu, int item);

// The frame:
Ui2MainFrame* ui2_main_frame();
// The main frame as the parent of dialogs and windows; null without a frame.
QWidget* ui2_main_window();
WindowHandle ui2_proj_view_hwnd(Ui2MainFrame* frame);
QWidget* ui2_plot_view_hwnd(Ui2MainFrame* frame);
QWidget* ui2_parts_list_window(Ui2MainFrame* frame);
int ui2_main_view_mode(Ui2MainFrame* frame);
// The frame's prompt line (a read-only label that shows the prompt texts);
// null without a frame.
WindowHandle ui2_prompt_window();
// The frame's command-input edit (a line edit beside the prompt line);
// null without a frame.
void* ui2_prompt_edit_window();
void ui2_refresh_command_ui(Ui2MainFrame* frame);
int ui2_is_model_mode();
int ui2_is_plot_mode();
int ui2_is_list_mode();
// The frame's title: the file name, " - " when there is one, "KAVRO Viewer".
void ui2_update_main_title(Document* doc);
// -1 queries; any other value is stored. Answers the (new) value.
int ui2_abort_flag(int value);
// The input contexts are all gone (called by the input-context stack).
void ui2_frame_input_contexts_done();

// A stand-in for the frame (tests):
void ui2_set_frame_link(Ui2FrameLink* link);  // null: the real frame again
// Runs the command-UI pass when a frame (or its stand-in) exists.
void ui2_refresh_main_frame_command_ui();

// Modes:
void ui2_switch_main_view(Document* doc, int mode, int index);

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
// The cursor feedback mode (0 off, 1 on); negative only reads. The previous mode.
int ui2_cursor_feedback_mode(int mode);
// op -1 copies the text into text (size bytes, cut at a whole character);
// op 0 clears it; op 1 switches the feedback on and stores text; any other
// positive op only redraws. 0, or -1 for a null text where one is needed.
int ui2_cursor_feedback_text(int op, char* text, size_t size);
// The stored text (the views draw it).
const char* ui2_cursor_feedback_current();

// Pick records:
void ui2_event_modifier_flags(const InputEvent* event, PickContext* pick);
// The pick record of an event or of a view point; the settings (may be
// null) give the working depth.
void ui2_pick_from_event(Document* doc, const InputEvent* event, PickContext* pick,
                         const PointInputSettings* settings);
void ui2_pick_from_view_point(Document* doc, WindowHandle view, int pane, int camera_type, double x,
                              double y, PickContext* pick, const PointInputSettings* settings);

// Keys and questions:
int ui2_app_command_event(int command);
// 1..3 for X, Y, Z; 0 for cancel. A default above 3 asks with X.
int ui2_ask_axis(const char* title, int default_axis);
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

// The dispatcher: runs command id (the executor hands every command to it);
// consumes the reference of args.
int ui2_dispatch_command(Document* doc, int id, CommandArgs* args);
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
