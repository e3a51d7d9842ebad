// Part info columns, persistent parts-list numbers and the copy of a part's
// per-part data. See part_info_columns.h.
#include "model/part_info_columns.h"

#include <algorithm>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "foundation/degree_math.h"
#include "foundation/string_utils.h"
#include "model/attribute_columns.h"
#include "model/change_notify.h"
#include "model/column_storage.h"
#include "model/layers.h"
#include "model/part_table.h"
#include "model/part_thickness.h"
#include "model/ref_points.h"
#include "model/services_used.h"

namespace {

using column_storage::copy_column;
using column_storage::copy_run;
using column_storage::grow_column;
using column_storage::put;

// Parts are numbered from 1, and a part is valid only within 1..doc.parts.count, even though the
// columns are sized for the larger capacity.
bool bad_part(const Document& doc, int part) {
    return part < 1 || part > doc.parts.count;
}

// Columns created only on demand (the ones doc_info_resize_present keeps
// absent unless asked), of a record or of a const one.
template <class Columns, class F>
void for_each_optional(Columns& c, F&& f) {
    f(c.material);
    f(c.core_material);
    f(c.core_hatch);
    f(c.coating_extra_length);
    f(c.extra_length);
    f(c.gamma);
    f(c.hidden);
    f(c.cabinet_number);
    f(c.new_material_id);
    f(c.fb1_id);
    f(c.fb2_id);
    f(c.history);
    f(c.attr2i3);
    f(c.attr2i4);
    f(c.workshop_flags);
    f(c.persistent_id2);
    f(c.cam_depth);
    f(c.link_slot);
}

template <class Columns, class F>
void for_each_column(Columns& c, F&& f) {
    // The four columns visited ahead of the optional ones are the ones doc_info_resize_present
    // always grows. Together with the 18 optional ones this visits 22 columns, the set that
    // doc_info_free releases and doc_info_empty tests.
    f(c.smoothing_angle);
    f(c.layer);
    f(c.linked_id);
    f(c.persistent_number);
    for_each_optional(c, f);
}

// Stores one part's value. It answers -1 for a part outside 1..count or when a missing column
// cannot be made. With no_create a missing column stays missing and the call answers 0 without
// storing. A column made here gets capacity + 2 slots, so every part index 1..capacity fits.
template <class T, class V>
int set_part(Document* doc, T*& column, int part, V value, int no_create) {
    if (bad_part(*doc, part)) return -1;
    if (!column) {
        if (no_create) return 0;
        if (grow_column(column, doc->parts.capacity + 2) < 0) return -1;
    }
    put(column[part], value);
    return 0;
}

template <class T>
T value_at(const T* column, const Document& doc, int part, T absent) {
    if (!column || bad_part(doc, part)) return absent;
    return column[part];
}

template <std::size_t W>
const char* text_at(char (*column)[W], const Document& doc, int part) {
    if (!column || bad_part(doc, part)) return "";
    return column[part];
}

// Keeps the tally of the highest persistent number true when the number of
// `part` is about to change to `after` (`before` reads the old one). The
// highest is never below a counted number; it is held by some counted part,
// or, once the part that held it was given a lower number, the next query
// looks at that part first and counts all parts again unless it holds the
// highest once more. A part not counted yet is counted by the next query.
template <class Before>
void tally_number_change(PartInfoColumns& c, int part, Before before, int32_t after) {
    // Numbers are compared as unsigned 32-bit values, so a negative stored number counts as higher
    // than any positive one. Example: the highest is 100, held by part 5, and part 5 takes 40.
    // Then lowered becomes 5, and the next query finds numbers[5] = 40 and counts all parts again.
    // Had part 5 taken 120 instead, the highest would become 120 and lowered would be cleared.
    PersistentNumberTally& t = c.number_tally;
    // Parts past the counted range are skipped here, since the next query reads them anyway.
    if (part < 1 || part > t.parts) return;
    const uint32_t now = static_cast<uint32_t>(after);
    if (now >= t.highest) {
        t.highest = now;
        t.lowered = 0;
    } else if (static_cast<uint32_t>(before()) == t.highest) {
        t.lowered = part;
    }
}

// Sets the persistent numbers of parts first..last (within 1..count) to
// value(part) as doc_part_set_persistent_number does part by part: the
// column is made when missing, the tally follows every change in order.
// Before its own change, a part's number may first take copied(part) (with
// the tally following), as doc_info_copy_number leaves it; copied(part)
// answers whether it did. 0, or -1 when the column cannot be made.
template <class Value, class Copied>
int set_numbers(Document* doc, int first, int last, Value value, Copied copied) {
    // The column is indexed without a range check, so callers clamp last to the part count.
    if (first > last) return 0;
    int32_t*& column = doc->part_info.persistent_number;
    if (!column && grow_column(column, doc->parts.capacity + 2) < 0) return -1;
    for (int part = first; part <= last; ++part) {
        // before starts as the stored number. When a copied number is taken, before becomes that
        // number, so the second tally step sees the copied value as the one replaced. The column
        // itself is written once, with the final value.
        int32_t before = column[part];
        int32_t taken = 0;
        if (copied(part, &taken)) {
            tally_number_change(
                doc->part_info, part, [before] { return before; }, taken);
            before = taken;
        }
        const int32_t after = value(part);
        tally_number_change(
            doc->part_info, part, [before] { return before; }, after);
        column[part] = after;
    }
    return 0;
}

// The copied step for callers that copy nothing: each part goes straight from its stored number to
// the new one.
bool nothing_copied(int, int32_t*) {
    return false;
}

// Only layers 1..256 are valid; the magnitude of a stored value is taken.
int stored_layer_magnitude(int16_t v) {
    return v < 0 ? -static_cast<int>(v) : v;
}

// A magnitude of 0 or above doc_layer_count_max() is a layer no table has; both layer getters
// replace it with the current layer.
bool layer_needs_repair(int magnitude) {
    return magnitude == 0 || magnitude > doc_layer_count_max();
}

}  // namespace

// =============================================================================
// Whole-record operations
// =============================================================================

int doc_info_resize_present(PartInfoColumns* c, int n, int all) {
    // Failures of grow_column are not passed on, and the call always answers 0. The four base
    // columns are grown in every case; the optional ones only when they already exist or when all
    // is set.
    grow_column(c->smoothing_angle, n);
    grow_column(c->layer, n);
    grow_column(c->linked_id, n);
    grow_column(c->persistent_number, n);
    for_each_optional(*c, [n, all](auto*& column) {
        if (column || all) grow_column(column, n);
    });
    return 0;
}

int doc_info_make_missing(PartInfoColumns* c, int n, PartInfoColumns* made) {
    using C = PartInfoColumns;
    // Only the four base columns are handed to column_storage::make_missing; the optional columns
    // are not among them.
    return column_storage::make_missing(c, n, made, &C::smoothing_angle, &C::layer, &C::linked_id,
                                        &C::persistent_number);
}

void doc_info_free(PartInfoColumns* c) {
    // Every column is released with std::free, and the record is then reset, which also clears the
    // persistent-number tally.
    for_each_column(*c, [](auto*& column) { std::free(column); });
    *c = PartInfoColumns{};
}

bool doc_info_empty(const PartInfoColumns& c) {
    // True only when all 22 column pointers are null; the tally is not looked at.
    bool none = true;
    for_each_column(c, [&none](auto* const& column) { none = none && column == nullptr; });
    return none;
}

void doc_info_take_columns(PartInfoColumns* to, PartInfoColumns* from) {
    // The target receives every column of the source except the persistent numbers. The source
    // keeps its number column and its own tally. The target keeps its own tally and ends with no
    // number column. The target's former column pointers are replaced by the source's.
    PartInfoColumns taken = std::exchange(*from, PartInfoColumns{});
    from->persistent_number = std::exchange(taken.persistent_number, nullptr);
    from->number_tally = std::exchange(taken.number_tally, to->number_tally);
    *to = taken;
}

namespace {

// set_part for parts first..last of one column.
template <class T, class V>
int fill_parts(Document* doc, T*& column, int first, int last, V value, int no_create) {
    // No part check is made here: doc_part_info_defaults_range clamps first and last to 1..count
    // before calling.
    if (!column) {
        if (no_create) return 0;
        if (grow_column(column, doc->parts.capacity + 2) < 0) return -1;
    }
    for (int part = first; part <= last; ++part) put(column[part], value);
    return 0;
}

}  // namespace

int doc_part_info_defaults_range(Document* doc, int first, int last, const PartInfoColumns* keep,
                                 const PartInfoColumns* zeroed) {
    // The range is clamped to the existing parts, so a first of 0 or a last past the count is
    // accepted. An empty range answers 0 and changes nothing.
    first = std::max(first, 1);
    last = std::min(last, doc->parts.count);
    if (first > last) return 0;
    PartInfoColumns& c = doc->part_info;
    int rc = 0;
    // A column is left untouched when keep has it. It is also left untouched when zeroed has it
    // and column_storage::zero_value reports the default as a zero value.
    auto left = [&](auto member, bool zero) {
        return (keep && keep->*member) || (zero && zeroed && zeroed->*member);
    };
    // A failing column sets rc to -1, but the remaining columns are still filled.
    auto fill = [&](auto member, auto value, int no_create) {
        if (left(member, column_storage::zero_value(value))) return;
        if (fill_parts(doc, c.*member, first, last, value, no_create) != 0) rc = -1;
    };
    using C = PartInfoColumns;
    // Optional columns are passed no_create 1, so a missing one stays missing, and its getter
    // already answers the default. Only smoothing angle, layer and linked id, plus the numbers
    // below, are made when missing.
    fill(&C::material, "", 1);
    fill(&C::new_material_id, 0, 1);
    fill(&C::core_material, "", 1);
    fill(&C::core_hatch, 0, 1);
    fill(&C::smoothing_angle, kInfoDefaultSmoothingAngle, 0);
    // The layer default is the document's current layer at the time of the call.
    fill(&C::layer, doc_current_layer(*doc), 0);
    // The numbers one by one: the tally of the highest follows each change.
    // A column of zeros already holds them, and the tally sees no change.
    if (!left(&C::persistent_number, true) &&
        set_numbers(
            doc, first, last, [](int) { return 0; }, nothing_copied) != 0)
        rc = -1;
    fill(&C::hidden, 0, 1);
    fill(&C::cabinet_number, 0, 1);
    fill(&C::fb1_id, 0, 1);
    fill(&C::fb2_id, 0, 1);
    fill(&C::coating_extra_length, 0.0, 1);
    fill(&C::extra_length, 0.0, 1);
    fill(&C::gamma, 0.0, 1);
    fill(&C::history, "", 1);
    fill(&C::attr2i3, "", 1);
    fill(&C::attr2i4, "", 1);
    fill(&C::workshop_flags, 0, 1);
    fill(&C::linked_id, 0, 0);
    fill(&C::persistent_id2, 0, 1);
    fill(&C::cam_depth, 0.0, 1);
    fill(&C::link_slot, 0, 1);
    return rc;
}

int doc_part_info_defaults(Document* doc, int part) {
    // The last setter, the link slot's, answers -1 for a part outside the
    // table and 0 otherwise: it never makes its column.
    if (bad_part(*doc, part)) return -1;
    // The range call's result is dropped: any part within 1..count answers 0, even when a column
    // could not be made.
    doc_part_info_defaults_range(doc, part, part);
    return 0;
}

void doc_info_copy_item(int nc, int g, PartInfoColumns* t, int tp, const PartInfoColumns* s, int sp,
                        int keep_ids, int copy_history) {
    // Does nothing for a null record or a position below 1. Positions must otherwise lie within
    // both records' columns.
    if (!t || !s || tp < 1 || sp < 1) return;
    // copy_column receives nc and g unchanged for every column it is used on.
    copy_column(t->material, tp, s->material, sp, nc, g);
    copy_column(t->core_material, tp, s->core_material, sp, nc, g);
    copy_column(t->core_hatch, tp, s->core_hatch, sp, nc, g);
    copy_column(t->hidden, tp, s->hidden, sp, nc, g);
    copy_column(t->cabinet_number, tp, s->cabinet_number, sp, nc, g);
    copy_column(t->new_material_id, tp, s->new_material_id, sp, nc, g);
    copy_column(t->fb1_id, tp, s->fb1_id, sp, nc, g);
    copy_column(t->fb2_id, tp, s->fb2_id, sp, nc, g);
    copy_column(t->coating_extra_length, tp, s->coating_extra_length, sp, nc, g);
    copy_column(t->extra_length, tp, s->extra_length, sp, nc, g);
    copy_column(t->gamma, tp, s->gamma, sp, nc, g);
    copy_column(t->smoothing_angle, tp, s->smoothing_angle, sp, nc, g);
    // Both records normally have a layer column (the part-table growth makes
    // it); a record without one is left alone rather than read.
    if (t->layer && s->layer) t->layer[tp] = s->layer[sp];
    // History is copied only on request; doc_part_copy_attributes always requests it.
    if (copy_history) copy_column(t->history, tp, s->history, sp, nc, g);
    copy_column(t->attr2i3, tp, s->attr2i3, sp, nc, g);
    copy_column(t->attr2i4, tp, s->attr2i4, sp, nc, g);
    copy_column(t->workshop_flags, tp, s->workshop_flags, sp, nc, g);
    copy_column(t->cam_depth, tp, s->cam_depth, sp, nc, g);
    // With keep_ids nonzero, the target's persistent number, linked id, second persistent id and
    // link slot stay as they were.
    if (keep_ids == 0) {
        if (t->persistent_number && s->persistent_number) {
            int32_t& slot = t->persistent_number[tp];
            const int32_t value = s->persistent_number[sp];
            const auto old_value = [&slot] { return slot; };
            // The tally is updated before the store, so it reads the slot's old value.
            tally_number_change(*t, tp, old_value, value);
            slot = value;
        }
        copy_column(t->linked_id, tp, s->linked_id, sp, nc, g);
        copy_column(t->persistent_id2, tp, s->persistent_id2, sp, nc, g);
        copy_column(t->link_slot, tp, s->link_slot, sp, nc, g);
    }
}

void doc_info_copy_rows(int nc, int g, PartInfoColumns* t, int tp, const PartInfoColumns* s, int sp,
                        int count, int keep_ids, int copy_history) {
    // Copies count consecutive parts, from sp onward into tp onward. Unlike doc_info_copy_item, it
    // never copies persistent numbers.
    if (!t || !s || tp < 1 || sp < 1 || count < 1) return;
    auto run = [&](auto*& target, auto* const& source) {
        copy_run(target, tp, source, sp, count, nc, g);
    };
    run(t->material, s->material);
    run(t->core_material, s->core_material);
    run(t->core_hatch, s->core_hatch);
    run(t->hidden, s->hidden);
    run(t->cabinet_number, s->cabinet_number);
    run(t->new_material_id, s->new_material_id);
    run(t->fb1_id, s->fb1_id);
    run(t->fb2_id, s->fb2_id);
    run(t->coating_extra_length, s->coating_extra_length);
    run(t->extra_length, s->extra_length);
    run(t->gamma, s->gamma);
    run(t->smoothing_angle, s->smoothing_angle);
    if (t->layer && s->layer)
        std::memmove(t->layer + tp, s->layer + sp,
                     sizeof(int16_t) * static_cast<std::size_t>(count));
    if (copy_history) run(t->history, s->history);
    run(t->attr2i3, s->attr2i3);
    run(t->attr2i4, s->attr2i4);
    run(t->workshop_flags, s->workshop_flags);
    run(t->cam_depth, s->cam_depth);
    if (keep_ids == 0) {
        run(t->linked_id, s->linked_id);
        run(t->persistent_id2, s->persistent_id2);
        run(t->link_slot, s->link_slot);
    }
}

void doc_info_copy_number(PartInfoColumns* t, int tp, const PartInfoColumns* s, int sp) {
    // Both records must already have the number column; it is never made here.
    if (!t || !s || tp < 1 || sp < 1 || !t->persistent_number || !s->persistent_number) return;
    int32_t& slot = t->persistent_number[tp];
    const int32_t value = s->persistent_number[sp];
    const auto old_value = [&slot] { return slot; };
    tally_number_change(*t, tp, old_value, value);
    slot = value;
}

void doc_parts_number_from(Document* doc, int first, const PartInfoColumns* source, int count,
                           int number) {
    if (first < 1 || count < 1) return;
    // Example: number 100, increment 10, first 5 and count 3 give parts 5, 6 and 7 the numbers
    // 100, 110 and 120, and the counter becomes 120. The sums wrap as unsigned 32-bit values.
    const uint32_t step = static_cast<uint32_t>(doc_persistent_increment());
    const int32_t* from = source ? source->persistent_number : nullptr;
    // Copied only where both records have the column: a target column made
    // here (for the first part) had none to copy into for that part.
    const bool had_column = doc->part_info.persistent_number != nullptr;
    auto number_of = [&](int part) {
        return static_cast<int32_t>(static_cast<uint32_t>(number) +
                                    static_cast<uint32_t>(part - first) * step);
    };
    // Parts past the count are not numbered, and a failure to make the column is not reported.
    set_numbers(doc, first, std::min(first + count - 1, doc->parts.count), number_of,
                [&](int part, int32_t* value) {
                    // The source's numbers are read from index 1 onward: the first part takes
                    // from[1], the next from[2]. The copied number only feeds the tally, and each
                    // part ends with its number from number_of.
                    if (!from || (part == first && !had_column)) return false;
                    *value = from[part - first + 1];
                    return true;
                });
    // The counter follows the numbers handed out, also to parts that could
    // not take theirs.
    doc_set_persistent_counter(doc, number_of(first + count - 1));
}

// =============================================================================
// Growers
// =============================================================================

#define KV_INFO_GROWER(field)                              \
    int doc_info_grow_##field(PartInfoColumns* c, int n) { \
        return grow_column(c->field, n);                   \
    }

// Each expansion grows one column to n slots and passes on grow_column's answer. Smoothing angle
// has no grower among these.
KV_INFO_GROWER(material)
KV_INFO_GROWER(core_material)
KV_INFO_GROWER(core_hatch)
KV_INFO_GROWER(layer)
KV_INFO_GROWER(coating_extra_length)
KV_INFO_GROWER(extra_length)
KV_INFO_GROWER(gamma)
KV_INFO_GROWER(persistent_number)
KV_INFO_GROWER(hidden)
KV_INFO_GROWER(cabinet_number)
KV_INFO_GROWER(new_material_id)
KV_INFO_GROWER(fb1_id)
KV_INFO_GROWER(fb2_id)
KV_INFO_GROWER(history)
KV_INFO_GROWER(attr2i3)
KV_INFO_GROWER(attr2i4)
KV_INFO_GROWER(workshop_flags)
KV_INFO_GROWER(linked_id)
KV_INFO_GROWER(persistent_id2)
KV_INFO_GROWER(cam_depth)
KV_INFO_GROWER(link_slot)
#undef KV_INFO_GROWER

// =============================================================================
// Getters
// =============================================================================

const char* doc_part_material(const Document& doc, int part) {
    // The pointer returned points into the column row itself, so it shows any later change to the
    // part's material.
    return text_at(doc.part_info.material, doc, part);
}
const char* doc_part_core_material(const Document& doc, int part) {
    return text_at(doc.part_info.core_material, doc, part);
}
int doc_part_core_hatch(const Document& doc, int part) {
    return value_at(doc.part_info.core_hatch, doc, part, 0);
}
double doc_part_smoothing_angle(const Document& doc, int part) {
    return value_at(doc.part_info.smoothing_angle, doc, part, 0.0);
}

// Unlike doc_part_layer_of, this getter repairs the stored layer. A value of 0 or above the
// maximum is replaced by the current layer and the change is notified, so reading can change the
// model. A missing column or a bad part answers layer 1.
int doc_part_layer(Document* doc, int part) {
    const int16_t* layers = doc->part_info.layer;
    if (!layers || bad_part(*doc, part)) return 1;
    const int v = stored_layer_magnitude(layers[part]);
    if (!layer_needs_repair(v)) return v;
    // A layer no table has: the part moves to the current layer.
    doc_part_set_layer(doc, part, doc_current_layer(*doc));
    doc_part_update_and_notify(doc, part, 0x40, 0, 0, 0, 0, 0, 0);
    // The answer is re-read after the repair, so it is whatever doc_part_set_layer managed to
    // store.
    return stored_layer_magnitude(doc->part_info.layer[part]);
}

int doc_part_layer_of(const Document& doc, int part) {
    const int16_t* layers = doc.part_info.layer;
    if (!layers || bad_part(doc, part)) return 1;
    const int v = stored_layer_magnitude(layers[part]);
    if (!layer_needs_repair(v)) return v;
    // Reports the current layer without storing it. The value goes through int16_t, as a stored
    // layer would, before its magnitude is taken.
    return stored_layer_magnitude(static_cast<int16_t>(doc_current_layer(doc)));
}

double doc_part_coating_extra_length(const Document& doc, int part) {
    return value_at(doc.part_info.coating_extra_length, doc, part, 0.0);
}
double doc_part_extra_length(const Document& doc, int part) {
    return value_at(doc.part_info.extra_length, doc, part, 0.0);
}
double doc_part_gamma(const Document& doc, int part) {
    return value_at(doc.part_info.gamma, doc, part, 0.0);
}
int doc_part_persistent_number(const Document& doc, int part) {
    return value_at(doc.part_info.persistent_number, doc, part, 0);
}
int doc_part_is_hidden(const Document& doc, int part) {
    return value_at(doc.part_info.hidden, doc, part, 0);
}
const char* doc_part_history(const Document& doc, int part) {
    return text_at(doc.part_info.history, doc, part);
}
int doc_part_workshop_flags(const Document& doc, int part) {
    return value_at(doc.part_info.workshop_flags, doc, part, 0);
}
int doc_part_linked_part(const Document& doc, int part) {
    // A linked id of 0 means no link and gives 0; any other id is turned into a part number by
    // doc_part_index_by_id.
    const int id = value_at(doc.part_info.linked_id, doc, part, 0);
    return id == 0 ? 0 : doc_part_index_by_id(doc, id);
}
int doc_part_link_slot(const Document& doc, int part) {
    // A missing link-slot column reads as slot 1, not 0.
    return value_at(doc.part_info.link_slot, doc, part, 1);
}

const char* doc_part_material_name(const Document& doc, int part) {
    // The name lives in one static 256-byte buffer, and each call overwrites what the previous
    // call returned.
    static char name[256];
    // Keeps what path_last_components writes for a count of 1, bounded by the buffer size.
    path_last_components(doc_part_material(doc, part), name, 1, sizeof name);
    return name;
}

// =============================================================================
// Setters
// =============================================================================

#define KV_INFO_SETTER(fn, field, type)                                         \
    int doc_part_set_##fn(Document* doc, int part, type value, int no_create) { \
        return set_part(doc, doc->part_info.field, part, value, no_create);     \
    }

// Each expansion defines a setter with a no_create flag that returns set_part's answer. That is -1
// for a bad part or a column that could not be made, and 0 otherwise, including when no_create
// left a missing column absent.
KV_INFO_SETTER(material, material, const char*)
KV_INFO_SETTER(core_material, core_material, const char*)
KV_INFO_SETTER(core_hatch, core_hatch, int)
KV_INFO_SETTER(coating_extra_length, coating_extra_length, double)
KV_INFO_SETTER(extra_length, extra_length, double)
KV_INFO_SETTER(gamma, gamma, double)
KV_INFO_SETTER(hidden, hidden, int)
KV_INFO_SETTER(cabinet_number, cabinet_number, int)
KV_INFO_SETTER(new_material_id, new_material_id, int)
KV_INFO_SETTER(fb1_id, fb1_id, int)
KV_INFO_SETTER(fb2_id, fb2_id, int)
KV_INFO_SETTER(history, history, const char*)
KV_INFO_SETTER(attr2i3, attr2i3, const char*)
KV_INFO_SETTER(attr2i4, attr2i4, const char*)
KV_INFO_SETTER(workshop_flags, workshop_flags, int)
KV_INFO_SETTER(persistent_id2, persistent_id2, int)
KV_INFO_SETTER(cam_depth, cam_depth, double)
KV_INFO_SETTER(link_slot, link_slot, int)
#undef KV_INFO_SETTER

int doc_part_clear_new_material_id(Document* doc, int part, int /*ignored*/, int no_create) {
    // The third argument is not read; the part's new material id becomes 0.
    return set_part(doc, doc->part_info.new_material_id, part, 0, no_create);
}
int doc_part_set_smoothing_angle(Document* doc, int part, double value) {
    // The smoothing-angle and layer setters always make their column when it is missing.
    return set_part(doc, doc->part_info.smoothing_angle, part, value, 0);
}
int doc_part_set_layer(Document* doc, int part, int value) {
    return set_part(doc, doc->part_info.layer, part, value, 0);
}
namespace {

// Parts 1..n within the count take values[1..n] as set_part stores them one
// by one: the column made when missing.
template <class T, class V>
int set_run(Document* doc, T*& column, const V* values, int n) {
    // values is read from index 1, like the parts, so values[0] is never read. Entries past the
    // part count are dropped.
    const int last = std::min(n, doc->parts.count);
    if (last < 1) return 0;
    if (!column && grow_column(column, doc->parts.capacity + 2) < 0) return -1;
    for (int part = 1; part <= last; ++part) put(column[part], values[part]);
    return 0;
}

}  // namespace

namespace {

// set_run with a block the call owns: the column takes it when it can.
template <class T>
int take_run(Document* doc, T*& column, T* values, int n) {
    // The caller's block is always consumed. Either the column takes it over, or set_run copies
    // its values and the block is released with std::free, so it must come from malloc-family
    // allocation.
    if (column_storage::take_block(column, values, doc->parts.capacity + 2, n, doc->parts.count))
        return 0;
    const int rc = set_run(doc, column, values, n);
    std::free(values);
    return rc;
}

}  // namespace

int doc_parts_take_smoothing_angles(Document* doc, double* values, int n) {
    return take_run(doc, doc->part_info.smoothing_angle, values, n);
}
int doc_parts_take_layers(Document* doc, int16_t* values, int n) {
    return take_run(doc, doc->part_info.layer, values, n);
}
int doc_part_set_persistent_number(Document* doc, int part, int value) {
    // The old number is read through the getter, so a missing column counts as 0 for the tally.
    // The tally only follows a store that succeeded.
    const int before = doc_part_persistent_number(*doc, part);
    const auto old_value = [before] { return before; };
    const int rc = set_part(doc, doc->part_info.persistent_number, part, value, 0);
    if (rc == 0) tally_number_change(doc->part_info, part, old_value, value);
    return rc;
}
int doc_part_set_linked_id(Document* doc, int part, int value) {
    return set_part(doc, doc->part_info.linked_id, part, value, 0);
}

// =============================================================================
// Persistent parts-list numbers
// =============================================================================

int doc_part_persistent_number_max(const Document& doc) {
    // Only the parts added since the last query are counted. All are counted
    // again when the count fell below the parts counted (a part gone may have
    // held the highest) or when the part that last lost the highest number
    // has not got it back.
    PersistentNumberTally& tally = doc.part_info.number_tally;
    // The tally is updated through the const document, so this query changes it as a side effect.
    const int count = doc.parts.count < 0 ? 0 : doc.parts.count;
    const int32_t* numbers = doc.part_info.persistent_number;
    // A part list shorter than the counted range starts the tally over.
    if (count < tally.parts) tally = PersistentNumberTally{};
    // The part that lost the highest number must hold it again. Otherwise the highest may now be
    // lower, and every part is counted again.
    if (tally.lowered != 0 &&
        (numbers == nullptr || static_cast<uint32_t>(numbers[tally.lowered]) != tally.highest))
        tally = PersistentNumberTally{};
    uint32_t highest = tally.highest;
    // Only the parts after those already counted are read. Example: with a tally of 10 parts and
    // highest 50, 12 parts now and numbers[11] = 70, the highest becomes 70. The tally then stores
    // 12 parts, highest 70 and no lowered part.
    for (int p = tally.parts + 1; numbers && p <= count; ++p) {
        const uint32_t v = static_cast<uint32_t>(numbers[p]);
        if (v > highest) highest = v;
    }
    tally = PersistentNumberTally{count, highest, 0};
    const uint32_t counter = static_cast<uint32_t>(doc_persistent_counter());
    // The answer is the larger of the counter and the highest number, compared unsigned. With
    // counter 60 and highest 70, it is 70.
    return static_cast<int>(counter > highest ? counter : highest);
}

int doc_persistent_counter_after(Document* doc, int number) {
    // Wraps like the stored 32-bit numbers it is compared with.
    const int next = static_cast<int>(static_cast<uint32_t>(number) +
                                      static_cast<uint32_t>(doc_persistent_increment()));
    doc_set_persistent_counter(doc, next);
    return next;
}

int doc_persistent_counter_update(Document* doc) {
    // The counter moves one increment past the higher of the stored counter and every part's
    // number.
    return doc_persistent_counter_after(doc, doc_part_persistent_number_max(*doc));
}

int doc_part_assign_persistent_number(Document* doc, int part) {
    if (bad_part(*doc, part)) return -1;
    // The part takes the counter's present value; the counter itself is not advanced here.
    return doc_part_set_persistent_number(doc, part, doc_persistent_counter()) < 0 ? -1 : 0;
}

// =============================================================================
// Per-part data across tables
// =============================================================================

int doc_part_copy_attributes(Document* doc, int target, int source, int mode, int keep_ref_points) {
    // Reference points are copied only when keep_ref_points is 0, while doc_own_coos_copy always
    // runs.
    if (keep_ref_points == 0) doc_refpts_copy_item(target, source, &doc->part_refpts);
    doc_own_coos_copy(target, source, doc->own_coos);
    PartEntry* entries = doc->parts.entries;
    // The type is bounded by capacity, not by the part count. A negative source type is stored as
    // its magnitude.
    if (entries && target >= 1 && source >= 1 && target <= doc->parts.capacity &&
        source <= doc->parts.capacity) {
        const int32_t type = entries[source].type;
        entries[target].type = type < 0 ? -type : type;
    }
    // mode is passed as keep_ids to the info copy, so a nonzero mode keeps the target's numbers
    // and ids there. History is always copied, and the call always answers 0.
    doc_attr_copy_item(1, 0, &doc->part_attributes, target, &doc->part_attributes, source, mode);
    doc_info_copy_item(1, 0, &doc->part_info, target, &doc->part_info, source, mode, 1);
    return 0;
}

int doc_part_has_face_coating(Document* doc, int part) {
    // The thickness is computed first, with its value unused, before its two faces are read.
    doc_part_thickness(doc, part);
    int first = 0;
    int second = 0;
    doc_part_thickness_faces(doc, part, &first, &second);
    // A face number of 0 counts as coated, and the answer is 1 only when both faces pass.
    const bool first_coated = first == 0 || hatch_face_covering_id(*doc, first) != 0;
    const bool second_coated = second == 0 || hatch_face_covering_id(*doc, second) != 0;
    return first_coated && second_coated ? 1 : 0;
}

namespace {

// A part's pair record: role (0 none, 1 first, 2 second), partner part and
// two values, four ints per part slot.
constexpr int kPairWords = 4;

}  // namespace

void doc_part_pair_move(Document* doc, int target, int source) {
    int* links = doc->part_pair_links;
    // Nothing moves while the pair counter is below 1, when the table is missing, or when a part
    // would move onto itself.
    if (target == source || doc->part_pair_counter < 1 || !links) return;
    const int room = doc->parts.capacity;
    if (target < 1 || source < 1 || target > room || source > room) return;
    // Word 1 of each four-word record is the partner. The source's record moves to the target, and
    // the source slot is zeroed.
    int* t = &links[kPairWords * target];
    int* s = &links[kPairWords * source];
    for (int w = 0; w < kPairWords; ++w) {
        t[w] = s[w];
        s[w] = 0;
    }
    const int partner = t[1];
    // With a partner, the partner's word 1 is pointed at the target. Without one, the first other
    // part whose word 1 names the source is repointed instead.
    if (partner >= 1) {
        if (partner <= room) links[kPairWords * partner + 1] = target;
        return;
    }
    for (int i = 1; i <= doc->parts.count && i <= room; ++i) {
        if (i != target && i != source && links[kPairWords * i + 1] == source) {
            links[kPairWords * i + 1] = target;
            return;
        }
    }
}

// =============================================================================
// Column usage for the project writer
// =============================================================================

namespace {

template <std::size_t W>
bool any_text(char (*column)[W], int count) {
    // True when any part 1..count has non-empty text; a missing column gives false.
    for (int p = 1; column && p <= count; ++p) {
        if (column[p][0] != '\0') return true;
    }
    return false;
}

bool any_int(const int32_t* column, int count, bool positive_only = false) {
    // With positive_only, negative values do not count as used.
    for (int p = 1; column && p <= count; ++p) {
        if (positive_only ? column[p] > 0 : column[p] != 0) return true;
    }
    return false;
}

// "number": a magnitude above the shared tolerance; "double": any nonzero.
bool any_number(const double* column, int count) {
    for (int p = 1; column && p <= count; ++p) {
        if (std::fabs(column[p]) > geom_tolerance) return true;
    }
    return false;
}

bool any_double(const double* column, int count) {
    for (int p = 1; column && p <= count; ++p) {
        if (column[p] != 0.0) return true;
    }
    return false;
}

}  // namespace

void doc_column_flags_init(int flags[kPartColumnFlagCount], int value) {
    // All kPartColumnFlagCount entries take the value.
    for (int i = 0; i < kPartColumnFlagCount; ++i) flags[i] = value;
}

void doc_part_columns_used(int flags[kPartColumnFlagCount], int n, const PartInfoColumns* info,
                           const AttributeColumns* attr) {
    doc_column_flags_init(flags, 0);
    // With no parts or a missing record every flag stays 0, including flags 15 and 22, which are
    // otherwise always set.
    if (n < 1 || !info || !attr) return;
    // flags[k - 1] is flag k, in the order the writer stores them.
    auto set = [flags](int k, bool on) {
        // A flag is only ever raised, never cleared. Flag 13 reads flags[7] to flags[11], which
        // are flags 8 to 12 (custom texts 2 to 6, not custom text 1). Flag 34 reads flags 25 and
        // 26 (link slot and core hatch). Those sets must therefore come after the ones they read.
        if (on) flags[k - 1] = 1;
    };
    set(1, any_text(attr->name, n));
    set(2, any_text(attr->article_number, n));
    set(3, any_text(attr->price_text, n));
    set(4, any_text(info->material, n));
    set(5, any_text(attr->designation, n));
    set(6, any_text(attr->dimension_text, n));
    set(7, any_text(attr->custom_text1, n));
    set(8, any_text(attr->custom_text2, n));
    set(9, any_text(attr->custom_text3, n));
    set(10, any_text(attr->custom_text4, n));
    set(11, any_text(attr->custom_text5, n));
    set(12, any_text(attr->custom_text6, n));
    set(13, flags[7] || flags[8] || flags[9] || flags[10] || flags[11]);
    set(14, any_text(attr->construction_type, n));
    set(15, true);
    set(16, any_number(attr->weight, n));
    set(17, any_text(info->history, n));
    set(18, any_text(info->attr2i3, n));
    set(19, any_text(info->attr2i4, n));
    set(20, any_int(info->workshop_flags, n));
    set(21, any_int(info->linked_id, n));
    set(22, true);
    set(23, any_int(info->persistent_id2, n));
    set(24, any_number(info->cam_depth, n));
    set(25, any_int(info->link_slot, n));
    set(26, any_int(info->core_hatch, n));
    set(27, any_int(info->hidden, n));
    set(28, any_int(info->cabinet_number, n));
    set(29, any_int(info->fb1_id, n));
    set(30, any_int(info->fb2_id, n));
    set(31, any_double(info->coating_extra_length, n));
    set(32, any_double(info->extra_length, n));
    set(33, any_double(info->gamma, n));
    set(34, flags[24] || flags[25]);
    set(35, any_int(info->new_material_id, n, true));
    set(36, any_text(info->core_material, n));
    set(37, any_text(attr->position_number, n));
    set(38, any_text(attr->action_string, n));
}
