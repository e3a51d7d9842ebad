// Relation sets in part selections (see relation_sets.h).
#include "model/relation_sets.h"

#include <cstdlib>
#include <cstring>

#include "foundation/number_text.h"
#include "foundation/string_utils.h"
#include "model/attribute_columns.h"
#include "model/part_kinds.h"
#include "model/part_table.h"

namespace {

// Lists are indexed from 1, so a null list, a list without item storage and a count below 1 all
// count as empty.
bool list_empty(const IntList* parts) {
    return parts == nullptr || parts->items == nullptr || parts->count < 1;
}

// Keeps the parts for which keep() holds, in order.
template <class Keep>
void keep_parts(IntList* parts, Keep keep) {
    // Compacts in place: the write index n never passes the read index i, so no item is
    // overwritten before it is read. Example: [5,7,9] with 7 dropped becomes items[1]=5,
    // items[2]=9, count 2.
    int n = 0;
    for (int i = 1; i <= parts->count; ++i)
        if (keep(parts->items[i])) parts->items[++n] = parts->items[i];
    parts->count = n;
}

// Scans the record lists of blocks 1..count. The per-block count is capped at kFoopBlockMax so the
// scan stays inside the block.
bool block_holds_record(const FoopSetArray& sets, int number) {
    for (int s = 1; s <= sets.count; ++s) {
        const FoopSetBlock& b = sets.blocks[s];
        for (int k = 0; k < b.v[kFoopBlockRecordCount] && k < kFoopBlockMax; ++k)
            if (b.v[kFoopBlockRecords + k] == number) return true;
    }
    return false;
}

// Unknown modes give 0, which doc_related_part_add rejects, so such items add nothing.
int part_of_item(const Document& doc, int mode, int item) {
    switch (mode) {
        case 1:
            return doc_part_of_point(doc, item);
        case 2:
            return doc_part_of_edge(doc, item);
        case 3:
            return doc_part_of_face(doc, item);
        case 4:
            return item;
        default:
            return 0;
    }
}

}  // namespace

void doc_related_groups_free(FoopSetArray* sets) {
    // The array is reset after freeing, so it can be filled again or freed a second time.
    std::free(sets->blocks);
    sets->blocks = nullptr;
    sets->count = 0;
}

// Returns at once when the document has no relation records. The all-kind-41 test stops at the
// first part that is not of kind 41. The removal step instead tests the wider
// bore-holes-or-footprint check.
void doc_part_list_drop_bore_parts(const Document& doc, IntList* parts) {
    if (doc.foop_count < 1 || list_empty(parts)) return;
    bool all_bore = true;
    for (int i = 1; i <= parts->count && all_bore; ++i)
        all_bore = doc_part_is_kind41(doc, parts->items[i]) != 0;
    if (all_bore) {
        parts->count = 0;
        return;
    }
    keep_parts(parts, [&](int p) { return !doc_part_is_bore_holes_or_footprint(doc, p); });
}

void doc_part_list_drop_kind33_parts(const Document& doc, IntList* parts) {
    if (list_empty(parts)) return;
    bool all = true;
    for (int i = 1; i <= parts->count && all; ++i)
        all = doc_part_is_kind33_or_flag8(doc, parts->items[i]) != 0;
    if (all) {
        parts->count = 0;
        return;
    }
    keep_parts(parts, [&](int p) { return !doc_part_is_kind33_or_flag8(doc, p); });
}

void doc_related_part_add(const Document& doc, int part, IntList* parts) {
    // The duplicate check keeps each tied part listed once.
    if (part == 0 || array_int_find(part, parts) != 0) return;
    if (doc_part_is_bore_holes_or_footprint(doc, part)) return;
    if (doc_foop_find_for_part(doc, part, 1) == 0) return;
    array_int_append(part, parts);
}

int doc_related_groups_collect(const Document& doc, int mode, const IntList* items,
                               FoopSetArray* sets, int /*restriction*/) {
    // The array is emptied before any early return, so the caller always sees only this call's
    // sets.
    sets->count = 0;
    if (doc.foop_count < 1 || doc.foop_records == nullptr || list_empty(items)) return 0;
    IntList tied{};
    for (int i = 1; i <= items->count; ++i)
        doc_related_part_add(doc, part_of_item(doc, mode, items->items[i]), &tied);
    int result = 0;
    // After a failed allocation the outer loop stops too, leaving the sets gathered so far.
    for (int u = 1; u <= tied.count && result == 0; ++u) {
        const int id = doc_part_id(doc, tied.items[u]);
        for (int r = 1; r <= doc.foop_count; ++r) {
            const FoopRecord& rec = doc.foop_records[r];
            // Only live records that tie this part on either side are followed. Owners that are
            // negative, unknown or of kind 42 are skipped.
            if (doc_foop_is_deleted(rec.type)) continue;
            if (rec.first_part != id && rec.second_part != id) continue;
            if (doc_part_by_id_is_negative(doc, rec.owner_part)) continue;
            const int owner = doc_part_index_by_id(doc, rec.owner_part);
            if (owner == 0 || doc_part_is_kind42(doc, owner)) continue;
            // A record that already sits in a collected set would yield the same set again. This
            // keeps each record in one set.
            if (block_holds_record(*sets, r)) continue;
            FoopSetBlock block{};
            doc_foop_collect_for_owner(doc, owner, &block);
            // Sets with no records, such as an owner without live records, are not stored.
            if (block.v[kFoopBlockRecordCount] <= 0) continue;
            // Every set holds a record of its own: there cannot be more sets
            // than records.
            if (sets->count >= doc.foop_count) break;
            // Room for count+2 blocks: slot 0 plus the new last slot. On failure the old blocks
            // stay valid and owned by the array.
            void* p =
                std::realloc(static_cast<void*>(sets->blocks),
                             static_cast<std::size_t>(sets->count + 2) * sizeof(FoopSetBlock));
            if (p == nullptr) {
                result = -1;
                break;
            }
            sets->blocks = static_cast<FoopSetBlock*>(p);
            // Slot 0 is unused but cleared after each growth, so it never holds uninitialized
            // data.
            sets->blocks[0] = FoopSetBlock{};
            sets->blocks[++sets->count] = block;
        }
    }
    array_free(&tied);
    return result;
}

void doc_related_groups_keep_covered(const IntList* parts, FoopSetArray* sets) {
    // Walks backward, so a set moved from the end into slot s has already been checked and kept.
    for (int s = sets->count; s >= 1; --s) {
        const FoopSetBlock& b = sets->blocks[s];
        const int wanted = b.v[kFoopBlockPartCount];
        int covered = 0;
        for (int k = 0; k < wanted && k < kFoopBlockMax; ++k) {
            const int part = b.v[kFoopBlockParts + k];
            // A zero entry ends the part list early. The set then counts as not covered and is
            // removed. A set wanting 0 parts is always kept.
            if (part == 0) break;
            if (array_int_find(part, parts) != 0) ++covered;
        }
        if (covered < wanted) {
            sets->blocks[s] = sets->blocks[sets->count];
            --sets->count;
        }
    }
}

void doc_related_groups_append_parts(const Document& doc, IntList* parts,
                                     const FoopSetArray* sets) {
    for (int s = 1; s <= sets->count; ++s) {
        const FoopSetBlock& b = sets->blocks[s];
        for (int k = 0; k < b.v[kFoopBlockRecordCount] && k < kFoopBlockMax; ++k) {
            // Owners are stored as ids and turned back into part numbers here; ids naming no part
            // give 0 and are skipped.
            const int owner = doc_part_index_by_id(doc, b.v[kFoopBlockOwners + k]);
            if (owner != 0) array_int_append(owner, parts);
        }
    }
}

int doc_part_number_from_workshop_name(const Document& doc, char* text) {
    if (text == nullptr) return -1;
    const int p = string_find_separator(doc, text);
    // p is the 1-based position of the separator, so text[p-1] is its first character and the
    // number starts k characters later.
    if (p == 0) return -1;
    const int k = doc_separator_length_in(doc, text);
    const double v = parse_decimal(text + (p - 1) + k);
    // Truncated toward zero; anything beyond the part count (or not a number)
    // names no part.
    if (!(v >= 1.0) || v >= static_cast<double>(doc.parts.count) + 1.0) return -1;
    const int n = static_cast<int>(v);
    // The text is cut only on success; every -1 path leaves it unchanged.
    text[p - 1] = '\0';
    return n;
}
