// Texts painted onto a canvas image at model points: placement by the view
// window and scale, the pen's colour through the colour source, the pixel
// box with y up, and pen 0 drawing nothing.
#include "ogl2/services_used.h"

#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

#include <climits>

namespace {

void colour_of_pen(int pen, double* r, double* g, double* b) {
    *r = pen == 3 ? 1.0 : 0.0;
    *g = 0.5;
    *b = 0.0;
}

// A text of height 2 anchored at its top left corner.
DrawTextSpec text_of(const char* text, int pen) {
    DrawTextSpec item{};
    item.alignment = 1;
    item.text = text;
    item.pen = pen;
    item.font = "";
    item.height = 2.0;
    return item;
}

struct Canvas {
    QImage image{200, 100, QImage::Format_ARGB32_Premultiplied};
    QPainter painter;
    Canvas() {
        image.fill(Qt::transparent);
        painter.begin(&image);
        painter.translate(0, 100);  // origin at the lower left corner, y down
    }
    int opaque() const {
        int n = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) n += qAlpha(image.pixel(x, y)) != 0;
        return n;
    }
};

TEST(TextDrawGdiplus, PenZeroDrawsNothingAndLeavesTheBox) {
    Canvas c;
    const TextPlacement place{0.0, 0.0, 10.0};
    const DrawTextSpec item = text_of("Kitchen", 0);
    int box[4] = {INT_MAX, INT_MAX, INT_MIN, INT_MIN};
    EXPECT_EQ(text2d_draw_gdiplus(&c.painter, &place, 5.0, 5.0, &item, colour_of_pen, box), 0);
    c.painter.end();
    EXPECT_EQ(c.opaque(), 0);
    EXPECT_EQ(box[0], INT_MAX);
    EXPECT_EQ(box[3], INT_MIN);
}

TEST(TextDrawGdiplus, TextLandsAtItsModelPointInThePensColour) {
    Canvas c;
    // Window from x0 = -1, y0 = -2 at 10 pixels per unit: model (1, 0) is pixel (20, 20) up.
    const TextPlacement place{1.0, 2.0, 10.0};
    const DrawTextSpec item = text_of("HHH", 3);
    int box[4] = {};
    ASSERT_EQ(text2d_draw_gdiplus(&c.painter, &place, 1.0, 0.0, &item, colour_of_pen, box), 0);
    c.painter.end();
    ASSERT_GT(c.opaque(), 0);
    EXPECT_NEAR(box[0], 20, 1);      // left-anchored
    EXPECT_NEAR(box[1], 20, 1);      // bottom-anchored: the lower edge, y up
    EXPECT_GT(box[3] - box[1], 18);  // at least the 20-pixel ascent
    EXPECT_GT(box[2] - box[0], 20);
    for (int row = 0; row < 100; ++row)
        for (int x = 0; x < 200; ++x) {
            const QRgb px = c.image.pixel(x, row);
            if (qAlpha(px) == 0) continue;
            const int y_up = 100 - 1 - row;
            EXPECT_GE(x, box[0] - 1);
            EXPECT_LE(x, box[2] + 1);
            EXPECT_GE(y_up, box[1] - 1);
            EXPECT_LE(y_up, box[3] + 1);
            if (qAlpha(px) == 255) {
                EXPECT_EQ(qRed(px), 255);
                EXPECT_NEAR(qGreen(px), 128, 1);
                EXPECT_EQ(qBlue(px), 0);
            }
        }
}

TEST(TextDrawGdiplus, MeasureAndFontLookup) {
    const DrawTextSpec item = text_of("HHH", 1);
    double box[4] = {};
    text2d_measure(&item, box);  // left, right, top, bottom in model units
    EXPECT_NEAR(box[0], 0.0, 1e-9);
    EXPECT_GT(box[1], 2.0);
    EXPECT_NEAR(box[3], 0.0, 1e-9);  // bottom-anchored
    EXPECT_GT(box[2], 2.0);          // ascent 2 plus the descent
    const FontMetrics* regular = text2d_font_lookup("", 0, 0);
    EXPECT_NE(regular, nullptr);
    EXPECT_EQ(text2d_font_lookup("", 0, 0), regular);
    EXPECT_NE(text2d_font_lookup("", 1, 0), regular);
}

}  // namespace
