// Copies of whole parts: where the copies of a line and a grid land, what a
// copy keeps of its source (signed face entries and edge ends, pens, line
// types, edge attributes, hatch entries, identity of its own), offsets in
// user coordinates, the zero offset, relation owners, and the question for
// the numbers of copies with the counts remembered for the run.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/services_used.h"
#include "drawing2d/hatch_styles.h"
#include "foundation/vec_matrix.h"
#include "model/attribute_columns.h"
#include "model/edge_attributes.h"
#include "model/geometry_tables.h"
#include "model/part_copies.h"
#include "model/part_info_columns.h"
#include "model/persistent_ids.h"
#include "model/relations.h"
#include "tests/model/geometry_builder.h"
#include "tests/model/model_fixture.h"
#include "tests/model/relation_fixture.h"
#include "tests/model/solid_fixture.h"
#include "typed_answers.h"

namespace KV_FILE_ID {
using namespace kvtest;

// Reads the part's inclusive point range first_point..last_point, in order, so the points of a
// source and of its copy can be compared index by index.
std::vector<Point3> part_points(const Document& doc, int part) {
    std::vector<Point3> out;
    const PartEntry& e = doc.parts.entries[part];
    for (int p = e.first_point; p <= e.last_point; ++p) {
        Point3 q{};
        doc_point(doc, 0, p, &q.x, &q.y, &q.z);
        out.push_back(q);
    }
    return out;
}

// The tables hold together and every part's ranges are valid.
void expect_consistent(Document* doc) {
    // Each checker answers 0 when it finds nothing wrong.
    EXPECT_EQ(doc_check_parts(*doc), 0);
    EXPECT_EQ(doc_check_face_lists(*doc), 0);
    EXPECT_EQ(doc_check_face_indices(*doc), 0);
    EXPECT_EQ(doc_check_edges(*doc), 0);
    // The settings flag is set before the full consistency check and stays set afterwards.
    doc->settings.PruefeKvoGueltigkeit = 1;
    EXPECT_EQ(doc_check_consistency(doc), 0);
    EXPECT_TRUE(ranges_contiguous(*doc));
}

class PartCopies : public ModelTest {
protected:
    Document* doc = d.doc;
    int box = 0;

    // Each test starts with one solid box as part 1, with id 1 and an id maximum of 1, so copies
    // must receive new ids above it.
    void SetUp() override {
        ModelTest::SetUp();
        // Clears the state the copy module keeps between calls, which includes the counts
        // remembered for the question.
        doc_part_copies_cleanup();
        // A raised abort flag would stop a copy run, so it is lowered before and after each test.
        ui2_abort_flag(0);
        box = add_solid(doc, box_spec(10, 20, 30, 1.1, 2.2, 3.3));
        doc_part_set_id(doc, box, 1);
        doc_set_part_id_max(doc, 1);
    }
    void TearDown() override {
        doc_part_copies_cleanup();
        ui2_abort_flag(0);
    }
    // Copies only the box part, with no second list and an empty text list; x, y and z are the
    // signed counts and dx, dy and dz are the step.
    void copy(int x, int y, int z, double dx, double dy, double dz) {
        IntList parts = int_list({box});
        IntList texts{};
        doc_parts_copy_multiple(doc, &parts, nullptr, &texts, x, y, z, dx, dy, dz);
        array_free(&parts);
        array_free(&texts);
    }
};

struct CopyCase {
    const char* name;
    int x, y, z;
    double dx, dy, dz;
    std::vector<Point3> offsets;  // of the copies, in the order they are made
};

TEST_F(PartCopies, LinesAndGridsPlaceTheCopiesBySignedCounts) {
    // A run makes (|x|+1)(|y|+1)(|z|+1) - 1 copies: every grid cell except the source's own. For
    // example, 0, -1, 2 gives 1·2·3 - 1 = 5. A negative count steps backwards, and cells go with x
    // outermost and z innermost.
    const CopyCase cases[] = {
        {"line of three", 3, 0, 0, 100, 0, 0, {{100, 0, 0}, {200, 0, 0}, {300, 0, 0}}},
        {"line backwards", -2, 0, 0, 0, 50, 0, {{0, -50, 0}, {0, -100, 0}}},
        {"grid one by one", 1, 1, 0, 40, 60, 0, {{0, 60, 0}, {40, 0, 0}, {40, 60, 0}}},
        {"grid upwards and back",
         0,
         -1,
         2,
         5,
         6,
         7,
         {{0, 0, 7}, {0, 0, 14}, {0, -6, 0}, {0, -6, 7}, {0, -6, 14}}},
        {"no copies", 0, 0, 0, 100, 0, 0, {}},
    };
    for (const CopyCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Clearing and running SetUp again gives every case a document whose only part is the box,
        // as part 1.
        doc_clear(doc);
        SetUp();
        const std::vector<Point3> source = part_points(*doc, box);
        copy(c.x, c.y, c.z, c.dx, c.dy, c.dz);
        ASSERT_EQ(doc->parts.count, 1 + static_cast<int>(c.offsets.size()));
        for (std::size_t k = 0; k < c.offsets.size(); ++k) {
            // Copies are appended in the order they are made, so copy k is part 2 + k.
            const std::vector<Point3> got = part_points(*doc, 2 + static_cast<int>(k));
            ASSERT_EQ(got.size(), source.size());
            for (std::size_t i = 0; i < got.size(); ++i) {
                EXPECT_DOUBLE_EQ(got[i].x, source[i].x + c.offsets[k].x) << k << "," << i;
                EXPECT_DOUBLE_EQ(got[i].y, source[i].y + c.offsets[k].y) << k << "," << i;
                EXPECT_DOUBLE_EQ(got[i].z, source[i].z + c.offsets[k].z) << k << "," << i;
            }
        }
        expect_consistent(doc);
    }
}

TEST_F(PartCopies, ACopyKeepsSignedEntriesPensLineTypesAndEdgeAttributes) {
    // A face whose second loop closes with a negative entry, an edge with a
    // negative end, an edge on no face, a pen, a line type and edge banding.
    const int holed = build_part(
        doc, 1, {{0, 0, 0}, {9, 0, 0}, {9, 9, 0}, {0, 9, 0}, {3, 3, 0}, {6, 3, 0}, {6, 6, 0}},
        {{1, 2, 3, 4, -1, 5, 6, 7, -5}}, {{1, 2, 1, 0}, {2, -3, 1, 0}, {5, 6, 0, 0}});
    // The first edge gets banding and the second a line type and a pen, so the loop below can see
    // that both are carried over.
    const int e0 = doc->parts.entries[holed].first_edge;
    EdgeAttributes banded = doc_edge_attributes_empty();
    banded.banding_present = 1;
    std::snprintf(banded.banding_text, sizeof banded.banding_text, "ABS 2mm");
    doc_edge_set_attributes(doc, 0, e0, &banded);
    doc_edge_set_linetype_pen(doc, 0, e0 + 1, 3, 7);
    // Hatch covering id 44 on the holed face must reappear on the copy's face.
    hatch_set_face_covering_id(doc, doc->parts.entries[holed].first_face, 44);
    // The bare triangle has no edges, which tests the edge range a copy gets in that case.
    const int bare = build_part(doc, 1, {{0, 0, 50}, {1, 0, 50}, {1, 1, 50}}, {{1, 2, 3}}, {});

    // The parts are 2 (holed) and 3 (bare); one copy each, 100 up in z, becomes parts 4 and 5.
    IntList parts = int_list({holed, bare});
    IntList texts{};
    doc_parts_copy_multiple(doc, &parts, nullptr, &texts, 1, 0, 0, 0, 0, 100);
    ASSERT_EQ(doc->parts.count, 5);
    const PartEntry& src = doc->parts.entries[holed];
    const PartEntry& cp = doc->parts.entries[4];
    // A copy's points are one block, so every point number shifts by the same delta.
    const int delta = cp.first_point - src.first_point;

    int n_src = 0, n_cp = 0;
    const int* a = doc_face_index_list_and_count(*doc, 0, src.first_face, &n_src);
    const std::vector<int> src_list(a, a + n_src);
    const int* b = doc_face_index_list_and_count(*doc, 0, cp.first_face, &n_cp);
    ASSERT_EQ(n_cp, n_src);
    for (int k = 0; k < n_src; ++k)
        EXPECT_EQ(b[k], src_list[k] < 0 ? src_list[k] - delta : src_list[k] + delta) << k;
    EXPECT_EQ(hatch_face_covering_id(*doc, cp.first_face), 44);

    ASSERT_EQ(cp.last_edge - cp.first_edge, src.last_edge - src.first_edge);
    for (int k = 0; k <= src.last_edge - src.first_edge; ++k) {
        int s[6], c[6];
        EdgeAttributes sa{}, ca{};
        doc_edge_get_all_signed(*doc, 0, src.first_edge + k, &s[0], &s[1], &s[2], &s[3], &s[4],
                                &s[5], &sa);
        doc_edge_get_all_signed(*doc, 0, cp.first_edge + k, &c[0], &c[1], &c[2], &c[3], &c[4],
                                &c[5], &ca);
        // Edge ends follow the same signed rule; a nonzero face moves by the difference of first
        // faces and face 0 stays 0.
        EXPECT_EQ(c[0], s[0] < 0 ? s[0] - delta : s[0] + delta) << k;
        EXPECT_EQ(c[1], s[1] < 0 ? s[1] - delta : s[1] + delta) << k;
        EXPECT_EQ(c[2], s[2] == 0 ? 0 : s[2] + cp.first_face - src.first_face) << k;
        EXPECT_EQ(c[3], 0) << k;  // face 0 stays 0
        // The last two values of an edge are carried over unchanged.
        EXPECT_EQ(c[4], s[4]) << k;
        EXPECT_EQ(c[5], s[5]) << k;
        EXPECT_EQ(ca.banding_present, sa.banding_present) << k;
        EXPECT_STREQ(ca.banding_text, sa.banding_text) << k;
    }
    // A part without edges gets the range (0, 0).
    EXPECT_EQ(doc->parts.entries[5].first_edge, 0);
    EXPECT_EQ(doc->parts.entries[5].last_edge, 0);
    expect_consistent(doc);
    array_free(&parts);
    array_free(&texts);
}

TEST_F(PartCopies, ACopyHasAnIdentityOfItsOwn) {
    // Both numbers are set on the source so the test can see which of them a copy takes.
    doc_part_set_persistent_number(doc, box, 77);
    doc_part_set_article_number(doc, box, "ART-1");
    copy(2, 0, 0, 10, 0, 0);
    // Each copy gets its own id and a persistent number other than 77, but it keeps the article
    // number.
    EXPECT_NE(doc_part_id(*doc, 2), doc_part_id(*doc, box));
    EXPECT_NE(doc_part_id(*doc, 3), doc_part_id(*doc, 2));
    EXPECT_NE(doc_part_persistent_number(*doc, 2), 77);
    EXPECT_STREQ(doc_part_article_number(*doc, 3), "ART-1");
}

TEST_F(PartCopies, ZeroOffsetKeepsStoredCoordinatesExactlyWithTheUcsOn) {
    set_ucs_quarter_turn(doc);
    const std::vector<Point3> source = part_points(*doc, box);
    // Exact equality: a zero offset must leave the stored coordinates bit for bit, even though the
    // UCS is on.
    copy(1, 0, 0, 0, 0, 0);
    const std::vector<Point3> got = part_points(*doc, 2);
    ASSERT_EQ(got.size(), source.size());
    for (std::size_t i = 0; i < got.size(); ++i) {
        EXPECT_EQ(got[i].x, source[i].x) << i;
        EXPECT_EQ(got[i].y, source[i].y) << i;
        EXPECT_EQ(got[i].z, source[i].z) << i;
    }
}

TEST_F(PartCopies, OffsetsAreInUserCoordinatesWhileTheUcsIsOn) {
    set_ucs_quarter_turn(doc);  // user x runs along world y
    const std::vector<Point3> source = part_points(*doc, box);
    // The 100 along user x lands as +100 along world y; near comparisons allow for the rounding of
    // the UCS transform.
    copy(1, 0, 0, 100, 0, 0);
    const std::vector<Point3> got = part_points(*doc, 2);
    for (std::size_t i = 0; i < got.size(); ++i) {
        EXPECT_NEAR(got[i].x, source[i].x, 1e-9) << i;
        EXPECT_NEAR(got[i].y, source[i].y + 100, 1e-9) << i;
        EXPECT_NEAR(got[i].z, source[i].z, 1e-9) << i;
    }
}

TEST_F(PartCopies, AConnectorSelectedWithItsBoardsIsCopiedOnceWithItsRecord) {
    doc_clear(doc);
    // Two parts of kind 12 and one of kind 50, with ids 101 to 103, joined below by one relation
    // record whose owner is 103.
    add_kind_part(doc, 12, 101);
    add_kind_part(doc, 12, 102);
    add_kind_part(doc, 50, 103);
    doc_set_part_id_max(doc, 103);
    add_foop(doc, foop(5, 101, 102, 103));
    IntList parts = int_list({1, 2, 3});
    IntList texts{};
    // The connector is selected along with both boards, yet it yields one new record, which points
    // at the copies' ids of parts 4, 5 and 6.
    doc_parts_copy_with_offset(doc, &parts, nullptr, 1, 0, 0, 10, &texts);
    EXPECT_EQ(doc->parts.count, 6);
    EXPECT_EQ(doc_foop_count(doc, -1), 2);
    const FoopRecord& r = doc->foop_records[2];
    EXPECT_EQ(r.first_part, doc_part_id(*doc, 4));
    EXPECT_EQ(r.second_part, doc_part_id(*doc, 5));
    EXPECT_EQ(r.owner_part, doc_part_id(*doc, 6));
    array_free(&parts);
    array_free(&texts);
}

// ---- the question for the numbers of copies ---------------------------------------------

TEST_F(PartCopies, CountsQuestionOffersTheCountsEnteredLast) {
    using Asked = std::vector<std::pair<std::string, std::string>>;
    int x = 0, y = 0, z = 0;
    // Each ask takes the next queued answer; kCancel stands for cancelling the question.
    TypedAnswers answers({"4,2,0", "4,0,0", "", "5", "7", TypedAnswers::kCancel});
    // Mode 0 reads up to three counts written as "x,y,z".
    EXPECT_EQ(doc_ask_copy_counts(doc, &x, &y, &z, 0), 0);
    EXPECT_EQ(std::vector<int>({x, y, z}), std::vector<int>({4, 2, 0}));
    // After a grid the question offers the remembered "4,2,0"; after a line it offers just "4".
    EXPECT_EQ(doc_ask_copy_counts(doc, &x, &y, &z, 0), 0);
    EXPECT_EQ(std::vector<int>({x, y, z}), std::vector<int>({4, 0, 0}));
    // An empty line is no answer: asked again.
    EXPECT_EQ(doc_ask_copy_counts(doc, &x, &y, &z, 0), 0);
    EXPECT_EQ(std::vector<int>({x, y, z}), std::vector<int>({5, 0, 0}));
    // Mode 1: one number, default "1", nothing remembered.
    EXPECT_EQ(doc_ask_copy_counts(doc, &x, &y, &z, 1), 0);
    EXPECT_EQ(std::vector<int>({x, y, z}), std::vector<int>({7, 0, 0}));
    // A cancel leaves the remembered counts and answers 1, 0, 0.
    EXPECT_EQ(doc_ask_copy_counts(doc, &x, &y, &z, 0), -1);
    EXPECT_EQ(std::vector<int>({x, y, z}), std::vector<int>({1, 0, 0}));
    // Each pair is the prompt and the default offered, one per answer consumed; the empty answer
    // causes the second "4".
    EXPECT_EQ(TypedAnswers::asked(), (Asked{{"How many copies", "1"},
                                            {"How many copies", "4,2,0"},
                                            {"How many copies", "4"},
                                            {"How many copies", "4"},
                                            {"How many copies", "1"},
                                            {"How many copies", "5"}}));
    int rx = 0, ry = 0, rz = 0;
    doc_copy_counts_remembered(&rx, &ry, &rz);
    EXPECT_EQ(std::vector<int>({rx, ry, rz}), std::vector<int>({5, 0, 0}));
}

TEST_F(PartCopies, OtherModesOfferTheXCountAloneAfterAGrid) {
    int x = 0, y = 0, z = 0;
    TypedAnswers answers({"2,3,1", "1"});
    // The first call remembers the grid 2,3,1; the second question in mode 2 offers only its x
    // count, "2".
    EXPECT_EQ(doc_ask_copy_counts(doc, &x, &y, &z, 2), 0);
    EXPECT_EQ(doc_ask_copy_counts(doc, &x, &y, &z, 2), 0);
    EXPECT_EQ(TypedAnswers::asked().at(1).second, "2");
}

}  // namespace KV_FILE_ID
