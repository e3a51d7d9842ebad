// The distance measurement in the started program's 3D view under Xvfb:
// the sample project in a top view, two points clicked with QTest mouse
// events at their projections while the command runs its loops.
#include "platform/gl_headers.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "app/command_exec.h"
#include "app/input_context.h"
#include "foundation/number_text.h"
#include "input/input_history.h"
#include "input/prompts.h"
#include "loop_script.h"
#include "model/document.h"
#include "model/drawing_units.h"
#include "model/geometry_tables.h"
#include "ogl2/view_transform.h"
#include "started_app.h"
#include "view_pixels.h"
#include "foundation/command_ids.h"
#include "views/overlay_state.h"
#include "views/proj_display.h"

namespace KV_FILE_ID {
using namespace kvtest;

// Starts the program with the sample project, shows its 3D view in a top view, and feeds real
// mouse and key events while the distance command runs its own loops.
class MeasureGui : public StartedAppInView {
protected:
    std::vector<std::string> command_line() const override {
        return {std::string(KV_SOURCE_DIR) + "/examples/sample.kvo"};
    }
    void SetUp() override {
        StartedAppInView::SetUp();
        ASSERT_TRUE(show_view());
        ASSERT_GT(theDocument.points.count, 2) << "the sample is open";
        ui2_execute_command(&theDocument, kCmdTopView, nullptr);
        ASSERT_TRUE(view_settle(view_));
        // The mouse time is moved well past earlier events; at() counts from t0_ so every later
        // event is a second after the one before.
        QTest::lastMouseTimestamp += 100000;
        t0_ = static_cast<unsigned>(QTest::lastMouseTimestamp);
    }
    void TearDown() override {
        while (ui2_current_input_context()) ui2_pop_input_context();
        view_markers_reset();
        StartedApp::TearDown();
    }

    // The client pixel (rows from the top) where a model point projects.
    QPoint pixel_of(const Point3& p) {
        // The projected point is scaled into the pane rectangle and then flipped to rows from the
        // top: with a client height of 600, py = 100 gives row 499.
        const ViewTransform* vt = view_->view_transform(0);
        const ViewRect* r = view_->GetViewRect(0);
        Point3 e{};
        ogl2_camera_project_point(vt, &e, &p);
        const double px = r->x + (e.x - vt->x0) / (vt->x1 - vt->x0) * r->width;
        const double py = r->y + (e.y - vt->y0) / (vt->y1 - vt->y0) * r->height;
        return QPoint(int(std::lround(px)), view_->client_height() - 1 - int(std::lround(py)));
    }
    // Mouse events a second apart: no press is taken for a double click.
    void at() {
        ms_ += 1000;
        // QTest adds the delay of 1 each event passes, so the event carries exactly t0_ + ms_.
        QTest::lastMouseTimestamp = static_cast<int>(t0_ + ms_) - 1;
    }
    // Two sample points well apart in the top view, both at the model's
    // greatest height, so that nothing covers them from the eye.
    void choose_points(Point3* a, Point3* b) {
        // The first pass finds the greatest height, the second keeps the points within 1e-6 of it;
        // b is the one farthest from a in pixels but under 300.
        const int n = theDocument.points.count;
        std::vector<Point3> top;
        double z_max = -1e300;
        for (int i = 1; i <= n; ++i) {
            Point3 p{};
            doc_point_xyz(theDocument, 0, i, &p);
            z_max = std::max(z_max, p.z);
        }
        for (int i = 1; i <= n; ++i) {
            Point3 p{};
            doc_point_xyz(theDocument, 0, i, &p);
            if (p.z >= z_max - 1e-6) top.push_back(p);
        }
        ASSERT_GE(top.size(), 2u);
        *a = top[0];
        double best = 0;
        for (const Point3& p : top) {
            const QPoint d = pixel_of(p) - pixel_of(*a);
            const double len = std::hypot(d.x(), d.y());
            if (len > best && len < 300) {
                best = len;
                *b = p;
            }
        }
    }

    unsigned t0_ = 0, ms_ = 0;
};

TEST_F(MeasureGui, DistanceOfTwoClickedPointsInATopView) {
    Point3 a{}, b{};
    choose_points(&a, &b);
    const QPoint pa = pixel_of(a), pb = pixel_of(b);
    // The points must be at least 20 pixels apart, so the two clicks cannot fall on one point.
    ASSERT_GT((pa - pb).manhattanLength(), 20);

    const auto unbound_wait = [] {
        return ui2_current_input_context() != nullptr && ui2_bound_drag_kind() == 0;
    };
    std::string prompt, clipboard, history;
    int markers = -1, marker_kind = -1;
    LoopScript script;
    // Steps: click a in the unbound input; press at b once the drag is bound, move one pixel away
    // and back, then release; finally read the results and press Esc, posting a cancel if the
    // input still waits.
    script
        .then(
            [&] {
                at();
                QTest::mouseClick(view_, Qt::LeftButton, {}, pa, 1);
            },
            unbound_wait)
        .then(
            [&] {
                at();
                QTest::mousePress(view_, Qt::LeftButton, {}, pb, 1);
                at();
                QTest::mouseMove(view_, pb + QPoint(1, 0), 1);
                at();
                QTest::mouseMove(view_, pb, 1);
                at();
                QTest::mouseRelease(view_, Qt::LeftButton, {}, pb, 1);
            },
            [] { return ui2_bound_drag_kind() == 1; })
        .then(
            [&] {
                prompt = input_prompt_text(1);
                clipboard = QGuiApplication::clipboard()->text().toStdString();
                history = input_history_entry(0);
                markers = view_marker_count();
                marker_kind = view_marker_kind(1);
                QTest::keyClick(view_, Qt::Key_Escape);
                if (ui2_current_input_context()) ui2_post_cancel_event(512, 0);
            },
            unbound_wait);
    script.start();
    // Called after script.start(); returns once the Esc has ended the command.
    ui2_execute_command(&theDocument, kCmdMeasureDistance, nullptr);
    ASSERT_TRUE(script.finished()) << script.taken();

    // Formats a length in the document's unit the way the command's prompt does, so the expected
    // text does not depend on the sample's unit.
    const auto len = [](double v) {
        return std::string(format_length(theDocument, v, unit_kind(theDocument), 0, 0));
    };
    const double dx = std::fabs(b.x - a.x), dy = std::fabs(b.y - a.y);
    EXPECT_EQ(prompt, "dx= " + len(dx) + " dy= " + len(dy) + " dr_2d= " + len(std::hypot(dx, dy)));
    // The clipboard receives the same text that is pushed to the input history.
    EXPECT_EQ(clipboard, history);
    EXPECT_FALSE(history.empty());
    EXPECT_EQ(markers, 1);
    EXPECT_EQ(marker_kind, kMarkerMeasured);
    // Esc ended the command and took the markers and the result away.
    EXPECT_EQ(ui2_current_input_context(), nullptr);
    EXPECT_EQ(view_marker_count(), 0);
    EXPECT_EQ(std::string(input_prompt_text(1)), "");
}

}  // namespace KV_FILE_ID
