// Start and exit services of the 2D texts.
#include "drawing2d/text_services.h"

#include "model/services_used.h"
#include "platform/text_paint.h"

void startup_text_bounding_box_calculation() {
    platform_text_surface_create();
}

void text2d_gdiplus_surface_free() {
    platform_text_surface_free();
}
