/*
 * Shows a UTF-8 text in the widget behind a window handle, shortened in the middle to the width
 * the widget has at the time of the call.
 */
#include "platform/elided_text.h"

#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QVariant>

#include "platform/window_handle.h"

void platform_show_elided_text(WindowHandle widget, std::string_view text) {
    QWidget* w = platform_window_widget(widget);
    // A handle without a widget shows nothing.
    if (!w) return;
    const QString full = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
    const QString shown = QFontMetrics(w->font()).elidedText(full, Qt::ElideMiddle, w->width() - 2);
    if (auto* label = qobject_cast<QLabel*>(w))
        label->setText(shown);
    else if (auto* edit = qobject_cast<QLineEdit*>(w))
        edit->setText(shown);
    else
        w->setProperty("text", shown);
}
