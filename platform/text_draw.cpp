// Text drawing into a rectangle with QPainter (see text_draw.h).
#include "platform/text_draw.h"

#include <QFontMetrics>
#include <QPainter>
#include <QRect>
#include <QString>

namespace {

int qt_flags(unsigned format) {
    int flags = 0;
    // DT_CENTER takes precedence over DT_RIGHT when both bits are set; with neither, the text is
    // left-aligned.
    if (format & DT_CENTER)
        flags |= Qt::AlignHCenter;
    else if (format & DT_RIGHT)
        flags |= Qt::AlignRight;
    else
        flags |= Qt::AlignLeft;
    // Vertical placement is applied only to single-line text; any other combination is
    // top-aligned.
    if ((format & DT_SINGLELINE) && (format & DT_VCENTER))
        flags |= Qt::AlignVCenter;
    else if ((format & DT_SINGLELINE) && (format & DT_BOTTOM))
        flags |= Qt::AlignBottom;
    else
        flags |= Qt::AlignTop;
    // DT_SINGLELINE overrides DT_WORDBREAK. DT_CALCRECT and DT_NOPREFIX map to no Qt flag.
    if (format & DT_SINGLELINE)
        flags |= Qt::TextSingleLine;
    else if (format & DT_WORDBREAK)
        flags |= Qt::TextWordWrap;
    if (format & DT_EXPANDTABS) flags |= Qt::TextExpandTabs;
    if (format & DT_NOCLIP) flags |= Qt::TextDontClip;
    return flags;
}

}  // namespace

int string_draw_text(QPainter* painter, const char* text, int /*unused*/, TextRect* rect,
                     unsigned format) {
    if (!painter || !text || !rect) return 0;
    const QString s = QString::fromUtf8(text);
    // QRect's bottom-right corner is inclusive, so the exclusive edges are reduced by one. For
    // example, {10, 20, 110, 40} gives a 100 × 20 QRect.
    const QRect r(QPoint(rect->left, rect->top), QPoint(rect->right - 1, rect->bottom - 1));
    const int flags = qt_flags(format);
    if (format & DT_CALCRECT) {
        // Without word wrap the width is the text's own; with it, the
        // rectangle's width bounds the lines.
        const QRect room = (format & DT_WORDBREAK) && !(format & DT_SINGLELINE)
                               ? QRect(r.left(), r.top(), std::max(r.width(), 1), 1 << 20)
                               : QRect(r.left(), r.top(), 1 << 20, 1 << 20);
        // A zero-width rectangle still wraps, at a width of one pixel. The vertical bits are
        // removed before measuring, and only the width and height of the result are used.
        const QRect need = painter->fontMetrics().boundingRect(
            room, flags & ~Qt::AlignBottom & ~Qt::AlignVCenter, s);
        // The left and top edges stay where they are; only right and bottom grow or shrink to fit
        // the text.
        rect->right = rect->left + need.width();
        rect->bottom = rect->top + need.height();
        return need.height();
    }
    QRect used;
    painter->save();
    // IntersectClip narrows whatever clip the painter already has, and restore() brings that clip
    // back afterwards.
    if (!(format & DT_NOCLIP)) painter->setClipRect(r, Qt::IntersectClip);
    painter->drawText(r, flags, s, &used);
    painter->restore();
    // `used` is the rectangle Qt reports as covered by the drawn text.
    return used.height();
}
