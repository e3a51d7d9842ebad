// Plot sheets in the layout of older project files. Their conversion is not
// built yet: such a file opens without its sheets.
#include "plot/album_sections.h"

int plot_import_legacy_sheets(FILE* /*stream*/, int /*sheet_count*/, PlotSheet* /*sheets*/,
                              ProjfileReader* /*reader*/) {
    return -1;
}
