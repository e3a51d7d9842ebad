// Display caches of the dimensions that depend on model parts. No display
// data is kept yet, so there is nothing to mark.
#include "model/services_used.h"

void dim_invalidate_part_display(Document* doc, int part) {
    (void)doc;
    (void)part;
}

void dim_invalidate_section_display(Document* doc, int section) {
    (void)doc;
    (void)section;
}

void dim_invalidate_display_all(Document* doc) {
    (void)doc;
}

void dim_reset_display_all(Document* doc) {
    (void)doc;
}
