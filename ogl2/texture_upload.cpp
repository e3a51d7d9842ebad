// Picture upload (see texture_upload.h).
#include "platform/gl_headers.h"

#include "ogl2/texture_upload.h"

#include <GL/glu.h>

#include <algorithm>
#include <vector>

int ogl2_texture_upload(const std::uint8_t* pixels, int width, int height, int limit,
                        unsigned* name, int /*flag*/) {
    if (!pixels || width < 1 || height < 1 || limit < 1) return -1;
    int w = width, h = height;
    const int longer = std::max(w, h);
    if (longer > limit) {
        w = std::max(1, static_cast<int>(static_cast<long long>(w) * limit / longer));
        h = std::max(1, static_cast<int>(static_cast<long long>(h) * limit / longer));
    }
    std::vector<std::uint8_t> scaled;
    const std::uint8_t* data = pixels;
    if (w != width || h != height) {
        try {
            scaled.resize(static_cast<std::size_t>(w) * h * 4);
        } catch (...) {
            return -1;
        }
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        if (gluScaleImage(GL_BGRA, width, height, GL_UNSIGNED_BYTE, pixels, w, h, GL_UNSIGNED_BYTE,
                          scaled.data()) != 0)
            return -1;
        data = scaled.data();
    }
    GLuint tex = *name;
    if (tex == 0) glGenTextures(1, &tex);
    glBindTexture(GL_TEXTURE_2D, tex);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    if (GLEW_VERSION_3_0 || GLEW_ARB_framebuffer_object) {
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_BGRA, GL_UNSIGNED_BYTE, data);
        glGenerateMipmap(GL_TEXTURE_2D);
    } else {
        gluBuild2DMipmaps(GL_TEXTURE_2D, GL_RGBA8, w, h, GL_BGRA, GL_UNSIGNED_BYTE, data);
    }
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glBindTexture(GL_TEXTURE_2D, 0);
    *name = tex;
    return w != width || h != height ? 1 : 0;
}
