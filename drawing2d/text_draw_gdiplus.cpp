// Drawing of true-type texts on a painter the caller holds: the GL views'
// canvas or a plot device's surface (see text_measure.h). A text is laid
// out as text2d_measure lays it out, at its em size in pixels, under the
// text transform's placement, its rotation or axes and its stretch.
#include "drawing2d/text_measure.h"
#include "ogl2/services_used.h"

#include <algorithm>
#include <cmath>

#include "drawing2d/text_fonts.h"
#include "foundation/degree_math.h"

namespace {

bool above_tolerance(double v) {
    return v > geom_tolerance;
}

int style_of(int bold, int italic) {
    return (bold != 0 ? 1 : 0) | (italic != 0 ? 2 : 0);
}

double stretch_of(const FontMetrics& m, double width_factor) {
    if (!above_tolerance(width_factor) || !(m.averageWidth > 0.0)) return 1.0;
    return m.ascent * width_factor / m.averageWidth;
}

unsigned char channel(double value) {
    const double v = std::round(value * 255.0);
    return static_cast<unsigned char>(v < 0.0 ? 0.0 : v > 255.0 ? 255.0 : v);
}

void colour_of(const PenColourProvider& provider, int pen, unsigned char rgb[3]) {
    double c[3] = {0.0, 0.0, 0.0};
    if (provider.colour != nullptr) provider.colour(pen, &c[0], &c[1], &c[2], provider.user);
    for (int i = 0; i < 3; ++i) rgb[i] = channel(c[i]);
}

// Affine transforms as (m11, m12, m21, m22, dx, dy) acting on row vectors:
// the product applies a first, then b.
void then(const double a[6], const double b[6], double out[6]) {
    const double r[6] = {a[0] * b[0] + a[1] * b[2],        a[0] * b[1] + a[1] * b[3],
                         a[2] * b[0] + a[3] * b[2],        a[2] * b[1] + a[3] * b[3],
                         a[4] * b[0] + a[5] * b[2] + b[4], a[4] * b[1] + a[5] * b[3] + b[5]};
    std::copy(r, r + 6, out);
}

// Rotation by the angle (counter-clockwise as seen) and the move to the
// text's point, in the painter's pixels (y down).
void placement(const GlTextTransform& t, double x, double y, double angle, double out[6]) {
    const double c = math_cos_deg(angle);
    const double s = math_sin_deg(angle);
    out[0] = c;
    out[1] = -s;
    out[2] = s;
    out[3] = c;
    out[4] = (t.x_offset + x) * t.pixels_per_unit;
    out[5] = -((t.y_offset + y) * t.pixels_per_unit);
}

// The pixel box of a layout box (x, y, width, height) under the transform:
// floor of the smallest x, floor of the smallest -y, ceiling of the largest
// x, ceiling of the largest -y.
void pixel_box(const double m[6], const double r[4], int box[4]) {
    double lo_x = 0, hi_x = 0, lo_y = 0, hi_y = 0;
    for (int i = 0; i < 4; ++i) {
        const double px = r[0] + (i & 1 ? r[2] : 0.0);
        const double py = r[1] + (i & 2 ? r[3] : 0.0);
        const double x = px * m[0] + py * m[2] + m[4];
        const double y = -(px * m[1] + py * m[3] + m[5]);
        lo_x = i == 0 ? x : std::min(lo_x, x);
        hi_x = i == 0 ? x : std::max(hi_x, x);
        lo_y = i == 0 ? y : std::min(lo_y, y);
        hi_y = i == 0 ? y : std::max(hi_y, y);
    }
    box[0] = static_cast<int>(std::floor(lo_x));
    box[1] = static_cast<int>(std::floor(lo_y));
    box[2] = static_cast<int>(std::ceil(hi_x));
    box[3] = static_cast<int>(std::ceil(hi_y));
}

}  // namespace

int text2d_draw_gdiplus(QPainter* graphics, const GlTextTransform* transform, double x, double y,
                        const DrawTextSpec* spec, PenColourProvider colour, int box[4]) {
    if (spec == nullptr || spec->pen == 0) return 0;
    if (graphics == nullptr || transform == nullptr || spec->text == nullptr) return -1;
    const FontMetrics* m = text2d_font_lookup(spec->font, spec->bold, spec->italic);
    if (m == nullptr || !(m->ascent > 0.0)) return -1;
    const double ts = transform->text_scale;
    const double em =
        (above_tolerance(spec->font_size) ? spec->font_size : spec->height / m->ascent) * ts;
    unsigned char rgb[3];
    colour_of(colour, spec->pen, rgb);

    double place[6];
    placement(*transform, x, y, spec->angle, place);
    if (spec->matrix != 0) {
        place[0] = spec->x_axis_u;
        place[1] = -spec->x_axis_v;
        place[2] = spec->y_axis_u;
        place[3] = -spec->y_axis_v;
    }
    const double stretch[6] = {stretch_of(*m, spec->width_factor),
                               0.0,
                               0.0,
                               1.0,
                               spec->offset_x * ts,
                               -(spec->offset_y * ts)};
    double combined[6];
    then(stretch, place, combined);

    PlatformTextFormat format = platform_text_format_typographic();
    double origin[2] = {0.0, 0.0};
    text2d_layout_draw_spec(spec->alignment, em, *m, &format, origin);
    const double layout[4] = {origin[0], origin[1], 0.0, 0.0};
    const PlatformFont font = text2d_make_font(spec->font, em, style_of(spec->bold, spec->italic));
    const int rc = platform_text_draw(graphics, combined, font, spec->text, format, layout, rgb);
    if (box != nullptr) {
        double r[4];
        if (platform_text_measure(font, spec->text, format, layout, r) == 0)
            pixel_box(combined, r, box);
    }
    return rc;
}

int text2d_draw_spec(QPainter* graphics, const GlTextTransform* transform, double x, double y,
                     const TextItemSpec* spec, PenColourProvider colour) {
    if (spec == nullptr || spec->pen == 0) return 0;
    if (graphics == nullptr || transform == nullptr || spec->text == nullptr) return -1;
    const FontMetrics* m = text2d_font_lookup(spec->font, spec->bold, spec->italic);
    if (m == nullptr || !(m->ascent > 0.0)) return -1;
    const double ts = transform->text_scale;
    const double em = spec->height / m->ascent * ts;
    unsigned char rgb[3];
    colour_of(colour, spec->pen, rgb);

    double combined[6];
    placement(*transform, x, y, spec->angle, combined);
    const double k = stretch_of(*m, spec->width_factor);
    if (above_tolerance(spec->width_factor)) {
        const double stretch[6] = {k, 0.0, 0.0, 1.0, 0.0, 0.0};
        then(stretch, combined, combined);
    }
    PlatformTextFormat format = platform_text_format_typographic();
    double rect[4];
    text2d_layout_symbol_spec(spec->alignment, em, *m, &format, spec->layout_width * ts / k, rect);
    const PlatformFont font = text2d_make_font(spec->font, em, style_of(spec->bold, spec->italic));
    return platform_text_draw(graphics, combined, font, spec->text, format, rect, rgb);
}
