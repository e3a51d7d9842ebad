// Edge attributes and the coating table through a project file: written by
// the project writer and read back by the project reader, the file of a
// Document whose edge-attribute switch is off, and hand-made sections with
// full text rows and a damaged coating count.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "container_builder.h"
#include "model/document.h"
#include "model/edge_attributes.h"
#include "model/geometry_tables.h"
#include "platform/message_box.h"
#include "projectfile/edge_attribute_sections.h"
#include "projectfile/project_reader.h"
#include "projectfile/project_writer.h"
#include "projectfile/section_container.h"
#include "test_env.h"
#include "tools/make_sample/kitchen_model.h"
#include "tests/support/test_document.h"

namespace KV_FILE_ID {
using namespace kvtest;

using Bytes = std::vector<unsigned char>;
using Doc = TestDocument;

// Owns a heap-allocated reader that is initialized at construction; get() hands out the raw
// pointer the read functions take.
struct Reader {
    std::unique_ptr<ProjfileReader> r = std::make_unique<ProjfileReader>();
    Reader() { projfile_reader_init(r.get()); }
    ProjfileReader* get() { return r.get(); }
};

// Compares every field of two records, with the edge number added to any failure message.
void expect_same(const EdgeAttributes& a, const EdgeAttributes& b, int edge) {
    SCOPED_TRACE(edge);
    EXPECT_EQ(a.banding_present, b.banding_present);
    EXPECT_EQ(a.banding_value, b.banding_value);
    EXPECT_EQ(a.banding_count, b.banding_count);
    EXPECT_EQ(a.extra_int, b.extra_int);
    EXPECT_STREQ(a.banding_text, b.banding_text);
    EXPECT_EQ(a.router_value, b.router_value);
    EXPECT_EQ(a.router_int1, b.router_int1);
    EXPECT_EQ(a.router_kind, b.router_kind);
    EXPECT_EQ(a.code, b.code);
    EXPECT_EQ(a.router_int2, b.router_int2);
    EXPECT_STREQ(a.router_text, b.router_text);
    EXPECT_EQ(a.extra_length, b.extra_length);
    EXPECT_EQ(a.router_entry, b.router_entry);
}

// Each layer's values are derived from the seed and the layer number; for example, seed 2, layer 1
// gives first 2.25, second -2.5, first_int 21 and second_int 201. Since zero_flag is seed % 2,
// coatings 1 and 2 differ in it as well.
FblRecord coating(int seed) {
    FblRecord f{};
    f.in_use = 1;
    f.zero_flag = seed % 2;
    for (int l = 0; l < kFblLayers; ++l) {
        f.first[l] = seed + 0.25 * l;
        f.second[l] = -seed - 0.5 * l;
        f.first_int[l] = 10 * seed + l;
        f.second_int[l] = 100 * seed + l;
        // The text is bounded by the field's size and contains non-ASCII bytes.
        std::snprintf(f.text[l], sizeof f.text[l], "Layer %d.%d \xC3\xA4", seed, l);
    }
    return f;
}

class EdgeAttributeSections : public ::testing::Test {
protected:
    void SetUp() override {
        // The geometry and document state is cleaned up before each test, so nothing left from an
        // earlier test reaches the records.
        doc_geometry_cleanup();
        doc_document_cleanup();
        platform_message_box_set_scripted(true);
        path_ = kv_test_fresh_dir("edge_attribute_sections") + "/e.kvo";
    }

    // A board whose first edges carry attributes, two coatings, the switch on.
    void board_with_attributes(Document* d) {
        ASSERT_GT(kitchen::add_board(d, 0, 0, 0, 19, 500, 700, 2), 0);
        // At least three edges are needed, because records 1 to 3 are filled below.
        ASSERT_GE(d->edges.count, 3);
        ASSERT_EQ(doc_edges_alloc_attributes(d), 0);
        for (int e = 1; e <= d->edges.count; ++e)
            d->edges.attributes[e] = doc_edge_attributes_empty();
        EdgeAttributes& a = d->edges.attributes[1];
        a.banding_present = 1;
        a.banding_value = 19.5;
        a.banding_count = 2;
        a.extra_int = 7;
        std::strcpy(a.banding_text, "Eiche \xC3\xA4 2mm");
        a.router_value = 3.5;
        a.router_int1 = 4;
        a.router_kind = 2;
        a.code = 9;
        a.router_int2 = 5;
        std::strcpy(a.router_text, "Nut 8");
        a.extra_length = 1.25;
        a.router_entry = 2;
        // Both kinds 0: every other value still travels.
        EdgeAttributes& b = d->edges.attributes[2];
        b.banding_value = -1.5;
        b.banding_count = 3;
        b.extra_int = 11;
        std::strcpy(b.banding_text, "ohne");
        b.router_value = 6.0;
        b.router_int1 = 12;
        b.code = 13;
        b.router_int2 = 14;
        std::strcpy(b.router_text, "frei");
        b.extra_length = 2.5;
        b.router_entry = 1;
        d->edges.attributes[3].router_entry = 3;  // beyond the two coatings
        const FblRecord one = coating(1), two = coating(2);
        // Each append returns the number of the new coating: 1, then 2.
        ASSERT_EQ(doc_fbl_append(d, &one), 1);
        ASSERT_EQ(doc_fbl_append(d, &two), 2);
        // This turns the switch on; written files carry the attribute family only while it is on.
        doc_edge_attributes_display(d, 1);
    }

    void write_and_read(Document* d, Document* back) {
        ASSERT_EQ(projfile_write_project_body(d, path_.c_str()), 0);
        FILE* f = std::fopen(path_.c_str(), "rb");
        ASSERT_NE(f, nullptr);
        Reader r;
        // The file is read into the second document and then closed, whether or not the read
        // succeeded.
        EXPECT_EQ(projfile_read_object_file(f, back, 0, nullptr, r.get()), 0);
        std::fclose(f);
    }

    std::string path_;
};

TEST_F(EdgeAttributeSections, RecordsAndCoatingsSurviveAProjectFile) {
    Doc source, back;
    board_with_attributes(source.d);
    write_and_read(source.d, back.d);
    ASSERT_EQ(back->edges.count, source->edges.count);
    ASSERT_NE(back->edges.attributes, nullptr);
    EdgeAttributes expected3 = source->edges.attributes[3];
    // Edge 3 referred to coating 3, but only 2 coatings exist.
    expected3.router_entry = 0;  // a reference past the coatings read is dropped
    for (int e = 1; e <= source->edges.count; ++e)
        expect_same(back->edges.attributes[e], e == 3 ? expected3 : source->edges.attributes[e], e);
    ASSERT_EQ(back->fbl_count, 2);
    for (int k = 1; k <= 2; ++k) {
        SCOPED_TRACE(k);
        // The records are compared byte for byte, so every layer's numbers and text buffers must
        // come back identical.
        EXPECT_EQ(std::memcmp(&back->fbl_records[k], &source->fbl_records[k], sizeof(FblRecord)),
                  0);
    }
    // Both switches come back on because edge 1 carries a banding flag and a router kind.
    EXPECT_EQ(back->edge_banding_switch, 1);
    EXPECT_EQ(back->edge_router_switch, 1);
}

// Without kinds on any edge both switches stay off; with the Document's
// switch off nothing of the family is written, and reading such a file
// leaves a Document's records as they were.
TEST_F(EdgeAttributeSections, SwitchesFollowTheKindsAndAnOffSwitchWritesNothing) {
    Doc source, back;
    board_with_attributes(source.d);
    // These were the only kinds set on any edge, so after clearing them no edge has a kind.
    source->edges.attributes[1].banding_present = 0;
    source->edges.attributes[1].router_kind = 0;
    write_and_read(source.d, back.d);
    ASSERT_NE(back->edges.attributes, nullptr);
    // Edge 1's value still comes back even though its kind is now 0.
    EXPECT_EQ(back->edges.attributes[1].banding_value, 19.5);
    EXPECT_EQ(back->edge_banding_switch, 0);
    EXPECT_EQ(back->edge_router_switch, 0);

    // With the switch off, the file is written again at the same path and none of the listed
    // sections may get an offset.
    doc_edge_attributes_display(source.d, 0);
    ASSERT_EQ(projfile_write_project_body(source.d, path_.c_str()), 0);
    const Bytes b = file_bytes(path_);
    Reader r;
    FILE* f = fixture_open(b);
    ASSERT_EQ(projfile_read_header(f, r.get()), 0);
    for (int tag : {127, 128, 129, 130, 131, 137, 139, 156, 193, 195, 201, 202, 203, 204})
        EXPECT_LE(r.get()->slots[tag].offset, 0) << tag;
    Doc keep;
    board_with_attributes(keep.d);
    // The pointer is kept so the test can confirm that a failed read does not replace the records
    // array.
    EdgeAttributes* before = keep->edges.attributes;
    // The 5s are sentinel values, so the test can see that the read resets all three to 0.
    int first = 5, second = 5, count = 5;
    // The read reports a nonzero result when the family is absent from the file.
    EXPECT_NE(projfile_read_edge_attribute_ids(f, &keep->edges, &first, &second, &count,
                                               &keep->fbl_records, r.get()),
              0);
    std::fclose(f);
    EXPECT_EQ(keep->edges.attributes, before);
    EXPECT_EQ(keep->edges.attributes[1].banding_value, 19.5);
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 0);
    EXPECT_EQ(count, 0);
    keep->fbl_count = 2;  // the records stay; the Document frees them
}

// Hand-made sections: a first-group text that fills its row comes back cut
// at a whole character; a coating count its section cannot hold reads as no
// coatings, and a reference to one is dropped.
TEST_F(EdgeAttributeSections, FullRowsAndADamagedCoatingCount) {
    struct Case {
        const char* name;
        std::string row;
        std::string text;
        int32_t coatings;
        int expected_count;
    };
    // A full 256-byte row comes back as 255 bytes; the damaged count of 40000000 is more than the
    // 13-int section can hold.
    const Case cases[] = {
        {"full row", std::string(256, 'x'), std::string(255, 'x'), 1, 1},
        // The code-page byte of "ä" ends the row: its two UTF-8 bytes do not fit.
        {"wide last character", std::string(255, 'a') + "\xE4", std::string(255, 'a'), 1, 1},
        {"damaged count", "Kante", "Kante", 40000000, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The coating section has 13 ints, and its first holds the coating count under test.
        std::vector<int32_t> fbl(13, 0);
        fbl[0] = c.coatings;
        fbl[1] = 1;
        // Each section's second argument matches the element type used: 4 with int32_t and 7 with
        // double. KT_ATTRI2 carries the 4.5 checked below.
        const Bytes b = ContainerBuilder()
                            .standard_header()
                            .section<int32_t>("KT_ATTRI1", 4, {1, 0})
                            .section<double>("KT_ATTRI2", 7, {4.5})
                            .text_section("KT_ATTRI3", c.row, 256)
                            .section<double>("KT_ATTRI4", 7, {0.0})
                            .section<int32_t>("KT_ATTRI5", 4, {1, 0})
                            .section<int32_t>("KT_ATTRI11", 4, {1})
                            .section<int32_t>("FBL_INT", 4, fbl)
                            .bytes();
        Doc doc;
        ASSERT_GT(kitchen::add_board(doc.d, 0, 0, 0, 19, 500, 700, 2), 0);
        // One edge matches the single row each section holds.
        doc->edges.count = 1;
        Reader r;
        FILE* f = fixture_open(b);
        ASSERT_EQ(projfile_read_header(f, r.get()), 0);
        // The count is read straight into the document, so a damaged count must leave it at 0.
        int first = 0, second = 0;
        EXPECT_EQ(projfile_read_edge_attribute_ids(f, &doc->edges, &first, &second, &doc->fbl_count,
                                                   &doc->fbl_records, r.get()),
                  0);
        std::fclose(f);
        EXPECT_EQ(std::string(doc->edges.attributes[1].banding_text), c.text);
        EXPECT_EQ(doc->edges.attributes[1].banding_value, 4.5);
        EXPECT_EQ(doc->fbl_count, c.expected_count);
        // The reference to coating 1 survives only when a coating was actually read; with the
        // damaged count it drops to 0.
        EXPECT_EQ(doc->edges.attributes[1].router_entry, c.expected_count >= 1 ? 1 : 0);
        // Both values read back as 1 in every case, including the damaged count.
        EXPECT_EQ(first, 1);
        EXPECT_EQ(second, 1);
    }
}

}  // namespace KV_FILE_ID
