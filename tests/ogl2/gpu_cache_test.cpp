// Display caches of parts and groups without GL: what the change masks drop,
// ownership through move and forget, and translations kept as a matrix.
#include "ogl2/gpu_cache.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <numeric>
#include <utility>
#include <vector>

#include "model/groups.h"
#include "model/normals.h"
#include "model/part_slots.h"
#include "model/services_used.h"
#include "ogl2/geometry_upload.h"
#include "ogl2/view_transform.h"
#include "tests/model/model_fixture.h"
#include "tests/model/part_fixture.h"
#include "tests/model/solid_fixture.h"

namespace KV_FILE_ID {
using namespace kvtest;

// DisplayMaterialTag is an empty type whose global instance gives a fixed, distinct address.
// fake_material casts that address to a material pointer so the tests can check, by pointer
// comparison alone, that the material link is kept, moved or cleared; no shown code reads through
// it.
struct DisplayMaterialTag {};
DisplayMaterialTag g_material;
DisplayMaterial* fake_material() {
    return reinterpret_cast<DisplayMaterial*>(&g_material);
}

// Returns a zero-filled heap block of size bytes for a cache to own; the tests release it only
// through the cache's free, invalidate and move calls, so a block freed twice or never shows under
// a sanitizer.
void* block(int size) {
    return std::calloc(1, static_cast<std::size_t>(size));
}

// A cache whose four buffers are built, each owning client data (and the
// edges their run arrays), with a material link and a dominant line type.
void fill(PartGpuCache* c) {
    // Resetting first puts every field that fill does not set (matrices, apply flags, other
    // counters) in its reset state, so each table row starts the same whatever the previous row
    // left.
    ogl2_element_cache_reset(c);
    c->points.valid = 1;
    c->points.count1 = 2;
    // The first value matches the bytes allocated and the last is the owned block; the middle two
    // stay zero.
    c->points.buffer = {32, 0, 0, block(32)};
    // Visible and hidden edges get the same shape, so a mask that drops edges can be checked on
    // both.
    for (EdgeVertexBuffer* e : {&c->edges, &c->hidden_edges}) {
        e->valid = 1;
        e->run_count = 1;
        // The run array is a separate allocation from the vertex block, so the edge rows can
        // confirm that it is released and nulled, not only that the valid flag drops.
        e->runs = static_cast<EdgeDrawRun*>(block(sizeof(EdgeDrawRun)));
        e->kinds = 1;
        e->buffer = {48, 0, 0, block(48)};
    }
    c->faces.valid = 1;
    c->faces.vertex_count = 3;
    c->faces.buffer = {96, 0, 0, block(96)};
    // Both links are non-zero so that a drop shows as null or zero afterwards.
    c->material = fake_material();
    c->dominant_linetype = 5;
}

// Three parts numbered 1 to 3 are added before the cache table is made. cache(p) indexes that
// table by part number with no bounds check, so callers pass 1 to 3.
class PartCaches : public ModelTest {
protected:
    void SetUp() override {
        ModelTest::SetUp();
        // add_part answers the new part's number, which must run 1, 2, 3 in order.
        for (int k = 1; k <= 3; ++k) ASSERT_EQ(add_part(d.doc, 1, k, k, k, k, k, k), k);
        // The table does not exist until doc_part_gpu_caches_make is called.
        EXPECT_EQ(d.doc->gpu_caches, nullptr) << "made when first asked for";
        ASSERT_EQ(doc_part_gpu_caches_make(d.doc), 0);
        ASSERT_NE(d.doc->gpu_caches, nullptr);
    }
    PartGpuCache* cache(int p) { return &d.doc->gpu_caches[p]; }
};

// A byte comparison, so the tests ask for the exact identity that reset writes, not one that is
// only numerically close.
bool is_identity(const Matrix4& m) {
    const Matrix4 id = ogl2_matrix_identity();
    return std::memcmp(&m, &id, sizeof m) == 0;
}

// Each row gives a change mask and which pieces it must drop. The answer is the mask and 0xA0:
// only bits 0x20 and 0x80 come back, and they are the two single bits that drop the material. For
// example, 0x27FF & 0xA0 = 0xA0 and 0x10 & 0xA0 = 0.
TEST_F(PartCaches, ChangeMasksDropWhatTheyMakeStale) {
    struct Row {
        uint32_t mask;
        bool points, edges, faces, material;  // true: dropped
    };
    // 0x04 drops only faces, 0x10 drops points and edges but keeps faces, 0x40 and 0x100 drop
    // nothing, and 0x27FF drops all four pieces.
    const Row rows[] = {
        {0x01, true, true, true, false},     {0x02, true, true, true, false},
        {0x04, false, false, true, false},   {0x08, false, true, true, false},
        {0x10, true, true, false, false},    {0x20, false, true, false, true},
        {0x40, false, false, false, false},  {0x80, false, false, true, true},
        {0x100, false, false, false, false}, {0x27FF, true, true, true, true},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.mask);
        // Slot 2 is filled fresh for every row and freed at the row's end.
        PartGpuCache* c = cache(2);
        fill(c);
        // This copy lets the 0x40 row demand that every byte stays put, pointers and matrices
        // included, not only the valid flags.
        const PartGpuCache before = *c;
        EXPECT_EQ(ogl2_element_cache_invalidate(d.doc, 2, r.mask, 0, 0, 0, 0),
                  static_cast<int>(r.mask & 0xA0));
        EXPECT_EQ(c->points.valid == 0, r.points);
        EXPECT_EQ(c->edges.valid == 0, r.edges);
        EXPECT_EQ(c->hidden_edges.valid == 0, r.edges);
        // The dominant line type goes with the edges: it is zeroed exactly when they are dropped.
        EXPECT_EQ(c->dominant_linetype == 0, r.edges);
        EXPECT_EQ(c->faces.valid == 0, r.faces);
        EXPECT_EQ(c->material == nullptr, r.material);
        // A drop must also release and null the run array; only the visible edges are checked
        // here.
        if (r.edges) {
            EXPECT_EQ(c->edges.runs, nullptr);
        }
        if (r.mask == 0x40) {
            EXPECT_EQ(std::memcmp(c, &before, sizeof before), 0);
        }
        // Frees whatever the invalidation left, so the next row's fill leaks nothing.
        ogl2_element_cache_free(c);
    }
}

// Part 0 and capacity + 1 lie outside the table, so no cache changes. The answer is still the mask
// and 0xA0, and it does not depend on a cache being there: 0x27FF gives 0xA0 and 0x80 gives 0x80.
TEST_F(PartCaches, InvalidatingAPartOutsideTheTableDoesNothing) {
    EXPECT_EQ(ogl2_element_cache_invalidate(d.doc, 0, 0x27FF, 0, 0, 0, 0), 0xA0);
    EXPECT_EQ(ogl2_element_cache_invalidate(d.doc, d.doc->parts.capacity + 1, 0x80, 0, 0, 0, 0),
              0x80);
}

// The target is freed first so that it owns nothing before the move. The move then hands over the
// block pointers and links, and it leaves the source in the reset state: null pointers, line type
// 0 and identity matrices.
TEST_F(PartCaches, MoveHandsOverOwnershipAndClearsTheSource) {
    fill(cache(3));
    void* faces = cache(3)->faces.buffer.data;
    EdgeDrawRun* runs = cache(3)->edges.runs;
    ogl2_element_cache_free(cache(1));
    ogl2_element_cache_move(cache(1), cache(3));
    EXPECT_EQ(cache(1)->faces.buffer.data, faces);
    EXPECT_EQ(cache(1)->edges.runs, runs);
    EXPECT_EQ(cache(1)->material, fake_material());
    EXPECT_EQ(cache(1)->dominant_linetype, 5);
    EXPECT_EQ(cache(3)->faces.buffer.data, nullptr);
    EXPECT_EQ(cache(3)->edges.runs, nullptr);
    EXPECT_EQ(cache(3)->material, nullptr);
    EXPECT_EQ(cache(3)->dominant_linetype, 0);
    // An identity matrix, not a zero one, shows that the source was reset rather than zero-filled.
    EXPECT_TRUE(is_identity(cache(3)->points.matrix));
    // Freeing the source releases nothing twice (ASan would report it).
    ogl2_element_cache_free(cache(3));
    ogl2_element_cache_free(cache(1));
}

// Empty caches, as a loaded project's parts hold them (all zero bytes) or
// as a dropped cache leaves them (reset): moving one onto another skips
// the copy, and both then behave as after the full copy and reset.
TEST_F(PartCaches, MovingAnEmptyCacheOntoAnEmptyOneBehavesAsTheFullMove) {
    // zero fills every byte, including the matrices, as in a freshly loaded slot; reset writes
    // identity matrices instead.
    auto zero = [](PartGpuCache* c) { std::memset(static_cast<void*>(c), 0, sizeof *c); };
    auto reset = [](PartGpuCache* c) { ogl2_element_cache_reset(c); };
    const struct {
        const char* name;
        void (*source)(PartGpuCache*);
        void (*target)(PartGpuCache*);
    } cases[] = {{"zero onto zero", zero, zero},
                 {"zero onto reset", zero, reset},
                 {"reset onto zero", reset, zero},
                 {"reset onto reset", reset, reset}};
    // t is a translation of 5 along x, since m[12] holds the x translation.
    Matrix4 t = ogl2_matrix_identity();
    t.m[12] = 5.0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // fast goes through ogl2_element_cache_move. full is the reference: a plain struct copy
        // followed by a reset of the source.
        PartGpuCache fast[2], full[2];
        for (PartGpuCache* pair : {fast, full}) {
            c.target(&pair[0]);
            c.source(&pair[1]);
        }
        ogl2_element_cache_move(&fast[0], &fast[1]);
        // The copy carries over the source's zero or identity matrices unchanged.
        full[0] = full[1];
        ogl2_element_cache_reset(&full[1]);
        for (int k = 0; k < 2; ++k) {
            // A later translation starts from the identity either way.
            ogl2_element_cache_transform(&fast[k], &t);
            ogl2_element_cache_transform(&full[k], &t);
            // The same translation must leave equal matrices in both pairs, whichever starting
            // state each case gave them.
            for (auto [a, b] :
                 {std::pair{&fast[k].points.matrix, &full[k].points.matrix},
                  std::pair{&fast[k].edges.matrix, &full[k].edges.matrix},
                  std::pair{&fast[k].hidden_edges.matrix, &full[k].hidden_edges.matrix},
                  std::pair{&fast[k].faces.matrix, &full[k].faces.matrix}})
                EXPECT_EQ(std::memcmp(a->m, b->m, sizeof a->m), 0);
            // No buffer in either cache is built after the move.
            EXPECT_EQ(fast[k].points.valid + fast[k].edges.valid + fast[k].faces.valid, 0);
            EXPECT_EQ(fast[k].edges.runs, nullptr);
            EXPECT_EQ(fast[k].faces.buffer.data, nullptr);
            EXPECT_EQ(fast[k].material, full[k].material);
            EXPECT_EQ(fast[k].dominant_pen, full[k].dominant_pen);
        }
        // All four caches are freed so that each case leaks nothing.
        for (PartGpuCache* pair : {fast, full})
            for (int k = 0; k < 2; ++k) ogl2_element_cache_free(&pair[k]);
    }
}

// After free_all, each filled part is back in the reset state. Then a document that has no cache
// table must pass through both free_all calls, which return without touching anything.
TEST_F(PartCaches, FreeAllReleasesEveryPartAndSkipsAMissingArray) {
    for (int p = 1; p <= 3; ++p) fill(cache(p));
    ogl2_element_caches_free_all(d.doc);
    for (int p = 1; p <= 3; ++p) {
        EXPECT_EQ(cache(p)->faces.valid, 0);
        EXPECT_EQ(cache(p)->material, nullptr);
        EXPECT_TRUE(is_identity(cache(p)->edges.matrix));
    }
    OwnedDocument empty;
    ASSERT_EQ(empty.doc->gpu_caches, nullptr);
    ogl2_element_caches_free_all(empty.doc);
    ogl2_group_caches_free_all(empty.doc);
}

// Two translations compose into one matrix on all four buffers: (1, 0, 0) and then (0, 2, 0) give
// m[12] = 1 and m[13] = 2. The faces are flagged to apply the matrix while staying built.
TEST_F(PartCaches, TranslationsAccumulateWithoutARebuild) {
    fill(cache(2));
    ogl2_element_cache_translate(d.doc, 2, 1, 0, 0);
    ogl2_element_cache_translate(d.doc, 2, 0, 2, 0);
    for (const Matrix4* m : {&cache(2)->points.matrix, &cache(2)->edges.matrix,
                             &cache(2)->hidden_edges.matrix, &cache(2)->faces.matrix}) {
        Matrix4 expected = ogl2_matrix_identity();
        expected.m[12] = 1;
        expected.m[13] = 2;
        EXPECT_EQ(std::memcmp(m, &expected, sizeof expected), 0);
    }
    EXPECT_EQ(cache(2)->faces.apply_matrix, 1);
    EXPECT_EQ(cache(2)->faces.valid, 1) << "still built";
    // An invalidation drops the buffer and its matrix with it.
    ogl2_element_cache_invalidate(d.doc, 2, 0x27FF, 0, 0, 0, 0);
    // Dropping the faces clears the apply flag and writes the identity matrix back.
    EXPECT_EQ(cache(2)->faces.apply_matrix, 0);
    EXPECT_TRUE(is_identity(cache(2)->faces.matrix));
    ogl2_element_cache_free(cache(2));
}

TEST_F(PartCaches, ATranslationOfANeverBuiltRecordIsThePlainTranslation) {
    // A zero-filled slot holds no matrix; it must not turn into a null matrix.
    std::memset(cache(1), 0, sizeof(PartGpuCache));
    // With the zero matrix read as the identity, a translation of (3, 0, 0) gives the identity
    // with m[12] = 3.
    ogl2_element_cache_translate(d.doc, 1, 3, 0, 0);
    Matrix4 expected = ogl2_matrix_identity();
    expected.m[12] = 3;
    EXPECT_EQ(std::memcmp(&cache(1)->points.matrix, &expected, sizeof expected), 0);
}

// The rotation and its inverse are entered by hand as transposes of each other. A translation is a
// direction, so it is rotated but the origin (10, 0, 0) is never added: one unit along user x
// becomes world (0, 1, 0), and m[12] is 0, not 10.
TEST_F(PartCaches, UcsTranslationIsInUcsAxesAndMayAliasItsInput) {
    // UCS rotated 90 degrees about z, origin (10, 0, 0): user x is world y.
    UcsState& u = d.doc->ucs;
    const double rot[9] = {0, -1, 0, 1, 0, 0, 0, 0, 1};  // user to world
    const double inv[9] = {0, 1, 0, -1, 0, 0, 0, 0, 1};  // world to user
    std::memcpy(u.rotation, rot, sizeof rot);
    std::memcpy(u.inverse, inv, sizeof inv);
    u.origin[0] = 10;
    u.origin[1] = u.origin[2] = 0;
    // 1 switches the UCS on and 0 switches it off; -1, used below, only reads the state.
    input_ucs_enabled(d.doc, 1);

    Matrix4 t = ogl2_matrix_identity();
    t.m[12] = 1;  // one unit along user x
    Matrix4 separate;
    ogl2_matrix_from_ucs(d.doc, &separate, &t);
    Matrix4 aliased = t;
    // Output and input are the same matrix here, and the result must equal the separate call byte
    // for byte.
    ogl2_matrix_from_ucs(d.doc, &aliased, &aliased);
    EXPECT_EQ(std::memcmp(&separate, &aliased, sizeof separate), 0);
    EXPECT_NEAR(separate.m[12], 0, 1e-12);
    EXPECT_NEAR(separate.m[13], 1, 1e-12);
    EXPECT_NEAR(separate.m[14], 0, 1e-12);
    EXPECT_NEAR(separate.m[0], 1, 1e-12) << "a pure translation stays one";

    // The part translation also goes through the UCS: (1, 0, 0) lands on the edges matrix as y =
    // 1.
    ogl2_element_cache_translate(d.doc, 2, 1, 0, 0);
    EXPECT_NEAR(cache(2)->edges.matrix.m[13], 1, 1e-12);

    // With the UCS off, the conversion copies its input unchanged.
    input_ucs_enabled(d.doc, 0);
    Matrix4 copy;
    ogl2_matrix_from_ucs(d.doc, &copy, &t);
    EXPECT_EQ(std::memcmp(&copy, &t, sizeof t), 0);
}

// The group table has four slots and three groups, indexed by group number. Group 3 is given an
// owned block; group 1 is freed and then receives it, and group 3 is left cleared.
TEST_F(PartCaches, GroupCachesMoveAndDropOnChanges) {
    ASSERT_EQ(doc_grow_groups(d.doc, 4), 0);
    doc_group_count(d.doc, 3);
    GpuVertexBuffer* g = d.doc->groups.gpu_caches;
    ogl2_group_cache_reset(d.doc, 3);
    g[3].valid = 1;
    g[3].count2 = 4;
    g[3].buffer = {64, 0, 0, block(64)};
    void* data = g[3].buffer.data;

    ogl2_group_cache_free(d.doc, 1);
    ogl2_group_cache_move(d.doc, 1, 3);
    EXPECT_EQ(g[1].buffer.data, data);
    EXPECT_EQ(g[1].count2, 4);
    EXPECT_EQ(g[3].buffer.data, nullptr);
    EXPECT_EQ(g[3].valid, 0);

    struct Row {
        unsigned mask;
        bool dropped;
    };
    // The rows run in order on group 1, which holds the moved, valid buffer. 0x70000000 keeps it,
    // so the drop caused by 0x40000001 comes from its low bit, not from 0x40000000.
    for (const Row& r : {Row{0x70000000, false}, Row{0x40000001, true}}) {
        SCOPED_TRACE(r.mask);
        ogl2_group_cache_on_change(d.doc, 1, r.mask);
        EXPECT_EQ(g[1].valid == 0, r.dropped);
    }
    // Dropping a group cache frees its data too.
    EXPECT_EQ(g[1].buffer.data, nullptr);
    ogl2_group_caches_free_all(d.doc);
}

// Parts enough for the threads, in turns: boxes of varied sizes (their faces
// split as quadrilaterals), prisms over an L section (their caps go through
// GLU's tessellator) and prisms over a triangle.
void add_mixed_parts(Document* doc, int count) {
    const std::vector<std::pair<double, double>> l_section = {{0, 0}, {4, 0}, {4, 1},
                                                              {1, 1}, {1, 3}, {0, 3}};
    const std::vector<std::pair<double, double>> triangle = {{0, 0}, {2, 0}, {0, 1}};
    for (int i = 0; i < count; ++i) {
        const double at = 10.0 * i;
        SolidSpec spec = i % 3 == 0   ? box_spec(1 + i % 7, 2, 3 + i % 5, at)
                         : i % 3 == 1 ? prism_spec(l_section, 2 + i % 4)
                                      : prism_spec(triangle, 5);
        for (Point3& p : spec.points) p.z += at;
        add_solid(doc, spec);
    }
}

// d is prepared through FaceModelsAhead, while serial gets the same parts built one at a time for
// comparison.
class FaceModels : public ModelTest {
protected:
    OwnedDocument serial;
};

TEST_F(FaceModels, PreparedOnThreadsAsTheBuildsMakeThemOneByOne) {
    constexpr int kParts = 3000;
    add_mixed_parts(d.doc, kParts);
    add_mixed_parts(serial.doc, kParts);
    std::vector<int> parts(kParts);
    // Part numbers run from 1, while ready and build take zero-based indices into this list.
    std::iota(parts.begin(), parts.end(), 1);
    FaceModelsAhead ahead(d.doc, parts);
    for (int p = 1; p <= kParts; ++p) {
        // Made ahead: the build's own calls find them.
        ahead.ready(static_cast<std::size_t>(p - 1));
        // On d each call must answer 1 for every part; on serial the calls only need to not fail.
        ASSERT_EQ(ogl2_part_triangles_ensure(d.doc, p), 1) << p;
        ASSERT_EQ(doc_part_face_normals_build(d.doc, p), 1) << p;
        ASSERT_GE(ogl2_part_triangles_ensure(serial.doc, p), 0);
        ASSERT_GE(doc_part_face_normals_build(serial.doc, p), 0);
        int count = 0, serial_count = 0;
        const int *corners = nullptr, *serial_corners = nullptr;
        ASSERT_EQ(ogl2_part_triangles_get(*d, p, &count, &corners), 0);
        ASSERT_EQ(ogl2_part_triangles_get(*serial, p, &serial_count, &serial_corners), 0);
        ASSERT_EQ(count, serial_count) << p;
        ASSERT_GT(count, 0) << p;
        // Both arrays are compared from offset 3 over count triples, and the face normals below
        // are compared the same way.
        EXPECT_EQ(std::memcmp(corners + 3, serial_corners + 3, sizeof(int) * 3 * count), 0) << p;
        const PartNormalCache& e = d->normals[p];
        const PartNormalCache& se = serial->normals[p];
        ASSERT_EQ(e.face_count, se.face_count) << p;
        EXPECT_EQ(
            std::memcmp(e.face_normals + 3, se.face_normals + 3, sizeof(double) * 3 * e.face_count),
            0)
            << p;
    }
}

// The builds take the corner normals made ahead: every face buffer is the
// one a build on its own makes, whether the part keeps its corner normals
// (the first of every ten) or not, and the parts that did not keep them do
// not keep them afterwards either.
TEST_F(FaceModels, BuffersBuiltWithCornerNormalsMadeAheadEqualSerialBuilds) {
    constexpr int kParts = 6000;  // more chunks than the threads may run ahead
    add_mixed_parts(d.doc, kParts);
    add_mixed_parts(serial.doc, kParts);
    std::vector<int> parts(kParts);
    std::iota(parts.begin(), parts.end(), 1);
    // Parts 1, 11, 21 and so on get triangles and corner normals before any preparation, so these
    // are the parts that keep them.
    for (int p = 1; p <= kParts; p += 10) {
        int count = 0;
        ASSERT_GE(ogl2_part_triangles_ensure(d.doc, p), 0) << p;
        ASSERT_NE(doc_part_corner_normals(d.doc, p, &count), nullptr) << p;
    }
    {
        // The braces end ahead's life before the normal flags are checked below.
        FaceModelsAhead ahead(d.doc, parts);
        for (std::size_t i = 0; i < parts.size(); ++i) {
            const int p = parts[i];
            const FaceVertexBuffer* b = ahead.build(i);
            const FaceVertexBuffer* s = ogl2_element_face_buffer(serial.doc, p);
            ASSERT_NE(b, nullptr) << p;
            ASSERT_NE(s, nullptr) << p;
            ASSERT_EQ(b->vertex_count, s->vertex_count) << p;
            ASSERT_GT(b->vertex_count, 0) << p;
            ASSERT_NE(b->buffer.data, nullptr) << p;
            EXPECT_EQ(std::memcmp(b->buffer.data, s->buffer.data,
                                  sizeof(FaceVertex) * static_cast<std::size_t>(b->vertex_count)),
                      0)
                << p;
            // A second build of the same index must answer the same buffer, not a new one.
            EXPECT_EQ(ahead.build(i), b) << "built once";
        }
    }
    for (int p = 1; p <= kParts; ++p) {
        const bool kept = (p - 1) % 10 == 0;
        // The flag and the array both follow kept: any part without stored corner normals before
        // the builds still has none after them.
        EXPECT_EQ((d->normals[p].flags & kCornerNormalsValid) != 0, kept) << p;
        EXPECT_EQ(d->normals[p].corner_normals != nullptr, kept) << p;
    }
}

// The face normals switch the UCS off and on around their reading: with it
// on, nothing is made ahead, and the builds make them one by one.
TEST_F(FaceModels, NothingIsMadeAheadWhileTheUcsIsOn) {
    constexpr int kParts = 3000;
    add_mixed_parts(d.doc, kParts);
    set_ucs_quarter_turn(d.doc);
    std::vector<int> parts(kParts);
    std::iota(parts.begin(), parts.end(), 1);
    {
        FaceModelsAhead ahead(d.doc, parts);
        for (std::size_t i = 0; i < parts.size(); ++i) ahead.ready(i);
    }
    // The UCS must still be on once ahead has finished.
    EXPECT_EQ(input_ucs_enabled(d.doc, -1), 1);
    // Each ensure answers 0 here, where the made-ahead parts in the first test answered 1.
    for (int p = 1; p <= kParts; ++p) ASSERT_EQ(ogl2_part_triangles_ensure(d.doc, p), 0) << p;
}

}  // namespace KV_FILE_ID
