// Merging a whole loaded project behind the open Document: fixtures are
// written by the project writer and read back into a scratch Document, as
// the placeholder replacement reads them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "drawing2d/texts.h"
#include "model/attribute_columns.h"
#include "model/services_used.h"
#include "model/drawing_units.h"
#include "model/deletion.h"
#include "model/geometry_tables.h"
#include "model/groups.h"
#include "model/lights.h"
#include "model/ngo_table.h"
#include "model/part_table.h"
#include "model/persistent_ids.h"
#include "model/ref_points.h"
#include "model/scales_images.h"
#include "platform/message_box.h"
#include "projectfile/merge_project.h"
#include "projectfile/project_reader.h"
#include "projectfile/project_writer.h"
#include "test_env.h"
#include "tests/support/test_document.h"
#include "tools/make_sample/kitchen_model.h"

namespace KV_FILE_ID {
using namespace kvtest;

// A Document read from a written file, as the replacement reads it.
struct Scratch : TestDocument {
    Scratch() { doc_set_defaults(d); }
};

class MergeProject : public ::testing::Test {
protected:
    void SetUp() override {
        platform_message_box_set_scripted(true);
        dir_ = kv_test_fresh_dir("merge_project");
    }
    void TearDown() override { platform_message_box_set_scripted(false); }

    // Writes `source` and reads it into `scratch`.
    void round_trip(Document* source, Document* scratch) {
        const std::string path = dir_ + "/source.kvo";
        ASSERT_EQ(projfile_write_project_body(source, path.c_str()), 0);
        FILE* f = std::fopen(path.c_str(), "rb");
        ASSERT_NE(f, nullptr);
        auto reader = std::make_unique<ProjfileReader>();
        projfile_reader_init(reader.get());
        double version = 0;
        ASSERT_EQ(projfile_read_object_file(f, scratch, 0, &version, reader.get()), 0);
        std::fclose(f);
    }

    std::string dir_;
};

Point3 point_of(const Document& d, int n) {
    Point3 p{};
    doc_point_xyz(d, 0, n, &p);
    return p;
}

void expect_near(const Point3& a, const Point3& b, const char* what) {
    EXPECT_NEAR(a.x, b.x, 1e-12) << what;
    EXPECT_NEAR(a.y, b.y, 1e-12) << what;
    EXPECT_NEAR(a.z, b.z, 1e-12) << what;
}

// =============================================================================

TEST_F(MergeProject, MillimetreProjectIntoMetreDocumentIsScaledThroughout) {
    StartedDocument doc, source;
    Scratch scratch;
    unit_set_drawing_unit(doc.d, "m", 0);
    ASSERT_GT(kitchen::add_board(doc.d, 0, 0, 0, 1, 1, 1, 1), 0);

    unit_set_drawing_unit(source.d, "mm", 0);
    ASSERT_GT(kitchen::add_board(source.d, 1000, 2000, 3000, 100, 200, 300, 1, 4), 0);
    const int parts[2] = {0, 1};
    const int group = doc_group_new(source.d, 1, parts);
    ASSERT_GT(group, 0);
    ASSERT_EQ(doc_group_set_ref_point(source.d, group, 1, 500, 600, 700, 0), 0);
    doc_group_ref_point_count(source.d, group, 1);
    ASSERT_GT(text2d_create(source.d, "Label", 0, 1, 0, 0, 400, 800, 50, 0, 1, 1, 0, 0, 0, 20, 0,
                            "Arial"),
              0);
    ASSERT_GE(text2d_point_grow(source.d), 0);
    source->text_points[source->text_point_count].textSerial = source->texts[1].serial;
    source->text_points[source->text_point_count].x = 1200;
    source->text_points[source->text_point_count].y = -300;
    round_trip(source.d, scratch.d);

    const int P = doc->points.count, T = doc->text_count, TP = doc->text_point_count;
    const int G = doc->groups.count;
    int parts_in = 0, groups_in = 0;
    double f = 0;
    ASSERT_EQ(projfile_merge_document(doc.d, scratch.d, &parts_in, &groups_in, 1, 0, &f), 0);
    EXPECT_DOUBLE_EQ(f, 0.001);
    EXPECT_EQ(parts_in, 1);
    EXPECT_EQ(groups_in, 1);
    EXPECT_STREQ(doc->unit_name, "m");  // a Document with points keeps its unit
    ASSERT_EQ(doc->points.count, P + 8);
    for (int i = 1; i <= 8; ++i) {
        const Point3 s = point_of(*source.d, i);
        expect_near(point_of(*doc.d, P + i), Point3{s.x * f, s.y * f, s.z * f}, "point");
    }
    ASSERT_EQ(doc_part_ref_point_count(*doc.d, 2), 4);
    for (int j = 1; j <= 4; ++j) {
        double sx, sy, sz, x, y, z;
        doc_part_ref_point(*source.d, 1, j, &sx, &sy, &sz);
        doc_part_ref_point(*doc.d, 2, j, &x, &y, &z);
        expect_near(Point3{x, y, z}, Point3{sx * f, sy * f, sz * f}, "part reference point");
        EXPECT_EQ(doc->part_refpts.ids[2][j], 0);
    }
    ASSERT_EQ(doc->groups.count, G + 1);
    double gx, gy, gz;
    ASSERT_EQ(doc_group_ref_point(*doc.d, G + 1, 1, &gx, &gy, &gz), 0);
    expect_near(Point3{gx, gy, gz}, Point3{0.5, 0.6, 0.7}, "group reference point");
    ASSERT_EQ(doc->text_count, T + 1);
    EXPECT_NEAR(doc->texts[T + 1].x, 0.4, 1e-12);
    EXPECT_NEAR(doc->texts[T + 1].y, 0.8, 1e-12);
    ASSERT_EQ(doc->text_point_count, TP + 1);
    EXPECT_NEAR(doc->text_points[TP + 1].x, 1.2, 1e-12);
    EXPECT_NEAR(doc->text_points[TP + 1].y, -0.3, 1e-12);
    EXPECT_EQ(doc_check_consistency(doc.d), 0);
}

// With the user coordinate system on, the merged points and part reference
// points are taken as user coordinates and stored in world ones; with it
// off they are stored as read.
TEST_F(MergeProject, PointsAndReferencePointsFollowTheUserCoordinateSystem) {
    for (const bool on : {false, true}) {
        SCOPED_TRACE(on ? "system on" : "system off");
        StartedDocument doc, source;
        Scratch scratch;
        ASSERT_GT(kitchen::add_board(doc.d, 0, 0, 0, 1, 1, 1, 1), 0);
        ASSERT_GT(kitchen::add_board(source.d, 100, 200, 300, 10, 20, 30, 1, 4), 0);
        round_trip(source.d, scratch.d);
        // A quarter turn about z, then a shift.
        const double rotation[9] = {0, -1, 0, 1, 0, 0, 0, 0, 1};
        std::copy(rotation, rotation + 9, doc->ucs.rotation);
        doc->ucs.origin[0] = 5;
        doc->ucs.origin[1] = 6;
        doc->ucs.origin[2] = 7;
        doc->ucs.on = on ? 1 : 0;
        auto world = [on](double x, double y, double z) {
            return on ? Point3{-y + 5, x + 6, z + 7} : Point3{x, y, z};
        };
        const int P = doc->points.count;
        ASSERT_EQ(projfile_merge_document(doc.d, scratch.d, nullptr, nullptr, 1, 0, nullptr), 0);
        doc->ucs.on = 0;
        ASSERT_EQ(doc->points.count, P + 8);
        for (int i = 1; i <= 8; ++i) {
            const Point3 s = point_of(*source.d, i);
            expect_near(point_of(*doc.d, P + i), world(s.x, s.y, s.z), "point");
        }
        ASSERT_EQ(doc_part_ref_point_count(*doc.d, 2), 4);
        for (int j = 1; j <= 4; ++j) {
            double sx, sy, sz, x, y, z;
            doc_part_ref_point(*source.d, 1, j, &sx, &sy, &sz);
            doc_part_ref_point(*doc.d, 2, j, &x, &y, &z);
            expect_near(Point3{x, y, z}, world(sx, sy, sz), "part reference point");
        }
    }
}

TEST_F(MergeProject, ReferencesAreShiftedWithTheirSigns) {
    StartedDocument doc, source;
    Scratch scratch;
    ASSERT_GT(kitchen::add_board(doc.d, 0, 0, 0, 10, 10, 10, 1), 0);
    ASSERT_GT(kitchen::add_board(doc.d, 20, 0, 0, 10, 10, 10, 1), 0);
    const int P = doc->points.count, F = doc->faces.count, E = doc->edges.count;
    const int PT = doc->parts.count;

    ASSERT_GT(kitchen::add_board(source.d, 0, 0, 0, 10, 10, 10, 1), 0);
    source->edges.end[3] = -7;  // edge 3 runs to point 7, drawn without contour
    // A part of points only: no faces, no edges.
    const int fp = source->points.count + 1;
    for (int k = 0; k < 3; ++k) ASSERT_GT(doc_add_point(source.d, 0, 50.0 + k, 0, 0, 0), 0);
    const int bare = doc_add_part(source.d, 0);
    doc_part_set_entry(source.d, bare, 1, fp, fp + 2, 1, 0, 0, 0);
    round_trip(source.d, scratch.d);

    ASSERT_EQ(projfile_merge_document(doc.d, scratch.d, nullptr, nullptr, 1, 0, nullptr), 0);
    ASSERT_EQ(doc->parts.count, PT + 2);
    EXPECT_EQ(doc->edges.end[E + 3], -(7 + P));
    EXPECT_EQ(doc->edges.start[E + 3], 3 + P);
    EXPECT_EQ(doc->edges.face1[E + 1], 1 + F);
    const PartEntry& board = doc->parts.entries[PT + 1];
    EXPECT_EQ(board.first_point, P + 1);
    EXPECT_EQ(board.first_face, F + 1);
    EXPECT_EQ(board.last_edge, E + 12);
    const PartEntry& points_only = doc->parts.entries[PT + 2];
    EXPECT_LT(points_only.last_face, points_only.first_face);  // no faces, no edges
    EXPECT_TRUE(points_only.last_edge < points_only.first_edge || points_only.last_edge == 0);
    EXPECT_EQ(points_only.last_point - points_only.first_point, 2);
    // Face lists point at the new points.
    for (int k = 0; k < doc->faces.records[F + 1].count; ++k) {
        const int v = doc->faces.indices[doc->faces.records[F + 1].start + k];
        EXPECT_GT(std::abs(v), P);
    }
    EXPECT_EQ(doc_check_consistency(doc.d), 0);

    // The part step itself gives the empty ranges their merged form, which
    // the closing compaction keeps empty.
    StartedDocument fresh;
    ASSERT_EQ(projfile_merge_parts(fresh.d, *scratch.d, 100, 50, 70), 2);
    const PartEntry& e = fresh->parts.entries[2];
    EXPECT_EQ(e.first_face, 1);
    EXPECT_EQ(e.last_face, 0);
    EXPECT_EQ(e.first_edge, 0);
    EXPECT_EQ(e.last_edge, 0);
    EXPECT_EQ(fresh->parts.entries[1].first_edge, 71);
    EXPECT_EQ(fresh->parts.entries[1].last_face, 56);
}

// Each merged face holds its source face's entries, moved with their signs;
// an entry that its run places beyond the source's index array reads 0. The
// same whether the faces go in as a run or one by one (a Document with hatch
// entries takes them one by one).
TEST_F(MergeProject, FaceEntriesAreShiftedWithTheirSigns) {
    for (const bool back_to_back : {true, false}) {
        SCOPED_TRACE(back_to_back ? "records back to back" : "a record out of line");
        StartedDocument source;
        ASSERT_GT(kitchen::add_board(source.d, 0, 0, 0, 10, 10, 10, 1), 0);
        FaceTable& s = source->faces;
        ASSERT_GE(s.count, 3);
        s.indices[s.records[2].start + 1] *= -1;
        if (!back_to_back)
            s.records[3].start = s.index_used - 1;  // two entries inside, the rest beyond
        for (const bool hatched : {false, true}) {
            SCOPED_TRACE(hatched ? "one by one" : "as a run");
            StartedDocument doc;
            ASSERT_GT(kitchen::add_board(doc.d, 20, 0, 0, 10, 10, 10, 1), 0);
            ASSERT_EQ(doc_grow_faces(doc.d, 0, 50), 0);
            ASSERT_EQ(doc_grow_face_indices(doc.d, 50), 0);
            if (hatched) {
                ASSERT_EQ(doc_faces_alloc_hatch(doc.d), 0);
            }
            ASSERT_EQ(doc->faces.hatch != nullptr, hatched);
            const int P = 100, F = doc->faces.count;
            ASSERT_EQ(projfile_merge_faces(doc.d, *source.d, P), s.count);
            ASSERT_EQ(doc->faces.count, F + s.count);
            for (int i = 1; i <= s.count; ++i) {
                const FaceRecord r = s.records[i], m = doc->faces.records[F + i];
                ASSERT_EQ(m.count, r.count) << i;
                for (int k = 0; k < r.count; ++k) {
                    const int at = r.start + k;
                    const int v = at <= s.index_used ? s.indices[at] : 0;
                    const int want = v == 0 ? 0 : v > 0 ? v + P : v - P;
                    EXPECT_EQ(doc->faces.indices[m.start + k], want) << i << " " << k;
                }
            }
            EXPECT_EQ(doc->faces.index_used, doc->faces.records[doc->faces.count].start +
                                                 doc->faces.records[doc->faces.count].count - 1);
        }
    }
}

TEST_F(MergeProject, EmptyDocumentTakesUnitScaleLightsAndCamera) {
    StartedDocument doc, source;
    Scratch scratch;
    doc_lights_free(doc.d);
    unit_set_drawing_unit(source.d, "cm", 0);
    doc_set_drawing_scale(source.d, 20, 1);
    ASSERT_GT(kitchen::add_board(source.d, 0, 0, 0, 10, 10, 10, 1), 0);
    doc_lights_free(source.d);
    const int light = doc_light_add(source.d, 2);
    ASSERT_GT(light, 0);
    // The drawing scale comes with the dimensions.
    const int dim = dim_add(source.d);
    ASSERT_GT(dim, 0);
    source->dims.records[dim].type = 0;
    round_trip(source.d, scratch.d);
    // The camera lives in the perspective side file, which the scratch gets
    // beside the project.
    scratch->camera.eye[0] = 1234;
    scratch->camera.target[2] = -55;
    scratch->camera.aperture = 33;
    scratch->camera.b_zu_h = 1.5;

    double f = 0;
    ASSERT_EQ(projfile_merge_document(doc.d, scratch.d, nullptr, nullptr, 1, 0, &f), 0);
    EXPECT_STREQ(doc->unit_name, "cm");
    EXPECT_DOUBLE_EQ(f, 1.0);
    EXPECT_DOUBLE_EQ(doc_drawing_scale(*doc.d), 20);
    EXPECT_EQ(doc_light_count(doc.d, -1), scratch->lights.count);
    EXPECT_GE(doc_light_count(doc.d, -1), 1);
    EXPECT_DOUBLE_EQ(doc->camera.eye[0], 1234);
    EXPECT_DOUBLE_EQ(doc->camera.target[2], -55);
    EXPECT_DOUBLE_EQ(doc->camera.aperture, 33);
}

// Keys and ids of the loaded project move above the Document's largest.
TEST_F(MergeProject, IdsAndGroupKeysMoveAboveTheDocuments) {
    StartedDocument doc, source;
    Scratch scratch;
    ASSERT_GT(kitchen::add_board(doc.d, 0, 0, 0, 10, 10, 10, 1), 0);
    const int doc_parts[2] = {0, 1};
    ASSERT_GT(doc_group_new(doc.d, 1, doc_parts), 0);
    doc_part_set_id(doc.d, 1, 40);
    const int part_id_offset = doc_part_id_max_update(doc.d);
    const int key_offset = doc_group_update_max_key(doc.d);

    ASSERT_GT(kitchen::add_board(source.d, 0, 0, 0, 10, 10, 10, 1), 0);
    ASSERT_GT(kitchen::add_board(source.d, 20, 0, 0, 10, 10, 10, 1), 0);
    doc_part_set_id(source.d, 1, 7);
    doc_part_set_id(source.d, 2, 9);
    const int both[3] = {0, 1, 2};
    const int g = doc_group_new(source.d, 2, both);
    ASSERT_GT(g, 0);
    const int loaded_key = doc_group_key(*source.d, g);
    ASSERT_EQ(doc_grow_ngos(source.d, 4), 0);
    source->ngos.count = 1;
    doc_ngo_set_id(source.d, 1, 5);
    doc_ngo_set_group_key(source.d, 1, 3);
    round_trip(source.d, scratch.d);

    const int ngo_offset = doc_ngo_update_max_id(doc.d);
    const int G = doc->groups.count, N = doc->ngos.count;
    ASSERT_EQ(projfile_merge_document(doc.d, scratch.d, nullptr, nullptr, 1, 0, nullptr), 0);
    EXPECT_EQ(doc_part_id(*doc.d, 2), 7 + part_id_offset);
    EXPECT_EQ(doc_part_id(*doc.d, 3), 9 + part_id_offset);
    EXPECT_EQ(doc_part_group_key(*doc.d, 2), loaded_key + key_offset);
    EXPECT_EQ(doc_group_key(*doc.d, G + 1), loaded_key + key_offset);
    ASSERT_EQ(doc->ngos.count, N + 1);
    EXPECT_EQ(doc_ngo_group_key(*doc.d, N + 1), 3 + key_offset);
    EXPECT_EQ(doc_ngo_id(*doc.d, N + 1), 5 + ngo_offset);
}

// The point and edge steps on tables that keep persistent ids.
TEST_F(MergeProject, PointAndEdgeIdsMoveByTheirOffsets) {
    StartedDocument doc, source;
    ASSERT_GT(kitchen::add_board(doc.d, 0, 0, 0, 10, 10, 10, 1), 0);
    ASSERT_GT(kitchen::add_board(source.d, 0, 0, 0, 10, 10, 10, 1), 0);
    for (Document* d : {doc.d, source.d}) {
        ASSERT_EQ(doc_points_alloc_ids(d), 0);
        ASSERT_EQ(doc_points_alloc_values(d), 0);
        ASSERT_EQ(doc_edges_alloc_ids(d), 0);
    }
    source->points.ids[1] = 3;
    source->points.ids[2] = 0;                    // none stays none
    source->points.assoc[1] = AssocRecord{4, 1};  // refers to a point id
    source->points.assoc[2] = AssocRecord{6, 2};  // refers to an edge id
    source->edges.ids[1] = 11;
    const int P = doc->points.count, E = doc->edges.count;
    ASSERT_EQ(projfile_merge_points(doc.d, *source.d, 1.0, 100, 200), 8);
    ASSERT_EQ(projfile_merge_edges(doc.d, *source.d, P, doc->faces.count, 200), 12);
    EXPECT_EQ(doc->points.ids[P + 1], 103);
    EXPECT_EQ(doc->points.ids[P + 2], 0);
    EXPECT_EQ(doc->points.assoc[P + 1].key, 104u);
    EXPECT_EQ(doc->points.assoc[P + 2].key, 206u);
    EXPECT_EQ(doc->points.assoc[P + 2].type, 2);
    EXPECT_EQ(doc->edges.ids[E + 1], 211);
}

// A table that cannot grow: nothing is added, the change is still announced.
TEST_F(MergeProject, GrowthFailureAddsNothing) {
    StartedDocument doc, source;
    Scratch scratch;
    ASSERT_GT(kitchen::add_board(doc.d, 0, 0, 0, 10, 10, 10, 1), 0);
    ASSERT_GT(kitchen::add_board(source.d, 0, 0, 0, 10, 10, 10, 1), 0);
    round_trip(source.d, scratch.d);
    const int edges = scratch->edges.count;
    scratch->edges.count = 800'000'000;  // more edges than any table may hold
    const int P = doc->points.count, E = doc->edges.count, PT = doc->parts.count;
    // A preview image stands for the announcement: it drops them.
    doc->thumbnails[0].png = static_cast<uint8_t*>(std::malloc(4));
    doc->thumbnails[0].png_bytes = 4;
    const int rc = projfile_merge_document(doc.d, scratch.d, nullptr, nullptr, 1, 0, nullptr);
    scratch->edges.count = edges;
    EXPECT_EQ(rc, 2);
    EXPECT_EQ(doc->points.count, P);
    EXPECT_EQ(doc->edges.count, E);
    EXPECT_EQ(doc->parts.count, PT);
    EXPECT_EQ(doc->thumbnails[0].png, nullptr);
    EXPECT_EQ(doc_check_consistency(doc.d), 0);
}

// A project with more edges than the Document has room for: the edge
// columns grow without clearing the slots the edges then fill, so every
// merged edge must be the source's shifted, and the room beyond the count
// must read zero, both when the edges go in as a run and when one edge of
// line type 20 sends them in one by one.
TEST_F(MergeProject, EdgesBeyondTheRoomArriveWholeAndLeaveTheRestZero) {
    struct Case {
        const char* id;
        bool one_by_one;
    } const cases[] = {{"as a run", false}, {"one by one", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        StartedDocument doc, source;
        Scratch scratch;
        ASSERT_GT(kitchen::add_board(doc.d, 0, 0, 0, 10, 10, 10, 1), 0);
        for (int i = 0; i < 900; ++i)
            ASSERT_GT(kitchen::add_board(source.d, 20.0 * i, 0, 0, 10, 10, 10, 1), 0);
        if (c.one_by_one) source->edges.linetype[5] = 20;
        round_trip(source.d, scratch.d);
        const int P = doc->points.count, F = doc->faces.count, E = doc->edges.count;
        const int n = scratch->edges.count;
        ASSERT_GT(E + n, doc->edges.capacity) << "the merge must grow the edge columns";

        ASSERT_EQ(projfile_merge_document(doc.d, scratch.d, nullptr, nullptr, 1, 0, nullptr), 0);
        ASSERT_EQ(doc->edges.count, E + n);
        const EdgeTable& s = scratch->edges;
        const EdgeTable& t = doc->edges;
        int wrong = 0;
        for (int i = 1; i <= n; ++i) {
            auto point = [P](int v) { return v == 0 ? 0 : v > 0 ? v + P : v - P; };
            wrong += t.start[E + i] != point(s.start[i]) || t.end[E + i] != point(s.end[i]) ||
                     t.face1[E + i] != (s.face1[i] ? s.face1[i] + F : 0) ||
                     t.face2[E + i] != (s.face2[i] ? s.face2[i] + F : 0) ||
                     t.pen[E + i] != s.pen[i] || t.linetype[E + i] != s.linetype[i];
        }
        EXPECT_EQ(wrong, 0);
        int stale = 0;
        for (const int* column : {t.start, t.end, t.face1, t.face2, t.pen, t.linetype})
            for (int e = t.count + 1; e <= t.capacity + 1; ++e) stale += column[e] != 0;
        EXPECT_EQ(stale, 0);
        EXPECT_EQ(doc_check_consistency(doc.d), 0);
    }
}

// Each merge brings its parts' reference points in one block beside those
// the Document holds: every merged part reads its source's points, and each
// part's points still grow, go and are freed on their own (AddressSanitizer
// reports a block freed twice, freed inside a pool, or left behind).
TEST_F(MergeProject, MergedReferencePointsStandBesideEarlierOnesAndGoTheirOwnWay) {
    StartedDocument doc, source;
    Scratch scratch;
    ASSERT_GT(kitchen::add_board(doc.d, 0, 0, 0, 10, 10, 10, 1), 0);
    ASSERT_GT(kitchen::add_board(source.d, 0, 0, 0, 10, 20, 30, 1, 8), 0);
    ASSERT_GT(kitchen::add_board(source.d, 50, 0, 0, 10, 20, 30, 1, 0), 0);
    ASSERT_GT(kitchen::add_board(source.d, 90, 5, 7, 10, 20, 30, 1, 3), 0);
    round_trip(source.d, scratch.d);
    const int merges = 3, M = source->parts.count;
    for (int k = 0; k < merges; ++k)
        ASSERT_EQ(projfile_merge_document(doc.d, scratch.d, nullptr, nullptr, 1, 0, nullptr), 0);
    ASSERT_EQ(doc->parts.count, 1 + merges * M);
    for (int k = 0; k < merges; ++k) {
        for (int i = 1; i <= M; ++i) {
            const int part = 1 + k * M + i;
            SCOPED_TRACE(part);
            const int n = doc_part_ref_point_count(*source.d, i);
            ASSERT_EQ(doc_part_ref_point_count(*doc.d, part), n);
            for (int j = 1; j <= n; ++j) {
                double sx, sy, sz, x, y, z;
                doc_part_ref_point(*source.d, i, j, &sx, &sy, &sz);
                doc_part_ref_point(*doc.d, part, j, &x, &y, &z);
                expect_near(Point3{x, y, z}, Point3{sx, sy, sz}, "reference point");
                EXPECT_EQ(doc->part_refpts.types[part][j], 0);
                EXPECT_EQ(doc->part_refpts.ids[part][j], 0);
            }
        }
    }
    // A point added to a part of the second merge leaves its neighbours as
    // they were; a part of the first merge goes, and so does the last one.
    const int grown = 1 + M + 1;
    const int n = doc_part_ref_point_count(*doc.d, grown);
    ASSERT_EQ(doc_part_add_ref_point(doc.d, grown, 1, 2, 3, 0), n + 1);
    double x, y, z;
    ASSERT_EQ(doc_part_ref_point(*doc.d, grown, n + 1, &x, &y, &z), 0);
    expect_near(Point3{x, y, z}, Point3{1, 2, 3}, "added point");
    ASSERT_EQ(doc_part_ref_point(*doc.d, grown + 2, 1, &x, &y, &z), 0);
    expect_near(Point3{x, y, z}, Point3{90, 5, 7}, "neighbour");
    doc_part_delete(doc.d, 2, 0);
    doc_part_delete(doc.d, doc->parts.count, 0);
    EXPECT_EQ(doc_check_consistency(doc.d), 0);
}

}  // namespace KV_FILE_ID
