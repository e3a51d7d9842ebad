// The album sections of the project file: writers and readers. The layout
// is documented in album_sections.h.
//
// Reading trusts no count: each section is read whole into memory (never
// more than its block holds) and parsed from there. A count of ALBUM_INT
// that its sections cannot hold ends the album (-1, no sheets); any later
// section is checked against the counts before anything is taken from it
// and is left out whole when it is too short, so the records keep their
// fresh values. Faults are named in the reader's error record but are not
// recorded as damage: the project opens without what could not be read.
#include "plot/album_sections.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "dimensions/dimension_sections.h"
#include "drawing2d/hatch_tables.h"
#include "foundation/program_log.h"
#include "foundation/return_codes.h"
#include "foundation/string_utils.h"
#include "foundation/text_codec.h"
#include "foundation/ui_texts.h"
#include "projectfile/project_reader.h"
#include "projectfile/section_catalogue.h"
#include "projectfile/services_used.h"
#include "projectfile/text_rows.h"

namespace {

// plot_write_album writes this as the first word of ALBUM_INT. projfile_read_album_ints checks it
// before anything else of the section is taken; any other value makes the album unreadable.
constexpr int32_t kLayoutMarker = 256;
// Word counts per record in ALBUM_INT and ALBUM_DOUBLE. The static_asserts below tie them to the
// column tables.
constexpr int kSheetIntColumns = 11;
constexpr int kViewportIntColumns = 19;
constexpr int kViewportDoubleColumns = 35;
// Fixed byte widths of the text rows in ALBUM_TCHAR. A text is cut or padded to its row, and the
// reader steps through rows by these widths.
constexpr int kNameRow = 256;
constexpr int kDateRow = 128;
constexpr int kViewportTextRow = 260;
constexpr int kFontRow = 32;
constexpr int kFileRow = 260;
// Per sheet dimension: 49 integer words, 13 doubles read plus 6 runs of 2 zero doubles the writer
// appends, and 544 text bytes (100 + 3 × 128 + 60).
constexpr int kDimInts = 49;
constexpr int kDimDoubles = 13;
constexpr int kDimZeroRuns = 6;
constexpr int kDimFontRow = 100;
constexpr int kDimTextRow = 128;
constexpr int kDimFormulaRow = 60;
constexpr int kDimChars = kDimFontRow + 3 * kDimTextRow + kDimFormulaRow;
// The longest text a 2-byte length can carry, and the largest printer block
// a file may hand us (a DEVMODE is a few KiB).
constexpr size_t kMaxPrefixedText = 0xFFFF;
// Larger blocks are skipped by plot_read_sheet_devmode, though their bytes are still consumed.
constexpr int32_t kMaxDevmode = 64 * 1024;

// Texts are converted with the code page of the current language, so writer and reader depend on
// the language active when they run.
int codepage() {
    return text_codepage_for_language(lang_current_id(-1));
}

bool is_code_kind(int kind) {
    return kind >= kPlotKindCodeFirst && kind <= kPlotKindCodeLast;
}

bool is_dimension_kind(int kind) {
    // Readers give a dimension record to viewports of any of these kinds.
    return kind == kPlotKindSheetDimension || kind == -19 || kind == -14;
}

int positive(int n) {
    // Negative counts become 0, so a record never promises a negative number of elements.
    return n > 0 ? n : 0;
}

// Viewports 1..M of a sheet as the writer sees them.
int viewport_count(const PlotSheet& s) {
    // A null viewport array counts as none, whatever viewport_count holds, so the writer never
    // reads through a null pointer.
    return s.viewports ? positive(s.viewport_count) : 0;
}

// Content counts that have their arrays.
int points_of(const Drawing2D& c) {
    return c.points ? positive(c.pointCount) : 0;
}
int segments_of(const Drawing2D& c) {
    // Segments need all four column arrays. If any is missing, no segment is written and the count
    // column reads 0 to match.
    return c.segmentStart && c.segmentEnd && c.segmentLineType && c.segmentPen
               ? positive(c.segmentCount)
               : 0;
}
int files_of(const Drawing2D& c) {
    return c.fileNames && c.fileBoxes ? positive(c.fileCount) : 0;
}
int items_of(const Drawing2D& c) {
    return c.items ? positive(c.itemCount) : 0;
}

// Pens a sheet's arrays hold, never more than a sheet has.
int pens_of(const PlotSheet& s) {
    // The count is capped at kPlotSheetPens. The same value feeds the pen count column and the
    // colour and width runs, so count and data stay in step.
    return s.pen_colours && s.pen_widths ? std::min(positive(s.pen_count), kPlotSheetPens) : 0;
}

// =============================================================================
// The columns, in file order: the writer and the reader walk these tables.
// =============================================================================

// The integer columns of the sheets in ALBUM_INT. The pen count and the
// viewport count are written from what the sheet's arrays hold.
using SheetInt = int32_t* (*)(PlotSheet&);
// Each entry returns the address of one field, so writer and reader walk one list in one order.
// Reordering entries changes the file layout.
constexpr SheetInt kSheetInts[] = {
    [](PlotSheet& s) { return &s.id; },
    [](PlotSheet& s) { return &s.frame_mode; },
    [](PlotSheet& s) { return &s.show_file_path; },
    [](PlotSheet& s) { return &s.show_date; },
    [](PlotSheet& s) { return &s.fold_ticks; },
    [](PlotSheet& s) { return &s.file_path_pen; },
    [](PlotSheet& s) { return &s.inner_frame_pen; },
    [](PlotSheet& s) { return &s.outer_frame_pen; },
    [](PlotSheet& s) { return &s.pen_count; },
    [](PlotSheet& s) { return &s.text_line_pen; },
    [](PlotSheet& s) { return &s.viewport_count; },
};
// Indices into kSheetInts of the columns the writer replaces with derived counts. The reader skips
// the viewport column and sizes the viewport array from it instead.
constexpr int kSheetPenColumn = 8;
constexpr int kSheetViewportColumn = 10;
static_assert(std::size(kSheetInts) == kSheetIntColumns);

// The integer columns of a sheet's viewports in ALBUM_INT; the counts of the
// content's points, segments, items and files follow them.
using ViewportInt = int32_t* (*)(PlotViewport&);
// There are 15 columns. The reader stores them into a viewport after its content is allocated; the
// four count columns that follow in the file are derived from the content.
constexpr ViewportInt kViewportInts[] = {
    [](PlotViewport& v) { return &v.id; },          [](PlotViewport& v) { return &v.aux_id; },
    [](PlotViewport& v) { return &v.kind; },        [](PlotViewport& v) { return &v.reserved_int; },
    [](PlotViewport& v) { return &v.flags; },       [](PlotViewport& v) { return &v.stored_a; },
    [](PlotViewport& v) { return &v.stored_e; },    [](PlotViewport& v) { return &v.stored_g; },
    [](PlotViewport& v) { return &v.stored_h; },    [](PlotViewport& v) { return &v.text_align; },
    [](PlotViewport& v) { return &v.text_pen; },    [](PlotViewport& v) { return &v.text_bold; },
    [](PlotViewport& v) { return &v.text_italic; }, [](PlotViewport& v) { return &v.content.kind; },
    [](PlotViewport& v) { return &v.content.key; },
};
// Equals 15, so the point, segment, item and file counts sit in columns 15 to 18 of the 19.
constexpr int kViewportCountColumn = static_cast<int>(std::size(kViewportInts));
static_assert(kViewportCountColumn + 4 == kViewportIntColumns);

// The double columns of a sheet's viewports in ALBUM_DOUBLE; null: a column
// written as 1.0 and skipped by the reader.
using ViewportDouble = double* (*)(PlotViewport&);
// Column order is file order. Changing it breaks every file already written, and doubles_needed
// counts all 35 columns, nulls included.
constexpr ViewportDouble kViewportDoubles[] = {
    [](PlotViewport& v) { return &v.reserved_a; },
    [](PlotViewport& v) { return &v.reserved_a; },  // the second copy is the one kept
    [](PlotViewport& v) { return &v.reserved_c; },
    [](PlotViewport& v) { return &v.axo_alpha; },
    [](PlotViewport& v) { return &v.axo_beta; },
    [](PlotViewport& v) { return &v.eye[0]; },
    [](PlotViewport& v) { return &v.eye[1]; },
    [](PlotViewport& v) { return &v.eye[2]; },
    [](PlotViewport& v) { return &v.target[0]; },
    [](PlotViewport& v) { return &v.target[1]; },
    [](PlotViewport& v) { return &v.target[2]; },
    [](PlotViewport& v) { return &v.perspective_param; },
    nullptr,
    nullptr,
    [](PlotViewport& v) { return &v.scale; },
    [](PlotViewport& v) { return &v.scale_y; },
    [](PlotViewport& v) { return &v.origin_x; },
    [](PlotViewport& v) { return &v.origin_y; },
    [](PlotViewport& v) { return &v.window[0]; },
    [](PlotViewport& v) { return &v.window[1]; },
    [](PlotViewport& v) { return &v.window[2]; },
    [](PlotViewport& v) { return &v.window[3]; },
    [](PlotViewport& v) { return &v.size; },
    [](PlotViewport& v) { return &v.aspect; },
    [](PlotViewport& v) { return &v.stored_b; },
    [](PlotViewport& v) { return &v.stored_c; },
    [](PlotViewport& v) { return &v.stored_d; },
    [](PlotViewport& v) { return &v.stored_f; },
    [](PlotViewport& v) { return &v.reserved_d; },
    [](PlotViewport& v) { return &v.reserved_e; },
    [](PlotViewport& v) { return &v.text_layout_width; },
    [](PlotViewport& v) { return &v.text_angle; },
    [](PlotViewport& v) { return &v.text_height; },
    [](PlotViewport& v) { return &v.text_width_ratio; },
    [](PlotViewport& v) { return &v.content.value; },
};
static_assert(std::size(kViewportDoubles) == kViewportDoubleColumns);

// The columns of the content's texts: integers in ALBUM_INT, doubles in
// ALBUM_DOUBLE.
using ItemInt = int32_t* (*)(Drawing2DItem&);
// Item integers and doubles are written column by column over every item of every viewport of one
// sheet.
constexpr ItemInt kItemInts[] = {
    [](Drawing2DItem& t) { return &t.code; },
    [](Drawing2DItem& t) { return &t.pen; },
    [](Drawing2DItem& t) { return &t.bold; },
    [](Drawing2DItem& t) { return &t.italic; },
};
using ItemDouble = double* (*)(Drawing2DItem&);
constexpr ItemDouble kItemDoubles[] = {
    [](Drawing2DItem& t) { return &t.x; },      [](Drawing2DItem& t) { return &t.y; },
    [](Drawing2DItem& t) { return &t.width; },  [](Drawing2DItem& t) { return &t.angle; },
    [](Drawing2DItem& t) { return &t.height; }, [](Drawing2DItem& t) { return &t.widthRatio; },
};

// The four segment columns of a content, in file order.
int32_t* segment_column(const Drawing2D& c, int a) {
    // a from 0 to 3 picks start, end, line type and pen; any other value yields the pen column.
    return a == 0   ? c.segmentStart
           : a == 1 ? c.segmentEnd
           : a == 2 ? c.segmentLineType
                    : c.segmentPen;
}

// =============================================================================
// Writing
// =============================================================================

// A section written whole and closed, so that its directory count is what
// was written. 0 or -1.
template <typename T>
int write_whole(FILE* f, const std::vector<T>& v, int type, int tag) {
    // `none` gives a valid pointer when the vector is empty, whose data() may be null.
    static const T none{};
    const T* data = v.empty() ? &none : v.data();
    // An empty vector still gets a section opened and closed, so its directory entry reads a count
    // of 0 and readers see it as empty rather than absent.
    if (projfile_begin_section(f, 0, type, tag) != 0) return KV_FAIL;
    if (!v.empty() &&
        projfile_write_elements(f, data, static_cast<int64_t>(v.size()), type, tag) != 0)
        return KV_FAIL;
    return projfile_end_section(f, type, tag) < 0 ? KV_FAIL : KV_OK;
}

// A record's text field as a fixed-width row in the code page, appended to
// a byte section; the field is read no further than its own size.
template <size_t N>
void put_row(std::vector<char>& out, const char (&field)[N], int width) {
    // strnlen stops at N, so a field filled to its last byte without a terminator is still read
    // within bounds.
    const std::string text(field, strnlen(field, N));
    const size_t at = out.size();
    out.resize(at + static_cast<size_t>(width));
    // The output grows by width bytes first; projfile_text_to_row fills them in place.
    projfile_text_to_row(text.c_str(), out.data() + at, width);
}

// A 2-byte length and the text in the code page, cut at a whole character
// to what the length can count.
void put_prefixed(std::vector<char>& out, const char* text, int cp) {
    const std::string_view utf8 = text ? std::string_view(text) : std::string_view();
    // The buffer holds at most 0xFFFF bytes plus one, so the count the converter returns fits the
    // 2-byte length.
    std::string field(std::min(utf8.size(), kMaxPrefixedText) + 1, '\0');
    const int n = text_to_codepage_field(utf8, cp, field.data(), static_cast<int>(field.size()));
    // Low byte first: a 300-byte text writes 0x2C 0x01 and then its 300 bytes, the order
    // Bytes::length reads without swap.
    out.push_back(static_cast<char>(n & 0xFF));
    out.push_back(static_cast<char>((n >> 8) & 0xFF));
    out.insert(out.end(), field.data(), field.data() + n);
}

void put_le32(std::vector<char>& out, int32_t v) {
    const auto u = static_cast<uint32_t>(v);
    // Little-endian: 1000 becomes E8 03 00 00, the order le32 reads back.
    for (int k = 0; k < 4; ++k) out.push_back(static_cast<char>((u >> (8 * k)) & 0xFF));
}

// The five reference words in file order: part, dimension, point, reference
// point, kind.
void put_ref(std::vector<int32_t>& out, const DimensionRef& r) {
    // Five words per reference. Paired below, this adds 10 words per dimension to each pair
    // column.
    out.insert(out.end(), {r.part, r.dimension, r.point, r.ref_point, r.kind});
}

// Sheet dimensions in file order: the viewports whose kind reads -23.
struct SheetDim {
    const PlotViewport* vp;
    Dimension dim;  // the viewport's record, or zeros
};

// Each SheetDim points into a sheet's viewport array, so the result is valid only while the
// document's arrays stay unchanged.
std::vector<SheetDim> sheet_dimensions(const Document& doc) {
    std::vector<SheetDim> out;
    for (int i = 1; i <= doc.plot_sheet_count; ++i) {
        const PlotSheet& s = doc.plot_sheets[i];
        for (int k = 1; k <= viewport_count(s); ++k) {
            if (plot_viewport_kind(doc, i, k) != kPlotKindSheetDimension) continue;
            SheetDim d{&s.viewports[k], Dimension{}};
            // A viewport without a record writes a zeroed Dimension, so every column still holds
            // one entry per dimension.
            if (s.viewports[k].dimension) d.dim = *s.viewports[k].dimension;
            out.push_back(d);
        }
    }
    return out;
}

// The column of a field over all items.
template <typename T, typename F>
void column(std::vector<T>& out, const std::vector<SheetDim>& dims, F field) {
    // Each call adds one column: the field for every dimension in order, so the file is
    // column-major over the dimensions. A field of several words stays together per dimension.
    for (const SheetDim& d : dims) field(out, d);
}

}  // namespace

// Continues the ALBUM_INT section that plot_write_album opened with the layout marker, so it must
// run right after that write; it closes the section itself. Returns 0, or minus the number of
// failed steps.
int plot_write_album_ints(Document* doc, FILE* stream) {
    const int N = doc->plot_sheet_count;
    PlotSheet* sh = doc->plot_sheets;
    std::vector<int32_t> v;
    // Column-major: all sheets' ids, then all frame modes, and so on. With 3 sheets, the viewport
    // count of sheet 2 is word 10 × 3 + 1 = 31 after the marker.
    for (int c = 0; c < kSheetIntColumns; ++c)
        for (int i = 1; i <= N; ++i)
            v.push_back(c == kSheetPenColumn        ? pens_of(sh[i])
                        : c == kSheetViewportColumn ? viewport_count(sh[i])
                                                    : *kSheetInts[c](sh[i]));
    for (int i = 1; i <= N; ++i) {
        const int M = viewport_count(sh[i]);
        // Sheets without viewports add nothing past their sheet columns; the reader skips them by
        // the same count.
        if (M == 0) continue;
        PlotViewport* vp = sh[i].viewports;
        for (ViewportInt field : kViewportInts)
            for (int k = 1; k <= M; ++k) v.push_back(*field(vp[k]));
        // Four counts per viewport, in the order points, segments, items, files, which
        // read_album_ints reads as P, Sg, T and F.
        for (int (*count)(const Drawing2D&) : {points_of, segments_of, items_of, files_of})
            for (int k = 1; k <= M; ++k) v.push_back(count(vp[k].content));
        // One segment column for all viewports, then the next: all starts, all ends, all line
        // types, all pens.
        for (int a = 0; a < 4; ++a)
            for (int k = 1; k <= M; ++k) {
                const Drawing2D& c = vp[k].content;
                for (int j = 1; j <= segments_of(c); ++j) v.push_back(segment_column(c, a)[j]);
            }
        for (ItemInt field : kItemInts)
            for (int k = 1; k <= M; ++k)
                for (int j = 1; j <= items_of(vp[k].content); ++j)
                    v.push_back(*field(vp[k].content.items[j]));
    }
    // failed counts failures downwards, so any failure makes the sum nonzero.
    int failed = 0;
    if (!v.empty() && projfile_write_elements(stream, v.data(), static_cast<int64_t>(v.size()),
                                              PROJFILE_INT32, kTagAlbumInt) != 0)
        --failed;
    if (projfile_end_section(stream, PROJFILE_INT32, kTagAlbumInt) < 0) --failed;

    // ALBUM_INT1 holds one word per sheet; the reader accepts it only with exactly that many
    // words.
    std::vector<int32_t> bitmap;
    for (int i = 1; i <= N; ++i) bitmap.push_back(sh[i].viewports_as_bitmap);
    if (write_whole(stream, bitmap, PROJFILE_INT32, kTagAlbumInt1) != 0) --failed;
    return failed;
}

// The order of runs here is the order projfile_read_album_doubles takes them and the total
// doubles_needed checks; the three must change together.
int plot_write_album_doubles(Document* doc, FILE* stream) {
    const int N = doc->plot_sheet_count;
    PlotSheet* sh = doc->plot_sheets;
    std::vector<double> v;
    for (int i = 1; i <= N; ++i) v.push_back(sh[i].width);
    for (int i = 1; i <= N; ++i) v.push_back(sh[i].height);
    for (int i = 1; i <= N; ++i)
        v.insert(v.end(),
                 {sh[i].offset_left, sh[i].offset_bottom, sh[i].offset_right, sh[i].offset_top});
    for (int i = 1; i <= N; ++i)
        v.insert(v.end(),
                 {sh[i].frame_left, sh[i].frame_bottom, sh[i].frame_right, sh[i].frame_top});
    for (int i = 1; i <= N; ++i)
        for (int p = 1; p <= pens_of(sh[i]); ++p)
            v.insert(v.end(), sh[i].pen_colours[p], sh[i].pen_colours[p] + 3);
    for (int i = 1; i <= N; ++i)
        for (int p = 1; p <= pens_of(sh[i]); ++p) v.push_back(sh[i].pen_widths[p]);
    for (int i = 1; i <= N; ++i) v.push_back(sh[i].text_line_width_ratio);
    for (int i = 1; i <= N; ++i) v.push_back(sh[i].text_line_height);
    for (int i = 1; i <= N; ++i) {
        const int M = viewport_count(sh[i]);
        if (M == 0) continue;
        PlotViewport* vp = sh[i].viewports;
        for (ViewportDouble field : kViewportDoubles)
            for (int k = 1; k <= M; ++k) v.push_back(field ? *field(vp[k]) : 1.0);
        for (int k = 1; k <= M; ++k)
            for (int j = 1; j <= points_of(vp[k].content); ++j)
                v.insert(v.end(), vp[k].content.points[j], vp[k].content.points[j] + 2);
        for (int k = 1; k <= M; ++k)
            for (int j = 1; j <= files_of(vp[k].content); ++j)
                v.insert(v.end(), vp[k].content.fileBoxes[j], vp[k].content.fileBoxes[j] + 4);
        for (ItemDouble field : kItemDoubles)
            for (int k = 1; k <= M; ++k)
                for (int j = 1; j <= items_of(vp[k].content); ++j)
                    v.push_back(*field(vp[k].content.items[j]));
    }
    return write_whole(stream, v, PROJFILE_DOUBLE, kTagAlbumDouble) == 0 ? 0 : -1;
}

// Every text is a fixed-width row except content texts and item texts, which carry a 2-byte
// length. walk_texts reads in the same order.
int plot_write_album_texts(Document* doc, FILE* stream) {
    const int N = doc->plot_sheet_count;
    const PlotSheet* sh = doc->plot_sheets;
    const int cp = codepage();
    std::vector<char> v;
    for (int i = 1; i <= N; ++i) put_row(v, sh[i].name, kNameRow);
    for (int i = 1; i <= N; ++i) put_row(v, sh[i].date_text, kDateRow);
    for (int i = 1; i <= N; ++i) put_row(v, sh[i].printer_name, kNameRow);
    for (int i = 1; i <= N; ++i) put_row(v, sh[i].paper_name, kNameRow);
    for (int i = 1; i <= N; ++i) put_row(v, sh[i].text_line_font, kNameRow);
    for (int i = 1; i <= N; ++i) put_row(v, sh[i].text_line_text, kNameRow);
    for (int i = 1; i <= N; ++i) {
        const int M = viewport_count(sh[i]);
        if (M == 0) continue;
        const PlotViewport* vp = sh[i].viewports;
        for (int k = 1; k <= M; ++k) put_row(v, vp[k].text, kViewportTextRow);
        for (int k = 1; k <= M; ++k)
            for (int l = 1; l <= kPlotLayerCount; ++l)
                v.push_back(vp[k].layers && vp[k].layers[l] == '0' ? '0' : '1');
        // One byte per viewport, 0 or 1.
        for (int k = 1; k <= M; ++k) v.push_back(vp[k].fixed_window ? 1 : 0);
        for (int k = 1; k <= M; ++k) put_row(v, vp[k].text_font, kFontRow);
        for (int k = 1; k <= M; ++k) put_prefixed(v, vp[k].content_text, cp);
        for (int k = 1; k <= M; ++k)
            for (int j = 1; j <= files_of(vp[k].content); ++j)
                put_row(v, vp[k].content.fileNames[j], kFileRow);
        for (int k = 1; k <= M; ++k)
            for (int j = 1; j <= items_of(vp[k].content); ++j)
                put_row(v, vp[k].content.items[j].font, kFontRow);
        for (int k = 1; k <= M; ++k)
            for (int j = 1; j <= items_of(vp[k].content); ++j)
                put_prefixed(v, vp[k].content.items[j].text, cp);
    }
    return write_whole(stream, v, PROJFILE_CHAR, kTagAlbumTchar) == 0 ? 0 : -1;
}

// The integer section starts with version 1 and a record count. Each code viewport adds its sheet
// index, viewport index, kind and text length in UTF-16 units with the terminator.
int plot_write_album_qrcodes(Document* doc, FILE* stream) {
    const int N = doc->plot_sheet_count;
    std::vector<int32_t> head{1, 0};
    std::vector<char> texts;
    for (int i = 1; i <= N; ++i) {
        const PlotSheet& s = doc->plot_sheets[i];
        for (int k = 1; k <= viewport_count(s); ++k) {
            const PlotViewport& vp = s.viewports[k];
            if (!is_code_kind(vp.kind)) continue;
            const char* text = vp.code_text ? vp.code_text : "";
            // Example: "AB" gives 3 units and 6 bytes of text, the last two the zero terminator.
            const int units = string_wide_length(text) + 1;
            head.insert(head.end(), {i, k, vp.kind, units});
            // head[1] is the record count, raised once per record.
            ++head[1];
            const size_t at = texts.size();
            texts.resize(at + 2 * static_cast<size_t>(units));
            text_to_utf16le_field(text, texts.data() + at, units);
        }
    }
    int failed = 0;
    if (write_whole(stream, head, PROJFILE_INT32, kTagQrcodeInt) != 0) --failed;
    if (write_whole(stream, texts, PROJFILE_CHAR, kTagQrcodeChar) != 0) --failed;
    return failed;
}

// No section is written when the album has no parts list table; the reader treats all seven
// missing as a file without them.
int plot_write_partslist_tables(Document* doc, FILE* stream) {
    std::vector<const PlotViewport*> tables;
    for (int i = 1; i <= doc->plot_sheet_count; ++i) {
        const PlotSheet& s = doc->plot_sheets[i];
        for (int k = 1; k <= viewport_count(s); ++k)
            if (s.viewports[k].kind == kPlotKindPartsList) tables.push_back(&s.viewports[k]);
    }
    if (tables.empty()) return 0;
    std::vector<int32_t> ids, aligns, pens, lengths;
    std::vector<double> heights, font_heights;
    std::vector<char16_t> names;
    for (const PlotViewport* t : tables) {
        ids.push_back(t->asl_list_id);
        heights.push_back(t->asl_max_height);
        aligns.push_back(t->asl_align);
        pens.push_back(t->asl_text_pen);
        font_heights.push_back(t->asl_font_height);
        // The length excludes the terminator, so the names section holds the names back to back
        // without separators.
        const int units = string_wide_length(t->asl_font_family);
        lengths.push_back(units);
        std::string le(2 * static_cast<size_t>(units) + 2, '\0');
        // The conversion writes the terminator into the two spare bytes; only the units before it
        // are kept.
        text_to_utf16le_field(t->asl_font_family, le.data(), units + 1);
        for (int u = 0; u < units; ++u)
            names.push_back(static_cast<char16_t>(static_cast<unsigned char>(le[2 * u]) |
                                                  static_cast<unsigned char>(le[2 * u + 1]) << 8));
    }
    if (write_whole(stream, ids, PROJFILE_INT32, kTagAslListePid) != 0 ||
        write_whole(stream, heights, PROJFILE_DOUBLE, kTagAslMaxHoehe) != 0 ||
        write_whole(stream, aligns, PROJFILE_INT32, kTagAslPosAlign) != 0 ||
        write_whole(stream, pens, PROJFILE_INT32, kTagAslTextstift) != 0 ||
        write_whole(stream, font_heights, PROJFILE_DOUBLE, kTagAslFonth) != 0 ||
        write_whole(stream, lengths, PROJFILE_INT32, kTagAslFontFlang) != 0 ||
        write_whole(stream, names, PROJFILE_WCHAR, kTagAslFontFamily) != 0)
        return -1;
    return 0;
}

int plot_write_sheet_devmode(Document* doc, FILE* stream) {
    std::vector<char> v;
    for (int i = 1; i <= doc->plot_sheet_count; ++i) {
        // Each sheet writes a 4-byte size and then that many bytes. A size of 0 or less writes the
        // size alone, and the reader takes no block for it.
        const int n = plot_sheet_devmode_size(*doc, i);
        put_le32(v, n);
        const auto* block = reinterpret_cast<const char*>(doc->plot_sheets[i].devmode);
        if (n > 0) v.insert(v.end(), block, block + n);
    }
    return write_whole(stream, v, PROJFILE_CHAR, kTagAlbumDevmode) == 0 ? 0 : -1;
}

int plot_write_sheet_dimensions(Document* doc, FILE* stream) {
    const std::vector<SheetDim> dims = sheet_dimensions(*doc);
    // With no sheet dimension none of the three sections exists, and the reader makes no records
    // from them.
    if (dims.empty()) return 0;
    std::vector<int32_t> w;
    using D = SheetDim;
    using I = std::vector<int32_t>;
    column(w, dims, [](I& o, const D& d) { o.push_back(d.vp->dim_ref_a); });
    column(w, dims, [](I& o, const D& d) { o.push_back(d.vp->dim_ref_b); });
    column(w, dims, [](I& o, const D& d) { o.push_back(d.dim.type); });
    column(w, dims, [](I& o, const D& d) { o.push_back(d.dim.plane); });
    column(w, dims, [](I& o, const D& d) { o.push_back(d.dim.decimals); });
    column(w, dims, [](I& o, const D& d) { o.push_back(d.dim.text_pen); });
    column(w, dims, [](I& o, const D& d) { o.push_back(d.dim.line_pen); });
    column(w, dims, [](I& o, const D& d) { o.push_back(d.dim.extension_pen); });
    column(w, dims, [](I& o, const D& d) { o.push_back(d.dim.terminator_pen); });
    column(w, dims, [](I& o, const D& d) { o.push_back(d.dim.extension_linetype); });
    column(w, dims, [](I& o, const D& d) { o.push_back(d.dim.terminator_kind); });
    column(w, dims, [](I& o, const D& d) { o.push_back(d.dim.layer); });
    column(w, dims, [](I& o, const D& d) {
        put_ref(o, d.dim.ref1);
        put_ref(o, d.dim.ref2);
    });
    column(w, dims, [](I& o, const D& d) {
        put_ref(o, d.dim.ref3);
        put_ref(o, d.dim.ref4);
    });
    column(w, dims, [](I& o, const D& d) {
        o.insert(o.end(), d.dim.direction_points, d.dim.direction_points + 2);
    });
    column(w, dims, [](I& o, const D& d) { o.push_back(d.dim.diameter_prefix); });
    // Placement is stored negated, as the model's dimension runs hold it.
    column(w, dims, [](I& o, const D& d) { o.push_back(-d.dim.text_position); });
    column(w, dims,
           [](I& o, const D& d) { o.insert(o.end(), d.dim.angle_edges, d.dim.angle_edges + 2); });
    column(w, dims, [](I& o, const D& d) { o.push_back(d.dim.angle_variant); });
    column(w, dims, [](I& o, const D& d) { o.push_back(d.dim.arc_end_mode); });
    column(w, dims, [](I& o, const D& d) { o.push_back(d.dim.arc_variant); });
    column(w, dims,
           [](I& o, const D& d) { o.insert(o.end(), d.dim.arc_points, d.dim.arc_points + 3); });
    column(w, dims, [](I& o, const D& d) { o.push_back(d.dim.referenced); });
    column(w, dims, [](I& o, const D& d) { o.push_back(d.dim.extension_length_kind); });
    column(w, dims, [](I& o, const D& d) { o.push_back(d.dim.in_object_units); });
    column(w, dims, [](I& o, const D& d) { o.push_back(d.dim.architectural); });
    column(w, dims, [](I& o, const D& d) { o.push_back(d.dim.section_owner_key); });

    std::vector<double> v;
    using V = std::vector<double>;
    column(v, dims, [](V& o, const D& d) { o.push_back(d.dim.text_height); });
    column(v, dims, [](V& o, const D& d) { o.push_back(d.dim.text_width_ratio); });
    column(v, dims, [](V& o, const D& d) { o.push_back(d.dim.text_offset); });
    column(v, dims, [](V& o, const D& d) { o.push_back(d.dim.terminator_size); });
    column(v, dims, [](V& o, const D& d) { o.push_back(d.dim.text_ratio); });
    column(v, dims, [](V& o, const D& d) { o.push_back(d.dim.tolerance_plus); });
    column(v, dims, [](V& o, const D& d) { o.push_back(d.dim.tolerance_minus); });
    column(v, dims, [](V& o, const D& d) { o.push_back(d.dim.line_distance); });
    column(v, dims, [](V& o, const D& d) {
        o.insert(o.end(), {d.dim.extension_length1, d.dim.extension_length2});
    });
    column(v, dims, [](V& o, const D& d) { o.push_back(d.dim.arc_radius); });
    column(v, dims, [](V& o, const D& d) { o.push_back(d.dim.arc_factor); });
    column(v, dims, [](V& o, const D& d) { o.push_back(d.dim.leader_angle); });
    // Twelve zero doubles per dimension follow the 13 values; the reader's length check asks only
    // for the 13.
    v.resize(v.size() + kDimZeroRuns * 2 * dims.size(), 0.0);

    std::vector<char> c;
    // Five row types, each written for all dimensions before the next.
    for (const D& d : dims) put_row(c, d.dim.font_name, kDimFontRow);
    for (const D& d : dims) put_row(c, d.dim.text_before, kDimTextRow);
    for (const D& d : dims) put_row(c, d.dim.text_after, kDimTextRow);
    for (const D& d : dims) put_row(c, d.dim.text_below, kDimTextRow);
    for (const D& d : dims) put_row(c, d.dim.name, kDimFormulaRow);

    // Ints, doubles, then chars; the first failure stops the rest.
    if (write_whole(stream, w, PROJFILE_INT32, kTagPlotmassInt) != 0) return -1;
    if (write_whole(stream, v, PROJFILE_DOUBLE, kTagPlotMassDouble) != 0) return -1;
    if (write_whole(stream, c, PROJFILE_CHAR, kTagPlotMassChar) != 0) return -1;
    return 0;
}

int plot_write_album(Document* doc, FILE* stream) {
    // An album without sheets writes nothing; plot_read_album then expects no album section.
    if (!doc->plot_sheets || doc->plot_sheet_count < 1) return 0;
    try {
        const int32_t version = 1;
        int sum = 0;
        // The version section is written and closed. Then the ALBUM_INT section is opened with the
        // marker and left open for plot_write_album_ints.
        if (projfile_write_section(stream, &version, 1, PROJFILE_INT32, kTagAlbumVersion) != 0 ||
            projfile_end_section(stream, PROJFILE_INT32, kTagAlbumVersion) < 0)
            --sum;
        if (projfile_write_section(stream, &kLayoutMarker, 1, PROJFILE_INT32, kTagAlbumInt) != 0)
            --sum;
        // Each step runs only while every step before it succeeded, so a failure leaves the rest
        // unwritten.
        if (sum == 0) sum += plot_write_album_ints(doc, stream);
        if (sum == 0) sum += plot_write_album_doubles(doc, stream);
        if (sum == 0) sum += plot_write_album_texts(doc, stream);
        if (sum == 0) sum += plot_write_album_qrcodes(doc, stream);
        if (sum == 0) sum += plot_write_partslist_tables(doc, stream);
        if (sum != 0) return -1;
        // A save without its sheet dimensions is no save either.
        if (plot_write_sheet_devmode(doc, stream) != 0) return -1;
        return plot_write_sheet_dimensions(doc, stream) == 0 ? 0 : -1;
    } catch (const std::bad_alloc&) {
        // Any vector growth above may throw; running out of memory then fails the save instead of
        // ending the program.
        return -1;
    }
}

// =============================================================================
// Reading
// =============================================================================

namespace {

// A section read whole: its elements in host order, taken from the front.
template <typename T>
struct Run {
    // items hold the whole section; pos counts how many have been taken from the front.
    std::vector<T> items;
    size_t pos = 0;

    size_t left() const { return items.size() - pos; }
    // Negative n never fits. With 10 items and pos 7, fits(3) is true and fits(4) false.
    bool fits(int64_t n) const { return n >= 0 && static_cast<uint64_t>(n) <= left(); }
    // The next n elements, or null when fewer are left.
    const T* take(int64_t n) {
        if (!fits(n)) return nullptr;
        const T* p = items.data() + pos;
        pos += static_cast<size_t>(n);
        return p;
    }
};

// Every element the section's block holds; false when the section is
// missing, of another type, or cannot be read.
template <typename T>
bool load(FILE* stream, int tag, int type, Run<T>* run, ProjfileReader* r) {
    // The run is emptied first, so a failed load never leaves data of an earlier section behind.
    run->items.clear();
    run->pos = 0;
    // The count comes from the reader's directory entry for this tag and type; 0 or less means
    // nothing to read.
    const int64_t n = projfile_elements_in_block(r, tag, type);
    if (n <= 0) return false;
    run->items.resize(static_cast<size_t>(n));
    return projfile_read_section(stream, run->items.data(), 0, n - 1, type, tag, r) == 0;
}

// A fault of the album: damage of the file (a part of the album left out
// would be lost unseen), named in the reader's records, and logged.
int album_fault(ProjfileReader* r, ProjfileFailure what, int tag) {
    // Records the failure with the section's offset and logs it. Returning KV_FAIL lets callers
    // write return album_fault(...).
    projfile_fail(r, KV_FAIL, what, tag, r->slots[tag].offset);
    program_log().log_error("plot sheets: %s in section %d", projfile_failure_text(what), tag);
    return KV_FAIL;
}

int32_t le32(const char* p) {
    const auto* b = reinterpret_cast<const unsigned char*>(p);
    // Bytes are combined low to high, whatever the host's byte order.
    return static_cast<int32_t>(static_cast<uint32_t>(b[0]) | static_cast<uint32_t>(b[1]) << 8 |
                                static_cast<uint32_t>(b[2]) << 16 |
                                static_cast<uint32_t>(b[3]) << 24);
}

// A heap copy of a text, or null.
char* heap_text(const std::string& s) {
    // The result is malloc'd, so readers that replace a text free the old one with std::free.
    auto* p = static_cast<char*>(std::malloc(s.size() + 1));
    if (p) std::memcpy(p, s.c_str(), s.size() + 1);
    return p;
}

// Pen slots a sheet's arrays get: room for K pens and never less than the
// records other code copies whole.
size_t colour_slots(int K) {
    // Pens are indexed from 1, so K + 2 slots leave room for index 0 through K + 1. The floor
    // keeps the arrays at least as long as the fixed slot counts.
    return static_cast<size_t>(std::max(K + 2, kPlotPenColourSlots));
}
size_t width_slots(int K) {
    return static_cast<size_t>(std::max(K + 2, kPlotPenWidthSlots));
}

// A viewport as the reader makes it: zeroed, its content empty, every layer
// visible.
bool fresh_viewport(PlotViewport* vp) {
    *vp = PlotViewport{};
    // The viewport is zeroed, its drawing set up empty and its layer string built. The result is
    // false when the layer string cannot be made.
    hatch_pattern_init(&vp->content);
    return plot_viewport_reset_layers(vp);
}

// ---- ALBUM_DOUBLE ---------------------------------------------------------------------

int64_t doubles_needed(int S, const PlotSheet* sh) {
    // Per sheet: width and height (2), offsets and frame (8), text line ratio and height (2), plus
    // 4 per pen (3 colour components and a width). Per viewport: 35 columns, 2 per point, 4 per
    // file box and 6 per item. Example: 1 sheet, 2 pens, one viewport with 3 points and 1 item: 12
    // + 8 + 35 + 6 + 6 = 67.
    int64_t need = 2 * int64_t{S} + 8 * int64_t{S} + 2 * int64_t{S};
    for (int i = 1; i <= S; ++i) {
        // A negative pen count would lower the total, so it makes the whole section unreadable.
        if (sh[i].pen_count < 0) return -1;
        need += 4 * int64_t{sh[i].pen_count};
        // Uses the counts read_album_ints set, so it must run after that reader.
        for (int k = 1; k <= sh[i].viewport_count; ++k) {
            const Drawing2D& c = sh[i].viewports[k].content;
            need += kViewportDoubleColumns + 2 * int64_t{c.pointCount} + 4 * int64_t{c.fileCount} +
                    6 * int64_t{c.itemCount};
        }
    }
    return need;
}

// ---- ALBUM_TCHAR ----------------------------------------------------------------------

struct Bytes {
    Run<char> run;
    // Taken from the reader's byte-order flag, for the 2-byte lengths only.
    int swap;
    // A 2-byte length in the file's byte order.
    bool length(size_t* n) {
        const char* p = run.take(2);
        if (!p) return false;
        const auto a = static_cast<unsigned char>(p[0]), b = static_cast<unsigned char>(p[1]);
        *n = swap ? (size_t{a} << 8 | b) : (size_t{b} << 8 | a);
        return true;
    }
};

// Walks the texts; with apply, stores them. False when the section is too
// short for the counts (checked by a first walk without apply).
bool walk_texts(Bytes& in, int S, PlotSheet* sh, bool apply, int cp) {
    // Takes width × count bytes, or yields null when fewer are left; a negative count also yields
    // null.
    auto rows = [&](int width, int64_t count) { return in.run.take(width * count); };
    const char* p = nullptr;
    const int64_t n = S;
    // Six row columns for the sheets, column-major: names, dates (128 bytes), printer names, paper
    // names, text line fonts and text line texts, the others 256 bytes each.
    for (int col = 0; col < 6; ++col) {
        const int width = col == 1 ? kDateRow : kNameRow;
        if (!(p = rows(width, n))) return false;
        if (!apply) continue;
        for (int i = 1; i <= S; ++i) {
            PlotSheet& s = sh[i];
            char* field = col == 0   ? s.name
                          : col == 1 ? s.date_text
                          : col == 2 ? s.printer_name
                          : col == 3 ? s.paper_name
                          : col == 4 ? s.text_line_font
                                     : s.text_line_text;
            projfile_text_from_row(p + static_cast<size_t>(width) * (i - 1), width, field, width);
        }
    }
    // A read text replaces the old one, which is freed. keep_on_empty leaves the current text for
    // a zero length; every call below passes true.
    auto prefixed = [&](char** target, bool keep_on_empty) {
        size_t L = 0;
        if (!in.length(&L)) return false;
        const char* t = in.run.take(static_cast<int64_t>(L));
        if (!t) return false;
        if (!apply || (L == 0 && keep_on_empty)) return true;
        char* text = heap_text(text_from_codepage_field(t, static_cast<int>(L), cp));
        if (!text) return true;  // out of memory: the text stays as it was
        std::free(*target);
        *target = text;
        return true;
    };
    for (int i = 1; i <= S; ++i) {
        const int M = sh[i].viewport_count;
        if (M == 0) continue;
        PlotViewport* vp = sh[i].viewports;
        if (!(p = rows(kViewportTextRow, M))) return false;
        for (int k = 1; apply && k <= M; ++k)
            projfile_text_from_row(p + size_t{kViewportTextRow} * (k - 1), kViewportTextRow,
                                   vp[k].text, kViewportTextRow);
        if (!(p = rows(kPlotLayerCount, M))) return false;
        for (int k = 1; apply && k <= M; ++k) {
            // A viewport whose layer string cannot be made keeps its layers as they are; its bytes
            // were still taken above.
            if (!vp[k].layers && !plot_viewport_reset_layers(&vp[k])) continue;
            // Index 0 is always set visible.
            vp[k].layers[0] = '1';
            for (int l = 1; l <= kPlotLayerCount; ++l) {
                const char c = p[size_t{kPlotLayerCount} * (k - 1) + (l - 1)];
                // A zero byte becomes '0'; other bytes are stored unchanged, and files written
                // here hold only '0' or '1'.
                vp[k].layers[l] = c == 0 ? '0' : c;
            }
        }
        if (!(p = rows(1, M))) return false;
        for (int k = 1; apply && k <= M; ++k) vp[k].fixed_window = p[k - 1] ? 1 : 0;
        if (!(p = rows(kFontRow, M))) return false;
        for (int k = 1; apply && k <= M; ++k)
            projfile_text_from_row(p + size_t{kFontRow} * (k - 1), kFontRow, vp[k].text_font,
                                   kFontRow);
        for (int k = 1; k <= M; ++k)
            if (!prefixed(&vp[k].content_text, true)) return false;
        for (int k = 1; k <= M; ++k) {
            Drawing2D& c = vp[k].content;
            if (!(p = rows(kFileRow, c.fileCount))) return false;
            // File names are stored only where the content has a name array; the rows are taken
            // either way, so the walk keeps step.
            for (int j = 1; apply && c.fileNames && j <= c.fileCount; ++j)
                projfile_text_from_row(p + size_t{kFileRow} * (j - 1), kFileRow, c.fileNames[j],
                                       kFileRow);
        }
        for (int k = 1; k <= M; ++k) {
            Drawing2D& c = vp[k].content;
            if (!(p = rows(kFontRow, c.itemCount))) return false;
            for (int j = 1; apply && j <= c.itemCount; ++j)
                projfile_text_from_row(p + size_t{kFontRow} * (j - 1), kFontRow, c.items[j].font,
                                       kFontRow);
        }
        for (int k = 1; k <= M; ++k) {
            Drawing2D& c = vp[k].content;
            for (int j = 1; j <= c.itemCount; ++j)
                if (!prefixed(&c.items[j].text, true)) return false;
        }
    }
    return true;
}

}  // namespace

namespace {

// ALBUM_INT after its marker, then ALBUM_INT1. -1 when a count does not fit
// the sections that hold its items.
int read_album_ints(FILE* stream, int S, PlotSheet* sh, ProjfileReader* r) {
    Run<int32_t> in;
    // The first word is the marker projfile_read_album_ints already checked; take(1) skips it.
    if (!load(stream, kTagAlbumInt, PROJFILE_INT32, &in, r) || !in.take(1))
        return album_fault(r, ProjfileFailure::short_read, kTagAlbumInt);
    // Totals of the two later sections. Below they bound point, file-box and file-name counts
    // before any array is allocated from them.
    const int64_t doubles = projfile_elements_in_block(r, kTagAlbumDouble, PROJFILE_DOUBLE);
    const int64_t chars = projfile_elements_in_block(r, kTagAlbumTchar, PROJFILE_CHAR);
    auto bad = [&](int tag) { return album_fault(r, ProjfileFailure::bad_count, tag); };

    const int32_t* cols = in.take(int64_t{kSheetIntColumns} * S);
    if (!cols) return bad(kTagAlbumInt);
    // Column-major like the writer: with S = 3, column 10 of sheet 2 is cols[31].
    auto sheet_col = [&](int c, int i) { return cols[int64_t{c} * S + (i - 1)]; };
    for (int i = 1; i <= S; ++i) {
        PlotSheet& s = sh[i];
        for (int c = 0; c < kSheetIntColumns; ++c)
            if (c != kSheetViewportColumn) *kSheetInts[c](s) = sheet_col(c, i);
        const int M = sheet_col(kSheetViewportColumn, i);
        // Each viewport holds 19 integers at least.
        if (M < 0 || !in.fits(int64_t{M} * kViewportIntColumns)) return bad(kTagAlbumInt);
        auto* vps = static_cast<PlotViewport*>(
            std::calloc(static_cast<size_t>(M) + 1, sizeof(PlotViewport)));
        if (!vps) return album_fault(r, ProjfileFailure::no_memory, kTagAlbumInt);
        s.viewports = vps;
        s.viewport_count = 0;
        // Slot 0 is set up too. viewport_count follows each success, so after a failure it covers
        // only viewports already made, for the code that frees the table.
        for (int k = 0; k <= M; ++k) {
            if (!fresh_viewport(&vps[k]))
                return album_fault(r, ProjfileFailure::no_memory, kTagAlbumInt);
            s.viewport_count = k;
        }
        // Slot 0 gets scale 1.0 in both axes.
        vps[0].scale = vps[0].scale_y = 1.0;
    }
    for (int i = 1; i <= S; ++i) {
        const int M = sh[i].viewport_count;
        if (M == 0) continue;
        PlotViewport* vp = sh[i].viewports;
        const int32_t* c = in.take(int64_t{kViewportIntColumns} * M);
        if (!c) return bad(kTagAlbumInt);
        auto at = [&](int col, int k) { return c[int64_t{col} * M + (k - 1)]; };
        int64_t segments = 0, texts = 0;
        for (int k = 1; k <= M; ++k) {
            PlotViewport& v = vp[k];
            // The counts in columns 15 to 18: points, segments, items (texts) and files.
            const int P = at(kViewportCountColumn, k), Sg = at(kViewportCountColumn + 1, k);
            const int T = at(kViewportCountColumn + 2, k), F = at(kViewportCountColumn + 3, k);
            if (P < 0 || Sg < 0 || T < 0 || F < 0) return bad(kTagAlbumInt);
            // Points and file boxes are read from ALBUM_DOUBLE, file names
            // from ALBUM_TCHAR: neither may promise more than they hold.
            if (2 * int64_t{P} > doubles || 4 * int64_t{F} > doubles) return bad(kTagAlbumDouble);
            if (int64_t{kFileRow} * F > chars) return bad(kTagAlbumTchar);
            segments += Sg;
            texts += T;
            // The sum is over this sheet's viewports: each segment and each text has 4 words still
            // to come. Example: viewports with 3 and 1 segments and 2 and 0 texts need 4 × 4 + 4 ×
            // 2 = 24 words left. This check is why the takes below need no null test.
            if (!in.fits(4 * segments + 4 * texts)) return bad(kTagAlbumInt);
            Drawing2D& d = v.content;
            // The drawing is allocated only when it has points, segments or files; items are added
            // one at a time below.
            if ((P > 0 || Sg > 0 || F > 0) && hatch_pattern_alloc(P, Sg, F, 0, &d) != 0)
                return album_fault(r, ProjfileFailure::no_memory, kTagAlbumInt);
            for (int col = 0; col < kViewportCountColumn; ++col)
                *kViewportInts[col](v) = at(col, k);
            d.pointCount = P;
            d.segmentCount = Sg;
            d.fileCount = F;
        }
        for (int a = 0; a < 4; ++a)
            for (int k = 1; k <= M; ++k) {
                Drawing2D& d = vp[k].content;
                // One segment column for all viewports, in the writer's order.
                const int32_t* s = in.take(d.segmentCount);
                for (int j = 1; j <= d.segmentCount; ++j) segment_column(d, a)[j] = s[j - 1];
            }
        for (int k = 1; k <= M; ++k) {
            // Column 17 is the item count T. One empty item is added per counted text, so the item
            // columns that follow find a record for each word.
            const int T = at(17, k);
            for (int j = 0; j < T; ++j)
                if (hatch_pattern_add_item(&vp[k].content, 0, 0, 0, "", 0, 0, 0, 0, 0, "", 0, 0) <
                    0)
                    return album_fault(r, ProjfileFailure::no_memory, kTagAlbumInt);
        }
        for (ItemInt field : kItemInts)
            for (int k = 1; k <= M; ++k) {
                Drawing2D& d = vp[k].content;
                const int32_t* t = in.take(d.itemCount);
                for (int j = 1; j <= d.itemCount; ++j) *field(d.items[j]) = t[j - 1];
            }
    }
    // The counts account for every word of the section: words left over
    // belong to records a lowered count left out.
    if (in.left() != 0) return bad(kTagAlbumInt);
    // The bitmap switches, when the file has them: one a sheet.
    Run<int32_t> bitmap;
    if (load(stream, kTagAlbumInt1, PROJFILE_INT32, &bitmap, r)) {
        // ALBUM_INT1 is optional, but when present it must hold exactly one word per sheet.
        if (bitmap.items.size() != static_cast<size_t>(S)) return bad(kTagAlbumInt1);
        for (int i = 1; i <= S; ++i) sh[i].viewports_as_bitmap = bitmap.items[i - 1];
    }
    return KV_OK;
}

}  // namespace

int projfile_read_album_doubles(FILE* stream, int S, PlotSheet* sh, ProjfileReader* reader) {
    ProjfileReader* r = reader ? reader : projfile_shared_state();
    Run<double> in;
    // A missing section returns KV_FAIL without a recorded fault; the caller ignores the result
    // and the sheets keep their fresh values.
    if (!load(stream, kTagAlbumDouble, PROJFILE_DOUBLE, &in, r)) return KV_FAIL;
    // The counts of ALBUM_INT account for every value of the section.
    const int64_t need = doubles_needed(S, sh);
    // The count must match exactly, so every take below succeeds and needs no null test.
    if (need < 0 || static_cast<uint64_t>(need) != in.items.size())
        return album_fault(r, ProjfileFailure::bad_count, kTagAlbumDouble);
    const double* w = in.take(S);
    const double* h = in.take(S);
    const double* off = in.take(4 * int64_t{S});
    const double* frame = in.take(4 * int64_t{S});
    for (int i = 1; i <= S; ++i) {
        PlotSheet& s = sh[i];
        s.width = w[i - 1];
        s.height = h[i - 1];
        const double* o = off + 4 * (i - 1);
        s.offset_left = o[0];
        s.offset_bottom = o[1];
        s.offset_right = o[2];
        s.offset_top = o[3];
        const double* f = frame + 4 * (i - 1);
        s.frame_left = f[0];
        s.frame_bottom = f[1];
        s.frame_right = f[2];
        s.frame_top = f[3];
    }
    for (int i = 1; i <= S; ++i) {
        PlotSheet& s = sh[i];
        const double* c = in.take(3 * int64_t{s.pen_count});
        // The old array is freed and replaced by a zeroed one of colour_slots entries, so slots
        // past the file's pens read 0.
        std::free(s.pen_colours);
        s.pen_colours =
            static_cast<double(*)[3]>(std::calloc(colour_slots(s.pen_count), 3 * sizeof(double)));
        if (!s.pen_colours) return album_fault(r, ProjfileFailure::no_memory, kTagAlbumDouble);
        for (int p = 1; p <= s.pen_count; ++p)
            std::memcpy(s.pen_colours[p], c + 3 * (p - 1), 3 * sizeof(double));
    }
    for (int i = 1; i <= S; ++i) {
        PlotSheet& s = sh[i];
        const double* c = in.take(s.pen_count);
        std::free(s.pen_widths);
        s.pen_widths = static_cast<double*>(std::calloc(width_slots(s.pen_count), sizeof(double)));
        if (!s.pen_widths) return album_fault(r, ProjfileFailure::no_memory, kTagAlbumDouble);
        for (int p = 1; p <= s.pen_count; ++p) s.pen_widths[p] = c[p - 1];
    }
    const double* ratio = in.take(S);
    const double* height = in.take(S);
    for (int i = 1; i <= S; ++i) {
        sh[i].text_line_width_ratio = ratio[i - 1];
        sh[i].text_line_height = height[i - 1];
    }
    for (int i = 1; i <= S; ++i) {
        const int M = sh[i].viewport_count;
        if (M == 0) continue;
        PlotViewport* vp = sh[i].viewports;
        const double* c = in.take(int64_t{kViewportDoubleColumns} * M);
        // Null columns are skipped, their values consumed with the block.
        for (int col = 0; col < kViewportDoubleColumns; ++col)
            if (ViewportDouble field = kViewportDoubles[col])
                for (int k = 1; k <= M; ++k) *field(vp[k]) = c[int64_t{col} * M + (k - 1)];
        for (int k = 1; k <= M; ++k) {
            Drawing2D& d = vp[k].content;
            const double* pts = in.take(2 * int64_t{d.pointCount});
            for (int j = 1; j <= d.pointCount; ++j) {
                // Points and file boxes go into the arrays read_album_ints allocated for the same
                // counts.
                d.points[j][0] = pts[2 * (j - 1)];
                d.points[j][1] = pts[2 * (j - 1) + 1];
            }
        }
        for (int k = 1; k <= M; ++k) {
            Drawing2D& d = vp[k].content;
            const double* box = in.take(4 * int64_t{d.fileCount});
            for (int j = 1; j <= d.fileCount; ++j)
                std::memcpy(d.fileBoxes[j], box + 4 * (j - 1), 4 * sizeof(double));
        }
        for (ItemDouble field : kItemDoubles)
            for (int k = 1; k <= M; ++k) {
                Drawing2D& d = vp[k].content;
                const double* t = in.take(d.itemCount);
                for (int j = 1; j <= d.itemCount; ++j) *field(d.items[j]) = t[j - 1];
            }
    }
    return KV_OK;
}

int projfile_read_album_texts(FILE* stream, int S, PlotSheet* sh, ProjfileReader* reader) {
    ProjfileReader* r = reader ? reader : projfile_shared_state();
    // The byte-order flag comes from the reader, for the 2-byte text lengths.
    Bytes in{{}, r->swap};
    if (!load(stream, kTagAlbumTchar, PROJFILE_CHAR, &in.run, r)) return KV_FAIL;
    const int cp = codepage();
    // The first walk only checks: the section must hold exactly what the counts need. A shortfall
    // or leftover bytes leave every text unchanged.
    if (!walk_texts(in, S, sh, false, cp) || in.run.left() != 0)
        return album_fault(r, ProjfileFailure::bad_count, kTagAlbumTchar);
    // Rewinds for the second walk, which stores. Its result is not checked because the first walk
    // checked the same counts.
    in.run.pos = 0;
    walk_texts(in, S, sh, true, cp);
    return KV_OK;
}

int projfile_read_album_qrcodes(FILE* stream, int S, PlotSheet* sh, ProjfileReader* reader) {
    ProjfileReader* r = reader ? reader : projfile_shared_state();
    // The code viewports as ALBUM_INT gives their kinds: each has one
    // record, in sheet and viewport order.
    int64_t codes = 0;
    // Code viewports are counted by the kinds ALBUM_INT gave them.
    for (int i = 1; i <= S; ++i)
        for (int k = 1; k <= sh[i].viewport_count; ++k)
            codes += is_code_kind(sh[i].viewports[k].kind);
    // A file of a generation without code texts: its code viewports keep
    // none, and it holds no text either.
    if (r->slots[kTagQrcodeInt].offset <= 0) {
        if (projfile_any_data(r, {kTagQrcodeChar}))
            return album_fault(r, ProjfileFailure::missing_section, kTagQrcodeInt);
        return KV_OK;
    }
    Run<int32_t> in;
    if (!load(stream, kTagQrcodeInt, PROJFILE_INT32, &in, r) || in.left() < 2)
        return album_fault(r, ProjfileFailure::bad_count, kTagQrcodeInt);
    const int32_t* head = in.take(2);
    // Another section version leaves the code viewports without texts, as
    // long as it holds none: records or texts it holds would be lost unseen.
    if (head[0] != 1) {
        if (head[1] != 0 || in.left() != 0 || projfile_any_data(r, {kTagQrcodeChar}))
            return album_fault(r, ProjfileFailure::bad_value, kTagQrcodeInt);
        return KV_OK;
    }
    const int32_t R = head[1];
    // The records must match the code viewports one for one and fill the section exactly: 4 words
    // each after the head.
    if (R < 0 || R != codes || in.left() != 4 * static_cast<uint64_t>(R))
        return album_fault(r, ProjfileFailure::bad_count, kTagQrcodeInt);
    const int32_t* rec = in.take(4 * int64_t{R});
    Run<char> chars;
    if (R > 0 && !load(stream, kTagQrcodeChar, PROJFILE_CHAR, &chars, r))
        return album_fault(r, ProjfileFailure::missing_section, kTagQrcodeChar);
    int64_t bytes = 0;
    std::vector<std::pair<int32_t, int32_t>> named;
    for (int32_t q = 0; q < R; ++q) {
        const int32_t row = rec[4 * q], col = rec[4 * q + 1], kind = rec[4 * q + 2];
        const int32_t L = rec[4 * q + 3];
        // Every length counts at least its terminator.
        if (L < 1) return album_fault(r, ProjfileFailure::bad_count, kTagQrcodeInt);
        // Each record names a code viewport of the album, one a record.
        if (!is_code_kind(kind) || row < 1 || row > S || col < 1 || col > sh[row].viewport_count ||
            !is_code_kind(sh[row].viewports[col].kind))
            return album_fault(r, ProjfileFailure::bad_reference, kTagQrcodeInt);
        named.emplace_back(row, col);
        bytes += 2 * int64_t{L};
    }
    // Sorting and then looking for equal neighbours finds two records naming the same viewport.
    std::sort(named.begin(), named.end());
    if (std::adjacent_find(named.begin(), named.end()) != named.end())
        return album_fault(r, ProjfileFailure::bad_reference, kTagQrcodeInt);
    // With no records the text section must hold nothing; otherwise it must hold exactly 2 bytes
    // per counted unit.
    if (R == 0 ? projfile_any_data(r, {kTagQrcodeChar})
               : chars.left() != static_cast<uint64_t>(bytes))
        return album_fault(r, ProjfileFailure::bad_count, kTagQrcodeChar);
    // Texts are stored only after every record passed, so a fault leaves all code texts unchanged.
    for (int32_t q = 0; q < R; ++q) {
        const int32_t row = rec[4 * q], col = rec[4 * q + 1], kind = rec[4 * q + 2];
        const int32_t L = rec[4 * q + 3];
        const char* text = chars.take(2 * int64_t{L});
        PlotViewport& vp = sh[row].viewports[col];
        char* own = heap_text(text_from_utf16le_field(text, L));
        if (!own) return album_fault(r, ProjfileFailure::no_memory, kTagQrcodeChar);
        std::free(vp.code_text);
        vp.code_text = own;
        // The record's kind, already checked to be a code kind, replaces the viewport's.
        vp.kind = kind;
    }
    return KV_OK;
}

int plot_read_partslist_tables(Document* doc, FILE* stream, ProjfileReader* reader) {
    ProjfileReader* r = reader ? reader : projfile_shared_state();
    std::vector<PlotViewport*> tables;
    for (int i = 1; i <= doc->plot_sheet_count; ++i) {
        PlotSheet& s = doc->plot_sheets[i];
        for (int k = 1; k <= s.viewport_count; ++k)
            if (s.viewports[k].kind == kPlotKindPartsList) tables.push_back(&s.viewports[k]);
    }
    // Tables are found by kind in sheet and viewport order, the order the writer lists them.
    const auto A = static_cast<int64_t>(tables.size());
    // The seven sections come together: none of them is a file of a
    // generation without them (the tables keep their defaults); some of
    // them, or settings for tables the album does not have, are damage.
    constexpr int kColumns[] = {kTagAslListePid,  kTagAslMaxHoehe, kTagAslPosAlign,
                                kTagAslTextstift, kTagAslFonth,    kTagAslFontFlang};
    bool any = false;
    // These six sections decide presence. The names section cannot, since it is empty when every
    // name is.
    for (int tag : kColumns) any = any || r->slots[tag].offset > 0;
    if (!any) {
        if (projfile_any_data(r, {kTagAslFontFamily}))
            return album_fault(r, ProjfileFailure::missing_section, kTagAslListePid);
        return KV_OK;
    }
    // Each column holds one value a table, no more and no less.
    for (int tag : kColumns) {
        const int type =
            tag == kTagAslMaxHoehe || tag == kTagAslFonth ? PROJFILE_DOUBLE : PROJFILE_INT32;
        if (r->slots[tag].offset <= 0) return album_fault(r, ProjfileFailure::missing_section, tag);
        // Each column must hold exactly A elements by the directory before any is read.
        if (projfile_elements_in_block(r, tag, type) != A)
            return album_fault(r, ProjfileFailure::bad_count, tag);
    }
    if (A == 0) {
        if (projfile_any_data(r, {kTagAslFontFamily}))
            return album_fault(r, ProjfileFailure::bad_count, kTagAslFontFamily);
        return KV_OK;
    }
    Run<int32_t> ints;
    Run<double> reals;
    // Each lambda reloads the shared run and copies one value per table into the member the
    // pointer names.
    auto int_col = [&](int tag, int32_t PlotViewport::*field) {
        if (!load(stream, tag, PROJFILE_INT32, &ints, r) || !ints.fits(A)) return false;
        for (size_t t = 0; t < tables.size(); ++t) tables[t]->*field = ints.items[t];
        return true;
    };
    auto real_col = [&](int tag, double PlotViewport::*field) {
        if (!load(stream, tag, PROJFILE_DOUBLE, &reals, r) || !reals.fits(A)) return false;
        for (size_t t = 0; t < tables.size(); ++t) tables[t]->*field = reals.items[t];
        return true;
    };
    // Values are stored as each column is read, so a failure here leaves the earlier columns
    // already applied.
    if (!int_col(kTagAslListePid, &PlotViewport::asl_list_id) ||
        !real_col(kTagAslMaxHoehe, &PlotViewport::asl_max_height) ||
        !int_col(kTagAslPosAlign, &PlotViewport::asl_align) ||
        !int_col(kTagAslTextstift, &PlotViewport::asl_text_pen) ||
        !real_col(kTagAslFonth, &PlotViewport::asl_font_height))
        return album_fault(r, ProjfileFailure::bad_count, kTagAslListePid);
    Run<int32_t> lengths;
    if (!load(stream, kTagAslFontFlang, PROJFILE_INT32, &lengths, r) || !lengths.fits(A))
        return album_fault(r, ProjfileFailure::bad_count, kTagAslFontFlang);
    int64_t units = 0;
    // Negative lengths are refused. The sum is the number of UTF-16 units the names section must
    // hold.
    for (int64_t t = 0; t < A; ++t) {
        if (lengths.items[static_cast<size_t>(t)] < 0)
            return album_fault(r, ProjfileFailure::bad_count, kTagAslFontFlang);
        units += lengths.items[static_cast<size_t>(t)];
    }
    // The names fill their section: lengths lowered below it would leave
    // names out, raised past it take them from nowhere.
    if (units == 0) {
        if (projfile_any_data(r, {kTagAslFontFamily}))
            return album_fault(r, ProjfileFailure::bad_count, kTagAslFontFamily);
        return KV_OK;
    }
    Run<char16_t> names;
    if (!load(stream, kTagAslFontFamily, PROJFILE_WCHAR, &names, r) ||
        names.left() != static_cast<uint64_t>(units))
        return album_fault(r, ProjfileFailure::bad_count, kTagAslFontFamily);
    for (size_t t = 0; t < tables.size(); ++t) {
        const int32_t L = lengths.items[t];
        const char16_t* u = names.take(L);
        // The name is taken before the zero test, so the run keeps step. A zero length leaves the
        // table's family as it was.
        if (L == 0) continue;
        std::string le(2 * static_cast<size_t>(L), '\0');
        // Rebuilds the little-endian bytes text_from_utf16le_field expects from the code units.
        for (int32_t j = 0; j < L; ++j) {
            le[2 * j] = static_cast<char>(u[j] & 0xFF);
            le[2 * j + 1] = static_cast<char>(u[j] >> 8);
        }
        const std::string family = text_from_utf16le_field(le.data(), L);
        // The field is cleared first, and the name is cut to one byte less than the field, so the
        // last byte stays the terminator.
        const std::string_view cut = text_cut_utf8(family, sizeof tables[t]->asl_font_family - 1);
        std::memset(tables[t]->asl_font_family, 0, sizeof tables[t]->asl_font_family);
        std::memcpy(tables[t]->asl_font_family, cut.data(), cut.size());
    }
    return KV_OK;
}

int plot_read_sheet_devmode(FILE* stream, int S, PlotSheet* sh, ProjfileReader* reader) {
    ProjfileReader* r = reader ? reader : projfile_shared_state();
    Run<char> in;
    // A missing section leaves every sheet's block as it was and still answers KV_OK.
    if (!load(stream, kTagAlbumDevmode, PROJFILE_CHAR, &in, r)) return KV_OK;
    for (int i = 1; i <= S; ++i) {
        const char* head = in.take(4);
        if (!head) return album_fault(r, ProjfileFailure::bad_count, kTagAlbumDevmode);
        const int32_t L = le32(head);
        // A size below 1 has no block; that sheet keeps its own.
        if (L < 1) continue;
        const char* block = in.take(L);
        if (!block) return album_fault(r, ProjfileFailure::bad_count, kTagAlbumDevmode);
        // Only a block that holds what its own size words claim is kept.
        const auto* b = reinterpret_cast<const unsigned char*>(block);
        // Blocks outside the bounds are skipped after being taken, so later sheets still find
        // their size words.
        if (L > kMaxDevmode || L < kPlotDevmodeMinBytes) continue;
        // Two little-endian 16-bit words at bytes 36 to 39 are summed: words 220 and 100 give 320,
        // which must not exceed L.
        const int size = (b[36] | b[37] << 8) + (b[38] | b[39] << 8);
        if (size < kPlotDevmodeMinBytes || size > L) continue;
        auto* own = static_cast<unsigned char*>(std::malloc(static_cast<size_t>(L)));
        // When memory runs out, the sheet keeps its old block.
        if (!own) continue;
        std::memcpy(own, block, static_cast<size_t>(L));
        std::free(sh[i].devmode);
        sh[i].devmode = own;
    }
    return KV_OK;
}

int projfile_read_sheet_dimensions(FILE* stream, int S, PlotSheet* sh, ProjfileReader* reader) {
    ProjfileReader* r = reader ? reader : projfile_shared_state();
    std::vector<PlotViewport*> dims;
    for (int i = 1; i <= S; ++i)
        for (int k = 1; k <= sh[i].viewport_count; ++k) {
            PlotViewport* vp = &sh[i].viewports[k];
            if (!is_dimension_kind(vp->kind)) continue;
            // Every dimension viewport gets its record before any section is read, even when the
            // sections then turn out to be missing.
            if (plot_viewport_alloc_dimension(vp) != 0)
                return album_fault(r, ProjfileFailure::no_memory, kTagPlotmassInt);
            dims.push_back(vp);
        }
    if (dims.empty()) return KV_OK;
    const auto D = static_cast<int64_t>(dims.size());
    const size_t n = dims.size();

    Run<int32_t> ints;
    // Each section must hold at least its words per dimension. A short or missing one returns
    // KV_FAIL before the later ones are read, while records keep the values already stored.
    if (!load(stream, kTagPlotmassInt, PROJFILE_INT32, &ints, r) || !ints.fits(kDimInts * D))
        return KV_FAIL;
    // Two columns of measured viewports, the 44 of the record as the model's
    // dimensions store them, then three of the sheet's own.
    const int32_t* w = ints.items.data();
    std::vector<Dimension*> records(n);
    for (size_t k = 0; k < n; ++k) records[k] = dims[k]->dimension;
    // The model's words start after the two viewport columns: with n = 2, at word 4.
    projfile_decode_dimension_ints(w + 2 * n, n, records.data());
    // tail starts after 2 + kProjfileDimensionInts columns of n words each.
    const int32_t* tail = w + (2 + kProjfileDimensionInts) * n;
    for (size_t k = 0; k < n; ++k) {
        PlotViewport& vp = *dims[k];
        Dimension& d = *vp.dimension;
        vp.dim_ref_a = w[k];
        vp.dim_ref_b = w[n + k];
        // Placement is stored negated.
        d.text_position = -d.text_position;
        d.in_object_units = tail[k];
        d.architectural = tail[n + k];
        d.section_owner_key = tail[2 * n + k];
    }

    Run<double> reals;
    if (!load(stream, kTagPlotMassDouble, PROJFILE_DOUBLE, &reals, r) ||
        !reals.fits(kDimDoubles * D))
        return KV_FAIL;
    const double* v = reals.items.data();
    for (size_t k = 0; k < n; ++k) {
        Dimension& d = *dims[k]->dimension;
        d.text_height = v[k];
        d.text_width_ratio = v[n + k];
        d.text_offset = v[2 * n + k];
        d.terminator_size = v[3 * n + k];
        d.text_ratio = v[4 * n + k];
        d.tolerance_plus = v[5 * n + k];
        d.tolerance_minus = v[6 * n + k];
        d.line_distance = v[7 * n + k];
        // The extension lengths form a two-word column: dimension k has its pair at 8n + 2k and 8n
        // + 2k + 1, so the later columns start at 10n.
        d.extension_length1 = v[8 * n + 2 * k];
        d.extension_length2 = v[8 * n + 2 * k + 1];
        d.arc_radius = v[10 * n + k];
        d.arc_factor = v[11 * n + k];
        d.leader_angle = v[12 * n + k];
    }

    Run<char> chars;
    if (!load(stream, kTagPlotMassChar, PROJFILE_CHAR, &chars, r) || !chars.fits(kDimChars * D))
        return KV_FAIL;
    const char* font = chars.items.data();
    // Each row type is a block of n rows: fonts of 100 bytes, then three blocks of 128, then names
    // of 60.
    const char* before = font + kDimFontRow * n;
    const char* after = before + kDimTextRow * n;
    const char* below = after + kDimTextRow * n;
    const char* formula = below + kDimTextRow * n;
    for (size_t k = 0; k < n; ++k) {
        Dimension& d = *dims[k]->dimension;
        // Each row is decoded into its field no further than the field's own size.
        projfile_text_from_row(font + kDimFontRow * k, kDimFontRow, d.font_name,
                               sizeof d.font_name);
        projfile_text_from_row(before + kDimTextRow * k, kDimTextRow, d.text_before,
                               sizeof d.text_before);
        projfile_text_from_row(after + kDimTextRow * k, kDimTextRow, d.text_after,
                               sizeof d.text_after);
        projfile_text_from_row(below + kDimTextRow * k, kDimTextRow, d.text_below,
                               sizeof d.text_below);
        projfile_text_from_row(formula + kDimFormulaRow * k, kDimFormulaRow, d.name, sizeof d.name);
    }
    return KV_OK;
}

int projfile_read_album_ints(FILE* stream, Document* doc, ProjfileReader* reader) {
    ProjfileReader* r = reader ? reader : projfile_shared_state();
    int32_t marker = 0;
    // Only the first word is read here; read_album_ints loads the whole section again.
    if (!projfile_elements_fit(r, kTagAlbumInt, PROJFILE_INT32, 1) ||
        projfile_read_section(stream, &marker, 0, 0, PROJFILE_INT32, kTagAlbumInt, r) != 0)
        return album_fault(r, ProjfileFailure::not_in_directory, kTagAlbumInt);
    if (marker != kLayoutMarker) return album_fault(r, ProjfileFailure::bad_count, kTagAlbumInt);
    const int S = doc->plot_sheet_count;
    PlotSheet* sh = doc->plot_sheets;
    try {
        // A fault in ALBUM_INT fails the album. Every later section is read on its own and its
        // result ignored, so a bad one is simply left out.
        if (read_album_ints(stream, S, sh, r) != 0) return KV_FAIL;
        // The later sections: each read whole or left out.
        projfile_read_album_doubles(stream, S, sh, r);
        projfile_read_album_texts(stream, S, sh, r);
        projfile_read_album_qrcodes(stream, S, sh, r);
        plot_read_partslist_tables(doc, stream, r);
        plot_read_sheet_devmode(stream, S, sh, r);
        projfile_read_sheet_dimensions(stream, S, sh, r);
    } catch (const std::bad_alloc&) {
        // A failed allocation in any of the readers fails the album like a fault in ALBUM_INT.
        return album_fault(r, ProjfileFailure::no_memory, kTagAlbumInt);
    }
    return KV_OK;
}

int plot_read_album(FILE* stream, Document* doc, ProjfileReader* reader) {
    ProjfileReader* r = reader ? reader : projfile_shared_state();
    // N is the sheet count the file's info section declares, negative when it cannot be read.
    const int N = projfile_read_info4_sheets(stream, r);
    // No sheets only when the file holds no sheet either.
    if (N < 0 || (N == 0 && projfile_any_data(r, {kTagAlbumVersion, kTagAlbumInt1, kTagAlbumInt,
                                                  kTagAlbumDouble, kTagAlbumTchar})))
        return album_fault(r, ProjfileFailure::bad_count, kTagInfo4);
    // Reached with N = 0 only when no album section holds data.
    if (N < 1) return KV_OK;
    int32_t version = 0;
    // The version is read only when present, so a file without ALBUM_VERSION stays at 0.
    if (projfile_elements_fit(r, kTagAlbumVersion, PROJFILE_INT32, 1))
        projfile_read_section(stream, &version, 0, 0, PROJFILE_INT32, kTagAlbumVersion, r);
    // The one version of the current layout; 0 (no ALBUM_VERSION): the older.
    if (version != 0 && version != 1)
        return album_fault(r, ProjfileFailure::bad_value, kTagAlbumVersion);
    // The older layout has none of the sections the current one added: with
    // them in the file, the older reader would leave them out unseen.
    if (version == 0 &&
        projfile_any_data(r, {kTagAlbumInt1, kTagQrcodeInt, kTagQrcodeChar, kTagAslListePid,
                              kTagAslMaxHoehe, kTagAslPosAlign, kTagAslTextstift, kTagAslFonth,
                              kTagAslFontFlang, kTagAslFontFamily}))
        return album_fault(r, ProjfileFailure::bad_value, kTagAlbumVersion);
    // Every sheet holds 11 integers of ALBUM_INT: a count beyond that is no
    // count of this file.
    if (version != 0 &&
        !projfile_elements_fit(r, kTagAlbumInt, PROJFILE_INT32, 1 + int64_t{kSheetIntColumns} * N))
        return album_fault(r, ProjfileFailure::bad_count, kTagAlbumInt);
    // An older file names every sheet in ALBUM_TCHAR: a count beyond its
    // names is no count of this file.
    if (version == 0 && !projfile_elements_fit(r, kTagAlbumTchar, PROJFILE_CHAR, int64_t{256} * N))
        return album_fault(r, ProjfileFailure::bad_count, kTagAlbumTchar);
    // The table grows one sheet per call. A failure frees the whole table, so no half-built album
    // stays behind.
    for (int i = 0; i < N; ++i)
        if (plot_grow_sheet_table(doc) < 0) {
            plot_free_sheet_table(doc);
            return album_fault(r, ProjfileFailure::no_memory, kTagAlbumInt);
        }
    // Version 1 uses the column sections of this file; version 0 goes to the legacy importer.
    const int rc = version != 0 ? projfile_read_album_ints(stream, doc, r)
                                : plot_import_legacy_sheets(stream, N, doc->plot_sheets, r);
    if (rc == KV_FAIL) {
        plot_free_sheet_table(doc);
        return KV_FAIL;
    }
    // After every successful read, sheet and viewport ids are renumbered.
    plot_recount_sheet_ids(doc);
    plot_recount_viewport_ids(doc);
    return rc;
}
