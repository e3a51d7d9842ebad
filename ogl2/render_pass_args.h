// The arguments a 3D view (or an image export, a thumbnail, the plot
// device) hands to the frame and its render passes for one pane. The view
// owns the record; an image export copies it whole.
#pragma once

#include <cstdint>

// Bits of RenderPassArgs::flags, the display flags of the view.
inline constexpr std::uint32_t kRenderObjects = 0x1;    // every model pass needs it
inline constexpr std::uint32_t kRenderHighlight = 0x2;  // highlight of the selection
inline constexpr std::uint32_t kRenderEdges = 0x4;
inline constexpr std::uint32_t kRenderPoints = 0x8;
inline constexpr std::uint32_t kRenderRefPoints = 0x10;
inline constexpr std::uint32_t kRenderSolid = 0x40;
inline constexpr std::uint32_t kRenderHiddenEdges = 0x80;
inline constexpr std::uint32_t kRenderShaded = 0x100;
inline constexpr std::uint32_t kRenderShadowPlane = 0x200;
inline constexpr std::uint32_t kRenderAllAxes = 0x400;  // draw the UCS axes across the view
inline constexpr std::uint32_t kRenderAntialias = 0x800;
inline constexpr std::uint32_t kRenderGrid = 0x1000;
inline constexpr std::uint32_t kRenderHatching = 0x2000;
inline constexpr std::uint32_t kRenderHatchIslands = 0x4000;
inline constexpr std::uint32_t kRenderSmallAxes = 0x8000;
inline constexpr std::uint32_t kRenderMaterials = 0x10000;
inline constexpr std::uint32_t kRenderCheckerboard = 0x20000;

// Overlay modes.
inline constexpr std::int32_t kOverlayWindow = 1;  // interactive window: overlays are drawn
inline constexpr std::int32_t kOverlayImage = 2;   // image: the passes end after the 2D drawing

struct RenderPassArgs {
    std::uint32_t flags = 0;  // kRender* bits
    std::int32_t overlay_mode = kOverlayWindow;
    std::int32_t subframe_count = 0;  // jittered sub-frames; 0 or 1 = none
    double model_to_mm = 1.0;         // millimetres on paper per model unit
    std::int32_t plot_value1 = 0;     // set by the GL plot device only
    std::int32_t plot_value2 = 0;
    std::int32_t single_part = 0;  // 0 = all parts; n = only part n
};
