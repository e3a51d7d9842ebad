// The started program on the sample project: its plot sheet is in the
// Document with its three viewports, and the plot view command shows it.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "app/command_exec.h"
#include "app/frame_access.h"
#include "plot/plot_sheets.h"
#include "started_app.h"

namespace {

class SampleSheet : public StartedApp {
protected:
    std::vector<std::string> command_line() const override {
        return {std::string(KV_SOURCE_DIR) + "/examples/sample.kvo"};
    }
};

TEST_F(SampleSheet, PlotViewShowsTheSampleSheet) {
    ASSERT_GT(theDocument.parts.count, 0) << "the sample is open";
    ASSERT_EQ(plot_sheet_count(&theDocument, -1), 1);
    EXPECT_STREQ(plot_sheet_name_ptr(theDocument, 1), "p_1");
    double w = 0, h = 0;
    plot_sheet_size(theDocument, 1, &w, &h);
    EXPECT_EQ(w, 16800);
    EXPECT_EQ(h, 11880);
    ASSERT_EQ(plot_viewport_count(theDocument, 1), 3);
    EXPECT_EQ(plot_viewport_kind(theDocument, 1, 1), kPlotKindAxonometric);
    EXPECT_GT(plot_viewport_scale(theDocument, 1, 1), 1.0);
    EXPECT_EQ(plot_viewport_kind(theDocument, 1, 2), kPlotKindSheetText);
    EXPECT_STREQ(plot_viewport_ptr(theDocument, 1, 2)->content_text, "$NAME $DATE");
    EXPECT_EQ(plot_viewport_kind(theDocument, 1, 3), kPlotKindCodeLast);
    EXPECT_STREQ(plot_viewport_code_text(theDocument, 1, 3), "KAVRO sample");

    EXPECT_NE(ui2_main_view_mode(frame_), 2);
    ui2_execute_command(&theDocument, 47283, nullptr);
    EXPECT_EQ(ui2_main_view_mode(frame_), 2);
    EXPECT_EQ(plot_current_sheet(&theDocument, 0), 1);
}

}  // namespace
