// The two older text layouts, from hand-made containers. Both measure the
// text widths with the fonts, which needs the window system's fonts.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "container_builder.h"
#include "drawing2d/text_sections.h"
#include "drawing2d/texts.h"
#include "model/document.h"
#include "projectfile/project_reader.h"
#include "projectfile/section_container.h"
#include "tests/support/test_document.h"

namespace KV_FILE_ID {
using namespace kvtest;

using Bytes = std::vector<unsigned char>;

// Owns the container bytes along with the open stream and its reader, so one object carries all
// that read_texts needs; the constructor fails the test unless the header read returns 0.
struct Opened {
    Bytes bytes;
    FILE* f = nullptr;
    std::unique_ptr<ProjfileReader> r = std::make_unique<ProjfileReader>();
    explicit Opened(Bytes b) : bytes(std::move(b)) {
        projfile_reader_init(r.get());
        f = fixture_open(bytes);
        EXPECT_EQ(projfile_read_header(f, r.get()), 0);
    }
    ~Opened() { std::fclose(f); }
};

// The texts of the file read as the project reader reads them.
void read_texts(Opened& o, Document* doc) {
    // The steps follow the project reader's order: count, header, then table and leaders; a
    // nonzero header result returns before either is read.
    text2d_read_count(o.f, doc, o.r.get());
    if (text2d_read_header(o.f, doc, o.r.get()) != 0) return;
    // Any value of 1 or more from this integer section sets the older-layout flag, and the same
    // flag goes to both the table read and the leader read.
    const int old = projfile_read_int_section(o.f, 0, 76, o.r.get()) >= 1 ? 1 : 0;
    text2d_read_table(o.f, doc, old, o.r.get());
    text2d_read_leaders(o.f, doc, old, o.r.get());
}

// Copies the string unit by unit for the char16_t section.
std::vector<char16_t> utf16(const std::u16string& s) {
    return {s.begin(), s.end()};
}

// Two texts in the columnar layout; the first one's widest line is its
// second, which is the second text.
Bytes columnar(bool with_unicode = true) {
    ContainerBuilder b;
    b.standard_header()
        .section<int32_t>("TEXT_ANZAHL", 4, {2})
        .section<int32_t>("TEXT_INT", 4, {5, 6, 1, 9, 2, -3, 4, 3, 1, 9, 1, 0, 4, 8})
        .section<int32_t>("TEXT_INT2", 4, {0, 0, 0, 0})
        .section<int32_t>("TEXT_INT3", 4, {1, 0, 0, 1})
        .section<double>("TEXT_DOUBLE", 7, {1, 2, 3, 4, 0, 0, 0, 0, 15, 30, 5, 5, 0, 0.5});
    // Two 32-byte font name slots, zero-filled so each name ends at its first null byte.
    std::string fonts(64, '\0');
    std::memcpy(&fonts[0], "Liberation Sans", 15);
    std::memcpy(&fonts[32], "Liberation Sans", 15);
    b.section<char>("TEXT_TCHAR", 1, std::vector<char>(fonts.begin(), fonts.end()));
    // All the texts' characters come from this single section; the load-nothing test depends on
    // leaving it out.
    if (with_unicode) b.section<char16_t>("TEXT_UNICODE", 8, utf16(u"ab\nWWWWWWWWW"));
    b.section<int32_t>("LEADERS_1_INT", 4, {1})
        .section<int32_t>("LEADERS_INT", 4, {6, 2, 3, 9})
        .section<double>("LEADERS_DOUBLE", 7, {7, 8, 9, 1.5});
    return b.bytes();
}

TEST(OlderTextLayouts, ColumnarFilesAreReadAndMeasured) {
    TestDocument doc;
    Opened o(columnar());
    read_texts(o, doc.d);
    ASSERT_EQ(doc->text_count, 2);
    ASSERT_NE(doc->text_columns, nullptr);
    const TextColumns& c = *doc->text_columns;
    // The one character stream is split between the texts: the first gets four units, line break
    // included, and the second gets the remaining eight W's.
    EXPECT_EQ(c.text[1], "ab\nW");
    EXPECT_EQ(c.text[2], "WWWWWWWW");
    EXPECT_EQ(c.serial[1], 5);
    EXPECT_EQ(c.serial[2], 6);
    EXPECT_EQ(c.anchor[2], 9);
    EXPECT_EQ(c.plane[1], 2);
    EXPECT_EQ(c.layer[2], 3);
    EXPECT_EQ(c.pen[1], 1);
    EXPECT_EQ(c.relativeSize[1], 1);
    EXPECT_EQ(c.bold[1], 1);
    EXPECT_EQ(c.italic[2], 1);
    EXPECT_EQ(c.ownerPartId[1], 0);
    EXPECT_EQ(c.ownerPoint[1], 0);
    EXPECT_EQ(c.x[2], 2);
    EXPECT_EQ(c.angle[1], 15);
    EXPECT_EQ(c.height[2], 5);
    EXPECT_EQ(c.widthFactor[2], 0.5);
    EXPECT_STREQ(c.fontName[1].data(), "Liberation Sans");
    // Widths are measured: the wider of "ab" and "W" for the first text.
    EXPECT_GT(c.width[1], 0);
    // The second text is eight W's, while the first is only as wide as the wider of "ab" and one
    // W, hence the factor of four.
    EXPECT_GT(c.width[2], 4 * c.width[1]);

    ASSERT_EQ(doc->text_point_count, 1);
    const LeaderColumns& l = *doc->leader_columns;
    EXPECT_EQ(l.textSerial[1], 6);
    EXPECT_EQ(l.pen[1], 2);
    EXPECT_EQ(l.lineType[1], 3);
    EXPECT_EQ(l.side[1], 9);
    EXPECT_EQ(l.partId[1], 0);
    EXPECT_EQ(l.x[1], 7);
    EXPECT_EQ(l.arrowLength[1], 1.5);
}

TEST(OlderTextLayouts, ColumnarFileWithoutItsTextsLoadsNone) {
    TestDocument doc;
    Opened o(columnar(false));
    read_texts(o, doc.d);
    EXPECT_EQ(doc->text_count, 0);
    // Without the character section, no text is kept and the columns are never made, even though
    // the counts and numbers are present.
    EXPECT_EQ(doc->text_columns, nullptr);
}

// ---- fixed records -------------------------------------------------------------

template <class T>
void put(Bytes& b, size_t at, T v) {
    // Writes the bytes of v in host order at offset at; the buffer must already be long enough.
    std::memcpy(&b[at], &v, sizeof v);
}

// A record section: the record count, then the records.
Bytes records(int n, const Bytes& data) {
    // Four bytes for the 32-bit record count, followed by the records as given.
    Bytes b(4);
    put<int32_t>(b, 0, n);
    b.insert(b.end(), data.begin(), data.end());
    return b;
}

TEST(OlderTextLayouts, FixedRecordsGiveTextsAndTheirLeaders) {
    TestDocument doc;
    doc->pens.screen[5][0] = 0.2;
    doc->pens.screen[5][1] = 0.4;
    doc->pens.screen[5][2] = 0.6;
    // Screen pen 5's colour packed as bytes: 0.2, 0.4 and 0.6 times 255 give 51, 102 and 153,
    // which the reader maps back to pen 5, as c.pen[2] checks below.
    const int32_t pen5 = 51 | 102 << 8 | 153 << 16;

    // One font record serves all three texts; the checks below show 700 at offset 16 giving bold,
    // byte 20 giving italic, the -4.0 at 64 giving a height of 4.0, and offset 72 giving the width
    // factor.
    Bytes font(80, 0);  // no face name
    put<int32_t>(font, 16, 700);
    font[20] = 1;
    put<double>(font, 64, -4.0);
    put<double>(font, 72, 0.5);

    // Three 360-byte text records; the value at offset 8 becomes x (10, 20, 30), and offset 304
    // holds the pen colour, pen5 only for the second record.
    Bytes texts(3 * 360, 0);
    const char* words[] = {"eins", "zwei", "drei"};
    for (int i = 0; i < 3; ++i) {
        const size_t r = static_cast<size_t>(i) * 360;
        put<int32_t>(texts, r, 0);
        put<int16_t>(texts, r + 4, 2);
        put<double>(texts, r + 8, 10.0 * (i + 1));
        put<double>(texts, r + 16, 5.0);
        put<double>(texts, r + 24, 0.0);
        put<double>(texts, r + 32, 3.7);
        std::memcpy(&texts[r + 40], words[i], 4);
        put<int32_t>(texts, r + 304, i == 1 ? pen5 : 0x123456);
        // The 5.0 in the first record and 1.0 in the others come back as relativeSize 1 and 0.
        put<double>(texts, r + 344, i == 0 ? 5.0 : 1.0);
    }
    // One 56-byte leader record per text; an all-zero record adds no leader, so only the third
    // text yields one.
    Bytes leaders(3 * 56, 0);
    put<int32_t>(leaders, 2 * 56, 1);  // only the third text has a leader
    put<double>(leaders, 2 * 56 + 8, -2.0);
    put<double>(leaders, 2 * 56 + 16, 3.0);
    put<int32_t>(leaders, 2 * 56 + 24, 7);
    put<int32_t>(leaders, 2 * 56 + 28, 2);
    put<double>(leaders, 2 * 56 + 32, 11.0);
    put<double>(leaders, 2 * 56 + 48, 1.25);

    ContainerBuilder b;
    b.standard_header()
        .section<unsigned char>("NEU_LOGFONTS", 10, records(1, font))
        .count(80)
        .section<unsigned char>("NEU_TEXTS", 10, records(3, texts))
        .count(3 * 360)
        .section<unsigned char>("NEU_LEADERS", 10, records(3, leaders))
        .count(3 * 56);
    Opened o(b.bytes());
    read_texts(o, doc.d);

    ASSERT_EQ(doc->text_count, 3);
    const TextColumns& c = *doc->text_columns;
    for (int i = 1; i <= 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(c.text[i], words[i - 1]);
        // Serials come out as 1 to 3, following record order.
        EXPECT_EQ(c.serial[i], i);
        EXPECT_EQ(c.plane[i], 2);
        EXPECT_EQ(c.x[i], 10.0 * i);
        EXPECT_EQ(c.layer[i], 3);
        EXPECT_EQ(c.bold[i], 1);
        EXPECT_EQ(c.italic[i], 1);
        EXPECT_EQ(c.height[i], 4.0);
        EXPECT_EQ(c.widthFactor[i], 0.5);
        // With no face name in the font record, the reader falls back to Arial.
        EXPECT_STREQ(c.fontName[i].data(), "Arial");
        EXPECT_GT(c.width[i], 0);
    }
    EXPECT_EQ(c.pen[1], 1);
    EXPECT_EQ(c.pen[2], 5);
    EXPECT_EQ(c.relativeSize[1], 1);
    EXPECT_EQ(c.relativeSize[2], 0);
    EXPECT_EQ(c.anchor[1], 3);
    // The third text's anchor follows from its leader's side 7, unlike the 3 the other texts get.
    EXPECT_EQ(c.anchor[3], 9);  // its leader points to the right

    ASSERT_EQ(doc->text_point_count, 1);
    const LeaderColumns& l = *doc->leader_columns;
    EXPECT_EQ(l.textSerial[1], 3);
    // The leader end is the text position minus the record's offsets: x is 30 - (-2) = 32 and y is
    // 5 - 3 = 2.
    EXPECT_EQ(l.x[1], 30.0 + 2.0);
    EXPECT_EQ(l.y[1], 5.0 - 3.0);
    EXPECT_EQ(l.side[1], 7);
    EXPECT_EQ(l.pen[1], 7);
    EXPECT_EQ(l.lineType[1], 2);
    EXPECT_EQ(l.length[1], 11.0);
    EXPECT_EQ(l.arrowLength[1], 1.25);
}

}  // namespace KV_FILE_ID
