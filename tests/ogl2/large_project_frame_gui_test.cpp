// A project of 100,000 boards, as large kitchen plans grow, painted by the
// 3D view window at a small size in the display a new view starts with. A
// frame that builds no buffer queues more drawing between its fences than
// the frame that builds them; where the fences go changes no draw, so the
// picture is the one of fences after every call, pixel for pixel. The
// boards stand close, in rows that hide each other, with pens and line
// types changing from board to board, so that every pixel holds the depth
// of many parts.
#include "platform/gl_headers.h"

#include <QCoreApplication>
#include <QImage>
#include <QTest>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include "ogl2/gpu_cache.h"
#include "ogl2/linetype_textures.h"
#include "ogl2/render_passes.h"
#include "ogl2/shared_context.h"
#include "platform/window_message.h"
#include "tests/model/mesh_fixture.h"
#include "tests/support/test_document.h"
#include "tests/support/view_pixels.h"
#include "views/proj_display.h"
#include "views/view_camera.h"
#include "views/view_messages.h"

namespace KV_FILE_ID {
using namespace kvtest;

constexpr int kSide = 317;  // kSide x kSide boards, a few more than 100,000

void add_boards(Document* doc) {
    const std::vector<std::vector<int>> faces = {{1, 3, 4, 2}, {5, 6, 8, 7}, {1, 2, 6, 5},
                                                 {3, 7, 8, 4}, {1, 5, 7, 3}, {2, 4, 8, 6}};
    std::vector<Pt> p(8);
    for (int i = 0; i < kSide * kSide; ++i) {
        const double x = (i % kSide) * 10.0, y = (i / kSide) * 3.0;
        const Pt lo{x, y, 0}, hi{x + 8, y + 1, 4.0 + (i % 5)};
        for (int k = 0; k < 8; ++k)
            p[std::size_t(k)] =
                Pt{(k & 1) ? hi[0] : lo[0], (k & 2) ? hi[1] : lo[1], (k & 4) ? hi[2] : lo[2]};
        add_mesh_part(doc, p, faces, true, 1 + i % 10, 1 + i % 20);
    }
}

class LargeProject : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_GE(CreateDummyContext(), 0);
        theDocument.settings.line_program = kLinePathUndecided;
        add_boards(doc_.d);
        view_ = std::make_unique<Ogl2ProjDisplay>(doc_.d);
        view_->resize(200, 150);
        view_->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(view_.get(), 60000));
        ASSERT_EQ(view_->Setup(), 0);
        doc_->settings.line_program = theDocument.settings.line_program;
        ViewCamera axo{};
        view_camera_init(&axo, kCameraAxonometric, -360, -360, nullptr);
        view_camera_complete(doc_.d, &axo, 0);
        ASSERT_EQ(platform_send_message(view_->msg_handle(), kViewMsgSetLayout, 1,
                                        reinterpret_cast<intptr_t>(&axo)),
                  1);
    }
    void TearDown() override {
        ogl2_draw_call_vertices(0);
        ogl2_make_shared_context_current();
        ogl2_element_caches_free_all(doc_.d);
        view_.reset();
        QCoreApplication::sendPostedEvents();
        ogl2_linetype_textures_cleanup();
        ogl2_destroy_dummy_context();
    }
    // Paints the window now and answers what it shows.
    QImage paint() {
        view_msg_redraw(view_->msg_handle(), 0x7FFFFFFF, 1);
        view_->PaintNow();
        return view_grab(view_.get());
    }

    StartedDocument doc_;
    std::unique_ptr<Ogl2ProjDisplay> view_;
};

TEST_F(LargeProject, FramesThatOnlyDrawShowWhatFencesAfterEveryCallShowed) {
    view_->pass_args()->flags = kRenderObjects | kRenderShaded | kRenderEdges | kRenderSolid |
                                kRenderShadowPlane | kRenderAntialias | kRenderAllAxes |
                                kRenderSmallAxes;
    const QImage built = paint();  // the frame that builds the buffers
    // A call size of its own keeps every frame's fences after every call.
    ogl2_draw_call_vertices(6 * 5460);
    const QImage tight = paint();
    ogl2_draw_call_vertices(0);
    const QImage loose = paint();
    const QRgb corner = loose.pixel(0, loose.height() - 1);
    int drawn = 0;
    for (int y = 0; y < loose.height(); ++y)
        for (int x = 0; x < loose.width(); ++x) {
            const QRgb c = loose.pixel(x, y);
            const int apart = std::abs(qRed(c) - qRed(corner)) +
                              std::abs(qGreen(c) - qGreen(corner)) +
                              std::abs(qBlue(c) - qBlue(corner));
            drawn += apart > 30;
        }
    EXPECT_GT(drawn, loose.width() * loose.height() / 10) << "the boards are drawn";
    EXPECT_TRUE(loose == tight) << "fences after every call";
    EXPECT_TRUE(loose == built) << "the frame that built the buffers";
}

}  // namespace KV_FILE_ID
