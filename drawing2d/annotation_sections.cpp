// Symbol objects, texts, hatches and associative sections in the project
// file. The 2D drawing module does not store them yet: the counts are the
// Document's, the writers write nothing and the readers find nothing.
#include "model/document.h"
#include "projectfile/services_used.h"

int annot_symbol_count(Document* doc, int n) {
  if (!doc) return 0;
  if (n != -1) doc->symbol_count = n;
  return doc->symbol_count;
}

int text2d_wide_text(Document* /*doc*/, int /*index*/) { return 0; }
int section_generated_count(Document* /*doc*/, int /*index*/) { return 0; }
int hatch_write_styles(Document* /*doc*/, FILE* /*stream*/) { return 0; }
int hatch_write_patterns(Document* /*doc*/, FILE* /*stream*/) { return 0; }
int hatch_write_face_hatch_keys(const int* /*values*/, int /*F*/, FILE* /*stream*/) { return 0; }
int hatch_write_face_covering_ids(const int* /*values*/, int /*F*/, FILE* /*stream*/) { return 0; }
int text2d_write_sections(Document* /*doc*/, FILE* /*stream*/) { return 0; }
int text2d_read_count(FILE* /*stream*/, Document* /*doc*/, ProjfileReader* /*reader*/) { return -1; }
int text2d_read_header(FILE* /*stream*/, Document* /*doc*/, ProjfileReader* /*reader*/) { return -1; }
int text2d_read_table(FILE* /*stream*/, Document* /*doc*/, int /*old_format*/, ProjfileReader* /*reader*/) {
  return -1;
}
int text2d_read_leaders(FILE* /*stream*/, Document* /*doc*/, int /*old_format*/, ProjfileReader* /*reader*/) {
  return -1;
}
int hatch_read_styles(FILE* /*stream*/, Document* /*doc*/, int /*face_count*/, ProjfileReader* /*reader*/) {
  return -1;
}

// No text or symbol records are kept yet: a loaded project brings none.
int text2d_remap_points(Document* /*doc*/, int /*text_count*/, int /*first_text*/, int /*point_offset*/,
                        int /*part_id_max*/, int* out_count, const Document& /*source*/) {
  if (out_count) *out_count = 0;
  return 0;
}
int text2d_append_points(Document* /*doc*/, int /*point_count*/, int /*count*/, int /*point_offset*/,
                         const Document& /*source*/) {
  return 0;
}
void annot_symbols_append_from(Document* /*doc*/, const Document& /*source*/, int /*start*/) {}
