// Operations over the whole dimension table: the extents a view's
// dimensions add, rescaling after a unit change, renumbering by the copy
// modes, copying a record with its references and keys, and the copies
// that follow copied parts.
#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cstdio>
#include <vector>

#include "dimensions/dimension_accessors.h"
#include "dimensions/dimension_geometry.h"
#include "dimensions/dimension_table.h"
#include "dimensions/dimension_table_ops.h"
#include "foundation/grow_array.h"
#include "model/geometry_tables.h"
#include "model/layers.h"
#include "model/part_copies.h"
#include "model/part_table.h"
#include "model/services_used.h"
#include "ogl2/view_projection.h"
#include "test_document.h"

namespace KV_FILE_ID {
using namespace kvtest;

class DimensionTableOps : public ::testing::Test {
protected:
    StartedDocument d;
    // `d->` and `doc()` both reach the started document; `doc()` is used where a plain `Document*`
    // is needed.
    Document* doc() { return d.d; }

    // A part of the given points; its number.
    int part(const std::vector<std::vector<double>>& points) {
        // `fp` is read before adding, so the part spans from `fp` to the new last point.
        const int fp = d->points.count + 1;
        for (const auto& p : points) doc_add_point_xyz(doc(), 0, p[0], p[1], p[2]);
        return doc_add_part_with_entry(doc(), 1, 1, fp, d->points.count, 1, 0, 0, 0);
    }
    // A linear dimension of the type and plane between two points.
    int linear(int type, int plane, int a, int b, double distance, double text_height = 2.5) {
        // The fields are written straight into the record. `in_object_units` 1 makes the text
        // height count in model units, and the extents tests widen the box by that height.
        const int n = dim_add(doc());
        Dimension& r = d->dims.records[n];
        r.type = type;
        r.plane = plane;
        r.ref1 = DimensionRef{1, a, 0, 0, 0};
        r.ref2 = DimensionRef{1, b, 0, 0, 0};
        r.line_distance = distance;
        r.text_height = text_height;
        r.in_object_units = 1;
        r.layer = 1;
        return n;
    }
    // The dimension line's ends in the view of the type.
    std::vector<double> line_ends(int n, int type) {
        ViewTransform vt{};
        ogl2_camera_for_view_type(doc(), &vt, type, 0, 0, nullptr);
        PlaneFrame frame{};
        DimensionGeometry g{};
        EXPECT_EQ(dim_linear_geometry(doc(), DimensionKey{0, 0, n, 0}, &vt, &frame, &g, 0, 0), 0);
        return {g.line_start.view_x, g.line_start.view_y, g.line_end.view_x, g.line_end.view_y};
    }
};

// Each min/max pair starts inverted, so any real value widens it and an axis that is never touched
// keeps exactly these values; the 3D box orders its pairs x, y, z.
constexpr double kEmpty3[6] = {DBL_MAX, -DBL_MAX, DBL_MAX, -DBL_MAX, DBL_MAX, -DBL_MAX};
constexpr double kEmpty2[4] = {DBL_MAX, -DBL_MAX, DBL_MAX, -DBL_MAX};

// ---- extents ---------------------------------------------------------------------------------

TEST_F(DimensionTableOps, ATextHeightOf2Point5InObjectUnitsWidensByFourOnEachSide) {
    const int p = part({{0, 0, 0}, {100, 0, 0}});
    const int fp = doc_part_first_point(*doc(), p);
    const int n = linear(1, 1, fp, fp + 1, -20.0);
    double box3[6], box2[4];
    std::copy(kEmpty3, kEmpty3 + 6, box3);
    std::copy(kEmpty2, kEmpty2 + 4, box2);
    // In view 1 (top) the view's x and y widen box3's x and y pairs, while z and the 2D box are
    // left as they were.
    dim_extents(doc(), 1, 0, 0, box3, box2);
    const std::vector<double> e = line_ends(n, 1);
    EXPECT_NEAR(box3[0], std::min(e[0], e[2]) - 4.0, 1e-9);
    EXPECT_NEAR(box3[1], std::max(e[0], e[2]) + 4.0, 1e-9);
    EXPECT_NEAR(box3[2], std::min(e[1], e[3]) - 4.0, 1e-9);
    EXPECT_NEAR(box3[3], std::max(e[1], e[3]) + 4.0, 1e-9);
    EXPECT_EQ(box3[4], DBL_MAX);
    EXPECT_EQ(box3[5], -DBL_MAX);
    for (int k = 0; k < 4; ++k) EXPECT_EQ(box2[k], kEmpty2[k]);
}

TEST_F(DimensionTableOps, AFrontViewWidensOnlyXAndZAndIgnoresOtherPlanes) {
    const int p = part({{0, 0, 0}, {100, 0, 50}});
    const int fp = doc_part_first_point(*doc(), p);
    const int front = linear(1, 2, fp, fp + 1, 10.0);
    linear(1, 1, fp, fp + 1, 500.0);  // top plane: not this view
    linear(1, 2, fp, fp + 1, 900.0);  // hidden layer
    // `records[3]` is the third dimension, the 900 one, which is moved to layer 6 and then hidden.
    d->dims.records[3].layer = 6;
    doc_layer_set_visible(doc(), 6, 0);
    double box3[6], box2[4];
    std::copy(kEmpty3, kEmpty3 + 6, box3);
    std::copy(kEmpty2, kEmpty2 + 4, box2);
    // In the front view the view's y widens box3's z pair, and the y pair stays empty.
    dim_extents(doc(), 2, 0, 0, box3, box2);
    const std::vector<double> e = line_ends(front, 2);
    EXPECT_NEAR(box3[0], std::min(e[0], e[2]) - 4.0, 1e-9);
    EXPECT_NEAR(box3[1], std::max(e[0], e[2]) + 4.0, 1e-9);
    EXPECT_NEAR(box3[4], std::min(e[1], e[3]) - 4.0, 1e-9);
    EXPECT_NEAR(box3[5], std::max(e[1], e[3]) + 4.0, 1e-9);
    EXPECT_EQ(box3[2], DBL_MAX);
    EXPECT_EQ(box3[3], -DBL_MAX);
    for (int k = 0; k < 4; ++k) EXPECT_EQ(box2[k], kEmpty2[k]);
}

// ---- rescaling -------------------------------------------------------------------------------

TEST_F(DimensionTableOps, RescalingScalesLinearLineDistancesAndConvertsTextHeightsOnAnInchChange) {
    const int lin = linear(1, 1, 1, 2, 30.0, 3.0);
    const int ang = linear(kDimAngular, 1, 1, 2, 30.0, 3.0);
    const int rad = linear(kDimRadial, 1, 1, 2, 30.0, 3.0);
    // With flag 0 and factor 2 only the linear dimension's line distance doubles, 30 → 60; angular
    // and radial distances stay as they are, and text heights are not touched.
    dim_rescale(doc(), 2.0, 0);
    EXPECT_DOUBLE_EQ(d->dims.records[lin].line_distance, 60.0);
    EXPECT_DOUBLE_EQ(d->dims.records[ang].line_distance, 30.0);
    EXPECT_DOUBLE_EQ(d->dims.records[rad].line_distance, 30.0);
    EXPECT_DOUBLE_EQ(d->dims.records[lin].text_height, 3.0);

    d->inch_mode = 0;  // from inches to millimetres
    // With flag 1 and factor 1 the text heights are converted by 25.4 in the direction set by
    // `inch_mode`: 3 becomes 76.2 here and goes back to 3 below, allowing for rounding.
    dim_rescale(doc(), 1.0, 1);
    for (int n : {lin, ang, rad}) EXPECT_DOUBLE_EQ(d->dims.records[n].text_height, 3.0 * 25.4);
    d->inch_mode = 1;  // and back
    dim_rescale(doc(), 1.0, 1);
    for (int n : {lin, ang, rad}) EXPECT_NEAR(d->dims.records[n].text_height, 3.0, 1e-12);
}

// ---- renumbering -----------------------------------------------------------------------------

TEST_F(DimensionTableOps, NumbersMapByTheirPositionInTheListedPartsOrStayByMode) {
    // Part 5 holds points 100..109, part 8 points 200..204.
    std::vector<PartEntry> table(10, PartEntry{1, 1, 0, 1, 0, 0, 0});
    table[5] = PartEntry{1, 100, 109, 1, 0, 0, 0};
    table[8] = PartEntry{1, 200, 204, 1, 0, 0, 0};
    IntList list{};
    for (int p : {5, 8}) array_int_append(p, &list);
    IntList with_bad{};
    for (int p : {0, 5, 42, 8}) array_int_append(p, &with_bad);
    IntList none{};
    struct Row {
        const char* name;
        int number;
        const IntList* parts;
        int mode;
        int expected;
    };
    // In mode 0 a point's new number is its one-based position across the listed parts in list
    // order. Part 5 contributes its 10 points 100..109 first, so 202, the third point of part 8,
    // maps to 10 + 3 = 13. Entries 0 and 42 of `with_bad` are outside 1..9 and are skipped.
    const Row rows[] = {
        {"mode 0, second part", 202, &list, 0, 13},
        {"mode 0, first part", 100, &list, 0, 1},
        {"mode 0, outside", 150, &list, 0, 0},
        {"mode 0, entries out of range ignored", 202, &with_bad, 0, 13},
        {"mode 1, inside", 202, &list, 1, 202},
        {"mode 1, outside", 150, &list, 1, 0},
        {"mode 1, no list", 150, &none, 1, 150},
        {"mode -1", 150, &list, -1, 150},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(dim_map_number(r.number, r.parts, &PartEntry::first_point, &PartEntry::last_point,
                                 table.data(), 9, r.mode),
                  r.expected);
    }
    array_free(&list);
    array_free(&with_bad);
}

TEST_F(DimensionTableOps, ACopyMapsItsReferencesAndGivesEachCutKeyTheOffsetOfItsOwnType) {
    // Source part 1 holds points 1..10 (of the source table), part 2 11..12.
    TestDocument source;
    source->parts.count = 2;
    // Index 0 is unused because parts are one-based, and the last entry is spare.
    PartEntry entries[4] = {{}, {1, 1, 10, 1, 0, 0, 0}, {1, 11, 12, 1, 0, 0, 0}, {}};
    source->parts.entries = entries;
    Dimension s{};
    s.type = 2;
    s.plane = 1;
    s.ref1 = DimensionRef{1, 3, 0, 0, 0};
    s.ref2 = DimensionRef{2, 0, 2, 4, 0};
    s.ref3 = DimensionRef{1, 12, 0, 0, 0};
    // Point 30 lies in no listed part, so it maps to position 0 and only the point offset remains.
    s.ref4 = DimensionRef{1, 30, 0, 0, 0};  // in no listed part
    s.section_owner_key = 4;
    // Each cut reference is shifted by the key offset of its own kind: kind 1 takes `key_offset1`
    // (100) and kind 2 takes `key_offset2` (200), so 7 becomes 107 and 8 becomes 208.
    s.cut_refs[0] = 7, s.cut_ref_kinds[0] = 1;
    s.cut_refs[1] = 8, s.cut_ref_kinds[1] = 2;
    s.cut_refs2[0] = 5, s.cut_ref_kinds2[0] = 2;
    s.cut_refs2[1] = 6, s.cut_ref_kinds2[1] = 1;
    s.highlight = 1;
    std::snprintf(s.name, sizeof s.name, "W");
    const Dimension records[2] = {{}, s};

    IntList list{};
    // Part 2 is listed first, so its two points take positions 1..2 and part 1's points follow
    // from position 3.
    for (int p : {2, 1}) array_int_append(p, &list);
    DimensionMergeOffsets off{};
    off.point_offset = 1000;
    off.part_offset = 50;
    off.key_offset1 = 100;
    off.key_offset2 = 200;
    off.section_offset = 30;
    const DimensionRemap remap{&list, &source->parts, 0};
    const int t = dim_add(doc());
    ASSERT_EQ(dim_copy_from(doc(), t, 1, &off, records, &remap), 0);
    // `entries` points at the local array, so it is detached again before `source` goes out of
    // scope.
    source->parts.entries = nullptr;
    source->parts.count = 0;
    array_free(&list);

    const Dimension& r = d->dims.records[t];
    EXPECT_EQ(r.type, 2);
    // Point 3 of part 1 comes after part 2's two points and lands at position 2 + 3 = 5, plus the
    // point offset.
    EXPECT_EQ(r.ref1.point, 1000 + 2 + 3) << "part 2 comes first in the list";
    // Part 2 is first in the list, so the part reference becomes position 1 plus the part offset
    // 50, while the point within the part stays 4.
    EXPECT_EQ(r.ref2.part, 50 + 1);
    EXPECT_EQ(r.ref2.ref_point, 4);
    EXPECT_EQ(r.ref3.point, 1000 + 2);
    EXPECT_EQ(r.ref4.point, 1000 + 0);
    // The section key is shifted by the section offset: 4 + 30.
    EXPECT_EQ(r.section_owner_key, 34);
    EXPECT_EQ(r.cut_refs[0], 107);
    EXPECT_EQ(r.cut_refs[1], 208);
    EXPECT_EQ(r.cut_refs[2], 0);
    EXPECT_EQ(r.cut_ref_kinds[2], 0);
    EXPECT_EQ(r.cut_refs2[0], 205);
    EXPECT_EQ(r.cut_refs2[1], 106);
    // The copy starts unhighlighted even though the source is highlighted, while the name is
    // carried over.
    EXPECT_EQ(r.highlight, 0);
    EXPECT_STREQ(r.name, "W");
}

// ---- copies with parts -----------------------------------------------------------------------

TEST_F(DimensionTableOps, CopiedPartsTakeTheDimensionsThatDependOnlyOnThemAlong) {
    const int a = part({{0, 0, 0}, {100, 0, 0}});
    const int b = part({{0, 50, 0}, {80, 50, 0}, {80, 90, 0}});
    const int c = part({{0, 200, 0}, {10, 200, 0}});
    const int fa = doc_part_first_point(*doc(), a), fb = doc_part_first_point(*doc(), b);
    const int fc = doc_part_first_point(*doc(), c);
    const int within_a = linear(1, 1, fa, fa + 1, -20);
    const int across = linear(0, 1, fa + 1, fb + 2, 10);
    // The second reference becomes kind 2 (point 1 of part b), so its copy must name the copied
    // part and not the original.
    d->dims.records[across].ref2 = DimensionRef{2, 0, b, 1, 0};
    // This one depends on part c as well, so it stays behind when a and b are copied.
    linear(1, 1, fa, fc, 30);  // reaches into part c, which is not copied
    ASSERT_EQ(dim_count(doc(), -1), 3);

    IntList parts{};
    array_int_append(a, &parts);
    array_int_append(b, &parts);
    const int points_before = d->points.count;
    IntList texts{};
    doc_parts_copy_with_offset(doc(), &parts, nullptr, 1, 0, 0, 500, &texts);
    array_free(&parts);
    array_free(&texts);
    // The copies of a and b are appended after the three existing parts in list order, as parts 4
    // and 5.
    ASSERT_EQ(d->parts.count, 5);
    const int copy_a = 4, copy_b = 5;
    EXPECT_EQ(doc_part_first_point(*doc(), copy_a), points_before + 1);

    ASSERT_EQ(dim_count(doc(), -1), 5);
    // Dimensions 4 and 5 are the copies of `within_a` and `across`, their point references moved
    // into the copied points.
    const Dimension& w = d->dims.records[4];
    EXPECT_EQ(w.ref1.point, doc_part_first_point(*doc(), copy_a));
    EXPECT_EQ(w.ref2.point, doc_part_first_point(*doc(), copy_a) + 1);
    const Dimension& x = d->dims.records[5];
    EXPECT_EQ(x.ref1.point, doc_part_first_point(*doc(), copy_a) + 1);
    EXPECT_EQ(x.ref2.kind, 2);
    EXPECT_EQ(x.ref2.part, copy_b);
    // The originals are untouched.
    EXPECT_EQ(d->dims.records[within_a].ref1.point, fa);
    EXPECT_EQ(d->dims.records[across].ref2.part, b);
}

}  // namespace KV_FILE_ID
