// The started program on the sample project: the 3D view and the plot view
// are drawn at their new size whenever it changes (a side panel opens or
// closes, the frame grows or shrinks), so that what the window shows is
// what a fresh paint at that size shows.
#include "platform/gl_headers.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QScreen>
#include <QTest>

#include <functional>
#include <string>
#include <vector>

#include "app/command_exec.h"
#include "app/services_used.h"
#include "dialogs/library_panel.h"
#include "dialogs/project_tree.h"
#include "foundation/command_ids.h"
#include "model/document.h"
#include "shell/main_frame.h"
#include "started_app.h"
#include "views/plot_display.h"
#include "views/proj_display.h"
#include "views/view_services.h"

namespace KV_FILE_ID {
using namespace kvtest;

class ViewSizes : public StartedAppInView {
protected:
    std::vector<std::string> command_line() const override {
        return {std::string(KV_SOURCE_DIR) + "/examples/sample.kvo"};
    }
    // Runs the loop until the view has painted and then stayed quiet for
    // five rounds; false when that took too long.
    template <class View>
    static bool settle(View* view) {
        QElapsedTimer t;
        t.start();
        int last = -1, quiet = 0;
        while (t.elapsed() < 20000 && quiet < 5) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            QTest::qWait(20);
            quiet = view->paint_count() == last ? quiet + 1 : 0;
            last = view->paint_count();
        }
        return quiet >= 5;
    }
    // What the window system shows of the view window.
    static QImage shown(QWindow* view) {
        return view->screen()
            ->grabWindow(view->winId())
            .toImage()
            .convertToFormat(QImage::Format_RGB32);
    }
    static int differing_pixels(const QImage& a, const QImage& b) {
        if (a.size() != b.size()) return a.width() * a.height() + 1;
        int n = 0;
        for (int y = 0; y < a.height(); ++y)
            for (int x = 0; x < a.width(); ++x)
                if (a.pixel(x, y) != b.pixel(x, y)) ++n;
        return n;
    }
    // After `act`, the view shows at the pane's size what a paint asked for
    // afterwards shows.
    template <class View>
    void expect_drawn_at_its_size(View* view, const char* what, const std::function<void()>& act) {
        SCOPED_TRACE(what);
        const int paints = view->paint_count();
        act();
        ASSERT_TRUE(QTest::qWaitFor([&] {
            return view->width() == frame_->pane()->width() &&
                   view->height() == frame_->pane()->height();
        }));
        ASSERT_TRUE(settle(view));
        EXPECT_GT(view->paint_count(), paints) << "not painted at its new size";
        const QImage before = shown(view);
        view_redraw_all(&theDocument);
        ASSERT_TRUE(settle(view));
        const QImage fresh = shown(view);
        EXPECT_EQ(before.size(), fresh.size());
        EXPECT_LE(differing_pixels(before, fresh), fresh.width() * fresh.height() / 200)
            << "the view shows a picture of an older size";
    }
};

TEST_F(ViewSizes, PanelsAndFrameSizesLeaveBothViewsDrawnAtTheirSize) {
    ASSERT_TRUE(show_view(1000, 700));
    ASSERT_TRUE(settle(view_));
    QWidget* tree = frame_->tree_bar();
    QWidget* library = frame_->library_bar();
    ASSERT_NE(tree, nullptr);
    ASSERT_NE(library, nullptr);
    const std::vector<std::pair<const char*, std::function<void()>>> steps = {
        {"project tree opened", [&] { tree->show(); }},
        {"library opened beside it", [&] { library->show(); }},
        {"project tree closed", [&] { tree->hide(); }},
        {"library closed", [&] { library->hide(); }},
        {"frame narrowed", [&] { frame_->resize(800, 600); }},
        {"frame widened", [&] { frame_->resize(1100, 760); }},
    };
    for (const auto& [what, act] : steps) expect_drawn_at_its_size(view_, what, act);

    // The plot view, shown at one size and then at others.
    ui2_execute_command(&theDocument, 47283, nullptr);
    Ogl2PlotDisplay* plot = frame_->plot_display();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(plot));
    ASSERT_TRUE(settle(plot));
    for (const auto& [what, act] : steps) expect_drawn_at_its_size(plot, what, act);
}

// What a window shows before each of its paint events is handled: the
// pictures that its paints left on the screen, one after the other.
class PicturesBetweenPaints : public QObject {
public:
    explicit PicturesBetweenPaints(QWindow* window) : window_(window) {
        window_->installEventFilter(this);
    }
    ~PicturesBetweenPaints() override { window_->removeEventFilter(this); }
    PicturesBetweenPaints(const PicturesBetweenPaints&) = delete;
    PicturesBetweenPaints& operator=(const PicturesBetweenPaints&) = delete;
    std::vector<QImage> pictures;
    bool recording = false;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (recording && watched == window_ && window_->isExposed() &&
            (event->type() == QEvent::UpdateRequest || event->type() == QEvent::Expose))
            pictures.push_back(window_->screen()
                                   ->grabWindow(window_->winId())
                                   .toImage()
                                   .convertToFormat(QImage::Format_RGB32));
        return false;
    }

private:
    QWindow* window_;
};

// Pixels of `picture` farther than a few steps from the background of
// `sheet` (the gradient between its four corner pixels, which lie outside
// the paper), or every pixel and one more when the sizes differ.
int pixels_off_the_background(const QImage& picture, const QImage& sheet) {
    if (picture.size() != sheet.size()) return picture.width() * picture.height() + 1;
    const int w = sheet.width(), h = sheet.height();
    const QRgb c00 = sheet.pixel(0, 0), c10 = sheet.pixel(w - 1, 0), c01 = sheet.pixel(0, h - 1),
               c11 = sheet.pixel(w - 1, h - 1);
    const auto blend = [](int a, int b, int c, int d, double fx, double fy) {
        return (a * (1 - fx) + b * fx) * (1 - fy) + (c * (1 - fx) + d * fx) * fy;
    };
    int n = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const double fx = w > 1 ? double(x) / (w - 1) : 0, fy = h > 1 ? double(y) / (h - 1) : 0;
            const QRgb p = picture.pixel(x, y);
            const bool near =
                std::abs(qRed(p) - blend(qRed(c00), qRed(c10), qRed(c01), qRed(c11), fx, fy)) <=
                    4 &&
                std::abs(qGreen(p) -
                         blend(qGreen(c00), qGreen(c10), qGreen(c01), qGreen(c11), fx, fy)) <= 4 &&
                std::abs(qBlue(p) -
                         blend(qBlue(c00), qBlue(c10), qBlue(c01), qBlue(c11), fx, fy)) <= 4;
            if (!near) ++n;
        }
    return n;
}

// The plot view hidden behind the 3D view while its size changes (the frame
// resized, a side panel opened or closed). Shown again, it paints at once at
// its new size: the background first, since the sheet takes a while to
// render and until the first paint the window shows what the window system
// left there (the 3D view's picture, moved with the bars, or black); then
// the sheet, as a fresh paint at that size shows it. Nothing of the old
// size and no black area shows in between.
TEST_F(ViewSizes, PlotViewShownAfterASizeChangeWhileHiddenIsDrawnAtOnce) {
    ASSERT_TRUE(show_view(1000, 700));
    ASSERT_TRUE(settle(view_));
    QWidget* tree = frame_->tree_bar();
    QWidget* library = frame_->library_bar();
    ASSERT_NE(tree, nullptr);
    ASSERT_NE(library, nullptr);
    ui2_execute_command(&theDocument, kCmdPlotView, nullptr);
    Ogl2PlotDisplay* plot = frame_->plot_display();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(plot));
    ASSERT_TRUE(settle(plot));
    PicturesBetweenPaints shown_pictures(plot);

    const std::vector<std::pair<const char*, std::function<void()>>> steps = {
        {"nothing changed", [] {}},
        {"frame widened", [&] { frame_->resize(1100, 760); }},
        {"project tree opened", [&] { tree->show(); }},
        {"library opened beside it", [&] { library->show(); }},
        {"frame narrowed", [&] { frame_->resize(800, 600); }},
        {"project tree closed", [&] { tree->hide(); }},
        {"library closed", [&] { library->hide(); }},
    };
    for (const auto& [what, act] : steps) {
        SCOPED_TRACE(what);
        ui2_execute_command(&theDocument, kCmdModelView, nullptr);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !plot->isExposed(); }));
        act();
        ASSERT_TRUE(QTest::qWaitFor([&] {
            return view_->width() == frame_->pane()->width() &&
                   view_->height() == frame_->pane()->height();
        }));
        ASSERT_TRUE(settle(view_));

        shown_pictures.pictures.clear();
        shown_pictures.recording = true;
        const int paints = plot->paint_count();
        ui2_execute_command(&theDocument, kCmdPlotView, nullptr);
        ASSERT_TRUE(QTest::qWaitFor([&] { return plot->paint_count() > paints; }));
        ASSERT_TRUE(settle(plot));
        shown_pictures.recording = false;
        shown_pictures.pictures.push_back(shown(plot));
        EXPECT_EQ(plot->width(), frame_->pane()->width());
        EXPECT_EQ(plot->height(), frame_->pane()->height());

        view_redraw_all(&theDocument);
        ASSERT_TRUE(settle(plot));
        const QImage fresh = shown(plot);
        // Before the exposure the window held what the window system left
        // there; from its first paint on it shows the background at its new
        // size until the sheet is there, and then the sheet.
        const std::vector<QImage>& pictures = shown_pictures.pictures;
        ASSERT_GE(pictures.size(), 3u) << "the plot view was not painted in two steps";
        EXPECT_EQ(pixels_off_the_background(pictures[1], fresh), 0)
            << "its first paint is not the background at its new size";
        bool sheet_shown = false;
        for (size_t i = 1; i < pictures.size(); ++i) {
            SCOPED_TRACE("picture " + std::to_string(i) + " of " + std::to_string(pictures.size()));
            const bool sheet =
                differing_pixels(pictures[i], fresh) <= fresh.width() * fresh.height() / 200;
            if (!sheet) {
                EXPECT_FALSE(sheet_shown) << "the sheet went again";
                EXPECT_EQ(pixels_off_the_background(pictures[i], fresh), 0)
                    << "neither the background nor the sheet at the new size";
            }
            sheet_shown = sheet_shown || sheet;
        }
        EXPECT_TRUE(sheet_shown);
    }
}

}  // namespace KV_FILE_ID
