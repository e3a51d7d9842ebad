// The started program opens a project with a placeholder part whose
// replacement carries a dimension named "?Width" between its outer
// reference points: the choice and the value dialog are scripted, and the
// replacement ends up stretched to the width typed.
#include "platform/gl_headers.h"

#include <QStatusBar>
#include <QTest>

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "dialogs/value_entry.h"
#include "dimensions/dimension_table.h"
#include "model/document.h"
#include "model/part_boxes.h"
#include "model/ref_points.h"
#include "platform/file_dialog.h"
#include "platform/message_box.h"
#include "platform/registry.h"
#include "projectfile/open_project.h"
#include "projectfile/project_writer.h"
#include "projectfile/undo.h"
#include "shell/dovud_app.h"
#include "shell/main_frame.h"
#include "test_env.h"
#include "tests/support/test_document.h"
#include "tools/make_sample/kitchen_model.h"
#include "view_pixels.h"
#include "views/proj_display.h"

namespace KV_FILE_ID {
using namespace kvtest;

// Starts the whole application with scripted message boxes and file dialogs, a LangID registry
// value and a fresh test directory. It then waits up to 60 s for the projection view to be
// exposed.
class ParametricOpen : public ::testing::Test {
protected:
    void SetUp() override {
        platform_message_box_set_scripted(true);
        platform_file_dialog_set_scripted(true);
        dlg_value_entry_clear();
        platform_reg_write_string(RegHive::CurrentUser, "SOFTWARE\\Velmora", "LangID", "9");
        dir_ = kv_test_fresh_dir("parametric_open");
        app_ = std::make_unique<CDovudApp>(std::vector<std::string>{});
        // Every later step needs a running main frame, so a failed start ends the test here.
        ASSERT_TRUE(app_->InitInstance());
        frame_ = app_->main_window();
        ASSERT_NE(frame_, nullptr);
        // The status bar's height is added so that the 640 x 480 is left for the area above it.
        frame_->resize(640, 480 + frame_->statusBar()->sizeHint().height());
        view_ = frame_->proj_display();
        ASSERT_NE(view_, nullptr);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(view_, 60000));
    }
    void TearDown() override {
        // ExitInstance runs only when the app was constructed, since SetUp can stop earlier.
        if (app_) app_->ExitInstance();
        app_.reset();
        // The value-entry queue is emptied again so that unused texts do not leak into the next
        // test.
        dlg_value_entry_clear();
        platform_file_dialog_set_scripted(false);
        projfile_modified_flag(0);
    }

    std::string dir_;
    std::unique_ptr<CDovudApp> app_;
    Ui2MainFrame* frame_ = nullptr;
    Ogl2ProjDisplay* view_ = nullptr;
};

// Writes two project files and a ".dma" list, then opens the project through the command with
// scripted answers. The test checks that only the replacement's width changed.
TEST_F(ParametricOpen, TheAskedWidthStretchesTheReplacement) {
    // The replacement: a board 300 wide whose width is asked.
    const std::string board = dir_ + "/Board.kvo";
    {
        StartedDocument d;
        // The replacement board is 300 x 200 x 250 at the origin, with reference points requested
        // by the last argument.
        const int part = kitchen::add_board(d.d, 0, 0, 0, 300, 200, 250, kitchen::kFrontPen, 2);
        ASSERT_GT(part, 0);
        const int n = dim_add(d.d);
        ASSERT_GT(n, 0);
        Dimension& r = d->dims.records[n];
        r.type = 1;
        r.plane = 1;
        // Both refs are of kind 2, pointing at the part's reference points 1 and 2, so the
        // dimension measures the board between them.
        r.ref1 = DimensionRef{2, 0, part, 1, 0};
        r.ref2 = DimensionRef{2, 0, part, 2, 0};
        r.layer = 1;
        r.line_distance = -50;
        r.text_height = 10;
        r.in_object_units = 1;
        r.text_ratio = 0.5;
        std::snprintf(r.name, sizeof r.name, "%s", "?Width");
        // The document is written while still in scope, before the StartedDocument goes away.
        ASSERT_EQ(projfile_write_project_body(d.d, board.c_str()), 0);
    }
    // The ".dma" list is written with CRLF line ends: a title line, a count of 1 and the board's
    // path.
    std::ofstream(dir_ + "/Cabinet.dma") << "Cabinets\r\n1\r\n" << board << "\r\n";
    const std::string project = dir_ + "/Kitchen.kvo";
    {
        StartedDocument d;
        ASSERT_GT(kitchen::add_board(d.d, 0, 0, 0, 600, 200, 250, kitchen::kCarcassPen, 2), 0);
        // A small 40 cube far to the side at x = 1500 serves as the placeholder.
        const int placeholder = kitchen::add_board(d.d, 1500, 0, 0, 40, 40, 40, 1, 2);
        ASSERT_GT(placeholder, 0);
        doc_part_set_name(d.d, placeholder, "Cab$inet");
        ASSERT_EQ(projfile_write_project_body(d.d, project.c_str()), 0);
    }

    platform_file_dialog_queue_answer(dir_);  // the folder of the ".dma" files
    platform_message_box_queue_answer(0);     // the board
    platform_message_box_queue_answer(1);     // OK in the value dialog ...
    dlg_value_entry_queue_text("700");        // ... with the width typed
    // The queued answers are consumed in queue order during this one call.
    projfile_open_project_command(&theDocument, project.c_str(), 0);
    // The count stays 2, since the replacement takes the placeholder's place as part 2.
    ASSERT_EQ(theDocument.parts.count, 2);
    // Only one value prompt appears, for the single "?Width" dimension.
    ASSERT_EQ(dlg_value_entry_prompts().size(), 1u);
    double b[6];
    // The box comes as min/max pairs per axis, so b[1] - b[0] is the x extent and b[3] - b[2] the
    // y extent.
    doc_part_points_box(theDocument, 2, &b[0], &b[1], &b[2], &b[3], &b[4], &b[5]);
    EXPECT_NEAR(b[1] - b[0], 700, 1e-9);
    EXPECT_NEAR(b[3] - b[2], 200, 1e-9);  // only the width changed
    EXPECT_TRUE(view_settle(view_));
}

}  // namespace KV_FILE_ID
