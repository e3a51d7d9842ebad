// The position-number dialog (see posnum_dialog.h) and the model's handle
// on it.
#include "dialogs/posnum_dialog.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <climits>
#include <cmath>

#include "app/services_used.h"
#include "foundation/number_text.h"
#include "foundation/string_utils.h"
#include "foundation/ui_texts.h"
#include "model/services_used.h"
#include "platform/message_box.h"

namespace {

constexpr int kTemplate = 43858;
// The edits are read as texts of at most this many bytes (whole characters).
constexpr int kMaxText = 29;
constexpr int kStepLimit = 1000;

QString text(int id) {
    return QString::fromUtf8(string_load_resource(id, nullptr, 0));
}

std::string cut_text(const QString& typed) {
    char buffer[kMaxText + 1] = {};
    string_copy_bounded(buffer, typed.toUtf8().constData(), sizeof buffer);
    return buffer;
}

// A number text cut to an integer toward zero; a text that is no number
// reads as 0, and one beyond the int range as its nearest end.
int32_t read_integer(const QString& typed) {
    const double value = std::trunc(parse_decimal(cut_text(typed).c_str()));
    if (value < INT32_MIN) return INT32_MIN;
    if (value > INT32_MAX) return INT32_MAX;
    return static_cast<int32_t>(value);
}

}  // namespace

CPosnumDialog::CPosnumDialog(const PosnumOptions& options, QWidget* owner)
    : Ui2SemiModalDialog(kTemplate, owner), options_(options) {
    setObjectName("CPosnumDialog");
    set_dialog_key("IDD_POSNUM_DEFINIEREN2");
    set_mouse_shortcuts(DlgMouseShortcuts::kCancelAccept);
    options_.mode = 1;
}

bool CPosnumDialog::OnCreate() {
    auto* layout = new QVBoxLayout(this);

    auto* form = new QFormLayout;
    base_ = new QLineEdit(this);
    base_->setObjectName("base_text");
    base_->setMaxLength(kMaxText);
    start_ = new QLineEdit(this);
    start_->setObjectName("start");
    start_->setMaxLength(kMaxText);
    increment_ = new QSpinBox(this);
    increment_->setObjectName("increment");
    increment_->setRange(-kStepLimit, kStepLimit);
    form->addRow(text(25640), base_);
    form->addRow(text(25641), start_);
    form->addRow(text(25642), increment_);

    auto* mode = new QGroupBox(this);
    auto* mode_row = new QHBoxLayout(mode);
    define_ = new QRadioButton(text(25660), mode);
    define_->setObjectName("define");
    remove_ = new QRadioButton(text(25661), mode);
    remove_->setObjectName("remove");
    mode_row->addWidget(define_);
    mode_row->addWidget(remove_);

    const int box_texts[3] = {25662, 25663, 25666};
    const char* box_names[3] = {"exclude_noflat", "exclude_nameless", "skip_existing"};
    int32_t* fields[3] = {&options_.skip_noflat, &options_.skip_nameless,
                          &options_.only_without_number};
    for (int i = 0; i < 3; ++i) {
        boxes_[i] = new QCheckBox(text(box_texts[i]), this);
        boxes_[i]->setObjectName(box_names[i]);
        int32_t* field = fields[i];
        QCheckBox* box = boxes_[i];
        connect(box, &QCheckBox::clicked, this, [this, field, box] {
            if (busy()) return;
            *field = 1 - *field;
            box->setChecked(*field != 0);
        });
    }

    connect(base_, &QLineEdit::textChanged, this, [this](const QString& typed) {
        if (busy()) return;
        string_copy_bounded(options_.prefix, cut_text(typed).c_str(), sizeof options_.prefix);
    });
    connect(start_, &QLineEdit::textChanged, this, [this](const QString& typed) {
        if (!busy()) options_.start = read_integer(typed);
    });
    // The spin box's text: typed or stepped.
    connect(increment_, &QSpinBox::textChanged, this, [this](const QString& typed) {
        if (!busy()) options_.increment = read_integer(typed);
    });
    connect(define_, &QRadioButton::clicked, this, [this] {
        if (busy()) return;
        options_.mode = 1;
        define_->setChecked(true);
    });
    connect(remove_, &QRadioButton::clicked, this, [this] {
        if (busy()) return;
        options_.mode = 0;
        remove_->setChecked(true);
    });

    auto* buttons = new QDialogButtonBox(this);
    QPushButton* ok = buttons->addButton(text(40601), QDialogButtonBox::AcceptRole);
    ok->setObjectName("ok");
    ok->setDefault(true);
    buttons->addButton(text(40602), QDialogButtonBox::RejectRole)->setObjectName("cancel");
    connect(buttons, &QDialogButtonBox::accepted, this, [this] { accept(); });
    connect(buttons, &QDialogButtonBox::rejected, this, [this] { reject(); });

    layout->addLayout(form);
    layout->addWidget(mode);
    for (QCheckBox* box : boxes_) layout->addWidget(box);
    layout->addWidget(buttons);
    return true;
}

bool CPosnumDialog::OnInitDialog() {
    setWindowTitle(text(25639));
    base_->setText(QString::fromUtf8(options_.prefix));
    start_->setText(QString::number(options_.start));
    increment_->setValue(options_.increment);
    (options_.mode == 1 ? define_ : remove_)->setChecked(true);
    boxes_[0]->setChecked(options_.skip_noflat != 0);
    boxes_[1]->setChecked(options_.skip_nameless != 0);
    boxes_[2]->setChecked(options_.only_without_number != 0);
    // The base sizes the dialog to its texts and centres it: they go in first.
    return Ui2SemiModalDialog::OnInitDialog();
}

// =============================================================================
// The model's handle: the dialog on a copy of the command's record. In the
// message boxes' scripted mode nothing is shown: the next queued answer is
// the result (2, Cancel, when none is queued) and the record comes back as
// it was given.
// =============================================================================

struct CPosnum_definieren::Impl {
    PosnumOptions options{};
};

CPosnum_definieren::CPosnum_definieren(void* /*parent*/, const PosnumOptions* options)
    : impl_(new Impl) {
    if (options) impl_->options = *options;
}

CPosnum_definieren::~CPosnum_definieren() {
    delete impl_;
}

int CPosnum_definieren::DoModal() {
    if (platform_message_box_scripted()) {
        int answer = 2;
        if (!platform_scripted_answer_take(&answer)) answer = 2;
        return answer;
    }
    CPosnumDialog dialog(impl_->options, ui2_main_window());
    const int result = dialog.DoModal();
    impl_->options = dialog.options();
    return result;
}

void CPosnum_definieren::get_options(PosnumOptions* options) const {
    if (options) *options = impl_->options;
}
