// The overlays of the 3D view as a user sees them, with the sample project
// open as `main` opens it: the caption box in the pane's top-right corner
// shows only with all axes on, and the point numbers of the number command
// show beside the model's corners until the next general command clears
// them. Judged on the pixels the window shows.
#include "platform/gl_headers.h"

#include <QImage>
#include <QStatusBar>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "app/command_exec.h"
#include "model/document.h"
#include "model/part_boxes.h"
#include "ogl2/camera_setup.h"
#include "ogl2/view_transform.h"
#include "shell/main_frame.h"
#include "started_app.h"
#include "view_pixels.h"
#include "foundation/command_ids.h"
#include "views/proj_display.h"

namespace KV_FILE_ID {
using namespace kvtest;

class SampleOverlays : public StartedAppInView {
protected:
    std::vector<std::string> command_line() const override {
        return {std::string(KV_SOURCE_DIR) + "/examples/sample.kvo"};
    }
    void SetUp() override {
        StartedAppInView::SetUp();
        ASSERT_TRUE(show_view(640, 480 + status_bar_height()));
        ASSERT_GT(theDocument.parts.count, 0) << "the sample is open";
        settle();
    }
    void settle() { ASSERT_TRUE(view_settle(view_)) << "the view did not settle"; }
    void run(int command) {
        ui2_execute_command(&theDocument, command, nullptr);
        settle();
    }
    QImage grab() { return view_grab(view_); }
    static int differing(const QImage& a, const QImage& b, const QRect& box) {
        int n = 0;
        for (int y = box.top(); y <= box.bottom(); ++y)
            for (int x = box.left(); x <= box.right(); ++x) n += a.pixel(x, y) != b.pixel(x, y);
        return n;
    }
    // The projected corners of the model's box in window pixels (rows from
    // the top) that lie inside the single pane.
    std::vector<QPoint> model_corners() {
        ViewTransform* vt = view_->view_transform(0);
        const ViewRect* r = view_->GetViewRect(0);
        Point3 lo{}, hi{};
        doc_model_extents(&theDocument, &lo, &hi);
        std::vector<QPoint> out;
        const int h = view_->client_height();
        for (int c = 0; c < 8; ++c) {
            const Point3 p{c & 1 ? hi.x : lo.x, c & 2 ? hi.y : lo.y, c & 4 ? hi.z : lo.z};
            Point3 e{};
            ogl2_camera_project_point(vt, &e, &p);
            const double px = r->x + (e.x - vt->x0) / (vt->x1 - vt->x0) * r->width;
            const double py = r->y + (e.y - vt->y0) / (vt->y1 - vt->y0) * r->height;
            const QPoint q(int(std::lround(px)), h - 1 - int(std::lround(py)));
            if (q.x() >= 0 && q.x() < view_->client_width() && q.y() >= 0 && q.y() < h)
                out.push_back(q);
        }
        return out;
    }
};

TEST_F(SampleOverlays, CaptionBoxShowsOnlyWithAllAxes) {
    const bool was_on = (view_->pass_args()->flags & kRenderAllAxes) != 0;
    const QImage first = grab();
    run(kCmdAllAxes);
    ASSERT_NE((view_->pass_args()->flags & kRenderAllAxes) != 0, was_on);
    const QImage second = grab();
    const QImage& on = was_on ? first : second;
    const QImage& off = was_on ? second : first;
    // The caption's box: the pane's top-right corner.
    const ViewRect* r = view_->GetViewRect(0);
    const int top = view_->client_height() - r->y - r->height;
    const QRect caption(r->x + r->width - 130, top + 1, 128, 22);
    EXPECT_GT(differing(on, off, caption), 20) << "the view's name stands there with the axes";
    run(kCmdAllAxes);
}

TEST_F(SampleOverlays, PointNumbersShowBesideTheCornersUntilTheNextGeneralCommand) {
    const std::vector<QPoint> corners = model_corners();
    ASSERT_FALSE(corners.empty());
    // Point labels stand right of and above their points.
    QRect beside;
    for (const QPoint& p : corners) beside |= QRect(p.x(), p.y() - 20, 40, 20);
    beside &= QRect(0, 0, view_->client_width(), view_->client_height());
    const QImage before = grab();
    run(kCmdShowPointNumbers);
    ASSERT_EQ(theDocument.shown_numbers.point, 1);
    const QImage numbered = grab();
    EXPECT_GT(differing(before, numbered, beside), 20) << "the numbers show";
    run(kCmdAllVisible);
    EXPECT_EQ(theDocument.shown_numbers.point, 0) << "the general command clears the switch";
    const QImage after = grab();
    EXPECT_EQ(differing(before, after, beside), 0) << "the view is as it was";
}

}  // namespace KV_FILE_ID
