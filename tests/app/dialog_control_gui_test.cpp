// The dialog-control filter: a combo box with flags 3 ignores the wheel.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QCoreApplication>
#include <QWheelEvent>

#include "app/platform_helpers.h"

namespace {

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

}  // namespace
