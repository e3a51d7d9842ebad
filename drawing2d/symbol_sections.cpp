// Directory entries of the symbol-object sections of a project file, with
// the counts the Document's symbol objects need.
#include "drawing2d/symbol_objects.h"
#include "projectfile/section_catalogue.h"
#include "projectfile/section_container.h"
#include "projectfile/services_used.h"

// Declares the five symbol sections in a fixed order, sized from annot_symbol_sizes; returns 0
// when all are declared and -1 at the first nonzero answer from projfile_declare_section, so later
// sections go undeclared.
int annot_declare_symbol_sections(FILE* stream, Document* doc) {
    int64_t ints = 0, doubles = 0, items = 0, colours = 0;
    annot_symbol_sizes(doc, &ints, &doubles, &items, &colours);
    struct Entry {
        int tag;
        int type;
        int64_t count;
    };
    // The key section is always four ints; the char section holds two 256-byte rows (text and
    // font) per text item, so 3 items need 1536 bytes.
    const Entry sections[] = {{kTagSymbolKey, PROJFILE_INT32, 4},
                              {kTagSymbolInt, PROJFILE_INT32, ints},
                              {kTagSymbolDouble, PROJFILE_DOUBLE, doubles},
                              {kTagSymbolChar, PROJFILE_CHAR, 512 * items},
                              {kTagSymbolColorref, PROJFILE_UINT32, colours}};
    for (const Entry& e : sections)
        if (projfile_declare_section(stream, e.count, e.type, e.tag) != 0) return -1;
    return 0;
}
