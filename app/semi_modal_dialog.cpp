// Semi-modal dialogs (see semi_modal_dialog.h).
#include "app/semi_modal_dialog.h"

#include <QGuiApplication>
#include <QIcon>
#include <QScreen>

#include "app/input_context.h"

Ui2SemiModalDialog::Ui2SemiModalDialog(int template_id, QWidget* owner)
    : QDialog(owner), template_id_(template_id) {
    // Modeless: the owner stays usable while the dialog waits.
    setModal(false);
}

Ui2SemiModalDialog::~Ui2SemiModalDialog() = default;

int Ui2SemiModalDialog::DoModal() {
    result_ = -1;
    ui2_push_input_context(2, &context_);
    if (!OnCreate()) {
        ui2_pop_input_context();
        return result_;
    }
    Ui2DialogFontOccManager::PreCreateDialog(this);
    OnInitDialog();
    Ui2DialogFontOccManager::PostCreateDialog(this);
    show();
    ui2_input_focus_window(this);
    continue_modal_ = true;
    while (continue_modal_) {
        InputEvent event;
        ui2_wait_input_event(&event);
        // The loop may have ended while it waited (done() from a button).
        if (!continue_modal_) break;
        if (event.kind == kInputEventAccept)
            OnOK();
        else if (event.kind == kInputEventCancel)
            OnCancel();
    }
    ui2_pop_input_context();
    continue_modal_ = false;
    hide();
    return result_;
}

void Ui2SemiModalDialog::EndModalLoop(int result) {
    result_ = result;
    continue_modal_ = false;
    ui2_input_event_pending(1);
}

void Ui2SemiModalDialog::done(int result) {
    QDialog::done(result);
    EndModalLoop(result);
}

bool Ui2SemiModalDialog::OnInitDialog() {
    adjustSize();
    if (QWidget* owner = parentWidget()) {
        QRect r = rect();
        r.moveCenter(owner->geometry().center());
        move(r.topLeft());
    }
    setWindowIcon(QIcon(":/icons/application_64.png"));
    return true;
}
