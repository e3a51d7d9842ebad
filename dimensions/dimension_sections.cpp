// Dimension runs of the project file. The dimensions module does not store
// them yet: nothing is written, and old-format records are not imported.
#include "model/document.h"
#include "projectfile/services_used.h"

int dim_write_sections(Document* /*doc*/, FILE* /*stream*/) { return 0; }

int dim_legacy_read(FILE* /*stream*/, Document* /*doc*/, const int /*info*/[22], int* count,
                    ProjfileReader* /*reader*/) {
  if (count) *count = 0;
  return 0;
}

int dim_legacy_import(FILE* /*stream*/, Document* /*doc*/, const unsigned char* /*part_ref_points*/,
                      ProjfileReader* /*reader*/) {
  return 0;
}
