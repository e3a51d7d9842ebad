// Parts lists in files: the sections a project writes, lists written and
// read back field by field, the reader on damaged counts, a save that fails
// inside the lists, the load's merge, the user's list file and the default
// list, and the command data block.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "app/command_exec.h"
#include "container_builder.h"
#include "foundation/paths.h"
#include "model/document.h"
#include "partslist/list_defs.h"
#include "partslist/list_sections.h"
#include "partslist/list_window.h"
#include "platform/file_dialog.h"
#include "platform/message_box.h"
#include "projectfile/load_project.h"
#include "projectfile/project_reader.h"
#include "projectfile/project_writer.h"
#include "section_probe.h"
#include "test_document.h"
#include "test_env.h"
#include "projectfile/section_catalogue.h"
#include "tools/make_sample/kitchen_model.h"

namespace KV_FILE_ID {
using namespace kvtest;

using Bytes = std::vector<unsigned char>;

class ListFiles : public ::testing::Test {
protected:
    void SetUp() override {
        platform_message_box_set_scripted(true);
        platform_file_dialog_set_scripted(true);
        // Clearing the wrap before each test means a wrap left installed by an earlier test cannot
        // make the saves here fail.
        projfile_set_write_stream_wrap(nullptr);
        dir_ = kv_test_fresh_dir("list_files");
    }
    // Removes the wrap again even when an assertion ended a test before that test removed it
    // itself.
    void TearDown() override { projfile_set_write_stream_wrap(nullptr); }

    std::string path(const std::string& name) const { return dir_ + "/" + name; }

    // The Document written as a project; its bytes.
    Bytes written(Document* doc, const std::string& name = "p.kvo") {
        const std::string p = path(name);
        // This is an EXPECT, not an ASSERT, so a failed write is reported but the helper still
        // returns whatever bytes are at the path.
        EXPECT_EQ(projfile_write_project_body(doc, p.c_str()), 0);
        return file_bytes(p);
    }

    std::string dir_;
};

// One board, so that the project has something besides its lists.
void board(Document* d) {
    // An ASSERT inside a void helper returns only from the helper. If the board cannot be added,
    // the calling test goes on without it.
    ASSERT_GT(kitchen::add_board(d, 0, 0, 0, 600, 19, 720, 2), 0);
}

// Returns the index pl_add_list gives the new list. Columns are appended one at a time, so columns
// = 0 leaves the list with none.
int add_list(Document* d, const char* name, int columns) {
    const int n = pl_add_list(d);
    pl_set_list_name(d, n, name);
    for (int c = 0; c < columns; ++c) pl_add_column(d, n);
    return n;
}

// Reads the bytes with the project reader into `into`; its result.
int read_project(const Bytes& b, Document* into) {
    // The reader state is passed as r.get(). r stays alive until after the read, so its slots and
    // damage record can be inspected.
    ProbeReader r;
    FILE* f = fixture_open(b);
    const int rc = projfile_read_object_file(f, into, 0, nullptr, r.get());
    std::fclose(f);
    return rc;
}

// Only the list sections of the bytes into `into`; their reader's result.
int read_lists(const Bytes& b, Document* into) {
    ProbeReader r;
    FILE* f = fixture_open(b);
    // The header is read first so that pl_read_list_sections can run on its own, without the rest
    // of the project being loaded into `into`.
    EXPECT_EQ(projfile_read_header(f, r.get()), 0);
    const int rc = pl_read_list_sections(f, into, r.get());
    std::fclose(f);
    return rc;
}

// Every field of every list and column of two Documents, by accessor.
void expect_same_lists(const Document& a, const Document& b) {
    // Counts are ASSERTed before the loops, so the loops index only lists and columns that both
    // Documents have. Lists and columns are numbered from 1.
    ASSERT_EQ(pl_list_count(b), pl_list_count(a));
    for (int n = 1; n <= pl_list_count(a); ++n) {
        SCOPED_TRACE("list " + std::to_string(n));
        EXPECT_EQ(pl_list_id(b, n), pl_list_id(a, n));
        EXPECT_STREQ(pl_list_name(b, n), pl_list_name(a, n));
        EXPECT_EQ(pl_list_flags(b, n, -1), pl_list_flags(a, n, -1));
        EXPECT_STREQ(pl_list_head_text(b, n), pl_list_head_text(a, n));
        EXPECT_STREQ(pl_list_foot_text(b, n), pl_list_foot_text(a, n));
        EXPECT_EQ(pl_list_head_format(b, n, -1), pl_list_head_format(a, n, -1));
        EXPECT_EQ(pl_list_foot_format(b, n, -1), pl_list_foot_format(a, n, -1));
        EXPECT_EQ(pl_list_text_pen(b, n), pl_list_text_pen(a, n));
        EXPECT_EQ(pl_list_frame_pen(b, n), pl_list_frame_pen(a, n));
        EXPECT_EQ(pl_list_row_line_pen(b, n), pl_list_row_line_pen(a, n));
        EXPECT_EQ(pl_list_totals_line_pen(b, n), pl_list_totals_line_pen(a, n));
        EXPECT_STREQ(pl_list_ptr(b, n)->font_name, pl_list_ptr(a, n)->font_name);
        EXPECT_EQ(pl_list_font_height(b, n), pl_list_font_height(a, n));
        EXPECT_EQ(pl_list_cell_padding(b, n), pl_list_cell_padding(a, n));
        // The 257 bytes of the layer string are compared only when list a has one. The ASSERT
        // above makes sure b has one too.
        ASSERT_EQ(pl_list_has_layer_string(b, n), pl_list_has_layer_string(a, n));
        if (pl_list_has_layer_string(a, n) == 1) {
            EXPECT_EQ(std::memcmp(pl_list_layer_string(b, n), pl_list_layer_string(a, n), 257), 0);
        }
        ASSERT_EQ(pl_list_column_count(b, n), pl_list_column_count(a, n));
        for (int c = 1; c <= pl_list_column_count(a, n); ++c) {
            SCOPED_TRACE("column " + std::to_string(c));
            EXPECT_EQ(pl_column_id(b, n, c), pl_column_id(a, n, c));
            EXPECT_EQ(pl_column_flags(b, n, c, -1), pl_column_flags(a, n, c, -1));
            EXPECT_EQ(pl_column_type(b, n, c), pl_column_type(a, n, c));
            EXPECT_EQ(pl_column_value_kind(b, n, c), pl_column_value_kind(a, n, c));
            // Decimals are read from the struct, not through an accessor, so the raw stored value
            // is compared. The columns array is indexed from 1, like the accessors.
            EXPECT_EQ(pl_list_ptr(b, n)->columns[c].decimals,
                      pl_list_ptr(a, n)->columns[c].decimals);
            EXPECT_EQ(pl_column_aggregate(b, n, c), pl_column_aggregate(a, n, c));
            EXPECT_EQ(pl_column_sort_order(b, n, c), pl_column_sort_order(a, n, c));
            EXPECT_EQ(pl_column_filter_flag(b, n, c), pl_column_filter_flag(a, n, c));
            EXPECT_EQ(pl_column_filter_low(b, n, c), pl_column_filter_low(a, n, c));
            EXPECT_EQ(pl_column_filter_high(b, n, c), pl_column_filter_high(a, n, c));
            EXPECT_STREQ(pl_column_filter_text(b, n, c), pl_column_filter_text(a, n, c));
            EXPECT_STREQ(pl_column_title(b, n, c), pl_column_title(a, n, c));
            EXPECT_STREQ(pl_column_title2(b, n, c), pl_column_title2(a, n, c));
            EXPECT_EQ(pl_column_title_format(b, n, c, -1), pl_column_title_format(a, n, c, -1));
            EXPECT_EQ(pl_column_title2_format(b, n, c, -1), pl_column_title2_format(a, n, c, -1));
            EXPECT_EQ(pl_column_cell_format(b, n, c, -1), pl_column_cell_format(a, n, c, -1));
            EXPECT_EQ(pl_column_extra_format(b, n, c, -1), pl_column_extra_format(a, n, c, -1));
            EXPECT_EQ(pl_column_width(b, n, c), pl_column_width(a, n, c));
        }
    }
}

// Two lists with every field set, the texts chosen for the exceptions of a
// round trip: top bits, decimals out of range, no font name, empty titles.
void fill_lists(Document* d) {
    // List 1 gets no font name of its own. When read back it shows this screen font, which the
    // round-trip test expects.
    doc_set_screen_font_name(d, "Liberation Sans");
    int n = add_list(d, "Küche", 3);
    pl_set_list_id(d, n, 40);
    // The top bit cannot survive the file: 0x80000005 comes back as 5. The same holds for every
    // word below that has the top bit set.
    pl_set_list_flags(d, n, static_cast<int>(0x80000005u));
    pl_set_list_head_text(d, n, "ab");
    pl_set_list_foot_text(d, n, "xyz");
    pl_set_list_head_format(d, n, static_cast<int>(0x80000112u));
    pl_set_list_foot_format(d, n, 0x0321);
    pl_set_list_text_pen(d, n, 3);
    pl_set_list_frame_pen(d, n, 4);
    pl_set_list_row_line_pen(d, n, 5);
    pl_set_list_totals_line_pen(d, n, 6);
    pl_set_list_font_height(d, n, 2.5);
    pl_set_list_cell_padding(d, n, 0.75);
    // Column 1: every text, every word with its top bit.
    pl_set_column_id(d, n, 1, 71);
    pl_set_column_flags(d, n, 1, static_cast<int>(0x80001000u));
    pl_set_column_type(d, n, 1, 3, 1);
    pl_set_column_value_kind(d, n, 1, 0);
    // Bypasses the setter to store 12 directly. After a round trip it reads back as 9.
    pl_list_ptr(d, n)->columns[1].decimals = 12;  // as an old file may hold it
    pl_set_column_aggregate(d, n, 1, 4);
    pl_set_column_sort_order(d, n, 1, -3);
    pl_set_column_filter_flag(d, n, 1, 9);
    pl_set_column_filter_low(d, n, 1, -1.25);
    pl_set_column_filter_high(d, n, 1, 1e6);
    pl_set_column_filter_text(d, n, 1, "Küche");
    pl_set_column_title(d, n, 1, "Küche");
    pl_set_column_title2(d, n, 1, "zweite Zeile");
    pl_set_column_title_format(d, n, 1, static_cast<int>(0x80000011u));
    pl_set_column_title2_format(d, n, 1, static_cast<int>(0x80000002u));
    pl_set_column_cell_format(d, n, 1, static_cast<int>(0x80000001u));
    pl_set_column_extra_format(d, n, 1, static_cast<int>(0x80000777u));
    pl_set_column_width(d, n, 1, 33.5);
    // Column 2: an empty first title; column 3 the same in a title group.
    pl_set_column_type(d, n, 2, 9, 1);
    // An empty first title on type 9 comes back as that type's caption, "Material". Column 3,
    // which has flag 1, keeps its empty title.
    pl_set_column_title(d, n, 2, "");
    pl_set_column_flags(d, n, 3, 1);
    pl_set_column_type(d, n, 3, 11, 1);
    pl_set_column_title(d, n, 3, "");
    // -20 is also stored raw. It reads back as -9.
    pl_list_ptr(d, n)->columns[3].decimals = -20;

    // An empty list name is written with length 0 and reads back as a null name. List 1's name
    // length is written as 5.
    n = add_list(d, "", 1);
    pl_set_list_font_name(d, n, "DejaVu Sans");
    // Builds 257 layer characters: all '1' except a zero first character and '0' at index 7.
    std::vector<char> layers(257, '1');
    layers[0] = 0;
    layers[7] = '0';
    pl_set_list_layer_string(d, n, layers.data());
    pl_set_column_type(d, n, 1, 50, 1);
}

// ---- writing ------------------------------------------------------------------------------

TEST_F(ListFiles, WrittenSections) {
    {
        TestDocument doc;
        board(doc.d);
        const Bytes b = written(doc.d);
        // A project with only a board writes no section with any tag from 334 to 362. An offset of
        // 0 means the section is absent.
        for (int tag = 334; tag <= 362; ++tag) EXPECT_EQ(section_offset(b, tag), 0) << tag;
    }
    {
        // All texts empty (and no screen font): the text sections are there,
        // holding nothing.
        TestDocument doc;
        board(doc.d);
        add_list(doc.d, "", 2);
        const Bytes b = written(doc.d);
        ProbeReader r;
        FILE* f = fixture_open(b);
        // Reading the header fills r->slots with the offset and element count of each tag. A
        // positive offset with count 0 is a present but empty section.
        ASSERT_EQ(projfile_read_header(f, r.get()), 0);
        std::fclose(f);
        for (int tag : {kTagSlListeName, kTagSlListeText, kTagSlListeFont, kTagSlSpalteFilTtext,
                        kTagSlSpalteTitel}) {
            EXPECT_GT(r->slots[tag].offset, 0) << tag;
            EXPECT_EQ(r->slots[tag].count, 0) << tag;
        }
        // The one list's text-length section holds two entries, both 0.
        EXPECT_EQ(section_run<int32_t>(b, kTagSlListeTextlang, PROJFILE_INT32, 2),
                  (std::vector<int32_t>{0, 0}));
        // When no list has a layer string, neither layer section is written. The column widths
        // section is still written.
        EXPECT_EQ(section_offset(b, kTagSlListeLayExists), 0);
        EXPECT_EQ(section_offset(b, kTagSlListeLayer), 0);
        EXPECT_GT(section_offset(b, kTagSlSpalteBreite), 0);
    }
    {
        // Only the second of two lists has a layer string.
        TestDocument doc;
        board(doc.d);
        add_list(doc.d, "a", 1);
        add_list(doc.d, "b", 1);
        std::vector<char> layers(257, '0');
        layers[0] = 0;
        layers[256] = '1';
        pl_set_list_layer_string(doc.d, 2, layers.data());
        const Bytes b = written(doc.d);
        // The per-list existence flags are 0 and 1, and exactly one 257-character run is stored,
        // for list 2.
        EXPECT_EQ(section_run<int32_t>(b, kTagSlListeLayExists, PROJFILE_INT32, 2),
                  (std::vector<int32_t>{0, 1}));
        ProbeReader r;
        FILE* f = fixture_open(b);
        ASSERT_EQ(projfile_read_header(f, r.get()), 0);
        std::fclose(f);
        EXPECT_EQ(r->slots[kTagSlListeLayer].count, 257);
        EXPECT_EQ(section_run<char>(b, kTagSlListeLayer, PROJFILE_CHAR, 257), layers);
    }
}

// ---- round trip -----------------------------------------------------------------------------

TEST_F(ListFiles, ListsComeBackFieldByField) {
    TestDocument doc, back;
    board(doc.d);
    fill_lists(doc.d);
    // The whole project is read back, so the board must return as well: one part.
    ASSERT_EQ(read_project(written(doc.d), back.d), 0);
    EXPECT_EQ(back->parts.count, 1);

    // What the file cannot keep, made in the expected Document.
    Document* e = doc.d;
    pl_set_list_flags(e, 1, 5);
    pl_set_list_head_format(e, 1, 0x112);
    pl_set_list_font_name(e, 1, "Liberation Sans");  // the screen font
    pl_set_column_flags(e, 1, 1, 0x1000);
    pl_set_column_decimals(e, 1, 1, 12);  // clamped to 9
    // The setter turns -20 into -9, the value the reader produced.
    pl_set_column_decimals(e, 1, 3, -20);
    pl_set_column_title_format(e, 1, 1, 0x11);
    pl_set_column_title2_format(e, 1, 1, 2);
    pl_set_column_cell_format(e, 1, 1, 1);
    pl_set_column_extra_format(e, 1, 1, 0x777);
    pl_set_column_title(e, 1, 2, "Material");  // the type's caption
    expect_same_lists(*doc, *back);

    EXPECT_EQ(pl_list_ptr(*back, 1)->columns[1].decimals, 9);
    EXPECT_EQ(pl_list_ptr(*back, 1)->columns[3].decimals, -9);
    EXPECT_STREQ(pl_list_head_text(*back, 1), "ab");
    EXPECT_STREQ(pl_list_foot_text(*back, 1), "xyz");
    EXPECT_STREQ(pl_column_title(*back, 1, 3), "");
    // The empty name comes back as a null pointer, not as an empty string.
    EXPECT_EQ(pl_list_ptr(*back, 2)->name, nullptr);
    // The names were not edited above, so their lengths are still written as 5 and 0.
    EXPECT_EQ(section_run<int32_t>(written(doc.d, "q.kvo"), kTagSlListeNameLang, PROJFILE_INT32, 2),
              (std::vector<int32_t>{5, 0}));
}

// ---- reading ----------------------------------------------------------------------------------

TEST_F(ListFiles, FontNameOfThirtyTwoCharactersReadsAsNone) {
    // The stored lengths 31 and 1 become 32 and 0: the first name takes the
    // second's character as well.
    TestDocument doc, back;
    board(doc.d);
    add_list(doc.d, "a", 1);
    add_list(doc.d, "b", 1);
    pl_set_list_font_name(doc.d, 1, "ABCDEFGHIJKLMNOPQRSTUVWXYZabcde");
    pl_set_list_font_name(doc.d, 2, "X");
    Bytes b = written(doc.d);
    // Both lengths still add up to 32, so they fit the section and the read returns 0. Neither
    // list keeps a font name afterwards.
    patch_section_int(b, kTagSlListeFontLang, 0, 32);
    patch_section_int(b, kTagSlListeFontLang, 1, 0);
    EXPECT_EQ(read_lists(b, back.d), 0);
    ASSERT_EQ(pl_list_count(*back), 2);
    EXPECT_STREQ(pl_list_ptr(*back, 1)->font_name, "");
    EXPECT_STREQ(pl_list_ptr(*back, 2)->font_name, "");
    // The columns after the font sections still read correctly, so shifting the lengths did not
    // move the later sections.
    EXPECT_EQ(pl_list_column_count(*back, 2), 1);
}

// Two lists without columns: reading still fills the fields that come before the column sections,
// as list 2's pen and padding show.
TEST_F(ListFiles, ListsWithoutColumnsStopAtTheColumnSections) {
    TestDocument doc, back;
    board(doc.d);
    add_list(doc.d, "ohne", 0);
    add_list(doc.d, "leer", 0);
    pl_set_list_text_pen(doc.d, 2, 12);
    pl_set_list_cell_padding(doc.d, 2, 2.25);
    EXPECT_EQ(read_lists(written(doc.d), back.d), 0);
    ASSERT_EQ(pl_list_count(*back), 2);
    EXPECT_STREQ(pl_list_name(*back, 2), "leer");
    EXPECT_EQ(pl_list_text_pen(*back, 2), 12);
    EXPECT_EQ(pl_list_cell_padding(*back, 2), 2.25);
    EXPECT_EQ(pl_list_column_count(*back, 1), 0);
}

// Counts the file contradicts: reading stops with -1 before anything is
// sized from them, and the project is refused, naming the section.
TEST_F(ListFiles, DamagedCountsEndReadingAndRefuseTheProject) {
    // Each case patches one int32 entry (tag, index) to value. rc is read_lists' expected result,
    // and lists is how many lists it leaves behind.
    struct Case {
        const char* what;
        int tag, index, value;
        int rc, lists;
    };
    // When the list count itself is damaged, no list is made (0). When a later field is damaged,
    // both lists already exist (2) when reading stops.
    const Case cases[] = {
        {"a billion lists", kTagSlAnzahlInt, 0, 1000000000, -1, 0},
        {"a negative count of lists", kTagSlAnzahlInt, 0, -5, -1, 0},
        {"no lists, but their sections", kTagSlAnzahlInt, 0, 0, -1, 0},
        {"name beyond its section", kTagSlListeNameLang, 0, 400, -1, 2},
        {"negative name length", kTagSlListeNameLang, 1, -1, -1, 2},
        {"foot text beyond its section", kTagSlListeTextlang, 2, 1 << 30, -1, 2},
        {"columns beyond their section", kTagSlListeSpaltenzahl, 0, 1000, -1, 2},
        {"negative column count", kTagSlListeSpaltenzahl, 1, -2, -1, 2},
    };
    TestDocument doc;
    board(doc.d);
    add_list(doc.d, "erste", 2);
    add_list(doc.d, "zweite", 1);
    pl_set_list_head_text(doc.d, 1, "Kopf");
    const Bytes good = written(doc.d);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Bytes b = good;
        patch_section_int(b, c.tag, c.index, c.value);
        TestDocument back;
        EXPECT_EQ(read_lists(b, back.d), c.rc);
        EXPECT_EQ(pl_list_count(*back), c.lists);
        if (c.lists > 0) {
            // Reading stops before list 1's columns are read, so every case with lists leaves that
            // list with 0 columns.
            EXPECT_EQ(pl_list_column_count(*back, 1), 0);
        }
        TestDocument project;
        ProbeReader r;
        FILE* f = fixture_open(b);
        // The full project read must refuse the same bytes. The damage it records names a tag
        // between the first and last list sections.
        EXPECT_EQ(projfile_read_object_file(f, project.d, 0, nullptr, r.get()), -1);
        std::fclose(f);
        EXPECT_TRUE(projfile_failure_is_damage(r->damage.what));
        EXPECT_GE(r->damage.tag, kTagSlAnzahlInt);
        EXPECT_LE(r->damage.tag, kTagSlSpalteBreite);
    }
    {
        // A container holding nothing but a billion lists and three ids.
        const Bytes b = ContainerBuilder()
                            .standard_header()
                            .section<int32_t>("SL_ANZAHL_INT", PROJFILE_INT32, {1000000000})
                            .section<int32_t>("SL_LISTE_PID", PROJFILE_INT32, {1, 2, 3})
                            .bytes();
        TestDocument back;
        // Three ids cannot belong to a billion lists. The count is refused with -1 and no list is
        // added.
        EXPECT_EQ(read_lists(b, back.d), -1);
        EXPECT_EQ(pl_list_count(*back), 0);
    }
    {
        // A file without parts lists answers 0 and adds nothing.
        TestDocument plain, back;
        board(plain.d);
        // A project without lists has none of the list sections. Reading them returns 0 and adds
        // nothing.
        EXPECT_EQ(read_lists(written(plain.d, "plain.kvo"), back.d), 0);
        EXPECT_EQ(pl_list_count(*back), 0);
    }
}

// ---- a save that fails inside the lists ---------------------------------------------------------

// A stream over a file whose writes into [from, to) fail.
struct FailingRange {
    FILE* file;
    int64_t from, to;
};

ssize_t range_write(void* cookie, const char* buf, size_t size) {
    auto* s = static_cast<FailingRange*>(cookie);
    // The position comes from the underlying file. The stream is unbuffered (see
    // failing_in_range), so each write arrives at the place it lands.
    const int64_t at = ftello(s->file);
    // Any overlap with [from, to) fails. With from = 100 and to = 120, a 10-byte write at 95
    // covers 95..104 and returns -1, while a write at 120 passes.
    if (at < s->to && at + static_cast<int64_t>(size) > s->from) return -1;
    return static_cast<ssize_t>(std::fwrite(buf, 1, size, s->file));
}
int range_seek(void* cookie, off64_t* offset, int whence) {
    auto* s = static_cast<FailingRange*>(cookie);
    // Seeks pass through, and the new position is reported back in *offset, as fopencookie's seek
    // function must do.
    if (fseeko(s->file, *offset, whence) != 0) return -1;
    *offset = ftello(s->file);
    return 0;
}
int range_close(void* cookie) {
    auto* s = static_cast<FailingRange*>(cookie);
    const int rc = std::fclose(s->file);
    delete s;
    return rc;
}

// Globals, because the wrap receives only a FILE*. They must be set before the wrap is installed.
int64_t g_fail_from = 0, g_fail_to = 0;

FILE* failing_in_range(FILE* file) {
    // The read function is null, so the wrapped stream can only be written.
    cookie_io_functions_t io{nullptr, range_write, range_seek, range_close};
    FILE* f = fopencookie(new FailingRange{file, g_fail_from, g_fail_to}, "wb", io);
    // Without buffering, range_write sees each write at its own position, instead of a flushed
    // block that could straddle the range.
    if (f) setvbuf(f, nullptr, _IONBF, 0);
    return f;
}

TEST_F(ListFiles, SaveFailingInsideTheListTextsKeepsTheOldFile) {
    TestDocument doc;
    board(doc.d);
    fill_lists(doc.d);
    const Bytes b = written(doc.d, "layout.kvo");
    // The text units of the head and foot texts, behind the section's name.
    g_fail_from = section_offset(b, kTagSlListeText) + PROJFILE_NAME_FIELD;
    // The next section's offset ends the range, so only the text units fail. The test relies on
    // the same Document giving the same offsets at kitchen.kvo as at layout.kvo.
    g_fail_to = section_offset(b, kTagSlListeTextflags);
    ASSERT_GT(g_fail_to, g_fail_from);

    const std::string target = path("kitchen.kvo");
    const Bytes old = {'o', 'l', 'd', ' ', 'k', 'v', 'o'};
    // The failed save must leave these seven bytes exactly as they were.
    put_file(target, old);
    // The wrap is installed only around this one save and removed before the old bytes are
    // checked. TearDown removes it too.
    projfile_set_write_stream_wrap(failing_in_range);
    EXPECT_NE(projfile_write_project_body(doc.d, target.c_str()), 0);
    projfile_set_write_stream_wrap(nullptr);
    EXPECT_EQ(file_bytes(target), old);
}

// ---- the load
// ------------------------------------------------------------------------------------

TEST_F(ListFiles, OpeningProjectsBringsAndReplacesTheirLists) {
    TestDocument first, second;
    board(first.d);
    fill_lists(first.d);
    board(second.d);
    add_list(second.d, "andere", 2);
    pl_set_list_id(second.d, 1, 3);
    const std::string a = path("a.kvo"), b = path("b.kvo");
    ASSERT_EQ(projfile_write_project_body(first.d, a.c_str()), 0);
    ASSERT_EQ(projfile_write_project_body(second.d, b.c_str()), 0);

    StartedDocument doc;
    // The default list of an empty project gives way to the project's lists.
    pl_create_default_list(doc.d);
    // After loading, the counters equal the ids set in fill_lists: list id 40 and column id 71.
    ASSERT_EQ(projfile_load_project(doc.d, a.c_str(), 1), 0);
    ASSERT_EQ(pl_list_count(*doc), 2);
    EXPECT_STREQ(pl_list_name(*doc, 1), "Küche");
    EXPECT_EQ(pl_list_id(*doc, 1), 40);
    EXPECT_EQ(pl_list_column_count(*doc, 1), 3);
    EXPECT_EQ(doc->parts_list_id_counter, 40);
    EXPECT_EQ(doc->parts_list_column_id_counter, 71);
    // A list added now takes the next free id.
    EXPECT_EQ(pl_list_id(*doc, pl_add_list(doc.d)), 41);

    // Loading b replaces a's lists rather than appending to them. The counters come from b: 3 is
    // the id set above.
    ASSERT_EQ(projfile_load_project(doc.d, b.c_str(), 1), 0);
    ASSERT_EQ(pl_list_count(*doc), 1);
    EXPECT_STREQ(pl_list_name(*doc, 1), "andere");
    EXPECT_EQ(doc->parts_list_id_counter, 3);
    EXPECT_EQ(doc->parts_list_column_id_counter, 2);
}

// ---- the list file and the default list
// ------------------------------------------------------------

class DefaultLists : public ListFiles {
protected:
    // Points HOME22 at a fresh directory, where the tests expect the list file. paths_cleanup is
    // called after each change to the variable.
    void SetUp() override {
        ListFiles::SetUp();
        home_ = kv_test_fresh_dir("list_home");
        setenv("HOME22", home_.c_str(), 1);
        paths_cleanup();
    }
    void TearDown() override {
        unsetenv("HOME22");
        paths_cleanup();
        ListFiles::TearDown();
    }
    // The path the tests write the user's list file to and expect pl_default_list_file_path to
    // report.
    std::string list_file() const { return home_ + "/kavro_plist.kavro-list"; }
    std::string home_;
};

TEST_F(DefaultLists, WithoutListFileTheDocumentGetsListOne) {
    char p[260];
    // Returns 2 here and fills p with the list file's path under the home set in SetUp.
    EXPECT_EQ(pl_default_list_file_path(p, sizeof p), 2);
    EXPECT_EQ(std::string(p), list_file());

    StartedDocument doc;
    doc_set_screen_font_name(doc.d, "Liberation Sans");
    // With no list file, one default list is made, taking its font from the screen font set just
    // above.
    EXPECT_EQ(pl_load_default_lists(doc.d), 0);
    ASSERT_EQ(pl_list_count(*doc), 1);
    EXPECT_STREQ(pl_list_name(*doc, 1), "List 1");
    EXPECT_EQ(pl_list_flags(*doc, 1, -1), 1);
    EXPECT_EQ(pl_list_frame_pen(*doc, 1), 7);
    EXPECT_EQ(pl_list_totals_line_pen(*doc, 1), 8);
    EXPECT_EQ(pl_list_text_pen(*doc, 1), 9);
    EXPECT_EQ(pl_list_row_line_pen(*doc, 1), 10);
    EXPECT_STREQ(pl_list_ptr(*doc, 1)->font_name, "Liberation Sans");
    EXPECT_EQ(pl_list_font_height(*doc, 1), 3.0);
    EXPECT_EQ(pl_list_cell_padding(*doc, 1), 1.5);

    struct Column {
        int type, sort;
        const char* caption;
        double width;
        int right;
    };
    // The nine expected columns, in order. right is compared with pl_column_cell_format called
    // with 3 as its last argument.
    const Column columns[] = {
        {1, 2, "Count", 15.0, 2},
        {49, 1, "Name", 40.0, 0},
        {45, 3, "Construction type", 40.0, 0},
        {46, 4, "Position", 40.0, 0},
        {4005, 5, "Length", 25.0, 2},
        {5005, 6, "Width", 25.0, 2},
        {6005, 7, "Thickness", 25.0, 2},
        {9, 8, "Material", 40.0, 0},
        {11, 9, "Per pc.", 25.0, 2},
    };
    ASSERT_EQ(pl_list_column_count(*doc, 1), 9);
    for (int c = 1; c <= 9; ++c) {
        const Column& e = columns[c - 1];
        SCOPED_TRACE(e.type);
        EXPECT_EQ(pl_column_type(*doc, 1, c), e.type);
        EXPECT_EQ(pl_column_sort_order(*doc, 1, c), e.sort);
        EXPECT_STREQ(pl_column_title(*doc, 1, c), e.caption);
        EXPECT_EQ(pl_column_width(*doc, 1, c), e.width);
        EXPECT_EQ(pl_column_cell_format(*doc, 1, c, 3), e.right);
    }

    // Lists exist: nothing more is read or made. A further default list is
    // named by its number.
    EXPECT_EQ(pl_load_default_lists(doc.d), 0);
    EXPECT_EQ(pl_list_count(*doc), 1);
    EXPECT_EQ(pl_create_default_list(doc.d), 2);
    EXPECT_STREQ(pl_list_name(*doc, 2), "List 2");
}

TEST_F(DefaultLists, ListFileGivesItsListsOrNone) {
    TestDocument source;
    board(source.d);
    add_list(source.d, "Zuschnitt", 2);
    add_list(source.d, "Beschläge", 3);
    pl_set_list_id(source.d, 1, 12);
    pl_set_list_id(source.d, 2, 15);
    // A full project with a board is written as the list file.
    ASSERT_EQ(projfile_write_project_body(source.d, list_file().c_str()), 0);
    {
        StartedDocument doc;
        EXPECT_EQ(pl_load_default_lists(doc.d), 0);
        ASSERT_EQ(pl_list_count(*doc), 2);
        EXPECT_STREQ(pl_list_name(*doc, 2), "Beschläge");
        EXPECT_EQ(pl_list_column_count(*doc, 2), 3);
        // 15 is the larger of the two list ids set above. 5 is the total of the lists' columns, 2
        // + 3.
        EXPECT_EQ(doc->parts_list_id_counter, 15);
        EXPECT_EQ(doc->parts_list_column_id_counter, 5);
        EXPECT_EQ(doc->points.count, 0);  // only the lists are taken
        // Once lists exist the file is not read again.
        EXPECT_EQ(pl_load_default_lists(doc.d), 0);
        EXPECT_EQ(pl_list_count(*doc), 2);
    }
    {
        // A project without lists: the Document stays without.
        TestDocument plain;
        board(plain.d);
        // The list file is overwritten with a project that has no lists. Loading then makes no
        // default list either.
        ASSERT_EQ(projfile_write_project_body(plain.d, list_file().c_str()), 0);
        StartedDocument doc;
        EXPECT_EQ(pl_load_default_lists(doc.d), 0);
        EXPECT_EQ(pl_list_count(*doc), 0);
    }
    {
        // A file that is no project: the default list.
        put_file(list_file(), {'n', 'o', ' ', 'p', 'r', 'o', 'j', 'e', 'c', 't'});
        StartedDocument doc;
        // A file that is not a project gives -1 and adds nothing. pl_load_default_lists still
        // returns 0 and falls back to "List 1".
        EXPECT_EQ(pl_read_list_file(doc.d, list_file().c_str()), -1);
        EXPECT_EQ(pl_list_count(*doc), 0);
        EXPECT_EQ(pl_load_default_lists(doc.d), 0);
        ASSERT_EQ(pl_list_count(*doc), 1);
        EXPECT_STREQ(pl_list_name(*doc, 1), "List 1");
    }
    StartedDocument doc;
    // A path with no file gives -1.
    EXPECT_EQ(pl_read_list_file(doc.d, path("missing.kavro-list").c_str()), -1);
}

// ---- services
// -------------------------------------------------------------------------------------

TEST(ListServices, CommandDataAndCurrentListWithoutFrame) {
    // An arbitrary pointer value, only compared in this test.
    auto* window = reinterpret_cast<QWidget*>(0x1234);
    // The arguments 3, 5, 7 land as list 3, column 5, row 7. The column comes before the row.
    CommandArgs* args = pl_new_list_command_data(window, 3, 5, 7);
    ASSERT_NE(args, nullptr);
    // The caller holds the single reference, which is released below.
    EXPECT_EQ(args->refs, 1);
    ASSERT_EQ(args->length, sizeof(PLCommandData));
    const auto* data = static_cast<const PLCommandData*>(ui2_shared_blob_data(args));
    EXPECT_EQ(data->window, window);
    EXPECT_EQ(data->list, 3);
    EXPECT_EQ(data->row, 7);
    EXPECT_EQ(data->column, 5);
    ui2_release_shared_blob(args);

    TestDocument doc;
    add_list(doc.d, "a", 0);
    // id is preset to 99, so the check shows the failing call writes 0 into it.
    int id = 99;
    EXPECT_EQ(pl_current_list_index(doc.d, &id), -1);
    EXPECT_EQ(id, 0);
}

}  // namespace KV_FILE_ID
