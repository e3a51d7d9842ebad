// The OpenGL plot device: draws a plot sheet into the plot view's render
// targets. The plot view makes one for every paint that renders its sheet
// (plot_gl_device_for_view), hands it to plot_render_sheet and releases it.
// Lines and fills go into one line batch flushed at the end of the sheet,
// texts onto the view's canvas, model viewports through the 3D renderer's
// frame into their own pixel rectangle, pictures as textured quads. On the
// screen (capability 0) the paper gets a soft shadow, a darkened unprintable
// band and its caption. Prefix plot_gl_.
//
// Coordinates: sheet plot units (40 a millimetre) as every device takes
// them; the plot camera's window (x0..x1, y0..y1) is what the GL viewport
// shows.
#pragma once

#include <cstdint>
#include <string>

#include "foundation/text_records.h"
#include "ogl2/camera_setup.h"
#include "ogl2/line_batch.h"
#include "ogl2/offscreen.h"
#include "plot/plot_device.h"
#include "views/plot_view_state.h"

class QRegion;
struct Document;
struct FrameTexture;
struct GlCanvas;
struct GlTextParams;
struct OffscreenBuffers;
struct RenderPassArgs;
struct RenderTargetState;

struct GlPlotDevice {
    PlotDevice base;
    ViewPaneRect viewport;     // the GL viewport the camera window is shown in; 0, 0, 1, 1
    double aspect;             // its width / height; 1.0
    ViewTransform* camera;     // the plot view's transform (not owned)
    int capability;            // 1 output (paper, file), 0 the screen preview
    int clear_mask;            // display flags cleared in every model viewport
    int set_mask;              // display flags set in every model viewport
    double paper[4];           // red, green, blue, alpha of the paper; 1, 1, 1, 1
    int texts_off;             // the text slots draw nothing
    int lines_off;             // the line and fill slots draw nothing
    RenderTargetState* state;  // the view's render targets (not owned)
    OffscreenBuffers* buffers;
    FrameTexture* frame_copy;       // the sheet is drawn into it; null: into the bound target
    int keep_contents;              // frame_copy holds what the sheet lies on: no clear
    ViewPaneRect paper_inside;      // with keep_contents: pixels in the paper colour already
    FrameTexture* frames[2];        // a model viewport's frame and sub-frame
    GlCanvas* canvas;               // texts and the model viewports' 2D texts
    QRegion* saved_clip;            // the canvas clip at the start of the sheet (owned)
    int saved_clip_on;              // the canvas was clipped then
    LineBatch batch;                // every line of the sheet; begun in begin_sheet
    RenderTargetSave saved_target;  // pushed in begin_sheet, popped in end_sheet
    GlTextTransform text;           // sheet units to canvas pixels; text_scale: pixels a mm
    int in_sheet;                   // between a begin_sheet that took and its end_sheet
    int stream_fence_by_caller;     // end_sheet ends the batch unfenced (see PlotRenderTargets)
    int frames_onto_target;         // model viewports of this sheet drawn straight onto the target
};

// The base record with the Document and the OpenGL table; the defaults
// above, everything else zero. 0.
int plot_gl_device_init(GlPlotDevice* device, Document* doc);
// Frees what the record holds and zeroes it.
void plot_gl_device_free(GlPlotDevice* device);

// ---- the slots --------------------------------------------------------------------------

// Pens for the sheet, the render target pushed and cleared, the line batch
// begun with the plot camera, the text transform and the canvas clip kept;
// on the screen the shadow ring; then the paper.
void plot_gl_begin_sheet(PlotDevice* dev, int row);
// On the screen the unprintable band and the caption; the batch flushed and
// ended (without its fence when the caller places it), the render target
// popped, the clip planes off.
void plot_gl_end_sheet(PlotDevice* dev, int row);
// A model view through the 3D renderer. 0 (also when nothing is drawn).
int plot_gl_model_viewport(PlotDevice* dev, int row, int col);
// The section named in the viewport text, seen along its axis: -1 when no
// section has that number; nothing drawn for a section without a group.
int plot_gl_section_view(PlotDevice* dev, int row, int col);
// GL clip planes and the canvas clip to the rectangle. 0.
int plot_gl_clip_begin(PlotDevice* dev, double x0, double y0, double x1, double y1);
int plot_gl_clip_end(PlotDevice* dev);
void plot_gl_pen(PlotDevice* dev, int pen);
void plot_gl_line_type(PlotDevice* dev, int line_type);
void plot_gl_move_phase(PlotDevice* dev, double x, double y, double length);
void plot_gl_line_phase(PlotDevice* dev, double x, double y, double length);
// Solid, unclipped by the base: the GL clip planes cut them.
void plot_gl_move(PlotDevice* dev, double x, double y);
int plot_gl_line(PlotDevice* dev, double x, double y);
void plot_gl_filled_triangle(PlotDevice* dev, double x1, double y1, double x2, double y2, double x3,
                             double y3, const TriangleFill* fill);
int plot_gl_text(PlotDevice* dev, double x, double y, const DrawTextSpec* spec);
int plot_gl_text_spec(PlotDevice* dev, double x, double y, const TextItemSpec* spec);
// The cached texture of the file (loaded on a miss) over the rectangle: 0;
// -1 when the file cannot be had.
int plot_gl_image_file(PlotDevice* dev, double x, double y, double width, double height,
                       const char* file);
// Pixels (blue, green, red, alpha; bottom row first) as a texture for this
// one quad; sides beyond the driver's texture limit are scaled down.
void plot_gl_image_pixels(PlotDevice* dev, double x, double y, double width, double height,
                          const ImageInfo* size, const std::uint8_t* pixels);
// The texture over (x, y)-(x + width, y + height), (0, 0) of the texture at
// (x, y); transparent texels leave the paper showing.
void plot_gl_texture_quad(GlPlotDevice* device, unsigned texture, double x, double y, double width,
                          double height);

// Renders viewport (row, col) through the 3D renderer with `camera` (its
// type and angles or perspective set) and `args` (its single part, when
// any, set): the pass flags, the line scale, the window and the pixel
// rectangle are made here. 0; nothing drawn when the viewport's rectangle
// misses the GL viewport.
int plot_gl_draw_viewport_3d(GlPlotDevice* device, RenderPassArgs* args, ViewCamera* camera,
                             int row, int col);

// ---- pure rules ---------------------------------------------------------------------------

// The plane equations of clip planes 0..3 that keep x0 <= x <= x1 and
// y0 <= y <= y1.
void plot_gl_clip_planes(double x0, double y0, double x1, double y1, double planes[4][4]);
// The canvas clip rectangle (left, top, width, height in canvas pixels, y
// down from the canvas origin) of the sheet rectangle, each truncated.
void plot_gl_canvas_clip_rect(const GlTextTransform& text, double x0, double y0, double x1,
                              double y1, int out[4]);
// The pixel rectangle of the sheet rectangle rect (x0, y0, x1, y1) in the
// GL viewport that shows the camera window (x0..x1, y0..y1 of `window`):
// rounded outwards, widened by `pad` pixels on every side and cut to the GL
// viewport. 0; -1 when it misses the GL viewport (out untouched).
int plot_gl_viewport_pixel_rect(const ViewPaneRect& viewport, const ViewTransform& window,
                                const double rect[4], int pad, ViewPaneRect* out);
// The pass flags of a model viewport: its display flags less `clear`, plus
// `set`, and without edges (4) and hatching (8192) when lines are off.
std::uint32_t plot_gl_pass_flags(int viewport_flags, int clear, int set, int lines_off);

// ---- paper formats (paper_formats.cpp) ------------------------------------------------------

// The first of the 23 named formats whose width and height equal w and h
// (plot units), either way round, within the shared tolerance: 1..23; 0 for
// none.
int plot_gl_paper_format(double w, double h);
// The string id of a format row 0..23 ("< Custom Size >" for row 0); 0 out
// of range.
int plot_gl_paper_format_name_id(int row);
// The caption under the paper: the sheet name, then " (", the format's
// name or the size as "W x H mm" (inches in inch mode), then ")".
std::string plot_gl_paper_caption_text(Document* doc, int row, double w, double h);
// Draws the caption centred under the paper through the view's text
// parameters: 12 points high on the screen, in the overlay pen 25.
void plot_gl_paper_caption(Document* doc, int row, double w, double h, const ViewTransform* camera,
                           const GlTextParams* params);

// ---- test seam ------------------------------------------------------------------------------

// Called before every frame a model viewport renders, with the pass
// arguments, the pixel rectangle, the camera set up for it and the
// viewport; null switches it off.
void plot_gl_set_frame_observer(void (*observer)(const RenderPassArgs& args,
                                                 const ViewPaneRect& rect, const ViewCamera& camera,
                                                 int row, int col));
