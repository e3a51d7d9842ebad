// Plot sheets in the project file. The sheets' own sections are not stored
// yet: only their number travels, through INFO4, and a read project gets as
// many empty sheets.
#include "model/document.h"
#include "plot/plot_sheets.h"
#include "projectfile/project_reader.h"
#include "projectfile/services_used.h"

int plot_write_album(Document* /*doc*/, FILE* /*stream*/) {
    return 0;
}

int plot_read_album(FILE* stream, Document* doc, ProjfileReader* reader) {
    const int n = projfile_read_info4_sheets(stream, reader);
    if (n < 1) return -1;
    for (int i = 0; i < n; ++i)
        if (plot_create_sheet(doc, "", 0) < 0) return -1;
    return 0;
}
