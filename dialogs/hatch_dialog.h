// The hatch properties dialog (template 104): the hatching of a set of
// faces (type, line distance and angle, pen and line type or those of the
// pattern file, alignment to the longest edge, object units, the pattern or
// bitmap file). In live mode every change is applied to the faces at once.
// The model runs it through its handle CSchraffur_dialog
// (model/services_used.h). Prefix dlg_hatch_.
#pragma once

#include <array>
#include <vector>

#include "app/semi_modal_dialog.h"
#include "model/part_assignments.h"

struct Document;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

// The controls that a hatch type enables or disables, in the order of the
// columns of a row of dlg_hatch_enable_row.
enum DlgHatchControl {
    kHatchDistance,
    kHatchAngle,
    kHatchPen,
    kHatchLinetype,
    kHatchObjectUnits,
    kHatchLongestEdge,
    kHatchFile,  // the file field with its group title
    kHatchSearch,
    kHatchLines,        // the title of the hatching lines' group
    kHatchPenOwn,       // the pen of the combo box
    kHatchPenFromFile,  // the pens of the pattern file
    kHatchLinetypeOwn,  // the line type of the combo box
    kHatchLinetypeFromFile,
    kHatchControlCount
};
using DlgHatchEnableRow = std::array<bool, kHatchControlCount>;
// The row of a type 0..9 (any other type: the row of 0, none).
const DlgHatchEnableRow& dlg_hatch_enable_row(int type);

// The hatch line distances (in the drawing unit, or object units) and the
// angles (degrees) a user may type.
constexpr double dlg_hatch_distance_min = 0.01, dlg_hatch_distance_max = 100000;
constexpr double dlg_hatch_angle_min = -360, dlg_hatch_angle_max = 360;

class CSchraffurDialog : public Ui2SemiModalDialog {
public:
    // `faces` are absolute face numbers; they are hatched only in live mode.
    CSchraffurDialog(Document* doc, int live, int face_coating, const HatchDialogValues& values,
                     std::vector<int> faces, QWidget* owner);

    const HatchDialogValues& values() const { return values_; }

    QWidget* control(DlgHatchControl c) const { return controls_[static_cast<size_t>(c)]; }
    QRadioButton* type_button(int type) const { return types_[static_cast<size_t>(type)]; }
    QRadioButton* pen_source(int from_file) const;
    QRadioButton* linetype_source(int from_file) const;
    QLineEdit* distance_edit() const { return distance_; }
    QLineEdit* angle_edit() const { return angle_; }
    QLineEdit* file_edit() const { return file_; }
    QPushButton* search_button() const { return search_; }
    QComboBox* pen_combo() const { return pen_; }
    QComboBox* linetype_combo() const { return linetype_; }
    QCheckBox* object_units_box() const { return object_units_; }
    QCheckBox* longest_edge_box() const { return longest_edge_; }
    QLabel* file_title() const { return file_title_; }

protected:
    bool OnCreate() override;
    bool OnInitDialog() override;
    // A distance or angle field that is in use and holds no number in its
    // range keeps the dialog open, with a message naming it.
    void OnOK() override;

private:
    void sync_pen_and_linetype();
    void enable_by_type();
    void type_chosen(int type);
    // The file search; false when the user cancelled it.
    bool search();
    // Writes into a control without the change handlers taking it as input.
    template <typename Write>
    void quietly(Write write);
    void show_file();
    void apply();
    // How the distance and angle fields are read: lengths in the drawing unit.
    DlgNumberReader number_reader() const;

    Document* doc_;
    HatchDialogValues values_;
    int pen_from_file_ = 0;
    int linetype_from_file_ = 0;
    int initialising_ = 1;
    int live_;
    int face_coating_;
    std::vector<int> faces_;
    std::array<QWidget*, kHatchControlCount> controls_{};
    std::array<QRadioButton*, 10> types_{};
    QLineEdit* file_ = nullptr;
    QLineEdit* distance_ = nullptr;
    QLineEdit* angle_ = nullptr;
    QComboBox* pen_ = nullptr;
    QComboBox* linetype_ = nullptr;
    QCheckBox* object_units_ = nullptr;
    QCheckBox* longest_edge_ = nullptr;
    QPushButton* search_ = nullptr;
    QLabel* file_title_ = nullptr;
    QButtonGroup* pen_source_ = nullptr;
    QButtonGroup* linetype_source_ = nullptr;
};
