// Plot sheets and viewports. See plot_sheets.h.
#include "plot/plot_sheets.h"

#include <cstdlib>
#include <cstring>

#include "foundation/degree_math.h"
#include "model/services_used.h"
#include "projectfile/services_used.h"

namespace {

const PlotViewport* find(const Document& doc, int sheet, int viewport) {
    if (!doc.plot_sheets || sheet < 1 || sheet > doc.plot_sheet_count) return nullptr;
    const PlotSheet& s = doc.plot_sheets[sheet];
    if (viewport < 1 || viewport > s.viewport_count) return nullptr;
    return &s.viewports[viewport];
}

// Every layer hidden: what a viewport without its own string shows.
const char* all_hidden() {
    static char hidden[258];
    if (hidden[1] != '0') std::memset(hidden, '0', sizeof hidden - 1);
    return hidden;
}

}  // namespace

int plot_create_sheet(Document* doc, const char* /*name*/, int /*first_sheet*/) {
    const int n = doc->plot_sheets ? doc->plot_sheet_count : 0;
    void* grown =
        std::realloc(doc->plot_sheets, (static_cast<std::size_t>(n) + 2) * sizeof(PlotSheet));
    if (!grown) return -1;
    doc->plot_sheets = static_cast<PlotSheet*>(grown);
    if (n == 0) doc->plot_sheets[0] = PlotSheet{};
    doc->plot_sheets[n + 1] = PlotSheet{};
    doc->plot_sheet_count = n + 1;
    return 1;
}

int plot_append_viewport(Document* doc, int sheet) {
    if (!doc->plot_sheets || sheet < 1 || sheet > doc->plot_sheet_count) return -1;
    PlotSheet& s = doc->plot_sheets[sheet];
    if (s.viewport_count >= kPlotSheetViewports) return -1;
    s.viewports[++s.viewport_count] = PlotViewport{};
    return s.viewport_count;
}

PlotViewport* plot_viewport(Document* doc, int sheet, int viewport) {
    return const_cast<PlotViewport*>(find(*doc, sheet, viewport));
}

const char* plot_viewport_layer_string(const Document& doc, int sheet, int viewport) {
    const PlotViewport* v = find(doc, sheet, viewport);
    return v && v->has_layer_string ? v->layer_string : all_hidden();
}

int plot_viewport_part(const Document& /*doc*/, int /*sheet*/, int /*viewport*/) {
    return 0;
}

void plot_append_sheets(Document* doc, int count, const Document& source) {
    if (count < 1 || !source.plot_sheets) return;
    const int n = doc->plot_sheets ? doc->plot_sheet_count : 0;
    void* grown = std::realloc(doc->plot_sheets,
                               (static_cast<std::size_t>(n) + count + 2) * sizeof(PlotSheet));
    if (!grown) return;
    doc->plot_sheets = static_cast<PlotSheet*>(grown);
    if (n == 0) doc->plot_sheets[0] = PlotSheet{};
    std::memcpy(&doc->plot_sheets[n + 1], &source.plot_sheets[1],
                static_cast<std::size_t>(count) * sizeof(PlotSheet));
    doc->plot_sheet_count = n + count;
}

// Viewports carry no ids yet.
int plot_largest_viewport_id(const Document& doc) {
    return doc.plot_viewport_id_max;
}

void plot_set_max_viewport_id(Document* doc, int id) {
    doc->plot_viewport_id_max = id;
}

void plot_recount_sheet_ids(Document* /*doc*/) {}

int plot_point_set_plane(int n, const double* coords) {
    if (n < 1 || !coords) return 0;
    double lo[3], hi[3];
    for (int k = 0; k < 3; ++k) lo[k] = hi[k] = coords[3 + k + 1];
    for (int i = 2; i <= n; ++i)
        for (int k = 0; k < 3; ++k) {
            const double v = coords[3 * i + k + 1];
            if (v < lo[k]) lo[k] = v;
            if (v > hi[k]) hi[k] = v;
        }
    if (hi[2] - lo[2] <= geom_tolerance) return 1;
    if (hi[1] - lo[1] <= geom_tolerance) return 2;
    if (hi[0] - lo[0] <= geom_tolerance) return 3;
    return 5;
}

void ui2_switch_main_view(Document* doc, int mode, int flag);

void plot_open_sheet_view(Document* doc, int /*show*/, int flag) {
    ui2_switch_main_view(doc, 2, flag);
}
