// The started program opens a project with a placeholder part: the folder
// of its ".dma" file and the choice are scripted, the one-board project the
// file names takes the placeholder's place, and the redrawn 3D view shows
// the board there.
#include "platform/gl_headers.h"

#include <QStatusBar>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "app/command_exec.h"
#include "ogl2/view_transform.h"
#include "model/attribute_columns.h"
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
#include "foundation/command_ids.h"
#include "views/proj_display.h"

namespace KV_FILE_ID {
using namespace kvtest;

// Each test gets a fresh folder and a freshly started application whose message boxes and file
// dialogs take queued answers instead of waiting for a user.
class PlaceholderOpen : public ::testing::Test {
protected:
    void SetUp() override {
        platform_message_box_set_scripted(true);
        platform_file_dialog_set_scripted(true);
        // The registry value is written before InitInstance, so it is already in place when the
        // application starts.
        platform_reg_write_string(RegHive::CurrentUser, "SOFTWARE\\Velmora", "LangID", "9");
        dir_ = kv_test_fresh_dir("placeholder_open");
        app_ = std::make_unique<CDovudApp>(std::vector<std::string>{});
        ASSERT_TRUE(app_->InitInstance());
        frame_ = app_->main_window();
        ASSERT_NE(frame_, nullptr);
        // The status bar's preferred height is added on top of the 480 rows.
        frame_->resize(640, 480 + frame_->statusBar()->sizeHint().height());
        view_ = frame_->proj_display();
        ASSERT_NE(view_, nullptr);
        // The wait allows up to 60 seconds for the view's window to be exposed, so that later
        // grabs read a window that has been drawn; if the wait fails, SetUp stops here.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(view_, 60000));
    }
    void TearDown() override {
        // ExitInstance runs only if the application was created, and it runs before the object is
        // destroyed.
        if (app_) app_->ExitInstance();
        app_.reset();
        platform_file_dialog_set_scripted(false);
        // Clearing the modified flag keeps a loaded project from marking the next test's document
        // as changed.
        projfile_modified_flag(0);
    }

    // The pixel box (rows from the top) where the part's box projects in pane 0.
    QRect part_box(int part) {
        // The box is computed from the pane-0 camera and viewport as they are now, so the caller
        // must let the view settle first.
        ViewTransform* vt = view_->view_transform(0);
        const ViewRect* r = view_->GetViewRect(0);
        double b[6];
        // The six values are min/max pairs per axis, ordered x, y, z, which is why a corner below
        // takes b[0..1] for x, b[2..3] for y and b[4..5] for z.
        doc_part_points_box(theDocument, part, &b[0], &b[1], &b[2], &b[3], &b[4], &b[5]);
        double x0 = 1e300, x1 = -1e300, y0 = 1e300, y1 = -1e300;
        for (int c = 0; c < 8; ++c) {
            // The three low bits of c choose min or max on each axis, so the loop visits all 8
            // corners; for example, c = 5 (binary 101) gives x from b[1], y from b[2] and z from
            // b[5].
            const Point3 p{b[c & 1], b[2 + ((c >> 1) & 1)], b[4 + ((c >> 2) & 1)]};
            Point3 e{};
            ogl2_camera_project_point(vt, &e, &p);
            // The eye coordinate is mapped linearly from the camera window [x0, x1] onto the
            // viewport, so a point halfway across lands at r->x + width/2.
            const double px = r->x + (e.x - vt->x0) / (vt->x1 - vt->x0) * r->width;
            const double py = r->y + (e.y - vt->y0) / (vt->y1 - vt->y0) * r->height;
            x0 = std::min(x0, px);
            x1 = std::max(x1, px);
            y0 = std::min(y0, py);
            y1 = std::max(y1, py);
        }
        // GL rows count from the bottom, so y is flipped: with h = 480 and y1 = 100.2, ceil gives
        // 101 and the top row is 378. Floor and ceil widen the box to whole pixels, and the
        // intersection clips it to the client area.
        const int h = view_->client_height();
        return QRect(QPoint(int(std::floor(x0)), h - 1 - int(std::ceil(y1))),
                     QPoint(int(std::ceil(x1)), h - 1 - int(std::floor(y0))))
            .intersected(QRect(0, 0, view_->client_width(), h));
    }

    std::string dir_;
    std::unique_ptr<CDovudApp> app_;
    Ui2MainFrame* frame_ = nullptr;
    Ogl2ProjDisplay* view_ = nullptr;
};

TEST_F(PlaceholderOpen, BoardTakesThePlaceholdersPlaceAndShows) {
    // The replacement: one board with two reference points.
    const std::string board = dir_ + "/Board.kvo";
    {
        StartedDocument d;
        ASSERT_GT(kitchen::add_board(d.d, 0, 0, 0, 300, 200, 250, kitchen::kFrontPen, 2), 0);
        ASSERT_EQ(projfile_write_project_body(d.d, board.c_str()), 0);
    }
    // The .dma file holds a caption line, the mode "1" and the path of the replacement project.
    std::ofstream(dir_ + "/Cabinet.dma") << "Cabinets\r\n1\r\n" << board << "\r\n";
    // The project: a wide board, and the placeholder far to its right.
    const std::string project = dir_ + "/Kitchen.kvo";
    double px = 0, py = 0, pz = 0;
    {
        StartedDocument d;
        ASSERT_GT(kitchen::add_board(d.d, 0, 0, 0, 600, 200, 250, kitchen::kCarcassPen, 2), 0);
        // The placeholder sits at x = 1500, beyond the end of the 600-wide board, so its screen
        // box does not overlap the board's box.
        const int placeholder = kitchen::add_board(d.d, 1500, 0, 0, 40, 40, 40, 1, 2);
        ASSERT_GT(placeholder, 0);
        // The '$' marks the part as a placeholder; with the '$' dropped, the name matches the file
        // Cabinet.dma.
        doc_part_set_name(d.d, placeholder, "Cab$inet");
        // Reference point 1 is recorded here so it can be compared with where the replacement
        // lands.
        ASSERT_EQ(doc_part_ref_point(*d.d, placeholder, 1, &px, &py, &pz), 0);
        ASSERT_EQ(projfile_write_project_body(d.d, project.c_str()), 0);
    }

    platform_file_dialog_queue_answer(dir_);  // the folder of the ".dma" files
    platform_message_box_queue_answer(0);     // the board
    projfile_open_project_command(&theDocument, project.c_str(), 0);
    // Two parts remain: the wide board and the replacement, which stands in for the placeholder.
    ASSERT_EQ(theDocument.parts.count, 2);
    // No part name may still hold a '$', which means no placeholder is left.
    for (int p = 1; p <= theDocument.parts.count; ++p)
        EXPECT_EQ(std::strchr(doc_part_name(theDocument, p), '$'), nullptr) << "part " << p;
    double x = 0, y = 0, z = 0;
    // Part 2 is the replacement, and its reference point 1 must coincide with the placeholder's.
    ASSERT_EQ(doc_part_ref_point(theDocument, 2, 1, &x, &y, &z), 0);
    EXPECT_NEAR(x, px, 1e-9);
    EXPECT_NEAR(y, py, 1e-9);
    EXPECT_NEAR(z, pz, 1e-9);

    // The view shows the board where the placeholder was: its pixels go when
    // the objects are hidden.
    ASSERT_TRUE(view_settle(view_));
    // The box is measured only after the view has settled, so the projection already includes the
    // loaded board.
    const QRect box = part_box(2);
    ASSERT_GT(box.width() * box.height(), 50) << "the board lies in the pane";
    const QImage shown = view_grab(view_);
    // The command is run twice; the second run, at the end of the test, brings the objects back
    // for the following tests.
    ui2_execute_command(&theDocument, kCmdObjects, nullptr);
    ASSERT_TRUE(view_settle(view_));
    const QImage hidden = view_grab(view_);
    int differ = 0, all = 0;
    for (int row = box.top(); row <= box.bottom(); ++row)
        for (int col = box.left(); col <= box.right(); ++col) {
            ++all;
            if (shown.pixel(col, row) != hidden.pixel(col, row)) ++differ;
        }
    // At least 30% of the box's pixels must change when the objects are hidden; for example, 400
    // changed pixels out of 1000 passes.
    EXPECT_GE(double(differ) / all, 0.3) << differ << " of " << all;
    ui2_execute_command(&theDocument, kCmdObjects, nullptr);
}

}  // namespace KV_FILE_ID
