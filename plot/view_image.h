// The image export of the 3D view ("Save view"), and the question for an
// image file that the ray-trace window shares. Prefix plot_.
#pragma once

#include "platform/window_message.h"

struct Document;

// Asks for the file (the image types), the size and look of the picture,
// renders the view `view` (null: the active 3D view) and writes the file.
// A failed write says so in a message box. Result 0.
int plot_save_view_image(Document* doc, WindowHandle view);
// The save dialog for an image file proposing `initial_name`: 0 with the
// path (260 bytes) and its name (256 bytes), -2 when cancelled.
int plot_ask_image_file(const char* initial_name, char* path, char* title);
// Whether a file name ends in ".png" exactly as written.
bool plot_is_png_name(const char* path);
