// The questions and messages a standard message box cannot ask: three
// answers from five consecutive texts (dreifach_wahl_dialog), Yes / No /
// "Yes, all" / Cancel (CJaNeinAlleAbbruch), and a message with a box to
// suppress it for the rest of the run (CMessage_box). The shell runs them
// through dreifach_wahl, dlg_yes_no_all_question and
// dlg_message_dont_show_again. Prefix dlg_.
#pragma once

#include <string>

#include "app/semi_modal_dialog.h"

class QCheckBox;
class QLabel;
class QPushButton;

// Texts n (caption), n + 1 (question), n + 2 .. n + 4 (the buttons ending
// with 1, 2 and 3). The middle and right mouse buttons end with 1 and 2 as
// the first two buttons do; Enter and Esc end with 1 and 2 without storing
// the placement.
class dreifach_wahl_dialog : public Ui2SemiModalDialog {
public:
    dreifach_wahl_dialog(QWidget* owner, int first_text);

    QPushButton* button(int i) const { return buttons_[i]; }  // 0..2
    QLabel* question() const { return question_; }

protected:
    bool OnCreate() override;
    bool OnInitDialog() override;
    void OnOK() override { done(1); }
    void OnCancel() override { done(2); }

private:
    int first_text_;
    QLabel* question_ = nullptr;
    QPushButton* buttons_[3] = {nullptr, nullptr, nullptr};
};

// Yes 1, No 7, "Yes, all" 42, Cancel 2; the title bar stays empty.
class CJaNeinAlleAbbruch : public Ui2SemiModalDialog {
public:
    explicit CJaNeinAlleAbbruch(QWidget* owner);
    void set_message(const char* text);

    QLabel* message() const { return message_; }

protected:
    bool OnCreate() override;
    bool OnInitDialog() override;

private:
    std::string caption_;
    std::string text_;
    QLabel* message_ = nullptr;
    QPushButton* yes_ = nullptr;
    QPushButton* no_ = nullptr;
    QPushButton* all_ = nullptr;
    QPushButton* cancel_ = nullptr;
};

// The text of one string id, OK, and "Don't show this message again!".
class CMessage_box : public Ui2SemiModalDialog {
public:
    CMessage_box(int text_id, QWidget* owner);
    // The box's state (0 or 1) at the caller's address, whatever the end code.
    void dont_show_again(int* state) const;

    QCheckBox* check_box() const { return check_; }

protected:
    bool OnCreate() override;
    bool OnInitDialog() override;

private:
    int text_id_;
    int dont_show_ = 0;
    QLabel* message_ = nullptr;
    QCheckBox* check_ = nullptr;
    QPushButton* ok_ = nullptr;
};

// The runners (scripted mode: see dreifach_wahl in projectfile/services_used.h;
// the two others are run by the shell only outside it).
int dreifach_wahl(int id);
int dlg_yes_no_all_question(const char* text);
int dlg_message_dont_show_again(int text_id, int* dont_show);
