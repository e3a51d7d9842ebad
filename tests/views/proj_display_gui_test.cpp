// The 3D view window under Xvfb: its records and messages (layout and
// camera changes under the veto of the input contexts, the queries, the
// history commands), the pending mask observed through the panes each
// paint renders, and the progressive ray trace of a pane.
#include "platform/gl_headers.h"

#include <QApplication>
#include <QCoreApplication>
#include <QCursor>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QScreen>
#include <QTest>
#include <QWindow>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "app/command_exec.h"
#include "app/input_context.h"
#include "model/drawing_units.h"
#include "model/part_table.h"
#include "model/scales_images.h"
#include "ogl2/shared_context.h"
#include "platform/message_box.h"
#include "platform/window_message.h"
#include "raytracer/raytracer_display.h"
#include "raytracer/rt_film.h"
#include "raytracer/rt_job.h"
#include "tests/model/mesh_fixture.h"
#include "tests/support/test_document.h"
#include "views/overlay_state.h"
#include "views/proj_display.h"
#include "views/view_camera.h"
#include "views/view_messages.h"

namespace KV_FILE_ID {
using namespace kvtest;

constexpr unsigned kAllPaneBits = 0x1E;  // panes 1..4

// An input context bound to a pane of a window, as a navigation loop
// binds it; binding flags: bit 0 window changes allowed, bit 1 turning.
struct BoundContext {
    InputContext ctx;
    BoundContext(WindowHandle view, int pane, int flags) {
        ui2_push_input_context(4, &ctx);
        ctx.drag_kind = 1;
        ctx.bound_view = view;
        ctx.bound_pane = pane;
        ctx.binding_flags = flags;
    }
    ~BoundContext() { ui2_pop_input_context(); }
    BoundContext(const BoundContext&) = delete;
    BoundContext& operator=(const BoundContext&) = delete;
};

ViewCamera top_camera(double x0) {
    ViewCamera c{};
    view_camera_init(&c, kCameraTop, -360, -360, nullptr);
    c.x0 = x0;
    return c;
}

ViewCamera axo_camera(double pitch, double yaw) {
    ViewCamera c{};
    view_camera_init(&c, kCameraAxonometric, pitch, yaw, nullptr);
    return c;
}

class ProjDisplayMessages : public ::testing::Test {
protected:
    // The window is shown for its client size; without the shared context
    // it paints nothing.
    void SetUp() override {
        view_ = std::make_unique<Ogl2ProjDisplay>(doc_.d);
        resize(803, 603);
    }
    void resize(int w, int h) {
        view_->resize(w, h);
        if (!view_->isVisible()) {
            view_->show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(view_.get(), 60000));
        }
        QElapsedTimer t;
        t.start();
        while ((view_->client_width() != w || view_->client_height() != h) && t.elapsed() < 30000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        ASSERT_EQ(view_->client_width(), w);
        ASSERT_EQ(view_->client_height(), h);
    }
    void TearDown() override {
        view_.reset();
        while (ui2_current_input_context()) ui2_pop_input_context();
    }
    WindowHandle h() { return view_->msg_handle(); }
    intptr_t send(unsigned message, uintptr_t wparam, intptr_t lparam = 0) {
        return platform_send_message(h(), message, wparam, lparam);
    }
    template <typename T>
    T* ask(unsigned message, uintptr_t wparam) {
        return reinterpret_cast<T*>(send(message, wparam));
    }
    intptr_t set_layout(int layout, const ViewCamera* cameras) {
        return send(kViewMsgSetLayout, static_cast<uintptr_t>(layout),
                    reinterpret_cast<intptr_t>(cameras));
    }
    intptr_t four_panes() {
        const ViewCamera cams[4] = {top_camera(1), top_camera(2), top_camera(3), top_camera(4)};
        return set_layout(2, cams);
    }

    StartedDocument doc_;
    std::unique_ptr<Ogl2ProjDisplay> view_;
};

TEST_F(ProjDisplayMessages, StartsWithTheStartOptionsInOnePane) {
    auto* args = ask<RenderPassArgs>(kViewMsgDisplayFlags, 0);
    ASSERT_EQ(args, view_->pass_args());
    EXPECT_EQ(args->flags, 0xEF45u);
    EXPECT_EQ(args->overlay_mode, 1);
    EXPECT_EQ(args->subframe_count, 0);
    EXPECT_EQ(send(kViewMsgIsFourPane, 0), 0);
    EXPECT_EQ(view_->layout(), 1);
    EXPECT_EQ(view_->objectName(), "KAVRO_Ogl2ProjDisplay");
}

TEST_F(ProjDisplayMessages, PaneRectanglesAndHitTest) {
    ASSERT_EQ(four_panes(), 1);
    auto* r = ask<ViewRect>(kViewMsgViewRect, 3);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->x, 403);
    EXPECT_EQ(r->y, 303);
    EXPECT_EQ(r->width, 400);
    EXPECT_EQ(r->height, 300);
    EXPECT_EQ(ask<ViewRect>(kViewMsgViewRect, 5), nullptr);
    EXPECT_EQ(ask<ViewRect>(kViewMsgViewRect, static_cast<uintptr_t>(-1)), nullptr);
    EXPECT_EQ(view_->HitTestView(500, 100), std::make_pair(h(), 3));
    EXPECT_EQ(view_->HitTestView(401, 100).second, -1);
    EXPECT_EQ(view_->HitTestView(900, 5).second, -2);
    // A screen point becomes a 0..1 position of the pane it is given.
    const QPoint screen = view_->mapToGlobal(QPoint(603, 153));
    double point[2] = {double(screen.x()), double(screen.y())};
    EXPECT_EQ(send(kViewMsgScreenToPane, 3, reinterpret_cast<intptr_t>(point)), 1);
    EXPECT_NEAR(point[0], 200.5 / 400, 1e-9);
    EXPECT_NEAR(point[1], (603 - 153 - 1 + 0.5 - 303) / 300.0, 1e-9);
    ASSERT_EQ(set_layout(1, nullptr), 1);
    EXPECT_EQ(view_->HitTestView(401, 100).second, 0);

    // Narrower than the separator: the left panes have no width, their
    // aspect ratio is 1 where they have no height.
    resize(2, 603);
    EXPECT_LE(view_->GetViewRect(1)->width, 0);
    resize(803, 2);
    EXPECT_EQ(view_->GetViewRect(2)->aspect, 1.0);
}

TEST_F(ProjDisplayMessages, AMoveOverTheSeparatorPostsNothing) {
    ASSERT_EQ(four_panes(), 1);
    InputContext ctx;
    InputEvent event;
    ui2_push_input_context(2, &ctx);
    ui2_accept_mouse_move(1);
    ctx.waiting = &event;
    QTest::mouseMove(view_.get(), QPoint(500, 100), 1);
    EXPECT_EQ(event.kind, kInputEventMouseMove) << "a move over a pane is posted";
    event = InputEvent{};
    QTest::mouseMove(view_.get(), QPoint(401, 100), 1);
    EXPECT_EQ(event.kind, 0);
    ctx.waiting = nullptr;
    ui2_pop_input_context();
}

TEST_F(ProjDisplayMessages, LayoutChangesUnderTheVeto) {
    {
        // A loop bound to pane 0 forbids leaving the one-pane layout.
        BoundContext loop(h(), 0, 3);
        EXPECT_EQ(four_panes(), -2);
        EXPECT_EQ(view_->layout(), 1);
        EXPECT_EQ(send(kViewMsgIsFourPane, 0), 0);
    }
    EXPECT_EQ(four_panes(), 1);
    EXPECT_EQ(view_->pending_mask() & kAllPaneBits, kAllPaneBits);
    EXPECT_DOUBLE_EQ(view_->camera(3)->x0, 3);
    {
        BoundContext loop(h(), 2, 3);
        ViewCamera one = top_camera(9);
        EXPECT_EQ(set_layout(1, &one), -2) << "leaving four panes needs all four free";
    }
    EXPECT_EQ(set_layout(0, nullptr), 1) << "0 toggles";
    EXPECT_EQ(view_->layout(), 1);
}

// Within the same layout each changed camera is offered to the contexts
// with the kind of its change.
TEST_F(ProjDisplayMessages, CameraChangesUnderTheVeto) {
    ViewCamera start = axo_camera(30, 40);
    ASSERT_EQ(set_layout(1, &start), 1);
    struct Case {
        const char* what;
        ViewCamera camera;
        int flags;  // of the loop bound to pane 0
        intptr_t result;
    } cases[] = {
        {"equal camera asks no one", axo_camera(30, 40), 0, 1},
        {"another view type (kind 2)", top_camera(-1), 1, -2},
        {"another type with turning allowed", top_camera(-1), 2, 1},
        {"new axonometry angles (kind 4)", axo_camera(31, 40), 1, -2},
        {"only the window (kind 8)",
         [] {
             ViewCamera c = axo_camera(30, 40);
             c.x1 = 5;
             return c;
         }(),
         2, -2},
        {"only the window, zoom allowed",
         [] {
             ViewCamera c = axo_camera(30, 40);
             c.x1 = 5;
             return c;
         }(),
         1, 1},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(set_layout(1, &start), 1);
        BoundContext loop(h(), 0, c.flags);
        EXPECT_EQ(set_layout(1, &c.camera), c.result) << c.what;
        EXPECT_TRUE(ogl2_camera_records_equal(view_->camera(0), c.result == 1 ? &c.camera : &start))
            << c.what;
    }
    // Four panes: a loop in pane 2 refuses only pane 2's change.
    ASSERT_EQ(four_panes(), 1);
    BoundContext loop(h(), 2, 0);
    const ViewCamera same[4] = {top_camera(1), top_camera(2), top_camera(3), top_camera(4)};
    EXPECT_EQ(set_layout(2, same), 1);
    const ViewCamera pane2_moved[4] = {top_camera(1), top_camera(7), top_camera(3), top_camera(4)};
    EXPECT_EQ(set_layout(2, pane2_moved), -2);
    EXPECT_DOUBLE_EQ(view_->camera(2)->x0, 2);
}

TEST_F(ProjDisplayMessages, PaneCameraAndQueries) {
    const ViewCamera c = top_camera(5);
    // One pane: only pane 0 exists.
    EXPECT_EQ(send(kViewMsgSetPaneCamera, 1, reinterpret_cast<intptr_t>(&c)), -1);
    EXPECT_EQ(ask<ViewCamera>(kViewMsgPaneCamera, 1), nullptr);
    EXPECT_EQ(ask<ViewTransform>(kViewMsgPaneTransform, 1), nullptr);
    EXPECT_EQ(ask<ViewPaneFrame>(kViewMsgPaneFrame, 1), nullptr);
    EXPECT_EQ(ask<ViewCamera>(kViewMsgPaneCamera, static_cast<uintptr_t>(-1)), nullptr);
    EXPECT_EQ(ask<ViewCamera>(kViewMsgPaneCamera, 0), view_->camera(0));
    EXPECT_EQ(send(kViewMsgPaneInLayout, 0), 1);
    EXPECT_EQ(send(kViewMsgPaneInLayout, 1), 0);
    EXPECT_EQ(send(kViewMsgPaneCameraType, 1), 0) << "one pane answers 0";
    view_->PaintNow();  // without GL nothing paints, the mask stays
    const unsigned before = view_->pending_mask();
    EXPECT_EQ(send(kViewMsgSetPaneCamera, 0, reinterpret_cast<intptr_t>(&c)), 1);
    EXPECT_DOUBLE_EQ(view_->camera(0)->x0, 5);
    EXPECT_EQ(view_->pending_mask(), before | 1u);

    ASSERT_EQ(four_panes(), 1);
    EXPECT_EQ(send(kViewMsgIsFourPane, 0), 1);
    EXPECT_EQ(ask<ViewCamera>(kViewMsgPaneCamera, 0), nullptr);
    EXPECT_EQ(ask<ViewTransform>(kViewMsgPaneTransform, 4), view_->view_transform(4));
    EXPECT_EQ(send(kViewMsgSetPaneCamera, 0, reinterpret_cast<intptr_t>(&c)), -1);
    ViewCamera axo = axo_camera(20, 30);
    EXPECT_EQ(send(kViewMsgSetPaneCamera, 3, reinterpret_cast<intptr_t>(&axo)), 1);
    EXPECT_EQ(send(kViewMsgPaneCameraType, 3), kCameraAxonometric);
    EXPECT_EQ(send(kViewMsgPaneCameraType, 1), kCameraTop);
    EXPECT_EQ(send(kViewMsgPaneCameraType, 0), 0);
    {
        BoundContext loop(h(), 3, 0);
        ViewCamera turned = axo_camera(25, 30);
        EXPECT_EQ(send(kViewMsgSetPaneCamera, 3, reinterpret_cast<intptr_t>(&turned)), -1);
    }
}

TEST_F(ProjDisplayMessages, PreviousAndNextViewWalkTheHistory) {
    unsigned now = 1000;
    ui2_set_tick_source([&now] { return now; });
    for (int i = 1; i <= 3; ++i) {
        const ViewCamera c = top_camera(i);
        ASSERT_EQ(set_layout(1, &c), 1);
        ASSERT_EQ(send(kViewMsgPushHistory, 0), 0);
        now += 1000;
    }
    send(kViewMsgCommand, 41916);
    EXPECT_DOUBLE_EQ(view_->camera(0)->x0, 2);
    send(kViewMsgCommand, 41916);
    EXPECT_DOUBLE_EQ(view_->camera(0)->x0, 1);
    send(kViewMsgCommand, 41917);
    EXPECT_DOUBLE_EQ(view_->camera(0)->x0, 2);
    EXPECT_EQ(view_history_count(view_->history()), 3);
    ui2_set_tick_source(nullptr);
}

// A double click that hits no part: a perspective pane goes back to the
// default camera; a negative pane is ignored.
TEST_F(ProjDisplayMessages, DoubleClickWithoutAPart) {
    ViewCamera persp{};
    view_camera_init(&persp, kCameraPerspective, -360, -360, nullptr);
    ASSERT_EQ(set_layout(1, &persp), 1);
    const int before = ui2_command_history_count();
    EXPECT_EQ(view_->OnViewClick(h(), -1, 0, 0.5, 0.5), 0);
    EXPECT_EQ(ui2_command_history_count(), before);
    EXPECT_EQ(view_->OnViewClick(h(), 0, 0, 0.5, 0.5), 0);
    ASSERT_EQ(ui2_command_history_count(), before + 1);
    EXPECT_EQ(ui2_command_history_at(ui2_command_history_index()), 40256);
}

// ---- painting ---------------------------------------------------------------------------

// The window with the panes rendered by each of its paints; a resize
// notes kResized between them.
constexpr unsigned kResized = 0xFFFFFFFFu;
class CountingView : public Ogl2ProjDisplay {
public:
    using Ogl2ProjDisplay::Ogl2ProjDisplay;
    std::vector<unsigned> paints;

protected:
    void resizeEvent(QResizeEvent* event) override {
        Ogl2ProjDisplay::resizeEvent(event);
        paints.push_back(kResized);
    }
    void OnPaint() override {
        const int before = paint_count();
        Ogl2ProjDisplay::OnPaint();
        if (paint_count() > before) paints.push_back(rendered_last_paint());
    }
};

// Watches, while it lives, for events the window system sends to a window
// (exposes, crossings, real pointer moves), as against those the test sends
// itself.
class WindowSystemEvents : public QObject {
public:
    explicit WindowSystemEvents(QWindow* window) : window_(window) {
        QCoreApplication::instance()->installEventFilter(this);
    }
    ~WindowSystemEvents() override { QCoreApplication::instance()->removeEventFilter(this); }
    WindowSystemEvents(const WindowSystemEvents&) = delete;
    WindowSystemEvents& operator=(const WindowSystemEvents&) = delete;
    bool seen() const { return seen_; }
    bool eventFilter(QObject* receiver, QEvent* event) override {
        if (receiver == window_ && event->spontaneous()) seen_ = true;
        return false;
    }

private:
    QWindow* window_;
    bool seen_ = false;
};

class ProjDisplayPaint : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_GE(CreateDummyContext(), 0);
        RtJobTestHooks hooks;
        hooks.processors = 2;
        hooks.keep_priority = 1;
        rt_job_set_test_hooks(hooks);
        add_box_part(doc_.d, {0, 0, 0}, {10, 10, 5});
        view_ = std::make_unique<CountingView>(doc_.d);
        view_->resize(163, 123);
        // Every GUI test shares one display, and its pointer rests wherever
        // the last test that moved it left it. Under a resting pointer, any
        // other test's window passing over this one sends it a real leave
        // and enter, and a mark then follows the real pointer: the window
        // opens in the other half of the screen, away from the pointer.
        const QRect screen = QGuiApplication::primaryScreen()->geometry();
        const QPoint pointer = QCursor::pos();
        view_->setPosition(pointer.x() < screen.center().x() ? screen.right() - 163 - 8 : 8,
                           pointer.y() < screen.center().y() ? screen.bottom() - 123 - 8 : 8);
        view_->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(view_.get(), 60000));
        ASSERT_EQ(view_->Setup(), 0);
        paint();
    }
    void TearDown() override {
        view_.reset();
        QCoreApplication::sendPostedEvents();
        ogl2_destroy_dummy_context();
        rt_job_set_test_hooks(RtJobTestHooks{});
    }
    WindowHandle h() { return view_->msg_handle(); }
    intptr_t send(unsigned message, uintptr_t wparam, intptr_t lparam = 0) {
        return platform_send_message(h(), message, wparam, lparam);
    }
    // Paints what is pending now, as the window system's update would.
    unsigned paint() {
        const int before = view_->paint_count();
        view_update_window(h());
        return view_->paint_count() > before ? view_->rendered_last_paint() : 0xDEAD;
    }
    void four_panes() {
        ViewCamera cams[4];
        const int types[4] = {kCameraTop, kCameraFront, kCameraSide, kCameraAxonometric};
        for (int i = 0; i < 4; ++i) {
            view_camera_init(&cams[i], types[i], -360, -360, nullptr);
            view_camera_complete(doc_.d, &cams[i], 0);
        }
        ASSERT_EQ(send(kViewMsgSetLayout, 2, reinterpret_cast<intptr_t>(cams)), 1);
    }
    // What the window shows (BGRA, rows from the bottom).
    std::vector<std::uint8_t> front() {
        const int w = view_->client_width(), h = view_->client_height();
        std::vector<std::uint8_t> px(std::size_t(w) * h * 4);
        view_->MakeCurrent();
        glReadBuffer(GL_FRONT);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, w, h, GL_BGRA, GL_UNSIGNED_BYTE, px.data());
        ogl2_make_shared_context_current();
        return px;
    }
    // The frame-copy texture's pixels (BGRA, rows from the bottom).
    std::vector<std::uint8_t> frame_copy(int* row_length) {
        const FrameTexture* t = view_->accumulation();
        view_->MakeCurrent();
        std::vector<std::uint8_t> px(std::size_t(t->texture_width) * t->texture_height * 4);
        glBindTexture(GL_TEXTURE_2D, t->name);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glGetTexImage(GL_TEXTURE_2D, 0, GL_BGRA, GL_UNSIGNED_BYTE, px.data());
        glBindTexture(GL_TEXTURE_2D, 0);
        ogl2_make_shared_context_current();
        *row_length = t->texture_width;
        return px;
    }
    // Whether the pane shows the traced box: inside the box's projection
    // (through the ray tracer's own camera for the pane's view) most
    // pixels differ from the pane's corner, which shows the background.
    bool pane_shows_box(int pane) {
        int row = 0;
        const std::vector<std::uint8_t> px = frame_copy(&row);
        const ViewRect& r = *view_->GetViewRect(pane);
        RtSettings s{};
        s.width = r.width;
        s.height = r.height;
        s.view = *view_->view_transform(pane);
        RtCamera cam{};
        if ((s.view.kind == 1 ? rt_camera_setup_orthographic(&cam, &s)
                              : rt_camera_setup_perspective(&cam, &s)) != 0)
            return false;
        double lo[2] = {1e9, 1e9}, hi[2] = {-1e9, -1e9};
        for (int i = 0; i < 8; ++i) {
            const float p[3] = {i & 1 ? 10.0f : 0.0f, i & 2 ? 10.0f : 0.0f, i & 4 ? 5.0f : 0.0f};
            RtRay ray;
            float w[2];
            if (cam.project(&ray, w, p, &cam) != 0) return false;
            const double x = (w[0] - s.view.x0) / cam.pixel_width;
            const double y = (w[1] - s.view.y0) / cam.pixel_height;
            lo[0] = std::min(lo[0], x), hi[0] = std::max(hi[0], x);
            lo[1] = std::min(lo[1], y), hi[1] = std::max(hi[1], y);
        }
        const auto at = [&](int x, int y) {
            return &px[4 * (std::size_t(r.y + y) * row + r.x + x)];
        };
        const std::uint8_t* background = at(0, 0);
        int inside = 0, differ = 0;
        for (int y = std::max(0, int(lo[1]) + 1); y < std::min(r.height, int(hi[1])); ++y)
            for (int x = std::max(0, int(lo[0]) + 1); x < std::min(r.width, int(hi[0])); ++x) {
                const std::uint8_t* p = at(x, y);
                ++inside;
                differ += std::abs(p[0] - background[0]) + std::abs(p[1] - background[1]) +
                              std::abs(p[2] - background[2]) >
                          24;
            }
        return inside > 0 && differ * 2 > inside;
    }
    // Runs the event loop until the condition holds (at most 20 s).
    template <typename F>
    bool wait_for(F done) {
        QElapsedTimer t;
        t.start();
        while (!done() && t.elapsed() < 120000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        return done();
    }

    StartedDocument doc_;
    std::unique_ptr<CountingView> view_;
};

TEST_F(ProjDisplayPaint, OnlyPendingPanesAreRendered) {
    EXPECT_EQ(send(kViewMsgRedraw, kViewAllPanes), 0);
    EXPECT_EQ(paint(), 1u) << "one pane: pane 0";
    send(kViewMsgRedraw, 0);
    EXPECT_EQ(paint(), 0u) << "a redraw without panes renders none";
    four_panes();
    EXPECT_EQ(paint(), kAllPaneBits);
    // Without pending panes the same picture comes from the textures.
    const std::vector<std::uint8_t> rendered = front();
    send(kViewMsgRedraw, 0);
    EXPECT_EQ(paint(), 0u);
    EXPECT_TRUE(rendered == front());
    EXPECT_FALSE(std::all_of(rendered.begin(), rendered.end(),
                             [&](std::uint8_t b) { return b == rendered[0]; }));
    send(kViewMsgRedraw, 1u << 2);
    EXPECT_EQ(paint(), 1u << 2);
    view_->resize(203, 153);
    ASSERT_TRUE(wait_for([&] { return view_->client_width() == 203; }));
    send(kViewMsgRedraw, 0);
    paint();
    // The first paint after the last resize.
    const auto& p = view_->paints;
    const auto last_resize = std::find(p.rbegin(), p.rend(), kResized);
    ASSERT_NE(last_resize, p.rend());
    ASSERT_NE(last_resize, p.rbegin());
    EXPECT_EQ(*std::prev(last_resize), kAllPaneBits) << "a resize renders all";
    EXPECT_EQ(view_->separator_width(), 3);

    // Scale and separator width are read at every paint; a new width lays
    // the panes out again.
    ASSERT_EQ(doc_set_drawing_scale(doc_.d, 20, 0), 0);
    doc_->settings.globale_zeichendicken_trennkreuz = 5;
    send(kViewMsgRedraw, 0);
    EXPECT_EQ(paint(), kAllPaneBits);
    EXPECT_DOUBLE_EQ(view_->pass_args()->model_to_mm, 1 / unit_document_scale_factor(*doc_));
    EXPECT_NE(view_->pass_args()->model_to_mm, 1.0);
    EXPECT_EQ(view_->separator_width(), 5);
    EXPECT_EQ(view_->GetViewRect(3)->x, view_->GetViewRect(1)->width + 5);
}

// A mark at the mouse (the crosshair here) follows the pointer: a move
// repaints the pane once, the window system's repeat of the same position
// does not, and an idle window stays idle.
TEST_F(ProjDisplayPaint, AMoveRepaintsOnceWhileAMarkFollowsTheMouse) {
    const auto move = [this](QPoint p) {
        QMouseEvent e(QEvent::MouseMove, p, view_->mapToGlobal(p), Qt::NoButton, Qt::NoButton,
                      Qt::NoModifier);
        QCoreApplication::sendEvent(view_.get(), &e);
    };
    // Paints over 300 ms of leaving the window alone. Another test's window
    // passing over this one can still expose it: a stretch in which the
    // window system sent the view anything is tried again (up to ten
    // times); a view that repaints by itself repaints in every stretch.
    const auto idle_paints = [this] {
        for (int attempt = 1;; ++attempt) {
            WindowSystemEvents outside(view_.get());
            const int before = view_->paint_count();
            QElapsedTimer t;
            t.start();
            while (t.elapsed() < 300) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
            const int painted = view_->paint_count() - before;
            if (painted == 0 || !outside.seen() || attempt == 10) return painted;
        }
    };
    move({40, 40});
    paint();
    ui2_apply_marker(4);
    move({50, 40});
    EXPECT_NE(paint(), 0xDEADu) << "a move repaints";
    move({50, 40});
    EXPECT_EQ(paint(), 0xDEADu) << "the same position again does not";
    EXPECT_EQ(idle_paints(), 0);
    move({51, 41});
    EXPECT_NE(paint(), 0xDEADu);
    EXPECT_EQ(idle_paints(), 0);

    // Without the mark the next move takes the crosshair away; then moves
    // repaint no more.
    ui2_apply_marker(0);
    move({52, 41});
    EXPECT_NE(paint(), 0xDEADu);
    move({53, 41});
    EXPECT_EQ(paint(), 0xDEADu);
    ui2_forget_mouse_view();
}

// A command moves the drag frame when its loop takes the mouse move, which
// can be after the window painted for that move: the frame repaints the
// pane under the mouse itself, once for each change and never without one.
TEST_F(ProjDisplayPaint, TheDragFrameRepaintsThePaneUnderTheMouseWhenItChanges) {
    QMouseEvent e(QEvent::MouseMove, QPointF(40, 40), view_->mapToGlobal(QPointF(40, 40)),
                  Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(view_.get(), &e);
    paint();
    const struct {
        const char* what;
        void (*change)();
        bool repaints;
    } steps[] = {
        {"shown", [] { view_drag_frame_set(0, 0, 1, 1, 1, 1, 1, 1, 0, 0, 37); }, true},
        {"the same frame again", [] { view_drag_frame_set(0, 0, 1, 1, 1, 1, 1, 1, 0, 0, 37); },
         false},
        {"grown", [] { view_drag_frame_set_rect(0, 0, 2, 3); }, true},
        {"the same rectangle", [] { view_drag_frame_set_rect(0, 0, 2, 3); }, false},
        {"another pen", [] { view_drag_frame_set(0, 0, 2, 3, 1, 1, 1, 1, 0, 0, 38); }, true},
        {"off", [] { view_drag_frame_off(nullptr); }, true},
        {"off again", [] { view_drag_frame_off(nullptr); }, false},
    };
    for (const auto& step : steps) {
        step.change();
        EXPECT_EQ(paint() != 0xDEADu, step.repaints) << step.what;
    }
    // Outside every view the frame asks nobody.
    ui2_forget_mouse_view();
    view_drag_frame_set(0, 0, 1, 1, 1, 1, 1, 1, 0, 0, 37);
    EXPECT_EQ(paint(), 0xDEADu);
    view_drag_frame_off(nullptr);
}

TEST_F(ProjDisplayPaint, ARayTraceInAPane) {
    four_panes();
    paint();
    EXPECT_EQ(send(kViewMsgRtStart, 2, 0), 0);
    RtImage* image = view_->pane_image(2);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->width, view_->GetViewRect(2)->width);
    EXPECT_TRUE(view_->rt_timer_running());
    EXPECT_EQ(view_->rt_timer_interval(), kViewRtFirstRefreshMs);

    // The timer asks for a refinement, the job posts its progress, the
    // window uploads the image into the pane.
    ASSERT_TRUE(wait_for([&] {
        return !view_->pane_waiting(2) && !view_->progress_text().empty() &&
               image->samples_per_pixel >= 1;
    }));
    EXPECT_TRUE(pane_shows_box(2));
    const std::string text = view_->progress_text();
    EXPECT_EQ(text.find(std::to_string(image->samples_per_pixel) + " samples per pixel in "), 0u)
        << text;
    paint();
    // Step 9 of the paint keeps the trace going.
    EXPECT_TRUE(view_->rt_timer_running());
    EXPECT_EQ(view_->rt_timer_interval(), kViewRtRefreshMs);
    // One refresh in flight: the timer's request sets the waiting flag.
    ASSERT_TRUE(wait_for([&] { return view_->pane_waiting(2); }));
    EXPECT_FALSE(view_->rt_timer_running());

    send(kViewMsgRedraw, kViewAllPanes);
    EXPECT_EQ(paint(), (1u << 1) | (1u << 3) | (1u << 4));
    EXPECT_TRUE(pane_shows_box(2)) << "the pane keeps the image";

    // Progress of another image, or for another pane, changes nothing.
    RtImage other{};
    EXPECT_EQ(send(kViewMsgRtProgress, reinterpret_cast<uintptr_t>(&other), 2), 1);
    EXPECT_EQ(send(kViewMsgRtProgress, reinterpret_cast<uintptr_t>(image), 3), 1);
    EXPECT_EQ(send(kViewMsgRtProgress, reinterpret_cast<uintptr_t>(image), -1), 1);

    // A second start stops the trace and renders the pane again.
    EXPECT_EQ(send(kViewMsgRtStart, 2, 0), 0);
    EXPECT_EQ(view_->pane_image(2), nullptr);
    EXPECT_FALSE(view_->pane_waiting(2));
    EXPECT_TRUE(view_->pending_mask() & (1u << 2));
    EXPECT_EQ(paint() & (1u << 2), 1u << 2);
}

// A start with a non-zero lParam traces the pane's camera in a ray-trace
// window of its own; the pane keeps its model image.
TEST_F(ProjDisplayPaint, ARayTraceInAWindow) {
    const auto trace_windows = [] {
        std::vector<QWidget*> found;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (dynamic_cast<RaytracerDisplay*>(w)) found.push_back(w);
        return found;
    };
    ASSERT_TRUE(trace_windows().empty());
    EXPECT_EQ(send(kViewMsgRtStart, 0, 1), 0);
    EXPECT_EQ(view_->pane_image(0), nullptr);
    const std::vector<QWidget*> opened = trace_windows();
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0]->windowTitle().toStdString(), "Raytracing image...");
    EXPECT_TRUE(opened[0]->isVisible());
    // Closing asks whether to save the picture first: No.
    platform_message_box_set_scripted(true);
    platform_message_box_queue_answer(IDNO);
    opened[0]->close();  // deletes itself
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(trace_windows().empty());
}

TEST_F(ProjDisplayPaint, ClosingTheViewWhileATraceRuns) {
    EXPECT_EQ(send(kViewMsgRtStart, 0, 0), 0);
    ASSERT_NE(view_->pane_image(0), nullptr);
    ASSERT_TRUE(wait_for([&] { return view_->pane_waiting(0); }));
    view_.reset();
    // Progress still on its way finds no window.
    QCoreApplication::processEvents();
    QTest::qWait(50);
    QCoreApplication::sendPostedEvents();
}

}  // namespace KV_FILE_ID
