// The layer attributes dialog (see layer_attribute_dialog.h): the list, its
// sorting and clicks, the tri-state buttons, the apply step, OK and Cancel,
// and the model's CLayerAttribute that runs it. The layer states are in
// layer_states.cpp.
#include "dialogs/layer_attribute_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "app/message_boxes.h"
#include "app/app_settings.h"
#include "dimensions/dimension_display.h"
#include "foundation/number_text.h"
#include "foundation/ui_texts.h"
#include "model/layers.h"
#include "model/line_types.h"
#include "model/part_info_columns.h"
#include "model/part_table.h"
#include "model/pens.h"
#include "model/services_used.h"
#include "platform/message_box.h"
#include "platform/pattern_brush_qt.h"
#include "plot/services_used.h"
#include "projectfile/undo.h"
#include "views/view_services.h"

namespace {

constexpr int kTemplate = 192;
// Profile section that holds the sort keys; OnInitDialog reads it and OnOK writes it back under
// the same key names.
constexpr const char* kSortSection = "Layerattribute";
constexpr int kStateDialogColumns[] = {2, 3, 4, 5, 6};

// Loads resource string id and reads it as UTF-8; every caption and header in this dialog goes
// through it.
QString text(int id) {
    return QString::fromUtf8(string_load_resource(id, nullptr, 0));
}

// The small pictures of the list: box, ticked box, markers, line types.
QPixmap box_picture(bool ticked) {
    QPixmap pm(16, 16);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setPen(Qt::black);
    p.setBrush(Qt::white);
    p.drawRect(2, 2, 11, 11);
    if (ticked) {
        p.setPen(QPen(Qt::black, 2));
        p.drawLine(4, 8, 7, 11);
        p.drawLine(7, 11, 12, 4);
    }
    return pm;
}

// Draws up to a few bold 10-pixel letters centred in a 16 by 16 transparent pixmap, used for the
// dimension and text markers.
QPixmap letter_picture(const char* letters, QColor colour) {
    QPixmap pm(16, 16);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    QFont f = p.font();
    f.setPixelSize(10);
    f.setBold(true);
    p.setFont(f);
    p.setPen(colour);
    p.drawText(QRect(0, 0, 16, 16), Qt::AlignCenter, letters);
    return pm;
}

// A filled green triangle pointing right, shown in the name column of the work layer only.
QPixmap work_marker() {
    QPixmap pm(16, 16);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 128, 0));
    const QPoint arrow[3] = {{3, 2}, {13, 8}, {3, 14}};
    p.drawPolygon(arrow, 3);
    return pm;
}

// Paints a 2-pixel-high bar across the middle of the pixmap with the line type's pattern; if no
// brush can be made, the blank transparent pixmap comes back.
QPixmap linetype_picture(int type) {
    QPixmap pm(16, 16);
    pm.fill(Qt::transparent);
    PatternBrush* brush = linetype_pattern_brush(type, 24, 2);
    if (!brush) return pm;
    QPainter p(&pm);
    // The pattern keeps its shape but is recoloured black, so every line type picture uses the
    // same colour.
    QBrush bar = brush->brush;
    bar.setColor(Qt::black);
    // The brush origin sits on the bar's top edge so the pattern starts at the left of the bar
    // rather than at an offset from row 0.
    p.setBrushOrigin(0, 7);
    p.fillRect(QRect(0, 7, 16, 2), bar);
    // The brush came from linetype_pattern_brush and is freed here after painting; the copied
    // QBrush in bar stays usable.
    platform_pattern_brush_free(brush);
    return pm;
}

// Returns -1, 0 or 1 for the sign of v, e.g. sign(-7) = 0 - 1 = -1, so compare_rows yields only
// those three values.
int sign(int v) {
    return (v > 0) - (v < 0);
}

}  // namespace

// =============================================================================
// The list model
// =============================================================================

LayerListModel::LayerListModel(CLayerAttributeDlg* dialog)
    : QAbstractTableModel(dialog), dialog_(dialog) {}

// The table is flat: child indexes get no rows, and the top level has one row per entry of the
// dialog's order_ vector.
int LayerListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(dialog_->order_.size());
}

int LayerListModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : CLayerAttributeDlg::kColumns;
}

// Header texts are loaded from resource ids, one per column in column order; only horizontal
// display text is given, vertical headers are hidden anyway.
QVariant LayerListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    static const int ids[CLayerAttributeDlg::kColumns] = {50, 55, 51, 52, 80, 85, 347, 54, 81, 82};
    if (orientation != Qt::Horizontal || section < 0 || section >= CLayerAttributeDlg::kColumns)
        return {};
    if (role == Qt::DisplayRole) return text(ids[section]);
    return {};
}

// Only the name column is editable, and only while the current layer state is not protected; every
// other cell is just enabled and selectable.
Qt::ItemFlags LayerListModel::flags(const QModelIndex& index) const {
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (index.column() == CLayerAttributeDlg::kName && !dialog_->is_protected())
        f |= Qt::ItemIsEditable;
    return f;
}

// The view row is turned into a layer number through order_, so sorting only reorders order_ and
// never moves rows_; a row outside order_ gives layer 0 and an empty value.
QVariant LayerListModel::data(const QModelIndex& index, int role) const {
    const int layer = dialog_->layer_at(index.row());
    if (layer < 1) return {};
    const LayerRow& row = dialog_->rows_[layer];
    const int column = index.column();
    using D = CLayerAttributeDlg;
    if (role == Qt::DisplayRole || role == Qt::EditRole) {
        switch (column) {
            case D::kName:
                return QString::fromUtf8(row.name);
            case D::kNumber:
                return row.layer;
            case D::kPen:
                return row.pen;
            case D::kLinetype:
                // The shown line type is kept in the range 0 to the document's line type count, so
                // a stored number above the count shows as the count.
                return std::clamp(row.linetype, 0, doc_linetype_count());
            case D::kParts:
                // A layer with no parts shows a dash instead of 0.
                return row.part_count ? QVariant(row.part_count) : QVariant(QStringLiteral("-"));
            default:
                return {};
        }
    }
    if (role == Qt::DecorationRole) {
        // Built once on first use and shared by all cells and all dialog runs.
        static const QPixmap empty = box_picture(false), ticked = box_picture(true);
        switch (column) {
            case D::kName:
                if (layer == dialog_->work_layer_) return work_marker();
                return {};
            case D::kVisible:
                return row.visible ? ticked : empty;
            case D::kSelectable:
                return row.selectable ? ticked : empty;
            case D::kChangeable:
                return row.changeable ? ticked : empty;
            case D::kPen:
                return QPixmap::fromImage(D::pen_swatch(*dialog_->doc_, row.pen));
            case D::kLinetype:
                // A line type picture exists only for types 1 to 4, and only when that type exists
                // in the document.
                if (row.linetype >= 1 && row.linetype <= 4 && row.linetype <= doc_linetype_count())
                    return linetype_picture(row.linetype);
                return {};
            case D::kDim:
                return row.used_by_dimensions ? letter_picture("D", Qt::darkBlue) : QVariant();
            case D::kTxt:
                return row.used_by_texts ? letter_picture("T", Qt::darkRed) : QVariant();
            default:
                return {};
        }
    }
    if (role == Qt::TextAlignmentRole) {
        if (column == D::kName) return int(Qt::AlignLeft | Qt::AlignVCenter);
        if (column == D::kNumber || column == D::kParts)
            return int(Qt::AlignRight | Qt::AlignVCenter);
        return int(Qt::AlignCenter);
    }
    // UserRole carries the layer number, which stays right whatever the sort order.
    if (role == Qt::UserRole) return layer;
    return {};
}

// Only a name edit is taken; rename_row itself drops the edit for a protected state or a layer out
// of range.
bool LayerListModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (role != Qt::EditRole || index.column() != CLayerAttributeDlg::kName) return false;
    dialog_->rename_row(dialog_->layer_at(index.row()), value.toString());
    return true;
}

// =============================================================================
// Construction
// =============================================================================

LayerSortKeys& CLayerAttributeDlg::sort_keys() {
    // The keys are a function-level static, so all dialogs share them and they survive between
    // runs; 11 slots, each starting with column 0 (no key) and direction -1 (ascending), and
    // unused layers sorted to the bottom.
    static LayerSortKeys keys = [] {
        LayerSortKeys k{};
        for (int i = 0; i < 11; ++i) {
            k.column[i] = 0;
            k.direction[i] = -1;
        }
        k.empty_to_bottom = 1;
        return k;
    }();
    return keys;
}

CLayerAttributeDlg::CLayerAttributeDlg(Document* doc, int layer_state, int result,
                                       const char* title, int work_layer, int* always_load,
                                       int* import_start, QWidget* owner)
    : Ui2SemiModalDialog(kTemplate, owner),
      doc_(doc),
      result_(result),
      work_layer_(work_layer),
      title_(title ? title : ""),
      always_load_(always_load),
      import_start_(import_start) {
    // The object name and dialog key identify this dialog to the base class.
    setObjectName("CLayerAttribute");
    set_dialog_key("IDD_LAYERATTRIBUTE2");
    // A work layer outside 1 to kLayerCount falls back to layer 1.
    if (work_layer_ < 1 || work_layer_ > kLayerCount) work_layer_ = 1;
    // Without a document the rows are never filled and have_rows_ is not set here, so the apply,
    // OK and Cancel steps skip their work.
    if (!doc_) return;

    // Working and backup copies of the layer states.
    const LayerSetList& sets = doc_->layer_sets;
    // Two copies of the document's layer states are made: states_ is edited by the dialog,
    // backup_states_ is put back on Cancel. If either cannot be grown both are freed and the
    // dialog runs without rows.
    if (doc_layer_sets_resize(&states_, sets.count) != 0 ||
        doc_layer_sets_resize(&backup_states_, sets.count) != 0) {
        doc_layer_sets_free(&states_);
        doc_layer_sets_free(&backup_states_);
        return;
    }
    for (int k = 1; k <= sets.count; ++k) {
        doc_layer_set_copy(&states_.sets[k], &sets.sets[k]);
        doc_layer_set_copy(&backup_states_.sets[k], &sets.sets[k]);
    }
    states_.current = backup_states_.current = sets.current;
    // The backup of the whole layer table is what OnCancel copies back; its state field tells
    // OnCancel whether the copy exists.
    if (doc_layer_table_alloc(&backup_table_, kLayerCount) == 0)
        doc_layer_table_copy(&backup_table_, &doc_->layers);

    // The state to go back to on Cancel, at least 1.
    state_at_start_ = std::max(1, sets.current);
    // A state number above the count is treated as 0, which starts a new state; e.g. with 3 states
    // and layer_state 5, state 4 is created with the default name from the resource string and the
    // layer table's current switches.
    state_ = layer_state > states_.count ? 0 : layer_state;
    if (state_ < 1) {
        // A new state with the layer table's switches.
        const int n = states_.count + 1;
        if (doc_layer_sets_resize(&states_, n) == 0) {
            LayerSet& s = states_.sets[n];
            s.status = 0;
            s.name[0] = '\0';
            std::snprintf(s.name, sizeof s.name, "%s", string_load_resource(23773, nullptr, 0));
            doc_layer_flags_copy(&s.flags, &doc_->layers.flags);
            state_ = n;
        } else {
            // If the state list cannot be grown, this always yields 1, whatever the count.
            state_ = std::max(1, std::min(states_.count, 1));
        }
    }

    // Each layer row is filled from the document; a flag counts as on only when its character is
    // '1', and a missing flag string leaves all three off. order_ starts in layer order 1 to
    // kLayerCount.
    for (int layer = 1; layer <= kLayerCount; ++layer) {
        LayerRow& row = rows_[layer];
        dlg_layer_row_fill(doc_, layer, &row);
        const LayerFlags& f = doc_->layers.flags;
        row.visible = f.visible && f.visible[layer] == '1';
        row.selectable = f.selectable && f.selectable[layer] == '1';
        row.changeable = f.changeable && f.changeable[layer] == '1';
        order_.push_back(layer);
    }
    // The work layer is always visible, selectable and changeable; apply_to_document forces the
    // same again.
    rows_[work_layer_].visible = rows_[work_layer_].selectable = rows_[work_layer_].changeable = 1;
    have_rows_ = true;
}

CLayerAttributeDlg::~CLayerAttributeDlg() {
    doc_layer_sets_free(&states_);
    doc_layer_sets_free(&backup_states_);
    doc_layer_table_free(&backup_table_);
    // The layer list is marked dirty so it is rebuilt after the dialog closes.
    doc_layer_list_dirty(1);
}

QPushButton* CLayerAttributeDlg::button(const char* name) const {
    return findChild<QPushButton*>(name);
}

// Builds every widget and wires all signals; busy is set first so signals fired during setup are
// ignored, and it stays set until the end of OnInitDialog.
bool CLayerAttributeDlg::OnCreate() {
    set_busy(1);
    auto* layout = new QVBoxLayout(this);
    // Layer states.
    auto* states_row = new QHBoxLayout;
    auto* state_label = new QLabel(text(24010), this);
    state_combo_ = new QComboBox(this);
    state_combo_->setObjectName("layer_state");
    state_combo_->setEditable(true);
    state_combo_->setInsertPolicy(QComboBox::NoInsert);
    state_combo_->setMinimumWidth(200);
    protected_box_ = new QCheckBox(text(23697), this);
    protected_box_->setObjectName("protected");
    auto* del = new QPushButton(text(23701), this);
    del->setObjectName("delete");
    states_row->addWidget(state_label);
    states_row->addWidget(state_combo_, 1);
    states_row->addWidget(protected_box_);
    states_row->addWidget(del);
    layout->addLayout(states_row);

    auto* files_row = new QHBoxLayout;
    const struct {
        int id;
        const char* name;
    } file_buttons[] = {{45049, "save"}, {45048, "load"}, {45047, "save_default"}};
    for (const auto& b : file_buttons) {
        auto* button = new QPushButton(text(b.id), this);
        button->setObjectName(b.name);
        files_row->addWidget(button);
    }
    always_box_ = new QCheckBox(text(45046), this);
    always_box_->setObjectName("always_load");
    files_row->addWidget(always_box_);
    import_box_ = new QCheckBox(text(45050), this);
    import_box_->setObjectName("import");
    import_edit_ = new QLineEdit(this);
    import_edit_->setObjectName("import_start");
    import_edit_->setMaxLength(29);
    import_edit_->setMaximumWidth(60);
    files_row->addWidget(import_box_);
    files_row->addWidget(import_edit_);
    files_row->addStretch(1);
    layout->addLayout(files_row);

    // The list.
    model_ = new LayerListModel(this);
    list_ = new QTableView(this);
    list_->setObjectName("layers");
    list_->setModel(model_);
    list_->setShowGrid(true);
    list_->setSelectionBehavior(QAbstractItemView::SelectRows);
    // With result_ -1 several layers can be picked; otherwise the dialog picks one layer and
    // result_ follows the current row.
    list_->setSelectionMode(result_ == -1 ? QAbstractItemView::ExtendedSelection
                                          : QAbstractItemView::SingleSelection);
    list_->setEditTriggers(QAbstractItemView::DoubleClicked);
    list_->verticalHeader()->hide();
    list_->verticalHeader()->setDefaultSectionSize(20);
    list_->setIconSize(QSize(16, 16));
    const int widths[kColumns] = {190, 40, 51, 50, 55, 55, 55, 55, 35, 33};
    for (int c = 0; c < kColumns; ++c) list_->setColumnWidth(c, widths[c]);
    list_->setMinimumSize(700, 360);
    // Clicks are read from the viewport in eventFilter, so toggling flags and opening the combos
    // do not depend on the view's own editing.
    list_->viewport()->installEventFilter(this);
    layout->addWidget(list_, 1);

    // Buttons under the list.
    auto* grid = new QGridLayout;
    const int tri_ids[3] = {24001, 24002, 24003};
    const char* tri_names[3] = {"tri_visible", "tri_selectable", "tri_changeable"};
    for (int k = 0; k < 3; ++k) {
        tri_buttons_[k] = new QCheckBox(text(tri_ids[k]), this);
        tri_buttons_[k]->setObjectName(tri_names[k]);
        tri_buttons_[k]->setTristate(true);
        grid->addWidget(tri_buttons_[k], 0, k);
        // The dialog works out the next value itself.
        connect(tri_buttons_[k], &QCheckBox::clicked, this, [this, k] { tri_clicked(k); });
    }
    const struct {
        int id;
        const char* name;
    } buttons[] = {{24004, "select_all"}, {24005, "clean_names"}, {24006, "reset_pens"}};
    for (int i = 0; i < 3; ++i) {
        auto* b = new QPushButton(text(buttons[i].id), this);
        b->setObjectName(buttons[i].name);
        grid->addWidget(b, 1, i);
    }
    take_over_box_ = new QCheckBox(text(24007), this);
    take_over_box_->setObjectName("take_over");
    empty_box_ = new QCheckBox(text(24008), this);
    empty_box_->setObjectName("empty_to_bottom");
    grid->addWidget(take_over_box_, 2, 0);
    grid->addWidget(empty_box_, 2, 1);
    auto* ok = new QPushButton(text(40601), this);
    ok->setObjectName("ok");
    auto* cancel = new QPushButton(text(40602), this);
    cancel->setObjectName("cancel");
    grid->addWidget(ok, 0, 4);
    grid->addWidget(cancel, 1, 4);
    layout->addLayout(grid);

    // The in-place combos live in the list.
    pen_combo_ = new CPenComboBox_kvd(list_->viewport());
    linetype_combo_ = new CLinetypeCombo(0, list_->viewport());
    pen_combo_->hide();
    linetype_combo_->hide();

    connect(ok, &QPushButton::clicked, this, [this] { accept(); });
    connect(cancel, &QPushButton::clicked, this, [this] { reject(); });
    connect(list_->horizontalHeader(), &QHeaderView::sectionClicked, this,
            [this](int c) { sort_by(c); });
    connect(list_->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this] { selection_changed(); });
    connect(button("select_all"), &QPushButton::clicked, this, [this] {
        // Select all works only when not busy; the tri-state buttons are then worked out from
        // every row.
        if (busy()) return;
        list_->selectAll();
        list_->setFocus();
        recompute_tri();
        show_tri();
    });
    connect(button("clean_names"), &QPushButton::clicked, this, [this] { clean_up_names(); });
    connect(button("reset_pens"), &QPushButton::clicked, this, [this] { reset_pens(); });
    connect(take_over_box_, &QCheckBox::clicked, this, [this] {
        // The flag is flipped on the member, not read from the box, so box and member stay paired
        // only while busy is clear at each click.
        if (!busy()) take_over_ = take_over_ ? 0 : 1;
    });
    connect(empty_box_, &QCheckBox::clicked, this, [this] {
        if (busy()) return;
        // Flips the shared sort key and sorts again at once, so the choice also carries over to
        // later runs and to OnOK.
        sort_keys().empty_to_bottom = sort_keys().empty_to_bottom ? 0 : 1;
        sort_rows();
        refresh_list();
    });
    // A choice in either combo ends the in-place edit; combo_closed writes the value into the
    // edited row.
    connect(pen_combo_, &QComboBox::activated, this, [this] { combo_closed(true); });
    connect(linetype_combo_, &QComboBox::activated, this, [this] { combo_closed(false); });
    // Layer states.
    connect(state_combo_, &QComboBox::activated, this, [this](int i) { state_chosen(i); });
    // Only typing renames: choosing an entry also changes the edit text.
    connect(state_combo_->lineEdit(), &QLineEdit::textEdited, this,
            [this](const QString& t) { state_text_edited(t); });
    // Losing focus in the state name edit commits a typed rename; eventFilter does this.
    state_combo_->lineEdit()->installEventFilter(this);
    connect(protected_box_, &QCheckBox::clicked, this, [this] { protected_clicked(); });
    connect(del, &QPushButton::clicked, this, [this] { delete_state(); });
    connect(button("save"), &QPushButton::clicked, this, [this] { save_states(); });
    connect(button("load"), &QPushButton::clicked, this, [this] { load_states(); });
    connect(button("save_default"), &QPushButton::clicked, this, [this] { save_as_default(); });
    connect(always_box_, &QCheckBox::clicked, this, [this] {
        // Needs the caller's pointer; the stored value is flipped and the box is set from it again
        // so both agree.
        if (busy() || !always_load_) return;
        *always_load_ = *always_load_ ? 0 : 1;
        always_box_->setChecked(*always_load_ != 0);
    });
    connect(import_box_, &QCheckBox::clicked, this, [this] { import_box_clicked(); });
    connect(import_edit_, &QLineEdit::textChanged, this, [this] { import_text_changed(); });
    return true;
}

// Fills the states combo, loads the shared sort keys from the profile and sets up the boxes and
// combos before the first sort; busy stays set until the end so no signal acts on a half-built
// dialog.
bool CLayerAttributeDlg::OnInitDialog() {
    Ui2SemiModalDialog::OnInitDialog();
    set_busy(1);
    fill_state_combo();
    // In single-pick mode select all would give more than one layer, so its button is off.
    if (result_ != -1) button("select_all")->setEnabled(false);
    // The sort keys of this run.
    LayerSortKeys& keys = sort_keys();
    for (int i = 0; i <= 10; ++i) {
        char key[32];
        std::snprintf(key, sizeof key, "Sortierspalte_%d", i);
        int c = ui2_current_profile()->get_int(kSortSection, key, 0);
        // Only stored columns 1 to 5 are taken back, anything else becomes 0 (no key); only
        // direction 1 is kept, anything else becomes -1 (ascending).
        keys.column[i] = c >= 1 && c <= 5 ? c : 0;
        std::snprintf(key, sizeof key, "Sortier_reihenfolge_%d", i);
        const int d = ui2_current_profile()->get_int(kSortSection, key, -1);
        keys.direction[i] = d == 1 ? 1 : -1;
    }
    keys.empty_to_bottom = ui2_current_profile()->get_int(kSortSection, "Leere_layer_unten", 1);
    empty_box_->setChecked(keys.empty_to_bottom != 0);
    always_box_->setChecked(always_load_ && *always_load_);
    take_over_box_->setChecked(take_over_ != 0);
    // The sign of the import start holds the box state and its magnitude the edit text; e.g. -3
    // leaves the box clear and shows 3, and a missing pointer gives 1, box ticked.
    const int start = import_start_ ? *import_start_ : 1;
    import_box_->setChecked(start > 0);
    import_edit_->setText(QString::number(start < 0 ? -start : start));

    pen_combo_->set_document(doc_);
    pen_combo_->set_label_mode(2);
    pen_combo_->set_colour_mode(3);
    pen_combo_->fill();
    // Pen 10 and line type 1 are only the first selections; click_cell selects the row's own
    // values before showing a combo.
    pen_combo_->select_pen(10);
    linetype_combo_->fill();
    linetype_combo_->select_linetype(1);

    sort_rows();
    refresh_list();
    if (!title_.empty()) setWindowTitle(QString::fromUtf8(title_.c_str()));
    // In single-pick mode the row of the given layer is selected, found by layer number since the
    // list is sorted.
    if (result_ != -1) {
        const int r = view_row_of(result_);
        if (r >= 0) list_->selectRow(r);
    }
    recompute_tri();
    show_tri();
    list_->setFocus();
    show_state();
    set_busy(0);
    return true;
}

// =============================================================================
// Rows, sorting and the list
// =============================================================================

int CLayerAttributeDlg::layer_at(int view_row) const {
    return view_row >= 0 && view_row < static_cast<int>(order_.size()) ? order_[view_row] : 0;
}

// Linear search of order_; -1 when the layer is not listed.
int CLayerAttributeDlg::view_row_of(int layer) const {
    const auto it = std::find(order_.begin(), order_.end(), layer);
    return it == order_.end() ? -1 : static_cast<int>(it - order_.begin());
}

// Pens outside 1 to 20 fall back to pen 1; each screen colour part is clamped to 0..1 and scaled
// to 0..255 with truncation, e.g. 0.5 gives 127. The bar fills rows 4 to 11 and columns 2 to 15 on
// white.
QImage CLayerAttributeDlg::pen_swatch(const Document& doc, int pen) {
    QImage image(16, 16, QImage::Format_RGB888);
    image.fill(Qt::white);
    const int p = pen >= 1 && pen <= 20 ? pen : 1;
    const auto c = [&](int k) {
        return static_cast<int>(std::clamp(doc.pens.screen[p][k], 0.0, 1.0) * 255.0);
    };
    const QColor colour(c(0), c(1), c(2));
    for (int y = 4; y <= 11; ++y)
        for (int x = 2; x < 16; ++x) image.setPixelColor(x, y, colour);
    return image;
}

// Rows in use come before unused ones when empty_to_bottom is set; then up to 11 keys are tried in
// order, the first nonzero result deciding; equal rows fall back to layer number, so no two
// distinct layers compare equal.
int CLayerAttributeDlg::compare_rows(const LayerRow& a, const LayerRow& b,
                                     const LayerSortKeys& keys) {
    if (keys.empty_to_bottom) {
        const bool ua = dlg_layer_row_in_use(a), ub = dlg_layer_row_in_use(b);
        if (ua != ub) return ua ? -1 : 1;
    }
    for (int k = 0; k <= 10; ++k) {
        int c = 0;
        switch (keys.column[k]) {
            case kName:
                // Names are compared by the letters-first rule first; plain byte order breaks its
                // ties.
                c = dlg_layer_name_letters_first(a.name, b.name);
                if (c == 0) c = sign(std::strcmp(a.name, b.name));
                break;
            case kNumber:
                c = sign(a.layer - b.layer);
                break;
            case kPen:
                c = sign(a.pen - b.pen);
                break;
            case kLinetype:
                c = sign(a.linetype - b.linetype);
                break;
            case kParts:
                c = sign(a.part_count - b.part_count);
                break;
            case kVisible:
                c = sign(a.visible - b.visible);
                break;
            case kSelectable:
                c = sign(a.selectable - b.selectable);
                break;
            case kChangeable:
                c = sign(a.changeable - b.changeable);
                break;
            case kDim:
                c = sign(a.used_by_dimensions - b.used_by_dimensions);
                break;
            case kTxt:
                c = sign(a.used_by_texts - b.used_by_texts);
                break;
            default:
                break;
        }
        // Direction -1 is ascending.
        if (c != 0) return keys.direction[k] < 0 ? c : -c;
    }
    return sign(a.layer - b.layer);
}

// Only order_ is sorted; rows_ stays indexed by layer number.
void CLayerAttributeDlg::sort_rows() {
    const LayerSortKeys& keys = sort_keys();
    std::stable_sort(order_.begin(), order_.end(),
                     [&](int a, int b) { return compare_rows(rows_[a], rows_[b], keys) < 0; });
}

// Rebuilds the model after order_ or rows_ change; the selected layers are noted before and
// reselected by layer afterwards, with busy held so selection_changed ignores the change.
void CLayerAttributeDlg::refresh_list() {
    if (!model_) return;
    // Keep the selection by layer across the re-sort.
    std::vector<int> selected;
    if (list_->selectionModel())
        for (const QModelIndex& i : list_->selectionModel()->selectedRows())
            selected.push_back(layer_at(i.row()));
    const int was_busy = busy();
    set_busy(1);
    model_->refresh();
    QItemSelection selection;
    for (int layer : selected) {
        const int r = view_row_of(layer);
        if (r >= 0) selection.select(model_->index(r, 0), model_->index(r, kColumns - 1));
    }
    list_->selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
    set_busy(was_busy);
}

// Clicking the primary key column again turns its direction round; any other column becomes the
// primary key in ascending order and the older keys move down one slot, the last one dropped. E.g.
// keys 1, 2 then a click on 3 gives 3, 1, 2.
void CLayerAttributeDlg::sort_by(int column) {
    if (column < 0 || column >= kColumns) return;
    LayerSortKeys& keys = sort_keys();
    if (keys.column[0] == column) {
        keys.direction[0] = -keys.direction[0];
    } else {
        for (int k = 10; k > 0; --k) {
            keys.column[k] = keys.column[k - 1];
            keys.direction[k] = keys.direction[k - 1];
        }
        keys.column[0] = column;
        keys.direction[0] = -1;
    }
    sort_rows();
    refresh_list();
}

// A state counts as protected only when state_ names an existing state whose status is 1.
bool CLayerAttributeDlg::is_protected() const {
    return state_ >= 1 && state_ <= states_.count && states_.sets[state_].status == 1;
}

// =============================================================================
// Clicks
// =============================================================================

bool CLayerAttributeDlg::eventFilter(QObject* watched, QEvent* event) {
    // A left button release on a valid cell goes to click_cell together with the x offset inside
    // the cell, which decides whether the work marker was hit.
    if (list_ && watched == list_->viewport() && event->type() == QEvent::MouseButtonRelease) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::LeftButton) {
            const QModelIndex index = list_->indexAt(mouse->position().toPoint());
            if (index.isValid()) {
                const QRect cell = list_->visualRect(index);
                click_cell(index.row(), index.column(),
                           mouse->position().toPoint().x() - cell.left());
            }
        }
    }
    if (state_combo_ && watched == state_combo_->lineEdit() && event->type() == QEvent::FocusOut)
        commit_rename();
    return Ui2SemiModalDialog::eventFilter(watched, event);
}

// Handles a single click on a cell: flag toggles, work layer choice, or opening a combo. After any
// click the tri-state buttons, the list and the document are all brought up to date.
void CLayerAttributeDlg::click_cell(int view_row, int column, int x) {
    if (busy() || !have_rows_) return;
    const int layer = layer_at(view_row);
    if (layer < 1 || layer > kLayerCount) return;
    // In a protected state, clicks on columns 2 to 6 are dropped.
    if (is_protected() && column >= 2 && column <= 6) return;
    LayerRow& row = rows_[layer];
    const bool work = layer == work_layer_;
    switch (column) {
        case kName:
            // Only a click within the first 16 pixels of the name cell, where the marker is drawn,
            // makes this the work layer, and only if the layer is visible, selectable and
            // changeable.
            if (x >= 0 && x <= 15 && row.visible && row.selectable && row.changeable)
                work_layer_ = layer;
            break;
        case kVisible:
            // The work layer's flags cannot be switched.
            if (work) break;
            row.visible = !row.visible;
            // Flags keep the order changeable implies selectable implies visible: hiding a
            // selectable layer also clears selectable and changeable.
            if (!row.visible && row.selectable) row.selectable = row.changeable = 0;
            break;
        case kSelectable:
            if (work) break;
            row.selectable = !row.selectable;
            // Selecting turns visible on; unselecting clears changeable.
            if (row.selectable)
                row.visible = 1;
            else
                row.changeable = 0;
            break;
        case kChangeable:
            if (work) break;
            row.changeable = !row.changeable;
            // Making a layer changeable turns both other flags on.
            if (row.changeable) row.visible = row.selectable = 1;
            break;
        case kPen:
        case kLinetype: {
            // The layer is remembered because the combo's choice arrives later in combo_closed.
            editing_layer_ = layer;
            const QRect cell = list_->visualRect(model_->index(view_row, column));
            QComboBox* combo = column == kPen ? static_cast<QComboBox*>(pen_combo_)
                                              : static_cast<QComboBox*>(linetype_combo_);
            if (column == kPen)
                pen_combo_->select_pen(row.pen);
            else
                linetype_combo_->select_linetype(row.linetype);
            combo->move(cell.topLeft());
            // The combo is at least 60 pixels wide even over a narrower cell.
            combo->resize(std::max(cell.width(), 60), combo->sizeHint().height());
            combo->raise();
            combo->show();
            combo->showPopup();
            break;
        }
        default:
            break;
    }
    // For a flag column the buttons first take the clicked row's flags; recompute_tri then
    // overwrites them from the selection when there is one.
    if (column >= kVisible && column <= kChangeable) {
        tri_[0] = row.visible;
        tri_[1] = row.selectable;
        tri_[2] = row.changeable;
    }
    recompute_tri();
    show_tri();
    model_->refresh();
    refresh_list();
    // Each click is written to the document at once; OnCancel puts the backup copies back.
    apply_to_document();
}

// Hides the combo and writes the chosen pen or line type into the remembered row; the document is
// not touched here, the value reaches it at the next apply step or on OK.
void CLayerAttributeDlg::combo_closed(bool pen) {
    const int layer = editing_layer_;
    QComboBox* combo =
        pen ? static_cast<QComboBox*>(pen_combo_) : static_cast<QComboBox*>(linetype_combo_);
    combo->hide();
    if (layer < 1 || layer > kLayerCount) return;
    if (pen)
        rows_[layer].pen = CPenComboBox_kvd::index_to_pen(pen_combo_->currentIndex());
    else
        rows_[layer].linetype = linetype_combo_->selected_linetype();
    refresh_list();
    list_->setFocus();
}

// A name is stored through dlg_layer_row_set_name; nothing changes for a protected state or an
// invalid layer.
void CLayerAttributeDlg::rename_row(int layer, const QString& text) {
    if (layer < 1 || layer > kLayerCount || is_protected()) return;
    dlg_layer_row_set_name(&rows_[layer], text.toUtf8().constData());
}

void CLayerAttributeDlg::selection_changed() {
    if (busy()) return;
    // In single-pick mode the result layer follows the current row, but only while that row is
    // selected.
    if (result_ != -1) {
        const QModelIndex current = list_->currentIndex();
        const int layer = layer_at(current.row());
        if (current.isValid() && layer >= 1 &&
            list_->selectionModel()->isRowSelected(current.row(), QModelIndex()))
            result_ = layer;
    }
    recompute_tri();
    show_tri();
}

// =============================================================================
// The tri-state buttons
// =============================================================================

void CLayerAttributeDlg::recompute_tri() {
    std::vector<int> layers;
    if (list_ && list_->selectionModel())
        for (const QModelIndex& i : list_->selectionModel()->selectedRows())
            layers.push_back(layer_at(i.row()));
    if (layers.empty()) {
        if (result_ == -1) return;
        if (result_ >= 1 && result_ <= kLayerCount) layers.push_back(result_);
    }
    if (layers.empty()) return;
    for (int k = 0; k < 3; ++k) {
        int on = 0;
        for (int layer : layers) {
            const LayerRow& r = rows_[layer];
            on += k == 0 ? r.visible : k == 1 ? r.selectable : r.changeable;
        }
        tri_[k] = on == 0 ? 0 : on == static_cast<int>(layers.size()) ? 1 : 2;
    }
}

// Shows 2 as partly checked, 1 as checked and 0 as unchecked, with busy held during the change.
void CLayerAttributeDlg::show_tri() {
    const int was_busy = busy();
    set_busy(1);
    for (int k = 0; k < 3; ++k)
        if (tri_buttons_[k])
            tri_buttons_[k]->setCheckState(tri_[k] == 2 ? Qt::PartiallyChecked
                                           : tri_[k]    ? Qt::Checked
                                                        : Qt::Unchecked);
    set_busy(was_busy);
}

// The dialog works out each button's next value: 0 becomes 1, 1 or 2 become 0, then the flag order
// is enforced, and every selected row takes each value except 2, which leaves rows as they are.
void CLayerAttributeDlg::tri_clicked(int k) {
    if (busy()) return;
    // A protected state keeps its flags; the buttons are reset to the rows' values.
    if (is_protected()) {
        recompute_tri();
        show_tri();
        return;
    }
    tri_[k] = tri_[k] == 0 ? 1 : 0;
    // Clearing visible clears the other two.
    if (k == 0 && tri_[0] == 0) tri_[1] = tri_[2] = 0;
    if (k == 1) {
        // Clearing selectable clears changeable; setting it sets visible.
        if (tri_[1] != 1) tri_[2] = 0;
        if (tri_[1] != 0 && tri_[0] == 0) tri_[0] = 1;
    }
    // Setting changeable sets selectable and visible only when selectable was 0; a mixed
    // selectable stays mixed.
    if (k == 2 && tri_[2] != 0 && tri_[1] == 0) tri_[1] = tri_[0] = 1;
    show_tri();
    std::vector<int> layers;
    for (const QModelIndex& i : list_->selectionModel()->selectedRows())
        layers.push_back(layer_at(i.row()));
    // With no selection the change goes to the layer in the first view row.
    if (layers.empty()) layers.push_back(layer_at(0));
    for (int layer : layers) {
        if (layer < 1 || layer > kLayerCount) continue;
        LayerRow& r = rows_[layer];
        if (tri_[0] != 2) r.visible = static_cast<uint8_t>(tri_[0]);
        if (tri_[1] != 2) r.selectable = static_cast<uint8_t>(tri_[1]);
        if (tri_[2] != 2) r.changeable = static_cast<uint8_t>(tri_[2]);
    }
    model_->refresh();
    refresh_list();
    list_->setFocus();
    apply_to_document();
}

// =============================================================================
// Names and pens
// =============================================================================

void CLayerAttributeDlg::clean_up_names() {
    if (busy() || is_protected()) return;
    for (int layer = 1; layer <= kLayerCount; ++layer) {
        LayerRow& r = rows_[layer];
        if (dlg_layer_row_in_use(r)) continue;
        doc_layer_default_name(layer, r.name);
        r.visible = r.selectable = r.changeable = 1;
    }
    // The list in layer order again.
    for (int layer = 1; layer <= kLayerCount; ++layer) order_[layer - 1] = layer;
    refresh_list();
}

void CLayerAttributeDlg::reset_pens() {
    if (busy() || is_protected()) return;
    // The pens are only reset when the question box answers 1.
    if (ui2_question_box_with_mark(string_load_resource(5051, nullptr, 0)) != 1) return;
    // Every layer gets the document's current pen and line type.
    const int pen = doc_current_pen(*doc_);
    const int linetype = doc_current_linetype(*doc_);
    for (int layer = 1; layer <= kLayerCount; ++layer) {
        rows_[layer].pen = pen;
        rows_[layer].linetype = linetype;
    }
    sort_rows();
    refresh_list();
}

// =============================================================================
// The apply step
// =============================================================================

void CLayerAttributeDlg::apply_to_document() {
    if (!have_rows_) return;
    LayerRow& work = rows_[work_layer_];
    // The work layer is forced on before anything is written.
    work.visible = work.selectable = work.changeable = 1;
    LayerTable& table = doc_->layers;
    bool repenned = false;

    // Take-over: the edges of changed layers' parts get the layer's pen and line type.
    if (take_over_ && table.pens && table.linetypes) {
        bool due = false;
        // Take-over is due only when at least one layer with parts has a pen or line type that
        // differs from the table.
        for (int layer = 1; layer <= kLayerCount && !due; ++layer)
            due = (rows_[layer].pen != table.pens[layer] ||
                   rows_[layer].linetype != table.linetypes[layer]) &&
                  doc_layer_has_parts(*doc_, layer);
        if (due) {
            // One undo checkpoint per dialog run, however many clicks later change edges again.
            if (!checkpoint_taken_) {
                projfile_undo_checkpoint(doc_, 0);
                checkpoint_taken_ = true;
            }
            for (int layer = 1; layer <= kLayerCount; ++layer) {
                const LayerRow& r = rows_[layer];
                // Layers that are not changeable, or whose pen and line type are unchanged, keep
                // their parts' edges.
                if (!r.changeable ||
                    (r.pen == table.pens[layer] && r.linetype == table.linetypes[layer]))
                    continue;
                for (int part = 1; part <= doc_->parts.count; ++part) {
                    // Only parts on this layer that have edges are changed.
                    if (doc_part_layer(doc_, part) != layer || doc_part_has_no_edges(*doc_, part))
                        continue;
                    doc_part_set_edges_linetype_pen(doc_, part, r.linetype, r.pen);
                    repenned = true;
                }
            }
        }
    }

    // The rows into the layer table.
    if (table.flags.visible && table.flags.selectable && table.flags.changeable) {
        for (int layer = 1; layer <= kLayerCount; ++layer) {
            const LayerRow& r = rows_[layer];
            table.flags.visible[layer] = format_flag_char(r.visible);
            table.flags.selectable[layer] = format_flag_char(r.selectable);
            table.flags.changeable[layer] = format_flag_char(r.changeable);
            if (table.names) std::memcpy(table.names[layer], r.name, sizeof r.name);
            if (table.pens) table.pens[layer] = r.pen;
            if (table.linetypes) table.linetypes[layer] = r.linetype;
        }
        table.state = 1;
    }

    doc_layer_set_current(doc_, state_);
    doc_set_current_layer(doc_, work_layer_);
    doc_set_current_pen(doc_, work.pen);
    doc_set_current_linetype(doc_, work.linetype);

    bool redraw = false;
    // Looks for any layer in use whose visibility differs from what the current state stored; the
    // first one found marks its parts changed and calls for a redraw. The state's flags then take
    // every row's values.
    if (state_ >= 1 && state_ <= states_.count) {
        LayerSet& s = states_.sets[state_];
        if (s.flags.visible) {
            for (int layer = 1; layer <= kLayerCount; ++layer) {
                const LayerRow& r = rows_[layer];
                if (!dlg_layer_row_in_use(r)) continue;
                if ((s.flags.visible[layer] == '1') != (r.visible != 0)) {
                    doc_layer_parts_changed(doc_, layer);
                    redraw = true;
                    break;
                }
            }
            for (int layer = 1; layer <= kLayerCount; ++layer) {
                const LayerRow& r = rows_[layer];
                s.flags.visible[layer] = format_flag_char(r.visible);
                s.flags.selectable[layer] = format_flag_char(r.selectable);
                s.flags.changeable[layer] = format_flag_char(r.changeable);
            }
        }
    }
    input_refresh_command_ui();
    // Dimension displays are rebuilt and views redrawn only when visibility or edges changed, not
    // for flag changes alone.
    if (redraw || repenned) {
        dim_invalidate_display_all(doc_);
        view_redraw_all(doc_);
    }
}

// =============================================================================
// OK and Cancel
// =============================================================================

void CLayerAttributeDlg::OnOK() {
    const LayerSortKeys& keys = sort_keys();
    for (int i = 0; i <= 10; ++i) {
        char key[32];
        std::snprintf(key, sizeof key, "Sortierspalte_%d", i);
        ui2_current_profile()->write_int(kSortSection, key, keys.column[i]);
        std::snprintf(key, sizeof key, "Sortier_reihenfolge_%d", i);
        ui2_current_profile()->write_int(kSortSection, key, keys.direction[i]);
    }
    ui2_current_profile()->write_int(kSortSection, "Leere_layer_unten", keys.empty_to_bottom);
    if (have_rows_) {
        LayerSetList& sets = doc_->layer_sets;
        // If the document's state list cannot be resized, its states and current state are left as
        // they were.
        if (doc_layer_sets_resize(&sets, states_.count) == 0) {
            for (int k = 1; k <= states_.count; ++k)
                doc_layer_set_copy(&sets.sets[k], &states_.sets[k]);
            doc_layer_set_current(doc_, state_);
        }
        LayerTable& table = doc_->layers;
        for (int layer = 1; layer <= kLayerCount; ++layer) {
            if (table.pens) table.pens[layer] = rows_[layer].pen;
            if (table.linetypes) table.linetypes[layer] = rows_[layer].linetype;
            if (table.names)
                std::memcpy(table.names[layer], rows_[layer].name, sizeof rows_[layer].name);
        }
        chosen_.clear();
        for (int r = 0; r < static_cast<int>(order_.size()); ++r)
            if (list_->selectionModel()->isRowSelected(r, QModelIndex()))
                chosen_.push_back(order_[r]);
    }
    EndDialog(1);
}

// Puts back the states that exist in both lists, the whole layer table if its backup was made, and
// the state current at the start, then redraws all views.
void CLayerAttributeDlg::OnCancel() {
    if (have_rows_) {
        LayerSetList& sets = doc_->layer_sets;
        for (int k = 1; k <= backup_states_.count && k <= sets.count; ++k)
            doc_layer_set_copy(&sets.sets[k], &backup_states_.sets[k]);
        if (backup_table_.state >= 0) doc_layer_table_copy(&doc_->layers, &backup_table_);
        doc_layer_set_current(doc_, state_at_start_);
        view_redraw_all(doc_);
    }
    EndDialog(2);
}

// Returns -1 for a null pointer; otherwise copies the layers chosen on OK and returns their count,
// 0 after Cancel.
int CLayerAttributeDlg::chosen_layers(std::vector<int>* layers) const {
    if (!layers) return -1;
    *layers = chosen_;
    return static_cast<int>(chosen_.size());
}

// =============================================================================
// The model's handle
// =============================================================================

struct CLayerAttribute::Impl {
    Document* doc = nullptr;
    int layer_set = 0, mode = 0;
    std::string title;
    int current_layer = 1;
    int* always_load = nullptr;
    int* import_start = nullptr;
    int result = 2;
    int value = 0;
    std::vector<int> chosen;
};

CLayerAttribute::CLayerAttribute(Document* doc, int layer_set, int mode, const char* title,
                                 int current_layer, int* load_default_file, int* import_start_index)
    : impl_(new Impl) {
    impl_->doc = doc;
    impl_->layer_set = layer_set;
    impl_->mode = mode;
    impl_->title = title ? title : "";
    impl_->current_layer = current_layer;
    impl_->always_load = load_default_file;
    impl_->import_start = import_start_index;
    impl_->value = mode;
}

CLayerAttribute::~CLayerAttribute() {
    delete impl_;
}

// Runs the dialog, or a scripted answer when message boxes are scripted, and keeps the result, the
// value and the chosen layers for later queries.
int CLayerAttribute::DoModal() {
    impl_->chosen.clear();
    // Scripted runs show nothing: the first queued answer is the result;
    // after an OK the chosen layers follow, up to a 0.
    if (platform_message_box_scripted()) {
        int answer = 2;
        if (!platform_scripted_answer_take(&answer)) answer = 2;
        impl_->result = impl_->value = answer;
        // E.g. queued answers 1, 5, 7, 0 give result 1 and layers 5 and 7; an answer of 2, or no
        // answer, gives 2 and no layers.
        if (answer != 2) {
            int layer = 0;
            while (platform_scripted_answer_take(&layer) && layer != 0)
                impl_->chosen.push_back(layer);
        }
        return answer;
    }
    // The mode is passed as the dialog's result, so mode -1 allows several layers to be picked and
    // any other mode picks one.
    CLayerAttributeDlg dialog(impl_->doc, impl_->layer_set, impl_->mode, impl_->title.c_str(),
                              impl_->current_layer, impl_->always_load, impl_->import_start);
    impl_->result = dialog.DoModal();
    dialog.chosen_layers(&impl_->chosen);
    impl_->value = dialog.result_value();
    return impl_->result;
}

// A null pointer only skips the copy; the count is returned either way.
int CLayerAttribute::chosen_layers(std::vector<int>* layers) const {
    if (layers) *layers = impl_->chosen;
    return static_cast<int>(impl_->chosen.size());
}

int CLayerAttribute::result_value() const {
    return impl_->value;
}
