// Off-screen framebuffers and frame textures under Mesa: what is created,
// sizes without non-power-of-two textures, refused resizes, and push / pop
// on each kind of target keeping old contents, with a nested push between.
#include "platform/gl_headers.h"

#include "ogl2/offscreen.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "gl_test_window.h"

namespace KV_FILE_ID {
using namespace kvtest;

using Rgba = std::array<unsigned char, 4>;

// Reads the whole level-0 image of the allocated texture, not just its used width, and indexes
// rows texture_width texels long. Pack alignment 1 keeps rows unpadded. For a 64-wide texture,
// (40, 10) is byte (10 * 64 + 40) * 4 = 2720.
Rgba texel(const FrameTexture& t, int x, int y) {
    std::vector<unsigned char> px(static_cast<size_t>(t.texture_width) * t.texture_height * 4);
    glBindTexture(GL_TEXTURE_2D, t.name);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
    glBindTexture(GL_TEXTURE_2D, 0);
    const size_t i = (static_cast<size_t>(y) * t.texture_width + x) * 4;
    return {px[i], px[i + 1], px[i + 2], px[i + 3]};
}

// Clears colour, depth and stencil of whatever target is bound, optionally only inside the scissor
// rectangle. The scissor test is switched off and the clear colour reset afterwards, so later
// clears cover the whole target in black.
void clear_to(float r, float g, float b, const ViewPaneRect* scissor = nullptr) {
    if (scissor != nullptr) {
        glEnable(GL_SCISSOR_TEST);
        glScissor(scissor->x, scissor->y, scissor->width, scissor->height);
    }
    glClearColor(r, g, b, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    glDisable(GL_SCISSOR_TEST);
    glClearColor(0, 0, 0, 0);
}

class Offscreen : public ::testing::Test {
protected:
    // Resets the forced feature switches so the next test sees every feature, then destroys the
    // dummy context.
    void TearDown() override {
        ogl2_offscreen_force(0);
        ogl2_destroy_dummy_context();
    }
};

TEST_F(Offscreen, CreatesBothFramebuffersOnMesa) {
    GlTestWindow window(64, 64);
    ASSERT_TRUE(window.ok());
    OffscreenBuffers b{};
    ASSERT_EQ(ogl2_offscreen_create(&b), 0);
    // The default 256 x 256 is set even when framebuffer objects are missing, so the size is
    // checked before the skip.
    EXPECT_EQ(b.width, 256);
    EXPECT_EQ(b.height, 256);
    if (!GLEW_EXT_framebuffer_object) GTEST_SKIP() << "no framebuffer objects";
    EXPECT_EQ(b.flags & (kOffscreenSingle | kOffscreenSinglePacked),
              kOffscreenSingle | kOffscreenSinglePacked);
    EXPECT_NE(b.framebuffer, 0u);
    EXPECT_EQ(b.attach_target, static_cast<unsigned>(GL_RENDERBUFFER_EXT));
    // Without a frame texture pushed, the single-sample framebuffer has its own colour
    // renderbuffer attached.
    EXPECT_EQ(b.attach_name, b.colour_renderbuffer);
    if (GLEW_EXT_framebuffer_multisample && GLEW_EXT_framebuffer_blit) {
        GLint max_samples = 0;
        glGetIntegerv(GL_MAX_SAMPLES_EXT, &max_samples);
        if (max_samples >= 2) {
            EXPECT_EQ(b.flags & kOffscreenMulti, kOffscreenMulti);
            // The test accepts either the sample count for the driver's maximum or half of it.
            EXPECT_TRUE(b.samples == ogl2_multisample_count(max_samples) ||
                        b.samples == ogl2_multisample_count(max_samples) / 2)
                << b.samples;
        }
    }
    ogl2_offscreen_free(&b);
    EXPECT_EQ(b.framebuffer, 0u);
    EXPECT_EQ(b.flags, 0u);

    // The switches take features away.
    ogl2_offscreen_force(kOffscreenForceNoMultisample);
    ogl2_offscreen_create(&b);
    EXPECT_EQ(b.flags, kOffscreenSingle | kOffscreenSinglePacked);
    ogl2_offscreen_free(&b);
    ogl2_offscreen_force(kOffscreenForceNoFramebuffer);
    ogl2_offscreen_create(&b);
    EXPECT_EQ(b.flags, 0u);
    EXPECT_EQ(b.framebuffer, 0u);
    ogl2_offscreen_free(&b);
}

TEST_F(Offscreen, ResizeRoundsUpWithoutNpotAndFrameTexturesStayWithin) {
    GlTestWindow window(64, 64);
    ASSERT_TRUE(window.ok());
    ogl2_offscreen_force(kOffscreenForceNoNpot);
    OffscreenBuffers b{};
    ogl2_offscreen_create(&b);
    // Without non-power-of-two textures, 300 x 700 rounds up to 512 x 1024.
    ASSERT_EQ(ogl2_offscreen_resize(&b, 300, 700), 0);
    EXPECT_EQ(b.width, 512);
    EXPECT_EQ(b.height, 1024);
    if (b.framebuffer != 0) {
        glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, b.framebuffer);
        EXPECT_EQ(ogl2_offscreen_status(), 0);
        glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0);
    }

    FrameTexture t{};
    ASSERT_EQ(ogl2_frame_texture_create(&t), 0);
    EXPECT_NE(t.name, 0u);
    // A new frame texture is 1 wide until it is resized.
    EXPECT_EQ(t.texture_width, 1);
    // The frame texture keeps the requested 300 x 700 as its used size but allocates the buffers'
    // 512 x 1024.
    ASSERT_EQ(ogl2_frame_texture_resize(&t, 300, 700, &b), 0);
    EXPECT_EQ(t.width, 300);
    EXPECT_EQ(t.height, 700);
    EXPECT_EQ(t.texture_width, 512);
    EXPECT_EQ(t.texture_height, 1024);
    GLint w = 0;
    glBindTexture(GL_TEXTURE_2D, t.name);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &w);
    glBindTexture(GL_TEXTURE_2D, 0);
    EXPECT_EQ(w, 512);

    // Beyond the allocated size: refused, nothing changed.
    EXPECT_EQ(ogl2_frame_texture_resize(&t, 600, 10, &b), -1);
    EXPECT_EQ(ogl2_frame_texture_resize(&t, 10, 1025, &b), -1);
    EXPECT_EQ(t.width, 300);
    EXPECT_EQ(t.texture_width, 512);
    ogl2_frame_texture_delete(&t);
    EXPECT_EQ(t.name, 0u);
    ogl2_offscreen_free(&b);
    // No GL error may be left pending after the whole sequence.
    EXPECT_EQ(ogl2_gl_error_clear(), 0);
}

struct TargetCase {
    const char* name;
    int want_multisample;
    int force;  // features taken away before creation
    int kind;   // the target the push must choose
};

// Derives from Offscreen, so each case gets the same TearDown reset.
class RenderTargets : public Offscreen, public ::testing::WithParamInterface<TargetCase> {};

TEST_P(RenderTargets, PushKeepingOldContentsThenPopLeavesOldPlusNew) {
    const TargetCase& c = GetParam();
    GlTestWindow window(64, 64);
    ASSERT_TRUE(window.ok());
    ogl2_offscreen_force(c.force);
    OffscreenBuffers b{};
    ogl2_offscreen_create(&b);
    ogl2_offscreen_resize(&b, 64, 64);
    // These skips apply only when the driver lacks the feature the case expects the push to pick.
    if (c.kind == kTargetMulti && (b.flags & kOffscreenMulti) == 0)
        GTEST_SKIP() << "no multisample framebuffer";
    if (c.kind == kTargetSingle && (b.flags & kOffscreenSingle) == 0)
        GTEST_SKIP() << "no framebuffer objects";

    FrameTexture first{}, second{};
    ogl2_frame_texture_create(&first);
    ogl2_frame_texture_create(&second);
    ASSERT_EQ(ogl2_frame_texture_resize(&first, 64, 64, &b), 0);
    ASSERT_EQ(ogl2_frame_texture_resize(&second, 64, 64, &b), 0);

    RenderTargetState state{};
    const ViewPaneRect rect{0, 0, 64, 64, 1.0};
    const ViewPaneRect left{0, 0, 32, 64, 0.5};
    glViewport(0, 0, 64, 64);

    // The old image: red all over.
    RenderTargetSave save{};
    // Keep flag 0: the target starts without old contents, is cleared red, and the pop leaves the
    // red image in first.
    ogl2_render_target_push(&state, &b, &first, &rect, c.want_multisample, 0, &save);
    EXPECT_EQ(state.bound_kind, c.kind);
    clear_to(1, 0, 0);
    ogl2_render_target_pop(&state, &save);
    EXPECT_EQ(state.bound_kind, kTargetWindow);
    EXPECT_EQ(state.bound, nullptr);
    EXPECT_EQ(texel(first, 40, 10), (Rgba{255, 0, 0, 255}));

    // Keep it and paint the left half green, with a nested frame between.
    ogl2_render_target_push(&state, &b, &first, &rect, c.want_multisample, 1, &save);
    EXPECT_EQ(state.bound_kind, c.kind);
    clear_to(0, 1, 0, &left);
    RenderTargetSave inner{};
    ogl2_render_target_push(&state, &b, &second, &rect, c.want_multisample, 0, &inner);
    clear_to(0, 0, 1);
    // Popping the nested push to second restores the outer target, with first attached again.
    ogl2_render_target_pop(&state, &inner);
    EXPECT_EQ(state.bound_kind, c.kind);
    EXPECT_EQ(b.texture, &first);
    ogl2_render_target_pop(&state, &save);

    EXPECT_EQ(texel(second, 40, 10), (Rgba{0, 0, 255, 255}));
    EXPECT_EQ(texel(first, 10, 10), (Rgba{0, 255, 0, 255}));
    // (10, 10) lies in the green left half, and (40, 50) is outside it, so it stays red from
    // before the push.
    EXPECT_EQ(texel(first, 40, 50), (Rgba{255, 0, 0, 255}));
    // The single-sample framebuffer has its own colour buffer back.
    EXPECT_EQ(b.texture, nullptr);
    if (b.framebuffer != 0) {
        EXPECT_EQ(b.attach_target, static_cast<unsigned>(GL_RENDERBUFFER_EXT));
        EXPECT_EQ(b.attach_name, b.colour_renderbuffer);
    }

    ogl2_frame_texture_delete(&first);
    ogl2_frame_texture_delete(&second);
    ogl2_offscreen_free(&b);
    EXPECT_EQ(ogl2_gl_error_clear(), 0);
}

// "multisample_missing" asks for multisample with framebuffers still present, yet the push is
// expected to choose the window. With framebuffers forced off, both window cases end at the window
// whatever they ask for. The lambda names each case.
INSTANTIATE_TEST_SUITE_P(
    Kinds, RenderTargets,
    ::testing::Values(TargetCase{"multisample", 1, 0, kTargetMulti},
                      TargetCase{"multisample_missing", 1, kOffscreenForceNoMultisample,
                                 kTargetWindow},
                      TargetCase{"single", 0, kOffscreenForceNoMultisample, kTargetSingle},
                      TargetCase{"window", 1, kOffscreenForceNoFramebuffer, kTargetWindow},
                      TargetCase{"window_single", 0, kOffscreenForceNoFramebuffer, kTargetWindow}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace KV_FILE_ID
