// The floating and docked helpers of the started program: the number pad
// that command 43731 shows and hides, with the viewer menu's check item
// following it.
#include <gtest/gtest.h>

#include <QAction>
#include <QCoreApplication>
#include <QMenu>
#include <QMenuBar>

#include "app/command_exec.h"
#include "dialogs/number_pad.h"
#include "model/document.h"
#include "shell/cmd_ui_updater.h"
#include "started_app.h"

namespace {

class Panels : public StartedApp {
protected:
    QAction* menu_item(int command) const {
        for (QAction* top : frame_->menuBar()->actions())
            if (top->menu())
                for (QAction* a : top->menu()->actions())
                    if (ui2_action_command(a) == command) return a;
        return nullptr;
    }
    // The menu holding the item, brought up to date as when it opens.
    void open_menu_of(QAction* item) const {
        for (QAction* top : frame_->menuBar()->actions())
            if (top->menu() && top->menu()->actions().contains(item))
                emit top->menu()->aboutToShow();
    }
    static void flush() {
        for (int k = 0; k < 3; ++k) QCoreApplication::processEvents();
    }
};

TEST_F(Panels, CommandShowsAndHidesTheNumberPadAndTheCheckFollows) {
    CNumpadDialog* pad = frame_->numpad();
    ASSERT_NE(pad, nullptr);
    QAction* item = menu_item(kCmdNumpad);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->text().toStdString(), "Numpad");
    EXPECT_FALSE(pad->isVisible());
    open_menu_of(item);
    EXPECT_FALSE(item->isChecked());

    ui2_execute_command(&theDocument, kCmdNumpad, nullptr);
    flush();
    EXPECT_TRUE(pad->isVisible());
    open_menu_of(item);
    EXPECT_TRUE(item->isCheckable());
    EXPECT_TRUE(item->isChecked());

    // The menu item runs the same command.
    item->trigger();
    flush();
    EXPECT_FALSE(pad->isVisible());
    open_menu_of(item);
    EXPECT_FALSE(item->isChecked());
}

}  // namespace
