// The grid spacing dialog (see grid_params_dialog.h).
#include "dialogs/grid_params_dialog.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>

#include "app/services_used.h"
#include "dialogs/services_used.h"
#include "model/drawing_units.h"
#include "foundation/degree_math.h"
#include "foundation/number_text.h"
#include "foundation/string_utils.h"
#include "foundation/ui_texts.h"
#include "model/document.h"
#include "platform/message_box.h"
#include "views/view_services.h"

namespace {

constexpr int kTemplate = 153;
// A length text longer than this is cut before it is read.
constexpr int kMaxText = 29;

// Loads a resource text by its id and reads it as UTF-8; every title, label and button caption of
// the dialog is fetched through it.
QString text(int id) {
    return QString::fromUtf8(string_load_resource(id, nullptr, 0));
}

}  // namespace

CGridParamsDlg::CGridParamsDlg(Document* doc, QWidget* owner)
    : Ui2SemiModalDialog(kTemplate, owner), doc_(doc), unit_kind_(unit_kind(*doc)) {
    setObjectName("CGridParamsDlg");
    set_dialog_key("IDD_RASTER_SETTINGS");
    set_mouse_shortcuts(DlgMouseShortcuts::kCancelAccept);
    const double* s = doc_->grid_spacing;
    // Equal values starts on only when every pair of the three spacings lies within geom_tolerance
    // of each other: spacings 5, 5, 5 give 1, while 5, 5, 6 give 0 because x and z differ by 1.
    equal_values_ = std::fabs(s[0] - s[1]) <= geom_tolerance &&
                            std::fabs(s[0] - s[2]) <= geom_tolerance &&
                            std::fabs(s[1] - s[2]) <= geom_tolerance
                        ? 1
                        : 0;
    // The checkbox starts checked when the view's answer to this call is nonzero.
    checkerboard_on_ = ui2_view_checkerboard_grid(-1, 0) != 0 ? 1 : 0;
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
        // Each edit reports its text together with its own axis index (0 x, 1 y, 2 z), so
        // spacing_edited knows which entry of grid_spacing to change.
        connect(edits_[i], &QLineEdit::textChanged, this,
                [this, i](const QString& typed) { spacing_edited(i, typed); });
    }
    equal_box_ = new QCheckBox(text(24455), group);
    equal_box_->setObjectName("equal");
    form->addRow(equal_box_);
    connect(equal_box_, &QCheckBox::clicked, this, [this] {
        if (busy()) return;
        // The flag is flipped here and the box is set from it, so the two always agree; switching
        // equal values on makes copy_step write x's spacing and text into y and z before the views
        // redraw.
        equal_values_ = 1 - equal_values_;
        equal_box_->setChecked(equal_values_ != 0);
        copy_step();
        view_redraw_all(doc_);
        view_update_all();
    });
    checkerboard_ = new QCheckBox(text(25065), this);
    checkerboard_->setObjectName("checkerboard");
    // The checkerboard answers even while the dialog writes its fields.
    connect(checkerboard_, &QCheckBox::clicked, this, [this] {
        checkerboard_on_ = 1 - checkerboard_on_;
        checkerboard_->setChecked(checkerboard_on_ != 0);
        ui2_view_checkerboard_grid(checkerboard_on_, 1);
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
    equal_box_->setChecked(equal_values_ != 0);
    checkerboard_->setChecked(checkerboard_on_ != 0);
    // Written while the dialog is busy: opening it must not round the
    // Document's spacings to the digits shown.
    for (int i = 0; i < 3; ++i)
        dlg_show_number(edits_[i], QString::fromUtf8(format_length(*doc_, doc_->grid_spacing[i],
                                                                   unit_kind_, 1, 0)));
    // The copy step proper waits for the user; only the enabling is set now.
    edits_[1]->setEnabled(equal_values_ == 0);
    edits_[2]->setEnabled(equal_values_ == 0);
    return true;
}

void CGridParamsDlg::copy_step() {
    // The setText calls below raise textChanged on y and z; spacing_edited returns while copying_
    // is set, so y and z keep x's exact spacing instead of a value read back from the shown
    // digits.
    if (copying_) return;
    copying_ = 1;
    if (equal_values_ == 1) {
        doc_->grid_spacing[1] = doc_->grid_spacing[0];
        doc_->grid_spacing[2] = doc_->grid_spacing[0];
        edits_[1]->setText(edits_[0]->text());
        edits_[2]->setText(edits_[0]->text());
    }
    // Runs whether equal values is on or off, so switching it off enables y and z again.
    edits_[1]->setEnabled(equal_values_ == 0);
    edits_[2]->setEnabled(equal_values_ == 0);
    copying_ = 0;
}

void CGridParamsDlg::spacing_edited(int axis, const QString& typed) {
    if (busy() || copying_) return;
    // A spacing that OK would refuse does not reach the grid.
    double value = doc_->grid_spacing[axis];
    if (!dlg_number_in_range(typed, dlg_grid_spacing_min, dlg_grid_spacing_max,
                             dlg_length_reader(*doc_, kMaxText), &value))
        return;
    doc_->grid_spacing[axis] = value;
    // Only an edit of x is copied on; y and z are disabled under equal values, so no edit of them
    // arrives then.
    if (axis == 0 && equal_values_ == 1) copy_step();
    view_redraw_all(doc_);
    view_update_all();
}

void CGridParamsDlg::OnOK() {
    const int labels[3] = {24452, 24453, 24454};
    for (int i = 0; i < 3; ++i) {
        if (!edits_[i]->isEnabled()) continue;  // y and z follow x
        // Fields are checked in the order x, y, z; the first one that fails returns before the
        // base OnOK, so the dialog stays open.
        if (!check_number_field(edits_[i], text(labels[i]), dlg_grid_spacing_min,
                                dlg_grid_spacing_max, nullptr, dlg_length_reader(*doc_, kMaxText)))
            return;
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
