// The dimension table and the field accessors: growth, seeding from the
// model style, deleting and trimming, and the rules of the pens, the layer,
// the plane, the tolerances, the text position, the references and texts.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "dimensions/dimension_accessors.h"
#include "dimensions/dimension_display.h"
#include "dimensions/dimension_table.h"
#include "drawing2d/sections.h"
#include "model/drawing_units.h"
#include "model/layers.h"
#include "plot/plot_sheets.h"
#include "test_document.h"

namespace KV_FILE_ID {
using namespace kvtest;

// Exercises the dimension table through its accessors: slots are appended, seeded from the model
// style, freed, trimmed, and read or written one field at a time. Most accessors end with a sheet
// number. 0 means the model table, and a sheet whose viewport owns a dimension redirects reads and
// writes to that record. All steps in one test share the fixture's StartedDocument, so an earlier
// write shapes what a later read sees. Numbers outside the table and failed growth are checked to
// leave every record as it was.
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
    // A first append on an empty table allocates 50 slots and hands out slot 1. That slot stays
    // free (type -1) and is not counted by dim_used_count, yet it already carries seeded values
    // such as the 0.5 text ratio.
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
    // Slot 41 would leave fewer than 10 of the 50 slots spare, so capacity grows by 50 to 100.
    ASSERT_EQ(dim_add(doc()), 41);
    EXPECT_EQ(dim_capacity(doc(), -1), 100);
    // A table the reader allocated for its stored count grows from there.
    TestDocument read;
    // Setting the count by hand stands for a file read. doc_alloc_dimensions sizes the table to
    // exactly 70, so the next append has no spare room and grows it to 120.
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
        // Pens outside 1..20 (21 for text, 0 for extensions) are stored as 1 when seeded. The raw
        // record is checked because the reader would map them to 1 anyway.
        EXPECT_EQ(d->dims.records[n].text_pen, 1);
        EXPECT_EQ(dim_line_pen(doc(), n, 0), 5);
        EXPECT_EQ(d->dims.records[n].extension_pen, 1);
        EXPECT_EQ(dim_terminator_pen(doc(), n, 0), 7);
        EXPECT_EQ(dim_text_position(doc(), n, 0), 3);
        // This matches the -4.5 that dim_set_text_position gives for position 3, height 3.5 and
        // distance 1.0 in TextPositionDerivesTheOffset.
        EXPECT_DOUBLE_EQ(dim_text_offset(doc(), n, 0), -4.5);
        double l1 = 0, l2 = 0;
        int kind = 0;
        dim_extension_lengths(doc(), n, &l1, &l2, &kind, 0);
        // The style's length offset of -4.0 reads back as 4.0 for both extension lengths, and its
        // kind 2 is kept.
        EXPECT_EQ(l1, 4.0);
        EXPECT_EQ(l2, 4.0);
        EXPECT_EQ(kind, 2);
        EXPECT_STREQ(dim_font_name(doc(), n, 0), "Courier New");
        // mass_in_ou becomes the dimension's object-units flag. The style sets no tolerance, so
        // the plus tolerance reads 0.
        EXPECT_EQ(dim_in_object_units(doc(), n, 0), 1);
        EXPECT_EQ(dim_tolerance_plus(doc(), n, 0), 0.0);
        EXPECT_DOUBLE_EQ(dim_architectural_factor(doc(), n, 0), 0.6);
        EXPECT_DOUBLE_EQ(dim_tolerance_factor2(doc(), n, 0), 0.65);
    }
}

TEST_F(DimensionTableTest, DeletingDropsTheLastSlotAndFreesOthers) {
    const int a = add(0), b = add(1), c = add(2);
    dim_set_line_distance(doc(), b, 12.5, 0);
    // Freeing a slot that is not the last only sets its type to -1. The count stays 3, and the
    // other fields keep their values.
    dim_delete(doc(), b);
    EXPECT_EQ(dim_count(doc(), -1), 3);
    EXPECT_EQ(dim_type(doc(), b, 0), -1);
    EXPECT_EQ(dim_line_distance(doc(), b, 0), 12.5);  // the rest stays
    dim_delete(doc(), c);
    EXPECT_EQ(dim_count(doc(), -1), 2);  // dropped although slot 2 is free
    // Deleting the last slot lowered the count by one only. dim_compact then trims the free slot 2
    // at the end, leaving count 1.
    dim_compact(doc());
    EXPECT_EQ(dim_count(doc(), -1), a);
    EXPECT_EQ(dim_used_count(doc()), 1);
}

TEST_F(DimensionTableTest, ARadialDimensionTakesItsDependantsWithIt) {
    const int radial = add(4);
    const int on_centre = add(0);
    const int other = add(0);
    const int also = add(1);
    // Kind 3 is a reference to another dimension, numbered by the last field. on_centre names the
    // radial in its second reference and also in its first, while other refers only to point 5.
    DimensionRef centre{3, 0, 0, 0, radial}, point{1, 5, 0, 0, 0};
    dim_set_refs(doc(), on_centre, &point, &centre, 0);
    dim_set_refs(doc(), other, &point, &point, 0);
    dim_set_refs(doc(), also, &centre, &point, 0);
    // Setting such a reference marks its target as referenced.
    EXPECT_EQ(dim_referenced(doc(), radial, 0), 1);
    // Deleting the radial frees every dimension that refers to it, whichever reference holds it.
    // also was slot 4, so the count falls to 3, and on_centre's freed slot 2 stays below it.
    dim_delete(doc(), radial);
    EXPECT_EQ(dim_type(doc(), radial, 0), -1);
    EXPECT_EQ(dim_type(doc(), on_centre, 0), -1);
    EXPECT_EQ(dim_type(doc(), other, 0), 0);
    EXPECT_EQ(dim_count(doc(), -1), other);  // `also` was the last slot
}

TEST_F(DimensionTableTest, PenLayerAndToleranceRules) {
    const int n = add(0);
    d->dims.records[n].text_pen = 0;
    // The reader maps the out-of-range pen 0 to 1.
    EXPECT_EQ(dim_text_pen(doc(), n, 0), 1);
    EXPECT_EQ(d->dims.records[n].text_pen, 0);  // reading keeps the stored value
    // Writers store 1 for a pen above 20, while 20 itself is accepted as given.
    dim_set_line_pen(doc(), n, 21, 0);
    EXPECT_EQ(d->dims.records[n].line_pen, 1);
    dim_set_terminator_pen(doc(), n, 20, 0);
    EXPECT_EQ(dim_terminator_pen(doc(), n, 0), 20);

    doc_set_current_layer_number(doc(), 9);
    // Layer 0 and an out-of-range 300 are both replaced on write by the current layer 9, and that
    // is what the record keeps.
    for (int stored : {0, 300}) {
        dim_set_layer(doc(), n, stored, 0);
        EXPECT_EQ(dim_layer(doc(), n, 0), 9);
        EXPECT_EQ(d->dims.records[n].layer, 9);
    }
    // Tolerances are kept as magnitudes: -0.1 reads back as 0.1, and -2.0 as 2.0.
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
    // With the fifth argument 0, height 0.2 counts as millimetres: -0.5 × 0.2 × 25.4 = -2.54.
    EXPECT_DOUBLE_EQ(dim_text_offset(doc(), n, 0), -0.5 * 0.2 * 25.4);
    dim_set_text_position(doc(), n, 0, 2, 1, 0);
    // With the fifth argument 1 it is a model length: -0.5 × 0.2 = -0.1.
    EXPECT_DOUBLE_EQ(dim_text_offset(doc(), n, 0), -0.1);
}

TEST_F(DimensionTableTest, PlaneZeroDeletesAModelDimensionWhenRead) {
    const int kept = add(0);
    const int middle = add(0);
    const int last = add(0);
    const int section_dim = add(0);
    // Key 4 names no section in this document.
    dim_set_section_key(doc(), section_dim, 4);
    dim_set_plane(doc(), section_dim, -2, 0);
    EXPECT_EQ(dim_plane(doc(), section_dim, 0), -2);  // its section is not found
    EXPECT_EQ(dim_plane(doc(), kept, 0), 1);
    // Plane 0 frees a model dimension. middle is slot 2, below used slots, so only its type
    // changes.
    dim_set_plane(doc(), middle, 0, 0);
    EXPECT_EQ(dim_plane(doc(), middle, 0), 0);
    EXPECT_EQ(dim_type(doc(), middle, 0), -1);
    // With its section key cleared, plane 0 frees section_dim as well. It is the last slot, so the
    // count drops to last.
    dim_set_section_key(doc(), section_dim, 0);
    dim_set_plane(doc(), section_dim, 0, 0);
    EXPECT_EQ(dim_plane(doc(), section_dim, 0), 0);
    EXPECT_EQ(dim_count(doc(), -1), last);
}

TEST_F(DimensionTableTest, ReferencesMarkTheirTargetsAndRefuseMissingOnes) {
    const int radial = add(4);
    const int a = add(0);
    const int b = add(2);
    // beyond names dimension 99, above the count of 3. part is kind 2, naming part 6 and its
    // reference point 2.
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
    // dim_set_ref3 accepts both the centre reference and the out-of-range one. It marks the radial
    // as referenced and leaves b used.
    dim_set_ref3(doc(), b, &centre, &beyond, 0);
    EXPECT_EQ(dim_referenced(doc(), radial, 0), 1);
    EXPECT_EQ(dim_type(doc(), b, 0), 2);
    // dim_set_refs refuses a reference to a missing dimension by freeing a.
    dim_set_refs(doc(), a, &point, &beyond, 0);
    EXPECT_EQ(dim_type(doc(), a, 0), -1);

    // The record keeps the stored sign (-4), but the getter returns the magnitude 4.
    dim_set_index_pair(doc(), b, -4, 7, 0);
    int p = 0, q = 0;
    dim_get_index_pair(doc(), b, &p, &q, 0);
    EXPECT_EQ(p, 4);
    EXPECT_EQ(q, 7);
    EXPECT_EQ(d->dims.records[b].direction_points[0], -4);

    // Slot 0 is never a dimension, so highlighting it writes nothing.
    dim_set_highlight(doc(), 0, 1);
    EXPECT_EQ(d->dims.records[0].highlight, 0);
    dim_set_highlight(doc(), b, 1);
    EXPECT_EQ(dim_highlight(doc(), b, 0), 1);
}

TEST_F(DimensionTableTest, TextsAreCutAtWholeCharactersToTheirFields) {
    const int n = add(0);
    const std::string long_font(40, 'F');
    // A 40-byte font name is cut to 31 bytes.
    dim_set_font_name(doc(), n, long_font.c_str(), 0);
    EXPECT_EQ(std::string(dim_font_name(doc(), n, 0)), std::string(31, 'F'));
    // 58 bytes and a two-byte character do not fit the 59 of the name.
    const std::string name = std::string(58, 'n') + "\xC3\xA9";
    dim_set_formula_text(doc(), n, name.c_str(), 0);
    EXPECT_EQ(std::string(dim_formula_text(doc(), n, 0)), std::string(58, 'n'));
    // 127 bytes fit the text-below field whole.
    const std::string text(127, 't');
    dim_set_text_below(doc(), n, text.c_str(), 0);
    EXPECT_EQ(std::string(dim_text_below(doc(), n, 0)), text);
}

TEST_F(DimensionTableTest, EverySlotHasACacheAndAFailedGrowthChangesNothing) {
    ASSERT_EQ(dim_add(doc()), 1);
    ASSERT_NE(d->dims.display, nullptr);
    // 52 caches: slot 0, the 50 slots and one more, all cleared.
    for (int i = 0; i <= 51; ++i) EXPECT_EQ(d->dims.display[i].valid, 0) << i;
    // dim_display_cache takes the sheet first and the number second. Number 2 is past the count of
    // 1, so it has no cache even though its storage exists.
    EXPECT_EQ(dim_display_cache(doc(), 0, 1), &d->dims.display[1]);
    EXPECT_EQ(dim_display_cache(doc(), 0, 2), nullptr);  // beyond the count
    // A new slot always starts with a cleared cache.
    d->dims.display[2].valid = 1;
    ASSERT_EQ(dim_add(doc()), 2);
    EXPECT_EQ(dim_display_cache(doc(), 0, 2)->valid, 0);

    for (int i = 3; i <= 40; ++i) ASSERT_EQ(dim_add(doc()), i);
    // The next append must grow; either of its two allocations may fail.
    for (int failing : {1, 2}) {
        SCOPED_TRACE(failing);
        // Failing the first allocation, and then the second, each makes dim_add return -1 with
        // count and capacity unchanged. The call with 0 below turns the failure off.
        dim_fail_allocation_after(failing);
        EXPECT_EQ(dim_add(doc()), -1);
        EXPECT_EQ(dim_count(doc(), -1), 40);
        EXPECT_EQ(dim_capacity(doc(), -1), 50);
    }
    dim_fail_allocation_after(0);
    ASSERT_EQ(dim_add(doc()), 41);
    EXPECT_EQ(dim_capacity(doc(), -1), 100);
    EXPECT_EQ(dim_display_cache(doc(), 0, 41)->valid, 0);
}

TEST_F(DimensionTableTest, ASheetReachesItsViewportsOwnDimension) {
    const int first = add(0), second = add(1);
    dim_set_line_pen(doc(), second, 6, 0);
    // Sheet 1 gets two viewports, and only viewport 1 is given its own dimension record.
    ASSERT_EQ(plot_create_sheet(doc(), "Sheet", 0), 1);
    ASSERT_EQ(plot_append_viewport(doc(), 1), 1);
    ASSERT_EQ(plot_append_viewport(doc(), 1), 2);
    PlotViewport* owner = plot_viewport_ptr(doc(), 1, 1);
    ASSERT_EQ(plot_viewport_alloc_dimension(owner), 0);

    // Viewport 1 owns a dimension: the sheet reads and writes that one.
    dim_init_from_style(doc(), first, 1, &d->dim_plot);
    dim_set_type(doc(), first, 1, 1);
    dim_set_line_pen(doc(), first, 9, 1);
    dim_set_formula_text(doc(), first, "sheet", 1);
    EXPECT_EQ(owner->dimension->line_pen, 9);
    EXPECT_EQ(dim_line_pen(doc(), first, 1), 9);
    EXPECT_STREQ(dim_formula_text(doc(), first, 1), "sheet");
    EXPECT_EQ(dim_type(doc(), first, 0), 0);  // the model's is untouched
    EXPECT_STREQ(dim_formula_text(doc(), first, 0), "");
    // Sheet 1, number 1 reaches that viewport's own cache.
    EXPECT_EQ(dim_display_cache(doc(), 1, 1), owner->dimension_cache);

    // Viewport 2 owns none: reads fall back on the model dimension of that
    // number, writes go nowhere, and its cache is none.
    EXPECT_EQ(dim_line_pen(doc(), second, 1), 6);
    EXPECT_EQ(dim_type(doc(), second, 1), 1);
    dim_set_line_pen(doc(), second, 11, 1);
    dim_set_type(doc(), second, 7, 1);
    dim_set_tolerance_plus(doc(), second, 0.5, 1);
    dim_set_formula_text(doc(), second, "lost", 1);
    // Neither these writes nor the seeding and clearing reach model dimension second, as the reads
    // with sheet 0 below show.
    dim_init_from_style(doc(), second, 1, &d->dim_plot);
    dim_clear_record(doc(), second, 1);
    EXPECT_EQ(dim_line_pen(doc(), second, 0), 6);
    EXPECT_EQ(dim_type(doc(), second, 0), 1);
    EXPECT_EQ(dim_tolerance_plus(doc(), second, 0), 0.0);
    EXPECT_STREQ(dim_formula_text(doc(), second, 0), "");
    EXPECT_EQ(dim_display_cache(doc(), 1, 2), nullptr);
    EXPECT_EQ(dim_display_cache(doc(), 2, 1), nullptr);  // no such sheet
}

TEST_F(DimensionTableTest, ASectionDimensionLiesInItsSectionsPlane) {
    const int n = add(0);
    // The stored plane -1 is what the dimension falls back on.
    dim_set_plane(doc(), n, -1, 0);
    const int section = section_add(doc(), 0);
    ASSERT_EQ(section, 1);
    d->sections[section].number = 7;
    d->sections[section].projectionPlane = 3;
    // The key matches the section's number 7, so the plane read is that section's projection
    // plane, 3.
    dim_set_section_key(doc(), n, 7);
    EXPECT_EQ(dim_plane(doc(), n, 0), 3);
    // Gone: the stored plane, and the dimension stays.
    d->sections[section].number = 8;
    EXPECT_EQ(dim_plane(doc(), n, 0), -1);
    // A lost section does not free the dimension, unlike a stored plane 0.
    EXPECT_EQ(dim_type(doc(), n, 0), 0);
}

TEST_F(DimensionTableTest, NumbersOutsideTheTableReadNeutralValuesAndWriteNothing) {
    const int a = add(0), b = add(1);
    // Whole-record copies let memcmp prove below that no out-of-range write touched a or b.
    const Dimension before_a = d->dims.records[a], before_b = d->dims.records[b];
    // The numbers tried are slot 0, a negative number, one past the count, and one far past the
    // capacity.
    for (int index : {0, -1, b + 1, 1000000}) {
        SCOPED_TRACE(index);
        EXPECT_EQ(dim_record(doc(), index, 0), nullptr);
        // Reads give neutral values: type 0, pen 1, layer and plane 0, height 0, an empty font
        // name, zeroed references and cut kind.
        EXPECT_EQ(dim_type(doc(), index, 0), 0);
        EXPECT_EQ(dim_text_pen(doc(), index, 0), 1);
        EXPECT_EQ(dim_layer(doc(), index, 0), 0);
        EXPECT_EQ(dim_plane(doc(), index, 0), 0);
        EXPECT_DOUBLE_EQ(dim_text_height(doc(), index, 0), 0.0);
        EXPECT_STREQ(dim_font_name(doc(), index, 0), "");
        DimensionRef r1{9, 9, 9, 9, 9}, r2 = r1;
        dim_get_refs(doc(), index, &r1, &r2, 0);
        EXPECT_EQ(r1.kind, 0);
        int kind = 5;
        EXPECT_EQ(dim_cut_ref(doc(), index, 0, &kind), 0);
        EXPECT_EQ(kind, 0);

        // Every writer must do nothing here, including seeding, clearing, highlighting and the
        // display reset.
        dim_set_type(doc(), index, 2, 0);
        dim_set_text_pen(doc(), index, 4, 0);
        dim_set_font_name(doc(), index, "Courier", 0);
        dim_set_text_position(doc(), index, 1.0, 3, 0, 0);
        dim_set_refs(doc(), index, &r1, &r2, 0);
        dim_set_section_ref_offset(doc(), index, 1, 5.0, 5.0);
        dim_set_cut_ref(doc(), index, 2, 3, 1);
        dim_clear_record(doc(), index, 0);
        dim_init_from_style(doc(), index, 0, &d->dim_model);
        dim_set_highlight(doc(), index, 1);
        dim_reset_display(doc(), index, 0);
    }
    // Entries beyond an array's length are refused too.
    dim_set_cut_ref(doc(), a, 4, 3, 1);
    dim_set_section_ref_offset2(doc(), a, 2, 1.0, 1.0);
    EXPECT_EQ(std::memcmp(&d->dims.records[a], &before_a, sizeof before_a), 0);
    EXPECT_EQ(std::memcmp(&d->dims.records[b], &before_b, sizeof before_b), 0);
    // No write created a slot either.
    EXPECT_EQ(dim_count(doc(), -1), b);
}

}  // namespace KV_FILE_ID
