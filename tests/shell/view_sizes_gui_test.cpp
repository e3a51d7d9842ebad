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
#include "model/document.h"
#include "shell/main_frame.h"
#include "started_app.h"
#include "views/plot_display.h"
#include "views/proj_display.h"
#include "views/view_services.h"

namespace {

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

}  // namespace
