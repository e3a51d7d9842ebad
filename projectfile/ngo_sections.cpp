// Non-geometric object sections. Not stored yet: the reader finds none and
// the writer writes nothing.
#include "projectfile/ngo_sections.h"

#include "foundation/return_codes.h"

int projfile_read_ngo(FILE*, Document*, ProjfileReader*) { return KV_FAIL; }

int projfile_write_ngo(FILE*, Document*) { return KV_OK; }
