// The typographic text layer under the 2D text engine (drawing2d/text_*):
// outline metrics of a face, fonts resolved by face name with a sans-serif
// fallback, the process-wide measuring surface, and texts laid out, measured
// and painted line by line. The header is Qt-free: callers pass the painter
// they hold. Prefixes platform_font_, platform_text_.
//
// Fonts need the GUI application: without one (a headless tool) nothing is
// measured and every call answers -1 or zeros.
#pragma once

class QPainter;

// ---- fonts ---------------------------------------------------------------------------

// The outline metrics of a face, each divided by the em square. 0; -1
// without fonts (all zero).
struct PlatformFontMetrics {
    double cell_ascent;
    double ascent;
    double descent;
    double average_width;
    double line_spacing;
};
int platform_font_outline_metrics(const char* face, int bold, int italic, PlatformFontMetrics* out);

// A font of the text layer: a resolved face and style at an em size in the
// units of the surface it is used on. `face` is owned by the measuring
// surface and lives until platform_text_surface_free; a null face measures
// and draws nothing.
struct PlatformFont {
    const void* face;
    double em_size;
};
// Style: 1 bold plus 2 italic. A face name the font database does not know
// (or an empty one) gives the generic sans-serif face.
PlatformFont platform_font_make(const char* face, double em_size, int style);

// ---- the measuring surface -------------------------------------------------------------

// Creates the 1 x 1 measuring surface (again after a free). 0; -1 without
// fonts. Measuring makes it on first need as well.
int platform_text_surface_create();
// Frees the surface and every font resolved on it. Also runs when the GUI
// application ends.
void platform_text_surface_free();
// The last failure status of the layer (0 none).

// ---- layout ------------------------------------------------------------------------------

// Alignment of the lines: 0 near (left, top), 1 centre, 2 far (right, bottom).
inline constexpr int kTextAlignNear = 0;
inline constexpr int kTextAlignCenter = 1;
inline constexpr int kTextAlignFar = 2;

// How lines are placed in the layout rectangle (x, y, width, height; y
// down). A rectangle of zero width lays every line out unbroken at its x; a
// positive width breaks lines at words to fit and aligns each in it; lines
// are aligned vertically in the rectangle's height as a block. line_limit
// is kept for the caller's format and does not clip: texts are never
// clipped to the rectangle.
struct PlatformTextFormat {
    int align;       // kTextAlign*: horizontal
    int line_align;  // kTextAlign*: vertical
    int line_limit;  // 1: only whole lines (the typographic default)
};
// The typographic default: near, near, line limit on.
PlatformTextFormat platform_text_format_typographic();

// The box (x, y, width, height; y down) of the UTF-8 text laid out in the
// rectangle, in the units of the font's em size: the lines' advances and
// the cells of ascent plus descent, one line gap between lines. 0; -1
// without fonts or for a null text or face (box zeroed).
int platform_text_measure(const PlatformFont& font, const char* text,
                          const PlatformTextFormat& format, const double layout[4], double box[4]);

// Paints the text laid out as platform_text_measure lays it out, in the
// colour (0..255), under `transform` (m11, m12, m21, m22, dx, dy: the
// painter's coordinates of a point (x, y) of the layout are (x m11 + y m21 +
// dx, x m12 + y m22 + dy)) prepended to the painter's world transform. The
// painter's state is saved and restored. 0; -1 for a null painter, text or
// face.
int platform_text_draw(QPainter* painter, const double transform[6], const PlatformFont& font,
                       const char* text, const PlatformTextFormat& format, const double layout[4],
                       const unsigned char rgb[3]);
