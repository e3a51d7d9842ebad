// The pause (see pause.h).
#include "app/pause.h"

#include "app/input_context.h"
#include "platform/wait_timer.h"

namespace {

// Kind of the input context the pause waits in.
constexpr int kPauseContextKind = 2;

// The part of the wait that the timer covers.
constexpr double kPauseFactor = 0.4;

}  // namespace

void time_pause_or_cancel(double seconds, int* cancelled) {
    InputContext context;
    ui2_push_input_context(kPauseContextKind, &context);
    PlatformWaitTimer* timer = nullptr;
    if (seconds != 0.0) {
        timer = platform_wait_timer_create();
        platform_wait_timer_arm(timer, kPauseFactor * seconds);
        const WaitHandle handle = platform_wait_timer_handle(timer);
        ui2_input_wait_handles(&handle, 1);
    }
    InputEvent event;
    ui2_wait_input_event(&event);
    if (cancelled) *cancelled = (event.kind == kInputEventCancel && event.code == 0) ? 1 : 0;
    ui2_free_input_event(&event);
    ui2_pop_input_context();
    platform_wait_timer_destroy(timer);
}
