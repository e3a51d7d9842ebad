// How the C-style code reaches the main frame and its 3D view: the frame
// itself and its windows, the three main-window modes and their switch, the
// title and the abort flag, the view's flag word, pane cameras and types,
// cursor feedback beside the mouse, pick records from events, and the axis
// question. Declared here for the floors above the command core; the frame
// lives in shell/, which defines them. Everything degrades to 0, null or
// nothing without a frame or a view. Prefix ui2_. UI thread only.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/window_message.h"

struct Document;
struct InputEvent;
struct PickContext;
struct PointInputSettings;
struct ViewCamera;
class QWidget;
class Ui2MainFrame;

// ---- the frame ---------------------------------------------------------------------------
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

// ---- a stand-in for the frame (tests) -----------------------------------------------------
// While one is installed the access functions below take its windows and
// mode in place of the main frame's, and a mode switch is recorded in it.
struct Ui2FrameLink {
    WindowHandle proj_view = nullptr;
    WindowHandle plot_view = nullptr;
    WindowHandle list_window = nullptr;
    int mode = 1;
    int show_calls = 0;  // ShowMainView calls that changed the mode
};
void ui2_set_frame_link(Ui2FrameLink* link);  // null: the real frame again

// Runs the command-UI pass when a frame (or its stand-in) exists.
void ui2_refresh_main_frame_command_ui();

// ---- modes -----------------------------------------------------------------------------
void ui2_switch_main_view(Document* doc, int mode, int index);

// ---- the plot view ---------------------------------------------------------------------------
// The main frame's plot view window (the target of its private messages), or null.
WindowHandle ui2_plot_view_window();

// ---- the 3D view ---------------------------------------------------------------------------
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
// A view and pane pair as the views bind them.
struct Ui2ViewPane {
    WindowHandle view;
    int pane;
};
int ui2_bind_active_view(Ui2ViewPane* record);

// ---- cursor feedback -----------------------------------------------------------------------
// The cursor feedback mode (0 off, 1 on); negative only reads. The previous mode.
int ui2_cursor_feedback_mode(int mode);
// op -1 copies the text into text (size bytes, cut at a whole character);
// op 0 clears it; op 1 switches the feedback on and stores text; any other
// positive op only redraws. 0, or -1 for a null text where one is needed.
int ui2_cursor_feedback_text(int op, char* text, size_t size);
// The stored text (the views draw it).
const char* ui2_cursor_feedback_current();

// ---- pick records ----------------------------------------------------------------------------
void ui2_event_modifier_flags(const InputEvent* event, PickContext* pick);
// The pick record of an event or of a view point; the settings (may be
// null) give the working depth.
void ui2_pick_from_event(Document* doc, const InputEvent* event, PickContext* pick,
                         const PointInputSettings* settings);
void ui2_pick_from_view_point(Document* doc, WindowHandle view, int pane, int camera_type, double x,
                              double y, PickContext* pick, const PointInputSettings* settings);

// ---- keys and questions ------------------------------------------------------------------------
int ui2_app_command_event(int command);
// 1..3 for X, Y, Z; 0 for cancel. A default above 3 asks with X.
int ui2_ask_axis(const char* title, int default_axis);
