// Pens and the current pen and line type.
#include "model/pens.h"

#include <algorithm>

int doc_current_pen(const Document& doc) { return std::max(doc.current_pen, 1); }

int doc_current_linetype(const Document& doc) { return std::clamp(doc.current_linetype, 1, 20); }

void doc_set_current_pen(Document* doc, int pen) {
    if (pen > 0) doc->current_pen = pen;
}

void doc_set_current_linetype(Document* doc, int linetype) {
    if (linetype >= 1 && linetype <= 20) doc->current_linetype = linetype;
}
