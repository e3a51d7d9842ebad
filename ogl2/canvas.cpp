// The canvas of a GL window (see canvas.h).
#include "platform/gl_headers.h"

#include "ogl2/canvas.h"

#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <new>

#include "ogl2/offscreen.h"

namespace {

// Binds the canvas texture; GL_UNPACK_ROW_LENGTH is the caller's.
void sub_image(const GlCanvas* c, const CanvasRect& r, const void* pixels) {
    // r.top is used as the texture row: texture rows follow the image's top-down rows, and
    // ogl2_canvas_draw flips them when laying the texture down.
    glBindTexture(GL_TEXTURE_2D, c->texture);
    glTexSubImage2D(GL_TEXTURE_2D, 0, r.x, r.top, r.width, r.height, GL_BGRA, GL_UNSIGNED_BYTE,
                    pixels);
    glBindTexture(GL_TEXTURE_2D, 0);
}

// Whether any of the n words is not zero. Independent lanes over a cache
// line, with no early exit, let the compiler turn the loop into wide loads
// and ORs with few instructions per byte: a canvas is scanned whole after
// every sheet, and most of it is empty.
bool any_set(const std::uint32_t* px, int n) {
    constexpr int kLanes = 16;
    std::uint32_t lanes[kLanes] = {};
    int x = 0;
    for (; x + kLanes <= n; x += kLanes)
        for (int k = 0; k < kLanes; ++k) lanes[k] |= px[x + k];
    std::uint32_t any = 0;
    for (; x < n; ++x) any |= px[x];
    for (const std::uint32_t lane : lanes) any |= lane;
    return any != 0;
}

}  // namespace

// y counts upwards from the canvas bottom; out->top is the matching image row counted from the
// top. Example: height 100, y = 10, height 20 gives top 70, image rows 70 to 89.
bool ogl2_canvas_clip_rect(int canvas_width, int canvas_height, int x, int y, int width, int height,
                           CanvasRect* out) {
    if (x + width - 1 < 0 || x >= canvas_width || y + height - 1 < 0 || y >= canvas_height)
        return false;
    if (x < 0) {
        width += x;
        x = 0;
    }
    if (y < 0) {
        height += y;
        y = 0;
    }
    width = std::min(width, canvas_width - x);
    height = std::min(height, canvas_height - y);
    // Catches zero or negative sizes that passed the overlap test.
    if (width < 1 || height < 1) return false;
    *out = CanvasRect{x, y, width, height, canvas_height - y - height};
    return true;
}

int ogl2_canvas_create(GlCanvas* c, int width, int height) {
    *c = GlCanvas{};
    c->width = width;
    c->height = height;
    // The texture may be larger than the canvas; only the width/texture_width and
    // height/texture_height part of it is ever drawn.
    const int npot = ogl2_has_npot_textures();
    c->texture_width = ogl2_texture_size(width, npot);
    c->texture_height = ogl2_texture_size(height, npot);

    // The texture sizes stay set even here, but no image, painter or texture exists, so every
    // other canvas call returns without doing anything.
    if (width < 1 || height < 1) {
        c->image_status = c->graphics_status = kCanvasNotReady;
        return -1;
    }
    // Allocation failure becomes a status instead of an exception; a null QImage means its pixel
    // memory could not be had.
    c->image = new (std::nothrow) QImage(width, height, QImage::Format_ARGB32_Premultiplied);
    if (c->image == nullptr || c->image->isNull()) {
        delete c->image;
        c->image = nullptr;
        c->image_status = c->graphics_status = kCanvasOutOfMemory;
        return -1;
    }
    c->graphics = new QPainter(c->image);
    // An inactive painter only marks the status; the canvas is still built.
    if (!c->graphics->isActive()) c->graphics_status = kCanvasNotReady;
    c->graphics->setRenderHint(QPainter::Antialiasing, true);
    c->graphics->setRenderHint(QPainter::TextAntialiasing, true);
    c->graphics->setCompositionMode(QPainter::CompositionMode_SourceOver);

    // A new QImage's pixels are not initialised, so it is cleared before the first upload. The
    // texture-sized rectangle is clipped to the canvas.
    ogl2_canvas_clear_rect(c, 0, 0, c->texture_width, c->texture_height);

    // A zero-size buffer makes the copying upload fall back to the direct one.
    ogl2_pixel_buffer_create(&c->unpack, width * height * 4);

    glGenTextures(1, &c->texture);
    glBindTexture(GL_TEXTURE_2D, c->texture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    // Allocated without data; only the canvas part is filled by the upload below.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, c->texture_width, c->texture_height, 0, GL_BGRA,
                 GL_UNSIGNED_BYTE, nullptr);
    glBindTexture(GL_TEXTURE_2D, 0);

    ogl2_canvas_upload_rect_copy(c, 0, 0, width, height);
    return 0;
}

void ogl2_canvas_free(GlCanvas* c) {
    delete c->graphics;  // ends painting before the image goes
    delete c->image;
    ogl2_pixel_buffer_free(&c->unpack);
    if (c->texture != 0) glDeleteTextures(1, &c->texture);
    *c = GlCanvas{};
}

void ogl2_canvas_clear_rect(GlCanvas* c, int x, int y, int width, int height) {
    if (c->graphics == nullptr) return;
    QPainter& p = *c->graphics;
    // The clear works in plain image coordinates, whatever origin ogl2_canvas_set_origin_clip set.
    // The clip stays on this rectangle afterwards.
    p.resetTransform();
    CanvasRect r;
    if (!ogl2_canvas_clip_rect(c->width, c->height, x, y, width, height, &r)) return;
    const QRect rect(r.x, r.top, r.width, r.height);
    p.setClipRect(rect);
    // Source mode writes transparent pixels instead of blending them over, which would leave the
    // old ones unchanged.
    p.setCompositionMode(QPainter::CompositionMode_Source);
    p.fillRect(rect, Qt::transparent);
    p.setCompositionMode(QPainter::CompositionMode_SourceOver);
}

void ogl2_canvas_upload_rect(GlCanvas* c, int x, int y, int width, int height) {
    if (c->image == nullptr || c->texture == 0) return;
    CanvasRect r;
    if (!ogl2_canvas_clip_rect(c->width, c->height, x, y, width, height, &r)) return;
    const uchar* first = c->image->constScanLine(r.top) + static_cast<size_t>(r.x) * 4;
    // GL strides by the image's full rows while taking only r.width texels of each; the row length
    // goes back to 0 because it is shared GL state.
    glPixelStorei(GL_UNPACK_ROW_LENGTH, c->image->bytesPerLine() / 4);
    sub_image(c, r, first);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
}

void ogl2_canvas_upload_rect_copy(GlCanvas* c, int x, int y, int width, int height) {
    if (c->image == nullptr || c->texture == 0) return;
    if (c->unpack.size == 0) {
        ogl2_canvas_upload_rect(c, x, y, width, height);
        return;
    }
    CanvasRect r;
    if (!ogl2_canvas_clip_rect(c->width, c->height, x, y, width, height, &r)) return;
    const size_t row_bytes = static_cast<size_t>(r.width) * 4;
    auto* mapped = static_cast<uchar*>(
        ogl2_pixel_buffer_map(&c->unpack, static_cast<int>(row_bytes * r.height)));
    // Without a mapped buffer the rectangle is uploaded straight from the image.
    if (mapped == nullptr) {
        ogl2_pixel_buffer_unbind(&c->unpack);
        ogl2_canvas_upload_rect(c, x, y, width, height);
        return;
    }
    // Rows are packed tightly into the buffer, so the default row length of 0 fits them.
    for (int row = 0; row < r.height; ++row)
        std::memcpy(mapped + row * row_bytes,
                    c->image->constScanLine(r.top + row) + static_cast<size_t>(r.x) * 4, row_bytes);
    sub_image(c, r, ogl2_pixel_buffer_unmap(&c->unpack));
    ogl2_pixel_buffer_unbind(&c->unpack);
}

void ogl2_canvas_set_origin_clip(GlCanvas* c, int x, int y, int width, int height) {
    if (c->graphics == nullptr) return;
    QPainter& p = *c->graphics;
    // Converts a bottom-up y to an image origin: height 100, x 10, y 20, width 30, height 40 put
    // the origin at (10, 80) and clip to image rows 40 to 79, with drawing at negative y going
    // upwards.
    p.setWorldTransform(QTransform::fromTranslate(x, c->height - y));
    p.setClipRect(QRect(0, -height, width, height));
}

void ogl2_canvas_draw(const GlCanvas* c, int quarter_turns) {
    if (c->texture == 0 || c->texture_width < 1 || c->texture_height < 1) return;
    glEnable(GL_BLEND);
    // The image is premultiplied, so the source colour is added as it is.
    glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    // Image row 0 is the top edge.
    ogl2_draw_texture_over_viewport(
        c->texture, 0.0, static_cast<double>(c->height) / c->texture_height,
        static_cast<double>(c->width) / c->texture_width, 0.0, quarter_turns, GL_REPLACE);
}

QPainter* ogl2_canvas_graphics(GlCanvas* c) {
    return c != nullptr ? c->graphics : nullptr;
}

std::vector<CanvasRect> ogl2_canvas_content(const GlCanvas* c, int band_rows) {
    std::vector<CanvasRect> parts;
    if (c->image == nullptr || c->image->isNull() || band_rows < 1) return parts;
    // Guards against a canvas size that does not match its image.
    const int w = std::min(c->width, c->image->width());
    const int h = std::min(c->height, c->image->height());
    for (int top = 0; top < h; top += band_rows) {
        const int rows = std::min(band_rows, h - top);
        int first = w, last = -1;
        for (int row = top; row < top + rows; ++row) {
            const auto* px = reinterpret_cast<const std::uint32_t*>(c->image->constScanLine(row));
            // Most rows hold nothing: one pass without an early exit rules
            // them out.
            if (!any_set(px, w)) continue;
            int x = 0;
            while (x < w && px[x] == 0) ++x;
            if (x == w) continue;
            first = std::min(first, x);
            int y = w - 1;
            while (y > last && y > x && px[y] == 0) --y;
            last = std::max(last, y);
        }
        if (last < first) continue;
        // Bands are given with y counted upwards: height 100, top 0, 16 rows gives y 84.
        CanvasRect band{first, c->height - top - rows, last - first + 1, rows, top};
        if (!parts.empty()) {
            // Joined with the band above when the two touch and the joined
            // rectangle is not much more than their sum.
            CanvasRect& above = parts.back();
            const int x0 = std::min(above.x, band.x);
            const int x1 = std::max(above.x + above.width, band.x + band.width);
            const long joined = static_cast<long>(x1 - x0) * (above.height + band.height);
            const long apart = static_cast<long>(above.width) * above.height +
                               static_cast<long>(band.width) * band.height;
            // Example: widths 10 and 12 over columns 0 to 12, each 16 rows: joined 384, apart 352
            // plus 88 allows it. Spans at columns 0 to 10 and 90 to 100 give 3200 and stay apart.
            if (above.top + above.height == band.top && joined <= apart + apart / 4) {
                // The joined rectangle keeps the lower band's upward y and the upper band's top
                // row.
                above = CanvasRect{x0, band.y, x1 - x0, above.height + band.height, above.top};
                continue;
            }
        }
        parts.push_back(band);
    }
    return parts;
}
