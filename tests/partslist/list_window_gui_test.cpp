// The parts-list window over an evaluated list: rows and row numbers, the
// totals row, showing lists, widths across rebuilds and automatic widths.
#include <gtest/gtest.h>

#include <QFontMetrics>
#include <QHeaderView>
#include <QApplication>
#include <QTest>
#include <QImage>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPixmap>
#include <QRegion>
#include <QTableView>
#include <QString>

#include <memory>
#include <string>
#include <vector>

#include "app/input_context.h"
#include "model/attribute_columns.h"
#include "model/groups.h"
#include "model/part_info_columns.h"
#include "partslist/list_defs.h"
#include "partslist/list_eval.h"
#include "partslist/list_header.h"
#include "partslist/list_display.h"
#include "partslist/list_window.h"
#include "platform/window_message.h"
#include "tests/partslist/list_window_fixture.h"
#include "views/view_messages.h"

namespace KV_FILE_ID {
using namespace kvtest;

TEST_F(ListWindowTest, RowsShowItemRowsWithRowNumbersAndTheTotalsRowLast) {
    const int g = add_group("Cabinet");
    add_part("Side", "Oak", g);
    add_part("Side", "Oak", g);
    add_part("Door", "Ash", g);
    add_part("Plinth", "Oak");
    const int n = add_list({1, 49, 9});
    window->show_list(pl_list_id(*doc, n));

    const int visible = pl_visible_row_count(*doc, n);
    ASSERT_GT(visible, 2);
    ASSERT_EQ(rows(), visible + 1);
    ASSERT_EQ(columns(), 4);
    EXPECT_EQ(pl_item_at_row(doc.d, n, rows()), pl_list_root_item(doc.d, n));
    for (int r = 0; r < rows(); ++r) {
        EXPECT_EQ(shown(r, 0), std::to_string(r + 1));
        PLItemNode* item = pl_item_at_row(doc.d, n, r + 1);
        for (int c = 1; c <= 3; ++c) EXPECT_EQ(shown(r, c), cell(n, c, item)) << r << "," << c;
    }
    // Equal boards make one row with their count; the totals row counts all.
    bool run_of_two = false;
    for (int r = 0; r + 1 < rows(); ++r)
        if (shown(r, 1) == "2" && shown(r, 3) == "Oak") run_of_two = true;
    EXPECT_TRUE(run_of_two);
    EXPECT_EQ(shown(rows() - 1, 1), "4");
    // Nothing past the last column or row.
    EXPECT_FALSE(window->list_model()
                     ->data(window->list_model()->index(rows(), 1), Qt::DisplayRole)
                     .isValid());
}

TEST_F(ListWindowTest, ListWithoutColumnsOrAGoneListShowsOnlyTheRowNumberColumn) {
    add_part("Side", "Oak");
    const int bare = add_list({});
    window->show_list(pl_list_id(*doc, bare));
    EXPECT_EQ(columns(), 1);

    const int n = add_list({1, 49});
    window->show_list(pl_list_id(*doc, n));
    ASSERT_EQ(columns(), 3);
    ASSERT_GT(rows(), 0);
    pl_set_list_id(doc.d, n, 999);  // the shown id is no longer in the Document
    redraw_and_paint();
    EXPECT_EQ(columns(), 1);
    EXPECT_EQ(rows(), 0);
    EXPECT_EQ(shown(0, 1), "");
}

TEST_F(ListWindowTest, ShowingTheShownListKeepsWidthsAnotherListResetsThem) {
    add_part("Side", "Oak");
    const int a = add_list({1, 49, 9});
    const int b = add_list({1, 49, 9});
    window->show_list(pl_list_id(*doc, a));
    const int automatic = window->columnWidth(2);
    EXPECT_EQ(automatic, window->auto_column_width(a, 2));
    window->setColumnWidth(2, automatic + 77);

    window->show_list(pl_list_id(*doc, a));
    EXPECT_EQ(window->columnWidth(2), automatic + 77);
    EXPECT_EQ(window->shown_list_id(), pl_list_id(*doc, a));

    window->show_list(pl_list_id(*doc, b));
    for (int c = 1; c <= 3; ++c) EXPECT_EQ(window->columnWidth(c), window->auto_column_width(b, c));
}

TEST_F(ListWindowTest, UserWidthsFollowTheirColumnsAcrossARebuild) {
    add_part("Side", "Oak");
    const int n = add_list({1, 49, 9, 4005});
    window->show_list(pl_list_id(*doc, n));
    const int id2 = pl_list_ptr(doc.d, n)->columns[2].id;
    window->setColumnWidth(1, 111);
    window->setColumnWidth(2, 222);
    window->setColumnWidth(4, 144);

    // Column 2 moves to the end; 3 and 4 slide left.
    pl_move_column(doc.d, n, 2, 4);
    ASSERT_EQ(pl_list_ptr(doc.d, n)->columns[4].id, id2);
    redraw_and_paint();
    EXPECT_EQ(window->columnWidth(1), 111);  // same column: the user's width
    EXPECT_EQ(window->columnWidth(4), 222);  // moved: its own former width
    EXPECT_EQ(window->columnWidth(3), 144);
}

TEST_F(ListWindowTest, AutomaticWidths) {
    const int n = add_list({1, 49, 9}, 1);
    window->show_list(pl_list_id(*doc, n));
    const QFontMetrics fm(window->font());
    const int margins = 2 * window->text_margin();
    const int row = window->verticalHeader()->defaultSectionSize();
    // Short titles, so that the samples decide.
    for (int c = 1; c <= 3; ++c) {
        pl_set_column_title(doc.d, n, c, "");
        pl_set_column_title2(doc.d, n, c, "");
    }
    struct Numeric {
        int decimals;
        const char* sample;
    };
    for (const Numeric& t : std::vector<Numeric>{
             {0, "000"}, {2, "0000.0"}, {-2, "0000.0"}, {6, "0000.00000"}, {9, "0000.00000"}}) {
        pl_set_column_value_kind(doc.d, n, 1, 1);
        pl_set_column_decimals(doc.d, n, 1, t.decimals);
        const int expected = std::max(fm.horizontalAdvance(t.sample), row) + margins;
        EXPECT_EQ(window->auto_column_width(n, 1), expected) << t.decimals;
    }
    // Text columns: 24 average characters; the tree column of a tree list
    // three row heights more.
    pl_set_column_value_kind(doc.d, n, 3, 0);
    EXPECT_EQ(window->auto_column_width(n, 3), 24 * fm.averageCharWidth() + margins);
    pl_set_column_value_kind(doc.d, n, 2, 0);
    EXPECT_EQ(window->auto_column_width(n, 2), 24 * fm.averageCharWidth() + 3 * row + margins);
    pl_set_list_flags(doc.d, n, 0);
    EXPECT_EQ(window->auto_column_width(n, 2), 24 * fm.averageCharWidth() + margins);

    // A span's first title is shared out over its columns.
    const QString wide(200, QChar('W'));
    pl_set_column_title(doc.d, n, 1, wide.toUtf8().constData());
    pl_set_column_flags(doc.d, n, 2, 1);
    pl_set_column_flags(doc.d, n, 3, 1);
    const int w = fm.horizontalAdvance(wide);
    EXPECT_EQ(window->auto_column_width(n, 3),
              std::max((w + 2) / 3, 24 * fm.averageCharWidth()) + margins);
}

TEST_F(ListWindowTest, HeaderIsTwiceTheUsualHeightAndSpanTitlesRunAcrossTheSpan) {
    add_part("Side", "Oak");
    const int n = add_list({1, 49, 9, 4005});
    for (int c = 1; c <= 4; ++c) {
        pl_set_column_title(doc.d, n, c, "");
        pl_set_column_title2(doc.d, n, c, "");
    }
    // Columns 2..4 joined; the title runs over all three.
    pl_set_column_title(
        doc.d, n, 2, "MMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMM");
    pl_set_column_flags(doc.d, n, 3, 1);
    pl_set_column_flags(doc.d, n, 4, 1);
    window->show_list(pl_list_id(*doc, n));
    for (int c = 1; c <= 4; ++c) window->setColumnWidth(c, 80);

    QTableView plain;
    plain.setFont(window->font());
    plain.setModel(window->list_model());
    EXPECT_EQ(window->horizontalHeader()->sizeHint().height(),
              2 * plain.horizontalHeader()->sizeHint().height());

    QHeaderView* header = window->horizontalHeader();
    header->resize(header->sizeHint().width(), header->sizeHint().height());
    const QImage image = header->grab().toImage();
    const int half = header->height() / 2;
    auto top_of = [&](int c) {
        return QRect(header->sectionViewportPosition(c) + 6, 3, header->sectionSize(c) - 12,
                     half - 6);
    };
    auto bottom_of = [&](int c) {
        return QRect(header->sectionViewportPosition(c) + 6, half + 3, header->sectionSize(c) - 12,
                     half - 6);
    };
    EXPECT_FALSE(has_ink(image, top_of(0)));
    EXPECT_FALSE(has_ink(image, bottom_of(0)));
    EXPECT_FALSE(has_ink(image, top_of(1)));
    for (int c = 2; c <= 4; ++c) EXPECT_TRUE(has_ink(image, top_of(c))) << c;
    // Only the primary sort column (the name) has its arrow in the bottom half.
    EXPECT_TRUE(has_ink(image, bottom_of(2)));
    EXPECT_FALSE(has_ink(image, bottom_of(3)));
}

// Drags header section `from` by the mouse and drops it over section `over`.
// A data column's drag holds an input context from its start to the drop.
void drag_header(QHeaderView* header, int from, int over) {
    const int y = header->height() / 2;
    const QPoint start(header->sectionViewportPosition(from) + header->sectionSize(from) / 2, y);
    const QPoint end(header->sectionViewportPosition(over) + header->sectionSize(over) - 5, y);
    auto send = [&](QEvent::Type type, QPoint p, Qt::MouseButtons buttons) {
        QMouseEvent e(type, QPointF(p), QPointF(header->viewport()->mapToGlobal(p)), Qt::LeftButton,
                      buttons, Qt::NoModifier);
        QApplication::sendEvent(header->viewport(), &e);
    };
    send(QEvent::MouseButtonPress, start, Qt::LeftButton);
    EXPECT_EQ(ui2_current_input_context(), nullptr);  // a press alone is no drag
    for (int i = 1; i <= 8; ++i)
        send(QEvent::MouseMove, start + (end - start) * i / 8, Qt::LeftButton);
    EXPECT_EQ(ui2_current_input_context() != nullptr, from != 0);
    send(QEvent::MouseButtonRelease, end, Qt::NoButton);
}

TEST_F(ListWindowTest, HeaderDragMovesTheListColumnAndItemZeroStays) {
    add_part("Side", "Oak");
    const int n = add_list({1, 49, 9, 4005});
    window->show_list(pl_list_id(*doc, n));
    window->show();
    const PLList* list = pl_list_ptr(doc.d, n);
    const std::vector<int> ids = {list->columns[1].id, list->columns[2].id, list->columns[3].id,
                                  list->columns[4].id};
    const int width2 = window->columnWidth(2);
    window->setColumnWidth(2, width2 + 40);

    ASSERT_EQ(ui2_current_input_context(), nullptr);
    drag_header(window->horizontalHeader(), 2, 3);
    EXPECT_EQ(ui2_current_input_context(), nullptr);  // popped at the drop
    EXPECT_EQ(list->columns[3].id, ids[1]);
    EXPECT_EQ(list->columns[2].id, ids[2]);
    // The header keeps list order and the moved column its width.
    EXPECT_EQ(window->horizontalHeader()->visualIndex(3), 3);
    EXPECT_EQ(window->columnWidth(3), width2 + 40);

    // The row-number section is no drag handle.
    drag_header(window->horizontalHeader(), 0, 2);
    EXPECT_EQ(window->horizontalHeader()->visualIndex(0), 0);
    EXPECT_EQ(list->columns[1].id, ids[0]);
    EXPECT_EQ(ui2_current_input_context(), nullptr);

    // While a context blocks commands the drag does not start.
    InputContext blocking;
    ASSERT_GE(ui2_push_input_context(128, &blocking), 0);
    QHeaderView* header = window->horizontalHeader();
    const int y = header->height() / 2;
    const QPoint start(header->sectionViewportPosition(1) + 10, y);
    const QPoint end(header->sectionViewportPosition(4) + header->sectionSize(4) - 5, y);
    auto send = [&](QEvent::Type type, QPoint p, Qt::MouseButtons buttons) {
        QMouseEvent e(type, QPointF(p), QPointF(header->viewport()->mapToGlobal(p)), Qt::LeftButton,
                      buttons, Qt::NoModifier);
        QApplication::sendEvent(header->viewport(), &e);
    };
    send(QEvent::MouseButtonPress, start, Qt::LeftButton);
    for (int i = 1; i <= 8; ++i)
        send(QEvent::MouseMove, start + (end - start) * i / 8, Qt::LeftButton);
    EXPECT_EQ(ui2_current_input_context(), &blocking);
    send(QEvent::MouseButtonRelease, end, Qt::NoButton);
    EXPECT_EQ(list->columns[1].id, ids[0]);
    EXPECT_EQ(header->visualIndex(1), 1);
    EXPECT_EQ(ui2_current_input_context(), &blocking);
    ui2_pop_input_context();
}

// Collects the areas a widget is asked to paint.
struct PaintRecorder : QObject {
    QRegion painted;
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Paint) painted += static_cast<QPaintEvent*>(e)->region();
        return false;
    }
};

TEST_F(ListWindowTest, WideningAColumnOfASpanRepaintsTheWholeSpan) {
    add_part("Side", "Oak");
    const int n = add_list({1, 49, 9, 4005, 3});
    pl_set_column_flags(doc.d, n, 3, 1);
    pl_set_column_flags(doc.d, n, 4, 1);
    window->show_list(pl_list_id(*doc, n));
    for (int c = 1; c <= 5; ++c) window->setColumnWidth(c, 80);
    QHeaderView* header = window->horizontalHeader();
    PaintRecorder recorder;
    header->viewport()->installEventFilter(&recorder);
    window->show();
    // The first paint of the whole header comes through the event loop too:
    // only the paints after it count.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return (QRegion(header->viewport()->rect()) - recorder.painted).isEmpty(); }, 30000));
    QApplication::processEvents();
    recorder.painted = QRegion();
    header->resizeSection(3, 120);  // the middle of the span 2..4
    // The header repaints from the widened column on by itself; the span's
    // first column, left of it, is painted again for the shared title. The
    // paints arrive through the event loop: wait for the first column's.
    const QRect first(header->sectionViewportPosition(2), 0, header->sectionSize(2),
                      header->height());
    const QRegion wanted(first.adjusted(1, 1, -1, -1));
    const bool repainted =
        QTest::qWaitFor([&] { return (wanted - recorder.painted).isEmpty(); }, 30000);
    QApplication::processEvents();
    header->viewport()->removeEventFilter(&recorder);
    EXPECT_TRUE(repainted);
    const QRect outside(header->sectionViewportPosition(1), 0, header->sectionSize(1),
                        header->height());
    EXPECT_FALSE(recorder.painted.intersects(outside.adjusted(1, 1, -1, -1)));
}

TEST(ListHeaderFont, TitleFormatsChangeTheFont) {
    QFont base("Sans");
    base.setPixelSize(16);
    struct Case {
        int format;
        int pixels;
        bool bold;
        bool italic;
    };
    for (const Case& t : std::vector<Case>{{0, 16, false, false},
                                           {0x10, 16, true, false},
                                           {0x20, 16, false, true},
                                           {0xFE00, 14, false, false},  // -2
                                           {0x0300, 19, false, false},
                                           {0xFE30, 14, true, true}}) {
        const QFont f = CSl2ListHeader::title_font(base, t.format);
        EXPECT_EQ(f.pixelSize(), t.pixels) << t.format;
        EXPECT_EQ(f.bold(), t.bold) << t.format;
        EXPECT_EQ(f.italic(), t.italic) << t.format;
    }
}

}  // namespace KV_FILE_ID
