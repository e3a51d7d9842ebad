// Small adaptations of the run time and the desktop to the viewer: the
// bounded-text policy, interlocked reference-counted blocks, the dialog
// control filter, the taskbar button and counted arrays. Prefix ui2_.
#pragma once

#include <cstdint>

class QWidget;

// The policy of the bounded text functions (platform/bounded_text.h): a
// destination too small (errno ERANGE) lets the call return its error with
// an empty destination, and the caller goes on with the empty text; any
// other invalid parameter ends the process. Installed by the first start-up
// step.
void ui2_install_invalid_parameter_handler();
int ui2_invalid_parameter_handler_installed();
void ui2_invalid_parameter_handler(const char* expression, const char* function, const char* file,
                                   unsigned line, uintptr_t reserved);

// Decrements the 32-bit count at the start of a malloc'd block atomically;
// frees the block when it reaches 0. Returns the new count.
int32_t ui2_release_interlocked(void* block);

// Flags: 1 swallows wheel events; 2 the control takes no typed characters
// (key presses that carry text are kept from it; navigation keys still
// reach it). A null widget is ignored.
void ui2_subclass_dialog_control(QWidget* control, int flags);

// The taskbar button interface of the main window. The desktop offers none
// here: the first request tries once and every request answers null.
struct Ui2TaskbarList;
Ui2TaskbarList* ui2_taskbar_list();
void ui2_release_taskbar_list();
int ui2_taskbar_list_attempts();  // how often creation was tried (tests)

// A record of count, capacity and data array.
struct Ui2CountedArray {
    int count;
    int capacity;
    void* data;  // malloc'd
};
void ui2_free_counted_array(Ui2CountedArray* array);
