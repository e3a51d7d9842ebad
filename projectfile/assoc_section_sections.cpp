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

int projfile_read_text_version(FILE* stream, int* value, ProjfileReader* reader) {
  constexpr int kTextVersion = 161;
  int32_t v[2] = {190, 0};
  const int rc = projfile_section_count(kTextVersion, reader) >= 1
                     ? projfile_read_section(stream, v, 0, 0, PROJFILE_INT32, kTextVersion, reader)
                     : KV_FAIL;
  if (value) *value = rc == 0 ? v[0] : 190;
  return rc;
}
