// Cells of an evaluated parts list: the raw value of a column for an item,
// the aggregate over its children, caching in the item with the text
// interned, rounding, display texts, and the comparisons by which items are
// merged into runs and ordered into rows. See list_eval.h.
#include <algorithm>
#include <cerrno>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <span>
#include <string>

#include "foundation/degree_math.h"
#include "foundation/expression.h"
#include "partslist/column_types.h"
#include "partslist/list_eval.h"
#include "partslist/list_internal.h"
#include "platform/locale.h"

namespace {

bool has_number(const PLCellValue& c) {
    return (c.flags & kPLCellNumber) != 0;
}
bool has_text(const PLCellValue& c) {
    return (c.flags & kPLCellText) != 0 && c.text != nullptr;
}
bool is_empty(const PLCellValue& c) {
    return !has_number(c) && !has_text(c);
}

int copy_cell(PLCellValue* to, const PLCellValue* from, TreeNode** table, PLInternMemo* memo);

// A column value lends its text only until the next one is asked for: a
// cell that keeps it takes its own copy. KV_FAIL (the cell cleared) when
// there is no memory for it.
int own_lent_text(PLCellValue* out) {
    if (!has_text(*out) || (out->flags & kPLCellOwned)) return 0;
    char* own = strdup(out->text);
    if (!own) {
        pl_clear_cell(out, nullptr);
        return KV_FAIL;
    }
    out->text = own;
    out->flags |= kPLCellOwned;
    return 0;
}

int clamp_decimals(int d) {
    return d < -9 ? -9 : d > 9 ? 9 : d;
}

// An owned text of `spaces` blanks followed by the cell's text.
int indent_text(PLCellValue* cell, int spaces) {
    if (spaces <= 0 || !has_text(*cell)) return 0;
    const std::size_t n = std::strlen(cell->text);
    auto* text = static_cast<char*>(std::malloc(n + spaces + 1));
    if (!text) return KV_FAIL;
    std::memset(text, ' ', spaces);
    std::memcpy(text + spaces, cell->text, n + 1);
    pl_clear_cell_text(cell, nullptr);
    cell->text = text;
    cell->flags |= kPLCellText | kPLCellOwned;
    return 0;
}

// The value of column c for the item before aggregation: the fixed types
// computed here, every other type through the column-type table.
int raw_value(Document* doc, PLList* list, int c, PLItemNode* item, int with_runs, int plain_name,
              PLCellValue* out) {
    const int type = list->columns[c].column_type;
    switch (type) {
        case kPLTypeRowNumber:
            out->number = pl_item_row_number(pl_run_head(item));
            out->flags |= kPLCellNumber;
            return 0;
        case kPLTypeCount: {
            if (pl_item_is_expanded_group(item) || item->element_kind == kPLKindRoot) return 0;
            const PLItemNode* head = pl_run_head(item);
            out->number = with_runs && head->run_id != 0 ? head->run_count : 1;
            out->flags |= kPLCellNumber;
            return 0;
        }
        case kPLTypeTreeName: {
            const int rc = pl_item_column_value(doc, item, kPLTypeName, out);
            if (rc < 0 || plain_name) return rc;
            const int depth = pl_item_depth(item);
            return indent_text(out, 2 * (depth - 1));
        }
        default:
            if (type < 1) return kPLNoColumnType;
            return pl_item_column_value(doc, item, type, out);
    }
}

// Adds one child's value to the aggregate; false when it stopped with an error
// (in *rc).
struct Aggregate {
    int kind;
    double acc;
    int count = 0;
    bool took = false;

    explicit Aggregate(int k) : kind(k), acc(k == 3 ? DBL_MAX : k == 4 ? -DBL_MAX : 0.0) {}

    int add(Document* doc, PLList* list, int c, PLItemNode* child) {
        PLCellValue v{};
        const int rc = pl_cell_value(doc, &v, list, c, child, 1, 1, 0);
        if (rc < 0) return rc;
        if (has_number(v)) {
            switch (kind) {
                case 1:
                case 2:
                    acc += v.number;
                    ++count;
                    break;
                case 3:
                    if (v.number <= acc) acc = v.number;
                    break;
                case 4:
                    if (v.number >= acc) acc = v.number;
                    break;
                default:
                    break;
            }
            took = true;
        }
        pl_clear_cell(&v, nullptr);
        return 0;
    }
};

// True when the aggregate of column c does not depend on the order in which
// the children come: minima and maxima of a numeric column (its values are
// rounded, so equal values are the same number), and sums of counts (whole
// numbers, added exactly in any order).
bool order_free(const PLColumn& col) {
    if (col.value_kind != 0 && (col.aggregate == 3 || col.aggregate == 4)) return true;
    return col.column_type == kPLTypeCount && col.aggregate == 1;
}

// The aggregate of column c over the item's children, one value per run:
// over `heads` when given (the first child of each run and every child in
// none, in child order), else over the child order. An aggregate that does
// not depend on the order walks the row order, which holds just those
// children.
int aggregate_cell(Document* doc, PLList* list, int c, PLItemNode* item, PLCellValue* out,
                   std::span<PLItemNode* const> const* heads) {
    const PLColumn& col = list->columns[c];
    const int kind = col.aggregate;
    if (kind == 0 || !item->child_order) return 0;
    Aggregate agg(kind);
    if (heads) {
        for (PLItemNode* child : *heads) {
            if (const int rc = agg.add(doc, list, c, child); rc < 0) return rc;
        }
    } else if (order_free(col) && item->row_order) {
        for (TreeNode* node = tree_first(item->row_order); node; node = tree_next(node)) {
            if (const int rc = agg.add(doc, list, c, pl_item_from_row_link(node)); rc < 0)
                return rc;
        }
    } else {
        int last_run = 0;
        for (TreeNode* node = tree_first(item->child_order); node; node = tree_next(node)) {
            PLItemNode* child = pl_item_from_child_link(node);
            if (child->run_id != 0) {
                if (child->run_id == last_run) continue;
                last_run = child->run_id;
            }
            if (const int rc = agg.add(doc, list, c, child); rc < 0) return rc;
        }
    }
    double value = 0.0;
    switch (kind) {
        case 1:
            value = agg.acc;
            break;
        case 2:
            if (agg.count == 0) return 0;
            value = agg.acc / agg.count;
            break;
        case 3:
        case 4:
            if (!agg.took) return 0;
            value = agg.acc;
            break;
        default:
            break;
    }
    out->number = value;
    out->flags = kPLCellNumber | kPLCellAggregate;
    return 0;
}

// A decimal of at most 15 digits with an optional sign and point: the
// integer of its digits and the power of ten are both exact doubles, so
// their quotient is the correctly rounded value, the one strtod gives.
bool parse_short_decimal(const char* text, double* value) {
    static const double kPow10[16] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                      1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
    const char* p = text;
    const bool negative = *p == '-';
    if (*p == '-' || *p == '+') ++p;
    uint64_t digits = 0;
    int count = 0, decimals = 0;
    bool point = false;
    for (; *p; ++p) {
        if (*p >= '0' && *p <= '9') {
            if (++count > 15) return false;
            digits = 10 * digits + static_cast<uint64_t>(*p - '0');
            if (point) ++decimals;
        } else if (*p == '.' && !point) {
            point = true;
        } else {
            return false;
        }
    }
    if (count == 0) return false;
    const double v = static_cast<double>(digits) / kPow10[decimals];
    *value = negative ? -v : v;
    return true;
}

// A plain decimal number: the common case of numeric cell texts, read
// without the expression evaluator.
bool parse_plain_number(const char* text, double* value) {
    if (parse_short_decimal(text, value)) return true;
    bool digit = false;
    for (const char* p = text; *p; ++p) {
        const char ch = *p;
        if (ch >= '0' && ch <= '9') {
            digit = true;
        } else if (ch != '.' && ch != '-' && ch != '+' && ch != 'e' && ch != 'E' && ch != ' ') {
            return false;
        }
    }
    if (!digit) return false;
    char* end = nullptr;
    errno = 0;
    const double v = std::strtod(text, &end);
    while (end && *end == ' ') ++end;
    if (end == text || !end || *end != '\0' || errno == ERANGE || !std::isfinite(v)) return false;
    *value = v;
    return true;
}

}  // namespace

// =============================================================================
// Cell values
// =============================================================================

int pl_column_cache_mode(const PLList* list, int c) {
    const PLColumn& col = list->columns[c];
    const int type = col.column_type;
    if (type == kPLTypeCount || type == kPLTypeTreeName || type == kPLTypeRowNumber) return 0;
    const int f = type < 1 ? 1 : pl_column_type_cacheable(type);
    if (f > 0) return 2 * f;
    return col.value_kind != 0 ? 1 : 2 * f;
}

namespace {

int cell_value(Document* doc, PLCellValue* out, PLList* list, int c, PLItemNode* item,
               int with_runs, int plain_name, int cached_only,
               std::span<PLItemNode* const> const* heads, PLInternMemo* memo,
               const PLColumnPlan* plan = nullptr, int part_index = 0) {
    if (!out) return KV_BAD_ARG;
    pl_clear_cell(out, nullptr);
    if (!list || c < 1 || c > list->column_count || !item || !item->cells) return KV_BAD_ARG;
    const PLColumn& col = list->columns[c];
    PLCellValue& cell = item->cells[c];
    if (cell.flags & kPLCellCached) {
        *out = cell;
        out->flags &= ~(kPLCellCached | kPLCellInterned | kPLCellOwned);
    } else if (!cached_only) {
        // With a plan, a part's value comes straight from its slot (the
        // way raw_value goes for a column of the column-type table).
        int rc = plan && plan->part_slot && item->element_kind == kPLKindPart && part_index > 0
                     ? pl_slot_value_lent(doc, plan->part_slot, part_index, out)
                     : raw_value(doc, list, c, item, with_runs, plain_name, out);
        // A type without a row or a callback leaves the cell empty.
        if (rc < 0 && rc != KV_BAD_ARG && rc != KV_NO_CALLBACK) {
            pl_clear_cell(out, nullptr);
            return rc;
        }
        if (is_empty(*out)) {
            rc = aggregate_cell(doc, list, c, item, out, heads);
            if (rc < 0) return rc;
        }
        if (col.value_kind != 0 && has_text(*out) && !has_number(*out) &&
            pl_cell_text_to_number(doc, out) == 0) {
            pl_clear_cell_text(out, nullptr);
        }
        const int mode = plan ? plan->cache_mode : pl_column_cache_mode(list, c);
        if (mode != 0 && (col.value_kind == 0 || has_number(*out) || mode != 1) &&
            copy_cell(&cell, out, &list->interned, memo) == 0) {
            cell.flags |= kPLCellCached;
            // Lend the cached text rather than keep a second copy.
            pl_clear_cell_text(out, nullptr);
            out->text = cell.text;
            out->flags = cell.flags & ~(kPLCellCached | kPLCellInterned | kPLCellOwned);
        } else if (own_lent_text(out) != 0) {
            return KV_FAIL;
        }
    }
    if (col.value_kind != 0 && has_number(*out)) {
        if (with_runs && col.column_type != kPLTypeCount && col.aggregate == 1)
            out->number *= pl_run_count(item);
        pl_round_cell(out, col.decimals);
    }
    return 0;
}

}  // namespace

int pl_cell_value(Document* doc, PLCellValue* out, PLList* list, int c, PLItemNode* item,
                  int with_runs, int plain_name, int cached_only) {
    return cell_value(doc, out, list, c, item, with_runs, plain_name, cached_only, nullptr,
                      nullptr);
}

int pl_cell_value_memo(Document* doc, PLCellValue* out, PLList* list, int c, PLItemNode* item,
                       int with_runs, int plain_name, PLInternMemo* memo, const PLColumnPlan* plan,
                       int part_index) {
    return cell_value(doc, out, list, c, item, with_runs, plain_name, 0, nullptr, memo, plan,
                      part_index);
}

int pl_part_cell_value(Document* doc, PLCellValue* out, PLList* list, int c, PLCellValue* cells,
                       const PLColumnPlan& plan, int part_index, PLInternMemo* memo,
                       uint32_t* text_id) {
    *text_id = UINT32_MAX;
    *out = PLCellValue{};
    if (c < 1 || c > list->column_count) return KV_BAD_ARG;
    if (cells[c].flags & kPLCellCached) {
        const PLColumn& col = list->columns[c];
        *out = cells[c];
        out->flags &= ~(kPLCellCached | kPLCellInterned | kPLCellOwned);
        if (col.value_kind != 0 && has_number(*out)) pl_round_cell(out, col.decimals);
        return 0;
    }
    // cell_value's steps for this case, without the calls that do nothing here.
    const PLColumn& col = list->columns[c];
    PLCellValue& cell = cells[c];
    const int rc = pl_slot_value_lent(doc, plan.part_slot, part_index, out);
    if (rc < 0 && rc != KV_BAD_ARG && rc != KV_NO_CALLBACK) {
        pl_clear_cell(out, nullptr);
        return rc;
    }
    // Without children no aggregate fills an empty cell.
    if (col.value_kind != 0 && has_text(*out) && !has_number(*out) &&
        pl_cell_text_to_number(doc, out) == 0) {
        pl_clear_cell_text(out, nullptr);
    }
    const int mode = plan.cache_mode;
    bool cached = false;
    if (mode != 0 && (col.value_kind == 0 || has_number(*out) || mode != 1)) {
        // The text interned through the memo, the cell's old text let go.
        const char* shared = has_text(*out) ? memo->intern(out->text, text_id) : nullptr;
        if (shared || !has_text(*out)) {
            if (cell.text) pl_clear_cell_text(&cell, &list->interned);
            if (out->text && (out->flags & kPLCellOwned)) std::free(out->text);
            cell.number = out->number;
            cell.text = const_cast<char*>(shared);
            cell.flags = (out->flags & ~(kPLCellText | kPLCellOwned | kPLCellInterned)) |
                         kPLCellCached | (shared ? kPLCellText | kPLCellInterned : 0);
            // Lend the cached text rather than keep a second copy.
            out->text = cell.text;
            out->flags = cell.flags & ~(kPLCellCached | kPLCellInterned | kPLCellOwned);
            cached = true;
        } else {
            *text_id = UINT32_MAX;
        }
    }
    if (!cached && own_lent_text(out) != 0) return KV_FAIL;
    if (col.value_kind != 0 && has_number(*out)) pl_round_cell(out, col.decimals);
    return 0;
}

PLColumnPlan pl_column_plan(const PLList* list, int c) {
    PLColumnPlan plan;
    plan.cache_mode = pl_column_cache_mode(list, c);
    const int type = list->columns[c].column_type;
    // The types that raw_value computes itself have no slot to go to.
    if (type >= 1 && type != kPLTypeCount && type != kPLTypeTreeName && type != kPLTypeRowNumber) {
        plan.part_slot = pl_column_type_callback(pl_column_type_row(type), kPLKindPart);
    }
    return plan;
}

void pl_cache_aggregate_cells(Document* doc, PLList* list, PLItemNode* item,
                              std::span<PLItemNode* const> heads) {
    if (!item->cells) return;
    for (int c = 1; c <= list->column_count; ++c) {
        if (list->columns[c].aggregate == 0 || pl_column_cache_mode(list, c) == 0 ||
            (item->cells[c].flags & kPLCellCached))
            continue;
        PLCellValue out{};
        cell_value(doc, &out, list, c, item, 1, 1, 0, &heads, nullptr);
        pl_clear_cell(&out, nullptr);
    }
}

int pl_list_cell_value(Document* doc, PLCellValue* out, int n, int c, PLItemNode* item,
                       int with_runs, int plain_name, int cached_only) {
    PLList* list = doc ? pl_list_ptr(doc, n) : nullptr;
    if (!list) {
        if (out) pl_clear_cell(out, nullptr);
        return KV_BAD_ARG;
    }
    return pl_cell_value(doc, out, list, c, item, with_runs, plain_name, cached_only);
}

// =============================================================================
// Texts
// =============================================================================

int pl_format_number_cell(PLCellValue* cell, int decimals, char* buffer, int size) {
    if (!cell) return KV_FAIL;
    pl_clear_cell_text(cell, nullptr);
    if (!has_number(*cell)) {
        static char zero[] = "0";
        cell->text = zero;
        cell->flags |= kPLCellText;
        return 1;
    }
    const int length =
        std::snprintf(buffer, buffer && size > 0 ? size : 0, "%.*f", decimals, cell->number);
    if (length < 0) return KV_FAIL;
    if (buffer && length < size) {
        cell->text = buffer;
        cell->flags |= kPLCellText;
        return length;
    }
    int grown = std::max(2 * size, 32);
    while (grown <= length) grown *= 2;
    auto* text = static_cast<char*>(std::malloc(grown));
    if (!text) return KV_FAIL;
    std::snprintf(text, grown, "%.*f", decimals, cell->number);
    cell->text = text;
    cell->flags |= kPLCellText | kPLCellOwned;
    return length;
}

int pl_cell_text(Document* doc, PLCellValue* cell, int n, int c, char* buffer, int size) {
    const PLList* list = doc ? pl_list_ptr(*doc, n) : nullptr;
    if (!list || !cell || c < 1 || c > list->column_count) return KV_BAD_ARG;
    const PLColumn& col = list->columns[c];
    const int decimals = clamp_decimals(col.decimals);
    static char empty[] = "";
    if (col.value_kind != 0) {
        if (!has_number(*cell)) {
            if (!has_text(*cell)) {
                cell->text = empty;
                cell->flags = (cell->flags | kPLCellText) & ~kPLCellOwned;
                return 0;
            }
            if (pl_cell_text_to_number(doc, cell) != 0) return 1;
            pl_round_cell(cell, decimals);
        }
        return pl_format_number_cell(cell, decimals, buffer, size);
    }
    if (has_text(*cell)) return 0;
    if (!has_number(*cell)) {
        cell->text = empty;
        cell->flags = (cell->flags | kPLCellText) & ~kPLCellOwned;
        return 0;
    }
    return pl_format_number_cell(cell, decimals, buffer, size);
}

// =============================================================================
// Cell records
// =============================================================================

void pl_clear_cell_text(PLCellValue* cell, TreeNode** table) {
    if (!cell) return;
    if (cell->text) {
        if (cell->flags & kPLCellInterned) {
            if (table) pl_release_interned(table, cell->text);
        } else if (cell->flags & kPLCellOwned) {
            std::free(cell->text);
        }
    }
    cell->text = nullptr;
    cell->flags &= ~(kPLCellText | kPLCellOwned | kPLCellInterned);
}

void pl_clear_cell(PLCellValue* cell, TreeNode** interned) {
    if (!cell) return;
    pl_clear_cell_text(cell, interned);
    *cell = PLCellValue{};
}

int pl_copy_cell(PLCellValue* to, const PLCellValue* from, TreeNode** table) {
    return copy_cell(to, from, table, nullptr);
}

namespace {

int copy_cell(PLCellValue* to, const PLCellValue* from, TreeNode** table, PLInternMemo* memo) {
    if (!to || !from) return KV_BAD_ARG;
    char* text = nullptr;
    int owner = 0;
    if (from->text && (from->flags & kPLCellText)) {
        if (table) {
            text = const_cast<char*>(memo ? memo->intern(from->text)
                                          : pl_intern_text(table, from->text));
            owner = kPLCellInterned;
        } else {
            text = strdup(from->text);
            owner = kPLCellOwned;
        }
        if (!text) return KV_FAIL;
    }
    pl_clear_cell_text(to, table);
    to->text = text;
    to->number = from->number;
    to->flags = (from->flags & ~(kPLCellOwned | kPLCellInterned)) | owner;
    if (!text) to->flags &= ~kPLCellText;
    return 0;
}

}  // namespace

int pl_cell_text_to_number(Document* /*doc*/, PLCellValue* cell) {
    if (!cell) return KV_BAD_ARG;
    if (has_number(*cell)) return 1;
    if (!has_text(*cell)) return KV_BAD_ARG;
    double value = 0.0;
    if (!parse_plain_number(cell->text, &value)) {
        // Typed values may hold arithmetic; an empty text is no number.
        std::string work = cell->text;
        if (work.find_first_not_of(" \t") == std::string::npos) return KV_BAD_ARG;
        int error = EXPR_OK;
        value = expr_evaluate(work, &error);
        if (error != EXPR_OK || !std::isfinite(value)) return KV_BAD_ARG;
    }
    cell->number = value;
    cell->flags |= kPLCellNumber;
    return 0;
}

void pl_round_cell(PLCellValue* cell, int decimals) {
    static const double kScale[19] = {1e-9, 1e-8, 1e-7, 1e-6, 1e-5, 1e-4, 1e-3, 1e-2, 1e-1, 1.0,
                                      1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9};
    if (!cell || !has_number(*cell)) return;
    const double scale = kScale[clamp_decimals(decimals) + 9];
    cell->number = math_round(cell->number * scale) / scale;
}

// =============================================================================
// Comparison
// =============================================================================

int pl_compare_cells(const PLCellValue* a, const PLCellValue* b) {
    const bool an = has_number(*a), bn = has_number(*b);
    if (an && bn) return a->number < b->number ? -1 : a->number > b->number ? 1 : 0;
    const bool at = !an && has_text(*a), bt = !bn && has_text(*b);
    if (at && bt) {
        if (a->text == b->text) return 0;
        const int r = std::strcmp(a->text, b->text);
        return r < 0 ? -1 : r > 0 ? 1 : 0;
    }
    if (an) return -1;  // a number before a text or an empty cell
    if (bn) return 1;
    if (at) return -1;  // a text before an empty cell
    if (bt) return 1;
    return 0;
}

int pl_compare_text_locale(const char* a, const char* b) {
    return platform_compare_text_locale(a, b);
}

int pl_compare_cells_locale(const PLCellValue* a, const PLCellValue* b, int decimals) {
    return pl_compare_cells_keyed(a, nullptr, b, nullptr, decimals);
}

int pl_compare_cells_keyed(const PLCellValue* a, const void* key_a, const PLCellValue* b,
                           const void* key_b, int decimals) {
    const bool an = has_number(*a), bn = has_number(*b);
    if (an && bn) return a->number < b->number ? -1 : a->number > b->number ? 1 : 0;
    const bool av = an || has_text(*a), bv = bn || has_text(*b);
    if (!av || !bv) return av == bv ? 0 : av ? -1 : 1;  // the empty cell after
    if (!an && !bn) {
        if (a->text == b->text) return 0;
        if (key_a && key_b) return platform_compare_sort_keys(key_a, key_b);
        return pl_compare_text_locale(a->text, b->text);
    }
    // A number against a text: the number as text.
    char buffer[64];
    const PLCellValue& num = an ? *a : *b;
    std::snprintf(buffer, sizeof buffer, "%.*f", clamp_decimals(decimals), num.number);
    return an ? pl_compare_text_locale(buffer, b->text) : pl_compare_text_locale(a->text, buffer);
}
