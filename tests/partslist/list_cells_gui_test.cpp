// What the parts-list window draws into its cells and header: row numbers,
// tree lines and glyphs, greyed aggregates of open groups, the totals line,
// and the states of the header items.
#include <gtest/gtest.h>

#include <QPalette>
#include <QPixmap>
#include <QProxyStyle>
#include <QStyleOptionHeader>
#include <QMouseEvent>
#include <QApplication>

#include <map>

#include "app/input_context.h"
#include "partslist/list_defs.h"
#include "partslist/list_header.h"
#include "tests/partslist/list_window_fixture.h"

namespace KV_FILE_ID {
using namespace kvtest;

const QColor kText(0, 0, 255);
const QColor kGrey(255, 0, 0);
const QColor kBase(255, 255, 255);

// Pixels of the area close to the colour.
int count_near(const QImage& image, const QRect& r, const QColor& colour) {
    const QRect area = r.intersected(image.rect());
    int n = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (std::abs(c.red() - colour.red()) + std::abs(c.green() - colour.green()) +
                    std::abs(c.blue() - colour.blue()) <
                90)
                ++n;
        }
    return n;
}

struct ListCellsTest : ListWindowTest {
    int n = 0;
    QImage image;

    // A cabinet with two equal sides and a door, and a plinth outside it;
    // columns count, name tree, material, length summed.
    void SetUp() override {
        ListWindowTest::SetUp();
        const int g = add_group("Cabinet");
        add_part("Side", "Oak", g);
        add_part("Side", "Oak", g);
        add_part("Door", "Ash", g);
        add_part("Plinth", "Oak");
        n = add_list({1, 49, 9, 4005});
        pl_set_column_aggregate(doc.d, n, 4, 1);
        QPalette palette = window->palette();
        palette.setColor(QPalette::Base, kBase);
        palette.setColor(QPalette::Window, kBase);
        palette.setColor(QPalette::Button, kBase);
        palette.setColor(QPalette::Text, kText);
        palette.setColor(QPalette::PlaceholderText, kGrey);
        palette.setColor(QPalette::WindowText, Qt::black);
        window->setPalette(palette);
        window->show_list(pl_list_id(*doc, n));
        for (int c = 1; c <= 4; ++c) window->setColumnWidth(c, 150);
    }
    void paint() { image = window->viewport()->grab().toImage(); }
    QRect cell_rect(int row, int column) const {
        return window->visualRect(window->list_model()->index(row, column));
    }
    // The control row of the item with that name in the tree column.
    int row_named(const char* name) {
        for (int r = 0; r < rows(); ++r) {
            PLItemNode* item = pl_item_at_row(doc.d, n, r + 1);
            PLCellValue v{};
            pl_list_cell_value(doc.d, &v, n, 2, item, 1, 1, 0);
            const bool hit = v.text && std::string(v.text) == name;
            pl_clear_cell(&v, &pl_list_ptr(doc.d, n)->interned);
            if (hit) return r;
        }
        return -1;
    }
};

TEST_F(ListCellsTest, RowNumbersAreGreyOnAHeaderBackground) {
    paint();
    ASSERT_GT(rows(), 4);
    for (int r = 0; r < rows(); ++r) {
        const QRect cell = cell_rect(r, 0);
        EXPECT_GT(count_near(image, cell, kGrey), 3) << r;
        // Right-aligned, three blanks before the margin.
        const int blanks = QFontMetrics(window->font()).horizontalAdvance("  ");
        EXPECT_EQ(count_near(image, QRect(cell.right() - blanks, cell.top(), blanks, cell.height()),
                             kGrey),
                  0)
            << r;
    }
}

TEST_F(ListCellsTest, TreeColumnDrawsGlyphsLinesAndPlainNames) {
    paint();
    const int cabinet = row_named("Cabinet");
    const int door = row_named("Door");
    const int side = row_named("Side");
    const int plinth = row_named("Plinth");
    ASSERT_GE(cabinet, 0);
    ASSERT_GE(door, 0);
    ASSERT_GE(side, 0);
    ASSERT_GE(plinth, 0);
    ASSERT_LT(door, side);  // the side is the cabinet's last child

    const int h = cell_rect(cabinet, 2).height();
    // The open group's glyph, and no glyph for a part at the same depth.
    EXPECT_TRUE(has_ink(image, PLCellsDelegate::glyph_square(cell_rect(cabinet, 2), 1)));
    EXPECT_FALSE(has_ink(image, PLCellsDelegate::glyph_square(cell_rect(plinth, 2), 1)));
    // Below the glyph's centre the line runs down to the children.
    const QRect group = cell_rect(cabinet, 2);
    const int x = group.left() + h / 2;
    EXPECT_GT(count_near(image, QRect(x, group.bottom() - h / 4, 1, h / 4), kText), 0);
    // The door has a sibling after it: its parent's line runs the full
    // height; the last child's elbow stops at the middle.
    const QRect d = cell_rect(door, 2);
    const QRect s = cell_rect(side, 2);
    EXPECT_GT(count_near(image, QRect(x, d.top(), 1, h / 3), kText), 0);
    EXPECT_GT(count_near(image, QRect(x, d.bottom() - h / 3, 1, h / 3), kText), 0);
    EXPECT_GT(count_near(image, QRect(x, s.top(), 1, h / 3), kText), 0);
    EXPECT_EQ(count_near(image, QRect(x, s.bottom() - h / 3, 1, h / 3), kText), 0);
    // The branch from the parent's line to the glyph square's centre.
    EXPECT_GT(count_near(image, QRect(x + 2, d.top() + h / 2, h - 2, 1), kText), 0);
    // The name starts right at the glyph square's right edge: it is not
    // indented by blanks as the name's text is.
    const int blanks = QFontMetrics(window->font()).horizontalAdvance("  ");
    EXPECT_GT(count_near(image, QRect(d.left() + 2 * h, d.top(), blanks, d.height()), kText), 0);
}

TEST_F(ListCellsTest, OpenGroupsShowTheirAggregatesGreyAndTheTotalsRowHasALine) {
    paint();
    const int cabinet = row_named("Cabinet");
    const int side = row_named("Side");
    ASSERT_GE(cabinet, 0);
    PLCellValue v{};
    ASSERT_EQ(pl_list_cell_value(doc.d, &v, n, 4, pl_item_at_row(doc.d, n, cabinet + 1), 1, 1, 1),
              0);
    EXPECT_TRUE(v.flags & kPLCellAggregate);
    pl_clear_cell(&v, &pl_list_ptr(doc.d, n)->interned);

    // The summed length of the open group is grey, a part's is not.
    EXPECT_GT(count_near(image, cell_rect(cabinet, 4), kGrey), 3);
    EXPECT_EQ(count_near(image, cell_rect(cabinet, 4), kText), 0);
    EXPECT_GT(count_near(image, cell_rect(side, 4), kText), 3);
    EXPECT_EQ(count_near(image, cell_rect(side, 4), kGrey), 0);

    // The totals row: a dark line along the top of every data cell, and
    // none on the rows above.
    const int totals = rows() - 1;
    for (int c = 1; c <= 4; ++c) {
        const QRect cell = cell_rect(totals, c);
        EXPECT_EQ(
            count_near(image, QRect(cell.left() + 2, cell.top(), cell.width() - 4, 1), Qt::black),
            cell.width() - 4)
            << c;
        const QRect above = cell_rect(totals - 1, c);
        EXPECT_EQ(count_near(image, QRect(above.left() + 2, above.top(), above.width() - 4, 1),
                             Qt::black),
                  0)
            << c;
    }
}

// Records the state of every header item as the header draws it.
class RecordingStyle : public QProxyStyle {
public:
    mutable std::map<int, QStyle::State> states;
    // The sort arrows drawn, by section.
    mutable std::map<int, QStyleOptionHeader::SortIndicator> arrows;
    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override {
        if (element == CE_HeaderSection)
            if (const auto* h = qstyleoption_cast<const QStyleOptionHeader*>(option))
                states[h->section] |= h->state;
        QProxyStyle::drawControl(element, option, painter, widget);
    }
    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget) const override {
        if (element == PE_IndicatorHeaderArrow)
            if (const auto* h = qstyleoption_cast<const QStyleOptionHeader*>(option))
                arrows[h->section] = h->sortIndicator;
        QProxyStyle::drawPrimitive(element, option, painter, widget);
    }
};

TEST_F(ListCellsTest, HeaderItemsArePressedByFlagOrButtonAndHotUnderThePointerButItemZeroNever) {
    pl_set_column_flags(doc.d, n, 2, 0x1000);
    QHeaderView* header = window->horizontalHeader();
    header->resize(header->sizeHint().width(), header->sizeHint().height());
    RecordingStyle style;
    header->setStyle(&style);
    const int y = header->height() / 2;
    auto at = [&](int section) {
        return QPointF(header->sectionViewportPosition(section) + header->sectionSize(section) / 2,
                       y);
    };
    auto send = [&](QEvent::Type type, int section, Qt::MouseButton button) {
        QMouseEvent e(type, at(section), header->viewport()->mapToGlobal(at(section)), button,
                      type == QEvent::MouseButtonPress ? Qt::MouseButtons(button) : Qt::NoButton,
                      Qt::NoModifier);
        QApplication::sendEvent(header->viewport(), &e);
    };
    auto states_now = [&] {
        style.states.clear();
        header->grab();
        return style.states;
    };
    const QStyle::State marked = QStyle::State_Sunken | QStyle::State_MouseOver;

    auto s = states_now();
    EXPECT_TRUE(s[2] & QStyle::State_Sunken);
    EXPECT_FALSE(s[1] & marked);
    EXPECT_FALSE(s[0] & marked);

    send(QEvent::MouseMove, 3, Qt::NoButton);
    s = states_now();
    EXPECT_TRUE(s[3] & QStyle::State_MouseOver);
    EXPECT_FALSE(s[1] & marked);

    // The row-number item, hovered and pressed, stays plain.
    send(QEvent::MouseMove, 0, Qt::NoButton);
    send(QEvent::MouseButtonPress, 0, Qt::LeftButton);
    s = states_now();
    EXPECT_FALSE(s[0] & marked);
    EXPECT_FALSE(s[3] & marked);
    send(QEvent::MouseButtonRelease, 0, Qt::LeftButton);

    // A data item under the held button is pressed until the release.
    send(QEvent::MouseButtonPress, 4, Qt::LeftButton);
    s = states_now();
    EXPECT_TRUE(s[4] & QStyle::State_Sunken);
    send(QEvent::MouseButtonRelease, 4, Qt::LeftButton);
    s = states_now();
    EXPECT_FALSE(s[4] & QStyle::State_Sunken);
    EXPECT_EQ(ui2_current_input_context(), nullptr);

    // The first sort column's arrow: up for a positive order, down for a
    // negative one; no other column has one.
    for (const int order : {1, -1}) {
        pl_set_column_sort_order(doc.d, n, 2, order);
        style.arrows.clear();
        states_now();
        ASSERT_EQ(style.arrows.size(), 1u) << order;
        EXPECT_EQ(style.arrows.begin()->first, 2);
        EXPECT_EQ(style.arrows.begin()->second,
                  order > 0 ? QStyleOptionHeader::SortUp : QStyleOptionHeader::SortDown);
    }
    header->setStyle(nullptr);
}

}  // namespace KV_FILE_ID
