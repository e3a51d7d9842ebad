// Display caches of the dimensions: their memory, finding the cache of a
// key and clearing it. No display data is built yet, so there is nothing
// to mark or to build; clearing all caches is noted in the call journal,
// so that callers can be checked for it.
#include "dimensions/dimension_display.h"

#include <cstdlib>
#include <cstring>

#include "dimensions/services_used.h"
#include "foundation/call_journal.h"
#include "model/document.h"
#include "model/services_used.h"
#include "ogl2/plane_frame.h"

DimensionDisplayCache* dim_display_alloc_array(int count) {
    if (count < 1) return nullptr;
    auto* p = static_cast<DimensionDisplayCache*>(
        std::calloc(static_cast<size_t>(count), sizeof(DimensionDisplayCache)));
    for (int i = 0; p && i < count; ++i) ogl2_plane_frame_reset(&p[i].frame);
    return p;
}

DimensionDisplayCache* dim_display_alloc() {
    return dim_display_alloc_array(1);
}

void dim_display_free(DimensionDisplayCache* display) {
    std::free(display);
}

void dim_display_clear(DimensionDisplayCache* display) {
    if (!display) return;
    std::memset(static_cast<void*>(display), 0, sizeof *display);
    ogl2_plane_frame_reset(&display->frame);
}

DimensionDisplayCache* dim_display_cache(Document* doc, int sheet, int index) {
    if (!doc) return nullptr;
    if (sheet != 0) return plot_viewport_dimension_cache(doc, sheet, index);
    const DimensionTable& t = doc->dims;
    if (!t.display || index < 1 || index > t.count) return nullptr;
    return &t.display[index];
}

void dim_reset_display(Document* doc, int index, int sheet) {
    dim_display_clear(dim_display_cache(doc, sheet, index));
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

int dim_build_display(Document*, const DimensionKey&, const ViewCamera*, double, double) {
    return 0;
}
