// Line types and pens as textures in the shared context: which dash texture
// a width selects, the hard-edged first level, the array capacity growing
// with the line types, and the pen colour and width textures as GL holds
// them.
#include "platform/gl_headers.h"

#include "ogl2/linetype_textures.h"
#include "ogl2/pen_textures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "model/pens.h"
#include "ogl2/gl_features.h"
#include "ogl2/glsl_programs.h"
#include "ogl2/shared_context.h"
#include "plot/plot_sheets.h"
#include "tests/model/model_fixture.h"

namespace KV_FILE_ID {
using namespace kvtest;

// Each test runs in the shared context of a dummy context, with a line type table built afresh at
// scale 1. TearDown frees the textures, the table and the pens, drops any features override and
// destroys the dummy context, so an override set by one test is gone by the next.
class LineTextures : public ModelTest {
protected:
    void SetUp() override {
        ModelTest::SetUp();
        ASSERT_GE(CreateDummyContext(), 0);
        ogl2_make_shared_context_current();
        // Freed before init so init starts from an empty table; the scale is set first because the
        // dash scales checked below (one over the pattern length) are those of scale 1.
        linetype_table_free();
        linetype_set_scale(1.0);
        linetype_table_init();
    }
    void TearDown() override {
        ogl2_linetype_textures_cleanup();
        linetype_table_free();
        ogl2_pen_textures_free();
        // Clears the override that WithoutArrayTexturesOnlyThePerWidthTexturesExist installs.
        ogl2_gl_features_override(nullptr);
        ogl2_destroy_dummy_context();
    }
    // The 1D texture bound on a unit, and whether 1D texturing is on there.
    static GLint bound_1d(GLenum unit, GLboolean* enabled = nullptr) {
        // glIsEnabled reads the active unit, so the query runs before unit 0 is made active again;
        // callers rely on unit 0 being active on return.
        glActiveTexture(unit);
        GLint name = 0;
        glGetIntegerv(GL_TEXTURE_BINDING_1D, &name);
        if (enabled) *enabled = glIsEnabled(GL_TEXTURE_1D);
        glActiveTexture(GL_TEXTURE0);
        return name;
    }
    // Reads one level as BGRA bytes: byte 0 of a texel is blue, 2 red, 3 alpha. `count` must cover
    // the level's width, since glGetTexImage writes the whole level.
    static std::vector<std::uint8_t> texels(GLuint texture, int level, int count) {
        std::vector<std::uint8_t> out(4 * static_cast<size_t>(count));
        glBindTexture(GL_TEXTURE_1D, texture);
        glGetTexImage(GL_TEXTURE_1D, level, GL_BGRA, GL_UNSIGNED_BYTE, out.data());
        glBindTexture(GL_TEXTURE_1D, 0);
        return out;
    }
};

TEST_F(LineTextures, AWidthSelectsTheTextureOfItsPixelWidth) {
    ASSERT_TRUE(ogl2_gl_features().multitexture);
    ogl2_linetype_textures_update();
    const LineTypeTexture& dashed = linetype_texture(2);
    ASSERT_EQ(dashed.built, 1);
    struct Case {
        float width;
        int texture;  // 1..16
    };
    // Widths round to the nearest pixel and clamp to 1..16: 1.4 gives 1, 1.5 gives 2, 2.49 gives
    // 2, 0 clamps up to 1, and 16.4 and 40 both give 16.
    const Case cases[] = {{1.4f, 1}, {1.5f, 2}, {40.0f, 16}, {0.0f, 1}, {2.49f, 2}, {16.4f, 16}};
    ogl2_linetype_texture_begin();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        EXPECT_EQ(ogl2_linetype_width_index(c.width), c.texture);
        ogl2_linetype_texture_select(2, 1.0, c.width);
        GLboolean on = GL_FALSE;
        // Texture index n is stored at textures[n - 1].
        EXPECT_EQ(bound_1d(GL_TEXTURE1, &on), static_cast<GLint>(dashed.textures[c.texture - 1]));
        EXPECT_TRUE(on);
    }
    // The texture matrix scales the running length by the type's scale
    // times the caller's.
    ogl2_linetype_texture_select(2, 3.0, 1.0f);
    glActiveTexture(GL_TEXTURE1);
    GLdouble m[16];
    glGetDoublev(GL_TEXTURE_MATRIX, m);
    glActiveTexture(GL_TEXTURE0);
    // dashed.scale is one over the pattern length, so with the caller's 3.0 a running length of
    // one pattern length maps to texture coordinate 3, three periods.
    EXPECT_NEAR(m[0], 3.0 * dashed.scale, 1e-6);
    EXPECT_NEAR(dashed.scale, 1.0 / doc_linetype_pattern_length(2), 1e-12);

    // Line type 1 turns texturing off on unit 1 whatever the width.
    ogl2_linetype_texture_select(1, 1.0, 3.0f);
    GLboolean on = GL_TRUE;
    bound_1d(GL_TEXTURE1, &on);
    EXPECT_FALSE(on) << "line type 1 is drawn solid";
    ogl2_linetype_texture_end();
    // Ending the line type textures leaves the alpha test off and nothing bound on unit 1.
    EXPECT_FALSE(glIsEnabled(GL_ALPHA_TEST));
    EXPECT_EQ(bound_1d(GL_TEXTURE1), 0);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(LineTextures, TheFirstLevelHoldsHardEdgedDashes) {
    ogl2_linetype_textures_update();
    for (int type : {2, 3, 5}) {
        for (int width : {1, 6}) {
            SCOPED_TRACE(testing::Message() << "type " << type << " width " << width);
            const GLuint tex = linetype_texture(type).textures[width - 1];
            // Level 0 of each texture is 1024 texels wide.
            const std::vector<std::uint8_t> level0 = texels(tex, 0, 1024);
            int drawn = 0;
            for (int i = 0; i < 1024; ++i) {
                const std::uint8_t a = level0[4 * static_cast<size_t>(i) + 3];
                EXPECT_TRUE(a == 0 || a == 255) << "texel " << i << " alpha " << int(a);
                EXPECT_EQ(level0[4 * static_cast<size_t>(i) + 2], 255) << "red";
                drawn += a == 255;
                // Stops at the first soft texel so one bad texture reports once, not hundreds of
                // times.
                if (a != 0 && a != 255) break;
            }
            EXPECT_GT(drawn, 0);
            EXPECT_LT(drawn, 1024) << "a dashed type has gaps";
        }
    }
    GLint size = 0;
    glBindTexture(GL_TEXTURE_1D, linetype_texture(2).textures[0]);
    // 1024 is 2 to the 10th, so levels 0 to 10 halve down to a single texel at level 10.
    glGetTexLevelParameteriv(GL_TEXTURE_1D, 10, GL_TEXTURE_WIDTH, &size);
    glBindTexture(GL_TEXTURE_1D, 0);
    EXPECT_EQ(size, 1) << "eleven levels down to one texel";
}

TEST_F(LineTextures, TheArrayGrowsWithTheEighthLineTypeAndEveryTypeIsRebuilt) {
    if (!GLEW_EXT_texture_array) GTEST_SKIP() << "the driver has no array textures";
    // Seven line types fit a capacity of 8; the eighth type below doubles it to 16.
    linetype_set_count(7);
    ogl2_linetype_textures_update();
    EXPECT_EQ(ogl2_linetype_array_capacity(), 8);
    const GLuint first_array = ogl2_linetype_array_texture();
    ASSERT_NE(first_array, 0u);
    for (int n = 1; n <= 7; ++n) EXPECT_EQ(linetype_texture(n).built, 1);

    linetype_set_count(8);
    // Growing the array frees every per-type texture (built drops to 0), and the next update
    // builds all of them again.
    ogl2_linetype_array_textures_ensure(8);
    EXPECT_EQ(ogl2_linetype_array_capacity(), 16);
    for (int n = 1; n <= 7; ++n) EXPECT_EQ(linetype_texture(n).built, 0) << "freed for the rebuild";
    ogl2_linetype_textures_update();
    for (int n = 1; n <= 8; ++n) EXPECT_EQ(linetype_texture(n).built, 1);
    // The new array holds the patterns again: layer 16 * 2 + 0 is line type
    // 2 at width 1, white where drawn.
    const int capacity = ogl2_linetype_array_capacity();
    // One layer per type and width: 4 bytes x 1024 texels x 16 widths x capacity types. Layer 16 *
    // type + (width - 1) is read below, so type 2 at width 1 sits at layer 32.
    std::vector<std::uint8_t> all(4 * 1024 * 16 * static_cast<size_t>(capacity));
    glBindTexture(GL_TEXTURE_1D_ARRAY_EXT, ogl2_linetype_array_texture());
    glGetTexImage(GL_TEXTURE_1D_ARRAY_EXT, 0, GL_BGRA, GL_UNSIGNED_BYTE, all.data());
    glBindTexture(GL_TEXTURE_1D_ARRAY_EXT, 0);
    const std::uint8_t* layer = all.data() + 4 * 1024 * (16 * 2);
    const std::vector<std::uint8_t> own = texels(linetype_texture(2).textures[0], 0, 1024);
    EXPECT_TRUE(std::equal(own.begin(), own.end(), layer)) << "the same pattern in the array";
    // The scale texture holds each type's scale.
    if (ogl2_linetype_scale_texture() != 0) {
        std::vector<float> scales(static_cast<size_t>(capacity));
        glBindTexture(GL_TEXTURE_1D, ogl2_linetype_scale_texture());
        glGetTexImage(GL_TEXTURE_1D, 0, GL_ALPHA, GL_FLOAT, scales.data());
        glBindTexture(GL_TEXTURE_1D, 0);
        EXPECT_FLOAT_EQ(scales[2], static_cast<float>(linetype_texture(2).scale));
    }
}

TEST_F(LineTextures, WithoutArrayTexturesOnlyThePerWidthTexturesExist) {
    // With this override the array capacity, the array texture and the pen width texture all read
    // 0 after the update.
    const GlFeatures none{1, 1, 1, 0, 0, 0, 0};
    ogl2_gl_features_override(&none);
    ogl2_linetype_textures_update();
    EXPECT_EQ(ogl2_linetype_array_capacity(), 0);
    EXPECT_EQ(ogl2_linetype_array_texture(), 0u);
    // The last line type is still built as per-width textures.
    EXPECT_EQ(linetype_texture(doc_linetype_count()).built, 1);
    ASSERT_EQ(ogl2_pen_textures_create(), 0);
    EXPECT_NE(ogl2_pen_colour_texture(), 0u);
    EXPECT_EQ(ogl2_pen_width_texture(), 0u) << "no float textures: no width texture";
    // Without a width texture the width table is still filled: after a fixed width of -3, pen 7
    // reads 3.
    EXPECT_EQ(ogl2_pen_widths_fixed(d.doc, -3), 0);
    EXPECT_EQ(ogl2_pen_width(7), 3.0f) << "the table is filled all the same";
}

// ---- pens -----------------------------------------------------------------------------

TEST_F(LineTextures, PenZeroIsOpaqueBlueAndPenNumbersHitTexelCentres) {
    ASSERT_EQ(ogl2_pen_colours_from_document(d.doc), 0);
    // The colour texture has 64 texels, one per pen, read in BGRA order.
    const std::vector<std::uint8_t> t = texels(ogl2_pen_colour_texture(), 0, 64);
    EXPECT_EQ(t[0], 255) << "blue";
    EXPECT_EQ(t[1], 0);
    EXPECT_EQ(t[2], 0);
    EXPECT_EQ(t[3], 255) << "opaque";
    ogl2_pen_texture_on();
    glMatrixMode(GL_TEXTURE);
    GLdouble m[16];
    glGetDoublev(GL_TEXTURE_MATRIX, m);
    glMatrixMode(GL_MODELVIEW);
    for (int pen : {0, 1, 39}) {
        // The texture matrix maps pen n to the centre of texel n: pen 1 gives 1.5 / 64 and pen 39
        // gives 39.5 / 64.
        EXPECT_DOUBLE_EQ(m[0] * pen + m[12], (pen + 0.5) / 64.0) << "pen " << pen;
    }
    ogl2_linetype_texture_off();
    // Turning texturing off after ogl2_pen_texture_on leaves 1D texturing disabled.
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_1D));
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(LineTextures, PenColoursAreRoundedToBytes) {
    struct Case {
        int pen;
        double r, g, b;
        std::uint8_t red, green, blue;
    };
    // 0.5 x 255 = 127.5 rounds up; 0.2 x 255 = 51 exactly; 0.999 rounds to 255.
    const Case cases[] = {{3, 0.5, 0.2, 0.999, 128, 51, 255},
                          {25, 0.0, 1.0, 0.1, 0, 255, 26},
                          {39, 0.003, 0.5, 0.5, 1, 128, 128}};
    for (const Case& c : cases) doc_set_pen_colour(d.doc, c.pen, 1, c.r, c.g, c.b);
    ASSERT_EQ(ogl2_pen_colours_from_document(d.doc), 0);
    const std::vector<std::uint8_t> t = texels(ogl2_pen_colour_texture(), 0, 64);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pen);
        unsigned char rgba[4];
        ogl2_pen_colour_rgba(c.pen, rgba);
        // ogl2_pen_colour_rgba fills blue, green, red, alpha, in the same order as the texels.
        EXPECT_EQ(rgba[0], c.blue);
        EXPECT_EQ(rgba[1], c.green);
        EXPECT_EQ(rgba[2], c.red);
        EXPECT_EQ(rgba[3], 255);
        const size_t at = 4 * static_cast<size_t>(c.pen);
        EXPECT_EQ(t[at], c.blue) << "texel " << c.pen;
        EXPECT_EQ(t[at + 2], c.red);
        double r = 0, g = 0, b = 0;
        ogl2_pen_colour_rgb(c.pen, &r, &g, &b);
        EXPECT_DOUBLE_EQ(r, c.red / 255.0);
    }
    double r = 0, g = 0, b = 0;
    // A pen number outside the table still returns a colour: 0.25 red.
    ogl2_pen_colour_rgb(-1, &r, &g, &b);
    EXPECT_EQ(r, 0.25);
}

// The colour texture follows every change of the pens, a change back too,
// and a texture made anew gets the pens again.
TEST_F(LineTextures, PenColourTextureFollowsEveryChange) {
    struct Step {
        const char* what;
        double red;
        bool new_texture;
    };
    const Step steps[] = {{"first", 0.2, false},
                          {"changed", 0.6, false},
                          {"the same", 0.6, false},
                          {"changed back", 0.2, false},
                          {"new texture", 0.2, true}};
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        // Freeing makes the next upload create a new texture, which must receive the current pens
        // instead of keeping stale texels.
        if (s.new_texture) ogl2_pen_textures_free();
        // Made current on every step so each upload lands in the shared context.
        ogl2_make_shared_context_current();
        doc_set_pen_colour(d.doc, 7, 1, s.red, 0.0, 0.0);
        ASSERT_EQ(ogl2_pen_colours_from_document(d.doc), 0);
        const std::vector<std::uint8_t> t = texels(ogl2_pen_colour_texture(), 0, 64);
        // The red byte of pen 7 is its red times 255, rounded: 0.2 gives 51 and 0.6 gives 153.
        EXPECT_EQ(t[4 * 7 + 2], static_cast<std::uint8_t>(std::lround(s.red * 255.0)));
    }
}

TEST_F(LineTextures, PlotPenWidthsStayFractionalAboveOnePixel) {
    doc_set_pen_width(d.doc, 1, 0.1);
    doc_set_pen_width(d.doc, 4, 0.35);
    // Row 1 is the new sheet; row 0 uses the Document's pens, and row 2 has no sheet.
    ASSERT_EQ(plot_create_sheet(d.doc, "Pens", 0), 1);  // takes the Document's pens
    plot_sheet_set_pen_width(d.doc, 1, 4, 0.2);
    struct Case {
        double factor;
        int row;
        int pen;
        float width;
    };
    // A width is factor x millimetres + 0.5, at least 1. Factor 20 on pen 4 (0.35) gives 7.5.
    // Factor 2 on pen 1 (0.1) gives 0.7, raised to 1. The sheet's pen 4 (0.2) at factor 20 gives
    // 4.5. Pen 30 falls back to the Document's pen 1 and gets 2.5.
    const Case cases[] = {{2.0, 0, 1, 1.0f},  {20.0, 0, 1, 2.5f},
                          {20.0, 0, 4, 7.5f}, {20.0, 2, 4, 1.0f},  // no such sheet: no width
                          {2.0, 1, 1, 1.0f},  {20.0, 1, 4, 4.5f},  // the sheet's pens
                          {20.0, 1, 30, 2.5f}};  // special pens: the Document's pen 1
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "factor " << c.factor << " row " << c.row << " pen " << c.pen);
        ASSERT_EQ(ogl2_pen_widths_for_plot(d.doc, c.factor, c.row), 0);
        EXPECT_FLOAT_EQ(ogl2_pen_width(c.pen), c.width);
        if (ogl2_pen_width_texture() != 0) {
            std::vector<float> w(64);
            glBindTexture(GL_TEXTURE_1D, ogl2_pen_width_texture());
            glGetTexImage(GL_TEXTURE_1D, 0, GL_ALPHA, GL_FLOAT, w.data());
            glBindTexture(GL_TEXTURE_1D, 0);
            EXPECT_FLOAT_EQ(w[static_cast<size_t>(c.pen)], c.width);
            // Texel 0 reads 1 in every case.
            EXPECT_FLOAT_EQ(w[0], 1.0f);
        }
    }
    // The last call left factor 20 and row 1, where pen 1 is 2.5; the line width adds one.
    EXPECT_FLOAT_EQ(ogl2_pen_line_width(1, 1.0f), 3.5f) << "20 x 0.1 + 0.5, one wider";
}

// The pen-line program's textures sit on their units. Mesa cannot link that
// program: another one is in use, and the uniform locations are the
// linker's "dropped" -1.
TEST_F(LineTextures, ThePenLineProgramFindsItsTexturesOnUnitsZeroToThree) {
    if (!GLEW_EXT_texture_array || !GLEW_ARB_texture_float) GTEST_SKIP() << "no array textures";
    ogl2_linetype_textures_update();
    ASSERT_EQ(ogl2_pen_colours_from_document(d.doc), 0);
    GlslProgram in_use{};
    if (ogl2_material_program(&in_use) != 0) GTEST_SKIP() << "no GLSL program links here";
    ogl2_program_begin(&in_use, nullptr);
    GlslProgram program{};
    // Every uniform location set to -1, as the linker reports for dropped uniforms; binding must
    // still put each texture on its unit.
    std::memset(&program, 0xFF, sizeof program);
    // With multisampling off, binding the line types turns on the alpha test checked below.
    glDisable(GL_MULTISAMPLE);
    ogl2_line_program_bind_pens(&program);
    ogl2_line_program_bind_linetypes(&program, 2.0);
    EXPECT_EQ(bound_1d(GL_TEXTURE0), static_cast<GLint>(ogl2_pen_colour_texture()));
    EXPECT_EQ(bound_1d(GL_TEXTURE1), static_cast<GLint>(ogl2_pen_width_texture()));
    EXPECT_EQ(bound_1d(GL_TEXTURE2), static_cast<GLint>(ogl2_linetype_scale_texture()));
    glActiveTexture(GL_TEXTURE3);
    GLint array = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_1D_ARRAY_EXT, &array);
    glActiveTexture(GL_TEXTURE0);
    EXPECT_EQ(array, static_cast<GLint>(ogl2_linetype_array_texture()));
    EXPECT_TRUE(glIsEnabled(GL_ALPHA_TEST)) << "without multisampling: the alpha test";
    // Ending the program's textures turns the alpha test off and leaves units 2 and 3 unbound; the
    // program in use is ended only afterwards.
    ogl2_line_program_textures_end();
    EXPECT_FALSE(glIsEnabled(GL_ALPHA_TEST));
    EXPECT_EQ(bound_1d(GL_TEXTURE2), 0);
    glActiveTexture(GL_TEXTURE3);
    glGetIntegerv(GL_TEXTURE_BINDING_1D_ARRAY_EXT, &array);
    glActiveTexture(GL_TEXTURE0);
    EXPECT_EQ(array, 0);
    ogl2_linetype_units_unbind();
    ogl2_program_end(&in_use);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

}  // namespace KV_FILE_ID
