// Project preview images in the project file. Prefix projfile_.
#pragma once

#include <cstdio>

struct Document;

// Writes the preview image sections; the sum of the write results (0 on success).
int projfile_write_thumbnails(Document* doc, FILE* stream);
