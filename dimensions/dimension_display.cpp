// Display caches of the dimensions. No display data is computed yet, so
// there is nothing to mark, to hand out or to build; clearing all caches is
// noted in the call journal, so that callers can be checked for it.
#include "dimensions/dimension_display.h"

#include <cstdlib>

#include "foundation/call_journal.h"
#include "model/services_used.h"

DimensionDisplay* dim_display_alloc() {
    return static_cast<DimensionDisplay*>(std::calloc(1, sizeof(DimensionDisplay)));
}

void dim_display_free(DimensionDisplay* display) {
    std::free(display);
}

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
    call_journal_note("dim_reset_display_all");
}

DimensionDisplay* dim_display_cache(Document*, int, int) {
    return nullptr;
}

int dim_build_display(Document*, const DimensionKey&, const ViewCamera*, double, double) {
    return 0;
}
