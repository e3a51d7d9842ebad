// Part visibility and the renumbering of persistent part ids (see
// part_visibility.h).
#include "model/part_visibility.h"

#include <algorithm>
#include <new>

#include "model/attribute_columns.h"
#include "model/cabinet_configs.h"
#include "model/change_notify.h"
#include "model/part_info_columns.h"
#include "model/relations.h"
#include "model/services_used.h"

namespace {

void set_hidden(Document* doc, int part, int hidden, bool announce) {
    // A number outside the table is ignored by the setter and announced to
    // nobody.
    if (doc_part_set_hidden(doc, part, hidden, 0) < 0) return;
    if (announce) doc_part_update_and_notify(doc, part, kPartChangedVisibility, 0, 0, 0, 0, 0, 0);
}

void redraw(Document* doc) {
    view_redraw_all(doc);
    view_update_all();
}

void remap(const Document& doc, int* id, const PartIdRenumbering& table) {
    int32_t v = *id;
    doc_part_id_remap(doc, &v, table);
    *id = v;
}

}  // namespace

// =============================================================================
// Visibility
// =============================================================================

void doc_show_all_parts(Document* doc) {
    for (int part = doc->parts.count; part >= 1; --part) set_hidden(doc, part, 0, true);
    dim_invalidate_display_all(doc);
    redraw(doc);
    input_refresh_command_ui();
}

void doc_hide_parts(Document* doc, const IntList* parts) {
    for (int i = 1; parts != nullptr && parts->items != nullptr && i <= parts->count; ++i) {
        const int part = parts->items[i];
        set_hidden(doc, part, 1, true);
        dim_invalidate_part_display(doc, part);
    }
    redraw(doc);
    input_refresh_command_ui();
}

void doc_isolate_parts(Document* doc, const IntList* parts) {
    for (int part = doc->parts.count; part >= 1; --part) set_hidden(doc, part, 1, true);
    for (int i = 1; parts != nullptr && parts->items != nullptr && i <= parts->count; ++i)
        set_hidden(doc, parts->items[i], 0, false);
    dim_invalidate_display_all(doc);
    redraw(doc);
}

// =============================================================================
// Renumbering
// =============================================================================

bool doc_part_id_renumbering_build(const Document& doc, PartIdRenumbering* table) {
    const int n = doc.parts.count;
    try {
        table->by_old_id.clear();
        table->new_ids.assign(static_cast<std::size_t>(n) + 1, 0);
        // Rows (old id, part), in the unsigned order of the old ids and
        // among equal ids by part number; the k-th row's part gets id k.
        // The first row of an old id is its lowest part number.
        auto take_row = [table](std::size_t k, uint32_t id, int32_t part, bool first_of_id) {
            const int32_t new_id = static_cast<int32_t>(k + 1);
            table->new_ids[static_cast<std::size_t>(part)] = new_id;
            if (first_of_id) table->by_old_id.emplace_back(static_cast<int32_t>(id), new_id);
        };
        // The ids of parts 1..n as doc_part_id gives them: 0 without the column.
        const int* ids = doc.part_attributes.ids;
        auto id_of = [ids](int part) { return ids ? static_cast<uint32_t>(ids[part]) : 0u; };
        bool ascending = true;
        for (int part = 2; ids && part <= n && ascending; ++part)
            ascending = id_of(part - 1) <= id_of(part);
        if (ascending) {
            // One row per distinct id: a table read with every id 0 holds one
            // row, and asks the heap for no block as large as the parts.
            std::size_t distinct = n > 0 ? 1 : 0;
            for (int part = 2; ids && part <= n; ++part) distinct += ids[part] != ids[part - 1];
            table->by_old_id.reserve(distinct);
            // Parts usually carry their ids in ascending order already: the
            // rows are the parts in order, the k-th part's new id is k.
            int32_t* new_ids = table->new_ids.data();
            for (int part = 1; part <= n; ++part) new_ids[part] = part;
            uint32_t previous = 0;
            for (int part = 1; part <= n; ++part) {
                const uint32_t id = id_of(part);
                if (part == 1 || id != previous)
                    table->by_old_id.emplace_back(static_cast<int32_t>(id), part);
                previous = id;
            }
        } else {
            table->by_old_id.reserve(static_cast<std::size_t>(n));
            std::vector<std::pair<uint32_t, int32_t>> rows;
            rows.reserve(static_cast<std::size_t>(n));
            for (int part = 1; part <= n; ++part) rows.emplace_back(id_of(part), part);
            std::sort(rows.begin(), rows.end());
            for (std::size_t k = 0; k < rows.size(); ++k)
                take_row(k, rows[k].first, rows[k].second,
                         k == 0 || rows[k].first != rows[k - 1].first);
        }
        // Looked up by the signed value the references store.
        if (!std::is_sorted(table->by_old_id.begin(), table->by_old_id.end()))
            std::sort(table->by_old_id.begin(), table->by_old_id.end());
    } catch (const std::bad_alloc&) {
        table->by_old_id.clear();
        table->new_ids.clear();
        return false;
    }
    return true;
}

void doc_part_id_remap(const Document& /*doc*/, int32_t* id, const PartIdRenumbering& table) {
    if (*id == 0) return;
    const auto it = std::lower_bound(table.by_old_id.begin(), table.by_old_id.end(),
                                     std::pair<int32_t, int32_t>(*id, INT32_MIN));
    *id = it != table.by_old_id.end() && it->first == *id ? it->second : 0;
}

namespace {

// The parts' ids in their order, unsigned: the renumbering gives part p the
// id p.
bool ids_in_part_order(const Document& doc) {
    const int* ids = doc.part_attributes.ids;
    bool ascending = true;
    for (int part = 2; ids && part <= doc.parts.count; ++part)
        ascending &= static_cast<uint32_t>(ids[part - 1]) <= static_cast<uint32_t>(ids[part]);
    return ascending;
}

// Whether anything but the parts themselves holds a part id: a section, a
// relation record, a text, a text point, a cabinet configuration or a link
// from one part to another.
bool part_ids_referenced(Document* doc) {
    if (section_count(doc, -1) > 0 || text2d_count(doc, -1) > 0 || text2d_point_count(doc, -1) > 0)
        return true;
    if ((doc->foop_count > 0 && doc->foop_records != nullptr) ||
        (doc->cabinet_config_count > 0 && doc->cabinet_configs != nullptr))
        return true;
    bool linked = false;
    if (const int32_t* ids = doc->part_info.linked_id)
        for (int part = 1; part <= doc->parts.count; ++part) linked |= ids[part] != 0;
    return linked;
}

}  // namespace

void doc_renumber_part_ids(Document* doc) {
    const int n = doc->parts.count;
    if (n < 1) return;
    // Ids in the parts' order that nothing else refers to: part p takes id
    // p, without a table of the old and new ids.
    if (ids_in_part_order(*doc) && !part_ids_referenced(doc)) {
        doc_parts_number_ids(doc);
        doc_set_part_id_max(doc, n);
        return;
    }
    PartIdRenumbering table;
    // Without the table nothing changes, so ids and references stay in step.
    if (!doc_part_id_renumbering_build(*doc, &table)) return;

    // The references, while the parts still carry their old ids.
    for (int s = 1; s <= section_count(doc, -1); ++s) {
        int owner = section_part_id(*doc, s);
        remap(*doc, &owner, table);
        section_set_part(doc, s, owner);
        for (int k = 1; k <= section_input_count(*doc, s); ++k) {
            int id = section_input_id(*doc, s, k);
            remap(*doc, &id, table);
            section_set_input_id(doc, s, k, id);
        }
    }
    for (int r = 1; r <= doc->foop_count && doc->foop_records != nullptr; ++r) {
        FoopRecord& rec = doc->foop_records[r];
        for (int32_t* id : {&rec.first_part, &rec.second_part, &rec.third_part, &rec.owner_part})
            doc_part_id_remap(*doc, id, table);
    }
    for (int t = 1; t <= text2d_count(doc, -1); ++t) {
        int key = text2d_owner_key(*doc, t);
        remap(*doc, &key, table);
        text2d_set_owner_key(doc, t, key);
    }
    for (int p = 1; p <= text2d_point_count(doc, -1); ++p) {
        int value = text2d_point_text(*doc, p);
        remap(*doc, &value, table);
        text2d_set_point_text(doc, p, value);
    }
    doc_cabinet_configs_renumber_ids(doc, table);
    // A part linked to another names it by its id: the link must follow it.
    if (int32_t* linked = doc->part_info.linked_id)
        for (int part = 1; part <= n; ++part)
            if (linked[part] != 0) doc_part_id_remap(*doc, &linked[part], table);

    // Then the parts themselves; a changed id is announced before and after.
    doc_parts_change_ids(doc, table.new_ids.data());
    doc_set_part_id_max(doc, n);
}
