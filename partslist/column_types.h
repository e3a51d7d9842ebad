// Column types and data codes of the parts lists. A column names a column
// type: what it shows for a part, group or non-geometric object (one value
// callback per element kind), its caption and the defaults a new column
// takes. The types live in one static table sorted by type id. Beside it
// the data-code vocabulary "SL000".."SL099" with captions from the string
// tables, the caption buffers that the attribute registry and the model's
// attribute prompts read, the data-code objects and the column-definition
// object built at start. Callers: list definitions, evaluation, list files,
// the attribute registry. Prefix pl_.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

struct Document;
struct PLCellValue;

// ---- the column-type table ----------------------------------------------------

// A value callback: the Document, the element's 1-based index and the cell
// to fill (given empty); 0 or positive on success, negative on failure.
using PLValueFn = int (*)(Document* doc, int index, PLCellValue* out);

// The value slot of one element kind: the callback is its second word.
struct PLValueSlot {
    intptr_t first;
    PLValueFn callback;
    intptr_t third;
};

struct PLColumnType {
    int32_t type_id;     // key; the rows are sorted ascending
    int32_t caption;     // string id of the caption
    int32_t cache_flag;  // non-zero: cells of this type are cached
    int32_t value_kind;  // defaults of a new column of this type
    int32_t decimals;
    int32_t aggregate;
    PLValueSlot part;    // element kind 4
    PLValueSlot group;   // kind 6
    PLValueSlot object;  // kind 17
    PLValueSlot extra;   // kind 18
    void* held_object;   // a reference-counted block released at exit; null or -1 none
};

// The row of a type (binary search); null when the table has none.
const PLColumnType* pl_column_type_row(int type);
// The rows, in type order (tests and iteration).
int pl_column_type_count();
const PLColumnType* pl_column_type_at(int i);  // 0-based; null out of range

// The value of column type `type` for the element of `kind` with persistent
// id or key `key`: the callback's result; -2 when the element is not found,
// the table has no row or the row no slot for the kind; -3 when the slot
// holds no callback. An empty text left by the callback is cleared.
int pl_column_value(Document* doc, int kind, int key, int type, PLCellValue* out);
// The same for the element of that 1-based index, found already.
int pl_column_value_at(Document* doc, int kind, int index, int type, PLCellValue* out);
// The same, except that a text may be lent (no kPLCellOwned) from the
// Document or a getter's buffer: valid until the next value is asked for or
// the Document changes. For callers that copy or intern it at once.
int pl_column_value_lent(Document* doc, int kind, int index, int type, PLCellValue* out);
// pl_column_value_lent with the value slot of the type and kind found
// already (a batch of elements asks for one column many times).
int pl_slot_value_lent(Document* doc, const PLValueSlot* slot, int index, PLCellValue* out);
// Where the Document keeps the values that a part's slot reads, when the
// slot reads one fixed-width text column of parts: the column's item 0 and
// its width (a null base for any other slot). A caller reading many parts
// fetches their bytes ahead from there.
struct PLPartTextColumn {
    const char* base = nullptr;
    std::size_t width = 0;
    int count = 0;  // the parts the column holds: 1..count
};
PLPartTextColumn pl_slot_part_text_column(const Document& doc, const PLValueSlot* slot);
// The caption in the current language; null when the table has no row.
const char* pl_column_type_caption(int type);
// The row's defaults; -1 when the table has no row.
int pl_column_type_decimals(int type);
int pl_column_type_value_kind(int type);
int pl_column_type_aggregate(int type);
// 1 or 0 by the row's cache flag; -1 when the table has no row.
int pl_column_type_cacheable(int type);
// The value slot for kinds 4, 6, 17 and 18; null for a null row or another kind.
const PLValueSlot* pl_column_type_callback(const PLColumnType* row, int kind);
// Releases the held object of every row. The module clean-up calls it at exit.
void pl_release_column_types();

// ---- data codes -----------------------------------------------------------------

// A data-code text such as "SL002", owned (null when made from null).
class PLDataCode {
public:
    explicit PLDataCode(const char* code);
    virtual ~PLDataCode();
    PLDataCode(const PLDataCode&) = delete;
    PLDataCode& operator=(const PLDataCode&) = delete;
    const char* code() const { return code_; }

private:
    char* code_;
};

// A data code with two values.
class PLDataCodeValues : public PLDataCode {
public:
    PLDataCodeValues(const char* code, int32_t first, int32_t second)
        : PLDataCode(code), first_(first), second_(second) {}
    int32_t first() const { return first_; }
    int32_t second() const { return second_; }

private:
    int32_t first_;
    int32_t second_;
};

// One row of the data-code caption table.
struct PLDataCodeCaption {
    const char* code;
    int caption_id;
};
// The 48 rows, in their fixed order.
int pl_data_code_caption_count();
const PLDataCodeCaption* pl_data_code_caption_at(int i);  // 0-based; null out of range
// The caption string id of a data code; 0 when the table has none.
int pl_data_code_caption_id(const char* code);

// The data-code objects built at start: the ten column codes, the five
// summary codes and the four codes with values, in their fixed orders.
const std::vector<std::unique_ptr<PLDataCode>>& pl_data_code_list_a();
const std::vector<std::unique_ptr<PLDataCode>>& pl_data_code_list_b();
const std::vector<std::unique_ptr<PLDataCodeValues>>& pl_data_code_list_c();

// ---- caption buffers --------------------------------------------------------------
// One text buffer per data code "SL001".."SL046" except "SL036", 40 bytes
// each ("SL023" 1800). Empty until filled.

// Fills every buffer with its data code's caption in the current UI
// language, cut at a whole character to the buffer's size.
void pl_load_data_code_captions();
// The text of the data code's caption buffer; "" for a code without one.
const char* pl_data_code_caption_text(const char* code);
// The buffer itself and its size in bytes; null for a code without one.
char* pl_data_code_caption_buffer(const char* code, int* size);

// ---- column definitions -----------------------------------------------------------

// A column definition owned by PLColumnDefs.
class PLColumnDef {
public:
    virtual ~PLColumnDef() = default;
};

// The column-definition object: a map from texts to values and a list of
// owned definitions. The program registers nothing in it.
class PLColumnDefs {
public:
    PLColumnDefs() = default;
    virtual ~PLColumnDefs() = default;
    PLColumnDefs(const PLColumnDefs&) = delete;
    PLColumnDefs& operator=(const PLColumnDefs&) = delete;
    // Deletes every owned definition and empties the map and the list.
    void clear();
    std::map<std::string, intptr_t>& values() { return values_; }
    std::vector<std::unique_ptr<PLColumnDef>>& definitions() { return definitions_; }

private:
    std::map<std::string, intptr_t> values_;
    std::vector<std::unique_ptr<PLColumnDef>> definitions_;
};

// The one column-definition object of the program.
PLColumnDefs& pl_column_defs();
