// Picture upload (see texture_upload.h).
#include "platform/gl_headers.h"

#include "ogl2/texture_upload.h"

#include <GL/glu.h>

#include <cstring>
#include <vector>

#include "ogl2/pixel_buffer.h"

namespace {

// The sides of level `level` of the bound 2D texture.
void level_size(int level, GLint* w, GLint* h) {
    // Reads the sizes GL reports for this level; a level that was never defined reports 0 by 0,
    // which ends the copy loop in upload_by_mipmaps.
    glGetTexLevelParameteriv(GL_TEXTURE_2D, level, GL_TEXTURE_WIDTH, w);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, level, GL_TEXTURE_HEIGHT, h);
}

// Framebuffer path: the picture drawn into a power-of-two texture, which is
// mipmapped; the level that fits the limit is copied into the result.
int upload_by_framebuffer(const std::uint8_t* pixels, int w, int h, int limit, GLuint full,
                          GLuint pot, GLuint result) {
    // The caller's framebuffer bindings and viewport are saved because drawing into the work
    // texture rebinds and resizes both; they are put back before the return at the end.
    GLint draw_fb = 0, read_fb = 0, viewport[4] = {0, 0, 0, 0};
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &draw_fb);
    glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &read_fb);
    glGetIntegerv(GL_VIEWPORT, viewport);
    glDisable(GL_MULTISAMPLE);

    // Both sides are halved together until neither exceeds the limit, and n counts the halvings,
    // which is the mipmap level copied later. Example: 1024 x 512 with limit 256 gives 512 x 256,
    // then 256 x 128, so n = 2.
    const int pw = ogl2_nearest_power_of_two(w), ph = ogl2_nearest_power_of_two(h);
    int n = 0, rw = pw, rh = ph;
    if (limit > 0) {
        while (rw > limit || rh > limit) {
            rw = (rw + 1) / 2;
            rh = (rh + 1) / 2;
            ++n;
        }
    }

    glBindTexture(GL_TEXTURE_2D, pot);
    // Level 0 is allocated without data and the chain is built on it so that level n exists to be
    // attached later; the draw below overwrites the contents.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, pw, ph, 0, GL_BGRA, GL_UNSIGNED_BYTE, nullptr);
    glGenerateMipmap(GL_TEXTURE_2D);

    glBindTexture(GL_TEXTURE_2D, full);
    GlPixelBuffer pb{};
    const int bytes = w * h * 4;
    if (ogl2_pixel_buffer_create(&pb, bytes) != 0) return -1;
    void* mapped = ogl2_pixel_buffer_map(&pb, bytes);
    const void* source = pixels;
    // When the buffer maps, the pixels go through it and glTexImage2D reads from the pointer that
    // unmap returns; otherwise the buffer is unbound so that the upload reads the caller's pixels
    // directly.
    if (mapped != nullptr) {
        std::memcpy(mapped, pixels, static_cast<std::size_t>(bytes));
        source = ogl2_pixel_buffer_unmap(&pb);
    } else {
        ogl2_pixel_buffer_unbind(&pb);
    }
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, w, h, 0, GL_BGRA, GL_UNSIGNED_BYTE, source);
    ogl2_pixel_buffer_unbind(&pb);
    ogl2_pixel_buffer_free(&pb);
    // Linear filtering does the scaling when this full-size texture is stretched over the
    // power-of-two target. Clamping keeps the opposite edge from bleeding in, and GL_REPLACE takes
    // the texel colour as it is.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);

    GLuint fb = 0;
    glGenFramebuffers(1, &fb);
    glBindFramebuffer(GL_FRAMEBUFFER, fb);
    // The quad covers the whole clip square under identity matrices, so the full texture, still
    // bound, is drawn onto every pixel of level 0 of pot.
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, pot, 0);
    glViewport(0, 0, pw, ph);
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    glBegin(GL_QUADS);
    glTexCoord2f(0, 0);
    glVertex2f(-1, -1);
    glTexCoord2f(1, 0);
    glVertex2f(1, -1);
    glTexCoord2f(1, 1);
    glVertex2f(1, 1);
    glTexCoord2f(0, 1);
    glVertex2f(-1, 1);
    glEnd();
    glPopMatrix();
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glBindTexture(GL_TEXTURE_2D, pot);
    // Rebuilds pot's lower levels from the level 0 just drawn.
    glGenerateMipmap(GL_TEXTURE_2D);

    // Level n is now the read source, so the copy takes exactly rw by rh pixels into the result's
    // level 0; the result's own chain is built next.
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, pot, n);
    glBindTexture(GL_TEXTURE_2D, result);
    glCopyTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 0, 0, rw, rh, 0);
    glGenerateMipmap(GL_TEXTURE_2D);

    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, 0, 0);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, static_cast<GLuint>(draw_fb));
    glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(read_fb));
    glViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
    glDeleteFramebuffers(1, &fb);
    // 1 when at least one halving was needed to meet the limit.
    return n > 0 ? 1 : 0;
}

// Mipmap path: GLU scales to powers of two and builds the levels; the levels
// from the first that fits the limit down to 1 x 1 become the result's.
int upload_by_mipmaps(const std::uint8_t* pixels, int w, int h, int limit, GLuint pot,
                      GLuint result) {
    // gluBuild2DMipmaps scales a picture whose sides are not powers of two, or are too large,
    // before it builds every level; any nonzero return is a GLU error.
    glBindTexture(GL_TEXTURE_2D, pot);
    if (gluBuild2DMipmaps(GL_TEXTURE_2D, GL_RGBA, w, h, GL_BGRA, GL_UNSIGNED_BYTE, pixels) != 0)
        return -1;
    int e = 0;
    GLint lw = 0, lh = 0;
    level_size(0, &lw, &lh);
    if (limit > 0) {
        // Walks down to the first level whose sides both fit the limit, and stops at 1 x 1
        // whatever the limit. Example: 1024 x 256 with limit 256 stops at e = 2, which is 256 x
        // 64.
        while ((lw > limit || lh > limit) && (lw > 1 || lh > 1)) {
            ++e;
            level_size(e, &lw, &lh);
        }
    }
    std::vector<std::uint8_t> level;
    // Each level from e on is read back and stored as level dst of the result, so level e becomes
    // level 0. The sides halve with rounding up, and the loop ends after the 1 x 1 level.
    for (int src = e, dst = 0;; ++src, ++dst) {
        if (lw < 1 || lh < 1) break;
        level.resize(static_cast<std::size_t>(lw) * lh * 4);
        glBindTexture(GL_TEXTURE_2D, pot);
        glGetTexImage(GL_TEXTURE_2D, src, GL_BGRA, GL_UNSIGNED_BYTE, level.data());
        glBindTexture(GL_TEXTURE_2D, result);
        glTexImage2D(GL_TEXTURE_2D, dst, GL_RGBA8, lw, lh, 0, GL_BGRA, GL_UNSIGNED_BYTE,
                     level.data());
        if (lw == 1 && lh == 1) break;
        lw = (lw + 1) / 2;
        lh = (lh + 1) / 2;
    }
    return e > 0 ? 1 : 0;
}

}  // namespace

// Doubles p while 2p is strictly nearer to n, that is while 3p < 2n. Example: n = 5 stops at 4, n
// = 6 ties at distance 2 and keeps 4, and n = 7 gives 8. The cap stops p at 2^30.
int ogl2_nearest_power_of_two(int n) {
    int p = 1;
    // The next power is taken only when it is strictly nearer.
    while (p <= (1 << 29) && 2 * p - n < n - p) p *= 2;
    return p;
}

int ogl2_texture_upload(const std::uint8_t* pixels, int width, int height, int limit,
                        unsigned* name, int flag) {
    // Sides above 65536 are refused before any GL state is touched; nothing has been pushed yet,
    // so this return needs no restore.
    if (!pixels || width < 1 || height < 1 || limit < 0 || width > (1 << 16) || height > (1 << 16))
        return -1;
    // The caller's state comes back whole, except that multisampling stays off.
    glPushAttrib(GL_ALL_ATTRIB_BITS);
    glPushClientAttrib(GL_CLIENT_PIXEL_STORE_BIT);
    GLint program = 0;
    // The framebuffer path draws with the fixed pipeline, so any current program is set aside here
    // and restored at the end.
    if (GLEW_VERSION_2_0) {
        glGetIntegerv(GL_CURRENT_PROGRAM, &program);
        glUseProgram(0);
    }
    glActiveTexture(GL_TEXTURE0);
    // An identity texture matrix keeps the quad's coordinates 0..1 mapped onto the whole picture.
    glMatrixMode(GL_TEXTURE);
    glPushMatrix();
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    // Each of these could drop or change fragments of the quad drawn in the framebuffer path.
    for (GLenum cap : {GL_DEPTH_TEST, GL_STENCIL_TEST, GL_BLEND, GL_ALPHA_TEST, GL_CULL_FACE,
                       GL_SCISSOR_TEST, GL_LIGHTING, GL_FOG, GL_TEXTURE_1D})
        glDisable(cap);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    // A row of 4-byte pixels is always a multiple of 4 bytes long, so alignment 4 with no row
    // length matches tightly packed pictures for both reading and writing.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glPixelStorei(GL_PACK_ROW_LENGTH, 0);
    glEnable(GL_TEXTURE_2D);

    GLuint t[3] = {0, 0, 0};  // full-size work, power-of-two work, result
    glGenTextures(3, t);
    int rc = -1;
    if (t[2] != 0) {
        // A picture larger than a texture can be is scaled by GLU on the way in.
        GLint max_size = 0;
        glGetIntegerv(GL_MAX_TEXTURE_SIZE, &max_size);
        // The power-of-two sides and the raw sides must both fit, because the framebuffer path
        // makes textures of both sizes.
        const bool fits = ogl2_nearest_power_of_two(width) <= max_size &&
                          ogl2_nearest_power_of_two(height) <= max_size && width <= max_size &&
                          height <= max_size;
        const bool framebuffer =
            flag == 0 && fits && (GLEW_ARB_framebuffer_object || GLEW_VERSION_3_0);
        rc = framebuffer ? upload_by_framebuffer(pixels, width, height, limit, t[0], t[1], t[2])
                         : upload_by_mipmaps(pixels, width, height, limit, t[1], t[2]);
    }
    // The two work textures are deleted in every case. The result is deleted only on failure, and
    // *name is written only on success.
    glDeleteTextures(2, t);
    if (rc >= 0) {
        glBindTexture(GL_TEXTURE_2D, t[2]);
        // Trilinear filtering and repeat wrapping are set last, after either path has filled the
        // result's levels.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
        *name = t[2];
    } else if (t[2] != 0) {
        glDeleteTextures(1, &t[2]);
    }
    glBindTexture(GL_TEXTURE_2D, 0);
    glDisable(GL_TEXTURE_2D);

    glMatrixMode(GL_TEXTURE);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    if (GLEW_VERSION_2_0) glUseProgram(static_cast<GLuint>(program));
    glPopClientAttrib();
    glPopAttrib();
    // Popping the attributes brings back the caller's multisample setting, so it is switched off
    // again here.
    glDisable(GL_MULTISAMPLE);
    return rc;
}
