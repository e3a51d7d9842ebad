// Drawing units: the unit table as set on a document, conversions between
// millimetres and inches, and the paper-to-model scale factors.
#include "model/dimension_key.h"
#include "foundation/degree_math.h"
#include "model/drawing_units.h"
#include "model/document.h"
#include "model/scales_images.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

namespace KV_FILE_ID {

// Builds a fresh Document and sets its unit and scale, both with flag 1 so the remembered copies
// follow. It checks that the scale setter returns 0, so a refused scale fails the calling test
// rather than quietly handing back a document at its constructed scale.
std::unique_ptr<Document> new_document(const char* unit, double scale) {
    auto doc = std::make_unique<Document>();
    unit_set_drawing_unit(doc.get(), unit, 1);
    EXPECT_EQ(doc_set_drawing_scale(doc.get(), scale, 1), 0);
    return doc;
}

TEST(DrawingUnits, SetUnitTable) {
    // Each row gives the name passed in, the name the unit table holds afterwards, the unit_kind
    // value, the inch flag and metres per unit. Matching is exact and case-sensitive: "Inch",
    // "MM", "xyz" and the empty name all fall back to cm (3, 0, 0.01), while "ft" reports the same
    // 0.0254 metres per unit as "inch".
    struct Case {
        const char* name;
        const char* stored;
        int decimals;
        int inch;
        double metres;
    } cases[] = {
        {"mm", "mm", 2, 0, 0.001},  {"cm", "cm", 3, 0, 0.01},   {"dm", "dm", 3, 0, 0.1},
        {"m", "m", 5, 0, 1.0},      {"km", "km", 5, 0, 1000.0}, {"inch", "inch", 6, 1, 0.0254},
        {"ft", "ft", 6, 1, 0.0254}, {"Inch", "cm", 3, 0, 0.01}, {"xyz", "cm", 3, 0, 0.01},
        {"", "cm", 3, 0, 0.01},     {"MM", "cm", 3, 0, 0.01},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new Document per row, so no unit set by an earlier row can carry into the next.
        auto doc = std::make_unique<Document>();
        unit_set_drawing_unit(doc.get(), c.name, 1);
        EXPECT_STREQ(unit_name_text(*doc), c.stored);
        EXPECT_STREQ(doc->settings_unit_name, c.name);  // the settings copy keeps the name
        EXPECT_EQ(unit_kind(*doc), c.decimals);
        // -1 only reads the inch flag; passing 1 instead sets it, as the next test shows.
        EXPECT_EQ(unit_inch_mode(doc.get(), -1), c.inch);
        EXPECT_EQ(unit_metres_per_unit(*doc), c.metres);
    }
}

TEST(DrawingUnits, RememberSwitchAndLongNames) {
    auto doc = std::make_unique<Document>();
    unit_set_drawing_unit(doc.get(), "m", 1);
    // Flag 0 switches the active unit but leaves the remembered settings name at "m", so the two
    // can differ.
    unit_set_drawing_unit(doc.get(), "inch", 0);
    EXPECT_STREQ(doc->settings_unit_name, "m");
    EXPECT_STREQ(unit_name_text(*doc), "inch");
    // The unknown name puts the table on cm, while the remembered copy keeps only its first 15
    // characters.
    unit_set_drawing_unit(doc.get(), "a-unit-name-far-longer-than-the-field", 1);
    EXPECT_STREQ(unit_name_text(*doc), "cm");
    EXPECT_STREQ(doc->settings_unit_name, "a-unit-name-far");  // cut to the field
    // The inch flag can be forced on a cm document, and the -1 query then reads back 1, so the
    // flag is stored apart from the unit name.
    EXPECT_EQ(unit_inch_mode(doc.get(), 1), 1);
    EXPECT_EQ(unit_inch_mode(doc.get(), -1), 1);
}

TEST(DrawingUnits, NamesAndConversions) {
    // Compared exactly: the expected value is the exact double the lookup returns for ft, not the
    // literal 0.3048.
    EXPECT_EQ(unit_name_to_metres("ft"), 0.30479999999999996);
    EXPECT_EQ(unit_name_to_metres("dm"), 0.1);
    // This lookup falls back to millimetres, unlike unit_set_drawing_unit, whose table falls back
    // to cm.
    EXPECT_EQ(unit_name_to_metres("Inch"), 0.001);  // unknown names count as millimetres
    EXPECT_EQ(unit_name_to_metres(nullptr), 0.001);
    const char* imperial[] = {"inch", "ft"};
    for (const char* n : imperial) EXPECT_EQ(unit_name_is_imperial(n), 1) << n;
    // Only the exact names "inch" and "ft" are imperial; "Inch" and "feet" are not.
    const char* metric[] = {"mm", "cm", "dm", "m", "km", "Inch", "feet"};
    for (const char* n : metric) EXPECT_EQ(unit_name_is_imperial(n), 0) << n;

    auto inch = new_document("inch", 1.0);
    // 2 × 25.4 = 50.8; unit_from_mm divides by the same 25.4 to get 2 back.
    EXPECT_DOUBLE_EQ(unit_to_mm(*inch, 2.0), 50.8);
    EXPECT_DOUBLE_EQ(unit_from_mm(*inch, 50.8), 2.0);
    EXPECT_DOUBLE_EQ(unit_name_to_mm(2.0, *inch), 50.8);
    auto ft = new_document("ft", 1.0);
    // A ft document multiplies by 25.4 as well: 12 × 25.4 = 304.8, not the 3657.6 mm that 12 feet
    // would be.
    EXPECT_DOUBLE_EQ(unit_to_mm(*ft, 12.0), 304.8);  // lengths are inches
    EXPECT_DOUBLE_EQ(unit_name_to_mm(12.0, *ft), 304.8);
    auto mm = new_document("mm", 1.0);
    // For mm all three conversions are the identity, so exact equality holds.
    EXPECT_EQ(unit_to_mm(*mm, 2.0), 2.0);
    EXPECT_EQ(unit_from_mm(*mm, 2.0), 2.0);
    EXPECT_EQ(unit_name_to_mm(2.0, *mm), 2.0);
}

TEST(DrawingUnits, DocumentScaleFactor) {
    struct Case {
        // The expected factor is the scale divided by millimetres per unit: 50/1 for mm, 50/10 = 5
        // for cm, 50/100 = 0.5 for dm, 50/1000 = 0.05 for m, and 50/25.4 for both inch and ft.
        const char* unit;
        double expected;
    } cases[] = {
        {"mm", 50.0}, {"cm", 5.0},           {"dm", 0.5},
        {"m", 0.05},  {"inch", 50.0 / 25.4}, {"ft", 50.0 / 25.4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.unit);
        auto doc = new_document(c.unit, 50.0);
        EXPECT_NEAR(unit_document_scale_factor(*doc), c.expected, 1e-12);
        // With all three arguments 0 the viewport factor is the same as the document factor.
        EXPECT_NEAR(unit_viewport_scale_factor(*doc, 0, 0, 0), c.expected, 1e-12);
    }
}

TEST(DrawingUnits, ViewportFactorsAndScaledLengths) {
    auto doc = new_document("mm", 50.0);
    // Sheet 0 takes the document's scale; other sheets the viewport's scale,
    // 1.0 while no plot sheet exists.
    EXPECT_DOUBLE_EQ(unit_viewport_scale_factor(*doc, 0, 0, 0), 50.0);
    EXPECT_DOUBLE_EQ(unit_viewport_scale_factor(*doc, 3, 2, 0), 1.0);
    EXPECT_DOUBLE_EQ(unit_viewport_scale_factor(*doc, 0, 2, 5), 1.0);
    // With second argument 1 the length is returned unchanged; with 0 it is multiplied by the
    // sheet's factor: 7 × 50 = 350 on sheet 0, and 7 × 1.0 on sheet 3.
    EXPECT_DOUBLE_EQ(unit_scale_length(*doc, 1, 7.0, 3, 2), 7.0);
    EXPECT_DOUBLE_EQ(unit_scale_length(*doc, 1, 7.0, 0, 0), 7.0);
    EXPECT_DOUBLE_EQ(unit_scale_length(*doc, 0, 7.0, 0, 0), 350.0);
    EXPECT_DOUBLE_EQ(unit_scale_length(*doc, 0, 7.0, 3, 1), 7.0);

    // Of these keys only `model` is divided by the document factor under flag 1 (350 / 50 = 7);
    // flag 0 and the other two keys leave 350 as it is.
    DimensionKey model{0, 0, 3, 0};
    DimensionKey viewport{4, 0, 1, 0};
    DimensionKey second{0, 4, 3, 1};
    EXPECT_DOUBLE_EQ(unit_unscale_length(*doc, 0, 350.0, model), 350.0);
    EXPECT_DOUBLE_EQ(unit_unscale_length(*doc, 1, 350.0, model), 7.0);
    EXPECT_DOUBLE_EQ(unit_unscale_length(*doc, 1, 350.0, viewport), 350.0);
    EXPECT_DOUBLE_EQ(unit_unscale_length(*doc, 1, 350.0, second), 350.0);

    // A document whose scale was never set gives no infinite lengths.
    auto blank = std::make_unique<Document>();
    unit_set_drawing_unit(blank.get(), "mm", 0);
    // The scale here is whatever the constructor left, and the result is the input length itself.
    EXPECT_EQ(unit_unscale_length(*blank, 1, 5.0, model), 5.0);
}

TEST(DrawingScale, RefusesScalesBelowTheTolerance) {
    auto doc = new_document("mm", 20.0);
    EXPECT_EQ(doc_drawing_scale(*doc), 20.0);
    EXPECT_EQ(doc->drawing_scale_stored, 20.0);
    // Each refused value returns -1 and leaves both the current and the stored scale at 20; a NaN
    // is refused like the zero and negative values.
    const double refused[] = {0.0, -5.0, geom_tolerance / 2,
                              std::numeric_limits<double>::quiet_NaN()};
    for (double s : refused) {
        EXPECT_EQ(doc_set_drawing_scale(doc.get(), s, 1), -1) << s;
        EXPECT_EQ(doc_drawing_scale(*doc), 20.0);
        EXPECT_EQ(doc->drawing_scale_stored, 20.0);
    }
    // The tolerance itself is accepted, so the lower bound is inclusive.
    EXPECT_EQ(doc_set_drawing_scale(doc.get(), geom_tolerance, 0), 0);
    EXPECT_EQ(doc_set_drawing_scale(doc.get(), 100.0, 0), 0);
    EXPECT_EQ(doc_drawing_scale(*doc), 100.0);
    EXPECT_EQ(doc->drawing_scale_stored, 20.0);  // without the flag the copy stays
}

TEST(DrawingUnits, DefaultsOfANewDocument) {
    auto doc = std::make_unique<Document>();
    // doc_set_defaults sets mm with kind 2 and scale 1 in both the active and remembered copies.
    doc_set_defaults(doc.get());
    EXPECT_STREQ(unit_name_text(*doc), "mm");
    EXPECT_STREQ(doc->settings_unit_name, "mm");
    EXPECT_EQ(unit_kind(*doc), 2);
    EXPECT_EQ(doc_drawing_scale(*doc), 1.0);
    EXPECT_EQ(doc->drawing_scale_stored, 1.0);
    doc_clear(doc.get());
}

}  // namespace KV_FILE_ID
