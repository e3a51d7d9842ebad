#include "platform/gl_headers.h"

#include "raytracer/raytracer_display.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QPixmap>
#include <QScreen>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "ogl2/materials.h"
#include "ogl2/shared_context.h"
#include "ogl2/view_transform.h"
#include "raytracer/rt_job.h"
#include "tests/support/test_document.h"
#include "tools/make_sample/kitchen_model.h"
#include "views/rt2_display.h"

namespace {

template <class F>
bool wait_until(F done, int ms = 60000) {
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < ms) QApplication::processEvents(QEventLoop::AllEvents, 10);
    return done();
}

// A board seen from the front right and above, before a sky.
RtSettings settings(int w, int h) {
    RtSettings s{};
    s.width = w;
    s.height = h;
    s.view = ogl2_view_transform_default();
    const double half_w = 0.4, half_h = half_w * h / w;
    ogl2_camera_set_window(&s.view, kViewPerspective, -half_w, half_w, -half_h, half_h, 1, 10000);
    const Point3 eye{260, -260, 220}, target{50, 25, 10};
    ogl2_camera_set_look_at(&s.view, &eye, &target);
    s.zenith[0] = 0.3f, s.zenith[1] = 0.5f, s.zenith[2] = 0.9f;
    s.nadir[0] = s.nadir[1] = s.nadir[2] = 0.2f;
    return s;
}

class RaytracerDisplayTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_GE(CreateDummyContext(), 0);
        kitchen::add_board(doc_.d, 0, 0, 0, 100, 50, 20, kitchen::kCarcassPen);
        RtJobTestHooks hooks;
        hooks.processors = 2;
        hooks.keep_priority = 1;
        rt_job_set_test_hooks(hooks);
    }
    void TearDown() override {
        QApplication::processEvents();
        ogl2_destroy_dummy_context();
        rt_job_set_test_hooks(RtJobTestHooks{});
        ogl2_materials_unwatch(doc_.d);
    }
    StartedDocument doc_;
};

TEST_F(RaytracerDisplayTest, RefinementsFollowThePaintsAndReachTheView) {
    auto window = std::make_unique<RaytracerDisplay>(QStringLiteral("sample.kvo"));
    EXPECT_EQ(window->windowTitle(), QStringLiteral("sample.kvo"));
    window->resize(200, 150);
    window->show();
    ASSERT_EQ(window->Start(doc_.d, settings(320, 240)), 0);
    Ogl2Rt2Display* view = window->result_view();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->tiles().columns, 1);
    EXPECT_EQ(view->tiles().rows, 1);

    // Each painted notice arms the timer, whose refresh brings the next
    // progress message, whose upload paints again.
    ASSERT_TRUE(wait_until([&] { return window->progress_count() >= 3; }));
    EXPECT_GT(view->paint_count(), 0);
    // A 320 x 240 image in a smaller window starts fitted.
    const Rt2ViewState& s = view->view_state();
    EXPECT_LT(s.zoom, 1.0);
    EXPECT_DOUBLE_EQ(s.zoom, rt2_fit_zoom(s));

    // The board is on screen before the sky: the picture is not uniform.
    const QImage shot = view->screen()->grabWindow(view->winId()).toImage();
    ASSERT_FALSE(shot.isNull());
    int lo = 255, hi = 0;
    for (int y = shot.height() / 4; y < 3 * shot.height() / 4; ++y)
        for (int x = shot.width() / 4; x < 3 * shot.width() / 4; ++x) {
            const int r = shot.pixelColor(x, y).red();
            lo = std::min(lo, r);
            hi = std::max(hi, r);
        }
    EXPECT_GT(hi - lo, 60);

    // Progress of another image is ignored.
    RtImage* other = rt_image_create(2, 2);
    const int before = window->progress_count();
    EXPECT_EQ(platform_send_message(static_cast<QObject*>(window.get()), kRtProgressMessage,
                                    reinterpret_cast<uintptr_t>(other), 0),
              -1);
    EXPECT_EQ(window->progress_count(), before);
    rt_image_release(other);

    // Closing while the job runs leaves nothing behind.
    window.reset();
    QApplication::processEvents();
}

TEST_F(RaytracerDisplayTest, UploadNeverReadsPastASmallerImage) {
    auto window = std::make_unique<RaytracerDisplay>(QStringLiteral("t"));
    window->show();
    ASSERT_EQ(window->Start(doc_.d, settings(64, 64)), 0);
    // An image smaller than the view's: only its own pixels are read.
    RtImage* small = rt_image_create(8, 4);
    EXPECT_EQ(window->result_view()->UploadImageTiles(small->pixels, small->width, small->height),
              0);
    rt_image_release(small);
    EXPECT_EQ(window->result_view()->UploadImageTiles(nullptr, 8, 4), -1);
}

}  // namespace
