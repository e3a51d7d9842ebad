// One-shot timers that an input loop can wait on beside its events: the
// stand-in for a waitable timer handle. A timer fires only while the UI
// thread's event loop runs. Prefix platform_wait_timer_.
#pragma once

#include <functional>

struct PlatformWaitTimer;  // opaque

PlatformWaitTimer* platform_wait_timer_create();
void platform_wait_timer_destroy(PlatformWaitTimer* timer);

// Fire once after `seconds` (0 or less: at the next turn of the loop); clears
// the signalled state.
void platform_wait_timer_arm(PlatformWaitTimer* timer, double seconds);

// True once the armed time has passed, until the timer is armed again.
bool platform_wait_timer_signalled(const PlatformWaitTimer* timer);

// Call `on_signal` when the timer fires; an empty function removes the call.
void platform_wait_timer_on_signal(PlatformWaitTimer* timer, std::function<void()> on_signal);
