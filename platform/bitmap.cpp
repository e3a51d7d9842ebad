// BMP decoding through QImage (Format_ARGB32 holds the bytes B, G, R, A).
#include "platform/bitmap.h"

#include <QImage>

#include <cstring>

int platform_bitmap_decode(const uint8_t* file, size_t size, int* width, int* height,
                           uint8_t** pixels, uint8_t* (*alloc)(int width, int height)) {
    *pixels = nullptr;
    // loadFromData takes its size as an int, so larger data are refused as not decodable.
    if (size > static_cast<size_t>(INT32_MAX)) return -3;
    QImage img;
    if (!img.loadFromData(reinterpret_cast<const uchar*>(file), static_cast<int>(size), "BMP"))
        return -3;
    img = img.convertToFormat(QImage::Format_ARGB32);
    if (img.isNull() || img.width() <= 0 || img.height() <= 0) return -3;
    const int w = img.width();
    const int h = img.height();
    uint8_t* out = alloc(w, h);
    if (!out) return -1;
    const size_t row = static_cast<size_t>(w) * 4;
    for (int y = 0; y < h; ++y) {
        // Qt's row 0 is the top row; writing it to row h-1 puts the bottom row first in the output
        // block.
        uint8_t* dst = out + static_cast<size_t>(h - 1 - y) * row;
        std::memcpy(dst, img.constScanLine(y), row);
        // Byte 3 of each pixel is alpha, forced to 255 whatever the file held.
        for (size_t i = 3; i < row; i += 4) dst[i] = 255;
    }
    *width = w;
    *height = h;
    *pixels = out;
    return 0;
}
