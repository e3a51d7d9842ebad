// Attribute columns of parts, groups, non-geometric objects and the project,
// and the persistent part ids. See attribute_columns.h.
#include "model/attribute_columns.h"

#include <algorithm>

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "foundation/string_utils.h"
#include "model/change_notify.h"
#include "model/column_storage.h"
#include "model/part_table.h"

namespace {

using column_storage::copy_column;
using column_storage::copy_run;
using column_storage::grow_column;
using column_storage::put;

// The text columns, as members: the generic code treats them alike.
template <class F>
void for_each_text_member(F&& f) {
    using C = AttributeColumns;
    // The calls run in this order for every generic pass: resize, free, emptiness test and
    // defaults. A new text column must be listed here to take part in them.
    f(&C::name);
    f(&C::article_number);
    f(&C::designation);
    f(&C::price_text);
    f(&C::dimension_text);
    f(&C::custom_text1);
    f(&C::custom_text2);
    f(&C::custom_text3);
    f(&C::custom_text4);
    f(&C::custom_text5);
    f(&C::custom_text6);
    f(&C::position_number);
    f(&C::construction_type);
    f(&C::action_string);
    f(&C::tags);
}

// The text columns of one set.
template <class Columns, class F>
void for_each_text(Columns& c, F&& f) {
    // Each member pointer is applied to this set, so f receives a reference to the column pointer
    // itself and can grow or free it.
    for_each_text_member([&](auto member) { f(c.*member); });
}

// Every column of the set but ids and group keys.
template <class Columns, class F>
void for_each_optional(Columns& c, F&& f) {
    // ids and group_keys are left out because the resize and free functions handle them directly,
    // with no presence test.
    f(c.multiplier);
    f(c.weight);
    for_each_text(c, f);
}

// The name setters cut at 255 bytes: the column is 256 wide, so the bounded
// copy does it, at a whole character, without touching the caller's text.
template <class T, class V>
int set_item(T*& column, int capacity, int item, V value, int no_create) {
    // An item outside 1..capacity is ignored and returns 0. The result is -1 only when creating
    // the column fails.
    if (item < 1 || item > capacity) return 0;
    if (!column) {
        if (no_create) return 0;
        // A missing column is created with capacity + 2 slots, indices 0..capacity+1, so every
        // 1-based item up to capacity fits.
        if (grow_column(column, capacity + 2) < 0) return -1;
    }
    put(column[item], value);
    return 0;
}

// Text of a part; "" when the column is absent or the part out of range.
template <std::size_t W>
const char* text_at(char (*column)[W], const Document& doc, int part) {
    // An empty literal is returned rather than null, so callers can use the result without
    // checking it.
    if (!column || part < 1 || part > doc.parts.count) return "";
    return column[part];
}

int part_capacity(const Document& doc) {
    return doc.parts.capacity;
}

}  // namespace

// =============================================================================
// Whole-record operations
// =============================================================================

int doc_attr_resize_all(AttributeColumns* c, int n) {
    // Every column is grown, which creates the absent optional ones; doc_attr_resize_present
    // creates them only when all is set.
    grow_column(c->ids, n);
    grow_column(c->group_keys, n);
    for_each_optional(*c, [n](auto*& column) { grow_column(column, n); });
    return 0;
}

int doc_attr_resize_present(AttributeColumns* c, int n, int all) {
    grow_column(c->ids, n);
    grow_column(c->group_keys, n);
    for_each_optional(*c, [n, all](auto*& column) {
        // When all is 0, only columns that already exist grow; ids and group keys always grow.
        if (column || all) grow_column(column, n);
    });
    return 0;
}

int doc_attr_make_missing(AttributeColumns* c, int n, AttributeColumns* made) {
    return column_storage::make_missing(c, n, made, &AttributeColumns::ids,
                                        &AttributeColumns::group_keys);
}

void doc_attr_free(AttributeColumns* c) {
    std::free(c->ids);
    std::free(c->group_keys);
    // Resetting to a value-initialised set nulls every pointer, so doc_attr_empty holds
    // afterwards.
    for_each_optional(*c, [](auto*& column) { std::free(column); });
    *c = AttributeColumns{};
}

bool doc_attr_empty(const AttributeColumns& c) {
    // The result is true only when no column at all, ids and group keys included, is allocated.
    bool none = c.ids == nullptr && c.group_keys == nullptr;
    for_each_optional(c, [&none](auto* const& column) { none = none && column == nullptr; });
    return none;
}

void doc_attr_defaults(int item, int capacity, AttributeColumns* c) {
    // Ids, group keys and multipliers create their column if it is missing. Weight and the texts
    // pass no_create 1, so they are written only into columns that already exist.
    doc_attr_set_id(c, capacity, item, 0);
    doc_attr_set_group_key(c, capacity, item, 0);
    doc_attr_set_multiplier(c, capacity, item, 1.0);
    doc_attr_set_weight(c, capacity, item, 0.0, 1);
    for_each_text(*c, [=](auto*& column) { set_item(column, capacity, item, "", 1); });
}

namespace {

// set_item for items first..last of one column.
template <class T, class V>
void fill_items(T*& column, int capacity, int first, int last, V value, int no_create) {
    // A missing column follows the same rule as set_item: it is skipped under no_create, otherwise
    // created with capacity + 2 slots.
    if (!column) {
        if (no_create) return;
        if (grow_column(column, capacity + 2) < 0) return;
    }
    for (int item = first; item <= last; ++item) put(column[item], value);
}

}  // namespace

void doc_attr_defaults_range(int first, int last, int capacity, AttributeColumns* c,
                             const AttributeColumns* keep, const AttributeColumns* zeroed) {
    // The range is clamped to 1..capacity. For example, first 0 and last capacity + 5 become
    // 1..capacity, and a range that ends up empty returns.
    first = std::max(first, 1);
    last = std::min(last, capacity);
    if (first > last) return;
    auto fill = [&](auto member, auto value, int no_create) {
        const bool zero = column_storage::zero_value(value);
        // A column is skipped when keep has it. It is also skipped when the default counts as zero
        // for column_storage::zero_value and zeroed has that column.
        if (!(keep && keep->*member) && !(zero && zeroed && zeroed->*member))
            fill_items(c->*member, capacity, first, last, value, no_create);
    };
    using C = AttributeColumns;
    fill(&C::ids, 0, 0);
    fill(&C::group_keys, 0, 0);
    fill(&C::multiplier, 1.0, 0);
    fill(&C::weight, 0.0, 1);
    // Weight and texts never create a column here, matching doc_attr_defaults.
    for_each_text_member([&](auto member) { fill(member, "", 1); });
}

void doc_attr_copy_item(int no_create, int grow_to, AttributeColumns* t, int ti,
                        const AttributeColumns* s, int si, int mode) {
    if (!t || !s || ti < 1 || si < 1) return;
    // Mode 0 copies ids, group keys and the position number. Mode 1 copies neither. Any other mode
    // copies the position number but not the ids or group keys.
    if (mode == 0) {
        copy_column(t->ids, ti, s->ids, si, no_create, grow_to);
        copy_column(t->group_keys, ti, s->group_keys, si, no_create, grow_to);
    }
    if (mode != 1) {
        copy_column(t->position_number, ti, s->position_number, si, no_create, grow_to);
    }
    // The multiplier is written even when the source has none: 1.0 then.
    if (s->multiplier) {
        copy_column(t->multiplier, ti, s->multiplier, si, no_create, grow_to);
    } else if (t->multiplier ||
               (!no_create && grow_column(t->multiplier, grow_to > ti ? grow_to : ti + 1) == 0)) {
        t->multiplier[ti] = 1.0;
    }
    copy_column(t->weight, ti, s->weight, si, no_create, grow_to);
    copy_column(t->name, ti, s->name, si, no_create, grow_to);
    copy_column(t->article_number, ti, s->article_number, si, no_create, grow_to);
    copy_column(t->designation, ti, s->designation, si, no_create, grow_to);
    copy_column(t->price_text, ti, s->price_text, si, no_create, grow_to);
    copy_column(t->dimension_text, ti, s->dimension_text, si, no_create, grow_to);
    copy_column(t->custom_text1, ti, s->custom_text1, si, no_create, grow_to);
    copy_column(t->custom_text2, ti, s->custom_text2, si, no_create, grow_to);
    copy_column(t->custom_text3, ti, s->custom_text3, si, no_create, grow_to);
    copy_column(t->custom_text4, ti, s->custom_text4, si, no_create, grow_to);
    copy_column(t->custom_text5, ti, s->custom_text5, si, no_create, grow_to);
    copy_column(t->custom_text6, ti, s->custom_text6, si, no_create, grow_to);
    copy_column(t->construction_type, ti, s->construction_type, si, no_create, grow_to);
    copy_column(t->action_string, ti, s->action_string, si, no_create, grow_to);
    copy_column(t->tags, ti, s->tags, si, no_create, grow_to);
}

void doc_attr_copy_items(int no_create, int grow_to, AttributeColumns* t, int ti,
                         const AttributeColumns* s, int si, int count, int mode) {
    if (!t || !s || ti < 1 || si < 1 || count < 1) return;
    // last is the final target index of the run. For example, ti = 3 with count = 4 gives last =
    // 6, and target items 3..6 are written.
    const int last = ti + count - 1;
    auto run = [&](auto*& target, auto* const& source) {
        copy_run(target, ti, source, si, count, no_create, grow_to);
    };
    if (mode == 0) {
        run(t->ids, s->ids);
        run(t->group_keys, s->group_keys);
    }
    if (mode != 1) run(t->position_number, s->position_number);
    if (s->multiplier) {
        run(t->multiplier, s->multiplier);
    } else if (t->multiplier ||
               (!no_create &&
                grow_column(t->multiplier, grow_to > last ? grow_to : last + 1) == 0)) {
        // The fill covers ti..last inclusive, matching the run the other columns copy.
        std::fill(t->multiplier + ti, t->multiplier + last + 1, 1.0);
    }
    run(t->weight, s->weight);
    run(t->name, s->name);
    run(t->article_number, s->article_number);
    run(t->designation, s->designation);
    run(t->price_text, s->price_text);
    run(t->dimension_text, s->dimension_text);
    run(t->custom_text1, s->custom_text1);
    run(t->custom_text2, s->custom_text2);
    run(t->custom_text3, s->custom_text3);
    run(t->custom_text4, s->custom_text4);
    run(t->custom_text5, s->custom_text5);
    run(t->custom_text6, s->custom_text6);
    run(t->construction_type, s->construction_type);
    run(t->action_string, s->action_string);
    run(t->tags, s->tags);
}

// =============================================================================
// Growers and generic setters
// =============================================================================

#define KV_ATTR_GROWER(fn, field)                        \
    int doc_attr_grow_##fn(AttributeColumns* c, int n) { \
        return grow_column(c->field, n);                 \
    }

// Each grower returns grow_column's result for its single column and creates it when absent.
KV_ATTR_GROWER(ids, ids)
KV_ATTR_GROWER(group_keys, group_keys)
KV_ATTR_GROWER(multiplier, multiplier)
KV_ATTR_GROWER(weight, weight)
KV_ATTR_GROWER(name, name)
KV_ATTR_GROWER(article_number, article_number)
KV_ATTR_GROWER(designation, designation)
KV_ATTR_GROWER(price_text, price_text)
KV_ATTR_GROWER(dimension_text, dimension_text)
KV_ATTR_GROWER(custom_text1, custom_text1)
KV_ATTR_GROWER(custom_text2, custom_text2)
KV_ATTR_GROWER(custom_text3, custom_text3)
KV_ATTR_GROWER(custom_text4, custom_text4)
KV_ATTR_GROWER(custom_text5, custom_text5)
KV_ATTR_GROWER(custom_text6, custom_text6)
KV_ATTR_GROWER(position_number, position_number)
KV_ATTR_GROWER(construction_type, construction_type)
KV_ATTR_GROWER(action_string, action_string)
KV_ATTR_GROWER(any_tags, tags)
#undef KV_ATTR_GROWER

int doc_attr_set_id(AttributeColumns* c, int capacity, int item, int value) {
    // Ids, group keys and multipliers always create their column, while weight leaves that choice
    // to the caller.
    return set_item(c->ids, capacity, item, value, 0);
}
int doc_attr_set_group_key(AttributeColumns* c, int capacity, int item, int value) {
    return set_item(c->group_keys, capacity, item, value, 0);
}
int doc_attr_set_multiplier(AttributeColumns* c, int capacity, int item, double value) {
    return set_item(c->multiplier, capacity, item, value, 0);
}
int doc_attr_set_weight(AttributeColumns* c, int capacity, int item, double value, int no_create) {
    return set_item(c->weight, capacity, item, value, no_create);
}

#define KV_ATTR_TEXT_SETTER(fn, field)                                                   \
    int doc_attr_set_##fn(AttributeColumns* c, int capacity, int item, const char* text, \
                          int no_create) {                                               \
        return set_item(c->field, capacity, item, text, no_create);                      \
    }

KV_ATTR_TEXT_SETTER(name, name)
KV_ATTR_TEXT_SETTER(article_number, article_number)
KV_ATTR_TEXT_SETTER(designation, designation)
KV_ATTR_TEXT_SETTER(price_text, price_text)
KV_ATTR_TEXT_SETTER(dimension_text, dimension_text)
KV_ATTR_TEXT_SETTER(custom_text1, custom_text1)
KV_ATTR_TEXT_SETTER(custom_text2, custom_text2)
KV_ATTR_TEXT_SETTER(custom_text3, custom_text3)
KV_ATTR_TEXT_SETTER(custom_text4, custom_text4)
KV_ATTR_TEXT_SETTER(custom_text5, custom_text5)
KV_ATTR_TEXT_SETTER(custom_text6, custom_text6)
KV_ATTR_TEXT_SETTER(position_number, position_number)
KV_ATTR_TEXT_SETTER(construction_type, construction_type)
KV_ATTR_TEXT_SETTER(action_string, action_string)
KV_ATTR_TEXT_SETTER(any_tags, tags)
#undef KV_ATTR_TEXT_SETTER

// =============================================================================
// Part getters
// =============================================================================

const char* doc_part_name(const Document& doc, int part) {
    // Only the part name is trimmed here; the other part getters return the stored text as it is.
    return string_trim_static(text_at(doc.part_attributes.name, doc, part));
}

// Parses a trailing number as a part index and cuts the name before the digits, but only on
// success. For example, "Beam012" with 20 parts gives start 4, skips the zero, reads 12, leaves
// "Beam" and returns 12. "Beam", "Beam0" and "Beam99" give -1 and leave the name unchanged.
int doc_part_index_from_name(const Document& doc, char* name) {
    if (!name) return -1;
    const std::size_t end = std::strlen(name);
    std::size_t start = end;
    while (start > 0 && name[start - 1] >= '0' && name[start - 1] <= '9') --start;
    if (start == end) return -1;
    // More digits than any part count has: out of range without overflowing.
    std::size_t first = start;
    while (first < end && name[first] == '0') ++first;
    // Leading zeros are not counted, so "0000000012" still parses as 12, while ten significant
    // digits are rejected.
    if (end - first > 9) return -1;
    const long value = first == end ? 0 : std::strtol(name + first, nullptr, 10);
    if (value < 1 || value > doc_part_count(doc)) return -1;
    name[start] = '\0';
    return static_cast<int>(value);
}

#define KV_PART_TEXT_GETTER(field)                                \
    const char* doc_part_##field(const Document& doc, int part) { \
        return text_at(doc.part_attributes.field, doc, part);     \
    }

KV_PART_TEXT_GETTER(article_number)
KV_PART_TEXT_GETTER(designation)
KV_PART_TEXT_GETTER(price_text)
KV_PART_TEXT_GETTER(dimension_text)
KV_PART_TEXT_GETTER(custom_text1)
KV_PART_TEXT_GETTER(custom_text2)
KV_PART_TEXT_GETTER(custom_text3)
KV_PART_TEXT_GETTER(custom_text4)
KV_PART_TEXT_GETTER(custom_text5)
KV_PART_TEXT_GETTER(custom_text6)
KV_PART_TEXT_GETTER(position_number)
KV_PART_TEXT_GETTER(construction_type)
#undef KV_PART_TEXT_GETTER

double doc_part_weight(const Document& doc, int part) {
    const double* w = doc.part_attributes.weight;
    if (!w || part < 1 || part > doc.parts.count) return 0.0;
    return w[part];
}

const char* doc_group_name(const Document& doc, int group) {
    const auto* names = doc.groups.attributes.name;
    // An absent column or an out-of-range group gives trimmed empty text, never null.
    if (!names || group < 1 || group > doc.groups.count) return string_trim_static("");
    return string_trim_static(names[group]);
}

// =============================================================================
// Part identity
// =============================================================================

int doc_part_id(const Document& doc, int part) {
    const int* ids = doc.part_attributes.ids;
    // Id 0 is returned both for a part without an id and for an absent column.
    if (!ids || part < 1 || part > doc.parts.count) return 0;
    return ids[part];
}

int doc_part_group_key(const Document& doc, int part) {
    const int* keys = doc.part_attributes.group_keys;
    if (!keys || part < 1 || part > doc.parts.count) return 0;
    return keys[part];
}

int doc_part_set_id(Document* doc, int part, int id) {
    // These setters accept only parts up to the current count, although the column setter would
    // accept any item up to capacity.
    if (part < 1 || part > doc->parts.count) return -1;
    return doc_attr_set_id(&doc->part_attributes, part_capacity(*doc), part, id) < 0 ? -1 : 0;
}

int doc_part_set_group_key(Document* doc, int part, int key) {
    if (part < 1 || part > doc->parts.count) return -1;
    return doc_attr_set_group_key(&doc->part_attributes, part_capacity(*doc), part, key) < 0 ? -1
                                                                                             : 0;
}

int doc_part_change_id(Document* doc, int part, int id) {
    if (part < 1 || part > doc->parts.count) return -1;
    // Setting the id a part already has sends no notification.
    if (doc_part_id(*doc, part) == id) return 0;
    // The parts lists drop the item under its old id, then add it anew.
    doc_part_update_and_notify(doc, part, 0x800, 0, 0, 0, 0, 0, 0);
    doc_part_set_id(doc, part, id);
    doc_part_update_and_notify(doc, part, 0x1000, 0, 0, 0, 0, 0, 0);
    return 0;
}

int doc_part_index_by_id(const Document& doc, int id) {
    const int* ids = doc.part_attributes.ids;
    // Id 0 is never looked up, because 0 also means "not found". When several parts share an id,
    // the lowest part number wins.
    if (id == 0 || !ids) return 0;
    for (int p = 1; p <= doc.parts.count; ++p) {
        if (ids[p] == id) return p;
    }
    return 0;
}

int doc_part_id_max(const Document& doc) {
    return doc.part_id_max;
}

int doc_set_part_id_max(Document* doc, int value) {
    doc->part_id_max = value;
    return 0;
}

int doc_part_id_max_update(Document* doc) {
    // Ids are compared as unsigned, so a negative id outranks every positive one. For example, ids
    // {5, -1} store -1 as the maximum.
    uint32_t highest = 0;
    const int* ids = doc->part_attributes.ids;
    for (int p = 1; ids && p <= doc->parts.count; ++p) {
        const uint32_t v = static_cast<uint32_t>(ids[p]);
        if (v > highest) highest = v;
    }
    doc->part_id_max = static_cast<int>(highest);
    return doc->part_id_max;
}

// =============================================================================
// Table setters
// =============================================================================

namespace {

// A table setter: store when the item lies within the owning capacity; 0 in
// every case.
template <class T, class V>
int table_set(T*& column, int capacity, int item, V value) {
    // The result is 0 even when the item was out of range or the column could not be created.
    set_item(column, capacity, item, value, 0);
    return 0;
}

}  // namespace

#define KV_TABLE_TEXT_SETTER(prefix, set, field, capacity)                      \
    int doc_##prefix##_set_##field(Document* doc, int item, const char* text) { \
        return table_set(doc->set.field, capacity, item, text);                 \
    }

// Part setters are bounded by parts.capacity, so items beyond the current count up to capacity are
// accepted.
#define KV_PART_SETTER(field) \
    KV_TABLE_TEXT_SETTER(part, part_attributes, field, doc->parts.capacity)
#define KV_GROUP_SETTER(field) \
    KV_TABLE_TEXT_SETTER(group, groups.attributes, field, doc->groups.capacity)

KV_PART_SETTER(name)
KV_PART_SETTER(article_number)
KV_PART_SETTER(designation)
KV_PART_SETTER(price_text)
KV_PART_SETTER(dimension_text)
KV_PART_SETTER(custom_text1)
KV_PART_SETTER(custom_text2)
KV_PART_SETTER(custom_text3)
KV_PART_SETTER(custom_text4)
KV_PART_SETTER(custom_text5)
KV_PART_SETTER(custom_text6)
KV_PART_SETTER(position_number)
KV_PART_SETTER(construction_type)
KV_PART_SETTER(action_string)

KV_GROUP_SETTER(name)
KV_GROUP_SETTER(article_number)
KV_GROUP_SETTER(designation)
KV_GROUP_SETTER(price_text)
KV_GROUP_SETTER(dimension_text)
KV_GROUP_SETTER(custom_text1)
KV_GROUP_SETTER(custom_text2)
KV_GROUP_SETTER(custom_text3)
KV_GROUP_SETTER(custom_text4)
KV_GROUP_SETTER(custom_text5)
KV_GROUP_SETTER(custom_text6)
KV_GROUP_SETTER(position_number)
KV_GROUP_SETTER(construction_type)
#undef KV_GROUP_SETTER
#undef KV_PART_SETTER
#undef KV_TABLE_TEXT_SETTER

int doc_part_set_weight(Document* doc, int part, double value) {
    return table_set(doc->part_attributes.weight, doc->parts.capacity, part, value);
}
int doc_part_set_multiplier(Document* doc, int part, double value) {
    return table_set(doc->part_attributes.multiplier, doc->parts.capacity, part, value);
}
int doc_parts_take_multipliers(Document* doc, double* values, int n) {
    double*& column = doc->part_attributes.multiplier;
    const int capacity = doc->parts.capacity;
    // When take_block returns true, the function returns without freeing values, so the block then
    // belongs to the column.
    if (column_storage::take_block(column, values, capacity + 2, n, doc->parts.count)) return 0;
    // Otherwise at most capacity items are copied from values[1..]: n = 10 with capacity 8 copies
    // parts 1..8. values is freed on this path in every case.
    const int last = std::min(n, capacity);
    int rc = 0;
    if (last >= 1 && (column || grow_column(column, capacity + 2) == 0)) {
        for (int part = 1; part <= last; ++part) column[part] = values[part];
    } else if (last >= 1) {
        // The result is -1 only when items were due but the missing column could not be created.
        rc = -1;
    }
    std::free(values);
    return rc;
}
int doc_group_set_weight(Document* doc, int group, double value) {
    return table_set(doc->groups.attributes.weight, doc->groups.capacity, group, value);
}
int doc_group_set_multiplier(Document* doc, int group, double value) {
    return table_set(doc->groups.attributes.multiplier, doc->groups.capacity, group, value);
}
int doc_ngo_set_weight(Document* doc, int object, double value) {
    return table_set(doc->ngos.attributes.weight, doc->ngos.capacity, object, value);
}
int doc_ngo_set_multiplier(Document* doc, int object, double value) {
    return table_set(doc->ngos.attributes.multiplier, doc->ngos.capacity, object, value);
}
// The project is item 1 of a set of capacity 1: a missing column gets 3 items.
int doc_project_set_weight(Document* doc, int item, double value) {
    // Any item other than 1 is ignored and still returns 0.
    return table_set(doc->project_attributes.weight, 1, item, value);
}
int doc_project_set_multiplier(Document* doc, int item, double value) {
    return table_set(doc->project_attributes.multiplier, 1, item, value);
}
