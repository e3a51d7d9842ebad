// Monochrome pattern brushes, one pixel high, for line-type previews.
// Prefix platform_pattern_brush_.
#pragma once

#include <cstdint>
#include <vector>

struct PatternBrush;  // holds a QBrush; see pattern_brush_qt.h

// A brush from a row of bits (one byte per pixel, non-zero = bit set). As in
// the desktop's monochrome brushes a clear bit is drawn in the brush's colour
// and a set bit is background. Null for an empty row or without a GUI
// application.
PatternBrush* platform_pattern_brush_from_bits(const std::vector<uint8_t>& bits);
void platform_pattern_brush_free(PatternBrush* brush);
