// The plot album's tables and records: growth, initialisation, copy,
// deletion and freeing of sheets and viewports, the id counters and the
// current sheet. See plot_sheets.h.
#include "plot/plot_sheets.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "app/services_used.h"
#include "dimensions/dimension_display.h"
#include "drawing2d/hatch_tables.h"
#include "drawing2d/text_services.h"
#include "foundation/string_utils.h"
#include "model/pens.h"
#include "model/scales_images.h"
#include "model/services_used.h"
#include "projectfile/services_used.h"

namespace {

// ---- allocation, with the test hook ----------------------------------------------------

int g_fail_after = 0;

// Countdown set by plot_fail_allocation_after. With 3 stored, the first two calls drop it to 2 and
// 1 and pass, and the third drops it to 0 and fails. From then on 0 means no failure until it is
// set again.
bool failing() {
    return g_fail_after > 0 && --g_fail_after == 0;
}

// Every allocation of the album goes through these two wrappers, so the test hook can make any one
// of them fail. A failing realloc leaves the old block in place, as realloc itself does.
void* album_realloc(void* block, std::size_t bytes) {
    return failing() ? nullptr : std::realloc(block, bytes);
}

void* album_calloc(std::size_t n, std::size_t size) {
    return failing() ? nullptr : std::calloc(n, size);
}

// Accepts rows 0..count inclusive, so slot 0 is reachable here. The answer is null when the
// Document or its table is missing.
PlotSheet* sheet_slot(Document* doc, int row) {
    if (!doc || !doc->plot_sheets || row < 0 || row > doc->plot_sheet_count) return nullptr;
    return &doc->plot_sheets[row];
}

int max_id(int a, int b) {
    return a > b ? a : b;
}

// Sum of two little-endian 16-bit words at offsets 36 and 38. Bytes 0x20 0x01 and 0x10 0x00 give
// 288 + 16 = 304. The block must hold at least 40 bytes.
int devmode_bytes(const unsigned char* block) {
    if (!block) return 0;
    return (block[36] | block[37] << 8) + (block[38] | block[39] << 8);
}

}  // namespace

// Negative values are stored as 0, which turns the hook off.
void plot_fail_allocation_after(int n) {
    g_fail_after = n > 0 ? n : 0;
}

// =============================================================================
// Sheet table
// =============================================================================

int plot_grow_sheet_table(Document* doc) {
    // Without a table the stored count is not used: n is 0, so the first growth makes slots 0 and
    // 1.
    const bool fresh = doc->plot_sheets == nullptr;
    const int n = fresh ? 0 : doc->plot_sheet_count;
    // The table gets n + 2 records: slot 0, the n sheets and the new one. With 3 sheets that is 5
    // records, and the new sheet gets index 4.
    auto* grown = static_cast<PlotSheet*>(
        album_realloc(doc->plot_sheets, (static_cast<std::size_t>(n) + 2) * sizeof(PlotSheet)));
    if (!grown) return -1;
    doc->plot_sheets = grown;
    if (fresh) {
        // The count is set to 0 so that sheet_slot accepts row 0 whatever the old count was. On
        // failure the table is freed and the count restored, leaving the Document as before.
        const int old_count = doc->plot_sheet_count;
        doc->plot_sheet_count = 0;
        plot_sheet_clear(&grown[0]);
        if (plot_sheet_alloc_viewports(doc, 0) != 0) {
            std::free(doc->plot_sheets);
            doc->plot_sheets = nullptr;
            doc->plot_sheet_count = old_count;
            return -1;
        }
    }
    // Only the new last slot is cleared, because realloc leaves the added bytes undefined.
    plot_sheet_clear(&doc->plot_sheets[n + 1]);
    doc->plot_sheet_count = n + 1;
    return n + 1;
}

int plot_sheet_alloc_viewports(Document* doc, int row) {
    PlotSheet* s = sheet_slot(doc, row);
    if (!s) return -1;
    // An existing viewport array is kept as is, so a second call allocates nothing more.
    if (s->viewports) return 0;
    // One record only: slot 0. It is initialised like a viewport and draws a viewport id, but the
    // count stays 0.
    auto* slot = static_cast<PlotViewport*>(album_calloc(1, sizeof(PlotViewport)));
    if (!slot) return -1;
    if (plot_viewport_init(doc, slot, 1.0, 0) != 0) {
        std::free(slot);
        return -1;
    }
    s->viewports = slot;
    s->viewport_count = 0;
    return 0;
}

int plot_sheet_alloc_pens(Document* doc, int row) {
    PlotSheet* s = sheet_slot(doc, row);
    if (!s) return -1;
    auto* colours =
        static_cast<double(*)[3]>(album_calloc(kPlotPenColourSlots, 3 * sizeof(double)));
    auto* widths = static_cast<double*>(album_calloc(kPlotPenWidthSlots, sizeof(double)));
    // Both arrays are made before the old ones are freed, so a failure leaves the sheet's pens as
    // they were.
    if (!colours || !widths) {
        std::free(colours);
        std::free(widths);
        return -1;
    }
    std::free(s->pen_colours);
    std::free(s->pen_widths);
    s->pen_colours = colours;
    s->pen_widths = widths;
    s->pen_count = kPlotSheetPens;
    return 0;
}

int plot_append_viewport(Document* doc, int row) {
    // Row 0 is refused here even though sheet_slot would accept it, so viewports are appended only
    // to real sheets.
    if (row < 1) return -1;
    PlotSheet* s = sheet_slot(doc, row);
    if (!s) return -1;
    // A sheet without its slot 0 gets it first. That allocation stays even if the growth below
    // fails.
    if (!s->viewports && plot_sheet_alloc_viewports(doc, row) != 0) return -1;
    const int n = s->viewport_count;
    // The array is reallocated to n + 2 records: slot 0, the n viewports and the new one.
    auto* grown = static_cast<PlotViewport*>(
        album_realloc(s->viewports, (static_cast<std::size_t>(n) + 2) * sizeof(PlotViewport)));
    if (!grown) return -1;
    s->viewports = grown;
    // Init clears the record first, so the undefined bytes that realloc added are never read as
    // pointers.
    if (plot_viewport_init(doc, &grown[n + 1], doc_drawing_scale(*doc), 1) != 0) {
        // On failure the extra record stays allocated but zeroed and outside the count, so loops
        // over 0..count never reach it.
        grown[n + 1] = PlotViewport{};
        return -1;
    }
    s->viewport_count = n + 1;
    return n + 1;
}

// =============================================================================
// Viewport records
// =============================================================================

int plot_viewport_init(Document* doc, PlotViewport* vp, double scale, int fixed_window) {
    *vp = PlotViewport{};
    hatch_pattern_init(&vp->content);
    // The record was just cleared, so its layers pointer is null and reset_layers frees nothing. A
    // viewport that still owns blocks must therefore be freed before init, or they are lost.
    if (!plot_viewport_reset_layers(vp)) return -1;
    // The id is drawn only after the layer string exists, so a failed init consumes no id.
    vp->id = plot_next_viewport_id(doc);
    vp->scale = scale;
    vp->fixed_window = fixed_window ? 1 : 0;
    vp->scale_y = 1.0;
    vp->text_align = 3;
    // New sheet texts take the current plot-sheet text settings.
    const AppSettings& st = doc->settings;
    string_copy_bounded(vp->text_font, st.PlotBlatt_Schrift, sizeof vp->text_font);
    vp->text_height = st.PlotBlattFontHoehe;
    vp->text_width_ratio = st.PlotBlattFontBzuh;
    vp->text_pen = st.PlotBlattStift;
    vp->text_bold = st.PlotBlattBold;
    vp->text_italic = st.PlotBlattItalic;
    vp->text_angle = 0.0;
    vp->text_layout_width =
        text2d_sample_width(vp->text_font, vp->text_height, vp->text_width_ratio);
    return 0;
}

bool plot_viewport_reset_layers(PlotViewport* vp) {
    // The 258 bytes come zeroed, and the memset fills indices 0..256 with '1'. Index 257 stays the
    // terminator, and index 0 is a filler before layer 1.
    auto* layers = static_cast<char*>(album_calloc(kPlotLayerCount + 2, 1));
    if (!layers) return false;
    std::memset(layers, '1', kPlotLayerCount + 1);
    // The old string is freed only after the new one exists, so a failure keeps it.
    std::free(vp->layers);
    vp->layers = layers;
    return true;
}

int plot_viewport_alloc_dimension(PlotViewport* vp) {
    // The old dimension and cache are freed first, so on failure the viewport has neither.
    std::free(vp->dimension);
    dim_display_free(vp->dimension_cache);
    vp->dimension = nullptr;
    vp->dimension_cache = nullptr;
    auto* dim = static_cast<Dimension*>(album_calloc(1, sizeof(Dimension)));
    // The cache is made only when the record was. If the cache fails, the record is freed again,
    // so both end null.
    DimensionDisplayCache* cache = dim ? dim_display_alloc() : nullptr;
    if (!dim || !cache) {
        std::free(dim);
        return -1;
    }
    vp->dimension = dim;
    vp->dimension_cache = cache;
    return 0;
}

void plot_viewport_copy(PlotViewport* t, const PlotViewport* s) {
    // Self-copy is skipped because step 5 would free the viewport's own dimension before reading
    // it.
    if (t == s) return;
    // 1. Kind, the first reserved fields and the layer characters.
    t->kind = s->kind;
    t->reserved_int = s->reserved_int;
    t->reserved_a = s->reserved_a;
    t->reserved_b = s->reserved_b;
    // A target without a layer string first gets a fresh all-'1' one; if that fails, layers are
    // not copied. Only characters 1..256 are copied, so the target's index 0 and terminator stay.
    if (s->layers && (t->layers || plot_viewport_reset_layers(t)))
        std::memcpy(t->layers + 1, s->layers + 1, kPlotLayerCount);
    // 2. Display, camera, scale, placement and window.
    t->flags = s->flags;
    t->reserved_c = s->reserved_c;
    t->axo_alpha = s->axo_alpha;
    t->axo_beta = s->axo_beta;
    std::memcpy(t->eye, s->eye, sizeof t->eye);
    std::memcpy(t->target, s->target, sizeof t->target);
    t->perspective_param = s->perspective_param;
    t->scale = s->scale;
    t->scale_y = s->scale_y;
    t->origin_x = s->origin_x;
    t->origin_y = s->origin_y;
    t->fixed_window = s->fixed_window;
    std::memcpy(t->window, s->window, sizeof t->window);
    t->size = s->size;
    t->aspect = s->aspect;
    std::memcpy(t->text, s->text, sizeof t->text);
    // 3. Sheet-text style.
    t->text_align = s->text_align;
    t->reserved_d = s->reserved_d;
    t->reserved_e = s->reserved_e;
    t->text_layout_width = s->text_layout_width;
    t->text_angle = s->text_angle;
    t->text_pen = s->text_pen;
    t->text_bold = s->text_bold;
    t->text_italic = s->text_italic;
    t->text_height = s->text_height;
    t->text_width_ratio = s->text_width_ratio;
    std::memcpy(t->text_font, s->text_font, sizeof t->text_font);
    // 4. The sheet text; a source without one leaves the target's.
    if (s->content_text) {
        const std::size_t n = std::strlen(s->content_text);
        // The target's own block is reallocated, so on failure its old text stays. The n + 1 bytes
        // copied include the terminator.
        if (auto* text = static_cast<char*>(album_realloc(t->content_text, n + 2))) {
            std::memcpy(text, s->content_text, n + 1);
            t->content_text = text;
        }
    }
    // 5. An own dimension: a fresh record with the stored fields; the
    // display cache stays zero until it is rebuilt.
    if (s->dimension && plot_viewport_alloc_dimension(t) == 0) {
        t->dim_ref_a = s->dim_ref_a;
        t->dim_ref_b = s->dim_ref_b;
        *t->dimension = *s->dimension;
    }
    // 6. 2D content.
    if (plot_is_2d_kind(s->kind)) hatch_pattern_copy(&t->content, &s->content);
    // 7. The text of a QR-code label; an allocation failure keeps the old.
    if (s->kind >= kPlotKindCodeFirst && s->kind <= kPlotKindCodeLast && s->code_text) {
        const std::size_t n = std::strlen(s->code_text);
        if (auto* text = static_cast<char*>(album_realloc(t->code_text, n + 1))) {
            std::memcpy(text, s->code_text, n + 1);
            t->code_text = text;
        }
    }
    // 8. Carried settings, states, the object and the parts-list table.
    t->stored_a = s->stored_a;
    t->stored_b = s->stored_b;
    t->stored_c = s->stored_c;
    t->stored_d = s->stored_d;
    t->stored_e = s->stored_e;
    t->stored_f = s->stored_f;
    t->stored_g = s->stored_g;
    t->stored_h = s->stored_h;
    t->selection = s->selection;
    t->candidate = s->candidate;
    t->label_row = s->label_row;
    t->label_column = s->label_column;
    t->object = s->object;
    t->object_mode = s->object_mode;
    array_int_copy(&t->object_list, &s->object_list);
    t->asl_list_id = s->asl_list_id;
    t->asl_max_height = s->asl_max_height;
    t->asl_align = s->asl_align;
    t->asl_text_pen = s->asl_text_pen;
    t->asl_font_height = s->asl_font_height;
    std::memcpy(t->asl_font_family, s->asl_font_family, sizeof t->asl_font_family);
}

// The record is cleared after the frees, so it keeps no pointer to a freed block.
void plot_viewport_free(PlotViewport* vp) {
    std::free(vp->layers);
    std::free(vp->content_text);
    hatch_pattern_free(&vp->content);
    std::free(vp->dimension);
    dim_display_free(vp->dimension_cache);
    array_free(&vp->object_list);
    std::free(vp->code_text);
    *vp = PlotViewport{};
}

// plot_viewport_ptr does the range test, and a null answer leaves everything unchanged.
void plot_delete_viewport(Document* doc, int row, int col) {
    PlotViewport* vp = plot_viewport_ptr(doc, row, col);
    if (!vp) return;
    PlotSheet& s = doc->plot_sheets[row];
    plot_viewport_free(vp);
    // Each record moves down one place and its old slot is cleared, so no two slots share owned
    // pointers. With 3 viewports and col 1, slots 2 and 3 move to 1 and 2, and the count becomes
    // 2. The array keeps its allocated size.
    for (int k = col; k < s.viewport_count; ++k) {
        s.viewports[k] = s.viewports[k + 1];
        s.viewports[k + 1] = PlotViewport{};
    }
    // The slot past the new count ends cleared either way: after the loop, or when col was the
    // last viewport and the loop did not run.
    s.viewports[s.viewport_count] = PlotViewport{};
    --s.viewport_count;
}

// =============================================================================
// Sheet records
// =============================================================================

void plot_free_sheet(PlotSheet* sheet) {
    // Slot 0 is freed along with viewports 1..count.
    if (sheet->viewports)
        for (int k = 0; k <= sheet->viewport_count; ++k) plot_viewport_free(&sheet->viewports[k]);
    std::free(sheet->viewports);
    std::free(sheet->pen_colours);
    std::free(sheet->pen_widths);
    std::free(sheet->devmode);
    plot_sheet_clear(sheet);
}

void plot_sheet_clear(PlotSheet* sheet) {
    *sheet = PlotSheet{};
}

void plot_move_sheet(Document* doc, int to, int from) {
    PlotSheet* t = sheet_slot(doc, to);
    PlotSheet* s = sheet_slot(doc, from);
    if (!t || !s || t == s) return;
    *t = *s;
    plot_sheet_clear(s);
}

void plot_free_sheet_table(Document* doc) {
    if (doc->plot_sheets) {
        // Slots 0..count inclusive are freed, then the array. The count is set to 0 even when
        // there was no array.
        for (int i = 0; i <= doc->plot_sheet_count; ++i) plot_free_sheet(&doc->plot_sheets[i]);
        std::free(doc->plot_sheets);
        doc->plot_sheets = nullptr;
    }
    doc->plot_sheet_count = 0;
}

// =============================================================================
// Ids, counts, the current sheet
// =============================================================================

int plot_next_viewport_id(Document* doc) {
    return ++doc->plot_viewport_id_max;
}

int plot_next_sheet_id(Document* doc) {
    return ++doc->plot_sheet_id_max;
}

int plot_highest_sheet_id(const Document& doc) {
    return doc.plot_sheet_id_max;
}

void plot_set_max_viewport_id(Document* doc, int id) {
    doc->plot_viewport_id_max = id;
}

void plot_set_max_sheet_id(Document* doc, int id) {
    doc->plot_sheet_id_max = id;
}

int plot_recount_viewport_ids(Document* doc) {
    int highest = 0;
    if (doc->plot_sheets)
        for (int i = 1; i <= doc->plot_sheet_count; ++i) {
            const PlotSheet& s = doc->plot_sheets[i];
            if (!s.viewports) continue;
            for (int k = 1; k <= s.viewport_count; ++k)
                highest = max_id(highest, s.viewports[k].id);
        }
    doc->plot_viewport_id_max = highest;
    return highest;
}

int plot_recount_sheet_ids(Document* doc) {
    int highest = 0;
    // Slot 0 is skipped, and an empty or missing table resets the highest sheet id to 0.
    if (doc->plot_sheets)
        for (int i = 1; i <= doc->plot_sheet_count; ++i)
            highest = max_id(highest, doc->plot_sheets[i].id);
    doc->plot_sheet_id_max = highest;
    return highest;
}

int plot_sheet_count(Document* doc, int n) {
    if (!doc) return 0;
    // The count is only stored, with nothing allocated or freed. A count of 0 also restarts sheet
    // ids, so the next plot_next_sheet_id answers 1.
    if (n != -1) {
        doc->plot_sheet_count = n;
        if (n == 0) doc->plot_sheet_id_max = 0;
    }
    return doc->plot_sheet_count;
}

int plot_sheet_index_by_id(const Document& doc, int id) {
    if (!doc.plot_sheets) return 0;
    // Ascending search, so among duplicate ids the lowest index wins. 0 means not found, since
    // slot 0 is never a sheet.
    for (int i = 1; i <= doc.plot_sheet_count; ++i)
        if (doc.plot_sheets[i].id == id) return i;
    return 0;
}

int plot_viewport_index_by_id(const Document& doc, int row, int id) {
    if (!doc.plot_sheets || row < 1 || row > doc.plot_sheet_count) return 0;
    const PlotSheet& s = doc.plot_sheets[row];
    if (!s.viewports) return 0;
    // Descending search, so among duplicate ids the highest index wins.
    for (int k = s.viewport_count; k >= 1; --k)
        if (s.viewports[k].id == id) return k;
    return 0;
}

int plot_current_sheet(Document* doc, int index) {
    const int n = doc->plot_sheets ? doc->plot_sheet_count : 0;
    int found = 0;
    // With sheet ids 7 and 9 in rows 1 and 2 and current id 9, found is 2. A call with index 1
    // then sets the current id to 7 and still answers 2.
    for (int i = n; i >= 1 && found == 0; --i)
        if (doc->plot_sheets[i].id == doc->plot_current_sheet_id) found = i;
    // When the current id names no sheet, the answer falls back to sheet 1 without storing that
    // sheet's id.
    if (found == 0 && n > 0) found = 1;
    // An index outside 1..count leaves the current id unchanged, so 0 or -1 only reads.
    if (index >= 1 && index <= n) doc->plot_current_sheet_id = doc->plot_sheets[index].id;
    return found;
}

int plot_clicked_viewport(Document* doc, int value) {
    // Only -1 reads; any other value, 0 included, is stored.
    if (value != -1) doc->plot_clicked_viewport = value;
    return doc->plot_clicked_viewport;
}

int plot_sheet_devmode_size(const Document& doc, int row) {
    // Row 0 is accepted here, as in sheet_slot.
    if (!doc.plot_sheets || row < 0 || row > doc.plot_sheet_count) return 0;
    return devmode_bytes(doc.plot_sheets[row].devmode);
}

// =============================================================================
// Sheets of a loaded project
// =============================================================================

// =============================================================================
// Kind classes
// =============================================================================

int plot_is_model_view_kind(int kind) {
    switch (kind) {
        case 1:
        case 2:
        case 3:
        case 5:
        case 6:
        case 11:
        case 12:
        case 13:
            return 1;
        default:
            return 0;
    }
}

int plot_is_2d_kind(int kind) {
    switch (kind) {
        case -24:
        case -22:
        case -21:
        case -20:
        case -18:
        case -17:
        case -16:
        case -15:
        case -13:
        case -12:
        case -11:
        case -6:
        case -5:
            return 1;
        default:
            return 0;
    }
}

int plot_viewport_is_model_view(const Document& doc, int row, int col) {
    return plot_is_model_view_kind(plot_viewport_kind(doc, row, col));
}

int plot_viewport_is_2d(const Document& doc, int row, int col) {
    return plot_is_2d_kind(plot_viewport_kind(doc, row, col));
}

int plot_viewport_is_view(const Document& doc, int row, int col) {
    const int kind = plot_viewport_kind(doc, row, col);
    // 2D kinds are excluded first. Every other kind that is not in the list below counts as a
    // view, including the section view -4.
    if (plot_is_2d_kind(kind)) return 0;
    switch (kind) {
        case -28:
        case -27:
        case -26:
        case -25:
        case -23:
        case -10:
        case -2:
        case -1:
            return 0;
        default:
            return 1;
    }
}

int plot_viewport_is_view_or_table(const Document& doc, int row, int col) {
    if (plot_viewport_is_view(doc, row, col)) return 1;
    // Adds kind -25, the parts-list table, to the views.
    return plot_viewport_kind(doc, row, col) == kPlotKindPartsList ? 1 : 0;
}
