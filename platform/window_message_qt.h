// The event that carries a private window message (see window_message.h);
// receivers test for it in their event() handler.
#pragma once

#include <QEvent>

#include <cstdint>
#include <memory>
#include <string>

class PlatformMessageEvent : public QEvent {
public:
    PlatformMessageEvent(unsigned message, uintptr_t wparam, intptr_t lparam);
    PlatformMessageEvent(unsigned message, uintptr_t wparam, std::string text);
    ~PlatformMessageEvent() override;
    static QEvent::Type event_type();

    unsigned message;
    uintptr_t wparam;
    intptr_t lparam;        // points at the owned text when there is one
    intptr_t result = 0;    // the receiver's answer to a sent message

private:
    std::unique_ptr<std::string> text_;
};
