// The program started on the sample project, as `main` starts it: the plot
// view button shows the plot view window on the sample's sheet, painted;
// the fit command at 50 % shows a window of twice the extents of 100 %,
// about the sheet's centre; previous and next view walk its history.
#include "platform/gl_headers.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QStatusBar>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/command_exec.h"
#include "app/input_context.h"
#include "app/services_used.h"
#include "shell/frame_access.h"
#include "foundation/command_ids.h"
#include "model/document.h"
#include "plot/plot_sheets.h"
#include "shell/main_frame.h"
#include "views/plot_display.h"
#include "views/proj_display.h"
#include "views/plot_navigation.h"
#include "started_app.h"
#include "view_pixels.h"

namespace KV_FILE_ID {
using namespace kvtest;

class SamplePlotView : public StartedApp {
protected:
    std::vector<std::string> command_line() const override {
        return {std::string(KV_SOURCE_DIR) + "/examples/sample.kvo"};
    }
    void SetUp() override {
        StartedApp::SetUp();
        ASSERT_NE(frame_, nullptr);
        frame_->resize(640, 480 + frame_->statusBar()->sizeHint().height());
        view_ = frame_->plot_display();
        ASSERT_NE(view_, nullptr);
        ASSERT_EQ(plot_sheet_count(&theDocument, -1), 1) << "the sample has its sheet";
    }
    // Runs the event loop until the plot view has painted with nothing left
    // to paint five times in a row.
    bool settle() {
        QElapsedTimer t;
        t.start();
        int last = -1, quiet = 0;
        while (t.elapsed() < 120000 && quiet < 5) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            QTest::qWait(20);
            const bool idle =
                view_->paint_count() > 0 && view_->paint_count() == last && !view_->pending();
            quiet = idle ? quiet + 1 : 0;
            last = view_->paint_count();
        }
        if (quiet < 5)
            ADD_FAILURE() << "paints " << view_->paint_count() << " pending " << view_->pending()
                          << " exposed " << view_->isExposed();
        return quiet >= 5;
    }
    void fit(double percent) {
        ui2_execute_command(&theDocument, kCmdPlotFit,
                            ui2_new_shared_blob(sizeof percent, &percent));
        ASSERT_TRUE(settle());
    }
    PlotViewState state() const { return *view_->state(); }

    Ogl2PlotDisplay* view_ = nullptr;
};

TEST_F(SamplePlotView, PlotViewShowsItsSheetAndFitsItAt100And50Percent) {
    EXPECT_FALSE(frame_->plot_view()->isVisible());
    ui2_execute_command(&theDocument, kCmdPlotView, nullptr);
    ASSERT_EQ(ui2_main_view_mode(frame_), 2);

    // The frame's plot view: the window in its container with id 42148,
    // shown, on the sample's sheet, painted with the sheet rendered.
    EXPECT_TRUE(frame_->plot_view()->isVisible());
    EXPECT_EQ(frame_->plot_view()->property("kv_window_id").toInt(), 42148);
    EXPECT_EQ(ui2_plot_view_window(), view_->msg_handle());
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view_, 60000));
    ASSERT_TRUE(settle());
    EXPECT_GT(view_->client_width(), 100);
    EXPECT_EQ(view_->state()->sheet_id, plot_sheet_id(theDocument, 1));
    EXPECT_EQ(plot_sheet_of_active_view(&theDocument), 1);
    EXPECT_GE(view_->sheet_renders(), 1);
    EXPECT_GT(view_->paint_count(), 0);
    // The page window when the sheet was first shown, widened to the view:
    // the whole sheet is in it.
    double w = 0, h = 0;
    plot_sheet_size(theDocument, 1, &w, &h);
    EXPECT_LE(state().x0, 0);
    EXPECT_GE(state().x1, w);
    EXPECT_LE(state().y0, 0);
    EXPECT_GE(state().y1, h);
    // Painted: the grab shows the background, not an empty (black) buffer.
    const QImage shown = view_grab(view_);
    ASSERT_FALSE(shown.isNull());
    const QRgb centre = shown.pixel(shown.width() / 2, shown.height() / 2);
    EXPECT_NE(centre & 0xFFFFFF, 0u);

    // The hidden 3D view takes the fit's redraw of all views with at most
    // the one paint it asks for, not a repaint without end.
    const int paints_3d = frame_->proj_display()->paint_count();
    fit(100);
    EXPECT_LE(frame_->proj_display()->paint_count() - paints_3d, 1);
    const PlotViewState at100 = state();
    fit(50);
    const PlotViewState at50 = state();
    const double w100 = at100.x1 - at100.x0, h100 = at100.y1 - at100.y0;
    ASSERT_GT(w100, 0);
    EXPECT_NEAR(at50.x1 - at50.x0, 2 * w100, 1e-6 * w100);
    EXPECT_NEAR(at50.y1 - at50.y0, 2 * h100, 1e-6 * h100);
    for (const PlotViewState& s : {at100, at50}) {
        EXPECT_NEAR((s.x0 + s.x1) / 2, w / 2, 1e-6 * w);
        EXPECT_NEAR((s.y0 + s.y1) / 2, h / 2, 1e-6 * h);
    }
    // The 100 % window: the view's pixels at the screen's resolution, 1016
    // plot units an inch.
    const double dpi = view_plot_logical_dpi(view_->msg_handle());
    EXPECT_NEAR(w100, view_->client_width() / dpi * 1016, 1e-3);

    // Previous view goes back to 100 %, next to 50 % again (the fits were
    // recorded more than half a second apart or merged into one entry).
    QTest::qWait(600);
    fit(25);
    ui2_execute_command(&theDocument, kCmdPreviousPlotView, nullptr);
    ASSERT_TRUE(settle());
    EXPECT_NEAR(state().x1 - state().x0, 2 * w100, 1e-6 * w100);
    ui2_execute_command(&theDocument, kCmdNextPlotView, nullptr);
    ASSERT_TRUE(settle());
    EXPECT_NEAR(state().x1 - state().x0, 4 * w100, 1e-6 * w100);
}

}  // namespace KV_FILE_ID
