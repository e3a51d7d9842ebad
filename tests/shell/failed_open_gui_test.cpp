// The started viewer asked to open files that cannot be opened: the message
// box says why, and the project that was open stays in the view and the
// title; started with such a file, the viewer shows its empty project and
// the message.
// A GUI test: the application object, its main frame and the 3D view.
#include <gtest/gtest.h>

#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QTest>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "shell/dovud_app.h"
#include "shell/main_frame.h"
#include "container_builder.h"
#include "model/document.h"
#include "platform/file_dialog.h"
#include "platform/message_box.h"
#include "platform/registry.h"
#include "projectfile/undo.h"
#include "test_env.h"
#include "views/proj_display.h"

namespace KV_FILE_ID {
using namespace kvtest;

using Bytes = std::vector<unsigned char>;

constexpr int kOpenDialog = 57601;

std::string sample_path() {
    return std::string(KV_SOURCE_DIR) + "/examples/sample.kvo";
}

// The sample cut after its first 40,000 bytes: its geometry is there, the
// sections after it are not.
std::string damaged_sample() {
    const Bytes sample = file_bytes(sample_path());
    EXPECT_GT(sample.size(), 40000u);
    const std::string path = kv_test_fresh_dir("failed_open_gui") + "/cut.kvo";
    put_file(path, Bytes(sample.begin(), sample.begin() + 40000));
    return path;
}

class FailedOpenGui : public testing::Test {
protected:
    void SetUp() override {
        platform_message_box_set_scripted(true);
        platform_file_dialog_set_scripted(true);
        platform_reg_write_string(RegHive::CurrentUser, "SOFTWARE\\Velmora", "LangID", "9");
        projfile_modified_flag(0);
    }
    void TearDown() override {
        if (app_) app_->ExitInstance();
        app_.reset();
        platform_file_dialog_set_scripted(false);
        projfile_modified_flag(0);
    }

    Ui2MainFrame* start(std::vector<std::string> args) {
        app_ = std::make_unique<CDovudApp>(std::move(args));
        EXPECT_TRUE(app_->InitInstance());
        return app_->main_window();
    }
    static std::string title(Ui2MainFrame* f) { return f->windowTitle().toStdString(); }

    // The 3D view as the screen shows it, once every pane is painted.
    static QImage view_on_screen(Ui2MainFrame* f) {
        Ogl2ProjDisplay* view = f->proj_display();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(view, 60000));
        EXPECT_TRUE(QTest::qWaitFor(
            [&] { return view->paint_count() > 0 && view->pending_mask() == 0; }, 60000));
        QTest::qWait(100);
        return view->screen()
            ->grabWindow(view->winId())
            .toImage()
            .convertToFormat(QImage::Format_RGB32);
    }

    std::unique_ptr<CDovudApp> app_;
};

// Pixels of two shots of one size that differ by more than a little.
int differing_pixels(const QImage& a, const QImage& b) {
    int n = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            if (std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) +
                    std::abs(qBlue(p) - qBlue(q)) >
                24)
                ++n;
        }
    return n;
}

TEST_F(FailedOpenGui, TheSampleStaysInTheViewAndTheTitle) {
    Ui2MainFrame* f = start({sample_path()});
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(title(f), "sample.kvo - KAVRO Viewer");
    const int parts = theDocument.parts.count;
    ASSERT_GT(parts, 0);
    const QImage before = view_on_screen(f);
    // The view shows the kitchen, not an empty background.
    ASSERT_GT(differing_pixels(before, QImage(before.size(), QImage::Format_RGB32)), 0);
    const QRgb corner = before.pixel(2, 2);
    int model = 0;
    for (int y = 0; y < before.height(); ++y)
        for (int x = 0; x < before.width(); ++x) model += before.pixel(x, y) != corner;
    ASSERT_GT(model, before.width() * before.height() / 50) << "the sample is not in the view";

    const std::string cut = damaged_sample();
    platform_message_box_clear_shown();
    platform_file_dialog_queue_answer(cut);
    f->OnCommand(kOpenDialog);

    ASSERT_EQ(platform_message_box_shown().size(), 1u);
    const std::string& text = platform_message_box_shown()[0].text;
    EXPECT_NE(text.find("\"" + cut + "\""), std::string::npos) << text;
    EXPECT_NE(text.find("the file is damaged (section "), std::string::npos) << text;
    EXPECT_EQ(platform_message_box_shown()[0].title, "KAVRO");
    EXPECT_EQ(title(f), "sample.kvo - KAVRO Viewer");
    EXPECT_EQ(theDocument.file_path, sample_path());
    EXPECT_EQ(theDocument.parts.count, parts);
    EXPECT_EQ(projfile_modified_flag(-1), 0);
    const QImage after = view_on_screen(f);
    ASSERT_EQ(after.size(), before.size());
    EXPECT_LT(differing_pixels(before, after), before.width() * before.height() / 200)
        << "the view changed";
}

// The start reads the project of its command line while it sets itself up:
// what it says of a damaged or missing file is what the open command says.
TEST_F(FailedOpenGui, StartedWithADamagedFileTheViewerSaysWhy) {
    const std::string cut = damaged_sample();
    const std::string missing = kv_test_fresh_dir("failed_open_gui_missing") + "/missing.kvo";
    const struct {
        std::string file;
        const char* reason;
    } cases[] = {
        {cut, "the file is damaged (section "},
        {missing, "the file does not exist"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        platform_message_box_clear_shown();
        Ui2MainFrame* f = start({c.file});
        ASSERT_NE(f, nullptr);
        ASSERT_EQ(platform_message_box_shown().size(), 1u);
        const std::string text = platform_message_box_shown()[0].text;
        EXPECT_NE(text.find("\"" + c.file + "\""), std::string::npos) << text;
        EXPECT_NE(text.find(c.reason), std::string::npos) << text;
        EXPECT_EQ(title(f), "NEW.kvo - KAVRO Viewer");
        EXPECT_EQ(theDocument.points.count, 0);

        platform_message_box_clear_shown();
        platform_file_dialog_queue_answer(c.file);
        f->OnCommand(kOpenDialog);
        ASSERT_EQ(platform_message_box_shown().size(), 1u);
        EXPECT_EQ(platform_message_box_shown()[0].text, text);
        app_->ExitInstance();
        app_.reset();
    }
}

}  // namespace KV_FILE_ID
