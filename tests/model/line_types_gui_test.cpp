#include "model/line_types.h"
#include "platform/pattern_brush_qt.h"

#include <gtest/gtest.h>

#include <QBitmap>
#include <QImage>

// Dashes (8.5, 4) at scale 0.5 and 25.4 dpi: a period of 6.25 mm is 6 pixels,
// about two thirds drawn.
TEST(LineTypeBrush, OnePeriodOfTheTypeAsAMonochromeRow) {
    linetype_table_free();
    linetype_set_scale(0.5);
    linetype_table_init();
    PatternBrush* brush = linetype_pattern_brush(2, 25.4, 2);
    ASSERT_NE(brush, nullptr);
    const QImage img = brush->brush.texture().toImage();
    ASSERT_EQ(img.width(), 6);
    ASSERT_EQ(img.height(), 1);
    // The drawn pixels are the bitmap's set (colour 1) pixels.
    const QImage mono = img.convertToFormat(QImage::Format_Mono);
    int drawn = 0;
    for (int x = 0; x < 6; ++x) drawn += qGray(mono.pixel(x, 0)) < 128 ? 1 : 0;
    EXPECT_EQ(drawn, 4);
    EXPECT_LT(qGray(mono.pixel(0, 0)), 128);
    EXPECT_GE(qGray(mono.pixel(5, 0)), 128);
    platform_pattern_brush_free(brush);
    linetype_table_free();
}
