// Sheet bitmaps through OpenGL tiles (see sheet_bitmap.h).
#include "platform/gl_headers.h"

#include "plot/sheet_bitmap.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "ogl2/canvas.h"
#include "ogl2/offscreen.h"
#include "ogl2/shared_context.h"
#include "ogl2/viewport.h"
#include "plot/plot_gl_device.h"
#include "plot/plot_sheets.h"
#include "plot/sheet_render.h"
#include "views/plot_display.h"
#include "views/plot_navigation.h"
#include "views/plot_view_state.h"
#include "views/view_messages.h"

namespace {

// The sheet point of buffer point (u, v).
void map_point(const PlotViewState& w, int code, double W, double H, double u, double v, double* x,
               double* y) {
    // `code` selects a quarter turn of the buffer against the sheet, and W and H are the buffer's
    // size. With code 0, u = W reaches x1. With code 2, the buffer origin (0, 0) maps to (x1, y1).
    // The odd codes swap the axes, so v runs along x.
    const double dx = w.x1 - w.x0, dy = w.y1 - w.y0;
    switch (code & 3) {
        case 0:
            *x = w.x0 + dx * u / W;
            *y = w.y0 + dy * v / H;
            break;
        case 1:
            *x = w.x0 + dx * v / H;
            *y = w.y0 + dy * (W - u) / W;
            break;
        case 2:
            *x = w.x0 + dx * (W - u) / W;
            *y = w.y0 + dy * (H - v) / H;
            break;
        default:
            *x = w.x0 + dx * (H - v) / H;
            *y = w.y0 + dy * u / W;
            break;
    }
}

}  // namespace

void plot_tile_window(const PlotViewState& window, int orientation, int width, int height, int px,
                      int py, int pw, int ph, double out[4]) {
    // Both corners are mapped and then sorted, because a turn can reverse either axis; the result
    // is x0, x1, y0, y1 of the sheet under the pixel rectangle.
    double ax, ay, bx, by;
    map_point(window, orientation, width, height, px, py, &ax, &ay);
    map_point(window, orientation, width, height, px + pw, py + ph, &bx, &by);
    out[0] = std::min(ax, bx);
    out[1] = std::max(ax, bx);
    out[2] = std::min(ay, by);
    out[3] = std::max(ay, by);
}

void plot_unpremultiply(std::uint8_t* pixels, int width, int height, int row_length) {
    // Pixels have four bytes with alpha in the fourth. row_length counts pixels, so any padding at
    // the end of each row is skipped.
    for (int r = 0; r < height; ++r) {
        std::uint8_t* p = pixels + static_cast<std::size_t>(r) * row_length * 4;
        for (int c = 0; c < width; ++c, p += 4) {
            const int a = p[3];
            // Fully transparent pixels stay unchanged, which also avoids dividing by zero.
            if (a == 0) continue;
            for (int k = 0; k < 3; ++k)
                p[k] = static_cast<std::uint8_t>(std::min(255L, std::lround(p[k] * 255.0 / a)));
        }
    }
}

void plot_render_sheet_bitmap(Document* doc, Ogl2PlotDisplay* window, SheetBitmapBuffer* buffer,
                              int row_length, std::uint8_t* pixels, const TileRequest* request) {
    // Any null argument returns without touching the buffer.
    if (doc == nullptr || window == nullptr || buffer == nullptr || pixels == nullptr ||
        request == nullptr || request->window == nullptr)
        return;
    const int cw = window->client_width(), ch = window->client_height();
    const int W = buffer->width, H = buffer->height;
    // A row_length below the buffer width would make rows overlap, so it returns.
    if (cw < 1 || ch < 1 || W < 1 || H < 1 || row_length < W) return;
    // Every pixel address must fit.
    if (static_cast<double>(row_length) * H * 4.0 >
        static_cast<double>(std::numeric_limits<std::ptrdiff_t>::max()))
        return;
    // A failed setup, or missing GL objects, returns before anything is drawn.
    if (window->Setup() != 0 || !window->has_gl_objects()) return;

    // 1. The sheet and the window.
    const PlotViewState& sheet_window = *request->window;
    const int row = plot_sheet_index_by_id(*doc, sheet_window.sheet_id);
    // A sheet id that is not found gives an index below 1, and nothing is drawn.
    if (row < 1) return;
    const int code = request->orientation & 3;
    // Odd orientation codes are quarter turns, so the GL tile has the buffer tile's sides swapped.
    const bool turned = (code & 1) != 0;

    // 2.-3.
    const int t = std::min(cw, ch);
    window->MakeCurrent();
    PlotRenderTargets targets{};
    window->GetRenderTargets(&targets);
    GlCanvas* canvas = targets.canvas;
    const int canvas_w = canvas->width, canvas_h = canvas->height;
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    // A row length in pixels, with alignment 1, lets glReadPixels write each tile straight into
    // its place in the larger buffer.
    glPixelStorei(GL_PACK_ROW_LENGTH, row_length);

    // 4. Band by band, tile by tile.
    for (int y = 0; y < H; y += t) {
        for (int x = 0; x < W; x += t) {
            // Tiles at the right and bottom edges are cut to what is left: W 1000 with t 400 gives
            // tile widths 400, 400 and 200.
            const int tw = std::min(t, W - x), th = std::min(t, H - y);
            const int gw = turned ? th : tw, gh = turned ? tw : th;
            // 4.1 The canvas as large as the GL tile; the tile's window.
            canvas->width = gw;
            canvas->height = gh;
            double win[4];
            plot_tile_window(sheet_window, code, W, H, x, y, tw, th, win);
            PlotViewState tile{sheet_window.sheet_id,
                               kPlotViewWindowSet | kPlotViewKeepWindow,
                               win[0],
                               win[1],
                               win[2],
                               win[3]};
            ViewTransform camera{};
            // The camera sees only the tile's window, at the GL tile's proportion.
            view_plot_camera_setup(&camera, &tile, static_cast<double>(gw) / gh);

            // 4.2 Viewport, canvas origin and clip.
            const ViewPaneRect rect{0, 0, gw, gh, static_cast<double>(gw) / gh};
            ogl2_set_viewport(&rect);
            ogl2_canvas_set_origin_clip(canvas, 0, 0, gw, gh);

            // 4.3 The sheet through an OpenGL device that renders for output.
            GlPlotDevice device;
            plot_gl_device_init(&device, doc);
            device.capability = 1;
            device.viewport = rect;
            device.aspect = rect.aspect;
            device.camera = &camera;
            device.clear_mask = request->clear_mask;
            device.set_mask = request->set_mask;
            for (int i = 0; i < 4; ++i)
                device.paper[i] = request->paper != nullptr ? request->paper[i] : 1.0;
            device.texts_off = request->texts_off;
            device.lines_off = request->lines_off;
            device.state = targets.state;
            device.buffers = targets.buffers;
            device.frame_copy = targets.frame_copy;
            device.frames[0] = targets.frames[0];
            device.frames[1] = targets.frames[1];
            device.canvas = canvas;
            plot_render_sheet(&device.base, row, 0);
            plot_gl_device_free(&device);
            // The window's context is made current again before the GL calls that follow.
            window->MakeCurrent();

            // 4.4 Frame and canvas, turned, into the off-screen framebuffer.
            ogl2_canvas_upload_rect(canvas, 0, 0, gw, gh);
            FrameTexture* target = targets.frames[0];
            // The target takes the unturned tile size, which is the size the buffer receives.
            ogl2_frame_texture_resize(target, tw, th, targets.buffers);
            const ViewPaneRect out{0, 0, tw, th, static_cast<double>(tw) / th};
            RenderTargetSave save{};
            ogl2_render_target_push(targets.state, targets.buffers, target, &out, 0, 0, &save);
            ogl2_set_viewport(&out);
            glEnable(GL_SCISSOR_TEST);
            glScissor(0, 0, tw, th);
            glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
            // The target is cleared to transparent black inside the scissor, so nothing from an
            // earlier tile remains.
            glClear(GL_COLOR_BUFFER_BIT);
            glDisable(GL_SCISSOR_TEST);
            // The frame copy and then the canvas are drawn turned by `code`; the canvas is then
            // cleared for the next tile.
            ogl2_draw_frame_texture(targets.frame_copy, 0, 0, gw, gh, code, 1.0,
                                    kBlendPremultiplied);
            ogl2_canvas_draw(canvas, code);
            ogl2_canvas_clear_rect(canvas, 0, 0, gw, gh);

            // 4.5 The tile's pixels straight into the buffer.
            std::uint8_t* at = pixels + (static_cast<std::size_t>(y) * row_length + x) * 4;
            glReadPixels(0, 0, tw, th, GL_BGRA, GL_UNSIGNED_BYTE, at);
            ogl2_render_target_pop(targets.state, &save);

            // 4.6 Straight alpha when asked for.
            if (request->straight_alpha == 1) plot_unpremultiply(at, tw, th, row_length);
        }
    }

    // 5. The window's canvas and the pack state restored.
    canvas->width = canvas_w;
    canvas->height = canvas_h;
    glPixelStorei(GL_PACK_ROW_LENGTH, 0);
    ogl2_make_shared_context_current();

    // 6. Pixels per inch of paper (1016 plot units an inch).
    const double ww = sheet_window.x1 - sheet_window.x0, wh = sheet_window.y1 - sheet_window.y0;
    // For odd codes, the buffer's width runs along the window's height.
    const double along_w = turned ? wh : ww, along_h = turned ? ww : wh;
    // 0.000984251968503937 is 1/1016, converting plot units to inches, and the smaller of the two
    // ratios is kept. Example: W 2000 over 10160 units (10 inches) gives 200.
    if (along_w > 0.0 && along_h > 0.0)
        buffer->resolution =
            std::min(W / (along_w * 0.000984251968503937), H / (along_h * 0.000984251968503937));

    // 7. The window's buffers were used: it renders its sheet again.
    view_msg_redraw(window->msg_handle(), kViewIndexPlot, 1);
}
