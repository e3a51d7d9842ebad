// The ray-trace image view on the view window base under Xvfb: the mouse
// reaches fit, 1:1, wheel zoom and the middle-button pan through the base,
// and a refused command gate leaves the view as it is.
#include "platform/gl_headers.h"

#include <QGuiApplication>
#include <QStyleHints>
#include <QTest>
#include <QTimer>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <memory>

#include "app/input_context.h"
#include "model/document.h"
#include "ogl2/shared_context.h"
#include "views/rt2_display.h"

namespace KV_FILE_ID {

// A 400 x 300 image in a 200 x 150 window: fitted at 0.5.
class Rt2DisplayTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_GE(CreateDummyContext(), 0);
        view_ = std::make_unique<Ogl2Rt2Display>();
        view_->SetImageSize(400, 300);
        view_->resize(200, 150);
        ASSERT_EQ(view_->Create(), 0);
        view_->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(view_.get(), 60000));
        ASSERT_EQ(view_->client_width(), 200);  // device pixels are logical ones here
        saved_direction_ = theDocument.settings.scroll_richtung;
        theDocument.settings.scroll_richtung = 1;
        QTest::lastMouseTimestamp += 100000;
        t0_ = static_cast<unsigned>(QTest::lastMouseTimestamp);
    }
    void TearDown() override {
        view_.reset();
        theDocument.settings.scroll_richtung = saved_direction_;
        while (ui2_current_input_context()) ui2_pop_input_context();
        ogl2_destroy_dummy_context();
    }

    void at(unsigned ms) { QTest::lastMouseTimestamp = static_cast<int>(t0_ + ms) - 1; }
    void press(Qt::MouseButton b, QPoint p, unsigned ms) {
        at(ms);
        QTest::mousePress(view_.get(), b, {}, p, 1);
    }
    void release(Qt::MouseButton b, QPoint p, unsigned ms) {
        at(ms);
        QTest::mouseRelease(view_.get(), b, {}, p, 1);
    }
    void move(QPoint p, unsigned ms) {
        at(ms);
        QTest::mouseMove(view_.get(), p, 1);
    }
    void double_click(QPoint p, unsigned ms) {
        press(Qt::LeftButton, p, ms);
        release(Qt::LeftButton, p, ms + 10);
        press(Qt::LeftButton, p, ms + 20);
        release(Qt::LeftButton, p, ms + 30);
    }
    void wheel(QPoint p, int delta) {
        QWheelEvent e(QPointF(p), QPointF(view_->mapToGlobal(p)), QPoint(), QPoint(0, delta),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QGuiApplication::sendEvent(view_.get(), &e);
    }
    // The 0..1 point of a client pixel, as the base maps it.
    static double u(int x) { return (x + 0.5) / 200; }
    static double v(int y) { return (150 - y - 1 + 0.5) / 150; }

    const Rt2ViewState& state() const { return view_->view_state(); }

    std::unique_ptr<Ogl2Rt2Display> view_;
    unsigned t0_ = 0;
    int saved_direction_ = 0;
};

TEST_F(Rt2DisplayTest, TheWholeWindowIsViewZero) {
    EXPECT_EQ(view_->HitTestView(199, 0), std::make_pair(view_->msg_handle(), 0));
    for (int i : {0, 3, -1}) {
        const ViewRect* r = view_->GetViewRect(i);
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(r->width, 200);
        EXPECT_EQ(r->height, 150);
        EXPECT_DOUBLE_EQ(r->aspect, 200.0 / 150);
    }
    EXPECT_DOUBLE_EQ(state().zoom, 0.5);
}

TEST_F(Rt2DisplayTest, DoubleClickAndWheelGoThroughTheBase) {
    // On the fitted view: 1:1 about the clicked point.
    Rt2ViewState expected = state();
    rt2_double_click(&expected, u(50), v(40));
    double_click(QPoint(50, 40), 0);
    EXPECT_DOUBLE_EQ(state().zoom, 1.0);
    EXPECT_DOUBLE_EQ(state().centre_x, expected.centre_x);
    EXPECT_DOUBLE_EQ(state().centre_y, expected.centre_y);
    EXPECT_LT(state().centre_x, 0.5);  // the left upper part came to the middle
    EXPECT_GT(state().centre_y, 0.5);

    // At 1:1: back to the fit about the middle.
    double_click(QPoint(150, 100), 1000);
    EXPECT_DOUBLE_EQ(state().zoom, 0.5);
    EXPECT_DOUBLE_EQ(state().centre_x, 0.5);
    EXPECT_DOUBLE_EQ(state().centre_y, 0.5);

    // A positive notch zooms in by a fifth about the pointer.
    expected = state();
    rt2_wheel(&expected, u(60), v(30), 1.0, theDocument.settings.scroll_richtung);
    wheel(QPoint(60, 30), 120);
    EXPECT_DOUBLE_EQ(state().zoom, expected.zoom);
    EXPECT_DOUBLE_EQ(state().centre_x, expected.centre_x);
    EXPECT_DOUBLE_EQ(state().centre_y, expected.centre_y);
    EXPECT_DOUBLE_EQ(state().zoom, 0.6);
}

TEST_F(Rt2DisplayTest, MiddleDragPansUntilTheRelease) {
    double_click(QPoint(100, 75), 0);  // 1:1 about the middle
    ASSERT_DOUBLE_EQ(state().zoom, 1.0);
    const Rt2ViewState before = state();

    press(Qt::MiddleButton, QPoint(100, 75), 1000);
    // The pan loop waits for its events; they come from timers.
    QTimer::singleShot(0, [&] { move(QPoint(160, 60), 1200); });
    QTimer::singleShot(50, [&] { release(Qt::MiddleButton, QPoint(160, 60), 1250); });
    QTimer guard;  // a loop that never ends would be cancelled
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, [] { ui2_post_cancel_event(2, 0); });
    guard.start(5000);
    move(QPoint(130, 75), 1150);  // beyond the click area: the loop runs until the release
    EXPECT_TRUE(guard.isActive());
    guard.stop();
    EXPECT_EQ(ui2_current_input_context(), nullptr);

    // The image follows the pointer from the press point.
    Rt2ViewState expected = before;
    rt2_drag(&expected, u(160) - u(100), v(60) - v(75));
    EXPECT_DOUBLE_EQ(state().centre_x, expected.centre_x);
    EXPECT_DOUBLE_EQ(state().centre_y, expected.centre_y);
    EXPECT_LT(state().centre_x, before.centre_x);
}

TEST_F(Rt2DisplayTest, ARefusedGateChangesNothing) {
    InputContext running;
    ui2_push_input_context(8, &running);  // a command that refuses view commands
    const Rt2ViewState before = state();
    WindowHandle self = view_->msg_handle();
    EXPECT_EQ(view_->OnViewClick(self, 0, 0, 0.2, 0.2), 1);
    EXPECT_EQ(view_->OnViewWheel(self, 0, 0.2, 0.2, -1.0), 1);
    EXPECT_EQ(view_->OnViewDrag(self, 0, 2, 0, 0.5, 0.5), 1);  // no loop
    EXPECT_EQ(ui2_current_input_context(), &running);
    ui2_pop_input_context();
    EXPECT_EQ(state().zoom, before.zoom);
    EXPECT_EQ(state().centre_x, before.centre_x);
    EXPECT_EQ(state().centre_y, before.centre_y);
    // Other buttons are not the view's drag.
    EXPECT_EQ(view_->OnViewDrag(self, 0, 1, 0, 0.5, 0.5), 0);
}

}  // namespace KV_FILE_ID
