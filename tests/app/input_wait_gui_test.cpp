// Waits inside the running application: the quit and the frame's close
// unwind a waiting point input, the frame's OK and Cancel, accelerators and
// Escape through the application's event filter, the no-focus windows and
// the gate's switch out of the plot view.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QMouseEvent>
#include <QTimer>

#include <memory>

#include "app/command_exec.h"
#include "shell/dovud_app.h"
#include "app/input_context.h"
#include "shell/main_frame.h"
#include "app/point_input.h"
#include "model/document.h"
#include "platform/message_box.h"
#include "plot/plot_sheets.h"
#include "platform/registry.h"
#include "started_app.h"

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

}  // namespace KV_FILE_ID
