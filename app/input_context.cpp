// Input contexts and their nested wait loops.
#include "app/main_frame.h"
#include "app/input_context.h"

#include <QEventLoop>

namespace {

InputContext* g_current = nullptr;

void stop_waiting(InputContext* ctx) {
    if (ctx && ctx->loop) static_cast<QEventLoop*>(ctx->loop)->quit();
}

// Write an event for the context: into the waiting caller's record, or keep
// it for the next wait.
void deliver(InputContext* ctx, const InputEvent& event, bool set_pending) {
    if (ctx->waiting) {
        *ctx->waiting = event;
        stop_waiting(ctx);
    } else if (set_pending) {
        ctx->pending_event = event;
    }
    if (set_pending) ctx->pending = 1;
}

void release_handles(InputContext* ctx) {
    for (WaitHandle h : ctx->handles) platform_wait_timer_on_signal(h, {});
    ctx->handles.clear();
}

}  // namespace

int ui2_push_input_context(int kind, InputContext* context) {
    if (!context) return -2;
    context->kind = kind;
    context->pending = 0;
    context->value = 0;
    context->pending_event = InputEvent{};
    context->handles.clear();
    context->waiting = nullptr;
    context->loop = nullptr;
    context->previous = g_current;
    g_current = context;
    return 0;
}

void ui2_pop_input_context() {
    InputContext* ctx = g_current;
    if (!ctx) return;
    release_handles(ctx);
    g_current = ctx->previous;
    ctx->previous = nullptr;
    // A close that waited for the interactive commands can go on now.
    if (!g_current) ui2_frame_input_contexts_done();
}

InputContext* ui2_current_input_context() { return g_current; }

int ui2_input_wait_handles(const WaitHandle* handles, int count) {
    InputContext* ctx = g_current;
    if (!ctx) return -2;
    release_handles(ctx);
    if (count <= 0) return 0;
    if (!handles) return -2;
    for (int i = 0; i < count; ++i) {
        if (!handles[i]) {
            release_handles(ctx);
            return -2;
        }
    }
    ctx->handles.assign(handles, handles + count);
    for (int i = 0; i < count; ++i) {
        platform_wait_timer_on_signal(ctx->handles[i], [ctx, i] {
            InputEvent e;
            e.kind = kInputEventWaitHandle;
            e.handle_index = i;
            deliver(ctx, e, false);
        });
    }
    return 0;
}

int ui2_wait_input_event(InputEvent* event) {
    InputContext* ctx = g_current;
    if (!ctx || !event) return -1;
    *event = InputEvent{};
    // An event that came while nobody waited is taken at once.
    if (ctx->pending && ctx->pending_event.kind != 0) {
        *event = ctx->pending_event;
        ctx->pending_event = InputEvent{};
        ctx->pending = 0;
        return 0;
    }
    for (size_t i = 0; i < ctx->handles.size(); ++i) {
        if (platform_wait_timer_signalled(ctx->handles[i])) {
            event->kind = kInputEventWaitHandle;
            event->handle_index = static_cast<int>(i);
            return 0;
        }
    }
    QEventLoop loop;
    ctx->waiting = event;
    ctx->loop = &loop;
    loop.exec();
    ctx->waiting = nullptr;
    ctx->loop = nullptr;
    ctx->pending = 0;
    return 0;
}

void ui2_free_input_event(InputEvent* event) {
    if (event) *event = InputEvent{};
}

int ui2_post_accept_event(int code, int modifiers) {
    InputContext* ctx = g_current;
    if (!ctx) return 0;
    InputEvent e;
    e.kind = kInputEventAccept;
    e.code = code;
    e.modifiers = modifiers;
    ctx->value = code;
    deliver(ctx, e, true);
    return 1;
}

int ui2_post_cancel_event(int code, int modifiers) {
    InputContext* ctx = g_current;
    if (!ctx) return 0;
    InputEvent e;
    e.kind = kInputEventCancel;
    e.code = code;
    e.modifiers = modifiers;
    ctx->value = code;
    deliver(ctx, e, true);
    return 1;
}
