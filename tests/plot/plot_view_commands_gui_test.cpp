// The plot view commands in the started program: a project with one A4
// sheet and two model viewports, written by the project writer and opened
// on the command line. "Sheets" shows the sheet, a double click's command
// opens the first viewport's properties and leaves its flags and scale as
// they were, and the fit of all viewports frames the paper.
#include "platform/gl_headers.h"

#include <QTest>

#include <gtest/gtest.h>

#include <string>

#include "app/command_exec.h"
#include "app/services_used.h"
#include "shell/frame_access.h"
#include "model/document.h"
#include "model/drawing_units.h"
#include "plot/plot_sheets.h"
#include "projectfile/project_writer.h"
#include "started_app.h"
#include "tests/support/test_env.h"
#include "tools/make_sample/kitchen_model.h"
#include "two_viewport_sheet.h"
#include "foundation/command_ids.h"
#include "views/plot_view_state.h"
#include "views/view_messages.h"

namespace KV_FILE_ID {
using namespace kvtest;

constexpr int kFlags = kTwoViewportFlags;
constexpr double kScale = kTwoViewportScale;

class PlotViewCommands : public StartedApp {
protected:
    std::vector<std::string> command_line() const override { return {fixture().project}; }
    static const TwoViewportSheet& fixture() {
        static TwoViewportSheet f("plot_view_commands");
        return f;
    }
    void SetUp() override {
        ASSERT_TRUE(fixture().written);
        StartedApp::SetUp();
        ASSERT_NE(frame_, nullptr);
    }
    PlotViewState* shown() {
        return static_cast<PlotViewState*>(
            view_msg_get_plot_view(ui2_plot_view_window(), kViewIndexPlot));
    }
};

TEST_F(PlotViewCommands, SheetsPropertiesAndFit) {
    ASSERT_EQ(plot_sheet_count(&theDocument, -1), 1);
    ASSERT_EQ(plot_viewport_count(theDocument, 1), 2);
    ui2_execute_command(&theDocument, kCmdSheets, nullptr);
    QTest::qWait(50);
    EXPECT_EQ(ui2_is_plot_mode(), 1);
    ASSERT_NE(shown(), nullptr);
    EXPECT_EQ(shown()->sheet_id, plot_sheet_id(theDocument, 1));

    // The plot view stores the double-clicked viewport, then sends 41799.
    plot_clicked_viewport(&theDocument, 1);
    ui2_execute_command(&theDocument, kCmdViewportProperties, nullptr);
    EXPECT_EQ(plot_viewport_flags(theDocument, 1, 1), kFlags);
    EXPECT_DOUBLE_EQ(plot_viewport_scale(theDocument, 1, 1), kScale);

    ui2_execute_command(&theDocument, kCmdFitViewports, nullptr);
    EXPECT_NEAR(shown()->x0, -1188, 1e-6);
    EXPECT_NEAR(shown()->x1, 13068, 1e-6);
    EXPECT_NEAR(shown()->y0, -1188, 1e-6);
    EXPECT_NEAR(shown()->y1, 9588, 1e-6);

    // Sheets again: back to the 3D view.
    ui2_execute_command(&theDocument, kCmdSheets, nullptr);
    EXPECT_EQ(ui2_is_plot_mode(), 0);
}

}  // namespace KV_FILE_ID
