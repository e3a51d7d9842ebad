// The position-number dialog: edits the options with which the position-
// number command numbers a list of parts (define or remove, base text,
// start, increment, which parts are left out). CPosnum_definieren, the
// model's handle on it (model/services_used.h), runs it on a copy of the
// command's record. Prefix dlg_.
#pragma once

#include "app/semi_modal_dialog.h"
#include "model/part_assignments.h"

class QCheckBox;
class QLineEdit;
class QRadioButton;
class QSpinBox;

class CPosnumDialog : public Ui2SemiModalDialog {
public:
    // Edits a copy of `options`; it opens with "Define" selected, as the
    // command numbers parts far more often than it removes their numbers.
    CPosnumDialog(const PosnumOptions& options, QWidget* owner);

    // The record as edited (also after Cancel: the caller decides).
    const PosnumOptions& options() const { return options_; }

    QLineEdit* base_text_edit() const { return base_; }
    QLineEdit* start_edit() const { return start_; }
    QSpinBox* increment_box() const { return increment_; }
    QRadioButton* define_radio() const { return define_; }
    QRadioButton* remove_radio() const { return remove_; }
    // 0 exclude noflat, 1 exclude nameless, 2 skip existing
    QCheckBox* option_box(int i) const { return boxes_[i]; }

protected:
    bool OnCreate() override;
    bool OnInitDialog() override;

private:
    PosnumOptions options_;
    QLineEdit* base_ = nullptr;
    QLineEdit* start_ = nullptr;
    QSpinBox* increment_ = nullptr;
    QRadioButton* define_ = nullptr;
    QRadioButton* remove_ = nullptr;
    QCheckBox* boxes_[3] = {nullptr, nullptr, nullptr};
};
