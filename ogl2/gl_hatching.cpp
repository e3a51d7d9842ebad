// GL hatching of faces (see gl_hatching.h).
#include "platform/gl_headers.h"

#include "ogl2/gl_hatching.h"

#include <algorithm>
#include <cstdint>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "foundation/degree_math.h"
#include "model/document.h"
#include "model/layers.h"
#include "model/part_boxes.h"
#include "model/part_table.h"
#include "ogl2/face_tessellation.h"
#include "ogl2/geometry_upload.h"
#include "ogl2/gl_buffers.h"
#include "ogl2/gpu_cache.h"
#include "ogl2/linetype_textures.h"
#include "ogl2/pen_textures.h"
#include "ogl2/services_used.h"
#include "ogl2/shared_context.h"
#include "ogl2/shell_services.h"
#include "ogl2/texture_cache.h"
#include "ogl2/view_transform.h"

namespace {

// Stencil bits of the pass.
constexpr GLuint kStencilFace = 32;
// Bit 6 marks text and dimension boxes that no hatch may cover. It is kept apart from bit 5
// (kStencilFace), so clearing a face's bit after each face leaves the islands in place.
constexpr GLuint kStencilIslands = 64;

// Holds kHatchUnitLines segments from (0, i) to (1, i), as a GL buffer or, when none could be
// made, as client memory; ogl2_hatch_lines maps them onto each face.
GlBufferObject g_unit_lines{};

double dot(const double a[3], const double b[3]) {
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

// Multitexture counts as present with the ARB extension or with GL 1.3.
bool multitexture() {
    return GLEW_ARB_multitexture || GLEW_VERSION_1_3;
}

const GLvoid* bind_base(const GlBufferObject& b) {
    return ogl2_buffer_bind(b);
}

// Integer arithmetic: the base of a GL buffer is a byte offset, not a pointer.
const GLvoid* offset(const GLvoid* base, std::size_t bytes) {
    // Example: a buffer base of 0 plus 20 bytes gives the pointer value 20, which GL reads as an
    // offset into the bound buffer.
    return reinterpret_cast<const GLvoid*>(reinterpret_cast<std::uintptr_t>(base) + bytes);
}

// Range of d . (X - p) over the corners of the box.
void project_box(const double d[3], const double p[3], const double lo[3], const double hi[3],
                 double* min, double* max) {
    *min = *max = 0;
    // Each axis term is linear, so it is least at lo or at hi, and the sums give the exact range.
    // With d = (-1, 0, 0), p at the origin and x from -2 to 3, the terms are 2 and -3, so min is
    // -3 and max is 2.
    for (int i = 0; i < 3; ++i) {
        const double a = d[i] * (lo[i] - p[i]), b = d[i] * (hi[i] - p[i]);
        *min += std::min(a, b);
        *max += std::max(a, b);
    }
}

bool part_box(Document* doc, int part, double lo[3], double hi[3]) {
    // True only when the bounding-box call answers 0; the box comes back as x, y and z pairs.
    return doc_part_bounding_box(doc, part, &lo[0], &hi[0], &lo[1], &hi[1], &lo[2], &hi[2]) == 0;
}

// The pen as the current colour and texture coordinate of unit 0; its
// whole-pixel width as the line width, answered.
float use_pen(int pen) {
    ogl2_set_pen_colour(pen);
    if (multitexture())
        glMultiTexCoord1f(GL_TEXTURE0, static_cast<float>(pen));
    else
        glTexCoord1f(static_cast<float>(pen));
    // Widths are whole pixels: 2.7 draws as 2 and 0.4 as 1. The answer feeds the line-type texture
    // selection.
    const float width = std::max(1.0f, std::floor(ogl2_pen_width(pen)));
    glLineWidth(width);
    return width;
}

// ---- islands -------------------------------------------------------------------------

void island_quad(const double corners[8], void*) {
    // The corners go into a local float array that is read as client memory, which is why
    // draw_islands unbinds the array buffer first. The quad draws under whatever stencil state the
    // pass set.
    const float q[8] = {float(corners[0]), float(corners[1]), float(corners[2]), float(corners[3]),
                        float(corners[4]), float(corners[5]), float(corners[6]), float(corners[7])};
    glVertexPointer(2, GL_FLOAT, 0, q);
    glDrawArrays(GL_QUADS, 0, 4);
}

// Sets the islands bit over the boxes of the visible texts and dimensions,
// drawn in view window coordinates.
void draw_islands(Document* doc, const ViewCamera* camera, ViewTransform* view, int row, int col) {
    // A copy takes an orthographic window over the view's own extents with an identity model-view,
    // so the boxes land in view window coordinates; the caller's view is loaded back at the end.
    ViewTransform window = *view;
    ogl2_camera_set_window(&window, kViewOrthographic, view->x0, view->x1, view->y0, view->y1, -1,
                           1);
    window.model_view = ogl2_matrix_identity();
    window.flags = 0;
    ogl2_camera_load_gl(&window);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glEnableClientState(GL_VERTEX_ARRAY);
    hatch_visible_text_dim_boxes(doc, camera->type, camera->pitch, camera->yaw, view, island_quad,
                                 nullptr, row, col);
    glDisableClientState(GL_VERTEX_ARRAY);
    ogl2_camera_load_gl(view);
}

// ---- pattern blocks --------------------------------------------------------------------

void build_pattern_block(Document* doc, int pattern, EdgeVertexBuffer* block, int* repeats) {
    // The block is emptied and the counts zeroed first, so every early return leaves counts of 0,
    // which pattern_block refuses.
    ogl2_edge_buffer_free(block);
    repeats[0] = repeats[1] = 0;
    const int a = hatch_pattern_segment_count(*doc, pattern);
    const double w = hatch_pattern_tile_width(*doc, pattern);
    const double t = hatch_pattern_tile_height(*doc, pattern);
    if (a <= 0 || w < geom_tolerance || t < geom_tolerance) return;
    // The block stays about square and holds at least 1024 segments.
    long long across = 1, up = 1;
    // The side that is shorter in model units grows until the copies hold kHatchBlockSegments
    // segments. With w = 2 and t = 1, a 1x1 block grows to up 2, then across 2, up 3, up 4, across
    // 3, and so on.
    if (a < kHatchBlockSegments) {
        while (across * up * a < kHatchBlockSegments) {
            if (up * t >= across * w)
                ++across;
            else
                ++up;
        }
    }
    // Two vertices per segment per copy; more than 2^28 of them leaves the block empty.
    const long long count = 2 * a * across * up;
    if (count > (1LL << 28)) return;
    std::vector<EdgeVertexRecord> records;
    try {
        records.resize(static_cast<std::size_t>(count));
    } catch (const std::bad_alloc&) {
        return;
    }
    std::size_t n = 0;
    for (int s = 1; s <= a; ++s) {
        const int p0 = hatch_pattern_segment_start(*doc, pattern, s);
        const int p1 = hatch_pattern_segment_end(*doc, pattern, s);
        const double x0 = hatch_pattern_point_x(*doc, pattern, p0);
        const double y0 = hatch_pattern_point_y(*doc, pattern, p0);
        const double x1 = hatch_pattern_point_x(*doc, pattern, p1);
        const double y1 = hatch_pattern_point_y(*doc, pattern, p1);
        const int pen = hatch_pattern_segment_pen(*doc, pattern, s);
        const int linetype = hatch_pattern_segment_linetype(*doc, pattern, s);
        const float length = static_cast<float>(std::hypot(x1 - x0, y1 - y0));
        for (long long j = 0; j < up; ++j) {
            for (long long i = 0; i < across; ++i) {
                for (int end = 0; end < 2; ++end) {
                    // Records run segment by segment, then by row, column and end. Copy (i, j) is
                    // shifted by i tile widths and j tile heights; the start vertex carries the
                    // segment length and the end vertex carries 0.
                    EdgeVertexRecord& r = records[n++];
                    r = EdgeVertexRecord{};
                    r.flags = kEdgeNoFaces;
                    r.display_pen = r.own_pen = pen;
                    r.linetype = linetype;
                    r.x = static_cast<float>((end ? x1 : x0) + double(i) * w);
                    r.y = static_cast<float>((end ? y1 : y0) + double(j) * t);
                    r.z = 0;
                    r.running_length = end ? 0.0f : length;
                }
            }
        }
    }
    // The counts are set only when the upload succeeds, so a failed layout stays unusable.
    if (ogl2_edge_buffer_fixed_layout(block, static_cast<int>(count), records.data()) == 0) {
        repeats[0] = static_cast<int>(across);
        repeats[1] = static_cast<int>(up);
    }
}

// The pattern's block: valid, with its repeat counts, or null.
const EdgeVertexBuffer* pattern_block(Document* doc, int pattern, int repeats[2]) {
    EdgeVertexBuffer* block = nullptr;
    int* counts = nullptr;
    hatch_pattern_display_slots(doc, pattern, &block, &counts);
    // Both slots, a valid block, and counts of at least 1 each are needed before any tiles are
    // drawn.
    if (block == nullptr || counts == nullptr || !block->valid || counts[0] < 1 || counts[1] < 1)
        return nullptr;
    repeats[0] = counts[0];
    repeats[1] = counts[1];
    return block;
}

// ---- the pass ----------------------------------------------------------------------------

struct HatchPass {
    // One pass's document, arguments and viewport, shared by every part visit.
    Document* doc;
    const RenderPassArgs* args;
    int row, col;

    // Visits the drawn parts from the last to the first.
    template <class F>
    void each_part(F&& f) const {
        // Parts other than single_part (when it is non-zero), or hidden in this viewport, are
        // skipped; the visit stops as soon as f answers false.
        for (int p = doc_part_count(*doc); p >= 1; --p) {
            if (args->single_part != 0 && p != args->single_part) continue;
            if (!doc_part_is_visible(*doc, p, row, col)) continue;
            if (!f(p)) return;
        }
    }
};

bool hatched(int type) {
    // Face types 0 and 9 are left unhatched.
    return type != 0 && type != 9;
}

// Only the stencil-fail operation is set; depth-fail and pass keep. Under GL_NEVER every fragment
// fails, so a draw writes only the write-mask bits and no colour.
void stencil(GLenum func, GLint ref, GLuint mask, GLuint write, GLenum fail) {
    glStencilFunc(func, ref, mask);
    glStencilMask(write);
    glStencilOp(fail, GL_KEEP, GL_KEEP);
}

void hatch_face(const HatchPass& hp, int part, int face, int type) {
    Document* doc = hp.doc;
    // Types 5 and 8 fill the face's own triangles, so they need no face bit: they draw wherever
    // the islands bit is clear and the depth test passes.
    if (type == 5 || type == 8) {
        glEnable(GL_DEPTH_TEST);
        stencil(GL_EQUAL, 0, kStencilIslands, kStencilIslands, GL_KEEP);
        if (type == 5)
            ogl2_hatch_solid_face(doc, hp.args, part, face);
        else
            ogl2_hatch_bitmap_face(doc, hp.args, part, face);
        glDisable(GL_DEPTH_TEST);
        return;
    }
    // The face into bit 5, the hatch where bit 5 is set and bit 6 is not,
    // bit 5 cleared again.
    stencil(GL_NEVER, kStencilFace, ~0u, kStencilFace, GL_REPLACE);
    // Reference 32 with write mask 32 and GL_REPLACE sets bit 5 under the face's front-facing
    // triangles.
    ogl2_draw_face_triangles(doc, part, face);
    glEnable(GL_DEPTH_TEST);
    // The test passes where (stencil AND 96) equals 32, that is inside the face and outside any
    // island.
    stencil(GL_EQUAL, kStencilFace, kStencilFace | kStencilIslands, kStencilFace, GL_KEEP);
    if (type == 6)
        ogl2_hatch_pattern_face(doc, hp.args, part, face);
    else
        ogl2_hatch_line_face(doc, hp.args, part, face, type);
    glDisable(GL_DEPTH_TEST);
    // GL_ZERO through write mask 32 clears bit 5 alone, leaving the islands bit for the next face.
    stencil(GL_NEVER, 0, ~0u, kStencilFace, GL_ZERO);
    ogl2_draw_face_triangles(doc, part, face);
}

}  // namespace

// ---- the shared unit-line buffer ------------------------------------------------------------

int ogl2_init_normal_schraffur() {
    // Makes the shared context current, then does nothing if the lines already exist in either
    // form; answers -1 only when the memory cannot be had.
    ogl2_make_shared_context_current();
    if (g_unit_lines.data != nullptr || g_unit_lines.name != 0) return 0;
    auto* lines = static_cast<float*>(std::malloc(sizeof(float) * 4 * kHatchUnitLines));
    if (lines == nullptr) return -1;
    // Line i runs from (0, i) to (1, i), with four floats per line.
    for (int i = 0; i < kHatchUnitLines; ++i) {
        float* l = lines + 4 * i;
        l[0] = 0;
        l[1] = static_cast<float>(i);
        l[2] = 1;
        l[3] = static_cast<float>(i);
    }
    // A successful upload frees these floats through kBufferFreeData and clears data; when the
    // upload fails, they stay as the client copy that bind_base hands out.
    g_unit_lines.data = lines;
    g_unit_lines.size = static_cast<int>(sizeof(float) * 4 * kHatchUnitLines);
    // Without a GL context (or buffer objects) the lines stay client memory.
    if (ogl2_ensure_gl_context() == 0)
        ogl2_buffer_upload(&g_unit_lines, GL_STATIC_DRAW, kBufferFreeData | kBufferUnbind);
    return 0;
}

void ogl2_free_shared_buffer() {
    // The GL buffer is deleted only when the shared context exists; the record is cleared either
    // way, and any client copy is freed.
    if (g_unit_lines.name != 0 && ogl2_shared_context() != nullptr) {
        ogl2_make_shared_context_current();
        ogl2_buffer_free(&g_unit_lines);
    }
    std::free(g_unit_lines.data);
    g_unit_lines = GlBufferObject{};
}

const GlBufferObject* ogl2_hatch_line_buffer() {
    return &g_unit_lines;
}

// ---- patterns ----------------------------------------------------------------------------

void ogl2_hatch_patterns_update(Document* doc) {
    // Only blocks that are no longer valid are rebuilt.
    for (int pattern = hatch_pattern_count(doc, -1); pattern >= 1; --pattern) {
        EdgeVertexBuffer* block = nullptr;
        int* repeats = nullptr;
        hatch_pattern_display_slots(doc, pattern, &block, &repeats);
        if (block == nullptr || repeats == nullptr || block->valid) continue;
        build_pattern_block(doc, pattern, block, repeats);
    }
}

// ---- the pass ----------------------------------------------------------------------------

void ogl2_hatching_pass(Document* doc, const RenderPassArgs* args, const ViewCamera* camera,
                        ViewTransform* view, int viewport_row, int viewport_col) {
    const HatchPass hp{doc, args, viewport_row, viewport_col};
    bool any = false;
    // A first sweep stops at the first hatched face, so a document with none returns before any GL
    // state is touched.
    hp.each_part([&](int p) {
        const int last = doc_part_last_face(*doc, p);
        for (int f = doc_part_first_face(*doc, p); f >= 1 && f <= last && !any; ++f)
            any = hatched(hatch_face_type(*doc, f));
        return !any;
    });
    if (!any) return;

    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glEnable(GL_STENCIL_TEST);
    // Reference 64 under GL_NEVER makes the island quads set bit 6 without drawing colour.
    stencil(GL_NEVER, kStencilIslands, ~0u, kStencilIslands, GL_REPLACE);
    if (args->flags & kRenderHatchIslands)
        draw_islands(doc, camera, view, viewport_row, viewport_col);
    // Only faces turned towards the viewer are hatched.
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    hp.each_part([&](int p) {
        const int last = doc_part_last_face(*doc, p);
        for (int f = doc_part_first_face(*doc, p); f >= 1 && f <= last; ++f) {
            const int type = hatch_face_type(*doc, f);
            if (hatched(type)) hatch_face(hp, p, f, type);
        }
        return true;
    });
    // Stencil, culling and depth go back to their defaults, and the model-view pushed at the start
    // is popped.
    glDisable(GL_STENCIL_TEST);
    glStencilMask(~0u);
    glStencilFunc(GL_ALWAYS, 0, ~0u);
    glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
    glDisable(GL_CULL_FACE);
    glDisable(GL_DEPTH_TEST);
    glPopMatrix();
}

// Answers -1 without a usable face buffer, 0 for a face outside the part or one with no triangles,
// and -2 when the triangle range runs past the buffer.
int ogl2_draw_face_triangles(Document* doc, int part, int face) {
    const FaceVertexBuffer* fb = ogl2_element_face_buffer(doc, part);
    if (fb == nullptr || !fb->valid || (fb->buffer.name == 0 && fb->buffer.data == nullptr))
        return -1;
    const int first_face = doc_part_first_face(*doc, part);
    if (face < first_face || face > doc_part_last_face(*doc, part)) return 0;
    const int first = ogl2_face_triangle_start(*doc, part, face);
    const int count = ogl2_face_triangle_count(*doc, part, face);
    if (count <= 0) return 0;
    // Triangle numbers start at 1. With first 4 and count 2, the draw takes vertices 9 to 14, so
    // at least 15 = 3 * (4 + 2 - 1) vertices must exist.
    if (first < 1 || static_cast<long long>(fb->vertex_count) < 3LL * (first + count - 1))
        return -2;
    glPushMatrix();
    if (fb->apply_matrix) glMultMatrixd(fb->matrix.m);
    const GLvoid* base = bind_base(fb->buffer);
    glEnableClientState(GL_VERTEX_ARRAY);
    // Positions start 20 bytes into each FaceVertex, with the record size as the stride.
    glVertexPointer(3, GL_FLOAT, static_cast<GLsizei>(sizeof(FaceVertex)), offset(base, 20));
    glDrawArrays(GL_TRIANGLES, 3 * (first - 1), 3 * count);
    glDisableClientState(GL_VERTEX_ARRAY);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glPopMatrix();
    return 0;
}

// ---- line hatches ------------------------------------------------------------------------

int ogl2_hatch_lines(const double p[3], const double q[3], const double r[3], double h,
                     const double lo[3], const double hi[3]) {
    // The lines run along q and are spaced h apart along r from p; the negated test also refuses h
    // = 0 and NaN.
    if (!(std::fabs(h) > geom_tolerance)) return -1;
    double umin, umax, vmin, vmax;
    project_box(q, p, lo, hi, &umin, &umax);
    project_box(r, p, lo, hi, &vmin, &vmax);
    double length = umax - umin;
    // A box with no extent along q still gets lines of length 1.
    if (length < geom_tolerance) length = 1;
    // Lines sit at whole multiples of h along r inside the box: with vmin -2.5, vmax 7.1 and h 2,
    // first is -1 and last is 3, giving five lines.
    const double first = std::ceil(vmin / h), last = std::floor(vmax / h);
    // The test is negated so that a NaN count is refused too.
    if (!(last - first + 1 <= kHatchMaxLines)) return -1;
    const int count = static_cast<int>(last - first + 1);
    if (count <= 0) return 0;
    // There is neither a GL buffer nor client lines, so ogl2_init_normal_schraffur has not
    // provided them.
    if (g_unit_lines.name == 0 && g_unit_lines.data == nullptr) return -1;

    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    // In column-major order, x scales to q times length, y to r times h, and the origin moves to
    // the first line. Unit line i then maps to p + (umin + s * length) q + (first + i) h r for s
    // from 0 to 1.
    Matrix4 m{};
    for (int i = 0; i < 3; ++i) {
        m.m[i] = q[i] * length;
        m.m[4 + i] = r[i] * h;
        m.m[12 + i] = p[i] + umin * q[i] + first * h * r[i];
    }
    m.m[15] = 1;
    glMultMatrixd(m.m);
    const GLvoid* base = bind_base(g_unit_lines);
    glEnableClientState(GL_VERTEX_ARRAY);
    // Stride 8 covers the two floats per vertex. The unit-1 texture coordinate below reads each
    // vertex's x, 0 or 1, which the texture matrix scales to 0 to length.
    glVertexPointer(2, GL_FLOAT, 8, base);
    const bool scaled = multitexture();
    if (scaled) {
        // Line-type patterns run along the length in model units.
        glActiveTexture(GL_TEXTURE1);
        glMatrixMode(GL_TEXTURE);
        glPushMatrix();
        glScaled(length, 1, 1);
        glMatrixMode(GL_MODELVIEW);
        glActiveTexture(GL_TEXTURE0);
        glClientActiveTexture(GL_TEXTURE1);
        glEnableClientState(GL_TEXTURE_COORD_ARRAY);
        glTexCoordPointer(1, GL_FLOAT, 8, base);
        glClientActiveTexture(GL_TEXTURE0);
    }
    // The buffer holds kHatchUnitLines lines, and each batch moves on by that many spacings; with
    // count = kHatchUnitLines + 3, the second batch draws the last 3 lines as 6 vertices.
    for (int done = 0; done < count; done += kHatchUnitLines) {
        glDrawArrays(GL_LINES, 0, 2 * std::min(kHatchUnitLines, count - done));
        glTranslated(0, kHatchUnitLines, 0);
    }
    if (scaled) {
        glClientActiveTexture(GL_TEXTURE1);
        glDisableClientState(GL_TEXTURE_COORD_ARRAY);
        glClientActiveTexture(GL_TEXTURE0);
        glActiveTexture(GL_TEXTURE1);
        glMatrixMode(GL_TEXTURE);
        glPopMatrix();
        glActiveTexture(GL_TEXTURE0);
        glMatrixMode(GL_MODELVIEW);
    }
    glDisableClientState(GL_VERTEX_ARRAY);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glPopMatrix();
    return 0;
}

int ogl2_hatch_line_face(Document* doc, const RenderPassArgs* args, int part, int face, int type) {
    double p[3], q[3], r[3], h = 0, lo[3], hi[3];
    // Answers -1 when the face has no line parameters or the part has no box; otherwise it answers
    // the first failing ogl2_hatch_lines code.
    if (hatch_face_line_params(doc, part, face, args->model_to_mm, p, q, r, &h) != 0) return -1;
    if (!part_box(doc, part, lo, hi)) return -1;
    const int pen = hatch_face_pen(*doc, face);
    const float width = use_pen(pen);
    const int linetype = hatch_face_linetype(*doc, face);
    bool dashing = false;
    // Type 7 draws its main lines solid whatever the face's line type; other types dash when the
    // line type is above 1.
    if (type != 7 && linetype > 1) {
        ogl2_linetype_texture_begin();
        ogl2_linetype_texture_select(linetype, args->model_to_mm, width);
        dashing = true;
    }
    int rc = ogl2_hatch_lines(p, q, r, h, lo, hi);
    if (rc == 0 && type == 2) {
        // Type 2 adds a second set from the same origin, running along r and spaced along -q.
        const double back[3] = {-q[0], -q[1], -q[2]};
        rc = ogl2_hatch_lines(p, r, back, h, lo, hi);
    } else if (rc == 0 && type == 7) {
        // Dashed lines halfway between the solid ones.
        const double half[3] = {p[0] - h / 2 * r[0], p[1] - h / 2 * r[1], p[2] - h / 2 * r[2]};
        if (!dashing) ogl2_linetype_texture_begin();
        dashing = true;
        ogl2_linetype_texture_select(2, args->model_to_mm, width);
        rc = ogl2_hatch_lines(half, q, r, h, lo, hi);
    }
    // Line width 1 and line type 1 are restored before the texture setup ends.
    glLineWidth(1);
    if (dashing) {
        ogl2_linetype_texture_select(1, args->model_to_mm, width);
        ogl2_linetype_texture_end();
    }
    return rc;
}

// ---- solid and bitmap hatches ------------------------------------------------------------

int ogl2_hatch_solid_face(Document* doc, const RenderPassArgs*, int part, int face) {
    // The pen colour fills the face's triangles; the answer is the triangle draw's.
    ogl2_set_pen_colour(hatch_face_pen(*doc, face));
    return ogl2_draw_face_triangles(doc, part, face);
}

int ogl2_hatch_bitmap_face(Document* doc, const RenderPassArgs* args, int part, int face) {
    double o[3], d1[3], d2[3], size = 0;
    if (hatch_face_line_params(doc, part, face, args->model_to_mm, o, d1, d2, &size) != 0 ||
        !(std::fabs(size) > geom_tolerance))
        return -1;
    const char* file = hatch_face_pattern_file(*doc, face);
    double aspect = 1;
    // On a cache miss the file is loaded and the cache asked again; a negative load code is passed
    // back.
    unsigned texture = ogl2_texture_cache_get(file, &aspect);
    if (texture == 0) {
        const int rc = ogl2_texture_cache_load(file, 0);
        if (rc < 0) return rc;
        texture = ogl2_texture_cache_get(file, &aspect);
        if (texture == 0) return -1;
    }
    // The planes in the part's own coordinates: the face buffer carries the
    // part's matrix [R | t], and s = (d1 / size) . (R x + t - o).
    const FaceVertexBuffer* fb = ogl2_element_face_buffer(doc, part);
    const bool moved = fb && fb->apply_matrix;
    const double* m = moved ? fb->matrix.m : nullptr;
    double planes[2][4];
    // Each plane is (R^T d) f, with the constant d . (t - o) f, so texture coordinates follow the
    // face in the part's own vertex space. Without a matrix, d1 = (1, 0, 0), size 10 and o = (5,
    // 0, 0) give s = (x - 5) / 10: the image repeats every 10 units from x = 5.
    for (int k = 0; k < 2; ++k) {
        const double* d = k == 0 ? d1 : d2;
        // Only t takes the aspect factor.
        const double f = k == 0 ? 1 / size : aspect / size;
        double t_minus_o[3];
        for (int i = 0; i < 3; ++i) t_minus_o[i] = (moved ? m[12 + i] : 0) - o[i];
        for (int c = 0; c < 3; ++c) {
            double v = 0;
            for (int r = 0; r < 3; ++r) v += (moved ? m[4 * c + r] : (r == c ? 1 : 0)) * d[r];
            planes[k][c] = v * f;
        }
        planes[k][3] = dot(d, t_minus_o) * f;
    }
    glColor4f(1, 1, 1, 1);
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, texture);
    // GL_REPLACE shows the image's own colours instead of the pen's.
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
    glTexGeni(GL_S, GL_TEXTURE_GEN_MODE, GL_OBJECT_LINEAR);
    glTexGeni(GL_T, GL_TEXTURE_GEN_MODE, GL_OBJECT_LINEAR);
    glTexGendv(GL_S, GL_OBJECT_PLANE, planes[0]);
    glTexGendv(GL_T, GL_OBJECT_PLANE, planes[1]);
    glEnable(GL_TEXTURE_GEN_S);
    glEnable(GL_TEXTURE_GEN_T);
    const int rc = ogl2_draw_face_triangles(doc, part, face);
    // Generation and texturing are switched off again whatever the draw answered.
    glDisable(GL_TEXTURE_GEN_S);
    glDisable(GL_TEXTURE_GEN_T);
    glBindTexture(GL_TEXTURE_2D, 0);
    glDisable(GL_TEXTURE_2D);
    return rc;
}

// ---- pattern hatches ---------------------------------------------------------------------

int ogl2_hatch_pattern_face(Document* doc, const RenderPassArgs* args, int part, int face) {
    double o[3], u[3], v[3], scale = 0, lo[3], hi[3];
    if (hatch_face_line_params(doc, part, face, args->model_to_mm, o, u, v, &scale) != 0) return -1;
    const int pattern = hatch_face_pattern(*doc, face);
    if (pattern < 1) return -1;
    const int pen = hatch_face_pen(*doc, face);
    const int linetype = hatch_face_linetype(*doc, face);
    // With nonzero face flags, pattern units are model units; otherwise model_to_mm converts them.
    const double x = hatch_face_flags(*doc, face) != 0 ? 1.0 : args->model_to_mm;
    int repeats[2];
    if (pattern_block(doc, pattern, repeats) == nullptr || !part_box(doc, part, lo, hi)) return -1;
    const double w = repeats[0] * hatch_pattern_tile_width(*doc, pattern);
    const double h = repeats[1] * hatch_pattern_tile_height(*doc, pattern);
    if (!(w > geom_tolerance && h > geom_tolerance && x > 0)) return -1;
    double umin, umax, vmin, vmax;
    project_box(u, o, lo, hi, &umin, &umax);
    project_box(v, o, lo, hi, &vmin, &vmax);
    // Tile indices cover the box's extent: with umin -3, umax 12, x 1 and w 5, the columns run
    // from -1 to 2.
    const double c0 = std::floor(umin * x / w), c1 = std::floor(umax * x / w);
    const double r0 = std::floor(vmin * x / h), r1 = std::floor(vmax * x / h);
    const double lines = double(hatch_pattern_segment_count(*doc, pattern)) * repeats[0] *
                         repeats[1] * (c1 - c0 + 1) * (r1 - r0 + 1);
    // The estimated segment count over all tiles must stay within kHatchMaxLines; the negated test
    // also refuses NaN.
    if (!(lines <= kHatchMaxLines)) return -1;
    ogl2_hatch_pattern_tiles(doc, pattern, o, u, v, x, pen, linetype, int(c0), int(c1), int(r0),
                             int(r1));
    return 0;
}

void ogl2_hatch_pattern_tiles(Document* doc, int pattern, const double o[3], const double u[3],
                              const double v[3], double x, int pen, int linetype, int first_column,
                              int last_column, int first_row, int last_row) {
    int repeats[2];
    const EdgeVertexBuffer* block = pattern_block(doc, pattern, repeats);
    if (block == nullptr) return;
    const double w = repeats[0] * hatch_pattern_tile_width(*doc, pattern);
    const double h = repeats[1] * hatch_pattern_tile_height(*doc, pattern);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    Matrix4 m{};
    for (int i = 0; i < 3; ++i) {
        // Pattern units become model units by dividing by x, and the origin moves to the first
        // column and row.
        m.m[i] = u[i] / x;
        m.m[4 + i] = v[i] / x;
        m.m[12 + i] = o[i] + first_column * w / x * u[i] + first_row * h / x * v[i];
    }
    m.m[15] = 1;
    glMultMatrixd(m.m);
    const int columns = last_column - first_column + 1;
    for (int row = first_row; row <= last_row; ++row) {
        for (int c = 0; c < columns; ++c) {
            ogl2_draw_edge_buffer_pen(1.0, block, pen, linetype);
            // Translations are in pattern units, applied before the 1/x scale. Each row ends by
            // stepping back over its columns and up one block height.
            glTranslated(w, 0, 0);
        }
        glTranslated(-columns * w, h, 0);
    }
    glPopMatrix();
}

// ---- edge buffers in one pen ---------------------------------------------------------------

int ogl2_draw_edge_buffer_pen(double factor, const EdgeVertexBuffer* buffer, int pen,
                              int linetype) {
    // Answers 1 when there is nothing to draw. The fixed layout holds n positions of 12 bytes,
    // then one float per vertex at 12 n and another at 16 n.
    if (buffer == nullptr || !buffer->valid || buffer->run_count < 1) return 1;
    ogl2_pen_texture_on();
    ogl2_linetype_texture_begin();
    glPushMatrix();
    if (buffer->apply_matrix) glMultMatrixd(buffer->matrix.m);
    const std::size_t n = static_cast<std::size_t>(buffer->buffer.size / kEdgeFixedVertexBytes);
    const GLvoid* base = bind_base(buffer->buffer);
    glEnableClientState(GL_VERTEX_ARRAY);
    glVertexPointer(3, GL_FLOAT, 0, base);
    // With pen 0, the pen comes per vertex from the buffer on unit 0 and the width per run;
    // otherwise one pen and one width serve all runs.
    if (pen == 0) {
        glClientActiveTexture(GL_TEXTURE0);
        glEnableClientState(GL_TEXTURE_COORD_ARRAY);
        glTexCoordPointer(1, GL_FLOAT, 0, offset(base, 12 * n));
    }
    if (multitexture()) {
        glClientActiveTexture(GL_TEXTURE1);
        glEnableClientState(GL_TEXTURE_COORD_ARRAY);
        glTexCoordPointer(1, GL_FLOAT, 0, offset(base, 16 * n));
        glClientActiveTexture(GL_TEXTURE0);
    }
    float width = 1;
    if (pen != 0) {
        if (multitexture())
            glMultiTexCoord1f(GL_TEXTURE0, static_cast<float>(pen));
        else
            glTexCoord1f(static_cast<float>(pen));
        width = ogl2_pen_line_width(pen, 0);
    }
    if (linetype != 0) ogl2_linetype_texture_select(linetype, factor, width);
    for (int i = 0; i < buffer->run_count; ++i) {
        const EdgeDrawRun& run = buffer->runs[i];
        // Outline runs are not drawn here.
        if (run.flags & kEdgeOutline) continue;
        if (pen == 0) width = ogl2_pen_line_width(run.value1, float(run.value2));
        // Line type 0 lets each run choose its own line type from value3.
        if (linetype == 0) ogl2_linetype_texture_select(run.value3, factor, width);
        glDrawArrays(GL_LINES, run.first, run.count);
    }
    if (multitexture()) {
        glClientActiveTexture(GL_TEXTURE1);
        glDisableClientState(GL_TEXTURE_COORD_ARRAY);
        glClientActiveTexture(GL_TEXTURE0);
    }
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    glDisableClientState(GL_VERTEX_ARRAY);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glPopMatrix();
    // Line width goes back to 1 and the line-type texture is ended, so later draws start from
    // these defaults.
    glLineWidth(1);
    ogl2_linetype_texture_end();
    ogl2_linetype_texture_off();
    return 0;
}
