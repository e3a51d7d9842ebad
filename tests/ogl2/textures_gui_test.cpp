// Textures in the shared GL context: the power-of-two upload on the
// framebuffer and the mipmap path with the sizes read back, the caller's
// GL state kept, the pixel-unpack buffer, and the texture cache with its
// reload of a changed file into the display materials that use it.
#include "platform/gl_headers.h"

#include "ogl2/texture_upload.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "foundation/file_watch.h"
#include "model/geometry_tables.h"
#include "model/part_info_columns.h"
#include "model/part_table.h"
#include "ogl2/materials.h"
#include "ogl2/pixel_buffer.h"
#include "ogl2/shared_context.h"
#include "ogl2/texture_cache.h"
#include "tests/support/material_library_fixture.h"
#include "tests/support/test_document.h"
#include "tests/support/test_env.h"
#include "tools/make_sample/kitchen_model.h"

namespace KV_FILE_ID {
using namespace kvtest;

// Notice id passed to watch_file_remove. A result of -1 shows that no watch for the file with this
// notice is left.
constexpr unsigned kTextureNotice = 0x8015;

class Textures : public ::testing::Test {
protected:
    void SetUp() override {
        // The dummy context must exist before the shared context is made current, since every GL
        // call in these tests runs in it.
        ASSERT_GE(CreateDummyContext(), 0);
        ogl2_make_shared_context_current();
        dir_ = kv_test_fresh_dir("textures");
    }
    void TearDown() override {
        // The cache is freed before the context is destroyed because freeing deletes GL texture
        // names, which needs a live context.
        ogl2_materials_unwatch(doc_.d);
        ogl2_texture_cache_free();
        ogl2_destroy_dummy_context();
    }
    // Makes w x h pixels of one colour as BGRA bytes with full alpha, in the byte order the upload
    // and read-back use.
    static std::vector<std::uint8_t> plain(int w, int h, std::uint8_t b, std::uint8_t g,
                                           std::uint8_t r) {
        // Converted to size_t before multiplying, so the byte count is computed in the wider type.
        std::vector<std::uint8_t> px(std::size_t(w) * h * 4);
        for (std::size_t i = 0; i < px.size(); i += 4) {
            px[i] = b;
            px[i + 1] = g;
            px[i + 2] = r;
            px[i + 3] = 255;
        }
        return px;
    }
    // Width, height and the BGRA bytes of the first texel of a level.
    struct Level {
        int width = 0, height = 0;
        std::uint8_t first[4] = {};
    };
    // Reads one mip level of a texture. GL reports width and height 0 for a level that does not
    // exist, and the level count in the upload test depends on that.
    static Level level(unsigned texture, int n) {
        Level l;
        glBindTexture(GL_TEXTURE_2D, texture);
        glGetTexLevelParameteriv(GL_TEXTURE_2D, n, GL_TEXTURE_WIDTH, &l.width);
        glGetTexLevelParameteriv(GL_TEXTURE_2D, n, GL_TEXTURE_HEIGHT, &l.height);
        // Pixels are read only for a level that exists; otherwise the first-texel bytes stay zero.
        if (l.width > 0 && l.height > 0) {
            std::vector<std::uint8_t> px(std::size_t(l.width) * l.height * 4);
            // At 4 bytes per texel every row is a multiple of GL's default pack alignment, so a
            // buffer of exactly width * height * 4 is enough.
            glGetTexImage(GL_TEXTURE_2D, n, GL_BGRA, GL_UNSIGNED_BYTE, px.data());
            for (int k = 0; k < 4; ++k) l.first[k] = px[k];
        }
        // Unbinding afterwards leaves the binding at 0, as later code that queries it expects.
        glBindTexture(GL_TEXTURE_2D, 0);
        return l;
    }
    std::string dir_;
    StartedDocument doc_;
};

TEST_F(Textures, UploadMakesPowersOfTwoWithinTheLimitOnBothPaths) {
    // The flag-0 cases take the framebuffer path named in the file's header, which needs
    // framebuffer objects.
    ASSERT_TRUE(GLEW_ARB_framebuffer_object || GLEW_VERSION_3_0);
    const struct {
        int width, height, limit, flag;
        int want_width, want_height, result;
    } cases[] = {
        {1000, 700, 1024, 0, 1024, 512, 0},
        {1000, 700, 1024, 1, 1024, 512, 0},
        {3000, 3000, 1024, 0, 1024, 1024, 1},
        {3000, 3000, 1024, 1, 1024, 1024, 1},
        {3, 3, 1024, 0, 2, 2, 0},
        {300, 70, 0, 0, 256, 64, 0},
        {600, 100, 256, 0, 256, 64, 1},
    };
    // Each case's expected sizes are powers of two. A result of 1 appears only where the limit cut
    // the size: 3000 becomes 1024, and 600 x 100 under 256 comes out 256 x 64, so the height is
    // reduced along with the width. A limit of 0 puts no cap on 300 x 70.
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.width << " x " << c.height << " limit " << c.limit << " flag " << c.flag);
        const auto px = plain(c.width, c.height, 0x20, 0x40, 0xC0);
        unsigned name = 0;
        EXPECT_EQ(ogl2_texture_upload(px.data(), c.width, c.height, c.limit, &name, c.flag),
                  c.result);
        // Even a clamped upload must hand back a texture name.
        ASSERT_NE(name, 0u);
        const Level l = level(name, 0);
        EXPECT_EQ(l.width, c.want_width);
        EXPECT_EQ(l.height, c.want_height);
        // A tolerance of 2 allows for the filtering done while scaling. Red is byte 2 and blue
        // byte 0 in BGRA.
        EXPECT_NEAR(l.first[2], 0xC0, 2) << "red";
        EXPECT_NEAR(l.first[0], 0x20, 2) << "blue";
        // Every level down to 1 x 1 is there.
        int n = 0;
        while (level(name, n + 1).width > 0) ++n;
        const Level last = level(name, n);
        EXPECT_EQ(last.width, 1);
        EXPECT_EQ(last.height, 1);
        GLint min_filter = 0, wrap = 0;
        glBindTexture(GL_TEXTURE_2D, name);
        glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &min_filter);
        glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, &wrap);
        glBindTexture(GL_TEXTURE_2D, 0);
        // Both paths must leave trilinear minification and repeat wrapping, which the mapped
        // texture coordinates above 1 rely on.
        EXPECT_EQ(min_filter, GL_LINEAR_MIPMAP_LINEAR);
        EXPECT_EQ(wrap, GL_REPEAT);
        glDeleteTextures(1, &name);
    }
    // GLU rounds 3 to 4 on the mipmap path.
    const auto px = plain(3, 3, 0, 0, 0);
    unsigned name = 0;
    ASSERT_EQ(ogl2_texture_upload(px.data(), 3, 3, 1024, &name, 1), 0);
    EXPECT_EQ(level(name, 0).width, 4);
    glDeleteTextures(1, &name);
    // A zero width is refused with -1 before any upload.
    EXPECT_EQ(ogl2_texture_upload(px.data(), 0, 3, 1024, &name, 0), -1);
}

// A framebuffer, viewport, enables, projection and unpack row length are set to values that differ
// from GL's defaults. After an upload on either path each must still read back the same.
TEST_F(Textures, UploadKeepsTheCallersState) {
    GLuint fb = 0, colour = 0;
    glGenFramebuffers(1, &fb);
    glGenRenderbuffers(1, &colour);
    glBindRenderbuffer(GL_RENDERBUFFER, colour);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, 16, 16);
    glBindFramebuffer(GL_FRAMEBUFFER, fb);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colour);
    glViewport(1, 2, 13, 11);
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_BLEND);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0, 5, 0, 5, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    // A non-default row length, so an upload that reset it to 0 for its own reads would show up
    // below.
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 7);
    for (int flag : {0, 1}) {
        const auto px = plain(40, 20, 1, 2, 3);
        unsigned name = 0;
        ASSERT_EQ(ogl2_texture_upload(px.data(), 40, 20, 1024, &name, flag), 0);
        glDeleteTextures(1, &name);
        GLint binding = 0, viewport[4] = {}, row = 0;
        glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &binding);
        glGetIntegerv(GL_VIEWPORT, viewport);
        glGetIntegerv(GL_UNPACK_ROW_LENGTH, &row);
        EXPECT_EQ(GLuint(binding), fb) << flag;
        EXPECT_EQ(viewport[0], 1);
        EXPECT_EQ(viewport[3], 11);
        EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
        EXPECT_TRUE(glIsEnabled(GL_BLEND));
        EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
        EXPECT_FALSE(glIsEnabled(GL_MULTISAMPLE)) << "left off";
        EXPECT_EQ(row, 7);
        double projection[16];
        glGetDoublev(GL_PROJECTION_MATRIX, projection);
        // glOrtho over 0..5 puts 2/5 = 0.4 in the first entry, so a changed projection would show
        // here.
        EXPECT_NEAR(projection[0], 0.4, 1e-6);
    }
    // State goes back to GL's defaults so later tests in the same context do not inherit it.
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDeleteRenderbuffers(1, &colour);
    glDeleteFramebuffers(1, &fb);
}

TEST_F(Textures, PixelBufferCarriesPixelsIntoATexture) {
    const auto px = plain(8, 4, 9, 99, 199);
    GlPixelBuffer pb{};
    // 8 x 4 texels at 4 bytes each is 128 bytes.
    ASSERT_EQ(ogl2_pixel_buffer_create(&pb, 8 * 4 * 4), 0);
    EXPECT_EQ(pb.size, 128);
    void* mapped = ogl2_pixel_buffer_map(&pb, 128);
    ASSERT_NE(mapped, nullptr);
    std::memcpy(mapped, px.data(), px.size());
    // The pointer returned by unmap is what glTexImage2D reads. While an unpack buffer is bound,
    // GL treats that pointer as an offset into the buffer.
    const void* source = ogl2_pixel_buffer_unmap(&pb);
    GLuint t = 0;
    glGenTextures(1, &t);
    glBindTexture(GL_TEXTURE_2D, t);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 8, 4, 0, GL_BGRA, GL_UNSIGNED_BYTE, source);
    // Unbinding comes after the upload, and the binding must read 0 afterwards so later uploads
    // read client memory again.
    ogl2_pixel_buffer_unbind(&pb);
    ogl2_pixel_buffer_free(&pb);
    EXPECT_EQ(pb.size, 0);
    EXPECT_EQ(pb.name, 0u);
    EXPECT_EQ(pb.memory, nullptr);
    GLint unpack = -1;
    glGetIntegerv(GL_PIXEL_UNPACK_BUFFER_BINDING, &unpack);
    EXPECT_EQ(unpack, 0);
    const Level l = level(t, 0);
    // The bytes arrive unchanged as B 9, G 99, R 199, with no scaling or swizzle.
    EXPECT_EQ(l.first[0], 9);
    EXPECT_EQ(l.first[1], 99);
    EXPECT_EQ(l.first[2], 199);
    glDeleteTextures(1, &t);
}

TEST_F(Textures, CacheLoadsOnceAndAReloadReachesTheMaterials) {
    const std::string red = write_plain_png(dir_ + "/Red.png", 64, 32, 255, 0, 0);
    // A lookup alone loads nothing; the texture enters the cache only when material assignment
    // needs it.
    EXPECT_EQ(ogl2_texture_cache_get(red.c_str(), nullptr), 0u) << "not cached yet";
    const std::string lib = write_material_library(
        dir_ + "/Lib.kvm",
        {{.name = "Oak", .texture_kind = 1, .texture_flags = 1, .texture = "*" + red}});
    const int part = kitchen::add_board(doc_.d, 0, 0, 0, 100, 50, 20, 2);
    doc_part_set_material(doc_.d, part, (lib + "/Oak").c_str(), 0);
    ASSERT_EQ(ogl2_assign_materials(doc_.d), 0);
    const DisplayMaterial* m = ogl2_element_material(doc_.d, part);
    ASSERT_NE(m, nullptr);
    double aspect = 0;
    const unsigned first = ogl2_texture_cache_get(red.c_str(), &aspect);
    ASSERT_NE(first, 0u);
    EXPECT_EQ(m->texture, first);
    // The file is 64 x 32, so the aspect reported with the cached texture is 64 / 32 = 2.
    EXPECT_DOUBLE_EQ(aspect, 2.0);
    EXPECT_EQ(ogl2_texture_cache_count(), 1);
    // The key is the name in lower case with backslashes.
    std::string other_form = red;
    // Turns the path into upper case with backslashes. That form must still reach the same entry,
    // while a path with an extra character must not.
    for (char& c : other_form) {
        if (c == '/') c = '\\';
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    EXPECT_EQ(ogl2_texture_cache_get(other_form.c_str(), nullptr), first);
    EXPECT_EQ(ogl2_texture_cache_get((red + "x").c_str(), nullptr), 0u);
    EXPECT_EQ(level(first, 0).first[2], 255);

    // The same path is rewritten in green, so a reload that reached the material is visible in the
    // texel read back afterwards.
    write_plain_png(red, 64, 32, 0, 255, 0);
    ogl2_texture_cache_reload(red.c_str());
    const unsigned second = ogl2_texture_cache_get(red.c_str(), nullptr);
    ASSERT_NE(second, 0u);
    EXPECT_EQ(ogl2_texture_cache_count(), 1) << "the entry was replaced";
    // m points into the display materials, so this shows the reload updated the material in place
    // rather than leaving it with the deleted name.
    EXPECT_EQ(m->texture, second) << "the loaded material draws with the new texture";
    EXPECT_EQ(level(second, 0).first[1], 255);
    // A notice for a file that is not cached loads nothing.
    ogl2_texture_cache_reload((dir_ + "/Blue.png").c_str());
    EXPECT_EQ(ogl2_texture_cache_count(), 1);

    // Exit: every texture and watch goes.
    ogl2_materials_unwatch(doc_.d);
    ogl2_texture_cache_free();
    EXPECT_EQ(ogl2_texture_cache_count(), 0);
    // Freeing the cache deletes the GL texture itself, not only the entry.
    EXPECT_FALSE(glIsTexture(second));
    EXPECT_EQ(watch_file_remove(red.c_str(), nullptr, kTextureNotice), -1);
}

TEST_F(Textures, UnreadableFileMakesNoEntry) {
    // A missing file gives a negative result.
    EXPECT_LT(ogl2_texture_cache_load((dir_ + "/missing.png").c_str(), 0), 0);
    const std::string text = dir_ + "/not_an_image.png";
    FILE* f = std::fopen(text.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fputs("no picture", f);
    std::fclose(f);
    // A file that exists but is no image also gives a negative result, and neither failure leaves
    // an entry or a watch behind.
    EXPECT_LT(ogl2_texture_cache_load(text.c_str(), 0), 0);
    EXPECT_EQ(ogl2_texture_cache_count(), 0);
    EXPECT_EQ(watch_file_remove(text.c_str(), nullptr, kTextureNotice), -1) << "nothing watched";
}

TEST_F(Textures, PartMaterialsReachTheFixedPipeline) {
    const std::string red = write_plain_png(dir_ + "/Red.png", 8, 8, 255, 0, 0);
    // The two materials share colour and texture and differ only in ext_flags. The checks below
    // expect Plain to draw with a white diffuse and Tinted with its own colour.
    const std::string lib = write_material_library(dir_ + "/Lib.kvm", {{.name = "Plain",
                                                                        .red = 0.25,
                                                                        .green = 0.5,
                                                                        .blue = 0.75,
                                                                        .texture_kind = 1,
                                                                        .texture_flags = 1,
                                                                        .texture = "*" + red},
                                                                       {.name = "Tinted",
                                                                        .red = 0.25,
                                                                        .green = 0.5,
                                                                        .blue = 0.75,
                                                                        .texture_kind = 1,
                                                                        .texture_flags = 1,
                                                                        .texture = "*" + red,
                                                                        .ext_flags = 8}});
    const int plain = kitchen::add_board(doc_.d, 0, 0, 0, 100, 50, 20, kitchen::kFrontPen);
    doc_part_set_material(doc_.d, plain, (lib + "/Plain").c_str(), 0);
    const int tinted = kitchen::add_board(doc_.d, 0, 0, 0, 100, 50, 20, kitchen::kFrontPen);
    doc_part_set_material(doc_.d, tinted, (lib + "/Tinted").c_str(), 0);
    // A part whose edges are not drawn has no dominant pen.
    const int first = doc_->points.count + 1;
    for (int i = 0; i < 3; ++i) doc_add_point_xyz(doc_.d, 0, i, i * i, 0);
    const int edge = doc_->edges.count + 1;
    doc_add_edge(doc_.d, 0, -first, -(first + 1), 0, 0, 1, 3);
    // The part's single edge is given through the entry, and its points and flags leave the part
    // without a dominant pen.
    const int bare = doc_add_part_with_entry(doc_.d, 0, 1, first, first + 2, 0, 0, edge, edge);
    ASSERT_EQ(doc_part_dominant_pen(doc_.d, bare), 0);
    ASSERT_EQ(ogl2_assign_materials(doc_.d), 0);
    const unsigned texture = ogl2_texture_cache_get(red.c_str(), nullptr);
    ASSERT_NE(texture, 0u);

    auto diffuse = [] {
        std::array<float, 4> c{};
        glGetMaterialfv(GL_FRONT, GL_DIFFUSE, c.data());
        return c;
    };
    auto bound = [] {
        GLint t = 0;
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &t);
        return unsigned(t);
    };
    RenderPassArgs args;
    // Begin switches the texture environment to modulate, so the diffuse colour multiplies the
    // texture's colours.
    ogl2_material_texture_begin(&args, nullptr);
    GLint env = 0;
    glGetTexEnviv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, &env);
    EXPECT_EQ(env, GL_MODULATE);

    // Materials switched on: the texture in its own colours, or tinted.
    args.flags = kRenderMaterials;
    // The 0.5 passed here arrives as the diffuse alpha.
    ogl2_apply_part_material(doc_.d, &args, nullptr, plain, 0.5);
    auto c = diffuse();
    EXPECT_FLOAT_EQ(c[0], 1.0f);
    EXPECT_FLOAT_EQ(c[2], 1.0f);
    EXPECT_FLOAT_EQ(c[3], 0.5f);
    EXPECT_TRUE(glIsEnabled(GL_TEXTURE_2D));
    EXPECT_EQ(bound(), texture);
    ogl2_apply_part_material(doc_.d, &args, nullptr, tinted, 1.0);
    c = diffuse();
    EXPECT_FLOAT_EQ(c[0], 0.25f);
    EXPECT_FLOAT_EQ(c[2], 0.75f);
    EXPECT_TRUE(glIsEnabled(GL_TEXTURE_2D));

    // Switched off: the pen's default, and white where there is no pen;
    // no texture is left on from the part before.
    args.flags = 0;
    // With materials off, the pen's default material is applied and texturing is switched off and
    // unbound, even though the same part had a texture a moment before.
    ogl2_apply_part_material(doc_.d, &args, nullptr, plain, 1.0);
    const DisplayMaterial* pen_default = ogl2_default_material(kitchen::kFrontPen);
    c = diffuse();
    EXPECT_FLOAT_EQ(c[0], pen_default->coefficients[0]);
    EXPECT_FLOAT_EQ(c[1], pen_default->coefficients[1]);
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
    EXPECT_EQ(bound(), 0u);
    args.flags = kRenderMaterials;
    // The texture comes back after an untextured material, so binding is not skipped on the
    // strength of an earlier bind.
    ogl2_apply_part_material(doc_.d, &args, nullptr, plain, 1.0);
    EXPECT_EQ(bound(), texture);  // back after the untextured material
    args.flags = 0;
    // The bare part has no pen to take a default from, so it gets white with alpha 1.
    ogl2_apply_part_material(doc_.d, &args, nullptr, bare, 1.0);
    c = diffuse();
    EXPECT_EQ(c, (std::array<float, 4>{1, 1, 1, 1}));
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));

    // End restores replace mode and leaves no texture bound.
    ogl2_material_texture_end(nullptr);
    glGetTexEnviv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, &env);
    EXPECT_EQ(env, GL_REPLACE);
    EXPECT_EQ(bound(), 0u);

    // What was bound between two passes is no concern of the materials:
    // the next pass's first material binds its own texture, the 0 of an
    // untextured one as well, even when the pass before ended on the same.
    for (const int flags : {int(kRenderMaterials), int(kRenderMaterials), 0, 0}) {
        SCOPED_TRACE(flags);
        GLuint other = 0;
        glGenTextures(1, &other);
        glBindTexture(GL_TEXTURE_2D, other);
        ogl2_material_texture_begin(&args, nullptr);
        args.flags = flags;
        ogl2_apply_part_material(doc_.d, &args, nullptr, plain, 1.0);
        EXPECT_EQ(bound(), flags != 0 ? texture : 0u);
        ogl2_material_texture_end(nullptr);
        glDeleteTextures(1, &other);
    }
}

}  // namespace KV_FILE_ID
