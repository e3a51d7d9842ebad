// Pens of the Document and its current pen and line type.
// Callers: the geometry tables, layers, renderer. Prefix doc_.
#pragma once

#include "model/document.h"

// The stored current pen, at least 1.
int doc_current_pen(const Document& doc);
// The stored current line type clamped to 1..20.
int doc_current_linetype(const Document& doc);
// Stores values above 0, ignores others.
void doc_set_current_pen(Document* doc, int pen);
// Stores values 1 to 20, ignores others.
void doc_set_current_linetype(Document* doc, int linetype);
