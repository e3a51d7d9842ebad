// Symbol objects, hatches and associative sections in the project file. The
// 2D drawing module does not store them yet: the counts are the Document's,
// the writers write nothing and the readers find nothing.
#include "model/document.h"
#include "projectfile/services_used.h"

int annot_symbol_count(Document* doc, int n) {
  if (!doc) return 0;
  if (n != -1) doc->symbol_count = n;
  return doc->symbol_count;
}

int section_generated_count(Document* /*doc*/, int /*index*/) { return 0; }
int hatch_write_styles(Document* /*doc*/, FILE* /*stream*/) { return 0; }
int hatch_write_patterns(Document* /*doc*/, FILE* /*stream*/) { return 0; }
int hatch_write_face_hatch_keys(const int* /*values*/, int /*F*/, FILE* /*stream*/) { return 0; }
int hatch_write_face_covering_ids(const int* /*values*/, int /*F*/, FILE* /*stream*/) { return 0; }
int hatch_read_styles(FILE* /*stream*/, Document* /*doc*/, int /*face_count*/, ProjfileReader* /*reader*/) {
  return -1;
}

// No symbol records are kept yet: a loaded project brings none.
void annot_symbols_append_from(Document* /*doc*/, const Document& /*source*/, int /*start*/) {}
