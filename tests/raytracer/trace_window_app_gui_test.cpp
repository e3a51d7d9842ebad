// The program started with the sample kitchen and a ray-trace image size of
// 160 x 120: the view command that opens the ray-trace window, the picture
// growing there with its progress line, and Finish saving it.
#include "platform/gl_headers.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QStatusBar>
#include <QTest>

#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "foundation/image_file.h"
#include "model/document.h"
#include "keeping_profile.h"
#include "platform/file_dialog.h"
#include "raytracer/raytracer_display.h"
#include "raytracer/rt_job.h"
#include "started_app.h"
#include "test_env.h"
#include "view_pixels.h"
#include "foundation/command_ids.h"
#include "views/view_commands.h"

namespace KV_FILE_ID {
using namespace kvtest;

template <class F>
bool wait_until(F done, int ms = 60000) {
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < ms) {
        QApplication::processEvents(QEventLoop::AllEvents, 10);
        // A window closed from the test's own code is deleted by the loop
        // it returns to; here that loop is this one.
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    return done();
}

class TraceWindowApp : public StartedAppInView {
protected:
    TraceWindowApp() {
        profile_.ints[KeepingProfile::id("DovudApp", "raytracer2_image_width_px")] = 160;
        profile_.ints[KeepingProfile::id("DovudApp", "raytracer2_image_height_px")] = 120;
    }
    std::vector<std::string> command_line() const override {
        return {std::string(KV_SOURCE_DIR) + "/examples/sample.kvo"};
    }
    void SetUp() override {
        RtJobTestHooks hooks;
        hooks.processors = 2;
        hooks.keep_priority = 1;
        rt_job_set_test_hooks(hooks);
        StartedAppInView::SetUp();
        // The program installs its own profile while it starts.
        ui2_set_current_profile(&profile_);
        ASSERT_TRUE(show_view(480, 360 + status_bar_height()));
        ASSERT_TRUE(view_settle(view_));
        platform_file_dialog_set_scripted(true);
    }
    void TearDown() override {
        platform_file_dialog_set_scripted(false);
        StartedApp::TearDown();
        rt_job_set_test_hooks(RtJobTestHooks{});
    }

    KeepingProfile profile_;
};

TEST_F(TraceWindowApp, TheWindowTracesAndFinishSavesThePicture) {
    ASSERT_EQ(view_pane_menu_command(&theDocument, view_->msg_handle(), 0, kCmdTraceWindow), 1);
    QPointer<RaytracerDisplay> window;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* r = dynamic_cast<RaytracerDisplay*>(w)) window = r;
    ASSERT_FALSE(window.isNull());
    EXPECT_EQ(window->windowTitle(), "Raytracing image...");
    EXPECT_TRUE(window->testAttribute(Qt::WA_DeleteOnClose));
    ASSERT_TRUE(wait_until([&] { return window && window->progress_count() >= 2; }));
    EXPECT_TRUE(std::regex_match(window->status_label()->text().toStdString(),
                                 std::regex("[0-9]+ samples per pixel in [0-9]+\\.[0-9] seconds")))
        << window->status_label()->text().toStdString();

    const std::string out = kv_test_fresh_dir("trace_window_app") + "/trace.png";
    platform_file_dialog_queue_answer(out);
    window->finish_button()->click();
    ASSERT_TRUE(wait_until([&] { return window.isNull(); }));
    ImageInfo info;
    uint8_t* pixels = nullptr;
    ASSERT_EQ(img_read_file(out.c_str(), false, &info, &pixels), 0);
    EXPECT_EQ(info.width, 160);
    EXPECT_EQ(info.height, 120);
    img_free_pixels(pixels);
}

}  // namespace KV_FILE_ID
