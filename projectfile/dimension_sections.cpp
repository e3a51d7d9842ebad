// Dimension sections. The unit name is read here; the dimension runs are not
// stored yet, so their reader reports them as missing.
#include "projectfile/dimension_sections.h"

#include <cstring>

#include "foundation/return_codes.h"

namespace {

constexpr int kUnitNameTag = 26;  // BEMASSUNG4
char unit_name[7];

}  // namespace

const char* projfile_read_unit_name(FILE* stream, ProjfileReader* reader) {
  std::memset(unit_name, 0, sizeof unit_name);
  char row[6] = {};
  if (projfile_read_section(stream, row, 0, 5, PROJFILE_CHAR, kUnitNameTag, reader) == 0)
    std::memcpy(unit_name, row, sizeof row);
  return unit_name;
}

int projfile_read_new_dimensions(Document*, FILE*, int, Dimension*, ProjfileReader*) { return KV_FAIL; }
