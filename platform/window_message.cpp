// Private window messages over Qt events (see window_message.h).
#include "platform/window_message.h"

#include <QCoreApplication>
#include <QObject>

#include <atomic>
#include <mutex>
#include <unordered_set>

#include "platform/window_message_qt.h"

namespace {

std::atomic<int> g_live_texts{0};

// Addresses of tracked windows that have been destroyed. Posts come from any
// thread, so the set is locked. An address leaves the set when a new tracked
// window is made there.
std::mutex g_dead_mutex;
std::unordered_set<const void*> g_dead;

bool is_dead(WindowHandle w) {
    std::lock_guard<std::mutex> lock(g_dead_mutex);
    return g_dead.count(w) != 0;
}

}  // namespace

PlatformMessageEvent::PlatformMessageEvent(unsigned m, uintptr_t w, intptr_t l)
    : QEvent(event_type()), message(m), wparam(w), lparam(l) {}

PlatformMessageEvent::PlatformMessageEvent(unsigned m, uintptr_t w, std::string text)
    : QEvent(event_type()),
      message(m),
      wparam(w),
      lparam(0),
      text_(std::make_unique<std::string>(std::move(text))) {
    lparam = reinterpret_cast<intptr_t>(text_->c_str());
    ++g_live_texts;
}

PlatformMessageEvent::PlatformMessageEvent(unsigned m, uintptr_t w, void* payload,
                                           void (*release)(void*))
    : QEvent(event_type()),
      message(m),
      wparam(w),
      lparam(reinterpret_cast<intptr_t>(payload)),
      payload_(payload),
      release_(release) {}

PlatformMessageEvent::~PlatformMessageEvent() {
    if (text_) --g_live_texts;
    if (payload_ && release_) release_(payload_);
}

void* PlatformMessageEvent::take_payload() {
    void* p = payload_;
    payload_ = nullptr;
    return p;
}

QEvent::Type PlatformMessageEvent::event_type() {
    static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
}

intptr_t platform_send_message(WindowHandle target, unsigned message, uintptr_t wparam,
                               intptr_t lparam) {
    if (!platform_window_alive(target)) return 0;
    PlatformMessageEvent e(message, wparam, lparam);
    QCoreApplication::sendEvent(static_cast<QObject*>(target), &e);
    return e.result;
}

// Posts come from any thread: the liveness check and the post happen under
// the lock that the destruction of a tracked window takes, so a window
// cannot go away between the two (Qt drops the events still queued for a
// destroyed receiver).
int platform_post_message(WindowHandle target, unsigned message, uintptr_t wparam,
                          intptr_t lparam) {
    if (target == nullptr) return 0;
    std::lock_guard<std::mutex> lock(g_dead_mutex);
    if (g_dead.count(target) != 0) return 0;
    QCoreApplication::postEvent(static_cast<QObject*>(target),
                                new PlatformMessageEvent(message, wparam, lparam));
    return 1;
}

int platform_post_message_text(WindowHandle target, unsigned message, uintptr_t wparam,
                               std::string_view text) {
    if (target == nullptr) return 0;
    std::lock_guard<std::mutex> lock(g_dead_mutex);
    if (g_dead.count(target) != 0) return 0;
    QCoreApplication::postEvent(static_cast<QObject*>(target),
                                new PlatformMessageEvent(message, wparam, std::string(text)));
    return 1;
}

int platform_post_message_owned(WindowHandle target, unsigned message, uintptr_t wparam,
                                void* payload, void (*release)(void*)) {
    {
        std::unique_lock<std::mutex> lock(g_dead_mutex);
        if (target != nullptr && g_dead.count(target) == 0) {
            // Qt deletes the events still queued for a receiver that is
            // destroyed, and with them their payloads.
            QCoreApplication::postEvent(
                static_cast<QObject*>(target),
                new PlatformMessageEvent(message, wparam, payload, release));
            return 1;
        }
    }
    if (payload && release) release(payload);
    return 0;
}

int platform_message_live_texts() {
    return g_live_texts.load();
}

void platform_window_track(WindowHandle window) {
    if (window == nullptr) return;
    {
        std::lock_guard<std::mutex> lock(g_dead_mutex);
        g_dead.erase(window);
    }
    auto* object = static_cast<QObject*>(window);
    QObject::connect(object, &QObject::destroyed, [window] {
        std::lock_guard<std::mutex> lock(g_dead_mutex);
        g_dead.insert(window);
    });
}

int platform_window_alive(WindowHandle window) {
    return window != nullptr && !is_dead(window) ? 1 : 0;
}
