// Message boxes on QMessageBox, with a scripted mode for tests.
#include "platform/message_box.h"

#include <QApplication>
#include <QCheckBox>
#include <QMessageBox>
#include <QPushButton>

#include <algorithm>
#include <cstdio>
#include <deque>

namespace {

// A queued scripted answer and the state the check box reports with it.
struct Answer {
    int answer;
    bool checked;
};

bool g_scripted = false;
// Shared with platform_scripted_answer_take, so message boxes, choices and popup menus draw from
// one queue in call order.
std::deque<Answer> g_queue;
std::vector<ShownMessageBox> g_shown;

// The buttons of a box kind, first to last.
std::vector<int> buttons_of(unsigned flags) {
    // An unknown button type gets a single OK button.
    switch (flags & MB_TYPEMASK) {
        case MB_OKCANCEL:
            return {IDOK, IDCANCEL};
        case MB_ABORTRETRYIGNORE:
            return {IDABORT, IDRETRY, IDIGNORE};
        case MB_YESNOCANCEL:
            return {IDYES, IDNO, IDCANCEL};
        case MB_YESNO:
            return {IDYES, IDNO};
        case MB_RETRYCANCEL:
            return {IDRETRY, IDCANCEL};
        default:
            return {IDOK};
    }
}

int default_answer(unsigned flags) {
    std::vector<int> b = buttons_of(flags);
    // MB_DEFMASK >> 8 is the 0-based button index: MB_YESNO | MB_DEFBUTTON2 gives index 1, IDNO;
    // MB_OK | MB_DEFBUTTON3 gives index 2, past the one button, so IDOK.
    size_t i = (flags & MB_DEFMASK) >> 8;
    return i < b.size() ? b[i] : b[0];
}

QMessageBox::StandardButton qt_button(int id) {
    switch (id) {
        case IDOK:
            return QMessageBox::Ok;
        case IDCANCEL:
            return QMessageBox::Cancel;
        case IDABORT:
            return QMessageBox::Abort;
        case IDRETRY:
            return QMessageBox::Retry;
        case IDIGNORE:
            return QMessageBox::Ignore;
        case IDYES:
            return QMessageBox::Yes;
        case IDNO:
            return QMessageBox::No;
        default:
            return QMessageBox::NoButton;
    }
}

int show(std::string_view text, std::string_view title, unsigned flags, std::string_view check_text,
         bool* checked) {
    // No application instance at all also counts as headless, since qobject_cast of null gives
    // null.
    const bool headless = qobject_cast<QApplication*>(QCoreApplication::instance()) == nullptr;
    if (g_scripted || headless) {
        int answer = default_answer(flags);
        bool check = false;
        // Only scripted mode draws from the queue; a headless run without scripting always takes
        // the default button and reports the check box clear.
        if (g_scripted && !g_queue.empty()) {
            answer = g_queue.front().answer;
            check = g_queue.front().checked;
            g_queue.pop_front();
        }
        if (checked) *checked = check;
        if (g_scripted) {
            g_shown.push_back({std::string(text), std::string(title), flags, answer, {}, 0});
        } else {
            std::fprintf(stderr, "%.*s: %.*s\n", static_cast<int>(title.size()), title.data(),
                         static_cast<int>(text.size()), text.data());
        }
        return answer;
    }

    QMessageBox box;
    box.setWindowTitle(QString::fromUtf8(title.data(), static_cast<qsizetype>(title.size())));
    box.setText(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
    switch (flags & MB_ICONMASK) {
        case MB_ICONERROR:
            box.setIcon(QMessageBox::Critical);
            break;
        case MB_ICONQUESTION:
            box.setIcon(QMessageBox::Question);
            break;
        case MB_ICONWARNING:
            box.setIcon(QMessageBox::Warning);
            break;
        case MB_ICONINFORMATION:
            box.setIcon(QMessageBox::Information);
            break;
        default:
            break;
    }
    const std::vector<int> ids = buttons_of(flags);
    for (int id : ids) box.addButton(qt_button(id));
    box.setDefaultButton(qt_button(default_answer(flags)));
    const bool has_cancel = std::find(ids.begin(), ids.end(), IDCANCEL) != ids.end();
    // Escape, and so closing the window, acts like Cancel where the box has one, otherwise like
    // the default button.
    box.setEscapeButton(qt_button(has_cancel ? IDCANCEL : default_answer(flags)));
    QCheckBox* check_box = nullptr;
    if (checked) {
        check_box = new QCheckBox(
            QString::fromUtf8(check_text.data(), static_cast<qsizetype>(check_text.size())));
        check_box->setChecked(*checked);
        box.setCheckBox(check_box);  // the box owns it
    }
    box.exec();
    // Preset for a box closed without a click, matching the escape button chosen above.
    int answer = has_cancel ? IDCANCEL : default_answer(flags);
    QAbstractButton* clicked = box.clickedButton();
    for (int id : ids)
        if (clicked && clicked == box.button(qt_button(id))) answer = id;
    if (checked) *checked = check_box->isChecked();
    return answer;
}

}  // namespace

int platform_message_box(std::string_view text, std::string_view title, unsigned flags) {
    return show(text, title, flags, {}, nullptr);
}

int platform_message_box_with_check(std::string_view text, std::string_view title, unsigned flags,
                                    std::string_view check_text, bool* checked) {
    // With a null `checked` the check box is still shown; its state lands in this local.
    bool dummy = false;
    return show(text, title, flags, check_text, checked ? checked : &dummy);
}

void platform_message_box_set_scripted(bool on) {
    g_scripted = on;
    // Switching on and switching off both clear the queue and the record, so answers never carry
    // over from one test to the next.
    g_queue.clear();
    g_shown.clear();
}
bool platform_message_box_scripted() {
    return g_scripted;
}
void platform_message_box_queue_answer(int answer, bool checked) {
    g_queue.push_back({answer, checked});
}
bool platform_scripted_answer_take(int* answer) {
    if (g_queue.empty()) return false;
    // The queued check box state is dropped; only the answer is handed out.
    if (answer) *answer = g_queue.front().answer;
    g_queue.pop_front();
    return true;
}
const std::vector<ShownMessageBox>& platform_message_box_shown() {
    return g_shown;
}
void platform_message_box_clear_shown() {
    g_shown.clear();
}

int platform_message_box_choice(std::string_view title, const std::vector<std::string>& buttons,
                                int default_index) {
    const int n = static_cast<int>(buttons.size());
    // An out-of-range default falls back to the first button.
    if (default_index < 0 || default_index >= n) default_index = 0;
    const bool headless = qobject_cast<QApplication*>(QCoreApplication::instance()) == nullptr;
    if (g_scripted || headless) {
        // Answers are 1-based, so three buttons and default_index 2 give 3; no buttons give 0.
        // Unlike show, a headless choice prints nothing.
        int answer = n > 0 ? default_index + 1 : 0;
        if (g_scripted && !g_queue.empty()) {
            answer = g_queue.front().answer;
            g_queue.pop_front();
        }
        if (g_scripted) {
            // The title serves as both text and title, and flags are 0.
            ShownMessageBox shown{std::string(title), std::string(title), 0, answer, buttons,
                                  default_index};
            g_shown.push_back(std::move(shown));
        }
        return answer;
    }
    QMessageBox box;
    box.setWindowTitle(QString::fromUtf8(title.data(), static_cast<qsizetype>(title.size())));
    // The box repeats the title as its text.
    box.setText(box.windowTitle());
    std::vector<QPushButton*> added;
    for (const std::string& b : buttons)
        added.push_back(box.addButton(QString::fromStdString(b), QMessageBox::ActionRole));
    if (n > 0) box.setDefaultButton(added[static_cast<size_t>(default_index)]);
    box.exec();
    for (int i = 0; i < n; ++i)
        if (box.clickedButton() == added[static_cast<size_t>(i)]) return i + 1;
    return 0;
}
