// The viewport properties command in the started program (a project with one
// sheet and two model viewports, written by the project writer): the command
// shows the dialog over the double-clicked viewport, its switches and scale
// reach the viewport while it is open, Cancel puts flags and scales back and
// OK keeps them.
#include "platform/gl_headers.h"

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "app/command_exec.h"
#include "model/document.h"
#include "model/drawing_units.h"
#include "platform/message_box.h"
#include "plot/plot_sheets.h"
#include "plot/viewport_properties_dialog.h"
#include "projectfile/project_writer.h"
#include "started_app.h"
#include "foundation/command_ids.h"
#include "tests/support/test_env.h"
#include "tools/make_sample/kitchen_model.h"
#include "two_viewport_sheet.h"

namespace KV_FILE_ID {
using namespace kvtest;

constexpr int kShaded = 43184, kShadow = 43187;
constexpr int kFlags = kTwoViewportFlags;
constexpr double kScale = kTwoViewportScale;

// Queues a check every 20 ms for a visible top-level CPlotSectionProp and runs act on it once,
// giving up after tries further attempts (300 retries is about six seconds); the check has to be
// queued before the command because the command does not return until the dialog closes, and if
// the dialog never appears act never runs.
void when_shown(std::function<void(CPlotSectionProp*)> act, int tries = 300) {
    QTimer::singleShot(20, [act, tries] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            auto* dialog = dynamic_cast<CPlotSectionProp*>(w);
            if (dialog && dialog->isVisible()) {
                act(dialog);
                return;
            }
        }
        // Each retry is a new single-shot timer instead of a loop, so the event loop can show the
        // dialog between attempts.
        if (tries > 0) when_shown(act, tries - 1);
    });
}

class ViewportPropertiesCommand : public StartedApp {
protected:
    std::vector<std::string> command_line() const override { return {fixture().project}; }
    // A function-local static, so the project is written once and every test of this fixture opens
    // the same file.
    static const TwoViewportSheet& fixture() {
        static TwoViewportSheet f("viewport_properties_command");
        return f;
    }
    void SetUp() override {
        ASSERT_TRUE(fixture().written);
        StartedApp::SetUp();
        ASSERT_NE(frame_, nullptr);
        // Opens the sheets view before any test runs, and the short wait lets it appear so the
        // viewport command has a sheet to work on.
        ui2_execute_command(&theDocument, kCmdSheets, nullptr);
        QTest::qWait(50);
    }
    void TearDown() override {
        // Message boxes go back to scripted here as well, since the test unscripts them around
        // each command.
        platform_message_box_set_scripted(true);
        StartedApp::TearDown();
    }
};

TEST_F(ViewportPropertiesCommand, ChangesShowWhileOpenCancelRestoresOkKeeps) {
    ASSERT_EQ(plot_viewport_count(theDocument, 1), 2);
    // The Cancel pass must come first: its restore leaves the viewport at kFlags and kScale, the
    // state the OK pass expects to start from.
    for (const bool ok : {false, true}) {
        SCOPED_TRACE(ok ? "OK" : "Cancel");
        bool shown = false;
        int flags_open = -1;
        double scale_open = -1;
        platform_message_box_set_scripted(false);
        when_shown([&](CPlotSectionProp* dlg) {
            shown = true;
            dlg->box(kShaded)->click();  // Edges stays on
            dlg->box(kShadow)->click();
            dlg->scale_edit()->setText("50");
            // Read while the dialog is still open, so the checks below show the changes reached
            // the viewport before any button was pressed.
            flags_open = plot_viewport_flags(theDocument, 1, 1);
            scale_open = plot_viewport_scale(theDocument, 1, 1);
            dlg->findChild<QPushButton*>(ok ? "ok" : "cancel")->click();
        });
        // Makes viewport 1 the clicked one, so the dialog works on it alone and viewport 2 can
        // show that nothing else changed.
        plot_clicked_viewport(&theDocument, 1);
        // Returns only after the queued action has pressed OK or Cancel.
        ui2_execute_command(&theDocument, kCmdViewportProperties, nullptr);
        platform_message_box_set_scripted(true);
        ASSERT_TRUE(shown);
        EXPECT_EQ(flags_open, 0x4 | 0x200);
        EXPECT_DOUBLE_EQ(scale_open, 50);
        EXPECT_EQ(plot_viewport_flags(theDocument, 1, 1), ok ? 0x4 | 0x200 : kFlags);
        EXPECT_DOUBLE_EQ(plot_viewport_scale(theDocument, 1, 1), ok ? 50 : kScale);
        EXPECT_EQ(plot_viewport_flags(theDocument, 1, 2), kFlags);  // not chosen
        EXPECT_DOUBLE_EQ(plot_viewport_scale(theDocument, 1, 2), kScale);
    }
}

}  // namespace KV_FILE_ID
