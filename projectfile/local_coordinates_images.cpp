// Stored user coordinate systems and background images. Not stored yet: the
// writers write nothing.
#include "projectfile/local_coordinates_images.h"

#include "foundation/return_codes.h"

int projfile_write_local_coordinates(Document*, FILE*) { return KV_OK; }

int projfile_write_background_images(Document*, FILE*) { return KV_OK; }
