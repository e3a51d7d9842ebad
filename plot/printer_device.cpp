// The printer plot device (see printer_device.h).
#include "plot/printer_device.h"

#include <QBrush>
#include <QColor>
#include <QImage>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <QPolygonF>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QTransform>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "drawing2d/text_measure.h"
#include "foundation/image_file.h"
#include "foundation/text_records.h"
#include "model/document.h"
#include "model/pens.h"
#include "model/settings_records.h"
#include "ogl2/draw_sink_records.h"
#include "ogl2/services_used.h"
#include "plot/label_codes.h"
#include "plot/plot_sheets.h"
#include "plot/sheet_bitmap.h"
#include "plot/sheet_render.h"
#include "views/plot_view_state.h"

struct PrinterPens {
    QPen pen[40];
    QBrush brush[40];
    double width_mm[40];  // plot-unit width / 40
};

namespace {

constexpr int kPenCount = 39;

PrinterPlotDevice* self(PlotDevice* dev) {
    return reinterpret_cast<PrinterPlotDevice*>(dev);
}

int capability(PlotDevice*) {
    return 1;
}

// round(v) as adding 0.5 and truncating.
double dev_round(double v) {
    return std::trunc(v + 0.5);
}

QPointF dev_point(const PrinterPlotDevice* d, double x, double y) {
    return QPointF(dev_round(d->scale * x), -dev_round(d->scale * y));
}

bool drawing(PrinterPlotDevice* d) {
    return d->painter != nullptr && d->pens != nullptr && d->vectors_off == 0;
}

// The tile renderer of a plot view window.
int window_renderer(void* user, Document* doc, const PrinterBandRequest& r, int width, int height,
                    std::uint8_t* pixels) {
    auto* window = static_cast<Ogl2PlotDisplay*>(user);
    if (window == nullptr) return -1;
    PlotViewState state{r.sheet_id, 0, r.x0, r.x1, r.y0, r.y1};
    TileRequest request{};
    request.window = &state;
    request.orientation = r.orientation;
    request.clear_mask = r.clear_mask;
    request.set_mask = r.set_mask;
    request.texts_off = r.texts_off;
    request.lines_off = r.lines_off;
    request.paper = r.paper;
    request.straight_alpha = 0;
    SheetBitmapBuffer buffer{width, height, 0.0};
    plot_render_sheet_bitmap(doc, window, &buffer, width, pixels, &request);
    return 0;
}

// An affine map taking the three points a[] onto the three points b[].
bool affine_from_triangles(const QPointF a[3], const QPointF b[3], QTransform* out) {
    // det is the cross product of the source edges a1-a0 and a2-a0; it is near zero when the three
    // points are collinear, and then no map exists and the caller draws nothing textured.
    const double det = (a[1].x() - a[0].x()) * (a[2].y() - a[0].y()) -
                       (a[2].x() - a[0].x()) * (a[1].y() - a[0].y());
    if (std::fabs(det) < 1e-12) return false;
    // Columns of the source edges inverted, times the target edges.
    const double i11 = (a[2].y() - a[0].y()) / det, i12 = -(a[2].x() - a[0].x()) / det;
    const double i21 = -(a[1].y() - a[0].y()) / det, i22 = (a[1].x() - a[0].x()) / det;
    const double bx1 = b[1].x() - b[0].x(), by1 = b[1].y() - b[0].y();
    const double bx2 = b[2].x() - b[0].x(), by2 = b[2].y() - b[0].y();
    // Source (u, v) -> target: [bx1 bx2; by1 by2] * inv * (u - a0, v - a0).
    const double m11 = bx1 * i11 + bx2 * i21, m12 = bx1 * i12 + bx2 * i22;
    const double m21 = by1 * i11 + by2 * i21, m22 = by1 * i12 + by2 * i22;
    const double dx = b[0].x() - (m11 * a[0].x() + m12 * a[0].y());
    const double dy = b[0].y() - (m21 * a[0].x() + m22 * a[0].y());
    // QTransform maps (x, y) to (m11 x + m21 y + dx, m12 x + m22 y + dy).
    *out = QTransform(m11, m21, m12, m22, dx, dy);
    return true;
}

// Pixels of 4 bytes (blue, green, red, alpha), bottom row first, as an
// image with the top row first.
QImage image_of(const std::uint8_t* pixels, int width, int height, QImage::Format format) {
    // The wrapping QImage only views the caller's buffer; mirrored() returns an image with its own
    // pixels, so the buffer may be freed once this returns.
    QImage wrapped(pixels, width, height, width * 4, format);
    return wrapped.mirrored(false, true);
}

// Built once: sheets, clipping, pens, lines, dots, fills, texts, pixel images and label views go
// to the printer functions, and every other entry is the base device's; raw moves and lines share
// the normal ones.
const PlotDeviceOps kPrinterOps = [] {
    const PlotDeviceOps& base = *plot_device_base_ops();
    PlotDeviceOps ops{};
    ops.capability = capability;
    ops.begin_sheet = plot_printer_begin_sheet;
    ops.end_sheet = plot_printer_end_sheet;
    ops.model_viewport = base.model_viewport;
    ops.sheet_text = base.sheet_text;
    ops.picture = base.picture;
    ops.section_view = base.section_view;
    ops.label_view = plot_printer_label_view;
    ops.content_2d = base.content_2d;
    ops.sheet_dimension = base.sheet_dimension;
    ops.partslist_table = base.partslist_table;
    ops.clip_begin = plot_printer_clip_begin;
    ops.clip_end = plot_printer_clip_end;
    ops.pen = plot_printer_pen;
    ops.line_type = base.line_type;
    ops.move_phase = base.move_phase;
    ops.line_phase = base.line_phase;
    ops.move = plot_printer_move;
    ops.line = plot_printer_line;
    ops.raw_move = plot_printer_move;
    ops.raw_line = plot_printer_line;
    ops.dot = plot_printer_dot;
    ops.filled_triangle = plot_printer_filled_triangle;
    ops.text = plot_printer_text;
    ops.text_spec = plot_printer_text_spec;
    ops.image_file = base.image_file;
    ops.image_pixels = plot_printer_image_pixels;
    return ops;
}();

}  // namespace

// =============================================================================
// Life
// =============================================================================

void plot_printer_device_init(PrinterPlotDevice* device, Document* doc, QPainter* painter,
                              double scale, Ogl2PlotDisplay* plot_window) {
    *device = PrinterPlotDevice{};
    plot_device_init(&device->base, doc);
    // Set after plot_device_init so that this table is the one the record keeps.
    device->base.ops = &kPrinterOps;
    device->scale = scale;
    device->pen_width_factor = 1.0;
    device->painter = painter;
    // A full band of 4096 x 4096 pixels needs a 64 MiB buffer at 4 bytes a pixel.
    device->band_limit = 4096;
    // Without a plot window, renderer stays null from the zeroing above, and
    // plot_printer_sheet_bitmap returns at once.
    if (plot_window != nullptr) {
        device->renderer = window_renderer;
        device->renderer_user = plot_window;
    }
}

void plot_printer_device_free(PrinterPlotDevice* device) {
    // end_sheet normally frees the pens already; this covers a device freed in the middle of a
    // sheet, and deleting null does nothing.
    delete device->pens;
    device->pens = nullptr;
    plot_device_free(&device->base);
}

// =============================================================================
// Pens
// =============================================================================

void plot_printer_pen_choice(const Document& doc, int row, int n, double rgb[3], double* width) {
    // Sheet pens come first, so an overlay pen numbered 1..20 takes the sheet pen's colour; sheet
    // widths are millimetres and 40 plot units make one, so 0.35 mm becomes 14.
    if (n >= 1 && n <= 20) {
        plot_sheet_pen_colour(doc, row, n, &rgb[0], &rgb[1], &rgb[2]);
        *width = plot_sheet_pen_width(doc, row, n) * 40.0;
    } else if (n == doc_overlay_pen(doc, 37)) {
        rgb[0] = 1.0;
        rgb[1] = 0.0;
        rgb[2] = 0.0;
        *width = 14.0;
    } else if (n == doc_overlay_pen(doc, 25)) {
        rgb[0] = 1.0;
        rgb[1] = 0.5;
        rgb[2] = 0.0;
        *width = 20.0;
    } else {
        // 0.24 plot units scale below one device pixel at common resolutions, so begin_sheet
        // raises it to its 1-pixel minimum.
        rgb[0] = rgb[1] = rgb[2] = 0.0;
        *width = 0.24;
    }
}

void plot_printer_pen_colour(int pen, double* r, double* g, double* b, void* device) {
    auto* d = static_cast<PrinterPlotDevice*>(device);
    // Outside a sheet pens is null, so texts then get the 0.25 grey too.
    if (pen < 0 || d == nullptr || d->pens == nullptr) {
        *r = *g = *b = 0.25;
        return;
    }
    // Pen 0 and pens above 39 borrow pen 1's colour.
    const QColor c = d->pens->pen[(pen >= 1 && pen <= kPenCount) ? pen : 1].color();
    *r = c.red() / 255.0;
    *g = c.green() / 255.0;
    *b = c.blue() / 255.0;
}

void plot_printer_pen(PlotDevice* dev, int pen) {
    PrinterPlotDevice* d = self(dev);
    // Out-of-range pens and calls while not drawing leave the current pen unchanged.
    if (!drawing(d) || pen < 1 || pen > kPenCount) return;
    d->pen = pen;
    d->painter->setPen(d->pens->pen[pen]);
}

// =============================================================================
// Sheet
// =============================================================================

void plot_printer_begin_sheet(PlotDevice* dev, int row) {
    PrinterPlotDevice* d = self(dev);
    // Frees the pens of a sheet whose end_sheet never ran.
    delete d->pens;
    d->pens = new PrinterPens;
    for (int i = 1; i <= kPenCount; ++i) {
        double rgb[3], width = 0.0;
        plot_printer_pen_choice(*dev->doc, row, i, rgb, &width);
        // Channels 0..1 become 0..255 by dev_round: 0.5 gives 127.5, rounded to 128.
        const QColor colour(static_cast<int>(dev_round(rgb[0] * 255.0)),
                            static_cast<int>(dev_round(rgb[1] * 255.0)),
                            static_cast<int>(dev_round(rgb[2] * 255.0)));
        // At 600 dpi the scale is 600/1016, so a 14-unit pen gives 8.27, rounded to 8 pixels.
        const double w = std::max(1.0, dev_round(d->scale * width * d->pen_width_factor));
        d->pens->pen[i] = QPen(QBrush(colour), w, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
        d->pens->brush[i] = QBrush(colour);
        // Kept in millimetres; plot_printer_dot multiplies by 40 to get plot units back.
        d->pens->width_mm[i] = width / 40.0;
    }
    // Cleared so the pens above can draw; it is set again only after the bitmap pass.
    d->vectors_off = 0;
    if (d->painter != nullptr) {
        // Paired with the restore in plot_printer_end_sheet.
        d->painter->save();
        d->painter->setRenderHint(QPainter::Antialiasing, true);
        d->painter->setPen(d->pens->pen[1]);
        d->painter->setBrush(Qt::NoBrush);
    }
    d->pen = 1;

    // Shaded viewports, or the whole sheet as a picture, come from OpenGL.
    int bitmap = plot_sheet_viewports_as_bitmap(*dev->doc, row);
    // Remembers the sheet's own whole-sheet request before the viewport loop can also raise
    // bitmap.
    const int whole = bitmap;
    const int n = plot_viewport_count(*dev->doc, row);
    // The first viewport with either bit of 0x300 set is enough to start the pass.
    for (int c = 1; c <= n && !bitmap; ++c)
        if (plot_viewport_flags(*dev->doc, row, c) & 0x300) bitmap = 1;
    // The bitmap goes onto the page before any vector, so lines and texts lie over it.
    if (bitmap) plot_printer_sheet_bitmap(d, row, whole);
    // Only the whole-sheet case stops vectors and model lines; with only some viewports as bitmap,
    // lines still draw on top.
    d->vectors_off = whole;
    dev->no_model_lines = whole;
}

void plot_printer_end_sheet(PlotDevice* dev, int) {
    PrinterPlotDevice* d = self(dev);
    // restore() then undoes the begin_sheet save, including the antialiasing hint.
    plot_base_clip_end(dev);
    if (d->painter != nullptr) {
        d->painter->setClipping(false);
        d->painter->restore();
    }
    d->pen = 0;
    delete d->pens;
    d->pens = nullptr;
}

void plot_printer_sheet_bitmap(PrinterPlotDevice* d, int row, int whole_sheet) {
    if (d->painter == nullptr || d->renderer == nullptr) return;
    Document* doc = d->base.doc;
    QPainter& p = *d->painter;
    // Counted even when the pass returns early below.
    ++d->bitmap_passes;
    double w = 0.0, h = 0.0;
    plot_sheet_size(*doc, row, &w, &h);
    // 1. The paper's corners on the device.
    const QTransform t = p.deviceTransform();
    // ul is the paper's upper-left (0, h) and lr its lower-right (w, 0), in device pixels after
    // the painter's own transform.
    const QPointF ul = t.map(dev_point(d, 0.0, h));
    const QPointF lr = t.map(dev_point(d, w, 0.0));
    const double e = ul.x(), f = ul.y(), dd = lr.x(), g = lr.y();
    // With plot_print_sheet's plain translation ul is (0, 0) and lr lies right and below, so e <
    // dd and f < g give 0; a flipped y gives 1 and a reversed x gives 2 or 3.
    const int orientation = e < dd ? (f >= g ? 1 : 0) : 2 + (g >= f ? 1 : 0);

    // 2. Its rectangle cut to the device.
    QPaintDevice* device = p.device();
    // Floor and ceil plus one pixel cover partly touched pixels, and the rectangle is cut to the
    // device: a paper edge at 4960.6 gives x1 = min(width, 4962).
    const int x0 = std::max(0, static_cast<int>(std::floor(std::min(e, dd))));
    const int y0 = std::max(0, static_cast<int>(std::floor(std::min(f, g))));
    const int x1 = std::min(device->width(), static_cast<int>(std::ceil(std::max(e, dd))) + 1);
    const int y1 = std::min(device->height(), static_cast<int>(std::ceil(std::max(f, g))) + 1);
    // The paper lies wholly off the device, so nothing is rendered.
    if (x1 <= x0 || y1 <= y0) return;

    // A device point on the sheet: the inverse of the paper's mapping.
    const QTransform to_device = QTransform::fromScale(d->scale, -d->scale) * t;
    bool invertible = false;
    const QTransform to_sheet = to_device.inverted(&invertible);
    if (!invertible) return;

    p.save();
    // Bands are placed in raw device pixels, and a viewport clip left from the vector pass must
    // not cut them.
    p.resetTransform();
    p.setClipping(false);
    p.setCompositionMode(QPainter::CompositionMode_SourceOver);
    const int limit = std::max(1, d->band_limit);
    std::vector<std::uint8_t> pixels;
    // Bands tile the rectangle row by row; the last band in each direction is smaller, so 9000
    // pixels with limit 4096 give 4096, 4096 and 808.
    for (int by = y0; by < y1; by += limit) {
        for (int bx = x0; bx < x1; bx += limit) {
            const int bw = std::min(limit, x1 - bx), bh = std::min(limit, y1 - by);
            // min and max below keep the window ordered whatever the orientation.
            const QPointF a = to_sheet.map(QPointF(bx, by));
            const QPointF b = to_sheet.map(QPointF(bx + bw, by + bh));
            PrinterBandRequest r{};
            r.sheet_id = plot_sheet_id(*doc, row);
            r.x0 = std::min(a.x(), b.x());
            r.x1 = std::max(a.x(), b.x());
            r.y0 = std::min(a.y(), b.y());
            r.y1 = std::max(a.y(), b.y());
            r.orientation = orientation;
            r.clear_mask = 0x1A;
            r.set_mask = 0x800;
            // Texts always come from the vector pass; lines join the bitmap only for the whole
            // sheet.
            r.texts_off = 1;
            r.lines_off = whole_sheet ? 0 : 1;
            // Transparent black: this device always blends alpha.
            r.paper[0] = r.paper[1] = r.paper[2] = r.paper[3] = 0.0;
            // assign() also zeroes the buffer, so an undrawn pixel stays transparent.
            try {
                pixels.assign(static_cast<std::size_t>(bw) * static_cast<std::size_t>(bh) * 4, 0);
            } catch (const std::bad_alloc&) {
                continue;  // that band stays empty
            }
            // A band the renderer refuses stays empty and is not counted.
            if (d->renderer(d->renderer_user, doc, r, bw, bh, pixels.data()) < 0) continue;
            ++d->bands;
            // Premultiplied, as the renderer contract gives them; image_of turns the bottom-first
            // rows over.
            const QImage band =
                image_of(pixels.data(), bw, bh, QImage::Format_ARGB32_Premultiplied);
            p.drawImage(QPoint(bx, by), band);
        }
    }
    // Brings back the transform, clipping and composition mode saved above.
    p.restore();
}

// =============================================================================
// Clipping, lines, dots, fills
// =============================================================================

int plot_printer_clip_begin(PlotDevice* dev, double x0, double y0, double x1, double y1) {
    PrinterPlotDevice* d = self(dev);
    plot_base_clip_begin(dev, x0, y0, x1, y1);
    if (d->painter != nullptr) {
        // (x0, y1) and (x1, y0) become the top-left and bottom-right corners after the y flip;
        // normalized() orders reversed input.
        const QRectF r = QRectF(dev_point(d, x0, y1), dev_point(d, x1, y0)).normalized();
        // setClipRect replaces any earlier clip instead of intersecting with it.
        d->painter->setClipRect(r);
    }
    return 0;
}

int plot_printer_clip_end(PlotDevice* dev) {
    PrinterPlotDevice* d = self(dev);
    plot_base_clip_end(dev);
    if (d->painter != nullptr) d->painter->setClipping(false);
    return 0;
}

// Only records the position; the next line starts there.
void plot_printer_move(PlotDevice* dev, double x, double y) {
    dev->x = x;
    dev->y = y;
}

int plot_printer_line(PlotDevice* dev, double x, double y) {
    PrinterPlotDevice* d = self(dev);
    // The position moves even when not drawing, so later lines of the same path start in the right
    // place.
    if (drawing(d)) d->painter->drawLine(dev_point(d, dev->x, dev->y), dev_point(d, x, y));
    dev->x = x;
    dev->y = y;
    return 0;
}

void plot_printer_dot(PlotDevice* dev, double x, double y) {
    PrinterPlotDevice* d = self(dev);
    if (!drawing(d)) return;
    // Pens outside 1..39 draw with pen 1.
    const int pen = d->pen >= 1 && d->pen <= kPenCount ? d->pen : 1;
    // The radius is half the pen width in plot units: a 14-unit pen gives r = 7.
    const double r = d->pens->width_mm[pen] * 0.5 * 40.0;
    const QPointF a = dev_point(d, x - r, y + r), b = dev_point(d, x + r, y - r);
    QPainter& p = *d->painter;
    p.save();
    p.setPen(Qt::NoPen);
    p.setBrush(d->pens->brush[pen]);
    // One device pixel more to the right and below keeps a 1-pixel pen visible as a dot.
    p.drawEllipse(QRectF(a, QPointF(b.x() + 1.0, b.y() + 1.0)));
    p.restore();
}

void plot_printer_filled_triangle(PlotDevice* dev, double x1, double y1, double x2, double y2,
                                  double x3, double y3, const TriangleFill* fill) {
    PrinterPlotDevice* d = self(dev);
    if (!drawing(d) || fill == nullptr) return;
    const QPointF pts[3] = {dev_point(d, x1, y1), dev_point(d, x2, y2), dev_point(d, x3, y3)};
    QPainter& p = *d->painter;
    p.save();
    p.setPen(Qt::NoPen);
    // Textured when a file is named, or when pixels come with their size.
    const bool textured = fill->image_name != nullptr ||
                          (fill->image_pixels != nullptr && fill->image_size != nullptr);
    bool done = false;
    if (textured) {
        ImageInfo info{};
        std::uint8_t* read = nullptr;
        const std::uint8_t* px = nullptr;
        if (fill->image_name != nullptr) {
            // A file that cannot be read leaves px null, and the triangle is not drawn.
            if (img_read_file(fill->image_name, true, &info, &read) == 0) px = read;
        } else {
            info.width = fill->image_size[0];
            info.height = fill->image_size[1];
            px = static_cast<const std::uint8_t*>(fill->image_pixels);
        }
        if (px != nullptr && info.width > 0 && info.height > 0) {
            const QImage image = image_of(px, info.width, info.height, QImage::Format_ARGB32)
                                     .convertToFormat(QImage::Format_ARGB32_Premultiplied);
            const double iw = info.width;
            QPointF uv[3];
            for (int k = 0; k < 3; ++k)
                uv[k] = QPointF(fill->corner_uvw[k][0] * iw, fill->corner_uvw[k][1] * iw);
            QTransform map;
            // map carries texture pixels onto the device triangle, so the brush lays the image
            // onto it.
            if (affine_from_triangles(uv, pts, &map)) {
                QBrush brush(image);
                brush.setTransform(map);
                p.setBrush(brush);
                p.drawPolygon(pts, 3);
                done = true;
            }
        }
        // Pixels read from a file are freed whether or not they were drawn.
        if (read != nullptr) img_free_pixels(read);
    }
    // A textured fill that could not be drawn leaves the triangle empty instead of falling back to
    // the pen's colour.
    if (!done && !textured) {
        const int pen = fill->pen >= 1 && fill->pen <= kPenCount ? fill->pen : 1;
        p.setBrush(d->pens->brush[pen]);
        p.drawPolygon(pts, 3);
    }
    p.restore();
}

// =============================================================================
// Texts and pictures
// =============================================================================

namespace {

GlTextTransform text_transform(const PrinterPlotDevice* d) {
    // With 40 plot units to the millimetre, 40 * scale is device units per millimetre.
    return GlTextTransform{0.0, 0.0, d->scale, 40.0 * d->scale};
}

}  // namespace

int plot_printer_text(PlotDevice* dev, double x, double y, const DrawTextSpec* spec) {
    PrinterPlotDevice* d = self(dev);
    // Texts check only the painter, so they still draw when vectors_off is set or outside a sheet,
    // where the colour callback gives 0.25 grey.
    if (d->painter == nullptr) return -1;
    const GlTextTransform t = text_transform(d);
    // save and restore keep the text engine's painter changes from reaching later drawing.
    d->painter->save();
    const int rc = text2d_draw_gdiplus(d->painter, &t, x, y, spec,
                                       PenColourProvider{plot_printer_pen_colour, d}, nullptr);
    d->painter->restore();
    return rc;
}

int plot_printer_text_spec(PlotDevice* dev, double x, double y, const TextItemSpec* spec) {
    PrinterPlotDevice* d = self(dev);
    if (d->painter == nullptr) return -1;
    const GlTextTransform t = text_transform(d);
    d->painter->save();
    const int rc =
        text2d_draw_spec(d->painter, &t, x, y, spec, PenColourProvider{plot_printer_pen_colour, d});
    d->painter->restore();
    return rc;
}

void plot_printer_image_pixels(PlotDevice* dev, double x, double y, double width, double height,
                               const ImageInfo* size, const std::uint8_t* pixels) {
    PrinterPlotDevice* d = self(dev);
    if (!drawing(d) || size == nullptr || pixels == nullptr || size->width <= 0 ||
        size->height <= 0)
        return;
    const QImage image = image_of(pixels, size->width, size->height, QImage::Format_ARGB32);
    // The image's top edge is y + height on the sheet; after the y flip that corner is its
    // top-left.
    const QPointF corner = dev_point(d, x, y + height);
    const double w = dev_round(d->scale * width);
    const double h = std::fabs(dev_round(d->scale * height));
    d->painter->drawImage(QRectF(corner.x(), corner.y(), w, h), image);
}

int plot_printer_label_view(PlotDevice* dev, int row, int col) {
    PrinterPlotDevice* d = self(dev);
    // The base drawing goes first, so the code lies over it.
    plot_base_label_view(dev, row, col);
    if (d->painter != nullptr)
        plotte_barcode_in_label(dev->doc, d->painter, d->scale, dev->doc->settings.labels, row,
                                col);
    return 0;
}

// =============================================================================
// Printing
// =============================================================================

int plot_print_sheet(Document* doc, int row, const PrintTarget* target) {
    // Sheet rows count from 1.
    if (doc == nullptr || target == nullptr || row < 1 || row > plot_sheet_count(doc, -1))
        return -1;
    double w = 0.0, h = 0.0;
    plot_sheet_size(*doc, row, &w, &h);
    // Written negated so a NaN size is refused too.
    if (!(w > 0.0) || !(h > 0.0)) return -1;

    QPrinter printer(QPrinter::HighResolution);
    printer.setResolution(target->resolution > 0 ? target->resolution : 600);
    // The sheet's paper, in millimetres; the stored printer name and its
    // settings block belong to another platform's driver and are not used.
    const QPageSize page(QSizeF(w / 40.0, h / 40.0), QPageSize::Millimeter, QString(),
                         QPageSize::ExactMatch);
    // A zero-margin portrait page of exactly the sheet's size: a sheet of 8400 x 11880 units gives
    // 210 x 297 mm.
    printer.setPageLayout(QPageLayout(page, QPageLayout::Portrait, QMarginsF(0, 0, 0, 0)));
    // The origin is the paper's corner, not the printable area's.
    printer.setFullPage(true);
    printer.setDocName(QString::fromUtf8(plot_sheet_name_ptr(*doc, row)));
    if (target->pdf_path != nullptr) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(QString::fromUtf8(target->pdf_path));
    } else if (target->ask) {
        if (QPrinterInfo::availablePrinters().isEmpty())
            printer.setOutputFormat(QPrinter::PdfFormat);
        QPrintDialog dialog(&printer);
        // Cancelling the dialog returns 1 before anything is painted.
        if (dialog.exec() != QDialog::Accepted) return 1;
        // The dialog may have picked another paper: the sheet keeps its own.
        printer.setPageLayout(QPageLayout(page, QPageLayout::Portrait, QMarginsF(0, 0, 0, 0)));
        printer.setFullPage(true);
    }
    QPainter painter;
    if (!painter.begin(&printer)) return -1;
    // Plot units are 1/1016 inch.
    const double scale = printer.resolution() / 1016.0;
    // Moves down by the paper height so the top edge y = h lands on device row 0: dev_point gives
    // -7016, plus 7016.
    painter.translate(0.0, std::trunc(scale * h + 0.5));
    PrinterPlotDevice device;
    plot_printer_device_init(&device, doc, &painter, scale, target->plot_window);
    plot_render_sheet(&device.base, row, 0);
    // Freed before painter.end(), while the painter is still active.
    plot_printer_device_free(&device);
    return painter.end() ? 0 : -1;
}
