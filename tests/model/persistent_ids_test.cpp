// Persistent ids and the consistency check of the geometry tables.
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "foundation/program_log.h"
#include "model/part_table.h"
#include "model/persistent_ids.h"
#include "model/ref_points.h"
#include "platform/registry.h"
#include "tests/model/model_fixture.h"
#include "tests/support/test_env.h"

namespace KV_FILE_ID {
using namespace kvtest;

using ConsistencyCheck = ModelTest;

// A small valid model: P points, F faces (each three entries), E edges, one
// part over all of them.
struct Model {
    // These are the counts build makes; the cases below assume the defaults of 10 points, 2 faces
    // and 50 edges.
    int points = 10, faces = 2, edges = 50;
    // Point i sits at x = i. Each face adds three entries read from the 1-based loop, so two faces
    // use entries 1 to 6, and every edge joins points 1 and 2. The single part covers points,
    // faces and edges from 1 to their counts. A failing ASSERT here only returns from build, and
    // the calling test goes on.
    void build(Document* doc) const {
        for (int i = 1; i <= points; ++i) doc_add_point_xyz(doc, 0, i, 0, 0);
        for (int f = 0; f < faces; ++f) {
            const int loop[4] = {0, 1, 2, 3};  // 1-based
            doc_add_face(doc, 0, 3, loop);
        }
        for (int e = 0; e < edges; ++e) doc_add_edge(doc, 0, 1, 2, 1, 0, 1, 1);
        ASSERT_EQ(doc_add_part_with_entry(doc, 0, 1, 1, points, 1, faces, 1, edges), 1);
    }
};

// The cases show that a run passes as empty when its last is below its first or both are 0. Any
// other run must lie inside 1 to the table's size, and a failure answers 1, the invalid part.
TEST_F(ConsistencyCheck, PartRunsAreJudgedAgainstTheTables) {
    struct Case {
        const char* what;
        int first_face, last_face, first_edge, last_edge;
        int want;  // 0 valid, 1 part 1 invalid
    };
    const Case cases[] = {
        {"the whole model", 1, 2, 1, 50, 0},
        {"an empty face run (1, 0)", 1, 0, 1, 50, 0},
        {"first face 0", 0, 2, 1, 50, 1},
        {"faces past the table", 1, 3, 1, 50, 1},
        {"an empty edge run (0, 0)", 1, 2, 0, 0, 0},
        {"edges (3, 99) of 50", 1, 2, 3, 99, 1},
        {"edges (-5, 3) start below 1", 1, 2, -5, 3, 1},
        {"an empty edge run (4, 3)", 1, 2, 4, 3, 0},
    };
    for (const Case& c : cases) {
        // Each case builds a fresh document, so one case's edits never reach the next.
        OwnedDocument doc;
        Model{}.build(doc.doc);
        doc_part_set_first_face(doc.doc, 1, c.first_face);
        doc_part_set_last_face(doc.doc, 1, c.last_face);
        doc_part_set_first_edge(doc.doc, 1, c.first_edge);
        doc_part_set_last_edge(doc.doc, 1, c.last_edge);
        EXPECT_EQ(doc_check_parts(*doc), c.want) << c.what;
    }
}

TEST_F(ConsistencyCheck, PointRunsOutsideThePointsFail) {
    Model{}.build(d.doc);
    doc_part_set_last_point(d.doc, 1, 11);
    EXPECT_EQ(doc_check_parts(*d), 1);
    // The last point is set back to 10 before the first is set to 0, so the second failure comes
    // from the first point alone.
    doc_part_set_last_point(d.doc, 1, 10);
    doc_part_set_first_point(d.doc, 1, 0);
    EXPECT_EQ(doc_check_parts(*d), 1);
}

// Face 2 with start 4 and count 3 uses entries 4 to 6, the last used ones; start 5 would reach
// entry 7, and count 0 or start 0 fail too. Both checks answer 2, the face number, for such a
// record. An entry is judged by its magnitude against the 10 points, so -10 passes, while -11 and
// 0 fail the entry check only.
TEST_F(ConsistencyCheck, FaceListsAndEntriesAreJudged) {
    struct Case {
        const char* what;
        int count, start, entry;
        int want_lists, want_indices;
    };
    // Face 2 is edited; the used entries are 6 and there are 10 points.
    const Case cases[] = {
        {"valid", 3, 4, 3, 0, 0},
        {"entry count 0", 0, 4, 3, 2, 2},
        {"start 0", 3, 0, 3, 2, 2},
        {"entries past the used ones", 3, 5, 3, 2, 2},
        {"entry -10 with 10 points", 3, 4, -10, 0, 0},
        {"entry -11", 3, 4, -11, 0, 2},
        {"entry 0", 3, 4, 0, 0, 2},
    };
    for (const Case& c : cases) {
        OwnedDocument doc;
        Model{}.build(doc.doc);
        // Records are indexed by face number, and indices[4] is entry 4, the first of face 2's
        // run.
        doc->faces.records[2] = FaceRecord{c.count, c.start};
        doc->faces.indices[4] = c.entry;
        EXPECT_EQ(doc_check_face_lists(*doc), c.want_lists) << c.what;
        EXPECT_EQ(doc_check_face_indices(*doc), c.want_indices) << c.what;
    }
}

// Edge 7 is edited, and a failure answers 7. Its points pass when their magnitude lies in 1 to 10,
// so -3 and -10 pass while 0 and 11 fail. Each face must lie in 0 to the 2 faces, so 0 is allowed
// but -1 and 3 are not.
TEST_F(ConsistencyCheck, EdgesAreJudgedByTheirPointsAndFaces) {
    struct Case {
        const char* what;
        int start, end, face1, face2;
        int want;
    };
    const Case cases[] = {
        {"valid", 1, 2, 1, 2, 0},
        {"start -3", -3, 2, 1, 0, 0},
        {"start 0", 0, 2, 1, 0, 7},
        {"end 11 of 10", 1, 11, 1, 0, 7},
        {"end -10", 1, -10, 1, 0, 0},
        {"a face below 0", 1, 2, -1, 0, 7},
        {"a face past the table", 1, 2, 1, 3, 7},
    };
    for (const Case& c : cases) {
        OwnedDocument doc;
        Model{}.build(doc.doc);
        doc->edges.start[7] = c.start;
        doc->edges.end[7] = c.end;
        doc->edges.face1[7] = c.face1;
        doc->edges.face2[7] = c.face2;
        EXPECT_EQ(doc_check_edges(*doc), c.want) << c.what;
    }
}

// Switches the program log on into a fresh folder for one test, and off
// again; the text of its error log is read after the log was closed.
struct LogSwitch {
    // The folder is made per instance and is set before the constructor body writes it to the
    // registry.
    std::string dir = kv_test_fresh_dir("consistency_log");
    LogSwitch() {
        // Cleanup after the registry writes closes any log already open, so the switch and folder
        // apply to what is logged next.
        platform_reg_write_dword(RegHive::CurrentUser, kLogRegistryKey, kLogRegistrySwitch, 1);
        platform_reg_write_string(RegHive::CurrentUser, kLogRegistryKey, kLogRegistryFolder, dir);
        program_log_cleanup();
    }
    // The log is closed before its registry values are removed.
    ~LogSwitch() {
        program_log_cleanup();
        platform_reg_delete_value(RegHive::CurrentUser, kLogRegistryKey, kLogRegistrySwitch);
        platform_reg_delete_value(RegHive::CurrentUser, kLogRegistryKey, kLogRegistryFolder);
    }
    // The texts of every file whose name ends in _error.log are joined. The directory order is not
    // fixed, so callers only search the result.
    std::string error_text() const {
        program_log_cleanup();
        std::string all;
        for (const auto& entry : std::filesystem::directory_iterator(dir)) {
            if (!entry.path().string().ends_with("_error.log")) continue;
            std::ifstream in(entry.path());
            std::stringstream text;
            text << in.rdbuf();
            all += text.str();
        }
        return all;
    }
};

TEST_F(ConsistencyCheck, TheSettingSwitchesTheCheckAndAFindingIsLogged) {
    Model{}.build(d.doc);
    doc_part_set_first_face(d.doc, 1, 0);
    // With PruefeKvoGueltigkeit at 0 the invalid first face goes unreported. LogSwitch is made
    // only after this call, so only the later findings reach its folder.
    d->settings.PruefeKvoGueltigkeit = 0;
    EXPECT_EQ(doc_check_consistency(d.doc), 0);
    d->settings.PruefeKvoGueltigkeit = 1;
    LogSwitch log;
    EXPECT_EQ(doc_check_consistency(d.doc), -1);
    // Faces and edges name their part.
    doc_part_set_first_face(d.doc, 1, 1);
    // Edge 3 is made invalid while the part is valid again. The -1 therefore comes from the edges
    // alone, and its log line names part 1 and edge 3.
    d->edges.start[3] = 0;
    EXPECT_EQ(doc_check_consistency(d.doc), -1);
    d->edges.start[3] = 1;
    EXPECT_EQ(doc_check_consistency(d.doc), 0);
    const std::string text = log.error_text();
    EXPECT_NE(text.find("FEHLER: Part 1 is invalid."), std::string::npos) << text;
    EXPECT_NE(text.find("FEHLER: In part 1 is edge 3 invalid."), std::string::npos) << text;
    // doc_set_defaults answers 0 and puts the setting back to 1.
    EXPECT_EQ(doc_set_defaults(d.doc), 0);
    EXPECT_EQ(d->settings.PruefeKvoGueltigkeit, 1) << "the coded default";
}

// What a reader already found is not looked for again.
TEST_F(ConsistencyCheck, KnownRunsElementsAndPartsAreNotWalkedAgain) {
    Model{}.build(d.doc);
    d->settings.PruefeKvoGueltigkeit = 1;
    LogSwitch log;
    d->edges.start[3] = 0;
    // The cases show what the three flags do: the first skips the face-record runs, the second
    // skips the walks over edges and face entries, and the third skips the parts. A bad edge is
    // caught only while the second flag is false. A zero face count is caught by either the runs
    // check or the entry walk, and is missed only when both are skipped.
    EXPECT_EQ(doc_check_consistency_known(d.doc, true, false, false), -1);
    EXPECT_EQ(doc_check_consistency_known(d.doc, true, true, false), 0) << "edges known to pass";
    d->edges.start[3] = 1;
    d->faces.records[2].count = 0;
    EXPECT_EQ(doc_check_consistency_known(d.doc, false, true, false), -1);
    EXPECT_EQ(doc_check_consistency_known(d.doc, true, true, false), 0) << "runs known to pass";
    EXPECT_EQ(doc_check_consistency_known(d.doc, true, false, false), -1)
        << "the entries' walk sees it";
    // A bad part run is missed only when the third flag marks parts as known.
    doc_part_set_first_face(d.doc, 1, 0);
    EXPECT_EQ(doc_check_consistency_known(d.doc, true, true, false), -1);
    EXPECT_EQ(doc_check_consistency_known(d.doc, true, true, true), 0) << "parts known to pass";
}

// ---- ids ----------------------------------------------------------------------------------

using PersistentIds = ModelTest;

TEST_F(PersistentIds, HighestIdsAreUnsignedAndHandedOutIdsAreNeverZero) {
    Model{}.build(d.doc);
    // Without an id column both the maximum and the lookup answer 0.
    EXPECT_EQ(doc_points_update_max_id(d.doc), 0) << "no id column";
    EXPECT_EQ(doc_point_by_id(*d, 17), 0) << "no id column";
    ASSERT_EQ(doc_points_alloc_ids(d.doc), 0);
    doc_point_set_id(d.doc, 0, 4, 17);
    doc_point_set_id(d.doc, 0, 6, -1);
    // The maximum is compared as unsigned, so id -1 outranks 17 and is stored as -1. Lookups of 0
    // and of the absent 18 answer 0.
    EXPECT_EQ(doc_points_update_max_id(d.doc), -1);
    EXPECT_EQ(d->points.max_id, -1);
    EXPECT_EQ(doc_point_by_id(*d, 17), 4);
    EXPECT_EQ(doc_point_by_id(*d, 0), 0);
    EXPECT_EQ(doc_point_by_id(*d, 18), 0);

    // The first reference point gets id 1, and after it is set to 6 the next gets 7. With the
    // second at -1 the highest is -1, and -1 + 1 would be 0, yet the third is handed 7, one above
    // point 1's 6.
    ASSERT_EQ(doc_part_add_ref_point(d.doc, 1, 0, 0, 0, 0), 1);
    EXPECT_EQ(doc_refpts_point_id(1, 1, &d->part_refpts), 1);
    doc_refpts_set_point_id(1, 1, 6, &d->part_refpts);
    ASSERT_EQ(doc_part_add_ref_point(d.doc, 1, 0, 0, 0, 0), 2);
    EXPECT_EQ(doc_refpts_point_id(1, 2, &d->part_refpts), 7);
    doc_refpts_set_point_id(1, 2, -1, &d->part_refpts);
    EXPECT_EQ(doc_ref_point_id_max(*d), -1);
    ASSERT_EQ(doc_part_add_ref_point(d.doc, 1, 0, 0, 0, 0), 3);
    EXPECT_EQ(doc_refpts_point_id(1, 3, &d->part_refpts), 7) << "one above the highest other";
}

TEST_F(PersistentIds, PointsOutsideEveryPartAreNotSearched) {
    Model{}.build(d.doc);
    // The lookup only searches points inside some part's run. The part covers points 1 to 10, so
    // id 5 on point 11 is not found.
    doc_add_point_xyz(d.doc, 0, 0, 0, 0);  // point 11 belongs to no part
    ASSERT_EQ(doc_points_alloc_ids(d.doc), 0);
    doc_point_set_id(d.doc, 0, 11, 5);
    EXPECT_EQ(doc_point_by_id(*d, 5), 0);
}

}  // namespace KV_FILE_ID
