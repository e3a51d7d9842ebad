// The true-type text drawing and measuring that the GL views and the plot
// album use, kept to what they ask so far: a text painted at a point of the
// canvas with its pen's colour, its pixel box, its extent, the width of the
// sample string, and the font cache.
#include "drawing2d/text_services.h"
#include "ogl2/services_used.h"

#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <tuple>

#include "platform/text_paint.h"

struct FontMetrics {
    double cellAscent;
    double ascent;
    double descent;
    double averageWidth;
    double lineSpacing;
};

namespace {

using FontKey = std::tuple<std::string, int, int>;
std::map<FontKey, std::unique_ptr<FontMetrics>>& font_cache() {
    static std::map<FontKey, std::unique_ptr<FontMetrics>> cache;
    return cache;
}

unsigned char channel(double value) {
    const double v = std::lround(value * 255.0);
    return static_cast<unsigned char>(v < 0 ? 0 : v > 255 ? 255 : v);
}

}  // namespace

int text2d_draw_gdiplus(QPainter* graphics, const TextPlacement* placement, double x, double y,
                        const DrawTextSpec* item, PenColourSource colour, int box[4]) {
    if (item == nullptr || item->pen == 0) return 0;
    double rgb[3] = {0.0, 0.0, 0.0};
    if (colour != nullptr) colour(item->pen, &rgb[0], &rgb[1], &rgb[2]);
    TextPaint spec{};
    spec.text = item->text;
    spec.face = item->font;
    spec.height_px = item->height * placement->pixels_per_unit;
    spec.bold = item->bold;
    spec.angle_deg = item->angle;
    spec.anchor = item->alignment;
    spec.x_px = (x + placement->minus_x0) * placement->pixels_per_unit;
    spec.y_px = -(y + placement->minus_y0) * placement->pixels_per_unit;
    for (int i = 0; i < 3; ++i) spec.rgb[i] = channel(rgb[i]);
    return platform_text_paint(graphics, spec, box) == 0 ? 0 : 1;
}

void text2d_measure(const DrawTextSpec* item, double box[4]) {
    double extent[4] = {0, 0, 0, 0};  // left, right, bottom, top
    if (item != nullptr)
        platform_text_extent(item->text, item->font, item->bold, item->alignment, extent);
    const double h = item != nullptr ? item->height : 0.0;
    box[0] = extent[0] * h;
    box[1] = extent[1] * h;
    box[2] = extent[3] * h;
    box[3] = extent[2] * h;
}

double text2d_sample_width(const char* face, double height, double /*width_factor*/) {
    DrawTextSpec spec{};
    spec.alignment = 3;
    spec.text = "MMMMMM";
    spec.pen = 1;
    spec.font = face;
    spec.height = height;
    double box[4];
    text2d_measure(&spec, box);
    return box[1] - box[0];
}

double text2d_measure_string(const char* text, const char* face, double height,
                             double /*width_ratio*/, int bold, int /*italic*/) {
    DrawTextSpec spec{};
    spec.alignment = 3;
    spec.text = text != nullptr ? text : "";
    spec.pen = 1;
    spec.font = face;
    spec.height = height;
    spec.bold = bold;
    double box[4];
    text2d_measure(&spec, box);
    return box[1] - box[0];
}

const FontMetrics* text2d_font_lookup(const char* face, int bold, int italic) {
    FontKey key{face ? face : "", bold != 0, italic != 0};
    auto& cache = font_cache();
    auto it = cache.find(key);
    if (it != cache.end()) return it->second.get();
    auto metrics = std::make_unique<FontMetrics>();
    double m[5];
    platform_text_font_metrics(face, bold, italic, m);
    *metrics = FontMetrics{m[0], m[1], m[2], m[3], m[4]};
    return cache.emplace(std::move(key), std::move(metrics)).first->second.get();
}

void text2d_font_cache_clear() {
    font_cache().clear();
}
