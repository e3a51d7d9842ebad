// Sections of the stored user coordinate systems (LOC_COO_*) and of the
// background images (BG_DATA_*). Only the project load reads them; the
// project writer writes them. Prefix projfile_.
#pragma once

#include <cstdio>

#include "model/document.h"

struct ProjfileReader;

// -1 when LOC_COO_INT1 cannot be written, else 0.
int projfile_write_local_coordinates(Document* doc, FILE* stream);
// Nothing when there are no images; else the sum of the write results.
int projfile_write_background_images(Document* doc, FILE* stream);

// Into a scratch Document: -1 when LOC_COO_INT1 cannot be read, else 0. A
// system count the sections cannot hold reads as no stored systems.
int projfile_read_local_coordinates(Document* doc, FILE* stream, ProjfileReader* reader);
// Into a scratch Document: 0; -1 when a section cannot be read or memory is
// short (also for an image count the sections cannot hold); -2 when the
// format version is not 1; else the sum of the read errors. The current
// image is loaded; one that cannot be loaded keeps no texture.
int projfile_read_background_images(Document* doc, FILE* stream, ProjfileReader* reader);
