// Opening a project brings its part pairs with their edge and point values,
// its Bezier pair block and its own attribute set into the open Document;
// the per-table steps behind it, with and without offsets.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "model/attribute_columns.h"
#include "model/curves.h"
#include "model/document.h"
#include "model/geometry_tables.h"
#include "model/scales_images.h"
#include "platform/file_dialog.h"
#include "platform/message_box.h"
#include "projectfile/load_project.h"
#include "projectfile/merge_steps.h"
#include "projectfile/open_project.h"
#include "projectfile/project_writer.h"
#include "projectfile/undo.h"
#include "test_env.h"
#include "tools/make_sample/kitchen_model.h"
#include "views/view_services.h"
#include "tests/support/test_document.h"

namespace KV_FILE_ID {
using namespace kvtest;

// Parts 1 and 2 of n boards are a pair (role, partner, two values).
void boards_with_a_pair(Document* d, int boards) {
    // Each board adds one part. part_pair_links holds four ints per part starting at 4 * part, and
    // row 0 is not used.
    for (int k = 0; k < boards; ++k)
        ASSERT_GT(kitchen::add_board(d, 100.0 * k, 0, 0, 19, 500, 700, 2), 0);
    // The pair tables are allocated only after the boards exist; the rows for parts 1 and 2 are
    // then written directly.
    ASSERT_EQ(doc_alloc_part_pair_tables(d), 0);
    // A count of 1 stands for the single pair that spans the two rows: part 1 is {1, 2, 31, 32}
    // and part 2 is {2, 1, 33, 34}.
    doc_part_pair_count(d, 1);
    const int first[4] = {1, 2, 31, 32}, second[4] = {2, 1, 33, 34};
    std::memcpy(&d->part_pair_links[4 * 1], first, sizeof first);
    std::memcpy(&d->part_pair_links[4 * 2], second, sizeof second);
}

class LoadPairs : public ::testing::Test {
protected:
    void SetUp() override {
        doc_geometry_cleanup();
        doc_document_cleanup();
        platform_message_box_set_scripted(true);
        platform_file_dialog_set_scripted(true);
        projfile_modified_flag(0);
        view_selected_type(0);
        dir_ = kv_test_fresh_dir("load_pairs");
    }
    void TearDown() override { projfile_modified_flag(0); }

    std::string write(Document* doc, const std::string& name) {
        const std::string p = dir_ + "/" + name;
        EXPECT_EQ(projfile_write_project_body(doc, p.c_str()), 0);
        return p;
    }

    std::string dir_;
};

TEST_F(LoadPairs, OpenedProjectBringsItsPairsAndItsAttributeSet) {
    StartedDocument source, doc;
    boards_with_a_pair(source.d, 3);
    // Every edge and point gets a distinct value, so a shifted or dropped copy shows. For example,
    // edge 1 gets 1001 and point 1 gets -2001.
    for (int e = 1; e <= source->edges.count; ++e) source->edge_pair_values[e] = 1000 + e;
    for (int p = 1; p <= source->points.count; ++p) source->point_pair_values[p] = -(2000 + p);
    doc_set_bezier_pair_count(source.d, 1);
    doc_set_bezier_pair_a(source.d, 3);
    doc_set_bezier_pair_b(source.d, 17);
    ASSERT_EQ(doc_attr_set_name(&source->project_attributes, 1, 1, "Kitchen Meier", 0), 0);
    ASSERT_EQ(doc_attr_set_position_number(&source->project_attributes, 1, 1, "K-12", 0), 0);
    // The multiplier and weight columns are set here so that the numeric columns of the set are
    // compared after the open as well as the text columns.
    doc_project_set_multiplier(source.d, 1, 3.0);
    doc_project_set_weight(source.d, 1, 41.5);
    const std::string p = write(source.d, "pairs.kvo");

    // The open Document had a project of its own, with a Bezier pair and
    // attributes that must not survive the open.
    ASSERT_GT(kitchen::add_board(doc.d, 900, 900, 900, 5, 5, 5, 3), 0);
    doc_set_bezier_pair_count(doc.d, 1);
    doc_set_bezier_pair_a(doc.d, 99);
    doc_set_bezier_pair_b(doc.d, 98);
    ASSERT_EQ(doc_attr_set_article_number(&doc->project_attributes, 1, 1, "OLD-1", 0), 0);
    projfile_open_project_command(doc.d, p.c_str(), 0);
    ASSERT_EQ(doc->parts.count, 3);

    EXPECT_EQ(doc_part_pair_count(doc.d, -1), 1);
    ASSERT_NE(doc->part_pair_links, nullptr);
    // Parts 1 to 3 are compared word by word. Part 3 has an all-zero row in both Documents.
    for (int part = 1; part <= 3; ++part)
        for (int w = 0; w < 4; ++w)
            EXPECT_EQ(doc->part_pair_links[4 * part + w], source->part_pair_links[4 * part + w])
                << part << "/" << w;
    ASSERT_NE(doc->edge_pair_values, nullptr);
    ASSERT_NE(doc->point_pair_values, nullptr);
    for (int e = 1; e <= source->edges.count; ++e)
        EXPECT_EQ(doc->edge_pair_values[e], 1000 + e) << e;
    for (int pt = 1; pt <= source->points.count; ++pt)
        EXPECT_EQ(doc->point_pair_values[pt], -(2000 + pt)) << pt;

    EXPECT_EQ(doc_bezier_pair_count(*doc.d), 1);
    // With nothing to shift against, the Bezier values come back exactly as written (3 and 17) in
    // place of 99 and 98.
    EXPECT_EQ(doc_bezier_pair_a(*doc.d), 3);
    EXPECT_EQ(doc_bezier_pair_b(*doc.d), 17);

    const AttributeColumns& set = doc->project_attributes;
    ASSERT_NE(set.name, nullptr);
    EXPECT_STREQ(set.name[1], "Kitchen Meier");
    EXPECT_STREQ(set.position_number[1], "K-12");
    EXPECT_STREQ(set.article_number[1], "");
    ASSERT_NE(set.multiplier, nullptr);
    EXPECT_EQ(set.multiplier[1], 3.0);
    ASSERT_NE(set.weight, nullptr);
    EXPECT_EQ(set.weight[1], 41.5);

    // The pair table grows with the parts of the opened project.
    for (int k = 0; k < 40; ++k)
        ASSERT_GT(kitchen::add_board(doc.d, 10.0 * k, 2000, 0, 5, 5, 5, 1), 0);
    // After 40 more boards the Document has 43 parts. Part 2 still names part 1 as its partner,
    // and row 43 exists and reads 0, so the table was extended instead of being left at three
    // rows.
    EXPECT_EQ(doc->part_pair_links[4 * 2 + 1], 1);
    EXPECT_EQ(doc->part_pair_links[4 * 43], 0);
}

// A project without pairs, without a Bezier pair and without attributes
// opens over one that had them: none of them stays.
TEST_F(LoadPairs, ProjectWithoutThemLeavesNoneBehind) {
    StartedDocument plain, doc;
    ASSERT_GT(kitchen::add_board(plain.d, 0, 0, 0, 19, 500, 700, 2), 0);
    const std::string p = write(plain.d, "plain.kvo");
    boards_with_a_pair(doc.d, 2);
    doc_set_bezier_pair_count(doc.d, 1);
    doc_set_bezier_pair_a(doc.d, 5);
    ASSERT_EQ(doc_attr_set_name(&doc->project_attributes, 1, 1, "Old", 0), 0);
    projfile_open_project_command(doc.d, p.c_str(), 0);
    ASSERT_EQ(doc->parts.count, 1);
    EXPECT_EQ(doc_part_pair_count(doc.d, -1), 0);
    // The link table is released entirely, not just counted as empty.
    EXPECT_EQ(doc->part_pair_links, nullptr);
    EXPECT_EQ(doc_bezier_pair_count(*doc.d), 0);
    EXPECT_EQ(doc_bezier_pair_a(*doc.d), 0);
    EXPECT_EQ(doc->project_attributes.name, nullptr);
    // The attribute set is reset rather than freed: the name column is gone, but a multiplier
    // column remains with 1.0 in row 1.
    ASSERT_NE(doc->project_attributes.multiplier, nullptr);
    EXPECT_EQ(doc->project_attributes.multiplier[1], 1.0);
}

// ---- the steps with offsets --------------------------------------------------------

TEST_F(LoadPairs, PartPairStepShiftsPartnersBehindTheDocumentsParts) {
    TestDocument doc, loaded;
    boards_with_a_pair(doc.d, 2);
    boards_with_a_pair(loaded.d, 3);
    // PT = 2 is taken before three more boards are added, so the Document has five parts when the
    // merge runs. The call returns 3, the loaded part count.
    const int PT = doc->parts.count;
    for (int k = 0; k < 3; ++k)
        ASSERT_GT(kitchen::add_board(doc.d, 0, 500, 100.0 * k, 5, 5, 5, 1), 0);
    ASSERT_EQ(projfile_merge_part_pairs(doc.d, *loaded.d, PT), 3);
    EXPECT_EQ(doc_part_pair_count(doc.d, -1), 2);
    // The Document's own pair stays; the loaded one moves to parts 3 and 4.
    EXPECT_EQ(doc->part_pair_links[4 * 1 + 1], 2);
    // Loaded part 1 {1, 2, 31, 32} becomes part 1 + 2 = 3 with its partner shifted to 4. Loaded
    // part 2 becomes part 4 with partner 3. Roles and values are unchanged, and the zero row of
    // loaded part 3 lands on part 5 still zero, with no partner offset added.
    const int third[4] = {1, 4, 31, 32}, fourth[4] = {2, 3, 33, 34}, fifth[4] = {0, 0, 0, 0};
    EXPECT_EQ(std::memcmp(&doc->part_pair_links[4 * 3], third, sizeof third), 0);
    EXPECT_EQ(std::memcmp(&doc->part_pair_links[4 * 4], fourth, sizeof fourth), 0);
    EXPECT_EQ(std::memcmp(&doc->part_pair_links[4 * 5], fifth, sizeof fifth), 0);

    // A Document without a pair table gets one.
    TestDocument empty;
    for (int k = 0; k < 3; ++k)
        ASSERT_GT(kitchen::add_board(empty.d, 0, 0, 100.0 * k, 5, 5, 5, 1), 0);
    // With offset 0 the rows are copied unchanged, into a pair table the call creates.
    ASSERT_EQ(projfile_merge_part_pairs(empty.d, *loaded.d, 0), 3);
    EXPECT_EQ(doc_part_pair_count(empty.d, -1), 1);
    EXPECT_EQ(std::memcmp(&empty->part_pair_links[4 * 2], &loaded->part_pair_links[4 * 2],
                          4 * sizeof(int)),
              0);

    // A loaded project without pairs changes nothing.
    TestDocument none;
    ASSERT_GT(kitchen::add_board(none.d, 0, 0, 0, 5, 5, 5, 1), 0);
    // The loaded Document has one part but no pairs. The call returns 0 and the count stays at 2.
    EXPECT_EQ(projfile_merge_part_pairs(doc.d, *none.d, doc->parts.count), 0);
    EXPECT_EQ(doc_part_pair_count(doc.d, -1), 2);
}

TEST_F(LoadPairs, BezierStepTakesTheLoadedBlockOnlyIntoADocumentWithout) {
    struct Case {
        int doc_count, loaded_count;
        int taken;
        int count, a, b;  // the Document's block afterwards
    };
    // In the first case the offset of 10 shifts 4 to 14 and 9 to 19. In the second case the
    // Document keeps 7 and 8 and the call returns 0.
    const Case cases[] = {
        {0, 1, 1, 1, 4 + 10, 9 + 10},  // taken, both values shifted
        {1, 1, 0, 1, 7, 8},            // the Document's own block stays
        {0, 0, 0, 0, 0, 0},            // nothing loaded
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.doc_count << "/" << c.loaded_count);
        TestDocument doc, loaded;
        doc_set_bezier_pair_count(doc.d, c.doc_count);
        if (c.doc_count) {
            doc_set_bezier_pair_a(doc.d, 7);
            doc_set_bezier_pair_b(doc.d, 8);
        }
        doc_set_bezier_pair_count(loaded.d, c.loaded_count);
        // The loaded values are set even when the loaded count is 0. The third case thus shows
        // that they are not taken while the count is 0, and a and b stay 0.
        doc_set_bezier_pair_a(loaded.d, 4);
        doc_set_bezier_pair_b(loaded.d, 9);
        EXPECT_EQ(projfile_merge_bezier_pairs(doc.d, *loaded.d, 10), c.taken);
        EXPECT_EQ(doc_bezier_pair_count(*doc.d), c.count);
        EXPECT_EQ(doc_bezier_pair_a(*doc.d), c.a);
        EXPECT_EQ(doc_bezier_pair_b(*doc.d), c.b);
    }
}

}  // namespace KV_FILE_ID
