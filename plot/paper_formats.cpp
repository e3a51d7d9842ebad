// The paper formats the plot view names under a sheet, and the caption
// itself (see plot_gl_device.h).
#include "foundation/degree_math.h"
#include "foundation/number_text.h"
#include "foundation/ui_texts.h"
#include "model/document.h"
#include "model/drawing_units.h"
#include "model/pens.h"
#include "ogl2/gl_text.h"
#include "plot/plot_gl_device.h"
#include "plot/plot_sheets.h"
#include "views/view_commands.h"

#include <cmath>

namespace {

struct PaperFormat {
    int name_id;
    double width, height;  // plot units, portrait
};

// Row 0 is the custom size. Letter and ANSI A, Tabloid and ANSI B share a
// size: the first row of a size names it.
constexpr PaperFormat kFormats[24] = {
    {14320, 0, 0},          // < Custom Size >
    {14300, 8400, 11880},   // ISO A4
    {14298, 11880, 16800},  // ISO A3
    {14296, 16800, 23760},  // ISO A2
    {14294, 23760, 33640},  // ISO A1
    {14292, 33640, 47560},  // ISO A0
    {14302, 10000, 14120},  // ISO B4
    {14303, 14120, 20000},  // ISO B3
    {14304, 20000, 28280},  // ISO B2
    {14305, 28280, 40000},  // ISO B1
    {14306, 40000, 56560},  // ISO B0
    {14307, 8636, 11176},   // Letter
    {14308, 8636, 14224},   // Legal
    {14309, 11176, 17272},  // Tabloid
    {14310, 8636, 11176},   // ANSI A
    {14311, 11176, 17272},  // ANSI B
    {14312, 17272, 22352},  // ANSI C
    {14313, 22352, 34544},  // ANSI D
    {14314, 9144, 12192},   // ARCH A
    {14315, 12192, 18288},  // ARCH B
    {14316, 18288, 24384},  // ARCH C
    {14317, 24384, 36576},  // ARCH D
    {14318, 36576, 48768},  // ARCH E
    {14319, 30480, 42672},  // ARCH E1
};

// The caption's height: 12 points on the screen.
constexpr double kCaptionMm = 4.2333333333333325;
constexpr int kCaptionPen = 25;
constexpr int kCaptionAlign = 6;  // centred, its top at the anchor

bool same(double a, double b) {
    return std::fabs(a - b) <= geom_tolerance;
}

}  // namespace

int plot_gl_paper_format(double w, double h) {
    for (int row = 1; row < 24; ++row) {
        const PaperFormat& f = kFormats[row];
        if ((same(w, f.width) && same(h, f.height)) || (same(w, f.height) && same(h, f.width)))
            return row;
    }
    return 0;
}

int plot_gl_paper_format_name_id(int row) {
    return row >= 0 && row < 24 ? kFormats[row].name_id : 0;
}

std::string plot_gl_paper_caption_text(Document* doc, int row, double w, double h) {
    std::string text = plot_sheet_name_ptr(*doc, row);
    text += " (";
    if (const int format = plot_gl_paper_format(w, h); format != 0) {
        text += string_load_resource(kFormats[format].name_id, nullptr, 0);
    } else {
        const int decimals = unit_kind(*doc);
        text += format_length(*doc, unit_from_mm(*doc, w * 0.025), decimals, 0, 0);
        text += " x ";
        text += format_length(*doc, unit_from_mm(*doc, h * 0.025), decimals, 0, 0);
        text += unit_inch_mode(doc, -1) ? " inch" : " mm";
    }
    text += ")";
    return text;
}

void plot_gl_paper_caption(Document* doc, int row, double w, double h, const ViewTransform* camera,
                           const GlTextParams* params) {
    const std::string text = plot_gl_paper_caption_text(doc, row, w, h);
    // Millimetres on the screen in sheet units at this zoom.
    const double height = params->pixels_per_unit > 0.0
                              ? kCaptionMm * params->dots_per_mm / params->pixels_per_unit
                              : kCaptionMm;
    ogl2_draw_text(*doc, params, w * 0.5, -view_range_fraction(camera->y0, camera->y1),
                   text.c_str(), height, doc_overlay_pen(*doc, kCaptionPen), kCaptionAlign, 0, 0.0,
                   nullptr);
}
