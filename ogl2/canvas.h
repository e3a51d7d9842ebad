// The canvas of a GL window: a 32-bit premultiplied image of the window's
// size (a QImage with its QPainter) into which texts and 2D symbols are
// drawn, uploaded into a texture (GL_BGRA) and blended over the GL picture.
// Rectangles are window pixels from the bottom left; the image's rows count
// from the top. The view windows create and free canvases; the 2D drawing
// paints through ogl2_canvas_graphics. Window context current. Prefix ogl2_.
#pragma once

#include <cstdint>
#include <vector>

#include "ogl2/pixel_buffer.h"

class QImage;
class QPainter;

// Status values kept from the last failing image or painter call.
inline constexpr std::int32_t kCanvasOk = 0;
inline constexpr std::int32_t kCanvasOutOfMemory = 3;
inline constexpr std::int32_t kCanvasNotReady = 1;

struct GlCanvas {
    std::int32_t width, height;                  // pixels
    std::int32_t texture_width, texture_height;  // texture size rule
    QImage* image;                               // premultiplied ARGB, owned
    QPainter* graphics;                          // painting on the image, owned
    std::int32_t image_status;                   // kCanvas* of the last image call
    std::int32_t graphics_status;                // kCanvas* of the last painter call
    GlPixelBuffer unpack;   // width x height x 4 bytes through which the image is uploaded
    std::uint32_t texture;  // GL texture, 0 = none
};

// Makes the image, its painter (antialiasing on), the unpack buffer and the
// texture, all cleared to transparent. 0; -1 when the image cannot be made
// (the record then holds no image, and drawing on it does nothing).
int ogl2_canvas_create(GlCanvas* canvas, int width, int height);
// Frees everything; the record is empty again.
void ogl2_canvas_free(GlCanvas* canvas);
// Clears the rectangle (clipped to the canvas) to transparent; resets the
// painter's transform and leaves its clip on the rectangle.
void ogl2_canvas_clear_rect(GlCanvas* canvas, int x, int y, int width, int height);
// Uploads the rectangle into the texture straight from the image.
void ogl2_canvas_upload_rect(GlCanvas* canvas, int x, int y, int width, int height);
// The same through the pixel unpack buffer.
void ogl2_canvas_upload_rect_copy(GlCanvas* canvas, int x, int y, int width, int height);
// Puts the painter's origin at the pane's lower left corner (y growing
// downwards, the pane being the strip y = -height .. 0) and clips to the pane.
void ogl2_canvas_set_origin_clip(GlCanvas* canvas, int x, int y, int width, int height);
// Blends the canvas texture (premultiplied) over the current viewport,
// turned by quarter turns x 90 degrees.
void ogl2_canvas_draw(const GlCanvas* canvas, int quarter_turns);
// The painter the 2D drawing draws with; null without an image.
QPainter* ogl2_canvas_graphics(GlCanvas* canvas);

// The part of a rectangle inside a width x height canvas, as the canvas
// functions clip it; false when nothing of it is inside. `top` receives
// the rectangle's first image row (rows counted from the top).
struct CanvasRect {
    int x, y, width, height;  // from the bottom left
    int top;                  // image row of its upper edge
};
bool ogl2_canvas_clip_rect(int canvas_width, int canvas_height, int x, int y, int width, int height,
                           CanvasRect* out);

// Where the image holds anything: every band of `band_rows` image rows
// (from the top) with a pixel that is not wholly transparent, cut to the
// columns from its first to its last such pixel; neighbouring bands are
// joined when that adds little. Uploading and blending only these leaves
// the same picture, since transparent texels change nothing. Empty without
// an image or with nothing on it.
std::vector<CanvasRect> ogl2_canvas_content(const GlCanvas* canvas, int band_rows);
