// Private window messages: a message number and two parameters delivered to a
// window (any QObject) as an event. Sending runs the receiver at once and
// answers its result (UI thread only); posting queues the message and may be
// called from any thread. A posted text travels with the message: the message
// owns its copy and frees it when it has been handled or dropped.
// Prefix platform_.
#pragma once

#include <cstdint>
#include <string_view>

using WindowHandle = void*;  // the target QObject

// Answers the receiver's result, 0 for a null target.
intptr_t platform_send_message(WindowHandle target, unsigned message, uintptr_t wparam,
                               intptr_t lparam);
// 1 when queued, 0 for a null target.
int platform_post_message(WindowHandle target, unsigned message, uintptr_t wparam,
                          intptr_t lparam);
// Posts a message whose lparam is a text owned by the message (a copy of
// `text`); the receiver reads it during delivery and never frees it.
int platform_post_message_text(WindowHandle target, unsigned message, uintptr_t wparam,
                               std::string_view text);
// How many posted texts are still alive (tests).
int platform_message_live_texts();
