// Save-as in the started program with the sample project open and changed:
// the project is written with five preview images rendered through the 3D
// view (PNG squares of 96 to 1024 pixels, decoded with libpng), the open of
// another project goes on only after a real write, and a path in a missing
// folder says so and keeps the changed sample open.
// Before any Qt header: Qt's "slots" keyword would clash with the
// container's directory slots.
#include "projectfile/section_container.h"
#include "section_probe.h"

#include "platform/gl_headers.h"

#include <gtest/gtest.h>
#include <png.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "input/prompts.h"
#include "model/document.h"
#include "platform/file_dialog.h"
#include "platform/message_box.h"
#include "projectfile/load_project.h"
#include "projectfile/open_project.h"
#include "projectfile/project_writer.h"
#include "projectfile/save_project.h"
#include "projectfile/undo.h"
#include "started_app.h"
#include "test_env.h"
#include "tests/support/test_document.h"
#include "tools/make_sample/kitchen_model.h"
#include "views/proj_display.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTest>

namespace KV_FILE_ID {
using namespace kvtest;

using Bytes = std::vector<unsigned char>;

constexpr int kRef = 199;
constexpr int kData = 200;

struct Decoded {
    int width = 0;
    int height = 0;
    bool drawn = false;  // some pixel is not the transparent background
};

Decoded decode_png(const unsigned char* data, size_t size) {
    Decoded out;
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, data, size)) return out;
    image.format = PNG_FORMAT_RGBA;
    std::vector<unsigned char> pixels(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) {
        png_image_free(&image);
        return out;
    }
    out.width = static_cast<int>(image.width);
    out.height = static_cast<int>(image.height);
    for (size_t k = 3; k < pixels.size() && !out.drawn; k += 4) out.drawn = pixels[k] != 0;
    return out;
}

class SaveAs : public StartedApp {
protected:
    std::vector<std::string> command_line() const override {
        return {std::string(KV_SOURCE_DIR) + "/examples/sample.kvo"};
    }
    void SetUp() override {
        StartedApp::SetUp();
        ASSERT_GT(theDocument.parts.count, 0) << "the sample is open";
        platform_file_dialog_set_scripted(true);
        platform_message_box_clear_shown();
        input_prompt2_clear();
        dir_ = kv_test_fresh_dir("save_as");
        // The 3D view has painted once, so it can render the previews.
        frame_->resize(640, 480);
        auto* view = frame_->proj_display();
        ASSERT_NE(view, nullptr);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(view, 60000));
        QElapsedTimer t;
        t.start();
        while (view->paint_count() == 0 && t.elapsed() < 120000) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            QTest::qWait(20);
        }
        ASSERT_GT(view->paint_count(), 0);
        parts_ = theDocument.parts.count;
        projfile_modified_flag(1);
    }
    void TearDown() override {
        platform_file_dialog_set_scripted(false);
        projfile_modified_flag(0);
        Sperre_KVO(0, "");
        StartedApp::TearDown();
    }

    // Another project to open over the sample.
    std::string other_project() {
        StartedDocument source;
        kitchen::add_board(source.d, 0, 0, 0, 600, 19, 720, 1);
        const std::string path = dir_ + "/other.kvo";
        EXPECT_EQ(projfile_write_project_body(source.d, path.c_str()), 0);
        return path;
    }

    std::string dir_;
    int parts_ = 0;
};

TEST_F(SaveAs, YesWritesTheChangedProjectWithFivePreviewsThenOpens) {
    const std::string other = other_project();
    const std::string saved = dir_ + "/kitchen_copy.kvo";
    platform_message_box_queue_answer(IDYES);
    platform_file_dialog_queue_answer(saved);
    projfile_open_project_command(&theDocument, other.c_str(), 0);
    ASSERT_EQ(platform_file_dialog_shown_count(), 1);
    EXPECT_EQ(theDocument.file_path, other) << "the open went on after the save";
    EXPECT_EQ(projfile_modified_flag(-1), 0);

    // The saved file is the sample as it was.
    StartedDocument back;
    ASSERT_EQ(projfile_load_project(back.d, saved.c_str(), 0), 0);
    EXPECT_EQ(back->parts.count, parts_);

    // Five previews, in slot order, each a square PNG of its size with the
    // model drawn on the transparent background.
    const Bytes b = file_bytes(saved);
    const std::vector<int32_t> ref = section_run<int32_t>(b, kRef, PROJFILE_INT32, 20);
    int64_t total = 0;
    for (int s = 0; s < 5; ++s) total += ref[4 * s];
    const std::vector<unsigned char> data =
        section_run<unsigned char>(b, kData, PROJFILE_BYTE, total);
    const int sizes[5] = {96, 128, 256, 512, 1024};
    size_t at = 0;
    for (int s = 0; s < 5; ++s) {
        SCOPED_TRACE(sizes[s]);
        EXPECT_EQ(ref[4 * s + 1], sizes[s]);
        EXPECT_EQ(ref[4 * s + 2], 0);
        EXPECT_EQ(ref[4 * s + 3], 0);
        const Decoded png = decode_png(data.data() + at, static_cast<size_t>(ref[4 * s]));
        EXPECT_EQ(png.width, sizes[s]);
        EXPECT_EQ(png.height, sizes[s]);
        EXPECT_TRUE(png.drawn);
        at += static_cast<size_t>(ref[4 * s]);
    }
    // The previews lived only for the save.
    for (const ProjectThumbnail& t : theDocument.thumbnails) EXPECT_EQ(t.png, nullptr);
}

TEST_F(SaveAs, SaveAsTakesTheNewNameAndAnnouncesIt) {
    const std::string saved = dir_ + "/kitchen_copy.kvo";
    platform_file_dialog_queue_answer(saved);
    EXPECT_EQ(projfile_save_as(&theDocument), 0);
    EXPECT_EQ(theDocument.file_path, saved);
    EXPECT_EQ(theDocument.file_name, "kitchen_copy.kvo");
    EXPECT_EQ(projfile_modified_flag(-1), 0);
    EXPECT_STREQ(input_prompt_text(2), "Project kitchen_copy saved");
    ASSERT_FALSE(app_->recent_files().empty());
    EXPECT_EQ(app_->recent_files()[0], saved);
    EXPECT_TRUE(platform_message_box_shown().empty());

    // Cancel writes nothing and changes nothing.
    platform_file_dialog_queue_answer("");
    projfile_modified_flag(1);
    EXPECT_EQ(projfile_save_as(&theDocument), -1);
    EXPECT_EQ(theDocument.file_path, saved);
    EXPECT_EQ(projfile_modified_flag(-1), 1);
}

TEST_F(SaveAs, MissingFolderSaysSoAndKeepsTheChangedSample) {
    const std::string other = other_project();
    const std::string sample = theDocument.file_path;
    const std::string bad = dir_ + "/missing/kitchen_copy.kvo";
    platform_message_box_queue_answer(IDYES);
    platform_file_dialog_queue_answer(bad);
    projfile_open_project_command(&theDocument, other.c_str(), 0);
    // The question, then the failure with the system's reason.
    ASSERT_EQ(platform_message_box_shown().size(), 2u);
    EXPECT_EQ(platform_message_box_shown()[1].text,
              bad + "\nError: Project could not be saved - \"No such file or directory\"");
    EXPECT_EQ(theDocument.file_path, sample);
    EXPECT_EQ(theDocument.file_name, "sample.kvo");
    EXPECT_EQ(theDocument.parts.count, parts_);
    EXPECT_EQ(projfile_modified_flag(-1), 1);
    EXPECT_STREQ(input_prompt_text(2), "");
    for (const std::string& recent : app_->recent_files()) EXPECT_NE(recent, bad);
}

}  // namespace KV_FILE_ID
