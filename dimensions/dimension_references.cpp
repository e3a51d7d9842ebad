// References of the model dimensions into the geometry tables, kept valid
// while points, edges and parts are deleted or renumbered: references above
// a removed range move down, a reference into it deletes its dimension.
// An angle dimension (type 3) keeps its two edges in its angle references.
#include "dimensions/dimension_table.h"
#include "model/services_used.h"

namespace {

bool is_linear(int type) {
    return type >= 0 && type != kDimAngular && type != kDimRadial;
}

// 0 keep, 1 delete; shifts a number above last by shift.
int shift_number(int* n, int first, int last, int shift) {
    if (*n >= first && *n <= last) return 1;
    if (*n > last) *n -= shift;
    return 0;
}

}  // namespace

void dim_renumber_references(Document* doc, int first, int last, int shift, int /*section_key*/) {
    for (int i = 1; i <= doc->dims.count && doc->dims.records; ++i) {
        Dimension& r = doc->dims.records[i];
        if (r.type == kDimFree || r.type == kDimAngular) continue;
        int deleted = 0;
        for (DimensionRef* ref : {&r.ref1, &r.ref2})
            if (ref->kind == 1) deleted |= shift_number(&ref->point, first, last, shift);
        if (deleted) dim_delete(doc, i);
    }
}

void dim_points_removed(Document* doc, int first, int last) {
    if (dim_used_count(doc) == 0) return;
    const int n = last - first + 1;
    for (int i = 1; i <= doc->dims.count && doc->dims.records; ++i) {
        Dimension& r = doc->dims.records[i];
        if (!is_linear(r.type)) continue;
        int deleted = 0;
        for (DimensionRef* ref : {&r.ref1, &r.ref2})
            if (ref->kind == 2) deleted |= shift_number(&ref->part, first, last, n);
        if (deleted) dim_delete(doc, i);
    }
}

void dim_angle_refs_removed(Document* doc, int first, int last, int count, int /*section_key*/) {
    for (int i = 1; i <= doc->dims.count && doc->dims.records; ++i) {
        Dimension& r = doc->dims.records[i];
        if (r.type != kDimAngular) continue;
        int deleted = 0;
        for (int& edge : r.angle_edges) deleted |= shift_number(&edge, first, last, count);
        if (deleted) dim_delete(doc, i);
    }
}
