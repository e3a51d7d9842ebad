// The renderer's GLSL programs on Mesa: which link, the line path they
// decide, deleting and re-creating, switching programs, failures, and the
// material program's lighting read back from a framebuffer.
#include "platform/gl_headers.h"

#include "ogl2/glsl_programs.h"
#include "ogl2/gl_features.h"
#include "ogl2/offscreen.h"
#include "ogl2/shader_sources.h"
#include "ogl2/shared_context.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>

#include "gl_test_window.h"
#include "model/document.h"
#include "test_document.h"

namespace KV_FILE_ID {
using namespace kvtest;

class Programs : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_GE(CreateDummyContext(), 0);
        ogl2_make_shared_context_current();
        ogl2_delete_programs();
    }
    void TearDown() override {
        ogl2_gl_features_override(nullptr);
        ogl2_delete_programs();
        ogl2_destroy_dummy_context();
    }
};

GLint current_program() {
    GLint p = 0;
    glGetIntegerv(GL_CURRENT_PROGRAM, &p);
    return p;
}

TEST_F(Programs, BackgroundMaterialAndRasterLinkWithTheirLocations) {
    GlslProgram bg{}, mat{}, raster{};
    ASSERT_EQ(ogl2_background_program(&bg), 0);
    ASSERT_EQ(ogl2_material_program(&mat), 0);
    ASSERT_EQ(ogl2_raster_program(&raster), 0);
    EXPECT_NE(bg.handle, 0);
    EXPECT_NE(mat.handle, 0);
    EXPECT_NE(raster.handle, 0);

    EXPECT_EQ(bg.vertex, 0);  // bound before linking
    for (int loc :
         {bg.texcoord, bg.uni_color_bl, bg.uni_color_br, bg.uni_color_tl, bg.uni_color_tr})
        EXPECT_GE(loc, 0);
    EXPECT_EQ(bg.uni_mat_color, 0);  // slots of other programs stay 0

    EXPECT_EQ(mat.vertex, 0);
    for (int loc :
         {mat.normal, mat.texcoord, mat.uni_ortho_flag, mat.uni_mat_texture_flag,
          mat.uni_ambient_color, mat.uni_zenith_eye, mat.uni_sky_dome_color, mat.uni_sun_pos_eye,
          mat.uni_sun_color, mat.uni_mat_color, mat.uni_mat_texture, mat.uni_mat_gloss_param})
        EXPECT_GE(loc, 0);

    for (int loc : {raster.texcoord, raster.FieldColors, raster.LineColor, raster.RasterSizeInv,
                    raster.LineWidth})
        EXPECT_GE(loc, 0);

    // The getter hands out the same program until it is deleted.
    GlslProgram again{};
    ASSERT_EQ(ogl2_material_program(&again), 0);
    EXPECT_EQ(again.handle, mat.handle);
}

TEST_F(Programs, LinePathFollowsThePenLineProgram) {
    GlslProgram line{};
    const int rc = ogl2_line_program(&line);
    const GlFeatures features = ogl2_gl_features();
    if (features.geometry_shader4 == 0 && features.geometry_shader_150 == 0) {
        EXPECT_EQ(rc, -1);
        EXPECT_EQ(line.handle, 0);
    }
    TestDocument doc;
    doc->settings.line_program = kLinePathUndecided;
    ogl2_select_line_path(doc.d);
    EXPECT_EQ(doc->settings.line_program, rc == 0 ? kLinePathProgram : kLinePathFixed);

    // Decided once: a later call leaves the path alone.
    doc->settings.line_program = kLinePathProgram;
    ogl2_select_line_path(doc.d);
    EXPECT_EQ(doc->settings.line_program, kLinePathProgram);

    // The other programs work without it.
    EXPECT_EQ(ogl2_background_program(nullptr), 0);
    EXPECT_EQ(ogl2_material_program(nullptr), 0);
    EXPECT_EQ(ogl2_raster_program(nullptr), 0);
}

// The pen-line program from the extension's stages where the driver lists
// GL_EXT_geometry_shader4, else from the GLSL 1.50 ones where it offers
// GL 3.2's geometry shaders in a compatibility context (Mesa: only these,
// so a driver that claims the extension falls back to them), else none.
TEST_F(Programs, PenLineProgramTakesTheGeometryShadersTheDriverHas) {
    const GlFeatures real = ogl2_gl_features();
    if (real.geometry_shader4 != 0 || real.geometry_shader_150 == 0)
        GTEST_SKIP() << "for drivers with GL 3.2's geometry shaders only";
    struct Case {
        const char* name;
        int geometry_shader4;
        int geometry_shader_150;
        int rc;
    };
    const Case cases[] = {
        {"GL 3.2's geometry shaders", 0, 1, 0},
        {"the extension claimed but not compiled", 1, 1, 0},
        {"no geometry shaders", 0, 0, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GlFeatures f = real;
        f.geometry_shader4 = c.geometry_shader4;
        f.geometry_shader_150 = c.geometry_shader_150;
        ogl2_gl_features_override(&f);
        ogl2_delete_programs();
        GlslProgram line{};
        EXPECT_EQ(ogl2_line_program(&line), c.rc);
        TestDocument doc;
        doc->settings.line_program = kLinePathUndecided;
        ogl2_select_line_path(doc.d);
        EXPECT_EQ(doc->settings.line_program, c.rc == 0 ? kLinePathProgram : kLinePathFixed);
        if (c.rc != 0) continue;
        EXPECT_TRUE(glIsProgram(static_cast<GLuint>(line.handle)));
        for (int loc :
             {line.StiftIndizes, line.FaceNormal, line.PatternU, line.StiftColor, line.StiftWidthPx,
              line.ViewportSizePx, line.LinetypeArray, line.LinetypeFactorMm2Tex, line.FactorOu2Mm,
              line.TransformedEye, line.AlphaOffset})
            EXPECT_GE(loc, 0);
    }
    ogl2_gl_features_override(nullptr);
}

// Each stage of the pen-line program compiles from its one body in every
// GLSL generation the driver has.
TEST_F(Programs, PenLineStagesCompileInEachGeneration) {
    const GlFeatures f = ogl2_gl_features();
    struct Generation {
        int glsl150;
        bool have;           // vertex and fragment stages
        bool have_geometry;  // the geometry stage
    };
    const Generation generations[] = {
        {0, GLEW_EXT_gpu_shader4 && GLEW_EXT_texture_array, f.geometry_shader4 != 0},
        {1, f.geometry_shader_150 != 0, f.geometry_shader_150 != 0},
    };
    int compiled = 0;
    for (const Generation& g : generations) {
        for (const unsigned type :
             {unsigned(GL_VERTEX_SHADER_ARB), unsigned(GL_GEOMETRY_SHADER_EXT),
              unsigned(GL_FRAGMENT_SHADER_ARB)}) {
            SCOPED_TRACE(testing::Message() << "glsl150 " << g.glsl150 << ", stage " << type);
            const char* sources[5];
            ASSERT_EQ(ogl2_pen_line_sources(type, g.glsl150, sources), 0);
            ASSERT_NE(sources[3], nullptr);
            EXPECT_EQ(std::strncmp(sources[0], "#version", 8), 0) << "the version comes first";
            if (!(type == GL_GEOMETRY_SHADER_EXT ? g.have_geometry : g.have)) continue;
            const unsigned shader = ogl2_create_shaders(type, sources);
            EXPECT_NE(shader, 0u);
            if (shader != 0) glDeleteObjectARB(shader);
            ++compiled;
        }
    }
    EXPECT_GT(compiled, 0) << "the driver offers no generation at all";
    const char* sources[5];
    EXPECT_EQ(ogl2_pen_line_sources(0x1234, 0, sources), -1);
    EXPECT_EQ(sources[0], nullptr);
}

TEST_F(Programs, DeletingFreesAllAndTheNextUseCreatesThemAgain) {
    GlslProgram bg{}, mat{}, raster{};
    ASSERT_EQ(ogl2_background_program(&bg), 0);
    ASSERT_EQ(ogl2_material_program(&mat), 0);
    ASSERT_EQ(ogl2_raster_program(&raster), 0);
    ogl2_delete_programs();
    for (const GlslProgram* p : {&bg, &mat, &raster})
        EXPECT_FALSE(glIsProgram(static_cast<GLuint>(p->handle))) << p->handle;

    GlslProgram fresh{};
    ASSERT_EQ(ogl2_material_program(&fresh), 0);
    EXPECT_NE(fresh.handle, 0);
    EXPECT_TRUE(glIsProgram(static_cast<GLuint>(fresh.handle)));
}

TEST_F(Programs, DestroyingTheSharedContextForgetsThePrograms) {
    ASSERT_EQ(ogl2_material_program(nullptr), 0);
    ogl2_destroy_dummy_context();
    ASSERT_EQ(CreateDummyContext(), 0);
    ogl2_make_shared_context_current();
    GlslProgram mat{};
    ASSERT_EQ(ogl2_material_program(&mat), 0);  // made in the new context
    EXPECT_TRUE(glIsProgram(static_cast<GLuint>(mat.handle)));
}

TEST_F(Programs, BeginAndEndSwitchOnlyWhenThereIsSomethingToSwitch) {
    GlslProgram mat{};
    ASSERT_EQ(ogl2_material_program(&mat), 0);
    const GlslProgram none{};

    ogl2_program_begin(&mat, nullptr);
    EXPECT_EQ(current_program(), mat.handle);
    ogl2_program_begin(&none, nullptr);  // no program, no other: nothing changes
    EXPECT_EQ(current_program(), mat.handle);
    ogl2_program_begin(&none, &mat);  // from the other program to none
    EXPECT_EQ(current_program(), 0);
    ogl2_program_begin(&mat, nullptr);
    ogl2_program_end(&none);  // a record without program leaves the program on
    EXPECT_EQ(current_program(), mat.handle);
    ogl2_program_end(&mat);
    EXPECT_EQ(current_program(), 0);
}

TEST_F(Programs, BrokenSourcesFailCleanly) {
    const char* bad[] = {"#version 120\nvoid main() { gl_FragColor = undefined_thing; }\n",
                         nullptr};
    EXPECT_EQ(ogl2_create_shaders(GL_FRAGMENT_SHADER_ARB, bad), 0u);

    const char* vs[] = {ogl2_shader_source("background.vert.glsl"), nullptr};
    const char* fs[] = {ogl2_shader_source("background.frag.glsl"), nullptr};
    EXPECT_EQ(ogl2_create_program(vs, nullptr, bad, nullptr), 0u);
    // A callback that refuses stops before linking.
    EXPECT_EQ(ogl2_create_program(vs, nullptr, fs, [](unsigned) { return -1; }), 0u);
    const unsigned good = ogl2_create_program(vs, nullptr, fs, nullptr);
    EXPECT_NE(good, 0u);
    if (good != 0) glDeleteObjectARB(good);
    EXPECT_EQ(ogl2_shader_source("no_such.glsl"), nullptr);
}

// A face turned to the eye with known light uniforms: ground and sky light,
// the sun straight on and its highlight.
TEST_F(Programs, MaterialProgramLightsAFaceTurnedToTheEye) {
    GlTestWindow window(32, 32);
    ASSERT_TRUE(window.ok());
    OffscreenBuffers buffers{};
    ogl2_offscreen_create(&buffers);
    if ((buffers.flags & kOffscreenSingle) == 0) GTEST_SKIP() << "no framebuffer objects";
    GlslProgram mat{};
    ASSERT_EQ(ogl2_material_program(&mat), 0);

    glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, buffers.framebuffer);
    glViewport(0, 0, 16, 16);
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();

    ogl2_program_begin(&mat, nullptr);
    glUniform1fARB(mat.uni_ortho_flag, 1.0f);
    glUniform1iARB(mat.uni_mat_texture_flag, 0);
    glUniform3fARB(mat.uni_ambient_color, 0.1f, 0.1f, 0.1f);
    glUniform3fARB(mat.uni_zenith_eye, 0.0f, 1.0f, 0.0f);  // across the face: half the sky
    glUniform3fARB(mat.uni_sky_dome_color, 0.4f, 0.4f, 0.6f);
    glUniform3fARB(mat.uni_sun_pos_eye, 0.0f, 0.0f, 1.0f);
    glUniform3fARB(mat.uni_sun_color, 0.5f, 0.5f, 0.3f);
    glUniform4fARB(mat.uni_mat_color, 1.0f, 0.5f, 0.25f, 1.0f);
    glUniform2fARB(mat.uni_mat_gloss_param, 0.2f, 1.0f);
    glBegin(GL_QUADS);
    glVertexAttrib3fARB(mat.normal, 0.0f, 0.0f, 1.0f);
    glVertexAttrib2fARB(mat.texcoord, 0.0f, 0.0f);
    glVertexAttrib4fARB(0, -1.0f, -1.0f, 0.0f, 1.0f);
    glVertexAttrib4fARB(0, 1.0f, -1.0f, 0.0f, 1.0f);
    glVertexAttrib4fARB(0, 1.0f, 1.0f, 0.0f, 1.0f);
    glVertexAttrib4fARB(0, -1.0f, 1.0f, 0.0f, 1.0f);
    glEnd();
    ogl2_program_end(&mat);

    unsigned char px[4] = {};
    glReadPixels(8, 8, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, px);
    glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0);
    ogl2_offscreen_free(&buffers);
    // r = 0.1 + 0.2 + 0.5 + 0.1, g = 0.05 + 0.1 + 0.25 + 0.1, b = 0.025 + 0.075 + 0.075 + 0.06
    EXPECT_NEAR(px[0], 0.9 * 255, 2);
    EXPECT_NEAR(px[1], 0.5 * 255, 2);
    EXPECT_NEAR(px[2], 0.235 * 255, 2);
    EXPECT_EQ(px[3], 255);
}

}  // namespace KV_FILE_ID

namespace KV_FILE_ID {

// A plane of 4 x 4 grid cells over 64 x 64 pixels: the checkerboard's
// fields alternate by cell, and grid lines darken the cell borders only.
TEST_F(Programs, RasterProgramDrawsCheckerboardAndLines) {
    GlTestWindow window(32, 32);
    ASSERT_TRUE(window.ok());
    OffscreenBuffers buffers{};
    ogl2_offscreen_create(&buffers);
    if ((buffers.flags & kOffscreenSingle) == 0) GTEST_SKIP() << "no framebuffer objects";
    GlslProgram raster{};
    ASSERT_EQ(ogl2_raster_program(&raster), 0);
    glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, buffers.framebuffer);
    glViewport(0, 0, 64, 64);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();

    const auto draw = [&](float line_alpha) {
        glClearColor(0, 0, 0, 0);
        glClear(GL_COLOR_BUFFER_BIT);
        ogl2_program_begin(&raster, nullptr);
        const float fields[8] = {1, 0, 0, 1, 0, 0, 1, 1};  // red, blue
        glUniform4fvARB(raster.FieldColors, 2, fields);
        glUniform4fARB(raster.LineColor, 0, 0, 0, line_alpha);
        glUniform2fARB(raster.RasterSizeInv, 1, 1);
        glUniform1fARB(raster.LineWidth, 2);
        glBegin(GL_QUADS);
        const float corners[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
        for (const auto& c : corners) {
            glVertexAttrib4fARB(raster.texcoord, (c[0] + 1) * 2, (c[1] + 1) * 2, 0, 1);
            glVertex2f(c[0], c[1]);
        }
        glEnd();
        ogl2_program_end(&raster);
    };
    const auto pixel = [](int x, int y) {
        std::array<unsigned char, 4> px{};
        glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
        return px;
    };

    draw(0.0f);
    EXPECT_EQ(pixel(8, 8)[0], 255);   // cell (0, 0): the first field colour
    EXPECT_EQ(pixel(24, 8)[2], 255);  // cell (1, 0): the second
    EXPECT_EQ(pixel(24, 8)[0], 0);
    EXPECT_EQ(pixel(24, 24)[0], 255);  // cell (1, 1): the first again

    draw(1.0f);
    EXPECT_EQ(pixel(8, 8)[0], 255);                     // cell centres untouched
    EXPECT_LT(pixel(16, 8)[0] + pixel(16, 8)[2], 128);  // the border between two cells darkens
    glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0);
    ogl2_offscreen_free(&buffers);
}

}  // namespace KV_FILE_ID
