// Relation records (see relations.h).
#include "model/relations.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "foundation/degree_math.h"
#include "model/drawing_units.h"
#include "model/attribute_columns.h"

namespace {

const FoopRecord* record_at(const Document& doc, int number) {
    // Records are numbered 1..foop_count; slot 0 is never a record.
    if (doc.foop_records == nullptr || number < 1 || number > doc.foop_count) return nullptr;
    return &doc.foop_records[number];
}

bool live(const FoopRecord& r) {
    // A type of -1 marks a record deleted; it stays in the table until the purge removes it.
    return r.type != -1;
}

// Positions within the sets; -1 for a type without one. Type 6 and type 9
// records fall into set classes but hold no position: they are collected and
// deleted as pairs.
int four_position(int type) {
    // Type 30 is position 0, 31 is 1, 32 is 2 and 29 is 3.
    switch (type) {
        case 30:
            return 0;
        case 31:
            return 1;
        case 32:
            return 2;
        case 29:
            return 3;
        default:
            return -1;
    }
}

int three_position(int type) {
    // Types 21, 22 and 23 take positions 0, 1 and 2.
    return type >= 21 && type <= 23 ? type - 21 : -1;
}

int six_position(int type) {
    switch (type) {
        case 33:
            return 0;
        case 34:
            return 1;
        case 42:
            return 2;
        case 43:
            return 3;
        case 44:
            return 4;
        case 45:
            return 5;
        default:
            return -1;
    }
}

bool is_zero(double v) {
    return std::fabs(v) < geom_tolerance;
}

// Appends a part (its id and number) to the block's part list.
void block_add_part(const Document& doc, FoopSetBlock* block, int id) {
    // Part ids and part numbers sit in two parallel lists at the same offset n. Entries beyond
    // kFoopBlockMax are dropped without notice.
    int& n = block->v[kFoopBlockPartCount];
    if (n >= kFoopBlockMax) return;
    block->v[kFoopBlockPartIds + n] = id;
    block->v[kFoopBlockParts + n] = doc_part_index_by_id(doc, id);
    ++n;
}

// Appends a record (its number and owner id) to the block's record list.
void block_add_record(const Document& doc, FoopSetBlock* block, int number) {
    // The record number and its owner id share offset n, so the two lists stay paired.
    int& n = block->v[kFoopBlockRecordCount];
    if (n >= kFoopBlockMax) return;
    block->v[kFoopBlockRecords + n] = number;
    block->v[kFoopBlockOwners + n] = doc.foop_records[number].owner_part;
    ++n;
}

// The records of a set by position (0 absent), entered into the block in
// position order.
void block_add_positions(const Document& doc, FoopSetBlock* block, const int* numbers, int n) {
    // Zero entries are skipped, so the block lists the records packed together but still in
    // position order.
    for (int p = 0; p < n; ++p)
        if (numbers[p] != 0) block_add_record(doc, block, numbers[p]);
}

// Sorted ids of the parts first..last, for the deletion walk.
std::vector<int> ids_of_range(const Document& doc, int first, int last) {
    std::vector<int> ids;
    // The range is clamped to the existing parts, and parts without an id are left out. The result
    // is sorted so among() can use binary search.
    for (int p = std::max(first, 1); p <= std::min(last, doc.parts.count); ++p) {
        const int id = doc_part_id(doc, p);
        if (id != 0) ids.push_back(id);
    }
    std::sort(ids.begin(), ids.end());
    return ids;
}

bool among(const std::vector<int>& sorted, int id) {
    // Id 0 means no part and never matches.
    return id != 0 && std::binary_search(sorted.begin(), sorted.end(), id);
}

}  // namespace

// =============================================================================
// Table
// =============================================================================

int doc_foop_count(Document* doc, int count) {
    // A count of -1 only queries. Other values are clamped at 0 and do not resize the table.
    if (count != -1) doc->foop_count = std::max(count, 0);
    return doc->foop_count;
}

int doc_foop_get_record(const Document& doc, int number, FoopRecord* target) {
    const FoopRecord* r = record_at(doc, number);
    if (r == nullptr) return -1;
    doc_foop_copy_record(target, r);
    return 0;
}

void doc_foop_copy_record(FoopRecord* target, const FoopRecord* source) {
    // Copying a record onto itself is skipped, since memcpy on overlapping memory is undefined.
    if (target != source) std::memcpy(target, source, sizeof *target);
}

int doc_alloc_foop_records(Document* doc) {
    std::free(doc->foop_records);
    doc->foop_records = nullptr;
    const int n = std::max(doc->foop_count, 0);
    doc->foop_records =
        static_cast<FoopRecord*>(std::calloc(static_cast<std::size_t>(n) + 2, sizeof(FoopRecord)));
    if (doc->foop_records == nullptr) {
        doc->foop_count = 0;
        return -1;
    }
    return 0;
}

int doc_foop_append(Document* doc, const FoopRecord* record) {
    const int n = doc->foop_count + 1;
    // Grows to n+1 slots (0..n). On failure the table and count are left as they were.
    void* p = std::realloc(static_cast<void*>(doc->foop_records),
                           static_cast<std::size_t>(n + 1) * sizeof(FoopRecord));
    if (p == nullptr) return -1;
    doc->foop_records = static_cast<FoopRecord*>(p);
    // Slot 0 is cleared on the first append, since realloc from an empty table leaves it
    // uninitialized.
    if (n == 1) std::memset(&doc->foop_records[0], 0, sizeof(FoopRecord));
    std::memmove(&doc->foop_records[n], record, sizeof(FoopRecord));
    doc->foop_count = n;
    // The return value is the new record's number.
    return n;
}

void doc_foop_set_deleted(Document* doc, int number) {
    // Numbers outside 1..foop_count are ignored.
    if (number < 1 || number > doc->foop_count || doc->foop_records == nullptr) return;
    doc->foop_records[number].type = -1;
}

// =============================================================================
// Classes
// =============================================================================

int doc_foop_is_deleted(int type) {
    return type == -1;
}

int doc_foop_is_four_set_type(int type, const FoopRecord* record) {
    if (type >= 29 && type <= 32) return 1;
    // A type 6 record counts as a four-set type only with sub_kind 2. Without a record only types
    // 29..32 qualify.
    return type == 6 && record != nullptr && record->sub_kind == 2;
}

int doc_foop_is_three_set_type(int type, const FoopRecord* record) {
    if (type >= 21 && type <= 23) return 1;
    // A type 6 record with any other sub_kind counts as a three-set type, so type 6 falls into
    // exactly one class when a record is given.
    return type == 6 && record != nullptr && record->sub_kind != 2;
}

int doc_foop_is_set_type(int type, const FoopRecord* record) {
    return doc_foop_is_four_set_type(type, record) || doc_foop_is_three_set_type(type, record);
}

int doc_foop_is_six_set_type(int type) {
    return six_position(type) >= 0 || type == 9;
}

int doc_foop_is_pair_kind(int kind, const FoopRecord* record) {
    if (kind == 6 && record != nullptr && record->sub_kind == 2) return 1;
    if (kind >= 29 && kind <= 32) return 1;
    const int a = std::abs(kind);
    // The absolute value is taken, so negative kinds -8, -26, -27 and -28 count as pair kinds too.
    if (a == 8 || a == 26 || a == 27 || a == 28) return 1;
    return kind >= 37 && kind <= 39;
}

int doc_foop_is_type_37_39(int type) {
    return type >= 37 && type <= 39;
}

int doc_foop_is_kind_4_5_7_24_25(int kind) {
    return kind == 4 || kind == 5 || kind == 7 || kind == 24 || kind == 25;
}

int doc_foop_sub_kind(const FoopRecord* record) {
    return record->sub_kind;
}

int doc_foop_slot1_flag(const FoopRecord* record) {
    return record->slot1_flag;
}

// =============================================================================
// Set ids
// =============================================================================

int doc_foop_six_set_slot(int type, int* position, int flags[6]) {
    *position = six_position(type);
    // flags accumulates over calls. The result counts every position seen so far, not only this
    // type. Example: flags {1,0,0,0,0,0} and type 42 set position 2 and return 2.
    if (*position >= 0) flags[*position] = 1;
    int set = 0;
    for (int i = 0; i < 6; ++i) set += flags[i] != 0;
    return set;
}

void doc_foop_six_set_ids(const Document& doc, int number, int* key, int* b, int* c, int* d,
                          int* e) {
    const FoopRecord* r = record_at(doc, number);
    if (r == nullptr) return;
    // Only the outputs that belong to the record's type are written; the rest keep the caller's
    // values. The collectors rely on this to gather ids over several records. key is the id shared
    // by every record of one set.
    switch (r->type) {
        case 33:
            *key = r->first_part;
            *b = r->second_part;
            break;
        case 34:
            *key = r->first_part;
            *c = r->second_part;
            break;
        case 42:
        case 43:
        case 44:
            *d = r->first_part;
            *key = r->second_part;
            break;
        case 45:
            *d = r->first_part;
            *e = r->second_part;
            *key = r->third_part;
            break;
        default:
            break;
    }
}

void doc_foop_four_set_ids(const Document& doc, int number, int* a, int* b, int* c) {
    const FoopRecord* r = record_at(doc, number);
    if (r == nullptr) return;
    // As with the six-set ids, each type writes only its own outputs. a is the id that links the
    // records of a four-set.
    switch (r->type) {
        case 29:
            *a = r->first_part;
            *c = r->second_part;
            break;
        case 30:
        case 31:
            *b = r->first_part;
            *a = r->second_part;
            break;
        case 32:
            *a = r->first_part;
            *b = r->second_part;
            break;
        default:
            break;
    }
}

int doc_foop_six_set_extra_count(const Document& doc, const FoopRecord* record) {
    // How many extra records a six-set needs. None when doubles[83], converted from millimetres,
    // is zero; otherwise 1, 2 or 3 by the first zero among doubles[86] and doubles[90]. Example:
    // 83 and 86 nonzero, 90 zero gives 2.
    if (is_zero(unit_from_mm(doc, record->doubles[83]))) return 0;
    if (is_zero(record->doubles[86])) return 1;
    if (is_zero(record->doubles[90])) return 2;
    return 3;
}

int doc_foop_six_set_extra_flag(const Document& doc, const FoopRecord* record) {
    if (is_zero(unit_from_mm(doc, record->doubles[83]))) return 0;
    // Adds one more required record when doubles[83] is nonzero and doubles[94] is nonzero.
    return is_zero(record->doubles[94]) ? 0 : 1;
}

// =============================================================================
// Finding and collecting
// =============================================================================

int doc_foop_find_for_part(const Document& doc, int part, int also_first) {
    // Returns the first live record that has the part's id as second part. Matches on first part
    // count only when also_first is set or the record's kind is 4, 5, 7, 24 or 25. A part without
    // an id, or no match, gives 0.
    const int id = doc_part_id(doc, part);
    if (id == 0) return 0;
    for (int i = 1; i <= doc.foop_count && doc.foop_records != nullptr; ++i) {
        const FoopRecord& r = doc.foop_records[i];
        if (!live(r)) continue;
        if (r.second_part == id) return i;
        if (r.first_part == id && (also_first || doc_foop_is_kind_4_5_7_24_25(r.kind))) return i;
    }
    return 0;
}

int doc_foop_collect_four_set(const Document& doc, int start, int count, FoopSetBlock* block) {
    *block = FoopSetBlock{};
    const FoopRecord* s = record_at(doc, start);
    if (s == nullptr || four_position(s->type) < 0) return 0;
    count = std::min(count, doc.foop_count);
    int numbers[4] = {0, 0, 0, 0};
    bool present[4] = {false, false, false, false};
    numbers[four_position(s->type)] = start;
    present[four_position(s->type)] = true;
    // When the start record's slot1_flag is 0, position 1 (type 31) counts as present without a
    // record.
    if (s->slot1_flag == 0) present[1] = true;
    int a = 0, b = 0, c = 0;
    doc_foop_four_set_ids(doc, start, &a, &b, &c);
    for (int i = 1; i <= count; ++i) {
        const FoopRecord& r = doc.foop_records[i];
        const int pos = four_position(r.type);
        if (i == start || !live(r) || pos < 0 || numbers[pos] != 0) continue;
        // Types 29 and 32 link through their first part, types 30 and 31 through their second.
        const int match = r.type == 29 || r.type == 32 ? r.first_part : r.second_part;
        if (match != a) continue;
        // The joined record's ids are merged in, so a, b and c build up over the walk. The test
        // against a uses the current value.
        doc_foop_four_set_ids(doc, i, &a, &b, &c);
        numbers[pos] = i;
        present[pos] = true;
    }
    // The records found are entered even when the set turns out incomplete; only the parts depend
    // on completeness.
    block_add_positions(doc, block, numbers, 4);
    const int have = present[0] + present[1] + present[2] + present[3];
    // Complete with all four positions present, or with three when no record supplied c. Example:
    // a start of type 30 with slot1_flag 0, plus 32 and 29 found, gives four.
    if (have == 4 || (have == 3 && c == 0)) {
        block_add_part(doc, block, a);
        block_add_part(doc, block, b);
        if (have == 4 && c != 0) block_add_part(doc, block, c);
        return 1;
    }
    return 0;
}

int doc_foop_collect_three_set(const Document& doc, int start, int count, FoopSetBlock* block) {
    *block = FoopSetBlock{};
    const FoopRecord* s = record_at(doc, start);
    if (s == nullptr || three_position(s->type) < 0) return 0;
    count = std::min(count, doc.foop_count);
    int numbers[3] = {0, 0, 0};
    numbers[three_position(s->type)] = start;
    // The key pair: (first, second) of types 21 and 22, (second, first) of 23.
    auto key_of = [](const FoopRecord& r, int* k1, int* k2) {
        *k1 = r.type == 23 ? r.second_part : r.first_part;
        *k2 = r.type == 23 ? r.first_part : r.second_part;
    };
    int k1 = 0, k2 = 0;
    key_of(*s, &k1, &k2);
    // The key moves with every join: walk again until nothing joins.
    for (bool joined = true; joined;) {
        joined = false;
        for (int i = 1; i <= count; ++i) {
            const FoopRecord& r = doc.foop_records[i];
            const int pos = three_position(r.type);
            if (!live(r) || pos < 0 || numbers[pos] != 0) continue;
            // Type 23 links through its first part, the others through their second. Each must
            // equal the current second key k2.
            const int match = r.type == 23 ? r.first_part : r.second_part;
            if (match != k2) continue;
            numbers[pos] = i;
            key_of(r, &k1, &k2);
            joined = true;
        }
    }
    block_add_positions(doc, block, numbers, 3);
    // Complete only when all three positions hold records. The parts are entered as k2 then k1.
    if (numbers[0] != 0 && numbers[1] != 0 && numbers[2] != 0) {
        block_add_part(doc, block, k2);
        block_add_part(doc, block, k1);
        return 1;
    }
    return 0;
}

int doc_foop_collect_six_set(const Document& doc, int start, int count, FoopSetBlock* block) {
    *block = FoopSetBlock{};
    const FoopRecord* s = record_at(doc, start);
    if (s == nullptr || six_position(s->type) < 0) return 0;
    count = std::min(count, doc.foop_count);
    int numbers[6] = {0, 0, 0, 0, 0, 0};
    int flags[6] = {0, 0, 0, 0, 0, 0};
    int pos = -1;
    // pos is valid here because six_position(start) was checked above. present starts at 1.
    int present = doc_foop_six_set_slot(s->type, &pos, flags);
    numbers[pos] = start;
    int key = 0, b = 0, c = 0, d = 0, e = 0;
    doc_foop_six_set_ids(doc, start, &key, &b, &c, &d, &e);
    // Required positions: 2 plus the extras. Example: an extra count of 2 and flag 1 require 5
    // positions.
    const int wanted =
        2 + doc_foop_six_set_extra_count(doc, s) + doc_foop_six_set_extra_flag(doc, s);
    for (int i = 1; i <= count; ++i) {
        const FoopRecord& r = doc.foop_records[i];
        int p = six_position(r.type);
        if (i == start || !live(r) || p < 0 || numbers[p] != 0) continue;
        int k = 0, rb = 0, rc = 0, rd = 0, re = 0;
        doc_foop_six_set_ids(doc, i, &k, &rb, &rc, &rd, &re);
        if (k != key) continue;
        // The record's ids are merged in. Only the fields of its type change, so key may move to a
        // new id for later records.
        doc_foop_six_set_ids(doc, i, &key, &b, &c, &d, &e);
        numbers[p] = i;
        present = doc_foop_six_set_slot(r.type, &p, flags);
    }
    block_add_positions(doc, block, numbers, 6);
    // An incomplete set keeps its records in the block but lists no parts.
    if (present != wanted) return 0;
    // The tied parts of the set, those that are set.
    for (int id : {key, b, c, d, e})
        if (id != 0) block_add_part(doc, block, id);
    return 1;
}

int doc_foop_collect_for_owner(const Document& doc, int part, FoopSetBlock* block) {
    *block = FoopSetBlock{};
    const int id = doc_part_id(doc, part);
    // The type of the first live record the part owns decides how the set is collected. The set
    // collectors' results are ignored and 0 is returned, so callers judge by the block's record
    // count.
    if (id == 0 || doc.foop_records == nullptr) return 0;
    int first = 0;
    for (int i = 1; i <= doc.foop_count && first == 0; ++i)
        if (live(doc.foop_records[i]) && doc.foop_records[i].owner_part == id) first = i;
    if (first == 0) return 0;
    // A copy of the record, so later reads are unaffected by any change to the table.
    const FoopRecord s = doc.foop_records[first];
    if (four_position(s.type) >= 0) {
        doc_foop_collect_four_set(doc, first, doc.foop_count, block);
        return 0;
    }
    if (three_position(s.type) >= 0) {
        doc_foop_collect_three_set(doc, first, doc.foop_count, block);
        return 0;
    }
    if (six_position(s.type) >= 0) {
        doc_foop_collect_six_set(doc, first, doc.foop_count, block);
        return 0;
    }
    // A pair: the record, its two tied parts, then the records that tie the
    // same two parts.
    block_add_record(doc, block, first);
    block_add_part(doc, block, s.first_part);
    block_add_part(doc, block, s.second_part);
    // pair_rule lets records with the same part order join. Records with the exchanged order join
    // in every case.
    const bool pair_rule = doc_foop_is_pair_kind(s.kind, &s) || doc_foop_is_type_37_39(s.type);
    for (int i = 1; i <= doc.foop_count; ++i) {
        const FoopRecord& r = doc.foop_records[i];
        if (i == first || !live(r)) continue;
        const bool exchanged = r.first_part == s.second_part && r.second_part == s.first_part;
        const bool same = r.first_part == s.first_part && r.second_part == s.second_part;
        if (!exchanged && !(same && pair_rule)) continue;
        int& n = block->v[kFoopBlockRecordCount];
        // A full block ends the walk with result 1.
        if (n >= kFoopBlockMax) return 1;
        block_add_record(doc, block, i);
        if (r.swap_flag != 0 && n >= 2) {
            // The record takes the place of the one before it; its owner id
            // moves with it so the two lists stay paired.
            std::swap(block->v[kFoopBlockRecords + n - 1], block->v[kFoopBlockRecords + n - 2]);
            std::swap(block->v[kFoopBlockOwners + n - 1], block->v[kFoopBlockOwners + n - 2]);
        }
        // Without pair_rule the walk stops after the first partner; with it, once three records
        // are listed. Either stop returns 1, while reaching the end of the table returns 0.
        if (!(pair_rule && n < 3)) return 1;
    }
    return 0;
}

// =============================================================================
// Keeping the table consistent
// =============================================================================

void doc_foop_parts_deleted(Document* doc, int first, int last) {
    if (doc->foop_count < 1 || doc->foop_records == nullptr) return;
    // The ids are read from parts first..last, so this must run while those parts still exist.
    const std::vector<int> gone = ids_of_range(*doc, first, last);
    if (gone.empty()) return;
    for (int i = 1; i <= doc->foop_count; ++i) {
        const FoopRecord& r = doc->foop_records[i];
        // Records with keep_flag set are never deleted here.
        if (!live(r) || r.keep_flag != 0) continue;
        FoopSetBlock set{};
        int complete = -1;
        // Only four-sets and six-sets are collected; every other type, three-set types included,
        // stays a single record (complete == -1).
        if (four_position(r.type) >= 0)
            complete = doc_foop_collect_four_set(*doc, i, doc->foop_count, &set);
        else if (six_position(r.type) >= 0)
            complete = doc_foop_collect_six_set(*doc, i, doc->foop_count, &set);
        // A single record goes when either of its first or second parts is among the deleted ones.
        if (complete == -1) {
            if (among(gone, r.first_part) || among(gone, r.second_part))
                doc_foop_set_deleted(doc, i);
            continue;
        }
        // A set goes as a whole when one of its parts goes; an incomplete
        // set names no parts and stays.
        bool hit = false;
        for (int k = 0; k < set.v[kFoopBlockPartCount]; ++k)
            hit = hit || among(gone, set.v[kFoopBlockPartIds + k]);
        if (!hit) continue;
        // Every record of the set is marked, including ones later in the table. Those are then
        // skipped as no longer live.
        for (int k = 0; k < set.v[kFoopBlockRecordCount]; ++k)
            doc_foop_set_deleted(doc, set.v[kFoopBlockRecords + k]);
    }
}

int doc_foop_duplicate_for_copies(Document* doc, const IntList* copied, const IntList* copies,
                                  int set_count, const FoopSetBlock* blocks) {
    if (set_count < 1 || doc->foop_count < 1 || blocks == nullptr) return 0;
    // Ids of the copied parts and of their copies, in list order.
    std::vector<int> from, to;
    // Copied parts and copies are paired by list position; surplus entries of the longer list are
    // ignored.
    const int n = std::min(copied ? copied->count : 0, copies ? copies->count : 0);
    for (int k = 1; k <= n; ++k) {
        from.push_back(doc_part_id(*doc, copied->items[k]));
        to.push_back(doc_part_id(*doc, copies->items[k]));
    }
    // Linear lookup; an id of no copied part maps to 0.
    auto map_id = [&](int id) {
        for (std::size_t k = 0; k < from.size(); ++k)
            if (from[k] == id) return to[k];
        return 0;
    };
    // The blocks are read from 1..set_count, as in FoopSetArray.
    for (int s = 1; s <= set_count; ++s) {
        const FoopSetBlock& block = blocks[s];
        const int records = std::min(block.v[kFoopBlockRecordCount], kFoopBlockMax);
        for (int k = 0; k < records; ++k) {
            const FoopRecord* source = record_at(*doc, block.v[kFoopBlockRecords + k]);
            if (source == nullptr) continue;
            // The record is copied to a local first: doc_foop_append may reallocate the table,
            // which would leave source pointing at freed memory.
            FoopRecord copy = *source;
            // Owner and first part are always mapped, so unmapped ones become 0. Second and third
            // parts that are 0 stay 0.
            copy.owner_part = map_id(copy.owner_part);
            copy.first_part = map_id(copy.first_part);
            if (copy.second_part != 0) copy.second_part = map_id(copy.second_part);
            if (copy.third_part != 0) copy.third_part = map_id(copy.third_part);
            // On failure the copies appended so far remain in the table.
            if (doc_foop_append(doc, &copy) < 0) return -1;
        }
    }
    return 0;
}
