// The viewport properties dialog (template 42560): display switches (solid,
// invisible edges, shaded, materials, edges, shadow plane, hatching and its
// islands), the scale and the layers of one or more model viewports of a
// plot sheet. Every change reaches the viewports at once; the viewport
// properties command saves what Cancel puts back and runs it through
// dlg_plot_section_prop.
#pragma once

#include "app/semi_modal_dialog.h"
#include "foundation/grow_array.h"

struct Document;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

// The scales (1:n) and scaling factors a user may type.
constexpr double plot_viewport_scale_min = 0.001, plot_viewport_scale_max = 1000000;

class CPlotSectionProp : public Ui2SemiModalDialog {
public:
    // The viewports as (sheet row, viewport col) pairs, copied; the scale as
    // shown (a factor with scale_is_factor), the display flags and kind of
    // the first viewport.
    CPlotSectionProp(Document* doc, QWidget* parent, const IntPairTable* viewports,
                     int scale_is_factor, double scale, int flags, int kind);
    ~CPlotSectionProp() override;

    // The check box of a control id (42562 Solid ... 43188 "all details").
    QCheckBox* box(int id) const;
    QLineEdit* scale_edit() const { return scale_edit_; }
    QLabel* scale_label() const { return scale_label_; }
    QPushButton* layer_button() const { return layers_; }
    double current_scale() const { return scale_; }

protected:
    bool OnCreate() override;
    bool OnInitDialog() override;
    void OnCancel() override;
    // A scale field holding no scale in range keeps the dialog open, with a
    // message naming it.
    void OnOK() override;

private:
    void apply_flag(int bit, bool on);
    void clicked(int id);
    void scale_changed();
    void layer_settings();

    int initialising_ = 1;
    double initial_scale_;
    double scale_;
    int scale_is_factor_;
    int flags_;
    int kind_;
    Document* doc_;
    IntPairTable viewports_{};
    QLineEdit* scale_edit_ = nullptr;
    QLabel* scale_label_ = nullptr;
    QPushButton* layers_ = nullptr;
    struct Box {
        int id;
        QCheckBox* box;
    } boxes_[9] = {};
};
