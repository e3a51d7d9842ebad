// References of the model dimensions into the geometry tables, kept valid
// while points, edges and parts are deleted or renumbered: references above
// a removed range move down, a reference into it deletes its dimension.
// Main references are (kind, point, part, two values); an angle dimension
// (type 3) keeps its two edges in the point fields of its references.
#include "model/services_used.h"

namespace {

DimensionRecord* record(Document* doc, int dimension) {
    if (doc->dims.records == nullptr || dimension < 1 || dimension > doc->dims.count) return nullptr;
    return &doc->dims.records[dimension];
}

bool is_linear(int type) { return type >= 0 && type != 3 && type != 4; }

// 0 keep, 1 delete; shifts a number above last by shift.
int shift_number(int* n, int first, int last, int shift) {
    if (*n >= first && *n <= last) return 1;
    if (*n > last) *n -= shift;
    return 0;
}

}  // namespace

int dim_used_count(Document* doc) {
    int n = 0;
    for (int i = 1; i <= doc->dims.count && doc->dims.records; ++i)
        if (doc->dims.records[i].type != -1) ++n;
    return n;
}

int dim_type(Document* doc, int dimension, int /*sheet*/) {
    const DimensionRecord* r = record(doc, dimension);
    return r ? r->type : -1;
}

// Sections own no dimensions yet.
int dim_section_key(Document* /*doc*/, int /*dimension*/) { return 0; }

void dim_delete(Document* doc, int dimension) {
    DimensionRecord* r = record(doc, dimension);
    if (r == nullptr) return;
    *r = DimensionRecord{};
    r->type = -1;
    if (dimension == doc->dims.count) --doc->dims.count;
}

void dim_compact(Document* doc) {
    while (doc->dims.count > 0 && doc->dims.records &&
           doc->dims.records[doc->dims.count].type == -1)
        --doc->dims.count;
}

void dim_get_refs(Document* doc, int dimension, DimensionRef* first, DimensionRef* second,
                  int /*sheet*/) {
    const DimensionRecord* r = record(doc, dimension);
    *first = r ? r->refs[0] : DimensionRef{};
    *second = r ? r->refs[1] : DimensionRef{};
}

void dim_set_refs(Document* doc, int dimension, const DimensionRef* first,
                  const DimensionRef* second, int /*sheet*/) {
    if (DimensionRecord* r = record(doc, dimension)) {
        r->refs[0] = *first;
        r->refs[1] = *second;
    }
}

void dim_get_angle_refs(Document* doc, int dimension, int* first, int* second, int /*sheet*/) {
    const DimensionRecord* r = record(doc, dimension);
    *first = r ? r->refs[0].v[1] : 0;
    *second = r ? r->refs[1].v[1] : 0;
}

void dim_set_angle_refs(Document* doc, int dimension, int first, int second, int /*sheet*/) {
    if (DimensionRecord* r = record(doc, dimension)) {
        r->refs[0].v[1] = first;
        r->refs[1].v[1] = second;
    }
}

void dim_renumber_references(Document* doc, int first, int last, int shift, int /*section_key*/) {
    for (int i = 1; i <= doc->dims.count && doc->dims.records; ++i) {
        DimensionRecord& r = doc->dims.records[i];
        if (r.type == -1 || r.type == 3) continue;
        int deleted = 0;
        for (DimensionRef& ref : r.refs)
            if (ref.v[0] == 1) deleted |= shift_number(&ref.v[1], first, last, shift);
        if (deleted) dim_delete(doc, i);
    }
}

void dim_points_removed(Document* doc, int first, int last) {
    if (dim_used_count(doc) == 0) return;
    const int n = last - first + 1;
    for (int i = 1; i <= doc->dims.count && doc->dims.records; ++i) {
        DimensionRecord& r = doc->dims.records[i];
        if (!is_linear(r.type)) continue;
        int deleted = 0;
        for (DimensionRef& ref : r.refs)
            if (ref.v[0] == 2) deleted |= shift_number(&ref.v[2], first, last, n);
        if (deleted) dim_delete(doc, i);
    }
}

void dim_angle_refs_removed(Document* doc, int first, int last, int count, int /*section_key*/) {
    for (int i = 1; i <= doc->dims.count && doc->dims.records; ++i) {
        DimensionRecord& r = doc->dims.records[i];
        if (r.type != 3) continue;
        int deleted = 0;
        for (DimensionRef& ref : r.refs) deleted |= shift_number(&ref.v[1], first, last, count);
        if (deleted) dim_delete(doc, i);
    }
}
