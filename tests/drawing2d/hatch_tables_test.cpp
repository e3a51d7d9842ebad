// Hatch styles and patterns of the Document: find-or-create from the hatch
// dialog's values, keys of appended records, the faces' cached slots, the
// longest edge of a face, and the neutral answers of the accessors.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "drawing2d/hatch_styles.h"
#include "drawing2d/hatch_tables.h"
#include "foundation/degree_math.h"
#include "foundation/grow_array.h"
#include "foundation/string_utils.h"
#include "model/part_assignments.h"
#include "model/part_info_columns.h"
#include "tests/model/mesh_fixture.h"
#include "tests/support/test_document.h"

namespace KV_FILE_ID {
using namespace kvtest;

// Dialog values with defaults: angle 45, spacing 10, line type 2, pen 3, and an empty file name or
// text. The tests change one argument at a time from these.
HatchDialogValues values(int type, double angle = 45, double spacing = 10, int linetype = 2,
                         int pen = 3, const char* file = "") {
    HatchDialogValues v{};
    v.type = type;
    v.angle = angle;
    v.distance = spacing;
    v.linetype = linetype;
    v.pen = pen;
    string_copy_bounded(v.file_name, file, sizeof v.file_name);
    return v;
}

// Two squares side by side, faces 1 and 2; a 100 x 50 rectangle, face 3.
void three_faces(Document* d) {
    add_mesh_part(d, {{0, 0, 0}, {100, 0, 0}, {100, 100, 0}, {0, 100, 0}}, {{1, 2, 3, 4}});
    add_mesh_part(d, {{200, 0, 0}, {300, 0, 0}, {300, 100, 0}, {200, 100, 0}}, {{1, 2, 3, 4}});
    add_mesh_part(d, {{0, 0, 10}, {100, 0, 10}, {100, 50, 10}, {0, 50, 10}}, {{1, 2, 3, 4}});
}

TEST(HatchStyles, FindOrCreateSharesEqualStylesAndKeepsDifferentOnesApart) {
    TestDocument d;
    const HatchDialogValues regular = values(1);
    const int key = hatch_style_find_or_create(d.d, &regular);
    ASSERT_GE(key, 1);
    EXPECT_EQ(hatch_style_find_or_create(d.d, &regular), key);
    // The angle is moved by half the geometric tolerance, so matching compares within that
    // tolerance rather than exactly.
    HatchDialogValues close = regular;
    close.angle += geom_tolerance / 2;
    EXPECT_EQ(hatch_style_find_or_create(d.d, &close), key) << "within the tolerance";
    // Three calls have returned one key and left a single style in the table.
    EXPECT_EQ(d->hatch_style_count, 1);

    // Each entry differs from the regular style in exactly one value; the last is type 9, whose
    // text "Oak" takes the place of a file name.
    const struct {
        const char* what;
        HatchDialogValues v;
    } others[] = {{"angle", values(1, 46)},
                  {"spacing", values(1, 45, 11)},
                  {"line type", values(1, 45, 10, 3)},
                  {"pen", values(1, 45, 10, 2, 4)},
                  {"type", values(2)},
                  {"coating text", values(9, 0, 0, 0, 0, "Oak")}};
    for (const auto& o : others) {
        SCOPED_TRACE(o.what);
        const int other = hatch_style_find_or_create(d.d, &o.v);
        EXPECT_GE(other, 1);
        EXPECT_NE(other, key);
        // A second call with the same values finds the style that the first call created, instead
        // of adding another.
        EXPECT_EQ(hatch_style_find_or_create(d.d, &o.v), other);
    }
    // For this type, object units are part of the match, unlike the filled type in the next test,
    // whose units are not kept.
    HatchDialogValues units = regular;
    units.object_units = 1;
    EXPECT_NE(hatch_style_find_or_create(d.d, &units), key);
}

TEST(HatchStyles, FilledTakesLineTypeOneAndReadsNoUnitsAndBadValuesMakeNothing) {
    TestDocument d;
    // Type 5 is given line type 4, pen 7 and object units 1. The style keeps only the pen; its
    // line type becomes 1 and its flags stay 0.
    HatchDialogValues filled = values(5, 0, 0, 4, 7);
    filled.object_units = 1;
    const int key = hatch_style_find_or_create(d.d, &filled);
    const int i = hatch_find_style(*d, key);
    ASSERT_GE(i, 1);
    EXPECT_EQ(hatch_style_linetype(*d, i), 1);
    EXPECT_EQ(hatch_style_flags(*d, i), 0);
    EXPECT_EQ(hatch_style_pen(*d, i), 7);

    // The counts are noted here, so the following failed calls can be shown to append nothing.
    const int styles = d->hatch_style_count, patterns = d->hatch_pattern_count;
    // Type 0, a bitmap without a file and a pattern file that cannot be opened each return 0.
    const HatchDialogValues none = values(0), bitmap = values(8),
                            pattern = values(6, 0, 1, 1, 1, "/nonexistent/pattern.kvo");
    EXPECT_EQ(hatch_style_find_or_create(d.d, &none), 0);
    EXPECT_EQ(hatch_style_find_or_create(d.d, &bitmap), 0) << "a bitmap needs its file";
    EXPECT_EQ(hatch_style_find_or_create(d.d, &pattern), 0);
    EXPECT_EQ(d->hatch_style_count, styles);
    EXPECT_EQ(d->hatch_pattern_count, patterns);

    // A bitmap and a coating text keep their file or text in a pattern.
    const HatchDialogValues picture = values(8, 0, 0, 0, 0, "wood.png");
    const int b = hatch_style_find_or_create(d.d, &picture);
    ASSERT_GE(b, 1);
    EXPECT_STREQ(hatch_pattern_file_by_key(*d, hatch_style_record_by_key(*d, b)->patternKey),
                 "wood.png");
    EXPECT_EQ(hatch_style_find_or_create(d.d, &picture), b);
    // The snapshot was taken after the filled style, so +1 is the bitmap's one pattern; the repeat
    // call reuses it.
    EXPECT_EQ(d->hatch_pattern_count, patterns + 1) << "the equal pattern is found again";
}

TEST(HatchStyles, AssigningSetsEveryListedFaceAndNothingRemovesTheHatch) {
    TestDocument d;
    three_faces(d.d);
    IntList faces{};
    array_int_append(1, &faces);
    array_int_append(3, &faces);
    const HatchDialogValues regular = values(1);
    // Faces 1 and 3 are listed and face 2 is not. The face accessors then read type and angle
    // through the shared style.
    hatch_assign_to_faces(d.d, &regular, &faces);
    const int key = hatch_face_hatch_key(*d, 1);
    EXPECT_GE(key, 1);
    EXPECT_EQ(hatch_face_hatch_key(*d, 3), key);
    EXPECT_EQ(hatch_face_hatch_key(*d, 2), 0);
    EXPECT_EQ(hatch_face_type(*d, 1), 1);
    EXPECT_DOUBLE_EQ(hatch_face_angle(*d, 3), 45);

    for (const HatchDialogValues& v : {values(0), values(8)}) {
        SCOPED_TRACE(v.type);
        // Each round starts from hatched faces, so the following call is seen to remove a hatch.
        // Both type 0 and a bitmap without a file yield no style and set the key to 0.
        hatch_assign_to_faces(d.d, &regular, &faces);
        hatch_assign_to_faces(d.d, &v, &faces);
        EXPECT_EQ(hatch_face_hatch_key(*d, 1), 0);
        EXPECT_EQ(hatch_face_hatch_key(*d, 3), 0);
        EXPECT_EQ(hatch_face_type(*d, 1), 0);
    }
    array_free(&faces);
}

// The copied key is left out, so a project read into empty tables gets the
// same keys every time it is opened and saved.
TEST(HatchStyles, AppendedKeysFollowTheLargestKeyAlreadyInTheTable) {
    TestDocument d;
    HatchStyle s{};
    s.type = 1;
    s.key = 50;
    s.patternNumber = 9;
    // The copied record's key 50 and patternNumber 9 are ignored. The first key in an empty table
    // is 1, and the pattern number is reset to 0.
    const int first = hatch_style_append(d.d, &s);
    EXPECT_EQ(d->hatch_styles[first].key, 1);
    EXPECT_EQ(d->hatch_styles[first].patternNumber, 0) << "not copied";
    // Raising the stored key to 40 makes the next append take 40 + 1 = 41, not 2.
    d->hatch_styles[first].key = 40;
    const int second = hatch_style_append(d.d, &s);
    EXPECT_EQ(d->hatch_styles[second].key, 41);

    Drawing2D p;
    hatch_pattern_init(&p);
    p.key = 7;
    // The pattern's own key 7 is ignored as well; the keys come out 1, then 2.
    for (int expected : {1, 2}) {
        const int i = hatch_pattern_append(d.d, &p);
        EXPECT_EQ(d->hatch_patterns[i].key, expected);
    }
}

TEST(HatchStyles, AFaceWhoseSlotNamesAnotherRecordStillFindsItsStyle) {
    TestDocument d;
    three_faces(d.d);
    const HatchDialogValues a = values(1), b = values(2, 30, 5, 1, 6);
    const int ka = hatch_style_find_or_create(d.d, &a);
    const int kb = hatch_style_find_or_create(d.d, &b);
    // The key kb lives in record 2, so the face's cached styleSlot is set to 2.
    hatch_set_face_hatch_key(d.d, 1, kb);
    EXPECT_EQ(hatch_face_style(*d, 1), 2);
    EXPECT_EQ(d->faces.hatch[1].styleSlot, 2);
    // The records trade places, as after a merge or compaction.
    std::swap(d->hatch_styles[1], d->hatch_styles[2]);
    // After the swap, slot 2 holds style a. The lookups still yield b's type 2 and pen 6, and the
    // slot is corrected to 1. The key is what counts, and the slot is checked against it.
    EXPECT_EQ(hatch_face_type(*d, 1), 2);
    EXPECT_EQ(hatch_face_pen(*d, 1), 6);
    EXPECT_EQ(d->faces.hatch[1].styleSlot, 1);
    // A key that is gone leaves the face without a style.
    d->hatch_styles[1].key = ka + kb + 10;
    EXPECT_EQ(hatch_face_style(*d, 1), 0);
    EXPECT_EQ(hatch_face_type(*d, 1), 0);
}

TEST(HatchStyles, LookupsOfTwoDocumentsDoNotDisturbEachOther) {
    TestDocument one, two;
    const HatchDialogValues a = values(1), b = values(2), c = values(3);
    hatch_style_find_or_create(one.d, &a);
    const int k1 = hatch_style_find_or_create(one.d, &b);
    const int k2 = hatch_style_find_or_create(two.d, &c);
    for (int round = 0; round < 3; ++round) {
        // Style a came first in document one, so b sits at index 2, while c is the only style of
        // document two. Three rounds show that lookups in one document do not change the answers
        // of the other; an unknown key gives −1.
        EXPECT_EQ(hatch_find_style(*one, k1), 2);
        EXPECT_EQ(hatch_find_style(*two, k2), 1);
        EXPECT_EQ(hatch_find_style(*two, 99), -1);
    }
}

TEST(HatchStyles, ReferenceEdgeIsTheFirstOfTheLongestEdges) {
    TestDocument d;
    three_faces(d.d);
    double start[3], dir[3];
    // Face 3 is 100 × 50 and has two edges of length 100. The first, from (0, 0, 10) to (100, 0,
    // 10), is chosen: its start is that point and its direction is the unit vector (1, 0, 0).
    ASSERT_EQ(hatch_face_reference_edge(*d, 3, start, dir), 0);
    EXPECT_DOUBLE_EQ(start[0], 0);
    EXPECT_DOUBLE_EQ(start[1], 0);
    EXPECT_DOUBLE_EQ(start[2], 10);
    EXPECT_DOUBLE_EQ(dir[0], 1);
    EXPECT_DOUBLE_EQ(dir[1], 0);
    EXPECT_EQ(hatch_face_reference_edge(*d, 99, start, dir), 0) << "no such face";
}

TEST(HatchStyles, IndicesOutsideTheTablesAnswerNeutralValues) {
    TestDocument d;
    three_faces(d.d);
    const HatchDialogValues regular = values(1);
    hatch_style_find_or_create(d.d, &regular);
    // With one style in the table, index 2 is already out of range, as are 0, −1 and 1000; lookups
    // by the key bad + 100 find no record.
    for (int bad : {0, -1, 2, 1000}) {
        SCOPED_TRACE(bad);
        EXPECT_EQ(hatch_style_type(*d, bad), 0);
        EXPECT_EQ(hatch_style_pen(*d, bad), 0);
        EXPECT_EQ(hatch_style_angle(*d, bad), 0.0);
        EXPECT_EQ(hatch_pattern_segment_count(*d, bad), 0);
        EXPECT_STREQ(hatch_pattern_first_file(*d, bad), "");
        EXPECT_EQ(hatch_style_record_by_key(*d, bad + 100), nullptr);
    }
    // The neutral line types differ: 0 for an existing face without a style, and 1 for a face
    // number beyond the table.
    EXPECT_EQ(hatch_face_linetype(*d, 1), 0) << "a face without a style";
    EXPECT_EQ(hatch_face_linetype(*d, 99), 1) << "a face that does not exist";
    EXPECT_EQ(hatch_face_pattern(*d, 99), 0);
    EXPECT_STREQ(hatch_face_pattern_file(*d, 99), "");
}

TEST(HatchStyles, GeneratedFacesTakeTheCoreHatchOrAStyleOfTheirValues) {
    TestDocument d;
    three_faces(d.d);
    const HatchDialogValues core = values(2);
    const int key = hatch_style_find_or_create(d.d, &core);
    // Part 1's core hatch is set to the key of a type 2 style before face 1 is set from values,
    // and the face ends up with that core key.
    doc_part_set_core_hatch(d.d, 1, key, 0);
    hatch_set_face_from_values(d.d, 1, 1, 10, 0, 0, 0, 0, 0);
    EXPECT_EQ(hatch_face_hatch_key(*d, 1), key);
    // Faces 2 and 3 receive equal values and end up with one shared key; the style's flags are 1
    // and its spacing 4.
    hatch_set_face_from_values(d.d, 2, 2, 1, 1, 30, 4, 1, 2);
    hatch_set_face_from_values(d.d, 3, 3, 1, 1, 30, 4, 1, 2);
    EXPECT_EQ(hatch_face_hatch_key(*d, 2), hatch_face_hatch_key(*d, 3));
    EXPECT_EQ(hatch_face_flags(*d, 2), 1);
    EXPECT_DOUBLE_EQ(hatch_face_spacing(*d, 2), 4);
}

TEST(HatchStyles, CoatingTextsAreCoatingStylesSharedByText) {
    TestDocument d;
    three_faces(d.d);
    // Equal coating texts share one covering id and different texts get different ids. The text is
    // what the face's pattern file lookup returns, and the face's hatch key is left at 0.
    hatch_set_face_covering_text(d.d, 1, "CPL white");
    hatch_set_face_covering_text(d.d, 2, "CPL white");
    hatch_set_face_covering_text(d.d, 3, "Veneer");
    EXPECT_EQ(hatch_face_covering_id(*d, 1), hatch_face_covering_id(*d, 2));
    EXPECT_NE(hatch_face_covering_id(*d, 1), hatch_face_covering_id(*d, 3));
    EXPECT_STREQ(hatch_face_pattern_file_by_key(*d, 2), "CPL white");
    EXPECT_STREQ(hatch_face_pattern_file_by_key(*d, 3), "Veneer");
    EXPECT_EQ(hatch_face_hatch_key(*d, 1), 0) << "the hatch stays as it was";
}

}  // namespace KV_FILE_ID
