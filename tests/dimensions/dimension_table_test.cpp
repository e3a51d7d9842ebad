// The dimension table and the field accessors: growth, seeding from the
// model style, deleting and trimming, and the rules of the pens, the layer,
// the plane, the tolerances, the text position, the references and texts.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "dimensions/dimension_accessors.h"
#include "dimensions/dimension_table.h"
#include "model/drawing_units.h"
#include "test_document.h"

namespace {

class DimensionTableTest : public ::testing::Test {
protected:
    StartedDocument d;
    Document* doc() { return d.d; }
    // A used dimension of the given type.
    int add(int type) {
        const int n = dim_add(doc());
        EXPECT_GT(n, 0);
        dim_set_type(doc(), n, type, 0);
        dim_set_plane(doc(), n, 1, 0);
        return n;
    }
};

TEST_F(DimensionTableTest, AppendingGrowsByFiftyAndLeavesAFreeSeededSlot) {
    ASSERT_EQ(d->dims.capacity, 0);
    EXPECT_EQ(dim_add(doc()), 1);
    EXPECT_EQ(dim_capacity(doc(), -1), 50);
    EXPECT_EQ(dim_type(doc(), 1, 0), -1);
    EXPECT_EQ(dim_count(doc(), -1), 1);
    EXPECT_EQ(dim_used_count(doc()), 0);
    EXPECT_DOUBLE_EQ(dim_text_ratio(doc(), 1, 0), 0.5);
    // Slots up to capacity - 10 come without growing; the next one grows.
    for (int i = 2; i <= 40; ++i) ASSERT_EQ(dim_add(doc()), i);
    EXPECT_EQ(dim_capacity(doc(), -1), 50);
    ASSERT_EQ(dim_add(doc()), 41);
    EXPECT_EQ(dim_capacity(doc(), -1), 100);
    // A table the reader allocated for its stored count grows from there.
    TestDocument read;
    read->dims.count = 70;
    ASSERT_EQ(doc_alloc_dimensions(read.d), 0);
    EXPECT_EQ(read->dims.capacity, 70);
    ASSERT_EQ(dim_add(read.d), 71);
    EXPECT_EQ(read->dims.capacity, 120);
}

TEST_F(DimensionTableTest, NewDimensionsAreSeededFromTheModelStyle) {
    DimensionStyle& s = d->dim_model;
    s.decimals = 2;
    s.text_pen = 21;  // outside 1..20
    s.line_pen = 5;
    s.extension_pen = 0;
    s.terminator_pen = 7;
    s.text_height = 3.5;
    s.text_distance = 1.0;
    s.position = 3;
    s.length_offset = -4.0;
    s.length_offset_kind = 2;
    s.archi_decimal_factor = 0.6;
    s.tolerance_factor1 = 0.75;
    s.tolerance_factor2 = 0.65;
    s.mass_in_ou = 1;
    std::strcpy(s.font_name, "Courier New");
    doc_set_current_layer_number(doc(), 7);
    struct Case {
        int style_layer, layer;
    } cases[] = {{12, 12}, {0, 7}, {-1, 7}};
    for (const Case& c : cases) {
        s.layer = c.style_layer;
        const int n = dim_add(doc());
        SCOPED_TRACE(c.style_layer);
        EXPECT_EQ(dim_layer(doc(), n, 0), c.layer);
        EXPECT_EQ(dim_decimals(doc(), n, 0), 2);
        EXPECT_EQ(d->dims.records[n].text_pen, 1);
        EXPECT_EQ(dim_line_pen(doc(), n, 0), 5);
        EXPECT_EQ(d->dims.records[n].extension_pen, 1);
        EXPECT_EQ(dim_terminator_pen(doc(), n, 0), 7);
        EXPECT_EQ(dim_text_position(doc(), n, 0), 3);
        EXPECT_DOUBLE_EQ(dim_text_offset(doc(), n, 0), -4.5);
        double l1 = 0, l2 = 0;
        int kind = 0;
        dim_extension_lengths(doc(), n, &l1, &l2, &kind, 0);
        EXPECT_EQ(l1, 4.0);
        EXPECT_EQ(l2, 4.0);
        EXPECT_EQ(kind, 2);
        EXPECT_STREQ(dim_font_name(doc(), n, 0), "Courier New");
        EXPECT_EQ(dim_in_object_units(doc(), n, 0), 1);
        EXPECT_EQ(dim_tolerance_plus(doc(), n, 0), 0.0);
        EXPECT_DOUBLE_EQ(dim_architectural_factor(doc(), n, 0), 0.6);
        EXPECT_DOUBLE_EQ(dim_tolerance_factor2(doc(), n, 0), 0.65);
    }
}

TEST_F(DimensionTableTest, DeletingDropsTheLastSlotAndFreesOthers) {
    const int a = add(0), b = add(1), c = add(2);
    dim_set_line_distance(doc(), b, 12.5, 0);
    dim_delete(doc(), b);
    EXPECT_EQ(dim_count(doc(), -1), 3);
    EXPECT_EQ(dim_type(doc(), b, 0), -1);
    EXPECT_EQ(dim_line_distance(doc(), b, 0), 12.5);  // the rest stays
    dim_delete(doc(), c);
    EXPECT_EQ(dim_count(doc(), -1), 2);  // dropped although slot 2 is free
    dim_compact(doc());
    EXPECT_EQ(dim_count(doc(), -1), a);
    EXPECT_EQ(dim_used_count(doc()), 1);
}

TEST_F(DimensionTableTest, ARadialDimensionTakesItsDependantsWithIt) {
    const int radial = add(4);
    const int on_centre = add(0);
    const int other = add(0);
    const int also = add(1);
    DimensionRef centre{3, 0, 0, 0, radial}, point{1, 5, 0, 0, 0};
    dim_set_refs(doc(), on_centre, &point, &centre, 0);
    dim_set_refs(doc(), other, &point, &point, 0);
    dim_set_refs(doc(), also, &centre, &point, 0);
    EXPECT_EQ(dim_referenced(doc(), radial, 0), 1);
    dim_delete(doc(), radial);
    EXPECT_EQ(dim_type(doc(), radial, 0), -1);
    EXPECT_EQ(dim_type(doc(), on_centre, 0), -1);
    EXPECT_EQ(dim_type(doc(), other, 0), 0);
    EXPECT_EQ(dim_count(doc(), -1), other);  // `also` was the last slot
}

TEST_F(DimensionTableTest, PenLayerAndToleranceRules) {
    const int n = add(0);
    d->dims.records[n].text_pen = 0;
    EXPECT_EQ(dim_text_pen(doc(), n, 0), 1);
    EXPECT_EQ(d->dims.records[n].text_pen, 0);  // reading keeps the stored value
    dim_set_line_pen(doc(), n, 21, 0);
    EXPECT_EQ(d->dims.records[n].line_pen, 1);
    dim_set_terminator_pen(doc(), n, 20, 0);
    EXPECT_EQ(dim_terminator_pen(doc(), n, 0), 20);

    doc_set_current_layer_number(doc(), 9);
    for (int stored : {0, 300}) {
        dim_set_layer(doc(), n, stored, 0);
        EXPECT_EQ(dim_layer(doc(), n, 0), 9);
        EXPECT_EQ(d->dims.records[n].layer, 9);
    }
    dim_set_tolerance_minus(doc(), n, -0.1, 0);
    EXPECT_DOUBLE_EQ(dim_tolerance_minus(doc(), n, 0), 0.1);
    dim_set_tolerance_plus(doc(), n, -2.0, 0);
    EXPECT_DOUBLE_EQ(dim_tolerance_plus(doc(), n, 0), 2.0);
    // A sheet whose viewport owns no dimension reaches the model's.
    EXPECT_EQ(dim_terminator_pen(doc(), n, 3), 20);
}

TEST_F(DimensionTableTest, TextPositionDerivesTheOffset) {
    const int n = add(0);
    dim_set_text_height(doc(), n, 3.5, 0);
    struct Case {
        int position;
        double distance, offset;
    } cases[] = {{1, 2.0, 2.0}, {2, 1.0, -1.75}, {3, 1.0, -4.5}, {4, 9.0, -4.5}};
    for (const Case& c : cases) {
        dim_set_text_position(doc(), n, c.distance, c.position, 0, 0);
        EXPECT_EQ(dim_text_position(doc(), n, 0), c.position);
        EXPECT_DOUBLE_EQ(dim_text_offset(doc(), n, 0), c.offset) << c.position;
    }
    // In an inch document the height counts in millimetres unless the
    // sizes are model lengths.
    unit_inch_mode(doc(), 1);
    dim_set_text_height(doc(), n, 0.2, 0);
    dim_set_text_position(doc(), n, 0, 2, 0, 0);
    EXPECT_DOUBLE_EQ(dim_text_offset(doc(), n, 0), -0.5 * 0.2 * 25.4);
    dim_set_text_position(doc(), n, 0, 2, 1, 0);
    EXPECT_DOUBLE_EQ(dim_text_offset(doc(), n, 0), -0.1);
}

TEST_F(DimensionTableTest, PlaneZeroDeletesAModelDimensionWhenRead) {
    const int kept = add(0);
    const int middle = add(0);
    const int last = add(0);
    const int section_dim = add(0);
    dim_set_section_key(doc(), section_dim, 4);
    dim_set_plane(doc(), section_dim, -2, 0);
    EXPECT_EQ(dim_plane(doc(), section_dim, 0), -2);  // its section is not found
    EXPECT_EQ(dim_plane(doc(), kept, 0), 1);
    dim_set_plane(doc(), middle, 0, 0);
    EXPECT_EQ(dim_plane(doc(), middle, 0), 0);
    EXPECT_EQ(dim_type(doc(), middle, 0), -1);
    dim_set_section_key(doc(), section_dim, 0);
    dim_set_plane(doc(), section_dim, 0, 0);
    EXPECT_EQ(dim_plane(doc(), section_dim, 0), 0);
    EXPECT_EQ(dim_count(doc(), -1), last);
}

TEST_F(DimensionTableTest, ReferencesMarkTheirTargetsAndRefuseMissingOnes) {
    const int radial = add(4);
    const int a = add(0);
    const int b = add(2);
    const DimensionRef beyond{3, 0, 0, 0, 99}, point{1, 8, 0, 0, 0};
    const DimensionRef part{2, 0, 6, 2, 0};
    dim_set_refs(doc(), a, &point, &part, 0);
    DimensionRef r1{}, r2{};
    dim_get_refs(doc(), a, &r1, &r2, 0);
    EXPECT_EQ(r1.point, 8);
    EXPECT_EQ(r2.part, 6);
    EXPECT_EQ(r2.ref_point, 2);
    // The direction pair does not check the count.
    const DimensionRef centre{3, 0, 0, 0, radial};
    dim_set_ref3(doc(), b, &centre, &beyond, 0);
    EXPECT_EQ(dim_referenced(doc(), radial, 0), 1);
    EXPECT_EQ(dim_type(doc(), b, 0), 2);
    dim_set_refs(doc(), a, &point, &beyond, 0);
    EXPECT_EQ(dim_type(doc(), a, 0), -1);

    dim_set_index_pair(doc(), b, -4, 7, 0);
    int p = 0, q = 0;
    dim_get_index_pair(doc(), b, &p, &q, 0);
    EXPECT_EQ(p, 4);
    EXPECT_EQ(q, 7);
    EXPECT_EQ(d->dims.records[b].direction_points[0], -4);

    dim_set_highlight(doc(), 0, 1);
    EXPECT_EQ(d->dims.records[0].highlight, 0);
    dim_set_highlight(doc(), b, 1);
    EXPECT_EQ(dim_highlight(doc(), b, 0), 1);
}

TEST_F(DimensionTableTest, TextsAreCutAtWholeCharactersToTheirFields) {
    const int n = add(0);
    const std::string long_font(40, 'F');
    dim_set_font_name(doc(), n, long_font.c_str(), 0);
    EXPECT_EQ(std::string(dim_font_name(doc(), n, 0)), std::string(31, 'F'));
    // 58 bytes and a two-byte character do not fit the 59 of the name.
    const std::string name = std::string(58, 'n') + "\xC3\xA9";
    dim_set_formula_text(doc(), n, name.c_str(), 0);
    EXPECT_EQ(std::string(dim_formula_text(doc(), n, 0)), std::string(58, 'n'));
    const std::string text(127, 't');
    dim_set_text_below(doc(), n, text.c_str(), 0);
    EXPECT_EQ(std::string(dim_text_below(doc(), n, 0)), text);
}

}  // namespace
