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
#include "tests/support/test_env.h"
#include "tools/make_sample/kitchen_model.h"

namespace {

constexpr int kCmdSheets = 40025;
constexpr int kCmdViewportProperties = 41799;
constexpr int kShaded = 43184, kShadow = 43187;
constexpr int kFlags = 0x104;  // shaded, edges
constexpr double kScale = 20;

struct Fixture {
    std::string project;
    bool written = false;
    Fixture() {
        const std::string dir = kv_test_fresh_dir("viewport_properties_command");
        Document* doc = new Document{};
        kitchen::default_pens(doc);
        unit_set_drawing_unit(doc, "mm", 0);
        kitchen::add_board(doc, 0, 0, 0, 600, 400, 19, kitchen::kWorktopPen);
        bool ok = plot_create_sheet(doc, "A4", 0) == 1;
        plot_sheet_set_size(doc, 1, 11880, 8400);
        for (int i = 0; i < 2 && ok; ++i) {
            const int col = plot_append_viewport(doc, 1);
            ok = col == i + 1;
            plot_viewport_set_kind(doc, 1, col, 1 + i);
            plot_viewport_set_scale(doc, 1, col, kScale);
            plot_viewport_set_flags(doc, 1, col, kFlags);
            plot_viewport_set_fixed_window(doc, 1, col, 1);
            plot_viewport_set_window(doc, 1, col, 0, 0, 1000, 1000);
            plot_viewport_set_origin_x(doc, 1, col, 1000 + 4000 * i);
            plot_viewport_set_origin_y(doc, 1, col, 1000);
        }
        project = dir + "/sheet.kvo";
        written = ok && projfile_write_project_body(doc, project.c_str()) == 0;
        doc_clear(doc);
        delete doc;
    }
};

void when_shown(std::function<void(CPlotSectionProp*)> act, int tries = 300) {
    QTimer::singleShot(20, [act, tries] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            auto* dialog = dynamic_cast<CPlotSectionProp*>(w);
            if (dialog && dialog->isVisible()) {
                act(dialog);
                return;
            }
        }
        if (tries > 0) when_shown(act, tries - 1);
    });
}

class ViewportPropertiesCommand : public StartedApp {
protected:
    std::vector<std::string> command_line() const override { return {fixture().project}; }
    static const Fixture& fixture() {
        static Fixture f;
        return f;
    }
    void SetUp() override {
        ASSERT_TRUE(fixture().written);
        StartedApp::SetUp();
        ASSERT_NE(frame_, nullptr);
        ui2_execute_command(&theDocument, kCmdSheets, nullptr);
        QTest::qWait(50);
    }
    void TearDown() override {
        platform_message_box_set_scripted(true);
        StartedApp::TearDown();
    }
};

TEST_F(ViewportPropertiesCommand, ChangesShowWhileOpenCancelRestoresOkKeeps) {
    ASSERT_EQ(plot_viewport_count(theDocument, 1), 2);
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
            flags_open = plot_viewport_flags(theDocument, 1, 1);
            scale_open = plot_viewport_scale(theDocument, 1, 1);
            dlg->findChild<QPushButton*>(ok ? "ok" : "cancel")->click();
        });
        plot_clicked_viewport(&theDocument, 1);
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

}  // namespace
