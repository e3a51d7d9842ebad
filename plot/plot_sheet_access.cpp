// The range-tested getters and setters of plot sheets and viewports. See
// plot_sheets.h for the defaults out of range.
#include <cstdlib>
#include <cstring>
#include <type_traits>

#include "drawing2d/sections.h"
#include "foundation/string_utils.h"
#include "model/attribute_columns.h"
#include "model/services_used.h"
#include "ogl2/services_used.h"
#include "plot/plot_sheets.h"

namespace {

// ---- range tests -----------------------------------------------------------------------

// A viewport is in range on sheets 1..count at 1..its viewport count.
const PlotViewport* vp_at(const Document& doc, int row, int col) {
    // Sheets are addressed 1..plot_sheet_count and viewports 1..viewport_count, so index 0 of both
    // arrays is never returned here even though sheet row 0 exists for the sheet getters. A
    // missing sheet array or viewport array gives null, as does any index outside those ranges.
    if (!doc.plot_sheets || row < 1 || row > doc.plot_sheet_count) return nullptr;
    const PlotSheet& s = doc.plot_sheets[row];
    if (!s.viewports || col < 1 || col > s.viewport_count) return nullptr;
    return &s.viewports[col];
}

// This overload dereferences doc, so the caller must pass a non-null document; among the public
// functions only plot_viewport_ptr checks for null first. The const_cast is sound because the
// pointer comes from a sheet the caller already holds mutably.
PlotViewport* vp_at(Document* doc, int row, int col) {
    return const_cast<PlotViewport*>(vp_at(*doc, row, col));
}

// Sheet getters take rows 0..count; any other row reads a cleared sheet.
const PlotSheet& sheet_or_cleared(const Document& doc, int row) {
    // One zero-initialised sheet is shared by every out-of-range read and is returned by
    // reference. Its text fields read as empty strings, its numbers as zero, and its pen tables
    // and devmode as null.
    static const PlotSheet cleared{};
    if (!doc.plot_sheets || row < 0 || row > doc.plot_sheet_count) return cleared;
    return doc.plot_sheets[row];
}

// Sheet setters take rows 1..count, or 0..count where said.
PlotSheet* sheet_for_write(Document* doc, int row, int first = 1) {
    // With first left at 1, row 0 can be read but not written. Only plot_sheet_set_viewport_count
    // and plot_sheet_set_frame_selection pass 0 and so reach it.
    if (!doc->plot_sheets || row < first || row > doc->plot_sheet_count) return nullptr;
    return &doc->plot_sheets[row];
}

int pen_index(int pen) {
    // Pen tables are indexed 1..kPlotSheetPens. Any other pen, for example 0 or kPlotSheetPens +
    // 1, is redirected to pen 1, so it reads and also overwrites pen 1's entry.
    return pen >= 1 && pen <= kPlotSheetPens ? pen : 1;
}

bool layer_in_range(int layer) {
    return layer >= 1 && layer <= kPlotLayerCount;
}

// The layers of a viewport out of range or without its own string: all hidden.
const char* all_hidden() {
    // Index 0 is a placeholder, layers 1..kPlotLayerCount are the flags, and the last byte stays
    // zero as the terminator.
    static char hidden[kPlotLayerCount + 2];
    // The static array starts zeroed, so the first call fills indexes 0..kPlotLayerCount with '0'
    // and later calls find hidden[1] already set and skip the fill.
    if (hidden[1] != '0') std::memset(hidden, '0', kPlotLayerCount + 1);
    return hidden;
}

void copy_out(char* buffer, const char* text, int length) {
    // A null buffer or a length of 0 or less leaves the caller's buffer untouched, and so does an
    // out-of-range viewport in the viewport getters, which never call this. The sheet getters
    // instead copy the cleared sheet's empty text.
    if (buffer && length > 0) string_copy_bounded(buffer, text, length);
}

// One field of a viewport in range, or the fallback.
template <typename T>
T read(const Document& doc, int row, int col, T PlotViewport::*field,
       std::type_identity_t<T> fallback) {
    // type_identity_t keeps the fallback out of template deduction, so T comes from the member
    // pointer alone and a literal such as 0 or 1.0 converts to the field's type.
    const PlotViewport* v = vp_at(doc, row, col);
    return v ? v->*field : fallback;
}

// Writes to a viewport outside the ranges of vp_at are dropped without any signal to the caller.
template <typename T>
void write(Document* doc, int row, int col, T PlotViewport::*field, std::type_identity_t<T> value) {
    if (PlotViewport* v = vp_at(doc, row, col)) v->*field = value;
}

template <typename T>
T sheet_read(const Document& doc, int row, T PlotSheet::*field) {
    // Rows 0..count read the stored field, and any other row reads the zero value of the shared
    // cleared sheet.
    return sheet_or_cleared(doc, row).*field;
}

template <typename T>
void sheet_write(Document* doc, int row, T PlotSheet::*field, std::type_identity_t<T> value) {
    // Only rows 1..count are written; row 0 and out-of-range rows are ignored.
    if (PlotSheet* s = sheet_for_write(doc, row)) s->*field = value;
}

}  // namespace

// =============================================================================
// Viewport getters
// =============================================================================

const PlotViewport* plot_viewport_ptr(const Document& doc, int row, int col) {
    // The document is a reference here, so only the pointer overload below needs a null check.
    return vp_at(doc, row, col);
}

PlotViewport* plot_viewport_ptr(Document* doc, int row, int col) {
    return doc ? vp_at(doc, row, col) : nullptr;
}

int plot_viewport_count(const Document& doc, int row) {
    // Unlike vp_at, this accepts row 0 and reports that sheet's count. Out-of-range rows give 0,
    // so a loop over columns 1..count runs no iterations.
    if (!doc.plot_sheets || row < 0 || row > doc.plot_sheet_count) return 0;
    return doc.plot_sheets[row].viewport_count;
}

int plot_viewport_id(const Document& doc, int row, int col) {
    return read(doc, row, col, &PlotViewport::id, 0);
}

int plot_viewport_kind(const Document& doc, int row, int col) {
    const PlotViewport* v = vp_at(doc, row, col);
    // A viewport out of range reports kind 0.
    if (!v) return 0;
    // Old files stored sheet dimensions under two other kinds.
    return v->kind == -14 || v->kind == -19 ? kPlotKindSheetDimension : v->kind;
}

int plot_viewport_view_kind(const Document& doc, int row, int col) {
    const int kind = plot_viewport_kind(doc, row, col);
    // Any kind other than a section view is passed through unchanged. A section view is resolved
    // to the axis of the section whose number text matches the viewport's text, and to 0 when no
    // such section is found.
    if (kind != kPlotKindSectionView) return kind;
    const int section = section_find_by_number_text(doc, vp_at(doc, row, col)->text);
    return section < 1 ? 0 : section_axis(doc, section);
}

double plot_viewport_scale(const Document& doc, int row, int col) {
    return read(doc, row, col, &PlotViewport::scale, 1.0);
}

// The arguments are ignored and every viewport reports a unit of 1.
double plot_viewport_scale_unit(const Document&, int, int) {
    return 1.0;
}

double plot_viewport_origin_x(const Document& doc, int row, int col) {
    return read(doc, row, col, &PlotViewport::origin_x, 0.0);
}

double plot_viewport_origin_y(const Document& doc, int row, int col) {
    return read(doc, row, col, &PlotViewport::origin_y, 0.0);
}

void plot_viewport_window(const Document& doc, int row, int col, double* x0, double* y0, double* x1,
                          double* y1) {
    // An out-of-range viewport yields the unit window from (0,0) to (1,1). All four outputs must
    // be non-null.
    static const double fallback[4] = {0.0, 0.0, 1.0, 1.0};
    const PlotViewport* v = vp_at(doc, row, col);
    const double* w = v ? v->window : fallback;
    *x0 = w[0];
    *y0 = w[1];
    *x1 = w[2];
    *y1 = w[3];
}

int plot_viewport_fixed_window(const Document& doc, int row, int col) {
    const PlotViewport* v = vp_at(doc, row, col);
    if (!v) return 0;
    // A perspective viewport reads as fixed whatever is stored, which agrees with
    // plot_viewport_set_fixed_window.
    return v->kind == kPlotKindPerspective ? 1 : v->fixed_window;
}

int plot_viewport_flags(const Document& doc, int row, int col) {
    return read(doc, row, col, &PlotViewport::flags, 0);
}

int plot_viewport_is_solid(const Document& doc, int row, int col) {
    // The flag getters test single bits of the flags. An out-of-range viewport has flags 0, so
    // every test reports 0.
    return plot_viewport_flags(doc, row, col) & kPlotFlagSolid ? 1 : 0;
}

int plot_viewport_hidden_edges(const Document& doc, int row, int col) {
    return plot_viewport_flags(doc, row, col) & kPlotFlagHiddenEdges ? 1 : 0;
}

int plot_viewport_hatching(const Document& doc, int row, int col) {
    return plot_viewport_flags(doc, row, col) & kPlotFlagHatching ? 1 : 0;
}

int plot_viewport_hatching_islands(const Document& doc, int row, int col) {
    return plot_viewport_flags(doc, row, col) & kPlotFlagHatchingIslands ? 1 : 0;
}

void plot_viewport_angles(const Document& doc, int row, int col, double* alpha, double* beta) {
    // Both outputs must be non-null; an out-of-range viewport yields 0 for both angles.
    const PlotViewport* v = vp_at(doc, row, col);
    *alpha = v ? v->axo_alpha : 0.0;
    *beta = v ? v->axo_beta : 0.0;
}

void plot_viewport_eye(const Document& doc, int row, int col, double eye[3]) {
    const PlotViewport* v = vp_at(doc, row, col);
    for (int k = 0; k < 3; ++k) eye[k] = v ? v->eye[k] : 0.0;
}

void plot_viewport_target(const Document& doc, int row, int col, double target[3]) {
    // The fallback target is (1,0,0) while the fallback eye is the origin, so an out-of-range
    // viewport still gets an eye and a target that differ.
    static const double fallback[3] = {1.0, 0.0, 0.0};
    const PlotViewport* v = vp_at(doc, row, col);
    for (int k = 0; k < 3; ++k) target[k] = v ? v->target[k] : fallback[k];
}

double plot_viewport_perspective_param(const Document& doc, int row, int col) {
    return read(doc, row, col, &PlotViewport::perspective_param, 1.0);
}

double plot_viewport_size(const Document& doc, int row, int col) {
    return read(doc, row, col, &PlotViewport::size, 0.0);
}

double plot_viewport_aspect(const Document& doc, int row, int col) {
    return read(doc, row, col, &PlotViewport::aspect, 1.0);
}

void plot_viewport_text(const Document& doc, int row, int col, char* buffer, int length) {
    if (const PlotViewport* v = vp_at(doc, row, col)) copy_out(buffer, v->text, length);
}

int plot_viewport_content_text(const Document& doc, int row, int col, char** buffer) {
    const PlotViewport* v = vp_at(doc, row, col);
    // *buffer must be null or a block from malloc/realloc, because it is reallocated. The caller
    // owns the result.
    if (!v || !v->content_text || !buffer) return -1;
    const std::size_t n = std::strlen(v->content_text);
    // The block holds the text plus two spare bytes: for "abc", n is 3, so 6 bytes are allocated
    // and 4 are copied, including the terminator.
    auto* grown = static_cast<char*>(std::realloc(*buffer, n + 3));
    // If realloc fails, the old block is still in *buffer and still belongs to the caller.
    if (!grown) return -1;
    std::memcpy(grown, v->content_text, n + 1);
    *buffer = grown;
    return 0;
}

int plot_viewport_text_align(const Document& doc, int row, int col) {
    return read(doc, row, col, &PlotViewport::text_align, 0);
}

int plot_viewport_text_pen(const Document& doc, int row, int col) {
    return read(doc, row, col, &PlotViewport::text_pen, 0);
}

double plot_viewport_text_angle(const Document& doc, int row, int col) {
    return read(doc, row, col, &PlotViewport::text_angle, 0.0);
}

double plot_viewport_text_layout_width(const Document& doc, int row, int col) {
    return read(doc, row, col, &PlotViewport::text_layout_width, 1.0);
}

void plot_viewport_text_height_ratio(const Document& doc, int row, int col, double* height,
                                     double* ratio) {
    // The defaults for an out-of-range viewport are height 1.0 and width ratio 0.
    const PlotViewport* v = vp_at(doc, row, col);
    *height = v ? v->text_height : 1.0;
    *ratio = v ? v->text_width_ratio : 0.0;
}

void plot_viewport_text_style(const Document& doc, int row, int col, int* bold, int* italic) {
    const PlotViewport* v = vp_at(doc, row, col);
    *bold = v ? v->text_bold : 0;
    *italic = v ? v->text_italic : 0;
}

void plot_viewport_text_font(const Document& doc, int row, int col, char* buffer, int length) {
    if (const PlotViewport* v = vp_at(doc, row, col)) copy_out(buffer, v->text_font, length);
}

const char* plot_viewport_layer_string(const Document& doc, int row, int col) {
    const PlotViewport* v = vp_at(doc, row, col);
    // For an in-range viewport, the result points into the viewport's own layer string. Otherwise
    // it is the shared all-hidden string, which must not be written through.
    return v && v->layers ? v->layers : all_hidden();
}

int plot_viewport_layer_visible(const Document& doc, int row, int col, int layer) {
    const PlotViewport* v = vp_at(doc, row, col);
    // -1 keeps a viewport without a layer string, or a bad layer, apart from a hidden layer.
    if (!v || !v->layers || !layer_in_range(layer)) return -1;
    // Any character other than '0' counts as visible, not just '1'.
    return v->layers[layer] != '0' ? 1 : 0;
}

char plot_viewport_layer_char(const Document& doc, int row, int col, int layer) {
    const PlotViewport* v = vp_at(doc, row, col);
    // A zero character marks a viewport or layer outside the range, and it differs from the '0' of
    // a hidden layer.
    if (!v || !v->layers || !layer_in_range(layer)) return 0;
    return v->layers[layer];
}

const Drawing2D* plot_viewport_content(const Document& doc, int row, int col) {
    // A read of an out-of-range viewport gets an empty shared drawing, while
    // plot_viewport_content_mut below returns null.
    static const Drawing2D empty{};
    const PlotViewport* v = vp_at(doc, row, col);
    return v ? &v->content : &empty;
}

Drawing2D* plot_viewport_content_mut(Document* doc, int row, int col) {
    PlotViewport* v = vp_at(doc, row, col);
    return v ? &v->content : nullptr;
}

unsigned plot_viewport_content_number(const Document& doc, int row, int col, int index) {
    const PlotViewport* v = vp_at(doc, row, col);
    // Only object views carry a number. The content items are indexed 1..itemCount.
    if (!v || v->kind != kPlotKindObjectView) return 0;
    const Drawing2D& c = v->content;
    if (!c.items || index < 1 || index > c.itemCount || !c.items[index].text) return 0;
    // Leading decimal digits; a number too large for 32 bits is no number.
    unsigned long long n = 0;
    // The scan stops at the first non-digit: "123abc" gives 123, and text that starts with a
    // letter gives 0. Before each step n is at most 0xFFFFFFFF, so n * 10 + 9 still fits in 64
    // bits. "4294967296" exceeds the limit on its last digit and returns 0.
    for (const char* p = c.items[index].text; *p >= '0' && *p <= '9'; ++p) {
        n = n * 10 + static_cast<unsigned>(*p - '0');
        if (n > 0xFFFFFFFFull) return 0;
    }
    return static_cast<unsigned>(n);
}

unsigned plot_viewport_object_number(const Document& doc, int row, int col) {
    return plot_viewport_content_number(doc, row, col, 1);
}

const char* plot_viewport_object_position_number(const Document& doc, int row, int col) {
    const unsigned id = plot_viewport_object_number(doc, row, col);
    // Ids above INT_MAX are looked up as part 0 instead of being cast to a negative int.
    const int part = id > 0x7FFFFFFFu ? 0 : doc_part_index_by_id(doc, static_cast<int>(id));
    return doc_part_position_number(doc, part);
}

Dimension* plot_viewport_dimension(Document* doc, int row, int col) {
    PlotViewport* v = vp_at(doc, row, col);
    return v ? v->dimension : nullptr;
}

DimensionDisplayCache* plot_viewport_dimension_cache(Document* doc, int row, int col) {
    PlotViewport* v = vp_at(doc, row, col);
    return v ? v->dimension_cache : nullptr;
}

void plot_sheet_dimension_refs(const Document& doc, int row, int col, int* a, int* b) {
    const PlotViewport* v = vp_at(doc, row, col);
    *a = v ? v->dim_ref_a : 0;
    *b = v ? v->dim_ref_b : 0;
}

int plot_viewport_selection(const Document& doc, int row, int col) {
    // A column of -1 addresses the sheet's frame rather than a viewport, and row 0 is accepted
    // there.
    if (col == -1) return sheet_or_cleared(doc, row).frame_selection;
    const PlotViewport* v = vp_at(doc, row, col);
    return v ? v->selection : 0;
}

int plot_viewport_candidate(const Document& doc, int row, int col) {
    return read(doc, row, col, &PlotViewport::candidate, 0);
}

void plot_viewport_label_cell(const Document& doc, int row, int col, int* label_row,
                              int* label_column) {
    const PlotViewport* v = vp_at(doc, row, col);
    *label_row = v ? v->label_row : 0;
    *label_column = v ? v->label_column : 0;
}

int plot_viewport_part(const Document& doc, int row, int col) {
    return read(doc, row, col, &PlotViewport::object, 0);
}

void plot_viewport_object_list(const Document& doc, int row, int col, IntList* list) {
    const PlotViewport* v = vp_at(doc, row, col);
    // A null list or an out-of-range viewport leaves the list as it was.
    if (!v || !list) return;
    // The old contents are released before the copy, so the list must be valid or empty when
    // passed in.
    array_free(list);
    array_int_copy(list, &v->object_list);
}

int plot_viewport_object_mode(const Document& doc, int row, int col) {
    return read(doc, row, col, &PlotViewport::object_mode, 0);
}

int plot_viewport_outline_valid(const Document& doc, int row, int col) {
    return read(doc, row, col, &PlotViewport::outline_valid, 0);
}

void plot_viewport_rect(Document* doc, int row, int col, double corners[4][2]) {
    PlotViewport* v = vp_at(doc, row, col);
    // The outline is built on demand when a window change has cleared outline_valid. doc must be
    // non-null. An out-of-range viewport yields four zero corners and triggers no build.
    if (v && !v->outline_valid) plot_viewport_build_outline(doc, row, col);
    for (int i = 0; i < 4; ++i)
        for (int k = 0; k < 2; ++k) corners[i][k] = v ? v->outline[i][k] : 0.0;
}

const char* plot_viewport_code_text(const Document& doc, int row, int col) {
    const PlotViewport* v = vp_at(doc, row, col);
    // The result is null when the viewport is out of range, unlike plot_viewport_partslist_font,
    // which returns an empty string.
    return v ? v->code_text : nullptr;
}

int plot_viewport_partslist_id(const Document& doc, int row, int col) {
    return read(doc, row, col, &PlotViewport::asl_list_id, 0);
}

int plot_viewport_partslist_align(const Document& doc, int row, int col) {
    return read(doc, row, col, &PlotViewport::asl_align, 0);
}

int plot_viewport_partslist_text_pen(const Document& doc, int row, int col) {
    return read(doc, row, col, &PlotViewport::asl_text_pen, 0);
}

double plot_viewport_partslist_max_height(const Document& doc, int row, int col) {
    return read(doc, row, col, &PlotViewport::asl_max_height, 0.0);
}

double plot_viewport_partslist_font_height(const Document& doc, int row, int col) {
    return read(doc, row, col, &PlotViewport::asl_font_height, 0.0);
}

const char* plot_viewport_partslist_font(const Document& doc, int row, int col) {
    const PlotViewport* v = vp_at(doc, row, col);
    return v ? v->asl_font_family : "";
}

// =============================================================================
// Viewport setters
// =============================================================================

void plot_viewport_set_id(Document* doc, int row, int col, int id) {
    write(doc, row, col, &PlotViewport::id, id);
}

void plot_viewport_set_kind(Document* doc, int row, int col, int kind) {
    // The kind is stored as given, so old kinds such as -14 are kept; plot_viewport_kind
    // normalises them on read.
    write(doc, row, col, &PlotViewport::kind, kind);
}

void plot_viewport_set_scale(Document* doc, int row, int col, double scale) {
    write(doc, row, col, &PlotViewport::scale, scale);
}

void plot_viewport_set_origin_x(Document* doc, int row, int col, double x) {
    write(doc, row, col, &PlotViewport::origin_x, x);
}

void plot_viewport_set_origin_y(Document* doc, int row, int col, double y) {
    write(doc, row, col, &PlotViewport::origin_y, y);
}

void plot_viewport_set_window(Document* doc, int row, int col, double x0, double y0, double x1,
                              double y1) {
    PlotViewport* v = vp_at(doc, row, col);
    if (!v) return;
    v->window[0] = x0;
    v->window[1] = y0;
    v->window[2] = x1;
    v->window[3] = y1;
    // The stored outline is derived from the window, so it is marked stale and plot_viewport_rect
    // rebuilds it on the next read.
    v->outline_valid = 0;
}

void plot_viewport_set_fixed_window(Document* doc, int row, int col, int value) {
    PlotViewport* v = vp_at(doc, row, col);
    if (!v) return;
    // A perspective viewport always shows its stored window.
    v->fixed_window = v->kind == kPlotKindPerspective || value != 0 ? 1 : 0;
}

void plot_viewport_set_flags(Document* doc, int row, int col, int flags) {
    write(doc, row, col, &PlotViewport::flags, flags);
}

namespace {

int change_flags(PlotViewport* v, int set, int clear) {
    // The old flags are returned both when the change is made and when it is refused.
    const int old = v->flags;
    // A section view is never drawn solid alone.
    if (v->kind == kPlotKindSectionView && set == kPlotFlagSolid) return old;
    // Clear is applied before set, so a bit named in both ends up set. For example, old 0b0110
    // with set 0b0001 and clear 0b0100 gives 0b0011.
    v->flags = set | (old & ~clear);
    return old;
}

}  // namespace

int plot_viewport_change_flags(Document* doc, int row, int col, int set, int clear) {
    PlotViewport* v = vp_at(doc, row, col);
    // An out-of-range viewport reports 0 as its old flags and nothing changes.
    return v ? change_flags(v, set, clear) : 0;
}

void plot_viewport_set_angles(Document* doc, int row, int col, double alpha, double beta) {
    PlotViewport* v = vp_at(doc, row, col);
    if (!v) return;
    v->axo_alpha = alpha;
    v->axo_beta = beta;
}

void plot_viewport_set_eye(Document* doc, int row, int col, const double eye[3]) {
    // Exactly three doubles are copied, so eye must point to at least three values.
    if (PlotViewport* v = vp_at(doc, row, col)) std::memcpy(v->eye, eye, sizeof v->eye);
}

void plot_viewport_set_target(Document* doc, int row, int col, const double target[3]) {
    if (PlotViewport* v = vp_at(doc, row, col)) std::memcpy(v->target, target, sizeof v->target);
}

void plot_viewport_set_perspective_param(Document* doc, int row, int col, double value) {
    write(doc, row, col, &PlotViewport::perspective_param, value);
}

int plot_viewport_set_layer_visible(Document* doc, int row, int col, int layer, int visible) {
    PlotViewport* v = vp_at(doc, row, col);
    // The results are the same as the getter: -1 for a bad viewport or layer, otherwise the new
    // visibility.
    if (!v || !v->layers || !layer_in_range(layer)) return -1;
    // The value is normalised to '1' or '0', unlike plot_viewport_set_layer_char, which stores any
    // character.
    v->layers[layer] = visible ? '1' : '0';
    return visible ? 1 : 0;
}

void plot_viewport_set_layer_char(Document* doc, int row, int col, int layer, char c) {
    PlotViewport* v = vp_at(doc, row, col);
    if (v && v->layers && layer_in_range(layer)) v->layers[layer] = c;
}

void plot_viewport_set_selection(Document* doc, int row, int col, int value) {
    if (col == -1) {
        // The sheet frame is addressed by column -1 in the same way as in plot_viewport_selection,
        // so row 0 is accepted too.
        plot_sheet_set_frame_selection(doc, row, value);
        return;
    }
    if (PlotViewport* v = vp_at(doc, row, col)) v->selection = value;
}

void plot_viewport_set_candidate(Document* doc, int row, int col, int value) {
    write(doc, row, col, &PlotViewport::candidate, value);
}

void plot_viewport_set_rect(Document* doc, int row, int col, const double corners[4][2]) {
    PlotViewport* v = vp_at(doc, row, col);
    if (!v) return;
    // Four corners of two doubles each are copied. Marking the outline valid stops
    // plot_viewport_rect from rebuilding over these corners.
    std::memcpy(v->outline, corners, sizeof v->outline);
    v->outline_valid = 1;
}

void plot_viewport_set_outline_valid(Document* doc, int row, int col, int valid) {
    write(doc, row, col, &PlotViewport::outline_valid, valid);
}

void plot_viewport_set_partslist_id(Document* doc, int row, int col, int id) {
    write(doc, row, col, &PlotViewport::asl_list_id, id);
}

void plot_viewport_set_partslist_max_height(Document* doc, int row, int col, double height) {
    write(doc, row, col, &PlotViewport::asl_max_height, height);
}

void plot_viewport_set_partslist_align(Document* doc, int row, int col, int align) {
    write(doc, row, col, &PlotViewport::asl_align, align);
}

void plot_viewport_set_partslist_text_pen(Document* doc, int row, int col, int pen) {
    write(doc, row, col, &PlotViewport::asl_text_pen, pen);
}

void plot_viewport_set_partslist_font(Document* doc, int row, int col, const char* family) {
    PlotViewport* v = vp_at(doc, row, col);
    // A null family leaves the font as it was, and longer names are cut to the field's size.
    if (v && family) string_copy_bounded(v->asl_font_family, family, sizeof v->asl_font_family);
}

int plot_sheet_set_viewport_count(Document* doc, int row, int count) {
    // Row 0 is accepted here.
    PlotSheet* s = sheet_for_write(doc, row, 0);
    if (!s) return 0;
    // vp_at trusts this value as the upper bound for columns, so it must not exceed the viewports
    // allocated for the sheet.
    s->viewport_count = count;
    // The result is the stored count, or 0 when the row is rejected.
    return count;
}

// =============================================================================
// Sheet getters
// =============================================================================

int plot_sheet_id(const Document& doc, int row) {
    return sheet_read(doc, row, &PlotSheet::id);
}

void plot_sheet_name(const Document& doc, int row, char* buffer, int length) {
    // An out-of-range row copies the cleared sheet's empty name.
    copy_out(buffer, sheet_or_cleared(doc, row).name, length);
}

const char* plot_sheet_name_ptr(const Document& doc, int row) {
    return sheet_or_cleared(doc, row).name;
}

void plot_sheet_size(const Document& doc, int row, double* width, double* height) {
    const PlotSheet& s = sheet_or_cleared(doc, row);
    *width = s.width;
    *height = s.height;
}

void plot_sheet_offsets(const Document& doc, int row, double* left, double* bottom, double* right,
                        double* top) {
    const PlotSheet& s = sheet_or_cleared(doc, row);
    *left = s.offset_left;
    *bottom = s.offset_bottom;
    *right = s.offset_right;
    *top = s.offset_top;
}

// The outputs are ordered x0, x1, y0, y1, not in the x0, y0, x1, y1 order of plot_viewport_window.
// For width 420 with offset_left 10 and offset_right 5, x runs from 10 to 415.
void plot_sheet_printable_rect(const Document& doc, int row, double* x0, double* x1, double* y0,
                               double* y1) {
    const PlotSheet& s = sheet_or_cleared(doc, row);
    *x0 = s.offset_left;
    *x1 = s.width - s.offset_right;
    *y0 = s.offset_bottom;
    *y1 = s.height - s.offset_top;
}

void plot_sheet_frame_rect(const Document& doc, int row, double* x0, double* x1, double* y0,
                           double* y1) {
    // The printable area is inset further by the frame margins. Width 420, offset_left 10,
    // frame_left 20, offset_right 5 and frame_right 5 give x0 30 and x1 410.
    const PlotSheet& s = sheet_or_cleared(doc, row);
    *x0 = s.offset_left + s.frame_left;
    *x1 = s.width - s.offset_right - s.frame_right;
    *y0 = s.offset_bottom + s.frame_bottom;
    *y1 = s.height - s.offset_top - s.frame_top;
}

void plot_sheet_frame_size(const Document& doc, int row, double* width, double* height) {
    // The size equals the extent of plot_sheet_frame_rect; with the numbers above the width is 420
    // - 20 - 5 - 10 - 5 = 380.
    const PlotSheet& s = sheet_or_cleared(doc, row);
    *width = s.width - s.frame_left - s.frame_right - s.offset_left - s.offset_right;
    *height = s.height - s.frame_bottom - s.frame_top - s.offset_bottom - s.offset_top;
}

void plot_sheet_drawing_rect(const Document& doc, int row, double* x0, double* x1, double* y0,
                             double* y1) {
    // Only frame mode 1 draws inside the frame; every other value, including the 0 of an
    // out-of-range row, uses the printable area.
    if (sheet_or_cleared(doc, row).frame_mode == 1)
        plot_sheet_frame_rect(doc, row, x0, x1, y0, y1);
    else
        plot_sheet_printable_rect(doc, row, x0, x1, y0, y1);
}

int plot_sheet_frame_mode(const Document& doc, int row) {
    return sheet_read(doc, row, &PlotSheet::frame_mode);
}

int plot_sheet_show_file_path(const Document& doc, int row) {
    return sheet_read(doc, row, &PlotSheet::show_file_path);
}

int plot_sheet_show_date(const Document& doc, int row) {
    return sheet_read(doc, row, &PlotSheet::show_date);
}

int plot_sheet_fold_ticks(const Document& doc, int row) {
    return sheet_read(doc, row, &PlotSheet::fold_ticks);
}

int plot_sheet_viewports_as_bitmap(const Document& doc, int row) {
    // Only a stored 1 counts as set; the setter stores 1 or 0 in the same way.
    return sheet_or_cleared(doc, row).viewports_as_bitmap == 1 ? 1 : 0;
}

int plot_sheet_file_path_pen(const Document& doc, int row) {
    return sheet_read(doc, row, &PlotSheet::file_path_pen);
}

int plot_sheet_inner_frame_pen(const Document& doc, int row) {
    return sheet_read(doc, row, &PlotSheet::inner_frame_pen);
}

int plot_sheet_outer_frame_pen(const Document& doc, int row) {
    return sheet_read(doc, row, &PlotSheet::outer_frame_pen);
}

void plot_sheet_text_line_font(const Document& doc, int row, char* buffer, int length) {
    copy_out(buffer, sheet_or_cleared(doc, row).text_line_font, length);
}

void plot_sheet_text_line_text(const Document& doc, int row, char* buffer, int length) {
    copy_out(buffer, sheet_or_cleared(doc, row).text_line_text, length);
}

int plot_sheet_text_line_pen(const Document& doc, int row) {
    // A pen below 1, including the 0 of an out-of-range row, is reported as pen 1.
    const int pen = sheet_or_cleared(doc, row).text_line_pen;
    return pen < 1 ? 1 : pen;
}

double plot_sheet_text_line_width_ratio(const Document& doc, int row) {
    return sheet_read(doc, row, &PlotSheet::text_line_width_ratio);
}

double plot_sheet_text_line_height(const Document& doc, int row) {
    return sheet_read(doc, row, &PlotSheet::text_line_height);
}

int plot_sheet_frame_selection(const Document& doc, int row) {
    return sheet_read(doc, row, &PlotSheet::frame_selection);
}

const char* plot_sheet_printer_name(const Document& doc, int row) {
    return sheet_or_cleared(doc, row).printer_name;
}

const unsigned char* plot_sheet_devmode(const Document& doc, int row) {
    // The block belongs to the sheet and is freed when plot_sheet_set_printer stores a new one, so
    // callers must not keep this pointer across that call.
    return sheet_or_cleared(doc, row).devmode;
}

int plot_sheet_pen_colour(const Document& doc, int row, int pen, double* r, double* g, double* b) {
    const PlotSheet& s = sheet_or_cleared(doc, row);
    // A sheet without a colour table, including the cleared one, reports mid grey. Both paths
    // return 0.
    if (!s.pen_colours) {
        *r = *g = *b = 0.5;
        return 0;
    }
    const double* c = s.pen_colours[pen_index(pen)];
    *r = c[0];
    *g = c[1];
    *b = c[2];
    return 0;
}

double plot_sheet_pen_width(const Document& doc, int row, int pen) {
    const PlotSheet& s = sheet_or_cleared(doc, row);
    // A sheet without a width table reports 0.0, and a pen out of range reads pen 1.
    return s.pen_widths ? s.pen_widths[pen_index(pen)] : 0.0;
}

// =============================================================================
// Sheet setters
// =============================================================================

void plot_sheet_set_id(Document* doc, int row, int id) {
    sheet_write(doc, row, &PlotSheet::id, id);
}

void plot_sheet_set_name(Document* doc, int row, const char* name) {
    // Like the other sheet setters, this writes only rows 1..count. The text is cut to the field's
    // size.
    if (PlotSheet* s = sheet_for_write(doc, row))
        string_copy_bounded(s->name, name, sizeof s->name);
}

void plot_sheet_set_date_text(Document* doc, int row, const char* text) {
    if (PlotSheet* s = sheet_for_write(doc, row))
        string_copy_bounded(s->date_text, text, sizeof s->date_text);
}

void plot_sheet_set_size(Document* doc, int row, double width, double height) {
    PlotSheet* s = sheet_for_write(doc, row);
    if (!s) return;
    s->width = width;
    s->height = height;
}

void plot_sheet_set_offsets(Document* doc, int row, double left, double bottom, double right,
                            double top) {
    PlotSheet* s = sheet_for_write(doc, row);
    if (!s) return;
    s->offset_left = left;
    s->offset_bottom = bottom;
    s->offset_right = right;
    s->offset_top = top;
}

void plot_sheet_set_frame_margins(Document* doc, int row, double left, double bottom, double right,
                                  double top) {
    PlotSheet* s = sheet_for_write(doc, row);
    if (!s) return;
    s->frame_left = left;
    s->frame_bottom = bottom;
    s->frame_right = right;
    s->frame_top = top;
}

int plot_sheet_set_printer(Document* doc, int row, const char* printer, const void* devmode,
                           int length) {
    PlotSheet* s = sheet_for_write(doc, row);
    // Rejecting the row returns -1 before anything changes.
    if (!s) return -1;
    if (devmode) {
        // The block's own size words say how much of it to keep; a block
        // that does not hold them, or holds less than they say, is refused.
        if (length < kPlotDevmodeMinBytes) return -1;
        const auto* bytes = static_cast<const unsigned char*>(devmode);
        // Two 16-bit little-endian words at bytes 36..37 and 38..39 are added. For example, bytes
        // DC 00 and 10 00 give 220 + 16 = 236.
        const int size = (bytes[36] | bytes[37] << 8) + (bytes[38] | bytes[39] << 8);
        if (size < kPlotDevmodeMinBytes || size > length) return -1;
        // Only size bytes are kept, even when length is larger.
        auto* copy = static_cast<unsigned char*>(std::malloc(static_cast<std::size_t>(size)));
        if (!copy) return -1;
        std::memcpy(copy, bytes, static_cast<std::size_t>(size));
        // The old block is freed only after the new copy succeeds, so every failure keeps the
        // previous block. A failure also returns before the printer name is updated.
        std::free(s->devmode);
        s->devmode = copy;
    }
    // A null printer keeps the stored name, so the devmode block can be replaced on its own.
    if (printer) string_copy_bounded(s->printer_name, printer, sizeof s->printer_name);
    return 0;
}

void plot_sheet_set_paper_name(Document* doc, int row, const char* name) {
    if (PlotSheet* s = sheet_for_write(doc, row))
        string_copy_bounded(s->paper_name, name, sizeof s->paper_name);
}

void plot_sheet_set_frame_mode(Document* doc, int row, int mode) {
    sheet_write(doc, row, &PlotSheet::frame_mode, mode);
}

void plot_sheet_set_show_file_path(Document* doc, int row, int value) {
    sheet_write(doc, row, &PlotSheet::show_file_path, value);
}

void plot_sheet_set_show_date(Document* doc, int row, int value) {
    sheet_write(doc, row, &PlotSheet::show_date, value);
}

void plot_sheet_set_fold_ticks(Document* doc, int row, int value) {
    sheet_write(doc, row, &PlotSheet::fold_ticks, value);
}

void plot_sheet_set_viewports_as_bitmap(Document* doc, int row, int value) {
    // Any value other than 1 is stored as 0, matching the getter.
    if (PlotSheet* s = sheet_for_write(doc, row)) s->viewports_as_bitmap = value == 1 ? 1 : 0;
}

void plot_sheet_set_file_path_pen(Document* doc, int row, int pen) {
    sheet_write(doc, row, &PlotSheet::file_path_pen, pen);
}

void plot_sheet_set_inner_frame_pen(Document* doc, int row, int pen) {
    sheet_write(doc, row, &PlotSheet::inner_frame_pen, pen);
}

void plot_sheet_set_outer_frame_pen(Document* doc, int row, int pen) {
    sheet_write(doc, row, &PlotSheet::outer_frame_pen, pen);
}

void plot_sheet_set_text_line_font(Document* doc, int row, const char* font) {
    if (PlotSheet* s = sheet_for_write(doc, row))
        string_copy_bounded(s->text_line_font, font, sizeof s->text_line_font);
}

void plot_sheet_set_text_line_text(Document* doc, int row, const char* text) {
    if (PlotSheet* s = sheet_for_write(doc, row))
        string_copy_bounded(s->text_line_text, text, sizeof s->text_line_text);
}

void plot_sheet_set_text_line_pen(Document* doc, int row, int pen) {
    sheet_write(doc, row, &PlotSheet::text_line_pen, pen);
}

void plot_sheet_set_text_line_width_ratio(Document* doc, int row, double ratio) {
    sheet_write(doc, row, &PlotSheet::text_line_width_ratio, ratio);
}

void plot_sheet_set_text_line_height(Document* doc, int row, double height) {
    sheet_write(doc, row, &PlotSheet::text_line_height, height);
}

void plot_sheet_set_frame_selection(Document* doc, int row, int value) {
    // Row 0 is writable here, matching plot_sheet_frame_selection, which reads rows 0..count.
    if (PlotSheet* s = sheet_for_write(doc, row, 0)) s->frame_selection = value;
}

void plot_sheet_set_pen_colour(Document* doc, int row, int pen, double r, double g, double b) {
    PlotSheet* s = sheet_for_write(doc, row);
    if (!s || !s->pen_colours) return;
    // A pen out of range is redirected to pen 1 by pen_index, so it overwrites pen 1's colour.
    double* c = s->pen_colours[pen_index(pen)];
    c[0] = r;
    c[1] = g;
    c[2] = b;
}

void plot_sheet_set_pen_width(Document* doc, int row, int pen, double width) {
    PlotSheet* s = sheet_for_write(doc, row);
    if (s && s->pen_widths) s->pen_widths[pen_index(pen)] = width;
}

void plot_sheet_pens_to_document(Document* doc, int row) {
    // The write lookup is used only for its row check, so row 0 is not copied. Only colours go to
    // the document's print pens, for pens 1..kPlotSheetPens; widths are not copied.
    const PlotSheet* s = sheet_for_write(doc, row);
    if (!s || !s->pen_colours) return;
    for (int p = 1; p <= kPlotSheetPens; ++p)
        for (int k = 0; k < 3; ++k) doc->pens.print[p][k] = s->pen_colours[p][k];
}
