// The view window base under Xvfb: the shared-context rule and the format
// choice, what a view draws reaching the screen, and a two-pane window
// driven by QTest mouse events against the real input contexts.
#include "platform/gl_headers.h"

#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QStyleHints>
#include <QSurfaceFormat>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <vector>

#include "app/input_context.h"
#include "ogl2/shared_context.h"
#include "platform/window_message.h"
#include "views/view_messages.h"
#include "views/view_window.h"

namespace KV_FILE_ID {

// Two panes side by side, 200 x 100 pixels: pane 1 left of x 98, pane 2
// right of x 102, the strip between them a separator (-1).
class TwoPaneView : public Ogl2DisplayBase {
public:
    TwoPaneView() {
        rects_[1] = {0, 0, 98, 100, 0.98};
        rects_[2] = {102, 0, 98, 100, 0.98};
        resize(200, 100);
    }

    std::pair<WindowHandle, int> HitTestView(int x, int) override {
        if (x < 98) return {msg_handle(), 1};
        if (x >= 102) return {msg_handle(), 2};
        return {msg_handle(), -1};
    }
    ViewRect* GetViewRect(int view) override {
        return view == 1 || view == 2 ? &rects_[view] : nullptr;
    }

    struct Call {
        WindowHandle window;
        int view, button, modifiers;
        double x, y;
    };
    int OnViewClick(WindowHandle w, int view, int mods, double x, double y) override {
        clicks.push_back({w, view, 0, mods, x, y});
        return 1;
    }
    int OnViewDrag(WindowHandle w, int view, int button, int mods, double x, double y) override {
        drags.push_back({w, view, button, mods, x, y});
        return 1;
    }
    void OnContextMenu(QPoint p) override { menus.push_back(p); }

    std::vector<Call> clicks, drags;
    std::vector<QPoint> menus;

private:
    ViewRect rects_[3]{};
};

// A context pushed with a record that waits for its events.
struct WaitingContext {
    InputContext ctx;
    InputEvent event;
    explicit WaitingContext(int kind = 2) {
        ui2_push_input_context(kind, &ctx);
        ctx.waiting = &event;
    }
    ~WaitingContext() {
        ctx.waiting = nullptr;
        ui2_pop_input_context();
    }
};

class ViewWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        view_ = std::make_unique<TwoPaneView>();
        view_->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(view_.get(), 60000));
        // A fresh clock far from the previous test's events.
        QTest::lastMouseTimestamp += 100000;
        t0_ = static_cast<unsigned>(QTest::lastMouseTimestamp);
    }
    void TearDown() override {
        view_.reset();
        while (ui2_current_input_context()) ui2_pop_input_context();
    }

    // Mouse events at an exact message time (ms after the test's start).
    void at(unsigned ms) { QTest::lastMouseTimestamp = static_cast<int>(t0_ + ms) - 1; }
    void press(Qt::MouseButton b, QPoint p, unsigned ms, Qt::KeyboardModifiers m = {}) {
        at(ms);
        QTest::mousePress(view_.get(), b, m, p, 1);
    }
    void release(Qt::MouseButton b, QPoint p, unsigned ms, Qt::KeyboardModifiers m = {}) {
        at(ms);
        QTest::mouseRelease(view_.get(), b, m, p, 1);
    }
    void move(QPoint p, unsigned ms) {
        at(ms);
        QTest::mouseMove(view_.get(), p, 1);
    }

    std::unique_ptr<TwoPaneView> view_;
    unsigned t0_ = 0;
};

unsigned double_click_ms() {
    return static_cast<unsigned>(QGuiApplication::styleHints()->mouseDoubleClickInterval());
}

TEST_F(ViewWindowTest, SecondPressAfterAPlainClickRunsTheClickAction) {
    const QPoint p(10, 20);
    press(Qt::LeftButton, p, 0);
    release(Qt::LeftButton, p, 10);
    press(Qt::LeftButton, p, 10 + double_click_ms() / 2);
    ASSERT_EQ(view_->clicks.size(), 1u);
    const auto& c = view_->clicks[0];
    EXPECT_EQ(c.window, view_->msg_handle());
    EXPECT_EQ(c.view, 1);
    EXPECT_DOUBLE_EQ(c.x, 10.5 / 98);
    EXPECT_DOUBLE_EQ(c.y, (100 - 20 - 1 + 0.5) / 100);
    // The click action took the press: nothing is held down.
    EXPECT_EQ(view_->pressed_button(), 0);
}

TEST_F(ViewWindowTest, AClickAContextTookIsNoFirstClick) {
    const QPoint p(10, 20);
    {
        WaitingContext w;
        ui2_accept_button_up(1);
        press(Qt::LeftButton, p, 0);
        release(Qt::LeftButton, p, 10);
        EXPECT_EQ(w.event.kind, 128);  // the shell's left release
    }
    press(Qt::LeftButton, p, 10 + double_click_ms() / 2);
    EXPECT_TRUE(view_->clicks.empty());
}

TEST_F(ViewWindowTest, ALateWideMoveIsADragThatTheWindowRuns) {
    press(Qt::LeftButton, QPoint(150, 50), 0, Qt::ShiftModifier);
    move(QPoint(180, 50), 100);  // far enough, but too early
    EXPECT_TRUE(view_->drags.empty());
    move(QPoint(181, 50), 150);
    ASSERT_EQ(view_->drags.size(), 1u);
    const auto& d = view_->drags[0];
    EXPECT_EQ(d.window, view_->msg_handle());
    EXPECT_EQ(d.view, 2);
    EXPECT_EQ(d.button, 1);
    EXPECT_EQ(d.modifiers, 2);
    EXPECT_DOUBLE_EQ(d.x, (150 + 0.5 - 102) / 98);  // the press point
    EXPECT_DOUBLE_EQ(d.y, (100 - 50 - 1 + 0.5) / 100);
    release(Qt::LeftButton, QPoint(181, 50), 200);
}

TEST_F(ViewWindowTest, ContextsReceiveTheShellsButtonNumbers) {
    {
        WaitingContext w;
        ui2_accept_button_up(2);  // the shell's right button
        press(Qt::RightButton, QPoint(10, 10), 0);
        release(Qt::RightButton, QPoint(10, 10), 20);
        EXPECT_EQ(w.event.kind, 256);
    }
    {
        WaitingContext w;
        ui2_accept_button_down_or_drag(1, 1);
        press(Qt::LeftButton, QPoint(150, 50), 1000);
        EXPECT_EQ(w.event.kind, 1024);
        EXPECT_EQ(w.event.pane, 2);
        EXPECT_DOUBLE_EQ(w.event.x, (150 + 0.5 - 102) / 98);
        EXPECT_DOUBLE_EQ(w.event.y, 49.5 / 100);
        release(Qt::LeftButton, QPoint(150, 50), 1010);
    }
    {
        WaitingContext w;
        press(Qt::MiddleButton, QPoint(10, 10), 2000);
        release(Qt::MiddleButton, QPoint(10, 10), 2010);
        EXPECT_EQ(w.event.kind, kInputEventAccept);
        EXPECT_EQ(w.event.code, 1);
    }
}

TEST_F(ViewWindowTest, RightReleasesOpenTheMenuOrCancel) {
    {
        WaitingContext w;
        press(Qt::RightButton, QPoint(30, 40), 0, Qt::ControlModifier);
        release(Qt::RightButton, QPoint(30, 40), 10, Qt::ControlModifier);
        ASSERT_EQ(view_->menus.size(), 1u);
        EXPECT_EQ(view_->menus[0], QPoint(30, 40));
        EXPECT_EQ(w.event.kind, 0);
    }
    {
        WaitingContext w;
        press(Qt::RightButton, QPoint(30, 40), 1000);
        release(Qt::RightButton, QPoint(30, 40), 1010);
        EXPECT_EQ(view_->menus.size(), 1u);
        EXPECT_EQ(w.event.kind, kInputEventCancel);
        EXPECT_EQ(w.event.code, 256);
    }
    // Without any context the menu opens.
    press(Qt::RightButton, QPoint(30, 40), 2000);
    release(Qt::RightButton, QPoint(30, 40), 2010);
    EXPECT_EQ(view_->menus.size(), 2u);
}

TEST_F(ViewWindowTest, APressOnTheSeparatorPostsNothing) {
    WaitingContext w;
    ui2_accept_button_down_or_drag(1, 1);
    press(Qt::LeftButton, QPoint(100, 50), 0);
    EXPECT_EQ(w.event.kind, 0);
    EXPECT_EQ(view_->pressed_button(), 0);
    release(Qt::LeftButton, QPoint(100, 50), 10);
}

TEST_F(ViewWindowTest, DestroyingTheWindowCancelsTheLoopsBoundToIt) {
    InputContext older, current;
    ui2_push_input_context(2, &older);
    ui2_bind_input_view(view_->msg_handle(), 1, 1, 9, -1, -1);
    ui2_push_input_context(2, &current);
    ui2_bind_input_view(view_->msg_handle(), 2, 4, 9, -1, -1);
    view_.reset();
    for (InputContext* c : {&current, &older}) {
        EXPECT_EQ(c->pending_event.kind, kInputEventCancel);
        EXPECT_EQ(c->pending_event.code, 8192);
        EXPECT_EQ(c->drag_kind, 0);
    }
    ui2_pop_input_context();
    ui2_pop_input_context();
}

TEST_F(ViewWindowTest, PrivateMessagesOfTheBase) {
    EXPECT_EQ(platform_send_message(view_->msg_handle(), kViewMsgTakesMouse, 0, 0), 1);
    EXPECT_EQ(view_msg_get_view_rect(view_->msg_handle(), 2), view_->GetViewRect(2));
    EXPECT_EQ(view_msg_get_view_rect(view_->msg_handle(), 3), nullptr);
    QObject plain;
    EXPECT_EQ(platform_send_message(&plain, kViewMsgTakesMouse, 0, 0), 0);
    // A destroyed view answers nothing, as a null handle does.
    WindowHandle gone = view_->msg_handle();
    view_.reset();
    EXPECT_EQ(platform_send_message(gone, kViewMsgTakesMouse, 0, 0), 0);
    EXPECT_EQ(view_msg_redraw(gone, 0, 1), 0);
}

// ---- contexts ------------------------------------------------------------------------------

TEST(ViewContext, CreationNeedsTheSharedContext) {
    ogl2_destroy_dummy_context();
    {
        TwoPaneView early;
        EXPECT_EQ(early.Create(), -3);
        EXPECT_EQ(early.gl_context(), nullptr);
        EXPECT_EQ(early.SwapBuffers(), -1);

        ASSERT_GE(CreateDummyContext(), 0);
        TwoPaneView view;
        ASSERT_EQ(view.Create(), 0);
        ASSERT_NE(view.gl_context(), nullptr);
        EXPECT_EQ(ogl2_shared_context()->ShareLists(view.gl_context()), 1);
        // Creation leaves the shared context current.
        EXPECT_EQ(QOpenGLContext::currentContext(), ogl2_shared_context()->context());
        // The multisample bit says what the driver gave (Mesa under Xvfb may give none).
        const bool multisampled = view.gl_context()->format().samples() > 1;
        EXPECT_EQ((view.render_target_state()->flags & kWindowMultisampled) != 0, multisampled);
        EXPECT_EQ(view.SwapBuffers(), -2);  // never shown: nothing to swap yet
    }
    // The views' destruction made the shared context current again.
    EXPECT_EQ(QOpenGLContext::currentContext(), ogl2_shared_context()->context());
    ogl2_destroy_dummy_context();
}

// Fills its window with one colour at every paint; like the 3D view it
// makes its context at its first paint, when the native window exists.
class FilledView : public Ogl2DisplayBase {
public:
    static constexpr QRgb kColour = 0x3399e6;

    std::pair<WindowHandle, int> HitTestView(int, int) override { return {msg_handle(), 0}; }
    ViewRect* GetViewRect(int) override { return nullptr; }
    int paints = 0;

protected:
    void OnPaint() override {
        if (gl_context() == nullptr && Create() != 0) return;
        MakeCurrent();
        glViewport(0, 0, client_width(), client_height());
        glClearColor(qRed(kColour) / 255.0f, qGreen(kColour) / 255.0f, qBlue(kColour) / 255.0f,
                     1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        if (SwapBuffers() == 0) ++paints;
        ogl2_make_shared_context_current();
    }
};

// The screen is read through the window system, not through the context:
// a context whose format the native window was not made with draws into
// buffers that never reach the window.
TEST(ViewContext, WhatTheViewDrawsReachesTheScreen) {
    ASSERT_GE(CreateDummyContext(), 0);
    struct Case {
        const char* name;
        bool other_format;  // the window was given another format before it was made
        bool create_first;  // the context is made before the container
    };
    const Case cases[] = {
        {"the container makes the native window, the first paint the context", false, false},
        {"a window made with another format keeps it", true, false},
        {"the context makes the native window", false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QWidget host;
        host.resize(160, 120);
        auto* view = new FilledView;
        if (c.other_format) view->setFormat(QSurfaceFormat());
        if (c.create_first) {
            ASSERT_EQ(view->Create(), 0);
        }
        QWidget* container = QWidget::createWindowContainer(view, &host);
        container->setGeometry(0, 0, 160, 120);
        host.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(view, 60000));
        ASSERT_TRUE(QTest::qWaitFor([&] { return view->paints > 0; }, 60000));

        const auto on_screen = [&](QRgb* seen) {
            // The screen is shared with other windows (tests run side by
            // side on one display): keep this one on top while it is read.
            host.raise();
            QCoreApplication::processEvents();
            const QImage shot = view->screen()->grabWindow(view->winId()).toImage();
            if (shot.isNull()) return false;
            *seen = shot.pixel(shot.width() / 2, shot.height() / 2);
            const QRgb corner = shot.pixel(2, 2);
            const auto near = [](QRgb a, QRgb b) {
                return std::abs(qRed(a) - qRed(b)) <= 2 && std::abs(qGreen(a) - qGreen(b)) <= 2 &&
                       std::abs(qBlue(a) - qBlue(b)) <= 2;
            };
            return near(*seen, FilledView::kColour) && near(corner, FilledView::kColour);
        };
        QRgb seen = 0;
        EXPECT_TRUE(QTest::qWaitFor([&] { return on_screen(&seen); }, 60000))
            << "the screen shows " << std::hex << seen;
    }
    QCoreApplication::processEvents();
    ogl2_destroy_dummy_context();
}

}  // namespace KV_FILE_ID
