#include "raytracer/rt_job.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QObject>

#include <gtest/gtest.h>

#include <vector>

#include "platform/window_message_qt.h"

namespace {

// Collects the progress messages posted to it.
class ProgressSink : public QObject {
public:
    struct Got {
        uintptr_t image;
        intptr_t value;
    };
    std::vector<Got> got;

    bool event(QEvent* e) override {
        if (e->type() == PlatformMessageEvent::event_type()) {
            auto* m = static_cast<PlatformMessageEvent*>(e);
            if (m->message == kRtProgressMessage) got.push_back({m->wparam, m->lparam});
            return true;
        }
        return QObject::event(e);
    }
    bool wait_for(size_t n) {
        QElapsedTimer t;
        t.start();
        while (got.size() < n && t.elapsed() < 5000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        return got.size() >= n;
    }
};

RtSettings settings(int w, int h) {
    RtSettings s{};
    s.width = w;
    s.height = h;
    return s;
}

TEST(RtImage, NewImageHasDefaultsAndClearedPixels) {
    RtImage* img = rt_image_create(3, 2);
    ASSERT_NE(img, nullptr);
    EXPECT_EQ(img->width, 3);
    EXPECT_EQ(img->height, 2);
    EXPECT_EQ(img->brightness, 0.0f);
    EXPECT_EQ(img->gamma, 1.0f);
    EXPECT_EQ(img->contrast, 0.0f);
    EXPECT_EQ(img->saturation, 0.0f);
    EXPECT_EQ(img->samples_per_pixel, 0);
    EXPECT_EQ(img->refs.load(), 1);
    for (int i = 0; i < 3 * 2 * 4; ++i) EXPECT_EQ(img->pixels[i], 0);
    rt_image_release(img);
    EXPECT_EQ(rt_image_create(0, 5), nullptr);
    EXPECT_EQ(rt_image_create(5, -1), nullptr);
    rt_image_release(nullptr);
}

TEST(RtImage, LastReleaseFreesWhicheverSideDropsLast) {
    RtImage* img = rt_image_create(4, 4);
    rt_image_addref(img);  // the job's and the caller's
    rt_image_release(img);
    EXPECT_EQ(img->refs.load(), 1);
    img->pixels[0] = 7;  // still alive: AddressSanitizer would object otherwise
    rt_image_release(img);
}

TEST(RtJob, EachRefreshPostsTheSameImageWithOneMoreSample) {
    ProgressSink sink;
    RtJobHandle job{};
    RtImage* img = nullptr;
    const RtSettings s = settings(16, 8);
    ASSERT_EQ(rt_start_job(nullptr, &job, &img, &s), 0);
    ASSERT_NE(img, nullptr);
    EXPECT_EQ(img->refs.load(), 2);

    ASSERT_NE(rt_request_refresh(&job, &sink, 3), 0);
    ASSERT_TRUE(sink.wait_for(1));
    EXPECT_EQ(sink.got[0].image, reinterpret_cast<uintptr_t>(img));
    EXPECT_EQ(sink.got[0].value, 3);
    EXPECT_EQ(img->samples_per_pixel, 1);
    EXPECT_GE(img->elapsed_seconds, 0.0);
    // The gradient: red grows to the right, green upwards (row 0 at the bottom).
    const uint8_t* last = img->pixels + ((7 * 16) + 15) * 4;
    EXPECT_EQ(img->pixels[2], 0);
    EXPECT_EQ(img->pixels[1], 0);
    EXPECT_EQ(last[2], 255);
    EXPECT_EQ(last[1], 255);
    EXPECT_EQ(last[3], 255);

    ASSERT_NE(rt_request_refresh(&job, &sink, 4), 0);
    ASSERT_TRUE(sink.wait_for(2));
    EXPECT_EQ(sink.got[1].image, sink.got[0].image);
    EXPECT_EQ(img->samples_per_pixel, 2);

    rt_stop_job(&job);
    EXPECT_EQ(job.thread, nullptr);
    EXPECT_EQ(job.port, nullptr);
    EXPECT_EQ(rt_request_refresh(&job, &sink, 5), 0);
    // The job dropped its reference; the caller's is the last.
    EXPECT_EQ(img->refs.load(), 1);
    rt_image_release(img);
}

TEST(RtJob, FailedStartLeavesNothingAndStopIsSafeOnAZeroedHandle) {
    RtJobHandle job{};
    RtImage* img = reinterpret_cast<RtImage*>(1);
    const RtSettings s = settings(0, 10);
    EXPECT_EQ(rt_start_job(nullptr, &job, &img, &s), -1);
    EXPECT_EQ(img, nullptr);
    EXPECT_EQ(job.thread, nullptr);
    EXPECT_EQ(job.port, nullptr);
    rt_stop_job(&job);
    rt_stop_job(nullptr);
}

TEST(RtJob, ReleasingTheImageBeforeTheJobEndsKeepsItForTheJob) {
    ProgressSink sink;
    RtJobHandle job{};
    RtImage* img = nullptr;
    const RtSettings s = settings(8, 8);
    ASSERT_EQ(rt_start_job(nullptr, &job, &img, &s), 0);
    rt_image_release(img);  // the caller lets go first
    ASSERT_NE(rt_request_refresh(&job, &sink, 0), 0);
    ASSERT_TRUE(sink.wait_for(1));
    rt_stop_job(&job);
}

}  // namespace
