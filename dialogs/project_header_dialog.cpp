// The project header dialog (see project_header_dialog.h).
#include "dialogs/project_header_dialog.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <cstring>
#include <ctime>

#include "app/services_used.h"
#include "foundation/clock.h"
#include "foundation/date_utils.h"
#include "foundation/string_utils.h"
#include "foundation/ui_texts.h"
#include "model/document.h"
#include "platform/message_box.h"

namespace {

constexpr int kTemplate = 47285;
// The part of a header line the dialog copies, in bytes.
constexpr int kCopiedLength = 64;
// The two date lines (0-based): the date and the delivery date.
constexpr int kDateLines[2] = {10, 11};
constexpr int kFirstLabelText = 23805;

QString text(int id) {
    return QString::fromUtf8(string_load_resource(id, nullptr, 0));
}

// The line's text, which may fill its field without a terminator, cut to
// kCopiedLength bytes at a whole character.
std::string copy_line(const ProjectHeaderLine& line) {
    const std::string whole(line.text, strnlen(line.text, sizeof line.text));
    char copy[kCopiedLength + 1];
    string_copy_bounded(copy, whole.c_str(), sizeof copy);
    return copy;
}

std::string today_text() {
    const std::time_t now = clock_now();
    std::tm local{};
    localtime_r(&now, &local);
    char buffer[64] = "";
    std::strftime(buffer, sizeof buffer, lang_date_format(), &local);
    return buffer;
}

}  // namespace

CProjektkopfanzeige::CProjektkopfanzeige(Document* doc, QWidget* owner,
                                         const ProjectHeaderLine* lines)
    : Ui2SemiModalDialog(kTemplate, owner), doc_(doc) {
    setObjectName("CProjektkopfanzeige");
    set_dialog_key("IDD_PROJEKTKOPFANZEIGE");
    set_mouse_shortcuts(DlgMouseShortcuts::kCancelAccept);
    for (int i = 0; i < kLines && lines; ++i) copied_[i] = copy_line(lines[i]);
    shown_ = copied_;
    // A date the user typed is shown as typed when it reads as a date (even
    // one before 1900, which no calendar value holds); an unreadable one is
    // shown empty, and an empty one as today.
    for (int i : kDateLines) {
        if (!copied_[i].empty()) {
            int year = 0, month = 0, day = 0;
            if (!parse_date(copied_[i].c_str(), &year, &month, &day)) shown_[i].clear();
        } else {
            shown_[i] = today_text();
        }
    }
}

bool CProjektkopfanzeige::OnCreate() {
    auto* layout = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    for (int i = 0; i < kLines; ++i) {
        labels_[i] = new QLabel(this);
        labels_[i]->setObjectName(QString("label_%1").arg(3764 + i));
        edits_[i] = new QLineEdit(this);
        const int edit_id = i < 10 ? 3754 + i : 3814 + (i - 10);
        edits_[i]->setObjectName(QString("edit_%1").arg(edit_id));
        dlg_show_read_only(edits_[i]);
        edits_[i]->setMinimumWidth(260);
        labels_[i]->setBuddy(edits_[i]);
        grid->addWidget(labels_[i], i, 0);
        grid->addWidget(edits_[i], i, 1);
    }
    auto* buttons = new QDialogButtonBox(this);
    QPushButton* ok = buttons->addButton(text(40601), QDialogButtonBox::AcceptRole);
    ok->setObjectName("ok");
    ok->setDefault(true);
    connect(buttons, &QDialogButtonBox::accepted, this, [this] { accept(); });
    layout->addLayout(grid);
    layout->addWidget(buttons);
    return true;
}

bool CProjektkopfanzeige::OnInitDialog() {
    setWindowTitle(text(23804));
    // The header's field names follow the language the dialog is opened in.
    for (int i = 0; i < kLines && doc_; ++i) {
        ProjectHeaderLine& line = doc_->project_header.lines[i];
        string_copy_bounded(line.label, string_load_resource(kFirstLabelText + i, nullptr, 0),
                            sizeof line.label);
    }
    for (int i = 0; i < kLines; ++i) {
        const char* label = doc_ ? doc_->project_header.lines[i].label : "";
        labels_[i]->setText(QString::fromUtf8(label));
        edits_[i]->setText(QString::fromStdString(shown_[i]));
        edits_[i]->setCursorPosition(0);
    }
    // The base sizes the dialog to its texts and centres it: they go in first.
    return Ui2SemiModalDialog::OnInitDialog();
}

void dlg_show_project_header(Document* doc) {
    if (!doc) return;
    if (platform_message_box_scripted()) {
        int ignored = 0;
        platform_scripted_answer_take(&ignored);
        return;
    }
    CProjektkopfanzeige dialog(doc, ui2_main_window(), doc->project_header.lines);
    dialog.DoModal();
}
