// Driving a semi-modal dialog from inside its own loop: once a visible
// dialog of the type is up, the action runs on it and then the named button
// is clicked (none: the action ends the dialog itself).
#pragma once

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <functional>

namespace kvtest {

template <typename Dialog>
void when_open(std::function<void(Dialog*)> act, const char* button = nullptr) {
    QTimer::singleShot(20, [act, button] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            auto* dialog = dynamic_cast<Dialog*>(w);
            if (!dialog || !dialog->isVisible()) continue;
            act(dialog);
            if (button) dialog->template findChild<QPushButton*>(button)->click();
            return;
        }
        when_open<Dialog>(act, button);
    });
}

// Replaces a line edit's text the way a user does: select all, type.
inline void retype(QLineEdit* edit, const QString& typed) {
    edit->setFocus();
    edit->selectAll();
    if (typed.isEmpty())
        QTest::keyClick(edit, Qt::Key_Delete);
    else
        QTest::keyClicks(edit, typed);
}

// A press of `button` inside the dialog's own area.
inline void press(QWidget* dialog, Qt::MouseButton button) {
    const QPointF at(3, 3);
    QMouseEvent event(QEvent::MouseButtonPress, at, dialog->mapToGlobal(at), button, button,
                      Qt::NoModifier);
    QApplication::sendEvent(dialog, &event);
}

// A key sent to the dialog (Enter and Esc reach it as the shell's accept
// and cancel only through the input loop; this is the plain key).
inline void key(QWidget* dialog, Qt::Key k) {
    QTest::keyClick(dialog, k);
}

}  // namespace kvtest
