// The floating and docked helpers of the started program: the number pad
// that command 43731 shows and hides, with the viewer menu's check item
// following it, and the libraries panel that lists the sample project of a
// library naming the examples folder and opens it on a right double click.
#include <gtest/gtest.h>

#include <QAction>
#include <QCoreApplication>
#include <QMenu>
#include <QMenuBar>
#include <QTest>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "app/command_exec.h"
#include "app/services_used.h"
#include "dialogs/libraries.h"
#include "dialogs/library_panel.h"
#include "dialogs/number_pad.h"
#include "foundation/command_ids.h"
#include "foundation/paths.h"
#include "model/document.h"
#include "platform/message_box.h"
#include "plot/plot_sheets.h"
#include "shell/cmd_ui_updater.h"
#include "shell/main_frame.h"
#include "started_app.h"
#include "test_env.h"
#include "views/plot_display.h"
#include "views/plot_view_state.h"

namespace KV_FILE_ID {
using namespace kvtest;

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
                Q_EMIT top->menu()->aboutToShow();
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

class LibraryOfExamples : public Panels {
protected:
    void SetUp() override {
        const std::filesystem::path data = kv_test_fresh_dir("panels") + "/data";
        std::filesystem::create_directories(data / "KAVRO22.0");
        setenv("XDG_DATA_HOME", data.c_str(), 1);
        paths_cleanup();
        char name[260];
        ASSERT_EQ(library_create(kLibraryFolder, "Examples", name, sizeof name), 0);
        ASSERT_TRUE(library_write_folders(
            library_folder_path(kLibraryFolder) + "/Examples" + kLibraryExtension,
            {std::string(KV_SOURCE_DIR) + "/examples"}));
        Panels::SetUp();
    }
    void TearDown() override {
        Panels::TearDown();
        paths_cleanup();
    }
};

TEST_F(LibraryOfExamples, MenuShowsThePanelAndARightDoubleClickOpensTheSample) {
    CDragDropLibraryDialog* bar = frame_->library_bar();
    ASSERT_NE(bar, nullptr);
    QAction* item = menu_item(kLibraryPanelItem);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->text().toStdString(), "Drag&&Drop from Library");
    EXPECT_FALSE(bar->isVisible());
    item->trigger();
    flush();
    ASSERT_TRUE(bar->isVisible());
    EXPECT_TRUE(item->isChecked());
    EXPECT_EQ(frame_->dockWidgetArea(bar), Qt::RightDockWidgetArea);
    EXPECT_EQ(bar->current_library(), "Examples");
    CLibraryList* list = bar->list();
    ASSERT_EQ(list->count(), 1);
    EXPECT_EQ(list->item(0)->text().toStdString(), "sample");
    // The sample carries no preview: the application icon stands for it.
    EXPECT_EQ(list->item(0)->data(Qt::UserRole + 2).toInt(), 0);

    const QPoint at = list->visualItemRect(list->item(0)).center();
    QTest::mouseDClick(list->viewport(), Qt::RightButton, {}, at);
    flush();
    EXPECT_EQ(std::filesystem::path(theDocument.file_name).filename(), "sample.kvo");
}

// Changing a library's folders in the plot view leaves the user there: the
// panel's content dialog is no command, so the sheet and its zoom stay.
TEST_F(LibraryOfExamples, ChangingTheContentKeepsThePlotViewAndItsZoom) {
    ASSERT_EQ(plot_create_sheet(&theDocument, "Plan", 0), 1);
    CDragDropLibraryDialog* bar = frame_->library_bar();
    bar->show();
    flush();
    ui2_execute_command(&theDocument, 47283, nullptr);
    const double percent = 25.0;
    ui2_execute_command(&theDocument, 42146, ui2_new_shared_blob(sizeof percent, &percent));
    flush();
    ASSERT_EQ(ui2_main_view_mode(frame_), 2);
    const PlotViewState zoomed = *frame_->plot_display()->state();

    platform_message_box_queue_answer(1);  // the content dialog's OK
    bar->change_content();
    flush();
    EXPECT_EQ(ui2_main_view_mode(frame_), 2);
    const PlotViewState after = *frame_->plot_display()->state();
    EXPECT_DOUBLE_EQ(after.x0, zoomed.x0);
    EXPECT_DOUBLE_EQ(after.x1, zoomed.x1);
    EXPECT_DOUBLE_EQ(after.y0, zoomed.y0);
    EXPECT_DOUBLE_EQ(after.y1, zoomed.y1);
}

}  // namespace KV_FILE_ID
