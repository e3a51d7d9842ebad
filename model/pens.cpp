// Pens and the current pen and line type.
#include "model/pens.h"

#include "foundation/colour.h"
#include "foundation/degree_math.h"
#include "model/services_used.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace {

// Drawing pens are numbered 1..kPens; the widths, the print colours and kCycle cover that many
// pens, while the screen table runs on to entry 39.
constexpr int kPens = 20;
constexpr double k13_15 = 13.0 / 15.0;

// Default screen colours for entries 0..39; doc_monitor_pen_colours_defaults copies the whole
// table.
constexpr double kScreen[40][3] = {
    {0.25, 0.25, 0.25}, {0.0, 1.0, 1.0},   {1.0, 0.0, 0.0},   {0.0, 1.0, 0.25}, {1.0, 1.0, 0.0},
    {1.0, 0.0, 1.0},    {0.0, 0.5, 1.0},   {0.9, 0.9, 0.9},   {1.0, 0.5, 0.0},  {1.0, 0.75, 0.0},
    {1.0, 0.9, 0.25},   {1.0, 0.25, 0.25}, {0.75, 0.25, 0.0}, {0.75, 0.0, 0.0}, {0.0, 0.5, 0.0},
    {0.25, 0.75, 0.0},  {0.5, 1.0, 0.25},  {0.25, 0.5, 0.5},  {0.0, 0.5, 0.75}, {0.0, 0.25, 1.0},
    {1.0, 0.7, 0.0},    {0.9, 0.9, 0.9},   {0.0, 0.5, 1.0},   {1.0, 0.0, 0.0},  {0.0, 1.0, 0.25},
    {1.0, k13_15, 0.0}, {0.9, 0.9, 0.9},   {1.0, 0.5, 0.0},   {0.4, 0.4, 0.4},  {0.65, 0.65, 0.65},
    {1.0, k13_15, 0.0}, {1.0, 0.9, 0.0},   {0.75, 0.0, 0.0},  {0.0, 0.5, 1.0},  {0.0, 0.0, 0.0},
    {0.0, 1.0, 1.0},    {0.0, 0.0, 0.0},   {1.0, 0.0, 0.0},   {0.0, 1.0, 0.25}, {0.0, 0.5, 1.0},
};

struct PlotPen {
    double rgb[3];
    double width;
};
// Row i holds the default print colour and width of pen i + 1, and doc_plot_pens_defaults writes
// it to index i.
constexpr PlotPen kPlot[kPens] = {
    {{0, 0, 0}, 0.35},       {{0, 0, 0}, 0.5},         {{0, 0, 0}, 0.25},
    {{0, 0, 0}, 0.18},       {{0, 0, 0}, 0.1},         {{0, 0, 0}, 0.7},
    {{0, 0, 0}, 1.0},        {{0, 0, 0}, 0.7},         {{0, 0, 0}, 0.35},
    {{0, 0, 0}, 0.2},        {{1.0, 0.25, 0.25}, 0.3}, {{0.75, 0.25, 0.0}, 0.4},
    {{0.75, 0.0, 0.0}, 0.5}, {{0.0, 0.5, 0.0}, 0.6},   {{0.25, 0.75, 0.0}, 0.7},
    {{0.5, 0.75, 0.0}, 0.8}, {{0.25, 0.5, 0.5}, 0.9},  {{0.0, 0.5, 0.75}, 0.35},
    {{0, 0, 0}, 0.35},       {{0, 0, 0}, 0.35},
};

// Indexed by (n - 1) mod 20, so n = 1 and n = 21 both give pen 5.
constexpr int kCycle[kPens] = {5,  3,  10, 6,  1,  2,  4,  7,  8,  9,
                               11, 12, 13, 14, 15, 16, 17, 18, 19, 20};

// These module-wide values are shared by every Document; the setters take a Document but ignore
// it.
int g_pending_pen = 1;
int g_pending_linetype = 1;

// Pens 21..39 exist only in the screen table, so they read it whatever the kind.
bool screen_kind(int pen, int kind) {
    return kind == 1 || kind == 4 || pen > kPens;
}
int drawing_pen(int pen) {
    return pen >= 1 && pen <= kPens ? pen : 1;
}

}  // namespace

// A stored 0 or negative pen reads as 1; no upper bound applies, so pens 21..39 pass through.
int doc_current_pen(const Document& doc) {
    return std::max(doc.current_pen, 1);
}

int doc_current_linetype(const Document& doc) {
    return std::clamp(doc.current_linetype, 1, 20);
}

void doc_set_current_pen(Document* doc, int pen) {
    if (pen > 0) doc->current_pen = pen;
}

void doc_set_current_linetype(Document* doc, int linetype) {
    if (linetype >= 1 && linetype <= 20) doc->current_linetype = linetype;
}

void doc_set_pending_pen(Document* /*doc*/, int pen) {
    if (pen >= 1) g_pending_pen = pen;
}

void doc_set_pending_linetype(Document* /*doc*/, int linetype) {
    if (linetype >= 1) g_pending_linetype = linetype;
}

int doc_pending_pen() {
    return g_pending_pen;
}
int doc_pending_linetype() {
    return g_pending_linetype;
}

// Slots 1..15 are searched in order; the first slot whose default equals the number answers that
// slot's current pen from display_pen.
int doc_overlay_pen(const Document& doc, int number) {
    for (int slot = 1; slot <= 15; ++slot)
        if (kOverlayPenDefaults[slot] == number) return doc.display_pen[slot];
    return number;
}

int doc_pen_count() {
    return kPens;
}

int doc_pen_colour(const Document& doc, int pen, int kind, double* r, double* g, double* b) {
    // An out-of-range pen becomes 1 before the kind is looked at, so with kind 4 it answers -1.
    if (pen < 0 || pen > 39) pen = 1;  // the screen table has 40 entries
    const double* c = screen_kind(pen, kind) ? doc.pens.screen[pen] : doc.pens.print[pen];
    *r = c[0];
    *g = c[1];
    *b = c[2];
    if (kind != 4) return 0;
    if (pen == 1) return -1;
    if (c[0] < geom_tolerance && c[1] < geom_tolerance && c[2] < geom_tolerance) return -1;
    double h, s, l;
    color_rgb_to_hsl(&h, &s, &l, c[0], c[1], c[2]);
    // Saturation drops by a fifth; lightness 0.9 becomes 0.72, and 0.2 becomes 1 - 0.8 x 0.8 =
    // 0.36.
    s *= 0.8;
    l = l > 0.5 ? l * 0.8 : 1.0 - (1.0 - l) * 0.8;
    color_hsl_to_rgb(r, g, b, h, s, l);
    return 0;
}

// Print colours go to print_edited only, so drawing keeps the old ones until doc_pen_colours_copy;
// an out-of-range pen writes nothing.
void doc_set_pen_colour(Document* doc, int pen, int kind, double r, double g, double b) {
    double* c = nullptr;
    if (screen_kind(pen, kind)) {
        if (pen >= 0 && pen <= 39) c = doc->pens.screen[pen];
    } else if (pen >= 1 && pen <= kPens) {
        c = doc->pens.print_edited[pen];
    }
    if (!c) return;
    c[0] = r;
    c[1] = g;
    c[2] = b;
}

void doc_pen_colours_copy(Document* doc) {
    // Copies pens 1..20 in one block, so both arrays must hold their rows of three doubles back to
    // back from pen 1.
    std::memcpy(doc->pens.print[1], doc->pens.print_edited[1], sizeof(double) * 3 * kPens);
}

double doc_pen_width(const Document& doc, int pen) {
    return doc.pens.widths[drawing_pen(pen)];
}

void doc_set_pen_width(Document* doc, int pen, double width) {
    if (pen >= 1 && pen <= kPens) doc->pens.widths[pen] = width;
}

int doc_pen_pixel_width(const Document& doc, int pen, int reference_pixels) {
    double base = doc.pens.widths[1];
    if (base < geom_tolerance) base = 0.35;
    // Worked: pen 1 is 0.35, the pen is 0.7 and the reference is 2, so 0.7 / 0.35 x 2 + 0.5 = 4.5,
    // truncated to 4. The negated test also sends NaN to 1.
    const double v = std::trunc(doc_pen_width(doc, pen) / base * reference_pixels + 0.5);
    if (!(v >= 2)) return 1;
    return v > 1e6 ? 1000000 : static_cast<int>(v);
}

int doc_pen_screen_width(const Document& doc, int pen) {
    const int setting = doc.settings.globale_zeichendicken_objektkante;
    if (setting > 0) return doc_pen_pixel_width(doc, pen, setting);
    // A negative setting is a fixed width for every pen, its magnitude and at least 1; INT32_MIN
    // has no positive counterpart, so it answers INT32_MAX; a setting of 0 gives 1.
    return setting == INT32_MIN ? INT32_MAX : std::max(1, -setting);
}

int doc_pen_cycle(int n) {
    // Every n below 1 gives 5: a negative remainder picks 5 directly, and a zero remainder (n =
    // -19) is kCycle[0], which is also 5.
    const int r = (n - 1) % kPens;
    return r < 0 ? 5 : kCycle[r];
}

void doc_background_mean_colour(const Document& doc, double* r, double* g, double* b) {
    // The settings hold four RGB triples back to back, twelve doubles in all.
    const double* c = doc.settings.background;
    *r = (c[0] + c[3] + c[6] + c[9]) / 4;
    *g = (c[1] + c[4] + c[7] + c[10]) / 4;
    *b = (c[2] + c[5] + c[8] + c[11]) / 4;
}

void doc_monitor_pen_colours_defaults(double colours[40][3]) {
    std::memcpy(colours, kScreen, sizeof kScreen);
}

void doc_plot_pens_defaults(double* widths, double (*colours)[3]) {
    for (int i = 0; i < kPens; ++i) {
        if (widths) widths[i] = kPlot[i].width;
        if (colours) std::memcpy(colours[i], kPlot[i].rgb, sizeof kPlot[i].rgb);
    }
}

void doc_background_colours_defaults(double colours[12]) {
    for (int i = 0; i < 12; ++i) colours[i] = 0.25;
}

int doc_pen_dialog(Document* doc, int mode) {
    int chosen = mode;
    // A dialog result of 2 counts as cancel, with no redraw and -1 answered. chosen starts as
    // mode, so mode is answered if the dialog leaves it unchanged.
    if (dlg_pen_dialog_run(doc, 0, mode, &chosen) == 2) return -1;
    view_redraw_all(doc);
    return chosen;
}
