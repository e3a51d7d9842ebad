// Platform helpers (see platform_helpers.h).
#include "app/platform_helpers.h"

#include <QEvent>
#include <QKeyEvent>
#include <QObject>
#include <QWidget>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "platform/bounded_text.h"

namespace {

// Set by the install call and never reset; only read through
// ui2_invalid_parameter_handler_installed.
int g_policy_installed = 0;

// Three states, so a failed creation is remembered and never tried again.
enum class TaskbarState { NotTried, Available, Unavailable };
TaskbarState g_taskbar_state = TaskbarState::NotTried;
Ui2TaskbarList* g_taskbar = nullptr;
int g_taskbar_attempts = 0;

// Filters a dialog control's events by the flags it was installed with.
class ControlFilter : public QObject {
public:
    ControlFilter(QObject* parent, int flags) : QObject(parent), flags_(flags) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // Returning true consumes the event, so the control never scrolls its value on the wheel.
        if ((flags_ & 1) && event->type() == QEvent::Wheel) return true;
        if ((flags_ & 2) && event->type() == QEvent::KeyPress) {
            // A character is not the control's: it goes nowhere.
            const QString text = static_cast<QKeyEvent*>(event)->text();
            // Keys with empty text or a non-printable first character, such as arrows, Tab or
            // Enter, fall through to the control.
            if (!text.isEmpty() && text.at(0).isPrint()) return true;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    int flags_;
};

}  // namespace

void ui2_invalid_parameter_handler(const char* expression, const char* function, const char*,
                                   unsigned, uintptr_t) {
    // A range error returns to the bounded text call, which then fails with an empty destination
    // instead of ending the process.
    if (errno == ERANGE) return;
    std::fprintf(stderr, "invalid parameter %s in %s\n", expression ? expression : "?",
                 function ? function : "?");
    std::abort();
}

void ui2_install_invalid_parameter_handler() {
    platform_set_invalid_parameter_handler(ui2_invalid_parameter_handler);
    g_policy_installed = 1;
}
int ui2_invalid_parameter_handler_installed() {
    return g_policy_installed;
}

int32_t ui2_release_interlocked(void* block) {
    if (block == nullptr) return 0;
    // The count is the first 32 bits of the block; fetch_sub returns the old value, so a count of
    // 1 gives left 0 and frees the block.
    std::atomic_ref<int32_t> count(*static_cast<int32_t*>(block));
    const int32_t left = count.fetch_sub(1) - 1;
    if (left == 0) std::free(block);
    return left;
}

void ui2_subclass_dialog_control(QWidget* control, int flags) {
    if (control == nullptr) return;
    // The filter is a child of the control and goes with it.
    control->installEventFilter(new ControlFilter(control, flags));
}

Ui2TaskbarList* ui2_taskbar_list() {
    if (g_taskbar_state == TaskbarState::NotTried) {
        // Counted on the first call only, since the state leaves NotTried below.
        ++g_taskbar_attempts;
        // No taskbar button interface exists on this desktop.
        g_taskbar = nullptr;
        // g_taskbar is null here, so the first call always ends in Unavailable.
        g_taskbar_state = g_taskbar ? TaskbarState::Available : TaskbarState::Unavailable;
    }
    return g_taskbar_state == TaskbarState::Available ? g_taskbar : nullptr;
}

void ui2_release_taskbar_list() {
    // Marks unavailable rather than NotTried, so no later request tries again.
    g_taskbar = nullptr;
    g_taskbar_state = TaskbarState::Unavailable;
}

int ui2_taskbar_list_attempts() {
    return g_taskbar_attempts;
}

void ui2_free_counted_array(Ui2CountedArray* array) {
    if (array == nullptr) return;
    std::free(array->data);
    // Zeroed after freeing, so a second call frees a null pointer and leaves an empty record.
    array->data = nullptr;
    array->count = 0;
    array->capacity = 0;
}
