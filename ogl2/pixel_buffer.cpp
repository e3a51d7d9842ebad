// Pixel-unpack buffers (see pixel_buffer.h).
#include "platform/gl_headers.h"

#include "ogl2/pixel_buffer.h"

#include <cstdlib>

namespace {

bool has_pixel_buffers() {
    // Pixel buffer objects are usable through either extension or through core GL 2.1.
    return GLEW_ARB_pixel_buffer_object || GLEW_EXT_pixel_buffer_object || GLEW_VERSION_2_1;
}

}  // namespace

int ogl2_pixel_buffer_create(GlPixelBuffer* pb, int size) {
    *pb = GlPixelBuffer{};
    if (size < 1) return -1;
    if (has_pixel_buffers()) {
        GLuint name = 0;
        glGenBuffersARB(1, &name);
        // A zero name falls through to the client-memory path below.
        if (name != 0) {
            glBindBufferARB(GL_PIXEL_UNPACK_BUFFER_ARB, name);
            glBufferDataARB(GL_PIXEL_UNPACK_BUFFER_ARB, size, nullptr, GL_STREAM_DRAW_ARB);
            glBindBufferARB(GL_PIXEL_UNPACK_BUFFER_ARB, 0);
            pb->name = name;
            pb->size = size;
            return 0;
        }
    }
    pb->memory = std::malloc(static_cast<std::size_t>(size));
    if (pb->memory == nullptr) return -1;
    pb->size = size;
    return 0;
}

void* ogl2_pixel_buffer_map(GlPixelBuffer* pb, int length) {
    // Client memory ignores length and returns the whole block.
    if (pb->name == 0) return pb->memory;
    // An out-of-range length returns null before anything is bound.
    if (length < 1 || length > pb->size) return nullptr;
    glBindBufferARB(GL_PIXEL_UNPACK_BUFFER_ARB, pb->name);
    // The invalidate bit gives up the old content without re-creating the store; without
    // map-buffer-range, re-specifying the data does the same.
    if (GLEW_ARB_map_buffer_range || GLEW_VERSION_3_0)
        return glMapBufferRange(GL_PIXEL_UNPACK_BUFFER_ARB, 0, length,
                                GL_MAP_WRITE_BIT | GL_MAP_INVALIDATE_BUFFER_BIT);
    // A fresh store: the driver need not wait for an earlier upload to finish reading.
    glBufferDataARB(GL_PIXEL_UNPACK_BUFFER_ARB, pb->size, nullptr, GL_STREAM_DRAW_ARB);
    return glMapBufferARB(GL_PIXEL_UNPACK_BUFFER_ARB, GL_WRITE_ONLY_ARB);
}

const void* ogl2_pixel_buffer_unmap(GlPixelBuffer* pb) {
    if (pb->name == 0) return pb->memory;
    glUnmapBufferARB(GL_PIXEL_UNPACK_BUFFER_ARB);
    return nullptr;
}

void ogl2_pixel_buffer_unbind(GlPixelBuffer* pb) {
    if (pb->name != 0) glBindBufferARB(GL_PIXEL_UNPACK_BUFFER_ARB, 0);
}

void ogl2_pixel_buffer_free(GlPixelBuffer* pb) {
    if (pb->name != 0) {
        GLuint name = pb->name;
        glDeleteBuffersARB(1, &name);
    }
    // When a GL buffer was used, memory is null and free does nothing.
    std::free(pb->memory);
    *pb = GlPixelBuffer{};
}
