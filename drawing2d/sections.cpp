// Associative sections: their owner parts.
#include "drawing2d/sections.h"

#include <cstdlib>

#include "model/attribute_columns.h"
#include "model/services_used.h"

int section_add(Document* doc, int owner_id) {
    const int n = doc->section_count + 1;
    void* p = std::realloc(static_cast<void*>(doc->sections),
                           static_cast<std::size_t>(n + 1) * sizeof(Section));
    if (p == nullptr) return -1;
    doc->sections = static_cast<Section*>(p);
    doc->sections[0] = Section{};
    doc->sections[n].owner_id = owner_id;
    doc->section_count = n;
    return n;
}

int section_owner_id(const Document& doc, int section) {
    if (doc.sections == nullptr || section < 1 || section > doc.section_count) return 0;
    return doc.sections[section].owner_id;
}

int section_group(Document* doc, int section) {
    const int id = section_owner_id(*doc, section);
    if (id == 0) return 0;
    for (int p = 1; p <= doc->parts.count; ++p)
        if (doc_part_id(*doc, p) == id) return p;
    return 0;
}

void section_set_group(Document* doc, int section, int id) {
    if (doc->sections == nullptr || section < 1 || section > doc->section_count) return;
    doc->sections[section].owner_id = id;
}

void section_free_all(Document* doc) {
    std::free(doc->sections);
    doc->sections = nullptr;
    doc->section_count = 0;
}
