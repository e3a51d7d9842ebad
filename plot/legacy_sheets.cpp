// Old-layout plot sheets: read, converted, freed. See legacy_sheets.h.
//
// Every section is read whole (as far as its block reaches) and its columns
// are taken from memory in the writer's order, so a column the file lacks
// leaves its records at their defaults instead of reading another
// section's bytes, and no count from the file sizes an allocation before
// it was checked against the section that holds its items.
#include "plot/legacy_sheets.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "drawing2d/hatch_tables.h"
#include "drawing2d/text_services.h"
#include "foundation/string_utils.h"
#include "plot/album_sections.h"
#include "plot/plot_sheets.h"
#include "projectfile/section_catalogue.h"
#include "projectfile/section_container.h"
#include "projectfile/text_rows.h"
#include "views/view_params.h"

namespace {

// Column counts of the column-major sections: a sheet's ints run over columns 0 to 33, a
// viewport's ints over 8 columns and its reals over 32, each column holding one value per sheet
// (or per viewport of that sheet).
constexpr int kSheetIntColumns = 34;
constexpr int kViewIntColumns = 8;
constexpr int kViewDoubleColumns = 32;
// Byte sizes of one font record and one text-line record in the counted sections; kMaxSegments and
// kMaxTextLines cap counts read from the file.
constexpr int kFontRecord = 80;
constexpr int kTextRecord = 360;
constexpr int kMaxSegments = 4999999;
constexpr int kMaxTextLines = 99;
// Given to every converted viewport from index 1 up; slot 0 keeps its zeroed flags.
constexpr int kConvertedFlags = 0x6045;

// Counters of the program's run.
int g_sheet_id = 0;
// g_sheet_id numbers converted sheets and these two number model-view viewports; each is
// pre-incremented, so the first id is 1, and only plot_legacy_sheets_cleanup sets them back to 0.
int g_viewport_id = 0;
int g_aux_id = 0;

// The elements of one section, taken from the front.
template <typename T>
struct Column {
    // pos is the read cursor: take advances it and at only peeks, so a reader that uses at must
    // step over its block with skip.
    std::vector<T> items;
    std::size_t pos = 0;
    // pos never passes items.size(), because take checks fits first and skip clamps, so this never
    // wraps.
    std::size_t left() const { return items.size() - pos; }
    // Negative counts never fit, and the unsigned compare only runs once n >= 0. E.g. 10 items,
    // pos 4: fits(6) is true, fits(7) false.
    bool fits(std::int64_t n) const { return n >= 0 && static_cast<std::uint64_t>(n) <= left(); }
    // Hands out n contiguous elements and moves past them, or returns null without moving when
    // fewer remain; the pointer stays valid while items is not resized.
    const T* take(std::int64_t n) {
        if (!fits(n)) return nullptr;
        const T* p = items.data() + pos;
        pos += static_cast<std::size_t>(n);
        return p;
    }
    // Element k of the n elements from here, or `def` when the section
    // ends before it.
    T at(std::int64_t k, T def) const {
        // A negative k wraps i through the cast, but the k >= 0 test rejects it before items is
        // indexed.
        const std::size_t i = pos + static_cast<std::size_t>(k);
        return k >= 0 && i < items.size() ? items[i] : def;
    }
    // Steps over n elements (to the end at most).
    void skip(std::int64_t n) { pos = std::min(items.size(), pos + static_cast<std::size_t>(n)); }
};

// Every element that the section's block holds; false when it is missing,
// of another type or cannot be read.
template <typename T>
bool load(FILE* stream, int tag, int type, Column<T>* col, ProjfileReader* r) {
    // Cleared first, so a failed load leaves an empty column: take of a positive count returns
    // null and at returns the default.
    col->items.clear();
    col->pos = 0;
    // The element count comes from the section directory, so the buffer is sized by what the block
    // holds and not by any count inside the data.
    const std::int64_t n = projfile_elements_in_block(r, tag, type);
    if (n <= 0) return false;
    col->items.resize(static_cast<std::size_t>(n));
    // Reads elements 0 to n-1 inclusive; any nonzero status discards the partly read data.
    if (projfile_read_section(stream, col->items.data(), 0, n - 1, type, tag, r) != 0) {
        col->items.clear();
        return false;
    }
    return true;
}

// A byte section of a 4-byte count and a block: the bytes after the count,
// as far as the section's block reaches; false when there is none.
bool load_counted(FILE* stream, int tag, ProjfileReader* r, std::int32_t* count,
                  std::vector<unsigned char>* bytes) {
    bytes->clear();
    *count = 0;
    // The section's directory slot: its file offset, its element count and, when recorded, where
    // its block ends.
    const ProjfileDirEntry& e = r->slots[tag];
    if (e.offset <= 0 || r->file_size <= 0) return false;
    // Without a recorded block end, the block is taken to run to the end of the file.
    const std::int64_t end = e.block_end > 0 ? e.block_end : r->file_size;
    // The section name stored ahead of the data is subtracted, and at least the 4-byte count must
    // remain. E.g. offset 1000, name_len 8, block_end 1100: 92 bytes, the count plus 88 data
    // bytes.
    const std::int64_t avail = end - e.offset - r->name_len;
    if (avail < 4 || projfile_seek_section(stream, tag, r) != 0) return false;
    std::vector<unsigned char> block(static_cast<std::size_t>(avail));
    // A short read fails the whole section instead of leaving part of the buffer unfilled.
    if (projfile_read_here(stream, block.data(), block.size(), r) != block.size()) return false;
    *count = static_cast<std::int32_t>(block[0] | block[1] << 8 | block[2] << 16 |
                                       static_cast<std::uint32_t>(block[3]) << 24);
    // Keeps the smaller of the slot's count and the bytes after the count, so a slot that claims
    // more than its block holds is cut to the block. E.g. count 500 with 88 bytes available: 88
    // kept.
    const std::int64_t held = std::min<std::int64_t>(e.count, avail - 4);
    if (held < 0) return false;
    bytes->assign(block.begin() + 4, block.begin() + 4 + held);
    return true;
}

// Assembles little-endian values byte by byte, so the result depends neither on the host's byte
// order nor on the alignment of p.
std::int32_t le32(const unsigned char* p) {
    return static_cast<std::int32_t>(
        static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
        static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24);
}

// The low 16 bits become a signed value, so the bytes FF FF read as -1.
std::int16_t le16(const unsigned char* p) {
    return static_cast<std::int16_t>(p[0] | p[1] << 8);
}

// Builds the 64-bit pattern from byte 7 down to byte 0, then copies its bits into a double, taking
// the stored bytes as the double's little-endian image.
double le_double(const unsigned char* p) {
    std::uint64_t bits = 0;
    for (int i = 7; i >= 0; --i) bits = bits << 8 | p[i];
    double d;
    std::memcpy(&d, &bits, sizeof d);
    return d;
}

// A text row of `width` bytes into a field.
template <std::size_t N>
void row_to(const char* row, int width, char (&field)[N]) {
    // A null row, from a column the section lacked, leaves the field as it was, so the record
    // keeps its default.
    if (row) projfile_text_from_row(row, width, field, static_cast<int>(N));
}

// Reads an 80-byte font record at LOGFONT positions: height at 0, weight at 16, the italic,
// underline, strike-out and charset bytes at 20 to 23, and a 32-byte face at 28. Callers read the
// doubles at 64 and 72 themselves.
LegacyFont decode_logfont(const unsigned char* p) {
    LegacyFont f;
    f.height = le32(p);
    f.weight = le32(p + 16);
    f.italic = p[20];
    f.underline = p[21];
    f.strike_out = p[22];
    f.charset = p[23];
    projfile_text_from_row(reinterpret_cast<const char*>(p + 28), 32, f.face, sizeof f.face);
    return f;
}

// Reads a 360-byte text record: kind at 4, x, y and angle as doubles at 8, 16 and 24, the text
// from byte 40 and the pen at 336. The old title reader takes a font index from byte 0.
LegacyTextLine decode_text_line(const unsigned char* p) {
    LegacyTextLine l;
    l.kind = le32(p + 4);
    l.x = le_double(p + 8);
    l.y = le_double(p + 16);
    l.angle = le_double(p + 24);
    // The text ends at its NUL, and never beyond the pen at byte 336.
    char text[300] = {};
    projfile_text_from_row(reinterpret_cast<const char*>(p + 40), 336 - 40, text, sizeof text);
    l.text = text;
    l.pen = le32(p + 336);
    return l;
}

// Layer flags are indexed from 1: slots 1 to 256 start as '1', while slots 0 and 257 hold NUL, so
// the flags that start at index 1 end in a terminator.
LegacyPlotViewport new_viewport() {
    LegacyPlotViewport v;
    v.layers.assign(256 + 2, '1');
    v.layers[0] = '\0';
    v.layers[257] = '\0';
    return v;
}

// ---- the sections ----------------------------------------------------------------------

int read_sheet_texts(FILE* f, int n, LegacySheetTable& t, ProjfileReader* r) {
    // Seven text columns follow one another, one row per sheet: names, text-line fonts, text-line
    // texts and printers (256 bytes each), dates (128), a 256-byte column that is not kept, and
    // paths (260).
    Column<char> c;
    // Only the names are required. When the section cannot hold n names the read fails with -1;
    // any later column that comes back null is skipped field by field.
    if (!load(f, kTagAlbumTchar, PROJFILE_CHAR, &c, r) || !c.fits(std::int64_t{256} * n)) return -1;
    const char* names = c.take(std::int64_t{256} * n);
    const char* fonts = c.take(std::int64_t{256} * n);
    const char* texts = c.take(std::int64_t{256} * n);
    const char* printers = c.take(std::int64_t{256} * n);
    const char* dates = c.take(std::int64_t{128} * n);
    // Its rows are taken only to move the cursor on to the path column.
    c.take(std::int64_t{256} * n);
    const char* paths = c.take(std::int64_t{260} * n);
    // The table is 1-based, so sheet i uses row k = i - 1 of each column.
    for (int i = 1; i <= n; ++i) {
        LegacyPlotSheet& s = t[i];
        const int k = i - 1;
        row_to(names + 256 * k, 256, s.name);
        if (fonts) {
            row_to(fonts + 256 * k, 256, s.text_line_font);
            // A face name longer than a LOGFONT holds is no face name.
            if (std::strlen(s.text_line_font) > 29) s.text_line_font[0] = '\0';
        }
        if (texts) row_to(texts + 256 * k, 256, s.text_line_text);
        if (printers) row_to(printers + 256 * k, 256, s.printer_name);
        if (dates) row_to(dates + 128 * k, 128, s.date_text);
        if (paths) row_to(paths + 260 * k, 260, s.path);
    }
    return 0;
}

// Counts that size what later sections hold: each is checked against the
// section that holds its items; one that does not fit reads 0.
struct Budget {
    // Each budget starts at the element count of the section that later holds the items, and each
    // sheet's need is subtracted in sheet order, so the counts of all sheets together never exceed
    // what that section holds.
    std::int64_t view_ints, title_points, title_segments, title_reals;
    bool take(std::int64_t* budget, std::int64_t need) {
        // A need larger than what is left rejects this sheet's count without spending any budget,
        // so later sheets can still fit.
        if (need < 0 || need > *budget) return false;
        *budget -= need;
        return true;
    }
};

void read_sheet_ints(FILE* f, int n, LegacySheetTable& t, ProjfileReader* r) {
    Column<std::int32_t> c;
    if (!load(f, kTagAlbumInt, PROJFILE_INT32, &c, r)) return;
    // The budgets, in order: viewport ints, title-block points, title-block segments and
    // title-text reals.
    Budget b{projfile_elements_in_block(r, kTagAlbZeichngInt, PROJFILE_INT32),
             projfile_elements_in_block(r, kTagAlbZSfeldDoub, PROJFILE_DOUBLE),
             projfile_elements_in_block(r, kTagAlbZSfeldInt, PROJFILE_INT32),
             projfile_elements_in_block(r, kTagAlbZSfDoub, PROJFILE_DOUBLE)};
    for (int i = 1; i <= n; ++i) {
        LegacyPlotSheet& s = t[i];
        // Column k of sheet i sits at element k*n + i-1, and a column past the section's end reads
        // 0. E.g. n = 3, sheet 2, column 29 (points): element 88.
        auto col = [&](int k) { return c.at(std::int64_t{k} * n + (i - 1), 0); };
        // Counts are clamped at 0, so a negative value from the file cannot later size a vector
        // with a huge unsigned length.
        s.viewport_count = std::max(col(0), 0);
        s.frame_switch = col(3);
        for (int k = 0; k < 4; ++k) s.kept_ints[k] = col(5 + k);
        s.path_flag = col(14);
        // A path flag of -1 drops the path already read from the text section.
        if (s.path_flag == -1) s.path[0] = '\0';
        s.bitmap_switch = col(15);
        s.file_path_switch = col(16);
        s.file_path_pen = col(17);
        s.text_line_pen = col(18);
        s.date_switch = col(19);
        s.fold_switch = col(20);
        for (int k = 0; k < 4; ++k) s.frame[k] = col(21 + k);
        s.inner_frame_pen = col(25);
        s.outer_frame_pen = col(26);
        s.paper_width = col(27);
        s.paper_height = col(28);
        s.point_count = std::max(col(29), 0);
        s.segment_count = std::max(col(30), 0);
        s.text_count = std::max(col(31), 0);
        s.font_count = std::max(col(32), 0);
        s.file_count = std::max(col(33), 0);
        // Each viewport needs 8 ints of the viewport-int section; a sheet whose viewports do not
        // fit gets no viewports at all.
        if (!b.take(&b.view_ints, std::int64_t{kViewIntColumns} * s.viewport_count))
            s.viewport_count = 0;
        // Points are stored as an x run and a y run, so each point costs two doubles.
        if (!b.take(&b.title_points, 2 * std::int64_t{s.point_count})) s.point_count = 0;
        // Segments and file entries need points, so a sheet without points gets neither.
        if (s.point_count == 0) {
            s.segment_count = 0;
            s.file_count = 0;
        }
        // Each segment uses four int runs (start, end, line type and pen), and a count above
        // kMaxSegments is dropped before any budget is spent.
        if (s.segment_count > kMaxSegments ||
            !b.take(&b.title_segments, 4 * std::int64_t{s.segment_count}))
            s.segment_count = 0;
        // Each title text uses six reals: width ratio, height, an ignored value, angle, x and y.
        if (!b.take(&b.title_reals, 6 * std::int64_t{s.text_count})) s.text_count = 0;
    }
}

// Columns 5 and 6 are not read; kept_reals[3] comes from column 7, and pen widths 1 to 20 come
// from columns 8 to 27.
void read_sheet_reals(FILE* f, int n, LegacySheetTable& t, ProjfileReader* r) {
    Column<double> c;
    if (!load(f, kTagAlbumDouble, PROJFILE_DOUBLE, &c, r)) return;
    for (int i = 1; i <= n; ++i) {
        LegacyPlotSheet& s = t[i];
        auto col = [&](int k) { return c.at(std::int64_t{k} * n + (i - 1), 0.0); };
        s.text_line_width = col(0);
        s.text_line_height = col(1);
        for (int k = 0; k < 3; ++k) s.kept_reals[k] = col(2 + k);
        s.kept_reals[3] = col(7);
        for (int p = 1; p <= 20; ++p) s.pen_widths[p] = col(7 + p);
    }
}

// 60 byte columns: red for pens 1 to 20, then green, then blue, so channel rgb of pen p is column
// 20*rgb + p - 1. E.g. green of pen 3 is column 22.
void read_pen_colours(FILE* f, int n, LegacySheetTable& t, ProjfileReader* r) {
    Column<unsigned char> c;
    if (!load(f, kTagAlbumByte, PROJFILE_BYTE, &c, r)) return;
    for (int i = 1; i <= n; ++i)
        for (int rgb = 0; rgb < 3; ++rgb)
            for (int p = 1; p <= 20; ++p)
                t[i].pen_colours[p][rgb] = c.at(std::int64_t{20 * rgb + p - 1} * n + (i - 1),
                                                static_cast<unsigned char>(0));
}

// Each sheet's viewports form their own column-major block of 8 columns by m rows: at reads inside
// the block, and skip moves on to the next sheet's block.
void read_viewport_ints(FILE* f, int n, LegacySheetTable& t, ProjfileReader* r) {
    Column<std::int32_t> c;
    if (!load(f, kTagAlbZeichngInt, PROJFILE_INT32, &c, r)) return;
    for (int i = 1; i <= n; ++i) {
        const int m = t[i].viewport_count;
        for (int j = 1; j <= m; ++j) {
            LegacyPlotViewport& v = t[i].viewports[j];
            auto col = [&](int k, std::int32_t def) {
                // Column k of viewport j is element k*m + j - 1 from the start of the sheet's
                // block, and a missing element keeps the viewport's current value.
                return c.at(std::int64_t{k} * m + j - 1, def);
            };
            v.flag2 = col(0, v.flag2) != 0;
            v.pixel_width = col(1, v.pixel_width);
            v.clip = col(2, v.clip) != 0;
            v.pixel_height = col(3, v.pixel_height);
            v.hatching = col(4, v.hatching) != 0;
            v.flag4 = col(5, v.flag4) != 0;
            v.ignored = col(6, v.ignored);
            v.kind = col(7, v.kind);
        }
        // A block cut short is skipped to the section's end, so the viewports of later sheets then
        // keep their defaults.
        c.skip(std::int64_t{kViewIntColumns} * m);
    }
}

void read_viewport_reals(FILE* f, int n, LegacySheetTable& t, ProjfileReader* r) {
    Column<double> c;
    if (!load(f, kTagAlbZeichngDouble, PROJFILE_DOUBLE, &c, r)) return;
    for (int i = 1; i <= n; ++i) {
        const int m = t[i].viewport_count;
        // Unlike the ints, a sheet whose 32-column block does not fit ends the read, so it and
        // every later sheet keep their defaults.
        if (!c.fits(std::int64_t{kViewDoubleColumns} * m)) return;
        for (int j = 1; j <= m; ++j) {
            LegacyPlotViewport& v = t[i].viewports[j];
            auto col = [&](int k) { return c.at(std::int64_t{k} * m + j - 1, 0.0); };
            // The window values are spread among unused reals: window[0] and window[2] sit in
            // columns 1 and 3, window[1] and window[3] in columns 7 and 9.
            v.ignored_reals[0] = col(0);
            v.window[0] = col(1);
            v.ignored_reals[1] = col(2);
            v.window[2] = col(3);
            v.ignored_reals[3] = col(4);
            v.pixel_size = col(5);
            v.origin_x = col(6);
            v.window[1] = col(7);
            v.ignored_reals[2] = col(8);
            v.window[3] = col(9);
            v.ignored_reals[4] = col(10);
            v.origin_y = col(11);
            v.scale = col(12);
            // The 16 matrix values in columns 13 to 28 later give the eye and target of the
            // converted view.
            for (int k = 0; k < 16; ++k) v.matrix[k] = col(13 + k);
            v.distance = col(29);
            v.camera[0] = col(30);
            v.camera[1] = col(31);
        }
        c.skip(std::int64_t{kViewDoubleColumns} * m);
    }
}

// Two passes over every viewport of every sheet: first a 260-byte text row for each, then a
// 256-byte layer row for each; a missing row ends the read.
void read_viewport_texts(FILE* f, int n, LegacySheetTable& t, ProjfileReader* r) {
    Column<char> c;
    if (!load(f, kTagAlbZeichngTchar, PROJFILE_CHAR, &c, r)) return;
    for (int i = 1; i <= n; ++i)
        for (int j = 1; j <= t[i].viewport_count; ++j) {
            const char* row = c.take(260);
            if (!row) return;
            row_to(row, 260, t[i].viewports[j].text);
        }
    for (int i = 1; i <= n; ++i)
        for (int j = 1; j <= t[i].viewport_count; ++j) {
            const char* row = c.take(256);
            if (!row) return;
            // The layer bytes are copied raw into slots 1 to 256, which keeps the NULs that
            // new_viewport put at 0 and 257.
            std::memcpy(&t[i].viewports[j].layers[1], row, 256);
        }
}

void read_title_block(FILE* f, int n, LegacySheetTable& t, ProjfileReader* r) {
    Column<double> pts;
    // A failed load leaves the column empty, so any take of a positive count returns null and the
    // title points stay zero.
    load(f, kTagAlbZSfeldDoub, PROJFILE_DOUBLE, &pts, r);
    for (int i = 1; i <= n; ++i) {
        LegacyPlotSheet& s = t[i];
        const int p = s.point_count;
        // Arrays are sized count+1 and indexed from 1, with slot 0 left zero; all of a sheet's x
        // values come first, then all its y values.
        s.points.assign(static_cast<std::size_t>(p) + 1, {0.0, 0.0});
        const double* x = pts.take(p);
        const double* y = pts.take(p);
        for (int k = 1; k <= p && x && y; ++k) s.points[k] = {x[k - 1], y[k - 1]};
    }
    Column<std::int32_t> seg;
    load(f, kTagAlbZSfeldInt, PROJFILE_INT32, &seg, r);
    for (int i = 1; i <= n; ++i) {
        LegacyPlotSheet& s = t[i];
        const int m = s.segment_count;
        // Per sheet, four runs of m ints follow each other: starts, ends, line types and pens.
        std::vector<std::int32_t>* arrays[4] = {&s.segment_start, &s.segment_end,
                                                &s.segment_line_type, &s.segment_pen};
        for (auto* a : arrays) {
            // Sized even when the section is short, so the conversion can index 1 to m whatever
            // the file held.
            a->assign(static_cast<std::size_t>(m) + 1, 0);
            const std::int32_t* v = seg.take(m);
            for (int k = 1; k <= m && v; ++k) (*a)[k] = v[k - 1];
        }
    }
    Column<double> reals;
    load(f, kTagAlbZSfDoub, PROJFILE_DOUBLE, &reals, r);
    Column<std::int16_t> pens;
    load(f, kTagAlbZSfShort, PROJFILE_INT16, &pens, r);
    Column<char> chars;
    load(f, kTagAlbZSfTchar, PROJFILE_CHAR, &chars, r);
    for (int i = 1; i <= n; ++i) {
        LegacyPlotSheet& s = t[i];
        const int m = s.text_count;
        s.texts.assign(static_cast<std::size_t>(m) + 1, LegacyTitleText{});
        // The member pointers give the order of the six runs of m reals stored per sheet.
        double LegacyTitleText::*fields[6] = {
            &LegacyTitleText::width_ratio, &LegacyTitleText::height, &LegacyTitleText::ignored,
            &LegacyTitleText::angle,       &LegacyTitleText::x,      &LegacyTitleText::y};
        for (auto field : fields) {
            const double* v = reals.take(m);
            for (int k = 1; k <= m && v; ++k) s.texts[k].*field = v[k - 1];
        }
        // Pens are 16-bit with one run of m per sheet, followed by two runs of 256-byte rows: the
        // texts, then their field names.
        if (const std::int16_t* v = pens.take(m))
            for (int k = 1; k <= m; ++k) s.texts[k].pen = v[k - 1];
        if (const char* v = chars.take(std::int64_t{256} * m))
            for (int k = 1; k <= m; ++k) row_to(v + 256 * (k - 1), 256, s.texts[k].text);
        if (const char* v = chars.take(std::int64_t{256} * m))
            for (int k = 1; k <= m; ++k) row_to(v + 256 * (k - 1), 256, s.texts[k].field_name);
    }
}

// The font faces of the title texts; false when the section cannot be read.
bool read_title_fonts(FILE* f, int n, LegacySheetTable& t, ProjfileReader* r) {
    // 32-byte face rows, one for each title text, in sheet order; a short section leaves the
    // remaining faces empty but still answers true.
    Column<char> c;
    if (!load(f, kTagTagAlbSfFonts, PROJFILE_CHAR, &c, r)) return false;
    for (int i = 1; i <= n; ++i) {
        LegacyPlotSheet& s = t[i];
        const char* v = c.take(std::int64_t{32} * s.text_count);
        for (int k = 1; k <= s.text_count && v; ++k) row_to(v + 32 * (k - 1), 32, s.texts[k].font);
    }
    return true;
}

// The title texts of the oldest files: fonts from 92, positions from 93.
void read_old_title_texts(FILE* f, int n, LegacySheetTable& t, ProjfileReader* r) {
    // Both counted sections must exist; the record counts read from them go unused, and the block
    // sizes decide instead.
    std::int32_t font_records = 0, text_records = 0;
    std::vector<unsigned char> fonts, texts;
    if (!load_counted(f, kTagAlbSfLogfo, r, &font_records, &fonts) ||
        !load_counted(f, kTagAlbSfTexts, r, &text_records, &texts))
        return;
    // What the blocks hold, whatever their counts claim.
    std::size_t font_at = 0, text_at = 0;
    // Ends are rounded down to whole records, so a partial record at the end is ignored. E.g. 250
    // font bytes give 3 records, ending at byte 240.
    const std::size_t font_end = fonts.size() / kFontRecord * kFontRecord;
    const std::size_t text_end = texts.size() / kTextRecord * kTextRecord;
    for (int i = 1; i <= n; ++i) {
        LegacyPlotSheet& s = t[i];
        // Each sheet owns the next font_count font records, and its texts index fonts relative to
        // its own first record.
        const std::size_t first_font = font_at;
        // Fewer records left than the sheet counts shrink its own set. E.g. 2 records left and a
        // count of 5: own_fonts is 2.
        const std::size_t own_fonts = std::min<std::size_t>(static_cast<std::size_t>(s.font_count),
                                                            (font_end - font_at) / kFontRecord);
        font_at += own_fonts * kFontRecord;
        for (int k = 1; k <= s.text_count; ++k) {
            // When the text records run out, the whole read stops and the remaining texts keep
            // their defaults.
            if (text_at + kTextRecord > text_end) return;
            const unsigned char* rec = texts.data() + text_at;
            text_at += kTextRecord;
            LegacyTitleText& tt = s.texts[k];
            // The pen is read as the 16-bit value at byte 336, and the position and angle come
            // from the same offsets decode_text_line uses.
            tt.pen = le16(rec + 336);
            tt.x = le_double(rec + 8) * 1.0;
            tt.y = le_double(rec + 16) * 1.0;
            tt.angle = le_double(rec + 24);
            // A font index outside the sheet's own fonts names nothing.
            const std::int32_t font = le32(rec);
            if (font < 0 || static_cast<std::size_t>(font) >= own_fonts) continue;
            const unsigned char* fr = fonts.data() + first_font + std::size_t{kFontRecord} * font;
            // The height is the absolute value of the double at byte 64 of the font record, and
            // the face comes from the record's LOGFONT part, cut to the field's size.
            tt.height = std::fabs(le_double(fr + 64));
            const LegacyFont lf = decode_logfont(fr);
            string_copy_bounded(tt.font, lf.face, sizeof tt.font);
        }
    }
}

// Leaves every viewport, slot 0 included, with no lines, so the conversion makes no text from any
// of them.
void clear_text_views(int n, LegacySheetTable& t) {
    for (int i = 1; i <= n; ++i)
        for (LegacyPlotViewport& v : t[i].viewports) {
            v.line_count = 0;
            v.lines.clear();
        }
}

void read_text_views(FILE* f, int n, LegacySheetTable& t, ProjfileReader* r) {
    Column<std::int32_t> counts;
    // One int per viewport across all sheets: the sign is dropped, and only 1 to 99 counts as
    // lines, anything else meaning no text.
    if (load(f, kTagAlbAnztextlines, PROJFILE_INT32, &counts, r)) {
        for (int i = 1; i <= n; ++i)
            for (int j = 1; j <= t[i].viewport_count; ++j) {
                const std::int32_t* v = counts.take(1);
                const std::int64_t a = v ? std::llabs(std::int64_t{*v}) : 0;
                t[i].viewports[j].line_count =
                    a >= 1 && a <= kMaxTextLines ? static_cast<int>(a) : 0;
            }
    }
    std::int32_t font_records = 0, line_records = 0;
    std::vector<unsigned char> fonts, lines;
    // The font section must match exactly: its slot count and the bytes kept must both equal 80
    // times the stored record count. E.g. 3 records need 240 bytes.
    const bool fonts_ok =
        load_counted(f, kTagAlbTextfont, r, &font_records, &fonts) && font_records >= 0 &&
        r->slots[kTagAlbTextfont].count == std::int64_t{kFontRecord} * font_records &&
        fonts.size() == static_cast<std::size_t>(kFontRecord) * font_records;
    // The line section only needs at least as many bytes as its count claims; any bytes beyond
    // that are ignored.
    const bool lines_ok = load_counted(f, kTagAlbTexts, r, &line_records, &lines) &&
                          line_records >= 0 &&
                          lines.size() >= static_cast<std::size_t>(kTextRecord) * line_records;
    // If either section fails, every text view is dropped instead of pairing lines with the wrong
    // fonts.
    if (!fonts_ok || !lines_ok) {
        clear_text_views(n, t);
        return;
    }
    std::size_t font_at = 0, line_at = 0;
    const std::size_t line_end = static_cast<std::size_t>(kTextRecord) * line_records;
    for (int i = 1; i <= n; ++i)
        for (int j = 1; j <= t[i].viewport_count; ++j) {
            LegacyPlotViewport& v = t[i].viewports[j];
            // Viewports without lines consume no font or line records, so the records go in order
            // to the viewports that have text.
            if (v.line_count == 0) continue;
            // When the fonts run out, the viewport keeps its default font but still takes its
            // lines.
            if (font_at + kFontRecord <= fonts.size()) {
                const unsigned char* rec = fonts.data() + font_at;
                v.font = decode_logfont(rec);
                // Bytes 64 and 72 of the font record, after its LOGFONT part, hold the text height
                // and width ratio.
                v.text_height = le_double(rec + 64);
                v.text_width_ratio = le_double(rec + 72);
                font_at += kFontRecord;
            }
            const std::size_t need = static_cast<std::size_t>(v.line_count) * kTextRecord;
            // A viewport whose lines would overrun the counted records gets none and consumes
            // none, so the next viewport reads from the same place.
            if (line_at + need > line_end) {
                v.line_count = 0;  // the file holds fewer lines than it counts
                continue;
            }
            for (int k = 0; k < v.line_count; ++k)
                v.lines.push_back(decode_text_line(lines.data() + line_at + k * kTextRecord));
            line_at += need;
        }
}

// ---- conversion helpers -------------------------------------------------------------------

char* zero_layers() {
    // Allocates kPlotLayerCount + 2 zeroed bytes, so the flags at 1 to kPlotLayerCount have a NUL
    // at each end; it answers null when allocation fails.
    return static_cast<char*>(std::calloc(kPlotLayerCount + 2, 1));
}

// Carries the sheet's four kept ints and four kept reals into a converted viewport; model views
// and the title block call it.
void copy_kept_settings(const LegacyPlotSheet& s, PlotViewport* vp) {
    vp->stored_a = s.kept_ints[0];
    vp->stored_e = s.kept_ints[1];
    vp->stored_g = s.kept_ints[2];
    vp->stored_h = s.kept_ints[3];
    vp->stored_b = s.kept_reals[0];
    vp->stored_c = s.kept_reals[1];
    vp->stored_d = s.kept_reals[2];
    vp->stored_f = s.kept_reals[3];
}

int convert_viewports(const LegacyPlotSheet& old, PlotSheet* sheet) {
    const int m = old.viewport_count;
    const bool title = old.segment_count > 0;
    // A sheet with title-block segments gets one extra viewport after its own, at index count.
    const int count = m + (title ? 1 : 0);
    // Allocates count + 1 zeroed slots, slot 0 included, and attaches them to the sheet at once,
    // so later failures still leave them owned by the sheet.
    auto* vps = static_cast<PlotViewport*>(
        std::calloc(static_cast<std::size_t>(count) + 1, sizeof(PlotViewport)));
    if (!vps) return -1;
    sheet->viewports = vps;
    sheet->viewport_count = count;
    int result = 0;
    // Every slot gets a hatch content and a layer string; each failed layer allocation lowers the
    // result by 1, but the conversion goes on.
    for (int k = 0; k <= count; ++k) {
        hatch_pattern_init(&vps[k].content);
        vps[k].layers = zero_layers();
        if (!vps[k].layers) result -= 1;
    }
    // Slot 0 is never converted and only gets a scale of 1.
    vps[0].scale = vps[0].scale_y = 1.0;
    for (int j = 1; j <= m; ++j) {
        const LegacyPlotViewport& v = old.viewports[j];
        PlotViewport* vp = &vps[j];
        // The kind read from the file picks the converter; each one answers 0 or a negative error,
        // and the results are summed.
        switch (v.kind) {
            case 1:
            case 2:
            case 3:
            case 5:
            case 6:
                result += plot_convert_legacy_model_view(old, v, vp);
                break;
            case -10:
                result += plot_convert_legacy_text_view(v, vp);
                break;
            case -1:
                result += plot_convert_legacy_picture(v, vp);
                break;
            default:
                break;  // a kind this layout never held: an empty viewport
        }
    }
    if (title) result += plot_convert_legacy_title_block(old, *sheet, &vps[count]);
    for (int k = 1; k <= count; ++k) vps[k].flags = kConvertedFlags;
    return result;
}

}  // namespace

// =============================================================================
// Reading
// =============================================================================

int plot_read_legacy_sheets(FILE* stream, int sheet_count, LegacySheetTable* table,
                            ProjfileReader* reader) {
    // Without a reader, the shared reader state is used.
    ProjfileReader* r = reader ? reader : projfile_shared_state();
    // A negative sheet count reads as 0, which gives a table holding only slot 0.
    const int n = std::max(sheet_count, 0);
    LegacySheetTable& t = *table;
    try {
        // Slot 0 stays a default sheet, and the sheets read are 1 to n.
        t.assign(static_cast<std::size_t>(n) + 1, LegacyPlotSheet{});
        // The sheet texts are the only required section; any other section that fails leaves its
        // defaults.
        if (read_sheet_texts(stream, n, t, r) != 0) return -1;
        read_sheet_ints(stream, n, t, r);
        read_sheet_reals(stream, n, t, r);
        read_pen_colours(stream, n, t, r);
        // Viewport vectors are sized from counts already cut to the viewport-int budget, so the
        // viewport readers below stay within them.
        for (int i = 1; i <= n; ++i)
            t[i].viewports.assign(static_cast<std::size_t>(t[i].viewport_count) + 1,
                                  new_viewport());
        read_viewport_ints(stream, n, t, r);
        read_viewport_reals(stream, n, t, r);
        read_viewport_texts(stream, n, t, r);
        // Runs after read_sheet_ints, because the point, segment and text counts checked there
        // size the title arrays.
        read_title_block(stream, n, t, r);
        // Faces come from their own section when it can be read; otherwise the oldest layout's
        // counted sections supply fonts and positions.
        if (!read_title_fonts(stream, n, t, r)) read_old_title_texts(stream, n, t, r);
        // Title-block file entries are not used by the conversion: skipped.
        for (int i = 1; i <= n; ++i) t[i].file_count = 0;
        read_text_views(stream, n, t, r);
    } catch (const std::bad_alloc&) {
        // An allocation failure anywhere in the reading answers -1; the table may be partly
        // filled, and plot_free_legacy_sheets releases it.
        return -1;
    }
    return 0;
}

// Drops every sheet and releases the table's memory; a null table is ignored.
void plot_free_legacy_sheets(LegacySheetTable* table) {
    if (!table) return;
    table->clear();
    table->shrink_to_fit();
}

void plot_legacy_sheets_cleanup() {
    // Resets the id counters, so the next conversion numbers again from 1.
    g_sheet_id = 0;
    g_viewport_id = 0;
    g_aux_id = 0;
}

// =============================================================================
// Conversion
// =============================================================================

int plot_convert_legacy_model_view(const LegacyPlotSheet& old, const LegacyPlotViewport& v,
                                   PlotViewport* vp) {
    // Ids come from the run counters, so they keep rising across sheets and calls until the
    // clean-up.
    vp->id = ++g_viewport_id;
    vp->aux_id = ++g_aux_id;
    vp->kind = v.kind;
    vp->reserved_int = 0;
    // Without a layer string, the viewport keeps only its ids and kind, and -2 is answered.
    if (!vp->layers) return -2;
    // The layer flags are copied only when the old string reaches index kPlotLayerCount;
    // new_viewport makes 258 bytes.
    if (v.layers.size() >= static_cast<std::size_t>(kPlotLayerCount) + 1)
        std::memcpy(vp->layers + 1, v.layers.data() + 1, kPlotLayerCount);
    vp->axo_alpha = v.camera[0];
    vp->axo_beta = v.camera[1];
    vp->perspective_param = v.distance;
    // Eye and target are derived from the stored distance and the 16-value matrix.
    projfile_camera_to_view_matrix(vp->eye, vp->target, v.distance, v.matrix);
    vp->scale = v.scale;
    vp->scale_y = 1.0;
    vp->origin_x = v.origin_x;
    vp->origin_y = v.origin_y;
    vp->fixed_window = v.clip ? 1 : 0;
    std::memcpy(vp->window, v.window, sizeof vp->window);
    string_copy_bounded(vp->text, v.text, sizeof vp->text);
    copy_kept_settings(old, vp);
    return 0;
}

int plot_convert_legacy_text_view(const LegacyPlotViewport& v, PlotViewport* vp) {
    // A text view without lines is left as allocated and counts as converted.
    if (v.lines.empty()) return 0;
    std::string text;
    // Lines are joined with newlines, each cut to 255 characters. E.g. lines of 300 and 10
    // characters give 255 + 1 + 10 = 266 bytes plus the NUL.
    for (std::size_t k = 0; k < v.lines.size(); ++k) {
        if (k > 0) text += '\n';
        text += v.lines[k].text.substr(0, 255);
    }
    // The viewport owns the buffer; when malloc fails, -1 is answered and the rest of the view
    // stays unset.
    vp->content_text = static_cast<char*>(std::malloc(text.size() + 1));
    if (!vp->content_text) return -1;
    std::memcpy(vp->content_text, text.c_str(), text.size() + 1);
    // The first line alone gives the kind, position, angle and pen of the whole view.
    const LegacyTextLine& first = v.lines.front();
    vp->kind = first.kind;
    vp->text_align = 1;
    vp->reserved_d = first.x;
    vp->reserved_e = first.y;
    // The text view sits where the old sheet placed it.
    vp->origin_x = v.origin_x;
    vp->origin_y = v.origin_y;
    vp->text_angle = first.angle;
    vp->text_pen = first.pen;
    // Bold from the weight, italic from the italic byte alone: the whole
    // stored words would make every normal-weight or charset-1 text bold
    // or italic.
    vp->text_bold = v.font.weight >= 700 ? 1 : 0;
    vp->text_italic = v.font.italic != 0 ? 1 : 0;
    vp->text_height = v.text_height;
    vp->text_width_ratio = v.text_width_ratio;
    string_copy_bounded(vp->text_font, v.font.face, sizeof vp->text_font);
    return 0;
}

int plot_convert_legacy_picture(const LegacyPlotViewport& v, PlotViewport* vp) {
    vp->kind = kPlotKindPicture;
    string_copy_bounded(vp->text, v.text, sizeof vp->text);
    // All three of pixel width b, pixel height c and pixel size s must be positive. E.g. b 400, c
    // 300, s 0.1: size 40, scale 1, window 1 by 0.75, aspect 40/30, about 1.333.
    const double b = v.pixel_width, c = v.pixel_height, s = v.pixel_size;
    if (b > 0 && c > 0 && s > 0) {
        const double w = s * b;
        vp->size = w;
        vp->scale = 40.0 / w;
        vp->window[2] = 1.0;
        vp->window[3] = c / b;
        vp->aspect = w / (s * c);
    } else {
        // Without its pixel sizes the picture keeps the plain defaults.
        vp->scale = 1.0;
        vp->window[2] = vp->window[3] = 1.0;
        vp->aspect = 1.0;
    }
    // Pictures always get a fixed window, whichever branch was taken.
    vp->fixed_window = 1;
    vp->origin_x = v.origin_x;
    vp->origin_y = v.origin_y;
    return 0;
}

int plot_convert_legacy_title_block(const LegacyPlotSheet& old, const PlotSheet& sheet,
                                    PlotViewport* vp) {
    vp->kind = kPlotKindTitleBlock;
    vp->reserved_int = 0;
    vp->scale = vp->scale_y = 1.0;
    copy_kept_settings(old, vp);
    Drawing2D& c = vp->content;
    const int p = old.point_count, s = old.segment_count, t = old.text_count;
    // Room for p points, s segments and t texts; on failure the partial content is released and -1
    // is answered.
    if (hatch_pattern_alloc(p, s, 0, t, &c) != 0) {
        hatch_pattern_free(&c);
        return -1;
    }
    c.kind = 0;
    c.value = 0;
    c.pointCount = p;
    // xmin and xmax track the x range of the points and are used only when there is at least one
    // point.
    double xmin = DBL_MAX, xmax = -DBL_MAX;
    for (int k = 1; k <= p; ++k) {
        c.points[k][0] = old.points[k][0];
        c.points[k][1] = old.points[k][1];
        xmin = std::min(xmin, old.points[k][0]);
        xmax = std::max(xmax, old.points[k][0]);
    }
    // Segments that name a point the block does not have are left out.
    int kept = 0;
    // Kept segments are packed from index 1, so segmentCount can end up lower than s.
    for (int k = 1; k <= s; ++k) {
        const int a = old.segment_start[k], b = old.segment_end[k];
        if (a < 1 || a > p || b < 1 || b > p) continue;
        ++kept;
        c.segmentStart[kept] = a;
        c.segmentEnd[kept] = b;
        c.segmentLineType[kept] = old.segment_line_type[k];
        c.segmentPen[kept] = old.segment_pen[k];
    }
    c.segmentCount = kept;
    // The block sits at the frame's bottom offset and, when it has points, its x range times 40 is
    // taken from the sheet's width. E.g. width 16800, range 180, no frame or offsets: origin_x
    // 9600.
    vp->origin_y = sheet.frame_bottom + sheet.offset_bottom;
    vp->origin_x = p > 0 ? sheet.width - (xmax - xmin) * 40.0 - sheet.frame_left - sheet.offset_left
                         : sheet.width / 2.0 - sheet.frame_left - sheet.offset_left;
    for (int k = 1; k <= t; ++k) {
        const LegacyTitleText& tt = old.texts[k];
        // The old text keeps its pen: a pen of 0 would draw nothing.
        const double width =
            text2d_measure_string(tt.text, tt.font, tt.height, tt.width_ratio, 0, 0);
        // A failed add frees the whole content and answers -1.
        if (hatch_pattern_add_item(&c, tt.pen, tt.x, tt.y, tt.text, 0, width, tt.height,
                                   tt.width_ratio, tt.angle, tt.font, 0, 0) < 0) {
            hatch_pattern_free(&c);
            return -1;
        }
    }
    // Every layer flag of the title block is set to '1'.
    std::memset(vp->layers + 1, '1', kPlotLayerCount);
    return 0;
}

int plot_convert_legacy_sheet(const LegacyPlotSheet& old, PlotSheet* sheet) {
    sheet->id = ++g_sheet_id;
    string_copy_bounded(sheet->name, old.name, sizeof sheet->name);
    string_copy_bounded(sheet->date_text, old.date_text, sizeof sheet->date_text);
    // Paper sizes are multiplied by 40, and the frame's width and height split what remains into
    // equal margins. E.g. paper width 420 gives 16800, and a frame 400 wide gives margins of
    // (16800 - 400)/2 = 8200.
    sheet->width = old.paper_width * 40.0;
    sheet->height = old.paper_height * 40.0;
    const double fw = static_cast<double>(old.frame[2]) - old.frame[0];
    const double fh = static_cast<double>(old.frame[3]) - old.frame[1];
    sheet->offset_left = sheet->offset_right = (sheet->width - fw) / 2.0;
    sheet->offset_bottom = sheet->offset_top = (sheet->height - fh) / 2.0;
    sheet->frame_left = sheet->frame_bottom = sheet->frame_right = sheet->frame_top = 0.0;
    string_copy_bounded(sheet->printer_name, old.printer_name, sizeof sheet->printer_name);
    sheet->pen_count = kPlotSheetPens;
    // The pen tables are allocated here and owned by the sheet; a failed allocation leaves that
    // table null and its copy is skipped.
    sheet->pen_colours =
        static_cast<double(*)[3]>(std::calloc(kPlotPenColourSlots, sizeof *sheet->pen_colours));
    sheet->pen_widths = static_cast<double*>(std::calloc(kPlotPenWidthSlots, sizeof(double)));
    for (int p = 1; p <= kPlotSheetPens; ++p) {
        if (sheet->pen_colours)
            for (int k = 0; k < 3; ++k) sheet->pen_colours[p][k] = old.pen_colours[p][k] / 255.0;
        if (sheet->pen_widths) sheet->pen_widths[p] = old.pen_widths[p];
    }
    sheet->frame_mode = old.frame_switch;
    sheet->show_file_path = old.file_path_switch;
    sheet->show_date = old.date_switch;
    sheet->fold_ticks = old.fold_switch;
    sheet->viewports_as_bitmap = old.bitmap_switch;
    sheet->file_path_pen = old.file_path_pen;
    sheet->inner_frame_pen = old.inner_frame_pen;
    sheet->outer_frame_pen = old.outer_frame_pen;
    sheet->text_line_pen = old.text_line_pen;
    string_copy_bounded(sheet->text_line_font, old.text_line_font, sizeof sheet->text_line_font);
    string_copy_bounded(sheet->text_line_text, old.text_line_text, sizeof sheet->text_line_text);
    // A text line without a height has no width ratio to give.
    sheet->text_line_width_ratio =
        old.text_line_height != 0.0 ? old.text_line_width / old.text_line_height : 0.0;
    sheet->text_line_height = old.text_line_height;
    // Viewports are converted last, and their result is the sheet's result.
    return convert_viewports(old, sheet);
}

int plot_import_legacy_sheets(FILE* stream, int sheet_count, PlotSheet* sheets,
                              ProjfileReader* reader) {
    LegacySheetTable table;
    // A read failure frees the table and answers -1 without touching sheets.
    if (plot_read_legacy_sheets(stream, sheet_count, &table, reader) != 0) {
        plot_free_legacy_sheets(&table);
        return -1;
    }
    int result = 0;
    // sheets needs indexes 1 to sheet_count, and a null sheets converts nothing. Each result is 0
    // or negative, so a negative sum means at least one conversion error.
    for (int i = 1; i <= sheet_count && sheets; ++i)
        result += plot_convert_legacy_sheet(table[i], &sheets[i]);
    // The temporary table is freed once all sheets are converted.
    plot_free_legacy_sheets(&table);
    return result;
}
