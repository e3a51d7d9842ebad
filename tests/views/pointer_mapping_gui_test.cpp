// The pointer over a bound view of each kind: the 3D view in a window
// container, the plot view in another, and a plain widget, all inside one
// frame. A screen point maps to the 0..1 point of the pane (y upwards), and
// the poll of a bound drag reads the real pointer through the same mapping.
#include "platform/gl_headers.h"

#include <QCoreApplication>
#include <QCursor>
#include <QElapsedTimer>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>

#include "app/input_context.h"
#include "ogl2/shared_context.h"
#include "platform/window_handle.h"
#include "tests/support/test_document.h"
#include "views/plot_display.h"
#include "views/proj_display.h"
#include "views/view_messages.h"
#include "views/view_window.h"

namespace KV_FILE_ID {
using namespace kvtest;

class PointerMapping : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_GE(CreateDummyContext(), 0);
        frame_ = std::make_unique<QWidget>();
        frame_->setGeometry(40, 50, 900, 520);
        proj_ = new Ogl2ProjDisplay(doc_.d);
        plot_ = new Ogl2PlotDisplay(doc_.d);
        proj_box_ = QWidget::createWindowContainer(proj_, frame_.get());
        plot_box_ = QWidget::createWindowContainer(plot_, frame_.get());
        widget_ = new QWidget(frame_.get());
        proj_box_->setGeometry(20, 30, 400, 300);
        plot_box_->setGeometry(460, 30, 400, 300);
        widget_->setGeometry(20, 360, 200, 100);
        frame_->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(frame_.get(), 60000));
        ASSERT_TRUE(QTest::qWaitForWindowExposed(proj_, 60000));
        ASSERT_TRUE(QTest::qWaitForWindowExposed(plot_, 60000));
        // Four panes, so that a pane is a part of its window.
        platform_send_message(proj_->msg_handle(), kViewMsgSetLayout, 2, 0);
        QElapsedTimer t;
        t.start();
        while (proj_->client_width() != 400 && t.elapsed() < 30000) QTest::qWait(10);
    }
    void TearDown() override {
        frame_.reset();
        while (ui2_current_input_context()) ui2_pop_input_context();
        QCoreApplication::sendPostedEvents();
        ogl2_destroy_dummy_context();
    }

    // The screen point of a device pixel of a window (y downwards).
    static QPoint global_of(QWindow* w, int x, int y) {
        const qreal r = w->devicePixelRatio();
        return w->mapToGlobal(QPoint(qRound(x / r), qRound(y / r)));
    }
    // The screen point of a device pixel of a pane given from its bottom left
    // corner (y upwards), as the pane rectangles count.
    static QPoint pane_global(Ogl2DisplayBase* view, int pane, int dx, int dy) {
        const ViewRect* r = view->GetViewRect(pane);
        return global_of(view, r->x + dx, view->client_height() - 1 - (r->y + dy));
    }

    TestDocument doc_;
    std::unique_ptr<QWidget> frame_;
    Ogl2ProjDisplay* proj_ = nullptr;
    Ogl2PlotDisplay* plot_ = nullptr;
    QWidget* proj_box_ = nullptr;
    QWidget* plot_box_ = nullptr;
    QWidget* widget_ = nullptr;
};

struct Expected {
    QPoint global;
    double x, y;
};

void expect_maps(WindowHandle view, int pane, const Expected& e, double tolerance) {
    double x = -9, y = -9;
    ASSERT_EQ(view_map_global_point(view, pane, e.global.x(), e.global.y(), &x, &y), 1);
    EXPECT_NEAR(x, e.x, tolerance) << "at " << e.global.x() << "," << e.global.y();
    EXPECT_NEAR(y, e.y, tolerance) << "at " << e.global.x() << "," << e.global.y();
}

TEST_F(PointerMapping, EachKindOfViewMapsScreenPointsToItsPane) {
    // The 3D view: pane 4 of four, its centre, its corners and a point past
    // its left edge.
    const ViewRect* r4 = proj_->GetViewRect(4);
    ASSERT_NE(r4, nullptr);
    ASSERT_GT(r4->width, 100);
    const double px = 1.0 / r4->width, py = 1.0 / r4->height;
    const WindowHandle proj = proj_->msg_handle();
    for (const Expected& e : {
             Expected{pane_global(proj_, 4, r4->width / 2, r4->height / 2), 0.5, 0.5},
             Expected{pane_global(proj_, 4, 0, 0), 0.5 * px, 0.5 * py},
             Expected{pane_global(proj_, 4, r4->width - 1, r4->height - 1), 1 - 0.5 * px,
                      1 - 0.5 * py},
             Expected{pane_global(proj_, 4, -40, r4->height / 2), -39.5 * px, 0.5},
         })
        expect_maps(proj, 4, e, 1.5 * px);

    // The plot view: its whole window.
    const WindowHandle plot = plot_->msg_handle();
    const int w = plot_->client_width(), h = plot_->client_height();
    ASSERT_GT(w, 0);
    for (const Expected& e : {
             Expected{global_of(plot_, w / 2, h / 2), 0.5, 0.5},
             Expected{global_of(plot_, 0, 0), 0.5 / w, 1 - 0.5 / h},
             Expected{global_of(plot_, w + 19, h - 1), 1 + 19.5 / w, 0.5 / h},
         })
        expect_maps(plot, kViewIndexPlot, e, 1.5 / w);

    // A plain widget: its whole rectangle.
    const WindowHandle widget = platform_window_handle(widget_);
    for (const Expected& e : {
             Expected{widget_->mapToGlobal(QPoint(100, 50)), 100.5 / 200, 1 - 50.5 / 100},
             Expected{widget_->mapToGlobal(QPoint(0, 99)), 0.5 / 200, 0.5 / 100},
             Expected{widget_->mapToGlobal(QPoint(-20, -10)), -19.5 / 200, 1 + 10.5 / 100},
         })
        expect_maps(widget, 0, e, 0.011);

    // A pane the view does not have, and no window at all.
    double x = 0, y = 0;
    EXPECT_EQ(view_map_global_point(proj, 7, 0, 0, &x, &y), 0);
    EXPECT_EQ(view_map_global_point(nullptr, 0, 0, 0, &x, &y), 0);
}

// The poll that a bound drag runs while the pointer is outside its pane:
// the pointer is moved on the screen, and the point noted for the drag is
// the pointer's place in the bound pane.
TEST_F(PointerMapping, PollOfABoundDragReadsThePointerInEachKindOfView) {
    struct Row {
        WindowHandle view;
        int pane;
        QPoint global;  // 30 px left of the pane, at its middle height
    };
    const ViewRect* r4 = proj_->GetViewRect(4);
    const Row rows[] = {
        {proj_->msg_handle(), 4, pane_global(proj_, 4, -30, r4->height / 2)},
        {plot_->msg_handle(), kViewIndexPlot, global_of(plot_, -30, plot_->client_height() / 2)},
        {platform_window_handle(widget_), 0, widget_->mapToGlobal(QPoint(-30, 50))},
    };
    for (const Row& row : rows) {
        InputContext ctx;
        ui2_push_input_context(4, &ctx);
        ctx.drag_kind = 1;
        ctx.bound_view = row.view;
        ctx.bound_pane = row.pane;
        QCursor::setPos(row.global);
        QElapsedTimer t;
        t.start();
        while (QCursor::pos() != row.global && t.elapsed() < 30000) QTest::qWait(5);
        ui2_note_mouse_view_position(nullptr, -2, 0.5, 0.5);
        ui2_poll_mouse_position(row.view, row.pane);
        double x = 0, y = 0;
        ui2_mouse_view_position(&x, &y);
        double ex = 0, ey = 0;
        ASSERT_EQ(
            view_map_global_point(row.view, row.pane, row.global.x(), row.global.y(), &ex, &ey), 1);
        EXPECT_LT(x, 0);
        EXPECT_NEAR(y, 0.5, 0.02);
        EXPECT_DOUBLE_EQ(x, ex);
        EXPECT_DOUBLE_EQ(y, ey);
        ui2_pop_input_context();
    }
}

}  // namespace KV_FILE_ID
