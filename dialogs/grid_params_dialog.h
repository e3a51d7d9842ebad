// The grid spacing dialog (template 153): the x, y and z spacings of the
// Document's grid and the checkerboard look of the 3D view's grid. OK reads
// the three texts into the Document (a text that is no length leaves its
// spacing); the checkerboard box switches the view's flag at once. The grid
// command of the 3D view runs it and undoes it on Cancel. Prefix dlg_.
#pragma once

#include "app/semi_modal_dialog.h"

struct Document;
class QCheckBox;
class QLineEdit;

class CGridParamsDlg : public Ui2SemiModalDialog {
public:
    CGridParamsDlg(Document* doc, QWidget* owner);

    QLineEdit* spacing_edit(int axis) const { return edits_[axis]; }  // 0 x, 1 y, 2 z
    QCheckBox* checkerboard_box() const { return checkerboard_; }

protected:
    bool OnCreate() override;
    bool OnInitDialog() override;
    void OnOK() override;

private:
    Document* doc_;
    QLineEdit* edits_[3] = {nullptr, nullptr, nullptr};
    QCheckBox* checkerboard_ = nullptr;
};

// Runs the dialog on the document under the main frame: 1 OK, 2 Cancel. In
// the message boxes' scripted mode nothing is shown and the Document is left
// as it is: the answer is the next queued one (2 when none is queued).
int dlg_grid_params(Document* doc);
