/*
 * Builds a heap-allocated, one-pixel-high monochrome QBrush from a row of bytes, each byte one
 * pixel, and frees it again. The caller owns each brush until platform_pattern_brush_free; rows
 * over 1 << 20 pixels or without a QGuiApplication give null.
 */
#include "platform/pattern_brush_qt.h"

#include <QBitmap>
#include <QGuiApplication>
#include <QImage>

PatternBrush* platform_pattern_brush_from_bits(const std::vector<uint8_t>& bits) {
    if (bits.empty() || bits.size() > 1u << 20 ||
        !qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return nullptr;
    QImage row(static_cast<int>(bits.size()), 1, QImage::Format_Mono);
    if (row.isNull()) return nullptr;
    row.setColor(0, qRgb(255, 255, 255));
    row.setColor(1, qRgb(0, 0, 0));
    for (size_t i = 0; i < bits.size(); ++i)
        row.setPixel(static_cast<int>(i), 0, bits[i] ? 0 : 1);  // a clear bit is drawn
    QBitmap bitmap = QBitmap::fromImage(row);
    if (bitmap.isNull()) return nullptr;
    return new PatternBrush{QBrush(bitmap)};
}

void platform_pattern_brush_free(PatternBrush* brush) {
    delete brush;
}
