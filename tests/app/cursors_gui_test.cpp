// Cursors by kind, bitmap cursors made once, and the feedback switch.
#include <gtest/gtest.h>

#include <QImage>

#include "app/cursors.h"
#include "model/document.h"
#include "platform/cursor.h"

namespace KV_FILE_ID {

class Cursors : public testing::Test {
protected:
    // Restores the default bitmap source and frees the cursor cache, so each test makes its bitmap
    // cursors anew.
    void TearDown() override {
        ui2_set_cursor_bitmap_source(nullptr);
        ui2_free_cursor_cache();
    }
};

TEST_F(Cursors, SystemKindsMapToShapes) {
    struct Case {
        int kind;
        CursorShape shape;
    };
    // Unknown kinds such as 99 fall back to Blank, and 32514 also gives Wait. None of these kinds
    // carries a bitmap.
    const Case cases[] = {
        {0, CursorShape::Blank},     {1, CursorShape::Arrow},     {2, CursorShape::Wait},
        {3, CursorShape::Cross},     {4, CursorShape::SizeHor},   {5, CursorShape::SizeVer},
        {6, CursorShape::SizeAll},   {7, CursorShape::Forbidden}, {8, CursorShape::SizeBDiag},
        {9, CursorShape::SizeFDiag}, {25, CursorShape::IBeam},    {32514, CursorShape::Wait},
        {99, CursorShape::Blank}};
    for (const Case& c : cases) {
        ui2_set_cursor_kind(c.kind);
        EXPECT_EQ(platform_cursor_current_shape(), c.shape) << c.kind;
        EXPECT_EQ(platform_cursor_current_bitmap(), nullptr) << c.kind;
    }
}

// Kind 12 yields the cursor cached under 330, with its hotspot at the centre. Switching away and
// back reuses it, so only one cursor is made. Kind 10 takes the one cached under 401.
TEST_F(Cursors, BitmapKindIsMadeOnceWithItsHotspotInTheMiddle) {
    const int made = ui2_cursors_made();
    ui2_set_cursor_kind(12);
    const PlatformCursor* cursor = platform_cursor_current_bitmap();
    ASSERT_NE(cursor, nullptr);
    EXPECT_EQ(cursor, ui2_cached_bitmap_cursor(330));
    int w = 0, h = 0, x = 0, y = 0;
    platform_cursor_info(cursor, &w, &h, &x, &y);
    EXPECT_EQ(x, w / 2);
    EXPECT_EQ(y, h / 2);
    EXPECT_GT(w, 0);
    ui2_set_cursor_kind(1);
    ui2_set_cursor_kind(12);
    EXPECT_EQ(platform_cursor_current_bitmap(), cursor);
    EXPECT_EQ(ui2_cursors_made() - made, 1);
    ui2_set_cursor_kind(10);
    EXPECT_EQ(platform_cursor_current_bitmap(), ui2_cached_bitmap_cursor(401));
}

// A bitmap source that finds nothing for any kind.
const char* const* missing(int) {
    return nullptr;
}

// A missing bitmap gives a Blank cursor. The failure is not cached, so the default source makes
// the cursor on the next try.
TEST_F(Cursors, MissingBitmapHidesAndIsTriedAgain) {
    ui2_set_cursor_bitmap_source(missing);
    ui2_set_cursor_kind(13);
    EXPECT_EQ(platform_cursor_current_shape(), CursorShape::Blank);
    EXPECT_EQ(platform_cursor_current_bitmap(), nullptr);
    ui2_set_cursor_bitmap_source(nullptr);  // the bitmap is back
    ui2_set_cursor_kind(13);
    EXPECT_NE(platform_cursor_current_bitmap(), nullptr);
}

// With feedback off, the wait and arrow pushes leave the Cross shown. With feedback on, each push
// switches the shape.
TEST_F(Cursors, WaitCursorFollowsTheFeedbackSwitch) {
    Document doc{};
    ui2_set_cursor_kind(3);
    doc_cursor_feedback(&doc, 0);
    ui2_push_wait_cursor(&doc);
    EXPECT_EQ(platform_cursor_current_shape(), CursorShape::Cross);
    ui2_push_arrow_cursor(&doc);
    EXPECT_EQ(platform_cursor_current_shape(), CursorShape::Cross);
    doc_cursor_feedback(&doc, 1);
    ui2_push_wait_cursor(&doc);
    EXPECT_EQ(platform_cursor_current_shape(), CursorShape::Wait);
    ui2_push_arrow_cursor(&doc);
    EXPECT_EQ(platform_cursor_current_shape(), CursorShape::Arrow);
}

}  // namespace KV_FILE_ID

namespace KV_FILE_ID {

// A bitmap with black corners: the corners turn transparent, the rest keeps
// its colour, and the hotspot is the one given.
TEST_F(Cursors, BitmapWithTransparentColourAndHotspot) {
    // Fills the bitmap with (200, 40, 10), which is 0xC8280A, then paints the four corners black.
    QImage bitmap(4, 4, QImage::Format_RGB32);
    bitmap.fill(QColor(200, 40, 10));
    for (const QPoint p : {QPoint(0, 0), QPoint(3, 0), QPoint(0, 3), QPoint(3, 3)})
        bitmap.setPixel(p, qRgb(0, 0, 0));
    // Black, 0x000000, is the colour made transparent, and (1, 2) is the hotspot.
    PlatformCursor* cursor = ui2_cursor_from_bitmap(&bitmap, 0x000000, 1, 2);
    ASSERT_NE(cursor, nullptr);
    int w = 0, h = 0, x = 0, y = 0;
    platform_cursor_info(cursor, &w, &h, &x, &y);
    EXPECT_EQ(w, 4);
    EXPECT_EQ(h, 4);
    EXPECT_EQ(x, 1);
    EXPECT_EQ(y, 2);
    for (int py = 0; py < 4; ++py) {
        for (int px = 0; px < 4; ++px) {
            const bool corner = (px == 0 || px == 3) && (py == 0 || py == 3);
            const unsigned pixel = platform_cursor_pixel(cursor, px, py);
            // The top byte is alpha: 0 at the black corners and 255 elsewhere, where the colour
            // keeps its value.
            EXPECT_EQ(pixel >> 24, corner ? 0u : 255u) << px << "," << py;
            if (!corner) {
                EXPECT_EQ(pixel & 0xFFFFFFu, 0xC8280Au) << px << "," << py;
            }
        }
    }
    platform_cursor_destroy(cursor);
    // A null bitmap yields no cursor.
    EXPECT_EQ(ui2_cursor_from_bitmap(nullptr, 0, 0, 0), nullptr);
}

}  // namespace KV_FILE_ID
