// Texts painted at a point (see text_paint.h).
#include "platform/text_paint.h"

#include <QFont>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QPainter>
#include <QTransform>

#include <algorithm>
#include <cmath>

namespace {

constexpr double kMetricSize = 100.0;  // pixel size at which the font's proportions are read

QFont make_font(const char* face, int bold, int italic, double em_px) {
    QFont font(QString::fromUtf8(face ? face : ""));
    font.setStyleHint(QFont::SansSerif);
    font.setBold(bold != 0);
    font.setItalic(italic != 0);
    font.setPixelSize(std::max(1, static_cast<int>(std::lround(em_px))));
    return font;
}

// The em size whose ascent is height_px.
double em_for_height(const char* face, int bold, double height_px) {
    const QFontMetricsF m(make_font(face, bold, 0, kMetricSize));
    const double ascent = m.ascent() > 0 ? m.ascent() / kMetricSize : 1.0;
    return height_px / ascent;
}

// Where the base line's left end lies relative to the anchor (y down).
QPointF anchor_offset(const QFontMetricsF& m, double width, int anchor) {
    double dx = 0.0;
    switch (anchor) {
        case 4:
        case 5:
        case 6:
        case 15:
            dx = -width / 2;
            break;
        case 7:
        case 8:
        case 9:
        case 18:
            dx = -width;
            break;
        default:
            break;
    }
    double dy = 0.0;
    switch (anchor) {
        case 1:
        case 4:
        case 7:
            dy = -m.descent();
            break;
        case 2:
        case 5:
        case 8:
            dy = (m.ascent() - m.descent()) / 2;
            break;
        case 3:
        case 6:
        case 9:
            dy = m.ascent();
            break;
        default:
            break;  // 12, 15, 18: the base line at the anchor
    }
    return {dx, dy};
}

// Fonts come from the GUI application's font database; touching them
// without one ends the process.
bool fonts_available() {
    return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr;
}

}  // namespace

int platform_text_paint(QPainter* painter, const TextPaint& spec, int box[4]) {
    if (painter == nullptr || spec.text == nullptr) return -1;
    const QFont font =
        make_font(spec.face, spec.bold, 0, em_for_height(spec.face, spec.bold, spec.height_px));
    const QFontMetricsF m(font, painter->device());
    const QString text = QString::fromUtf8(spec.text);
    const double width = m.horizontalAdvance(text);
    const QPointF origin = anchor_offset(m, width, spec.anchor);

    QTransform place;
    place.translate(spec.x_px, spec.y_px);
    place.rotate(-spec.angle_deg);

    painter->save();
    painter->setTransform(place, true);
    painter->setFont(font);
    painter->setPen(QColor(spec.rgb[0], spec.rgb[1], spec.rgb[2]));
    painter->drawText(origin, text);
    painter->restore();

    if (box != nullptr) {
        const QRectF r(origin.x(), origin.y() - m.ascent(), width, m.ascent() + m.descent());
        const QRectF mapped = place.mapRect(r);
        box[0] = static_cast<int>(std::floor(mapped.left()));
        box[1] = static_cast<int>(std::floor(-mapped.bottom()));
        box[2] = static_cast<int>(std::ceil(mapped.right()));
        box[3] = static_cast<int>(std::ceil(-mapped.top()));
    }
    return 0;
}

int platform_text_extent(const char* text, const char* face, int bold, int anchor,
                         double extent[4]) {
    if (text == nullptr || !fonts_available()) return -1;
    // Measured large, then scaled down to an ascent of 1.
    const double em = em_for_height(face, bold, kMetricSize);
    const QFontMetricsF m(make_font(face, bold, 0, em));
    const double width = m.horizontalAdvance(QString::fromUtf8(text));
    const QPointF origin = anchor_offset(m, width, anchor);
    const double scale = m.ascent() > 0 ? 1.0 / m.ascent() : 1.0 / kMetricSize;
    extent[0] = origin.x() * scale;
    extent[1] = (origin.x() + width) * scale;
    extent[2] = -(origin.y() + m.descent()) * scale;
    extent[3] = -(origin.y() - m.ascent()) * scale;
    return 0;
}

void platform_text_font_metrics(const char* face, int bold, int italic, double out[5]) {
    if (!fonts_available()) {
        for (int i = 0; i < 5; ++i) out[i] = 0.0;
        return;
    }
    const QFontMetricsF m(make_font(face, bold, italic, kMetricSize));
    out[0] = (m.ascent()) / kMetricSize;
    out[1] = m.ascent() / kMetricSize;
    out[2] = m.descent() / kMetricSize;
    out[3] = m.averageCharWidth() / kMetricSize;
    out[4] = m.lineSpacing() / kMetricSize;
}
