// The pens of a plot sheet row as the GL plot output reads them. Sheets keep
// no pens of their own yet: every row and pen answers the print colour and
// width of the Document's pen 1.
#include "model/pens.h"
#include "ogl2/services_used.h"

int plot_sheet_pen_colour(const Document& doc, int /*row*/, int /*pen*/, double* r, double* g,
                          double* b) {
    doc_pen_colour(doc, 1, 2, r, g, b);
    return 0;
}

double plot_sheet_pen_width(const Document& doc, int /*row*/, int /*pen*/) {
    return doc_pen_width(doc, 1);
}
