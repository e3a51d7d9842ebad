// A project file dragged from another program and dropped onto the started
// program's window opens, wherever on the window it is let go: on the 3D
// view, on the plot view and on the toolbar. The drag is a real one: a small
// program of its own (kv_drag_source) starts it when the X server's pointer
// is pressed on its window, and the window system carries it to the viewer.
#include "user_driving.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>

#include "shell/drop_target.h"
#include "test_env.h"

namespace KV_FILE_ID {
using namespace kvtest;

class UserDrivingDrop : public UserDriving {
protected:
    void TearDown() override {
        UserDriving::TearDown();
        ui2_switch_main_view(&theDocument, 1, 0);
    }
};

// Each row drops a copy of the sample of its own name, so that the window's
// title tells which drop opened.
TEST_F(UserDrivingDrop, AProjectFileDroppedAnywhereOnTheWindowOpens) {
    QAbstractButton* measure = toolbar_button(frame_, kCmdMeasureDistance);
    ASSERT_NE(measure, nullptr);
    const struct {
        const char* name;
        const char* file;
        bool plot;                     // the plot view is shown
        std::function<QPoint()> spot;  // where the drop lands
    } rows[] = {
        {"on the 3D view", "on_view.kvo", false, [] { return at(false, 0.5, 0.5); }},
        {"on the plot view", "on_plot.kvo", true, [] { return at(true, 0.5, 0.5); }},
        {"on the toolbar", "on_toolbar.kvo", false, [measure] { return centre_of(measure); }},
    };
    const std::string folder = kv_test_fresh_dir("user_drops");
    const QString source_program = QCoreApplication::applicationDirPath() + "/kv_drag_source";
    ASSERT_TRUE(QFile::exists(source_program)) << source_program.toStdString();
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        if (row.plot) {
            ui2_execute_command(&theDocument, kCmdPlotView, nullptr);
            ASSERT_TRUE(QTest::qWaitForWindowExposed(frame_->plot_display()));
        } else {
            ui2_switch_main_view(&theDocument, 1, 0);
        }
        ASSERT_EQ(frame_->plot_view()->isVisible(), row.plot);
        const std::string path = folder + "/" + row.file;
        ASSERT_TRUE(QFile::copy(QString(KV_SOURCE_DIR) + "/examples/sample.kvo",
                                QString::fromStdString(path)));
        ASSERT_NE(theDocument.file_path, path);

        // The other program's window, in the screen's corner below and
        // right of the frame.
        const QRect screen = QGuiApplication::primaryScreen()->geometry();
        const QRect source_place(screen.right() - 130, screen.bottom() - 100, 120, 90);
        ASSERT_FALSE(source_place.intersects(frame_->frameGeometry()));
        QProcess source;
        source.start(source_program,
                     {QString::fromStdString(path), QString::number(source_place.x()),
                      QString::number(source_place.y())});
        ASSERT_TRUE(source.waitForStarted(10000));
        ASSERT_TRUE(source.waitForReadyRead(20000));
        ASSERT_EQ(source.readLine().trimmed().toStdString(), "ready");

        Driver d(echo_);
        d.move(source_place.center());
        d.then([] { XServerInput::get().button(1, true); });
        d.until([&source] { return source.canReadLine(); }, 3000);
        std::string started;
        d.then([&source, &started] { started = source.readLine().trimmed().toStdString(); });
        // The pointer travels to the spot in steps, as a hand moves it.
        const QPoint from = source_place.center();
        for (int step = 1; step <= 8; ++step) {
            d.move([&row, from, step] { return from + (row.spot() - from) * step / 8; });
        }
        // The frame's drop target says it takes the file before the button
        // is let go (with a limit: a drop that goes astray must still end).
        d.until([] { return frame_->drop_target()->state() == 1; }, 3000);
        d.then([] { XServerInput::get().button(1, false); });
        d.until([&path] { return theDocument.file_path == path; }, 5000);
        d.until([&source] { return source.canReadLine(); }, 3000);
        d.idle = [](Driver& drv) { drv.finish(); };
        run(d);
        EXPECT_TRUE(d.failure.empty()) << d.failure;
        EXPECT_EQ(started, "dragging");
        const std::string answered = source.readLine().trimmed().toStdString();
        EXPECT_EQ(answered, "copy") << source.readAllStandardError().toStdString();
        // The other program ends when its input does.
        source.closeWriteChannel();
        EXPECT_TRUE(source.waitForFinished(10000));
        EXPECT_EQ(theDocument.file_path, path);
        EXPECT_EQ(frame_->windowTitle().toStdString(), std::string(row.file) + " - KAVRO Viewer");
        EXPECT_GT(theDocument.parts.count, 2) << "the dropped project's parts";
        EXPECT_EQ(frame_->drop_target()->state(), 0);
        EXPECT_EQ(ui2_deferred_command_id(), 0);
    }
}

}  // namespace KV_FILE_ID
