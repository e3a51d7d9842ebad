// Attribute columns: the table shape in which the Document keeps the
// descriptive attributes that parts lists print (names, article numbers,
// prices, free texts, position numbers, multipliers, weights). Four sets use
// it: parts (item = part number, bounded by the part capacity), groups
// (group capacity), non-geometric objects (their capacity) and the project
// (item 1 only). Each of the 19 columns is made on first need and
// zero-filled then; an absent column reads as its empty value. Texts are
// UTF-8, at most width - 1 bytes, cut at a whole character.
// Also the persistent part ids and group keys of the part set.
// Callers: part slots, groups, project reader, parts lists, assignments.
// Prefixes doc_attr_, doc_part_, doc_group_, doc_ngo_, doc_project_.
#pragma once

#include "model/document.h"

// Byte widths of the text columns, terminator included.
inline constexpr int kAttrNameWidth = 256;
inline constexpr int kAttrArticleNumberWidth = 100;
inline constexpr int kAttrDesignationWidth = 100;
inline constexpr int kAttrPriceTextWidth = 40;
inline constexpr int kAttrDimensionTextWidth = 60;
inline constexpr int kAttrCustomTextWidth = 64;
inline constexpr int kAttrPositionNumberWidth = 256;
inline constexpr int kAttrConstructionTypeWidth = 100;
inline constexpr int kAttrActionStringWidth = 256;
inline constexpr int kAttrTagsWidth = 256;

// ---- whole-record operations ---------------------------------------------------

// Reallocates all 19 columns to n items; a missing column is made and
// zero-filled; a column whose reallocation fails keeps its old array. 0.
int doc_attr_resize_all(AttributeColumns* columns, int n);
// The same for the ids and group-key columns always, every other column only
// when it exists or when all is non-zero. 0.
int doc_attr_resize_present(AttributeColumns* columns, int n, int all);
// Makes the ids and group-key columns where they are missing (zero-filled,
// n items); the others stay as they are. `made` (when given) is set to the
// columns made here. 0, or -1 when memory is short.
int doc_attr_make_missing(AttributeColumns* columns, int n, AttributeColumns* made = nullptr);
// Frees every column and sets it to null.
void doc_attr_free(AttributeColumns* columns);
// True when the set holds no column.
bool doc_attr_empty(const AttributeColumns& columns);
// Resets one item: ids 0, group key 0, multiplier 1.0 (these three columns
// are made with capacity + 2 items when missing); weight and texts only in
// columns that exist.
void doc_attr_defaults(int item, int capacity, AttributeColumns* columns);
// doc_attr_defaults for items first..last (within 1..capacity), a column
// at a time; the columns that `keep` has (when given) are left as they are,
// and so are those that `zeroed` has (known to hold zeros in these items)
// where the default is zero.
void doc_attr_defaults_range(int first, int last, int capacity, AttributeColumns* columns,
                             const AttributeColumns* keep = nullptr,
                             const AttributeColumns* zeroed = nullptr);
// Copies one item from a source set to a target set (may be the same set).
// no_create 1: missing target columns stay missing; grow_to: items of a
// column made here (at least target_item + 1). mode 0 copies everything; 1
// keeps the target's ids, group key and position number; any other mode
// keeps ids and group key and copies the position number. The multiplier is
// always written where the target has the column: the source's, else 1.0.
void doc_attr_copy_item(int no_create, int grow_to, AttributeColumns* target, int target_item,
                        const AttributeColumns* source, int source_item, int mode);
// doc_attr_copy_item for `count` items from target_item and source_item on,
// a column at a time; the two runs are of different sets, or the same run.
// A column made here holds at least the last target item.
void doc_attr_copy_items(int no_create, int grow_to, AttributeColumns* target, int target_item,
                         const AttributeColumns* source, int source_item, int count, int mode);

// ---- growers: (columns, n) reallocate one column to n items; 0, or -1 with
// the old array kept. A column made here is zero-filled; added items of an
// existing column are left to doc_attr_defaults. ------------------------------
int doc_attr_grow_ids(AttributeColumns* columns, int n);
int doc_attr_grow_group_keys(AttributeColumns* columns, int n);
int doc_attr_grow_multiplier(AttributeColumns* columns, int n);
int doc_attr_grow_weight(AttributeColumns* columns, int n);
int doc_attr_grow_name(AttributeColumns* columns, int n);
int doc_attr_grow_article_number(AttributeColumns* columns, int n);
int doc_attr_grow_designation(AttributeColumns* columns, int n);
int doc_attr_grow_price_text(AttributeColumns* columns, int n);
int doc_attr_grow_dimension_text(AttributeColumns* columns, int n);
int doc_attr_grow_custom_text1(AttributeColumns* columns, int n);
int doc_attr_grow_custom_text2(AttributeColumns* columns, int n);
int doc_attr_grow_custom_text3(AttributeColumns* columns, int n);
int doc_attr_grow_custom_text4(AttributeColumns* columns, int n);
int doc_attr_grow_custom_text5(AttributeColumns* columns, int n);
int doc_attr_grow_custom_text6(AttributeColumns* columns, int n);
int doc_attr_grow_position_number(AttributeColumns* columns, int n);
int doc_attr_grow_construction_type(AttributeColumns* columns, int n);
int doc_attr_grow_action_string(AttributeColumns* columns, int n);
int doc_attr_grow_any_tags(AttributeColumns* columns, int n);

// ---- generic item setters (columns, capacity, item, value[, no_create]) ------
// An item outside 1..capacity is ignored (0). A missing column is made with
// capacity + 2 items, unless no_create is 1 (then nothing is stored, 0). A
// failed creation gives -1. The name is cut at 255 bytes (a copy is cut; the
// caller's text stays as it is).
int doc_attr_set_id(AttributeColumns* columns, int capacity, int item, int value);
int doc_attr_set_group_key(AttributeColumns* columns, int capacity, int item, int value);
int doc_attr_set_multiplier(AttributeColumns* columns, int capacity, int item, double value);
int doc_attr_set_weight(AttributeColumns* columns, int capacity, int item, double value,
                        int no_create);
int doc_attr_set_name(AttributeColumns* columns, int capacity, int item, const char* text,
                      int no_create);
int doc_attr_set_article_number(AttributeColumns* columns, int capacity, int item, const char* text,
                                int no_create);
int doc_attr_set_designation(AttributeColumns* columns, int capacity, int item, const char* text,
                             int no_create);
int doc_attr_set_price_text(AttributeColumns* columns, int capacity, int item, const char* text,
                            int no_create);
int doc_attr_set_dimension_text(AttributeColumns* columns, int capacity, int item, const char* text,
                                int no_create);
int doc_attr_set_custom_text1(AttributeColumns* columns, int capacity, int item, const char* text,
                              int no_create);
int doc_attr_set_custom_text2(AttributeColumns* columns, int capacity, int item, const char* text,
                              int no_create);
int doc_attr_set_custom_text3(AttributeColumns* columns, int capacity, int item, const char* text,
                              int no_create);
int doc_attr_set_custom_text4(AttributeColumns* columns, int capacity, int item, const char* text,
                              int no_create);
int doc_attr_set_custom_text5(AttributeColumns* columns, int capacity, int item, const char* text,
                              int no_create);
int doc_attr_set_custom_text6(AttributeColumns* columns, int capacity, int item, const char* text,
                              int no_create);
int doc_attr_set_position_number(AttributeColumns* columns, int capacity, int item,
                                 const char* text, int no_create);
int doc_attr_set_construction_type(AttributeColumns* columns, int capacity, int item,
                                   const char* text, int no_create);
int doc_attr_set_action_string(AttributeColumns* columns, int capacity, int item, const char* text,
                               int no_create);
int doc_attr_set_any_tags(AttributeColumns* columns, int capacity, int item, const char* text,
                          int no_create);

// ---- part getters (Document, part) -----------------------------------------------
// A part outside 1..part count or a missing column gives "" or 0.0. Text
// getters point into the column (valid until it is next reallocated), except
// the two names: a copy trimmed of blanks in string_trim_static's shared
// buffer, valid until the next call of either or of that function.
const char* doc_part_name(const Document& doc, int part);
const char* doc_part_article_number(const Document& doc, int part);
const char* doc_part_designation(const Document& doc, int part);
const char* doc_part_price_text(const Document& doc, int part);
const char* doc_part_dimension_text(const Document& doc, int part);
const char* doc_part_custom_text1(const Document& doc, int part);
const char* doc_part_custom_text2(const Document& doc, int part);
const char* doc_part_custom_text3(const Document& doc, int part);
const char* doc_part_custom_text4(const Document& doc, int part);
const char* doc_part_custom_text5(const Document& doc, int part);
const char* doc_part_custom_text6(const Document& doc, int part);
const char* doc_part_position_number(const Document& doc, int part);
const char* doc_part_construction_type(const Document& doc, int part);
double doc_part_weight(const Document& doc, int part);
// The group's name (group number 1..group count), trimmed as doc_part_name.
const char* doc_group_name(const Document& doc, int group);

// ---- part identity ----------------------------------------------------------------

// The persistent part id / the key of the part's object group; 0 for a part
// outside 1..count or without the column.
int doc_part_id(const Document& doc, int part);
int doc_part_group_key(const Document& doc, int part);
// Store without announcing; -1 for a bad part or a failed column creation.
int doc_part_set_id(Document* doc, int part, int id);
int doc_part_set_group_key(Document* doc, int part, int key);
// Gives the part a new persistent id: announced with mask 2048 under the old
// id, then 4096 under the new one. 0 without any effect when the id is the
// current one; -1 for a bad part.
int doc_part_change_id(Document* doc, int part, int id);
// The decimal number that ends a part name ("Board12" -> 12). When it lies
// in 1..part count it is answered and the name is cut before its digits;
// otherwise (no trailing digits, out of range, too large) -1 and the name
// stays as it is.
int doc_part_index_from_name(const Document& doc, char* name);
// The lowest part number with that id; 0 for id 0 or when none has it.
int doc_part_index_by_id(const Document& doc, int id);
int doc_part_id_max(const Document& doc);
int doc_set_part_id_max(Document* doc, int value);
// Recomputes the highest persistent part id (unsigned comparison), stores
// and answers it.
int doc_part_id_max_update(Document* doc);

// ---- table setters (Document, item, value): checked against the owning
// table's capacity, a missing column made with capacity + 2 items; 0 in every
// case (nothing stored out of range or without memory); no announcement. ----
int doc_part_set_name(Document* doc, int part, const char* text);
int doc_part_set_article_number(Document* doc, int part, const char* text);
int doc_part_set_designation(Document* doc, int part, const char* text);
int doc_part_set_price_text(Document* doc, int part, const char* text);
int doc_part_set_dimension_text(Document* doc, int part, const char* text);
int doc_part_set_custom_text1(Document* doc, int part, const char* text);
int doc_part_set_custom_text2(Document* doc, int part, const char* text);
int doc_part_set_custom_text3(Document* doc, int part, const char* text);
int doc_part_set_custom_text4(Document* doc, int part, const char* text);
int doc_part_set_custom_text5(Document* doc, int part, const char* text);
int doc_part_set_custom_text6(Document* doc, int part, const char* text);
int doc_part_set_position_number(Document* doc, int part, const char* text);
int doc_part_set_construction_type(Document* doc, int part, const char* text);
int doc_part_set_action_string(Document* doc, int part, const char* text);
int doc_part_set_weight(Document* doc, int part, double value);
int doc_part_set_multiplier(Document* doc, int part, double value);
// Parts 1..n (those within the capacity) take values[1..n] as
// doc_part_set_multiplier stores them part by part. `values`, a block of
// part capacity + 2 items made with malloc, belongs to the call: when the
// Document has no multiplier column and n is the part count, the block
// becomes the column, else it is freed. 0, or -1 when the column cannot be
// made.
int doc_parts_take_multipliers(Document* doc, double* values, int n);

int doc_group_set_name(Document* doc, int group, const char* text);
int doc_group_set_article_number(Document* doc, int group, const char* text);
int doc_group_set_designation(Document* doc, int group, const char* text);
int doc_group_set_price_text(Document* doc, int group, const char* text);
int doc_group_set_dimension_text(Document* doc, int group, const char* text);
int doc_group_set_custom_text1(Document* doc, int group, const char* text);
int doc_group_set_custom_text2(Document* doc, int group, const char* text);
int doc_group_set_custom_text3(Document* doc, int group, const char* text);
int doc_group_set_custom_text4(Document* doc, int group, const char* text);
int doc_group_set_custom_text5(Document* doc, int group, const char* text);
int doc_group_set_custom_text6(Document* doc, int group, const char* text);
int doc_group_set_position_number(Document* doc, int group, const char* text);
int doc_group_set_construction_type(Document* doc, int group, const char* text);
int doc_group_set_weight(Document* doc, int group, double value);
int doc_group_set_multiplier(Document* doc, int group, double value);

int doc_ngo_set_weight(Document* doc, int object, double value);
int doc_ngo_set_multiplier(Document* doc, int object, double value);

// Item 1 only; a missing column is made with 3 items.
int doc_project_set_weight(Document* doc, int item, double value);
int doc_project_set_multiplier(Document* doc, int item, double value);
