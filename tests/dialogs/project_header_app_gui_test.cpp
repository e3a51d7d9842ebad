// The started viewer with the sample project: the project header command
// opens the header dialog with the project's twelve lines, and Esc (Cancel)
// closes it and ends the command.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QTimer>

#include <functional>
#include <string>
#include <vector>

#include "app/command_exec.h"
#include "app/input_context.h"
#include "dialogs/project_header_dialog.h"
#include "model/document.h"
#include "platform/message_box.h"
#include "started_app.h"

namespace KV_FILE_ID {
using namespace kvtest;

void when_open(std::function<void(CProjektkopfanzeige*)> act) {
    QTimer::singleShot(50, [act] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            auto* dialog = dynamic_cast<CProjektkopfanzeige*>(w);
            if (!dialog || !dialog->isVisible()) continue;
            act(dialog);
            return;
        }
        when_open(act);
    });
}

class SampleHeader : public StartedApp {
protected:
    std::vector<std::string> command_line() const override {
        return {std::string(KV_SOURCE_DIR) + "/examples/sample.kvo"};
    }
};

TEST_F(SampleHeader, TheHeaderCommandShowsTheTwelveLinesAndCancelClosesIt) {
    platform_message_box_set_scripted(false);
    const ProjectHeader before = theDocument.project_header;
    std::vector<std::string> shown, labels;
    when_open([&](CProjektkopfanzeige* dialog) {
        for (int i = 0; i < CProjektkopfanzeige::kLines; ++i) {
            shown.push_back(dialog->field_edit(i)->text().toStdString());
            labels.push_back(dialog->field_label(i)->text().toStdString());
        }
        // Esc becomes the cancel event of the dialog's input context.
        QTest::keyClick(dialog, Qt::Key_Escape);
    });
    ui2_execute_command(&theDocument, 41607, nullptr);
    ASSERT_EQ(shown.size(), 12u);
    for (QWidget* w : QApplication::topLevelWidgets())
        EXPECT_FALSE(dynamic_cast<CProjektkopfanzeige*>(w) && w->isVisible());
    EXPECT_EQ(ui2_current_input_context(), nullptr);
    for (int i = 0; i < 10; ++i) EXPECT_EQ(shown[i], before.lines[i].text) << i;
    EXPECT_FALSE(shown[10].empty());  // a date or today
    EXPECT_EQ(labels.front(), "Customer");
    EXPECT_EQ(labels.back(), "Delivery date");
    for (int i = 0; i < 12; ++i)
        EXPECT_STREQ(theDocument.project_header.lines[i].text, before.lines[i].text);
    platform_message_box_set_scripted(true);
}

}  // namespace KV_FILE_ID
