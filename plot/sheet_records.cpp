// Sheet records filled and copied (see sheet_records.h).
#include "plot/sheet_records.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <string>

#include "drawing2d/hatch_tables.h"
#include "foundation/date_utils.h"
#include "foundation/string_utils.h"
#include "model/document.h"
#include "model/drawing_units.h"
#include "model/pens.h"
#include "plot/plot_sheets.h"
#include "plot/sheet_settings.h"

namespace {

// Rows are 1-based, so a row is accepted only when there is a Document with a sheet array and the
// row lies in 1..plot_sheet_count.
bool row_ok(const Document* doc, int row) {
    return doc && doc->plot_sheets && row >= 1 && row <= doc->plot_sheet_count;
}

// The date is formatted into a 128-byte buffer and stored as the sheet's date text, so every
// caller stamps the sheet with the current day.
void set_today(Document* doc, int row) {
    char date[128] = {};
    format_date_short(date, sizeof date);
    plot_sheet_set_date_text(doc, row, date);
}

// Ids of copied viewports that had to change, by sheet.
void remap_dimension_refs(PlotSheet& s, const std::map<int, int>& moved) {
    if (moved.empty()) return;
    for (int k = 1; k <= s.viewport_count; ++k) {
        PlotViewport& v = s.viewports[k];
        // Only sheet-dimension viewports (that kind and its stored forms -14 and -19) carry
        // viewport references. Each of their two references is looked up in the old-to-new map,
        // and a reference that is not in the map stays. For example, with moved {3→41}, refs 3 and
        // 7 become 41 and 7.
        if (v.kind != kPlotKindSheetDimension && v.kind != -14 && v.kind != -19) continue;
        if (auto it = moved.find(v.dim_ref_a); it != moved.end()) v.dim_ref_a = it->second;
        if (auto it = moved.find(v.dim_ref_b); it != moved.end()) v.dim_ref_b = it->second;
    }
}

}  // namespace

void plot_new_sheet_name(Document* doc, int number, char* buffer) {
    if (!buffer) return;
    SheetSettings settings(doc);
    // Number 0 asks for the next free number. If the highest sheet id is 4, prefix P gives "P5".
    // Without a Document the number stays 0.
    if (number == 0 && doc) number = plot_highest_sheet_id(*doc) + 1;
    const std::string name = settings->blatt_name + std::to_string(number);
    // The composed name is cut to the 256-byte buffer the header promises, so a long prefix loses
    // its tail.
    string_copy_bounded(buffer, name.c_str(), 256);
}

void plot_init_sheet(Document* doc, int row, int number) {
    if (!row_ok(doc, row)) return;
    {
        // The settings object lives only in this block, so its destructor has run before
        // plot_new_sheet_name opens its own SheetSettings.
        SheetSettings settings(doc);
        plot_apply_sheet_settings(doc, row, *settings, 0);
    }
    // The id always comes from plot_next_sheet_id. `number` only affects the name, so the two can
    // differ.
    plot_sheet_set_id(doc, row, plot_next_sheet_id(doc));
    char name[256];
    plot_new_sheet_name(doc, number, name);
    plot_sheet_set_name(doc, row, name);
    set_today(doc, row);
    // Pens are filled only when the allocation reports 0. Each pen 1..kPlotSheetPens takes the
    // Document's colour for mode 2 and its width.
    if (plot_sheet_alloc_pens(doc, row) == 0) {
        PlotSheet& s = doc->plot_sheets[row];
        s.pen_count = kPlotSheetPens;
        for (int p = 1; p <= kPlotSheetPens; ++p) {
            doc_pen_colour(*doc, p, 2, &s.pen_colours[p][0], &s.pen_colours[p][1],
                           &s.pen_colours[p][2]);
            s.pen_widths[p] = doc_pen_width(*doc, p);
        }
    }
    // A quarter inch as inch sheets have always been laid out: a hair
    // below 254 plot units.
    const double margin = unit_inch_mode(doc, -1) != 0 ? 253.99999999999997 : 200.0;
    // Plot units run at 40 per millimetre, so 200 is 5 mm.
    plot_sheet_set_frame_margins(doc, row, margin, margin, margin, margin);
}

void plot_copy_sheet(Document* doc, int row, const PlotSheet& src, int with_printer) {
    if (!row_ok(doc, row)) return;
    // The copy is dated today, not with the source's date.
    set_today(doc, row);
    plot_sheet_set_size(doc, row, src.width, src.height);
    plot_sheet_set_offsets(doc, row, src.offset_left, src.offset_bottom, src.offset_right,
                           src.offset_top);
    plot_sheet_set_frame_margins(doc, row, src.frame_left, src.frame_bottom, src.frame_right,
                                 src.frame_top);
    if (with_printer) {
        PlotSheet& t = doc->plot_sheets[row];
        string_copy_bounded(t.printer_name, src.printer_name, sizeof t.printer_name);
        string_copy_bounded(t.paper_name, src.paper_name, sizeof t.paper_name);
        // The block keeps what its own size words say; the album reader
        // kept only blocks that hold that much.
        if (src.devmode) {
            // The block's length is the sum of two little-endian 16-bit words at offsets 36 and
            // 38. For example, words 220 and 40 give 260. A shorter total copies no printer block.
            const int bytes =
                (src.devmode[36] | src.devmode[37] << 8) + (src.devmode[38] | src.devmode[39] << 8);
            if (bytes >= kPlotDevmodeMinBytes)
                plot_sheet_set_printer(doc, row, nullptr, src.devmode, bytes);
        }
    }
    {
        PlotSheet& t = doc->plot_sheets[row];
        // A source with more pens than kPlotSheetPens is cut to that many, and a negative count
        // becomes 0.
        t.pen_count = std::clamp(src.pen_count, 0, kPlotSheetPens);
        // The clamped count is saved around the allocation, so it stays whatever the allocation
        // itself sets.
        if (!t.pen_colours) {
            const int count = t.pen_count;
            plot_sheet_alloc_pens(doc, row);
            t.pen_count = count;
        }
        // Both loops stop at once when either sheet lacks its pen arrays.
        for (int p = 1; p <= t.pen_count && t.pen_colours && src.pen_colours; ++p)
            std::memcpy(t.pen_colours[p], src.pen_colours[p], sizeof t.pen_colours[p]);
        for (int p = 1; p <= t.pen_count && t.pen_widths && src.pen_widths; ++p)
            t.pen_widths[p] = src.pen_widths[p];
        t.frame_mode = src.frame_mode;
        t.show_file_path = src.show_file_path;
        t.show_date = src.show_date;
        t.fold_ticks = src.fold_ticks;
        t.viewports_as_bitmap = src.viewports_as_bitmap;
        t.file_path_pen = src.file_path_pen;
        t.text_line_pen = src.text_line_pen;
        t.text_line_width_ratio = src.text_line_width_ratio;
        t.text_line_height = src.text_line_height;
        t.inner_frame_pen = src.inner_frame_pen;
        t.outer_frame_pen = src.outer_frame_pen;
    }
    // Each source viewport gets a fresh column from plot_append_viewport. A negative column stops
    // the copy, and the viewports appended before it remain.
    if (plot_sheet_alloc_viewports(doc, row) == 0 && src.viewports) {
        for (int k = 1; k <= src.viewport_count; ++k) {
            const int col = plot_append_viewport(doc, row);
            if (col < 0) break;
            const PlotViewport& s = src.viewports[k];
            PlotViewport& t = doc->plot_sheets[row].viewports[col];
            plot_viewport_copy(&t, &s);
            // The source id overrides whatever the copy set. Duplicates against the album are
            // settled later by plot_renumber_copied_viewports.
            t.id = s.id;
            // The viewport copy leaves content and code texts to the kinds
            // that draw them; a copied album keeps whatever it holds.
            if (!plot_is_2d_kind(s.kind) &&
                (s.content.pointCount > 0 || s.content.segmentCount > 0 ||
                 s.content.fileCount > 0 || s.content.itemCount > 0))
                hatch_pattern_copy(&t.content, &s.content);
            // The code text is duplicated only when the copy left none, so an existing one is
            // never replaced.
            if (s.code_text && !t.code_text) t.code_text = strdup(s.code_text);
        }
    }
    PlotSheet& t = doc->plot_sheets[row];
    string_copy_bounded(t.text_line_font, src.text_line_font, sizeof t.text_line_font);
    string_copy_bounded(t.text_line_text, src.text_line_text, sizeof t.text_line_text);
}

void plot_renumber_copied_viewports(Document* doc, int first, int last, int highest) {
    if (!doc || !doc->plot_sheets) return;
    // The range is clamped to existing sheets: last to the sheet count, and first to at least 1 in
    // the loop.
    last = std::min(last, doc->plot_sheet_count);
    // The kept ids first raise the counter, so new ids clash with none.
    plot_recount_viewport_ids(doc);
    for (int row = std::max(first, 1); row <= last; ++row) {
        PlotSheet& s = doc->plot_sheets[row];
        if (!s.viewports) continue;
        std::map<int, int> moved;
        for (int k = 1; k <= s.viewport_count; ++k) {
            PlotViewport& v = s.viewports[k];
            // Ids above `highest` cannot clash with ids the album had before the copy, so they are
            // kept. With highest 12, ids 3 and 15 become a new id and 15.
            if (v.id > highest) continue;
            const int id = plot_next_viewport_id(doc);
            // If one sheet holds the same old id twice, emplace keeps the first mapping, so its
            // dimensions follow the first renamed viewport.
            moved.emplace(v.id, id);
            v.id = id;
        }
        // References are remapped only within the same sheet, because the map is rebuilt per
        // sheet.
        remap_dimension_refs(s, moved);
    }
    // Recounting after the renumbering lets the counters reflect the new ids.
    plot_recount_viewport_ids(doc);
    plot_recount_sheet_ids(doc);
}
