// What the command core uses from the subsystems above it, grouped by the
// floor that defines each. The program's shell defines the most: how the
// command core reaches the main frame (the frame itself and its windows, the
// main-window modes and their switch, the abort flag, the menus, cursor
// feedback beside the mouse, pick records from events) and the command
// dispatcher. Everything degrades to 0, null or nothing without a frame. UI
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

// The windows and mode that the frame access functions work on in place of
// the main frame's while a link is installed (ui2_set_frame_link): the seam
// through which views, commands and their tests run without a main window.
struct Ui2FrameLink {
    WindowHandle proj_view = nullptr;
    WindowHandle plot_view = nullptr;
    WindowHandle list_window = nullptr;
    int mode = 1;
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

// ---- parts lists (partslist/) -------------------------------------------------------------------
// The parts-list view command: the main window shows the parts list (a
// Document without lists gets the default lists first). The menu-restore
// setting, set to 0.
int pl_show_parts_list_view(Document* doc);

// ---- dialogs (dialogs/) -------------------------------------------------------------------------
// The Yes / No / "Yes, all" / Cancel question with the message: 1, 7, 42 or 2.
int dlg_yes_no_all_question(const char* message);
// The message of a string id with a "Don't show this message again!" box:
// 1 OK, 2 cancelled; *dont_show gets the box's state (0 or 1) either way.
int dlg_message_dont_show_again(int text_id, int* dont_show);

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
int ui2_main_view_mode(Ui2MainFrame* frame);
// The frame's command-input edit (a line edit beside the prompt line);
// null without a frame.
void* ui2_prompt_edit_window();
// -1 queries; any other value is stored. Answers the (new) value.
int ui2_abort_flag(int value);
// The input contexts are all gone (called by the input-context stack).
void ui2_frame_input_contexts_done();

// Modes:
void ui2_switch_main_view(Document* doc, int mode, int index);

// Cursor feedback:
// The cursor feedback mode (0 off, 1 on); negative only reads. The previous mode.
int ui2_cursor_feedback_mode(int mode);

// Pick records:
void ui2_event_modifier_flags(const InputEvent* event, PickContext* pick);
// The pick record of an event; the settings (may be null) give the working
// depth.
void ui2_pick_from_event(Document* doc, const InputEvent* event, PickContext* pick,
                         const PointInputSettings* settings);

// The dispatcher: runs command id (the executor hands every command to it);
// consumes the reference of args.
int ui2_dispatch_command(Document* doc, int id, CommandArgs* args);
