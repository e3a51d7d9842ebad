// What the plot view shows and what it hands the OpenGL plot device: the
// sheet and the part of it in the window (the record the private messages
// 0x8011 / 0x8012 and the plot view's history carry), and the render
// targets of one paint. Qt-free, so the plot code above the views can use
// both records. Sheet coordinates are plot units, 40 a millimetre.
#pragma once

#include <cstdint>

#include "ogl2/camera_setup.h"

struct FrameTexture;
struct GlCanvas;
struct OffscreenBuffers;
struct RenderTargetState;

// Bits of PlotViewState::flags.
inline constexpr std::int32_t kPlotViewWindowSet = 0x4;   // the window was set explicitly
inline constexpr std::int32_t kPlotViewKeepWindow = 0x8;  // no widening to the view's aspect

struct PlotViewState {
    std::int32_t sheet_id;  // 0: none
    std::int32_t flags;     // kPlotView* bits; 2 initially
    double x0, x1, y0, y1;  // the window on the sheet
};

// The record a new plot view starts with: no sheet, a 4000 x 4000 window.
inline constexpr PlotViewState kPlotViewInitialState = {0, 2, 0, 4000, 0, 4000};

inline bool operator==(const PlotViewState& a, const PlotViewState& b) {
    return a.sheet_id == b.sheet_id && a.flags == b.flags && a.x0 == b.x0 && a.x1 == b.x1 &&
           a.y0 == b.y0 && a.y1 == b.y1;
}

// Bit of PlotRenderTargets::set_mask: model viewports are anti-aliased.
inline constexpr std::int32_t kPlotRenderAntialias = 0x800;
// The display flags the plot view clears in every model viewport.
inline constexpr std::int32_t kPlotViewClearMask = 0x9400;

// What one paint of the plot view hands the OpenGL plot device: the
// window's off-screen objects and canvas (filled by the window's
// GetRenderTargets), the view's rectangle, the plot camera whose window is
// shown there, the paper colour (red, green, blue, alpha), the scale and
// the masks applied to each model viewport's display flags. The sheet is
// drawn into the frame-copy texture, or with none (null) into the target
// bound when it begins (the plot view's own back buffer). With
// keep_contents set that image already holds what the sheet lies on (the
// window's background), and the sheet is drawn onto it rather than into a
// cleared, transparent image; paper_inside then names the pixels of it
// that hold the paper colour already, wholly inside the paper (width 0:
// none), which the paper's fill may leave as they are. With
// stream_fence_by_caller set the sheet's line batch ends without its fence,
// which the caller places (ogl2_batch_fence_stream) after its own drawing
// onto the sheet, before anything else draws lines.
struct PlotRenderTargets {
    RenderTargetState* state;
    OffscreenBuffers* buffers;
    FrameTexture* frame_copy;
    FrameTexture* frames[2];
    GlCanvas* canvas;
    ViewPaneRect rect;
    ViewTransform* camera;
    double paper[4];
    double scale;
    std::int32_t clear_mask;
    std::int32_t set_mask;
    std::int32_t keep_contents;
    ViewPaneRect paper_inside;
    std::int32_t stream_fence_by_caller;
};
