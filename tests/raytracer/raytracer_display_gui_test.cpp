#include "platform/gl_headers.h"

#include "raytracer/raytracer_display.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QPixmap>
#include <QScreen>

#include <gtest/gtest.h>

#include <memory>

#include "ogl2/shared_context.h"
#include "views/rt2_display.h"

namespace {

template <class F>
bool wait_until(F done, int ms = 60000) {
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < ms) QApplication::processEvents(QEventLoop::AllEvents, 10);
    return done();
}

RtSettings settings(int w, int h) {
    RtSettings s{};
    s.width = w;
    s.height = h;
    return s;
}

class RaytracerDisplayTest : public testing::Test {
protected:
    void SetUp() override { ASSERT_GE(CreateDummyContext(), 0); }
    void TearDown() override {
        QApplication::processEvents();
        ogl2_destroy_dummy_context();
    }
};

TEST_F(RaytracerDisplayTest, RefinementsFollowThePaintsAndReachTheView) {
    auto window = std::make_unique<RaytracerDisplay>(QStringLiteral("sample.kvo"));
    EXPECT_EQ(window->windowTitle(), QStringLiteral("sample.kvo"));
    window->resize(200, 150);
    window->show();
    ASSERT_EQ(window->Start(nullptr, settings(320, 240)), 0);
    Ogl2Rt2Display* view = window->result_view();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->tiles().columns, 1);
    EXPECT_EQ(view->tiles().rows, 1);

    // Each painted notice arms the timer, whose refresh brings the next
    // progress message, whose upload paints again.
    ASSERT_TRUE(wait_until([&] { return window->progress_count() >= 3; }));
    EXPECT_GE(window->image()->samples_per_pixel, 3);
    EXPECT_GT(view->paint_count(), 0);
    // A 320 x 240 image in a smaller window starts fitted.
    const Rt2ViewState& s = view->view_state();
    EXPECT_LT(s.zoom, 1.0);
    EXPECT_DOUBLE_EQ(s.zoom, rt2_fit_zoom(s));

    // The gradient is on screen: red grows to the right, green upwards.
    const QImage shot = view->screen()->grabWindow(view->winId()).toImage();
    ASSERT_FALSE(shot.isNull());
    const int w = shot.width(), h = shot.height();
    const QColor left = shot.pixelColor(w / 4, h / 2), right = shot.pixelColor(3 * w / 4, h / 2);
    const QColor top = shot.pixelColor(w / 2, h / 4), bottom = shot.pixelColor(w / 2, 3 * h / 4);
    EXPECT_GT(right.red(), left.red() + 60);
    EXPECT_GT(top.green(), bottom.green() + 60);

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
    ASSERT_EQ(window->Start(nullptr, settings(64, 64)), 0);
    // An image smaller than the view's: only its own pixels are read.
    RtImage* small = rt_image_create(8, 4);
    EXPECT_EQ(window->result_view()->UploadImageTiles(small->pixels, small->width, small->height),
              0);
    rt_image_release(small);
    EXPECT_EQ(window->result_view()->UploadImageTiles(nullptr, 8, 4), -1);
}

}  // namespace
