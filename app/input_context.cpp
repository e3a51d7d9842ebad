// Input contexts: the stack, what each context accepts, the view binding of
// a running drag, the cursor and marker the views show, and the posters that
// write events for the waiting caller.
#include "app/input_context.h"

#include <QApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QWidget>

#include <QVariant>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <string>
#include <utility>

#include "app/cursors.h"
#include "app/services_used.h"
#include "platform/window_handle.h"
#include "platform/window_text.h"

namespace {

// The top of the stack; each context's previous field links to the one under it, and it is null
// while no interactive operation runs.
InputContext* g_current = nullptr;

// Global mouse state of the UI thread.
void* g_mouse_view = nullptr;
// -2 stands for no pane; unbind and ui2_forget_mouse_view write the same value, and pane_class
// maps every negative pane to class 0.
int g_mouse_pane = -2;
double g_mouse_x = 0, g_mouse_y = 0;
// The cursor and marker kinds last handed on. ui2_apply_cursor stores its kind here even while no
// view holds the mouse, so ui2_reapply_cursor can show it later.
int g_shown_cursor = 1;
int g_shown_marker = 0;
int g_tracking = 0;
// Tick of the last poll. Binding a view, switching tracking on and each
// ui2_seconds_since_last_poll reset it.
unsigned g_last_poll = 0;
// Only stored and returned here; ui2_input_capture_state checks whether it is null.
void* g_capture_window = nullptr;
// While empty, ui2_tick_count reads steady_clock.
std::function<unsigned()> g_tick_source;

// Three button bits (1 left, 2 right, 4 middle) per acceptance group. The groups start at shifts 0
// (3D up), 4 (3D drag), 7 (3D down), 13 (plot up), 17 (plot drag) and 20 (plot down). The single
// bits 3, 10, 11, 12, 16 and 23 sit between them.
constexpr uint64_t kButtonsMask = 7;
// Room for the edit's text: a typed line of 255 characters of UTF-8.
constexpr size_t kPromptTextBytes = 255 * 4 + 1;

// 0 none, 1 a 3D pane, 2 the plot view.
int pane_class(int pane) {
    if (pane < 0) return 0;
    // Pane numbers from 0x40000000 up are the plot view's. For example, pane 3 gives 1, pane
    // 0x40000001 gives 2 and pane -2 gives 0.
    return pane < 0x40000000 ? 1 : 2;
}

int effective_cursor(const InputContext* c) {
    if (!c) return 1;
    // An override counts only while a drag is bound, and values below 1 (the -1 default) leave the
    // context's own kind. For example, with cursor_kind 1 and override 5, drag kind 2 gives 5 and
    // drag kind 0 gives 1.
    if (c->drag_kind != 0 && c->cursor_override >= 1) return c->cursor_override;
    return c->cursor_kind;
}

int effective_marker(const InputContext* c) {
    if (!c) return 0;
    if (c->drag_kind != 0 && c->marker_override >= 1) return c->marker_override;
    return c->marker_kind;
}

// Shows the cursor and the marker a context asks for.
void apply_effective(const InputContext* c) {
    ui2_apply_cursor(effective_cursor(c));
    ui2_apply_marker(effective_marker(c));
}

// A view drag that draws a marker at the mouse hides the cursor.
void apply_bound(const InputContext* c) {
    const int marker = effective_marker(c);
    ui2_apply_marker(marker);
    // Passes cursor kind 0 whenever the effective marker is non-zero; with marker 0 the effective
    // cursor is shown.
    ui2_apply_cursor(marker != 0 ? 0 : effective_cursor(c));
}

// Writes an event into the record of the caller that waits now.
int write_event(InputContext* ctx, InputEvent event, bool set_pending) {
    // Without a waiting caller the event is dropped and 0 returned. Unlike accept and cancel,
    // nothing is kept in pending_event.
    if (!ctx || !ctx->waiting) return 0;
    *ctx->waiting = std::move(event);
    // pending tells the waiting loop that something arrived; the wait-handle poster leaves it
    // unset.
    if (set_pending) ctx->pending = 1;
    return 1;
}

// Accept and cancel: written for a waiting caller, else kept for the next wait.
int post_code_event(InputContext* ctx, int64_t kind, int code, int modifiers) {
    if (!ctx) return 0;
    InputEvent e;
    e.kind = kind;
    e.code = code;
    e.modifiers = modifiers;
    // value keeps the code after the record has been read, for ui2_input_context_value.
    ctx->value = code;
    if (ctx->waiting)
        *ctx->waiting = std::move(e);
    else
        ctx->pending_event = std::move(e);
    // Set in both branches, so a later wait finds the kept event at once.
    ctx->pending = 1;
    return 1;
}

void close_handles(InputContext* ctx) {
    // These descriptors are the context's own duplicates from ui2_input_wait_handles, so closing
    // them leaves the caller's handles open.
    for (WaitHandle h : ctx->handles) platform_wait_handle_close(h);
    ctx->handles.clear();
}

// Fills the fields every mouse event shares; the kind, with its button-bit encoding, comes from
// each poster.
InputEvent mouse_event(int64_t kind, void* view, int pane, double x, double y, int buttons,
                       int modifiers, unsigned time) {
    InputEvent e;
    e.kind = kind;
    e.window = view;
    e.pane = pane;
    e.x = x;
    e.y = y;
    e.buttons = buttons;
    e.modifiers = modifiers;
    e.time = time;
    return e;
}

// Whether the edit's text was typed by the user rather than written by a
// command (a prompt, a progress text): an edit without that notion counts
// every text as typed.
bool typed_by_user(WindowHandle edit) {
    QObject* object = platform_window_object(edit);
    if (!object) return false;
    const QVariant modified = object->property("modified");
    // An invalid QVariant means the widget has no "modified" property, which counts as typed;
    // otherwise the flag decides. A handle without an object gives false.
    return !modified.isValid() || modified.toBool();
}

bool takes_typed_text(const InputContext* ctx) {
    // Only while a caller waits and its record is still empty (kind 0), so any event already
    // written, a typed text included, blocks another.
    return ctx && (ctx->accept_mask & kAcceptTypedInput) && ctx->waiting && ctx->waiting->kind == 0;
}

// What the user typed for a context that took typed input ends with it, so
// that it is not sent to the next one.
void forget_typed_text(const InputContext* ctx) {
    // Uses the popped context's own mask. The edit is cleared only when the user typed its text,
    // so a prompt or progress text written by a command stays.
    if (!ctx || !(ctx->accept_mask & (kAcceptTypedInput | kAcceptTypedRaw))) return;
    WindowHandle edit = ui2_prompt_edit_window();
    if (edit && platform_window_alive(edit) && typed_by_user(edit))
        platform_window_set_text(edit, "");
}

}  // namespace

// =============================================================================
// Stack
// =============================================================================

int ui2_push_input_context(int kind, InputContext* context) {
    // -2 for a null context; every non-null context is pushed and 0 returned.
    if (!context) return -2;
    InputContext* older = g_current;
    // The window of the context underneath is disabled while this one is on top; pop enables,
    // focuses and repaints it again.
    if (QWidget* w = older ? platform_window_widget(older->window) : nullptr) w->setEnabled(false);
    // Every field is reset, so a record can be pushed again after a pop. Only cursor_kind and
    // marker_kind depend on kind.
    context->kind = kind;
    context->pending = 0;
    context->nesting = 0;
    context->accept_mask = 0;
    context->handles.clear();
    context->value = 0;
    context->waiting = nullptr;
    context->pending_event = InputEvent{};
    context->window = nullptr;
    context->accelerators.clear();
    context->drag_kind = 0;
    context->bound_view = nullptr;
    context->bound_pane = -2;
    context->binding_flags = 0;
    context->cursor_override = -1;
    context->marker_override = -1;
    // A waiting command keeps what the command under it showed.
    if (kind == 2 && older) {
        context->cursor_kind = older->cursor_kind;
        context->marker_kind = older->marker_kind;
    } else {
        context->cursor_kind = 1;
        context->marker_kind = 0;
    }
    // The caller owns the record; it must outlive its time on the stack, because g_current and the
    // previous field of any context pushed later point to it.
    context->previous = older;
    g_current = context;
    apply_effective(context);
    return 0;
}

void ui2_pop_input_context() {
    InputContext* ctx = g_current;
    if (!ctx) return;
    // Handles are closed and typed text forgotten while ctx is still at hand, before the stack
    // moves down.
    close_handles(ctx);
    forget_typed_text(ctx);
    ctx->accelerators.clear();
    ctx->window = nullptr;
    // A later ui2_post_cancel_event_to aimed at this record then lands in pending_event instead of
    // the departed caller's event record.
    ctx->waiting = nullptr;
    g_current = ctx->previous;
    ctx->previous = nullptr;
    // The context underneath gets its own cursor and marker back; with an empty stack,
    // apply_effective(nullptr) shows cursor 1 and marker 0.
    apply_effective(g_current);
    if (QWidget* w = g_current ? platform_window_widget(g_current->window) : nullptr) {
        w->setEnabled(true);
        w->setFocus();
        w->update();
    }
    // A close that waited for the interactive commands can go on now.
    if (!g_current) ui2_frame_input_contexts_done();
}

InputContext* ui2_current_input_context() {
    return g_current;
}

// =============================================================================
// Acceptance
// =============================================================================

namespace {

// Buttons 0 clears the whole group; any other value only adds bits, masked to the three button
// bits. For example, set_group(7, 1) then set_group(7, 2) leaves 3 << 7.
void set_group(int shift, int buttons) {
    if (!g_current) return;
    if (buttons == 0)
        g_current->accept_mask &= ~(kButtonsMask << shift);
    else
        g_current->accept_mask |= (static_cast<uint64_t>(buttons) & kButtonsMask) << shift;
}

void set_bit(uint64_t bit, int on) {
    if (!g_current) return;
    if (on)
        g_current->accept_mask |= bit;
    else
        g_current->accept_mask &= ~bit;
}

void accept_down_or_drag(int press_shift, int drag_shift, int buttons, int press) {
    // With buttons 0 both the press and the drag group are cleared, whatever press says; otherwise
    // only one of them gains bits.
    if (buttons == 0) {
        set_group(press_shift, 0);
        set_group(drag_shift, 0);
    } else {
        set_group(press ? press_shift : drag_shift, buttons);
    }
}

}  // namespace

void ui2_accept_button_up(int buttons) {
    set_group(0, buttons);
}
// The high-pane groups serve the plot view (pane class 2).
void ui2_accept_button_up_high_panes(int buttons) {
    set_group(13, buttons);
}
void ui2_accept_button_down_or_drag(int buttons, int press) {
    accept_down_or_drag(7, 4, buttons, press);
}
void ui2_accept_button_down_or_drag_high_panes(int buttons, int press) {
    accept_down_or_drag(20, 17, buttons, press);
}
void ui2_accept_mouse_move(int on) {
    set_bit(kAcceptMove, on);
}
void ui2_accept_mouse_move_high_panes(int on) {
    set_bit(kAcceptPlotMove, on);
}

void ui2_accept_typed_input(int bits) {
    if (!g_current) return;
    // The cast through uint32_t keeps a negative int from setting the upper 32 bits by sign
    // extension.
    const uint64_t b = static_cast<uint64_t>(static_cast<uint32_t>(bits));
    // The typed and raw bits are replaced by those in bits; the empty-text bit (23) can be set
    // alongside them.
    g_current->accept_mask &= ~(kAcceptTypedInput | kAcceptTypedRaw);
    g_current->accept_mask |= b & (kAcceptTypedInput | kAcceptTypedRaw | kAcceptEmptyText);
    // The viewer's frame has no prompt window to enable or focus.
}

void ui2_accept_option_command_events() {
    set_bit(kAcceptOptions, 1);
}

void ui2_accept_tree_events(int bits, int /*high*/) {
    if (!g_current) return;
    const uint64_t b = static_cast<uint64_t>(static_cast<uint32_t>(bits));
    // Both tree kinds are replaced by those given; all other bits of bits are ignored.
    g_current->accept_mask &= ~(kAcceptTreeKind4 | kAcceptTreeKind6);
    g_current->accept_mask |= b & (kAcceptTreeKind4 | kAcceptTreeKind6);
}

int ui2_input_accepts_typed_text() {
    if (!g_current) return 0;
    // Returns the raw bits (0x400, 0x800 or 0xC00), not just 0 or 1.
    return static_cast<int>(g_current->accept_mask & (kAcceptTypedInput | kAcceptTypedRaw));
}

void ui2_set_input_accelerators(const InputAccelerator* table, int count) {
    if (!g_current) return;
    g_current->accelerators.clear();
    // A null table or a count of 0 or less leaves the table empty.
    if (!table || count <= 0) return;
    for (int i = 0; i < count; ++i) {
        InputAccelerator a = table[i];
        // Character entries for letters are upper-cased, and letters and digits become virtual-key
        // entries matched by Qt key code. For example, {0, 'q'} becomes {kAccelVirtKey, 'Q'},
        // which then needs exact modifiers. Other characters stay character entries.
        if (!(a.flags & kAccelVirtKey)) {
            if (a.key >= 'a' && a.key <= 'z') a.key = a.key - 'a' + 'A';
            if ((a.key >= '0' && a.key <= '9') || (a.key >= 'A' && a.key <= 'Z'))
                a.flags |= kAccelVirtKey;
        }
        g_current->accelerators.push_back(a);
    }
}

int ui2_match_input_accelerator(int qt_key, int character, int modifiers) {
    if (!g_current) return 0;
    // The first matching entry in table order wins.
    for (const InputAccelerator& a : g_current->accelerators) {
        if (a.flags & kAccelVirtKey) {
            // Qt's key codes of digits and letters are their upper-case characters.
            const int mods = ((a.flags & kAccelControl) ? 1 : 0) |
                             ((a.flags & kAccelShift) ? 2 : 0) | ((a.flags & kAccelAlt) ? 4 : 0);
            if (a.key == qt_key && mods == modifiers) return a.command;
        } else if (character != 0 && a.key == character) {
            return a.command;
        }
    }
    return 0;
}

void ui2_input_focus_window(void* window) {
    if (!g_current) return;
    // Giving the context a window of its own ends its typed input.
    g_current->accept_mask &= ~(kAcceptTypedInput | kAcceptTypedRaw);
    g_current->window = window;
    if (QWidget* w = platform_window_widget(window)) w->setFocus();
}

int ui2_input_nesting_add(int n) {
    if (!g_current) return 0;
    // n may be negative to leave a nesting level.
    g_current->nesting += n;
    return g_current->nesting;
}

// =============================================================================
// Binding and view state
// =============================================================================

void ui2_init_view_binding(ViewBindingOptions* options, int extended) {
    if (!options) return;
    // Both values set bits 0 (zoom/pan allowed) and 3; only extended == 1 adds bit 1 (turning
    // allowed), giving 11 instead of 9.
    options->flags = extended == 1 ? 11 : 9;
    options->cursor_override = -1;
    options->marker_override = -1;
}

int ui2_bind_input_view(void* view, int pane, int drag_kind, int flags, int cursor_override,
                        int marker_override) {
    if (!g_current) return 0;
    // Binds the current context only, replacing any earlier binding. With drag_kind 0 the stored
    // view stays inactive.
    g_current->bound_view = view;
    g_current->bound_pane = pane;
    g_current->drag_kind = drag_kind;
    g_current->binding_flags = flags;
    g_current->cursor_override = cursor_override;
    g_current->marker_override = marker_override;
    // The overrides show at once, because drag_kind is now set.
    apply_bound(g_current);
    // Restarts the poll clock, so the first ui2_seconds_since_last_poll measures from the binding.
    g_last_poll = ui2_tick_count();
    return 1;
}

void ui2_input_context_unbind(InputContext* context) {
    if (!context) return;
    // The overrides stay stored, but with drag_kind 0 they no longer count; ui2_finish_view_drag
    // also resets them.
    context->drag_kind = 0;
    context->bound_view = nullptr;
    context->bound_pane = -2;
    context->binding_flags = 0;
}

int64_t ui2_bound_view(void** view) {
    // A context with drag_kind 0 reports nothing bound even when a view is still stored.
    const bool bound = g_current && g_current->drag_kind != 0;
    if (view) *view = bound ? g_current->bound_view : nullptr;
    return bound ? g_current->bound_pane : -2;
}

int ui2_bound_drag_kind() {
    return g_current ? g_current->drag_kind : 0;
}

void ui2_set_mouse_capture_window(void* view) {
    g_capture_window = view;
}
void* ui2_mouse_capture_window() {
    return g_capture_window;
}

int ui2_input_capture_state(void* view, int* pane) {
    // Returns 1 with no drag bound, or without capture when view and pane match. It returns 0 for
    // another view, and without capture the remembered mouse view is also forgotten. Under capture
    // it returns 2 for the bound pane and 3 for another pane of the bound view, after rewriting
    // *pane to the bound pane.
    if (!g_current || g_current->drag_kind == 0) return 1;
    const int p = pane ? *pane : -2;
    if (g_capture_window) {
        if (view != g_current->bound_view) return 0;
        if (p == g_current->bound_pane) return 2;
        if (pane) *pane = g_current->bound_pane;
        return 3;
    }
    if (view == g_current->bound_view && p == g_current->bound_pane) return 1;
    ui2_forget_mouse_view();
    return 0;
}

int ui2_view_input_allowed(void* view, int pane, int kind) {
    // Walks the whole stack, so a drag bound by a context below the current one still restricts
    // its view.
    for (InputContext* c = g_current; c; c = c->previous) {
        if (c->drag_kind == 0 || c->bound_view != view) continue;
        // Kind 1 is refused on any pane of a bound view. Kinds 8, 2 and 4 are refused only on the
        // bound pane with their flag bit clear; all other kinds pass.
        if (kind == 1) return 0;
        if (pane != c->bound_pane) continue;
        if (kind == 8 && !(c->binding_flags & 1)) return 0;
        if ((kind == 2 || kind == 4) && !(c->binding_flags & 2)) return 0;
    }
    return 1;
}

int ui2_input_cursor(int kind) {
    // Returns the effective cursor before the change, which may be an override; a negative kind
    // only queries.
    const int previous = effective_cursor(g_current);
    if (kind < 0 || !g_current) return previous;
    // While an override is active the new kind is stored, but the override stays shown.
    g_current->cursor_kind = kind;
    ui2_apply_cursor(effective_cursor(g_current));
    return previous;
}

int ui2_input_marker(int kind) {
    const int previous = effective_marker(g_current);
    if (kind < 0 || !g_current) return previous;
    g_current->marker_kind = kind;
    ui2_apply_marker(effective_marker(g_current));
    return previous;
}

void ui2_apply_cursor(int kind) {
    g_shown_cursor = kind;
    // The views are told only while one holds the mouse; otherwise the kind waits in
    // g_shown_cursor for ui2_reapply_cursor.
    if (g_mouse_view) ui2_set_cursor_kind(kind);
}

void ui2_reapply_cursor() {
    ui2_apply_cursor(g_shown_cursor);
}

void ui2_apply_marker(int kind) {
    g_shown_marker = kind;
    const bool bound = g_current && g_current->drag_kind;
    // During a drag the marker is redrawn in the bound view and pane, otherwise in the view under
    // the mouse; with neither, nothing is redrawn.
    void* view = bound ? g_current->bound_view : g_mouse_view;
    if (view) view_marker_changed(view, bound ? g_current->bound_pane : g_mouse_pane);
}

int ui2_shown_cursor_kind() {
    return g_shown_cursor;
}
int ui2_shown_marker_kind() {
    return g_shown_marker;
}

int ui2_mouse_tracking(int on) {
    // A negative value only queries.
    if (on < 0) return g_tracking;
    const int previous = g_tracking;
    g_tracking = on;
    // Only the change from off to on resets the clock and wakes the waiter; repeating on does
    // neither.
    if (previous == 0 && on != 0) {
        g_last_poll = ui2_tick_count();
        // A waiting loop looks again and starts polling.
        if (g_current) g_current->pending = 1;
    }
    return previous;
}

void ui2_note_mouse_view_position(void* view, int pane, double x, double y) {
    g_mouse_view = view;
    g_mouse_pane = pane;
    g_mouse_x = x;
    g_mouse_y = y;
}

void ui2_forget_mouse_view() {
    g_mouse_view = nullptr;
    g_mouse_pane = -2;
}

int ui2_mouse_view(void** view) {
    // During a drag the bound view stands in for the view under the mouse.
    if (g_current && g_current->drag_kind != 0) {
        if (view) *view = g_current->bound_view;
        return g_current->bound_pane;
    }
    if (view) *view = g_mouse_view;
    return g_mouse_pane;
}

void ui2_mouse_view_position(double* x, double* y) {
    if (x) *x = g_mouse_x;
    if (y) *y = g_mouse_y;
}

double ui2_seconds_since_last_poll() {
    const unsigned now = ui2_tick_count();
    // Unsigned subtraction stays right across a wrap of the tick counter. For example, last
    // 4294967290 and now 10 give dt 16, or 0.016 seconds. Each call also restarts the measurement
    // for every caller.
    const unsigned dt = now - g_last_poll;
    g_last_poll = now;
    return dt / 1000.0;
}

unsigned ui2_tick_count() {
    if (g_tick_source) return g_tick_source();
    using namespace std::chrono;
    // Truncated to 32 bits, so the ticks wrap around.
    return static_cast<unsigned>(
        duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

void ui2_set_tick_source(std::function<unsigned()> source) {
    g_tick_source = std::move(source);
}

int ui2_keyboard_modifier_state() {
    // Asks for the modifier state now, not the one of the last event.
    const Qt::KeyboardModifiers m = QGuiApplication::queryKeyboardModifiers();
    return ((m & Qt::ControlModifier) ? 1 : 0) | ((m & Qt::ShiftModifier) ? 2 : 0) |
           ((m & Qt::AltModifier) ? 4 : 0);
}

int ui2_mouse_key_state(int qt_modifiers) {
    return ((qt_modifiers & Qt::ControlModifier) ? 1 : 0) |
           ((qt_modifiers & Qt::ShiftModifier) ? 2 : 0) |
           ((qt_modifiers & Qt::AltModifier) ? 4 : 0);
}

int ui2_point_in_input_window(int x, int y) {
    if (!g_current || !g_current->window) return 0;
    int px = 0, py = 0, width = 0, height = 0;
    // Maps global coordinates into the context's window; 0 when the mapping fails.
    if (!platform_window_map_global(g_current->window, x, y, &px, &py, &width, &height)) return 0;
    // Half-open bounds: px == width lies outside.
    return px >= 0 && py >= 0 && px < width && py < height ? 1 : 0;
}

void* ui2_input_context_window() {
    return g_current ? g_current->window : nullptr;
}

// =============================================================================
// Posting
// =============================================================================

int ui2_post_typed_text(const char* text) {
    InputContext* ctx = g_current;
    if (!takes_typed_text(ctx)) return 0;
    InputEvent e;
    e.kind = kInputEventTypedText;
    // A null text is sent as an empty string.
    e.typed_text = text ? text : "";
    return write_event(ctx, std::move(e), true);
}

int ui2_post_prompt_text() {
    InputContext* ctx = g_current;
    if (!takes_typed_text(ctx)) return 0;
    WindowHandle edit = ui2_prompt_edit_window();
    if (!edit || !platform_window_alive(edit)) return 0;
    // The zero-filled buffer lets strlen cut the string to what the edit wrote; a negative result
    // posts nothing.
    std::string text(kPromptTextBytes, '\0');
    if (platform_window_get_text(edit, text.data(), static_cast<int>(text.size())) < 0) return 0;
    text.resize(std::strlen(text.c_str()));
    // Without bit 23, empty text or text written by a command is not posted; with it the text goes
    // as it stands.
    if (!(ctx->accept_mask & kAcceptEmptyText) && (text.empty() || !typed_by_user(edit))) return 0;
    // ui2_post_typed_text checks takes_typed_text again before writing.
    return ui2_post_typed_text(text.c_str());
}

int ui2_post_accept_event(int code, int modifiers) {
    InputContext* ctx = g_current;
    if (!ctx) return 0;
    // When typed text was posted, the record holds that text rather than an accept event, but
    // value and pending still get the accept code.
    if (ui2_post_prompt_text()) {
        ctx->value = code;
        ctx->pending = 1;
        return 1;
    }
    return post_code_event(ctx, kInputEventAccept, code, modifiers);
}

int ui2_post_cancel_event_to(InputContext* context, int code, int modifiers) {
    if (!context) return 0;
    // A cancel ends any bound drag before it is posted.
    ui2_input_context_unbind(context);
    return post_code_event(context, kInputEventCancel, code, modifiers);
}

int ui2_post_cancel_event(int code, int modifiers) {
    return ui2_post_cancel_event_to(g_current, code, modifiers);
}

int ui2_post_accelerator_event(int command) {
    InputEvent e;
    e.kind = kInputEventAccelerator;
    e.command = command;
    return write_event(g_current, std::move(e), true);
}

int ui2_post_option_command_event(int id) {
    if (!g_current || !(g_current->accept_mask & kAcceptOptions)) return 0;
    InputEvent e;
    e.kind = kInputEventOption;
    // Ids 1032 to 1072 become indexes 0 to 40; every other id is passed unchanged.
    e.command = (id >= 1032 && id <= 1072) ? id - 1032 : id;
    return write_event(g_current, std::move(e), true);
}

int ui2_post_wait_handle_event(int index) {
    InputEvent e;
    e.kind = kInputEventWaitHandle;
    e.handle_index = index;
    // The waiter notices this event by itself.
    return write_event(g_current, std::move(e), false);
}

int ui2_post_text_event(const char* text) {
    if (!g_current || !(g_current->accept_mask & kAcceptText) || !g_current->waiting) return 0;
    InputEvent e;
    e.kind = kInputEventText;
    e.text = text ? text : "";
    return write_event(g_current, std::move(e), true);
}

int ui2_post_tree_event(int item_kind, std::vector<int>* list, int value) {
    if (!g_current || !g_current->waiting) return 0;
    int64_t kind = 0;
    // Any other item kind, or one the context does not accept, returns 0 and leaves the list
    // untouched.
    if (item_kind == 4 && (g_current->accept_mask & kAcceptTreeKind4)) kind = kInputEventTreeKind4;
    if (item_kind == 6 && (g_current->accept_mask & kAcceptTreeKind6)) kind = kInputEventTreeKind6;
    if (kind == 0) return 0;
    InputEvent e;
    e.kind = kind;
    e.item_value = value;
    if (list) {
        // The list is moved out and cleared, so the caller's vector is empty after a post.
        e.item_list = std::move(*list);
        list->clear();
    }
    return write_event(g_current, std::move(e), true);
}

int ui2_post_list_event(int a, int b, int c) {
    if (!g_current || !(g_current->accept_mask & kAcceptListCell)) return 0;
    InputEvent e;
    e.kind = kInputEventListCell;
    e.cell[0] = a;
    e.cell[1] = b;
    e.cell[2] = c;
    return write_event(g_current, std::move(e), true);
}

int ui2_post_mouse_move(void* view, int pane, double x, double y, int modifiers, unsigned time) {
    // Noted before any check, so the mouse view stays current even when no context takes the move.
    ui2_note_mouse_view_position(view, pane, x, y);
    if (!g_current) return 0;
    const int cls = pane_class(pane);
    const uint64_t m = g_current->accept_mask;
    int64_t kind = 0;
    if (cls == 1 && (m & kAcceptMove)) kind = kInputEventMouseMove;
    if (cls == 2 && (m & kAcceptPlotMove)) kind = kInputEventPlotMouseMove;
    if (kind == 0) return 0;
    // Move events carry no buttons.
    return write_event(g_current, mouse_event(kind, view, pane, x, y, 0, modifiers, time), true);
}

int ui2_post_button_up(void* view, int pane, double x, double y, int buttons, int modifiers,
                       unsigned time) {
    ui2_note_mouse_view_position(view, pane, x, y);
    if (!g_current) return 0;
    const int cls = pane_class(pane);
    if (cls == 0) return 0;
    const uint64_t m = g_current->accept_mask;
    const int up_shift = cls == 1 ? 0 : 13;
    const int drag_shift = cls == 1 ? 4 : 17;
    const uint64_t b = static_cast<uint64_t>(buttons) & kButtonsMask;
    int64_t kind = 0;
    // Every released button must be accepted, so buttons 3 needs both the left and right bits. The
    // kind is b << 7 in a 3D pane and b << 21 in the plot; for example, right (2) in 3D gives 256.
    if (b && (m & (b << up_shift)) == (b << up_shift)) {
        kind = static_cast<int64_t>(b) << (cls == 1 ? 7 : 21);
    } else if (b == 1 && (m & (1ULL << drag_shift))) {
        // A context that follows left drags also takes the release that ends one.
        kind = cls == 1 ? 1024 : 0x1000000;
    }
    if (kind == 0) return 0;
    return write_event(g_current, mouse_event(kind, view, pane, x, y, buttons, modifiers, time),
                       true);
}

namespace {

// Press and drag share one encoding, b << 10 in 3D and b << 24 in the plot, whichever group was
// checked; a left press in 3D gives 1024.
int post_down(int group_shift_3d, int group_shift_plot, void* view, int pane, double x, double y,
              int buttons, int modifiers, unsigned time) {
    ui2_note_mouse_view_position(view, pane, x, y);
    if (!g_current) return 0;
    const int cls = pane_class(pane);
    if (cls == 0) return 0;
    const uint64_t b = static_cast<uint64_t>(buttons) & kButtonsMask;
    const int shift = cls == 1 ? group_shift_3d : group_shift_plot;
    // Every pressed button must be accepted by the group.
    if (!b || (g_current->accept_mask & (b << shift)) != (b << shift)) return 0;
    const int64_t kind = static_cast<int64_t>(b) << (cls == 1 ? 10 : 24);
    return write_event(g_current, mouse_event(kind, view, pane, x, y, buttons, modifiers, time),
                       true);
}

}  // namespace

int ui2_post_button_down(void* view, int pane, double x, double y, int buttons, int modifiers,
                         unsigned time) {
    return post_down(7, 20, view, pane, x, y, buttons, modifiers, time);
}

int ui2_post_drag_event(void* view, int pane, double x, double y, int buttons, int modifiers,
                        unsigned time) {
    return post_down(4, 17, view, pane, x, y, buttons, modifiers, time);
}

int ui2_post_drag_move(void* view, int pane, double x, double y, int /*modifiers*/, unsigned time) {
    if (!g_current || g_current->drag_kind == 0) return 0;
    ui2_note_mouse_view_position(view, pane, x, y);
    // The event reports the bound view and pane, not the arguments. Its buttons field holds the
    // drag kind, modifiers are written as 0, and the kind is dk << 13 (drag kind 1 gives 0x2000).
    const int dk = g_current->drag_kind;
    return write_event(g_current,
                       mouse_event(static_cast<int64_t>(dk) << 13, g_current->bound_view,
                                   g_current->bound_pane, x, y, dk, 0, time),
                       true);
}

int ui2_end_view_drag(void* /*view*/, int /*pane*/, double x, double y, int buttons, int modifiers,
                      unsigned time) {
    if (!g_current || g_current->drag_kind == 0) return 0;
    // The kind is dk << 16 (drag kind 1 gives 0x10000), and buttons 0 is replaced by the drag
    // kind. The binding stays; ui2_finish_view_drag ends it.
    const int dk = g_current->drag_kind;
    return write_event(
        g_current,
        mouse_event(static_cast<int64_t>(dk) << 16, g_current->bound_view, g_current->bound_pane, x,
                    y, buttons ? buttons : dk, modifiers, time),
        true);
}

int ui2_finish_view_drag(double x, double y, int buttons, int modifiers, unsigned time) {
    if (!g_current || g_current->drag_kind == 0) return 0;
    // Written before the unbind, because ui2_end_view_drag needs drag_kind and the bound view.
    const int r = ui2_end_view_drag(nullptr, 0, x, y, buttons, modifiers, time);
    ui2_input_context_unbind(g_current);
    // With the overrides reset, the context shows its own cursor and marker again.
    g_current->cursor_override = -1;
    g_current->marker_override = -1;
    apply_effective(g_current);
    return r;
}

int ui2_context_event_pending(InputContext* context, int v) {
    if (!context) return -1;
    const int previous = context->pending;
    // A negative v only queries; the previous value is returned, and -1 for a null context.
    if (v >= 0) context->pending = v;
    return previous;
}

int ui2_input_event_pending(int v) {
    return ui2_context_event_pending(g_current, v);
}

int ui2_input_context_value(InputContext* context, int v) {
    if (!context) return -1;
    const int previous = context->value;
    if (v >= 0) context->value = v;
    return previous;
}

int ui2_input_wait_handles(const WaitHandle* handles, int count) {
    InputContext* ctx = g_current;
    // Returns -2 with no context, a null array for a positive count, a negative handle or a failed
    // duplicate. The old handles are closed first, so a failure leaves the context with none; a
    // count of 0 or less just clears them.
    if (!ctx) return -2;
    close_handles(ctx);
    if (count <= 0) return 0;
    if (!handles) return -2;
    for (int i = 0; i < count; ++i) {
        // All handles are checked before any is duplicated, so a bad entry leaves no partial set.
        if (handles[i] < 0) return -2;
    }
    // The context keeps descriptors of its own, so the caller may close its
    // handles while the context still waits on them.
    for (int i = 0; i < count; ++i) {
        const int copy = platform_wait_handle_dup(handles[i]);
        if (copy < 0) {
            close_handles(ctx);
            return -2;
        }
        ctx->handles.push_back(copy);
    }
    return 0;
}

void ui2_free_input_event(InputEvent* event) {
    // Resets the record to its defaults, which frees its strings and list and sets pane back to
    // -2.
    if (event) *event = InputEvent{};
}
