// The stack of input contexts: an interactive operation pushes a context,
// says which events it accepts, waits for them in a nested event loop and
// pops it again; prefix ui2_.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/wait_timer.h"

// A handle an input context can wait on beside its events: a descriptor that
// becomes readable when signalled (platform/wait_timer.h).
using WaitHandle = int;

// Event kinds the waiting caller tells apart (only the low 32 bits are used).
inline constexpr int64_t kInputEventAccept = 1;
inline constexpr int64_t kInputEventCancel = 2;
inline constexpr int64_t kInputEventTypedText = 8;
inline constexpr int64_t kInputEventAccelerator = 16;
inline constexpr int64_t kInputEventOption = 32;
inline constexpr int64_t kInputEventMouseMove = 64;
inline constexpr int64_t kInputEventPlotMouseMove = 0x100000;
inline constexpr int64_t kInputEventWaitHandle = 0x80000;
inline constexpr int64_t kInputEventText = 0x10000000;
inline constexpr int64_t kInputEventTreeKind4 = 0x20000000;
inline constexpr int64_t kInputEventTreeKind6 = 0x40000000;
inline constexpr int64_t kInputEventListCell = 0x80000000LL;

// The record a waiting caller provides and reads after the wait.
struct InputEvent {
    int64_t kind = 0;        // 0: nothing arrived
    int code = 0;            // accept or cancel code
    int modifiers = 0;       // bit 0 Ctrl, bit 1 Shift, bit 2 Alt
    int handle_index = 0;    // index of the signalled wait handle
    void* window = nullptr;  // view window of a mouse event
    int pane = -2;
    double x = 0, y = 0;  // position as fractions of the pane
    int buttons = 0;      // buttons, or the drag kind of a drag event
    unsigned time = 0;    // millisecond ticks of a mouse event
    int command = 0;      // accelerator command, or option index
    std::string typed_text;
    std::string text;
    int item_value = 0;
    std::vector<int> item_list;  // project-tree item ids
    int cell[3] = {0, 0, 0};     // parts-list cell values
};

// One key of an input context's accelerator table.
inline constexpr int kAccelVirtKey = 1;
inline constexpr int kAccelShift = 4;
inline constexpr int kAccelControl = 8;
inline constexpr int kAccelAlt = 16;

struct InputAccelerator {
    int flags = 0;  // kAccel* bits
    int key = 0;    // character, or the key code of a virtual-key entry
    int command = 0;
};

// An entry of the stack of input contexts, owned by the caller that pushes it.
struct InputContext {
    int kind = 0;
    int pending = 0;                  // an event arrived since the last look
    int nesting = 0;                  // non-zero: waits take only what is queued
    uint64_t accept_mask = 0;         // which events the context takes
    std::vector<WaitHandle> handles;  // own copies, waited on beside the events
    int value = 0;                    // code of the last accept or cancel
    InputEvent* waiting = nullptr;    // the caller's record while it waits
    InputEvent pending_event;         // an accept or cancel that came while nobody waited
    void* window = nullptr;           // the context's own window (a QWidget)
    std::vector<InputAccelerator> accelerators;
    int drag_kind = 0;  // 0: no view bound
    void* bound_view = nullptr;
    int bound_pane = -2;
    int binding_flags = 0;  // bit 0 zoom/pan allowed, bit 1 turning allowed
    int cursor_override = -1;
    int marker_override = -1;
    int cursor_kind = 1;
    int marker_kind = 0;
    InputContext* previous = nullptr;
};

// Acceptance mask bits (buttons: 1 left, 2 right, 4 middle).
inline constexpr uint64_t kAcceptTypedInput = 0x400;
inline constexpr uint64_t kAcceptTypedRaw = 0x800;
inline constexpr uint64_t kAcceptOptions = 0x1000;
inline constexpr uint64_t kAcceptMove = 0x8;
inline constexpr uint64_t kAcceptPlotMove = 0x10000;
inline constexpr uint64_t kAcceptEmptyText = 0x800000;
inline constexpr uint64_t kAcceptText = 0x1000000;
inline constexpr uint64_t kAcceptTreeKind4 = 0x2000000;
inline constexpr uint64_t kAcceptTreeKind6 = 0x4000000;
inline constexpr uint64_t kAcceptListCell = 0x80000000ULL;

// ---- stack -------------------------------------------------------------------
int ui2_push_input_context(int kind, InputContext* context);
void ui2_pop_input_context();
InputContext* ui2_current_input_context();
int ui2_input_wait_handles(const WaitHandle* handles, int count);
int ui2_wait_input_event(InputEvent* event);
void ui2_free_input_event(InputEvent* event);
int ui2_post_accept_event(int code, int modifiers);
int ui2_post_cancel_event(int code, int modifiers);

// ---- acceptance (current context) -----------------------------------------------
void ui2_accept_button_up(int buttons);
void ui2_accept_button_up_high_panes(int buttons);
void ui2_accept_button_down_or_drag(int buttons, int press);
void ui2_accept_button_down_or_drag_high_panes(int buttons, int press);
void ui2_accept_mouse_move(int on);
void ui2_accept_mouse_move_high_panes(int on);
void ui2_accept_typed_input(int bits);
void ui2_accept_option_command_events();
void ui2_accept_tree_events(int bits, int high);
int ui2_input_accepts_typed_text();
// Replaces the accelerator table by a normalised copy of `table`.
void ui2_set_input_accelerators(const InputAccelerator* table, int count);
// The command of the current context's accelerator for a key (Qt key code,
// the typed character or 0, modifier bits 0 Ctrl, 1 Shift, 2 Alt); 0 when none.
int ui2_match_input_accelerator(int qt_key, int character, int modifiers);
void ui2_input_focus_window(void* window);
// Adds n to the current context's nesting counter; the new value (0 without context).
int ui2_input_nesting_add(int n);

// ---- binding and view state ---------------------------------------------------------
struct ViewBindingOptions {
    int flags = 9;
    int cursor_override = -1;
    int marker_override = -1;
};
void ui2_init_view_binding(ViewBindingOptions* options, int extended);
int ui2_bind_input_view(void* view, int pane, int drag_kind, int flags, int cursor_override,
                        int marker_override);
void ui2_input_context_unbind(InputContext* context);
// Bound window and pane: the pane in the low 32 bits; `view` receives the window.
int64_t ui2_bound_view(void** view);
int ui2_bound_drag_kind();
// The window that holds the mouse grab (set by the views), or null.
void ui2_set_mouse_capture_window(void* view);
void* ui2_mouse_capture_window();
int ui2_input_capture_state(void* view, int* pane);
int ui2_view_input_allowed(void* view, int pane, int kind);
int ui2_input_cursor(int kind);
int ui2_input_marker(int kind);
void ui2_apply_cursor(int kind);
void ui2_reapply_cursor();
void ui2_apply_marker(int kind);
// The kinds shown now (tests and the views).
int ui2_shown_cursor_kind();
int ui2_shown_marker_kind();
int ui2_mouse_tracking(int on);
void ui2_note_mouse_view_position(void* view, int pane, double x, double y);
void ui2_forget_mouse_view();
int ui2_mouse_view(void** view);
void ui2_mouse_view_position(double* x, double* y);
double ui2_seconds_since_last_poll();
// Millisecond ticks; tests may put in a clock of their own (empty: the real one).
unsigned ui2_tick_count();
void ui2_set_tick_source(std::function<unsigned()> source);
int ui2_keyboard_modifier_state();
// The modifier bits of a button event from its Qt::KeyboardModifiers value:
// bit 0 Ctrl, bit 1 Shift, bit 2 Alt.
int ui2_mouse_key_state(int qt_modifiers);
int ui2_point_in_input_window(int x, int y);
void* ui2_input_context_window();

// ---- posting -----------------------------------------------------------------------------
int ui2_post_cancel_event_to(InputContext* context, int code, int modifiers);
// Hands the command-input edit's text to the waiting caller as a typed-text
// event (the accept poster asks this first, so Enter sends what was typed):
// only while the context takes typed input (bit 10) and its caller's record
// is still empty. The text counts when the user typed it; with bit 23 the
// edit's text counts as it stands, also when empty. 1 when it posted.
int ui2_post_prompt_text();
// A typed-text event (kind 8) with `text` for the waiting caller, under the
// same conditions; 1 when it posted.
int ui2_post_typed_text(const char* text);
int ui2_post_accelerator_event(int command);
int ui2_post_option_command_event(int id);
int ui2_post_wait_handle_event(int index);
int ui2_post_text_event(const char* text);
int ui2_post_tree_event(int item_kind, std::vector<int>* list, int value);
int ui2_post_list_event(int a, int b, int c);
int ui2_post_mouse_move(void* view, int pane, double x, double y, int modifiers, unsigned time);
int ui2_post_button_up(void* view, int pane, double x, double y, int buttons, int modifiers,
                       unsigned time);
int ui2_post_button_down(void* view, int pane, double x, double y, int buttons, int modifiers,
                         unsigned time);
int ui2_post_drag_event(void* view, int pane, double x, double y, int buttons, int modifiers,
                        unsigned time);
int ui2_post_drag_move(void* view, int pane, double x, double y, int modifiers, unsigned time);
int ui2_end_view_drag(void* view, int pane, double x, double y, int buttons, int modifiers,
                      unsigned time);
int ui2_finish_view_drag(double x, double y, int buttons, int modifiers, unsigned time);
int ui2_input_event_pending(int v);
int ui2_context_event_pending(InputContext* context, int v);
int ui2_input_context_value(InputContext* context, int v);

// ---- waiting (input_wait.cpp) -----------------------------------------------------------
int ui2_pump_pending_messages();
int ui2_wait_for_input_event();
int ui2_wait_for_input_or_handles(const WaitHandle* handles, int count);
void ui2_poll_mouse_position(void* view, int pane);
int ui2_poll_for_cancel();
int ui2_subclass_no_focus(void* window);
// How many waits run now; the application object hands a quit that arrives
// inside one to the waits (ui2_quit_during_wait) instead of ending its loop.
int ui2_input_wait_depth();
void ui2_quit_during_wait(int exit_code);
