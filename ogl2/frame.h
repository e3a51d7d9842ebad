// One frame of a view pane: the GPU data brought up to date, the pane
// cleared, the render passes run into the window's accumulation frame
// texture, with optional anti-aliasing by jittered sub-frames added up with
// weights. The window then lays that texture over the pane's background
// and the canvas. The same entry serves the image renderer, which renders
// any camera into a caller's pixel buffer tile by tile. Prefix ogl2_.
#pragma once

#include <cstdint>

#include "ogl2/camera_setup.h"
#include "ogl2/pane_frame.h"
#include "ogl2/render_pass_args.h"

struct Document;
struct FrameTexture;
struct GlCanvas;
struct OffscreenBuffers;
struct RenderTargetState;
class Ogl2RenderingContext;

// ---- jittered sub-frames ----------------------------------------------------------

// Samples actually used for a requested count: 0, 1, 2, 4, 8, 12 or 16.
int ogl2_jitter_sample_count(int requested);
// Sample i of the row for the requested count n: 0 with its offset from the
// pixel centre (in pixels) and its weight; -1 when i is not below the row's
// sample count.
int ogl2_jitter_sample(int n, int i, double* dx, double* dy, double* weight);

// Renders one frame of a pane into the accumulation texture, at the pane
// rectangle's position. viewport_row / viewport_col select the layer
// visibility of a plot viewport (both 0 for a 3D window). The caller has the
// window's context current. 0.
int ogl2_render_frame(Document* doc, RenderPassArgs* args, RenderTargetState* state,
                      OffscreenBuffers* buffers, FrameTexture* accumulation, GlCanvas* canvas,
                      FrameTexture* subframe, const ViewPaneRect* rect, ViewCamera* camera,
                      ViewTransform* view, ViewPaneFrame* frame, int viewport_row,
                      int viewport_col);
// Renders one frame of a pane straight into the bound target, onto what it
// holds in the pane rectangle: depth and stencil are cleared there, the
// colours kept, and nothing is anti-aliased. A pass that blends lays its
// colour over the target's as it would over the cleared frame laid there.
// 0.
int ogl2_render_frame_onto(Document* doc, RenderPassArgs* args, GlCanvas* canvas,
                           const ViewPaneRect* rect, ViewCamera* camera, ViewTransform* view,
                           ViewPaneFrame* frame, int viewport_row, int viewport_col);

// ---- rendering into a bitmap ------------------------------------------------------

// A tile of the image, in pixels from its lower left corner.
struct BitmapTile {
    int x, y, width, height;
};

// The tiles of a width x height image for a square tile side, row bands
// from the bottom, each band's columns from the left. Returns the number
// of tiles written (at most `capacity`; the total count is returned either
// way); 0 for a side below 1.
int ogl2_bitmap_tiles(int width, int height, int side, BitmapTile* out, int capacity);
// Divides blue, green and red of each pixel with alpha above 0 by that
// alpha (rounded, at most 255); pixels are 4 bytes, alpha last.
void ogl2_unpremultiply_pixels(std::uint8_t* pixels, int count);

// Renders the options' camera into `pixels` (BGRA, rows bottom up, row
// length in pixels) through the view window's own targets. 0; -3 when the
// window has no client area (the destination untouched).
int ogl2_render_to_bitmap(Document* doc, Ogl2RenderingContext* view, BitmapSize* size,
                          int row_length, std::uint8_t* pixels, const BitmapRenderOptions* options);
