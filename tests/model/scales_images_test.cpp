// Drawing scales and their texts, background image frames, import
// variables and part pairs.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "dimensions/dimension_accessors.h"
#include "foundation/clock.h"
#include "model/drawing_units.h"
#include "foundation/image_file.h"
#include "model/scales_images.h"
#include "model/services_used.h"
#include "model_fixture.h"
#include "tests/support/test_env.h"

namespace KV_FILE_ID {
using namespace kvtest;

class ScaleListTest : public ModelTest {
protected:
    void SetUp() override {
        ModelTest::SetUp();
        // With a fixed clock, each scale use is stamped with a known time.
        clock_set_fixed(1700000000);
        doc_scale_list_defaults(d.doc);
    }
    void TearDown() override { clock_use_system(); }
};

TEST_F(ScaleListTest, NewScaleIsInsertedInOrderWithTheClocksTime) {
    // By the later test, the defaults hold 15 values. The value 12 is inserted by size between 10
    // and 15 at position 6, which shifts 15 to position 7 and 125 to position 16.
    doc_scale_list_use(d.doc, 12);
    ASSERT_EQ(doc_scale_list_count(*d), 16);
    EXPECT_DOUBLE_EQ(doc_scale_list_value(*d, 5), 10);
    EXPECT_DOUBLE_EQ(doc_scale_list_value(*d, 6), 12);
    EXPECT_DOUBLE_EQ(doc_scale_list_value(*d, 7), 15);
    // use_order is indexed like the values from 1. The user's scale carries its use time, while
    // built-in scales keep -1.
    EXPECT_EQ(d->scales.use_order[6], 1700000000);
    EXPECT_EQ(d->scales.use_order[7], -1);
    EXPECT_DOUBLE_EQ(doc_scale_list_value(*d, 16), 125);

    // A later use of the user's scale renews its time.
    clock_set_fixed(1700000500);
    // Using the same value again adds no entry and only renews its time.
    doc_scale_list_use(d.doc, 12);
    EXPECT_EQ(doc_scale_list_count(*d), 16);
    EXPECT_EQ(d->scales.use_order[6], 1700000500);
}

TEST_F(ScaleListTest, BuiltInScaleStaysAndTinyScaleIsRefused) {
    // Using a built-in value adds nothing and leaves its use time at -1. The scale 1e-9 is
    // refused, so the count stays 15.
    doc_scale_list_use(d.doc, 10);
    doc_scale_list_use(d.doc, 1e-9);
    ASSERT_EQ(doc_scale_list_count(*d), 15);
    EXPECT_EQ(d->scales.use_order[5], -1);
    // Above every value: appended at the end.
    doc_scale_list_use(d.doc, 500);
    ASSERT_EQ(doc_scale_list_count(*d), 16);
    EXPECT_DOUBLE_EQ(doc_scale_list_value(*d, 16), 500);
    // Asking past the end of the list answers 0.
    EXPECT_EQ(doc_scale_list_value(*d, 17), 0);
}

TEST_F(ScaleListTest, FindCurrentAndFree) {
    doc_set_drawing_scale(d.doc, 50, 1);
    // The current drawing scale 50 is found at position 12.
    EXPECT_EQ(doc_scale_list_find_current(*d), 12);
    doc_set_drawing_scale(d.doc, 7, 1);
    EXPECT_EQ(doc_scale_list_find_current(*d), 1);
    // A zero scale is refused with -1, and the previous scale 7 stays.
    EXPECT_EQ(doc_set_drawing_scale(d.doc, 0, 1), -1);
    EXPECT_DOUBLE_EQ(doc_drawing_scale(*d), 7);
    doc_scale_list_free(d.doc);
    EXPECT_EQ(doc_scale_list_count(*d), 0);
    // An emptied list still answers position 1.
    EXPECT_EQ(doc_scale_list_find_current(*d), 1);
}

TEST_F(ScaleListTest, ChangeDrawingScaleStoresBothCopies) {
    doc_set_drawing_scale(d.doc, 20, 1);
    doc_change_drawing_scale(d.doc, 25);
    EXPECT_DOUBLE_EQ(d->drawing_scale, 25);
    EXPECT_DOUBLE_EQ(d->drawing_scale_stored, 25);
}

// Scales below 1 are written as their inverse over 1, so 0.25 gives 4:1 and 0.3 gives 3.33:1, with
// two decimals. Trailing zeros are dropped, as in 9999.5. The case 12500 comes out without the M
// prefix.
TEST(ScaleText, EnglishTexts) {
    const struct {
        double scale;
        const char* text;
    } cases[] = {{0.25, "M 4:1"},   {50, "M 1:50"},       {12500, "1:12500"},    {1, "M 1:1"},
                 {0.3, "M 3.33:1"}, {33.33, "M 1:33.33"}, {9999.5, "M 1:9999.5"}};
    for (const auto& c : cases) {
        char buffer[64];
        format_drawing_scale(buffer, sizeof buffer, c.scale);
        EXPECT_STREQ(buffer, c.text) << c.scale;
    }
}

// ---- images ------------------------------------------------------------------------

class ImageTest : public ModelTest {
protected:
    void add_images(Document* doc, int n) {
        // The records are zero-filled before use, so every switch that is not set starts at 0.
        doc->images.images = static_cast<ImageRecord*>(std::calloc(n, sizeof(ImageRecord)));
        doc->images.count = n;
        for (int i = 0; i < n; ++i) {
            ImageRecord& r = doc->images.images[i];
            std::snprintf(r.path, sizeof r.path, "image%d.png", i);
            double* p = r.placement;
            p[kImgWidth] = 400;
            p[kImgHeight] = 200;
            p[kImgPosX] = 10;
            p[kImgPosY] = 20;
            p[kImgOffsetX] = 40;
            p[kImgOffsetY] = 80;
            p[kImgRefX1] = 0;
            p[kImgRefY1] = 0;
            p[kImgRefX2] = 30;
            // The two reference points are 30 by 40 apart, which is a distance of 50.
            p[kImgRefY2] = 40;       // distance 50
            p[kImgRefLength] = 100;  // scale 0.5
            p[kImgRatioNum] = 2;
            p[kImgRatioDen] = 8;
        }
        doc->images.current = 0;
        doc->images.shown = 1;
    }
};

TEST_F(ImageTest, FrameUnscaledByReferencePointsAndByRatio) {
    add_images(d.doc, 1);
    double x, y, w, h;
    d->images.value_a = 1;
    // With value_a set, the frame is the image's own size at the origin, with no scaling.
    ASSERT_EQ(doc_image_current_frame(d.doc, &x, &y, &w, &h), 0);
    EXPECT_DOUBLE_EQ(x, 0);
    EXPECT_DOUBLE_EQ(y, 0);
    EXPECT_DOUBLE_EQ(w, 400);
    EXPECT_DOUBLE_EQ(h, 200);

    // By the reference points: s = 50 / 100.
    d->images.value_a = 0;
    ASSERT_EQ(doc_image_current_frame(d.doc, &x, &y, &w, &h), 0);
    EXPECT_DOUBLE_EQ(d->images.scale, 0.5);
    // The frame's origin is the position less the offset divided by s: 10 - 40/0.5 = -70. The size
    // is the image size over s.
    EXPECT_DOUBLE_EQ(x, 10 - 40 / 0.5);
    EXPECT_DOUBLE_EQ(y, 20 - 80 / 0.5);
    EXPECT_DOUBLE_EQ(w, 800);
    EXPECT_DOUBLE_EQ(h, 400);

    // Ratio mode in an inch document: s = 2 / 8.
    d->images.value_b = 1;
    unit_set_drawing_unit(d.doc, "inch", 1);
    ASSERT_EQ(unit_inch_mode(d.doc, -1), 1);
    ASSERT_EQ(doc_image_current_frame(d.doc, &x, &y, &w, &h), 0);
    EXPECT_DOUBLE_EQ(d->images.scale, 0.25);
    // In ratio mode the scale is the ratio 2/8 in an inch document, so the width is 400/0.25 =
    // 1600.
    EXPECT_DOUBLE_EQ(w, 1600);

    // Ratio mode in a millimetre document: s = 2 / 8 x 0.001 / 0.0254.
    unit_set_drawing_unit(d.doc, "mm", 1);
    ASSERT_EQ(unit_inch_mode(d.doc, -1), 0);
    ASSERT_EQ(doc_image_current_frame(d.doc, &x, &y, &w, &h), 0);
    const double s = 0.25 * 0.001 / 0.0254;
    EXPECT_NEAR(d->images.scale, s, 1e-12);
    EXPECT_NEAR(x, 10 - 40 / s, 1e-9);
    EXPECT_NEAR(h, 200 / s, 1e-9);

    // Not shown: no frame.
    doc_background_image_shown(d.doc, 0);
    EXPECT_EQ(doc_image_current_frame(d.doc, &x, &y, &w, &h), -1);
    // An argument of -1 only reads the shown switch.
    EXPECT_EQ(doc_background_image_shown(d.doc, -1), 0);
}

TEST_F(ImageTest, DegenerateReferenceGivesUnitScale) {
    add_images(d.doc, 1);
    // A zero reference length gives scale 1 instead of a division by zero.
    d->images.images[0].placement[kImgRefLength] = 0;
    double x, y, w, h;
    ASSERT_EQ(doc_image_current_frame(d.doc, &x, &y, &w, &h), 0);
    EXPECT_DOUBLE_EQ(w, 400);
}

TEST_F(ImageTest, AppendIntoEmptyTakesTheSourcesCurrentImage) {
    OwnedDocument src;
    add_images(src.doc, 2);
    src->images.current = 1;
    src->images.value_b = 1;
    src->images.value_a = 1;
    src->images.scale = 3;
    doc_images_free(d.doc);
    // Appending into a document without images takes over the source's current image, its switches
    // and its scale. It also sets shown.
    doc_images_append_from(d.doc, *src);
    ASSERT_EQ(d->images.count, 2);
    EXPECT_EQ(d->images.current, 1);
    EXPECT_EQ(d->images.value_b, 1);
    EXPECT_EQ(d->images.value_a, 1);
    EXPECT_EQ(d->images.shown, 1);
    EXPECT_DOUBLE_EQ(d->images.scale, 3);
    EXPECT_STREQ(d->images.images[1].path, "image1.png");

    // Into a document with images: appended, the document's switches stay.
    OwnedDocument more;
    add_images(more.doc, 1);
    more->images.current = 0;
    more->images.value_b = 0;
    // When the document already has images, the new ones are appended after them, and the
    // document's current image and value_b stay as they were.
    doc_images_append_from(d.doc, *more);
    ASSERT_EQ(d->images.count, 3);
    EXPECT_EQ(d->images.current, 1);
    EXPECT_EQ(d->images.value_b, 1);

    // A source without images resets the current image only.
    OwnedDocument none;
    doc_images_append_from(d.doc, *none);
    EXPECT_EQ(d->images.count, 3);
    // The images stay, but the current image becomes -1 and the scale goes back to 1.
    EXPECT_EQ(d->images.current, -1);
    EXPECT_DOUBLE_EQ(d->images.scale, 1.0);
}

TEST_F(ImageTest, LoadRecordsSizeAndNameAndReportsFailure) {
    add_images(d.doc, 1);
    const std::string dir = kv_test_fresh_dir("image_load");
    const std::string path = dir + "/bg.png";
    ImageInfo info;
    info.width = 6;
    info.height = 3;
    auto* px = img_alloc_pixels(6, 3);
    ASSERT_NE(px, nullptr);
    // The pixels use four bytes each, for a 6 by 3 image.
    std::memset(px, 0x80, 6 * 3 * 4);
    ASSERT_EQ(img_write_file(path.c_str(), info, px, false), 0);
    img_free_pixels(px);

    double w = 0, h = 0;
    EXPECT_EQ(doc_image_load(d.doc, 0, path.c_str(), &w, &h), 0);
    EXPECT_DOUBLE_EQ(w, 6);
    EXPECT_DOUBLE_EQ(h, 3);
    EXPECT_DOUBLE_EQ(d->images.images[0].placement[kImgWidth], 6);
    EXPECT_EQ(path, d->images.images[0].path);

    // A failed load answers a negative value and leaves the record's width unchanged.
    EXPECT_LT(doc_image_load(d.doc, 0, (dir + "/missing.png").c_str(), &w, &h), 0);
    EXPECT_DOUBLE_EQ(d->images.images[0].placement[kImgWidth], 6);
    // The document has only one image, so index 1 answers -1.
    EXPECT_EQ(doc_image_load(d.doc, 1, path.c_str(), &w, &h), -1);
}

// ---- variables ------------------------------------------------------------------------

class VariableTest : public ModelTest {
protected:
    void SetUp() override {
        ModelTest::SetUp();
        // Variables are global and not part of the document, so each test starts and ends empty.
        // Argument 0 means no message is shown.
        doc_variables_free(0);
    }
    void TearDown() override { doc_variables_free(0); }
};

TEST_F(VariableTest, AddFindGrowAndCutLongNames) {
    // Twelve entries are added so that the storage must grow.
    for (int i = 0; i < 12; ++i) doc_variable_add(i, ("v" + std::to_string(i)).c_str());
    EXPECT_EQ(doc_variable_count(), 12);
    double v = -1;
    EXPECT_EQ(doc_variable_find("v11", &v), 1);
    EXPECT_DOUBLE_EQ(v, 11);
    // Lookup matches whole names, so v does not find any of the v0 to v11 entries.
    EXPECT_EQ(doc_variable_find("v", &v), 0);

    // 62 ASCII bytes and a two-byte character: the character does not fit.
    const std::string name = std::string(62, 'a') + "\xC3\xA4" + "tail";
    doc_variable_add(5, name.c_str());
    // The name is cut before the two-byte character, not in the middle of it. That drops the
    // character and the tail together.
    EXPECT_EQ(doc_variable_find(std::string(62, 'a').c_str(), &v), 1);
    EXPECT_DOUBLE_EQ(v, 5);
}

TEST_F(VariableTest, StarredNamesSurviveTheDrop) {
    doc_variable_add(1, "a*b");
    doc_variable_add(2, "plain");
    doc_variable_add(3, "*x");
    doc_variable_add(4, "abc*");
    // A star keeps a variable only when it is not the last character. That is why abc* is dropped
    // along with plain.
    doc_variables_drop_unstarred();
    double v;
    EXPECT_EQ(doc_variable_count(), 2);
    EXPECT_EQ(doc_variable_find("a*b", &v), 1);
    EXPECT_EQ(doc_variable_find("*x", &v), 1);
    EXPECT_EQ(doc_variable_find("plain", &v), 0);
    EXPECT_EQ(doc_variable_find("abc*", &v), 0);
}

TEST_F(VariableTest, FreeWithMessage) {
    doc_variable_add(1, "a");
    platform_message_box_clear_shown();
    // Argument 1 shows exactly one message box after freeing.
    doc_variables_free(1);
    EXPECT_EQ(doc_variable_count(), 0);
    ASSERT_EQ(platform_message_box_shown().size(), 1u);
    EXPECT_EQ(platform_message_box_shown()[0].text, "Variables for import and Drag&Drop deleted");
}

// ---- part pairs ----------------------------------------------------------------------

TEST_F(ModelTest, ReleasingTheSecondPartClearsBothRecords) {
    // The capacity gives the link storage its size. It is set back to 0 at the end of the test.
    d->parts.capacity = 10;
    ASSERT_EQ(doc_part_pairs_reset(d.doc), KV_OK);
    // Each part has four link words. Parts 3 and 7 point at each other.
    int* l = d->part_pair_links;
    l[4 * 3] = 1;
    l[4 * 3 + 1] = 7;
    l[4 * 7] = 2;
    l[4 * 7 + 1] = 3;
    // A count of -1 only reads. Any other value sets the count.
    doc_part_pair_count(d.doc, 2);
    // Releasing either part clears both four-word records and lowers the count by one.
    EXPECT_EQ(doc_part_pair_release(d.doc, 7), 0);
    EXPECT_EQ(doc_part_pair_count(d.doc, -1), 1);
    for (int w = 0; w < 4; ++w) {
        EXPECT_EQ(l[4 * 3 + w], 0);
        EXPECT_EQ(l[4 * 7 + w], 0);
    }
    // Part 3 is no longer paired, so it answers -2. Part 0 answers -1.
    EXPECT_EQ(doc_part_pair_release(d.doc, 3), -2);
    EXPECT_EQ(doc_part_pair_release(d.doc, 0), -1);
    doc_part_pair_count(d.doc, 0);
    // Setting the count to 0 frees the link storage. A release after that answers 0.
    EXPECT_EQ(d->part_pair_links, nullptr);
    EXPECT_EQ(doc_part_pair_release(d.doc, 3), 0);
    d->parts.capacity = 0;
}

}  // namespace KV_FILE_ID
