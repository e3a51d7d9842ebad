// The program started with the sample kitchen: the ray-trace command on a
// pane of the 3D view, run the way the view's menu handler runs it, traces
// the kitchen into the pane until a whole pass is in, with its progress
// line; the same command again stops the trace and the pane shows the
// rendered model again.
#include "platform/gl_headers.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QStatusBar>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <regex>
#include <string>
#include <vector>

#include "model/document.h"
#include "foundation/services_used.h"
#include "model/part_boxes.h"
#include "ogl2/view_transform.h"
#include "raytracer/rt_job.h"
#include "started_app.h"
#include "view_pixels.h"
#include "foundation/command_ids.h"
#include "views/proj_display.h"
#include "views/view_commands.h"

namespace KV_FILE_ID {
using namespace kvtest;

class PaneRayTrace : public StartedAppInView {
protected:
    std::vector<std::string> command_line() const override {
        return {std::string(KV_SOURCE_DIR) + "/examples/sample.kvo"};
    }
    void SetUp() override {
        // Two workers at the caller's priority: the machine is shared.
        RtJobTestHooks hooks;
        hooks.processors = 2;
        hooks.keep_priority = 1;
        rt_job_set_test_hooks(hooks);
        StartedAppInView::SetUp();
        ASSERT_TRUE(show_view(480, 360 + status_bar_height()));
        ASSERT_GT(theDocument.parts.count, 0) << "the sample is open";
        ASSERT_TRUE(view_settle(view_));
    }
    void TearDown() override {
        StartedApp::TearDown();
        rt_job_set_test_hooks(RtJobTestHooks{});
    }
    // The client pixels (rows from the top) where the model's box projects
    // in pane 0.
    QRect model_box() {
        const ViewTransform* vt = view_->view_transform(0);
        const ViewRect* r = view_->GetViewRect(0);
        Point3 lo{}, hi{};
        doc_model_extents(&theDocument, &lo, &hi);
        double x0 = 1e300, x1 = -1e300, y0 = 1e300, y1 = -1e300;
        for (int c = 0; c < 8; ++c) {
            const Point3 p{c & 1 ? hi.x : lo.x, c & 2 ? hi.y : lo.y, c & 4 ? hi.z : lo.z};
            Point3 e{};
            ogl2_camera_project_point(vt, &e, &p);
            const double px = r->x + (e.x - vt->x0) / (vt->x1 - vt->x0) * r->width;
            const double py = r->y + (e.y - vt->y0) / (vt->y1 - vt->y0) * r->height;
            x0 = std::min(x0, px), x1 = std::max(x1, px);
            y0 = std::min(y0, py), y1 = std::max(y1, py);
        }
        const int h = view_->client_height();
        const QRect box(QPoint(int(std::ceil(x0)), h - 1 - int(std::floor(y1))),
                        QPoint(int(std::floor(x1)), h - 1 - int(std::ceil(y0))));
        return box.intersected(
            QRect(QPoint(r->x, h - r->y - r->height), QSize(r->width, r->height)));
    }
};

TEST_F(PaneRayTrace, TheCommandTracesThePaneAndStopsAgain) {
    ASSERT_EQ(view_->layout(), 1);
    const QRect box = model_box();
    ASSERT_GT(box.width() * box.height(), 400) << "the kitchen lies in the pane";

    ASSERT_EQ(view_pane_menu_command(&theDocument, view_->msg_handle(), 0, kCmdRayTrace), 1);
    RtImage* image = view_->pane_image(0);
    ASSERT_NE(image, nullptr);
    // The image is read only once its progress message is in.
    QElapsedTimer t;
    t.start();
    bool whole_pass = false;
    while (!whole_pass && t.elapsed() < 60000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        whole_pass = !view_->pane_waiting(0) && !view_->progress_text().empty() &&
                     image->samples_per_pixel >= 1;
    }
    ASSERT_TRUE(whole_pass) << "no whole pass after 60 s: " << view_->progress_text();
    EXPECT_TRUE(std::regex_match(view_->progress_text(),
                                 std::regex("[0-9]+ samples per pixel in [0-9]+\\.[0-9] seconds")))
        << view_->progress_text();
    view_->PaintNow();
    const QImage traced = view_grab(view_);

    // Where the kitchen projects the picture varies, and most of it differs
    // from the background, which the pane's corner shows.
    const QRgb background = traced.pixel(box.left() > 2 ? 1 : traced.width() - 2, 1);
    int all = 0, differ = 0, lo = 255, hi = 0;
    for (int y = box.top(); y <= box.bottom(); ++y)
        for (int x = box.left(); x <= box.right(); ++x) {
            const QRgb c = traced.pixel(x, y);
            ++all;
            differ += std::abs(qRed(c) - qRed(background)) +
                          std::abs(qGreen(c) - qGreen(background)) +
                          std::abs(qBlue(c) - qBlue(background)) >
                      30;
            const int grey = qGray(c);
            lo = std::min(lo, grey);
            hi = std::max(hi, grey);
        }
    EXPECT_GT(differ * 4, all) << differ << " of " << all;
    EXPECT_GT(hi - lo, 40);

    // The command again stops the trace; the pane renders the model, which
    // the rasteriser shades otherwise than the trace.
    const int paints = view_->paint_count();
    ASSERT_EQ(view_pane_menu_command(&theDocument, view_->msg_handle(), 0, kCmdRayTrace), 1);
    EXPECT_EQ(view_->pane_image(0), nullptr);
    EXPECT_TRUE(view_->pending_mask() & 1u);
    ASSERT_TRUE(view_settle(view_));
    EXPECT_GT(view_->paint_count(), paints);
    const QImage rendered = view_grab(view_);
    int changed = 0;
    for (int y = box.top(); y <= box.bottom(); ++y)
        for (int x = box.left(); x <= box.right(); ++x)
            changed += rendered.pixel(x, y) != traced.pixel(x, y);
    EXPECT_GT(changed * 10, all) << changed << " of " << all;
}

}  // namespace KV_FILE_ID
