// Wait timers on QTimer.
#include "platform/wait_timer.h"

#include <QObject>
#include <QTimer>

#include <cmath>

struct PlatformWaitTimer {
    QTimer timer;
    bool signalled = false;
    std::function<void()> on_signal;
};

PlatformWaitTimer* platform_wait_timer_create() {
    auto* t = new PlatformWaitTimer;
    t->timer.setSingleShot(true);
    t->timer.setTimerType(Qt::PreciseTimer);
    QObject::connect(&t->timer, &QTimer::timeout, [t] {
        t->signalled = true;
        if (t->on_signal) {
            // The call may remove itself: keep it alive while it runs.
            std::function<void()> fn = t->on_signal;
            fn();
        }
    });
    return t;
}

void platform_wait_timer_destroy(PlatformWaitTimer* timer) { delete timer; }

void platform_wait_timer_arm(PlatformWaitTimer* timer, double seconds) {
    if (!timer) return;
    timer->signalled = false;
    double ms = seconds > 0 ? std::ceil(seconds * 1000.0) : 0.0;
    if (ms > 2e9) ms = 2e9;
    timer->timer.start(static_cast<int>(ms));
}

bool platform_wait_timer_signalled(const PlatformWaitTimer* timer) {
    return timer && timer->signalled;
}

void platform_wait_timer_on_signal(PlatformWaitTimer* timer, std::function<void()> on_signal) {
    if (timer) timer->on_signal = std::move(on_signal);
}
