// Text drawing into a rectangle: flags mapped to alignment, clipping and the
// measuring mode.
#include "platform/text_draw.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QFont>
#include <QImage>
#include <QPainter>

namespace KV_FILE_ID {

// Columns and rows of the image that hold dark pixels.
struct Ink {
    // Each field stays -1 while no dark pixel is found; the last test relies on this to tell that
    // nothing was drawn.
    int left = -1, right = -1, top = -1, bottom = -1;
};

// Scans rows top to bottom, so top is set once at the first dark row and bottom is overwritten at
// every later one. Left and right take the smallest and largest dark column over all rows. A pixel
// counts as ink when its grey value is below 128, half of the 0 to 255 range.
Ink ink_of(const QImage& img) {
    Ink ink;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (qGray(img.pixel(x, y)) < 128) {
                if (ink.left < 0 || x < ink.left) ink.left = x;
                if (x > ink.right) ink.right = x;
                if (ink.top < 0) ink.top = y;
                ink.bottom = y;
            }
    return ink;
}

// Draws text with format into a 200 x 100 white image, rectangle (20, 10,
// 180, 90); answers the ink and the result.
Ink draw(const char* text, unsigned format, int* height = nullptr) {
    QImage img(200, 100, QImage::Format_ARGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    QFont f("DejaVu Sans");
    f.setPixelSize(14);
    p.setFont(f);
    p.setPen(Qt::black);
    TextRect r{20, 10, 180, 90};
    // The answer is the height of the text; the ink is read only after the painter has ended.
    const int h = string_draw_text(&p, text, 0, &r, format);
    p.end();
    if (height) *height = h;
    return ink_of(img);
}

TEST(TextDrawTest, AlignmentFollowsTheFlags) {
    int h = 0;
    const Ink left = draw("Kante", DT_LEFT | DT_SINGLELINE, &h);
    // The rectangle spans x 20 to 180 and y 10 to 90. Left-aligned ink therefore starts within 10
    // pixels of its left edge, and by default it sits near the top.
    EXPECT_GT(h, 10);
    EXPECT_GE(left.left, 20);
    EXPECT_LT(left.left, 30);
    EXPECT_LT(left.top, 30);

    const Ink right = draw("Kante", DT_RIGHT | DT_SINGLELINE);
    EXPECT_LE(right.right, 180);
    EXPECT_GT(right.right, 165);

    const Ink centre = draw("Kante", DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    // Centred both ways, the middle of the ink lies near (100, 50), the middle of the rectangle:
    // (20 + 180) / 2 and (10 + 90) / 2.
    EXPECT_NEAR((centre.left + centre.right) / 2.0, 100, 6);
    EXPECT_NEAR((centre.top + centre.bottom) / 2.0, 50, 8);

    const Ink bottom = draw("Kante", DT_BOTTOM | DT_SINGLELINE);
    EXPECT_GT(bottom.bottom, 75);
    EXPECT_LE(bottom.bottom, 90);
}

TEST(TextDrawTest, WordBreakWrapsAndClippingKeepsInsideTheRectangle) {
    const char* text = "eine lange Zeile mit vielen Worten die umbrechen muss";
    const Ink one = draw(text, DT_LEFT | DT_SINGLELINE);
    const Ink wrapped = draw(text, DT_LEFT | DT_WORDBREAK);
    // With word breaks, the ink spans more than twice the height of the single line. The single
    // line is cut at the right edge, x 180, unless DT_NOCLIP lets it run past.
    EXPECT_GT(wrapped.bottom - wrapped.top, 2 * (one.bottom - one.top));
    EXPECT_LE(one.right, 180);  // clipped at the rectangle
    EXPECT_GT(draw(text, DT_LEFT | DT_SINGLELINE | DT_NOCLIP).right, 180);
}

TEST(TextDrawTest, CalcRectMeasuresWithoutDrawing) {
    QImage img(200, 100, QImage::Format_ARGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    QFont f("DejaVu Sans");
    f.setPixelSize(14);
    p.setFont(f);
    // A zero-height rectangle 60 wide. With DT_CALCRECT the rectangle is changed to fit the text:
    // a single line pushes right past 60, while word breaks keep right within 60 and set bottom to
    // the answered height.
    TextRect r{0, 0, 60, 0};
    const int h1 = string_draw_text(&p, "ein zwei drei vier", 0, &r, DT_CALCRECT | DT_SINGLELINE);
    EXPECT_GT(r.right, 60);  // one line: as wide as the text
    TextRect w{0, 0, 60, 0};
    const int h2 = string_draw_text(&p, "ein zwei drei vier", 0, &w, DT_CALCRECT | DT_WORDBREAK);
    EXPECT_LE(w.right, 60);
    EXPECT_GT(h2, h1);
    EXPECT_EQ(w.bottom, h2);
    p.end();
    EXPECT_EQ(ink_of(img).left, -1);  // nothing drawn
    // A null painter and null text each answer 0.
    EXPECT_EQ(string_draw_text(nullptr, "x", 0, &r, 0), 0);
    EXPECT_EQ(string_draw_text(&p, nullptr, 0, &r, 0), 0);
}

}  // namespace KV_FILE_ID
