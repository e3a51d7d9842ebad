// The layer attributes dialog (template 192): all 256 layers in a sortable
// list whose visible, selectable and changeable boxes, names, pens and line
// types are edited, the work layer, and the Document's named layer states
// (layer_states.cpp). Every change reaches the Document at once through the
// apply step; Cancel restores the layer table and the states from backups
// taken at construction. Run with result -1 it chooses several layers, else
// one. Runs behind CLayerAttribute (model/services_used.h). Prefix dlg_.
#pragma once

#include <QAbstractTableModel>
#include <QImage>

#include <vector>

#include "app/semi_modal_dialog.h"
#include "dialogs/layer_rows.h"
#include "model/document.h"
#include "model/layers.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QTableView;
class CLinetypeCombo;
class CPenComboBox_kvd;
class CLayerAttributeDlg;

// The list's model: one row per layer, in the order the dialog sorted them.
class LayerListModel : public QAbstractTableModel {
public:
    explicit LayerListModel(CLayerAttributeDlg* dialog);
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    void refresh() {
        beginResetModel();
        endResetModel();
    }

private:
    CLayerAttributeDlg* dialog_;
};

// The sort keys shared by every run: (column, direction) pairs, direction
// -1 ascending, and the empty-layers-to-bottom flag.
struct LayerSortKeys {
    int column[11];
    int direction[11];
    int empty_to_bottom;
};

class CLayerAttributeDlg : public Ui2SemiModalDialog {
public:
    // Columns of the list.
    enum Column {
        kName,
        kNumber,
        kVisible,
        kSelectable,
        kChangeable,
        kPen,
        kLinetype,
        kParts,
        kDim,
        kTxt,
        kColumns
    };

    CLayerAttributeDlg(Document* doc, int layer_state, int result, const char* title,
                       int work_layer, int* always_load, int* import_start,
                       QWidget* owner = nullptr);
    ~CLayerAttributeDlg() override;

    // ---- results ----
    int chosen_layers(std::vector<int>* layers) const;
    int result_value() const { return result_; }
    int always_load() const { return always_load_ ? *always_load_ : 0; }

    // ---- what the list shows ----
    const LayerRow& row(int layer) const { return rows_[layer]; }
    // The layer shown at a view row; 0 outside.
    int layer_at(int view_row) const;
    int view_row_of(int layer) const;
    int work_layer() const { return work_layer_; }
    int tri_state(int k) const { return tri_[k]; }  // 0 visible, 1 selectable, 2 changeable
    int take_over() const { return take_over_; }
    static LayerSortKeys& sort_keys();
    // The pen swatch of the list: white, rows 4..11 in the pen's screen
    // colour from the third column on.
    static QImage pen_swatch(const Document& doc, int pen);
    static int compare_rows(const LayerRow& a, const LayerRow& b, const LayerSortKeys& keys);

    // ---- the layer states (layer_states.cpp) ----
    const LayerSetList& states() const { return states_; }
    int current_state() const { return state_; }
    // The text unchanged when no state has it, else with ";1", ";2" ...
    std::string unique_state_name(const char* text) const;

    // ---- controls (tests) ----
    QTableView* list() const { return list_; }
    QCheckBox* tri_button(int k) const { return tri_buttons_[k]; }
    QComboBox* state_combo() const { return state_combo_; }
    QCheckBox* protected_box() const { return protected_box_; }
    QCheckBox* empty_to_bottom_box() const { return empty_box_; }
    QCheckBox* take_over_box() const { return take_over_box_; }
    QCheckBox* always_load_box() const { return always_box_; }
    QCheckBox* import_box() const { return import_box_; }
    QLineEdit* import_edit() const { return import_edit_; }
    CPenComboBox_kvd* pen_combo() const { return pen_combo_; }
    CLinetypeCombo* linetype_combo() const { return linetype_combo_; }
    QPushButton* button(const char* name) const;

    // A click in the list at a view row and column, x pixels from the cell's left.
    void click_cell(int view_row, int column, int x);
    // A click on a column heading.
    void sort_by(int column);

protected:
    bool OnCreate() override;
    bool OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    friend class LayerListModel;
    void sort_rows();
    void refresh_list();
    void recompute_tri();
    void show_tri();
    void tri_clicked(int k);
    void apply_to_document();
    void combo_closed(bool pen);
    void clean_up_names();
    void reset_pens();
    bool is_protected() const;
    void selection_changed();
    void rename_row(int layer, const QString& text);

    // layer_states.cpp
    void fill_state_combo();
    void show_state();
    void state_chosen(int entry);
    void switch_to_state(int k, int source);
    void commit_rename();
    void state_text_edited(const QString& text);
    void protected_clicked();
    void delete_state();
    void save_states();
    void load_states();
    void save_as_default();
    void import_text_changed();
    void import_box_clicked();
    void rows_from_state();

    Document* doc_;
    int result_;
    int work_layer_;
    std::string title_;
    int* always_load_;
    int* import_start_;
    LayerRow rows_[kLayerCount + 1];
    std::vector<int> order_;  // view row -> layer
    bool have_rows_ = false;
    int tri_[3] = {0, 0, 0};
    int take_over_ = 0;
    LayerSetList states_{};
    LayerSetList backup_states_{};
    LayerTable backup_table_{};
    int state_ = 1;
    int state_at_start_ = 1;
    std::vector<int> chosen_;
    int editing_layer_ = 0;
    bool checkpoint_taken_ = false;
    bool resetting_name_ = false;
    // Text the user typed into the state combo, not yet taken as the name.
    bool rename_pending_ = false;
    QString typed_name_;

    LayerListModel* model_ = nullptr;
    QTableView* list_ = nullptr;
    QCheckBox* tri_buttons_[3] = {nullptr, nullptr, nullptr};
    QComboBox* state_combo_ = nullptr;
    QCheckBox* protected_box_ = nullptr;
    QCheckBox* empty_box_ = nullptr;
    QCheckBox* take_over_box_ = nullptr;
    QCheckBox* always_box_ = nullptr;
    QCheckBox* import_box_ = nullptr;
    QLineEdit* import_edit_ = nullptr;
    CPenComboBox_kvd* pen_combo_ = nullptr;
    CLinetypeCombo* linetype_combo_ = nullptr;
};
