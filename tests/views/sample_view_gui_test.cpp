// The program started with the sample project on its command line, as
// `main` starts it, in a small main window under Xvfb: the 3D view shows
// the model in one pane and, after the four-pane command, in each of four
// panes with the separator cross in its pen's colour; a highlight circle
// shows in its pen's colour, also behind the model. The view's pixels are
// read back after its paints.
#include "platform/gl_headers.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QStatusBar>
#include <QTest>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "app/command_exec.h"
#include "foundation/command_ids.h"
#include "shell/dovud_app.h"
#include "app/services_used.h"
#include "shell/frame_access.h"
#include "shell/main_frame.h"
#include "ogl2/view_transform.h"
#include "model/document.h"
#include "model/part_boxes.h"
#include "model/pens.h"
#include "ogl2/highlights.h"
#include "platform/message_box.h"
#include "platform/registry.h"
#include "ogl2/shared_context.h"
#include "views/proj_display.h"
#include "views/view_params.h"
#include "views/view_services.h"
#include "view_pixels.h"

namespace KV_FILE_ID {
using namespace kvtest;

class SampleInTheView : public ::testing::Test {
protected:
    void SetUp() override {
        platform_message_box_set_scripted(true);
        platform_reg_write_string(RegHive::CurrentUser, "SOFTWARE\\Velmora", "LangID", "9");
        const std::string sample = std::string(KV_SOURCE_DIR) + "/examples/sample.kvo";
        app_ = std::make_unique<CDovudApp>(std::vector<std::string>{sample});
        ASSERT_TRUE(app_->InitInstance());
        frame_ = app_->main_window();
        ASSERT_NE(frame_, nullptr);
        // The view keeps the size it had before the frame got its prompt line.
        frame_->resize(640, 480 + frame_->statusBar()->sizeHint().height());
        view_ = frame_->proj_display();
        ASSERT_NE(view_, nullptr);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(view_, 60000));
        ASSERT_GT(theDocument.parts.count, 0) << "the sample is open";
        settle();
    }
    void TearDown() override {
        ogl2_highlight_clear();
        if (app_) app_->ExitInstance();
        app_.reset();
    }

    // Runs the event loop until the view has painted with nothing left to
    // paint and its size no longer changes.
    void settle() { ASSERT_TRUE(view_settle(view_)) << "the view did not settle"; }
    void run(int command) {
        ui2_execute_command(&theDocument, command, nullptr);
        settle();
    }
    QImage grab() { return view_grab(view_); }
    // The pixel box (client pixels, rows from the top) where the model's
    // box projects in a pane, clipped to the pane.
    QRect model_box(int pane) {
        ViewTransform* vt = view_->view_transform(pane);
        const ViewRect* r = view_->GetViewRect(pane);
        Point3 lo{}, hi{};
        doc_model_extents(&theDocument, &lo, &hi);
        double x0 = 1e300, x1 = -1e300, y0 = 1e300, y1 = -1e300;
        for (int c = 0; c < 8; ++c) {
            const Point3 p{c & 1 ? hi.x : lo.x, c & 2 ? hi.y : lo.y, c & 4 ? hi.z : lo.z};
            Point3 e{};
            ogl2_camera_project_point(vt, &e, &p);
            const double px = r->x + (e.x - vt->x0) / (vt->x1 - vt->x0) * r->width;
            const double py = r->y + (e.y - vt->y0) / (vt->y1 - vt->y0) * r->height;
            x0 = std::min(x0, px);
            x1 = std::max(x1, px);
            y0 = std::min(y0, py);
            y1 = std::max(y1, py);
        }
        const int h = view_->client_height();
        const QRect box(QPoint(int(std::floor(x0)), h - 1 - int(std::ceil(y1))),
                        QPoint(int(std::ceil(x1)), h - 1 - int(std::floor(y0))));
        const QRect pane_rect(QPoint(r->x, h - r->y - r->height), QSize(r->width, r->height));
        return box.intersected(pane_rect);
    }
    static double differing_share(const QImage& a, const QImage& b, const QRect& box) {
        int differ = 0, all = 0;
        for (int y = box.top(); y <= box.bottom(); ++y)
            for (int x = box.left(); x <= box.right(); ++x) {
                ++all;
                if (a.pixel(x, y) != b.pixel(x, y)) ++differ;
            }
        return all ? double(differ) / all : 0;
    }

    std::unique_ptr<CDovudApp> app_;
    Ui2MainFrame* frame_ = nullptr;
    Ogl2ProjDisplay* view_ = nullptr;
};

TEST_F(SampleInTheView, OnePaneAndFourPanesShowTheModel) {
    // The frame's 3D view: the window in its container with id 42147.
    EXPECT_EQ(ui2_active_view_window(), view_->msg_handle());
    EXPECT_EQ(ui2_proj_view_hwnd(frame_), view_->msg_handle());
    EXPECT_EQ(frame_->proj_view()->property("kv_window_id").toInt(), 42147);
    EXPECT_TRUE(frame_->proj_view()->isVisible());
    ASSERT_EQ(view_->layout(), 1);
    ASSERT_GT(view_->client_width(), 100);
    const QImage one = grab();
    const QRect box = model_box(0);
    ASSERT_GT(box.width() * box.height(), 100) << "the model lies in the pane";
    run(kCmdObjects);
    ASSERT_EQ(view_->pass_args()->flags & kRenderObjects, 0u);
    const QImage one_empty = grab();
    EXPECT_GE(differing_share(one, one_empty, box), 0.2);
    run(kCmdObjects);

    run(kCmdFourPanes);
    ASSERT_EQ(view_->layout(), 2);
    const QImage four = grab();
    QRect boxes[5];
    for (int p = 1; p <= 4; ++p) {
        boxes[p] = model_box(p);
        ASSERT_GT(boxes[p].width() * boxes[p].height(), 25) << "pane " << p;
    }
    run(kCmdObjects);
    const QImage four_empty = grab();
    for (int p = 1; p <= 4; ++p)
        EXPECT_GE(differing_share(four, four_empty, boxes[p]), 0.2) << "pane " << p;

    // The separator cross in the screen colour of its pen (29).
    double r = 0, g = 0, b = 0;
    doc_pen_colour(theDocument, theDocument.display_pen[9], 1, &r, &g, &b);
    const QColor pen(int(std::lround(r * 255)), int(std::lround(g * 255)),
                     int(std::lround(b * 255)));
    const ViewRect* lower_left = view_->GetViewRect(1);
    const int h = view_->client_height();
    const int gap = view_->separator_width();
    ASSERT_GT(gap, 0);
    const auto near_pen = [&](QRgb c) {
        return std::abs(qRed(c) - pen.red()) <= 2 && std::abs(qGreen(c) - pen.green()) <= 2 &&
               std::abs(qBlue(c) - pen.blue()) <= 2;
    };
    for (int i = 0; i < gap; ++i) {
        EXPECT_TRUE(near_pen(four.pixel(lower_left->width + i, h / 4))) << "vertical, " << i;
        EXPECT_TRUE(near_pen(four.pixel(lower_left->width / 2, h - 1 - (lower_left->height + i))))
            << "horizontal, " << i;
    }
}

// The window system's copy of the window: the shaded faces show in their
// pens' colours. A project whose pen table reached the view as zeroes drew
// every face black, which the grey background and shadow do not tell apart
// from an empty pane by brightness alone, so the test looks for colour.
TEST_F(SampleInTheView, FacesShowInTheirPenColoursOnTheScreen) {
    ASSERT_EQ(view_->layout(), 1);
    const std::uint32_t flags = view_->pass_args()->flags;
    ASSERT_NE(flags & kRenderShaded, 0u);
    ASSERT_NE(flags & kRenderSolid, 0u);
    const QRect box = model_box(0);
    ASSERT_GT(box.width() * box.height(), 100) << "the model lies in the pane";

    // Share of the box's pixels with a clear hue, and of those near the
    // carcass pen's own hue (red, its pen 2 in the sample).
    double r = 0, g = 0, b = 0;
    doc_pen_colour(theDocument, 2, 1, &r, &g, &b);
    EXPECT_GT(r, 0.5) << "the sample's carcass pen is red";
    EXPECT_LT(std::max(g, b), 0.25);
    double coloured = 0, carcass = 0;
    const auto measure = [&]() {
        const QImage shot = view_->screen()->grabWindow(view_->winId()).toImage();
        if (shot.isNull() || !shot.rect().contains(box)) return false;
        int all = 0, hue = 0, red = 0;
        for (int y = box.top(); y <= box.bottom(); ++y)
            for (int x = box.left(); x <= box.right(); ++x) {
                const QRgb c = shot.pixel(x, y);
                const int hi = std::max({qRed(c), qGreen(c), qBlue(c)});
                const int lo = std::min({qRed(c), qGreen(c), qBlue(c)});
                ++all;
                if (hi - lo >= 48) ++hue;
                if (qRed(c) >= 96 && qRed(c) - std::max(qGreen(c), qBlue(c)) >= 64) ++red;
            }
        coloured = double(hue) / all;
        carcass = double(red) / all;
        return coloured >= 0.2 && carcass >= 0.02;
    };
    EXPECT_TRUE(QTest::qWaitFor(measure, 60000))
        << "coloured share " << coloured << ", carcass red share " << carcass;
}

// The perspective view of the sample, as the window system shows it: the
// model is seen from outside, whole, after the perspective command, after
// "Default camera" and after ten wheel notches out and ten back in.
TEST_F(SampleInTheView, PerspectiveShowsTheWholeModelFromOutside) {
    // The window's pixels as the window system has them, once two shots in
    // a row agree (the copy has caught up with the last paint).
    const auto screen_shot = [&]() {
        settle();
        const auto shoot = [&] {
            return view_->screen()
                ->grabWindow(view_->winId())
                .toImage()
                .convertToFormat(QImage::Format_RGB32);
        };
        QImage shot = shoot();
        for (int i = 0; i < 60; ++i) {
            QTest::qWait(50);
            QImage again = shoot();
            if (!again.isNull() && again == shot) break;
            shot = again;
        }
        return shot;
    };
    // Model pixels: where the pane differs from the same view without the
    // objects. The share of the pane they cover, and how many of them lie on
    // each border of the pane (bottom, left, top, right).
    struct Coverage {
        double share = 0;
        int on_border[4] = {0, 0, 0, 0};
        int border_length[4] = {0, 0, 0, 0};
    };
    const auto coverage = [&]() {
        const QImage with = screen_shot();
        run(kCmdObjects);
        const QImage without = screen_shot();
        run(kCmdObjects);
        Coverage c;
        const ViewRect* r = view_->GetViewRect(0);
        const int h = view_->client_height();
        const QRect pane(QPoint(r->x, h - r->y - r->height), QSize(r->width, r->height));
        if (with.size() != without.size() || !with.rect().contains(pane)) return c;
        int model = 0;
        for (int y = pane.top(); y <= pane.bottom(); ++y)
            for (int x = pane.left(); x <= pane.right(); ++x) {
                const QRgb a = with.pixel(x, y), b = without.pixel(x, y);
                if (std::abs(qRed(a) - qRed(b)) <= 8 && std::abs(qGreen(a) - qGreen(b)) <= 8 &&
                    std::abs(qBlue(a) - qBlue(b)) <= 8)
                    continue;
                ++model;
                if (y == pane.bottom()) ++c.on_border[0];
                if (x == pane.left()) ++c.on_border[1];
                if (y == pane.top()) ++c.on_border[2];
                if (x == pane.right()) ++c.on_border[3];
            }
        c.share = double(model) / (double(pane.width()) * pane.height());
        c.border_length[0] = c.border_length[2] = pane.width();
        c.border_length[1] = c.border_length[3] = pane.height();
        return c;
    };
    const char* const border_names[4] = {"bottom", "left", "top", "right"};
    // Model pixels in at least a quarter of the pane; with `whole`, none on
    // a border, else background on each border.
    const auto expect_seen = [&](const char* what, bool whole) {
        SCOPED_TRACE(what);
        const ViewCamera* camera = view_->camera(0);
        ASSERT_NE(camera, nullptr);
        ASSERT_EQ(camera->type, kCameraPerspective);
        const Coverage c = coverage();
        EXPECT_GE(c.share, 0.25);
        for (int b = 0; b < 4; ++b) {
            if (whole) {
                EXPECT_EQ(c.on_border[b], 0) << border_names[b];
            } else {
                EXPECT_LT(c.on_border[b], c.border_length[b]) << border_names[b];
            }
        }
    };

    run(kCmdPerspective);
    ASSERT_EQ(view_->layout(), 1);
    expect_seen("Perspective", true);

    // A camera block whose eye sits inside the model, a little off its
    // centre: "Default camera" fits it again.
    double t[3];
    view_params_target(theDocument, &t[0], &t[1], &t[2]);
    view_params_set_eye(&theDocument, t[0], t[1] - 34, t[2]);
    view_params_refresh_panes(&theDocument);
    settle();
    ASSERT_NEAR(view_->camera(0)->eye.y, t[1] - 34, 1e-9);
    run(kCmdDefaultCamera);
    expect_seen("Default camera", true);

    // Ten notches away from the user widen the angle, ten towards narrow it
    // again (each notch towards takes a fifth off, so the way back ends a
    // little nearer than it started).
    const double angle = view_->camera(0)->view_angle;
    const QPoint centre(view_->client_width() / 2, view_->client_height() / 2);
    for (const int delta : {120, -120}) {
        for (int i = 0; i < 10; ++i) {
            QWheelEvent wheel(QPointF(centre), view_->mapToGlobal(QPointF(centre)), QPoint(),
                              QPoint(0, delta), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase,
                              false);
            QCoreApplication::sendEvent(view_, &wheel);
        }
        settle();
        if (delta > 0) {
            EXPECT_GT(view_->camera(0)->view_angle, angle);
        }
    }
    EXPECT_LT(view_->camera(0)->view_angle, angle);
    expect_seen("ten notches out and ten in", false);
}

// Whether the line of sight from p towards the viewer (direction d, up to
// t_max times d) passes through the box lo..hi.
bool sight_line_crosses_box(const double p[3], const double d[3], double t_max, const double lo[3],
                            const double hi[3]) {
    double t0 = 1e-9, t1 = t_max;
    for (int k = 0; k < 3; ++k) {
        if (std::abs(d[k]) < 1e-12) {
            if (p[k] < lo[k] || p[k] > hi[k]) return false;
            continue;
        }
        double a = (lo[k] - p[k]) / d[k], b = (hi[k] - p[k]) / d[k];
        if (a > b) std::swap(a, b);
        t0 = std::max(t0, a);
        t1 = std::min(t1, b);
        if (t0 > t1) return false;
    }
    return true;
}

// A highlight circle of 128 segments around the first cabinet, as measuring
// a radius shows one: after a redraw the pane shows the circle's pen colour
// along it, also along the arc that runs behind the cabinet (the thinner
// hidden copy).
TEST_F(SampleInTheView, AHighlightCircleShowsItsPenAlsoBehindTheFirstCabinet) {
    ASSERT_EQ(view_->layout(), 1);
    // The first cabinet: parts 1 to 5 (sides, bottom, back, door).
    double lo[3] = {1e300, 1e300, 1e300}, hi[3] = {-1e300, -1e300, -1e300};
    for (int part = 1; part <= 5; ++part) {
        double b[6];
        ASSERT_EQ(
            doc_part_bounding_box(&theDocument, part, &b[0], &b[3], &b[1], &b[4], &b[2], &b[5]), 0);
        for (int k = 0; k < 3; ++k) {
            lo[k] = std::min(lo[k], b[k]);
            hi[k] = std::max(hi[k], b[k + 3]);
        }
    }
    // Level at mid height, a tenth of the plan diagonal clear of the cabinet.
    const Point3 centre{(lo[0] + hi[0]) / 2, (lo[1] + hi[1]) / 2, (lo[2] + hi[2]) / 2};
    const double radius = 0.6 * std::hypot(hi[0] - lo[0], hi[1] - lo[1]);
    const Point3 up{0, 0, 1};
    constexpr int kPen = 3;  // green: no board of the sample has it
    double r = 0, g = 0, b = 0;
    doc_pen_colour(theDocument, kPen, 1, &r, &g, &b);
    const QColor pen(int(std::lround(r * 255)), int(std::lround(g * 255)),
                     int(std::lround(b * 255)));
    const auto near_pen = [&](QRgb c) {
        return std::abs(qRed(c) - pen.red()) <= 40 && std::abs(qGreen(c) - pen.green()) <= 40 &&
               std::abs(qBlue(c) - pen.blue()) <= 40;
    };
    const QImage before = grab();

    HighlightSegment segment{};
    segment.pen = kPen;
    segment.width_pen = kPen;
    segment.wider = 2;
    segment.linetype = 1;
    ASSERT_GE(ogl2_highlight_add_circle(&theDocument, &centre, &up, radius, &segment, 128), 0);
    ASSERT_EQ(ogl2_highlight_count(), 128);
    view_redraw_all(&theDocument);
    settle();
    const QImage after = grab();

    // The middle of each segment, in client pixels, and whether the cabinet
    // stands between it and the viewer.
    ViewTransform* vt = view_->view_transform(0);
    const ViewRect* rect = view_->GetViewRect(0);
    const int h = view_->client_height();
    double eye[4];
    ogl2_camera_eye_homogeneous(vt, eye);
    int front_seen = 0, front_all = 0, behind_seen = 0, behind_all = 0, before_pen = 0;
    for (int k = 0; k < 128; ++k) {
        HighlightSegment s{};
        ogl2_highlight_get(&s, k + 1);
        const double p[3] = {(s.start[0] + s.end[0]) / 2, (s.start[1] + s.end[1]) / 2,
                             (s.start[2] + s.end[2]) / 2};
        Point3 e{};
        const Point3 world{p[0], p[1], p[2]};
        ogl2_camera_project_point(vt, &e, &world);
        const double fx = rect->x + (e.x - vt->x0) / (vt->x1 - vt->x0) * rect->width;
        const double fy = rect->y + (e.y - vt->y0) / (vt->y1 - vt->y0) * rect->height;
        const int x = int(std::lround(fx)), y = h - 1 - int(std::lround(fy));
        if (x < rect->x + 3 || x > rect->x + rect->width - 4 || y < 3 || y > h - 4) continue;
        double d[3] = {eye[0], eye[1], eye[2]};
        double t_max = 1e300;
        if (eye[3] != 0) {
            for (int c = 0; c < 3; ++c) d[c] = eye[c] - p[c];
            t_max = 1;
        }
        // Shrunk by more than a board's thickness, so the line of sight
        // surely meets a board.
        const double inner_lo[3] = {lo[0] + 25, lo[1] + 25, lo[2] + 25};
        const double inner_hi[3] = {hi[0] - 25, hi[1] - 25, hi[2] - 25};
        const bool behind = sight_line_crosses_box(p, d, t_max, inner_lo, inner_hi);
        bool seen = false;
        for (int dy = -2; dy <= 2 && !seen; ++dy)
            for (int dx = -2; dx <= 2 && !seen; ++dx) {
                seen = near_pen(after.pixel(x + dx, y + dy));
                if (near_pen(before.pixel(x + dx, y + dy))) ++before_pen;
            }
        ++(behind ? behind_all : front_all);
        if (seen) ++(behind ? behind_seen : front_seen);
    }
    EXPECT_EQ(before_pen, 0) << "the pen's colour was there before the circle";
    ASSERT_GE(front_all, 32) << "the circle lies in the pane";
    ASSERT_GE(behind_all, 8) << "part of the circle runs behind the cabinet";
    EXPECT_GE(front_seen, front_all * 9 / 10) << front_seen << " of " << front_all;
    EXPECT_GE(behind_seen, behind_all * 8 / 10) << behind_seen << " of " << behind_all;

    // Cleared, the circle goes with the next redraw (the y axis keeps its
    // green).
    ogl2_highlight_clear();
    view_redraw_all(&theDocument);
    settle();
    const auto pen_pixels = [&](const QImage& image) {
        int n = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (near_pen(image.pixel(x, y))) ++n;
        return n;
    };
    const int with_circle = pen_pixels(after), without = pen_pixels(before);
    EXPECT_GT(with_circle, without + 200);
    EXPECT_NEAR(pen_pixels(grab()), without, 5);
}

}  // namespace KV_FILE_ID
