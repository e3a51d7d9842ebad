// Scales, background images, import variables and part pairs of the
// Document. Prefix doc_.
#pragma once

#include "model/document.h"

// Frees the image array; count, switches and mode 0, current image -1,
// scale 1.0.
void doc_images_free(Document* doc);
// Count 0, storage freed; with the flag a message says so.
void doc_variables_free(int show_message);
