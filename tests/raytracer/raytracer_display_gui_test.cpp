/*
 * Exercises the window that shows a running ray-trace job, with the event loop pumped by hand
 * until progress arrives. The base fixture makes a dummy GL context, puts one board in a document
 * and limits the job to two workers; the window's Start launches the job and each progress message
 * updates the result view. The first tests check that view's tiles, fit zoom, picture and upload
 * bounds. TraceWindowTest then drives the buttons, selector, value edit and slider with scripted
 * message boxes and file dialogs. Its window deletes itself on close, which the tests see as its
 * QPointer turning null.
 */
#include "platform/gl_headers.h"

#include "raytracer/raytracer_display.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QSlider>
#include <QImage>
#include <QPixmap>
#include <QScreen>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <regex>
#include <string>

#include "tests/support/test_env.h"

#include "foundation/image_file.h"
#include "ogl2/materials.h"
#include "platform/file_dialog.h"
#include "platform/message_box.h"
#include "ogl2/shared_context.h"
#include "ogl2/view_transform.h"
#include "raytracer/rt_job.h"
#include "tests/support/test_document.h"
#include "tools/make_sample/kitchen_model.h"
#include "views/rt2_display.h"

namespace KV_FILE_ID {
using namespace kvtest;

// Polls done while pumping events in 10 ms slices for up to ms milliseconds (60 s by default). It
// returns done() evaluated once more, so a condition met in the last slice still counts.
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
    // A timeout returns false here, which callers wrap in ASSERT_TRUE or EXPECT_TRUE.
    return done();
}

// A board seen from the front right and above, before a sky.
RtSettings settings(int w, int h) {
    // Settings for a w x h perspective job aimed at the board added in SetUp.
    RtSettings s{};
    s.width = w;
    s.height = h;
    s.view = ogl2_view_transform_default();
    // The window's height follows the image's aspect: 320 x 240 gives a half height of 0.4 * 240 /
    // 320 = 0.3.
    const double half_w = 0.4, half_h = half_w * h / w;
    ogl2_camera_set_window(&s.view, kViewPerspective, -half_w, half_w, -half_h, half_h, 1, 10000);
    // The target is half of the 100, 50 and 20 sizes passed to add_board, with the eye raised in
    // front and to the right of it.
    const Point3 eye{260, -260, 220}, target{50, 25, 10};
    ogl2_camera_set_look_at(&s.view, &eye, &target);
    // Sky colours for the zenith and nadir.
    s.zenith[0] = 0.3f, s.zenith[1] = 0.5f, s.zenith[2] = 0.9f;
    s.nadir[0] = s.nadir[1] = s.nadir[2] = 0.2f;
    return s;
}

class RaytracerDisplayTest : public testing::Test {
protected:
    void SetUp() override {
        // The GL context must exist before any window uploads its picture.
        ASSERT_GE(CreateDummyContext(), 0);
        kitchen::add_board(doc_.d, 0, 0, 0, 100, 50, 20, kitchen::kCarcassPen);
        RtJobTestHooks hooks;
        hooks.processors = 2;
        hooks.keep_priority = 1;
        // Each trace in this file runs on two workers at the caller's priority; TearDown restores
        // the default hooks.
        rt_job_set_test_hooks(hooks);
    }
    void TearDown() override {
        // Pending events, including deferred deletes of closed windows, are handled before the GL
        // context is destroyed.
        QApplication::processEvents();
        ogl2_destroy_dummy_context();
        rt_job_set_test_hooks(RtJobTestHooks{});
        // Unwatches the document's materials; this runs before the doc_ member itself is destroyed
        // after TearDown.
        ogl2_materials_unwatch(doc_.d);
    }
    StartedDocument doc_;
};

TEST_F(RaytracerDisplayTest, RefinementsFollowThePaintsAndReachTheView) {
    // The window is owned here, so resetting the pointer below closes it while the job still runs.
    auto window = std::make_unique<RaytracerDisplay>(QStringLiteral("sample.kvo"));
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Raytracing image..."));
    window->resize(200, 150);
    window->show();
    // Start returns 0 when the job is launched; a 320 x 240 image fits into one tile of the result
    // view.
    ASSERT_EQ(window->Start(doc_.d, settings(320, 240)), 0);
    Ogl2Rt2Display* view = window->result_view();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->tiles().columns, 1);
    EXPECT_EQ(view->tiles().rows, 1);

    // Each painted notice arms the timer, whose refresh brings the next
    // progress message, whose upload paints again.
    ASSERT_TRUE(wait_until([&] { return window->progress_count() >= 3; }));
    // By the third progress message the view has painted at least once.
    EXPECT_GT(view->paint_count(), 0);
    // A 320 x 240 image in a smaller window starts fitted.
    const Rt2ViewState& s = view->view_state();
    // 200 x 150 is smaller than 320 x 240, so the starting zoom is below 1 and equals the fit
    // zoom.
    EXPECT_LT(s.zoom, 1.0);
    EXPECT_DOUBLE_EQ(s.zoom, rt2_fit_zoom(s));

    // The board is on screen before the sky: the picture is not uniform.
    const QImage shot = view->screen()->grabWindow(view->winId()).toImage();
    ASSERT_FALSE(shot.isNull());
    int lo = 255, hi = 0;
    // Scans the middle half of the grabbed window; a red channel range above 60 means more than
    // one uniform colour is shown.
    for (int y = shot.height() / 4; y < 3 * shot.height() / 4; ++y)
        for (int x = shot.width() / 4; x < 3 * shot.width() / 4; ++x) {
            const int r = shot.pixelColor(x, y).red();
            lo = std::min(lo, r);
            hi = std::max(hi, r);
        }
    EXPECT_GT(hi - lo, 60);

    // Progress of another image is ignored.
    RtImage* other = rt_image_create(2, 2);
    // A message naming an image that is not the window's is answered with -1 and is not counted as
    // progress.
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
    // A 64 x 64 job gives the view a 64 x 64 image.
    ASSERT_EQ(window->Start(doc_.d, settings(64, 64)), 0);
    // An image smaller than the view's: only its own pixels are read.
    RtImage* small = rt_image_create(8, 4);
    // Uploading an 8 x 4 image into the 64 x 64 view succeeds and reads only the 8 x 4 pixels
    // given.
    EXPECT_EQ(window->result_view()->UploadImageTiles(small->pixels, small->width, small->height),
              0);
    rt_image_release(small);
    // A null pixel pointer is refused with -1.
    EXPECT_EQ(window->result_view()->UploadImageTiles(nullptr, 8, 4), -1);
}

// ---- the window's controls ------------------------------------------------------------

constexpr float kE = 2.7182817f, kInvE = 0.36787945f;

// Adds scripted dialogs and a running trace window to the base fixture. window_ is a QPointer, so
// after a close deletes the window it reads as null.
class TraceWindowTest : public RaytracerDisplayTest {
protected:
    void SetUp() override {
        RaytracerDisplayTest::SetUp();
        // Scripted boxes and dialogs return queued answers instead of waiting for the user.
        platform_message_box_set_scripted(true);
        platform_file_dialog_set_scripted(true);
        dir_ = kv_test_fresh_dir("trace_window");
        window_ = new RaytracerDisplay(QStringLiteral("kitchen"));
        // Closing deletes the window, so Finish and Cancel tests can wait for window_ to turn
        // null.
        window_->setAttribute(Qt::WA_DeleteOnClose);
        ASSERT_EQ(window_->Start(doc_.d, settings(64, 48)), 0);
        window_->show();
        // Waits for the first progress so that the status label and the image already exist.
        ASSERT_TRUE(wait_until([&] { return window_->progress_count() >= 1; }));
    }
    void TearDown() override {
        // Deleting a null pointer does nothing, so a window that has already closed is not deleted
        // twice.
        delete window_.data();
        platform_file_dialog_set_scripted(false);
        platform_message_box_set_scripted(false);
        RaytracerDisplayTest::TearDown();
    }
    // Waits for the refresh in flight to come back.
    bool settle() {
        // Also true once the window is gone, so tests that close it can still settle.
        return wait_until([&] { return !window_ || !window_->refresh_pending(); });
    }
    // The window's own picture arriving, as the job would post it.
    void progress() {
        // Sends the window's own image pointer, which it accepts, unlike the foreign image in the
        // first test.
        platform_send_message(static_cast<QObject*>(window_.data()), kRtProgressMessage,
                              reinterpret_cast<uintptr_t>(window_->image()), 0);
    }
    std::string file(const char* name) const { return dir_ + "/" + name; }

    QPointer<RaytracerDisplay> window_;
    std::string dir_;
};

TEST_F(TraceWindowTest, StartsWithItsTextsAndTheStatus) {
    EXPECT_EQ(window_->finish_button()->text(), "Finished");
    EXPECT_EQ(window_->pause_button()->text(), "Pause");
    EXPECT_EQ(window_->cancel_button()->text(), "Cancel");
    // The selector has four adjustments, with Gamma at index 1. The slider and value edit are
    // hidden at first, and the slider starts at its midpoint of 100.
    EXPECT_EQ(window_->selector()->count(), 4);
    EXPECT_EQ(window_->selector()->itemText(1), "Gamma");
    EXPECT_FALSE(window_->slider()->isVisible());
    EXPECT_FALSE(window_->value_edit()->isVisible());
    EXPECT_EQ(window_->slider()->value(), 100);
    EXPECT_EQ(window_->contextMenuPolicy(), Qt::NoContextMenu);
    EXPECT_GE(window_->minimumWidth(), 1);
    // After the first progress the status reads like "12 samples per pixel in 3.4 seconds".
    EXPECT_TRUE(std::regex_match(window_->status_label()->text().toStdString(),
                                 std::regex("[0-9]+ samples per pixel in [0-9]+\\.[0-9] seconds")))
        << window_->status_label()->text().toStdString();
}

TEST_F(TraceWindowTest, PauseHoldsTheRefreshesUntilResume) {
    // Pausing changes the button to Resume and adds "(paused)" to the title.
    window_->pause_button()->click();
    EXPECT_TRUE(window_->paused());
    EXPECT_EQ(window_->pause_button()->text(), "Resume");
    EXPECT_EQ(window_->windowTitle(), "Raytracing image (paused)");
    // A refresh already asked for may still come back, so the count is taken once it has.
    ASSERT_TRUE(settle());
    const int asked = window_->refresh_requests();
    wait_until([] { return false; }, 700);  // more than three timer periods
    EXPECT_EQ(window_->refresh_requests(), asked);
    EXPECT_FALSE(window_->refresh_pending());

    // Resuming restores the texts, and progress counting starts again.
    window_->pause_button()->click();
    EXPECT_FALSE(window_->paused());
    EXPECT_EQ(window_->pause_button()->text(), "Pause");
    EXPECT_EQ(window_->windowTitle(), "Raytracing image...");
    const int shown = window_->progress_count();
    EXPECT_TRUE(wait_until([&] { return window_->progress_count() > shown; }));
}

// Gamma is kept within [1/e, e], and the other adjustments within [-1, 1]. For example, a typed 3
// becomes e, 0.1 becomes 1/e and -7 becomes -1. Spaces around a number are accepted.
TEST_F(TraceWindowTest, TypedAdjustmentsAreClamped) {
    struct Case {
        int adjustment;
        const char* typed;
        float kept;
    };
    const Case cases[] = {
        {RaytracerDisplay::kGamma, "2.7182817", kE},
        {RaytracerDisplay::kGamma, "3", kE},
        {RaytracerDisplay::kGamma, "0.1", kInvE},
        {RaytracerDisplay::kGamma, "1.5", 1.5f},
        {RaytracerDisplay::kBrightness, "1.5", 1.0f},
        {RaytracerDisplay::kContrast, " -0.25 ", -0.25f},
        {RaytracerDisplay::kSaturation, "-7", -1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        window_->selector()->setCurrentIndex(c.adjustment);
        window_->value_edit()->setText(c.typed);
        // Setting the text alone applies the value to the selected adjustment.
        EXPECT_EQ(window_->adjustment(c.adjustment), c.kept);
    }
    // Not one number, or too long: ignored.
    window_->selector()->setCurrentIndex(RaytracerDisplay::kBrightness);
    window_->value_edit()->setText("0.5");
    for (const QString& junk :
         {QString("0.3x"), QString("1,5"), QString(""), QString("0.2") + QString(260, ' ')}) {
        window_->value_edit()->setText(junk);
        EXPECT_EQ(window_->adjustment(RaytracerDisplay::kBrightness), 0.5f) << junk.toStdString();
    }
}

TEST_F(TraceWindowTest, TheSliderMapsOntoTheAdjustments) {
    window_->selector()->setCurrentIndex(RaytracerDisplay::kBrightness);
    // For brightness the slider maps linearly, (value - 100) / 100: 150 gives 0.5, shown with two
    // decimals, and 0 gives -1.
    window_->slider()->setValue(150);
    EXPECT_FLOAT_EQ(window_->adjustment(RaytracerDisplay::kBrightness), 0.5f);
    EXPECT_EQ(window_->value_edit()->text(), "0.50");
    window_->slider()->setValue(0);
    EXPECT_FLOAT_EQ(window_->adjustment(RaytracerDisplay::kBrightness), -1.0f);

    window_->selector()->setCurrentIndex(RaytracerDisplay::kGamma);
    // Each adjustment keeps its own value; gamma is still 1, so the slider reads 100.
    EXPECT_EQ(window_->slider()->value(), 100);  // gamma 1
    window_->slider()->setValue(150);
    // For gamma the slider maps to exp((value - 100) / 100): 150 gives e^0.5, and e and 1/e typed
    // in move it to 200 and 0.
    EXPECT_FLOAT_EQ(window_->adjustment(RaytracerDisplay::kGamma), std::exp(0.5f));
    window_->value_edit()->setText("2.7182817");
    EXPECT_EQ(window_->slider()->value(), 200);
    window_->value_edit()->setText("0.36787945");
    EXPECT_EQ(window_->slider()->value(), 0);
    // The selector shows the chosen value.
    window_->selector()->setCurrentIndex(RaytracerDisplay::kBrightness);
    // Going back to brightness shows the -1 set earlier, in both the edit and the slider.
    EXPECT_EQ(window_->value_edit()->text(), "-1.00");
    EXPECT_EQ(window_->slider()->value(), 0);
}

TEST_F(TraceWindowTest, AdjustmentsReachThePictureWithTheNextRefresh) {
    // While held, a progress message brings nothing new.
    window_->pause_button()->click();
    ASSERT_TRUE(settle());
    window_->selector()->setCurrentIndex(RaytracerDisplay::kGamma);
    window_->value_edit()->setText("2");
    int asked = window_->refresh_requests();
    progress();
    EXPECT_EQ(window_->refresh_requests(), asked);
    EXPECT_EQ(window_->image()->gamma, 1.0f);
    // Resumed, the next refresh carries it.
    window_->pause_button()->click();
    // Once resumed, the refresh that brings the next progress message carries gamma 2 into the
    // image.
    const int shown = window_->progress_count();
    ASSERT_TRUE(wait_until([&] { return window_->progress_count() > shown; }));
    EXPECT_EQ(window_->image()->gamma, 2.0f);

    // While running, it goes out right after the next progress message.
    ASSERT_TRUE(settle());
    // While running and with no refresh in flight, the next progress message asks for exactly one
    // refresh at once and the image takes 1.25 straight away.
    window_->value_edit()->setText("1.25");
    asked = window_->refresh_requests();
    progress();
    EXPECT_EQ(window_->refresh_requests(), asked + 1);
    EXPECT_TRUE(window_->refresh_pending());
    EXPECT_EQ(window_->image()->gamma, 1.25f);
}

TEST_F(TraceWindowTest, FinishWithoutAFileGoesOn) {
    // An empty answer means the dialog was dismissed without a file.
    platform_file_dialog_queue_answer("");
    window_->finish_button()->click();
    EXPECT_EQ(platform_file_dialog_last().title, "Save Image Files");
    // The dialog offers the name the window was created with.
    EXPECT_EQ(platform_file_dialog_last().initial_name, "kitchen");
    // With no file chosen, the trace keeps running and progress keeps arriving.
    EXPECT_FALSE(window_->paused());
    EXPECT_TRUE(window_->isVisible());
    const int shown = window_->progress_count();
    EXPECT_TRUE(wait_until([&] { return window_->progress_count() > shown; }));

    // Held before, it stays held.
    window_->pause_button()->click();
    platform_file_dialog_queue_answer("");
    window_->finish_button()->click();
    EXPECT_TRUE(window_->paused());
}

TEST_F(TraceWindowTest, FinishWritesThePictureOnceAndCloses) {
    // A chosen file is written, after which the window closes and deletes itself.
    const std::string out = file("trace.png");
    platform_file_dialog_queue_answer(out);
    window_->finish_button()->click();
    ASSERT_TRUE(wait_until([&] { return window_.isNull(); }));
    ImageInfo info;
    uint8_t* pixels = nullptr;
    ASSERT_EQ(img_read_file(out.c_str(), false, &info, &pixels), 0);
    // The written picture has the job's 64 x 48 size.
    EXPECT_EQ(info.width, 64);
    EXPECT_EQ(info.height, 48);
    img_free_pixels(pixels);
    // The dialog was shown only once.
    EXPECT_EQ(platform_file_dialog_shown_count(), 1);
    // The job ends with the window.
    EXPECT_TRUE(wait_until([] { return rt_job_live_count() == 0; }, 30000));
}

TEST_F(TraceWindowTest, AFailedWriteKeepsTheWindowAndItsPicture) {
    // The directory does not exist, so the write fails.
    platform_file_dialog_queue_answer(file("missing/trace.png"));
    window_->finish_button()->click();
    ASSERT_TRUE(wait_until([&] { return window_.isNull() || window_->isVisible(); }));
    ASSERT_FALSE(window_.isNull());
    // After a failed write the window stays open and paused with its image, and a message box
    // names the file.
    ASSERT_TRUE(settle());
    EXPECT_TRUE(window_->isVisible());
    EXPECT_TRUE(window_->paused());
    EXPECT_NE(window_->image(), nullptr);
    ASSERT_FALSE(platform_message_box_shown().empty());
    EXPECT_NE(platform_message_box_shown().back().text.find("missing/trace.png"),
              std::string::npos);
    // Another file then works.
    const std::string out = file("second.jpg");
    platform_file_dialog_queue_answer(out);
    window_->finish_button()->click();
    ASSERT_TRUE(wait_until([&] { return window_.isNull(); }));
    std::FILE* f = std::fopen(out.c_str(), "rb");
    EXPECT_NE(f, nullptr);
    if (f) std::fclose(f);
}

TEST_F(TraceWindowTest, CancelAsksWhetherToSaveFirst) {
    // Cancel: nothing happens.
    platform_message_box_queue_answer(IDCANCEL);
    window_->cancel_button()->click();
    ASSERT_FALSE(window_.isNull());
    EXPECT_TRUE(window_->isVisible());
    ASSERT_FALSE(platform_message_box_shown().empty());
    EXPECT_EQ(platform_message_box_shown().back().text,
              "The raytraced image has not been saved yet. Do you want to save it?");
    EXPECT_EQ(platform_file_dialog_shown_count(), 0);

    // Yes is Finish.
    const std::string out = file("yes.png");
    // Yes takes the Finish path: the queued file is written and the window closes.
    platform_message_box_queue_answer(IDYES);
    platform_file_dialog_queue_answer(out);
    window_->cancel_button()->click();
    ASSERT_TRUE(wait_until([&] { return window_.isNull(); }));
    std::FILE* f = std::fopen(out.c_str(), "rb");
    EXPECT_NE(f, nullptr);
    if (f) std::fclose(f);
}

TEST_F(TraceWindowTest, CancelWithNoClosesWithoutWriting) {
    // No closes the window without asking for a file.
    platform_message_box_queue_answer(IDNO);
    window_->cancel_button()->click();
    EXPECT_TRUE(wait_until([&] { return window_.isNull(); }));
    EXPECT_EQ(platform_file_dialog_shown_count(), 0);
}

TEST_F(TraceWindowTest, TheMouseButtonsFinishAndCancel) {
    // Sends a press at window point (2, 2) straight to the window, without a queued event.
    auto press = [this](Qt::MouseButton b) {
        QMouseEvent e(QEvent::MouseButtonPress, QPointF(2, 2), window_->mapToGlobal(QPointF(2, 2)),
                      b, b, Qt::NoModifier);
        QApplication::sendEvent(window_.data(), &e);
    };
    platform_file_dialog_queue_answer("");
    // The middle button acts like Finish: the file dialog opens, and its empty answer keeps the
    // window.
    press(Qt::MiddleButton);
    EXPECT_EQ(platform_file_dialog_shown_count(), 1);
    platform_message_box_queue_answer(IDNO);
    // The right button acts like Cancel, and the No answer closes the window.
    press(Qt::RightButton);
    EXPECT_TRUE(wait_until([&] { return window_.isNull(); }));
}

}  // namespace KV_FILE_ID
