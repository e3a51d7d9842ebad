// The grid spacing dialog (template 153): the x, y and z spacings of the
// Document's grid, "Equal values" that keeps y and z at x, and the
// checkerboard look of the 3D view's grid. Every edit goes into the
// Document at once (a text that is no length, or a spacing outside
// dlg_grid_spacing_min .. dlg_grid_spacing_max, leaves its spacing) and the
// views are redrawn, so the grid moves while the user types; OK refuses a
// field that holds no spacing in that range. The grid command of the 3D view
// runs the dialog and undoes it on Cancel. Prefix dlg_.
#pragma once

#include "app/semi_modal_dialog.h"

struct Document;
class QCheckBox;
class QLineEdit;

// The spacings a user may type, in the drawing unit.
constexpr double dlg_grid_spacing_min = 0.001, dlg_grid_spacing_max = 1000000;

class CGridParamsDlg : public Ui2SemiModalDialog {
public:
    CGridParamsDlg(Document* doc, QWidget* owner);

    QLineEdit* spacing_edit(int axis) const { return edits_[axis]; }  // 0 x, 1 y, 2 z
    QCheckBox* checkerboard_box() const { return checkerboard_; }
    QCheckBox* equal_box() const { return equal_box_; }

protected:
    bool OnCreate() override;
    bool OnInitDialog() override;
    void OnOK() override;

private:
    // With equal values, y and z take x's spacing and text; y and z are
    // editable exactly without it.
    void copy_step();
    void spacing_edited(int axis, const QString& typed);

    Document* doc_;
    int unit_kind_;
    int equal_values_ = 0;
    int checkerboard_on_ = 0;
    // Set only while the copy step writes y and z.
    int copying_ = 0;
    QLineEdit* edits_[3] = {nullptr, nullptr, nullptr};
    QCheckBox* equal_box_ = nullptr;
    QCheckBox* checkerboard_ = nullptr;
};

// Runs the dialog on the document under the main frame: 1 OK, 2 Cancel. In
// the message boxes' scripted mode nothing is shown and the Document is left
// as it is: the answer is the next queued one (2 when none is queued).
int dlg_grid_params(Document* doc);
