// Part relation sections. Not stored yet: the reader finds no records and
// the writer writes nothing.
#include "projectfile/part_relation_sections.h"

#include "foundation/return_codes.h"

int projfile_read_foop_data(FILE*, Document* doc, ProjfileReader*) {
  doc->foop_count = 0;
  return KV_FAIL;
}

int projfile_write_foop_data(FILE*, int, const FoopRecord*) { return KV_OK; }
