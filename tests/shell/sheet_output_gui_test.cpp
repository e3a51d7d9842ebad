// The started program on the sample project: the plot view's output
// commands write the shown sheet as SVG, as HPGL (a name without an
// extension ends in ".plt") and, in the message boxes' scripted mode, print
// it to the PDF file of the next queued file answer.
#include "platform/gl_headers.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>

#include "app/command_exec.h"
#include "app/services_used.h"
#include "foundation/image_file.h"
#include "platform/file_dialog.h"
#include "platform/message_box.h"
#include "plot/plot_sheets.h"
#include "shell/main_frame.h"
#include "shell/sheet_output_commands.h"
#include "started_app.h"
#include "foundation/command_ids.h"
#include "tests/plot/file_output.h"

namespace KV_FILE_ID {
using namespace kvtest;

// Starts the viewer on the sample project and, before each test, switches to the plot view,
// checking that the sample has exactly one sheet and that this sheet is the one shown, so every
// export below writes sheet 1.
class SheetOutput : public StartedApp {
protected:
    std::vector<std::string> command_line() const override {
        return {std::string(KV_SOURCE_DIR) + "/examples/sample.kvo"};
    }
    // StartedApp::SetUp runs first so theDocument already holds the sample; a failed ASSERT here
    // stops the test before its body runs.
    void SetUp() override {
        StartedApp::SetUp();
        platform_file_dialog_set_scripted(true);
        ASSERT_EQ(plot_sheet_count(&theDocument, -1), 1);
        ui2_execute_command(&theDocument, 47283, nullptr);  // the plot view
        ASSERT_EQ(ui2_main_view_mode(frame_), 2);
        ASSERT_EQ(ui2_shown_sheet(&theDocument), 1);
    }
    // Undoes SetUp in reverse order, turning the scripted file dialog off before the base tears
    // the application down.
    void TearDown() override {
        platform_file_dialog_set_scripted(false);
        StartedApp::TearDown();
    }
    TempFolder tmp_;
};

TEST_F(SheetOutput, SvgAndHpglFilesOfTheShownSheet) {
    const std::string svg = tmp_.file("sheet.svg");
    platform_file_dialog_queue_answer(svg);
    ui2_execute_command(&theDocument, kCmdExportSheetSvg, nullptr);
    ASSERT_TRUE(std::filesystem::exists(svg));
    EXPECT_NE(read_file(svg).find("</svg>"), std::string::npos);
    if (tool_present("xmllint")) {
        EXPECT_EQ(run_in(tmp_.path, "xmllint --noout sheet.svg"), 0);
    }

    // The answer has no extension, so the HPGL command must append ".plt" itself rather than the
    // ".emf" checked for below.
    platform_file_dialog_queue_answer(tmp_.file("plotter"));
    ui2_execute_command(&theDocument, kCmdExportSheetHpgl, nullptr);
    const std::string plt = tmp_.file("plotter.plt");
    ASSERT_TRUE(std::filesystem::exists(plt));
    // rfind with position 0 only matches at the start, so this checks that the file begins with
    // "IN;\n".
    EXPECT_EQ(read_file(plt).rfind("IN;\n", 0), 0u);
    EXPECT_FALSE(std::filesystem::exists(tmp_.file("plotter.emf")));

    // Cancelled: nothing written.
    platform_file_dialog_queue_answer("");
    ui2_execute_command(&theDocument, kCmdExportSheetSvg, nullptr);
    // Only sheet.svg and plotter.plt may be in the folder: the cancelled SVG export must add no
    // third file.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(tmp_.path),
                            std::filesystem::directory_iterator()),
              2);
}

// A sheet that cannot be written where the user asked leaves the folder
// of the last file that worked for the next file dialog.
TEST_F(SheetOutput, AFailedExportLeavesTheLastGoodFolderForTheOpenDialog) {
    platform_file_dialog_queue_answer(tmp_.file("sheet.svg"));
    ui2_execute_command(&theDocument, kCmdExportSheetSvg, nullptr);
    ASSERT_TRUE(std::filesystem::exists(tmp_.file("sheet.svg")));

    platform_message_box_clear_shown();
    // This folder cannot be created under /proc, so the write fails and exactly one message box
    // reports it.
    platform_file_dialog_queue_answer("/proc/kv_not_writable/sheet.svg");
    ui2_execute_command(&theDocument, kCmdExportSheetSvg, nullptr);
    ASSERT_EQ(platform_message_box_shown().size(), 1u) << "the failure is told";

    platform_file_dialog_queue_answer("");  // File > Open, cancelled
    ui2_execute_command(&theDocument, 57601, nullptr);
    // The dialog opens in the folder of sheet.svg, the last export that succeeded, with a trailing
    // slash, not in the failed /proc folder.
    EXPECT_EQ(platform_file_dialog_last().start_folder, tmp_.path.string() + "/");
}

TEST_F(SheetOutput, PrintingInScriptedModeWritesAPdfWithInk) {
    if (!tool_present("pdftoppm")) GTEST_SKIP() << "pdftoppm not installed";
    const std::string pdf = tmp_.file("sheet.pdf");
    platform_file_dialog_queue_answer(pdf);
    ui2_execute_command(&theDocument, kCmdPrintSheet, nullptr);
    ASSERT_TRUE(std::filesystem::exists(pdf));
    // Renders the first page at 30 dpi; -singlefile makes pdftoppm write page.png without a page
    // number in the name.
    ASSERT_EQ(run_in(tmp_.path, "pdftoppm -r 30 -png -singlefile sheet.pdf page"), 0);
    ImageInfo info;
    std::uint8_t* px = nullptr;
    ASSERT_EQ(img_read_file(tmp_.file("page.png").c_str(), false, &info, &px), 0);
    int ink = 0;
    // Pixels are read as 4 bytes each; a pixel counts as ink when its red, green and blue are all
    // below 128, and more than 100 such pixels must appear.
    for (std::size_t i = 0; i < std::size_t(info.width) * info.height; ++i)
        ink += px[4 * i] < 128 && px[4 * i + 1] < 128 && px[4 * i + 2] < 128;
    EXPECT_GT(ink, 100);
    img_free_pixels(px);
}

// A missing extension or ".emf" in any case becomes ".plt"; ".plt" and ".hpgl" stay; a dot in a
// folder name such as "/a.d" is not taken for an extension.
TEST(SheetOutputNames, HpglNames) {
    struct Case {
        const char* in;
        const char* want;
    } cases[] = {
        {"/a/b/sheet", "/a/b/sheet.plt"},       {"/a/b/sheet.emf", "/a/b/sheet.plt"},
        {"/a/b/sheet.EMF", "/a/b/sheet.plt"},   {"/a/b/sheet.plt", "/a/b/sheet.plt"},
        {"/a/b/sheet.hpgl", "/a/b/sheet.hpgl"}, {"/a.d/sheet", "/a.d/sheet.plt"},
    };
    for (const Case& c : cases) {
        char path[260];
        // The name is edited in place, so it is copied into a writable 260-byte buffer first.
        std::snprintf(path, sizeof path, "%s", c.in);
        ui2_hpgl_file_name(path, sizeof path);
        EXPECT_STREQ(path, c.want) << c.in;
    }
}

}  // namespace KV_FILE_ID
