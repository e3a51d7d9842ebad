// The started program on a project of the older plot-sheet layout: the
// "Sheets" command shows the converted sheet in the plot view, with its
// title block drawn.
#include "platform/gl_headers.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QStatusBar>
#include <QTest>

#include <gtest/gtest.h>

#include <string>

#include "app/command_exec.h"
#include "legacy_album_fixture.h"
#include "plot/plot_sheets.h"
#include "shell/main_frame.h"
#include "started_app.h"
#include "test_env.h"
#include "view_pixels.h"
#include "views/plot_display.h"
#include "views/view_services.h"

namespace KV_FILE_ID {
using namespace kvtest;

using namespace legacy_album;

// A sheet with a title block of a frame and a cross, and a title text.
std::string old_project() {
    OldFile f;
    OldSheet s = a3_sheet();
    s.points = {{0, 0}, {150, 0}, {150, 50}, {0, 50}};
    s.segments = {{1, 2, 1, 3}, {2, 3, 1, 3}, {3, 4, 1, 3},
                  {4, 1, 1, 3}, {1, 3, 1, 1}, {2, 4, 1, 1}};
    OldTitleText t;
    t.text = "OLD TITLE";
    t.font = "DejaVu Sans";
    t.x = 10;
    t.y = 20;
    t.height = 8;
    t.pen = 1;
    s.titles = {t};
    f.sheets.push_back(s);
    const std::string path = kv_test_fresh_dir("legacy_sheet") + "/old.kvo";
    put_file(path, f.bytes());
    return path;
}

class LegacySheetApp : public StartedApp {
protected:
    std::vector<std::string> command_line() const override { return {old_project()}; }

    QImage settled_grab(Ogl2PlotDisplay* view) {
        QElapsedTimer t;
        t.start();
        int last = -1, quiet = 0;
        while (t.elapsed() < 120000 && quiet < 5) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            QTest::qWait(20);
            quiet = view->paint_count() > 0 && view->paint_count() == last && !view->pending()
                        ? quiet + 1
                        : 0;
            last = view->paint_count();
        }
        EXPECT_EQ(quiet, 5) << "the plot view settles";
        return view_grab(view);
    }
};

TEST_F(LegacySheetApp, PlotViewShowsTheConvertedSheetWithItsTitleBlock) {
    ASSERT_EQ(plot_sheet_count(&theDocument, -1), 1);
    ASSERT_EQ(plot_viewport_count(theDocument, 1), 1);
    ASSERT_EQ(plot_viewport_kind(theDocument, 1, 1), kPlotKindTitleBlock);
    frame_->resize(800, 600 + frame_->statusBar()->sizeHint().height());
    // "Sheets" shows the first sheet in the plot view.
    ui2_execute_command(&theDocument, 40025, nullptr);
    Ogl2PlotDisplay* view = frame_->plot_display();
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view, 60000));
    const QImage with_block = settled_grab(view);
    ASSERT_FALSE(with_block.isNull());
    const PlotViewState s = *view->state();
    EXPECT_EQ(s.sheet_id, plot_sheet_id(theDocument, 1));

    // The title block's rectangle on the sheet, in pixels.
    const double ox = plot_viewport_origin_x(theDocument, 1, 1);
    const double oy = plot_viewport_origin_y(theDocument, 1, 1);
    const auto px = [&](double x) { return int((x - s.x0) / (s.x1 - s.x0) * with_block.width()); };
    const auto py = [&](double y) {
        return with_block.height() - 1 - int((y - s.y0) / (s.y1 - s.y0) * with_block.height());
    };
    const int x0 = px(ox), x1 = px(ox + 150 * 40), y0 = py(oy + 50 * 40), y1 = py(oy);
    ASSERT_GT(x1 - x0, 20);
    ASSERT_GT(y1 - y0, 5);
    ASSERT_TRUE(x0 >= 0 && x1 < with_block.width() && y0 >= 0 && y1 < with_block.height());

    // The same view of the sheet without its viewports.
    plot_delete_viewport(&theDocument, 1, 1);
    view_redraw_all(&theDocument);
    const QImage bare = settled_grab(view);
    ASSERT_EQ(bare.size(), with_block.size());
    int differing = 0;
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x)
            if (bare.pixel(x, y) != with_block.pixel(x, y)) ++differing;
    EXPECT_GT(differing, 20) << "the title block's lines are drawn";
}

}  // namespace KV_FILE_ID
