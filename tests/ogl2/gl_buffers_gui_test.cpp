// GL halves of the renderer's helpers in the shared context: buffer uploads
// (growing, sub-updates, flags, errors, missing entry points), loading a
// view transform, clip planes in eye coordinates and the pane dividers.
#include "platform/gl_headers.h"

#include "ogl2/gl_buffers.h"
#include "ogl2/shared_context.h"
#include "ogl2/view_transform.h"
#include "ogl2/viewport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <vector>

namespace KV_FILE_ID {

class SharedGl : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_GE(CreateDummyContext(), 0);
        ogl2_make_shared_context_current();
        ASSERT_NE(QOpenGLContext::currentContext(), nullptr);
        while (glGetError() != GL_NO_ERROR) {
        }
    }
    void TearDown() override {
        ogl2_buffer_force_missing_entry_points(0);
        ogl2_destroy_dummy_context();
    }
};

void* filled(int size, unsigned char value) {
    void* p = std::malloc(static_cast<std::size_t>(size));
    std::memset(p, value, static_cast<std::size_t>(size));
    return p;
}

std::vector<unsigned char> read_back(GLuint name, int size) {
    std::vector<unsigned char> out(static_cast<std::size_t>(size));
    glBindBuffer(GL_ARRAY_BUFFER, name);
    glGetBufferSubData(GL_ARRAY_BUFFER, 0, size, out.data());
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    return out;
}

GLint bound_buffer() {
    GLint name = 0;
    glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &name);
    return name;
}

TEST_F(SharedGl, BufferUploadsGrowOnlyWhenNeeded) {
    GlBufferObject b{};
    void* first = filled(64, 1);
    b.size = 64;
    b.data = first;
    ASSERT_EQ(ogl2_buffer_upload(&b, GL_STATIC_DRAW, 0), 0);
    EXPECT_NE(b.name, 0u);
    EXPECT_EQ(b.capacity, 64);
    EXPECT_EQ(b.data, nullptr);                             // the caller keeps the memory
    EXPECT_EQ(bound_buffer(), static_cast<GLint>(b.name));  // left bound without flag 2
    std::free(first);
    const GLuint name = b.name;

    // Equal and smaller sizes keep the store and update its start.
    for (int size : {64, 16}) {
        b.size = size;
        b.data = filled(size, static_cast<unsigned char>(size));
        ASSERT_EQ(ogl2_buffer_upload(&b, GL_STATIC_DRAW, kBufferFreeData | kBufferUnbind), 0);
        EXPECT_EQ(b.data, nullptr);  // freed (a leak would fail the run)
        EXPECT_EQ(b.capacity, 64) << size;
        EXPECT_EQ(b.name, name) << size;
        EXPECT_EQ(bound_buffer(), 0);
    }
    const std::vector<unsigned char> bytes = read_back(name, 64);
    EXPECT_EQ(bytes[0], 16);
    EXPECT_EQ(bytes[15], 16);
    EXPECT_EQ(bytes[16], 64);  // beyond the smaller update: the earlier data

    // Orphaning gives the store up before the write: the same buffer and
    // capacity, the new bytes in a fresh store (what lay beyond them is gone).
    b.size = 8;
    b.data = filled(8, 9);
    ASSERT_EQ(
        ogl2_buffer_upload(&b, GL_STREAM_DRAW, kBufferFreeData | kBufferUnbind | kBufferOrphan), 0);
    EXPECT_EQ(b.name, name);
    EXPECT_EQ(b.capacity, 64);
    GLint store_size = 0;
    glBindBuffer(GL_ARRAY_BUFFER, name);
    glGetBufferParameteriv(GL_ARRAY_BUFFER, GL_BUFFER_SIZE, &store_size);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    EXPECT_EQ(store_size, 64);
    const std::vector<unsigned char> fresh = read_back(name, 8);
    EXPECT_EQ(fresh[0], 9);
    EXPECT_EQ(fresh[7], 9);

    // A larger one grows the store.
    b.size = 100;
    b.data = filled(100, 7);
    ASSERT_EQ(ogl2_buffer_upload(&b, GL_DYNAMIC_DRAW, kBufferFreeData | kBufferUnbind), 0);
    EXPECT_EQ(b.capacity, 100);
    EXPECT_EQ(read_back(b.name, 100)[99], 7);

    ogl2_buffer_free(&b);
    EXPECT_EQ(b.name, 0u);
    EXPECT_EQ(b.capacity, 0);
    EXPECT_EQ(b.size, 0);
    EXPECT_EQ(glIsBuffer(name), GL_FALSE);
}

TEST_F(SharedGl, BufferUploadErrorsAndMissingEntryPoints) {
    GlBufferObject b{};
    void* kept = filled(32, 3);
    b.size = 32;
    b.data = kept;
    ogl2_buffer_force_missing_entry_points(1);
    EXPECT_EQ(ogl2_buffer_upload(&b, GL_STATIC_DRAW, kBufferFreeData), 1);
    EXPECT_EQ(b.name, 0u);
    EXPECT_NE(b.data, nullptr);  // untouched
    ogl2_buffer_force_missing_entry_points(0);

    ASSERT_EQ(ogl2_buffer_upload(&b, GL_STATIC_DRAW, kBufferUnbind), 0);
    std::free(kept);  // without flag 1 the memory stays the caller's
    const GLuint name = b.name;
    // A GL error (a negative size) deletes the GL buffer and keeps the data.
    void* data = filled(8, 9);
    b.size = -8;
    b.data = data;
    EXPECT_EQ(ogl2_buffer_upload(&b, GL_STATIC_DRAW, kBufferFreeData), 2);
    EXPECT_EQ(b.name, 0u);
    EXPECT_EQ(b.capacity, 0);
    EXPECT_EQ(b.data, data);
    EXPECT_EQ(glIsBuffer(name), GL_FALSE);
    EXPECT_EQ(bound_buffer(), 0);
    b.size = 8;
    ogl2_buffer_free(&b);  // frees the data too
    EXPECT_EQ(b.data, nullptr);
}

TEST_F(SharedGl, TransformsAndClipPlanesLoadIntoGl) {
    ViewTransform vt = ogl2_view_transform_default();
    ogl2_camera_set_window(&vt, kViewPerspective, -1, 2, -0.5, 0.5, 1, 40);
    const Point3 eye{3, -7, 2}, target{0, 0, 0};
    ogl2_camera_set_look_at(&vt, &eye, &target);
    ogl2_camera_load_gl(&vt);
    EXPECT_EQ(vt.flags & kViewProjectionCurrent, kViewProjectionCurrent);
    double projection[16], model_view[16];
    glGetDoublev(GL_PROJECTION_MATRIX, projection);
    glGetDoublev(GL_MODELVIEW_MATRIX, model_view);
    for (int i = 0; i < 16; ++i) {
        EXPECT_NEAR(projection[i], vt.projection.m[i], 1e-6) << i;
        EXPECT_NEAR(model_view[i], vt.model_view.m[i], 1e-6) << i;
    }
    GLint mode = 0;
    glGetIntegerv(GL_MATRIX_MODE, &mode);
    EXPECT_EQ(mode, GL_MODELVIEW);

    // The plane is taken in eye coordinates whatever the model-view is.
    const double plane[4] = {0, 0, -1, -5};
    ogl2_set_clip_plane(2, plane);
    double stored[4];
    glGetClipPlane(GL_CLIP_PLANE2, stored);
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(stored[i], plane[i], 1e-12) << i;
    glGetDoublev(GL_MODELVIEW_MATRIX, model_view);
    EXPECT_NEAR(model_view[12], vt.model_view.m[12], 1e-6);  // restored
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(SharedGl, PaneDividersColourExactlyTheTwoStrips) {
    constexpr int W = 100, H = 100;
    GLuint tex = 0, fbo = 0;
    glGenTextures(1, &tex);
    glBindTexture(GL_TEXTURE_2D, tex);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, W, H, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glGenFramebuffersEXT(1, &fbo);
    glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, fbo);
    glFramebufferTexture2DEXT(GL_FRAMEBUFFER_EXT, GL_COLOR_ATTACHMENT0_EXT, GL_TEXTURE_2D, tex, 0);
    ASSERT_EQ(glCheckFramebufferStatusEXT(GL_FRAMEBUFFER_EXT),
              static_cast<GLenum>(GL_FRAMEBUFFER_COMPLETE_EXT));

    ViewPaneRect rects[5];
    const int b = ogl2_pane_layout(W, H, 3, rects);
    ogl2_set_viewport(&rects[0]);
    glDisable(GL_SCISSOR_TEST);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    const double red[3] = {1, 0, 0};
    EXPECT_EQ(ogl2_draw_pane_dividers(rects, red), 0);

    std::vector<unsigned char> px(W * H * 4);
    glReadPixels(0, 0, W, H, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
    const int a = rects[1].width;
    int wrong = 0;
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            const bool strip = (x >= a && x < a + 3) || (y >= b && y < b + 3);
            const unsigned char r = px[static_cast<std::size_t>(4 * (y * W + x))];
            if ((r == 255) != strip) ++wrong;
        }
    EXPECT_EQ(wrong, 0);
    // The viewport of a pane: its rectangle.
    ogl2_set_viewport(&rects[3]);
    GLint vp[4], sc[4];
    glGetIntegerv(GL_VIEWPORT, vp);
    glGetIntegerv(GL_SCISSOR_BOX, sc);
    EXPECT_EQ(vp[0], rects[3].x);
    EXPECT_EQ(vp[1], rects[3].y);
    EXPECT_EQ(sc[2], rects[3].width);
    EXPECT_EQ(sc[3], rects[3].height);

    glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0);
    glDeleteFramebuffersEXT(1, &fbo);
    glDeleteTextures(1, &tex);
}

}  // namespace KV_FILE_ID
