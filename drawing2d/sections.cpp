// Associative sections: their owner parts.
#include "drawing2d/sections.h"

#include <algorithm>
#include <cstdlib>

#include "dimensions/services_used.h"
#include "foundation/number_text.h"
#include "model/attribute_columns.h"
#include "model/part_table.h"
#include "model/services_used.h"
#include "projectfile/services_used.h"

int section_add(Document* doc, int owner_id) {
    const int n = doc->section_count + 1;
    void* p = std::realloc(static_cast<void*>(doc->sections),
                           static_cast<std::size_t>(n + 1) * sizeof(Section));
    if (p == nullptr) return -1;
    doc->sections = static_cast<Section*>(p);
    doc->sections[0] = Section{};
    doc->sections[n] = Section{};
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

int section_add_part_ref(Document* doc, int section, int id) {
    if (doc->sections == nullptr || section < 1 || section > doc->section_count) return -1;
    Section& s = doc->sections[section];
    const int n = (s.part_ref_count > 0 ? s.part_ref_count : 0) + 1;
    void* p = std::realloc(static_cast<void*>(s.part_refs),
                           static_cast<std::size_t>(n + 1) * sizeof(int));
    if (p == nullptr) return -1;
    s.part_refs = static_cast<int*>(p);
    s.part_refs[0] = 0;
    s.part_refs[n] = id;
    s.part_ref_count = n;
    return n;
}

int section_part_ref_count(const Document& doc, int section) {
    if (doc.sections == nullptr || section < 1 || section > doc.section_count) return 0;
    return doc.sections[section].part_ref_count;
}

int section_part_ref(const Document& doc, int section, int k) {
    if (k < 1 || k > section_part_ref_count(doc, section)) return 0;
    return doc.sections[section].part_refs[k];
}

void section_set_part_ref(Document* doc, int section, int k, int id) {
    if (k < 1 || k > section_part_ref_count(*doc, section)) return;
    doc->sections[section].part_refs[k] = id;
}

void section_free_all(Document* doc) {
    for (int i = 1; doc->sections != nullptr && i <= doc->section_count; ++i)
        std::free(doc->sections[i].part_refs);
    std::free(doc->sections);
    doc->sections = nullptr;
    doc->section_count = 0;
}

int section_table_reserve(Document* doc, int n) {
    if (n < 1) return 0;
    const int old = doc->sections ? doc->section_count : 0;
    void* p = std::realloc(static_cast<void*>(doc->sections),
                           static_cast<std::size_t>(n + 1) * sizeof(Section));
    if (p == nullptr) return -1;
    doc->sections = static_cast<Section*>(p);
    for (int i = old + 1; i <= n; ++i) doc->sections[i] = Section{};
    if (old == 0) doc->sections[0] = Section{};
    return 0;
}

Section* section_record(Document* doc, int i) {
    return doc->sections ? &doc->sections[i] : nullptr;
}

const Section* section_record_of(const Document& doc, int i) {
    return doc.sections ? &doc.sections[i] : nullptr;
}

void section_copy_record(Section* target, const Section* source) {
    if (!target || !source || target == source) return;
    const int legacy = target->legacyPartIndex;
    const int count = target->part_ref_count;
    int* refs = target->part_refs;
    *target = *source;
    target->legacyPartIndex = legacy;
    target->part_ref_count = count;
    target->part_refs = refs;
}

int section_max_number(const Document& doc) {
    int best = 0;
    for (int i = 1; doc.sections && i <= doc.section_count; ++i)
        best = std::max(best, doc.sections[i].number);
    return best;
}

int section_axis(const Document& doc, int section) {
    if (!doc.sections || section < 1 || section > doc.section_count) return 1;
    return doc.sections[section].projectionPlane;
}

int section_find_by_key(const Document& doc, int key) {
    // A damaged file may hold one number twice: the later section wins.
    for (int i = doc.sections ? doc.section_count : 0; i >= 1; --i)
        if (doc.sections[i].number == key) return i;
    return 0;
}

int section_part(const Document& doc, int section) {
    if (!doc.sections || section < 1 || section > doc.section_count) return 0;
    const int id = doc.sections[section].owner_id;
    if (id == 0) return 0;
    for (int p = 1; p <= doc.parts.count; ++p)
        if (doc_part_id(doc, p) == id) return p;
    return 0;
}

void section_placement_offset(const Document& doc, int section, double* x, double* y, double* z) {
    const bool ok = doc.sections && section >= 1 && section <= doc.section_count;
    const double* o = ok ? doc.sections[section].placementOffset : nullptr;
    *x = o ? o[0] : 0.0;
    *y = o ? o[1] : 0.0;
    *z = o ? o[2] : 0.0;
}

int section_find_by_number_text(const Document& doc, const char* text) {
    if (!doc.sections || doc.section_count < 1) return -1;
    const double value = parse_decimal(text);
    if (!(value > -2147483648.0 && value < 2147483648.0)) return -1;
    const int number = static_cast<int>(value);
    for (int i = 1; i <= doc.section_count; ++i)
        if (doc.sections[i].number == number) return i;
    return -1;
}

int section_generated_count(Document* doc, int index) {
    if (!doc->sections || index < 1 || index > doc->section_count) return 0;
    return doc->sections[index].part_ref_count;
}

void section_shift_owner(Section* section, int offset) {
    if (section && section->owner_id != 0) section->owner_id += offset;
}

void section_shift_number(Section* section, int offset) {
    if (section) section->number += offset;
}

int section_part_kind(const Document& doc, int part) {
    if (part < 1 || part > doc.parts.count || !doc.sections || doc.section_count < 1) return 0;
    const int kind = doc_part_type(doc, part);
    return kind == 11 ? 1 : kind == 12 ? 2 : 0;
}

int section_find_by_part(const Document& doc, int part) {
    if (part < 1 || part > doc.parts.count || !doc.sections) return 0;
    const int id = doc_part_id(doc, part);
    if (id == 0) return 0;
    for (int i = doc.section_count; i >= 1; --i)
        if (doc.sections[i].owner_id == id) return i;
    return 0;
}
