// The highlight segments and their two buffers (see highlights.h).
#include "platform/gl_headers.h"

#include "ogl2/highlights.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#include "foundation/degree_math.h"
#include "foundation/vec_matrix.h"
#include "model/document.h"
#include "ogl2/geometry_upload.h"
#include "ogl2/glsl_programs.h"
#include "ogl2/gpu_cache.h"
#include "ogl2/linetype_textures.h"
#include "ogl2/pen_textures.h"
#include "ogl2/render_passes.h"
#include "ogl2/view_transform.h"

namespace {

// The list: entries 1..count of capacity + 1 (entry 0 unused).
struct HighlightList {
    // Slots 1..count hold segments; after growth the vector has capacity + 1 elements, so slot 0
    // is never read or written.
    std::vector<HighlightSegment> entries;
    int count = 0;
    int capacity = 0;
};

// One list, shared by add, get, rebuild and clear; both buffers are built from it as a whole.
HighlightList g_list;
EdgeVertexBuffer g_visible{};
EdgeVertexBuffer g_hidden{};
// Set to 1 by add_circle and to 0 by clear; ogl2_highlight_switch reads or overwrites it.
int g_switch = 0;

// Grows when fewer than ten free entries remain: to 63, then to twice the
// capacity plus one, the new entries zeroed.
bool reserve_one() {
    // Example: capacity 63 and count 54 leave 9 free, so the capacity becomes 127 and the vector
    // 128 elements. The first call goes from 0 to 63.
    if (g_list.capacity - g_list.count >= 10) return true;
    const int capacity = g_list.capacity == 0 ? 63 : 2 * g_list.capacity + 1;
    try {
        g_list.entries.resize(static_cast<size_t>(capacity) + 1, HighlightSegment{});
    } catch (const std::bad_alloc&) {
        // The capacity stays as it was, so add returns -1 and leaves count unchanged.
        return false;
    }
    g_list.capacity = capacity;
    return true;
}

EdgeVertexRecord end_record(const HighlightSegment& s, const double* p, float length, int hidden) {
    EdgeVertexRecord r{};
    r.flags = kEdgeNoFaces;
    r.x = static_cast<float>(p[0]);
    r.y = static_cast<float>(p[1]);
    r.z = static_cast<float>(p[2]);
    r.display_pen = s.pen;
    r.own_pen = s.width_pen;
    // Hidden records always carry wider 0, whatever the segment asks.
    r.wider = hidden ? 0 : s.wider;
    r.linetype = s.linetype;
    // The running length lets the linetype pattern carry on from one segment to the next.
    r.running_length = length;
    return r;
}

bool has_vertices(const EdgeVertexBuffer& b) {
    // A freed buffer has both counts at 0, so it fails here.
    return b.run_count > 0 && b.buffer.size > 0;
}

// The depth state of a pass; the hidden pass shows only what lies behind.
void depth_begin(bool hidden) {
    glEnable(GL_DEPTH_TEST);
    if (hidden) {
        // Only fragments behind stored depth pass, and depth writes are off, so the hidden pass
        // leaves the depth buffer as it found it.
        glDepthFunc(GL_GREATER);
        glDepthMask(GL_FALSE);
    }
}

void depth_end() {
    // Ends in the same state whichever pass ran: writes on, GL_LESS, test off.
    glDepthMask(GL_TRUE);
    glDepthFunc(GL_LESS);
    glDisable(GL_DEPTH_TEST);
}

}  // namespace

int ogl2_highlight_add(const HighlightSegment* segment) {
    // Reserving first guarantees slot count + 1 exists before count is raised.
    if (!reserve_one()) return -1;
    ++g_list.count;
    std::memcpy(&g_list.entries[static_cast<size_t>(g_list.count)], segment,
                sizeof(HighlightSegment));
    return g_list.count;
}

int ogl2_highlight_add_circle(Document* doc, const Point3* centre, const Point3* normal,
                              double radius, const HighlightSegment* segment_template, int n) {
    // u and v: unit axes of the circle's plane.
    double ax = normal->x, ay = normal->y, az = normal->z;
    double ux = ax, uy = ay, uz = az;  // parallel to the normal: replaced
    double vx = 0, vy = 0, vz = 0;
    vec_orthonormal_basis(&ax, &ay, &az, &ux, &uy, &uz, &vx, &vy, &vz);
    // Segment k spans (k-1)/n to k/n of 360 degrees; n = 4 gives 0-90, 90-180, 180-270 and
    // 270-360, so the last ends where the first began.
    const double count = n;
    auto at = [&](double angle, double* out) {
        const double c = math_cos_deg(angle), s = math_sin_deg(angle);
        out[0] = centre->x + radius * (c * ux + s * vx);
        out[1] = centre->y + radius * (c * uy + s * vy);
        out[2] = centre->z + radius * (c * uz + s * vz);
    };
    for (int k = 1; k <= n; ++k) {
        HighlightSegment s = *segment_template;
        at((k - 1) / count * 360.0, s.start);
        at(k / count * 360.0, s.end);
        // Segments added before a failure stay in the list.
        if (ogl2_highlight_add(&s) < 0) break;
    }
    // Both buffers are rebuilt from the whole list, older segments included; this first result is
    // dropped, and the switch goes on even after a failed add.
    ogl2_highlight_rebuild(doc, &g_visible, 0);
    const int rc = ogl2_highlight_rebuild(doc, &g_hidden, 1);
    g_switch = 1;
    return rc;
}

void ogl2_highlight_clear() {
    g_switch = 0;
    // Swapping with an empty vector releases the storage, which clear() would keep.
    std::vector<HighlightSegment>().swap(g_list.entries);
    g_list.count = 0;
    g_list.capacity = 0;
    ogl2_edge_buffer_free(&g_visible);
    ogl2_edge_buffer_free(&g_hidden);
}

int ogl2_highlight_count() {
    return g_list.count;
}

void ogl2_highlight_get(HighlightSegment* out, int i) {
    // Out of range leaves out untouched.
    if (i < 1 || i > g_list.count) return;
    std::memcpy(out, &g_list.entries[static_cast<size_t>(i)], sizeof(HighlightSegment));
}

int ogl2_highlight_switch(int value) {
    if (value >= 0) g_switch = value;
    return g_switch;
}

EdgeVertexBuffer* ogl2_highlight_visible_buffer() {
    return &g_visible;
}

EdgeVertexBuffer* ogl2_highlight_hidden_buffer() {
    return &g_hidden;
}

int ogl2_highlight_rebuild(Document* doc, EdgeVertexBuffer* buffer, int hidden) {
    // Freeing first leaves the buffer empty when the list is empty or malloc fails.
    ogl2_edge_buffer_free(buffer);
    const int n = g_list.count;
    if (n == 0) return 0;
    auto* records = static_cast<EdgeVertexRecord*>(
        std::malloc(2 * static_cast<size_t>(n) * sizeof(EdgeVertexRecord)));
    if (!records) return -1;
    // Two records per segment: segment 3 fills records 4 and 5.
    for (int i = 1; i <= n; ++i) {
        const HighlightSegment& s = g_list.entries[static_cast<size_t>(i)];
        const double dx = s.end[0] - s.start[0], dy = s.end[1] - s.start[1],
                     dz = s.end[2] - s.start[2];
        // Example: start_length 2 and a segment from (0,0,0) to (3,4,0) give 2 + 5 = 7.
        const auto end_length =
            static_cast<float>(s.start_length + std::sqrt(dx * dx + dy * dy + dz * dz));
        records[2 * (i - 1)] = end_record(s, s.start, s.start_length, hidden);
        records[2 * (i - 1) + 1] = end_record(s, s.end, end_length, hidden);
    }
    const int rc = doc->settings.line_program == kLinePathProgram
                       ? ogl2_edge_buffer_shader_layout(doc, buffer, 2 * n, records)
                       : ogl2_edge_buffer_fixed_layout(buffer, 2 * n, records);
    // The records are freed once the layout call has returned, on success or failure.
    std::free(records);
    return rc;
}

void ogl2_highlight_draw(double scale, int kinds) {
    const bool hidden = (kinds & kEdgeHidden) != 0;
    const EdgeVertexBuffer& b = hidden ? g_hidden : g_visible;
    // Returning before depth_begin keeps an empty buffer from touching GL state.
    if (!has_vertices(b)) return;
    depth_begin(hidden);
    ogl2_draw_edge_buffer_fixed(scale, &b, kinds);
    depth_end();
}

void ogl2_highlight_draw_shaded(ViewTransform* view, double scale, int kinds) {
    const bool hidden = (kinds & kEdgeHidden) != 0;
    const EdgeVertexBuffer& b = hidden ? g_hidden : g_visible;
    if (!has_vertices(b)) return;
    GlslProgram program{};
    // A program that cannot be had also returns before any depth state is set.
    if (ogl2_line_program(&program) != 0) return;
    depth_begin(hidden);
    double eye[4];
    ogl2_camera_eye_homogeneous(view, eye);
    ogl2_line_program_begin(&program, scale);
    ogl2_draw_edge_buffer_program(&program, eye, &b, kinds);
    // Teardown runs after the draw and before depth_end restores the depth state.
    glDisableClientState(GL_VERTEX_ARRAY);
    ogl2_line_program_textures_end();
    ogl2_linetype_units_unbind();
    ogl2_program_end(&program);
    depth_end();
}
