// Texts painted at a point with a painter (the canvas of the GL views, or
// any image), anchored by the 2D texts' anchor codes, and their metrics.
// The header is Qt-free: callers pass the painter they hold. Prefix
// platform_text_.
#pragma once

class QPainter;

// A text to paint at a point of the painter's current coordinates (y down).
struct TextPaint {
    const char* text;  // UTF-8
    const char* face;  // font face name; an unknown face falls back to a sans-serif one
    double height_px;  // ascent height in pixels
    int bold;
    double angle_deg;  // counter-clockwise, as seen on screen
    int anchor;        // 1..9 (1, 4, 7 bottom; 2, 5, 8 middle; 3, 6, 9 top), 12, 15, 18 base line;
                       // 1-3 and 12 left, 4-6 and 15 centre, 7-9 and 18 right
    double x_px, y_px;
    unsigned char rgb[3];
};

// Paints the text. With box (may be null): the painted box in the painter's
// current coordinates, y negated (left, top, right, bottom = floor of the
// smallest x, floor of the smallest -y, ceiling of the largest x, ceiling of
// the largest -y). 0; -1 for a null painter or text (box untouched).
int platform_text_paint(QPainter* painter, const TextPaint& spec, int box[4]);

// Fonts need the GUI application: without one (a headless tool) nothing
// is measured.

// The extent of a text of ascent height 1 at its anchor, y up: left, right,
// bottom, top. 0; -1 for a null text or without fonts (extent untouched).
int platform_text_extent(const char* text, const char* face, int bold, int anchor,
                         double extent[4]);

// Font metrics divided by the em size: cell ascent, ascent, descent,
// average character width, line spacing; all 0 without fonts.
void platform_text_font_metrics(const char* face, int bold, int italic, double out[5]);
