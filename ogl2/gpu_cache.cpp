// Display caches of parts and groups (see gpu_cache.h).
#include "ogl2/gpu_cache.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <thread>

#include "model/normals.h"
#include "model/part_slots.h"
#include "model/services_used.h"
#include "platform/process.h"
#include "ogl2/geometry_upload.h"
#include "ogl2/gl_buffers.h"
#include "ogl2/services_used.h"
#include "ogl2/shared_context.h"
#include "ogl2/view_transform.h"

namespace {

// Bits of a part's first change mask word and what they make stale.
constexpr std::uint32_t kPointBits = 0x13;
constexpr std::uint32_t kEdgeBits = 0x3B;
constexpr std::uint32_t kFaceBits = 0x8F;
constexpr std::uint32_t kMaterialBits = 0xA0;
// Bits of a group's first change mask word that drop its markers.
constexpr std::uint32_t kGroupBits = 0x8FFFFFFF;

GpuVertexBuffer* group_cache(Document* doc, int group) {
    if (doc->groups.gpu_caches == nullptr || group < 0 || group > doc->groups.capacity + 3)
        return nullptr;
    return &doc->groups.gpu_caches[group];
}

PartGpuCache* part_cache(Document* doc, int part) {
    if (doc->gpu_caches == nullptr || part < 1 || part > doc->parts.capacity) return nullptr;
    return &doc->gpu_caches[part];
}

// The entry of a counted part whose cache is about to be built; makes the
// array on first use.
PartGpuCache* part_cache_to_build(Document* doc, int part) {
    if (part < 1 || part > doc->parts.count || doc_part_gpu_caches_make(doc) != 0) return nullptr;
    return part_cache(doc, part);
}

void part_cache_free(PartGpuCache* c) {
    ogl2_point_buffer_free(&c->points);
    ogl2_edge_buffer_free(&c->edges);
    ogl2_edge_buffer_free(&c->hidden_edges);
    ogl2_face_buffer_free(&c->faces);
    if (c->material) c->material = nullptr;
    if (c->dominant_linetype != 0) c->dominant_linetype = 0;
    if (c->dominant_pen != 0) c->dominant_pen = 0;
}

// A matrix applied after an earlier one; a record that never carried a
// matrix (all zero bytes) counts as the identity.
// A buffer that holds nothing needs no free. Such a record is left as it is:
// a freed record differs from it only in its matrix, which is not in use. The
// caches of a loaded project are untouched zero pages until first drawn,
// and every part's caches are dropped at least once on the way there.
bool holds_nothing(const GlBufferObject& b) {
    return b.size == 0 && b.capacity == 0 && b.name == 0 && !b.data;
}
bool holds_nothing(const GpuVertexBuffer& b) {
    return b.valid == 0 && b.apply_matrix == 0 && b.count1 == 0 && b.count2 == 0 && b.count3 == 0 &&
           holds_nothing(b.buffer);
}
bool holds_nothing(const EdgeVertexBuffer& b) {
    return b.valid == 0 && b.apply_matrix == 0 && b.run_count == 0 && !b.runs && b.kinds == 0 &&
           holds_nothing(b.buffer);
}
bool holds_nothing(const FaceVertexBuffer& b) {
    return b.valid == 0 && b.apply_matrix == 0 && b.mapping_kind == 0 && b.vertex_count == 0 &&
           b.bounds_solid == 0 && holds_nothing(b.buffer);
}

bool holds_nothing(const PartGpuCache& c) {
    return holds_nothing(c.points) && holds_nothing(c.edges) && holds_nothing(c.hidden_edges) &&
           holds_nothing(c.faces) && c.material == nullptr && c.dominant_pen == 0 &&
           c.dominant_linetype == 0;
}

void transform_matrix(Matrix4* m, std::int32_t* apply, const Matrix4* t) {
    if (*apply == 0) {
        *m = *t;
    } else {
        ogl2_matrix_premultiply(m, t);
    }
    *apply = 1;
}

}  // namespace

// ---- the three buffer kinds ---------------------------------------------------------

void ogl2_point_buffer_free(GpuVertexBuffer* b) {
    if (holds_nothing(*b)) return;
    ogl2_buffer_free(&b->buffer);
    ogl2_point_buffer_forget(b);
}

void ogl2_edge_buffer_free(EdgeVertexBuffer* b) {
    if (holds_nothing(*b)) return;
    std::free(b->runs);
    ogl2_buffer_free(&b->buffer);
    ogl2_edge_buffer_forget(b);
}

void ogl2_face_buffer_free(FaceVertexBuffer* b) {
    if (holds_nothing(*b)) return;
    ogl2_buffer_free(&b->buffer);
    ogl2_face_buffer_forget(b);
}

void ogl2_point_buffer_forget(GpuVertexBuffer* b) {
    *b = GpuVertexBuffer{};
    b->matrix = ogl2_matrix_identity();
}

void ogl2_edge_buffer_forget(EdgeVertexBuffer* b) {
    *b = EdgeVertexBuffer{};
    b->matrix = ogl2_matrix_identity();
}

void ogl2_face_buffer_forget(FaceVertexBuffer* b) {
    *b = FaceVertexBuffer{};
    b->matrix = ogl2_matrix_identity();
}

// ---- group caches -------------------------------------------------------------------

void ogl2_group_caches_free_all(Document* doc) {
    if (doc->groups.gpu_caches == nullptr) return;
    for (int g = 0; g <= doc->groups.count; ++g) ogl2_group_cache_free(doc, g);
}

void ogl2_group_cache_reset(Document* doc, int group) {
    if (GpuVertexBuffer* c = group_cache(doc, group)) ogl2_point_buffer_forget(c);
}

void ogl2_group_cache_free(Document* doc, int group) {
    GpuVertexBuffer* c = group_cache(doc, group);
    if (c == nullptr) return;
    ogl2_make_shared_context_current();
    ogl2_point_buffer_free(c);
}

void ogl2_group_cache_on_change(Document* doc, int group, unsigned first_mask) {
    if ((first_mask & kGroupBits) == 0) return;
    ogl2_group_cache_free(doc, group);
}

GpuVertexBuffer* ogl2_group_cache_fetch(Document* doc, int group) {
    if (group < 1 || group > doc->groups.count) return nullptr;
    GpuVertexBuffer* c = group_cache(doc, group);
    if (c == nullptr) return nullptr;
    if (c->valid == 0 && ogl2_build_group_buffer(doc, group, c) < 0) return nullptr;
    return c;
}

void ogl2_group_cache_move(Document* doc, int target, int source) {
    GpuVertexBuffer* t = group_cache(doc, target);
    GpuVertexBuffer* s = group_cache(doc, source);
    if (t == nullptr || s == nullptr || t == s) return;
    *t = *s;
    ogl2_point_buffer_forget(s);
}

// ---- part caches --------------------------------------------------------------------

void ogl2_element_caches_free_all(Document* doc) {
    if (doc->gpu_caches == nullptr) return;
    ogl2_make_shared_context_current();
    for (int p = 1; p <= doc->parts.count; ++p) part_cache_free(&doc->gpu_caches[p]);
}

void ogl2_element_cache_free(PartGpuCache* entry) {
    ogl2_make_shared_context_current();
    part_cache_free(entry);
}

void ogl2_element_cache_reset(PartGpuCache* entry) {
    // A record that holds nothing is left unwritten: it differs from a reset
    // one only in matrices that are not in use, and the records of slots
    // fresh from growth stay untouched pages until their parts are drawn.
    if (holds_nothing(*entry)) return;
    ogl2_point_buffer_forget(&entry->points);
    ogl2_edge_buffer_forget(&entry->edges);
    ogl2_edge_buffer_forget(&entry->hidden_edges);
    ogl2_face_buffer_forget(&entry->faces);
    entry->material = nullptr;
    entry->dominant_linetype = 0;
    entry->dominant_pen = 0;
}

void ogl2_element_cache_move(PartGpuCache* target, PartGpuCache* source) {
    if (target == source) return;
    // An empty cache moved onto an empty one changes nothing in use (only
    // matrices that no one reads). The parts of a large project that has not
    // been drawn yet all move so when it is compacted; their records stay
    // unwritten, and untouched pages stay untouched.
    if (holds_nothing(*source) && holds_nothing(*target)) return;
    *target = *source;
    ogl2_element_cache_reset(source);
}

int ogl2_element_cache_invalidate(Document* doc, int part, uint32_t part_mask, uint32_t group_mask,
                                  uint32_t ngo_mask, uint32_t doc_mask, uint32_t fifth_mask) {
    (void)group_mask;
    (void)ngo_mask;
    (void)doc_mask;
    (void)fifth_mask;
    const int result = static_cast<int>(part_mask & kMaterialBits);
    PartGpuCache* c = part_cache(doc, part);
    // A cache that holds nothing has nothing to free or forget: the parts of
    // a project not yet drawn (a load renumbers them all) need no context.
    if (c == nullptr || holds_nothing(*c)) return result;
    ogl2_make_shared_context_current();
    if (part_mask & kPointBits) ogl2_point_buffer_free(&c->points);
    if (part_mask & kEdgeBits) {
        ogl2_edge_buffer_free(&c->edges);
        ogl2_edge_buffer_free(&c->hidden_edges);
        if (c->dominant_linetype != 0) c->dominant_linetype = 0;
        if (c->dominant_pen != 0) c->dominant_pen = 0;
    }
    if (part_mask & kFaceBits) ogl2_face_buffer_free(&c->faces);
    if ((part_mask & kMaterialBits) && c->material) c->material = nullptr;
    return result;
}

GpuVertexBuffer* ogl2_element_point_buffer(Document* doc, int part) {
    PartGpuCache* c = part_cache_to_build(doc, part);
    if (c == nullptr) return nullptr;
    if (c->points.valid == 0 && ogl2_build_point_buffer(doc, part, &c->points) < 0) return nullptr;
    return &c->points;
}

EdgeVertexBuffer* ogl2_element_edge_buffer(Document* doc, int part, int hidden) {
    PartGpuCache* c = part_cache_to_build(doc, part);
    if (c == nullptr) return nullptr;
    EdgeVertexBuffer* b = hidden ? &c->hidden_edges : &c->edges;
    if (b->valid == 0 && ogl2_build_edge_buffer(doc, part, b, hidden) < 0) return nullptr;
    return b;
}

const EdgeVertexBuffer* ogl2_element_built_edge_buffer(Document* doc, int part, int hidden) {
    if (part < 1 || part > doc->parts.count) return nullptr;
    const PartGpuCache* c = part_cache(doc, part);
    if (c == nullptr) return nullptr;
    const EdgeVertexBuffer* b = hidden ? &c->hidden_edges : &c->edges;
    return b->valid ? b : nullptr;
}

FaceVertexBuffer* ogl2_element_face_buffer(Document* doc, int part) {
    PartGpuCache* c = part_cache_to_build(doc, part);
    if (c == nullptr) return nullptr;
    if (c->faces.valid == 0 && ogl2_build_face_buffer(doc, part, &c->faces) < 0) return nullptr;
    return &c->faces;
}

const FaceVertexBuffer* ogl2_element_built_face_buffer(Document* doc, int part) {
    if (part < 1 || part > doc->parts.count) return nullptr;
    const PartGpuCache* c = part_cache(doc, part);
    return c != nullptr && c->faces.valid ? &c->faces : nullptr;
}

namespace {

// Below this many parts the threads cost more than they save.
constexpr std::size_t kPrepareParallelParts = 2048;
// Parts a thread takes at a time.
constexpr std::size_t kPrepareChunk = 256;
// How many chunks the threads may work beyond the first chunk not yet built.
constexpr int kChunksAhead = 16;

// The processors this process may run on, at most eight.
int prepare_threads() {
    return std::min(platform_usable_processors(), 8);
}

}  // namespace

struct FaceModelsAhead::Corners {
    PartNormalCache own{};  // made for the build alone
    const double* normals = nullptr;
    int count = 0;
    int bounds_solid = -1;  // ogl2_part_triangles_bound_solid's answer; -1: not asked
};

FaceModelsAhead::FaceModelsAhead(Document* doc, const std::vector<int>& parts)
    : doc_(doc), parts_(parts) {
    if (parts.size() < kPrepareParallelParts || input_ucs_enabled(doc, -1) != 0) return;
    chunks_ = static_cast<int>((parts.size() + kPrepareChunk - 1) / kPrepareChunk);
    state_ = std::make_unique<std::atomic<int>[]>(static_cast<std::size_t>(chunks_));
    corners_ = std::make_unique<Corners[]>(kChunksAhead * kPrepareChunk);
    // The caller builds while these work; it takes a chunk only when it
    // finds it untaken.
    const int threads = std::min(prepare_threads() - 1, chunks_);
    for (int t = 0; t < threads; ++t) {
        try {
            pool_.emplace_back([this] { work(); });
        } catch (...) {
            break;  // the threads started, and the caller, do the rest
        }
    }
}

FaceModelsAhead::~FaceModelsAhead() {
    next_.store(chunks_);   // the threads take no further chunk
    built_.store(chunks_);  // and none waits for room
    built_.notify_all();
    for (std::thread& t : pool_) t.join();
    if (corners_)
        for (std::size_t i = 0; i < kChunksAhead * kPrepareChunk; ++i)
            doc_part_normal_cache_free(&corners_[i].own);
}

// As the face-buffer build asks for them: triangles, the face normals, then
// the corner normals, into the chunk's place in the ring unless the part
// keeps its own.
void FaceModelsAhead::make(int chunk) {
    const std::size_t from = static_cast<std::size_t>(chunk) * kPrepareChunk;
    const std::size_t to = std::min(parts_.size(), from + kPrepareChunk);
    Corners* ring = &corners_[static_cast<std::size_t>(chunk % kChunksAhead) * kPrepareChunk];
    for (std::size_t i = from; i < to; ++i) {
        const int p = parts_[i];
        Corners& c = ring[i - from];
        if (ogl2_part_triangles_ensure(doc_, p) >= 0 && doc_part_face_normals_build(doc_, p) >= 0) {
            c.normals = doc_part_corner_normals_once(doc_, p, &c.own, &c.count);
            c.bounds_solid = ogl2_part_triangles_bound_solid(*doc_, p);
        }
    }
    state_[static_cast<std::size_t>(chunk)].store(2);
    state_[static_cast<std::size_t>(chunk)].notify_all();
}

void FaceModelsAhead::work() {
    for (int c; (c = next_.fetch_add(1)) < chunks_;) {
        // Room in the ring: until the builds have reached this chunk's
        // predecessor there.
        for (int b = built_.load(); c >= b + kChunksAhead; b = built_.load()) built_.wait(b);
        int free = 0;
        if (state_[static_cast<std::size_t>(c)].compare_exchange_strong(free, 1)) make(c);
    }
}

void FaceModelsAhead::release_chunk(int chunk) {
    Corners* ring = &corners_[static_cast<std::size_t>(chunk % kChunksAhead) * kPrepareChunk];
    for (std::size_t k = 0; k < kPrepareChunk; ++k) {
        doc_part_normal_cache_free(&ring[k].own);
        ring[k] = Corners{};
    }
}

void FaceModelsAhead::ready(std::size_t i) {
    if (chunks_ == 0) return;
    const int c = static_cast<int>(i / kPrepareChunk);
    // The builds have left the chunks before this one: their room goes to
    // the chunks ahead.
    if (const int b = built_.load(); c > b) {
        for (int done = b; done < c; ++done) release_chunk(done);
        built_.store(c);
        built_.notify_all();
    }
    std::atomic<int>& state = state_[static_cast<std::size_t>(c)];
    int free = 0;
    if (state.compare_exchange_strong(free, 1)) {
        make(c);
        return;
    }
    state.wait(1);  // taken by a thread: until it is made
}

FaceVertexBuffer* FaceModelsAhead::build(std::size_t i) {
    ready(i);
    const int part = parts_[i];
    if (chunks_ == 0) return ogl2_element_face_buffer(doc_, part);
    PartGpuCache* c = part_cache_to_build(doc_, part);
    if (c == nullptr) return nullptr;
    // The build may take the block made for it: its vertices may be
    // written after the builds have left this chunk.
    Corners& made = corners_[i % (kChunksAhead * kPrepareChunk)];
    if (c->faces.valid == 0 &&
        ogl2_build_face_buffer_with(doc_, part, &c->faces, made.normals, made.count,
                                    made.bounds_solid, &made.own) < 0)
        return nullptr;
    return &c->faces;
}

void ogl2_element_cache_transform(PartGpuCache* cache, const Matrix4* t) {
    transform_matrix(&cache->edges.matrix, &cache->edges.apply_matrix, t);
    transform_matrix(&cache->hidden_edges.matrix, &cache->hidden_edges.apply_matrix, t);
    transform_matrix(&cache->faces.matrix, &cache->faces.apply_matrix, t);
    transform_matrix(&cache->points.matrix, &cache->points.apply_matrix, t);
}

void ogl2_matrix_from_ucs(Document* doc, Matrix4* out, const Matrix4* in) {
    if (input_ucs_enabled(doc, -1) <= 0) {
        *out = *in;
        return;
    }
    double o[3];
    double r[9];  // world to UCS, row by row
    double q[9];  // UCS to world, row by row
    input_get_ucs_frame(*doc, o, r);
    input_get_ucs_frame_to_world(*doc, o, q);
    Matrix4 w2u = ogl2_matrix_identity();
    Matrix4 u2w = ogl2_matrix_identity();
    for (int row = 0; row < 3; ++row) {
        double t = 0.0;
        for (int col = 0; col < 3; ++col) {
            w2u.m[4 * col + row] = r[3 * row + col];
            u2w.m[4 * col + row] = q[3 * row + col];
            t += r[3 * row + col] * o[col];
        }
        w2u.m[12 + row] = -t;
        u2w.m[12 + row] = o[row];
    }
    Matrix4 tmp;
    ogl2_matrix_multiply(&tmp, &u2w, in);
    ogl2_matrix_multiply(out, &tmp, &w2u);
}

void ogl2_element_cache_translate(Document* doc, int part, double dx, double dy, double dz) {
    PartGpuCache* c = part_cache(doc, part);
    if (c == nullptr) return;
    Matrix4 t = ogl2_matrix_identity();
    t.m[12] = dx;
    t.m[13] = dy;
    t.m[14] = dz;
    ogl2_matrix_from_ucs(doc, &t, &t);
    ogl2_element_cache_transform(c, &t);
}
