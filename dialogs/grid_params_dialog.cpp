// The grid spacing dialog (see grid_params_dialog.h).
#include "dialogs/grid_params_dialog.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/frame_access.h"
#include "app/view_options.h"
#include "model/drawing_units.h"
#include "foundation/number_text.h"
#include "foundation/string_utils.h"
#include "foundation/ui_texts.h"
#include "model/document.h"
#include "platform/message_box.h"

namespace {

constexpr int kTemplate = 153;
// A length text longer than this is cut before it is read.
constexpr int kMaxText = 29;

QString text(int id) {
    return QString::fromUtf8(string_load_resource(id, nullptr, 0));
}

}  // namespace

CGridParamsDlg::CGridParamsDlg(Document* doc, QWidget* owner)
    : Ui2SemiModalDialog(kTemplate, owner), doc_(doc) {
    setObjectName("CGridParamsDlg");
    set_dialog_key("IDD_RASTER_SETTINGS");
    set_mouse_shortcuts(DlgMouseShortcuts::kCancelAccept);
}

bool CGridParamsDlg::OnCreate() {
    auto* layout = new QVBoxLayout(this);
    auto* group = new QGroupBox(text(25064), this);
    auto* form = new QFormLayout(group);
    const int labels[3] = {24452, 24453, 24454};
    const char* names[3] = {"x", "y", "z"};
    for (int i = 0; i < 3; ++i) {
        edits_[i] = new QLineEdit(group);
        edits_[i]->setObjectName(names[i]);
        edits_[i]->setMaxLength(kMaxText);
        form->addRow(text(labels[i]), edits_[i]);
    }
    checkerboard_ = new QCheckBox(text(25065), this);
    checkerboard_->setObjectName("checkerboard");
    connect(checkerboard_, &QCheckBox::toggled, this, [this](bool on) {
        if (busy()) return;
        ui2_view_checkerboard_grid(on ? 1 : 0, 1);
    });
    auto* buttons = new QDialogButtonBox(this);
    QPushButton* ok = buttons->addButton(text(40601), QDialogButtonBox::AcceptRole);
    ok->setObjectName("ok");
    ok->setDefault(true);
    buttons->addButton(text(40602), QDialogButtonBox::RejectRole)->setObjectName("cancel");
    connect(buttons, &QDialogButtonBox::accepted, this, [this] { accept(); });
    connect(buttons, &QDialogButtonBox::rejected, this, [this] { reject(); });
    layout->addWidget(group);
    layout->addWidget(checkerboard_);
    layout->addWidget(buttons);
    return true;
}

bool CGridParamsDlg::OnInitDialog() {
    Ui2SemiModalDialog::OnInitDialog();
    setWindowTitle(text(24451));
    checkerboard_->setChecked(ui2_view_checkerboard_grid(-1, 0) != 0);
    for (int i = 0; i < 3; ++i)
        edits_[i]->setText(
            QString::fromUtf8(format_length(*doc_, doc_->grid_spacing[i], unit_kind(*doc_), 1, 0)));
    return true;
}

void CGridParamsDlg::OnOK() {
    for (int i = 0; i < 3; ++i) {
        char buffer[kMaxText + 1] = {};
        string_copy_bounded(buffer, edits_[i]->text().toUtf8().constData(), sizeof buffer);
        double value = doc_->grid_spacing[i];
        if (parse_length_field(*doc_, value, &value, buffer) == 0) doc_->grid_spacing[i] = value;
    }
    Ui2SemiModalDialog::OnOK();
}

int dlg_grid_params(Document* doc) {
    if (platform_message_box_scripted()) {
        int answer = 2;
        if (!platform_scripted_answer_take(&answer)) answer = 2;
        return answer;
    }
    CGridParamsDlg dialog(doc, ui2_main_window());
    return dialog.DoModal();
}
