// The zoom rectangle in the started program's 3D view under Xvfb: while the
// second corner is dragged, the pane shows the rubber band's frame in its
// pen's screen colour; once the button is released the frame is off and
// its outline gone. The mouse is driven by QTest events on timers, each
// waiting until the command's loop has taken the one before it.
#include "platform/gl_headers.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QStatusBar>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "app/command_exec.h"
#include "app/input_context.h"
#include "loop_script.h"
#include "model/document.h"
#include "model/part_boxes.h"
#include "model/pens.h"
#include "started_app.h"
#include "view_pixels.h"
#include "foundation/command_ids.h"
#include "views/overlay_state.h"
#include "views/proj_display.h"

namespace KV_FILE_ID {
using namespace kvtest;

class ZoomRectangleGui : public StartedAppInView {
protected:
    std::vector<std::string> command_line() const override {
        return {std::string(KV_SOURCE_DIR) + "/examples/sample.kvo"};
    }
    void SetUp() override {
        StartedAppInView::SetUp();
        ASSERT_TRUE(show_view(640, 480 + status_bar_height()));
        ASSERT_GT(theDocument.parts.count, 0) << "the sample is open";
        ASSERT_TRUE(view_settle(view_));
        QTest::lastMouseTimestamp += 100000;
        t0_ = static_cast<unsigned>(QTest::lastMouseTimestamp);
    }

    void at(unsigned ms) { QTest::lastMouseTimestamp = static_cast<int>(t0_ + ms) - 1; }
    const ViewRect& pane() { return *view_->GetViewRect(0); }

    // Client pixel (rows from the top) of a point of the pane's view window.
    QPointF pixel_of(double x, double y) {
        const ViewTransform* vt = view_->view_transform(0);
        const ViewRect& r = pane();
        const double px = r.x + (x - vt->x0) / (vt->x1 - vt->x0) * r.width;
        const double py = r.y + (y - vt->y0) / (vt->y1 - vt->y0) * r.height;
        return QPointF(px, view_->client_height() - py);
    }

    // The frame's rectangle in client pixels, through the pane's view now.
    QRectF frame_pixels(const DragFrame& f) {
        return QRectF(pixel_of(f.x, f.y), pixel_of(f.x + f.width, f.y + f.height)).normalized();
    }

    // Share of points along the four edges of a pixel rectangle where the
    // image shows the colour (within 2 per channel, in a pixel next to the
    // point).
    double outline_share(const QImage& image, const QRectF& box, QColor colour) {
        const double x0 = box.left(), x1 = box.right(), y0 = box.top(), y1 = box.bottom();
        const auto near_colour = [&](int x, int y) {
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx) {
                    if (!image.rect().contains(x + dx, y + dy)) continue;
                    const QRgb c = image.pixel(x + dx, y + dy);
                    if (std::abs(qRed(c) - colour.red()) <= 2 &&
                        std::abs(qGreen(c) - colour.green()) <= 2 &&
                        std::abs(qBlue(c) - colour.blue()) <= 2)
                        return true;
                }
            return false;
        };
        int all = 0, hits = 0;
        for (int k = 1; k < 20; ++k) {
            const double u = k / 20.0;
            const QPointF points[4] = {{x0 + u * (x1 - x0), y0},
                                       {x0 + u * (x1 - x0), y1},
                                       {x0, y0 + u * (y1 - y0)},
                                       {x1, y0 + u * (y1 - y0)}};
            for (const QPointF& p : points) {
                ++all;
                hits += near_colour(int(std::lround(p.x())), int(std::lround(p.y())));
            }
        }
        return double(hits) / all;
    }

    unsigned t0_ = 0;
};

TEST_F(ZoomRectangleGui, TheRubberBandShowsItsFrameUntilReleased) {
    // A colour of the frame's pen that nothing else of the sample shows.
    const QColor pen(204, 51, 153);
    doc_set_pen_colour(&theDocument, doc_overlay_pen(theDocument, 37), 1, pen.redF(), pen.greenF(),
                       pen.blueF());

    // A band in the upper left of the pane, away from the model's middle.
    const ViewRect& rect = pane();
    const QPoint first(rect.width / 10, rect.height / 8);
    const QPoint second(rect.width / 3, rect.height / 3);
    const QImage before = view_grab(view_);

    DragFrame shown{};
    QRectF box;
    QImage during;
    int paints = 0;
    LoopScript script;
    script
        .then(
            [&] {
                at(100);
                QTest::mousePress(view_, Qt::LeftButton, {}, first, 1);
            },
            [] {
                const InputContext* c = ui2_current_input_context();
                return c && c->waiting;
            })
        .then(
            [&] {
                at(400);
                QTest::mouseMove(view_, second, 1);
                paints = view_->paint_count();
            },
            [] { return ui2_bound_drag_kind() != 0; })
        .then(
            [&] {
                shown = view_drag_frame();
                box = frame_pixels(shown);
                during = view_grab(view_);
                at(600);
                QTest::mouseRelease(view_, Qt::LeftButton, {}, second, 1);
            },
            [&] {
                // The band has grown and the view has painted since.
                return view_drag_frame_is_on() && std::fabs(view_drag_frame().width) > 0 &&
                       view_->paint_count() > paints && view_->pending_mask() == 0;
            });
    script.start();
    ui2_execute_command(&theDocument, kCmdZoomRectangle, nullptr);
    ASSERT_TRUE(script.finished()) << "steps taken: " << script.taken();
    EXPECT_EQ(ui2_current_input_context(), nullptr);

    EXPECT_EQ(shown.on, 1);
    EXPECT_EQ(shown.solid_outline, 1);
    EXPECT_EQ(shown.no_handles, 1);
    EXPECT_EQ(shown.pen, doc_overlay_pen(theDocument, 37));
    EXPECT_GT(box.width(), 50);
    EXPECT_GT(box.height(), 50);
    EXPECT_LT(outline_share(before, box, pen), 0.2) << "the frame's place before the band";
    EXPECT_GT(outline_share(during, box, pen), 0.9) << "the frame in its pen's colour";

    EXPECT_EQ(view_drag_frame_is_on(), 0);
    ASSERT_TRUE(view_settle(view_));
    EXPECT_LT(outline_share(view_grab(view_), box, pen), 0.2) << "the outline is gone";
}

}  // namespace KV_FILE_ID
