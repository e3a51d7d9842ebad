// Popup menus: the QMenu built from the items, scripted answers, and a real
// menu shown at the window's point and chosen from with the keyboard.
#include "platform/popup_menu.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QMenu>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include "platform/message_box.h"

namespace KV_FILE_ID {

PopupMenu sample_menu() {
    PopupMenu m;
    platform_popup_menu_append(&m, 41807, "XY-View", true, true);
    platform_popup_menu_append_separator(&m);
    platform_popup_menu_append(&m, 421, "Save view", false, false);
    platform_popup_menu_append(&m, 41812, "Edges", true, false);
    return m;
}

TEST(PopupMenu, ScriptedMenusTakeTheQueuedAnswerAndRecordTheMenu) {
    platform_message_box_set_scripted(true);
    platform_popup_menus_clear_shown();
    platform_message_box_queue_answer(421);
    EXPECT_EQ(platform_popup_menu_track(nullptr, sample_menu(), 3, 4), 421);
    EXPECT_EQ(platform_popup_menu_track(nullptr, sample_menu(), 3, 4), 0);  // nothing queued
    ASSERT_EQ(platform_popup_menus_shown().size(), 2u);
    const auto& items = platform_popup_menus_shown()[0].items;
    ASSERT_EQ(items.size(), 4u);
    EXPECT_EQ(items[0].id, 41807);
    EXPECT_EQ(items[0].text, "XY-View");
    EXPECT_TRUE(items[0].checkable && items[0].checked);
    EXPECT_TRUE(items[1].separator);
    EXPECT_FALSE(items[2].checkable);
    EXPECT_TRUE(items[3].checkable && !items[3].checked);
    EXPECT_EQ(platform_popup_menus_shown()[0].answer, 421);
    platform_message_box_set_scripted(false);
    platform_popup_menus_clear_shown();
}

TEST(PopupMenu, ShownAtTheClientPointAndChosenByKeyboard) {
    platform_message_box_set_scripted(false);
    QWidget owner;
    owner.setGeometry(100, 100, 300, 200);
    owner.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&owner, 60000));
    QPoint shown_at;
    QTimer::singleShot(50, [&shown_at] {
        QWidget* popup = QApplication::activePopupWidget();
        ASSERT_NE(popup, nullptr);
        shown_at = popup->pos();
        // The first item is highlighted by Down; the separator is skipped
        // on the way to the second.
        QTest::keyClick(popup, Qt::Key_Down);
        QTest::keyClick(popup, Qt::Key_Down);
        QTest::keyClick(popup, Qt::Key_Return);
    });
    const qreal r = owner.devicePixelRatioF();
    const int x = qRound(10 * r), y = qRound(20 * r);
    EXPECT_EQ(platform_popup_menu_track(&owner, sample_menu(), x, y), 421);
    EXPECT_EQ(shown_at, owner.mapToGlobal(QPoint(10, 20)));
}

}  // namespace KV_FILE_ID
