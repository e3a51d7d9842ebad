// Number of associative sections of the Document.
#include "model/document.h"
#include "projectfile/services_used.h"

int section_count(Document* doc, int n) {
    if (!doc) return 0;
    if (n != -1) doc->section_count = n;
    return doc->section_count;
}
