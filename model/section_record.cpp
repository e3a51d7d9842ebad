// The section table's allocation for a project being read.
#include "model/section_record.h"

#include <cstdlib>

#include "foundation/return_codes.h"
#include "model/services_used.h"

int doc_alloc_sections(Document* doc) {
    // The count is read before section_free_all frees the old table with its lists. A negative
    // count becomes 0, and the fresh table holds n + 2 zeroed records, record 0 unused.
    const int n = doc->section_count > 0 ? doc->section_count : 0;
    section_free_all(doc);
    auto* table = static_cast<Section*>(std::calloc(static_cast<size_t>(n) + 2, sizeof(Section)));
    if (!table) return KV_FAIL;
    doc->sections = table;
    doc->section_count = n;
    return KV_OK;
}
