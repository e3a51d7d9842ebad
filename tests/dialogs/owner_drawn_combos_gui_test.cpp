// The owner-drawn layer, line-type and pen combos: what they select, the
// pen labels and how the items are painted (into images, no screen needed).
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QFontMetrics>
#include <QImage>

#include <string>

#include "dialogs/owner_drawn_combos.h"
#include "model/line_types.h"
#include "model/pens.h"
#include "plot/services_used.h"
#include "tests/support/test_document.h"

namespace KV_FILE_ID {
using namespace kvtest;

struct LineTypes {
    // The table is freed before it is initialised, so every test starts from a fresh line-type
    // table whatever an earlier test left behind.
    LineTypes() {
        linetype_table_free();
        linetype_table_init();
    }
    ~LineTypes() { linetype_table_free(); }
};

// The area is first clipped to the image, so pixel() is never called outside it. Both edges count:
// a 120 × 2 area checks 240 pixels.
int count_pixels(const QImage& img, QRect area, bool (*match)(QRgb)) {
    int n = 0;
    area = area.intersected(img.rect());
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) n += match(img.pixel(x, y)) ? 1 : 0;
    return n;
}

bool near_black(QRgb c) {
    return qRed(c) < 60 && qGreen(c) < 60 && qBlue(c) < 60;
}
bool near_white(QRgb c) {
    return qRed(c) > 200 && qGreen(c) > 200 && qBlue(c) > 200;
}

TEST(OwnerDrawnCombos, SelectionOutOfRangeFallsBackToTheFirstEntry) {
    LineTypes types;
    const int count = doc_linetype_count();
    ASSERT_GE(count, 2);
    CLinetypeCombo lines(0);
    lines.fill();
    ASSERT_EQ(lines.count(), count);
    struct Case {
        int n, index;
    } cases[] = {{count, count - 1}, {0, 0}, {count + 1, 0}, {2, 1}, {-3, 0}};
    for (const Case& c : cases) {
        lines.select_linetype(c.n);
        EXPECT_EQ(lines.currentIndex(), c.index) << "line type " << c.n;
    }
    // With no current index, selected_linetype reports line type 1, the same as index 0.
    lines.setCurrentIndex(-1);
    EXPECT_EQ(lines.selected_linetype(), 1);
    lines.setCurrentIndex(1);
    EXPECT_EQ(lines.selected_linetype(), 2);

    TestDocument d;
    CPenComboBox_kvd pens;
    pens.set_document(d.d);
    pens.fill();
    // Each fill replaces the list, so two fills still give 20 entries. The last entry shows "20"
    // and holds pen 20 as its data.
    pens.fill();  // a second fill does not list the pens twice
    ASSERT_EQ(pens.count(), 20);
    EXPECT_EQ(pens.itemText(19).toStdString(), "20");
    EXPECT_EQ(pens.itemData(19).toInt(), 20);
    pens.select_pen(20);
    EXPECT_EQ(pens.currentIndex(), 19);
    // Pen 21 is out of range, so the selection falls back to the first entry. index_to_pen adds
    // one, and −1 is treated as index 0.
    pens.select_pen(21);
    EXPECT_EQ(pens.currentIndex(), 0);
    EXPECT_EQ(CPenComboBox_kvd::index_to_pen(-1), 1);
    EXPECT_EQ(CPenComboBox_kvd::index_to_pen(4), 5);
}

TEST(OwnerDrawnCombos, PenLabelsByModeAndWidth) {
    CPenComboBox_kvd pens;
    EXPECT_EQ(pens.label_mode(), 3);
    const struct {
        int mode;
        const char* text;
    } modes[] = {{1, " "}, {2, "%d"}, {3, "Pen %d"}, {7, "Pen %d"}};
    for (const auto& m : modes) {
        pens.set_label_mode(m.mode);
        EXPECT_EQ(pens.label_text().toStdString(), m.text) << "mode " << m.mode;
    }

    TestDocument d;
    doc_set_pen_width(d.d, 3, 0.35);
    pens.set_document(d.d);
    pens.set_label_mode(4);
    const QFontMetrics fm(pens.font());
    const int full = fm.horizontalAdvance(" 3   0.35 mm");
    const int named = fm.horizontalAdvance("Pen 3");
    ASSERT_GT(full, named);
    // Mode 4 picks the longest label that fits: the full number-and-width text at its exact width,
    // "Pen 3" when one pixel short, and the bare "3" below "Pen 3"'s width.
    EXPECT_EQ(pens.item_label(3, full, false).toStdString(), " 3   0.35 mm");
    EXPECT_EQ(pens.item_label(3, full - 1, false).toStdString(), "Pen 3");
    EXPECT_EQ(pens.item_label(3, named - 1, false).toStdString(), "3");
    // The combo's own field never shows the width.
    EXPECT_EQ(pens.item_label(3, full, true).toStdString(), "Pen 3");
    pens.set_label_mode(3);
    EXPECT_EQ(pens.item_label(3, named, false).toStdString(), "Pen 3");
    EXPECT_EQ(pens.item_label(3, named - 1, false).toStdString(), "3");
    pens.set_label_mode(1);
    EXPECT_EQ(pens.item_label(3, 1000, false).toStdString(), "");

    // The value packs red in the low byte, then green, then blue. For (1, 0.5, 0) that is FF for
    // red and 80 for green: 0x0080FF.
    EXPECT_EQ(dlg_colorref_from_rgb(1, 0.5, 0), 0x000080FFu);
    EXPECT_EQ(dlg_colorref_from_rgb(0, 0, 1), 0x00FF0000u);
}

TEST(OwnerDrawnCombos, PenLabelsContrastWithTheSwatch) {
    TestDocument d;
    // Item 0 is expected light and item 1 dark, matching screen[1] and screen[2].
    d->pens.screen[1][0] = 1, d->pens.screen[1][1] = 1, d->pens.screen[1][2] = 0.0;  // yellow
    d->pens.screen[2][0] = 0, d->pens.screen[2][1] = 0, d->pens.screen[2][2] = 0.3;  // dark blue
    CPenComboBox_kvd pens;
    pens.set_document(d.d);
    pens.set_label_mode(2);
    pens.set_colour_mode(1);
    pens.fill();
    const QSize size(80, 18);
    const QImage light = pens.render_item(0, size, 0);
    const QImage dark = pens.render_item(1, size, 0);
    // The inner rectangle leaves out two pixels on each side, so border pixels do not count. The
    // label must be black on yellow and white on dark blue.
    const QRect inner(2, 2, 76, 14);
    EXPECT_GT(count_pixels(light, inner, near_black), 0);
    EXPECT_EQ(count_pixels(light, inner, near_white), 0);
    EXPECT_GT(count_pixels(dark, inner, near_white), 0);
    EXPECT_EQ(count_pixels(dark, inner, near_black), 0);
    EXPECT_TRUE(pens.render_item(-1, size, 0).isNull());
}

TEST(OwnerDrawnCombos, BothColoursInTwoLayouts) {
    TestDocument d;
    for (int k = 0; k < 3; ++k) {
        // These settings come out as item 3, red on screen and blue for print.
        d->pens.screen[4][k] = k == 0 ? 1.0 : 0.0;  // red on screen
        d->pens.print[4][k] = k == 2 ? 1.0 : 0.0;   // blue on paper
    }
    CPenComboBox_kvd pens;
    pens.set_document(d.d);
    pens.set_label_mode(1);
    pens.fill();
    const int w = 100, h = 20;
    const auto red = [](QRgb c) { return qRed(c) > 200 && qBlue(c) < 50; };
    const auto blue = [](QRgb c) { return qBlue(c) > 200 && qRed(c) < 50; };
    // Mode 3 draws the screen colour from the left and the print colour at the right end, one
    // pixel below the top edge. Adding 8 turns the screen colour into an h-wide square on the
    // left, with the print colour filling the rest.
    pens.set_colour_mode(3);
    QImage img = pens.render_item(3, QSize(w, h), 0);
    EXPECT_TRUE(red(img.pixel(10, h / 2)));
    EXPECT_TRUE(blue(img.pixel(w - h / 2, h / 2)));
    EXPECT_FALSE(red(img.pixel(10, 0)));  // one pixel inset at the top
    pens.set_colour_mode(3 + 8);
    img = pens.render_item(3, QSize(w, h), 0);
    EXPECT_TRUE(red(img.pixel(h / 2, h / 2)));
    EXPECT_TRUE(blue(img.pixel(w - 10, h / 2)));
    EXPECT_TRUE(blue(img.pixel(h + 5, h / 2)));
}

TEST(OwnerDrawnCombos, CommandSquarePaintsPushedUnderThePressedButton) {
    LineTypes types;
    CLinetypeCombo with(1), without(0);
    for (CLinetypeCombo* c : {&with, &without}) {
        c->fill();
        c->resize(160, c->sizeHint().height());
        c->show();
        // Opening the popups is what gives the views real item rectangles for the mouse positions.
        c->showPopup();
    }
    QAbstractItemView* view = with.view();
    const QRect item = view->visualRect(with.model()->index(0, 0));
    ASSERT_TRUE(item.isValid());
    const QPoint in_square(item.left() + 2, item.center().y());
    const QPoint past_square(item.left() + item.height() + 4, item.center().y());

    // with(1) has a command square; without(0) never reports one. set_mouse takes the position and
    // whether the button is down. The square paints one way when hot, another when pushed, and
    // flat when the pointer leaves it while the button is still down.
    with.list_box().set_mouse(in_square, false);
    EXPECT_EQ(with.cursor_in_item_square(0), 1);
    EXPECT_EQ(with.cursor_in_item_square(1), 0);
    const QImage hot = with.render_item(0, item.size(), 0, item);
    with.list_box().set_mouse(in_square, true);
    const QImage pushed = with.render_item(0, item.size(), 0, item);
    with.list_box().set_mouse(past_square, true);
    EXPECT_EQ(with.cursor_in_item_square(0), 0);
    const QImage flat = with.render_item(0, item.size(), 0, item);
    const QRect square(0, 0, item.height(), item.height());
    EXPECT_NE(hot.copy(square), pushed.copy(square));
    EXPECT_NE(flat.copy(square), pushed.copy(square));
    // The field never shows the square; the rest of the item is the same.
    const QRect rest(item.height() + 1, 0, item.width() - item.height() - 1, item.height());
    EXPECT_EQ(flat.copy(rest), pushed.copy(rest));

    without.list_box().set_mouse(in_square, true);
    EXPECT_EQ(without.cursor_in_item_square(0), 0);
    // The pointer was last set past the square, so even the combo with a square reports none.
    EXPECT_EQ(with.list_box().cursor_in_item_square(0), 0);
    for (CLinetypeCombo* c : {&with, &without}) c->hidePopup();
}

TEST(OwnerDrawnCombos, LineTypesAndLayersDrawInTheTextColour) {
    LineTypes types;
    CLinetypeCombo lines(0);
    lines.fill();
    const QImage solid = lines.render_item(0, QSize(120, 16), 0);
    const QImage dashed = lines.render_item(1, QSize(120, 16), 0);
    // For a 16-pixel item, bar_y = (16 − 2) / 2 = 7, so the line fills rows 7 and 8. Solid must
    // blacken more than 80 of those 240 pixels, and dashed between 10 and that count, with nothing
    // dark above row 7.
    const int bar_y = (16 - 2) / 2;
    const QRect bar(0, bar_y, 120, 2);
    EXPECT_GT(count_pixels(solid, bar, near_black), 80);
    EXPECT_GT(count_pixels(dashed, bar, near_black), 10);
    EXPECT_LT(count_pixels(dashed, bar, near_black), count_pixels(solid, bar, near_black));
    EXPECT_EQ(count_pixels(solid, QRect(0, 0, 120, bar_y), near_black), 0);
    EXPECT_GT(lines.text_indent(), 0);

    CLayerComboBox layers(0);
    layers.addItem("Fronts");
    const QImage plain = layers.render_item(0, QSize(120, 16), 0);
    // A selected item in the list paints differently from a plain one, so the image must change.
    const QImage selected = layers.render_item(0, QSize(120, 16), kOdsSelected);
    EXPECT_GT(count_pixels(plain, plain.rect(), near_black), 0);
    EXPECT_NE(plain, selected);
    // Drawn in the field, a selected item keeps the window's colours.
    EXPECT_EQ(layers.render_item(0, QSize(120, 16), kOdsSelected | kOdsComboBoxEdit), plain);
}

}  // namespace KV_FILE_ID
