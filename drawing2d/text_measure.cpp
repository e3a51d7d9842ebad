// Layout and measuring of true-type texts, and the boxes of 2D texts (see
// text_measure.h).
//
// Texts are laid out at an em size s = em height x 1024 on the measuring
// surface, so that the layout's own rounding stays far below a drawing
// unit, and the results are divided by 1024 again. y runs down in the
// layout and up in an extent.
#include "drawing2d/text_measure.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "drawing2d/text_fonts.h"
#include "drawing2d/text_services.h"
#include "drawing2d/texts.h"
#include "foundation/degree_math.h"
#include "foundation/vec_matrix.h"
#include "model/document.h"
#include "model/drawing_units.h"

namespace {

// Texts are laid out at 1024 surface units per drawing unit and extent_of divides by the same
// number, so an em of 2.5 is laid out at 2560.
constexpr double kUnitsPerDrawingUnit = 1024.0;
// Stands in for an empty text in text2d_text_box and is the string text2d_sample_width measures.
constexpr const char* kSample = "MMMMMM";

// Only values above geom_tolerance count, so zero, tiny and negative sizes or factors all take the
// fallback.
bool above_tolerance(double v) {
    return v > geom_tolerance;
}

// Style bits for text2d_make_font: bold italic gives 3.
int style_of(int bold, int italic) {
    return (bold != 0 ? 1 : 0) | (italic != 0 ? 2 : 0);
}

// Horizontal stretch of a width factor: the factor is average character
// width over text height, so the font's own proportion gives 1.
double stretch_of(const FontMetrics& m, double width_factor) {
    // Example: ascent 0.8 and average width 0.4 make factor 0.5 give 1 and factor 1.0 give 2.0; no
    // positive average width also gives 1.
    if (!above_tolerance(width_factor) || !(m.averageWidth > 0.0)) return 1.0;
    return m.ascent * width_factor / m.averageWidth;
}

// The layout box (x, y, width, height; y down, surface units) as an extent.
TextExtent extent_of(const double r[4], double k) {
    // Only x is stretched by k, and y turns from down to up. Example: r = (0, -2048, 4096, 2560)
    // with k 1 gives left 0, right 4, bottom -0.5, top 2.
    return TextExtent{r[0] * k / kUnitsPerDrawingUnit, (r[0] + r[2]) * k / kUnitsPerDrawingUnit,
                      -(r[1] + r[3]) / kUnitsPerDrawingUnit, -r[1] / kUnitsPerDrawingUnit};
}

// None makes both layout functions return before any alignment is set.
enum class Column { None, Near, Center, Far };

Column column_of(int anchor) {
    switch (anchor) {
        // Codes 1..9 run in columns of three, with 12, 15 and 18 joining the near, center and far
        // columns; any other code gives None.
        case 1:
        case 2:
        case 3:
        case 12:
            return Column::Near;
        case 4:
        case 5:
        case 6:
        case 15:
            return Column::Center;
        case 7:
        case 8:
        case 9:
        case 18:
            return Column::Far;
        default:
            return Column::None;
    }
}

}  // namespace

// ---- layout --------------------------------------------------------------------------------

void text2d_layout_draw_spec(int anchor, double em, const FontMetrics& metrics,
                             PlatformTextFormat* format, double origin[2]) {
    const Column column = column_of(anchor);
    if (column == Column::None) return;
    format->align = column == Column::Near     ? kTextAlignNear
                    : column == Column::Center ? kTextAlignCenter
                                               : kTextAlignFar;
    // Codes 12 and above take near line alignment and raise the origin by cellAscent x em;
    // cellAscent 0.9 at em 2048 gives origin y -1843.2.
    if (anchor >= 12) {
        format->line_align = kTextAlignNear;
        origin[1] = -(metrics.cellAscent * em);
        return;
    }
    // Example: 4 gives row 0 and far line alignment, 5 gives center, 6 gives near.
    const int row = (anchor - 1) % 3;  // 0 bottom, 1 middle, 2 top
    format->line_align = row == 0 ? kTextAlignFar : row == 1 ? kTextAlignCenter : kTextAlignNear;
}

// Fills a box-by-box rectangle and shifts it so the anchor lands on the chosen edge or center;
// line_limit is set to 0 even for a None code.
void text2d_layout_symbol_spec(int anchor, double em, const FontMetrics& metrics,
                               PlatformTextFormat* format, double box, double rect[4]) {
    rect[0] = 0.0;
    rect[1] = 0.0;
    rect[2] = box;
    rect[3] = box;
    format->line_limit = 0;
    const Column column = column_of(anchor);
    if (column == Column::None) return;
    format->align = kTextAlignNear;
    if (column == Column::Center) {
        format->align = kTextAlignCenter;
        // A box of 4000 then runs from x -2000 to 2000 around the point.
        rect[0] -= box / 2.0;
    } else if (column == Column::Far) {
        format->align = kTextAlignFar;
        rect[0] -= box;
    }
    // As in the draw layout, codes 12 and above keep top alignment and raise the rectangle's top
    // by cellAscent x em.
    if (anchor >= 12) {
        format->line_align = kTextAlignNear;
        rect[1] = -(metrics.cellAscent * em);
        return;
    }
    switch ((anchor - 1) % 3) {
        case 0:
            format->line_align = kTextAlignFar;
            // The bottom row moves the rectangle a whole box up (y runs down), so its lower edge
            // meets the point.
            rect[1] -= box;
            break;
        case 1:
            format->line_align = kTextAlignCenter;
            rect[1] -= box / 2.0;
            break;
        default:
            format->line_align = kTextAlignNear;
            break;
    }
}

// ---- measuring -----------------------------------------------------------------------------

int text2d_measure(const DrawTextSpec* spec, TextExtent* out) {
    *out = TextExtent{};
    // A null spec or text, a missing font or a non-positive ascent gives -1 with the extent left
    // zeroed.
    if (spec == nullptr || spec->text == nullptr) return -1;
    const FontMetrics* m = text2d_font_lookup(spec->font, spec->bold, spec->italic);
    if (m == nullptr || !(m->ascent > 0.0)) return -1;
    // A font_size above tolerance is the em itself; otherwise height over ascent, e.g. 2.8 over
    // 0.7 gives em 4, laid out at 4096.
    const double h = above_tolerance(spec->font_size) ? spec->font_size : spec->height / m->ascent;
    const double s = h * kUnitsPerDrawingUnit;
    const PlatformFont font = text2d_make_font(spec->font, s, style_of(spec->bold, spec->italic));
    PlatformTextFormat format = platform_text_format_typographic();
    double origin[2] = {0.0, 0.0};
    text2d_layout_draw_spec(spec->alignment, s, *m, &format, origin);
    const double layout[4] = {origin[0], origin[1], 0.0, 0.0};
    double r[4];
    // A measuring failure gives -1 and keeps the zeroed extent.
    if (platform_text_measure(font, spec->text, format, layout, r) != 0) return -1;
    *out = extent_of(r, stretch_of(*m, spec->width_factor));
    return 0;
}

// Measures like text2d_measure but in a box layout_width wide; the em always comes from height
// over ascent, as font_size is not read.
int text2d_measure_box(const TextItemSpec* spec, TextExtent* out) {
    *out = TextExtent{};
    if (spec == nullptr || spec->text == nullptr) return -1;
    const FontMetrics* m = text2d_font_lookup(spec->font, spec->bold, spec->italic);
    if (m == nullptr || !(m->ascent > 0.0)) return -1;
    const double s = spec->height / m->ascent * kUnitsPerDrawingUnit;
    const double k = stretch_of(*m, spec->width_factor);
    const PlatformFont font = text2d_make_font(spec->font, s, style_of(spec->bold, spec->italic));
    PlatformTextFormat format = platform_text_format_typographic();
    double rect[4];
    // The box is divided by k so the stretch brings it back: layout_width 10 with k 2 gives 5120
    // units, which extent_of turns into 10 drawing units.
    text2d_layout_symbol_spec(spec->alignment, s, *m, &format,
                              spec->layout_width * kUnitsPerDrawingUnit / k, rect);
    double r[4];
    if (platform_text_measure(font, spec->text, format, rect, r) != 0) return -1;
    *out = extent_of(r, k);
    return 0;
}

// Returns 0 for null input; a text without newlines is measured whole, otherwise each non-empty
// line is measured alone with the rest of the spec and the widest counts. A line that fails to
// measure counts as 0 wide.
double text2d_widest_line(const char* text, const DrawTextSpec* spec) {
    if (text == nullptr || spec == nullptr) return 0.0;
    DrawTextSpec line = *spec;
    TextExtent e{};
    if (std::strchr(text, '\n') == nullptr) {
        line.text = text;
        text2d_measure(&line, &e);
        return e.right - e.left;
    }
    double widest = 0.0;
    // Each line is copied so that it is measured as its own terminated string.
    std::string piece;
    for (const char* p = text;;) {
        const char* end = std::strchr(p, '\n');
        piece.assign(p, end != nullptr ? static_cast<std::size_t>(end - p) : std::strlen(p));
        if (!piece.empty()) {
            line.text = piece.c_str();
            text2d_measure(&line, &e);
            widest = std::max(widest, e.right - e.left);
        }
        if (end == nullptr) break;
        p = end + 1;
    }
    return widest;
}

double text2d_sample_width(const char* face, double height, double width_factor) {
    return text2d_measure_string(kSample, face, height, width_factor, 0, 0);
}

double text2d_measure_string(const char* text, const char* face, double height, double width_factor,
                             int bold, int italic) {
    DrawTextSpec spec{};
    // Code 3 is in the near column; only right minus left is answered, so a failed measure gives
    // 0.
    spec.alignment = 3;
    spec.text = text != nullptr ? text : "";
    spec.pen = 1;
    spec.font = face;
    spec.height = height;
    spec.width_factor = width_factor;
    spec.bold = bold;
    spec.italic = italic;
    TextExtent e{};
    text2d_measure(&spec, &e);
    return e.right - e.left;
}

// ---- boxes of texts ------------------------------------------------------------------------

void text2d_text_box(double corners[4][2], double angle, int anchor, double width, const char* text,
                     const char* face, double height, double width_factor, int bold, int italic,
                     double scale, double x, double y) {
    TextExtent e{};
    // A non-empty text is measured as a box item at its stored width; a null or empty one is
    // measured as the sample at the same anchor, so it still has a height.
    if (text != nullptr && text[0] != '\0') {
        TextItemSpec item{};
        item.angle = angle;
        item.alignment = anchor;
        item.layout_width = width;
        item.text = text;
        item.pen = 1;
        item.font = face;
        item.height = height;
        item.width_factor = width_factor;
        item.bold = bold;
        item.italic = italic;
        text2d_measure_box(&item, &e);
    } else {
        DrawTextSpec sample{};
        sample.angle = angle;
        sample.alignment = anchor;
        sample.text = kSample;
        sample.pen = 1;
        sample.font = face;
        sample.height = height;
        sample.width_factor = width_factor;
        sample.bold = bold;
        sample.italic = italic;
        text2d_measure(&sample, &e);
    }
    // The box takes the stored width whatever the font gives; its height
    // follows the scale in every case (a text of no width is still as tall
    // as its font).
    const double w = e.right - e.left;
    // Example: measured left 0, right 3 with width 6 and scale 2 become 0 and 12; a width at or
    // below tolerance keeps the measured left and right.
    if (above_tolerance(w)) {
        e.left = e.left / w * width * scale;
        e.right = e.right / w * width * scale;
    }
    e.bottom *= scale;
    e.top *= scale;
    const double box[4][2] = {
        {e.left, e.bottom}, {e.right, e.bottom}, {e.right, e.top}, {e.left, e.top}};
    // Corners run bottom-left, bottom-right, top-right, top-left, each rotated by the angle about
    // the anchor and then moved to x, y.
    for (int i = 0; i < 4; ++i) {
        vec_rotate_2d_deg(&corners[i][0], &corners[i][1], box[i][0], box[i][1], angle);
        corners[i][0] += x;
        corners[i][1] += y;
    }
}

// Fills the corners of text i (1..text_count); -1 with all corners zero for a null Document, a bad
// index or no text array.
int text2d_corner_box(Document* doc, int i, double corners[4][2], int sheet, int viewport,
                      int third) {
    for (int c = 0; c < 4; ++c) corners[c][0] = corners[c][1] = 0.0;
    if (doc == nullptr || i < 1 || i > doc->text_count || doc->texts == nullptr) return -1;
    const TextObject& t = doc->texts[i];
    double x = 0.0, y = 0.0;
    text2d_anchor_position(doc, i, &x, &y);
    double f = unit_viewport_scale_factor(*doc, sheet, viewport, third);
    if (!std::isfinite(f) || !above_tolerance(std::fabs(f))) f = 1.0;  // a Document without a scale
    // relativeSize 1 divides the height by the scale (5 with f 2 gives 2.5); any nonzero
    // relativeSize divides the width, whose sign is dropped.
    const double height = t.relativeSize == 1 ? t.height / f : t.height;
    double width = std::fabs(t.width);
    if (t.relativeSize != 0) width /= f;
    // Room for a 32-character face name and its terminator.
    char face[33] = {};
    text2d_font_name(*doc, i, face);
    text2d_text_box(corners, text2d_angle(*doc, i), t.anchor, width, t.text, face, height,
                    text2d_width_factor(*doc, i), text2d_bold(*doc, i), t.italic != 0 ? 1 : 0, f, x,
                    y);
    return 0;
}
