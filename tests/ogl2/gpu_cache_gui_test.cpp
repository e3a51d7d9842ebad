// Display caches own their GL buffers: a move hands them over, forget
// deletes nothing, free deletes them (in the shared context).
#include "platform/gl_headers.h"

#include "ogl2/gpu_cache.h"
#include "ogl2/shared_context.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "model/geometry_tables.h"
#include "model/normals.h"
#include "model/part_slots.h"
#include "model/part_table.h"
#include "model/services_used.h"
#include "ogl2/geometry_upload.h"
#include "ogl2/gl_buffers.h"
#include "ogl2/glsl_programs.h"
#include "ogl2/shared_buffers.h"
#include "tests/model/solid_fixture.h"
#include "tests/model/model_fixture.h"
#include "tests/model/part_fixture.h"

namespace KV_FILE_ID {
using namespace kvtest;

class CacheGl : public ModelTest {
protected:
    void SetUp() override {
        ModelTest::SetUp();
        ASSERT_GE(CreateDummyContext(), 0);
        ogl2_make_shared_context_current();
        for (int k = 1; k <= 3; ++k) ASSERT_EQ(add_part(d.doc, 1, k, k, k, k, k, k), k);
        ASSERT_EQ(doc_part_gpu_caches_make(d.doc), 0);
    }
    void TearDown() override {
        ogl2_element_caches_free_all(d.doc);
        // A test that made the buffer entry points count as missing gives
        // them back here, even when it stopped at a failed assertion.
        ogl2_buffer_force_missing_entry_points(0);
        ogl2_destroy_dummy_context();
    }
    static GLuint live_buffer() {
        GLuint name = 0;
        glGenBuffers(1, &name);
        glBindBuffer(GL_ARRAY_BUFFER, name);
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        return name;
    }
    PartGpuCache* cache(int p) { return &d.doc->gpu_caches[p]; }
    // A box's face buffer, which lies in a shared store, and its 36 vertices
    // read back from there; null when it is not built so.
    const FaceVertexBuffer* box_faces_in_store(int box, std::vector<FaceVertex>* v) {
        const FaceVertexBuffer* fb = ogl2_element_face_buffer(d.doc, box);
        if (fb == nullptr || !ogl2_shared_buffer_is_range(fb->buffer) || fb->vertex_count != 36)
            return nullptr;
        v->assign(36, FaceVertex{});
        glBindBuffer(GL_ARRAY_BUFFER, fb->buffer.name);
        glGetBufferSubData(GL_ARRAY_BUFFER, ogl2_shared_buffer_offset(fb->buffer),
                           36 * sizeof(FaceVertex), v->data());
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        return fb;
    }
};

TEST_F(CacheGl, MoveHandsOverTheGlBuffersAndForgetDeletesNothing) {
    ogl2_element_cache_reset(cache(3));
    const GLuint faces = live_buffer();
    const GLuint edges = live_buffer();
    cache(3)->faces.valid = 1;
    cache(3)->faces.buffer.name = faces;
    cache(3)->hidden_edges.valid = 1;
    cache(3)->hidden_edges.buffer.name = edges;

    ogl2_element_cache_free(cache(1));
    ogl2_element_cache_move(cache(1), cache(3));
    ogl2_element_cache_free(cache(3));
    EXPECT_TRUE(glIsBuffer(faces)) << "the source owned nothing any more";
    EXPECT_TRUE(glIsBuffer(edges));

    PartGpuCache copy = *cache(1);
    ogl2_edge_buffer_forget(&cache(1)->hidden_edges);
    EXPECT_TRUE(glIsBuffer(edges)) << "forget deletes nothing";
    cache(1)->hidden_edges = copy.hidden_edges;

    ogl2_element_cache_free(cache(1));
    EXPECT_FALSE(glIsBuffer(faces));
    EXPECT_FALSE(glIsBuffer(edges));
}

TEST_F(CacheGl, InvalidationDeletesOnlyTheDroppedBuffers) {
    ogl2_element_cache_reset(cache(2));
    const GLuint points = live_buffer();
    const GLuint faces = live_buffer();
    cache(2)->points.valid = 1;
    cache(2)->points.buffer.name = points;
    cache(2)->faces.valid = 1;
    cache(2)->faces.buffer.name = faces;
    ogl2_element_cache_invalidate(d.doc, 2, 0x04, 0, 0, 0, 0);
    EXPECT_TRUE(glIsBuffer(points));
    EXPECT_FALSE(glIsBuffer(faces));
}

// Built buffers live in GL: the client copy is released, nothing stays
// bound, and the GL buffer holds the bytes the builder wrote.
TEST_F(CacheGl, FetchedBuffersAreUploadedAsStaticDrawAndReleasedFromClientMemory) {
    const int box = add_solid(d.doc, box_spec(1, 2, 3));
    FaceVertexBuffer* faces = ogl2_element_face_buffer(d.doc, box);
    ASSERT_NE(faces, nullptr);
    EdgeVertexBuffer* edges = ogl2_element_edge_buffer(d.doc, box, 0);
    ASSERT_NE(edges, nullptr);
    for (const GlBufferObject* b : {&faces->buffer, &edges->buffer}) {
        ASSERT_NE(b->name, 0u);
        EXPECT_EQ(b->data, nullptr) << "the client copy is freed";
        glBindBuffer(GL_ARRAY_BUFFER, b->name);
        GLint usage = 0, size = 0;
        glGetBufferParameteriv(GL_ARRAY_BUFFER, GL_BUFFER_USAGE, &usage);
        glGetBufferParameteriv(GL_ARRAY_BUFFER, GL_BUFFER_SIZE, &size);
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        EXPECT_EQ(usage, GL_STATIC_DRAW);
        EXPECT_GE(size, ogl2_shared_buffer_offset(*b) + b->size)
            << "the range lies inside the buffer";
    }
    GLint bound = -1;
    glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &bound);
    EXPECT_EQ(bound, 0);
    EXPECT_EQ(faces->vertex_count, 36);
    // A corner read back from GL is a corner of the box.
    std::vector<FaceVertex> v(36);
    glBindBuffer(GL_ARRAY_BUFFER, faces->buffer.name);
    glGetBufferSubData(GL_ARRAY_BUFFER, ogl2_shared_buffer_offset(faces->buffer),
                       36 * sizeof(FaceVertex), v.data());
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    for (const FaceVertex& c : v) {
        EXPECT_TRUE(c.x == 0 || c.x == 1);
        EXPECT_TRUE(c.z == 0 || c.z == 3);
    }
    ogl2_element_cache_invalidate(d.doc, box, 0x8F, 0, 0, 0, 0);
    EXPECT_EQ(faces->buffer.name, 0u);
}

// On the pen-line path a part's edges lie in a shared store as 32-byte
// vertices whose four attributes are bytes (display pen, line type, own pen,
// wider), and read back as the planar layout of a buffer of their own holds
// them with four ints; a part with a value a byte cannot hold keeps a buffer
// of its own.
TEST_F(CacheGl, PenLineEdgesTakeByteAttributesInAStore) {
    d->settings.line_program = kLinePathProgram;
    const int box = add_solid(d.doc, box_spec(1, 2, 3));
    const int first = doc_part_first_edge(*d.doc, box);
    doc_edge_set_linetype_pen(d.doc, box, first, 3, 7);
    const auto read = [](const GlBufferObject& b) {
        std::vector<unsigned char> out(std::size_t(b.size));
        glBindBuffer(GL_ARRAY_BUFFER, b.name);
        glGetBufferSubData(GL_ARRAY_BUFFER, ogl2_shared_buffer_offset(b), b.size, out.data());
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        return out;
    };
    const auto i32 = [](const std::vector<unsigned char>& v, std::size_t at) {
        std::int32_t x;
        std::memcpy(&x, v.data() + at, sizeof x);
        return x;
    };
    const auto f32 = [](const std::vector<unsigned char>& v, std::size_t at) {
        float x;
        std::memcpy(&x, v.data() + at, sizeof x);
        return x;
    };

    ogl2_shared_buffers_use(0);
    const EdgeVertexBuffer* own = ogl2_element_edge_buffer(d.doc, box, 0);
    ASSERT_NE(own, nullptr);
    ASSERT_FALSE(ogl2_shared_buffer_is_range(own->buffer));
    const std::size_t n = std::size_t(own->buffer.size) / kEdgeShaderVertexBytes;
    ASSERT_GT(n, 0u);
    const std::vector<unsigned char> planar = read(own->buffer);
    ogl2_element_cache_invalidate(d.doc, box, 0x08, 0, 0, 0, 0);

    ogl2_shared_buffers_use(1);
    const EdgeVertexBuffer* stored = ogl2_element_edge_buffer(d.doc, box, 0);
    ASSERT_NE(stored, nullptr);
    ASSERT_TRUE(ogl2_shared_buffer_is_range(stored->buffer));
    EXPECT_EQ(stored->buffer.size, int(n) * kEdgeShaderStoreVertexBytes);
    EXPECT_EQ(ogl2_shared_buffer_offset(stored->buffer) % kEdgeShaderStoreVertexBytes, 0)
        << "ranges start at whole vertices";
    const std::vector<unsigned char> interleaved = read(stored->buffer);
    bool dashed = false;
    for (std::size_t k = 0; k < n; ++k) {
        SCOPED_TRACE(k);
        const std::size_t v = k * kEdgeShaderStoreVertexBytes;
        for (int c = 0; c < 3; ++c) {
            EXPECT_EQ(f32(interleaved, v + 4 * c), f32(planar, 12 * k + 4 * c)) << "position";
            EXPECT_EQ(f32(interleaved, v + 12 + 4 * c), f32(planar, 12 * n + 12 * k + 4 * c))
                << "normal";
        }
        EXPECT_EQ(f32(interleaved, v + 24), f32(planar, 24 * n + 4 * k)) << "running length";
        for (int a = 0; a < 4; ++a)
            EXPECT_EQ(int(interleaved[v + 28 + a]), i32(planar, 28 * n + 16 * k + 4 * a))
                << "attribute " << a;
        dashed = dashed || interleaved[v + 29] == 3;
    }
    EXPECT_TRUE(dashed) << "the dashed edge's line type is there";

    // A pen beyond a byte (the hidden edges' pen is a setting): the part's
    // hidden edges keep a buffer of their own with ints.
    d->settings.UkpenSolid = 300;
    const EdgeVertexBuffer* wide = ogl2_element_edge_buffer(d.doc, box, 1);
    ASSERT_NE(wide, nullptr);
    EXPECT_FALSE(ogl2_shared_buffer_is_range(wide->buffer));
    const std::vector<unsigned char> ints = read(wide->buffer);
    const std::size_t m = ints.size() / kEdgeShaderVertexBytes;
    ASSERT_GT(m, 0u);
    for (std::size_t k = 0; k < m; ++k) EXPECT_EQ(i32(ints, 28 * m + 16 * k), 300) << k;
}

// On the fixed-function path a part's edges lie in a shared store as 24-byte
// vertices (position, pen, running length, edge flag) and read back as the
// planar layout of a buffer of their own holds them, outline triangles and
// dashed edges included.
TEST_F(CacheGl, FixedFunctionEdgesInAStoreMatchTheirOwnBuffer) {
    d->settings.line_program = kLinePathFixed;
    const int box = add_solid(d.doc, box_spec(1, 2, 3));
    const int first = doc_part_first_edge(*d.doc, box);
    doc_edge_set_linetype_pen(d.doc, box, first, 3, 7);
    // A soft edge between two faces is drawn only where it outlines the part.
    int a = 0, b = 0, f1 = 0, f2 = 0;
    doc_edge_points(*d.doc, 0, first + 1, &a, &b);
    doc_edge_faces(*d.doc, 0, first + 1, &f1, &f2);
    ASSERT_NE(f2, 0);
    doc_edge_set_points(d.doc, 0, first + 1, -a, b);
    const auto read = [](const GlBufferObject& buf) {
        std::vector<unsigned char> out(std::size_t(buf.size));
        glBindBuffer(GL_ARRAY_BUFFER, buf.name);
        glGetBufferSubData(GL_ARRAY_BUFFER, ogl2_shared_buffer_offset(buf), buf.size, out.data());
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        return out;
    };
    const auto f32 = [](const std::vector<unsigned char>& v, std::size_t at) {
        float x;
        std::memcpy(&x, v.data() + at, sizeof x);
        return x;
    };

    ogl2_shared_buffers_use(0);
    const EdgeVertexBuffer* own = ogl2_element_edge_buffer(d.doc, box, 0);
    ASSERT_NE(own, nullptr);
    ASSERT_FALSE(ogl2_shared_buffer_is_range(own->buffer));
    const std::size_t n = std::size_t(own->buffer.size) / kEdgeFixedVertexBytes;
    ASSERT_GT(n, 0u);
    const std::vector<unsigned char> planar = read(own->buffer);
    const int runs = own->run_count;
    ogl2_element_cache_invalidate(d.doc, box, 0x08, 0, 0, 0, 0);

    ogl2_shared_buffers_use(1);
    const EdgeVertexBuffer* stored = ogl2_element_edge_buffer(d.doc, box, 0);
    ASSERT_NE(stored, nullptr);
    ASSERT_TRUE(ogl2_shared_buffer_is_range(stored->buffer));
    ASSERT_EQ(stored->buffer.size, int(n) * kEdgeFixedVertexBytes);
    EXPECT_EQ(stored->run_count, runs);
    const std::vector<unsigned char> interleaved = read(stored->buffer);
    bool dashed = false, outline = false;
    for (std::size_t k = 0; k < n; ++k) {
        SCOPED_TRACE(k);
        const std::size_t v = k * kEdgeFixedVertexBytes;
        for (int c = 0; c < 3; ++c)
            EXPECT_EQ(f32(interleaved, v + 4 * c), f32(planar, 12 * k + 4 * c)) << "position";
        EXPECT_EQ(f32(interleaved, v + 12), f32(planar, 12 * n + 4 * k)) << "pen";
        EXPECT_EQ(f32(interleaved, v + 16), f32(planar, 16 * n + 4 * k)) << "running length";
        for (int f = 0; f < 4; ++f)
            EXPECT_EQ(interleaved[v + 20 + f], planar[20 * n + 4 * k + f]) << "edge flag " << f;
        dashed = dashed || f32(interleaved, v + 16) > 0;
        outline = outline || interleaved[v + 20] == 0;
    }
    EXPECT_TRUE(dashed) << "the dashed edge's running lengths are there";
    EXPECT_TRUE(outline) << "the outline triangles are there";
}

// A box's 36 face vertices lie at its 8 corners: a draw of positions alone
// reads each corner through the first slot of the part's range that has it,
// and never a slot with another position.
TEST_F(CacheGl, FaceSlotsReadTheFirstSlotWithTheirPosition) {
    const int box = add_solid(d.doc, box_spec(1, 2, 3));
    std::vector<FaceVertex> v;
    const FaceVertexBuffer* fb = box_faces_in_store(box, &v);
    ASSERT_NE(fb, nullptr);
    const GLuint elements = ogl2_shared_buffer_position_elements(fb->buffer.name);
    ASSERT_NE(elements, 0u);
    const int base = ogl2_shared_buffer_offset(fb->buffer) / 32;
    std::vector<std::uint32_t> reads(36);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, elements);
    glGetBufferSubData(GL_ELEMENT_ARRAY_BUFFER, 4 * base, 4 * 36, reads.data());
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    const auto same_place = [&](int a, int b) {
        return std::memcmp(&v[std::size_t(a)].x, &v[std::size_t(b)].x, 3 * sizeof(float)) == 0;
    };
    std::vector<int> distinct;
    for (int k = 0; k < 36; ++k) {
        SCOPED_TRACE(k);
        const int r = int(reads[std::size_t(k)]) - base;
        ASSERT_GE(r, 0);
        ASSERT_LE(r, k);
        EXPECT_TRUE(same_place(r, k));
        for (int j = 0; j < r; ++j) EXPECT_FALSE(same_place(j, k)) << "not the first with it";
        if (r == k) distinct.push_back(k);
    }
    EXPECT_EQ(distinct.size(), 8u);
}

// Face vertices streamed straight into a shared store are byte for byte
// those built in client memory, for boxes whose coordinates a float cannot
// hold exactly, at several places in the store.
TEST_F(CacheGl, FaceVerticesInAStoreAreTheBytesOfAClientBuild) {
    std::vector<int> boxes;
    for (int k = 0; k < 3; ++k)
        boxes.push_back(add_solid(d.doc, box_spec(1.1 + k, 2.3, 3.7, 0.1 * k, 1e5 / 3, -7.9)));
    std::vector<std::vector<FaceVertex>> in_store;
    for (const int box : boxes) {
        std::vector<FaceVertex> v;
        ASSERT_NE(box_faces_in_store(box, &v), nullptr);
        in_store.push_back(v);
    }
    ogl2_buffer_force_missing_entry_points(1);
    for (std::size_t k = 0; k < boxes.size(); ++k) {
        SCOPED_TRACE(k);
        ogl2_element_cache_invalidate(d.doc, boxes[k], 0x8F, 0, 0, 0, 0);
        const FaceVertexBuffer* fb = ogl2_element_face_buffer(d.doc, boxes[k]);
        ASSERT_NE(fb, nullptr);
        ASSERT_NE(fb->buffer.data, nullptr) << "built in client memory";
        ASSERT_EQ(fb->vertex_count, 36);
        EXPECT_EQ(std::memcmp(fb->buffer.data, in_store[k].data(), 36 * sizeof(FaceVertex)), 0);
    }
}

// A frame's face pass: the model work made ahead on threads and the
// vertices written by the batch's writers. Every part's vertices and
// position indices are those of a build on its own outside a batch, whether
// the part keeps its corner normals (every tenth) or they were made for the
// build; those not kept before are not kept after.
TEST_F(CacheGl, FacesWrittenByTheBatchWritersEqualBuildsOnTheirOwn) {
    constexpr int kParts = 3000;  // enough for the threads ahead and many groups
    OwnedDocument serial;
    for (int k = 1; k <= 3; ++k) ASSERT_EQ(add_part(serial.doc, 1, k, k, k, k, k, k), k);
    // Two prisms over a polygon of 1,100 corners first: parts of more points
    // than a writer's table holds, whose position indices the builder sets.
    std::vector<std::pair<double, double>> polygon;
    for (int k = 0; k < 1100; ++k)
        polygon.emplace_back(5 * std::cos(k * 2 * M_PI / 1100), 5 * std::sin(k * 2 * M_PI / 1100));
    constexpr int kPrisms = 2;
    std::vector<int> parts;
    for (int k = 0; k < kParts; ++k) {
        const SolidSpec spec =
            k < kPrisms ? prism_spec(polygon, 3.0 + k)
                        : box_spec(1.1 + k % 7, 2.3, 3.7 + k % 5, 0.1 * k, 1e5 / 3, -7.9);
        parts.push_back(add_solid(d.doc, spec));
        ASSERT_EQ(add_solid(serial.doc, spec), parts.back());
    }
    ASSERT_EQ(doc_part_gpu_caches_make(d.doc), 0);
    ASSERT_EQ(doc_part_gpu_caches_make(serial.doc), 0);
    for (std::size_t i = 0; i < parts.size(); i += 10) {
        int count = 0;
        ASSERT_GE(ogl2_part_triangles_ensure(d.doc, parts[i]), 0);
        ASSERT_NE(doc_part_corner_normals(d.doc, parts[i], &count), nullptr);
    }
    {
        FaceModelsAhead ahead(d.doc, parts);
        ogl2_shared_buffers_batch_begin();
        for (std::size_t i = 0; i < parts.size(); ++i) ASSERT_NE(ahead.build(i), nullptr) << i;
        ASSERT_EQ(ogl2_shared_buffers_batch_end(), 0);
    }
    const auto vertices = [](const FaceVertexBuffer& fb) {
        std::vector<FaceVertex> v(std::size_t(fb.vertex_count));
        glBindBuffer(GL_ARRAY_BUFFER, fb.buffer.name);
        glGetBufferSubData(GL_ARRAY_BUFFER, ogl2_shared_buffer_offset(fb.buffer),
                           fb.vertex_count * GLsizeiptr(sizeof(FaceVertex)), v.data());
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        return v;
    };
    // Which earlier slot of its range each slot reads.
    const auto reads = [](const FaceVertexBuffer& fb) {
        const int base = ogl2_shared_buffer_offset(fb.buffer) / int(sizeof(FaceVertex));
        const std::uint32_t* r = ogl2_shared_buffer_position_indices(fb.buffer);
        std::vector<int> out;
        for (int k = 0; r != nullptr && k < fb.vertex_count; ++k) out.push_back(int(r[k]) - base);
        return out;
    };
    for (std::size_t i = 0; i < parts.size(); ++i) {
        SCOPED_TRACE(i);
        const int p = parts[i];
        const FaceVertexBuffer* b = ogl2_element_built_face_buffer(d.doc, p);
        const FaceVertexBuffer* s = ogl2_element_face_buffer(serial.doc, p);
        ASSERT_NE(b, nullptr);
        ASSERT_NE(s, nullptr);
        ASSERT_TRUE(ogl2_shared_buffer_is_range(b->buffer));
        ASSERT_TRUE(ogl2_shared_buffer_is_range(s->buffer));
        const bool prism = i < kPrisms;
        ASSERT_EQ(b->vertex_count, prism ? 3 * (2 * 1100 + 2 * 1098) : 36);
        ASSERT_EQ(s->vertex_count, b->vertex_count);
        const std::vector<FaceVertex> bv = vertices(*b), sv = vertices(*s);
        ASSERT_EQ(std::memcmp(bv.data(), sv.data(), bv.size() * sizeof(FaceVertex)), 0);
        const std::vector<int> br = reads(*b);
        ASSERT_EQ(br.size(), bv.size());
        ASSERT_EQ(br, reads(*s));
        EXPECT_EQ(std::count_if(br.begin(), br.end(), [k = 0](int r) mutable { return r == k++; }),
                  prism ? 2200 : 8)
            << "one slot reads itself for each corner point";
        const bool kept = i % 10 == 0;
        EXPECT_EQ(d->normals[p].corner_normals != nullptr, kept);
    }
    ogl2_element_caches_free_all(serial.doc);
}

}  // namespace KV_FILE_ID
