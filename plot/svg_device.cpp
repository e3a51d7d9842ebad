// The SVG plot device (see svg_device.h).
#include "plot/svg_device.h"

#include <cmath>
#include <cstring>

#include "drawing2d/text_fonts.h"
#include "foundation/degree_math.h"
#include "foundation/text_records.h"
#include "model/document.h"
#include "model/pens.h"
#include "plot/plot_file_out.h"
#include "plot/plot_sheets.h"
#include "plot/sheet_render.h"

namespace {

// The cast holds because base is the first member, so these ops must only reach devices set up by
// plot_svg_device_init.
SvgPlotDevice* self(PlotDevice* dev) {
    return reinterpret_cast<SvgPlotDevice*>(dev);
}

int capability(PlotDevice*) {
    return 1;
}

// Writes x, a blank, then the negated y, each with one decimal, matching the view box's y range of
// -height..0; (100, 250) becomes 100.0 -250.0.
void put_point(std::FILE* f, double x, double y) {
    plot_out_fixed(f, x, 1);
    plot_out_str(f, " ");
    // 0.0 - y: a zero stays "0.0", not "-0.0".
    plot_out_fixed(f, 0.0 - y, 1);
}

// Does nothing without an open path, so pen changes, text and end_sheet can all call it; state 0
// makes the next move open a fresh path in the then-current pen.
void close_path(SvgPlotDevice* d) {
    if (d->path_state == 0) return;
    plot_out_str(d->out, "' />\n");
    d->path_state = 0;
}

// Rounds a 0..1 component to a byte and clamps it: 0.5 gives lround(127.5) = 128, 1.2 gives 306
// then 255, -0.1 gives 0.
int to_byte(double c) {
    const long v = std::lround(c * 255.0);
    return v < 0 ? 0 : (v > 255 ? 255 : static_cast<int>(v));
}

// Six hex digits and the terminator fill the 8-byte buffer exactly. The width is scaled by 40, the
// factor begin_sheet divides by for millimetres, putting it in view-box units; state 1 means the d
// attribute is open but holds no point yet.
void open_path(SvgPlotDevice* d) {
    double r = 0.0, g = 0.0, b = 0.0;
    doc_pen_colour(*d->base.doc, d->pen, 2, &r, &g, &b);
    char colour[8];
    std::snprintf(colour, sizeof colour, "%02x%02x%02x", to_byte(r), to_byte(g), to_byte(b));
    std::FILE* f = d->out;
    plot_out_str(f, "<path fill='none'\n\tstroke='#");
    plot_out_str(f, colour);
    plot_out_str(f, "' stroke-width='");
    plot_out_fixed(f, doc_pen_width(*d->base.doc, d->pen) * 40.0, 1);
    plot_out_str(f, "'\n\td='");
    d->path_state = 1;
}

// Length of the UTF-8 sequence at s that XML 1.0 may hold (no surrogates,
// no U+FFFE/U+FFFF, shortest form), or 0.
int utf8_sequence(const unsigned char* s) {
    // Lead bytes C0, C1 and F5..FF are rejected at once, and a NUL fails the continuation test, so
    // the scan never reads past the terminator. E2 82 AC gives 0x20AC and 3; E0 80 80 (overlong)
    // and ED A0 80 (surrogate D800) give 0.
    const unsigned c = s[0];
    int n = 0;
    unsigned cp = 0;
    if (c >= 0xC2 && c <= 0xDF) {
        n = 2;
        cp = c & 0x1F;
    } else if (c >= 0xE0 && c <= 0xEF) {
        n = 3;
        cp = c & 0x0F;
    } else if (c >= 0xF0 && c <= 0xF4) {
        n = 4;
        cp = c & 0x07;
    } else {
        return 0;
    }
    for (int i = 1; i < n; ++i) {
        if ((s[i] & 0xC0) != 0x80) return 0;
        cp = (cp << 6) | (s[i] & 0x3F);
    }
    if ((n == 3 && cp < 0x800) || (n == 4 && (cp < 0x10000 || cp > 0x10FFFF))) return 0;
    if ((cp >= 0xD800 && cp <= 0xDFFF) || cp == 0xFFFE || cp == 0xFFFF) return 0;
    return n;
}

// Built once during static initialization: the device supplies capability, sheet begin and end,
// pen, raw_move, raw_line and text, and copies the rest from the base table; a member not assigned
// stays null from ops{}.
const PlotDeviceOps kSvgOps = [] {
    const PlotDeviceOps& base = *plot_device_base_ops();
    PlotDeviceOps ops{};
    ops.capability = capability;
    ops.begin_sheet = plot_svg_begin_sheet;
    ops.end_sheet = plot_svg_end_sheet;
    ops.model_viewport = base.model_viewport;
    ops.sheet_text = base.sheet_text;
    ops.picture = base.picture;
    ops.section_view = base.section_view;
    ops.label_view = base.label_view;
    ops.content_2d = base.content_2d;
    ops.sheet_dimension = base.sheet_dimension;
    ops.partslist_table = base.partslist_table;
    ops.clip_begin = base.clip_begin;
    ops.clip_end = base.clip_end;
    ops.pen = plot_svg_pen;
    ops.line_type = base.line_type;
    ops.move_phase = base.move_phase;
    ops.line_phase = base.line_phase;
    ops.move = base.move;
    ops.line = base.line;
    ops.raw_move = plot_svg_move;
    ops.raw_line = plot_svg_line;
    ops.text = plot_svg_text;
    ops.image_file = base.image_file;
    return ops;
}();

}  // namespace

// Base init first, then its ops pointer is replaced; out is borrowed, and path_state 0 makes the
// first move open a path in pen 0 unless plot_svg_pen changes it.
void plot_svg_device_init(SvgPlotDevice* device, Document* doc, std::FILE* out) {
    plot_device_init(&device->base, doc);
    device->base.ops = &kSvgOps;
    device->out = out;
    device->pen = 0;
    device->path_state = 0;
}

void plot_svg_device_free(SvgPlotDevice* device) {
    plot_device_free(&device->base);
    device->out = nullptr;
}

// after_blank starts true, so a leading blank becomes &#32; and "a  b" is written as a, blank,
// &#32;, b. Attributes this device writes are single-quoted, so ' is escaped while a double quote
// passes through.
void plot_svg_escape(const char* text, std::FILE* out, const char* lf_replacement) {
    if (text == nullptr) return;
    const auto* s = reinterpret_cast<const unsigned char*>(text);
    bool after_blank = true;  // a blank at the start is kept as well
    while (*s != 0) {
        const unsigned char c = *s;
        const bool blank = c == ' ';
        if (c >= 0x80) {
            const int n = utf8_sequence(s);
            // Only the one invalid byte is replaced and skipped, so C3 followed by ( gives U+FFFD
            // and then (.
            if (n == 0) {
                plot_out_str(out, "\xEF\xBF\xBD");
                ++s;
            } else {
                std::fwrite(s, 1, static_cast<std::size_t>(n), out);
                s += n;
            }
            after_blank = false;
            continue;
        }
        switch (c) {
            case '&':
                plot_out_str(out, "&amp;");
                break;
            case '<':
                plot_out_str(out, "&lt;");
                break;
            case '>':
                plot_out_str(out, "&gt;");
                break;
            case '\'':
                plot_out_str(out, "&apos;");
                break;
            case '\t':
                plot_out_str(out, "&#160;");
                break;
            case '\n':
                if (lf_replacement != nullptr) plot_out_str(out, lf_replacement);
                break;
            case ' ':
                plot_out_str(out, after_blank ? "&#32;" : " ");
                break;
            default:
                // XML 1.0 holds no other control characters.
                if (c >= 0x20) std::fputc(c, out);
                break;
        }
        // A tab, a line feed or any other non-blank clears the flag, so a blank after a tab is
        // written plain.
        after_blank = blank;
        ++s;
    }
}

// Codes outside the twelve listed give null, and plot_svg_text then writes no text-anchor, leaving
// the SVG default.
const char* plot_svg_anchor(int alignment) {
    switch (alignment) {
        case 1:
        case 2:
        case 3:
        case 12:
            return "start";
        case 4:
        case 5:
        case 6:
        case 15:
            return "middle";
        case 7:
        case 8:
        case 9:
        case 18:
            return "end";
        default:
            return nullptr;
    }
}

// Plot units run 40 to the millimetre: a sheet of 8400 by 11880 gets 210.0mm by 297.0mm and view
// box 0 -11880 8400 11880. A failing file-name lookup leaves the title empty; line feeds in it
// become blanks.
void plot_svg_begin_sheet(PlotDevice* dev, int row) {
    SvgPlotDevice* d = self(dev);
    std::FILE* f = d->out;
    double w = 0.0, h = 0.0;
    plot_sheet_size(*dev->doc, row, &w, &h);
    plot_out_str(f, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n");
    plot_out_str(f, "<svg xmlns='http://www.w3.org/2000/svg' version='1.1' baseProfile='basic'\n");
    plot_out_str(f, "\twidth='");
    plot_out_fixed(f, w / 40.0, 1);
    plot_out_str(f, "mm' height='");
    plot_out_fixed(f, h / 40.0, 1);
    plot_out_str(f, "mm'\n\tviewBox='");
    plot_out_fixed(f, 0.0, 1);
    plot_out_str(f, " ");
    plot_out_fixed(f, -h, 1);
    plot_out_str(f, " ");
    plot_out_fixed(f, w, 1);
    plot_out_str(f, " ");
    plot_out_fixed(f, h, 1);
    plot_out_str(f, "'\n\tpreserveAspectRatio='xMidYMid'\n");
    plot_out_str(f, "\tstroke-linecap='round' stroke-linejoin='round'>\n");
    char name[1024] = "";
    if (doc_file_name(*dev->doc, name, sizeof name) != 0) name[0] = '\0';
    plot_out_str(f, "<title>");
    plot_svg_escape(name, f, " ");
    plot_out_str(f, "</title>\n");
    d->path_state = 0;
}

// The open path is ended first so that </svg> does not land inside its d attribute.
void plot_svg_end_sheet(PlotDevice* dev, int) {
    SvgPlotDevice* d = self(dev);
    close_path(d);
    plot_out_str(d->out, "</svg>\n");
}

// Repeating the current pen keeps the path open so successive lines share one element; a new pen
// closes it, and the next move opens one with the new colour and width.
void plot_svg_pen(PlotDevice* dev, int pen) {
    SvgPlotDevice* d = self(dev);
    if (pen == d->pen) return;
    close_path(d);
    d->pen = pen;
}

// A move opens a path when none is open; after a line it starts a new subpath on its own line with
// M.
void plot_svg_move(PlotDevice* dev, double x, double y) {
    SvgPlotDevice* d = self(dev);
    if (d->path_state == 0) open_path(d);
    if (d->path_state == 1)
        plot_out_str(d->out, "M ");
    else if (d->path_state == 2)
        plot_out_str(d->out, " ");
    else
        plot_out_str(d->out, "\n\t   M ");
    put_point(d->out, x, y);
    d->path_state = 2;
}

// After a move L is written once and further points follow bare, which SVG reads as more lines:
// move(0,0), line(10,0), line(10,10) gives M 0.0 0.0 L 10.0 0.0 10.0 -10.0. The result is 0 either
// way.
int plot_svg_line(PlotDevice* dev, double x, double y) {
    SvgPlotDevice* d = self(dev);
    // Without a start point there is nothing to draw from.
    if (d->path_state < 2) return 0;
    plot_out_str(d->out, d->path_state == 2 ? " L " : " ");
    put_point(d->out, x, y);
    d->path_state = 3;
    return 0;
}

// -1 for a missing spec or text. The path is closed first because the text element must not be
// written into the path's open d attribute; missing or non-positive font metrics count as 1.0.
int plot_svg_text(PlotDevice* dev, double x, double y, const DrawTextSpec* spec) {
    if (spec == nullptr || spec->text == nullptr) return -1;
    SvgPlotDevice* d = self(dev);
    close_path(d);
    std::FILE* f = d->out;
    const char* face = spec->font != nullptr ? spec->font : "";
    const FontMetrics* m = text2d_font_lookup(face, spec->bold, spec->italic);
    const double ascent = (m != nullptr && m->ascent > 0.0) ? m->ascent : 1.0;
    const double average = (m != nullptr && m->averageWidth > 0.0) ? m->averageWidth : 1.0;

    // Blank runs keep their width only where the text says so: SVG
    // collapses them otherwise, character references included.
    plot_out_str(f, "<text xml:space='preserve' transform='translate(");
    put_point(f, x, y);
    plot_out_str(f, ")");
    if (spec->matrix != 0) {
        // The text's axes in the y-down picture: the base line (u, -v), and
        // the picture's downward y opposite the text's up axis.
        plot_out_str(f, " matrix(");
        plot_out_fixed(f, spec->x_axis_u, 4);
        plot_out_str(f, " ");
        plot_out_fixed(f, -spec->x_axis_v, 4);
        plot_out_str(f, " ");
        plot_out_fixed(f, -spec->y_axis_u, 4);
        plot_out_str(f, " ");
        plot_out_fixed(f, spec->y_axis_v, 4);
        plot_out_str(f, " 0 0)");
    } else if (spec->angle != 0.0) {
        // Counter-clockwise on the sheet is clockwise-negative in the picture.
        plot_out_str(f, " rotate(");
        plot_out_fixed(f, -spec->angle, 1);
        plot_out_str(f, ")");
    }
    // Offsets are scaled by 40 into view-box units, and put_point negates their y as it does for
    // every point.
    if (std::fabs(spec->offset_x) > geom_tolerance || std::fabs(spec->offset_y) > geom_tolerance) {
        plot_out_str(f, " translate(");
        put_point(f, spec->offset_x * 40.0, spec->offset_y * 40.0);
        plot_out_str(f, ")");
    }
    if (spec->width_factor > geom_tolerance) {
        // A horizontal stretch only: the height stays the text's height.
        plot_out_str(f, " scale(");
        // The x scale is ascent times width factor over average width: ascent 0.8, factor 0.5 and
        // average 0.4 give 1.000.
        plot_out_fixed(f, ascent * spec->width_factor / average, 3);
        plot_out_str(f, " 1)");
    }
    plot_out_str(f, "'\n\tfont-family='");
    plot_svg_escape(face, f, " ");
    plot_out_str(f, "' font-size='");
    // Without a font size the height is divided by the ascent: height 3.5 and ascent 0.7 give 5,
    // written as 200.0.
    const double size = spec->font_size >= geom_tolerance ? spec->font_size : spec->height / ascent;
    plot_out_fixed(f, 40.0 * size, 1);
    plot_out_str(f, "'");
    if (spec->bold) plot_out_str(f, " font-weight='bold'");
    if (spec->italic) plot_out_str(f, " font-style='italic'");
    plot_out_str(f, "\n");
    if (const char* anchor = plot_svg_anchor(spec->alignment)) {
        plot_out_str(f, "\ttext-anchor='");
        plot_out_str(f, anchor);
        plot_out_str(f, "'\n");
    }
    plot_out_str(f, "\n\t>");
    plot_svg_escape(spec->text, f, " ");
    plot_out_str(f, "</text>\n");
    return 0;
}

// -1 for a null Document, a row outside 1..count or a file that cannot be opened, otherwise the
// commit's result. Frame flag 0 draws the full sheet with folding marks, text line and label, and
// the device is freed before the commit.
int plot_export_sheet_svg(Document* doc, int row, const char* path) {
    if (doc == nullptr || row < 1 || row > plot_sheet_count(doc, -1)) return -1;
    PlotOutFile out;
    if (plot_out_open(path, &out) != 0) return -1;
    SvgPlotDevice device;
    plot_svg_device_init(&device, doc, out.file);
    plot_render_sheet(&device.base, row, 0);
    plot_svg_device_free(&device);
    return plot_out_commit(&out);
}
