// The quick layer selection (see quick_layer_selection.h), and the model's
// QuickLayerSelection that runs it.
#include "dialogs/quick_layer_selection.h"

#include <QCheckBox>
#include <QCollator>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>

#include "foundation/ui_texts.h"
#include "model/document.h"
#include "model/layers.h"
#include "platform/message_box.h"
#include "views/view_services.h"

namespace {

// kLayerRole stores the layer number on each row's first item. This lets a row be traced back to
// its layer after sorting has reordered the rows.
constexpr int kTemplate = 47280;
constexpr int kLayerRole = Qt::UserRole + 1;
// The smallest client area, the invisible marker's rectangle.
constexpr int kMarkerWidth = 290, kMarkerHeight = 240;

QString text(int id) {
    return QString::fromUtf8(string_load_resource(id, nullptr, 0));
}

// A box that the user switches between on and off only; the dialog itself
// shows the third state for a mixed selection.
class TwoStateBox : public QCheckBox {
public:
    using QCheckBox::QCheckBox;

protected:
    // A click cycles only between on and off: checked becomes unchecked, while unchecked and
    // partially checked both become checked. The partial state is therefore reachable only through
    // setCheckState from the dialog.
    void nextCheckState() override {
        setCheckState(checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked);
    }
};

Qt::CheckState check_state(int state) {
    // Maps the dialog's states to Qt: 2 is partially checked, any other non-zero value is checked,
    // and 0 is unchecked.
    return state == 2 ? Qt::PartiallyChecked : state ? Qt::Checked : Qt::Unchecked;
}

// 1 when every state is on, 0 when none is, else 2.
int summary(const std::vector<int>& states) {
    // An empty list counts as all off. Otherwise {1,1} gives 1, {0,0} gives 0 and {1,0,1} gives 2.
    if (states.empty()) return 0;
    const auto on = std::count_if(states.begin(), states.end(), [](int s) { return s != 0; });
    return on == 0 ? 0 : on == static_cast<long>(states.size()) ? 1 : 2;
}

}  // namespace

QuickLayerSelectionDlg::QuickLayerSelectionDlg(Document* doc, int only_used,
                                               LayerVisibleSet set_state,
                                               LayerVisibleQuery get_state, void* context,
                                               int title_id, QWidget* owner)
    : Ui2SemiModalDialog(kTemplate, owner),
      doc_(doc),
      only_used_(only_used),
      set_state_(set_state),
      get_state_(get_state),
      context_(context),
      title_id_(title_id) {
    setObjectName("QuickLayerSelection");
    set_dialog_key("IDD_QUICK_LAYER_SELECTION");
    // Fills four parallel vectors, indexed alike: layers_, current_, start_ and rows_. Layers run
    // from 1 up to doc_layer_count_max(). With only_used_ set, a layer is skipped unless it has
    // parts, dimensions or texts. With no document the lists stay empty.
    for (int layer = 1; doc_ && layer <= doc_layer_count_max(); ++layer) {
        if (only_used_ && !doc_layer_has_parts(*doc_, layer) &&
            !doc_layer_used_by_dimensions(*doc_, layer) && !doc_layer_used_by_texts(doc_, layer))
            continue;
        // Without a query callback every layer starts as 0. start_ keeps the opening state so that
        // Cancel can restore it.
        const int state = get_state_ ? get_state_(doc_, layer, context_) : 0;
        layers_.push_back(layer);
        current_.push_back(state);
        start_.push_back(state);
        LayerRow row;
        dlg_layer_row_fill(doc_, layer, &row);
        rows_.push_back(row);
    }
    // order_ starts as the identity: row r shows the entry at index order_[r]. Sorting reorders
    // only this vector.
    for (size_t i = 0; i < layers_.size(); ++i) order_.push_back(static_cast<int>(i));
    // The combo box's starting entry is the document's current layer set.
    if (doc_) layer_state_ = doc_->layer_sets.current;
}

bool QuickLayerSelectionDlg::OnCreate() {
    // Busy is set while the widgets are made, and OnInitDialog clears it at its end. Every handler
    // returns early while busy is set, so signals raised by setup are ignored.
    set_busy(1);
    // The hidden marker holds the fixed rectangle that OnInitDialog uses as the smallest client
    // area.
    marker_ = new QWidget(this);
    marker_->setObjectName("marker");
    marker_->setGeometry(0, 0, kMarkerWidth, kMarkerHeight);
    marker_->hide();

    auto* layout = new QVBoxLayout(this);
    state_label_ = new QLabel(this);
    combo_ = new QComboBox(this);
    combo_->setObjectName("layer_states");
    list_ = new QTableWidget(this);
    list_->setObjectName("layers");
    // A TwoStateBox, so the user can only turn the box on or off. A mixed selection is shown as
    // partial by the dialog itself.
    box_ = new TwoStateBox(this);
    box_->setObjectName("visible");
    select_all_ = new QPushButton(this);
    select_all_->setObjectName("select_all");
    auto* ok = new QPushButton(this);
    ok->setObjectName("ok");
    auto* cancel = new QPushButton(this);
    cancel->setObjectName("cancel");
    ok->setText(text(40601));
    cancel->setText(text(40602));
    ok->setDefault(true);

    layout->addWidget(state_label_);
    layout->addWidget(combo_);
    layout->addWidget(list_, 1);
    auto* row = new QHBoxLayout;
    row->addWidget(box_);
    row->addStretch(1);
    row->addWidget(select_all_);
    layout->addLayout(row);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);

    connect(ok, &QPushButton::clicked, this, [this] { accept(); });
    connect(cancel, &QPushButton::clicked, this, [this] { reject(); });
    // A click on any column of a row toggles that row's layer.
    connect(list_, &QTableWidget::cellClicked, this, [this](int r, int) { toggle_row(r); });
    // When the table toggles a check indicator itself, the box is put back to current_, leaving
    // the decision to toggle_row through cellClicked. Busy keeps this restoring setCheckState from
    // re-entering the handler.
    connect(list_, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) {
        // The list's own toggling of a box: the click handler decides.
        if (busy() || !item || item->column() != 0) return;
        const int i = index_of(item->data(kLayerRole).toInt());
        if (i < 0) return;
        set_busy(1);
        item->setCheckState(check_state(current_[i] ? 1 : 0));
        set_busy(0);
    });
    connect(box_, &QCheckBox::clicked, this, [this] { box_clicked(); });
    connect(select_all_, &QPushButton::clicked, this, [this] { select_all(); });
    // activated is emitted only for the user's choice, not for setCurrentIndex in OnInitDialog, so
    // initialisation does not apply a layer set.
    connect(combo_, &QComboBox::activated, this, [this](int entry) { choose_layer_state(entry); });
    connect(list_->horizontalHeader(), &QHeaderView::sectionClicked, this,
            [this](int column) { sort_list(column); });
    return true;
}

bool QuickLayerSelectionDlg::OnInitDialog() {
    Ui2SemiModalDialog::OnInitDialog();
    set_busy(1);
    setWindowTitle(text(title_id_));
    combo_->clear();
    const LayerSetList& sets = doc_->layer_sets;
    // Layer sets are numbered from 1, so entry e of the combo box is set e + 1.
    for (int k = 1; k <= sets.count; ++k) combo_->addItem(QString::fromUtf8(sets.sets[k].name));
    // A set number below 1 is raised to 1. A number beyond the list leaves the combo box with no
    // entry (-1).
    if (layer_state_ < 1) layer_state_ = 1;
    combo_->setCurrentIndex(layer_state_ <= sets.count ? layer_state_ - 1 : -1);
    box_->setText(text(24001));
    select_all_->setText(text(24004));
    state_label_->setText(text(24010));

    list_->setShowGrid(true);
    list_->setSelectionBehavior(QAbstractItemView::SelectRows);
    // Whole rows are selected, and extended selection allows several; box_clicked and
    // refresh_state_box act on that selection.
    list_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list_->verticalHeader()->hide();
    list_->setColumnCount(3);
    list_->setHorizontalHeaderLabels({text(24692), text(24693), text(24695)});
    list_->setColumnWidth(0, 165);
    list_->setColumnWidth(1, 30);
    list_->setColumnWidth(2, 40);
    fill_list();

    // Fixed width; no lower than the marker.
    adjustSize();
    const int width = std::max(this->width(), kMarkerWidth);
    setMinimumSize(width, marker_->height());
    setMaximumWidth(width);
    resize(width, std::max(height(), marker_->height()));
    set_busy(0);
    return true;
}

// Linear search. It returns -1 for a layer that is not listed.
int QuickLayerSelectionDlg::index_of(int layer) const {
    const auto it = std::find(layers_.begin(), layers_.end(), layer);
    return it == layers_.end() ? -1 : static_cast<int>(it - layers_.begin());
}

int QuickLayerSelectionDlg::layer_at(int row) const {
    // Gives 0 when there is no list or no item. Listed layers start at 1, so index_of(0) is -1 and
    // callers skip such rows.
    QTableWidgetItem* item = list_ ? list_->item(row, 0) : nullptr;
    return item ? item->data(kLayerRole).toInt() : 0;
}

int QuickLayerSelectionDlg::state_of(int layer) const {
    const int i = index_of(layer);
    return i < 0 ? -1 : current_[i];
}

void QuickLayerSelectionDlg::fill_list() {
    // The earlier busy state is saved and restored, so a call from a busy handler such as
    // sort_list leaves busy set. The itemChanged signals raised by setItem are ignored either way.
    const int was_busy = busy();
    set_busy(1);
    // Every fill replaces all items; setItem deletes any item already at that cell. Row r shows
    // rows_[order_[r]].
    list_->setRowCount(static_cast<int>(order_.size()));
    for (int r = 0; r < static_cast<int>(order_.size()); ++r) {
        const int i = order_[r];
        const LayerRow& row = rows_[i];
        auto* name = new QTableWidgetItem(QString::fromUtf8(doc_layer_name(*doc_, row.layer)));
        // Only the name column is checkable, and it shows on or off, never partial.
        name->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        name->setData(kLayerRole, row.layer);
        name->setCheckState(check_state(current_[i] ? 1 : 0));
        auto* number = new QTableWidgetItem(QString::number(row.layer));
        number->setTextAlignment(Qt::AlignCenter);
        auto* parts = new QTableWidgetItem(QString::number(row.part_count));
        parts->setTextAlignment(Qt::AlignCenter);
        for (QTableWidgetItem* item : {number, parts})
            item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        list_->setItem(r, 0, name);
        list_->setItem(r, 1, number);
        list_->setItem(r, 2, parts);
    }
    set_busy(was_busy);
}

// keys_ holds four sort keys, with the newest first. Clicking the newest key's column flips its
// direction. Clicking any other column puts it in front, ascending (-1), shifts the older keys
// down and drops the oldest. For example, a click on column 2 after column 0 makes the keys 2 then
// 0.
void QuickLayerSelectionDlg::sort_list(int column) {
    if (busy() || column < 0 || column > 2) return;
    set_busy(1);
    if (keys_[0].column == column) {
        keys_[0].direction = -keys_[0].direction;
    } else {
        for (int k = 3; k > 0; --k) keys_[k] = keys_[k - 1];
        keys_[0] = {column, -1};
    }
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    collator.setNumericMode(true);
    const auto compare = [&](int a, int b) {
        const LayerRow& ra = rows_[a];
        const LayerRow& rb = rows_[b];
        for (const SortKey& key : keys_) {
            int c = 0;
            if (key.column == 0) {
                // Names are compared first by dlg_layer_name_letters_first. On a tie the collator
                // compares them case-insensitively and numerically, so "L2" sorts before "L10".
                c = dlg_layer_name_letters_first(ra.name, rb.name);
                if (c == 0)
                    c = collator.compare(QString::fromUtf8(ra.name), QString::fromUtf8(rb.name));
            } else if (key.column == 1) {
                // The sign idiom yields -1, 0 or 1 without overflow.
                c = (ra.layer > rb.layer) - (ra.layer < rb.layer);
            } else {
                c = (ra.part_count > rb.part_count) - (ra.part_count < rb.part_count);
            }
            // Direction -1 is ascending.
            if (c != 0) return key.direction < 0 ? c < 0 : c > 0;
        }
        // When every key ties, the lower layer number comes first, so the order is always strict.
        return ra.layer < rb.layer;
    };
    // Only indices move; rows_, current_ and layers_ keep their places. stable_sort keeps equal
    // entries in their previous order.
    std::stable_sort(order_.begin(), order_.end(), compare);
    fill_list();
    set_busy(0);
}

// index is the position in layers_, not a table row. The callback is applied before the stored
// state changes.
void QuickLayerSelectionDlg::set_layer(int index, int state) {
    if (set_state_) set_state_(doc_, layers_[index], state, context_);
    current_[index] = state;
}

// Finds the row or rows whose order_ entry is this index and sets their check box from current_.
void QuickLayerSelectionDlg::show_box(int index) {
    for (int r = 0; r < list_->rowCount(); ++r) {
        if (order_[r] != index) continue;
        if (QTableWidgetItem* item = list_->item(r, 0))
            item->setCheckState(check_state(current_[index] ? 1 : 0));
    }
}

void QuickLayerSelectionDlg::toggle_row(int row) {
    if (busy()) return;
    const int i = index_of(layer_at(row));
    if (i < 0) return;
    set_busy(1);
    // An on layer becomes 0 and an off layer 1. The views are redrawn at once, so the change shows
    // while the dialog is still open.
    set_layer(i, current_[i] ? 0 : 1);
    show_box(i);
    // The box shows only the clicked layer's new state, not a summary of the selection.
    box_->setCheckState(check_state(current_[i]));
    view_redraw_all(doc_);
    set_busy(0);
}

void QuickLayerSelectionDlg::box_clicked() {
    if (busy()) return;
    set_busy(1);
    // After a TwoStateBox click the box is either checked or unchecked, so every selected layer
    // gets 1 or 0.
    const int value = box_->checkState() == Qt::Checked ? 1 : 0;
    for (const QModelIndex& index : list_->selectionModel()->selectedRows(0)) {
        const int i = index_of(layer_at(index.row()));
        if (i < 0) continue;
        set_layer(i, value);
        show_box(i);
    }
    // Focus returns to the list so that keyboard selection carries on there.
    list_->setFocus();
    view_redraw_all(doc_);
    set_busy(0);
}

void QuickLayerSelectionDlg::select_all() {
    if (busy()) return;
    set_busy(1);
    // After selecting every row, the box summarises all listed layers; three of five on shows
    // partial.
    list_->selectAll();
    box_->setCheckState(check_state(summary(current_)));
    list_->setFocus();
    set_busy(0);
}

void QuickLayerSelectionDlg::refresh_state_box() {
    std::vector<int> selected;
    for (const QModelIndex& index : list_->selectionModel()->selectedRows(0)) {
        const int i = index_of(layer_at(index.row()));
        if (i >= 0) selected.push_back(current_[i]);
    }
    // With nothing selected the box keeps its previous state.
    if (!selected.empty()) box_->setCheckState(check_state(summary(selected)));
}

void QuickLayerSelectionDlg::choose_layer_state(int entry) {
    if (busy()) return;
    // Combo entries are 0-based and layer sets are 1-based. Sets without a visibility string are
    // not applied.
    const int k = entry + 1;
    const LayerSetList& sets = doc_->layer_sets;
    if (k < 1 || k > sets.count || !sets.sets[k].flags.visible) return;
    set_busy(1);
    layer_state_ = k;
    const char* visible = sets.sets[k].flags.visible;
    for (size_t i = 0; i < layers_.size(); ++i) {
        const int layer = layers_[i];
        // The set's visibility string is indexed by layer number, and '1' means visible. Listed
        // layers outside 1..kLayerCount are turned off.
        set_layer(static_cast<int>(i), layer >= 1 && layer <= kLayerCount && visible[layer] == '1');
        show_box(static_cast<int>(i));
    }
    // The box tells the state of the selected layers, as after "Select all".
    refresh_state_box();
    view_redraw_all(doc_);
    set_busy(0);
}

void QuickLayerSelectionDlg::OnOK() {
    // OK keeps what the handlers have already applied to the document, and only ends the dialog
    // with 1.
    EndDialog(1);
}

void QuickLayerSelectionDlg::OnCancel() {
    // Cancel undoes the live changes by handing each layer its start state through the callback,
    // then redraws.
    for (size_t i = 0; i < layers_.size(); ++i) set_layer(static_cast<int>(i), start_[i]);
    view_redraw_all(doc_);
    EndDialog(2);
}

// =============================================================================
// The model's handle
// =============================================================================

struct QuickLayerSelection::Impl {
    // Holds the constructor's arguments until DoModal builds a dialog from them.
    Document* doc;
    int only_used;
    LayerVisibleSet set_state;
    LayerVisibleQuery get_state;
    void* context;
    int title_id;
};

QuickLayerSelection::QuickLayerSelection(Document* doc, int option, LayerVisibleSet set_visible,
                                         LayerVisibleQuery is_visible, void* context, int title_id)
    : impl_(new Impl{doc, option, set_visible, is_visible, context, title_id}) {}

QuickLayerSelection::~QuickLayerSelection() {
    delete impl_;
}

int QuickLayerSelection::DoModal() {
    // Scripted runs show nothing: the next queued answer is the result.
    if (platform_message_box_scripted()) {
        // Any queued value is returned as it stands; without one the result is 2.
        int answer = 2;
        if (!platform_scripted_answer_take(&answer)) answer = 2;
        return answer;
    }
    // A new dialog is made on each call, so every run reads the layer states afresh through the
    // query callback.
    QuickLayerSelectionDlg dialog(impl_->doc, impl_->only_used, impl_->set_state, impl_->get_state,
                                  impl_->context, impl_->title_id);
    return dialog.DoModal();
}
