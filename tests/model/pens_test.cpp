// Pens: widths and pixel widths, colours with the muted kind, the print
// colours in use, the series of pens and the defaults the settings give.
#include "app/app_settings.h"
#include "model/pens.h"
#include "tests/model/model_fixture.h"

namespace KV_FILE_ID {
using namespace kvtest;

// Every test starts from a document whose defaults were set and whose settings were then read, so
// the pen widths and colours checked below are the values left after both steps.
class Pens : public ModelTest {
protected:
    void SetUp() override {
        ModelTest::SetUp();
        doc_set_defaults(d.doc);
        ui2_read_settings(nullptr, d.doc);
    }
};

// Any pen number outside 1 to 20 reads pen 1 rather than a fixed value. Pens 0 and 21 give pen 1's
// 0.35, and once pen 1 is set to 0.5, pen -4 gives 0.5 too.
TEST_F(Pens, WidthsReadPenOneOutsideTheTable) {
    EXPECT_EQ(doc_pen_count(), 20);
    EXPECT_DOUBLE_EQ(doc_pen_width(*d, 0), 0.35);
    EXPECT_DOUBLE_EQ(doc_pen_width(*d, 21), 0.35);
    EXPECT_DOUBLE_EQ(doc_pen_width(*d, 7), 1.0);
    doc_set_pen_width(d.doc, 1, 0.5);
    doc_set_pen_width(d.doc, 21, 9.0);  // ignored
    EXPECT_DOUBLE_EQ(doc_pen_width(*d, -4), 0.5);
}

// A pixel width scales the pen's width by pen 1's width and by the factor, then rounds to nearest.
// Pen 7 gives 1.0 / 0.35 × 2 = 5.71, and adding 0.5 truncates to 6. Pen 30 falls back to pen 1, so
// 0.35 / 0.35 × 4 = 4.
TEST_F(Pens, PixelAndScreenWidths) {
    EXPECT_EQ(doc_pen_pixel_width(*d, 7, 2), 6);  // trunc(1.0 / 0.35 x 2 + 0.5)
    EXPECT_EQ(doc_pen_pixel_width(*d, 5, 2), 1);
    EXPECT_EQ(doc_pen_pixel_width(*d, 30, 4), 4);  // counts as pen 1
    doc_set_pen_width(d.doc, 1, 0.0);              // pen 1 below the tolerance counts 0.35
    // Pen 7 still giving 6 shows that 0.35 is used in place of pen 1's zero width.
    EXPECT_EQ(doc_pen_pixel_width(*d, 7, 2), 6);
    // Pen 1 is put back so the screen widths below are measured against 0.35.
    doc_set_pen_width(d.doc, 1, 0.35);

    // A negative setting gives its magnitude for every pen alike, so -1 gives 1 and -3 gives 3. A
    // positive setting is scaled by pen width as the pixel width is, so 2 gives 6 for pen 7 and 2
    // for pen 1.
    EXPECT_EQ(d->settings.globale_zeichendicken_objektkante, -1);
    for (int pen : {1, 7, 20}) EXPECT_EQ(doc_pen_screen_width(*d, pen), 1);
    d->settings.globale_zeichendicken_objektkante = -3;
    for (int pen : {1, 7, 20}) EXPECT_EQ(doc_pen_screen_width(*d, pen), 3);
    d->settings.globale_zeichendicken_objektkante = 2;
    EXPECT_EQ(doc_pen_screen_width(*d, 7), 6);
    EXPECT_EQ(doc_pen_screen_width(*d, 1), 2);
}

// The cases show numbers above 20 wrapping round the 20 pens: 21 maps as 1 does, to 5, and 45 maps
// as 5 does, to 1. Numbers of 0 or below map as 1 does.
TEST_F(Pens, CycleOfPens) {
    struct Case {
        int n, pen;
    };
    for (const Case c : {Case{1, 5}, Case{2, 3}, Case{5, 1}, Case{20, 20}, Case{21, 5}, Case{0, 5},
                         Case{-7, 5}, Case{-20, 5}, Case{45, 1}, Case{3, 10}}) {
        EXPECT_EQ(doc_pen_cycle(c.n), c.pen) << c.n;
    }
}

// Kind 0 reads the print colour and kind 1 the screen colour. Pen 2 is red on screen but black in
// print, and a pen above 20 asked for in print reads its screen entry instead.
TEST_F(Pens, ColoursByKind) {
    double r, g, b;
    EXPECT_EQ(doc_pen_colour(*d, 2, 1, &r, &g, &b), 0);  // screen: red
    EXPECT_EQ(r, 1.0);
    EXPECT_EQ(g, 0.0);
    EXPECT_EQ(doc_pen_colour(*d, 2, 0, &r, &g, &b), 0);  // print: black
    EXPECT_EQ(r, 0.0);
    EXPECT_EQ(doc_pen_colour(*d, 25, 0, &r, &g, &b), 0);  // above 20: screen entry
    EXPECT_DOUBLE_EQ(g, 13.0 / 15.0);
    // Outside the 40 entries reads pen 1 (cyan on screen).
    for (int pen : {40, 45, -1}) {
        EXPECT_EQ(doc_pen_colour(*d, pen, 1, &r, &g, &b), 0) << pen;
        EXPECT_EQ(r, 0.0);
        EXPECT_EQ(g, 1.0);
        EXPECT_EQ(b, 1.0);
    }
    // The muted kind answers -1 for pen 45, as it does for pen 1 itself in the next test.
    EXPECT_EQ(doc_pen_colour(*d, 45, 4, &r, &g, &b), -1);
}

// Kind 4 answers -1 for pen 1, for a pen whose screen colour was set to black, and for pen 34. For
// other pens it gives a muted form of the colour.
TEST_F(Pens, MutedKind) {
    double r, g, b;
    EXPECT_EQ(doc_pen_colour(*d, 1, 4, &r, &g, &b), -1);
    doc_set_pen_colour(d.doc, 9, 1, 0, 0, 0);
    EXPECT_EQ(doc_pen_colour(*d, 9, 4, &r, &g, &b), -1);
    EXPECT_EQ(doc_pen_colour(*d, 34, 4, &r, &g, &b), -1);  // black extra colour
    // Pure red: hue 0, saturation 1 x 0.8, lightness 0.5 -> 1 - 0.5 x 0.8 = 0.6.
    ASSERT_EQ(doc_pen_colour(*d, 2, 4, &r, &g, &b), 0);
    // With lightness 0.6 and saturation 0.8 the chroma is (1 - |2 × 0.6 - 1|) × 0.8 = 0.64. Red
    // therefore becomes 0.6 + 0.32 = 0.92, and green and blue become 0.6 - 0.32 = 0.28.
    EXPECT_NEAR(r, 0.6 + 0.8 * 0.4, 1e-12);
    EXPECT_NEAR(g, 0.6 - 0.8 * 0.4, 1e-12);
    EXPECT_NEAR(b, 0.6 - 0.8 * 0.4, 1e-12);
    // A light colour (lightness above 0.5) gets darker.
    doc_set_pen_colour(d.doc, 10, 4, 1.0, 1.0, 0.5);  // lightness 0.75
    ASSERT_EQ(doc_pen_colour(*d, 10, 4, &r, &g, &b), 0);
    // The lightness is read back as (max + min) / 2. The 0.75 lands on 0.6, which matches 0.75 ×
    // 0.8.
    EXPECT_NEAR((std::max({r, g, b}) + std::min({r, g, b})) / 2, 0.6, 1e-12);
}

// A print colour written with kind 0 is not read back until doc_pen_colours_copy runs, so before
// the copy pen 3 still reads the default black.
TEST_F(Pens, PrintColourIsSeenAfterTheCopy) {
    double r, g, b;
    doc_set_pen_colour(d.doc, 3, 0, 0.2, 0.4, 0.6);
    doc_pen_colour(*d, 3, 0, &r, &g, &b);
    EXPECT_EQ(r, 0.0);
    doc_pen_colours_copy(d.doc);
    doc_pen_colour(*d, 3, 0, &r, &g, &b);
    EXPECT_EQ(r, 0.2);
    EXPECT_EQ(b, 0.6);
    // Kind 1 writes the screen colour, not the print colour.
    doc_set_pen_colour(d.doc, 3, 1, 0.9, 0.9, 0.9);
    doc_pen_colours_copy(d.doc);
    doc_pen_colour(*d, 3, 0, &r, &g, &b);
    EXPECT_EQ(r, 0.2);
    doc_set_pen_colour(d.doc, 50, 1, 1, 1, 1);  // no such entry: ignored
}

// The defaults functions fill caller arrays: 20 widths with 20 print colours, and 40 screen
// colours. The widths array may be passed as null.
TEST_F(Pens, DefaultsAndBackground) {
    double widths[20];
    double colours[20][3];
    doc_plot_pens_defaults(widths, colours);
    EXPECT_DOUBLE_EQ(widths[0], 0.35);
    EXPECT_DOUBLE_EQ(widths[16], 0.9);
    EXPECT_DOUBLE_EQ(colours[15][1], 0.75);
    doc_plot_pens_defaults(nullptr, colours);
    double screen[40][3];
    doc_monitor_pen_colours_defaults(screen);
    EXPECT_DOUBLE_EQ(screen[0][0], 0.25);
    EXPECT_DOUBLE_EQ(screen[20][1], 0.7);
    EXPECT_DOUBLE_EQ(screen[39][2], 1.0);
    double r, g, b;
    // The mean takes four corner colours. With every corner's red at 0.25, setting one corner to
    // 1.0 gives 0.25 + 0.75 / 4 = 0.4375, while green stays 0.25.
    doc_background_mean_colour(*d, &r, &g, &b);
    EXPECT_DOUBLE_EQ(r, 0.25);
    d->settings.background[0] = 1.0;  // one corner red
    doc_background_mean_colour(*d, &r, &g, &b);
    EXPECT_DOUBLE_EQ(r, 0.4375);
    EXPECT_DOUBLE_EQ(g, 0.25);
}

// Reading clamps the stored line type to 1 to 20, so 0 reads 1 and 25 reads 20. Setting an
// out-of-range value is ignored instead: 21 leaves the stored 25, pen 0 leaves pending pen 4, and
// line type -1 leaves 7.
TEST_F(Pens, CurrentAndPendingPenAndLineType) {
    d->current_linetype = 0;
    EXPECT_EQ(doc_current_linetype(*d), 1);
    d->current_linetype = 25;
    EXPECT_EQ(doc_current_linetype(*d), 20);
    doc_set_current_linetype(d.doc, 21);
    EXPECT_EQ(d->current_linetype, 25);
    doc_set_pending_pen(d.doc, 4);
    doc_set_pending_pen(d.doc, 0);
    EXPECT_EQ(doc_pending_pen(), 4);
    doc_set_pending_linetype(d.doc, 7);
    doc_set_pending_linetype(d.doc, -1);
    EXPECT_EQ(doc_pending_linetype(), 7);
}

TEST_F(Pens, CancelledPenDialogAnswersMinusOne) {
    // In a test run the dialog for pen 3 returns -1.
    EXPECT_EQ(doc_pen_dialog(d.doc, 3), -1);
}

}  // namespace KV_FILE_ID
