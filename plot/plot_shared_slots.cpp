// The viewport operations every plot device shares: sheet texts, pictures
// (or their placeholder), 2D content with its text fields expanded, and
// sheet dimensions; and the case-insensitive text search and replacement
// the text fields are made with.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "dimensions/dimension_display.h"
#include "drawing2d/dimension_drawing.h"
#include "drawing2d/draw_sink.h"
#include "drawing2d/text_services.h"
#include "foundation/date_utils.h"
#include "foundation/degree_math.h"
#include "foundation/number_text.h"
#include "foundation/text_codec.h"
#include "model/dimension_key.h"
#include "model/edge_chains.h"
#include "ogl2/camera_setup.h"
#include "ogl2/services_used.h"
#include "plot/plot_device.h"
#include "plot/plot_sheets.h"

namespace {

// Tests for a UTF-8 continuation byte (10xxxxxx), so that a match can only start and end on a
// character boundary.
bool continuation_byte(unsigned char c) {
    return (c & 0xC0) == 0x80;
}

// Folds ASCII letters only. Bytes of other characters must be equal to match.
char fold(char c) {
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

// Text of a fixed field that need not be terminated.
std::string field_text(const char* field, std::size_t size) {
    // strnlen stops at the first NUL or after size bytes, so a field filled to its full width
    // still yields a bounded string.
    return std::string(field, strnlen(field, size));
}

// Millimetres from the viewport origin to plot units on the sheet.
double sheet_x(double ox, double mm) {
    // Converts at 40 plot units a millimetre and serves for y as well. For example, origin 1000
    // and 5 mm give 1200.
    return ox + mm * 40.0;
}

bool has_text_slot(const PlotDevice* dev) {
    return dev->ops->text_spec != nullptr || dev->ops->text != nullptr;
}

// One text through text_spec when the device has it, else through text.
void draw_text(PlotDevice* dev, double x, double y, const TextItemSpec& spec) {
    // text_spec is preferred. On the fallback to text, every field but layout_width is copied
    // over, so the layout width is lost there.
    if (dev->ops->text_spec) {
        dev->ops->text_spec(dev, x, y, &spec);
        return;
    }
    if (!dev->ops->text) return;
    DrawTextSpec style{};
    style.angle = spec.angle;
    style.alignment = spec.alignment;
    style.text = spec.text;
    style.pen = spec.pen;
    style.font = spec.font;
    style.height = spec.height;
    style.width_factor = spec.width_factor;
    style.bold = spec.bold;
    style.italic = spec.italic;
    dev->ops->text(dev, x, y, &style);
}

// A point of the drawing by its signed number; false outside the table.
bool content_point(const Drawing2D& d, int number, double* x, double* y) {
    // The sign of the number is ignored. Points are numbered from 1 to pointCount.
    const int n = number < 0 ? -number : number;
    if (d.points == nullptr || n < 1 || n > d.pointCount) return false;
    *x = d.points[n][0];
    *y = d.points[n][1];
    return true;
}

void draw_content_files(PlotDevice* dev, const Drawing2D& d, double ox, double oy) {
    // Needs the image_file slot and both tables. Files are numbered from 1, and an empty name is
    // passed over.
    if (!dev->ops->image_file || d.fileNames == nullptr || d.fileBoxes == nullptr) return;
    for (int i = 1; i <= d.fileCount; ++i) {
        const std::string name = field_text(d.fileNames[i], sizeof d.fileNames[i]);
        if (name.empty()) continue;
        // x0, x1, y0, y1 in millimetres from the origin.
        const double* box = d.fileBoxes[i];
        const double x0 = sheet_x(ox, box[0]), x1 = sheet_x(ox, box[1]);
        const double y0 = sheet_x(oy, box[2]), y1 = sheet_x(oy, box[3]);
        // A negative result from image_file draws the placeholder, with its cross over the same
        // box as its frame.
        if (dev->ops->image_file(dev, x0, y0, x1 - x0, y1 - y0, name.c_str()) < 0)
            plot_draw_picture_placeholder(dev, x0, y0, x1 - x0, y1 - y0, x0, y0, x1 - x0, y1 - y0,
                                          name.c_str());
    }
}

void draw_content_segments(PlotDevice* dev, Drawing2D* d, double ox, double oy) {
    if (d->segmentCount <= 0 || d->segmentStart == nullptr || d->segmentEnd == nullptr ||
        d->segmentLineType == nullptr || d->segmentPen == nullptr)
        return;
    // The running path length at each segment's ends, so that dashes run on
    // across the joints of a chain.
    const std::size_t n = static_cast<std::size_t>(d->segmentCount) + 1;
    // Both vectors are indexed from 1 to segmentCount. Their buffers are lent to the drawing for
    // doc_drawing_path_lengths to fill, and the pointers are reset after the loop because the
    // vectors die with this call.
    std::vector<double> starts(n, 0.0), ends(n, 0.0);
    d->startLengths = starts.data();
    d->endLengths = ends.data();
    doc_drawing_path_lengths(dev->doc, d);
    for (int i = 1; i <= d->segmentCount; ++i) {
        // Line type 0 is not drawn. Pen and line type are set before the end points are checked,
        // so a skipped segment can still leave them changed.
        if (d->segmentLineType[i] == 0) continue;
        if (dev->ops->line_type) dev->ops->line_type(dev, d->segmentLineType[i]);
        if (dev->ops->pen) dev->ops->pen(dev, d->segmentPen[i]);
        double ax, ay, bx, by;
        // A start number of 0 or below is skipped here, although content_point would accept a
        // negative one.
        if (d->segmentStart[i] <= 0 || !content_point(*d, d->segmentStart[i], &ax, &ay) ||
            !content_point(*d, d->segmentEnd[i], &bx, &by))
            continue;
        // The path lengths are in millimetres and are scaled to plot units for the dash phase.
        if (dev->ops->move_phase)
            dev->ops->move_phase(dev, sheet_x(ox, ax), sheet_x(oy, ay), starts[i] * 40.0);
        if (dev->ops->line_phase)
            dev->ops->line_phase(dev, sheet_x(ox, bx), sheet_x(oy, by), ends[i] * 40.0);
    }
    d->startLengths = nullptr;
    d->endLengths = nullptr;
}

void draw_content_texts(PlotDevice* dev, const Drawing2D& d, int row, int col, double ox,
                        double oy) {
    if (!has_text_slot(dev) || d.items == nullptr) return;
    const Document& doc = *dev->doc;
    // In an object view only the first item is used, and then the loop breaks.
    const bool object_view = plot_viewport_kind(doc, row, col) == kPlotKindObjectView;
    std::vector<char> buffer(kPlotTextFieldBuffer, '\0');
    for (int i = 1; i <= d.itemCount; ++i) {
        const Drawing2DItem& item = d.items[i];
        const std::string font = field_text(item.font, sizeof item.font);
        TextItemSpec spec{};
        spec.angle = item.angle;
        spec.alignment = item.code;
        spec.pen = item.pen;
        spec.font = font.c_str();
        spec.height = item.height;
        spec.width_factor = item.widthRatio;
        spec.bold = item.bold;
        spec.italic = item.italic;
        if (object_view) {
            // The first text holds the persistent id of the part whose
            // position number is shown, sized to its measured width.
            const std::string number = plot_viewport_object_position_number(doc, row, col);
            if (!number.empty()) {
                spec.text = number.c_str();
                // The layout width is 1.2 times the measured width of the number.
                spec.layout_width = text2d_measure_string(number.c_str(), font.c_str(), item.height,
                                                          item.widthRatio, 0, 0) *
                                    1.2;
                draw_text(dev, sheet_x(ox, item.x), sheet_x(oy, item.y), spec);
            }
            break;
        }
        // A missing text or a lone "?" is not drawn.
        if (item.text == nullptr || std::strcmp(item.text, "?") == 0) continue;
        plot_expand_text_fields(doc, buffer.data(), item.text, row);
        // A text that expands to nothing is not drawn.
        if (buffer[0] == '\0') continue;
        spec.text = buffer.data();
        spec.layout_width = item.width;
        draw_text(dev, sheet_x(ox, item.x), sheet_x(oy, item.y), spec);
    }
}

}  // namespace

// =============================================================================
// Text fields
// =============================================================================

int plot_find_text_nocase(const char* text, const char* key) {
    // Returns the byte offset of the first match, or -1 when there is none or when text, key or
    // key's first character is missing. For example, "$no" in "x $NO y" gives 2.
    if (text == nullptr || key == nullptr || key[0] == '\0') return -1;
    const std::size_t k = std::strlen(key);
    for (std::size_t i = 0; text[i] != '\0'; ++i) {
        if (continuation_byte(static_cast<unsigned char>(text[i]))) continue;
        std::size_t j = 0;
        while (j < k && text[i + j] != '\0' && fold(text[i + j]) == fold(key[j])) ++j;
        if (j == k && !continuation_byte(static_cast<unsigned char>(text[i + k])))
            return static_cast<int>(i);
    }
    return -1;
}

int plot_replace_text_nocase(char* buffer, const char* key, const char* replacement, int size) {
    // Returns how many matches were replaced. With none, the buffer is left exactly as it was.
    if (buffer == nullptr || size <= 0 || key == nullptr || key[0] == '\0') return 0;
    const std::string_view with = replacement != nullptr ? replacement : "";
    // size counts the terminator, so at most size - 1 bytes of text are kept.
    const std::size_t limit = static_cast<std::size_t>(size) - 1;
    const std::size_t k = std::strlen(key);
    std::string out;
    const char* rest = buffer;
    int count = 0;
    // The search goes on in the original text after each match, so an
    // inserted text is never searched again.
    for (int at; (at = plot_find_text_nocase(rest, key)) >= 0 && out.size() <= limit;) {
        out.append(rest, static_cast<std::size_t>(at));
        out.append(with);
        rest += at + static_cast<int>(k);
        ++count;
    }
    if (count == 0) return 0;
    if (out.size() <= limit) out.append(rest);
    // Cuts the text to at most limit bytes before it is copied back over the original.
    const std::string_view kept = text_cut_utf8(out, limit);
    std::memcpy(buffer, kept.data(), kept.size());
    buffer[kept.size()] = '\0';
    return count;
}

// buffer must hold kPlotTextFieldBuffer bytes, because the source is cut to one less than that
// before expansion.
void plot_expand_text_fields(const Document& doc, char* buffer, const char* text, int row) {
    const std::string_view source = text != nullptr ? text : "";
    const std::string_view kept =
        text_cut_utf8(source, static_cast<std::size_t>(kPlotTextFieldBuffer) - 1);
    std::memcpy(buffer, kept.data(), kept.size());
    buffer[kept.size()] = '\0';

    // Each key is a separate pass over the result of the passes before it. A date, number or sheet
    // name that holds a later field is therefore expanded too.
    char date[128] = "";
    format_date_short(date, sizeof date);
    plot_replace_text_nocase(buffer, "$DATE", date);
    const std::string number = format_int(row);
    for (const char* key : {"$NUMBER", "$NO", "$NR"})
        plot_replace_text_nocase(buffer, key, number.c_str());
    plot_replace_text_nocase(buffer, "$NAME", plot_sheet_name_ptr(doc, row));
    // From line 12 down, so that "$LINE1" cannot take the start of
    // "$LINE12", and the double-dollar field before the single one.
    for (int n = 12; n >= 1; --n) {
        const ProjectHeaderLine& line = doc.project_header.lines[n - 1];
        const std::string field = "$LINE" + std::to_string(n);
        // "$$LINEn" takes the line's label and "$LINEn" its text.
        plot_replace_text_nocase(buffer, ("$" + field).c_str(),
                                 field_text(line.label, sizeof line.label).c_str());
        plot_replace_text_nocase(buffer, field.c_str(),
                                 field_text(line.text, sizeof line.text).c_str());
    }
}

// =============================================================================
// Sheet texts and pictures
// =============================================================================

int plot_slot_sheet_text(PlotDevice* dev, int row, int col) {
    const Document& doc = *dev->doc;
    char* text = nullptr;
    // The text is freed on both paths. A nonzero result from plot_viewport_content_text makes the
    // slot return -1 with nothing drawn.
    if (plot_viewport_content_text(doc, row, col, &text) != 0) {
        std::free(text);
        return -1;
    }
    double x0, y0, x1, y1;
    plot_viewport_window(doc, row, col, &x0, &y0, &x1, &y1);
    char font[32] = "";
    plot_viewport_text_font(doc, row, col, font, sizeof font);
    TextItemSpec spec{};
    spec.angle = plot_viewport_text_angle(doc, row, col);
    spec.alignment = plot_viewport_text_align(doc, row, col);
    spec.layout_width = plot_viewport_text_layout_width(doc, row, col);
    spec.text = text;
    spec.pen = plot_viewport_text_pen(doc, row, col);
    spec.font = font;
    plot_viewport_text_height_ratio(doc, row, col, &spec.height, &spec.width_factor);
    plot_viewport_text_style(doc, row, col, &spec.bold, &spec.italic);
    // The text is anchored at the window's x0 and y1 corner, converted to sheet units.
    draw_text(dev, plot_viewport_to_sheet_x(doc, row, col, x0),
              plot_viewport_to_sheet_y(doc, row, col, y1), spec);
    std::free(text);
    return 0;
}

// Draws the picture file at the viewport origin, clipped to the overlap of the viewport window and
// the sheet frame. When the file cannot be drawn, it draws the placeholder instead.
int plot_slot_picture(PlotDevice* dev, int row, int col) {
    const Document& doc = *dev->doc;
    double w[4];
    plot_viewport_window(doc, row, col, &w[0], &w[1], &w[2], &w[3]);
    const double X0 = plot_viewport_to_sheet_x(doc, row, col, w[0]);
    const double Y0 = plot_viewport_to_sheet_y(doc, row, col, w[1]);
    const double X1 = plot_viewport_to_sheet_x(doc, row, col, w[2]);
    const double Y1 = plot_viewport_to_sheet_y(doc, row, col, w[3]);
    char file[260] = "";
    plot_viewport_text(doc, row, col, file, sizeof file);
    if (dev->ops->clip_begin) {
        double fx0, fx1, fy0, fy1;
        plot_sheet_frame_rect(doc, row, &fx0, &fx1, &fy0, &fy1);
        // min and max order the corners, so a window given in either direction clips the same
        // rectangle.
        dev->ops->clip_begin(dev, std::max(fx0, std::min(X0, X1)), std::max(fy0, std::min(Y0, Y1)),
                             std::min(fx1, std::max(X0, X1)), std::min(fy1, std::max(Y0, Y1)));
    }
    int result = -1;
    if (dev->ops->image_file) {
        const double ox = plot_viewport_origin_x(doc, row, col);
        const double oy = plot_viewport_origin_y(doc, row, col);
        const double width = plot_viewport_size(doc, row, col);
        const double aspect = plot_viewport_aspect(doc, row, col);
        // An aspect ratio close to zero makes the picture square rather than dividing by it.
        const double height = std::fabs(aspect) > geom_tolerance ? width / aspect : width;
        result = dev->ops->image_file(dev, ox, oy, width, height, file);
        // The placeholder frame takes the picture's rectangle. Its cross spans the viewport
        // window.
        if (result < 0)
            plot_draw_picture_placeholder(dev, ox, oy, width, height, X0, Y0, X1 - X0, Y1 - Y0,
                                          file);
    }
    if (dev->ops->clip_end) dev->ops->clip_end(dev);
    return result;
}

// Draws the rectangle as four lines back to its first corner. It draws nothing unless the device
// has both move and line.
void plot_draw_closed_rect(PlotDevice* dev, double x0, double y0, double x1, double y1) {
    if (!dev->ops->move || !dev->ops->line) return;
    dev->ops->move(dev, x0, y0);
    dev->ops->line(dev, x1, y0);
    dev->ops->line(dev, x1, y1);
    dev->ops->line(dev, x0, y1);
    dev->ops->line(dev, x0, y0);
}

// The placeholder uses pen 1 and line type 1. The cross is drawn while the caller's clip is still
// on.
void plot_draw_picture_placeholder(PlotDevice* dev, double x, double y, double w, double h,
                                   double cross_x, double cross_y, double cross_w, double cross_h,
                                   const char* file) {
    if (dev->ops->pen) dev->ops->pen(dev, 1);
    if (dev->ops->line_type) dev->ops->line_type(dev, 1);
    if (dev->ops->move && dev->ops->line) {
        dev->ops->move(dev, cross_x, cross_y);
        dev->ops->line(dev, cross_x + cross_w, cross_y + cross_h);
        dev->ops->move(dev, cross_x, cross_y + cross_h);
        dev->ops->line(dev, cross_x + cross_w, cross_y);
    }
    // The frame is cut to the clip window by hand and drawn unclipped.
    const bool clipped = dev->clip_on != 0;
    const double cx0 = dev->clip_x0, cy0 = dev->clip_y0, cx1 = dev->clip_x1, cy1 = dev->clip_y1;
    double x0 = x, y0 = y, x1 = x + w, y1 = y + h;
    if (clipped) {
        if (dev->ops->clip_end) dev->ops->clip_end(dev);
        dev->clip_on = 0;
        x0 = std::max(x0, cx0);
        y0 = std::max(y0, cy0);
        x1 = std::min(x1, cx1);
        y1 = std::min(y1, cy1);
    }
    // Nothing of the box lies inside the window: no frame, no name.
    if (x0 <= x1 && y0 <= y1) {
        plot_draw_closed_rect(dev, x0, y0, x1, y1);
        if (dev->ops->text_spec) {
            TextItemSpec spec{};
            spec.alignment = 5;
            // The layout width is the frame's width in millimetres less 2 mm. The name is placed
            // at the centre of the frame.
            spec.layout_width = (x1 - x0) / 40.0 - 2.0;
            spec.text = file != nullptr ? file : "";
            spec.pen = 1;
            spec.font = "Arial";
            spec.height = 3.0;
            dev->ops->text_spec(dev, (x0 + x1) * 0.5, (y0 + y1) * 0.5, &spec);
        }
    }
    if (clipped) {
        if (dev->ops->clip_begin) {
            dev->ops->clip_begin(dev, cx0, cy0, cx1, cy1);
        } else {
            dev->clip_on = 1;
        }
    }
}

// =============================================================================
// 2D content and sheet dimensions
// =============================================================================

int plot_slot_2d_content(PlotDevice* dev, int row, int col) {
    // Pictures go first, then segments, then texts, so on a device that paints in order the texts
    // lie on top.
    Document* doc = dev->doc;
    const double ox = plot_viewport_origin_x(*doc, row, col);
    const double oy = plot_viewport_origin_y(*doc, row, col);
    Drawing2D* content = plot_viewport_content_mut(doc, row, col);
    // Returns -1 when the viewport has no 2D content.
    if (content == nullptr) return -1;
    draw_content_files(dev, *content, ox, oy);
    draw_content_segments(dev, content, ox, oy);
    draw_content_texts(dev, *content, row, col, ox, oy);
    return 0;
}

int plot_slot_sheet_dimension(PlotDevice* dev, int row, int col) {
    Document* doc = dev->doc;
    DimensionDisplayCache* cache = dim_display_cache(doc, row, col);
    if (cache == nullptr) return -1;
    int first = 0, second = 0;
    plot_sheet_dimension_refs(*doc, row, col, &first, &second);
    // The second reference is the id of the measured viewport. It is looked up as an index on the
    // same sheet.
    const int ref = plot_viewport_index_by_id(*doc, row, second);
    if (ref <= 0) return -1;  // the measured viewport is gone
    const int kind = plot_viewport_kind(*doc, row, ref);

    ViewCamera camera{};
    ViewTransform view{};
    // The signed kind is used to rebuild the cached display when it is invalid. Drawing below uses
    // its absolute value.
    plot_viewport_view_transform(doc, &camera, &view, kind, row, ref);
    if (!cache->valid) {
        double alpha = 0.0, beta = 0.0;
        plot_viewport_angles(*doc, row, ref, &alpha, &beta);
        // The key spans just this sheet and column.
        const DimensionKey key{row, row, col, col};
        dim_build_display(doc, key, &view, alpha, beta);
    }

    PlotDrawSink sink;
    sink_plot_init(&sink, dev);
    sink.offset_x = plot_viewport_origin_x(*doc, row, col);
    // The sink shifts everything drawn by this viewport's origin on the sheet.
    sink.offset_y = plot_viewport_origin_y(*doc, row, col);
    ViewCamera drawn_camera{};
    ViewTransform drawn{};
    plot_viewport_view_transform(doc, &drawn_camera, &drawn, std::abs(kind), row, ref);
    // The parts are drawn in order: terminators, extension lines, dimension lines, then texts.
    annot_draw_dim_terminators(doc, col, &sink.base, &drawn, row);
    annot_draw_dimension_extension_lines(doc, col, &sink.base, &drawn, row);
    annot_draw_dim_lines(doc, col, &sink.base, &drawn, row);
    annot_draw_dimension_texts(doc, col, &sink.base, &drawn, row);
    sink_plot_free(&sink);
    return 0;
}
