// The transparent static text (see transparent_static.h).
#include "dialogs/transparent_static.h"

#include <QPalette>

CTransparentStatic::CTransparentStatic(QWidget* parent) : CTransparentStatic(QString(), parent) {}

CTransparentStatic::CTransparentStatic(const QString& text, QWidget* parent)
    : QLabel(text, parent) {
    // What lies behind shows through: the label paints no background.
    setAutoFillBackground(false);
    setAttribute(Qt::WA_TranslucentBackground);
    setTextFormat(Qt::PlainText);
}

void CTransparentStatic::set_text_colour(const QColor& colour) {
    QPalette p = palette();
    p.setColor(QPalette::WindowText, colour);
    p.setColor(QPalette::Text, colour);
    setPalette(p);
}

QColor CTransparentStatic::text_colour() const {
    return palette().color(QPalette::WindowText);
}
