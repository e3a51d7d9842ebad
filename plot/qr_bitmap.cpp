// QR-code bitmaps of label texts, through libqrencode.
#include <qrencode.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "foundation/program_log.h"
#include "plot/sheet_render.h"

// Returns 0 with a malloc'd bitmap of side * side pixels, p pixels per module and |b| bytes per
// pixel, bottom row first when b is negative; -1 when there is no text or encoding fails; -2 for a
// bad or too large size, or no memory.
int plot_qrcode_bitmap(const char* text, int b, std::uint8_t** pixels, int* width, int p) {
    *pixels = nullptr;
    *width = 0;
    if (text == nullptr) return -1;
    // Version 0 lets libqrencode pick the smallest fitting symbol; level H is its highest error
    // correction, 8-bit mode, case-sensitive.
    QRcode* code = QRcode_encodeString(text, 0, QR_ECLEVEL_H, QR_MODE_8, 1);
    if (code == nullptr) return -1;

    const std::int64_t modules = code->width;
    const std::int64_t bytes_per_pixel = b < 0 ? -static_cast<std::int64_t>(b) : b;
    // With one byte per pixel the bitmap is a mask: background 0 and dark modules 255; otherwise
    // white background with black modules.
    const bool mask = bytes_per_pixel == 1;
    // Width, row and buffer sizes, refused when they would not fit an int.
    constexpr std::int64_t kMax = std::numeric_limits<int>::max();
    const std::int64_t side = modules * p;  // at most 177 x 2^31
    if (p <= 0 || bytes_per_pixel == 0 || side > kMax || side * bytes_per_pixel > kMax - 3) {
        QRcode_free(code);
        return -2;
    }
    // Rows pad to a multiple of 4 bytes: 25 modules at p = 4 give side 100, 300 bytes at 3 bytes a
    // pixel; side 101 gives 303, padded to 304.
    const std::int64_t row_bytes = (side * bytes_per_pixel + 3) / 4 * 4;
    // Makes sure row_bytes * side still fits an int.
    if (row_bytes > kMax / side) {
        QRcode_free(code);
        return -2;
    }
    const std::int64_t total = row_bytes * side;
    auto* out = static_cast<std::uint8_t*>(std::malloc(static_cast<std::size_t>(total)));
    if (out == nullptr) {
        program_log().log_error("Zu wenig Speicher für %u Bytes pRGBData im QRCode",
                                mask ? 0u : static_cast<unsigned>(total));
        program_log().indent(-1);
        QRcode_free(code);
        return -2;
    }
    program_log().log_detail("unWidthAdjustedRGB = %d", static_cast<int>(row_bytes));

    std::memset(out, mask ? 0 : 255, static_cast<std::size_t>(total));
    const std::uint8_t dark = mask ? 255 : 0;
    // At most three bytes of a pixel turn dark, so with four bytes the fourth keeps 255.
    const std::int64_t dark_bytes = bytes_per_pixel < 3 ? bytes_per_pixel : 3;
    for (std::int64_t i = 0; i < modules; ++i) {
        // A negative b writes module row i to bitmap row modules - 1 - i, turning the symbol
        // upside down.
        const std::int64_t row = b < 0 ? modules - 1 - i : i;
        for (std::int64_t j = 0; j < modules; ++j) {
            // The lowest bit of each libqrencode module byte marks a dark module.
            if ((code->data[i * modules + j] & 1) == 0) continue;
            for (std::int64_t y = row * p; y < (row + 1) * p; ++y) {
                std::uint8_t* line = out + y * row_bytes;
                for (std::int64_t x = j * p; x < (j + 1) * p; ++x)
                    std::memset(line + x * bytes_per_pixel, dark,
                                static_cast<std::size_t>(dark_bytes));
            }
        }
    }
    QRcode_free(code);
    program_log().log_detail("QRC_Breite = %d", static_cast<int>(side));
    *pixels = out;
    *width = static_cast<int>(side);
    return 0;
}
