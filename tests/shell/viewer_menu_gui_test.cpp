// The viewer's menu and toolbar on a started frame, command states in a
// popup, accelerator names and command icons, and semi-modal dialogs with
// the About box. The dialogs wait in nested loops: their events are queued
// on timers before the loop starts.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QEventLoop>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "shell/cmd_ui_updater.h"
#include "app/command_exec.h"
#include "shell/command_images.h"
#include "shell/dovud_app.h"
#include "app/input_context.h"
#include "shell/main_frame.h"
#include "shell/toolbars.h"
#include "app/semi_modal_dialog.h"
#include "foundation/command_ids.h"
#include "model/document.h"
#include "platform/file_dialog.h"
#include "platform/message_box.h"
#include "platform/registry.h"
#include "projectfile/open_project.h"
#include "started_app.h"
#include "fake_view.h"
#include "test_env.h"
#include "views/view_commands.h"

namespace KV_FILE_ID {
using namespace kvtest;

// Queues `f` on a single-shot timer, so it runs `ms` milliseconds later inside whatever event loop
// is running by then. The tests call it just before `DoModal` or `ui2_execute_command`, so the
// callback fires within the nested loop that those calls start.
void later(int ms, std::function<void()> f) {
    QTimer::singleShot(ms, std::move(f));
}

// Gathers the command id of each non-separator action in menu order, so a whole menu or toolbar
// can be compared against one vector. Separators are skipped, so their positions go unchecked.
std::vector<int> commands_of(const QList<QAction*>& actions) {
    std::vector<int> out;
    for (QAction* a : actions)
        if (!a->isSeparator()) out.push_back(ui2_action_command(a));
    return out;
}

class ViewerFrame : public StartedApp {
protected:
    // Returns the menu of the n-th top-level menu bar entry, or nullptr when the bar has fewer
    // entries, so that callers can assert before they use it.
    QMenu* popup(int n) {
        const QList<QAction*> tops = frame_->menuBar()->actions();
        return n < tops.size() ? tops[n]->menu() : nullptr;
    }
};

TEST_F(ViewerFrame, MenuPopupsInOrder) {
    ASSERT_EQ(frame_->menuBar()->actions().size(), 3);
    const std::vector<int> expected[3] = {{57601, 44701, 44702, 44703, 57616, 57665},
                                          {40329, 40342},
                                          {41607, 25427, 43731, 24996, 40000}};
    for (int n = 0; n < 3; ++n) {
        QMenu* menu = popup(n);
        ASSERT_NE(menu, nullptr);
        // Emitting aboutToShow rebuilds the popup's items and their enabled and checked states, as
        // opening it would. Without it, the actions would be read in whatever state they were last
        // left.
        Q_EMIT menu->aboutToShow();
        EXPECT_EQ(commands_of(menu->actions()), expected[n]) << n;
        for (QAction* a : menu->actions()) {
            // The last-file entry without a recent file, and the sheet
            // outputs outside the plot view, are disabled.
            const int c = ui2_action_command(a);
            EXPECT_EQ(a->isEnabled(), c != 57616 && !(c >= 44701 && c <= 44703)) << c;
            EXPECT_FALSE(a->isChecked());
        }
    }
    // Index 4 is the last of the five entries of the third popup; its text is compared with the
    // mnemonic ampersand included.
    EXPECT_EQ(popup(2)->actions()[4]->text().toStdString(), "&Info about KAVRO Viewer");

    // An opened project becomes the recent entry.
    const std::string sample = std::string(KV_SOURCE_DIR) + "/examples/sample.kvo";
    // The blob is one byte longer than the path so that the terminating null travels with it.
    CommandArgs* args = ui2_new_shared_blob(sample.size() + 1, sample.c_str());
    ui2_execute_command(&theDocument, 43595, args);
    QMenu* file = popup(0);
    Q_EMIT file->aboutToShow();
    const QList<QAction*> items = file->actions();
    ASSERT_EQ(items.size(), 8);  // open, the sheet outputs between separators, recent, exit
    EXPECT_EQ(ui2_action_command(items[6]), 57616);
    EXPECT_TRUE(items[6]->isEnabled());
    // A recent entry shows a numbered mnemonic and the file name only, not the folder.
    EXPECT_EQ(items[6]->text().toStdString(), "&1 sample.kvo");
}

// The texts of the File menu's recent-file items, as the menu shows them.
std::vector<std::string> recent_items(QMenu* file) {
    // aboutToShow is emitted first so the recent items are rebuilt from the current list. Only
    // actions whose command lies in the inclusive range kCmdRecentFileFirst to kCmdRecentFileLast
    // are kept, in menu order.
    Q_EMIT file->aboutToShow();
    std::vector<std::string> out;
    for (QAction* a : file->actions()) {
        const int c = ui2_action_command(a);
        if (c >= kCmdRecentFileFirst && c <= kCmdRecentFileLast)
            out.push_back(a->text().toStdString());
    }
    return out;
}

// Brings the test's current folder back, whatever the test changed it to.
struct CurrentFolderBack {
    // Saved at construction. The destructor puts it back even when an ASSERT returns early from
    // the test body, because locals are destroyed on that return.
    std::filesystem::path saved = std::filesystem::current_path();
    ~CurrentFolderBack() { std::filesystem::current_path(saved); }
};

// However a project's path is spelled, and whichever way it is opened, the
// File menu lists the project once, under a path that still opens it from
// another current folder.
TEST_F(ViewerFrame, OneRecentEntryForAProjectWhateverItsPathSpelling) {
    namespace fs = std::filesystem;
    const CurrentFolderBack back;
    // The folder's own spelling, so that it matches the current folder the
    // system reports once the test has gone there.
    const std::string dir = fs::canonical(kv_test_fresh_dir("recent_spellings")).string();
    const std::string sample = std::string(KV_SOURCE_DIR) + "/examples/sample.kvo";
    fs::create_directories(dir + "/sub");
    fs::create_directories(dir + "/other");
    fs::copy_file(sample, dir + "/sub/sample.kvo");
    fs::copy_file(sample, dir + "/other/kitchen.kvo");
    const std::string project = dir + "/sub/sample.kvo";
    // From here on, the relative spellings in `cases` resolve against `dir`.
    fs::current_path(dir);
    // With the scripted file dialog, kCmdFileOpen takes the queued answer instead of showing a
    // dialog. It is switched off again at the end of the test.
    platform_file_dialog_set_scripted(true);

    enum class Way { command_line, open_dialog, dropped };
    // Every spelling names dir/sub/sample.kvo: relative, absolute, with ./ and .., and with a
    // doubled slash. After each opening the recent list must still hold exactly the one absolute
    // `project` path.
    const struct {
        Way way;
        std::string path;
    } cases[] = {
        {Way::command_line, "sub/sample.kvo"},
        {Way::open_dialog, project},
        {Way::dropped, "./sub/sample.kvo"},
        {Way::open_dialog, dir + "/other/../sub/./sample.kvo"},
        {Way::dropped, "sub//sample.kvo"},
        {Way::command_line, "other/../sub/sample.kvo"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        switch (c.way) {
            case Way::command_line:
                ui2_parse_command_line({c.path});
                break;
            case Way::open_dialog:
                platform_file_dialog_queue_answer(c.path);
                ui2_execute_command(&theDocument, kCmdFileOpen, nullptr);
                break;
            case Way::dropped:
                ui2_execute_command(&theDocument, kCmdDroppedProject,
                                    ui2_new_shared_blob(c.path.size() + 1, c.path.c_str()));
                break;
        }
        // The document keeps the path as it was spelled, while the recent list below holds the
        // single absolute form.
        EXPECT_EQ(theDocument.file_path, c.path) << "the project did not open";
        EXPECT_EQ(recent_items(popup(0)), std::vector<std::string>{"&1 sample.kvo"});
        EXPECT_EQ(app_->recent_files(), std::vector<std::string>{project});
    }

    // Another project gets an entry of its own; the entry of the first
    // opens it again from another current folder.
    ui2_parse_command_line({"other/kitchen.kvo"});
    // The newest project comes first, so kitchen.kvo takes &1 and sample.kvo moves to &2.
    EXPECT_EQ(recent_items(popup(0)),
              (std::vector<std::string>{"&1 kitchen.kvo", "&2 sample.kvo"}));
    // Changing the current folder first shows that the stored entry is absolute: a relative
    // "sub/sample.kvo" would not resolve from other.
    fs::current_path(dir + "/other");
    // kCmdRecentFileFirst + 1 is the second entry, sample.kvo. Reopening it moves it back to the
    // top of both the menu and recent_files().
    ui2_execute_command(&theDocument, kCmdRecentFileFirst + 1, nullptr);
    EXPECT_EQ(theDocument.file_path, project);
    EXPECT_EQ(recent_items(popup(0)),
              (std::vector<std::string>{"&1 sample.kvo", "&2 kitchen.kvo"}));
    EXPECT_EQ(app_->recent_files(),
              (std::vector<std::string>{project, dir + "/other/kitchen.kvo"}));
    platform_file_dialog_set_scripted(false);
}

TEST_F(ViewerFrame, ToolbarButtonsWithOurIcons) {
    QToolBar* bar = frame_->viewer_toolbar();
    ASSERT_NE(bar, nullptr);
    // Eight commands in a fixed order, each expected to have an icon.
    EXPECT_EQ(commands_of(bar->actions()),
              (std::vector<int>{57601, 47284, 47283, 40728, 40329, 40342, 43117, 40000}));
    EXPECT_EQ(frame_->command_icon_size(), 32);
    EXPECT_EQ(bar->iconSize(), QSize(32, 32));
    for (QAction* a : bar->actions()) {
        EXPECT_TRUE(a->isEnabled());
        EXPECT_FALSE(a->icon().isNull()) << ui2_action_command(a);
        const int index = ui2_command_icon_index(ui2_action_command(a));
        // This is an assertion and not an expectation, so that an index of -1 stops the test
        // before it indexes the image list.
        ASSERT_GE(index, 0);
        EXPECT_EQ(ui2_toolbar_image_list()[static_cast<size_t>(index)].size(), QSize(32, 32));
    }
}

TEST_F(ViewerFrame, PopupShowsTheViewFlagsAsItOpens) {
    // A standalone menu whose states are computed only in its aboutToShow handler. Running command
    // 40412 flips the check mark shown at the next opening from checked to unchecked.
    QMenu menu;
    QAction* objects = menu.addAction("Objects");
    ui2_set_action_command(objects, 40412);
    QObject::connect(&menu, &QMenu::aboutToShow,
                     [&menu] { ui2_update_menu_command_ui(&theDocument, &menu); });
    Q_EMIT menu.aboutToShow();
    EXPECT_TRUE(objects->isChecked());
    ui2_execute_command(&theDocument, 40412, nullptr);
    EXPECT_TRUE(objects->isChecked());  // unchanged until the popup opens again
    Q_EMIT menu.aboutToShow();
    EXPECT_FALSE(objects->isChecked());
}

// The viewer toolbar takes the idle updates: a button follows the view's
// flags once the loop has waited.
TEST_F(ViewerFrame, ToolbarButtonsFollowTheStateOnIdle) {
    QToolBar* bar = frame_->viewer_toolbar();
    ASSERT_NE(bar, nullptr);
    // Runs a nested loop for 30 ms so that the idle command-UI pass gets a chance to run. The pass
    // count taken before the wait proves that at least one pass ran.
    auto idle = [] {
        QEventLoop loop;
        QTimer::singleShot(30, &loop, &QEventLoop::quit);
        loop.exec();
    };
    QAction* objects = bar->addAction("Objects");
    ui2_set_action_command(objects, 40412);
    const int passes = ui2_command_ui_pass_count();
    idle();
    EXPECT_GT(ui2_command_ui_pass_count(), passes);
    EXPECT_TRUE(objects->isChecked());
    ui2_execute_command(&theDocument, 40412, nullptr);
    idle();
    EXPECT_FALSE(objects->isChecked());
    // The second run turns the flag back to where the test found it.
    ui2_execute_command(&theDocument, 40412, nullptr);
    // The viewer's own buttons have no state to show: they stay enabled.
    for (QAction* a : bar->actions()) EXPECT_TRUE(a->isEnabled()) << ui2_action_command(a);
    // The added action is removed and deleted so the toolbar is left with only its own buttons.
    bar->removeAction(objects);
    delete objects;
}

TEST_F(ViewerFrame, AboutOpensAndAQueuedOkClosesIt) {
    std::string title;
    // About waits in a nested loop, so the click is queued beforehand. The timer finds the visible
    // top-level widget named CAboutDlg, records its title and clicks its "ok" child.
    later(50, [&title] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (w->objectName() != "CAboutDlg" || !w->isVisible()) continue;
            title = w->windowTitle().toStdString();
            if (auto* ok = w->findChild<QPushButton*>("ok")) ok->click();
        }
    });
    ui2_execute_command(&theDocument, 40000, nullptr);
    EXPECT_EQ(title, "Info about KAVRO Viewer");
    // Closing the box leaves no input context pushed.
    EXPECT_EQ(ui2_current_input_context(), nullptr);
}

// ---- semi-modal dialogs ----------------------------------------------------------------

class TestDialog : public Ui2SemiModalDialog {
public:
    // The dialog has id 1 and the main frame as parent. With create_ok false, OnCreate fails and
    // DoModal returns -1.
    explicit TestDialog(bool create_ok = true)
        : Ui2SemiModalDialog(1, ui2_main_frame()), ok_(create_ok) {}
    QPushButton* ok = nullptr;

protected:
    bool OnCreate() override {
        if (!ok_) return false;
        // OnCreate runs on every DoModal, and one dialog is run several times within a test, so
        // the button is built once and then reused.
        if (ok) return true;  // made by an earlier run
        auto* layout = new QVBoxLayout(this);
        ok = new QPushButton("OK", this);
        layout->addWidget(ok);
        connect(ok, &QPushButton::clicked, this, [this] { accept(); });
        return true;
    }

private:
    bool ok_;
};

TEST_F(ViewerFrame, SemiModalOwnOkEnterAndEsc) {
    TestDialog dialog;
    later(20, [&dialog] { dialog.ok->click(); });
    EXPECT_EQ(dialog.DoModal(), 1);

    // The same dialog runs again for each key. A posted Return ends it with 1, like OK, and a
    // posted Escape ends it with 2.
    for (auto [key, result] : {std::pair{Qt::Key_Return, 1}, std::pair{Qt::Key_Escape, 2}}) {
        later(20, [&dialog, key] {
            QCoreApplication::postEvent(&dialog,
                                        new QKeyEvent(QEvent::KeyPress, key, Qt::NoModifier));
        });
        EXPECT_EQ(dialog.DoModal(), result) << key;
    }
    EXPECT_EQ(ui2_current_input_context(), nullptr);
}

TEST_F(ViewerFrame, SemiModalLetsViewCommandsRunAndGeneralOnesEndIt) {
    TestDialog dialog;
    bool stayed = false;
    // Inside the dialog's loop, command 1011 runs while the dialog stays modal and hands one
    // layout call to the fake view. Command 40329 then ends the dialog with 2 and is deferred
    // instead of running there.
    later(20, [&dialog, &stayed] {
        FakeFrame fake;  // a view that shows what the command handed over
        ui2_execute_command(&theDocument, 1011, nullptr);
        stayed = dialog.in_modal_loop() && fake.view.layout_calls.size() == 1;
        ui2_execute_command(&theDocument, 40329, nullptr);
    });
    EXPECT_EQ(dialog.DoModal(), 2);
    EXPECT_TRUE(stayed);
    // The measurement waits for the main loop and then runs once.
    EXPECT_EQ(ui2_deferred_command_id(), 40329);
    // The deferred command runs once: one more history entry, the current entry is 40329, and
    // nothing stays pending.
    const int runs = ui2_command_history_count();
    ui2_run_deferred_command();
    EXPECT_EQ(ui2_command_history_count(), runs + 1);
    EXPECT_EQ(ui2_command_history_at(ui2_command_history_index()), 40329);
    EXPECT_EQ(ui2_deferred_command_pending(), 0);
}

TEST_F(ViewerFrame, SemiModalEndsOnQuitAndTheMainLoopStillExits) {
    TestDialog dialog;
    // A posted quit ends the dialog with 2. The quit still reaches the main loop, so Run returns 0
    // instead of waiting.
    later(20, [] { ui2_post_quit(0); });
    EXPECT_EQ(dialog.DoModal(), 2);
    EXPECT_EQ(app_->Run(), 0);
}

TEST_F(ViewerFrame, NestedInputDisablesTheDialogUntilItsPop) {
    TestDialog dialog;
    bool disabled = false, enabled_again = false, lost_focus = false, focused_again = false;
    // The checks run inside the timer while the dialog's loop is active. Their results are kept in
    // flags and asserted after DoModal returns.
    later(20, [&] {
        InputContext point_input;
        // Pushing a nested input context disables the dialog and takes its focus; popping the
        // context enables it again and gives the focus back.
        ui2_push_input_context(1, &point_input);
        disabled = !dialog.isEnabled();
        lost_focus = dialog.focusWidget() == nullptr;
        ui2_pop_input_context();
        enabled_again = dialog.isEnabled();
        // Without a window manager the window is never activated; the
        // focus it takes back shows as its focus widget.
        focused_again = dialog.focusWidget() == &dialog;
        dialog.ok->click();
    });
    EXPECT_EQ(dialog.DoModal(), 1);
    EXPECT_TRUE(disabled);
    EXPECT_TRUE(lost_focus);
    EXPECT_TRUE(enabled_again);
    EXPECT_TRUE(focused_again);
}

TEST_F(ViewerFrame, FailedCreationLeavesNoContext) {
    TestDialog dialog(false);
    // When OnCreate fails, DoModal returns -1 and no input context is left behind.
    EXPECT_EQ(dialog.DoModal(), -1);
    EXPECT_EQ(ui2_current_input_context(), nullptr);
}

// ---- accelerator names and icons ---------------------------------------------------------

TEST_F(ViewerFrame, AcceleratorNames) {
    constexpr int V = kAccelVirtKey, C = kAccelControl, S = kAccelShift;
    // Entries are flags, key and command. Commands 7 and 8 each have two entries, and the lookups
    // below return the later of the two in both cases.
    ui2_set_accelerator_list({{V, 'G', 7},
                              {V | C, 'G', 7},
                              {V, 'G', 8},
                              {V, 0x74, 8},
                              {V | C | S, 'G', 9},
                              {0, 'Q', 10},
                              {V | C, 'O', 57601}});
    char name[64] = "";
    ASSERT_NE(ui2_find_accelerator(7), nullptr);
    EXPECT_EQ(ui2_find_accelerator(7)->flags, V | C);
    EXPECT_EQ(ui2_find_accelerator(8)->key, 0x74);
    EXPECT_EQ(ui2_find_accelerator(11), nullptr);
    // Naming returns 0 and fills the buffer on success. Entry 10 lacks the virtual-key flag and
    // yields -2.
    EXPECT_EQ(ui2_accelerator_key_name(ui2_find_accelerator(9), sizeof name, name), 0);
    EXPECT_STREQ(name, "Ctrl+Shift+G");
    // The buffer is cleared so that text left from an earlier call cannot satisfy the next check.
    name[0] = '\0';
    EXPECT_EQ(ui2_accelerator_key_name(ui2_find_accelerator(10), sizeof name, name), -2);
    name[0] = '\0';
    EXPECT_EQ(ui2_accelerator_key_name(ui2_find_accelerator(8), sizeof name, name), 0);
    EXPECT_STREQ(name, "F5");

    QMenu menu;
    QMenu* sub = menu.addMenu("Sub");
    sub->addSeparator();
    QAction* open = sub->addAction("&Open...\tOld");
    ui2_set_action_command(open, 57601);
    QAction* plain = menu.addAction("&Open...\tOld");
    ui2_set_action_command(plain, 4242);
    // Naming reaches an action inside a submenu and past a separator: command 57601 gets
    // "\tCtrl+O" in place of the old suffix. Command 4242 has no accelerator and loses its suffix
    // altogether.
    ui2_add_accelerator_names_to_menu(&menu);
    EXPECT_EQ(open->text().toStdString(), "&Open...\tCtrl+O");
    EXPECT_EQ(plain->text().toStdString(), "&Open...");
    // The empty list keeps these accelerators out of later tests.
    ui2_set_accelerator_list({});
}

TEST_F(ViewerFrame, IconIndicesAndAMissingSize) {
    EXPECT_EQ(ui2_command_icon_index(57601), 0);
    EXPECT_EQ(ui2_command_icon_index(40329), 2);
    EXPECT_EQ(ui2_command_icon_index(47284), 7);
    // Command 57665 has no icon, and after ui2_free_command_images no command has one.
    EXPECT_EQ(ui2_command_icon_index(57665), -1);
    ui2_free_command_images();
    EXPECT_EQ(ui2_command_icon_index(57601), -1);

    // The source returns an empty pixmap for "measure_distance" at size 16 and a gray square
    // otherwise. After the rebuild, 40329 gets no index, 40342 takes index 2, which 40329 held
    // before, and the list has seven images.
    ui2_set_command_icon_source([](const char* name, int size) {
        if (std::string(name) == "measure_distance" && size == 16) return QPixmap();
        QPixmap p(size, size);
        p.fill(Qt::gray);
        return p;
    });
    ui2_create_command_images(32, 16);
    EXPECT_EQ(ui2_command_icon_index(40329), -1);
    EXPECT_EQ(ui2_command_icon_index(40342), 2);
    EXPECT_EQ(ui2_command_image_list().size(), 7u);
    // The default source is restored and the images are rebuilt, so that later tests see the usual
    // icons.
    ui2_set_command_icon_source(nullptr);
    ui2_create_command_images(32, 16);
}

}  // namespace KV_FILE_ID
