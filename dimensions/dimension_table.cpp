// The dimension table of the Document: counting, growing, appending seeded
// slots, deleting and trimming.
#include "dimensions/dimension_table.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "dimensions/dimension_accessors.h"
#include "dimensions/dimension_display.h"
#include "foundation/return_codes.h"
#include "model/services_used.h"
#include "projectfile/services_used.h"

namespace {

// dim_add grows by kGrowStep slots once fewer than kMinFree slots stay free above count. For
// example, capacity 60 with count 50 triggers growth to 110.
constexpr int kGrowStep = 50;
constexpr int kMinFree = 10;

// Countdown of allocations for dim_allocation_fails; 0 means no failure is planned.
int g_fail_after = 0;

// Each call first asks dim_allocation_fails, so it also steps the countdown. When the planned
// failure fires, it returns null without touching the block, which stays as it was.
void* table_realloc(void* block, size_t bytes) {
    return dim_allocation_fails() ? nullptr : std::realloc(block, bytes);
}

}  // namespace

// Both this and dim_capacity read when n is -1 and store any other value. A null Document yields 0
// and stores nothing.
int dim_count(Document* doc, int n) {
    if (!doc) return 0;
    if (n != -1) doc->dims.count = n;
    return doc->dims.count;
}

int dim_capacity(Document* doc, int n) {
    if (!doc) return 0;
    if (n != -1) doc->dims.capacity = n;
    return doc->dims.capacity;
}

// Negative counts are clamped to 0, which switches the countdown off.
void dim_fail_allocation_after(int n) {
    g_fail_after = n > 0 ? n : 0;
}

// With a countdown of 3, the first two calls step it to 2 and 1 and return false, and the third
// steps it to 0 and returns true. From then on it stays 0, so only that one allocation fails.
bool dim_allocation_fails() {
    return g_fail_after > 0 && --g_fail_after == 0;
}

int dim_grow(Document* doc, int n) {
    DimensionTable& t = doc->dims;
    // A table the reader allocated for its stored count may hold more
    // records than the recorded capacity.
    const int cap = std::max(t.capacity, t.count);
    // Each array gets cap + n + 2 entries. For example, capacity 50 and count 52 from the reader,
    // with n 50, give 104 entries and a new capacity of 102.
    const size_t slots = static_cast<size_t>(cap) + static_cast<size_t>(n) + 2;
    void* p = table_realloc(static_cast<void*>(t.records), slots * sizeof(Dimension));
    // If the record array grew but the cache array fails below, the records keep their larger
    // block while the capacity is left unchanged.
    if (!p) return KV_FAIL;
    t.records = static_cast<Dimension*>(p);
    // Every slot has its display cache at the same index.
    const bool had_caches = t.display != nullptr;
    // Realloc'd to the same slot count, so each record index has a cache at the same index.
    void* c = table_realloc(static_cast<void*>(t.display), slots * sizeof(DimensionDisplayCache));
    if (!c) return KV_FAIL;
    t.display = static_cast<DimensionDisplayCache*>(c);
    // Records that came without caches get cleared ones.
    if (!had_caches)
        for (size_t i = 0; i < slots; ++i) dim_display_clear(&t.display[i]);
    t.capacity = cap + n;
    return KV_OK;
}

int dim_add(Document* doc) {
    DimensionTable& t = doc->dims;
    if (!t.records || !t.display || t.count >= t.capacity - kMinFree) {
        // Taken before growing, because dim_grow sets both pointers.
        const bool fresh = t.records == nullptr || t.display == nullptr;
        if (dim_grow(doc, kGrowStep) != 0) return KV_FAIL;
        // Slot 0 is never a dimension, but keep it defined.
        if (fresh) {
            std::memset(static_cast<void*>(&t.records[0]), 0, sizeof(Dimension));
            dim_display_clear(&t.display[0]);
        }
    }
    // The new slot takes the number count + 1, so numbering starts at 1 on a fresh table.
    const int n = ++t.count;
    // dim_init_from_style sets the type to kDimFree, so the slot stays free until the caller gives
    // it a type.
    dim_init_from_style(doc, n, 0, &doc->dim_model);
    dim_reset_display(doc, n, 0);
    return n;
}

// If dim_record_for_write yields no record, nothing is cleared.
void dim_clear_record(Document* doc, int index, int sheet) {
    if (Dimension* r = dim_record_for_write(doc, index, sheet))
        std::memset(static_cast<void*>(r), 0, sizeof *r);
}

void dim_init_from_style(Document* doc, int index, int sheet, const DimensionStyle* style) {
    // Clearing first means every field not set below starts at zero.
    dim_clear_record(doc, index, sheet);
    dim_set_type(doc, index, kDimFree, sheet);
    const DimensionStyle& s = *style;
    dim_set_decimals(doc, index, s.decimals, sheet);
    dim_set_architectural(doc, index, s.architectural, sheet);
    dim_set_text_pen(doc, index, s.text_pen, sheet);
    dim_set_line_pen(doc, index, s.line_pen, sheet);
    dim_set_extension_pen(doc, index, s.extension_pen, sheet);
    dim_set_terminator_pen(doc, index, s.terminator_pen, sheet);
    dim_set_text_height(doc, index, s.text_height, sheet);
    dim_set_text_width_ratio(doc, index, s.text_bzuh, sheet);
    dim_set_extension_linetype(doc, index, s.extension_kind, sheet);
    dim_set_terminator_kind(doc, index, s.terminator_kind, sheet);
    dim_set_terminator_size(doc, index, s.terminator_size, sheet);
    dim_set_layer(doc, index, s.layer > 0 ? s.layer : doc_current_layer(*doc), sheet);
    // The text ratio is always 0.5, whatever the style holds.
    dim_set_text_ratio(doc, index, 0.5, sheet);
    dim_set_font_name(doc, index, s.font_name, sheet);
    dim_set_in_object_units(doc, index, s.mass_in_ou, sheet);
    // The settings block keeps no tolerances and no diameter prefix: both
    // start at 0, which the cleared record already holds.
    dim_set_tolerance_plus(doc, index, 0.0, sheet);
    dim_set_tolerance_minus(doc, index, 0.0, sheet);
    // Both extension lengths take the magnitude of the style's offset; its sign is dropped, and
    // the kind is passed as stored.
    const double length = std::fabs(s.length_offset);
    dim_set_extension_lengths(doc, index, length, length, s.length_offset_kind, sheet);
    dim_set_diameter_prefix(doc, index, 0, sheet);
    dim_set_text_position(doc, index, s.text_distance, s.position, s.mass_in_ou, sheet);
    dim_set_architectural_factor(doc, index, s.archi_decimal_factor, sheet);
    dim_set_tolerance_factor1(doc, index, s.tolerance_factor1, sheet);
    dim_set_tolerance_factor2(doc, index, s.tolerance_factor2, sheet);
}

void dim_delete(Document* doc, int index) {
    // A missing table or an index outside 1..count is ignored.
    if (!doc->dims.records || index < 1 || index > doc->dims.count) return;
    if (doc->dims.records[index].type == kDimRadial) dim_delete_dependents(doc, index);
    // The dependants may have dropped slots at the end, this one among them.
    if (index > doc->dims.count) return;
    // Only the last slot shrinks the table; dim_compact then drops any free slots left at the end.
    if (index == doc->dims.count)
        --doc->dims.count;
    else
        doc->dims.records[index].type = kDimFree;
}

void dim_delete_dependents(Document* doc, int index) {
    if (!doc->dims.records || index < 1 || index > doc->dims.count ||
        doc->dims.records[index].referenced == 0)
        return;
    // Walks downwards so that slots dropped at the end by nested deletes are skipped through the
    // count check instead of being read.
    for (int i = doc->dims.count; i >= 1; --i) {
        if (i > doc->dims.count || i == index) continue;
        const Dimension& d = doc->dims.records[i];
        // Only linear types are checked; angular and radial dimensions are never deleted here.
        if (!dim_is_linear_type(doc, i, 0)) continue;
        const bool names = (d.ref1.kind == 3 && d.ref1.dimension == index) ||
                           (d.ref2.kind == 3 && d.ref2.dimension == index);
        if (names) dim_delete(doc, i);
    }
}

// For example, with count 5 and slots 4 and 5 free, count becomes 3. It stops at the first used
// slot or at 0.
void dim_compact(Document* doc) {
    while (doc->dims.count > 0 && doc->dims.records &&
           doc->dims.records[doc->dims.count].type == kDimFree)
        --doc->dims.count;
}

// Gives 0 when there is no record array.
int dim_used_count(Document* doc) {
    int n = 0;
    for (int i = 1; doc->dims.records && i <= doc->dims.count; ++i)
        if (doc->dims.records[i].type != kDimFree) ++n;
    return n;
}
