// Relation records: each ties two or three parts (by persistent part id) to
// an owner part that stands for the relation. Records of some types form
// sets of three, four or six (one record a position), the others stand alone
// as pairs. Keeps the 1-based table consistent when parts are deleted or
// copied and collects the set that belongs to an owner part. The table is one
// block owned by the Document (freed with its contents). Prefix doc_foop_.
// UI thread only.
#pragma once

#include <cstdint>

#include "foundation/grow_array.h"
#include "model/document.h"

// One relation record, in stored order.
struct FoopRecord {
    int32_t type;  // relation type; -1 for a deleted record
    int32_t kind;  // second classification (pair rules)
    int32_t ints_2_28[27];
    int32_t first_part;   // persistent id of the first tied part
    int32_t second_part;  // persistent id of the second tied part
    int32_t third_part;   // persistent id of the third tied part, 0 none
    int32_t owner_part;   // persistent id of the owner part
    int32_t ints_33_36[4];
    int32_t swap_flag;  // its place in a collected pair swaps with the one before
    int32_t keep_flag;  // deleting a tied part does not delete the record
    int32_t ints_39_47[9];
    int32_t sub_kind;  // type 6: 2 classes it with the four-part sets
    int32_t int_49;
    int32_t slot1_flag;  // 0: position 1 of a three- or four-part set counts as present
    int32_t ints_51_80[30];
    double doubles[124];  // 83, 86, 90, 94: millimetres that size a six-part set
    char names[2][64];
    char texts[7][128];
};

// Result block of a collected relation set: 42 ints.
inline constexpr int kFoopBlockSize = 42;
inline constexpr int kFoopBlockRecordCount = 0;  // [0] number of records
inline constexpr int kFoopBlockRecords = 1;      // [1..10] record numbers
inline constexpr int kFoopBlockOwners = 11;      // [11..20] owner ids of those records
inline constexpr int kFoopBlockPartCount = 21;   // [21] number of parts
inline constexpr int kFoopBlockParts = 22;       // [22..31] part numbers (0 ends early)
inline constexpr int kFoopBlockPartIds = 32;     // [32..41] part ids
inline constexpr int kFoopBlockMax = 10;         // entries of each list
struct FoopSetBlock {
    int v[kFoopBlockSize];
};

// ---- table ------------------------------------------------------------------

// The record count; any value but -1 is stored first (not below 0).
int doc_foop_count(Document* doc, int count);
// Copies record `number` into target; 0, or -1 (target untouched) out of range.
int doc_foop_get_record(const Document& doc, int number, FoopRecord* target);
void doc_foop_copy_record(FoopRecord* target, const FoopRecord* source);
// A fresh table for the stored count: count + 2 zeroed records in place of
// the old array (freed). 0, or -1 when memory is short (the table is then
// empty, its count 0).
int doc_alloc_foop_records(Document* doc);
// Appends a copy of the record; its number, or -1 when the table cannot grow.
int doc_foop_append(Document* doc, const FoopRecord* record);
// Type -1; numbers outside 1..count are ignored.
void doc_foop_set_deleted(Document* doc, int number);

// ---- classes ------------------------------------------------------------------

int doc_foop_is_deleted(int type);
// 29..32, and 6 with sub-kind 2 (record may be null: then no type 6).
int doc_foop_is_four_set_type(int type, const FoopRecord* record);
// 21..23, and 6 with a sub-kind other than 2.
int doc_foop_is_three_set_type(int type, const FoopRecord* record);
// The union of the four- and three-part classes.
int doc_foop_is_set_type(int type, const FoopRecord* record);
// 33, 34, 42..45 and 9.
int doc_foop_is_six_set_type(int type);
// Kind 6 with sub-kind 2, 29..32, |kind| 8, 26, 27, 28, or 37..39.
int doc_foop_is_pair_kind(int kind, const FoopRecord* record);
int doc_foop_is_type_37_39(int type);
int doc_foop_is_kind_4_5_7_24_25(int kind);
int doc_foop_sub_kind(const FoopRecord* record);
int doc_foop_slot1_flag(const FoopRecord* record);

// ---- set ids ------------------------------------------------------------------

// The position (0..5) of a six-part type; sets flags[position] and answers
// the number of flags set. A type without a position answers the number of
// flags set and leaves *position at -1.
int doc_foop_six_set_slot(int type, int* position, int flags[6]);
// The ids the record's type gives into key, B, C, D, E; other types write
// nothing.
void doc_foop_six_set_ids(const Document& doc, int number, int* key, int* b, int* c, int* d,
                          int* e);
// The same for the four-part types (A, B, C).
void doc_foop_four_set_ids(const Document& doc, int number, int* a, int* b, int* c);
// 0 when double 83 (in the drawing unit) is zero; else 1 when double 86 is
// zero; else 2 when double 90 is zero; else 3.
int doc_foop_six_set_extra_count(const Document& doc, const FoopRecord* record);
// 0 when double 83 is zero; else 1 when double 94 is not zero, else 0.
int doc_foop_six_set_extra_flag(const Document& doc, const FoopRecord* record);

// ---- finding and collecting -----------------------------------------------------

// The first live record whose second tied part is the part's id, or (also
// first set) whose first tied part is, or whose kind is 4, 5, 7, 24 or 25 and
// whose first tied part is; 0 when none.
int doc_foop_find_for_part(const Document& doc, int part, int also_first);
// Collects the relation set whose owner is the part into the 42-int block
// (zero-filled first); 1 when a pair collection ended by the pair rules,
// else 0. Block [0] stays 0 when the part owns no live record.
int doc_foop_collect_for_owner(const Document& doc, int part, FoopSetBlock* block);
// Collect the set that record `start` belongs to into the block (records
// entered in position order; parts only when the set is complete). Answer
// 1 when the set is complete, else 0. `count` is the number of records to
// walk (the table's count).
int doc_foop_collect_four_set(const Document& doc, int start, int count, FoopSetBlock* block);
int doc_foop_collect_three_set(const Document& doc, int start, int count, FoopSetBlock* block);
int doc_foop_collect_six_set(const Document& doc, int start, int count, FoopSetBlock* block);

// ---- keeping the table consistent ----------------------------------------------

// Sets deleted every record tied to a part of first..last (whole sets when a
// set's part is among them); records with the keep flag are not taken up.
void doc_foop_parts_deleted(Document* doc, int first, int last);
// Removes the deleted records (the last record moves into the gap) and
// deletes their owner parts.
void doc_foop_purge_deleted(Document* doc);
// Appends a copy of every record of every set (blocks 1..set_count of
// `blocks`; block 0 unused) with its part ids moved
// from the copied parts to their copies (same order in both lists). 0, or -1
// when the table cannot grow (the records appended so far stay, consistent).
int doc_foop_duplicate_for_copies(Document* doc, const IntList* copied, const IntList* copies,
                                  int set_count, const FoopSetBlock* blocks);
