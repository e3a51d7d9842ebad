// Navigation in the started program's 3D view under Xvfb: the sample
// project in one axonometric pane, driven by QTest mouse events. A drag
// runs its loop inside the mouse move that starts it, so the events after
// that move are queued on timers first; each waits until the loop has taken
// the one before it.
#include "platform/gl_headers.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTest>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "app/command_exec.h"
#include "app/input_context.h"
#include "loop_script.h"
#include "model/document.h"
#include "started_app.h"
#include "views/proj_display.h"
#include "views/view_history.h"
#include "views/view_window.h"

namespace KV_FILE_ID {
using namespace kvtest;

class NavigationGui : public StartedAppInView {
protected:
    std::vector<std::string> command_line() const override {
        return {std::string(KV_SOURCE_DIR) + "/examples/sample.kvo"};
    }
    void SetUp() override {
        StartedAppInView::SetUp();
        ASSERT_NE(frame_, nullptr);
        // History stamps a second apart: no two views merge.
        ui2_set_tick_source([this] { return clock_; });
        ASSERT_TRUE(show_view());
        command(1015);
        ASSERT_EQ(camera().type, kCameraAxonometric);
        QTest::lastMouseTimestamp += 100000;
        t0_ = static_cast<unsigned>(QTest::lastMouseTimestamp);
    }
    void TearDown() override {
        ui2_set_tick_source(nullptr);
        StartedApp::TearDown();
    }

    // Runs a command and lets the view paint what it changed.
    void command(int id) {
        clock_ += 1000;
        ui2_execute_command(&theDocument, id, nullptr);
        QElapsedTimer t;
        t.start();
        while (view_->pending_mask() != 0 && t.elapsed() < 30000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    ViewCamera& camera() { return *view_->camera(0); }
    const ViewRect& pane() { return *view_->GetViewRect(0); }
    QPoint centre() { return QPoint(pane().width / 2, pane().height / 2); }

    // Mouse events at an exact time (ms after the test's start).
    void at(unsigned ms) { QTest::lastMouseTimestamp = static_cast<int>(t0_ + ms) - 1; }
    void press(Qt::MouseButton b, QPoint p, unsigned ms) {
        at(ms);
        QTest::mousePress(view_, b, {}, p, 1);
    }
    void release(Qt::MouseButton b, QPoint p, unsigned ms) {
        at(ms);
        QTest::mouseRelease(view_, b, {}, p, 1);
    }
    void move(QPoint p, unsigned ms) {
        at(ms);
        QTest::mouseMove(view_, p, 1);
    }

    // A drag from the centre to `to`: past 150 ms it leaves the click area
    // half way, which starts the drag's loop; the move to `to` and the
    // release follow inside it, the release once `moved` holds.
    void drag(Qt::MouseButton b, QPoint to, std::function<bool()> moved) {
        const QPoint c = centre();
        press(b, c, 0);
        LoopScript script;
        script.then([&] { move(to, 300); }, [] { return ui2_bound_drag_kind() != 0; })
            .then([&] { release(b, to, 400); }, std::move(moved));
        script.start();
        move(c + (to - c) / 2, 200);
        EXPECT_TRUE(script.finished());
        EXPECT_EQ(ui2_current_input_context(), nullptr);
    }

    unsigned clock_ = 100000;
    unsigned t0_ = 0;
};

TEST_F(NavigationGui, RightDragOrbitsByTheDraggedWidth) {
    const ViewCamera before = camera();
    const int width = pane().width;
    drag(Qt::RightButton, centre() + QPoint(80, 0), [&] { return camera().yaw != before.yaw; });
    EXPECT_NEAR(camera().yaw, std::fmod(before.yaw + 360.0 * 80 / width, 360.0), 1e-6);
    EXPECT_EQ(camera().pitch, before.pitch);
    EXPECT_EQ(theDocument.axo_beta, camera().yaw);
    // The history's newest entry holds the turned camera.
    const ViewHistoryEntry* newest = view_->history()->cursor;
    ASSERT_NE(newest, nullptr);
    EXPECT_EQ(newest->layout, 1);
    EXPECT_EQ(newest->cameras[0].type, kCameraAxonometric);
    EXPECT_EQ(newest->cameras[0].yaw, camera().yaw);
    EXPECT_EQ(newest->cameras[0].pitch, camera().pitch);
}

TEST_F(NavigationGui, MiddleDragPansByTheDraggedWidth) {
    const ViewCamera before = camera();
    const int width = pane().width;
    drag(Qt::MiddleButton, centre() + QPoint(40, 0), [&] { return camera().x0 != before.x0; });
    const double shift = -(before.x1 - before.x0) * 40 / width;
    const double unit = (before.x1 - before.x0) * 1e-9;
    EXPECT_NEAR(camera().x0, before.x0 + shift, unit);
    EXPECT_NEAR(camera().x1, before.x1 + shift, unit);
    EXPECT_NEAR(camera().y0, before.y0, unit);
    EXPECT_EQ(camera().yaw, before.yaw);
    EXPECT_EQ(view_->history()->cursor->cameras[0].x0, camera().x0);
}

TEST_F(NavigationGui, AWheelNotchAwayWidensTheWindowAboutThePointer) {
    const ViewCamera before = camera();
    const QPoint p(pane().width / 4, pane().height / 3);
    double fx = 0, fy = 0;
    PixelToViewPoint(p.x(), p.y(), view_->client_height(), &pane(), &fx, &fy);
    QWheelEvent wheel(QPointF(p), view_->mapToGlobal(QPointF(p)), QPoint(), QPoint(0, 120),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(view_, &wheel);
    const double w = before.x1 - before.x0, h = before.y1 - before.y0;
    const double unit = w * 1e-9;
    EXPECT_NEAR(camera().x1 - camera().x0, 1.2 * w, unit);
    EXPECT_NEAR(camera().y1 - camera().y0, 1.2 * h, unit);
    // The model point under the pointer stays under it.
    EXPECT_NEAR(camera().x0 + fx * 1.2 * w, before.x0 + fx * w, unit);
    EXPECT_NEAR(camera().y0 + fy * 1.2 * h, before.y0 + fy * h, unit);
}

TEST_F(NavigationGui, PreviousViewBringsTheAxonometryBack) {
    command(1011);
    EXPECT_EQ(camera().type, kCameraTop);
    command(41916);
    EXPECT_EQ(camera().type, kCameraAxonometric);
}

}  // namespace KV_FILE_ID
