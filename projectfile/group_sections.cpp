// Object group sections. Not stored yet: the reader finds no groups and the
// writer writes nothing.
#include "projectfile/group_sections.h"

#include "foundation/return_codes.h"

int projfile_read_groups(FILE*, Document*, int* new_format, ProjfileReader*) {
  if (new_format) *new_format = 0;
  return KV_FAIL;
}

int projfile_write_groups(FILE*, Document*) { return KV_OK; }
