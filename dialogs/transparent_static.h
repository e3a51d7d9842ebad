// A static text drawn on its parent's background: no fill of its own, the
// text in a colour the owner chooses (a caption over a panel). Prefix C.
#pragma once

#include <QColor>
#include <QLabel>

class CTransparentStatic : public QLabel {
public:
    explicit CTransparentStatic(QWidget* parent = nullptr);
    CTransparentStatic(const QString& text, QWidget* parent = nullptr);

    // The text colour; the palette's text colour until one is set.
    void set_text_colour(const QColor& colour);
    QColor text_colour() const;
};
