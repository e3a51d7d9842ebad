// The About dialog and the three-button question.
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <array>
#include <cstdio>
#include <string>
#include <vector>

#include "app/semi_modal_dialog.h"
#include "app/services_used.h"
#include "foundation/ui_texts.h"
#include "platform/message_box.h"

namespace {

constexpr const char* kBuildDate = "2015-07-08";
constexpr const char* kVersion = "1.01";

// Loads resource text `id` as a QString, reading the returned bytes as UTF-8.
QString text(int id) {
    return QString::fromUtf8(string_load_resource(id, nullptr, 0));
}

// =============================================================================
// About
// =============================================================================

class CAboutDlg : public Ui2SemiModalDialog {
public:
    // Only names the dialog, its placement key and mouse shortcuts; no widgets exist yet, and
    // OnInitDialog relies on OnCreate having built them first.
    explicit CAboutDlg(QWidget* owner) : Ui2SemiModalDialog(141, owner) {
        setObjectName("CAboutDlg");
        set_dialog_key("IDD_ABOUTBOX");
        set_mouse_shortcuts(DlgMouseShortcuts::kCancelAccept);
    }

protected:
    // Builds the layout with empty texts: an icon at the top left beside a stretching column of
    // the version and date labels, above a box with a single OK button. The labels and button are
    // kept in members so OnInitDialog can fill them.
    bool OnCreate() override {
        auto* layout = new QVBoxLayout(this);
        auto* row = new QHBoxLayout;
        auto* icon = new QLabel(this);
        icon->setObjectName("icon");
        icon->setPixmap(QIcon(":/icons/application_64.png").pixmap(48, 48));
        icon->setAlignment(Qt::AlignTop);
        auto* lines = new QVBoxLayout;
        version_ = new QLabel(this);
        version_->setObjectName("version");
        date_ = new QLabel(this);
        date_->setObjectName("build_date");
        lines->addWidget(version_);
        lines->addWidget(date_);
        lines->addStretch();
        row->addWidget(icon);
        row->addSpacing(12);
        row->addLayout(lines, 1);
        auto* buttons = new QDialogButtonBox(this);
        // The button gets its text in OnInitDialog; as the default button it is pressed by Enter.
        ok_ = buttons->addButton(QString(), QDialogButtonBox::AcceptRole);
        ok_->setObjectName("ok");
        ok_->setDefault(true);
        connect(buttons, &QDialogButtonBox::accepted, this, [this] { accept(); });
        layout->addLayout(row);
        layout->addWidget(buttons);
        return true;
    }

    // The date label is a resource text followed by kBuildDate; the version line uses resource
    // 41982 as a printf format with kVersion as its argument.
    bool OnInitDialog() override {
        setWindowTitle(text(41777));
        date_->setText(text(19975) + kBuildDate);
        // snprintf cuts the formatted line to 127 bytes plus the terminator.
        char line[128];
        std::snprintf(line, sizeof line, string_load_resource(41982, nullptr, 0), kVersion);
        version_->setText(QString::fromUtf8(line));
        ok_->setText(text(40601));
        // The base sizes the dialog to its texts and centres it: they go in first.
        return Ui2SemiModalDialog::OnInitDialog();
    }

private:
    QLabel* version_ = nullptr;
    QLabel* date_ = nullptr;
    QPushButton* ok_ = nullptr;
};

// =============================================================================
// Three-button question
// =============================================================================

// One of three options as radio buttons: a click that sets one ends the
// dialog with it at once; OK keeps the current choice, Cancel chooses none.
class CVari3Buttons : public Ui2SemiModalDialog {
public:
    // Radio i is named radio_<kFirstRadio + i>, so the three are radio_1079, radio_1080 and
    // radio_1081.
    static constexpr int kFirstRadio = 1079;

    // The option texts are loaded at construction, before the radios exist; a null question
    // becomes an empty title. The preselection becomes choice_ as given, so a value outside 1..3
    // checks no radio, yet choice() still returns it if OK is pressed without a click.
    CVari3Buttons(const char* question, int preselected, const int text_ids[3], QWidget* owner)
        : Ui2SemiModalDialog(346, owner),
          choice_(preselected),
          question_(question ? question : "") {
        setObjectName("CVari3Buttons");
        set_dialog_key("IDD_VARI_3_BUTTONS");
        set_mouse_shortcuts(DlgMouseShortcuts::kCancelAccept);
        for (int i = 0; i < 3; ++i) options_[i] = string_load_resource(text_ids[i], nullptr, 0);
    }

    // 1 to 3; 0 for none.
    int choice() const { return choice_; }

protected:
    bool OnCreate() override {
        auto* layout = new QVBoxLayout(this);
        for (int i = 0; i < 3; ++i) {
            radios_[i] = new QRadioButton(this);
            radios_[i]->setObjectName(QString("radio_%1").arg(kFirstRadio + i));
            const int option = i + 1;
            // While busy() is true a click is ignored and choice_ kept. A click that leaves its
            // radio unchecked sets choice_ to 0 and keeps the dialog open.
            connect(radios_[i], &QRadioButton::clicked, this, [this, option](bool checked) {
                if (busy()) return;
                choice_ = checked ? option : 0;
                if (checked) OnOK();
            });
            layout->addWidget(radios_[i]);
        }
        auto* buttons = new QDialogButtonBox(this);
        ok_ = buttons->addButton(QString(), QDialogButtonBox::AcceptRole);
        ok_->setObjectName("ok");
        ok_->setDefault(true);
        cancel_ = buttons->addButton(QString(), QDialogButtonBox::RejectRole);
        cancel_->setObjectName("cancel");
        // accept and reject leave choice_ alone; dlg_three_button_question reads choice() only
        // when DoModal returns 1.
        connect(buttons, &QDialogButtonBox::accepted, this, [this] { accept(); });
        connect(buttons, &QDialogButtonBox::rejected, this, [this] { reject(); });
        layout->addWidget(buttons);
        return true;
    }

    // setChecked does not emit clicked, so checking the preselected radio here does not end the
    // dialog at once.
    bool OnInitDialog() override {
        setWindowTitle(QString::fromUtf8(question_.c_str()));
        for (int i = 0; i < 3; ++i) radios_[i]->setText(QString::fromUtf8(options_[i].c_str()));
        ok_->setText(text(40601));
        cancel_->setText(text(40602));
        if (choice_ >= 1 && choice_ <= 3) radios_[choice_ - 1]->setChecked(true);
        // The base sizes the dialog to its texts and centres it: they go in first.
        return Ui2SemiModalDialog::OnInitDialog();
    }

private:
    // Starts as the preselection and is changed only by radio clicks.
    int choice_;
    std::string question_;
    std::array<std::string, 3> options_;
    // Null until OnCreate.
    std::array<QRadioButton*, 3> radios_{};
    QPushButton* ok_ = nullptr;
    QPushButton* cancel_ = nullptr;
};

}  // namespace

Ui2SemiModalDialog* dlg_create_about_dialog(QWidget* owner) {
    return new CAboutDlg(owner);
}

// A default above 3 becomes 1 and one below 0 becomes 0, so 5 gives 1 and -2 gives 0; 0 preselects
// no option.
int dlg_three_button_question(const char* title, int default_button, const int text_ids[3]) {
    if (default_button > 3) default_button = 1;
    if (default_button < 0) default_button = 0;
    if (platform_message_box_scripted()) {
        // Nothing shown: the question is recorded with its options and Cancel,
        // and the next queued answer is the chosen button.
        std::vector<std::string> buttons;
        for (int i = 0; i < 3; ++i)
            buttons.emplace_back(string_load_resource(text_ids[i], nullptr, 0));
        buttons.emplace_back(string_load_resource(40602, nullptr, 0));
        // The default is passed zero-based: 2 becomes 1, and 0 (no preselection) becomes -1. Only
        // answers 1 to 3 are returned as they are; any other answer becomes 0.
        const int answer =
            platform_message_box_choice(title ? title : "", buttons, default_button - 1);
        return answer >= 1 && answer <= 3 ? answer : 0;
    }
    // The dialog lives on the stack with the main window as owner, so it is destroyed when this
    // function returns.
    CVari3Buttons dialog(title, default_button, text_ids, ui2_main_window());
    return dialog.DoModal() == 1 ? dialog.choice() : 0;
}
