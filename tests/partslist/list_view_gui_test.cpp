// The parts-list view command on the started program with the sample
// project: the main window switches to the parts list, which shows the
// default list the Document got; the list the window shows, found again by
// its id.
#include <gtest/gtest.h>

#include <QApplication>
#include <QHeaderView>
#include <QImage>
#include <QMouseEvent>
#include <QPixmap>
#include <QScrollBar>

#include <set>
#include <string>
#include <vector>

#include "app/command_exec.h"
#include "app/input_context.h"
#include "app/services_used.h"
#include "shell/frame_access.h"
#include "model/document.h"
#include "partslist/list_defs.h"
#include "partslist/list_eval.h"
#include "partslist/list_display.h"
#include "partslist/list_window.h"
#include "platform/popup_menu.h"
#include "started_app.h"

namespace KV_FILE_ID {
using namespace kvtest;

class SampleListView : public StartedApp {
protected:
    std::vector<std::string> command_line() const override {
        return {std::string(KV_SOURCE_DIR) + "/examples/sample.kvo"};
    }
};

TEST_F(SampleListView, CommandShowsTheDefaultListInListMode) {
    ASSERT_GT(theDocument.parts.count, 0);
    // The sample carries the default list, which its sheet's table shows:
    // the command shows that list and makes no second one.
    ASSERT_EQ(pl_list_count(theDocument), 1);
    ASSERT_EQ(ui2_main_view_mode(frame_), 1);

    ui2_execute_command(&theDocument, 40417, nullptr);
    EXPECT_EQ(ui2_main_view_mode(frame_), 3);
    ASSERT_EQ(pl_list_count(theDocument), 1);
    EXPECT_STREQ(pl_list_name(theDocument, 1), "List 1");
    EXPECT_EQ(pl_list_column_count(theDocument, 1), 9);

    int id = 0;
    EXPECT_EQ(pl_current_list_index(&theDocument, &id), 1);
    EXPECT_EQ(id, pl_list_id(theDocument, 1));

    // The window shows the list's rows: its items, then the totals row.
    auto* window = dynamic_cast<CSl2ListDisplay*>(ui2_parts_list_window(frame_));
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->shown_list_id(), id);
    EXPECT_EQ(window->list_model()->columnCount(), 10);
    EXPECT_EQ(window->list_model()->rowCount(), pl_visible_row_count(theDocument, 1) + 1);
    EXPECT_GT(window->list_model()->rowCount(), 1);

    // The window's list is gone from the Document: -2, and no id.
    pl_set_list_id(&theDocument, 1, id + 100);
    EXPECT_EQ(pl_current_list_index(&theDocument, &id), -2);
    EXPECT_EQ(id, 0);

    // Back in the model view, the command again shows the same list.
    ui2_switch_main_view(&theDocument, 1, 0);
    ui2_execute_command(&theDocument, 40417, nullptr);
    EXPECT_EQ(ui2_main_view_mode(frame_), 3);
    EXPECT_EQ(pl_list_count(theDocument), 1);
    EXPECT_EQ(pl_current_list_index(&theDocument, &id), 1);
}

// Whether an area holds pixels clearly unlike its top left corner.
bool has_ink(const QImage& image, const QRect& r) {
    const QRect area = r.intersected(image.rect());
    if (area.isEmpty()) return false;
    const QColor bg = image.pixelColor(area.topLeft());
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (std::abs(c.red() - bg.red()) + std::abs(c.green() - bg.green()) +
                    std::abs(c.blue() - bg.blue()) >
                150)
                return true;
        }
    return false;
}

// The text of a cell of list 1 as the window shows it.
std::string shown(CSl2ListDisplay* window, int row, int column) {
    const QModelIndex i = window->list_model()->index(row, column);
    return window->list_model()->data(i, Qt::DisplayRole).toString().toStdString();
}

TEST_F(SampleListView, TheKitchenListShowsCabinetsRunsOfBoardsAndTotals) {
    ui2_execute_command(&theDocument, 40417, nullptr);
    auto* window = dynamic_cast<CSl2ListDisplay*>(ui2_parts_list_window(frame_));
    ASSERT_NE(window, nullptr);
    ASSERT_EQ(pl_column_type(theDocument, 1, 2), 49);
    ASSERT_EQ(pl_column_type(theDocument, 1, 8), 9);
    const int rows = window->list_model()->rowCount();

    // One group row per cabinet, with the boards under it; equal boards
    // make one row with their count.
    std::set<std::string> cabinets;
    bool two_sides = false;
    for (int r = 0; r + 1 < rows; ++r) {
        PLItemNode* item = pl_item_at_row(&theDocument, 1, r + 1);
        int kind = 0;
        pl_item_element(item, &kind);
        const std::string name = shown(window, r, 2);
        if (kind == 6) {
            cabinets.insert(name);
        } else if (name.find("Side") != std::string::npos && shown(window, r, 1) == "2") {
            two_sides = true;
            EXPECT_EQ(shown(window, r, 8), "Melamine white");
            EXPECT_EQ(pl_item_depth(item), 2);
        }
    }
    EXPECT_EQ(cabinets, (std::set<std::string>{"Base cabinet 1", "Base cabinet 2", "Base cabinet 3",
                                               "Wall cabinet 1", "Wall cabinet 2"}));
    EXPECT_TRUE(two_sides);
    // The totals row counts every board of the kitchen.
    EXPECT_EQ(pl_item_at_row(&theDocument, 1, rows), pl_list_root_item(&theDocument, 1));
    EXPECT_EQ(shown(window, rows - 1, 1), std::to_string(theDocument.parts.count));

    // The window on the screen shows the first row's name and row number.
    QApplication::processEvents();
    const QImage image = window->viewport()->grab().toImage();
    const QRect number =
        window->visualRect(window->list_model()->index(0, 0)).adjusted(2, 2, -2, -2);
    const QRect name = window->visualRect(window->list_model()->index(0, 2));
    EXPECT_TRUE(has_ink(image, number));
    EXPECT_TRUE(has_ink(image, name.adjusted(name.height(), 2, -2, -2)));
}

TEST_F(SampleListView, DraggingAHeaderInTheMainWindowMovesTheListColumn) {
    ui2_execute_command(&theDocument, 40417, nullptr);
    auto* window = dynamic_cast<CSl2ListDisplay*>(ui2_parts_list_window(frame_));
    ASSERT_NE(window, nullptr);
    QApplication::processEvents();
    const PLList* list = pl_list_ptr(&theDocument, 1);
    const int id2 = list->columns[2].id;
    const int id3 = list->columns[3].id;

    QHeaderView* header = window->horizontalHeader();
    const int y = header->height() / 2;
    const QPoint start(header->sectionViewportPosition(2) + header->sectionSize(2) / 2, y);
    const QPoint end(header->sectionViewportPosition(3) + header->sectionSize(3) - 5, y);
    auto send = [&](QEvent::Type type, QPoint p, Qt::MouseButtons buttons) {
        QMouseEvent e(type, QPointF(p), QPointF(header->viewport()->mapToGlobal(p)), Qt::LeftButton,
                      buttons, Qt::NoModifier);
        QApplication::sendEvent(header->viewport(), &e);
    };
    send(QEvent::MouseButtonPress, start, Qt::LeftButton);
    for (int i = 1; i <= 8; ++i)
        send(QEvent::MouseMove, start + (end - start) * i / 8, Qt::LeftButton);
    ASSERT_NE(ui2_current_input_context(), nullptr);
    EXPECT_EQ(ui2_current_input_context()->kind, 128);
    send(QEvent::MouseButtonRelease, end, Qt::NoButton);

    EXPECT_EQ(ui2_current_input_context(), nullptr);
    EXPECT_EQ(list->columns[3].id, id2);
    EXPECT_EQ(list->columns[2].id, id3);
    EXPECT_EQ(header->visualIndex(3), 3);
    EXPECT_EQ(ui2_main_view_mode(frame_), 3);
}

TEST_F(SampleListView, MiddleAndRightButtonsInTheMainWindowStayWithTheList) {
    ui2_execute_command(&theDocument, 40417, nullptr);
    auto* window = dynamic_cast<CSl2ListDisplay*>(ui2_parts_list_window(frame_));
    ASSERT_NE(window, nullptr);
    // A small main window, so that the list scrolls.
    frame_->resize(640, 360);
    for (int i = 0; i < 10; ++i) QApplication::processEvents();
    QWidget* cells = window->viewport();
    auto send = [&](QWidget* target, QEvent::Type type, QPoint p, Qt::MouseButton button,
                    Qt::MouseButtons buttons) {
        QMouseEvent e(type, QPointF(p), QPointF(target->mapToGlobal(p)), button, buttons,
                      Qt::NoModifier);
        QApplication::sendEvent(target, &e);
    };
    InputContext context;
    ASSERT_GE(ui2_push_input_context(1, &context), 0);
    // A middle drag pans the list and accepts nothing.
    ASSERT_GT(window->verticalScrollBar()->maximum(), 40);
    const QPoint start(100, 150);
    send(cells, QEvent::MouseButtonPress, start, Qt::MiddleButton, Qt::MiddleButton);
    send(cells, QEvent::MouseMove, start - QPoint(0, 40), Qt::NoButton, Qt::MiddleButton);
    send(cells, QEvent::MouseButtonRelease, start - QPoint(0, 40), Qt::MiddleButton, Qt::NoButton);
    EXPECT_EQ(window->verticalScrollBar()->value(), 40);
    EXPECT_EQ(context.pending, 0);
    // A right click over the header shows its menu; no cancel reaches the command.
    QHeaderView* header = window->horizontalHeader();
    const QPoint on_item(header->sectionViewportPosition(2) + 5, header->height() / 2);
    platform_popup_menus_clear_shown();
    send(header->viewport(), QEvent::MouseButtonPress, on_item, Qt::RightButton, Qt::RightButton);
    send(header->viewport(), QEvent::MouseButtonRelease, on_item, Qt::RightButton, Qt::NoButton);
    EXPECT_EQ(platform_popup_menus_shown().size(), 1u);
    EXPECT_EQ(context.pending, 0);
    ui2_pop_input_context();
    platform_popup_menus_clear_shown();
}

}  // namespace KV_FILE_ID
