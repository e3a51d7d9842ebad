// Section catalogue: the directory that the declaration of all sections
// writes for a project, checked byte for byte, and the declared types and
// counts as a table of cases.
#include "projectfile/section_catalogue.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "container_builder.h"
#include "model/document.h"
#include "model/geometry_tables.h"
#include "projectfile/section_container.h"

namespace KV_FILE_ID {
using namespace kvtest;

using Bytes = std::vector<unsigned char>;

// Deleter for File: closes the stream when its owner goes away, and skips a null pointer, so a
// failed std::tmpfile leaves nothing to close.
struct FileCloser {
    void operator()(FILE* f) const {
        if (f) std::fclose(f);
    }
};
using File = std::unique_ptr<FILE, FileCloser>;

// Flushes first so every byte written so far is in the file, takes the size from the end position,
// reads everything from the start, then seeks back to the end so later writes append after what
// was read.
Bytes contents(FILE* f) {
    std::fflush(f);
    std::fseek(f, 0, SEEK_END);
    Bytes b(static_cast<size_t>(std::ftell(f)));
    std::rewind(f);
    EXPECT_EQ(std::fread(b.data(), 1, b.size(), f), b.size());
    std::fseek(f, 0, SEEK_END);
    return b;
}

// Assembles a little-endian 32-bit value; the top byte is widened to uint32_t before the shift by
// 24 so it never shifts into the sign bit of an int. Example: bytes 79 2A 00 00 give 0x2A79 =
// 10873.
int32_t le32(const Bytes& b, size_t at) {
    return static_cast<int32_t>(b[at] | b[at + 1] << 8 | b[at + 2] << 16 |
                                static_cast<uint32_t>(b[at + 3]) << 24);
}
// Little-endian 16-bit value, 0 to 65535; no sign is applied.
int le16(const Bytes& b, size_t at) {
    return b[at] | b[at + 1] << 8;
}

// A name field is at most 20 bytes and NUL-padded; strnlen stops at the first NUL, so a name of
// exactly 20 characters with no NUL is taken whole.
std::string name_at(const Bytes& b, size_t at) {
    return std::string(reinterpret_cast<const char*>(&b[at]),
                       strnlen(reinterpret_cast<const char*>(&b[at]), 20));
}

// Writes the header, the declarations of all sections and the header
// sections of a project for `doc`; returns the file.
File write_project_directory(Document* doc, const int flags[38], int ea = 0) {
    // Each of the three steps must return 0; the order is header, then the declarations of all
    // sections, then the header sections.
    File f(std::tmpfile());
    EXPECT_EQ(projfile_write_file_header(f.get(), 1, "KAVRO_OB"), 0);
    // ea is passed straight through; with ea 1 the KT_ATTRI3 entry is declared with 256 per edge,
    // as CountsComeFromTheDocument checks.
    EXPECT_EQ(projfile_declare_all_sections(doc, f.get(), 256, 0, 0, ea, flags, 256, 0, 0), 0);
    // "OBJEKT" becomes the FILETYPE block's content, which EmptyProjectDirectoryByteForByte reads
    // back at that entry's offset.
    EXPECT_EQ(projfile_write_header_sections(f.get(), "OBJEKT"), 0);
    return f;
}

TEST(SectionCatalogue, EmptyProjectDirectoryByteForByte) {
    // A value-initialised document: every count is zero, so every size-dependent section is
    // declared with count 0.
    Document doc{};
    const int flags[38] = {};
    File f = write_project_directory(&doc, flags);
    // Tag 123 is written with zero elements, so its block is its name alone; this gives it a real
    // offset, unlike OTHERINFO below.
    ASSERT_EQ(projfile_write_section(f.get(), nullptr, 0, PROJFILE_INT32, 123), 0);
    const Bytes b = contents(f.get());

    const Bytes head = {0x4B, 0x41, 0x56, 0x52, 0x4F, 0x5F, 0x4F,
                        0x42, 0x00, 0x49, 0x49, 0x14, 0x00};
    // The first block plus its 20-byte name plus eight 16-bit values ends at 10873 + 36; the file
    // must be longer for the reads below to stay in bounds.
    ASSERT_GT(b.size(), 10873u + 20 + 16);
    EXPECT_EQ(Bytes(b.begin(), b.begin() + 13), head);

    // 362 entries of 30 bytes, then the first data block: DATATYPES.
    constexpr size_t kEntries = 362, kDir = 13, kFirstBlock = 10873;
    // 13 + 362 × 30 = 10873: the directory ends exactly where the first data block begins, with no
    // gap.
    EXPECT_EQ(kDir + kEntries * 30, kFirstBlock);
    const size_t e1 = kDir;
    EXPECT_EQ(std::memcmp(&b[e1], "DATATYPES\0\0\0\0\0\0\0\0\0\0\0", 20), 0);
    // Entry layout: 20-byte name, 16-bit type at +20, 32-bit count at +22, 32-bit offset at +26,
    // 30 bytes in all.
    EXPECT_EQ(le16(b, e1 + 20), 3);
    EXPECT_EQ(le32(b, e1 + 22), 8);
    EXPECT_EQ(le32(b, e1 + 26), 10873);
    // A data block starts with the same 20-byte name field as its directory entry.
    EXPECT_EQ(std::memcmp(&b[kFirstBlock], &b[e1], 20), 0);
    // The eight 16-bit values that follow the DATATYPES block's name, in order.
    const int sizes[8] = {1, 1, 2, 4, 4, 4, 8, 2};
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(le16(b, kFirstBlock + 20 + 2 * static_cast<size_t>(i)), sizes[i]) << i;

    // Entries in declaration order: tags 1..36, then tag 213, then 37 onwards.
    const ProjfileName* names = nullptr;
    // The table is indexed by tag from 1 to 371, so names[t] is the name of tag t.
    ASSERT_EQ(projfile_section_name_table(&names), 371);
    std::vector<std::string> dir;
    for (size_t i = 0; i < kEntries; ++i) dir.push_back(name_at(b, kDir + 30 * i));
    // The first 36 entries are tags 1 to 36 in order, so entry t - 1 holds tag t.
    for (int t = 1; t <= 36; ++t) EXPECT_EQ(dir[static_cast<size_t>(t - 1)], names[t]) << t;
    EXPECT_EQ(dir[36], "G_KONSTRUKTIONSTYP");
    EXPECT_EQ(dir[37], "G_ART_NR");
    EXPECT_EQ(dir.back(), "NGO_OWGN_PG_PIDS");
    // A set of the names has as many members as there are entries only if no name appears twice.
    const std::set<std::string> in_dir(dir.begin(), dir.end());
    EXPECT_EQ(in_dir.size(), kEntries);
    // These tags are left out of the directory for this document; tag 144 is also reported as not
    // declared in DeclaredTypesAndCounts.
    for (int t : {144, 153, 154, 155, 158, 159, 163, 284, 285})
        EXPECT_EQ(in_dir.count(names[t]), 0u) << t;

    // FILETYPE: "OBJEKT" padded to 20 at its data block.
    const size_t e2 = kDir + 30;
    // FILETYPE is the second entry; its offset field points at its data block.
    const size_t filetype = static_cast<size_t>(le32(b, e2 + 26));
    EXPECT_EQ(le32(b, e2 + 22), 20);
    EXPECT_EQ(std::memcmp(&b[filetype],
                          "FILETYPE\0\0\0\0\0\0\0\0\0\0\0\0OBJEKT\0\0\0\0\0\0\0\0\0\0\0\0\0\0", 40),
              0);

    // Tag 123 keeps its TAB in the entry and in the data block.
    size_t e123 = 0;
    // The name is matched with its trailing TAB; name_at keeps the TAB because only a NUL ends the
    // field.
    for (size_t i = 0; i < kEntries; ++i)
        if (dir[i] == "FOOP_DATEN_INT\t") e123 = kDir + 30 * i;
    // 0 can never be an entry position, since entries start at byte 13, so it stands for "not
    // found".
    ASSERT_NE(e123, 0u);
    // Sixteen bytes cover the name, the TAB and the NUL after it, so the TAB must also be present
    // in the block.
    EXPECT_EQ(std::memcmp(&b[static_cast<size_t>(le32(b, e123 + 26))], "FOOP_DATEN_INT\t\0", 16),
              0);

    // Sections declared and never written keep offset 0; the reader takes all
    // 362 entries and the file opens.
    EXPECT_EQ(le32(b, kDir + 2 * 30 + 26), 0);  // OTHERINFO
    // Reopens the written bytes through the fixture stream and the scanning reader (last argument
    // 1), as a file from disk would be read.
    File rf(fixture_open(b));
    auto r = std::make_unique<ProjfileReader>();
    projfile_reader_init(r.get());
    char magic[11] = {};
    // 8 is the number of characters read into magic.
    ASSERT_EQ(projfile_read_header_text(rf.get(), magic, 10, r.get()), 8);
    ASSERT_EQ(projfile_open_container(rf.get(), magic, r.get(), 1), 0);
    int found = 0;
    // Slots are indexed by tag; a type of 0 marks a tag that has no directory entry.
    for (int t = 1; t <= 371; ++t) found += r->slots[t].type != 0;
    // Every one of the 362 entries was matched to a tag, including the one with a TAB and the 213
    // placed out of order.
    EXPECT_EQ(found, 362);
    // These types come from the directory entries alone; none of these three sections was written.
    EXPECT_EQ(r->slots[101].type, 4);
    EXPECT_EQ(r->slots[105].type, 5);
    EXPECT_EQ(r->slots[66].type, 10);
}

TEST(SectionCatalogue, DeclaredTypesAndCounts) {
    // Base counts shared by every case; each case copies them and sets only edge_attributes and
    // part_pairs.
    ProjfileSectionCounts c{};
    c.points = 5;
    c.edges = 7;
    c.faces = 3;
    c.face_indices = 12;
    c.parts = 2;
    c.groups = 4;
    c.dimensions = 1;
    c.sections = 2;
    c.background_images = 1;
    // Worked numbers from the cases: "U" (tag 149) gives utf16_total 33, and "layers x 64" (tag
    // 60) gives 256 × 64 = 16384.
    c.generated_total = 9;
    c.utf16_total = 33;
    c.row_width = 256;
    c.layers = 256;
    int flags[38] = {};
    flags[0] = 1;   // part attributes
    flags[12] = 1;  // the PART_ATTRI2 columns
    flags[21] = 1;  // persistent ids

    // type is what projfile_declared_count returns (-1: tag not declared, including tags outside
    // 1..371), and count is the count it stores for a declared tag.
    struct Case {
        const char* id;
        int tag;
        int ea;
        int64_t pp;
        int type;
        int64_t count;
    } cases[] = {
        {"constant", 4, 0, 0, 4, 19},
        {"3P", 9, 0, 0, 7, 15},
        {"FI + 2F", 8, 0, 0, 4, 18},
        {"part attributes, used", 13, 0, 0, 1, 512},
        {"article numbers unused although there are parts", 29, 0, 0, 1, 0},
        {"M x 320, used", 78, 0, 0, 1, 640},
        {"M x 2, used", 121, 0, 0, 4, 4},
        {"if used, unused", 141, 0, 0, 7, 0},
        {"edge attributes off", 127, 0, 0, 4, 0},
        {"edge attributes on", 127, 1, 0, 4, 14},
        {"part pairs absent", 114, 0, 0, 4, 0},
        {"part pairs present", 114, 0, 3, 4, 8},
        {"17X + XE", 162, 0, 0, 4, 43},
        {"U", 149, 0, 0, 8, 33},
        {"layers x 64", 60, 0, 0, 1, 16384},
        {"14BG + 1", 261, 0, 0, 7, 15},
        {"682D", 97, 0, 0, 1, 682},
        {"old text block, size 0", 66, 0, 0, 10, 0},
        {"tag 123", 123, 0, 0, 4, 0},
        {"G_KONSTRUKTIONSTYP", 213, 0, 0, 1, 400},
        {"command history", 240, 0, 0, 4, 32770},
        {"not declared", 144, 0, 0, -1, 0},
        {"symbols declare themselves", 101, 0, 0, -1, 0},
        {"outside the catalogue", 372, 0, 0, -1, 0},
    };
    // Worked numbers: "3P" gives 3 × 5 points = 15, "FI + 2F" gives 12 + 2 × 3 = 18, "M x 320"
    // gives 320 × 2 parts = 640, "edge attributes on" gives 2 × 7 = 14, and "14BG + 1" gives 14 ×
    // 1 + 1 = 15.
    for (const auto& k : cases) {
        // A fresh copy for each case, so one case's ea and pp never carry into the next.
        ProjfileSectionCounts cc = c;
        cc.edge_attributes = k.ea;
        cc.part_pairs = k.pp;
        // -99 is a sentinel; it is checked only for declared tags, so an undeclared tag may leave
        // n as it was.
        int64_t n = -99;
        EXPECT_EQ(projfile_declared_count(k.tag, cc, flags, &n), k.type) << k.id;
        if (k.type > 0) {
            EXPECT_EQ(n, k.count) << k.id;
        }
    }
}

TEST(SectionCatalogue, CountsComeFromTheDocument) {
    Document doc{};
    // Four points and six edges; with ea 1 the expected counts are 3 × 4 = 12 for PUNKTE, 4 × 6 =
    // 24 for KANTEN1 and 6 × 256 for KT_ATTRI3.
    doc_point_count(&doc, 4);
    doc_edge_count(&doc, 6);
    const int flags[38] = {};
    File f = write_project_directory(&doc, flags, 1);
    const Bytes b = contents(f.get());
    // Walks the 30-byte entries from byte 13 up to 10873, the same range as in the empty project,
    // and returns the count of the first entry with that name, or -1 if none matches.
    auto count_of = [&](const char* name) {
        for (size_t e = 13; e < 10873; e += 30)
            if (name_at(b, e) == name) return le32(b, e + 22);
        return -1;
    };
    EXPECT_EQ(count_of("PUNKTE"), 12);
    EXPECT_EQ(count_of("KANTEN1"), 24);
    EXPECT_EQ(count_of("KT_ATTRI3"), 6 * 256);
    // MAKROS stays at 0 because nothing in the document sets a count for it.
    EXPECT_EQ(count_of("MAKROS"), 0);
    doc_point_count(&doc, 0);
    doc_edge_count(&doc, 0);
}

}  // namespace KV_FILE_ID
