// The program started with the sample kitchen: "Save view" of the 3D
// view's menu asks for the file, then for the picture in the export dialog,
// and writes the view at that size in the file's format.
#include "platform/gl_headers.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTest>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <string>

#include "foundation/image_file.h"
#include "input/prompts.h"
#include "loop_script.h"
#include "model/document.h"
#include "platform/file_dialog.h"
#include "plot/render_image_dialog.h"
#include "started_app.h"
#include "test_env.h"
#include "view_pixels.h"
#include "foundation/command_ids.h"
#include "views/view_commands.h"

namespace KV_FILE_ID {
using namespace kvtest;

// Starts the program on the sample kitchen, showing the 3D view at 480 x 360 pixels plus the
// status bar.
class ViewImageExport : public StartedAppInView {
protected:
    std::vector<std::string> command_line() const override {
        return {std::string(KV_SOURCE_DIR) + "/examples/sample.kvo"};
    }
    void SetUp() override {
        StartedAppInView::SetUp();
        ASSERT_TRUE(show_view(480, 360 + status_bar_height()));
        ASSERT_TRUE(view_settle(view_));
        // In scripted mode the file dialog returns the queued answers, with an empty answer taken
        // as a cancel.
        platform_file_dialog_set_scripted(true);
        // The export dialog's remembered choices are forgotten in SetUp and again in TearDown, so
        // no test sees the width or background chosen by another.
        RenderImgDialog::forget_settings();
        dir_ = kv_test_fresh_dir("view_image");
        // Prompt 2 is cleared so that the "saved" checks see only this test's message.
        input_prompt2_clear();
    }
    void TearDown() override {
        platform_file_dialog_set_scripted(false);
        RenderImgDialog::forget_settings();
        StartedApp::TearDown();
    }
    // Runs "Save view" on pane 0; while the dialog is open, `act` on it and
    // then its button `button`. Whether the dialog was shown.
    bool save_view(const std::function<void(RenderImgDialog*)>& act, const char* button) {
        RenderImgDialog* dialog = nullptr;
        bool shown = false;
        LoopScript script;
        // The second function looks for a visible export dialog among the top-level windows; once
        // it finds one, the first acts on that dialog from inside the modal loop that the command
        // below runs.
        script.then(
            [&] {
                shown = true;
                act(dialog);
                dialog->findChild<QPushButton*>(button)->click();
            },
            [&] {
                for (QWidget* w : QApplication::topLevelWidgets())
                    if (auto* d = dynamic_cast<RenderImgDialog*>(w); d && d->isVisible())
                        dialog = d;
                return dialog != nullptr;
            });
        script.start();
        // The command returns only after the dialogs have closed; `shown` stays false if the
        // export dialog never opened, as when the file dialog was cancelled.
        EXPECT_EQ(view_pane_menu_command(&theDocument, view_->msg_handle(), 0, kCmdSaveView), 1);
        return shown;
    }
    std::string file(const char* name) const { return dir_ + "/" + name; }
    // A path exists here when it can be opened for reading.
    static bool exists(const std::string& path) {
        std::FILE* f = std::fopen(path.c_str(), "rb");
        if (f) std::fclose(f);
        return f != nullptr;
    }

    std::string dir_;
};

TEST_F(ViewImageExport, APngOfTheChosenWidthAtTheViewsAspect) {
    const std::string out = file("view.png");
    platform_file_dialog_queue_answer(out);
    // Only the width is set; the height follows from the view's aspect.
    ASSERT_TRUE(save_view([](RenderImgDialog* d) { d->width_edit()->setText("320"); }, "ok"));
    EXPECT_EQ(platform_file_dialog_last().title, "Save Image Files");
    ASSERT_EQ(platform_file_dialog_last().filters.size(), 4u);  // no "All files" when saving

    ImageInfo info;
    uint8_t* pixels = nullptr;
    ASSERT_EQ(img_read_file(out.c_str(), false, &info, &pixels), 0);
    EXPECT_EQ(info.width, 320);
    const double aspect = double(view_->client_width()) / view_->client_height();
    // Two pixels of slack allow for rounding the height.
    EXPECT_NEAR(info.height, 320 / aspect, 2.0);
    bool varied = false;
    // Each pixel's red, green and blue are compared with the first pixel's; the picture passes
    // only if some pixel differs from it, so one flat colour fails.
    for (int i = 1; i < info.width * info.height && !varied; ++i)
        varied = std::memcmp(pixels, pixels + 4 * i, 3) != 0;
    EXPECT_TRUE(varied);
    img_free_pixels(pixels);
    // The prompt names only the file's base name.
    EXPECT_EQ(std::string(input_prompt_text(2)), "File view.png saved");
}

TEST_F(ViewImageExport, TransparentKeepsTheBackgroundOutOfAPng) {
    const std::string out = file("clear.png");
    platform_file_dialog_queue_answer(out);
    ASSERT_TRUE(save_view(
        [](RenderImgDialog* d) {
            d->width_edit()->setText("200");
            ASSERT_EQ(d->background_box()->count(), 4);
            // Entry 3 of the four backgrounds is the transparent one.
            d->background_box()->setCurrentIndex(3);
        },
        "ok"));
    ImageInfo info;
    uint8_t* pixels = nullptr;
    ASSERT_EQ(img_read_file(out.c_str(), false, &info, &pixels), 0);
    int clear = 0, solid = 0;
    for (int i = 0; i < info.width * info.height; ++i) {
        // Byte 3 of each pixel is its alpha: 0 fully transparent, 255 opaque.
        clear += pixels[4 * i + 3] == 0;
        solid += pixels[4 * i + 3] == 255;
    }
    EXPECT_EQ(pixels[3], 0) << "a corner shows the background";
    EXPECT_GT(clear, 0);
    EXPECT_GT(solid, 0) << "the kitchen itself is opaque";
    img_free_pixels(pixels);
}

TEST_F(ViewImageExport, AJpegForAJpgName) {
    const std::string out = file("view.jpg");
    platform_file_dialog_queue_answer(out);
    platform_message_box_clear_shown();
    ASSERT_TRUE(save_view([](RenderImgDialog* d) { d->width_edit()->setText("160"); }, "ok"));
    EXPECT_TRUE(platform_message_box_shown().empty());
    EXPECT_EQ(std::string(input_prompt_text(2)), "File view.jpg saved");
    std::FILE* f = std::fopen(out.c_str(), "rb");
    ASSERT_NE(f, nullptr);
    unsigned char magic[2] = {};
    EXPECT_EQ(std::fread(magic, 1, 2, f), 2u);
    std::fclose(f);
    // Every JPEG file begins with the bytes FF D8.
    EXPECT_EQ(magic[0], 0xFF);
    EXPECT_EQ(magic[1], 0xD8);
}

TEST_F(ViewImageExport, CancellingWritesNothing) {
    // An empty answer cancels the file dialog, so the export dialog never opens; the second call
    // opens it and cancels there.
    platform_file_dialog_queue_answer("");
    EXPECT_FALSE(save_view([](RenderImgDialog*) {}, "cancel"));
    const std::string out = file("never.png");
    platform_file_dialog_queue_answer(out);
    EXPECT_TRUE(save_view([](RenderImgDialog*) {}, "cancel"));
    EXPECT_FALSE(exists(out));
    EXPECT_STREQ(input_prompt_text(2), "");
}

TEST_F(ViewImageExport, AFailedWriteSaysSoAndNothingElse) {
    // The folder "missing" is never made, so writing the file fails; the message box must name the
    // full path, and no "saved" prompt appears.
    const std::string out = file("missing/view.png");
    platform_file_dialog_queue_answer(out);
    platform_message_box_clear_shown();
    ASSERT_TRUE(save_view([](RenderImgDialog* d) { d->width_edit()->setText("64"); }, "ok"));
    ASSERT_FALSE(platform_message_box_shown().empty());
    EXPECT_NE(platform_message_box_shown().back().text.find(out), std::string::npos);
    EXPECT_STREQ(input_prompt_text(2), "");
}

}  // namespace KV_FILE_ID
