// Waits inside the running application: the quit and the frame's close
// unwind a waiting point input, the frame's OK and Cancel, accelerators and
// Escape through the application's event filter, the no-focus windows, the
// gate's switch out of the plot view and the input that ends the polling of
// a bound drag.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QMouseEvent>
#include <QTimer>
#include <QWheelEvent>

#include <functional>
#include <memory>

#include "app/command_exec.h"
#include "shell/dialog_bars.h"
#include "shell/dovud_app.h"
#include "app/input_context.h"
#include "shell/main_frame.h"
#include "app/point_input.h"
#include "model/document.h"
#include "ogl2/camera_setup.h"
#include "platform/message_box.h"
#include "plot/plot_sheets.h"
#include "platform/registry.h"
#include "started_app.h"
#include "views/proj_display.h"
#include "views/view_messages.h"

namespace KV_FILE_ID {
using namespace kvtest;

class Waits : public StartedApp {
protected:
    void TearDown() override {
        EXPECT_EQ(ui2_current_input_context(), nullptr);
        StartedApp::TearDown();
        ui2_abort_flag(0);
    }
    int point_input() {
        PickContext pick{};
        PointInputSettings settings;
        return ui2_point_input(&theDocument, &pick, nullptr, &settings, nullptr, {});
    }
};

TEST_F(Waits, QuitEndsThePointInputAndThenTheMainLoop) {
    QTimer::singleShot(0, [] { ui2_post_quit(0); });
    EXPECT_EQ(point_input(), -1);
    EXPECT_EQ(ui2_abort_flag(-1), 1);
    EXPECT_EQ(app_->Run(), 0);
}

TEST_F(Waits, NestedWaitsUnwindInTurn) {
    int inner = 99;
    QTimer::singleShot(0, [&] {
        QTimer::singleShot(0, [] { ui2_post_quit(3); });
        inner = point_input();
    });
    EXPECT_EQ(point_input(), -1);
    EXPECT_EQ(inner, -1);
    EXPECT_EQ(app_->Run(), 3);
}

TEST_F(Waits, CloseEndsThePointInputThenCloses) {
    QTimer::singleShot(0, [this] { frame_->close(); });
    InputContext* seen = nullptr;
    EXPECT_EQ(point_input(), -1);
    EXPECT_EQ(ui2_current_input_context(), seen);
    // The close went on once the last context was popped.
    EXPECT_EQ(app_->Run(), 0);
}

TEST_F(Waits, CommandIgnoringTheCancelKeepsTheWindowWithoutSpinning) {
    InputContext ctx;
    ui2_push_input_context(2, &ctx);
    QTimer::singleShot(0, [this] { frame_->close(); });
    InputEvent event;
    ui2_wait_input_event(&event);
    EXPECT_EQ(event.kind, kInputEventCancel);
    EXPECT_EQ(event.code, 4096);
    // Waiting on: no second cancel arrives by itself, only the accept.
    QTimer::singleShot(30, [] { ui2_post_accept_event(2, 0); });
    ui2_wait_input_event(&event);
    EXPECT_EQ(event.kind, kInputEventAccept);
    EXPECT_TRUE(frame_->isVisible());
    ui2_pop_input_context();
    QCoreApplication::processEvents();
    EXPECT_FALSE(frame_->isVisible());
}

TEST_F(Waits, FrameOkCancelAndAccelerators) {
    InputContext ctx;
    ui2_push_input_context(2, &ctx);
    const InputAccelerator table[] = {{0, 'g', 41908}};
    ui2_set_input_accelerators(table, 1);
    InputEvent event;
    ctx.waiting = &event;
    frame_->OnCommand(1);
    EXPECT_EQ(event.kind, kInputEventAccept);
    EXPECT_EQ(event.code, 4);
    frame_->OnCommand(2);
    EXPECT_EQ(event.kind, kInputEventCancel);
    EXPECT_EQ(event.code, 1024);
    QKeyEvent g(QEvent::KeyPress, Qt::Key_G, Qt::NoModifier, "g");
    QCoreApplication::sendEvent(frame_->proj_view(), &g);
    EXPECT_EQ(event.kind, kInputEventAccelerator);
    EXPECT_EQ(event.command, 41908);
    ctx.waiting = nullptr;
    ui2_pop_input_context();
}

TEST_F(Waits, EscapeStopsALoopThatPollsEveryThousandSteps) {
    QWidget* view = frame_->proj_view();
    int steps = 0;
    for (int i = 1; i <= 20000; ++i) {
        ++steps;
        if (i == 1500)
            QCoreApplication::postEvent(
                view, new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
        if (i % 1000 == 0 && ui2_poll_for_cancel()) break;
    }
    EXPECT_EQ(steps, 2000);
    EXPECT_EQ(ui2_abort_flag(-1), 1);
}

TEST_F(Waits, NoFocusButtonLeavesTheFocusInTheEdit) {
    QWidget top;
    auto* layout = new QHBoxLayout(&top);
    auto* edit = new QLineEdit(&top);
    auto* pad = new QWidget(&top);
    auto* key = new QPushButton("7", pad);
    layout->addWidget(edit);
    layout->addWidget(pad);
    EXPECT_EQ(ui2_subclass_no_focus(nullptr), -1);
    EXPECT_EQ(ui2_subclass_no_focus(pad), 0);
    top.show();
    top.activateWindow();
    for (int i = 0; i < 50 && !top.isActiveWindow(); ++i) QApplication::processEvents();
    edit->setFocus();
    QApplication::processEvents();
    if (!edit->hasFocus()) GTEST_SKIP() << "the display gives no keyboard focus";
    const QPointF at(3, 3);
    QMouseEvent press(QEvent::MouseButtonPress, at, key->mapToGlobal(at), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QMouseEvent release(QEvent::MouseButtonRelease, at, key->mapToGlobal(at), Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(key, &press);
    QApplication::sendEvent(key, &release);
    EXPECT_TRUE(edit->hasFocus());
    EXPECT_FALSE(key->hasFocus());
}

TEST_F(Waits, ViewCommandFromThePlotViewSwitchesTo3DView) {
    // The plot view opens on a sheet: an empty album only says so.
    ASSERT_EQ(plot_create_sheet(&theDocument, "S", 0), 1);
    frame_->ShowMainView(2);
    ASSERT_EQ(ui2_main_view_mode(frame_), 2);
    EXPECT_EQ(ui2_command_gate(4, 1011, nullptr) & 0xFF, 1);
    EXPECT_EQ(ui2_main_view_mode(frame_), 1);
    EXPECT_EQ(ui2_command_gate(0x10, 40718, nullptr) & 0xFF, 1);
    EXPECT_EQ(ui2_main_view_mode(frame_), 2);
    EXPECT_EQ(ui2_command_gate(0x20, 40417, nullptr) & 0xFF, 1);
    EXPECT_EQ(ui2_main_view_mode(frame_), 3);
}

// While a wait polls a bound drag with the pointer past the view's edge,
// every pass pans the view and writes a drag move. A key let go, a button
// pressed or a wheel turned outside the view must still be taken in the
// next pass (the drag move of the pass before must not keep the queue
// waiting): it switches the polling off, and the view stays as it was.
TEST_F(Waits, InputOutsideTheViewEndsTheEdgePanOfABoundDrag) {
    QWidget* bar = frame_->header_bar();
    ASSERT_NE(bar, nullptr);
    WindowHandle view = frame_->proj_display()->msg_handle();
    const QPointF at(4, 4);
    const struct {
        const char* name;
        std::function<void()> post;
    } cases[] = {
        {"a key let go",
         [&] {
             QCoreApplication::postEvent(
                 frame_, new QKeyEvent(QEvent::KeyRelease, Qt::Key_Control, Qt::NoModifier));
         }},
        {"a click on the view bar",
         [&] {
             QCoreApplication::postEvent(
                 bar, new QMouseEvent(QEvent::MouseButtonPress, at, bar->mapToGlobal(at),
                                      Qt::LeftButton, Qt::LeftButton, Qt::NoModifier));
             QCoreApplication::postEvent(
                 bar, new QMouseEvent(QEvent::MouseButtonRelease, at, bar->mapToGlobal(at),
                                      Qt::LeftButton, Qt::NoButton, Qt::NoModifier));
         }},
        {"a wheel turn over the view bar",
         [&] {
             QCoreApplication::postEvent(
                 bar, new QWheelEvent(at, bar->mapToGlobal(at), QPoint(), QPoint(0, 120),
                                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false));
         }},
    };
    constexpr int64_t kDragMove = int64_t{1} << 13;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        InputContext ctx;
        ui2_push_input_context(2, &ctx);
        ui2_bind_input_view(view, 0, 1, 9, -1, -1);
        // The view holds the pointer, which is past its right edge.
        ui2_set_mouse_capture_window(view);
        ui2_note_mouse_view_position(view, 0, 1.5, 0.5);
        ui2_mouse_tracking(1);
        const ViewCamera* camera = view_msg_get_camera(view, 0);
        ASSERT_NE(camera, nullptr);
        const ViewCamera start = *camera;
        InputEvent event;
        QElapsedTimer t;
        t.start();
        while (ogl2_camera_records_equal(camera, &start) && t.elapsed() < 5000) {
            ui2_wait_input_event(&event);
            EXPECT_EQ(event.kind, kDragMove);
        }
        EXPECT_FALSE(ogl2_camera_records_equal(camera, &start)) << "the view pans";

        c.post();
        ui2_wait_input_event(&event);
        EXPECT_EQ(ui2_mouse_tracking(-1), 0) << "the pass took the queue";
        const ViewCamera stopped = *camera;
        // Nothing polls any more: the next wait sleeps until the accept.
        QTimer::singleShot(100, [] { ui2_post_accept_event(2, 0); });
        for (int pass = 0; pass < 200 && event.kind != kInputEventAccept; ++pass)
            ui2_wait_input_event(&event);
        EXPECT_EQ(event.kind, kInputEventAccept);
        EXPECT_TRUE(ogl2_camera_records_equal(camera, &stopped)) << "the view stays as it was";
        ui2_mouse_tracking(0);
        ui2_set_mouse_capture_window(nullptr);
        ui2_pop_input_context();
        QCoreApplication::processEvents();
    }
}

}  // namespace KV_FILE_ID
