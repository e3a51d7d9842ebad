// Associative sections in the Document: guarded accessors, cut codes, the
// searches by number, the parts a section cuts, and where a section is
// marked and labelled in the other views.
#include <gtest/gtest.h>

#include <cstring>
#include <utility>
#include <string>
#include <vector>

#include "drawing2d/section_markers.h"
#include "drawing2d/sections.h"
#include "foundation/degree_math.h"
#include "foundation/grow_array.h"
#include "model/attribute_columns.h"
#include "model/layers.h"
#include "model/part_info_columns.h"
#include "model/part_table.h"
#include "tests/model/model_fixture.h"
#include "tools/make_sample/kitchen_model.h"

namespace KV_FILE_ID {
using namespace kvtest;

// A board with a persistent id of its own (1000 + its number).
int add_part(Document* doc, double x, double y, double z, double dx, double dy, double dz,
             int pen = 1, int refs = 0) {
    const int p = kitchen::add_board(doc, x, y, z, dx, dy, dz, pen, refs);
    // Only a positive part number gets the id; anything else is passed back unchanged, so callers
    // compare the result with the number they expect.
    if (p > 0) doc_part_set_id(doc, p, 1000 + p);
    return p;
}

class Sections : public ModelTest {
protected:
    void SetUp() override {
        ModelTest::SetUp();
        // Each test starts from the document's defaults and a reset layer table.
        doc_set_defaults(d.doc);
        doc_reset_layer_table(&d->layers);
    }
    // A section of the type cutting every part, lengths in model units.
    int add(int type, double cut = 0.0) {
        const int i = section_add(d.doc, 0);
        // The reference is taken after section_add, since adding may move the table; it must not
        // be kept across another add.
        Section& s = d->sections[i];
        s.type = type;
        s.cutPosition = cut;
        // inputCount -1 lets the section take every shown part; the number equals the index until
        // a test overwrites it.
        s.inputCount = -1;
        s.objectUnits = 1;
        s.layer = 1;
        s.number = i;
        return i;
    }
    std::vector<int> collect(int i) {
        IntList list{};
        section_collect_input_parts(d.doc, i, &list);
        // The list counts from 1: items[1] to items[count] are copied, and a list that never got
        // storage gives an empty vector.
        std::vector<int> out(list.items ? list.items + 1 : nullptr,
                             list.items ? list.items + 1 + list.count : nullptr);
        array_free(&list);
        return out;
    }
};

TEST_F(Sections, GuardedAccessorsAnswerTheirDefaultsOutOfRange) {
    const int i = add(5, 12.5);
    Section& s = d->sections[i];
    s.projectionPlane = 3;
    s.layer = 7;
    s.partId = 99;
    s.rotationAngle = 30;
    s.quarterTurns = 2;
    s.markerPen = 4;
    std::strcpy(s.labelFont, "Courier");
    // Index 0 and index 2 lie outside the one section at index 1: every getter answers its
    // default, the axis comes back zeroed, the translation is left as it was, and both setters are
    // handed the bad index as well.
    for (int bad : {0, 2}) {
        SCOPED_TRACE(bad);
        EXPECT_EQ(section_type(*d, bad), 1);
        EXPECT_EQ(section_axis(*d, bad), 1);
        EXPECT_EQ(section_cut_axis(*d, bad), 1);
        EXPECT_EQ(section_layer(*d, bad), 1);
        EXPECT_EQ(section_part_id(*d, bad), 0);
        EXPECT_EQ(section_rotation_angle(*d, bad), 0.0);
        EXPECT_EQ(section_cut_position(*d, bad), 0.0);
        EXPECT_EQ(section_quarter_turns(*d, bad), 0);
        EXPECT_EQ(section_marker_pen(*d, bad), 0);
        EXPECT_STREQ(section_label_font(*d, bad), "");
        double axis[3] = {7, 7, 7};
        EXPECT_EQ(section_rotation_axis(*d, bad, axis), 0);
        EXPECT_EQ(axis[0] + axis[1] + axis[2], 0.0);
        double t[4] = {1, 2, 3, 4};
        section_get_translation(*d, bad, t);
        EXPECT_EQ(t[3], 4.0);  // untouched
        section_set_part(d.doc, bad, 5);
        section_set_key(d.doc, bad, 5);
    }
    EXPECT_EQ(section_type(*d, i), 5);
    // section_axis reads back the projectionPlane of 3, while the cut axis comes from the type:
    // type 5 has the absolute cut code 2.
    EXPECT_EQ(section_axis(*d, i), 3);
    EXPECT_EQ(section_cut_axis(*d, i), 2);
    EXPECT_EQ(section_layer(*d, i), 7);
    EXPECT_EQ(section_part_id(*d, i), 99);
    EXPECT_EQ(section_cut_position(*d, i), 12.5);
    EXPECT_EQ(section_quarter_turns(*d, i), 2);
    EXPECT_STREQ(section_label_font(*d, i), "Courier");
}

TEST_F(Sections, CutCodesOfEveryType) {
    // Types 1 to 3 give cut codes 1 to 3, types 4 to 6 the same codes with the sign turned, and
    // type 7 reads as 1 both ways.
    const int signed_code[] = {1, 2, 3, -1, -2, -3, 1};
    const int abs_code[] = {1, 2, 3, 1, 2, 3, 1};
    for (int type = 1; type <= 7; ++type) {
        EXPECT_EQ(section_signed_cut_code(type), signed_code[type - 1]) << type;
        EXPECT_EQ(section_abs_cut_code(type), abs_code[type - 1]) << type;
    }
}

TEST_F(Sections, RotatedCutFollowsTheStoredAxis) {
    struct Case {
        double axis[3];
        int code;
    } cases[] = {{{1, 0, 0}, 1}, {{-1, 0, 0}, 1},    {{0, -1, 0}, 1}, {{0, 0, 1}, 2},
                 {{0, 0, 0}, 2}, {{0.5, 0.5, 0}, 2}, {{0, 2, 0}, 2}};
    // Of these axes, only the exact unit ones along +x, -x and -y give code 1; +z, a zero axis, a
    // diagonal and a y axis of length 2 give 2.
    for (const Case& c : cases) {
        const int i = add(7);
        std::memcpy(d->sections[i].rotationAxis, c.axis, sizeof c.axis);
        EXPECT_EQ(section_rotated_cut_code(*d, i), c.code)
            << c.axis[0] << " " << c.axis[1] << " " << c.axis[2];
    }
    // A zero axis reads as z.
    double axis[3];
    // Index 5 is the fifth section added in the loop, the one stored with the zero axis; the call
    // returns 1 for it.
    EXPECT_EQ(section_rotation_axis(*d, 5, axis), 1);
    EXPECT_EQ(axis[0], 0.0);
    EXPECT_EQ(axis[1], 0.0);
    EXPECT_EQ(axis[2], 1.0);
}

TEST_F(Sections, FrozenIsOddAndCutFaceOnlyIsWithoutView) {
    const int i = add(1);
    // Odd values, -1 among them, count as frozen; even values and 0 do not.
    const std::pair<int, bool> cases[] = {{3, true}, {-1, true}, {2, false}, {0, false}};
    for (auto [frozen, is] : cases) {
        d->sections[i].frozen = frozen;
        EXPECT_EQ(section_is_frozen(*d, i) != 0, is) << frozen;
    }
    d->sections[i].withView = 1;
    EXPECT_EQ(section_cut_face_only(*d, i), 0);
    d->sections[i].withView = 0;
    EXPECT_EQ(section_cut_face_only(*d, i), 1);
    // The stored marker style reads back one higher: 1 gives 2, 0 gives 1.
    d->sections[i].markerStyle = 1;
    EXPECT_EQ(section_marker_style(*d, i), 2);  // triangles
    d->sections[i].markerStyle = 0;
    EXPECT_EQ(section_marker_style(*d, i), 1);  // arrows
}

TEST_F(Sections, SearchesByNumber) {
    // A miss answers -1 from the text search but 0 from the key search.
    EXPECT_EQ(section_find_by_number_text(*d, "5"), -1);  // no sections
    EXPECT_EQ(section_find_by_key(*d, 5), 0);
    const int numbers[] = {3, 5, 5, 12};
    // The numbers land on sections 1 to 4, so sections 2 and 3 are both numbered 5.
    for (int n : numbers) {
        const int i = add(1);  // the table may move
        d->sections[i].number = n;
    }
    // A damaged file may hold a number twice: the searches take different ends.
    EXPECT_EQ(section_find_by_key(*d, 5), 3);
    EXPECT_EQ(section_find_by_number_text(*d, "5"), 2);
    // The text "12.9" finds the section numbered 12, and a number no section has misses both ways.
    EXPECT_EQ(section_find_by_number_text(*d, "12.9"), 4);
    EXPECT_EQ(section_find_by_number_text(*d, "7"), -1);
    EXPECT_EQ(section_find_by_key(*d, 7), 0);
    EXPECT_EQ(section_max_number(*d), 12);
}

// Ten boards; part 2 hidden, part 5 shows a section drawing.
TEST_F(Sections, InputPartsAreTheShownPartsTheListNames) {
    // Board p stands at x = 10p with id 1000 + p, so part numbers and ids are known for the list
    // entries.
    for (int p = 1; p <= 10; ++p) ASSERT_EQ(add_part(d.doc, 10.0 * p, 0, 0, 5, 5, 5, 1, 0), p);
    doc_part_set_hidden(d.doc, 2, 1, 0);
    doc_part_set_type(d.doc, 5, 11);
    auto id = [&](int p) { return doc_part_id(*d, p); };
    const int all = add(1);
    // Four ids (fewer than half the parts): looked up in their order.
    const int short_list = add(1);
    // 999999 is an id no part has; it takes a place in the list without naming a part.
    for (int k : {id(1), 999999, id(2), id(5), id(3)}) section_add_part_ref(d.doc, short_list, k);
    d->sections[short_list].inputCount = 4;  // the fifth entry lies beyond the count
    // The same parts named among ids no part has: every part tested, from the last.
    const int long_list = add(1);
    for (int k : {id(1), 999999, id(2), id(5), id(3), 999998, 999997})
        section_add_part_ref(d.doc, long_list, k);
    const int none = add(1);
    d->sections[none].inputCount = 0;

    // inputCount -1 walks the whole table from the last part down, leaving out the hidden part 2
    // and part 5, the section drawing.
    EXPECT_EQ(collect(all), (std::vector<int>{10, 9, 8, 7, 6, 4, 3, 1}));
    // Of the first four entries only id(1) names a part that counts: 999999 names none, part 2 is
    // hidden, part 5 is a drawing.
    EXPECT_EQ(collect(short_list), (std::vector<int>{1}));
    d->sections[short_list].inputCount = 5;  // now 5 of 10: no longer fewer than half
    // With five entries the table is walked from part 10 down, so the order is 3, 1 whatever order
    // the list has.
    EXPECT_EQ(collect(short_list), (std::vector<int>{3, 1}));
    d->sections[short_list].inputCount = 4;
    // inputIds counts from 1: swapping entries 4 and 5 brings id(3) inside the count of 4 and
    // pushes id(5) out; the short lookup keeps list order, 1 then 3.
    std::swap(d->sections[short_list].inputIds[4], d->sections[short_list].inputIds[5]);
    EXPECT_EQ(collect(short_list), (std::vector<int>{1, 3}));
    // Seven entries against ten parts also take the full walk from the last part.
    EXPECT_EQ(collect(long_list), (std::vector<int>{3, 1}));
    EXPECT_EQ(collect(none), (std::vector<int>{}));
    // An index with no section gives an empty list.
    EXPECT_EQ(collect(99), (std::vector<int>{}));
}

// ---- marker and label geometry ------------------------------------------------------

class SectionMarkers : public Sections {
protected:
    void SetUp() override {
        Sections::SetUp();
        // The parts to cut: 100 x 50 x 80 at the origin.
        ASSERT_EQ(add_part(d.doc, 0, 0, 0, 100, 50, 80, 1, 0), 1);
    }
    // Every marker section overhangs 10 at its start and 5 at its end, the numbers the expected
    // lengths below are built from.
    int section(int type, double cut = 20) {
        const int i = add(type, cut);
        d->sections[i].overhangStart = 10;
        d->sections[i].overhangEnd = 5;
        return i;
    }
    struct Marker {
        int result;
        double x1, y1, x2, y2, length, line, arrow;
    };
    // The result is 0 when the section is marked in the view and -1 when it is not.
    Marker marker(int i, int view) {
        Marker m{};
        m.result = section_marker_in_view(d.doc, i, view, 0, 0, &m.x1, &m.y1, &m.x2, &m.y2,
                                          &m.length, &m.line, &m.arrow);
        return m;
    }
};

TEST_F(SectionMarkers, StandardCutsInTheOtherViews) {
    struct Case {
        int type, view;
        int result;
        double x1, y1, length, line, arrow;
    } cases[] = {
        // cut parallel to xz at y = 20
        {2, 2, -1, 0, 0, 0, 0, 0},
        {2, 1, 0, -10, 20, 115, 0, -90},
        {5, 1, 0, -10, 20, 115, 0, 90},
        {2, 3, 0, 20, -10, 95, 90, 180},
        {5, -3, 0, 20, -10, 95, 90, 0},
        // cut parallel to yz at x = 20
        {3, 1, 0, 20, -10, 65, 90, 180},
        {6, 2, 0, 20, -10, 95, 90, 0},
        // cut parallel to xy at z = 20
        {1, 2, 0, -10, 20, 115, 0, -90},
        {4, 3, 0, -10, 20, 65, 0, 90},
        {1, 1, -1, 0, 0, 0, 0, 0},
    };
    // A marker starts 10 before the 100 x 50 x 80 box and runs its side plus both overhangs: 100 +
    // 15 = 115 along x, 50 + 15 = 65 along y, 80 + 15 = 95 along z. A view sharing the cut's
    // plane, type 2 in view 2 or type 1 in view 1, gives -1.
    for (const Case& c : cases) {
        SCOPED_TRACE("type " + std::to_string(c.type) + " view " + std::to_string(c.view));
        const Marker m = marker(section(c.type), c.view);
        ASSERT_EQ(m.result, c.result);
        if (c.result != 0) continue;
        EXPECT_DOUBLE_EQ(m.x1, c.x1);
        EXPECT_DOUBLE_EQ(m.y1, c.y1);
        EXPECT_DOUBLE_EQ(m.length, c.length);
        EXPECT_DOUBLE_EQ(m.line, c.line);
        EXPECT_DOUBLE_EQ(m.arrow, c.arrow);
        // A line at angle 0 runs along x from (x1, y1), one at 90 along y.
        EXPECT_NEAR(m.x2, c.line == 0 ? c.x1 + c.length : c.x1, 1e-9);
        EXPECT_NEAR(m.y2, c.line == 0 ? c.y1 : c.y1 + c.length, 1e-9);
    }
}

TEST_F(SectionMarkers, RotatedSectionIsMarkedAlongItsAxisOnly) {
    struct Case {
        double axis[3];
        int marked_in;
    } cases[] = {{{0, 0, 1}, 1}, {{0, -1, 0}, 2}, {{0, 1, 0}, 2}, {{-1, 0, 0}, 3}};
    for (const Case& c : cases) {
        const int i = section(7);
        std::memcpy(d->sections[i].rotationAxis, c.axis, sizeof c.axis);
        d->sections[i].rotationAngle = 30;
        for (int view = 1; view <= 3; ++view) {
            SCOPED_TRACE("axis " + std::to_string(c.marked_in) + " view " + std::to_string(view));
            const Marker m = marker(i, view);
            ASSERT_EQ(m.result, view == c.marked_in ? 0 : -1);
            if (m.result != 0) continue;
            EXPECT_DOUBLE_EQ(m.line, 30);
            // The arrow stands 90 degrees below the 30-degree line.
            EXPECT_DOUBLE_EQ(m.arrow, -60);
            // Through the box's centre, both ways from it.
            int u = view == 3 ? 1 : 0, v = view == 1 ? 1 : 2;
            const double centre[3] = {50, 25, 40};
            // The marker reaches 10 back and 5 forward of the box centre, so its midpoint lies (10
            // - 5) / 2 = 2.5 back along the line; adding that back gives the centre (50, 25, 40)
            // in the view's axes.
            EXPECT_NEAR((m.x1 + m.x2) / 2 + (10 - 5) / 2.0 * math_cos_deg(30), centre[u], 1e-9);
            EXPECT_NEAR((m.y1 + m.y2) / 2 + (10 - 5) / 2.0 * math_sin_deg(30), centre[v], 1e-9);
        }
    }
}

TEST_F(SectionMarkers, NothingToCutGivesNoMarkerAndNoExtents) {
    const int i = section(2);
    d->sections[i].inputCount = 0;
    ASSERT_EQ(add_part(d.doc, 500, 0, 0, 10, 10, 10, 1, 0), 2);
    // Part 2 becomes the section's part but is not cut either.
    d->sections[i].partId = doc_part_id(*d, 2);
    EXPECT_EQ(marker(i, 1).result, -1);
    double lo[3], hi[3];
    EXPECT_EQ(section_marker_box(d.doc, i, lo, hi, 0, 0), -1);
    d->sections[i].projectionPlane = 0;  // no label either
    double min[3] = {1, 2, 3}, max[3] = {4, 5, 6};
    section_extents_in_viewport(d.doc, 0, 0, min, max);
    // min and max come back as given, with nothing to widen them.
    EXPECT_EQ(std::vector<double>(min, min + 3), (std::vector<double>{1, 2, 3}));
    EXPECT_EQ(std::vector<double>(max, max + 3), (std::vector<double>{4, 5, 6}));
}

TEST_F(SectionMarkers, MarkerBoxWidensTheCutPartsByTheOverhangs) {
    const int i = section(2);
    double lo[3], hi[3];
    ASSERT_EQ(section_marker_box(d.doc, i, lo, hi, 0, 0), 0);
    // The start overhang lowers each minimum by 10, the end overhang raises each maximum of (100,
    // 50, 80) by 5.
    EXPECT_EQ(std::vector<double>(lo, lo + 3), (std::vector<double>{-10, -10, -10}));
    EXPECT_EQ(std::vector<double>(hi, hi + 3), (std::vector<double>{105, 55, 85}));
}

TEST_F(SectionMarkers, LabelTextAndBox) {
    const int i = section(2);
    Section& s = d->sections[i];
    std::strcpy(s.title, "Section");
    std::strcpy(s.name, "A");
    char text[kSectionLabelSize];
    EXPECT_STREQ(section_label_text(*d, i, text, 1), "Section A-A");
    s.frozen = 1;
    // The last argument 1 shows a frozen section by its title between stars; 0 ignores the frozen
    // flag.
    EXPECT_STREQ(section_label_text(*d, i, text, 1), "*Section*");
    EXPECT_STREQ(section_label_text(*d, i, text, 0), "Section A-A");
    s.frozen = 0;

    // Without a section part: anchor (0, 0), no box written.
    double x = 7, y = 7, x1 = 9, y1 = 9, x2 = 9, y2 = 9;
    section_label_anchor(d.doc, i, &x, &y);
    EXPECT_EQ(x, 0.0);
    EXPECT_EQ(y, 0.0);
    section_label_box(d.doc, i, &x1, &y1, &x2, &y2, 0, 0);
    // Four untouched 9s sum to 36.
    EXPECT_EQ(x1 + y1 + x2 + y2, 36.0);

    // "Sect AB-AB": 10 characters of height 5 hang below the top left
    // corner of the drawing in its plane (xz).
    ASSERT_EQ(add_part(d.doc, 200, 0, 300, 40, 1, 20, 1, 0), 2);
    s.partId = doc_part_id(*d, 2);
    s.projectionPlane = 2;
    s.labelOffsetX = 1;
    s.labelOffsetY = 2;
    s.labelHeight = 5;
    std::strcpy(s.title, "Sect");
    std::strcpy(s.name, "AB");
    section_label_box(d.doc, i, &x1, &y1, &x2, &y2, 0, 0);
    // x1 is the drawing's left 200 plus labelOffsetX 1; y1 its top 300 + 20 plus labelOffsetY 2.
    EXPECT_DOUBLE_EQ(x1, 201);
    EXPECT_DOUBLE_EQ(y1, 322);
    // Ten characters at height 5 give a box 30 wide, 3 per character, and one height tall.
    EXPECT_DOUBLE_EQ(x2 - x1, 30);
    EXPECT_DOUBLE_EQ(y1 - y2, 5);
}

}  // namespace KV_FILE_ID
