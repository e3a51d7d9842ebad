// Edge attribute and face coating sections. Not stored yet: the reader
// reports the sections as missing and the writers write nothing.
#include "projectfile/edge_attribute_sections.h"

#include "foundation/return_codes.h"

int projfile_read_edge_attribute_ids(FILE*, int, EdgeAttributes*, int*, int*, int*, FblRecord**, ProjfileReader*) {
  return KV_FAIL;
}

int projfile_write_edge_attributes(FILE*, int, const EdgeAttributes*) { return KV_OK; }

int projfile_write_face_coatings(Document*, FILE*) { return KV_OK; }
