// The About dialog and the three-button question.
#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <cstdio>
#include <string>

#include "app/semi_modal_dialog.h"
#include "app/services_used.h"
#include "foundation/ui_texts.h"
#include "platform/message_box.h"

namespace {

constexpr const char* kBuildDate = "2015-07-08";
constexpr const char* kVersion = "1.01";

QString text(int id) {
    return QString::fromUtf8(string_load_resource(id, nullptr, 0));
}

class CAboutDlg : public Ui2SemiModalDialog {
public:
    explicit CAboutDlg(QWidget* owner) : Ui2SemiModalDialog(141, owner) {
        setObjectName("CAboutDlg");
        set_mouse_shortcuts(DlgMouseShortcuts::kCancelAccept);
    }

protected:
    bool OnCreate() override {
        auto* layout = new QVBoxLayout(this);
        auto* version = new QLabel(this);
        version->setObjectName("version");
        char line[128];
        std::snprintf(line, sizeof line, string_load_resource(41982, nullptr, 0), kVersion);
        version->setText(QString::fromUtf8(line));
        auto* date = new QLabel(text(19975) + kBuildDate, this);
        date->setObjectName("build_date");
        auto* buttons = new QDialogButtonBox(this);
        QPushButton* ok = buttons->addButton(text(40601), QDialogButtonBox::AcceptRole);
        ok->setObjectName("ok");
        ok->setDefault(true);
        connect(buttons, &QDialogButtonBox::accepted, this, [this] { accept(); });
        layout->addWidget(version);
        layout->addWidget(date);
        layout->addWidget(buttons);
        return true;
    }

    bool OnInitDialog() override {
        Ui2SemiModalDialog::OnInitDialog();
        setWindowTitle(text(41777));
        return true;
    }
};

}  // namespace

Ui2SemiModalDialog* dlg_create_about_dialog(QWidget* owner) {
    return new CAboutDlg(owner);
}

int dlg_three_button_question(const char* title, int default_button, const int text_ids[3]) {
    std::vector<std::string> buttons;
    for (int i = 0; i < 3; ++i) buttons.emplace_back(string_load_resource(text_ids[i], nullptr, 0));
    buttons.emplace_back(string_load_resource(40602, nullptr, 0));
    const int answer = platform_message_box_choice(title ? title : "", buttons, default_button - 1);
    return answer >= 1 && answer <= 3 ? answer : 0;
}
