// Copying parts lists between Documents: the load's merge of a read project
// and the lists of the user's list file. Copies keep their ids; whoever
// copies recounts the id counters afterwards.
#include "foundation/return_codes.h"
#include "model/document.h"
#include "partslist/list_defs.h"
#include "partslist/list_sections.h"
#include "projectfile/services_used.h"

namespace {

constexpr int kNoTopBit = 0x7FFFFFFF;

}  // namespace

int pl_copy_column(Document* doc, int n, const Document& other, int other_n, int c) {
    const int k = pl_add_column(doc, n);
    if (k < 1) return KV_FAIL;
    const Document& o = other;
    const int i = other_n;
    // The first failed setter ends the copy; what was set stays.
    const bool failed =
        pl_set_column_id(doc, n, k, pl_column_id(o, i, c)) < 0 ||
        pl_set_column_flags(doc, n, k, pl_column_flags(o, i, c, kNoTopBit)) < 0 ||
        pl_set_column_type(doc, n, k, pl_column_type(o, i, c), 1) < 0 ||
        pl_set_column_value_kind(doc, n, k, pl_column_value_kind(o, i, c)) < 0 ||
        pl_set_column_decimals(doc, n, k, pl_column_decimals(o, i, c)) < 0 ||
        pl_set_column_aggregate(doc, n, k, pl_column_aggregate(o, i, c)) < 0 ||
        pl_set_column_sort_order(doc, n, k, pl_column_sort_order(o, i, c)) < 0 ||
        pl_set_column_filter_flag(doc, n, k, pl_column_filter_flag(o, i, c)) < 0 ||
        pl_set_column_filter_low(doc, n, k, pl_column_filter_low(o, i, c)) < 0 ||
        pl_set_column_filter_high(doc, n, k, pl_column_filter_high(o, i, c)) < 0 ||
        pl_set_column_filter_text(doc, n, k, pl_column_filter_text(o, i, c)) < 0 ||
        pl_set_column_title(doc, n, k, pl_column_title(o, i, c)) < 0 ||
        pl_set_column_title2(doc, n, k, pl_column_title2(o, i, c)) < 0 ||
        pl_set_column_title_format(doc, n, k, pl_column_title_format(o, i, c, -1)) < 0 ||
        pl_set_column_title2_format(doc, n, k, pl_column_title2_format(o, i, c, -1)) < 0 ||
        pl_set_column_cell_format(doc, n, k, pl_column_cell_format(o, i, c, -1)) < 0 ||
        pl_set_column_extra_format(doc, n, k, pl_column_extra_format(o, i, c, -1)) < 0 ||
        pl_set_column_width(doc, n, k, pl_column_width(o, i, c)) < 0;
    return failed ? KV_FAIL : KV_OK;
}

int pl_copy_lists(Document* doc, const Document& other) {
    for (int i = 1; i <= pl_list_count(other); ++i) {
        const int n = pl_add_list(doc);
        if (n < 1) return KV_FAIL;
        const Document& o = other;
        const bool failed =
            pl_set_list_id(doc, n, pl_list_id(o, i)) < 0 ||
            pl_set_list_name(doc, n, pl_list_name(o, i)) < 0 ||
            pl_set_list_flags(doc, n, pl_list_flags(o, i, kNoTopBit)) < 0 ||
            pl_set_list_head_text(doc, n, pl_list_head_text(o, i)) < 0 ||
            pl_set_list_foot_text(doc, n, pl_list_foot_text(o, i)) < 0 ||
            pl_set_list_head_format(doc, n, pl_list_head_format(o, i, kNoTopBit)) < 0 ||
            pl_set_list_foot_format(doc, n, pl_list_foot_format(o, i, kNoTopBit)) < 0 ||
            pl_set_list_text_pen(doc, n, pl_list_text_pen(o, i)) < 0 ||
            pl_set_list_frame_pen(doc, n, pl_list_frame_pen(o, i)) < 0 ||
            pl_set_list_row_line_pen(doc, n, pl_list_row_line_pen(o, i)) < 0 ||
            pl_set_list_totals_line_pen(doc, n, pl_list_totals_line_pen(o, i)) < 0;
        if (failed) return KV_FAIL;
        // A list without a font of its own takes the other Document's screen
        // font; a screen font name too long for the field leaves it empty,
        // which is no reason to drop the list.
        pl_set_list_font_name(doc, n, pl_list_font_name_for_viewport(o, i, 0, 0));
        if (pl_set_list_font_height(doc, n, pl_list_font_height(o, i)) < 0 ||
            pl_set_list_cell_padding(doc, n, pl_list_cell_padding(o, i)) < 0 ||
            pl_set_list_layer_string(doc, n, pl_list_layer_string(o, i)) < 0)
            return KV_FAIL;
        for (int c = 1; c <= pl_list_column_count(o, i); ++c)
            if (pl_copy_column(doc, n, o, i, c) != 0) return KV_FAIL;
    }
    return KV_OK;
}

// Errors of the copy are not reported: the load goes on with what came.
int pl_merge_lists(Document* doc, const Document& scratch) {
    pl_copy_lists(doc, scratch);
    return KV_OK;
}
