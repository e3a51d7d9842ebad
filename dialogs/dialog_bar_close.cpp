// Closing a docked panel (see dialog_bar_close.h).
#include "dialogs/dialog_bar_close.h"

#include <QColor>
#include <QDockWidget>
#include <QFont>
#include <QPalette>
#include <QString>
#include <QVBoxLayout>
#include <QWidget>

#include <cstdint>

#include "dialogs/services_used.h"
#include "dialogs/transparent_static.h"

// Delete-on-close is cleared first, so a later close of the panel hides it like this one instead
// of deleting it.
void dlg_bar_hide_on_close(QDockWidget* bar) {
    if (!bar) return;
    bar->setAttribute(Qt::WA_DeleteOnClose, false);
    bar->hide();
}

DlgBarBody dlg_bar_make_body(QDockWidget* bar, const char* name, const QString& caption_text,
                             int caption_control) {
    DlgBarBody out;
    out.body = new QWidget(bar);
    out.body->setObjectName(QString::fromUtf8(name) + "Body");
    out.body->setAutoFillBackground(true);
    QPalette ground = out.body->palette();
    ground.setColor(QPalette::Window, QColor(102, 102, 102));
    out.body->setPalette(ground);
    out.column = new QVBoxLayout(out.body);
    out.column->setContentsMargins(4, 4, 4, 4);
    out.column->setSpacing(4);

    out.caption = new CTransparentStatic(caption_text, out.body);
    out.caption->setObjectName(QString::fromUtf8(name) + "Caption");
    out.caption->setProperty("kv_control", caption_control);
    QFont bold = out.caption->font();
    bold.setWeight(QFont::Bold);
    // Points are scaled by 1.2 and cut to a whole number, 9 pt becoming 10; a font set in pixels
    // (pointSizeF not above 0) is scaled the same way, 11 px becoming 13.
    if (bold.pointSizeF() > 0)
        bold.setPointSizeF(static_cast<int>(bold.pointSizeF() * 1.2));
    else
        bold.setPixelSize(static_cast<int>(bold.pixelSize() * 1.2));
    out.caption->setFont(bold);
    // The low byte is red, the next green and the third blue, so 0x0000FF is pure red; the highest
    // byte is ignored.
    const std::uint32_t c = ui2_current_pen_colour();
    out.caption->set_text_colour(QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF));
    out.column->addWidget(out.caption);
    return out;
}
