// The arguments a 3D view hands to the render passes of a pane. Only the
// flag word is read so far: the pane frame set-up looks at its all-axes bit.
#pragma once

#include <cstdint>

// Bits of RenderPassArgs::flags.
inline constexpr std::uint32_t kRenderAllAxes = 0x400;  // draw the UCS axes across the view

struct RenderPassArgs {
    std::uint32_t flags;  // display flags of the view (kRender* bits)
};
