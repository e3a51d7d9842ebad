// The view commands in the started program's 3D view under Xvfb (the
// sample project): a right click opens the pane's context menu and its
// choice changes that pane; the four-pane layout shows every pane at one
// scale once painted.
#include "platform/gl_headers.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTest>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/command_exec.h"
#include "app/input_context.h"
#include "model/document.h"
#include "platform/message_box.h"
#include "platform/popup_menu.h"
#include "started_app.h"
#include "views/proj_display.h"

namespace KV_FILE_ID {
using namespace kvtest;

// Each test runs the started program on the sample project with its 3D view shown; SetUp clears
// the record of shown popup menus so a test sees only the menus it opened itself.
class ViewCommandsGui : public StartedAppInView {
protected:
    std::vector<std::string> command_line() const override {
        return {std::string(KV_SOURCE_DIR) + "/examples/sample.kvo"};
    }
    void SetUp() override {
        StartedAppInView::SetUp();
        ASSERT_TRUE(show_view());
        platform_popup_menus_clear_shown();
        // Command 1015 is the one view_command_for_type gives for type 5, so each test starts from
        // a single axonometric pane, the choice the menu test expects to find checked.
        command(1015);
    }
    void TearDown() override {
        platform_popup_menus_clear_shown();
        StartedApp::TearDown();
    }
    // Runs a command and lets the view paint what it changed.
    void command(int id) {
        ui2_execute_command(&theDocument, id, nullptr);
        settle();
    }
    // Pumps events in 10 ms slices until the view has nothing pending, stopping after 30 s so a
    // view that never settles cannot hang the run; the checks that follow then show what was
    // reached.
    void settle() {
        QElapsedTimer t;
        t.start();
        while (view_->pending_mask() != 0 && t.elapsed() < 30000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
};

TEST_F(ViewCommandsGui, RightClickOpensThePaneMenuAndItsChoiceTurnsThePane) {
    const ViewRect& pane = *view_->GetViewRect(0);
    const QPoint centre(pane.width / 2, pane.height / 2);
    // The answer 41808 is queued before the click opens the menu; afterwards pane 0 is expected to
    // show kCameraFront.
    platform_message_box_queue_answer(41808);
    QTest::mousePress(view_, Qt::RightButton, {}, centre);
    QTest::mouseRelease(view_, Qt::RightButton, {}, centre, 20);
    settle();
    ASSERT_EQ(platform_popup_menus_shown().size(), 1u);
    const auto& items = platform_popup_menus_shown()[0].items;
    bool axonometry_checked = false, reset_axo = false;
    for (const PopupMenuItem& i : items) {
        if (i.id == 41810) axonometry_checked = i.checked;
        if (i.id == 41985) reset_axo = true;
    }
    EXPECT_TRUE(axonometry_checked);
    EXPECT_TRUE(reset_axo);
    EXPECT_EQ(view_->camera(0)->type, kCameraFront);
    EXPECT_EQ(ui2_current_input_context(), nullptr);
}

TEST_F(ViewCommandsGui, FourPanesAtOneScaleOncePainted) {
    command(1014);
    const int types[4] = {1, 2, 3, 5};
    double scale = 0;
    for (int i = 1; i <= 4; ++i) {
        const ViewCamera* c = view_->camera(i);
        ASSERT_NE(c, nullptr);
        EXPECT_EQ(c->type, types[i - 1]);
        const ViewRect& r = *view_->GetViewRect(i);
        ASSERT_GT(r.width, 0);
        // World units per pixel; pane 1 sets the reference, and the tolerance of 1e-9 times the
        // scale keeps the check independent of the model's size.
        const double s = (c->x1 - c->x0) / r.width;
        if (i == 1) scale = s;
        EXPECT_NEAR(s, scale, 1e-9 * scale) << i;
        EXPECT_NEAR((c->y1 - c->y0) / r.height, scale, 1e-9 * scale) << i;
    }
}

}  // namespace KV_FILE_ID
