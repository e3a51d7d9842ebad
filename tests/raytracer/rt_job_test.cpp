// The ray-trace job on a one-board Document: the shared image, block size
// and worker count, the refresh protocol (samples per pixel in whole
// passes, pause, the caller's value), a golden picture from one seeded
// worker, starts that cannot trace, and stops that never hang, each under
// a watchdog.
#include "raytracer/rt_job.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QObject>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "foundation/image_file.h"
#include "model/lights.h"
#include "ogl2/materials.h"
#include "ogl2/view_transform.h"
#include "platform/window_message_qt.h"
#include "tests/support/test_document.h"
#include "tools/make_sample/kitchen_model.h"

namespace KV_FILE_ID {
using namespace kvtest;

// Fails the test program when the case has not finished after 10 s, so a
// hang shows at once instead of at the CI's limit.
class Watchdog {
public:
    explicit Watchdog(const char* what)
        : thread_([this, what] {
              std::unique_lock<std::mutex> g(lock_);
              if (!wake_.wait_for(g, std::chrono::seconds(10), [this] { return done_; })) {
                  std::fprintf(stderr, "watchdog: %s still runs after 10 s\n", what);
                  std::fflush(stderr);
                  std::_Exit(1);
              }
          }) {}
    ~Watchdog() {
        {
            std::lock_guard<std::mutex> g(lock_);
            done_ = true;
        }
        wake_.notify_all();
        thread_.join();
    }
    Watchdog(const Watchdog&) = delete;
    Watchdog& operator=(const Watchdog&) = delete;

private:
    std::mutex lock_;
    std::condition_variable wake_;
    bool done_ = false;
    std::thread thread_;
};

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
        while (got.size() < n && t.elapsed() < 120000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        return got.size() >= n;
    }
};

template <class F>
bool wait_until(F done, int ms = 8000) {
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return done();
}

// A board 100 x 50 x 20 floating 30 above the ground, one point light
// above it, seen from the front right and above.
class RtJobTest : public ::testing::Test {
protected:
    void SetUp() override {
        doc_lights_free(doc_.d);
        const int light = doc_light_add(doc_.d, 1);
        doc_light_set_position(doc_.d, light, 20, -40, 300);
        doc_light_set_colour(doc_.d, light, 1, 1, 1);
        kitchen::add_board(doc_.d, 0, 0, 30, 100, 50, 20, kitchen::kCarcassPen);
    }
    void TearDown() override {
        rt_job_set_test_hooks(RtJobTestHooks{});
        {
            Watchdog dog("the end of every job");
            EXPECT_TRUE(wait_until([] { return rt_job_live_count() == 0; }));
        }
        ogl2_materials_unwatch(doc_.d);
    }
    static RtSettings settings(int w, int h) {
        RtSettings s{};
        s.width = w;
        s.height = h;
        s.view = ogl2_view_transform_default();
        const double half_w = 0.4, half_h = half_w * h / w;
        ogl2_camera_set_window(&s.view, kViewPerspective, -half_w, half_w, -half_h, half_h, 1,
                               10000);
        const Point3 eye{260, -260, 220}, target{50, 25, 30};
        ogl2_camera_set_look_at(&s.view, &eye, &target);
        s.zenith[0] = 0.3f, s.zenith[1] = 0.5f, s.zenith[2] = 0.9f;
        s.nadir[0] = s.nadir[1] = s.nadir[2] = 0.2f;
        return s;
    }
    static void hooks(int processors, int block_limit = -1, int hold = 0) {
        RtJobTestHooks h;
        h.processors = processors;
        h.seeded = 1;
        h.seed = 20260101;
        h.block_limit = block_limit;
        h.hold_control = hold;
        h.keep_priority = 1;
        rt_job_set_test_hooks(h);
    }
    // Waits until the workers have fetched `blocks` blocks and all wait.
    static bool settled(const RtJobHandle& job, int blocks) {
        return wait_until([&] {
            const RtJobProbe p = rt_job_probe(&job);
            return p.blocks_fetched == blocks && p.idle_workers == p.started_workers;
        });
    }
    // The picture after `blocks` blocks of one seeded worker.
    std::vector<uint8_t> picture(const RtSettings& s, int blocks) {
        hooks(1, blocks);
        ProgressSink sink;
        RtJobHandle job{};
        RtImage* img = nullptr;
        EXPECT_EQ(rt_start_job(doc_.d, &job, &img, &s), 0);
        if (!img) return {};
        EXPECT_TRUE(settled(job, blocks));
        EXPECT_NE(rt_request_refresh(&job, &sink, 0), 0);
        EXPECT_TRUE(sink.wait_for(1));
        std::vector<uint8_t> px(img->pixels, img->pixels + size_t(img->width) * img->height * 4);
        rt_stop_job(&job);
        rt_image_release(img);
        return px;
    }

    StartedDocument doc_;
};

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

TEST(RtJobBlocks, BlockSizeIsMoreThan16384SamplesInWholeRows) {
    const struct {
        int width, size;
    } cases[] = {{100, 16400}, {1, 16385}, {10, 16390}, {16384, 32768}, {20000, 20000}};
    for (const auto& c : cases) EXPECT_EQ(rt_block_size(c.width), c.size) << c.width;
}

TEST_F(RtJobTest, OneWorkerPerProcessorWithEightSlotsEach) {
    Watchdog dog("worker counts");
    const struct { int processors, threads; } cases[] = {{1, 1}, {3, 3}, {100, 64}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.processors);
        hooks(c.processors, 1);  // one block in all keeps the workers idle
        RtJobHandle job{};
        RtImage* img = nullptr;
        const RtSettings s = settings(16, 12);
        ASSERT_EQ(rt_start_job(doc_.d, &job, &img, &s), 0);
        const RtJobProbe p = rt_job_probe(&job);
        EXPECT_EQ(p.threads, c.threads);
        EXPECT_EQ(p.started_workers, c.threads);
        EXPECT_EQ(p.slot_count, 8 * c.threads);
        rt_stop_job(&job);
        rt_image_release(img);
    }
}

// Samples per pixel count whole passes over the film and its margin of two
// pixels: a 10 x 10 image has 14 x 14 samples a pass, so one block of
// 16,390 samples is 83 of them.
TEST_F(RtJobTest, SamplesPerPixelCountWholePassesOfTheEnlargedFilm) {
    Watchdog dog("one block");
    hooks(1, 1);
    ProgressSink sink;
    RtJobHandle job{};
    RtImage* img = nullptr;
    const RtSettings s = settings(10, 10);
    ASSERT_EQ(rt_start_job(doc_.d, &job, &img, &s), 0);
    ASSERT_TRUE(settled(job, 1));
    ASSERT_NE(rt_request_refresh(&job, &sink, 0), 0);
    ASSERT_TRUE(sink.wait_for(1));
    EXPECT_EQ(img->samples_per_pixel, 83);
    EXPECT_GE(img->elapsed_seconds, 0.0);
    rt_stop_job(&job);
    rt_image_release(img);
}

TEST_F(RtJobTest, RefreshesCarryTheImageAndValueAndStandStillWhilePaused) {
    Watchdog dog("pause and refresh");
    hooks(2);
    ProgressSink sink;
    RtJobHandle job{};
    RtImage* img = nullptr;
    const RtSettings s = settings(32, 24);
    ASSERT_EQ(rt_start_job(doc_.d, &job, &img, &s), 0);
    EXPECT_EQ(img->refs.load(), 2);
    ASSERT_TRUE(wait_until([&] { return rt_job_probe(&job).blocks_fetched >= 2; }));

    rt_pause_job(&job);
    ASSERT_TRUE(wait_until([&] {
        const RtJobProbe p = rt_job_probe(&job);
        return p.idle_workers == p.started_workers;
    }));
    ASSERT_NE(rt_request_refresh(&job, &sink, 7), 0);
    ASSERT_TRUE(sink.wait_for(1));
    const int spp = img->samples_per_pixel;
    EXPECT_GE(spp, 1);
    const std::vector<uint8_t> first(img->pixels, img->pixels + 32 * 24 * 4);
    ASSERT_NE(rt_request_refresh(&job, &sink, 8), 0);
    ASSERT_TRUE(sink.wait_for(2));
    EXPECT_EQ(img->samples_per_pixel, spp);
    EXPECT_TRUE(first == std::vector<uint8_t>(img->pixels, img->pixels + 32 * 24 * 4));

    // Resumed, the picture grows again.
    rt_resume_job(&job);
    int value = 9;
    ASSERT_NE(rt_request_refresh(&job, &sink, value++), 0);
    ASSERT_TRUE(wait_until([&] {
        // One refresh in flight; the image is read once it is answered.
        if (sink.got.size() != static_cast<size_t>(value - 7)) return false;
        if (img->samples_per_pixel > spp) return true;
        rt_request_refresh(&job, &sink, value++);
        return false;
    }));
    for (size_t i = 0; i < sink.got.size(); ++i) {
        EXPECT_EQ(sink.got[i].image, reinterpret_cast<uintptr_t>(img));
        EXPECT_EQ(sink.got[i].value, static_cast<intptr_t>(7 + i));
    }
    // A refresh asked for just before the stop is still answered.
    const size_t before = sink.got.size();
    ASSERT_NE(rt_request_refresh(&job, &sink, 99), 0);
    rt_stop_job(&job);
    EXPECT_EQ(job.thread, nullptr);
    EXPECT_EQ(job.port, nullptr);
    EXPECT_EQ(rt_request_refresh(&job, &sink, 5), 0);
    ASSERT_TRUE(sink.wait_for(before + 1));
    EXPECT_EQ(sink.got.back().value, 99);
    ASSERT_TRUE(wait_until([] { return rt_job_live_count() == 0; }));
    // The job dropped its reference; the caller's is the last.
    EXPECT_EQ(img->refs.load(), 1);
    rt_image_release(img);
}

// One seeded worker and a block limit make the picture a function of the
// scene alone. To write the golden picture anew after an intended change
// of the renderer, run this test with KV_REGENERATE_GOLDEN=1 and commit
// tests/raytracer/data/rt_job_golden.png.
TEST_F(RtJobTest, GoldenPictureOfABoardOverTheGround) {
    Watchdog dog("golden picture");
    RtSettings s = settings(64, 48);
    s.ground_plane_on = 1;
    s.ambient_occlusion_on = 1;
    s.ambient_occlusion_distance = 40;
    s.ambient[0] = s.ambient[1] = s.ambient[2] = 0.15f;
    s.linear_colour_on = 1;
    const std::vector<uint8_t> a = picture(s, 2);
    const std::vector<uint8_t> b = picture(s, 2);
    ASSERT_EQ(a.size(), size_t(64 * 48 * 4));
    EXPECT_TRUE(a == b) << "two runs differ";

    const std::string path = std::string(KV_SOURCE_DIR) + "/tests/raytracer/data/rt_job_golden.png";
    ImageInfo info;
    info.width = 64;
    info.height = 48;
    if (std::getenv("KV_REGENERATE_GOLDEN")) {
        ASSERT_EQ(img_write_png(path.c_str(), info, a.data(), true), 0);
    }
    uint8_t* golden = nullptr;
    ImageInfo read;
    ASSERT_EQ(img_read_png(path.c_str(), &read, &golden), 0) << path;
    ASSERT_EQ(read.width, 64);
    ASSERT_EQ(read.height, 48);
    int worst = 0;
    for (size_t i = 0; i < a.size(); ++i) worst = std::max(worst, std::abs(a[i] - golden[i]));
    img_free_pixels(golden);
    EXPECT_LE(worst, 2);
    // Not a flat picture: the board, its shadow and the sky differ.
    int lo = 255, hi = 0;
    for (size_t i = 0; i < a.size(); i += 4) {
        lo = std::min<int>(lo, a[i + 1]);
        hi = std::max<int>(hi, a[i + 1]);
    }
    EXPECT_GT(hi - lo, 60);
}

TEST_F(RtJobTest, AnEmptyViewCannotBeTraced) {
    StartedDocument empty;
    const RtSettings s = settings(16, 12);
    RtJobHandle job{reinterpret_cast<RtJob*>(8), reinterpret_cast<RtJob*>(8)};
    RtImage* img = reinterpret_cast<RtImage*>(8);
    EXPECT_EQ(rt_start_job(empty.d, &job, &img, &s), -1);
    EXPECT_EQ(img, nullptr);
    EXPECT_EQ(job.thread, nullptr);
    EXPECT_EQ(job.port, nullptr);
    img = reinterpret_cast<RtImage*>(8);
    EXPECT_EQ(rt_start_job(nullptr, &job, &img, &s), -1);
    EXPECT_EQ(img, nullptr);
    ogl2_materials_unwatch(empty.d);
}

// A film or camera that cannot be set up fails the start at once, with
// nothing left behind, instead of a job that never answers.
TEST_F(RtJobTest, AStartThatCannotSetUpItsCameraFails) {
    RtSettings s = settings(16, 12);
    s.view.x1 = s.view.x0;  // an empty window
    RtJobHandle job{};
    RtImage* img = nullptr;
    EXPECT_EQ(rt_start_job(doc_.d, &job, &img, &s), -1);
    EXPECT_EQ(img, nullptr);
    EXPECT_EQ(job.port, nullptr);
    s = settings(16, 12);
    s.width = 0;
    EXPECT_EQ(rt_start_job(doc_.d, &job, &img, &s), -1);
}

TEST_F(RtJobTest, TheCallerMayLetGoOfTheImageFirst) {
    Watchdog dog("image released first");
    hooks(1);
    ProgressSink sink;
    RtJobHandle job{};
    RtImage* img = nullptr;
    const RtSettings s = settings(8, 8);
    ASSERT_EQ(rt_start_job(doc_.d, &job, &img, &s), 0);
    rt_image_release(img);
    ASSERT_NE(rt_request_refresh(&job, &sink, 0), 0);
    ASSERT_TRUE(sink.wait_for(1));
    rt_stop_job(&job);
}

// ---- stops that never hang ------------------------------------------------------------

TEST_F(RtJobTest, HundredStartsAndStops) {
    for (int processors : {1, 0}) {  // one worker, then one per processor
        SCOPED_TRACE(processors);
        Watchdog dog("100 start/stop cycles");
        RtJobTestHooks h;
        h.processors = processors;
        // One worker is stopped while it traces; with one per processor
        // they all wait for a block that never comes, so that the cycles
        // do not load the machine.
        h.block_limit = processors == 0 ? 0 : -1;
        h.keep_priority = 1;
        rt_job_set_test_hooks(h);
        const RtSettings s = settings(8, 6);
        for (int i = 0; i < 100; ++i) {
            RtJobHandle job{};
            RtImage* img = nullptr;
            ASSERT_EQ(rt_start_job(doc_.d, &job, &img, &s), 0);
            rt_stop_job(&job);
            rt_image_release(img);
        }
        EXPECT_TRUE(wait_until([] { return rt_job_live_count() == 0; }));
    }
}

TEST_F(RtJobTest, StopWhilePaused) {
    Watchdog dog("stop while paused");
    hooks(2);
    RtJobHandle job{};
    RtImage* img = nullptr;
    const RtSettings s = settings(16, 12);
    ASSERT_EQ(rt_start_job(doc_.d, &job, &img, &s), 0);
    rt_pause_job(&job);
    ASSERT_TRUE(wait_until([&] {
        const RtJobProbe p = rt_job_probe(&job);
        return p.idle_workers == p.started_workers;
    }));
    rt_stop_job(&job);
    rt_image_release(img);
    EXPECT_TRUE(wait_until([] { return rt_job_live_count() == 0; }));
}

// The stop is the first packet, but the control thread reads nothing until
// the worker has taken every slot and waits for another: the shutdown must
// wake it there, and the eight blocks behind the stop are freed unread.
TEST_F(RtJobTest, StopWithEverySlotTaken) {
    Watchdog dog("stop with every slot taken");
    hooks(1, -1, 1);
    RtJobHandle job{};
    RtImage* img = nullptr;
    const RtSettings s = settings(8, 6);
    ASSERT_EQ(rt_start_job(doc_.d, &job, &img, &s), 0);
    rt_stop_job(&job);
    rt_image_release(img);
    EXPECT_TRUE(wait_until([] { return rt_job_live_count() == 0; }));
}

TEST(RtJobStop, SafeOnAZeroedHandle) {
    Watchdog dog("stop on a zeroed handle");
    RtJobHandle job{};
    rt_stop_job(&job);
    rt_stop_job(nullptr);
    rt_pause_job(&job);
    rt_resume_job(&job);
    EXPECT_EQ(rt_request_refresh(&job, nullptr, 0), 0);
    EXPECT_EQ(job.port, nullptr);
}

}  // namespace KV_FILE_ID
