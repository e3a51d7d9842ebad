// The mouse on the parts-list window: clicks, double clicks and menus turn
// into parts-list commands or into events of the running command, and the
// middle button accepts or pans.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>
#include <QScrollBar>

#include <functional>
#include <string>
#include <vector>

#include "app/command_exec.h"
#include "app/input_context.h"
#include "partslist/list_defs.h"
#include "partslist/list_window.h"
#include "platform/message_box.h"
#include "platform/popup_menu.h"
#include "tests/partslist/list_window_fixture.h"

namespace KV_FILE_ID {
using namespace kvtest;

// The deferred command's id and the list, row and column read from its data. A default Sent, all
// zeros, is what a case expects when no command should be deferred.
struct Sent {
    int id = 0;
    int list = 0;
    int row = 0;
    int column = 0;
};

// SetUp builds a group holding two parts and one ungrouped part, then shows the four-column list
// n. Every test can use that list and the helpers below.
struct ListMouseTest : ListWindowTest {
    // Index of the list added in SetUp. The pl_* calls take it, and commands carry it as their
    // list.
    int n = 0;

    void SetUp() override {
        ListWindowTest::SetUp();
        const int g = add_group("Cabinet");
        add_part("Side", "Oak", g);
        add_part("Door", "Ash", g);
        add_part("Plinth", "Oak");
        n = add_list({1, 49, 9, 4005});
        window->show_list(pl_list_id(*doc, n));
        // Drops any command deferred while the list was built and shown, so each test starts from
        // id 0.
        ui2_clear_deferred_command();
        // The right-click tests queue a menu's answer with platform_message_box_queue_answer.
        // TearDown turns scripting off and clears shown menus and the deferred command, so nothing
        // carries into the next test.
        platform_message_box_set_scripted(true);
    }
    void TearDown() override {
        ui2_clear_deferred_command();
        platform_message_box_set_scripted(false);
        platform_popup_menus_clear_shown();
    }

    // The deferred command and its data; id 0 when none.
    static Sent sent() {
        Sent s;
        s.id = ui2_deferred_command_id();
        // A null args means nothing is deferred, and list, row and column stay 0. Otherwise the
        // shared blob is read as PLCommandData.
        if (CommandArgs* args = ui2_deferred_command_args()) {
            const auto* data = static_cast<const PLCommandData*>(ui2_shared_blob_data(args));
            s.list = data->list;
            s.row = data->row;
            s.column = data->column;
        }
        return s;
    }

    void send(QWidget* target, QEvent::Type type, QPoint p, Qt::MouseButton button,
              Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        // The global point is mapped from the target, so the local and global positions of the
        // event agree.
        QMouseEvent e(type, QPointF(p), QPointF(target->mapToGlobal(p)), button, buttons,
                      modifiers);
        QApplication::sendEvent(target, &e);
    }
    void click(QWidget* target, QPoint p, Qt::MouseButton button = Qt::LeftButton) {
        // The press carries the button as held. The release carries no buttons held.
        send(target, QEvent::MouseButtonPress, p, button, button);
        send(target, QEvent::MouseButtonRelease, p, button, Qt::NoButton);
    }
    void double_click(QWidget* target, QPoint p) {
        // Follows a real double click: press, release, double-click event, release.
        click(target, p);
        send(target, QEvent::MouseButtonDblClick, p, Qt::LeftButton, Qt::LeftButton);
        send(target, QEvent::MouseButtonRelease, p, Qt::LeftButton, Qt::NoButton);
    }
    // Mouse events go to the viewports, not to the views themselves, so both helpers return
    // viewports.
    QWidget* cells() const { return window->viewport(); }
    QWidget* header() const { return window->horizontalHeader()->viewport(); }
    QRect cell_rect(int row, int column) const {
        // In viewport coordinates, so .center() on this rect aims a click at that cell.
        return window->visualRect(window->list_model()->index(row, column));
    }
    QPoint header_point(int section) const {
        QHeaderView* h = window->horizontalHeader();
        // Horizontally the middle of the section, vertically the middle of the header, in header
        // viewport coordinates.
        return {h->sectionViewportPosition(section) + h->sectionSize(section) / 2, h->height() / 2};
    }
    // The control row of the first item of that element kind.
    int row_of_kind(int wanted) {
        // Model row r is row r + 1 for pl_item_at_row, which counts from 1. The function returns
        // -1 when no row has that kind, which is why the tests assert a result of 0 or more.
        for (int r = 0; r < rows(); ++r) {
            int kind = 0;
            pl_item_element(pl_item_at_row(doc.d, n, r + 1), &kind);
            if (kind == wanted) return r;
        }
        return -1;
    }
};

TEST_F(ListMouseTest, ClicksAndDoubleClicksIssueTheirCommands) {
    const int group = row_of_kind(6);
    const int part = row_of_kind(4);
    ASSERT_GE(group, 0);
    ASSERT_GE(part, 0);
    // The glyph square of the group's column-2 cell. A click on the name lands one glyph width to
    // the right of the cell centre, away from the glyph.
    const QRect glyph = PLCellsDelegate::glyph_square(cell_rect(group, 2), 1);
    struct Case {
        const char* what;
        std::function<void()> act;
        Sent expected;
    };
    // Only these clicks defer a command: a single click on the glyph (43473), a double click on a
    // data cell or on the glyph (43472), and a click on a data column's header (43485). Command
    // rows are the model row + 1; header commands carry row 0.
    const std::vector<Case> cases = {
        {"click on a row number", [&] { click(cells(), cell_rect(part, 0).center()); }, {}},
        {"double click on a row number",
         [&] { double_click(cells(), cell_rect(part, 0).center()); },
         {}},
        {"click on the group's glyph",
         [&] { click(cells(), glyph.center()); },
         {43473, n, group + 1, 2}},
        {"click on the group's name",
         [&] { click(cells(), cell_rect(group, 2).center() + QPoint(glyph.width(), 0)); },
         {}},
        {"click on a data cell", [&] { click(cells(), cell_rect(part, 3).center()); }, {}},
        {"double click on a data cell",
         [&] { double_click(cells(), cell_rect(part, 3).center()); },
         {43472, n, part + 1, 3}},
        {"double click on the glyph",
         [&] { double_click(cells(), glyph.center()); },
         {43472, n, group + 1, 2}},
        {"click on header item 0", [&] { click(header(), header_point(0)); }, {}},
        {"click on a data column's header",
         [&] { click(header(), header_point(2)); },
         {43485, n, 0, 2}},
    };
    for (const Case& t : cases) {
        // Cleared before every case, so a command left from one case cannot pass the next case's
        // check.
        ui2_clear_deferred_command();
        t.act();
        const Sent s = sent();
        EXPECT_EQ(s.id, t.expected.id) << t.what;
        EXPECT_EQ(s.list, t.expected.list) << t.what;
        EXPECT_EQ(s.row, t.expected.row) << t.what;
        EXPECT_EQ(s.column, t.expected.column) << t.what;
        // No case may leave an input context pushed; a click alone never starts a drag.
        EXPECT_EQ(ui2_current_input_context(), nullptr) << t.what;
    }
}

// The pushed context accepts list cells and waits on got. Cells, the glyph and a data header item
// are then posted to it as list-cell events instead of deferring commands. The row number and
// header item 0 post nothing.
TEST_F(ListMouseTest, ARunningCommandThatTakesCellsGetsTheClicks) {
    const int group = row_of_kind(6);
    const int part = row_of_kind(4);
    // The running command waits for an event.
    InputContext context;
    InputEvent got;
    ASSERT_GE(ui2_push_input_context(1, &context), 0);
    context.accept_mask = kAcceptListCell;
    context.waiting = &got;
    struct Case {
        const char* what;
        std::function<void()> act;
        std::vector<int> cell;  // list, column, row; empty: nothing posted
    };
    const std::vector<Case> cases = {
        {"data cell", [&] { click(cells(), cell_rect(part, 3).center()); }, {n, 3, part + 1}},
        {"glyph",
         [&] { click(cells(), PLCellsDelegate::glyph_square(cell_rect(group, 2), 1).center()); },
         {n, 2, group + 1}},
        {"header item", [&] { click(header(), header_point(4)); }, {n, 4, 0}},
        {"row number", [&] { click(cells(), cell_rect(part, 0).center()); }, {}},
        {"header item 0", [&] { click(header(), header_point(0)); }, {}},
    };
    for (const Case& t : cases) {
        // Reset for each case, so the checks see only this click's event.
        context.pending = 0;
        got = InputEvent{};
        t.act();
        EXPECT_EQ(ui2_deferred_command_id(), 0) << t.what;
        // A click on the header is no drag: it does not cancel the command.
        EXPECT_NE(context.value, 2048) << t.what;
        if (t.cell.empty()) {
            EXPECT_EQ(context.pending, 0) << t.what;
            continue;
        }
        EXPECT_EQ(got.kind, kInputEventListCell) << t.what;
        EXPECT_EQ(std::vector<int>(got.cell, got.cell + 3), t.cell) << t.what;
    }
    // Popped before context, a local, goes out of scope.
    ui2_pop_input_context();
}

TEST_F(ListMouseTest, RightClicksShowTheColumnMenusOrCancelTheRunningCommand) {
    const int part = row_of_kind(4);
    // The cell menu's expected entries in order. The id 0 entry is the separator, with empty text.
    const std::vector<std::pair<int, std::string>> full = {{43483, "&Edit Column"},
                                                           {43485, "&Sort Column"},
                                                           {43479, "&Insert Column"},
                                                           {43480, "&Delete Column"},
                                                           {0, ""},
                                                           {43484, "Insert &Item"}};

    // Queued before the click, because the menu shows during the click. The queued id is the
    // command that gets deferred, with the clicked cell's row + 1 and column.
    platform_message_box_queue_answer(43485);
    click(cells(), cell_rect(part, 3).center(), Qt::RightButton);
    ASSERT_EQ(platform_popup_menus_shown().size(), 1u);
    const auto& items = platform_popup_menus_shown()[0].items;
    ASSERT_EQ(items.size(), full.size());
    for (size_t i = 0; i < full.size(); ++i) {
        EXPECT_EQ(items[i].id, full[i].first) << i;
        EXPECT_EQ(items[i].text, full[i].second) << i;
        EXPECT_EQ(items[i].separator, full[i].first == 0) << i;
    }
    Sent s = sent();
    EXPECT_EQ(s.id, 43485);
    EXPECT_EQ(s.row, part + 1);
    EXPECT_EQ(s.column, 3);

    // The header's menu: the four column entries, for the item clicked.
    ui2_clear_deferred_command();
    platform_message_box_queue_answer(43480);
    // The header menu for section 3 holds only the first four entries of the full list. Its
    // command carries row 0 and column 3.
    click(header(), header_point(3), Qt::RightButton);
    ASSERT_EQ(platform_popup_menus_shown().size(), 2u);
    const auto& header_items = platform_popup_menus_shown()[1].items;
    ASSERT_EQ(header_items.size(), 4u);
    for (size_t i = 0; i < 4; ++i) EXPECT_EQ(header_items[i].id, full[i].first) << i;
    s = sent();
    EXPECT_EQ(s.id, 43480);
    EXPECT_EQ(s.row, 0);
    EXPECT_EQ(s.column, 3);

    // Closing a menu without a choice issues nothing.
    ui2_clear_deferred_command();
    // No answer is queued: the menu still shows, making three, but nothing is deferred.
    click(cells(), cell_rect(part, 1).center(), Qt::RightButton);
    EXPECT_EQ(platform_popup_menus_shown().size(), 3u);
    EXPECT_EQ(ui2_deferred_command_id(), 0);

    // While a command runs, a right click cancels it and shows no menu.
    InputContext context;
    ASSERT_GE(ui2_push_input_context(1, &context), 0);
    // The menu count stays at 3, so no menu was shown. The command instead gets a cancel event
    // with code 256.
    click(cells(), cell_rect(part, 3).center(), Qt::RightButton);
    EXPECT_EQ(platform_popup_menus_shown().size(), 3u);
    EXPECT_EQ(context.pending_event.kind, kInputEventCancel);
    EXPECT_EQ(context.pending_event.code, 256);
    EXPECT_EQ(ui2_deferred_command_id(), 0);
    ui2_pop_input_context();
}

TEST_F(ListMouseTest, MiddleClickAcceptsWithModifiersAndMiddleDragPans) {
    // Sixty more parts, so the list in a 400x250 window scrolls far enough both ways. show() and
    // processEvents lay it out before the scroll maxima are checked.
    for (int i = 0; i < 60; ++i) add_part(("Shelf " + std::to_string(i)).c_str(), "Oak");
    window->show_list(pl_list_id(*doc, add_list({1, 49, 9, 4005})));
    window->resize(400, 250);
    window->show();
    QApplication::processEvents();
    QScrollBar* vertical = window->verticalScrollBar();
    QScrollBar* horizontal = window->horizontalScrollBar();
    ASSERT_GT(vertical->maximum(), 200);
    ASSERT_GT(horizontal->maximum(), 100);

    InputContext context;
    ASSERT_GE(ui2_push_input_context(1, &context), 0);
    const QPoint start(200, 150);
    // With Ctrl+Shift held, a middle click with a context pushed posts an accept with code 1 and
    // modifiers 3.
    send(cells(), QEvent::MouseButtonPress, start, Qt::MiddleButton, Qt::MiddleButton,
         Qt::ControlModifier | Qt::ShiftModifier);
    send(cells(), QEvent::MouseButtonRelease, start, Qt::MiddleButton, Qt::NoButton,
         Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(context.pending_event.kind, kInputEventAccept);
    EXPECT_EQ(context.pending_event.code, 1);
    EXPECT_EQ(context.pending_event.modifiers, 3);

    // A drag: within the drag distance nothing moves; beyond it the content
    // follows the pointer from the press point.
    context.pending = 0;
    context.pending_event = InputEvent{};
    // Scrolled first, so the content has room to move both ways: the maxima are above 200 and 100.
    vertical->setValue(100);
    horizontal->setValue(50);
    const int row_y = window->rowViewportPosition(10);
    const int column_x = window->columnViewportPosition(2);
    // A move of exactly the drag distance, capped at 20, still leaves the vertical scroll value at
    // 100.
    const int near = std::min(QApplication::startDragDistance(), 20);
    send(cells(), QEvent::MouseButtonPress, start, Qt::MiddleButton, Qt::MiddleButton);
    send(cells(), QEvent::MouseMove, start + QPoint(0, near), Qt::NoButton, Qt::MiddleButton);
    EXPECT_EQ(vertical->value(), 100);
    // Offsets count from the press point. After (-30,-60), row 10 sits 60 higher and column 2 30
    // further left. The next move to (20,40) gives row_y + 40, not row_y - 60 + 40.
    send(cells(), QEvent::MouseMove, start + QPoint(-30, -60), Qt::NoButton, Qt::MiddleButton);
    EXPECT_EQ(window->rowViewportPosition(10), row_y - 60);
    EXPECT_EQ(window->columnViewportPosition(2), column_x - 30);
    send(cells(), QEvent::MouseMove, start + QPoint(20, 40), Qt::NoButton, Qt::MiddleButton);
    EXPECT_EQ(window->rowViewportPosition(10), row_y + 40);
    EXPECT_EQ(window->columnViewportPosition(2), column_x + 20);
    send(cells(), QEvent::MouseButtonRelease, start + QPoint(20, 40), Qt::MiddleButton,
         Qt::NoButton);
    // A drag ends with no accept, unlike the click above.
    EXPECT_EQ(context.pending, 0);
    EXPECT_EQ(context.pending_event.kind, 0);
    ui2_pop_input_context();
}

}  // namespace KV_FILE_ID
