// GL side of the view transforms and buffer objects (see gl_buffers.h).
#include "platform/gl_headers.h"

#include "ogl2/gl_buffers.h"

#include <cstdint>
#include <cstdlib>

#include "ogl2/shared_buffers.h"
#include "ogl2/view_transform.h"

namespace {

// Set by the test hook; while true, ogl2_buffer_upload returns 1 and leaves the record untouched.
bool g_force_missing = false;
bool g_go_with_context = false;

bool have_buffer_entry_points() {
    // All five entry points must have resolved; if any one is null, uploads answer 1.
    return !g_force_missing && glGenBuffers != nullptr && glBindBuffer != nullptr &&
           glBufferData != nullptr && glBufferSubData != nullptr && glDeleteBuffers != nullptr;
}

// Drains the pending GL errors and answers how many there were (bounded,
// as some drivers keep answering without a current context).
int drain_gl_errors() {
    int count = 0;
    // The cap of 64 keeps the loop finite when glGetError never answers GL_NO_ERROR; callers only
    // test whether the count is above zero.
    for (int i = 0; i < 64 && glGetError() != GL_NO_ERROR; ++i) ++count;
    return count;
}

}  // namespace

void ogl2_camera_load_gl(ViewTransform* vt) {
    ogl2_camera_update_matrices(vt);
    glMatrixMode(GL_PROJECTION);
    glLoadMatrixd(vt->projection.m);
    glMatrixMode(GL_MODELVIEW);
    glLoadMatrixd(vt->model_view.m);
}

void ogl2_set_clip_plane(int i, const double equation[4]) {
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    glClipPlane(GL_CLIP_PLANE0 + i, equation);
    glPopMatrix();
}

int ogl2_buffer_upload(GlBufferObject* buffer, unsigned usage, int flags) {
    if (!have_buffer_entry_points()) return 1;
    // A range of a shared store is given back: the data gets a buffer of its own.
    if (ogl2_shared_buffer_is_range(*buffer)) {
        // The data pointer is detached while the range is released, then data and size are put
        // back, so the record keeps its client bytes for a buffer of its own.
        void* data = buffer->data;
        const std::int32_t size = buffer->size;
        buffer->data = nullptr;
        ogl2_shared_buffer_release(buffer);
        buffer->data = data;
        buffer->size = size;
    }
    if (buffer->name == 0) {
        GLuint name = 0;
        glGenBuffers(1, &name);
        buffer->name = name;
        buffer->capacity = 0;
    }
    glBindBuffer(GL_ARRAY_BUFFER, buffer->name);
    // The store only grows: with capacity 1024, a size of 1500 reallocates to 1500, and a later
    // size of 800 is written into that 1500-byte store.
    if (buffer->size > buffer->capacity) {
        glBufferData(GL_ARRAY_BUFFER, buffer->size, buffer->data, usage);
        buffer->capacity = buffer->size;
    } else {
        if (flags & kBufferOrphan) glBufferData(GL_ARRAY_BUFFER, buffer->capacity, nullptr, usage);
        glBufferSubData(GL_ARRAY_BUFFER, 0, buffer->size, buffer->data);
    }
    // The GL buffer is deleted but data stays set, so the record can still be drawn from client
    // memory through ogl2_buffer_bind.
    if (drain_gl_errors() > 0) {
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        const GLuint name = buffer->name;
        glDeleteBuffers(1, &name);
        buffer->name = 0;
        buffer->capacity = 0;
        return 2;
    }
    if (flags & kBufferUnbind) glBindBuffer(GL_ARRAY_BUFFER, 0);
    if (flags & kBufferFreeData) std::free(buffer->data);
    buffer->data = nullptr;
    return 0;
}

const void* ogl2_buffer_bind(const GlBufferObject& buffer) {
    glBindBuffer(GL_ARRAY_BUFFER, buffer.name);
    // With no GL buffer, 0 is bound and the client pointer is answered; otherwise the answer is a
    // byte offset carried in a pointer.
    if (buffer.name == 0) return buffer.data;
    return reinterpret_cast<const void*>(
        static_cast<std::uintptr_t>(ogl2_shared_buffer_offset(buffer)));
}

void ogl2_buffer_free(GlBufferObject* buffer) {
    if (ogl2_shared_buffer_is_range(*buffer)) {
        ogl2_shared_buffer_release(buffer);
        return;
    }
    // The record is reset in every case, so with go-with-context on, or without glDeleteBuffers,
    // the GL name is only forgotten.
    if (buffer->name != 0 && glDeleteBuffers != nullptr && !g_go_with_context) {
        const GLuint name = buffer->name;
        glDeleteBuffers(1, &name);
    }
    buffer->name = 0;
    buffer->capacity = 0;
    std::free(buffer->data);
    buffer->data = nullptr;
    buffer->size = 0;
}

void ogl2_buffers_go_with_context(int on) {
    g_go_with_context = on != 0;
}

bool ogl2_buffers_going_with_context() {
    return g_go_with_context;
}

bool ogl2_buffer_entry_points_present() {
    return have_buffer_entry_points();
}

void ogl2_buffer_force_missing_entry_points(int missing) {
    g_force_missing = missing != 0;
}
