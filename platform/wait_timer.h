// Wait handles an input loop can wait on beside its events: file descriptors
// that become readable when signalled. An event (eventfd) is signalled by a
// call from any thread; a timer (timerfd) signals itself when its time has
// passed. Both stay signalled until reset or re-armed, so every loop that
// looks sees them. Prefixes platform_wait_event_, platform_wait_timer_ and
// platform_wait_handle_.
#pragma once

// ---- events ----------------------------------------------------------------

// A new unsignalled event's descriptor, -1 when the system refuses one. The
// caller owns it and closes it with platform_wait_handle_close.
int platform_wait_event_create();

// Signal the event; safe from any thread. Returns 0, or -1 on a bad handle.
int platform_wait_event_signal(int event);

// Back to unsignalled. Returns 0, or -1 on a bad handle.
int platform_wait_event_reset(int event);

// ---- timers ----------------------------------------------------------------

struct PlatformWaitTimer;  // opaque

// nullptr when the system refuses a timer.
PlatformWaitTimer* platform_wait_timer_create();
void platform_wait_timer_destroy(PlatformWaitTimer* timer);

// Fire once after `seconds` (0 or less: at once); clears the signalled state.
void platform_wait_timer_arm(PlatformWaitTimer* timer, double seconds);

// True once the armed time has passed, until the timer is armed again.
bool platform_wait_timer_signalled(const PlatformWaitTimer* timer);

// The timer's descriptor, to wait on as a handle (-1 for no timer). It stays
// the timer's: close it only through platform_wait_timer_destroy.
int platform_wait_timer_handle(const PlatformWaitTimer* timer);

// ---- any handle --------------------------------------------------------------

// True while the handle is signalled (readable); never blocks.
bool platform_wait_handle_signalled(int handle);

// A descriptor of its own for the same handle (-1 on failure).
int platform_wait_handle_dup(int handle);

void platform_wait_handle_close(int handle);
