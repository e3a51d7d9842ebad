// The dialog-control filter: a combo box with flags 3 ignores the wheel.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QWheelEvent>

#include "app/platform_helpers.h"

namespace KV_FILE_ID {

int wheel(QComboBox& box) {
    QWheelEvent e(QPointF(5, 5), QPointF(5, 5), QPoint(), QPoint(0, -120), Qt::NoButton,
                  Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(&box, &e);
    return box.currentIndex();
}

TEST(DialogControl, FlagsThreeSwallowTheWheel) {
    QComboBox plain, filtered;
    for (QComboBox* b : {&plain, &filtered}) {
        b->addItems({"a", "b", "c"});
        b->setCurrentIndex(0);
    }
    ui2_subclass_dialog_control(&filtered, 3);
    ui2_subclass_dialog_control(nullptr, 3);  // ignored
    EXPECT_EQ(wheel(plain), 1);               // the wheel steps an unfiltered box
    EXPECT_EQ(wheel(filtered), 0);
}

}  // namespace KV_FILE_ID

namespace KV_FILE_ID {

// A key press that carries `text` (Qt::Key_unknown for a key without one).
bool key_reaches(QComboBox& box, int key, const QString& text) {
    QKeyEvent e(QEvent::KeyPress, key, Qt::NoModifier, text);
    e.ignore();
    QCoreApplication::sendEvent(&box, &e);
    return e.isAccepted();
}

// Flag 2: typed characters are not the control's (no search by letter),
// while the arrow keys still step it.
TEST(DialogControl, FlagTwoKeepsTypedCharactersFromTheControl) {
    QComboBox plain, filtered;
    for (QComboBox* b : {&plain, &filtered}) {
        b->addItems({"alpha", "beta", "gamma"});
        b->setCurrentIndex(0);
    }
    ui2_subclass_dialog_control(&filtered, 2);
    key_reaches(plain, Qt::Key_G, "g");
    EXPECT_EQ(plain.currentIndex(), 2);  // an unfiltered box jumps to "gamma"
    key_reaches(filtered, Qt::Key_G, "g");
    EXPECT_EQ(filtered.currentIndex(), 0);
    key_reaches(filtered, Qt::Key_Down, "");
    EXPECT_EQ(filtered.currentIndex(), 1);
}

}  // namespace KV_FILE_ID
