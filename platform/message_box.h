// The one function through which every message box and question is shown.
// Tests switch on scripted mode: nothing is shown, each box takes the next
// queued answer (or its default button when the queue is empty) and is
// recorded, so a test run can never block on a box. Without a QApplication
// (headless tools) boxes behave as in scripted mode and print to stderr.
// Prefix platform_message_box.
#pragma once

#include <string>
#include <string_view>
#include <vector>

// Buttons and icons, combined with '|', and the answers.
enum : unsigned {
    MB_OK = 0x0,
    MB_OKCANCEL = 0x1,
    MB_ABORTRETRYIGNORE = 0x2,
    MB_YESNOCANCEL = 0x3,
    MB_YESNO = 0x4,
    MB_RETRYCANCEL = 0x5,
    MB_TYPEMASK = 0xF,
    MB_ICONERROR = 0x10,
    MB_ICONQUESTION = 0x20,
    MB_ICONWARNING = 0x30,
    MB_ICONINFORMATION = 0x40,
    MB_ICONMASK = 0xF0,
    MB_DEFBUTTON1 = 0x000,
    MB_DEFBUTTON2 = 0x100,
    MB_DEFBUTTON3 = 0x200,
    MB_DEFMASK = 0xF00,
};
enum : int {
    IDOK = 1,
    IDCANCEL = 2,
    IDABORT = 3,
    IDRETRY = 4,
    IDIGNORE = 5,
    IDYES = 6,
    IDNO = 7,
};

// Show a box titled `title` and answer the button pressed (IDOK ...).
// Closing the box answers IDCANCEL where the box has a cancel button, else
// the default button.
int platform_message_box(std::string_view text, std::string_view title, unsigned flags);

// The same with a check box under the text ("Do not show this message
// again"); *checked holds its state on return.
int platform_message_box_with_check(std::string_view text, std::string_view title, unsigned flags,
                                    std::string_view check_text, bool* checked);

// A question titled `title` with buttons of our own texts, the button at
// default_index (from 0) preselected; answers the chosen button's index + 1,
// 0 when the box is closed without one.
int platform_message_box_choice(std::string_view title, const std::vector<std::string>& buttons,
                                int default_index);

// ---- test support -------------------------------------------------------
struct ShownMessageBox {
    std::string text;
    std::string title;
    unsigned flags = 0;
    int answer = 0;
    std::vector<std::string> buttons;  // the buttons of a choice
    int default_button = 0;            // of a choice: the preselected index
};

// Scripted mode on or off; switching clears the queue and the record.
void platform_message_box_set_scripted(bool on);
bool platform_message_box_scripted();
// Queue answers, taken in order by the next boxes; `checked` is the state the
// check box reports for boxes that have one.
void platform_message_box_queue_answer(int answer, bool checked = false);
// Takes the next queued answer for a dialog that has no window yet (the
// dialogs' stand-ins answer from the same queue); false when none is queued.
bool platform_scripted_answer_take(int* answer);
// Every box shown in scripted mode since it was switched on.
const std::vector<ShownMessageBox>& platform_message_box_shown();
void platform_message_box_clear_shown();
