// The names dialog (see names_dialog.h) and the model's handle on it.
#include "dialogs/names_dialog.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "foundation/ui_texts.h"
#include "model/part_assignments.h"
#include "model/services_used.h"
#include "platform/message_box.h"

namespace {

// Template id passed to Ui2SemiModalDialog for this dialog.
constexpr int kTemplate = 416;

QString text(int id) {
    return QString::fromUtf8(string_load_resource(id, nullptr, 0));
}

}  // namespace

CNamenDialog::CNamenDialog(QWidget* owner, const NamesList& names, int preselected, int caption_id)
    : Ui2SemiModalDialog(kTemplate, owner),
      names_(names),
      selected_(preselected),
      caption_id_(caption_id) {
    setObjectName("CNamen_dialog_4");
    set_dialog_key("IDD_SELECT_NAMEN_5");
    set_mouse_shortcuts(DlgMouseShortcuts::kCancelAccept);
}

bool CNamenDialog::OnCreate() {
    auto* layout = new QVBoxLayout(this);
    list_ = new QListWidget(this);
    list_->setObjectName("names");
    list_->setSortingEnabled(false);
    // A double click accepts the highlighted name unless busy() is true.
    connect(list_, &QListWidget::itemDoubleClicked, this, [this] {
        if (!busy()) OnOK();
    });
    auto* row = new QGridLayout;
    auto* label = new QLabel(text(24487), this);
    edit_ = new QLineEdit(this);
    edit_->setObjectName("new_name");
    add_ = new QPushButton(text(24486), this);
    add_->setObjectName("add");
    add_->setAutoDefault(false);
    delete_ = new QPushButton(text(24488), this);
    delete_->setObjectName("delete");
    delete_->setAutoDefault(false);
    row->addWidget(label, 0, 0);
    row->addWidget(edit_, 1, 0);
    row->addWidget(add_, 1, 1);
    row->addWidget(delete_, 2, 1);
    connect(edit_, &QLineEdit::textChanged, this, [this](const QString& typed) {
        // Add is enabled only while the edit holds text; while busy, its state is left as it is.
        if (!busy()) add_->setEnabled(!typed.isEmpty());
    });
    connect(add_, &QPushButton::clicked, this, [this] { add_name(); });
    connect(delete_, &QPushButton::clicked, this, [this] { delete_name(); });

    auto* buttons = new QDialogButtonBox(this);
    // The OK and Cancel captions are filled in OnInitDialog from resource strings.
    ok_ = buttons->addButton(QString(), QDialogButtonBox::AcceptRole);
    ok_->setObjectName("ok");
    ok_->setDefault(true);
    cancel_ = buttons->addButton(QString(), QDialogButtonBox::RejectRole);
    cancel_->setObjectName("cancel");
    connect(buttons, &QDialogButtonBox::accepted, this, [this] { accept(); });
    connect(buttons, &QDialogButtonBox::rejected, this, [this] { reject(); });
    layout->addWidget(list_);
    layout->addLayout(row);
    layout->addWidget(buttons);
    return true;
}

bool CNamenDialog::OnInitDialog() {
    setWindowTitle(text(caption_id_));
    add_->setEnabled(false);
    ok_->setText(text(40601));
    cancel_->setText(text(40602));
    // The list rows follow names_.names one for one; add_name and delete_name rely on each row
    // number being the vector index.
    list_->clear();
    for (const std::string& name : names_.names) list_->addItem(QString::fromUtf8(name.c_str()));
    // A preselected index outside the list leaves no row current.
    if (selected_ >= 0 && selected_ < list_->count()) list_->setCurrentRow(selected_);
    // The base OnInitDialog runs last, after the list and captions are in place.
    return Ui2SemiModalDialog::OnInitDialog();
}

void CNamenDialog::add_name() {
    const std::string name = edit_->text().toStdString();
    // An empty edit adds nothing.
    if (name.empty()) return;
    int found = -1;
    for (std::size_t i = 0; i < names_.names.size(); ++i)
        if (names_.names[i] == name) found = static_cast<int>(i);
    if (found >= 0) {
        // An existing name is only selected, so names_ and the changed flag stay as they were.
        list_->setCurrentRow(found);
    } else {
        list_->addItem(QString::fromUtf8(name.c_str()));
        names_.names.push_back(name);
        names_.changed = 1;
        list_->setCurrentRow(list_->count() - 1);
    }
    // The edit is cleared and refocused either way, ready for the next name.
    edit_->clear();
    edit_->setFocus();
}

void CNamenDialog::delete_name() {
    const int row =
        list_->currentItem() && list_->currentItem()->isSelected() ? list_->currentRow() : -1;
    if (row < 0 || row >= static_cast<int>(names_.names.size())) return;
    names_.names.erase(names_.names.begin() + row);
    names_.changed = 1;
    delete list_->takeItem(row);
    // The first two keep their position (the next name moves into it);
    // from the third on the name before the deleted one is selected.
    const int next = row >= 2 ? row - 1 : row;
    // Deleting row 2 of three names selects row 1; deleting the only name leaves the list empty
    // with no row current.
    if (next < list_->count())
        list_->setCurrentRow(next);
    else
        list_->setCurrentRow(-1);
}

void CNamenDialog::OnOK() {
    selected_ =
        list_->currentItem() && list_->currentItem()->isSelected() ? list_->currentRow() : -1;
    // A file that cannot be written keeps the flag; the names still go back.
    if (names_.changed) names_list_save(&names_);
    Ui2SemiModalDialog::OnOK();
}

// =============================================================================
// The model's handle. In the message boxes' scripted mode nothing is shown:
// the first queued answer is the result (2, Cancel, when none is queued)
// and, after OK, the next queued answer, when there is one, the selected
// index; the names come back as they were given.
// =============================================================================

struct CNamen_dialog_4::Impl {
    // Replaced by the dialog's names only after OK.
    NamesList names;
    int selected = -1;
    int caption_id = 0;
};

CNamen_dialog_4::CNamen_dialog_4(void* /*parent*/, const NamesList& names, int preselected,
                                 int caption_id)
    : impl_(new Impl) {
    impl_->names = names;
    impl_->selected = preselected;
    impl_->caption_id = caption_id;
}

CNamen_dialog_4::~CNamen_dialog_4() {
    delete impl_;
}

int CNamen_dialog_4::DoModal() {
    if (platform_message_box_scripted()) {
        int result = 2;
        if (!platform_scripted_answer_take(&result)) result = 2;
        // index is written only when a second answer is taken, so without one the preselected
        // index stays.
        int index = 0;
        if (result == 1 && platform_scripted_answer_take(&index)) impl_->selected = index;
        return result;
    }
    // The dialog has no owner widget here.
    CNamenDialog dialog(nullptr, impl_->names, impl_->selected, impl_->caption_id);
    const int result = dialog.DoModal();
    // Cancel or any other result keeps the names and the selection given to the constructor.
    if (result == 1) {
        impl_->names = dialog.names();
        impl_->selected = dialog.selected();
    }
    return result;
}

void CNamen_dialog_4::get_names(int* index, NamesList* names) const {
    // Either output may be null, and is then skipped.
    if (index) *index = impl_->selected;
    if (names) {
        names->names = impl_->names.names;
        // A file that could not be written is tried again next time.
        names->changed = impl_->names.changed;
    }
}

void CNamen_dialog_4::clear_names() {
    // Only the handle's copy is cleared; a later DoModal or get_names works from it.
    names_list_clear(&impl_->names);
}
