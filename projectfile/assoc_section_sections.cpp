// Associative section and symbol object sections. Not stored yet: the
// readers find nothing and the writers write nothing.
#include "projectfile/assoc_section_sections.h"

#include "foundation/return_codes.h"
#include "projectfile/services_used.h"

int projfile_read_sections_assoc(FILE*, Document*, ProjfileReader*) { return KV_FAIL; }

int projfile_write_sections_assoc(Document*, FILE*, int64_t) { return KV_OK; }

int projfile_read_symbols(FILE*, Document* doc, ProjfileReader*) {
  annot_symbol_count(doc, 0);
  return 1;
}

int projfile_write_symbols(Document*, FILE*) { return KV_OK; }
