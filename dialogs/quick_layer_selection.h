// The quick layer selection (template 47280): a compact list of layers,
// each with a check box that switches one on/off state of the layer through
// the caller's two callbacks at once (the model's visibility, or a plot
// viewport's), so the views follow while the dialog is open. Cancel writes
// the states at start back. Runs behind QuickLayerSelection
// (model/services_used.h). Prefix dlg_.
#pragma once

#include <vector>

#include "app/semi_modal_dialog.h"
#include "dialogs/layer_rows.h"
#include "model/services_used.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QTableWidget;

class QuickLayerSelectionDlg : public Ui2SemiModalDialog {
public:
    QuickLayerSelectionDlg(Document* doc, int only_used, LayerVisibleSet set_state,
                           LayerVisibleQuery get_state, void* context, int title_id,
                           QWidget* owner = nullptr);

    // The listed layers in ascending numbers, their states now and at start.
    const std::vector<int>& layers() const { return layers_; }
    const std::vector<int>& states() const { return current_; }
    QTableWidget* list() const { return list_; }
    QCheckBox* state_box() const { return box_; }
    QComboBox* layer_states() const { return combo_; }
    QPushButton* select_all_button() const { return select_all_; }
    // The invisible marker whose size is the smallest client area.
    QWidget* marker() const { return marker_; }
    // The layer of a list row (through the item's own data).
    int layer_at(int row) const;
    // The state of a listed layer (-1: not listed).
    int state_of(int layer) const;

protected:
    bool OnCreate() override;
    bool OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;

private:
    void fill_list();
    void sort_list(int column);
    void toggle_row(int row);
    void set_layer(int index, int state);
    void show_box(int index);
    void box_clicked();
    void select_all();
    void choose_layer_state(int entry);
    void refresh_state_box();
    int index_of(int layer) const;

    Document* doc_;
    int only_used_;
    LayerVisibleSet set_state_;
    LayerVisibleQuery get_state_;
    void* context_;
    int title_id_;
    std::vector<int> layers_, current_, start_;
    std::vector<LayerRow> rows_;
    std::vector<int> order_;  // list row -> index into layers_
    int layer_state_ = 1;
    struct SortKey {
        int column;
        int direction;
    } keys_[4] = {{1, -1}, {0, -1}, {0, -1}, {0, -1}};

    QWidget* marker_ = nullptr;
    QLabel* state_label_ = nullptr;
    QComboBox* combo_ = nullptr;
    QTableWidget* list_ = nullptr;
    QCheckBox* box_ = nullptr;
    QPushButton* select_all_ = nullptr;
};
