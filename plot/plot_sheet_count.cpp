// Number of plot sheets of the Document.
#include "model/document.h"
#include "projectfile/services_used.h"

int plot_sheet_count(Document* doc, int n) {
    if (!doc) return 0;
    if (n != -1) doc->plot_sheet_count = n;
    return doc->plot_sheet_count;
}
