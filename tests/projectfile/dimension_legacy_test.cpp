// Old dimension records: a file without the current dimension sections is
// read through its old records, which become current dimensions: chains
// split into one dimension per link, radial and angular records, centre
// references, empty and trailing records; and the setting that drops the
// dimensions of loaded files drops these too.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "container_builder.h"
#include "dimensions/dimension_accessors.h"
#include "dimensions/dimension_sections.h"
#include "dimensions/dimension_table.h"
#include "model/document.h"
#include "model/geometry_tables.h"
#include "platform/message_box.h"
#include "projectfile/open_project.h"
#include "projectfile/project_reader.h"
#include "projectfile/section_container.h"
#include "projectfile/undo.h"
#include "test_document.h"
#include "test_env.h"
#include "tools/make_sample/kitchen_model.h"

namespace KV_FILE_ID {
using namespace kvtest;

using Bytes = std::vector<unsigned char>;
using Record = std::array<double, 25>;

// Old records with their texts; points 1..11 for them to measure.
struct OldFile {
    std::vector<Record> records;
    std::vector<std::string> texts;
    std::vector<int32_t> blocks;  // 38 a record; empty: all 0
    int width = 25;               // doubles stored per record

    int add(const Record& r, const std::string& text = "") {
        records.push_back(r);
        texts.push_back(text);
        return static_cast<int>(records.size());
    }

    Bytes bytes() const {
        const int N = static_cast<int>(records.size());
        const std::vector<double> points = {0,  0, 0,   0, 20, 0,   5,  20, 0,   5, 35,
                                            0,  8, 35,  0, 8,  50,  0,  9,  50,  0, 9,
                                            60, 0, 100, 0, 0,  110, 10, 0,  120, 0, 0};
        std::vector<int32_t> info = {19, 11, 0, 0,  0,  0,  4,  N,     0,  0,
                                     0,  5,  5, 20, 10, 81, 60, width, 256};
        std::vector<double> values;
        for (const Record& r : records) values.insert(values.end(), r.begin(), r.begin() + width);
        std::string rows(60 * static_cast<size_t>(N), '\0');
        for (size_t i = 0; i < texts.size(); ++i) rows.replace(60 * i, texts[i].size(), texts[i]);
        ContainerBuilder c;
        c.standard_header()
            .section<int32_t>("INFO", 4, info)
            .section<double>("PUNKTE", 7, points)
            .section<double>("BEMASSUNG1", 7, values)
            .section<int32_t>("BEMASSUNG2", 4, {2, 1, 1, 1, 3})
            .section<double>("BEMASSUNG3", 7, {3.0, 0.0, 1.0, 5.0, 3.0})
            .text_section("BEMASSUNG5", rows, 60 * N)
            .section<int32_t>(
                "BEMASSUNG6", 4,
                blocks.empty() ? std::vector<int32_t>(38 * static_cast<size_t>(N), 0) : blocks);
        return c.bytes();
    }
};

Record record(double d4, std::initializer_list<std::pair<int, double>> values) {
    Record r{};
    r[3] = d4;
    for (const auto& [k, v] : values) r[static_cast<size_t>(k - 1)] = v;
    return r;
}

// A radial record, a chain of four links, a link from the radial record's
// centre, a record without points, an angle record and an empty record.
OldFile sample_file() {
    OldFile f;
    f.add(record(4.01, {{1, 1.3}, {2, 1.0}, {6, 9}, {7, 10}, {8, 11}, {9, 30.0}}), "r");
    f.add(record(0.01, {{2, 10.0},
                        {5, 0.5},
                        {6, 1},
                        {7, 2},
                        {8, 3},
                        {9, 4},
                        {10, 5},
                        {11, 6},
                        {12, 7},
                        {13, 8}}),
          "chain");
    f.add(record(0.01, {{2, 5.0}, {6, 1}, {7, -2.001}}));
    f.add(record(1.01, {{2, 4.0}}));
    f.add(record(3.01, {{1, 25.0}, {2, 3}, {3, 4}, {6, 2}}));
    f.add(record(0.01, {}));
    return f;
}

int read_file(const Bytes& b, Document* doc) {
    auto r = std::make_unique<ProjfileReader>();
    projfile_reader_init(r.get());
    FILE* f = fixture_open(b);
    const int rc = projfile_read_object_file(f, doc, 0, nullptr, r.get());
    std::fclose(f);
    return rc;
}

TEST(DimensionLegacy, OldRecordsBecomeCurrentDimensions) {
    StartedDocument doc;
    ASSERT_EQ(read_file(sample_file().bytes(), doc.d), 0);
    EXPECT_EQ(doc->dims.current_format, 0);
    ASSERT_EQ(dim_count(doc.d, -1), 8);
    // The radial record.
    EXPECT_EQ(dim_type(doc.d, 1, 0), 4);
    EXPECT_EQ(dim_plane(doc.d, 1, 0), 1);
    EXPECT_DOUBLE_EQ(dim_arc_factor(doc.d, 1, 0), 1.3);
    EXPECT_EQ(dim_arc_end_mode(doc.d, 1, 0), 2);
    EXPECT_DOUBLE_EQ(dim_leader_angle(doc.d, 1, 0), 30.0);
    int a = 0, b = 0, c = 0;
    dim_get_radial_points(doc.d, 1, &a, &b, &c, 0);
    EXPECT_EQ(a * 100 + b * 10 + c, 9 * 100 + 10 * 10 + 11);
    EXPECT_STREQ(dim_formula_text(doc.d, 1, 0), "r");
    EXPECT_EQ(dim_referenced(doc.d, 1, 0), 1);
    // The chain: one dimension a link on the first link's dimension line.
    const double distances[4] = {10.0, 15.0, 18.0, 19.0};
    for (int k = 0; k < 4; ++k) {
        const int n = 2 + k;
        SCOPED_TRACE(n);
        EXPECT_EQ(dim_type(doc.d, n, 0), 0);
        DimensionRef r1{}, r2{};
        dim_get_refs(doc.d, n, &r1, &r2, 0);
        EXPECT_EQ(r1.kind, 1);
        EXPECT_EQ(r1.point, 1 + 2 * k);
        EXPECT_EQ(r2.point, 2 + 2 * k);
        EXPECT_DOUBLE_EQ(dim_line_distance(doc.d, n, 0), distances[k]);
        EXPECT_STREQ(dim_formula_text(doc.d, n, 0), "chain");
        EXPECT_EQ(dim_text_pen(doc.d, n, 0), doc->settings.dim_model_stored.text_pen);
        EXPECT_EQ(dim_tolerance_factor2(doc.d, n, 0), 0.7);
    }
    // A link end at the radial record's centre names the radial dimension.
    DimensionRef r1{}, r2{};
    dim_get_refs(doc.d, 6, &r1, &r2, 0);
    EXPECT_EQ(r1.kind, 3);
    EXPECT_EQ(r1.dimension, 1);
    EXPECT_EQ(r2.kind, 1);
    EXPECT_EQ(r2.point, 2);
    // A record without a point is a free slot; the angle record follows it;
    // the empty record at the end is gone.
    EXPECT_EQ(dim_type(doc.d, 7, 0), -1);
    EXPECT_EQ(dim_type(doc.d, 8, 0), 3);
    EXPECT_DOUBLE_EQ(dim_arc_radius(doc.d, 8, 0), 25.0);
    dim_get_angle_refs(doc.d, 8, &a, &b, 0);
    EXPECT_EQ(a, 3);
    EXPECT_EQ(b, 4);
    EXPECT_EQ(dim_angle_variant(doc.d, 8, 0), 2);
}

TEST(DimensionLegacy, NarrowRecordsAreReadAndWideOnesRefused) {
    OldFile f = sample_file();
    f.width = 20;
    StartedDocument narrow;
    ASSERT_EQ(read_file(f.bytes(), narrow.d), 0);
    EXPECT_EQ(dim_count(narrow.d, -1), 8);
    EXPECT_DOUBLE_EQ(dim_line_distance(narrow.d, 5, 0), 19.0);

    // Doubles 21..25 of a narrow record read as 0.
    f.records[1][20] = 99.0;
    const Bytes b = f.bytes();
    auto r = std::make_unique<ProjfileReader>();
    projfile_reader_init(r.get());
    FILE* s = fixture_open(b);
    ASSERT_EQ(projfile_read_header(s, r.get()), 0);
    const int info[22] = {19, 11, 0, 0, 0, 0, 4, 6, 0, 0, 0, 5, 5, 20, 10, 81, 60, 20, 256};
    std::vector<std::array<double, 25>> records(7);
    ASSERT_EQ(projfile_read_dimensions1(s, 6, info, reinterpret_cast<double(*)[25]>(records.data()),
                                        r.get()),
              0);
    EXPECT_EQ(records[2][19], 0.0);  // D20 of the chain record as written
    EXPECT_EQ(records[2][20], 0.0);  // D21 not stored
    EXPECT_EQ(records[2][5], 1.0);
    int wide[22];
    std::copy(std::begin(info), std::end(info), wide);
    wide[17] = 26;
    EXPECT_EQ(projfile_read_dimensions1(s, 6, wide, reinterpret_cast<double(*)[25]>(records.data()),
                                        r.get()),
              1);
    std::fclose(s);
}

TEST(DimensionLegacy, PackedPairsOldOffsetsAndPartPointsAreConverted) {
    OldFile f;
    f.add(record(2.01, {{1, 3.000004}, {2, 7.0}, {6, 1}, {7, 2}}));  // pair (3, 4) packed in D1
    f.add(record(1.01, {{3, 6.0}, {6, 1}, {7, 2}}));                 // old offset vector (0, 6)
    f.add(record(2.01, {{1, -1.0}, {2, 2.0}, {6, 3}, {7, 4}}));  // pair -1: the link's own points
    f.add(record(0.01, {{2, 1.0}, {6, 5}, {7, 6}}));
    f.blocks.assign(38 * 4, 0);
    f.blocks[38 * 3 + 0] = 2;  // the first end of record 4 is part 2's reference point 3
    f.blocks[38 * 3 + 1] = 3;
    StartedDocument doc;
    ASSERT_EQ(read_file(f.bytes(), doc.d), 0);
    ASSERT_EQ(dim_count(doc.d, -1), 4);
    DimensionRef r3{}, r4{};
    dim_get_ref3(doc.d, 1, &r3, &r4, 0);
    EXPECT_EQ(r3.kind, 1);
    EXPECT_EQ(r3.point, 3);
    EXPECT_EQ(r4.point, 4);
    EXPECT_DOUBLE_EQ(dim_line_distance(doc.d, 1, 0), 7.0);
    EXPECT_DOUBLE_EQ(dim_line_distance(doc.d, 2, 0), -6.0);
    dim_get_ref3(doc.d, 3, &r3, &r4, 0);
    EXPECT_EQ(r3.point, 3);
    EXPECT_EQ(r4.point, 4);
    DimensionRef r1{}, r2{};
    dim_get_refs(doc.d, 4, &r1, &r2, 0);
    EXPECT_EQ(r1.kind, 2);
    EXPECT_EQ(r1.part, 2);
    EXPECT_EQ(r1.ref_point, 3);
    EXPECT_EQ(r2.kind, 1);
    EXPECT_EQ(r2.point, 6);
}

TEST(DimensionLegacy, PackedRecordNumbersOfFiveHundredAndMoreDecode) {
    // Link ends at the centres of old records 3 and 600: the second number
    // is above 499, where a carry into the first would name record 4 and 400.
    OldFile f;
    f.add(record(0.01, {{2, 5.0}, {6, 1}, {7, -1.003600}}));
    const Record radial = record(4.01, {{1, 1.5}, {6, 9}, {7, 10}, {8, 11}});
    while (f.records.size() < 599) f.add(f.records.size() == 2 ? radial : record(0.01, {}));
    f.add(radial);
    StartedDocument doc;
    ASSERT_EQ(read_file(f.bytes(), doc.d), 0);
    ASSERT_EQ(dim_count(doc.d, -1), 600);
    DimensionRef r1{}, r2{};
    dim_get_refs(doc.d, 1, &r1, &r2, 0);
    EXPECT_EQ(r1.kind, 3);
    EXPECT_EQ(r1.dimension, 3);
    EXPECT_EQ(r2.kind, 3);
    EXPECT_EQ(r2.dimension, 600);
    EXPECT_EQ(dim_type(doc.d, 3, 0), 4);
    EXPECT_EQ(dim_type(doc.d, 600, 0), 4);
}

class LegacyLoad : public ::testing::Test {
protected:
    void SetUp() override {
        doc_geometry_cleanup();
        doc_document_cleanup();
        platform_message_box_set_scripted(true);
        projfile_modified_flag(0);
        path_ = kv_test_fresh_dir("dimension_legacy") + "/old.kvo";
        put_file(path_, sample_file().bytes());
    }
    void TearDown() override {
        Sperre_KVO(0, "");
        projfile_modified_flag(0);
    }
    std::string path_;
};

TEST_F(LegacyLoad, TheDropSettingAlsoSkipsTheOldRecords) {
    for (const int drop : {0, 1}) {
        SCOPED_TRACE(drop);
        StartedDocument doc;
        kitchen::add_board(doc.d, 900, 900, 900, 5, 5, 5, 3);
        doc->settings.Masse_defekt = drop;
        projfile_open_project_command(doc.d, path_.c_str(), 0);
        ASSERT_EQ(doc->file_path, path_);
        if (drop) {
            EXPECT_EQ(dim_count(doc.d, -1), 0);
        } else {
            // The angle record names edges that the file lacks, so the load
            // drops that one; the chain and the radial dimension are there.
            ASSERT_GE(dim_count(doc.d, -1), 6);
            EXPECT_EQ(dim_type(doc.d, 1, 0), 4);
            EXPECT_EQ(dim_type(doc.d, 5, 0), 0);
        }
    }
}

}  // namespace KV_FILE_ID
