// Wait handles on eventfd and timerfd.
#include "platform/wait_timer.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/timerfd.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdint>

// The opaque timer record only wraps the timerfd descriptor, which it owns;
// platform_wait_timer_destroy closes it.
struct PlatformWaitTimer {
    int fd = -1;
};

int platform_wait_event_create() {
    // The event is non-blocking, so a signal on a full counter or a reset of an unsignalled event
    // returns at once with EAGAIN instead of waiting. Close-on-exec keeps the descriptor out of
    // child processes.
    return eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
}

int platform_wait_event_signal(int event) {
    if (event < 0) return -1;
    const uint64_t one = 1;
    for (;;) {
        // Adds 1 to the eventfd counter. Any count above zero makes the descriptor readable, so
        // several signals before a reset still read as one.
        if (write(event, &one, sizeof one) == static_cast<ssize_t>(sizeof one)) return 0;
        // A counter at its limit is signalled already.
        if (errno == EAGAIN) return 0;
        if (errno != EINTR) return -1;
    }
}

int platform_wait_event_reset(int event) {
    if (event < 0) return -1;
    uint64_t count = 0;
    for (;;) {
        // One read takes the whole counter back to zero, whatever it held, so a single call undoes
        // any number of signals.
        if (read(event, &count, sizeof count) == static_cast<ssize_t>(sizeof count)) return 0;
        if (errno == EAGAIN) return 0;  // not signalled
        if (errno != EINTR) return -1;
    }
}

PlatformWaitTimer* platform_wait_timer_create() {
    // CLOCK_MONOTONIC keeps armed times unaffected by changes to the wall clock.
    const int fd = timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC);
    if (fd < 0) return nullptr;
    auto* t = new PlatformWaitTimer;
    t->fd = fd;
    return t;
}

void platform_wait_timer_destroy(PlatformWaitTimer* timer) {
    if (!timer) return;
    close(timer->fd);
    delete timer;
}

void platform_wait_timer_arm(PlatformWaitTimer* timer, double seconds) {
    if (!timer) return;
    // Setting the time clears the expirations counted so far. A zero time
    // would disarm the timer, so "at once" is the shortest time there is.
    double ns = seconds > 0 ? std::ceil(seconds * 1e9) : 1.0;
    // The cap keeps the value inside int64_t for the cast below.
    if (ns > 1e18) ns = 1e18;
    if (ns < 1.0) ns = 1.0;
    // Example: 2.5 seconds gives 2500000000 ns, split into tv_sec 2 and tv_nsec 500000000; 0.0015
    // seconds gives tv_sec 0 and tv_nsec 1500000.
    const auto total = static_cast<int64_t>(ns);
    // it_interval stays zero, so the timer fires once and does not repeat. Signalled only polls,
    // so the expiry stays readable until the next arm.
    itimerspec spec{};
    spec.it_value.tv_sec = static_cast<time_t>(total / 1000000000);
    spec.it_value.tv_nsec = static_cast<long>(total % 1000000000);
    timerfd_settime(timer->fd, 0, &spec, nullptr);
}

bool platform_wait_timer_signalled(const PlatformWaitTimer* timer) {
    return timer && platform_wait_handle_signalled(timer->fd);
}

int platform_wait_timer_handle(const PlatformWaitTimer* timer) {
    return timer ? timer->fd : -1;
}

bool platform_wait_handle_signalled(int handle) {
    if (handle < 0) return false;
    pollfd p{};
    p.fd = handle;
    p.events = POLLIN;
    int r = 0;
    do {
        // A zero timeout makes poll only look, never wait. It is retried when a signal interrupts
        // it.
        r = poll(&p, 1, 0);
    } while (r < 0 && errno == EINTR);
    return r > 0 && (p.revents & POLLIN) != 0;
}

int platform_wait_handle_dup(int handle) {
    if (handle < 0) return -1;
    // The new descriptor is the lowest free number and is close-on-exec. The caller closes it with
    // platform_wait_handle_close.
    return fcntl(handle, F_DUPFD_CLOEXEC, 0);
}

void platform_wait_handle_close(int handle) {
    if (handle >= 0) close(handle);
}
