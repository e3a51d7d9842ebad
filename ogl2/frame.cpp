// Frame rendering and rendering into a bitmap (see frame.h).
#include "platform/gl_headers.h"

#include "ogl2/frame.h"

#include <algorithm>
#include <vector>

#include "model/drawing_units.h"
#include "model/document.h"
#include "ogl2/background.h"
#include "ogl2/canvas.h"
#include "ogl2/gl_buffers.h"
#include "ogl2/gl_hatching.h"
#include "ogl2/materials.h"
#include "ogl2/offscreen.h"
#include "ogl2/geometry_upload.h"
#include "ogl2/linetype_textures.h"
#include "ogl2/pen_textures.h"
#include "projectfile/services_used.h"
#include "ogl2/render_passes.h"
#include "ogl2/services_used.h"
#include "ogl2/shared_buffers.h"
#include "ogl2/shared_context.h"
#include "ogl2/viewport.h"

namespace {

// ---- frame helpers ----------------------------------------------------------------

// Clears the pane with every buffer writable.
void clear_scissored(GLbitfield mask) {
    // glClear obeys the write masks and the scissor box, so every mask is opened first; the clear
    // then covers only the current scissor rectangle, and the scissor test is switched off again
    // afterwards.
    glStencilMask(~0u);
    glDepthMask(GL_TRUE);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glEnable(GL_SCISSOR_TEST);
    glClear(mask);
    glDisable(GL_SCISSOR_TEST);
}

int window_multisampled(const RenderTargetState* state) {
    return (state->flags & kWindowMultisampled) ? 1 : 0;
}

// What every frame sets up before its passes: the model's caches, the
// viewport, the clear values, the camera aligned to the pixels.
void begin_frame(Document* doc, RenderPassArgs* args, const ViewPaneRect* rect, ViewCamera* camera,
                 ViewTransform* view, ViewPaneFrame* frame, PaneAxisLines* axes) {
    // The steps run in a fixed order: the model's caches (line types, materials and face mappings
    // only for shaded objects, hatch patterns only with hatching), then GL state, then the camera
    // alignment and pane setup.
    plot_remember_render_scale(args->model_to_mm);
    ogl2_linetype_textures_update();
    if (args->flags & kRenderObjects) {
        if (args->flags & kRenderShaded) {
            ogl2_assign_materials(doc);
            ogl2_face_buffers_check_mapping(doc);
        }
        if (args->flags & kRenderHatching) ogl2_hatch_patterns_update(doc);
    }
    *axes = PaneAxisLines{};
    // The axis lines start empty each frame and take the view's depth range; for example, near 1
    // and far 101 give a span of 100.
    axes->depth_span = view->far_depth - view->near_depth;

    ogl2_set_viewport(rect);
    // Sets only the clear values; the clears themselves happen later, in clear_scissored.
    glClearStencil(1);
    glClearColor(0, 0, 0, 0);
    // Resets the texture matrix so that no earlier texture transform carries into this frame, then
    // leaves the modelview matrix selected.
    glMatrixMode(GL_TEXTURE);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    // Multisampling starts off; only the single-pass path turns it back on, and only for its own
    // passes.
    glDisable(GL_MULTISAMPLE);

    // Copied to a local because the alignment takes a pointer to the point.
    const Point3 align_point = frame->working_plane.origin;
    ogl2_camera_pixel_align(*doc, rect, camera, view, &align_point);
    ogl2_pane_frame_setup(doc, frame, camera, view, args);
}

void end_frame() {
    // Runs after every frame, jittered or not, so the selection maps never outlive a frame.
    ogl2_selection_maps_free();
    // Stores that the frame's builds did not fill again give their memory back.
    ogl2_shared_buffers_trim();
}

}  // namespace

int ogl2_render_frame(Document* doc, RenderPassArgs* args, RenderTargetState* state,
                      OffscreenBuffers* buffers, FrameTexture* accumulation, GlCanvas* canvas,
                      FrameTexture* subframe, const ViewPaneRect* rect, ViewCamera* camera,
                      ViewTransform* view, ViewPaneFrame* frame, int viewport_row,
                      int viewport_col) {
    PaneAxisLines axes{};
    begin_frame(doc, args, rect, camera, view, frame, &axes);

    const GLbitfield all = GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT;
    // With antialiasing and at least two subframes, each jitter sample is rendered into the
    // subframe target and blended into the accumulation target with its weight. The loop ends
    // early when a sample cannot be had. The first sample uses mode 0 and later ones mode 2.
    if ((args->flags & kRenderAntialias) && args->subframe_count >= 2) {
        // Every subframe starts again from the unjittered view, so the offsets do not add up; the
        // view is restored and reloaded after the loop.
        const ViewTransform kept = *view;
        double dx = 0, dy = 0, weight = 0;
        for (int i = 0; i < args->subframe_count &&
                        ogl2_jitter_sample(args->subframe_count, i, &dx, &dy, &weight) == 0;
             ++i) {
            RenderTargetSave save{};
            ogl2_render_target_push(state, buffers, subframe, rect, 0, 0, &save);
            clear_scissored(all);
            *view = kept;
            // The jitter is given in pixels and turned into a fraction of the pane; for example,
            // dx 0.5 on an 800-pixel pane gives 0.000625.
            ogl2_camera_add_jitter(view, dx / rect->width, dy / rect->height);
            ogl2_camera_load_gl(view);
            ogl2_render_passes(doc, args, canvas, camera, rect, view, frame, &axes, viewport_row,
                               viewport_col);
            ogl2_render_target_pop(state, &save);

            RenderTargetSave accumulate{};
            ogl2_render_target_push(state, buffers, accumulation, rect, 0, i > 0 ? 1 : 0,
                                    &accumulate);
            ogl2_draw_frame_texture(subframe, rect->x, rect->y, rect->width, rect->height, 0,
                                    weight, i == 0 ? 0 : 2);
            ogl2_render_target_pop(state, &accumulate);
        }
        *view = kept;
        ogl2_camera_load_gl(view);
    } else {
        // Without jittering, multisampling is requested when antialiasing is on, but it is enabled
        // only when the window reports a multisampled target.
        const int want_ms = (args->flags & kRenderAntialias) ? 1 : 0;
        RenderTargetSave save{};
        ogl2_render_target_push(state, buffers, accumulation, rect, want_ms, 0, &save);
        const bool ms = want_ms && window_multisampled(state);
        if (ms) glEnable(GL_MULTISAMPLE);
        clear_scissored(all);
        ogl2_camera_load_gl(view);
        ogl2_render_passes(doc, args, canvas, camera, rect, view, frame, &axes, viewport_row,
                           viewport_col);
        if (ms) glDisable(GL_MULTISAMPLE);
        ogl2_render_target_pop(state, &save);
    }
    end_frame();
    return 0;
}

// Pushes no render target and clears only depth and stencil, so the colour already in the current
// buffer stays and the passes draw over it.
int ogl2_render_frame_onto(Document* doc, RenderPassArgs* args, GlCanvas* canvas,
                           const ViewPaneRect* rect, ViewCamera* camera, ViewTransform* view,
                           ViewPaneFrame* frame, int viewport_row, int viewport_col) {
    PaneAxisLines axes{};
    begin_frame(doc, args, rect, camera, view, frame, &axes);
    clear_scissored(GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    ogl2_camera_load_gl(view);
    ogl2_render_passes(doc, args, canvas, camera, rect, view, frame, &axes, viewport_row,
                       viewport_col);
    end_frame();
    return 0;
}

// Renders the document tile by tile through the window's targets into a caller-supplied BGRA
// buffer whose rows are row_length pixels apart. It returns -3 when the window or the requested
// size has no pixels.
int ogl2_render_to_bitmap(Document* doc, Ogl2RenderingContext* view, BitmapSize* size,
                          int row_length, std::uint8_t* pixels,
                          const BitmapRenderOptions* options) {
    Ogl2WindowTargets win{};
    view_gl_window_targets(view, &win);
    const int side = std::min(win.client_width, win.client_height);
    if (side < 1 || size->width < 1 || size->height < 1) return -3;

    ViewCamera camera = options->camera;
    ViewTransform full = ogl2_view_transform_default();
    ogl2_camera_fit_model(doc, &full, &camera, double(size->width) / size->height);

    view_gl_make_current(view);
    // Pack alignment 1 and the row length let each tile's read land in place inside the larger
    // image; the row length goes back to 0 at the end.
    glReadBuffer(GL_BACK);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glPixelStorei(GL_PACK_ROW_LENGTH, row_length);

    RenderPassArgs* args = options->args;
    const double scale = unit_document_scale_factor(*doc);
    double window_width = camera.x1 - camera.x0;
    if (camera.type == kCameraPerspective) window_width *= camera.near_limit;
    // model_to_mm times the window width gives millimetres, and the constant turns those into
    // inches. For example, 200 units at 1 mm per unit is 7.874 inches, so 1000 pixels give 127
    // pixels per inch. This uses model_to_mm before it is overwritten below.
    const double inch = args->model_to_mm * window_width * 0.03937007874015748;
    size->pixels_per_inch = inch != 0 ? size->width / inch : 0;
    args->model_to_mm = scale != 0 ? 1.0 / scale : 1.0;
    args->flags &= ~(kRenderSmallAxes | kRenderAllAxes | kRenderHighlight);

    if (options->pen_colour_mode == 1)
        ogl2_pen_colours_from_document(doc);
    else
        ogl2_pen_colours_for_plot(doc, 0);
    // Fixed widths are also used when the window width is zero, since the plot widths divide by
    // it.
    if (options->pen_width_set != 0 || window_width == 0)
        ogl2_pen_widths_fixed(doc, options->pen_width_set);
    else
        ogl2_pen_widths_for_plot(doc, size->width * scale / window_width, 0);

    // The canvas is remade as a side x side square for the tiles, and back at the client size
    // afterwards.
    ogl2_canvas_free(win.canvas);
    ogl2_canvas_create(win.canvas, side, side);

    const double fx0 = full.x0, fx1 = full.x1, fy0 = full.y0, fy1 = full.y1;
    // The first call, with no array, only counts the tiles; the second fills them.
    std::vector<BitmapTile> tiles(
        static_cast<std::size_t>(ogl2_bitmap_tiles(size->width, size->height, side, nullptr, 0)));
    ogl2_bitmap_tiles(size->width, size->height, side, tiles.data(), int(tiles.size()));
    for (const BitmapTile& t : tiles) {
        const int x = t.x, y = t.y, tw = t.width, th = t.height;
        ViewPaneRect tile{0, 0, tw, th, double(tw) / th};
        const double fractions[4] = {double(x) / size->width, double(y) / size->height,
                                     double(x + tw) / size->width, double(y + th) / size->height};
        // The tile's window: the full window cut to the tile's fraction of the image.
        ViewTransform vt = full;
        // Each edge is the tile's fraction of the full window; for example, with x from -10 to 10
        // and a tile covering 400..600 of 1000 pixels, the tile's window runs from -2 to 2.
        vt.x0 = fx0 + (fx1 - fx0) * fractions[0];
        vt.x1 = fx0 + (fx1 - fx0) * fractions[2];
        vt.y0 = fy0 + (fy1 - fy0) * fractions[1];
        vt.y1 = fy0 + (fy1 - fy0) * fractions[3];
        vt.flags = 0;
        ViewCamera tile_camera = camera;
        tile_camera.x0 = vt.x0;
        tile_camera.x1 = vt.x1;
        tile_camera.y0 = vt.y0;
        tile_camera.y1 = vt.y1;
        ogl2_set_viewport(&tile);
        ogl2_canvas_set_origin_clip(win.canvas, 0, 0, tw, th);
        ViewPaneFrame frame{};
        ogl2_render_frame(doc, args, win.state, win.buffers, win.accumulation, win.canvas,
                          win.subframe, &tile, &tile_camera, &vt, &frame, 0, 0);

        // Compositing order per tile: the canvas is uploaded, then the background is drawn, then
        // the accumulated frame (premultiplied), then the canvas on top. The canvas is cleared
        // last so that the next tile starts empty.
        ogl2_canvas_upload_rect(win.canvas, 0, 0, tw, th);
        ogl2_set_viewport(&tile);
        if (options->fixed_background) {
            const double* c = options->background_bgra;
            // The options hold blue, green, red, alpha; the clear takes red first.
            ogl2_clear_colour_scissored(c[2], c[1], c[0], c[3]);
        } else {
            ogl2_draw_background(doc, &frame, &vt, fractions);
        }
        ogl2_draw_frame_texture(win.accumulation, 0, 0, tw, th, 0, 1.0, kBlendPremultiplied);
        ogl2_canvas_draw(win.canvas, 0);
        ogl2_canvas_clear_rect(win.canvas, 0, 0, tw, th);

        // The offset is 4 bytes per pixel; for example, x 200, y 100 and row_length 1000 give byte
        // 400800.
        std::uint8_t* dest = pixels + 4 * (static_cast<std::ptrdiff_t>(y) * row_length + x);
        glReadPixels(0, 0, tw, th, GL_BGRA, GL_UNSIGNED_BYTE, dest);
        if (options->unpremultiply) {
            // Rows are row_length apart in the buffer, not tw, so each row is unpremultiplied on
            // its own.
            for (int r = 0; r < th; ++r)
                ogl2_unpremultiply_pixels(dest + 4 * static_cast<std::ptrdiff_t>(r) * row_length,
                                          tw);
        }
    }

    ogl2_canvas_free(win.canvas);
    ogl2_canvas_create(win.canvas, win.client_width, win.client_height);
    glPixelStorei(GL_PACK_ROW_LENGTH, 0);
    ogl2_make_shared_context_current();
    // The tiles went through the window's frame texture and canvas: every
    // pane is rendered again.
    view_gl_redraw(view, 0x8FFFFFFFu);
    return 0;
}
