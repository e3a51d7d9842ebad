// Project files in the plot-sheet layout of older files, built byte by
// byte for the tests of their conversion: OldFile holds the sheets with
// their viewports, text views and title blocks and lays them out in the old
// columnar sections; every section can be dropped, cut or given a count
// that contradicts it.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "container_builder.h"

namespace legacy_album {

using Bytes = std::vector<unsigned char>;

// Writes v as four bytes, lowest first, so 0x01020304 lands as 04 03 02 01; b must already hold at
// + 4 bytes.
inline void put32(Bytes& b, std::size_t at, std::int32_t v) {
    for (int i = 0; i < 4; ++i)
        b[at + i] = static_cast<unsigned char>(static_cast<std::uint32_t>(v) >> 8 * i);
}
// Two bytes, low first; a negative value is masked per byte, so -2 gives FE FF.
inline void put16(Bytes& b, std::size_t at, std::int16_t v) {
    b[at] = static_cast<unsigned char>(v & 0xFF);
    b[at + 1] = static_cast<unsigned char>((v >> 8) & 0xFF);
}
inline void put_double(Bytes& b, std::size_t at, double v) {
    std::memcpy(&b[at], &v, 8);  // the test machines are little-endian, as the files are
}
// Copies the characters without a terminator, relying on b being zero-filled past them.
inline void put_text(Bytes& b, std::size_t at, const std::string& s) {
    std::memcpy(&b[at], s.data(), s.size());
}
// Always appends exactly width bytes: s is cut to width or padded with zeros, so a string of width
// characters or more ends without a zero. "Old" in 256 gives 3 letters and 253 zeros.
inline void append_row(std::vector<char>& out, const std::string& s, std::size_t width) {
    std::vector<char> row(width, '\0');
    std::memcpy(row.data(), s.data(), std::min(s.size(), width));
    out.insert(out.end(), row.begin(), row.end());
}

// An 80-byte font record: LOGFONT, text height, width ratio.
inline Bytes font_record(int weight, int italic, int charset, const std::string& face,
                         double height, double ratio) {
    // The LOGFONT part puts the weight at 16, the italic byte at 20, the charset byte at 23 and
    // the face name at 28; the two doubles follow it at 64 and 72.
    Bytes b(80, 0);
    put32(b, 0, 600);
    put32(b, 16, weight);
    b[20] = static_cast<unsigned char>(italic);
    b[23] = static_cast<unsigned char>(charset);
    put_text(b, 28, face);
    put_double(b, 64, height);
    put_double(b, 72, ratio);
    return b;
}

// A 360-byte text line.
inline Bytes text_line(const std::string& text, double x, double y, int pen) {
    Bytes b(360, 0);
    put32(b, 4, -10);
    put_double(b, 8, x);
    put_double(b, 16, y);
    // Cut to 296 bytes so the text ends at 336, where the pen starts; the conversion keeps only
    // 255 of them, as the 300-character line in the tests shows.
    put_text(b, 40, text.substr(0, 296));
    put32(b, 336, pen);
    return b;
}

// One viewport of a sheet; bytes() always writes its ints, reals, text and layers, and its font
// and lines only when the absolute line_count lies in 1..99.
struct OldView {
    // Written in column 7 of the view ints in place of ints[7], which is never written.
    int kind = 1;
    int ints[8] = {0, 0, 1, 0,
                   0, 0, 0, 0};  // flag2, px width, clip, px height, hatch, flag4, -, kind
    double reals[32] = {};
    std::string text;
    // One character per layer; conversion shifts them by one, so layers[2] comes back as layer 3.
    std::string layers = std::string(256, '1');
    // Written as is, even when it disagrees with lines.size(); its sign does not decide whether
    // font and lines are written.
    int line_count = 0;  // as stored in 107
    // Appended raw, while the section count assumes 80 bytes per record, so any other size makes
    // the two disagree.
    Bytes font;          // 80 bytes for a text view
    std::vector<Bytes> lines;
};

struct OldTitleText {
    double width_ratio = 0.8, height = 3.5, angle = 0, x = 0, y = 0;
    std::int16_t pen = 2;
    std::string text, field, font;
};

struct OldSheet {
    std::string name = "Old", font = "Arial", line_text, printer, date = "2.3.2004", path;
    // Columns 0 and 29 to 32 are overwritten by bytes() from the vectors and font_count;
    // int_override is the only way to damage them.
    int ints[34] = {};
    double reals[28] = {};
    // Pen 5's red sits at 4 and its blue 40 bytes further, at 44.
    unsigned char rgb[60] = {};
    std::vector<OldView> views;
    // Segments name points from 1; a segment naming a point past the end is dropped in conversion.
    std::vector<std::array<double, 2>> points;
    std::vector<std::array<int, 4>> segments;  // start, end, line type, pen
    std::vector<OldTitleText> titles;
    int font_count = 0;
};

// The old layout of N sheets; every section can be dropped or replaced.
struct OldFile {
    std::vector<OldSheet> sheets;
    // When false, the caption faces are left out and the conversion falls back on old_title_fonts
    // and old_title_texts.
    bool with_fonts_144 = true;
    Bytes old_title_fonts, old_title_texts;  // 92 and 93, 4-byte count included
    // An index into the column-major sheet ints, so with one sheet it is the column itself: 0 the
    // view count, 29 the point count, 31 the caption count.
    std::int32_t int_override_at = -1, int_override = 0;
    // Needs at least one text line written, since 100 bytes are cut from the section.
    bool truncate_109 = false;
    // Without this section the conversion yields no sheets.
    bool drop_tchar = false;

    Bytes bytes() const {
        const int n = static_cast<int>(sheets.size());
        std::vector<std::int16_t> info4(20, 0);
        // Sheet count in slot 7; the other 19 shorts stay zero.
        info4[7] = static_cast<std::int16_t>(n);
        std::vector<char> tchar;
        // Field by field over all sheets: with two sheets the rows run name1, name2, font1, font2
        // and so on.
        const std::string OldSheet::*rows[] = {&OldSheet::name, &OldSheet::font,
                                               &OldSheet::line_text, &OldSheet::printer};
        for (auto f : rows)
            for (const OldSheet& s : sheets) append_row(tchar, s.*f, 256);
        for (const OldSheet& s : sheets) append_row(tchar, s.date, 128);
        for (std::size_t i = 0; i < sheets.size(); ++i) append_row(tchar, "", 256);
        // Per sheet the section holds 5 * 256 + 128 + 260 = 1668 bytes.
        for (const OldSheet& s : sheets) append_row(tchar, s.path, 260);
        // Value k of sheet i lands at k * n + i; with two sheets, sheet 2's point count (column
        // 29) sits at 59.
        std::vector<std::int32_t> ints(34 * static_cast<std::size_t>(n));
        std::vector<double> reals(28 * static_cast<std::size_t>(n));
        std::vector<unsigned char> bytes(60 * static_cast<std::size_t>(n));
        for (int i = 0; i < n; ++i) {
            // A copy, so the counts can be filled in while sheets stays const.
            OldSheet s = sheets[static_cast<std::size_t>(i)];
            s.ints[0] = static_cast<int>(s.views.size());
            s.ints[29] = static_cast<int>(s.points.size());
            s.ints[30] = static_cast<int>(s.segments.size());
            s.ints[31] = static_cast<int>(s.titles.size());
            s.ints[32] = s.font_count;
            for (int k = 0; k < 34; ++k) ints[static_cast<std::size_t>(k * n + i)] = s.ints[k];
            for (int k = 0; k < 28; ++k) reals[static_cast<std::size_t>(k * n + i)] = s.reals[k];
            for (int k = 0; k < 60; ++k) bytes[static_cast<std::size_t>(k * n + i)] = s.rgb[k];
        }
        // Applied after the counts are filled, so it can replace them too.
        if (int_override_at >= 0) ints[static_cast<std::size_t>(int_override_at)] = int_override;
        std::vector<std::int32_t> vints, counts, segs;
        std::vector<double> vreals, pts, treals;
        std::vector<char> vtchar, ttchar, fonts144;
        std::vector<std::int16_t> tpens;
        // Both start with four zero bytes that receive the record counts once all sheets are
        // gathered.
        Bytes fonts108(4, 0), lines109(4, 0);
        int font_records = 0, line_records = 0;
        for (const OldSheet& s : sheets) {
            // Column by column within a sheet, but the sheets follow each other: sheet 1's eight
            // columns, then sheet 2's.
            for (int k = 0; k < 8; ++k)
                for (const OldView& v : s.views) vints.push_back(k == 7 ? v.kind : v.ints[k]);
            for (int k = 0; k < 32; ++k)
                for (const OldView& v : s.views) vreals.push_back(v.reals[k]);
            for (const OldView& v : s.views) {
                counts.push_back(v.line_count);
                // A view of 0 or 100 lines keeps its count entry but writes no font and no lines.
                if (std::abs(v.line_count) >= 1 && std::abs(v.line_count) <= 99) {
                    fonts108.insert(fonts108.end(), v.font.begin(), v.font.end());
                    ++font_records;
                    for (const Bytes& l : v.lines) {
                        lines109.insert(lines109.end(), l.begin(), l.end());
                        ++line_records;
                    }
                }
            }
            for (const auto& p : s.points) pts.push_back(p[0]);
            for (const auto& p : s.points) pts.push_back(p[1]);
            // A sheet without points writes none of its segments, though column 30 still counts
            // them.
            if (!s.points.empty())
                for (int k = 0; k < 4; ++k)
                    for (const auto& g : s.segments) segs.push_back(g[static_cast<std::size_t>(k)]);
            // Six reals per caption, column by column; width_ratio fills both the first and the
            // third.
            double OldTitleText::*f6[] = {&OldTitleText::width_ratio, &OldTitleText::height,
                                          &OldTitleText::width_ratio, &OldTitleText::angle,
                                          &OldTitleText::x,           &OldTitleText::y};
            for (auto f : f6)
                for (const OldTitleText& t : s.titles) treals.push_back(t.*f);
            for (const OldTitleText& t : s.titles) tpens.push_back(t.pen);
            for (const OldTitleText& t : s.titles) append_row(ttchar, t.text, 256);
            for (const OldTitleText& t : s.titles) append_row(ttchar, t.field, 256);
            for (const OldTitleText& t : s.titles) append_row(fonts144, t.font, 32);
        }
        // Unlike the view numbers, texts and layers run over all sheets: every view text first,
        // then every layer string.
        for (const OldSheet& s : sheets)
            for (const OldView& v : s.views) append_row(vtchar, v.text, 260);
        for (const OldSheet& s : sheets)
            for (const OldView& v : s.views) append_row(vtchar, v.layers, 256);
        put32(fonts108, 0, font_records);
        put32(lines109, 0, line_records);
        kvtest::ContainerBuilder c;
        c.standard_header()
            .section<std::int32_t>(
                "INFO", 4, {19, 0, 0, 0, 0, 0, 4, 0, 0, 0, 0, 0, 0, 20, 10, 81, 60, 25, 256})
            .section<std::int16_t>("INFO4", 3, info4);
        if (!drop_tchar) c.section<char>("ALBUM_TCHAR", 1, tchar);
        c.section<std::int32_t>("ALBUM_INT", 4, ints)
            .section<double>("ALBUM_DOUBLE", 7, reals)
            .section<unsigned char>("ALBUM_BYTE", 2, bytes)
            .section<std::int32_t>("ALB_ZEICHNG_INT", 4, vints)
            .section<double>("ALB_ZEICHNG_DOUBLE", 7, vreals)
            .section<char>("ALB_ZEICHNG_TCHAR", 1, vtchar)
            .section<double>("ALB_Z_SFELD_DOUB", 7, pts)
            .section<std::int32_t>("ALB_Z_SFELD_INT", 4, segs)
            .section<double>("ALB_Z_SF_DOUB", 7, treals)
            .section<std::int16_t>("ALB_Z_SF_SHORT", 3, tpens)
            .section<char>("ALB_Z_SF_TCHAR", 1, ttchar);
        if (with_fonts_144) c.section<char>("TAG_ALB_SF_FONTS", 1, fonts144);
        if (!old_title_fonts.empty())
            c.section<unsigned char>("ALB_SF_LOGFO", 10, old_title_fonts)
                .count(static_cast<std::int64_t>(old_title_fonts.size()) - 4);
        if (!old_title_texts.empty())
            c.section<unsigned char>("ALB_SF_TEXTS", 10, old_title_texts)
                .count(static_cast<std::int64_t>(old_title_texts.size()) - 4);
        c.section<std::int32_t>("ALB_ANZTEXTLINES", 4, counts)
            .section<unsigned char>("ALB_TEXTFONT", 10, fonts108)
            .count(80 * font_records);
        Bytes lines = lines109;
        // The section then carries 100 bytes less while its count still claims 360 per line, so
        // the last line is cut.
        if (truncate_109) lines.resize(lines.size() - 100);
        c.section<unsigned char>("ALB_TEXTS", 10, lines).count(360 * line_records);
        return c.bytes();
    }
};

// An A3 sheet with frame (400, 400) - (16400, 11480).
inline OldSheet a3_sheet() {
    // With 400 on each side, the frame 400..16400 by 400..11480 gives a sheet of 16800 by 11880.
    OldSheet s;
    s.ints[3] = 1;  // frame switch
    s.ints[21] = 400;
    s.ints[22] = 400;
    s.ints[23] = 16400;
    s.ints[24] = 11480;
    // Inner and outer frame pens, 2 and 3 after conversion.
    s.ints[25] = 2;
    s.ints[26] = 3;
    // 420 by 297, the A3 size in millimetres.
    s.ints[27] = 420;
    s.ints[28] = 297;
    // Converts to a text-line width ratio of 1.5 / 3.0 = 0.5.
    s.reals[0] = 1.5;       // text-line width
    s.reals[1] = 3.0;       // text-line height
    s.reals[8 + 4] = 0.35;  // width of pen 5
    // Each channel is divided by 255: 255 gives 1.0, 51 gives 0.2.
    s.rgb[4] = 255;         // red of pen 5
    s.rgb[40 + 4] = 51;     // blue of pen 5
    return s;
}

}  // namespace legacy_album
