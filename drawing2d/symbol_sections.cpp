// Directory entries of the symbol-object sections of a project file. The
// symbol objects are not kept yet, so their sections are declared empty.
#include "projectfile/section_container.h"
#include "projectfile/services_used.h"

int annot_declare_symbol_sections(FILE* stream, Document* /*doc*/) {
  struct Entry {
    int tag;
    int type;
  };
  constexpr Entry kSymbolSections[] = {{101, PROJFILE_INT32},  // SYMBOL_KEY
                                       {102, PROJFILE_INT32},  // SYMBOL_INT
                                       {103, PROJFILE_DOUBLE},  // SYMBOL_DOUBLE
                                       {104, PROJFILE_CHAR},    // SYMBOL_CHAR
                                       {105, PROJFILE_UINT32}};  // SYMBOL_COLORREF
  int result = 0;
  for (const Entry& e : kSymbolSections)
    if (projfile_declare_section(stream, 0, e.type, e.tag) != 0) result = -1;
  return result;
}
