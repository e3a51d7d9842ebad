// The built-in textures in the shared context: made at start-up with their
// filters and levels, deleted at exit.
#include "platform/gl_headers.h"

#include "ogl2/builtin_textures.h"
#include "ogl2/shared_context.h"
#include "ogl2/shell_services.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace KV_FILE_ID {

// Binds the texture, reads the width of one mip level, then rebinds 0 so the caller's next query
// starts unbound. A level that does not exist reads as width 0.
GLint level_width(GLuint name, int level) {
    GLint w = 0;
    glBindTexture(GL_TEXTURE_2D, name);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, level, GL_TEXTURE_WIDTH, &w);
    glBindTexture(GL_TEXTURE_2D, 0);
    return w;
}

TEST(BuiltinTextures, MadeWithMipmapsAndDeletedAgain) {
    // A GL context must exist before any texture can be made. A negative result means none could
    // be created.
    ASSERT_GE(CreateDummyContext(), 0);
    EXPECT_EQ(ogl2_create_hard_coded_textures(), 0);
    const GLuint sprite = ogl2_point_sprite_texture();
    const GLuint shadow = ogl2_shadow_texture();
    ASSERT_NE(sprite, 0u);
    ASSERT_NE(shadow, 0u);
    EXPECT_EQ(level_width(sprite, 0), 32);
    // A 32-texel base needs five halvings to reach one texel (32 >> 5 = 1), so level 5 only exists
    // if the whole chain was built.
    EXPECT_EQ(level_width(sprite, 5), 1);  // mipmaps generated
    EXPECT_EQ(level_width(shadow, 0), 256);
    // Likewise 256 >> 8 = 1, so level 8 is the shadow's last level.
    EXPECT_EQ(level_width(shadow, 8), 1);

    GLint min_filter = 0, wrap = 0;
    glBindTexture(GL_TEXTURE_2D, shadow);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &min_filter);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, &wrap);
    // The stored shadow is black with the table as alpha.
    unsigned char corner[4] = {};
    // Level 8 is 1×1, so four bytes hold the entire level.
    glGetTexImage(GL_TEXTURE_2D, 8, GL_RGBA, GL_UNSIGNED_BYTE, corner);
    glBindTexture(GL_TEXTURE_2D, 0);
    EXPECT_EQ(min_filter, GL_LINEAR_MIPMAP_LINEAR);
    EXPECT_EQ(wrap, GL_CLAMP_TO_EDGE);
    EXPECT_EQ(corner[0], 0);
    // Red is 0 because the stored colour is black. Alpha 64 is the one-texel level that the
    // block-average test also expects.
    EXPECT_EQ(corner[3], 64);

    // After deletion both getters report 0 and the old sprite name is no longer a texture.
    ogl2_delete_hard_coded_textures();
    EXPECT_EQ(ogl2_point_sprite_texture(), 0u);
    EXPECT_EQ(ogl2_shadow_texture(), 0u);
    EXPECT_FALSE(glIsTexture(sprite));
    ogl2_destroy_dummy_context();
}

// The sprite's smaller levels are made without the driver; the picture of
// a small star is the one the driver's own mipmaps give.
TEST(BuiltinTextures, SpriteLevelsAreTheDriversMipmaps) {
    ASSERT_GE(CreateDummyContext(), 0);
    ASSERT_EQ(ogl2_create_hard_coded_textures(), 0);
    // Four bytes per texel: RGBA, row by row.
    std::vector<std::uint8_t> level0(kStarSpriteSize * kStarSpriteSize * 4);
    ogl2_star_sprite_pixels(level0.data());
    GLuint generated = 0;
    glGenTextures(1, &generated);
    glBindTexture(GL_TEXTURE_2D, generated);
    // Alignment 1 matches the tightly packed rows. Restoring the default 4 afterwards keeps later
    // uploads unaffected.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, kStarSpriteSize, kStarSpriteSize, 0, GL_RGBA,
                 GL_UNSIGNED_BYTE, level0.data());
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    // The driver builds the reference chain from the same level 0.
    glGenerateMipmap(GL_TEXTURE_2D);

    // The buffer is sized for the level, e.g. 32 >> 3 = 4 gives 4·4·4 = 64 bytes. Pack alignment 1
    // stops row padding from overrunning it at the smallest levels.
    const auto texels = [](GLuint name, int level) {
        std::vector<std::uint8_t> px(
            static_cast<size_t>((kStarSpriteSize >> level) * (kStarSpriteSize >> level) * 4));
        glBindTexture(GL_TEXTURE_2D, name);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glGetTexImage(GL_TEXTURE_2D, level, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
        glPixelStorei(GL_PACK_ALIGNMENT, 4);
        return px;
    };
    for (int level = 0; level <= 5; ++level) {
        EXPECT_EQ(level_width(ogl2_point_sprite_texture(), level), kStarSpriteSize >> level);
        // Every byte of each level must match the driver's result exactly.
        EXPECT_EQ(texels(ogl2_point_sprite_texture(), level), texels(generated, level))
            << "level " << level;
    }
    glBindTexture(GL_TEXTURE_2D, 0);
    glDeleteTextures(1, &generated);
    ogl2_delete_hard_coded_textures();
    ogl2_destroy_dummy_context();
}

}  // namespace KV_FILE_ID
