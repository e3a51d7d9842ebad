// Per-part attribute sections. Not stored yet: the readers leave the columns
// absent (their defaults) and the writers write nothing.
#include "projectfile/part_attribute_sections.h"

#include "foundation/return_codes.h"

int projfile_read_part_attributes2(FILE*, Document*, int, int, ProjfileReader*) { return KV_OK; }

int projfile_read_part_attributes(FILE*, Document*, int, int, ProjfileReader*) { return KV_OK; }

int projfile_write_part_attributes(FILE*, int, int, PartInfoColumns*, AttributeColumns*, const int[38]) {
  return KV_OK;
}

int projfile_write_part_triangulation(FILE*, int, const PartTable*, TriangleCache*, PartNormalCache*) {
  return KV_OK;
}
