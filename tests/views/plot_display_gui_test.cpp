// The plot view window under Xvfb: its state message under the veto of the
// input contexts, the hit test and rectangle, when a paint renders the
// sheet (a new state, a forced redraw, a new size; not a redraw of the
// overlays, nor a view without a sheet), the window widened to the view,
// the history commands, the double click and the wheel, and the sheet's
// image, which holds the background and is laid over the window as it is.
#include "platform/gl_headers.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

#include "app/input_context.h"
#include "foundation/command_ids.h"
#include "ogl2/shared_context.h"
#include "plot/plot_sheets.h"
#include "platform/window_message.h"
#include "tests/support/test_document.h"
#include "tests/support/view_pixels.h"
#include "views/plot_display.h"
#include "views/view_messages.h"

namespace KV_FILE_ID {
using namespace kvtest;

// An input context bound to the plot view as a loop binds it; binding flag
// bit 0 allows window changes.
struct BoundContext {
    InputContext ctx;
    BoundContext(WindowHandle view, int flags) {
        ui2_push_input_context(4, &ctx);
        ctx.drag_kind = 1;
        ctx.bound_view = view;
        ctx.bound_pane = kViewIndexPlot;
        ctx.binding_flags = flags;
    }
    ~BoundContext() { ui2_pop_input_context(); }
    BoundContext(const BoundContext&) = delete;
    BoundContext& operator=(const BoundContext&) = delete;
};

class PlotDisplay : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_GE(CreateDummyContext(), 0);
        ui2_set_tick_source([this] { return clock_; });
        ASSERT_EQ(plot_create_sheet(doc_.d, "A4", 0), 1);
        plot_sheet_set_size(doc_.d, 1, 11880, 8400);
        sheet_id_ = plot_sheet_id(*doc_, 1);
        view_ = std::make_unique<Ogl2PlotDisplay>(doc_.d);
        view_->resize(400, 300);
        view_->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(view_.get(), 60000));
        QElapsedTimer t;
        t.start();
        while (view_->client_width() != 400 && t.elapsed() < 30000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        ASSERT_EQ(view_->client_width(), 400);
        ASSERT_EQ(view_->Setup(), 0);
        settle();
    }
    // Resizes the window and runs the event loop until its client area has
    // the new width.
    void resize_to(int width, int height) {
        view_->resize(width, height);
        QElapsedTimer t;
        t.start();
        while (view_->client_width() != width && t.elapsed() < 30000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    // Runs the event loop until the window has painted what its showing
    // asked for and stays quiet.
    void settle() {
        QElapsedTimer t;
        t.start();
        int quiet = 0, last = -1;
        while (quiet < 5 && t.elapsed() < 120000) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
            QTest::qWait(10);
            view_update_window(h());
            const bool idle = view_->paint_count() == last && !view_->pending();
            quiet = idle ? quiet + 1 : 0;
            last = view_->paint_count();
        }
        ASSERT_GE(quiet, 5) << "the window did not settle";
    }
    void TearDown() override {
        view_.reset();
        while (ui2_current_input_context()) ui2_pop_input_context();
        ui2_set_tick_source(nullptr);
        QCoreApplication::sendPostedEvents();
        ogl2_destroy_dummy_context();
    }
    WindowHandle h() { return view_->msg_handle(); }
    intptr_t send(unsigned message, uintptr_t wparam, intptr_t lparam = 0) {
        return platform_send_message(h(), message, wparam, lparam);
    }
    intptr_t set_state(const PlotViewState& s) {
        return send(kViewMsgSetPlotView, 0, reinterpret_cast<intptr_t>(&s));
    }
    // Paints what is pending, as the window system's update would: the
    // number of sheet renders that paint made, or -1 when nothing painted.
    int paint() {
        const int paints = view_->paint_count(), renders = view_->sheet_renders();
        view_update_window(h());
        return view_->paint_count() > paints ? view_->sheet_renders() - renders : -1;
    }
    PlotViewState a4(double x0, double x1, double y0, double y1, int flags = 4) {
        return PlotViewState{sheet_id_, flags, x0, x1, y0, y1};
    }

    StartedDocument doc_;
    std::unique_ptr<Ogl2PlotDisplay> view_;
    int sheet_id_ = 0;
    unsigned clock_ = 10000;
};

TEST_F(PlotDisplay, StateMessageTakesANewRecordUnlessRefused) {
    auto* state = reinterpret_cast<PlotViewState*>(send(kViewMsgPlotView, kViewIndexPlot));
    ASSERT_EQ(state, view_->state());
    EXPECT_EQ(state->sheet_id, 0);
    EXPECT_EQ(state->flags, 2);
    EXPECT_EQ(view_->objectName(), "KAVRO_Ogl2PlotDisplay");

    // The same record: 2, and nothing is painted again.
    const PlotViewState same = *state;
    EXPECT_EQ(set_state(same), 2);
    EXPECT_EQ(paint(), -1);

    EXPECT_EQ(set_state(PlotViewState{sheet_id_ + 7, 4, 0, 10, 0, 10}), -1) << "no such sheet";

    {
        // Another sheet needs the view free (kind 1): any bound input refuses it.
        BoundContext bound(h(), 1);
        EXPECT_EQ(set_state(a4(0, 100, 0, 100)), -2);
    }
    EXPECT_EQ(view_->state()->sheet_id, 0);
    EXPECT_EQ(set_state(a4(0, 100, 0, 100)), 1);
    EXPECT_TRUE(view_->pending());
    EXPECT_EQ(paint(), 1);
    {
        // A new window on the same sheet is a window change (kind 8).
        BoundContext bound(h(), 0);
        EXPECT_EQ(set_state(a4(0, 200, 0, 100)), -2);
    }
    {
        BoundContext bound(h(), 1);
        EXPECT_EQ(set_state(a4(0, 200, 0, 100)), 1);
    }
    EXPECT_EQ(view_->state()->x1, 200);
    EXPECT_EQ(set_state(a4(0, 200, 0, 100)), 2);
}

TEST_F(PlotDisplay, HitTestAndRectangleCoverTheClientArea) {
    EXPECT_EQ(view_->HitTestView(0, 0), std::make_pair(h(), kViewIndexPlot));
    EXPECT_EQ(view_->HitTestView(399, 299).second, kViewIndexPlot);
    EXPECT_EQ(view_->HitTestView(400, 10).second, -1);
    EXPECT_EQ(view_->HitTestView(10, -1).second, -1);
    auto* r = reinterpret_cast<ViewRect*>(send(kViewMsgViewRect, kViewIndexPlot));
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->x, 0);
    EXPECT_EQ(r->y, 0);
    EXPECT_EQ(r->width, 400);
    EXPECT_EQ(r->height, 300);
    EXPECT_DOUBLE_EQ(r->aspect, 400.0 / 300);
    EXPECT_EQ(send(kViewMsgViewRect, 0), 0);

    PlotRenderTargets t{};
    view_->GetRenderTargets(&t);
    EXPECT_EQ(t.state, view_->render_target_state());
    EXPECT_NE(t.buffers, nullptr);
    EXPECT_NE(t.frame_copy, nullptr);
    EXPECT_NE(t.frames[1], nullptr);
    EXPECT_NE(t.canvas, nullptr);
    EXPECT_EQ(t.rect.width, 400);
    EXPECT_EQ(t.set_mask, 0) << "no 3D view with anti-aliasing here";
}

TEST_F(PlotDisplay, TheSheetIsRenderedOnlyWhenAskedFor) {
    // A view without a sheet paints background and overlays only.
    EXPECT_EQ(send(kViewMsgRedraw, kViewAllPanes), 0);
    EXPECT_EQ(paint(), 0);

    ASSERT_EQ(set_state(a4(0, 11880, 0, 8400)), 1);
    EXPECT_EQ(paint(), 1);
    send(kViewMsgRedraw, 0);  // the overlays only
    EXPECT_EQ(paint(), 0);
    send(kViewMsgRedraw, 1);
    EXPECT_EQ(paint(), 1);
    EXPECT_EQ(paint(), -1) << "nothing asked for";

    // A new size renders the sheet again.
    const int renders = view_->sheet_renders();
    resize_to(300, 300);
    settle();
    EXPECT_GE(view_->sheet_renders(), renders + 1);
    EXPECT_EQ(view_->GetViewRect(kViewIndexPlot)->aspect, 1.0);

    // A sheet that has gone keeps the cached image: nothing is rendered.
    plot_sheet_set_id(doc_.d, 1, sheet_id_ + 50);
    send(kViewMsgRedraw, 1);
    EXPECT_EQ(paint(), 0);
}

// The sheet's image is laid over the window without blending, so a sheet
// render must leave every pixel of it opaque: the background round the
// paper and the paper over the rest, with no seam between them wherever the
// paper's edges fall. The image is first filled with a transparent marker
// so that a pixel left undrawn shows. A repaint of the overlays only shows
// the same window again, and the image it laid is looked at afterwards.
TEST_F(PlotDisplay, TheSheetsImageIsOpaqueAndARecomposeShowsTheSameWindow) {
    send(kViewMsgRedraw, 1);
    paint();
    const QImage background = view_grab(view_.get());

    PlotRenderTargets t{};
    view_->GetRenderTargets(&t);
    const FrameTexture& image = *t.frame_copy;
    const auto texels = [&] {
        return std::vector<std::uint8_t>(static_cast<std::size_t>(image.texture_width) *
                                         image.texture_height * 4);
    };
    const struct {
        const char* what;
        PlotViewState state;
        bool background_only;
    } cases[] = {
        {"whole paper with room round it", a4(-2000, 13880, -1500, 9900), false},
        {"the paper fills the window", a4(3000, 7000, 2000, 5000), false},
        {"paper edges between pixels", a4(-333.3, 11000.7, 777.7, 9100.1, 8), false},
        {"paper off the right side", a4(9000.4, 15000.2, 1000, 4500.5, 8), false},
        {"paper wholly out of view", a4(20000, 24000, 0, 3000), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        view_->MakeCurrent();
        std::vector<std::uint8_t> px = texels();
        for (std::size_t i = 0; i < px.size(); i += 4) px[i] = px[i + 2] = 255;  // magenta, alpha 0
        glBindTexture(GL_TEXTURE_2D, image.name);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, image.texture_width, image.texture_height, GL_RGBA,
                        GL_UNSIGNED_BYTE, px.data());
        glBindTexture(GL_TEXTURE_2D, 0);
        ogl2_make_shared_context_current();

        ASSERT_EQ(set_state(c.state), 1);
        ASSERT_EQ(paint(), 1);
        const QImage rendered = view_grab(view_.get());

        // The recompose lays the image, which holds the sheet from then on.
        send(kViewMsgRedraw, 0);
        ASSERT_EQ(paint(), 0);
        EXPECT_EQ(view_grab(view_.get()), rendered) << "a recompose changed the window";
        if (c.background_only) {
            EXPECT_EQ(rendered, background) << "only background in view";
        }

        view_->MakeCurrent();
        px = texels();
        glBindTexture(GL_TEXTURE_2D, image.name);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
        glBindTexture(GL_TEXTURE_2D, 0);
        ogl2_make_shared_context_current();
        int undrawn = 0, first_x = -1, first_y = -1;
        for (int y = 0; y < 300; ++y)
            for (int x = 0; x < 400; ++x)
                if (px[(static_cast<std::size_t>(y) * image.texture_width + x) * 4 + 3] != 255 &&
                    undrawn++ == 0) {
                    first_x = x;
                    first_y = y;
                }
        EXPECT_EQ(undrawn, 0) << "first at " << first_x << ", " << first_y << " from the bottom";
    }
}

// Round the paper the sheet's image shows the background as the view shows
// it without a sheet, pixel for pixel, whether the background is one colour
// (which may be cleared in) or a gradient. The columns compared lie left of
// the paper's shadow.
TEST_F(PlotDisplay, TheBackgroundRoundThePaperIsTheViewsBackground) {
    const struct {
        const char* what;
        double corners[12];
    } cases[] = {
        {"one grey", {0.25, 0.25, 0.25, 0.25, 0.25, 0.25, 0.25, 0.25, 0.25, 0.25, 0.25, 0.25}},
        {"one colour halfway between two levels",
         {0.5, 0.2, 0.9, 0.5, 0.2, 0.9, 0.5, 0.2, 0.9, 0.5, 0.2, 0.9}},
        {"one colour of thirds",
         {1.0 / 3, 2.0 / 3, 0.1, 1.0 / 3, 2.0 / 3, 0.1, 1.0 / 3, 2.0 / 3, 0.1, 1.0 / 3, 2.0 / 3,
          0.1}},
        {"a gradient", {0.1, 0.2, 0.3, 0.9, 0.2, 0.3, 0.9, 0.8, 0.3, 0.1, 0.8, 0.7}},
        {"one corner apart", {0.4, 0.4, 0.4, 0.4, 0.4, 0.4, 0.4, 0.4, 0.41, 0.4, 0.4, 0.4}},
    };
    const PlotViewState no_sheet{0, 4, -2000, 13880, -1500, 9900};
    const PlotViewState paper = a4(-2000, 13880, -1500, 9900);
    constexpr int kColumns = 24;  // the shadow starts about 29 pixels in
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::copy(std::begin(c.corners), std::end(c.corners), doc_.d->settings.background);
        ASSERT_EQ(set_state(no_sheet), 1);
        paint();
        const QImage background = view_grab(view_.get());
        ASSERT_EQ(set_state(paper), 1);
        ASSERT_EQ(paint(), 1);
        const QImage sheet = view_grab(view_.get());
        ASSERT_EQ(sheet.size(), background.size());
        int differ = 0;
        for (int y = 0; y < sheet.height(); ++y)
            for (int x = 0; x < kColumns; ++x)
                differ += sheet.pixel(x, y) != background.pixel(x, y) ? 1 : 0;
        EXPECT_EQ(differ, 0);
        EXPECT_NE(sheet.pixel(kColumns, 150), sheet.pixel(200, 150))
            << "paper and background alike";
    }
}

// A sheet rendered again before any paint laid its image: a recompose shows
// the last render, not the one before it, also after a new size.
TEST_F(PlotDisplay, ARecomposeShowsTheLastRender) {
    ASSERT_EQ(set_state(a4(0, 11880, 0, 8400)), 1);
    ASSERT_EQ(paint(), 1);
    ASSERT_EQ(set_state(a4(3000, 7000, 2000, 5000)), 1);
    ASSERT_EQ(paint(), 1);
    const QImage second = view_grab(view_.get());
    send(kViewMsgRedraw, 0);
    ASSERT_EQ(paint(), 0);
    EXPECT_EQ(view_grab(view_.get()), second);

    resize_to(300, 300);
    settle();
    const QImage resized = view_grab(view_.get());
    ASSERT_EQ(resized.width(), 300);
    send(kViewMsgRedraw, 0);
    ASSERT_EQ(paint(), 0);
    EXPECT_EQ(view_grab(view_.get()), resized);
}

TEST_F(PlotDisplay, PaintWidensTheWindowToTheView) {
    // The initial 4000 x 4000 window in a 4:3 view keeps its height.
    send(kViewMsgRedraw, 1);
    paint();
    const PlotViewState* s = view_->state();
    EXPECT_NEAR(s->x1 - s->x0, 4000 * 4.0 / 3, 1e-9);
    EXPECT_NEAR(s->x0 + s->x1, 4000, 1e-9);
    EXPECT_EQ(s->y0, 0);
    EXPECT_EQ(s->y1, 4000);
    EXPECT_EQ(view_->view_transform()->x0, s->x0);
    EXPECT_EQ(view_->view_transform()->y1, s->y1);
    // With flag 8 the window stays as it is.
    ASSERT_EQ(set_state(a4(0, 1000, 0, 1000, 8)), 1);
    paint();
    EXPECT_EQ(view_->state()->x1, 1000);
    EXPECT_EQ(view_->view_transform()->x1, 1000);
}

TEST_F(PlotDisplay, PreviousAndNextWalkTheHistory) {
    ASSERT_EQ(set_state(a4(0, 100, 0, 100, 8)), 1);
    send(kViewMsgPushHistory, 0);
    clock_ += 1000;
    ASSERT_EQ(set_state(a4(0, 300, 0, 300, 8)), 1);
    send(kViewMsgPushHistory, 0);
    send(kViewMsgCommand, kCmdPreviousPlotView);
    EXPECT_EQ(view_->state()->x1, 100);
    EXPECT_TRUE(view_->pending());
    send(kViewMsgCommand, kCmdNextPlotView);
    EXPECT_EQ(view_->state()->x1, 300);
    {
        // A step the running input refuses leaves the view where it is.
        BoundContext bound(h(), 0);
        send(kViewMsgCommand, kCmdPreviousPlotView);
    }
    EXPECT_EQ(view_->state()->x1, 300);
}

TEST_F(PlotDisplay, DoubleClickOnNoViewportAndTheWheel) {
    ASSERT_EQ(set_state(a4(0, 1000, 0, 1000, 8)), 1);
    EXPECT_EQ(view_->OnViewClick(h(), kViewIndexPlot, 0, 0.5, 0.5), 0);
    EXPECT_EQ(view_->OnViewClick(h(), -1, 0, 0.5, 0.5), 0);

    doc_->settings.scroll_richtung = 1;
    EXPECT_EQ(view_->OnViewWheel(h(), kViewIndexPlot, 0.5, 0.5, 1), 1);
    EXPECT_DOUBLE_EQ(view_->state()->x0, -100);
    EXPECT_DOUBLE_EQ(view_->state()->x1, 1100);
    EXPECT_TRUE(view_->pending());
}

}  // namespace KV_FILE_ID
