// Texts in the 3D views: parameters from a pane and its view, a text drawn
// in its pen's colour with its box grown in window pixels, pen 0 drawing
// nothing, the extent's scale, and the screen font's entry.
#include "platform/gl_headers.h"

#include "ogl2/gl_text.h"

#include <QImage>
#include <gtest/gtest.h>

#include <climits>
#include <memory>

#include "gl_test_window.h"
#include "model/document.h"
#include "ogl2/canvas.h"
#include "ogl2/pen_textures.h"
#include "ogl2/services_used.h"
#include "ogl2/view_transform.h"
#include "test_document.h"

namespace KV_FILE_ID {
using namespace kvtest;

class GlText : public ::testing::Test {
protected:
    void SetUp() override {
        window_ = std::make_unique<GlTestWindow>(32, 32);
        ASSERT_TRUE(window_->ok());
        ASSERT_EQ(ogl2_canvas_create(&canvas_, 200, 100), 0);
        view_ = ogl2_view_transform_default();
        ogl2_camera_set_window(&view_, kViewOrthographic, 0.0, 20.0, 0.0, 10.0, -1.0, 1.0);
        pane_ = ViewPaneRect{0, 0, 200, 100, 2.0};
        ogl2_canvas_set_origin_clip(&canvas_, pane_.x, pane_.y, pane_.width, pane_.height);
        ogl2_text_params_from_view(&params_, &canvas_, &pane_, &view_);
    }
    void TearDown() override {
        ogl2_canvas_free(&canvas_);
        window_.reset();
        ogl2_destroy_dummy_context();
    }
    int opaque_pixels() const {
        int n = 0;
        for (int y = 0; y < canvas_.height; ++y)
            for (int x = 0; x < canvas_.width; ++x) n += qAlpha(canvas_.image->pixel(x, y)) != 0;
        return n;
    }

    std::unique_ptr<GlTestWindow> window_;
    GlCanvas canvas_{};
    ViewTransform view_{};
    ViewPaneRect pane_{};
    GlTextParams params_{};
    TestDocument doc_;
};

TEST_F(GlText, ParamsFollowTheViewWindowAndThePane) {
    EXPECT_EQ(params_.canvas, ogl2_canvas_graphics(&canvas_));
    EXPECT_DOUBLE_EQ(params_.minus_x0, 0.0);
    EXPECT_DOUBLE_EQ(params_.minus_y0, 0.0);
    EXPECT_DOUBLE_EQ(params_.pixels_per_unit, 10.0);  // 200 pixels over 20 units
    EXPECT_GT(params_.dots_per_mm, 1.0);
    EXPECT_EQ(params_.pane.width, 200);

    // A canvas without image: its status is set, a default resolution taken.
    GlCanvas empty{};
    GlTextParams p{};
    ogl2_text_params_from_view(&p, &empty, &pane_, &view_);
    EXPECT_EQ(empty.graphics_status, kCanvasNotReady);
    EXPECT_DOUBLE_EQ(p.dots_per_mm, kGlTextDefaultDpi / 25.4);
}

TEST_F(GlText, PenZeroLeavesCanvasAndBoxUnchanged) {
    int box[4] = {INT_MAX, INT_MAX, INT_MIN, INT_MIN};
    ogl2_draw_text(*doc_, &params_, 5.0, 5.0, "Kitchen", 2.0, 0, 1, 0, 0.0, box);
    EXPECT_EQ(opaque_pixels(), 0);
    EXPECT_EQ(box[0], INT_MAX);
    EXPECT_EQ(box[2], INT_MIN);
}

TEST_F(GlText, ATextIsDrawnInsideItsBoxInThePensColour) {
    // A pane that starts at (30, 20) of the window: boxes are in window pixels.
    pane_ = ViewPaneRect{30, 20, 170, 80, 170.0 / 80};
    ogl2_canvas_set_origin_clip(&canvas_, pane_.x, pane_.y, pane_.width, pane_.height);
    ogl2_text_params_from_view(&params_, &canvas_, &pane_, &view_);
    int box[4] = {INT_MAX, INT_MAX, INT_MIN, INT_MIN};
    ASSERT_EQ(ogl2_draw_text(*doc_, &params_, 2.0, 2.0, "HHHH", 2.0, 1, 1, 0, 0.0, box), 0);
    ASSERT_GT(opaque_pixels(), 0);
    // Bottom-left anchored at (2, 2) units = 17 x 17 pixels from the pane's
    // corner, about 17 pixels tall.
    EXPECT_NEAR(box[0], 30 + 17, 2);
    EXPECT_LT(box[1], box[3]);
    EXPECT_NEAR(box[3] - box[1], 17 + 6, 8);
    EXPECT_GT(box[2], box[0] + 20);
    // Every drawn pixel lies inside the box (window rows from the bottom).
    for (int row = 0; row < canvas_.height; ++row)
        for (int x = 0; x < canvas_.width; ++x) {
            if (qAlpha(canvas_.image->pixel(x, row)) == 0) continue;
            const int wy = canvas_.height - 1 - row;
            EXPECT_GE(x, box[0] - 1);
            EXPECT_LE(x, box[2] + 1);
            EXPECT_GE(wy, box[1] - 1);
            EXPECT_LE(wy, box[3] + 1);
        }
    // Opaque pixels carry the pen's colour.
    double r = 0, g = 0, b = 0;
    ogl2_pen_colour_rgb(1, &r, &g, &b);
    int opaque = 0;
    for (int row = 0; row < canvas_.height; ++row)
        for (int x = 0; x < canvas_.width; ++x) {
            const QRgb px = canvas_.image->pixel(x, row);
            if (qAlpha(px) != 255) continue;
            ++opaque;
            EXPECT_NEAR(qRed(px), r * 255, 1);
            EXPECT_NEAR(qGreen(px), g * 255, 1);
            EXPECT_NEAR(qBlue(px), b * 255, 1);
        }
    EXPECT_GT(opaque, 0);
    // A box that is already larger stays as it is.
    int big[4] = {0, 0, 1000, 1000};
    ogl2_draw_text(*doc_, &params_, 2.0, 2.0, "HHHH", 2.0, 1, 1, 0, 0.0, big);
    EXPECT_EQ(big[0], 0);
    EXPECT_EQ(big[3], 1000);
}

TEST_F(GlText, ExtentScalesByDotsPerMillimetrePerPixel) {
    double box[4] = {};
    ogl2_text_extent(*doc_, &params_, box, 100.0, 50.0, "HHHH", 2.0, 1, 0);
    const double f = params_.dots_per_mm / params_.pixels_per_unit;
    EXPECT_NEAR(box[0], 100.0, 1e-9);  // left-anchored: left at x
    EXPECT_GT(box[1], 100.0);          // right
    EXPECT_NEAR(box[3], 50.0, 1e-9);   // bottom-anchored: bottom at y
    // One line of the font: its cell, with the height as the typographic ascent.
    const FontMetrics* m = ogl2_text_style(*doc_, 0);
    ASSERT_NE(m, nullptr);
    EXPECT_NEAR(box[2] - box[3], 2.0 / m->ascent * (m->cellAscent + m->descent) * f, 1e-9);
    EXPECT_NE(ogl2_text_style(*doc_, 0), nullptr);
    EXPECT_EQ(ogl2_text_style(*doc_, 0), ogl2_text_style(*doc_, 0));
    EXPECT_NE(ogl2_text_style(*doc_, 1), ogl2_text_style(*doc_, 0));
}

}  // namespace KV_FILE_ID
