// Part-pair, Bezier-pair and cabinet-configuration sections. The part and
// Bezier pairs are not stored yet: their readers find nothing and their
// writers write nothing.
#include "projectfile/part_pair_sections.h"

#include <cstdint>
#include <new>
#include <vector>

#include "foundation/return_codes.h"
#include "model/cabinet_configs.h"
#include "projectfile/section_container.h"

int projfile_read_part_pairs(FILE*, Document*, ProjfileReader*) { return KV_FAIL; }
int projfile_write_part_pairs(Document*, FILE*) { return KV_OK; }
int projfile_read_bezier(FILE*, Document*, ProjfileReader*) { return KV_OK; }
int projfile_write_bezier(Document*, FILE*) { return KV_OK; }
namespace {
constexpr int kCabinetCount = 173;   // SCHRANK_ANZAHL_INT
constexpr int kCabinetBlocks = 174;  // SCHRANK_STRINGS
}  // namespace

int projfile_read_cabinet_configs(FILE* stream, Document* doc, ProjfileReader* reader) {
  if (projfile_section_count(kCabinetCount, reader) < 1) return KV_FAIL;
  doc_cabinet_configs_free(doc);
  int32_t count = 0;
  if (projfile_read_section(stream, &count, 0, 0, PROJFILE_INT32, kCabinetCount, reader) != 0) return -2;
  if (count == 0) return KV_OK;
  const int64_t bytes = projfile_section_count(kCabinetBlocks, reader);
  if (bytes < 1) return -3;
  // The blocks are parsed from memory; the count is checked against the
  // bytes before anything is allocated from it.
  if (count < 0 || !projfile_elements_fit(reader, kCabinetBlocks, PROJFILE_CHAR, bytes)) return KV_FAIL;
  std::vector<char> text;
  try {
    text.resize(static_cast<size_t>(bytes));
  } catch (const std::bad_alloc&) {
    return -666;
  }
  if (projfile_read_section(stream, text.data(), 0, bytes - 1, PROJFILE_CHAR, kCabinetBlocks, reader) != 0)
    return KV_FAIL;
  // A block that does not parse loads no configuration at all.
  doc_cabinet_configs_read_blocks(doc, text.data(), text.size(), count);
  return KV_OK;
}
