// Private window messages over Qt events (see window_message.h).
#include "platform/window_message.h"

#include <QCoreApplication>
#include <QObject>

#include <atomic>

#include "platform/window_message_qt.h"

namespace {
std::atomic<int> g_live_texts{0};
}

PlatformMessageEvent::PlatformMessageEvent(unsigned m, uintptr_t w, intptr_t l)
    : QEvent(event_type()), message(m), wparam(w), lparam(l) {}

PlatformMessageEvent::PlatformMessageEvent(unsigned m, uintptr_t w, std::string text)
    : QEvent(event_type()), message(m), wparam(w), lparam(0),
      text_(std::make_unique<std::string>(std::move(text))) {
    lparam = reinterpret_cast<intptr_t>(text_->c_str());
    ++g_live_texts;
}

PlatformMessageEvent::~PlatformMessageEvent() {
    if (text_) --g_live_texts;
}

QEvent::Type PlatformMessageEvent::event_type() {
    static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
}

intptr_t platform_send_message(WindowHandle target, unsigned message, uintptr_t wparam,
                               intptr_t lparam) {
    if (target == nullptr) return 0;
    PlatformMessageEvent e(message, wparam, lparam);
    QCoreApplication::sendEvent(static_cast<QObject*>(target), &e);
    return e.result;
}

int platform_post_message(WindowHandle target, unsigned message, uintptr_t wparam,
                          intptr_t lparam) {
    if (target == nullptr) return 0;
    QCoreApplication::postEvent(static_cast<QObject*>(target),
                                new PlatformMessageEvent(message, wparam, lparam));
    return 1;
}

int platform_post_message_text(WindowHandle target, unsigned message, uintptr_t wparam,
                               std::string_view text) {
    if (target == nullptr) return 0;
    QCoreApplication::postEvent(static_cast<QObject*>(target),
                                new PlatformMessageEvent(message, wparam, std::string(text)));
    return 1;
}

int platform_message_live_texts() { return g_live_texts.load(); }
