// Saving what a view shows as an image file ("Save view" of the 3D view's
// context menu). The image export comes with the plot output; until then
// the command saves nothing.
#include "platform/window_message.h"

struct Document;

void plot_save_view_image(Document*, WindowHandle) {}
