// The value-entry dialogs that ask for one text or one length under a
// prompt: Center_1_text and Center_1_double, run by dlg_enter_text and
// dlg_enter_number (declared where their callers look for them,
// input/services_used.h). In the message boxes' scripted mode nothing is
// shown: each runner takes the next queued answer (1 OK, 2 cancel; OK when
// none is queued) and, on OK, the next value or text queued here (the
// initial one when none is). Prefix dlg_value_entry_.
#pragma once

#include <string>
#include <vector>

#include "app/semi_modal_dialog.h"

struct Document;
class QLabel;
class QLineEdit;
class QPushButton;

// A text under a prompt. The result follows every change of the edit (at
// most kDlgTextLength - 1 bytes), whichever way the dialog ends.
class Center_1_text : public Ui2SemiModalDialog {
public:
    Center_1_text(QWidget* owner, const char* prompt, const char* initial);

    const std::string& result() const { return result_; }
    QLineEdit* edit() const { return edit_; }

protected:
    bool OnCreate() override;
    bool OnInitDialog() override;

private:
    std::string prompt_;
    std::string initial_;
    std::string result_;
    QLabel* label_ = nullptr;
    QLineEdit* edit_ = nullptr;
    QPushButton* ok_ = nullptr;
    QPushButton* cancel_ = nullptr;
};

// A length under a prompt, shown and read in the Document's unit. A text
// that is no length makes the result the initial value again.
class Center_1_double : public Ui2SemiModalDialog {
public:
    Center_1_double(QWidget* owner, const Document* doc, const char* prompt, double initial,
                    int format_kind);

    double result() const { return result_; }
    QLineEdit* edit() const { return edit_; }

protected:
    bool OnCreate() override;
    bool OnInitDialog() override;

private:
    const Document* doc_;
    std::string prompt_;
    double initial_;
    double result_;
    int format_kind_;
    QLabel* label_ = nullptr;
    QLineEdit* edit_ = nullptr;
    QPushButton* ok_ = nullptr;
    QPushButton* cancel_ = nullptr;
};

// Asks for a length: 1 OK, 2 cancel; *result gets the dialog's result in
// both cases. `format_kind` is the number of decimals the initial value is
// shown with.
int dlg_enter_number(Document* doc, double* result, const char* prompt, double initial,
                     int format_kind);
// Asks for a text: 1 OK, 2 cancel; `result` (kDlgTextLength bytes) gets
// the dialog's text in both cases, cut at a whole character.
int dlg_enter_text(char* result, const char* prompt, const char* initial);
// The same for a caller's buffer of `size` bytes holding the initial text:
// it gets the dialog's text on OK only.
int dlg_enter_text(const char* prompt, char* text, int size);

// ---- test support -------------------------------------------------------
void dlg_value_entry_queue_number(double value);
void dlg_value_entry_queue_text(const std::string& text);
// The prompts the dialogs were asked with, oldest first; cleared with the queues.
const std::vector<std::string>& dlg_value_entry_prompts();
void dlg_value_entry_clear();
