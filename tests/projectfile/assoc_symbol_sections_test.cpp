// Associative sections and symbol objects through a project file: written by
// the project writer and read back by the project reader, a file of the old
// section format, damaged counts, and the load that brings them (with the
// edge attributes and coatings) into the open Document.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "container_builder.h"
#include "section_probe.h"
#include "drawing2d/sections.h"
#include "drawing2d/symbol_objects.h"
#include "model/attribute_columns.h"
#include "model/document.h"
#include "model/edge_attributes.h"
#include "model/geometry_tables.h"
#include "platform/file_dialog.h"
#include "platform/message_box.h"
#include "projectfile/assoc_section_sections.h"
#include "projectfile/load_project.h"
#include "projectfile/project_reader.h"
#include "projectfile/project_writer.h"
#include "projectfile/section_container.h"
#include "projectfile/undo.h"
#include "test_env.h"
#include "tools/make_sample/kitchen_model.h"
#include "views/view_services.h"
#include "tests/support/test_document.h"

namespace KV_FILE_ID {
using namespace kvtest;

using Bytes = std::vector<unsigned char>;
using Doc = TestDocument;

// Owns a ProjfileReader and initialises it once, so every read in a test starts from a fresh
// reader state.
struct Reader {
    std::unique_ptr<ProjfileReader> r = std::make_unique<ProjfileReader>();
    Reader() { projfile_reader_init(r.get()); }
    ProjfileReader* get() { return r.get(); }
};

// Every stored field of section i gets a value of its own.
void fill_section(Section& s, int i) {
    std::snprintf(s.name, sizeof s.name, "%c", 'A' + i);
    s.projectionPlane = 10 * i + 1;
    s.type = 10 * i + 2;
    s.cutPosition = i + 0.5;
    s.quarterTurns = 10 * i + 3;
    s.rotationAngle = i + 0.25;
    for (int k = 0; k < 3; ++k) {
        s.rotationCentre[k] = 100 * i + k;
        s.rotationAxis[k] = -100 * i - k;
        s.placementOffset[k] = 1000 * i + k + 0.125;
        // Translation is filled at indices 1 to 3, not 0 to 2.
        s.placementTranslation[k + 1] = 7 * i + k;
    }
    s.markerLineType = 10 * i + 4;
    s.markerPen = 10 * i + 5;
    s.reserveValue = i + 0.75;
    s.markerStyle = 10 * i + 6;
    s.overhangStart = i + 1.5;
    s.overhangEnd = i + 2.5;
    s.strokeLength = i + 3.5;
    s.interrupted = 10 * i + 7;
    s.showHiddenEdges = 10 * i + 8;
    s.hiddenLineType = 10 * i + 9;
    s.hiddenPen = 1000 + i;
    s.layer = 2000 + i;
    s.labelHeight = i + 4.5;
    s.labelWidthRatio = i + 5.5;
    s.labelBold = 3000 + i;
    s.labelItalic = 4000 + i;
    std::strcpy(s.labelFont, "Arial");
    s.hatchType = 5000 + i;
    s.hatchAngle = i + 6.5;
    s.hatchSpacing = i + 7.5;
    s.hatchLineType = 6000 + i;
    s.hatchPen = 7000 + i;
    s.labelOffsetX = i + 8.5;
    s.labelOffsetY = i + 9.5;
    std::strcpy(s.title, "Schnitt \xC3\xA4");
    s.partId = 8000 + i;
    s.autoDimension = 9000 + i;
    s.frozen = 9100 + i;
    s.withView = 9200 + i;
    s.objectUnits = 9300 + i;
    s.ownLayer = 9400 + i;
    s.number = 9500 + i;
    s.placementFixed = 9600 + i;
    // The 3x3 block sits at indices 3r+c, 4 to 12: for section 1, r=1 and c=1 give index 4 the
    // value 12.
    for (int r = 1; r <= 3; ++r)
        for (int c = 1; c <= 3; ++c) s.placementTransform.m3[3 * r + c] = 10 * r + c + i;
    DimensionSettings& d = s.dimensionStyle;
    d.decimals = 1 + i;
    d.text_pen = 2 + i;
    d.line_pen = 3 + i;
    d.extension_pen = 4 + i;
    d.terminator_pen = 5 + i;
    d.extension_kind = 6 + i;
    d.terminator_kind = 7 + i;
    d.position = 8 + i;
    d.length_offset_kind = 9 + i;
    d.architectural = 10 + i;
    d.text_height = i + 0.1;
    d.text_bzuh = i + 0.2;
    d.text_distance = i + 0.3;
    d.terminator_size = i + 0.4;
    d.length_offset = i + 0.5;
    std::strcpy(d.font_name, "Courier New");
}

// Works on copies so the list pointers and the legacy part index can be blanked before the whole
// struct is compared bytewise. The lists are then compared element by element from 1 to
// inputCount, which checks nothing when the count is -1 or 0.
void expect_same(const Section& a, const Section& b) {
    Section x = a, y = b;
    // The lists are compared apart; the old part number is never written.
    x.inputIds = y.inputIds = nullptr;
    x.legacyPartIndex = y.legacyPartIndex = 0;
    EXPECT_EQ(std::memcmp(&x, &y, sizeof(Section)), 0);
    ASSERT_EQ(a.inputCount, b.inputCount);
    for (int k = 1; k <= a.inputCount; ++k) EXPECT_EQ(a.inputIds[k], b.inputIds[k]) << k;
}

// Three sections: a list of two ids, no list (all parts), an empty list.
void three_sections(Document* d) {
    // -1 stands for all parts and 0 for an empty list; for either, the add loop does not run.
    const int counts[] = {2, -1, 0};
    for (int i = 1; i <= 3; ++i) {
        ASSERT_EQ(section_add(d, 0), i);
        Section& s = d->sections[i];
        fill_section(s, i);
        // The count is zeroed so section_add_part_ref appends from index 1 (ids 41 and 42); after
        // that the stored count is overwritten with the wanted one, which gives the -1 case its
        // count without any list.
        s.inputCount = 0;
        for (int k = 1; k <= counts[i - 1]; ++k) ASSERT_EQ(section_add_part_ref(d, i, 40 + k), k);
        s.inputCount = counts[i - 1];
    }
    std::strcpy(d->sections[3].name, "123456789012345");  // 15 characters: the longest that fits
}

// Symbol 1: two segments and three text items; symbol 2: nothing.
void two_symbols(Document* d) {
    // Grows the table by two and expects the first new index, 1; the second call sets the count to
    // 2, while -1 elsewhere only queries it.
    ASSERT_EQ(annot_symbols_grow(d, 0, 2), 1);
    annot_symbol_count(d, 2);
    SymbolObject* s = annot_symbol_at(d, 1);
    annot_symbol_set_kind(s, 5);
    annot_symbol_set_placement(s, 100, 200, 0, 3, 4);
    ASSERT_TRUE(annot_symbol_add_segment(s, 1, 2, 0, 3, 4, 0, 7, 2));
    ASSERT_TRUE(annot_symbol_add_segment(s, -1, -2, 0, -3, -4, 0, 8, 3));
    // The texts cover a non-ASCII string, an empty string, a 255-character string and an empty
    // font name. The negative height checks that a magnitude comes back.
    ASSERT_TRUE(annot_symbol_add_text(s, 9, 5, 6, 0, 30, -2.5, 0.8, "Fenster \xC3\xA4", "Arial"));
    ASSERT_TRUE(annot_symbol_add_text(s, 10, 7, 8, 0, 45, 3.5, 1.0, "", "Times New Roman"));
    ASSERT_TRUE(
        annot_symbol_add_text(s, 11, 9, 10, 0, 0, 1.5, 0.5, std::string(255, 't').c_str(), ""));
    annot_symbol_set_placement(annot_symbol_at(d, 2), -5, -6, 0, 0, 0);
}

void expect_same_symbol(SymbolObject* a, SymbolObject* b) {
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(a->plane_code, b->plane_code);
    // Only the read-back side is checked here: it must hold 1 whatever the source held.
    EXPECT_EQ(a->format_word, 1);
    ASSERT_EQ(a->segment_count, b->segment_count);
    ASSERT_EQ(a->text_count, b->text_count);
    // Only the first two components of placement and second are compared.
    for (int k = 0; k < 2; ++k) {
        EXPECT_EQ(a->placement[k], b->placement[k]);
        EXPECT_EQ(a->second[k], b->second[k]);
    }
    for (int g = 0; g < a->segment_count; ++g) {
        EXPECT_EQ(std::memcmp(&a->segments[g], &b->segments[g], sizeof(SymbolSegment)), 0) << g;
    }
    for (int t = 0; t < a->text_count; ++t) {
        SCOPED_TRACE(t);
        const SymbolTextItem &x = a->texts[t], &y = b->texts[t];
        EXPECT_EQ(x.pen, y.pen);
        EXPECT_EQ(x.anchor[0], y.anchor[0]);
        EXPECT_EQ(x.anchor[1], y.anchor[1]);
        EXPECT_EQ(x.angle, y.angle);
        EXPECT_EQ(x.height, std::abs(y.height));  // stored as its magnitude
        EXPECT_EQ(x.width_factor, y.width_factor);
        EXPECT_STREQ(x.text, y.text);
        EXPECT_STREQ(x.font, y.font);
    }
}

class AssocSymbolSections : public ::testing::Test {
protected:
    void SetUp() override {
        // The geometry and document globals are cleared and the dialogs scripted, so no test
        // inherits state or blocks on a prompt. Each run gets a fresh directory.
        doc_geometry_cleanup();
        doc_document_cleanup();
        platform_message_box_set_scripted(true);
        platform_file_dialog_set_scripted(true);
        projfile_modified_flag(0);
        view_selected_type(0);
        path_ = kv_test_fresh_dir("assoc_symbol_sections") + "/s.kvo";
    }
    void TearDown() override { projfile_modified_flag(0); }

    // Returns the written bytes, so a test can inspect or patch them before reading them back.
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

TEST_F(AssocSymbolSections, SectionsSurviveAProjectFile) {
    Doc source, back;
    three_sections(source.d);
    read(write(source.d), back.d);
    ASSERT_EQ(back->section_count, 3);
    for (int i = 1; i <= 3; ++i) {
        SCOPED_TRACE(i);
        expect_same(back->sections[i], source->sections[i]);
    }
    // The 15-character name must come back whole, with no character dropped to make room for the
    // terminator.
    EXPECT_STREQ(back->sections[3].name, "123456789012345");
    EXPECT_EQ(back->sections[2].inputIds, nullptr);
    ASSERT_NE(back->sections[3].inputIds, nullptr);  // an empty set of parts, not all of them
}

// Without sections only the count is written, and nothing comes back.
TEST_F(AssocSymbolSections, NoSectionsWriteOnlyTheCount) {
    Doc source, back;
    const Bytes b = write(source.d);
    // Only the count section, tag 117, is present. Every other section tag listed must have no
    // offset.
    EXPECT_GT(section_offset(b, 117), 0);
    for (int tag : {118, 119, 120, 162, 164, 165, 192, 282, 283})
        EXPECT_LE(section_offset(b, tag), 0) << tag;
    read(b, back.d);
    EXPECT_EQ(back->section_count, 0);
}

// A file of the old format (no ASS_SCHNITT_INT1): numbers 1..S, the owner
// from the stored part number, every part as input. A name row without its
// terminator comes back empty.
TEST_F(AssocSymbolSections, OldFormatTakesOwnersAndInputFromTheParts) {
    Doc doc;
    for (int k = 0; k < 3; ++k)
        ASSERT_GT(kitchen::add_board(doc.d, 100.0 * k, 0, 0, 19, 500, 700, 2), 0);
    // The integers are laid out field-major for two sections, field f of section s at index
    // 2f+s-1; ints[8*2] is field 8 of section 1.
    std::vector<int32_t> ints(34, 0);
    ints[8 * 2] = 3;       // type of section 1
    ints[10 * 2] = 2;      // its part number
    // There are only three boards, so part number 9 resolves to no owner and partId is 0.
    ints[10 * 2 + 1] = 9;  // section 2's, beyond the parts
    std::vector<double> doubles(46, 0.0);
    doubles[15 * 2] = 12.5;  // cut position of section 1
    // Section 1's 16-byte name row is filled with 'N' and has no terminator, so it comes back
    // empty. Section 2's row holds "B". The remaining rows are zero padding.
    std::string names = std::string(16, 'N') + "B";
    names.resize(2 * 16 + 4 * 32, '\0');
    const Bytes b = ContainerBuilder()
                        .standard_header()
                        .section<int32_t>("ASS_SCHNITT_ANZ", 4, {2})
                        .section<int32_t>("ASS_SCHNITT_INT", 4, ints)
                        .section<double>("ASS_SCHNITT_DOUB", 7, doubles)
                        .text_section("ASS_SCHNITT_TCHAR", names, static_cast<int>(names.size()))
                        .bytes();
    Reader r;
    FILE* f = fixture_open(b);
    // The header must be read before the section reader, which reads on from the header's
    // position.
    ASSERT_EQ(projfile_read_header(f, r.get()), 0);
    EXPECT_EQ(projfile_read_sections_assoc(f, doc.d, r.get()), 0);
    std::fclose(f);
    ASSERT_EQ(doc->section_count, 2);
    const Section &one = doc->sections[1], &two = doc->sections[2];
    EXPECT_EQ(one.number, 1);
    EXPECT_EQ(two.number, 2);
    EXPECT_EQ(one.type, 3);
    EXPECT_EQ(one.cutPosition, 12.5);
    EXPECT_EQ(one.partId, doc_part_id(*doc, 2));
    EXPECT_EQ(two.partId, 0);
    EXPECT_STREQ(one.name, "");
    EXPECT_STREQ(two.name, "B");
    for (const Section* s : {&one, &two}) {
        ASSERT_EQ(s->inputCount, 3);
        for (int p = 1; p <= 3; ++p) EXPECT_EQ(s->inputIds[p], doc_part_id(*doc, p));
    }
}

// A file of the current format whose integer run ends after the section
// parts' ids: the read fails and names the first section it could not read,
// but keeps what it read.
TEST_F(AssocSymbolSections, PartlyReadTableKeepsWhatWasRead) {
    // The same layout as the old-format file, plus an INT1 run holding only the two owner ids 77
    // and 88, so the reader runs out partway through that table.
    std::vector<int32_t> ints(34, 0);
    ints[8 * 2] = 3;  // type of section 1
    std::vector<double> doubles(46, 0.0);
    doubles[15 * 2] = 12.5;  // cut position of section 1
    std::string names = "A";
    names.resize(2 * 16 + 4 * 32, '\0');
    const Bytes b = ContainerBuilder()
                        .standard_header()
                        .section<int32_t>("ASS_SCHNITT_ANZ", 4, {2})
                        .section<int32_t>("ASS_SCHNITT_INT", 4, ints)
                        .section<int32_t>("ASS_SCHNITT_INT1", 4, {77, 88})
                        .section<double>("ASS_SCHNITT_DOUB", 7, doubles)
                        .text_section("ASS_SCHNITT_TCHAR", names, static_cast<int>(names.size()))
                        .bytes();
    Doc doc;
    Reader r;
    FILE* f = fixture_open(b);
    ASSERT_EQ(projfile_read_header(f, r.get()), 0);
    EXPECT_EQ(projfile_read_sections_assoc(f, doc.d, r.get()), -1);
    std::fclose(f);
    ASSERT_NE(projfile_sections_assoc_failure(), nullptr);
    EXPECT_STREQ(projfile_sections_assoc_failure(), "ASS_SCHNITT_INT1");
    ASSERT_EQ(doc->section_count, 2);
    EXPECT_EQ(doc->sections[1].type, 3);
    EXPECT_EQ(doc->sections[1].cutPosition, 12.5);
    EXPECT_EQ(doc->sections[1].partId, 77);
    EXPECT_EQ(doc->sections[2].partId, 88);
    EXPECT_STREQ(doc->sections[1].name, "A");
}

// Counts the file cannot hold allocate nothing: a section count, a list
// count, and the symbol counts.
TEST_F(AssocSymbolSections, DamagedCountsRefuseTheFile) {
    Doc source;
    three_sections(source.d);
    two_symbols(source.d);
    const Bytes written = write(source.d);
    // A count its section cannot hold allocates nothing and makes the whole
    // read fail, naming the section; a count within its section that the
    // symbol's own data contradicts drops that symbol only.
    struct Case {
        const char* name;
        int tag;
        int k;
        int32_t value;
        int damaged;  // the section named, 0: the read succeeds
        int symbols;  // when it succeeds
    };
    // A value of 40000000 is far beyond what the written file holds. A value of 7 is below what
    // two symbols need, so the symbol integer section itself is named. A text count of 1 for the
    // second symbol, which has no texts, makes the read succeed with one symbol left.
    const Case cases[] = {
        {"section count", 117, 0, 40000000, 118, 0},
        {"list count", 162, 16 * 3, 40000000, 162, 0},
        {"symbol ints", 101, 0, 40000000, 102, 0},
        {"symbol texts", 101, 2, 40000000, 104, 0},
        {"symbol ints below what two symbols need", 101, 0, 7, 101, 0},
        {"segments of the first symbol", 102, 2, 40000000, 0, 0},
        {"texts of the second symbol", 102, 4 + 4 + 3 + 3, 1, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case patches a fresh copy, so damage from one case never carries into the next.
        Bytes b = written;
        patch_section_int(b, c.tag, c.k, c.value);
        Doc back;
        Reader r;
        FILE* f = fixture_open(b);
        const int rc = projfile_read_object_file(f, back.d, 0, nullptr, r.get());
        std::fclose(f);
        if (c.damaged != 0) {
            EXPECT_EQ(rc, -1);
            // The reader records the kind of failure and the tag, so the test can tell which
            // section refused the file.
            EXPECT_EQ(r.get()->damage.what, ProjfileFailure::bad_count);
            EXPECT_EQ(r.get()->damage.tag, c.damaged);
            continue;
        }
        EXPECT_EQ(rc, 0);
        EXPECT_EQ(back->section_count, 3);
        EXPECT_EQ(annot_symbol_count(back.d, -1), c.symbols);
    }
}

TEST_F(AssocSymbolSections, SymbolsSurviveAProjectFile) {
    Doc source, back;
    two_symbols(source.d);
    int64_t ints = 0, doubles = 0, items = 0, colours = 0;
    // Pins the totals that two_symbols produces, so a change in the symbol layout shows up here
    // before the round trip.
    annot_symbol_sizes(source.d, &ints, &doubles, &items, &colours);
    EXPECT_EQ(ints, 11 + 4);
    EXPECT_EQ(doubles, 27 + 4);
    EXPECT_EQ(items, 3);
    EXPECT_EQ(colours, 6);
    // The round trip must still give 1, which expect_same_symbol checks on the read-back side.
    annot_symbol_at(source.d, 1)->format_word = 7;  // written, never read back
    read(write(source.d), back.d);
    ASSERT_EQ(annot_symbol_count(back.d, -1), 2);
    for (int k = 1; k <= 2; ++k) {
        SCOPED_TRACE(k);
        expect_same_symbol(annot_symbol_at(back.d, k), annot_symbol_at(source.d, k));
    }
}

// Opening a project brings its sections, symbols, edge attributes and
// coatings into the open Document.
TEST_F(AssocSymbolSections, LoadBringsThemIntoTheDocument) {
    StartedDocument source, doc;
    ASSERT_GT(kitchen::add_board(source.d, 0, 0, 0, 19, 500, 700, 2), 0);
    three_sections(source.d);
    two_symbols(source.d);
    // The attribute table is allocated and every edge reset to empty, so only edge 2's banding and
    // edge 3's router settings differ from the default after the load.
    ASSERT_EQ(doc_edges_alloc_attributes(source.d), 0);
    for (int e = 1; e <= source->edges.count; ++e)
        source->edges.attributes[e] = doc_edge_attributes_empty();
    source->edges.attributes[2].banding_present = 1;
    source->edges.attributes[2].banding_value = 16.0;
    std::strcpy(source->edges.attributes[2].banding_text, "Ahorn");
    FblRecord coating{};
    coating.in_use = 1;
    coating.first[0] = 2.5;
    std::strcpy(coating.text[0], "Lack");
    // The first coating appended gets index 1, which the load must fill again.
    ASSERT_EQ(doc_fbl_append(source.d, &coating), 1);
    source->edges.attributes[3].router_kind = 2;
    source->edges.attributes[3].router_entry = 1;
    doc_edge_attributes_display(source.d, 1);
    // The load renumbers persistent part ids: owners and lists follow the board.
    ASSERT_EQ(doc_part_set_id(source.d, 1, 77), 0);
    for (int i = 1; i <= 3; ++i) {
        source->sections[i].partId = 77;
        for (int k = 1; k <= source->sections[i].inputCount; ++k)
            source->sections[i].inputIds[k] = 77;
    }
    // The bytes are not needed; the file stays at path_ for the load.
    write(source.d);

    ASSERT_EQ(projfile_load_project(doc.d, path_.c_str(), 0), 0);
    ASSERT_EQ(doc->section_count, 3);
    const int board = doc_part_id(*doc, 1);
    ASSERT_NE(board, 0);
    for (int i = 1; i <= 3; ++i) {
        SCOPED_TRACE(i);
        Section expected = source->sections[i];
        expected.partId = board;
        // One slot more than the count, because lists start at index 1. For counts of -1 and 0
        // this is a single unused slot, and expect_same blanks the pointer either way.
        std::vector<int> ids(
            static_cast<size_t>(expected.inputCount > 0 ? expected.inputCount : 0) + 1, board);
        expected.inputIds = ids.data();
        expect_same(doc->sections[i], expected);
    }
    ASSERT_EQ(annot_symbol_count(doc.d, -1), 2);
    for (int k = 1; k <= 2; ++k)
        expect_same_symbol(annot_symbol_at(doc.d, k), annot_symbol_at(source.d, k));
    ASSERT_NE(doc->edges.attributes, nullptr);
    EXPECT_EQ(doc->edges.attributes[2].banding_present, 1);
    EXPECT_EQ(doc->edges.attributes[2].banding_value, 16.0);
    EXPECT_STREQ(doc->edges.attributes[2].banding_text, "Ahorn");
    EXPECT_EQ(doc->edges.attributes[3].router_kind, 2);
    EXPECT_EQ(doc->edges.attributes[3].router_entry, 1);
    ASSERT_GE(doc->fbl_count, 1);
    EXPECT_EQ(doc->fbl_records[1].first[0], 2.5);
    EXPECT_STREQ(doc->fbl_records[1].text[0], "Lack");
    // Both switches follow from the display call on the source.
    EXPECT_EQ(doc->edge_banding_switch, 1);
    EXPECT_EQ(doc->edge_router_switch, 1);
}

}  // namespace KV_FILE_ID
