// The render passes of a pane (see render_passes.h).
#include "platform/gl_headers.h"

#include "ogl2/render_passes.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cmath>
#include <cstring>
#include <exception>
#include <new>
#include <thread>
#include <vector>

#include "foundation/renderer_records.h"
#include "model/document.h"
#include "model/groups.h"
#include "model/layers.h"
#include "model/part_boxes.h"
#include "model/part_table.h"
#include "model/pens.h"
#include "model/services_used.h"
#include "ogl2/builtin_textures.h"
#include "ogl2/gl_buffers.h"
#include "ogl2/gl_hatching.h"
#include "ogl2/glsl_programs.h"
#include "ogl2/gpu_cache.h"
#include "ogl2/highlights.h"
#include "ogl2/line_batch.h"
#include "ogl2/lights.h"
#include "ogl2/materials.h"
#include "ogl2/geometry_upload.h"
#include "ogl2/linetype_textures.h"
#include "ogl2/pen_textures.h"
#include "ogl2/services_used.h"
#include "ogl2/shared_buffers.h"
#include "ogl2/shared_context.h"
#include "ogl2/view_transform.h"
#include "platform/process.h"

namespace {

// The geometric kernel's tolerance: a plane whose eye value is smaller is
// seen edge-on.
constexpr double kTolerance = 1.0 / (1 << 20);

// The pen whose colour the grid lines take.
constexpr int kGridPen = 29;

// Stencil bits.
constexpr GLuint kStencilShadow = 4;
constexpr GLuint kStencilGround = 8;
constexpr GLuint kStencilLines = 16;

// The window pixels in which this frame's shadow pass may have set the
// shadow's stencil bit. The frame starts with the stencil cleared and no
// other pass sets that bit, so the ground plane's draws in the shadow
// colours, which show only where it is set, need not rasterise the plane
// beyond them: with a small model in a large pane most of the plane.
struct ShadowPixels {
    bool bounded = false;                // false: anywhere
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;  // x1, y1 past the last pixel; empty: nowhere
};
ShadowPixels g_shadow_pixels;
bool g_shadow_scissor = true;

// Everything one run of the passes needs, so the passes stay small.
struct Pass {
    Document* doc;
    RenderPassArgs* args;
    GlCanvas* canvas;
    ViewCamera* camera;
    const ViewPaneRect* rect;
    ViewTransform* view;
    ViewPaneFrame* frame;
    PaneAxisLines* axes;
    int row, col;

    bool has(std::uint32_t bits) const { return (args->flags & bits) != 0; }
    bool objects() const { return has(kRenderObjects); }
    bool ground_wanted() const { return objects() && has(kRenderGrid | kRenderShadowPlane); }
    // The ground plane is the UCS XY plane; skipped when seen edge-on.
    bool ground_seen() const { return std::fabs(frame->xy_facing) >= kTolerance; }
    bool view_plane_seen() const { return std::fabs(frame->working_facing) >= kTolerance; }
    bool principal() const { return std::abs(camera->type) <= 3; }
    bool pane_axes() const { return has(kRenderAllAxes | kRenderSmallAxes) && principal(); }
    bool all_axes() const { return has(kRenderAllAxes) && !pane_axes(); }
    bool view_grid() const {
        return has(kRenderGrid) && args->overlay_mode == kOverlayWindow && principal();
    }
    double depth_span() const {
        const double d = axes->depth_span;
        return std::isfinite(d) && d > 0 ? d : 1.0;
    }

    // Whether part p is drawn: the single part only when one is set, parts
    // on visible layers only.
    bool drawn(int p) const {
        if (args->single_part != 0 && p != args->single_part) return false;
        return doc_part_is_visible(*doc, p, row, col) != 0;
    }
    // Visits the drawn parts in ascending order.
    template <class F>
    void each_part(F&& f) const {
        const int n = doc_part_count(*doc);
        for (int p = 1; p <= n; ++p)
            if (drawn(p)) f(p);
    }
};

void load_view(ViewTransform* vt) {
    ogl2_camera_load_gl(vt);
}

void load_overlay_copy(const ViewTransform* view) {
    ViewTransform copy = *view;
    ogl2_camera_overlay_projection(&copy);
    ogl2_camera_load_gl(&copy);
}

void multiply_matrix(int apply, const Matrix4& m) {
    if (apply) glMultMatrixd(m.m);
}

const GLvoid* buffer_base(const GlBufferObject& b) {
    return ogl2_buffer_bind(b);
}

// Integer arithmetic: the base of a GL buffer is a byte offset, not a pointer.
const GLvoid* offset(const GLvoid* base, std::size_t bytes) {
    return reinterpret_cast<const GLvoid*>(reinterpret_cast<std::uintptr_t>(base) + bytes);
}

bool face_buffer_drawable(const FaceVertexBuffer* fb) {
    return fb && fb->vertex_count > 0 && (fb->buffer.name != 0 || fb->buffer.data != nullptr);
}

// A bound on the drawing a frame queues ahead of the driver. A software
// renderer (Mesa's llvmpipe) bins every queued triangle into memory of its
// own until its threads have drawn it, and the model passes of a large
// project queue millions of triangles in a few calls: a third of the
// program's memory at its first frame. So the runs of many parts go out in
// calls of at most kCallVertices vertices (whole lines and triangles), and
// after every kCallVertices vertices a fence goes in; before the next one
// the drawing two fences back is waited for. The driver keeps drawing
// while the next calls are made, with a few calls' worth of memory instead
// of the whole frame's.
constexpr GLsizei kCallVertices = 6 * 5461;  // 32766, whole lines and triangles
constexpr std::size_t kFencesAhead = 2;
GLsizei g_call_vertices = kCallVertices;  // the test hook's
// A frame that only draws, every buffer it draws built before it, puts a
// fence in after this many vertices instead. Each fence ends the software
// renderer's scene, and every scene loads and stores the tiles of the whole
// pane (four samples a pixel with anti-aliasing): with a fence every call,
// an orbit step of 100,000 boards took a third longer, for about 100 MB
// less queued. The tight bound stays where the memory peaks, in the frame
// that builds the buffers.
constexpr GLsizei kDrawOnlyFenceVertices = 8 * kCallVertices;

// The edge buffers of the visible-edges pass, built by the main thread while
// the passes before it wait for the driver (see QueuedDrawing). The faces
// are drawn first: without this, a frame that builds a large project's
// buffers would build every edge buffer only once the driver has drawn the
// faces, and leave the driver idle meanwhile. The parts are built in the
// order the edges pass builds them; that pass builds whatever is left.
class EdgesAhead {
public:
    static EdgesAhead& get() {
        static EdgesAhead ahead;
        return ahead;
    }
    void start(const Pass* ps) {
        pass_ = ps;
        next_ = 1;
    }
    void stop() { pass_ = nullptr; }
    // Builds the edge buffer of the next drawn part that has none built;
    // false when none is left.
    bool build_one() {
        if (pass_ == nullptr) return false;
        const int n = doc_part_count(*pass_->doc);
        while (next_ <= n) {
            const int p = next_++;
            if (!pass_->drawn(p) || ogl2_element_built_edge_buffer(pass_->doc, p, 0)) continue;
            ogl2_element_edge_buffer(pass_->doc, p, 0);
            return true;
        }
        pass_ = nullptr;
        return false;
    }

    // Builds edge buffers until the driver has passed `fence` or none is
    // left, their ranges in one write batch of the stores.
    void build_until(GLsync fence) {
        const Pass* ps = pass_;
        if (ps == nullptr) return;
        const int from = next_;
        ogl2_shared_buffers_batch_begin();
        while (glClientWaitSync(fence, 0, 0) == GL_TIMEOUT_EXPIRED && build_one()) {
        }
        // A store that lost what was written: the edges pass builds those
        // parts again.
        if (ogl2_shared_buffers_batch_end() != 0) {
            for (int p = from; p < next_; ++p) {
                if (!ps->drawn(p) || !ogl2_element_built_edge_buffer(ps->doc, p, 0)) continue;
                ogl2_edge_buffer_free(ogl2_element_edge_buffer(ps->doc, p, 0));
            }
        }
    }

private:
    const Pass* pass_ = nullptr;
    int next_ = 1;
};

class QueuedDrawing {
public:
    static QueuedDrawing& get() {
        static QueuedDrawing q;
        return q;
    }
    // The frame builds buffers: the fences keep to the calls from here on.
    void building() { building_ = true; }
    void after_draw(GLsizei vertices) {
        if (glFenceSync == nullptr || glClientWaitSync == nullptr || glDeleteSync == nullptr)
            return;
        since_fence_ += vertices;
        const bool tight = building_ || g_call_vertices != kCallVertices;
        if (since_fence_ < (tight ? g_call_vertices : kDrawOnlyFenceVertices)) return;
        since_fence_ = 0;
        while (fences_.size() >= kFencesAhead) {
            // Until the driver has drawn that far, the edges are built ahead.
            // The poll does not flush: making the fence flushed the drawing
            // before it, and a flush per poll would cut the driver's work
            // into small pieces.
            EdgesAhead::get().build_until(fences_.front());
            glClientWaitSync(fences_.front(), GL_SYNC_FLUSH_COMMANDS_BIT, kWaitNs);
            glDeleteSync(fences_.front());
            fences_.erase(fences_.begin());
        }
        if (GLsync f = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0)) fences_.push_back(f);
    }
    // The frame's passes are done: the fences go without a wait.
    void end_frame() {
        for (GLsync f : fences_) glDeleteSync(f);
        fences_.clear();
        since_fence_ = 0;
        building_ = false;
    }

private:
    static constexpr GLuint64 kWaitNs = 10'000'000'000;  // a driver that hangs does not hang us
    std::vector<GLsync> fences_;
    GLsizei since_fence_ = 0;
    bool building_ = false;
};

// The lists of a DrawRun, kept from one pass to the next: the passes draw
// one run at a time on the UI thread, so a frame of a large model reuses
// the room the previous frame grew instead of growing it anew.
struct DrawRunLists {
    std::vector<GLint> firsts;
    std::vector<GLsizei> counts;
    std::vector<GLint> call_firsts;  // the part of the lists one call draws
    std::vector<GLsizei> call_counts;
    std::vector<const GLvoid*> call_offsets;  // of call_firsts in an element buffer
    bool in_use = false;
};

DrawRunLists& kept_run_lists() {
    static DrawRunLists lists;
    return lists;
}

// Parts drawn with one call: the first vertices and counts of ranges that lie
// in the same GL buffer and are drawn in the same state.
class DrawRun {
public:
    explicit DrawRun(GLenum mode) : mode_(mode) {
        DrawRunLists& kept = kept_run_lists();
        if (!kept.in_use) {
            kept.in_use = true;
            lists_ = &kept;
        }
        lists_->firsts.clear();
        lists_->counts.clear();
    }
    ~DrawRun() {
        lists_->firsts.clear();
        lists_->counts.clear();
        if (lists_ == &kept_run_lists()) lists_->in_use = false;
    }
    DrawRun(const DrawRun&) = delete;
    DrawRun& operator=(const DrawRun&) = delete;
    bool empty() const { return lists_->firsts.empty(); }
    void set_mode(GLenum mode) { mode_ = mode; }
    // The ranges' vertices are read through this element buffer of unsigned
    // ints, one for each vertex slot of the bound store; 0: the arrays.
    void set_elements(GLuint elements) { elements_ = elements; }
    void add(GLint first, GLsizei count) {
        std::vector<GLint>& firsts = lists_->firsts;
        std::vector<GLsizei>& counts = lists_->counts;
        // A range that continues the one before it extends it.
        if (!firsts.empty() && firsts.back() + counts.back() == first) {
            counts.back() += count;
            return;
        }
        firsts.push_back(first);
        counts.push_back(count);
    }
    // Draws the ranges in calls of at most kCallVertices vertices. A range
    // starts at a whole primitive and the call size is a whole number of
    // lines and of triangles, so a range cut between calls is cut between
    // primitives.
    void flush() {
        std::vector<GLint>& firsts = lists_->firsts;
        std::vector<GLsizei>& counts = lists_->counts;
        std::vector<GLint>& call_firsts = lists_->call_firsts;
        std::vector<GLsizei>& call_counts = lists_->call_counts;
        std::size_t i = 0;
        GLsizei done = 0;  // vertices of range i drawn by earlier calls
        while (i < firsts.size()) {
            call_firsts.clear();
            call_counts.clear();
            GLsizei room = g_call_vertices;
            while (i < firsts.size() && room > 0) {
                const GLsizei take = std::min(counts[i] - done, room);
                call_firsts.push_back(firsts[i] + done);
                call_counts.push_back(take);
                room -= take;
                done += take;
                if (done == counts[i]) {
                    ++i;
                    done = 0;
                }
            }
            draw(call_firsts, call_counts);
            QueuedDrawing::get().after_draw(g_call_vertices - room);
        }
        firsts.clear();
        counts.clear();
    }

private:
    void draw(const std::vector<GLint>& firsts, const std::vector<GLsizei>& counts) const {
        if (elements_ != 0) {
            draw_elements(firsts, counts);
            return;
        }
        if (firsts.size() == 1) {
            glDrawArrays(mode_, firsts[0], counts[0]);
        } else if (!firsts.empty() && glMultiDrawArrays != nullptr) {
            glMultiDrawArrays(mode_, firsts.data(), counts.data(), GLsizei(firsts.size()));
        } else {
            for (std::size_t k = 0; k < firsts.size(); ++k)
                glDrawArrays(mode_, firsts[k], counts[k]);
        }
    }

    void draw_elements(const std::vector<GLint>& firsts, const std::vector<GLsizei>& counts) const {
        std::vector<const GLvoid*>& offsets = lists_->call_offsets;
        offsets.clear();
        for (const GLint first : firsts)
            offsets.push_back(offset(nullptr, std::size_t(first) * sizeof(GLuint)));
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, elements_);
        if (offsets.size() > 1 && glMultiDrawElements != nullptr) {
            glMultiDrawElements(mode_, counts.data(), GL_UNSIGNED_INT, offsets.data(),
                                GLsizei(offsets.size()));
        } else {
            for (std::size_t k = 0; k < offsets.size(); ++k)
                glDrawElements(mode_, counts[k], GL_UNSIGNED_INT, offsets[k]);
        }
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    }

    GLenum mode_;
    GLuint elements_ = 0;
    DrawRunLists own_;  // when another run holds the kept lists
    DrawRunLists* lists_ = &own_;
};

// The parts whose face buffers a pass builds, kept from one pass to the next.
std::vector<int>& unbuilt_parts() {
    static std::vector<int> parts;
    return parts;
}

// Draws the face triangles of the drawn parts. state(p) names the state a
// part is drawn in (parts with equal names share it) and apply(p) sets it up;
// arrays(base) points the vertex arrays at a buffer whose first byte is base.
// Parts whose faces are ranges of one shared store, carry no matrix and share
// a state are drawn with one call; the others one by one under their matrix.
// A pass that reads only positions reads the shared ranges through their
// position indices, so that the driver transforms each corner point once
// instead of once for every triangle at it.
template <class State, class Apply, class Arrays>
void draw_part_faces(const Pass& ps, bool positions_only, State state, Apply apply, Arrays arrays) {
    // Every buffer the pass draws is built and uploaded before its first
    // draw: an upload between draws makes the driver copy or wait for the
    // store that a queued draw reads. The model work of the builds is done
    // ahead on other threads.
    std::vector<int>& unbuilt = unbuilt_parts();
    unbuilt.clear();
    ps.each_part([&](int p) {
        if (!ogl2_element_built_face_buffer(ps.doc, p)) unbuilt.push_back(p);
    });
    if (!unbuilt.empty()) QueuedDrawing::get().building();
    {
        FaceModelsAhead ahead(ps.doc, unbuilt);
        // One mapping of each store for all the ranges, not one per part.
        ogl2_shared_buffers_batch_begin();
        for (std::size_t i = 0; i < unbuilt.size(); ++i) ahead.build(i);
        // A store that lost what was written: those parts are built again
        // one by one when drawn.
        if (ogl2_shared_buffers_batch_end() != 0) {
            for (int p : unbuilt)
                if (FaceVertexBuffer* fb = ogl2_element_face_buffer(ps.doc, p))
                    ogl2_face_buffer_free(fb);
        }
    }
    unbuilt.clear();
    DrawRun run(GL_TRIANGLES);
    bool have_state = false;
    std::uintptr_t current = 0;
    GLuint bound = 0;  // the store the arrays point into; 0: none
    ps.each_part([&](int p) {
        const FaceVertexBuffer* fb = ogl2_element_face_buffer(ps.doc, p);
        if (!face_buffer_drawable(fb)) return;
        const std::uintptr_t s = state(p);
        const bool shared = fb->apply_matrix == 0 && ogl2_shared_buffer_is_range(fb->buffer);
        if (!run.empty() && (!shared || s != current || fb->buffer.name != bound)) run.flush();
        if (!have_state || s != current) {
            apply(p);
            current = s;
            have_state = true;
        }
        if (shared) {
            if (bound != fb->buffer.name) {
                glBindBuffer(GL_ARRAY_BUFFER, fb->buffer.name);
                arrays(nullptr);
                bound = fb->buffer.name;
                run.set_elements(positions_only ? ogl2_shared_buffer_position_elements(bound) : 0);
            }
            run.add(ogl2_shared_buffer_offset(fb->buffer) / GLint(sizeof(FaceVertex)),
                    fb->vertex_count);
            return;
        }
        glPushMatrix();
        multiply_matrix(fb->apply_matrix, fb->matrix);
        arrays(buffer_base(fb->buffer));
        glDrawArrays(GL_TRIANGLES, 0, fb->vertex_count);
        glPopMatrix();
        bound = 0;
    });
    run.flush();
    glBindBuffer(GL_ARRAY_BUFFER, 0);
}

void blend_plane() {
    glEnable(GL_BLEND);
    if (GLEW_EXT_blend_func_separate)
        glBlendFuncSeparateEXT(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE,
                               GL_ONE_MINUS_SRC_ALPHA);
    else
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
}

void grid_line_colour(float out[4]) {
    unsigned char bgra[4] = {0, 0, 0, 255};
    ogl2_pen_colour_rgba(kGridPen, bgra);
    out[0] = bgra[2] / 255.0f;
    out[1] = bgra[1] / 255.0f;
    out[2] = bgra[0] / 255.0f;
    out[3] = bgra[3] / 255.0f;
}

// ---- planes ----------------------------------------------------------------------

// A fan of six homogeneous vertices covering the whole infinite plane, the
// origin lifted a little towards the eye side so the plane does not fight
// with faces lying in it.
void draw_plane(const AxisPlane& plane, double eye_value, double depth_span,
                const GlslProgram* raster) {
    const double lift = std::max(kTolerance, depth_span) / 65536.0;
    const double s = eye_value > 0 ? -lift : lift;
    const Point3& o = plane.origin;
    const Point3& n = plane.normal;
    const Point3& u = plane.first_axis;
    const Point3& v = plane.second_axis;
    const float vertices[24] = {
        float(o.x + s * n.x), float(o.y + s * n.y), float(o.z + s * n.z), 1,
        float(u.x),           float(u.y),           float(u.z),           0,
        float(v.x),           float(v.y),           float(v.z),           0,
        float(-u.x),          float(-u.y),          float(-u.z),          0,
        float(-v.x),          float(-v.y),          float(-v.z),          0,
        float(u.x),           float(u.y),           float(u.z),           0};
    const float coords[24] = {0,  0, 0, 1, 1, 0,  0, 0, 0, 1, 0, 0,
                              -1, 0, 0, 0, 0, -1, 0, 0, 1, 0, 0, 0};
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glEnableClientState(GL_VERTEX_ARRAY);
    glVertexPointer(4, GL_FLOAT, 0, vertices);
    const bool with_coords = raster && raster->handle != 0 && raster->texcoord >= 0;
    if (with_coords) {
        glEnableVertexAttribArrayARB(raster->texcoord);
        glVertexAttribPointerARB(raster->texcoord, 4, GL_FLOAT, GL_FALSE, 0, coords);
    }
    glDrawArrays(GL_TRIANGLE_FAN, 0, 6);
    if (with_coords) glDisableVertexAttribArrayARB(raster->texcoord);
    glDisableClientState(GL_VERTEX_ARRAY);
}

void raster_uniforms(const GlslProgram& p, const Document& doc, const float* field0,
                     const float* field1, const float* line) {
    const float fields[8] = {field0[0], field0[1], field0[2], field0[3],
                             field1[0], field1[1], field1[2], field1[3]};
    if (p.FieldColors >= 0) glUniform4fvARB(p.FieldColors, 2, fields);
    if (p.LineColor >= 0) glUniform4fvARB(p.LineColor, 1, line);
    if (p.LineWidth >= 0) glUniform1fARB(p.LineWidth, 1.0f);
    const double gx = doc.grid_spacing[0], gy = doc.grid_spacing[1];
    if (p.RasterSizeInv >= 0)
        glUniform2fARB(p.RasterSizeInv, gx > kTolerance ? float(1 / gx) : 1.0f,
                       gy > kTolerance ? float(1 / gy) : 1.0f);
}

float polygon_offset_factor(const Document& doc) {
    const double axis = ogl2_axis_cross_line_width(doc);
    return float(0.5 * std::max<double>(axis, ogl2_pen_width(1)));
}

// Runs `draw` with the scissor cut to the pixels where the shadow may lie
// (within the scissor box when the test is on already), and not at all
// when it lies nowhere.
template <class F>
void within_shadow(F&& draw) {
    const ShadowPixels& s = g_shadow_pixels;
    if (!g_shadow_scissor || !s.bounded) {
        draw();
        return;
    }
    GLint box[4] = {0, 0, 0, 0};
    glGetIntegerv(GL_SCISSOR_BOX, box);
    const bool on = glIsEnabled(GL_SCISSOR_TEST) == GL_TRUE;
    int x0 = s.x0, y0 = s.y0, x1 = s.x1, y1 = s.y1;
    if (on) {
        x0 = std::max(x0, box[0]);
        y0 = std::max(y0, box[1]);
        x1 = std::min(x1, box[0] + box[2]);
        y1 = std::min(y1, box[1] + box[3]);
    }
    if (x1 <= x0 || y1 <= y0) return;
    glScissor(x0, y0, x1 - x0, y1 - y0);
    glEnable(GL_SCISSOR_TEST);
    draw();
    glScissor(box[0], box[1], box[2], box[3]);
    if (!on) glDisable(GL_SCISSOR_TEST);
}

// The ground plane drawn where the stencil says, first in the shadow
// colours, then (in an interactive window) in the plane colours.
void ground_plane_draws(const Pass& ps, GLint shadow_ref, GLint plane_ref) {
    float plane[4], shadow[4], transparent[4] = {0, 0, 0, 0};
    ogl2_ground_plane_colour(*ps.doc, plane);
    ogl2_shadow_colour(*ps.doc, ps.args->overlay_mode, shadow);
    const bool checker = ps.has(kRenderGrid) && ps.has(kRenderCheckerboard);
    float line[4] = {0, 0, 0, 0};
    if (ps.has(kRenderGrid) && !ps.view_grid())
        grid_line_colour(line);
    else
        std::copy(transparent, transparent + 4, line);

    GlslProgram raster{};
    const bool program = ogl2_raster_program(&raster) == 0;
    blend_plane();
    if (program) ogl2_program_begin(&raster, nullptr);
    const AxisPlane& g = ps.frame->ucs_xy_plane;

    glStencilFunc(GL_EQUAL, shadow_ref, 12);
    if (program)
        raster_uniforms(raster, *ps.doc, shadow, checker ? plane : shadow, line);
    else
        glColor4fv(shadow);
    within_shadow(
        [&] { draw_plane(g, ps.frame->xy_facing, ps.depth_span(), program ? &raster : nullptr); });

    if (ps.args->overlay_mode == kOverlayWindow) {
        glStencilFunc(GL_EQUAL, plane_ref, 12);
        if (program)
            raster_uniforms(raster, *ps.doc, plane, checker ? shadow : plane, line);
        else
            glColor4fv(plane);
        draw_plane(g, ps.frame->xy_facing, ps.depth_span(), program ? &raster : nullptr);
    }
    if (program) ogl2_program_end(&raster);
    glDisable(GL_BLEND);
    glColor4f(1, 1, 1, 1);
}

void stencil_off() {
    glStencilFunc(GL_ALWAYS, 0, ~0u);
    glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
    glStencilMask(~0u);
    glDisable(GL_STENCIL_TEST);
}

// Beyond the depth range: only where the background still lies at the far depth.
void ground_beyond(const Pass& ps) {
    if (!ps.ground_wanted() || !ps.ground_seen()) return;
    load_overlay_copy(ps.view);
    const double clip[4] = {0, 0, -1, -ps.view->near_depth};
    ogl2_set_clip_plane(0, clip);
    glEnable(GL_CLIP_PLANE0);
    glEnable(GL_STENCIL_TEST);
    glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
    glDepthRange(1, 1);
    glDepthFunc(GL_EQUAL);
    glEnable(GL_DEPTH_TEST);
    ground_plane_draws(ps, 4, 0);
    glDepthRange(0, 1);
    glDepthFunc(GL_LESS);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CLIP_PLANE0);
    stencil_off();
    load_view(ps.view);
}

void ground_within(const Pass& ps) {
    if (!ps.ground_wanted() || !ps.ground_seen()) return;
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(polygon_offset_factor(*ps.doc), 2);
    glEnable(GL_STENCIL_TEST);
    glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
    ground_plane_draws(ps, 12, 8);
    glDisable(GL_POLYGON_OFFSET_FILL);
    glDisable(GL_DEPTH_TEST);
    stencil_off();
}

void ground_in_front(const Pass& ps) {
    if (!ps.ground_wanted() || !ps.ground_seen()) return;
    load_overlay_copy(ps.view);
    const double clip[4] = {0, 0, 1, ps.view->near_depth};
    ogl2_set_clip_plane(0, clip);
    glEnable(GL_CLIP_PLANE0);
    glEnable(GL_STENCIL_TEST);
    glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
    ground_plane_draws(ps, 4, 0);
    glDisable(GL_CLIP_PLANE0);
    stencil_off();
    load_view(ps.view);
}

// Bit 3 where the ground plane lies within the depth range.
void ground_stencil(const Pass& ps) {
    glEnable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
    glEnable(GL_STENCIL_TEST);
    glStencilMask(kStencilGround);
    glStencilFunc(GL_ALWAYS, kStencilGround, ~0u);
    glStencilOp(GL_KEEP, GL_KEEP, GL_REPLACE);
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(polygon_offset_factor(*ps.doc), 2);
    draw_plane(ps.frame->ucs_xy_plane, ps.frame->xy_facing, ps.depth_span(), nullptr);
    glDisable(GL_POLYGON_OFFSET_FILL);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glDepthMask(GL_TRUE);
    glDisable(GL_DEPTH_TEST);
    stencil_off();
}

// Where the shaded model hides the ground plane, its bit goes again.
void ground_clear_hidden(const Pass& ps) {
    glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
    glDepthMask(GL_FALSE);
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_STENCIL_TEST);
    glStencilMask(kStencilGround);
    glStencilFunc(GL_ALWAYS, 0, ~0u);
    glStencilOp(GL_KEEP, GL_REPLACE, GL_KEEP);
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(polygon_offset_factor(*ps.doc), 2);
    draw_plane(ps.frame->ucs_xy_plane, ps.frame->xy_facing, ps.depth_span(), nullptr);
    glDisable(GL_POLYGON_OFFSET_FILL);
    glDisable(GL_DEPTH_TEST);
    glDepthMask(GL_TRUE);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    stencil_off();
}

// The face that the shadow pass culls: the shadow of a part whose triangles
// bound a solid (ogl2_part_triangles_bound_solid) is thrown whole by its
// triangles that face the light, so the others are culled, halving what the
// pass rasterises. Which way those turn on the screen is found by taking a
// triangle that faces the light through the pass's matrices; 0 (no
// culling) when the light is not a direction or the way cannot be told.
GLenum shadow_culled_face(const double light[4], const Point3& origin, double size,
                          const Matrix4& projection, const Matrix4& model_view) {
    if (light[3] != 0) return 0;
    const auto cross = [](const double* a, const double* b, double* out) {
        out[0] = a[1] * b[2] - a[2] * b[1];
        out[1] = a[2] * b[0] - a[0] * b[2];
        out[2] = a[0] * b[1] - a[1] * b[0];
    };
    // u across the light (l x the axis l is least along), v = l x u: u x v
    // points along l.
    const double l[3] = {light[0], light[1], light[2]};
    int k = 0;
    for (int j = 1; j < 3; ++j)
        if (std::fabs(l[j]) < std::fabs(l[k])) k = j;
    double axis[3] = {0, 0, 0};
    axis[k] = 1;
    double u[3], v[3];
    cross(l, axis, u);
    cross(l, u, v);
    double screen[3][2];
    for (int c = 0; c < 3; ++c) {
        const double* d = c == 1 ? u : c == 2 ? v : nullptr;
        double p[4] = {origin.x, origin.y, origin.z, 1};
        if (d != nullptr)
            for (int j = 0; j < 3; ++j) p[j] += size * d[j];
        ogl2_vec4_transform(p, &model_view);
        ogl2_vec4_transform(p, &projection);
        if (!(p[3] > 0)) return 0;
        screen[c][0] = p[0] / p[3];
        screen[c][1] = p[1] / p[3];
    }
    const double turn = (screen[1][0] - screen[0][0]) * (screen[2][1] - screen[0][1]) -
                        (screen[2][0] - screen[0][0]) * (screen[1][1] - screen[0][1]);
    // Counter-clockwise is GL's front (the passes keep GL_CCW).
    if (turn > 0) return GL_BACK;
    if (turn < 0) return GL_FRONT;
    return 0;
}

// The window pixels the shadow of the model's box covers under the shadow
// pass's matrices: the box's corners through them, a margin of two pixels
// for the driver's rounding, cut to the viewport. The shadow of every
// point in the box lies within its corners' shadows as long as all lie in
// front of the eye; otherwise, and without a box, anywhere.
ShadowPixels shadow_pixels(Document* doc, const Matrix4& projection, const Matrix4& model_view) {
    Point3 lo{}, hi{};
    if (doc_model_extents(doc, &lo, &hi) < 0) return {};
    GLint vp[4] = {0, 0, 0, 0};
    glGetIntegerv(GL_VIEWPORT, vp);
    double x0 = HUGE_VAL, y0 = HUGE_VAL, x1 = -HUGE_VAL, y1 = -HUGE_VAL;
    for (int k = 0; k < 8; ++k) {
        double p[4] = {(k & 1) ? hi.x : lo.x, (k & 2) ? hi.y : lo.y, (k & 4) ? hi.z : lo.z, 1};
        ogl2_vec4_transform(p, &model_view);
        ogl2_vec4_transform(p, &projection);
        if (!(p[3] > 0) || !std::isfinite(p[0]) || !std::isfinite(p[1])) return {};
        const double x = vp[0] + (p[0] / p[3] + 1) * 0.5 * vp[2];
        const double y = vp[1] + (p[1] / p[3] + 1) * 0.5 * vp[3];
        if (!std::isfinite(x) || !std::isfinite(y)) return {};
        x0 = std::min(x0, x), x1 = std::max(x1, x);
        y0 = std::min(y0, y), y1 = std::max(y1, y);
    }
    constexpr double kMargin = 2;
    const auto clamp = [](double v, int lo_px, int hi_px) {
        return int(std::clamp(v, double(lo_px), double(hi_px)));
    };
    ShadowPixels s;
    s.bounded = true;
    s.x0 = clamp(std::floor(x0 - kMargin), vp[0], vp[0] + vp[2]);
    s.y0 = clamp(std::floor(y0 - kMargin), vp[1], vp[1] + vp[3]);
    s.x1 = clamp(std::ceil(x1 + kMargin), vp[0], vp[0] + vp[2]);
    s.y1 = clamp(std::ceil(y1 + kMargin), vp[1], vp[1] + vp[3]);
    return s;
}

// The model's shadow on the ground plane, thrown by a fixed light from
// above, into stencil bit 2.
void shadow_stencil(const Pass& ps) {
    glStencilMask(kStencilShadow);
    glStencilFunc(GL_NEVER, kStencilShadow, ~0u);
    glStencilOp(GL_REPLACE, GL_REPLACE, GL_REPLACE);
    glEnable(GL_STENCIL_TEST);

    double light[4];
    ogl2_light_direction_default(light);
    const AxisPlane& g = ps.frame->ucs_xy_plane;
    const Point3 n = g.normal, o = g.origin;
    const double t = n.x * (light[0] - light[3] * o.x) + n.y * (light[1] - light[3] * o.y) +
                     n.z * (light[2] - light[3] * o.z);
    ViewTransform copy = *ps.view;
    ogl2_camera_overlay_projection(&copy);
    ogl2_camera_update_matrices(&copy);
    // Light, plane origin and normal in eye coordinates.
    double le[4] = {light[0], light[1], light[2], light[3]};
    double oe[4] = {o.x, o.y, o.z, 1};
    double ne[4] = {n.x, n.y, n.z, 0};
    ogl2_vec4_transform(le, &copy.model_view);
    ogl2_vec4_transform(oe, &copy.model_view);
    ogl2_vec4_transform(ne, &copy.model_view);
    const double plane[4] = {ne[0], ne[1], ne[2], -(ne[0] * oe[0] + ne[1] * oe[1] + ne[2] * oe[2])};
    const double dot = plane[0] * le[0] + plane[1] * le[1] + plane[2] * le[2] + plane[3] * le[3];
    Matrix4 shadow{};
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r) shadow.m[4 * c + r] = (r == c ? dot : 0) - le[r] * plane[c];
    Matrix4 projection{};
    ogl2_matrix_multiply(&projection, &copy.projection, &shadow);
    glEnableClientState(GL_VERTEX_ARRAY);
    glMatrixMode(GL_PROJECTION);
    glLoadMatrixd(projection.m);
    glMatrixMode(GL_MODELVIEW);
    glLoadMatrixd(copy.model_view.m);
    if (std::fabs(t) > kTolerance) {
        // Keep only the side of the plane towards the light: given in model
        // coordinates under the model-view the parts are drawn under.
        const double s = t > 0 ? 1 : -1;
        const double eq[4] = {s * n.x, s * n.y, s * n.z,
                              ps.depth_span() * 0.0001 - s * (n.x * o.x + n.y * o.y + n.z * o.z)};
        glClipPlane(GL_CLIP_PLANE0, eq);
        glEnable(GL_CLIP_PLANE0);
    }
    // Without a vertex program the driver may take the clip plane into clip
    // coordinates through the inverse of the projection, which the
    // shadow's flattening projection does not have: then nothing is cut,
    // and what lies beyond the plane throws a shadow too. The raster
    // program's vertex stage gives the eye position for the plane. Its
    // fragment stage does not matter: the stencil test fails every fragment.
    GlslProgram raster{};
    const bool program = ogl2_raster_program(&raster) == 0;
    if (program) ogl2_program_begin(&raster, nullptr);

    // Parts drawn under a matrix of their own are drawn whole.
    const GLenum culled =
        shadow_culled_face(light, o, std::max(1.0, ps.depth_span()), projection, copy.model_view);
    if (culled != 0) glCullFace(culled);
    // A part drawn under a matrix may lie outside the model's box.
    bool moved = false;
    const auto cull = [&](int p) {
        FaceVertexBuffer* fb = ogl2_element_face_buffer(ps.doc, p);
        if (fb != nullptr && fb->apply_matrix != 0) moved = true;
        if (culled == 0) return false;
        return fb != nullptr && fb->apply_matrix == 0 &&
               ogl2_face_buffer_bounds_solid(*ps.doc, p, fb) == 1;
    };
    draw_part_faces(
        ps, true, [&](int p) { return std::uintptr_t(cull(p) ? 1 : 0); },
        [&](int p) {
            if (cull(p))
                glEnable(GL_CULL_FACE);
            else
                glDisable(GL_CULL_FACE);
        },
        [](const GLvoid* base) { glVertexPointer(3, GL_FLOAT, 32, offset(base, 20)); });
    glDisable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glDisableClientState(GL_VERTEX_ARRAY);
    if (program) ogl2_program_end(&raster);
    if (!moved) g_shadow_pixels = shadow_pixels(ps.doc, projection, copy.model_view);

    glDisable(GL_CLIP_PLANE0);
    load_view(ps.view);
    stencil_off();
}

// ---- all-axes lines ---------------------------------------------------------------

void draw_axis_segments(const Document& doc, const AxisCross& cross, int first, int count) {
    float vertices[6 * 8];
    unsigned char colours[6 * 8];
    int n = 0;
    for (int i = first; i < first + count; ++i) {
        const AxisSegment& s = cross.segments[i];
        if (s.axis < 1 || s.axis > 3) continue;
        unsigned char rgba[4];
        std::memcpy(rgba, &cross.colours[s.axis - 1], 4);
        for (int e = 0; e < 2; ++e) {
            const double* p = e == 0 ? s.start : s.end;
            for (int k = 0; k < 4; ++k) {
                vertices[4 * n + k] = float(p[k]);
                colours[4 * n + k] = rgba[k];
            }
            ++n;
        }
    }
    if (n == 0) return;
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    glLineWidth(ogl2_axis_cross_line_width(doc));
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_COLOR_ARRAY);
    glVertexPointer(4, GL_FLOAT, 0, vertices);
    glColorPointer(4, GL_UNSIGNED_BYTE, 0, colours);
    glDrawArrays(GL_LINES, 0, n);
    glDisableClientState(GL_COLOR_ARRAY);
    glDisableClientState(GL_VERTEX_ARRAY);
    glLineWidth(1);
    glPopMatrix();
    glColor4f(1, 1, 1, 1);
}

// Group g of three lines (1 beyond the far plane behind the ground, 2 in
// front of it, 3 and 4 between the eye and the near plane).
void axes_group(const Pass& ps, int g) {
    if (!ps.all_axes()) return;
    static constexpr int kFirst[5] = {0, kAxisBehindBeyondFar, kAxisFrontBeyondFar,
                                      kAxisBehindNearer, kAxisFrontNearer};
    load_overlay_copy(ps.view);
    draw_axis_segments(*ps.doc, ps.axes->cross, 3 * kFirst[g], 3);
    load_view(ps.view);
}

void axes_six(const Pass& ps) {
    if (!ps.all_axes()) return;
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_STENCIL_TEST);
    glStencilMask(kStencilLines);
    glStencilFunc(GL_ALWAYS, kStencilLines, ~0u);
    glStencilOp(GL_KEEP, GL_KEEP, GL_REPLACE);
    draw_axis_segments(*ps.doc, ps.axes->cross, 3 * kAxisBehindInside, 6);
    stencil_off();
    glDisable(GL_DEPTH_TEST);
    load_view(ps.view);
}

// ---- faces ---------------------------------------------------------------------------

void shaded_faces(const Pass& ps) {
    glMatrixMode(GL_MODELVIEW);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glEnable(GL_DEPTH_TEST);
    GlslProgram program{};
    const bool with_program = ogl2_material_program(&program) == 0;
    if (with_program) ogl2_program_begin(&program, nullptr);
    ogl2_lights_setup(ps.view, with_program ? &program : nullptr);
    ogl2_material_texture_begin(ps.args, &program);
    if (with_program) {
        glEnableVertexAttribArrayARB(program.vertex);
        if (program.normal >= 0) glEnableVertexAttribArrayARB(program.normal);
        if (program.texcoord >= 0) glEnableVertexAttribArrayARB(program.texcoord);
    } else {
        glEnableClientState(GL_VERTEX_ARRAY);
        glEnableClientState(GL_NORMAL_ARRAY);
        glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    }
    draw_part_faces(
        ps, false,
        [&](int p) {
            return reinterpret_cast<std::uintptr_t>(ogl2_part_applied_material(ps.doc, ps.args, p));
        },
        [&](int p) { ogl2_apply_part_material(ps.doc, ps.args, &program, p, 1.0); },
        [&](const GLvoid* base) {
            if (with_program) {
                glVertexAttribPointerARB(program.vertex, 3, GL_FLOAT, GL_FALSE, 32,
                                         offset(base, 20));
                if (program.normal >= 0)
                    glVertexAttribPointerARB(program.normal, 3, GL_FLOAT, GL_FALSE, 32,
                                             offset(base, 8));
                if (program.texcoord >= 0)
                    glVertexAttribPointerARB(program.texcoord, 2, GL_FLOAT, GL_FALSE, 32, base);
            } else {
                glVertexPointer(3, GL_FLOAT, 32, offset(base, 20));
                glNormalPointer(GL_FLOAT, 32, offset(base, 8));
                glTexCoordPointer(2, GL_FLOAT, 32, base);
            }
        });
    ogl2_material_texture_end(&program);
    ogl2_lights_off(with_program ? &program : nullptr);
    if (with_program) {
        glDisableVertexAttribArrayARB(program.vertex);
        if (program.normal >= 0) glDisableVertexAttribArrayARB(program.normal);
        if (program.texcoord >= 0) glDisableVertexAttribArrayARB(program.texcoord);
        ogl2_program_end(&program);
    } else {
        glDisableClientState(GL_TEXTURE_COORD_ARRAY);
        glDisableClientState(GL_NORMAL_ARRAY);
        glDisableClientState(GL_VERTEX_ARRAY);
    }
    glDisable(GL_CULL_FACE);
    glDisable(GL_DEPTH_TEST);
    glColor4f(1, 1, 1, 1);
}

// The widest whole-pixel width of the pens of a part's hidden edges. A
// hidden-edge buffer that is not built is not built for this: only the
// hidden-edges pass draws it, and without that pass (the start) a large
// project would build and hold a second edge buffer per part just for a
// width. The pens come from the edges' attributes then, as its runs would
// carry them.
// `ready`: ogl2_hidden_edge_run_pens_ready's answer; the function only
// reads, so it may run for different parts on several threads at once.
double hidden_edge_width(Document* doc, int part, int ready) {
    double widest = ogl2_pen_width(1);
    if (const EdgeVertexBuffer* eb = ogl2_element_built_edge_buffer(doc, part, 1)) {
        for (int i = 0; i < eb->run_count; ++i)
            widest = std::max(widest, std::floor(double(ogl2_pen_width(eb->runs[i].value1))));
        return widest;
    }
    int pens[4];
    const int n = ogl2_hidden_edge_run_pens_readied(doc, part, ready, pens);
    for (int i = 0; i < n; ++i)
        widest = std::max(widest, std::floor(double(ogl2_pen_width(pens[i]))));
    return widest;
}

// Below this many drawn parts the widths are asked part by part as drawn.
constexpr std::size_t kWidthsParallelParts = 2048;
std::size_t g_widths_parallel_parts = kWidthsParallelParts;  // the test hook's
constexpr std::size_t kWidthsChunk = 512;

// The hidden-edge widths of the drawn parts by part number, for a large
// model: each reads the part's edges, a large share of the solid depth
// pass on the UI thread, so the parts are shared among threads (the UI
// thread one of them). Empty for a small model or when memory fails.
std::vector<double> hidden_edge_widths(const Pass& ps, int ready) {
    std::vector<int> parts;
    std::vector<double> widths;
    try {
        ps.each_part([&](int p) { parts.push_back(p); });
        if (parts.empty() || parts.size() < g_widths_parallel_parts) return {};
        widths.assign(static_cast<std::size_t>(parts.back()) + 1, 0.0);
    } catch (const std::bad_alloc&) {
        return {};
    }
    std::atomic<std::size_t> next{0};
    const auto work = [&] {
        for (std::size_t from; (from = next.fetch_add(kWidthsChunk)) < parts.size();) {
            const std::size_t to = std::min(parts.size(), from + kWidthsChunk);
            for (std::size_t i = from; i < to; ++i)
                widths[static_cast<std::size_t>(parts[i])] =
                    hidden_edge_width(ps.doc, parts[i], ready);
        }
    };
    const std::size_t chunks = (parts.size() + kWidthsChunk - 1) / kWidthsChunk;
    const int helpers = static_cast<int>(std::min<std::size_t>(
        static_cast<std::size_t>(std::clamp(platform_usable_processors(), 1, 8) - 1), chunks - 1));
    std::vector<std::thread> pool;
    for (int t = 0; t < helpers; ++t) {
        try {
            pool.emplace_back(work);
        } catch (const std::exception&) {
            break;  // the threads started, and this one, do the rest
        }
    }
    work();
    for (std::thread& t : pool) t.join();
    return widths;
}

// The depth buffer again, with polygon offset, so edges behind faces fail.
void solid_depth(const Pass& ps) {
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_POLYGON_OFFSET_FILL);
    const bool shaded = ps.has(kRenderShaded);
    if (shaded)
        glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
    else
        glColor4f(0, 0, 0, 0);
    double width = 0;
    const int ready = ogl2_hidden_edge_run_pens_ready(ps.doc);
    const std::vector<double> widths = hidden_edge_widths(ps, ready);
    glEnableClientState(GL_VERTEX_ARRAY);
    draw_part_faces(
        ps, true,
        [&](int p) {
            width = widths.empty() ? hidden_edge_width(ps.doc, p, ready)
                                   : widths[static_cast<std::size_t>(p)];
            std::uintptr_t bits = 0;
            std::memcpy(&bits, &width, std::min(sizeof bits, sizeof width));
            return bits;
        },
        [&](int) { glPolygonOffset(float(0.8 * width), 2); },
        [](const GLvoid* base) { glVertexPointer(3, GL_FLOAT, 32, offset(base, 20)); });
    glDisableClientState(GL_VERTEX_ARRAY);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glColor4f(1, 1, 1, 1);
    glDisable(GL_CULL_FACE);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_POLYGON_OFFSET_FILL);
}

// ---- edges ---------------------------------------------------------------------------

enum class StencilMode { None, Line, Outline };

struct EdgeStencil {
    StencilMode mode = StencilMode::None;
    bool two_side_ext = false;

    void line() {
        leave_outline();
        glEnable(GL_STENCIL_TEST);
        glStencilMask(24);
        glStencilFunc(GL_ALWAYS, 24, ~0u);
        glStencilOp(GL_KEEP, GL_KEEP, GL_REPLACE);
        mode = StencilMode::Line;
    }
    void outline() {
        if (mode == StencilMode::Outline) return;
        glEnable(GL_STENCIL_TEST);
        if (GLEW_VERSION_2_0) {
            glStencilMask(27);
            glStencilFuncSeparate(GL_FRONT, GL_LESS, 25, 3);
            glStencilOpSeparate(GL_FRONT, GL_INCR, GL_DECR, GL_REPLACE);
            glStencilFuncSeparate(GL_BACK, GL_GREATER, 25, 3);
            glStencilOpSeparate(GL_BACK, GL_DECR, GL_INCR, GL_REPLACE);
        } else if (GLEW_EXT_stencil_two_side) {
            glEnable(GL_STENCIL_TEST_TWO_SIDE_EXT);
            glActiveStencilFaceEXT(GL_BACK);
            glStencilMask(27);
            glStencilFunc(GL_GREATER, 25, 3);
            glStencilOp(GL_DECR, GL_INCR, GL_REPLACE);
            glActiveStencilFaceEXT(GL_FRONT);
            glStencilMask(27);
            glStencilFunc(GL_LESS, 25, 3);
            glStencilOp(GL_INCR, GL_DECR, GL_REPLACE);
            two_side_ext = true;
        } else {
            glStencilMask(16);
            glStencilFunc(GL_ALWAYS, 16, ~0u);
            glStencilOp(GL_KEEP, GL_KEEP, GL_REPLACE);
        }
        mode = StencilMode::Outline;
    }
    void leave_outline() {
        if (two_side_ext) {
            glActiveStencilFaceEXT(GL_FRONT);
            glDisable(GL_STENCIL_TEST_TWO_SIDE_EXT);
            two_side_ext = false;
        }
    }
    void end() {
        leave_outline();
        glStencilFunc(GL_ALWAYS, 0, ~0u);
        glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
        glStencilMask(~0u);
        glDisable(GL_STENCIL_TEST);
        mode = StencilMode::None;
    }
};

bool buffer_has_requested(const EdgeVertexBuffer* b, int kinds) {
    for (int i = 0; i < b->run_count; ++i)
        if (ogl2_edge_run_requested(b->runs[i].flags, kinds)) return true;
    return false;
}

// Where the arrays of an edge buffer start relative to its first byte and
// how far apart their vertices lie: planar (stride 0: each array tightly
// packed, one after the other) in a buffer of its own or in client memory,
// interleaved in a shared store.
struct EdgeArrays {
    GLsizei stride;
    std::size_t at[4];
};

EdgeArrays edge_arrays(const GlBufferObject& b, int vertex_bytes, const int (&widths)[4]) {
    EdgeArrays a{};
    const bool interleaved = ogl2_shared_buffer_is_range(b);
    const std::size_t n = interleaved ? 1 : std::size_t(b.size / vertex_bytes);
    a.stride = interleaved ? vertex_bytes : 0;
    std::size_t at = 0;
    for (int k = 0; k < 4; ++k) {
        a.at[k] = at * n;
        at += std::size_t(widths[k]);
    }
    return a;
}

constexpr int kFixedWidths[4] = {12, 4, 4, 4};          // position, pen, length, edge flag
constexpr int kProgramWidths[4] = {12, 12, 4, 16};      // position, normal, length, 4 ints
constexpr int kProgramStoreWidths[4] = {12, 12, 4, 4};  // the 4 attributes a byte each

// The pen-line layout's arrays and the type of its integer attributes: four
// ints a vertex, planar, in a buffer of its own or client memory; four bytes,
// interleaved, in a shared store.
struct ProgramArrays {
    EdgeArrays at;
    GLenum attribute_type;
};
ProgramArrays program_arrays(const GlBufferObject& b) {
    if (ogl2_shared_buffer_is_range(b))
        return {edge_arrays(b, kEdgeShaderStoreVertexBytes, kProgramStoreWidths), GL_UNSIGNED_BYTE};
    return {edge_arrays(b, kEdgeShaderVertexBytes, kProgramWidths), GL_INT};
}

// Points the fixed-function edge arrays at a buffer whose first byte is base.
void fixed_edge_pointers(const GLvoid* base, const EdgeArrays& a) {
    glVertexPointer(3, GL_FLOAT, a.stride, offset(base, a.at[0]));
    glClientActiveTexture(GL_TEXTURE0);
    glTexCoordPointer(1, GL_FLOAT, a.stride, offset(base, a.at[1]));
    if (GLEW_ARB_multitexture) {
        glClientActiveTexture(GL_TEXTURE1);
        glTexCoordPointer(1, GL_FLOAT, a.stride, offset(base, a.at[2]));
        glClientActiveTexture(GL_TEXTURE0);
    }
    glEdgeFlagPointer(a.stride ? a.stride : 4, offset(base, a.at[3]));
}

void fixed_edge_arrays(bool on) {
    auto client_state = [on](GLenum array) {
        if (on)
            glEnableClientState(array);
        else
            glDisableClientState(array);
    };
    client_state(GL_VERTEX_ARRAY);
    glClientActiveTexture(GL_TEXTURE0);
    client_state(GL_TEXTURE_COORD_ARRAY);
    if (GLEW_ARB_multitexture) {
        glClientActiveTexture(GL_TEXTURE1);
        client_state(GL_TEXTURE_COORD_ARRAY);
        glClientActiveTexture(GL_TEXTURE0);
    }
}

// Points the pen-line program's edge arrays at a buffer whose first byte is
// base and enables them (the vertex array is on for the whole pass).
void program_edge_pointers(const GlslProgram* program, const GLvoid* base,
                           const ProgramArrays& arrays) {
    const EdgeArrays& a = arrays.at;
    glVertexPointer(3, GL_FLOAT, a.stride, offset(base, a.at[0]));
    if (program->StiftIndizes >= 0) {
        glEnableVertexAttribArrayARB(program->StiftIndizes);
        glVertexAttribIPointerEXT(program->StiftIndizes, 4, arrays.attribute_type, a.stride,
                                  offset(base, a.at[3]));
    }
    if (program->FaceNormal >= 0) {
        glEnableVertexAttribArrayARB(program->FaceNormal);
        glVertexAttribPointerARB(program->FaceNormal, 3, GL_FLOAT, GL_FALSE, a.stride,
                                 offset(base, a.at[1]));
    }
    if (program->PatternU >= 0) {
        glEnableVertexAttribArrayARB(program->PatternU);
        glVertexAttribPointerARB(program->PatternU, 1, GL_FLOAT, GL_FALSE, a.stride,
                                 offset(base, a.at[2]));
    }
}

void program_edge_arrays_off(const GlslProgram* program) {
    if (program->StiftIndizes >= 0) glDisableVertexAttribArrayARB(program->StiftIndizes);
    if (program->FaceNormal >= 0) glDisableVertexAttribArrayARB(program->FaceNormal);
    if (program->PatternU >= 0) glDisableVertexAttribArrayARB(program->PatternU);
}

// An edge buffer drawn with the others of its store: a range of a shared
// store without a matrix of its own.
bool edges_shared(const EdgeVertexBuffer* eb) {
    return eb->apply_matrix == 0 && ogl2_shared_buffer_is_range(eb->buffer);
}

// Whether the plain pen-line program may draw the ordinary runs (neither
// outline nor highlighted): every pen is one pixel wide and no edge is
// drawn wider for its edge attributes, so the pen-line program would make
// each of those lines a quad one pixel wide, the same fragments a GL line
// gives without a geometry stage and with half the primitives. Outline runs
// keep the geometry stage for their silhouette test, highlighted ones for
// their extra width.
bool g_plain_lines = true;  // the test hook's

// Whether a run needs the geometry stage of the pen-line program.
bool needs_geometry_stage(const EdgeDrawRun& run) {
    return (run.flags & (kEdgeOutline | kEdgeHighlighted)) != 0;
}

bool plain_lines_suffice(const Document& doc) {
    if (!g_plain_lines || doc.settings.Zeige_fraesattribute || doc.settings.Zeige_kantenattribute)
        return false;
    for (int pen = 0; pen < kPenTableSize; ++pen)
        if (ogl2_pen_width(pen) > 1.0f) return false;
    return true;
}

// Draws the requested runs of an edge buffer of its own (under its
// matrix) with the pen-line program, or the plain one (when given) for the
// runs it may draw; `used` (when given) names the program in use and is
// switched as the runs ask. 1 when the buffer has no requested run.
int draw_edge_buffer_runs(const GlslProgram* program, const GlslProgram* plain, const double* eye,
                          const EdgeVertexBuffer* buffer, int kinds, const GlslProgram** used) {
    if (!buffer_has_requested(buffer, kinds)) return 1;
    glPushMatrix();
    multiply_matrix(buffer->apply_matrix, buffer->matrix);
    const GLvoid* base = buffer_base(buffer->buffer);
    const ProgramArrays arrays = program_arrays(buffer->buffer);
    const GlslProgram* current = used != nullptr ? *used : program;
    program_edge_pointers(current, base, arrays);
    for (int i = 0; i < buffer->run_count; ++i) {
        const EdgeDrawRun& run = buffer->runs[i];
        if (!ogl2_edge_run_requested(run.flags, kinds)) continue;
        const GlslProgram* want = plain != nullptr && !needs_geometry_stage(run) ? plain : program;
        if (want != current) {
            program_edge_arrays_off(current);
            ogl2_program_begin(want, current);
            current = want;
            program_edge_pointers(current, base, arrays);
        }
        if ((run.flags & kEdgeOutline) && current->TransformedEye >= 0) {
            // The eye in the part's own coordinates: the inverse of its
            // rigid matrix applied to the eye.
            double e[4] = {eye[0], eye[1], eye[2], eye[3]};
            if (buffer->apply_matrix) {
                const double* m = buffer->matrix.m;
                const double t[3] = {e[0] - e[3] * m[12], e[1] - e[3] * m[13], e[2] - e[3] * m[14]};
                for (int r = 0; r < 3; ++r)
                    e[r] = m[4 * r] * t[0] + m[4 * r + 1] * t[1] + m[4 * r + 2] * t[2];
            }
            glUniform4fARB(current->TransformedEye, float(e[0]), float(e[1]), float(e[2]),
                           float(e[3]));
        }
        glDrawArrays(GL_LINES, run.first, run.count);
    }
    program_edge_arrays_off(current);
    if (used != nullptr) *used = current;
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glPopMatrix();
    return 0;
}

// The pen-line path of the edges pass. The requested runs of parts whose
// edges lie in one store are drawn with one call, in the order of the parts
// and of their runs; the program takes everything else per vertex. A part
// with a matrix is drawn on its own. With a plain program (see
// plain_lines_suffice) its runs go through that one; the program changes
// only where the runs change between the two, so the order stays.
void program_edges(const Pass& ps, const GlslProgram* program, const GlslProgram* plain,
                   const double* eye, bool hidden, int kinds) {
    DrawRun lines(GL_LINES);
    GLuint bound = 0;
    ProgramArrays arrays{};
    const GlslProgram* used = program;
    auto flush = [&] {
        if (lines.empty()) return;
        // Outline edges of parts without a matrix see the eye as it is.
        if (used->TransformedEye >= 0)
            glUniform4fARB(used->TransformedEye, float(eye[0]), float(eye[1]), float(eye[2]),
                           float(eye[3]));
        lines.flush();
    };
    auto use = [&](const GlslProgram* p) {
        if (p == used) return;
        flush();
        program_edge_arrays_off(used);
        ogl2_program_begin(p, used);
        used = p;
        if (bound != 0) program_edge_pointers(used, nullptr, arrays);
    };
    ps.each_part([&](int p) {
        const EdgeVertexBuffer* eb = ogl2_element_edge_buffer(ps.doc, p, hidden ? 1 : 0);
        if (!eb || eb->run_count <= 0) return;
        if (!edges_shared(eb)) {
            flush();
            bound = 0;
            draw_edge_buffer_runs(program, plain, eye, eb, kinds, &used);
            return;
        }
        if (!buffer_has_requested(eb, kinds)) return;
        if (bound != eb->buffer.name) {
            flush();
            glBindBuffer(GL_ARRAY_BUFFER, eb->buffer.name);
            arrays = program_arrays(eb->buffer);
            program_edge_pointers(used, nullptr, arrays);
            bound = eb->buffer.name;
        }
        const GLint first = ogl2_shared_buffer_offset(eb->buffer) / kEdgeShaderStoreVertexBytes;
        for (int i = 0; i < eb->run_count; ++i) {
            const EdgeDrawRun& run = eb->runs[i];
            if (!ogl2_edge_run_requested(run.flags, kinds)) continue;
            use(plain != nullptr && !needs_geometry_stage(run) ? plain : program);
            lines.add(first + run.first, run.count);
        }
    });
    flush();
    program_edge_arrays_off(used);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
}

// The GL state a run of the fixed-function edge path is drawn in. Runs are
// told apart by what they set, not by the values they were made from: pens
// of one width, and line types drawn without dashes, draw alike.
struct FixedEdgeState {
    float width = 0;   // line width in pixels: the own pen's width plus the extra
    int linetype = 0;  // the line type whose texture is selected, 1 for none
    int outline = 0;   // 1: outline triangles
    bool operator==(const FixedEdgeState&) const = default;
};

// The fixed-function path of the edges pass: runs of the parts in one store
// that are drawn in the same state (line width, line-type texture, lines or
// outline triangles) one after another go out with one call. Parts keep
// their order and their runs theirs: only the calls between equal states
// are left out, so the picture is the one of a call per run. A model whose
// edges change pens and line types from edge to edge (every run its own
// line type) otherwise pays a texture switch per run and pen.
void fixed_edges(const Pass& ps, bool hidden, int kinds) {
    const double model_to_mm = ps.args->model_to_mm;
    DrawRun runs(GL_LINES);
    EdgeStencil stencil;
    bool begun = false;
    bool have_state = false;
    FixedEdgeState state;
    GLuint bound = 0;
    auto end = [&] {
        runs.flush();
        if (!begun) return;
        stencil.end();
        glDisableClientState(GL_EDGE_FLAG_ARRAY);
        fixed_edge_arrays(false);
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
        glLineWidth(1);
        ogl2_linetype_texture_end();
        ogl2_linetype_texture_off();
        begun = have_state = false;
        bound = 0;
    };
    ps.each_part([&](int p) {
        const EdgeVertexBuffer* eb = ogl2_element_edge_buffer(ps.doc, p, hidden ? 1 : 0);
        if (!eb || eb->run_count <= 0) return;
        if (!edges_shared(eb)) {
            end();
            ogl2_draw_edge_buffer_fixed(model_to_mm, eb, kinds);
            return;
        }
        if (!buffer_has_requested(eb, kinds)) return;
        if (!begun) {
            ogl2_pen_texture_on();
            ogl2_linetype_texture_begin();
            glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);
            fixed_edge_arrays(true);
            begun = true;
        }
        if (bound != eb->buffer.name) {
            runs.flush();
            glBindBuffer(GL_ARRAY_BUFFER, eb->buffer.name);
            fixed_edge_pointers(nullptr,
                                edge_arrays(eb->buffer, kEdgeFixedVertexBytes, kFixedWidths));
            bound = eb->buffer.name;
        }
        const GLint first = ogl2_shared_buffer_offset(eb->buffer) / kEdgeFixedVertexBytes;
        for (int i = 0; i < eb->run_count; ++i) {
            const EdgeDrawRun& run = eb->runs[i];
            if (!ogl2_edge_run_requested(run.flags, kinds)) continue;
            const int outline = (run.flags & kEdgeOutline) ? 1 : 0;
            const FixedEdgeState key{ogl2_pen_width(run.value1) + float(run.value2),
                                     ogl2_linetype_texture_drawn(run.value3), outline};
            if (!have_state || !(key == state)) {
                runs.flush();
                const float width = ogl2_pen_line_width(run.value1, float(run.value2));
                ogl2_linetype_texture_select(key.linetype, model_to_mm, width);
                if (outline) {
                    stencil.outline();
                    glEnableClientState(GL_EDGE_FLAG_ARRAY);
                    runs.set_mode(GL_TRIANGLES);
                } else {
                    if (stencil.mode != StencilMode::Line) stencil.line();
                    glDisableClientState(GL_EDGE_FLAG_ARRAY);
                    runs.set_mode(GL_LINES);
                }
                state = key;
                have_state = true;
            }
            runs.add(first + run.first, run.count);
        }
    });
    end();
}

void edges_pass(const Pass& ps, int kinds) {
    EdgesAhead::get().stop();
    const bool hidden = (kinds & kEdgeHidden) != 0;
    // All edge ranges are uploaded before the first draw (see
    // draw_part_faces), in one write batch of the stores.
    ogl2_shared_buffers_batch_begin();
    ps.each_part([&](int p) {
        if (!ogl2_element_built_edge_buffer(ps.doc, p, hidden ? 1 : 0))
            QueuedDrawing::get().building();
        ogl2_element_edge_buffer(ps.doc, p, hidden ? 1 : 0);
    });
    if (ogl2_shared_buffers_batch_end() != 0) {
        ps.each_part([&](int p) {
            if (EdgeVertexBuffer* eb = ogl2_element_edge_buffer(ps.doc, p, hidden ? 1 : 0))
                ogl2_edge_buffer_free(eb);
        });
    }
    glEnable(GL_DEPTH_TEST);
    if (hidden) {
        glDepthFunc(GL_GREATER);
        glDepthMask(GL_FALSE);
    }
    const bool program_path = ps.doc->settings.line_program == kLinePathProgram;
    GlslProgram program{};
    if (program_path && ogl2_line_program(&program) == 0) {
        double eye[4];
        ogl2_camera_eye_homogeneous(ps.view, eye);
        GlslProgram plain{};
        const bool with_plain =
            plain_lines_suffice(*ps.doc) && ogl2_plain_line_program(&plain) == 0;
        // Both programs keep their uniforms: each is set up once.
        if (with_plain) ogl2_line_program_begin(&plain, ps.args->model_to_mm);
        ogl2_line_program_begin(&program, ps.args->model_to_mm);
        program_edges(ps, &program, with_plain ? &plain : nullptr, eye, hidden, kinds);
        glDisableClientState(GL_VERTEX_ARRAY);
        ogl2_line_program_textures_end();
        ogl2_linetype_units_unbind();
        ogl2_program_end(&program);
    } else {
        fixed_edges(ps, hidden, kinds);
    }
    glDepthMask(GL_TRUE);
    glDepthFunc(GL_LESS);
    glDisable(GL_DEPTH_TEST);
}

// ---- points ----------------------------------------------------------------------------

void points_pass(const Pass& ps, int kinds) {
    glDepthFunc(GL_LEQUAL);
    glEnable(GL_DEPTH_TEST);
    glStencilMask(24);
    glStencilFunc(GL_ALWAYS, 24, ~0u);
    glStencilOp(GL_KEEP, GL_KEEP, GL_REPLACE);
    glEnable(GL_STENCIL_TEST);
    ps.each_part([&](int p) { ogl2_element_point_buffer(ps.doc, p); });
    ogl2_pen_texture_on();
    ogl2_point_sprites_on(9.0f);
    ps.each_part([&](int p) {
        const GpuVertexBuffer* b = ogl2_element_point_buffer(ps.doc, p);
        if (b) ogl2_draw_point_buffer(b, kinds);
    });
    const int groups = doc_group_count(ps.doc, -1);
    for (int g = 1; g <= groups; ++g) {
        if (!doc_group_any_member_on_visible_layer(ps.doc, g, ps.row, ps.col)) continue;
        const GpuVertexBuffer* b = ogl2_group_cache_fetch(ps.doc, g);
        if (b) ogl2_draw_point_buffer(b, kinds);
    }
    ogl2_point_sprites_off();
    ogl2_linetype_texture_off();
    stencil_off();
    glDisable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
}

// ---- grid in the view plane ---------------------------------------------------------

void view_plane_grid(const Pass& ps) {
    GlslProgram raster{};
    if (ps.view_plane_seen() && ogl2_raster_program(&raster) == 0) {
        load_overlay_copy(ps.view);
        ogl2_program_begin(&raster, nullptr);
        const float transparent[4] = {0, 0, 0, 0};
        float line[4];
        grid_line_colour(line);
        raster_uniforms(raster, *ps.doc, transparent, transparent, line);
        blend_plane();
        draw_plane(ps.frame->working_plane, ps.frame->working_facing, ps.depth_span(), &raster);
        ogl2_program_end(&raster);
        glDisable(GL_BLEND);
    }
    load_view(ps.view);
}

// ---- 2D drawing and overlays ---------------------------------------------------------

void drawing_2d(const Pass& ps) {
    GlDrawSink screen;
    sink_gl_init(&screen, ps.args, ps.canvas, ps.rect, ps.view);
    DrawSink* sink = &screen.base;
    const int single = ps.args->single_part;
    int single_items[2] = {0, single};
    const IntList single_list{1, 1, single_items};
    annot_draw_dimensions(ps.doc, sink, ps.camera, single != 0 ? &single_list : nullptr, ps.view, 0,
                          0);
    annot_draw_section_markers(ps.doc, sink, ps.camera, ps.args->overlay_mode, single, ps.view, 0,
                               0);
    if (single == 0) {
        annot_draw_symbols(ps.doc, sink, ps.camera, 0, 0);
        annot_draw_texts(ps.doc, sink, ps.camera, 0, 0);
        annot_draw_text_points(ps.doc, sink, ps.camera, 0, 0);
        // The labels tell the milling symbols their size.
        double size = 5.5;
        annot_draw_flat_part_labels(ps.doc, sink, ps.view, ps.camera, &ps.doc->settings.flat_text,
                                    0, 0, 0, 0, &size);
        if (annot_edge_attributes_shown(ps.doc, ps.camera->type, 0)) {
            annot_draw_edge_symbols(ps.doc, sink, ps.camera, ps.view, &ps.doc->settings.flat_text,
                                    0, 0, 0, 0);
            annot_draw_milling_symbols(ps.doc, sink, ps.camera->type, ps.view, size, 0, 0, 0);
        }
    }
    sink_gl_free(&screen);
}

void overlays(const Pass& ps, GlTextParams* text) {
    OverlayCall c{ps.doc, ps.camera, ps.view, ps.args, ps.canvas, text, ps.rect, ps.frame};
    const bool ucs_off = input_ucs_enabled(ps.doc, -1) == 0;
    const bool objects = ps.objects();
    ogl2_batch_switch(ps.rect->height);
    view_overlay_auxiliary_lines(c);
    view_overlay_curves(c);
    if (objects) view_overlay_temp_points(c);
    view_overlay_temp_lines(c);
    view_overlay_pending_points(c);
    if (ucs_off) {
        view_overlay_section_edit(c);
        view_overlay_sections(c);
    }
    view_overlay_markers(c);
    view_overlay_polyline_buffer(c);
    view_overlay_symbol_table(c);
    if (objects) view_overlay_point_numbers(c);
    if (objects && ps.has(kRenderEdges)) view_overlay_edge_numbers(c);
    if (objects && ps.has(kRenderShaded | kRenderEdges)) {
        view_overlay_face_numbers(c);
        view_overlay_part_numbers(c);
        view_overlay_group_numbers(c);
        view_overlay_part_names(c);
        view_overlay_position_numbers(c);
    }
    if (objects && ps.has(kRenderRefPoints)) view_overlay_part_point_numbers(c);
    if (objects) view_overlay_edge_end_numbers(c);
    view_overlay_group_boxes(c);
    view_overlay_curve_point_numbers(c);
    if (ucs_off) {
        view_overlay_camera(c);
        view_overlay_view_frame_corners(c);
    }
    view_overlay_light_sources(c);
    if (ps.camera->type == kCameraPerspective) view_overlay_image_pane_border(c);
    view_overlay_caption(c);
    if (ps.has(kRenderAllAxes | kRenderSmallAxes)) {
        view_overlay_small_axes(c);
        view_overlay_axes(c);
    }
    view_overlay_two_point_handle(c);
    view_overlay_cross_lines(c);
}

}  // namespace

// ---- public --------------------------------------------------------------------------

int ogl2_draw_edge_buffer_fixed(double model_to_mm, const EdgeVertexBuffer* buffer, int kinds) {
    if (!buffer_has_requested(buffer, kinds)) return 1;
    ogl2_pen_texture_on();
    ogl2_linetype_texture_begin();
    glPushMatrix();
    multiply_matrix(buffer->apply_matrix, buffer->matrix);
    glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);
    const GLvoid* base = buffer_base(buffer->buffer);
    fixed_edge_arrays(true);
    fixed_edge_pointers(base, edge_arrays(buffer->buffer, kEdgeFixedVertexBytes, kFixedWidths));
    EdgeStencil stencil;
    for (int i = 0; i < buffer->run_count; ++i) {
        const EdgeDrawRun& run = buffer->runs[i];
        if (!ogl2_edge_run_requested(run.flags, kinds)) continue;
        const float width = ogl2_pen_line_width(run.value1, float(run.value2));
        ogl2_linetype_texture_select(run.value3, model_to_mm, width);
        if (run.flags & kEdgeOutline) {
            stencil.outline();
            glEnableClientState(GL_EDGE_FLAG_ARRAY);
            glDrawArrays(GL_TRIANGLES, run.first, run.count);
            glDisableClientState(GL_EDGE_FLAG_ARRAY);
        } else {
            if (stencil.mode != StencilMode::Line) stencil.line();
            glDrawArrays(GL_LINES, run.first, run.count);
        }
    }
    stencil.end();
    fixed_edge_arrays(false);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    glPopMatrix();
    glLineWidth(1);
    ogl2_linetype_texture_end();
    ogl2_linetype_texture_off();
    return 0;
}

void ogl2_line_program_begin(const GlslProgram* program, double model_to_mm) {
    ogl2_program_begin(program, nullptr);
    ogl2_line_program_bind_pens(program);
    ogl2_line_program_bind_linetypes(program, model_to_mm);
    GLint viewport[4] = {0, 0, 1, 1};
    glGetIntegerv(GL_VIEWPORT, viewport);
    if (program->ViewportSizePx >= 0)
        glUniform2fARB(program->ViewportSizePx, float(viewport[2]), float(viewport[3]));
    glEnableClientState(GL_VERTEX_ARRAY);
}

int ogl2_draw_edge_buffer_program(const GlslProgram* program, const double* eye,
                                  const EdgeVertexBuffer* buffer, int kinds) {
    return draw_edge_buffer_runs(program, nullptr, eye, buffer, kinds, nullptr);
}

void ogl2_point_sprites_on(float point_size) {
    glPointSize(point_size);
    if (!(GLEW_ARB_point_sprite && GLEW_ARB_multitexture)) return;
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, ogl2_point_sprite_texture());
    glEnable(GL_TEXTURE_2D);
    glEnable(GL_POINT_SPRITE_ARB);
    glTexEnvi(GL_POINT_SPRITE_ARB, GL_COORD_REPLACE_ARB, GL_TRUE);
    if (GLEW_VERSION_2_0)
        glPointParameteri(GL_POINT_SPRITE_COORD_ORIGIN, ogl2_point_sprite_origin());
    // The sprite's round alpha cuts the square point.
    ogl2_texture_alpha_cut_begin();
    glActiveTexture(GL_TEXTURE0);
}

void ogl2_point_sprites_off() {
    glPointSize(1);
    if (!(GLEW_ARB_point_sprite && GLEW_ARB_multitexture)) return;
    glActiveTexture(GL_TEXTURE1);
    glTexEnvi(GL_POINT_SPRITE_ARB, GL_COORD_REPLACE_ARB, GL_FALSE);
    glDisable(GL_POINT_SPRITE_ARB);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    glDisable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, 0);
    glDisable(GL_SAMPLE_ALPHA_TO_COVERAGE);
    glDisable(GL_SAMPLE_ALPHA_TO_ONE);
    glDisable(GL_ALPHA_TEST);
    glActiveTexture(GL_TEXTURE0);
}

void ogl2_draw_point_buffer(const GpuVertexBuffer* buffer, int kinds) {
    if (!buffer->valid) return;
    const int counts[3] = {buffer->count1, buffer->count2, buffer->count3};
    if (counts[0] + counts[1] + counts[2] <= 0) return;
    glPushMatrix();
    multiply_matrix(buffer->apply_matrix, buffer->matrix);
    const GLvoid* base = buffer_base(buffer->buffer);
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    glVertexPointer(3, GL_FLOAT, 16, base);
    glTexCoordPointer(1, GL_FLOAT, 16, offset(base, 12));
    int first = 0;
    for (int k = 0; k < 3; ++k) {
        if ((kinds & (1 << k)) && counts[k] > 0) glDrawArrays(GL_POINTS, first, counts[k]);
        first += counts[k];
    }
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    glDisableClientState(GL_VERTEX_ARRAY);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glPopMatrix();
}

void ogl2_hidden_edge_widths_threaded_from(int parts) {
    g_widths_parallel_parts = parts > 0 ? static_cast<std::size_t>(parts) : kWidthsParallelParts;
}

void ogl2_plain_pen_lines(int on) {
    g_plain_lines = on != 0;
}

void ogl2_shadow_scissor(int on) {
    g_shadow_scissor = on != 0;
}

void ogl2_draw_call_vertices(int vertices) {
    g_call_vertices = vertices > 0 ? GLsizei(vertices) / 6 * 6 : kCallVertices;
    if (g_call_vertices <= 0) g_call_vertices = 6;
}

int ogl2_render_passes(Document* doc, RenderPassArgs* args, GlCanvas* canvas, ViewCamera* camera,
                       const ViewPaneRect* rect, ViewTransform* view, ViewPaneFrame* frame,
                       PaneAxisLines* axes, int viewport_row, int viewport_col) {
    const Pass ps{doc, args, canvas, camera, rect, view, frame, axes, viewport_row, viewport_col};
    const bool objects = ps.objects();
    // Until the shadow pass has drawn, where its bit lies is not known.
    g_shadow_pixels = ShadowPixels{};
    const bool shaded = ps.has(kRenderShaded);
    const bool solid = ps.has(kRenderSolid);
    const bool marks = ps.has(kRenderHighlight | kRenderEdges | kRenderPoints | kRenderRefPoints);
    glMatrixMode(GL_MODELVIEW);

    // 1, 2: the axis cross of this pane. (The overlays' text parameters
    // come with the GL texts; until then the overlays get none.)
    GlTextParams* text = nullptr;
    if (ps.all_axes()) ogl2_axis_cross_build(*doc, &axes->cross, view, frame);

    // The visible edges' buffers are built while the faces are drawn.
    if (objects) EdgesAhead::get().start(&ps);

    // 3: stencils of the shadow and of the ground plane.
    if (objects && ps.has(kRenderShadowPlane) && ps.ground_seen()) shadow_stencil(ps);
    if (ps.ground_wanted() && ps.ground_seen()) ground_stencil(ps);

    // 4: without shaded faces (or with solid ones) the far parts come first.
    if (!shaded || solid) {
        axes_group(ps, 1);
        ground_beyond(ps);
        axes_group(ps, 2);
    }

    // 5: shaded faces.
    if (objects && shaded) {
        shaded_faces(ps);
        if (!solid) {
            axes_group(ps, 1);
            ground_beyond(ps);
            axes_group(ps, 2);
        }
        if (!solid || marks) {
            if (ps.ground_wanted() && ps.ground_seen()) ground_clear_hidden(ps);
            glEnable(GL_SCISSOR_TEST);
            glClear(GL_DEPTH_BUFFER_BIT);
            glDisable(GL_SCISSOR_TEST);
        }
    }

    // 6: the solid depth pass.
    if (objects && solid && marks) solid_depth(ps);

    // 7, 8: the grid in the view plane; the pane's own axes.
    if (ps.view_grid()) view_plane_grid(ps);
    if (ps.pane_axes()) {
        OverlayCall c{doc, camera, view, args, canvas, text, rect, frame};
        view_overlay_axis_lines(c);
    }

    // 9: hidden edges.
    const int edge_bit = ps.has(kRenderEdges) ? kEdgeOrdinary : 0;
    if (objects && solid && ps.has(kRenderHiddenEdges))
        edges_pass(ps, kEdgeHidden | kEdgeNoFaces | kEdgeHighlighted | edge_bit);

    // 10: hatching.
    if (objects && ps.has(kRenderEdges) && ps.has(kRenderHatching))
        ogl2_hatching_pass(doc, args, camera, view, viewport_row, viewport_col);

    // 11: visible edges; without the edges bit only free-standing and highlighted ones.
    if (objects) edges_pass(ps, kEdgeNoFaces | kEdgeHighlighted | edge_bit);

    // 12: highlight segments.
    const bool line_program = doc->settings.line_program == kLinePathProgram;
    for (const int kinds : {kEdgeHidden | kEdgeNoFaces, kEdgeNoFaces}) {
        if (!ogl2_highlight_switch(-1)) break;
        if (line_program)
            ogl2_highlight_draw_shaded(view, args->model_to_mm, kinds);
        else
            ogl2_highlight_draw(args->model_to_mm, kinds);
    }

    // 13: points.
    if (objects && ps.has(kRenderHighlight | kRenderPoints | kRenderRefPoints)) {
        const int kinds = kPointHighlighted | (ps.has(kRenderPoints) ? kPointFree : 0) |
                          (ps.has(kRenderRefPoints) ? kPointReference : 0);
        points_pass(ps, kinds);
    }

    // 14..18: the axes inside the depth range, the ground plane and the near parts.
    axes_six(ps);
    ground_within(ps);
    axes_group(ps, 3);
    ground_in_front(ps);
    axes_group(ps, 4);

    // 19: the 2D drawing of the pane's plane.
    if (input_ucs_enabled(doc, -1) == 0) drawing_2d(ps);

    // 20, 21: overlays in interactive windows.
    if (args->overlay_mode == kOverlayWindow) overlays(ps, text);

    EdgesAhead::get().stop();
    QueuedDrawing::get().end_frame();
    load_view(view);
    return 0;
}
