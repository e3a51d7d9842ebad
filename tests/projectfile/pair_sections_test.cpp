// Part pairs, the Bezier pair block and the project's own attribute set
// through a project file: written by the project writer and read back by the
// project reader, with the sections the writer leaves out, the counts the
// reader refuses and hand-made sections of other writers.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "container_builder.h"
#include "section_probe.h"
#include "model/attribute_columns.h"
#include "model/curves.h"
#include "model/document.h"
#include "model/geometry_tables.h"
#include "model/scales_images.h"
#include "platform/message_box.h"
#include "projectfile/project_reader.h"
#include "projectfile/project_sections.h"
#include "projectfile/project_writer.h"
#include "projectfile/section_catalogue.h"
#include "projectfile/section_container.h"
#include "test_env.h"
#include "tools/make_sample/kitchen_model.h"
#include "tests/support/test_document.h"

namespace KV_FILE_ID {
using namespace kvtest;

using Bytes = std::vector<unsigned char>;
using Doc = TestDocument;

struct Reader {
    std::unique_ptr<ProjfileReader> r = std::make_unique<ProjfileReader>();
    Reader() { projfile_reader_init(r.get()); }
    ProjfileReader* get() { return r.get(); }
    ProjfileReader* operator->() { return r.get(); }
};

// Three boards; boards 1 and 3 are a pair, board 2 has none. Every word of
// the entries and every edge and point value is distinct, so that a word
// in the wrong run or an element shifted by one shows.
void three_boards_with_a_pair(Document* d) {
    for (int k = 0; k < 3; ++k)
        ASSERT_GT(kitchen::add_board(d, 100.0 * k, 0, 0, 19, 500, 700, 2), 0);
    ASSERT_EQ(doc_alloc_part_pair_tables(d), 0);
    doc_part_pair_count(d, 1);
    const int entries[4][4] = {{}, {1, 3, 71, 72}, {0, 0, 0, 0}, {2, 1, 73, 74}};
    for (int p = 1; p <= 3; ++p)
        std::memcpy(&d->part_pair_links[4 * p], entries[p], sizeof entries[p]);
    for (int e = 1; e <= d->edges.count; ++e) d->edge_pair_values[e] = (int64_t{e} << 32) | 1;
    for (int p = 1; p <= d->points.count; ++p) d->point_pair_values[p] = (int64_t{p} << 32) | 2;
}

class PairSections : public ::testing::Test {
protected:
    void SetUp() override {
        doc_geometry_cleanup();
        doc_document_cleanup();
        platform_message_box_set_scripted(true);
        path_ = kv_test_fresh_dir("pair_sections") + "/p.kvo";
    }

    Bytes write(Document* d) {
        EXPECT_EQ(projfile_write_project_body(d, path_.c_str()), 0);
        return file_bytes(path_);
    }

    static void read(const Bytes& b, Document* into) {
        Reader r;
        FILE* f = fixture_open(b);
        EXPECT_EQ(projfile_read_object_file(f, into, 0, nullptr, r.get()), 0);
        std::fclose(f);
    }

    std::string path_;
};

// =============================================================================
// Part pairs
// =============================================================================

TEST_F(PairSections, PartPairsSurviveAProjectFile) {
    Doc source, back;
    three_boards_with_a_pair(source.d);
    const Bytes b = write(source.d);

    // The words of the entries are stored one run per word.
    EXPECT_EQ(section_run<int32_t>(b, kTagNurssMakro, PROJFILE_INT32, 12),
              (std::vector<int32_t>{1, 0, 2, 3, 0, 1, 71, 0, 73, 72, 0, 74}));

    read(b, back.d);
    ASSERT_EQ(doc_part_pair_count(back.d, -1), 1);
    ASSERT_NE(back->part_pair_links, nullptr);
    for (int p = 1; p <= 3; ++p)
        for (int w = 0; w < 4; ++w)
            EXPECT_EQ(back->part_pair_links[4 * p + w], source->part_pair_links[4 * p + w])
                << p << "/" << w;
    ASSERT_NE(back->edge_pair_values, nullptr);
    ASSERT_NE(back->point_pair_values, nullptr);
    for (int e = 1; e <= source->edges.count; ++e)
        EXPECT_EQ(back->edge_pair_values[e], source->edge_pair_values[e]) << e;
    for (int p = 1; p <= source->points.count; ++p)
        EXPECT_EQ(back->point_pair_values[p], source->point_pair_values[p]) << p;

    // The read pairs keep working: a released part dissolves its pair.
    EXPECT_EQ(doc_part_pair_release(back.d, 3), 0);
    EXPECT_EQ(doc_part_pair_count(back.d, -1), 0);
    EXPECT_EQ(back->part_pair_links[4 * 1 + 1], 0);
}

TEST_F(PairSections, ProjectWithoutPairsWritesNoPairSection) {
    Doc source, back;
    ASSERT_GT(kitchen::add_board(source.d, 0, 0, 0, 19, 500, 700, 2), 0);
    // Pair tables without a pair count are not written either.
    ASSERT_EQ(doc_alloc_part_pair_tables(source.d), 0);
    const Bytes b = write(source.d);
    for (int tag : {kTagNurssAnz, kTagNurssMakro, kTagNurssKt, kTagNurssPt})
        EXPECT_EQ(section_offset(b, tag), 0) << tag;
    read(b, back.d);
    EXPECT_EQ(doc_part_pair_count(back.d, -1), 0);
    EXPECT_EQ(back->part_pair_links, nullptr);
}

// A pair joins two parts, so a stored count that is not below the number of
// parts is wrong: all pairs are dropped and nothing else is read.
TEST_F(PairSections, CountNotBelowThePartsDropsAllPairs) {
    for (int32_t stored : {3, 4, -1}) {
        SCOPED_TRACE(stored);
        Doc source, back;
        three_boards_with_a_pair(source.d);
        Bytes b = write(source.d);
        patch_section_int(b, kTagNurssAnz, 0, stored);
        read(b, back.d);
        EXPECT_EQ(doc_part_pair_count(back.d, -1), 0);
        EXPECT_EQ(back->part_pair_links, nullptr);
        EXPECT_EQ(back->edge_pair_values, nullptr);
    }
}

// The model grew after the pair tables were made: the edges and points
// beyond the value arrays are written as 0, not read from past their end.
TEST_F(PairSections, ElementsAddedAfterThePairTablesAreStoredAsZero) {
    Doc source, back;
    three_boards_with_a_pair(source.d);
    const int old_edges = source->edges.count, old_points = source->points.count;
    while (source->edges.count < source->edge_pair_slots + 12 ||
           source->points.count < source->point_pair_slots + 8)
        ASSERT_GT(kitchen::add_board(source.d, 0, 1000, 0, 10, 10, 10, 1), 0);
    read(write(source.d), back.d);
    ASSERT_NE(back->edge_pair_values, nullptr);
    ASSERT_GE(back->edge_pair_slots, back->edges.count + 1);
    for (int e = 1; e <= back->edges.count; ++e)
        EXPECT_EQ(back->edge_pair_values[e], e <= old_edges ? source->edge_pair_values[e] : 0) << e;
    for (int p = 1; p <= back->points.count; ++p)
        EXPECT_EQ(back->point_pair_values[p], p <= old_points ? source->point_pair_values[p] : 0)
            << p;
}

// =============================================================================
// Bezier pair block
// =============================================================================

TEST_F(PairSections, BezierPairBlock) {
    struct Case {
        int count, a, b;
        std::vector<int32_t> pairs;  // BEZIER_PAARE as written; empty: not written
    };
    const Case cases[] = {
        {0, 0, 0, {}},
        {1, 4, 9, {4, 9}},
        // The Document keeps one pair; the further pairs of the count are empty.
        {3, 5, 6, {5, 6, 0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.count);
        Doc source, back;
        doc_set_bezier_pair_count(source.d, c.count);
        doc_set_bezier_pair_a(source.d, c.a);
        doc_set_bezier_pair_b(source.d, c.b);
        const Bytes b = write(source.d);
        EXPECT_EQ(section_run<int32_t>(b, kTagBezierAnz, PROJFILE_INT32, 1),
                  std::vector<int32_t>{c.count});
        if (c.pairs.empty())
            EXPECT_EQ(section_offset(b, kTagBezierPaare), 0);
        else
            EXPECT_EQ(section_run<int32_t>(b, kTagBezierPaare, PROJFILE_INT32,
                                           static_cast<int64_t>(c.pairs.size())),
                      c.pairs);
        read(b, back.d);
        EXPECT_EQ(doc_bezier_pair_count(*back.d), c.count);
        EXPECT_EQ(doc_bezier_pair_a(*back.d), c.a);
        EXPECT_EQ(doc_bezier_pair_b(*back.d), c.b);
    }
}

// A damaged count of more pairs than the file holds would make every later
// save write that many pairs: it is cut to the pair that was read.
TEST_F(PairSections, BezierCountBeyondItsPairsRefusesTheFile) {
    Doc source, back;
    doc_set_bezier_pair_count(source.d, 1);
    doc_set_bezier_pair_a(source.d, 7);
    doc_set_bezier_pair_b(source.d, 8);
    Bytes b = write(source.d);
    patch_section_int(b, kTagBezierAnz, 0, 50000000);
    Reader r;
    FILE* f = fixture_open(b);
    EXPECT_EQ(projfile_read_object_file(f, back.d, 0, nullptr, r.get()), -1);
    std::fclose(f);
    EXPECT_EQ(r->damage.what, ProjfileFailure::bad_count);
    EXPECT_EQ(r->damage.tag, kTagBezierPaare);
    // Saved again, the count would have made that many pairs: the reader cut
    // it to the pair it read before the file was refused.
    EXPECT_EQ(doc_bezier_pair_count(*back.d), 1);
    EXPECT_EQ(doc_bezier_pair_a(*back.d), 7);
}

// =============================================================================
// Project attribute set
// =============================================================================

TEST_F(PairSections, ProjectAttributesSurviveAProjectFile) {
    Doc source, back;
    AttributeColumns* set = &source->project_attributes;
    ASSERT_EQ(doc_attr_set_name(set, 1, 1, "Kitchen Meier", 0), 0);
    ASSERT_EQ(doc_attr_set_custom_text6(set, 1, 1, "oak, oiled", 0), 0);
    ASSERT_EQ(doc_attr_set_any_tags(set, 1, 1, "#quote #2026", 0), 0);
    doc_project_set_multiplier(source.d, 1, 2.5);
    doc_project_set_weight(source.d, 1, 12.75);
    const Bytes b = write(source.d);
    EXPECT_EQ(section_run<int32_t>(b, kTagProjInt, PROJFILE_INT32, 2),
              (std::vector<int32_t>{1, 1}));
    // Only the columns with a text are written.
    EXPECT_GT(section_offset(b, kTagProjObjektname), 0);
    EXPECT_GT(section_offset(b, kTagProjAnyTags), 0);
    EXPECT_EQ(section_offset(b, kTagProjObjektname + 1), 0);

    read(b, back.d);
    const AttributeColumns& got = back->project_attributes;
    ASSERT_NE(got.name, nullptr);
    EXPECT_STREQ(got.name[1], "Kitchen Meier");
    EXPECT_STREQ(got.custom_text6[1], "oak, oiled");
    EXPECT_STREQ(got.tags[1], "#quote #2026");
    EXPECT_STREQ(got.article_number[1], "");
    ASSERT_NE(got.multiplier, nullptr);
    EXPECT_EQ(got.multiplier[1], 2.5);
    ASSERT_NE(got.weight, nullptr);
    EXPECT_EQ(got.weight[1], 12.75);
}

// The multiplier counts when its magnitude is above the tolerance, else it
// is 1.0; the weight only when it is above the tolerance.
TEST_F(PairSections, ProjectMultiplierAndWeightRules) {
    const double none = NAN;  // the column is not in the Document
    struct Case {
        double multiplier, weight;
        double read_multiplier;
        double read_weight;  // NAN: no weight column
    };
    const Case cases[] = {
        {none, none, 1.0, none},  {0.0, 0.0, 1.0, none},  {1e-9, 1e-9, 1.0, none},
        {-3.0, -2.0, -3.0, none}, {0.75, 7.0, 0.75, 7.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.multiplier << " / " << c.weight);
        Doc source, back;
        if (!std::isnan(c.multiplier)) doc_project_set_multiplier(source.d, 1, c.multiplier);
        if (!std::isnan(c.weight)) doc_project_set_weight(source.d, 1, c.weight);
        const Bytes b = write(source.d);
        EXPECT_EQ(section_offset(b, kTagProjMultiplier) > 0, !std::isnan(c.multiplier));
        EXPECT_EQ(section_offset(b, kTagProjGewNumerisch) > 0, !std::isnan(c.weight));
        read(b, back.d);
        ASSERT_NE(back->project_attributes.multiplier, nullptr);
        EXPECT_EQ(back->project_attributes.multiplier[1], c.read_multiplier);
        if (std::isnan(c.read_weight))
            EXPECT_EQ(back->project_attributes.weight, nullptr);
        else
            EXPECT_EQ(back->project_attributes.weight[1], c.read_weight);
    }
}

// Sections of another writer: a name that fills its whole row keeps its end
// inside the row, and an item count the text sections cannot hold sizes no
// column from it.
TEST_F(PairSections, HandMadeProjectAttributeSections) {
    struct Case {
        const char* name;
        int32_t items;
        std::string stored;
    };
    const Case cases[] = {
        {"full row", 1, std::string(256, 'x')},
        {"damaged count", 40000000, "Meier"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Bytes b = ContainerBuilder()
                            .standard_header()
                            .section<int32_t>("PROJ_INT", 4, {1, c.items})
                            .text_section("PROJ_OBJEKTNAME", c.stored, 256)
                            .bytes();
        Doc doc;
        Reader r;
        FILE* f = fixture_open(b);
        ASSERT_EQ(projfile_read_header(f, r.get()), 0);
        EXPECT_EQ(projfile_read_project_multiplier(f, doc.d, r.get()), 0);
        std::fclose(f);
        const AttributeColumns& got = doc->project_attributes;
        if (c.items == 1) {
            ASSERT_NE(got.name, nullptr);
            EXPECT_EQ(std::string(got.name[1]), std::string(255, 'x'));
        } else {
            EXPECT_EQ(got.name, nullptr);
        }
        // No multiplier in the file: 1.0.
        ASSERT_NE(got.multiplier, nullptr);
        EXPECT_EQ(got.multiplier[1], 1.0);
    }
}

}  // namespace KV_FILE_ID
