// Question and message dialogs (see question_dialogs.h).
#include "dialogs/question_dialogs.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "foundation/ui_texts.h"
#include "platform/message_box.h"

namespace {

// Template ids passed to the Ui2SemiModalDialog base; each of the three dialog classes below hands
// its own one to the base constructor.
constexpr int kThreeWayTemplate = 129;
constexpr int kYesNoAllTemplate = 166;
constexpr int kMessageTemplate = 339;

// Every caption, question and button text in this file comes through here: string_load_resource is
// asked for the id with no buffer of its own, and its UTF-8 result becomes a QString.
QString text(int id) {
    return QString::fromUtf8(string_load_resource(id, nullptr, 0));
}

// Without a window system the dialogs answer as in scripted mode.
bool scripted() {
    // True when the platform reports scripted mode, or when the running application is not a
    // QApplication (a core-only application has no widgets to show). Only dreifach_wahl consults
    // it.
    return platform_message_box_scripted() ||
           !qobject_cast<QApplication*>(QCoreApplication::instance());
}

}  // namespace

// ---- dreifach_wahl_dialog ----------------------------------------------------------

dreifach_wahl_dialog::dreifach_wahl_dialog(QWidget* owner, int first_text)
    : Ui2SemiModalDialog(kThreeWayTemplate, owner), first_text_(first_text) {
    setObjectName("dreifach_wahl");
    set_dialog_key("IDD_DREIFACH_WAHL");
    // kEndCodes lets the middle and right mouse buttons end the dialog with 1 and 2, the codes of
    // the first two buttons.
    set_mouse_shortcuts(DlgMouseShortcuts::kEndCodes);
}

bool dreifach_wahl_dialog::OnCreate() {
    auto* layout = new QVBoxLayout(this);
    question_ = new QLabel(this);
    question_->setObjectName("question");
    question_->setWordWrap(true);
    layout->addWidget(question_);
    auto* row = new QHBoxLayout;
    const char* names[3] = {"button_41068", "button_41069", "button_41070"};
    for (int i = 0; i < 3; ++i) {
        buttons_[i] = new QPushButton(this);
        buttons_[i]->setObjectName(names[i]);
        // With auto-default off, a button does not become the default just because it has focus.
        buttons_[i]->setAutoDefault(false);
        // Buttons end with their position plus one: left 1, middle 2, right 3 (i = 2 gives 3).
        const int code = i + 1;
        connect(buttons_[i], &QPushButton::clicked, this, [this, code] { EndDialog(code); });
        row->addWidget(buttons_[i]);
    }
    layout->addLayout(row);
    return true;
}

bool dreifach_wahl_dialog::OnInitDialog() {
    // Texts come from consecutive ids: first_text_ is the caption, the next one the question, and
    // the next three the buttons. For example, 500 gives caption 500, question 501 and buttons 502
    // to 504.
    setWindowTitle(text(first_text_));
    question_->setText(text(first_text_ + 1));
    for (int i = 0; i < 3; ++i) buttons_[i]->setText(text(first_text_ + 2 + i));
    // The base initialisation runs last, after every text is in place, and its result is returned.
    return Ui2SemiModalDialog::OnInitDialog();
}

// ---- CJaNeinAlleAbbruch ------------------------------------------------------------

CJaNeinAlleAbbruch::CJaNeinAlleAbbruch(QWidget* owner)
    : Ui2SemiModalDialog(kYesNoAllTemplate, owner) {
    setObjectName("CJaNeinAlleAbbruch");
    set_dialog_key("IDD_Ja_Nein_Alle_Abbruch1");
    set_mouse_shortcuts(DlgMouseShortcuts::kCancelAccept);
}

void CJaNeinAlleAbbruch::set_message(const char* text) {
    // A null message is stored as an empty string, so OnInitDialog always has text to show.
    text_ = text ? text : "";
}

bool CJaNeinAlleAbbruch::OnCreate() {
    auto* layout = new QVBoxLayout(this);
    message_ = new QLabel(this);
    message_->setObjectName("message");
    message_->setWordWrap(true);
    layout->addWidget(message_);
    auto* row = new QHBoxLayout;
    struct Button {
        QPushButton** field;
        const char* name;
        int code;
    };
    // Each entry ties a member pointer to its object name and end code. The loop below fills yes_,
    // no_, all_ and cancel_ through these pointers.
    const Button buttons[4] = {{&yes_, "ok", 1},
                               {&no_, "button_43058", 7},
                               {&all_, "button_43059", 42},
                               {&cancel_, "cancel", 2}};
    for (const Button& b : buttons) {
        *b.field = new QPushButton(this);
        (*b.field)->setObjectName(b.name);
        (*b.field)->setAutoDefault(false);
        const int code = b.code;
        connect(*b.field, &QPushButton::clicked, this, [this, code] {
            // Yes and Cancel go through the OnOK and OnCancel hooks, which are not overridden
            // here. No (7) and "Yes, all" (42) end the dialog directly with their codes.
            if (code == 1)
                OnOK();
            else if (code == 2)
                OnCancel();
            else
                EndDialog(code);
        });
        row->addWidget(*b.field);
    }
    // Yes is the only button made default.
    yes_->setDefault(true);
    layout->addLayout(row);
    return true;
}

bool CJaNeinAlleAbbruch::OnInitDialog() {
    // Nothing sets the caption: the title bar stays empty.
    setWindowTitle(QString::fromUtf8(caption_.c_str()));
    message_->setText(QString::fromUtf8(text_.c_str()));
    yes_->setText(text(4031));
    no_->setText(text(4030));
    all_->setText(text(5384));
    cancel_->setText(text(40602));
    return Ui2SemiModalDialog::OnInitDialog();
}

// ---- CMessage_box -------------------------------------------------------------------

CMessage_box::CMessage_box(int text_id, QWidget* owner)
    : Ui2SemiModalDialog(kMessageTemplate, owner), text_id_(text_id) {
    setObjectName("CMessage_box");
    set_dialog_key("IDD_KV_MESSAGE_BOX");
    set_mouse_shortcuts(DlgMouseShortcuts::kCancelAccept);
}

// Writes only when the address is non-null. The value is dont_show_, the flag the check box's
// handler keeps.
void CMessage_box::dont_show_again(int* state) const {
    if (state) *state = dont_show_;
}

bool CMessage_box::OnCreate() {
    auto* layout = new QVBoxLayout(this);
    message_ = new QLabel(this);
    message_->setObjectName("message");
    message_->setAlignment(Qt::AlignCenter);
    message_->setWordWrap(true);
    check_ = new QCheckBox(this);
    check_->setObjectName("dont_show");
    // The flag flips between 0 and 1 on each click outside busy phases, and the box is then set to
    // match it. dont_show_again therefore reports this flag, not the widget.
    connect(check_, &QCheckBox::clicked, this, [this] {
        if (busy()) return;
        dont_show_ = 1 - dont_show_;
        check_->setChecked(dont_show_ != 0);
    });
    auto* buttons = new QDialogButtonBox(this);
    // The single OK button has AcceptRole, so clicking it makes the button box emit accepted.
    ok_ = buttons->addButton(QString(), QDialogButtonBox::AcceptRole);
    ok_->setObjectName("ok");
    ok_->setDefault(true);
    connect(buttons, &QDialogButtonBox::accepted, this, [this] { accept(); });
    layout->addWidget(message_);
    layout->addWidget(check_);
    layout->addWidget(buttons);
    return true;
}

bool CMessage_box::OnInitDialog() {
    // The title is a fixed literal, not a resource text.
    setWindowTitle(QStringLiteral("KAVRO"));
    message_->setText(text(text_id_));
    check_->setText(text(24840));
    // The box starts unchecked, matching dont_show_'s initial 0.
    check_->setChecked(false);
    ok_->setText(text(40601));
    return Ui2SemiModalDialog::OnInitDialog();
}

// ---- runners ------------------------------------------------------------------------

int dreifach_wahl(int id) {
    // In scripted mode the next queued answer is used only when it is 1, 2 or 3. A missing answer
    // or any other value gives 2; for example, a queued 5 returns 2.
    if (scripted()) {
        int answer = 0;
        if (platform_scripted_answer_take(&answer) && answer >= 1 && answer <= 3) return answer;
        return 2;
    }
    dreifach_wahl_dialog dialog(nullptr, id);
    const int code = dialog.DoModal();
    // Any end code outside 1..3 (closing the window, say) also becomes 2, the middle button's
    // code.
    return code >= 1 && code <= 3 ? code : 2;
}

int dlg_yes_no_all_question(const char* message) {
    CJaNeinAlleAbbruch dialog(nullptr);
    dialog.set_message(message);
    const int code = dialog.DoModal();
    // Only Yes 1, No 7 and "Yes, all" 42 pass through; every other end code is reported as Cancel,
    // 2. There is no scripted check here.
    return code == 1 || code == 7 || code == 42 ? code : 2;
}

int dlg_message_dont_show_again(int text_id, int* dont_show) {
    CMessage_box dialog(text_id, nullptr);
    const int code = dialog.DoModal();
    // The box's state is handed out after the dialog has ended, whatever button ended it.
    dialog.dont_show_again(dont_show);
    // Only end code 1 counts as OK; everything else becomes 2.
    return code == 1 ? 1 : 2;
}
