// Builders of the display caches (see geometry_upload.h).
#include "platform/gl_headers.h"

#include "ogl2/geometry_upload.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <new>
#include <numeric>
#include <vector>

#include "app/view_options.h"
#include "model/edge_chains.h"
#include "model/geometry_tables.h"
#include "model/groups.h"
#include "model/normals.h"
#include "model/part_table.h"
#include "model/pens.h"
#include "model/ref_points.h"
#include "ogl2/face_tessellation.h"
#include "ogl2/gl_buffers.h"
#include "ogl2/gl_features.h"
#include "ogl2/gpu_cache.h"
#include "ogl2/shared_buffers.h"
#include "ogl2/services_used.h"
#include "ogl2/texture_frame.h"

namespace {

constexpr int kUploadFlags = kBufferFreeData | kBufferUnbind;

// Slots of the Document's display pens the buffers draw with.
constexpr int kPenSecondState = 5;  // selected edges in the second state (25)
constexpr int kPenSelected = 7;     // selected edges and unmarked points (27)
constexpr int kPenMarked = 13;      // marked points (37)

// ---- the per-frame selection lookup ---------------------------------------------------

struct Range {
    int first;
    int count;
};

struct SelectionMaps {
    bool built = false;
    int part_count = 0;
    std::vector<int> part_flags;   // empty: no part selected
    std::vector<Range> ranges[4];  // by set kind; empty: the set is empty
};
SelectionMaps g_maps;

int entry_flag(int c) {
    return c > 0 ? 1 : 2;
}

// The flags of the part's elements first..last from the set of `kind`:
// null when the part has none of them selected (or memory fails: *failed).
int* element_flags(int kind, int part, int first, int last, bool* failed) {
    const std::vector<Range>& ranges = g_maps.ranges[kind];
    if (ranges.empty() || first < 1 || last < first) return nullptr;
    const Range r = ranges[static_cast<size_t>(part)];
    if (r.count <= 0) return nullptr;
    const SelectionSet set = pick_selection_set_of(kind);
    int* flags = static_cast<int*>(std::calloc(static_cast<size_t>(last - first + 1), sizeof(int)));
    if (flags == nullptr) {
        *failed = true;
        return nullptr;
    }
    for (int i = r.first; i < r.first + r.count && i <= set.count; ++i) {
        if (set.owners[i] != part) continue;
        const int c = set.items[i];
        const int a = c < 0 ? -c : c;
        if (a >= first && a <= last) flags[a - first] = entry_flag(c);
    }
    return flags;
}

int flag_at(const int* flags, int first, int count, int n) {
    if (flags == nullptr || n < first || n >= first + count) return 0;
    return flags[n - first];
}

bool finite3(double x, double y, double z) {
    return std::isfinite(x) && std::isfinite(y) && std::isfinite(z);
}

void put_point(PointVertex* v, double x, double y, double z, int pen) {
    *v = PointVertex{static_cast<float>(x), static_cast<float>(y), static_cast<float>(z),
                     static_cast<float>(pen)};
}

// One block of memory that every build writes its vertices into before they
// go to GL: a part's vertices are copied into a shared store at once, so the
// block is reused by the next part instead of being allocated (and zeroed)
// for each. Builds never nest.
unsigned char* scratch(std::size_t bytes, int which = 0) {
    struct Block {
        std::unique_ptr<unsigned char[]> bytes;
        std::size_t size = 0;
    };
    static Block blocks[2];
    Block& block = blocks[which];
    if (block.size < bytes) {
        // Not zeroed: every byte handed out is written before it is read.
        const std::size_t size = std::max(bytes, 2 * block.size);
        block.bytes.reset();
        block.size = 0;
        try {
            block.bytes = std::make_unique_for_overwrite<unsigned char[]>(size);
        } catch (const std::bad_alloc&) {
            return nullptr;
        }
        block.size = size;
    }
    return block.bytes.get();
}

// The built vertices into GL: a range of a shared store of the layout's kind
// when that works, else a buffer object of the record's own; without buffer
// objects (or after a GL error) they stay in client memory, in a copy the
// record owns, and are drawn from there. false when memory fails.
bool upload(SharedBufferKind kind, GlBufferObject* buffer, const void* data, int bytes,
            bool shared = true) {
    if (bytes <= 0) return true;  // nothing to draw needs no buffer
    if (shared && ogl2_shared_buffer_upload(kind, buffer, data, bytes) == 0) return true;
    void* own = std::malloc(static_cast<size_t>(bytes));
    if (own == nullptr) return false;
    std::memcpy(own, data, static_cast<size_t>(bytes));
    buffer->data = own;
    buffer->size = bytes;
    ogl2_buffer_upload(buffer, GL_STATIC_DRAW, kUploadFlags);
    return true;
}

// Sorts the records two at a time by `compare` on the first record of each pair.
template <class Compare>
bool sort_pairs(int count, EdgeVertexRecord* records, Compare compare) {
    const int pairs = count / 2;
    std::vector<int> order;
    std::vector<EdgeVertexRecord> copy;
    try {
        order.resize(static_cast<size_t>(pairs));
        copy.assign(records, records + count);
    } catch (const std::bad_alloc&) {
        return false;
    }
    std::iota(order.begin(), order.end(), 0);
    // Stable, so that equal edges keep the model's order (and the widest pen
    // of a run, the first of equals, does not depend on the sort).
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        return compare(&copy[static_cast<size_t>(2 * a)], &copy[static_cast<size_t>(2 * b)]) < 0;
    });
    for (int k = 0; k < pairs; ++k) {
        records[2 * k] = copy[static_cast<size_t>(2 * order[static_cast<size_t>(k)])];
        records[2 * k + 1] = copy[static_cast<size_t>(2 * order[static_cast<size_t>(k)] + 1)];
    }
    return true;
}

// The zeroed run array and the (scratch) vertex bytes of an edge layout;
// false (nothing left allocated) when memory fails. Every vertex byte is
// written by the layout.
bool allocate_edge_arrays(int run_count, int bytes, EdgeDrawRun** runs, unsigned char** data) {
    *runs = static_cast<EdgeDrawRun*>(
        std::calloc(static_cast<size_t>(std::max(run_count, 1)), sizeof(EdgeDrawRun)));
    *data = scratch(static_cast<size_t>(std::max(bytes, 1)));
    if (*runs != nullptr && *data != nullptr) return true;
    std::free(*runs);
    *runs = nullptr;
    *data = nullptr;
    return false;
}

// The planar arrays of an edge layout (`widths` bytes per vertex for each,
// in order) interleaved vertex by vertex into the second scratch block.
const unsigned char* interleave(const unsigned char* planar, int vertices,
                                std::initializer_list<int> widths) {
    int stride = 0;
    for (int w : widths) stride += w;
    unsigned char* out = scratch(static_cast<size_t>(stride) * static_cast<size_t>(vertices), 1);
    if (out == nullptr) return nullptr;
    const size_t n = static_cast<size_t>(vertices);
    size_t array_start = 0, field = 0;
    for (int w : widths) {
        const unsigned char* from = planar + array_start * n;
        for (size_t v = 0; v < n; ++v)
            std::memcpy(out + v * static_cast<size_t>(stride) + field, from + v * size_t(w),
                        size_t(w));
        array_start += size_t(w);
        field += size_t(w);
    }
    return out;
}

// The vertices of a part's edges go to a shared store interleaved (one
// vertex after the other, so that the edges of many parts are drawn with
// one call); other edge buffers, and every buffer that stays in client
// memory, keep the planar layout.
int finish_edge_buffer(SharedBufferKind kind, EdgeVertexBuffer* buffer, EdgeDrawRun* runs,
                       int run_count, int kinds, const unsigned char* data, int vertices,
                       int vertex_bytes, std::initializer_list<int> widths, bool shared) {
    const int bytes = vertices * vertex_bytes;
    bool placed = false;
    if (shared && ogl2_shared_buffers_in_use() && ogl2_buffer_entry_points_present()) {
        const unsigned char* mixed = interleave(data, vertices, widths);
        placed =
            mixed != nullptr && ogl2_shared_buffer_upload(kind, &buffer->buffer, mixed, bytes) == 0;
    }
    if (!placed && !upload(kind, &buffer->buffer, data, bytes, false)) {
        std::free(runs);
        return -1;
    }
    buffer->runs = runs;
    buffer->run_count = run_count;
    buffer->kinds = kinds;
    buffer->valid = 1;
    return 0;
}

int cmp(int a, int b) {
    return a < b ? -1 : (a > b ? 1 : 0);
}

}  // namespace

// ---- selection lookup -------------------------------------------------------------------

int ogl2_selection_maps_build(Document* doc) {
    if (ui2_view_selection_highlight(-1, 0) == 0) return 0;
    if (g_maps.built) return 1;
    const int parts = doc->parts.count;
    if (parts <= 0) return 0;
    try {
        g_maps = SelectionMaps{};
        g_maps.part_count = parts;
        const SelectionSet part_set = pick_selection_set_of(kSelectionParts);
        if (part_set.count > 0) {
            g_maps.part_flags.assign(static_cast<size_t>(parts) + 4, 0);
            for (int i = 1; i <= part_set.count; ++i) {
                const int c = part_set.items[i];
                const int a = c < 0 ? -c : c;
                if (a <= parts) g_maps.part_flags[static_cast<size_t>(a)] = entry_flag(c);
            }
        }
        for (int kind = kSelectionPoints; kind <= kSelectionFaces; ++kind) {
            const SelectionSet set = pick_selection_set_of(kind);
            if (set.count <= 0) continue;
            std::vector<Range>& ranges = g_maps.ranges[kind];
            ranges.assign(static_cast<size_t>(parts) + 4, Range{0, 0});
            int largest = 0;
            for (int i = 1; i <= set.count; ++i) {
                const int p = set.owners[i];
                if (p < 1 || p > parts) continue;
                Range& r = ranges[static_cast<size_t>(p)];
                if (p > largest) {
                    largest = p;
                    r = Range{i, 0};
                }
                ++r.count;
            }
        }
    } catch (const std::bad_alloc&) {
        g_maps = SelectionMaps{};
        return -1;
    }
    g_maps.built = true;
    return 2;
}

void ogl2_selection_maps_free() {
    g_maps = SelectionMaps{};
}

void ogl2_part_selection_flags_free(PartSelectionFlags* record) {
    std::free(record->face_flags);
    std::free(record->edge_flags);
    record->face_flags = record->edge_flags = nullptr;
}

void ogl2_part_point_flags_free(PartPointFlags* record) {
    std::free(record->point_flags);
    record->point_flags = nullptr;
}

int ogl2_part_edge_face_flags(Document* doc, int part, PartSelectionFlags* record) {
    *record = PartSelectionFlags{};
    record->first_face = doc_part_first_face(*doc, part);
    record->face_count = std::max(0, doc_part_last_face(*doc, part) - record->first_face + 1);
    record->first_edge = doc_part_first_edge(*doc, part);
    record->edge_count = std::max(0, doc_part_last_edge(*doc, part) - record->first_edge + 1);
    const int rc = ogl2_selection_maps_build(doc);
    if (rc < 0) return -1;
    if (rc == 0 || part < 1 || part > g_maps.part_count) return 0;
    if (!g_maps.part_flags.empty())
        record->part_flag = g_maps.part_flags[static_cast<size_t>(part)];
    bool failed = false;
    record->face_flags = element_flags(kSelectionFaces, part, record->first_face,
                                       record->first_face + record->face_count - 1, &failed);
    record->edge_flags = element_flags(kSelectionEdges, part, record->first_edge,
                                       record->first_edge + record->edge_count - 1, &failed);
    if (failed) {
        ogl2_part_selection_flags_free(record);
        return -1;
    }
    return 0;
}

int ogl2_part_point_flags(Document* doc, int part, PartPointFlags* record) {
    *record = PartPointFlags{};
    record->first_point = doc_part_first_point(*doc, part);
    record->point_count = std::max(0, doc_part_last_point(*doc, part) - record->first_point + 1);
    const int rc = ogl2_selection_maps_build(doc);
    if (rc < 0) return -1;
    if (rc == 0 || part < 1 || part > g_maps.part_count) return 0;
    bool failed = false;
    record->point_flags = element_flags(kSelectionPoints, part, record->first_point,
                                        record->first_point + record->point_count - 1, &failed);
    return failed ? -1 : 0;
}

int ogl2_edge_selection_flags(Document* doc, int /*part*/, int edge,
                              const PartSelectionFlags* record) {
    int flags = record->part_flag |
                flag_at(record->edge_flags, record->first_edge, record->edge_count, edge);
    int f1 = 0, f2 = 0;
    doc_edge_faces(*doc, 0, edge, &f1, &f2);
    for (int f : {f1, f2}) {
        if (f != 0) flags |= flag_at(record->face_flags, record->first_face, record->face_count, f);
    }
    return flags;
}

int ogl2_point_selection_flag(int point, const PartPointFlags* record) {
    return flag_at(record->point_flags, record->first_point, record->point_count, point);
}

// ---- points -----------------------------------------------------------------------------

int ogl2_build_point_buffer(Document* doc, int part, GpuVertexBuffer* buffer) {
    PartPointFlags flags{};
    if (ogl2_part_point_flags(doc, part, &flags) < 0) return -1;
    ogl2_point_buffer_free(buffer);
    const int first = flags.first_point;
    const int last = first + flags.point_count - 1;
    const int refs = std::max(0, doc_part_ref_point_count(*doc, part));
    const int total = flags.point_count + refs;
    auto* v = reinterpret_cast<PointVertex*>(
        scratch(static_cast<size_t>(std::max(total, 1)) * sizeof(PointVertex)));
    if (v == nullptr) {
        ogl2_part_point_flags_free(&flags);
        return -1;
    }
    int n = 0;
    for (int p = first; p <= last; ++p) {
        if (ogl2_point_selection_flag(p, &flags) != 0) continue;
        double x = 0, y = 0, z = 0;
        doc_point(*doc, 0, p, &x, &y, &z);
        if (!finite3(x, y, z)) continue;
        put_point(&v[n++], x, y, z, doc->display_pen[kPenSelected]);
    }
    buffer->count1 = n;
    for (int i = 1; i <= refs; ++i) {
        double x = 0, y = 0, z = 0;
        doc_part_ref_point(*doc, part, i, &x, &y, &z);
        put_point(&v[n++], x, y, z, doc_pen_cycle(i));
    }
    buffer->count2 = refs;
    const int before_marked = n;
    for (int p = first; p <= last; ++p) {
        if (ogl2_point_selection_flag(p, &flags) == 0) continue;
        double x = 0, y = 0, z = 0;
        doc_point(*doc, 0, p, &x, &y, &z);
        put_point(&v[n++], x, y, z, doc->display_pen[kPenMarked]);
    }
    buffer->count3 = n - before_marked;
    ogl2_part_point_flags_free(&flags);
    // Points left out leave room at the end; it is uploaded too, as zeros.
    std::fill(v + n, v + total, PointVertex{});
    if (!upload(SharedBufferKind::Points, &buffer->buffer, v,
                total * static_cast<int>(sizeof(PointVertex)))) {
        ogl2_point_buffer_forget(buffer);
        return -1;
    }
    buffer->valid = 1;
    return 0;
}

int ogl2_build_group_buffer(Document* doc, int group, GpuVertexBuffer* buffer) {
    ogl2_point_buffer_free(buffer);
    const int n = std::max(0, doc_group_ref_point_count(doc, group, -1));
    auto* v = reinterpret_cast<PointVertex*>(
        scratch(static_cast<size_t>(std::max(n, 1)) * sizeof(PointVertex)));
    if (v == nullptr) return -1;
    for (int i = 1; i <= n; ++i) {
        double x = 0, y = 0, z = 0;
        doc_group_ref_point(*doc, group, i, &x, &y, &z);
        put_point(&v[i - 1], x, y, z, doc_pen_cycle(i));
    }
    if (!upload(SharedBufferKind::Points, &buffer->buffer, v,
                n * static_cast<int>(sizeof(PointVertex))))
        return -1;
    buffer->count2 = n;
    buffer->valid = 1;
    return 0;
}

// ---- edges ------------------------------------------------------------------------------

void ogl2_edge_display_attributes(Document* doc, int /*part*/, int edge, int hidden,
                                  const PartSelectionFlags* flags, int* highlighted,
                                  int* draw_class, int* display_pen, int* linetype, int* own_pen,
                                  int* wider) {
    int cls = doc_edge_draw_class(*doc, 0, edge);
    if (cls == 1 && !ogl2_gl_features().gl_2_0) cls = 2;
    // The model answers the line type it draws with (a special pen number
    // when the edge-attribute display replaces it), the pen, the line type
    // before any replacement and whether one happened: the replacement is
    // the colour the edge is shown in.
    int shown = 1, pen = 1, lt = 1, replaced = 0;
    doc_edge_display_pen_linetype(*doc, 0, edge, &shown, &pen, &lt, &replaced);
    const int dp = replaced ? shown : pen;
    const int s = ogl2_edge_selection_flags(doc, 0, edge, flags);
    const AppSettings& settings = doc->settings;
    if (s != 0) {
        *highlighted = 1;
        if (pick_edge_visibility_filter(-1) > 1) cls = 2;
        *display_pen = doc->display_pen[(s & 2) ? kPenSecondState : kPenSelected];
        *wider = 1;
        *own_pen = hidden ? settings.UkpenSolid : pen;
        *linetype = hidden ? settings.UkLtSolid : 1;
    } else {
        *highlighted = 0;
        *wider = replaced;
        *display_pen = hidden ? settings.UkpenSolid : dp;
        *own_pen = hidden ? settings.UkpenSolid : pen;
        *linetype = hidden ? settings.UkLtSolid : lt;
    }
    *draw_class = cls;
}

int ogl2_build_edge_records(Document* doc, int part, int hidden, int* count,
                            EdgeVertexRecord** records) {
    *count = 0;
    *records = nullptr;
    PartSelectionFlags sel{};
    if (ogl2_part_edge_face_flags(doc, part, &sel) < 0) return -1;
    if (doc_part_has_no_edges(*doc, part) || sel.edge_count < 1) {
        ogl2_part_selection_flags_free(&sel);
        return -1;
    }
    auto* out = static_cast<EdgeVertexRecord*>(
        std::malloc(2 * static_cast<size_t>(sel.edge_count) * sizeof(EdgeVertexRecord)));
    if (out == nullptr) {
        ogl2_part_selection_flags_free(&sel);
        return -1;
    }
    bool lengths = false, normals = false;
    int n = 0;
    for (int edge = sel.first_edge; edge < sel.first_edge + sel.edge_count; ++edge) {
        int hl = 0, cls = 0, dp = 1, lt = 1, own = 1, wider = 0;
        ogl2_edge_display_attributes(doc, part, edge, hidden, &sel, &hl, &cls, &dp, &lt, &own,
                                     &wider);
        if (cls == 0) continue;
        int a = 0, b = 0, f1 = 0, f2 = 0;
        doc_edge_points(*doc, 0, edge, &a, &b);
        doc_edge_faces(*doc, 0, edge, &f1, &f2);
        double pa[3] = {}, pb[3] = {};
        doc_point(*doc, 0, a, &pa[0], &pa[1], &pa[2]);
        doc_point(*doc, 0, b, &pb[0], &pb[1], &pb[2]);
        double la = 0, lb = 0;
        if (lt > 1) {
            if (!lengths) lengths = doc_part_edge_lengths_ensure(doc, part) >= 0;
            if (lengths && doc_part_edge_length_entry(doc, part, edge, &la, &lb) < 0) la = lb = 0;
        }
        double na[3] = {}, nb[3] = {};
        if (cls == 1) {
            if (!normals) normals = doc_part_face_normals_build(doc, part) >= 0;
            if (normals) {
                doc_part_face_normal(doc, part, f1, &na[0], &na[1], &na[2]);
                doc_part_face_normal(doc, part, f2, &nb[0], &nb[1], &nb[2]);
            }
        }
        const int flags = (hl ? kEdgeHighlighted : 0) + (cls == 1 ? kEdgeOutline : 0) +
                          (f1 == 0 && f2 == 0 ? kEdgeNoFaces : 0);
        auto put = [&](const double* p, double length, const double* nrm) {
            out[n++] = EdgeVertexRecord{flags,
                                        static_cast<float>(p[0]),
                                        static_cast<float>(p[1]),
                                        static_cast<float>(p[2]),
                                        dp,
                                        own,
                                        wider,
                                        lt,
                                        static_cast<float>(length),
                                        static_cast<float>(nrm[0]),
                                        static_cast<float>(nrm[1]),
                                        static_cast<float>(nrm[2])};
        };
        put(pa, la, na);
        put(pb, lb, nb);
    }
    ogl2_part_selection_flags_free(&sel);
    *count = n;
    *records = out;
    return 0;
}

int ogl2_edge_record_compare(const EdgeVertexRecord* a, const EdgeVertexRecord* b) {
    if (int c = cmp(a->flags & kEdgeOutline, b->flags & kEdgeOutline)) return c;
    if (int c = cmp(a->linetype, b->linetype)) return c;
    if (int c = cmp(a->own_pen, b->own_pen)) return c;
    if (int c = cmp(a->wider, b->wider)) return c;
    if (int c = cmp(a->flags & kEdgeHighlighted, b->flags & kEdgeHighlighted)) return c;
    return cmp(a->flags & kEdgeNoFaces, b->flags & kEdgeNoFaces);
}

int ogl2_edge_record_compare_shader(const EdgeVertexRecord* a, const EdgeVertexRecord* b) {
    if (int c = cmp(a->flags & kEdgeHighlighted, b->flags & kEdgeHighlighted)) return c;
    return cmp(a->flags & kEdgeNoFaces, b->flags & kEdgeNoFaces);
}

namespace {

int fixed_layout(EdgeVertexBuffer* buffer, int count, EdgeVertexRecord* records, bool shared) {
    if (!sort_pairs(count, records, ogl2_edge_record_compare)) return -1;
    int run_count = 0, vertices = 0;
    for (int k = 0; k < count; ++k) {
        if (k == 0 || ogl2_edge_record_compare(&records[k], &records[k - 1]) != 0) ++run_count;
        vertices += (records[k].flags & kEdgeOutline) ? 3 : 1;
    }
    EdgeDrawRun* runs = nullptr;
    unsigned char* data = nullptr;
    if (!allocate_edge_arrays(run_count, vertices * kEdgeFixedVertexBytes, &runs, &data)) return -1;
    const size_t nv = static_cast<size_t>(vertices);
    auto* positions = reinterpret_cast<float*>(data);
    auto* pens = reinterpret_cast<float*>(data + 12 * nv);
    auto* lengths = reinterpret_cast<float*>(data + 16 * nv);
    unsigned char* edge_flags = data + 20 * nv;
    int v = 0, r = -1, kinds = 0;
    auto put_vertex = [&](float x, float y, float z, int pen, float length, bool starts) {
        positions[3 * v] = x;
        positions[3 * v + 1] = y;
        positions[3 * v + 2] = z;
        pens[v] = static_cast<float>(pen);
        lengths[v] = length;
        edge_flags[4 * v] = starts ? 255 : 0;
        edge_flags[4 * v + 1] = edge_flags[4 * v + 2] = edge_flags[4 * v + 3] = 0;
        ++v;
        ++runs[r].count;
    };
    for (int k = 0; k < count; ++k) {
        const EdgeVertexRecord& rec = records[k];
        if (k == 0 || ogl2_edge_record_compare(&rec, &records[k - 1]) != 0) {
            ++r;
            int flags = rec.flags;
            if ((flags & (kEdgeOrdinary | kEdgeNoFaces | kEdgeHighlighted)) == 0)
                flags |= kEdgeOrdinary;
            runs[r] = EdgeDrawRun{flags, rec.own_pen, rec.wider, rec.linetype, v, 0};
            kinds |= flags & 7;
        }
        put_vertex(rec.x, rec.y, rec.z, rec.display_pen, rec.running_length, true);
        if (rec.flags & kEdgeOutline) {
            // The edge's other end and a third point that make a triangle
            // facing the way the face of this end faces.
            const bool start = (k % 2) == 0;
            const EdgeVertexRecord& other = records[start ? k + 1 : k - 1];
            put_vertex(other.x, other.y, other.z, other.display_pen, other.running_length, false);
            const double d[3] = {other.x - rec.x, other.y - rec.y, other.z - rec.z};
            const double c[3] = {rec.ny * d[2] - rec.nz * d[1], rec.nz * d[0] - rec.nx * d[2],
                                 rec.nx * d[1] - rec.ny * d[0]};
            const double sign = start ? 1.0 : -1.0;
            put_vertex(static_cast<float>(rec.x + sign * c[0]),
                       static_cast<float>(rec.y + sign * c[1]),
                       static_cast<float>(rec.z + sign * c[2]), rec.display_pen, 0.0f, false);
        }
    }
    return finish_edge_buffer(SharedBufferKind::FixedEdges, buffer, runs, run_count, kinds, data,
                              vertices, kEdgeFixedVertexBytes, {12, 4, 4, 4}, shared);
}

int shader_layout(Document* doc, EdgeVertexBuffer* buffer, int count, EdgeVertexRecord* records,
                  bool shared) {
    if (!sort_pairs(count, records, ogl2_edge_record_compare_shader)) return -1;
    int run_count = 0;
    for (int k = 0; k < count; ++k) {
        if (k == 0 || ogl2_edge_record_compare_shader(&records[k], &records[k - 1]) != 0)
            ++run_count;
    }
    EdgeDrawRun* runs = nullptr;
    unsigned char* data = nullptr;
    if (!allocate_edge_arrays(run_count, count * kEdgeShaderVertexBytes, &runs, &data)) return -1;
    const size_t n = static_cast<size_t>(count);
    auto* positions = reinterpret_cast<float*>(data);
    auto* normals = reinterpret_cast<float*>(data + 12 * n);
    auto* lengths = reinterpret_cast<float*>(data + 24 * n);
    auto* attributes = reinterpret_cast<std::int32_t*>(data + 28 * n);
    int r = -1, kinds = 0;
    double widest = 0.0;
    for (int k = 0; k < count; ++k) {
        const EdgeVertexRecord& rec = records[k];
        int flags = rec.flags & (kEdgeOrdinary | kEdgeNoFaces | kEdgeHighlighted | kEdgeOutline);
        if ((flags & (kEdgeNoFaces | kEdgeHighlighted | kEdgeOutline)) == 0) flags = kEdgeOrdinary;
        const double width = doc_pen_width(*doc, rec.display_pen);
        if (k == 0 || ogl2_edge_record_compare_shader(&rec, &records[k - 1]) != 0) {
            ++r;
            runs[r] = EdgeDrawRun{0, rec.display_pen, 0, 0, k, 0};
            widest = width;
        } else if (width > widest) {
            runs[r].value1 = rec.display_pen;
            widest = width;
        }
        runs[r].flags |= flags;
        ++runs[r].count;
        positions[3 * k] = rec.x;
        positions[3 * k + 1] = rec.y;
        positions[3 * k + 2] = rec.z;
        normals[3 * k] = rec.nx;
        normals[3 * k + 1] = rec.ny;
        normals[3 * k + 2] = rec.nz;
        lengths[k] = rec.running_length;
        attributes[4 * k] = rec.display_pen;
        attributes[4 * k + 1] = rec.linetype;
        attributes[4 * k + 2] = rec.own_pen;
        attributes[4 * k + 3] = rec.wider;
    }
    for (int i = 0; i < run_count; ++i) kinds |= runs[i].flags & 7;
    return finish_edge_buffer(SharedBufferKind::ProgramEdges, buffer, runs, run_count, kinds, data,
                              count, kEdgeShaderVertexBytes, {12, 12, 4, 16}, shared);
}

}  // namespace

int ogl2_edge_buffer_fixed_layout(EdgeVertexBuffer* buffer, int count, EdgeVertexRecord* records) {
    return fixed_layout(buffer, count, records, false);
}

int ogl2_edge_buffer_shader_layout(Document* doc, EdgeVertexBuffer* buffer, int count,
                                   EdgeVertexRecord* records) {
    return shader_layout(doc, buffer, count, records, false);
}

int ogl2_build_edge_buffer(Document* doc, int part, EdgeVertexBuffer* buffer, int hidden) {
    ogl2_edge_buffer_free(buffer);
    int count = 0;
    EdgeVertexRecord* records = nullptr;
    const int rc = ogl2_build_edge_records(doc, part, hidden, &count, &records);
    if (rc < 0) return rc;
    if (count == 0) {
        std::free(records);
        buffer->valid = 1;
        return 1;
    }
    const int result = doc->settings.line_program == 2
                           ? shader_layout(doc, buffer, count, records, true)
                           : fixed_layout(buffer, count, records, true);
    std::free(records);
    return result;
}

// ---- faces ------------------------------------------------------------------------------

int ogl2_build_face_buffer(Document* doc, int part, FaceVertexBuffer* buffer) {
    int rc = ogl2_part_triangles_ensure(doc, part);
    if (rc < 0) return rc;
    rc = doc_part_vertex_normals_ensure(doc, part);
    if (rc < 0) return rc;
    TextureFrame frame{};
    ogl2_texture_frame_setup(doc, part, &frame);
    ogl2_face_buffer_free(buffer);
    int triangles = 0;
    const int* all = nullptr;
    if (ogl2_part_triangles_get(*doc, part, &triangles, &all) < 0) return -1;
    auto* v = reinterpret_cast<FaceVertex*>(
        scratch((3 * static_cast<size_t>(triangles) + 24) * sizeof(FaceVertex)));
    if (v == nullptr) return -1;
    const int first_point = doc_part_first_point(*doc, part);
    const int first_face = doc_part_first_face(*doc, part);
    const int last_face = doc_part_last_face(*doc, part);
    int n = 0;
    for (int face = first_face; face >= 1 && face <= last_face; ++face) {
        int count = 0;
        const int* corners = nullptr;
        if (ogl2_face_triangles(*doc, part, face, &count, &corners) < 0) continue;
        for (int k = 1; k <= count && n + 3 <= 3 * triangles; ++k) {
            double p[3][3];
            for (int c = 0; c < 3; ++c) {
                const int index = corners[3 * k + c];
                if (index < 0) return -1;
                doc_point(*doc, 0, first_point - 1 + index, &p[c][0], &p[c][1], &p[c][2]);
                double nx = 0, ny = 0, nz = 0;
                doc_part_face_vertex_normal(doc, part, face, k, c, &nx, &ny, &nz);
                FaceVertex& out = v[n + c];
                out.nx = static_cast<float>(nx);
                out.ny = static_cast<float>(ny);
                out.nz = static_cast<float>(nz);
                out.x = static_cast<float>(p[c][0]);
                out.y = static_cast<float>(p[c][1]);
                out.z = static_cast<float>(p[c][2]);
            }
            float uv[3][2];
            ogl2_face_texture_coords(&frame, p[0], p[1], p[2], uv[0], uv[1], uv[2]);
            for (int c = 0; c < 3; ++c) {
                v[n + c].s = uv[c][0];
                v[n + c].t = uv[c][1];
            }
            n += 3;
        }
    }
    if (!upload(SharedBufferKind::Faces, &buffer->buffer, v,
                n * static_cast<int>(sizeof(FaceVertex))))
        return -1;
    buffer->vertex_count = n;
    buffer->mapping_kind = frame.kind;
    buffer->valid = 1;
    return 0;
}
