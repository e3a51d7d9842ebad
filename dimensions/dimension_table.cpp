// The dimension table of the Document: adding slots and copying records
// between documents.
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "foundation/return_codes.h"
#include "model/services_used.h"

namespace {

constexpr int kGrowStep = 50;
constexpr int kMinFree = 10;

enum RefKind { kPointRef = 1, kPartRef = 2 };

void shift_ref(DimensionRef* r, const DimensionMergeOffsets* off) {
    if (!off) return;
    if (r->v[0] == kPointRef) r->v[1] += off->point_offset;
    if (r->v[0] == kPartRef) r->v[2] += off->part_offset;
}

}  // namespace

int dim_add(Document* doc) {
    DimensionTable& t = doc->dims;
    // A reader may have stored more records than the recorded capacity.
    const int cap = std::max(t.capacity, t.count);
    if (!t.records || cap - t.count < kMinFree) {
        const int new_cap = cap + kGrowStep;
        const size_t old_slots = t.records ? static_cast<size_t>(cap) + 2 : 0;
        const size_t new_slots = static_cast<size_t>(new_cap) + 2;
        void* p = std::realloc(static_cast<void*>(t.records), new_slots * sizeof(DimensionRecord));
        if (!p) return KV_FAIL;
        t.records = static_cast<DimensionRecord*>(p);
        std::memset(static_cast<void*>(t.records + old_slots), 0,
                    (new_slots - old_slots) * sizeof(DimensionRecord));
        t.capacity = new_cap;
    } else {
        t.capacity = cap;
    }
    const int n = ++t.count;
    t.records[n] = DimensionRecord{};
    t.records[n].layer = doc->current_layer;
    return n;
}

int dim_copy_from(Document* doc, int target_number, int source_number,
                  const DimensionMergeOffsets* offsets, const DimensionRecord* source_records,
                  const DimensionRemap* /*remap*/) {
    DimensionTable& t = doc->dims;
    if (!source_records || target_number < 1 || target_number > t.count || !t.records)
        return KV_FAIL;
    DimensionRecord r = source_records[source_number];
    shift_ref(&r.refs[0], offsets);
    shift_ref(&r.refs[1], offsets);
    t.records[target_number] = r;
    return KV_OK;
}
