// The sheet renderer: viewports by kind, the frame, the folding marks of the
// DIN formats, the text line, the date and path label, and label codes.
#include "plot/sheet_render.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "dimensions/dimension_display.h"
#include "foundation/date_utils.h"
#include "foundation/image_file.h"
#include "foundation/text_codec.h"
#include "model/drawing_units.h"
#include "model/services_used.h"
#include "ogl2/services_used.h"
#include "plot/plot_device.h"
#include "plot/plot_sheets.h"

namespace {

// What a sheet-content kind (-28..-1) asks of the device; the model and 2D
// kinds are decided before the table is read.
enum class Action : unsigned char {
    none,
    label_code,
    partslist_table,
    sheet_dimension,
    sheet_text,
    label_view,  // then its 2D content
    section_view,
    picture,
};

// A table index is the kind minus -28: -28 maps to 0 and -1 to 27.
constexpr int kTableFirstKind = -28;
constexpr Action kKindActions[28] = {
    Action::label_code,       // -28
    Action::label_code,       // -27
    Action::label_code,       // -26
    Action::partslist_table,  // -25
    Action::none,             // -24 (2D content)
    Action::sheet_dimension,  // -23
    Action::none,             // -22 (2D content)
    Action::none,             // -21 (2D content)
    Action::none,             // -20 (2D content)
    Action::sheet_dimension,  // -19 (stored form of -23)
    Action::none,             // -18 (2D content)
    Action::none,             // -17 (2D content)
    Action::none,             // -16 (2D content)
    Action::none,             // -15 (2D content)
    Action::sheet_dimension,  // -14 (stored form of -23)
    Action::none,             // -13 (2D content)
    Action::none,             // -12 (2D content)
    Action::none,             // -11 (2D content)
    Action::sheet_text,       // -10
    Action::none,             // -9
    Action::label_view,       // -8
    Action::label_view,       // -7
    Action::none,             // -6 (2D content)
    Action::none,             // -5 (2D content)
    Action::section_view,     // -4
    Action::none,             // -3
    Action::none,             // -2
    Action::picture,          // -1
};

using ViewportSlot = int (*)(PlotDevice*, int, int);

// Device slots may be null, and a missing slot simply draws nothing for that viewport.
void call(PlotDevice* dev, ViewportSlot slot, int row, int col) {
    if (slot) slot(dev, row, col);
}

void draw_viewport(PlotDevice* dev, int row, int col) {
    Document* doc = dev->doc;
    const PlotDeviceOps& ops = *dev->ops;
    // Model views are tested first and 2D kinds second, so the table below is read only for the
    // remaining sheet-content kinds.
    const int kind = plot_viewport_kind(*doc, row, col);
    if (plot_is_model_view_kind(kind)) {
        if (ops.model_viewport) {
            // Dimension display is reset before each model viewport, and only when the device can
            // draw one.
            dim_reset_display_all(doc);
            ops.model_viewport(dev, row, col);
        }
        return;
    }
    if (plot_is_2d_kind(kind)) {
        call(dev, ops.content_2d, row, col);
        return;
    }
    // Kinds outside -28..-1 that are neither model nor 2D kinds draw nothing.
    if (kind < kTableFirstKind || kind > -1) return;
    // For example, kind -23 gives index 5, which is sheet_dimension.
    switch (kKindActions[kind - kTableFirstKind]) {
        case Action::none:
            break;
        case Action::label_code:
            plot_draw_label_code(doc, dev, row, col);
            break;
        case Action::partslist_table:
            call(dev, ops.partslist_table, row, col);
            break;
        case Action::sheet_dimension:
            call(dev, ops.sheet_dimension, row, col);
            break;
        case Action::sheet_text: {
            const PlotViewport* vp = plot_viewport_ptr(*doc, row, col);
            // A sheet text viewport without content text is skipped rather than handed to the
            // device.
            if (vp != nullptr && vp->content_text != nullptr) call(dev, ops.sheet_text, row, col);
            break;
        }
        case Action::label_view:
            // The label is drawn before the 2D content, so the content lies over it.
            call(dev, ops.label_view, row, col);
            call(dev, ops.content_2d, row, col);
            break;
        case Action::section_view:
            call(dev, ops.section_view, row, col);
            break;
        case Action::picture:
            call(dev, ops.picture, row, col);
            break;
    }
}

int capability(PlotDevice* dev) {
    // A device without a capability slot counts as 1, which border_rect treats as paper and
    // insets.
    return dev->ops->capability ? dev->ops->capability(dev) : 1;
}

void select_line(PlotDevice* dev, int line_type, int pen) {
    if (dev->ops->line_type) dev->ops->line_type(dev, line_type);
    if (dev->ops->pen) dev->ops->pen(dev, pen);
}

// A segment needs both move and line, and with either slot missing nothing is drawn.
void stroke(PlotDevice* dev, double x0, double y0, double x1, double y1) {
    if (!dev->ops->move || !dev->ops->line) return;
    dev->ops->move(dev, x0, y0);
    dev->ops->line(dev, x1, y1);
}

struct Rect {
    // The field order x0, x1, y0, y1 matches the out-parameter order of the sheet rectangle
    // getters, so &r.x0 … &r.y1 can be passed directly.
    double x0, x1, y0, y1;
};

// The printable rectangle; on paper pulled in by half the outer pen's
// width plus 0.1 mm, so that the whole stroke lies on the paper.
Rect border_rect(PlotDevice* dev, const Document& doc, int row) {
    Rect r{};
    plot_sheet_printable_rect(doc, row, &r.x0, &r.x1, &r.y0, &r.y1);
    if (capability(dev) == 1) {
        // The pen width is in millimetres, and ×40 turns it into plot units. A 0.5 mm pen gives
        // 0.25 × 40 + 4 = 14 units on each side.
        const double inset =
            plot_sheet_pen_width(doc, row, plot_sheet_outer_frame_pen(doc, row)) * 0.5 * 40.0 + 4.0;
        r.x0 += inset;
        r.x1 -= inset;
        r.y0 += inset;
        r.y1 -= inset;
    }
    return r;
}

}  // namespace

// The row is made current and the previous sheet is restored at the end, with dev->row cleared, so
// rendering leaves the Document's current sheet unchanged. Viewports are drawn in column order
// before the frame, so the frame lies over them. The function always returns 0.
int plot_render_sheet(PlotDevice* dev, int row, int frame_flag) {
    Document* doc = dev->doc;
    dev->row = row;
    const int previous = plot_current_sheet(doc, row);
    if (dev->ops->begin_sheet) dev->ops->begin_sheet(dev, row);
    const int count = plot_viewport_count(*doc, row);
    for (int col = 1; col <= count; ++col) draw_viewport(dev, row, col);
    plot_draw_sheet_frame(dev, doc, row);
    // With frame_flag 1 only the viewports and the frame are drawn, without fold marks, text line
    // or label.
    if (frame_flag != 1) {
        // Fold marks are skipped on label sheets (mode 2) even when they are switched on.
        if (plot_sheet_frame_mode(*doc, row) != 2 && plot_sheet_fold_ticks(*doc, row))
            plot_draw_sheet_border(dev, doc, row);
        plot_draw_sheet_remark(dev, doc, row);
        plot_draw_sheet_label(dev, doc, row);
    }
    if (dev->ops->end_sheet) dev->ops->end_sheet(dev, row);
    dev->row = 0;
    plot_current_sheet(doc, previous);
    return 0;
}

void plot_draw_sheet_frame(PlotDevice* dev, Document* doc, int row) {
    const Rect r = border_rect(dev, *doc, row);
    const int mode = plot_sheet_frame_mode(*doc, row);
    if (dev->ops->line_type) dev->ops->line_type(dev, 1);
    if (mode == 1) {
        if (dev->ops->pen) dev->ops->pen(dev, plot_sheet_inner_frame_pen(*doc, row));
        Rect f{};
        plot_sheet_frame_rect(*doc, row, &f.x0, &f.x1, &f.y0, &f.y1);
        plot_draw_closed_rect(dev, f.x0, f.y0, f.x1, f.y1);
    } else if (mode == 2) {
        if (dev->ops->pen) dev->ops->pen(dev, plot_sheet_inner_frame_pen(*doc, row));
        LabelSettings& labels = doc->settings.labels;
        // The grid needs at least one column and row. Cell sizes are floored and written back into
        // the label settings. For example, 8000 units over 3 columns gives 2666, lines at x0+2666
        // and x0+5332, and a last cell 2 units wider.
        const int columns = std::max(labels.label_x, 1);
        const int rows = std::max(labels.label_y, 1);
        labels.label_cell_width = static_cast<int>(std::floor((r.x1 - r.x0) / columns));
        labels.label_cell_height = static_cast<int>(std::floor((r.y1 - r.y0) / rows));
        // Only interior lines are stroked: columns−1 verticals and rows−1 horizontals, the outer
        // border closing the grid.
        for (int i = 1; i < columns; ++i) {
            const double x = r.x0 + static_cast<double>(labels.label_cell_width) * i;
            stroke(dev, x, r.y0, x, r.y1);
        }
        for (int i = 1; i < rows; ++i) {
            const double y = r.y0 + static_cast<double>(labels.label_cell_height) * i;
            stroke(dev, r.x0, y, r.x1, y);
        }
    } else {
        return;  // no frame, and no outer border either
    }
    if (dev->ops->pen) dev->ops->pen(dev, plot_sheet_outer_frame_pen(*doc, row));
    plot_draw_closed_rect(dev, r.x0, r.y0, r.x1, r.y1);
}

void plot_draw_sheet_border(PlotDevice* dev, Document* doc, int row) {
    // Fold marks exist only for metric sheets, and inch mode draws none.
    if (unit_inch_mode(doc, -1)) return;
    const Rect p = border_rect(dev, *doc, row);
    Rect f{};
    plot_sheet_frame_rect(*doc, row, &f.x0, &f.x1, &f.y0, &f.y1);
    double width = 0.0, height = 0.0;
    plot_sheet_size(*doc, row, &width, &height);
    // The truncated short side is compared with the listed short sides ×40. Ties keep the earlier
    // entry, because the comparison is strict. For example, a short side of 11880 units picks
    // index 3 (297).
    const double s = std::trunc(std::min(width, height));
    const bool portrait = height > width;

    // The DIN format whose short side lies nearest.
    constexpr double kShortSides[5] = {841, 594, 420, 297, 210};
    int format = 0;
    for (int k = 1; k < 5; ++k)
        if (std::fabs(kShortSides[k] * 40.0 - s) < std::fabs(kShortSides[format] * 40.0 - s))
            format = k;

    // Marks along the long side (from its start, then from its end) and
    // along the short side (from its start).
    std::vector<double> along_long, along_short;
    // Long-side marks count from the printable start, except the entries taken from long1.
    // Short-side marks count from the printable start only.
    const double long0 = portrait ? p.y0 : p.x0, long1 = portrait ? p.y1 : p.x1;
    const double short0 = portrait ? p.x0 : p.y0;
    switch (format) {
        case 0:
            along_long = {long0 + 800,   long0 + 8400,  long0 + 16000,
                          long0 + 23600, long0 + 31200, long1 - 7600};
            along_short = {short0 + 11880, short0 + 23760};
            break;
        case 1:
            along_long = {long0 + 800, long0 + 8400, long0 + 16000, long1 - 7600};
            along_short = {short0 + 11880};
            break;
        case 2:
            along_long = {long0 + 800, long0 + 8400, long0 + 16080};
            along_short = {short0 + 11880};
            break;
        case 3:
            if (portrait) {
                along_long = {long0 + 800, std::trunc(long1 - 7600)};
            } else {
                along_long = {long0 + 800, long1 - 7600, long1 - 11800};
            }
            break;
        default:
            return;  // A4 has no marks
    }

    select_line(dev, 1, plot_sheet_outer_frame_pen(*doc, row));
    // A tick runs from the printable edge to the frame, and on the opposite side from the frame
    // outward by the same margin width, so both ticks are equally long.
    auto left_right = [&](double y) {
        stroke(dev, p.x0, y, f.x0, y);
        stroke(dev, f.x1, y, f.x1 + (f.x0 - p.x0), y);
    };
    auto bottom_top = [&](double x) {
        stroke(dev, x, p.y0, x, f.y0);
        stroke(dev, x, f.y1, x, f.y1 + (f.y0 - p.y0));
    };
    // In portrait the long side is vertical, so its marks are horizontal ticks at y positions. In
    // landscape the roles swap.
    for (double v : along_long) portrait ? left_right(v) : bottom_top(v);
    for (double v : along_short) portrait ? bottom_top(v) : left_right(v);
}

void plot_draw_sheet_remark(PlotDevice* dev, Document* doc, int row) {
    char text[256] = "";
    plot_sheet_text_line_text(*doc, row, text, sizeof text);
    // Without text, or without a text slot on the device, no remark is drawn.
    if (text[0] == '\0' || !dev->ops->text) return;
    char font[256] = "";
    plot_sheet_text_line_font(*doc, row, font, sizeof font);
    Rect f{};
    plot_sheet_frame_rect(*doc, row, &f.x0, &f.x1, &f.y0, &f.y1);
    DrawTextSpec spec{};
    spec.alignment = 12;
    spec.text = text;
    spec.pen = plot_sheet_text_line_pen(*doc, row);
    spec.font = font;
    spec.height = plot_sheet_text_line_height(*doc, row);
    spec.width_factor = plot_sheet_text_line_width_ratio(*doc, row);
    // The text line sits 200 units (5 mm) in from the frame's lower-left corner.
    dev->ops->text(dev, f.x0 + 200.0, f.y0 + 200.0, &spec);
}

int plot_draw_sheet_label(PlotDevice* dev, Document* doc, int row) {
    const bool date = plot_sheet_show_date(*doc, row) != 0;
    const bool path = plot_sheet_show_file_path(*doc, row) != 0;
    // The function returns 1 only when a label was handed to the device. With both switches off,
    // or with no text slot, it returns 0.
    if ((!date && !path) || !dev->ops->text) return 0;
    std::string label;
    if (date) {
        char today[128] = "";
        format_date_short(today, sizeof today);
        // The date is cut by text_cut_utf8 to 19 and followed by seven spaces when the path
        // follows it.
        label = text_cut_utf8(today, 19);
        if (path) label += "       ";
    }
    if (path) {
        // The buffer is sized from the stored path plus its terminator, so doc_file_path has room
        // for the whole path.
        std::vector<char> file(doc->file_path.size() + 1, '\0');
        doc_file_path(*doc, file.data(), static_cast<int>(file.size()));
        label += file.data();
    }
    char font[256] = "";
    plot_sheet_text_line_font(*doc, row, font, sizeof font);
    Rect p{};
    plot_sheet_printable_rect(*doc, row, &p.x0, &p.x1, &p.y0, &p.y1);
    DrawTextSpec spec{};
    spec.alignment = 1;
    spec.text = label.c_str();
    spec.pen = plot_sheet_file_path_pen(*doc, row);
    spec.font = font;
    spec.height = 2.2;
    // The label's size is fixed at 2.2 rather than taken from the text line height, and it is
    // anchored 84 and 44 units in from the printable lower-left corner.
    dev->ops->text(dev, p.x0 + 84.0, p.y0 + 44.0, &spec);
    return 1;
}

int plot_draw_label_code(Document* doc, PlotDevice* dev, int row, int col) {
    const char* text = plot_viewport_code_text(*doc, row, col);
    if (text == nullptr) return 0;
    std::uint8_t* pixels = nullptr;
    int width = 0;
    // A nonzero status from the bitmap call is returned unchanged before any drawing.
    const int status = plot_qrcode_bitmap(text, -4, &pixels, &width, 8);
    if (status != 0) return status;
    if (dev->ops->image_pixels) {
        const double size = plot_viewport_size(*doc, row, col);
        ImageInfo info;
        info.width = width;
        info.height = width;
        // The code image is square, width × width pixels, and is stretched to the viewport size on
        // both axes at the viewport origin.
        dev->ops->image_pixels(dev, plot_viewport_origin_x(*doc, row, col),
                               plot_viewport_origin_y(*doc, row, col), size, size, &info, pixels);
    }
    // The pixels are freed even when the device has no image slot.
    std::free(pixels);
    return 0;
}
