// Viewports that show one object of the model (kind -24): when parts are
// deleted, the views that show them go with them.
#include <vector>

#include "model/attribute_columns.h"
#include "model/services_used.h"
#include "plot/plot_sheets.h"

void plot_remove_deleted_object_views(Document* doc, int first, int last) {
    if (!doc || !doc->plot_sheets || doc->plot_sheet_count < 1 || last < first) return;
    std::vector<unsigned> ids;
    for (int part = first; part <= last; ++part) {
        const int id = doc_part_id(*doc, part);
        if (id > 0) ids.push_back(static_cast<unsigned>(id));
    }
    if (ids.empty()) return;
    for (int row = 1; row <= doc->plot_sheet_count; ++row)
        // From the last: a deletion moves only the viewports already visited.
        for (int col = plot_viewport_count(*doc, row); col >= 1; --col) {
            if (plot_viewport_kind(*doc, row, col) != kPlotKindObjectView) continue;
            const unsigned shown = plot_viewport_object_number(*doc, row, col);
            for (unsigned id : ids)
                if (shown == id) {
                    plot_delete_viewport(doc, row, col);
                    break;
                }
        }
}
