// Section container: reading files from the byte-level fixture builder
// (byte orders, entry layouts, name-field lengths, damaged files) and the
// writer primitives' byte layout and directory rules.
#include "projectfile/section_container.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "container_builder.h"
#include "foundation/return_codes.h"
#include "projectfile/section_catalogue.h"

namespace KV_FILE_ID {
using namespace kvtest;

using Bytes = std::vector<unsigned char>;

// Deleter for File: closes the stream when its owner goes away, and skips a null pointer.
struct FileCloser {
    void operator()(FILE* f) const {
        if (f) std::fclose(f);
    }
};
using File = std::unique_ptr<FILE, FileCloser>;

// A reader opened on fixture bytes; keeps the bytes alive with the stream.
struct Opened {
    // bytes is declared before file, so members are destroyed in reverse order and the stream is
    // closed before the buffer under it is freed.
    Bytes bytes;
    File file;
    std::unique_ptr<ProjfileReader> reader = std::make_unique<ProjfileReader>();
    // The result of projfile_open_container, or -1000 when the header text could not be read, so
    // the two failures can be told apart.
    int rc = 0;
    ProjfileReader* r() { return reader.get(); }
    FILE* f() { return file.get(); }
};

// The bytes are moved into Opened before the stream is opened on them, so the stream reads the
// stored copy. scanning = 1 selects the scanning directory reader and 0 the fixed one. Opened is
// returned even on failure, so tests can inspect rc and the reader's last error.
std::unique_ptr<Opened> open_bytes(Bytes bytes, int scanning = 1) {
    auto o = std::make_unique<Opened>();
    o->bytes = std::move(bytes);
    o->file.reset(fixture_open(o->bytes));
    projfile_reader_init(o->r());
    char magic[11] = {};
    // A negative result means no terminated magic was found; the container is then never opened.
    if (projfile_read_header_text(o->f(), magic, 10, o->r()) < 0) {
        o->rc = -1000;
        return o;
    }
    o->rc = projfile_open_container(o->f(), magic, o->r(), scanning);
    return o;
}

// Catalogue tags, the indices into reader slots and the tag arguments of the read calls.
constexpr int kPunkte = 9;    // doubles
constexpr int kMakros = 10;   // int32
constexpr int kInfo4 = 58;    // int16
constexpr int kLayname = 60;  // characters
constexpr int kTextUnicode = 149;

// ---------------------------------------------------------------------------
// Catalogue lookups
// ---------------------------------------------------------------------------

TEST(SectionCatalogueLookup, MagicChoosesTable) {
    // names is the row count of the table chosen for the magic, or -1 when no table matches;
    // "KAVRO_OX" differs from the project magic only in its last character.
    struct Case {
        const char* magic;
        int names;
    } cases[] = {{"KAVRO_OB", 371}, {"KVMAT001", 14}, {"KAVRO_OX", -1}, {"", -1}};
    for (const auto& c : cases) {
        ProjfileReader r;
        projfile_reader_init(&r);
        EXPECT_EQ(projfile_section_table_for_magic(c.magic, &r), c.names) << c.magic;
    }
}

TEST(SectionCatalogueLookup, NamesAndAliases) {
    ProjfileReader r;
    projfile_reader_init(&r);
    ASSERT_EQ(projfile_section_table_for_magic("KAVRO_OB", &r), 371);
    // expected is the row at which the search starts; tag is the result, 0 when the name is not
    // accepted.
    struct Case {
        const char* id;
        const char* name;
        int expected;
        int tag;
    } cases[] = {
        {"in order", "KANTEN1", 6, 6},
        {"found behind the expected row", "DATATYPES", 200, 1},
        {"old alias of PART_ATTRI2, anywhere", "PART_ATTR2I2", 5, 78},
        {"old alias of PART_ATTRI2, in place", "PART_ATTR2I2", 78, 78},
        {"old plotter-pen name right after tag 185", "STIFTZAHL_OBJEKT", 186, 186},
        {"old plotter-pen name elsewhere", "STIFTZAHL_OBJEKT", 187, 0},
        {"old plotter-pen name at the start", "STIFTZAHL_OBJEKT", 1, 0},
        {"name with its TAB", "FOOP_DATEN_INT\t", 123, 123},
        {"name without its TAB", "FOOP_DATEN_INT", 123, 0},
        {"case matters", "datatypes", 1, 0},
        {"last row", "NGO_OWGN_PG_PIDS", 0, 371},
    };
    // The cases show the rules: the search wraps past the start row (DATATYPES from 200),
    // PART_ATTR2I2 maps to 78 from any start row, STIFTZAHL_OBJEKT is accepted only at row 186,
    // and names match exactly, with case and TAB.
    for (const auto& c : cases)
        EXPECT_EQ(projfile_find_section_index(c.name, c.expected, 371, &r), c.tag) << c.id;
}

TEST(SectionCatalogueLookup, UnknownNameKeepsTheScanGoing) {
    // A misspelt name between two known ones: skipped, and the search for the
    // next one starts after the last found tag.
    auto o = open_bytes(ContainerBuilder()
                            .standard_header()
                            .section<int32_t>("FOOP_DATEN_INT", 4, {7})
                            .section<int32_t>("NO_SUCH_SECTION", 4, {8})
                            .section<int32_t>("FOOP_DATEN_DOUB", 7, {})
                            .section<double>("PUNKTE", 7, {1.5, 2.5, 3.5})
                            .bytes());
    ASSERT_EQ(o->rc, 0);
    // "FOOP_DATEN_INT" lacks the TAB of tag 123's name, so tag 123 gets no entry.
    EXPECT_EQ(o->r()->slots[123].type, 0);
    // The unknown name in between did not stop the scan; FOOP_DATEN_DOUB still lands in tag 124
    // with type 7.
    EXPECT_EQ(o->r()->slots[124].type, 7);
    double p[4] = {};
    // first and last are indices into the buffer, and values are taken from the section's start:
    // indices 1 to 3 receive the three values, so p[0] stays 0.
    ASSERT_EQ(projfile_read_section(o->f(), p, 1, 3, PROJFILE_DOUBLE, kPunkte, o->r()), 0);
    EXPECT_EQ(p[1], 1.5);
    EXPECT_EQ(p[3], 3.5);
}

// ---------------------------------------------------------------------------
// Files from the fixture builder
// ---------------------------------------------------------------------------

TEST(SectionContainerRead, LittleAndBigEndianGiveTheSameValues) {
    // The same sections in both byte orders must give the same values; only the reader's swap flag
    // differs.
    for (const char* bom : {"II", "MM"}) {
        auto o = open_bytes(ContainerBuilder()
                                .byte_order(bom)
                                .standard_header()
                                .section<double>("PUNKTE", 7, {1.25, -2.5, 1e300})
                                .section<int32_t>("MAKROS", 4, {1, -2, 0x01020304})
                                .section<int16_t>("INFO4", 3, {7, -8})
                                .section<char16_t>("TEXT_UNICODE", 8, {u'A', 0x20AC})
                                .bytes());
        ASSERT_EQ(o->rc, 0) << bom;
        // swap is 0 for a little-endian ("II") file and 1 for a big-endian ("MM") one.
        EXPECT_EQ(o->r()->swap, bom[0] == 'I' ? 0 : 1);
        // 20 is the name-field length the builder uses by default.
        EXPECT_EQ(o->r()->name_len, 20);
        double d[3];
        int32_t i[3];
        int16_t s[2];
        char16_t w[2];
        // Each read takes the whole section, indices 0 to count - 1, into buffers of exactly that
        // size.
        ASSERT_EQ(projfile_read_section(o->f(), d, 0, 2, PROJFILE_DOUBLE, kPunkte, o->r()), 0);
        ASSERT_EQ(projfile_read_section(o->f(), i, 0, 2, PROJFILE_INT32, kMakros, o->r()), 0);
        ASSERT_EQ(projfile_read_section(o->f(), s, 0, 1, PROJFILE_INT16, kInfo4, o->r()), 0);
        ASSERT_EQ(projfile_read_section(o->f(), w, 0, 1, PROJFILE_WCHAR, kTextUnicode, o->r()), 0);
        EXPECT_EQ(d[0], 1.25);
        EXPECT_EQ(d[2], 1e300);
        EXPECT_EQ(i[1], -2);
        EXPECT_EQ(i[2], 0x01020304);
        EXPECT_EQ(s[1], -8);
        EXPECT_EQ(w[1], 0x20AC);
        // The count comes from the directory entry, which is swapped like the data.
        EXPECT_EQ(projfile_section_count(kMakros, o->r()), 3);
    }
}

// A byte-order field other than "II" or "MM" is no byte order: "IM" is not
// taken for "II", nor "MI" or "XX" for "MM".
TEST(SectionContainerRead, UnknownByteOrderIsRefused) {
    // The field is matched exactly; mixed and lowercase spellings are all refused.
    for (const char* bom : {"IM", "MI", "XX", "ii", "mm"}) {
        auto o = open_bytes(ContainerBuilder()
                                .byte_order(bom)
                                .standard_header()
                                .section<int32_t>("MAKROS", 4, {1, -2, 3})
                                .bytes());
        EXPECT_EQ(o->rc, -1) << bom;
        EXPECT_EQ(projfile_last_error(o->r()).what, ProjfileFailure::corrupt_directory) << bom;
        // Offset 9 is the byte after the eight-character magic and its NUL, where the byte-order
        // field starts.
        EXPECT_EQ(projfile_last_error(o->r()).offset, 9) << bom;
    }
}

// Large element reads go to the file's descriptor past the stream's
// buffer: in either byte order they give the same values as small ones, and
// the reads after them, large or small, of the same section or the next,
// continue where they ended. Needs a stream on a real file.
TEST(SectionContainerRead, LargeReadsContinueWhereTheyEnded) {
    // 40000 × 4 bytes = 160000 bytes of int32 data.
    constexpr int kN = 40000;  // 160 kB of MAKROS
    std::vector<int32_t> values(kN);
    for (int k = 0; k < kN; ++k) values[k] = 7 * k - 3 + (k << 20);
    for (const char* bom : {"II", "MM"}) {
        const Bytes bytes = ContainerBuilder()
                                .byte_order(bom)
                                .standard_header()
                                .section<int32_t>("MAKROS", 4, values)
                                .section<double>("PUNKTE", 7, {1.25, -2.5, 1e300})
                                .bytes();
        // Builds Opened by hand on a std::tmpfile instead of fixture_open, so the stream has a
        // real file descriptor.
        auto o = std::make_unique<Opened>();
        o->file.reset(std::tmpfile());
        ASSERT_TRUE(o->f());
        ASSERT_EQ(std::fwrite(bytes.data(), 1, bytes.size(), o->f()), bytes.size());
        std::rewind(o->f());
        projfile_reader_init(o->r());
        char magic[11] = {};
        ASSERT_GE(projfile_read_header_text(o->f(), magic, 10, o->r()), 0);
        // Scanning reader; it must open both byte orders.
        ASSERT_EQ(projfile_open_container(o->f(), magic, o->r(), 1), 0) << bom;

        // Zero-filled, so any element a read skips would show up as 0 in the comparison.
        std::vector<int32_t> got(kN, 0);
        // 64 kB, a few elements, the rest: large, small, large.
        ASSERT_EQ(
            projfile_read_section(o->f(), got.data(), 0, 16383, PROJFILE_INT32, kMakros, o->r()),
            0);
        // read_elements continues where the previous read stopped; 16384 to 16389 are both buffer
        // indices and the next six values of the section.
        ASSERT_EQ(projfile_read_elements(o->f(), got.data(), 16384, 16389, PROJFILE_INT32, kMakros,
                                         o->r()),
                  0);
        // The remaining 39999 - 16390 + 1 = 23610 values complete the section.
        ASSERT_EQ(projfile_read_elements(o->f(), got.data(), 16390, kN - 1, PROJFILE_INT32, kMakros,
                                         o->r()),
                  0);
        EXPECT_EQ(got, values) << bom;
        // The whole section is read; one element more is not there.
        int32_t more = 0;
        // After all 40000 values, even one more element of the same section is refused.
        EXPECT_NE(projfile_read_elements(o->f(), &more, 0, 0, PROJFILE_INT32, kMakros, o->r()), 0);
        // The next section, found by its name, after a large read.
        double d[3] = {};
        // read_section seeks by the tag, so it finds PUNKTE wherever the previous read left the
        // stream.
        ASSERT_EQ(projfile_read_section(o->f(), d, 0, 2, PROJFILE_DOUBLE, kPunkte, o->r()), 0);
        EXPECT_EQ(d[0], 1.25);
        EXPECT_EQ(d[2], 1e300);
        // Read again from the start after the small section: large again.
        std::fill(got.begin(), got.end(), 0);
        // read_section always starts at the section's first element, so the whole section can be
        // read a second time.
        ASSERT_EQ(
            projfile_read_section(o->f(), got.data(), 0, kN - 1, PROJFILE_INT32, kMakros, o->r()),
            0);
        EXPECT_EQ(got, values) << bom;
    }
}

// Small reads come from a window of the file: pieces that cross its edge,
// a text longer than it, and a second file read through the same reader
// after the first (whose stream may take the first one's place) all give
// the bytes of the file being read.
TEST(SectionContainerRead, SmallReadsAcrossTheWindowAndFilesInTurn) {
    // 5000 × 4 = 20000 bytes, read in 715 pieces: k runs 0, 7, …, 4998, and the last piece takes
    // only 4998 and 4999.
    constexpr int kN = 5000;  // 20 kB of MAKROS, read seven values at a time
    // 20000 characters cycling through a to z, so a byte from the wrong place shows up as a wrong
    // letter.
    std::string text(20000, ' ');
    for (size_t k = 0; k < text.size(); ++k) text[k] = static_cast<char>('a' + k % 26);
    const auto reader = std::make_unique<ProjfileReader>();
    ProjfileReader* r = reader.get();
    for (int32_t file = 0; file < 2; ++file) {
        SCOPED_TRACE(file);
        std::vector<int32_t> values(kN);
        // Values differ between the two files by 1000 × file, so data left over from the first
        // file would not match.
        for (int k = 0; k < kN; ++k) values[k] = 11 * k + 1000 * file;
        const Bytes bytes =
            ContainerBuilder()
                .standard_header()
                .section<int32_t>("MAKROS", 4, values)
                .section<char>("LAYNAME", 1, std::vector<char>(text.begin(), text.end()))
                .bytes();
        // The first file is closed before the second is made.
        const File held(std::tmpfile());
        FILE* f = held.get();
        ASSERT_TRUE(f);
        ASSERT_EQ(std::fwrite(bytes.data(), 1, bytes.size(), f), bytes.size());
        std::rewind(f);
        if (file == 0) projfile_reader_init(r);
        char magic[11] = {};
        ASSERT_GE(projfile_read_header_text(f, magic, 10, r), 0);
        ASSERT_EQ(projfile_open_container(f, magic, r, 1), 0);
        std::vector<int32_t> got(kN, -1);
        // seek_section positions at the first element; the read_elements calls then take
        // consecutive pieces.
        ASSERT_EQ(projfile_seek_section(f, kMakros, r), 0);
        // std::min caps the last piece at index 4999, so no read asks beyond the section.
        for (int k = 0; k < kN; k += 7)
            ASSERT_EQ(projfile_read_elements(f, got.data(), k, std::min(k + 6, kN - 1),
                                             PROJFILE_INT32, kMakros, r),
                      0)
                << k;
        EXPECT_EQ(got, values);
        std::string rows(text.size(), '\0');
        ASSERT_EQ(projfile_seek_section(f, kLayname, r), 0);
        // 4 × 5000 = 20000 characters, the whole text, in a single call.
        ASSERT_EQ(projfile_read_text_rows(f, rows.data(), 4, 5000, PROJFILE_CHAR, kLayname, r), 0);
        EXPECT_EQ(rows, text);
        // Back to a value read before, then past the end of the text.
        int32_t one = 0;
        // seek_element positions at element 4999; the read then stores that one element at buffer
        // index 0.
        ASSERT_EQ(projfile_seek_element(f, kMakros, PROJFILE_INT32, 4999, r), 0);
        ASSERT_EQ(projfile_read_elements(f, &one, 0, 0, PROJFILE_INT32, kMakros, r), 0);
        EXPECT_EQ(one, values[4999]);
        char past = 0;
        ASSERT_EQ(projfile_seek_section(f, kLayname, r), 0);
        // After all 20000 characters, asking for one more character gives PROJFILE_SHORT_TEXT
        // rather than a generic failure.
        ASSERT_EQ(projfile_read_text_rows(f, rows.data(), 1, 20000, PROJFILE_CHAR, kLayname, r), 0);
        EXPECT_EQ(projfile_read_text_rows(f, &past, 1, 1, PROJFILE_CHAR, kLayname, r),
                  PROJFILE_SHORT_TEXT);
    }
}

TEST(SectionContainerRead, FixedReaderSwapsNothing) {
    // A big-endian file read with the fixed directory reader: its directory
    // fields are taken as they stand (little endian), so the counts come out
    // byte-reversed, while the scanning reader swaps them.
    ContainerBuilder b;
    // A material-library magic, big-endian, with only the standard header.
    b.magic("KVMAT001").byte_order("MM").standard_header("MAT");
    auto scanned = open_bytes(b.bytes(), 1);
    ASSERT_EQ(scanned->rc, 0);
    // Tag 2's count of 20 is read correctly because the scanning reader swaps directory fields.
    EXPECT_EQ(projfile_section_count(2, scanned->r()), 20);
    auto fixed = open_bytes(b.bytes(), 0);
    // 20 is stored big-endian as 00 00 00 14; read as little-endian it becomes 0x14000000, that is
    // 20 << 24.
    EXPECT_EQ(projfile_section_count(2, fixed->r()), 20 << 24);
}

TEST(SectionContainerRead, X64EntriesMixedWith32BitEntries) {
    // X64 entries may stand before, between and after 32-bit entries; the sized one declares 13
    // bytes beyond the 20 + 26 that are read, and the reader skips them.
    auto o = open_bytes(ContainerBuilder()
                            .standard_header()
                            .x64()
                            .section<double>("PUNKTE", 7, {4.0, 5.0})
                            .x64(20 + 26 + 13)  // 13 surplus bytes to skip
                            .section<int32_t>("MAKROS", 4, {11, 12, 13})
                            .section<int16_t>("INFO4", 3, {3})
                            .x64()
                            .bytes());
    ASSERT_EQ(o->rc, 0);
    // The PUNKTE entry after an X64 entry still gets its count of 2.
    EXPECT_EQ(o->r()->slots[kPunkte].count, 2);
    double d[2];
    int32_t i[3];
    int16_t s[1];
    ASSERT_EQ(projfile_read_section(o->f(), d, 0, 1, PROJFILE_DOUBLE, kPunkte, o->r()), 0);
    ASSERT_EQ(projfile_read_section(o->f(), i, 0, 2, PROJFILE_INT32, kMakros, o->r()), 0);
    ASSERT_EQ(projfile_read_section(o->f(), s, 0, 0, PROJFILE_INT16, kInfo4, o->r()), 0);
    EXPECT_EQ(d[1], 5.0);
    EXPECT_EQ(i[2], 13);
    EXPECT_EQ(s[0], 3);
}

TEST(SectionContainerRead, BigEndianX64Entries) {
    // The X64 entry after a big-endian MAKROS entry declares 2 surplus bytes, which are skipped.
    auto o = open_bytes(ContainerBuilder()
                            .byte_order("MM")
                            .standard_header()
                            .section<int32_t>("MAKROS", 4, {-5, 6})
                            .x64(20 + 26 + 2)
                            .bytes());
    ASSERT_EQ(o->rc, 0);
    int32_t i[2];
    ASSERT_EQ(projfile_read_section(o->f(), i, 0, 1, PROJFILE_INT32, kMakros, o->r()), 0);
    EXPECT_EQ(i[0], -5);
    EXPECT_EQ(i[1], 6);
}

TEST(SectionContainerRead, NameFieldLengths) {
    // 24: names compared on their first 20 characters, the rest skipped;
    // 12: names cut to 12 characters, so longer names are not found.
    for (int n : {24, 12, 20}) {
        auto o = open_bytes(ContainerBuilder()
                                .name_len(n)
                                .standard_header()
                                .section<int32_t>("MAKROS", 4, {21, 22})
                                .section<double>("PART_MULTIPLIER", 7, {2.0})
                                .bytes());
        ASSERT_EQ(o->rc, 0) << n;
        // The reader takes its name-field length from the file.
        EXPECT_EQ(o->r()->name_len, n);
        int32_t i[2];
        ASSERT_EQ(projfile_read_section(o->f(), i, 0, 1, PROJFILE_INT32, kMakros, o->r()), 0) << n;
        EXPECT_EQ(i[1], 22);
        double d = 0;
        // Tag 303 is PART_MULTIPLIER, 15 characters: it fits in fields of 20 and 24, but with 12
        // it is cut to "PART_MULTIPL" and no longer matches.
        EXPECT_EQ(projfile_read_section(o->f(), &d, 0, 0, PROJFILE_DOUBLE, 303, o->r()),
                  n >= 15 ? 0 : -1)
            << n;
    }
}

TEST(SectionContainerRead, DatatypesCheck) {
    // values are the 16-bit values in the DATATYPES block. Any prefix of the expected eight, even
    // an empty one, is accepted; any value that differs refuses the file.
    struct Case {
        const char* id;
        std::vector<int16_t> values;
        int rc;
    } cases[] = {
        {"all eight", {1, 1, 2, 4, 4, 4, 8, 2}, 0},
        {"fewer values that match", {1, 1, 2}, 0},
        {"none", {}, 0},
        {"last differs", {1, 1, 2, 4, 4, 4, 8, 4}, -1},
        {"first differs", {2}, -1},
    };
    for (const auto& c : cases) {
        // The file holds only a DATATYPES section, with no standard header.
        auto o = open_bytes(ContainerBuilder().section<int16_t>("DATATYPES", 3, c.values).bytes());
        EXPECT_EQ(o->rc, c.rc) << c.id;
        if (c.rc != 0) {
            EXPECT_EQ(projfile_last_error(o->r()).what, ProjfileFailure::bad_datatypes) << c.id;
        }
    }
}

TEST(SectionContainerRead, DirectoryScanEndsAtTheFirstDataBlock) {
    // A declared but unwritten section (offset 0) does not end the directory;
    // the entry after it is still read.
    auto o = open_bytes(ContainerBuilder()
                            .standard_header()
                            .declared("OTHERINFO", 1, 0)
                            .section<int32_t>("MAKROS", 4, {5})
                            .trailer({'P', 'U', 'N', 'K', 'T', 'E'})
                            .bytes());
    ASSERT_EQ(o->rc, 0);
    // Slot 3 is OTHERINFO; its entry is recorded with type 1 and offset 0.
    EXPECT_EQ(o->r()->slots[3].type, 1);
    EXPECT_EQ(o->r()->slots[3].offset, 0);
    EXPECT_EQ(o->r()->slots[kMakros].type, 4);
    // The name in the trailer created no slot, which shows the scan stopped at the first data
    // block.
    EXPECT_EQ(o->r()->slots[kPunkte].type, 0);
}

TEST(SectionContainerRead, SecondColumnContinuesAndStopsAtTheNextBlock) {
    // .count(2) sets MAKROS's directory count to 2 while its block holds four values.
    auto o = open_bytes(ContainerBuilder()
                            .standard_header()
                            .section<int32_t>("MAKROS", 4, {1, 2, 3, 4})
                            .count(2)
                            .section<int32_t>("REF_PUNKTE1", 4, {9})
                            .bytes());
    ASSERT_EQ(o->rc, 0);
    int32_t a[3] = {}, b[3] = {};
    // The directory count (2) is not consulted: two runs of two values.
    ASSERT_EQ(projfile_read_section(o->f(), a, 1, 2, PROJFILE_INT32, kMakros, o->r()), 0);
    // read_elements continues with the third and fourth values into b[1] and b[2].
    ASSERT_EQ(projfile_read_elements(o->f(), b, 1, 2, PROJFILE_INT32, kMakros, o->r()), 0);
    EXPECT_EQ(a[2], 2);
    EXPECT_EQ(b[1], 3);
    EXPECT_EQ(b[2], 4);
    // A read past the section's end takes nothing of the next block: it fails
    // as damage of this section and leaves the buffer alone.
    int32_t c[6] = {};
    // Six values are asked for from a block of four; the read fails instead of taking bytes of the
    // REF_PUNKTE1 block.
    EXPECT_EQ(projfile_read_section(o->f(), c, 0, 5, PROJFILE_INT32, kMakros, o->r()), -1);
    EXPECT_EQ(projfile_last_error(o->r()).what, ProjfileFailure::beyond_end);
    // The damage record names the section whose read went past its block.
    EXPECT_EQ(o->r()->damage.tag, kMakros);
    EXPECT_EQ(c[4], 0);
    // Four values are all the block holds.
    EXPECT_TRUE(projfile_elements_fit(o->r(), kMakros, PROJFILE_INT32, 4));
    EXPECT_FALSE(projfile_elements_fit(o->r(), kMakros, PROJFILE_INT32, 5));
    EXPECT_EQ(projfile_elements_in_block(o->r(), kMakros, PROJFILE_INT32), 4);
}

TEST(SectionContainerRead, IntBlobAndFiletypeReaders) {
    // Four zero bytes followed by the three text bytes.
    Bytes blob = {0, 0, 0, 0, 'a', 'b', 'c'};
    auto o = open_bytes(ContainerBuilder()
                            .standard_header("OBJEKT_WITH_20_CHARS")
                            .section<int32_t>("TEXT_ANZAHL", 4, {42})
                            .section<unsigned char>("LOGFONTS", 10, blob)
                            .count(3)
                            .bytes());
    ASSERT_EQ(o->rc, 0);
    // read_int_section returns the section's value itself, here 42.
    EXPECT_EQ(projfile_read_int_section(o->f(), 0, 145, o->r()), 42);
    char buf[4] = {};
    // buf receives "abc" and not the four leading zero bytes; buf[3] keeps its initial zero, so
    // the text is terminated.
    ASSERT_EQ(projfile_read_blob_section(o->f(), buf, 10, 66, o->r()), 0);
    EXPECT_STREQ(buf, "abc");
    char kind[21] = {};
    // The type is 20 characters long, which fills a 21-byte buffer with room for the NUL.
    ASSERT_EQ(projfile_read_filetype(o->f(), kind, o->r()), 0);
    EXPECT_STREQ(kind, "OBJEKT_WITH_20_CHARS");
    // An absent section gives -1 here.
    EXPECT_EQ(projfile_read_int_section(o->f(), 0, 146, o->r()), -1);  // absent
}

TEST(SectionContainerRead, HeaderText) {
    struct Case {
        const char* id;
        std::string bytes;
        // n is the most characters stored. rc is 8 for a magic of eight characters, 11 when the
        // text was cut, and -1 when no terminator is found.
        int n;
        int rc;
        const char* text;
    } cases[] = {
        {"NUL ends", std::string("KAVRO_OB\0rest", 13), 10, 8, "KAVRO_OB"},
        {"newline ends", "KVMAT001\nxx", 20, 8, "KVMAT001"},
        {"too long: cut, skipped to the NUL", std::string("ABCDEFGHIJKLMN\0Z", 16), 10, 11,
         "ABCDEFGHIJ"},
        {"no terminator", "KAVRO", 10, -1, "KAVRO"},
        {"empty file", "", 10, -1, ""},
    };
    for (const auto& c : cases) {
        Bytes b(c.bytes.begin(), c.bytes.end());
        b.push_back('#');  // fmemopen refuses an empty buffer
        // For the empty case the buffer holds only the '#', which is consumed on the next line, so
        // the stream starts at end of file.
        FILE* f = fmemopen(b.data(), c.bytes.size() + (c.bytes.empty() ? 1 : 0), "rb");
        if (c.bytes.empty()) std::fgetc(f);
        ProjfileReader r;
        projfile_reader_init(&r);
        char text[21];
        // Filled with 'x' so a missing NUL would show up in the string comparison.
        std::memset(text, 'x', sizeof text);
        EXPECT_EQ(projfile_read_header_text(f, text, c.n, &r), c.rc) << c.id;
        EXPECT_STREQ(text, c.text) << c.id;
        // In the cut case the reader must skip past the NUL, so the next byte is the 'Z' after it.
        if (c.rc == 11) {
            EXPECT_EQ(std::fgetc(f), 'Z') << c.id;
        }
        std::fclose(f);
    }
}

TEST(SectionContainerRead, MaterialLibraryWithFixedReader) {
    const ProjfileName* names = nullptr;
    // The material table has 14 names, indexed from 1, so names[14] is the last.
    ASSERT_EQ(projfile_material_section_names(&names), 14);
    ContainerBuilder b;
    b.magic("KVMAT001").standard_header("MATERIAL");
    b.declared(names[3], 1, 0);
    b.section<int32_t>(names[4], 4, {2});                                              // NMAT
    // Two 20-byte names in a 40-byte text: "OAK" padded with 17 NULs, then "ASH".
    b.text_section(names[5], std::string("OAK") + std::string(17, '\0') + "ASH", 40);  // MATNAMES
    b.section<double>(names[6], 7, std::vector<double>(42, 0.5));                      // KOEFF
    b.section<int16_t>(names[7], 3, {1, 0, 2, 0});                                     // TEXART
    b.text_section(names[8], "oak.jpg", 1024);                                         // TEXNAMES
    b.section<double>(names[9], 7, {1.0, 2.0});                                        // TEXPARS
    b.section<uint32_t>(names[10], 5, {0x80000001u, 0});                               // EXTPARS
    b.section<int32_t>(names[11], 4, {0});        // MINIMAT_SIZE
    // MINIMAT_DATA is declared with offset 0 and never written.
    b.declared(names[12], 2, 0);                  // MINIMAT_DATA
    b.section<int16_t>(names[13], 3, {5, 6});     // TEXMAT1
    b.text_section(names[14], "Oak, oiled", 40);  // MATLONGNAMES
    Bytes bytes = b.bytes();
    File f(fixture_open(bytes));
    // The material library reads through the shared state.
    char magic[21] = {};
    ASSERT_EQ(projfile_read_header_text(f.get(), magic, 20, nullptr), 8);
    // Fixed directory reader (0) on the little-endian file, using the shared state because the
    // reader is nullptr.
    ASSERT_EQ(projfile_open_container(f.get(), magic, nullptr, 0), 0);
    EXPECT_EQ(projfile_read_int_section(f.get(), 0, 4, nullptr), 2);
    char mat[41] = {};
    // Two fields of 20 characters, so "ASH" starts at mat + 20.
    ASSERT_EQ(projfile_read_bytes_section(f.get(), mat, 2, 20, PROJFILE_CHAR, 5, nullptr), 0);
    EXPECT_STREQ(mat, "OAK");
    EXPECT_STREQ(mat + 20, "ASH");
    double k[43] = {};
    // Indices 1 to 42 receive the 42 doubles; k has 43 places so that k[42] is valid.
    ASSERT_EQ(projfile_read_section(f.get(), k, 1, 42, PROJFILE_DOUBLE, 6, nullptr), 0);
    EXPECT_EQ(k[42], 0.5);
    uint32_t ext[2] = {};
    ASSERT_EQ(projfile_read_section(f.get(), ext, 0, 1, PROJFILE_UINT32, 10, nullptr), 0);
    EXPECT_EQ(ext[0], 0x80000001u);
    int16_t tm[2] = {};
    ASSERT_EQ(projfile_read_section(f.get(), tm, 0, 1, PROJFILE_INT16, 13, nullptr), 0);
    EXPECT_EQ(tm[1], 6);
    char longname[41] = {};
    ASSERT_EQ(projfile_read_bytes_section(f.get(), longname, 1, 40, PROJFILE_CHAR, 14, nullptr), 0);
    EXPECT_STREQ(longname, "Oak, oiled");
    // Tag 12 (MINIMAT_DATA) has no data block, so the read fails.
    EXPECT_EQ(projfile_read_section(f.get(), k, 0, 0, PROJFILE_BYTE, 12, nullptr),
              -1);  // never written
}

// ---------------------------------------------------------------------------
// Failed reads
// ---------------------------------------------------------------------------

TEST(SectionContainerFailedRead, MissingSectionsStoreNothing) {
    // MAKROS has an entry with count 3 but offset 0, so it is declared and never written.
    auto o = open_bytes(ContainerBuilder().standard_header().declared("MAKROS", 4, 3).bytes());
    ASSERT_EQ(o->rc, 0);
    struct Case {
        const char* id;
        int tag;
        int type;
        ProjfileFailure what;
    } cases[] = {
        {"declared, never written", kMakros, PROJFILE_INT32, ProjfileFailure::not_in_directory},
        {"not in the directory", kPunkte, PROJFILE_DOUBLE, ProjfileFailure::not_in_directory},
        {"other element type", 1, PROJFILE_INT32, ProjfileFailure::type_mismatch},
    };
    for (const auto& c : cases) {
        // Seeded with 77 to show that a failed read stores nothing in the buffer.
        int64_t buf[3] = {77, 77, 77};
        EXPECT_EQ(projfile_read_section(o->f(), buf, 0, 2, c.type, c.tag, o->r()), -1) << c.id;
        EXPECT_EQ(projfile_last_error(o->r()).what, c.what) << c.id;
        EXPECT_EQ(projfile_last_error(o->r()).tag, c.tag) << c.id;
        EXPECT_EQ(buf[0], 77) << c.id;
        EXPECT_EQ(buf[2], 77) << c.id;
    }
    int32_t v[1];
    // A first index greater than the last is refused.
    EXPECT_EQ(projfile_read_elements(o->f(), v, 2, 1, PROJFILE_INT16, 1, o->r()),
              -1);  // empty range
    // A null buffer is refused.
    EXPECT_EQ(projfile_read_elements(o->f(), nullptr, 0, 0, PROJFILE_INT16, 1, o->r()), -1);
}

TEST(SectionContainerFailedRead, NameMismatchAtDataBlockRefusesTheFile) {
    // A block that does not begin with its section's name is not that
    // section's: the directory entry is damaged and the open fails on it.
    auto o = open_bytes(ContainerBuilder()
                            .standard_header()
                            .section<int32_t>("MAKROS", 4, {1})
                            .block_name("MAKROZ")
                            .bytes());
    EXPECT_EQ(o->rc, -1);
    EXPECT_EQ(projfile_last_error(o->r()).what, ProjfileFailure::name_mismatch);
    EXPECT_EQ(projfile_last_error(o->r()).tag, kMakros);
    // The error's offset is the block's offset, taken from the slot.
    EXPECT_EQ(projfile_last_error(o->r()).offset, o->r()->slots[kMakros].offset);
    EXPECT_EQ(o->r()->damage.tag, kMakros);
}

TEST(SectionContainerFailedRead, TextAndBytesReaderCodes) {
    // LAYNAME holds "ab" in a 4-byte text.
    auto o = open_bytes(ContainerBuilder()
                            .standard_header()
                            .text_section("LAYNAME", "ab", 4)
                            .section<int32_t>("MAKROS", 4, {1})
                            .bytes());
    ASSERT_EQ(o->rc, 0);
    char buf[64];
    struct Case {
        const char* id;
        int rc;
        int got;
    } cases[] = {
        {"bytes: no buffer", KV_NO_BUFFER,
         projfile_read_bytes_section(o->f(), nullptr, 1, 4, 1, kLayname, o->r())},
        {"bytes: asks for ints", KV_WRONG_TYPE,
         projfile_read_bytes_section(o->f(), buf, 1, 4, 4, kLayname, o->r())},
        {"bytes: no stream", KV_WRONG_TYPE,
         projfile_read_bytes_section(nullptr, buf, 1, 4, 1, kLayname, o->r())},
        {"rows: asks for ints", KV_WRONG_TYPE,
         projfile_read_text_rows(o->f(), buf, 1, 4, 4, kLayname, o->r())},
        {"rows: section holds ints", PROJFILE_NOT_TEXT,
         projfile_read_text_rows(o->f(), buf, 1, 4, 1, kMakros, o->r())},
        {"bytes: fine", 0, projfile_read_bytes_section(o->f(), buf, 1, 2, 1, kLayname, o->r())},
        {"rows: continue", 0, projfile_read_text_rows(o->f(), buf, 1, 2, 1, kLayname, o->r())},
        {"rows: past the end", PROJFILE_SHORT_TEXT,
         projfile_read_text_rows(o->f(), buf, 1, 64, 1, kLayname, o->r())},
    };
    for (const auto& c : cases) EXPECT_EQ(c.got, c.rc) << c.id;
}

// ---------------------------------------------------------------------------
// Damaged and hostile files
// ---------------------------------------------------------------------------

TEST(SectionContainerDamaged, ClearCodeAndDetail) {
    const Bytes good =
        ContainerBuilder().standard_header().section<int32_t>("MAKROS", 4, {1, 2}).bytes();
    // The header, one full entry and 17 bytes of the next: the directory ends in the middle of an
    // entry.
    Bytes truncated_dir(good.begin(), good.begin() + 13 + 30 + 17);
    // 13 + 90 keeps the header and the first three entries and drops everything after, including
    // every data block.
    Bytes no_data(good.begin(), good.begin() + 13 + 90);

    struct Case {
        const char* id;
        Bytes bytes;
        int open_rc;
        ProjfileFailure open_what;
        // When the open succeeds, the whole section is then read and must fail with read_what for
        // that tag.
        int tag;  // section then read, 0 for none
        ProjfileFailure read_what;
    } cases[] = {
        {"truncated directory", truncated_dir, -1, ProjfileFailure::corrupt_directory, 0, {}},
        {"no data blocks at all", no_data, -1, ProjfileFailure::corrupt_directory, 0, {}},
        {"name-field length 0",
         ContainerBuilder().name_len(0).standard_header().bytes(),
         -1,
         ProjfileFailure::corrupt_directory,
         0,
         {}},
        {"name-field length 3",
         ContainerBuilder().name_len(3).standard_header().bytes(),
         -1,
         ProjfileFailure::corrupt_directory,
         0,
         {}},
        {"X64 entry size 3",
         ContainerBuilder().standard_header().section<int32_t>("MAKROS", 4, {1}).x64(3).bytes(),
         -1,
         ProjfileFailure::corrupt_directory,
         0,
         {}},
        {"X64 entry size one short",
         ContainerBuilder().standard_header().section<int32_t>("MAKROS", 4, {1}).x64(45).bytes(),
         -1,
         ProjfileFailure::corrupt_directory,
         0,
         {}},
        {"offset past the end (a file cut short)",
         ContainerBuilder()
             .standard_header()
             .section<int32_t>("MAKROS", 4, {1})
             .offset(1 << 30)
             .bytes(),
         -1,
         ProjfileFailure::beyond_end,
         0,
         {}},
        {"negative offset",
         ContainerBuilder()
             .standard_header()
             .section<int32_t>("MAKROS", 4, {1})
             .offset(-20)
             .bytes(),
         -1,
         ProjfileFailure::corrupt_directory,
         0,
         {}},
        // The directory then runs on into the DATATYPES block, which reads
        // as a second entry of that name.
        {"DATATYPES offset past the end",
         ContainerBuilder()
             .section<int16_t>("DATATYPES", 3, {1, 1, 2, 4, 4, 4, 8, 2})
             .offset(99999)
             .section<int32_t>("MAKROS", 4, {1})
             .bytes(),
         -1,
         ProjfileFailure::corrupt_directory,
         0,
         {}},
        {"count 2^31 - 1",
         ContainerBuilder()
             .standard_header()
             .section<int32_t>("MAKROS", 4, {1})
             .count(2147483647)
             .bytes(),
         0,
         {},
         kMakros,
         ProjfileFailure::beyond_end},
        {"count past the end",
         ContainerBuilder()
             .standard_header()
             .section<int32_t>("MAKROS", 4, {1, 2})
             .count(3)
             .bytes(),
         0,
         {},
         kMakros,
         ProjfileFailure::beyond_end},
        {"bad magic",
         ContainerBuilder().magic("KAVRO_OX").standard_header().bytes(),
         -1,
         ProjfileFailure::bad_magic,
         0,
         {}},
    };
    // Every case must open with open_rc; cases that fail to open check only the failure kind.
    for (auto& c : cases) {
        auto o = open_bytes(c.bytes);
        ASSERT_EQ(o->rc, c.open_rc) << c.id;
        if (c.open_rc != 0) {
            EXPECT_EQ(projfile_last_error(o->r()).what, c.open_what) << c.id;
            continue;
        }
        // A reader sizes its buffer from the directory count only after asking
        // whether that many elements can stand in the file.
        const int count = projfile_section_count(c.tag, o->r());
        EXPECT_FALSE(projfile_elements_fit(o->r(), c.tag, PROJFILE_INT32, count)) << c.id;
        int32_t small[4] = {};
        // The last index count - 1 reaches past the block, so the read fails there.
        EXPECT_EQ(projfile_read_section(o->f(), small, 0, count - 1, PROJFILE_INT32, c.tag, o->r()),
                  -1)
            << c.id;
        EXPECT_EQ(projfile_last_error(o->r()).what, c.read_what) << c.id;
        EXPECT_EQ(projfile_last_error(o->r()).tag, c.tag) << c.id;
    }
}

TEST(SectionContainerDamaged, ElementsFitBoundary) {
    auto o = open_bytes(
        ContainerBuilder().standard_header().section<int32_t>("MAKROS", 4, {1, 2, 3}).bytes());
    ASSERT_EQ(o->rc, 0);
    EXPECT_TRUE(projfile_elements_fit(o->r(), kMakros, PROJFILE_INT32, 3));
    EXPECT_FALSE(projfile_elements_fit(o->r(), kMakros, PROJFILE_INT32, 4));
    // A type other than the section's is refused even for zero elements.
    EXPECT_TRUE(projfile_elements_fit(o->r(), kMakros, PROJFILE_CHAR, 0) == false);  // other type
    // A negative count never fits.
    EXPECT_FALSE(projfile_elements_fit(o->r(), kMakros, PROJFILE_INT32, -1));
    EXPECT_FALSE(projfile_elements_fit(o->r(), kPunkte, PROJFILE_DOUBLE, 0));  // absent
    // Tag 5000 is outside the catalogue.
    EXPECT_FALSE(projfile_elements_fit(o->r(), 5000, PROJFILE_INT32, 0));
    // INT64_MAX elements, whose byte size is beyond any block, is refused.
    EXPECT_FALSE(projfile_elements_fit(o->r(), kMakros, PROJFILE_INT32, INT64_MAX));
}

TEST(SectionContainerDamaged, DirectoryScanStopsAfterTenThousandEntries) {
    // 10001 unknown entries and no data offset among them: the scan gives up
    // after 10000 entries and never reaches the last (DATATYPES) entry.
    ContainerBuilder b;
    // 10000 unknown entries, all with offset 0, come before the standard header's entries, so none
    // of them ends the scan.
    for (int i = 0; i < 10000; ++i) b.declared("UNKNOWN", 4, 0);
    b.standard_header();
    auto o = open_bytes(b.bytes());
    EXPECT_EQ(o->rc, -1);
    // Slot 1 stays empty: DATATYPES, which comes after the 10000 entries, is never reached.
    EXPECT_EQ(o->r()->slots[1].type, 0);
    EXPECT_EQ(projfile_last_error(o->r()).what, ProjfileFailure::not_in_directory);
}

// ---------------------------------------------------------------------------
// Writer primitives
// ---------------------------------------------------------------------------

struct Written {
    // Each Written has its own std::tmpfile, written through the primitives and read back by
    // bytes().
    File file{std::tmpfile()};
    // Flushes, reads everything from the start, then seeks back to the end, so later writes
    // append.
    Bytes bytes() {
        std::fflush(file.get());
        const long end = std::ftell(file.get());
        Bytes b(static_cast<size_t>(end));
        std::rewind(file.get());
        EXPECT_EQ(std::fread(b.data(), 1, b.size(), file.get()), b.size());
        std::fseek(file.get(), 0, SEEK_END);
        return b;
    }
};

int32_t le32(const Bytes& b, size_t at) {
    return static_cast<int32_t>(b[at] | b[at + 1] << 8 | b[at + 2] << 16 |
                                static_cast<uint32_t>(b[at + 3]) << 24);
}

// The three header entries take the first three places in the directory, so PUNKTE, MAKROS and tag
// 123 land at entries 3, 4 and 5 even though they were declared first.
TEST(SectionContainerWrite, HeaderAndRoundTrip) {
    Written w;
    FILE* f = w.file.get();
    ASSERT_EQ(projfile_write_file_header(f, 1, "KAVRO_OB"), 0);
    ASSERT_EQ(projfile_declare_section(f, 2, PROJFILE_DOUBLE, kPunkte), 0);
    ASSERT_EQ(projfile_declare_section(f, 0, PROJFILE_INT32, kMakros), 0);
    ASSERT_EQ(projfile_declare_section(f, 0, PROJFILE_INT32, 123), 0);
    ASSERT_EQ(projfile_write_header_sections(f, "OBJEKT"), 0);
    const double pts[2] = {1.5, -7.25};
    ASSERT_EQ(projfile_write_section(f, pts, 2, PROJFILE_DOUBLE, kPunkte), 0);
    const int32_t m[3] = {3, 2, 1};
    // Begun with count 0, written in two pieces of 2 and 1; end_section returns 0 and patches the
    // entry to 3.
    ASSERT_EQ(projfile_begin_section(f, 0, PROJFILE_INT32, kMakros), 0);
    ASSERT_EQ(projfile_write_elements(f, m, 2, PROJFILE_INT32, kMakros), 0);
    ASSERT_EQ(projfile_write_elements(f, m + 2, 1, PROJFILE_INT32, kMakros), 0);
    EXPECT_EQ(projfile_end_section(f, PROJFILE_INT32, kMakros), 0);
    // Tag 123 gets one element, the value 3, read back below.
    ASSERT_EQ(projfile_write_section(f, m, 1, PROJFILE_INT32, 123), 0);

    const Bytes b = w.bytes();
    const Bytes head = {0x4B, 0x41, 0x56, 0x52, 0x4F, 0x5F, 0x4F,
                        0x42, 0x00, 0x49, 0x49, 0x14, 0x00};
    ASSERT_GE(b.size(), head.size());
    EXPECT_EQ(Bytes(b.begin(), b.begin() + 13), head);
    // Entry 6 is tag 123, name with its TAB.
    EXPECT_EQ(std::memcmp(&b[13 + 5 * 30], "FOOP_DATEN_INT\t\0", 16), 0);
    EXPECT_EQ(le32(b, 13 + 4 * 30 + 22), 3);  // MAKROS count patched to what was written

    auto o = open_bytes(b);
    ASSERT_EQ(o->rc, 0);
    char kind[21] = {};
    ASSERT_EQ(projfile_read_filetype(o->f(), kind, o->r()), 0);
    EXPECT_STREQ(kind, "OBJEKT");
    double p[2];
    int32_t q[3];
    ASSERT_EQ(projfile_read_section(o->f(), p, 0, 1, PROJFILE_DOUBLE, kPunkte, o->r()), 0);
    ASSERT_EQ(projfile_read_section(o->f(), q, 0, 2, PROJFILE_INT32, kMakros, o->r()), 0);
    EXPECT_EQ(p[1], -7.25);
    EXPECT_EQ(q[2], 1);
    ASSERT_EQ(projfile_read_section(o->f(), q, 0, 0, PROJFILE_INT32, 123, o->r()), 0);
    EXPECT_EQ(q[0], 3);
    // Tag 3 is OTHERINFO, which has an entry but was never written.
    EXPECT_EQ(projfile_read_section(o->f(), q, 0, 0, PROJFILE_CHAR, 3, o->r()),
              -1);  // OTHERINFO never written
}

TEST(SectionContainerWrite, SectionRules) {
    Written w;
    FILE* f = w.file.get();
    ASSERT_EQ(projfile_write_file_header(f, 1, "KAVRO_OB"), 0);
    ASSERT_EQ(projfile_declare_section(f, 5, PROJFILE_INT32, kMakros), 0);
    ASSERT_EQ(projfile_declare_section(f, 2, PROJFILE_INT32, 11), 0);
    ASSERT_EQ(projfile_declare_section(f, 4, PROJFILE_INT32, 4), 0);
    ASSERT_EQ(projfile_declare_section(f, 0, PROJFILE_DOUBLE, kPunkte), 0);
    ASSERT_EQ(projfile_write_header_sections(f, "OBJEKT"), 0);
    // Entry positions after the three header entries: 13 + 30 × index for indices 3 to 6.
    const size_t makros_entry = 13 + 3 * 30, ref_entry = 13 + 4 * 30, info_entry = 13 + 5 * 30,
                 punkte_entry = 13 + 6 * 30;

    // Count 0: the block is the name only, and its offset is recorded.
    const int64_t at = std::ftell(f);
    ASSERT_EQ(projfile_write_section(f, nullptr, 0, PROJFILE_DOUBLE, kPunkte), 0);
    // A block of count 0 is its 20-byte name alone.
    EXPECT_EQ(std::ftell(f), at + 20);
    // Starting with fewer elements leaves the declared 5; with more raises to 7.
    const int32_t v[7] = {1, 2, 3, 4, 5, 6, 7};
    // Three of the five declared elements: the entry keeps 5.
    ASSERT_EQ(projfile_write_section(f, v, 3, PROJFILE_INT32, kMakros), 0);
    // Seven elements against 2 declared: the entry is raised to 7.
    ASSERT_EQ(projfile_write_section(f, v, 7, PROJFILE_INT32, 11), 0);
    // Ending with the declared count: 1, nothing patched; else 0 and patched.
    ASSERT_EQ(projfile_begin_section(f, 0, PROJFILE_INT32, 4), 0);
    ASSERT_EQ(projfile_write_elements(f, v, 4, PROJFILE_INT32, 4), 0);
    Bytes before = w.bytes();
    // Four written against four declared: returns 1, and the file is unchanged byte for byte.
    EXPECT_EQ(projfile_end_section(f, PROJFILE_INT32, 4), 1);
    EXPECT_EQ(w.bytes(), before);
    // A wrong type is refused by the writers.
    EXPECT_EQ(projfile_write_elements(f, v, 1, PROJFILE_DOUBLE, 4), -1);
    EXPECT_EQ(projfile_write_section(f, v, 1, PROJFILE_DOUBLE, 4), -1);
    EXPECT_EQ(projfile_write_bytes_section(f, v, 1, 4, PROJFILE_INT32, 4), -1);
    // An undeclared tag is refused rather than patched into the header.
    EXPECT_EQ(projfile_begin_section(f, 1, PROJFILE_INT32, 200), -1);
    EXPECT_EQ(projfile_end_section(f, PROJFILE_INT32, 200), -1);

    const Bytes b = w.bytes();
    // PUNKTE's entry records the offset of its name-only block and a count of 0.
    EXPECT_EQ(le32(b, punkte_entry + 26), at);
    EXPECT_EQ(le32(b, punkte_entry + 22), 0);
    EXPECT_EQ(le32(b, makros_entry + 22), 5);
    EXPECT_EQ(le32(b, ref_entry + 22), 7);
    EXPECT_EQ(le32(b, info_entry + 22), 4);
    // The begun section that was rewritten with a wrong type keeps a sane header.
    EXPECT_EQ(Bytes(b.begin(), b.begin() + 9), Bytes({'K', 'A', 'V', 'R', 'O', '_', 'O', 'B', 0}));
}

TEST(SectionContainerWrite, EndSectionPatchesAShorterCount) {
    Written w;
    FILE* f = w.file.get();
    ASSERT_EQ(projfile_write_file_header(f, 1, "KAVRO_OB"), 0);
    ASSERT_EQ(projfile_declare_section(f, 10, PROJFILE_DOUBLE, kPunkte), 0);
    ASSERT_EQ(projfile_write_header_sections(f, "OBJEKT"), 0);
    const double d[3] = {1, 2, 3};
    // Declared as 10 and begun with 3; three doubles are then written.
    ASSERT_EQ(projfile_begin_section(f, 3, PROJFILE_DOUBLE, kPunkte), 0);
    ASSERT_EQ(projfile_write_elements(f, d, 3, PROJFILE_DOUBLE, kPunkte), 0);
    const long end = std::ftell(f);
    EXPECT_EQ(projfile_end_section(f, PROJFILE_DOUBLE, kPunkte), 0);
    // After patching the entry, the stream is back at the end of the data.
    EXPECT_EQ(std::ftell(f), end);
    // The entry now holds the count actually written, 3.
    EXPECT_EQ(le32(w.bytes(), 13 + 3 * 30 + 22), 3);
    // Type 9 has no element size, so end_section returns -1.
    EXPECT_EQ(projfile_end_section(f, 9, kPunkte), -1);  // type without a size
}

TEST(SectionContainerWrite, RefusesUnknownMagicAndOversizedCounts) {
    Written w;
    // An unknown magic is refused before anything is written; the stream can then take a valid
    // header.
    EXPECT_EQ(projfile_write_file_header(w.file.get(), 1, "KAVRO_OX"), -1);
    ASSERT_EQ(projfile_write_file_header(w.file.get(), 1, "KAVRO_OB"), 0);
    // 2^32 does not fit the 32-bit count field of an entry.
    EXPECT_EQ(projfile_declare_section(w.file.get(), int64_t{1} << 32, PROJFILE_CHAR, 4), -1);
    // Tag 372 is past the 371 rows of the catalogue.
    EXPECT_EQ(projfile_declare_section(w.file.get(), 1, PROJFILE_CHAR, 372), -1);
}

}  // namespace KV_FILE_ID
