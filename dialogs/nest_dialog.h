// The options of the cutting optimisation (template 380): which
// optimisation runs, margins, nesting depth, rotation, grain and flipping
// of parts, raster accuracy and the switches for the programs that receive
// the result. One dialog lives for the whole run, so the options keep their
// last values from one use to the next; they change as the controls change,
// so Cancel keeps what was changed. Prefix dlg_nest_.
#pragma once

#include <cstdint>

#include "app/semi_modal_dialog.h"

struct Document;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QRadioButton;
class QSpinBox;

struct NestOptions {
    uint8_t rectangle_nesting_allowed = 0;
    int kind = 1;  // 1 saw (rectangles), 2 nesting rectangles, 3 nesting polygons
    double margin_parts = 0;
    double margin_stock = 0;
    uint8_t rotation_allowed = 1;
    uint8_t observe_grain = 0;
    uint8_t flip_allowed = 1;
    uint8_t second_program = 1;
    uint8_t special_parts = 1;
    uint8_t separate_materials = 1;
    uint8_t separate_materials_available = 0;
    int grain_direction = 0;  // 0 x, 1 y
    int depth = 2;
    int raster = 0;
    int cut_edge_banding = 0;
    int horizontal_drillings = 0;
    int output_inches = 0;
};

// The raster size of accuracy level 1..8 (128 .. 640); 0 for another level.
int dlg_nest_raster_of_level(int level);
// What a typed accuracy n stores: a level's raster, else n, at least 128.
int dlg_nest_raster_of_text(const char* text);

class CNestDialog : public Ui2SemiModalDialog {
public:
    explicit CNestDialog(QWidget* owner);

    void set_document(Document* doc) { doc_ = doc; }
    NestOptions& options() { return options_; }

    QRadioButton* kind_button(int kind) const { return kinds_[kind - 1]; }  // 1..3
    QLineEdit* margin_parts_edit() const { return margin_parts_; }
    QLineEdit* margin_stock_edit() const { return margin_stock_; }
    QLineEdit* depth_edit() const { return depth_; }
    QComboBox* accuracy_combo() const { return accuracy_; }
    QComboBox* grain_combo() const { return grain_dir_; }
    QCheckBox* rotation_box() const { return rotation_; }
    QCheckBox* grain_box() const { return grain_; }
    QCheckBox* flip_box() const { return flip_; }
    QCheckBox* inch_box() const { return inches_; }

protected:
    bool OnCreate() override;
    bool OnInitDialog() override;

private:
    void enable_by_kind();
    void enable_grain();

    Document* doc_ = nullptr;
    NestOptions options_;
    bool built_ = false;
    QRadioButton* kinds_[3] = {nullptr, nullptr, nullptr};
    QLineEdit* margin_parts_ = nullptr;
    QLineEdit* margin_stock_ = nullptr;
    QLabel* depth_label_ = nullptr;
    QLineEdit* depth_ = nullptr;
    QSpinBox* depth_spin_ = nullptr;
    QLabel* accuracy_label_ = nullptr;
    QComboBox* accuracy_ = nullptr;
    QComboBox* grain_dir_ = nullptr;
    QCheckBox* rotation_ = nullptr;
    QCheckBox* grain_ = nullptr;
    QCheckBox* flip_ = nullptr;
    QCheckBox* second_ = nullptr;
    QCheckBox* special_ = nullptr;
    QCheckBox* separate_ = nullptr;
    QCheckBox* edge_banding_ = nullptr;
    QCheckBox* drillings_ = nullptr;
    QCheckBox* inches_ = nullptr;
};

// The program's one dialog: made when the application starts, destroyed at
// its exit (null before and after).
void dlg_nest_dialog_create();
void dlg_nest_dialog_destroy();
