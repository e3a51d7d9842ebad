// Non-geometric object sections and the attribute-text family (see
// ngo_sections.h). The objects' own sections are not stored yet: their
// reader finds none and their writer writes nothing.
#include "projectfile/ngo_sections.h"

#include <cstdint>

#include "foundation/return_codes.h"
#include "model/attribute_columns.h"

namespace {

template <int W>
ProjfileAttrTextColumn column_of(char (*rows)[W]) {
  return {rows ? rows[0] : nullptr, W};
}

bool has_text_columns(const AttributeColumns& set) {
  for (int k = 0; k < PROJFILE_ATTR_TEXT_COLUMNS; ++k)
    if (projfile_attr_text_column(set, k).rows) return true;
  return false;
}

}  // namespace

int projfile_read_ngo(FILE*, Document*, ProjfileReader*) { return KV_FAIL; }

int projfile_write_ngo(FILE*, Document*) { return KV_OK; }

ProjfileAttrTextColumn projfile_attr_text_column(const AttributeColumns& set, int k) {
  switch (k) {
    case 0: return column_of(set.name);
    case 1: return column_of(set.article_number);
    case 2: return column_of(set.designation);
    case 3: return column_of(set.price_text);
    case 4: return column_of(set.dimension_text);
    case 5: return column_of(set.custom_text1);
    case 6: return column_of(set.custom_text2);
    case 7: return column_of(set.custom_text3);
    case 8: return column_of(set.custom_text4);
    case 9: return column_of(set.custom_text5);
    case 10: return column_of(set.custom_text6);
    case 11: return column_of(set.position_number);
    case 12: return column_of(set.construction_type);
    case 13: return column_of(set.action_string);
    case 14: return column_of(set.tags);
    default: return {nullptr, 0};
  }
}

int projfile_read_ngo_texts(FILE* stream, AttributeColumns* set, int base_tag, ProjfileReader* reader) {
  int32_t head[2] = {0, 0};
  if (!set || projfile_read_section(stream, head, 0, 1, PROJFILE_INT32, base_tag, reader) != 0) return KV_OK;
  const int D = head[1];
  if (D < 1) return KV_OK;
  int result = 0;
  bool sized = has_text_columns(*set);
  for (int k = 0; k < PROJFILE_ATTR_TEXT_COLUMNS; ++k) {
    const int tag = base_tag + 1 + k;
    const int width = projfile_attr_text_column(*set, k).width;
    // The columns are made only for rows the file really holds: a damaged
    // count must not size them.
    if (!projfile_elements_fit(reader, tag, PROJFILE_CHAR, int64_t{D} * width)) {
      result += KV_FAIL;
      continue;
    }
    if (!sized) {
      doc_attr_resize_all(set, D + 1);
      sized = true;
    }
    char* rows = projfile_attr_text_column(*set, k).rows;
    if (!rows) {
      result += KV_FAIL;
      continue;
    }
    char* first = rows + width;
    const int rc = projfile_read_bytes_section(stream, first, D, width, PROJFILE_CHAR, tag, reader);
    // A row that fills its width keeps its end inside the row.
    if (rc == 0)
      for (int i = 1; i <= D; ++i) first[int64_t{i} * width - 1] = '\0';
    result += rc;
  }
  return result;
}
