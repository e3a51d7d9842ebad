// The parts-list table on a plot sheet (see sheet_table.h).
#include "partslist/sheet_table.h"

#include <algorithm>
#include <cfloat>
#include <cstdlib>
#include <cstring>

#include "drawing2d/text_measure.h"
#include "foundation/degree_math.h"
#include "foundation/string_utils.h"
#include "foundation/text_records.h"
#include "model/document.h"
#include "partslist/list_defs.h"
#include "partslist/list_eval.h"
#include "plot/plot_device.h"
#include "plot/plot_sheets.h"
#include "plot/viewport_fit.h"

namespace {

// Plot units per millimetre: every length kept in millimetres (column widths, text extents, cell
// padding) is multiplied by this, so a 25 mm column becomes 1000 units on the sheet.
constexpr double kUnitsPerMm = 40.0;
// Room of one cell's text; longer texts are cut at a whole character.
constexpr int kCellText = 128;
// A start row of this value means the list's first row.
constexpr int kFromFirstRow = 2147483647;

// The style every text of the table shares, and one text's format on top.
struct TextStyle {
    // table_style always fills this; the 0 never reaches a device.
    int pen = 0;
    // Only a pointer is stored: it points into the viewport's, the list's or the document's font
    // name, whichever table_style picked.
    const char* font = "";
    double height = 0;  // the layout's text height, mm
};

// The viewport's settings override the list's. A viewport pen above 0 replaces the list's text
// pen. A non-null, non-empty viewport font name replaces the list's font name, and that name in
// turn replaces the document's screen font when it is non-empty. The height is taken as is from
// the layout, where pl_table_layout has already chosen between the viewport and the list.
TextStyle table_style(Document* doc, int n, const PlTableLayout& layout, int row, int col) {
    TextStyle s;
    const int vp_pen = plot_viewport_partslist_text_pen(*doc, row, col);
    s.pen = vp_pen > 0 ? vp_pen : pl_list_text_pen(*doc, n);
    const char* vp_font = plot_viewport_partslist_font(*doc, row, col);
    const PLList* list = pl_list_ptr(*doc, n);
    if (vp_font && *vp_font)
        s.font = vp_font;
    else if (list && list->font_name[0])
        s.font = list->font_name;
    else
        s.font = doc_screen_font_name(*doc);
    s.height = layout.text_height;
    return s;
}

// Bits 8 to 15 hold a signed step of half a millimetre.
double format_height(double height, int format) {
    // Worked numbers: format 0x0300 gives step 3, so the height grows by 1.5 mm. Format 0xFE00
    // reads as -2 through the signed char, so it shrinks by 1.0 mm.
    const auto step = static_cast<signed char>((format >> 8) & 0xFF);
    return height + 0.5 * step;
}

int format_bold(int format) {
    // Bit 4 of the format: 1 for bold, 0 for normal.
    return (format >> 4) & 1;
}

// A cell's draw spec: the style that every text shares, plus the cell's own alignment, height step
// and bold bit taken from its format.
DrawTextSpec cell_spec(const TextStyle& s, const char* text, int format) {
    DrawTextSpec spec{};
    // Only bits 0 and 1 of the format reach the alignment, and bit 2 is always added: formats 0, 1
    // and 2 give 12, 15 and 18.
    spec.alignment = ((format & 3) | 4) * 3;
    spec.text = text;
    spec.pen = s.pen;
    spec.font = s.font;
    spec.height = format_height(s.height, format);
    spec.bold = format_bold(format);
    return spec;
}

// One cell of a row: its text, format and the columns it spans.
struct Cell {
    // The callers get their cells from calloc, so a cell they leave unfilled draws an empty text.
    char text[kCellText];
    int format;
    // 1-based column numbers with first <= last; a cell on one column has first == last.
    int first, last;  // columns
};

// Measures, then draws a row of cells: each text at its base line, clipped
// to its cells, aligned by its format within the cell margin.
int run_row(PlotDevice* dev, Document* doc, int n, PlTableLayout* layout, int row, int col,
            const Cell* cells, int count) {
    const TextStyle style = table_style(doc, n, *layout, row, col);
    double ascent = 0, descent = 0;
    // The row's height is the tallest ascent plus the deepest descent over all its cells. A cell
    // whose measuring fails adds nothing.
    for (int i = 0; i < count; ++i) {
        const DrawTextSpec spec = cell_spec(style, cells[i].text, cells[i].format);
        TextExtent e{};
        if (text2d_measure(&spec, &e) != 0) continue;
        // Extents are millimetres about the base line, and a bottom counts as descent only when it
        // is negative. For example, top 2.5 and bottom -0.8 give ascent 100 and descent 32 units,
        // so the row is 132 units high.
        ascent = std::max(ascent, e.top * kUnitsPerMm);
        descent = std::max(descent, -e.bottom * kUnitsPerMm);
    }
    const double h = ascent + descent;
    // A row that does not fit draws nothing and leaves the layout as it was; the 1 tells the
    // caller to stop adding rows.
    if (h > layout->remaining) return 1;
    // Without a device or a text slot the row is only measured, yet it still uses up height below,
    // exactly as when drawn.
    if (dev && dev->ops->text) {
        double fx0 = 0, fx1 = 0, fy0 = 0, fy1 = 0;
        // The clip runs from one frame edge of the sheet to the other in y, so in practice it cuts
        // only at the left and right edges of the span.
        plot_sheet_frame_rect(*doc, row, &fx0, &fx1, &fy0, &fy1);
        const double margin = pl_list_cell_padding(*doc, n) * kUnitsPerMm;
        for (int i = 0; i < count; ++i) {
            const Cell& c = cells[i];
            double left = layout->left;
            // widths is 1-based, and columns 1 to first-1 lie left of the span. With widths 400,
            // 800 and 600, a cell on column 3 gets left = layout.left + 1200 and s = 600; centred,
            // its x is left + 300.
            for (int k = 1; k < c.first; ++k) left += layout->widths[k];
            double s = 0;
            for (int k = c.first; k <= c.last; ++k) s += layout->widths[k];
            double x = left + margin;
            // Bit 0 centres the text in the span. Bit 1 right-aligns it inside the margin. With
            // neither bit set, the text starts one margin in from the left. Bit 0 wins when both
            // are set.
            if (c.format & 1)
                x = left + s / 2;
            else if (c.format & 2)
                x = left + s - margin;
            const DrawTextSpec spec = cell_spec(style, c.text, c.format);
            if (dev->ops->clip_begin) dev->ops->clip_begin(dev, left, fy0, left + s, fy1);
            // layout->y is the row's top edge; subtracting the row's ascent puts every cell on one
            // shared base line.
            dev->ops->text(dev, x, layout->y - ascent, &spec);
            if (dev->ops->clip_end) dev->ops->clip_end(dev);
        }
    }
    // All three values change together, so a measuring pass and a drawing pass of the same parts
    // end at the same y.
    layout->y -= h;
    layout->remaining -= h;
    layout->total_height += h;
    return 0;
}

// Head or foot text: a text box over the table's width.
int run_box_text(PlotDevice* dev, Document* doc, int n, PlTableLayout* layout, int row, int col,
                 const char* text, int format, bool head) {
    // A missing or empty text takes no height and counts as placed. For an empty head text,
    // layout->top keeps whatever value it had before the call.
    if (!text || !*text) return 0;
    double x = layout->left;
    // The anchor is the box's left edge, its middle (bit 0) or its right edge (bit 1), measured
    // across the table's full width.
    if (format & 1) x += layout->total_width / 2;
    if (format & 2) x += layout->total_width;
    const TextStyle style = table_style(doc, n, *layout, row, col);
    TextItemSpec spec{};
    // Formats 0, 1 and 2 give alignments 3, 6 and 9.
    spec.alignment = (format & 3) * 3 + 3;
    // The box is as wide as the table, converted back to millimetres for the text layer.
    spec.layout_width = layout->total_width / kUnitsPerMm;
    spec.text = text;
    spec.pen = style.pen;
    spec.font = style.font;
    spec.height = format_height(style.height, format);
    spec.bold = format_bold(format);
    TextExtent e{};
    text2d_measure_box(&spec, &e);
    // The box's height is its whole extent, top minus bottom, converted to units.
    const double t = (e.top - e.bottom) * kUnitsPerMm;
    if (t > layout->remaining) return 1;
    // The box is drawn at the current y itself, not at a base line below it as cells are.
    if (dev && dev->ops->text_spec) dev->ops->text_spec(dev, x, layout->y, &spec);
    layout->y -= t;
    layout->remaining -= t;
    layout->total_height += t;
    // The head text ends where the table's top rule and the vertical rules start.
    if (head) layout->top = layout->y;
    return 0;
}

// The column span a column belongs to: joined columns carry bit 0.
int span_end(const Document& doc, int n, int c, int count) {
    while (c < count && pl_column_flags(doc, n, c + 1, 1)) ++c;
    // Example: with count 4 and only column 3 flagged as joined, c = 2 returns 3, so the spans are
    // 1, 2-3 and 4.
    return c;
}

}  // namespace

// =============================================================================
// Layout and measuring
// =============================================================================

int pl_table_layout(Document* doc, PlTableLayout* layout, int row, int col, int n) {
    *layout = PlTableLayout{};
    const int count = pl_list_column_count(*doc, n);
    // The -2 comes before any allocation, so widths stays null and a following
    // pl_free_table_layout frees nothing.
    if (count < 1) return -2;
    // The width table is sized by the column count checked here, so a list
    // that grows columns later cannot write past it.
    layout->widths =
        static_cast<double*>(std::calloc(static_cast<std::size_t>(count) + 1, sizeof(double)));
    // On -1, column_count is still 0 from the reset above.
    if (!layout->widths) return -1;
    layout->column_count = count;
    for (int c = 1; c <= count; ++c) {
        // Entry 0 keeps calloc's zero and is never read: every reader starts at widths[1].
        layout->widths[c] = pl_column_width(*doc, n, c) * kUnitsPerMm;
        layout->total_width += layout->widths[c];
    }
    const double vp_height = plot_viewport_partslist_font_height(*doc, row, col);
    // A viewport height at or below geom_tolerance counts as unset, and the list's font height is
    // used instead.
    layout->text_height = vp_height > geom_tolerance ? vp_height : pl_list_font_height(*doc, n);
    // Each part subtracts its height from this value; the first part that no longer fits returns 1
    // and adds nothing.
    layout->remaining = plot_viewport_partslist_max_height(*doc, row, col);
    return 0;
}

void pl_free_table_layout(PlTableLayout* layout) {
    std::free(layout->widths);
    // Resetting the pointer makes a second call free nothing.
    layout->widths = nullptr;
}

int pl_measure_table(Document* doc, PlTableLayout* layout, PLItemNode** start, PLItemNode** end,
                     int row, int col, int n, int start_row) {
    *start = pl_item_at_row(doc, n, start_row);
    *end = nullptr;
    // Measuring runs the same parts in the same order as pl_plot_list_table draws them, only
    // without the rules, which take no height. That is why both passes reach the same total
    // height.
    pl_table_head_text(nullptr, doc, n, layout, row, col);
    pl_table_title_row(nullptr, doc, n, layout, row, col);
    pl_table_subtitle_row(nullptr, doc, n, layout, row, col);
    // Item rows stop at the first one that does not fit. That node becomes *end, the first row not
    // drawn; all rows before it are counted.
    for (PLItemNode* node = *start; node; node = pl_next_row_item(node)) {
        if (pl_table_item_row(nullptr, doc, n, layout, row, col, node) != 0) {
            *end = node;
            break;
        }
    }
    // The foot is still tried after the rows have run out of room, and its result is the only one
    // returned.
    return pl_table_foot_text(nullptr, doc, n, layout, row, col);
}

// =============================================================================
// Parts
// =============================================================================

int pl_table_head_text(PlotDevice* dev, Document* doc, int n, PlTableLayout* layout, int row,
                       int col) {
    return run_box_text(dev, doc, n, layout, row, col, pl_list_head_text(*doc, n),
                        pl_list_head_format(*doc, n, -1), true);
}

int pl_table_foot_text(PlotDevice* dev, Document* doc, int n, PlTableLayout* layout, int row,
                       int col) {
    return run_box_text(dev, doc, n, layout, row, col, pl_list_foot_text(*doc, n),
                        pl_list_foot_format(*doc, n, -1), false);
}

int pl_table_title_row(PlotDevice* dev, Document* doc, int n, PlTableLayout* layout, int row,
                       int col) {
    const PLList* list = pl_list_ptr(*doc, n);
    if (!list) return 0;
    // Taking the smaller count keeps every index inside both the widths table and the list's
    // columns.
    const int count = std::min(layout->column_count, list->column_count);
    auto* cells =
        static_cast<Cell*>(std::calloc(static_cast<std::size_t>(count) + 1, sizeof(Cell)));
    // Without memory the row is skipped, but it still reports 0, as if counted.
    if (!cells) return 0;
    int k = 0;
    // Stepping to span_end + 1 gives one cell per span of joined columns. Each span takes the
    // title and format of its first column.
    for (int c = 1; c <= count; c = span_end(*doc, n, c, count) + 1) {
        Cell& cell = cells[k++];
        string_copy_bounded(cell.text, list->columns[c].title ? list->columns[c].title : "",
                            kCellText);
        cell.format = list->columns[c].title_format;
        cell.first = c;
        cell.last = span_end(*doc, n, c, count);
    }
    const int result = run_row(dev, doc, n, layout, row, col, cells, k);
    // title_bottom is where the rules between joined columns begin in pl_table_vertical_rules.
    if (result == 0) layout->title_bottom = layout->y;
    std::free(cells);
    return result;
}

int pl_table_subtitle_row(PlotDevice* dev, Document* doc, int n, PlTableLayout* layout, int row,
                          int col) {
    const PLList* list = pl_list_ptr(*doc, n);
    if (!list) return 0;
    const int count = std::min(layout->column_count, list->column_count);
    auto* cells =
        static_cast<Cell*>(std::calloc(static_cast<std::size_t>(count) + 1, sizeof(Cell)));
    if (!cells) return 0;
    // Second titles ignore joins: there is one cell per column.
    for (int c = 1; c <= count; ++c) {
        Cell& cell = cells[c - 1];
        string_copy_bounded(cell.text, list->columns[c].title2 ? list->columns[c].title2 : "",
                            kCellText);
        cell.format = list->columns[c].title2_format;
        cell.first = cell.last = c;
    }
    const int result = run_row(dev, doc, n, layout, row, col, cells, count);
    std::free(cells);
    return result;
}

int pl_table_item_row(PlotDevice* dev, Document* doc, int n, PlTableLayout* layout, int row,
                      int col, PLItemNode* node) {
    PLList* list = pl_list_ptr(doc, n);
    if (!list) return 0;
    const int count = std::min(layout->column_count, list->column_count);
    auto* cells =
        static_cast<Cell*>(std::calloc(static_cast<std::size_t>(count) + 1, sizeof(Cell)));
    if (!cells) return 0;
    for (int c = 1; c <= count; ++c) {
        Cell& cell = cells[c - 1];
        PLCellValue value{};
        // A number too long for the buffer goes into a text the value owns;
        // the cell takes at most its room either way.
        char buffer[kCellText] = "";
        // The cell gets a text only when fetching the value and formatting it both succeed and the
        // value carries a text. Otherwise the cell stays empty from calloc.
        if (pl_list_cell_value(doc, &value, n, c, node, 1, 0, 0) >= 0 &&
            pl_cell_text(doc, &value, n, c, buffer, sizeof buffer) >= 0 &&
            (value.flags & kPLCellText) && value.text)
            string_copy_bounded(cell.text, value.text, kCellText);
        // The value is cleared after every fetch, whether it succeeded or not.
        pl_clear_cell(&value, &list->interned);
        cell.format = list->columns[c].cell_format;
        cell.first = cell.last = c;
    }
    const int result = run_row(dev, doc, n, layout, row, col, cells, count);
    std::free(cells);
    return result;
}

void pl_table_rule(PlotDevice* dev, int pen, const PlTableLayout* layout) {
    // A pen of 0 or below, or no device, draws nothing. Rules never move y, so they take no
    // height.
    if (!dev || pen <= 0) return;
    if (dev->ops->pen) dev->ops->pen(dev, pen);
    if (dev->ops->move) dev->ops->move(dev, layout->left, layout->y);
    if (dev->ops->line) dev->ops->line(dev, layout->left + layout->total_width, layout->y);
}

void pl_table_vertical_rules(PlotDevice* dev, Document* doc, int n, const PlTableLayout* layout) {
    if (!dev) return;
    auto line = [dev](int pen, double x, double y0, double y1) {
        if (dev->ops->pen) dev->ops->pen(dev, pen);
        if (dev->ops->move) dev->ops->move(dev, x, y0);
        if (dev->ops->line) dev->ops->line(dev, x, y1);
    };
    const int grid = pl_list_row_line_pen(*doc, n);
    if (grid > 0) {
        double x = layout->left;
        // After adding widths[c-1], x is the left edge of column c. Only the inner boundaries,
        // columns 2 to count, are drawn here; the outer edges use the frame pen below.
        for (int c = 2; c <= layout->column_count; ++c) {
            x += layout->widths[c - 1];
            // A rule between joined columns stays below their span title.
            const bool joined = pl_column_flags(*doc, n, c, 1) != 0;
            line(grid, x, joined ? layout->title_bottom : layout->top, layout->bottom);
        }
    }
    const int frame = pl_list_frame_pen(*doc, n);
    if (frame > 0) {
        // Both edges run from top, below the head text, down to bottom, which the caller sets
        // after the last row.
        line(frame, layout->left, layout->top, layout->bottom);
        line(frame, layout->left + layout->total_width, layout->top, layout->bottom);
    }
}

// =============================================================================
// The slot
// =============================================================================

int pl_plot_list_table(PlotDevice* dev, int row, int col) {
    Document* doc = dev->doc;
    const int n = pl_find_list_by_id(*doc, plot_viewport_partslist_id(*doc, row, col));
    // A lookup result of 0 or below is handed back unchanged.
    if (n <= 0) return n;
    const int evaluated = pl_evaluate_list(doc, n);
    if (evaluated < 0) return evaluated;

    int start_row = 1;
    // When the device has a first_rows table, it gives the start row for each list number n. The
    // sentinel value, or no table at all, means row 1.
    if (dev->first_rows && dev->first_rows[n] != kFromFirstRow) start_row = dev->first_rows[n];

    PlTableLayout layout;
    const int made = pl_table_layout(doc, &layout, row, col, n);
    if (made != 0) {
        // The layout was zeroed before anything could fail, so this free only releases a width
        // table that was actually made.
        pl_free_table_layout(&layout);
        return made;
    }
    PLItemNode* start = nullptr;
    PLItemNode* end = nullptr;
    // The measuring pass fixes which rows appear, from start up to but not including end. It also
    // gives the height and width that place the table.
    pl_measure_table(doc, &layout, &start, &end, row, col, n, start_row);
    const double h = layout.total_height;
    const double w = layout.total_width;

    double left = 0, top = 0;
    plot_partslist_table_anchor(plot_viewport_partslist_align(*doc, row, col),
                                plot_viewport_origin_x(*doc, row, col),
                                plot_viewport_origin_y(*doc, row, col), w, h, &left, &top);
    layout.left = left;
    layout.y = top;
    layout.top = top;
    layout.title_bottom = top;
    // Rows are already limited by end, so during drawing no part is refused for lack of room.
    layout.remaining = DBL_MAX;
    // The total height is restarted so the drawing pass counts it again from zero.
    layout.total_height = 0;
    const int frame = pl_list_frame_pen(*doc, n);
    const int grid = pl_list_row_line_pen(*doc, n);
    const int totals = pl_list_totals_line_pen(*doc, n);

    pl_table_head_text(dev, doc, n, &layout, row, col);
    pl_table_rule(dev, frame, &layout);
    pl_table_title_row(dev, doc, n, &layout, row, col);
    pl_table_rule(dev, grid, &layout);
    pl_table_subtitle_row(dev, doc, n, &layout, row, col);
    pl_table_rule(dev, frame, &layout);
    PLItemNode* root = pl_list_root_item(doc, n);
    for (PLItemNode* node = start; node && node != end; node = pl_next_row_item(node)) {
        // No rule is drawn above the first drawn row. Above the root item, which is the totals
        // row, the totals pen replaces the grid pen.
        if (node != start) pl_table_rule(dev, node == root ? totals : grid, &layout);
        pl_table_item_row(dev, doc, n, &layout, row, col, node);
    }
    // bottom must be known before the bottom rule and the vertical rules, which end there.
    layout.bottom = layout.y;
    pl_table_rule(dev, frame, &layout);
    pl_table_vertical_rules(dev, doc, n, &layout);
    // The foot text sits below the bottom rule, outside the ruled table.
    pl_table_foot_text(dev, doc, n, &layout, row, col);
    pl_free_table_layout(&layout);
    return 0;
}

// =============================================================================
// What the viewport fitting asks
// =============================================================================

double plot_partslist_table_width(Document* doc, int row, int col) {
    // Only the column widths count, with no evaluation: 0 when the list is not found.
    const int n = pl_find_list_by_id(*doc, plot_viewport_partslist_id(*doc, row, col));
    if (n <= 0) return 0;
    double w = 0;
    for (int c = 1; c <= pl_list_column_count(*doc, n); ++c) w += pl_column_width(*doc, n, c);
    return w * kUnitsPerMm;
}

double plot_partslist_table_height_measured(Document* doc, int row, int col) {
    const int n = pl_find_list_by_id(*doc, plot_viewport_partslist_id(*doc, row, col));
    // The answer is -1 when the lookup, the evaluation or the layout fails.
    if (n <= 0 || pl_evaluate_list(doc, n) < 0) return -1;
    PlTableLayout layout;
    if (pl_table_layout(doc, &layout, row, col, n) != 0) {
        pl_free_table_layout(&layout);
        return -1;
    }
    PLItemNode* start = nullptr;
    PLItemNode* end = nullptr;
    // Measuring always starts at row 1, whatever start row a device would use, and counts only the
    // parts that fit within the viewport's maximum height.
    pl_measure_table(doc, &layout, &start, &end, row, col, n, 1);
    const double h = layout.total_height;
    pl_free_table_layout(&layout);
    return h;
}
