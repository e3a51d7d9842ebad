// The builders of the display caches without GL: buffer objects count as
// missing, so every built buffer keeps its bytes in client memory, where the
// tests read the layouts, runs, pens and selection highlight back.
#include "fake_view.h"
#include "ogl2/geometry_upload.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>
#include <thread>
#include <vector>

#include "app/services_used.h"
#include "shell/frame_access.h"
#include "input/selection_set.h"
#include "model/edge_chains.h"
#include "model/geometry_tables.h"
#include "model/groups.h"
#include "model/normals.h"
#include "model/pens.h"
#include "model/ref_points.h"
#include "ogl2/face_tessellation.h"
#include "ogl2/gl_buffers.h"
#include "ogl2/gl_features.h"
#include "ogl2/gpu_cache.h"
#include "ogl2/services_used.h"
#include "ogl2/view_transform.h"
#include "tests/model/geometry_builder.h"
#include "tests/model/mesh_fixture.h"
#include "tests/model/model_fixture.h"
#include "tests/model/solid_fixture.h"

namespace KV_FILE_ID {
using namespace kvtest;

GlFeatures features(int gl_2_0) {
    return GlFeatures{gl_2_0, 1, 1, 1, 1, 0, 0};
}

class Upload : public ModelTest {
protected:
    void SetUp() override {
        ModelTest::SetUp();
        doc_set_defaults(d.doc);
        d->settings.UkpenSolid = 2;
        d->settings.UkLtSolid = 4;
        d->settings.line_program = 1;
        ogl2_buffer_force_missing_entry_points(1);
        const GlFeatures f = features(1);
        ogl2_gl_features_override(&f);
        // The highlight switch is a bit of the 3D view's flag word.
        ui2_view_selection_highlight(1, 0);
        pick_edge_visibility_filter(1);
        pick_selection_free();
        pick_element_selection_free();
        ogl2_selection_maps_free();
    }
    void TearDown() override {
        ogl2_element_caches_free_all(d.doc);
        ogl2_group_caches_free_all(d.doc);
        ogl2_selection_maps_free();
        pick_selection_free();
        pick_element_selection_free();
        pick_edge_visibility_filter(1);
        ui2_view_selection_highlight(1, 0);
        ogl2_gl_features_override(nullptr);
        ogl2_buffer_force_missing_entry_points(0);
    }
    FakeFrame frame_;  // a 3D view in the frame's place, flags as at start
    // Negative numbers select in the second state.
    void select_parts(const std::vector<int>& parts) {
        for (int p : parts) {
            IntList one{};
            array_int_append(p < 0 ? -p : p, &one);
            pick_select_list(d.doc, &one, p < 0 ? 1 : 0);
            array_free(&one);
        }
        ogl2_selection_maps_free();
    }
    void select_elements(int kind, const std::vector<int>& items, const std::vector<int>& owners) {
        pick_element_selection_set(kind, static_cast<int>(items.size()), items.data(),
                                   owners.data());
        ogl2_selection_maps_free();
    }
};

// Reads float k of a client array.
float f32(const void* data, std::size_t byte) {
    float v;
    std::memcpy(&v, static_cast<const unsigned char*>(data) + byte, sizeof v);
    return v;
}
std::int32_t i32(const void* data, std::size_t byte) {
    std::int32_t v;
    std::memcpy(&v, static_cast<const unsigned char*>(data) + byte, sizeof v);
    return v;
}

// ---- record layouts ------------------------------------------------------------------

TEST(VertexRecords, BytesLieWhereGlReadsThem) {
    const FaceVertex f{1, 2, 3, 4, 5, 6, 7, 8};
    unsigned char b[32];
    std::memcpy(b, &f, sizeof b);
    EXPECT_EQ(f32(b, 0), 1.0f) << "s";
    EXPECT_EQ(f32(b, 4), 2.0f) << "t";
    EXPECT_EQ(f32(b, 8), 3.0f) << "normal x at 8";
    EXPECT_EQ(f32(b, 16), 5.0f) << "normal z";
    EXPECT_EQ(f32(b, 20), 6.0f) << "position x at 20";
    EXPECT_EQ(f32(b, 28), 8.0f) << "position z";
    const PointVertex p{1, 2, 3, 27};
    unsigned char q[16];
    std::memcpy(q, &p, sizeof q);
    EXPECT_EQ(f32(q, 8), 3.0f);
    EXPECT_EQ(f32(q, 12), 27.0f) << "pen last";
}

// ---- edge records --------------------------------------------------------------------

// One flat part: two triangles over the unit square and four edges of the
// kinds that matter: e1 always drawn (one face, line type 3, pen 5), e2
// the diagonal between the two faces, drawn only where it outlines the part,
// e3 never drawn, e4 without faces (pen 6).
struct EdgePart {
    int part;
    int first_edge;
    int first_face;
};

EdgePart add_edge_part(Document* doc) {
    const int fe = doc->edges.count + 1;
    const int ff = doc->faces.count + 1;
    const int part =
        build_part(doc, 1, {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, {{1, 2, 3}, {1, 3, 4}},
                   {{1, 2, 1, 0}, {-1, 3, 1, 2}, {-2, -3, 1, 0}, {3, 4, 0, 0}});
    doc_edge_set_linetype_pen(doc, part, fe, 3, 5);
    doc_edge_set_linetype_pen(doc, part, fe + 3, 1, 6);
    return EdgePart{part, fe, ff};
}

struct Selection {
    std::vector<int> parts = {};  // signed part numbers
    std::vector<int> edges = {};  // signed part-relative edge numbers
    std::vector<int> faces = {};  // signed part-relative face numbers
    int filter = 1;
    int gl_2_0 = 1;
    int highlight = 1;
};

struct EdgeCase {
    std::string name;
    Selection sel;
    int hidden;
    int edge;  // 1..4 of EdgePart
    // Expected: drawn (records present), record flags, display pen, own pen,
    // line type, wider.
    bool drawn;
    int flags, display_pen, own_pen, linetype, wider;
};

const std::vector<EdgeCase> kEdgeCases = {
    {"plain edge with one face", {}, 0, 1, true, 0, 5, 5, 3, 0},
    {"edge without faces has flag 2", {}, 0, 4, true, 2, 6, 6, 1, 0},
    {"outline-only edge has flag 8", {}, 0, 2, true, 8, 1, 1, 1, 0},
    {"without GL 2.0 no record has bit 8", {.gl_2_0 = 0}, 0, 2, true, 0, 1, 1, 1, 0},
    {"an edge of class 0 is not drawn", {}, 0, 3, false, 0, 0, 0, 0, 0},
    {"selected part: highlighted with pen 27, solid and wider",
     {.parts = {1}},
     0,
     1,
     true,
     4,
     27,
     5,
     1,
     1},
    {"second state takes pen 25", {.parts = {-1}}, 0, 1, true, 4, 25, 5, 1, 1},
    {"a selected edge is highlighted", {.edges = {1}}, 0, 1, true, 4, 27, 5, 1, 1},
    {"an edge in the second state", {.edges = {-1}}, 0, 1, true, 4, 25, 5, 1, 1},
    {"an edge of a selected face", {.faces = {1}}, 0, 1, true, 4, 27, 5, 1, 1},
    {"an edge away from the selected face", {.faces = {2}}, 0, 4, true, 2, 6, 6, 1, 0},
    {"highlighted outline-only edge keeps class 1 under filter 1",
     {.parts = {1}},
     0,
     2,
     true,
     12,
     27,
     1,
     1,
     1},
    {"highlighted outline-only edge is class 2 under filter 2",
     {.parts = {1}, .filter = 2},
     0,
     2,
     true,
     4,
     27,
     1,
     1,
     1},
    {"highlighted outline-only edge is class 2 under filter 3",
     {.parts = {1}, .filter = 3},
     0,
     2,
     true,
     4,
     27,
     1,
     1,
     1},
    {"highlight switched off", {.parts = {1}, .highlight = 0}, 0, 1, true, 0, 5, 5, 3, 0},
    {"hidden variant draws with UkpenSolid and UkLtSolid", {}, 1, 1, true, 0, 2, 2, 4, 0},
    {"hidden variant of a highlighted edge", {.parts = {1}}, 1, 1, true, 4, 27, 2, 4, 1},
};

class EdgeRecords : public Upload, public ::testing::WithParamInterface<EdgeCase> {};

TEST_P(EdgeRecords, CarryTheirFlagsPensAndLineTypes) {
    const EdgeCase& c = GetParam();
    const EdgePart ep = add_edge_part(d.doc);
    const GlFeatures f = features(c.sel.gl_2_0);
    ogl2_gl_features_override(&f);
    pick_edge_visibility_filter(c.sel.filter);
    // Adding to a set switches the highlight on: the case's switch comes after.
    if (!c.sel.parts.empty()) select_parts(c.sel.parts);
    ui2_view_selection_highlight(c.sel.highlight, 0);
    auto absolute = [](const std::vector<int>& rel, int first) {
        std::vector<int> out;
        for (int r : rel) out.push_back(r < 0 ? -(-r + first - 1) : r + first - 1);
        return out;
    };
    if (!c.sel.edges.empty())
        select_elements(kSelectionEdges, absolute(c.sel.edges, ep.first_edge),
                        std::vector<int>(c.sel.edges.size(), ep.part));
    if (!c.sel.faces.empty())
        select_elements(kSelectionFaces, absolute(c.sel.faces, ep.first_face),
                        std::vector<int>(c.sel.faces.size(), ep.part));

    int count = 0;
    EdgeVertexRecord* records = nullptr;
    ASSERT_EQ(ogl2_build_edge_records(d.doc, ep.part, c.hidden, &count, &records), 0);
    ASSERT_EQ(count % 2, 0);
    // The edge's records are the pair that starts at its first point.
    const int edge = ep.first_edge + c.edge - 1;
    int a = 0, b = 0;
    doc_edge_points(*d.doc, 0, edge, &a, &b);
    double ax = 0, ay = 0, az = 0, bx = 0, by = 0, bz = 0;
    doc_point(*d.doc, 0, a, &ax, &ay, &az);
    doc_point(*d.doc, 0, b, &bx, &by, &bz);
    const EdgeVertexRecord* found = nullptr;
    for (int k = 0; k < count; k += 2) {
        const EdgeVertexRecord& s = records[k];
        const EdgeVertexRecord& e = records[k + 1];
        if (s.x == ax && s.y == ay && e.x == bx && e.y == by) found = &s;
    }
    if (!c.drawn) {
        EXPECT_EQ(found, nullptr);
    } else {
        ASSERT_NE(found, nullptr);
        EXPECT_EQ(found[0].flags, c.flags);
        EXPECT_EQ(found[1].flags, c.flags) << "both ends carry the same flags";
        EXPECT_EQ(found[0].display_pen, c.display_pen);
        EXPECT_EQ(found[0].own_pen, c.own_pen);
        EXPECT_EQ(found[0].linetype, c.linetype);
        EXPECT_EQ(found[0].wider, c.wider);
        EXPECT_EQ(found[1].display_pen, c.display_pen);
        if (c.flags & kEdgeOutline) {
            // The normals of the first and the second face: both +z here.
            EXPECT_FLOAT_EQ(found[0].nz, 1.0f);
            EXPECT_FLOAT_EQ(found[1].nz, 1.0f);
        } else {
            EXPECT_EQ(found[0].nz, 0.0f);
        }
    }
    std::free(records);
}

INSTANTIATE_TEST_SUITE_P(Table, EdgeRecords, ::testing::ValuesIn(kEdgeCases), [](const auto& info) {
    std::string n = info.param.name;
    for (char& ch : n)
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
    return n;
});

TEST_F(Upload, DashedEdgesCarryTheirChainsRunningLengths) {
    const EdgePart ep = add_edge_part(d.doc);
    int count = 0;
    EdgeVertexRecord* records = nullptr;
    ASSERT_EQ(ogl2_build_edge_records(d.doc, ep.part, 0, &count, &records), 0);
    double start = -1, end = -1;
    ASSERT_EQ(doc_part_edge_length_entry(d.doc, ep.part, ep.first_edge, &start, &end), 0);
    bool seen = false;
    for (int k = 0; k < count; k += 2) {
        if (records[k].linetype == 3) {
            EXPECT_FLOAT_EQ(records[k].running_length, static_cast<float>(start));
            EXPECT_FLOAT_EQ(records[k + 1].running_length, static_cast<float>(end));
            EXPECT_NE(start, end);
            seen = true;
        } else {
            EXPECT_EQ(records[k].running_length, 0.0f) << "solid lines carry no length";
        }
    }
    EXPECT_TRUE(seen);
    std::free(records);
}

// ---- the two edge layouts --------------------------------------------------------------

EdgeVertexRecord rec(int flags, float x, int pen, int lt, int own, int wider, float length,
                     float nz = 0) {
    return EdgeVertexRecord{flags, x, 0, 0, pen, own, wider, lt, length, 0, 0, nz};
}

// An edge as its two records, from (x, 0, 0) to (x + 1, 0, 0).
void edge(std::vector<EdgeVertexRecord>* out, int flags, float x, int pen, int lt, int own,
          int wider, float l0 = 0, float l1 = 0) {
    out->push_back(rec(flags, x, pen, lt, own, wider, l0));
    out->push_back(rec(flags, x + 1, pen, lt, own, wider, l1));
}

struct RunCase {
    std::string name;
    std::vector<EdgeVertexRecord> records;
    std::vector<EdgeDrawRun> runs;  // fixed layout
    int kinds;
};

std::vector<RunCase> run_cases() {
    std::vector<RunCase> cases;
    {
        RunCase c{"edges differing only in running length share a run", {}, {}, 1};
        edge(&c.records, 0, 0, 3, 2, 3, 0, 0.0f, 1.0f);
        edge(&c.records, 0, 5, 3, 2, 3, 0, 1.0f, 2.0f);
        c.runs = {{1, 3, 0, 2, 0, 4}};
        cases.push_back(c);
    }
    {
        RunCase c{"runs are cut by line type, pen, wider and flags in that order", {}, {}, 7};
        edge(&c.records, 2, 0, 4, 1, 4, 0);   // no faces
        edge(&c.records, 4, 1, 27, 1, 4, 1);  // highlighted, wider
        edge(&c.records, 0, 2, 4, 1, 4, 0);   // ordinary
        edge(&c.records, 0, 3, 9, 3, 9, 0);   // dashed
        // Ascending: line type, own pen, wider, highlight, no-faces.
        c.runs = {{1, 4, 0, 1, 0, 2}, {2, 4, 0, 1, 2, 2}, {4, 4, 1, 1, 4, 2}, {1, 9, 0, 3, 6, 2}};
        cases.push_back(c);
    }
    {
        RunCase c{"outline-only edges come last and add two vertices a record", {}, {}, 1};
        edge(&c.records, 8, 0, 1, 1, 1, 0);
        edge(&c.records, 0, 3, 1, 1, 1, 0);
        c.runs = {{1, 1, 0, 1, 0, 2}, {9, 1, 0, 1, 2, 6}};
        cases.push_back(c);
    }
    return cases;
}

TEST(EdgeLayouts, FixedLayoutRunsFollowTheSortOrder) {
    ogl2_buffer_force_missing_entry_points(1);
    for (const RunCase& c : run_cases()) {
        SCOPED_TRACE(c.name);
        std::vector<EdgeVertexRecord> records = c.records;
        EdgeVertexBuffer b{};
        ASSERT_EQ(
            ogl2_edge_buffer_fixed_layout(&b, static_cast<int>(records.size()), records.data()), 0);
        ASSERT_EQ(b.run_count, static_cast<int>(c.runs.size()));
        for (int r = 0; r < b.run_count; ++r) {
            const EdgeDrawRun& got = b.runs[r];
            const EdgeDrawRun& want = c.runs[static_cast<size_t>(r)];
            EXPECT_EQ(got.flags, want.flags) << "run " << r;
            EXPECT_EQ(got.value1, want.value1) << "run " << r;
            EXPECT_EQ(got.value2, want.value2) << "run " << r;
            EXPECT_EQ(got.value3, want.value3) << "run " << r;
            EXPECT_EQ(got.first, want.first) << "run " << r;
            EXPECT_EQ(got.count, want.count) << "run " << r;
        }
        EXPECT_EQ(b.kinds, c.kinds);
        EXPECT_EQ(b.valid, 1);
        ogl2_edge_buffer_free(&b);
    }
    ogl2_buffer_force_missing_entry_points(0);
}

// Both layouts leave the records in their sort order: ascending by the
// comparison, each edge's two records together, equal edges in the order
// they came. Line types, pens and wider flags far outside the usual ranges
// (negative, beyond 16 bits) must sort as the comparison says, too.
TEST_F(Upload, EdgeLayoutsLeaveTheRecordsInTheComparisonsStableOrder) {
    struct Values {
        const char* name;
        std::vector<int> values;  // drawn from for line type, own pen and wider
    };
    const Values ranges[] = {
        {"usual values", {0, 1, 2, 3}},
        {"far values", {-70000, -20000, -1, 0, 1, 16383, 16384, 40000, 70000}},
    };
    const int flag_choices[] = {0,
                                kEdgeNoFaces,
                                kEdgeHighlighted,
                                kEdgeOutline,
                                kEdgeHighlighted | kEdgeNoFaces,
                                kEdgeOutline | kEdgeHighlighted};
    for (const Values& range : ranges) {
        for (const bool shader : {false, true}) {
            SCOPED_TRACE(std::string(range.name) + (shader ? ", shader layout" : ", fixed layout"));
            // 300 edges; x numbers them, y tells start (0) from end (1).
            std::vector<EdgeVertexRecord> r;
            unsigned seed = 12345;
            auto next = [&seed](std::size_t n) {
                seed = seed * 1103515245u + 12345u;
                return static_cast<std::size_t>((seed >> 8) % n);
            };
            const std::size_t nv = range.values.size();
            for (int e = 0; e < 300; ++e) {
                const int flags = flag_choices[next(std::size(flag_choices))];
                const int lt = range.values[next(nv)], own = range.values[next(nv)],
                          wider = range.values[next(nv)];
                for (int end = 0; end < 2; ++end) {
                    EdgeVertexRecord v = rec(flags, float(e), 1, lt, own, wider, 0, 1.0f);
                    v.y = float(end);
                    r.push_back(v);
                }
            }
            EdgeVertexBuffer b{};
            ASSERT_EQ(shader ? ogl2_edge_buffer_shader_layout(d.doc, &b, int(r.size()), r.data())
                             : ogl2_edge_buffer_fixed_layout(&b, int(r.size()), r.data()),
                      0);
            const auto compare =
                shader ? ogl2_edge_record_compare_shader : ogl2_edge_record_compare;
            for (std::size_t k = 0; k < r.size(); k += 2) {
                ASSERT_EQ(r[k].x, r[k + 1].x) << "an edge's records stay together, at " << k;
                ASSERT_EQ(r[k].y, 0.0f);
                ASSERT_EQ(r[k + 1].y, 1.0f);
                if (k == 0) continue;
                const int c = compare(&r[k - 2], &r[k]);
                ASSERT_LE(c, 0) << "out of order at " << k;
                if (c == 0) {
                    ASSERT_LT(r[k - 2].x, r[k].x) << "equal edges swapped at " << k;
                }
            }
            // One run per change of the comparison.
            int changes = 1;
            for (std::size_t k = 2; k < r.size(); k += 2)
                changes += compare(&r[k - 2], &r[k]) != 0 ? 1 : 0;
            EXPECT_EQ(b.run_count, changes);
            ogl2_edge_buffer_free(&b);
        }
    }
}

TEST(EdgeLayouts, FixedLayoutIsPlanarWithOutlineTriangles) {
    ogl2_buffer_force_missing_entry_points(1);
    // One ordinary edge from (5,0,0) to (6,0,0) in pen 4 with lengths 1, 2;
    // one outline-only edge from (0,0,0) to (1,0,0) whose start normal is +z
    // and end normal -z.
    std::vector<EdgeVertexRecord> r;
    edge(&r, 0, 5, 4, 2, 4, 0, 1.0f, 2.0f);
    r.push_back(rec(8, 0, 7, 1, 7, 0, 0, 1.0f));
    r.push_back(rec(8, 1, 7, 1, 7, 0, 0, -1.0f));
    EdgeVertexBuffer b{};
    ASSERT_EQ(ogl2_edge_buffer_fixed_layout(&b, 4, r.data()), 0);
    const std::size_t n = 2 + 6;
    ASSERT_EQ(b.buffer.size, static_cast<int>(24 * n));
    const void* data = b.buffer.data;
    ASSERT_NE(data, nullptr);
    // Vertex 0, 1: the ordinary edge.
    EXPECT_EQ(f32(data, 0), 5.0f);
    EXPECT_EQ(f32(data, 12), 6.0f);
    EXPECT_EQ(f32(data, 12 * n), 4.0f) << "pen at 12n";
    EXPECT_EQ(f32(data, 16 * n), 1.0f) << "running length at 16n";
    EXPECT_EQ(f32(data, 16 * n + 4), 2.0f);
    const auto* flags = static_cast<const unsigned char*>(data) + 20 * n;
    EXPECT_EQ(flags[0], 255);
    EXPECT_EQ(flags[1], 0);
    EXPECT_EQ(flags[2], 0);
    EXPECT_EQ(flags[3], 0);
    EXPECT_EQ(flags[4], 255);
    // Vertices 2..4: the start record, the other end, and P + N x (Q - P)
    // = (0,0,0) + z x (1,0,0) = (0, 1, 0).
    EXPECT_EQ(f32(data, 12 * 2), 0.0f);
    EXPECT_EQ(f32(data, 12 * 3), 1.0f);
    EXPECT_EQ(f32(data, 12 * 4 + 4), 1.0f);
    EXPECT_EQ(flags[4 * 2], 255);
    EXPECT_EQ(flags[4 * 3], 0);
    EXPECT_EQ(flags[4 * 4], 0);
    EXPECT_EQ(f32(data, 12 * n + 4 * 4), 7.0f) << "the third point takes this record's pen";
    // Vertices 5..7: the end record, the start, and P - N x (Q - P) with
    // P = (1,0,0), N = -z, Q - P = -x: (-z) x (-x) = (0, 1, 0), so (1, -1, 0).
    EXPECT_EQ(f32(data, 12 * 5), 1.0f);
    EXPECT_EQ(f32(data, 12 * 6), 0.0f);
    EXPECT_EQ(f32(data, 12 * 7), 1.0f);
    EXPECT_EQ(f32(data, 12 * 7 + 4), -1.0f);
    EXPECT_EQ(flags[4 * 5], 255);
    ogl2_edge_buffer_free(&b);
    ogl2_buffer_force_missing_entry_points(0);
}

TEST_F(Upload, ShaderLayoutRunsCarryTheirWidestPen) {
    doc_set_pen_width(d.doc, 3, 0.5);
    doc_set_pen_width(d.doc, 4, 0.7);
    doc_set_pen_width(d.doc, 5, 0.7);
    doc_set_pen_width(d.doc, 6, 0.1);
    std::vector<EdgeVertexRecord> r;
    edge(&r, 0, 0, 3, 2, 3, 0, 0.5f, 1.5f);
    edge(&r, 0, 2, 4, 1, 4, 0);
    edge(&r, 8, 4, 5, 1, 5, 0);  // as wide as pen 4: does not replace it
    edge(&r, 4, 6, 6, 1, 6, 1);  // highlighted: its own run
    EdgeVertexBuffer b{};
    ASSERT_EQ(ogl2_edge_buffer_shader_layout(d.doc, &b, 8, r.data()), 0);
    ASSERT_EQ(b.run_count, 2);
    EXPECT_EQ(b.runs[0].flags, 1 | 8);
    EXPECT_EQ(b.runs[0].value1, 4) << "the widest pen, the first of equals";
    EXPECT_EQ(b.runs[0].first, 0);
    EXPECT_EQ(b.runs[0].count, 6);
    EXPECT_EQ(b.runs[1].flags, 4);
    EXPECT_EQ(b.runs[1].value1, 6);
    EXPECT_EQ(b.runs[1].first, 6);
    EXPECT_EQ(b.kinds, 5);
    const std::size_t n = 8;
    ASSERT_EQ(b.buffer.size, static_cast<int>(44 * n));
    const void* data = b.buffer.data;
    EXPECT_EQ(f32(data, 12 * 1), 1.0f) << "positions at 0";
    EXPECT_EQ(f32(data, 24 * n + 4), 1.5f) << "running lengths at 24n";
    EXPECT_EQ(i32(data, 28 * n), 3) << "display pen";
    EXPECT_EQ(i32(data, 28 * n + 4), 2) << "line type";
    EXPECT_EQ(i32(data, 28 * n + 8), 3) << "own pen";
    EXPECT_EQ(i32(data, 28 * n + 16 * 7 + 12), 1) << "wider of the last record";
    ogl2_edge_buffer_free(&b);
}

TEST_F(Upload, ShaderLayoutNormalsFollowThePositions) {
    std::vector<EdgeVertexRecord> r = {rec(8, 0, 1, 1, 1, 0, 0, 1.0f),
                                       rec(8, 1, 1, 1, 1, 0, 0, -1.0f)};
    EdgeVertexBuffer b{};
    ASSERT_EQ(ogl2_edge_buffer_shader_layout(d.doc, &b, 2, r.data()), 0);
    EXPECT_EQ(f32(b.buffer.data, 12 * 2 + 8), 1.0f) << "normals at 12n";
    EXPECT_EQ(f32(b.buffer.data, 12 * 2 + 12 + 8), -1.0f);
    ogl2_edge_buffer_free(&b);
}

TEST_F(Upload, TheLineProgramSwitchSelectsTheLayout) {
    const EdgePart ep = add_edge_part(d.doc);
    EdgeVertexBuffer* fixed = ogl2_element_edge_buffer(d.doc, ep.part, 0);
    ASSERT_NE(fixed, nullptr);
    // Three drawn edges, one of them outline-only: 6 + 2 * 2 vertices of 24 bytes.
    EXPECT_EQ(fixed->buffer.size, 10 * 24);
    ogl2_element_cache_invalidate(d.doc, ep.part, 0x08, 0, 0, 0, 0);
    d->settings.line_program = 2;
    EdgeVertexBuffer* shader = ogl2_element_edge_buffer(d.doc, ep.part, 0);
    ASSERT_NE(shader, nullptr);
    EXPECT_EQ(shader->buffer.size, 6 * 44);
}

// The build places each edge's vertices straight at its run's place; the
// part's edges fall into three runs in an order unlike the model's (its
// outline-only edge in the middle goes last, its fourth edge first).
TEST_F(Upload, BuiltEdgeBufferIsTheFixedLayoutOfItsRecords) {
    const EdgePart ep = add_edge_part(d.doc);
    for (const int hidden : {0, 1}) {
        SCOPED_TRACE(hidden ? "hidden" : "visible");
        EdgeVertexBuffer built{};
        ASSERT_EQ(ogl2_build_edge_buffer(d.doc, ep.part, &built, hidden), 0);
        int count = 0;
        EdgeVertexRecord* records = nullptr;
        ASSERT_EQ(ogl2_build_edge_records(d.doc, ep.part, hidden, &count, &records), 0);
        EdgeVertexBuffer laid{};
        ASSERT_EQ(ogl2_edge_buffer_fixed_layout(&laid, count, records), 0);
        std::free(records);
        ASSERT_EQ(built.run_count, laid.run_count);
        ASSERT_EQ(built.kinds, laid.kinds);
        ASSERT_EQ(built.buffer.size, laid.buffer.size);
        ASSERT_NE(built.buffer.data, nullptr);
        EXPECT_EQ(
            std::memcmp(built.runs, laid.runs, sizeof(EdgeDrawRun) * std::size_t(laid.run_count)),
            0);
        EXPECT_EQ(std::memcmp(built.buffer.data, laid.buffer.data, std::size_t(laid.buffer.size)),
                  0);
        ogl2_edge_buffer_free(&built);
        ogl2_edge_buffer_free(&laid);
    }
}

TEST_F(Upload, EdgesAllOfClassZeroGiveAValidBufferWithoutRuns) {
    const int part = build_part(d.doc, 1, {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}}, {{1, 2, 3}},
                                {{-1, -2, 1, 0}, {-2, -3, 1, 0}});
    EdgeVertexBuffer* b = ogl2_element_edge_buffer(d.doc, part, 0);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->valid, 1);
    EXPECT_EQ(b->run_count, 0);
    EXPECT_EQ(b->runs, nullptr);
    EXPECT_EQ(b->kinds, 0);
    EXPECT_EQ(b->buffer.name, 0u);
    EXPECT_EQ(b->buffer.data, nullptr);
    EdgeVertexBuffer fresh{};
    EXPECT_EQ(ogl2_build_edge_buffer(d.doc, part, &fresh, 1), 1) << "nothing to draw";
}

TEST_F(Upload, APartWithoutEdgesFetchesNullEveryTime) {
    const int part = build_part(d.doc, 1, {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}}, {{1, 2, 3}}, {});
    EXPECT_EQ(ogl2_element_edge_buffer(d.doc, part, 0), nullptr);
    EXPECT_EQ(ogl2_element_edge_buffer(d.doc, part, 0), nullptr);
    EXPECT_EQ(ogl2_element_edge_buffer(d.doc, part, 1), nullptr);
    EXPECT_EQ(d->gpu_caches[part].edges.valid, 0) << "tried again at the next fetch";
}

// ---- points ---------------------------------------------------------------------------

TEST_F(Upload, PointRunsHoldFreeReferenceAndMarkedPoints) {
    const int part = build_part(d.doc, 1, {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}}, {}, {});
    const int first = doc_part_first_point(*d.doc, part);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    doc_set_point_raw(d.doc, 0, first + 1, nan, 0, 0);  // left out of run 1
    doc_set_point_raw(d.doc, 0, first + 2, 2, std::numeric_limits<double>::infinity(), 0);
    ASSERT_GE(doc_part_add_ref_point(d.doc, part, 7, 0, 0, 0), 1);
    ASSERT_GE(doc_part_add_ref_point(d.doc, part, 8, 0, 0, 0), 1);
    ASSERT_GE(doc_part_add_ref_point(d.doc, part, 9, 0, 0, 0), 1);
    // The NaN point is marked: it is drawn in run 3 all the same.
    select_elements(kSelectionPoints, {first + 1}, {part});

    GpuVertexBuffer* b = ogl2_element_point_buffer(d.doc, part);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->count1, 2) << "points 1 and 4; the infinite one is left out";
    EXPECT_EQ(b->count2, 3);
    EXPECT_EQ(b->count3, 1);
    EXPECT_EQ(b->buffer.size, (4 + 3) * 16) << "the whole allocation is uploaded";
    const auto* v = static_cast<const PointVertex*>(b->buffer.data);
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v[0].x, 0.0f);
    EXPECT_EQ(v[1].x, 3.0f);
    EXPECT_EQ(v[0].pen, 27.0f) << "free points carry pen 27";
    for (int i = 1; i <= 3; ++i) {
        EXPECT_EQ(v[1 + i].x, static_cast<float>(6 + i));
        EXPECT_EQ(v[1 + i].pen, static_cast<float>(doc_pen_cycle(i)));
    }
    EXPECT_TRUE(std::isnan(v[5].x)) << "a marked point is drawn without a finiteness test";
    EXPECT_EQ(v[5].pen, 37.0f);
}

TEST_F(Upload, AGroupFetchedTwiceIsBuiltOnce) {
    ASSERT_EQ(doc_grow_groups(d.doc, 4), 0);
    doc_group_count(d.doc, 2);
    ASSERT_EQ(doc_group_set_ref_point(d.doc, 2, 1, 1, 2, 3, 0), 0);
    ASSERT_EQ(doc_group_set_ref_point(d.doc, 2, 2, 4, 5, 6, 0), 0);
    doc_group_ref_point_count(d.doc, 2, 2);
    GpuVertexBuffer* b = ogl2_group_cache_fetch(d.doc, 2);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->count1, 0);
    EXPECT_EQ(b->count2, 2);
    EXPECT_EQ(b->count3, 0);
    const auto* v = static_cast<const PointVertex*>(b->buffer.data);
    EXPECT_EQ(v[1].z, 6.0f);
    EXPECT_EQ(v[1].pen, static_cast<float>(doc_pen_cycle(2)));
    const void* data = b->buffer.data;
    // A third point without a change notice: the buffer is not rebuilt.
    ASSERT_EQ(doc_group_set_ref_point(d.doc, 2, 3, 7, 8, 9, 0), 0);
    doc_group_ref_point_count(d.doc, 2, 3);
    EXPECT_EQ(ogl2_group_cache_fetch(d.doc, 2), b);
    EXPECT_EQ(b->count2, 2);
    EXPECT_EQ(b->buffer.data, data);
    ogl2_group_cache_on_change(d.doc, 2, 0x1);
    EXPECT_EQ(ogl2_group_cache_fetch(d.doc, 2)->count2, 3) << "rebuilt after the change";
    EXPECT_EQ(ogl2_group_cache_fetch(d.doc, 7), nullptr) << "no such group";
}

// ---- faces ----------------------------------------------------------------------------

TEST_F(Upload, FaceBufferHoldsThreeVerticesATriangleFromTheDocument) {
    const int part = add_solid(d.doc, box_spec(2, 2, 2, 10, 0, 0));
    FaceVertexBuffer* b = ogl2_element_face_buffer(d.doc, part);
    ASSERT_NE(b, nullptr);
    int triangles = 0;
    const int* corners = nullptr;
    ASSERT_EQ(ogl2_part_triangles_get(*d.doc, part, &triangles, &corners), 0);
    ASSERT_EQ(triangles, 12);
    EXPECT_EQ(b->vertex_count, 3 * triangles);
    EXPECT_EQ(b->buffer.size, 3 * triangles * 32);
    EXPECT_EQ(b->mapping_kind, 0);
    const auto* v = static_cast<const FaceVertex*>(b->buffer.data);
    ASSERT_NE(v, nullptr);
    const int first = doc_part_first_point(*d.doc, part);
    for (int t = 0; t < triangles; ++t) {
        double cx = 0, cy = 0, cz = 0;
        for (int c = 0; c < 3; ++c) {
            const FaceVertex& fv = v[3 * t + c];
            double x = 0, y = 0, z = 0;
            doc_point(*d.doc, 0, first - 1 + corners[3 * (t + 1) + c], &x, &y, &z);
            EXPECT_EQ(fv.x, static_cast<float>(x));
            EXPECT_EQ(fv.y, static_cast<float>(y));
            EXPECT_EQ(fv.z, static_cast<float>(z));
            // Without a mapping the corners get (0, 0), (1, 0), (0, 1).
            EXPECT_EQ(fv.s, c == 1 ? 1.0f : 0.0f);
            EXPECT_EQ(fv.t, c == 2 ? 1.0f : 0.0f);
            cx += x / 3;
            cy += y / 3;
            cz += z / 3;
        }
        // A box's corners are not smoothed: each corner carries its face's
        // outward unit normal.
        const FaceVertex& fv = v[3 * t];
        EXPECT_NEAR(fv.nx * fv.nx + fv.ny * fv.ny + fv.nz * fv.nz, 1.0, 1e-6);
        EXPECT_GT(fv.nx * (cx - 11) + fv.ny * (cy - 1) + fv.nz * (cz - 1), 0.0) << "outward";
    }
    EXPECT_EQ(ogl2_element_face_buffer(d.doc, part), b);
}

// A box's corners numbered 1 + (x | 2y | 4z) and its six faces, each
// counter-clockwise seen from outside.
const std::vector<Pt> kBoxCorners = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0},
                                     {0, 0, 1}, {1, 0, 1}, {0, 1, 1}, {1, 1, 1}};
const std::vector<std::vector<int>> kBoxFaces = {{1, 3, 4, 2}, {5, 6, 8, 7}, {1, 2, 6, 5},
                                                 {3, 7, 8, 4}, {1, 5, 7, 3}, {2, 4, 8, 6}};

std::vector<std::vector<int>> reversed(std::vector<std::vector<int>> faces, std::size_t only) {
    for (std::size_t f = 0; f < faces.size(); ++f)
        if (only == faces.size() || f == only) std::reverse(faces[f].begin(), faces[f].end());
    return faces;
}

// Two boxes in one part: the box scaled by `scale` about its centre and
// moved by `dx`, its faces after the unit box's (turned round when
// `inside_out`).
std::vector<Pt> two_box_corners(double scale, double dx) {
    std::vector<Pt> corners = kBoxCorners;
    for (const Pt& c : kBoxCorners)
        corners.push_back(Pt{0.5 + (c[0] - 0.5) * scale + dx, 0.5 + (c[1] - 0.5) * scale,
                             0.5 + (c[2] - 0.5) * scale});
    return corners;
}
std::vector<std::vector<int>> two_box_faces(bool inside_out) {
    std::vector<std::vector<int>> faces = kBoxFaces;
    for (std::vector<int> f : kBoxFaces) {
        for (int& c : f) c += 8;
        if (inside_out) std::reverse(f.begin(), f.end());
        faces.push_back(f);
    }
    return faces;
}

struct SolidCase {
    const char* name;
    std::vector<Pt> points;
    std::vector<std::vector<int>> faces;
    int bounds_solid;
};

const SolidCase kSolidCases[] = {
    {"OutwardBox", kBoxCorners, kBoxFaces, 1},
    {"InsideOutBox", kBoxCorners, reversed(kBoxFaces, kBoxFaces.size()), 0},
    {"BoxWithOneFaceTurned", kBoxCorners, reversed(kBoxFaces, 2), 0},
    {"BoxWithoutItsTop",
     kBoxCorners,
     {kBoxFaces[0], kBoxFaces[2], kBoxFaces[3], kBoxFaces[4], kBoxFaces[5]},
     0},
    {"OneFace", kBoxCorners, {kBoxFaces[1]}, 0},
    {"TwoOutwardBoxesApart", two_box_corners(1, 3), two_box_faces(false), 1},
    // A hollow box: the whole encloses a positive volume, but the inner
    // shell's triangles facing the light do not throw its shadow.
    {"OutwardBoxRoundAnInsideOutOne", two_box_corners(0.5, 0), two_box_faces(true), 0},
    // A face listed twice: its sides are run three times.
    {"BoxWithATopTwice",
     kBoxCorners,
     {kBoxFaces[0], kBoxFaces[1], kBoxFaces[1], kBoxFaces[2], kBoxFaces[3], kBoxFaces[4],
      kBoxFaces[5]},
     0},
};

class BoundsSolid : public Upload, public ::testing::WithParamInterface<SolidCase> {};

// Only the shadow of a part whose triangles bound a solid from outside is
// drawn from the triangles facing the light alone.
TEST_P(BoundsSolid, OnlyAClosedOutwardSurfaceBoundsASolid) {
    const SolidCase& c = GetParam();
    const int part = add_mesh_part(d.doc, c.points, c.faces);
    FaceVertexBuffer* b = ogl2_element_face_buffer(d.doc, part);
    ASSERT_NE(b, nullptr);
    // A build on the drawing thread leaves it to the first ask.
    EXPECT_EQ(b->bounds_solid, -1);
    EXPECT_EQ(ogl2_face_buffer_bounds_solid(*d.doc, part, b), c.bounds_solid);
    EXPECT_EQ(b->bounds_solid, c.bounds_solid);
    EXPECT_EQ(ogl2_part_triangles_bound_solid(*d.doc, part), c.bounds_solid);
    ogl2_face_buffer_free(b);
    EXPECT_EQ(b->bounds_solid, 0);
}

// Asked while the part's triangles are gone, the answer is not kept: a 0
// kept then would stay for the buffer's life, though the part is closed.
TEST_F(Upload, BoundsSolidIsNotKeptWhileTheTrianglesAreGone) {
    const int part = add_mesh_part(d.doc, kBoxCorners, kBoxFaces);
    FaceVertexBuffer* b = ogl2_element_face_buffer(d.doc, part);
    ASSERT_NE(b, nullptr);
    ogl2_all_triangles_free(d.doc);
    EXPECT_EQ(ogl2_face_buffer_bounds_solid(*d.doc, part, b), 0);
    EXPECT_EQ(b->bounds_solid, -1);
    ASSERT_GE(ogl2_part_triangles_ensure(d.doc, part), 0);
    EXPECT_EQ(ogl2_face_buffer_bounds_solid(*d.doc, part, b), 1);
    EXPECT_EQ(b->bounds_solid, 1);
}

INSTANTIATE_TEST_SUITE_P(Table, BoundsSolid, ::testing::ValuesIn(kSolidCases),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- translation and rebuild -----------------------------------------------------------

TEST_F(Upload, ATranslatedDisplayIsRebuiltAtTheDocumentsCoordinatesAfterAChange) {
    const int part = build_part(d.doc, 1, {{0, 0, 0}, {1, 0, 0}}, {}, {});
    GpuVertexBuffer* b = ogl2_element_point_buffer(d.doc, part);
    ASSERT_NE(b, nullptr);
    const void* data = b->buffer.data;
    ogl2_element_cache_translate(d.doc, part, 1, 0, 0);
    ogl2_element_cache_translate(d.doc, part, 0, 2, 0);
    EXPECT_EQ(ogl2_element_point_buffer(d.doc, part)->buffer.data, data) << "no rebuild";
    EXPECT_EQ(b->apply_matrix, 1);
    EXPECT_EQ(b->matrix.m[12], 1.0);
    EXPECT_EQ(b->matrix.m[13], 2.0);
    const int first = doc_part_first_point(*d.doc, part);
    doc_set_point_raw(d.doc, 0, first, 1, 2, 0);
    doc_set_point_raw(d.doc, 0, first + 1, 2, 2, 0);
    ogl2_element_cache_invalidate(d.doc, part, 0x01, 0, 0, 0, 0);
    b = ogl2_element_point_buffer(d.doc, part);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->apply_matrix, 0);
    const Matrix4 id = ogl2_matrix_identity();
    EXPECT_EQ(std::memcmp(&b->matrix, &id, sizeof id), 0);
    const auto* v = static_cast<const PointVertex*>(b->buffer.data);
    EXPECT_EQ(v[0].x, 1.0f);
    EXPECT_EQ(v[0].y, 2.0f);
    EXPECT_EQ(v[1].x, 2.0f);
}

// ---- the selection lookup -----------------------------------------------------------

// The flags the renderer reads for two parts, whichever way their sets were
// filled: through the selection operations, in both states, or laid out
// directly.
TEST_F(Upload, SetsFilledByTheSelectionOperationsMarkAsSetsLaidOut) {
    const EdgePart a = add_edge_part(d.doc);
    const EdgePart b = add_edge_part(d.doc);
    auto flags = [&] {
        ogl2_selection_maps_free();
        std::vector<int> out;
        for (const EdgePart& p : {a, b}) {
            PartSelectionFlags s{};
            PartPointFlags pts{};
            EXPECT_EQ(ogl2_part_edge_face_flags(d.doc, p.part, &s), 0);
            EXPECT_EQ(ogl2_part_point_flags(d.doc, p.part, &pts), 0);
            out.push_back(s.part_flag);
            for (int i = 0; i < s.face_count; ++i)
                out.push_back(s.face_flags ? s.face_flags[i] : 0);
            for (int i = 0; i < s.edge_count; ++i)
                out.push_back(s.edge_flags ? s.edge_flags[i] : 0);
            for (int i = 0; i < pts.point_count; ++i)
                out.push_back(pts.point_flags ? pts.point_flags[i] : 0);
            ogl2_part_selection_flags_free(&s);
            ogl2_part_point_flags_free(&pts);
        }
        return out;
    };
    auto list = [](std::initializer_list<int> v) {
        IntList l{};
        for (int x : v) array_int_append(x, &l);
        return l;
    };
    // Through the operations: face 2 of b and edge 4 of a in the first
    // state, face 1 of a and edge 1 of b in the second, points 2 (a) and
    // 7 (b) in the two states, part b in the second state.
    IntList faces1 = list({b.first_face + 1}), faces2 = list({a.first_face});
    IntList edges1 = list({a.first_edge + 3}), edges2 = list({b.first_edge});
    IntList points1 = list({2}), points2 = list({7}), part = list({b.part});
    pick_select_faces(d.doc, &faces1, 0);
    pick_select_faces(d.doc, &faces2, 1);
    pick_select_edges(d.doc, &edges2, 1);
    pick_select_edges(d.doc, &edges1, 0);
    pick_select_points(d.doc, &points2, 1);
    pick_select_points(d.doc, &points1, 0);
    pick_select_list(d.doc, &part, 1);
    for (IntList* l : {&faces1, &faces2, &edges1, &edges2, &points1, &points2, &part})
        array_free(l);
    const std::vector<int> through_operations = flags();
    EXPECT_NE(std::count(through_operations.begin(), through_operations.end(), 1), 0);
    EXPECT_NE(std::count(through_operations.begin(), through_operations.end(), 2), 0);

    pick_free_selection_sets();
    select_parts({-b.part});
    select_elements(kSelectionFaces, {b.first_face + 1, -a.first_face}, {b.part, a.part});
    select_elements(kSelectionEdges, {a.first_edge + 3, -b.first_edge}, {a.part, b.part});
    select_elements(kSelectionPoints, {2, -7}, {a.part, b.part});
    EXPECT_EQ(flags(), through_operations);
}

TEST_F(Upload, TheSelectionLookupIsBuiltOncePerFrame) {
    EXPECT_EQ(ogl2_selection_maps_build(d.doc), 0) << "no parts";
    const EdgePart ep = add_edge_part(d.doc);
    const EdgePart second = add_edge_part(d.doc);
    EXPECT_EQ(ogl2_selection_maps_build(d.doc), 2);
    EXPECT_EQ(ogl2_selection_maps_build(d.doc), 1);
    ogl2_selection_maps_free();
    ui2_view_selection_highlight(0, 0);
    EXPECT_EQ(ogl2_selection_maps_build(d.doc), 0);
    ui2_view_selection_highlight(1, 0);
    // Faces of two parts in one set: each part finds only its own.
    select_elements(kSelectionFaces, {second.first_face + 1, -ep.first_face},
                    {second.part, ep.part});
    PartSelectionFlags a{}, b{};
    ASSERT_EQ(ogl2_part_edge_face_flags(d.doc, ep.part, &a), 0);
    ASSERT_EQ(ogl2_part_edge_face_flags(d.doc, second.part, &b), 0);
    ASSERT_NE(a.face_flags, nullptr);
    EXPECT_EQ(a.face_flags[0], 2);
    EXPECT_EQ(a.face_flags[1], 0);
    EXPECT_EQ(b.face_flags[0], 0);
    EXPECT_EQ(b.face_flags[1], 1);
    EXPECT_EQ(a.edge_flags, nullptr);
    // The diagonal lies on both faces of the second part; the first edge only on face 1.
    EXPECT_EQ(ogl2_edge_selection_flags(d.doc, second.part, second.first_edge + 1, &b), 1);
    EXPECT_EQ(ogl2_edge_selection_flags(d.doc, second.part, second.first_edge, &b), 0);
    ogl2_part_selection_flags_free(&a);
    ogl2_part_selection_flags_free(&b);
}

// The solid depth pass takes the pens of the hidden-edge runs without
// building the buffer: they must be the pens the built buffer's runs carry,
// in both layouts, with and without highlighted edges of either state.
TEST_F(Upload, HiddenEdgeRunPensAreThoseOfTheBuiltBuffer) {
    doc_set_pen_width(d.doc, 2, 0.5);   // UkpenSolid
    doc_set_pen_width(d.doc, 25, 0.9);  // second state
    doc_set_pen_width(d.doc, 27, 0.3);  // selected
    struct Case {
        const char* name;
        int line_program;
        std::vector<int> edges;  // signed part-relative edge numbers
    };
    const Case cases[] = {
        {"fixed, nothing selected", 1, {}},
        {"fixed, edges of both states", 1, {1, -4}},
        {"program, nothing selected", 2, {}},
        {"program, a selected edge", 2, {1}},
        {"program, both states in one run", 2, {1, -2}},
        {"program, both states and a faceless edge", 2, {-1, 2, 4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        d->settings.line_program = c.line_program;
        const EdgePart ep = add_edge_part(d.doc);
        std::vector<int> items;
        for (int e : c.edges)
            items.push_back(e < 0 ? -(-e + ep.first_edge - 1) : e + ep.first_edge - 1);
        pick_element_selection_free();
        if (!items.empty())
            select_elements(kSelectionEdges, items, std::vector<int>(items.size(), ep.part));
        ogl2_selection_maps_free();
        int pens[4] = {};
        const int n = ogl2_hidden_edge_run_pens(d.doc, ep.part, pens);
        ASSERT_GE(n, 1);
        const EdgeVertexBuffer* b = ogl2_element_edge_buffer(d.doc, ep.part, 1);
        ASSERT_NE(b, nullptr);
        std::vector<int> built, found(pens, pens + n);
        for (int i = 0; i < b->run_count; ++i) built.push_back(b->runs[i].value1);
        std::sort(built.begin(), built.end());
        built.erase(std::unique(built.begin(), built.end()), built.end());
        std::sort(found.begin(), found.end());
        found.erase(std::unique(found.begin(), found.end()), found.end());
        EXPECT_EQ(found, built);
        ogl2_selection_maps_free();
    }
}

// The solid depth pass of a large model asks the pens of many parts at once
// on several threads, after one readying on the UI thread: each part must
// get what the one-part call answers, with edges of both selection states
// in some parts (the lookup the readying makes) and none in others.
TEST_F(Upload, HiddenEdgeRunPensReadiedOnSeveralThreadsAreThoseOfOnePart) {
    doc_set_pen_width(d.doc, 25, 0.9);  // second state
    doc_set_pen_width(d.doc, 27, 0.3);  // selected
    d->settings.line_program = 2;
    std::vector<EdgePart> parts;
    std::vector<int> items, owners;
    for (int i = 0; i < 48; ++i) {
        parts.push_back(add_edge_part(d.doc));
        if (i % 3 == 0) {
            items.push_back(i % 2 ? parts.back().first_edge : -(parts.back().first_edge + 3));
            owners.push_back(parts.back().part);
        }
    }
    select_elements(kSelectionEdges, items, owners);
    // A part's pens, then their number.
    const auto answer = [](int n, const int* pens) {
        std::vector<int> out(pens, pens + std::max(n, 0));
        out.push_back(n);
        return out;
    };
    std::vector<std::vector<int>> one_by_one, threaded(parts.size());
    for (const EdgePart& ep : parts) {
        int pens[4] = {};
        one_by_one.push_back(answer(ogl2_hidden_edge_run_pens(d.doc, ep.part, pens), pens));
    }
    ogl2_selection_maps_free();
    const int ready = ogl2_hidden_edge_run_pens_ready(d.doc);
    std::vector<std::thread> pool;
    for (std::size_t t = 0; t < 4; ++t) {
        pool.emplace_back([&, t] {
            for (std::size_t i = t; i < parts.size(); i += 4) {
                int pens[4] = {};
                threaded[i] = answer(
                    ogl2_hidden_edge_run_pens_readied(d.doc, parts[i].part, ready, pens), pens);
            }
        });
    }
    for (std::thread& t : pool) t.join();
    EXPECT_EQ(threaded, one_by_one);
    // Highlighting gives the selected parts other pens than the rest.
    EXPECT_NE(one_by_one[0], one_by_one[1]);
    ogl2_selection_maps_free();
}

TEST_F(Upload, HiddenEdgeRunPensOfPartsWithoutDrawnEdges) {
    int pens[4] = {};
    const int none = build_part(d.doc, 1, {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}}, {{1, 2, 3}}, {});
    EXPECT_EQ(ogl2_hidden_edge_run_pens(d.doc, none, pens), -1) << "no edges: the build fails";
    const int class0 = build_part(d.doc, 1, {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}}, {{1, 2, 3}},
                                  {{-1, -2, 1, 0}, {-2, -3, 1, 0}});
    EXPECT_EQ(ogl2_hidden_edge_run_pens(d.doc, class0, pens), 0) << "no runs";
}

}  // namespace KV_FILE_ID
