// Plot sheets and viewports. See plot_sheets.h.
#include "plot/plot_sheets.h"

#include <cstdlib>
#include <cstring>

#include "model/services_used.h"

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
    void* grown = std::realloc(doc->plot_sheets, (static_cast<std::size_t>(n) + 2) * sizeof(PlotSheet));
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

int plot_viewport_part(const Document& /*doc*/, int /*sheet*/, int /*viewport*/) { return 0; }
