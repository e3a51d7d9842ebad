// The line batch (see line_batch.h). Segments are written as pairs of
// vertices at the write position; the vertex there is always the current
// point, so consecutive line operations share their joints and an open
// polyline runs on across a flush.
#include "platform/gl_headers.h"

#include "ogl2/line_batch.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "foundation/degree_math.h"
#include "ogl2/camera_setup.h"
#include "ogl2/gl_buffers.h"
#include "ogl2/linetype_textures.h"
#include "ogl2/pane_frame.h"
#include "ogl2/pen_textures.h"
#include "ogl2/render_pass_args.h"
#include "ogl2/render_passes.h"
#include "ogl2/services_used.h"
#include "ogl2/shared_context.h"
#include "ogl2/texture_cache.h"
#include "ogl2/texture_upload.h"
#include "ogl2/view_transform.h"

namespace {

int g_pane_height = 1;
void (*g_flush_observer)(const LineBatch*) = nullptr;

constexpr double kFixedScale = 0.025;
constexpr float kPointSizeUnit = 7.0f;
constexpr int kTextureLimit = 1024;

// The stream every batch draws from: one GL buffer of the shared context,
// cut into slots of a client buffer's size and written in turn. A slot is
// written again only once the fence placed after its draw has signalled, so
// a flush never writes a store that a queued draw still reads, and it takes
// no fresh store from the driver either (orphaning does, once a flush: a
// software renderer then allocates and faults in a store per flush). A
// fence covers every slot written since the one before it; one is placed
// at the end of every batch that drew from the ring (a batch draws in one
// context, and a fence covers that context's draws only) and after every
// kFenceEvery slots of a long batch. Fences are few because a software
// renderer starts rasterizing at each one, at a cost of its own: every
// fence is a piece of work that all its threads take up and finish.
constexpr int kStreamSlots = 512;  // 8 MB
// Half a lap: a write finds the fence it waits for placed half a lap before
// it, and a long batch makes a fence every 4 MB.
constexpr int kFenceEvery = kStreamSlots / 2;
struct StreamFence {
    GLsync sync;
    std::uint64_t from;  // the first write it covers
};
struct StreamRing {
    GLuint name = 0;
    // The whole store, mapped for good where the driver has immutable
    // stores (null: every write maps its slot). Mapping a range before each
    // draw made a software renderer store its whole drawing state anew at
    // that draw, a quarter of a long batch's time; a write into the lasting
    // mapping only tells the driver which bytes changed.
    char* mapped = nullptr;
    std::uint64_t written = 0;              // slots written so far
    std::uint64_t unfenced_from = 0;        // the first write no fence covers yet
    StreamFence fences[kStreamSlots] = {};  // a queue, oldest first
    int head = 0, count = 0;
};
StreamRing g_ring;
bool g_force_mapped_writes = false;
// How long a flush waits for a slot's draws to complete before it draws from
// client memory instead (the fence of a lost context never signals).
constexpr GLuint64 kSlotWaitNs = 5'000'000'000;

// Immutable stores that stay mapped while drawn from, written through
// explicit flushes.
bool lasting_map_available() {
    return !g_force_mapped_writes && (GLEW_VERSION_4_4 || GLEW_ARB_buffer_storage) &&
           glBufferStorage != nullptr && glFlushMappedBufferRange != nullptr;
}

// Gives the bound ring buffer, without a store yet, its store: an immutable
// one mapped for good where that works, else a mutable one mapped per
// write. False on a GL error.
bool ring_make_store() {
    const GLsizeiptr size = GLsizeiptr{kStreamSlots} * kBatchBufferBytes;
    if (lasting_map_available()) {
        constexpr GLbitfield kAccess = GL_MAP_WRITE_BIT | GL_MAP_PERSISTENT_BIT;
        glBufferStorage(GL_ARRAY_BUFFER, size, nullptr, kAccess);
        if (glGetError() == GL_NO_ERROR) {
            g_ring.mapped = static_cast<char*>(
                glMapBufferRange(GL_ARRAY_BUFFER, 0, size, kAccess | GL_MAP_FLUSH_EXPLICIT_BIT));
            if (g_ring.mapped != nullptr) return true;
        }
        // An immutable store stays one: the other way needs a fresh buffer.
        for (int i = 0; i < 64 && glGetError() != GL_NO_ERROR; ++i) {
        }
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        glDeleteBuffers(1, &g_ring.name);
        glGenBuffers(1, &g_ring.name);
        glBindBuffer(GL_ARRAY_BUFFER, g_ring.name);
    }
    glBufferData(GL_ARRAY_BUFFER, size, nullptr, GL_STREAM_DRAW);
    return glGetError() == GL_NO_ERROR;
}

bool ring_available() {
    return ogl2_buffer_entry_points_present() && (GLEW_VERSION_3_2 || GLEW_ARB_sync) &&
           (GLEW_VERSION_3_0 || GLEW_ARB_map_buffer_range) && glFenceSync != nullptr &&
           glClientWaitSync != nullptr && glDeleteSync != nullptr && glMapBufferRange != nullptr &&
           glUnmapBuffer != nullptr;
}

// Waits for the oldest fence and drops it: false when it did not signal.
bool ring_wait_oldest() {
    StreamFence& f = g_ring.fences[g_ring.head];
    const GLenum waited = glClientWaitSync(f.sync, GL_SYNC_FLUSH_COMMANDS_BIT, kSlotWaitNs);
    if (waited != GL_ALREADY_SIGNALED && waited != GL_CONDITION_SATISFIED) return false;
    glDeleteSync(f.sync);
    f = StreamFence{};
    g_ring.head = (g_ring.head + 1) % kStreamSlots;
    --g_ring.count;
    return true;
}

// A fence after the draws of the slots written since the last one.
void ring_fence_pending() {
    if (g_ring.unfenced_from == g_ring.written) return;
    if (g_ring.count == kStreamSlots && !ring_wait_oldest()) return;
    GLsync sync = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
    if (sync == nullptr) return;  // the next lap waits for an older fence or finds none
    g_ring.fences[(g_ring.head + g_ring.count) % kStreamSlots] = {sync, g_ring.unfenced_from};
    ++g_ring.count;
    g_ring.unfenced_from = g_ring.written;
}

// Copies `bytes` into the next slot of the ring, left bound: the slot's
// byte offset, or -1 when there is no ring (the caller streams otherwise).
long ring_write(const void* data, int bytes) {
    if (!ring_available()) return -1;
    if (g_ring.name == 0) {
        for (int i = 0; i < 64 && glGetError() != GL_NO_ERROR; ++i) {
        }
        glGenBuffers(1, &g_ring.name);
        glBindBuffer(GL_ARRAY_BUFFER, g_ring.name);
        if (!ring_make_store()) {
            glBindBuffer(GL_ARRAY_BUFFER, 0);
            glDeleteBuffers(1, &g_ring.name);
            g_ring.name = 0;
            return -1;
        }
    } else {
        glBindBuffer(GL_ARRAY_BUFFER, g_ring.name);
    }
    // The slot's last write, a lap ago, and every one before it complete.
    const std::uint64_t w = g_ring.written;
    while (w >= kStreamSlots && g_ring.count > 0 &&
           g_ring.fences[g_ring.head].from <= w - kStreamSlots)
        if (!ring_wait_oldest()) {
            glBindBuffer(GL_ARRAY_BUFFER, 0);
            return -1;
        }
    // A slot that no fence covers yet (its fence could not be made) is not
    // written again: such flushes stream the other way.
    if (w >= kStreamSlots && w - kStreamSlots >= g_ring.unfenced_from) {
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        return -1;
    }
    const GLintptr offset = static_cast<GLintptr>(w % kStreamSlots) * kBatchBufferBytes;
    if (g_ring.mapped != nullptr) {
        std::memcpy(g_ring.mapped + offset, data, static_cast<std::size_t>(bytes));
        glFlushMappedBufferRange(GL_ARRAY_BUFFER, offset, bytes);
        ++g_ring.written;
        return static_cast<long>(offset);
    }
    void* store = glMapBufferRange(
        GL_ARRAY_BUFFER, offset, bytes,
        GL_MAP_WRITE_BIT | GL_MAP_INVALIDATE_RANGE_BIT | GL_MAP_UNSYNCHRONIZED_BIT);
    if (store == nullptr) {
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        return -1;
    }
    std::memcpy(store, data, static_cast<std::size_t>(bytes));
    if (glUnmapBuffer(GL_ARRAY_BUFFER) == GL_FALSE) {  // the store was lost meanwhile
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        return -1;
    }
    ++g_ring.written;
    return static_cast<long>(offset);
}

}  // namespace

// ---- draw operations: the batch's transform is loaded, the source bound ----------

void ogl2_batch_draw_lines(const LineBatch* b, const char* base, int count) {
    ogl2_pen_texture_on();
    ogl2_linetype_texture_begin();
    glEnableClientState(GL_VERTEX_ARRAY);
    glVertexPointer(4, GL_FLOAT, sizeof(LineBatchVertex), base);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    glTexCoordPointer(1, GL_FLOAT, sizeof(LineBatchVertex), base + 16);
    const bool multitexture = GLEW_ARB_multitexture || GLEW_VERSION_1_3;
    if (multitexture) {
        glClientActiveTexture(GL_TEXTURE1);
        glEnableClientState(GL_TEXTURE_COORD_ARRAY);
        glTexCoordPointer(1, GL_FLOAT, sizeof(LineBatchVertex), base + 20);
        glClientActiveTexture(GL_TEXTURE0);
    }
    glLineWidth(b->line_width);
    ogl2_linetype_texture_select(b->linetype, b->scale, b->line_width);
    glDrawArrays(GL_LINES, 0, count);
    if (multitexture) {
        glClientActiveTexture(GL_TEXTURE1);
        glDisableClientState(GL_TEXTURE_COORD_ARRAY);
        glClientActiveTexture(GL_TEXTURE0);
    }
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    glDisableClientState(GL_VERTEX_ARRAY);
    glLineWidth(1);
    ogl2_linetype_texture_end();
    ogl2_linetype_texture_off();
}

void ogl2_batch_draw_points(const LineBatch* b, const char* base, int count) {
    ogl2_pen_texture_on();
    ogl2_point_sprites_on(b->point_size);
    glEnableClientState(GL_VERTEX_ARRAY);
    glVertexPointer(4, GL_FLOAT, sizeof(LineBatchVertex), base);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    glTexCoordPointer(1, GL_FLOAT, sizeof(LineBatchVertex), base + 16);
    glDrawArrays(GL_POINTS, 0, count);
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    glDisableClientState(GL_VERTEX_ARRAY);
    ogl2_point_sprites_off();
    ogl2_linetype_texture_off();
}

void ogl2_batch_draw_triangles(const LineBatch* b, const char* base, int count) {
    glEnableClientState(GL_VERTEX_ARRAY);
    glVertexPointer(4, GL_FLOAT, sizeof(LineBatchVertex), base);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    if (b->triangle_texture) {
        glEnable(GL_TEXTURE_2D);
        glBindTexture(GL_TEXTURE_2D, b->triangle_texture);
        glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
        glTexCoordPointer(3, GL_FLOAT, sizeof(LineBatchVertex), base + 20);
    } else {
        ogl2_pen_texture_on();
        glTexCoordPointer(1, GL_FLOAT, sizeof(LineBatchVertex), base + 16);
    }
    glDrawArrays(GL_TRIANGLES, 0, count);
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    glDisableClientState(GL_VERTEX_ARRAY);
    if (b->triangle_texture) {
        glBindTexture(GL_TEXTURE_2D, 0);
        glDisable(GL_TEXTURE_2D);
    } else {
        ogl2_linetype_texture_off();
    }
}

namespace {

using DrawOp = void (*)(const LineBatch*, const char*, int);
// Indexed by mode; slot 0 is empty.
constexpr DrawOp kDrawTable[4] = {nullptr, ogl2_batch_draw_lines, ogl2_batch_draw_points,
                                  ogl2_batch_draw_triangles};

// ---- writing ----------------------------------------------------------------------

void set_mode(LineBatch* b, int mode) {
    if (b->mode == mode) return;
    ogl2_batch_flush(b);
    b->mode = mode;
}

// Bytes left from the write position to the end of the buffer.
std::ptrdiff_t bytes_left(const LineBatch* b) {
    return reinterpret_cast<const char*>(b->end) - reinterpret_cast<const char*>(b->current);
}

// The common end of every line operation: the record at the write position
// gets the new end as its second vertex; the end becomes the current point.
void write_segment(LineBatch* b, double x, double y, double z, double w, double length) {
    if (!b->start) return;
    LineBatchVertex* v = b->current;
    const auto pen = static_cast<float>(b->pen);
    v[0].pen = pen;
    v[1] = LineBatchVertex{static_cast<float>(x),
                           static_cast<float>(y),
                           static_cast<float>(z),
                           static_cast<float>(w),
                           pen,
                           static_cast<float>(length),
                           0.0f,
                           0.0f};
    const LineBatchVertex end = v[1];
    b->current = v + 2;
    if (b->current >= b->end) ogl2_batch_flush(b);
    *b->current = end;
}

// The running length at a new end: only patterned lines carry one.
double length_to(const LineBatch* b, double x, double y, double z) {
    if (b->linetype < 2 || !b->current) return 0.0;
    const LineBatchVertex& c = *b->current;
    const double dx = x - c.x, dy = y - c.y, dz = z - c.z;
    return c.length + std::sqrt(dx * dx + dy * dy + dz * dz);
}

void line_op(LineBatch* b, double x, double y, double z, double w) {
    set_mode(b, kBatchLines);
    if (!b->start) return;
    write_segment(b, x, y, z, w, w != 0.0 ? length_to(b, x, y, z) : b->current->length);
}

void move_op(LineBatch* b, double x, double y, double z, double w, double length) {
    set_mode(b, kBatchLines);
    if (!b->start) return;
    *b->current = LineBatchVertex{static_cast<float>(x),
                                  static_cast<float>(y),
                                  static_cast<float>(z),
                                  static_cast<float>(w),
                                  static_cast<float>(b->pen),
                                  static_cast<float>(length),
                                  0.0f,
                                  0.0f};
}

// Frees the texture the batch uploaded itself.
void drop_own_texture(LineBatch* b) {
    if (b->own_texture) {
        const GLuint name = b->own_texture;
        glDeleteTextures(1, &name);
    }
    b->own_texture = 0;
    b->own_texture_source = nullptr;
}

// The texture of a triangle and the image's width / height (1 without).
unsigned triangle_texture(LineBatch* b, const BatchTriangle* t, double* aspect) {
    *aspect = 1.0;
    if (t->file_name && *t->file_name) {
        unsigned name = ogl2_texture_cache_get(t->file_name, aspect);
        if (name == 0 && ogl2_texture_cache_load(t->file_name, 0) == 0)
            name = ogl2_texture_cache_get(t->file_name, aspect);
        if (name != 0) return name;
        *aspect = 1.0;
    }
    if (!t->pixels || t->width <= 0 || t->height <= 0) return 0;
    *aspect = static_cast<double>(t->width) / t->height;
    if (t->pixels == b->own_texture_source && b->own_texture) return b->own_texture;
    // A new image: the texture of the last one goes (it may still be in
    // the collected triangles, so they are drawn first).
    if (b->own_texture) {
        ogl2_batch_flush(b);
        b->triangle_texture = 0;
    }
    drop_own_texture(b);
    unsigned name = 0;
    if (ogl2_texture_upload(t->pixels, t->width, t->height, kTextureLimit, &name, 0) < 0) return 0;
    b->own_texture = name;
    b->own_texture_source = t->pixels;
    return name;
}

void marker(LineBatch* b, double cx, double cy, double size, const ViewPaneRect* rect,
            double angle) {
    const double w = rect && rect->width > 0 ? rect->width : 1.0;
    const double r = size * (b->transform.x1 - b->transform.x0) / w;
    ogl2_batch_circle(b, cx, cy, r, 0);
    const double half = 1.5 * r;
    for (const double a : {angle, angle + 90.0}) {
        const double dx = half * math_cos_deg(a), dy = half * math_sin_deg(a);
        ogl2_batch_move_to(b, cx - dx, cy - dy);
        ogl2_batch_line_to(b, cx + dx, cy + dy);
    }
}

}  // namespace

// ---- starting and ending ----------------------------------------------------------

int ogl2_batch_init(LineBatch* b, double scale, const ViewTransform* transform) {
    auto* buffer = static_cast<LineBatchVertex*>(std::calloc(1, kBatchBufferBytes));
    if (!buffer) return -1;
    std::memset(b, 0, sizeof *b);
    b->start = buffer;
    b->current = buffer;
    b->end = buffer + kBatchBufferBytes / sizeof(LineBatchVertex);
    b->scale = scale;
    b->mode = kBatchLines;
    b->pen = 1;
    b->linetype = 1;
    b->line_width = 1.0f;
    b->point_size = kPointSizeUnit;
    *b->current = LineBatchVertex{0, 0, 0, 1, 1, 0, 0, 0};
    ogl2_linetype_textures_update();
    b->transform = *transform;
    b->caller_transform = *transform;
    ogl2_camera_overlay_projection(&b->transform);
    return 0;
}

int ogl2_batch_begin(LineBatch* b, const ViewTransform* transform, const RenderPassArgs* args) {
    return ogl2_batch_init(b, args ? args->model_to_mm : 1.0, transform);
}

int ogl2_batch_begin_fixed_scale(LineBatch* b, const ViewTransform* transform) {
    return ogl2_batch_init(b, kFixedScale, transform);
}

int ogl2_batch_begin_untransformed(LineBatch* b, const ViewTransform* transform,
                                   const RenderPassArgs* args) {
    const int rc = ogl2_batch_begin(b, transform, args);
    if (rc != 0) return rc;
    b->transform.model_view = ogl2_matrix_identity();
    b->transform.kind = kViewOrthographic;
    b->transform.flags = 0;
    ogl2_camera_overlay_projection(&b->transform);
    return 0;
}

int ogl2_batch_begin_in_pane_plane(LineBatch* b, const ViewTransform* transform,
                                   const ViewPaneFrame* frame, const RenderPassArgs* args) {
    const int rc = ogl2_batch_begin(b, transform, args);
    if (rc != 0) return rc;
    const AxisPlane& p = frame->working_plane;
    ogl2_batch_set_frame(b, &p.origin, &p.first_axis, &p.second_axis);
    return 0;
}

void ogl2_batch_set_frame(LineBatch* b, const Point3* origin, const Point3* u, const Point3* v) {
    ogl2_batch_flush(b);
    b->transform = b->caller_transform;
    // Columns u, v, 0, origin: (s, t, z, 1) lands at origin + s u + t v.
    const Matrix4 frame{
        {u->x, u->y, u->z, 0, v->x, v->y, v->z, 0, 0, 0, 0, 0, origin->x, origin->y, origin->z, 1}};
    ogl2_matrix_postmultiply(&b->transform.model_view, &frame);
    b->transform.flags &= ~kViewCombinedCurrent;
    ogl2_camera_overlay_projection(&b->transform);
}

namespace {

void end_batch(LineBatch* b, bool fence) {
    if (b->start) {
        ogl2_batch_flush(b);
        if (fence && g_ring.name != 0) ring_fence_pending();
        drop_own_texture(b);
        b->stream.data = nullptr;  // the client buffer is freed below
        ogl2_buffer_free(&b->stream);
        std::free(b->start);
    }
    std::memset(b, 0, sizeof *b);
}

}  // namespace

void ogl2_batch_end(LineBatch* b) {
    end_batch(b, true);
}

void ogl2_batch_end_unfenced(LineBatch* b) {
    end_batch(b, false);
}

void ogl2_batch_fence_stream() {
    if (g_ring.name != 0) ring_fence_pending();
}

// ---- state ------------------------------------------------------------------------

void ogl2_batch_set_linetype(LineBatch* b, int linetype) {
    if (linetype != b->linetype) {
        ogl2_batch_flush(b);
        b->linetype = linetype;
    }
    if (b->current) b->current->length = 0.0f;
}

void ogl2_batch_set_line_width(LineBatch* b, int pen, float extra) {
    float width = extra + (pen == 0 ? 0.0f : ogl2_pen_width(pen));
    if (width < 1.0f) width = 1.0f;
    if (width == b->line_width) return;
    ogl2_batch_flush(b);
    b->line_width = width;
}

void ogl2_batch_set_pen(LineBatch* b, int pen, int with_width) {
    b->pen = pen;
    if (b->current) b->current->pen = static_cast<float>(pen);
    if (with_width) ogl2_batch_set_line_width(b, pen, 0.0f);
}

int ogl2_batch_switch(int value) {
    if (value != -1) g_pane_height = value;
    return g_pane_height;
}

// ---- drawing ----------------------------------------------------------------------

void ogl2_batch_move_to(LineBatch* b, double x, double y) {
    move_op(b, x, y, 0, 1, 0);
}

void ogl2_batch_move_to_with_length(LineBatch* b, double x, double y, double length) {
    move_op(b, x, y, 0, 1, length);
}

void ogl2_batch_move_to_3d(LineBatch* b, double x, double y, double z) {
    move_op(b, x, y, z, 1, 0);
}

void ogl2_batch_move_to_direction(LineBatch* b, double angle) {
    move_op(b, math_cos_deg(angle), math_sin_deg(angle), 0, 0, 0);
}

void ogl2_batch_line_to(LineBatch* b, double x, double y) {
    line_op(b, x, y, 0, 1);
}

void ogl2_batch_line_to_3d(LineBatch* b, double x, double y, double z) {
    line_op(b, x, y, z, 1);
}

void ogl2_batch_line_to_direction(LineBatch* b, double angle) {
    line_op(b, math_cos_deg(angle), math_sin_deg(angle), 0, 0);
}

void ogl2_batch_line_to_with_length(LineBatch* b, double x, double y, double length) {
    set_mode(b, kBatchLines);
    write_segment(b, x, y, 0, 1, length);
}

void ogl2_batch_line(LineBatch* b, double x0, double y0, double x1, double y1) {
    ogl2_batch_move_to(b, x0, y0);
    ogl2_batch_line_to(b, x1, y1);
}

void ogl2_batch_arc(LineBatch* b, double cx, double cy, double r, double start, double sweep,
                    int n) {
    const int count = n != 0 ? n : plot_arc_segment_count(&b->transform, r);
    const double step = sweep / count;
    ogl2_batch_move_to(b, cx + r * math_cos_deg(start), cy + r * math_sin_deg(start));
    // The first segment has zero length; the last ends at start + sweep.
    double angle = start;
    for (int i = 0; i <= count; ++i) {
        ogl2_batch_line_to(b, cx + r * math_cos_deg(angle), cy + r * math_sin_deg(angle));
        angle = i + 1 == count ? start + sweep : angle + step;
    }
}

void ogl2_batch_circle(LineBatch* b, double cx, double cy, double r, int n) {
    ogl2_batch_arc(b, cx, cy, r, 0.0, 360.0, n);
}

void ogl2_batch_circle_cross(LineBatch* b, double cx, double cy, double size,
                             const ViewPaneRect* view_rect) {
    marker(b, cx, cy, size, view_rect, 0.0);
}

void ogl2_batch_circle_diagonal_cross(LineBatch* b, double cx, double cy, double size,
                                      const ViewPaneRect* view_rect) {
    marker(b, cx, cy, size, view_rect, 45.0);
}

void ogl2_batch_point(LineBatch* b, double x, double y, double size) {
    set_mode(b, kBatchPoints);
    const auto point_size = static_cast<float>(size * kPointSizeUnit);
    if (point_size != b->point_size) {
        ogl2_batch_flush(b);
        b->point_size = point_size;
    }
    if (!b->start) return;
    const LineBatchVertex p{static_cast<float>(x),
                            static_cast<float>(y),
                            0.0f,
                            1.0f,
                            static_cast<float>(b->pen),
                            0.0f,
                            0.0f,
                            0.0f};
    *b->current = p;
    ++b->current;
    if (b->current >= b->end) ogl2_batch_flush(b);
    *b->current = p;
}

void ogl2_batch_textured_triangle(LineBatch* b, double x0, double y0, double x1, double y1,
                                  double x2, double y2, const BatchTriangle* t) {
    set_mode(b, kBatchTriangles);
    if (!b->start) return;
    double aspect = 1.0;
    const unsigned texture = triangle_texture(b, t, &aspect);
    if (texture != b->triangle_texture) {
        ogl2_batch_flush(b);
        b->triangle_texture = texture;
    }
    if (bytes_left(b) < 3 * static_cast<std::ptrdiff_t>(sizeof(LineBatchVertex)))
        ogl2_batch_flush(b);
    const double xs[3] = {x0, x1, x2}, ys[3] = {y0, y1, y2};
    LineBatchVertex* v = b->current;
    for (int i = 0; i < 3; ++i)
        v[i] = LineBatchVertex{static_cast<float>(xs[i]),
                               static_cast<float>(ys[i]),
                               0.0f,
                               1.0f,
                               static_cast<float>(t->pen),
                               static_cast<float>(t->u[i] * t->q[i]),
                               static_cast<float>(t->v[i] * aspect * t->q[i]),
                               static_cast<float>(t->q[i])};
    const LineBatchVertex first = v[0];
    b->current = v + 3;
    if (b->current >= b->end) ogl2_batch_flush(b);
    *b->current = first;
}

void ogl2_batch_flush(LineBatch* b) {
    if (!b->start || b->current == b->start) return;
    if (g_flush_observer) g_flush_observer(b);
    const bool full = b->current >= b->end;
    const auto bytes =
        static_cast<int>(reinterpret_cast<char*>(b->current) - reinterpret_cast<char*>(b->start));
    const char* base = nullptr;
    const long slot = ring_write(b->start, bytes);
    if (slot >= 0) {
        base = reinterpret_cast<const char*>(static_cast<std::uintptr_t>(slot));
    } else {
        // Without the ring: into a fresh store of the batch's own stream
        // buffer (made once at full size), never into the one the previous
        // flush's draw may still read; when that fails the draw reads the
        // client memory, which the data pointer still holds.
        if (b->stream.name == 0) {
            b->stream.size = kBatchBufferBytes;
            ogl2_buffer_upload(&b->stream, GL_STREAM_DRAW, kBufferUnbind);
        }
        b->stream.data = b->start;
        b->stream.size = bytes;
        ogl2_buffer_upload(&b->stream, GL_STREAM_DRAW, kBufferOrphan);
        base = static_cast<const char*>(b->stream.data);
        b->stream.data = nullptr;
    }
    ogl2_camera_load_gl(&b->transform);
    if (b->mode >= kBatchLines && b->mode <= kBatchTriangles)
        kDrawTable[b->mode](b, base, bytes / static_cast<int>(sizeof(LineBatchVertex)));
    ogl2_camera_load_gl(&b->caller_transform);
    if (slot >= 0 && g_ring.written - g_ring.unfenced_from >= kFenceEvery) ring_fence_pending();
    if (slot >= 0 || b->stream.name) glBindBuffer(GL_ARRAY_BUFFER, 0);
    ++b->flushes;
    // An open polyline runs on from the current point; after a full buffer
    // the operation that filled it writes that point itself.
    if (!full) *b->start = *b->current;
    b->current = b->start;
}

void ogl2_batch_stream_free() {
    if (g_ring.name != 0 && ogl2_ensure_gl_context() == 0) {
        for (const StreamFence& fence : g_ring.fences)
            if (fence.sync != nullptr) glDeleteSync(fence.sync);
        glDeleteBuffers(1, &g_ring.name);
    }
    g_ring = StreamRing{};
}

void ogl2_batch_stream_force_mapped_writes(int on) {
    g_force_mapped_writes = on != 0;
}

void ogl2_batch_set_flush_observer(void (*observer)(const LineBatch* batch)) {
    g_flush_observer = observer;
}
