// The choice dialogs of parametric objects (see parametric_choice_dialogs.h).
#include "dialogs/parametric_choice_dialogs.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>
#include <cstring>
#include <utility>

#include "foundation/number_text.h"
#include "foundation/string_utils.h"
#include "foundation/ui_texts.h"
#include "model/drawing_units.h"
#include "projectfile/services_used.h"

namespace {

// Template numbers handed to Ui2SemiModalDialog, one for each dialog class.
constexpr int kDummyTemplate = 127;
constexpr int kParTemplate = 3844;
// "Select file": project files from their own remembered folder.
constexpr int kSelectFileType = 1;
constexpr int kSelectFileSlot = 17;
// kValueBytes matches the 64 bytes that CParObjekt::value_text copies out; kLabelBytes caps the
// caption and label texts of CDummyObjektDialog.
constexpr int kPathBytes = 260;
constexpr int kValueBytes = 64;
constexpr int kLabelBytes = 256;
// Offered values this close to the current one are the current one.
constexpr double kSameValue = 0.001;

QString text(int id) {
    return QString::fromUtf8(string_load_resource(id, nullptr, 0));
}

// Copies through a buffer of `size` bytes and returns the text up to its first NUL, so the result
// holds only what string_copy_bounded fits into `size` bytes; every caller passes a positive
// constant.
std::string bounded(const std::string& text, int size) {
    std::vector<char> buffer(static_cast<size_t>(size), '\0');
    string_copy_bounded(buffer.data(), text.c_str(), size);
    return buffer.data();
}

// The buttons get empty texts here; each OnInitDialog sets their texts later. The object names
// "ok" and "cancel" let them be found by name.
void add_buttons(QDialog* dialog, QVBoxLayout* layout, QPushButton** ok, QPushButton** cancel) {
    auto* buttons = new QDialogButtonBox(dialog);
    *ok = buttons->addButton(QString(), QDialogButtonBox::AcceptRole);
    (*ok)->setObjectName("ok");
    (*ok)->setDefault(true);
    *cancel = buttons->addButton(QString(), QDialogButtonBox::RejectRole);
    (*cancel)->setObjectName("cancel");
    QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, [dialog] { dialog->accept(); });
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, [dialog] { dialog->reject(); });
    layout->addWidget(buttons);
}

}  // namespace

// Cell i starts at i * 25 bytes. A null table, or first greater than last, gives an empty vector.
// The table must hold at least last + 1 cells, because nothing here checks its length.
std::vector<std::string> dlg_choice_cells(const char* table, int first, int last) {
    std::vector<std::string> cells;
    for (int i = first; table && i <= last; ++i) {
        const char* cell = table + static_cast<size_t>(i) * kDlgChoiceCellBytes;
        // A cell filled to its end has no NUL: it ends with the cell.
        cells.emplace_back(cell, strnlen(cell, kDlgChoiceCellBytes));
    }
    return cells;
}

// Example: value cells "10" and "20" with current 20.0004 give entries {"10","20"} and preselected
// 1. With current 15 and a document, the formatted 15 comes first, giving {15,"10","20"} and
// preselected 0. Without a document and without a match, only the offered values are listed and
// the first is preselected.
DlgParameterEntries dlg_parameter_entries(const Document* doc, int n, const char* table,
                                          double current) {
    DlgParameterEntries offered;
    const std::vector<std::string> values = dlg_choice_cells(table, 1, n);
    // The loop stops at the first offered value within kSameValue, so of several close values the
    // earliest wins.
    int match = -1;
    for (std::size_t i = 0; i < values.size() && match < 0; ++i)
        if (std::fabs(parse_decimal(values[i].c_str()) - current) < kSameValue)
            match = static_cast<int>(i);
    if (match < 0 && doc)
        offered.entries.emplace_back(format_length(*doc, current, unit_kind(*doc), 0, 1));
    offered.entries.insert(offered.entries.end(), values.begin(), values.end());
    offered.preselected = match < 0 ? 0 : match;
    return offered;
}

// ---- CDummyObjektDialog -------------------------------------------------------------

CDummyObjektDialog::CDummyObjektDialog(QWidget* owner, const std::string& caption,
                                       const std::string& label,
                                       const std::vector<std::string>& entries)
    : Ui2SemiModalDialog(kDummyTemplate, owner),
      caption_(bounded(caption, kLabelBytes)),
      label_text_(bounded(label, kLabelBytes)),
      entries_(entries) {
    setObjectName("CDummyObjekt");
    set_dialog_key("IDD_PARAMETRIK");
    set_mouse_shortcuts(DlgMouseShortcuts::kCancelAccept);
}

bool CDummyObjektDialog::OnCreate() {
    auto* layout = new QVBoxLayout(this);
    label_ = new QLabel(this);
    combo_ = new QComboBox(this);
    combo_->setObjectName("choices");
    // Index changes are not recorded while busy().
    connect(combo_, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (busy()) return;
        selected_ = index;
        // With five entries, index 3 opens the file dialog. Each choice of it overwrites
        // chosen_file_.
        if (index != static_cast<int>(entries_.size()) - 2) return;
        // "Select file": the project file dialog at once; a cancelled
        // dialog leaves no file.
        char path[kPathBytes] = {};
        dlg_file_open(kSelectFileSlot, kSelectFileType, 0, path, nullptr);
        chosen_file_ = path;
    });
    layout->addWidget(label_);
    layout->addWidget(combo_);
    add_buttons(this, layout, &ok_, &cancel_);
    return true;
}

// Each run starts with no chosen file and with selection 0. The base's OnInitDialog comes last,
// after the texts and entries are set.
bool CDummyObjektDialog::OnInitDialog() {
    label_->setText(QString::fromUtf8(label_text_.c_str()));
    setWindowTitle(QString::fromUtf8(caption_.c_str()));
    ok_->setText(text(40601));
    cancel_->setText(text(40602));
    chosen_file_.clear();
    combo_->clear();
    for (const std::string& e : entries_) combo_->addItem(QString::fromUtf8(e.c_str()));
    // An empty list shows no selection, yet selected() still reads 0.
    combo_->setCurrentIndex(entries_.empty() ? -1 : 0);
    selected_ = 0;
    return Ui2SemiModalDialog::OnInitDialog();
}

// ---- CParObjekt ---------------------------------------------------------------------

CParObjekt::CParObjekt(Document* doc, QWidget* owner)
    : Ui2SemiModalDialog(kParTemplate, owner), doc_(doc) {
    setObjectName("CParObjekt");
    set_dialog_key("IDD_NEU_PARAMETRIK1");
    set_mouse_shortcuts(DlgMouseShortcuts::kCancelAccept);
}

// Must be called before DoModal, because OnInitDialog fills the list from entries_. Cell 0 of the
// table becomes the label.
void CParObjekt::set_values(int n, const char* table, double current) {
    DlgParameterEntries offered = dlg_parameter_entries(doc_, n, table, current);
    entries_ = std::move(offered.entries);
    preselected_ = offered.preselected;
    const std::vector<std::string> label = dlg_choice_cells(table, 0, 0);
    label_text_ = label.empty() ? "" : label[0];
}

void CParObjekt::value_text(char* buffer) const {
    if (buffer) string_copy_bounded(buffer, value_.c_str(), kValueBytes);
}

// A DoModal after this call would offer an empty list.
void CParObjekt::free_values() {
    entries_.clear();
}

bool CParObjekt::OnCreate() {
    auto* layout = new QVBoxLayout(this);
    label_ = new QLabel(this);
    combo_ = new QComboBox(this);
    combo_->setObjectName("values");
    // Typed text is not added as an item. value_ follows it through editTextChanged instead.
    combo_->setEditable(true);
    combo_->setInsertPolicy(QComboBox::NoInsert);
    connect(combo_, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (busy()) return;
        // On index -1 the current value_ is added back as a last item and selected, which fires
        // this handler again with a valid index.
        if (index >= 0) {
            value_ = bounded(combo_->itemText(index).toStdString(), kValueBytes);
        } else {
            combo_->addItem(QString::fromUtf8(value_.c_str()));
            combo_->setCurrentIndex(combo_->count() - 1);
        }
    });
    connect(combo_, &QComboBox::editTextChanged, this, [this](const QString& typed) {
        if (!busy()) value_ = bounded(typed.toStdString(), kValueBytes);
    });
    layout->addWidget(label_);
    layout->addWidget(combo_);
    add_buttons(this, layout, &ok_, &cancel_);
    return true;
}

bool CParObjekt::OnInitDialog() {
    setWindowTitle(text(19973));
    label_->setText(QString::fromUtf8(label_text_.c_str()));
    ok_->setText(text(40601));
    cancel_->setText(text(40602));
    value_.clear();
    combo_->clear();
    for (const std::string& e : entries_) combo_->addItem(QString::fromUtf8(e.c_str()));
    // If preselected_ lies outside the list, for example 0 with no entries, nothing is selected
    // and value_ stays empty. value_ is set directly here so that it holds the preselected text
    // even when the index signal is ignored while busy().
    if (preselected_ < combo_->count()) {
        combo_->setCurrentIndex(preselected_);
        value_ = bounded(combo_->itemText(preselected_).toStdString(), kValueBytes);
    }
    return Ui2SemiModalDialog::OnInitDialog();
}
