// Evaluation of a parts list: its items (one per shown part, object group
// and non-geometric object), the group tree they form, runs of equal items
// merged into one row with a count, aggregated values in group rows and in
// the closing totals row, the rows in the order of the sort columns, and the
// cells with their cached and interned texts. Built once per list, then
// kept current by the Document's change broadcast: a change only re-places
// the changed items, their ancestors and their run neighbours. Callers: the
// parts-list window, the table on a plot sheet, the change broadcast.
// Prefix pl_.
//
// Rows 1..N are the items in display order, row N + 1 is the root item (the
// totals row). Every function takes the Document first; n is a 1-based list
// index, c a 1-based column index.
#pragma once

#include "partslist/list_defs.h"

// ---- evaluation ----------------------------------------------------------------------

// Builds the items when they are not built, then places every changed item.
// 0; -2 for a bad n; -1 when memory ran out while the items were built (the
// list is then left unbuilt).
int pl_evaluate_list(Document* doc, int n);
// Makes the item of element `index` of `kind` (4, 6, 17) and appends it to
// the changed ring: parts only when they are shown parts, groups only in
// lists that show groups as a tree (expanded). Null when refused or when
// memory is exhausted.
PLItemNode* pl_add_item(Document* doc, PLList* list, int kind, int index);

// ---- rows -----------------------------------------------------------------------------

int pl_visible_row_count(const Document& doc, int n);  // N; -2 for a bad n
// The item of 1-based row r (row N + 1 is the root); null for r < 1,
// r > N + 1 or a bad n. Logarithmic per tree level.
PLItemNode* pl_item_at_row(Document* doc, int n, int r);
PLItemNode* pl_list_root_item(Document* doc, int n);  // null for a bad n
// The row of the item's run head; N + 1 for the root; 0 for an item that
// is not placed.
int pl_item_row_number(const PLItemNode* item);
// The item of the next row in display order; the root after the last row;
// null after the root.
PLItemNode* pl_next_row_item(const PLItemNode* item);
// The next member of the same row order, or null.
PLItemNode* pl_next_sibling_item(const PLItemNode* item);

// ---- items -----------------------------------------------------------------------------

PLItemNode* pl_item_parent(const PLItemNode* item);
int pl_item_depth(const PLItemNode* item);  // ancestors; 0 for the root
// The element key; *kind its kind (0 and a null item give 0).
int pl_item_element(const PLItemNode* item, int* kind);
// 1 for a group item or the root with bit 0 (expanded) set, else 0.
int pl_item_is_expanded_group(const PLItemNode* item);
// The first item of the item's run in child order (the item itself when in
// no run).
PLItemNode* pl_run_head(const PLItemNode* item);
// The run count of the item's head, 1 when in no run; -2 for a null item.
int pl_run_count(const PLItemNode* item);
// The item of that element in list n, or null.
PLItemNode* pl_find_item(Document* doc, int n, int kind, int key);

// ---- cells -----------------------------------------------------------------------------

// The result of a cell of a column whose type is below 1.
inline constexpr int kPLNoColumnType = -5;

// The value of column c for an item into `out` (emptied first; it must hold
// a valid or empty cell). A cached value is lent: its text belongs to the
// list. `with_runs` multiplies a summed column by the run count and gives
// the count column the run count; `plain_name` leaves the tree column's
// names unindented; `cached_only` computes nothing. 0, or a negative code
// (-2 for a bad c or item, -5 for a column of no type, -1 out of memory).
int pl_cell_value(Document* doc, PLCellValue* out, PLList* list, int c, PLItemNode* item,
                  int with_runs, int plain_name, int cached_only);
int pl_list_cell_value(Document* doc, PLCellValue* out, int n, int c, PLItemNode* item,
                       int with_runs, int plain_name, int cached_only);
// How a column's cells are cached: 0 never; 1 numbers only; other values
// every value.
int pl_column_cache_mode(const PLList* list, int c);
// Turns a cell into display text by its column's value kind and decimals:
// 0 (text unchanged, or empty), 1 when a numeric column's text is no number
// (the text stays), the length printed after formatting, negative on error.
int pl_cell_text(Document* doc, PLCellValue* cell, int n, int c, char* buffer, int size);
// Prints the cell's number with `decimals` places (negative: six) into the
// buffer, or into a text the cell owns when the buffer is too small. "0"
// without a number (1). The length printed, -1 on failure.
int pl_format_number_cell(PLCellValue* cell, int decimals, char* buffer, int size);

// ---- cell records ------------------------------------------------------------------------

// Copies a cell: its text interned in `table` when given, else copied. The
// target's old text is freed or released. 0, or -1 out of memory.
int pl_copy_cell(PLCellValue* to, const PLCellValue* from, TreeNode** table);
// Frees or releases the cell's text and clears the text bits; the number
// stays.
void pl_clear_cell_text(PLCellValue* cell, TreeNode** table);
// Parses the cell's text as a typed value (arithmetic allowed): 0 with the
// number set, 1 when the cell already holds a number, -2 when it has no
// text or the text is no number. Nothing enters the input history.
int pl_cell_text_to_number(Document* doc, PLCellValue* cell);
// Rounds the number half away from zero to `decimals` places (-9..9).
void pl_round_cell(PLCellValue* cell, int decimals);

// ---- comparison ------------------------------------------------------------------------

// Numbers by value, texts byte-wise, a number before a text, any value
// before an empty cell. -1, 0, +1.
int pl_compare_cells(const PLCellValue* a, const PLCellValue* b);
// As above, but texts in the user's locale without regard to case, and a
// number against a text as its text with `decimals` places.
int pl_compare_cells_locale(const PLCellValue* a, const PLCellValue* b, int decimals);
int pl_compare_text_locale(const char* a, const char* b);

// ---- interned texts --------------------------------------------------------------------

// The table's copy of the text with one more use (made with one use when
// new); null for a null text or when memory is exhausted.
const char* pl_intern_text(TreeNode** table, const char* text);
// The uses of an interned text (tests).
int pl_interned_uses(const char* text);
// The entries of a table (tests).
int pl_interned_count(TreeNode* const* table);
// The locale sort key of an interned text, made on first use; null when it
// cannot be made.
const void* pl_interned_sort_key(const char* text);
