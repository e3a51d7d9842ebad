// Start and exit services of the 2D texts.
#include "drawing2d/text_services.h"

#include "foundation/call_journal.h"
#include "model/services_used.h"
#include "platform/text_paint.h"

void startup_text_bounding_box_calculation() {
    platform_text_surface_create();
}

void text2d_gdiplus_surface_free() {
    platform_text_surface_free();
}

// The hatching keeps no box buffer yet.
void hatch_free_box_buffer() {
    call_journal_note("hatch_free_box_buffer");
}
