// Plain records of the true-type text engine (drawing2d/text_fonts.h,
// drawing2d/text_measure.h) that the layers on both sides of it read field
// by field: the text descriptions the drawing sinks and the plot devices hand
// over, where a text lands on a canvas, a measured extent, the metrics of a
// font and the pen-colour provider. Qt-free; the operations live in
// drawing2d.
#pragma once

// A text of the drawing sinks' text operation, anchored at a point. Fields a
// caller does not fill are 0.
struct DrawTextSpec {
    double angle;               // degrees, counter-clockwise (while `matrix` is 0)
    int matrix;                 // non-zero: the two axes below give the text's directions
    double x_axis_u, x_axis_v;  // unit direction of the base line (view coordinates)
    double y_axis_u, y_axis_v;  // unit direction of the second text axis (view coordinates)
    double offset_x, offset_y;  // offset from the anchor, in text units
    int alignment;              // anchor code: 1..9, 12, 15, 18
    const char* text;           // UTF-8; line feeds separate lines
    int pen;                    // 0: nothing is drawn
    const char* font;           // face name
    double font_size;           // em height, used as it stands when above the tolerance
    double height;              // text height (the font's ascent) when font_size is not used
    double width_factor;        // horizontal stretch; not above the tolerance means 1
    int bold;
    int italic;
};

// A 2D text or a symbol object's text of the sinks' text-item operation,
// aligned in a box of the layout width.
struct TextItemSpec {
    double angle;         // degrees
    int alignment;        // anchor code
    double layout_width;  // width of the box the text is aligned (and wrapped) in
    const char* text;     // UTF-8
    int pen;              // 0: nothing is drawn
    const char* font;     // face name
    double height;        // text height (the font's ascent)
    double width_factor;  // horizontal stretch; not above the tolerance means natural
    int bold;
    int italic;
};

// Where texts land on a canvas: a point (x, y) of the drawing becomes pixel
// ((x + x_offset) ppu, -(y + y_offset) ppu) from the painter's origin, and
// text sizes are multiplied by text_scale to give pixels.
struct GlTextTransform {
    double x_offset;         // minus the window's left edge
    double y_offset;         // minus the window's bottom edge
    double pixels_per_unit;  // viewport width in pixels / window width
    double text_scale;       // pixels per unit of text size
};

// The box of a measured text in drawing units relative to its anchor point,
// y pointing up.
struct TextExtent {
    double left;
    double right;
    double bottom;
    double top;
};

// Metrics of one face and style, each divided by the font's em square.
struct FontMetrics {
    double cellAscent;    // ascent of the glyph cell, internal leading included
    double ascent;        // typographic ascent: a text height is this part of the em
    double descent;       // descent below the base line
    double averageWidth;  // average character width
    double lineSpacing;   // ascent + descent + line gap
};

// The colour of a pen as red, green and blue in 0..1, with the provider's
// own data.
struct PenColourProvider {
    void (*colour)(int pen, double* red, double* green, double* blue, void* user);
    void* user;
};
