// The HPGL plot device (see hpgl_device.h).
#include "plot/hpgl_device.h"

#include <cmath>
#include <string>
#include <string_view>

#include "foundation/degree_math.h"
#include "foundation/text_records.h"
#include "plot/plot_file_out.h"
#include "plot/plot_sheets.h"
#include "plot/sheet_render.h"

namespace {

// Relies on dev being the base record at the start of an HpglPlotDevice, as plot_hpgl_device_init
// sets it up; a PlotDevice of any other kind would be misread here.
HpglPlotDevice* self(PlotDevice* dev) {
    return reinterpret_cast<HpglPlotDevice*>(dev);
}

int capability(PlotDevice*) {
    return 1;
}

// Writes cmd, then x and y with `places` decimals as plot_out_fixed gives them, joined by a comma
// and ended by ';' and a line feed. Moves and lines use 4 places; text anchors, sizes and
// directions use 2.
void put_pair(std::FILE* f, const char* cmd, double x, double y, int places) {
    plot_out_str(f, cmd);
    plot_out_fixed(f, x, places);
    plot_out_str(f, ",");
    plot_out_fixed(f, y, places);
    plot_out_str(f, ";\n");
}

// LB with the text and the ETX that ends the label. ETX or any other
// control character inside would end the label early or reach the plotter
// as a command, so they are left out.
void put_label(std::FILE* f, std::string_view text) {
    // The cast to unsigned char keeps UTF-8 bytes above 0x7F, which are negative as plain char, so
    // only bytes below 0x20 are dropped.
    std::string clean;
    clean.reserve(text.size());
    for (char c : text)
        if (static_cast<unsigned char>(c) >= 0x20) clean.push_back(c);
    plot_out_str(f, "LB");
    plot_out_str(f, clean);
    plot_out_str(f, "\x03;\n");
}

// The text line by line: each line a label, then back to the anchor (after
// the last only with `return_last`); a line feed moves the pen one line
// further down (CP) for the next. Only
// the carriage return of a CR LF pair goes; any other character before a
// line feed is text.
void put_lines(std::FILE* f, std::string_view rest, double x, double y, bool return_last) {
    // k counts the line feeds passed. Each line returns to the anchor first, so CP0,-k goes k
    // lines below it. For "A\nB\nC" the output is label A, PU anchor, CP0,-1, label B, PU anchor,
    // CP0,-2, label C. A text ending in a line feed writes one last empty label.
    for (int k = 1;; ++k) {
        const std::size_t lf = rest.find('\n');
        std::string_view line = rest.substr(0, lf);
        if (lf != std::string_view::npos && !line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        put_label(f, line);
        if (lf == std::string_view::npos) {
            if (return_last) put_pair(f, "PU", x, y, 2);
            break;
        }
        put_pair(f, "PU", x, y, 2);
        rest.remove_prefix(lf + 1);
        plot_out_str(f, "CP0,-");
        plot_out_int(f, k);
        plot_out_str(f, ";\n");
    }
}

// LO, the pen, SI and DI of a text.
void text_setup(PlotDevice* dev, int alignment, int pen, double height, double ratio,
                double angle) {
    std::FILE* f = self(dev)->out;
    plot_out_str(f, "LO");
    plot_out_int(f, plot_hpgl_label_origin(alignment));
    plot_out_str(f, ";\n");
    plot_hpgl_pen(dev, pen);
    // A width factor within the tolerance of 0 becomes 0.6; a negative one is kept as it is. For
    // height 50 and ratio 0.8, SI gets 4.00 and 5.00.
    const double r = std::fabs(ratio) > geom_tolerance ? ratio : 0.6;
    put_pair(f, "SI", height * 0.1 * r, height * 0.1, 2);
    // The run and rise of the angle in degrees: 0 gives DI1.00,0.00 and 90 gives DI0.00,1.00.
    put_pair(f, "DI", math_cos_deg(angle), math_sin_deg(angle), 2);
}

// Built once: viewports, sheet texts, pictures, clipping, dashing and the phased move and line
// come from the base table. Pen, sheet start and end, raw moves, raw lines and texts write HPGL
// here; label views and parts list tables are left null.
const PlotDeviceOps kHpglOps = [] {
    const PlotDeviceOps& base = *plot_device_base_ops();
    PlotDeviceOps ops{};
    ops.capability = capability;
    ops.begin_sheet = plot_hpgl_begin_sheet;
    ops.end_sheet = plot_hpgl_end_sheet;
    ops.model_viewport = base.model_viewport;
    ops.sheet_text = base.sheet_text;
    ops.picture = base.picture;
    ops.section_view = base.section_view;
    ops.label_view = nullptr;
    ops.content_2d = base.content_2d;
    ops.sheet_dimension = base.sheet_dimension;
    ops.partslist_table = nullptr;
    ops.clip_begin = base.clip_begin;
    ops.clip_end = base.clip_end;
    ops.pen = plot_hpgl_pen;
    ops.line_type = base.line_type;
    ops.move_phase = base.move_phase;
    ops.line_phase = base.line_phase;
    ops.move = base.move;
    ops.line = base.line;
    ops.raw_move = plot_hpgl_move;
    ops.raw_line = plot_hpgl_line;
    ops.text = plot_hpgl_text;
    ops.text_spec = plot_hpgl_text_spec;
    return ops;
}();

}  // namespace

// pen starts at 0, so a request for pen 0 writes no SP until another pen has been selected;
// begin_sheet writes SP0 itself.
void plot_hpgl_device_init(HpglPlotDevice* device, Document* doc, std::FILE* out) {
    plot_device_init(&device->base, doc);
    device->base.ops = &kHpglOps;
    device->out = out;
    device->pen = 0;
}

void plot_hpgl_device_free(HpglPlotDevice* device) {
    plot_device_free(&device->base);
    device->out = nullptr;
    device->pen = 0;
}

int plot_hpgl_label_origin(int alignment) {
    if (alignment == 12) return 1;
    if (alignment == 18) return 7;
    return alignment;
}

void plot_hpgl_begin_sheet(PlotDevice* dev, int row) {
    std::FILE* f = self(dev)->out;
    // Initialise, store the pen, chord tolerance mode, solid line type, absolute coordinates, pen
    // up and no rotation, before any pen or scaling is set.
    plot_out_str(f, "IN;\nSP0;\nCT;\nLT;\nPA;\nPU;\nRO0;\n");
    const Document& doc = *dev->doc;
    // Pens 1 to 20 each get a width (PW) and a colour (PC). The sheet's colour parts run 0..1 and
    // are scaled to 0..255, so 0.5 is written as 127.50.
    for (int i = 1; i <= 20; ++i) {
        plot_out_str(f, "PW");
        plot_out_fixed(f, plot_sheet_pen_width(doc, row, i), 2);
        plot_out_str(f, ",");
        plot_out_int(f, i);
        plot_out_str(f, ";\nPC");
        plot_out_int(f, i);
        double rgb[3];
        plot_sheet_pen_colour(doc, row, i, &rgb[0], &rgb[1], &rgb[2]);
        for (double c : rgb) {
            plot_out_str(f, ",");
            plot_out_fixed(f, c * 255.0, 2);
        }
        plot_out_str(f, ";\n");
    }
    double w = 0.0, h = 0.0;
    plot_sheet_size(doc, row, &w, &h);
    // Sheet width and height are cut to whole units before IP and SC, so a width of 8409.6 gives
    // IP0,0,8409,… and SC0,8409,….
    const long long iw = static_cast<long long>(w), ih = static_cast<long long>(h);
    plot_out_str(f, "IP0,0,");
    plot_out_int(f, iw);
    plot_out_str(f, ",");
    plot_out_int(f, ih);
    plot_out_str(f, ";\nSC0,");
    plot_out_int(f, iw);
    plot_out_str(f, ",0,");
    plot_out_int(f, ih);
    plot_out_str(f, ";\n");
}

void plot_hpgl_end_sheet(PlotDevice* dev, int) {
    plot_out_str(self(dev)->out, "PU;\nSP0;\n");
}

// Writes SP only when the pen changes, which keeps repeated selections of the same pen out of the
// file.
void plot_hpgl_pen(PlotDevice* dev, int pen) {
    HpglPlotDevice* d = self(dev);
    if (pen == d->pen) return;
    plot_out_str(d->out, "SP");
    plot_out_int(d->out, pen);
    plot_out_str(d->out, ";\n");
    d->pen = pen;
}

void plot_hpgl_move(PlotDevice* dev, double x, double y) {
    put_pair(self(dev)->out, "PU", x, y, 4);
}

// Never fails: PD to the point, then 0.
int plot_hpgl_line(PlotDevice* dev, double x, double y) {
    put_pair(self(dev)->out, "PD", x, y, 4);
    return 0;
}

// The negated comparison also turns away a height that is NaN. The anchor is moved by the spec's
// offset, and the pen stays after the last line.
int plot_hpgl_text(PlotDevice* dev, double x, double y, const DrawTextSpec* spec) {
    if (spec == nullptr || spec->text == nullptr) return -1;
    // A plotter takes no character size of 0; such a text shows nothing.
    if (!(spec->height > geom_tolerance)) return -1;
    text_setup(dev, spec->alignment, spec->pen, spec->height, spec->width_factor, spec->angle);
    put_pair(self(dev)->out, "PU", x + spec->offset_x, y + spec->offset_y, 2);
    put_lines(self(dev)->out, spec->text, x + spec->offset_x, y + spec->offset_y, false);
    return 0;
}

// No offset here, and the pen goes back to the anchor after the last line as well.
int plot_hpgl_text_spec(PlotDevice* dev, double x, double y, const TextItemSpec* spec) {
    if (spec == nullptr || spec->text == nullptr) return -1;
    if (!(spec->height > geom_tolerance)) return -1;
    text_setup(dev, spec->alignment, spec->pen, spec->height, spec->width_factor, spec->angle);
    put_pair(self(dev)->out, "PU", x, y, 2);
    put_lines(self(dev)->out, spec->text, x, y, true);
    return 0;
}

int plot_export_sheet_hpgl(Document* doc, int row, const char* path) {
    // row must lie in 1..plot_sheet_count(doc, -1). Every write goes to out's file, and the result
    // of plot_out_commit decides the return value.
    if (doc == nullptr || row < 1 || row > plot_sheet_count(doc, -1)) return -1;
    PlotOutFile out;
    if (plot_out_open(path, &out) != 0) return -1;
    HpglPlotDevice device;
    plot_hpgl_device_init(&device, doc, out.file);
    plot_render_sheet(&device.base, row, 0);
    plot_hpgl_device_free(&device);
    return plot_out_commit(&out);
}
