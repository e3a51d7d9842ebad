// The canvas: clipping of rectangles, clearing, the pane origin and clip,
// both uploads (rows flipped into the texture) and the premultiplied blend
// over the GL picture with the image's top row at the top.
#include "platform/gl_headers.h"

#include "ogl2/canvas.h"
#include "ogl2/offscreen.h"

#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

#include <vector>

#include "gl_test_window.h"

namespace KV_FILE_ID {
using namespace kvtest;

TEST(CanvasRects, ClippedToTheCanvasWithRowsFromTheTop) {
    struct Case {
        int x, y, w, h;
        bool inside;
        CanvasRect expected;
    } cases[] = {
        {-10, -10, 20, 20, true, {0, 0, 10, 10, 90}},
        {0, 0, 100, 100, true, {0, 0, 100, 100, 0}},
        {90, 95, 50, 50, true, {90, 95, 10, 5, 0}},
        {10, 20, 30, 40, true, {10, 20, 30, 40, 40}},
        {-20, 0, 20, 10, false, {}},  // ends left of the canvas
        {100, 0, 5, 5, false, {}},    // starts right of it
        {0, -5, 10, 5, false, {}},
        {0, 100, 10, 10, false, {}},
        {5, 5, 0, 10, false, {}},
    };
    for (const Case& c : cases) {
        CanvasRect r{};
        EXPECT_EQ(ogl2_canvas_clip_rect(100, 100, c.x, c.y, c.w, c.h, &r), c.inside)
            << c.x << "," << c.y << " " << c.w << "x" << c.h;
        if (!c.inside) continue;
        EXPECT_EQ(r.x, c.expected.x);
        EXPECT_EQ(r.y, c.expected.y);
        EXPECT_EQ(r.width, c.expected.width);
        EXPECT_EQ(r.height, c.expected.height);
        EXPECT_EQ(r.top, c.expected.top);
    }
}

class Canvas : public ::testing::Test {
protected:
    void SetUp() override {
        window_ = std::make_unique<GlTestWindow>(64, 64);
        ASSERT_TRUE(window_->ok());
        ASSERT_EQ(ogl2_canvas_create(&canvas_, 100, 100), 0);
    }
    void TearDown() override {
        ogl2_canvas_free(&canvas_);
        window_.reset();
        ogl2_destroy_dummy_context();
    }
    // Alpha of image pixel (x, row from the top).
    int alpha(int x, int row) const { return qAlpha(canvas_.image->pixel(x, row)); }
    void fill(QColor colour) {
        QPainter& p = *ogl2_canvas_graphics(&canvas_);
        p.resetTransform();
        p.setClipping(false);
        p.setCompositionMode(QPainter::CompositionMode_Source);
        p.fillRect(QRect(0, 0, 100, 100), colour);
        p.setCompositionMode(QPainter::CompositionMode_SourceOver);
    }
    // The texture's BGRA bytes, rows as stored (image row 0 first).
    std::vector<unsigned char> texture() const {
        std::vector<unsigned char> px(static_cast<size_t>(canvas_.texture_width) *
                                      canvas_.texture_height * 4);
        glBindTexture(GL_TEXTURE_2D, canvas_.texture);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glGetTexImage(GL_TEXTURE_2D, 0, GL_BGRA, GL_UNSIGNED_BYTE, px.data());
        glBindTexture(GL_TEXTURE_2D, 0);
        return px;
    }
    int texture_alpha(const std::vector<unsigned char>& px, int x, int row) const {
        return px[(static_cast<size_t>(row) * canvas_.texture_width + x) * 4 + 3];
    }

    std::unique_ptr<GlTestWindow> window_;
    GlCanvas canvas_{};
};

TEST_F(Canvas, StartsTransparentAndClearsTheTopDownRectangle) {
    ASSERT_NE(canvas_.image, nullptr);
    EXPECT_EQ(canvas_.image->format(), QImage::Format_ARGB32_Premultiplied);
    EXPECT_NE(canvas_.texture, 0u);
    EXPECT_EQ(alpha(50, 50), 0);

    fill(Qt::red);
    ogl2_canvas_clear_rect(&canvas_, -10, -10, 20, 20);
    EXPECT_EQ(alpha(5, 95), 0);  // the bottom-left 10 x 10 pixels
    EXPECT_EQ(alpha(9, 99), 0);
    EXPECT_EQ(alpha(10, 95), 255);
    EXPECT_EQ(alpha(5, 89), 255);
    // Outside the canvas: nothing cleared.
    ogl2_canvas_clear_rect(&canvas_, 200, 0, 10, 10);
    EXPECT_EQ(alpha(50, 50), 255);
}

TEST_F(Canvas, OriginAndClipPutThePaneStripAboveTheOrigin) {
    ogl2_canvas_set_origin_clip(&canvas_, 10, 20, 30, 40);
    QPainter& p = *ogl2_canvas_graphics(&canvas_);
    p.fillRect(QRect(-1000, -1000, 2000, 2000), Qt::green);
    // Image columns 10..39, rows 100 - 20 - 40 = 40 .. 79.
    EXPECT_EQ(alpha(10, 40), 255);
    EXPECT_EQ(alpha(39, 79), 255);
    EXPECT_EQ(alpha(9, 40), 0);
    EXPECT_EQ(alpha(40, 79), 0);
    EXPECT_EQ(alpha(10, 39), 0);
    EXPECT_EQ(alpha(10, 80), 0);
    // The pane's lower left corner is the origin: y grows downwards.
    ogl2_canvas_clear_rect(&canvas_, 0, 0, 100, 100);
    ogl2_canvas_set_origin_clip(&canvas_, 10, 20, 30, 40);
    p.fillRect(QRect(0, -1, 1, 1), Qt::green);
    EXPECT_EQ(alpha(10, 79), 255);
}

TEST_F(Canvas, BothUploadsCopyTheRectangleAtItsRows) {
    using Upload = void (*)(GlCanvas*, int, int, int, int);
    for (Upload upload : {&ogl2_canvas_upload_rect, &ogl2_canvas_upload_rect_copy}) {
        ogl2_canvas_clear_rect(&canvas_, 0, 0, 100, 100);
        upload(&canvas_, 0, 0, 100, 100);
        fill(Qt::blue);
        // Only a 10 x 5 rectangle from (20, 30) goes up: image rows 65..69.
        upload(&canvas_, 20, 30, 10, 5);
        const std::vector<unsigned char> px = texture();
        EXPECT_EQ(texture_alpha(px, 20, 65), 255);
        EXPECT_EQ(texture_alpha(px, 29, 69), 255);
        EXPECT_EQ(px[(static_cast<size_t>(65) * canvas_.texture_width + 20) * 4], 255);  // blue
        EXPECT_EQ(texture_alpha(px, 19, 65), 0);
        EXPECT_EQ(texture_alpha(px, 20, 64), 0);
        EXPECT_EQ(texture_alpha(px, 20, 70), 0);
        EXPECT_EQ(ogl2_gl_error_clear(), 0);
    }
}

// Every pixel that is not wholly transparent lies in one of the parts, and
// bands with nothing in them are left out, so uploading and blending only
// the parts gives the same picture.
TEST_F(Canvas, ContentPartsHoldEveryDrawnPixelAndSkipEmptyBands) {
    EXPECT_TRUE(ogl2_canvas_content(&canvas_, 16).empty());

    QPainter& p = *ogl2_canvas_graphics(&canvas_);
    p.resetTransform();
    p.setClipping(false);
    p.setCompositionMode(QPainter::CompositionMode_Source);
    p.fillRect(QRect(3, 2, 6, 4), QColor(200, 0, 0));       // top left
    p.fillRect(QRect(40, 20, 1, 1), QColor(0, 0, 0, 1));    // barely there
    p.fillRect(QRect(99, 99, 1, 1), QColor(0, 0, 255));     // last column and row
    p.fillRect(QRect(0, 97, 2, 1), QColor(0, 255, 0, 90));  // first column, near the end
    p.setCompositionMode(QPainter::CompositionMode_SourceOver);

    const std::vector<CanvasRect> parts = ogl2_canvas_content(&canvas_, 16);
    ASSERT_FALSE(parts.empty());
    long area = 0;
    for (const CanvasRect& r : parts) {
        EXPECT_EQ(r.y, 100 - r.top - r.height) << "bottom-up and top-down rows agree";
        area += static_cast<long>(r.width) * r.height;
    }
    const auto covered = [&](int x, int row) {
        for (const CanvasRect& r : parts)
            if (x >= r.x && x < r.x + r.width && row >= r.top && row < r.top + r.height)
                return true;
        return false;
    };
    for (int row = 0; row < 100; ++row)
        for (int x = 0; x < 100; ++x)
            if (alpha(x, row) != 0) {
                EXPECT_TRUE(covered(x, row)) << x << "," << row;
            }
    // Rows 32 to 79 hold nothing: no part reaches into them.
    for (int row = 32; row < 80; ++row)
        for (int x = 0; x < 100; ++x) EXPECT_FALSE(covered(x, row)) << x << "," << row;
    EXPECT_LT(area, 100 * 100 / 2);
}

TEST_F(Canvas, DrawBlendsPremultipliedWithTheTopRowUp) {
    OffscreenBuffers b{};
    ogl2_offscreen_create(&b);
    if ((b.flags & kOffscreenSingle) == 0) GTEST_SKIP() << "no framebuffer objects";
    ogl2_offscreen_resize(&b, 100, 100);
    glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, b.framebuffer);
    glViewport(0, 0, 100, 100);
    glClearColor(0, 0, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glClearColor(0, 0, 0, 0);

    // Half-covering red in the top ten image rows only.
    QPainter& p = *ogl2_canvas_graphics(&canvas_);
    p.resetTransform();
    p.setClipping(false);
    p.fillRect(QRect(0, 0, 100, 10), QColor(255, 0, 0, 128));
    ogl2_canvas_upload_rect(&canvas_, 0, 0, 100, 100);
    ogl2_canvas_draw(&canvas_, 0);

    unsigned char top[4] = {}, bottom[4] = {};
    glReadPixels(50, 95, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, top);
    glReadPixels(50, 5, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, bottom);
    glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0);
    ogl2_offscreen_free(&b);
    EXPECT_NEAR(top[0], 128, 2);
    EXPECT_EQ(top[1], 0);
    EXPECT_NEAR(top[2], 127, 2);  // blue behind, weighted by 1 - alpha
    EXPECT_EQ(bottom[0], 0);
    EXPECT_EQ(bottom[2], 255);
    GLboolean depth_writes = GL_FALSE;
    glGetBooleanv(GL_DEPTH_WRITEMASK, &depth_writes);
    EXPECT_TRUE(depth_writes);
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
}

TEST(CanvasEmpty, ANullSizeMakesNoImageAndDrawsNothing) {
    GlTestWindow window(16, 16);
    ASSERT_TRUE(window.ok());
    GlCanvas c{};
    EXPECT_EQ(ogl2_canvas_create(&c, 0, 10), -1);
    EXPECT_EQ(ogl2_canvas_graphics(&c), nullptr);
    ogl2_canvas_clear_rect(&c, 0, 0, 10, 10);
    ogl2_canvas_upload_rect_copy(&c, 0, 0, 10, 10);
    ogl2_canvas_free(&c);
    ogl2_destroy_dummy_context();
}

}  // namespace KV_FILE_ID
