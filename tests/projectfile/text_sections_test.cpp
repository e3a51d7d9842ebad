// The 2D text sections: round trips through the project's writer and reader,
// what the writer leaves out, damaged sections, and the append into an open
// Document with new serials.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "container_builder.h"
#include "drawing2d/text_sections.h"
#include "drawing2d/texts.h"
#include "model/attribute_columns.h"
#include "model/document.h"
#include "platform/message_box.h"
#include "projectfile/project_reader.h"
#include "projectfile/project_writer.h"
#include "projectfile/section_container.h"
#include "test_env.h"
#include "tests/support/test_document.h"
#include "tools/make_sample/kitchen_model.h"

namespace KV_FILE_ID {
using namespace kvtest;

using Bytes = std::vector<unsigned char>;

// Tag numbers of the text sections, used to index the reader's slot table (r->slots[tag].offset)
// and to match the tag a refused read names in damage.tag.
constexpr int kTextAnzahl = 145, kTextInt = 146, kTextUnicode = 149, kLeaders1Int = 150,
              kLeadersInt = 151, kLeadersDouble = 152, kTextVersion = 161;

// The same settings are given to every leader in these tests, so the round trip expects each
// leader to come back with arrowLength 2.5, length 12.0, lineType 4 and pen 6.
const LeaderSettings kLeader{2.5, 12.0, 4, 6};

// Owns one heap ProjfileReader, initialised on construction and freed with the wrapper; a test
// uses a fresh one for each pass so header slots and damage from one read do not carry into the
// next.
struct Reader {
    std::unique_ptr<ProjfileReader> r = std::make_unique<ProjfileReader>();
    Reader() { projfile_reader_init(r.get()); }
    ProjfileReader* get() { return r.get(); }
    ProjfileReader* operator->() { return r.get(); }
};

class TextSections : public ::testing::Test {
protected:
    // Both the geometry and the document state are cleared before each test, and message boxes are
    // scripted because the damaged-section test makes the reader refuse files.
    void SetUp() override {
        doc_geometry_cleanup();
        doc_document_cleanup();
        platform_message_box_set_scripted(true);
        dir_ = kv_test_fresh_dir("text_sections");
    }

    // Each call overwrites the same t.kvo in the test's fresh directory and hands back its bytes,
    // so earlier results must be kept as returned copies.
    Bytes write(Document* doc) {
        const std::string p = dir_ + "/t.kvo";
        EXPECT_EQ(projfile_write_project_body(doc, p.c_str()), 0);
        return file_bytes(p);
    }
    // The file read into a scratch Document, as the loader reads it.
    static void read(const Bytes& b, Document* into, Reader& r, int drop = 0) {
        FILE* f = fixture_open(b);
        EXPECT_EQ(projfile_read_object_file(f, into, drop, nullptr, r.get()), 0);
        std::fclose(f);
    }

    std::string dir_;
};

// Two texts with every field set, one of them attached, with three leaders.
void annotated(Document* d) {
    // The board gives the attached text a part to belong to; text a has nonzero owner arguments, b
    // has zeros and stays free.
    kitchen::add_board(d, 0, 0, 0, 600, 400, 19, 3);
    const int a = text2d_create(d, "Ärger\nzwei Zeilen", 5, -2, 3, 1, 12.5, -4.25, 80, 370, 7, 4, 1,
                                700, 1, 3.5, 0.8, "Liberation Serif");
    const int b = text2d_create(d, "", 12, 3, 0, 0, 1, 2, 0, -30, 2, 9, 0, 300, 0, 10, 0, "");
    text2d_point_add(d, text2d_serial(*d, a), 2, 1, 5, 6, 4, &kLeader);
    text2d_point_add(d, text2d_serial(*d, b), 0, 0, -7, 8, 9, &kLeader);
    text2d_point_add(d, text2d_serial(*d, a), 0, 0, 1.5, 2.5, 1, &kLeader);
}

// Compares every stored column of the reread texts with the source Document's accessors, index by
// index from 1, then checks three leaders the same way.
TEST_F(TextSections, TextsAndLeadersSurviveTheWriterAndReader) {
    TestDocument doc, scratch;
    annotated(doc.d);
    Reader r;
    read(write(doc.d), scratch.d, r);

    ASSERT_EQ(scratch->text_count, 2);
    ASSERT_NE(scratch->text_columns, nullptr);
    const TextColumns& c = *scratch->text_columns;
    for (int i = 1; i <= 2; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(c.text[i], text2d_text(*doc, i));
        EXPECT_EQ(c.serial[i], text2d_serial(*doc, i));
        EXPECT_EQ(c.anchor[i], text2d_anchor(*doc, i));
        EXPECT_EQ(c.plane[i], text2d_plane(*doc, i));
        EXPECT_EQ(c.ownerPartId[i], text2d_owner_key(*doc, i));
        EXPECT_EQ(c.ownerPoint[i], text2d_owner_point_number(*doc, i));
        EXPECT_EQ(c.layer[i], text2d_layer(doc.d, -1, i));
        EXPECT_EQ(c.pen[i], text2d_pen(*doc, i));
        EXPECT_EQ(c.relativeSize[i], text2d_relative_size(*doc, i));
        EXPECT_EQ(c.bold[i], text2d_bold(*doc, i));
        EXPECT_EQ(c.italic[i], text2d_italic(*doc, i));
        EXPECT_EQ(c.x[i], doc->texts[i].x);
        EXPECT_EQ(c.y[i], doc->texts[i].y);
        EXPECT_EQ(c.width[i], text2d_width(*doc, i));
        EXPECT_EQ(c.angle[i], text2d_angle(*doc, i));
        EXPECT_EQ(c.height[i], text2d_raw_height(*doc, i));
        EXPECT_EQ(c.widthFactor[i], text2d_width_factor(*doc, i));
        EXPECT_STREQ(c.fontName[i].data(), doc->texts[i].fontName);
    }
    // The angle is stored reduced; the empty text has no units.
    EXPECT_EQ(c.angle[1], 10.0);
    EXPECT_EQ(c.angle[2], 330.0);
    EXPECT_EQ(c.wideLength[1], 17);
    EXPECT_EQ(c.wideLength[2], 0);
    EXPECT_EQ(c.text[2], "");

    ASSERT_EQ(scratch->text_point_count, 3);
    ASSERT_NE(scratch->leader_columns, nullptr);
    const LeaderColumns& l = *scratch->leader_columns;
    for (int j = 1; j <= 3; ++j) {
        SCOPED_TRACE(j);
        const TextPoint& p = doc->text_points[j];
        EXPECT_EQ(l.textSerial[j], p.textSerial);
        EXPECT_EQ(l.partId[j], p.partId);
        EXPECT_EQ(l.pointNumber[j], p.pointNumber);
        EXPECT_EQ(l.x[j], p.x);
        EXPECT_EQ(l.y[j], p.y);
        // Pen, line type, length and arrow length come from kLeader rather than from the source
        // points, since all three leaders were added with it.
        EXPECT_EQ(l.pen[j], 6);
        EXPECT_EQ(l.lineType[j], 4);
        EXPECT_EQ(l.length[j], 12.0);
        EXPECT_EQ(l.arrowLength[j], 2.5);
        EXPECT_EQ(l.side[j], p.side);
    }
}

// Checks at the header level which sections the writer emits, not only what the loader makes of
// them.
TEST_F(TextSections, WhatTheWriterLeavesOut) {
    TestDocument none, one;
    kitchen::add_board(none.d, 0, 0, 0, 600, 400, 19, 3);
    kitchen::add_board(one.d, 0, 0, 0, 600, 400, 19, 3);
    text2d_create(one.d, "only", 1, 1, 0, 0, 0, 0, 0, 0, 1, 1, 0, 400, 0, 5, 0, "Arial");

    // No texts: no version, no count, no leaders; the reader finds none.
    const Bytes empty = write(none.d);
    {
        Reader r;
        FILE* f = fixture_open(empty);
        ASSERT_EQ(projfile_read_header(f, r.get()), 0);
        std::fclose(f);
        // An offset of zero or less means the directory has no entry for that tag, so a Document
        // without texts writes none of these sections.
        for (int tag : {kTextVersion, kTextAnzahl, kTextInt, kLeaders1Int})
            EXPECT_LE(r->slots[tag].offset, 0) << tag;
        TestDocument scratch;
        Reader r2;
        read(empty, scratch.d, r2);
        EXPECT_EQ(scratch->text_count, 0);
    }
    // One text without leaders: the leader count 0 and nothing after it.
    const Bytes b = write(one.d);
    Reader r;
    FILE* f = fixture_open(b);
    ASSERT_EQ(projfile_read_header(f, r.get()), 0);
    int32_t version[2] = {};
    // The version section holds two int32 values; a file with texts is expected to carry 200 and
    // 0.
    ASSERT_EQ(projfile_read_section(f, version, 0, 1, PROJFILE_INT32, kTextVersion, r.get()), 0);
    EXPECT_EQ(version[0], 200);
    EXPECT_EQ(version[1], 0);
    // With texts but no leaders the leader count is written as 0, and the per-leader int and
    // double sections are left out.
    EXPECT_EQ(projfile_read_int_section(f, 0, kLeaders1Int, r.get()), 0);
    EXPECT_LE(r->slots[kLeadersInt].offset, 0);
    EXPECT_LE(r->slots[kLeadersDouble].offset, 0);
    std::fclose(f);
}

// Each case patches one int32 in a good file and expects the whole read to fail without leaving
// partial text data behind.
TEST_F(TextSections, DamagedSectionsLoadNoTexts) {
    TestDocument doc;
    annotated(doc.d);
    const Bytes good = write(doc.d);
    struct Case {
        const char* id;
        int tag;
        int64_t index;
        int32_t value;
        int damaged;  // the section the refused read names
    };
    // A length of run 7 of TEXT_INT that the UTF-16 section cannot hold, a
    // negative length, and a text count the sections cannot hold: the reader
    // makes no texts of them and the file is refused.
    const Case cases[] = {
        {"text longer than its section", kTextInt, 2 * 6 + 1, 100000, kTextUnicode},
        {"negative length", kTextInt, 2 * 6, -1, kTextInt},
        {"count beyond the sections", kTextAnzahl, 0, 1000000, kTextInt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        Bytes b = good;
        Reader r;
        {
            FILE* f = fixture_open(b);
            ASSERT_EQ(projfile_read_header(f, r.get()), 0);
            std::fclose(f);
        }
        // Skips 20 bytes past the section's offset, then 4 bytes per int32 value; for index 13
        // that is offset + 20 + 52 = offset + 72.
        const int64_t at = r->slots[c.tag].offset + 20 + 4 * c.index;
        std::memcpy(&b[static_cast<size_t>(at)], &c.value, 4);
        TestDocument scratch;
        // A second reader reads the patched bytes, so the failure is not masked by state from the
        // header pass.
        Reader r2;
        FILE* f = fixture_open(b);
        EXPECT_EQ(projfile_read_object_file(f, scratch.d, 0, nullptr, r2.get()), -1);
        std::fclose(f);
        // The damage record names bad_count and the section the read gave up on, which for the
        // over-long text is the UTF-16 section rather than the patched TEXT_INT.
        EXPECT_EQ(r2->damage.what, ProjfileFailure::bad_count);
        EXPECT_EQ(r2->damage.tag, c.damaged);
        // Zero texts and null text_columns show the reader drops what it had begun rather than
        // keeping a part.
        EXPECT_EQ(scratch->text_count, 0);
        EXPECT_EQ(scratch->text_columns, nullptr);
    }
}

// The source texts have serials 1 and 2; appended into a Document whose serials go up to 7, they
// must become 8 and 9.
TEST_F(TextSections, AppendedTextsGetSerialsAboveTheOpenDocuments) {
    TestDocument source, scratch, open;
    kitchen::add_board(source.d, 0, 0, 0, 600, 400, 19, 3);
    const int a =
        text2d_create(source.d, "a", 1, 1, 0, 0, 0, 0, 0, 0, 1, 1, 0, 400, 0, 5, 0, "Arial");
    const int b =
        text2d_create(source.d, "b", 1, 1, 1, 4, 0, 0, 0, 0, 1, 1, 0, 400, 0, 5, 0, "Arial");
    text2d_point_add(source.d, text2d_serial(*source, b), 1, 4, 0, 0, 1, &kLeader);
    text2d_point_add(source.d, text2d_serial(*source, a), 0, 0, 0, 0, 1, &kLeader);
    ASSERT_EQ(text2d_serial(*source, a), 1);
    ASSERT_EQ(text2d_serial(*source, b), 2);
    Reader r;
    read(write(source.d), scratch.d, r);

    // The open Document's largest serial is 7.
    for (int i = 0; i < 3; ++i)
        text2d_create(open.d, "o", 1, 1, 0, 0, 0, 0, 0, 0, 1, 1, 0, 400, 0, 5, 0, "Arial");
    // Raising the third text's serial to 7 makes the largest serial differ from the count of 3, so
    // the test shows the base is taken from the serials.
    open->texts[2].serial = 7;
    int base = -1;
    // 100 is the offset added to owner keys; base comes back as the open Document's largest
    // serial.
    ASSERT_EQ(text2d_remap_points(open.d, scratch->text_count, 3, 1, 100, &base, *scratch), 0);
    EXPECT_EQ(base, 7);
    ASSERT_EQ(text2d_append_points(open.d, scratch->text_point_count, base, 1, *scratch), 0);
    ASSERT_EQ(text2d_count(open.d, -1), 5);
    EXPECT_EQ(text2d_serial(*open, 4), 8);
    EXPECT_EQ(text2d_serial(*open, 5), 9);
    EXPECT_EQ(open->text_serial_max, 9);
    EXPECT_EQ(text2d_owner_key(*open, 4), 0);    // a free text stays free
    // b's owner key 4 plus the offset 100 gives 104; a's 0 means no owner and is left as 0.
    EXPECT_EQ(text2d_owner_key(*open, 5), 104);  // owners move by the offset
    ASSERT_EQ(text2d_point_count(open.d, -1), 2);
    // The leaders keep their order (b's first, then a's) and still find their texts after the
    // serials are renumbered.
    EXPECT_STREQ(text2d_text(*open, text2d_point_owner_index(*open, 1)), "b");
    EXPECT_STREQ(text2d_text(*open, text2d_point_owner_index(*open, 2)), "a");
    EXPECT_EQ(text2d_point_text(*open, 1), 4 + doc_part_id_max(*open));
    // A new text continues above them.
    EXPECT_EQ(text2d_serial(*open, text2d_create(open.d, "n", 1, 1, 0, 0, 0, 0, 0, 0, 1, 1, 0, 400,
                                                 0, 5, 0, "")),
              10);
}

}  // namespace KV_FILE_ID
