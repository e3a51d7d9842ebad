// Display caches of the dimensions. No display data is computed yet, so
// there is nothing to mark.
#include "dimensions/dimension_display.h"

#include <cstdlib>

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
}
