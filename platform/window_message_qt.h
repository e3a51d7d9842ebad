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
    // lparam is the payload; the event releases it unless it is taken.
    PlatformMessageEvent(unsigned message, uintptr_t wparam, void* payload, void (*release)(void*));
    ~PlatformMessageEvent() override;
    PlatformMessageEvent(const PlatformMessageEvent&) = delete;
    PlatformMessageEvent& operator=(const PlatformMessageEvent&) = delete;
    static QEvent::Type event_type();

    // The receiver takes over the owned payload: the event no longer releases
    // it. Answers the payload (null when there is none or it was taken).
    void* take_payload();

    unsigned message;
    uintptr_t wparam;
    intptr_t lparam;      // points at the owned text or payload when there is one
    intptr_t result = 0;  // the receiver's answer to a sent message

private:
    std::unique_ptr<std::string> text_;
    void* payload_ = nullptr;
    void (*release_)(void*) = nullptr;
};
