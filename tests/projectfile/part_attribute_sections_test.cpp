// Per-part attribute columns in project files: every column written and read
// back, columns no part uses, old files with their narrower rows, the
// triangulation sections, and a loaded project that keeps its parts' names,
// materials, layers and persistent ids.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "container_builder.h"
#include "model/attribute_columns.h"
#include "model/document.h"
#include "model/geometry_tables.h"
#include "model/normals.h"
#include "model/part_info_columns.h"
#include "model/part_table.h"
#include "model/services_used.h"
#include "platform/file_dialog.h"
#include "platform/message_box.h"
#include "projectfile/load_project.h"
#include "projectfile/part_attribute_sections.h"
#include "projectfile/project_reader.h"
#include "projectfile/project_writer.h"
#include "projectfile/section_container.h"
#include "test_env.h"
#include "tests/support/test_document.h"
#include "tools/make_sample/kitchen_model.h"

namespace KV_FILE_ID {
using namespace kvtest;

using Bytes = std::vector<unsigned char>;

// Reader owns a heap-allocated ProjfileReader and runs projfile_reader_init on it before any use.
// Each helper below makes its own Reader, so no directory slots or damage record carry over from
// one read to the next.
struct Reader {
    std::unique_ptr<ProjfileReader> r = std::make_unique<ProjfileReader>();
    Reader() { projfile_reader_init(r.get()); }
    ProjfileReader* get() { return r.get(); }
    ProjfileReader* operator->() { return r.get(); }
};

// Opens the bytes through fixture_open and reads them as an object file into `into`, passing 0 and
// nullptr for the other arguments. It closes the file and returns the reader's code unchanged, so
// each test can assert success or failure itself.
int read_bytes(const Bytes& b, Document* into) {
    Reader reader;
    FILE* f = fixture_open(b);
    const int rc = projfile_read_object_file(f, into, 0, nullptr, reader.get());
    std::fclose(f);
    return rc;
}

// The directory slot of a tag in a written file.
ProjfileDirEntry slot(const Bytes& b, int tag) {
    // Only the header is read. That fills the reader's directory, so r->slots[tag] gives a
    // section's offset and count without reading the section. An offset of 0 marks a tag that is
    // declared but has no data block.
    Reader r;
    FILE* f = fixture_open(b);
    EXPECT_EQ(projfile_read_header(f, r.get()), 0);
    std::fclose(f);
    // The entry is returned by value because the Reader that holds the slot table is destroyed
    // when the helper returns.
    return r->slots[tag];
}

// Reads one whole section into a vector of T. The directory count for the tag sizes the vector,
// and projfile_read_section is asked for elements 0 to size - 1, so its bounds are inclusive. For
// example, a count of 3 reads elements 0, 1 and 2.
template <class T>
std::vector<T> section_values(const Bytes& b, int tag, int type) {
    Reader r;
    FILE* f = fixture_open(b);
    EXPECT_EQ(projfile_read_header(f, r.get()), 0);
    std::vector<T> v(static_cast<size_t>(r->slots[tag].count));
    // With a count of 0 the last index would be -1, so an empty or undeclared section returns an
    // empty vector without calling projfile_read_section.
    if (!v.empty()) {
        EXPECT_EQ(projfile_read_section(f, v.data(), 0, static_cast<int64_t>(v.size()) - 1, type,
                                        tag, r.get()),
                  0);
    }
    std::fclose(f);
    return v;
}

// Returns the text of part p from a column of row pointers, or "" when the column was never made.
// A missing column therefore compares as empty text instead of being dereferenced.
template <class Column>
const char* row(Column column, int p) {
    return column ? column[p] : "";
}

// ---- the columns -------------------------------------------------------------------

struct TextColumn {
    // One entry per part text column: its setter, its getter and its two widths. This lets a
    // single loop set and check every text column.
    const char* name;
    int (*set)(Document*, int, const char*);
    const char* (*get)(const Document&, int);
    int width;         // bytes of the column in memory, terminator included
    int stored_width;  // the row width in the file (the text keeps width - 1 bytes)
};

// Adapts setters that take a fourth argument to the three-argument `set` signature by passing 0
// for it.
#define INFO_TEXT(setter) [](Document* d, int p, const char* t) { return setter(d, p, t, 0); }

// Getters that read a column directly go through `row`, so a column no part filled reads as "".
// Free text 1 is the only entry whose file row (40) is narrower than its width in memory (64).
const TextColumn kTexts[] = {
    {"name", doc_part_set_name,
     [](const Document& d, int p) { return row(d.part_attributes.name, p); }, 256, 256},
    {"article number", doc_part_set_article_number, doc_part_article_number, 100, 100},
    {"price", doc_part_set_price_text, doc_part_price_text, 40, 40},
    {"designation", doc_part_set_designation, doc_part_designation, 100, 100},
    {"dimension text", doc_part_set_dimension_text, doc_part_dimension_text, 60, 60},
    {"free text 1", doc_part_set_custom_text1, doc_part_custom_text1, 64, 40},
    {"free text 2", doc_part_set_custom_text2, doc_part_custom_text2, 64, 64},
    {"free text 3", doc_part_set_custom_text3, doc_part_custom_text3, 64, 64},
    {"free text 4", doc_part_set_custom_text4, doc_part_custom_text4, 64, 64},
    {"free text 5", doc_part_set_custom_text5, doc_part_custom_text5, 64, 64},
    {"free text 6", doc_part_set_custom_text6, doc_part_custom_text6, 64, 64},
    {"construction type", doc_part_set_construction_type, doc_part_construction_type, 100, 100},
    {"position number", doc_part_set_position_number, doc_part_position_number, 256, 256},
    {"action string", doc_part_set_action_string,
     [](const Document& d, int p) { return row(d.part_attributes.action_string, p); }, 256, 256},
    {"material", INFO_TEXT(doc_part_set_material), doc_part_material, 512, 512},
    {"core material", INFO_TEXT(doc_part_set_core_material), doc_part_core_material, 256, 256},
    {"history", INFO_TEXT(doc_part_set_history), doc_part_history, 128, 128},
    {"attribute text 3", INFO_TEXT(doc_part_set_attr2i3),
     [](const Document& d, int p) { return row(d.part_info.attr2i3, p); }, 128, 128},
    {"attribute text 4", INFO_TEXT(doc_part_set_attr2i4),
     [](const Document& d, int p) { return row(d.part_info.attr2i4, p); }, 70, 70},
};

// A numeric column is set from a double and read back as a double. This lets integer and floating
// columns share one loop; `integer` picks the spacing used in value_for.
struct ValueColumn {
    const char* name;
    void (*set)(Document*, int, double);
    double (*get)(const Document&, int);
    double base;  // part p gets base + p (ints) or base + p / 4 (doubles)
    bool integer;
};

// Returns -999.0 when the column was never made. No value_for result equals it, so a column
// missing after a read fails the comparison instead of crashing.
template <class T>
double at(const T* column, int p) {
    return column ? static_cast<double>(column[p]) : -999.0;
}

#define INT_VALUE(setter, column, base)                                                      \
    {                                                                                        \
#column, [](Document * d, int p,                                                     \
                    double v) { setter; }, [](const Document& d,                             \
                                              int p) { return at(d.column, p); }, base, true \
    }
// Same as INT_VALUE with integer false, so value_for steps the parts by quarters. Quarters are
// exact in binary, which lets the round trip compare the doubles with EXPECT_EQ.
#define DOUBLE_VALUE(setter, column, base)                                                    \
    {                                                                                         \
#column, [](Document * d, int p,                                                      \
                    double v) { setter; }, [](const Document& d,                              \
                                              int p) { return at(d.column, p); }, base, false \
    }

// Integer bases are spaced at least 10 apart, so no two integer columns share a value. For
// example, cabinet number gives 11, 12, 13 and fb1 id gives 21, 22, 23, so a value read into the
// wrong integer column shows. Hidden starts at 0, so its parts get 1, 2 and 3.
const ValueColumn kValues[] = {
    INT_VALUE(doc_part_set_layer(d, p, int(v)), part_info.layer, 4),
    INT_VALUE(doc_part_set_hidden(d, p, int(v), 0), part_info.hidden, 0),
    INT_VALUE(doc_part_set_cabinet_number(d, p, int(v), 0), part_info.cabinet_number, 10),
    INT_VALUE(doc_part_set_fb1_id(d, p, int(v), 0), part_info.fb1_id, 20),
    INT_VALUE(doc_part_set_fb2_id(d, p, int(v), 0), part_info.fb2_id, 30),
    INT_VALUE(doc_part_set_workshop_flags(d, p, int(v), 0), part_info.workshop_flags, 40),
    INT_VALUE(doc_part_set_new_material_id(d, p, int(v), 0), part_info.new_material_id, 50),
    INT_VALUE(doc_part_set_linked_id(d, p, int(v)), part_info.linked_id, 60),
    INT_VALUE(doc_part_set_persistent_id2(d, p, int(v), 0), part_info.persistent_id2, 70),
    INT_VALUE(doc_part_set_link_slot(d, p, int(v), 0), part_info.link_slot, 80),
    INT_VALUE(doc_part_set_core_hatch(d, p, int(v), 0), part_info.core_hatch, 90),
    INT_VALUE(doc_part_set_persistent_number(d, p, int(v)), part_info.persistent_number, 100),
    INT_VALUE(doc_part_set_id(d, p, int(v)), part_attributes.ids, 110),
    INT_VALUE(doc_part_set_group_key(d, p, int(v)), part_attributes.group_keys, 120),
    DOUBLE_VALUE(doc_part_set_smoothing_angle(d, p, v), part_info.smoothing_angle, 12.5),
    DOUBLE_VALUE(doc_part_set_coating_extra_length(d, p, v, 0), part_info.coating_extra_length,
                 1.5),
    DOUBLE_VALUE(doc_part_set_extra_length(d, p, v, 0), part_info.extra_length, 2.5),
    DOUBLE_VALUE(doc_part_set_gamma(d, p, v, 0), part_info.gamma, 0.75),
    DOUBLE_VALUE(doc_part_set_cam_depth(d, p, v, 0), part_info.cam_depth, -3.25),
    DOUBLE_VALUE(doc_part_set_weight(d, p, v), part_attributes.weight, 7.0),
    DOUBLE_VALUE(doc_part_set_multiplier(d, p, v), part_attributes.multiplier, 2.0),
};

// Three parts, so each case of text_for lands on its own part: empty, non-ASCII and full width.
constexpr int kParts = 3;

// Part 1 empty, part 2 a text with characters outside ASCII, part 3 a text
// that fills the column in memory.
std::string text_for(const TextColumn& c, int p) {
    if (p == 1) return "";
    // Part 2's text is short enough for every column's file row, so it must come back unchanged.
    if (p == 2) return std::string(c.name) + ": Küchenteil Ø 18";
    // Part 3 fills the column in memory exactly: width - 1 characters plus the terminator, for
    // example 63 'x' for the free texts.
    return std::string(static_cast<size_t>(c.width - 1), 'x');
}

double value_for(const ValueColumn& c, int p) {
    // For example, gamma with base 0.75 gives 1.0, 1.25 and 1.5 for parts 1 to 3, and layer with
    // base 4 gives 5, 6 and 7.
    return c.integer ? c.base + p : c.base + p / 4.0;
}

// Adds kParts boards 100 apart along x. An ASSERT_GT failing inside this void helper ends only the
// helper; the calling test then goes on.
void build_parts(Document* d) {
    for (int p = 0; p < kParts; ++p)
        ASSERT_GT(kitchen::add_board(d, 100.0 * p, 0, 0, 60, 19, 72, 1), 0);
}

class PartAttributeSections : public ::testing::Test {
protected:
    // Both cleanups run before each test, so geometry and document state from an earlier test
    // cannot reach this one. Message boxes and file dialogs are put in scripted mode for the reads
    // and loads below.
    void SetUp() override {
        doc_geometry_cleanup();
        doc_document_cleanup();
        platform_message_box_set_scripted(true);
        platform_file_dialog_set_scripted(true);
        dir_ = kv_test_fresh_dir("part_attribute_sections");
    }
    // Writes the project to one fixed path in the test's directory and returns the file's bytes.
    // Each call overwrites the last file, so a test may write, change the model and write again.
    Bytes written(Document* d) {
        const std::string path = dir_ + "/parts.kvo";
        EXPECT_EQ(projfile_write_project_body(d, path.c_str()), 0);
        return file_bytes(path);
    }
    std::string dir_;
};

// =============================================================================

TEST_F(PartAttributeSections, EveryColumnSurvivesARoundTrip) {
    TestDocument source, back;
    build_parts(source.d);
    // Every text and value column is set on each part before a single write and a single read.
    for (int p = 1; p <= kParts; ++p) {
        for (const TextColumn& c : kTexts) c.set(source.d, p, text_for(c, p).c_str());
        for (const ValueColumn& c : kValues) c.set(source.d, p, value_for(c, p));
    }
    ASSERT_EQ(read_bytes(written(source.d), back.d), 0);
    ASSERT_EQ(back->parts.count, kParts);
    for (int p = 1; p <= kParts; ++p) {
        for (const TextColumn& c : kTexts) {
            // A text is stored with its end inside the file's row.
            const std::string expected = text_for(c, p).substr(0, c.stored_width - 1);
            EXPECT_EQ(c.get(*back, p), expected) << c.name << ", part " << p;
        }
        // Values are compared exactly; the quarter steps from value_for keep the doubles exact
        // through the file.
        for (const ValueColumn& c : kValues)
            EXPECT_EQ(c.get(*back, p), value_for(c, p)) << c.name << ", part " << p;
    }
}

TEST_F(PartAttributeSections, ColumnsNoPartUsesAreNeitherWrittenNorMade) {
    TestDocument source, back;
    build_parts(source.d);
    // Only an empty article number is set. The writer treats a column in which no part has a text
    // as unused.
    doc_part_set_article_number(source.d, 1, "");
    const Bytes b = written(source.d);

    // Declared, but no data block: the article numbers, the material paths.
    EXPECT_EQ(slot(b, 29).offset, 0);
    EXPECT_EQ(slot(b, 31).offset, 0);
    EXPECT_EQ(slot(b, 78).offset, 0);

    ASSERT_EQ(read_bytes(b, back.d), 0);
    // After the read the column pointers stay null. No column is made for the empty article
    // numbers or for the columns never set.
    EXPECT_EQ(back->part_attributes.article_number, nullptr);
    EXPECT_EQ(back->part_attributes.name, nullptr);
    EXPECT_EQ(back->part_attributes.custom_text2, nullptr);
    EXPECT_EQ(back->part_info.material, nullptr);
    EXPECT_EQ(back->part_info.hidden, nullptr);
    EXPECT_EQ(back->part_info.cam_depth, nullptr);
    // The multiplier column is made even without its section, holding 1.0 for each part.
    for (int p = 1; p <= kParts; ++p) EXPECT_EQ(back->part_attributes.multiplier[p], 1.0) << p;
}

// ---- files this program does not write ----------------------------------------------

std::vector<int32_t> info_block(int M, int format) {
    // An INFO block with the part count M at index 5 and the format word last. The other words are
    // the same for every fixture here.
    return {19, 0, 0, 0, 0, M, 4, 0, 0, 0, 0, 0, 0, 20, 10, 81, 60, 25, format};
}

// Rows of `width` characters, one per text.
std::vector<char> rows(const std::vector<std::string>& texts, int width) {
    // Each text goes into a zero-filled row of `width` bytes. A shorter text keeps a terminator,
    // while one exactly as long as the row has none; texts longer than `width` are not handled.
    std::vector<char> v(texts.size() * static_cast<size_t>(width), '\0');
    for (size_t i = 0; i < texts.size(); ++i)
        std::memcpy(&v[i * width], texts[i].data(), texts[i].size());
    return v;
}

// Two parts without geometry and their text columns at the given widths.
Bytes two_part_file(int format, int article, int price, int material, int free_text,
                    int weight_text) {
    // Five runs, one each for free texts 2 to 6, each of two rows at free_text bytes: part 1 empty
    // and part 2 "free k".
    const std::vector<char> free_runs = [&] {
        std::vector<char> all;
        for (int k = 2; k <= 6; ++k) {
            const std::vector<char> run = rows({"", "free " + std::to_string(k)}, free_text);
            all.insert(all.end(), run.begin(), run.end());
        }
        return all;
    }();
    // The same two parts are laid out with caller-chosen row widths, so one content can be read as
    // an old file (format 255) or a current one (256). The second GEWICHT row is filled to its
    // full width; the tests read it back through doc_part_custom_text1.
    ContainerBuilder c;
    c.standard_header()
        .section<int32_t>("INFO", 4, info_block(2, format))
        .section<int32_t>("MAKROS", 4, {1, 1, 0, 1, 0, 0, 0, 1, 1, 0, 1, 0, 0, 0})
        .section<int32_t>("REF_PUNKTE1", 4, {0, 0})
        .section<double>("REF_PUNKTE2", 7, std::vector<double>(24))
        .section<char>("MAKATTR", 1, rows({"Side", "Shelf \xE9"}, 256))
        .section<char>("ART_NR", 1, rows({std::string(49, 'A'), "A-2"}, article))
        .section<char>("PREIS", 1, rows({"12,50", ""}, price))
        .section<char>("MAT_PFAD", 1, rows({"C:\\mat\\oak.mat", "beech"}, material))
        .section<char>("GEWICHT", 1,
                       rows({"", std::string(static_cast<size_t>(weight_text), 'w')}, weight_text))
        // The older name of the free-text section.
        .section<char>("PART_ATTR2I2", 1, free_runs)
        .section<char>("KONSTRUKTIONSTYP", 1, rows({"frame", "panel"}, 100))
        .section<int32_t>("PERSISTENTE_ID", 4, {7, 9});  // the referred ids are missing
    return c.bytes();
}

TEST_F(PartAttributeSections, OldFilesHaveNarrowerRows) {
    TestDocument doc;
    // The old layout: article rows of 50 hold the 49 'A' with their terminator, and the
    // weight-text row of 20 is filled with no terminator.
    ASSERT_EQ(read_bytes(two_part_file(255, 50, 20, 80, 32, 20), doc.d), 0);
    ASSERT_EQ(doc->parts.count, 2);
    EXPECT_STREQ(doc.d->part_attributes.name[2], "Shelf \xC3\xA9");  // the code page's é as UTF-8
    EXPECT_EQ(std::string(doc_part_article_number(*doc, 1)), std::string(49, 'A'));
    EXPECT_STREQ(doc_part_article_number(*doc, 2), "A-2");
    EXPECT_STREQ(doc_part_price_text(*doc, 1), "12,50");
    EXPECT_STREQ(doc_part_material(*doc, 1), "C:\\mat\\oak.mat");
    EXPECT_STREQ(doc_part_material(*doc, 2), "beech");
    // A row that fills the file's width keeps all of it.
    EXPECT_EQ(std::string(doc_part_custom_text1(*doc, 2)), std::string(20, 'w'));
    EXPECT_STREQ(doc_part_custom_text2(*doc, 2), "free 2");
    EXPECT_STREQ(doc_part_custom_text6(*doc, 2), "free 6");
    EXPECT_STREQ(doc_part_custom_text4(*doc, 1), "");
    // Old files have no construction types, whatever the section holds.
    EXPECT_EQ(doc->part_attributes.construction_type, nullptr);
    // Without their sections: layer 1, multiplier 1.0.
    for (int p = 1; p <= 2; ++p) {
        EXPECT_EQ(doc->part_info.layer[p], 1) << p;
        EXPECT_EQ(doc->part_attributes.multiplier[p], 1.0) << p;
    }
    EXPECT_EQ(doc_part_id(*doc, 1), 7);
    EXPECT_EQ(doc_part_id(*doc, 2), 9);
    // The linked-id column may be missing or hold 0 for part 1; either is accepted.
    EXPECT_TRUE(!doc->part_info.linked_id || doc->part_info.linked_id[1] == 0);
}

TEST_F(PartAttributeSections, CurrentFilesReadTheFullWidths) {
    TestDocument doc;
    // The same content at the current widths. Here the construction types are read, unlike in the
    // format-255 file.
    ASSERT_EQ(read_bytes(two_part_file(256, 100, 40, 512, 64, 40), doc.d), 0);
    EXPECT_EQ(std::string(doc_part_article_number(*doc, 1)), std::string(49, 'A'));
    EXPECT_STREQ(doc_part_material(*doc, 2), "beech");
    EXPECT_STREQ(doc_part_custom_text5(*doc, 2), "free 5");
    // A full 40-character row keeps its end inside the column's 64.
    EXPECT_EQ(std::string(doc_part_custom_text1(*doc, 2)), std::string(40, 'w'));
    EXPECT_STREQ(doc_part_construction_type(*doc, 2), "panel");
}

TEST_F(PartAttributeSections, PersistentIdsAloneAreTheFirstRun) {
    TestDocument source;
    build_parts(source.d);
    for (int p = 1; p <= kParts; ++p) {
        // Ids 49, 48 and 47 and linked ids 1001 to 1003 differ from each other and from the part
        // numbers, so a word from the wrong run would show.
        doc_part_set_id(source.d, p, 50 - p);
        doc_part_set_linked_id(source.d, p, 1000 + p);
    }
    const Bytes b = written(source.d);
    Reader r;
    FILE* f = fixture_open(b);
    ASSERT_EQ(projfile_read_header(f, r.get()), 0);
    // The buffer has a zeroed element before and after the parts, so the check below proves the
    // read fills exactly elements 1 to kParts.
    int32_t ids[kParts + 2] = {};
    EXPECT_EQ(projfile_read_part_persistent_ids(f, ids, kParts, r.get()), 0);
    // A count of 0 is refused with KV_FAIL; the checks below show it wrote nothing into ids.
    EXPECT_EQ(projfile_read_part_persistent_ids(f, ids, 0, r.get()), KV_FAIL);
    std::fclose(f);
    EXPECT_EQ(ids[0], 0);
    for (int p = 1; p <= kParts; ++p) EXPECT_EQ(ids[p], 50 - p) << p;
    EXPECT_EQ(ids[kParts + 1], 0);
    // The section holds 2 * kParts words, and the call above returned its first kParts words as
    // the ids.
    EXPECT_EQ(slot(b, 121).count, 2 * kParts);
}

TEST_F(PartAttributeSections, DamagedCountsCreateNoColumn) {
    // INFO claims more parts than the name rows hold: the column is not read.
    ContainerBuilder c;
    c.standard_header()
        .section<int32_t>("INFO", 4, info_block(2, 256))
        .section<int32_t>("MAKROS", 4, {1, 1, 0, 1, 0, 0, 0, 1, 1, 0, 1, 0, 0, 0})
        .section<int32_t>("REF_PUNKTE1", 4, {0, 0})
        .section<double>("REF_PUNKTE2", 7, std::vector<double>(24))
        .section<char>("MAKATTR", 1, rows({"only one"}, 256))
        .section<int32_t>("PERSISTENTE_ID", 4, {4});
    TestDocument doc;
    ASSERT_EQ(read_bytes(c.bytes(), doc.d), 0);
    EXPECT_EQ(doc->part_attributes.name, nullptr);
    EXPECT_EQ(doc_part_id(*doc, 1), 0);
}

// ---- triangulation ---------------------------------------------------------------------

TEST_F(PartAttributeSections, TriangulationIsWrittenOnlyWhenEveryPartHasItsTriangles) {
    TestDocument source;
    build_parts(source.d);
    for (int p = 1; p <= kParts; ++p) {
        // Triangles and vertex normals are built for every part, and extra[4] is set to the part
        // number so its place in the extra section can be found.
        ASSERT_GE(ogl2_part_triangles_ensure(source.d, p), 0);
        ASSERT_GE(doc_part_vertex_normals_ensure(source.d, p), 0);
        source->normals[p].extra[4] = p;
    }
    const Bytes b = written(source.d);
    const TriangleCache* t = source->triangles;
    const PartNormalCache* n = source->normals;

    const auto states = section_values<int32_t>(b, 219, PROJFILE_INT32);
    const auto counts = section_values<int32_t>(b, 220, PROJFILE_INT32);
    const auto runs = section_values<int32_t>(b, 221, PROJFILE_INT32);
    const auto corners = section_values<int32_t>(b, 222, PROJFILE_INT32);
    // Each part's state word is 1, and one triangle count is stored per part.
    ASSERT_EQ(states, std::vector<int32_t>(kParts, 1));
    ASSERT_EQ(counts.size(), size_t{kParts});
    // Twelve words a part: face_triangles[2] to [13], as the loop below reads them.
    ASSERT_EQ(runs.size(), size_t{2 * 6 * kParts});  // six faces a board
    // `at` and `corner_at` walk the per-part runs, which the sections store one after another in
    // part order.
    size_t at = 0, corner_at = 0;
    for (int p = 1; p <= kParts; ++p) {
        EXPECT_EQ(counts[p - 1], t[p].count);
        for (int k = 2; k < 14; ++k) EXPECT_EQ(runs[at++], t[p].face_triangles[k]) << p;
        // Three corner words a triangle, taken from index 3 up to 3 * count + 2 of the part's
        // array.
        for (int k = 3; k < 3 * t[p].count + 3; ++k)
            EXPECT_EQ(corners[corner_at++], t[p].corners[k]) << p;
    }
    EXPECT_EQ(corners.size(), corner_at);

    const auto g = section_values<int32_t>(b, 224, PROJFILE_INT32);
    const auto items = section_values<int32_t>(b, 225, PROJFILE_INT32);
    const auto extra = section_values<double>(b, 226, PROJFILE_DOUBLE);
    const auto face_normals = section_values<double>(b, 227, PROJFILE_DOUBLE);
    const auto corner_normals = section_values<double>(b, 228, PROJFILE_DOUBLE);
    // The flags section holds one word per part, so part 2's flags sit at index 1.
    EXPECT_EQ(section_values<int32_t>(b, 223, PROJFILE_INT32)[1], n[2].flags);
    size_t fa = 0, ca = 0;
    for (int p = 1; p <= kParts; ++p) {
        EXPECT_EQ(g[p - 1], n[p].face_count);
        EXPECT_EQ(items[p - 1], n[p].triangle_count);
        // Nine extra doubles per part, so part p's slot 4 is at 9 * (p - 1) + 4; for part 3 that
        // is 22.
        EXPECT_EQ(extra[9 * (p - 1) + 4], p);
        for (int k = 3; k < 3 * n[p].face_count + 3; ++k)
            EXPECT_EQ(face_normals[fa++], n[p].face_normals[k]);
        // Nine doubles a triangle, taken from index 9 on.
        for (int k = 9; k < 9 * n[p].triangle_count + 9; ++k)
            EXPECT_EQ(corner_normals[ca++], n[p].corner_normals[k]);
    }
    // Equal sizes show that the sections hold nothing beyond the runs walked above.
    EXPECT_EQ(face_normals.size(), fa);
    EXPECT_EQ(corner_normals.size(), ca);

    // One part without its triangles: none of the ten sections.
    ogl2_part_triangles_invalidate(source.d, 2);
    const Bytes without = written(source.d);
    for (int tag = 219; tag <= 228; ++tag) EXPECT_EQ(slot(without, tag).offset, 0) << tag;
}

// ---- loading ------------------------------------------------------------------------------

TEST_F(PartAttributeSections, LoadedProjectKeepsItsPartsAttributes) {
    StartedDocument source;
    build_parts(source.d);
    const char* names[] = {"", "Side left", "Door", "Shelf"};
    const char* materials[] = {"", "C:\\materials\\oak.mat", "", "Küche\\beech.mat"};
    // Layer 256 checks that a layer above 255 survives the file.
    const int layers[] = {0, 3, 7, 256};
    const int ids[] = {0, 3, 1, 2};  // a permutation survives the load's renumbering
    for (int p = 1; p <= kParts; ++p) {
        doc_part_set_name(source.d, p, names[p]);
        doc_part_set_material(source.d, p, materials[p], 0);
        doc_part_set_layer(source.d, p, layers[p]);
        doc_part_set_id(source.d, p, ids[p]);
        doc_part_set_hidden(source.d, p, p == 2, 0);
    }
    doc_set_part_id_max(source.d, kParts);
    const std::string path = dir_ + "/load.kvo";
    ASSERT_EQ(projfile_write_project_body(source.d, path.c_str()), 0);

    StartedDocument doc;
    // Loaded with projfile_load_project rather than the object-file reader, so the load's own
    // renumbering and column handling are included.
    ASSERT_EQ(projfile_load_project(doc.d, path.c_str(), 0), 0);
    ASSERT_EQ(doc->parts.count, kParts);
    for (int p = 1; p <= kParts; ++p) {
        SCOPED_TRACE(p);
        EXPECT_STREQ(doc_part_name(*doc, p), names[p]);
        EXPECT_STREQ(doc_part_material(*doc, p), materials[p]);
        EXPECT_EQ(doc_part_layer_of(*doc, p), layers[p]);
        EXPECT_EQ(doc_part_id(*doc, p), ids[p]);
        // doc_part_is_hidden returns 1 for part 2 only, as set above.
        EXPECT_EQ(doc_part_is_hidden(*doc, p), p == 2 ? 1 : 0);
    }
}

TEST_F(PartAttributeSections, LinksBetweenPartsFollowTheLoadsRenumbering) {
    StartedDocument source;
    build_parts(source.d);
    // Ids 30, 10 and 20 come back as 3, 1 and 2: renumbering keeps the order of the ids.
    const int ids[] = {0, 30, 10, 20};
    for (int p = 1; p <= kParts; ++p) doc_part_set_id(source.d, p, ids[p]);
    doc_part_set_linked_id(source.d, 1, 20);  // part 3
    doc_part_set_linked_id(source.d, 3, 30);  // part 1
    doc_part_set_linked_id(source.d, 2, 99);  // no part has it
    doc_set_part_id_max(source.d, 30);
    const std::string path = dir_ + "/links.kvo";
    ASSERT_EQ(projfile_write_project_body(source.d, path.c_str()), 0);

    StartedDocument doc;
    ASSERT_EQ(projfile_load_project(doc.d, path.c_str(), 0), 0);
    EXPECT_EQ(doc_part_id(*doc, 1), 3);
    EXPECT_EQ(doc_part_id(*doc, 2), 1);
    EXPECT_EQ(doc_part_id(*doc, 3), 2);
    // Links are stored by id, so part 1's link to id 20 (part 3) still names part 3 after
    // renumbering, and part 3's link to id 30 still names part 1.
    EXPECT_EQ(doc_part_linked_part(*doc, 1), 3);
    EXPECT_EQ(doc_part_linked_part(*doc, 3), 1);
    // Id 99 matches no part, and the load stores 0 for that link.
    EXPECT_EQ(doc->part_info.linked_id[2], 0);
}

}  // namespace KV_FILE_ID
