// Part table: range accessors and owner lookups.
#include "model/part_table.h"

namespace {

const PartEntry* entry(const Document& doc, int part) {
    if (part < 1 || part > doc.parts.count || !doc.parts.entries) return nullptr;
    return &doc.parts.entries[part];
}

}  // namespace

int doc_part_first_point(const Document& doc, int part) {
    const PartEntry* e = entry(doc, part);
    return e ? e->first_point : 0;
}

int doc_part_last_point(const Document& doc, int part) {
    const PartEntry* e = entry(doc, part);
    return e ? e->last_point : 0;
}

int doc_part_first_face(const Document& doc, int part) {
    const PartEntry* e = entry(doc, part);
    return e ? e->first_face : 0;
}

int doc_part_first_edge(const Document& doc, int part) {
    const PartEntry* e = entry(doc, part);
    return e ? e->first_edge : 0;
}

int doc_part_last_edge(const Document& doc, int part) {
    const PartEntry* e = entry(doc, part);
    return e ? e->last_edge : 0;
}

int doc_part_of_face(const Document& doc, int face) {
    for (int p = 1; p <= doc.parts.count && doc.parts.entries; ++p) {
        const PartEntry& e = doc.parts.entries[p];
        if (face >= e.first_face && face <= e.last_face) return p;
    }
    return 0;
}

int doc_part_of_edge(const Document& doc, int edge) {
    for (int p = 1; p <= doc.parts.count && doc.parts.entries; ++p) {
        const PartEntry& e = doc.parts.entries[p];
        if (edge >= e.first_edge && edge <= e.last_edge && e.last_edge > 0) return p;
    }
    return 0;
}
