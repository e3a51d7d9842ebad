// Builders of the display caches (see geometry_upload.h).
#include "platform/gl_headers.h"

#include "ogl2/geometry_upload.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <new>
#include <numeric>
#include <type_traits>
#include <utility>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "app/services_used.h"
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

// Copies a part's vertices, built in scratch (which stays in the cache from
// part to part), into the range of a store mapped for them. The stores are
// far larger than the cache: plain stores would first read every line they
// write; streaming stores write the lines whole, as a large memcpy does.
void copy_to_store(void* to, const void* from, std::size_t bytes) {
#if defined(__SSE2__)
    auto* d = static_cast<unsigned char*>(to);
    const auto* s = static_cast<const unsigned char*>(from);
    const std::size_t head =
        std::min(bytes, (16 - (reinterpret_cast<std::uintptr_t>(d) & 15)) & 15);
    std::memcpy(d, s, head);
    d += head, s += head, bytes -= head;
    for (; bytes >= 16; d += 16, s += 16, bytes -= 16)
        _mm_stream_si128(reinterpret_cast<__m128i*>(d),
                         _mm_loadu_si128(reinterpret_cast<const __m128i*>(s)));
    std::memcpy(d, s, bytes);
    _mm_sfence();  // the streamed lines reach memory before GL reads them
#else
    std::memcpy(to, from, bytes);
#endif
}

#if defined(__SSE2__)
constexpr bool kStreamStores = true;
#else
constexpr bool kStreamStores = false;
#endif

// The streamed lines reach memory before GL reads them.
inline void stream_fence() {
#if defined(__SSE2__)
    _mm_sfence();
#endif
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

// Point n's coordinates straight from the Document's table (as doc_point
// reads them: zeros for a number outside it). The builders read every corner
// and edge end this way, without a call or a copy of the part's points; the
// table's room is taken once, so each read tests one range.
class PointReader {
public:
    explicit PointReader(const Document& doc)
        : coords_(doc.points.coords),
          room_(doc.points.coords != nullptr
                    ? static_cast<unsigned>(std::max(doc.points.capacity, 0))
                    : 0u) {}
    void operator()(int n, double out[3]) const {
        if (static_cast<unsigned>(n) - 1u >= room_) [[unlikely]] {
            out[0] = out[1] = out[2] = 0.0;
            return;
        }
        const double* c = coords_ + 3 * static_cast<std::size_t>(n) + 1;
        out[0] = c[0], out[1] = c[1], out[2] = c[2];
    }
    // Where point n's three coordinates are read from: the table, or zeros
    // for a number outside it.
    const double* at(int n) const {
        static constexpr double kZeros[3] = {};
        if (static_cast<unsigned>(n) - 1u >= room_) [[unlikely]]
            return kZeros;
        return coords_ + 3 * static_cast<std::size_t>(n) + 1;
    }
    // The same point as floats, returned by value: the callers that store it
    // at once keep it in registers (a copy through an array on the stack
    // would be read back wider than it was written, which stalls the load).
    struct Float3 {
        float x, y, z;
    };
    Float3 as_floats(int n) const {
        if (static_cast<unsigned>(n) - 1u >= room_) [[unlikely]]
            return Float3{0.0f, 0.0f, 0.0f};
        const double* c = coords_ + 3 * static_cast<std::size_t>(n) + 1;
        return Float3{static_cast<float>(c[0]), static_cast<float>(c[1]), static_cast<float>(c[2])};
    }

private:
    const double* coords_;
    unsigned room_;
};

// ---- sorting edge records -------------------------------------------------------------

// Blocks the edge builds reuse from one part to the next: the records, the
// sorted order of their pairs and the distinct sort keys.
struct EdgeScratch {
    std::vector<EdgeVertexRecord> records;
    std::vector<int> order;                              // pair indices, sorted
    std::vector<int> bucket_of;                          // per pair: index into buckets
    std::vector<std::pair<std::uint64_t, int>> buckets;  // distinct key, pairs with it
    std::vector<int> bucket_first;                       // per bucket: its first pair
    std::vector<int> ranked;                             // bucket indices by key
    std::vector<int> starts;       // per bucket (as found): next slot in order
    std::vector<int> vertex_next;  // per bucket: the next vertex its pairs go to
    // The runs of equal pairs in sorted order: first slot in order, pairs.
    std::vector<std::pair<int, int>> runs;
};
EdgeScratch& edge_scratch() {
    static EdgeScratch s;
    return s;
}

// The value in 15 bits, biased so that order is kept; false when it does not fit.
bool field15(int v, std::uint64_t* out) {
    const std::int64_t b = std::int64_t(v) + 16384;
    if (b < 0 || b >= 32768) return false;
    *out = static_cast<std::uint64_t>(b);
    return true;
}

// A number that orders pairs as ogl2_edge_record_compare (shader:
// ogl2_edge_record_compare_shader) orders their first records, from the
// fields of those records; false when a value is too large to be packed.
bool fields_key(int flags, int linetype, int own_pen, int wider, bool shader, std::uint64_t* key) {
    const std::uint64_t tail =
        (flags & kEdgeHighlighted ? 2u : 0u) | (flags & kEdgeNoFaces ? 1u : 0u);
    if (shader) {
        *key = tail;
        return true;
    }
    std::uint64_t lt = 0, pen = 0, wider_bits = 0;
    if (!field15(linetype, &lt) || !field15(own_pen, &pen) || !field15(wider, &wider_bits))
        return false;
    *key = (std::uint64_t(flags & kEdgeOutline ? 1 : 0) << 47) | (lt << 32) | (pen << 17) |
           (wider_bits << 2) | tail;
    return true;
}

bool pair_key(const EdgeVertexRecord& r, bool shader, std::uint64_t* key) {
    return fields_key(r.flags, r.linetype, r.own_pen, r.wider, shader, key);
}

// Sorts with the comparison itself, for values beyond the packed keys.
void order_pairs_compared(const EdgeVertexRecord* records, bool shader, EdgeScratch& s) {
    const auto compare = shader ? ogl2_edge_record_compare_shader : ogl2_edge_record_compare;
    auto rec = [&](int pair) { return &records[2 * static_cast<std::size_t>(pair)]; };
    std::iota(s.order.begin(), s.order.end(), 0);
    std::stable_sort(s.order.begin(), s.order.end(),
                     [&](int a, int b) { return compare(rec(a), rec(b)) < 0; });
    for (std::size_t k = 0; k < s.order.size(); ++k) {
        if (k == 0 || compare(rec(s.order[k]), rec(s.order[k - 1])) != 0)
            s.runs.emplace_back(static_cast<int>(k), 0);
        ++s.runs.back().second;
    }
}

// The order of the record pairs (each edge's start and end stay together)
// by the fixed-function or the shader sort into s.order, and the runs of
// pairs that compare equal into s.runs. Stable, so that equal edges keep the
// model's order (and the widest pen of a run, the first of equals, does not
// depend on the sort). A part's edges fall into a handful of distinct keys,
// so the pairs are counted into them and placed, without comparing records.
// false when memory fails.
// The pair's key into its bucket (s.buckets, s.bucket_of); `last` is the
// bucket of the pair before, which the next pair most often shares.
inline void bucket_pair(std::size_t pair, std::uint64_t key, std::size_t& last, EdgeScratch& s) {
    if (s.buckets.empty() || s.buckets[last].first != key) {
        last = 0;
        while (last < s.buckets.size() && s.buckets[last].first != key) ++last;
        if (last == s.buckets.size()) {
            s.buckets.emplace_back(key, 0);
            s.bucket_first.push_back(static_cast<int>(pair));
        }
    }
    ++s.buckets[last].second;
    s.bucket_of[pair] = static_cast<int>(last);
}

// From the pairs' buckets: s.runs and, with `fill_order`, s.order. Each
// bucket is one run; they follow each other in key order (s.ranked), and the
// pairs of a bucket keep theirs.
void place_buckets(std::size_t pairs, EdgeScratch& s, bool fill_order = true) {
    s.runs.clear();
    s.starts.resize(s.buckets.size());
    s.ranked.resize(s.buckets.size());
    std::iota(s.ranked.begin(), s.ranked.end(), 0);
    std::sort(s.ranked.begin(), s.ranked.end(), [&](int a, int b) {
        return s.buckets[std::size_t(a)].first < s.buckets[std::size_t(b)].first;
    });
    int slot = 0;
    for (int which : s.ranked) {
        const int size = s.buckets[static_cast<std::size_t>(which)].second;
        s.starts[static_cast<std::size_t>(which)] = slot;
        s.runs.emplace_back(slot, size);
        slot += size;
    }
    if (!fill_order) return;
    s.order.resize(pairs);
    for (std::size_t i = 0; i < pairs; ++i) {
        int& next = s.starts[static_cast<std::size_t>(s.bucket_of[i])];
        s.order[static_cast<std::size_t>(next++)] = static_cast<int>(i);
    }
}

// The order of the record pairs (each edge's start and end stay together)
// by the fixed-function or the shader sort into s.order, and the runs of
// pairs that compare equal into s.runs. Stable, so that equal edges keep the
// model's order (and the widest pen of a run, the first of equals, does not
// depend on the sort). A part's edges fall into a handful of distinct keys,
// so the pairs are counted into them and placed, without comparing records.
// false when memory fails.
bool order_pairs(int count, const EdgeVertexRecord* records, bool shader, EdgeScratch& s) {
    const std::size_t pairs = static_cast<std::size_t>(count / 2);
    try {
        s.order.resize(pairs);
        s.bucket_of.resize(pairs);
        s.buckets.clear();
        s.bucket_first.clear();
        s.runs.clear();
        std::size_t last = 0;
        for (std::size_t i = 0; i < pairs; ++i) {
            std::uint64_t k = 0;
            if (!pair_key(records[2 * i], shader, &k)) {
                order_pairs_compared(records, shader, s);
                return true;
            }
            bucket_pair(i, k, last, s);
        }
        place_buckets(pairs, s);
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

// Puts the records in the sorted order (the layouts' callers get them so).
bool reorder_records(int count, EdgeVertexRecord* records, const std::vector<int>& order) {
    std::vector<EdgeVertexRecord> copy;
    try {
        copy.assign(records, records + count);
    } catch (const std::bad_alloc&) {
        return false;
    }
    for (std::size_t k = 0; k < order.size(); ++k) {
        const auto i = static_cast<std::size_t>(order[k]);
        records[2 * k] = copy[2 * i];
        records[2 * k + 1] = copy[2 * i + 1];
    }
    return true;
}

// Where each field of an edge layout goes: planar (each field an array of
// its own, one after the other, as buffers of their own and client memory
// take them) or interleaved (one vertex after the other, as the shared stores
// take them, so that the edges of many parts are drawn with one call).
template <bool Interleaved>
class FieldWriter {
public:
    FieldWriter(unsigned char* base, std::size_t vertices, const int (&widths)[4]) : base_(base) {
        std::size_t stride = 0;
        for (int w : widths) stride += std::size_t(w);
        std::size_t at = 0;
        for (std::size_t f = 0; f < 4; ++f) {
            at_[f] = Interleaved ? at : at * vertices;
            step_[f] = Interleaved ? stride : std::size_t(widths[f]);
            at += std::size_t(widths[f]);
        }
    }
    template <class T, std::size_t M>
    void put(std::size_t field, std::size_t vertex, const T (&values)[M]) {
        std::memcpy(base_ + at_[field] + vertex * step_[field], values, sizeof(values));
    }

private:
    unsigned char* base_;
    std::size_t at_[4];
    std::size_t step_[4];
};

constexpr int kFixedWidths[4] = {12, 4, 4, 4};  // position, pen, length, edge flag
// A vertex of the fixed-function layout as a store holds it.
struct FixedStoreVertex {
    float x, y, z;
    float pen;
    float length;
    unsigned char flag[4];
};
static_assert(sizeof(FixedStoreVertex) == kEdgeFixedVertexBytes);
constexpr int kProgramWidths[4] = {12, 12, 4, 16};  // position, normal, length, 4 ints
// In a shared store the four attributes of the pen-line layout are a byte
// each (GL reads them into the same integer attribute): 32 bytes a vertex
// instead of 44, for the parts whose attributes all lie in 0..255.
constexpr int kProgramStoreWidths[4] = {12, 12, 4, 4};
static_assert(12 + 12 + 4 + 4 == kEdgeShaderStoreVertexBytes);

// How a layout is written: planar (into scratch, for a buffer of the
// record's own or client memory), interleaved into scratch, or interleaved
// straight into a store's memory with streaming stores (Streamed, into
// 16-byte aligned memory; only the layouts whose writers take it).
using Planar = std::false_type;
using Interleaved = std::true_type;
struct Streamed {
    static constexpr bool value = true;  // interleaved, as in scratch
};

// Writes an edge layout and hands it on: to a range of a shared store
// (interleaved, store_vertex_bytes a vertex) when `shared` and the stores
// take it, else planar (vertex_bytes a vertex) into a buffer of the
// record's own or client memory. The run array is taken over by the record
// (freed on failure). 0 or -1.
template <bool CanStream, class Write>
int finish_edge_buffer(SharedBufferKind kind, EdgeVertexBuffer* buffer, EdgeDrawRun* runs,
                       int run_count, int kinds, int vertices, int vertex_bytes,
                       int store_vertex_bytes, bool shared, Write write) {
    const int bytes = vertices * vertex_bytes;
    const int store_bytes = vertices * store_vertex_bytes;
    bool placed = false;
    const bool to_store =
        shared && ogl2_shared_buffers_in_use() && ogl2_buffer_entry_points_present();
    unsigned char* data = scratch(static_cast<size_t>(std::max({bytes, store_bytes, 1})));
    bool interleaved = false;  // data holds the interleaved layout
    if (data != nullptr && to_store) {
        if (void* at = ogl2_shared_buffer_map(kind, &buffer->buffer, store_bytes)) {
            bool streamed = false;
            if constexpr (CanStream && kStreamStores) {
                if (reinterpret_cast<std::uintptr_t>(at) % 16 == 0) {
                    // Straight into the store.
                    write(static_cast<unsigned char*>(at), Streamed{});
                    stream_fence();
                    streamed = true;
                }
            }
            if (!streamed) {
                // Built in scratch, then copied into the range.
                write(data, Interleaved{});
                interleaved = true;
                copy_to_store(at, data, static_cast<std::size_t>(store_bytes));
            }
            placed = ogl2_shared_buffer_unmap(&buffer->buffer, 1) == 0;
        }
        if (!placed) {
            if (!interleaved) write(data, Interleaved{});
            placed = ogl2_shared_buffer_upload(kind, &buffer->buffer, data, store_bytes) == 0;
        }
    }
    if (!placed) {
        if (data != nullptr) write(data, Planar{});
        if (data == nullptr || !upload(kind, &buffer->buffer, data, bytes, false)) {
            std::free(runs);
            return -1;
        }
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

namespace {

// ogl2_part_edge_face_flags with `maps` the answer of
// ogl2_selection_maps_build: reads the maps only.
int edge_face_flags_with(Document* doc, int part, int maps, PartSelectionFlags* record) {
    *record = PartSelectionFlags{};
    record->first_face = doc_part_first_face(*doc, part);
    record->face_count = std::max(0, doc_part_last_face(*doc, part) - record->first_face + 1);
    record->first_edge = doc_part_first_edge(*doc, part);
    record->edge_count = std::max(0, doc_part_last_edge(*doc, part) - record->first_edge + 1);
    const int rc = maps;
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

}  // namespace

int ogl2_part_edge_face_flags(Document* doc, int part, PartSelectionFlags* record) {
    return edge_face_flags_with(doc, part, ogl2_selection_maps_build(doc), record);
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
    if (record->face_flags == nullptr) return flags;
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

namespace {

// The per-edge decisions of ogl2_edge_display_attributes, inlined into the
// record builder's loop; gl_2_0 as ogl2_gl_features() tells.
inline void display_attributes(Document* doc, int edge, int hidden, const PartSelectionFlags* flags,
                               bool gl_2_0, int* highlighted, int* draw_class, int* display_pen,
                               int* linetype, int* own_pen, int* wider) {
    int cls = doc_edge_draw_class(*doc, 0, edge);
    if (cls == 1 && !gl_2_0) cls = 2;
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

}  // namespace

void ogl2_edge_display_attributes(Document* doc, int /*part*/, int edge, int hidden,
                                  const PartSelectionFlags* flags, int* highlighted,
                                  int* draw_class, int* display_pen, int* linetype, int* own_pen,
                                  int* wider) {
    display_attributes(doc, edge, hidden, flags, ogl2_gl_features().gl_2_0, highlighted, draw_class,
                       display_pen, linetype, own_pen, wider);
}

namespace {

// The running lengths (two doubles an edge) are read once, in order, and
// after long enough (a part's block is a few pages, and the record work per
// edge is slow to start the hardware's own fetching) for each first touch of a
// line to miss: they are asked for this many edges ahead.
constexpr std::size_t kLengthsAhead = 32;

// Asks for the cache line of the lengths of the edge `edges` past `i`. Only
// a hint: the address may lie past the block's end, so it is reckoned as a
// number.
inline void prefetch_lengths(const double* chain, std::size_t i, std::size_t edges) {
#if defined(__SSE2__)
    const std::uintptr_t at =
        reinterpret_cast<std::uintptr_t>(chain) + (i + edges) * 2 * sizeof(double);
    _mm_prefetch(reinterpret_cast<const char*>(at), _MM_HINT_T0);
#else
    (void)chain, (void)i, (void)edges;
#endif
}

// The records of the part's drawn edges into `out` (two per edge), their
// number into *count; -1 when the part has no edges or memory fails. `out`
// only grows, so that the records are not cleared before they are written. With `keys` (0 the
// fixed-function sort, 1 the shader sort) the pairs are also counted into the buckets of their sort
// keys as they are made (s.buckets, s.bucket_of), and *bucketed says whether every key could be
// packed.
int build_edge_records(Document* doc, int part, int hidden, std::vector<EdgeVertexRecord>& out,
                       int* count, int keys = -1, bool* bucketed = nullptr) {
    *count = 0;
    if (bucketed != nullptr) *bucketed = false;
    PartSelectionFlags sel{};
    if (ogl2_part_edge_face_flags(doc, part, &sel) < 0) return -1;
    if (doc_part_has_no_edges(*doc, part) || sel.edge_count < 1) {
        ogl2_part_selection_flags_free(&sel);
        return -1;
    }
    EdgeScratch& scr = edge_scratch();
    bool keyed = keys >= 0;
    try {
        if (out.size() < 2 * static_cast<size_t>(sel.edge_count))
            out.resize(2 * static_cast<size_t>(sel.edge_count));
        if (keyed) {
            scr.bucket_of.resize(static_cast<size_t>(sel.edge_count));
            scr.buckets.clear();
            scr.bucket_first.clear();
        }
    } catch (const std::bad_alloc&) {
        ogl2_part_selection_flags_free(&sel);
        return -1;
    }
    bool lengths = false, normals = false;
    // The part's running lengths, two an edge from its first, once built.
    const double* chain = nullptr;
    int chain_count = 0;
    const bool gl_2_0 = ogl2_gl_features().gl_2_0;
    // The edges inside the table's room are read column by column; any
    // outside it (a damaged file) one by one, as the accessors answer.
    const int last_edge = sel.first_edge + sel.edge_count - 1;
    EdgeColumns cols{};
    doc_edge_columns(*doc, sel.first_edge, last_edge, &cols);
    const AppSettings& settings = doc->settings;
    int visibility_filter = -1;  // asked once, for the first selected edge
    const PointReader point_at(*doc);
    EdgeVertexRecord* const dst = out.data();
    std::size_t n = 0, last_bucket = 0;
    for (int edge = sel.first_edge; edge <= last_edge; ++edge) {
        int hl = 0, cls = 0, dp = 1, lt = 1, own = 1, wider = 0;
        int a = 0, b = 0, f1 = 0, f2 = 0;
        if (edge >= cols.first && edge <= cols.last) [[likely]] {
            // ogl2_edge_display_attributes on the columns.
            f1 = cols.face1[edge];
            f2 = cols.face2[edge];
            int sf = sel.part_flag;
            if (sel.edge_flags != nullptr)
                sf |= flag_at(sel.edge_flags, sel.first_edge, sel.edge_count, edge);
            if (sel.face_flags != nullptr) {
                for (int f : {f1, f2}) {
                    if (f != 0) sf |= flag_at(sel.face_flags, sel.first_face, sel.face_count, f);
                }
            }
            cls = doc_edge_columns_draw_class(cols, edge);
            if (cls == 1 && !gl_2_0) cls = 2;
            if (sf != 0) {
                if (visibility_filter < 0) visibility_filter = pick_edge_visibility_filter(-1);
                if (visibility_filter > 1) cls = 2;
            }
            if (cls == 0) continue;
            int shown = 1, pen = 1, before = 1, replaced = 0;
            doc_edge_columns_display_pen_linetype(cols, edge, &shown, &pen, &before, &replaced);
            if (sf != 0) {
                hl = 1;
                dp = doc->display_pen[(sf & 2) ? kPenSecondState : kPenSelected];
                wider = 1;
                own = hidden ? settings.UkpenSolid : pen;
                lt = hidden ? settings.UkLtSolid : 1;
            } else {
                wider = replaced;
                dp = hidden ? settings.UkpenSolid : (replaced ? shown : pen);
                own = hidden ? settings.UkpenSolid : pen;
                lt = hidden ? settings.UkLtSolid : before;
            }
            a = std::abs(cols.start[edge]);
            b = std::abs(cols.end[edge]);
        } else {
            display_attributes(doc, edge, hidden, &sel, gl_2_0, &hl, &cls, &dp, &lt, &own, &wider);
            if (cls == 0) continue;
            doc_edge_points(*doc, 0, edge, &a, &b);
            doc_edge_faces(*doc, 0, edge, &f1, &f2);
        }
        using Float3 = PointReader::Float3;
        const Float3 pa = point_at.as_floats(a), pb = point_at.as_floats(b);
        double la = 0, lb = 0;
        if (lt > 1) {
            if (!lengths) {
                lengths = doc_part_edge_lengths_ensure(doc, part) >= 0;
                if (lengths) {
                    const EdgeLengthCache& cache = doc->edge_lengths[part];
                    chain = cache.lengths;
                    chain_count = cache.count;
                    // The lines up to the distance asked for from here on.
                    const auto from = static_cast<std::size_t>(edge - sel.first_edge);
                    for (std::size_t ahead = 4; ahead < kLengthsAhead; ahead += 4)
                        prefetch_lengths(chain, from, ahead);
                }
            }
            // As doc_part_edge_length_entry reads it: zeros outside the chain.
            const int i = edge - sel.first_edge;
            if (chain != nullptr)
                prefetch_lengths(chain, static_cast<std::size_t>(i), kLengthsAhead);
            if (chain != nullptr && i >= 0 && i < chain_count) {
                la = chain[2 * static_cast<std::size_t>(i)];
                lb = chain[2 * static_cast<std::size_t>(i) + 1];
            }
        }
        Float3 na{}, nb{};
        if (cls == 1) {
            if (!normals) normals = doc_part_face_normals_build(doc, part) >= 0;
            if (normals) {
                auto face_normal = [&](int f) {
                    double x = 0, y = 0, z = 0;
                    doc_part_face_normal(doc, part, f, &x, &y, &z);
                    return Float3{static_cast<float>(x), static_cast<float>(y),
                                  static_cast<float>(z)};
                };
                na = face_normal(f1);
                nb = face_normal(f2);
            }
        }
        const int flags = (hl ? kEdgeHighlighted : 0) + (cls == 1 ? kEdgeOutline : 0) +
                          (f1 == 0 && f2 == 0 ? kEdgeNoFaces : 0);
        if (keyed) {
            std::uint64_t key = 0;
            if (fields_key(flags, lt, own, wider, keys == 1, &key))
                bucket_pair(n / 2, key, last_bucket, scr);
            else
                keyed = false;
        }
        auto put = [&](const Float3& p, double length, const Float3& nrm) {
            dst[n++] = EdgeVertexRecord{
                flags, p.x,   p.y,  p.z, dp, own, wider, lt, static_cast<float>(length),
                nrm.x, nrm.y, nrm.z};
        };
        put(pa, la, na);
        put(pb, lb, nb);
    }
    ogl2_part_selection_flags_free(&sel);
    *count = static_cast<int>(n);
    if (bucketed != nullptr) *bucketed = keyed;
    return 0;
}

}  // namespace

int ogl2_build_edge_records(Document* doc, int part, int hidden, int* count,
                            EdgeVertexRecord** records) {
    *count = 0;
    *records = nullptr;
    std::vector<EdgeVertexRecord>& built = edge_scratch().records;
    int n = 0;
    if (build_edge_records(doc, part, hidden, built, &n) < 0) return -1;
    auto* out = static_cast<EdgeVertexRecord*>(
        std::malloc(std::max<size_t>(static_cast<size_t>(n), 1) * sizeof(EdgeVertexRecord)));
    if (out == nullptr) return -1;
    std::copy(built.begin(), built.begin() + n, out);
    *count = n;
    *records = out;
    return 0;
}

int ogl2_hidden_edge_run_pens(Document* doc, int part, int pens[4]) {
    return ogl2_hidden_edge_run_pens_readied(doc, part, ogl2_hidden_edge_run_pens_ready(doc), pens);
}

int ogl2_hidden_edge_run_pens_ready(Document* doc) {
    return ogl2_selection_maps_build(doc);
}

int ogl2_hidden_edge_run_pens_readied(Document* doc, int part, int ready, int pens[4]) {
    PartSelectionFlags sel{};
    if (edge_face_flags_with(doc, part, ready, &sel) < 0) return -1;
    if (doc_part_has_no_edges(*doc, part) || sel.edge_count < 1) {
        ogl2_part_selection_flags_free(&sel);
        return -1;
    }
    const bool shader = doc->settings.line_program == 2;
    // The pen-line layout has one run per highlight and no-faces bit, in
    // that key order, and keeps the edges' order inside a run: its widest pen
    // is the first edge's, replaced only by a strictly wider one. Every
    // hidden record of the fixed-function layout has the same own pen.
    int pen[4] = {};
    double width[4] = {};
    bool seen[4] = {};
    for (int edge = sel.first_edge; edge < sel.first_edge + sel.edge_count; ++edge) {
        int hl = 0, cls = 0, dp = 1, lt = 1, own = 1, wider = 0;
        ogl2_edge_display_attributes(doc, part, edge, 1, &sel, &hl, &cls, &dp, &lt, &own, &wider);
        if (cls == 0) continue;
        if (!shader) {
            seen[0] = true;
            pen[0] = own;
            continue;
        }
        int f1 = 0, f2 = 0;
        doc_edge_faces(*doc, 0, edge, &f1, &f2);
        const int key = (hl ? 2 : 0) + (f1 == 0 && f2 == 0 ? 1 : 0);
        if (!seen[key]) {
            seen[key] = true;
            pen[key] = dp;
            width[key] = doc_pen_width(*doc, dp);
        } else if (dp != pen[key]) {
            const double w = doc_pen_width(*doc, dp);
            if (w > width[key]) {
                pen[key] = dp;
                width[key] = w;
            }
        }
    }
    ogl2_part_selection_flags_free(&sel);
    int n = 0;
    for (int k = 0; k < 4; ++k)
        if (seen[k]) pens[n++] = pen[k];
    return n;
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

// The records in the order of s.order: record j of the sorted sequence.
struct SortedRecords {
    const EdgeVertexRecord* records;
    const EdgeScratch& s;
    const EdgeVertexRecord& operator[](std::size_t j) const {
        return records[2 * static_cast<std::size_t>(s.order[j / 2]) + j % 2];
    }
};

// The draw runs of a layout, one per run of s (at least one record, all
// zero), for finish_edge_buffer to hand to the buffer; null without memory.
EdgeDrawRun* new_draw_runs(const EdgeScratch& s) {
    return static_cast<EdgeDrawRun*>(
        std::calloc(std::max<std::size_t>(s.runs.size(), 1), sizeof(EdgeDrawRun)));
}

// The fixed-function layout of records sorted into s.order and s.runs; with
// `placed`, of records whose pairs were counted into buckets (s.bucket_of,
// s.ranked, s.runs by place_buckets without the order): each pair is then
// written straight to its place in its bucket's run, in the model's order,
// which is the order the sort keeps inside a run. false when memory fails.
int fixed_layout(EdgeVertexBuffer* buffer, int count, const EdgeVertexRecord* records,
                 EdgeScratch& s, bool shared, bool placed = false) {
    const SortedRecords sorted{records, s};
    const std::size_t n = static_cast<std::size_t>(count);
    const int run_count = static_cast<int>(s.runs.size());
    if (placed) {
        try {
            s.vertex_next.resize(s.runs.size());
        } catch (const std::bad_alloc&) {
            return -1;
        }
    }
    EdgeDrawRun* runs = new_draw_runs(s);
    if (runs == nullptr) return -1;
    int kinds = 0, vertices = 0;
    for (int r = 0; r < run_count; ++r) {
        const auto [first_pair, pairs] = s.runs[static_cast<std::size_t>(r)];
        // Every pair of a run has the fields the run is drawn with.
        const std::size_t bucket = placed ? static_cast<std::size_t>(s.ranked[std::size_t(r)]) : 0;
        const EdgeVertexRecord& rec =
            placed ? records[2 * static_cast<std::size_t>(s.bucket_first[bucket])]
                   : sorted[2 * static_cast<std::size_t>(first_pair)];
        int flags = rec.flags;
        if ((flags & (kEdgeOrdinary | kEdgeNoFaces | kEdgeHighlighted)) == 0)
            flags |= kEdgeOrdinary;
        // Every record of the run is an outline-only one or none is.
        const int per_record = (rec.flags & kEdgeOutline) ? 3 : 1;
        runs[r] = EdgeDrawRun{flags,        rec.own_pen, rec.wider,
                              rec.linetype, vertices,    2 * pairs * per_record};
        vertices += runs[r].count;
        kinds |= flags & 7;
    }
    auto write = [&](unsigned char* data, auto interleaved) {
        constexpr bool in_store = decltype(interleaved)::value;
        constexpr bool streamed = std::is_same_v<decltype(interleaved), Streamed>;
        FieldWriter<in_store> out(data, static_cast<std::size_t>(vertices), kFixedWidths);
        std::size_t v = 0;
        // Streamed: the first vertex of each pair waits, in registers, for
        // the second; the two (48 bytes, 16-byte aligned as the range is) go
        // out as three 16-byte streaming stores.
#if defined(__SSE2__)
        __m128 held_head = _mm_setzero_ps();  // x y z pen
        __m128 held_tail = _mm_setzero_ps();  // length flag
#endif
        auto put_vertex = [&](float x, float y, float z, int pen, float length, bool starts) {
            const unsigned char flag = starts ? 255 : 0;
            if constexpr (streamed) {
#if defined(__SSE2__)
                const unsigned char flag_bytes[4] = {flag, 0, 0, 0};
                std::uint32_t flag_word = 0;
                std::memcpy(&flag_word, flag_bytes, 4);
                const float pen_coordinate = static_cast<float>(pen);
                const float flag_lane = std::bit_cast<float>(flag_word);
                if (v % 2 == 0) {
                    held_head = _mm_setr_ps(x, y, z, pen_coordinate);
                    held_tail = _mm_setr_ps(length, flag_lane, 0.0f, 0.0f);
                } else {
                    float* at = reinterpret_cast<float*>(data + (v - 1) * sizeof(FixedStoreVertex));
                    _mm_stream_ps(at, held_head);
                    _mm_stream_ps(at + 4, _mm_movelh_ps(held_tail, _mm_setr_ps(x, y, 0.0f, 0.0f)));
                    _mm_stream_ps(at + 8, _mm_setr_ps(z, pen_coordinate, length, flag_lane));
                }
#endif
            } else if constexpr (in_store) {
                // A store's vertex field by field: a vertex built whole on
                // the stack and copied would be read back wider than it was
                // written, which stalls every vertex.
                unsigned char* at = data + v * sizeof(FixedStoreVertex);
                const float pen_coordinate = static_cast<float>(pen);
                const unsigned char flag_bytes[4] = {flag, 0, 0, 0};
                std::memcpy(at + offsetof(FixedStoreVertex, x), &x, 4);
                std::memcpy(at + offsetof(FixedStoreVertex, y), &y, 4);
                std::memcpy(at + offsetof(FixedStoreVertex, z), &z, 4);
                std::memcpy(at + offsetof(FixedStoreVertex, pen), &pen_coordinate, 4);
                std::memcpy(at + offsetof(FixedStoreVertex, length), &length, 4);
                std::memcpy(at + offsetof(FixedStoreVertex, flag), flag_bytes, 4);
            } else {
                const float position[3] = {x, y, z};
                const float pen_coordinate[1] = {static_cast<float>(pen)};
                const float run_length[1] = {length};
                const unsigned char edge_flag[4] = {flag, 0, 0, 0};
                out.put(0, v, position);
                out.put(1, v, pen_coordinate);
                out.put(2, v, run_length);
                out.put(3, v, edge_flag);
            }
            ++v;
        };
        // One end of an edge (`start` or not) with the edge's other end.
        auto put_record = [&](const EdgeVertexRecord& rec, const EdgeVertexRecord& other,
                              bool start) {
            put_vertex(rec.x, rec.y, rec.z, rec.display_pen, rec.running_length, true);
            if (rec.flags & kEdgeOutline) {
                // The edge's other end and a third point that make a triangle
                // facing the way the face of this end faces.
                put_vertex(other.x, other.y, other.z, other.display_pen, other.running_length,
                           false);
                const double d[3] = {other.x - rec.x, other.y - rec.y, other.z - rec.z};
                const double c[3] = {rec.ny * d[2] - rec.nz * d[1], rec.nz * d[0] - rec.nx * d[2],
                                     rec.nx * d[1] - rec.ny * d[0]};
                const double sign = start ? 1.0 : -1.0;
                put_vertex(static_cast<float>(rec.x + sign * c[0]),
                           static_cast<float>(rec.y + sign * c[1]),
                           static_cast<float>(rec.z + sign * c[2]), rec.display_pen, 0.0f, false);
            }
        };
        // The sorted records pair by pair: an edge's start, then its end.
        if (placed) {
            // (Set here: a layout may be written twice, as its range fails.)
            for (int r = 0; r < run_count; ++r)
                s.vertex_next[static_cast<std::size_t>(s.ranked[std::size_t(r)])] = runs[r].first;
            for (std::size_t k = 0; k < n / 2; ++k) {
                const EdgeVertexRecord* pair = &records[2 * k];
                int& next = s.vertex_next[static_cast<std::size_t>(s.bucket_of[k])];
                v = static_cast<std::size_t>(next);
                put_record(pair[0], pair[1], true);
                put_record(pair[1], pair[0], false);
                next = static_cast<int>(v);
            }
            return;
        }
        for (std::size_t k = 0; k < n / 2; ++k) {
            const EdgeVertexRecord* pair = &records[2 * static_cast<std::size_t>(s.order[k])];
            put_record(pair[0], pair[1], true);
            put_record(pair[1], pair[0], false);
        }
    };
    return finish_edge_buffer<true>(SharedBufferKind::FixedEdges, buffer, runs, run_count, kinds,
                                    vertices, kEdgeFixedVertexBytes, kEdgeFixedVertexBytes, shared,
                                    write);
}

// The pen-line program's layout of records sorted into s.order and s.runs.
int shader_layout(Document* doc, EdgeVertexBuffer* buffer, int count,
                  const EdgeVertexRecord* records, const EdgeScratch& s, bool shared) {
    const SortedRecords sorted{records, s};
    const std::size_t n = static_cast<std::size_t>(count);
    const int run_count = static_cast<int>(s.runs.size());
    EdgeDrawRun* runs = new_draw_runs(s);
    if (runs == nullptr) return -1;
    int kinds = 0;
    for (int r = 0; r < run_count; ++r) {
        const auto [first_pair, pairs] = s.runs[static_cast<std::size_t>(r)];
        const std::size_t begin = 2 * static_cast<std::size_t>(first_pair);
        const std::size_t end = begin + 2 * static_cast<std::size_t>(pairs);
        EdgeDrawRun& run = runs[r];
        run = EdgeDrawRun{0, sorted[begin].display_pen, 0,
                          0, static_cast<int>(begin),   static_cast<int>(end - begin)};
        double widest = doc_pen_width(*doc, run.value1);
        for (std::size_t k = begin; k < end; ++k) {
            const EdgeVertexRecord& rec = sorted[k];
            int flags =
                rec.flags & (kEdgeOrdinary | kEdgeNoFaces | kEdgeHighlighted | kEdgeOutline);
            if ((flags & (kEdgeNoFaces | kEdgeHighlighted | kEdgeOutline)) == 0)
                flags = kEdgeOrdinary;
            run.flags |= flags;
            if (k > begin && rec.display_pen != run.value1) {
                const double width = doc_pen_width(*doc, rec.display_pen);
                if (width > widest) {
                    run.value1 = rec.display_pen;
                    widest = width;
                }
            }
        }
        kinds |= run.flags & 7;
    }
    // The byte-wide attributes of a store hold every part of pens 1..39 and
    // the line types the line-type textures can have; any other value keeps
    // the part in a buffer of its own.
    const auto byte = [](int v) { return v >= 0 && v <= 255; };
    bool bytes_fit = true;
    for (std::size_t k = 0; k < n && bytes_fit; ++k) {
        const EdgeVertexRecord& rec = records[k];
        bytes_fit =
            byte(rec.display_pen) && byte(rec.linetype) && byte(rec.own_pen) && byte(rec.wider);
    }
    auto write = [&](unsigned char* data, auto interleaved) {
        constexpr bool in_store = decltype(interleaved)::value;
        FieldWriter<in_store> out(data, n, in_store ? kProgramStoreWidths : kProgramWidths);
        for (std::size_t k = 0; k < n; ++k) {
            const EdgeVertexRecord& rec = sorted[k];
            const float position[3] = {rec.x, rec.y, rec.z};
            const float normal[3] = {rec.nx, rec.ny, rec.nz};
            const float length[1] = {rec.running_length};
            out.put(0, k, position);
            out.put(1, k, normal);
            out.put(2, k, length);
            if constexpr (in_store) {
                const std::uint8_t attributes[4] = {static_cast<std::uint8_t>(rec.display_pen),
                                                    static_cast<std::uint8_t>(rec.linetype),
                                                    static_cast<std::uint8_t>(rec.own_pen),
                                                    static_cast<std::uint8_t>(rec.wider)};
                out.put(3, k, attributes);
            } else {
                const std::int32_t attributes[4] = {rec.display_pen, rec.linetype, rec.own_pen,
                                                    rec.wider};
                out.put(3, k, attributes);
            }
        }
    };
    return finish_edge_buffer<false>(SharedBufferKind::ProgramEdges, buffer, runs, run_count, kinds,
                                     count, kEdgeShaderVertexBytes, kEdgeShaderStoreVertexBytes,
                                     shared && bytes_fit, write);
}

}  // namespace

int ogl2_edge_buffer_fixed_layout(EdgeVertexBuffer* buffer, int count, EdgeVertexRecord* records) {
    EdgeScratch& s = edge_scratch();
    if (!order_pairs(count, records, false, s)) return -1;
    const int rc = fixed_layout(buffer, count, records, s, false);
    if (rc == 0 && !reorder_records(count, records, s.order)) return -1;
    return rc;
}

int ogl2_edge_buffer_shader_layout(Document* doc, EdgeVertexBuffer* buffer, int count,
                                   EdgeVertexRecord* records) {
    EdgeScratch& s = edge_scratch();
    if (!order_pairs(count, records, true, s)) return -1;
    const int rc = shader_layout(doc, buffer, count, records, s, false);
    if (rc == 0 && !reorder_records(count, records, s.order)) return -1;
    return rc;
}

int ogl2_build_edge_buffer(Document* doc, int part, EdgeVertexBuffer* buffer, int hidden) {
    ogl2_edge_buffer_free(buffer);
    EdgeScratch& s = edge_scratch();
    const bool shader = doc->settings.line_program == 2;
    // The sort keys are counted into their buckets while the records are
    // made; only when a key cannot be packed are the records sorted apart.
    bool bucketed = false;
    int count = 0;
    if (build_edge_records(doc, part, hidden, s.records, &count, shader ? 1 : 0, &bucketed) < 0)
        return -1;
    if (count == 0) {
        buffer->valid = 1;
        return 1;
    }
    // The fixed-function layout writes bucketed pairs straight to their
    // places, without the sorted order.
    try {
        if (bucketed)
            place_buckets(static_cast<std::size_t>(count / 2), s, shader);
        else if (!order_pairs(count, s.records.data(), shader, s))
            return -1;
    } catch (const std::bad_alloc&) {
        return -1;
    }
    return shader ? shader_layout(doc, buffer, count, s.records.data(), s, true)
                  : fixed_layout(buffer, count, s.records.data(), s, true, bucketed);
}

// ---- faces ------------------------------------------------------------------------------

namespace {

// The corner normals (nine doubles a triangle) are the one large block a
// face build reads from memory, in order: asked for this far ahead (32
// triangles, past the next page) their lines are in the cache when reached.
constexpr std::size_t kNormalsAhead = 32 * 9;

// Asks for the two cache lines `doubles` ahead of `from`. Only a hint: the
// address may lie past the block's end, so it is reckoned as a number.
inline void prefetch_ahead(const double* from, std::size_t doubles) {
#if defined(__SSE2__)
    const std::uintptr_t at = reinterpret_cast<std::uintptr_t>(from) + doubles * sizeof(double);
    _mm_prefetch(reinterpret_cast<const char*>(at), _MM_HINT_T0);
    _mm_prefetch(reinterpret_cast<const char*>(at + 64), _MM_HINT_T0);
#else
    (void)from, (void)doubles;
#endif
}

// One face vertex from its texture coordinates, normal and position (each
// double rounded to the nearest float). With SSE2 the doubles are read two
// at a time straight from the tables and the vertex is stored in two
// halves, s t nx ny then nz x y z; `Stream`: with streaming stores, into a
// store's memory that is 16-byte aligned (a store is far larger than the
// cache, and plain stores would first read every line they write).
template <bool Stream>
inline void put_face_vertex(FaceVertex* out, const float uv[2], const double* normal,
                            const double* point) {
#if defined(__SSE2__)
    // (s and t one at a time: they were stored so when mapped.)
    const __m128 st = _mm_unpacklo_ps(_mm_load_ss(uv), _mm_load_ss(uv + 1));
    const __m128 nxy = _mm_cvtpd_ps(_mm_loadu_pd(normal));
    const __m128 nz = _mm_cvtpd_ps(_mm_load_sd(normal + 2));
    const __m128 xyz =
        _mm_movelh_ps(_mm_cvtpd_ps(_mm_loadu_pd(point)), _mm_cvtpd_ps(_mm_load_sd(point + 2)));
    // x y z 0 moved up one lane, nz put into the first: nz x y z.
    const __m128 high = _mm_move_ss(_mm_castsi128_ps(_mm_slli_si128(_mm_castps_si128(xyz), 4)), nz);
    auto* at = reinterpret_cast<float*>(out);
    if constexpr (Stream) {
        _mm_stream_ps(at, _mm_movelh_ps(st, nxy));
        _mm_stream_ps(at + 4, high);
    } else {
        _mm_storeu_ps(at, _mm_movelh_ps(st, nxy));
        _mm_storeu_ps(at + 4, high);
    }
#else
    static_assert(!Stream);
    *out = FaceVertex{uv[0],
                      uv[1],
                      static_cast<float>(normal[0]),
                      static_cast<float>(normal[1]),
                      static_cast<float>(normal[2]),
                      static_cast<float>(point[0]),
                      static_cast<float>(point[1]),
                      static_cast<float>(point[2])};
#endif
}

}  // namespace

int ogl2_build_face_buffer(Document* doc, int part, FaceVertexBuffer* buffer) {
    return ogl2_build_face_buffer_with(doc, part, buffer, nullptr, 0, -1);
}

int ogl2_part_triangles_bound_solid(const Document& doc, int part) {
    int triangles = 0;
    const int* all = nullptr;
    if (ogl2_part_triangles_get(doc, part, &triangles, &all) < 0) return 0;
    const int* runs = ogl2_part_face_runs(doc, part);
    if (runs == nullptr) return 0;
    const int faces = std::max(doc_part_face_count(doc, part), 0);
    // The triangles the face buffer is built from (see the build below).
    long listed = 0;
    for (int f = 1; f <= faces; ++f) listed += std::max(runs[2 * f + 1], 0);
    const long n = std::min<long>(listed, std::max(triangles, 0));
    if (n <= 0) return 0;
    const PointReader point_at(doc);
    const int first_point = doc_part_first_point(doc, part);
    // Each side as its lower and higher corner and the way it is run (bit
    // 0: from the higher corner): sorted, the sides of a closed surface whose
    // triangles turn one way come in pairs run both ways.
    thread_local std::vector<std::uint64_t> sides;
    sides.clear();
    // Each triangle's first corner and its share of the enclosed volume:
    // every closed shell must enclose a positive volume of its own, or an
    // outward shell round an inside-out one would pass as one solid.
    thread_local std::vector<std::pair<int, double>> shares;
    shares.clear();
    int highest = 0;
    const double* origin = nullptr;
    long taken = 0;
    for (int f = 1; f <= faces && taken < n; ++f) {
        const int first_triangle = runs[2 * f];
        const int count = runs[2 * f + 1];
        for (int k = 1; k <= count && taken < n; ++k, ++taken) {
            const int t = first_triangle + k - 1;
            int corner[3];
            const double* p[3];
            for (int c = 0; c < 3; ++c) {
                corner[c] = all[3 * t + c];
                if (corner[c] < 0) return 0;
                p[c] = point_at.at(first_point - 1 + corner[c]);
            }
            for (int c = 0; c < 3; ++c) {
                const int a = corner[c], b = corner[(c + 1) % 3];
                if (a == b) return 0;
                const auto lo = static_cast<std::uint64_t>(std::min(a, b));
                const auto hi = static_cast<std::uint64_t>(std::max(a, b));
                sides.push_back(lo << 32 | hi << 1 | (a > b ? 1u : 0u));
            }
            // Six times the signed volume of the tetrahedron from the
            // part's first corner (near the part: little cancellation).
            if (origin == nullptr) origin = p[0];
            double d[3][3];
            for (int c = 0; c < 3; ++c)
                for (int j = 0; j < 3; ++j) d[c][j] = p[c][j] - origin[j];
            shares.emplace_back(corner[0], d[0][0] * (d[1][1] * d[2][2] - d[1][2] * d[2][1]) +
                                               d[0][1] * (d[1][2] * d[2][0] - d[1][0] * d[2][2]) +
                                               d[0][2] * (d[1][0] * d[2][1] - d[1][1] * d[2][0]));
            highest = std::max({highest, corner[0], corner[1], corner[2]});
        }
    }
    std::sort(sides.begin(), sides.end());
    const std::size_t m = sides.size();
    if (m % 2 != 0) return 0;
    for (std::size_t k = 0; k < m; k += 2) {
        const std::uint64_t a = sides[k], b = sides[k + 1];
        // One side run both ways, and by no further triangle.
        if (a >> 1 != b >> 1 || (a & 1) != 0 || (b & 1) != 1) return 0;
        if (k + 2 < m && sides[k + 2] >> 1 == a >> 1) return 0;
    }
    // The shells: corners joined by the sides, each shell's volume at its
    // root.
    thread_local std::vector<int> root;
    thread_local std::vector<double> volume;
    root.resize(static_cast<std::size_t>(highest) + 1);
    for (int c = 0; c <= highest; ++c) root[static_cast<std::size_t>(c)] = c;
    const auto find = [&](int c) {
        while (root[static_cast<std::size_t>(c)] != c)
            c = root[static_cast<std::size_t>(c)] =
                root[static_cast<std::size_t>(root[static_cast<std::size_t>(c)])];
        return c;
    };
    for (std::size_t k = 0; k < m; k += 2) {
        const int a = find(static_cast<int>(sides[k] >> 32));
        const int b = find(static_cast<int>((sides[k] >> 1) & 0x7fffffffu));
        if (a != b) root[static_cast<std::size_t>(std::max(a, b))] = std::min(a, b);
    }
    volume.assign(static_cast<std::size_t>(highest) + 1, 0.0);
    for (const auto& [corner, share] : shares)
        volume[static_cast<std::size_t>(find(corner))] += share;
    for (const auto& [corner, share] : shares)
        if (!(volume[static_cast<std::size_t>(find(corner))] > 0)) return 0;
    return 1;
}

int ogl2_face_buffer_bounds_solid(const Document& doc, int part, FaceVertexBuffer* buffer) {
    if (buffer->bounds_solid >= 0) return buffer->bounds_solid;
    // Kept only while the part's triangles are there to be asked: an answer
    // made without them would stay 0 for the buffer's life.
    int triangles = 0;
    const int* corners = nullptr;
    if (ogl2_part_triangles_get(doc, part, &triangles, &corners) < 0) return 0;
    return buffer->bounds_solid = ogl2_part_triangles_bound_solid(doc, part);
}

namespace {

// What a part's face vertices are written from: three for each triangle of
// its faces, in order, as long as the tessellation's count allows. Only
// pointers into the part's tables and values: a copy can be handed to a
// write batch's writers.
struct FaceWrite {
    const int* all = nullptr;   // the part's triangles' corners
    const int* runs = nullptr;  // each face's first triangle and count
    int faces = 0;
    int n = 0;  // vertices
    int first_point = 0;
    int points = 0;  // the part's points
    const double* normals = nullptr;
    int normal_count = 0;
    PointReader point_at;
    TextureFrame frame{};
    bool mapped = false;  // texture coordinates by corner; else plain_uv
    float plain_uv[3][2] = {};

    explicit FaceWrite(const Document& doc) : point_at(doc) {}

    // Calls visit(t, written) for each triangle written, in order.
    template <class Visit>
    void each_triangle(Visit visit) const {
        int written = 0;
        for (int f = 1; f <= faces; ++f) {
            const int first_triangle = runs[2 * f];
            const int count = runs[2 * f + 1];
            for (int k = 1; k <= count && written + 3 <= n; ++k, written += 3)
                if (!visit(first_triangle + k - 1, written)) return;
        }
    }

    // No corner index is negative: then write cannot fail.
    bool corners_valid() const {
        bool valid = true;
        each_triangle([&](int t, int) {
            valid = all[3 * t] >= 0 && all[3 * t + 1] >= 0 && all[3 * t + 2] >= 0;
            return valid;
        });
        return valid;
    }

    // Writes the n vertices (`Stream`: straight into a store, unfenced);
    // false on a negative corner index.
    template <bool Stream>
    bool write(FaceVertex* v) const {
        bool ok = true;
        each_triangle([&](int t, int written) {
            // A triangle without corner normals gets zero vectors.
            static constexpr double kNone[9] = {};
            const double* nrm =
                t >= 1 && t <= normal_count ? &normals[9 * static_cast<size_t>(t)] : kNone;
            FaceVertex* out = v + written;
            prefetch_ahead(nrm, kNormalsAhead);
            const double* p[3];
            for (int c = 0; c < 3; ++c) {
                const int index = all[3 * t + c];
                if (index < 0) return ok = false;
                p[c] = point_at.at(first_point - 1 + index);
            }
            float mapped_uv[3][2];
            if (mapped)
                ogl2_face_texture_coords(&frame, p[0], p[1], p[2], mapped_uv[0], mapped_uv[1],
                                         mapped_uv[2]);
            const float(&uv)[3][2] = mapped ? mapped_uv : plain_uv;
            for (int c = 0; c < 3; ++c) put_face_vertex<Stream>(&out[c], uv[c], &nrm[3 * c], p[c]);
            return true;
        });
        return ok;
    }

    // The corners of one point share its position: a draw of positions
    // alone reads the first of them, in the order the vertices were written.
    // A corner whose point is not one of the part's keeps reading itself, as
    // every slot does when the table cannot be had. The table of the part's
    // points is on the stack below kStackPoints, so that the writers of a
    // batch, which set the indices of such parts, take no memory of their
    // own (every thread that allocates is given heap pages of its own: tens
    // of MB across the writers); the builder sets those of larger parts, in
    // a table of its thread.
    static constexpr int kStackPoints = 2048;
    void position_indices(std::uint32_t* reads) const {
        if (points < kStackPoints) {
            int first_slot[kStackPoints];
            position_indices(reads, first_slot);
            return;
        }
        thread_local std::vector<int> first_slot;
        try {
            if (first_slot.size() <= static_cast<std::size_t>(points))
                first_slot.resize(static_cast<std::size_t>(points) + 1);
        } catch (const std::bad_alloc&) {
            return;
        }
        position_indices(reads, first_slot.data());
    }

    // The same with `first_slot`, room for points + 1 entries: by corner
    // point, the first slot with it.
    void position_indices(std::uint32_t* reads, int* first_slot) const {
        std::fill_n(first_slot, points + 1, -1);  // -1: not met yet
        each_triangle([&](int t, int written) {
            for (int c = 0; c < 3; ++c) {
                const int point = all[3 * t + c];
                if (point < 1 || point > points) continue;
                int& first = first_slot[point];
                if (first < 0)
                    first = written + c;
                else
                    reads[written + c] = reads[first];
            }
            return true;
        });
    }
};

// A block of corner normals made for one build, freed with its holder: the
// build, or the write it hands on.
struct HeldNormals {
    PartNormalCache entry{};
    HeldNormals() = default;
    HeldNormals(const HeldNormals&) = delete;
    HeldNormals& operator=(const HeldNormals&) = delete;
    ~HeldNormals() { doc_part_normal_cache_free(&entry); }
};

}  // namespace

int ogl2_build_face_buffer_with(Document* doc, int part, FaceVertexBuffer* buffer,
                                const double* corner_normals, int count, int bounds_solid,
                                PartNormalCache* normals_owner) {
    const int rc = ogl2_part_triangles_ensure(doc, part);
    if (rc < 0) return rc;
    // The corner normals go into the buffer only: unless the part keeps them
    // already or the caller made them, they are made for this build and
    // freed after it.
    HeldNormals own;
    int normal_count = count;
    const double* normals = corner_normals;
    if (normals == nullptr)
        normals = doc_part_corner_normals_once(doc, part, &own.entry, &normal_count);
    if (normals == nullptr) return -1;
    // The entry that owns the block (made here, or by the caller), which a
    // handed write takes; an empty one when the block is the part's own,
    // which stays while the batch is open. Null, or owning another block:
    // the block may not outlive this call, and nothing is handed on.
    PartNormalCache* owner = corner_normals == nullptr ? &own.entry : normals_owner;
    const bool block_outlives =
        owner != nullptr && (owner->corner_normals == normals || owner->corner_normals == nullptr);
    FaceWrite w(*doc);
    ogl2_texture_frame_setup(doc, part, &w.frame);
    ogl2_face_buffer_free(buffer);
    int triangles = 0;
    if (ogl2_part_triangles_get(*doc, part, &triangles, &w.all) < 0) return -1;
    w.runs = ogl2_part_face_runs(*doc, part);
    if (w.runs == nullptr) return -1;
    w.first_point = doc_part_first_point(*doc, part);
    w.faces = std::max(doc_part_face_count(*doc, part), 0);
    w.points = std::max(doc_part_point_count(*doc, part), 0);
    long listed = 0;
    for (int f = 1; f <= w.faces; ++f) listed += std::max(w.runs[2 * f + 1], 0);
    w.n = 3 * static_cast<int>(std::min<long>(listed, std::max(triangles, 0)));
    w.normals = normals;
    w.normal_count = normal_count;
    // Without a mapping every corner has the same texture coordinates.
    w.mapped = w.frame.kind >= kMappingPlanar && w.frame.kind <= kMappingCylindrical;
    static constexpr double kOrigin[3] = {};
    ogl2_face_texture_coords(&w.frame, kOrigin, kOrigin, kOrigin, w.plain_uv[0], w.plain_uv[1],
                             w.plain_uv[2]);
    const int n = w.n;
    const int bytes = n * static_cast<int>(sizeof(FaceVertex));
    // Into a store mapped for them where that works: straight into it when
    // its memory is aligned for streaming stores (on a writer of the batch
    // where the data stays until it ends), else built in scratch and copied;
    // else built in scratch and uploaded.
    bool placed = false;
    bool indexed = false;         // the position indices are set
    FaceVertex* built = nullptr;  // the vertices in scratch, once written there
    auto build_in_scratch = [&]() -> FaceVertex* {
        auto* v = reinterpret_cast<FaceVertex*>(
            scratch((3 * static_cast<size_t>(triangles) + 24) * sizeof(FaceVertex)));
        return v != nullptr && w.write<false>(v) ? v : nullptr;
    };
    if (void* at = ogl2_shared_buffer_map(SharedBufferKind::Faces, &buffer->buffer, bytes)) {
        auto* to = static_cast<FaceVertex*>(at);
        std::uint32_t* reads = ogl2_shared_buffer_position_indices(buffer->buffer);
        const bool streamed = kStreamStores && reinterpret_cast<std::uintptr_t>(at) % 16 == 0;
        if (streamed && reads != nullptr && block_outlives && ogl2_shared_buffers_batch_writers()) {
            if (!w.corners_valid()) {
                ogl2_shared_buffer_unmap(&buffer->buffer, 0);
                return -1;
            }
            std::shared_ptr<HeldNormals> held;
            if (owner->corner_normals == normals) {
                try {
                    held = std::make_shared<HeldNormals>();
                } catch (const std::bad_alloc&) {
                    ogl2_shared_buffer_unmap(&buffer->buffer, 0);
                    return -1;
                }
                doc_part_normal_cache_move(&held->entry, owner);
            }
            const bool on_stack = w.points < FaceWrite::kStackPoints;
            if (!on_stack) w.position_indices(reads);  // the corners alone: before the write
            const auto write = [w, to, reads, held, on_stack] {
                w.write<kStreamStores>(to);
                stream_fence();
                if (on_stack) w.position_indices(reads);
            };
            try {
                ogl2_shared_buffers_batch_write(write, bytes);
            } catch (const std::bad_alloc&) {
                write();  // no room to hand it on
            }
            placed = ogl2_shared_buffer_unmap(&buffer->buffer, 1) == 0;
            indexed = true;
        } else if (streamed) {
            const bool written = w.write<kStreamStores>(to);
            stream_fence();
            if (!written) {
                ogl2_shared_buffer_unmap(&buffer->buffer, 0);
                return -1;
            }
            placed = ogl2_shared_buffer_unmap(&buffer->buffer, 1) == 0;
        } else {
            built = build_in_scratch();
            if (built == nullptr) {
                ogl2_shared_buffer_unmap(&buffer->buffer, 0);
                return -1;
            }
            copy_to_store(at, built, static_cast<std::size_t>(bytes));
            placed = ogl2_shared_buffer_unmap(&buffer->buffer, 1) == 0;
        }
    }
    if (!placed) {
        if (built == nullptr) built = build_in_scratch();
        if (built == nullptr || !upload(SharedBufferKind::Faces, &buffer->buffer, built, bytes))
            return -1;
    }
    if (!indexed)
        if (std::uint32_t* reads = ogl2_shared_buffer_position_indices(buffer->buffer))
            w.position_indices(reads);
    buffer->vertex_count = n;
    buffer->mapping_kind = w.frame.kind;
    buffer->bounds_solid = bounds_solid >= 0 ? bounds_solid : -1;
    buffer->valid = 1;
    return 0;
}
