// The started program on the sample project: its plot sheet is in the
// Document with its four viewports, and the plot view command shows it,
// with the kitchen drawn by the 3D renderer inside its viewport.
#include "platform/gl_headers.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QStatusBar>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

#include "app/command_exec.h"
#include "app/services_used.h"
#include "model/pens.h"
#include "partslist/list_defs.h"
#include "plot/plot_sheets.h"
#include "shell/main_frame.h"
#include "started_app.h"
#include "view_pixels.h"
#include "views/plot_display.h"

namespace KV_FILE_ID {
using namespace kvtest;

// The application starts with the sample project from the source tree on its command line.
class SampleSheet : public StartedApp {
protected:
    std::vector<std::string> command_line() const override {
        return {std::string(KV_SOURCE_DIR) + "/examples/sample.kvo"};
    }
};

TEST_F(SampleSheet, PlotViewShowsTheSampleSheet) {
    ASSERT_GT(theDocument.parts.count, 0) << "the sample is open";
    // The sample holds one sheet of 16800 by 11880, with four viewports in a fixed order:
    // axonometric, sheet text, code, parts list.
    ASSERT_EQ(plot_sheet_count(&theDocument, -1), 1);
    EXPECT_STREQ(plot_sheet_name_ptr(theDocument, 1), "p_1");
    double w = 0, h = 0;
    plot_sheet_size(theDocument, 1, &w, &h);
    EXPECT_EQ(w, 16800);
    EXPECT_EQ(h, 11880);
    ASSERT_EQ(plot_viewport_count(theDocument, 1), 4);
    EXPECT_EQ(plot_viewport_kind(theDocument, 1, 1), kPlotKindAxonometric);
    EXPECT_GT(plot_viewport_scale(theDocument, 1, 1), 1.0);
    EXPECT_EQ(plot_viewport_kind(theDocument, 1, 2), kPlotKindSheetText);
    EXPECT_STREQ(plot_viewport_ptr(theDocument, 1, 2)->content_text,
                 "Kitchen, three base cabinets and two wall cabinets");
    EXPECT_EQ(plot_viewport_kind(theDocument, 1, 3), kPlotKindCodeLast);
    EXPECT_STREQ(plot_viewport_code_text(theDocument, 1, 3), "KAVRO sample");
    EXPECT_EQ(plot_viewport_kind(theDocument, 1, 4), kPlotKindPartsList);
    EXPECT_EQ(plot_viewport_partslist_align(theDocument, 1, 4), 3);
    // The parts-list viewport's id must name a list the document holds.
    EXPECT_GT(pl_find_list_by_id(theDocument, plot_viewport_partslist_id(theDocument, 1, 4)), 0);

    // Checking that the mode is not 2 beforehand shows that command 47283 is what switches the
    // main view to mode 2 and makes sheet 1 current.
    EXPECT_NE(ui2_main_view_mode(frame_), 2);
    ui2_execute_command(&theDocument, 47283, nullptr);
    EXPECT_EQ(ui2_main_view_mode(frame_), 2);
    EXPECT_EQ(plot_current_sheet(&theDocument, 0), 1);
}

// The plot view of the started program shows the sample's sheet: paper
// round the viewport, and the kitchen (not bare paper) inside it.
TEST_F(SampleSheet, PlotViewShowsTheKitchenInsideItsViewport) {
    ASSERT_EQ(plot_sheet_count(&theDocument, -1), 1);
    ASSERT_EQ(plot_viewport_kind(theDocument, 1, 1), kPlotKindAxonometric);
    // The status bar's height is added so the frame's client area stays near 800 by 600.
    frame_->resize(800, 600 + frame_->statusBar()->sizeHint().height());
    ui2_execute_command(&theDocument, 47283, nullptr);
    ASSERT_EQ(ui2_main_view_mode(frame_), 2);
    Ogl2PlotDisplay* view = frame_->plot_display();
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view, 60000));
    QElapsedTimer t;
    t.start();
    int last = -1, quiet = 0;
    // The loop waits at most 120 s. A round counts as quiet when something has been painted, the
    // paint count has not changed since the last round and nothing is pending; five quiet rounds
    // in a row end the wait, and any new paint resets the count to 0.
    while (t.elapsed() < 120000 && quiet < 5) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QTest::qWait(20);
        quiet = view->paint_count() > 0 && view->paint_count() == last && !view->pending()
                    ? quiet + 1
                    : 0;
        last = view->paint_count();
    }
    ASSERT_EQ(quiet, 5) << "the plot view settles";
    ASSERT_GE(view->sheet_renders(), 1);

    const QImage img = view_grab(view);
    ASSERT_FALSE(img.isNull());
    const PlotViewState s = *view->state();
    // px maps sheet x linearly onto the image's width across the view window x0..x1; py does the
    // same for y but flips it, because image rows count down while sheet y grows upward, so y0
    // lands on row height-1.
    const auto px = [&](double x) { return int((x - s.x0) / (s.x1 - s.x0) * img.width()); };
    const auto py = [&](double y) {
        return img.height() - 1 - int((y - s.y0) / (s.y1 - s.y0) * img.height());
    };
    double r = 0, g = 0, b = 0;
    // The paper colour is overlay pen 21's colour scaled to 0..255. Each channel may differ by up
    // to 6 in the grabbed picture and still count as paper.
    doc_pen_colour(theDocument, doc_overlay_pen(theDocument, 21), 1, &r, &g, &b);
    const int paper[3] = {int(std::lround(r * 255)), int(std::lround(g * 255)),
                          int(std::lround(b * 255))};
    const auto is_paper = [&](QRgb c) {
        return std::abs(qRed(c) - paper[0]) <= 6 && std::abs(qGreen(c) - paper[1]) <= 6 &&
               std::abs(qBlue(c) - paper[2]) <= 6;
    };

    // The viewport's window on the sheet: the kitchen's extents.
    double wx0 = 0, wy0 = 0, wx1 = 0, wy1 = 0;
    plot_viewport_window(theDocument, 1, 1, &wx0, &wy0, &wx1, &wy1);
    const int x0 = px(plot_viewport_to_sheet_x(theDocument, 1, 1, wx0));
    const int x1 = px(plot_viewport_to_sheet_x(theDocument, 1, 1, wx1));
    // The window's top edge, wy1, gives the smaller row index, so it becomes y0.
    const int y0 = py(plot_viewport_to_sheet_y(theDocument, 1, 1, wy1));
    const int y1 = py(plot_viewport_to_sheet_y(theDocument, 1, 1, wy0));
    // The viewport must cover at least 40 pixels each way for the count to mean something, and it
    // must lie fully inside the image so pixel() is never asked for a point outside it.
    ASSERT_GT(x1 - x0, 40);
    ASSERT_GT(y1 - y0, 40);
    ASSERT_TRUE(x0 >= 0 && x1 < img.width() && y0 >= 0 && y1 < img.height());

    // The sheet's middle row, left of the viewport and halfway to the frame,
    // is paper.
    double w = 0, h = 0;
    plot_sheet_size(theDocument, 1, &w, &h);
    const double left = plot_viewport_to_sheet_x(theDocument, 1, 1, wx0);
    // The sheet's left edge is x 0, so left / 2 lies halfway between it and the viewport.
    EXPECT_TRUE(is_paper(img.pixel(px(left / 2), py(h / 2))))
        << std::hex << img.pixel(px(left / 2), py(h / 2));

    // Inside the viewport the model covers a good part of the pixels.
    int inside = 0, model = 0;
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) {
            ++inside;
            if (!is_paper(img.pixel(x, y))) ++model;
        }
    // At least a quarter of the viewport's pixels must differ from paper.
    EXPECT_GE(model * 4, inside) << model << " of " << inside << " pixels show the model";

    // The parts-list table: its top and bottom rules are drawn along its
    // outline, and the paper just above it is clean.
    double c[4][2];
    plot_viewport_rect(&theDocument, 1, 4, c);
    // The four corners may come in any order, so their minima and maxima give the box.
    double tx0 = c[0][0], tx1 = c[0][0], ty0 = c[0][1], ty1 = c[0][1];
    for (const auto& corner : c) {
        tx0 = std::min(tx0, corner[0]), tx1 = std::max(tx1, corner[0]);
        ty0 = std::min(ty0, corner[1]), ty1 = std::max(ty1, corner[1]);
    }
    ASSERT_GT(px(tx1) - px(tx0), 20) << "the table is wide enough to sample";
    // The lower sheet y, ty0, maps to the larger row, so the difference is taken that way round.
    ASSERT_GT(py(ty0) - py(ty1), 4);
    // Two pixels are skipped at each end of the rule. A column counts as drawn if any of the three
    // rows around the rule's row is not paper, and the rule holds when at least nine tenths of the
    // columns are drawn: for 100 columns, 90.
    const auto ruled = [&](double y) {
        int drawn = 0, n = 0;
        for (int x = px(tx0) + 2; x <= px(tx1) - 2; ++x, ++n) {
            bool hit = false;
            for (int dy = -1; dy <= 1 && !hit; ++dy) hit = !is_paper(img.pixel(x, py(y) + dy));
            drawn += hit;
        }
        return n > 0 && drawn * 10 >= n * 9;
    };
    EXPECT_TRUE(ruled(ty1)) << "top rule";
    EXPECT_TRUE(ruled(ty0)) << "bottom rule";
    int above = 0;
    // Four rows above the top rule, every column of the table's width must be paper.
    for (int x = px(tx0) + 2; x <= px(tx1) - 2; ++x) above += !is_paper(img.pixel(x, py(ty1) - 4));
    EXPECT_EQ(above, 0) << "paper above the table";
}

}  // namespace KV_FILE_ID
