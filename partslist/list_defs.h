// Parts-list definitions held by the Document: the lists (`PLList`) with
// their columns (`PLColumn`), the item and cell records an evaluated list
// carries, creation and growth of both tables, the range-checked accessors
// through which the rest of the program reads and changes them, the column
// operations that keep title groups and sort priorities consistent, and
// freeing. Callers: the project loader and list files, the evaluation, the
// parts-list window and the table on a plot sheet. Prefix pl_.
//
// Lists and columns are addressed by 1-based index (n a list, c a column).
// Getters answer the failure value of their field for an index out of
// range; setters answer 0, -2 for a bad index and -1 when memory is
// exhausted (a text that cannot be copied leaves its field empty). Flag and
// format getters take a mask and answer the word ANDed with it; update
// functions take a clear mask and a set mask, store (old AND NOT clear) OR
// (set without its top bit) and answer the old word (-2 for a bad index).
// Texts are UTF-8 single allocations; an empty text stores none.
#pragma once

#include <cstdint>

#include "foundation/rb_tree.h"
#include "model/document.h"

// ---- cells and items ------------------------------------------------------------

// Flag bits of a cell. A cell with neither kPLCellNumber nor kPLCellText is
// empty.
inline constexpr int32_t kPLCellNumber = 0x1;       // the number is valid
inline constexpr int32_t kPLCellText = 0x2;         // the text is valid
inline constexpr int32_t kPLCellAggregate = 0x20;   // aggregated over the children
inline constexpr int32_t kPLCellCached = 0x100;     // a cached value of an item
inline constexpr int32_t kPLCellOwned = 0x1000;     // the text is owned by the cell
inline constexpr int32_t kPLCellInterned = 0x2000;  // the text is one of the list's interned texts

// One cell of an evaluated list: rows 1..N are the items in display order,
// row N + 1 (the root item) the totals row.
struct PLCellValue {
    int32_t flags;
    char* text;  // owned, interned or borrowed, by the flags
    double number;
};

// Element kinds of items.
inline constexpr int kPLKindRoot = 0;
inline constexpr int kPLKindPart = 4;
inline constexpr int kPLKindGroup = 6;
inline constexpr int kPLKindObject = 17;
inline constexpr int kPLKindExtra = 18;  // has a value slot, never an item

// An item of an evaluated list: one element (part, group or non-geometric
// object), or the list's root item, whose row is the totals row. Items are
// kept in the list's item index through `index_link`; their memory comes
// from the list's item pool, or is a single allocation of its own; their
// cells are an array of (column capacity + 1) cells, in the item's pool slot
// or allocated apart.
struct PLItemPool;

struct PLItemNode {
    TreeNode index_link;       // the list's item index, by kind, then key
    TreeNode child_link;       // the parent's child order
    TreeNode row_link;         // the parent's row order
    TreeWeight own_rows;       // rows this item adds to its parent's row order
    TreeWeight rows_left;      // rows of the left subtree of row_link (augment)
    int32_t element_kind;      // 4, 6, 17; 0 for the root
    int32_t element_key;       // persistent id of a part or object, key of a group
    int32_t flags;             // bit 0 expanded, bit 1 never merged, bit 16 transient
    int32_t run_id;            // 0: in no run
    int32_t run_count;         // items of the run, kept by its head
    PLItemNode* parent;        // null for the root and for items not yet placed
    TreeNode* child_order;     // children by the comparison columns
    TreeNode* row_order;       // children heading a row, by the sort columns
    int32_t visible_rows;      // own rows of all members of row_order
    PLItemNode* changed_next;  // the list's ring of changed items; null when
    PLItemNode* changed_prev;  // not in it
    PLCellValue* cells;        // 1-based
    int32_t element_index;     // the element's index when last seen (a hint)
};

// An entry of a list's interned texts: the text and its terminator follow
// the record in the same allocation.
struct PLInternedText {
    TreeNode link;  // ordered by hash, then text
    int32_t uses;
    uint32_t hash;
    int32_t length;
    void* sort_key;  // the text's locale sort key, made when a sort first asks
};

// ---- the records ------------------------------------------------------------------

struct PLColumn {
    int32_t id;           // unique over all lists of the Document
    int32_t flags;        // bit 0: joins the title group of its left neighbour; 0x1000 read
    int32_t column_type;  // a column-type id (column_types.h); 1, 49, 50 fixed meanings
    int32_t value_kind;   // 0 text; any other value numeric (1 count, 2 to 5 lengths)
    int32_t decimals;     // -9..9
    int32_t aggregate;    // 0 none, 1 sum, 2 average, 3 minimum, 4 maximum
    int32_t sort_order;   // |value| priority (1 primary), sign direction, 0 unsorted
    int32_t filter_flag;  // filter fields: stored, copied, read and written
    double filter_low;
    double filter_high;
    char* filter_text;
    char* title;   // first title line
    char* title2;  // second title line
    int32_t title_format;
    int32_t title2_format;
    int32_t cell_format;   // bits 0-1 alignment of the cells: 0 left, 1 centred, 2 right
    int32_t extra_format;  // stored, not interpreted
    double width;          // millimetres on the sheet
};

// Text format words (head, foot, titles): bits 0-1 horizontal alignment
// (0 left, 1 centred, 2 right), bit 4 bold, bits 8-15 a signed byte whose
// value times 0.5 is added to the text height; the other bits are stored.
struct PLList {
    int32_t id;
    char* name;
    int32_t flags;      // bit 0: object groups are shown as a tree
    PLColumn* columns;  // 1-based; slot 0 holds no column
    int32_t column_count;
    int32_t column_capacity;  // allocated column slots less one
    char* head_text;
    char* foot_text;
    int32_t head_format;
    int32_t foot_format;
    int32_t text_pen;         // pen of every text of the table
    int32_t frame_pen;        // lines under the head text, the titles and the last row
    int32_t row_line_pen;     // line between the title lines and between item rows
    int32_t totals_line_pen;  // line above the totals row
    char font_name[32];       // empty: the Document's screen font
    double font_height;
    double cell_padding;
    char* layer_string;    // layer count + 1 bytes (byte 0 is 0); stored only; null none
    TreeNode* item_index;  // every item, through index_link
    PLItemNode root;       // the totals row and the parent of the top-level items
    int32_t run_id_counter;
    int32_t items_built;
    PLItemNode* changed_ring;  // last member of the ring of changed items
    TreeNode* interned;        // the list's interned texts
    PLItemPool* item_pool;     // the memory of the items, kept across evaluations
};

// ---- element lookups by item kind -------------------------------------------------

// The 1-based index of the element with that persistent id or key, 0 when
// none; -1 for a kind other than 4, 6 and 17.
int pl_element_index(const Document& doc, int kind, int id);
// The persistent id or key of element `index`; 0 for another kind.
int pl_element_id(const Document& doc, int kind, int index);
// The key of the group element `index` belongs to (for a group its parent);
// 0 for none or another kind.
int pl_element_group_key(const Document& doc, int kind, int index);

// ---- table and creation ---------------------------------------------------------

// Appends a zeroed list with the next list id; its index, or -1.
int pl_add_list(Document* doc);
// Appends a column to list n: id the next column id, title format 17
// (centred, bold), sort order its index, width 40.0, type and value kind 0.
// Its index; -2 for a bad n; -1 when memory is exhausted.
int pl_add_column(Document* doc, int n);
// Sizes the list array for k lists (never below the count): grows to 8, 16,
// 32 ... slots, halves back when k + 1 is at most a quarter of the slots.
// 1 when the array changed, 0 when not, -1 when memory is exhausted (the
// old array stays). Moving the array drops the items of every built list,
// which then rebuild at their next evaluation.
int pl_resize_list_array(Document* doc, int k);
// The same for the columns of list n (-2 for a bad n); the cells of every
// item and of the root follow the new capacity.
int pl_resize_column_array(Document* doc, int n, int k);
// Resizes the cell array of every item and of the root item of a list to
// capacity + 1 cells, the new cells zeroed, the dropped ones cleared. 0, or
// -1 when memory is exhausted (arrays already resized stay resized).
int pl_resize_item_values(PLList* list, int capacity);

int pl_list_count(const Document& doc);
int pl_list_column_count(const Document& doc, int n);  // -2 for a bad n
// The record of list n; null for a bad n.
PLList* pl_list_ptr(Document* doc, int n);
const PLList* pl_list_ptr(const Document& doc, int n);
// The index of the first list with that id; 0 when none.
int pl_find_list_by_id(const Document& doc, int id);
// The largest list id / column id in use (0 when none), also stored into
// its counter.
int pl_max_list_id(Document* doc);
int pl_max_column_id(Document* doc);
// The index of the list whose id is the remembered one; when none matches, 1
// with lists and 0 without. A valid n makes list n's id the remembered one
// afterwards; -1 only asks.
int pl_remembered_list(Document* doc, int n);
// Frees every list with everything it owns, then the array; count,
// capacity and both id counters become 0.
void pl_free_lists(Document* doc);
// Frees every node of a tree index whose nodes are single allocations and
// zeroes its head.
void pl_clear_tree_index(PartTreeIndex* index);

// ---- list accessors ----------------------------------------------------------------

int pl_list_id(const Document& doc, int n);  // 0 for a bad n
int pl_set_list_id(Document* doc, int n, int id);
// The name, "" when none; null for a bad n.
const char* pl_list_name(const Document& doc, int n);
int pl_set_list_name(Document* doc, int n, const char* name);  // -2 for a null name
int pl_list_flags(const Document& doc, int n, int mask);
int pl_set_list_flags(Document* doc, int n, int flags);
int pl_update_list_flags(Document* doc, int n, int clear, int set);
// Head and foot texts: "" when none or for a bad n.
const char* pl_list_head_text(const Document& doc, int n);
int pl_set_list_head_text(Document* doc, int n, const char* text);
const char* pl_list_foot_text(const Document& doc, int n);
int pl_set_list_foot_text(Document* doc, int n, const char* text);
int pl_list_head_format(const Document& doc, int n, int mask);
int pl_set_list_head_format(Document* doc, int n, int format);
int pl_update_list_head_format(Document* doc, int n, int clear, int set);
int pl_list_foot_format(const Document& doc, int n, int mask);
int pl_set_list_foot_format(Document* doc, int n, int format);
int pl_update_list_foot_format(Document* doc, int n, int clear, int set);
int pl_list_text_pen(const Document& doc, int n);
int pl_set_list_text_pen(Document* doc, int n, int pen);
int pl_list_frame_pen(const Document& doc, int n);
int pl_set_list_frame_pen(Document* doc, int n, int pen);
int pl_list_row_line_pen(const Document& doc, int n);
int pl_set_list_row_line_pen(Document* doc, int n, int pen);
int pl_list_totals_line_pen(const Document& doc, int n);
int pl_set_list_totals_line_pen(Document* doc, int n, int pen);
// At most 31 bytes: a longer name is refused with -1 and leaves the font
// name empty; a null name gives -2.
int pl_set_list_font_name(Document* doc, int n, const char* name);
double pl_list_font_height(const Document& doc, int n);  // -2.0 for a bad n
int pl_set_list_font_height(Document* doc, int n, double height);
double pl_list_cell_padding(const Document& doc, int n);  // -2.0 for a bad n
int pl_set_list_cell_padding(Document* doc, int n, double padding);
// The layer string (layer count + 1 bytes, byte 0 is 0); null when none or
// for a bad n.
const char* pl_list_layer_string(const Document& doc, int n);
int pl_list_has_layer_string(const Document& doc, int n);  // 1 or 0; -2 for a bad n
// Copies bytes 1..256 of `bytes`, making the string when the list has none;
// a null array changes nothing and answers 0.
int pl_set_list_layer_string(Document* doc, int n, const char* bytes);

// ---- column accessors ----------------------------------------------------------------

int pl_column_id(const Document& doc, int n, int c);  // 0 for bad indexes
int pl_set_column_id(Document* doc, int n, int c, int id);
int pl_column_flags(const Document& doc, int n, int c, int mask);
int pl_set_column_flags(Document* doc, int n, int c, int flags);
int pl_update_column_flags(Document* doc, int n, int c, int clear, int set);
int pl_column_type(const Document& doc, int n, int c);
int pl_column_value_kind(const Document& doc, int n, int c);
int pl_set_column_value_kind(Document* doc, int n, int c, int kind);
// Clamped to -9..9, reading and writing.
int pl_column_decimals(const Document& doc, int n, int c);
int pl_set_column_decimals(Document* doc, int n, int c, int decimals);
int pl_column_aggregate(const Document& doc, int n, int c);
int pl_set_column_aggregate(Document* doc, int n, int c, int aggregate);
int pl_column_sort_order(const Document& doc, int n, int c);
int pl_set_column_sort_order(Document* doc, int n, int c, int order);
int pl_column_filter_flag(const Document& doc, int n, int c);
int pl_set_column_filter_flag(Document* doc, int n, int c, int flag);
double pl_column_filter_low(const Document& doc, int n, int c);  // -2.0 for bad indexes
int pl_set_column_filter_low(Document* doc, int n, int c, double value);
double pl_column_filter_high(const Document& doc, int n, int c);
int pl_set_column_filter_high(Document* doc, int n, int c, double value);
// Column texts: "" when none, null for bad indexes. Their setters leave
// the record untouched when the text equals the stored one.
const char* pl_column_filter_text(const Document& doc, int n, int c);
int pl_set_column_filter_text(Document* doc, int n, int c, const char* text);
const char* pl_column_title(const Document& doc, int n, int c);
int pl_set_column_title(Document* doc, int n, int c, const char* text);
const char* pl_column_title2(const Document& doc, int n, int c);
int pl_set_column_title2(Document* doc, int n, int c, const char* text);
int pl_column_title_format(const Document& doc, int n, int c, int mask);
int pl_set_column_title_format(Document* doc, int n, int c, int format);
int pl_update_column_title_format(Document* doc, int n, int c, int clear, int set);
int pl_column_title2_format(const Document& doc, int n, int c, int mask);
int pl_set_column_title2_format(Document* doc, int n, int c, int format);
int pl_update_column_title2_format(Document* doc, int n, int c, int clear, int set);
int pl_column_cell_format(const Document& doc, int n, int c, int mask);
int pl_set_column_cell_format(Document* doc, int n, int c, int format);
int pl_update_column_cell_format(Document* doc, int n, int c, int clear, int set);
int pl_column_extra_format(const Document& doc, int n, int c, int mask);
int pl_set_column_extra_format(Document* doc, int n, int c, int format);
double pl_column_width(const Document& doc, int n, int c);  // -2.0 for bad indexes
int pl_set_column_width(Document* doc, int n, int c, double width);

// ---- values for drawing a list in a parts-list viewport --------------------------------

// The viewport's font name when sheet and viewport are both positive and it
// has one, else the list's, else (also for a bad n) the screen font.
const char* pl_list_font_name_for_viewport(const Document& doc, int n, int sheet, int viewport);
// The viewport's font height when above the geometric tolerance, else the
// list's; -2.0 for a bad n.
double pl_list_font_height_for_viewport(const Document& doc, int n, int sheet, int viewport);
// The viewport's text pen when positive, else the list's; -2 for a bad n.
int pl_list_text_pen_for_viewport(const Document& doc, int n, int sheet, int viewport);
// The signed byte in bits 8-15 of a format word, times 0.5.
double pl_format_height_offset(int format);
// 1 when a column of list n aggregates, else 0; -2 for a bad n.
int pl_list_has_aggregates(const Document& doc, int n);

// ---- column operations -------------------------------------------------------------------

// Stores the type. With `defaults` set also, in this order: the title
// becomes the type's caption (none clears it) unless flag bit 0 is set; the
// decimals, value kind and aggregate kind take the type's defaults (-1 each
// for a type the column-type table does not hold).
int pl_set_column_type(Document* doc, int n, int c, int type, int defaults);
// Decimals by value kind: 1 → 0; 2 → unit kind - 1; 3 → unit kind; 4, 5 →
// unit kind + 1; 0 → unchanged; other kinds → 2.
int pl_default_column_decimals(Document* doc, int n, int c);
// Cell alignment right for a numeric column, left for a text column.
int pl_default_column_alignment(Document* doc, int n, int c);
// Width 40.0 for a text column, 15.0 for value kind 1, else 25.0.
int pl_default_column_width(Document* doc, int n, int c);
// Makes column c the primary sort column in the direction's sign: every
// sort order moves one step away from zero, then c gets +1 or -1. -2 for a
// zero direction or bad indexes, -3 for a row-number column (type 50).
int pl_set_primary_sort(Document* doc, int n, int c, int direction);
// Writes the index of the primary sort column (the first smallest non-zero
// |sort order|, 0 when none) to *primary when given; answers the sign of
// column c's sort order when c is that column, else 0; -2 for bad indexes.
int pl_primary_sort_direction(const Document& doc, int n, int c, int* primary);
// The title group of column c (the column and its neighbours joined by
// flag bit 0); both c for bad indexes.
void pl_column_title_group(const Document& doc, int n, int c, int* first, int* last);
// Moves column `from` to position `to` (the columns between shift towards
// `from`), keeping title groups whole: the moved column hands its group's
// title on and leaves it, and a group entered in its middle is split there.
// The cached cells of every item move with their columns. Nothing happens
// for bad indexes or from = to.
void pl_move_column(Document* doc, int n, int from, int to);

// ---- cells of items --------------------------------------------------------------------

// Frees or releases the cell's text by its bits and empties the cell.
void pl_clear_cell(PLCellValue* cell, TreeNode** interned);
// Frees every item of the list with its cells, empties the changed ring,
// resets the root's orders and visible rows, sets its own rows to 1 and
// clears its cells. The built flag is left to the caller.
void pl_drop_items(PLList* list);
// One use less of an interned text; the entry is freed at 0.
void pl_release_interned(TreeNode** table, const char* text);
// Frees every entry of an interned-text table.
void pl_free_interned_table(TreeNode** table);

// ---- tests ----------------------------------------------------------------------------

// Makes the allocation after `after` further successful ones of this module
// fail once (lists, columns, cells, texts); -1 switches it off.
void pl_fail_allocation_after(int after);
