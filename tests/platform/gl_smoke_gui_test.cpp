// The machine can run the renderer's tests: a shared GL 2.1 compatibility
// context on an offscreen surface, GLEW loaded, a GLSL 1.20 program drawing
// a triangle into a framebuffer object, and the pixel read back.
#include "platform/gl_headers.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace KV_FILE_ID {

// Returns the shader, or 0 when compiling fails. In that case up to 1023 characters of the info
// log are appended to *log and the shader is deleted.
GLuint compile(GLenum kind, const char* src, std::string* log) {
    GLuint s = glCreateShader(kind);
    glShaderSource(s, 1, &src, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char buf[1024] = {};
        glGetShaderInfoLog(s, sizeof buf, nullptr, buf);
        *log += buf;
        glDeleteShader(s);
        return 0;
    }
    return s;
}

TEST(GlSmokeTest, GlslProgramDrawsIntoFramebuffer) {
    QSurfaceFormat fmt;
    fmt.setRenderableType(QSurfaceFormat::OpenGL);
    fmt.setProfile(QSurfaceFormat::CompatibilityProfile);
    fmt.setVersion(2, 1);
    fmt.setDepthBufferSize(24);
    fmt.setStencilBufferSize(8);

    QOpenGLContext ctx;
    ctx.setFormat(fmt);
    ASSERT_TRUE(ctx.create()) << "no OpenGL context";
    QOffscreenSurface surface;
    // The surface takes the format the context actually got, not the one asked for.
    surface.setFormat(ctx.format());
    surface.create();
    ASSERT_TRUE(surface.isValid());
    ASSERT_TRUE(ctx.makeCurrent(&surface));

    // GLEW loads entry points from the current context, so the context is made current before
    // glewInit.
    glewExperimental = GL_TRUE;
    GLenum err = glewInit();
    ASSERT_EQ(err, static_cast<GLenum>(GLEW_OK))
        << reinterpret_cast<const char*>(glewGetErrorString(err));
    // GLSL programs need GL 2.0.
    ASSERT_TRUE(GLEW_VERSION_2_0);
    ASSERT_TRUE(GLEW_ARB_framebuffer_object || GLEW_EXT_framebuffer_object);

    // Framebuffer with a colour texture.
    const int size = 16;
    GLuint tex = 0, fbo = 0;
    glGenTextures(1, &tex);
    glBindTexture(GL_TEXTURE_2D, tex);
    // The default minifying filter uses mipmaps, which this texture lacks. Without NEAREST the
    // texture would be incomplete as a render target.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    // No data is given: the contents are undefined until the clear below.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, size, size, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glGenFramebuffersEXT(1, &fbo);
    glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, fbo);
    glFramebufferTexture2DEXT(GL_FRAMEBUFFER_EXT, GL_COLOR_ATTACHMENT0_EXT, GL_TEXTURE_2D, tex, 0);
    ASSERT_EQ(glCheckFramebufferStatusEXT(GL_FRAMEBUFFER_EXT),
              static_cast<GLenum>(GL_FRAMEBUFFER_COMPLETE_EXT));

    std::string log;
    GLuint vs = compile(GL_VERTEX_SHADER,
                        "#version 120\n"
                        "attribute vec2 pos;\n"
                        "void main() { gl_Position = vec4(pos, 0.0, 1.0); }\n",
                        &log);
    GLuint fs = compile(GL_FRAGMENT_SHADER,
                        "#version 120\n"
                        "uniform vec4 colour;\n"
                        "void main() { gl_FragColor = colour; }\n",
                        &log);
    ASSERT_TRUE(vs && fs) << log;
    GLuint prog = glCreateProgram();
    glAttachShader(prog, vs);
    glAttachShader(prog, fs);
    // Bound before linking so that "pos" uses attribute 0, the index glVertexAttribPointer fills.
    glBindAttribLocation(prog, 0, "pos");
    glLinkProgram(prog);
    GLint linked = 0;
    glGetProgramiv(prog, GL_LINK_STATUS, &linked);
    ASSERT_TRUE(linked);

    glViewport(0, 0, size, size);
    // The clear makes every pixel blue and the triangle paints red. Red inside reads as (255, 0)
    // in channels 0 and 2, blue outside as (0, 255).
    glClearColor(0.f, 0.f, 1.f, 1.f);
    glClear(GL_COLOR_BUFFER_BIT);
    glUseProgram(prog);
    glUniform4f(glGetUniformLocation(prog, "colour"), 1.f, 0.f, 0.f, 1.f);
    // A triangle covering the lower-left half; the pixel (2, 2) lies inside
    // it and (13, 13) outside.
    const GLfloat tri[] = {-1.f, -1.f, 1.f, -1.f, -1.f, 1.f};
    glEnableVertexAttribArray(0);
    // A client-side array with no buffer bound, which the compatibility profile accepts.
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, tri);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    glDisableVertexAttribArray(0);
    glUseProgram(0);

    unsigned char inside[4] = {}, outside[4] = {};
    // Reads come from the framebuffer object, which is still bound.
    glReadPixels(2, 2, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, inside);
    glReadPixels(13, 13, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, outside);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    EXPECT_EQ(inside[0], 255);
    EXPECT_EQ(inside[2], 0);
    EXPECT_EQ(outside[0], 0);
    EXPECT_EQ(outside[2], 255);

    // The default framebuffer is bound again before the object and its texture are deleted.
    glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0);
    glDeleteFramebuffersEXT(1, &fbo);
    glDeleteTextures(1, &tex);
    glDeleteProgram(prog);
    glDeleteShader(vs);
    glDeleteShader(fs);
    ctx.doneCurrent();
}

}  // namespace KV_FILE_ID
