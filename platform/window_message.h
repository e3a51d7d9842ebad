// Private window messages: a message number and two parameters delivered to a
// window (any QObject) as an event. Sending runs the receiver at once and
// answers its result (UI thread only); posting queues the message and may be
// called from any thread. A posted text travels with the message: the message
// owns its copy and frees it when it has been handled or dropped. A posted
// payload of another kind travels the same way with its own release function.
//
// A window handle is the pointer of the target QObject. Windows that come and
// go while others still hold their handle (the view windows) enrol with
// platform_window_track: once such a window is destroyed, a send to its handle
// answers 0 and a post to it is dropped, as for a null handle.
// Prefix platform_.
#pragma once

#include <cstdint>
#include <string_view>

using WindowHandle = void*;  // the target QObject

// The first private message number (messages 0x8000 + n).
inline constexpr unsigned kWmApp = 0x8000;

// Answers the receiver's result, 0 for a null or destroyed target.
intptr_t platform_send_message(WindowHandle target, unsigned message, uintptr_t wparam,
                               intptr_t lparam);
// 1 when queued, 0 for a null or destroyed target.
int platform_post_message(WindowHandle target, unsigned message, uintptr_t wparam, intptr_t lparam);
// Posts a message whose lparam is a text owned by the message (a copy of
// `text`); the receiver reads it during delivery and never frees it.
int platform_post_message_text(WindowHandle target, unsigned message, uintptr_t wparam,
                               std::string_view text);
// Posts a message whose lparam is `payload`. The message owns the payload:
// `release` is called with it once the message is gone, whether it was
// handled, ignored or dropped with a destroyed target, unless a receiver
// took it over (platform_message_take_payload). Also when the post itself
// fails (0). `release` may be null.
int platform_post_message_owned(WindowHandle target, unsigned message, uintptr_t wparam,
                                void* payload, void (*release)(void*));
// How many posted texts are still alive (tests).
int platform_message_live_texts();

// Enrols a window (a QObject) whose handle may outlive it: after its
// destruction sends and posts to the handle do nothing. UI thread only.
void platform_window_track(WindowHandle window);
// 1 while the handle is usable: not null and not a tracked window that has
// been destroyed.
int platform_window_alive(WindowHandle window);
