// Sections of the stored user coordinate systems and of the background
// images. Prefix projfile_.
#pragma once

#include <cstdio>

#include "model/document.h"

// -1 when LOC_COO_INT1 cannot be written, else 0.
int projfile_write_local_coordinates(Document* doc, FILE* stream);
// Nothing when there are no images; else the sum of the write results.
int projfile_write_background_images(Document* doc, FILE* stream);
