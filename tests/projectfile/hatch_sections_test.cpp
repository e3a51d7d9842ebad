// The hatch sections of the project file: the current generation through
// the project's writer and reader (the same bytes on a second save), the two
// older generations converted while reading, and damaged counts.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "container_builder.h"
#include "drawing2d/hatch_styles.h"
#include "drawing2d/hatch_tables.h"
#include "model/attribute_columns.h"
#include "model/document.h"
#include "platform/message_box.h"
#include "projectfile/project_reader.h"
#include "projectfile/project_writer.h"
#include "projectfile/section_container.h"
#include "projectfile/services_used.h"
#include "section_probe.h"
#include "test_env.h"
#include "tests/support/test_document.h"
#include "tools/make_sample/kitchen_model.h"

namespace KV_FILE_ID {
using namespace kvtest;

using Bytes = std::vector<unsigned char>;

// Each test starts from cleared geometry and document state, with message boxes in scripted mode
// and a fresh directory; the helpers below write a Document, pick one section's data out of the
// written bytes, and read bytes back in.
class HatchSections : public ::testing::Test {
protected:
    void SetUp() override {
        doc_geometry_cleanup();
        doc_document_cleanup();
        platform_message_box_set_scripted(true);
        dir_ = kv_test_fresh_dir("hatch_sections");
    }
    // Every call writes to the same h.kvo, so a second save in one test replaces the first file;
    // the bytes are read out at once, so the caller's copy stays valid after that.
    Bytes write(Document* doc) {
        const std::string p = dir_ + "/h.kvo";
        EXPECT_EQ(projfile_write_project_body(doc, p.c_str()), 0);
        return file_bytes(p);
    }
    // The data block of a section as the directory places it.
    static Bytes section_bytes(const Bytes& b, int tag) {
        // Only the header is read, which fills the directory slots indexed by section tag; the
        // section data itself is not read here.
        ProbeReader r;
        FILE* f = fixture_open(b);
        EXPECT_EQ(projfile_read_header(f, r.get()), 0);
        std::fclose(f);
        const ProjfileDirEntry& e = r->slots[tag];
        EXPECT_GT(e.offset, 0);
        EXPECT_GE(e.block_end, e.offset);
        // An absent entry (offset 0 or less), an inverted block or one past the file's end returns
        // no bytes: the EXPECTs above record the failure, and this guard keeps the Bytes range
        // from leaving b.
        if (e.offset <= 0 || e.block_end < e.offset || e.block_end > int64_t(b.size())) return {};
        return Bytes(b.begin() + e.offset, b.begin() + e.block_end);
    }
    // Used only with bytes expected to be well formed, so any failure of the read fails the test.
    static void read(const Bytes& b, Document* into) {
        ProbeReader r;
        FILE* f = fixture_open(b);
        EXPECT_EQ(projfile_read_object_file(f, into, 0, nullptr, r.get()), 0);
        std::fclose(f);
    }
    std::string dir_;
};

// A board (six faces) with two styles, two patterns and keys on its faces.
void hatched(Document* d) {
    // Style a is type 1; style b reuses the same struct, so it keeps a's angle, spacing, line
    // type, pen and reserve value and adds type 6, object units, edge-relative sizing and pattern
    // key 2.
    kitchen::add_board(d, 0, 0, 0, 600, 400, 19, 3);
    HatchStyle s{};
    s.type = 1;
    s.angle = 30;
    s.spacing = 2.5;
    s.lineType = 2;
    s.pen = 4;
    s.reserveValue = 0.75;
    const int a = hatch_style_append(d, &s);
    s.type = 6;
    s.objectUnits = 1;
    s.relativeToLongestEdge = 1;
    s.patternKey = 2;
    const int b = hatch_style_append(d, &s);
    // The pattern number is set on the stored copy after the append, so the written value comes
    // from the Document's table.
    d->hatch_styles[b].patternNumber = 5;
    // Pattern 0 gets 3 points and 2 segments, pattern 1 gets 4 points and 1 segment, each with one
    // file; the arrays are indexed from 1.
    for (int k = 0; k < 2; ++k) {
        Drawing2D p;
        hatch_pattern_init(&p);
        ASSERT_EQ(hatch_pattern_alloc(3 + k, 2 - k, 1, 0, &p), 0);
        p.kind = 7 * k;
        p.value = 1.5 + k;
        p.pointCount = 3 + k;
        p.segmentCount = 2 - k;
        p.fileCount = 1;
        for (int i = 1; i <= p.pointCount; ++i) {
            p.points[i][0] = i * 1.25 + k;
            p.points[i][1] = -i * 0.5;
        }
        for (int i = 1; i <= p.segmentCount; ++i) {
            // Segment i runs from point i to point i + 1, so the last segment ends on the last
            // point (segment 2 of pattern 0 ends on point 3).
            p.segmentStart[i] = i;
            p.segmentEnd[i] = i + 1;
            p.segmentLineType[i] = 3 + i;
            p.segmentPen[i] = 10 + i;
        }
        std::snprintf(p.fileNames[1], sizeof p.fileNames[1], "/patterns/p%d.kvo", k);
        p.fileBoxes[1][1] = 20 + k;
        p.fileBoxes[1][3] = 10 + k;
        hatch_pattern_append(d, &p);
        // p is released once appended and is not touched after that.
        hatch_pattern_free(&p);
    }
    // Face 1 takes style a's key and face 4 style b's; face 2 only gets a covering id equal to
    // style a's key, and faces 3, 5 and 6 keep none.
    hatch_set_face_hatch_key(d, 1, d->hatch_styles[a].key);
    hatch_set_face_hatch_key(d, 4, d->hatch_styles[b].key);
    hatch_set_face_covering_id(d, 2, d->hatch_styles[a].key);
}

TEST_F(HatchSections, CurrentSectionsSurviveWriterAndReaderByteForByte) {
    TestDocument d;
    hatched(d.d);
    const Bytes first = write(d.d);
    TestDocument back;
    read(first, back.d);
    ASSERT_EQ(back->hatch_style_count, 2);
    ASSERT_EQ(back->hatch_pattern_count, 2);
    for (int i = 1; i <= 2; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(hatch_style_equal(0, &back->hatch_styles[i], &d->hatch_styles[i]), 1);
        // The pattern number and the pattern key are compared on their own as well as through the
        // equality calls.
        EXPECT_EQ(back->hatch_styles[i].patternNumber, d->hatch_styles[i].patternNumber);
        EXPECT_EQ(hatch_pattern_equal(1, &back->hatch_patterns[i], &d->hatch_patterns[i]), 1);
        EXPECT_EQ(back->hatch_patterns[i].key, d->hatch_patterns[i].key);
    }
    EXPECT_EQ(back->hatch_styles[2].patternNumber, 5);
    for (int f = 1; f <= 6; ++f) {
        SCOPED_TRACE(f);
        EXPECT_EQ(back->faces.hatch[f].hatchKey, d->faces.hatch[f].hatchKey);
        EXPECT_EQ(back->faces.hatch[f].coveringId, d->faces.hatch[f].coveringId);
    }
    // Saved again, the hatch sections come out the same.
    const Bytes second = write(back.d);
    // 175 and 299 hold the faces' hatch keys and covering ids, 176 and 179 the style and pattern
    // counts, and 177 the style keys; the rest are the other hatch sections.
    for (int tag : {175, 299, 176, 177, 178, 179, 180, 181, 182, 183, 184}) {
        SCOPED_TRACE(tag);
        EXPECT_EQ(section_bytes(second, tag), section_bytes(first, tag));
    }
}

TEST_F(HatchSections, ADocumentWithoutPatternsReadsBackWithout) {
    TestDocument d;
    kitchen::add_board(d.d, 0, 0, 0, 600, 400, 19, 3);
    HatchStyle s{};
    s.type = 5;
    s.pen = 2;
    hatch_style_append(d.d, &s);
    const Bytes bytes = write(d.d);
    // With a style but no pattern, the pattern count section still holds one word, and it is 0.
    EXPECT_EQ((section_run<int32_t>(bytes, 179, PROJFILE_INT32, 1)), std::vector<int32_t>{0});
    TestDocument back;
    read(bytes, back.d);
    EXPECT_EQ(back->hatch_pattern_count, 0);
    EXPECT_EQ(back->hatch_style_count, 1);
}

TEST_F(HatchSections, CountsLargerThanTheirSectionsReadNothing) {
    TestDocument d;
    hatched(d.d);
    const Bytes good = write(d.d);
    for (int tag : {176, 179}) {
        SCOPED_TRACE(tag);
        Bytes bad = good;
        // Word 0 of the count section becomes 268435456 (1 << 28); the read's result is not
        // checked, only that no style or pattern of that kind is made.
        patch_section_int(bad, tag, 0, 1 << 28);
        TestDocument back;
        ProbeReader r;
        FILE* f = fixture_open(bad);
        projfile_read_object_file(f, back.d, 0, nullptr, r.get());
        std::fclose(f);
        EXPECT_EQ(tag == 176 ? back->hatch_style_count : back->hatch_pattern_count, 0);
    }
}

// A face whose key names no style would lose its hatch or coating in the
// merge, and a style key that is not positive or repeats names no style or
// two: each refuses the file, naming the section.
TEST_F(HatchSections, KeysThatNameNoStyleRefuseTheFile) {
    TestDocument d;
    hatched(d.d);
    const Bytes good = write(d.d);
    const int first = d->hatch_styles[1].key, second = d->hatch_styles[2].key;
    // Each case patches one int32 word (counted from 0) of one section and names the section the
    // refusal must report.
    const struct {
        const char* what;
        int tag, word;
        int32_t value;
        int named;
    } cases[] = {
        {"face 1's hatch key names no style", 175, 0, 77, 175},
        {"face 2's hatch key -1", 175, 1, -1, 175},
        {"face 2's coating key names no style", 299, 1, 77, 299},
        {"style 2 takes style 1's key", 177, 1, first, 177},
        {"style 1's key 0", 177, 0, 0, 177},
        {"style 1's key -1", 177, 0, -1, 177},
        {"style 2's key one past the largest", 177, 1, second + 1, 175},
    };
    // For section 175, word 0 is face 1 and word 1 is face 2. The last case leaves no duplicate
    // style key, but face 4's key, which named style 2, now names no style, so the refusal names
    // 175 and not 177.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Bytes bad = good;
        patch_section_int(bad, c.tag, c.word, c.value);
        TestDocument back;
        ProbeReader r;
        FILE* f = fixture_open(bad);
        EXPECT_EQ(projfile_read_object_file(f, back.d, 0, nullptr, r.get()), -1);
        std::fclose(f);
        EXPECT_EQ(r->error.tag, c.named);
    }
    // Unchanged, the same keys read back.
    TestDocument back;
    // Read without damage, face 2's covering id is still style 1's key.
    read(good, back.d);
    EXPECT_EQ(back->faces.hatch[2].coveringId, first);
}

// ---- older generations ---------------------------------------------------------------------

// Reads the hatch sections of a built container into a Document.
void read_built(const ContainerBuilder& b, Document* d, int faces) {
    // The container holds only a header and hatch sections, so hatch_read_styles is called
    // directly with the face count the older sections are read against; it is expected to return
    // 1.
    const Bytes bytes = b.bytes();
    ProbeReader r;
    FILE* f = fixture_open(bytes);
    ASSERT_EQ(projfile_read_header(f, r.get()), 0);
    EXPECT_EQ(hatch_read_styles(f, d, faces, r.get()), 1);
    std::fclose(f);
}

TEST_F(HatchSections, OldestValuesBecomeStyles) {
    const struct {
        double s, v;
        int type;
        double angle, spacing;
        int lineType, pen;
    } cases[] = {{0.5, 45.0103, 1, 45, 0.5, 1, 3},   {-0.5, 45.0103, 2, 45, 0.5, 1, 3},
                 {0.5, 2.0103, 5, 2, 0.5, 1, 3},     {0.5, 45.0, 0, 45, 0.5, 0, 0},
                 {0.5, -30.0205, 1, -30, 0.5, 2, 5}, {0.5, 45.0103, 1, 45, 0.5, 1, 3}};
    // Each face contributes the pair (s, v) to one flat run of doubles, in face order.
    std::vector<double> values;
    for (const auto& c : cases) {
        values.push_back(c.s);
        values.push_back(c.v);
    }
    TestDocument d;
    read_built(ContainerBuilder().standard_header().section("SCHRAFFUR", PROJFILE_DOUBLE, values),
               d.d, 6);
    for (int i = 1; i <= 6; ++i) {
        SCOPED_TRACE(i);
        const auto& c = cases[i - 1];
        const int key = d->faces.hatch[i].hatchKey;
        const int s = hatch_find_style(*d, key);
        // Face 4's pair gives type 0, line type 0 and pen 0, yet the face still gets a style.
        ASSERT_GE(s, 1);
        EXPECT_EQ(hatch_style_type(*d, s), c.type);
        EXPECT_DOUBLE_EQ(hatch_style_angle(*d, s), c.angle);
        EXPECT_DOUBLE_EQ(hatch_style_spacing(*d, s), c.spacing);
        EXPECT_EQ(hatch_style_linetype(*d, s), c.lineType);
        EXPECT_EQ(hatch_style_pen(*d, s), c.pen);
    }
    // Face 6 repeats face 1's pair, so the two share one style and six faces make five styles.
    EXPECT_EQ(d->faces.hatch[6].hatchKey, d->faces.hatch[1].hatchKey) << "equal values share";
    EXPECT_EQ(d->hatch_style_count, 5);
}

TEST_F(HatchSections, OldRecordsBecomeStylesAndPatterns) {
    // Faces: code -1, code 100 (regular in object units), a pattern of three
    // segments relative to the longest edge, and code 105.
    const std::vector<int32_t> codes = {-1, 100, 5, 105};
    // Only face 3 has a nonzero value here; it is the face with three segments.
    const std::vector<int32_t> q = {0, 0, -3, 0};
    // L = 1 + 1 + 3 + 1.
    const std::vector<int32_t> types = {1, 2, 4, 5, 6, 1};
    // Face 3's entries are positions 3 to 5 (types 4, 5, 6 and pens 11, 12, 13), so its segment 1
    // is expected with line type 4 and pen 11.
    const std::vector<int32_t> pens = {1, 7, 11, 12, 13, 1};
    std::vector<int32_t> ints = codes;
    for (const auto* run : {&q, &types, &pens}) ints.insert(ints.end(), run->begin(), run->end());
    // The first sixteen doubles are four runs of one value per face: face 2's entries give the
    // angle 15 and spacing 2.5 expected below, and face 3's entries give the tile of 30 by 20.
    std::vector<double> d4 = {0, 15, 0, 0, 0, 2.5, 0, 0, 0, 0, 30, 0, 0, 0, 20, 0};
    // Segment runs over L: starts x, y, ends x, y. Only pattern faces have
    // values there, one after the other from the start of each run (unlike
    // the line types and pens, where every face has its place).
    const std::vector<double> sx = {1, 2, 3, 0, 0, 0}, sy = {0, 1, 2, 0, 0, 0};
    const std::vector<double> ex = {4, 5, 6, 0, 0, 0}, ey = {7, 8, 9, 0, 0, 0};
    for (const auto* run : {&sx, &sy, &ex, &ey}) d4.insert(d4.end(), run->begin(), run->end());
    TestDocument d;
    read_built(ContainerBuilder()
                   .standard_header()
                   .section("SCHRAFFUR_INT", PROJFILE_INT32, ints)
                   .section("SCHRAFFUR_DOUBLE", PROJFILE_DOUBLE, d4),
               d.d, 4);
    EXPECT_EQ(d->faces.hatch[1].hatchKey, 0);
    const int regular = hatch_find_style(*d, d->faces.hatch[2].hatchKey);
    ASSERT_GE(regular, 1);
    EXPECT_EQ(hatch_style_type(*d, regular), 1);
    EXPECT_EQ(hatch_style_flags(*d, regular), 1);
    EXPECT_DOUBLE_EQ(hatch_style_angle(*d, regular), 15);
    EXPECT_DOUBLE_EQ(hatch_style_spacing(*d, regular), 2.5);
    EXPECT_EQ(hatch_style_pen(*d, regular), 7);

    const int patterned = hatch_find_style(*d, d->faces.hatch[3].hatchKey);
    ASSERT_GE(patterned, 1);
    EXPECT_EQ(hatch_style_type(*d, patterned), 6);
    EXPECT_EQ(hatch_style_mode(*d, patterned), 1);
    const int p = hatch_find_pattern(*d, hatch_style_pattern_key(*d, patterned));
    ASSERT_GE(p, 1);
    EXPECT_EQ(hatch_pattern_kind(*d, p), 7);
    EXPECT_EQ(hatch_pattern_point_count(*d, p), 6);
    EXPECT_EQ(hatch_pattern_segment_count(*d, p), 3);
    EXPECT_EQ(hatch_pattern_segment_linetype(*d, p, 1), 4);
    EXPECT_EQ(hatch_pattern_segment_pen(*d, p, 1), 11);
    EXPECT_EQ(hatch_pattern_segment_start(*d, p, 2), 3);
    // Point 4 reads (5, 8), the second values of the end runs.
    EXPECT_DOUBLE_EQ(hatch_pattern_point_x(*d, p, 4), 5);
    EXPECT_DOUBLE_EQ(hatch_pattern_point_y(*d, p, 4), 8);
    EXPECT_DOUBLE_EQ(hatch_pattern_tile_width(*d, p), 30);
    EXPECT_DOUBLE_EQ(hatch_pattern_tile_height(*d, p), 20);

    EXPECT_EQ(d->faces.hatch[4].hatchKey, 0) << "a pattern without line work stays unhatched";
}

TEST_F(HatchSections, OldRunsShorterThanTheirCountsFallBackToTheCurrentSections) {
    // The segment counts promise more values than the sections hold.
    const std::vector<int32_t> ints = {5, 1 << 20, 1, 1};
    const std::vector<double> d4 = {0, 0, 0, 0};
    TestDocument d;
    read_built(ContainerBuilder()
                   .standard_header()
                   .section("SCHRAFFUR_INT", PROJFILE_INT32, ints)
                   .section("SCHRAFFUR_DOUBLE", PROJFILE_DOUBLE, d4),
               d.d, 1);
    // The container has no current hatch sections either, so no style is made at all.
    EXPECT_EQ(d->hatch_style_count, 0);
    // Faces without entries read as not hatched.
    EXPECT_TRUE(!d->faces.hatch || d->faces.hatch[1].hatchKey == 0);
}

// The faces' entries are made only for a value other than 0, wherever it
// comes: in a later run of the read, or only among the covering ids.
TEST_F(HatchSections, FaceEntriesHoldEveryValueWhereverTheFirstComes) {
    // The loop below checks entries 0 through kFaces + 1, so the entry array must reach one past
    // the last face, with entries 0 and kFaces + 1 staying 0.
    constexpr int kFaces = 70'000;  // more than one run of the read
    const struct {
        const char* what;
        int key_face, covering_face;
    } cases[] = {{"a key at the last face", kFaces, 0},
                 {"a covering id only", 0, 1},
                 {"a covering id in a later run", 0, kFaces - 1},
                 {"both", 2, kFaces}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<int32_t> keys(kFaces, 0), coverings(kFaces, 0);
        // Face f's value sits at index f - 1 of its run.
        if (c.key_face > 0) keys[c.key_face - 1] = 7;
        if (c.covering_face > 0) coverings[c.covering_face - 1] = 9;
        TestDocument d;
        read_built(ContainerBuilder()
                       .standard_header()
                       .section("FSCHRAFFUR_INTS", PROJFILE_INT32, keys)
                       .section("FBELAGID_INTS", PROJFILE_INT32, coverings),
                   d.d, kFaces);
        const FaceHatchEntry* e = d->faces.hatch;
        ASSERT_NE(e, nullptr);
        for (int f = 0; f <= kFaces + 1; ++f) {
            // Only the one face the case names holds 7 or 9; every other entry, including entry 0,
            // stays 0.
            ASSERT_EQ(e[f].hatchKey, f > 0 && f == c.key_face ? 7 : 0) << f;
            ASSERT_EQ(e[f].coveringId, f > 0 && f == c.covering_face ? 9 : 0) << f;
        }
    }
}

}  // namespace KV_FILE_ID
