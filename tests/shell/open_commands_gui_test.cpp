// The open commands through the command path: File Open with the dialog's
// answer, the recent-file commands and the command with a given path, on
// projects written by the writer.
// A GUI test: the application object needs the QApplication of the program.
#include "app/app_settings.h"
#include "app/command_exec.h"
#include "shell/dovud_app.h"
#include "app/script_program.h"
#include "model/document.h"
#include "platform/file_dialog.h"
#include "platform/message_box.h"
#include "projectfile/open_project.h"
#include "projectfile/project_writer.h"
#include "projectfile/undo.h"
#include "test_env.h"
#include "tools/make_sample/kitchen_model.h"
#include "tests/support/test_document.h"

#include <gtest/gtest.h>

#include <string>

namespace KV_FILE_ID {
using namespace kvtest;

constexpr int kOpenDialog = 57601;
constexpr int kRecentFirst = 57616;
constexpr int kOpenGiven = 43595;

using Doc = StartedDocument;

std::string remembered_folder() {
    char folder[260] = {};
    ui2_remembered_directory(folder, 0, 0);
    return folder;
}

class OpenCommands : public testing::Test {
protected:
    void SetUp() override {
        platform_message_box_set_scripted(true);
        platform_file_dialog_set_scripted(true);
        projfile_modified_flag(0);
        dir_ = kv_test_fresh_dir("open_commands");
    }
    void TearDown() override {
        Sperre_KVO(0, "");
        projfile_modified_flag(0);
        platform_file_dialog_set_scripted(false);
    }

    // A project of one board at x, written by the project writer.
    std::string board_project(const std::string& name, double x) {
        Doc source;
        kitchen::add_board(source.d, x, 0, 0, 10, 20, 30, 1);
        const std::string p = dir_ + "/" + name;
        EXPECT_EQ(projfile_write_project_body(source.d, p.c_str()), 0);
        return p;
    }

    std::string dir_;
};

TEST_F(OpenCommands, OpenDialogOpensTheChosenProject) {
    const std::string chosen = board_project("chosen.kvo", 50);
    Doc doc;
    platform_file_dialog_queue_answer(chosen);
    ui2_execute_command(doc.d, kOpenDialog, nullptr);
    EXPECT_EQ(platform_file_dialog_shown_count(), 1);
    EXPECT_EQ(doc.d->file_name, "chosen.kvo");
    EXPECT_EQ(doc.d->file_path, chosen);
    ASSERT_GT(doc.d->points.count, 0);
    EXPECT_EQ(doc.d->points.coords[4], 50.0);
    EXPECT_EQ(remembered_folder(), dir_ + "/");
    EXPECT_EQ(projfile_modified_flag(-1), 0);

    // Cancel leaves the open project as it is. The dialog starts in the
    // remembered folder and offers projects, then every file.
    platform_file_dialog_queue_answer("");
    ui2_execute_command(doc.d, kOpenDialog, nullptr);
    EXPECT_EQ(platform_file_dialog_shown_count(), 2);
    const PlatformFileDialogSpec& shown = platform_file_dialog_last();
    EXPECT_EQ(shown.title, "Select Project");
    EXPECT_EQ(shown.start_folder, dir_ + "/");
    ASSERT_EQ(shown.filters.size(), 2u);
    EXPECT_EQ(shown.filters[0].text, "Project (*.kvo)");
    EXPECT_EQ(shown.filters[1].text, "All files (*.*)");
    EXPECT_EQ(doc.d->file_path, chosen);
    EXPECT_EQ(doc.d->points.coords[4], 50.0);
}

TEST_F(OpenCommands, RecentCommandOpensEntryN) {
    const std::string first = board_project("first.kvo", 10);
    const std::string second = board_project("second.kvo", 20);
    CDovudApp app({});
    app.add_recent_file(first);
    app.add_recent_file(second);  // entries: second, first
    Doc doc;
    // Each open moves its project to the front, so entry 1 alternates.
    const struct {
        int id;
        std::string path;
        double x;
    } cases[] = {
        {kRecentFirst + 1, first, 10},
        {kRecentFirst + 1, second, 20},
        {kRecentFirst, second, 20},
        {kRecentFirst + 15, second, 20},  // no such entry: nothing opens
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        ui2_execute_command(doc.d, c.id, nullptr);
        EXPECT_EQ(doc.d->file_path, c.path);
        ASSERT_GT(doc.d->points.count, 0);
        EXPECT_EQ(doc.d->points.coords[4], c.x);
    }
    ASSERT_EQ(app.recent_files().size(), 2u);
    EXPECT_EQ(app.recent_files()[0], second);
    EXPECT_EQ(platform_file_dialog_shown_count(), 0);
}

// The path command asks about unsaved changes like the other open commands and
// remembers the project's folder.
TEST_F(OpenCommands, GivenPathRunsTheOpenProcedure) {
    const std::string given = board_project("given.kvo", 70);
    Doc doc;
    kitchen::add_board(doc.d, 900, 900, 900, 5, 5, 5, 3);
    doc_set_file_name(doc.d, "/old/place.kvo", nullptr);
    projfile_modified_flag(1);
    char elsewhere[] = "/elsewhere/x.kvo";
    ui2_remembered_directory(elsewhere, 1, 0);
    const struct {
        int answer;
        bool opened;
    } cases[] = {{IDCANCEL, false}, {IDNO, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.answer);
        platform_message_box_clear_shown();
        platform_message_box_queue_answer(c.answer);
        ui2_execute_command(doc.d, kOpenGiven,
                            ui2_new_shared_blob(given.size() + 1, given.c_str()));
        ASSERT_EQ(platform_message_box_shown().size(), 1u);
        EXPECT_NE(platform_message_box_shown()[0].text.find("place.kvo"), std::string::npos);
        ASSERT_GT(doc.d->points.count, 0);
        // The folder is remembered once the project opened, not before.
        EXPECT_EQ(remembered_folder(), c.opened ? dir_ + "/" : "/elsewhere/");
        if (c.opened) {
            EXPECT_EQ(doc.d->file_path, given);
            EXPECT_EQ(doc.d->points.coords[4], 70.0);
            EXPECT_EQ(projfile_modified_flag(-1), 0);
        } else {
            EXPECT_EQ(doc.d->file_path, "/old/place.kvo");
            EXPECT_EQ(doc.d->points.coords[4], 900.0);
            EXPECT_EQ(projfile_modified_flag(-1), 1);
        }
    }
    EXPECT_EQ(platform_file_dialog_shown_count(), 0);
}

}  // namespace KV_FILE_ID
