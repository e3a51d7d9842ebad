// The view background drawn into a small framebuffer of the shared
// context: the corner-colour gradient on the program path and on the fixed
// path, tile fractions, the scissored clear, and the background image's
// load, draw and unload.
#include "platform/gl_headers.h"

#include "ogl2/background.h"
#include "ogl2/pane_frame.h"
#include "ogl2/shared_context.h"
#include "ogl2/view_transform.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "foundation/image_file.h"
#include "model/scales_images.h"
#include "tests/model/model_fixture.h"

namespace KV_FILE_ID {
using namespace kvtest;

// Side length of the square render target in pixels; every test reads its pixels through `pixel`.
constexpr int kSize = 32;

using Rgb = std::array<int, 3>;

// The parameter picks the path: 0 draws with the program, 1 forces the fixed path. `SetUp` binds a
// framebuffer whose RGBA8 colour buffer is 32 x 32, with viewport and scissor covering all of it.
// It fills the buffer with grey 0.5, which reads back as 128, then sets the clear colour to 0 so a
// later check can tell whether a draw left it changed.
class Background : public ::testing::TestWithParam<int> {
protected:
    void SetUp() override {
        ASSERT_GE(CreateDummyContext(), 0);
        ogl2_make_shared_context_current();
        ASSERT_TRUE(GLEW_EXT_framebuffer_object);
        glGenFramebuffersEXT(1, &fbo_);
        glGenRenderbuffersEXT(1, &colour_);
        glBindRenderbufferEXT(GL_RENDERBUFFER_EXT, colour_);
        glRenderbufferStorageEXT(GL_RENDERBUFFER_EXT, GL_RGBA8, kSize, kSize);
        glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, fbo_);
        glFramebufferRenderbufferEXT(GL_FRAMEBUFFER_EXT, GL_COLOR_ATTACHMENT0_EXT,
                                     GL_RENDERBUFFER_EXT, colour_);
        ASSERT_EQ(glCheckFramebufferStatusEXT(GL_FRAMEBUFFER_EXT), GL_FRAMEBUFFER_COMPLETE_EXT);
        glViewport(0, 0, kSize, kSize);
        glScissor(0, 0, kSize, kSize);
        glClearColor(0.5f, 0.5f, 0.5f, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        glClearColor(0, 0, 0, 0);
        ogl2_background_force_fixed(GetParam());
    }
    // Fixed mode is switched off and the image unloaded before the context is destroyed. The
    // framebuffer is unbound before its buffers are deleted.
    void TearDown() override {
        ogl2_background_force_fixed(0);
        ogl2_background_image_unload();
        glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0);
        glDeleteRenderbuffersEXT(1, &colour_);
        glDeleteFramebuffersEXT(1, &fbo_);
        ogl2_destroy_dummy_context();
    }
    // Reads one pixel, with the origin at the bottom left, and drops alpha.
    Rgb pixel(int x, int y) {
        unsigned char p[4] = {};
        glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, p);
        return {p[0], p[1], p[2]};
    }
    // Corners in the document's order: bottom left, bottom right, top right, top left.
    void set_corners(const Rgb& bl, const Rgb& br, const Rgb& tr, const Rgb& tl) {
        // `settings.background` holds 12 channels in the range 0..1, three per corner in the order
        // bottom left, bottom right, top right, top left. So 255 maps to 1.0.
        const Rgb* c[4] = {&bl, &br, &tr, &tl};
        for (int i = 0; i < 4; ++i)
            for (int k = 0; k < 3; ++k) d->settings.background[3 * i + k] = (*c[i])[k] / 255.0;
    }
    GLuint fbo_ = 0, colour_ = 0;
    OwnedDocument d;
};

// Checks each channel separately; a failure message names the place and the channel.
void expect_near(const Rgb& got, const Rgb& want, int tolerance, const char* where) {
    for (int k = 0; k < 3; ++k)
        EXPECT_NEAR(got[k], want[k], tolerance) << where << " channel " << k;
}

// Only the bottom-left corner is red. The middle must be between 20 and 130, a range that brackets
// a quarter of 255 (about 64), the share an even blend of four corners gives the centre.
TEST_P(Background, RedLowerLeftOnlyInItsCorner) {
    set_corners({255, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0});
    ASSERT_EQ(ogl2_draw_background(d.doc, nullptr, nullptr, nullptr), 0);
    expect_near(pixel(0, 0), {255, 0, 0}, 16, "lower left");
    expect_near(pixel(kSize - 1, 0), {0, 0, 0}, 16, "lower right");
    expect_near(pixel(kSize - 1, kSize - 1), {0, 0, 0}, 4, "upper right");
    expect_near(pixel(0, kSize - 1), {0, 0, 0}, 16, "upper left");
    // The whole top edge is black; the red fades towards the middle.
    for (int x = 0; x < kSize; x += 4) expect_near(pixel(x, kSize - 1), {0, 0, 0}, 16, "top");
    const Rgb middle = pixel(kSize / 2, kSize / 2);
    EXPECT_GT(middle[0], 20);
    EXPECT_LT(middle[0], 130);
}

// With four equal corners every sampled pixel must match within 1, on both paths.
TEST_P(Background, FourEqualColoursGiveAFlatBackground) {
    set_corners({40, 120, 200}, {40, 120, 200}, {40, 120, 200}, {40, 120, 200});
    ASSERT_EQ(ogl2_draw_background(d.doc, nullptr, nullptr, nullptr), 0);
    for (int y = 0; y < kSize; y += 5)
        for (int x = 0; x < kSize; x += 5) expect_near(pixel(x, y), {40, 120, 200}, 1, "flat");
}

// Drawing the gradient must leave depth writes enabled, or later passes would write no depth.
TEST_P(Background, DepthWritesStayOn) {
    set_corners({0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0});
    ogl2_draw_background_gradient(d.doc, nullptr);
    GLboolean mask = GL_FALSE;
    glGetBooleanv(GL_DEPTH_WRITEMASK, &mask);
    EXPECT_EQ(mask, GL_TRUE);
}

// Names the instances `Program` (0) and `Fixed` (1) in the test output.
INSTANTIATE_TEST_SUITE_P(ProgramAndFixedPath, Background, ::testing::Values(0, 1),
                         [](const ::testing::TestParamInfo<int>& i) {
                             return std::string(i.param ? "Fixed" : "Program");
                         });

using BackgroundProgram = Background;

// With tile fractions the gradient runs across the whole image: the upper
// right quarter as a tile shows the colours of that quarter.
TEST_P(BackgroundProgram, TileFractionsCutTheGradient) {
    // Only parameter 0 is instantiated below; the skip covers any other instantiation.
    if (GetParam()) GTEST_SKIP() << "the fixed path draws the gradient whole";
    set_corners({0, 0, 0}, {0, 0, 0}, {255, 255, 255}, {0, 0, 0});
    // The tile is the image's upper-right quarter, from (0.5, 0.5) to (1, 1). Its top-right pixel
    // is the white corner. Its bottom-left pixel is the image's centre, where a quarter of white
    // gives about 64.
    const double tile[4] = {0.5, 0.5, 1.0, 1.0};
    ASSERT_EQ(ogl2_draw_background(d.doc, nullptr, nullptr, tile), 0);
    expect_near(pixel(kSize - 1, kSize - 1), {255, 255, 255}, 16, "upper right");
    // The tile's lower left corner is the image's centre: a quarter.
    expect_near(pixel(0, 0), {64, 64, 64}, 16, "tile lower left");
}

INSTANTIATE_TEST_SUITE_P(Tiles, BackgroundProgram, ::testing::Values(0));

// The scissor is limited to the lower-left quarter. Pixel (1, 1) inside it turns red, while the
// top-right pixel keeps the grey 128 from `SetUp`. Afterwards the scissor test is off and the
// clear colour has been put back to zero.
TEST_P(Background, ScissoredClearOnlyInsideAndResetsTheClearColour) {
    glScissor(0, 0, kSize / 2, kSize / 2);
    ogl2_clear_colour_scissored(1, 0, 0, 1);
    expect_near(pixel(1, 1), {255, 0, 0}, 1, "inside");
    expect_near(pixel(kSize - 1, kSize - 1), {128, 128, 128}, 1, "outside");
    EXPECT_FALSE(glIsEnabled(GL_SCISSOR_TEST));
    float clear[4] = {1, 1, 1, 1};
    glGetFloatv(GL_COLOR_CLEAR_VALUE, clear);
    EXPECT_EQ(clear[0] + clear[1] + clear[2] + clear[3], 0.0f);
}

// The green picture is 4 x 4 RGBA with the green and alpha bytes at 255. A load reports its size
// and creates a texture. With the default frame and view there is no placement, so drawing the
// image returns a negative value. With the image switched off, the full draw returns 0 and shows
// only the black gradient. Unloading clears both the texture and the key.
TEST_P(Background, ImageLoadsUnloadsAndIsNotDrawnWithoutPlacement) {
    // A 4 x 4 green picture written and read back through the image files.
    const std::string path = ::testing::TempDir() + "kv_background_image.png";
    ImageInfo info;
    info.width = 4;
    info.height = 4;
    std::vector<std::uint8_t> green(4 * 4 * 4);
    for (int i = 0; i < 16; ++i) {
        green[4 * i + 1] = 255;
        green[4 * i + 3] = 255;
    }
    ASSERT_EQ(img_write_file(path.c_str(), info, green.data(), true), 0);
    BackgroundImageSize size;
    ASSERT_EQ(ogl2_background_image_load(path.c_str(), &size), 0);
    EXPECT_EQ(size.width, 4);
    EXPECT_EQ(size.height, 4);
    EXPECT_NE(ogl2_background_texture(), 0u);

    // Without a placement the image step answers the query's failure.
    ViewPaneFrame frame;
    ogl2_pane_frame_init(&frame);
    ViewTransform view = ogl2_view_transform_default();
    set_corners({0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0});
    EXPECT_LT(ogl2_draw_background_image(d.doc, &frame, &view), 0);
    // Switched off: the gradient alone, no error.
    doc_background_image_shown(d.doc, 0);
    EXPECT_EQ(ogl2_draw_background(d.doc, &frame, &view, nullptr), 0);
    expect_near(pixel(kSize / 2, kSize / 2), {0, 0, 0}, 2, "image off");

    ogl2_background_image_unload();
    EXPECT_EQ(ogl2_background_texture(), 0u);
    EXPECT_STREQ(ogl2_background_image_key(), "");
    std::remove(path.c_str());
}

// A file that cannot be read returns a negative value and creates no texture. A null size pointer
// is accepted.
TEST_P(Background, MissingImageLeavesNoTexture) {
    EXPECT_LT(ogl2_background_image_load("/nonexistent/Folder/Picture.PNG", nullptr), 0);
    EXPECT_EQ(ogl2_background_texture(), 0u);
}

}  // namespace KV_FILE_ID
